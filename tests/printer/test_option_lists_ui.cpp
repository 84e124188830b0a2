// Tests of the combo and layout routines of the option lists on real widgets (offscreen).
#include "printer/mdlConst_Ftn.h"
#include "printer/mdlZumoVarLists.h"

#include <QComboBox>
#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

#include <set>

namespace
{

// The parent owns the combo and deletes it with itself, so the tests never free it. The index is
// set after the items go in, because an empty combo has no row to select and filling it would
// leave row 0 current.
QComboBox* comboWith(QWidget& parent, const QStringList& items, int selected)
{
    auto* combo = new QComboBox(&parent);
    combo->addItems(items);
    combo->setCurrentIndex(selected);
    return combo;
}

// Lists whose inputs the test sets.
class ListsUnderTest : public TZumoVarLists
{
public:
    // A test fills this before it calls a list routine. ListInputs returns a copy, so a later
    // change shows only at the next call.
    OptionListInputs state;
    OptionListInputs ListInputs() const override { return state; }
};

} // namespace

// "OFF" and "Off" differ only in case, so landing on 2 instead of 1 proves an exact match. Each
// miss follows that move, so a routine that fell back to 0 or -1 would be caught.
TEST(ComboRoutines, SelComboItemByTextIsExactAndKeepsTheSelectionOnAMiss)
{
    QWidget parent;
    QComboBox* combo = comboWith(parent, {"ON", "OFF", "Off"}, 0);
    EXPECT_TRUE(TZumoVarLists::SelComboItemByText(combo, QStringLiteral("Off")));
    EXPECT_EQ(combo->currentIndex(), 2);
    EXPECT_FALSE(TZumoVarLists::SelComboItemByText(combo, QStringLiteral("on")));
    EXPECT_EQ(combo->currentIndex(), 2);
    EXPECT_FALSE(TZumoVarLists::SelComboItemByText(combo, QString()));
    EXPECT_EQ(combo->currentIndex(), 2);
    EXPECT_FALSE(TZumoVarLists::SelComboItemByText(nullptr, QStringLiteral("ON")));
}

TEST(ComboRoutines, SelectComboItemOptions)
{
    QWidget parent;
    QComboBox* combo = comboWith(parent, {"Gap", "Black mark", "Continuous"}, 2);
    // The rows share one combo and depend on their order, since each miss is judged against the
    // selection the previous row left. The index runs 2, 1, 1, 0, 2 from a start of 2, so a moved
    // or inserted row changes what its neighbours must expect.
    const struct {
        const char* text;
        ComboSelectOptions options;
        // This is the return value, which tells only whether the text matched. It stays false when
        // firstItemOnMiss moves the selection to row 0.
        bool found;
        int index;
    } cases[] = {
        {"black mark", {.ignoreCase = false, .firstItemOnMiss = false}, false, 2},
        {"black mark", {.ignoreCase = true, .firstItemOnMiss = false}, true, 1},
        {"Paper", {.ignoreCase = true, .firstItemOnMiss = false}, false, 1},
        {"Paper", {.ignoreCase = false, .firstItemOnMiss = true}, false, 0},
        {"Continuous", {.ignoreCase = false, .firstItemOnMiss = true}, true, 2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SelectComboItem(combo, QString::fromLatin1(c.text), c.options), c.found) << c.text;
        EXPECT_EQ(combo->currentIndex(), c.index) << c.text;
    }
    // With no rows there is no first item to fall back to, so the index must stay at -1, Qt's
    // value for no selection.
    QComboBox empty;
    EXPECT_FALSE(
        SelectComboItem(&empty, QStringLiteral("x"), {.ignoreCase = false, .firstItemOnMiss = true}));
    EXPECT_EQ(empty.currentIndex(), -1);
}

TEST(ComboRoutines, FillComboByValuesShowsTheCaptionsInListOrder)
{
    QWidget parent;
    // The "old" entry is there to be replaced: a fill that appended would give a count of 4
    // instead of 3.
    QComboBox* combo = comboWith(parent, {"old"}, 0);
    const OptionList list = {{.value = "0", .caption = "Continuous"},
                             {.value = "1", .caption = "Black mark"},
                             {.value = "2", .caption = "Gap"}};
    TZumoVarLists::FillComboByValues(combo, list);
    ASSERT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->itemText(0), QStringLiteral("Continuous"));
    EXPECT_EQ(combo->itemText(2), QStringLiteral("Gap"));

    TZumoVarLists::FillComboByTexts(combo, {"Tear off", "Cutter"});
    ASSERT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->itemText(1), QStringLiteral("Cutter"));
    TZumoVarLists::FillComboByValues(nullptr, list); // nothing to fill, no crash
}

TEST(ComboRoutines, SelEnumWordSelectsByTablePositionAndReportsUnknownWords)
{
    QWidget parent;
    ListsUnderTest lists;
    lists.state.model = QStringLiteral("qM5C");
    lists.state.feature = [](const QString&) { return false; };
    // The start on row 2 makes the move to row 1 visible.
    QComboBox* combo = comboWith(parent, {"Gap", "Black mark", "Continuous"}, 2);

    // The word's position in table 1 becomes the combo row, here 1. The item text "Black mark"
    // differs from "black_mark", so the captions cannot be what is compared.
    EXPECT_TRUE(lists.SelEnumWord(combo, QStringLiteral("black_mark"), nullptr, 1, 0));
    EXPECT_EQ(combo->currentIndex(), 1);
    // An unknown word is a failure and leaves the selection as it was (not item 0).
    EXPECT_FALSE(lists.SelEnumWord(combo, QStringLiteral("label"), nullptr, 1, 0));
    EXPECT_EQ(combo->currentIndex(), 1);
    // The lookup is case-sensitive. A match by caption that ignored case would have moved the
    // selection to row 0.
    EXPECT_FALSE(lists.SelEnumWord(combo, QStringLiteral("GAP"), nullptr, 1, 0));
    EXPECT_EQ(combo->currentIndex(), 1);
    // A word whose position the combo does not have.
    QComboBox* shortCombo = comboWith(parent, {"Tear"}, 0);
    EXPECT_FALSE(lists.SelEnumWord(shortCombo, QStringLiteral("cutter"), nullptr, 6, 0));
    EXPECT_EQ(shortCombo->currentIndex(), 0);
    // An unknown table.
    EXPECT_FALSE(lists.SelEnumWord(combo, QStringLiteral("gap"), nullptr, 12, 0));

    // Without a word: the table's word at the index.
    QString word;
    // An empty word reverses the direction: the last argument picks an entry of table 7 and its
    // word goes to the output pointer, so no combo is needed.
    EXPECT_TRUE(lists.SelEnumWord(nullptr, QString(), &word, 7, 2));
    EXPECT_EQ(word, QStringLiteral("wep2"));
    // The marker shows that an index past the end (3) or below zero (-1) leaves the caller's
    // string untouched.
    word = QStringLiteral("kept");
    EXPECT_FALSE(lists.SelEnumWord(nullptr, QString(), &word, 7, 3));
    EXPECT_FALSE(lists.SelEnumWord(nullptr, QString(), &word, 7, -1));
    EXPECT_EQ(word, QStringLiteral("kept"));
}

TEST(ComboRoutines, SelEnumWordPowerUpTableFollowsTheModel)
{
    QWidget parent;
    ListsUnderTest lists;
    lists.state.model = QStringLiteral("U570");
    const std::set<QString> features = {QString::fromLatin1(FTNNo_cmbZMediaPowerUp2_SupportStyle__02_IsN)};
    // The set is captured by value, so the callback does not depend on the local variable's
    // lifetime.
    lists.state.feature = [features](const QString& id) { return features.count(id) > 0; };
    QComboBox* combo = comboWith(parent, {"Feed", "None"}, 0);
    EXPECT_TRUE(lists.SelEnumWord(combo, QStringLiteral("none"), nullptr, 4, 0));
    EXPECT_EQ(combo->currentIndex(), 1);
    EXPECT_FALSE(lists.SelEnumWord(combo, QStringLiteral("calibration"), nullptr, 4, 0));
    EXPECT_EQ(combo->currentIndex(), 1);
}

TEST(LayoutRoutines, PlaceGridButtonMovesButtonsIntoTheGrid)
{
    QWidget panel;
    TZumoVarLists lists;
    QPushButton* placed[4] = {};
    for (QPushButton*& b : placed) {
        b = new QPushButton(&panel);
        b->resize(80, 25);
        lists.PlaceGridButton(b);
    }
    // The expected positions fit a margin and gap of 6 around 80 by 25 buttons: x is 6 + 80 + 6 =
    // 92 for the second, and y is 6 + 25 + 6 = 37 for the fourth, which starts a new row after
    // three.
    EXPECT_EQ(placed[1]->pos(), QPoint(92, 6));
    EXPECT_EQ(placed[3]->pos(), QPoint(6, 37));
    EXPECT_EQ(lists.Grid.rows, 2);
    lists.ResetButtonGrid();
    EXPECT_EQ(lists.Grid.count, 0);
    EXPECT_EQ(lists.Grid.rows, 0);
    lists.PlaceGridButton(nullptr); // ignored
    EXPECT_EQ(lists.Grid.count, 0);
}

TEST(LayoutRoutines, SetDialogBorderGivesADialogWithoutMinimiseOrMaximise)
{
    QWidget form;
    TZumoVarLists::SetDialogBorder(&form);
    const Qt::WindowFlags flags = form.windowFlags();
    // The window type is a value of several bits, not one flag. Qt::Tool also contains the Dialog
    // bits, so testFlag would accept it; masking the type and comparing does not.
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Dialog);
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    TZumoVarLists::SetDialogBorder(nullptr);
}
