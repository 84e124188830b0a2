// Simulated printer memory: the words and numbered keys of one model, and the rules that answer commands.
#include "sim_store.h"

namespace sim {
namespace {

// Named parameters a fresh printer knows, by word (without quotes). Values are the reply bytes of
// getval for a printer of generation 1 (V20) and of generation 2 (V10). Ordered as the words appear
// in the command vocabulary; add rows here as exchanges are added to the simulator.
struct WordSeed {
    const char* word;
    const char* valueGen1;
    const char* valueGen2;
};
constexpr WordSeed kWordSeeds[] = {
    {.word = "dpi", .valueGen1 = "203", .valueGen2 = "203"},
    {.word = "density", .valueGen1 = "10", .valueGen2 = "10"},
    {.word = "speed", .valueGen1 = "4", .valueGen2 = "4"},
    {.word = "version", .valueGen1 = "1.00", .valueGen2 = "1.00"},
    {.word = "printer_version", .valueGen1 = "V20.1.00", .valueGen2 = "V10.1.00"},
    {.word = "serial_no", .valueGen1 = "SIM0000001", .valueGen2 = "SIM0000001"},
};

// Numbered parameters a fresh printer knows, ordered by id. `number` seeds numbers (little-endian,
// `size` bytes), `text` seeds texts and raw bytes (`size` bytes taken for raw values).
struct KeySeed {
    std::uint16_t id;
    ValueKind kind;
    std::uint8_t size;  // bytes
    std::uint32_t number;
    const char* text;
};
constexpr KeySeed kKeySeeds[] = {
    {.id = 1, .kind = ValueKind::Text, .size = 32, .number = 0, .text = "SIM0000001"},              // serial number
    {.id = 113, .kind = ValueKind::Bytes, .size = 6, .number = 0, .text = "\x00\x11\x22\x33\x44\x55"},  // Ethernet MAC
    {.id = 202, .kind = ValueKind::Number, .size = 2, .number = 4, .text = nullptr},    // print speed
    {.id = 203, .kind = ValueKind::Number, .size = 1, .number = 10, .text = nullptr},   // density
    {.id = 253, .kind = ValueKind::Number, .size = 2, .number = 203, .text = nullptr},  // resolution, dpi
};
constexpr std::uint16_t kModelNameKey = 8;  // seeded with the simulated model's name

KeyValue seedValue(const KeySeed& seed)
{
    KeyValue v;
    v.kind = seed.kind;
    switch (seed.kind) {
    case ValueKind::Number:
        for (int i = 0; i < seed.size; ++i)
            v.bytes.append(static_cast<char>((static_cast<std::uint64_t>(seed.number) >> (8 * i)) & 0xFF));
        break;
    case ValueKind::Text:
        v.bytes = QByteArray(seed.text);
        break;
    case ValueKind::Bytes:
        v.bytes = QByteArray(seed.text, seed.size);
        break;
    }
    return v;
}

// What the printer sends back for a stored key asked for with `size` bytes.
QByteArray keyReply(const KeyValue& value, int size)
{
    if (value.kind == ValueKind::Text)
        return value.bytes.left(size);
    QByteArray reply = value.bytes.left(size);
    reply.append(QByteArray(size - reply.size(), '\0'));
    return reply;
}

using Rule = std::optional<QByteArray> (*)(ModelStore& store, const Unit& unit);

std::optional<QByteArray> answerGetVal(ModelStore& store, const Unit& unit)
{
    if (unit.words.isEmpty())
        return std::nullopt;
    return store.word(unit.words.first());
}

std::optional<QByteArray> answerSetVal(ModelStore& store, const Unit& unit)
{
    if (unit.words.size() >= 2)
        store.setWord(unit.words[0], unit.words[1]);
    return std::nullopt;
}

std::optional<QByteArray> answerDo(ModelStore&, const Unit&) { return std::nullopt; }

std::optional<QByteArray> answerGetKey(ModelStore& store, const Unit& unit)
{
    const std::optional<KeyValue> value = store.key(unit.keyId);
    if (!value)
        return std::nullopt;  // unknown parameter: the printer stays silent
    return keyReply(*value, unit.size);
}

std::optional<QByteArray> answerSetKey(ModelStore& store, const Unit& unit)
{
    KeyValue value;
    value.kind = ValueKind::Bytes;
    if (const std::optional<KeyValue> old = store.key(unit.keyId))
        value.kind = old->kind;
    value.bytes = unit.value;
    if (value.kind == ValueKind::Text) {
        const int nul = static_cast<int>(value.bytes.indexOf('\0'));
        if (nul >= 0)
            value.bytes.truncate(nul);
    }
    store.setKey(unit.keyId, value);
    return std::nullopt;
}

// How the printer answers each verb; a verb missing here gets no answer.
struct VerbRule {
    const char* verb;
    Rule answer;
};
constexpr VerbRule kVerbRules[] = {
    {.verb = "do", .answer = &answerDo},
    {.verb = "getval", .answer = &answerGetVal},
    {.verb = "setval", .answer = &answerSetVal},
    {.verb = "getkey", .answer = &answerGetKey},
    {.verb = "setkey", .answer = &answerSetKey},
};

}  // namespace

ModelStore::ModelStore(const QString& model, int generation) : model_(model), generation_(generation)
{
    for (const WordSeed& seed : kWordSeeds)
        words_.insert(seed.word, generation == 1 ? seed.valueGen1 : seed.valueGen2);
    for (const KeySeed& seed : kKeySeeds)
        keys_.insert(seed.id, seedValue(seed));
    keys_.insert(kModelNameKey, KeyValue{ValueKind::Text, model.toLatin1()});
}

std::optional<QByteArray> ModelStore::word(const QByteArray& name) const
{
    const auto it = words_.constFind(name);
    if (it == words_.constEnd())
        return std::nullopt;
    return *it;
}

void ModelStore::setWord(const QByteArray& name, const QByteArray& value) { words_.insert(name, value); }

std::optional<KeyValue> ModelStore::key(std::uint16_t id) const
{
    const auto it = keys_.constFind(id);
    if (it == keys_.constEnd())
        return std::nullopt;
    return *it;
}

void ModelStore::setKey(std::uint16_t id, const KeyValue& value) { keys_.insert(id, value); }

std::optional<QByteArray> ModelStore::handle(const Unit& unit)
{
    if (unit.kind != UnitKind::Text && unit.kind != UnitKind::Key)
        return std::nullopt;
    for (const VerbRule& rule : kVerbRules) {
        if (unit.verb == rule.verb)
            return rule.answer(*this, unit);
    }
    return std::nullopt;
}

}  // namespace sim
