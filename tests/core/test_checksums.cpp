// Tests of the three check values of the transfer formats and their shared CRC table.
#include "core/checksums.h"

#include <QByteArray>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <zlib.h>

namespace {

// The register-0 CRC written out step by step over the table, as the packet format defines it.
std::uint32_t registerZeroCrcByTable(const QByteArray& data)
{
    // The register starts at 0, while the standard CRC-32 starts it with all bits set, so the two
    // give different values for the same bytes.
    std::uint32_t reg = 0;
    for (const char c : data)
        reg = CrcTable[(reg ^ static_cast<unsigned char>(c)) & 0xFFu] ^ (reg >> 8);
    // The closing inversion runs even when no byte was read, which is why empty data gives
    // 0xFFFFFFFF and not 0.
    return reg ^ 0xFFFFFFFFu;
}

QByteArray randomBytes(int n)
{
    // The seed is fixed, so each run checks the same bytes and a failure can be repeated.
    std::mt19937 gen(12345);
    QByteArray out(n, '\0');
    for (char& c : out)
        c = static_cast<char>(gen() & 0xFF);
    return out;
}

}  // namespace

TEST(CrcTable, HoldsTheReflectedPolynomialTable)
{
    EXPECT_EQ(CrcTable[0], 0u);
    EXPECT_EQ(CrcTable[1], 0x77073096u);
    // Index 128 has only its top bit set: seven shifts bring it to 1, and the eighth applies the
    // polynomial itself.
    EXPECT_EQ(CrcTable[128], 0xEDB88320u);
    EXPECT_EQ(CrcTable[255], 0x2D02EF8Du);
    const z_crc_t* zlibTable = get_crc_table();
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(CrcTable[i], zlibTable[i]) << "entry " << i;
}

TEST(Crc32, GivesTheRegisterZeroCrcOfTheKnownVectors)
{
    const QByteArray abc("abc");
    EXPECT_EQ(Crc32(abc, 0, 3), 0x359A672Fu);
    EXPECT_EQ(Crc32(QByteArray(), 0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(Crc32(abc, 3, 0), 0xFFFFFFFFu);
    EXPECT_EQ(Crc32(QByteArray("xxabcyy"), 2, 3), 0x359A672Fu) << "only the range from the offset counts";
}

TEST(Crc32, MatchesTheTableDrivenDefinitionOnLargeData)
{
    // The extra 17 bytes make the length odd, so it is no multiple of an even block size.
    const QByteArray data = randomBytes(3 * 1024 * 1024 + 17);
    EXPECT_EQ(Crc32(data, 0, data.size()), registerZeroCrcByTable(data));
    EXPECT_NE(*Crc32(data, 0, data.size()), StdCrc32(0, data)) << "the register-0 CRC is not the standard one";
}

TEST(Crc32, RefusesARangeOutsideTheArray)
{
    const QByteArray data("abcdef");
    struct Case {
        qsizetype offset;
        qsizetype count;
    };
    // {7, 0} is empty but starts past the end. In the last case offset plus count would overflow a
    // signed sum.
    const Case cases[] = {{-1, 2}, {0, -1}, {0, 7}, {6, 1}, {7, 0}, {5, 2}, {1, std::numeric_limits<qsizetype>::max()}};
    for (const Case& c : cases)
        EXPECT_FALSE(Crc32(data, c.offset, c.count).has_value()) << c.offset << "," << c.count;
    EXPECT_TRUE(Crc32(data, 6, 0).has_value()) << "an empty range at the end is inside";
}

TEST(StdCrc32, GivesTheStandardCrcAndContinuesOverPieces)
{
    EXPECT_EQ(StdCrc32(0, QByteArray("abc")), 0x352441C2u);
    EXPECT_EQ(StdCrc32(0, QByteArray("123456789")), 0xCBF43926u);
    // The first argument is the CRC so far, so "ab" followed by "c" must equal "abc" in one go.
    const std::uint32_t first = StdCrc32(0, QByteArray("ab"));
    EXPECT_EQ(StdCrc32(first, QByteArray("c")), 0x352441C2u);
    const char* raw = "abc";
    EXPECT_EQ(StdCrc32(0, raw, 3), 0x352441C2u);
}

TEST(StdCrc32, ReadsNothingForAnEmptyOrNegativeCount)
{
    // The running value comes back unchanged, where zlib's own crc32 answers 0 for a null buffer.
    EXPECT_EQ(StdCrc32(0x12345678u, nullptr, 5), 0x12345678u);
    EXPECT_EQ(StdCrc32(0x12345678u, "abc", 0), 0x12345678u);
    EXPECT_EQ(StdCrc32(0x12345678u, "abc", -3), 0x12345678u);
}

TEST(ByteSum16, SumsTheFirstBytesAndWrapsAt65536)
{
    struct Case {
        QByteArray data;
        qsizetype count;
        std::uint16_t sum;
    };
    // 257 * 255 is exactly 65535, the largest sum that fits. 258 * 255 is 65790, which wraps to
    // 65790 - 65536 = 254. A count of zero or below sums nothing.
    const Case cases[] = {
        {QByteArray("abc"), 3, 294},
        {QByteArray(257, '\xFF'), 257, 65535},
        {QByteArray(258, '\xFF'), 258, 254},
        {QByteArray("abcdef"), 2, 97 + 98},
        {QByteArray("abc"), 0, 0},
        {QByteArray("abc"), -1, 0},
        {QByteArray(), 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ByteSum16(c.data, c.count), c.sum) << c.data.size() << " bytes, count " << c.count;
}

TEST(ByteSum16, RefusesACountBeyondTheArray)
{
    EXPECT_FALSE(ByteSum16(QByteArray("abc"), 4).has_value());
}
