// The main window's launchers of the key and font download windows.
#include "mainwindow/frm_SetTool.h"

#include "transfer/frame_down_key_fonts.h"

#include <QAction>

void TfrmSetTool::ConnectDownloadFrames()
{
    const struct {
        const char* item;
        int mode; // 1 fonts, 2 paper-roll key, 3 ribbon key; 0 the font window
    } items[] = {
        {"mitemDownPaperRollKey", 2}, {"mitemDownCarbonBeltKey", 3}, {"mitemDownPaperRollKey_2", 2},
        {"mitemDownCarbonBeltKey_2", 3}, {"mitemDownFonts_2", 1}, {"mitemDownFonts", 0},
    };
    for (const auto& item : items) {
        auto* action = findChild<QAction*>(QLatin1String(item.item));
        if (action == nullptr)
            continue;
        const int mode = item.mode;
        connect(action, &QAction::triggered, this, [this, mode] {
            if (mode == 0)
                ShowDownFontsForm();
            else
                ShowDownPaperRollKeyForm(mode);
        });
    }
}

void TfrmSetTool::ShowDownPaperRollKeyForm(int mode)
{
    TfrmDownPaperRollKey window(this);
    window.SetDownloadKind(mode);
    window.exec();
}

void TfrmSetTool::ShowDownFontsForm()
{
    TfrmDownFonts window(this);
    window.exec();
}
