// Printer side of the service dialogs: identity, Bluetooth, clock, calibration and display-language words, their checks and faults.
#pragma once

#include "sim_keys.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QSet>
#include <cstdint>
#include <optional>

namespace sim {

class ModelStore;

// Faults of one named word; they hold until changed. Sizes in bytes.
struct WordFault {
    bool silent = false;     // getval of the word is never answered
    int shortBytes = -1;     // >= 0: a getval answer is cut to this many bytes
    bool refuseSet = false;  // setval of the word is ignored (the value stays as it was)
};

// One setval the printer did not take, and why.
struct RefusedSetVal {
    QByteArray word;
    QByteArray value;
    const char* reason = "";  // "fault" or the check that failed ("not a number", "not 4 characters", ...)
};

// What the printer checks before it takes a setval of the service words, and the faults of single words
// and keys. A refused setval leaves the value as it was; the printer sends no answer either way (setval
// is never answered), so only a read back shows the refusal. Not thread-safe: the simulator guards it.
//
// Checks (the printer's own limits as the dialogs describe them):
// - "timestamp": decimal seconds since 1970 that fit 32 bits; the calendar words follow it (UTC).
// - "year" 1970..2099, "month" 1..12, "date" 1..31, "hour" 0..23, "minute" and "second" 0..59,
//   "time_zone" a decimal number of minutes -720..840.
// - "calibration_paper_len", "calibration_gap_len": decimal millimetres 0..108.
// - "display_language": "0", "3" or "7".
// - "bt_simple_pairing", "bt_multiconn", "bt_randomaddr": "enable" or "disable".
// - "bt_svcmask": exactly 4 characters.
// - "sw_ether", "sw_com": "on" or "off".
class ServiceWordRules {
public:
    void setFault(const QByteArray& word, const WordFault& fault) { faults_.insert(word, fault); }
    void clearFaults()
    {
        faults_.clear();
        refusedKeys_.clear();
    }
    // A setkey of this parameter is ignored (the printer keeps the value it has).
    void refuseKey(std::uint16_t id) { refusedKeys_.insert(id); }

    // The getval answer for `word`, given the stored value (nullopt: the printer says nothing).
    std::optional<QByteArray> answerGetVal(const QByteArray& word, const std::optional<QByteArray>& stored) const;
    // True when the store takes the setval; a refusal is recorded. Side effects on other words (the
    // calendar words after "timestamp") are applied to `store` here.
    bool takeSetVal(ModelStore& store, const QByteArray& word, const QByteArray& value);
    // True when the store takes the setkey of this parameter.
    bool takeSetKey(std::uint16_t id);

    const QList<RefusedSetVal>& refused() const { return refused_; }
    const QList<std::uint16_t>& refusedKeyWrites() const { return refusedKeyWrites_; }
    void clearRecords()
    {
        refused_.clear();
        refusedKeyWrites_.clear();
    }

private:
    QMap<QByteArray, WordFault> faults_;
    QSet<std::uint16_t> refusedKeys_;
    QList<RefusedSetVal> refused_;
    QList<std::uint16_t> refusedKeyWrites_;
};

}  // namespace sim
