// Locale name to Windows language id, from one table.
#include "platform/system_language.h"

#include <QLocale>
#include <QRegularExpression>
#include <QStringList>

namespace platform {
namespace {

struct LanguageIdRow {
    const char* language;   // ISO 639 code, lower case
    const char* territory;  // ISO 3166 code or UN M.49 number; nullptr matches any territory
    // For example, 2058 for es/MX is 10 + (2 << 10), and 1028 for zh/TW is 4 + (1 << 10).
    std::uint16_t id;       // Windows language id (primary language | sublanguage << 10)
};

// Ordering rule: rows of one language with a territory come before that language's catch-all row;
// the first matching row wins. Spanish uses the real per-country ids (primary language 0x0A).
constexpr LanguageIdRow kLanguageIds[] = {
    {.language = "zh", .territory = "CN", .id = 2052},
    {.language = "zh", .territory = "TW", .id = 1028},
    {.language = "zh", .territory = "HK", .id = 3076},
    {.language = "zh", .territory = "MO", .id = 5124},
    {.language = "zh", .territory = "SG", .id = 4100},
    {.language = "zh", .territory = nullptr, .id = 2052},
    {.language = "en", .territory = nullptr, .id = 1033},
    {.language = "es", .territory = "ES", .id = 1034},
    {.language = "es", .territory = "MX", .id = 2058},
    {.language = "es", .territory = "GT", .id = 4106},
    {.language = "es", .territory = "CR", .id = 5130},
    {.language = "es", .territory = "PA", .id = 6154},
    {.language = "es", .territory = "DO", .id = 7178},
    {.language = "es", .territory = "VE", .id = 8202},
    {.language = "es", .territory = "CO", .id = 9226},
    {.language = "es", .territory = "PE", .id = 10250},
    {.language = "es", .territory = "AR", .id = 11274},
    {.language = "es", .territory = "EC", .id = 12298},
    {.language = "es", .territory = "CL", .id = 13322},
    {.language = "es", .territory = "UY", .id = 14346},
    {.language = "es", .territory = "PY", .id = 15370},
    {.language = "es", .territory = "BO", .id = 16394},
    {.language = "es", .territory = "SV", .id = 17418},
    {.language = "es", .territory = "HN", .id = 18442},
    {.language = "es", .territory = "NI", .id = 19466},
    {.language = "es", .territory = "PR", .id = 20490},
    {.language = "es", .territory = "US", .id = 21514},
    {.language = "es", .territory = "419", .id = 22538},
    {.language = "es", .territory = "CU", .id = 23562},
    {.language = "es", .territory = nullptr, .id = 1034},
    {.language = "ru", .territory = nullptr, .id = 1049},
    {.language = "ja", .territory = nullptr, .id = 1041},
    {.language = "fr", .territory = nullptr, .id = 1036},
    {.language = "pt", .territory = "PT", .id = 2070},
    {.language = "pt", .territory = nullptr, .id = 1046},
    {.language = "de", .territory = nullptr, .id = 1031},
    {.language = "it", .territory = nullptr, .id = 1040},
    {.language = "ko", .territory = nullptr, .id = 1042},
    {.language = "nl", .territory = nullptr, .id = 1043},
    {.language = "pl", .territory = nullptr, .id = 1045},
    {.language = "tr", .territory = nullptr, .id = 1055},
    {.language = "uk", .territory = nullptr, .id = 1058},
};

}  // namespace

// Cuts off the encoding and modifier, splits the rest, and sorts the parts after the language by
// length. "zh-Hant-TW" gives "zh", "hant" and "TW"; "zh_CN.UTF-8@euro" is first cut to "zh_CN".
LocaleParts splitLocaleName(const QString& localeName)
{
    LocaleParts out;
    QString base = localeName.trimmed();
    // This must come before the split, since the hyphen in "UTF-8" would otherwise produce extra
    // parts that overwrite the territory.
    const qsizetype cut = base.indexOf(QRegularExpression(QStringLiteral("[.@]")));
    if (cut >= 0)
        base.truncate(cut);
    const QStringList parts = base.split(QRegularExpression(QStringLiteral("[_-]")), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return out;
    out.language = parts.front().toLower();
    for (qsizetype i = 1; i < parts.size(); ++i) {
        // Four characters mean a script and any other length a territory, so "419" in "es_419"
        // counts as a territory. If two parts are of the same kind, the later one wins.
        if (parts[i].size() == 4)
            out.script = parts[i].toLower();
        else
            out.territory = parts[i].toUpper();
    }
    // Runs after all parts are read, so a given territory is kept: "zh-Hant-HK" stays HK, while
    // "zh-Hant" becomes TW and plain "zh" becomes CN.
    if (out.language == u"zh" && out.territory.isEmpty())
        out.territory = out.script == u"hant" ? QStringLiteral("TW") : QStringLiteral("CN");
    return out;
}

std::uint16_t languageIdForLocale(const QString& localeName)
{
    const LocaleParts parts = splitLocaleName(localeName);
    if (parts.language.isEmpty())
        return kDefaultLanguageId;
    const QString& language = parts.language;
    const QString& territory = parts.territory;
    // The scan stops at the first match, so a catch-all row placed above its language's territory
    // rows would hide them. "pt_PT" stops at 2070; "pt_BR" passes that row and takes the catch-all
    // 1046.
    for (const LanguageIdRow& row : kLanguageIds) {
        if (language != QLatin1String(row.language))
            continue;
        // The comparison is case-sensitive and relies on splitLocaleName having put the language
        // in lower case and the territory in upper case.
        if (row.territory == nullptr || territory == QLatin1String(row.territory))
            return row.id;
    }
    // Reached when no row has the language: "C" becomes "c", matches nothing and gives 1033.
    return kDefaultLanguageId;
}

// Asks for the system locale on each call and stores nothing.
std::uint16_t systemLanguageId() { return languageIdForLocale(QLocale::system().name()); }

}  // namespace platform
