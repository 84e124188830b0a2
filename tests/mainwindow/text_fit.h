// Finds captions that their controls cut off: labels, buttons, check boxes, radio buttons and group titles
// whose text is wider (or, wrapped, taller) than the room the control gives it as it is laid out now, and
// tab bars too narrow for their tabs.
#pragma once

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QTabBar>
#include <QTextDocument>
#include <QToolButton>

#include <algorithm>

namespace text_fit
{

// The text as it is drawn: no mnemonic marks, one entry per line.
inline QStringList drawnLines(QString text)
{
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(u'&');
    text.replace(u'\x01', u'&');
    return text.split(u'\n');
}

inline int widestLine(const QFontMetrics& fm, const QString& text)
{
    int widest = 0;
    for (const QString& line : drawnLines(text))
        widest = std::max(widest, fm.horizontalAdvance(line));
    return widest;
}

// The name a finding is reported under: the object name, or the nearest named parent's.
inline QString nameOf(const QWidget* w)
{
    for (const QObject* o = w; o != nullptr; o = o->parent()) {
        if (!o->objectName().isEmpty())
            return o == w ? o->objectName() : o->objectName() + QStringLiteral("/") + QLatin1String(w->metaObject()->className());
    }
    return QLatin1String(w->metaObject()->className());
}

// Text shown by a label as plain text (rich text and pictures are left out).
inline bool plainLabel(const QLabel* l)
{
    if (l->text().isEmpty() || !l->pixmap().isNull())
        return false;
    return l->textFormat() == Qt::PlainText || (l->textFormat() == Qt::AutoText && !Qt::mightBeRichText(l->text()));
}

// Why the widget's caption does not fit, or an empty text when it does (or the widget shows none).
inline QString clipOf(const QWidget* w)
{
    const QFontMetrics fm = w->fontMetrics();
    if (const auto* l = qobject_cast<const QLabel*>(w)) {
        if (!plainLabel(l))
            return {};
        const QRect room = l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
        const int indent = l->indent() > 0 ? l->indent() : 0;
        if (l->wordWrap()) {
            const QRect need = fm.boundingRect(QRect(0, 0, room.width() - indent, 100000),
                                               int(l->alignment()) | Qt::TextWordWrap, l->text());
            if (need.height() > room.height() + 1 || need.width() > room.width() - indent + 1)
                return QStringLiteral("wrapped text needs %1x%2, has %3x%4")
                    .arg(need.width()).arg(need.height()).arg(room.width() - indent).arg(room.height());
            return {};
        }
        const int need = widestLine(fm, l->text());
        if (need > room.width() - indent)
            return QStringLiteral("text needs %1 px, has %2").arg(need).arg(room.width() - indent);
        return {};
    }
    if (const auto* g = qobject_cast<const QGroupBox*>(w)) {
        if (g->title().isEmpty())
            return {};
        QStyleOptionGroupBox opt;
        opt.initFrom(g);
        opt.text = g->title();
        opt.lineWidth = 1;
        opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        if (g->isCheckable())
            opt.subControls |= QStyle::SC_GroupBoxCheckBox;
        const QRect label = g->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, g);
        const int need = widestLine(fm, g->title());
        if (label.right() > g->rect().right() || need > label.width())
            return QStringLiteral("title needs %1 px, group is %2 px wide").arg(need).arg(g->width());
        return {};
    }
    const auto* b = qobject_cast<const QAbstractButton*>(w);
    if (b == nullptr || b->text().isEmpty())
        return {};
    int room = 0;
    if (const auto* p = qobject_cast<const QPushButton*>(b)) {
        QStyleOptionButton opt;
        opt.initFrom(p);
        opt.text = p->text();
        opt.icon = p->icon();
        opt.iconSize = p->iconSize();
        if (p->isFlat())
            opt.features |= QStyleOptionButton::Flat;
        room = p->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, p).width();
        if (!p->icon().isNull())
            room -= p->iconSize().width() + 4;
    } else if (qobject_cast<const QCheckBox*>(b) != nullptr || qobject_cast<const QRadioButton*>(b) != nullptr) {
        QStyleOptionButton opt;
        opt.initFrom(b);
        opt.text = b->text();
        const bool check = qobject_cast<const QCheckBox*>(b) != nullptr;
        room = b->style()
                   ->subElementRect(check ? QStyle::SE_CheckBoxContents : QStyle::SE_RadioButtonContents, &opt, b)
                   .width();
    } else if (const auto* t = qobject_cast<const QToolButton*>(b)) {
        if (t->toolButtonStyle() == Qt::ToolButtonIconOnly && !t->icon().isNull())
            return {};
        room = t->width() - 2 * t->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, t) / 2 - 2;
    } else {
        return {};
    }
    const int need = widestLine(fm, b->text());
    if (need > room)
        return QStringLiteral("text needs %1 px, has %2").arg(need).arg(room);
    return {};
}

// Every control below `top` (and `top` itself) that is shown and cuts its caption off, one line each:
// "<name> \"<text>\": <why>". A control that sticks out of its parent's area (outside a scroll area) is
// reported too, since the part outside is not drawn.
inline QStringList clippedTexts(QWidget* top)
{
    QStringList found;
    QList<QWidget*> all = top->findChildren<QWidget*>();
    all.prepend(top);
    for (QWidget* w : all) {
        if (w != top && !w->isVisibleTo(top))
            continue;
        // A tab bar whose tabs do not all fit shows scroll arrows and hides some captions.
        if (const auto* bar = qobject_cast<const QTabBar*>(w)) {
            if (bar->count() > 0 && bar->sizeHint().width() > bar->width())
                found << nameOf(w) + QStringLiteral(" \"") + bar->tabText(bar->count() - 1) +
                             QStringLiteral("\": the tabs need %1 px, have %2").arg(bar->sizeHint().width()).arg(bar->width());
            continue;
        }
        QString text;
        if (const auto* l = qobject_cast<const QLabel*>(w))
            text = l->text();
        else if (const auto* g = qobject_cast<const QGroupBox*>(w))
            text = g->title();
        else if (const auto* b = qobject_cast<const QAbstractButton*>(w))
            text = b->text();
        if (text.isEmpty())
            continue;
        QString why = clipOf(w);
        // Cut by the parent: the widget's area reaches past its parent's, unless the parent scrolls.
        const QWidget* parent = w->parentWidget();
        if (why.isEmpty() && w != top && parent != nullptr && !w->isWindow()) {
            const bool scrolled = parent->parentWidget() != nullptr &&
                                  qobject_cast<const QAbstractScrollArea*>(parent->parentWidget()->parentWidget()) != nullptr;
            if (!scrolled && !parent->rect().contains(w->geometry()))
                why = QStringLiteral("reaches outside its parent (%1,%2 %3x%4 in %5x%6)")
                          .arg(w->x()).arg(w->y()).arg(w->width()).arg(w->height())
                          .arg(parent->width()).arg(parent->height());
        }
        if (!why.isEmpty())
            found << nameOf(w) + QStringLiteral(" \"") + text + QStringLiteral("\": ") + why;
    }
    return found;
}

} // namespace text_fit
