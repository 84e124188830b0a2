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

std::unique_ptr<QTranslator>& installed()
{
    static std::unique_ptr<QTranslator> translator;
    return translator;
}

} // namespace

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
