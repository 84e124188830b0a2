// Shared helper routines without widgets: ini access, splitting, hex and byte conversions, checks, ids.
#include "core/mdlFunction.h"

#include "core/mdlGlobal.h"
#include "core/text_provider.h"
#include "platform/atomic_file.h"
#include "platform/folders.h"
#include "platform/ini_file.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QStringDecoder>
#include <QUuid>
#include <algorithm>
#include <cstring>
#include <mutex>

// Converts between text, bytes, hex digits and files, and reports most failures through return
// values, some with a logged warning. The ini helpers open a fresh IniFile for each call, and the
// writers all end in WriteIniString. A text file goes from raw bytes through decodeTextFile to
// splitLines. The ANSI helpers take their codec as a parameter, so the caller can choose the code
// page. The hex dumps append to their output, while ReadFileToBytes and TextToBytes assign theirs
// only on success. The last id, kept under a mutex in TimeBasedRandomId, is the one result
// remembered between calls.
Q_LOGGING_CATEGORY(lcFunction, "core.function")

namespace {

// Lower-cases A to Z only, as the combo-box text match does.
QString asciiLower(const QString& text)
{
    // Letters outside A to Z pass unchanged, so "É" and "é" stay different; 'A' (65) becomes 'a'
    // (97).
    QString out = text;
    for (QChar& c : out)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 32);
    return out;
}

QString hexByte(unsigned value)
{
    // The mask keeps the result at two digits: 5 gives "05" and 0x1FF gives "FF".
    return QStringLiteral("%1").arg(value & 0xFFu, 2, 16, QLatin1Char('0')).toUpper();
}

// Splits decoded text into lines the way the program's string lists do: CR LF, LF or CR end a line, and
// a line end at the very end adds no empty line. With `dropPartial` the unterminated last piece is left
// out (it may be cut short by a read error).
QStringList splitLines(const QString& text, bool dropPartial)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(text.mid(start, i - start));
        // Swallows the LF of a CR LF pair, which would otherwise end a second, empty line: "a", CR
        // LF, CR LF, "b" gives "a", "" and "b".
        if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    // start equals n when the text is empty or closes with a line end, so an empty file gives no
    // lines at all.
    if (start < n && !dropPartial)
        lines.append(text.mid(start));
    return lines;
}

QString decodeTextFile(const QByteArray& data)
{
    // The byte-order mark is looked for first because UTF-16 data with a mark is not valid UTF-8
    // and would fall through to the ANSI decoding below.
    if (const auto bom = QStringConverter::encodingForData(data); bom.has_value()) {
        QStringDecoder decoder(*bom);  // skips the byte-order mark
        return decoder.decode(data);
    }
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    // Storing into a QString makes the decoder run now; decode() returns a deferred object, and
    // hasError() tells nothing until it has been converted.
    QString text = utf8.decode(data);
    if (!utf8.hasError())
        return text;
    return platform::AnsiCodec::system().decode(data);
}

}  // namespace

// ---- Ini files ----

QString ReadIniString(const QString& path, const QString& section, const QString& key)
{
    // An absent key and a key with an empty value both come back empty; IniKeyExists tells them
    // apart.
    return platform::IniFile(path).readString(section, key, QString());
}

QString LoadIniString(const QString& path, const QString& section, const QString& key)
{
    return ReadIniString(path, section, key);
}

bool WriteIniString(const QString& path, const QString& section, const QString& key, const QString& value)
{
    platform::IniFile ini(path);
    if (ini.writeString(section, key, value))
        return true;
    qCWarning(lcFunction) << "cannot write" << section << key << "to" << path;
    return false;
}

bool SaveIniString(const QString& path, const QString& section, const QString& key, const QString& value)
{
    return WriteIniString(path, section, key, value);
}

QString ExeDirIniPath(const QString& fileName)
{
    QString name = fileName;
    name.replace(u'\\', u'/');
    QString dir = LanguageDir.isEmpty() ? platform::exeDir() : LanguageDir;
    // Folder and name are joined by plain concatenation at the end, so the slash has to be there.
    if (!dir.endsWith(u'/'))
        dir += u'/';
    // The language folder is normally the program folder: then the "beside the program" rule decides,
    // so that a read-only installation still keeps what the program writes.
    const QString exe = platform::exeDir();
    // cleanPath matches different spellings of one folder, such as with and without a trailing
    // slash; canonicalFilePath also resolves symbolic links, but gives an empty text for a folder
    // that does not exist.
    if (QDir::cleanPath(dir) == QDir::cleanPath(exe)
        || QFileInfo(dir).canonicalFilePath() == QFileInfo(exe).canonicalFilePath())
        return platform::besideProgramPath(name);
    return dir + name;
}

bool WriteExeDirIniString(const QString& fileName, const QString& section, const QString& key,
                          const QString& value)
{
    return WriteIniString(ExeDirIniPath(fileName), section, key, value);
}

bool IniKeyExists(const QString& path, const QString& section, const QString& key)
{
    return platform::IniFile(path).keyExists(section, key, Qt::CaseSensitive);
}

// ---- Lists and splitting ----

int FindItemByText(const QStringList& items, const QString& text)
{
    const QString wanted = asciiLower(text);
    for (qsizetype i = 0; i < items.size(); ++i)
        if (asciiLower(items[i]) == wanted)
            return static_cast<int>(i);
    return -1;
}

QStringList LoadTextFileLines(const QString& path)
{
    QFile file(path);
    // A missing file returns without a warning; one that exists but cannot be opened is logged.
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcFunction) << "cannot open" << path << file.errorString();
        return {};
    }
    QByteArray data;
    bool cut = false;
    char block[65536];
    for (;;) {
        const qint64 got = file.read(block, sizeof block);
        if (got < 0) {
            qCWarning(lcFunction) << "read error in" << path << file.errorString();
            cut = true;
            break;
        }
        if (got == 0)
            break;
        // Tested before appending, so data never grows past the limit: only the bytes that still
        // fit are taken from this block. A file of exactly kMaxTextFileBytes is read whole and not
        // marked as cut.
        if (data.size() + got > kMaxTextFileBytes) {
            qCWarning(lcFunction) << "text file" << path << "is larger than" << kMaxTextFileBytes
                                  << "bytes; only its first lines are used";
            data.append(block, kMaxTextFileBytes - data.size());
            cut = true;
            break;
        }
        data.append(block, got);
    }
    return splitLines(decodeTextFile(data), cut);
}

QStringList SplitText(const QString& text, QChar separator)
{
    return text.split(separator, Qt::KeepEmptyParts);
}

void SplitTextToStrings(const QString& text, QChar separator, QStringList& list)
{
    list.clear();
    list.append(SplitText(text, separator));
}

// ---- Texts, bytes and hexadecimal digits ----

void TextToHexDump(const QString& text, QString& inout)
{
    // The width of 2 is a minimum, so codes above FF take three or four digits: "A中" appends "41
    // 4E2D ". A character outside the 16-bit range appears as its two surrogates.
    for (const QChar c : text)
        inout += QStringLiteral("%1 ").arg(static_cast<uint>(c.unicode()), 2, 16, QLatin1Char('0')).toUpper();
}

bool TextToBytes(const QString& text, QByteArray& out, const platform::AnsiCodec& codec)
{
    if (text.isEmpty())
        return false;
    std::optional<QByteArray> bytes = codec.encode(text);
    if (!bytes) {
        qCWarning(lcFunction) << "text does not convert to code page" << codec.codePage();
        return false;
    }
    out = std::move(*bytes);
    return true;
}

void BytesToHexText(QByteArrayView bytes, QString& inout)
{
    BytesToHexTextN(bytes, bytes.size(), inout);
}

bool BytesToHexTextN(QByteArrayView bytes, qsizetype n, QString& inout)
{
    if (n < 0 || n > bytes.size())
        return false;
    // Each byte adds three characters, two digits and a blank, so 4 bytes add 12.
    inout.reserve(inout.size() + 3 * n);
    for (qsizetype i = 0; i < n; ++i) {
        inout += hexByte(static_cast<unsigned char>(bytes[i]));
        inout += u' ';
    }
    return true;
}

void BytesToTextUntilControl(QByteArrayView bytes, QString& inout)
{
    for (const char b : bytes) {
        // Where char is signed, bytes from 0x80 up would be negative without this cast and would
        // end the text as if they were control characters.
        const auto v = static_cast<unsigned char>(b);
        if (v <= 32)
            break;
        inout += QChar(v);
    }
}

bool ReadFileToBytes(const QString& path, QByteArray& out, QString* error)
{
    // Each failure leaves through this lambda, so the log and the caller get the same reason. out
    // is still untouched then, because data moves into it only after the last read.
    auto fail = [&](const QString& why) {
        qCWarning(lcFunction).noquote() << why;
        if (error)
            *error = why;
        return false;
    };
    QFile file(path);
    if (!file.exists())
        return fail(QStringLiteral("file not found: %1").arg(path));
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot open %1: %2").arg(path, file.errorString()));
    const QString tooLarge = QStringLiteral("file %1 is larger than %2 bytes").arg(path).arg(kMaxReadFileBytes);
    // An early refusal that saves reading a large file. Sequential devices have no usable size, so
    // for them the limit is kept by the test in the loop.
    if (!file.isSequential() && file.size() > kMaxReadFileBytes)
        return fail(tooLarge);
    QByteArray data;
    if (!file.isSequential())
        data.reserve(file.size());
    // Reads until the end rather than trusting the size, so a file that grows or a device file cannot
    // run past the limit.
    char block[65536];
    for (;;) {
        const qint64 got = file.read(block, sizeof block);
        if (got < 0)
            return fail(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
        if (got == 0)
            break;
        // An oversized file is refused as a whole, whereas LoadTextFileLines keeps the part that
        // fits. Exactly kMaxReadFileBytes is still accepted.
        if (data.size() + got > kMaxReadFileBytes)
            return fail(tooLarge);
        data.append(block, got);
    }
    out = std::move(data);
    // Clears the reason left from an earlier failed call that used the same string.
    if (error)
        error->clear();
    return true;
}

std::int32_t HexTextToInt(const QString& text)
{
    // Trimmed of blanks and control characters at both ends; a-f count like A-F (the text is upper-cased
    // for A to Z only, so every other character keeps exactly one digit place).
    qsizetype begin = 0;
    qsizetype end = text.size();
    // The begin < end test stops the scan on a text made only of blanks; the result is then 0.
    while (begin < end && text[begin].unicode() <= 32)
        ++begin;
    while (end > begin && text[end - 1].unicode() <= 32)
        --end;
    std::uint32_t result = 0;
    for (qsizetype i = begin; i < end; ++i) {
        // "1G2" goes 1, then 1 * 16 + 0 = 16, then 16 * 16 + 2 = 258 (0x102). With more than eight
        // digits the leading ones are shifted out: "123456789" gives 0x23456789.
        const int d = HexDigitValue(text[i]);
        // The same as adding digit * 16^(characters to its right), wrapping at 32 bits.
        result = result * 16u + static_cast<std::uint32_t>(d < 0 ? 0 : d);
    }
    return static_cast<std::int32_t>(result);
}

std::optional<std::int32_t> HexToInt(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    std::uint64_t value = 0;
    for (const QChar c : text) {
        const int d = HexDigitValue(c);
        if (d < 0)
            return std::nullopt;
        value = value * 16u + static_cast<std::uint64_t>(d);
        // Testing after each digit keeps value within 32 bits before the next multiplication, so
        // the 64-bit sum cannot overflow. Leading zeros do no harm, however many, while
        // "100000000" is refused.
        if (value > 0xFFFFFFFFull)
            return std::nullopt;
    }
    // Going through the unsigned 32-bit type keeps the bit pattern: "FFFFFFFE" gives -2.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

QString IntToHex2(std::int64_t value)
{
    // Negative values keep only their low 32 bits, so -1 gives "FFFFFFFF" rather than sixteen
    // digits. Values from 0 up keep all their digits, even beyond 32 bits.
    const std::uint64_t bits = value < 0 ? static_cast<std::uint32_t>(value) : static_cast<std::uint64_t>(value);
    return QStringLiteral("%1").arg(bits, 2, 16, QLatin1Char('0')).toUpper();
}

std::optional<QByteArray> TextToAnsi(const QString& text, const platform::AnsiCodec& codec)
{
    return codec.encode(text);
}

QString AnsiToText(QByteArrayView ansi, const platform::AnsiCodec& codec)
{
    return codec.decode(ansi.toByteArray());
}

qsizetype AnsiLength(const QString& text, const platform::AnsiCodec& codec)
{
    if (std::optional<QByteArray> bytes = codec.encode(text))
        return bytes->size();
    return codec.encodeLossy(text).size();
}

bool TextToAnsiBuffer(const QString& text, std::span<char> buffer, qsizetype length,
                      const platform::AnsiCodec& codec)
{
    // The sign test must come first: as an unsigned size, -1 plus 1 wraps to 0 and would pass the
    // comparison.
    if (length < 0 || static_cast<std::size_t>(length) + 1 > buffer.size())
        return false;
    const std::optional<QByteArray> bytes = codec.encode(text);
    if (!bytes || bytes->size() > length + 1)
        return false;
    // Clearing the whole field before the copy removes leftovers of a longer earlier text: with
    // length 4, "ABC" becomes 41 42 43 00 00. Bytes beyond length + 1 are not touched.
    std::fill_n(buffer.begin(), length + 1, '\0');
    if (!bytes->isEmpty())
        std::memcpy(buffer.data(), bytes->constData(), static_cast<std::size_t>(bytes->size()));
    return true;
}

bool TextToAnsiBuffer(const QString& text, QByteArray& buffer, qsizetype length,
                      const platform::AnsiCodec& codec)
{
    // The array is not enlarged here, so the caller must size it to at least length + 1 bytes
    // beforehand.
    if (length < 0 || length + 1 > buffer.size())
        return false;
    return TextToAnsiBuffer(text, std::span<char>(buffer.data(), static_cast<std::size_t>(buffer.size())),
                            length, codec);
}

QString AnsiBufferToText(QByteArrayView buffer, qsizetype count, const platform::AnsiCodec& codec)
{
    // A negative count gives an empty range. Zero bytes do not end the range; the codec receives
    // all n bytes.
    const qsizetype n = std::clamp<qsizetype>(count, 0, buffer.size());
    return codec.decode(buffer.first(n).toByteArray());
}

void AnsiTextToBytes(QByteArrayView ansi, QByteArray& out)
{
    out = ansi.toByteArray();
}

QString TextDropLineBreaks(const QString& text, const platform::AnsiCodec& codec)
{
    // Works on encoded bytes, so a double-byte character becomes two characters: in code page 936,
    // "中" (D6 D0) gives U+00D6 and U+00D0.
    QString out;
    for (const char b : codec.encodeLossy(text))
        if (b != '\r' && b != '\n')
            out += QChar(static_cast<unsigned char>(b));
    return out;
}

QString ReplaceFirst(QString text, QStringView pattern, const QString& value)
{
    // indexOf finds an empty pattern at position 0, which would put value in front of the text.
    if (pattern.isEmpty())
        return text;
    const qsizetype at = text.indexOf(pattern);
    if (at >= 0)
        text.replace(at, pattern.size(), value);
    return text;
}

QString PadRight(const QString& text, qsizetype minLength, const QString& pad)
{
    // An empty pad would never lengthen the text, and the loop below would not end.
    if (pad.isEmpty())
        return text;
    QString out = text;
    // Whole pads are appended, so a longer pad can overshoot: "ab" with minLength 5 and pad "xy"
    // becomes "abxyxy", 6 characters.
    while (out.size() < minLength)
        out += pad;
    return out;
}

// ---- Checks, lists, identifiers and formatting ----

bool IsInCommaList(const QString& item, const QString& list)
{
    // The framing commas prevent partial matches: "1" is not found in ",10,". They also mean the
    // list itself must begin and end with a comma, as "b" is found in ",a,b," but not in "a,b".
    return list.contains(u',' + item + u',', Qt::CaseSensitive);
}

bool FindInCommaList(const QString& item, const QString& list, QString& outList, QString& outItem)
{
    // Both outputs are filled whether or not the item is found.
    outList = list;
    outItem = item;
    return IsInCommaList(item, list);
}

bool IsPrintableAsciiOrBackspace(QChar c)
{
    const char16_t u = c.unicode();
    return u == 8 || (u >= 32 && u <= 127);
}

bool IsRefusedFileNameChar(QChar c)
{
    const char16_t u = c.unicode();
    if (u <= 0x20 || u > 0x7E)  // blank, control characters, DEL and everything outside ASCII
        return true;
    return u == u'"' || u == u',' || u == u';' || u == u'/' || u == u'\\';
}

QString CheckAsciiFileName(const QString& fileName)
{
    // An empty name passes, since the loop finds nothing to refuse.
    for (const QChar c : fileName)
        if (IsRefusedFileNameChar(c))
            return core::langText(QStringLiteral("msgASCIIFileName"));
    return QString();
}

// The text with ".10" appended is read as a floating-point number in the current locale and formatted
// with thousands separators and two decimals; the decimal separator and the two digits are cut off.
// When that reading fails (a locale whose decimal separator is not "."), the trimmed text is accepted as
// it is when it is a 64-bit integer; otherwise the result is empty and both messages are reported.
QString FormatThousands(const QString& decimalText, QString& errorText)
{
    errorText.clear();
    QLocale locale;
    // In English, "1,234" is thus refused here instead of being read as 1234; it fails the integer
    // reading further down too, so the result is empty.
    locale.setNumberOptions(locale.numberOptions() | QLocale::RejectGroupSeparator);
    const QString floatText = decimalText + QStringLiteral(".10");
    bool ok = false;
    const double value = locale.toDouble(floatText.trimmed(), &ok);
    if (ok) {
        // In English, "1234567" was read as 1234567.10 and becomes "1,234,567.10"; dropping the
        // last three characters leaves "1,234,567".
        const QString formatted = QLocale().toString(value, 'f', 2);
        return formatted.left(std::max<qsizetype>(0, formatted.size() - 3));
    }
    errorText = QStringLiteral("'%1' is not a valid floating point value").arg(floatText)
                + QStringLiteral("(ERRNO:20210507_182601)");
    bool intOk = false;
    decimalText.trimmed().toLongLong(&intOk, 10);
    if (intOk) {
        // The floating-point message was already stored, so it must go before the integer text is
        // returned as a success.
        errorText.clear();
        return decimalText.trimmed();
    }
    errorText = errorText + u' ' + QStringLiteral("'%1' is not a valid integer value").arg(decimalText)
                + QStringLiteral("(ERRNO:20210507_182602)");
    return QString();
}

QString NewGuidHex32()
{
    return QUuid::createUuid().toString(QUuid::Id128).toUpper();
}

std::int64_t TimeBasedRandomId()
{
    static std::mutex mutex;
    static std::int64_t last = 0;
    static bool haveLast = false;

    const QDateTime now = QDateTime::currentDateTime();
    const QDate d = now.date();
    const QTime t = now.time();
    // Computed in 32 bits (wrapping), then widened with its sign.
    std::uint32_t v = static_cast<std::uint32_t>(d.year() - 1990);
    // Each step multiplies by the size of the next smaller unit and adds it. With 34 years, month
    // 3, day 5 and 01:02:03, v runs 411, 12746, 305905, 18354302 and 1101258123.
    v = v * 12u + static_cast<std::uint32_t>(d.month());
    v = v * 31u + static_cast<std::uint32_t>(d.day());
    v = v * 24u + static_cast<std::uint32_t>(t.hour());
    v = v * 60u + static_cast<std::uint32_t>(t.minute());
    v = v * 60u + static_cast<std::uint32_t>(t.second());
    v += QRandomGenerator::global()->bounded(999999u);  // 0 .. 999998
    std::int64_t id = static_cast<std::int32_t>(v);

    // The comparison and the update of last must happen under one lock, or two threads could both
    // return the same last + 1.
    std::lock_guard lock(mutex);
    // The random part can outweigh the seconds between two calls, so a later call may draw a
    // smaller id; it then gets last + 1. haveLast lets the first id through even when it is
    // negative.
    if (haveLast && id <= last)
        id = last + 1;
    last = id;
    haveLast = true;
    return id;
}

// ---- Files ----

bool WriteTextFile(const QString& path, const QString& text)
{
    // The line end is added even when the text already closes with one, which then leaves an empty
    // line at the end of the file.
    const QByteArray bytes = (text + u'\n').toUtf8();
    QString error;
    if (!platform::writeFileAtomically(path, bytes, &error)) {
        qCWarning(lcFunction).noquote() << error;
        return false;
    }
    return true;
}

bool CreateEmptyFileIfMissing(const QString& path)
{
    if (QFileInfo::exists(path))
        return true;
    QFile file(path);
    // NewOnly: never truncate a file that appeared meanwhile.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) && !QFileInfo::exists(path)) {
        qCWarning(lcFunction) << "cannot create" << path << file.errorString();
        return false;
    }
    // Also reached when open failed because the file had appeared after the first check.
    return true;
}

int HexDigitValue(QChar c)
{
    // Both letter cases give the same value: 'c' is 99 - 97 + 10 = 12. Callers treat -1
    // differently: HexTextToInt counts it as digit 0, HexToInt rejects the whole text.
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    return -1;
}
