// Lengths of the settings pages: printer dots to the shown millimetres (or inches) and back, and the density range.
#include "mainwindow/units.h"

#include "core/text_provider.h"

#include "core/mdlGlobal.h"
#include "printer/mdlConst_Ftn.h"
#include "printer/mdlZumoFuncFTN.h"
#include "printer/mdlZumoVar.h"

#include <cstdlib>
#include <limits>

namespace
{

// The largest product is mantissa × 1000 in MmTextToInchText: with 15 digits it stays just under
// 10^18, while the 64-bit limit is about 9.2 × 10^18. A sixteenth digit could overflow it.
constexpr int kMaxDecimalDigits = 15; // keeps every product below in 64 bits

bool isInchMode(const UnitContext& ctx)
{
    return ctx.unitText == QLatin1String(kUnitInch);
}

// Exponent 0 gives 1. ParseDecimalNumber keeps scale at 15 or less, so the largest power asked for
// is 10^16, by InchTextToMmText.
qint64 pow10(int exponent)
{
    qint64 p = 1;
    for (int i = 0; i < exponent; ++i)
        p *= 10;
    return p;
}

// Nearest whole number to num / den (den > 0), halves to even (the rounding of Delphi's Round).
qint64 divRoundHalfEven(qint64 num, qint64 den)
{
    qint64 q = num / den; // toward zero
    // The remainder carries the sign of num, hence the absolute value. Comparing its double with
    // den finds the half without fractions: a tie moves only an odd quotient, so 25 / 10 stays 2
    // and 35 / 10 becomes 4. The step takes its direction from num because q may be 0, as in -7 /
    // 10, which must give -1.
    const qint64 twiceRest = 2 * std::llabs(num % den);
    if (twiceRest > den || (twiceRest == den && q % 2 != 0))
        q += num < 0 ? -1 : 1;
    return q;
}

// Nearest whole number to num / den (den > 0), halves away from zero (the rounding of FormatFloat).
qint64 divRoundHalfAway(qint64 num, qint64 den)
{
    qint64 q = num / den;
    // A tie always moves outward: 25 / 10 gives 3 and -25 / 10 gives -3.
    if (2 * std::llabs(num % den) >= den)
        q += num < 0 ? -1 : 1;
    return q;
}

// Hundredths as "0.00" text.
QString formatHundredths(qint64 hundredths)
{
    // The sign is taken off first, since -5 / 100 is 0 and would lose it. With the two-digit
    // padding below, -5 becomes "-0.05".
    const qint64 a = std::llabs(hundredths);
    QString text = QString::number(a / 100) + u'.' + QStringLiteral("%1").arg(a % 100, 2, 10, QLatin1Char('0'));
    if (hundredths < 0)
        text.prepend(u'-');
    return text;
}

// Whole millimetres of a dot count at the context's resolution.
qint64 dotsToMm(qint64 dots, const UnitContext& ctx)
{
    const int tenths = DotsPerMmTenths(ctx.dpiText);
    if (tenths == 80)
        return dots / 8; // fraction dropped, toward zero
    // Both sides are in tenths: 120 dots at 300 dpi are 1200 / 118, about 10.17, so 10 mm.
    return divRoundHalfEven(dots * 10, tenths);
}

qint64 mmToDots(qint64 mm, const UnitContext& ctx)
{
    const int tenths = DotsPerMmTenths(ctx.dpiText);
    if (tenths == 80)
        return mm * 8;
    return divRoundHalfEven(mm * tenths, 10);
}

} // namespace

// Takes a snapshot: a context held across a change of unit, resolution or model keeps the old
// values, so build a new one afterwards.
UnitContext CurrentUnitContext()
{
    UnitContext ctx;
    ctx.dpiText = PrinterDpiText;
    ctx.unitText = MeasureUnitText;
    ctx.passThrough = IsFeature(QLatin1String(FTNNo_ZdzccdType1));
    return ctx;
}

int DotsPerMmTenths(const QString& dpiText)
{
    if (dpiText == QLatin1String("300"))
        return 118;
    if (dpiText == QLatin1String("600"))
        return 236;
    return 80;
}

std::optional<qint32> ParseWholeNumber(const QString& text)
{
    const QString t = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t.at(i) == u'-' || t.at(i) == u'+')) {
        negative = t.at(i) == u'-';
        ++i;
    }
    // Refuses an empty text and a lone sign. Ten digits are enough for the 32-bit range and keep
    // the sum below within 64 bits; leading zeros count towards them.
    if (i == t.size() || t.size() - i > 10)
        return std::nullopt;
    qint64 value = 0;
    for (; i < t.size(); ++i) {
        const QChar c = t.at(i);
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    if (negative)
        value = -value;
    // Tested after the sign is applied, so "-2147483648" passes and "2147483648" does not.
    if (value < std::numeric_limits<qint32>::min() || value > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return qint32(value);
}

std::optional<DecimalNumber> ParseDecimalNumber(const QString& text)
{
    const QString t = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t.at(i) == u'-' || t.at(i) == u'+')) {
        negative = t.at(i) == u'-';
        ++i;
    }
    DecimalNumber n;
    int digits = 0;
    bool point = false;
    for (; i < t.size(); ++i) {
        const QChar c = t.at(i);
        // A second point fails this test, falls through to the digit check and is refused there.
        if (c == u'.' && !point) {
            point = true;
            continue;
        }
        // The count rises only for a real digit, because the tests before it end the condition
        // first.
        if (c < u'0' || c > u'9' || ++digits > kMaxDecimalDigits)
            return std::nullopt;
        n.mantissa = n.mantissa * 10 + (c.unicode() - u'0');
        // "-12.50" ends as mantissa -1250 with scale 2; trailing zeros are kept.
        if (point)
            ++n.scale;
    }
    // Catches texts such as "." or "+", which pass the loop without a digit.
    if (digits == 0)
        return std::nullopt;
    if (negative)
        n.mantissa = -n.mantissa;
    return n;
}

int DecimalNumber::compare(qint64 whole) const
{
    const qint64 unit = pow10(scale);
    const qint64 intPart = mantissa / unit; // toward zero
    const qint64 frac = mantissa % unit;    // sign of the mantissa
    if (intPart != whole)
        return intPart < whole ? -1 : 1;
    // With equal whole parts the fraction decides, by its sign: -0.5 against 0 has whole part 0
    // and fraction -5, so the answer is -1.
    return frac == 0 ? 0 : (frac < 0 ? -1 : 1);
}

std::optional<QString> CcC(const QString& dotsText, const UnitContext& ctx)
{
    // Comes before any parsing, so in this mode even a text that is not a number is returned
    // unchanged.
    if (ctx.passThrough)
        return dotsText;
    if (dotsText.trimmed().isEmpty())
        return QString();
    const std::optional<qint32> dots = ParseWholeNumber(dotsText);
    if (!dots)
        return std::nullopt;
    const qint64 mm = dotsToMm(*dots, ctx);
    // Inches come from the whole millimetres, not from the dots: 80 dots at 203 dpi are 10 mm,
    // 10000 / 254 rounds to 39, shown as "0.39".
    if (isInchMode(ctx))
        return formatHundredths(divRoundHalfAway(mm * 1000, 254)); // mm / 25.4 in hundredths
    return QString::number(mm);
}

std::optional<QString> BbB(const QString& shownText, const UnitContext& ctx)
{
    if (ctx.passThrough)
        return shownText;
    if (shownText.trimmed().isEmpty())
        return QString();
    QString mmText = shownText;
    // Only inch mode accepts a fraction; in millimetre mode "10.5" is refused by ParseWholeNumber.
    // "0.39" inches gives 9.906, so 10 mm and 80 dots at 203 dpi.
    if (isInchMode(ctx)) {
        const std::optional<QString> converted = InchTextToMmText(shownText);
        if (!converted)
            return std::nullopt;
        mmText = *converted;
    }
    const std::optional<qint32> mm = ParseWholeNumber(mmText);
    if (!mm)
        return std::nullopt;
    return QString::number(mmToDots(*mm, ctx));
}

std::optional<QString> LengthToDots(const QString& shownText, const QString& dotsRead, const UnitContext& ctx)
{
    // Pass-through is kept out because CcC then returns its text unparsed, and the dereference
    // below relies on CcC having parsed it.
    if (!ctx.passThrough && !dotsRead.trimmed().isEmpty()) {
        const std::optional<QString> shownFromRead = CcC(dotsRead, ctx);
        if (shownFromRead && !shownFromRead->isEmpty() && *shownFromRead == shownText.trimmed())
            return QString::number(*ParseWholeNumber(dotsRead)); // CcC parsed it, so it is a number
    }
    return BbB(shownText, ctx);
}

std::optional<QString> MmTextToInchText(const QString& mmText)
{
    if (mmText.trimmed().isEmpty())
        return QString();
    // "25.4" is mantissa 254 with scale 1: 254000 / 2540 is 100 hundredths, so "1.00".
    const std::optional<DecimalNumber> mm = ParseDecimalNumber(mmText);
    if (!mm)
        return std::nullopt;
    // inches = mantissa / (25.4 × 10^scale); in hundredths: mantissa × 1000 / (254 × 10^scale)
    return formatHundredths(divRoundHalfAway(mm->mantissa * 1000, 254 * pow10(mm->scale)));
}

std::optional<QString> InchTextToMmText(const QString& inchText)
{
    if (inchText.trimmed().isEmpty())
        return QString();
    const std::optional<DecimalNumber> inch = ParseDecimalNumber(inchText);
    if (!inch)
        return std::nullopt;
    // millimetres = mantissa × 25.4 / 10^scale = mantissa × 254 / 10^(scale + 1)
    return QString::number(divRoundHalfAway(inch->mantissa * 254, pow10(inch->scale + 1)));
}

QString DensityRange::label() const
{
    // The language's wording ("{0} to {1}"); the English one while no language texts are loaded.
    QString pattern = core::langText(QStringLiteral("Lang_Density_RangeLabel"));
    // Both places must be present, otherwise one bound would be missing from the label.
    if (!pattern.contains(QLatin1String("{0}")) || !pattern.contains(QLatin1String("{1}")))
        pattern = QStringLiteral("{0} to {1}");
    return pattern.replace(QLatin1String("{0}"), QString::number(min)).replace(QLatin1String("{1}"), QString::number(max));
}

DensityRange DensityRangeForProtocol(const QString& protocolText)
{
    DensityRange range;
    range.min = 0;
    range.max = (protocolText == QLatin1String("TSPL") || protocolText == QLatin1String("EPL")) ? 15 : 30;
    return range;
}

// Whole millimetres survive a switch to inches and back, but a fraction does not: "10.4" becomes
// "0.41" and returns as "10".
std::optional<QString> UnitSwitchText(const QString& shownText, bool toInch)
{
    return toInch ? MmTextToInchText(shownText) : InchTextToMmText(shownText);
}
