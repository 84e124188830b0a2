// The main window's launchers of the service dialogs: clock, Bluetooth, printer identity, system parameters and About.
#include "mainwindow/frm_SetTool.h"

#include "core/mdlGlobal.h"
#include "printer/mdlZumoVar.h"
#include "core/dialog_service.h"
#include "core/mdlConstLangVar.h"
#include "core/text_provider.h"
#include "core/waits.h"
#include "mainwindow/protocol_generation.h"
#include "printer/PrinterCMD.h"
#include "tools/bt_settings_dialogs.h"
#include "tools/identity_dialogs.h"
#include "tools/rtc_clock_dialog.h"
#include "tools/service_dialog_common.h"
#include "tools/sys_para_dialogs.h"

#include "platform/shell_open.h"
#include "printer/mdlDevPrt.h"

#include <QAction>
#include <QButtonGroup>
#include <QCursor>
#include <QToolButton>
#include <QLoggingCategory>
#include <QMenu>
#include <QPushButton>

// Wires the window's service buttons and menu items to their handlers, most of which build a
// dialog on the stack and run it modally. The dialogs that talk to the printer through a host
// share one, made at first use, which passes their busy state to the window. Button9Click does
// more: it detects the generation first and connects again after a write.
// DisableButtonsWithoutAction looks at the connections that exist when it runs, so it has to come
// after all the wiring.
Q_DECLARE_LOGGING_CATEGORY(lcMainWindow)

namespace
{

// The "more" menu opens this many pixels below the pointer.
constexpr int kMenuDrop = 10;

// The main window as the service dialogs' host.
class MainWindowToolHost : public ToolHost
{
public:
    // The window owns this host and is held by reference, so the host must not outlive it.
    explicit MainWindowToolHost(TfrmSetTool& window) : window_(window) {}
    QString currentModelBaseName() const override
    {
        // The name is empty while no model data exists.
        return ZumoVar != nullptr ? ZumoVar->GetCurPrtName() : QString();
    }
    QString currentPortString() const override { return PortSetting; }
    void setPortBusy(bool busy) override
    {
        if (busy)
            window_.BeginLongAction();
        else
            window_.EndLongAction();
    }

private:
    TfrmSetTool& window_;
};

// QObject::receivers is protected; named through a class derived from QObject it gives a pointer to
// member that may be used on any object.
struct SignalListeners : QObject {
    static int count(const QObject* object, const char* signal)
    {
        // Takes a signal in its SIGNAL() text form, but also counts connections made with function
        // pointers or lambdas.
        return (object->*(&SignalListeners::receivers))(signal);
    }
};

// True when something reacts to a press of the button (its own signals, its group, its menu).
bool ButtonHasListener(const QAbstractButton* b)
{
    for (const char* signal : {SIGNAL(clicked(bool)), SIGNAL(pressed()), SIGNAL(released()), SIGNAL(toggled(bool))}) {
        if (SignalListeners::count(b, signal) > 0)
            return true;
    }
    // A grouped button may have no connection of its own and still act through its group, by id or
    // by button.
    if (const QButtonGroup* group = b->group()) {
        if (SignalListeners::count(group, SIGNAL(idClicked(int))) > 0 ||
            SignalListeners::count(group, SIGNAL(buttonClicked(QAbstractButton*))) > 0)
            return true;
    }
    // A default action or a menu responds to the press without a connection on the clicked signal
    // that the count above must find.
    if (const auto* tool = qobject_cast<const QToolButton*>(b); tool && (tool->defaultAction() || tool->menu()))
        return true;
    if (const auto* push = qobject_cast<const QPushButton*>(b); push && push->menu())
        return true;
    return false;
}

} // namespace

// The pointer returned stays the window's property; callers must not delete it.
ToolHost* TfrmSetTool::ServiceDialogHost()
{
    if (!ServiceDialogHostObject)
        ServiceDialogHostObject = std::make_unique<MainWindowToolHost>(*this);
    return ServiceDialogHostObject.get();
}

void TfrmSetTool::ConnectServiceDialogs()
{
    ConnectClick("btnRTC", &TfrmSetTool::btnRTCClick);
    ConnectClick("btnAdvancedSettings", &TfrmSetTool::btnAdvancedSettingsClick);
    // The Bluetooth items of the "more" menu.
    const struct {
        const char* item;
        void (*run)(ToolHost*);
    } btItems[] = {{"mitembt_svcmask", &ShowBtSvcMaskInfo},
                   {"mitemBt_get_version", &ShowBtVersionInfo},
                   {"mitemBt_enter_ota", &BtEnterOtaFromMenu},
                   {"mitemBt_para_reset", &BtParaResetFromMenu}};
    // The function pointer is copied into each lambda, because btItems is local and gone by the
    // time an item is triggered.
    for (const auto& bt : btItems) {
        if (auto* a = findChild<QAction*>(QLatin1String(bt.item)))
            connect(a, &QAction::triggered, this, [this, run = bt.run] { run(ServiceDialogHost()); });
    }
    ConnectClick("btnSysPara", &TfrmSetTool::btnSysParaClick);
    ConnectClick("btnAbout", &TfrmSetTool::btnAboutClick);
    ConnectClick("Button9", &TfrmSetTool::Button9Click);
    // Wired apart from the table above because its function also takes the parent window.
    if (auto* setMask = findChild<QAction*>(QStringLiteral("mitemSet_bt_svcmask")))
        connect(setMask, &QAction::triggered, this, [this] { ShowBtSvcmaskForm(ServiceDialogHost(), this); });
    ConnectClick("btnHelp", &TfrmSetTool::btnHelpClick);
    ConnectFirmwareCheck();
    ConnectDeveloperMenu();
}

// Disables the push and tool buttons that nothing reacts to, explains it in their tip and logs
// their names. A button connected after this call would stay disabled.
void TfrmSetTool::DisableButtonsWithoutAction()
{
    QStringList unwired;
    for (QAbstractButton* b : findChildren<QAbstractButton*>()) {
        // Check boxes and radio buttons are useful without a listener, since their state is read
        // later, so they are left out.
        if (qobject_cast<QPushButton*>(b) == nullptr && qobject_cast<QToolButton*>(b) == nullptr)
            continue;
        // Buttons without a name, or with Qt's own "qt_" prefix, are internal parts of other
        // widgets or cannot be named in the log.
        if (b->objectName().isEmpty() || b->objectName().startsWith(u"qt_") || ButtonHasListener(b))
            continue;
        b->setEnabled(false);
        b->setProperty("puNotAvailable", true); // the language application words its tip anew
        b->setToolTip(core::langText(QStringLiteral("Lang_NotAvailableYet")));
        unwired << b->objectName();
    }
    if (!unwired.isEmpty())
        qCWarning(lcMainWindow) << "buttons without an action, disabled:" << unwired;
}

void TfrmSetTool::btnHelpClick()
{
    // The name is appended directly, so AppDir must end with a separator.
    const QString file = AppDir + QStringLiteral("Help.chm");
    const platform::ShellOpenResult r = platform::openLocalFile(file);
    if (r != platform::ShellOpenResult::Opened)
        core::showErrorBox(MsgTitleError, file + QStringLiteral("\n") + platform::shellOpenResultText(r));
}

void TfrmSetTool::btnMoreClick()
{
    if (auto* menu = findChild<QMenu*>(QStringLiteral("PMenuMore")))
        menu->popup(QCursor::pos() + QPoint(0, kMenuDrop));
}

void TfrmSetTool::mitemResetPrinterClick()
{
    TDevPrt* dev = CurrentDevPrt();
    if (dev == nullptr)
        return;
    const ExchangeScope exchange(*this);
    (void)dev->ResetPrinter(true);
}

void TfrmSetTool::btnAdvancedSettingsClick()
{
    TfrmAdvancedSettings dialog(ServiceDialogHost(), nullptr, this);
    dialog.exec();
}

void TfrmSetTool::btnRTCClick()
{
    Tfrm_RTC dialog(ServiceDialogHost(), this);
    dialog.exec();
}

// Detects the generation, runs the form and, if the form wrote something, connects again. The port
// work has its own busy scope, which ends before an error box or the form appears.
void TfrmSetTool::Button9Click()
{
    // 1. and 2. The generation of the printer as it answers now.
    {
        ServicePortScope busy(ServiceDialogHost());
        const bool opened = OpenPortIfClosed();
        // Without an open port the generation comes from the substitute routine; if that also
        // gives 0, the check below stops here with an error.
        ProtocolGeneration = opened ? DetectProtocolGeneration() : ProtocolGenerationWithoutPort();
        if (opened)
            ClosePortQuiet();
    }
    if (ProtocolGeneration.load() == 0) {
        core::showErrorBox(MsgTitleError, core::langText(QStringLiteral("FormDownloadFont_ErrIO")));
        return;
    }
    // 3. The form; after a write the printer restarts and the window connects again.
    bool written = false;
    {
        TForm5 form(ServiceDialogHost(), std::nullopt, this);
        form.exec();
        // Copied out while the form still exists; the block then destroys it before the
        // reconnection starts.
        written = form.Written;
    }
    if (!written)
        return;
    showBusyPanel(ConstLangV != nullptr ? ConstLangV->Lang_Word_WaitReadPrtBasicInfo : QString());
    // Gives the printer a second to restart before the window tries to connect.
    core::waitMs(1000);
    StartUpConnect();
    hideBusyPanel();
}

void TfrmSetTool::btnSysParaClick()
{
    TfrmSysPara dialog(this);
    dialog.exec();
}

void TfrmSetTool::btnAboutClick()
{
    TfrmAbout dialog(this);
    dialog.exec();
}
