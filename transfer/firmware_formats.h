// Firmware wire formats: the DFU head, the environment-variable image, the V10 raw firmware stream header, packet sizes and file checks.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

namespace firmware {

// ---- DfuHead: the 76 bytes that open a DFU transfer ----------------------------------------------
//   offset 0, 4 bytes: CRC-32 of the body, u32 little-endian
//   offset 4, 4 bytes: length of the body in bytes, u32 little-endian
//   offset 8, 1 byte:  image type (5 for the environment-variable block)
//   offset 9, 67 bytes: zero
// A firmware file for the DFU procedure starts with its own head, sent unchanged.
struct DfuHead {
    static constexpr int Size = 76;  // bytes

    std::uint32_t crc = 0;     // standard CRC-32 of the body
    std::uint32_t length = 0;  // body bytes
    std::uint8_t type = 0;

    QByteArray bytes() const;
    // The first 76 bytes decoded; nullopt when fewer came. The zero tail is not checked.
    static std::optional<DfuHead> parse(QByteArrayView bytes);
};

// ---- EnvVarImage: the 65,536-byte block of boot environment variables -------------------------------
//   offset 0, 4 bytes: standard CRC-32 of bytes 4 .. 65,535, u32 little-endian
//   offset 4, n bytes: the content (lines of "env.txt", each followed by NUL except a NUL ending the
//                      whole text, then the user's value appended directly)
//   offset 4 + n: zero bytes up to the end
struct EnvVarImage {
    static constexpr int Size = 65536;        // bytes
    static constexpr int ContentMax = 65532;  // bytes of content that fit after the CRC field
    static constexpr std::uint8_t HeadType = 5;

    // The lines of a text file without their line breaks (CR LF, LF or CR); a break at the very end
    // opens no further line.
    static QList<QByteArray> splitLines(const QByteArray& fileBytes);
    // The content: each line followed by NUL, the NUL ending the whole text dropped, then `value`.
    static QByteArray content(const QList<QByteArray>& lines, const QByteArray& value);
    // The whole image; nullopt when the content exceeds ContentMax (nothing may be cut off).
    static std::optional<QByteArray> build(QByteArrayView content);
    // The CRC field of an image equals the CRC-32 of bytes 4 .. end (and the image has its full size).
    static bool crcMatches(QByteArrayView image);
    // The head sent before the image: CRC-32 of all 65,536 bytes, length 65,536, type 5.
    static DfuHead head(QByteArrayView image);
};

// ---- RawFirmwareStream: the V10 firmware transfer ------------------------------------------------------
// Header (one write): ESC FS "& V1 do " "update_firmware" in double quotes, CR LF, then the file name
// (one byte per character), ",", the file size in decimal ASCII, "," (no CR LF). The printer answers up
// to 5 bytes that read "OK" up to the first byte of value 32 or less. Then the file in chunks, then "^END".
struct RawFirmwareStream {
    static constexpr int ChunkSize = 8192;  // bytes per write
    static QByteArray endMark() { return QByteArrayLiteral("^END"); }

    // True when the name can stand in the header: not empty, every character printable ASCII or
    // Latin-1 (one byte each), none of the quote, comma, semicolon, slash or backslash.
    static bool nameFits(const QString& name);
    // The header; nullopt when the name does not fit or the size is negative.
    static std::optional<QByteArray> header(const QString& fileName, std::int64_t fileSize);
    // The printer's answer to the header is "OK", followed by nothing but its line end (CR, LF).
    static bool replyIsOk(QByteArrayView reply);
};

// ---- Packet sizes ----------------------------------------------------------------------------------

inline constexpr std::int64_t MaxPacketBytes = 1 << 20;    // 1 MiB: a larger "pack_length" is not believed
inline constexpr int MainWindowDefaultPacket = 8192;        // firmware update of the main window
inline constexpr int OtaDefaultPacket = 1024;               // OTA frame

// The main window's V20 packet size from the "pack_length" reply: exactly 4 bytes give their u32 value
// when it lies in 1 .. 1 MiB; anything else gives 8192.
int MainWindowPacketSize(QByteArrayView reply);
// The OTA packet size: the reply bytes as u32 little-endian (missing bytes count as 0), the lower 10
// bits cleared; 0, or a value above 1 MiB, gives 1024.
int OtaPacketSize(QByteArrayView reply);
// Packets of `fileSize` bytes at `packetSize` each, the last one shorter; 0 for an empty file.
std::int64_t PacketCount(std::int64_t fileSize, std::int64_t packetSize);

// ---- File checks made before anything is sent ---------------------------------------------------------

inline constexpr std::int64_t MaxFirmwareFileBytes = 0x7FFFFFFF;  // sizes travel as 32-bit signed numbers

enum class FileCheck {
    Ok,
    Missing,    // no such file, or not a readable regular file
    Empty,      // 0 bytes
    TooLarge,   // 2 GiB or more
    NoDfuHead,  // a DFU file shorter than its 76-byte head
};
// Checks a firmware file by its size; `dfu` asks for the DFU head as well.
FileCheck CheckFirmwareFile(const QString& path, bool dfu, std::int64_t* size = nullptr);
// English description, for the log and the failure texts.
const char* FileCheckText(FileCheck check);

}  // namespace firmware
