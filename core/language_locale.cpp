// The Qt locale of each interface language, and numbers written as the interface language writes them.
#include "core/language_locale.h"

#include "core/mdlGlobal.h"

#include <QLocale>

namespace
{

// Windows language ids of the language files, ordered by id.
struct LanguageLocale {
    const char* id;
    const char* locale;
};
constexpr LanguageLocale kLanguageLocales[] = {
    {.id = "1028", .locale = "zh_TW"}, {.id = "1033", .locale = "en"},    {.id = "1034", .locale = "es"},
    {.id = "1036", .locale = "fr"},    {.id = "1041", .locale = "ja"},    {.id = "1046", .locale = "pt_BR"},
    {.id = "1049", .locale = "ru"},    {.id = "2052", .locale = "zh_CN"}, {.id = "2070", .locale = "pt_PT"},
    {.id = "3076", .locale = "zh_HK"}, {.id = "5124", .locale = "zh_MO"},
};

} // namespace

QString QtLocaleOfLanguageId(const QString& languageId)
{
    const QString id = languageId.trimmed();
    for (const LanguageLocale& l : kLanguageLocales) {
        if (id == QLatin1String(l.id))
            return QLatin1String(l.locale);
    }
    return QString();
}

QString GroupedCountInLanguage(std::int64_t count)
{
    const QString locale = QtLocaleOfLanguageId(CurLanguageId);
    return (locale.isEmpty() ? QLocale() : QLocale(locale)).toString(qlonglong(count));
}
