// Font-library packet (4108 bytes) of the quick font-library download, with its packet count and check.
#include "font_lib_packet.h"

#include <cstring>

namespace {

// Builds and decodes the fixed-size packets, with byte helpers that do not depend on the byte
// order of the machine. build and parse share the same offsets and the same sum, so a change to
// one must be made in the other.
constexpr unsigned char kMagic[4] = {0xDD, 0xCC, 0xBB, 0xAA};

// Writes the lowest byte first: 0x0102 in 2 bytes becomes 02 01. Higher bytes that do not fit are
// dropped.
void putLe(QByteArray& bytes, int at, std::uint32_t value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

std::uint32_t getLe(QByteArrayView bytes, int at, int size)
{
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | static_cast<std::uint8_t>(bytes[at + i]);
    return value;
}

// The cast to unsigned matters where char is signed: a padding byte FF must add 255, not subtract
// 1. The largest total, 4106 * 255 = 1047030, fits in 32 bits before it is cut to 16.
std::uint16_t sumOf(QByteArrayView bytes, int count)
{
    std::uint32_t sum = 0;
    for (int i = 0; i < count; ++i)
        sum += static_cast<std::uint8_t>(bytes[i]);
    return static_cast<std::uint16_t>(sum & 0xFFFF);
}

}  // namespace

qint64 FontLibPacket::packetCount(qint64 fileSize)
{
    return fileSize < 0 ? -1 : fileSize / DataBytes + 1;
}

std::optional<QByteArray> FontLibPacket::build(std::uint32_t index, QByteArrayView data)
{
    if (data.size() > DataBytes)
        return std::nullopt;
    QByteArray packet(Size, Padding);
    std::memcpy(packet.data(), kMagic, 4);
    putLe(packet, 4, index, 4);
    putLe(packet, 8, static_cast<std::uint32_t>(data.size()), 2);
    if (!data.isEmpty())
        std::memcpy(packet.data() + HeadBytes, data.data(), static_cast<std::size_t>(data.size()));
    // Must come last, as the sum covers the head, the data and the padding.
    putLe(packet, HeadBytes + DataBytes, sumOf(packet, HeadBytes + DataBytes), 2);
    return packet;
}

std::optional<FontLibPacket> FontLibPacket::parse(QByteArrayView bytes)
{
    // The length is tested first, so the reads below stay inside the buffer.
    if (bytes.size() != Size || std::memcmp(bytes.data(), kMagic, 4) != 0)
        return std::nullopt;
    const std::uint32_t count = getLe(bytes, 8, 2);
    // The field can hold up to 65535, and a larger count would take the slice past the data area.
    if (count > DataBytes)
        return std::nullopt;
    FontLibPacket p;
    p.index = getLe(bytes, 4, 4);
    p.data = bytes.sliced(HeadBytes, count).toByteArray();
    p.sum = static_cast<std::uint16_t>(getLe(bytes, HeadBytes + DataBytes, 2));
    p.sumMatches = p.sum == sumOf(bytes, HeadBytes + DataBytes);
    p.paddingFF = true;
    for (int i = HeadBytes + static_cast<int>(count); i < HeadBytes + DataBytes; ++i) {
        if (bytes[i] != Padding) {
            p.paddingFF = false;
            break;
        }
    }
    return p;
}
