// Finds captions that their controls cut off: labels, buttons, check boxes, radio buttons and group titles
// whose text is wider (or, wrapped, taller) than the room the control gives it as it is laid out now, and
// tab bars too narrow for their tabs; edits and drop-down lists too narrow for their text; labels out of
// the column of their grid, and captions drawn as read-only edit boxes.
#pragma once

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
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
#include <functional>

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


// ---- Edits and drop-down lists ----

// The narrowest edit or drop-down list that still shows a short value, pixels.
constexpr int kNarrowestInput = 60;
// A field whose value a "..." button beside it chooses (a file, a name from a list) shows a name: at least
// this wide, pixels; and the button, showing three dots, no wider than this.
constexpr int kNarrowestChosenField = 200;
constexpr int kWidestChooser = 40;

// The room an edit gives its text, pixels.
inline int editRoom(const QLineEdit* e)
{
    QStyleOptionFrame opt;
    opt.initFrom(e);
    opt.rect = e->rect();
    opt.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, e) : 0;
    opt.midLineWidth = 0;
    opt.state |= QStyle::State_Sunken;
    if (e->isReadOnly())
        opt.state |= QStyle::State_ReadOnly;
    const QRect contents = e->style()->subElementRect(QStyle::SE_LineEditContents, &opt, e).marginsRemoved(e->textMargins());
    return contents.width() - 2 * 2; // the edit keeps two pixels free on either side of its text
}

// The room a drop-down list gives the text of its chosen item, pixels.
inline int comboRoom(const QComboBox* c)
{
    QStyleOptionComboBox opt;
    opt.initFrom(c);
    opt.editable = c->isEditable();
    opt.frame = c->hasFrame();
    opt.subControls = QStyle::SC_All;
    const QRect field = c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c);
    // The list draws its text a pixel in from the field; an editable one's edit keeps two pixels.
    return field.width() - (c->isEditable() ? 4 : 2);
}

// A widget that the user types into or chooses from, as opposed to the parts of one (a drop-down list's or
// spin box's own edit).
inline bool isInput(const QWidget* w)
{
    if (qobject_cast<const QComboBox*>(w) != nullptr || qobject_cast<const QAbstractSpinBox*>(w) != nullptr)
        return true;
    if (qobject_cast<const QLineEdit*>(w) == nullptr)
        return false;
    const QWidget* parent = w->parentWidget();
    return qobject_cast<const QComboBox*>(parent) == nullptr && qobject_cast<const QAbstractSpinBox*>(parent) == nullptr;
}

// Every shown edit and drop-down list below `top` narrower than kNarrowestInput or than its text (an
// edit's text or hint, the widest item of a list), one line each: "<name> \"<text>\": <why>".
inline QStringList narrowInputs(QWidget* top)
{
    QStringList found;
    for (QWidget* w : top->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(top) || !isInput(w) || qobject_cast<const QAbstractSpinBox*>(w) != nullptr)
            continue;
        QString widestText;
        int need = 0;
        int room = 0;
        const QFontMetrics fm = w->fontMetrics();
        if (const auto* e = qobject_cast<const QLineEdit*>(w)) {
            room = editRoom(e);
            const QString shown = e->echoMode() == QLineEdit::Normal ? e->text() : QString();
            for (const QString& text : {shown, e->placeholderText()}) {
                if (fm.horizontalAdvance(text) > need) {
                    need = fm.horizontalAdvance(text);
                    widestText = text;
                }
            }
        } else if (const auto* c = qobject_cast<const QComboBox*>(w)) {
            room = comboRoom(c);
            for (int i = 0; i < c->count(); ++i) {
                const QString text = c->itemText(i);
                int width = fm.horizontalAdvance(text);
                if (!c->itemIcon(i).isNull())
                    width += c->iconSize().width() + 4;
                if (width > need) {
                    need = width;
                    widestText = text;
                }
            }
        }
        // A "..." button beside the field chooses its value: the field, not the button, takes the room.
        const QPushButton* chooser = nullptr;
        for (QPushButton* b : w->parentWidget()->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly)) {
            const QRect g = b->geometry();
            if (b->isVisibleTo(top) && b->text().trimmed() == QStringLiteral("...") && g.left() >= w->geometry().right() &&
                g.left() - w->geometry().right() < 24 && g.top() < w->geometry().bottom() && g.bottom() > w->geometry().top())
                chooser = b;
        }
        if (chooser != nullptr && chooser->width() > kWidestChooser)
            found << nameOf(chooser) + QStringLiteral(" \"...\": %1 px wide beside %2, over %3")
                                           .arg(chooser->width()).arg(nameOf(w)).arg(kWidestChooser);
        if (chooser != nullptr && w->width() < kNarrowestChosenField)
            found << nameOf(w) + QStringLiteral(" \"") + widestText +
                         QStringLiteral("\": %1 px wide beside its \"...\" button, under %2").arg(w->width()).arg(kNarrowestChosenField);
        else if (w->width() < kNarrowestInput)
            found << nameOf(w) + QStringLiteral(" \"") + widestText +
                         QStringLiteral("\": %1 px wide, under %2").arg(w->width()).arg(kNarrowestInput);
        else if (need > room)
            found << nameOf(w) + QStringLiteral(" \"") + widestText +
                         QStringLiteral("\": the text needs %1 px, has %2").arg(need).arg(room);
    }
    return found;
}

// ---- Grid columns ----

// A label that names something: plain text with a letter in it (not a number, a count with its unit, a
// range or a picture).
inline bool isCaptionLabel(const QWidget* w)
{
    const auto* l = qobject_cast<const QLabel*>(w);
    if (l == nullptr || !plainLabel(l))
        return false;
    const QString text = l->text().trimmed();
    return !text.isEmpty() && !text.front().isDigit() &&
           std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isLetter(); });
}

// The caption a row starts with: a label, a check box or a radio button.
inline bool isRowCaption(const QWidget* w)
{
    return isCaptionLabel(w) || qobject_cast<const QCheckBox*>(w) != nullptr ||
           qobject_cast<const QRadioButton*>(w) != nullptr;
}

struct GridCell {
    QWidget* widget;
    int row;
    int column;
    int columnSpan;
};

inline QList<GridCell> shownCells(const QGridLayout* g, const QWidget* top)
{
    QList<GridCell> cells;
    for (int i = 0; i < g->count(); ++i) {
        QWidget* w = g->itemAt(i)->widget();
        if (w == nullptr || !w->isVisibleTo(top))
            continue;
        int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
        g->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
        cells.append({w, row, column, columnSpan});
    }
    return cells;
}

// Labels and buttons out of the columns of their grid, one line each:
// - a caption label in a column whose other rows hold edits or lists;
// - a button in another column than the buttons of the same caption in the other rows;
// - a caption label to the right of a field of its row when nothing names that field on its left.
inline QStringList misplacedInGrids(QWidget* top)
{
    QStringList found;
    for (QGridLayout* g : top->findChildren<QGridLayout*>()) {
        if (g->parentWidget() == nullptr || (g->parentWidget() != top && !g->parentWidget()->isVisibleTo(top)))
            continue;
        const QList<GridCell> cells = shownCells(g, top);
        QMap<int, int> inputs;   // column -> edits and lists that fill that one column
        QMap<int, int> captions; // column -> caption labels there
        QMap<QString, QMap<int, int>> buttonColumns; // caption -> column -> buttons
        for (const GridCell& c : cells) {
            if (c.columnSpan != 1)
                continue;
            if (isInput(c.widget))
                ++inputs[c.column];
            else if (isCaptionLabel(c.widget))
                ++captions[c.column];
            else if (const auto* b = qobject_cast<const QPushButton*>(c.widget); b != nullptr && !b->text().isEmpty())
                ++buttonColumns[b->text()][c.column];
        }
        for (const GridCell& c : cells) {
            const QString name = nameOf(c.widget);
            if (c.columnSpan == 1 && isCaptionLabel(c.widget) && inputs.value(c.column) >= 2 &&
                inputs.value(c.column) > captions.value(c.column)) {
                found << name + QStringLiteral(" \"") + qobject_cast<QLabel*>(c.widget)->text() +
                             QStringLiteral("\": a label in column %1, where the other rows have their fields").arg(c.column);
            }
            if (const auto* b = qobject_cast<const QPushButton*>(c.widget); b != nullptr && c.columnSpan == 1 &&
                                                                             buttonColumns.contains(b->text())) {
                const QMap<int, int>& columns = buttonColumns[b->text()];
                const auto most = std::max_element(columns.cbegin(), columns.cend());
                if (columns.size() > 1 && most.key() != c.column && most.value() > columns.value(c.column))
                    found << name + QStringLiteral(" \"") + b->text() +
                                 QStringLiteral("\": in column %1, the other \"%2\" buttons in column %3")
                                     .arg(c.column).arg(b->text()).arg(most.key());
            }
            if (isCaptionLabel(c.widget)) {
                // The nearest field to the label's left in its row, and whether anything names it.
                const GridCell* field = nullptr;
                for (const GridCell& o : cells)
                    if (o.row == c.row && isInput(o.widget) && o.column + o.columnSpan <= c.column &&
                        (field == nullptr || o.column > field->column))
                        field = &o;
                if (field == nullptr)
                    continue;
                const bool named = std::any_of(cells.cbegin(), cells.cend(), [&](const GridCell& o) {
                    return o.row == c.row && o.column < field->column && isRowCaption(o.widget);
                });
                if (!named)
                    found << name + QStringLiteral(" \"") + qobject_cast<QLabel*>(c.widget)->text() +
                                 QStringLiteral("\": stands right of the field %1, which nothing names on its left")
                                     .arg(nameOf(field->widget));
            }
        }
    }
    return found;
}

// Labels of the same text in group boxes stacked in one column (siblings under one parent) that do not
// line up, one line each: the columns of stacked groups must read as one table.
inline QStringList unalignedAcrossGroups(QWidget* top)
{
    QStringList found;
    QMap<QWidget*, QMap<QString, QList<QLabel*>>> byParent; // parent of the groups -> text -> labels
    for (QGroupBox* g : top->findChildren<QGroupBox*>()) {
        if (!g->isVisibleTo(top) || g->parentWidget() == nullptr)
            continue;
        for (QLabel* l : g->findChildren<QLabel*>()) {
            if (l->isVisibleTo(top) && isCaptionLabel(l))
                byParent[g->parentWidget()][l->text()].append(l);
        }
    }
    for (const auto& texts : byParent) {
        for (auto it = texts.cbegin(); it != texts.cend(); ++it) {
            const QList<QLabel*>& labels = it.value();
            QMap<int, int> lefts; // x in the top window -> labels there
            for (QLabel* l : labels)
                ++lefts[l->mapTo(top, QPoint(0, 0)).x()];
            if (lefts.size() <= 1)
                continue;
            const auto most = std::max_element(lefts.cbegin(), lefts.cend());
            for (QLabel* l : labels) {
                const int x = l->mapTo(top, QPoint(0, 0)).x();
                if (x != most.key())
                    found << nameOf(l) + QStringLiteral(" \"") + it.key() +
                                 QStringLiteral("\" in %1: at x %2, the others at x %3")
                                     .arg(nameOf(l->parentWidget())).arg(x).arg(most.key());
            }
        }
    }
    return found;
}

// Edits and lists that almost line up with the field right above them (both reach to the same right edge,
// their left edges a few pixels apart): rows of one form whose fields sit in separate layouts, one line
// each.
inline QStringList nearlyAlignedFields(QWidget* top)
{
    QStringList found;
    QList<QWidget*> inputs;
    for (QWidget* w : top->findChildren<QWidget*>()) {
        if (w->isVisibleTo(top) && isInput(w))
            inputs << w;
    }
    for (QWidget* w : inputs) {
        const QRect here(w->mapTo(top, QPoint(0, 0)), w->size());
        const QWidget* above = nullptr;
        QRect aboveRect;
        for (QWidget* o : inputs) {
            if (o == w)
                continue;
            const QRect r(o->mapTo(top, QPoint(0, 0)), o->size());
            const int gap = here.top() - r.bottom();
            if (gap < 0 || gap > 16 || r.right() < here.left() || r.left() > here.right())
                continue;
            if (above == nullptr || r.bottom() > aboveRect.bottom()) {
                above = o;
                aboveRect = r;
            }
        }
        const int dx = std::abs(here.left() - aboveRect.left());
        if (above != nullptr && dx > 0 && dx <= 40 && std::abs(here.right() - aboveRect.right()) <= 1)
            found << nameOf(w) + QStringLiteral(": starts %1 px from %2 above it").arg(dx).arg(nameOf(above));
    }
    return found;
}

// Shown push buttons with neither a caption nor a picture, one line each: nothing says what they do.
inline QStringList blankButtons(QWidget* top)
{
    QStringList found;
    for (QPushButton* b : top->findChildren<QPushButton*>()) {
        if (b->isVisibleTo(top) && b->text().trimmed().isEmpty() && b->icon().isNull())
            found << nameOf(b) + QStringLiteral(": a button without a caption");
    }
    return found;
}

// Ranges written so that they read as a sum or a difference ("(-60-60)"): a range is "(low~high)".
inline QStringList ambiguousRanges(QWidget* top)
{
    static const QRegularExpression sum(QStringLiteral(R"(\(\s*-?\d+\s*[-+]\s*-?\d+\s*\))"));
    QStringList found;
    for (QLabel* l : top->findChildren<QLabel*>()) {
        if (l->isVisibleTo(top) && sum.match(l->text()).hasMatch())
            found << nameOf(l) + QStringLiteral(" \"") + l->text() + QStringLiteral("\": reads as a sum, not a range");
    }
    return found;
}

// Read-only edits that show one of `isCaption`'s texts: a caption belongs in a label, not in a framed
// box that looks like a value (and scrolls its first letters away when it is short of room).
inline QStringList captionsInEdits(QWidget* top, const std::function<bool(const QString&)>& isCaption)
{
    QStringList found;
    for (QLineEdit* e : top->findChildren<QLineEdit*>()) {
        if (e->isVisibleTo(top) && isInput(e) && e->isReadOnly() && !e->text().trimmed().isEmpty() &&
            isCaption(e->text().trimmed()))
            found << nameOf(e) + QStringLiteral(" \"") + e->text() + QStringLiteral("\": a caption drawn as a read-only edit");
    }
    return found;
}

} // namespace text_fit
