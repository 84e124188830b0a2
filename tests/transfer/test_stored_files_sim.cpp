// End-to-end tests of the stored pictures, templates and automatic templates against the printer simulator over loopback TCP.
#include "stored_sim_fixture.h"

#include "bytes_assert.h"

#include "printer/mdlConst_Ftn.h"
#include "printer/num_key_table.h"

#include <QElapsedTimer>

namespace {

using transfer_test::sameBytes;

using V10 = StoredSimTest<2>;
using V20 = StoredSimTest<1>;

// ---- Pictures: list, delete one, list again, delete all, print ----

TEST_F(V10, PicturesListDeletePrintAndListAgain)
{
    // This one test walks a single set of three pictures through every action, so each step
    // depends on what the step before left on the printer.
    setList("bitmaps", {"a.bmp", "b.bmp", "c.bmp"});
    const StoredFilesContext c = ctx();

    StoredListResult listed = ListPictures(c);
    ASSERT_TRUE(listed.ok()) << ListReadErrorText(listed.error).toStdString();
    EXPECT_EQ(displayNames(listed.entries), (QStringList{"a.bmp", "b.bmp", "c.bmp"}));
    EXPECT_EQ(PortIsOpen.load(), 0) << "the list closes the port";

    // The indexes in done count within the plan, not within the list. The delete below plans
    // listed.entries[1], yet its one-entry plan also reports 0.
    const StoredActionResult printed = RunStoredPlan(PlanPrint(listed.entries[0]), 1);
    EXPECT_TRUE(printed.ok());
    EXPECT_EQ(printed.done, QList<int>{0});

    const StoredActionResult deleted = RunStoredPlan(PlanDeleteOne(listed.entries[1], c), 1);
    EXPECT_TRUE(deleted.ok());
    EXPECT_EQ(deleted.done, QList<int>{0});
    EXPECT_EQ(list("bitmaps"), (QList<QByteArray>{"a.bmp", "c.bmp"}));

    // The list is read again because the plan for delete all is built from its entries, and the
    // old result still holds b.bmp.
    listed = ListPictures(c);
    ASSERT_TRUE(listed.ok());
    EXPECT_EQ(displayNames(listed.entries), (QStringList{"a.bmp", "c.bmp"}));

    const StoredActionResult all = RunStoredPlan(PlanDeleteAll(listed.entries, c), int(listed.entries.size()));
    EXPECT_TRUE(all.ok());
    EXPECT_EQ(all.done, (QList<int>{0, 1}));
    EXPECT_TRUE(list("bitmaps").isEmpty());

    listed = ListPictures(c);
    ASSERT_TRUE(listed.ok()) << "an empty list is a list";
    EXPECT_TRUE(listed.entries.isEmpty());

    // Delete all sends one command per picture, in list order. The list reads leave no trace here,
    // because they are not "do" commands.
    EXPECT_EQ(doCommands(), (QList<QByteArray>{cmd("do \"print\" \"bitmaps\" \"a.bmp\""),
                                               cmd("do \"delete\" \"bitmaps\" \"b.bmp\""),
                                               cmd("do \"delete\" \"bitmaps\" \"a.bmp\""),
                                               cmd("do \"delete\" \"bitmaps\" \"c.bmp\"")}));
    const sim::StoredFileRules r = rules();
    ASSERT_EQ(r.printed.size(), 1);
    EXPECT_TRUE(r.printed[0].stored);
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

TEST_F(V10, RefusedNamesAreListedButNothingIsSentForThem)
{
    // The names are sent between double quotes, so the quote in the second one would end the
    // argument early. The slash and the semicolon are refused as well.
    setList("bitmaps", {"ok.bmp", "bad\"q.bmp", "dir/x.bmp", "semi;c.bmp"});
    const StoredFilesContext c = ctx();
    const StoredListResult listed = ListPictures(c);
    ASSERT_TRUE(listed.ok());
    // Refused names keep their rows, so the row numbers still match the printer's own list. The
    // indexes checked in done and refused below rely on that.
    ASSERT_EQ(listed.entries.size(), 4);
    EXPECT_TRUE(listed.entries[0].actionable());
    for (int i = 1; i < 4; ++i)
        EXPECT_FALSE(listed.entries[i].actionable()) << i;

    // The log is emptied so that doCommands() shows only what the refused actions sent. The
    // connection count is not part of that log: the 1 expected below is the connection of the list
    // read.
    printer.clearLog();
    for (int i = 1; i < 4; ++i) {
        EXPECT_EQ(RunStoredPlan(PlanPrint(listed.entries[i]), 1).error, StoredActionError::NameRefused);
        EXPECT_EQ(RunStoredPlan(PlanDeleteOne(listed.entries[i], c), 1).error, StoredActionError::NameRefused);
    }
    EXPECT_EQ(printer.connectionsAccepted(), 1) << "a refused action does not even open the port";
    EXPECT_TRUE(doCommands().isEmpty());

    // Delete all deletes the one it may name; the others stay on the printer and in the list.
    const StoredActionResult all = RunStoredPlan(PlanDeleteAll(listed.entries, c), 4);
    // Refused rows do not turn the result into a failure: ok() holds with one picture deleted and
    // three refused, so a caller must look at refused to learn what stayed.
    EXPECT_TRUE(all.ok());
    EXPECT_EQ(all.done, QList<int>{0});
    EXPECT_EQ(all.refused, (QList<int>{1, 2, 3}));
    EXPECT_EQ(doCommands(), QList<QByteArray>{cmd("do \"delete\" \"bitmaps\" \"ok.bmp\"")});
    EXPECT_EQ(list("bitmaps"), (QList<QByteArray>{"bad\"q.bmp", "dir/x.bmp", "semi;c.bmp"}));
}

// ---- Failures of the list read ----

TEST_F(V10, SilentPrinterIsAReadFailureNotAnEmptyList)
{
    // The simulator takes the command and answers nothing. That must come back as NoReply, because
    // an empty but successful list would tell the user that the printer holds no pictures.
    sim::Faults f;
    f.silent = true;
    printer.setFaults(f);
    const StoredListResult r = ListPictures(ctx());
    EXPECT_EQ(r.error, ListReadError::NoReply);
    EXPECT_TRUE(r.entries.isEmpty());
}

// A reply made up of NUL bytes holds no name, but it must not be taken for an empty list either.
TEST_F(V10, NulOnlyReplyIsGarbage)
{
    sim::Faults f;
    f.nulOnly = true;
    printer.setFaults(f);
    EXPECT_EQ(ListTemplates(ctx()).error, ListReadError::Garbage);
}

TEST_F(V10, LongListDropsThePartialLastNameAndLeavesNoRestBehind)
{
    // 60 names of 19 bytes with a comma between them: 1199 bytes, more than one read of 1023 takes.
    QList<QByteArray> names;
    // Counting from 1000 keeps the number at four digits, so each name has 11 + 4 + 4 = 19 bytes
    // and the sums in this test hold.
    for (int i = 0; i < 60; ++i)
        names.append(QByteArray("picture_no_") + QByteArray::number(1000 + i) + ".bmp");
    setList("bitmaps", names);
    const StoredListResult r = ListPictures(ctx());
    // A cut list still counts as a success. The caller learns of the cut only from partialDropped.
    ASSERT_TRUE(r.ok());
    EXPECT_TRUE(r.partialDropped);
    // 1023 bytes hold 51 whole names with their commas (1020 bytes) and three bytes of the 52nd.
    ASSERT_EQ(r.entries.size(), 51);
    for (qsizetype i = 0; i < r.entries.size(); ++i)
        EXPECT_EQ(r.entries[i].printerName.toLatin1(), names[i]) << i;

    // The rest of that reply never passes for the next one.
    setList("bitmaps", {"one.bmp"});
    // The first reply had 1199 - 1023 = 176 bytes left over. If they reached this read, picture
    // names would appear before or instead of one.bmp.
    const StoredListResult next = ListPictures(ctx());
    ASSERT_TRUE(next.ok());
    EXPECT_EQ(displayNames(next.entries), QStringList{"one.bmp"});
}

// A connection that drops in the middle of a list reply: the reply was cut off, so the partial last name
// ("two.") is dropped rather than listed (a delete with it would name another file).
struct ListDropCase {
    // Becomes the suffix of the test name, where GoogleTest accepts only letters, digits and
    // underscores.
    const char* name;
    const char* model;  // decides the reader: one large read, or reads until the printer stops
};
// GoogleTest finds this function by its name and argument type. Without it, a failing case would
// be printed as the raw bytes of the struct.
void PrintTo(const ListDropCase& c, std::ostream* os) { *os << c.name; }

// The simulator fixture already brings in the GoogleTest base class, so the parameter comes from
// WithParamInterface; TestWithParam would bring in that base a second time.
class ListDrop : public StoredSimTest<2>, public ::testing::WithParamInterface<ListDropCase> {};

TEST_P(ListDrop, ReplyEndedByADroppedConnectionLosesItsPartialLastName)
{
    setList("bitmaps", {"one.bmp", "two.bmp", "three.bmp"});
    sim::Faults f;
    // "one.bmp" and its comma take 8 bytes and "two." the other 4. The comma is what proves a name
    // complete, so one.bmp stays and the last piece goes.
    f.dropAfterBytes = 12;  // "one.bmp,two."
    printer.setFaults(f);
    const StoredListResult r = ListPictures(ctx({}, GetParam().model));
    ASSERT_TRUE(r.ok());
    EXPECT_TRUE(r.partialDropped);
    EXPECT_EQ(displayNames(r.entries), QStringList{"one.bmp"});
}

// With no comma in the four bytes, dropping the partial name leaves nothing. The result is then an
// error, not a successful empty list as after deleting all pictures.
TEST_P(ListDrop, ReplyWhoseNameIsCutAtOnceIsTruncated)
{
    setList("bitmaps", {"picture.bmp"});
    sim::Faults f;
    f.dropAfterBytes = 4;  // "pict"
    printer.setFaults(f);
    const StoredListResult r = ListPictures(ctx({}, GetParam().model));
    EXPECT_EQ(r.error, ListReadError::Truncated);
    EXPECT_TRUE(r.entries.isEmpty());
}

// Both readers have to treat a dropped connection alike, so each test above runs once for each
// model.
const ListDropCase kListDropCases[] = {
    {.name = "one_large_read", .model = "qM5C"},
    {.name = "reads_until_the_printer_stops", .model = "MV580"},
};
INSTANTIATE_TEST_SUITE_P(Readers, ListDrop, ::testing::ValuesIn(kListDropCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(V10, PrinterThatNeverStopsIsCutOffInBoundedTime)
{
    sim::Faults f;
    f.endlessStream = true;
    printer.setFaults(f);
    // The limit is in milliseconds and covers the whole call, opening the port included. Without a
    // bound in the reader, this test would hang rather than fail.
    QElapsedTimer t;
    t.start();
    // The model matters here: a reader that takes one large read stops at its size limit anyway,
    // while this one has to give up by itself.
    const StoredListResult r = ListPictures(ctx({}, "MV580"));  // read until the printer stops
    EXPECT_LT(t.elapsed(), 20000);
    EXPECT_EQ(r.error, ListReadError::Truncated) << "no comma in the stream: no whole name";
}

TEST_F(V10, ToEofReaderListsAWholeLongList)
{
    QList<QByteArray> names;
    for (int i = 0; i < 60; ++i)
        names.append(QByteArray("label_") + QByteArray::number(i) + ".zpl.prn");
    setList("labels", names);
    const StoredListResult r = ListTemplates(ctx({}, "qR5Y"));
    ASSERT_TRUE(r.ok());
    EXPECT_FALSE(r.partialDropped);
    ASSERT_EQ(r.entries.size(), 60);
    // The last entry is the one a cut would lose, so it is checked by name. It also shows the
    // shortening: label_59.zpl.prn is displayed as label_59.prn.
    EXPECT_EQ(r.entries[59].displayName, QStringLiteral("label_59.prn"));
}

// ---- Templates ----

TEST_F(V10, TemplatesShowShortNamesAndDeleteByTheRawName)
{
    setList("labels", {"a.zpl.prn", "b.zpl.prn"});
    const StoredFilesContext c = ctx();
    const StoredListResult listed = ListTemplates(c);
    ASSERT_TRUE(listed.ok());
    EXPECT_EQ(displayNames(listed.entries), (QStringList{"a.prn", "b.prn"}));

    // The shown name b.prn does not exist on the printer, so the command has to carry b.zpl.prn.
    // Building it from displayName would delete nothing.
    EXPECT_TRUE(RunStoredPlan(PlanDeleteOne(listed.entries[1], c), 1).ok());
    EXPECT_EQ(doCommands(), QList<QByteArray>{cmd("do \"delete\" \"labels\" \"b.zpl.prn\"")});
    EXPECT_EQ(list("labels"), QList<QByteArray>{"a.zpl.prn"});

    EXPECT_TRUE(RunStoredPlan(PlanPrint(listed.entries[0]), 1).ok());
    // Index 1, because the delete above was the first "do" command. value() gives an empty array
    // if the command is absent, so the check fails without reading out of range.
    EXPECT_TRUE(sameBytes(doCommands().value(1), cmd("do \"print\" \"labels\" \"a.zpl.prn\"")));

    const StoredListResult again = ListTemplates(c);
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(displayNames(again.entries), QStringList{"a.prn"});
}

TEST_F(V10, TemplateDeleteAllWithLateRepliesReadsAfterEachDelete)
{
    setList("labels", {"a.zpl.prn", "b.zpl.prn", "c.zpl.prn"});
    // With this feature in the context, the plan reads the printer's answer after each delete. An
    // answer left unread would arrive in front of the next list reply and be parsed as part of it.
    const StoredFilesContext c = ctx({QLatin1String(FTNNo_Tmp_DelCur_PrtResStyle__01_IsN)});
    const StoredListResult listed = ListTemplates(c);
    ASSERT_TRUE(listed.ok());
    const StoredActionResult all = RunStoredPlan(PlanDeleteAll(listed.entries, c), 3);
    EXPECT_TRUE(all.ok());
    EXPECT_EQ(all.done, (QList<int>{0, 1, 2}));
    EXPECT_TRUE(list("labels").isEmpty());
    const StoredListResult after = ListTemplates(c);
    ASSERT_TRUE(after.ok()) << "the delete replies were read, so the list reply is clean";
    EXPECT_TRUE(after.entries.isEmpty());
}

TEST_F(V10, ActionOnAClosedPrinterReportsTheOpenFailure)
{
    setList("labels", {"a.zpl.prn"});
    const StoredListResult listed = ListTemplates(ctx());
    ASSERT_TRUE(listed.ok());
    // The list has to be read before the simulator stops, since the plan needs an entry to work
    // on.
    printer.stop();
    const StoredActionResult r = RunStoredPlan(PlanDeleteOne(listed.entries[0], ctx()), 1);
    EXPECT_EQ(r.error, StoredActionError::PortNotOpen);
    // An entry that was never attempted goes to notDone, so the caller can tell it from one that
    // was deleted or refused.
    EXPECT_EQ(r.notDone, QList<int>{0});
    EXPECT_TRUE(r.done.isEmpty());
    // NotSent differs from NoReply: here the command never left, whereas a silent printer received
    // it and did not answer.
    EXPECT_EQ(ListTemplates(ctx()).error, ListReadError::NotSent);
}

// ---- Automatic templates and the mode ----

TEST_F(V10, AutomaticTemplateGoesByTheWholeReplyAndTheSwitchByText)
{
    const StoredFilesContext c = ctx();
    AutoTemplateListing listing = ListAutoTemplates(c);
    ASSERT_TRUE(listing.list.ok());
    EXPECT_EQ(displayNames(listing.list.entries), QStringList{"auto.prn"});
    EXPECT_EQ(listing.mode, AutoformMode::On);

    EXPECT_TRUE(RunStoredPlan(PlanPrint(listing.list.entries[0]), 1).ok());
    EXPECT_TRUE(sameBytes(doCommands().value(0), cmd("do \"print\" \"autoform\" \"auto.zpl.prn\"")));

    // The switch writes the opposite of the mode passed in, here On to Off, so the caller has to
    // pass the mode it has just read.
    const AutoformSwitchResult switched = SwitchAutoform(listing.mode, c);
    EXPECT_TRUE(switched.written);
    EXPECT_EQ(switched.mode, AutoformMode::Off);
    EXPECT_EQ(printer.word("autoform_switch").value_or(QByteArray()), QByteArray("off"));
    for (const sim::LoggedUnit& u : printer.commands())
        EXPECT_NE(u.unit.verb, QByteArray("setkey")) << "a V10 printer takes the text command";

    // Reads the mode back from the printer, so Off is confirmed by the stored setting and not just
    // by the result of the switch.
    listing = ListAutoTemplates(c);
    EXPECT_EQ(listing.mode, AutoformMode::Off);

    // The delete is the second "do" command, right after the print. The switch added none, unlike
    // on V20, where it also sends save_param_zone.
    EXPECT_TRUE(RunStoredPlan(PlanDeleteOne(listing.list.entries[0], c), 1).ok());
    EXPECT_TRUE(sameBytes(doCommands().value(1), cmd("do \"delete\" \"autoform\" \"auto.zpl.prn\"")));
    // The earlier listings asked for autoform_switch. Without clearing the log, their commands
    // would fail the loop at the end.
    printer.clearLog();
    listing = ListAutoTemplates(c);
    ASSERT_TRUE(listing.list.ok());
    EXPECT_TRUE(listing.list.entries.isEmpty());
    // An empty list: the mode is not asked for.
    EXPECT_TRUE(listing.emptyReply());
    EXPECT_EQ(listing.mode, AutoformMode::Unknown);
    for (const sim::LoggedUnit& u : printer.commands())
        EXPECT_FALSE(u.unit.words.contains("autoform_switch"));
}

TEST_F(V20, AutomaticTemplateSwitchUsesTheNumberedParameterNeverTheTextCommand)
{
    const StoredFilesContext c = ctx();
    // On V20 the mode is a numeric key of one byte: 1 reads as On, and the switch below must write
    // 0 for Off.
    printer.setKey(KeyAutoformSwitch, sim::KeyValue{.kind = sim::ValueKind::Number, .bytes = QByteArray(1, '\1')});
    AutoTemplateListing listing = ListAutoTemplates(c);
    ASSERT_TRUE(listing.list.ok());
    EXPECT_EQ(displayNames(listing.list.entries), QStringList{"auto.prn"});
    EXPECT_EQ(listing.mode, AutoformMode::On);

    const AutoformSwitchResult switched = SwitchAutoform(listing.mode, c);
    EXPECT_TRUE(switched.written);
    EXPECT_EQ(switched.mode, AutoformMode::Off);
    // The checks on the key inside the loop run only if a setkey was logged. The flag makes the
    // test fail when none was sent.
    bool sawSetKey = false;
    for (const sim::LoggedUnit& u : printer.commands()) {
        EXPECT_NE(u.unit.verb, QByteArray("setval"));
        EXPECT_FALSE(u.unit.words.contains("autoform_switch"));
        if (u.unit.verb == "setkey") {
            sawSetKey = true;
            EXPECT_EQ(u.unit.keyId, KeyAutoformSwitch);
            EXPECT_EQ(u.unit.value, QByteArray(1, '\0'));
        }
    }
    EXPECT_TRUE(sawSetKey);
    // The new value is followed by a command to save the parameters. It is the first "do" command,
    // so the delete further down is at index 1.
    EXPECT_EQ(doCommands().value(0), cmd("do \"save_param_zone\""));
    const std::optional<sim::KeyValue> saved = printer.key(KeyAutoformSwitch);
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(saved->bytes, QByteArray(1, '\0'));

    listing = ListAutoTemplates(c);
    EXPECT_EQ(listing.mode, AutoformMode::Off);

    // Generation 1 deletes by the piece and reads the reply.
    EXPECT_TRUE(RunStoredPlan(PlanDeleteOne(listing.list.entries[0], c), 1).ok());
    // The same displayed name gives another command than on V10, which deletes auto.zpl.prn.
    EXPECT_TRUE(sameBytes(doCommands().value(1), cmd("do \"delete\" \"autoform\" \"auto.prn\"")));
}

TEST_F(V20, ModeReadFailureIsUnknownNotOff)
{
    // Only this key stays silent, so the list itself succeeds and the failure shows in the mode
    // alone. Reporting Off would let a switch start from a mode nobody has read.
    printer.withKeys([](sim::KeyStore& k) { k.setFault(KeyAutoformSwitch, sim::KeyFault{.silent = true}); });
    const AutoTemplateListing listing = ListAutoTemplates(ctx());
    ASSERT_TRUE(listing.list.ok());
    EXPECT_EQ(listing.mode, AutoformMode::Unknown);
}

}  // namespace
