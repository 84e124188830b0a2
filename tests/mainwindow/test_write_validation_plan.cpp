// Tests of what writing all settings sends: the row values checked before the port opens, and the ordered write steps.
#include "mainwindow/write_validation.h"

#include "platform/ini_file.h"

#include <QSet>

#include <gtest/gtest.h>

namespace
{

// The returned check owns its set, so it can be stored in WritePlanInputs after the list is gone.
// The unnamed namespace keeps this helper apart from one of the same name in another test file.
FeatureCheck features(std::initializer_list<const char*> ids)
{
    QSet<QString> set;
    for (const char* id : ids)
        set.insert(QLatin1String(id));
    return [set](const QString& id) { return set.contains(id); };
}

// Builds a row that would be written unless its value stops it: by default it is read and ticked.
// Tests override the source or the tick to reach the skip reasons. The limits keep the defaults of
// RowInput; use ranged() where they matter.
RowInput row(const char* flag, RowKind kind, const char* text, RowSource source = RowSource::Read, bool ticked = true)
{
    RowInput r;
    r.flag = QLatin1String(flag);
    // The label is made from the flag but differs from it, so a test comparing both would notice
    // if they were swapped.
    r.label = QStringLiteral("lbl_") + r.flag;
    r.kind = kind;
    r.source = source;
    r.ticked = ticked;
    r.text = QString::fromUtf8(text);
    return r;
}

// Adds limits for number and length rows. For a length they apply to the converted dots, not to
// the millimetres typed: 6000 is below 65535, yet it is refused because it converts to about
// 70,900 dots.
RowInput ranged(const char* flag, RowKind kind, const char* text, qint64 min, qint64 max)
{
    RowInput r = row(flag, kind, text);
    r.min = min;
    r.max = max;
    return r;
}

// At 300 dpi one millimetre is about 11.8 dots, as an inch has 25.4 mm. The expected lengths in
// the row tests depend on it: 10 mm gives 118 and 11 mm gives 130.
UnitContext at300()
{
    UnitContext u;
    u.dpiText = QStringLiteral("300");
    return u;
}

// Reduces a plan to its step order and drops the rows, so that whole sequences can be compared.
std::vector<WriteStep> stepsOf(const WritePlan& plan)
{
    std::vector<WriteStep> out;
    for (const PlannedStep& s : plan.steps)
        out.push_back(s.step);
    return out;
}

bool has(const WritePlan& plan, WriteStep step)
{
    for (const PlannedStep& s : plan.steps) {
        if (s.step == step)
            return true;
    }
    return false;
}

// Returns the first matching step, or null if the plan has none. The pointer leads into the plan's
// own vector, so the plan must outlive it: do not call this with a temporary plan.
const PlannedStep* find(const WritePlan& plan, WriteStep step)
{
    for (const PlannedStep& s : plan.steps) {
        if (s.step == step)
            return &s;
    }
    return nullptr;
}

} // namespace

// ---- Row values ----

TEST(WriteRows, OnlyTickedRowsWithAKnownValueAreWritten)
{
    // One row with its expected outcome. The value column is compared only if skip is nullopt.
    struct Case {
        const char* what;
        RowInput input;
        std::optional<RowSkip> skip; // nullopt: written
        const char* value;
    };
    // Emptiness is judged by kind: an empty choice, password, number or length is skipped, each
    // with its own kind of reason, while empty free text is sent as an empty value. Numbers are
    // rewritten in plain form, so " 007 " becomes "7".
    const Case cases[] = {
        {"read and ticked", row("chkRwFlag_BtName", RowKind::Text, "Printer 1"), std::nullopt, "Printer 1"},
        {"loaded from a file", row("chkRwFlag_BtName", RowKind::Text, "P", RowSource::Loaded), std::nullopt, "P"},
        {"set by the user after a failed read", row("chkRwFlag_BtName", RowKind::Text, "P", RowSource::UserSet),
         std::nullopt, "P"},
        {"not ticked", row("chkRwFlag_BtName", RowKind::Text, "P", RowSource::Read, false), RowSkip::NotTicked, ""},
        {"page never read", row("chkRwFlag_CommBaudRate", RowKind::Choice, "9600", RowSource::NotRead),
         RowSkip::NotRead, ""},
        {"read failed: the control holds an old value",
         row("chkRwFlag_Ribbon", RowKind::Choice, "on", RowSource::ReadFailed), RowSkip::ReadFailed, ""},
        {"combo without a value", row("chkRwFlag_WifiMode", RowKind::Choice, ""), RowSkip::EmptyChoice, ""},
        {"empty Wi-Fi password", row("chkRwFlag_WifiPwd", RowKind::Password, ""), RowSkip::EmptyPassword, ""},
        {"blank Bluetooth PIN", row("chkRwFlag_BtPwd", RowKind::Password, "  "), RowSkip::EmptyPassword, ""},
        {"Wi-Fi password", row("chkRwFlag_WifiPwd", RowKind::Password, "secret12"), std::nullopt, "secret12"},
        {"empty density", ranged("chkRwFlag_Density", RowKind::Integer, " ", 0, 30), RowSkip::EmptyValue, ""},
        {"density with blanks and zeros", ranged("chkRwFlag_Density", RowKind::Integer, " 007 ", 0, 30),
         std::nullopt, "7"},
        {"empty maximum length", ranged("chkRwFlag_MaxiMumLen", RowKind::Length, "", 0, 65535), RowSkip::EmptyValue,
         ""},
        {"maximum length in millimetres", ranged("chkRwFlag_MaxiMumLen", RowKind::Length, "10", 0, 65535),
         std::nullopt, "118"},
        {"empty free text is sent", row("chkRwFlag_BtName", RowKind::Text, ""), std::nullopt, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A list of one row has one possible outcome, so the row must be found either in rows or
        // in skipped, and the other list must be empty.
        const RowPreparation p = PrepareRows({c.input}, at300());
        // Skipping is not a fault: a row left out must not stop the rest of the write.
        ASSERT_FALSE(p.fault.has_value());
        if (c.skip) {
            EXPECT_TRUE(p.rows.empty());
            // The size is asserted first because the next lines index element 0.
            ASSERT_EQ(p.skipped.size(), 1u);
            EXPECT_EQ(p.skipped[0].reason, *c.skip);
            EXPECT_EQ(p.skipped[0].flag, c.input.flag);
        } else {
            ASSERT_EQ(p.rows.size(), 1u);
            EXPECT_EQ(p.rows[0].value, QString::fromUtf8(c.value));
            EXPECT_EQ(p.rows[0].flag, c.input.flag);
            EXPECT_EQ(p.rows[0].label, c.input.label);
            EXPECT_TRUE(p.skipped.empty());
        }
    }
}

// Millimetres are shown rounded, so converting them back can alter a value that nobody touched.
// 120 dots is about 10.2 mm and is shown as 10, which would convert to 118. The dots read must
// therefore be sent back as they were.
TEST(WriteRows, AnUneditedLengthGoesBackAsTheDotsRead)
{
    RowInput len = ranged("chkRwFlag_MaxiMumLen", RowKind::Length, "10", 0, 65535);
    len.dotsRead = QStringLiteral("120"); // shown as 10 mm at 300 dpi
    RowPreparation p = PrepareRows({len}, at300());
    ASSERT_EQ(p.rows.size(), 1u);
    EXPECT_EQ(p.rows[0].value, QStringLiteral("120"));

    // 11 is not what 120 dots would show, so the dots read no longer apply and the text is
    // converted: 11 times about 11.8 is 129.9, rounded to 130.
    len.text = QStringLiteral("11"); // edited
    p = PrepareRows({len}, at300());
    ASSERT_EQ(p.rows.size(), 1u);
    EXPECT_EQ(p.rows[0].value, QStringLiteral("130"));
}

TEST(WriteRows, ABadValueRefusesTheWholeWriteAndNamesItsRow)
{
    // The expected fault of one row. The last column tells which character was refused and stays
    // None for number and range faults.
    struct Case {
        const char* what;
        RowInput input;
        RowFaultKind kind;
        const char* key;
        QStringList args;
        TextCmdFault textFault;
    };
    // The whole text must be a number, so "12mm" is refused rather than read as 12. Range faults
    // carry both limits as message arguments, while the other faults carry none. Quotes, line
    // breaks and control characters are refused in text, password and choice rows alike.
    const Case cases[] = {
        {"letters in a number", ranged("chkRwFlag_TearOff", RowKind::Integer, "1a", -120, 120),
         RowFaultKind::NotANumber, "Lang_Word_ValueNotNumber", {}, TextCmdFault::None},
        {"number out of range", ranged("chkRwFlag_TearOff", RowKind::Integer, "121", -120, 120),
         RowFaultKind::OutOfRange, "Lang_Word_ValueOutOfRange", {"-120", "120"}, TextCmdFault::None},
        {"letters in a length", ranged("chkRwFlag_MaxiMumLen", RowKind::Length, "12mm", 0, 65535),
         RowFaultKind::NotANumber, "Lang_Word_ValueNotNumber", {}, TextCmdFault::None},
        {"length whose dots do not fit the parameter", ranged("chkRwFlag_MaxiMumLen", RowKind::Length, "6000", 0, 65535),
         RowFaultKind::OutOfRange, "Lang_Word_ValueOutOfRange", {"0", "65535"}, TextCmdFault::None},
        {"negative length", ranged("chkRwFlag_MaxiMumLen", RowKind::Length, "-1", 0, 65535),
         RowFaultKind::OutOfRange, "Lang_Word_ValueOutOfRange", {"0", "65535"}, TextCmdFault::None},
        {"quote in a name", row("chkRwFlag_BtName", RowKind::Text, "my \"printer\""), RowFaultKind::NotSendable,
         "Lang_Word_ValueNotSendable", {}, TextCmdFault::Quote},
        {"line feed in a password", row("chkRwFlag_WifiPwd", RowKind::Password, "abc\ndefgh"),
         RowFaultKind::NotSendable, "Lang_Word_ValueNotSendable", {}, TextCmdFault::LineFeed},
        {"carriage return in a name", row("chkRwFlag_WifiName", RowKind::Text, "net\r"), RowFaultKind::NotSendable,
         "Lang_Word_ValueNotSendable", {}, TextCmdFault::CarriageReturn},
        {"tab in a choice", row("chkRwFlag_CommParity", RowKind::Choice, "n\t"), RowFaultKind::NotSendable,
         "Lang_Word_ValueNotSendable", {}, TextCmdFault::ControlChar},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RowPreparation p = PrepareRows({c.input}, at300());
        // Asserted because the following lines dereference the fault.
        ASSERT_TRUE(p.fault.has_value());
        EXPECT_EQ(p.fault->flag, c.input.flag);
        EXPECT_EQ(p.fault->label, c.input.label);
        EXPECT_EQ(p.fault->kind, c.kind);
        EXPECT_EQ(p.fault->messageKey, QLatin1String(c.key));
        EXPECT_EQ(p.fault->args, c.args);
        EXPECT_EQ(p.fault->textFault, c.textFault);
    }
}

TEST(WriteRows, TheFirstBadRowInOrderIsReportedAndUntickedRowsDoNotBlock)
{
    // Four of the five rows hold a bad value. The first is not ticked and the third failed to
    // read, so neither would be written and neither may block. The density of 12 is valid. That
    // leaves "abc" as the first fault, ahead of the quotes in the password row, which must not be
    // reported.
    const std::vector<RowInput> rows = {
        row("chkRwFlag_BtName", RowKind::Text, "bad\"", RowSource::Read, false), // not written: no fault
        ranged("chkRwFlag_Density", RowKind::Integer, "12", 0, 30),
        row("chkRwFlag_WifiName", RowKind::Text, "x\"y", RowSource::ReadFailed), // not written: no fault
        ranged("chkRwFlag_TearOff", RowKind::Integer, "abc", -120, 120),
        row("chkRwFlag_WifiPwd", RowKind::Password, "\"\""),
    };
    const RowPreparation p = PrepareRows(rows, at300());
    ASSERT_TRUE(p.fault.has_value());
    EXPECT_EQ(p.fault->flag, QStringLiteral("chkRwFlag_TearOff"));
}

TEST(WriteRows, FaultMessagesStartWithTheRowCaption)
{
    // Reads the program's English language file, so the expected sentences below must change
    // together with the texts there.
    const auto english = [](const QString& key) {
        return platform::IniFile(QStringLiteral(PU_SOURCE_DIR "/resources/UtilityLanguage_1033.ini"))
            .readString(QStringLiteral("1033"), key);
    };
    RowPreparation p = PrepareRows({ranged("chkRwFlag_TearOff", RowKind::Integer, "200", -120, 120)}, at300());
    ASSERT_TRUE(p.fault.has_value());
    // The caption comes from the caller and not from the row's label, so the message starts with
    // "Tear-off" and not with "lbl_chkRwFlag_TearOff". The limits -120 and 120 come from the
    // fault's args.
    EXPECT_EQ(RowFaultMessage(*p.fault, QStringLiteral("Tear-off"), english),
              QStringLiteral("Tear-off: the value must be from -120 to 120."));
    p = PrepareRows({row("chkRwFlag_BtName", RowKind::Text, "a\"b")}, at300());
    ASSERT_TRUE(p.fault.has_value());
    EXPECT_EQ(RowFaultMessage(*p.fault, QStringLiteral("Name"), english),
              QStringLiteral("Name: the value contains a character that cannot be sent to the printer."));
}

// ---- Write steps ----

TEST(WritePlan, TheStepsRunInTheirFixedOrder)
{
    // These inputs are chosen so that no step is left out. Generation 1 brings the saving of the
    // zone and the discarded reply, zone 0 with the production line shown brings the unlock and
    // the default settings, and the feature brings the dropping of pending input.
    WritePlanInputs in;
    in.generation = 1;
    in.model = QStringLiteral("qR5N"); // second page, not key-only
    in.feature = features({"FTNNo_CleanBufWhenSaveParaFinishStyle__01_IsY"});
    in.paramZone = 0;
    in.productionLineShown = true;
    const WritePlan plan = PlanWrite(in, {});
    EXPECT_FALSE(plan.generationFailed);
    const std::vector<WriteStep> all = stepsOf(plan);
    ASSERT_EQ(all.size(), std::size_t(kWriteStepCount));
    // The step values count from 1 without gaps in the order they run, so index i must hold value
    // i + 1. A step added to the enum has to be placed at its running position and its condition
    // met by the inputs above.
    for (int i = 0; i < kWriteStepCount; ++i)
        EXPECT_EQ(int(all[std::size_t(i)]), i + 1) << WriteStepName(all[std::size_t(i)]);
    EXPECT_STREQ(WriteStepName(WriteStep::UnlockParamZone), "unlock_para");
    EXPECT_STREQ(WriteStepName(WriteStep::SaveParamZone), "save_param_zone");
}

// Each case lists which conditional steps a printer gets. Pairs that differ in one input show what
// decides: the same model as factory and as user, or with and without a feature id.
TEST(WritePlan, StepConditionsFollowGenerationModelFeaturesAndFactoryMode)
{
    struct Case {
        const char* what;
        int generation;
        const char* model;
        std::initializer_list<const char*> feats;
        bool factory;
        // The expected presence of each conditional step, in the same order as the checks in the
        // loop. The pages column stands for four pages that are planned or left out together.
        bool unlock, save, secondPage, pages, drop, saveDefaults, discard;
    };
    // In this table the unlock needs factory mode plus generation 1, a key-only model or the
    // unlock feature. The save needs one of the last three kinds of ground but not factory mode.
    // Discarding the reply follows generation 1, and saving the default settings follows factory
    // mode. The second page depends on both model and generation: qM5C has it on generation 1 but
    // not on 2.
    const Case cases[] = {
        {"generation 1, factory", 1, "qM5C", {}, true, true, true, true, true, false, true, true},
        {"generation 1, user", 1, "qM5C", {}, false, false, true, true, true, false, false, true},
        {"generation 2, plain model, factory", 2, "qM5C", {}, true, false, false, false, true, false, true, false},
        {"generation 2, plain model, user", 2, "ZX420", {}, false, false, false, false, true, false, false, false},
        {"key-only model, factory", 2, "qR5Y", {}, true, true, true, false, true, false, true, false},
        {"key-only model, user", 2, "qR5Y", {}, false, false, true, false, true, false, false, false},
        {"key-only model qR355 Plus", 2, "qR355 Plus", {}, true, true, true, false, true, false, true, false},
        {"key-only model MV580", 2, "MV580", {}, false, false, true, false, true, false, false, false},
        {"unlock feature, factory", 2, "ZX420", {"FTNNo_DO_unlock_para__01_IsY"}, true, true, false, false, true,
         false, true, false},
        {"unlock feature, user", 2, "ZX420", {"FTNNo_DO_unlock_para__01_IsY"}, false, false, false, false, true,
         false, false, false},
        {"save feature", 2, "ZX420", {"FTNNo_DO_DO_save_param_zone__01_IsY"}, false, false, true, false, true, false,
         false, false},
        {"clean-buffer feature", 2, "ZX420", {"FTNNo_CleanBufWhenSaveParaFinishStyle__01_IsY"}, false, false, false,
         false, true, true, false, false},
        {"DYY-11VK", 2, "DYY-11VK", {}, false, false, false, true, false, false, false, false},
        {"DYY-11VKC", 1, "DYY-11VKC", {}, false, false, true, true, false, false, false, true},
        {"qH5J", 2, "qH5J", {}, false, false, false, true, true, false, false, false},
        {"qW5N", 2, "qW5N", {}, false, false, false, true, true, false, false, false},
        {"a newer model on generation 1", 1, "Corvane", {}, false, false, true, true, true, false, false, true},
        {"an older model on generation 1", 1, "ZX420", {}, false, false, true, false, true, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WritePlanInputs in;
        in.generation = c.generation;
        in.model = QLatin1String(c.model);
        in.feature = features(c.feats);
        // Factory mode sets two inputs together, zone 0 and the production line, so this table
        // does not tell their effects apart.
        in.paramZone = c.factory ? 0 : 1;
        in.productionLineShown = c.factory;
        const WritePlan plan = PlanWrite(in, {});
        EXPECT_EQ(has(plan, WriteStep::UnlockParamZone), c.unlock);
        EXPECT_EQ(has(plan, WriteStep::SaveParamZone), c.save);
        EXPECT_EQ(has(plan, WriteStep::SecondPage), c.secondPage);
        for (WriteStep page : {WriteStep::BasicPage, WriteStep::ZplPage, WriteStep::DplPage, WriteStep::BtPage})
            EXPECT_EQ(has(plan, page), c.pages) << WriteStepName(page);
        EXPECT_EQ(has(plan, WriteStep::DropPendingInput), c.drop);
        EXPECT_EQ(has(plan, WriteStep::SaveDefaultSettings), c.saveDefaults);
        EXPECT_EQ(has(plan, WriteStep::DiscardReply), c.discard);
        // Always: the pages every model has, the reset, the close and the message.
        for (WriteStep step : {WriteStep::Validate, WriteStep::OpenPort, WriteStep::DetectGeneration,
                               WriteStep::CommPage, WriteStep::EthPage, WriteStep::WlanPage, WriteStep::CodePage,
                               WriteStep::ResetPrinter, WriteStep::ClosePort, WriteStep::SuccessMessage})
            EXPECT_TRUE(has(plan, step)) << WriteStepName(step);
    }
}

// Checks relative positions rather than the full list, so it still holds if steps are added in
// between. The production line is not set here, which shows that zone 0 is enough for the unlock
// on generation 1.
TEST(WritePlan, UnlockComesBeforeTheFirstRowAndSaveAfterTheLastPage)
{
    WritePlanInputs in;
    in.generation = 1;
    in.model = QStringLiteral("qM5C");
    in.feature = features({});
    in.paramZone = 0;
    const std::vector<WriteStep> steps = stepsOf(PlanWrite(in, {}));
    // Gives a step's index, or the size of the list if it is absent. A missing unlock therefore
    // fails the first comparison, and a missing save fails the last one as long as the reset is
    // planned.
    const auto pos = [&](WriteStep s) { return std::find(steps.begin(), steps.end(), s) - steps.begin(); };
    EXPECT_LT(pos(WriteStep::UnlockParamZone), pos(WriteStep::BasicPage));
    EXPECT_GT(pos(WriteStep::SaveParamZone), pos(WriteStep::CodePage));
    EXPECT_LT(pos(WriteStep::SaveParamZone), pos(WriteStep::ResetPrinter));
}

// Generation 0 means that detection failed. The model and zone used here would call for an unlock
// and a save on generation 2, yet neither may be planned.
TEST(WritePlan, GenerationZeroWritesNothingAndClosesThePort)
{
    WritePlanInputs in;
    in.generation = 0;
    in.model = QStringLiteral("qR5Y");
    in.feature = features({});
    in.paramZone = 0;
    const WritePlan plan = PlanWrite(in, {{QStringLiteral("chkRwFlag_Ribbon"), QString(), QStringLiteral("on")}});
    EXPECT_TRUE(plan.generationFailed);
    // Detection needs an open port, so the plan must still close it. There is no reset and no
    // success message, as nothing was written.
    EXPECT_EQ(stepsOf(plan), (std::vector<WriteStep>{WriteStep::Validate, WriteStep::OpenPort,
                                                     WriteStep::DetectGeneration, WriteStep::ClosePort}));
    // The prepared row is not lost silently: it is reported as skipped because its page is not
    // written.
    ASSERT_EQ(plan.skipped.size(), 1u);
    EXPECT_EQ(plan.skipped[0].reason, RowSkip::PageNotWritten);
}

TEST(WritePlan, RowsGoToTheStepOfTheirPageInTheOrderGiven)
{
    WritePlanInputs in;
    in.generation = 2;
    in.model = QStringLiteral("DYY-11VK"); // no basic, ZPL, DPL or Bluetooth page
    in.feature = features({});
    // Only the flag decides where a row goes, so the label is empty and all rows share one dummy
    // value.
    const auto prepared = [](const char* flag) {
        return PreparedRow{QLatin1String(flag), QString(), QStringLiteral("v")};
    };
    // Rows of different pages are mixed on purpose. The three Ethernet rows are first, second and
    // fourth here, and must come out together in that same order.
    const std::vector<PreparedRow> rows = {
        prepared("chkRwFlag_EthIp"),   prepared("CheckBox8"),          prepared("chkRwFlag_Ribbon"),
        prepared("chkRwFlag_EthDhcp"), prepared("chkPrintMode"),       prepared(kCodePageRowFlag),
        prepared("chkRwFlag_BtName"),  prepared("CheckBox6"),          prepared("chkRwFlag_WifiSwitch"),
        prepared("chkRwFlag_CommParity"),
    };
    const WritePlan plan = PlanWrite(in, rows);
    // Lists the flags planned for a step. An absent step gives the same empty list as a step
    // without rows, which is why the expected lists below are not empty.
    const auto flagsOf = [&](WriteStep step) {
        QStringList out;
        if (const PlannedStep* s = find(plan, step)) {
            for (const PreparedRow& r : s->rows)
                out << r.flag;
        }
        return out;
    };
    EXPECT_EQ(flagsOf(WriteStep::EthPage),
              (QStringList{"chkRwFlag_EthIp", "CheckBox8", "chkRwFlag_EthDhcp"})); // IPv6 rows with Ethernet
    EXPECT_EQ(flagsOf(WriteStep::SecondPage), QStringList{"chkPrintMode"});
    EXPECT_EQ(flagsOf(WriteStep::CodePage), QStringList{kCodePageRowFlag});
    EXPECT_EQ(flagsOf(WriteStep::WlanPage), QStringList{"chkRwFlag_WifiSwitch"});
    EXPECT_EQ(flagsOf(WriteStep::CommPage), QStringList{"chkRwFlag_CommParity"});
    // Joins flag and reason into one text so that a single comparison covers both, as well as the
    // order. Ribbon and BtName belong to pages this model does not get, while CheckBox6 belongs to
    // no step at all. With the seven rows placed above, this accounts for all ten.
    QStringList skipped;
    for (const SkippedRow& s : plan.skipped)
        skipped << s.flag + u'=' + QString::number(int(s.reason));
    EXPECT_EQ(skipped, (QStringList{QStringLiteral("chkRwFlag_Ribbon=%1").arg(int(RowSkip::PageNotWritten)),
                                    QStringLiteral("chkRwFlag_BtName=%1").arg(int(RowSkip::PageNotWritten)),
                                    QStringLiteral("CheckBox6=%1").arg(int(RowSkip::UnknownRow))}));
}

// Runs both stages together, from the rows of the window to the plan, with every known flag
// unticked. Having no rows must not remove steps: saving the zone depends on the generation, not
// on whether something was ticked.
TEST(WritePlan, WithNothingTickedTheZoneIsStillSavedAndThePrinterReset)
{
    std::vector<RowInput> rows;
    // Walks the program's own flag table, so a newly added flag is covered without a change here.
    for (const RwFlagName& f : kRwFlags)
        rows.push_back(row(f.name, RowKind::Text, "x", RowSource::Read, false));
    const RowPreparation p = PrepareRows(rows, at300());
    EXPECT_FALSE(p.fault);
    EXPECT_TRUE(p.rows.empty());
    // Every row must be reported as skipped, none dropped without a reason.
    EXPECT_EQ(p.skipped.size(), std::size_t(kRwFlagCount));

    // The zone and the production line keep their defaults, because the steps checked below do not
    // depend on them for generation 1.
    WritePlanInputs in;
    in.generation = 1;
    in.model = QStringLiteral("qM5C");
    in.feature = features({});
    const WritePlan plan = PlanWrite(in, p.rows);
    for (const PlannedStep& s : plan.steps)
        EXPECT_TRUE(s.rows.empty()) << WriteStepName(s.step);
    EXPECT_TRUE(has(plan, WriteStep::SaveParamZone));
    EXPECT_TRUE(has(plan, WriteStep::ResetPrinter));
    EXPECT_TRUE(has(plan, WriteStep::SuccessMessage));
}

TEST(WritePlan, SuccessMessageHasTheRestartLineUnlessTheFeatureSaysOtherwise)
{
    // Returns the key itself in angle brackets, so the result shows which keys were looked up and
    // how the lines are joined, without depending on a language file.
    const LangLookup lang = [](const QString& key) { return QStringLiteral("<") + key + u'>'; };
    WritePlanInputs in;
    in.feature = features({});
    EXPECT_EQ(SuccessMessageKeys(in), (QStringList{"msgSSC", "msgSRP"}));
    // The lines are joined by a carriage return and line feed, with none at the end.
    EXPECT_EQ(SuccessMessageText(in, lang), QStringLiteral("<msgSSC>\r\n<msgSRP>"));
    // This feature leaves out the second line, and the line break must go with it.
    in.feature = features({"FTNNo_SetSuccTipType1"});
    EXPECT_EQ(SuccessMessageKeys(in), QStringList{"msgSSC"});
    EXPECT_EQ(SuccessMessageText(in, lang), QStringLiteral("<msgSSC>"));
}
