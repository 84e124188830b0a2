// Raw command page logic: hexadecimal text in both directions, bounds, and the send and read exchanges.
#include "tools/raw_command.h"

#include "core/mdlGlobal.h"
#include "platform/ansi_codec.h"
#include "printer/PrinterCMD.h"
#include "printer/mdlPrinterLib_ESC.h"

#include <QStringEncoder>
#include <QStringList>
#include <algorithm>
#include <vector>

namespace
{

// Turns typed text or hexadecimal into command bytes, turns replies back into hexadecimal, and
// sends and reads over the global port. The conversions touch no port: ParseHexText and
// EncodeRawText give the bytes, HexViewToText uses both to prove that a conversion can be undone.
// WriteRaw, ReadRawReply and TestGetVal work on a port the caller has opened, and RawCyclicTick
// builds on the first two, while ReadRawPending opens and closes the port itself. The exchanges
// leave a result code in the shared LastEscResult, so a later exchange replaces it.
bool isHexDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
}

}  // namespace

HexTextParse ParseHexText(const QString& text)
{
    HexTextParse r;
    QString t = text;
    // Removal comes before splitting and joins what stood around the prefix: "0x41,0x42" gives the
    // pieces 41 and 42, but "0x410x42" becomes the single piece 4142 and is refused as too large.
    t.remove(QStringLiteral("0x"));
    for (QChar& c : t) {
        if (c == u'\r' || c == u'\n' || c == u',')
            c = u' ';
    }
    const QStringList pieces = t.split(u' ', Qt::SkipEmptyParts);
    QByteArray bytes;
    bytes.reserve(pieces.size());
    for (const QString& piece : pieces) {
        HexTextFault fault = HexTextFault::None;
        for (QChar c : piece) {
            if (!isHexDigit(c))
                fault = HexTextFault::NotHex;
        }
        if (fault == HexTextFault::None) {
            // The piece's value decides, whatever its number of digits: "A", "0A0" and "0041" are one byte each.
            qsizetype first = 0;
            // Stopping one short of the end keeps the last digit, so "000" becomes "0" and gives
            // byte 00 instead of an empty piece.
            while (first < piece.size() - 1 && piece.at(first) == u'0')
                ++first;
            const QStringView digits = QStringView(piece).mid(first);
            bool ok = false;
            // With the leading zeros gone, three or more digits must exceed FF, so they are not
            // converted at all: "1FF" leaves ok false and ends as TooLarge, and a very long piece
            // cannot overflow.
            const uint value = digits.size() <= 2 ? digits.toUInt(&ok, 16) : 0;
            if (!ok || value > 0xFF)
                fault = HexTextFault::TooLarge;
            else
                bytes.append(char(value));
        }
        if (fault != HexTextFault::None) {
            r.fault = fault;
            r.piece = piece;
            // r.bytes is still empty here, so a refusal never hands out the pieces that parsed
            // before it.
            return r;
        }
    }
    r.bytes = bytes;
    return r;
}

const char* HexTextFaultKey(HexTextFault fault)
{
    switch (fault) {
    case HexTextFault::None:
        return "";
    case HexTextFault::NotHex:
        return "Lang_RawHex_NotHex";
    case HexTextFault::TooLarge:
        return "Lang_RawHex_TooLarge";
    }
    return "";
}

QString BytesToHexText(const QByteArray& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    QString out;
    out.reserve(bytes.size() * 3);
    for (const char b : bytes) {
        // Where char is signed, a byte such as AF is negative and would index outside the digit
        // table; unsigned, it gives 10 and 15, hence "AF".
        const auto v = static_cast<unsigned char>(b);
        out += QLatin1Char(digits[v >> 4]);
        out += QLatin1Char(digits[v & 0x0F]);
        out += QLatin1Char(' ');
    }
    return out;
}

std::optional<QByteArray> EncodeRawText(const QString& text, RawTextEncoding encoding)
{
    if (encoding == RawTextEncoding::Utf8) {
        // A lone surrogate has no UTF-8 form: toUtf8 would send "?" in its place.
        QStringEncoder utf8(QStringEncoder::Utf8, QStringConverter::Flag::Stateless);
        // The encoder works lazily: the conversion to QByteArray runs it, so hasError has an
        // answer only after this line.
        QByteArray bytes = utf8.encode(text);
        if (utf8.hasError())
            return std::nullopt;
        return bytes;
    }
    return platform::AnsiCodec::system().encode(text);
}

QString DecodeRawText(const QByteArray& bytes, RawTextEncoding encoding)
{
    if (encoding == RawTextEncoding::Utf8)
        return QString::fromUtf8(bytes);
    return platform::AnsiCodec::system().decode(bytes);
}

std::optional<QString> TextToHexView(const QString& text, RawTextEncoding encoding)
{
    const std::optional<QByteArray> bytes = EncodeRawText(text, encoding);
    if (!bytes)
        return std::nullopt;
    return BytesToHexText(*bytes);
}

std::optional<QString> HexViewToText(const QString& hex, RawTextEncoding encoding, HexTextParse* parse)
{
    HexTextParse p = ParseHexText(hex);
    const bool ok = p.ok();
    // Taken before p is moved into the caller's parse, because p.bytes cannot be relied on
    // afterwards.
    const QByteArray bytes = p.bytes;
    if (parse != nullptr)
        *parse = std::move(p);
    if (!ok)
        return std::nullopt;
    // Only bytes that are a text of the encoding turn into text: others would come back as other bytes.
    QString text = DecodeRawText(bytes, encoding);
    // For example, byte FF is not valid UTF-8 and decodes to U+FFFD, which encodes as EF BF BD;
    // the difference makes the result nullopt.
    if (EncodeRawText(text, encoding) != std::optional<QByteArray>(bytes))
        return std::nullopt;
    return text;
}

namespace
{

// Surrounding blanks are ignored. A number too large for 64 bits fails like any other non-number,
// so it is refused and not clamped.
std::optional<qint64> wholeNumber(const QString& text, bool emptyIsZero)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return emptyIsZero ? std::optional<qint64>(0) : std::nullopt;
    bool ok = false;
    const qint64 v = t.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return v;
}

}  // namespace

std::optional<int> ClampedReadLength(const QString& text)
{
    const std::optional<qint64> v = wholeNumber(text, false);
    if (!v)
        return std::nullopt;
    // Clamped while still 64 bits wide, so the cast to int cannot overflow: "0" gives 1 and
    // "99999999999" gives 256.
    return int(std::clamp<qint64>(*v, RawReadLengthMin, RawReadLengthMax));
}

std::optional<int> ClampedIntervalMs(const QString& text)
{
    const std::optional<qint64> v = wholeNumber(text, true);
    if (!v)
        return std::nullopt;
    // An upper bound keeps the number inside a timer's range (a day is more than any bench test needs).
    return int(std::clamp<qint64>(*v, RawIntervalMinMs, 24LL * 3600 * 1000));
}

QByteArray ReadRawReply(int length)
{
    (void)WaitReplyDelay(QStringLiteral("DL"));
    std::vector<char> buffer(std::size_t(qBound(RawReadLengthMin, length, RawReadLengthMax)));
    int read = 0;
    LastEscResult = EscReadData(buffer.data(), int(buffer.size()), read);
    // A failed read and a silent printer both give an empty array; LastEscResult tells them apart.
    if (LastEscResult.load() != 0 || read <= 0)
        return {};
    return QByteArray(buffer.data(), qMin(read, int(buffer.size())));
}

bool WriteRaw(const QByteArray& bytes)
{
    LastEscResult = EscWriteData(bytes);
    return LastEscResult.load() == 0;
}

RawTickResult RawCyclicTick(const QByteArray& buffer, bool reconnect, int readLength, qint64& count)
{
    RawTickResult r;
    r.written = WriteRaw(buffer);
    // A failed tick returns before the count and the read, and the buffer is not sent again on the
    // reopened port within the same tick.
    if (!r.written) {
        if (reconnect) {
            ClosePortQuiet();
            QString error;
            (void)TryOpenPort(error, false);
        }
        return r;
    }
    ++count;
    if (readLength > 0)
        r.reply = ReadRawReply(readLength);
    return r;
}

std::optional<QByteArray> ReadRawPending(int length)
{
    if (!OpenPortIfClosed())
        return std::nullopt;
    std::vector<char> buffer(std::size_t(qBound(RawReadLengthMin, length, RawReadLengthMax)));
    int read = 0;
    LastEscResult = EscReadDataTimed(buffer.data(), int(buffer.size()), read, 2, 100);
    ClosePort();
    // The lower bound 0 turns a negative read count into an empty array, so nullopt keeps its
    // single meaning of a port that did not open.
    return QByteArray(buffer.data(), qBound(0, read, int(buffer.size())));
}

QByteArray TestGetVal(QByteArrayView name)
{
    const BuiltTextCommand built = BuildGetValCmd(name);
    if (!built.ok())
        return {};
    LastEscResult = EscWriteData(built.bytes);
    QByteArray all;
    std::vector<char> buffer(TestGetValReadBytes);
    for (int i = 0; i < TestGetValReads; ++i) {
        int read = 0;
        // The read's result is only tested here, not stored, which leaves the write's result in
        // LastEscResult.
        if (EscReadData(buffer.data(), TestGetValReadBytes, read) != 0 || read <= 0)
            break;
        all.append(buffer.data(), qMin(read, TestGetValReadBytes));
    }
    return all;
}
