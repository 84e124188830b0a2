// Key filters and exit clamps of the main window's edits: which typed characters an edit accepts, and the range it is pulled back into when focus leaves it.
#pragma once

#include "mainwindow/units.h"

#include <QChar>
#include <QString>
#include <QStringList>

#include <optional>

class QObject;
class QWidget;

// ---- Key filters (OnKeyPress) ----

enum class KeyFilterKind {
    AlphaNumeric,   // CheckImportNumber: backspace, 0-9, A-Z, a-z
    SignedNumber,   // CheckImportNumber_ (and the offsets of the second page): backspace, Enter, '-', 0-9, Delete
    UnsignedNumber, // CheckImportNumberOfOld1: backspace, Enter, 0-9, Delete
    PrintableAscii, // backspace and characters 32 to 127
    WifiName,       // by the model's Wi-Fi name coding (features "FTNNo_wlan_WifiNameCode_1/2")
};

// True when the typed character passes the filter. Backspace is character 8, Enter 13, Delete 127.
// The Wi-Fi name filter asks the printer-state object for the current model's features at each key.
bool KeyAccepted(KeyFilterKind kind, QChar c);

struct KeyFilterBinding {
    const char* edit; // object name of the edit
    KeyFilterKind filter;
};

// The one table of key filters of the window's edits: the settings edits in the order the handlers have
// always listed them, the address edits of the Ethernet and WLAN pages, then the edits whose filter is
// their own (second-page offsets, Wi-Fi password and name). txtWIP4 takes the digits-only filter it is
// bound to at run time instead of the filter of its siblings.
inline constexpr KeyFilterBinding kKeyFilters[] = {
    {.edit = "txtMaxiMumLen", .filter = KeyFilterKind::AlphaNumeric},
    {.edit = "txtTearOff", .filter = KeyFilterKind::SignedNumber},
    {.edit = "txtDensity", .filter = KeyFilterKind::AlphaNumeric},
    {.edit = "txtl2Density", .filter = KeyFilterKind::AlphaNumeric},
    {.edit = "txt2BuzzerVolume", .filter = KeyFilterKind::AlphaNumeric},
    {.edit = "txt2PageWidth", .filter = KeyFilterKind::AlphaNumeric},
    {.edit = "txt2PrintHeight", .filter = KeyFilterKind::AlphaNumeric},
    {.edit = "txtDetectNumber", .filter = KeyFilterKind::AlphaNumeric},
    {.edit = "txt2HeatTime", .filter = KeyFilterKind::AlphaNumeric},
    {.edit = "txtZLeftPosition", .filter = KeyFilterKind::AlphaNumeric},
    {.edit = "txtZPrintWidth", .filter = KeyFilterKind::AlphaNumeric},
    {.edit = "txtZLabelTop", .filter = KeyFilterKind::UnsignedNumber},
    {.edit = "txtDLabelWidth", .filter = KeyFilterKind::AlphaNumeric},
    {.edit = "txtDColumnOffse", .filter = KeyFilterKind::SignedNumber},
    {.edit = "txtDRowOffset", .filter = KeyFilterKind::SignedNumber},
    {.edit = "txtBTPWD", .filter = KeyFilterKind::AlphaNumeric},
    {.edit = "txtIP1", .filter = KeyFilterKind::AlphaNumeric},
    {.edit = "txtIP2", .filter = KeyFilterKind::AlphaNumeric},
    {.edit = "txtIP3", .filter = KeyFilterKind::AlphaNumeric},
    {.edit = "txtIP4", .filter = KeyFilterKind::AlphaNumeric},
    {.edit = "txtSN1", .filter = KeyFilterKind::AlphaNumeric},
    {.edit = "txtSN2", .filter = KeyFilterKind::AlphaNumeric},
    {.edit = "txtSN3", .filter = KeyFilterKind::AlphaNumeric},
    {.edit = "txtSN4", .filter = KeyFilterKind::AlphaNumeric},
    {.edit = "txtGate1", .filter = KeyFilterKind::AlphaNumeric},
    {.edit = "txtGate2", .filter = KeyFilterKind::AlphaNumeric},
    {.edit = "txtGate3", .filter = KeyFilterKind::AlphaNumeric},
    {.edit = "txtGate4", .filter = KeyFilterKind::AlphaNumeric},
    {.edit = "txtWIP1", .filter = KeyFilterKind::AlphaNumeric},
    {.edit = "txtWIP2", .filter = KeyFilterKind::AlphaNumeric},
    {.edit = "txtWIP3", .filter = KeyFilterKind::AlphaNumeric},
    {.edit = "txtWIP4", .filter = KeyFilterKind::UnsignedNumber},
    {.edit = "txtWSN1", .filter = KeyFilterKind::AlphaNumeric},
    {.edit = "txtWSN2", .filter = KeyFilterKind::AlphaNumeric},
    {.edit = "txtWSN3", .filter = KeyFilterKind::AlphaNumeric},
    {.edit = "txtWSN4", .filter = KeyFilterKind::AlphaNumeric},
    {.edit = "txtWGate1", .filter = KeyFilterKind::AlphaNumeric},
    {.edit = "txtWGate2", .filter = KeyFilterKind::AlphaNumeric},
    {.edit = "txtWGate3", .filter = KeyFilterKind::AlphaNumeric},
    {.edit = "txtWGate4", .filter = KeyFilterKind::AlphaNumeric},
    {.edit = "txt2HorizontalOffset", .filter = KeyFilterKind::SignedNumber},
    {.edit = "txt2VerticalOffset", .filter = KeyFilterKind::SignedNumber},
    {.edit = "txtWPWD", .filter = KeyFilterKind::PrintableAscii},
    {.edit = "txtWName", .filter = KeyFilterKind::WifiName},
};

// The filter of an edit (exact, case-sensitive name); nullopt for an edit without one.
std::optional<KeyFilterKind> KeyFilterOfEdit(const QString& edit);

// Makes `edit` drop typed characters that the filter refuses. Keys that type nothing (arrows, Tab, Delete,
// shortcuts) are never touched. Does nothing for a null edit; a second call for the same edit replaces
// the filter instead of adding one.
void InstallKeyFilter(QWidget* edit, KeyFilterKind kind);

// ---- Exit clamps (OnExit) ----

// Range an edit is pulled back into when focus leaves it.
struct ExitClamp {
    const char* edit; // object name of the edit
    int min;          // below it the text becomes this number
    int max;          // above it the text becomes this number
    bool fraction;    // compared as a number with a decimal fraction, else as a whole number
};

// In the order the window lists them. The density range is the one of the command language shown
// (0 to 30, or 0 to 15 for TSPL and EPL): CheckValue takes it as an argument.
inline constexpr ExitClamp kExitClamps[] = {
    {.edit = "txtDensity", .min = 0, .max = 30, .fraction = false},
    {.edit = "txtTearOff", .min = -120, .max = 120, .fraction = false},
    {.edit = "txtZLabelTop", .min = -120, .max = 120, .fraction = false},
    {.edit = "txtZLeftPosition", .min = -9999, .max = 9999, .fraction = false},
    {.edit = "txtl2Density", .min = 1, .max = 5, .fraction = false}, // "0 or below" becomes 1
    {.edit = "txtDetectNumber", .min = 2, .max = 10, .fraction = false},
    {.edit = "txt2BuzzerVolume", .min = 0, .max = 3, .fraction = false},
    {.edit = "txt2HorizontalOffset", .min = -30, .max = 30, .fraction = true},
    {.edit = "txt2VerticalOffset", .min = -30, .max = 30, .fraction = true},
    {.edit = "txt2HeatTime", .min = 50, .max = 150, .fraction = true},
    {.edit = "txt2PrintHeight", .min = 0, .max = 165, .fraction = true},
};

// The clamp of an edit, with the density edit's bounds taken from `density`; nullopt without a clamp.
std::optional<ExitClamp> ExitClampOfEdit(const QString& edit, const DensityRange& density = {});

// TfrmSetTool.CheckValue: the text an edit takes when focus leaves it. An empty (or blank) text becomes
// "0"; then a number above the maximum becomes the maximum and one below the minimum the minimum (the
// upper test first). A number in range keeps its text as typed. A text that is not a number is left
// as it is: the checks before writing name the row instead. An edit without a clamp keeps its text.
QString CheckValue(const QString& edit, const QString& text, const DensityRange& density = {});

// Makes `edit` (a QLineEdit) run CheckValue on its text whenever the focus leaves it for another
// control of the window (not when the window itself loses the focus or a menu pops up). The density
// edit takes the fixed 0..30 clamp. Does nothing for a null edit or one without a clamp; a second call
// for the same edit does not add a second clamp.
void InstallExitClamp(QWidget* edit);

// Binds every filter of kKeyFilters and every clamp of kExitClamps to the line edits of that name below
// `root`. Edits already bound are left as they are, so this may run again after a page was built.
// Returns the names of the edits bound by this call, in table order (filters first).
QStringList InstallEditRules(QObject* root);
