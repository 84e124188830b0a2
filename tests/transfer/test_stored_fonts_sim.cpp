// End-to-end tests of the fonts stored on the printer against the printer simulator over loopback TCP.
#include "stored_sim_fixture.h"

#include "bytes_assert.h"

#include "transfer/stored_fonts.h"

namespace {

using transfer_test::sameBytes;

using FontsV10 = StoredSimTest<2>;
using FontsV20 = StoredSimTest<1>;

TEST_F(FontsV10, ListDeleteOneAndListAgain)
{
    setList("fonts", {"R_ARIAL.TTF", "E_SONG.TTF"});
    const StoredFilesContext c = ctx();
    FontListResult listed = ListFonts(c);
    ASSERT_TRUE(listed.ok()) << ListReadErrorText(listed.error).toStdString();
    ASSERT_EQ(listed.entries.size(), 2);
    EXPECT_EQ(displayNames(listed.entries), (QStringList{"ARIAL.TTF", "SONG.TTF"}));
    EXPECT_EQ(listed.entries[0].storage, FontStorage::First);
    EXPECT_EQ(listed.entries[1].storage, FontStorage::Second);
    // PortIsOpen holds -1 while the port is open and 0 once it is closed. The picture list ends
    // with 0, so a caller of ListFonts has to close the port itself or go on using it.
    EXPECT_EQ(PortIsOpen.load(), -1) << "the list leaves the port open for the free-space query";

    EXPECT_EQ(DeleteFont(listed.entries[0], c), FontDeleteError::None);
    EXPECT_EQ(doCommands(), QList<QByteArray>{cmd("do \"delete\" \"fonts\" \"R_ARIAL.TTF\"")});
    EXPECT_EQ(list("fonts"), QList<QByteArray>{"E_SONG.TTF"});

    // The list can be read again right after a delete: the answer to the delete has been consumed
    // and does not show up as a font.
    listed = ListFonts(c);
    ASSERT_TRUE(listed.ok());
    EXPECT_EQ(displayNames(listed.entries), QStringList{"SONG.TTF"});
}

TEST_F(FontsV10, RefusedOrUnansweredDeleteIsAFailure)
{
    setList("fonts", {"R_ARIAL.TTF"});
    const StoredFilesContext c = ctx();
    const FontListResult listed = ListFonts(c);
    ASSERT_TRUE(listed.ok());
    printer.withStore([](sim::ModelStore& s) { s.storedFiles().refuseDelete = {"R_ARIAL.TTF"}; });
    EXPECT_EQ(DeleteFont(listed.entries[0], c), FontDeleteError::PrinterRefused);
    // The refusal is cleared first, so the second failure can come only from the silence. Both
    // cases give the same error, and the caller cannot tell them apart.
    printer.withStore([](sim::ModelStore& s) {
        s.storedFiles().refuseDelete.clear();
        s.storedFiles().silentDeletes = true;
    });
    EXPECT_EQ(DeleteFont(listed.entries[0], c), FontDeleteError::PrinterRefused) << "no reply is no success";
}

TEST_F(FontsV10, DeleteAllNamesEveryFontThePrinterRefused)
{
    setList("fonts", {"R_A.TTF", "E_B.TTF", "R_C.TTF", "E_D.TTF", "R_E.TTF"});
    printer.withStore([](sim::ModelStore& s) { s.storedFiles().refuseDelete = {"E_B.TTF", "E_D.TTF"}; });
    const StoredFilesContext c = ctx();
    const FontListResult listed = ListFonts(c);
    ASSERT_TRUE(listed.ok());
    ASSERT_EQ(listed.entries.size(), 5);

    const FontDeleteAllResult r = DeleteAllFonts(listed.entries, c);
    EXPECT_TRUE(r.portOpened);
    EXPECT_FALSE(r.ok());
    // The rows are worked from the last to the first, and the results keep that order: 4, 2, 0
    // deleted and 3, 1 failed. One refusal does not stop the run.
    EXPECT_EQ(r.deleted, (QList<int>{4, 2, 0}));
    EXPECT_EQ(r.failed, (QList<int>{3, 1}));
    // The names are the displayed ones, without E_, in the order the deletes failed.
    EXPECT_EQ(r.failedNames, QStringLiteral("D.TTF,B.TTF"));
    EXPECT_EQ(list("fonts"), (QList<QByteArray>{"E_B.TTF", "E_D.TTF"}));
    // From the last row to the first.
    EXPECT_EQ(doCommands().value(0), cmd("do \"delete\" \"fonts\" \"R_E.TTF\""));
    // The refused fonts were sent too, so R_A.TTF is the fifth command: E, D, C, B, A.
    EXPECT_EQ(doCommands().value(4), cmd("do \"delete\" \"fonts\" \"R_A.TTF\""));
}

TEST_F(FontsV10, DeleteAllSendsNothingForARefusedName)
{
    setList("fonts", {"R_A.TTF", "E_bad\"q.TTF"});
    const FontListResult listed = ListFonts(ctx());
    ASSERT_TRUE(listed.ok());
    ASSERT_FALSE(listed.entries[1].actionable());
    EXPECT_EQ(DeleteFont(listed.entries[1], ctx()), FontDeleteError::NameRefused);
    const FontDeleteAllResult r = DeleteAllFonts(listed.entries, ctx());
    // A name that may not be sent counts as failed here and makes its way into failedNames,
    // whereas delete all for pictures puts it in a separate refused list.
    EXPECT_EQ(r.deleted, QList<int>{0});
    EXPECT_EQ(r.failed, QList<int>{1});
    EXPECT_EQ(r.failedNames, QStringLiteral("bad\"q.TTF"));
    EXPECT_EQ(doCommands(), QList<QByteArray>{cmd("do \"delete\" \"fonts\" \"R_A.TTF\"")});
}

TEST_F(FontsV10, TestLabelArrivesByteForByte)
{
    setList("fonts", {"E_ARIAL.TTF"});
    const FontListResult listed = ListFonts(ctx());
    ASSERT_TRUE(listed.ok());
    FontTestLabelRequest req;
    req.font = listed.entries[0];
    req.text = QStringLiteral("ABC");
    req.charSet = FontCharSet::Utf8;
    // Removes the list command from the log, so that what is joined below is the label alone.
    printer.clearLog();
    EXPECT_EQ(PrintFontTestLabel(req, ctx()), FontTestError::None);
    EXPECT_EQ(PortIsOpen.load(), 0);
    // The call returns once the bytes are written, but the simulator may still be reading them.
    // Looking at the log too early could miss the end of the label.
    ASSERT_TRUE(printer.waitIdle(3000));
    // The simulator logs the stream in separate units. Joining their raw bytes restores what was
    // sent, wherever the units were split.
    QByteArray received;
    for (const sim::LoggedUnit& u : printer.log())
        received += u.unit.raw;
    EXPECT_TRUE(sameBytes(received, "^XA\r\n^CI28\r\n^A@N,50,50,E_ARIAL.TTF\r\n^FO100,100\r\n^FDABC^FS\r\n^XZ\r\n"));
}

TEST_F(FontsV20, ListKeepsWholeNamesAndDeletesWithoutPrefix)
{
    const StoredFilesContext c = ctx();
    const FontListResult listed = ListFonts(c);  // the simulator's own fonts
    ASSERT_TRUE(listed.ok());
    // The first letter chooses the storage but stays in the name, so the delete below names
    // EMYFONT.TTF exactly as it was listed.
    EXPECT_EQ(displayNames(listed.entries), (QStringList{"RARIAL.TTF", "EMYFONT.TTF"}));
    EXPECT_EQ(listed.entries[0].storage, FontStorage::First);
    EXPECT_EQ(DeleteFont(listed.entries[1], c), FontDeleteError::None);
    EXPECT_EQ(doCommands(), QList<QByteArray>{cmd("do \"delete\" \"fonts\" \"EMYFONT.TTF\"")});
}

}  // namespace
