// Tests of how the simulator's stream decoder takes transfer frames and packets by length, whatever bytes they carry.
#include "bytes_assert.h"

#include "sim_parser.h"
#include "sim_transfer.h"

#include "transfer/BlockTransferFrame.h"
#include "transfer/CmdPacketFrame.h"

#include <gtest/gtest.h>

namespace {

using sim::UnitKind;
using transfer_test::hex;

// The body brings its own quotes; prefix and line end are added here, so the bytes are those the
// decoder looks for.
QByteArray command(const char* body) { return sim::commandPrefix() + body + "\r\n"; }

// Data that looks like commands and frame starts.
QByteArray trap()
{
    return command("getval \"dpi\"") + hex("DD CC BB AA") + sim::commandPrefix() + "do \"file\"\r\n" + "\r\n\"";
}

// Feeds the stream in pieces of the given size and collects the units in order. The last piece may
// be shorter. finish() hands over what is still held when the stream ends, so an incomplete unit
// is returned as well.
std::vector<sim::Unit> decode(const QByteArray& stream, int piece)
{
    sim::StreamParser parser;
    // The claims must be set before the first feed, as they let the parser take frames by length
    // instead of searching them for commands.
    parser.setClaims(sim::transferClaims());
    std::vector<sim::Unit> units;
    for (qsizetype at = 0; at < stream.size(); at += piece) {
        for (sim::Unit& u : parser.feed(stream.mid(at, piece)))
            units.push_back(std::move(u));
    }
    for (sim::Unit& u : parser.finish())
        units.push_back(std::move(u));
    return units;
}

TEST(SimTransferClaims, framesAndPacketsAreTakenWholeInAnySegmentation)
{
    const QByteArray block = *BlockTransferFrame::build(0, trap().repeated(30), 0);
    const QByteArray packet = *CmdPacketFrame::build(CmdPacketWord::File, trap().repeated(5), 0, 4096);
    const QByteArray ota = *CmdPacketFrame::build(CmdPacketWord::Ota, trap(), 0, 4096);
    // Block 0 appears twice in a row, with nothing between, to show that the next frame is found
    // right where the last one ends. Block order is the receiver's concern, not the decoder's.
    const QByteArray stream = command("do \"download\" \"bitmaps\" \"a.bmp\"") + block + block + packet + ota +
                              command("getval \"dpi\"");
    // Pieces of 1 put a cut at each possible place, and 100000 delivers the whole stream at once.
    for (int piece : {1, 3, 7, 1036, 100000}) {
        SCOPED_TRACE(piece);
        const std::vector<sim::Unit> units = decode(stream, piece);
        // An ASSERT, since the lines below index up to units[5].
        ASSERT_EQ(units.size(), 6u);
        EXPECT_EQ(units[0].kind, UnitKind::Text);
        for (int i : {1, 2}) {
            EXPECT_EQ(units[i].kind, UnitKind::Binary);
            EXPECT_EQ(units[i].verb, QByteArray("block"));
            EXPECT_EQ(units[i].raw, block);
        }
        EXPECT_EQ(units[3].verb, QByteArray("packet"));
        EXPECT_EQ(units[3].raw, packet);
        EXPECT_EQ(units[4].verb, QByteArray("packet"));
        EXPECT_EQ(units[4].raw, ota);
        EXPECT_EQ(units[5].kind, UnitKind::Text);
        EXPECT_EQ(units[5].words.value(0), QByteArray("dpi"));
    }
}

TEST(SimTransferClaims, otherCommandsStillParseAsText)
{
    // "fonts" shares its first letter with "file"; the decoder must not wait for a packet head.
    const std::vector<sim::Unit> units = decode(command("do \"fonts\"") + command("do \"f\""), 1);
    // Fed byte by byte, `do "f"` matches the start of `do "file"` until its closing quote, and
    // only then can it be told apart.
    ASSERT_EQ(units.size(), 2u);
    EXPECT_EQ(units[0].kind, UnitKind::Text);
    EXPECT_EQ(units[0].words.value(0), QByteArray("fonts"));
    EXPECT_EQ(units[1].kind, UnitKind::Text);
}

TEST(SimTransferClaims, implausiblePacketLengthIsNotTakenAsAPacket)
{
    // A length of 4 GiB - 1 would have the decoder swallow everything that follows.
    const QByteArray head = command("do \"file\"") + hex("00 00 00 00  FF FF FF FF  00 00 00 00");
    const std::vector<sim::Unit> units = decode(head + command("getval \"dpi\""), 5);
    // How many units the refused head breaks into is left open; what counts is that the first and
    // the last are text and that the getval behind it is still found.
    ASSERT_GE(units.size(), 2u);
    EXPECT_EQ(units.front().kind, UnitKind::Text);
    EXPECT_EQ(units.back().kind, UnitKind::Text);
    EXPECT_EQ(units.back().words.value(0), QByteArray("dpi"));
}

TEST(SimTransferClaims, streamEndingInsideAPacketIsMalformedNotLost)
{
    const QByteArray packet = *CmdPacketFrame::build(CmdPacketWord::File, QByteArray(100, 'x'), 0, 4096);
    // The data alone is 100 bytes, so 60 cannot be a whole packet. The decoder keeps waiting for
    // the rest, and finish() then returns the bytes unchanged as one malformed unit.
    const std::vector<sim::Unit> units = decode(packet.left(60), 7);
    ASSERT_EQ(units.size(), 1u);
    EXPECT_EQ(units[0].kind, UnitKind::Malformed);
    EXPECT_EQ(units[0].raw, packet.left(60));
}

}  // namespace
