// Tests of the simulator's stored files: list replies, delete and print commands as the printer answers them.
#include "sim_parser.h"
#include "sim_store.h"
#include "sim_stored_files.h"

#include <gtest/gtest.h>

namespace {

// The one unit of a whole command text (prefix and CR LF added).
sim::Unit unitOf(const QByteArray& body)
{
    // The text goes through the real parser, so the store receives units in the form that a
    // connection would deliver.
    sim::StreamParser parser;
    std::vector<sim::Unit> units = parser.feed(sim::commandPrefix() + body + "\r\n");
    EXPECT_EQ(units.size(), 1u);
    // An empty unit is returned after a failed check, because front() on an empty vector is
    // undefined.
    return units.empty() ? sim::Unit{} : units.front();
}

// An absent `reply` means that the printer says nothing; `left` is the list expected afterwards,
// in order.
struct DeleteCase {
    const char* what;
    QByteArray command;
    std::optional<QByteArray> reply;
    QList<QByteArray> left;
};

TEST(SimStoredFiles, DeleteRemovesTheNameAndAnswers)
{
    const DeleteCase cases[] = {
        {"stored name", "do \"delete\" \"bitmaps\" \"b.bmp\"", QByteArray("OK"), {"a.bmp", "c.bmp"}},
        {"unknown name", "do \"delete\" \"bitmaps\" \"x.bmp\"", QByteArray("NO"), {"a.bmp", "b.bmp", "c.bmp"}},
        {"refused name", "do \"delete\" \"bitmaps\" \"c.bmp\"", QByteArray("NO"), {"a.bmp", "b.bmp", "c.bmp"}},
        {"other list", "do \"delete\" \"labels\" \"b.bmp\"", QByteArray("NO"), {"a.bmp", "b.bmp", "c.bmp"}},
    };
    for (const DeleteCase& c : cases) {
        // Each row starts from the same three names, so one row's delete cannot affect the next.
        sim::ModelStore store(QStringLiteral("qM5C"), 2);
        sim::setStoredNames(store, "bitmaps", {"a.bmp", "b.bmp", "c.bmp"});
        // This name is in the list but may not be deleted, so it answers NO like an unknown name
        // and stays.
        store.storedFiles().refuseDelete = {"c.bmp"};
        EXPECT_EQ(store.handle(unitOf(c.command)), c.reply) << c.what;
        EXPECT_EQ(sim::storedNames(store, "bitmaps"), c.left) << c.what;
    }
}

TEST(SimStoredFiles, EmptyListStillAnswersAndPrintsAreRecorded)
{
    sim::ModelStore store(QStringLiteral("qM5C"), 2);
    EXPECT_EQ(store.handle(unitOf("getval \"fonts\"")), QByteArray("R_ARIAL.TTF,E_MYFONT.TTF"));
    // Printing gives no answer whether the file exists or not; the difference shows only in the
    // `stored` flag of the record.
    EXPECT_EQ(store.handle(unitOf("do \"print\" \"labels\" \"form.zpl.prn\"")), std::nullopt);
    EXPECT_EQ(store.handle(unitOf("do \"print\" \"labels\" \"gone.prn\"")), std::nullopt);
    ASSERT_EQ(store.storedFiles().printed.size(), 2);
    EXPECT_TRUE(store.storedFiles().printed[0].stored);
    EXPECT_FALSE(store.storedFiles().printed[1].stored);

    EXPECT_EQ(store.handle(unitOf("do \"delete\" \"labels\" \"form.zpl.prn\"")), QByteArray("OK"));
    // An empty list answers with a single zero byte, which differs from std::nullopt, no answer at
    // all.
    EXPECT_EQ(store.handle(unitOf("getval \"labels\"")), QByteArray(1, '\0'));
    sim::addStoredName(store, "labels", "new.zpl.prn");
    // Adding the same name twice must leave one entry, as the next reply shows.
    sim::addStoredName(store, "labels", "new.zpl.prn");
    EXPECT_EQ(store.handle(unitOf("getval \"labels\"")), QByteArray("new.zpl.prn"));

    // From here on a delete still removes the name but no longer answers OK.
    store.storedFiles().silentDeletes = true;
    EXPECT_EQ(store.handle(unitOf("do \"delete\" \"labels\" \"new.zpl.prn\"")), std::nullopt);
    EXPECT_TRUE(sim::storedNames(store, "labels").isEmpty());
    // The zone words still reach the numbered-parameter store.
    EXPECT_EQ(store.handle(unitOf("do \"save_param_zone\"")), std::nullopt);
    ASSERT_EQ(store.keys().zoneEvents().size(), 1);
    EXPECT_EQ(store.keys().zoneEvents()[0].kind, sim::ZoneEvent::Save);
}

}  // namespace

TEST(SimStoredFiles, FormattingTheDiskEmptiesEveryListWithoutAnswer)
{
    sim::ModelStore store(QStringLiteral("qM5C"), 1);
    sim::setStoredNames(store, "bitmaps", {"a.bmp"});
    EXPECT_EQ(store.handle(unitOf("do \"fs_fatfs_format_disk\"")), std::nullopt);
    // All four lists are checked, though the test itself fills only "bitmaps", since formatting
    // applies to the whole disk.
    for (const char* type : {"fonts", "bitmaps", "labels", "autoform"}) {
        EXPECT_TRUE(sim::storedNames(store, type).isEmpty()) << type;
        EXPECT_EQ(store.handle(unitOf(QByteArray("getval \"") + type + '"')), QByteArray(1, '\0')) << type;
    }
}
