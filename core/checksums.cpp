// Check values of the transfer formats, computed by zlib's table-driven CRC-32 and a plain byte sum.
#include "core/checksums.h"

#include <zlib.h>

namespace {

// zlib's crc32 presets the register by inverting its start value and inverts the result, so a start of
// 0xFFFFFFFF gives a register that begins at 0.
std::uint32_t zlibCrc(std::uint32_t start, const unsigned char* data, qsizetype count)
{
    return static_cast<std::uint32_t>(crc32_z(start, data, static_cast<z_size_t>(count)));
}

}  // namespace

std::optional<std::uint32_t> Crc32(QByteArrayView bytes, qsizetype offset, qsizetype count)
{
    if (offset < 0 || count < 0 || offset > bytes.size() || count > bytes.size() - offset)
        return std::nullopt;
    if (count == 0)
        return 0xFFFFFFFFu;
    return zlibCrc(0xFFFFFFFFu, reinterpret_cast<const unsigned char*>(bytes.data()) + offset, count);
}

std::uint32_t StdCrc32(std::uint32_t start, const void* data, qsizetype count)
{
    if (data == nullptr || count <= 0)
        return start;
    return zlibCrc(start, static_cast<const unsigned char*>(data), count);
}

std::uint32_t StdCrc32(std::uint32_t start, QByteArrayView data)
{
    return StdCrc32(start, data.data(), data.size());
}

std::optional<std::uint16_t> ByteSum16(QByteArrayView bytes, qsizetype count)
{
    if (count <= 0)
        return std::uint16_t{0};
    if (count > bytes.size())
        return std::nullopt;
    std::uint16_t sum = 0;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    for (qsizetype i = 0; i < count; ++i)
        sum = static_cast<std::uint16_t>(sum + p[i]);
    return sum;
}
