// Qt's own texts (standard dialog buttons, context menus) in the interface language: qtbase_<locale>.qm.
#pragma once

#include <QString>

// The Qt locale name of a Windows language id ("2052" -> "zh_CN", "1033" -> "en"); empty when unknown.
QString QtLocaleOfLanguageId(const QString& languageId);

// Replaces the Qt translation installed before by the one of the language (from `folder`; empty: Qt's
// own translations folder). English needs none. False when the language has a locale but no
// translation file was found there (Qt's texts then stay English).
bool InstallQtTranslations(const QString& languageId, const QString& folder = QString());
