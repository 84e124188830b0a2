// The main window's rows laid out per model: the DPL page's user-code rows follow the control-codes choice.
#include "mainwindow/frm_SetTool.h"

#include "mainwindow/page_adaptation.h"
#include "mainwindow/pages/dpl_page.h"
#include "printer/mdlZumoVar.h"

#include <QComboBox>

// Shows or hides the DPL page's user-code rows to match the choice in the control-codes box.
// LayoutDplRows decides afresh from the box's text and the model data and keeps no state, so it
// can be run again at no cost; ConnectDplRows has it run at each change of index.
void TfrmSetTool::LayoutDplRows()
{
    const auto* codes = control<QComboBox>(QStringLiteral("cmbDControlCodes"));
    bool shown = false;
    // Without the box, the model data or a selected entry, the rows end up hidden.
    if (codes != nullptr && ZumoVar != nullptr && codes->currentIndex() >= 0) {
        OptionList list;
        ZumoVar->FillDplControlCodesList(list);
        shown = DplUserCodeRowsShown(CurrentRowContext(*ZumoVar), TZumoVarLists::GetNameByValue(codes->currentText(), list),
                                     ZumoVar->GetDplControlCodesCustomValue());
    }
    for (const DplRow row : {DplRow::Soh, DplRow::Stx, DplRow::Cr, DplRow::Cntby}) {
        // The row's value edit and its range ("00~FF") beside it.
        for (const QString& name : DplRowDef(row).controls() + QStringList{DplRowDef(row).idText() + QStringLiteral("Range")}) {
            if (QWidget* w = control(name))
                w->setVisible(shown);
        }
        const std::string_view label = DplRowDef(row).label;
        // The label is a string_view with no promised end mark, so its length is passed along.
        if (QWidget* w = control(QString::fromLatin1(label.data(), qsizetype(label.size()))))
            w->setVisible(shown);
    }
}

void TfrmSetTool::ConnectDplRows()
{
    if (auto* codes = control<QComboBox>(QStringLiteral("cmbDControlCodes")))
        connect(codes, &QComboBox::currentIndexChanged, this, [this](int) { LayoutDplRows(); });
}
