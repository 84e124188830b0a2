// End-to-end tests of the text command layer against the printer simulator over loopback TCP, with its faults.
#include "sim_link_fixture.h"
#include "test_text_command_util.h"

#include "printer/PrinterCMD.h"
#include "printer/PrinterNumKey_CMD_Key.h"
#include "printer/num_key_table.h"
#include "printer/mdlPrinterLib_ESC.h"

#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QStringList>
#include <array>
#include <functional>
#include <mutex>
#include <thread>

namespace {

using textcmd_test::cmd;
using textcmd_test::hexDump;

class TextCmdSim : public SimLinkTest {
protected:
    void SetUp() override
    {
        SimLinkTest::SetUp();
        MsgTitleError = QStringLiteral("Error");
        ErrOpenPortText = QStringLiteral("Open port failed");
        PortSetting = sim.portString();
        ASSERT_EQ(EscCreatePrinter(QStringLiteral("YD912")), 0);
        waits.install();
    }
    void TearDown() override
    {
        waits.uninstall();
        ClosePortQuiet();
        // With the port closed this clears the layer's "a reply may be pending" note for the next test.
        (void)DiscardPendingInput(1, 1);
        EscDestroyPrinter();
        SimLinkTest::TearDown();
    }

    void open()
    {
        ASSERT_TRUE(EnsurePortOpen());
        ASSERT_EQ(PortIsOpen.load(), -1);
    }

    // The raw bytes of every command the simulator received, after waiting for `count` of them.
    QList<QByteArray> received(int count)
    {
        EXPECT_TRUE(sim.waitForCommands(count, 2000)) << "expected " << count << " commands";
        QList<QByteArray> out;
        for (const sim::LoggedUnit& u : sim.commands())
            out.append(u.unit.raw);
        return out;
    }

    static std::uint32_t elapsedMs(const QElapsedTimer& t) { return static_cast<std::uint32_t>(t.elapsed()); }

    textcmd_test::WaitLog waits;
};

// ---- Exact bytes on the wire ----

struct WireCase {
    const char* what;
    std::function<void()> run;
    QByteArray expected;
};

TEST_F(TextCmdSim, SendsExactlyTheseBytes)
{
    char buffer[8] = {};
    const WireCase cases[] = {
        {"getval dpi", [] { (void)GetVal(CmdWord("dpi")); }, cmd("getval \"dpi\"")},
        {"traced getval", [] { (void)GetValTraced(CmdWord("get_counter cut")); }, cmd("getval \"get_counter cut\"")},
        {"SetValLower sends on", [] { (void)SetValLower(CmdWord("sw_ribbon"), QStringLiteral("ON")); },
         cmd("setval \"sw_ribbon\" \"on\"")},
        {"SetValTraced keeps ON", [] { (void)SetValTraced(CmdWord("sw_ribbon"), QStringLiteral("ON")); },
         cmd("setval \"sw_ribbon\" \"ON\"")},
        {"SetVal keeps the value", [] { (void)SetVal(CmdWord("wlan_ssid"), QStringLiteral("My Net")); },
         cmd("setval \"wlan_ssid\" \"My Net\"")},
        {"do", [] { (void)DoCmd(CmdWord("calibrate_sensor")); }, cmd("do \"calibrate_sensor\"")},
        {"do of a multi-word entry", [] { (void)DoCmd(CmdWord(R"(printer_action" "tray)")); },
         cmd("do \"printer_action\" \"tray\"")},
        {"do with argument", [] { (void)DoCmdArg(CmdWord("lcd_logo_eraser"), QStringLiteral("5")); },
         cmd("do \"lcd_logo_eraser\" \"5\"")},
        {"do with three words",
         [] { (void)DoCmdArgs(CmdWord("download"), "\"fonts\"", QStringLiteral("ARIAL.TTF")); },
         cmd("do \"download\" \"fonts\" \"ARIAL.TTF\"")},
        {"file_info announcement lower-cased",
         [&] { (void)SetValLowerRead(CmdWord("file_info"), QStringLiteral("len:9;type:labels;name:A.PRN;"), buffer, 3); },
         cmd("setval \"file_info\" \"len:9;type:labels;name:a.prn;\"")},
        {"getval with argument",
         [&] { (void)GetValArgToBuffer(CmdWord("lcd_logo_capacity"), QStringLiteral("2"), buffer, 4); },
         cmd("getval \"lcd_logo_capacity\" \"2\"")},
        {"status getval", [&] { (void)GetVal5Bytes(CmdWord("printer_status"), buffer); },
         cmd("getval \"printer_status\"")},
    };
    for (const WireCase& c : cases) {
        open();
        sim.clearLog();
        c.run();
        const QList<QByteArray> got = received(1);
        ASSERT_EQ(got.size(), 1) << c.what;
        EXPECT_EQ(got[0], c.expected) << c.what << "\n  actual:   " << hexDump(got[0])
                                      << "\n  expected: " << hexDump(c.expected);
        ClosePortQuiet();
    }
    // The example of the getval "dpi" frame, byte for byte.
    EXPECT_EQ(cmd("getval \"dpi\"").toHex(' ').toUpper(),
              QByteArray("1B 1C 26 20 56 31 20 67 65 74 76 61 6C 20 22 64 70 69 22 0D 0A"));
}

TEST_F(TextCmdSim, SendsTheCommaListWithOneWrite)
{
    open();
    ASSERT_EQ(EscWriteData(BuildDoCmdList("\"rfid_limit_key_download\"", "\"ribbon\"", "2048").bytes), 0);
    const QList<QByteArray> got = received(1);
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got[0], cmd("do \"rfid_limit_key_download\",\"ribbon\",2048,")) << hexDump(got[0]);
    ASSERT_EQ(sim.commands().size(), 1);
    EXPECT_TRUE(sim.commands()[0].unit.listForm);
}

// ---- Readers against a well-behaved printer ----

TEST_F(TextCmdSim, EveryTextReaderReturnsTheStoredValue)
{
    struct Case {
        const char* what;
        std::function<QString(int&)> read;
        int count;    // expected count (-1: not reported)
        bool lastOk;  // the last read succeeded (readers that read until a read fails end on a failure)
    };
    const Case cases[] = {
        {"GetVal", [](int&) { return GetVal(CmdWord("dpi")); }, -1, true},
        {"GetValTraced", [](int& n) { return GetValTraced(CmdWord("dpi"), &n); }, 3, true},
        // The second pass finds nothing more: its count is what is reported.
        {"GetValTraced2", [](int& n) { return GetValTraced2(CmdWord("dpi"), &n); }, 0, false},
        {"GetValTracedRaw", [](int& n) { return GetValTracedRaw(CmdWord("dpi"), &n); }, 3, true},
        {"GetValLarge", [](int&) { return GetValLarge(CmdWord("dpi")); }, -1, true},
        {"GetValToEof", [](int&) { return GetValToEof(CmdWord("dpi")); }, -1, false},
        {"GetValToEof255", [](int&) { return GetValToEof255(CmdWord("dpi")); }, -1, false},
        {"GetValWithRetry", [](int&) { return GetValWithRetry(CmdWord("dpi")); }, -1, true},
        {"GetValWithRetryLen", [](int&) { return GetValWithRetryLen(CmdWord("dpi"), 1024); }, -1, true},
    };
    open();
    for (const Case& c : cases) {
        int count = -7;
        EXPECT_EQ(c.read(count), QStringLiteral("203")) << c.what;
        if (c.count >= 0) {
            EXPECT_EQ(count, c.count) << c.what;
        }
        EXPECT_EQ(LastEscResult.load() == 0, c.lastOk) << c.what;  // every read stores its result
    }
    waits.clear();
    (void)GetVal(CmdWord("version"));
    EXPECT_EQ(waits.values(), std::vector<std::uint32_t>{250});  // a network port waits 250 ms
}

TEST_F(TextCmdSim, ByteReadersFillTheCallersBuffer)
{
    open();
    std::array<unsigned char, 8> status{};
    EXPECT_EQ(GetVal5Bytes(CmdWord("printer_status"), status.data()), 5);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(status.data()), 5), QByteArray(5, '\xFF'));

    std::array<unsigned char, 4> pack{};
    EXPECT_EQ(GetValToBuffer(CmdWord("pack_length"), pack.data(), 4), 4);
    EXPECT_EQ(pack[0] | pack[1] << 8 | pack[2] << 16 | pack[3] << 24, 8192);

    std::array<char, 3> ack{};
    EXPECT_EQ(SetValLowerRead(CmdWord("file_info"), QStringLiteral("len:3;type:fonts;name:a.ttf;"), ack.data(), 3), 3);
    EXPECT_EQ(QByteArray(ack.data(), 2), QByteArray("OK"));
    EXPECT_EQ(sim.word("file_info"), QByteArray("len:3;type:fonts;name:a.ttf;"));

    std::array<unsigned char, 4> capacity{};
    EXPECT_EQ(GetValArgToBuffer(CmdWord("lcd_logo_capacity"), QStringLiteral("1"), capacity.data(), 4), 4);
    EXPECT_EQ(capacity[0] | capacity[1] << 8 | capacity[2] << 16 | capacity[3] << 24, 65536);
    EXPECT_EQ(PortIsOpen.load(), 0);  // this reader closes the port quietly after its read
}

TEST_F(TextCmdSim, SetvalWritesTheStoreAndDoOpensThePort)
{
    EXPECT_TRUE(SetValTraced(CmdWord("serial_no"), QStringLiteral("X1")));  // port closed: not written
    EXPECT_FALSE(DoCmd(CmdWord("reset_printer")));                         // opens, writes
    EXPECT_EQ(PortIsOpen.load(), -1);
    EXPECT_FALSE(SetValTraced(CmdWord("serial_no"), QStringLiteral("AB-12")));
    EXPECT_FALSE(SetValLower(CmdWord("sw_ribbon"), QStringLiteral("ON")));
    EXPECT_FALSE(DoCmdAndClose(CmdWord("reset_printer")));
    EXPECT_EQ(PortIsOpen.load(), 0);
    ASSERT_TRUE(sim.waitForCommands(4, 2000));
    EXPECT_EQ(sim.word("serial_no"), QByteArray("AB-12"));
    EXPECT_EQ(sim.word("sw_ribbon"), QByteArray("on"));
}

TEST_F(TextCmdSim, DoReportsFailureWhenThePrinterRefusesTheConnection)
{
    sim::Faults f;
    f.connect = sim::ConnectMode::Refuse;
    sim.setFaults(f);
    ASSERT_TRUE(sim.waitListening(false, 2000));
    EXPECT_TRUE(DoCmd(CmdWord("reset_printer")));
    EXPECT_TRUE(DoCmdAndClose(CmdWord("reset_printer")));
    EXPECT_EQ(PortIsOpen.load(), 0);
    EXPECT_EQ(boxes.boxes().size(), 2);
    EXPECT_NE(LastEscResult.load(), 0);
}

// ---- Replies that are not plain text ----

TEST_F(TextCmdSim, NulBytesAreDroppedFromTextButKeptInRawBytes)
{
    open();
    sim.setWord("answer", QByteArray("ab\0c\0", 5));
    int count = 0;
    QByteArray raw;
    EXPECT_EQ(GetValTracedRaw("\"answer\"", &count, &raw), QStringLiteral("abc"));
    EXPECT_EQ(count, 5);
    EXPECT_EQ(raw, QByteArray("ab\0c", 4)) << hexDump(raw);  // only the terminating NUL is dropped

    sim.setWord("answer", QByteArray("xyz"));
    EXPECT_EQ(GetValTracedRaw("\"answer\"", &count, &raw), QStringLiteral("xyz"));
    EXPECT_EQ(raw, QByteArray("xyz"));  // no terminator: nothing is cut

    sim::Faults f;
    f.nulOnly = true;
    sim.setFaults(f);
    EXPECT_EQ(GetValTraced(CmdWord("dpi"), &count), QString());
    EXPECT_EQ(count, 3);  // bytes came, none of them text
    EXPECT_EQ(GetValTracedRaw(CmdWord("dpi"), &count, &raw), QString());
    EXPECT_EQ(raw, QByteArray("\0\0", 2));
}

TEST_F(TextCmdSim, SilenceGivesEmptyTextsAndFailedByteReads)
{
    open();
    sim::Faults f;
    f.silent = true;
    sim.setFaults(f);
    int count = -1;
    QByteArray raw = "stale";
    EXPECT_EQ(GetVal(CmdWord("dpi")), QString());
    EXPECT_EQ(GetValTraced(CmdWord("dpi"), &count), QString());
    EXPECT_EQ(count, 0);
    EXPECT_EQ(GetValTracedRaw(CmdWord("dpi"), &count, &raw), QString());
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(raw.isEmpty());  // a count of 0 gives no bytes, never a negative length
    EXPECT_EQ(GetValTraced2(CmdWord("dpi"), &count), QString());
    EXPECT_EQ(GetValLarge(CmdWord("dpi")), QString());
    EXPECT_EQ(GetValToEof(CmdWord("dpi")), QString());
    std::array<char, 8> buffer{};
    EXPECT_EQ(GetVal5Bytes(CmdWord("printer_status"), buffer.data()), 0);  // a read of nothing succeeds
    EXPECT_EQ(SetValLowerRead(CmdWord("file_info"), QStringLiteral("x"), buffer.data(), 3), 0);
    EXPECT_EQ(GetValArgToBuffer(CmdWord("lcd_logo_capacity"), QStringLiteral("1"), buffer.data(), 4), -1);
    EXPECT_NE(LastEscResult.load(), 0);
}

TEST_F(TextCmdSim, RetryReadersWaitTwoSecondsAndReadOnceMore)
{
    open();
    sim::Faults f;
    f.silent = true;
    sim.setFaults(f);
    waits.clear();
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(GetValWithRetry(CmdWord("use_capacity")), QString());
    EXPECT_EQ(waits.values(), (std::vector<std::uint32_t>{250, 2000}));
    EXPECT_GE(elapsedMs(t), 2u * 300u - 20u);  // two reads of the link's first-byte time

    // A reply too late for the first read is taken by the second.
    f.silent = false;
    f.replyDelayMs = 450;
    sim.setFaults(f);
    EXPECT_EQ(GetValWithRetryLen(CmdWord("autoform"), 1024), QStringLiteral("auto.prn"));
}

TEST_F(TextCmdSim, ShortRepliesReportTheBytesThatCame)
{
    open();
    sim::Faults f;
    f.shortReplyBytes = 2;
    sim.setFaults(f);
    std::array<char, 8> buffer{};
    EXPECT_EQ(GetVal5Bytes(CmdWord("printer_status"), buffer.data()), 2);
    EXPECT_EQ(GetValToBuffer(CmdWord("pack_length"), buffer.data(), 4), 2);
    int count = 0;
    EXPECT_EQ(GetValTraced(CmdWord("printer_version"), &count), QStringLiteral("V2"));
    EXPECT_EQ(count, 2);
}

TEST_F(TextCmdSim, SplitRepliesAreJoined)
{
    open();
    sim::Faults f;
    f.splitAt = 1;
    f.splitGapMs = 20;  // within the link's 50 ms gap: one read takes both pieces
    sim.setFaults(f);
    EXPECT_EQ(GetVal(CmdWord("printer_version")), QStringLiteral("V20.1.00"));
    std::array<char, 8> buffer{};
    EXPECT_EQ(GetVal5Bytes(CmdWord("printer_status"), buffer.data()), 5);

    f.splitGapMs = 150;  // beyond the gap: the two-pass reader takes the second piece
    sim.setFaults(f);
    int count = 0;
    EXPECT_EQ(GetValTraced2(CmdWord("printer_version"), &count), QStringLiteral("V20.1.00"));
    EXPECT_EQ(count, 7);
}

// A printer of the two-pass group sends its reply in two pieces. However the pieces are paced, and
// whenever the reads run, the two-pass reader returns the whole reply: the second piece is waited for
// until the link's next-piece time after the first piece's newest byte.
struct PieceCase {
    const char* name;
    bool twoPieces;
    int pieceGapMs;     // pause between the two pieces
    int replyDelayMs;   // before the first piece
    bool realWaits;     // the 250 ms wait after the write of a network port runs for real
};
void PrintTo(const PieceCase& c, std::ostream* os) { *os << c.name; }

class TwoPieceReply : public TextCmdSim, public ::testing::WithParamInterface<PieceCase> {};

TEST_P(TwoPieceReply, IsReadWhole)
{
    const PieceCase& c = GetParam();
    open();
    sim.setWord("fonts", "R_ARIAL.TTF,E_SONG.TTF");
    sim::ReplyPacing pacing;
    pacing.twoPieces = c.twoPieces;
    pacing.pieceGapMs = c.pieceGapMs;
    sim.setPacing(pacing);
    sim::Faults f;
    f.replyDelayMs = c.replyDelayMs;
    sim.setFaults(f);
    if (c.realWaits)
        core::setWaitScale(1);
    int count = 0;
    const QString reply = GetValTraced2(CmdWord("fonts"), &count);
    core::setWaitScale(0);
    EXPECT_EQ(reply, QStringLiteral("R_ARIAL.TTF,E_SONG.TTF"));
    // The second read's count: the second piece when it came after the first read, else nothing.
    EXPECT_TRUE(count == 0 || count == 11) << count;
    // Nothing of it is left to become the next value (asked of a printer that answers whole).
    sim.setPacing(sim::ReplyPacing{});
    sim.setFaults(sim::Faults{});
    EXPECT_EQ(GetValTraced(CmdWord("dpi")), QStringLiteral("203"));
}

INSTANTIATE_TEST_SUITE_P(
    Pacings, TwoPieceReply,
    ::testing::Values(
        PieceCase{"one_piece", false, 0, 0, false},
        PieceCase{"pieces_within_the_read_gap", true, 20, 0, false},
        PieceCase{"second_piece_after_the_read_gap", true, 150, 0, false},
        PieceCase{"second_piece_well_after_the_read_gap", true, 200, 0, false},
        PieceCase{"late_first_piece_then_a_pause", true, 200, 120, false},
        PieceCase{"both_pieces_during_the_wait_after_the_write", true, 100, 0, true},
        PieceCase{"second_piece_after_the_wait_after_the_write", true, 200, 100, true},
        PieceCase{"first_piece_after_the_wait_then_a_pause", true, 200, 280, true}),
    [](const ::testing::TestParamInfo<PieceCase>& info) { return std::string(info.param.name); });

// The model's own pacing: the two-pass group sends its getval replies in two pieces, the others whole.
TEST(SimReplyPacing, TheTwoPassGroupSendsTwoPieces)
{
    for (const char* model : {"qR355 Plus", "qR5Y", "MV580"})
        EXPECT_TRUE(sim::PrinterSimulator(QString::fromLatin1(model), 2).pacing().twoPieces) << model;
    for (const char* model : {"qM5C", "qR355", "U570"})
        EXPECT_FALSE(sim::PrinterSimulator(QString::fromLatin1(model), 2).pacing().twoPieces) << model;
}

// ---- Stale input never becomes the next value ----

// An unanswered read has waited its first-byte time; the next command does not wait again, but drops
// whatever has arrived by the time it is sent, so a late reply that came in meanwhile is never its value.
TEST_F(TextCmdSim, ALateReplyDoesNotBecomeTheNextValue)
{
    struct Case {
        const char* what;
        std::function<void()> first;
    };
    std::array<char, 8> buffer{};
    const Case cases[] = {
        {"GetVal", [] { EXPECT_EQ(GetVal(CmdWord("dpi")), QString()); }},
        {"GetValTraced", [] { EXPECT_EQ(GetValTraced(CmdWord("dpi")), QString()); }},
        {"GetValTracedRaw", [] { EXPECT_EQ(GetValTracedRaw(CmdWord("dpi")), QString()); }},
        {"GetValLarge", [] { EXPECT_EQ(GetValLarge(CmdWord("dpi")), QString()); }},
        {"GetValToEof", [] { EXPECT_EQ(GetValToEof(CmdWord("dpi")), QString()); }},
        {"GetVal5Bytes", [&] { EXPECT_EQ(GetVal5Bytes(CmdWord("printer_status"), buffer.data()), 0); }},
        {"GetValToBuffer", [&] { EXPECT_EQ(GetValToBuffer(CmdWord("pack_length"), buffer.data(), 4), 0); }},
    };
    for (const Case& c : cases) {
        open();
        sim::Faults f;
        f.replyDelayMs = 450;  // after the 300 ms the link waits for a first byte
        sim.setFaults(f);
        c.first();
        sim.setFaults(sim::Faults{});
        // The program waits 50 ms to 1 s after each command (instant here): the late reply arrives first.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        int count = 0;
        EXPECT_EQ(GetValTraced(CmdWord("speed"), &count), QStringLiteral("4")) << c.what;
        EXPECT_EQ(count, 1) << c.what;
        EXPECT_EQ(GetValTraced(CmdWord("density"), &count), QStringLiteral("10")) << c.what;
        ClosePortQuiet();
        ASSERT_TRUE(sim.waitIdle(2000));
    }
}

TEST_F(TextCmdSim, TheRestOfAnOverlongReplyDoesNotBecomeTheNextValue)
{
    open();
    sim.setWord("fonts", QByteArray(200, 'F'));
    EXPECT_EQ(GetVal(CmdWord("fonts")), QString(128, QLatin1Char('F')));
    EXPECT_EQ(GetVal(CmdWord("dpi")), QStringLiteral("203"));
}

TEST_F(TextCmdSim, ALateReplyAfterACleanExchangeDoesNotBecomeTheNextValue)
{
    struct Case {
        const char* what;
        std::function<void()> next;  // the exchange after the late reply, with its own expectations
    };
    std::array<unsigned char, 8> buffer{};
    const auto number = [&] { return buffer[0] | buffer[1] << 8 | buffer[2] << 16 | buffer[3] << 24; };
    const Case cases[] = {
        {"GetVal", [] { EXPECT_EQ(GetVal(CmdWord("speed")), QStringLiteral("4")); }},
        {"GetValTraced", [] {
             int count = 0;
             EXPECT_EQ(GetValTraced(CmdWord("speed"), &count), QStringLiteral("4"));
             EXPECT_EQ(count, 1);
         }},
        {"GetValTraced2", [] { EXPECT_EQ(GetValTraced2(CmdWord("speed")), QStringLiteral("4")); }},
        {"GetValTracedRaw", [] {
             QByteArray raw;
             EXPECT_EQ(GetValTracedRaw(CmdWord("speed"), nullptr, &raw), QStringLiteral("4"));
             EXPECT_EQ(raw, QByteArray("4"));
         }},
        {"GetValLarge", [] { EXPECT_EQ(GetValLarge(CmdWord("speed")), QStringLiteral("4")); }},
        {"GetValToEof", [] { EXPECT_EQ(GetValToEof(CmdWord("speed")), QStringLiteral("4")); }},
        {"GetValWithRetry", [] { EXPECT_EQ(GetValWithRetry(CmdWord("speed")), QStringLiteral("4")); }},
        {"GetVal5Bytes", [&] {
             buffer.fill(0);
             EXPECT_EQ(GetVal5Bytes(CmdWord("printer_status"), buffer.data()), 5);
             EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(buffer.data()), 5), QByteArray(5, '\xFF'));
         }},
        {"GetValToBuffer", [&] {
             buffer.fill(0);
             EXPECT_EQ(GetValToBuffer(CmdWord("pack_length"), buffer.data(), 4), 4);
             EXPECT_EQ(number(), 8192);
         }},
        {"GetValArgToBuffer", [&] {
             buffer.fill(0);
             EXPECT_EQ(GetValArgToBuffer(CmdWord("lcd_logo_capacity"), QStringLiteral("1"), buffer.data(), 4), 4);
             EXPECT_EQ(number(), 65536);
         }},
        {"SetValLowerRead", [&] {
             buffer.fill(0);
             EXPECT_EQ(SetValLowerRead(CmdWord("file_info"), QStringLiteral("len:3;type:fonts;name:a.ttf;"),
                                       buffer.data(), 3), 3);
             EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(buffer.data()), 2), QByteArray("OK"));
         }},
    };
    // The printer answers "203" in full, then sends a second reply "LATE" 150 ms later, long after the
    // read ended on its 50 ms gap: by the client's measure the exchange was clean.
    sim.setWord("dpi", "203LATE");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        open();
        sim::Faults f;
        f.splitAt = 3;
        f.splitGapMs = 150;
        sim.setFaults(f);
        int count = 0;
        EXPECT_EQ(GetValTraced(CmdWord("dpi"), &count), QStringLiteral("203"));
        EXPECT_EQ(count, 3);
        sim.setFaults(sim::Faults{});
        std::this_thread::sleep_for(std::chrono::milliseconds(400));  // the late reply is in by now
        c.next();
        ClosePortQuiet();
        ASSERT_TRUE(sim.waitIdle(2000));
    }
}

TEST_F(TextCmdSim, DroppingLateInputAddsNoWaitWhenNothingIsPending)
{
    printer_link::Timings t = printer_link::timings();
    t.firstByteMs = 1000;  // a drain that waited for a first byte would cost a second per getval
    printer_link::setTimings(t);
    open();
    std::array<char, 8> status{};
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < 20; ++i) {
        switch (i % 3) {
        case 0:
            ASSERT_EQ(GetVal(CmdWord("dpi")), QStringLiteral("203")) << i;
            break;
        case 1:
            ASSERT_EQ(GetValTraced(CmdWord("speed")), QStringLiteral("4")) << i;
            break;
        default:
            ASSERT_EQ(GetVal5Bytes(CmdWord("printer_status"), status.data()), 5) << i;
            break;
        }
    }
    EXPECT_LT(timer.elapsed(), 5000) << "20 prompt getvals; 20 s or more means a wait before each";
}

TEST_F(TextCmdSim, DroppingArrivedInputNeverWaitsAndIsBounded)
{
    open();
    LastEscResult = 12345;
    QElapsedTimer t;
    t.start();
    EscDroppedInput dropped = EscDropArrivedInput();
    EXPECT_EQ(dropped.bytes, 0);
    EXPECT_FALSE(dropped.cutOff);
    EXPECT_LT(t.elapsed(), 100);  // the link's first-byte time is 300 ms

    sim.setWord("answer", "0123456789");
    ASSERT_EQ(EscWriteData(getval("answer")), 0);
    ASSERT_TRUE(sim.waitForCommands(1, 2000));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    dropped = EscDropArrivedInput();
    EXPECT_EQ(dropped.bytes, 10);
    EXPECT_FALSE(dropped.cutOff);

    sim::Faults endless;
    endless.endlessStream = true;
    sim.setFaults(endless);
    ASSERT_EQ(EscWriteData(getval("answer")), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // far more than 4096 bytes are waiting
    t.restart();
    dropped = EscDropArrivedInput();
    EXPECT_GT(dropped.bytes, 0);
    EXPECT_LE(dropped.bytes, EscDropArrivedMaxBytes);
    EXPECT_TRUE(dropped.cutOff);
    EXPECT_LT(t.elapsed(), EscDropArrivedMaxMs + 500);
    EXPECT_EQ(LastEscResult.load(), 12345);  // dropping input never changes the last result
}

TEST_F(TextCmdSim, ReadPendingReturnsWaitingInputWithNulBytes)
{
    open();
    sim.setWord("answer", QByteArray("7\0" "8", 3));
    ASSERT_EQ(EscWriteData(getval("answer")), 0);
    ASSERT_TRUE(sim.waitForCommands(1, 2000));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    LastEscResult = 12345;
    EXPECT_EQ(ReadPending(), QString::fromLatin1(QByteArray("7\0" "8", 3)));
    EXPECT_EQ(LastEscResult.load(), 12345);  // draining does not change the last result
    EXPECT_EQ(ReadPending(), QString());
}

// ---- Drains take only what has arrived; an unanswered parameter costs its wait once ----

// The link waits long for a first byte here, so that any drain that waits for one shows at once.
class TextCmdSimSlowFirstByte : public TextCmdSim {
protected:
    static constexpr int kFirstByteMs = 1500;
    void SetUp() override
    {
        TextCmdSim::SetUp();
        printer_link::Timings t = printer_link::timings();
        t.firstByteMs = kFirstByteMs;
        printer_link::setTimings(t);  // the fixture's guard restores the program's limits
        open();
    }
};

TEST_F(TextCmdSimSlowFirstByte, DrainsOfAQuietLineReturnAtOnce)
{
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(ReadPending(), QString());
    EXPECT_EQ(DiscardPendingInput(4096, 2000), 0);
    EXPECT_LT(t.elapsed(), kFirstByteMs / 2) << "a drain waited for a first byte";
}

TEST_F(TextCmdSimSlowFirstByte, DrainsTakeWhatHasArrived)
{
    sim.setWord("answer", "late");
    ASSERT_EQ(EscWriteData(getval("answer")), 0);
    ASSERT_TRUE(sim.waitForCommands(1, 2000));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(ReadPending(), QStringLiteral("late"));
    ASSERT_EQ(EscWriteData(getval("answer")), 0);
    ASSERT_TRUE(sim.waitForCommands(2, 2000));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(DiscardPendingInput(4096, 2000), 4);
    EXPECT_EQ(GetVal(CmdWord("dpi")), QStringLiteral("203")) << "nothing of the dropped replies is left";
}

TEST_F(TextCmdSimSlowFirstByte, UnansweredParameterCostsItsFirstByteWaitOnce)
{
    sim::Faults f;
    f.silent = true;
    sim.setFaults(f);
    QElapsedTimer t;
    t.start();
    int count = -1;
    EXPECT_EQ(GetValTraced(CmdWord("dpi"), &count), QString());
    EXPECT_EQ(count, 0);
    const qint64 first = t.elapsed();
    EXPECT_GE(first, kFirstByteMs - 100);
    sim.setFaults({});
    t.restart();
    EXPECT_EQ(GetValTraced(CmdWord("dpi"), &count), QStringLiteral("203"));
    EXPECT_LT(t.elapsed(), kFirstByteMs / 2) << "the next command waited for the unanswered reply again";
}

TEST_F(TextCmdSimSlowFirstByte, UnansweredNumberedParameterCostsItsFirstByteWaitOnce)
{
    sim.withKeys([](sim::KeyStore& keys) { keys.setFault(KeyPrintSpeed, {.silent = true}); });
    QElapsedTimer t;
    t.start();
    int success = -1;
    std::uint16_t speed = 0;
    (void)GetKeyWord(KeyTypeWord, success, false, ParamZone, KeyPrintSpeed, speed);
    EXPECT_EQ(success, 0);
    EXPECT_GE(t.elapsed(), kFirstByteMs - 100);
    sim.withKeys([](sim::KeyStore& keys) { keys.setFault(KeyPrintSpeed, {}); });
    t.restart();
    EXPECT_EQ(GetKeyWord(KeyTypeWord, success, false, ParamZone, KeyPrintSpeed, speed), 2);
    EXPECT_EQ(success, 1);
    EXPECT_EQ(speed, 4);
    EXPECT_LT(t.elapsed(), kFirstByteMs / 2) << "the next getkey waited for the unanswered reply again";
}

// ---- A printer that never stops sending ----

TEST_F(TextCmdSim, EndlessStreamsAreCutOffByBytesAndTime)
{
    open();
    sim::Faults f;
    f.endlessStream = true;
    sim.setFaults(f);
    QElapsedTimer t;
    t.start();
    const QString all = GetValToEof(CmdWord("bitmaps"));
    EXPECT_EQ(all.size(), ToEofMaxBytes);
    EXPECT_LT(elapsedMs(t), static_cast<std::uint32_t>(ToEofMaxMs + 3000));

    t.restart();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // the stream goes on meanwhile
    const QString pending = ReadPending();
    EXPECT_LE(pending.size(), PendingMaxBytes);
    EXPECT_FALSE(pending.isEmpty());
    EXPECT_LT(elapsedMs(t), static_cast<std::uint32_t>(PendingMaxMs + 2000));

    t.restart();
    EXPECT_EQ(GetValToEof255(CmdWord("labels")).size(), ToEofMaxBytes);
    EXPECT_LE(GetValLarge(CmdWord("labels")).size(), 1023);
    EXPECT_LT(elapsedMs(t), 30000u);
}

// ---- Refusals send nothing ----

TEST_F(TextCmdSim, RefusedValuesSendNothing)
{
    const QString bad[] = {
        QStringLiteral("a\"b"), QStringLiteral("a\rb"), QStringLiteral("a\nb"), QString(QStringLiteral("ab")).insert(1, QChar(u'\0')),
        QStringLiteral("a\x01"), QStringLiteral("\U0001F600"),
    };
    std::array<char, 8> buffer{};
    for (const QString& v : bad) {
        const std::function<bool()> ops[] = {
            [&] { return DoCmdArg(CmdWord("lcd_logo_eraser"), v); },
            [&] { return DoCmdArgs(CmdWord("delete"), "\"labels\"", v); },
            [&] { return SetVal(CmdWord("wlan_key"), v); },
            [&] { return SetValTraced(CmdWord("bt_name"), v); },
            [&] { return SetValLower(CmdWord("eth_ip"), v); },
            [&] { return SetValLowerRead(CmdWord("file_info"), v, buffer.data(), 3) == -1; },
            [&] { return GetValArgToBuffer(CmdWord("lcd_logo_capacity"), v, buffer.data(), 4) == -1; },
        };
        for (const auto& op : ops) {
            EXPECT_TRUE(op());
            EXPECT_FALSE(LastTextCommandRefusal().ok());
        }
    }
    // With the port closed nothing was opened either.
    EXPECT_EQ(sim.connectionsAccepted(), 0);
    EXPECT_EQ(PortIsOpen.load(), 0);

    open();
    for (const QString& v : bad) {
        EXPECT_TRUE(SetValTraced(CmdWord("wlan_ssid"), v));
        EXPECT_TRUE(DoCmdArg(CmdWord("lcd_logo_eraser"), v));
    }
    EXPECT_TRUE(GetValTraced("dpi").isEmpty());  // a name without its quotes
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(sim.log().isEmpty()) << sim::describe(sim.log().value(0)).toStdString();
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

// ---- Rewrite after a failed write ----

TEST_F(TextCmdSim, TracedGetvalWritesAgainAfterAFailedWrite)
{
    // The port was closed behind the flag's back: the flag says open, so the rewrite does not reopen.
    open();
    ASSERT_EQ(EscClosePort(), 0);
    ASSERT_TRUE(sim.waitIdle(2000));
    const int before = sim.connectionsAccepted();
    int count = -1;
    EXPECT_EQ(GetValTraced(CmdWord("dpi"), &count), QString());
    EXPECT_EQ(sim.connectionsAccepted(), before);
    EXPECT_TRUE(boxes.boxes().isEmpty());

    // With the flag clear the rewrite opens the port and the second write gets the reply.
    PortIsOpen = 0;
    EXPECT_EQ(GetValTraced(CmdWord("dpi"), &count), QStringLiteral("203"));
    EXPECT_EQ(count, 3);
    EXPECT_EQ(PortIsOpen.load(), -1);
    EXPECT_EQ(LastEscResult.load(), 0);
}

// ---- Trace lines never show secrets ----

std::mutex g_traceMutex;
QStringList g_trace;
QtMessageHandler g_previousHandler = nullptr;

void collectTrace(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (context.category != nullptr && QByteArray(context.category) == "printer.textcmd") {
        std::lock_guard<std::mutex> lock(g_traceMutex);
        g_trace.append(message);
        return;
    }
    if (g_previousHandler != nullptr)
        g_previousHandler(type, context, message);
}

TEST_F(TextCmdSim, TraceLinesMaskWlanKeyAndBtPwd)
{
    QLoggingCategory::setFilterRules(QStringLiteral("printer.textcmd.debug=true"));
    g_previousHandler = qInstallMessageHandler(collectTrace);
    open();
    EXPECT_FALSE(SetValTraced(CmdWord("wlan_key"), QStringLiteral("TopSecret1")));
    EXPECT_FALSE(SetVal(CmdWord("bt_pwd"), QStringLiteral("4321x")));
    ASSERT_TRUE(sim.waitForCommands(2, 2000));
    EXPECT_EQ(GetValTraced(CmdWord("wlan_key")), QStringLiteral("TopSecret1"));
    EXPECT_EQ(GetVal(CmdWord("bt_pwd")), QStringLiteral("4321x"));
    EXPECT_EQ(GetVal(CmdWord("wlan_ssid")), QStringLiteral("SIMNET"));
    qInstallMessageHandler(g_previousHandler);
    QLoggingCategory::setFilterRules(QString());

    std::lock_guard<std::mutex> lock(g_traceMutex);
    ASSERT_FALSE(g_trace.isEmpty());
    bool ssidShown = false;
    for (const QString& line : g_trace) {
        EXPECT_FALSE(line.contains(QStringLiteral("TopSecret1"))) << line.toStdString();
        EXPECT_FALSE(line.contains(QStringLiteral("4321x"))) << line.toStdString();
        ssidShown = ssidShown || line.contains(QStringLiteral("SIMNET"));
    }
    EXPECT_TRUE(ssidShown);  // other values are traced as they are
    g_trace.clear();
}

}  // namespace
