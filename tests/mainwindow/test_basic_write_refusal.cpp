// The message that names a basic-page row the write-all refuses: each kind of refusal with its own text.
#include "mainwindow/pages/basic_write_refusal.h"

#include "test_basic_page_fixture.h"

#include <QMap>
#include <ostream>

namespace
{

using namespace basic_page_test;

using BasicWriteRefusalTest = EnglishTextsTest;

struct RefusalCase {
    const char* name;
    int generation; // 1: numbered parameters, 2: text commands
    BasicRow row;
    const char* text;
    int index; // combo rows: the selected item; -1 for edits and "nothing selected"
    const char* message; // the English message, nullptr: the row is written
};

// A failing case reads as its name.
void PrintTo(const RefusalCase& c, std::ostream* os)
{
    *os << c.name;
}

class BasicWriteRefusals : public BasicWriteRefusalTest, public ::testing::WithParamInterface<RefusalCase>
{
};

TEST_P(BasicWriteRefusals, NamesTheRowWithAMessageThatFitsTheFault)
{
    const RefusalCase& c = GetParam();
    const BasicPageState s = stateFor(QStringLiteral("qM5C"), c.generation, allRowFeatures());
    BasicPageValues v;
    v[c.row] = {.text = QString::fromUtf8(c.text), .index = c.index, .raw = {}, .valid = true};
    const BasicWritePlan plan = PlanBasicWrite(s, v, allTicked());
    const std::optional<BasicRefusal> refusal = FirstBasicRefusal(s, v, plan);
    if (c.message == nullptr) {
        EXPECT_FALSE(refusal.has_value()) << refusal->reason.toStdString();
        EXPECT_FALSE(plan.steps.empty());
        return;
    }
    ASSERT_TRUE(refusal.has_value());
    EXPECT_EQ(refusal->row, c.row);
    EXPECT_EQ(BasicRefusalMessage(*refusal, s.CaptionOf(refusal->row)), QString::fromUtf8(c.message))
        << refusal->reason.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Rows, BasicWriteRefusals,
    ::testing::Values(
        RefusalCase{"TearOffNotANumber", 1, BasicRow::TearOff, "-8x", -1,
                    "Tear-off position: the value must be a whole number."},
        RefusalCase{"TearOffBelowItsRangeOnTheTextPath", 2, BasicRow::TearOff, "-121", -1,
                    "Tear-off position: the value must be from -120 to 120."},
        RefusalCase{"TearOffAboveItsRangeOnTheNumberedPath", 1, BasicRow::TearOff, "121", -1,
                    "Tear-off position: the value must be from -120 to 120."},
        RefusalCase{"TearOffTooLargeForItsParameterGivesTheEditRange", 1, BasicRow::TearOff, "40000", -1,
                    "Tear-off position: the value must be from -120 to 120."},
        RefusalCase{"TearOffAtTheEdgeIsWritten", 1, BasicRow::TearOff, "-120", -1, nullptr},
        RefusalCase{"DensityTooLargeForItsParameter", 1, BasicRow::Density, "300", -1,
                    "Density: the value must be from 0 to 255."},
        RefusalCase{"DensityNotANumber", 1, BasicRow::Density, "1e2", -1,
                    "Density: the value must be a whole number."},
        // 72000 dots do not fit the word: the range is given in the millimetres shown (65535 dots / 8).
        RefusalCase{"LengthTooLargeInTheShownUnit", 1, BasicRow::MaxiMumLen, "9000", -1,
                    "Maximum detection length: the value must be from 0 to 8191."},
        RefusalCase{"LengthNotALength", 1, BasicRow::MaxiMumLen, "12mm", -1,
                    "Maximum detection length: the value must be a whole number."},
        RefusalCase{"ChoiceNotMade", 2, BasicRow::PrintSpeed, "", -1,
                    "Print speed: choose one of the items of the list."},
        RefusalCase{"ChoiceNotInTheList", 2, BasicRow::SensorSelect, "Sideways", 0,
                    "Sensor: choose one of the items of the list."},
        RefusalCase{"EmulationNotInTheList", 2, BasicRow::Protocol, "PCL", 0,
                    "Command language: choose one of the items of the list."},
        RefusalCase{"CharacterThatCannotBeSent", 2, BasicRow::HeatAdj, "1\"2", 0,
                    "Heat adjustment: the value contains a character that cannot be sent to the printer."}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

TEST_F(BasicWriteRefusalTest, TheFirstRowInWritingOrderIsNamed)
{
    const BasicPageState s = stateFor(QStringLiteral("qM5C"), 1, allRowFeatures());
    BasicPageValues v;
    // Written in the order ribbon, print mode, maximum length, tear-off, ..., density: the tear-off range
    // comes before the density's refusal, the maximum length's refusal before both.
    v[BasicRow::TearOff] = {.text = "200", .index = -1, .raw = {}, .valid = true};
    v[BasicRow::Density] = {.text = "300", .index = -1, .raw = {}, .valid = true};
    BasicWritePlan plan = PlanBasicWrite(s, v, allTicked());
    std::optional<BasicRefusal> first = FirstBasicRefusal(s, v, plan);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->row, BasicRow::TearOff);
    EXPECT_EQ(first->kind, BasicRefusalKind::OutOfRange);

    v[BasicRow::MaxiMumLen] = {.text = "x", .index = -1, .raw = {}, .valid = true};
    plan = PlanBasicWrite(s, v, allTicked());
    first = FirstBasicRefusal(s, v, plan);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->row, BasicRow::MaxiMumLen);
    EXPECT_EQ(first->kind, BasicRefusalKind::NotANumber);
}

TEST_F(BasicWriteRefusalTest, AnUntickedOrUnreadTearOffIsNeverRefused)
{
    const BasicPageState s = stateFor(QStringLiteral("qM5C"), 1, allRowFeatures());
    BasicPageValues v;
    v[BasicRow::TearOff] = {.text = "500", .index = -1, .raw = {}, .valid = false};
    EXPECT_FALSE(FirstBasicRefusal(s, v, PlanBasicWrite(s, v, allTicked())).has_value());
    v[BasicRow::TearOff].valid = true;
    EXPECT_FALSE(FirstBasicRefusal(s, v, PlanBasicWrite(s, v, RwTicks{})).has_value());
    // Neither is a tear-off on a model that never writes it.
    const BasicPageState kv = stateFor(QStringLiteral("KV2300L"), 2, allRowFeatures());
    EXPECT_FALSE(FirstBasicRefusal(kv, v, PlanBasicWrite(kv, v, allTicked())).has_value());
}

TEST_F(BasicWriteRefusalTest, TheChineseMessagesNameTheRowToo)
{
    const platform::IniFile chinese(languageFile("2052"));
    const LangLookup zh = [&chinese](const QString& key) { return chinese.readString(QStringLiteral("2052"), key); };
    for (const BasicRefusalKind kind : {BasicRefusalKind::NotANumber, BasicRefusalKind::OutOfRange,
                                        BasicRefusalKind::NotSendable, BasicRefusalKind::NotAnItem}) {
        const BasicRefusalCause cause = kind == BasicRefusalKind::NotANumber   ? BasicRefusalCause::NotANumber
                                        : kind == BasicRefusalKind::OutOfRange ? BasicRefusalCause::DoesNotFit
                                        : kind == BasicRefusalKind::NotAnItem  ? BasicRefusalCause::NothingSelected
                                                                               : BasicRefusalCause::NotSendable;
        const BasicRefusal r = ClassifyBasicRefusal(
            {.row = BasicRow::Density, .cause = cause, .key = 203, .reason = QStringLiteral("in words")},
            UnitContext{});
        EXPECT_EQ(r.kind, kind);
        const QString message = BasicRefusalMessage(r, QStringLiteral("打印浓度"), zh);
        EXPECT_TRUE(message.startsWith(QStringLiteral("打印浓度"))) << message.toStdString();
        EXPECT_FALSE(message.contains(QStringLiteral("%s"))) << message.toStdString();
    }
}

} // namespace
