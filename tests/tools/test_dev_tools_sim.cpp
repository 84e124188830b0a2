// The developer tools end to end against the simulator: the commands window, the test window's probes, the hex converter and the single instances.
#include "service_sim_fixture.h"

#include "sim_stored_files.h"
#include "tools/dev_tools.h"
#include "tools/dev_tools_plan.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

class DevToolsSim : public ServiceDevSimTest {
protected:
    // The windows are single instances that outlive a test body, so they are freed here and the
    // next test starts without them. This happens before the base tear-down, while the fixture is
    // still whole. Tests that opened no window pass through the same calls.
    void TearDown() override
    {
        SetDevTextAsker({});
        FreeTestMainForm();
        FreeCommandsForm();
        ServiceDevSimTest::TearDown();
    }

    // Answers the input boxes in order; nullopt stands for Cancel.
    void answer(QList<std::optional<QString>> answers)
    {
        // The lambda owns a copy of the list and is mutable so that takeFirst can use it up, one
        // answer per question. Once the list is empty each further question gets nullopt, that is
        // Cancel, so an unexpected extra question cannot hang the test.
        SetDevTextAsker([answers](const QString&, const QString&, const QString&) mutable {
            return answers.isEmpty() ? std::optional<QString>() : answers.takeFirst();
        });
    }

    void setLabels(const QList<QByteArray>& names)
    {
        sim->withStore([&](sim::ModelStore& s) { sim::setStoredNames(s, "labels", names); });
    }
    QList<QByteArray> labels() const
    {
        // The names are copied out inside the callback, so the caller works on its own list and
        // not on the simulator's store.
        QList<QByteArray> out;
        sim->withStore([&](sim::ModelStore& s) { out = sim::storedNames(s, "labels"); });
        return out;
    }

    // Fails when the description is not in the combo, where findText gives -1. A fatal assertion
    // only leaves this helper and not the test that called it, so callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE.
    static void choose(QComboBox* combo, const char* description)
    {
        const int i = combo->findText(QString::fromUtf8(description));
        ASSERT_GE(i, 0) << description;
        combo->setCurrentIndex(i);
    }
};

// ---- Widget-free rules ----

struct HexCase {
    const char* name;
    const char* input;
    // nullopt means the input is refused, while an empty string is a valid result, as for empty
    // input.
    std::optional<QString> output;
};
// GoogleTest finds this function by argument lookup and prints the case name in a failure instead
// of the raw bytes of the struct.
void PrintTo(const HexCase& c, std::ostream* os)
{
    *os << c.name;
}
class HexPairs : public ::testing::TestWithParam<HexCase> {};

TEST_P(HexPairs, TurnsPairsOfDigitsIntoCharacters)
{
    QString bad;
    EXPECT_EQ(devtools::HexPairsToText(QLatin1String(GetParam().input), &bad), GetParam().output);
}

// In "414" the pair 41 gives "A" and the lone 4 is dropped without an error. "41 4G" is refused as
// a whole, so the "A" already read is not returned. The last argument turns the case name into the
// test name, which must be unique and consist of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Converter, HexPairs,
    ::testing::Values(HexCase{"BlanksBetweenPairs", "41 42 0D 0A", QStringLiteral("AB\r\n")},
                      HexCase{"PairsWithoutBlanks", "4142", QStringLiteral("AB")},
                      HexCase{"OddLastDigitDropped", "414", QStringLiteral("A")},
                      HexCase{"LowerCaseAndTrimmed", "  6a 7A  ", QStringLiteral("jz")},
                      HexCase{"Empty", "", QString()}, HexCase{"NotHexadecimal", "41 4G", std::nullopt},
                      HexCase{"SignIsNoDigit", "-1", std::nullopt}),
    [](const ::testing::TestParamInfo<HexCase>& info) { return std::string(info.param.name); });

TEST(DevToolsLog, NothingIsAddedOutsideDebugMode)
{
    QStringList lines;
    EXPECT_FALSE(devtools::AppendTestLog(lines, QStringLiteral("x"), false));
    EXPECT_TRUE(lines.isEmpty());
}

TEST(DevToolsLog, ALogOverTheLimitIsEmptiedBeforeTheNextLine)
{
    QStringList lines;
    // The size is checked before a line is added: the 1001st call finds 1000 lines and still
    // appends, giving 1001. The following call finds 1001, empties the list and leaves just its
    // own line.
    for (int i = 0; i < 1001; ++i)
        ASSERT_TRUE(devtools::AppendTestLog(lines, QString::number(i), true));
    EXPECT_EQ(lines.size(), 1001);
    EXPECT_TRUE(devtools::AppendTestLog(lines, QStringLiteral("next"), true));
    EXPECT_EQ(lines, QStringList{QStringLiteral("next")});
    // The milliseconds are padded to three digits, so 12 is written as 012.
    EXPECT_EQ(devtools::TestLogLine(QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9, 12)), QStringLiteral("hi")),
              QStringLiteral("2024-03-05 07:08:09.012:hi"));
}

TEST(DevToolsWords, OnlyPlainCommandWordsAreSent)
{
    // A word may be typed with or without its quotes; both forms end up quoted once, and blanks
    // around the word are trimmed.
    EXPECT_EQ(devtools::TypedCommandWord(QStringLiteral("\"wlan_ssid\"")), QByteArray("\"wlan_ssid\""));
    EXPECT_EQ(devtools::TypedCommandWord(QStringLiteral(" wlan_ssid ")), QByteArray("\"wlan_ssid\""));
    // Refused are an empty word, an inner blank or tab, a quote inside the word or at one end
    // only, and characters outside ASCII. A stray quote would end the argument early and turn the
    // rest into further arguments.
    for (const char* bad : {"", "\"\"", "wlan ssid", "a\" \"b", "wlan_ssid\"", "名称", "x\ty"})
        EXPECT_EQ(devtools::TypedCommandWord(QString::fromUtf8(bad)), std::nullopt) << bad;
    // The whole description picks the command word; a text that is not in the list gives nullopt
    // instead of a guess.
    EXPECT_EQ(devtools::StrKeyWord(QStringLiteral("WIFI - 自动获取IP (R:ON,OFF)(W:on,off)")), QByteArray("\"wlan_dhcp\""));
    EXPECT_EQ(devtools::StrKeyWord(QStringLiteral("nothing")), std::nullopt);
    EXPECT_EQ(TfrmFormCommands::FillKeyList().size(), 9);
    EXPECT_EQ(TfrmFormCommands::FillKeyList().first(), QStringLiteral("WIFI名称"));
}

// ---- Commands window ----

TEST_F(DevToolsSim, CommandsWindowWritesTheWordThenRestartsThePrinter)
{
    TfrmFormCommands* commands = EnsureCommandsForm();
    ASSERT_NO_FATAL_FAILURE(choose(commands->findChild<QComboBox*>(QStringLiteral("cmbStrKey")),
                                   "WIFI - 自动获取IP (R:ON,OFF)(W:on,off)"));
    commands->findChild<QLineEdit*>(QStringLiteral("edtSKValue"))->setText(QStringLiteral("on"));
    commands->findChild<QPushButton*>(QStringLiteral("btnSet"))->click();
    // The write must come before the restart, so the printer has taken the value by the time it
    // resets.
    const QList<QByteArray> sent = received(2);
    EXPECT_EQ(sent, (QList<QByteArray>{setval("wlan_dhcp", "on"), doCmd("reset_printer")})) << dump(sent);
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("Send Cmd Finished!")});
    EXPECT_EQ(PortIsOpen.load(), 0);
    EXPECT_EQ(sim->word("wlan_dhcp"), QByteArray("on"));
}

// The quote inside the value would close the quoted argument early, so the value is refused before
// anything reaches the printer.
TEST_F(DevToolsSim, CommandsWindowRefusesAValueThePrinterCannotTakeAndReportsNoSuccess)
{
    TfrmFormCommands* commands = EnsureCommandsForm();
    ASSERT_NO_FATAL_FAILURE(choose(commands->findChild<QComboBox*>(QStringLiteral("cmbStrKey")), "WIFI名称"));
    commands->findChild<QLineEdit*>(QStringLiteral("edtSKValue"))->setText(QStringLiteral("a\"b"));
    commands->btnSetClick();
    EXPECT_TRUE(receivedSoFar().isEmpty()) << dump(receivedSoFar());
    EXPECT_FALSE(boxTexts().contains(QStringLiteral("Send Cmd Finished!")));
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes().first().kind, core::BoxKind::Error);
    // The box says why: the refusal of this very value.
    const QString reason = BuildSetValCmd("\"wlan_ssid\"", QStringLiteral("a\"b")).errorText();
    // Without this check an empty reason would let the next comparison pass on the bare line break
    // alone.
    ASSERT_FALSE(reason.isEmpty());
    EXPECT_TRUE(boxes.boxes().first().text.endsWith(QStringLiteral("\r\n") + reason))
        << boxes.boxes().first().text.toStdString();
}

TEST_F(DevToolsSim, CommandsWindowWithoutPrinterSendsNothingAndReportsNoSuccess)
{
    TfrmFormCommands* commands = EnsureCommandsForm();
    // The simulator stops after the window is made, so it is the click that meets the missing
    // printer. The port flag has to be back at 0 on this failing path too.
    sim->stop();
    commands->btnSetClick();
    EXPECT_FALSE(boxTexts().contains(QStringLiteral("Send Cmd Finished!")));
    EXPECT_EQ(PortIsOpen.load(), 0);
}

// Both words are read with the same kind of command; the difference lies in the display, where the
// answer for wlan_key is replaced by asterisks.
TEST_F(DevToolsSim, CommandsWindowReadsAWordAndMasksThePassword)
{
    TfrmFormCommands* commands = EnsureCommandsForm();
    auto* keys = commands->findChild<QComboBox*>(QStringLiteral("cmbStrKey"));
    ASSERT_NO_FATAL_FAILURE(choose(keys, "WIFI名称"));
    commands->btnGetClick();
    ASSERT_NO_FATAL_FAILURE(choose(keys, "WIFI密码"));
    commands->btnGetClick();
    EXPECT_EQ(receivedSoFar(), (QList<QByteArray>{getvalCmd("wlan_ssid"), getvalCmd("wlan_key")}));
    EXPECT_EQ(boxTexts(), (QStringList{QStringLiteral("SIMNET"), QStringLiteral("********")}));
    EXPECT_EQ(PortIsOpen.load(), 0);
}

// ---- Test window ----

TEST_F(DevToolsSim, TestWindowReadsAWordByName)
{
    answer({QStringLiteral("\"wlan_ssid\"")});
    TfrmTestMain* test = CreateTestMainForm();
    test->mitemCmd_StrKey_GetClick();
    EXPECT_EQ(received(1), QList<QByteArray>{getvalCmd("wlan_ssid")});
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("SIMNET")});
    EXPECT_EQ(PortIsOpen.load(), 0);
}

// The first answer is the word and the second its value. The whole log is compared, so a
// reset_printer as sent by the commands window would make this test fail.
TEST_F(DevToolsSim, TestWindowWritesAWordByNameWithoutRestart)
{
    answer({QStringLiteral("wlan_ssid"), QStringLiteral("WifiName")});
    CreateTestMainForm()->mitemCmd_StrKey_SetClick();
    (void)received(1);
    EXPECT_EQ(receivedSoFar(), QList<QByteArray>{setval("wlan_ssid", "WifiName")}) << dump(receivedSoFar());
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("Send Cmd Finished!")});
    EXPECT_EQ(sim->word("wlan_ssid"), QByteArray("WifiName"));
}

// Three attempts: a cancel at the first question, a cancel at the second, and a word with quotes
// inside. The cancels stay silent, so the single error box expected at the end belongs to the
// third.
TEST_F(DevToolsSim, TestWindowSendsNothingForACancelOrAWordThatIsNoWord)
{
    TfrmTestMain* test = CreateTestMainForm();
    answer({std::nullopt});
    test->mitemCmd_StrKey_GetClick();
    answer({QStringLiteral("wlan_ssid"), std::nullopt});
    test->mitemCmd_StrKey_SetClick();
    answer({QStringLiteral("wlan_ssid\" \"x")});
    test->mitemCmd_StrKey_SetClick();
    EXPECT_TRUE(receivedSoFar().isEmpty()) << dump(receivedSoFar());
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes().first().kind, core::BoxKind::Error);
}

TEST_F(DevToolsSim, TestWindowDeletesTheTemplateNamed)
{
    // Two names are stored so that the test can tell deleting the named template from emptying the
    // whole list.
    setLabels({"form.prn", "other.prn"});
    TfrmTestMain* test = CreateTestMainForm();
    test->findChild<QLineEdit*>(QStringLiteral("edtTmp"))->setText(QStringLiteral("form.prn"));
    test->findChild<QPushButton*>(QStringLiteral("btnTmp_DelCur"))->click();
    EXPECT_EQ(received(1), QList<QByteArray>{cmd("do \"delete\" \"labels\" \"form.prn\"")});
    EXPECT_EQ(labels(), QList<QByteArray>{"other.prn"});
    EXPECT_EQ(PortIsOpen.load(), 0);
}

TEST_F(DevToolsSim, TestWindowRefusesATemplateNameThatWouldChangeTheCommand)
{
    TfrmTestMain* test = CreateTestMainForm();
    // Put between quotes, this name would read as two arguments, "a" and "b", so the command would
    // no longer mean one template.
    test->findChild<QLineEdit*>(QStringLiteral("edtTmp"))->setText(QStringLiteral("a\" \"b"));
    test->btnTmp_DelCurClick();
    EXPECT_TRUE(receivedSoFar().isEmpty()) << dump(receivedSoFar());
    EXPECT_EQ(PortIsOpen.load(), 0);
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes().first().kind, core::BoxKind::Error);
    // Kept so that the second attempt can be told apart: its failure may show a box of its own,
    // but this text must still occur just once.
    const QString refusal = boxes.boxes().first().text;
    EXPECT_FALSE(refusal.isEmpty());
    // Without a printer a sound name is not refused: an earlier refusal is not shown again.
    sim->stop();
    test->findChild<QLineEdit*>(QStringLiteral("edtTmp"))->setText(QStringLiteral("form.prn"));
    test->btnTmp_DelCurClick();
    EXPECT_EQ(boxTexts().count(refusal), 1) << boxTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(PortIsOpen.load(), 0);
}

// The simulator sends "late" without being asked. The button has to read that up and end by
// itself, without sending a command and with the port closed again.
TEST_F(DevToolsSim, TestWindowReadsUntilNothingComesAndGivesThePortBack)
{
    sim::Faults f;
    f.unsolicited = QByteArray("late");
    sim->setFaults(f);
    TfrmTestMain* test = CreateTestMainForm();
    test->findChild<QPushButton*>(QStringLiteral("btnReadDataEOF_1"))->click();
    EXPECT_TRUE(receivedSoFar().isEmpty());
    EXPECT_EQ(PortIsOpen.load(), 0);
}

TEST_F(DevToolsSim, TestWindowOpenPortProbeReadsTheVersionAndClosesAgain)
{
    TfrmTestMain* test = CreateTestMainForm();
    // The probe opens the port held in this field, so it has to be pointed at the simulator first.
    test->OpenPortTestPort = sim->portString();
    test->mitemOpenPortTestClick();
    EXPECT_EQ(received(1), QList<QByteArray>{getvalCmd("version")});
    EXPECT_EQ(PortIsOpen.load(), 0);
    EXPECT_FALSE(EscPortIsOpen());
}

// Asking again returns the same pointer for both windows, and freeing them sets the accessors back
// to null, so no caller is left with a stale window.
TEST_F(DevToolsSim, TestAndCommandsWindowsAreSingleInstances)
{
    TfrmTestMain* test = CreateTestMainForm();
    EXPECT_EQ(CreateTestMainForm(), test);
    EXPECT_EQ(test->windowTitle(), QStringLiteral("Test"));
    test->mitemCmd_ShowGFrmCommandsClick();
    TfrmFormCommands* commands = CommandsForm();
    ASSERT_NE(commands, nullptr);
    EXPECT_TRUE(commands->isVisible());
    test->mitemCmd_ShowGFrmCommandsClick();
    EXPECT_EQ(CommandsForm(), commands);
    EXPECT_EQ(commands->windowTitle(), QStringLiteral("Commands"));
    FreeTestMainForm();
    FreeCommandsForm();
    EXPECT_EQ(TestMainForm(), nullptr);
    EXPECT_EQ(CommandsForm(), nullptr);
    FreeTestMainForm();  // nothing left to free
}

// The second input starts with a good pair, yet the result box keeps the earlier "AB": a refused
// text changes nothing, and the message starts with the pair that failed.
TEST_F(DevToolsSim, ConverterShowsTheTextOrSaysWhichPairIsWrong)
{
    TfrmByte2Str converter;
    EXPECT_EQ(converter.windowTitle(), QStringLiteral("MY"));
    auto* source = converter.findChild<QPlainTextEdit*>(QStringLiteral("mmoS1"));
    auto* result = converter.findChild<QPlainTextEdit*>(QStringLiteral("mmoD1"));
    source->setPlainText(QStringLiteral("4142"));
    converter.findChild<QPushButton*>(QStringLiteral("S2D"))->click();
    EXPECT_EQ(result->toPlainText(), QStringLiteral("AB"));
    source->setPlainText(QStringLiteral("41 ZZ"));
    converter.S2DClick();
    EXPECT_EQ(result->toPlainText(), QStringLiteral("AB"));  // unchanged
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_TRUE(boxes.boxes().first().text.startsWith(QStringLiteral("'ZZ'")));
}

// Calls the device object directly, without a window. The command is checked by its bytes and its
// effect by the simulator's label list, which held one name before.
TEST_F(DevToolsSim, FormattingTheDiskEmptiesThePrintersLists)
{
    setLabels({"form.prn"});
    EXPECT_EQ(dev.FormatDisk(true), 1);
    EXPECT_EQ(received(1), QList<QByteArray>{doCmd("fs_fatfs_format_disk")});
    EXPECT_TRUE(labels().isEmpty());
}

} // namespace
