// Printer side of the service dialogs: identity, Bluetooth, clock, calibration and display-language words, their checks and faults.
#include "sim_service_words.h"

#include "sim_store.h"

#include <QDateTime>
#include <QTimeZone>
#include <limits>

namespace sim {
namespace {

// Length is capped before parsing: anything empty or over 12 characters gives nullopt and never
// reaches toLongLong. Twelve digits always fit a qint64, so a value that is merely too large comes
// back as a number and is left to checkRange.
std::optional<qint64> decimal(const QByteArray& value)
{
    // The largest bound in kChecks, 4294967295, has ten digits, so 12 leaves room for it. The cap
    // counts characters, not magnitude: "0000000000005" has 13 and is refused although it means 5.
    if (value.isEmpty() || value.size() > 12)
        return std::nullopt;
    bool ok = false;
    // toLongLong returns 0 on failure, so only `ok` tells a bad value from a real "0".
    const qint64 n = value.toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return n;
}

// A decimal number within [low, high]; nullptr when it fits, else why not.
const char* checkRange(const QByteArray& value, qint64 low, qint64 high)
{
    const std::optional<qint64> n = decimal(value);
    if (!n)
        return "not a number";
    // Both bounds are accepted: for "month", "12" passes and "13" is "out of range".
    if (*n < low || *n > high)
        return "out of range";
    return nullptr;
}

// Compares whole values byte for byte, so "Enable" fails against "enable", and "03" fails for
// "display_language" although "3" is accepted. The reason is a string literal, so RefusedSetVal
// can keep the bare pointer.
const char* checkOneOf(const QByteArray& value, std::initializer_list<const char*> allowed)
{
    for (const char* a : allowed) {
        if (value == a)
            return nullptr;
    }
    return "not an accepted word";
}

// One word's check: nullptr when the printer takes the value.
struct WordCheck {
    const char* word;
    const char* (*check)(const QByteArray& value);
};

// A word without a row is taken unchecked. Rows look at one value alone, never at other words, so
// "date" accepts 31 whatever "month" holds. The lambdas capture nothing, which lets them convert
// to the plain function pointer of WordCheck.
constexpr WordCheck kChecks[] = {
    {"timestamp", [](const QByteArray& v) { return checkRange(v, 0, std::numeric_limits<std::uint32_t>::max()); }},
    {"year", [](const QByteArray& v) { return checkRange(v, 1970, 2099); }},
    {"month", [](const QByteArray& v) { return checkRange(v, 1, 12); }},
    {"date", [](const QByteArray& v) { return checkRange(v, 1, 31); }},
    {"hour", [](const QByteArray& v) { return checkRange(v, 0, 23); }},
    {"minute", [](const QByteArray& v) { return checkRange(v, 0, 59); }},
    {"second", [](const QByteArray& v) { return checkRange(v, 0, 59); }},
    {"time_zone", [](const QByteArray& v) { return checkRange(v, -720, 840); }},
    {"calibration_paper_len", [](const QByteArray& v) { return checkRange(v, 0, 108); }},
    {"calibration_gap_len", [](const QByteArray& v) { return checkRange(v, 0, 108); }},
    {"display_language", [](const QByteArray& v) { return checkOneOf(v, {"0", "3", "7"}); }},
    {"bt_simple_pairing", [](const QByteArray& v) { return checkOneOf(v, {"enable", "disable"}); }},
    {"bt_multiconn", [](const QByteArray& v) { return checkOneOf(v, {"enable", "disable"}); }},
    {"bt_randomaddr", [](const QByteArray& v) { return checkOneOf(v, {"enable", "disable"}); }},
    {"bt_svcmask", [](const QByteArray& v) { return v.size() == 4 ? nullptr : "not 4 characters"; }},
    {"sw_ether", [](const QByteArray& v) { return checkOneOf(v, {"on", "off"}); }},
    {"sw_com", [](const QByteArray& v) { return checkOneOf(v, {"on", "off"}); }},
};

// After a new "timestamp" the calendar words show the same moment in UTC.
void followTimestamp(ModelStore& store, qint64 seconds)
{
    // UTC keeps the result independent of the time zone of the machine running the tests.
    // 1700000000 gives year 2023, month 11, date 14, hour 22, minute 13, second 20, written
    // without leading zeros.
    const QDateTime t = QDateTime::fromSecsSinceEpoch(seconds, QTimeZone::utc());
    store.setWord("year", QByteArray::number(t.date().year()));
    store.setWord("month", QByteArray::number(t.date().month()));
    store.setWord("date", QByteArray::number(t.date().day()));
    store.setWord("hour", QByteArray::number(t.time().hour()));
    store.setWord("minute", QByteArray::number(t.time().minute()));
    store.setWord("second", QByteArray::number(t.time().second()));
}

}  // namespace

std::optional<QByteArray> ServiceWordRules::answerGetVal(const QByteArray& word,
                                                          const std::optional<QByteArray>& stored) const
{
    const auto it = faults_.constFind(word);
    // A fault never invents an answer: a word the store lacks stays nullopt even when shortBytes
    // is set.
    if (it == faults_.constEnd() || !stored)
        return stored;
    if (it->silent)
        return std::nullopt;
    QByteArray reply = *stored;
    // Cuts a copy, so the stored value stays whole: "203" with shortBytes 2 is answered as "20". A
    // shortBytes of 0 gives an empty array rather than nullopt, and a cut longer than the value
    // changes nothing.
    if (it->shortBytes >= 0)
        reply.truncate(it->shortBytes);
    return reply;
}

// Does not store `word` itself; answerSetVal in the store does that after a true result.
bool ServiceWordRules::takeSetVal(ModelStore& store, const QByteArray& word, const QByteArray& value)
{
    const auto fault = faults_.constFind(word);
    // The fault is tested before the value, so a bad value for a faulted word is recorded as
    // "fault", not with the failed check.
    if (fault != faults_.constEnd() && fault->refuseSet) {
        refused_.append(RefusedSetVal{word, value, "fault"});
        return false;
    }
    for (const WordCheck& c : kChecks) {
        if (word != c.word)
            continue;
        if (const char* why = c.check(value)) {
            refused_.append(RefusedSetVal{word, value, why});
            return false;
        }
        break;
    }
    // The value has passed its 0..4294967295 check by now, so this second parse cannot fail. It
    // works one way only: setting "year" leaves "timestamp" alone.
    if (word == "timestamp")
        followTimestamp(store, value.toLongLong());
    return true;
}

bool ServiceWordRules::takeSetKey(std::uint16_t id)
{
    // Only refused writes are recorded, once per attempt, so repeated writes of one id give
    // repeated entries.
    if (!refusedKeys_.contains(id))
        return true;
    refusedKeyWrites_.append(id);
    return false;
}

}  // namespace sim
