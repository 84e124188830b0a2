// Tests of the simulator's numbered parameters: seeds for every parameter, reply forms, zone commands, faults.
#include "sim_keys.h"

#include "printer/PrinterNumKey_CMD_Key.h"

#include <gtest/gtest.h>

namespace {

// Request for one parameter in zone 1. setkey() starts from this unit too, then overwrites the
// verb, the zone and the value.
sim::Unit getkey(std::uint16_t id, std::uint8_t size)
{
    sim::Unit u;
    u.kind = sim::UnitKind::Key;
    u.verb = "getkey";
    u.zone = 1;
    u.keyId = id;
    u.size = size;
    return u;
}

sim::Unit setkey(std::uint8_t zone, std::uint16_t id, const QByteArray& value)
{
    // The size comes from the value itself, so the two cannot disagree. The cast to eight bits
    // limits a test value to 255 bytes.
    sim::Unit u = getkey(id, static_cast<std::uint8_t>(value.size()));
    u.verb = "setkey";
    u.zone = zone;
    u.value = value;
    return u;
}

TEST(NumKeySim, SeedsEveryParameterOfBothGenerationsWithItsSizeAndKind)
{
    for (int generation : {1, 2}) {
        for (const char* model : {"qM5C", "MV580"}) {
            const sim::KeyStore store(QString::fromLatin1(model), generation);
            for (const NumKeyDef& def : NumKeyTable) {
                SCOPED_TRACE(testing::Message() << model << " gen " << generation << " " << def.name);
                const std::optional<sim::KeyValue> v = store.key(def.id);
                // ASSERT rather than EXPECT, because the optional is dereferenced below.
                ASSERT_TRUE(v);
                switch (def.type) {
                case KeyTypeText:
                    EXPECT_EQ(v->kind, sim::ValueKind::Text);
                    // For text the table's size is an upper limit; bytes and numbers must fill it
                    // exactly.
                    EXPECT_LE(v->bytes.size(), def.size);
                    break;
                case KeyTypeBytes:
                    EXPECT_EQ(v->kind, sim::ValueKind::Bytes);
                    EXPECT_EQ(v->bytes.size(), def.size);
                    break;
                default:
                    EXPECT_EQ(v->kind, sim::ValueKind::Number);
                    EXPECT_EQ(v->bytes.size(), def.size);
                }
            }
        }
    }
}

TEST(NumKeySim, KeepsAddressesInTheByteOrderOfTheModel)
{
    const sim::KeyStore plain(QStringLiteral("qM5C"), 1);
    const sim::KeyStore group(QStringLiteral("qR5Y"), 1);
    // The flag has to suit the model: false for qM5C, true for qR5Y. Both then read the same
    // address.
    EXPECT_EQ(DecodeKeyAddress(plain.key(KeyEthIp)->bytes, false), QStringLiteral("192.168.0.33"));
    EXPECT_EQ(DecodeKeyAddress(group.key(KeyEthIp)->bytes, true), QStringLiteral("192.168.0.33"));
    // Last octet first: 0x21 is 33, 0x00 is 0, 0xA8 is 168 and 0xC0 is 192.
    EXPECT_EQ(plain.key(KeyEthIp)->bytes, QByteArray::fromHex("2100A8C0"));
    EXPECT_EQ(group.key(KeyModelName)->bytes, QByteArray("qR5Y"));
}

TEST(NumKeySim, AnswersTheTwoPassModelsInTwoPiecesOnly)
{
    sim::KeyStore group(QStringLiteral("qR355 Plus"), 1);
    sim::KeyStore plain(QStringLiteral("qR355"), 1);
    EXPECT_TRUE(group.twoPass);
    EXPECT_FALSE(plain.twoPass);
    // lastTiming() describes the latest answer, so its checks must follow directly, before the
    // next request.
    ASSERT_TRUE(group.answerGetKey(getkey(KeyComBaud, 4)));
    // A four-byte reply is cut after its second byte; -1 further down means that the reply goes
    // out whole.
    EXPECT_EQ(group.lastTiming().splitAt, 2);
    EXPECT_EQ(group.lastTiming().splitGapMs, group.twoPassGapMs);
    ASSERT_TRUE(group.answerGetKey(getkey(KeyDensity, 1)));
    EXPECT_EQ(group.lastTiming().splitAt, -1);  // one byte cannot be split
    ASSERT_TRUE(plain.answerGetKey(getkey(KeyComBaud, 4)));
    EXPECT_EQ(plain.lastTiming().splitAt, -1);
}

TEST(NumKeySim, ShapesRepliesByTheParametersFault)
{
    sim::KeyStore store(QStringLiteral("qM5C"), 1);
    struct Case {
        const char* what;
        sim::KeyFault fault;
        std::optional<QByteArray> reply;
        int delayMs;
    };
    sim::KeyFault silent, cut, longer, nul, late;
    silent.silent = true;
    cut.shortBytes = 1;
    longer.extraBytes = 2;
    nul.nulOnly = true;
    late.delayMs = 500;
    // The seeded speed is 0400. shortBytes 1 leaves 04, extraBytes 2 appends EEEE, nulOnly keeps
    // the length of two but zeroes both bytes, and delayMs changes the timing while the bytes stay
    // as they are.
    const Case cases[] = {
        {"none", sim::KeyFault{}, QByteArray::fromHex("0400"), 0},
        {"silent", silent, std::nullopt, 0},
        {"short", cut, QByteArray::fromHex("04"), 0},
        {"longer", longer, QByteArray::fromHex("0400EEEE"), 0},
        {"nul only", nul, QByteArray(2, '\0'), 0},
        {"late", late, QByteArray::fromHex("0400"), 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each call replaces the fault of the case before, so the cases do not add up.
        store.setFault(KeyPrintSpeed, c.fault);
        EXPECT_EQ(store.answerGetKey(getkey(KeyPrintSpeed, 2)), c.reply);
        if (c.reply) {
            EXPECT_EQ(store.lastTiming().delayMs, c.delayMs);
        }
    }
    store.clearFaults();
    EXPECT_EQ(store.answerGetKey(getkey(KeyPrintSpeed, 2)), QByteArray::fromHex("0400"));
    EXPECT_EQ(store.answerGetKey(getkey(12345, 1)), std::nullopt);  // unknown parameter
}

TEST(NumKeySim, CommitsOnSaveAndForgetsUnsavedValuesOnReset)
{
    sim::KeyStore store(QStringLiteral("qM5C"), 1);
    // Three letters and 29 zero bytes make 32 bytes; the store keeps the text without the padding.
    store.answerSetKey(setkey(1, KeyBtName, QByteArray("Lab") + QByteArray(29, '\0')));
    store.answerSetKey(setkey(1, KeyDensity, QByteArray("\x0c")));
    EXPECT_EQ(store.key(KeyBtName)->bytes, QByteArray("Lab"));
    EXPECT_EQ(store.savedKey(KeyBtName)->bytes, QByteArray("SIM-BT"));
    // Two different parameters were written since the store was made, and neither is saved yet.
    EXPECT_EQ(store.pendingCount(), 2);
    store.noteDo("save_param_zone");
    EXPECT_EQ(store.savedKey(KeyBtName)->bytes, QByteArray("Lab"));
    EXPECT_EQ(store.pendingCount(), 0);
    // 0x0c is saved by now and 0x0e is not, so the reset must bring 0x0c back.
    store.answerSetKey(setkey(1, KeyDensity, QByteArray("\x0e")));
    store.noteDo("reset_printer");
    store.noteDo("print");  // not a zone word
    EXPECT_EQ(store.key(KeyDensity)->bytes, QByteArray("\x0c"));
    // Save and reset are recorded, "print" is not. ASSERT protects the two index accesses below.
    ASSERT_EQ(store.zoneEvents().size(), 2);
    EXPECT_EQ(store.zoneEvents()[0].keysAffected, 2);
    EXPECT_STREQ(sim::zoneEventName(store.zoneEvents()[1].kind), "reset_printer");
}

TEST(NumKeySim, LocksTheFactoryZoneOnlyWhenAsked)
{
    sim::KeyStore store(QStringLiteral("qM5C"), 1);
    store.answerSetKey(setkey(0, KeyDensity, QByteArray("\x01")));
    EXPECT_EQ(store.key(KeyDensity)->bytes, QByteArray("\x01"));
    // The lock is off by default, which is why the write to zone 0 above went through.
    store.zoneZeroNeedsUnlock = true;
    // A locked write is dropped without a change: the density stays at 1.
    store.answerSetKey(setkey(0, KeyDensity, QByteArray("\x02")));
    EXPECT_EQ(store.key(KeyDensity)->bytes, QByteArray("\x01"));
    store.answerSetKey(setkey(1, KeyDensity, QByteArray("\x03")));  // the user zone is open
    EXPECT_EQ(store.key(KeyDensity)->bytes, QByteArray("\x03"));
    store.noteDo("unlock_para");
    EXPECT_TRUE(store.unlocked());
    store.answerSetKey(setkey(0, KeyDensity, QByteArray("\x04")));
    EXPECT_EQ(store.key(KeyDensity)->bytes, QByteArray("\x04"));
    // Saving also ends the unlocked state, so a further write to zone 0 needs a new unlock_para.
    store.noteDo("save_param_zone");
    EXPECT_FALSE(store.unlocked());
}

}  // namespace
