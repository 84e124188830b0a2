// Printer side of the text command layer: the named words a fresh printer answers and the setval replies.
#pragma once

#include "sim_parser.h"

#include <QByteArray>
#include <optional>
#include <string_view>

namespace sim {

class ModelStore;

// One named parameter a fresh printer knows: the reply bytes of getval for a printer of generation 1
// (V20) and of generation 2 (V10). A default-constructed value (no data) means that generation does not
// know the word; replies may hold any byte, "printer_status" and the size replies are binary.
struct TextWordSeed {
    std::string_view word;  // without quotes, as the command carries it ("get_counter cut")
    std::string_view gen1;
    std::string_view gen2;
};

// Every seed of the text layer's words; the store keeps a value it already has (sim_store.cpp seeds a few
// words itself).
void seedTextWords(ModelStore& store);

// The printer's reply to a setval after the store took the value: the download announcement "file_info"
// is acknowledged with "OK" and a status byte 00; every other setval goes unanswered.
std::optional<QByteArray> answerTextSetVal(const Unit& unit);

}  // namespace sim
