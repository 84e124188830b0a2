// Check values of the transfer formats: register-0 CRC-32, standard CRC-32, 16-bit byte sum, CRC table.
#pragma once

#include <QByteArrayView>
#include <array>
#include <cstdint>
#include <optional>

namespace detail {
// Entry i: i shifted right eight times, each shift followed by an exclusive-or with the reflected
// polynomial whenever the bit shifted out was 1.
constexpr std::array<std::uint32_t, 256> makeCrcTable()
{
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t reg = i;
        for (int bit = 0; bit < 8; ++bit)
            reg = (reg & 1u) ? (reg >> 1) ^ 0xEDB88320u : reg >> 1;
        table[i] = reg;
    }
    return table;
}
}  // namespace detail

// Table of the reflected CRC-32 polynomial 0xEDB88320, shared by both CRC variants; the device object
// keeps its own copy of it.
inline constexpr std::array<std::uint32_t, 256> CrcTable = detail::makeCrcTable();

// CRC-32 of `count` bytes from `offset` with the register started at 0 (not all ones) and the result
// inverted, as the framed command packets carry it. An empty range gives 0xFFFFFFFF. Nothing when the
// range does not lie inside the array (negative offset or count, or past the end).
std::optional<std::uint32_t> Crc32(QByteArrayView bytes, qsizetype offset, qsizetype count);

// Standard CRC-32 (the one of zlib and ZIP) continued from `start`: pass 0 to begin, and the result of one
// call as the start of the next to continue over concatenated data. A count of 0 or less (or a null
// pointer) reads nothing and returns `start`.
std::uint32_t StdCrc32(std::uint32_t start, const void* data, qsizetype count);
std::uint32_t StdCrc32(std::uint32_t start, QByteArrayView data);

// Sum of the first `count` bytes modulo 65536, as the block transfer frames carry it. A count of 0 or less
// gives 0; nothing when `count` exceeds the array.
std::optional<std::uint16_t> ByteSum16(QByteArrayView bytes, qsizetype count);
