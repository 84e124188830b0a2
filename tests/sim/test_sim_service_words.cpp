// Tests of the simulator's service words: the printer's checks of setval values, the calendar after a timestamp, word faults.
#include "sim_store.h"

#include <gtest/gtest.h>

namespace {

// Builds the unit by hand, so these tests reach the store without parser or socket. The order
// matters: the word first, then its value.
sim::Unit setvalUnit(const QByteArray& word, const QByteArray& value)
{
    sim::Unit u;
    u.kind = sim::UnitKind::Text;
    u.verb = "setval";
    u.words = {word, value};
    return u;
}

sim::Unit getvalUnit(const QByteArray& word)
{
    sim::Unit u;
    u.kind = sim::UnitKind::Text;
    u.verb = "getval";
    u.words = {word};
    return u;
}

struct SetCase {
    const char* word;
    const char* value;
    bool taken;
};
// Several rows sit just outside a limit: 4294967296 is one more than 32 bits can hold, and month
// 13 is one past the last. Others show that text is matched strictly, as with "ENABLE" in
// capitals.
const SetCase kSetCases[] = {
    {"timestamp", "1704067200", true},   {"timestamp", "-1", false},        {"timestamp", "4294967296", false},
    {"timestamp", "12:00", false},       {"year", "2024", true},            {"year", "1969", false},
    {"month", "13", false},              {"hour", "23", true},              {"time_zone", "-480", true},
    {"time_zone", "900", false},         {"calibration_paper_len", "108", true},
    {"calibration_gap_len", "109", false}, {"display_language", "7", true}, {"display_language", "1", false},
    {"bt_simple_pairing", "enable", true}, {"bt_multiconn", "ENABLE", false}, {"bt_svcmask", "1a2b", true},
    {"bt_svcmask", "12345", false},      {"sw_ether", "off", true},         {"sw_com", "1", false},
    {"company", "ANY NAME", true},
};

}  // namespace

TEST(SimServiceWords, ThePrinterTakesOnlyValuesWithinItsLimits)
{
    for (const SetCase& c : kSetCases) {
        SCOPED_TRACE(std::string(c.word) + " = " + c.value);
        // A new store for each row keeps earlier values and refusals out of the result.
        sim::ModelStore store(QStringLiteral("qM3N"), 2);
        const std::optional<QByteArray> before = store.word(c.word);
        store.handle(setvalUnit(c.word, c.value));
        // A refused value must leave the word as it was, including the case where it had no value
        // at all.
        EXPECT_EQ(store.word(c.word), c.taken ? std::optional<QByteArray>(c.value) : before);
        EXPECT_EQ(store.serviceWords().refused().isEmpty(), c.taken);
    }
}

TEST(SimServiceWords, ATimestampSetsTheCalendarWordsInUtc)
{
    // The timestamp is one second before 2024 begins in UTC. A calendar kept in a zone east of UTC
    // would already show 2024 and day 1.
    sim::ModelStore store(QStringLiteral("qM5C"), 1);
    store.handle(setvalUnit("timestamp", "1704067199"));  // 2023-12-31 23:59:59 UTC
    EXPECT_EQ(store.word("year"), QByteArray("2023"));
    EXPECT_EQ(store.word("date"), QByteArray("31"));
    EXPECT_EQ(store.word("second"), QByteArray("59"));
}

TEST(SimServiceWords, WordFaultsSilenceCutOrRefuse)
{
    sim::ModelStore store(QStringLiteral("qM3N"), 2);
    // Faults belong to single words, so the three do not affect each other.
    store.serviceWords().setFault("bt_get_version", {.silent = true});
    store.serviceWords().setFault("company", {.shortBytes = 2});
    store.serviceWords().setFault("printer", {.refuseSet = true});
    EXPECT_FALSE(store.handle(getvalUnit("bt_get_version")));
    EXPECT_EQ(store.handle(getvalUnit("company")), QByteArray("SI"));
    store.handle(setvalUnit("printer", "NEW"));
    EXPECT_EQ(store.word("printer"), QByteArray("SIM PRINTER"));
    // Only the refused write is listed; the silent and the shortened answer add nothing.
    ASSERT_EQ(store.serviceWords().refused().size(), 1);
    EXPECT_STREQ(store.serviceWords().refused()[0].reason, "fault");
}

TEST(SimServiceWords, ARefusedKeyKeepsItsValue)
{
    sim::ModelStore store(QStringLiteral("qM5C"), 1);
    store.serviceWords().refuseKey(474);
    sim::Unit u;
    u.kind = sim::UnitKind::Key;
    u.verb = "setkey";
    u.keyId = 474;
    u.size = 4;
    // Four zero bytes differ from the value the key starts with, so an accepted write would be
    // noticed.
    u.value = QByteArray(4, '\0');
    store.handle(u);
    // Still the starting value: 3 as a four-byte number, low byte first.
    EXPECT_EQ(store.key(474)->bytes, QByteArray::fromHex("03000000"));
    EXPECT_EQ(store.serviceWords().refusedKeyWrites(), QList<std::uint16_t>{474});
}
