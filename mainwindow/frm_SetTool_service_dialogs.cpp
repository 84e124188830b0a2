// The main window's launchers of the service dialogs: clock, Bluetooth, printer identity, system parameters and About.
#include "mainwindow/frm_SetTool.h"

#include "core/mdlGlobal.h"
#include "printer/mdlZumoVar.h"
#include "tools/rtc_clock_dialog.h"

#include <QAction>
#include <QLoggingCategory>
#include <QPushButton>

Q_DECLARE_LOGGING_CATEGORY(lcMainWindow)

namespace
{

// The main window as the service dialogs' host.
class MainWindowToolHost : public ToolHost
{
public:
    explicit MainWindowToolHost(TfrmSetTool& window) : window_(window) {}
    QString currentModelBaseName() const override
    {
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

} // namespace

ToolHost* TfrmSetTool::ServiceDialogHost()
{
    if (!ServiceDialogHostObject)
        ServiceDialogHostObject = std::make_unique<MainWindowToolHost>(*this);
    return ServiceDialogHostObject.get();
}

void TfrmSetTool::ConnectServiceDialogs()
{
    if (auto* rtc = control<QPushButton>(QStringLiteral("btnRTC")))
        connect(rtc, &QPushButton::clicked, this, [this] { btnRTCClick(); });
}

void TfrmSetTool::btnRTCClick()
{
    Tfrm_RTC dialog(ServiceDialogHost(), this);
    dialog.exec();
}
