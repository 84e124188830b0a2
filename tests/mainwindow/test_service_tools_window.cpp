// The main window's service tools against the printer simulator: status, information, serial number, test buttons and the hosted tool pages.
#include "main_window_fixture.h"

#include "printer_sim.h"
#include "sim_service_tools.h"

#include "core/text_provider.h"
#include "printer/PrinterCMD.h"
#include "printer/mdlZumoFuncFTN.h"
#include "tools/FormSlashHeight.h"
#include "tools/FrameRfidTest.h"
#include "tools/raw_command_page.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>

#include <memory>

namespace
{

// Presses the main window's service tools while a simulated printer listens, then compares the raw
// commands received, the recorded boxes and the state of the controls. Each test begins with
// startWith(), which starts the window, the simulator and the global port, model and generation
// settings the tools read. sent() then gives what reached the printer, while boxes holds what the
// user was told. Both logs grow until cleared, so a test with several presses clears them in
// between wherever it counts afresh.
class ServiceToolsWindow : public MainWindowTest
{
protected:
    // The port is closed before the simulator stops, and the base fixture goes last. Both checks
    // matter because startWith() can end at a failed assertion before the window or the printer
    // exists.
    void TearDown() override
    {
        if (window != nullptr)
            ClosePortQuiet();
        if (printer)
            printer->stop();
        MainWindowTest::TearDown();
    }

    // The window started without a printer, then pointed at a simulated printer of the model and
    // generation, as a model application leaves it.
    void startWith(const char* model, int generation)
    {
        start();
        ASSERT_NE(window, nullptr);
        // A start-up timer still pending could fire while a test processes events and mix its work
        // with the commands under test.
        if (window->StartUpTimer)
            window->StartUpTimer->stop();
        printer = std::make_unique<sim::PrinterSimulator>(QLatin1String(model), generation);
        ASSERT_TRUE(printer->start(0));
        ClosePortQuiet();
        // The simulator's port string is read after start(), and any port opened under the earlier
        // setting is closed first.
        PortSetting = printer->portString();
        // The current model is held in two places, and both must name the same one; a test that
        // changes model later sets both again.
        ZumoVar->SetCurPrtName(QLatin1String(model));
        SetFtnCurrentModel(QLatin1String(model));
        ProtocolGeneration = generation;
        // Boxes raised during start-up are dropped, so a test can expect exactly one box from its
        // own press.
        boxes.clear();
    }

    // Returns the commands in the order logged, as raw bytes, so a comparison covers order,
    // quoting and line ends as well as the words.
    QList<QByteArray> sent() const
    {
        QList<QByteArray> out;
        for (const sim::LoggedUnit& u : printer->commands())
            out << u.unit.raw;
        return out;
    }
    static QByteArray cmd(const char* body) { return sim::commandPrefix() + body + "\r\n"; }
    // Looks expected texts up by key in the English language file, so most comparisons survive a
    // change of wording.
    QString en(const char* key) const { return lang(QStringLiteral("1033"), key); }

    std::unique_ptr<sim::PrinterSimulator> printer;
};

TEST_F(ServiceToolsWindow, StatusButtonShowsTheConditionsOfAV20Printer)
{
    startWith("qM5C", 1);
    printer->setWord("printer_status",
                     sim::statusBytes({sim::PrinterCondition::HeadOpen, sim::PrinterCondition::PaperOut}));
    ctl<QPushButton>("btnGetState")->click();
    EXPECT_EQ(ctl<QTextEdit>("REStatus")->toPlainText(), en("PState1") + QLatin1Char('\n') + en("PState3"));
    // The version is asked before the status even though the generation is already set, and both
    // go out in this order.
    EXPECT_EQ(sent(), QList<QByteArray>({cmd(R"(getval "printer_version")"), cmd(R"(getval "printer_status")")}));
    EXPECT_TRUE(ctl<QPushButton>("btnGetState")->isEnabled());
    EXPECT_EQ(PortIsOpen.load(), 0);
}

TEST_F(ServiceToolsWindow, AShortStatusReplyIsShownAsAReadError)
{
    startWith("qM5C", 1);
    // One byte with every bit set: the short length must decide, not the condition bits found in
    // it.
    printer->setWord("printer_status", QByteArray(1, char(0xFF)));
    ctl<QPushButton>("btnGetState")->click();
    EXPECT_EQ(ctl<QTextEdit>("REStatus")->toPlainText(), en("Lang_PState_ReadError"));
}

TEST_F(ServiceToolsWindow, InformationIsReadIntoEmptiedFieldsAndMissingOnesAreMarked)
{
    startWith("qM3N", 2);
    printer->setWord("mileage", "1000");
    // A leftover value, to show that a new read empties the field even when the printer has
    // nothing for it.
    ctl<QLineEdit>("txtCutTimes1")->setText(QStringLiteral("old"));
    ctl<QPushButton>("btnGetPrinterInfo")->click();
    EXPECT_EQ(ctl<QLineEdit>("txtVersion")->text(), QStringLiteral("1.00"));
    EXPECT_EQ(ctl<QLineEdit>("txtNO")->text(), QStringLiteral("SIM0000001"));
    // The reply 1000 is shown as 25.40, which is a factor of 0.0254 with two decimals.
    EXPECT_EQ(ctl<QLineEdit>("txtMileage1")->text(), QStringLiteral("25.40"));
    EXPECT_TRUE(ctl<QLineEdit>("txtCutTimes1")->text().isEmpty()) << "an earlier value does not stay";

    printer->setWord("serial_no", QByteArray());  // the printer says nothing
    ctl<QPushButton>("btnGetPrinterInfo")->click();
    EXPECT_EQ(ctl<QLineEdit>("txtVersion")->text(), QStringLiteral("1.00"));
    EXPECT_TRUE(ctl<QLineEdit>("txtNO")->text().isEmpty());
    EXPECT_EQ(ctl<QLineEdit>("txtNO")->placeholderText(), en("Lang_Info_NoReply"));
    // The mileage word is still set on the printer, yet its field is marked too: the missing
    // serial number affects more than its own field.
    EXPECT_EQ(ctl<QLineEdit>("txtMileage1")->placeholderText(), en("Lang_Info_NoReply"));
    EXPECT_TRUE(ctl<QPushButton>("btnGetPrinterInfo")->isEnabled());
}

TEST_F(ServiceToolsWindow, SerialNumberIsWrittenAndOnlyThenConfirmed)
{
    startWith("qM3N", 2);
    ctl<QLineEdit>("txtNO")->setText(QStringLiteral("AB12"));
    window->WriteSerialNo();
    // The restart follows the write, and one box confirms both, its two texts joined by a line
    // break.
    EXPECT_EQ(sent(), QList<QByteArray>({cmd(R"(setval "serial_no" "AB12")"), cmd(R"(do "reset_printer")")}));
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes().first().text, en("msgSSC") + QStringLiteral("\r\n") + en("msgSRP"));

    boxes.clear();
    printer->clearLog();
    // The value travels between double quotes, so a quote inside it would end it early. It is
    // refused before anything is sent.
    ctl<QLineEdit>("txtNO")->setText(QStringLiteral("AB\"12"));
    window->WriteSerialNo();
    EXPECT_TRUE(sent().isEmpty());
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes().first().kind, core::BoxKind::Error);
}

TEST_F(ServiceToolsWindow, TheAdvancedCalibrationButtonFollowsTheHideListOfThePageAdaptation)
{
    startWith("qM3N", 2);
    // With -1 the button is hidden; with 0, the first valid index, it is shown.
    // LayoutTestButtons() must run again after each change, since it applies the value.
    window->ModelInHideList = -1;
    window->LayoutTestButtons();
    // isVisibleTo() asks about the button relative to its panel, so the answer does not depend on
    // which page is showing.
    EXPECT_FALSE(ctl<QPushButton>("Button12")->isVisibleTo(ctl("pnlTestButtons")));
    window->ModelInHideList = 0;
    window->LayoutTestButtons();
    EXPECT_TRUE(ctl<QPushButton>("Button12")->isVisibleTo(ctl("pnlTestButtons")));
}

TEST_F(ServiceToolsWindow, ABlankSerialNumberIsNotSentAndThePressSaysSo)
{
    startWith("qM3N", 2);
    for (const char* blank : {"", "   "}) {
        boxes.clear();
        printer->clearLog();
        ctl<QLineEdit>("txtNO")->setText(QLatin1String(blank));
        ctl<QPushButton>("Button11")->click();
        // Waiting for the simulator to fall idle makes the empty log mean that nothing was sent,
        // not that it has yet to arrive.
        EXPECT_TRUE(printer->waitIdle(3000));
        EXPECT_TRUE(sent().isEmpty()) << '"' << blank << '"';
        ASSERT_EQ(boxes.boxes().size(), 1) << '"' << blank << '"';
        EXPECT_EQ(boxes.boxes().first().kind, core::BoxKind::Info);
        EXPECT_EQ(boxes.boxes().first().text, QStringLiteral("Enter a serial number first; nothing was sent."));
    }
}

TEST_F(ServiceToolsWindow, TheHeadTestsConfirmWhatWasSentOrSayItWasNot)
{
    startWith("qM3N", 2);
    window->LayoutTestButtons();
    ctl<QPushButton>("btnPrintModel")->click();
    // The click can return before the simulator has logged the command, so the log is read only
    // after this wait.
    ASSERT_TRUE(printer->waitForCommands(1, 2000));
    EXPECT_EQ(sent(), QList<QByteArray>({cmd(R"(do "tph_test_page")")}));
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes().first().kind, core::BoxKind::Info);
    EXPECT_EQ(boxes.boxes().first().text, en("Lang_Word_HeadTestSent"));
    // Pins the wording itself; the comparison above only shows that the box uses this key.
    EXPECT_EQ(en("Lang_Word_HeadTestSent"), QStringLiteral("The print head test was sent to the printer."));

    // The second head pattern confirms as well.
    boxes.clear();
    printer->clearLog();
    ctl<QPushButton>("Button13")->click();
    ASSERT_TRUE(printer->waitForCommands(1, 2000));
    EXPECT_EQ(sent(), QList<QByteArray>({cmd(R"(do "black_block")")}));
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes().first().text, en("Lang_Word_HeadTestSent"));

    // A printer that cannot be reached gets no confirmation: the open's own box says why.
    boxes.clear();
    // PortSetting still names the stopped simulator, so the next press fails at opening the port.
    printer->stop();
    ctl<QPushButton>("btnPrintModel")->click();
    ASSERT_FALSE(boxes.boxes().isEmpty());
    for (const auto& b : boxes.boxes())
        EXPECT_NE(b.text, en("Lang_Word_HeadTestSent"));
}

TEST_F(ServiceToolsWindow, TestButtonsSendTheirCommandsOrRefuseWithoutAGeneration)
{
    startWith("qM3N", 2);
    window->LayoutTestButtons();
    auto* config = ctl<QPushButton>("btnConfigPage");
    ASSERT_TRUE(config->isVisibleTo(ctl("pnlTestButtons")));
    config->click();
    ASSERT_TRUE(printer->waitForCommands(1, 2000));
    EXPECT_EQ(sent(), QList<QByteArray>({cmd(R"(do "configguration_page")")}));

    printer->clearLog();
    // Generation 0 stands for a printer whose generation is unknown: this button sends nothing and
    // shows an error.
    ProtocolGeneration = 0;
    ctl<QPushButton>("btnCalibrateSensor")->click();
    EXPECT_TRUE(sent().isEmpty());
    // The boxes were not cleared after the configuration page, so a count of one also shows that
    // its press raised none.
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes().first().text, en("FormDownloadFont_ErrIO"));
    EXPECT_EQ(PortIsOpen.load(), 0);
}

TEST_F(ServiceToolsWindow, TheTestProgramSwitchSendsWithoutAGenerationAndSaysSo)
{
    startWith("qM5C", 1);
    // Unlike the sensor calibration, this command goes out even with generation 0.
    ProtocolGeneration = 0;
    window->btnSwtToTstPgmClick();
    ASSERT_TRUE(printer->waitForCommands(1, 2000));
    EXPECT_EQ(sent(), QList<QByteArray>({cmd(R"(do "switch_test")")}));
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes().first().text, en("msgSRP"));

    boxes.clear();
    PortSetting = QStringLiteral("NET,127.0.0.1,1");
    window->btnSwtToTstPgmClick();
    ASSERT_FALSE(boxes.boxes().isEmpty());
    // Only the last box is compared, because opening the port may raise a box of its own first.
    EXPECT_EQ(boxes.boxes().last().text, en("_Err_WriteData"));
}

TEST_F(ServiceToolsWindow, TheTemplateOffsetButtonOpensItsDialogWithThePortClosed)
{
    startWith("DYY-11VKC", 1);
    window->LayoutTestButtons();
    auto* button = ctl<QPushButton>("Button19");
    ASSERT_TRUE(button->isVisibleTo(ctl("pnlTestButtons")));
    bool shown = false;
    bool portClosed = false;
    // Queued before the click, because the click does not return while the dialog is open. The
    // dialog's own event loop runs this, and closing the dialog lets the click finish; the
    // captured locals are still alive then.
    QTimer::singleShot(0, window, [&] {
        TForm12* dialog = TForm12::CurrentForm();
        shown = dialog != nullptr;
        portClosed = PortIsOpen.load() == 0;
        if (dialog != nullptr)
            dialog->close();
    });
    button->click();
    EXPECT_TRUE(shown);
    EXPECT_TRUE(portClosed);
    EXPECT_EQ(TForm12::CurrentForm(), nullptr);
}

TEST_F(ServiceToolsWindow, TheWindowHostsTheRawPageAndTheRfidFrame)
{
    startWith("qR5K", 2);
    EXPECT_NE(window->RawCommandPage.data(), nullptr);
    EXPECT_NE(qobject_cast<TfraRfidTest*>(window->RfidTestFrame.data()), nullptr);
    EXPECT_NE(ctl<QPushButton>("btnSend"), nullptr);
    window->AdaptRfidTestPage();
    EXPECT_TRUE(window->IsTabPageVisible(ctl("tabRfidTest")));
    ZumoVar->SetCurPrtName(QStringLiteral("qM3N"));
    SetFtnCurrentModel(QStringLiteral("qM3N"));
    // The tab does not follow a model change by itself; the page has to be adapted again.
    window->AdaptRfidTestPage();
    EXPECT_FALSE(window->IsTabPageVisible(ctl("tabRfidTest")));
}

TEST_F(ServiceToolsWindow, CyclicRawSendingLocksThePanelAndStopsWithTheWindow)
{
    startWith("qM5C", 1);
    TRawCommandPage* raw = window->RawCommandPage.data();
    ASSERT_NE(raw, nullptr);
    raw->findChild<QTextEdit*>(QStringLiteral("RE1"))->setPlainText(QStringLiteral("x"));
    raw->findChild<QCheckBox*>(QStringLiteral("chkRecycle"))->setChecked(true);
    raw->btnSendClick();
    // The send call returns while the repetition goes on, so the locked state can be checked here.
    ASSERT_TRUE(raw->CyclicSending());
    EXPECT_TRUE(window->IsLongActionRunning());
    EXPECT_FALSE(ctl("pnlPrinter")->isEnabled());
    // The checks below follow without a wait: by the time this returns, the sending has ended, the
    // panel is unlocked and the port is closed.
    window->StopWorkers();
    EXPECT_FALSE(raw->CyclicSending());
    EXPECT_FALSE(window->IsLongActionRunning());
    EXPECT_TRUE(ctl("pnlPrinter")->isEnabled());
    EXPECT_EQ(PortIsOpen.load(), 0);
}

}  // namespace
