// The main window's firmware group, OTA frame and environment variables against the printer simulator: whole images, the lock, stop and close.
#include "../dfu_file.h"
#include "../event_wait.h"
#include "window_sim_fixture.h"

#include "printer_sim.h"
#include "sim_firmware.h"

#include "core/checksums.h"
#include "core/mdlGlobal.h"
#include "core/debug_log.h"
#include "core/mdlConstLangVar.h"
#include "core/text_provider.h"
#include "core/waits.h"
#include "mainwindow/FrameDownFirmwareOta.h"
#include "mainwindow/file_choice.h"
#include "mainwindow/mdlMainTexts.h"
#include "platform/printer_link.h"
#include "printer/PrinterCMD.h"
#include "printer/mdlDevPrt.h"
#include "printer/mdlPrinterLib_ESC.h"
#include "printer/mdlZumoFuncFTN.h"
#include "printer/mdlZumoVar.h"
#include "transfer/firmware_formats.h"
#include "transfer/transfer_state.h"

#include <QComboBox>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QDir>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <memory>

namespace {

// Shared helpers for driving the window's real controls and reading back what the simulator
// received. A typical test starts a printer, chooses a file, clicks, waits for the window with
// waitIdle() and then for the simulator with printer->waitIdle(), and compares the received image
// with the file.
class FirmwareWindowSim : public WindowSimTest {
protected:
    // The environment-variable file beside the program.
    void writeEnvFile(const QByteArray& text) { PrivateFoldersTest::writeFile(exe + QStringLiteral("env.txt"), text); }
    void choose(const QString& path)
    {
        // The chooser must be replaced before the click, because the click asks it for a file. The
        // path is captured by value so that the callback does not depend on this method's argument
        // still existing.
        SetOpenFileChooser([path](QWidget*, const QString&) { return path; });
        ctl<QPushButton>("btnSF")->click();
    }
    // Returns false when the transfer outlasts the limit, so callers wrap it in ASSERT_TRUE. The
    // limit is tested between rounds of events, so a handler that blocks can overrun it.
    bool waitIdle(int timeoutMs = 20000)
    {
        QElapsedTimer t;
        t.start();
        while (window->FirmwareTransferRunning()) {
            if (t.elapsed() > timeoutMs)
                return false;
            // The test runs on the UI thread, so nothing else handles the window's events here.
            // Sleeping instead would hold back every update that reaches the window through the
            // event loop.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        // One more round handles events that were queued just before the transfer stopped running,
        // so button texts and message boxes are up to date when the caller checks them.
        QCoreApplication::processEvents();
        return true;
    }
    // Callers use the result without a null check, so the name must belong to an existing control
    // of type T. The default QWidget is enough for checks such as isEnabled().
    template <typename T = QWidget> T* ctl(const char* name) { return window->control<T>(QLatin1String(name)); }
    std::optional<sim::ReceivedImage> lastImage()
    {
        // The image is copied out inside the callback, so callers compare their own copy and not
        // the receiver's state. Tests check has_value() before they read an image that must be
        // there.
        std::optional<sim::ReceivedImage> out;
        printer->withFirmware([&](sim::FirmwareReceiver& r) { out = r.lastImage(); });
        return out;
    }
    bool boxHas(const QString& text) const
    {
        // Matches part of a text in any box collected so far, not just the latest one. A test that
        // checks a second outcome therefore calls boxes.clear() first, or an old box could satisfy
        // it.
        for (const auto& b : boxes.boxes())
            if (b.text.contains(text))
                return true;
        return false;
    }
};

TEST_F(FirmwareWindowSim, AChosenFileThatHasGoneIsNamedAndNothingIsSent)
{
    startWith(QStringLiteral("qM5C"), 2);
    const QString path = writeFile(QStringLiteral("fw.img"), sample(1024));
    choose(path);
    ASSERT_TRUE(ctl<QPushButton>("btnDownload")->isEnabled());
    // The file has to exist while it is chosen, since that is what enables the download button,
    // and has to be gone by the click. This makes the click itself discover the loss.
    ASSERT_TRUE(QFile::remove(path));
    boxes.clear();
    ctl<QPushButton>("btnDownload")->click();
    EXPECT_FALSE(window->FirmwareTransferRunning());
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].kind, core::BoxKind::Error);
    EXPECT_EQ(boxes.boxes()[0].text, lang(QStringLiteral("1033"), "_Err_FileNotExist") + QLatin1Char(' ') + path);
    // Waiting for the simulator first gives a command that was sent by mistake time to show up in
    // the list.
    EXPECT_TRUE(printer->waitIdle(3000));
    EXPECT_TRUE(printer->commands().isEmpty());
}

TEST_F(FirmwareWindowSim, UpdatesAV10PrinterAndLocksTheWindowMeanwhile)
{
    startWith(QStringLiteral("qM5C"), 2);
    // This is 102403 bytes. At 8192 bytes a packet that makes twelve full packets and a last one
    // of 4099, so comparing the whole image also covers a short final packet.
    const QByteArray file = sample(100 * 1024 + 3);
    const QString path = writeFile(QStringLiteral("fw.img"), file);
    auto* button = ctl<QPushButton>("btnDownload");
    EXPECT_FALSE(button->isEnabled());
    choose(path);
    EXPECT_EQ(ctl<QLineEdit>("txtFileName")->text(), path);
    ASSERT_TRUE(button->isEnabled());
    // The flag records only that an fw_data unit reached the simulator. The lock itself is checked
    // on the controls straight after the click.
    bool lockedMeanwhile = false;
    printer->setObserver([&](const sim::LoggedUnit& u) {
        if (u.unit.verb == "fw_data")
            lockedMeanwhile = true;  // checked below, on the UI thread
    });
    // The click returns while the transfer is still running, so the checks before waitIdle() see
    // the locked state. The download button changes its text but stays enabled, because a second
    // click on it is the way to stop.
    button->click();
    ASSERT_TRUE(window->FirmwareTransferRunning());
    EXPECT_EQ(button->text(), MainTexts.MsgCCText);
    EXPECT_TRUE(button->isEnabled());
    EXPECT_FALSE(ctl("grpDownloadEnvVar")->isEnabled());
    EXPECT_FALSE(ctl("btnSF")->isEnabled());
    EXPECT_TRUE(window->IsLongActionRunning());
    ASSERT_TRUE(waitIdle());
    printer->setObserver({});
    EXPECT_TRUE(lockedMeanwhile);
    EXPECT_EQ(button->text(), MainTexts.MsgDFUText);
    EXPECT_TRUE(ctl("grpDownloadEnvVar")->isEnabled());
    EXPECT_FALSE(window->IsLongActionRunning());
    EXPECT_TRUE(boxHas(MainTexts.MsgUSText + QStringLiteral("\r\n") + MainTexts.MsgARPText));
    // waitIdle() covers only the window's side. The simulator may still be working through
    // received bytes, so it gets its own wait before its image is read.
    ASSERT_TRUE(printer->waitIdle(5000));
    const auto image = lastImage();
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->name, QByteArray("fw.img"));
    EXPECT_TRUE(image->data == file) << "the received image differs from the file";
    EXPECT_TRUE(image->endMarkSeen);
    EXPECT_FALSE(DownTransferRunning());
}

TEST_F(FirmwareWindowSim, InDebugModeAV10UpdateTracesTheFileThePacketsAndTheHeader)
{
    startWith(QStringLiteral("qM5C"), 2);
    // Debug mode switched on by hand, its log in a private folder (the home folder holds the marker folder).
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // The environment and the two debug variables belong to the whole process, so their old values
    // are kept for the tests that run later.
    const QByteArray savedHome = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(home.path()));
    const std::uint8_t savedAsked = DebugModeAsked;
    const std::uint8_t savedChosen = DebugModeChosen;
    DebugModeAsked = 1;
    DebugModeChosen = 1;
    // The guard also runs when an ASSERT leaves the test early. It is declared after the temporary
    // folder and so is destroyed first: HOME points back to its old place before the folder is
    // deleted.
    const auto restore = qScopeGuard([&] {
        DebugModeAsked = savedAsked;
        DebugModeChosen = savedChosen;
        qputenv("HOME", savedHome);
    });
    // 16385 bytes is one byte more than two packets of 8192, so the expected count of 3 proves
    // that the division rounds up.
    const QString path = writeFile(QStringLiteral("fw.img"), sample(2 * 8192 + 1));
    choose(path);
    ctl<QPushButton>("btnDownload")->click();
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(boxHas(MainTexts.MsgUSText));
    QString log;
    // Every file in the log folder is read and joined, so the test does not depend on how the log
    // files are named.
    for (const QFileInfo& f : QDir(DebugModeBaseDir() + QStringLiteral("Log/DebugLog")).entryInfoList(QDir::Files)) {
        QFile file(f.filePath());
        if (file.open(QIODevice::ReadOnly))
            log += QString::fromUtf8(file.readAll());
    }
    // The expected header is built from the same name and size as the transfer. The trace shows it
    // as upper-case hex with spaces, so the bytes 0x0A 0x1B would read "0A 1B".
    const QByteArray header = *firmware::RawFirmwareStream::header(QStringLiteral("fw.img"), 2 * 8192 + 1);
    // Each fragment is looked up on its own, so the test proves that the traces are present but
    // not their order.
    for (const QString& line :
         {QStringLiteral("Action:btnDownloadClick,Step:"), QStringLiteral(",file:") + path,
          QStringLiteral("Action:FileOpen,Step:OpenRead,Res:1,file:") + path,
          QStringLiteral("Action:FileSeek,Step:FileSize,Res:1,FileLen:16385"),
          QStringLiteral("Action:bDFU,Step:ReadFile,Res:1,FileLen:16385"), QStringLiteral(",iPackCount:3"),
          QString::fromLatin1(header.toHex(' ').toUpper())})
        EXPECT_TRUE(log.contains(line)) << "missing trace: " << line.toStdString() << "\nlog:\n" << log.toStdString();
}

TEST_F(FirmwareWindowSim, AV20StopShowsTheStoppingStateAndSendsNothingMore)
{
    startWith(QStringLiteral("qM5C"), 1);
    // The bytes stand least significant first: 00 04 00 00 is 0x00000400.
    printer->setWord("pack_length", QByteArray("\x00\x04\x00\x00", 4));  // 1024 bytes per packet
    sim::FirmwareFaults slow;
    // The file below makes 400 packets of 1024 bytes. Slowing the simulator's reading leaves time
    // to stop the transfer well before the last of them.
    slow.readPauseMs = 5;
    printer->withFirmware([&](sim::FirmwareReceiver& r) { r.faults = slow; });
    choose(writeFile(QStringLiteral("fw.img"), sample(400 * 1024)));
    auto* button = ctl<QPushButton>("btnDownload");
    button->click();
    ASSERT_TRUE(window->FirmwareTransferRunning());
    // Let a few packets go, then stop.
    (void)test_events::WaitFor(
        [&] { return lastImage().value_or(sim::ReceivedImage{}).packetsAccepted >= 3; }, 10000);
    // The same button stops a running transfer. Stopping takes a moment, so until the transfer has
    // ended the button shows the stopping text and is disabled, which keeps a further click from
    // arriving in between.
    button->click();
    EXPECT_EQ(button->text(), core::langText(QStringLiteral("Lang_FwStopping")));
    EXPECT_FALSE(button->isEnabled());
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(button->text(), MainTexts.MsgDFUText);
    EXPECT_TRUE(button->isEnabled());
    EXPECT_TRUE(ctl<QLabel>("lblProgressInfo")->text().endsWith(MainTexts.MsgRPText));
    EXPECT_FALSE(boxHas(MainTexts.MsgUSText));
    ASSERT_TRUE(printer->waitIdle(5000));
    // All 400 packets would mean that the stop came too late. A lower count together with a
    // missing end mark shows that the image was really cut short.
    const int accepted = lastImage()->packetsAccepted;
    EXPECT_LT(accepted, 400);
    EXPECT_FALSE(lastImage()->endMarkSeen);
    // The port is usable again: a second update runs to the end.
    printer->withFirmware([&](sim::FirmwareReceiver& r) { r.faults = {}; });
    boxes.clear();
    // No file is chosen again: the earlier choice survives the stop, and the button starts a
    // transfer once more.
    button->click();
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(boxHas(MainTexts.MsgUSText));
    EXPECT_TRUE(lastImage()->complete);
}

TEST_F(FirmwareWindowSim, ClosingTheWindowJoinsARunningUpdate)
{
    startWith(QStringLiteral("qM5C"), 1);
    printer->setWord("pack_length", QByteArray("\x00\x04\x00\x00", 4));
    sim::FirmwareFaults slow;
    slow.readPauseMs = 5;
    printer->withFirmware([&](sim::FirmwareReceiver& r) { r.faults = slow; });
    choose(writeFile(QStringLiteral("fw.img"), sample(400 * 1024)));
    ctl<QPushButton>("btnDownload")->click();
    ASSERT_TRUE(window->FirmwareTransferRunning());
    // No events are processed between this call and the checks, so StopWorkers() must not return
    // until the transfer has ended.
    window->StopWorkers();
    EXPECT_FALSE(window->FirmwareTransferRunning());
    EXPECT_FALSE(DownTransferRunning());
}

TEST_F(FirmwareWindowSim, AnEmptyFileIsRefusedWithAMessage)
{
    startWith(QStringLiteral("qM5C"), 2);
    choose(writeFile(QStringLiteral("empty.img"), QByteArray()));
    // The refusal happens within the click, so the checks follow without waiting for a transfer.
    ctl<QPushButton>("btnDownload")->click();
    EXPECT_FALSE(window->FirmwareTransferRunning());
    EXPECT_TRUE(boxHas(core::langText(QStringLiteral("Lang_FwFileEmpty"))));
    EXPECT_TRUE(printer->log().isEmpty());
}

TEST_F(FirmwareWindowSim, TheType1ModelsTakeTheDfuProcedure)
{
    startWith(QStringLiteral("qR5Y"), 1);
    QByteArray body = sample(5000);
    const QByteArray file = DfuFileBytes(body);
    choose(writeFile(QStringLiteral("fw.img"), file));
    ctl<QPushButton>("btnDownload")->click();
    ASSERT_TRUE(waitIdle());
    const QString shown = ctl<QLabel>("lblProgressInfo")->text();
    EXPECT_TRUE(shown.startsWith(core::langText(QStringLiteral("Lang_Word_Download")) +
                                 core::langText(QStringLiteral("Lang_Word_Success"))))
        << shown.toStdString();
    ASSERT_TRUE(printer->waitIdle(5000));
    const auto image = lastImage();
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->procedure, sim::FirmwareProcedure::Dfu);
    // The simulator keeps the head apart from the rest of the image. Joined again they must equal
    // the file, so nothing may be lost or doubled where they meet.
    EXPECT_TRUE(image->dfuHead + image->data == file);
    EXPECT_EQ(ctl<QPushButton>("btnDownload")->text(), MainTexts.MsgDFUText);
}

TEST_F(FirmwareWindowSim, TheOtaFrameSendsTheImageForItsModels)
{
    startWith(QStringLiteral("qH5J"), 1);
    // The frame is fetched only after this call, which has to leave it visible for this model.
    window->ApplyFirmwareFrame();
    TfraDownFirmware* frame = window->FirmwareFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_FALSE(frame->isHidden());
    const QByteArray file = sample(3 * 8192 + 10);
    sim::FirmwareFaults f;
    f.otaImageSize = file.size();
    printer->withFirmware([&](sim::FirmwareReceiver& r) { r.faults = f; });
    const QString path = writeFile(QStringLiteral("fw.bin"), file);
    // The frame has its own chooser callback, so choose() is not used here. It must be set before
    // btnSFClick(), which in turn must come before the download.
    frame->ChooseFile = [path](const QString&) { return path; };
    frame->btnSFClick();
    frame->btnDownloadClick();
    ASSERT_TRUE(frame->Running());
    EXPECT_TRUE(window->IsLongActionRunning());
    // waitIdle() asks the window, not the frame, so this relies on the window counting the frame's
    // transfer as its own.
    ASSERT_TRUE(waitIdle());
    EXPECT_FALSE(window->IsLongActionRunning());
    auto* info = frame->findChild<QLabel*>(QStringLiteral("lblProgressInfo"));
    EXPECT_EQ(info->text(), core::langText(QStringLiteral("Lang_Word_Download")) +
                                core::langText(QStringLiteral("Lang_Word_Success")) +
                                core::langText(QStringLiteral("Lang_Word_Exclamation")));
    const auto image = lastImage();
    ASSERT_TRUE(image.has_value());
    EXPECT_TRUE(image->data == file);
    int notices = 0;
    printer->withFirmware([&](sim::FirmwareReceiver& r) { notices = r.noticesReceived(); });
    EXPECT_EQ(notices, 2);
}

TEST_F(FirmwareWindowSim, SendsTheEnvironmentVariables)
{
    startWith(QStringLiteral("qM5C"), 1);
    writeFile(QStringLiteral("unused"), QByteArray());
    ASSERT_NO_FATAL_FAILURE(writeEnvFile("a=1\r\nb=\r\n"));
    auto* combo = ctl<QComboBox>("cmbEnvVar");
    // The spaces around the 7 must not reach the printer: the expected data below contains "b=7".
    combo->setCurrentText(QStringLiteral(" 7 "));
    ctl<QPushButton>("btnEnvVar")->click();
    EXPECT_TRUE(boxHas(core::langText(QStringLiteral("Lang_Word_Download")) +
                       core::langText(QStringLiteral("Lang_Word_Success"))));
    ASSERT_TRUE(printer->waitIdle(5000));
    const auto image = lastImage();
    ASSERT_TRUE(image.has_value());
    // The compared text starts after the first four bytes. The chosen value follows the file's
    // last "b=", and each line ending becomes one zero byte, giving a=1, 0, b=7, 0. The length 8
    // is given explicitly because the literal contains zero bytes.
    EXPECT_EQ(image->data.mid(4, 8), QByteArray("a=1\0b=7\0", 8));
    EXPECT_EQ(image->status, std::optional<std::uint8_t>(0));

    // A status byte other than 0 is a failure that shows its value.
    boxes.clear();
    sim::FirmwareFaults f;
    f.forcedStatus = 9;
    printer->withFirmware([&](sim::FirmwareReceiver& r) { r.faults = f; });
    // The file and the combo text are still in place, so only the forced status differs from the
    // successful run.
    ctl<QPushButton>("btnEnvVar")->click();
    EXPECT_TRUE(boxHas(core::langText(QStringLiteral("Lang_Word_fail"))));
    EXPECT_TRUE(boxHas(QStringLiteral("9")));
    EXPECT_FALSE(boxHas(core::langText(QStringLiteral("Lang_Word_Success"))));
}

TEST_F(FirmwareWindowSim, RefusesEnvironmentVariablesThatDoNotFit)
{
    startWith(QStringLiteral("qM5C"), 1);
    // The message is expected to name 65533, one more than the bytes in this file, and the empty
    // log shows that the refusal comes before anything is sent.
    ASSERT_NO_FATAL_FAILURE(writeEnvFile(QByteArray(65532, 'x')));
    ctl<QComboBox>("cmbEnvVar")->setCurrentText(QStringLiteral("7"));
    ctl<QPushButton>("btnEnvVar")->click();
    EXPECT_TRUE(boxHas(QStringLiteral("65533")));
    EXPECT_TRUE(printer->log().isEmpty());
}

// The environment-variable download's failures name what failed, in the shipped texts.
TEST_F(FirmwareWindowSim, EnvironmentVariablesSayWhenTheHeadWasNotAnswered)
{
    startWith(QStringLiteral("qM5C"), 1);
    ASSERT_NO_FATAL_FAILURE(writeEnvFile("a=1\r\n"));
    sim::FirmwareFaults f;
    f.refuseStart = true;  // the head gets no answer
    printer->withFirmware([&](sim::FirmwareReceiver& r) { r.faults = f; });
    ctl<QComboBox>("cmbEnvVar")->setCurrentText(QStringLiteral("7"));
    ctl<QPushButton>("btnEnvVar")->click();
    // The expected text has its placeholder filled with 0. Checking that the missing-status text
    // is absent keeps the two kinds of failure apart.
    EXPECT_TRUE(boxHas(FormatLanguageText(core::langText(QStringLiteral("Lang_FwNoAck")), {QStringLiteral("0")})));
    EXPECT_FALSE(boxHas(core::langText(QStringLiteral("Lang_FwNoStatus"))));
    EXPECT_FALSE(boxHas(core::langText(QStringLiteral("Lang_Word_Success"))));
}

TEST_F(FirmwareWindowSim, EnvironmentVariablesSayWhyTheHeadCouldNotBeSent)
{
    startWith(QStringLiteral("qM5C"), 1);
    ASSERT_NO_FATAL_FAILURE(writeEnvFile("a=1\r\n"));
    sim::Faults drop;
    drop.dropAfterCommand = true;  // the printer goes away after do "dfu"
    printer->setFaults(drop);
    core::setWaitScale(1);  // the pause after do "dfu" lets the closed connection be seen
    ctl<QComboBox>("cmbEnvVar")->setCurrentText(QStringLiteral("7"));
    ctl<QPushButton>("btnEnvVar")->click();
    // The scale goes back to 0 before the assertions, since a failed ASSERT would leave the test
    // and skip it.
    core::setWaitScale(0);
    const QString reason = EscResultText(printer_link::PeerClosed);
    // An empty reason would let the next check pass on a message that names no cause.
    ASSERT_FALSE(reason.isEmpty());
    EXPECT_TRUE(boxHas(FormatLanguageText(core::langText(QStringLiteral("Lang_FwWriteFailed")), {reason})))
        << (boxes.boxes().isEmpty() ? std::string("no box") : boxes.boxes().last().text.toStdString());
}

TEST_F(FirmwareWindowSim, TheWindowKeepsPaintingWhileEnvironmentVariablesWaitForTheirStatus)
{
    startWith(QStringLiteral("qM5C"), 1);
    ASSERT_NO_FATAL_FAILURE(writeEnvFile("a=1\r\n"));
    sim::FirmwareFaults f;
    f.silentStatus = true;
    printer->withFirmware([&](sim::FirmwareReceiver& r) { r.faults = f; });
    ctl<QComboBox>("cmbEnvVar")->setCurrentText(QStringLiteral("7"));
    bool clicking = false;
    bool servedDuringTheClick = false;
    // The timer falls due while the click is waiting for a status that never comes. If the click
    // handles events, the callback runs inside it and sees clicking as true. If the click blocked
    // the event loop, the callback could run only later, and the flag would stay false.
    QTimer::singleShot(50, window, [&] { servedDuringTheClick = clicking; });
    clicking = true;
    ctl<QPushButton>("btnEnvVar")->click();
    clicking = false;
    EXPECT_TRUE(servedDuringTheClick) << "the window handled nothing while the status was awaited";
    EXPECT_TRUE(boxHas(core::langText(QStringLiteral("Lang_FwNoStatus"))));
}

}  // namespace

namespace {

// Adds nothing to the base class; it gives the test below its own suite name.
class FirmwareFrameSim : public FirmwareWindowSim {};

TEST_F(FirmwareFrameSim, AStopOfTheOtaFrameShowsTheStopText)
{
    startWith(QStringLiteral("qH5J"), 1);
    window->ApplyFirmwareFrame();
    TfraDownFirmware* frame = window->FirmwareFrame();
    ASSERT_NE(frame, nullptr);
    printer->setWord("pack_length", QByteArray("\x00\x04\x00\x00", 4));  // 1024 bytes per packet
    sim::FirmwareFaults slow;
    slow.readPauseMs = 5;
    printer->withFirmware([&](sim::FirmwareReceiver& r) { r.faults = slow; });
    const QString path = writeFile(QStringLiteral("fw.bin"), sample(400 * 1024));
    frame->ChooseFile = [path](const QString&) { return path; };
    frame->btnSFClick();
    frame->btnDownloadClick();
    ASSERT_TRUE(frame->Running());
    (void)test_events::WaitFor(
        [&] { return lastImage().value_or(sim::ReceivedImage{}).packetsAccepted >= 2; }, 10000);
    // The lookup starts at the frame because the window's own firmware group also has a control
    // called btnDownload.
    auto* button = frame->findChild<QPushButton*>(QStringLiteral("btnDownload"));
    // As with the window's button, calling the handler again during a transfer asks it to stop.
    // The text is checked before waitIdle(), while the stop is still pending.
    frame->btnDownloadClick();
    EXPECT_EQ(button->text(), core::langText(QStringLiteral("Lang_FwStopping")));
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(button->text(), MainTexts.MsgDFUText);
    auto* info = frame->findChild<QLabel*>(QStringLiteral("lblProgressInfo"));
    EXPECT_TRUE(info->text().endsWith(MainTexts.MsgRPText)) << info->text().toStdString();
    EXPECT_TRUE(info->text().contains(core::langText(QStringLiteral("Lang_All_00210080_11"))));
    EXPECT_FALSE(window->IsLongActionRunning());
    ASSERT_TRUE(printer->waitIdle(5000));
    EXPECT_FALSE(lastImage()->complete);
}

}  // namespace

namespace {

class FirmwareChecksSim : public FirmwareWindowSim {};

TEST_F(FirmwareChecksSim, ANameThatWouldBreakTheHeaderIsRefusedBeforeAnythingIsSent)
{
    startWith(QStringLiteral("qM5C"), 2);
    // The content is an ordinary 1000 bytes; the comma in the name is what the test is about.
    choose(writeFile(QStringLiteral("fw,2.img"), sample(1000)));
    ctl<QPushButton>("btnDownload")->click();
    EXPECT_FALSE(window->FirmwareTransferRunning());
    EXPECT_TRUE(boxHas(core::langText(QStringLiteral("Lang_FwBadFileName"))));
    EXPECT_TRUE(printer->log().isEmpty());
}

TEST_F(FirmwareChecksSim, APackLengthAboveOneMebibyteFallsBackToTheDefault)
{
    startWith(QStringLiteral("qM5C"), 1);
    // Least significant byte first, 00 00 20 00 is 0x200000, or 2097152, twice the limit of
    // 1048576.
    printer->setWord("pack_length", QByteArray("\x00\x00\x20\x00", 4));  // 2 MiB
    const QByteArray file = sample(3 * 8192);
    choose(writeFile(QStringLiteral("fw.img"), file));
    ctl<QPushButton>("btnDownload")->click();
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(boxHas(MainTexts.MsgUSText));
    ASSERT_TRUE(printer->waitIdle(5000));
    const auto image = lastImage();
    ASSERT_TRUE(image.has_value());
    // The file has 24576 bytes, so three packets mean the 8192-byte default was used. With the
    // reported 2 MiB the whole image would have fitted in one packet.
    EXPECT_EQ(image->packetsAccepted, 3);  // 8192 bytes each
    EXPECT_TRUE(image->data == file);
}

}  // namespace
