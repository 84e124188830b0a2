// Tests of the block transfer frame and its acknowledgement: exact bytes, parsing and the reply checks.
#include "bytes_assert.h"

#include "transfer/BlockTransferFrame.h"

#include <gtest/gtest.h>

namespace {

using transfer_test::hex;
using transfer_test::sameBytes;

// Head, data area padded with zeros to 1024 bytes, then the two sum bytes.
QByteArray frameOf(const char* headAndData, const char* sum)
{
    // The head is ten bytes: four of magic, four of block number and two of data count, with
    // numbers stored low byte first.
    QByteArray frame = hex(headAndData);
    // The sum belongs at index 1034, after 10 head and 1024 data bytes, so the zeros fill up to
    // there. With the 13 bytes of the "abc" case that is 1021 zeros. The given head and data must
    // not exceed 1034 bytes, or the length passed here turns negative.
    frame.append(QByteArray(1034 - frame.size(), '\0'));
    frame.append(hex(sum));
    return frame;
}

TEST(BlockTransferFrame, carriesThreeBytesInAFullSizeFrame)
{
    // Sum: DD + CC + BB + AA + 03 + 61 + 62 + 63 = 0x0437.
    const auto frame = BlockTransferFrame::build(0, QByteArray("abc"), 0);
    ASSERT_TRUE(frame);
    // 10 head bytes + 1024 data bytes + 2 sum bytes; the size does not shrink with the three bytes
    // of data.
    EXPECT_EQ(frame->size(), 1036);
    EXPECT_TRUE(sameBytes(*frame, frameOf("DD CC BB AA 00 00 00 00 03 00 61 62 63", "37 04")));
}

TEST(BlockTransferFrame, emptyFileSendsOneFrameWithCountZero)
{
    // The count of zero is not the number of frames to send: a frame is still built for the empty
    // file, and its sum is that of the magic alone, DD + CC + BB + AA = 0x030E.
    EXPECT_EQ(BlockTransferFrame::blockCount(0), 0);
    const auto frame = BlockTransferFrame::build(0, QByteArray(), 0);
    ASSERT_TRUE(frame);
    EXPECT_TRUE(sameBytes(*frame, frameOf("DD CC BB AA 00 00 00 00 00 00", "0E 03")));
}

TEST(BlockTransferFrame, lastBlockOfA1025ByteFileHoldsOneByteAndItsSumCoversOnlyThatByte)
{
    const QByteArray file(1025, '\x5A');
    EXPECT_EQ(BlockTransferFrame::blockCount(file.size()), 2);
    const auto first = BlockTransferFrame::build(0, file, 0);
    ASSERT_TRUE(first);
    // A full block has count 1024 = 0x0400, written low byte first as 00 04.
    EXPECT_TRUE(sameBytes(first->left(10), hex("DD CC BB AA 00 00 00 00 00 04")));
    EXPECT_EQ(first->mid(10, 1024), QByteArray(1024, '\x5A'));
    // 0x030E (magic) + 04 (count high byte) + 1024 x 0x5A (0x16800) = 0x16B12, kept to 16 bits.
    EXPECT_TRUE(sameBytes(first->right(2), hex("12 6B")));

    // The block number and the byte offset are separate arguments that the caller keeps in step:
    // block 1 x 1024 = offset 1024, which leaves 1025 - 1024 = 1 byte.
    const auto second = BlockTransferFrame::build(1, file, 1024);
    ASSERT_TRUE(second);
    // 0x030E + 01 (block number) + 01 (count) + 0x5A = 0x036A.
    EXPECT_TRUE(sameBytes(*second, frameOf("DD CC BB AA 01 00 00 00 01 00 5A", "6A 03")));
}

TEST(BlockTransferFrame, countsBlocksRoundingUp)
{
    struct Case {
        qint64 size;
        qint64 blocks;
    };
    const Case cases[] = {{0, 0}, {1, 1}, {1024, 1}, {1025, 2}, {2048, 2}, {2500, 3}};
    for (const Case& c : cases)
        EXPECT_EQ(BlockTransferFrame::blockCount(c.size), c.blocks) << "size " << c.size;
    // A negative size or a block size of zero gives -1, so it can be told from the 0 of an empty
    // file.
    EXPECT_EQ(BlockTransferFrame::blockCount(-1), -1);
    EXPECT_EQ(BlockTransferFrame::blockCount(10, 0), -1);
}

TEST(BlockTransferFrame, thirdFrameCarriesBlockNumberTwo)
{
    const QByteArray file(2500, '\x01');
    const auto frame = BlockTransferFrame::build(2, file, 2048);
    ASSERT_TRUE(frame);
    // Skips the four magic bytes and takes the block number with the count: 2500 - 2048 = 452 =
    // 0x01C4, stored as C4 01.
    EXPECT_TRUE(sameBytes(frame->mid(4, 6), hex("02 00 00 00 C4 01")));  // count 452
}

TEST(BlockTransferFrame, refusesOffsetsOutsideTheFileAndUnusableBlockSizes)
{
    const QByteArray file(10, 'x');
    EXPECT_FALSE(BlockTransferFrame::build(0, file, 11));
    EXPECT_FALSE(BlockTransferFrame::build(0, file, -1));
    EXPECT_FALSE(BlockTransferFrame::build(0, file, 0, 0));
    // The count field has two bytes and ends at 65535, so a block of 65536 bytes could not be
    // described.
    EXPECT_FALSE(BlockTransferFrame::build(0, file, 0, 65536));
    // An offset equal to the size is still accepted and gives a frame without data. The empty file
    // depends on this, since its offset 0 equals its size 0.
    EXPECT_TRUE(BlockTransferFrame::build(0, file, 10));  // count 0
}

TEST(BlockTransferFrame, parsesWhatItBuilds)
{
    const QByteArray file = QByteArray("0123456789").repeated(150);  // 1500 bytes
    const auto bytes = BlockTransferFrame::build(1, file, 1024);
    ASSERT_TRUE(bytes);
    const auto frame = BlockTransferFrame::parse(*bytes);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->blockNumber, 1u);
    // The parser returns the counted bytes without the padding: 1500 - 1024 = 476 bytes, not the
    // whole 1024-byte area.
    EXPECT_EQ(frame->data, file.mid(1024));
    EXPECT_TRUE(frame->sumMatches);
    EXPECT_TRUE(frame->paddingZero);
}

// A wrong length, magic or count yields no frame at all, while a wrong sum or non-zero padding
// yields a frame with a flag cleared. A caller therefore has to look at the flags as well as at
// the result.
TEST(BlockTransferFrame, parserChecksLengthMagicCountAndSum)
{
    const QByteArray good = *BlockTransferFrame::build(0, QByteArray("abc"), 0);
    EXPECT_FALSE(BlockTransferFrame::parse(good.left(1035)));
    EXPECT_FALSE(BlockTransferFrame::parse(good + '\0'));
    EXPECT_FALSE(BlockTransferFrame::parse(QByteArray()));

    QByteArray badMagic = good;
    badMagic[3] = '\xAB';
    EXPECT_FALSE(BlockTransferFrame::parse(badMagic));

    QByteArray countTooLarge = good;
    // Bytes 8 and 9 are the count, low byte first: 01 04 = 0x0401, one more than the data area
    // holds.
    countTooLarge[8] = '\x01';
    countTooLarge[9] = '\x04';  // 1025
    EXPECT_FALSE(BlockTransferFrame::parse(countTooLarge));

    QByteArray badSum = good;
    // Index 1034 is the low sum byte, changed here from 37 to 38.
    badSum[1034] = '\x38';
    const auto parsed = BlockTransferFrame::parse(badSum);
    ASSERT_TRUE(parsed);
    EXPECT_FALSE(parsed->sumMatches);

    QByteArray dirtyPadding = good;
    // The data "abc" fills indexes 10 to 12, so index 100 lies in the padding.
    dirtyPadding[100] = '\x01';
    EXPECT_FALSE(BlockTransferFrame::parse(dirtyPadding)->paddingZero);
    EXPECT_TRUE(BlockTransferFrame::parse(dirtyPadding)->sumMatches);  // the padding is outside the sum
}

TEST(BlockTransferAck, printerReplyEchoesTheHeadWithStatusAndSum)
{
    // The reply is twelve bytes: the first eight of the frame (magic and block number), two of
    // status and two of sum. The sum is taken over the ten bytes before it, so status 1 raises it
    // from 0x0310 to 0x0311.
    const QByteArray frame = *BlockTransferFrame::build(2, QByteArray(2500, 'x'), 2048);
    // 0x030E + 02 = 0x0310.
    EXPECT_TRUE(sameBytes(*BlockTransferAck::build(frame), hex("DD CC BB AA 02 00 00 00 00 00 10 03")));
    EXPECT_TRUE(sameBytes(*BlockTransferAck::build(frame, 1), hex("DD CC BB AA 02 00 00 00 01 00 11 03")));
    // Seven bytes do not hold the eight that must be echoed, so no reply can be built.
    EXPECT_FALSE(BlockTransferAck::build(frame.left(7)));
}

// The order decides which error is reported when several parts are wrong, and through
// BlockAckErrorKey which text the user gets.
TEST(BlockTransferAck, checksLengthEchoStatusAndSumInThatOrder)
{
    const QByteArray frame = *BlockTransferFrame::build(2, QByteArray(2500, 'x'), 2048);
    struct Case {
        const char* name;
        QByteArray reply;
        BlockAckCheck expected;
    };
    const QByteArray good = hex("DD CC BB AA 02 00 00 00 00 00 10 03");
    // The reply that echoes another block has a fitting sum, 0x030E + 03 = 0x0311, so the echo
    // alone can refuse it. Twelve zero bytes have a zero status and a zero sum that agree with
    // each other, so there too the echo is what refuses the reply.
    const Case cases[] = {
        {"good", good, BlockAckCheck::Accepted},
        {"status 01 00 with a fitting sum", hex("DD CC BB AA 02 00 00 00 01 00 11 03"), BlockAckCheck::BadStatus},
        {"status 00 01", hex("DD CC BB AA 02 00 00 00 00 01 11 03"), BlockAckCheck::BadStatus},
        {"sum off by one", hex("DD CC BB AA 02 00 00 00 00 00 11 03"), BlockAckCheck::BadSum},
        {"sum bytes swapped", hex("DD CC BB AA 02 00 00 00 00 00 03 10"), BlockAckCheck::BadSum},
        {"echo of another block", hex("DD CC BB AA 03 00 00 00 00 00 11 03"), BlockAckCheck::WrongEcho},
        {"echo with a wrong magic", hex("DD CC BB AB 02 00 00 00 00 00 11 03"), BlockAckCheck::WrongEcho},
        {"status and sum both wrong: status first", hex("DD CC BB AA 02 00 00 00 01 00 10 03"), BlockAckCheck::BadStatus},
        {"echo and status both wrong: echo first", hex("DD CC BB AA 05 00 00 00 01 00 14 03"), BlockAckCheck::WrongEcho},
        {"short: 11 bytes", good.left(11), BlockAckCheck::WrongLength},
        {"long: 13 bytes", good + '\0', BlockAckCheck::WrongLength},
        {"nothing", QByteArray(), BlockAckCheck::WrongLength},
        {"twelve zero bytes", QByteArray(12, '\0'), BlockAckCheck::WrongEcho},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BlockTransferAck::check(c.reply, frame), c.expected) << c.name;
}

TEST(BlockTransferAck, wrongSumNamesTheChecksumTextAndEveryOtherFailureTheIoText)
{
    // An accepted reply has no key, so the pointer itself is compared; the keys below are compared
    // by their characters.
    EXPECT_EQ(BlockAckErrorKey(BlockAckCheck::Accepted), nullptr);
    EXPECT_STREQ(BlockAckErrorKey(BlockAckCheck::BadSum), "_Err_CheckSum");
    for (BlockAckCheck c : {BlockAckCheck::WrongLength, BlockAckCheck::WrongEcho, BlockAckCheck::BadStatus})
        EXPECT_STREQ(BlockAckErrorKey(c), "FormDownloadFont_ErrIO");
}

}  // namespace
