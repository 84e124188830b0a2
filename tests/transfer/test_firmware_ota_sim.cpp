// End-to-end tests of the OTA firmware transfer against the printer simulator: whole images, the notice and reconnect, faults, stop.
#include "firmware_sim_fixture.h"

#include "transfer/firmware_ota.h"

#include "core/waits.h"

#include <QElapsedTimer>
#include <chrono>
#include <thread>

using namespace firmware;

namespace {

using OtaSim = FirmwareSimTest<1>;

// The total is 24,676 bytes. The last packet carries just 100 of them, so the runs below also
// cover a packet that is not full.
constexpr qsizetype kFileBytes = 3 * 8192 + 100;  // four packets at the simulator's 8192 bytes

TEST_F(OtaSim, DownloadModeSendsTheWholeImage)
{
    const QString path = makeFile("fw.bin", kFileBytes);
    sim::FirmwareFaults f;
    f.otaImageSize = kFileBytes;
    setFirmwareFaults(f);
    const Outcome outcome = RunOtaFirmware(dev, {path, OtaModeDownload}, texts, op, progress, stop);
    EXPECT_EQ(outcome, Outcome::Succeeded);
    EXPECT_EQ(progress.lastText(), texts.success());
    // The list holds each maximum that was set, so this also checks that the range was set once.
    // Its value is 24,676 / 8192 rounded up, which is 4.
    EXPECT_EQ(progress.maxima, QList<int>{4});
    // The bar is expected back at 0 after the run, not left standing at its maximum.
    EXPECT_EQ(progress.positions.last(), 0);
    EXPECT_TRUE(progress.properties.contains(QStringLiteral("proDFU.Visible=0")));
    const auto image = lastImage();
    ASSERT_TRUE(image.has_value());
    EXPECT_TRUE(image->complete);
    EXPECT_EQ(image->packetsAccepted, 4);
    // The comparison sits inside EXPECT_TRUE so that a mismatch prints the sentence and not two
    // arrays of 24,676 bytes.
    EXPECT_TRUE(image->data == contents(path)) << "the received image differs from the file";
    EXPECT_TRUE(portUsable());
}

TEST_F(OtaSim, UpgradeModeSendsTheNoticeReconnectsAndSends)
{
    const QString path = makeFile("fw.bin", kFileBytes);
    sim::FirmwareFaults f;
    f.otaImageSize = kFileBytes;
    setFirmwareFaults(f);
    // The third member is the wait after the notice in milliseconds; the download runs leave it
    // out.
    const Outcome outcome = RunOtaFirmware(dev, {path, OtaModeUpgrade, 200}, texts, op, progress, stop);
    EXPECT_EQ(outcome, Outcome::Succeeded) << progress.lastText().toStdString();
    int notices = 0;
    printer.withFirmware([&](sim::FirmwareReceiver& r) { notices = r.noticesReceived(); });
    EXPECT_EQ(notices, 2);
    // The notice and the image travel over different connections, so there are at least two.
    // Further attempts to reconnect may raise the number, hence no exact count.
    EXPECT_GE(printer.connectionsAccepted(), 2);
    EXPECT_TRUE(progress.texts.contains(texts.NoticeSent));
    EXPECT_TRUE(progress.texts.contains(QStringLiteral("Waiting for the printer to get ready... 0 s")));
    const auto image = lastImage();
    ASSERT_TRUE(image.has_value());
    EXPECT_TRUE(image->data == contents(path));
}

TEST_F(OtaSim, UpgradeFailsWhenThePrinterDoesNotComeBack)
{
    const QString path = makeFile("fw.bin", kFileBytes);
    sim::FirmwareFaults f;
    f.restartRefuseMs = 60000;  // the printer stays away
    setFirmwareFaults(f);
    // Short real waits, so that the printer has taken the notice before the first attempt to reconnect.
    core::setWaitScale(0.05);
    const Outcome outcome = RunOtaFirmware(dev, {path, OtaModeUpgrade, 2000}, texts, op, progress, stop);
    // The scale lives outside the fixture and would carry over into later tests, so it goes back
    // to 0 as soon as the run has ended.
    core::setWaitScale(0);
    EXPECT_EQ(outcome, Outcome::Failed);
    EXPECT_TRUE(progress.lastText().startsWith(texts.failure())) << progress.lastText().toStdString();
    EXPECT_TRUE(progress.lastText().contains(ErrOpenPortText));
    // The run has to end before any image is begun, since the printer did not return after the
    // notice.
    EXPECT_EQ(imageCount(), 0);
}

// The table below fills this with designated initializers, which C++ requires in the order of
// declaration. A new member must therefore be placed where the existing rows still compile.
struct OtaFault {
    const char* name;
    sim::FirmwareFaults faults;
    // A silent printer is set through the simulator's general faults and not through the firmware
    // faults above, so the test handles it separately.
    bool silent = false;
    Outcome outcome;
    // A negative number means that the image is not looked at, for a case where none need exist.
    int packetsAccepted;  // in the printer's image
    double waitScale = 0;  // the last acknowledgement's time lies in the waits: some of it is kept
};

void PrintTo(const OtaFault& c, std::ostream* os)
{
    *os << c.name;
}

// Packets are counted from 0, so refusing packet 1 leaves one accepted and refusing packet 3
// leaves three. A negative number of times refuses without end.
sim::FirmwareFaults refuse(int packet, int times)
{
    sim::FirmwareFaults f;
    f.otaImageSize = kFileBytes;
    f.refusePacket = packet;
    f.refuseTimes = times;
    return f;
}
// The parameter is a plain function pointer, so the lambdas passed in must not capture anything.
// The image size is set first, which lets a change override it.
sim::FirmwareFaults with(void (*change)(sim::FirmwareFaults&))
{
    sim::FirmwareFaults f;
    f.otaImageSize = kFileBytes;
    change(f);
    return f;
}

// WithParamInterface adds just the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the one OtaSim already has.
class OtaFaults : public OtaSim, public ::testing::WithParamInterface<OtaFault> {};

TEST_P(OtaFaults, EndsAsThePrinterAnswered)
{
    const OtaFault& c = GetParam();
    const QString path = makeFile("fw.bin", kFileBytes);
    setFirmwareFaults(c.faults);
    if (c.silent) {
        sim::Faults silent;
        silent.silent = true;
        printer.setFaults(silent);
    }
    core::setWaitScale(c.waitScale);
    const Outcome outcome = RunOtaFirmware(dev, {path, OtaModeDownload}, texts, op, progress, stop);
    core::setWaitScale(0);
    EXPECT_EQ(outcome, c.outcome) << progress.lastText().toStdString();
    if (c.outcome == Outcome::Succeeded) {
        EXPECT_EQ(progress.lastText(), texts.success());
        // The ASSERT guards the dereference in the next line, as an empty optional must not be
        // read.
        ASSERT_TRUE(lastImage().has_value());
        EXPECT_TRUE(lastImage()->data == contents(path));
    } else {
        EXPECT_TRUE(progress.lastText().startsWith(texts.failure())) << progress.lastText().toStdString();
        EXPECT_NE(progress.lastText(), texts.success());
    }
    if (c.packetsAccepted >= 0) {
        ASSERT_TRUE(lastImage().has_value());
        EXPECT_EQ(lastImage()->packetsAccepted, c.packetsAccepted);
    }
    // Both kinds of faults are cleared before the port is tried, so that the last check meets a
    // printer that answers normally and tells about the port alone.
    sim::Faults none;
    printer.setFaults(none);
    setFirmwareFaults({});
    EXPECT_TRUE(portUsable());
}

// Three refusals of one packet are survived and a fourth ends the transfer, so refuse(1, 3)
// succeeds with all 4 packets. A connection dropped after 8192 bytes has delivered exactly packet
// 0, hence 1 accepted. The refused start still leaves an image record, with 0 packets. The slow
// reader takes 512 bytes at a time, about 49 reads for the file, and must only delay the run.
INSTANTIATE_TEST_SUITE_P(
    Printer, OtaFaults,
    ::testing::Values(
        OtaFault{.name = "refused_four_times_ends_the_transfer", .faults = refuse(1, -1), .outcome = Outcome::Failed, .packetsAccepted = 1},
        OtaFault{.name = "refused_three_times_then_accepted", .faults = refuse(1, 3), .outcome = Outcome::Succeeded, .packetsAccepted = 4},
        OtaFault{.name = "last_packet_refused", .faults = refuse(3, -1), .outcome = Outcome::Failed, .packetsAccepted = 3},
        OtaFault{.name = "refused_start", .faults = with([](sim::FirmwareFaults& f) { f.refuseStart = true; }), .outcome = Outcome::Failed, .packetsAccepted = 0},
        OtaFault{.name = "dropped_connection", .faults = with([](sim::FirmwareFaults& f) { f.dropAfterBytes = 8192; }), .outcome = Outcome::Failed, .packetsAccepted = 1},
        OtaFault{.name = "slow_last_acknowledgement", .faults = with([](sim::FirmwareFaults& f) { f.lastAckDelayMs = 700; }), .outcome = Outcome::Succeeded, .packetsAccepted = 4, .waitScale = 0.1},
        OtaFault{.name = "slow_reader", .faults = with([](sim::FirmwareFaults& f) { f.readPauseMs = 2; f.readChunkBytes = 512; }), .outcome = Outcome::Succeeded, .packetsAccepted = 4},
        OtaFault{.name = "silent_printer", .faults = {}, .silent = true, .outcome = Outcome::Failed, .packetsAccepted = -1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OtaSim, AnEmptyFileIsRefusedBeforeAnythingIsSent)
{
    const QString path = makeFile("empty.bin", 0);
    EXPECT_EQ(RunOtaFirmware(dev, {path, OtaModeDownload}, texts, op, progress, stop), Outcome::Failed);
    EXPECT_EQ(progress.lastText(), texts.failure(texts.FileEmpty));
    // The empty log shows that the file is checked before the first byte goes to the printer.
    EXPECT_TRUE(printer.log().isEmpty());
}

TEST_F(OtaSim, AMissingFileShowsItsText)
{
    EXPECT_EQ(RunOtaFirmware(dev, {folders.root + QStringLiteral("/none.bin"), OtaModeDownload}, texts, op, progress,
                             stop),
              Outcome::Failed);
    // This text is shown as it is, while the text for an empty file is wrapped by failure().
    EXPECT_EQ(progress.lastText(), texts.ErrFileNotExist);
    EXPECT_TRUE(printer.log().isEmpty());
}

TEST_F(OtaSim, AStopSendsNothingMoreAndLeavesThePortUsable)
{
    const QString path = makeFile("fw.bin", kFileBytes);
    sim::FirmwareFaults f;
    f.otaImageSize = kFileBytes;
    setFirmwareFaults(f);
    int packets = 0;
    // The count rises just for packet units, because the verb is compared first. The flag is set
    // when the second packet is logged; that packet is still accepted, so 2 are expected below and
    // not 1.
    printer.setObserver([&](const sim::LoggedUnit& u) {
        if (u.unit.verb == "packet" && ++packets == 2)
            stop = true;  // the user presses stop while the second packet is on its way
    });
    EXPECT_EQ(RunOtaFirmware(dev, {path, OtaModeDownload}, texts, op, progress, stop), Outcome::Stopped);
    // The observer refers to the local counter and has to be removed before the test returns.
    printer.setObserver({});
    ASSERT_TRUE(lastImage().has_value());
    EXPECT_EQ(lastImage()->packetsAccepted, 2);
    EXPECT_FALSE(lastImage()->complete);
    EXPECT_NE(progress.lastText(), texts.success());
    stop = false;
    EXPECT_TRUE(portUsable());
    // The count is read again after the port was used, to show that no leftover bytes reached the
    // printer as another packet.
    EXPECT_EQ(lastImage()->packetsAccepted, 2);
}

TEST_F(OtaSim, AStopDuringTheWaitAfterTheNoticeEndsTheRunAtOnce)
{
    const QString path = makeFile("fw.bin", kFileBytes);
    core::setWaitScale(1.0);  // the real waits: a minute after the notice unless the stop cuts it short
    // The stop has to come from a second thread because the run blocks this one. The thread uses
    // the fixture and is joined after the run; destroying it unjoined would end the program.
    std::thread presser([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        stop = true;
    });
    QElapsedTimer t;
    t.start();
    const Outcome outcome = RunOtaFirmware(dev, {path, OtaModeUpgrade, 60000}, texts, op, progress, stop);
    presser.join();
    core::setWaitScale(0);
    EXPECT_EQ(outcome, Outcome::Stopped);
    // The stop comes after about 300 ms and the full wait is 60,000 ms, so 30,000 separates the
    // two outcomes with ample room on both sides.
    EXPECT_LT(t.elapsed(), 30000);  // not a speed check: only that the minute of waiting was not served
    EXPECT_EQ(imageCount(), 0);
    EXPECT_NE(progress.lastText(), texts.success());
}

// The text counts when the flag is true and the whole of it is a number. With the flag off, or for
// abc or an empty text, the wait stays at 6000 ms.
TEST(OtaNoticeWait, DebugSettingReplacesTheWaitOnlyWhenWhole)
{
    EXPECT_EQ(OtaNoticeWaitMs(false, QStringLiteral("100")), 6000u);
    EXPECT_EQ(OtaNoticeWaitMs(true, QStringLiteral("100")), 100u);
    EXPECT_EQ(OtaNoticeWaitMs(true, QStringLiteral("abc")), 6000u);
    EXPECT_EQ(OtaNoticeWaitMs(true, QString()), 6000u);
}

}  // namespace
