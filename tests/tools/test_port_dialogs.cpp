// Tests of the network, parallel and serial port dialogs: what OK stores, what Cancel keeps, which devices
// they offer.
#include "../private_folders_test.h"
#include "core/mdlGlobal.h"
#include "core/mdlGlobalVar.h"
#include "core/text_provider.h"
#include "platform/ini_file.h"
#include "platform/printer_link.h"
#include "platform/registry.h"
#include "printer/mdlDevPrt.h"
#include "printer/mdlZumoVar.h"
#include "tools/port_dialogs.h"

#include <QClipboard>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <memory>

namespace
{

// Drives the network, parallel and serial port dialogs as a user would and checks what each leaves
// behind. A value goes from the edits through OK into the kind's own setting, PortSetting, the
// printer object's PortName and the model's entry in an ini file, and PortIsOpen drops to 0; a
// refusal or Cancel must leave these alone. The dialogs and settings are globals, so each test
// creates the dialogs after SetUp and TearDown frees them. SetPortKeyPrefix has to come before OK
// where the stored entry is read back under this model name. Filling happens on showing, so
// settings and device nodes must be ready before show().
const QString kModel = QStringLiteral("qM5C");

class PortDialogsTest : public PrivateFoldersTest
{
protected:
    // Prepares folders, language texts and the global objects in the order they build on each
    // other: GlobalVar first, then ZumoVar with its DevPrt. The dialogs are left to the tests,
    // which may want to change a setting or add a node first.
    void SetUp() override
    {
        PrivateFoldersTest::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function, so it has to be asked
        // for here before root is used.
        if (HasFatalFailure())
            return;
        devices = root + QStringLiteral("/dev");
        ASSERT_TRUE(QDir().mkpath(devices + QStringLiteral("/serial/by-id")));
        printer_link::setDeviceFolder(devices.toStdString());
        const QString language = QStringLiteral(PU_SOURCE_DIR "/resources/UtilityLanguage_1033.ini");
        // Texts come from the shipped English file, which lets the tests compare with the real
        // wording. The path is captured by value because the provider is called long after this
        // function has returned.
        core::setLangTextProvider([language](const QString& key) {
            return platform::IniFile(language).readString(QStringLiteral("1033"), key);
        });
        writeFile(exe + QStringLiteral("Option.ini"), "[Option]\r\nToolType=Velka\r\nOemCo=Velka_Velka\r\n");
        CreateGlobalVar(0, 0);
        ASSERT_NE(GlobalVar, nullptr);
        GlobalVar->SelectEdition(QStringLiteral("Velka"), QStringLiteral("Velka_Velka"));
        CreateZumoVar();
        ASSERT_NE(ZumoVar, nullptr);
        ASSERT_NE(ZumoVar->DevPrt, nullptr);
        // A start value other than 0 makes the effect visible: OK has to set 0, and after Cancel
        // or a refusal the -1 must still be there.
        PortIsOpen = -1; // as after an exchange that left the port open
    }

    // Takes down in the reverse order of the set-up, the dialogs before the objects they write to.
    // The text provider and the device folder are process-wide, so they are put back or the next
    // test would look into a folder that is gone.
    void TearDown() override
    {
        FreePortSettingDialogs();
        FreeZumoVar();
        FreeGlobalVar();
        core::setLangTextProvider({});
        printer_link::setDeviceFolder(std::string());
        PrivateFoldersTest::TearDown();
    }

    void node(const QString& name)
    {
        QFile f(devices + u'/' + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << name.toStdString();
    }

    // Reads the entry "qM5C_LastPrtPort" through a new IniFile, so it shows what was really stored
    // and not a value held by a dialog. It is empty as long as nothing was stored for the model.
    QString lastPort() const
    {
        return platform::IniFile(ZumoVar->SysPmFile)
            .readString(QStringLiteral("SysPm_LastPrtPort"), kModel + QStringLiteral("_LastPrtPort"));
    }

    // Finds a widget by object name and type. It uses EXPECT because ASSERT cannot stand in a
    // function that returns a value; a wrong name is therefore reported first, and the null
    // pointer still goes to the caller.
    template <typename T = QWidget> static T* child(QWidget* dialog, const char* name)
    {
        auto* w = dialog->findChild<T*>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    // Shows the dialog (its show event fills it) without a nested event loop.
    static void show(QDialog* dialog)
    {
        dialog->show();
        QCoreApplication::processEvents();
    }

    QString devices;
};

TEST_F(PortDialogsTest, NetworkOkWithTheDesignValuesStoresTheStringEverywhere)
{
    // No network port known anywhere: the edits keep their design values.
    PortSetting = QStringLiteral("USB");
    // With PortSetting on USB and this one empty, no source is left from which the dialog could
    // fill its edits.
    NetPortSetting.clear();
    CreatePortSettingDialogs(nullptr);
    frmNetSet->SetPortKeyPrefix(kModel);
    show(frmNetSet);
    EXPECT_EQ(frmNetSet->windowTitle(), QStringLiteral("Network port"));
    EXPECT_EQ(child<QPushButton>(frmNetSet, "btnIPOK")->text(), QStringLiteral("OK"));
    child<QPushButton>(frmNetSet, "btnIPOK")->click();

    // The edits held 10, 0, 20, 222 and port 9100, and nothing was typed, so this string is made
    // of the design values alone.
    const QString expected = QStringLiteral("NET,10.0.20.222,9100");
    EXPECT_EQ(frmNetSet->result(), QDialog::Accepted);
    EXPECT_EQ(NetPortSetting, expected);
    EXPECT_EQ(PortSetting, expected);
    EXPECT_EQ(ZumoVar->DevPrt->PortName, expected);
    EXPECT_EQ(lastPort(), expected);
    EXPECT_EQ(PortIsOpen.load(), 0) << "the next exchange opens the new port";
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

TEST_F(PortDialogsTest, NetworkEditsTakeDigitsOnlyAndTheSimulatorAddressIsTyped)
{
    CreatePortSettingDialogs(nullptr);
    frmNetSet->SetPortKeyPrefix(kModel);
    show(frmNetSet);
    const char* names[] = {"txtIP1", "txtIP2", "txtIP3", "txtIP4"};
    // Each entry mixes the wanted digits with a key that must be dropped: "1a27" leaves 127, "0-"
    // and "0 " leave 0, and "x1" leaves 1, together 127.0.0.1.
    const char* typed[] = {"1a27", "0-", "0 ", "x1"};
    for (int i = 0; i < 4; ++i) {
        auto* e = child<QLineEdit>(frmNetSet, names[i]);
        // Select all, then type over it: the shortcut acts on the edit, the letters are dropped.
        QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(e, QLatin1String(typed[i]));
    }
    // Tab goes on to the next edit, as in every dialog.
    auto* first = child<QLineEdit>(frmNetSet, "txtIP1");
    // Tab is also a key press that the digit filter sees. If the filter swallowed it, the focus
    // would stay in the first edit.
    first->setFocus();
    QTest::keyClick(first, Qt::Key_Tab);
    EXPECT_FALSE(first->hasFocus());
    EXPECT_TRUE(child<QLineEdit>(frmNetSet, "txtIP2")->hasFocus());
    auto* port = child<QLineEdit>(frmNetSet, "edtSubnetMask");
    // setText does not pass through the key filter, so the blanks really stand in the edit and OK
    // has to trim them.
    port->setText(QStringLiteral(" 9100 ")); // as a paste would leave it before the trim
    EXPECT_EQ(frmNetSet->fields().a, QStringLiteral("127"));
    frmNetSet->btnIPOKClick();
    EXPECT_EQ(NetPortSetting, QStringLiteral("NET,127.0.0.1,9100"));
    EXPECT_EQ(lastPort(), QStringLiteral("NET,127.0.0.1,9100"));
}

TEST_F(PortDialogsTest, NetworkWithoutAPortNumberSaysSoAndChangesNothing)
{
    CreatePortSettingDialogs(nullptr);
    frmNetSet->SetPortKeyPrefix(kModel);
    show(frmNetSet);
    child<QLineEdit>(frmNetSet, "edtSubnetMask")->clear();
    // Taken after the showing, so the comparison below covers what OK does and nothing else.
    const QString before = NetPortSetting;
    frmNetSet->btnIPOKClick();
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes().first().kind, core::BoxKind::Error);
    EXPECT_TRUE(frmNetSet->isVisible()) << "the dialog stays open";
    EXPECT_EQ(NetPortSetting, before);
    EXPECT_TRUE(lastPort().isEmpty());
    EXPECT_EQ(PortIsOpen.load(), -1);
}

TEST_F(PortDialogsTest, NetworkCancelChangesNothingAndTheNextShowingShowsThePortInUse)
{
    CreatePortSettingDialogs(nullptr);
    show(frmNetSet);
    child<QLineEdit>(frmNetSet, "txtIP1")->setText(QStringLiteral("127"));
    child<QPushButton>(frmNetSet, "btnIPCancel")->click();
    // This is the value the setting has after SetUp. It names no port number, and its first part
    // is the 192 expected on the next showing.
    EXPECT_EQ(NetPortSetting, QStringLiteral("NET,192.168.0.33"));
    EXPECT_EQ(PortIsOpen.load(), -1);
    show(frmNetSet);
    EXPECT_EQ(child<QLineEdit>(frmNetSet, "txtIP1")->text(), QStringLiteral("192")) << "the cancelled text is gone";
}

// The address as it was set before: the model's remembered port first, else the port in use, else the network
// default.
TEST_F(PortDialogsTest, NetworkOpensAtTheModelsCurrentPort)
{
    CreatePortSettingDialogs(nullptr);
    frmNetSet->SetPortKeyPrefix(kModel);
    PortSetting = QStringLiteral("NET,127.0.0.2,9101");
    show(frmNetSet);
    // Nothing is remembered for the model yet, so the port in use fills the edits, including its
    // 9101.
    EXPECT_EQ(frmNetSet->fields(), (NetPortFields{"127", "0", "0", "2", "9101"}));
    frmNetSet->hide();

    ASSERT_TRUE(ZumoVar->WriteSysPmValue(QStringLiteral("SysPm_LastPrtPort"), kModel + QStringLiteral("_LastPrtPort"),
                                         QStringLiteral("NET,127.0.0.1,9199")));
    show(frmNetSet);
    EXPECT_EQ(frmNetSet->fields(), (NetPortFields{"127", "0", "0", "1", "9199"}));
    // show() on a visible dialog sends no show event. Without hiding it first, the edits would not
    // be filled again.
    frmNetSet->hide();

    // Another kind in use and none remembered: the network default.
    ASSERT_TRUE(ZumoVar->WriteSysPmValue(QStringLiteral("SysPm_LastPrtPort"), kModel + QStringLiteral("_LastPrtPort"),
                                         QStringLiteral("USB")));
    PortSetting = QStringLiteral("USB");
    // The remembered entry and the port in use both say USB and hold no address, which leaves this
    // setting as the last source.
    NetPortSetting = QStringLiteral("NET,127.0.0.3,9102");
    show(frmNetSet);
    EXPECT_EQ(frmNetSet->fields(), (NetPortFields{"127", "0", "0", "3", "9102"}));
}

// Keys typed into the edits, each to the edit that has the focus, as a user types.
static void typeIntoFocus(QWidget* dialog, const QString& text)
{
    // Asks for the focus again before each key. That is what lets a dot move the typing on: the
    // digit after it goes to the edit that has the focus by then.
    for (const QChar c : text) {
        QWidget* target = dialog->focusWidget();
        ASSERT_NE(target, nullptr);
        QTest::keyClick(target, c.toLatin1());
    }
}

TEST_F(PortDialogsTest, NetworkTypedAddressMovesOnAtEachDot)
{
    CreatePortSettingDialogs(nullptr);
    frmNetSet->SetPortKeyPrefix(kModel);
    show(frmNetSet);
    auto* first = child<QLineEdit>(frmNetSet, "txtIP1");
    first->setFocus();
    first->selectAll();
    // 127 goes into the first edit, each dot moves on, and the final 1 lands in the fourth. The
    // digits must replace what the next edits held, or the parts would not come out as exactly 0,
    // 0 and 1.
    typeIntoFocus(frmNetSet, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(frmNetSet->fields().a, QStringLiteral("127"));
    EXPECT_EQ(frmNetSet->fields().b, QStringLiteral("0"));
    EXPECT_EQ(frmNetSet->fields().c, QStringLiteral("0"));
    EXPECT_EQ(frmNetSet->fields().d, QStringLiteral("1"));
    EXPECT_TRUE(child<QLineEdit>(frmNetSet, "txtIP4")->hasFocus());
    // A dot in the last edit goes nowhere and types nothing.
    typeIntoFocus(frmNetSet, QStringLiteral("."));
    EXPECT_EQ(frmNetSet->fields().d, QStringLiteral("1"));
    auto* port = child<QLineEdit>(frmNetSet, "edtSubnetMask");
    port->setFocus();
    // Selects the old number so that the typed digits replace it and are not added to it.
    port->selectAll();
    typeIntoFocus(frmNetSet, QStringLiteral("9199"));
    frmNetSet->btnIPOKClick();
    EXPECT_TRUE(boxes.boxes().isEmpty());
    EXPECT_EQ(NetPortSetting, QStringLiteral("NET,127.0.0.1,9199"));
    EXPECT_EQ(lastPort(), QStringLiteral("NET,127.0.0.1,9199"));
}

TEST_F(PortDialogsTest, NetworkPastedAddressFillsAllFourEdits)
{
    CreatePortSettingDialogs(nullptr);
    show(frmNetSet);
    QGuiApplication::clipboard()->setText(QStringLiteral(" 127.0.0.1 "));
    // Some platform plugins do not give back what was put on the clipboard. Reading it back first
    // tells that case from a paste that fails.
    if (QGuiApplication::clipboard()->text() != QStringLiteral(" 127.0.0.1 "))
        GTEST_SKIP() << "no clipboard on this platform";
    auto* second = child<QLineEdit>(frmNetSet, "txtIP2");
    second->setFocus();
    QTest::keyClick(second, Qt::Key_V, Qt::ControlModifier);
    // The paste went into the second edit, yet the address is spread from the first edit on, with
    // its outer blanks dropped. It carries no port number, so 9100 stays.
    EXPECT_EQ(frmNetSet->fields(), (NetPortFields{"127", "0", "0", "1", "9100"}));
    // Text that is not an address pastes as digits only, into the one edit.
    QGuiApplication::clipboard()->setText(QStringLiteral("12"));
    second->selectAll();
    QTest::keyClick(second, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(frmNetSet->fields().b, QStringLiteral("12"));
    // Three parts make no address, and the points keep it from being plain digits, so the 12 from
    // the paste before must survive although it was selected.
    QGuiApplication::clipboard()->setText(QStringLiteral("1.2.3"));
    second->selectAll();
    QTest::keyClick(second, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(frmNetSet->fields().b, QStringLiteral("12")) << "not an address and not digits: refused";
}

TEST_F(PortDialogsTest, NetworkAddressPastedFromTheEditsMenuFillsAllFourEdits)
{
    CreatePortSettingDialogs(nullptr);
    show(frmNetSet);
    QGuiApplication::clipboard()->setText(QStringLiteral("127.0.0.9"));
    if (QGuiApplication::clipboard()->text() != QStringLiteral("127.0.0.9"))
        GTEST_SKIP() << "no clipboard on this platform";
    auto* first = child<QLineEdit>(frmNetSet, "txtIP1");
    bool pasted = false;
    // Has to be queued before the menu is opened. The result is checked right after sendEvent
    // returns, so the timer must fire while the menu is still running its own event loop.
    QTimer::singleShot(0, [&pasted] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        // Without an open menu nothing is pasted, and the ASSERT on pasted reports it.
        if (menu == nullptr)
            return;
        for (QAction* action : menu->actions()) {
            // Qt puts the shortcut after a tab in the action's text, such as "Paste", tab,
            // "Ctrl+V". Matching that ending finds the action whatever language its name is in.
            const QString keys = u'\t' + QKeySequence(QKeySequence::Paste).toString(QKeySequence::NativeText);
            if (action->text().endsWith(keys)) {
                action->trigger();
                pasted = true;
            }
        }
        // Closing the menu ends its loop; otherwise sendEvent would not return and the test would
        // hang.
        menu->close();
    });
    // The event takes the point twice, in the edit's own coordinates and in those of the screen.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2), first->mapToGlobal(QPoint(2, 2)));
    QCoreApplication::sendEvent(first, &event);
    ASSERT_TRUE(pasted) << "the edit's menu offers its paste";
    EXPECT_EQ(frmNetSet->fields(), (NetPortFields{"127", "0", "0", "9", "9100"}));
}

// One refused address: the texts put into the edits and the message expected for them. The name
// only labels a failure through SCOPED_TRACE.
struct BadAddressCase {
    const char* name;
    NetPortFields fields;
    const char* text;  // the box text, typed from the shipped English file
};

TEST_F(PortDialogsTest, NetworkAddressPartsAboveTwoFiftyFiveOrEmptyAreRefusedBeforeAnythingIsStored)
{
    // Each case has exactly one bad part, so the number in the message, counted from 1 at the
    // left, shows which edit was blamed. 256 is the first value above the range, and like 300 it
    // has three digits, so a limit on length alone would let both through.
    const BadAddressCase cases[] = {
        {"first part 300", {"300", "0", "0", "1", "9199"}, "Part 1 of the IP address must be a number from 0 to 255."},
        {"second part empty", {"127", "", "0", "1", "9199"}, "Part 2 of the IP address must be a number from 0 to 255."},
        {"fourth part 256", {"127", "0", "0", "256", "9199"}, "Part 4 of the IP address must be a number from 0 to 255."},
    };
    CreatePortSettingDialogs(nullptr);
    frmNetSet->SetPortKeyPrefix(kModel);
    const char* names[] = {"txtIP1", "txtIP2", "txtIP3", "txtIP4"};
    for (const BadAddressCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the box of the case before, so that a count of 1 means this case's box.
        boxes.clear();
        show(frmNetSet);
        // Brings the four parts into the order of names, so that the index i means the same edit
        // in both arrays.
        const QString parts[] = {c.fields.a, c.fields.b, c.fields.c, c.fields.d};
        for (int i = 0; i < 4; ++i)
            child<QLineEdit>(frmNetSet, names[i])->setText(parts[i]);
        child<QLineEdit>(frmNetSet, "edtSubnetMask")->setText(c.fields.port);
        const QString before = NetPortSetting;
        frmNetSet->btnIPOKClick();
        ASSERT_EQ(boxes.boxes().size(), 1);
        EXPECT_EQ(boxes.boxes().first().kind, core::BoxKind::Error);
        EXPECT_EQ(boxes.boxes().first().text, QString::fromUtf8(c.text));
        EXPECT_TRUE(frmNetSet->isVisible()) << "the dialog stays open";
        EXPECT_EQ(NetPortSetting, before);
        // USB is the value from SetUp. A dialog that stored first and checked afterwards would
        // have changed it.
        EXPECT_EQ(PortSetting, QStringLiteral("USB"));
        EXPECT_TRUE(lastPort().isEmpty());
        EXPECT_EQ(PortIsOpen.load(), -1);
        // The refused dialog is still open. It must be hidden so that the next show() fills the
        // edits afresh and no bad part is left from this case.
        frmNetSet->hide();
    }
    // 255 and 0 are numbers of the range.
    show(frmNetSet);
    // Only the two outer parts are set, to both ends of the range; the middle ones keep what the
    // showing filled in.
    frmNetSet->findChild<QLineEdit*>(QStringLiteral("txtIP1"))->setText(QStringLiteral("255"));
    frmNetSet->findChild<QLineEdit*>(QStringLiteral("txtIP4"))->setText(QStringLiteral("0"));
    boxes.clear();
    frmNetSet->btnIPOKClick();
    EXPECT_TRUE(boxes.boxes().isEmpty());
    // left(8) takes exactly "NET,255.", so this proves that the address was stored without fixing
    // the parts that were not typed.
    EXPECT_EQ(lastPort().left(8), QStringLiteral("NET,255."));
}

TEST_F(PortDialogsTest, ParallelListsThePortsThatExistAndAlwaysShowsTheFirst)
{
    // The node numbers start at 0 and the port names at 1: lp0 is offered as LPT1 and lp1 as LPT2.
    node(QStringLiteral("lp0"));
    node(QStringLiteral("lp1"));
    CreatePortSettingDialogs(nullptr);
    frmLPTSet->SetPortKeyPrefix(kModel);
    show(frmLPTSet);
    auto* list = child<QComboBox>(frmLPTSet, "cbbLPT");
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->currentText(), QStringLiteral("LPT1"));
    list->setCurrentIndex(1);
    child<QPushButton>(frmLPTSet, "btnOK")->click();
    EXPECT_EQ(LptPortSetting, QStringLiteral("LPT2"));
    EXPECT_EQ(PortSetting, QStringLiteral("LPT2"));
    EXPECT_EQ(lastPort(), QStringLiteral("LPT2"));
    EXPECT_EQ(PortIsOpen.load(), 0);

    // The list still stood on LPT2 when the dialog closed, so LPT1 here shows that the choice is
    // not carried over, unlike in the serial dialog.
    show(frmLPTSet);
    EXPECT_EQ(list->currentText(), QStringLiteral("LPT1")) << "every showing selects the first port";
}

// SetUp makes no lp node, so the list stays empty. The dialog has to explain this in its note, as
// there is nothing to choose.
TEST_F(PortDialogsTest, WithoutAParallelPortTheDialogSaysSoAndOkIsDisabled)
{
    CreatePortSettingDialogs(nullptr);
    show(frmLPTSet);
    EXPECT_EQ(child<QComboBox>(frmLPTSet, "cbbLPT")->count(), 0);
    EXPECT_FALSE(child<QPushButton>(frmLPTSet, "btnOK")->isEnabled());
    auto* note = child<QLabel>(frmLPTSet, "lblPortNote");
    EXPECT_TRUE(note->isVisible());
    EXPECT_EQ(note->text(), core::langText(QStringLiteral("FormLPT_NoDevice")));
}

TEST_F(PortDialogsTest, SerialOkBuildsTheStringAndWritesThePortDefaultsToTheRegistry)
{
    node(QStringLiteral("ttyS0"));
    node(QStringLiteral("ttyUSB0"));
    CreatePortSettingDialogs(nullptr);
    frmRS232Set->SetPortKeyPrefix(kModel);
    show(frmRS232Set);
    auto* port = child<QComboBox>(frmRS232Set, "cbbComNO");
    ASSERT_EQ(port->count(), 2);
    // ttyUSB0 was created second but is listed first, since adapters come before built-in ports.
    // The item's data holds the full path, which is what goes into the port string; the visible
    // text may say more.
    EXPECT_EQ(port->currentData().toString(), devices + QStringLiteral("/ttyUSB0"));
    // The defaults: 115200, 8 data bits, no parity, 1 stop bit, RTS/CTS.
    EXPECT_EQ(child<QComboBox>(frmRS232Set, "cbbBaudRate")->currentText(), QStringLiteral("115200"));
    EXPECT_EQ(child<QComboBox>(frmRS232Set, "cbbFlowControl")->currentText(), QStringLiteral("RTS/CTS"));
    EXPECT_EQ(child<QComboBox>(frmRS232Set, "cbbParity")->currentText(), QStringLiteral("None"));

    port->setCurrentIndex(1); // ttyS0
    child<QComboBox>(frmRS232Set, "cbbBaudRate")->setCurrentText(QStringLiteral("9600"));
    // Parity and flow control are chosen by index because their texts are translated. Index 2
    // stands for even parity, and index 2 of the flow list for XON/XOFF.
    child<QComboBox>(frmRS232Set, "cbbParity")->setCurrentIndex(2);
    child<QComboBox>(frmRS232Set, "cbbDataBits")->setCurrentText(QStringLiteral("7"));
    child<QComboBox>(frmRS232Set, "cbbStopBits")->setCurrentText(QStringLiteral("2"));
    child<QComboBox>(frmRS232Set, "cbbFlowControl")->setCurrentIndex(2);
    child<QPushButton>(frmRS232Set, "btnOK")->click();

    const QString ttyS0 = devices + QStringLiteral("/ttyS0");
    // The order is device, rate, parity, data bits, stop bits, flow control, with e for even
    // parity and x for XON/XOFF. All five options differ from the defaults, so a choice that was
    // ignored would show.
    const QString expected = ttyS0 + QStringLiteral(",9600,e,7,2,x");
    EXPECT_EQ(ComPortSetting, expected);
    EXPECT_EQ(PortSetting, expected);
    EXPECT_EQ(ZumoVar->DevPrt->PortName, expected);
    EXPECT_EQ(lastPort(), expected);
    EXPECT_EQ(PortIsOpen.load(), 0);
    // The device path is the name of the value, and its content is the port string without the
    // path and the comma after it.
    EXPECT_EQ(platform::readRegistryString(QLatin1String(kSerialPortsRegistryKey), ttyS0),
              QStringLiteral("9600,e,7,2,x"));
    EXPECT_TRUE(platform::registryFilePath().startsWith(data))
        << "the registry stand-in lies in the private folder";
}

// Unlike the network dialog, this one keeps changed choices after Cancel, but only in its own
// lists: the port setting and PortIsOpen stay as they were.
TEST_F(PortDialogsTest, SerialCancelKeepsTheChangedChoicesForTheNextShowing)
{
    node(QStringLiteral("ttyS0"));
    node(QStringLiteral("ttyS1"));
    CreatePortSettingDialogs(nullptr);
    show(frmRS232Set);
    child<QComboBox>(frmRS232Set, "cbbComNO")->setCurrentIndex(1);
    child<QComboBox>(frmRS232Set, "cbbBaudRate")->setCurrentText(QStringLiteral("19200"));
    child<QPushButton>(frmRS232Set, "btnCancel")->click();
    EXPECT_EQ(ComPortSetting, QStringLiteral("COM,BAUDRATE_9600"));
    EXPECT_EQ(PortIsOpen.load(), -1);

    node(QStringLiteral("ttyACM0")); // a device plugged in meanwhile comes first but does not take the choice
    show(frmRS232Set);
    // The new node moves ttyS1 from index 1 to index 2. The choice therefore has to be found again
    // by its path; keeping the index would select ttyS0.
    EXPECT_EQ(child<QComboBox>(frmRS232Set, "cbbBaudRate")->currentText(), QStringLiteral("19200"));
    EXPECT_EQ(child<QComboBox>(frmRS232Set, "cbbComNO")->currentData().toString(),
              devices + QStringLiteral("/ttyS1"));
}

TEST_F(PortDialogsTest, ASerialDeviceTheUserMayNotOpenSaysWhichGroupToJoin)
{
    node(QStringLiteral("ttyUSB0"));
    node(QStringLiteral("ttyS0"));
    CreatePortSettingDialogs(nullptr);
    // Only the access checks are replaced; the nodes still come from the folder made in SetUp. The
    // source must be set before the showing, which is when the list is filled.
    PortDeviceSource source;
    source.access.canOpen = [](const QString& path) { return !path.endsWith(QLatin1String("ttyUSB0")); };
    source.access.groupOf = [](const QString&) { return QStringLiteral("dialout"); };
    frmRS232Set->SetDeviceSource(source);
    show(frmRS232Set);
    auto* note = child<QLabel>(frmRS232Set, "lblPortNote");
    EXPECT_TRUE(note->isVisible());
    EXPECT_TRUE(note->text().contains(QStringLiteral("\"dialout\""))) << note->text().toStdString();
    EXPECT_TRUE(note->text().contains(devices + QStringLiteral("/ttyUSB0")));
    // Changing the choice has to update the note at once, without another showing.
    child<QComboBox>(frmRS232Set, "cbbComNO")->setCurrentIndex(1);
    EXPECT_FALSE(note->isVisible()) << "ttyS0 opens";
}

TEST_F(PortDialogsTest, WithoutASerialPortTheDialogSaysSoAndOkIsDisabled)
{
    CreatePortSettingDialogs(nullptr);
    show(frmRS232Set);
    EXPECT_FALSE(child<QPushButton>(frmRS232Set, "btnOK")->isEnabled());
    EXPECT_EQ(child<QLabel>(frmRS232Set, "lblPortNote")->text(),
              core::langText(QStringLiteral("FormCOM_NoDevice")));
    // A disabled button cannot be clicked, so the handler is called directly: it must refuse by
    // itself when there is no port and leave the setting at its start value.
    frmRS232Set->btnOKClick();
    EXPECT_EQ(ComPortSetting, QStringLiteral("COM,BAUDRATE_9600"));
}

} // namespace
