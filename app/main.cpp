// Program entry: runs the ordered start-up, the main window's event loop, then the ordered shutdown.
#include "core/dialog_service.h"
#include "core/mdlStartUp.h"

#include <QApplication>
#include <QMainWindow>
#include <QTimer>
#include <exception>
#include <memory>

namespace
{

// PU_EXIT_AFTER_MS=<n>: quit the event loop after n milliseconds (automated start-up checks).
void armExitTimer(QApplication& app)
{
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue("PU_EXIT_AFTER_MS", &ok);
    if (ok && ms >= 0)
        QTimer::singleShot(ms, &app, &QCoreApplication::quit);
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);

    // Until the main window exists, a plain window stands in for it.
    std::unique_ptr<QMainWindow> mainWindow;
    core::StartUpHooks& hooks = core::startUpHooks();
    hooks.createMainForm = [&](bool useSetTool2) {
        mainWindow = std::make_unique<QMainWindow>();
        mainWindow->setObjectName(useSetTool2 ? QStringLiteral("frmSetTool2") : QStringLiteral("frmSetTool"));
        mainWindow->setWindowTitle(QStringLiteral("Velka Utility"));
        mainWindow->resize(900, 640);
        mainWindow->show();
    };
    hooks.destroyMainForm = [&] { mainWindow.reset(); };

    int rc = 0;
    try {
        core::RunStartUp(app.arguments().mid(1));
        armExitTimer(app);
        rc = app.exec();
    } catch (const std::exception& e) {
        qCritical("start-up failed: %s", e.what());
        core::showErrorBox(QString(), QString::fromLocal8Bit(e.what()));
        rc = 1;
    } catch (...) {
        qCritical("start-up failed");
        core::showErrorBox(QString(), QStringLiteral("unknown error during start-up"));
        rc = 1;
    }

    const QString errors = core::RunShutDown();
    if (!errors.isEmpty()) {
        core::showErrorBox(QString(), errors);
        if (rc == 0)
            rc = 1;
    }
    return rc;
}
