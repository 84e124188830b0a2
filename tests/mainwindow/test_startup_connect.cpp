// Tests of the start-failure hint, the record's time stamps and the firmware version comparison.
#include "test_startup_connect_fixture.h"

#include "mainwindow/fw_version_check.h"
#include <ostream>

namespace
{

// ---- The hint after a start that did not reach the printer ----

struct TraceCase {
    // Ends up in the test's name, so it has to be unique in the list and hold nothing but letters,
    // digits and underscores.
    const char* name;
    const char* openRes; // nullptr: never written
    const char* nameRes; // nullptr: never written
    // The same answer goes to each box of a run: true is OK, false is Cancel.
    bool answer;
    QStringList expectedFirstLines; // first line of each hint shown, in order
};

// A failing case reads as its name.
void PrintTo(const TraceCase& c, std::ostream* os)
{
    *os << c.name;
}

class LastStartTrace : public StartUpEnvTest, public ::testing::WithParamInterface<TraceCase>
{
};

TEST_P(LastStartTrace, ShowsTheHintForThePreviousStart)
{
    const TraceCase& c = GetParam();
    // A null result leaves the key out of the record altogether, so "fresh" checks a record with
    // neither key and "died_in_open" one that ends before the name step.
    if (c.openRes != nullptr)
        ZumoVar->WritePrtInfoValue(QStringLiteral("PrtInfo_OpenPort"), QStringLiteral("OpenPortRes"),
                                   QString::fromLatin1(c.openRes));
    if (c.nameRes != nullptr)
        ZumoVar->WritePrtInfoValue(QStringLiteral("PrtInfo_PrtName"), QStringLiteral("Get_PrtName_Res"),
                                   QString::fromLatin1(c.nameRes));
    boxes.answer = c.answer;
    FakeSetToolView view;

    // The first call sets StartHintShown, which makes the second one return without a box. Were
    // the flag ignored, the collected first lines would come out twice.
    CheckLastStartTrace(view);
    CheckLastStartTrace(view); // once per process

    QStringList firstLines;
    for (const core::RecordingDialogService::Box& box : boxes.boxes()) {
        EXPECT_EQ(box.kind, core::BoxKind::Question);
        const QStringList lines = box.text.split(QStringLiteral("\r\n"));
        ASSERT_EQ(lines.size(), 5) << box.text.toStdString();
        // Only the first line tells which step failed; the other four are common to both hints.
        // This test sets no texts, so a key comes back in brackets.
        EXPECT_EQ(lines.mid(1), (QStringList{QStringLiteral("[Lang_All_00210219_12]"), QString(),
                                             QStringLiteral("[Lang_All_00210219_14]"),
                                             QStringLiteral("[Lang_All_00210219_15]")}));
        firstLines.append(lines.first());
    }
    EXPECT_EQ(firstLines, c.expectedFirstLines);
    // The flag is set even when no box was due, as in "fresh" and "reached": it marks the check as
    // done, not a box as seen.
    EXPECT_EQ(view.StartHintShown, 1);
}

// Traced for "both_cancel": the open result "Failed" gives the _13 box, Cancel lets the check go
// on, and the name result "UnKnown" gives the _11 box, so two lines are expected. With OK the same
// record gives _13 alone. "other_case" shows that the results are compared with regard to case.
INSTANTIATE_TEST_SUITE_P(
    Records, LastStartTrace,
    ::testing::Values(
        TraceCase{"fresh", nullptr, nullptr, true, {}}, TraceCase{"reached", "Succ", "Succ", true, {}},
        TraceCase{"open_failed", "Failed", "Succ", true, {QStringLiteral("[Lang_All_00210219_13]")}},
        TraceCase{"open_failed_cancel", "Failed", "Succ", false, {QStringLiteral("[Lang_All_00210219_13]")}},
        TraceCase{"died_in_open", "UnKnown", nullptr, true, {QStringLiteral("[Lang_All_00210219_13]")}},
        TraceCase{"died_in_name_step", "Succ", "UnKnown", true, {QStringLiteral("[Lang_All_00210219_11]")}},
        // OK ends the check; Cancel goes on to the name step.
        TraceCase{"both_ok", "Failed", "UnKnown", true, {QStringLiteral("[Lang_All_00210219_13]")}},
        TraceCase{"both_cancel",
                  "Failed",
                  "UnKnown",
                  false,
                  {QStringLiteral("[Lang_All_00210219_13]"), QStringLiteral("[Lang_All_00210219_11]")}},
        TraceCase{"other_case", "failed", "unknown", true, {}}),
    [](const ::testing::TestParamInfo<TraceCase>& info) { return std::string(info.param.name); });

TEST_F(StartUpEnvTest, HintRunsNotAtAllOnceShownInThisProcess)
{
    // This record alone would bring up the _13 box, so an empty box list can only come from the
    // flag set below.
    ZumoVar->WritePrtInfoValue(QStringLiteral("PrtInfo_OpenPort"), QStringLiteral("OpenPortRes"),
                               QStringLiteral("Failed"));
    FakeSetToolView view;
    view.StartHintShown = 1;

    CheckLastStartTrace(view);

    EXPECT_TRUE(boxes.boxes().isEmpty());
}

// ---- Time stamps of the record ----

TEST(RecordTimeStamp, UsesAHyphenBeforeTheMilliseconds)
{
    // The parts are padded with zeros: 6 ms must read "006", or stamps would differ in length and
    // no longer sort as text.
    EXPECT_EQ(RecordTimeStamp(QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5, 6))),
              QStringLiteral("2024-01-02 03:04:05-006"));
    EXPECT_EQ(RecordTimeStamp(QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59, 999))),
              QStringLiteral("1999-12-31 23:59:59-999"));
}

// ---- Firmware versions ----

TEST(FirmwareVersion, ComparesByNumericParts)
{
    // Parts count as numbers: 10 beats 9 although "1.10" sorts before "1.9" as text, and "00"
    // equals "0". An extra part makes a version newer, a part too long for a 64-bit integer still
    // compares as larger, and an empty version on either side is never newer.
    const struct {
        const char* latest;
        const char* current;
        bool newer;
    } cases[] = {
        {"1.10", "1.9", true},
        {"1.9", "1.10", false},
        {"1.00.48", "1.00.5", true},
        {"1.00.5", "1.00.48", false},
        {"1.00.48", "1.00.47", true},
        {"1.00.48", "1.00.48", false},
        {"1.00", "1.0", false},
        {"1.0.1", "1.0", true},
        {"1.0", "1.0.1", false},
        {"10.0", "9.99", true},
        {"V20.1.00.48", "V20.1.00.47", true},
        {"1.00.48", " 1.00.48\r\n", false},
        {"1.2.99999999999999999999999", "1.2.3", true},
        {"1.0b", "1.0a", true},
        {"1.00.48", "", false},
        {"", "1.00.48", false},
        {"", "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsNewerFirmwareVersion(QString::fromLatin1(c.latest), QString::fromLatin1(c.current)),
                  c.newer)
            << c.latest << " vs " << c.current;
}

TEST_F(StartUpEnvTest, LatestVersionLineSaysWhetherItIsNewer)
{
    // The placeholder stands twice to pin that only the first one is filled in; the second stays
    // in the expected line as it is.
    texts.insert(QStringLiteral("Lang_All_00210068_11"), QStringLiteral("New version {0} available, {0}"));
    texts.insert(QStringLiteral("Lang_All_00210077_11"), QStringLiteral("Latest: {0}"));
    texts.insert(QStringLiteral("Lang_All_00210072_11"), QStringLiteral("up to date"));

    EXPECT_EQ(LatestFirmwareLine(QStringLiteral("1.00.48"), QStringLiteral("1.00.47")),
              QStringLiteral("New version 1.00.48 available, {0}"));
    EXPECT_EQ(LatestFirmwareLine(QStringLiteral("1.00.48"), QStringLiteral("1.00.48")),
              QStringLiteral("Latest: 1.00.48 up to date"));
    EXPECT_EQ(LatestFirmwareLine(QStringLiteral("1.00.5"), QStringLiteral("1.00.48")),
              QStringLiteral("Latest: 1.00.5 up to date"));
    // The printer's version unknown: never claimed older, nor up to date.
    EXPECT_EQ(LatestFirmwareLine(QStringLiteral("1.00.48"), QString()), QStringLiteral("Latest: 1.00.48"));
}

TEST_F(StartUpEnvTest, AltCmdSetIsOffWithoutTheCommandLibrary)
{
    // Starts at 1 so that the 0 below must come from the call and not from the initial value.
    AltCmdSet = 1;
    LoadAltCmdSetFlag();
    EXPECT_EQ(AltCmdSet.load(), 0);
}

} // namespace
