// Rows stacked top-down on pages laid out at run time, and when the DPL page shows its user-code rows.
#include "mainwindow/mdlPub_Obj_Ult_PrtPara.h"
#include "mainwindow/page_adaptation.h"

#include <gtest/gtest.h>

#include <QWidget>

namespace
{

// Each visible row takes its height plus a gap of 6: the second top is 10 + 21 + 6 = 37, and the
// result is 37 + 25 + 6 = 68, so the gap also follows the last row.
TEST(RowStack, TwoVisibleRowsAreStackedWithTheirSpacing)
{
    QWidget page;
    TObj_Ult_PrtParaManage rows;
    auto* a = new QWidget(&page);
    auto* b = new QWidget(&page);
    a->move(40, 0);
    TObj_Ult_PrtPara& first = rows.AddPara();
    first.Height = 21;
    first.Caption = QStringLiteral("first");
    first.AddControl(a);
    TObj_Ult_PrtPara& second = rows.AddPara();
    second.Height = 25;
    second.AddControl(b);
    EXPECT_EQ(rows.LayoutRows(10), 68);
    EXPECT_EQ(a->y(), 10);
    EXPECT_EQ(a->x(), 40); // left positions are never changed
    EXPECT_EQ(b->y(), 37);
    EXPECT_EQ(rows.VisibleCount, 2);
    // isHidden() reads the widget's own state; isVisible() would be false here whatever LayoutRows
    // did, because the page is not shown.
    EXPECT_FALSE(a->isHidden());
}

TEST(RowStack, WithoutVisibleRowsTheTopComesBackAndEveryControlIsHidden)
{
    QWidget page;
    TObj_Ult_PrtParaManage rows;
    auto* a = new QWidget(&page);
    // Shown explicitly first, so that the hidden state checked below can only come from
    // LayoutRows.
    a->show();
    TObj_Ult_PrtPara& only = rows.AddPara();
    only.Height = 21;
    only.Visible = 0;
    only.AddControl(a);
    EXPECT_EQ(rows.LayoutRows(10), 10);
    EXPECT_TRUE(a->isHidden());
    EXPECT_EQ(rows.VisibleCount, 0);
    rows.ClearParas();
    EXPECT_TRUE(rows.Paras.empty());
    EXPECT_NE(a->parent(), nullptr); // the window's controls are never freed with the rows
}

// The hidden row takes neither its height nor a gap, so the third top is 0 + 20 + 6 = 26 and the
// bottom 26 + 20 + 6 = 52. It still has an entry, -1, which keeps the indexes of tops in step with
// the rows passed in.
TEST(RowStack, AHiddenRowBetweenTwoLetsTheNextMoveUp)
{
    TObj_Ult_PrtPara one, hidden, three;
    one.Height = 20;
    hidden.Height = 20;
    hidden.Visible = 0;
    three.Height = 20;
    const RowStackLayout layout = StackRows({&one, &hidden, &three}, 0);
    EXPECT_EQ(layout.tops, (std::vector<int>{0, -1, 26}));
    EXPECT_EQ(layout.bottom, 52);
}

RowContext modelContext(const char* model)
{
    RowContext ctx;
    ctx.model = QLatin1String(model);
    ctx.generation = 2;
    return ctx;
}

TEST(DplRows, TheUserCodeRowsFollowTheCustomControlCodes)
{
    const QString custom = QStringLiteral("custom");
    EXPECT_TRUE(DplUserCodeRowsShown(modelContext("qH5N"), custom, custom));
    EXPECT_FALSE(DplUserCodeRowsShown(modelContext("qH5N"), QStringLiteral("4"), custom));
    EXPECT_TRUE(DplUserCodeRowsShown(modelContext("qM5C"), QStringLiteral("4"), custom)); // "4" stands for custom
    EXPECT_FALSE(DplUserCodeRowsShown(modelContext("qM5C"), QStringLiteral("1"), custom));
    // Without a code the rows stay hidden.
    EXPECT_FALSE(DplUserCodeRowsShown(modelContext("qM5C"), std::nullopt, custom));
}

} // namespace
