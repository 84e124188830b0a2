// Plugs the main window into the program's start-up and shutdown order.
#include "mainwindow/main_window_hooks.h"

#include "core/mdlStartUp.h"
#include "mainwindow/frm_SetTool.h"

#include <QLoggingCategory>
#include <QPixmap>
#include <QTimer>

#include <stdexcept>

Q_DECLARE_LOGGING_CATEGORY(lcMainWindow)

namespace
{

// PU_SCREENSHOT=<file.png>: saves a picture of the window once the deferred start-up has run (for
// checking the layout without a screen).
constexpr int kScreenshotAfterMs = 1500;

void armScreenshot(TfrmSetTool* window)
{
    const QString file = qEnvironmentVariable("PU_SCREENSHOT");
    if (file.isEmpty())
        return;
    QTimer::singleShot(kScreenshotAfterMs, window, [window, file] {
        if (!window->grab().save(file))
            qCWarning(lcMainWindow) << "screenshot not saved:" << file;
    });
}

} // namespace

void InstallMainWindowHooks(core::StartUpHooks& hooks)
{
    hooks.createMainForm = [](bool useSetTool2) {
        if (useSetTool2)
            qCWarning(lcMainWindow) << "the alternative main window is not available; using the main window";
        auto* window = new TfrmSetTool;
        window->show();
        armScreenshot(window);
    };
    hooks.stopWorkers = [] {
        if (frmSetTool)
            frmSetTool->StopWorkers();
    };
    hooks.destroyMainForm = [] {
        TfrmSetTool* window = frmSetTool.data();
        if (window == nullptr)
            return;
        const QString error = window->FreeFormObjects();
        delete window;
        if (!error.isEmpty())
            throw std::runtime_error((QStringLiteral("ERRNO:20200718_211401,") + error).toStdString());
    };
}
