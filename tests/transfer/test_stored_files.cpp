// Tests of the stored pictures, templates and automatic templates: list parsing, name checks, command bytes and step plans.
#include "bytes_assert.h"
#include "stored_test_helpers.h"

#include "core/mdlGlobal.h"
#include "printer/PrinterNumKey_CMD_Key.h"
#include "printer/mdlZumoFuncFTN.h"
#include "printer/mdlConst_Ftn.h"
#include "transfer/stored_files.h"

#include <gtest/gtest.h>

#include <QSet>

namespace {

using transfer_test::hex;
using transfer_test::sameBytes;

using transfer_test::context;
using transfer_test::kPrefix;
using transfer_test::reply;

// Collects the raw names in list order, empty ones included, so one comparison checks content,
// order and count together.
QStringList printerNames(const StoredListResult& r)
{
    QStringList out;
    for (const StoredFileEntry& e : r.entries)
        out << e.printerName;
    return out;
}

// Counterpart of printerNames for the shown names. The two are compared separately because a shown
// name may be shorter than the one a command has to carry.
QStringList displayNames(const StoredListResult& r)
{
    QStringList out;
    for (const StoredFileEntry& e : r.entries)
        out << e.displayName;
    return out;
}

// ---- The reply of a list ----

struct ListCase {
    // Streamed into every failed expectation, since all rows fail on the same source line and
    // could not be told apart otherwise.
    const char* what;
    QByteArray bytes;
    // Handed to reply() with the bytes: true means the answer was cut short, so the text after the
    // last comma cannot be trusted.
    bool cutOff;
    ListReadError error;
    // Undecoded bytes, before any code page or display rule is applied.
    QList<QByteArray> pieces;
    // True even when the dropped rest is empty: "a.bmp,b.bmp," cut off at the comma still counts
    // as having lost a name.
    bool partialDropped;
};

// The same bytes can mean different things by ending. "a,b," read whole gives three pieces, the
// last one empty; cut off, "a.bmp,b.bmp," gives two and reports a drop. A closing NUL proves the
// reply complete, so "a,b" plus NUL keeps both names even with the cut-off mark.
TEST(StoredListReply, SplitsNamesAndTellsFailuresFromEmptyLists)
{
    // Rows with a NUL give the length explicitly, because a plain literal would end at the first
    // NUL. One NUL is a valid empty list, while two or eight are garbage, so the count of NULs
    // matters.
    const ListCase cases[] = {
        {"two names", "a.bmp,b.bmp", false, ListReadError::None, {"a.bmp", "b.bmp"}, false},
        {"one name", "logo.bmp", false, ListReadError::None, {"logo.bmp"}, false},
        {"ended by NUL", QByteArray("a,b\0", 4), false, ListReadError::None, {"a", "b"}, false},
        {"ended by CR LF", "a,b\r\n", false, ListReadError::None, {"a", "b"}, false},
        {"ended by CR LF and NUL", QByteArray("a,b\r\n\0", 6), false, ListReadError::None, {"a", "b"}, false},
        {"trailing comma keeps an empty last piece", "a,b,", false, ListReadError::None, {"a", "b", ""}, false},
        {"lone comma", ",", false, ListReadError::None, {"", ""}, false},
        {"empty list is one NUL", QByteArray(1, '\0'), false, ListReadError::None, {}, false},
        {"empty list as a line end", "\r\n", false, ListReadError::None, {}, false},
        {"nothing at all is no reply", "", false, ListReadError::NoReply, {}, false},
        {"nothing although cut off", "", true, ListReadError::NoReply, {}, false},
        {"NUL inside the names", QByteArray("a\0b", 3), false, ListReadError::Garbage, {}, false},
        {"two NULs only", QByteArray(2, '\0'), false, ListReadError::Garbage, {}, false},
        {"NUL-only reply of a name's length", QByteArray(8, '\0'), false, ListReadError::Garbage, {}, false},
        {"cut off: partial last name dropped", "a.bmp,b.bmp,c.b", true, ListReadError::None, {"a.bmp", "b.bmp"}, true},
        {"cut off at a comma", "a.bmp,b.bmp,", true, ListReadError::None, {"a.bmp", "b.bmp"}, true},
        {"cut off but ended by NUL", QByteArray("a,b\0", 4), true, ListReadError::None, {"a", "b"}, false},
        {"cut off inside the first name", "very_long_na", true, ListReadError::Truncated, {}, true},
        {"control characters stay in the names", "a\tb,c", false, ListReadError::None, {"a\tb", "c"}, false},
    };
    for (const ListCase& c : cases) {
        // Only EXPECT checks follow, so one failing row does not hide the results of the rows
        // after it.
        const ParsedListReply p = ParseListReply(reply(c.bytes, c.cutOff));
        EXPECT_EQ(p.error, c.error) << c.what;
        EXPECT_EQ(p.pieces, c.pieces) << c.what;
        EXPECT_EQ(p.partialDropped, c.partialDropped) << c.what;
    }
}

// ---- Names ----

struct NameCase {
    const char* what;
    QString name;
    // The fault expected for the name; None means it may go into a command.
    StoredNameFault fault;
};

TEST(StoredNames, RefusesWhatCannotGoBetweenQuotesOrIntoAFileName)
{
    // Each row carries one kind of fault only, so the table does not fix which fault wins when a
    // name has several.
    const NameCase cases[] = {
        {"plain", QStringLiteral("logo.bmp"), StoredNameFault::None},
        {"blank inside", QStringLiteral("my form.prn"), StoredNameFault::None},
        {"empty", QString(), StoredNameFault::Empty},
        {"double quote", QStringLiteral("a\"b.prn"), StoredNameFault::Quote},
        {"CR", QStringLiteral("a\rb"), StoredNameFault::ControlChar},
        {"LF", QStringLiteral("a\nb"), StoredNameFault::ControlChar},
        {"NUL", QString(QChar(u'\0')) + QStringLiteral("x"), StoredNameFault::ControlChar},
        {"tab", QStringLiteral("a\tb"), StoredNameFault::ControlChar},
        {"DEL", QStringLiteral("a\x7f"), StoredNameFault::ControlChar},
        {"comma", QStringLiteral("a,b"), StoredNameFault::Comma},
        {"semicolon", QStringLiteral("a;b"), StoredNameFault::Semicolon},
        {"slash", QStringLiteral("dir/a.bmp"), StoredNameFault::PathSeparator},
        {"backslash", QStringLiteral("dir\\a.bmp"), StoredNameFault::PathSeparator},
        {"not in any code page", QStringLiteral("smile\U0001F600"), StoredNameFault::NotInCodePage},
    };
    for (const NameCase& c : cases) {
        EXPECT_EQ(CheckStoredName(c.name), c.fault) << c.what;
        // Ties the message to the fault in both directions: every refused row must have a text to
        // show, and an accepted name must have none.
        EXPECT_EQ(StoredNameFaultText(c.fault).isEmpty(), c.fault == StoredNameFault::None) << c.what;
    }
}

// A name that cannot be sent must still appear in the list, with its fault set, so the user sees
// that the file exists. The six pieces cover one good name and five faults, and their order has to
// survive parsing.
TEST(StoredPictureList, ListsForbiddenNamesButFlagsThem)
{
    // The \x81 escape stands at the end of the literal because a hex escape swallows every hex
    // digit that follows it.
    const StoredListResult r =
        ParsePictureList(reply("ok.bmp,bad\"q.bmp,dir/x.bmp,semi;c.bmp,tab\tx.bmp,bad\x81"), context(2));
    ASSERT_TRUE(r.ok());
    // Must stop the test on a mismatch, as the lines below index up to entry 5.
    ASSERT_EQ(r.entries.size(), 6);
    EXPECT_TRUE(r.entries[0].actionable());
    EXPECT_EQ(r.entries[1].fault, StoredNameFault::Quote);
    EXPECT_EQ(r.entries[2].fault, StoredNameFault::PathSeparator);
    EXPECT_EQ(r.entries[3].fault, StoredNameFault::Semicolon);
    EXPECT_EQ(r.entries[4].fault, StoredNameFault::ControlChar);
    // A byte that no code page decodes alone: the name cannot be given back byte for byte.
    EXPECT_EQ(r.entries[5].fault, StoredNameFault::NotInCodePage);
    for (const StoredFileEntry& e : r.entries)
        EXPECT_EQ(e.kind, StoredKind::Picture);
    // The flagged name keeps its quote unchanged; nothing is stripped or replaced to make it
    // acceptable.
    EXPECT_EQ(r.entries[1].printerName, QStringLiteral("bad\"q.bmp"));
}

// Three replies that all yield no entries must stay distinguishable: no bytes at all is NoReply, a
// NUL between letters is Garbage, and a single NUL is a successful read of an empty list. Treating
// the first two as empty would tell the user that nothing is stored.
TEST(StoredPictureList, AFailedReadIsNotAnEmptyList)
{
    const StoredListResult none = ParsePictureList(reply(""), context(2));
    EXPECT_EQ(none.error, ListReadError::NoReply);
    EXPECT_FALSE(none.ok());
    const StoredListResult garbage = ParsePictureList(reply(QByteArray("lo\0go", 5)), context(2));
    EXPECT_EQ(garbage.error, ListReadError::Garbage);
    EXPECT_TRUE(garbage.entries.isEmpty());
    const StoredListResult empty = ParsePictureList(reply(QByteArray(1, '\0')), context(2));
    EXPECT_TRUE(empty.ok());
    EXPECT_TRUE(empty.entries.isEmpty());
}

// ---- Templates: display names by generation and feature ----

struct TemplateCase {
    const char* what;
    // 2 stands for V10, 1 for V20 and 0 for a generation not yet detected, which gets the V10
    // treatment.
    int generation;
    // Turns the shortening of V10 names off, so the full name is shown.
    bool findWithPplFeature;
    QByteArray bytes;
    QStringList printer;
    QStringList display;
};

// The V10 rows fit one rule: a name of eight or more characters loses the four before its last
// four. "a.zpl.prn" becomes "a" + ".prn", and "abcd.prn", exactly eight long, shrinks to ".prn".
// "ab.prn" with six is shown whole. The cut goes by position and not by content, so ".dpl"
// disappears just like ".zpl".
TEST(StoredTemplateList, ShowsNamesWithoutTheCommandSetOnV10Only)
{
    const TemplateCase cases[] = {
        {"V10", 2, false, "a.zpl.prn,b.zpl.prn", {"a.zpl.prn", "b.zpl.prn"}, {"a.prn", "b.prn"}},
        {"V20", 1, false, "a.zpl.prn,b.prn", {"a.zpl.prn", "b.prn"}, {"a.zpl.prn", "b.prn"}},
        {"V10 with the feature", 2, true, "a.zpl.prn", {"a.zpl.prn"}, {"a.zpl.prn"}},
        {"V10 short name shown whole", 2, false, "ab.prn,x", {"ab.prn", "x"}, {"ab.prn", "x"}},
        {"V10 eight characters", 2, false, "abcd.prn", {"abcd.prn"}, {".prn"}},
        {"V10 trailing comma", 2, false, "form.zpl.prn,", {"form.zpl.prn", ""}, {"form.prn", ""}},
        {"undetected generation cuts like V10", 0, false, "form.dpl.prn", {"form.dpl.prn"}, {"form.prn"}},
    };
    for (const TemplateCase& c : cases) {
        // Built anew for each row so that a feature set for one row cannot leak into the next.
        QSet<QString> features;
        if (c.findWithPplFeature)
            features.insert(QLatin1String(FTNNo_Tmp_Find_FileNameWithPPLStyle__01_IsN));
        const StoredListResult r = ParseTemplateList(reply(c.bytes), context(c.generation, "qM5C", features));
        // A row that cannot be parsed ends the whole test here, unlike the EXPECT checks below it.
        ASSERT_TRUE(r.ok()) << c.what;
        EXPECT_EQ(printerNames(r), c.printer) << c.what;
        EXPECT_EQ(displayNames(r), c.display) << c.what;
    }
}

// The empty piece after a trailing comma stays in the list, which keeps entry indexes in step with
// the reply. It carries the Empty fault, and its delete plan has no steps, so no command with an
// empty name goes out.
TEST(StoredTemplateList, TrailingCommaGivesAnEmptyEntryThatCannotBeSent)
{
    const StoredListResult r = ParseTemplateList(reply("form.zpl.prn,"), context(2));
    ASSERT_EQ(r.entries.size(), 2);
    EXPECT_EQ(r.entries[1].fault, StoredNameFault::Empty);
    EXPECT_TRUE(PlanDeleteOne(r.entries[1], context(2)).steps.isEmpty());
}

// ---- Automatic templates ----

struct AutoCase {
    const char* what;
    int generation;
    // Makes V10 split the reply at commas; V20 splits without it.
    bool multi;
    QByteArray bytes;
    QStringList printer;
    QStringList display;
};

// V10 without Multi takes the reply as one name, and the V10 cut then works on that whole string:
// "a.zpl.prn,b.zpl.prn" has 19 characters, keeps the first 11 and the last 4, and shows as
// "a.zpl.prn,b.prn". With Multi the pieces are shown uncut. An empty list still gives no entries
// instead of one empty name.
TEST(StoredAutoTemplateList, ListsPiecesOrTheWholeReply)
{
    const AutoCase cases[] = {
        {"V10 whole reply", 2, false, "auto.zpl.prn", {"auto.zpl.prn"}, {"auto.prn"}},
        {"V10 whole reply of two names", 2, false, "a.zpl.prn,b.zpl.prn", {"a.zpl.prn,b.zpl.prn"}, {"a.zpl.prn,b.prn"}},
        {"V10 with Multi", 2, true, "a.zpl.prn,b.zpl.prn", {"a.zpl.prn", "b.zpl.prn"}, {"a.zpl.prn", "b.zpl.prn"}},
        {"V20 pieces", 1, false, "a.prn,b.prn", {"a.prn", "b.prn"}, {"a.prn", "b.prn"}},
        {"V10 empty", 2, false, QByteArray(1, '\0'), {}, {}},
    };
    for (const AutoCase& c : cases) {
        QSet<QString> features;
        if (c.multi)
            features.insert(QLatin1String(FTNNo_Tmp_AutoTmp_Find_ValueMultiStyle__01_Multi));
        const StoredListResult r = ParseAutoTemplateList(reply(c.bytes), context(c.generation, "qM5C", features));
        ASSERT_TRUE(r.ok()) << c.what;
        EXPECT_EQ(printerNames(r), c.printer) << c.what;
        EXPECT_EQ(displayNames(r), c.display) << c.what;
    }
    // The whole reply of several names carries commas: listed, never sent.
    const StoredListResult two = ParseAutoTemplateList(reply("a.zpl.prn,b.zpl.prn"), context(2));
    // value(0) yields a default entry if the list is empty, so a regression shows as a failed
    // check and not as an out-of-range access.
    EXPECT_EQ(two.entries.value(0).fault, StoredNameFault::Comma);
    EXPECT_EQ(ParseAutoTemplateList(reply(""), context(2)).error, ListReadError::NoReply);
}

// ---- Command bytes ----

struct CommandCase {
    const char* what;
    // Already includes its double quotes; the builder is given the word in the form in which it
    // appears in the command.
    QByteArray action;
    StoredKind kind;
    QString name;
    // Empty means the name is refused and no bytes at all are built, not even the prefix.
    QByteArray expected;
};

// Only the type word changes with the kind: bitmaps, labels, autoform or fonts. The builder checks
// the name itself, so a caller that skipped CheckStoredName still gets no bytes for a quote or a
// line feed, which would end the quoted name or the command early.
TEST(StoredFileCommands, AreTheDoCommandsWithTypeWordAndQuotedName)
{
    const CommandCase cases[] = {
        {"print picture", "\"print\"", StoredKind::Picture, QStringLiteral("logo.bmp"),
         kPrefix + "do \"print\" \"bitmaps\" \"logo.bmp\"\r\n"},
        {"delete picture", "\"delete\"", StoredKind::Picture, QStringLiteral("logo.bmp"),
         kPrefix + "do \"delete\" \"bitmaps\" \"logo.bmp\"\r\n"},
        {"print template", "\"print\"", StoredKind::Template, QStringLiteral("form.zpl.prn"),
         kPrefix + "do \"print\" \"labels\" \"form.zpl.prn\"\r\n"},
        {"delete template", "\"delete\"", StoredKind::Template, QStringLiteral("b.zpl.prn"),
         kPrefix + "do \"delete\" \"labels\" \"b.zpl.prn\"\r\n"},
        {"print automatic template", "\"print\"", StoredKind::AutoTemplate, QStringLiteral("auto.zpl.prn"),
         kPrefix + "do \"print\" \"autoform\" \"auto.zpl.prn\"\r\n"},
        {"delete automatic template", "\"delete\"", StoredKind::AutoTemplate, QStringLiteral("auto.prn"),
         kPrefix + "do \"delete\" \"autoform\" \"auto.prn\"\r\n"},
        {"delete font", "\"delete\"", StoredKind::Font, QStringLiteral("R_ARIAL.TTF"),
         kPrefix + "do \"delete\" \"fonts\" \"R_ARIAL.TTF\"\r\n"},
        {"blank in the name", "\"print\"", StoredKind::Picture, QStringLiteral("my logo.bmp"),
         kPrefix + "do \"print\" \"bitmaps\" \"my logo.bmp\"\r\n"},
        {"quote refused", "\"print\"", StoredKind::Picture, QStringLiteral("a\"b"), {}},
        {"comma refused", "\"delete\"", StoredKind::Template, QStringLiteral("a,b"), {}},
        {"LF refused", "\"delete\"", StoredKind::Template, QStringLiteral("a\nb"), {}},
        {"path refused", "\"delete\"", StoredKind::Picture, QStringLiteral("../x"), {}},
        {"empty refused", "\"delete\"", StoredKind::Picture, QString(), {}},
    };
    for (const CommandCase& c : cases)
        EXPECT_TRUE(sameBytes(BuildStoredFileCommand(c.action, c.kind, c.name), c.expected)) << c.what;
}

TEST(StoredFileCommands, V10TemplateDeleteCarriesTheRawName)
{
    // a.zpl.prn,b.zpl.prn lists a.prn and b.prn; deleting the second names b.zpl.prn.
    const StoredListResult r = ParseTemplateList(reply("a.zpl.prn,b.zpl.prn"), context(2));
    // The extra parentheses keep the preprocessor from splitting the braced list at its comma into
    // two macro arguments.
    ASSERT_EQ(displayNames(r), (QStringList{"a.prn", "b.prn"}));
    const StoredPlan plan = PlanDeleteOne(r.entries[1], context(2));
    // Guards the access to steps[0] below.
    ASSERT_FALSE(plan.steps.isEmpty());
    EXPECT_TRUE(sameBytes(plan.steps[0].bytes, kPrefix + "do \"delete\" \"labels\" \"b.zpl.prn\"\r\n"));
}

// ---- Step plans ----

// The steps as a readable line: S<entry> for a command, W<ms>, R<bytes>, D.
std::string shape(const StoredPlan& plan)
{
    std::string out;
    for (const StoredStep& s : plan.steps) {
        // The blank goes before every step but the first, so the line has no trailing blank and
        // can be compared exactly.
        if (!out.empty())
            out += ' ';
        // A new Op needs its own case here; without one it would leave just a blank in the line.
        switch (s.op) {
        case StoredStep::Op::Send:
            // The number is the index in the list given to the planner, not a running count of
            // commands, so skipped entries leave gaps.
            out += 'S' + std::to_string(s.entry);
            break;
        case StoredStep::Op::Wait:
            out += 'W' + std::to_string(s.ms);
            break;
        case StoredStep::Op::ReadAndDrop:
            out += 'R' + std::to_string(s.maxBytes);
            break;
        case StoredStep::Op::DrainInput:
            out += 'D';
            break;
        }
    }
    return out;
}

// Makes a list entry without parsing a reply. The fault comes from CheckStoredName, as the
// planners refuse by it; leaving it at its default would let forbidden names through these tests.
// Shown and raw name are equal here, so the V10 cut plays no part.
StoredFileEntry entry(StoredKind kind, const char* name)
{
    StoredFileEntry e;
    e.kind = kind;
    e.printerName = e.displayName = QLatin1String(name);
    e.fault = CheckStoredName(e.printerName);
    return e;
}

struct PlanCase {
    const char* what;
    StoredKind kind;
    int generation;
    QSet<QString> features;
    // Expected plan in the notation of shape().
    std::string deleteOne;
};

// A plain delete waits 800 ms and reads up to 128 bytes of answer; pictures also drain the input
// at the end. The late-reply feature appends a second round of 1000 ms and 128 bytes. Automatic
// templates on V10 without Multi get the bare command, and the late-reply feature does not change
// that.
TEST(StoredFilePlans, DeleteOneWaitsAndReadsAsThePrinterNeeds)
{
    // Templates and automatic templates have separate late-reply features, so each is paired with
    // its own kind in the table.
    const QString delCur = QLatin1String(FTNNo_Tmp_DelCur_PrtResStyle__01_IsN);
    const QString autoDelCur = QLatin1String(FTNNo_Tmp_AutoTmp_DelCur_PrtResStyle__01_IsN);
    const QString multi = QLatin1String(FTNNo_Tmp_AutoTmp_Find_ValueMultiStyle__01_Multi);
    const PlanCase cases[] = {
        {"picture", StoredKind::Picture, 2, {}, "S0 W800 R128 D"},
        {"template", StoredKind::Template, 2, {}, "S0 W800 R128"},
        {"template, late replies", StoredKind::Template, 2, {delCur}, "S0 W800 R128 W1000 R128"},
        {"automatic template V10 whole reply", StoredKind::AutoTemplate, 2, {}, "S0"},
        {"automatic template V10 Multi", StoredKind::AutoTemplate, 2, {multi}, "S0 W800 R128"},
        {"automatic template V20", StoredKind::AutoTemplate, 1, {}, "S0 W800 R128"},
        {"automatic template V20 late replies", StoredKind::AutoTemplate, 1, {autoDelCur}, "S0 W800 R128 W1000 R128"},
        {"automatic template V10 late replies without Multi", StoredKind::AutoTemplate, 2, {autoDelCur}, "S0"},
    };
    for (const PlanCase& c : cases) {
        // "x.prn" passes the name check for every kind, so differences between the rows come from
        // kind, generation and features alone.
        const StoredPlan plan = PlanDeleteOne(entry(c.kind, "x.prn"), context(c.generation, "qM5C", c.features));
        EXPECT_EQ(shape(plan), c.deleteOne) << c.what;
    }
}

// Printing sends one command and neither waits nor reads, and PlanPrint needs no context since
// nothing in it depends on the model.
TEST(StoredFilePlans, PrintIsTheCommandOnly)
{
    const StoredPlan plan = PlanPrint(entry(StoredKind::Picture, "logo.bmp"));
    EXPECT_EQ(shape(plan), "S0");
    EXPECT_TRUE(sameBytes(plan.steps[0].bytes, kPrefix + "do \"print\" \"bitmaps\" \"logo.bmp\"\r\n"));
    EXPECT_TRUE(plan.refused.isEmpty());
}

TEST(StoredFilePlans, DeleteAllSkipsRefusedNamesAndSendsTheRest)
{
    const QList<StoredFileEntry> pictures = {entry(StoredKind::Picture, "a.bmp"), entry(StoredKind::Picture, "b\"q.bmp"),
                                             entry(StoredKind::Picture, "c.bmp")};
    const StoredPlan plan = PlanDeleteAll(pictures, context(2));
    // Entry 1 is refused, so the commands carry indexes 0 and 2, and a single drain follows the
    // last command instead of one after each.
    EXPECT_EQ(shape(plan), "S0 S2 D");
    // Holds indexes into the given list, so the caller can name the files that were left out.
    EXPECT_EQ(plan.refused, QList<int>{1});
    EXPECT_EQ(plan.firstFault, StoredNameFault::Quote);
    // steps[1] is the second step, which belongs to entry 2; step and entry numbers differ once a
    // name is skipped.
    EXPECT_TRUE(sameBytes(plan.steps[1].bytes, kPrefix + "do \"delete\" \"bitmaps\" \"c.bmp\"\r\n"));

    const QList<StoredFileEntry> templates = {entry(StoredKind::Template, "a.zpl.prn"),
                                              entry(StoredKind::Template, "b.zpl.prn")};
    EXPECT_EQ(shape(PlanDeleteAll(templates, context(2))), "S0 S1");
    // With the late-reply feature each delete gets its own wait and read before the next command
    // goes out. The 800 ms round of a single delete is absent here, so the two planners do not
    // share one step sequence.
    EXPECT_EQ(shape(PlanDeleteAll(templates,
                                  context(2, "qM5C", {QLatin1String(FTNNo_Tmp_DelCur_PrtResStyle__01_IsN)}))),
              "S0 W1000 R128 S1 W1000 R128");
}

// Refusal has to hold at each stage: the entry is not actionable, both planners produce nothing to
// send, and running the empty plan reports NameRefused instead of a success with no files done.
TEST(StoredFilePlans, RefusedNamesSendNothing)
{
    for (const char* bad : {"a\"b", "a,b", "a;b", "a/b", "a\\b", "a\rb", ""}) {
        const StoredFileEntry e = entry(StoredKind::Picture, bad);
        ASSERT_FALSE(e.actionable()) << bad;
        const StoredPlan print = PlanPrint(e);
        EXPECT_FALSE(print.sendsAnything()) << bad;
        EXPECT_EQ(print.refused, QList<int>{0}) << bad;
        EXPECT_FALSE(PlanDeleteOne(e, context(2)).sendsAnything()) << bad;
        // Running a plan that sends nothing touches no port (none is configured here).
        const StoredActionResult r = RunStoredPlan(print, 1);
        EXPECT_EQ(r.error, StoredActionError::NameRefused) << bad;
        EXPECT_TRUE(r.done.isEmpty()) << bad;
    }
}

// ---- The automatic-template switch ----

struct SwitchCase {
    const char* what;
    int generation;
    const char* model;
    int altCmdSet;
    // 0 is the factory mode, in which an unlock command may have to come first.
    std::uint8_t zone;
    QSet<QString> features;
    // The mode shown before the switch; the plan is meant to reverse it, and Unknown counts as
    // off.
    AutoformMode shown;
    QByteArray expected;
    AutoformMode next;
};

// Generation 2 normally uses the text command; V20, key-only models, U570 and a set AltCmdSet use
// setkey with five bytes. In these rows the first byte equals the zone and the last is 1 for on
// and 0 for off, so switching off in zone 0 gives 00 B4 01 01 00.
TEST(AutoformSwitch, SendsTheTextCommandOrTheNumberedParameter)
{
    const QByteArray unlock = kPrefix + "do \"unlock_para\"\r\n";
    const QByteArray save = kPrefix + "do \"save_param_zone\"\r\n";
    const QByteArray setOn = kPrefix + "setval \"autoform_switch\" \"on\"\r\n";
    const QByteArray setOff = kPrefix + "setval \"autoform_switch\" \"off\"\r\n";
    const QByteArray keyHead = kPrefix + "setkey\r\n";
    // On V10 the unlock and save commands appear only with these features; the V20 rows get them
    // without any. Even with the feature, unlock is sent only in zone 0.
    const QString unlockFeature = QLatin1String(FTNNo_DO_unlock_para__01_IsY);
    const QString saveFeature = QLatin1String(FTNNo_DO_DO_save_param_zone__01_IsY);
    // Where both are sent, unlock comes before the change and save after it, and the comparison of
    // the whole byte string fixes that order.
    const SwitchCase cases[] = {
        {"V10 off to on", 2, "qM5C", 0, 1, {}, AutoformMode::Off, setOn, AutoformMode::On},
        {"V10 on to off", 2, "qM5C", 0, 1, {}, AutoformMode::On, setOff, AutoformMode::Off},
        {"V10 unknown to on", 2, "qM5C", 0, 1, {}, AutoformMode::Unknown, setOn, AutoformMode::On},
        {"V20 off to on: numbered, saved", 1, "qM5C", 0, 1, {}, AutoformMode::Off,
         keyHead + hex("01 B4 01 01 01") + save, AutoformMode::On},
        {"V20 on to off in factory mode: unlocked first", 1, "qM5C", 0, 0, {}, AutoformMode::On,
         unlock + keyHead + hex("00 B4 01 01 00") + save, AutoformMode::Off},
        {"KeyOnlyModels on V10 go numbered, no zone words", 2, "qR5Y", 0, 1, {}, AutoformMode::Off,
         keyHead + hex("01 B4 01 01 01"), AutoformMode::On},
        {"U570 goes numbered", 2, "U570", 0, 1, {}, AutoformMode::On, keyHead + hex("01 B4 01 01 00"), AutoformMode::Off},
        {"AltCmdSet goes numbered", 2, "qM5C", 1, 1, {}, AutoformMode::Off, keyHead + hex("01 B4 01 01 01"),
         AutoformMode::On},
        {"V10 with the zone features in factory mode", 2, "qM5C", 0, 0, {unlockFeature, saveFeature},
         AutoformMode::Off, unlock + setOn + save, AutoformMode::On},
        {"unlock only in factory mode", 2, "qM5C", 0, 1, {unlockFeature}, AutoformMode::Off, setOn, AutoformMode::On},
    };
    for (const SwitchCase& c : cases) {
        StoredFilesContext ctx = context(c.generation, c.model, c.features);
        // Set on the finished context, as both values steer the plan independently of generation,
        // model and features.
        ctx.in.altCmdSet = c.altCmdSet;
        ctx.paramZone = c.zone;
        const AutoformSwitchPlan plan = PlanAutoformSwitch(c.shown, ctx);
        EXPECT_TRUE(sameBytes(plan.bytes, c.expected)) << c.what;
        // The plan also returns the mode to show next, so the caller need not work it out from the
        // bytes.
        EXPECT_EQ(plan.newMode, c.next) << c.what;
    }
}

// Line ends and a closing NUL are ignored, so "on" followed by CR LF NUL still reads as on. No
// bytes or only NULs give Unknown and not Off, because a missing answer says nothing about the
// switch. For the numbered parameter only the value 1 means on; 0 and 2 both read as off.
TEST(AutoformSwitch, ReadsTheModeFromTheReplyOrTheKey)
{
    EXPECT_EQ(ParseAutoformSwitchReply("on"), AutoformMode::On);
    EXPECT_EQ(ParseAutoformSwitchReply(QByteArray("on\r\n\0", 5)), AutoformMode::On);
    EXPECT_EQ(ParseAutoformSwitchReply("off"), AutoformMode::Off);
    EXPECT_EQ(ParseAutoformSwitchReply("ON"), AutoformMode::Off);  // the printer's word is lower case
    EXPECT_EQ(ParseAutoformSwitchReply(""), AutoformMode::Unknown);
    EXPECT_EQ(ParseAutoformSwitchReply(QByteArray(3, '\0')), AutoformMode::Unknown);

    const StoredFilesContext v20 = context(1);
    EXPECT_EQ(AutoformModeFromKey(1, v20), AutoformMode::On);
    EXPECT_EQ(AutoformModeFromKey(0, v20), AutoformMode::Off);
    EXPECT_EQ(AutoformModeFromKey(2, v20), AutoformMode::Off);
    EXPECT_TRUE(AutoformUsesKey(v20));
    EXPECT_FALSE(AutoformUsesKey(context(2)));
}

// ---- Read plans ----

TEST(StoredListPlans, ChooseTheReaderByModel)
{
    const QByteArray getBitmaps = kPrefix + "getval \"bitmaps\"\r\n";
    const ListReadPlan plain = PictureListPlan(context(2, "qM5C"));
    EXPECT_TRUE(sameBytes(plain.command, getBitmaps));
    EXPECT_TRUE(plain.drainFirst);
    // Most models are served by one read of up to 1023 bytes.
    EXPECT_EQ(plain.reads, 1);
    EXPECT_EQ(plain.perReadMax, 1023);
    const ListReadPlan toEof = PictureListPlan(context(2, "MV580"));
    // With reads at 0 there is no fixed number of reads; chunks of 128 are taken instead, and
    // maxBytes sets the upper limit for the total.
    EXPECT_EQ(toEof.reads, 0);
    EXPECT_EQ(toEof.perReadMax, 128);
    EXPECT_EQ(toEof.maxBytes, ListToEofMaxBytes);

    const ListReadPlan labels = TemplateListPlan(context(2, "qR355 Plus"));
    EXPECT_TRUE(sameBytes(labels.command, kPrefix + "getval \"labels\"\r\n"));
    // Template lists skip the drain that picture lists start with, so the two plans are not
    // interchangeable even where the reader is the same.
    EXPECT_FALSE(labels.drainFirst);
    EXPECT_EQ(labels.reads, 0);
    EXPECT_EQ(labels.perReadMax, 255);
    EXPECT_EQ(TemplateListPlan(context(1, "qM5C")).perReadMax, 1023);

    // Takes no context, so the plan is the same for every model and generation.
    const ListReadPlan autoform = AutoTemplateListPlan();
    EXPECT_TRUE(sameBytes(autoform.command, kPrefix + "getval \"autoform\"\r\n"));
    EXPECT_EQ(autoform.reads, 1);
    EXPECT_EQ(autoform.maxBytes, 1023);
}

// ---- The program's state ----

TEST(StoredFilesContextNow, TakesGenerationModelZoneAndDebugModeFromTheProgram)
{
    // Has to run before the assignments, since these are globals of the whole test process and
    // other tests may have changed them.
    ResetGlobals();
    ProtocolGeneration = 2;
    AltCmdSet = 1;
    ParamZone = 0;
    DebugModeChosen = 1;
    SetFtnCurrentModel(QStringLiteral("qR5Y"));
    // Must come after all the globals are set, as the checks below expect exactly these values in
    // the context.
    const StoredFilesContext c = StoredFilesContext::Current();
    EXPECT_EQ(c.generation(), 2);
    EXPECT_EQ(c.model(), QStringLiteral("qR5Y"));
    EXPECT_TRUE(c.KeyOnlyModel());
    EXPECT_EQ(c.in.altCmdSet, 1);
    EXPECT_EQ(c.paramZone, 0);
    EXPECT_TRUE(c.debugMode);
    // Holds here for two reasons at once, the key-only model and AltCmdSet; the switch table tests
    // each of them alone.
    EXPECT_TRUE(AutoformUsesKey(c));
    // The model is cleared in its own call next to ResetGlobals so later tests do not inherit it.
    // The checks above are all EXPECT, which do not leave the test on failure, so this cleanup is
    // still reached.
    SetFtnCurrentModel(QString());
    ResetGlobals();
}

}  // namespace
