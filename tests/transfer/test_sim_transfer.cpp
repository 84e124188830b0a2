// End-to-end tests of the block and framed-packet transfers: frames built here, sent over loopback TCP to the simulator.
#include "bytes_assert.h"

#include "../printer/sim_link_fixture.h"
#include "printer_sim.h"

#include "core/dialog_service.h"
#include "core/mdlGlobal.h"
#include "core/waits.h"
#include "platform/printer_link.h"
#include "printer/mdlPrinterLib_ESC.h"
#include "transfer/BlockTransferFrame.h"
#include "transfer/CmdPacketFrame.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <chrono>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

namespace {

using sim::AckFault;
using sim::ReceivedFile;
using transfer_test::hex;
using transfer_test::sameBytes;

// A file whose bytes include the command prefix, a block magic and a "file" packet command, so that a
// simulator that looked for commands inside transfer data would tear the file apart.
QByteArray trickyFile(int size)
{
    const QByteArray traps = sim::commandPrefix() + "getval \"dpi\"\r\n" + hex("DD CC BB AA") +
                             sim::commandPrefix() + "do \"file\"\r\n";
    QByteArray file;
    // The loop runs on the file's size because the traps add to it as well. One is inserted after
    // the bytes for i = 0, 97, 194 and so on, so longer files hold several at different places
    // within a block.
    for (int i = 0; file.size() < size; ++i) {
        file.append(static_cast<char>(i * 31 + 7));
        if (i % 97 == 0)
            file.append(traps);
    }
    // The last trap may run past the wanted size, and callers count on exact lengths such as 2500
    // or 2048.
    file.truncate(size);
    return file;
}

// Connects the program's real port functions to a simulated printer over loopback TCP. Tests build
// frames themselves, write them with send(), read the reply and then ask the simulator what it
// stored. Generation 2 takes blocks and generation 1 framed packets.
template <int Generation>
class TransferSim : public ::testing::Test {
protected:
    void SetUp() override
    {
        settings_.emplace(&boxes);
        // Port 0 lets the system choose a free one, so portString() is asked only after the start.
        ASSERT_TRUE(sim.start(0));
        ASSERT_EQ(EscCreatePrinter(QStringLiteral("YD912")), 0);
        ASSERT_EQ(EscOpenPort(sim.portString()), 0);
    }

    void TearDown() override
    {
        // Taken down in reverse order of SetUp: the program lets go of its printer first, then the
        // simulator stops, and the settings go last.
        EscDestroyPrinter();
        sim.stop();
        settings_.reset();
    }

    static QByteArray command(const QByteArray& body) { return sim::commandPrefix() + body + "\r\n"; }

    // The ASSERT leaves only this helper, not the calling test; a failed write is recorded and the
    // test goes on to its next line.
    void send(const QByteArray& bytes) { ASSERT_EQ(EscWriteData(bytes), 0); }

    // One reply of `length` bytes read as the transfer steps read it: at most 5 reads, 150 ms apart.
    static QByteArray readReply(int length)
    {
        std::vector<char> buffer(static_cast<std::size_t>(length));
        int count = 0;
        EscReadDataTimed(buffer.data(), length, count, 5, 150);
        // A missing or short reply gives a shorter array, which the checks report as WrongLength.
        // The clamp matters because QByteArray takes a negative length as a request to measure a
        // zero-terminated string, and this buffer need not end in a zero.
        return QByteArray(buffer.data(), std::clamp(count, 0, length));
    }

    // Whatever one read brings, up to 64 bytes: shows a reply that is too long.
    static QByteArray readAny()
    {
        char buffer[64];
        int count = 0;
        // The buffer is larger than the acknowledgements of 12 and 8 bytes. readReply would stop
        // at the expected length and leave an extra byte unread.
        EscReadData(buffer, static_cast<int>(sizeof buffer), count);
        return QByteArray(buffer, std::clamp(count, 0, static_cast<int>(sizeof buffer)));
    }

    // A fresh connection, as every transfer of the program opens the port anew.
    void reconnect()
    {
        EscClosePort();
        // Waits until the simulator has finished with the old connection, so that its leftovers do
        // not mix with the new one.
        ASSERT_TRUE(sim.waitIdle(2000));
        ASSERT_EQ(EscOpenPort(sim.portString()), 0);
    }

    // Replaces the whole set of faults, so fields not named by the caller return to their defaults
    // and setFaults({}) clears them.
    void setFaults(const sim::TransferFaults& faults)
    {
        sim.withTransfers([&](sim::TransferReceiver& r) { r.faults = faults; });
    }

    QList<ReceivedFile> files()
    {
        QList<ReceivedFile> out;
        sim.withTransfers([&](sim::TransferReceiver& r) { out = r.files(); });
        return out;
    }

    ReceivedFile lastFile()
    {
        const QList<ReceivedFile> all = files();
        // With no transfer recorded, an empty ReceivedFile is returned, so callers can read its
        // fields without a check of their own.
        return all.isEmpty() ? ReceivedFile{} : all.last();
    }

    // Polls until the last transfer reaches `state`; false after timeoutMs.
    bool waitForState(ReceivedFile::State state, int timeoutMs = 2000)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < timeoutMs) {
            // Takes a fresh copy in each round, since an earlier one would not show a change of
            // state.
            const QList<ReceivedFile> all = files();
            if (!all.isEmpty() && all.last().state == state)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    sim::PrinterSimulator sim{QStringLiteral("YD912"), Generation};
    core::RecordingDialogService boxes;

private:
    // Holds a pointer to `boxes`. Members are destroyed in reverse order, so being declared after
    // it keeps the pointer valid to the end.
    std::optional<FastLinkSettings> settings_;
};

// ---------------------------------------------------------------------------------------------------
// Blocks: generation 2 (V10)

class BlockTransferSim : public TransferSim<2> {
protected:
    // Must come before the first block. The reply here is two bytes, without the closing zero that
    // the packet printer sends.
    void announce(const char* name = "logo.bmp")
    {
        send(command(QByteArray("do \"download\" \"bitmaps\" \"") + name + "\""));
        ASSERT_EQ(readReply(2), QByteArray("OK"));
    }

    // Sends block `index` of `file` and returns the check of the printer's reply.
    BlockAckCheck sendBlock(const QByteArray& file, int index, QByteArray* replyOut = nullptr)
    {
        // The index is widened before it is multiplied, so the offset is not computed in int. For
        // a file of 2500 bytes, block 2 starts at 2048 and carries the remaining 452.
        const auto frame = BlockTransferFrame::build(static_cast<std::uint32_t>(index), file, qsizetype(index) * 1024);
        EXPECT_TRUE(frame);
        // EXPECT_TRUE does not stop the function, so this return keeps the empty optional from
        // being dereferenced. ASSERT cannot be used in a function that returns a value.
        if (!frame)
            return BlockAckCheck::WrongLength;
        EXPECT_EQ(EscWriteData(*frame), 0);
        const QByteArray reply = readReply(BlockTransferAck::Size);
        if (replyOut != nullptr)
            *replyOut = reply;
        return BlockTransferAck::check(reply, *frame);
    }
};

TEST_F(BlockTransferSim, acknowledgesEveryBlockAndReassemblesTheFile)
{
    const QByteArray file = trickyFile(2500);
    announce();
    for (int i = 0; i < 3; ++i) {
        QByteArray reply;
        EXPECT_EQ(sendBlock(file, i, &reply), BlockAckCheck::Accepted) << "block " << i << ": " << transfer_test::hexDump(reply);
    }
    ASSERT_TRUE(waitForState(ReceivedFile::State::Complete));  // the third block is short
    const ReceivedFile got = lastFile();
    EXPECT_EQ(got.mode, ReceivedFile::Mode::Blocks);
    EXPECT_EQ(got.type, QByteArray("bitmaps"));
    EXPECT_EQ(got.name, QByteArray("logo.bmp"));
    EXPECT_EQ(got.unitsAccepted, 3);
    EXPECT_EQ(got.unitsRefused, 0);
    EXPECT_TRUE(got.notes.isEmpty()) << got.notes.join('\n').toStdString();
    // Compared with == inside EXPECT_TRUE so that a failure prints the size instead of thousands
    // of bytes.
    EXPECT_TRUE(got.data == file) << "received " << got.data.size() << " bytes";
    // No command was found inside the blocks.
    EXPECT_EQ(sim.commands().size(), 1);
}

TEST_F(BlockTransferSim, fileOfWholeBlocksEndsWithTheNextCommand)
{
    const QByteArray file = trickyFile(2048);
    announce();
    EXPECT_EQ(sendBlock(file, 0), BlockAckCheck::Accepted);
    EXPECT_EQ(sendBlock(file, 1), BlockAckCheck::Accepted);
    // 2048 bytes fill two blocks exactly. A transfer ends with a short block, and there was none,
    // so the printer cannot know yet that the file is complete; the next command tells it.
    EXPECT_EQ(lastFile().state, ReceivedFile::State::Receiving);
    send(command("getval \"bitmaps\""));
    ASSERT_TRUE(waitForState(ReceivedFile::State::Complete));
    EXPECT_TRUE(lastFile().data == file);
}

TEST_F(BlockTransferSim, emptyFileIsOneFrameWithCountZero)
{
    announce("empty.prn");
    // An empty file still needs one frame: its count of 0 makes it the short block that ends the
    // transfer.
    EXPECT_EQ(sendBlock(QByteArray(), 0), BlockAckCheck::Accepted);
    ASSERT_TRUE(waitForState(ReceivedFile::State::Complete));
    EXPECT_EQ(lastFile().unitsAccepted, 1);
    EXPECT_TRUE(lastFile().data.isEmpty());
}

TEST_F(BlockTransferSim, spoiltAcknowledgementsAreCaught)
{
    struct Case {
        AckFault fault;
        BlockAckCheck expected;
    };
    // Short, NoReply and Drop look alike to the reader: fewer than 12 bytes arrive. A reply that
    // is too long is missing here because readReply takes 12 bytes and would not notice; the next
    // test reads it with readAny.
    const Case cases[] = {
        {AckFault::BadStatus, BlockAckCheck::BadStatus},
        {AckFault::BadSum, BlockAckCheck::BadSum},
        {AckFault::WrongEcho, BlockAckCheck::WrongEcho},
        {AckFault::Short, BlockAckCheck::WrongLength},
        {AckFault::NoReply, BlockAckCheck::WrongLength},
        {AckFault::Drop, BlockAckCheck::WrongLength},
        {AckFault::Split, BlockAckCheck::Accepted},  // gathered by the repeated reads
    };
    const QByteArray file = trickyFile(3000);
    for (const Case& c : cases) {
        SCOPED_TRACE(sim::ackFaultName(c.fault));
        // A fault can leave the connection closed, so each case begins on a new one.
        reconnect();
        // Units count from 0: block 0 is acknowledged properly, and the fault hits block 1.
        setFaults(sim::TransferFaults{.fault = c.fault, .atUnit = 1});
        announce();
        EXPECT_EQ(sendBlock(file, 0), BlockAckCheck::Accepted);
        EXPECT_EQ(sendBlock(file, 1), c.expected);
        setFaults({});
    }
}

TEST_F(BlockTransferSim, acknowledgementOneByteTooLongIsCaught)
{
    const QByteArray file = trickyFile(1500);
    setFaults(sim::TransferFaults{.fault = AckFault::Long, .atUnit = 0});
    announce();
    const QByteArray frame = *BlockTransferFrame::build(0, file, 0);
    send(frame);
    const QByteArray reply = readAny();
    // The acknowledgement has 12 bytes, and the fault adds one.
    EXPECT_EQ(reply.size(), 13);
    EXPECT_EQ(BlockTransferAck::check(reply, frame), BlockAckCheck::WrongLength);
}

TEST_F(BlockTransferSim, printerRefusesBadFrames)
{
    const QByteArray file = trickyFile(3000);

    // A frame whose sum does not match.
    announce();
    QByteArray frame = *BlockTransferFrame::build(0, file, 0);
    // Changed after the frame was built, and only in its sum, so the sum is the one thing the
    // printer can object to.
    frame[1034] = static_cast<char>(frame[1034] + 1);
    send(frame);
    EXPECT_EQ(BlockTransferAck::check(readReply(12), frame), BlockAckCheck::BadStatus);

    // A block out of order.
    announce();
    frame = *BlockTransferFrame::build(1, file, 1024);
    send(frame);
    EXPECT_EQ(BlockTransferAck::check(readReply(12), frame), BlockAckCheck::BadStatus);
    // The second announcement opened a new record, so the count is 1 although the frame with the
    // wrong sum was refused before.
    EXPECT_EQ(lastFile().unitsRefused, 1);
    EXPECT_TRUE(lastFile().data.isEmpty());

    // A block nobody announced.
    send(command("getval \"dpi\""));
    // Takes the answer to getval off the stream; otherwise its bytes would be read as the start of
    // the acknowledgement.
    readAny();
    frame = *BlockTransferFrame::build(0, file, 0);
    send(frame);
    const QByteArray reply = readReply(12);
    // The check gives BadStatus for every refusal in this test, so the two status bytes at offset
    // 8 are compared directly to tell this one.
    EXPECT_TRUE(sameBytes(reply.mid(8, 2), hex("05 00")));
    EXPECT_EQ(BlockTransferAck::check(reply, frame), BlockAckCheck::BadStatus);
}

TEST_F(BlockTransferSim, announcementCanBeRefused)
{
    setFaults(sim::TransferFaults{.refuseStart = true});
    send(command("do \"download\" \"fonts\" \"a.ttf\""));
    EXPECT_EQ(readReply(2), QByteArray("NO"));
    // A refused announcement leaves no record, not even an empty one.
    EXPECT_TRUE(files().isEmpty());
}

// ---------------------------------------------------------------------------------------------------
// Framed packets: generation 1 (V20)

class PacketTransferSim : public TransferSim<1> {
protected:
    // Asks the printer for its packet size (set to `packLength` first).
    int packetSize(const QByteArray& packLength)
    {
        // Setting the word first makes the reply predictable: 00 04 00 00, low byte first, is
        // 1024.
        sim.setWord("pack_length", packLength);
        send(command("getval \"pack_length\""));
        return CmdPacketFrame::packetSizeFromReply(readReply(4));
    }

    void announce(const QByteArray& info)
    {
        send(command("setval \"file_info\" \"" + info + "\""));
        // The length 3 keeps the closing zero in the expected value; a plain "OK" would have only
        // two bytes.
        EXPECT_TRUE(sameBytes(readReply(3), QByteArray("OK\0", 3)));
    }

    PacketAckCheck sendPacket(const QByteArray& file, qsizetype offset, int size, QByteArray* replyOut = nullptr)
    {
        // `size` is the most a packet may carry; the last one holds what is left, such as 452
        // bytes from offset 2048 of 2500.
        const auto packet = CmdPacketFrame::build(CmdPacketWord::File, file, offset, size);
        EXPECT_TRUE(packet);
        if (!packet)
            return PacketAckCheck::WrongLength;
        EXPECT_EQ(EscWriteData(*packet), 0);
        const QByteArray reply = readReply(CmdPacketAck::Size);
        if (replyOut != nullptr)
            *replyOut = reply;
        // Unlike the block check, this one needs only the reply and does not compare it with the
        // packet sent.
        return CmdPacketAck::check(reply);
    }
};

TEST_F(PacketTransferSim, acknowledgesEveryPacketAndReassemblesTheFile)
{
    const QByteArray file = trickyFile(2500);
    const int size = packetSize(hex("00 04 00 00"));
    // An ASSERT, because the loop below advances by this size and would never end if it were 0.
    ASSERT_EQ(size, 1024);
    announce("len:2500;type:bitmaps;name:logo.bmp;");
    // Sends at offsets 0, 1024 and 2048. An empty file would send nothing here, which is why it
    // has a test of its own.
    for (qsizetype offset = 0; offset < file.size(); offset += size) {
        QByteArray reply;
        EXPECT_EQ(sendPacket(file, offset, size, &reply), PacketAckCheck::Accepted)
            << "offset " << offset << ": " << transfer_test::hexDump(reply);
    }
    ASSERT_TRUE(waitForState(ReceivedFile::State::Complete));
    const ReceivedFile got = lastFile();
    EXPECT_EQ(got.mode, ReceivedFile::Mode::Packets);
    EXPECT_EQ(got.announcedSize, 2500);
    EXPECT_EQ(got.type, QByteArray("bitmaps"));
    EXPECT_EQ(got.name, QByteArray("logo.bmp"));
    EXPECT_EQ(got.unitsAccepted, 3);
    EXPECT_TRUE(got.data == file) << "received " << got.data.size() << " bytes";
    EXPECT_EQ(sim.commands().size(), 2);  // getval and setval; the packets are binary units
}

TEST_F(PacketTransferSim, emptyFileIsOnePacketOfLengthZero)
{
    announce("len:0;type:labels;name:empty.prn;");
    // The loop over offsets is bypassed: an announced length of 0 is completed by one packet
    // without data.
    EXPECT_EQ(sendPacket(QByteArray(), 0, 1024), PacketAckCheck::Accepted);
    ASSERT_TRUE(waitForState(ReceivedFile::State::Complete));
    EXPECT_EQ(lastFile().unitsAccepted, 1);
}

TEST_F(PacketTransferSim, spoiltAcknowledgementsAreCaught)
{
    struct Case {
        AckFault fault;
        PacketAckCheck expected;
    };
    const Case cases[] = {
        {AckFault::BadStatus, PacketAckCheck::Refused},
        {AckFault::WrongEcho, PacketAckCheck::WrongHead},
        {AckFault::Short, PacketAckCheck::WrongLength},
        {AckFault::NoReply, PacketAckCheck::WrongLength},
        {AckFault::Drop, PacketAckCheck::WrongLength},
        {AckFault::Split, PacketAckCheck::Accepted},
        {AckFault::BadSum, PacketAckCheck::Accepted},  // packet replies carry no sum
    };
    const QByteArray file = trickyFile(3000);
    // Written straight into the simulator without asking for it, since these packets have a fixed
    // size of 1024 that the printer must allow.
    sim.setWord("pack_length", hex("00 04 00 00"));
    for (const Case& c : cases) {
        SCOPED_TRACE(sim::ackFaultName(c.fault));
        reconnect();
        setFaults(sim::TransferFaults{.fault = c.fault, .atUnit = 1, .shortBytes = 5});
        announce("len:3000;type:labels;name:form.prn;");
        EXPECT_EQ(sendPacket(file, 0, 1024), PacketAckCheck::Accepted);
        // The first packet was accepted, so this result comes from the fault at unit 1 alone.
        EXPECT_EQ(sendPacket(file, 1024, 1024), c.expected);
        setFaults({});
    }
}

TEST_F(PacketTransferSim, acknowledgementOneByteTooLongIsCaught)
{
    setFaults(sim::TransferFaults{.fault = AckFault::Long});
    announce("len:3;type:labels;name:a.prn;");
    send(*CmdPacketFrame::build(CmdPacketWord::File, QByteArray("ABC"), 0, 1024));
    const QByteArray reply = readAny();
    // One byte more than the eight of a proper packet reply; readAny is needed to see it.
    EXPECT_EQ(reply.size(), 9);
    EXPECT_EQ(CmdPacketAck::check(reply), PacketAckCheck::WrongLength);
}

TEST_F(PacketTransferSim, printerRefusesBadPackets)
{
    const QByteArray file = trickyFile(3000);
    sim.setWord("pack_length", hex("00 04 00 00"));
    struct Case {
        const char* name;
        std::function<QByteArray()> packet;
    };
    // The packets are built by functions so that each is made when its case runs. The second case
    // is well formed but starts at 1024 where 0 is expected; the third carries 2048 bytes where
    // the printer allows 1024.
    const Case cases[] = {
        {"CRC wrong",
         [&] {
             QByteArray p = *CmdPacketFrame::build(CmdPacketWord::File, file, 0, 1024);
             // One bit is flipped after the CRC was computed, so packet and CRC no longer agree.
             p[26] = static_cast<char>(p[26] ^ 0x01);
             return p;
         }},
        {"offset not the next", [&] { return *CmdPacketFrame::build(CmdPacketWord::File, file, 1024, 1024); }},
        {"longer than pack_length", [&] { return *CmdPacketFrame::build(CmdPacketWord::File, file, 0, 2048); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case announces the file again, which starts a new record. That is why unitsRefused
        // is 1 each time and no data is carried over.
        announce("len:3000;type:labels;name:form.prn;");
        send(c.packet());
        EXPECT_EQ(CmdPacketAck::check(readReply(8)), PacketAckCheck::Refused);
        EXPECT_EQ(lastFile().unitsRefused, 1);
        EXPECT_TRUE(lastFile().data.isEmpty());
    }

    // Data past the announced length.
    announce("len:10;type:labels;name:form.prn;");
    // The packet is correct in itself, but its 1024 bytes go beyond the 10 announced.
    send(*CmdPacketFrame::build(CmdPacketWord::File, file, 0, 1024));
    EXPECT_EQ(CmdPacketAck::check(readReply(8)), PacketAckCheck::Refused);

    // A packet nobody announced.
    send(command("getval \"dpi\""));
    // Clears the getval answer from the stream, so that the next eight bytes are the packet's
    // reply.
    readAny();
    send(*CmdPacketFrame::build(CmdPacketWord::File, file, 0, 1024));
    EXPECT_EQ(CmdPacketAck::check(readReply(8)), PacketAckCheck::Refused);
}

TEST_F(PacketTransferSim, announcementCanBeRefused)
{
    setFaults(sim::TransferFaults{.refuseStart = true});
    send(command("setval \"file_info\" \"len:3;type:labels;name:a.prn;\""));
    EXPECT_TRUE(sameBytes(readReply(3), QByteArray("NO\0", 3)));
    EXPECT_TRUE(files().isEmpty());
}

TEST_F(PacketTransferSim, blockDownloadIsNotAnsweredByAFramedPacketPrinter)
{
    send(command("do \"download\" \"bitmaps\" \"logo.bmp\""));
    // The printer stays silent instead of answering NO, so readReply uses up its attempts, about 5
    // x 150 ms, and returns nothing.
    EXPECT_TRUE(readReply(2).isEmpty());
    EXPECT_TRUE(files().isEmpty());
}

}  // namespace
