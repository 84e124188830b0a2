// Tests of the global port (the one printer object and its wrappers) against the printer simulator.
#include "sim_link_fixture.h"

#include "printer/mdlPrinterLib_ESC.h"

#include <array>
#include <cstring>
#include <thread>

namespace {

// Each test starts with a live printer object, no open port and PortSetting aimed at the
// simulator. The tests then drive the wrappers and check three sides: the code returned, what the
// simulator saw, and the message boxes recorded in place of real ones. The two message texts are
// fixed here because the failure test compares the whole box.
class GlobalPort : public SimLinkTest {
protected:
    void SetUp() override
    {
        SimLinkTest::SetUp();
        MsgTitleError = QStringLiteral("Error");
        ErrOpenPortText = QStringLiteral("Open port failed");
        PortSetting = sim.portString();
        // A failed assertion in SetUp skips the test body, but TearDown still runs.
        ASSERT_EQ(EscCreatePrinter(QStringLiteral("YD912")), 0);
        ASSERT_NE(EscPrinterHandle.load(), nullptr);
    }
    void TearDown() override
    {
        // This also runs after tests that have already destroyed the object, so a second destroy
        // has to be harmless.
        EscDestroyPrinter();
        SimLinkTest::TearDown();
    }

    // Sends getval for a word the simulator answers with `reply`.
    void ask(const QByteArray& reply)
    {
        sim.setWord("answer", reply);
        // A fatal assertion in a helper returns from the helper only; the calling test goes on and
        // fails at its own count check.
        ASSERT_EQ(EscWriteData(getval("answer")), 0);
    }

    QByteArray readEof()
    {
        std::array<char, 256> buffer{};
        int count = -1;
        const int result = EscReadDataEof(buffer.data(), 0, 128, 0, 0, count);
        EXPECT_EQ(result, 0) << EscResultText(result).toStdString();
        // The clamp turns an untouched count of -1 into an empty result. Passed on as it is, a
        // negative length would make QByteArray look for a terminating zero instead.
        return QByteArray(buffer.data(), std::clamp(count, 0, 128));
    }
};

// A chunk buffer with guard bytes behind it, to see any write past the chunk.
struct GuardedChunk {
    // Twelve matches the answer ABCDEFGHIJKL, so that answer fills the chunk exactly and one byte
    // more lands in the guard.
    static constexpr int size = 12;
    char data[size];
    char guard[16];
    GuardedChunk()
    {
        std::memset(data, 0, sizeof data);
        std::memset(guard, 0xEE, sizeof guard);
    }
    bool guardIntact() const
    {
        // The cast below matters where char is signed: 0xEE is then read back as -18 and would
        // never equal the plain int 238.
        for (char c : guard)
            if (c != static_cast<char>(0xEE))
                return false;
        return true;
    }
};

}  // namespace

TEST_F(GlobalPort, OpenWithoutPrinterObjectGivesMinusSixAndReachesNoPrinter)
{
    ASSERT_EQ(EscDestroyPrinter(), 0);
    EXPECT_EQ(EscPrinterHandle.load(), nullptr);
    EXPECT_EQ(EscOpenPort(PortSetting), ErrNoPrinterHandle);
    EXPECT_EQ(ErrNoPrinterHandle, -6);
    EXPECT_NE(EscWriteData(getval("dpi")), 0);
    // No connection was accepted, so both calls failed before any network traffic.
    EXPECT_EQ(sim.connectionsAccepted(), 0);
}

TEST_F(GlobalPort, WrappersCarryAWholeExchange)
{
    ASSERT_EQ(EscOpenPort(PortSetting), 0);
    ASSERT_EQ(EscWriteData(getval("dpi")), 0);
    EXPECT_EQ(readEof(), "203");

    const QByteArray getSpeed = hex("1B 1C 26 20 56 31 20 67 65 74 6B 65 79 0D 0A 01 CA 00 02");
    // The pointer and length form is used here. The frame contains a zero byte, so its length
    // can't be found by looking for a terminator.
    ASSERT_EQ(EscWriteData(getSpeed.constData(), static_cast<int>(getSpeed.size())), 0);
    char value[2] = {};
    int count = -1;
    EXPECT_EQ(EscReadData(value, 2, count), 0);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(QByteArray(value, 2), hex("04 00"));

    EXPECT_EQ(EscClosePort(), 0);
    // The simulator is left to finish before its command list is read, so that both commands are
    // in it.
    ASSERT_TRUE(sim.waitIdle(2000));
    ASSERT_EQ(sim.commands().size(), 2);
    EXPECT_EQ(sim.commands()[1].unit.raw, getSpeed);
    EXPECT_EQ(LastEscResult.load(), 0);  // the wrappers leave it to their callers
}

TEST_F(GlobalPort, OpenWithMessageOpensQuietlyAndLeavesTheTextLayerFlag)
{
    // Nothing closes the port between the passes, so the second open also runs while the first
    // one's port is still open. The 77 is a marker that a successful open has to overwrite with 0.
    for (int flag : {0, -1}) {
        PortIsOpen = flag;
        LastEscResult = 77;
        EXPECT_TRUE(EscOpenPortWithMessage());
        EXPECT_EQ(LastEscResult.load(), 0);
        EXPECT_EQ(PortIsOpen.load(), flag);
    }
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

TEST_F(GlobalPort, OpenWithMessageShowsTheCodeAndItsTextOnFailure)
{
    struct Case {
        const char* name;
        QString port;
        bool destroyFirst;
        int code;
    };
    // The row that destroys the printer object comes last, since no later row could use the object
    // again. Its port refuses too, yet the expected code is the missing object's, so that check
    // comes before any connecting.
    const Case cases[] = {
        {"refused", sim.portString(), false, printer_link::ConnectionRefused},
        {"bad port string", QStringLiteral("NET,"), false, printer_link::PortStringBadHost},
        {"no printer object", sim.portString(), true, ErrNoPrinterHandle},
    };
    sim::Faults refuse;
    refuse.connect = sim::ConnectMode::Refuse;
    sim.setFaults(refuse);
    // Without this wait the first case could still connect to the old listener.
    ASSERT_TRUE(sim.waitListening(false, 1000));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        if (c.destroyFirst)
            EscDestroyPrinter();
        PortSetting = c.port;
        PortIsOpen = -1;
        EXPECT_FALSE(EscOpenPortWithMessage());
        EXPECT_EQ(LastEscResult.load(), c.code);
        EXPECT_EQ(PortIsOpen.load(), -1);
        const QList<core::RecordingDialogService::Box> shown = boxes.boxes();
        ASSERT_EQ(shown.size(), 1);
        EXPECT_EQ(shown[0].kind, core::BoxKind::Error);
        EXPECT_EQ(shown[0].caption, QStringLiteral("Error"));
        // For the last row this gives "Open port failed:-6", a line break, then "no printer
        // object".
        EXPECT_EQ(shown[0].text, QStringLiteral("Open port failed:%1\n%2").arg(c.code).arg(EscResultText(c.code)));
        EXPECT_FALSE(EscResultText(c.code).isEmpty());
    }
    EXPECT_EQ(EscResultText(ErrNoPrinterHandle), QStringLiteral("no printer object"));
}

TEST_F(GlobalPort, OpenWithMessageOnAWorkerHandsTheBoxToTheDialogService)
{
    PortSetting = QStringLiteral("NET,");
    bool opened = true;
    std::thread worker([&] { opened = EscOpenPortWithMessage(); });
    // The join comes before opened is read, so the two threads never touch it at once. It starts
    // as true, so the worker has to store the failure.
    worker.join();
    EXPECT_FALSE(opened);
    EXPECT_EQ(boxes.boxes().size(), 1);
}

TEST_F(GlobalPort, CloseAndDestroyClosesThePortButKeepsThePrinterObject)
{
    const PrinterHandle before = EscPrinterHandle.load();
    ASSERT_TRUE(EscOpenPortWithMessage());
    ASSERT_EQ(EscWriteData(getval("dpi")), 0);
    EXPECT_EQ(readEof(), "203");
    EscCloseAndDestroy();
    EXPECT_EQ(EscPrinterHandle.load(), before);
    ASSERT_TRUE(sim.waitIdle(2000));  // the printer saw the connection end

    ASSERT_TRUE(EscOpenPortWithMessage());
    ASSERT_EQ(EscWriteData(getval("dpi")), 0);
    EXPECT_EQ(readEof(), "203");
    // Two accepted connections show that the second open made a new one and did not reuse the
    // first.
    EXPECT_EQ(sim.connectionsAccepted(), 2);
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

TEST_F(GlobalPort, TimedReadJoinsASplitAnswerIntoOneChunk)
{
    sim::Faults split;
    split.splitAt = 6;
    split.splitGapMs = 150;  // longer than the link's reply gap: two reads
    sim.setFaults(split);
    ASSERT_EQ(EscOpenPort(PortSetting), 0);
    ask("ABCDEFGHIJKL");
    GuardedChunk chunk;
    int count = -1;
    QElapsedTimer t;
    t.start();
    // The first read brings ABCDEF; GHIJKL follows 150 ms later and must be stored at offset 6,
    // behind it.
    EXPECT_EQ(EscReadDataTimed(chunk.data, GuardedChunk::size, count, 10, 200), 0);
    EXPECT_EQ(count, 12);
    EXPECT_EQ(QByteArray(chunk.data, 12), "ABCDEFGHIJKL");
    EXPECT_TRUE(chunk.guardIntact());
    EXPECT_LT(t.elapsed(), 1500);  // done at the twelfth byte, not at the 2000 ms limit
}

TEST_F(GlobalPort, TimedReadNeverTakesMoreThanTheChunk)
{
    // A 20-byte answer for a 12-byte chunk, in one piece and split after 6 bytes: exactly 12 bytes
    // land in the chunk, the rest stays for the next read.
    for (int splitAt : {-1, 6}) {
        // Here -1 means no split. With 6, the first read leaves room for only 6 more bytes, so the
        // next one must ask for 6 and not for 12 again.
        SCOPED_TRACE(splitAt);
        sim::Faults f;
        f.splitAt = splitAt;
        f.splitGapMs = 150;
        sim.setFaults(f);
        ASSERT_EQ(EscOpenPort(PortSetting), 0);
        ask("ABCDEFGHIJKLmnopqrst");
        GuardedChunk chunk;
        int count = -1;
        EXPECT_EQ(EscReadDataTimed(chunk.data, GuardedChunk::size, count, 3, 100), 0);
        EXPECT_EQ(count, 12);
        EXPECT_EQ(QByteArray(chunk.data, 12), "ABCDEFGHIJKL");
        EXPECT_TRUE(chunk.guardIntact());
        char rest[16] = {};
        int restCount = -1;
        // The buffer has room for more than the 8 bytes left over (20 - 12), so a byte delivered
        // twice would show.
        EXPECT_EQ(EscReadData(rest, sizeof rest, restCount), 0);
        EXPECT_EQ(QByteArray(rest, restCount), "mnopqrst");
        EXPECT_EQ(EscClosePort(), 0);
        ASSERT_TRUE(sim.waitIdle(3000));
    }
}

TEST_F(GlobalPort, TimedReadEndsOnSilenceShortAnswersAndEndlessStreams)
{
    struct Case {
        const char* name;
        sim::Faults faults;
        int expected;
    };
    sim::Faults silent;
    silent.silent = true;
    sim::Faults shortReply;
    shortReply.shortReplyBytes = 6;
    sim::Faults endless;
    endless.endlessStream = true;
    const Case cases[] = {
        {"silent", silent, 0},
        {"short", shortReply, 6},
        {"endless", endless, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim.setFaults(c.faults);
        ASSERT_EQ(EscOpenPort(PortSetting), 0);
        ask("ABCDEFGHIJKL");
        GuardedChunk chunk;
        int count = -1;
        QElapsedTimer t;
        t.start();
        // Running out of tries is not an error: the result is 0 in all three cases, and only the
        // count tells a caller whether the chunk is full.
        EXPECT_EQ(EscReadDataTimed(chunk.data, GuardedChunk::size, count, 3, 100), 0);
        EXPECT_EQ(count, c.expected);
        EXPECT_TRUE(chunk.guardIntact());
        EXPECT_LT(t.elapsed(), 2000);  // each read is bounded and the tries stop at 3 x 100 ms
        EXPECT_EQ(EscClosePort(), 0);
        ASSERT_TRUE(sim.waitIdle(3000));
    }
}

TEST_F(GlobalPort, TimedReadWithoutTriesReadsNothing)
{
    ASSERT_EQ(EscOpenPort(PortSetting), 0);
    ask("203");
    // The printer has the command by now, so the count of 0 below comes from the zero tries and
    // not from a command still on its way.
    ASSERT_TRUE(sim.waitForCommands(1, 2000));
    char buffer[8] = {};
    int count = -1;
    EXPECT_EQ(EscReadDataTimed(buffer, 8, count, 0, 100), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(readEof(), "203");  // the answer is still waiting
}

TEST_F(GlobalPort, TimedReadWaitsBetweenShortReadsThroughTheWaitFunction)
{
    // With the real wait scale, a silent printer costs the reads plus a wait after each short read
    // until tries x wait has passed.
    sim::Faults silent;
    silent.silent = true;
    sim.setFaults(silent);
    ASSERT_EQ(EscOpenPort(PortSetting), 0);
    printer_link::Timings quick = printer_link::timings();
    // With the first-byte time cut to 10 ms, nearly all the time measured is the waits between the
    // reads.
    quick.firstByteMs = 10;
    printer_link::setTimings(quick);
    core::setWaitScale(1);
    char buffer[4] = {};
    int count = -1;
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(EscReadDataTimed(buffer, 4, count, 4, 100), 0);
    const qint64 elapsed = t.elapsed();
    // The scale goes back to 0 before the checks, and no fatal assertion stands between the two
    // calls that could skip this.
    core::setWaitScale(0);
    EXPECT_EQ(count, 0);
    EXPECT_GE(elapsed, 300);  // three waits of 100 ms at least, after the first three short reads
    EXPECT_LT(elapsed, 1500);
}
