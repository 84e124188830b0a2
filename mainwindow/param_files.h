// Parameter files (*.prt) and the factory default sets (DefaultSettings.ini) without widgets: keys, writing, checking whole before loading.
#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

// What a key of the files holds.
enum class FileValueKind {
    Index,    // the selected item of a combo, in decimal; -1 when none is selected
    Text,     // the text of an edit as shown, in the unit selected at that time
    Password, // the text of a password edit, stored only in the protected form
};

struct ParamFileKey {
    std::string_view key;     // the key, spelled as the files have always spelled it
    std::string_view control; // objectName of the control
    FileValueKind kind;
};

// Section and fixed keys of a parameter file.
inline constexpr char kParamFileSection[] = "ParaConfig";
inline constexpr char kParamFileModelKey[] = "_PrintMode";
inline constexpr char kParamFileUnitKey[] = "_Unit";
inline constexpr char kParamFileExtension[] = ".prt";
// Largest parameter or default-settings file read, bytes; a larger file is not one of ours.
inline constexpr qsizetype kMaxParamFileBytes = 1024 * 1024;

// Every key in the order DefaultSettings.ini holds them. A parameter file holds the same keys in the same
// order except that "_BTName" and "_BTPWD" follow "page2_txt2HeatTime" (ParamFileKeyOrder).
inline constexpr std::array<ParamFileKey, 68> kDefaultSettingsKeys = {{
    {"_Ribbon", "cmbRibbon", FileValueKind::Index},
    {"_ZPrintMode", "cmbZPrintMode", FileValueKind::Index},
    {"_Maximumlen", "txtMaxiMumLen", FileValueKind::Text},
    {"_TearOff", "txtTearOff", FileValueKind::Text},
    {"_ZMediaPowerUp", "cmbZMediaPowerUp", FileValueKind::Index},
    {"_ZHeadClose", "cmbZHeadClose", FileValueKind::Index},
    {"_PPL", "cmbProtocol", FileValueKind::Index},
    {"_Speed", "cmbPrintSpeed", FileValueKind::Index},
    {"_Density", "txtDensity", FileValueKind::Text},
    {"_PaperSensor", "cmbPaperSensor", FileValueKind::Index},
    {"_SensorSelect", "cmbSensorSelect", FileValueKind::Index},
    {"_Buzzer", "cmbBuzzerVolume", FileValueKind::Index},
    {"_ReprintWhenError", "cmbReprintAfterError", FileValueKind::Index},
    {"cmbCutterRetreat", "cmbCutterRetreat", FileValueKind::Index},
    {"_HeatAdjust", "cmbHeatAdj", FileValueKind::Index},
    {"_ZPrintWidth", "txtZPrintWidth", FileValueKind::Text},
    {"_ZControlPrefix", "txtZControlPrefix", FileValueKind::Text},
    {"_ZFormatPrefix", "txtZFormatPrefix", FileValueKind::Text},
    {"_ZDelimiterChar", "txtZDelimiterChar", FileValueKind::Text},
    {"_DLabelWidth", "txtDLabelWidth", FileValueKind::Text},
    {"_DControlCodes", "cmbDControlCodes", FileValueKind::Index},
    {"_DColumnOffse", "txtDColumnOffse", FileValueKind::Text},
    {"_DRowOffset", "txtDRowOffset", FileValueKind::Text},
    {"_DataBits", "cbbDataBits", FileValueKind::Index},
    {"_BaudRate", "cbbBaudRate", FileValueKind::Index},
    {"_Parity", "cbbParity", FileValueKind::Index},
    {"_Flow", "cmbFlowControl", FileValueKind::Index},
    {"_StopBits", "cbbStopBits", FileValueKind::Index},
    {"_BTName", "txtBTName", FileValueKind::Text},
    {"_BTPWD", "txtBTPWD", FileValueKind::Password},
    {"page2_PrintMode", "cmbPrintMode", FileValueKind::Index},
    {"page2_Riband", "cmbRiband", FileValueKind::Index},
    {"page2_txtl2Density", "txtl2Density", FileValueKind::Text},
    {"page2_txtDetectNumber", "txtDetectNumber", FileValueKind::Text},
    {"page2_txt2BuzzerVolume", "txt2BuzzerVolume", FileValueKind::Text},
    {"page2_txt2HorizontalOffset", "txt2HorizontalOffset", FileValueKind::Text},
    {"page2_txt2VerticalOffset", "txt2VerticalOffset", FileValueKind::Text},
    {"page2_txt2PageWidtht", "txt2PageWidth", FileValueKind::Text},
    {"page2_txt2HeatTime", "txt2HeatTime", FileValueKind::Text},
    {"_DHCP", "cmbDHCP", FileValueKind::Index},
    {"_IP1", "txtIP1", FileValueKind::Text},
    {"_IP2", "txtIP2", FileValueKind::Text},
    {"_IP3", "txtIP3", FileValueKind::Text},
    {"_IP4", "txtIP4", FileValueKind::Text},
    {"_SN1", "txtSN1", FileValueKind::Text},
    {"_SN2", "txtSN2", FileValueKind::Text},
    {"_SN3", "txtSN3", FileValueKind::Text},
    {"_SN4", "txtSN4", FileValueKind::Text},
    {"_Gate1", "txtGate1", FileValueKind::Text},
    {"_Gate2", "txtGate2", FileValueKind::Text},
    {"_Gate3", "txtGate3", FileValueKind::Text},
    {"_Gate4", "txtGate4", FileValueKind::Text},
    {"_WName", "txtWName", FileValueKind::Text},
    {"_WPWD", "txtWPWD", FileValueKind::Password},
    {"_WMOD", "cmbWifiMode", FileValueKind::Index},
    {"_WDHCP", "cmbWifiDhcp", FileValueKind::Index},
    {"_WIP1", "txtWIP1", FileValueKind::Text},
    {"_WIP2", "txtWIP2", FileValueKind::Text},
    {"_WIP3", "txtWIP3", FileValueKind::Text},
    {"_WIP4", "txtWIP4", FileValueKind::Text},
    {"_WSN1", "txtWSN1", FileValueKind::Text},
    {"_WSN2", "txtWSN2", FileValueKind::Text},
    {"_WSN3", "txtWSN3", FileValueKind::Text},
    {"_WSN4", "txtWSN4", FileValueKind::Text},
    {"_WGate1", "txtWGate1", FileValueKind::Text},
    {"_WGate2", "txtWGate2", FileValueKind::Text},
    {"_WGate3", "txtWGate3", FileValueKind::Text},
    {"_WGate4", "txtWGate4", FileValueKind::Text},
}};

// The keys in the order a parameter file holds them.
const std::vector<ParamFileKey>& ParamFileKeyOrder();

// ---- What the window shows ----

// One control as the window shows it.
struct ShownControl {
    bool combo = false;   // a combo (index, item count) or an edit (text, length limit)
    int index = -1;       // combo: the selected item, -1 when none
    int count = 0;        // combo: the number of items
    QString text;         // edit: the text
    int maxLength = 32767; // edit: the most characters it takes
};
// The controls of the keys, by objectName. A control the window lacks is absent.
using ShownControls = QMap<QString, ShownControl>;

// ---- Checks ----

// Why a file loads nothing, or a value is not saved.
enum class LoadRefusal {
    None,
    Damaged,      // not an ini file of ours: unreadable bytes, a line that is no key, too large, no section
    OtherModel,   // "_PrintMode" names another model ("PrintCfgSame")
    MissingKey,   // a key the file must hold is absent (a cut-off file)
    BadIndex,     // an index that is not a decimal number
    BadCharacter, // a character no value may hold ("\"", a control character, or one the printer code page lacks)
    TooLong,      // longer than the edit takes
    OutOfRange,   // a number outside the edit's range
};

// The check an edit's range puts on a number: true when in range (or no range, or not a number).
using EditRangeCheck = std::function<bool(const QString& control, const QString& text)>;
// The check of a whole text as the printer would get it (the printer code page): true when it can be sent.
using EditTextCheck = std::function<bool(const QString& text)>;

// The checks a value of an edit passes both when it is saved and when it is loaded, so that every value
// saved loads back. They are the checks of a value about to be written to the printer, not the typing
// filters of the edits: a name the printer returned with a blank in it is kept.
struct LoadRules {
    EditRangeCheck range; // empty: no range
    EditTextCheck text;   // empty: no check of the whole text
};

// The check of one edit's text; LoadRefusal::None when it may be stored and loaded.
LoadRefusal CheckFileText(const QString& control, const QString& text, const ShownControl& shown,
                          const LoadRules& rules);

// ---- Writing ----

// Why a save wrote nothing.
struct ParamSave {
    LoadRefusal refusal = LoadRefusal::None; // a value that cannot be kept in the file
    QString key;    // the key of that value
    QString detail; // the value (never a password)
    int line = 0;   // a damaged line of the model's own section in DefaultSettings.ini (1-based)
    bool damaged = false;     // DefaultSettings.ini is no text file of ours and is left as it is
    bool writeFailed = false; // the file could not be written
    QString error;  // any other reason (a password that cannot be protected, a file that cannot be written)

    bool ok() const
    {
        return refusal == LoadRefusal::None && line == 0 && !damaged && !writeFailed && error.isEmpty();
    }
};

// The text of a value as the files keep it, so that the profile rules read it back exactly: a value with
// blanks at either end, or enclosed in a pair of quotes, is written between double quotes.
QString StoredValueText(const QString& value);

// Whole text of a parameter file: "[ParaConfig]", "_PrintMode", "_Unit" ("inch" or "mm") and every key
// in file order, CR LF line ends, UTF-8. Every value is checked first (CheckFileText); the first that
// cannot be stored, or a password that cannot be protected, gives nothing and says why in `why`: a file
// with a value that would not load back, or a password in clear, is never produced.
std::optional<QByteArray> ParamFileText(const QString& model, bool inch, const ShownControls& shown,
                                        const LoadRules& rules, ParamSave& why);

// Writes the default set of `model` into DefaultSettings.ini at `path`, key by key in default-set order as
// the profile rules write them (one replacement of the file): the other sections and the lines of the
// section that are not our keys stay as they were, byte for byte. Nothing is written (false, with `why`)
// when a value cannot be stored, the model's own section holds a damaged line, or the file cannot be read.
bool SaveDefaultSet(const QString& path, const QString& model, const ShownControls& shown, const LoadRules& rules,
                    ParamSave& why);

// The name a parameter file is saved under: any other extension is replaced by ".prt", none gets it.
QString ParamFileSaveName(const QString& chosen);

// The readable reason of a save that wrote nothing (language texts), naming the key.
QString SaveRefusalMessage(const ParamSave& why);

// ---- Reading ----

// One value to put into a control.
struct LoadedValue {
    QString control;
    FileValueKind kind = FileValueKind::Text;
    int index = -1; // Index: the item to select; -1 leaves the combo without a selection
    QString text;   // Text and Password: the text
};

struct ParamLoad {
    LoadRefusal refusal = LoadRefusal::None;
    int line = 0;          // the line of the file the refusal is about (1-based); 0: the file as a whole
    QString key;           // the key the refusal is about
    QString detail;        // the offending value, for the message
    std::optional<bool> inch; // parameter files: the unit to select before the values
    std::vector<LoadedValue> values; // in file-key order
    // Passwords whose protected value cannot be opened here: their edits are emptied, and the user told.
    QStringList unreadablePasswords; // keys
    bool nothingToLoad = false; // default sets: the model has none ("_Ribbon" empty or absent)

    bool ok() const { return refusal == LoadRefusal::None; }
};

// Reads a parameter file as a whole: every key must be present (but "cmbCutterRetreat", empty or absent
// meaning item 0) and pass the checks of its control before any is applied. An index beyond its list leaves
// that combo without a selection; "_DControlCodes" beyond the list is left out, as it always was.
// Unreadable protected passwords load as empty with a note. Files in the system code page are read as the
// other settings files are (platform::decodeIniBytes).
ParamLoad ReadParamFile(const QByteArray& bytes, const QString& model, const ShownControls& shown,
                        const LoadRules& rules = {});

// Reads the default set of `model` from DefaultSettings.ini: nothing to load when "_Ribbon" is empty or
// absent; keys starting with "page2_" are applied only when not empty; the others as in a parameter file.
// Only the model's own section is checked: a damaged line elsewhere concerns other models only.
ParamLoad ReadDefaultSettings(const QByteArray& bytes, const QString& model, const ShownControls& shown,
                              const LoadRules& rules = {});

// The readable reason for a refusal (language texts), naming the line and the key.
QString LoadRefusalMessage(const ParamLoad& load);
