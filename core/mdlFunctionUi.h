// Shared helper routines on widgets: combo boxes, list boxes and the language font.
#pragma once

#include <QChar>
#include <QString>

class QComboBox;
class QListWidget;
class QWidget;

// Selects the first item equal to the text when both are lower-cased (A to Z only); when none matches,
// item 0 is selected. For rows where an unknown value must not pass as the first item, use
// SelectComboItemIfMatched.
void SelectComboItemByText(QComboBox* combo, const QString& text);
// As SelectComboItemByText; true when an item matched, false after falling back to item 0.
bool TrySelectComboItemByText(QComboBox* combo, const QString& text);
// Index of the item SelectComboItemByText would pick, or -1 when no item matches. Selects nothing.
int FindComboItemByText(const QComboBox* combo, const QString& text);
// Selects the matching item and returns true; when none matches, leaves the selection as it was and
// returns false (a printer reply that names no item is then a read failure, not item 0).
bool SelectComboItemIfMatched(QComboBox* combo, const QString& text);

// Clears the items and adds the pieces of the text split at ","; an empty text uses the language text
// "cbbLanguageList" instead.
void FillComboFromList(QComboBox* combo, const QString& text);

// Every item followed by the separator, the final separator removed; empty for an empty list.
QString JoinListBoxItems(const QListWidget* list, QChar separator);

// Gives the form, and every child of the kinds that carry captions or text (labels except "lblUnit",
// buttons, item views, group boxes, line edits, tab widgets, radio buttons, check boxes, combo boxes,
// text edits, frames and plain panels), the language font of LangFontName and LangFontSize (points;
// negative: pixels). LangFontCharset has no meaning here and is only checked to be a number. False and
// nothing changed when the size or the character set is not a number.
bool ApplyLanguageFont(QWidget* form);
