// The settings pages after the basic one in the main window: refusals before the port opens, masked passwords, editing states.
#include "read_write_window_fixture.h"

#include "sim_other_pages.h"
#include "sim_store.h"

#include "mainwindow/pages/eth_page.h"
#include "mainwindow/pages/other_pages.h"
#include "mainwindow/pages/wlan_page.h"
#include "mainwindow/frm_SetTool_other_pages.h"
#include "mainwindow/pages/page_common.h"
#include "core/mdlConstLangVar.h"
#include "core/text_provider.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace
{

using namespace read_write_window_test;

// Adds nothing to ReadWriteWindowTest. It gives the tests here a suite name of their own, and the
// two parameterised fixtures below derive from it, so they use the same connect, read and write
// helpers.
class OtherPagesWindow : public ReadWriteWindowTest
{
};

TEST_F(OtherPagesWindow, TheDplRowsShowTheirRangesAndTheUserCodeEditsHoldAByteInDecimalOrAsThePrinterNamesIt)
{
    connectTo("qM5C", 1);
    for (const char* hint : {"lblDColumnOffsetRangeTip", "lblDRowOffsetRangeTip"}) {
        auto* label = ctl<QLabel>(hint);
        ASSERT_NE(label, nullptr) << hint;
        // The two comparisons work together: the first ties the label to the entry of language
        // table 1033, the second fixes the wording. A changed table entry therefore fails the
        // second check even though label and table still agree.
        EXPECT_EQ(label->text(), lang(QStringLiteral("1033"), hint));
        EXPECT_EQ(label->text(), QStringLiteral("(-15~15)"));
    }
    for (const char* code : {"txtDplUserCodeSoh", "txtDplUserCodeStx", "txtDplUserCodeCr", "txtDplUserCodeCntby"}) {
        SCOPED_TRACE(code);
        // The range label is found by the name of its edit plus "Range", such as
        // txtDplUserCodeSohRange. Renaming an edit without its label makes this lookup fail.
        auto* range = window->control<QLabel>(QLatin1String(code) + QStringLiteral("Range"));
        ASSERT_NE(range, nullptr);
        EXPECT_EQ(range->text(), QStringLiteral("00~FF"));
        auto* edit = ctl<QLineEdit>(code);
        ASSERT_NE(edit, nullptr);
        edit->setText(QStringLiteral("255"));
        EXPECT_EQ(edit->text(), QStringLiteral("255"));
        // QLineEdit cuts text set from code to its maximum length, so the four characters of
        // "0x0D" come back whole only if the edit allows at least four. The x passes here because
        // setText does not go through the key filter tested below.
        edit->setText(QStringLiteral("0x0D"));
        EXPECT_EQ(edit->text(), QStringLiteral("0x0D"));
        // Only hexadecimal digits are typed (the edit is locked while its model lacks the code).
        edit->setEnabled(true);
        // The old text has to go first, or the typed keys would be added to "0x0D". Of the keys 1,
        // g and 2 the g is dropped, which leaves "12".
        edit->clear();
        QTest::keyClicks(edit, QStringLiteral("1g2"));
        EXPECT_EQ(edit->text(), QStringLiteral("12"));
    }
    // Outside the custom control-code set the user-code rows are hidden, their ranges with them.
    auto* codes = ctl<QComboBox>("cmbDControlCodes");
    ASSERT_NE(codes, nullptr);
    ASSERT_GT(codes->count(), 0);
    codes->setCurrentIndex(0);
    // The layout is called directly, since setting index 0 emits no change signal when that item
    // is already the current one.
    window->LayoutDplRows();
    for (const char* code : {"txtDplUserCodeSoh", "txtDplUserCodeCntby"}) {
        // isHidden tells whether the control itself was hidden. isVisible would also be false when
        // only a page or window around it is not shown, so it could not prove that the row was
        // hidden.
        EXPECT_TRUE(ctl(code)->isHidden()) << code;
        EXPECT_TRUE(window->control(QLatin1String(code) + QStringLiteral("Range"))->isHidden()) << code;
    }
}

TEST_F(OtherPagesWindow, PasswordsAreMaskedUntilTheUserRevealsThem)
{
    connectTo("qM5C", 2);
    for (const char* name : {"txtBTPWD", "txtWPWD"}) {
        SCOPED_TRACE(name);
        auto* edit = ctl<QLineEdit>(name);
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
        auto* reveal = window->control<QCheckBox>(QStringLiteral("chkShow_") + QLatin1String(name));
        ASSERT_NE(reveal, nullptr);
        // setChecked emits toggled but not clicked, so the echo mode follows only if the page
        // reacts to the state of the box and not just to a click.
        reveal->setChecked(true);
        EXPECT_EQ(edit->echoMode(), QLineEdit::Normal);
        reveal->setChecked(false);
        EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
    }
}

TEST_F(OtherPagesWindow, AReadShowsThePagesAndTheDhcpRowSetsTheAddressEditsState)
{
    connectTo("qM5C", 2);
    readAll();
    ASSERT_TRUE(boxes.boxes().isEmpty()) << boxes.boxes().value(0).text.toStdString();
    EXPECT_EQ(ctl<QComboBox>("cbbBaudRate")->currentText(), QStringLiteral("19200"));
    EXPECT_EQ(ctl<QLineEdit>("txtWName")->text(), QStringLiteral("SIMNET"));
    EXPECT_EQ(ctl<QComboBox>("cmbDHCP")->currentText(), QStringLiteral("OFF"));
    // This is the starting state the later check relies on: with DHCP read as OFF the address
    // edits are open, so the lock seen below comes from the user's choice.
    EXPECT_TRUE(ctl("txtIP1")->isEnabled());
    // The user switches DHCP on: the address edits lock and the addresses are not written.
    auto* dhcp = ctl<QComboBox>("cmbDHCP");
    choose(dhcp, dhcp->findText(QStringLiteral("ON")));
    EXPECT_FALSE(ctl("txtIP1")->isEnabled());
    // The read has filled the log, so it is emptied here and the checks below see only what the
    // write sends.
    sim->clearLog();
    window->btnSetClick();
    const QStringList writes = settingCommands();
    // This line also keeps the loop below meaningful: a write that sent nothing would pass the
    // loop, but it fails here.
    EXPECT_TRUE(writes.contains(QStringLiteral("setval eth_dhcp on")));
    for (const QString& w : writes)
        EXPECT_FALSE(w.startsWith(QStringLiteral("setval eth_ip"))) << w.toStdString();
}

TEST_F(OtherPagesWindow, ARowWhoseReplyIsNoItemIsListedAndNotWrittenBack)
{
    connectTo("qM5C", 2);
    // The simulator must hold the replies that match no item before the read starts, because the
    // read is what finds them and lists the rows.
    sim->withStore(&sim::setUnlistedReplies);
    readAll();
    const auto errors = boxesOf(core::BoxKind::Error);
    ASSERT_EQ(errors.size(), 1);
    // The expected line is the row's caption followed directly by the error text, both taken from
    // the current language, so the check holds whatever language is loaded.
    EXPECT_TRUE(errors[0].text.contains(core::langText(QStringLiteral("lblBaudRate")) +
                                        core::langText(QStringLiteral("_Err_ReadData"))))
        << errors[0].text.toStdString();
    boxes.clear();
    sim->clearLog();
    window->btnSetClick();
    // Only the commands that start with com_ or wlan_mod are ruled out. Rows whose replies were
    // understood may still be written, so the list need not be empty.
    for (const QString& w : settingCommands()) {
        EXPECT_FALSE(w.startsWith(QStringLiteral("setval com_"))) << w.toStdString();
        EXPECT_FALSE(w.startsWith(QStringLiteral("setval wlan_mod"))) << w.toStdString();
    }
}

// One page each: a value that cannot be sent stops the whole write before the port opens, and the message
// names the row by its caption and says why.
struct PageRefusalCase {
    // Becomes the last part of the test name, so it may hold only letters, digits and underscores
    // and must differ from case to case.
    const char* name;
    const char* model;
    int generation;
    // Object name of the edit that gets the bad value. It is also the key by which OtherPageRowOf
    // finds the row and so its caption.
    const char* edit;
    QString text;
    // Language key of the refusal text. The row's caption is put into that text before it is
    // compared with the box.
    const char* messageKey;
};
// googletest finds this function through the type of its argument and prints the case name in its
// output. Without it the bytes of the struct would be shown.
void PrintTo(const PageRefusalCase& c, std::ostream* os)
{
    *os << c.name;
}

// The parameter comes in through WithParamInterface because the window fixture already derives
// from testing::Test, and TestWithParam would bring in that base a second time.
class OtherPagesWindowRefusal : public OtherPagesWindow, public ::testing::WithParamInterface<PageRefusalCase>
{
};

TEST_P(OtherPagesWindowRefusal, TheWriteStopsBeforeThePortOpensAndNamesTheRowAndTheCause)
{
    const PageRefusalCase& c = GetParam();
    connectTo(c.model, c.generation);
    readAll();
    ASSERT_TRUE(boxes.boxes().isEmpty()) << boxes.boxes().value(0).text.toStdString();
    const PageRow* row = OtherPageRowOf(QLatin1String(c.edit));
    ASSERT_NE(row, nullptr);
    // A row whose read failed is not written back, so the bad value would not be looked at and the
    // refusal would not come. The row must therefore have been read before the value is typed.
    ASSERT_FALSE(ctl<QLineEdit>(c.edit)->text().isEmpty()) << "the row was read";
    type(c.edit, c.text);
    // Anything still running from the read must end before the log is cleared and the connections
    // are counted, or late traffic would be taken for traffic of the refused write.
    EXPECT_TRUE(sim->waitIdle(3000));
    sim->clearLog();
    const int connections = sim->connectionsAccepted();

    window->btnSetClick();
    const auto info = boxesOf(core::BoxKind::Info);
    ASSERT_EQ(info.size(), 1);
    // The caption key is passed with its length, so the conversion does not depend on a closing
    // null character after it.
    const QString caption = core::langText(QString::fromLatin1(row->captionKey.data(), qsizetype(row->captionKey.size())));
    // The whole message is compared, so the right cause with the wrong caption fails just as the
    // wrong cause does.
    EXPECT_EQ(info[0].text, FormatLanguageText(core::langText(QLatin1String(c.messageKey)), {caption}));
    EXPECT_TRUE(boxesOf(core::BoxKind::Error).isEmpty());
    EXPECT_TRUE(sim->waitIdle(3000));
    EXPECT_TRUE(sim->commands().isEmpty());
    // An empty command log alone would not show a port that was opened and closed again without
    // sending. The unchanged connection count rules that out.
    EXPECT_EQ(sim->connectionsAccepted(), connections); // the port was not even opened
}

// The numbers lie just or well past their limits: 999 is above 255, 129 above 128, and 256 and 300
// above the 255 of an address octet. "fe80::1::2" has two double colons where IPv6 allows one. The
// unsendable characters depend on the model: a quote for qM5C, a tab for MV580 and qR5Y.
INSTANTIATE_TEST_SUITE_P(
    Pages, OtherPagesWindowRefusal,
    ::testing::Values(
        PageRefusalCase{"SecondPageHeatTimeAboveAByte", "qM5C", 1, "txt2HeatTime", QStringLiteral("999"),
                        "Lang_Word_ValueOutOfRangeOf"},
        PageRefusalCase{"ZplControlPrefixWithAQuote", "qM5C", 2, "txtZControlPrefix", QStringLiteral("\""),
                        "Lang_Word_ValueNotSendable"},
        PageRefusalCase{"DplColumnOffsetThatIsNoNumber", "qM5C", 2, "txtDColumnOffse", QStringLiteral("x"),
                        "Lang_Word_ValueNotNumber"},
        PageRefusalCase{"NumberedBluetoothNameWithATab", "MV580", 2, "txtBTName", QStringLiteral("P\tR"),
                        "Lang_Word_ValueNotSendable"},
        PageRefusalCase{"Ipv6PrefixLengthAbove128", "qR5N", 2, "txtV6SubnetLen", QStringLiteral("129"),
                        "Lang_Word_ValueOutOfRangeOf"},
        PageRefusalCase{"Ipv6GatewayThatIsNoAddress", "qR5N", 2, "txtV6Gateway", QStringLiteral("fe80::1::2"),
                        "Lang_Word_ValueBadIpv6"},
        PageRefusalCase{"NumberedWlanKeyWithATab", "qR5Y", 1, "txtWPWD", QStringLiteral("secret\t12"),
                        "Lang_Word_ValueNotSendable"},
        PageRefusalCase{"EthernetOctetAbove255", "qM5C", 2, "txtIP4", QStringLiteral("256"),
                        "Lang_Word_ValueBadAddress"},
        PageRefusalCase{"SsidWithAQuote", "qM5C", 2, "txtWName", QStringLiteral("a\"b"),
                        "Lang_Word_ValueNotSendable"},
        PageRefusalCase{"WlanGatewayOctetOf300", "qM5C", 2, "txtWGate3", QStringLiteral("300"),
                        "Lang_Word_ValueBadAddress"}),
    [](const ::testing::TestParamInfo<PageRefusalCase>& info) { return std::string(info.param.name); });

// A read of every page from a fresh simulator fails no row, and the WLAN page shows what the printer holds
// for the working mode it reports.
struct FreshReadCase {
    const char* name;
    const char* model;
    int generation;
    // Compared with the current text of the mode list, so it must be spelled exactly as the list
    // shows it.
    const char* mode;  // the mode caption shown
    const char* ssid;  // the network name of that mode
};
void PrintTo(const FreshReadCase& c, std::ostream* os)
{
    *os << c.name;
}

class OtherPagesWindowFreshRead : public OtherPagesWindow, public ::testing::WithParamInterface<FreshReadCase>
{
};

TEST_P(OtherPagesWindowFreshRead, EveryPageIsReadWithoutAFailedRow)
{
    const FreshReadCase& c = GetParam();
    connectTo(c.model, c.generation);
    readAll();
    // Each box is reported as a failure of its own and the test goes on, so one run shows every
    // message as well as the values that were read.
    for (const auto& box : boxes.boxes())
        ADD_FAILURE() << "box: " << box.text.toStdString();
    EXPECT_EQ(ctl<QComboBox>("cmbWifiMode")->currentText(), QLatin1String(c.mode));
    EXPECT_EQ(ctl<QLineEdit>("txtWName")->text(), QLatin1String(c.ssid));
    // The key is only required to be there. Its text is not compared, as the cases carry no
    // expected key.
    EXPECT_FALSE(ctl<QLineEdit>("txtWPWD")->text().isEmpty());
    QStringList mac;
    // The edits are numbered from 1, txtWMAC1 to txtWMAC6. The Latin-1 copy of the name lives only
    // until the end of the statement, so the pointer to it must not be kept for later.
    for (int i = 1; i <= 6; ++i)
        mac << ctl<QLineEdit>(QStringLiteral("txtWMAC%1").arg(i).toLatin1().constData())->text();
    // The six parts are joined so that a single comparison covers their order too. The address is
    // the same in all three cases, whatever the model or mode.
    EXPECT_EQ(mac.join(u':'), QStringLiteral("00:11:22:33:44:77"));
    QStringList address;
    for (int i = 1; i <= 4; ++i)
        address << ctl<QLineEdit>(QStringLiteral("txtIP%1").arg(i).toLatin1().constData())->text();
    EXPECT_EQ(address.join(u'.'), QStringLiteral("192.168.0.33"));
}

INSTANTIATE_TEST_SUITE_P(
    Printers, OtherPagesWindowFreshRead,
    ::testing::Values(
        // qR5Y, the README's V10 example: key-only, in access-point mode. The window never asks it for its
        // generation and takes it as V10; the simulator here plays it at generation 1 (a printer that would
        // answer V20 if asked), so the read must not depend on asking.
        FreshReadCase{"KeyOnlyQR5YTakenAsV10WithTheSimulatorAtGeneration1", "qR5Y", 1, "Access point (AP)", "SIM-AP"},
        FreshReadCase{"KeyOnlyMV580Generation2", "MV580", 2, "Station (STA)", "SIM-STA"},
        FreshReadCase{"TextCommandsQM5CGeneration2", "qM5C", 2, "Station (STA)", "SIMNET"}),
    [](const ::testing::TestParamInfo<FreshReadCase>& info) { return std::string(info.param.name); });

// The MAC addresses: the Bluetooth one is unlocked by its box but never written; the Ethernet one only when
// its box is shown (factory mode) and ticked, which also unlocks its edits.
QStringList macWrites(const QStringList& writes)
{
    // The order of the commands is kept, so a test can compare the result with a complete list and
    // notice a second or unexpected MAC write.
    QStringList out;
    for (const QString& w : writes) {
        if (w.startsWith(QStringLiteral("setval bt_mac")) || w.startsWith(QStringLiteral("setval eth_mac")))
            out << w;
    }
    return out;
}

TEST_F(OtherPagesWindow, TheBluetoothMacIsUnlockedByItsBoxButNeverWritten)
{
    connectTo("qM5C", 2);
    readAll();
    ASSERT_TRUE(boxes.boxes().isEmpty()) << boxes.boxes().value(0).text.toStdString();
    auto* flag = ctl<QCheckBox>("chkRwFlag_BtMacAddr");
    ASSERT_NE(flag, nullptr);
    EXPECT_FALSE(ctl("txtBT_MAC1")->isEnabled());
    // The box is first brought to a known state, because click() flips whatever is there. A click
    // also emits clicked, as a user's would, which setChecked does not do.
    flag->setChecked(false);
    flag->click(); // ticked: the edits unlock
    EXPECT_TRUE(ctl("txtBT_MAC1")->isEnabled());
    EXPECT_FALSE(ctl<QLineEdit>("txtBT_MAC1")->isReadOnly());
    // The address is changed before the write, so the missing command cannot be explained by a
    // value that stayed as it was read.
    type("txtBT_MAC6", QStringLiteral("5A"));
    EXPECT_FALSE(ctl("txtIP_MAC1")->isEnabled()); // the Ethernet MAC stays locked outside factory mode
    sim->clearLog();
    window->btnSetClick();
    EXPECT_TRUE(macWrites(settingCommands()).isEmpty()) << macWrites(settingCommands()).join(u'|').toStdString();
    flag->click(); // unticked: locked again
    EXPECT_FALSE(ctl("txtBT_MAC1")->isEnabled());
}

TEST_F(OtherPagesWindow, TheEthernetMacIsWrittenOnlyWhenItsFactoryBoxIsTicked)
{
    // The extra argument starts the window in factory mode, where the box for the Ethernet MAC is
    // shown. The test above runs without it and finds those edits locked.
    connectTo("qM5C", 2, {QStringLiteral("-Factory")});
    readAll();
    ASSERT_TRUE(boxes.boxes().isEmpty()) << boxes.boxes().value(0).text.toStdString();
    auto* flag = ctl<QCheckBox>("chkRwFlag_EthMacAddr");
    ASSERT_NE(flag, nullptr);
    EXPECT_FALSE(flag->isHidden());
    EXPECT_FALSE(flag->isChecked());
    EXPECT_FALSE(ctl("txtIP_MAC1")->isEnabled());
    sim->clearLog();
    // The first write runs with the box shown but not ticked, which proves that factory mode alone
    // does not send the address.
    window->btnSetClick();
    EXPECT_TRUE(macWrites(settingCommands()).isEmpty());
    // Boxes from the first write are dropped, so they do not mix with those of the second.
    boxes.clear();

    flag->click();
    EXPECT_TRUE(ctl("txtIP_MAC1")->isEnabled());
    type("txtIP_MAC6", QStringLiteral("5A"));
    sim->clearLog();
    window->btnSetClick();
    // The first five bytes are as they were read and the typed "5A" is sent in lower case.
    // Comparing the whole list also proves that the address goes out once and that no Bluetooth
    // MAC goes with it.
    EXPECT_EQ(macWrites(settingCommands()), QStringList{QStringLiteral("setval eth_mac 00:11:22:33:44:5a")});
}

TEST_F(OtherPagesWindow, ACaptionTheComboDoesNotOfferIsNeitherShownNorWrittenBack)
{
    connectTo("qM5C", 2);
    readAll();
    auto* mode = ctl<QComboBox>("cmbWifiMode");
    ASSERT_NE(mode, nullptr);
    ASSERT_GT(mode->count(), 1);
    // The mode must count as valid after the read. Otherwise its absence further down would not
    // show that the unknown caption removed it.
    ASSERT_TRUE(window->OtherValid.contains(QStringLiteral("cmbWifiMode")));
    // Item 1 is chosen because a fallback to the first item, or to no item, would then be noticed.
    mode->setCurrentIndex(1);
    OtherReadResults results;
    PageReadResult wlan;
    // The row indexes follow the order of kWlanRows: the checks below expect row 1 to fill
    // cmbWifiMode and row 2 txtWName. A row put in before them needs new indexes here.
    wlan.Show(kWlanRows[1], QStringLiteral("No such mode"));
    wlan.Show(kWlanRows[2], QStringLiteral("Office"));
    results.of(ReadPage::Wlan) = wlan;
    ShowOtherValues(*window, results);
    EXPECT_EQ(mode->currentIndex(), 1);
    EXPECT_FALSE(window->OtherValid.contains(QStringLiteral("cmbWifiMode")));
    // The network name comes in the same result as the bad mode and is still shown and valid, so
    // one unknown caption does not discard its neighbours.
    EXPECT_TRUE(window->OtherValid.contains(QStringLiteral("txtWName")));
    EXPECT_EQ(ctl<QLineEdit>("txtWName")->text(), QStringLiteral("Office"));
}

} // namespace
