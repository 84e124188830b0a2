// Simulated printer memory: the words and numbered keys of one model, and the rules that answer commands.
#include "sim_store.h"

#include "sim_dev_words.h"
#include "sim_basic_rows.h"
#include "sim_models.h"
#include "sim_service_tools.h"
#include "sim_other_pages.h"
#include "sim_text_words.h"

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

using Rule = std::optional<QByteArray> (*)(ModelStore& store, const Unit& unit);

std::optional<QByteArray> answerGetVal(ModelStore& store, const Unit& unit)
{
    if (unit.words.isEmpty())
        return std::nullopt;
    return store.serviceWords().answerGetVal(unit.words.first(), store.word(unit.words.first()));
}

std::optional<QByteArray> answerSetVal(ModelStore& store, const Unit& unit)
{
    if (unit.words.size() >= 2 && store.serviceWords().takeSetVal(store, unit.words[0], unit.words[1]))
        store.setWord(unit.words[0], unit.words[1]);
    return answerTextSetVal(unit);
}

std::optional<QByteArray> answerDo(ModelStore& store, const Unit& unit)
{
    const StoredFileAnswer stored = answerStoredFileDo(store, store.storedFiles(), unit);
    if (stored.taken)
        return stored.reply;
    if (!unit.words.isEmpty())
        store.keys().noteDo(unit.words.first());  // the parameter-zone words
    return std::nullopt;
}

std::optional<QByteArray> answerGetKey(ModelStore& store, const Unit& unit)
{
    return store.keys().answerGetKey(unit);
}

std::optional<QByteArray> answerSetKey(ModelStore& store, const Unit& unit)
{
    if (store.serviceWords().takeSetKey(unit.keyId))
        store.keys().answerSetKey(unit);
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

ModelStore::ModelStore(const QString& model, int generation)
    : model_(model), generation_(generation), keys_(model, generation)
{
    for (const WordSeed& seed : kWordSeeds)
        words_.insert(seed.word, generation == 1 ? seed.valueGen1 : seed.valueGen2);
    seedBasicRows(*this);  // before the other seeds, which keep a word the store already has
    seedTextWords(*this);
    seedDeviceWords(*this);
    seedServiceToolWords(*this);
    seedOtherPages(*this);  // the settings pages' own values replace the general seeds
    // The two models with their own answer to the generation query name no generation in it.
    if (modelGeneration(model).kind == GenerationKind::OwnForm)
        words_.insert("printer_version", printerVersionFor(model, generation, words_.value("version")));
}

std::optional<QByteArray> ModelStore::word(const QByteArray& name) const
{
    const auto it = words_.constFind(name);
    if (it == words_.constEnd())
        return std::nullopt;
    return *it;
}

void ModelStore::setWord(const QByteArray& name, const QByteArray& value) { words_.insert(name, value); }

std::optional<KeyValue> ModelStore::key(std::uint16_t id) const { return keys_.key(id); }

void ModelStore::setKey(std::uint16_t id, const KeyValue& value) { keys_.setKey(id, value); }

std::optional<QByteArray> ModelStore::handle(const Unit& unit)
{
    if (unit.kind != UnitKind::Text && unit.kind != UnitKind::Key)
        return std::nullopt;
    if (ServiceToolAnswer service = answerServiceTool(*this, unit); service.taken)
        return service.reply;
    for (const VerbRule& rule : kVerbRules) {
        if (unit.verb == rule.verb)
            return rule.answer(*this, unit);
    }
    return std::nullopt;
}

}  // namespace sim
