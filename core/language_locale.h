// The Qt locale of each interface language, and numbers written as the interface language writes them.
#pragma once

#include <QString>
#include <cstdint>

// The Qt locale name of a Windows language id ("2052" -> "zh_CN", "1033" -> "en"); empty when unknown.
QString QtLocaleOfLanguageId(const QString& languageId);

// A count (bytes) with its thousands grouped as the interface language (CurLanguageId) writes numbers:
// "1 047 552" in Russian, "1,047,552" in English; as the user's locale groups them when the language has
// no locale.
QString GroupedCountInLanguage(std::int64_t count);
