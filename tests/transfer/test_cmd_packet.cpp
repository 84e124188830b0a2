// Tests of the framed command packet and its acknowledgement: exact bytes, parsing and the reply checks.
#include "bytes_assert.h"

#include "transfer/CmdPacketFrame.h"

#include <gtest/gtest.h>

namespace {

using transfer_test::hex;
using transfer_test::sameBytes;

// These 18 bytes put the offset at index 18, the length at 22, the CRC at 26 and the data at 30.
// Each of the three fields takes four bytes, low byte first.
const char* const kFileCommand = "1B 1C 26 20 56 31 20 64 6F 20 22 66 69 6C 65 22 0D 0A";

TEST(CmdPacketFrame, threeBytesAtOffsetZeroMakeA33BytePacket)
{
    // The arguments are the command word, the whole file, the byte offset and the largest data
    // size of a packet. The result is 18 + 4 + 4 + 4 + 3 = 33 bytes, because a short packet is not
    // filled up to 1024.
    const auto packet = CmdPacketFrame::build(CmdPacketWord::File, QByteArray("ABC"), 0, 1024);
    ASSERT_TRUE(packet);
    EXPECT_TRUE(sameBytes(*packet, hex(kFileCommand) + hex("00 00 00 00  03 00 00 00  A5 25 3D A3  41 42 43")));
}

TEST(CmdPacketFrame, emptyFileSendsOnePacketWithLengthZeroAndCrcAllOnes)
{
    const auto packet = CmdPacketFrame::build(CmdPacketWord::File, QByteArray(), 0, 1024);
    ASSERT_TRUE(packet);
    // The packet is the 30-byte head alone. With no data the CRC is FF FF FF FF, not zero.
    EXPECT_TRUE(sameBytes(*packet, hex(kFileCommand) + hex("00 00 00 00  00 00 00 00  FF FF FF FF")));
}

TEST(CmdPacketFrame, lastPacketOf2500BytesCarries452BytesFromOffset2048)
{
    QByteArray file(2500, '\0');
    for (int i = 0; i < file.size(); ++i)
        file[i] = static_cast<char>(i * 7);
    const auto packet = CmdPacketFrame::build(CmdPacketWord::File, file, 2048, 1024);
    ASSERT_TRUE(packet);
    EXPECT_EQ(packet->size(), 30 + 452);
    // Offset 2048 = 0x0800 is stored as 00 08 00 00 and length 452 = 0x01C4 as C4 01 00 00. The
    // offset counts bytes, unlike the block number of the block transfer frame.
    EXPECT_TRUE(sameBytes(packet->mid(18, 8), hex("00 08 00 00  C4 01 00 00")));
    EXPECT_EQ(packet->mid(30), file.mid(2048));
    const auto parsed = CmdPacketFrame::parse(*packet);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->offset, 2048u);
    EXPECT_TRUE(parsed->crcMatches);
}

TEST(CmdPacketFrame, otaPacketHasTheShorterCommandAndNoPadding)
{
    const auto packet = CmdPacketFrame::build(CmdPacketWord::Ota, QByteArray("ABC"), 0, 8192);
    ASSERT_TRUE(packet);
    // The CRC bytes equal those of the "file" packet with the same data, so the command word is
    // not part of the CRC.
    EXPECT_TRUE(sameBytes(*packet, hex("1B 1C 26 20 56 31 20 64 6F 20 22 6F 74 61 22 0D 0A") +
                                       hex("00 00 00 00  03 00 00 00  A5 25 3D A3  41 42 43")));
    // The OTA command is one byte shorter, 17 + 12 = 29 against 18 + 12 = 30, so the positions of
    // the later fields depend on the word.
    EXPECT_EQ(CmdPacketFrame::headBytes(CmdPacketWord::Ota), 29);
    EXPECT_EQ(CmdPacketFrame::headBytes(CmdPacketWord::File), 30);
    EXPECT_EQ(CmdPacketFrame::parse(*packet)->word, CmdPacketWord::Ota);
}

TEST(CmdPacketFrame, refusesOffsetsOutsideTheFileAndEmptyPackets)
{
    const QByteArray file(10, 'x');
    EXPECT_FALSE(CmdPacketFrame::build(CmdPacketWord::File, file, 11, 1024));
    EXPECT_FALSE(CmdPacketFrame::build(CmdPacketWord::File, file, -1, 1024));
    // A packet size of zero would carry nothing and never move the offset forward, so it is
    // refused although the offset is valid.
    EXPECT_FALSE(CmdPacketFrame::build(CmdPacketWord::File, file, 0, 0));
}

TEST(CmdPacketFrame, parserTakesExactlyOnePacket)
{
    const QByteArray good = *CmdPacketFrame::build(CmdPacketWord::File, QByteArray("ABC"), 0, 1024);
    EXPECT_TRUE(CmdPacketFrame::parse(good));
    // The length field still says 3, but only 2 data bytes remain after the 30-byte head.
    EXPECT_FALSE(CmdPacketFrame::parse(good.left(32)));  // data cut short
    EXPECT_FALSE(CmdPacketFrame::parse(good + 'D'));     // a byte past the length
    EXPECT_FALSE(CmdPacketFrame::parse(good.left(29)));  // head cut short
    EXPECT_FALSE(CmdPacketFrame::parse(QByteArray()));
    QByteArray otherCommand = good;
    // Index 11 is the first letter of the quoted word; the match is case-sensitive.
    otherCommand[11] = 'F';  // "File"
    EXPECT_FALSE(CmdPacketFrame::parse(otherCommand));
    QByteArray hugeLength = good;
    // Index 25 is the high byte of the length, which becomes 0xFF000003: over four billion as an
    // unsigned number and negative as a signed 32-bit one. Neither reading may pass the length
    // check.
    hugeLength[25] = '\xFF';
    EXPECT_FALSE(CmdPacketFrame::parse(hugeLength));

    QByteArray badCrc = good;
    // Index 26 is the first CRC byte. A wrong CRC does not stop the parser: the packet comes back
    // with its data and crcMatches false, so the caller has to test the flag.
    badCrc[26] = '\xA6';
    const auto parsed = CmdPacketFrame::parse(badCrc);
    ASSERT_TRUE(parsed);
    EXPECT_FALSE(parsed->crcMatches);
    EXPECT_EQ(parsed->data, QByteArray("ABC"));
}

// The reply is a signed 32-bit number, low byte first: 00 10 00 00 = 0x1000 = 4096. A reply of
// another length, a zero or a negative value falls back to 1024, so the caller gets a usable size
// without an error path.
TEST(CmdPacketFrame, packetSizeComesFromAFourByteReplyOnly)
{
    struct Case {
        const char* name;
        QByteArray reply;
        int expected;
    };
    // 00 00 00 80 and FF FF FF FF are negative as signed numbers and so fall back. The values 1
    // and 2147483647 come back unchanged: the size is neither rounded nor capped here.
    const Case cases[] = {
        {"4096", hex("00 10 00 00"), 4096},
        {"8192", hex("00 20 00 00"), 8192},
        {"two bytes", hex("00 10"), 1024},
        {"five bytes", hex("00 10 00 00 00"), 1024},
        {"nothing", QByteArray(), 1024},
        {"zero", hex("00 00 00 00"), 1024},
        {"2^31", hex("00 00 00 80"), 1024},
        {"all ones", hex("FF FF FF FF"), 1024},
        {"largest signed", hex("FF FF FF 7F"), 2147483647},
        {"not aligned", hex("01 00 00 00"), 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CmdPacketFrame::packetSizeFromReply(c.reply), c.expected) << c.name;
}

TEST(CmdPacketAck, printerReplyHasTheHeadFourFreeBytesAndTheResult)
{
    EXPECT_TRUE(sameBytes(CmdPacketAck::build(0), hex("1B 1C 26 00 00 00 00 00")));
    // Three head bytes, four free bytes and the result make eight. The free value is written low
    // byte first, so 0x04030201 becomes 01 02 03 04, and the result stays last.
    EXPECT_TRUE(sameBytes(CmdPacketAck::build(1, 0x04030201), hex("1B 1C 26 01 02 03 04 01")));
}

// Zero is the accepting result, and 01 and FF both refuse.
TEST(CmdPacketAck, checksLengthHeadAndResultInThatOrder)
{
    struct Case {
        const char* name;
        QByteArray reply;
        PacketAckCheck expected;
    };
    // Eight zero bytes end in the accepting result 00, so only the head check before it keeps such
    // a reply from counting as success.
    const Case cases[] = {
        {"good", hex("1B 1C 26 00 00 00 00 00"), PacketAckCheck::Accepted},
        {"free bytes are not examined", hex("1B 1C 26 FF FF FF FF 00"), PacketAckCheck::Accepted},
        {"result 01", hex("1B 1C 26 00 00 00 00 01"), PacketAckCheck::Refused},
        {"result FF", hex("1B 1C 26 00 00 00 00 FF"), PacketAckCheck::Refused},
        {"wrong head", hex("1B 1C 27 00 00 00 00 00"), PacketAckCheck::WrongHead},
        {"wrong head and refused: head first", hex("00 1C 26 00 00 00 00 01"), PacketAckCheck::WrongHead},
        {"short: 7 bytes", hex("1B 1C 26 00 00 00 00"), PacketAckCheck::WrongLength},
        {"long: 9 bytes", hex("1B 1C 26 00 00 00 00 00 00"), PacketAckCheck::WrongLength},
        {"nothing", QByteArray(), PacketAckCheck::WrongLength},
        {"eight zero bytes", QByteArray(8, '\0'), PacketAckCheck::WrongHead},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CmdPacketAck::check(c.reply), c.expected) << c.name;
}

}  // namespace
