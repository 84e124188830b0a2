// Tests of the key filters of the main window's edits.
#include "mainwindow/key_filters.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

TEST(KeyFilters, NumberFiltersAcceptDigitsAndEditingKeysOnly)
{
    struct Case {
        char16_t c;
        bool signedOk;
        bool unsignedOk;
        bool asciiOk;
    };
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
    QTest::keyClick(&edit, Qt::Key_Left);
    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.text(), QStringLiteral("-13"));
    InstallKeyFilter(nullptr, KeyFilterKind::SignedNumber); // nothing to filter: no crash
}
