// The printer code page over glibc iconv: lossless encoding or refusal, tolerant decoding.
#include "platform/ansi_codec.h"
#include "platform/system_language.h"

#include <QLocale>
#include <QRegularExpression>
#include <QLoggingCategory>
#include <algorithm>
#include <cerrno>
#include <iconv.h>

Q_LOGGING_CATEGORY(lcCodec, "platform.codec")

namespace platform {
namespace {

// One iconv descriptor per conversion, so codecs can be shared between threads without a lock.
class Iconv {
public:
    Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Iconv()
    {
        if (ok())
            iconv_close(cd_);
    }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;
    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return cd_; }

private:
    iconv_t cd_;
};

enum class OnError { Fail, Replace };

// Converts `in` with `cd`. On a byte sequence that cannot be converted: Fail gives nothing, Replace
// appends `replacement` and skips `skip(remaining)` input bytes. An irreversible conversion counts as
// a failure in Fail mode.
template <typename Skip>
std::optional<QByteArray> convert(iconv_t cd, const QByteArray& in, OnError mode,
                                  const QByteArray& replacement, Skip skip)
{
    QByteArray out;
    char buf[4096];
    char* inPtr = const_cast<char*>(in.constData());
    size_t inLeft = static_cast<size_t>(in.size());
    iconv(cd, nullptr, nullptr, nullptr, nullptr);  // initial shift state
    for (;;) {
        char* outPtr = buf;
        size_t outLeft = sizeof buf;
        const bool flushing = inLeft == 0;  // last call: write any closing shift sequence
        const size_t r = flushing ? iconv(cd, nullptr, nullptr, &outPtr, &outLeft)
                                  : iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        const int err = errno;
        out.append(buf, static_cast<qsizetype>(outPtr - buf));
        if (r != static_cast<size_t>(-1)) {
            if (r > 0 && mode == OnError::Fail)
                return std::nullopt;  // iconv replaced something silently
            if (flushing)
                return out;
            continue;
        }
        if (err == E2BIG)
            continue;
        if (mode == OnError::Fail || flushing)
            return mode == OnError::Fail ? std::nullopt : std::optional<QByteArray>(out);
        // EILSEQ or EINVAL (a sequence cut off at the end): replace it and go on.
        out += replacement;
        const size_t n = std::min(inLeft, std::max<size_t>(1, skip(inPtr, inLeft)));
        inPtr += n;
        inLeft -= n;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
}

// Length of the UTF-8 sequence starting at p (1 for a stray byte).
size_t utf8SequenceLength(const char* p, size_t left)
{
    const auto c = static_cast<unsigned char>(p[0]);
    size_t n = 1;
    if (c >= 0xF0)
        n = 4;
    else if (c >= 0xE0)
        n = 3;
    else if (c >= 0xC0)
        n = 2;
    return std::min(n, left);
}

bool codePageUsable(const QByteArray& codePage)
{
    Iconv cd(codePage.constData(), "UTF-8");
    return cd.ok();
}

// Windows ANSI code pages by language, with territory exceptions first. Anything not listed is CP1252.
struct LocaleCodePage {
    const char* language;   // ISO 639 code, lower case
    const char* territory;  // ISO 3166 code, upper case; nullptr matches any territory
    const char* codePage;   // iconv name
};

// Ordering rule: entries with a territory before the entry for the whole language; first match wins.
constexpr LocaleCodePage kLocaleCodePages[] = {
    {.language = "zh", .territory = "TW", .codePage = "CP950"},
    {.language = "zh", .territory = "HK", .codePage = "CP950"},
    {.language = "zh", .territory = "MO", .codePage = "CP950"},
    {.language = "zh", .territory = nullptr, .codePage = "CP936"},
    {.language = "ja", .territory = nullptr, .codePage = "CP932"},
    {.language = "ru", .territory = nullptr, .codePage = "CP1251"},
    {.language = "uk", .territory = nullptr, .codePage = "CP1251"},
    {.language = "bg", .territory = nullptr, .codePage = "CP1251"},
};

constexpr const char* kDefaultCodePage = "CP1252";

QByteArray computeSystemCodePage()
{
    const QByteArray forced = qgetenv("PRINTER_CODEPAGE").trimmed().toUpper();
    if (!forced.isEmpty()) {
        if (codePageUsable(forced))
            return forced;
        qCWarning(lcCodec) << "PRINTER_CODEPAGE names an unknown code page, ignored:" << forced;
    }
    QString name = QLocale::system().name();
    if (name.isEmpty() || name == u"C" || name == u"POSIX") {
        for (const char* var : {"LC_ALL", "LC_CTYPE", "LANG"}) {
            const QString v = qEnvironmentVariable(var);
            if (!v.isEmpty()) {
                name = v;
                break;
            }
        }
    }
    return AnsiCodec::codePageForLocale(name);
}

}  // namespace

AnsiCodec::AnsiCodec(QByteArray codePage) : codePage_(std::move(codePage))
{
    if (!codePageUsable(codePage_))
        qCWarning(lcCodec) << "iconv does not know code page" << codePage_;
}

const AnsiCodec& AnsiCodec::system()
{
    static const AnsiCodec codec(computeSystemCodePage());
    return codec;
}

QByteArray AnsiCodec::currentSystemCodePage() { return computeSystemCodePage(); }

QByteArray AnsiCodec::codePageForLocale(const QString& localeName)
{
    const LocaleParts parts = splitLocaleName(localeName);
    if (parts.language.isEmpty())
        return kDefaultCodePage;
    const QString& language = parts.language;
    const QString& territory = parts.territory;
    for (const LocaleCodePage& row : kLocaleCodePages) {
        if (language != QLatin1String(row.language))
            continue;
        if (row.territory == nullptr || territory == QLatin1String(row.territory))
            return row.codePage;
    }
    return kDefaultCodePage;
}

std::optional<QByteArray> AnsiCodec::encode(const QString& text) const
{
    if (text.isEmpty())
        return QByteArray();
    const QByteArray utf8 = text.toUtf8();
    std::optional<QByteArray> bytes;
    {
        Iconv cd(codePage_.constData(), "UTF-8");
        if (!cd.ok()) {
            qCWarning(lcCodec) << "cannot encode: unknown code page" << codePage_;
            return std::nullopt;
        }
        bytes = convert(cd.get(), utf8, OnError::Fail, {}, utf8SequenceLength);
    }
    // The round trip catches what iconv maps without complaint (lone surrogates, best-fit mappings).
    if (!bytes || decode(*bytes) != text)
        return std::nullopt;
    return bytes;
}

QByteArray AnsiCodec::encodeLossy(const QString& text) const
{
    const QByteArray utf8 = text.toUtf8();
    Iconv cd(codePage_.constData(), "UTF-8");
    if (!cd.ok())
        return text.toLatin1();
    return convert(cd.get(), utf8, OnError::Replace, "?", utf8SequenceLength).value_or(QByteArray());
}

QString AnsiCodec::decode(const QByteArray& bytes) const
{
    if (bytes.isEmpty())
        return QString();
    Iconv cd("UTF-8", codePage_.constData());
    if (!cd.ok())
        return QString::fromLatin1(bytes);
    const auto utf8 = convert(cd.get(), bytes, OnError::Replace, "\xEF\xBF\xBD",
                              [](const char*, size_t) -> size_t { return 1; });
    return QString::fromUtf8(utf8.value_or(QByteArray()));
}

}  // namespace platform
