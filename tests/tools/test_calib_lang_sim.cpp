// End-to-end tests of the advanced calibration and display-language dialogs against the simulator, with their exact bytes.
#include "service_sim_fixture.h"

#include "printer/PrinterNumKey_CMD_Key.h"
#include "printer/mdlDevPrt.h"
#include "tools/calib_lang_dialogs.h"
#include "tools/calib_lang_plan.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The model and generation are set in the constructor because GoogleTest builds the fixture before
// it calls SetUp, so both values are in place for any start-up done there.
class CalibSim : public ServiceSimTest {
protected:
    CalibSim()
    {
        model_ = "DX530C";
        generation_ = 2;
    }
};

class DisplayLangSim : public ServiceSimTest {
protected:
    // The base set-up runs first and only then is PortSetting assigned to dev, so the device
    // object gets the port in force once that set-up is over.
    void SetUp() override
    {
        ServiceSimTest::SetUp();
        dev.PortName = PortSetting;
        dev.PortTypeId = 4;
        dev.PrinterCreated = 1;
    }
    // Assigns dev.PortName again after restartAs, so that the writes which go through the device
    // object use the port setting as it stands after the restart and not the one taken in SetUp.
    void restart(const char* model, int generation)
    {
        restartAs(model, generation);
        dev.PortName = PortSetting;
    }
    // The value follows the key head as one raw byte, which is why the head is given a length of
    // 1. Value 3 therefore travels as the byte 0x03 and not as the digit "3", unlike the V10
    // command, which carries its value as text.
    static QByteArray setKeyByte(std::uint8_t zone, std::uint16_t id, std::uint8_t value)
    {
        return keyHead("setkey", zone, id, 1) + QByteArray(1, static_cast<char>(value));
    }
    TDevPrt dev;
};

struct LengthCase {
    const char* name;
    const char* paper;
    const char* gap;
    // Names the field the check must complain about; nullopt means both lengths are accepted.
    std::optional<calib::CalibField> refused;
};
// The table holds both inclusive edges, 0 and 108, and the first value above them, 109. "0003"
// would be 3 as a number and so in range, yet it is refused because the text has four digits.
const LengthCase kLengthCases[] = {
    {"both within 0..108", "60", "3", std::nullopt},
    {"the limits", "108", "0", std::nullopt},
    {"an empty paper length", "", "3", calib::CalibField::PaperLength},
    {"a paper length above 108", "109", "3", calib::CalibField::PaperLength},
    {"an empty gap length", "60", "", calib::CalibField::GapLength},
    {"a gap length with a sign", "60", "-1", calib::CalibField::GapLength},
    {"a gap length of four digits", "60", "0003", calib::CalibField::GapLength},
};

}  // namespace

TEST(CalibLengths, AreWholeMillimetresFrom0To108)
{
    for (const LengthCase& c : kLengthCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(calib::CheckCalibrationLengths(QLatin1String(c.paper), QLatin1String(c.gap)), c.refused);
    }
}

// The paper length must go out before the gap length, since the lists are compared in order. The
// check of the simulator's stored word shows that the value was also taken, not just sent.
TEST_F(CalibSim, SetSendsBothLengthsAsTypedAndClosesTheDialog)
{
    TForm3 dialog(&host);
    dialog.findChild<QLineEdit*>(QStringLiteral("Edit6"))->setText(QStringLiteral("60"));
    dialog.findChild<QLineEdit*>(QStringLiteral("Edit7"))->setText(QStringLiteral("3"));
    dialog.findChild<QPushButton*>(QStringLiteral("btnSet"))->click();
    EXPECT_EQ(received(2),
              (QList<QByteArray>{setval("calibration_paper_len", "60"), setval("calibration_gap_len", "3")}));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(boxes.boxes().isEmpty());
    EXPECT_EQ(sim->word("calibration_gap_len"), QByteArray("3"));
    EXPECT_EQ(PortIsOpen.load(), 0);
}

TEST_F(CalibSim, BothEditsHintTheirRangeInTheInterfaceLanguage)
{
    TForm3 dialog(&host);
    for (const char* name : {"Edit6", "Edit7"}) {
        EXPECT_EQ(dialog.findChild<QLineEdit*>(QLatin1String(name))->placeholderText(),
                  QStringLiteral("0 to 108 mm"))
            << name;
    }
}

// Both edits hold valid lengths, so Set would have sent them; this shows that Close drops the
// input and not that the input was unfit. Counting connections is stricter than counting commands:
// the port must not even be opened.
TEST_F(CalibSim, CloseLeavesWithoutSendingAnything)
{
    TForm3 dialog(&host);
    dialog.findChild<QLineEdit*>(QStringLiteral("Edit6"))->setText(QStringLiteral("60"));
    dialog.findChild<QLineEdit*>(QStringLiteral("Edit7"))->setText(QStringLiteral("3"));
    auto* close = dialog.findChild<QPushButton*>(QStringLiteral("btnClose"));
    ASSERT_NE(close, nullptr) << "the dialog has a way out besides the title bar";
    EXPECT_EQ(close->text(), QStringLiteral("Close"));
    close->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(sim->connectionsAccepted(), 0);
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

// The paper length of 60 is valid and the gap length of 500 is not, so the message has to name the
// gap field to pass.
TEST_F(CalibSim, ALengthOutOfRangeIsRefusedBeforeSendingAndNamesTheField)
{
    TForm3 dialog(&host);
    dialog.findChild<QLineEdit*>(QStringLiteral("Edit6"))->setText(QStringLiteral("60"));
    dialog.findChild<QLineEdit*>(QStringLiteral("Edit7"))->setText(QStringLiteral("500"));
    dialog.findChild<QPushButton*>(QStringLiteral("btnSet"))->click();
    // Asserted and not just expected, because the next line indexes the first box and would read
    // past an empty list.
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].text,
              QStringLiteral("Gap length (mm): enter a whole number of millimetres from 0 to 108."));
    EXPECT_EQ(sim->connectionsAccepted(), 0);
    EXPECT_NE(dialog.result(), QDialog::Accepted);
}

TEST_F(CalibSim, AnUnreachablePrinterKeepsTheDialogOpenWithTheOpenBoxOnly)
{
    sim::Faults refuse;
    refuse.connect = sim::ConnectMode::Refuse;
    sim->setFaults(refuse);
    // Waits up to 2000 ms until the simulator has really stopped listening; without it the click
    // could still connect and the test would fail at random.
    ASSERT_TRUE(sim->waitListening(false, 2000));
    TForm3 dialog(&host);
    dialog.findChild<QLineEdit*>(QStringLiteral("Edit6"))->setText(QStringLiteral("60"));
    dialog.findChild<QLineEdit*>(QStringLiteral("Edit7"))->setText(QStringLiteral("3"));
    dialog.findChild<QPushButton*>(QStringLiteral("btnSet"))->click();
    // Exactly one box: the failed opening is reported once, and no second message about the unsent
    // lengths follows it.
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].kind, core::BoxKind::Error);
    EXPECT_NE(dialog.result(), QDialog::Accepted);
}

TEST_F(DisplayLangSim, V20ReadsTheCurrentLanguageAndSelectsItsCaption)
{
    // Must be set before the dialog is built, because the constructor is what reads the current
    // language.
    sim->setKey(KeyDisplayLanguage, {sim::ValueKind::Number, QByteArray(1, 7)});
    TfrmDisplayLang dialog(&host, &dev);
    auto* combo = dialog.findChild<QComboBox*>(QStringLiteral("cmbDisplayLang"));
    // The simulator answers 7, and the dialog maps that value to index 1; the value is not the
    // index.
    EXPECT_EQ(combo->currentIndex(), 1);  // English, Chinese, French
    EXPECT_EQ(received(1), QList<QByteArray>{keyHead("getkey", 1, KeyDisplayLanguage, 1)});
    EXPECT_EQ(PortIsOpen.load(), 0);
    EXPECT_FALSE(EscPortIsOpen());
}

// The key is made silent, so the read gets no answer. An index of -1 is Qt's sign for no
// selection, so a failed read does not pass for the first language in the list.
TEST_F(DisplayLangSim, V20ReadThatBringsNothingLeavesTheComboEmpty)
{
    sim->withKeys([](sim::KeyStore& k) { k.setFault(KeyDisplayLanguage, {.silent = true}); });
    TfrmDisplayLang dialog(&host, &dev);
    EXPECT_EQ(dialog.findChild<QComboBox*>(QStringLiteral("cmbDisplayLang"))->currentIndex(), -1);
}

TEST_F(DisplayLangSim, V20FactorySetUnlocksWritesSavesResetsAndOnlyThenReportsSuccess)
{
    // Zone 0 makes the write carry zone 0 in its key head, as the expected setkey below shows.
    ParamZone = 0;
    TfrmDisplayLang dialog(&host, &dev);
    // Building the dialog has already sent its getkey; clearing the log leaves just the commands
    // caused by the click, so the list below can be compared whole.
    sim->clearLog();
    auto* combo = dialog.findChild<QComboBox*>(QStringLiteral("cmbDisplayLang"));
    combo->setCurrentIndex(2);  // French, value 3
    dialog.findChild<QPushButton*>(QStringLiteral("btnSet"))->click();
    // The order matters: the parameters are unlocked before the key is written, the zone is saved
    // after the write, and the reset comes last.
    const QList<QByteArray> expected = {doCmd("unlock_para"), setKeyByte(0, KeyDisplayLanguage, 3),
                                        doCmd("save_param_zone"), doCmd("reset_printer")};
    EXPECT_EQ(received(4), expected) << dump(receivedSoFar());
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].text, text("msgSSC"));
    EXPECT_FALSE(EscPortIsOpen());
}

TEST_F(DisplayLangSim, NothingSelectedShowsThePleaseSelectMessageAndSendsNothing)
{
    ParamZone = 0;
    sim->withKeys([](sim::KeyStore& k) { k.setFault(KeyDisplayLanguage, {.silent = true}); });
    TfrmDisplayLang dialog(&host, &dev);
    // Drops the read attempted by the constructor, so an empty log at the end speaks for the click
    // alone.
    sim->clearLog();
    dialog.findChild<QPushButton*>(QStringLiteral("btnSet"))->click();
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].text, QStringLiteral("Please select Display language."));
    EXPECT_TRUE(receivedSoFar().isEmpty());
}

// Index 1 stands for the same value 7 as on V20, but here it is sent as the text "7" in a setval,
// with no unlock, save or reset expected.
TEST_F(DisplayLangSim, V10SetGoesThroughTheDeviceObjectAndReportsSuccess)
{
    restart("DX530C", 2);
    TfrmDisplayLang dialog(&host, &dev);
    EXPECT_EQ(sim->connectionsAccepted(), 0);  // V10: nothing is read
    dialog.findChild<QComboBox*>(QStringLiteral("cmbDisplayLang"))->setCurrentIndex(1);
    dialog.findChild<QPushButton*>(QStringLiteral("btnSet"))->click();
    EXPECT_EQ(received(1), QList<QByteArray>{setval("display_language", "7")});
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].text, text("msgSSC"));
    EXPECT_EQ(sim->word("display_language"), QByteArray("7"));
    EXPECT_FALSE(EscPortIsOpen());
}

TEST_F(DisplayLangSim, V10FailureShowsTheFailureAndNoSuccess)
{
    restart("DX530C", 2);
    TfrmDisplayLang dialog(&host, &dev);
    dialog.findChild<QComboBox*>(QStringLiteral("cmbDisplayLang"))->setCurrentIndex(1);
    sim::Faults refuse;
    refuse.connect = sim::ConnectMode::Refuse;
    sim->setFaults(refuse);
    ASSERT_TRUE(sim->waitListening(false, 2000));
    dialog.findChild<QPushButton*>(QStringLiteral("btnSet"))->click();
    for (const auto& b : boxes.boxes())
        EXPECT_NE(b.text, QStringLiteral("msgSSC"));
    ASSERT_FALSE(boxes.boxes().isEmpty());
}
