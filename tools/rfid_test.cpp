// RFID test logic: checks, bounds, the tag read argument and text, and the exchanges through the device object.
#include "tools/rfid_test.h"

#include "core/waits.h"
#include "printer/mdlDevPrt.h"
#include "printer/mdlPrinterLib_ESC.h"

#include <QLoggingCategory>
#include <algorithm>

// Checks and bounds the typed RFID settings, turns tag replies into text and runs the exchanges
// with the printer. Each exchange opens the port, goes on only if that worked, and then closes the
// port in either case. The RfidResult keeps a port that did not open apart from a command that
// failed. The exchanges do not call the check functions; a value goes to the device as it was
// given.
Q_LOGGING_CATEGORY(lcRfid, "pu.tools.rfid")

namespace
{

std::optional<qint64> number(const QString& text)
{
    bool ok = false;
    // Parsing in 64 bits lets the callers compare a large number with their bounds before they
    // narrow it to int.
    const qint64 v = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(v) : std::nullopt;
}

}  // namespace

std::optional<int> CheckRfidPower(const QString& text)
{
    const std::optional<qint64> v = number(text);
    if (!v || *v < RfidPowerMin || *v > RfidPowerMax)
        return std::nullopt;
    return int(*v);
}

std::optional<int> CheckRfidReadLength(const QString& text)
{
    const std::optional<qint64> v = number(text);
    if (!v || *v < RfidReadLengthMin || *v > RfidReadLengthMax || *v % 2 != 0)
        return std::nullopt;
    return int(*v);
}

QString RfidEditOnExit(RfidEdit edit, const QString& text)
{
    if (text.isEmpty())
        return QStringLiteral("0");
    const std::optional<qint64> v = number(text);
    if (!v)
        return text;
    qint64 out = *v;
    switch (edit) {
    case RfidEdit::PosOffset:
        out = qMax<qint64>(out, 0);
        break;
    case RfidEdit::ReadPower:
    case RfidEdit::WritePower:
        out = std::clamp<qint64>(out, RfidPowerMin, RfidPowerMax);
        break;
    case RfidEdit::ReadLength:
        // Only the range is applied here: 15 becomes 12, but 7 stays 7 and CheckRfidReadLength
        // refuses it.
        out = std::clamp<qint64>(out, RfidReadLengthMin, RfidReadLengthMax);
        break;
    }
    // A number already in range keeps its typed form, so "05" is not rewritten, while a power of
    // "30" becomes "27".
    return out == *v ? text : QString::number(out);
}

QString RfidReadArgument(int areaIndex, const QString& lengthText)
{
    return (areaIndex == 0 ? QStringLiteral("r,h,2,1,") : QStringLiteral("r,h,0,2,")) + lengthText;
}

QString RfidTagText(const QByteArray& reply)
{
    QString out;
    for (const char b : reply) {
        // Zero bytes are skipped wherever they stand and do not end the text; the unsigned cast
        // maps bytes above 127 to U+0080..U+00FF.
        if (b != '\0')
            out += QChar(static_cast<unsigned char>(b));
    }
    return out;
}

QString RfidInputLengthText(const QString& tagText)
{
    return tagText.size() % 2 == 0 ? QString::number(tagText.size() / 2) : QString();
}

RfidResult RfidCalibrate(TDevPrt& dev)
{
    RfidResult r;
    r.opened = dev.OpenPort(true);
    if (r.opened)
        r.ok = dev.DoCmd(dev.WordRfidCalibrate, true);
    dev.ClosePort(true);
    return r;
}

RfidResult RfidReadValue(TDevPrt& dev, const QByteArray& word)
{
    RfidResult r;
    r.opened = dev.OpenPort(true);
    if (r.opened) {
        // The getval itself drops input that has already arrived.
        int count = 0;
        (void)dev.GetVal(word, r.text, count);
        // The return value of GetVal is ignored; text or a non-zero count is what marks a reply.
        r.ok = !r.text.isEmpty() || count != 0;
    }
    dev.ClosePort(true);
    return r;
}

RfidResult RfidSetValue(TDevPrt& dev, const QByteArray& word, const QString& value)
{
    RfidResult r;
    r.opened = dev.OpenPort(true);
    if (r.opened)
        r.ok = dev.SetVal(word, value) == 0;
    dev.ClosePort(true);
    if (r.opened && !r.ok)
        qCWarning(lcRfid) << "setval" << word << "was not written";
    return r;
}

RfidResult RfidReadTag(TDevPrt& dev, const QString& argument)
{
    RfidResult r;
    r.opened = dev.OpenPort(true);
    // Waiting input is dropped before the write, so that the single read below does not take old
    // bytes for the tag's reply.
    if (r.opened) {
        (void)EscDropArrivedInput(32);
        if (dev.SetVal(dev.WordRfidWr, argument) == 0) {
            core::waitMs(RfidTagReadWaitMs);
            char buffer[RfidTagReadMaxBytes] = {};
            int count = 0;
            const int result = dev.ReadDataEOF(buffer, 0, RfidTagReadMaxBytes, 0, 0, count);
            if (result == 0) {
                r.ok = true;
                // The bound keeps the copy inside the buffer: a negative count gives an empty text
                // and a count above 256 is cut to 256.
                r.text = RfidTagText(QByteArray(buffer, qBound(0, count, RfidTagReadMaxBytes)));
            }
        }
    }
    dev.ClosePort(true);
    return r;
}
