// Windows language id of a locale, as the system default language id the program starts from.
#pragma once

#include <QString>
#include <cstdint>

namespace platform {

// Windows language id used when a locale is not in the table (and for "C"/"POSIX"): English (US).
inline constexpr std::uint16_t kDefaultLanguageId = 1033;

// The parts of a locale name such as "zh_CN.UTF-8@euro", "zh-Hant-TW" or "es_419": language in lower
// case, script in lower case ("hant") and territory in upper case, each empty when absent. A Chinese
// name without a territory gets TW for the traditional script, else CN. Empty language for a blank name.
struct LocaleParts {
    QString language;
    QString script;
    QString territory;
};
LocaleParts splitLocaleName(const QString& localeName);

// Windows language id for a locale name such as "zh_CN", "es-MX" or "pt_BR.UTF-8".
std::uint16_t languageIdForLocale(const QString& localeName);

// Windows language id of the system locale (QLocale::system()).
std::uint16_t systemLanguageId();

}  // namespace platform
