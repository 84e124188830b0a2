// Framed command packet and its 8-byte acknowledgement: the file and firmware packets of V20 (generation 1) printers.
#include "transfer/CmdPacketFrame.h"

#include "core/checksums.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// Builds and decodes the packets that carry a file slice behind a readable command text, and
// judges the 8-byte replies. commandText supplies the text for a word, and its size fixes where
// the binary head and the data begin, so build, parse and headBytes all derive their positions
// from it. packetSizeFromReply turns the printer's answer into the slice size that a caller then
// hands to build. Nothing is remembered between calls.
constexpr int kHeadFields = 12;  // offset, length, CRC-32: 4 bytes each

void putLe32(char* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

std::uint32_t le32(const char* p)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<std::uint8_t>(p[i]);
    return v;
}

const QByteArray& fileCommand()
{
    // The explicit length has to match the literal byte for byte; if the text changes, the number
    // changes with it.
    static const QByteArray text("\x1b\x1c& V1 do \"file\"\r\n", 18);
    return text;
}

const QByteArray& otaCommand()
{
    static const QByteArray text("\x1b\x1c& V1 do \"ota\"\r\n", 17);
    return text;
}

}  // namespace

QByteArray CmdPacketFrame::commandText(CmdPacketWord word)
{
    return word == CmdPacketWord::Ota ? otaCommand() : fileCommand();
}

// This gives 18 + 12 = 30 bytes for "file" and 17 + 12 = 29 for "ota".
qsizetype CmdPacketFrame::headBytes(CmdPacketWord word) { return commandText(word).size() + kHeadFields; }

std::optional<QByteArray> CmdPacketFrame::build(CmdPacketWord word, QByteArrayView file, qsizetype offset,
                                                qsizetype packetSize)
{
    // The head stores the offset in 32 bits, so a larger one is refused rather than cut.
    if (packetSize < 1 || offset < 0 || offset > file.size() ||
        offset > static_cast<qsizetype>(std::numeric_limits<std::uint32_t>::max()))
        return std::nullopt;
    const qsizetype length = std::min(file.size() - offset, packetSize);
    if (length > static_cast<qsizetype>(std::numeric_limits<std::uint32_t>::max()))
        return std::nullopt;
    // commandText returns by value; binding the result to a const reference keeps that temporary
    // alive until build returns.
    const QByteArray& command = commandText(word);
    const qsizetype head = command.size() + kHeadFields;
    QByteArray packet(head + length, '\0');
    char* p = packet.data();
    std::memcpy(p, command.constData(), static_cast<std::size_t>(command.size()));
    putLe32(p + command.size(), static_cast<std::uint32_t>(offset));
    putLe32(p + command.size() + 4, static_cast<std::uint32_t>(length));
    // The CRC is taken from the file slice, not from the packet, so the command text, offset and
    // length are not covered by it.
    putLe32(p + command.size() + 8, *Crc32(file, offset, length));
    if (length > 0)
        std::memcpy(p + head, file.data() + offset, static_cast<std::size_t>(length));
    return packet;
}

std::optional<CmdPacketFrame> CmdPacketFrame::parse(QByteArrayView bytes)
{
    CmdPacketFrame frame;
    // The two command texts differ from the first letter of the word on, so at most one of them
    // can match.
    if (bytes.startsWith(fileCommand()))
        frame.word = CmdPacketWord::File;
    else if (bytes.startsWith(otaCommand()))
        frame.word = CmdPacketWord::Ota;
    else
        return std::nullopt;
    const qsizetype at = commandText(frame.word).size();
    // The three le32 reads below need these 12 bytes to be present, and the subtraction further
    // down then cannot go negative.
    if (bytes.size() < at + kHeadFields)
        return std::nullopt;
    const char* p = bytes.data() + at;
    frame.offset = le32(p);
    const std::uint32_t length = le32(p + 4);
    frame.crc = le32(p + 8);
    // A "file" packet of 130 bytes must state a length of 100; surplus bytes are refused just like
    // missing ones.
    if (static_cast<std::uint64_t>(bytes.size() - at - kHeadFields) != length)
        return std::nullopt;
    frame.data = QByteArray(p + kHeadFields, static_cast<qsizetype>(length));
    frame.crcMatches = frame.crc == *Crc32(frame.data, 0, frame.data.size());
    return frame;
}

int CmdPacketFrame::packetSizeFromReply(QByteArrayView reply)
{
    if (reply.size() != 4)
        return DefaultPacketSize;
    const std::uint32_t value = le32(reply.data());
    // The upper bound keeps the cast to int from turning negative. Bytes 00 10 00 00 give 4096.
    if (value == 0 || value > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max()))
        return DefaultPacketSize;
    return static_cast<int>(value);
}

QByteArray CmdPacketAck::build(std::uint8_t result, std::uint32_t middle)
{
    QByteArray reply(Size, '\0');
    reply[0] = '\x1b';
    reply[1] = '\x1c';
    reply[2] = '&';
    putLe32(reply.data() + 3, middle);
    reply[7] = static_cast<char>(result);
    return reply;
}

PacketAckCheck CmdPacketAck::check(QByteArrayView reply)
{
    // The length is tested first because the checks below index up to byte 7.
    if (reply.size() != Size)
        return PacketAckCheck::WrongLength;
    if (reply[0] != '\x1b' || reply[1] != '\x1c' || reply[2] != '&')
        return PacketAckCheck::WrongHead;
    if (reply[7] != 0)
        return PacketAckCheck::Refused;
    return PacketAckCheck::Accepted;
}

const char* PacketAckCheckText(PacketAckCheck check)
{
    switch (check) {
    case PacketAckCheck::Accepted: return "packet accepted";
    case PacketAckCheck::WrongLength: return "reply is not 8 bytes long";
    case PacketAckCheck::WrongHead: return "reply does not start with 1B 1C 26";
    case PacketAckCheck::Refused: return "printer refused the packet (result not 0)";
    }
    return "unknown";
}
