// Qt's own texts (standard dialog buttons, context menus) in the interface language: qtbase_<locale>.qm.
#include "mainwindow/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLoggingCategory>
#include <QTranslator>

#include <memory>

Q_LOGGING_CATEGORY(lcQtTranslations, "mainwindow.qttranslations")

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

std::unique_ptr<QTranslator>& installed()
{
    static std::unique_ptr<QTranslator> translator;
    return translator;
}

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

bool InstallQtTranslations(const QString& languageId, const QString& folder)
{
    if (std::unique_ptr<QTranslator>& old = installed()) {
        QCoreApplication::removeTranslator(old.get());
        old.reset();
    }
    const QString locale = QtLocaleOfLanguageId(languageId);
    if (locale.isEmpty() || locale == QLatin1String("en"))
        return true;
    const QString dir = folder.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : folder;
    auto translator = std::make_unique<QTranslator>();
    // "zh_HK" falls back to "zh" and so on, as QTranslator looks for the shorter names itself.
    if (!translator->load(QStringLiteral("qtbase_") + locale, dir)) {
        qCInfo(lcQtTranslations) << "no Qt translation for" << locale << "in" << dir;
        return false;
    }
    QCoreApplication::installTranslator(translator.get());
    installed() = std::move(translator);
    return true;
}
