// Rows of controls stacked top-down on pages laid out at run time (the DPL page, the other-settings page).
#include "mainwindow/mdlPub_Obj_Ult_PrtPara.h"

#include "core/debug_log.h"

// Places rows of controls one under another and hides the rows that do not take part. LayoutRows
// hides the controls, lets StackRows compute the tops from heights alone, then moves and shows the
// controls of visible rows. The two share the row index: entry i of the tops belongs to row i.
RowStackLayout StackRows(const std::vector<const TObj_Ult_PrtPara*>& rows, int top)
{
    RowStackLayout layout;
    int y = top;
    for (const TObj_Ult_PrtPara* row : rows) {
        if (row == nullptr || row->Visible == 0) {
            // A skipped row still gets an entry; without it the later tops would shift to the
            // wrong rows.
            layout.tops.push_back(-1);
            continue;
        }
        layout.tops.push_back(y);
        ++layout.visibleCount;
        layout.debugText += QStringLiteral("\r\n%1,Top:%2,TheHeight:%3,SpaceOfHeight:%4,sum:%5")
                                .arg(row->Caption)
                                .arg(y)
                                .arg(row->Height)
                                .arg(kRowSpacing)
                                .arg(row->Height + kRowSpacing);
        // From top 10, heights 20 and 30 give tops 10 and 36 and a bottom of 72, trailing spacing
        // included.
        y += row->Height + kRowSpacing;
    }
    layout.bottom = y;
    return layout;
}

void TObj_Ult_PrtParaManage::ClearParas()
{
    // Popping from the back fixes the order of destruction, which clear() would leave open.
    while (!Paras.empty())
        Paras.pop_back();
}

TObj_Ult_PrtPara& TObj_Ult_PrtParaManage::AddPara()
{
    Paras.push_back(std::make_unique<TObj_Ult_PrtPara>());
    return *Paras.back();
}

int TObj_Ult_PrtParaManage::LayoutRows(int top)
{
    std::vector<const TObj_Ult_PrtPara*> rows;
    for (const auto& row : Paras) {
        rows.push_back(row.get());
        for (const QPointer<QWidget>& control : row->Controls) {
            if (control)
                control->hide();
        }
    }
    const RowStackLayout layout = StackRows(rows, top);
    for (std::size_t i = 0; i < Paras.size(); ++i) {
        // A negative top reads as hidden, so the given start must not be negative.
        if (layout.tops[i] < 0)
            continue;
        for (const QPointer<QWidget>& control : Paras[i]->Controls) {
            if (!control)
                continue;
            control->move(control->x(), layout.tops[i]);
            control->show();
        }
    }
    VisibleCount = layout.visibleCount;
    DebugLog(layout.debugText);
    return layout.bottom;
}
