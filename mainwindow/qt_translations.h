// Qt's own texts (standard dialog buttons, context menus) in the interface language: qtbase_<locale>.qm.
#pragma once

#include "core/language_locale.h"

#include <QString>

// Replaces the Qt translation installed before by the one of the language (from `folder`; empty: Qt's
// own translations folder). English needs none. False when the language has a locale but no
// translation file was found there (Qt's texts then stay English).
bool InstallQtTranslations(const QString& languageId, const QString& folder = QString());
