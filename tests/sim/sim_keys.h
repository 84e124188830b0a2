// Simulated numbered parameters: seeded key store with pending and saved values, the zone commands, key faults.
#pragma once

#include "sim_parser.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <cstdint>
#include <optional>

namespace sim {

enum class ValueKind {
    Number,  // little-endian integer: a getkey reply is exactly the requested size, padded with 00
    Text,    // a getkey reply is the text's bytes, cut to the requested size, never padded
    Bytes,   // raw bytes (addresses, MAC): exactly the requested size, padded with 00
};

struct KeyValue {
    ValueKind kind = ValueKind::Number;
    QByteArray bytes;
};

// Faults of one parameter's getkey replies; they hold until changed. Sizes in bytes, times in ms.
struct KeyFault {
    bool silent = false;      // never answer this parameter
    int delayMs = 0;          // answer this long after the frame (a late reply)
    int shortBytes = -1;      // >= 0: send only this many bytes of the reply
    int extraBytes = 0;       // > 0: append this many bytes (0xEE) to the reply: a reply of the wrong length
    bool nulOnly = false;     // every byte of the reply replaced by 00 (length kept)
    int splitAt = -1;         // > 0: send the first splitAt bytes, wait splitGapMs, then the rest
    int splitGapMs = 0;
};

// How one getkey reply is sent: after delayMs, in one piece or split after splitAt bytes with a pause.
struct ReplyTiming {
    int delayMs = 0;
    int splitAt = -1;
    int splitGapMs = 0;
};

// What the printer did with the parameter zone, in order.
struct ZoneEvent {
    enum Kind {
        Unlock,        // do "unlock_para"
        Save,          // do "save_param_zone": pending values committed
        Reset,         // do "reset_printer": pending values dropped, zone locked again
        LockedWrite,   // setkey in zone 0 while the zone was locked (ignored)
    };
    Kind kind = Unlock;
    int keysAffected = 0;        // Save: values committed; Reset: pending values dropped
    std::uint16_t keyId = 0;     // LockedWrite: the parameter
};
const char* zoneEventName(ZoneEvent::Kind kind);

// Numbered parameters of one simulated printer. A setkey writes the pending value; "save_param_zone"
// commits every pending value; "reset_printer" drops pending values (the printer restarts from what
// was saved). A getkey answers the value in use: the pending one when there is one, else the saved one.
// Models of the group ",qR355 Plus,qR5Y,MV580," answer getkey in two passes (first half, pause, rest)
// and keep addresses in address order; the others keep addresses last octet first.
// Not thread-safe: the simulator guards it.
class KeyStore {
public:
    KeyStore(const QString& model, int generation);

    // Seeding and inspection. setKey stores a saved value and drops a pending one.
    std::optional<KeyValue> key(std::uint16_t id) const;  // value in use
    std::optional<KeyValue> savedKey(std::uint16_t id) const;
    std::optional<KeyValue> pendingKey(std::uint16_t id) const;
    void setKey(std::uint16_t id, const KeyValue& value);
    void removeKey(std::uint16_t id);
    int pendingCount() const { return static_cast<int>(pending_.size()); }
    QList<std::uint16_t> ids() const { return saved_.keys(); }

    // Options. Two-pass replies: on for the group above; the pause between the passes (default 20 ms).
    bool twoPass = false;
    int twoPassGapMs = 20;
    // A text is answered NUL-padded to the size asked for, as printers do; cleared, the printer sends
    // only the text's own bytes.
    bool padTexts = true;
    // When set, a setkey in zone 0 (factory mode) is ignored unless "unlock_para" came since the last
    // save or reset. Off by default.
    bool zoneZeroNeedsUnlock = false;
    bool unlocked() const { return unlocked_; }

    void setFault(std::uint16_t id, const KeyFault& fault) { faults_.insert(id, fault); }
    void clearFaults() { faults_.clear(); }

    const QList<ZoneEvent>& zoneEvents() const { return events_; }
    void clearZoneEvents() { events_.clear(); }

    // The reply to a getkey unit (nullopt: silent); lastTiming() then says how to send it.
    std::optional<QByteArray> answerGetKey(const Unit& unit);
    const ReplyTiming& lastTiming() const { return lastTiming_; }
    void answerSetKey(const Unit& unit);
    // Notes a "do" command; the zone words change the store, others are ignored.
    void noteDo(const QByteArray& word);

private:
    QMap<std::uint16_t, KeyValue> saved_;
    QMap<std::uint16_t, KeyValue> pending_;
    QMap<std::uint16_t, KeyFault> faults_;
    QList<ZoneEvent> events_;
    bool unlocked_ = false;
    ReplyTiming lastTiming_;
};

// True when the model name is one of ",qR355 Plus,qR5Y,MV580," (whole, case-sensitive name).
bool isKeyOnlyModel(const QString& model);

}  // namespace sim
