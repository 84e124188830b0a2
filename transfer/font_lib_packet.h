// Font-library packet (4108 bytes) of the quick font-library download, with its packet count and check.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <cstdint>
#include <optional>

// One packet of a font-library file (integers little-endian):
//   offset 0, 4 bytes:    magic DD CC BB AA
//   offset 4, 4 bytes:    packet index, u32, from 0
//   offset 8, 2 bytes:    data bytes in this packet, u16 (0 .. 4096)
//   offset 10, 4096 bytes: the data bytes, the rest of the area filled with FF
//   offset 4106, 2 bytes: sum, u16: the bytes 0 .. 4105 (head and the whole area, padding included) added
//                         modulo 65536
// The printer answers each packet with a 12-byte BlockTransferAck (BlockTransferFrame.h).
struct FontLibPacket {
    static constexpr int DataBytes = 4096;  // data area, bytes
    static constexpr int HeadBytes = 10;
    static constexpr int Size = HeadBytes + DataBytes + 2;  // 4108 bytes
    static constexpr char Padding = '\xFF';

    // Packets of a file: size / 4096 + 1. The last one always carries fewer than 4096 bytes, so a size
    // that is a multiple of 4096 ends with a packet of 0 data bytes. -1 for a negative size.
    static qint64 packetCount(qint64 fileSize);

    // The packet `index` with `data` (at most 4096 bytes). nullopt when data is longer.
    static std::optional<QByteArray> build(std::uint32_t index, QByteArrayView data);

    // Decodes exactly Size bytes; nullopt for another length, a wrong magic or a count above 4096. A wrong
    // sum is reported in sumMatches, not refused.
    static std::optional<FontLibPacket> parse(QByteArrayView bytes);

    std::uint32_t index = 0;
    QByteArray data;           // the valid bytes
    std::uint16_t sum = 0;     // the sum the packet carries
    bool sumMatches = false;   // sum over bytes 0 .. 4105
    bool paddingFF = false;    // every byte of the area past the count is FF
};
