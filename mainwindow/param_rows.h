// Settings rows described once: controls, caption key, command word, numbered key, gates, paths and file key.
#pragma once

#include "printer/PrinterCMD.h"
#include "printer/mdlConst_Ftn.h"
#include "printer/num_key_table.h"

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <string_view>

// What kind of control shows a row's value.
enum class RowControl : std::uint8_t {
    Combo, // a drop-down list: the value is the selected item (its caption and its index)
    Edit,  // a text edit: the value is its text
};

// How a row's value moves between the printer and the control.
enum class RowValueRule : std::uint8_t {
    OptionList, // printer value <-> caption through the row's option list (first equal value / caption)
    OnOffWord,  // the words "on" / "off" pick item 0 / 1; a numbered byte other than 0 reads as "on"
    PrintMode,  // print mode with its option and cutter/peel flags (the page's own rule)
    Emulation,  // option list ignoring case, then the shown alias ("TSC" shows as "TSPL")
    ItemIndex,  // the printer value is the item index (buzzer volume, item 0 = off)
    ItemText,   // the printer value is the item's text, letter case ignored (speeds, heat adjustment)
    Number,     // a whole decimal number, through the row's unit when it has one
};

// The option list a combo row maps through (the TZumoVar list of the same name).
enum class RowOptions : std::uint8_t {
    None,
    Ribbon,
    ZPrintMode,
    SensorSelect,
    ZMediaPowerUp,
    ZHeadClose,
    Protocol,
    PaperSensor,
    ReprintAfterError,
};

// Unit of a number row on the printer side.
enum class RowUnit : std::uint8_t {
    None, // shown as the printer reports it
    Dots, // printer dots, shown in millimetres (CcC / BbB of units.h)
};

// Which way a row goes to the printer.
enum class RowPath : std::uint8_t {
    ValueRule, // numbered parameter when NumberedValueRule holds (generation 1, KeyOnlyModels, U570,
               // AltCmdSet 1), else the text command
    Gen1Keys,  // numbered parameter exactly when the protocol generation is 1
    TextOnly,  // always the text command
};

// When a row is read or written at all.
enum class GateKind : std::uint8_t {
    Always,
    FeatureAbsent,    // `feature` does not hold for the model
    FeatureOrKeyOnly, // `feature` holds, or the model is one of KeyOnlyModels
    ModelNotIn,       // the model, framed by commas, is not in the comma-framed `models`
    ReprintSupported, // the model supports reprint after error (reading)
    ReprintSettable,  // the model lets reprint after error be set (writing)
};
struct RowGate {
    GateKind kind = GateKind::Always;
    std::string_view feature{};
    std::string_view models{};
};

// One settings row. Every reader, writer, read/write tick, parameter file and the simulator's defaults
// take the row from its page's table, so a row is described in exactly one place.
struct ParamRow {
    std::string_view control;    // objectName of the input control
    std::string_view label;      // objectName of its label
    std::string_view captionKey; // language key of the label's caption (the failure line starts with it)
    std::string_view flag;       // objectName of the row's read/write check box (kRwFlags)
    RowControl kind = RowControl::Combo;
    RowValueRule rule = RowValueRule::OptionList;
    RowOptions options = RowOptions::None;
    RowUnit unit = RowUnit::None;
    std::string_view word{};      // text command word with its quotes (CmdWord); empty: no text path
    std::uint16_t key = 0;        // numbered parameter; 0: no numbered path
    std::uint16_t keyOnlyKey = 0; // the parameter for KeyOnlyModels when it differs; 0: `key`
    NumKeyType keyType = KeyTypeByte;
    bool keySigned = false; // the printer keeps the number as two's complement (offsets in dots)
    // Further numbered parameters the row's own rule reads or writes (print-mode flags, buzzer switch);
    // 0 marks an unused place.
    std::array<std::uint16_t, 4> moreKeys{};
    RowPath path = RowPath::ValueRule;
    RowGate readGate{};
    bool countedWhenSkipped = false; // the read progress steps once even when the read gate fails
    RowGate writeGate{};
    std::string_view
        fileKey{}; // key in DefaultSettings.ini and *.prt files: index for combos, text for edits
};

// ---- The basic settings page (tabComSet) ----

// Its rows in the order they are read; the values of the enumeration index kBasicPageRows.
enum class BasicRow : int {
    Ribbon,
    ZPrintMode,
    MaxiMumLen,
    TearOff,
    SensorSelect,
    ZMediaPowerUp,
    ZHeadClose,
    Protocol,
    BuzzerVolume,
    PrintSpeed,
    Density,
    PaperSensor,
    ReprintAfterError,
    HeatAdj,
};
inline constexpr int kBasicRowCount = 14;

// Models that have no basic page: it is neither read nor written for them.
inline constexpr char BasicPageSkippedModels[] = ",DYY-11VK,DYY-11VKC,";
// Models whose tear-off position is never written.
inline constexpr char TearOffNotWrittenModels[] = ",KV2300L,FB-441q,";

// Rows of the basic page, in read order (the order of BasicRow). Writing walks them in its own order
// (basic_page.cpp).
inline constexpr std::array<ParamRow, kBasicRowCount> kBasicPageRows = {{
    {.control = "cmbRibbon",
     .label = "lblRibbon",
     .captionKey = "lblRibbon",
     .flag = "chkRwFlag_Ribbon",
     .kind = RowControl::Combo,
     .rule = RowValueRule::OnOffWord,
     .options = RowOptions::Ribbon,
     .word = CmdWord("sw_ribbon"),
     .key = KeyRibbonSwitch,
     .keyType = KeyTypeByte,
     .fileKey = "_Ribbon"},
    {.control = "cmbZPrintMode",
     .label = "lblZPrintMode",
     .captionKey = "lblZPrintMode",
     .flag = "chkRwFlag_ZPrintMode",
     .kind = RowControl::Combo,
     .rule = RowValueRule::PrintMode,
     .options = RowOptions::ZPrintMode,
     .word = CmdWord("print_mode"),
     .key = KeyPrintMode,
     .keyType = KeyTypeByte,
     .moreKeys = {KeyPrintModeOption, KeyCutterSwitchA, KeyPeelOffSwitchA, KeyPrintModeOptionA},
     .fileKey = "_ZPrintMode"},
    {.control = "txtMaxiMumLen",
     .label = "lblMaximumLen",
     .captionKey = "lblMaximumlen",
     .flag = "chkRwFlag_MaxiMumLen",
     .kind = RowControl::Edit,
     .rule = RowValueRule::Number,
     .unit = RowUnit::Dots,
     .word = CmdWord("max_length"),
     .key = KeyMaxLength,
     .keyType = KeyTypeWord,
     .fileKey = "_Maximumlen"},
    {.control = "txtTearOff",
     .label = "lblZTearOff",
     .captionKey = "lblZTearOff",
     .flag = "chkRwFlag_TearOff",
     .kind = RowControl::Edit,
     .rule = RowValueRule::Number,
     .word = CmdWord("tear_off"),
     .key = KeyTearOff,
     .keyType = KeyTypeWord,
     .keySigned = true,
     .readGate = {.kind = GateKind::FeatureAbsent, .feature = FTNNo_TearOff_NotVisible},
     .writeGate = {.kind = GateKind::ModelNotIn, .models = TearOffNotWrittenModels},
     .fileKey = "_TearOff"},
    {.control = "cmbSensorSelect",
     .label = "lblSensorSelect",
     .captionKey = "lblSensorSelect",
     .flag = "chkRwFlag_SensorSelect",
     .kind = RowControl::Combo,
     .rule = RowValueRule::OptionList,
     .options = RowOptions::SensorSelect,
     .word = CmdWord("sensor_select"),
     .key = KeySensorSelect,
     .keyOnlyKey = KeySensorSelectA,
     .keyType = KeyTypeByte,
     .fileKey = "_SensorSelect"},
    {.control = "cmbZMediaPowerUp",
     .label = "lblZMediaPowerUp",
     .captionKey = "lblZMediaPowerUp",
     .flag = "chkRwFlag_ZMediaPowerUp",
     .kind = RowControl::Combo,
     .rule = RowValueRule::OptionList,
     .options = RowOptions::ZMediaPowerUp,
     .word = CmdWord("media_power_up"),
     .key = KeyMediaPowerUp,
     .keyOnlyKey = KeyMediaPowerUpA,
     .keyType = KeyTypeByte,
     .fileKey = "_ZMediaPowerUp"},
    {.control = "cmbZHeadClose",
     .label = "lblZHeadClose",
     .captionKey = "lblZHeadClose",
     .flag = "chkRwFlag_ZHeadClose",
     .kind = RowControl::Combo,
     .rule = RowValueRule::OptionList,
     .options = RowOptions::ZHeadClose,
     .word = CmdWord("head_close"),
     .key = KeyHeadClose,
     .keyType = KeyTypeByte,
     .fileKey = "_ZHeadClose"},
    {.control = "cmbProtocol",
     .label = "lblProtocol",
     .captionKey = "lblProtocol",
     .flag = "chkRwFlag_Protocol",
     .kind = RowControl::Combo,
     .rule = RowValueRule::Emulation,
     .options = RowOptions::Protocol,
     .word = CmdWord("ppl"),
     .key = KeyProtocol,
     .keyType = KeyTypeByte,
     .fileKey = "_PPL"},
    {.control = "cmbBuzzerVolume",
     .label = "Label14",
     .captionKey = "lblBuzzerVolume",
     .flag = "chkRwFlag_BuzzerVolume",
     .kind = RowControl::Combo,
     .rule = RowValueRule::ItemIndex,
     .word = CmdWord("buzzer"),
     .key = KeyBuzzerVolume,
     .keyType = KeyTypeByte,
     .moreKeys = {KeyBuzzerSwitchA, 0, 0, 0},
     .readGate = {.kind = GateKind::FeatureOrKeyOnly, .feature = FTNNo_Wmqyl},
     .writeGate = {.kind = GateKind::FeatureOrKeyOnly, .feature = FTNNo_Wmqyl_Set},
     .fileKey = "_Buzzer"},
    {.control = "cmbPrintSpeed",
     .label = "lblSpeed",
     .captionKey = "lblSpeed",
     .flag = "chkRwFlag_Speed",
     .kind = RowControl::Combo,
     .rule = RowValueRule::ItemText,
     .word = CmdWord("speed"),
     .key = KeyPrintSpeed,
     .keyType = KeyTypeWord,
     .fileKey = "_Speed"},
    {.control = "txtDensity",
     .label = "lblDensity",
     .captionKey = "lblDensity",
     .flag = "chkRwFlag_Density",
     .kind = RowControl::Edit,
     .rule = RowValueRule::Number,
     .word = CmdWord("density"),
     .key = KeyDensity,
     .keyType = KeyTypeByte,
     .fileKey = "_Density"},
    {.control = "cmbPaperSensor",
     .label = "lblPaperSensor",
     .captionKey = "lblPaperSensor",
     .flag = "chkRwFlag_PaperSensor",
     .kind = RowControl::Combo,
     .rule = RowValueRule::OptionList,
     .options = RowOptions::PaperSensor,
     .word = CmdWord("media_sensor"),
     .key = KeyMediaSensor,
     .keyType = KeyTypeByte,
     .fileKey = "_PaperSensor"},
    {.control = "cmbReprintAfterError",
     .label = "lblReprintAfterError",
     .captionKey = "lblReprintWhenError",
     .flag = "chkRwFlag_ReprintAfterError",
     .kind = RowControl::Combo,
     .rule = RowValueRule::OptionList,
     .options = RowOptions::ReprintAfterError,
     .word = CmdWord("reprint_after_error"),
     .key = KeyReprintAfterError,
     .keyType = KeyTypeByte,
     .path = RowPath::Gen1Keys,
     .readGate = {.kind = GateKind::ReprintSupported},
     .countedWhenSkipped = true,
     .writeGate = {.kind = GateKind::ReprintSettable},
     .fileKey = "_ReprintWhenError"},
    {.control = "cmbHeatAdj",
     .label = "Label19",
     .captionKey = "lblAdjust",
     .flag = "chkRwFlag_HeatAdj",
     .kind = RowControl::Combo,
     .rule = RowValueRule::ItemText,
     .word = CmdWord("heat_adj"),
     .path = RowPath::TextOnly,
     .readGate = {.kind = GateKind::FeatureAbsent, .feature = FTNNo_HeatAdj_SupportStyle__02_IsN},
     .countedWhenSkipped = true,
     .writeGate = {.kind = GateKind::FeatureAbsent, .feature = FTNNo_HeatAdj_SupportStyle__02_IsN},
     .fileKey = "_HeatAdjust"},
}};

constexpr const ParamRow& BasicRowDef(BasicRow row)
{
    return kBasicPageRows[std::size_t(row)];
}

// The table is indexed by BasicRow: spot checks that the two orders agree.
static_assert(BasicRowDef(BasicRow::Ribbon).control == "cmbRibbon");
static_assert(BasicRowDef(BasicRow::MaxiMumLen).control == "txtMaxiMumLen");
static_assert(BasicRowDef(BasicRow::BuzzerVolume).control == "cmbBuzzerVolume");
static_assert(BasicRowDef(BasicRow::HeatAdj).control == "cmbHeatAdj");

// ---- Row decisions shared by the pages ----

// How a row goes this time.
enum class ParamPath : std::uint8_t {
    Text,     // getval / setval with the row's word
    Numbered, // getkey / setkey with the row's parameter
};

// What the row decisions depend on: the printer and the model applied last.
struct RowContext {
    int generation = 0; // ProtocolGeneration: 0 not detected, 1 V20, 2 V10
    QString model;      // base model name (TZumoVar.GetCurPrtName)
    int altCmdSet = 0;  // AltCmdSet: 1 sends every parameter by number
    // Whether a feature holds for the model; empty: none holds.
    std::function<bool(const QString& featureId)> feature;

    bool HasFeature(std::string_view featureId) const;
    bool KeyOnlyModel() const; // the model is one of KeyOnlyModels
    bool ModelIn(std::string_view commaFramedList) const;
    bool NumberedValues() const; // NumberedValueRule
};

ParamPath PathOf(const ParamRow& row, const RowContext& ctx);
// The numbered parameter of the row for the model (keyOnlyKey for KeyOnlyModels when it has one).
std::uint16_t KeyOf(const ParamRow& row, const RowContext& ctx);
bool GateHolds(const RowGate& gate, const RowContext& ctx);

// Reprint after error: (supported, settable). Both 0 when "FTNNo_ReprintAfterError_SupportStyle__02_IsN"
// holds, both 1 when "FTNNo_ReprintAfterError_SupportStyle__01_IsY" holds, else both 0.
struct ReprintSupport {
    bool supported = false;
    bool settable = false;
};
ReprintSupport ReprintAfterErrorSupport(const RowContext& ctx);

// The language key as a QString, and its text in the current language (core::langText).
QString CaptionKeyOf(const ParamRow& row);
QString CaptionOf(const ParamRow& row);
// One line of the read-failure list: the caption, the read-error text, CR LF.
QString FailureLine(const QString& caption, const QString& readErrorText);

// Position of the row's read/write check box in kRwFlags (rw_flags.h); -1 when it is not listed.
int RwFlagIndexOf(const ParamRow& row);
