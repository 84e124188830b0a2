// Golden bytes of the font-library packet: 0xFF padding, the sum over the whole area, packet counts.
#include "bytes_assert.h"

#include "transfer/BlockTransferFrame.h"
#include "transfer/font_lib_packet.h"

#include <gtest/gtest.h>

namespace {

using transfer_test::sameBytes;

// Bytes 0, 1, 2 and so on, starting again at 0 after 255. The first 100 add up to 4950, the figure
// used in the sum worked out by hand below.
QByteArray counting(int n)
{
    QByteArray b(n, '\0');
    for (int i = 0; i < n; ++i)
        b[i] = static_cast<char>(i & 0xFF);
    return b;
}

// Fixes the layout byte by byte: 4 bytes of magic, 4 of index, 2 of data count, an area of 4096
// and 2 of sum, 4108 in all.
TEST(FontLibPacket, hundredByteFileIsOnePacketPaddedWithFFAndSummedOverThePadding)
{
    const QByteArray data = counting(100);
    const auto packet = FontLibPacket::build(0, data);
    ASSERT_TRUE(packet);
    QByteArray expected = transfer_test::hex("DD CC BB AA 00 00 00 00 64 00");
    expected += data;
    expected += QByteArray(3996, '\xFF');
    // DD+CC+BB+AA = 0x30E, count 0x64, data 0..99 = 4950, padding 3996 x 255 = 1018980: 0xFA32C -> 2C A3
    const std::uint32_t sum = 0xDD + 0xCC + 0xBB + 0xAA + 0x64 + 4950 + 3996 * 255;
    // Checks the hand calculation against the literal bytes below; the sum is cut to 16 bits and
    // stored low byte first.
    ASSERT_EQ(sum & 0xFFFF, 0xA32Cu);
    expected += transfer_test::hex("2C A3");
    EXPECT_TRUE(sameBytes(*packet, expected));
    EXPECT_EQ(packet->size(), 4108);

    // Parsing the same packet must undo the build: the count field cuts the padding off again,
    // leaving the 100 bytes.
    const auto parsed = FontLibPacket::parse(*packet);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->index, 0u);
    EXPECT_EQ(parsed->data, data);
    EXPECT_TRUE(parsed->sumMatches);
    EXPECT_TRUE(parsed->paddingFF);
}

TEST(FontLibPacket, anEmptyPacketCarriesLengthZeroAndAnAreaAllFF)
{
    const auto packet = FontLibPacket::build(2, QByteArray());
    ASSERT_TRUE(packet);
    EXPECT_TRUE(sameBytes(packet->left(10), transfer_test::hex("DD CC BB AA 02 00 00 00 00 00")));
    EXPECT_EQ(packet->mid(10, 4096), QByteArray(4096, '\xFF'));
    // 782 for the magic, 2 for the index and 1044480 for the padding make 0xFF310, so the packet
    // ends in 10 F3.
    const std::uint32_t sum = 0xDD + 0xCC + 0xBB + 0xAA + 2 + 4096 * 255;
    EXPECT_EQ(static_cast<std::uint8_t>(packet->at(4106)), sum & 0xFF);
    EXPECT_EQ(static_cast<std::uint8_t>(packet->at(4107)), (sum >> 8) & 0xFF);
}

// The count of a full area, 4096 or 0x1000, is stored as 00 10. One byte more does not fit the
// area, and build returns no packet.
TEST(FontLibPacket, theIndexIsLittleEndianAndAFullAreaHasNoPadding)
{
    const auto packet = FontLibPacket::build(0x01020304, QByteArray(4096, '\x01'));
    ASSERT_TRUE(packet);
    EXPECT_TRUE(sameBytes(packet->left(10), transfer_test::hex("DD CC BB AA 04 03 02 01 00 10")));
    EXPECT_FALSE(FontLibPacket::build(0, QByteArray(4097, '\0')));
}

struct CountCase {
    const char* name;
    qint64 size;
    qint64 packets;
};

void PrintTo(const CountCase& c, std::ostream* os)
{
    *os << c.name;
}

class FontLibPacketCount : public ::testing::TestWithParam<CountCase> {};

// Whole division plus one: 100 gives 0 + 1, 4097 gives 1 + 1, and 4096 also gives 2 because a file
// that fills its last area is followed by an empty packet. A negative size must give -1, where the
// plain formula would give 1.
TEST_P(FontLibPacketCount, isTheSizeDividedBy4096PlusOne)
{
    EXPECT_EQ(FontLibPacket::packetCount(GetParam().size), GetParam().packets);
}

INSTANTIATE_TEST_SUITE_P(Sizes, FontLibPacketCount,
                         ::testing::Values(CountCase{"hundred_bytes", 100, 1}, CountCase{"one_area", 4096, 2},
                                           CountCase{"two_areas", 8192, 3}, CountCase{"just_over", 4097, 2},
                                           CountCase{"one_mebibyte", 1 << 20, 257}, CountCase{"negative", -1, -1}),
                         [](const ::testing::TestParamInfo<CountCase>& info) { return info.param.name; });

// Separates what makes a packet unreadable (length, magic, count) from what is merely reported in
// the parsed result (sum, padding).
TEST(FontLibPacket, parseRefusesOtherLengthsMagicsAndCountsAndReportsABadSum)
{
    QByteArray packet = *FontLibPacket::build(1, counting(10));
    EXPECT_FALSE(FontLibPacket::parse(packet.left(4107)));
    QByteArray badMagic = packet;
    badMagic[0] = 0;
    EXPECT_FALSE(FontLibPacket::parse(badMagic));
    QByteArray badCount = packet;
    badCount[8] = 0x01;
    badCount[9] = 0x10;  // 4097
    // The sum was not adjusted either, but that is not the reason for the refusal: the last case
    // here shows that a wrong sum still parses.
    EXPECT_FALSE(FontLibPacket::parse(badCount));
    // The data takes bytes 10 to 19, so byte 4000 lies in the padding; clearing it lowers the sum
    // by 255 and breaks both checks.
    packet[4000] = 0;  // padding spoilt: the sum no longer fits
    const auto parsed = FontLibPacket::parse(packet);
    ASSERT_TRUE(parsed);
    EXPECT_FALSE(parsed->sumMatches);
    EXPECT_FALSE(parsed->paddingFF);
}

struct AckCase {
    const char* name;
    const char* reply;  // hex; the packet is index 1 with 100 bytes
    BlockAckCheck check;
};

void PrintTo(const AckCase& c, std::ostream* os)
{
    *os << c.name;
}

class FontLibPacketAck : public ::testing::TestWithParam<AckCase> {};

// An acknowledgement has 12 bytes: the magic, the echoed index, two status bytes and the sum, low
// byte first. The replies with a bad status or another index carry a sum that fits them, 0x310, so
// the verdict comes from the field under test and not from the sum.
TEST_P(FontLibPacketAck, isCheckedAsABlockAcknowledgement)
{
    const QByteArray packet = *FontLibPacket::build(1, counting(100));
    EXPECT_EQ(BlockTransferAck::check(transfer_test::hex(GetParam().reply), packet), GetParam().check);
}

// DD+CC+BB+AA+01 = 0x30F
INSTANTIATE_TEST_SUITE_P(
    Replies, FontLibPacketAck,
    ::testing::Values(AckCase{"accepted", "DD CC BB AA 01 00 00 00 00 00 0F 03", BlockAckCheck::Accepted},
                      AckCase{"status_not_zero", "DD CC BB AA 01 00 00 00 01 00 10 03", BlockAckCheck::BadStatus},
                      AckCase{"second_status_byte", "DD CC BB AA 01 00 00 00 00 01 10 03", BlockAckCheck::BadStatus},
                      AckCase{"wrong_sum", "DD CC BB AA 01 00 00 00 00 00 10 03", BlockAckCheck::BadSum},
                      AckCase{"other_index", "DD CC BB AA 02 00 00 00 00 00 10 03", BlockAckCheck::WrongEcho},
                      AckCase{"one_byte_more", "DD CC BB AA 01 00 00 00 00 00 0F 03 00", BlockAckCheck::WrongLength},
                      AckCase{"short", "DD CC BB AA 01 00 00 00 00 00 0F", BlockAckCheck::WrongLength}),
    [](const ::testing::TestParamInfo<AckCase>& info) { return info.param.name; });

}  // namespace
