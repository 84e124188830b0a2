// Tests of the command-library callbacks: port access through the global port, progress events, the queue.
#include "sim_link_fixture.h"
#include "test_zumo_var_fixture.h"

#include "core/cmds_library.h"
#include "platform/ansi_codec.h"
#include "printer/mdlConstVar.h"
#include "printer/mdlPrinterLib_ESC.h"
#include "printer/mdlType.h"

#include <array>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

// Exercises the callbacks a printer command library uses to reach the application: port functions
// run against a loopback simulator, and an event sink that queues messages on the global ZumoVar.
// The port tests follow the state through PortIsOpen, LastEscResult and the simulator's own
// counters. The event tests pack raw pointer arguments, call the sink and then drain the queue,
// also from several threads at once. The last tests put recording functions into the library's
// entry table and check which callbacks are handed over and in what order.
std::intptr_t ptr(const void* p)
{
    return reinterpret_cast<std::intptr_t>(p);
}

// Sends one event through the sink as the library does: texts as bytes plus a pointer to their length,
// the four integers by pointer, the kind by value.
std::int32_t sendEvent(std::intptr_t kind, const std::array<QByteArray, 7>& texts,
                       const std::array<std::int32_t, 4>& ints)
{
    // The sink gets pointers into this array, so it has to live until the call returns.
    std::array<std::int32_t, 7> lengths{};
    for (std::size_t i = 0; i < texts.size(); ++i)
        lengths[i] = std::int32_t(texts[i].size());
    // The first text leads the argument list, followed by four zeros, the kind and the four
    // integer pointers. The other six texts come after that, each as bytes, length pointer and a
    // zero.
    return OnCommunicationED(ptr(texts[0].constData()), ptr(&lengths[0]), 0, 0, 0, 0, kind, ptr(&ints[0]),
                             ptr(&ints[1]), ptr(&ints[2]), ptr(&ints[3]), ptr(texts[1].constData()),
                             ptr(&lengths[1]), 0, ptr(texts[2].constData()), ptr(&lengths[2]), 0,
                             ptr(texts[3].constData()), ptr(&lengths[3]), 0, ptr(texts[4].constData()),
                             ptr(&lengths[4]), 0, ptr(texts[5].constData()), ptr(&lengths[5]), 0,
                             ptr(texts[6].constData()), ptr(&lengths[6]), 0);
}

// The four integers become Kind, SubKind, Value1 and Value2 of the queued record. A call with
// producer 3 and sequence 7 therefore arrives with Value1 3 and Value2 7, which lets a test trace
// every message to its sender.
std::int32_t sendProgress(std::int32_t producer, std::int32_t sequence)
{
    return sendEvent(2, {"p", "TotalPackage:1", "", "", "", "", ""}, {1, 2, producer, sequence});
}

}  // namespace

// ---- Port callbacks against the simulator ----

class IoCallbackTest : public SimLinkTest {
protected:
    void SetUp() override
    {
        // The base goes first because it starts the simulator, and PortSetting is filled from the
        // simulator's port string.
        SimLinkTest::SetUp();
        ASSERT_EQ(EscCreatePrinter(QStringLiteral("YD912")), 0);
        PortSetting = sim.portString();
    }
    void TearDown() override
    {
        // Taken down in reverse order, so the printer object goes while the simulator is still
        // running.
        EscDestroyPrinter();
        SimLinkTest::TearDown();
    }
};

TEST_F(IoCallbackTest, OpenWhenAlreadyOpenAnswersStatus3WithoutTouchingTheLink)
{
    // The global flag uses -1 for open and 0 for closed, while OnIoIsPortOpen answers 1 and 0.
    PortIsOpen = -1;
    // An arbitrary marker: if it survives the call, the callback has not stored a result of its
    // own.
    LastEscResult = 777;
    std::int32_t status = 0;
    EXPECT_EQ(OnIoOpenPort(&status), 1);
    EXPECT_EQ(status, TConstVar::OpenResultAlreadyOpen);
    EXPECT_EQ(LastEscResult.load(), 777);
    EXPECT_EQ(sim.connectionsAccepted(), 0);
    EXPECT_EQ(OnIoOpenPort(nullptr), 1);  // no status place: still no crash
    EXPECT_EQ(sim.connectionsAccepted(), 0);
}

TEST_F(IoCallbackTest, TheLibraryOpensWritesReadsAndClosesThroughTheGlobalPort)
{
    std::int32_t status = 0;
    EXPECT_EQ(OnIoIsPortOpen(), 0);
    ASSERT_EQ(OnIoOpenPort(&status), 1);
    EXPECT_EQ(status, TConstVar::OpenResultOpened);
    EXPECT_EQ(PortIsOpen.load(), -1);
    EXPECT_EQ(OnIoIsPortOpen(), 1);
    EXPECT_EQ(LastEscResult.load(), 0);

    const QByteArray command = getval("version");
    ASSERT_EQ(OnIoWriteData(reinterpret_cast<const std::uint8_t*>(command.constData()),
                            std::int32_t(command.size())),
              1);
    // The read starts only once the simulator has received the command, so its time limit is not
    // spent on the command's way there.
    ASSERT_TRUE(sim.waitForCommands(1, 2000));
    std::array<std::uint8_t, 64> reply{};
    // Starts at an impossible count, so a callback that never stored one would be noticed.
    std::int32_t count = -1;
    EXPECT_EQ(OnIoReadData(reply.data(), std::int32_t(reply.size()), &count), 1);
    // Only the first count bytes belong to the reply; the rest of the 64-byte buffer is still
    // zero.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(reply.data()), count), QByteArray("1.00"));

    EXPECT_EQ(OnIoClosePort(&status), 1);
    EXPECT_EQ(status, TConstVar::CloseResultClosed);
    EXPECT_EQ(PortIsOpen.load(), 0);
    // Cleared so that the status left by the first close cannot pass for the answer of the second.
    status = 0;
    // Closing a port that is not open still returns 1; only the status tells the two cases apart.
    EXPECT_EQ(OnIoClosePort(&status), 1);
    EXPECT_EQ(status, TConstVar::CloseResultNotOpen);
    EXPECT_EQ(OnIoClosePort(nullptr), 1);
    // One connection for the whole sequence shows that neither the write nor the read opened a
    // link of its own.
    EXPECT_EQ(sim.connectionsAccepted(), 1);
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

TEST_F(IoCallbackTest, AFailedOpenReportsStatus2AndLeavesThePortClosed)
{
    EscDestroyPrinter();  // no printer object: the open fails
    std::int32_t status = 0;
    EXPECT_EQ(OnIoOpenPort(&status), 0);
    EXPECT_EQ(status, TConstVar::OpenResultFailed);
    EXPECT_EQ(PortIsOpen.load(), 0);
    // The status says only that the open failed; the reason is left in LastEscResult.
    EXPECT_EQ(LastEscResult.load(), ErrNoPrinterHandle);
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

TEST_F(IoCallbackTest, WritesAndReadsWithImpossibleArgumentsAreRefused)
{
    std::int32_t status = 0;
    ASSERT_EQ(OnIoOpenPort(&status), 1);
    // Set after the open, because a successful open stores 0 here and would wipe the marker.
    LastEscResult = 555;
    std::array<std::uint8_t, 8> buffer{};
    std::int32_t count = 99;
    EXPECT_EQ(OnIoWriteData(nullptr, 5), 0);
    EXPECT_EQ(OnIoWriteData(buffer.data(), -1), 0);
    EXPECT_EQ(OnIoReadData(nullptr, 5, &count), 0);
    EXPECT_EQ(count, 0);
    // Set again because a refused read must still write 0 to the count, so that the caller never
    // takes an old number for received bytes.
    count = 99;
    EXPECT_EQ(OnIoReadData(buffer.data(), -3, &count), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(LastEscResult.load(), 555);  // the link was not asked
    // Emptied so that the log check below covers the read alone.
    sim.clearLog();
    EXPECT_EQ(OnIoReadData(buffer.data(), std::int32_t(buffer.size()), nullptr), 1);  // no count place
    EXPECT_TRUE(sim.log().isEmpty());
    OnIoClosePort(&status);
}

// ---- Progress events and the queue ----

class EventQueueTest : public ZumoVarTest {
};

TEST_F(EventQueueTest, OnlyEventsOfKind2QueueAMessage)
{
    CreateZumoVar();
    // Takes both neighbours of 2 as well as zero, a negative and a large value, so a range check
    // in place of an exact comparison would fail.
    for (std::intptr_t kind : {0, 1, 3, -2, 100}) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(sendEvent(kind, {"t", "a", "b", "c", "d", "e", "f"}, {1, 2, 3, 4}), 0);
    }
    EXPECT_TRUE(ZumoVar->TakeMsgs().isEmpty());

    // The 2 is the event kind that lets the message in. The record's own Kind comes from the first
    // integer and is 1 here, with SubKind 4 from the second.
    EXPECT_EQ(sendEvent(2, {}, {1, 4, 0, 0}), 0);
    const QList<TTypCEDMsg> taken = ZumoVar->TakeMsgs();
    ASSERT_EQ(taken.size(), 1);
    const TTypCEDMsg& m = taken.first();
    EXPECT_EQ(m.Kind, 1);
    EXPECT_EQ(m.SubKind, 4);
    for (const QString& text : {m.Text, m.Info1, m.Info2, m.Info3, m.Info4, m.Info5, m.Info6})
        EXPECT_TRUE(text.isEmpty());
    EXPECT_FALSE(m.Handled);
}

TEST_F(EventQueueTest, AnEventFillsTheRecordInArgumentOrder)
{
    CreateZumoVar();
    const QString accented = QStringLiteral("Größe");
    // The system code page may be unable to hold these letters, in which case plain ASCII is sent
    // instead. The expected text is therefore decoded from the bytes actually sent and not taken
    // from the original string.
    const QByteArray accentedBytes = platform::AnsiCodec::system().encode(accented).value_or("Gr");
    sendEvent(2, {accentedBytes, "TotalPackage:12", "CurrPkgIdx:3", "TotalSize:4096", "DownedSizeNum:1024",
                  "proA.Max:12", "DownResState:1"},
              {1, 2, 30, -40});
    const QList<TTypCEDMsg> taken = ZumoVar->TakeMsgs();
    ASSERT_EQ(taken.size(), 1);
    const TTypCEDMsg& m = taken.first();
    EXPECT_EQ(m.Kind, 1);
    EXPECT_EQ(m.SubKind, 2);
    EXPECT_EQ(m.Value1, 30);
    EXPECT_EQ(m.Value2, -40);
    EXPECT_EQ(m.Text, platform::AnsiCodec::system().decode(accentedBytes));
    EXPECT_EQ(m.Info1, QStringLiteral("TotalPackage:12"));
    EXPECT_EQ(m.Info2, QStringLiteral("CurrPkgIdx:3"));
    EXPECT_EQ(m.Info3, QStringLiteral("TotalSize:4096"));
    EXPECT_EQ(m.Info4, QStringLiteral("DownedSizeNum:1024"));
    EXPECT_EQ(m.Info5, QStringLiteral("proA.Max:12"));
    EXPECT_EQ(m.Info6, QStringLiteral("DownResState:1"));
}

TEST_F(EventQueueTest, BrokenTextsAndNumbersGiveEmptyTextsAndZeroes)
{
    CreateZumoVar();
    // The length 7 spans the whole literal up to its final zero, yet the text has to end at the
    // embedded one after abc.
    const char shortText[] = "abc\0def";
    // A vector adds no terminating zero, so here only the given length and the kMaxEventTextBytes
    // limit can stop the read.
    std::vector<char> longText(10000, 'x');
    struct Case {
        const char* name;
        std::intptr_t bytes;
        std::int32_t length;
        // False passes a null length pointer, which differs from a pointer to a length of 0.
        bool lengthGiven;
        QString expected;
    };
    const Case cases[] = {
        {"null bytes", 0, 5, true, QString()},
        {"null length", ptr(shortText), 0, false, QString()},
        {"negative length", ptr(shortText), -7, true, QString()},
        {"huge length stops at the zero", ptr(shortText), 0x7FFFFFFF, true, QStringLiteral("abc")},
        {"zero inside the length", ptr(shortText), 7, true, QStringLiteral("abc")},
        {"over-long text is cut", ptr(longText.data()), 10000, true, QString(kMaxEventTextBytes, u'x')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A local copy supplies the address for the length pointer and stays alive through both
        // calls below.
        const std::int32_t length = c.length;
        const std::intptr_t lengthPtr = c.lengthGiven ? ptr(&length) : 0;
        EXPECT_EQ(EventText(c.bytes, lengthPtr), c.expected);
        // The same pair in the first and the last text place, with all integer pointers null.
        EXPECT_EQ(OnCommunicationED(c.bytes, lengthPtr, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                    0, 0, 0, c.bytes, lengthPtr, 0),
                  0);
        const QList<TTypCEDMsg> taken = ZumoVar->TakeMsgs();
        ASSERT_EQ(taken.size(), 1);
        EXPECT_EQ(taken.first().Text, c.expected);
        EXPECT_EQ(taken.first().Info6, c.expected);
        // Null integer pointers must be read as 0 and must not stop the message from being queued.
        EXPECT_EQ(taken.first().Kind, 0);
        EXPECT_EQ(taken.first().Value2, 0);
    }
}

TEST_F(EventQueueTest, AddMsgAndClearMsgQueueWorkUnderTheLock)
{
    CreateZumoVar();
    ZumoVar->AddMsg(1, 3, 5, 6, QStringLiteral("t"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                    QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6"));
    // Goes in through the sink while the message before it was added directly; both must land in
    // the same queue, in call order.
    sendProgress(0, 1);
    // MsgQueue may be touched directly only between this call and UnlockMsgQueue, since other
    // threads can be adding to it.
    ZumoVar->LockMsgQueue();
    ASSERT_EQ(ZumoVar->MsgQueue.size(), 2);
    EXPECT_EQ(ZumoVar->MsgQueue.at(0).Info6, QStringLiteral("6"));
    EXPECT_EQ(ZumoVar->MsgQueue.at(1).Value2, 1);
    ZumoVar->UnlockMsgQueue();
    ZumoVar->ClearMsgQueue();
    EXPECT_TRUE(ZumoVar->TakeMsgs().isEmpty());
}

TEST_F(EventQueueTest, SeveralProducersAgainstOneConsumerLoseNothing)
{
    CreateZumoVar();
    constexpr int kProducers = 6;
    constexpr int kEach = 400;
    // Holds the producers back until all threads exist, so that they really compete for the queue.
    std::atomic<bool> go{false};
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p)
        producers.emplace_back([&go, p] {
            while (!go.load())
                std::this_thread::yield();
            for (int i = 0; i < kEach; ++i) {
                // Mixes both ways into the queue: of the 400 messages per producer, 134 go through
                // AddMsg and 266 through the event sink.
                if (i % 3 == 0)
                    ZumoVar->AddMsg(1, 2, p, i, QString(), QString(), QString(), QString(), QString(), QString(),
                                    QString());
                else
                    sendProgress(p, i);
            }
        });

    // Only the consumer writes here and to total. The main thread reads them after joining it, so
    // they need no lock.
    std::vector<std::vector<int>> seen(kProducers);
    int total = 0;
    std::thread consumer([&] {
        // A lost message would keep the total below 2400 for good; the deadline turns that into a
        // failed check instead of an endless loop.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (total < kProducers * kEach && std::chrono::steady_clock::now() < deadline) {
            // The consumer's pattern: lock, take everything in order of arrival, unlock.
            ZumoVar->LockMsgQueue();
            QList<TTypCEDMsg> taken;
            // The swap empties the queue in one short step, so producers wait only for that and
            // not for the processing below.
            taken.swap(ZumoVar->MsgQueue);
            ZumoVar->UnlockMsgQueue();
            for (TTypCEDMsg& m : taken) {
                m.Handled = true;
                seen[std::size_t(m.Value1)].push_back(m.Value2);
                ++total;
            }
            std::this_thread::yield();
        }
    });
    go = true;
    for (std::thread& t : producers)
        t.join();
    consumer.join();

    EXPECT_EQ(total, kProducers * kEach);
    for (int p = 0; p < kProducers; ++p) {
        // Has to stop the test on a wrong size, because the loop below indexes all 400 places.
        ASSERT_EQ(int(seen[std::size_t(p)].size()), kEach) << "producer " << p;
        // Order is guaranteed within one producer only; messages of different producers may
        // interleave freely.
        for (int i = 0; i < kEach; ++i)
            EXPECT_EQ(seen[std::size_t(p)][std::size_t(i)], i) << "producer " << p;  // order of arrival
    }
    EXPECT_TRUE(ZumoVar->TakeMsgs().isEmpty());
}

TEST_F(EventQueueTest, EventsAfterTheObjectIsGoneAreDropped)
{
    CreateZumoVar();
    // Left in the queue on purpose: it must vanish with the object and not turn up in the next
    // one.
    sendProgress(0, 1);
    FreeZumoVar();
    // The sink answers 0 here just as it does for a queued message, so the sender cannot tell the
    // difference.
    EXPECT_EQ(sendProgress(0, 2), 0);  // nobody to receive it: dropped
    CreateZumoVar();
    EXPECT_TRUE(ZumoVar->TakeMsgs().isEmpty());
    sendProgress(0, 3);
    const QList<TTypCEDMsg> taken = ZumoVar->TakeMsgs();
    ASSERT_EQ(taken.size(), 1);
    EXPECT_EQ(taken.first().Value2, 3);
}

// Three threads keep sending while the object is created and freed 30 times, so events can meet a
// live object, none at all, or one just coming or going. Delivery is not checked; the test passes
// if the process survives, and a memory checker makes it stricter.
TEST_F(EventQueueTest, EventsDuringCreationAndDestructionNeverReachFreedMemory)
{
    std::atomic<bool> stop{false};
    std::atomic<int> sent{0};
    std::vector<std::thread> producers;
    for (int p = 0; p < 3; ++p)
        producers.emplace_back([&stop, &sent, p] {
            int i = 0;
            while (!stop.load()) {
                sendProgress(p, i++);
                sent.fetch_add(1);
            }
        });
    for (int round = 0; round < 30; ++round) {
        CreateZumoVar();
        // Gives events time to reach the live object, so that it is often freed with messages
        // still queued.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        FreeZumoVar();
    }
    // The producers loop until this is set, so joining them earlier would never return.
    stop = true;
    for (std::thread& t : producers)
        t.join();
    // Guards against an empty pass in which no producer got to run.
    EXPECT_GT(sent.load(), 0);
}

// ---- Registration ----

namespace {

// The library's entries are plain function pointers with no room for context, so the recorders
// below have to leave their findings in globals.
std::vector<std::string> g_registered;
TCmdsCommunicationED g_eventSink = nullptr;
TCmdsIoOpenPort g_openCallback = nullptr;

void regEvent(TCmdsCommunicationED cb)
{
    g_registered.push_back("CommunicationED");
    g_eventSink = cb;
}
void regIsOpen(TCmdsIoIsPortOpen cb)
{
    // A question mark marks a wrong function pointer, so one comparison of the name list checks
    // both order and identity.
    g_registered.push_back(cb == &OnIoIsPortOpen ? "IsPortOpen" : "IsPortOpen?");
}
void regOpen(TCmdsIoOpenPort cb)
{
    g_registered.push_back("OpenPort");
    // Kept instead of compared, because the test calls the port callback through this pointer
    // later.
    g_openCallback = cb;
}
void regClose(TCmdsIoClosePort cb)
{
    g_registered.push_back(cb == &OnIoClosePort ? "ClosePort" : "ClosePort?");
}
void regWrite(TCmdsIoWriteData cb)
{
    g_registered.push_back(cb == &OnIoWriteData ? "WriteData" : "WriteData?");
}
void regRead(TCmdsIoReadData cb)
{
    g_registered.push_back(cb == &OnIoReadData ? "ReadData" : "ReadData?");
}

// With all false, the event, open and read entries stay null. That leaves gaps at the start, in
// the middle and at the end of the registration order.
void setRegistrationEntries(bool all)
{
    TCmdsLibrary& c = CmdsLibrary();
    c.Cmds_RegCommunicationED = all ? &regEvent : nullptr;
    c.Cmds_RegIoIsPortOpen = &regIsOpen;
    c.Cmds_RegIoOpenPort = all ? &regOpen : nullptr;
    c.Cmds_RegIoClosePort = &regClose;
    c.Cmds_RegIoWriteData = &regWrite;
    c.Cmds_RegIoReadData = all ? &regRead : nullptr;
}

// The table is shared beyond a single test, so entries left in it would still point to these
// recorders in later ones.
void clearRegistrationEntries()
{
    TCmdsLibrary& c = CmdsLibrary();
    c.Cmds_RegCommunicationED = nullptr;
    c.Cmds_RegIoIsPortOpen = nullptr;
    c.Cmds_RegIoOpenPort = nullptr;
    c.Cmds_RegIoClosePort = nullptr;
    c.Cmds_RegIoWriteData = nullptr;
    c.Cmds_RegIoReadData = nullptr;
}

}  // namespace

TEST_F(EventQueueTest, RegistrationHandsOverTheSixCallbacksInOrderOnce)
{
    CreateZumoVar();
    g_registered.clear();
    setRegistrationEntries(true);
    ZumoVar->RegisterIoCallbacks();
    // The second call must hand over nothing: the list below holds six names, not twelve.
    ZumoVar->RegisterIoCallbacks();
    // Cleared before the checks, so that a failing ASSERT cannot leave the recorders in the table.
    clearRegistrationEntries();
    EXPECT_EQ(g_registered, (std::vector<std::string>{"CommunicationED", "IsPortOpen", "OpenPort", "ClosePort",
                                                      "WriteData", "ReadData"}));
    // The pointers handed over are the working callbacks.
    ASSERT_NE(g_eventSink, nullptr);
    const QByteArray text("via pointer");
    const std::int32_t length = std::int32_t(text.size());
    // Only the first text and the kind 2 are given; the null pointers elsewhere are valid and
    // become empty texts and zeros.
    g_eventSink(ptr(text.constData()), ptr(&length), 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                0, 0, 0, 0, 0, 0);
    const QList<TTypCEDMsg> taken = ZumoVar->TakeMsgs();
    ASSERT_EQ(taken.size(), 1);
    EXPECT_EQ(taken.first().Text, QStringLiteral("via pointer"));
    // No simulator runs in this fixture. With the port marked open, the callback answers at once
    // and needs no link.
    PortIsOpen = -1;
    std::int32_t status = 0;
    ASSERT_NE(g_openCallback, nullptr);
    EXPECT_EQ(g_openCallback(&status), 1);
    EXPECT_EQ(status, TConstVar::OpenResultAlreadyOpen);
}

TEST_F(EventQueueTest, RegistrationSkipsMissingEntries)
{
    CreateZumoVar();
    g_registered.clear();
    setRegistrationEntries(false);
    ZumoVar->RegisterIoCallbacks();
    clearRegistrationEntries();
    // A null entry is passed over and does not end the registration: ClosePort still follows the
    // missing OpenPort.
    EXPECT_EQ(g_registered, (std::vector<std::string>{"IsPortOpen", "ClosePort", "WriteData"}));
}

TEST_F(EventQueueTest, RegistrationWithoutTheLibraryDoesNothing)
{
    CreateZumoVar();
    // A table of null entries stands for a library that is not loaded.
    clearRegistrationEntries();
    g_registered.clear();
    ZumoVar->RegisterIoCallbacks();
    EXPECT_TRUE(g_registered.empty());
    EXPECT_TRUE(ZumoVar->TakeMsgs().isEmpty());
}
