// Printer side of the basic settings page: what a fresh printer holds for each of the page's rows.
#include "sim_basic_rows.h"

#include "sim_store.h"

#include "mainwindow/param_rows.h"

namespace sim
{
namespace
{

// Replies of getval for the words of the basic page, by the row's control. The values differ from what a
// program would show by default, so that a test sees every row really read: a non-zero tear-off, the
// black-mark paper, a buzzer volume of 2.
struct WordSeed {
    std::string_view control;
    std::string_view gen1;
    std::string_view gen2;
};
constexpr WordSeed kWordSeeds[] = {
    {.control = "cmbRibbon", .gen1 = "off", .gen2 = "off"},
    {.control = "cmbZPrintMode", .gen1 = "peel", .gen2 = "peel"},
    {.control = "txtMaxiMumLen", .gen1 = "2000", .gen2 = "2000"}, // dots: 250 mm at 203 dpi
    {.control = "txtTearOff", .gen1 = "-8", .gen2 = "-8"},
    {.control = "cmbSensorSelect", .gen1 = "transmissive", .gen2 = "transmissive"},
    {.control = "cmbZMediaPowerUp", .gen1 = "calibration", .gen2 = "calibration"},
    {.control = "cmbZHeadClose", .gen1 = "none", .gen2 = "none"},
    {.control = "cmbProtocol", .gen1 = "zpl", .gen2 = "zpl"},
    {.control = "cmbBuzzerVolume", .gen1 = "2", .gen2 = "2"}, // the item index
    {.control = "cmbPrintSpeed", .gen1 = "4", .gen2 = "4"},
    {.control = "txtDensity", .gen1 = "10", .gen2 = "10"},
    {.control = "cmbPaperSensor", .gen1 = "black_mark", .gen2 = "black_mark"},
    {.control = "cmbReprintAfterError", .gen1 = "on", .gen2 = "on"},
    {.control = "cmbHeatAdj", .gen1 = "1", .gen2 = "1"},
};

// Numbered parameters of the basic page, by id. Id 434 is the sensor selection (transmissive) and, on the
// key-only models, the option of print mode 1.
struct KeySeed {
    std::uint16_t id;
    std::uint32_t gen1;
    std::uint32_t gen2;
};
constexpr KeySeed kKeySeeds[] = {
    {.id = KeyPrintSpeed, .gen1 = 4, .gen2 = 5},
    {.id = KeyDensity, .gen1 = 10, .gen2 = 8},
    {.id = KeyMediaSensor, .gen1 = 1, .gen2 = 1},       // black mark
    {.id = KeyTearOff, .gen1 = 0xFFF8, .gen2 = 0xFFF8}, // -8 dots
    {.id = KeyMediaPowerUp, .gen1 = 2, .gen2 = 2},      // calibration
    {.id = KeyMaxLength, .gen1 = 2400, .gen2 = 3600},   // dots
    {.id = KeyCutterSwitchA, .gen1 = 0, .gen2 = 0},
    {.id = KeyMediaPowerUpA, .gen1 = 1, .gen2 = 1}, // feed
    {.id = KeyReprintAfterError, .gen1 = 1, .gen2 = 1},
    {.id = KeyHeadClose, .gen1 = 1, .gen2 = 1},     // feed
    {.id = KeySensorSelectA, .gen1 = 2, .gen2 = 2}, // reflective
    {.id = KeyPrintMode, .gen1 = 1, .gen2 = 1},     // cutter, with the option below: rotary cutter
    {.id = KeyPrintModeOption, .gen1 = 1, .gen2 = 1},
    {.id = KeyProtocol, .gen1 = 1, .gen2 = 1},
    {.id = KeyRibbonSwitch, .gen1 = 1, .gen2 = 1},
    {.id = KeyBuzzerSwitchA, .gen1 = 1, .gen2 = 1},
    {.id = KeyBuzzerVolume, .gen1 = 2, .gen2 = 2},
    {.id = KeyPeelOffSwitchA, .gen1 = 1, .gen2 = 1}, // peel (key-only models)
    {.id = KeySensorSelect, .gen1 = 1, .gen2 = 1},
};

QByteArray bytesOf(std::string_view v)
{
    return QByteArray(v.data(), static_cast<qsizetype>(v.size()));
}

std::string_view innerWord(std::string_view quoted)
{
    if (quoted.size() >= 2 && quoted.front() == '"' && quoted.back() == '"')
        return quoted.substr(1, quoted.size() - 2);
    return quoted;
}

// Printers whose own emulations lack what the table above seeds, and what they hold instead. The qR5Y
// speaks ZPL and AUTO only, numbered its own way (ZPL = 2): a fresh one answers ZPL, never a TSPL it lacks.
struct ModelKeySeed {
    std::string_view model;
    std::uint16_t id;
    std::uint32_t value;
};
constexpr ModelKeySeed kModelKeySeeds[] = {
    {.model = "qR5Y", .id = KeyProtocol, .value = 2},
};

void seedKey(ModelStore& store, std::uint16_t id)
{
    const NumKeyDef* def = FindNumKey(id);
    std::optional<std::uint32_t> n = basicRowKeySeed(id, store.generation());
    for (const ModelKeySeed& seed : kModelKeySeeds) {
        if (seed.id == id && store.model() == QLatin1StringView(seed.model.data(), qsizetype(seed.model.size())))
            n = seed.value;
    }
    if (id == 0 || def == nullptr || !n)
        return;
    KeyValue v;
    v.kind = ValueKind::Number;
    for (int i = 0; i < def->size; ++i)
        v.bytes.append(static_cast<char>((*n >> (8 * i)) & 0xFF));
    store.setKey(id, v);
}

} // namespace

std::optional<QByteArray> basicRowWordSeed(std::string_view quotedWord, int generation)
{
    for (const ParamRow& row : kBasicPageRows) {
        if (row.word != quotedWord)
            continue;
        for (const WordSeed& seed : kWordSeeds) {
            if (seed.control == row.control)
                return bytesOf(generation == 1 ? seed.gen1 : seed.gen2);
        }
    }
    return std::nullopt;
}

std::optional<std::uint32_t> basicRowKeySeed(std::uint16_t id, int generation)
{
    for (const KeySeed& seed : kKeySeeds) {
        if (seed.id == id)
            return generation == 1 ? seed.gen1 : seed.gen2;
    }
    return std::nullopt;
}

void seedBasicRows(ModelStore& store)
{
    for (const ParamRow& row : kBasicPageRows) {
        if (!row.word.empty()) {
            if (const std::optional<QByteArray> v = basicRowWordSeed(row.word, store.generation()))
                store.setWord(bytesOf(innerWord(row.word)), *v);
        }
        seedKey(store, row.key);
        seedKey(store, row.keyOnlyKey);
        for (std::uint16_t id : row.moreKeys)
            seedKey(store, id);
    }
}

} // namespace sim
