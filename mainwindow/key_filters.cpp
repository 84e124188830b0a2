// Key filters of the main window's edits: which typed characters an edit accepts.
#include "mainwindow/key_filters.h"

#include "core/mdlFunction.h"
#include "printer/mdlZumoVar.h"

#include <QEvent>
#include <QKeyEvent>
#include <QObject>
#include <QWidget>

namespace
{

constexpr char16_t kBackspace = 8;
constexpr char16_t kEnter = 13;
constexpr char16_t kDelete = 127;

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

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        const auto* key = static_cast<QKeyEvent*>(event);
        QChar c;
        switch (key->key()) {
        case Qt::Key_Backspace:
            c = QChar(kBackspace);
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            c = QChar(kEnter);
            break;
        case Qt::Key_Delete:
            c = QChar(kDelete);
            break;
        default:
            if (key->text().isEmpty() || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
                return false; // navigation and shortcuts
            c = key->text().at(0);
            if (c.unicode() < 32)
                return false;
        }
        return !KeyAccepted(kind_, c);
    }

private:
    KeyFilterKind kind_;
};

} // namespace

bool KeyAccepted(KeyFilterKind kind, QChar c)
{
    const bool editing = c == QChar(kBackspace) || c == QChar(kEnter) || c == QChar(kDelete);
    switch (kind) {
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

void InstallKeyFilter(QWidget* edit, KeyFilterKind kind)
{
    if (edit == nullptr)
        return;
    edit->installEventFilter(new KeyFilter(edit, kind));
}
