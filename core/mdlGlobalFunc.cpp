// The first singleton of the run: helpers that need no language texts (boxes, URL coding, buffers, time).
#include "core/mdlGlobalFunc.h"

#include "core/dialog_service.h"
#include "core/mdlFunction.h"
#include "platform/folders.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPalette>
#include <QStringDecoder>
#include <QTimeZone>
#include <cstring>

// Creates and frees one helper object whose constructor fixes two field colours; the other methods
// here keep no state and work on their arguments, the system clock and zone, or the dialog
// service. The buffer routines check the whole range before the first write, so a refused call
// changes nothing in the buffer. The two URL routines are a pair: what the encoder writes, the
// decoder reads back. Failures are reported by a false result or an error text, not by exceptions
// thrown here.
TGlobalFunc* GlobalFunc = nullptr;

void CreateGlobalFunc()
{
    // A repeated call keeps the existing object, so pointers taken earlier stay valid.
    if (GlobalFunc == nullptr)
        GlobalFunc = new TGlobalFunc();
}

void FreeGlobalFunc()
{
    TGlobalFunc* object = GlobalFunc;
    if (object == nullptr)
        return;
    // The global is emptied before the delete, so code that runs during the destruction finds null
    // and not a half-destroyed object.
    GlobalFunc = nullptr;
    delete object;
}

namespace {

// Whether the byte stays as it is in URL-encoded text.
bool urlSafe(unsigned char b)
{
    // Plain ASCII ranges, independent of the locale: bytes from 0x80 up, the parts of multi-byte
    // UTF-8 characters, fail here and get percent-coded.
    if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9'))
        return true;
    // strchr also finds the terminating zero of the set, so byte 0 must be ruled out separately;
    // otherwise it would pass uncoded instead of becoming "%00".
    return std::strchr("!$'()*-.@_", b) != nullptr && b != 0;
}


bool rangeInside(qsizetype size, qsizetype position, qsizetype count)
{
    // Compares with size - position because position + count could overflow; the tests before it
    // keep the difference from going negative. Size 10, position 8, count 4 fails, since 4 > 2. An
    // empty range at the very end (position equal to size, count 0) passes.
    return position >= 0 && count >= 0 && position <= size && count <= size - position;
}

}  // namespace

TGlobalFunc::TGlobalFunc()
{
    // The cast gives null both without an application object and with a console one. The colours
    // are read once, so a later palette change does not reach them.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
        const QPalette palette = QGuiApplication::palette();
        WindowColor = palette.color(QPalette::Base);
        ReadOnlyColor = palette.color(QPalette::Button);
    } else {
        WindowColor = QColor(255, 255, 255);
        ReadOnlyColor = QColor(240, 240, 240);
    }
}

TGlobalFunc::~TGlobalFunc() = default;

void TGlobalFunc::SplitInto(const QString& text, QChar separator, QStringList& list) const
{
    list.append(SplitText(text, separator));
}

bool TGlobalFunc::BytesToTextSkipZeros(QByteArrayView bytes, qsizetype n, qsizetype start, QString& out) const
{
    out.clear();
    // Nothing to convert counts as success, whatever the start position is.
    if (n <= 0)
        return true;
    if (!rangeInside(bytes.size(), start, n))
        return false;
    for (qsizetype i = start; i < start + n; ++i) {
        // char may be signed; without the cast byte 0xE9 would be extended to a wrong character
        // code instead of U+00E9. The bytes 41 00 42 give "AB".
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b != 0)
            out += QChar(b);
    }
    return true;
}

bool TGlobalFunc::PutInt32LE(std::int32_t value, QByteArray& buffer, qsizetype position) const
{
    // Tested before data() is called, since data() detaches a shared array; a refused call thus
    // makes no copy. The span overload then does the writing.
    if (!rangeInside(buffer.size(), position, 4))
        return false;
    return PutInt32LE(value, std::span<std::uint8_t>(reinterpret_cast<std::uint8_t*>(buffer.data()),
                                                     static_cast<std::size_t>(buffer.size())),
                      position);
}

bool TGlobalFunc::PutInt16LE(std::int16_t value, QByteArray& buffer, qsizetype position) const
{
    if (!rangeInside(buffer.size(), position, 2))
        return false;
    return PutInt16LE(value, std::span<std::uint8_t>(reinterpret_cast<std::uint8_t*>(buffer.data()),
                                                     static_cast<std::size_t>(buffer.size())),
                      position);
}

bool TGlobalFunc::PutInt32LE(std::int32_t value, std::span<std::uint8_t> buffer, qsizetype position) const
{
    if (!rangeInside(static_cast<qsizetype>(buffer.size()), position, 4))
        return false;
    // The unsigned copy keeps the two's complement bits, so the shifts are well defined for
    // negative values: -2 is stored as FE FF FF FF.
    const auto v = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        buffer[static_cast<std::size_t>(position + i)] = static_cast<std::uint8_t>(v >> (8 * i));
    return true;
}

bool TGlobalFunc::PutInt16LE(std::int16_t value, std::span<std::uint8_t> buffer, qsizetype position) const
{
    if (!rangeInside(static_cast<qsizetype>(buffer.size()), position, 2))
        return false;
    // Same layout in two bytes: 0x1234 is stored as 34 12.
    const auto v = static_cast<std::uint16_t>(value);
    buffer[static_cast<std::size_t>(position)] = static_cast<std::uint8_t>(v);
    buffer[static_cast<std::size_t>(position + 1)] = static_cast<std::uint8_t>(v >> 8);
    return true;
}

QString TGlobalFunc::PCharToText(const char16_t* buffer, qsizetype capacity) const
{
    if (buffer == nullptr || capacity <= 0)
        return QString();
    qsizetype n = 0;
    // The capacity test stands first, so a buffer without a terminating zero is not read past its
    // end.
    while (n < capacity && buffer[n] != 0)
        ++n;
    return QString(reinterpret_cast<const QChar*>(buffer), n);
}

bool TGlobalFunc::CopyToBuffer(const QString& text, char16_t* buffer, qsizetype capacity) const
{
    // The extra 1 is the room for the terminating zero: four characters need a capacity of 5.
    // Capacity counts UTF-16 units, while memcpy below needs bytes.
    if (buffer == nullptr || text.size() + 1 > capacity)
        return false;
    std::memcpy(buffer, text.utf16(), static_cast<std::size_t>(text.size()) * sizeof(char16_t));
    buffer[text.size()] = 0;
    return true;
}

QString TGlobalFunc::UrlEncodeUtf8(const QString& text, QString& errorText) const
{
    errorText.clear();
    QString out;
    // Works on UTF-8 bytes, so one character can give several codes: "a é" becomes "a+%c3%a9". A
    // plus sign is not in the safe set and becomes "%2b", which lets the decoder read every "+" as
    // a blank.
    for (const char c : text.toUtf8()) {
        const auto b = static_cast<unsigned char>(c);
        if (urlSafe(b))
            out += QChar(b);
        else if (b == ' ')
            out += u'+';
        else
            out += QStringLiteral("%%1").arg(b, 2, 16, QLatin1Char('0'));
    }
    return out;
}

QString TGlobalFunc::UrlDecodeUtf8(const QString& text, QString& errorText) const
{
    errorText.clear();
    QByteArray bytes;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (u == u'+') {
            bytes += ' ';
        } else if (u == u'%') {
            // A digit beyond the end of the text counts as -1, so a cut-off sequence such as "%4"
            // at the end is malformed too.
            const int hi = i + 1 < text.size() ? HexDigitValue(text[i + 1]) : -1;
            const int lo = i + 2 < text.size() ? HexDigitValue(text[i + 2]) : -1;
            if (hi < 0 || lo < 0) {
                // Only %1 is a place marker here, "%XX" stays as text. The position counts from 0
                // and points at the percent sign.
                errorText = QStringLiteral("Error decoding URL style (%XX) encoded string at position %1").arg(i);
                return text;
            }
            bytes += static_cast<char>(hi * 16 + lo);
            // Skips the two digits; the loop's own step then passes the percent sign.
            i += 2;
        } else {
            bytes += QString(text[i]).toUtf8();
        }
    }
    // Decoding waits until all bytes are collected, because one character may be spread over
    // several sequences, as in "%c3%a9". The stateless flag makes an incomplete sequence at the
    // end an error instead of being held back for a next call.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString decoded = utf8.decode(bytes);
    if (utf8.hasError()) {
        errorText = QStringLiteral("The decoded bytes are not valid UTF-8");
        return text;
    }
    return decoded;
}

QString TGlobalFunc::ReplaceFirst(const QString& text, const QString& pattern, const QString& newText) const
{
    // The leading :: picks the free function; without it the method would call itself without end.
    return ::ReplaceFirst(text, pattern, newText);
}

QString TGlobalFunc::ReplaceText(const QString& text, const QString& pattern, unsigned flags,
                                 const QString& newText) const
{
    // Qt finds an empty pattern at every position, so without this return the new text would be
    // inserted into the string.
    if (pattern.isEmpty())
        return text;
    const Qt::CaseSensitivity cs = (flags & rfIgnoreCase) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    QString out = text;
    // Inserted text is not searched again: replacing "a" by "aa" in "aba" gives "aabaa" and ends.
    if (flags & rfReplaceAll)
        return out.replace(pattern, newText, cs);
    const qsizetype at = out.indexOf(pattern, 0, cs);
    if (at >= 0)
        out.replace(at, pattern.size(), newText);
    return out;
}

QDateTime TGlobalFunc::LocalToUtc(const QDateTime& local, std::int32_t& biasMinutes) const
{
    biasMinutes = 0;
    // An invalid input gives an invalid result with a bias of 0.
    if (!local.isValid())
        return QDateTime();
    const QTimeZone zone = QTimeZone::systemTimeZone();
    // The date and time are read as wall-clock time of the system zone, whatever zone `local` carries.
    const QDateTime wall(local.date(), local.time(), zone);
    // The offset is in seconds and positive east of UTC, hence the changed sign: four hours behind
    // UTC is -14400 seconds and gives 240.
    biasMinutes = -zone.offsetFromUtc(wall) / 60;
    return wall.toUTC();
}

QString TGlobalFunc::GetLocalAppDataDir() const
{
    return platform::userDataRoot();
}

QDateTime TGlobalFunc::GetNow() const
{
    return QDateTime::currentDateTime();
}

void TGlobalFunc::ShowInfo(const QString& text) const
{
    core::dialogs().show(core::BoxKind::Info, QStringLiteral("Info"), text);
}

bool TGlobalFunc::AskOkCancel(const QString& text) const
{
    return core::dialogs().show(core::BoxKind::Question, QStringLiteral("Warn"), text);
}
