// The main window's launchers against the simulator: the test grid's dialogs, help, the firmware-version check with the stand-in command library, and the developer menu.
#include "read_write_window_fixture.h"
#include "core/mdlGlobalVar.h"
#include "../debug_mode_for_test.h"
#include "../on_dialog.h"

#include "cmds_stub_paths.h"
#include "core/cmds_library.h"
#include "platform/shell_open.h"
#include "tools/calib_lang_dialogs.h"
#include "tools/dev_tools.h"
#include "tools/fw_check_dialogs.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace
{

using read_write_window_test::ReadWriteWindowTest;

// Registers an action to run on the next dialog of type T. Each test calls it before the step that
// opens the dialog, because the click or call returns only after the dialog has gone, and the
// checks follow straight after it.
template <typename T> void onDialog(std::function<void(T&)> action)
{
    test_dialogs::OnDialog<T>(std::move(action));
}

class LaunchersWindow : public ReadWriteWindowTest
{
protected:
    // Undoes what a test body may have installed. The text asker and the URL opener can hold
    // references to local variables of the finished test, so they are replaced with empty
    // functions before the fixture's own teardown runs. The environment variables belong to the
    // whole process and would otherwise reach the next test.
    void TearDown() override
    {
        SetDevTextAsker({});
        FreeTestMainForm();
        FreeCommandsForm();
        platform::setUrlOpener({});
        ReadWriteWindowTest::TearDown();
        qunsetenv("CMDS_STUB_FW");
        qunsetenv("CMDS_STUB_LOG");
    }

    // The stand-in command library beside the program (before start), answering `service`.
    void installCmdsStub(const char* service)
    {
        // A failing ASSERT leaves only this helper, which is why the caller wraps the call in
        // ASSERT_NO_FATAL_FAILURE. QFile::copy does not overwrite, so a library already lying in
        // that folder fails the test here.
        ASSERT_TRUE(QDir().mkpath(exe + QStringLiteral("PrtDll")));
        ASSERT_TRUE(QFile::copy(QStringLiteral(STUB_CMDS_FULL_PATH), exe + QLatin1String(kCmdsLibraryRelPath)));
        qputenv("CMDS_STUB_FW", service);
        qputenv("CMDS_STUB_LOG", (exe + QStringLiteral("calls.log")).toUtf8());
    }

    // Reads the log afresh on each call, one entry per line. A missing file gives an empty list,
    // so a library that was not called shows up as a failed expectation with no entries. Skipping
    // empty parts drops the piece after the last line break.
    QStringList stubCalls() const
    {
        QFile f(exe + QStringLiteral("calls.log"));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // Fires a menu action by its object name without opening the menu, so it also reaches items in
    // a menu that is not shown. QAction::trigger does nothing on a disabled action, so the checks
    // after the call must prove that something happened.
    void trigger(const char* item)
    {
        auto* a = window->findChild<QAction*>(QLatin1String(item));
        ASSERT_NE(a, nullptr) << item;
        a->trigger();
    }
};

TEST_F(LaunchersWindow, DisplayLanguageButtonOfTheTestPageOpensItsDialog)
{
    ASSERT_NO_FATAL_FAILURE(connectTo("qR5N", 1, {QStringLiteral("-Factory")}));
    window->ApplyCurPrtModel();
    auto* button = ctl<QPushButton>("btnDisplayLang");
    ASSERT_NE(button, nullptr);
    // The parent is checked because the button has to sit in the test page's own panel. isHidden
    // looks at the button's own flag, so the result does not depend on which page is in front.
    EXPECT_EQ(button->parentWidget()->objectName(), QStringLiteral("pnlTestButtons"));
    EXPECT_FALSE(button->isHidden());
    bool opened = false;
    onDialog<TfrmDisplayLang>([&opened](TfrmDisplayLang&) { opened = true; });
    button->click();
    EXPECT_TRUE(opened);
}

TEST_F(LaunchersWindow, AdvancedCalibrationOfAV10PrinterOpensItsDialog)
{
    ASSERT_NO_FATAL_FAILURE(connectTo("DX530C", 2));
    window->ApplyCurPrtModel();
    auto* button = ctl<QPushButton>("Button12");
    ASSERT_FALSE(button->isHidden());
    ASSERT_TRUE(button->isEnabled());
    // Applying the model may still be exchanging commands. Waiting for silence before clearing the
    // log keeps those commands out of the later check that no locat_learn was sent.
    ASSERT_TRUE(sim->waitIdle(3000));
    sim->clearLog();
    bool opened = false;
    onDialog<TForm3>([&opened](TForm3&) { opened = true; });
    button->click();
    EXPECT_TRUE(opened);
    // A V10 printer learns nothing before the dialog: the dialog sends the lengths itself.
    EXPECT_FALSE(units().contains(QStringLiteral("do locat_learn"))) << units().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(PortIsOpen.load(), 0);  // the port is given back once the dialog has gone
}

TEST_F(LaunchersWindow, HelpOpensTheHelpFileBesideTheProgram)
{
    // The file exists before start(), so the window is built with the help in place and the button
    // can be expected to be enabled.
    QFile help(exe + QStringLiteral("Help.chm"));
    ASSERT_TRUE(help.open(QIODevice::WriteOnly));
    help.write("help");
    help.close();
    ASSERT_NO_FATAL_FAILURE(start());
    QUrl opened;
    // The replacement opener records the address instead of launching a viewer, and returns true
    // to report success.
    platform::setUrlOpener([&opened](const QUrl& url) {
        opened = url;
        return true;
    });
    auto* button = ctl<QPushButton>("btnHelp");
    ASSERT_TRUE(button->isEnabled());
    button->click();
    EXPECT_EQ(opened, QUrl::fromLocalFile(QFileInfo(exe + QStringLiteral("Help.chm")).absoluteFilePath()));
}

// Follows both halves of the service's answer: the part behind the bar must arrive as the dialog's
// Link, the part before it in the field of the last released version. The printer is chosen as
// DX530A, but the service has to be asked for qR5A, the model code.
TEST_F(LaunchersWindow, FirmwareCheckAsksTheServiceForTheModelCodeAndOffersTheNewerVersion)
{
    ASSERT_NO_FATAL_FAILURE(installCmdsStub("9.99.99|https://fw.example/qR5A.bin"));
    ASSERT_NO_FATAL_FAILURE(connectTo("DX530A", 1));
    window->ApplyCurPrtModel();
    auto* check = ctl<QPushButton>("btnChkPrtFwVer");
    ASSERT_TRUE(check->isEnabled()) << check->toolTip().toStdString();
    // Both words get the same version after the model was applied, so the value shown later comes
    // from the read that the click causes, whichever of the two words it asks for.
    sim->setWord("version", "1.00.47");
    sim->setWord("printer_version", "1.00.47");
    QString offered;
    onDialog<TfrmCheckPrtFwVer>([&offered](TfrmCheckPrtFwVer& offer) { offered = offer.Link; });
    check->click();
    EXPECT_EQ(offered, QStringLiteral("https://fw.example/qR5A.bin"));
    EXPECT_EQ(ctl<QLineEdit>("edtPFwCurrVer")->text(), QStringLiteral("1.00.47"));
    EXPECT_EQ(ctl<QLineEdit>("txtVersion")->text(), QStringLiteral("1.00.47"));
    EXPECT_TRUE(ctl<QLineEdit>("edtPFwLastOutVer")->text().contains(QStringLiteral("9.99.99")));
    bool askedForCode = false;
    // A log entry starts with the function name and ends with the model code; the fields between
    // are not compared. The bar in both patterns prevents a match with a longer function name or a
    // longer code.
    for (const QString& call : stubCalls())
        askedForCode = askedForCode || (call.startsWith(QStringLiteral("Cmds_GetPrtFirmwareLastOutputInfo|")) &&
                                        call.endsWith(QStringLiteral("|qR5A")));
    EXPECT_TRUE(askedForCode) << stubCalls().join(QLatin1Char('\n')).toStdString();
}

// Here installCmdsStub is not called, so no library lies beside the program. The button must be
// disabled and carry the reason in its tip.
TEST_F(LaunchersWindow, WithoutTheCommandLibraryTheFirmwareCheckIsUnavailableAndSaysSo)
{
    ASSERT_NO_FATAL_FAILURE(connectTo("DX530A", 1));
    window->ApplyCurPrtModel();
    auto* check = ctl<QPushButton>("btnChkPrtFwVer");
    EXPECT_FALSE(check->isEnabled());
    EXPECT_EQ(check->toolTip(), lang(QStringLiteral("1033"), "Lang_FwCheckNoCmdsLib"));
}

TEST_F(LaunchersWindow, VersionDialogShowsTheSelectedModel)
{
    ASSERT_NO_FATAL_FAILURE(connectTo("qM5C", 1));
    window->ApplyCurPrtModel();
    sim->setWord("version", "1.00.47");
    sim->setWord("printer_version", "1.00.47");
    QString name;
    QString version;
    // The texts are copied while the dialog is alive; its edits cannot be read once
    // ShowCheckVerForm has returned.
    onDialog<TfrmCheckVer>([&](TfrmCheckVer& d) {
        name = d.findChild<QLineEdit*>(QStringLiteral("edtPrtName"))->text();
        version = d.findChild<QLineEdit*>(QStringLiteral("edtPFwCurrVer"))->text();
    });
    window->ShowCheckVerForm();
    EXPECT_EQ(name, QStringLiteral("qM5C"));
    EXPECT_EQ(version, QStringLiteral("1.00.47"));
}

TEST_F(LaunchersWindow, DeveloperMenuReadsAndWritesTheEthernetSwitch)
{
    ASSERT_NO_FATAL_FAILURE(connectTo("DX530C", 2));
    window->ApplyCurPrtModel();
    ASSERT_TRUE(sim->waitIdle(3000));
    sim->clearLog();
    boxes.clear();
    trigger("mitemNetSwitchGet");
    // The boxes are not cleared between the two actions, so the count runs on: one Info box after
    // the read, two after the write. The second one is therefore the write's confirmation.
    ASSERT_EQ(boxesOf(core::BoxKind::Info).size(), 1);
    EXPECT_EQ(boxesOf(core::BoxKind::Info).first().text, QStringLiteral("on"));
    trigger("mitemNetSwitchSetOff");
    const QStringList sent = settingCommands();
    EXPECT_TRUE(sent.contains(QStringLiteral("setval ethernet_switch off"))) << sent.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(sent.contains(QStringLiteral("do reset_printer"))) << sent.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(boxesOf(core::BoxKind::Info).size(), 2);
    EXPECT_EQ(PortIsOpen.load(), 0);
}

TEST_F(LaunchersWindow, InDebugModeTheEthernetSwitchItemsOfANumberedPrinterSendTheSwitchAndConfirm)
{
    ASSERT_NO_FATAL_FAILURE(connectTo("qM5C", 1));
    // Debug mode goes on before the model is applied, so that applying it already happens in that
    // mode. It is set back to 0 at the end because the cases here rely on it and later code should
    // not.
    SwitchOnDebugMode(*GlobalVar, root + QStringLiteral("/debug/"));
    window->ApplyCurPrtModel();
    ASSERT_TRUE(sim->waitIdle(3000));
    // On the numbered path the switch takes 1 and 0 (its option list's values), then the printer restarts.
    const struct {
        const char* item;
        QString setkey;
    } cases[] = {{"mitemNetSwitchSetOn", QStringLiteral("setkey 131 = 01")},
                 {"mitemNetSwitchSetOff", QStringLiteral("setkey 131 = 00")}};
    // Log and boxes are emptied for each case, so the comparison can demand exactly two commands
    // in this order: for "On" that is setkey 131 = 01, then the restart.
    for (const auto& c : cases) {
        sim->clearLog();
        boxes.clear();
        trigger(c.item);
        EXPECT_EQ(settingCommands(), (QStringList{c.setkey, QStringLiteral("do reset_printer")})) << c.item;
        ASSERT_EQ(boxesOf(core::BoxKind::Info).size(), 1) << c.item;
        EXPECT_EQ(boxesOf(core::BoxKind::Info).first().text, englishSetSuccess()) << c.item;
        EXPECT_TRUE(boxesOf(core::BoxKind::Error).isEmpty()) << c.item;
    }
    GlobalVar->DebugMode = 0;
}

TEST_F(LaunchersWindow, ADeveloperMenuReadThePrinterDoesNotAnswerSaysSo)
{
    ASSERT_NO_FATAL_FAILURE(connectTo("DX530C", 2));
    window->ApplyCurPrtModel();
    ASSERT_TRUE(sim->waitIdle(3000));
    // The fault is set after the connection has settled: the port still opens, but no reply comes.
    // This is a different failure from a stopped simulator, where the open itself fails.
    sim::Faults silent;
    silent.silent = true;
    sim->setFaults(silent);
    boxes.clear();
    trigger("mitemNetSwitchGet");
    // Answers are switched on again before the checks, since a failing ASSERT would leave the test
    // at once.
    sim->setFaults({});
    EXPECT_TRUE(boxesOf(core::BoxKind::Info).isEmpty());
    ASSERT_EQ(boxesOf(core::BoxKind::Error).size(), 1);
    EXPECT_EQ(boxesOf(core::BoxKind::Error).first().text, english("Lang_Word_ReadFailNoReply"));
    ClosePortQuiet();
}

TEST_F(LaunchersWindow, DeveloperMenuEthernetSwitchOnASilentPrinterReportsNoSuccess)
{
    ASSERT_NO_FATAL_FAILURE(connectTo("DX530C", 2));
    window->ApplyCurPrtModel();
    ASSERT_TRUE(sim->waitIdle(3000));
    sim->stop();  // nobody listens: the open fails
    boxes.clear();
    trigger("mitemNetSwitchSetOn");
    // A failed open may raise more than one error box, so the test asks for at least one, and for
    // no Info box that would claim success.
    EXPECT_TRUE(boxesOf(core::BoxKind::Info).isEmpty());
    EXPECT_FALSE(boxesOf(core::BoxKind::Error).isEmpty());
}

TEST_F(LaunchersWindow, DeveloperMenuSelectsAModelByNameOrSaysThereIsNone)
{
    ASSERT_NO_FATAL_FAILURE(start());
    // The asker replaces the input question. Its result has three cases in this test: a known
    // model name, a name that is not in the list, and an optional without a value, which means the
    // question was cancelled.
    SetDevTextAsker([](const QString&, const QString&, const QString&) { return std::optional<QString>(QStringLiteral("qR5N")); });
    trigger("mitemChangeCurPrtName");
    // The window and ZumoVar each hold the current model, and both must follow the choice.
    EXPECT_EQ(window->selectedModelText(), QStringLiteral("qR5N"));
    EXPECT_EQ(ZumoVar->GetCurPrtName(), QStringLiteral("qR5N"));
    boxes.clear();
    SetDevTextAsker([](const QString&, const QString&, const QString&) { return std::optional<QString>(QStringLiteral("NoSuchModel")); });
    trigger("mitemChangeCurPrtName");
    ASSERT_EQ(boxesOf(core::BoxKind::Info).size(), 1);
    EXPECT_EQ(boxesOf(core::BoxKind::Info).first().text, QStringLiteral("无此机型"));
    EXPECT_EQ(window->selectedModelText(), QStringLiteral("qR5N"));
    // A cancelled question changes nothing.
    SetDevTextAsker([](const QString&, const QString&, const QString&) { return std::optional<QString>(); });
    trigger("mitemChangeCurPrtName");
    EXPECT_EQ(window->selectedModelText(), QStringLiteral("qR5N"));
}

TEST_F(LaunchersWindow, DeveloperMenuStoresTheDefaultModel)
{
    ASSERT_NO_FATAL_FAILURE(start());
    QString offered;
    // The third argument is the text the question proposes. The first trigger stores qW5C; the
    // second must propose it, which shows that the stored value is read back. The first proposal
    // is overwritten and not checked.
    SetDevTextAsker([&offered](const QString&, const QString&, const QString& def) {
        offered = def;
        return std::optional<QString>(QStringLiteral("qW5C"));
    });
    trigger("mitemSetDefPrt");
    EXPECT_EQ(ZumoVar->ReadPrtInfoValue(ZumoVar->PrtInfoT1Section, ZumoVar->DefPrtKey), QStringLiteral("qW5C"));
    trigger("mitemSetDefPrt");
    EXPECT_EQ(offered, QStringLiteral("qW5C"));
}

TEST_F(LaunchersWindow, DeveloperMenuOpensTheTestWindowOnceAndTheConverter)
{
    ASSERT_NO_FATAL_FAILURE(start());
    trigger("mitemFrmTestMain");
    TfrmTestMain* first = TestMainForm();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isVisible());
    // Triggering the item again must give the same pointer, meaning the existing window is reused.
    // The converter is checked the same way below.
    trigger("mitemFrmTestMain");
    EXPECT_EQ(TestMainForm(), first);
    trigger("mitemFrmByte2Str");
    ASSERT_TRUE(ZumoVar->Byte2StrForm);
    EXPECT_TRUE(ZumoVar->Byte2StrForm->isVisible());
    QWidget* converter = ZumoVar->Byte2StrForm.get();
    trigger("mitemFrmByte2Str");
    EXPECT_EQ(ZumoVar->Byte2StrForm.get(), converter);
}

TEST_F(LaunchersWindow, DeveloperMenuPortItemsKeepTheOpenFlagTrue)
{
    ASSERT_NO_FATAL_FAILURE(connectTo("qM5C", 1));
    window->ApplyCurPrtModel();
    ASSERT_TRUE(sim->waitIdle(3000));
    trigger("mitemPortOpen");
    // LastEscResult is 0 after a successful open. PortIsOpen uses -1 for open and 0 for closed, so
    // compare with these values and do not expect 1.
    EXPECT_EQ(LastEscResult.load(), 0);
    EXPECT_EQ(PortIsOpen.load(), -1);
    // The read buffer is cleared while the port is open, hence between opening and closing.
    trigger("mitemClearReadBuffer_1");
    trigger("mitemPortClose");
    EXPECT_EQ(PortIsOpen.load(), 0);
}

} // namespace

