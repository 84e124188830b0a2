// End-to-end tests of the Bluetooth dialogs against the simulator: the exact bytes of read, write and actions, refusals before sending.
#include "service_sim_fixture.h"

#include "tools/bt_settings_dialogs.h"
#include "tools/bt_settings_plan.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Each test builds a dialog on the fixture's host and device, drives it through widgets found by
// object name, then compares the raw bytes the simulator logged and the boxes recorded. Both logs
// keep growing during a test, so a test that checks a single step clears them first.
class BtSim : public ServiceDevSimTest {
protected:
    BtSim()
    {
        // The base SetUp starts the simulator from these two members, so they have to be set here,
        // before it runs; a later change takes effect only through a restart.
        model_ = "qM3N";  // every Bluetooth feature, text commands
        generation_ = 2;
    }
    // findChild gives null when no child of that type has the name, and the tests use the result
    // unchecked: renaming a widget in a dialog crashes them instead of failing an expectation.
    QComboBox* combo(QWidget& w, const char* name) { return w.findChild<QComboBox*>(QLatin1String(name)); }
    QLineEdit* edit(QWidget& w, const char* name) { return w.findChild<QLineEdit*>(QLatin1String(name)); }
    QPushButton* button(QWidget& w, const char* name) { return w.findChild<QPushButton*>(QLatin1String(name)); }
};

// The order matters, since the lists are compared element by element, and the silent-printer test
// uses entries 0 and 1 as the first and second row. The list is built before main runs, so
// commandPrefix() has to work without a QApplication.
const QList<QByteArray> kReadAll = {
    sim::commandPrefix() + "getval \"bt_simple_pairing\"\r\n", sim::commandPrefix() + "getval \"bt_multiconn\"\r\n",
    sim::commandPrefix() + "getval \"bt_randomaddr\"\r\n", sim::commandPrefix() + "getval \"bt_svcmask\"\r\n",
    sim::commandPrefix() + "getval \"bt_get_version\"\r\n"};

}  // namespace

TEST(BtSvcMask, ExactlyFourCharactersThePrinterCanTakeBetweenQuotes)
{
    // " 00FF " has six characters and still passes, so spaces around the mask do not count towards
    // the four.
    for (const char* ok : {"1a2b", " 00FF ", "abcd"})
        EXPECT_TRUE(btset::IsValidSvcMask(QLatin1String(ok))) << ok;
    // Three entries fail by length (0, 3 and 5 characters). "a\"bc" and "ab\tc" do have four, but
    // hold a quote, which would end the quoted value of the setval command early, and a control
    // character.
    for (const char* bad : {"", "123", "12345", "a\"bc", "ab\tc", "1 2 3"})
        EXPECT_FALSE(btset::IsValidSvcMask(QLatin1String(bad))) << bad;
    EXPECT_FALSE(btset::IsValidSvcMask(QStringLiteral("ab\u00e9\u4e2d")));  // not in the code page when it is a Latin one
}

TEST_F(BtSim, ReadTakesEveryRowInOrderAndEnablesTheWriteButton)
{
    // The write test sends "disable" for this row when it is left as read, so this changes the
    // state as well as the letter case.
    sim->setWord("bt_multiconn", "ENABLE");
    TfrmSet_Bt_1 dialog(&host, &dev);
    EXPECT_FALSE(button(dialog, "btnSet")->isEnabled());
    button(dialog, "btnGet")->click();
    // received(5) returns the whole log once five commands are in, so a sixth one already there
    // fails the comparison too. The dump, with its wait for idle, is evaluated only on failure.
    EXPECT_EQ(received(5), kReadAll) << dump(receivedSoFar());
    EXPECT_EQ(combo(dialog, "cmbbt_simple_pairing")->currentText(), text("Lang_Word_Open"));
    EXPECT_EQ(combo(dialog, "cmbbt_multiconn")->currentText(), text("Lang_Word_Open"));  // without case
    EXPECT_EQ(combo(dialog, "cmbbt_randomaddr")->currentText(), text("Lang_Word_Close"));
    EXPECT_EQ(edit(dialog, "edtbt_svcmask")->text(), QStringLiteral("00FF"));
    EXPECT_EQ(edit(dialog, "edtBt_get_version")->text(), QStringLiteral("V1.0.0"));
    EXPECT_TRUE(button(dialog, "btnSet")->isEnabled());
    EXPECT_FALSE(EscPortIsOpen());
    EXPECT_EQ(host.taken, host.given);
}

TEST_F(BtSim, ReadWithoutAReplyToSimplePairingReadsNoFurtherRowsButEnablesWriting)
{
    // Only this word goes silent. The other rows could still answer, so their absence from the log
    // shows that the dialog stopped asking.
    sim->withStore([](sim::ModelStore& s) { s.serviceWords().setFault("bt_simple_pairing", {.silent = true}); });
    TfrmSet_Bt_1 dialog(&host, &dev);
    button(dialog, "btnGet")->click();
    const QList<QByteArray> got = receivedSoFar();
    ASSERT_FALSE(got.isEmpty());
    // Checking the last entry instead of the list size lets the first request be repeated without
    // failing the test.
    EXPECT_EQ(got.last(), kReadAll[0]) << dump(got);
    EXPECT_EQ(got.count(kReadAll[1]), 0);
    EXPECT_TRUE(edit(dialog, "edtbt_svcmask")->text().isEmpty());
    EXPECT_TRUE(button(dialog, "btnSet")->isEnabled());
    // The rows left unread are no silent success: the box names the row that did not answer.
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].kind, core::BoxKind::Error);
    EXPECT_EQ(boxes.boxes()[0].text, QStringLiteral("bt_simple_pairing") + core::langText(QStringLiteral("_Err_ReadData")));
}

TEST_F(BtSim, WriteSendsTheChosenValuesAndTheMaskAsTypedThenResetsAndOnlyThenReportsSuccess)
{
    TfrmSet_Bt_1 dialog(&host, &dev);
    button(dialog, "btnGet")->click();
    // Drops the five read commands, so that the count below covers the write alone.
    sim->clearLog();
    // Index 1 is sent as "disable" and index 0 as "enable"; bt_multiconn is not touched and goes
    // out with the value just read.
    combo(dialog, "cmbbt_simple_pairing")->setCurrentIndex(1);
    combo(dialog, "cmbbt_randomaddr")->setCurrentIndex(0);
    edit(dialog, "edtbt_svcmask")->setText(QStringLiteral("1a2b"));
    button(dialog, "btnSet")->click();
    const QList<QByteArray> expected = {setval("bt_simple_pairing", "disable"), setval("bt_multiconn", "disable"),
                                        setval("bt_randomaddr", "enable"), setval("bt_svcmask", "1a2b"),
                                        doCmd("reset_printer")};
    EXPECT_EQ(received(5), expected) << dump(receivedSoFar());
    EXPECT_EQ(boxTexts(), QStringList{text("msgSSC") + QStringLiteral("\r\n") + text("msgSRP")});
    // Matching bytes show only what was sent; this shows that the simulator refused none of the
    // words.
    sim->withStore([](sim::ModelStore& s) { EXPECT_TRUE(s.serviceWords().refused().isEmpty()); });
    // Read back in upper case.
    button(dialog, "btnGet")->click();
    EXPECT_EQ(edit(dialog, "edtbt_svcmask")->text(), QStringLiteral("1A2B"));
    EXPECT_FALSE(EscPortIsOpen());
}

TEST_F(BtSim, AMaskThePrinterCannotTakeIsRefusedBeforeAnythingIsSent)
{
    TfrmSet_Bt_1 dialog(&host, &dev);
    button(dialog, "btnGet")->click();
    // The last literal is split because a hex escape takes every hex digit that follows: "\x01c"
    // would be read as one escape and swallow the c.
    for (const char* bad : {"12345", "a\"bc", "ab\x01" "c"}) {
        SCOPED_TRACE(bad);
        sim->clearLog();
        boxes.clear();
        edit(dialog, "edtbt_svcmask")->setText(QLatin1String(bad));
        button(dialog, "btnSet")->click();
        EXPECT_EQ(boxTexts(), QStringList{text("Lang_bt_svcmask_IsNotValid")});
        // Waits for the connection to go idle before looking, so a command sent late would still
        // be seen.
        EXPECT_TRUE(receivedSoFar().isEmpty());
    }
}

TEST_F(BtSim, AModelWithoutTheMaskRowWritesTheOtherRowsWithoutAMaskMessage)
{
    btset::BtRows rows;
    rows.simplePairing = rows.multiConn = rows.randomAddr = true;
    TfrmSet_Bt_1 dialog(&host, &dev, rows);
    // isHidden() is used because the dialog is never shown: isVisible() would be false for every
    // child, hidden on purpose or not.
    EXPECT_TRUE(edit(dialog, "edtbt_svcmask")->isHidden());
    button(dialog, "btnGet")->click();
    sim->clearLog();
    edit(dialog, "edtbt_svcmask")->setText(QStringLiteral("12345"));  // hidden: neither checked nor sent
    button(dialog, "btnSet")->click();
    EXPECT_EQ(received(4), (QList<QByteArray>{setval("bt_simple_pairing", "enable"), setval("bt_multiconn", "disable"),
                                             setval("bt_randomaddr", "disable"), doCmd("reset_printer")}));
    EXPECT_EQ(boxTexts(), QStringList{text("msgSSC") + QStringLiteral("\r\n") + text("msgSRP")});
}

TEST_F(BtSim, AFailedOpeningSendsNoResetAndReportsNoSuccess)
{
    TfrmSet_Bt_1 dialog(&host, &dev);
    // The write button is disabled until a read has been made, and click() on a disabled button
    // does nothing.
    button(dialog, "btnGet")->click();
    sim::Faults refuse;
    refuse.connect = sim::ConnectMode::Refuse;
    sim->setFaults(refuse);
    // Without this wait the write could still connect to the old listener and succeed.
    ASSERT_TRUE(sim->waitListening(false, 2000));
    boxes.clear();
    button(dialog, "btnSet")->click();
    EXPECT_FALSE(boxTexts().contains(QStringLiteral("msgSSC\r\nmsgSRP")));
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].kind, core::BoxKind::Error);
}

TEST_F(BtSim, UpdateModeAndParameterResetSendTheirCommands)
{
    TfrmSet_Bt_1 dialog(&host, &dev);
    // No read comes first: unlike the write button, the two action buttons work straight away.
    button(dialog, "btnBt_enter_ota")->click();
    EXPECT_EQ(received(1), QList<QByteArray>{doCmd("bt_enter_ota")});
    sim->clearLog();
    button(dialog, "btnBt_para_reset")->click();
    // The parameter reset is followed by a printer reset, whereas the expected list for the update
    // mode holds its one command alone.
    EXPECT_EQ(received(2), (QList<QByteArray>{doCmd("bt_para_reset"), doCmd("reset_printer")}));
    EXPECT_EQ(boxTexts(), (QStringList{text("Lang_EnterOTAUpdate"), text("Lang_bt_ParaReseted")}));
    EXPECT_FALSE(EscPortIsOpen());
}

TEST_F(BtSim, ServiceMaskWindowReadsInUpperCaseAndWritesThenResets)
{
    TfrmSet_Bt_svcmask form(&host, &dev);
    button(form, "btnGet")->click();
    EXPECT_EQ(edit(form, "edtbt_svcmask")->text(), QStringLiteral("00FF"));
    sim->clearLog();
    edit(form, "edtbt_svcmask")->setText(QStringLiteral("1a2b"));
    button(form, "btnSet")->click();
    EXPECT_EQ(received(2), (QList<QByteArray>{setval("bt_svcmask", "1a2b"), doCmd("reset_printer")}));
    // One box holds three language texts joined without a separator, unlike the two-line message
    // of the larger dialog.
    EXPECT_EQ(boxTexts(), QStringList{text("Lang_Word_Set") + text("Lang_Word_Success") + text("Lang_Word_Exclamation")});
    sim->clearLog();
    boxes.clear();
    edit(form, "edtbt_svcmask")->setText(QStringLiteral("12345"));
    button(form, "btnSet")->click();
    EXPECT_EQ(boxTexts(), QStringList{text("Lang_bt_svcmask_IsNotValid")});
    EXPECT_TRUE(receivedSoFar().isEmpty());
}

TEST_F(BtSim, ServiceMaskWindowWithASilentPrinterLeavesTheEditAloneAndSaysSo)
{
    sim::Faults silent;
    // Here the whole printer stops answering, not just one word as in the row test above.
    silent.silent = true;
    sim->setFaults(silent);
    TfrmSet_Bt_svcmask form(&host, &dev);
    // A marker the printer never sent: if the failed read cleared or overwrote the field, the
    // comparison below would show it.
    edit(form, "edtbt_svcmask")->setText(QStringLiteral("keep"));
    button(form, "btnGet")->click();
    EXPECT_EQ(edit(form, "edtbt_svcmask")->text(), QStringLiteral("keep"));
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].text, QStringLiteral("bt_svcmask") + core::langText(QStringLiteral("_Err_ReadData")));
}
