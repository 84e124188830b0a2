// Lengths of the settings pages: printer dots to the shown millimetres (or inches) and back, and the density range.
#pragma once

#include <QString>

#include <optional>

// What a conversion depends on. The window takes it from the process (CurrentUnitContext); tests state it.
struct UnitContext {
    QString dpiText = QStringLiteral("203"); // PrinterDpiText: "300" and "600" count, any other text is 203 dpi
    QString unitText = QStringLiteral("mm"); // MeasureUnitText: "Inch" shows inches, any other text millimetres
    // Feature "FTNNo_ZdzccdType1" of the current model: the printer's value is shown and sent as it is.
    bool passThrough = false;
};

// PrinterDpiText, MeasureUnitText and the feature of the model applied last.
UnitContext CurrentUnitContext();

// Dots per millimetre in tenths: 80 at 203 dpi, 118 at 300 dpi, 236 at 600 dpi (8, 11.8, 23.6).
int DotsPerMmTenths(const QString& dpiText);

// ---- Conversions ----
//
// Every conversion answers std::nullopt for a text that is not a number of the kind it needs (the caller
// names the row and sends nothing), and an empty text for an empty (or blank) text. Arithmetic is exact
// (integers and decimal fractions), so a value never depends on binary floating point.

// Printer value in dots (a whole number) to the shown value (TfrmSetTool.CcC): millimetres as a whole
// number, n / 11.8 or n / 23.6 rounded to the nearest (halves to even) at 300 and 600 dpi, n / 8 with
// the fraction dropped (toward zero) otherwise; in inch mode those millimetres / 25.4 with two decimals.
std::optional<QString> CcC(const QString& dotsText, const UnitContext& ctx);

// Shown value to printer dots (TfrmSetTool.BbB): a whole number of millimetres m gives m × 11.8 or
// m × 23.6 rounded to the nearest (halves to even) at 300 and 600 dpi, m × 8 otherwise. In inch mode the
// inches (decimal fraction allowed) are first turned into whole millimetres as the unit switch does
// (InchTextToMmText), then converted the same way.
std::optional<QString> BbB(const QString& shownText, const UnitContext& ctx);

// The dots to write for a converted edit. `dotsRead` is the printer's value (dots) that filled the edit
// (empty when the edit was not filled from the printer or a file). While the edit still shows exactly
// what CcC made of those dots, the same dots are written back, so that a value nobody edited never
// drifts through the rounding of millimetres (120 dots at 300 dpi show as 10 mm, which BbB would make
// 118). Any other shown text goes through BbB.
std::optional<QString> LengthToDots(const QString& shownText, const QString& dotsRead, const UnitContext& ctx);

// ---- Unit switch (rdoInchClick / rdoMMClick) ----

// A shown millimetre value (decimal fraction allowed) × 0.039370078740157480314, two decimals.
std::optional<QString> MmTextToInchText(const QString& mmText);
// A shown inch value (decimal fraction allowed) × 25.4, no decimals (halves away from zero).
std::optional<QString> InchTextToMmText(const QString& inchText);

// ---- Edits that show lengths ----

// A length edit and the label beside it that names its unit.
struct UnitEdit {
    const char* edit;
    const char* label;
};

// The edits whose value is a length in the shown unit: the five unit labels lblmm1 to lblmm5, and the
// paper width of the second page (read and written through CcC and BbB as well), whose unit label is
// Label17. The unit switch converts all of them, so that no edit keeps millimetres under an inch label.
inline constexpr UnitEdit kUnitEdits[] = {
    {.edit = "txtMaxiMumLen", .label = "lblmm1"},   {.edit = "txtDLabelWidth", .label = "lblmm2"},
    {.edit = "txtDColumnOffse", .label = "lblmm3"}, {.edit = "txtDRowOffset", .label = "lblmm4"},
    {.edit = "txtZPrintWidth", .label = "lblmm5"},  {.edit = "txt2PageWidth", .label = "Label17"},
};

// MeasureUnitText of inch mode, and of millimetre mode.
inline constexpr char kUnitInch[] = "Inch";
inline constexpr char kUnitMm[] = "mm";

// The text a length edit shows after the unit switch to inches (toInch) or to millimetres: its number
// × 0.039370078740157480314 with two decimals, or × 25.4 with no decimals; an empty text stays empty.
// nullopt for a text that is not a number (the edit keeps it; writing then refuses the row).
std::optional<QString> UnitSwitchText(const QString& shownText, bool toInch);

// ---- Density range (TfrmSetTool.UpdateDensityRange) ----

struct DensityRange {
    int min = 0;
    int max = 30;
    // The range label Label7: "0 to 30".
    QString label() const;
};

// 0 to 15 when the command-language combo shows "TSPL" or "EPL" (exact text), else 0 to 30 (also for
// "ZPL", "AUTO" and an empty text).
DensityRange DensityRangeForProtocol(const QString& protocolText);

// ---- Number texts shared by the settings checks ----

// A whole number in a text: blanks around it are ignored, an optional sign, decimal digits only, within
// the 32-bit signed range. nullopt for anything else (also for an empty text).
std::optional<qint32> ParseWholeNumber(const QString& text);

// A decimal number with an optional fraction ("-12.5", ".5", "3."): blanks around it ignored, '.' as the
// separator, at most 15 digits, no exponent. The value is mantissa / 10^scale.
struct DecimalNumber {
    qint64 mantissa = 0;
    int scale = 0;
    // -1, 0 or 1 when compared with a whole number.
    int compare(qint64 whole) const;
};
std::optional<DecimalNumber> ParseDecimalNumber(const QString& text);
