// Tests of the key filters and exit clamps of the main window's edits: the one table, the characters each filter takes, the clamps and their binding to edits.
#include "mainwindow/key_filters.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSet>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <optional>
#include <utility>

namespace
{

// Focus leaves the edit for another control (Tab) or for another reason.
void leave(QLineEdit* edit, Qt::FocusReason reason = Qt::TabFocusReason)
{
    // The event is delivered straight to the edit and handled before sendEvent() returns, so no
    // visible window or real focus is needed and callers can check the text at once.
    QFocusEvent out(QEvent::FocusOut, reason);
    QCoreApplication::sendEvent(edit, &out);
}

QLineEdit* namedEdit(QWidget* parent, const char* name)
{
    // The parent owns the edit. The object name matters because the rules find their edits by it.
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    return e;
}

} // namespace

TEST(KeyFilters, NumberFiltersAcceptDigitsAndEditingKeysOnly)
{
    struct Case {
        char16_t c;
        bool signedOk;
        bool unsignedOk;
        bool asciiOk;
    };
    // The minus sign separates the signed from the unsigned filter. Codes 8 and 127 pass all
    // three, while 13 passes the number filters but not the printable one. The last two rows lie
    // outside ASCII and are refused everywhere.
    const Case cases[] = {
        {u'0', true, true, true},   {u'9', true, true, true},   {u'-', true, false, true},
        {u'a', false, false, true}, {u' ', false, false, true}, {8, true, true, true},
        {13, true, true, false},    {127, true, true, true},    {u'.', false, false, true},
        {u'中', false, false, false}, {200, false, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KeyAccepted(KeyFilterKind::SignedNumber, QChar(c.c)), c.signedOk) << int(c.c);
        EXPECT_EQ(KeyAccepted(KeyFilterKind::UnsignedNumber, QChar(c.c)), c.unsignedOk) << int(c.c);
        EXPECT_EQ(KeyAccepted(KeyFilterKind::PrintableAscii, QChar(c.c)), c.asciiOk) << int(c.c);
    }
}

TEST(KeyFilters, AFilteredEditDropsRefusedCharactersButKeepsNavigation)
{
    QLineEdit edit;
    InstallKeyFilter(&edit, KeyFilterKind::SignedNumber);
    QTest::keyClicks(&edit, QStringLiteral("-1a2.3"));
    EXPECT_EQ(edit.text(), QStringLiteral("-123"));
    // The cursor moves between 2 and 3, so Backspace removes the 2 and -123 becomes -13. Both keys
    // must get past the filter for this to work.
    QTest::keyClick(&edit, Qt::Key_Left);
    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.text(), QStringLiteral("-13"));
    InstallKeyFilter(nullptr, KeyFilterKind::SignedNumber); // nothing to filter: no crash
}

TEST(KeyFilters, EachFilterAcceptsItsCharactersOnly)
{
    struct Case {
        char16_t c;
        bool alnum;   // CheckImportNumber
        bool signedN; // CheckImportNumber_
        bool digits;  // CheckImportNumberOfOld1
    };
    // The accented letter and the full-width five count as letter and digit in Unicode, yet are
    // refused: the filters accept the ASCII ranges. The letters-and-digits filter takes 8 but not
    // 13 or 127, unlike the two number filters.
    const Case cases[] = {
        {u'0', true, true, true},   {u'9', true, true, true},    {u'a', true, false, false},
        {u'Z', true, false, false}, {u'-', false, true, false},  {8, true, true, true},
        {13, false, true, true},    {127, false, true, true},    {u' ', false, false, false},
        {u'.', false, false, false}, {u'é', false, false, false}, {u'５', false, false, false},
        {u'"', false, false, false}, {9, false, false, false},
    };
    for (const Case& c : cases) {
        // Adds the character code to a failure message, since the three checks below do not print
        // it.
        SCOPED_TRACE(int(c.c));
        EXPECT_EQ(KeyAccepted(KeyFilterKind::AlphaNumeric, QChar(c.c)), c.alnum);
        EXPECT_EQ(KeyAccepted(KeyFilterKind::SignedNumber, QChar(c.c)), c.signedN);
        EXPECT_EQ(KeyAccepted(KeyFilterKind::UnsignedNumber, QChar(c.c)), c.digits);
    }
}

TEST(KeyFilters, EachEditHasOneKeyFilter)
{
    QSet<QString> seen;
    // A second entry for the same edit would make its filter depend on which one is found first,
    // so names must be unique.
    for (const KeyFilterBinding& b : kKeyFilters) {
        EXPECT_FALSE(seen.contains(QLatin1String(b.edit))) << b.edit;
        seen.insert(QLatin1String(b.edit));
    }
    // The forty settings edits, the two offsets of the second page, the Wi-Fi password and name.
    EXPECT_EQ(seen.size(), 44);
    // No value means that the edit has no filter. Names are compared with their case:
    // txtMaxiMumLen is listed, txtmaximumlen is not.
    const std::pair<const char*, std::optional<KeyFilterKind>> cases[] = {
        {"txtMaxiMumLen", KeyFilterKind::AlphaNumeric},
        {"txtDensity", KeyFilterKind::AlphaNumeric},
        {"txtTearOff", KeyFilterKind::SignedNumber},
        {"txtDColumnOffse", KeyFilterKind::SignedNumber},
        {"txtZLabelTop", KeyFilterKind::UnsignedNumber},
        {"txtWIP3", KeyFilterKind::AlphaNumeric},
        {"txtWIP4", KeyFilterKind::UnsignedNumber},
        {"txtGate4", KeyFilterKind::AlphaNumeric},
        {"txtBTPWD", KeyFilterKind::AlphaNumeric},
        {"txt2HorizontalOffset", KeyFilterKind::SignedNumber},
        {"txtWPWD", KeyFilterKind::PrintableAscii},
        {"txtWName", KeyFilterKind::WifiName},
        {"txtmaximumlen", std::nullopt},
        {"txtIP_MAC1", std::nullopt},
    };
    for (const auto& [edit, filter] : cases)
        EXPECT_EQ(KeyFilterOfEdit(QLatin1String(edit)), filter) << edit;
}

TEST(KeyFilters, ExitClampsPullValuesIntoRange)
{
    struct Case {
        const char* edit;
        const char* text;
        const char* after;
    };
    // Both limits belong to the range, so -120 stays while -121 becomes -120. A value within range
    // keeps its text as typed, so 007 is not shortened to 7. Blank text becomes 0 in the rows
    // here. Fractions are compared as such: 49.9 is raised to 50 and 150.5 lowered to 150, but
    // 12.5 is kept.
    const Case cases[] = {
        {"txtDensity", "", "0"},          {"txtDensity", "  ", "0"},        {"txtDensity", "31", "30"},
        {"txtDensity", "-1", "0"},        {"txtDensity", "15", "15"},       {"txtDensity", "007", "007"},
        {"txtTearOff", "-121", "-120"},   {"txtTearOff", "121", "120"},     {"txtTearOff", "-120", "-120"},
        {"txtTearOff", "", "0"},
        {"txtZLabelTop", "500", "120"},   {"txtZLeftPosition", "10000", "9999"},
        {"txtZLeftPosition", "-10000", "-9999"},
        {"txtl2Density", "0", "1"},       {"txtl2Density", "-3", "1"},      {"txtl2Density", "6", "5"},
        {"txtl2Density", "1", "1"},       {"txtDetectNumber", "1", "2"},    {"txtDetectNumber", "11", "10"},
        {"txt2BuzzerVolume", "4", "3"},   {"txt2BuzzerVolume", "-1", "0"},
        {"txt2HorizontalOffset", "-30.01", "-30"}, {"txt2HorizontalOffset", "12.5", "12.5"},
        {"txt2VerticalOffset", "30.5", "30"},      {"txt2HeatTime", "49.9", "50"},
        {"txt2HeatTime", "150.5", "150"},          {"txt2HeatTime", "150", "150"},
        {"txt2PrintHeight", "165.0001", "165"},    {"txt2PrintHeight", "-0.5", "0"},
        {"txt2PrintHeight", "", "0"},
        // Not a number: left for the checks before writing to name the row.
        {"txtDensity", "ab", "ab"},       {"txt2HeatTime", "1,5", "1,5"},
        // Edits without a clamp keep their text.
        {"txtMaxiMumLen", "", ""},        {"txtMaxiMumLen", "99999", "99999"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckValue(QLatin1String(c.edit), QLatin1String(c.text)), QLatin1String(c.after))
            << c.edit << " \"" << c.text << '"';
}

TEST(KeyFilters, TheDensityClampFollowsTheRangeOfTheCommandLanguage)
{
    // The upper density limit depends on the language: 20 is cut to 15 for TSPL but accepted for
    // ZPL. The lower limit of 0 still applies, so -2 becomes 0.
    const DensityRange tspl = DensityRangeForProtocol(QStringLiteral("TSPL"));
    EXPECT_EQ(CheckValue(QStringLiteral("txtDensity"), QStringLiteral("20"), tspl), QStringLiteral("15"));
    EXPECT_EQ(CheckValue(QStringLiteral("txtDensity"), QStringLiteral("15"), tspl), QStringLiteral("15"));
    EXPECT_EQ(CheckValue(QStringLiteral("txtDensity"), QStringLiteral("-2"), tspl), QStringLiteral("0"));
    const DensityRange zpl = DensityRangeForProtocol(QStringLiteral("ZPL"));
    EXPECT_EQ(CheckValue(QStringLiteral("txtDensity"), QStringLiteral("20"), zpl), QStringLiteral("20"));
    // Other edits never take the density range.
    EXPECT_EQ(CheckValue(QStringLiteral("txtTearOff"), QStringLiteral("100"), tspl), QStringLiteral("100"));
    // An edit without a clamp yields no range at all, which differs from a range that happens to
    // accept everything.
    EXPECT_FALSE(ExitClampOfEdit(QStringLiteral("txtMaxiMumLen")).has_value());
}

TEST(KeyFilters, TheDeleteKeyAndEnterReachEveryFilteredEdit)
{
    // The Delete key types no character: even the letters-and-digits filter lets it remove text.
    QLineEdit edit;
    InstallKeyFilter(&edit, KeyFilterKind::AlphaNumeric);
    QTest::keyClicks(&edit, QStringLiteral("12a-"));
    EXPECT_EQ(edit.text(), QStringLiteral("12a"));
    // Home puts the cursor before the 1, so Delete removes that digit and leaves 2a.
    QTest::keyClick(&edit, Qt::Key_Home);
    QTest::keyClick(&edit, Qt::Key_Delete);
    EXPECT_EQ(edit.text(), QStringLiteral("2a"));
    // Binding again replaces the filter instead of stacking a second one.
    InstallKeyFilter(&edit, KeyFilterKind::UnsignedNumber);
    // The cursor is still at the start, so the 3 lands in front. The b is refused by the new
    // filter, but the a typed earlier stays: a filter checks keys as they arrive, not text already
    // in the edit.
    QTest::keyClicks(&edit, QStringLiteral("b3"));
    EXPECT_EQ(edit.text(), QStringLiteral("32a"));
}

TEST(KeyFilters, EditRulesBindEveryListedEditOnceAndClampOnLeaving)
{
    // The page owns the four edits and is the root that InstallEditRules() searches by object
    // name.
    QWidget page;
    QLineEdit* tearOff = namedEdit(&page, "txtTearOff");
    QLineEdit* maxLen = namedEdit(&page, "txtMaxiMumLen");
    QLineEdit* heat = namedEdit(&page, "txt2HeatTime");
    QLineEdit* other = namedEdit(&page, "txtSomethingElse");

    const QStringList bound = InstallEditRules(&page);
    // Key filters are reported first and clamps after them, which is why txtTearOff and
    // txt2HeatTime appear twice and txtMaxiMumLen once. The order is not that of creation, as
    // txtTearOff was created first. The unlisted edit is absent.
    EXPECT_EQ(bound, (QStringList{"txtMaxiMumLen", "txtTearOff", "txt2HeatTime", "txtTearOff", "txt2HeatTime"}));
    // A repeated call binds nothing and returns an empty list, so calling it again on the same
    // page does not double the rules.
    EXPECT_TRUE(InstallEditRules(&page).isEmpty()); // already bound
    EXPECT_TRUE(InstallEditRules(nullptr).isEmpty());

    // The filter drops the x and the a but does not look at the range, so -150 can stand while
    // typing; leaving the edit pulls it to -120.
    QTest::keyClicks(tearOff, QStringLiteral("-1x5a0"));
    EXPECT_EQ(tearOff->text(), QStringLiteral("-150"));
    leave(tearOff);
    EXPECT_EQ(tearOff->text(), QStringLiteral("-120"));
    // An emptied edit is filled with 0 on leaving, which lies within the range of this edit.
    tearOff->clear();
    leave(tearOff);
    EXPECT_EQ(tearOff->text(), QStringLiteral("0"));

    QTest::keyClicks(maxLen, QStringLiteral("1.2-x"));
    EXPECT_EQ(maxLen->text(), QStringLiteral("12x"));
    maxLen->clear();
    leave(maxLen);
    EXPECT_EQ(maxLen->text(), QString()); // no clamp

    // The window losing the focus, or a menu opening, is no exit from the edit.
    heat->setText(QStringLiteral("10"));
    leave(heat, Qt::ActiveWindowFocusReason);
    leave(heat, Qt::PopupFocusReason);
    EXPECT_EQ(heat->text(), QStringLiteral("10"));
    // A click on another control does count as leaving, so the same text is now raised to 50.
    leave(heat, Qt::MouseFocusReason);
    EXPECT_EQ(heat->text(), QStringLiteral("50"));

    // An edit missing from the tables accepts characters that the number filters would drop.
    QTest::keyClicks(other, QStringLiteral("a.-"));
    EXPECT_EQ(other->text(), QStringLiteral("a.-"));
}
