// Rows of controls stacked top-down on pages laid out at run time (the DPL page, the other-settings page).
#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

// One row: its controls (the window owns them), whether it takes part in the layout, caption and height.
class TObj_Ult_PrtPara
{
public:
    TObj_Ult_PrtPara() = default;
    ~TObj_Ult_PrtPara() { ClearControls(); }
    TObj_Ult_PrtPara(const TObj_Ult_PrtPara&) = delete;
    TObj_Ult_PrtPara& operator=(const TObj_Ult_PrtPara&) = delete;

    // Empties the list; the controls are not freed.
    void ClearControls() { Controls.clear(); }
    void AddControl(QWidget* control) { Controls << control; }

    QList<QPointer<QWidget>> Controls;
    std::uint8_t Visible = 1;
    QString Caption;  // for the debug log
    int Height = 0;   // pixels
};

// The tops a stack of rows gets: -1 for a hidden row. `bottom` is the y below the last row shown.
struct RowStackLayout {
    std::vector<int> tops;
    int bottom = 0;
    int visibleCount = 0;
    QString debugText; // one line per row shown: caption, top, height, spacing, sum
};
inline constexpr int kRowSpacing = 6; // pixels between two rows shown

// The layout without widgets: from `top`, each visible row in order, one spacing below the last.
RowStackLayout StackRows(const std::vector<const TObj_Ult_PrtPara*>& rows, int top);

// A stack of rows (owned).
class TObj_Ult_PrtParaManage
{
public:
    TObj_Ult_PrtParaManage() = default;
    ~TObj_Ult_PrtParaManage() { ClearParas(); }
    TObj_Ult_PrtParaManage(const TObj_Ult_PrtParaManage&) = delete;
    TObj_Ult_PrtParaManage& operator=(const TObj_Ult_PrtParaManage&) = delete;

    // Frees every row, the last first.
    void ClearParas();
    TObj_Ult_PrtPara& AddPara();
    // Hides every control of every row, then shows the controls of the visible rows, each row's controls
    // at its top (left positions are never changed). Returns the y below the last row shown; with no
    // visible row the given top. The row lines go to the debug log.
    int LayoutRows(int top);

    std::vector<std::unique_ptr<TObj_Ult_PrtPara>> Paras;
    int VisibleCount = 0;
};
