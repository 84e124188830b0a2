// The main window's font-library page and screen launchers: the frame in place of a page, the screen dialog refused on V20.
#include "window_sim_fixture.h"

#include "mainwindow/mdlMainTexts.h"
#include "printer/mdlZumoVar.h"
#include "transfer/frame_down_font_lib.h"

#include <QGroupBox>

#include "printer/PrinterCMD.h"
#include "printer/mdlPrinterLib_ESC.h"
#include "printer/mdlZumoFuncFTN.h"
#include "printer_sim.h"
#include "transfer/transfer_state.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace {

TEST_F(MainWindowTest, TheFontLibraryPageIsTheFrameWithItsLanguageTexts)
{
    start();
    auto* frame = window->findChild<TfraDownFontLib*>(QStringLiteral("FraDownFontLib"));
    // Ends the test here if the frame is missing, since the following lines go through the
    // pointer.
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->btnDownload->text(), MainTexts.MsgDLText);
    EXPECT_FALSE(frame->btnDownload->isEnabled());
    EXPECT_EQ(frame->grpTitle->title(), ZumoVar->GetLangText(QStringLiteral("Lang_Word_DownFontLib")));
    // The window's own controls keep their names to themselves.
    EXPECT_NE(ctl<QPushButton>("btnDownload"), frame->btnDownload);
}

TEST_F(MainWindowTest, TheScreenDialogIsRefusedForV20PrintersWithAMessage)
{
    start();
    // Drops whatever start() may have recorded, so the single box counted below belongs to the
    // click.
    boxes.clear();
    // The numbers run against the names: generation 1 is the V20 side, while startWithV10 below
    // uses generation 2.
    ProtocolGeneration = 1;
    ctl<QPushButton>("btnScreen")->click();
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes().first().text, ZumoVar->GetLangText(QStringLiteral("msgScreenFormV10Only")));
    // Two empty texts would also compare equal, so the line above alone would not prove that a
    // message was shown.
    EXPECT_FALSE(boxes.boxes().first().text.isEmpty());
}

// The printer page's screen group against a simulated V10 printer.
class ScreenGroupSim : public WindowSimTest {
protected:
    // A simulated qM5C of generation 2 whose screen reports come 5 ms apart.
    void startWithV10()
    {
        // A fatal failure inside startWith only leaves startWith; the macro makes this helper
        // return too, before it uses the printer.
        ASSERT_NO_FATAL_FAILURE(startWith(QStringLiteral("qM5C"), 2));
        printer->withScreen([](sim::ScreenReceiver& r) { r.faults.reportGapMs = 5; });
    }
    // Chooses a screen file of `bytes` as LCD firmware and presses Download; the button is returned.
    QPushButton* downloadScreenFile(const char* name, const QByteArray& bytes)
    {
        ctl<QLineEdit>("Edit1")->setText(writeFile(QLatin1String(name), bytes));
        ctl<QComboBox>("ComboBox1")->setCurrentIndex(0);
        ctl<QComboBox>("cmbDFUType")->setCurrentIndex(0);
        auto* button = ctl<QPushButton>("Button4");
        // click() does nothing on a disabled button, so it is enabled by hand first.
        button->setEnabled(true);
        // The click handler has run when this returns, so callers can check the locked window, or
        // a refusal, straight away.
        button->click();
        return button;
    }
};

TEST_F(ScreenGroupSim, firmwareGoesInBothStagesWithTheWindowLockedAndEndsWithTheSuccessBox)
{
    startWithV10();
    auto* button = downloadScreenFile("lcd.img", QByteArray(2500, 'a'));
    // These three checks come before waitFor because they describe the window while the transfer
    // is under way; the same controls are checked again after the closing box.
    EXPECT_EQ(button->text(), MainTexts.MsgCCText);
    EXPECT_FALSE(ctl("btnT_Config")->isEnabled());
    EXPECT_FALSE(ctl("Button1")->isEnabled());
    ASSERT_TRUE(waitFor([&] { return !boxes.boxes().isEmpty(); }));
    EXPECT_EQ(boxes.boxes().first().text, MainTexts.DownloadSuccessText + QStringLiteral("\r\n"));
    EXPECT_EQ(button->text(), MainTexts.MsgDLText);
    EXPECT_TRUE(ctl("btnT_Config")->isEnabled());
    EXPECT_TRUE(ctl("Button1")->isEnabled());
    EXPECT_FALSE(DownTransferRunning());
    sim::ScreenReceiver screen;
    // Copies the receiver out, so the check below works on a snapshot and not on the object the
    // simulator uses.
    printer->withScreen([&](sim::ScreenReceiver& r) { screen = r; });
    EXPECT_EQ(screen.endCommands, QList<QByteArray>{"lcd_firmware"});
}

// The refusal comes within the click, so there is nothing to wait for. It also comes before the
// printer is contacted: no connection is accepted.
TEST_F(ScreenGroupSim, anEmptyScreenFileIsRefusedAndTheWindowUnlocked)
{
    startWithV10();
    auto* button = downloadScreenFile("empty.img", QByteArray());
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes().first().text, ZumoVar->GetLangText(QStringLiteral("msgScreenFileEmpty")));
    EXPECT_EQ(button->text(), MainTexts.MsgDLText);
    EXPECT_TRUE(ctl("btnT_Config")->isEnabled());
    EXPECT_EQ(printer->connectionsAccepted(), 0);
}

// Closing the window mid-download asks first; Cancel keeps the transfer, OK stops it and says so.
TEST_F(ScreenGroupSim, closingTheWindowDuringADownloadAsksAndThenSaysTheDownloadStopped)
{
    startWithV10();
    // The printer reports slowly, so the download is still running when the window is closed.
    printer->withScreen([](sim::ScreenReceiver& r) { r.faults.reportGapMs = 2000; });
    downloadScreenFile("lcd.img", QByteArray(2048, 'a'));
    ASSERT_TRUE(DownTransferRunning());
    const QString ask = ZumoVar->GetLangText(QStringLiteral("msgCloseStopsDownload"));
    const QString stopped = ZumoVar->GetLangText(QStringLiteral("msgDownloadStoppedByClose"));
    ASSERT_FALSE(ask.isEmpty());
    ASSERT_FALSE(stopped.isEmpty());

    // false plays Cancel: close() then returns false and the window stays open.
    boxes.answer = false;
    EXPECT_FALSE(window->close());
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes().first().kind, core::BoxKind::Question);
    EXPECT_EQ(boxes.boxes().first().text, ask);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(DownTransferRunning()) << "Cancel keeps the download running";

    // Forgets the first question, so the second close is counted alone: the question, then the
    // notice that the download stopped.
    boxes.clear();
    boxes.answer = true;
    EXPECT_TRUE(window->close());
    ASSERT_EQ(boxes.boxes().size(), 2);
    EXPECT_EQ(boxes.boxes().at(0).text, ask);
    EXPECT_EQ(boxes.boxes().at(1).text, stopped);
    EXPECT_FALSE(DownTransferRunning());
    // Stopping must also release the connection, not just clear the running state.
    EXPECT_FALSE(PortIsOpenNow(EscPrinterHandle.load()));
}

// The download goes on while the close question is open: one that has ended meanwhile is not called stopped.
TEST_F(ScreenGroupSim, aDownloadThatEndsWhileTheCloseQuestionIsOpenIsNotCalledStopped)
{
    startWithV10();
    downloadScreenFile("lcd.img", QByteArray(2048, 'a'));
    ASSERT_TRUE(DownTransferRunning());
    // Wraps the recording service and holds back the answer to a question until the transfer has
    // ended, which places the end of the download between asking and answering. The 5 ms report
    // gap keeps that wait short.
    struct EndsDuringQuestion : core::DialogService {
        core::RecordingDialogService& record;
        explicit EndsDuringQuestion(core::RecordingDialogService& r) : record(r) {}
        bool show(core::BoxKind kind, const QString& caption, const QString& text) override
        {
            // Recorded before the wait, so the question comes first in the list, ahead of a box
            // the ending download may show.
            const bool answer = record.show(kind, caption, text);
            if (kind == core::BoxKind::Question) {
                // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a
                // function that returns a value.
                EXPECT_TRUE(waitFor([] { return !DownTransferRunning(); }))
                    << "the download went on to its end while the question was open";
            }
            return answer;
        }
    } service(boxes);
    boxes.clear();
    boxes.answer = true;
    core::setDialogService(&service);
    const bool closed = window->close();
    // Put back before the checks: service is a local object, and the pointer to it must not remain
    // in use after the test ends.
    core::setDialogService(&boxes);
    EXPECT_TRUE(closed);
    const QString ask = ZumoVar->GetLangText(QStringLiteral("msgCloseStopsDownload"));
    const QString stopped = ZumoVar->GetLangText(QStringLiteral("msgDownloadStoppedByClose"));
    ASSERT_FALSE(boxes.boxes().isEmpty());
    EXPECT_EQ(boxes.boxes().first().text, ask);
    // The number of boxes is left open, since the download may add its own closing message; only
    // the stopped notice is ruled out.
    for (const core::RecordingDialogService::Box& box : boxes.boxes())
        EXPECT_NE(box.text, stopped);
    EXPECT_FALSE(DownTransferRunning());
}

// With no transfer running, the window closes at once and no box of either kind appears.
TEST_F(ScreenGroupSim, closingTheWindowWithoutADownloadAsksNothing)
{
    startWithV10();
    EXPECT_TRUE(window->close());
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

}  // namespace
