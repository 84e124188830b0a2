// Key filters and exit clamps of the main window's edits: which typed characters an edit accepts, and the range it is pulled back into when focus leaves it.
#include "mainwindow/key_filters.h"

#include "core/mdlFunction.h"
#include "printer/mdlZumoVar.h"

#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QObject>
#include <QWidget>

namespace
{

constexpr char16_t kBackspace = 8;
constexpr char16_t kEnter = 13;
constexpr char16_t kDelete = 127;

// Dynamic properties that mark an edit as bound, so that binding twice never stacks two filters.
constexpr char kKeyFilterProperty[] = "puKeyFilter";
constexpr char kExitClampProperty[] = "puExitClamp";

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool wifiNameKey(QChar c)
{
    if (ZumoVar != nullptr && ZumoVar->IsFtnEnabled(QStringLiteral("FTNNo_wlan_WifiNameCode_2")))
        return true;
    if (ZumoVar != nullptr && ZumoVar->IsFtnEnabled(QStringLiteral("FTNNo_wlan_WifiNameCode_1")))
        return IsPrintableAsciiOrBackspace(c);
    return c == QChar(kBackspace) || TZumoVarLists::IsAlphaNumChar(c);
}

class KeyFilter : public QObject
{
public:
    KeyFilter(QObject* parent, KeyFilterKind kind) : QObject(parent), kind_(kind) {}
    void setKind(KeyFilterKind kind) { kind_ = kind; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        const auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Backspace:
            return !KeyAccepted(kind_, QChar(kBackspace));
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return !KeyAccepted(kind_, QChar(kEnter));
        case Qt::Key_Delete:
            // The Delete key removes text and types no character: no filter ever sees it.
            return false;
        default:
            break;
        }
        if (key->text().isEmpty() || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
            return false; // navigation and shortcuts
        const QString text = key->text();
        for (const QChar c : text) {
            if (c.unicode() < 32)
                return false; // Tab and other control keys are not typed text
            if (!KeyAccepted(kind_, c))
                return true;
        }
        return false;
    }

private:
    KeyFilterKind kind_;
};

class ExitClampFilter : public QObject
{
public:
    explicit ExitClampFilter(QLineEdit* edit) : QObject(edit), edit_(edit) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == edit_ && event->type() == QEvent::FocusOut) {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            // The window losing the focus or a menu opening is no exit from the edit.
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
                // The density edit is clamped to 0..30 whatever the command language: a value beyond the
                // language's own range is refused by the checks before writing, with a message, rather
                // than changed silently when the focus moves to the write button.
                const QString clamped = CheckValue(edit_->objectName(), edit_->text());
                if (clamped != edit_->text())
                    edit_->setText(clamped);
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QLineEdit* edit_;
};

} // namespace

// ---- Key filters ----

bool KeyAccepted(KeyFilterKind kind, QChar c)
{
    const bool editing = c == QChar(kBackspace) || c == QChar(kEnter) || c == QChar(kDelete);
    switch (kind) {
    case KeyFilterKind::AlphaNumeric:
        return TZumoVarLists::IsAlphaNumChar(c);
    case KeyFilterKind::SignedNumber:
        return editing || isDigit(c) || c == u'-';
    case KeyFilterKind::UnsignedNumber:
        return editing || isDigit(c);
    case KeyFilterKind::PrintableAscii:
        return IsPrintableAsciiOrBackspace(c);
    case KeyFilterKind::WifiName:
        return wifiNameKey(c);
    }
    return false;
}

std::optional<KeyFilterKind> KeyFilterOfEdit(const QString& edit)
{
    for (const KeyFilterBinding& b : kKeyFilters) {
        if (edit == QLatin1String(b.edit))
            return b.filter;
    }
    return std::nullopt;
}

void InstallKeyFilter(QWidget* edit, KeyFilterKind kind)
{
    if (edit == nullptr)
        return;
    if (auto* bound = edit->property(kKeyFilterProperty).value<QObject*>()) {
        static_cast<KeyFilter*>(bound)->setKind(kind);
        return;
    }
    auto* filter = new KeyFilter(edit, kind);
    edit->installEventFilter(filter);
    edit->setProperty(kKeyFilterProperty, QVariant::fromValue<QObject*>(filter));
}

// ---- Exit clamps ----

std::optional<ExitClamp> ExitClampOfEdit(const QString& edit, const DensityRange& density)
{
    for (const ExitClamp& c : kExitClamps) {
        if (edit != QLatin1String(c.edit))
            continue;
        ExitClamp clamp = c;
        if (edit == QLatin1String("txtDensity")) {
            clamp.min = density.min;
            clamp.max = density.max;
        }
        return clamp;
    }
    return std::nullopt;
}

QString CheckValue(const QString& edit, const QString& value, const DensityRange& density)
{
    const std::optional<ExitClamp> clamp = ExitClampOfEdit(edit, density);
    if (!clamp)
        return value;
    if (value.trimmed().isEmpty())
        return QStringLiteral("0");

    bool aboveMax = false;
    bool belowMin = false;
    if (clamp->fraction) {
        const std::optional<DecimalNumber> n = ParseDecimalNumber(value);
        if (!n)
            return value;
        aboveMax = n->compare(clamp->max) > 0;
        belowMin = n->compare(clamp->min) < 0;
    } else {
        const std::optional<qint32> n = ParseWholeNumber(value);
        if (!n)
            return value;
        aboveMax = *n > clamp->max;
        belowMin = *n < clamp->min;
    }
    if (aboveMax)
        return QString::number(clamp->max);
    if (belowMin)
        return QString::number(clamp->min);
    return value;
}

void InstallExitClamp(QWidget* edit)
{
    auto* line = qobject_cast<QLineEdit*>(edit);
    if (line == nullptr || !ExitClampOfEdit(line->objectName()) || line->property(kExitClampProperty).toBool())
        return;
    line->installEventFilter(new ExitClampFilter(line));
    line->setProperty(kExitClampProperty, true);
}

QStringList InstallEditRules(QObject* root)
{
    QStringList bound;
    if (root == nullptr)
        return bound;
    // One pass over the tree; each rule then takes the edits of its name in the order findChildren gives.
    const QList<QLineEdit*> edits = root->findChildren<QLineEdit*>();
    const auto named = [&edits](const char* name) {
        QList<QLineEdit*> out;
        for (QLineEdit* edit : edits) {
            if (edit->objectName() == QLatin1String(name))
                out << edit;
        }
        return out;
    };
    for (const KeyFilterBinding& b : kKeyFilters) {
        for (QLineEdit* edit : named(b.edit)) {
            if (edit->property(kKeyFilterProperty).isValid())
                continue;
            InstallKeyFilter(edit, b.filter);
            bound << edit->objectName();
        }
    }
    for (const ExitClamp& c : kExitClamps) {
        for (QLineEdit* edit : named(c.edit)) {
            if (edit->property(kExitClampProperty).toBool())
                continue;
            InstallExitClamp(edit);
            bound << edit->objectName();
        }
    }
    return bound;
}
