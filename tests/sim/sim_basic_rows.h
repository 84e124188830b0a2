// Printer side of the basic settings page: what a fresh printer holds for each of the page's rows.
#pragma once

#include <QByteArray>
#include <cstdint>
#include <optional>
#include <string_view>

namespace sim
{

class ModelStore;

// The value a fresh printer of a generation (1 = V20, 2 = V10) holds for a word or a numbered parameter
// of the basic page; nothing when the page's rows do not use it.
std::optional<QByteArray> basicRowWordSeed(std::string_view quotedWord, int generation);
std::optional<std::uint32_t> basicRowKeySeed(std::uint16_t id, int generation);

// Seeds every word and numbered parameter that a row of the basic page reads, taken from the page's row
// table: the row's word, its parameter, its parameter for the key-only models and its further
// parameters. Replaces what the store held for them.
void seedBasicRows(ModelStore& store);

} // namespace sim
