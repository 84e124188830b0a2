// Program entry: runs the ordered start-up, the main window's event loop, then the ordered shutdown.
#include "core/dialog_service.h"
#include "core/mdlStartUp.h"
#include "mainwindow/main_window_hooks.h"
#include "printer/mdlConstVar.h"
#include "printer/mdlZumoVar.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <exception>

namespace
{

// PU_EXIT_AFTER_MS=<n>: quit after n milliseconds (automated start-up checks). Armed before the start-up,
// because the main window's creation may already wait in a box (the hint after a failed start): such
// boxes are answered with Cancel, and `requested` tells main not to enter the event loop afterwards.
void armExitTimer(QApplication& app, bool& requested)
{
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue("PU_EXIT_AFTER_MS", &ok);
    if (!ok || ms < 0)
        return;
    QTimer::singleShot(ms, &app, [&requested] {
        requested = true;
        for (int i = 0; i < 16; ++i) {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr)
                break;
            dialog->reject();
        }
        QCoreApplication::quit();
    });
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);

    core::StartUpHooks& hooks = core::startUpHooks();
    hooks.createConstVar = [] { CreateConstVar(); };
    hooks.freeConstVar = [] { FreeConstVar(); };
    hooks.createZumoVar = [] { CreateZumoVar(); };
    hooks.freeZumoVar = [] { FreeZumoVar(); };
    InstallMainWindowHooks(hooks);

    int rc = 0;
    bool exitRequested = false;
    try {
        armExitTimer(app, exitRequested);
        core::RunStartUp(app.arguments().mid(1));
        if (!exitRequested)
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
