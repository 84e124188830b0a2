// Window tests of the length units, the key filters and exit clamps of the settings edits, and the read/write check box list.
#include "main_window_fixture.h"

#include "../debug_mode_for_test.h"
#include "core/mdlGlobalVar.h"
#include "mainwindow/key_filters.h"
#include "mainwindow/read_thread.h"
#include "mainwindow/units.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTest>
#include <ostream>

namespace
{

class UnitsWindowTest : public MainWindowTest
{
protected:
    void TearDown() override
    {
        PrinterDpiText.clear();
        MainWindowTest::TearDown();
    }

    // The window started with a model whose lengths are shown in millimetres (no dot feature).
    void startWithMillimetreModel()
    {
        start();
        auto* models = ctl<QComboBox>("ComboBox5");
        const int index = models->findText(QStringLiteral("qM5C"));
        ASSERT_GE(index, 0);
        choose(models, index);
        ASSERT_FALSE(CurrentUnitContext().passThrough);
    }

    // Focus leaves the edit for another control of the window.
    static void leave(QLineEdit* edit)
    {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(edit, &out);
    }

    // The maximum length as a read of `dots` leaves it: the shown millimetres and the dots kept.
    void showReadLength(const QString& dots)
    {
        auto* edit = ctl<QLineEdit>("txtMaxiMumLen");
        ASSERT_NE(edit, nullptr);
        BasicRowValue& row = (*window->BasicValues)[BasicRow::MaxiMumLen];
        row.raw = dots;
        row.valid = true;
        row.text = *CcC(dots, CurrentUnitContext());
        edit->setText(row.text);
    }

    // The dots the write would send for the maximum length as the window shows it now.
    QString dotsToWrite() const
    {
        const BasicRowValue row = ShownBasicValues(*window)[BasicRow::MaxiMumLen];
        return LengthToDots(row.text, row.raw, CurrentUnitContext()).value_or(QStringLiteral("(refused)"));
    }

    QList<QCheckBox*> registeredBoxes() const
    {
        QList<QCheckBox*> out;
        for (int i = 0; i < window->RwFlagList.size(); ++i) {
            if (QCheckBox* box = window->RwFlagList.at(i).CheckBox)
                out << box;
        }
        return out;
    }
};

} // namespace

// ---- Units ----

TEST_F(UnitsWindowTest, UnitControlsAreHiddenAndMillimetresAreInUse)
{
    start();
    for (const char* name : {"lblUnit", "rdoMM", "rdoInch"})
        EXPECT_TRUE(ctl(name)->isHidden()) << name;
    EXPECT_TRUE(ctl<QRadioButton>("rdoMM")->isChecked());
    EXPECT_EQ(MeasureUnitText, QStringLiteral("mm"));
    EXPECT_EQ(ctl<QLabel>("lblmm1")->text(), lang(QStringLiteral("1033"), "rdoMM"));
}

struct RoundTripCase {
    const char* dpi;
    const char* dots; // as read from the printer
    const char* mm;   // shown in millimetres
    const char* inch; // shown in inches
};

// A failing case reads as its resolution and length.
void PrintTo(const RoundTripCase& c, std::ostream* os)
{
    *os << c.dots << " dots at " << c.dpi << " dpi";
}

class UnitRoundTrip : public UnitsWindowTest, public ::testing::WithParamInterface<RoundTripCase>
{
};

TEST_P(UnitRoundTrip, MillimetresToInchesAndBackShowTheSameValueAndWriteTheReadDots)
{
    const RoundTripCase& c = GetParam();
    startWithMillimetreModel();
    PrinterDpiText = QLatin1String(c.dpi);
    showReadLength(QLatin1String(c.dots));
    auto* edit = ctl<QLineEdit>("txtMaxiMumLen");
    auto* label = ctl<QLabel>("lblmm1");
    EXPECT_EQ(edit->text(), QLatin1String(c.mm));

    ctl<QRadioButton>("rdoInch")->setChecked(true); // as the parameter-file loader selects it
    EXPECT_EQ(MeasureUnitText, QStringLiteral("Inch"));
    EXPECT_EQ(edit->text(), QLatin1String(c.inch));
    EXPECT_EQ(label->text(), lang(QStringLiteral("1033"), "rdoInch"));
    EXPECT_EQ(dotsToWrite(), QLatin1String(c.dots));
    window->rdoInchClick(); // the unit in use again: no second conversion
    EXPECT_EQ(edit->text(), QLatin1String(c.inch));

    ctl<QRadioButton>("rdoMM")->setChecked(true);
    EXPECT_EQ(MeasureUnitText, QStringLiteral("mm"));
    EXPECT_EQ(edit->text(), QLatin1String(c.mm));
    EXPECT_EQ(label->text(), lang(QStringLiteral("1033"), "rdoMM"));
    // Not the dots the shown millimetres would make: the dots that were read.
    EXPECT_EQ(dotsToWrite(), QLatin1String(c.dots));

    // Once the user types, what is shown is what counts.
    QTest::keyClick(edit, Qt::Key_End);
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, QStringLiteral("0"));
    EXPECT_EQ(dotsToWrite(), *BbB(edit->text(), CurrentUnitContext()));
}

INSTANTIATE_TEST_SUITE_P(Resolutions, UnitRoundTrip,
                         ::testing::Values(
                             // 100 dots are 12.5 mm, shown as 12: BbB would send 96.
                             RoundTripCase{"203", "100", "12", "0.47"},
                             // 120 dots are 10.17 mm, shown as 10: BbB would send 118.
                             RoundTripCase{"300", "120", "10", "0.39"},
                             RoundTripCase{"300", "1770", "150", "5.91"},
                             // 240 dots are 10.17 mm, shown as 10: BbB would send 236.
                             RoundTripCase{"600", "240", "10", "0.39"}),
                         [](const auto& info) {
                             return std::string("Dpi") + info.param.dpi + "Dots" + info.param.dots;
                         });

TEST_F(UnitsWindowTest, ThePaperWidthOfTheSecondPageSwitchesWithItsUnitLabel)
{
    startWithMillimetreModel();
    auto* edit = ctl<QLineEdit>("txt2PageWidth");
    auto* label = ctl<QLabel>("Label17");
    ASSERT_NE(edit, nullptr);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), lang(QStringLiteral("1033"), "rdoMM"));
    edit->setText(QStringLiteral("25"));
    window->rdoInchClick();
    EXPECT_EQ(edit->text(), QStringLiteral("0.98"));
    EXPECT_EQ(label->text(), lang(QStringLiteral("1033"), "rdoInch"));
    window->rdoMMClick();
    EXPECT_EQ(edit->text(), QStringLiteral("25"));
    EXPECT_EQ(label->text(), lang(QStringLiteral("1033"), "rdoMM"));
}

TEST_F(UnitsWindowTest, UnitSwitchLeavesEmptyAndNonNumberTextsAlone)
{
    startWithMillimetreModel();
    auto* edit = ctl<QLineEdit>("txtMaxiMumLen");
    edit->clear();
    window->rdoInchClick();
    EXPECT_EQ(edit->text(), QString());
    window->rdoMMClick();
    edit->setText(QStringLiteral("12a"));
    window->rdoInchClick();
    EXPECT_EQ(edit->text(), QStringLiteral("12a"));
    EXPECT_EQ(MeasureUnitText, QStringLiteral("Inch"));
    EXPECT_TRUE(ctl<QRadioButton>("rdoInch")->isChecked());
}

TEST_F(UnitsWindowTest, ALanguageSwitchRelabelsInTheUnitTheValuesAreIn)
{
    startWithMillimetreModel();
    auto* edit = ctl<QLineEdit>("txtMaxiMumLen");
    edit->setText(QStringLiteral("25"));
    window->rdoInchClick();
    ASSERT_EQ(edit->text(), QStringLiteral("0.98"));

    auto* languages = ctl<QComboBox>("cbbLanguageList");
    const int chinese = int(window->LanguageIds.indexOf(QStringLiteral("2052")));
    ASSERT_GE(chinese, 0);
    choose(languages, chinese);
    ASSERT_EQ(CurLanguageId, QStringLiteral("2052"));
    EXPECT_EQ(MeasureUnitText, QStringLiteral("Inch"));
    EXPECT_TRUE(ctl<QRadioButton>("rdoInch")->isChecked());
    EXPECT_EQ(ctl<QLabel>("lblmm1")->text(), lang(QStringLiteral("2052"), "rdoInch"));
    EXPECT_EQ(edit->text(), QStringLiteral("0.98")); // the values stay in inches
}

TEST_F(UnitsWindowTest, TheLabelsFollowTheUnitOfTheValuesNotAButtonSetWithoutItsHandler)
{
    startWithMillimetreModel();
    auto* edit = ctl<QLineEdit>("txtMaxiMumLen");
    edit->setText(QStringLiteral("25"));
    {
        // A selection that ran no handler converted nothing: the values are still millimetres.
        auto* inch = ctl<QRadioButton>("rdoInch");
        const QSignalBlocker block(inch);
        inch->setChecked(true);
    }
    window->ApplyLanguage();
    EXPECT_EQ(MeasureUnitText, QStringLiteral("mm"));
    EXPECT_EQ(ctl<QLabel>("lblmm1")->text(), lang(QStringLiteral("1033"), "rdoMM"));
    EXPECT_TRUE(ctl<QRadioButton>("rdoMM")->isChecked());
    EXPECT_EQ(edit->text(), QStringLiteral("25"));
}

TEST_F(UnitsWindowTest, WithTheDotFeatureTheUnitSwitchLeavesThePrinterValues)
{
    start();
    auto* models = ctl<QComboBox>("ComboBox5");
    const int qm3n = models->findText(QStringLiteral("qM3N"));
    ASSERT_GE(qm3n, 0);
    choose(models, qm3n);
    ASSERT_TRUE(CurrentUnitContext().passThrough);
    auto* edit = ctl<QLineEdit>("txtMaxiMumLen");
    edit->setText(QStringLiteral("800"));
    window->rdoInchClick();
    EXPECT_EQ(edit->text(), QStringLiteral("800"));
    EXPECT_EQ(MeasureUnitText, QStringLiteral("Inch"));
    window->rdoMMClick();
    EXPECT_EQ(edit->text(), QStringLiteral("800"));
}

// ---- Key filters and exit clamps ----

TEST_F(UnitsWindowTest, EachBasicEditTakesOnlyTheKeysOfItsFilter)
{
    start();
    struct Case {
        const char* edit;
        const char* typed;
        const char* shown;
    };
    const Case cases[] = {
        {"txtMaxiMumLen", "12.5-x", "125x"},
        {"txtDensity", "-1 5,Z", "15Z"},
        {"txtTearOff", "-1a2.0b", "-120"},
    };
    for (const Case& c : cases) {
        auto* edit = ctl<QLineEdit>(c.edit);
        ASSERT_NE(edit, nullptr) << c.edit;
        edit->clear();
        QTest::keyClicks(edit, QLatin1String(c.typed));
        EXPECT_EQ(edit->text(), QLatin1String(c.shown)) << c.edit;
    }
    // Every listed edit the window has carries its filter.
    for (const KeyFilterBinding& b : kKeyFilters) {
        auto* edit = ctl<QLineEdit>(b.edit);
        if (edit == nullptr)
            continue;
        edit->clear();
        QTest::keyClicks(edit, QStringLiteral("~"));
        EXPECT_EQ(edit->text(), KeyAccepted(b.filter, u'~') ? QStringLiteral("~") : QString()) << b.edit;
    }
}

TEST_F(UnitsWindowTest, LeavingAnEditClampsItIntoItsRange)
{
    start();
    struct Case {
        const char* edit;
        const char* text;
        const char* after;
    };
    const Case cases[] = {
        {"txtTearOff", "", "0"},      {"txtTearOff", "-130", "-120"}, {"txtTearOff", "121", "120"},
        {"txtTearOff", "-5", "-5"},   {"txtDensity", "45", "30"},     {"txtDensity", "", "0"},
        {"txtDensity", "12", "12"},   {"txtMaxiMumLen", "", ""},      {"txtMaxiMumLen", "99999", "99999"},
    };
    for (const Case& c : cases) {
        auto* edit = ctl<QLineEdit>(c.edit);
        ASSERT_NE(edit, nullptr) << c.edit;
        edit->setText(QLatin1String(c.text));
        leave(edit);
        EXPECT_EQ(edit->text(), QLatin1String(c.after)) << c.edit << " \"" << c.text << '"';
    }
}

// The exit clamp of the density is 0..30 whatever the command language: a value beyond the language's
// range stays as typed, so that the checks before writing refuse it with the range instead of the value
// changing silently when the focus moves to the write button.
TEST_F(UnitsWindowTest, TheDensityClampIsFixedAndLeavesTheLanguageRangeToTheChecks)
{
    start();
    ZumoVar->DensityMin = 0;
    ZumoVar->DensityMax = 15; // TSPL or EPL
    auto* density = ctl<QLineEdit>("txtDensity");
    density->setText(QStringLiteral("20"));
    leave(density);
    EXPECT_EQ(density->text(), QStringLiteral("20"));
    density->setText(QStringLiteral("31"));
    leave(density);
    EXPECT_EQ(density->text(), QStringLiteral("30"));
}

// ---- Read/write flags ----

TEST_F(UnitsWindowTest, TheFlagListHoldsTheWindowsBoxesInTheirFixedOrder)
{
    start();
    ASSERT_EQ(window->RwFlagList.size(), kRwFlagCount);
    int found = 0;
    for (int i = 0; i < kRwFlagCount; ++i) {
        const TTyp_RwFlag& entry = window->RwFlagList.at(i);
        EXPECT_EQ(entry.Index, i);
        const QString name = QLatin1String(kRwFlags[std::size_t(i)].name);
        EXPECT_EQ(static_cast<QCheckBox*>(entry.CheckBox), ctl<QCheckBox>(kRwFlags[std::size_t(i)].name)) << i;
        if (entry.CheckBox) {
            ++found;
            // Outside debug mode: hidden, ticked (the Ethernet MAC row unticked).
            EXPECT_TRUE(entry.CheckBox->isHidden()) << name.toStdString();
            EXPECT_EQ(entry.CheckBox->isChecked(), name != QLatin1String(kRwFlagEthMacAddr)) << name.toStdString();
        }
    }
    EXPECT_GE(found, 14); // at least the basic page's rows
}

TEST_F(UnitsWindowTest, DebugModeShowsEveryFlagAndTheDeveloperMenuTicksAndUnticksThemAll)
{
    start();
    SwitchOnDebugMode(*GlobalVar, root + QStringLiteral("/debug/"));
    window->ApplyRwFlagStartState();
    GlobalVar->DebugMode = 0;
    const QList<QCheckBox*> boxes = registeredBoxes();
    ASSERT_FALSE(boxes.isEmpty());
    for (QCheckBox* box : boxes)
        EXPECT_FALSE(box->isHidden()) << box->objectName().toStdString();

    auto* menu = window->findChild<QMenu*>(QStringLiteral("mitemTest"));
    ASSERT_NE(menu, nullptr);
    auto* none = window->findChild<QAction*>(QStringLiteral("mitemRwFlagSelAllToN"));
    auto* all = window->findChild<QAction*>(QStringLiteral("mitemRwFlagSelAllToY"));
    ASSERT_NE(none, nullptr);
    ASSERT_NE(all, nullptr);
    EXPECT_TRUE(menu->actions().contains(none));
    EXPECT_TRUE(menu->actions().contains(all));
    none->trigger();
    for (QCheckBox* box : boxes)
        EXPECT_FALSE(box->isChecked()) << box->objectName().toStdString();
    EXPECT_TRUE(window->RwFlagList.Ticks().none());
    all->trigger();
    for (QCheckBox* box : boxes)
        EXPECT_TRUE(box->isChecked()) << box->objectName().toStdString();
    EXPECT_EQ(int(window->RwFlagList.Ticks().count()), int(boxes.size()));
}

TEST_F(UnitsWindowTest, TeardownEmptiesTheFlagListButLeavesTheBoxes)
{
    start();
    ASSERT_EQ(window->RwFlagList.size(), kRwFlagCount);
    EXPECT_TRUE(window->FreeFormObjects().isEmpty());
    EXPECT_EQ(window->RwFlagList.size(), 0);
    EXPECT_NE(ctl<QCheckBox>("chkRwFlag_Ribbon"), nullptr);
}
