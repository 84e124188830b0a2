// Combo and layout routines of the option lists: the parts that touch widgets (UI thread only).
#include "printer/mdlZumoVarLists.h"

#include "core/mdlFunctionUi.h"

#include <QComboBox>
#include <QWidget>

// The result tells whether the text was found, not whether the selection moved: with
// firstItemOnMiss, a miss selects item 0 and still returns false.
bool SelectComboItem(QComboBox* combo, const QString& text, ComboSelectOptions options)
{
    if (combo == nullptr)
        return false;
    int index = -1;
    if (options.ignoreCase) {
        index = FindComboItemByText(combo, text);
    } else {
        for (int i = 0; i < combo->count(); ++i) {
            if (combo->itemText(i) == text) {
                index = i;
                break;
            }
        }
    }
    // A miss without firstItemOnMiss leaves the current selection as it was.
    if (index >= 0)
        combo->setCurrentIndex(index);
    else if (options.firstItemOnMiss && combo->count() > 0)
        combo->setCurrentIndex(0);
    return index >= 0;
}

void TZumoVarLists::FillComboByValues(QComboBox* combo, const OptionList& list)
{
    if (combo == nullptr)
        return;
    // addItems appends, so without the clear a second fill would list the options twice.
    combo->clear();
    combo->addItems(list.captions());
}

void TZumoVarLists::FillComboByTexts(QComboBox* combo, const QStringList& texts)
{
    if (combo == nullptr)
        return;
    combo->clear();
    combo->addItems(texts);
}

bool TZumoVarLists::SelComboItemByText(QComboBox* combo, const QString& text)
{
    return SelectComboItem(combo, text, {.ignoreCase = false, .firstItemOnMiss = false});
}

// An empty word reverses the lookup: index picks the word for outWord and the combo is left alone.
// Otherwise the word's table position becomes the combo row, so the combo must be filled in table
// order.
bool TZumoVarLists::SelEnumWord(QComboBox* combo, const QString& word, QString* outWord, int table,
                                int index) const
{
    const QStringList words = option_lists::EnumWordTable(table, ListInputs());
    if (word.isEmpty()) {
        if (index < 0 || index >= words.size())
            return false;
        if (outWord != nullptr)
            *outWord = words.at(index);
        return true;
    }
    const qsizetype position = words.indexOf(word);
    // A combo with 3 rows rejects position 3 even though the table has the word.
    if (combo == nullptr || position < 0 || position >= combo->count())
        return false;
    combo->setCurrentIndex(int(position));
    return true;
}

void TZumoVarLists::SetDialogBorder(QWidget* form)
{
    if (form == nullptr)
        return;
    // setWindowFlags replaces the earlier flags and hides a visible window, so call this before
    // showing the form.
    form->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint);
}

void TZumoVarLists::PlaceGridButton(QWidget* button)
{
    if (button == nullptr)
        return;
    // The button's current size goes into the placement, so size it first.
    const option_lists::GridPlace place =
        option_lists::PlaceNextGridButton(Grid, button->width(), button->height());
    button->move(place.left, place.top);
}
