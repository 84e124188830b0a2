// End-to-end tests of the printer link's seven entries against the printer simulator over loopback TCP.
#include "sim_link_fixture.h"

#include <array>
#include <chrono>
#include <thread>

namespace {

class LinkWithSim : public SimLinkTest {
protected:
    void SetUp() override
    {
        SimLinkTest::SetUp();
        ASSERT_EQ(PrinterCreator(&handle, u"YD912"), 0);
        ASSERT_NE(handle, nullptr);
    }
    void TearDown() override
    {
        PrinterDestroy(&handle);
        SimLinkTest::TearDown();
    }

    int open() { return PortOpen(handle, portString().c_str()); }
    int write(const QByteArray& bytes) { return WriteData(handle, bytes.constData(), static_cast<int>(bytes.size())); }

    // One ReadDataEOF into a 256-byte buffer, at most 128 bytes, as the text readers do.
    QByteArray readEof(int* result)
    {
        std::array<char, 256> buffer{};
        int count = -1;
        *result = ReadDataEOF(handle, buffer.data(), 0, 128, 0, 0, &count);
        EXPECT_GE(count, 0);
        EXPECT_LE(count, 128);
        return QByteArray(buffer.data(), std::clamp(count, 0, 128));
    }

    PrinterHandle handle = nullptr;
};

}  // namespace

TEST_F(LinkWithSim, ExchangesTextCommandsAndNumberedFrames)
{
    struct Case {
        const char* name;
        QByteArray command;
        QByteArray reply;  // empty: the printer does not answer
    };
    const Case cases[] = {
        {"getval dpi", getval("dpi"), "203"},
        {"getkey print speed", hex("1B 1C 26 20 56 31 20 67 65 74 6B 65 79 0D 0A 01 CA 00 02"), hex("04 00")},
        {"setkey density 12 in factory mode", hex("1B 1C 26 20 56 31 20 73 65 74 6B 65 79 0D 0A 00 CB 00 01 0C"), {}},
        {"getkey density", hex("1B 1C 26 20 56 31 20 67 65 74 6B 65 79 0D 0A 01 CB 00 01"), hex("0C")},
        {"do comma list", sim::commandPrefix() + "do \"rfid_limit_key_download\",\"paper\",1234,\r\n", {}},
    };
    ASSERT_EQ(open(), 0);
    int commands = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(write(c.command), 0);
        ASSERT_TRUE(sim.waitForCommands(++commands, 2000));
        EXPECT_EQ(sim.commands().last().unit.raw, c.command);
        if (c.reply.isEmpty()) {
            char buffer[16];
            int count = -1;
            EXPECT_EQ(ReadData(handle, buffer, sizeof buffer, &count), 0);
            EXPECT_EQ(count, 0);
        } else {
            int result = -1;
            EXPECT_EQ(readEof(&result), c.reply);
            EXPECT_EQ(result, 0);
        }
    }
    const sim::Unit list = sim.commands().last().unit;
    EXPECT_TRUE(list.listForm);
    EXPECT_EQ(list.words, (QList<QByteArray>{"rfid_limit_key_download", "paper", "1234"}));
    EXPECT_EQ(PortClose(handle), 0);
    EXPECT_TRUE(sim.waitIdle(2000));
    EXPECT_EQ(sim.connectionsAccepted(), 1);
}

TEST_F(LinkWithSim, ACommandWrittenOneByteAtATimeIsOneCommand)
{
    ASSERT_EQ(open(), 0);
    const QByteArray command = getval("dpi");
    for (qsizetype i = 0; i < command.size(); ++i)
        ASSERT_EQ(write(command.mid(i, 1)), 0);
    int result = -1;
    EXPECT_EQ(readEof(&result), "203");
    ASSERT_EQ(sim.commands().size(), 1);
    EXPECT_EQ(sim.commands().first().unit.words, QList<QByteArray>{"dpi"});
}

TEST_F(LinkWithSim, ReportsARefusedConnection)
{
    sim::Faults f;
    f.connect = sim::ConnectMode::Refuse;
    sim.setFaults(f);
    ASSERT_TRUE(sim.waitListening(false, 1000));
    const int result = open();
    EXPECT_EQ(result, printer_link::ConnectionRefused) << PrinterResultText(result);
    EXPECT_NE(WriteData(handle, "x", 1), 0);  // nothing is open
}

TEST_F(LinkWithSim, ReportsAPeerThatClosesMidExchangeAndReconnectsAfterwards)
{
    sim::Faults f;
    f.dropAfterCommand = true;
    sim.setFaults(f);
    ASSERT_EQ(open(), 0);
    ASSERT_EQ(write(getval("dpi")), 0);
    QElapsedTimer t;
    t.start();
    int result = 0;
    EXPECT_EQ(readEof(&result), QByteArray());
    EXPECT_NE(result, 0);
    EXPECT_LT(t.elapsed(), 1500);
    ASSERT_TRUE(sim.waitIdle(2000));

    sim.setFaults(sim::Faults{});
    ASSERT_EQ(open(), 0);  // the same port string again: the dead connection is replaced
    ASSERT_EQ(write(getval("dpi")), 0);
    EXPECT_EQ(readEof(&result), "203");
    EXPECT_EQ(result, 0);
    EXPECT_EQ(sim.connectionsAccepted(), 2);
}

TEST_F(LinkWithSim, ASilentPrinterCostsABoundedTime)
{
    sim::Faults f;
    f.silent = true;
    sim.setFaults(f);
    ASSERT_EQ(open(), 0);
    ASSERT_EQ(write(getval("dpi")), 0);
    QElapsedTimer t;
    t.start();
    int result = 0;
    EXPECT_EQ(readEof(&result), QByteArray());
    EXPECT_EQ(result, printer_link::NoData);
    char buffer[8];
    int count = -1;
    EXPECT_EQ(ReadData(handle, buffer, sizeof buffer, &count), 0);
    EXPECT_EQ(count, 0);
    EXPECT_LT(t.elapsed(), 2000);
    EXPECT_GE(t.elapsed(), 500);  // two reads, each waiting the first-byte time
}

TEST_F(LinkWithSim, AConnectionResetAtAcceptFailsTheExchange)
{
    sim::Faults f;
    f.connect = sim::ConnectMode::CloseAtAccept;
    sim.setFaults(f);
    // The handshake usually completes before the printer resets it; on a busy machine the reset can
    // already reach the connect, which fails the exchange just as well.
    if (open() != 0) {
        EXPECT_TRUE(sim.commands().isEmpty());
        return;
    }
    ASSERT_TRUE(sim.waitIdle(2000));
    int writeResult = write(getval("dpi"));
    int readResult = 0;
    const QByteArray reply = readEof(&readResult);
    EXPECT_TRUE(writeResult != 0 || readResult != 0);
    EXPECT_TRUE(reply.isEmpty());
    EXPECT_TRUE(sim.commands().isEmpty());
}

TEST_F(LinkWithSim, AnEndlessStreamStillEndsEachRead)
{
    sim::Faults f;
    f.endlessStream = true;
    sim.setFaults(f);
    ASSERT_EQ(open(), 0);
    ASSERT_EQ(write(getval("dpi")), 0);
    QElapsedTimer t;
    t.start();
    int result = -1;
    EXPECT_EQ(readEof(&result).size(), 128);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(PortClose(handle), 0);
    EXPECT_LT(t.elapsed(), 3000);
    EXPECT_TRUE(sim.waitIdle(3000));
}

// The next piece of a reply is waited for from the arrival of the newest byte already read, not from the
// call: time the caller spent meanwhile counts.
TEST_F(LinkWithSim, TheNextPieceIsWaitedForFromTheNewestByte)
{
    sim::Faults f;
    f.splitAt = 1;
    f.splitGapMs = 300;  // "2", then "03" 300 ms later
    sim.setFaults(f);
    ASSERT_EQ(open(), 0);
    struct Case {
        const char* name;
        int withinMs;
        QByteArray rest;  // what the read of the next piece takes
    };
    const Case cases[] = {
        {"time over before the next piece: only what has arrived", 150, ""},
        {"next piece within the time", 600, "03"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(write(getval("dpi")), 0);
        int result = -1;
        ASSERT_EQ(readEof(&result), "2");
        std::this_thread::sleep_for(std::chrono::milliseconds(200));  // a wait of the caller
        std::array<char, 16> buffer{};
        int count = -1;
        EXPECT_EQ(ReadDataFollowing(handle, buffer.data(), static_cast<int>(buffer.size()), c.withinMs, &count), 0);
        EXPECT_EQ(QByteArray(buffer.data(), std::max(count, 0)), c.rest);
        // Whatever came after is dropped before the next case.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        (void)ReadPendingData(handle, buffer.data(), static_cast<int>(buffer.size()), &count);
    }
}
