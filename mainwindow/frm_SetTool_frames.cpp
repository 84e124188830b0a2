// The main window's launchers of the key and font download windows and of the alternative main window.
#include "mainwindow/frm_SetTool.h"

#include "core/text_provider.h"
#include "mainwindow/frm_SetTool2.h"
#include "transfer/frame_down_key_fonts.h"

#include <QAction>
#include <QEventLoop>
#include <QMenu>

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
    // Developer menu: the alternative main window.
    if (auto* test = findChild<QMenu*>(QStringLiteral("mitemTest"))) {
        auto* show = new QAction(this);
        show->setObjectName(QStringLiteral("mitemShowFrmSetTool2"));
        show->setText(core::langText(QStringLiteral("mitemShowFrmSetTool2")));
        test->addAction(show);
        connect(show, &QAction::triggered, this, [this] { ShowFrmSetTool2(); });
    }
}

void TfrmSetTool::ShowFrmSetTool2()
{
    // Shown modally: the main window waits until it is closed.
    TfrmSetTool2 window(this);
    window.setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    connect(&window, &TfrmSetTool2::closed, &loop, &QEventLoop::quit);
    window.show();
    loop.exec();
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
