// Plugs the main window into the program's start-up and shutdown order.
#include "mainwindow/main_window_hooks.h"

#include "core/mdlStartUp.h"
#include "mainwindow/frm_SetTool.h"
#include "mainwindow/frm_SetTool2.h"
#include "tools/dev_tools.h"
#include "tools/port_dialogs.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLoggingCategory>
#include <QStackedWidget>
#include <QTabWidget>
#include <QPixmap>
#include <QTimer>

#include <stdexcept>

Q_DECLARE_LOGGING_CATEGORY(lcMainWindow)

namespace
{

// PU_SCREENSHOT=<file.png>: saves a picture of the window once the deferred start-up has run (for
// checking the layout without a screen). PU_SCREENSHOT_AFTER_MS changes the delay;
// PU_SCREENSHOT_LANGUAGE=<language id> switches to that language of the language list first,
// PU_SCREENSHOT_CLICK=<button> presses that button and PU_SCREENSHOT_TAB=<page> shows that page
// (a settings tab or a page of the tool bars),
// so that a read or a page can be pictured too, in any language offered.
constexpr int kScreenshotAfterMs = 1500;

void armScreenshot(TfrmSetTool* window)
{
    const QString file = qEnvironmentVariable("PU_SCREENSHOT");
    if (file.isEmpty())
        return;
    bool ok = false;
    const int after = qEnvironmentVariableIntValue("PU_SCREENSHOT_AFTER_MS", &ok);
    const int delay = ok && after > 0 ? after : kScreenshotAfterMs;
    const QString language = qEnvironmentVariable("PU_SCREENSHOT_LANGUAGE");
    if (!language.isEmpty()) {
        QTimer::singleShot(delay / 4, window, [window, language] {
            auto* languages = window->findChild<QComboBox*>(QStringLiteral("cbbLanguageList"));
            const int index = int(window->LanguageIds.indexOf(language));
            if (languages == nullptr || index < 0 || index >= languages->count()) {
                qCWarning(lcMainWindow) << "screenshot: language" << language << "is not offered";
                return;
            }
            languages->setCurrentIndex(index);
            window->cbbLanguageListChange();
        });
    }
    const QString click = qEnvironmentVariable("PU_SCREENSHOT_CLICK");
    const QString tab = qEnvironmentVariable("PU_SCREENSHOT_TAB");
    if (!click.isEmpty()) {
        QTimer::singleShot(delay / 2, window, [window, click] {
            if (auto* button = window->findChild<QAbstractButton*>(click))
                button->click();
        });
    }
    QTimer::singleShot(delay, window, [window, file, tab] {
        // Every tab widget above the page shows the tab that holds it.
        if (auto* page = tab.isEmpty() ? nullptr : window->findChild<QWidget*>(tab)) {
            QList<QWidget*> below{page};
            for (QWidget* w = page->parentWidget(); w != nullptr; w = w->parentWidget()) {
                if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
                    for (QWidget* candidate : below) {
                        if (tabs->indexOf(candidate) >= 0)
                            tabs->setCurrentWidget(candidate);
                    }
                }
                // A page of the tool bars' page stack ("pnlFiles") is shown as it is, without its
                // exchange with the printer.
                if (auto* stack = qobject_cast<QStackedWidget*>(w)) {
                    for (QWidget* candidate : below) {
                        if (stack->indexOf(candidate) >= 0)
                            stack->setCurrentWidget(candidate);
                    }
                }
                below << w;
            }
        }
        if (!window->grab().save(file))
            qCWarning(lcMainWindow) << "screenshot not saved:" << file;
    });
}

} // namespace

void InstallMainWindowHooks(core::StartUpHooks& hooks)
{
    hooks.createMainForm = [](bool useSetTool2) {
        if (useSetTool2) {
            frmSetTool2 = new TfrmSetTool2;
            frmSetTool2->show();
            return;
        }
        auto* window = new TfrmSetTool;
        window->show();
        armScreenshot(window);
    };
    // The port dialogs live from after the main window until shutdown.
    hooks.createPortSettingForms = [] { CreatePortSettingDialogs(frmSetTool.data()); };
    hooks.destroyPortSettingForms = [] { FreePortSettingDialogs(); };
    // The developer windows live from their first use until shutdown.
    hooks.freeCommandsForm = [] { FreeCommandsForm(); };
    hooks.freeTestMainForm = [] { FreeTestMainForm(); };
    hooks.stopWorkers = [] {
        if (frmSetTool)
            frmSetTool->StopWorkers();
    };
    hooks.destroyMainForm = [] {
        // The alternative main window frees only its download frame.
        delete frmSetTool2.data();
        TfrmSetTool* window = frmSetTool.data();
        if (window == nullptr)
            return;
        const QString error = window->FreeFormObjects();
        delete window;
        if (!error.isEmpty())
            throw std::runtime_error((QStringLiteral("ERRNO:20200718_211401,") + error).toStdString());
    };
}
