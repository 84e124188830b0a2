// Template-offset calibration logic: values, replies, bounds and the exchanges of one template.
#include "tools/template_offsets.h"

#include "printer/PrinterCMD.h"
#include "printer/mdlDevPrt.h"

namespace
{

// Converts a template's offset pair to command text and back, and runs the exchanges with the
// printer. Both exchanges first set "template" and stop if that fails; the read request names no
// template itself, so it depends on that order. WriteTemplateOffset sends x and y unchecked, so
// callers need CheckOffset first.
QByteArray word(std::string_view w)
{
    return QByteArray(w.data(), static_cast<qsizetype>(w.size()));
}

}  // namespace

QString OffsetLabelCaption(const OffsetTemplate& t)
{
    QString name = QLatin1String(t.name);
    // The last character gives way to the colon: "ABC" becomes "AB:".
    name.chop(1);
    return name + QLatin1Char(':');
}

QString TemplateOffsetValue(const OffsetTemplate& t, const QString& x, const QString& y)
{
    // With x "3" and y "-2" the name is followed by "3;-2".
    return QLatin1String(t.name) + x + QLatin1Char(';') + y;
}

std::optional<int> CheckOffset(const QString& text)
{
    bool ok = false;
    // Text such as "1.5", or a number too large for an int, clears ok and is refused.
    const int v = text.trimmed().toInt(&ok);
    if (!ok || v < OffsetMin || v > OffsetMax)
        return std::nullopt;
    return v;
}

QString OffsetEditOnExit(const QString& text)
{
    if (text.isEmpty())
        return QStringLiteral("0");
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    // Not a number: left as typed, for CheckOffset to refuse, while numbers out of range are
    // pulled to the nearest bound.
    if (!ok)
        return text;
    if (v > OffsetMax)
        return QString::number(OffsetMax);
    if (v < OffsetMin)
        return QString::number(OffsetMin);
    return text;
}

std::optional<OffsetPair> ParseOffsetReply(const QString& reply)
{
    const qsizetype cut = reply.indexOf(QLatin1Char(';'));
    if (cut < 0)
        return std::nullopt;
    // "3; -2;7" gives x "3" and, once the rest is cut below, y "-2".
    OffsetPair p{.x = reply.left(cut).trimmed(), .y = reply.mid(cut + 1).trimmed()};
    // A further ";" belongs to no field.
    if (const qsizetype more = p.y.indexOf(QLatin1Char(';')); more >= 0)
        p.y = p.y.left(more).trimmed();
    // Only emptiness is checked; the parts may still be non-numeric.
    if (p.x.isEmpty() || p.y.isEmpty())
        return std::nullopt;
    return p;
}

bool WriteTemplateOffset(TDevPrt& dev, const OffsetTemplate& t, const QString& x, const QString& y)
{
    if (dev.SetVal(word(CmdWord("template")), QLatin1String(t.definition)) != 0)
        return false;
    return dev.SetVal(word(CmdWord("template_offset")), TemplateOffsetValue(t, x, y)) == 0;
}

std::optional<OffsetPair> ReadTemplateOffset(TDevPrt& dev, const OffsetTemplate& t)
{
    if (dev.SetVal(word(CmdWord("template")), QLatin1String(t.definition)) != 0)
        return std::nullopt;
    QString text;
    int count = 0;
    // GetVal reports success as true, whereas SetVal above reports it as 0.
    if (!dev.GetVal(word(CmdWord("template_offset")), text, count))
        return std::nullopt;
    return ParseOffsetReply(text);
}
