// Firmware wire formats: the DFU head, the environment-variable image, the V10 raw firmware stream header, packet sizes and file checks.
#include "transfer/firmware_formats.h"

#include "core/checksums.h"

#include <QFileInfo>

#include <algorithm>
#include <cstring>

namespace firmware {
namespace {

// Converts heads, images, headers and printer replies to and from bytes, and does the size
// arithmetic and file checks a transfer needs beforehand. Numbers in binary fields pass through
// putLe32 and le32, whose shifts make the layout independent of the host's byte order. An
// environment image is made by splitLines, content and build in that order, and head is then
// computed over the finished block. Nothing here keeps state or touches the port; input that does
// not fit comes back as nullopt, false, a default packet size or a FileCheck value.
void putLe32(char* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Goes from the highest byte down and takes missing ones as 0, so the two bytes 00 04 give 1024.
// Bytes after the fourth are ignored.
std::uint32_t le32(QByteArrayView bytes)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | (i < bytes.size() ? static_cast<std::uint8_t>(bytes[i]) : 0u);
    return v;
}

}  // namespace

QByteArray DfuHead::bytes() const
{
    QByteArray out(Size, '\0');
    putLe32(out.data(), crc);
    putLe32(out.data() + 4, length);
    out[8] = static_cast<char>(type);
    return out;
}

std::optional<DfuHead> DfuHead::parse(QByteArrayView bytes)
{
    if (bytes.size() < Size)
        return std::nullopt;
    DfuHead head;
    head.crc = le32(bytes.first(4));
    head.length = le32(bytes.sliced(4, 4));
    head.type = static_cast<std::uint8_t>(bytes[8]);
    return head;
}

// Empty lines in the middle are kept: "a=1", CR LF, CR LF, "b=2" gives "a=1", "" and "b=2".
QList<QByteArray> EnvVarImage::splitLines(const QByteArray& fileBytes)
{
    QList<QByteArray> lines;
    QByteArray line;
    for (qsizetype i = 0; i < fileBytes.size(); ++i) {
        const char c = fileBytes[i];
        if (c == '\r' || c == '\n') {
            lines.append(line);
            line.clear();
            // Skips the LF of a CR LF pair, which would otherwise add an empty line.
            if (c == '\r' && i + 1 < fileBytes.size() && fileBytes[i + 1] == '\n')
                ++i;
        } else {
            line.append(c);
        }
    }
    if (!line.isEmpty())
        lines.append(line);
    return lines;
}

// The value continues the last line: "a=1" and "b=" with value "7" give "a=1", NUL, "b=7".
QByteArray EnvVarImage::content(const QList<QByteArray>& lines, const QByteArray& value)
{
    QByteArray text;
    for (const QByteArray& line : lines) {
        text.append(line);
        text.append('\0');
    }
    // Drops one NUL only. If the last line is empty, the NUL of the line before it stays and the
    // value starts an entry of its own.
    if (!text.isEmpty() && text.endsWith('\0'))
        text.chop(1);
    text.append(value);
    return text;
}

std::optional<QByteArray> EnvVarImage::build(QByteArrayView content)
{
    if (content.size() > ContentMax)
        return std::nullopt;
    QByteArray image(Size, '\0');
    // An empty content (empty env.txt, empty value) has no bytes to copy and may have no data pointer.
    if (!content.isEmpty())
        std::memcpy(image.data() + 4, content.data(), static_cast<std::size_t>(content.size()));
    // Covers the zero padding as well as the content, so it must come after the copy.
    putLe32(image.data(), StdCrc32(0, image.constData() + 4, Size - 4));
    return image;
}

// The size is compared first, which keeps the reads behind it within the view.
bool EnvVarImage::crcMatches(QByteArrayView image)
{
    return image.size() == Size && le32(image.first(4)) == StdCrc32(0, image.data() + 4, Size - 4);
}

// This CRC includes the image's own CRC field, so any change to the image afterwards makes the
// head wrong.
DfuHead EnvVarImage::head(QByteArrayView image)
{
    DfuHead h;
    h.crc = StdCrc32(0, image.data(), image.size());
    h.length = static_cast<std::uint32_t>(image.size());
    h.type = HeadType;
    return h;
}

// Accepted characters each become one Latin-1 byte, so header can convert the name without loss. A
// path with slashes is refused; the bare file name is needed.
bool RawFirmwareStream::nameFits(const QString& name)
{
    if (name.isEmpty())
        return false;
    for (const QChar ch : name) {
        const char16_t c = ch.unicode();
        const bool printable = (c >= 0x20 && c < 0x7F) || (c >= 0xA0 && c <= 0xFF);
        if (!printable || c == u'"' || c == u',' || c == u';' || c == u'/' || c == u'\\')
            return false;
    }
    return true;
}

std::optional<QByteArray> RawFirmwareStream::header(const QString& fileName, std::int64_t fileSize)
{
    if (!nameFits(fileName) || fileSize < 0)
        return std::nullopt;
    QByteArray out("\x1b\x1c& V1 do \"update_firmware\"\r\n");
    out.append(fileName.toLatin1());
    out.append(',');
    out.append(QByteArray::number(fileSize));
    out.append(',');
    return out;
}

// "OK" alone or with CR LF passes; "OKOK" does not.
bool RawFirmwareStream::replyIsOk(QByteArrayView reply)
{
    if (!reply.startsWith(QByteArrayView("OK")))
        return false;
    // After "OK" only its line end: any other byte is a second answer or an extra status byte.
    for (const char c : reply.sliced(2)) {
        if (c != '\r' && c != '\n')
            return false;
    }
    return true;
}

int MainWindowPacketSize(QByteArrayView reply)
{
    if (reply.size() != 4)
        return MainWindowDefaultPacket;
    const std::uint32_t v = le32(reply);
    return v >= 1 && v <= MaxPacketBytes ? static_cast<int>(v) : MainWindowDefaultPacket;
}

int OtaPacketSize(QByteArrayView reply)
{
    // Rounds down to whole KiB: 4,660 becomes 4,096, and anything below 1,024 becomes 0 and so
    // takes the default.
    const std::uint32_t v = le32(reply.first(std::min<qsizetype>(4, reply.size()))) & ~0x3FFu;
    return v == 0 || v > MaxPacketBytes ? OtaDefaultPacket : static_cast<int>(v);
}

std::int64_t PacketCount(std::int64_t fileSize, std::int64_t packetSize)
{
    if (fileSize <= 0 || packetSize <= 0)
        return 0;
    // 2,560 bytes in packets of 1,024 give 3. Adding the remainder test, not packetSize - 1,
    // avoids overflow near the top of the range.
    return fileSize / packetSize + (fileSize % packetSize != 0 ? 1 : 0);
}

FileCheck CheckFirmwareFile(const QString& path, bool dfu, std::int64_t* size)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists() || !info.isFile() || !info.isReadable())
        return FileCheck::Missing;
    const std::int64_t bytes = info.size();
    if (size != nullptr)
        *size = bytes;
    // Tested before the head's length, so a file of 0 bytes is reported as Empty and not as
    // NoDfuHead.
    if (bytes == 0)
        return FileCheck::Empty;
    if (bytes > MaxFirmwareFileBytes)
        return FileCheck::TooLarge;
    if (dfu && bytes < DfuHead::Size)
        return FileCheck::NoDfuHead;
    return FileCheck::Ok;
}

const char* FileCheckText(FileCheck check)
{
    switch (check) {
    case FileCheck::Ok: return "ok";
    case FileCheck::Missing: return "the file does not exist or cannot be read";
    case FileCheck::Empty: return "the file is empty";
    case FileCheck::TooLarge: return "the file is 2 GiB or larger";
    case FileCheck::NoDfuHead: return "the file is shorter than its 76-byte DFU head";
    }
    return "?";
}

}  // namespace firmware
