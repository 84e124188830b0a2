// Simulated printer memory: the words and numbered keys of one model, and the rules that answer commands.
#pragma once

#include "sim_keys.h"
#include "sim_parser.h"
#include "sim_service_words.h"
#include "sim_stored_files.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <cstdint>
#include <optional>

namespace sim {

// Words and keys of one simulated model. Seeded from the tables in sim_store.cpp for the model name
// and protocol generation (1 = V20, numbered parameters; 2 = V10, named parameters); setval and
// setkey change them. Not thread-safe: the simulator guards it.
class ModelStore {
public:
    ModelStore(const QString& model, int generation);

    const QString& model() const { return model_; }
    int generation() const { return generation_; }

    std::optional<QByteArray> word(const QByteArray& name) const;
    void setWord(const QByteArray& name, const QByteArray& value);
    std::optional<KeyValue> key(std::uint16_t id) const;
    void setKey(std::uint16_t id, const KeyValue& value);
    // Numbered parameters: pending and saved values, zone commands, key faults (sim_keys.h).
    KeyStore& keys() { return keys_; }
    const KeyStore& keys() const { return keys_; }
    // Stored-file switches and records: refused deletes, prints (sim_stored_files.h).
    StoredFileRules& storedFiles() { return storedFiles_; }
    // Checks and faults of the service dialogs' words (sim_service_words.h).
    ServiceWordRules& serviceWords() { return serviceWords_; }

    // The printer's answer to one decoded unit (nullopt: the printer says nothing), after the unit has
    // changed the store where it writes. Only text and key units are commands.
    std::optional<QByteArray> handle(const Unit& unit);

private:
    QString model_;
    int generation_;
    QMap<QByteArray, QByteArray> words_;
    KeyStore keys_;
    StoredFileRules storedFiles_;
    ServiceWordRules serviceWords_;
};

}  // namespace sim
