// End-to-end screen downloads against the simulator: both stages, split and missing reports, refusals and faults.
#include "stored_sim_fixture.h"
#include "../private_folders.h"

#include "transfer/screen_download.h"
#include "transfer/transfer_state.h"

#include <QFile>
#include <QImage>
#include <chrono>
#include <thread>

namespace {

// Runs a whole ScreenDownloadSession against the simulated printer. A test first sets faults and
// the optional fields of req, then calls download(), and afterwards compares the session's result
// and progress with what the simulator recorded. Generation 2 is used as ScreenV10 and 1 as
// ScreenV20.
template <int Generation>
class ScreenSim : public StoredSimTest<Generation> {
protected:
    void SetUp() override
    {
        // The base class depends on the template parameter, so its members need this qualification
        // or `this->` here. The tests derive from a fixed ScreenSim<1> or ScreenSim<2> and can
        // write `printer` directly.
        StoredSimTest<Generation>::SetUp();
        ASSERT_TRUE(folders.valid());
        // Set for each test, so that a value left by a test of the other generation cannot choose
        // the wrong protocol.
        ProtocolGeneration = Generation;
        // Reports come quickly in tests.
        this->printer.withScreen([](sim::ScreenReceiver& r) { r.faults.reportGapMs = 5; });
    }

    // The file name matters beyond the disk: the session announces it to the printer, and tests
    // look for "screen.img" there. The QFile is closed when the function returns, so the bytes are
    // written out before the session opens the path.
    QString writeFile(const QByteArray& bytes, const char* name = "screen.img")
    {
        const QString path = folders.root + QLatin1Char('/') + QLatin1String(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // Colours depend on the position, so swapped or shifted pixels change the result: the 2 x 1
    // logo holds (0, 0, 200) and (40, 0, 200). PNG is lossless, so the session reads back the same
    // values.
    QString writeLogo(int w, int h, const char* name = "logo.png")
    {
        QImage im(w, h, QImage::Format_RGB32);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                im.setPixel(x, y, qRgb(x * 40 % 256, y * 60 % 256, 200));
        const QString path = folders.root + QLatin1Char('/') + QLatin1String(name);
        EXPECT_TRUE(im.save(path, "PNG"));
        return path;
    }

    // The deadline is tested between steps. When it passes, the result of a session that is still
    // running is returned, so a transfer that never ends fails the test's comparison instead of
    // holding up the whole run.
    ScreenResult runToEnd(ScreenDownloadSession& s, int maxMs = 10000)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(maxMs);
        while (s.running() && std::chrono::steady_clock::now() < until) {
            s.step();
            // While waiting for reports the loop pauses briefly instead of spinning; in the other
            // stages the next step follows at once.
            if (s.stage() == ScreenDownloadSession::Stage::Reports)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return s.result();
    }

    // Only kind, path and logoId are overwritten. Time-out, callbacks and other fields that a test
    // put into req beforehand stay in force, also for a second download in the same test. Ok from
    // start() means just that the session is under way, so it is not returned as the outcome;
    // other values are.
    ScreenResult download(ScreenKind kind, const QString& path, const QString& id = QString())
    {
        req.kind = kind;
        req.path = path;
        req.logoId = id;
        const ScreenResult started = session.start(req);
        if (started != ScreenResult::Ok)
            return started;
        return runToEnd(session);
    }

    // Returns a copy of the receiver as it is now. Later reports or commands do not show up in it,
    // so call this again after the download.
    sim::ScreenReceiver screen()
    {
        sim::ScreenReceiver out;
        this->printer.withScreen([&](sim::ScreenReceiver& r) { out = r; });
        return out;
    }
    // The callback edits the existing faults, so fields it leaves alone keep their values, such as
    // the 5 ms report gap from SetUp.
    void screenFaults(const std::function<void(sim::ScreenFaults&)>& change)
    {
        this->printer.withScreen([&](sim::ScreenReceiver& r) { change(r.faults); });
    }
    void transferFaults(const std::function<void(sim::TransferFaults&)>& change)
    {
        this->printer.withTransfers([&](sim::TransferReceiver& r) { change(r.faults); });
    }
    QList<sim::ReceivedFile> files()
    {
        QList<sim::ReceivedFile> out;
        this->printer.withTransfers([&](sim::TransferReceiver& r) { out = r.files(); });
        return out;
    }
    // Looks at the program's own port handle, not at the simulator, to prove that the session
    // closed its side.
    bool portOpen() const { return PortIsOpenNow(EscPrinterHandle.load()); }

    // Values step by 5 and wrap at 256: 1, 6, 11 and so on, with byte 51 being 256, stored as 0.
    // Because 5 is odd, 256 neighbouring bytes all differ, so a lost byte is noticed.
    static QByteArray pattern(int n)
    {
        QByteArray b(n, '\0');
        for (int i = 0; i < n; ++i)
            b[i] = static_cast<char>(i * 5 + 1);
        return b;
    }

    PrivateFolders folders;
    // googletest creates a new fixture object for each test, so changes to the request and the
    // session do not reach the next test.
    ScreenDownloadRequest req;
    ScreenDownloadSession session;
};

using ScreenV10 = ScreenSim<2>;
using ScreenV20 = ScreenSim<1>;

TEST_F(ScreenV10, firmwareOfThreeBlocksIsSentThenTheReportsRunToThePrintersTotal)
{
    // Exactly three blocks of 1024 bytes, so the packet count and the total in the printer's
    // reports are both 3.
    const QByteArray data = pattern(1024 * 3);
    EXPECT_EQ(download(ScreenKind::LcdFirmware, writeFile(data)), ScreenResult::Finished);
    const QList<sim::ReceivedFile> f = files();
    // An ASSERT, because last() must not be called on an empty list.
    ASSERT_FALSE(f.isEmpty());
    EXPECT_EQ(f.last().type, QByteArray("lcd_firmware"));
    EXPECT_EQ(f.last().name, QByteArray("screen.img"));
    EXPECT_EQ(f.last().data, data);
    EXPECT_EQ(f.last().unitsAccepted, 3);
    EXPECT_EQ(screen().endCommands, QList<QByteArray>{"lcd_firmware"});
    EXPECT_TRUE(session.installShown());
    EXPECT_EQ(session.installProgress().maximum, 3);
    EXPECT_EQ(session.installProgress().done, 3);
    EXPECT_EQ(session.packetProgress().done, 3);
    EXPECT_FALSE(portOpen());
    EXPECT_FALSE(DownTransferRunning());
    // The name and size follow the download command in one write.
    bool sawNameAndSize = false;
    // The comparison is with a whole logged unit, so name and size sent in separate writes would
    // not match. The flag keeps an earlier match while the rest of the log is gone through.
    for (const sim::LoggedUnit& u : printer.log())
        sawNameAndSize = sawNameAndSize || u.unit.raw == QByteArray("screen.img,3072,");
    EXPECT_TRUE(sawNameAndSize);
}

TEST_F(ScreenV10, reportsSplitAcrossReadsAreReassembledWithoutLossOrShift)
{
    // A V10 report is five bytes long. Cutting it after two, with 20 ms between the parts, lets
    // the halves arrive in separate reads; a reader that dropped or shifted a byte would get wrong
    // counts from then on.
    screenFaults([](sim::ScreenFaults& f) {
        f.splitReportsAt = 2;
        f.splitGapMs = 20;
        f.steps = 4;
    });
    EXPECT_EQ(download(ScreenKind::LcdResources, writeFile(pattern(5000))), ScreenResult::Finished);
    EXPECT_EQ(screen().endCommands, QList<QByteArray>{"lcd_resources"});
    // 5000 bytes are four full units of 1024 and a rest of 904, which counts as a fifth.
    EXPECT_EQ(session.installProgress().maximum, 5);
    EXPECT_EQ(session.installProgress().done, 5);
}

TEST_F(ScreenV10, aLogoIsSentAsItsSixteenBitPictureUnderItsId)
{
    const QString path = writeLogo(2, 1);
    EXPECT_EQ(download(ScreenKind::Logo, path, QStringLiteral("3")), ScreenResult::Finished);
    const ScreenLogo logo = LoadScreenLogo(path);
    const QList<sim::ReceivedFile> f = files();
    ASSERT_FALSE(f.isEmpty());
    EXPECT_EQ(f.last().type, QByteArray("lcd_logo"));
    EXPECT_EQ(f.last().name, QByteArray("3"));
    // The expected bytes come from loading the same PNG and building the picture again, so this
    // compares what was sent with the builder; the builder's own bytes are fixed by the
    // LcdLogoImage tests.
    EXPECT_EQ(f.last().data, *LcdLogoImage::build(logo.head, logo.pixels));
    EXPECT_EQ(f.last().data.size(), 36);
    EXPECT_EQ(screen().endCommands, QList<QByteArray>{"update_lcd_logo"});
}

TEST_F(ScreenV10, aLogoBeyondThePrintersCapacityIsRefusedBeforeAnyPacket)
{
    // The printer's answer to getval "lcd_logo_capacity": 35 bytes, one short of the 2 x 1 logo.
    printer.setWord("lcd_logo_capacity", QByteArray("\x23\0\0\0", 4));
    EXPECT_EQ(download(ScreenKind::Logo, writeLogo(2, 1), QStringLiteral("1")), ScreenResult::LogoTooLarge);
    // The capacity has to be asked over the open port, but the refusal comes before a file is
    // announced, so the simulator has no record of one.
    EXPECT_TRUE(files().isEmpty());
    EXPECT_FALSE(portOpen());
}

TEST_F(ScreenV10, logoLimitsAndIdsAreCheckedAgainAtTheStart)
{
    // 321 and 241 are each one pixel past the limits of 320 x 240, with the other side kept at 1
    // so that just one limit is broken.
    EXPECT_EQ(download(ScreenKind::Logo, writeLogo(321, 1), QStringLiteral("1")), ScreenResult::LogoTooWide);
    EXPECT_EQ(download(ScreenKind::Logo, writeLogo(1, 241), QStringLiteral("1")), ScreenResult::LogoTooHigh);
    EXPECT_EQ(download(ScreenKind::Logo, writeLogo(2, 1), QString()), ScreenResult::NoLogoId);
    EXPECT_EQ(download(ScreenKind::Logo, writeLogo(2, 1), QStringLiteral("1\"")), ScreenResult::BadLogoId);
    // The name ends like a picture, but the two bytes "xx" cannot be decoded.
    EXPECT_EQ(download(ScreenKind::Logo, writeFile("xx", "logo.PNG"), QStringLiteral("1")),
              ScreenResult::PictureFailed);
    // Holds for the five refusals above together: the checks are done before the port is opened.
    // The capacity check differs, as it needs the printer's answer.
    EXPECT_EQ(printer.connectionsAccepted(), 0);
}

TEST_F(ScreenV10, anEmptyScreenFileIsRefusedWithoutTouchingThePort)
{
    EXPECT_EQ(download(ScreenKind::LcdFirmware, writeFile(QByteArray())), ScreenResult::FileEmpty);
    EXPECT_STREQ(ScreenResultKey(ScreenResult::FileEmpty), "msgScreenFileEmpty");
    EXPECT_EQ(printer.connectionsAccepted(), 0);
    // A refused start must also leave the running flag down, or the program would believe a
    // transfer was still going on.
    EXPECT_FALSE(DownTransferRunning());
}

TEST_F(ScreenV10, reportsThatStopComingEndTheTransferAfterTheTimeOut)
{
    // The printer falls silent after two reports. The first has given the total, 2048 / 1024 = 2,
    // so the maximum is known although nothing is installed yet.
    screenFaults([](sim::ScreenFaults& f) { f.reportsBeforeSilence = 2; });
    // Set before download(), which leaves this field alone.
    req.reportTimeoutMs = 400;
    EXPECT_EQ(download(ScreenKind::LcdFirmware, writeFile(pattern(2048))), ScreenResult::ReportTimeout);
    EXPECT_EQ(session.installProgress().maximum, 2);
    EXPECT_EQ(session.installProgress().done, 0) << "the second report said 0 of 2 installed";
    EXPECT_STREQ(ScreenResultKey(ScreenResult::ReportTimeout), "msgScreenReportTimeout");
    EXPECT_FALSE(portOpen());
    EXPECT_FALSE(DownTransferRunning());
}

TEST_F(ScreenV10, slowReportsEachResetTheTimeOut)
{
    // Two gaps of 250 ms already make 500 ms, more than the 400 ms allowed. The download can
    // finish only if the time-out starts again with each report.
    screenFaults([](sim::ScreenFaults& f) {
        f.reportGapMs = 250;
        f.steps = 3;
    });
    req.reportTimeoutMs = 400;  // shorter than the whole stage, longer than the gap between reports
    EXPECT_EQ(download(ScreenKind::LcdFirmware, writeFile(pattern(3000))), ScreenResult::Finished);
}

TEST_F(ScreenV10, aRefusedStartEndsWithTheNotReadyMessage)
{
    transferFaults([](sim::TransferFaults& f) { f.refuseStart = true; });
    EXPECT_EQ(download(ScreenKind::LcdFirmware, writeFile(pattern(100))), ScreenResult::NotAccepted);
    EXPECT_STREQ(ScreenResultKey(ScreenResult::NotAccepted), "msgPNR");
    EXPECT_FALSE(portOpen());
}

struct AckCase {
    const char* name;
    sim::AckFault fault;
    ScreenResult result;
};

void PrintTo(const AckCase& c, std::ostream* os)
{
    *os << c.name;
}

// Adds just the parameter interface, because TestWithParam would bring in a second ::testing::Test
// base beside the one ScreenV10 already has.
class ScreenV10Ack : public ScreenV10, public ::testing::WithParamInterface<AckCase> {};

TEST_P(ScreenV10Ack, aSpoiltAcknowledgementStopsTheTransfer)
{
    const AckCase& c = GetParam();
    transferFaults([&](sim::TransferFaults& f) {
        f.fault = c.fault;
        // Units count from 0, so the second of the four blocks (4000 bytes are 3 x 1024 + 928)
        // gets the spoilt reply, after one good acknowledgement.
        f.atUnit = 1;
    });
    EXPECT_EQ(download(ScreenKind::LcdFirmware, writeFile(pattern(4000))), c.result);
    // The end command must not follow a failed block, as it would tell the printer to go on with
    // an incomplete file.
    EXPECT_TRUE(screen().endCommands.isEmpty());
    EXPECT_FALSE(portOpen());
}

// A wrong sum has a result of its own; the other six faults end as AckFailed. The names become
// part of the test names, so they must be unique and consist of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Faults, ScreenV10Ack,
                         ::testing::Values(AckCase{"bad_status", sim::AckFault::BadStatus, ScreenResult::AckFailed},
                                           AckCase{"bad_sum", sim::AckFault::BadSum, ScreenResult::AckBadSum},
                                           AckCase{"wrong_echo", sim::AckFault::WrongEcho, ScreenResult::AckFailed},
                                           AckCase{"one_byte_more", sim::AckFault::Long, ScreenResult::AckFailed},
                                           AckCase{"short", sim::AckFault::Short, ScreenResult::AckFailed},
                                           AckCase{"no_reply", sim::AckFault::NoReply, ScreenResult::AckFailed},
                                           AckCase{"dropped", sim::AckFault::Drop, ScreenResult::AckFailed}),
                         [](const ::testing::TestParamInfo<AckCase>& info) { return info.param.name; });

TEST_F(ScreenV10, aCancelStopsSendingAndClosesThePort)
{
    req.kind = ScreenKind::LcdFirmware;
    req.path = writeFile(pattern(1024 * 6));
    ASSERT_EQ(session.start(req), ScreenResult::Ok);
    // Each of these steps sends one block and reads its acknowledgement; start() itself sends
    // none. Two steps therefore leave two of the six blocks accepted when the cancel comes.
    session.step();
    session.step();
    EXPECT_TRUE(session.cancel());
    EXPECT_EQ(session.result(), ScreenResult::Cancelled);
    EXPECT_FALSE(portOpen());
    EXPECT_FALSE(DownTransferRunning());
    EXPECT_EQ(files().last().unitsAccepted, 2);
}

TEST_F(ScreenV20, resourcesGoInPacketsAndEndOnlyWithStateZeroAtTheTotal)
{
    // The printer first reports the full count with state 1, and the session has to go on reading
    // until the same count arrives with state 0. Cutting the twelve-byte report after five bytes
    // falls inside its count.
    screenFaults([](sim::ScreenFaults& f) {
        f.finalStateOneFirst = true;
        f.splitReportsAt = 5;
    });
    const QByteArray data = pattern(2500);
    EXPECT_EQ(download(ScreenKind::LcdResources, writeFile(data)), ScreenResult::Finished);
    const QList<sim::ReceivedFile> f = files();
    ASSERT_FALSE(f.isEmpty());
    EXPECT_EQ(f.last().type, QByteArray("lcd_resources"));
    EXPECT_EQ(f.last().data, data);
    EXPECT_EQ(screen().endCommands, QList<QByteArray>{"lcd_update lcd_resources"});
    // 2500 bytes are two full packets and one of 452, hence a total of 3.
    EXPECT_EQ(session.installProgress().maximum, 3);
    EXPECT_EQ(session.installProgress().done, 3);
    EXPECT_EQ(screen().reportsSent, 5) << "the report with state 1 at the total did not end it";
}

TEST_F(ScreenV20, aStateAboveOneStopsTheTransfer)
{
    screenFaults([](sim::ScreenFaults& f) { f.errorState = 2; });
    EXPECT_EQ(download(ScreenKind::LcdFirmware, writeFile(pattern(2048))), ScreenResult::AckFailed);
    // The end command has been sent, so the failure comes from a report and not from a packet's
    // acknowledgement, although both give AckFailed.
    EXPECT_EQ(screen().endCommands, QList<QByteArray>{"lcd_update lcd_firmfile"});
    EXPECT_FALSE(portOpen());
}

TEST_F(ScreenV20, aRefusedAnnouncementEndsWithTheNotReadyMessage)
{
    transferFaults([](sim::TransferFaults& f) { f.refuseStart = true; });
    EXPECT_EQ(download(ScreenKind::LcdFirmware, writeFile(pattern(100))), ScreenResult::NotAccepted);
}

// "屏幕logo下载" as GBK bytes with its Latin letters lower-cased, as the announcement carries it.
const QByteArray kLogoTypeGbk("\xC6\xC1\xC4\xBB" "logo" "\xCF\xC2\xD4\xD8");

// One timing of the printer's reports relative to the last acknowledgement.
struct EarlyReportCase {
    const char* name;
    int reportGapMs;  // pause of the printer before each report; 0: straight behind the last acknowledgement
};

void PrintTo(const EarlyReportCase& c, std::ostream* os)
{
    *os << c.name;
}

class ScreenV20Logo : public ScreenV20, public ::testing::WithParamInterface<EarlyReportCase> {};

TEST_P(ScreenV20Logo, aLogoIsAnnouncedInTheChineseCodePageAndEndsWithThePrintersReports)
{
    // Replaces the 5 ms from SetUp. With 0 the first report can arrive in the same read as the
    // last acknowledgement, and the session must keep those extra bytes for the report stage.
    // GetParam is static, so the lambda needs no capture.
    screenFaults([](sim::ScreenFaults& f) { f.reportGapMs = GetParam().reportGapMs; });
    const QString path = writeLogo(40, 30);
    EXPECT_EQ(download(ScreenKind::Logo, path, QStringLiteral("7")), ScreenResult::Finished);
    const QList<sim::ReceivedFile> f = files();
    ASSERT_FALSE(f.isEmpty());
    EXPECT_EQ(f.last().type, kLogoTypeGbk) << "whatever the code page of this computer";
    EXPECT_EQ(f.last().name, QByteArray("7"));
    const ScreenLogo logo = LoadScreenLogo(path);
    EXPECT_EQ(f.last().data, *LcdLogoImage::build(logo.head, logo.pixels));
    EXPECT_TRUE(screen().endCommands.isEmpty()) << "a V20 logo has no end command";
    // Rounds up to whole packets: the picture has 32 + 40 x 30 x 2 = 2432 bytes, and (2432 + 1023)
    // / 1024 gives 3.
    const int total = static_cast<int>((f.last().data.size() + 1023) / 1024);
    EXPECT_EQ(session.installProgress().maximum, total);
    EXPECT_EQ(session.installProgress().done, total);
    EXPECT_FALSE(portOpen());
}

INSTANTIATE_TEST_SUITE_P(ReportTiming, ScreenV20Logo,
                         ::testing::Values(EarlyReportCase{"reports_straight_behind_the_last_ack", 0},
                                           EarlyReportCase{"reports_after_a_pause", 5}),
                         [](const ::testing::TestParamInfo<EarlyReportCase>& info) { return info.param.name; });

TEST_F(ScreenV20, theWaitForTheAcceptedAnnouncementIsShownAndTheStepsAreTraced)
{
    int waitingShown = 0;
    QStringList traced;
    // Both callbacks refer to locals of this test, while the session is a member that outlives
    // them, so the download has to be over before the test returns.
    req.onWaiting = [&] { ++waitingShown; };
    req.trace = [&](const QString& line) { traced << line; };
    EXPECT_EQ(download(ScreenKind::LcdFirmware, writeFile(pattern(2048))), ScreenResult::Finished);
    EXPECT_EQ(waitingShown, 1);
    // Joined into one text so that the searches do not depend on which trace line holds the words.
    const QString all = traced.join(QLatin1Char('\n'));
    EXPECT_TRUE(all.contains(QStringLiteral("file_info len:2048;type:lcd_firmfile;name:screen.img;"))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("finished"))) << all.toStdString();
}

TEST_F(ScreenV20, aRefusedAnnouncementShowsNoWaitAndTracesTheFailure)
{
    transferFaults([](sim::TransferFaults& f) { f.refuseStart = true; });
    int waitingShown = 0;
    QStringList traced;
    req.onWaiting = [&] { ++waitingShown; };
    req.trace = [&](const QString& line) { traced << line; };
    EXPECT_EQ(download(ScreenKind::LcdFirmware, writeFile(pattern(100))), ScreenResult::NotAccepted);
    // The wait is shown only once the printer has accepted the announcement, so a refusal leaves
    // the counter at 0.
    EXPECT_EQ(waitingShown, 0);
    EXPECT_TRUE(traced.join(QLatin1Char('\n')).contains(QStringLiteral("failed"))) << traced.join('|').toStdString();
}

TEST_F(ScreenV10, inDebugModeTheDeveloperMaySendThePictureFileAsItIsAndIgnoreTheCapacity)
{
    // 35 bytes of capacity: too small for the picture file, which the developer chose to ignore.
    printer.setWord("lcd_logo_capacity", QByteArray("\x23\0\0\0", 4));
    const QString path = writeLogo(4, 4);
    QStringList asked;
    QStringList notes;
    // Yes to both questions, which come in this order: send the file as it is, then ignore the
    // capacity. The second is asked because even the smallest PNG is larger than 35 bytes.
    req.debugAsk = [&](const QString& q) {
        asked << q;
        return true;
    };
    req.debugNote = [&](const QString& n) { notes << n; };
    EXPECT_EQ(download(ScreenKind::Logo, path, QStringLiteral("2")), ScreenResult::Finished);
    EXPECT_EQ(asked, (QStringList{QStringLiteral("test - set pic file type？"), QStringLiteral("忽略空间大小不足判断吗？")}));
    EXPECT_EQ(notes, QStringList{QStringLiteral("PARA_lcd_logo_capacity:35")});
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(files().last().data, file.readAll()) << "the picture file went unchanged";
}

TEST_F(ScreenV10, inDebugModeTheCapacityStillRefusesWhenTheDeveloperKeepsIt)
{
    // The length 4 is given because the value contains zero bytes; without it the array would end
    // after the first byte. 0x23 is 35, low byte first.
    printer.setWord("lcd_logo_capacity", QByteArray("\x23\0\0\0", 4));
    // No to each question keeps both the conversion and the capacity check: the converted 2 x 1
    // logo has 36 bytes, one more than fits.
    req.debugAsk = [](const QString&) { return false; };
    req.debugNote = [](const QString&) {};
    EXPECT_EQ(download(ScreenKind::Logo, writeLogo(2, 1), QStringLiteral("1")), ScreenResult::LogoTooLarge);
    EXPECT_TRUE(files().isEmpty());
}

}  // namespace
