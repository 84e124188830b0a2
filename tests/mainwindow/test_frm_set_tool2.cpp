// The alternative main window: started by its edition, its caption, model application by base name, size limits, and a download against the simulator.
#include "main_window_fixture.h"

#include "mainwindow/frm_SetTool2.h"
#include "printer/mdlZumoFuncFTN.h"
#include "printer_sim.h"
#include "transfer/frame_down_auto_temp.h"
#include "transfer/transfer_state.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

namespace
{

// Runs the program's start-up for a chosen edition and checks the alternative main window that
// comes up. A test writes Option.ini first, because the edition named there decides which main
// window start-up creates. startAlternative() then runs start-up in English and keeps the window
// in alt, which the test drives by setting its controls and clicking its buttons. Tests for other
// editions use the fixture's start() and leave alt null, and the caption test works on a plain
// function without a window.
class SetTool2Test : public MainWindowTest
{
protected:
    void writeOption(const QByteArray& oemCo)
    {
        QFile f(exe + QStringLiteral("Option.ini"));
        // Truncate drops whatever an earlier writer left, so the file holds just these two keys.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("[Option]\r\nToolType=Velka\r\nOemCo=" + oemCo + "\r\n");
    }

    // The program's start-up for an edition whose main window is the alternative one.
    void startAlternative()
    {
        runStartUp({QStringLiteral("-EN")});
        ASSERT_FALSE(frmSetTool2.isNull());
        alt = frmSetTool2.data();
    }

    // Null until startAlternative() has run; it borrows the window from frmSetTool2 and does not
    // own it.
    TfrmSetTool2* alt = nullptr;
};

TEST_F(SetTool2Test, TheTrinekEditionStartsTheAlternativeWindowWithItsModel)
{
    writeOption("Velka_Trinek");
    startAlternative();
    EXPECT_TRUE(frmSetTool.isNull()) << "no main window besides it";
    EXPECT_TRUE(alt->isVisible());
    ASSERT_GE(alt->cmbPrts->count(), 1);
    EXPECT_EQ(alt->cmbPrts->itemText(0), QStringLiteral("KB-W400"));
    EXPECT_EQ(FtnCurrentModel(), QStringLiteral("KB-W400"));
    // The first model is applied at start: its switch-off button is shown.
    EXPECT_TRUE(alt->DownAutoTempFrame->btnCloseSwitchAutoform->isVisibleTo(alt->DownAutoTempFrame));
    EXPECT_EQ(alt->pagecA->currentWidget(), alt->tabsA);
    EXPECT_FALSE(alt->pagecA->isTabVisible(alt->pagecA->indexOf(alt->tabsB)));
    EXPECT_EQ(alt->pagecA->tabText(0), lang(QStringLiteral("1033"), "gpbDLFiles"));
    EXPECT_TRUE(alt->RanStartUpSettings);
    // Caption style 1 with a firm name, but this edition never shows it.
    EXPECT_FALSE(alt->windowTitle().contains(QLatin1String("Trinek")));
    EXPECT_TRUE(alt->windowTitle().startsWith(lang(QStringLiteral("1033"), "Lang_Word_PrtSetTool")));
}

TEST_F(SetTool2Test, TheAutomaticTemplateDownloadWithNoFileChosenSaysWhatToChoose)
{
    writeOption("Velka_Trinek");
    startAlternative();
    // Start-up may have shown boxes of its own; clearing them here makes the count of one below
    // belong to the click.
    boxes.clear();
    alt->DownAutoTempFrame->txtFilePath->clear();
    alt->DownAutoTempFrame->btnDLFile->click();
    ASSERT_EQ(boxes.boxes().size(), 1);
    // The lookup ties the box to its language key and the literal pins the wording, so a key that
    // resolves to some other text fails the second check.
    EXPECT_EQ(boxes.boxes()[0].text, lang(QStringLiteral("1033"), "msgSM"));
    EXPECT_EQ(boxes.boxes()[0].text, QStringLiteral("Please select a template."));
}

TEST_F(SetTool2Test, OtherEditionsKeepTheMainWindow)
{
    writeOption("Velka_Velka");
    start();
    EXPECT_TRUE(frmSetTool2.isNull());
}

// Feature checks answer for the model the display name stands for.
TEST_F(SetTool2Test, AModelIsAppliedByItsBaseName)
{
    writeOption("Velka_Trinek");
    startAlternative();
    // The entry is appended by hand, so the test does not depend on this edition offering that
    // model; the last index then selects it.
    alt->cmbPrts->addItem(QStringLiteral("QEL211"));
    alt->cmbPrts->setCurrentIndex(alt->cmbPrts->count() - 1);
    // Called directly so that the model is applied whether or not selecting the entry has done it.
    alt->cmbPrtsChange();
    EXPECT_EQ(ZumoVar->GetCurPrtName(), QStringLiteral("qM5C"));
    EXPECT_EQ(FtnCurrentModel(), QStringLiteral("qM5C"));
    // The button that KB-W400 shows is gone for qM5C. isVisibleTo() asks about the button relative
    // to its frame, so the answer does not depend on the frame itself being on screen.
    EXPECT_FALSE(alt->DownAutoTempFrame->btnCloseSwitchAutoform->isVisibleTo(alt->DownAutoTempFrame));
}

TEST_F(SetTool2Test, ShrinkingBelowTheMinimumSnapsBack)
{
    writeOption("Velka_Trinek");
    startAlternative();
    alt->resize(500, 100);
    // Events still queued after resize() are handled before the size is measured, so a correction
    // made in response is included.
    QCoreApplication::processEvents();
    // The layout may ask for more than the minimum, never for less.
    EXPECT_GE(alt->width(), 648);
    EXPECT_GE(alt->height(), alt->MinHeight);
    // Keeps the height check above from passing merely because MinHeight is zero or tiny.
    EXPECT_GT(alt->MinHeight, 80);
}

// The inputs are changed step by step and keep their earlier values. Style 2 appends the company
// part, style 1 the firm in brackets, each after two spaces; the two editions in the loop get
// neither.
TEST(SetTool2Caption, FollowsTheEditionsStyle)
{
    SetTool2CaptionInputs in;
    in.prtSetTool = QStringLiteral("Tool");
    in.version = QStringLiteral("V1");
    in.captionPartComp = QStringLiteral("Co");
    in.firmName = QStringLiteral("Firm");
    in.oemCo = QStringLiteral("Velka_Other");
    in.captionStyle = 2;
    EXPECT_EQ(SetTool2Caption(in), QStringLiteral("Tool  V1  Co"));
    in.captionStyle = 1;
    EXPECT_EQ(SetTool2Caption(in), QStringLiteral("Tool  V1  (Firm)"));
    for (const char* oem : {"Velka_Trinek", "Velka_KB_W400"}) {
        in.oemCo = QLatin1String(oem);
        EXPECT_EQ(SetTool2Caption(in), QStringLiteral("Tool  V1")) << oem;
    }
    // oemCo still holds Velka_KB_W400 from the last pass of the loop, so reordering that list
    // would change the text expected here. Debug mode adds the tool type and edition after a
    // single space.
    in.captionStyle = 0;
    in.debugMode = true;
    in.toolType = QStringLiteral("Velka");
    EXPECT_EQ(SetTool2Caption(in), QStringLiteral("Tool  V1 (Velka Velka_KB_W400)"));
}

// The edition's window reaches the printer on the port remembered for its model and downloads an
// automatic template there.
TEST_F(SetTool2Test, ConnectsAndDownloadsAgainstTheSimulator)
{
    writeOption("Velka_Trinek");
    startAlternative();
    sim::PrinterSimulator printer(QStringLiteral("KB-W400"), 2);
    ASSERT_TRUE(printer.start(0));
    // The port has to be remembered before the model is applied, because applying the model is
    // what copies it into PortSetting.
    RememberNetworkPort(QStringLiteral("KB-W400"), printer.portString());
    alt->cmbPrts->setCurrentIndex(0);
    // Qt emits no change signal when the index set is already the current one, so the handler is
    // called explicitly.
    alt->cmbPrtsChange();
    EXPECT_EQ(PortSetting, printer.portString());

    TfraDownAutoTempFile& frame = *alt->DownAutoTempFrame;
    const QString path = exe + QStringLiteral("form.prn");
    {
        // The inner block closes the file, which flushes all 2500 bytes to disk before the
        // download reads it.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(2500, 'x'));
    }
    // Stands in for the file dialog, which would otherwise wait for a user; path is captured by
    // value.
    frame.ChooseFile = [path](QWidget*, const QString&) { return path; };
    frame.Button7->click();
    frame.btnDLFile->click();
    // The click returns while the transfer is still going, so the test waits for its end, for up
    // to 15 seconds.
    ASSERT_TRUE(waitFor([&] { return !frame.TransferRunning(); }, 15000));
    bool announced = false;
    for (const sim::LoggedUnit& u : printer.commands())
        announced = announced || (u.unit.verb == "do" && u.unit.words == QList<QByteArray>{"download", "autoform", "form.prn"});
    EXPECT_TRUE(announced);
    // The end of sending does not mean the simulator has processed everything, so it must become
    // idle before its files are read.
    ASSERT_TRUE(printer.waitIdle(4000));
    QList<sim::ReceivedFile> files;
    // The list is copied inside the callback and examined afterwards, outside the access to the
    // receiver.
    printer.withTransfers([&](sim::TransferReceiver& r) { files = r.files(); });
    ASSERT_FALSE(files.isEmpty());
    EXPECT_EQ(files.last().data, QByteArray(2500, 'x'));
    EXPECT_EQ(PortIsOpen.load(), 0);
    EXPECT_FALSE(DownTransferRunning());
    // The printer is told form.prn, while the frame lists the file in upper case.
    bool listed = false;
    for (int i = 0; i < frame.lsbAutoTmp->count(); ++i)
        listed = listed || frame.lsbAutoTmp->item(i)->text() == QLatin1String("FORM.PRN");
    EXPECT_TRUE(listed);
    printer.stop();
}

// Opened from the main window's developer menu, the window runs no start-up settings of its own.
TEST_F(SetTool2Test, FromTheMainWindowItSkipsTheStartUpSettings)
{
    writeOption("Velka_Velka");
    start();
    auto* action = window->findChild<QAction*>(QStringLiteral("mitemShowFrmSetTool2"));
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->text(), lang(QStringLiteral("1033"), "mitemShowFrmSetTool2"));
    // Starts as true so that the final check can pass only if the callback really found the window
    // and read its flag.
    bool ranStartUp = true;
    bool shown = false;
    // Queued before trigger() because the window is open while trigger() is still running; the
    // callback reads the flag and closes the window, which lets trigger() return.
    QTimer::singleShot(0, window, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* alt2 = qobject_cast<TfrmSetTool2*>(w); alt2 != nullptr && alt2->isVisible()) {
                shown = true;
                ranStartUp = alt2->RanStartUpSettings;
                alt2->close();
            }
        }
    });
    action->trigger();
    EXPECT_TRUE(shown);
    EXPECT_FALSE(ranStartUp);
}

} // namespace
