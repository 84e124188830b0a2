// Simulated numbered parameters: seeded key store with pending and saved values, the zone commands, key faults.
#include "sim_keys.h"

#include <QStringList>
#include <algorithm>

namespace sim {
namespace {

// Every numbered parameter a fresh printer knows, ordered by id. Numbers (1, 2 or 4 bytes) take the
// value of their generation (1 = V20, 2 = V10); texts take `text`; 4-byte raw values are IPv4 addresses
// given as dotted text and stored in the model's byte order; 6-byte raw values are MAC addresses given
// as 12 hexadecimal digits. Id 434 is the sensor selection (or, on the two-pass models, the option of
// print mode 1): one value.
struct KeySeed {
    std::uint16_t id;
    ValueKind kind;
    std::uint8_t size;  // bytes
    std::uint32_t gen1;
    std::uint32_t gen2;
    const char* text;
};
constexpr KeySeed kKeySeeds[] = {
    {.id = 1, .kind = ValueKind::Text, .size = 32, .gen1 = 0, .gen2 = 0, .text = "SIM0000001"},       // serial number
    {.id = 3, .kind = ValueKind::Text, .size = 32, .gen1 = 0, .gen2 = 0, .text = "SIM LABEL CO"},     // company
    {.id = 4, .kind = ValueKind::Text, .size = 32, .gen1 = 0, .gen2 = 0, .text = "SIM PRINTER"},      // printer name
    {.id = 8, .kind = ValueKind::Text, .size = 32, .gen1 = 0, .gen2 = 0, .text = ""},                 // model name (the simulated model)
    {.id = 100, .kind = ValueKind::Number, .size = 1, .gen1 = 0, .gen2 = 1, .text = nullptr},        // Ethernet DHCP
    {.id = 101, .kind = ValueKind::Bytes, .size = 4, .gen1 = 0, .gen2 = 0, .text = "192.168.0.33"},  // Ethernet address
    {.id = 102, .kind = ValueKind::Bytes, .size = 4, .gen1 = 0, .gen2 = 0, .text = "255.255.255.0"},  // Ethernet mask
    {.id = 103, .kind = ValueKind::Bytes, .size = 4, .gen1 = 0, .gen2 = 0, .text = "192.168.0.1"},    // Ethernet gateway
    {.id = 104, .kind = ValueKind::Text, .size = 32, .gen1 = 0, .gen2 = 0, .text = "SIM-BT"},         // Bluetooth name
    {.id = 105, .kind = ValueKind::Text, .size = 32, .gen1 = 0, .gen2 = 0, .text = "0000"},           // Bluetooth PIN
    {.id = 106, .kind = ValueKind::Number, .size = 1, .gen1 = 1, .gen2 = 1, .text = nullptr},        // simple pairing
    {.id = 107, .kind = ValueKind::Bytes, .size = 6, .gen1 = 0, .gen2 = 0, .text = "001122334466"},  // Bluetooth MAC
    {.id = 108, .kind = ValueKind::Number, .size = 4, .gen1 = 9600, .gen2 = 115200, .text = nullptr},  // baud rate
    {.id = 109, .kind = ValueKind::Number, .size = 1, .gen1 = 0, .gen2 = 0, .text = nullptr},        // parity
    {.id = 110, .kind = ValueKind::Number, .size = 1, .gen1 = 1, .gen2 = 1, .text = nullptr},        // stop bits
    {.id = 111, .kind = ValueKind::Number, .size = 1, .gen1 = 8, .gen2 = 8, .text = nullptr},        // data bits
    {.id = 112, .kind = ValueKind::Number, .size = 1, .gen1 = 0, .gen2 = 1, .text = nullptr},        // flow control
    {.id = 113, .kind = ValueKind::Bytes, .size = 6, .gen1 = 0, .gen2 = 0, .text = "001122334455"},  // Ethernet MAC
    {.id = 120, .kind = ValueKind::Number, .size = 1, .gen1 = 1, .gen2 = 2, .text = nullptr},        // WLAN mode
    {.id = 121, .kind = ValueKind::Number, .size = 1, .gen1 = 1, .gen2 = 1, .text = nullptr},        // WLAN key required
    {.id = 122, .kind = ValueKind::Text, .size = 32, .gen1 = 0, .gen2 = 0, .text = "SIM-AP"},         // AP name
    {.id = 123, .kind = ValueKind::Text, .size = 32, .gen1 = 0, .gen2 = 0, .text = "12345678"},       // AP key
    {.id = 124, .kind = ValueKind::Text, .size = 32, .gen1 = 0, .gen2 = 0, .text = "SIM-STA"},        // station name
    {.id = 125, .kind = ValueKind::Text, .size = 32, .gen1 = 0, .gen2 = 0, .text = "87654321"},       // station key
    {.id = 128, .kind = ValueKind::Bytes, .size = 4, .gen1 = 0, .gen2 = 0, .text = "192.168.4.1"},   // AP address
    {.id = 129, .kind = ValueKind::Bytes, .size = 4, .gen1 = 0, .gen2 = 0, .text = "192.168.1.50"},  // station address
    {.id = 130, .kind = ValueKind::Number, .size = 1, .gen1 = 1, .gen2 = 1, .text = nullptr},        // WLAN DHCP
    {.id = 131, .kind = ValueKind::Number, .size = 1, .gen1 = 1, .gen2 = 1, .text = nullptr},        // Ethernet on
    {.id = 132, .kind = ValueKind::Number, .size = 1, .gen1 = 0, .gen2 = 1, .text = nullptr},        // WLAN on
    {.id = 133, .kind = ValueKind::Bytes, .size = 4, .gen1 = 0, .gen2 = 0, .text = "192.168.1.1"},   // station gateway
    {.id = 134, .kind = ValueKind::Bytes, .size = 4, .gen1 = 0, .gen2 = 0, .text = "255.255.255.0"},  // station mask
    {.id = 138, .kind = ValueKind::Number, .size = 1, .gen1 = 1, .gen2 = 0, .text = nullptr},        // Bluetooth on
    {.id = 147, .kind = ValueKind::Bytes, .size = 6, .gen1 = 0, .gen2 = 0, .text = "001122334477"},  // WLAN MAC
    {.id = 154, .kind = ValueKind::Bytes, .size = 4, .gen1 = 0, .gen2 = 0, .text = "192.168.4.1"},   // AP gateway
    {.id = 155, .kind = ValueKind::Bytes, .size = 4, .gen1 = 0, .gen2 = 0, .text = "255.255.255.0"},  // AP mask
    {.id = 202, .kind = ValueKind::Number, .size = 2, .gen1 = 4, .gen2 = 5, .text = nullptr},        // print speed
    {.id = 203, .kind = ValueKind::Number, .size = 1, .gen1 = 10, .gen2 = 8, .text = nullptr},       // density
    {.id = 204, .kind = ValueKind::Number, .size = 2, .gen1 = 832, .gen2 = 1248, .text = nullptr},   // paper width, dots
    {.id = 206, .kind = ValueKind::Number, .size = 1, .gen1 = 0, .gen2 = 0, .text = nullptr},        // media type: gap
    {.id = 208, .kind = ValueKind::Number, .size = 2, .gen1 = 0, .gen2 = 0, .text = nullptr},        // tear-off, dots
    {.id = 209, .kind = ValueKind::Number, .size = 1, .gen1 = 0, .gen2 = 0, .text = nullptr},        // power-up action
    {.id = 210, .kind = ValueKind::Number, .size = 2, .gen1 = 2400, .gen2 = 3600, .text = nullptr},  // max length, dots
    {.id = 213, .kind = ValueKind::Number, .size = 1, .gen1 = 0, .gen2 = 0, .text = nullptr},        // cutter flag
    {.id = 234, .kind = ValueKind::Number, .size = 1, .gen1 = 0, .gen2 = 0, .text = nullptr},        // power-up action (group)
    {.id = 236, .kind = ValueKind::Number, .size = 1, .gen1 = 1, .gen2 = 1, .text = nullptr},        // reprint after error
    {.id = 240, .kind = ValueKind::Number, .size = 1, .gen1 = 100, .gen2 = 100, .text = nullptr},    // heat adjustment, %
    {.id = 241, .kind = ValueKind::Number, .size = 1, .gen1 = 0, .gen2 = 0, .text = nullptr},        // head-close action
    {.id = 242, .kind = ValueKind::Number, .size = 1, .gen1 = 0, .gen2 = 0, .text = nullptr},        // sensor selection (group)
    {.id = 253, .kind = ValueKind::Number, .size = 2, .gen1 = 203, .gen2 = 300, .text = nullptr},    // resolution, dpi
    {.id = 256, .kind = ValueKind::Number, .size = 1, .gen1 = 2, .gen2 = 2, .text = nullptr},        // print mode: tear
    {.id = 258, .kind = ValueKind::Text, .size = 32, .gen1 = 0, .gen2 = 0, .text = "SIMHEAD"},        // head maker
    {.id = 259, .kind = ValueKind::Number, .size = 1, .gen1 = 0, .gen2 = 0, .text = nullptr},        // cutter retreat
    {.id = 262, .kind = ValueKind::Number, .size = 1, .gen1 = 0, .gen2 = 0, .text = nullptr},        // print mode option
    {.id = 312, .kind = ValueKind::Number, .size = 1, .gen1 = 0, .gen2 = 0, .text = nullptr},        // emulation: auto
    {.id = 313, .kind = ValueKind::Number, .size = 1, .gen1 = 1, .gen2 = 1, .text = nullptr},        // ribbon on
    {.id = 315, .kind = ValueKind::Number, .size = 2, .gen1 = 0, .gen2 = 0, .text = nullptr},        // row offset, dots
    {.id = 316, .kind = ValueKind::Number, .size = 2, .gen1 = 0, .gen2 = 0, .text = nullptr},        // column offset, dots
    {.id = 317, .kind = ValueKind::Text, .size = 32, .gen1 = 0, .gen2 = 0, .text = "~"},              // ZPL control prefix
    {.id = 318, .kind = ValueKind::Text, .size = 32, .gen1 = 0, .gen2 = 0, .text = "^"},              // ZPL format prefix
    {.id = 319, .kind = ValueKind::Text, .size = 32, .gen1 = 0, .gen2 = 0, .text = ","},              // ZPL delimiter
    {.id = 322, .kind = ValueKind::Number, .size = 2, .gen1 = 1252, .gen2 = 437, .text = nullptr},   // code page
    {.id = 325, .kind = ValueKind::Number, .size = 1, .gen1 = 0, .gen2 = 0, .text = nullptr},        // DPL control codes
    {.id = 403, .kind = ValueKind::Number, .size = 1, .gen1 = 1, .gen2 = 1, .text = nullptr},        // buzzer on (group)
    {.id = 404, .kind = ValueKind::Number, .size = 1, .gen1 = 2, .gen2 = 2, .text = nullptr},        // buzzer volume 0..3
    {.id = 410, .kind = ValueKind::Number, .size = 1, .gen1 = 0, .gen2 = 0, .text = nullptr},        // peel flag (group)
    {.id = 434, .kind = ValueKind::Number, .size = 1, .gen1 = 0, .gen2 = 0, .text = nullptr},        // sensor selection / option
    {.id = 436, .kind = ValueKind::Number, .size = 1, .gen1 = 0, .gen2 = 0, .text = nullptr},        // automatic template
    {.id = 444, .kind = ValueKind::Number, .size = 1, .gen1 = 1, .gen2 = 1, .text = nullptr},        // ribbon (second page)
    {.id = 461, .kind = ValueKind::Number, .size = 1, .gen1 = 0x01, .gen2 = 0x01, .text = nullptr},  // DPL SOH
    {.id = 462, .kind = ValueKind::Number, .size = 1, .gen1 = 0x02, .gen2 = 0x02, .text = nullptr},  // DPL STX
    {.id = 463, .kind = ValueKind::Number, .size = 1, .gen1 = 0x0D, .gen2 = 0x0D, .text = nullptr},  // DPL CR
    {.id = 464, .kind = ValueKind::Number, .size = 1, .gen1 = 0x5E, .gen2 = 0x5E, .text = nullptr},  // DPL count-by
    {.id = 467, .kind = ValueKind::Number, .size = 1, .gen1 = 0, .gen2 = 1, .text = nullptr},        // display language
    {.id = 474, .kind = ValueKind::Number, .size = 4, .gen1 = 3, .gen2 = 1, .text = nullptr},        // self-test page info bits
};
constexpr std::uint16_t kModelNameKey = 8;
constexpr char kTwoPassModels[] = ",qR355 Plus,qR5Y,MV580,";
constexpr char kExtraByte = '\xEE';  // filler of a too long reply

QByteArray addressBytes(const char* dotted, bool addressOrder)
{
    QByteArray out;
    for (const QString& part : QString::fromLatin1(dotted).split(QLatin1Char('.')))
        out.append(static_cast<char>(part.toUInt()));
    if (!addressOrder)
        std::reverse(out.begin(), out.end());
    return out;
}

KeyValue seedValue(const KeySeed& seed, int generation, bool addressOrder)
{
    KeyValue v;
    v.kind = seed.kind;
    switch (seed.kind) {
    case ValueKind::Number: {
        const std::uint32_t n = generation == 1 ? seed.gen1 : seed.gen2;
        for (int i = 0; i < seed.size; ++i)
            v.bytes.append(static_cast<char>((n >> (8 * i)) & 0xFF));
        break;
    }
    case ValueKind::Text:
        v.bytes = QByteArray(seed.text);
        break;
    case ValueKind::Bytes:
        v.bytes = seed.size == 4 ? addressBytes(seed.text, addressOrder) : QByteArray::fromHex(seed.text);
        break;
    }
    return v;
}

// What the printer sends back for a stored key asked for with `size` bytes.
QByteArray keyReply(const KeyValue& value, int size, bool padTexts)
{
    if (value.kind == ValueKind::Text && !padTexts)
        return value.bytes.left(size);
    QByteArray reply = value.bytes.left(size);
    reply.append(QByteArray(size - reply.size(), '\0'));
    return reply;
}

}  // namespace

const char* zoneEventName(ZoneEvent::Kind kind)
{
    switch (kind) {
    case ZoneEvent::Unlock:
        return "unlock_para";
    case ZoneEvent::Save:
        return "save_param_zone";
    case ZoneEvent::Reset:
        return "reset_printer";
    case ZoneEvent::LockedWrite:
        return "setkey refused (zone 0 locked)";
    }
    return "?";
}

bool isKeyOnlyModel(const QString& model)
{
    return !model.contains(QLatin1Char(',')) &&
           QString::fromLatin1(kTwoPassModels).contains(QLatin1Char(',') + model + QLatin1Char(','));
}

KeyStore::KeyStore(const QString& model, int generation)
{
    const bool group = isKeyOnlyModel(model);
    twoPass = group;
    for (const KeySeed& seed : kKeySeeds)
        saved_.insert(seed.id, seedValue(seed, generation, group));
    saved_.insert(kModelNameKey, KeyValue{ValueKind::Text, model.toLatin1()});
}

std::optional<KeyValue> KeyStore::key(std::uint16_t id) const
{
    if (const auto it = pending_.constFind(id); it != pending_.constEnd())
        return *it;
    return savedKey(id);
}

std::optional<KeyValue> KeyStore::savedKey(std::uint16_t id) const
{
    const auto it = saved_.constFind(id);
    if (it == saved_.constEnd())
        return std::nullopt;
    return *it;
}

std::optional<KeyValue> KeyStore::pendingKey(std::uint16_t id) const
{
    const auto it = pending_.constFind(id);
    if (it == pending_.constEnd())
        return std::nullopt;
    return *it;
}

void KeyStore::setKey(std::uint16_t id, const KeyValue& value)
{
    pending_.remove(id);
    saved_.insert(id, value);
}

void KeyStore::removeKey(std::uint16_t id)
{
    pending_.remove(id);
    saved_.remove(id);
}

std::optional<QByteArray> KeyStore::answerGetKey(const Unit& unit)
{
    ReplyTiming& timing = lastTiming_;
    timing = ReplyTiming{};
    const std::optional<KeyValue> value = key(unit.keyId);
    if (!value)
        return std::nullopt;  // unknown parameter: the printer stays silent
    QByteArray reply = keyReply(*value, unit.size, padTexts);
    if (twoPass && reply.size() >= 2) {
        timing.splitAt = static_cast<int>(reply.size() / 2);
        timing.splitGapMs = twoPassGapMs;
    }
    const auto it = faults_.constFind(unit.keyId);
    if (it == faults_.constEnd())
        return reply;
    const KeyFault& f = *it;
    if (f.silent)
        return std::nullopt;
    if (f.shortBytes >= 0)
        reply.truncate(f.shortBytes);
    if (f.extraBytes > 0)
        reply.append(QByteArray(f.extraBytes, kExtraByte));
    if (f.nulOnly)
        reply.fill('\0');
    timing.delayMs = f.delayMs;
    if (f.splitAt > 0) {
        timing.splitAt = f.splitAt;
        timing.splitGapMs = f.splitGapMs;
    }
    return reply;
}

void KeyStore::answerSetKey(const Unit& unit)
{
    if (zoneZeroNeedsUnlock && unit.zone == 0 && !unlocked_) {
        events_.append(ZoneEvent{ZoneEvent::LockedWrite, 0, unit.keyId});
        return;
    }
    KeyValue value;
    value.kind = ValueKind::Bytes;
    if (const std::optional<KeyValue> old = key(unit.keyId))
        value.kind = old->kind;
    value.bytes = unit.value;
    if (value.kind == ValueKind::Text) {
        const int nul = static_cast<int>(value.bytes.indexOf('\0'));
        if (nul >= 0)
            value.bytes.truncate(nul);
    }
    pending_.insert(unit.keyId, value);
}

void KeyStore::noteDo(const QByteArray& word)
{
    if (word == "unlock_para") {
        unlocked_ = true;
        events_.append(ZoneEvent{ZoneEvent::Unlock, 0, 0});
    } else if (word == "save_param_zone") {
        const int committed = static_cast<int>(pending_.size());
        for (auto it = pending_.constBegin(); it != pending_.constEnd(); ++it)
            saved_.insert(it.key(), it.value());
        pending_.clear();
        unlocked_ = false;
        events_.append(ZoneEvent{ZoneEvent::Save, committed, 0});
    } else if (word == "reset_printer") {
        const int dropped = static_cast<int>(pending_.size());
        pending_.clear();
        unlocked_ = false;
        events_.append(ZoneEvent{ZoneEvent::Reset, dropped, 0});
    }
}

}  // namespace sim
