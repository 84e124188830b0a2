// Shared helper routines on widgets: combo boxes, list boxes and the language font.
#include "core/mdlFunctionUi.h"

#include "core/mdlFunction.h"
#include "core/mdlGlobal.h"
#include "core/text_provider.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLoggingCategory>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTextEdit>

Q_LOGGING_CATEGORY(lcFunctionUi, "core.function.ui")

namespace {

QStringList comboItems(const QComboBox* combo)
{
    QStringList items;
    items.reserve(combo->count());
    for (int i = 0; i < combo->count(); ++i)
        items.append(combo->itemText(i));
    return items;
}

// The kinds of children that take the language font. QLabel is a QFrame too, so labels are decided
// before the frame rule and "lblUnit" keeps its own font.
bool takesLanguageFont(const QWidget* w)
{
    if (qobject_cast<const QLabel*>(w))
        return w->objectName() != QLatin1String("lblUnit");
    if (qobject_cast<const QPushButton*>(w) || qobject_cast<const QRadioButton*>(w)
        || qobject_cast<const QCheckBox*>(w) || qobject_cast<const QGroupBox*>(w)
        || qobject_cast<const QLineEdit*>(w) || qobject_cast<const QTabWidget*>(w)
        || qobject_cast<const QComboBox*>(w) || qobject_cast<const QTextEdit*>(w)
        || qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QAbstractItemView*>(w))
        return true;
    // Panels: plain frames and plain container widgets.
    const QMetaObject* mo = w->metaObject();
    return mo == &QFrame::staticMetaObject || mo == &QWidget::staticMetaObject;
}

QFont languageFontOf(const QWidget* w, const QString& family, int size)
{
    QFont font = w->font();
    if (!family.isEmpty())
        font.setFamily(family);
    if (size > 0)
        font.setPointSize(size);
    else if (size < 0)
        font.setPixelSize(-size);
    return font;
}

void setLanguageFont(QWidget* w, const QString& family, int size)
{
    w->setFont(languageFontOf(w, family, size));
}

}  // namespace

void SelectComboItemByText(QComboBox* combo, const QString& text)
{
    TrySelectComboItemByText(combo, text);
}

bool TrySelectComboItemByText(QComboBox* combo, const QString& text)
{
    if (combo == nullptr)
        return false;
    const int index = FindComboItemByText(combo, text);
    combo->setCurrentIndex(index >= 0 ? index : 0);
    return index >= 0;
}

int FindComboItemByText(const QComboBox* combo, const QString& text)
{
    return combo == nullptr ? -1 : FindItemByText(comboItems(combo), text);
}

bool SelectComboItemIfMatched(QComboBox* combo, const QString& text)
{
    const int index = FindComboItemByText(combo, text);
    if (index < 0)
        return false;
    combo->setCurrentIndex(index);
    return true;
}

void FillComboFromList(QComboBox* combo, const QString& text)
{
    if (combo == nullptr)
        return;
    combo->clear();
    const QString list = text.isEmpty() ? core::langText(QStringLiteral("cbbLanguageList")) : text;
    combo->addItems(SplitText(list, u','));
}

QString JoinListBoxItems(const QListWidget* list, QChar separator)
{
    QString out;
    if (list == nullptr)
        return out;
    for (int i = 0; i < list->count(); ++i) {
        if (i > 0)
            out += separator;
        out += list->item(i)->text();
    }
    return out;
}

bool ApplyLanguageFont(QWidget* form)
{
    if (form == nullptr)
        return false;
    bool sizeOk = false;
    bool charsetOk = false;
    const int size = LangFontSize.trimmed().toInt(&sizeOk);
    LangFontCharset.trimmed().toInt(&charsetOk);
    if (!sizeOk || !charsetOk) {
        qCWarning(lcFunctionUi) << "language font not applied: size" << LangFontSize << "or character set"
                                << LangFontCharset << "is not a number";
        return false;
    }
    setLanguageFont(form, LangFontName, size);
    // A child that shows the language font already (it takes the form's) is left as it is: setting it
    // again would send every widget below it a font change once more, for the same font.
    const QList<QWidget*> children = form->findChildren<QWidget*>();
    for (QWidget* w : children) {
        if (!takesLanguageFont(w))
            continue;
        const QFont font = languageFontOf(w, LangFontName, size);
        if (w->font() != font)
            w->setFont(font);
    }
    return true;
}
