// Simulated printer memory: the words and numbered keys of one model, and the rules that answer commands.
#pragma once

#include "sim_parser.h"

#include <QByteArray>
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

    // The printer's answer to one decoded unit (nullopt: the printer says nothing), after the unit has
    // changed the store where it writes. Only text and key units are commands.
    std::optional<QByteArray> handle(const Unit& unit);

private:
    QString model_;
    int generation_;
    QMap<QByteArray, QByteArray> words_;
    QMap<std::uint16_t, KeyValue> keys_;
};

}  // namespace sim
