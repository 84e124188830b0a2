// Tests of the widget helpers: combo-box selection, filling and joining lists, the language font.
#include "core/mdlFunctionUi.h"

#include "core/mdlGlobal.h"
#include "core/text_provider.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Goes by index, so order and empty entries are kept for the comparison.
QStringList itemsOf(const QComboBox& combo)
{
    QStringList items;
    for (int i = 0; i < combo.count(); ++i)
        items.append(combo.itemText(i));
    return items;
}

}  // namespace

TEST(SelectComboItemByText, IgnoresLetterCaseAndFallsBackToTheFirstItem)
{
    QComboBox combo;
    combo.addItems({"com", "usb", "\u00E4"});
    SelectComboItemByText(&combo, "USB");
    EXPECT_EQ(combo.currentIndex(), 1);
    // The selection stands at 1 before this call, so 0 shows a real fallback and not an unchanged
    // combo box.
    SelectComboItemByText(&combo, "lpt");
    EXPECT_EQ(combo.currentIndex(), 0);
    // Moves the selection away from 0 first; otherwise the last check would pass even if the call
    // did nothing. A match would give 2.
    combo.setCurrentIndex(1);
    SelectComboItemByText(&combo, "\u00C4");  // only A to Z are lower-cased
    EXPECT_EQ(combo.currentIndex(), 0);
}

TEST(TrySelectComboItemByText, ReportsWhetherAnItemMatched)
{
    QComboBox combo;
    combo.addItems({"0", "1", "2"});
    EXPECT_TRUE(TrySelectComboItemByText(&combo, "2"));
    EXPECT_EQ(combo.currentIndex(), 2);
    // A miss returns false and still moves the selection. A caller that must keep the old
    // selection needs SelectComboItemIfMatched.
    EXPECT_FALSE(TrySelectComboItemByText(&combo, "9"));
    EXPECT_EQ(combo.currentIndex(), 0) << "still falls back to the first item";
}

TEST(SelectComboItemIfMatched, LeavesTheSelectionWhenTheReplyNamesNoItem)
{
    QComboBox combo;
    combo.addItems({"low", "medium", "high"});
    // Index 2 is neither the first item nor the one matched later, so both a fallback and an early
    // selection would show.
    combo.setCurrentIndex(2);
    EXPECT_EQ(FindComboItemByText(&combo, "garbage"), -1);
    EXPECT_FALSE(SelectComboItemIfMatched(&combo, "garbage"));
    EXPECT_EQ(combo.currentIndex(), 2);
    EXPECT_EQ(FindComboItemByText(&combo, "MEDIUM"), 1);
    EXPECT_EQ(combo.currentIndex(), 2) << "finding selects nothing";
    EXPECT_TRUE(SelectComboItemIfMatched(&combo, "MEDIUM"));
    EXPECT_EQ(combo.currentIndex(), 1);
}

TEST(SelectComboItemByText, ToleratesAnEmptyCombo)
{
    QComboBox combo;
    // Without items there is no first one to fall back to, so the index stays at -1, the value Qt
    // uses for no selection.
    EXPECT_FALSE(TrySelectComboItemByText(&combo, "x"));
    EXPECT_EQ(combo.currentIndex(), -1);
    EXPECT_FALSE(SelectComboItemIfMatched(&combo, "x"));
}

TEST(FillComboFromList, ReplacesTheItemsWithTheCommaSeparatedPieces)
{
    QComboBox combo;
    combo.addItems({"old1", "old2"});
    // The empty piece between the two commas becomes an item of its own, so item indexes agree
    // with the positions in the text.
    FillComboFromList(&combo, "a,b,,c");
    EXPECT_EQ(itemsOf(combo), QStringList({"a", "b", "", "c"}));
}

TEST(FillComboFromList, UsesTheLanguageListForAnEmptyText)
{
    // Only this one key gets a list, so the expected items prove which key was asked for.
    core::setLangTextProvider([](const QString& key) {
        return key == "cbbLanguageList" ? QString::fromUtf16(u"English,\u4E2D\u6587") : QString();
    });
    QComboBox combo;
    combo.addItem("old");
    FillComboFromList(&combo, "");
    // The provider belongs to the whole process and is removed before the check; the combo box
    // already holds its items.
    core::setLangTextProvider(nullptr);
    EXPECT_EQ(itemsOf(combo), QStringList({"English", QString::fromUtf16(u"\u4E2D\u6587")}));
}

TEST(JoinListBoxItems, PutsTheSeparatorBetweenItems)
{
    QListWidget list;
    EXPECT_EQ(JoinListBoxItems(&list, u';'), "");
    list.addItem("A");
    EXPECT_EQ(JoinListBoxItems(&list, u';'), "A");
    list.addItem("B");
    EXPECT_EQ(JoinListBoxItems(&list, u';'), "A;B");
    // An empty item still gets its separator, so "A;B;" stands for three items and differs from
    // "A;B".
    list.addItem("");
    EXPECT_EQ(JoinListBoxItems(&list, u';'), "A;B;");
}

class ApplyLanguageFontTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // TearDown reads these back by index, so the order of name, size and character set must
        // stay the same in both places.
        saved_ = {LangFontName, LangFontSize, LangFontCharset};
        // QFont::family() gives back the name that was asked for, so the checks do not need this
        // font to be installed.
        LangFontName = "DejaVu Serif";
        LangFontSize = "13";
        LangFontCharset = "134";

        auto* layout = new QVBoxLayout(&form_);
        unit_ = new QLabel("mm", &form_);
        // This object name marks the label that has to keep its font, although the caption label,
        // also a QLabel, must change.
        unit_->setObjectName("lblUnit");
        QFont unitFont("Courier", 7);
        unit_->setFont(unitFont);
        // Stands for the kinds of widgets that the language font leaves alone.
        other_ = new QProgressBar(&form_);
        QFont otherFont("Courier", 7);
        other_->setFont(otherFont);
        auto* group = new QGroupBox("group", &form_);
        auto* inner = new QVBoxLayout(group);
        auto* tabs = new QTabWidget(&form_);
        // Has no parent yet; addTab hands it to the tab widget, so it is destroyed together with
        // the form.
        auto* page = new QWidget;
        tabs->addTab(page, "page");
        // The widgets sit at different depths: directly on the form, inside the group box and on
        // the tab page. A walk over the direct children alone would miss the radio button, the
        // check box and the combo box.
        captioned_ = {new QLabel("caption", &form_), new QPushButton("ok", &form_), new QListWidget(&form_),
                      group,                         new QLineEdit(&form_),         tabs,
                      new QRadioButton("r", group),  new QCheckBox("c", group),     new QComboBox(page),
                      new QTextEdit(&form_),         new QFrame(&form_)};
        for (QWidget* w : captioned_) {
            w->setFont(QFont("Courier", 7));  // explicit, so only a direct change alters it
            // Each widget goes into the layout of its own parent. The combo box on the tab page
            // fits neither branch and needs no layout for this test.
            if (w->parentWidget() == group)
                inner->addWidget(w);
            else if (w->parentWidget() == &form_)
                layout->addWidget(w);
        }
        layout->addWidget(unit_);
        layout->addWidget(other_);
    }
    void TearDown() override
    {
        LangFontName = saved_[0];
        LangFontSize = saved_[1];
        LangFontCharset = saved_[2];
    }

    // Owns the widgets below through Qt's parent links, so the pointers that follow must not be
    // deleted.
    QWidget form_;
    QLabel* unit_ = nullptr;
    QProgressBar* other_ = nullptr;
    QList<QWidget*> captioned_;
    QStringList saved_;
};

TEST_F(ApplyLanguageFontTest, GivesTheFormAndCaptionedChildrenTheLanguageFont)
{
    EXPECT_TRUE(ApplyLanguageFont(&form_));
    EXPECT_EQ(form_.font().family(), "DejaVu Serif");
    EXPECT_EQ(form_.font().pointSize(), 13);
    for (QWidget* w : captioned_) {
        EXPECT_EQ(w->font().family(), "DejaVu Serif") << w->metaObject()->className();
        EXPECT_EQ(w->font().pointSize(), 13) << w->metaObject()->className();
    }
    EXPECT_EQ(unit_->font().family(), "Courier") << "the unit label keeps its font";
    EXPECT_EQ(unit_->font().pointSize(), 7);
    EXPECT_EQ(other_->font().pointSize(), 7) << "other kinds of widgets are left";
}

TEST_F(ApplyLanguageFontTest, ChangesNothingWhenSizeOrCharacterSetIsNotANumber)
{
    const QFont before = form_.font();
    // Each row spoils one value: a size that is a word, an empty size, and a character set given
    // by name instead of number.
    for (const auto& [size, charset] : std::vector<std::pair<QString, QString>>{{"big", "134"}, {"", "134"}, {"12", "GB2312"}}) {
        LangFontSize = size;
        LangFontCharset = charset;
        EXPECT_FALSE(ApplyLanguageFont(&form_)) << size.toStdString() << "/" << charset.toStdString();
        // Form and child must both be unchanged, so the two numbers have to be checked before the
        // first font is set. Otherwise a bad character set could leave some widgets changed and
        // others not.
        EXPECT_EQ(form_.font(), before);
        EXPECT_EQ(captioned_.front()->font().family(), "Courier");
    }
}
