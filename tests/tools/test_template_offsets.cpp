// Tests of the template-offset calibration: values, replies and bounds, and the dialog's sets and threaded read against the simulator.
#include "tools_sim_fixture.h"

#include "printer/mdlDevPrt.h"
#include "sim_service_tools.h"
#include "tools/FormSlashHeight.h"
#include "tools/template_offsets.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace
{

// Checks the template offsets from the pure text helpers up to the dialog. The first tests pin how
// a name and an X/Y pair become one value, how a reply is split back, and how an edit is bounded.
// The SlashHeightSim tests then press the buttons of a real TForm12 and compare the bytes that
// reached the simulated printer, the message boxes and the edits. The fixture's device and the
// dialog share one port, so several tests also check that it is closed afterwards.
TEST(TemplateOffsets, ValueAndLabel)
{
    // The helpers are checked through table positions: index 3 has to stay ZS6 and index 1 ZS3.5,
    // so reordering OffsetTemplates breaks this test.
    const OffsetTemplate& zs6 = OffsetTemplates[3];
    EXPECT_EQ(TemplateOffsetValue(zs6, QStringLiteral("12"), QStringLiteral("-3")), QStringLiteral("ZS6;12;-3"));
    EXPECT_EQ(OffsetLabelCaption(OffsetTemplates[1]), QStringLiteral("ZS3.5:"));
}

// One reply and its expected split; an empty pair means the reply must be rejected. The name
// becomes part of the test name, so it has to be unique and made of letters, digits or
// underscores.
struct ReplyCase {
    const char* name;
    const char* reply;
    std::optional<OffsetPair> pair;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ReplyCase; without it a failing case is printed as raw bytes.
void PrintTo(const ReplyCase& c, std::ostream* os) { *os << c.name; }
class OffsetReplies : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(OffsetReplies, SplitAtTheSeparator)
{
    EXPECT_EQ(ParseOffsetReply(QLatin1String(GetParam().reply)), GetParam().pair);
}

// Both halves must be non-empty for a pair to come back; pieces after the second are ignored, so
// "1;2;3" gives 1 and 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, OffsetReplies,
    ::testing::Values(ReplyCase{"XAndY", "10;-5", OffsetPair{QStringLiteral("10"), QStringLiteral("-5")}},
                      ReplyCase{"WithoutSeparatorFails", "12", std::nullopt},
                      ReplyCase{"EmptyFails", "", std::nullopt},
                      ReplyCase{"EmptyXFails", ";5", std::nullopt},
                      ReplyCase{"EmptyYFails", "5;", std::nullopt},
                      ReplyCase{"ExtraPieceIsDropped", "1;2;3", OffsetPair{QStringLiteral("1"), QStringLiteral("2")}}),
    [](const ::testing::TestParamInfo<ReplyCase>& info) { return std::string(info.param.name); });

// Two rules for the same range of -60 to 60: leaving an edit corrects the text (75 becomes 60,
// empty becomes 0), while CheckOffset rejects what is outside (61) or no number, and accepts the
// limit itself.
TEST(TemplateOffsets, EditBoundsOnLeaving)
{
    EXPECT_EQ(OffsetEditOnExit(QStringLiteral("75")), QStringLiteral("60"));
    EXPECT_EQ(OffsetEditOnExit(QStringLiteral("-99")), QStringLiteral("-60"));
    EXPECT_EQ(OffsetEditOnExit(QString()), QStringLiteral("0"));
    EXPECT_EQ(OffsetEditOnExit(QStringLiteral("-7")), QStringLiteral("-7"));
    EXPECT_FALSE(CheckOffset(QStringLiteral("-")));
    EXPECT_FALSE(CheckOffset(QStringLiteral("61")));
    EXPECT_EQ(CheckOffset(QStringLiteral("-60")), -60);
}

// ---- The dialog against the simulator ---------------------------------------------------------------------

class SlashHeightSim : public ToolsSimTest {
protected:
    SlashHeightSim() : ToolsSimTest("DYY-11VKC", 1) {}

    void SetUp() override
    {
        // The base must run first: it starts the simulator and fills PortSetting, which the device
        // copies on the next line.
        ToolsSimTest::SetUp();
        dev.PortName = PortSetting;
        dev.PortTypeId = 4;
        dev.PrinterCreated = 1;
        dialog = std::make_unique<TForm12>(&dev);
    }
    void TearDown() override
    {
        // The dialog holds a pointer to dev, so it goes first; the port is then closed before the
        // base class stops the simulator.
        dialog.reset();
        dev.ClosePort(false);
        ToolsSimTest::TearDown();
    }

    // Looks the widget up by its object name. findChild gives null for an unknown name and the
    // tests use the result unchecked, so renaming a widget means changing the names here.
    QLineEdit* edit(const char* name) { return dialog->findChild<QLineEdit*>(QLatin1String(name)); }
    QPushButton* button(const char* name) { return dialog->findChild<QPushButton*>(QLatin1String(name)); }
    QString success() const { return key("Lang_Word_Set") + key("Lang_Word_Success") + key("Lang_Word_Exclamation"); }
    QStringList boxTexts() const
    {
        QStringList out;
        for (const auto& b : boxes.boxes())
            out << b.text;
        return out;
    }
    // Pumps the event loop of the test's thread while the read runs, giving up after ms
    // milliseconds. The state is asked once more at the end, so a read that finishes just at the
    // limit still counts as done.
    bool waitReadDone(int ms = 10000)
    {
        QElapsedTimer t;
        t.start();
        while (dialog->Reading() && t.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return !dialog->Reading();
    }
    void setOffset(const char* name, const QByteArray& value)
    {
        printer.setWord(sim::templateOffsetWord(name), value);
    }

    // Declared before the dialog, so that it is destroyed after it: the dialog keeps its address.
    TDevPrt dev;
    std::unique_ptr<TForm12> dialog;
};

TEST_F(SlashHeightSim, SetsOneTemplate)
{
    // The edit numbers run backwards here: Edit6 holds X and Edit5 holds Y.
    edit("Edit6")->setText(QStringLiteral("12"));
    edit("Edit5")->setText(QStringLiteral("-3"));
    button("BitBtn4")->click();
    // The template is selected first and its offset sent second; the order is part of the
    // expectation.
    EXPECT_EQ(commandBytes(), QList<QByteArray>({cmd(R"(setval "template" "ZS6,0,4,101001100000")"),
                                                 cmd(R"(setval "template_offset" "ZS6;12;-3")")}));
    EXPECT_EQ(boxTexts(), QStringList({success()}));
    EXPECT_EQ(printer.word(sim::templateOffsetWord("ZS6")), QByteArray("12;-3"));
    EXPECT_EQ(dev.PortIsOpen(), 0);
}

TEST_F(SlashHeightSim, SetsAWholeFamilyInTableOrder)
{
    edit("Edit27")->setText(QStringLiteral("5"));
    edit("Edit28")->setText(QString());  // an empty edit counts as 0
    button("BitBtn12")->click();
    QList<QByteArray> expected;
    // Entries 7 to 12 form the family: six templates with two commands each make the 12 commands
    // checked below.
    for (int k = 7; k < 13; ++k) {
        const OffsetTemplate& t = OffsetTemplates[k];
        expected << cmd(QByteArray(R"(setval "template" ")") + t.definition + '"')
                 << cmd(QByteArray(R"(setval "template_offset" ")") + t.name + "5;0\"");
    }
    EXPECT_EQ(commandBytes(), expected);
    EXPECT_EQ(expected.size(), 12);
    EXPECT_EQ(boxTexts(), QStringList({success()}));
}

TEST_F(SlashHeightSim, AnOffsetThatIsNotANumberSendsNothing)
{
    // A lone minus sign can be left while typing a negative number. It must be caught before the
    // first command, hence the empty command log and the single range message.
    edit("txtZS5X")->setText(QStringLiteral("-"));
    button("BitBtn1")->click();
    EXPECT_TRUE(printer.commands().isEmpty());
    EXPECT_EQ(boxTexts(), QStringList({key("Lang_TemplateOffset_Range")}));
}

TEST_F(SlashHeightSim, NoSuccessWhenThePortDoesNotOpen)
{
    // Both the device's port name and the global setting are changed, so that neither still leads
    // to the running simulator.
    dev.PortName = QStringLiteral("NET,127.0.0.1,1");
    PortSetting = dev.PortName;
    button("BitBtn16")->click();
    EXPECT_FALSE(boxTexts().contains(success()));
    // One box for the whole press, not one for each template that could not be sent.
    EXPECT_EQ(boxes.boxes().size(), 1);
}

TEST_F(SlashHeightSim, ReadsEveryTemplateOnTheWorkerWithTheSetButtonsLocked)
{
    setOffset("ZC5", "10;-5");
    setOffset("ZSF12", "-60;60");
    dialog->ReadBtn();
    // These checks run before any event is processed, so ReadBtn itself must lock the buttons
    // before it returns.
    EXPECT_FALSE(button("BitBtn1")->isEnabled());
    EXPECT_FALSE(button("BitBtn16")->isEnabled());
    EXPECT_FALSE(button("btnGet")->isEnabled());
    ASSERT_TRUE(waitReadDone());
    EXPECT_TRUE(button("BitBtn1")->isEnabled());
    EXPECT_EQ(edit("txtZS5X")->text(), QStringLiteral("10"));
    EXPECT_EQ(edit("txtZS5Y")->text(), QStringLiteral("-5"));
    EXPECT_EQ(edit("Edit23")->text(), QStringLiteral("-60"));
    EXPECT_EQ(edit("Edit24")->text(), QStringLiteral("60"));
    EXPECT_TRUE(boxes.boxes().isEmpty()) << "every reply came: no message";
    const QList<QByteArray> sent = commandBytes();
    // Two commands per template, a setval that selects it and a getval that reads it: 13 templates
    // make 26. Index 25 is therefore the last getval.
    ASSERT_EQ(sent.size(), 26);
    EXPECT_EQ(sent[0], cmd(R"(setval "template" "ZC5,0,3,000000100011")"));
    EXPECT_EQ(sent[1], cmd(R"(getval "template_offset")"));
    EXPECT_EQ(sent[25], cmd(R"(getval "template_offset")"));
    EXPECT_EQ(dev.PortIsOpen(), 0);
}

TEST_F(SlashHeightSim, MissingAndUnseparatedRepliesAreListedAndShowZero)
{
    setOffset("ZS8", "");    // the printer says nothing
    setOffset("ZS10", "12"); // a reply without its separator
    // A leftover value that shows whether a failed read really overwrites the edit with 0.
    edit("Edit8")->setText(QStringLiteral("33"));
    dialog->ReadBtn();
    ASSERT_TRUE(waitReadDone());
    EXPECT_EQ(edit("Edit8")->text(), QStringLiteral("0"));
    EXPECT_EQ(edit("Edit7")->text(), QStringLiteral("0"));
    EXPECT_EQ(edit("Edit10")->text(), QStringLiteral("0"));
    EXPECT_EQ(edit("Edit9")->text(), QStringLiteral("0"));
    // Failures are collected into one box, which names the failed templates only; ZS6 answered and
    // must not appear.
    ASSERT_EQ(boxes.boxes().size(), 1);
    const QString text = boxes.boxes().first().text;
    EXPECT_TRUE(text.startsWith(key("Lang_Word_BreakDown") + QStringLiteral(" \r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("ZS8:") + key("_Err_ReadData")));
    EXPECT_TRUE(text.contains(QStringLiteral("ZS10:") + key("_Err_ReadData")));
    EXPECT_FALSE(text.contains(QStringLiteral("ZS6:")));
    EXPECT_TRUE(text.endsWith(QStringLiteral(" (ERRNO:20200303_100101)")));
}

TEST_F(SlashHeightSim, ClosingDuringAReadStopsAndJoinsTheReader)
{
    sim::Faults f;
    // Slow replies keep the read going long enough for the close to fall in the middle of it.
    f.replyDelayMs = 100;
    printer.setFaults(f);
    dialog->ReadBtn();
    ASSERT_TRUE(dialog->Reading());
    QCoreApplication::processEvents(QEventLoop::AllEvents, 150);
    dialog->close();
    // No events are processed between close() and this check, so close() itself has to wait for
    // the reader to end.
    EXPECT_FALSE(dialog->Reading());
    EXPECT_TRUE(button("BitBtn1")->isEnabled());
    EXPECT_LT(commandBytes().size(), 26) << "the reader stopped before the end";
    dialog.reset();  // nothing may write into the freed dialog
    // Delivers whatever is still queued; a late call aimed at the destroyed dialog would show up
    // here.
    QCoreApplication::processEvents();
    EXPECT_EQ(dev.PortIsOpen(), 0);
}

}  // namespace
