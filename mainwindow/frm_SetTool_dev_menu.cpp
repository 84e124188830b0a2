// The main window's developer menu of the debug mode: test windows, model and port probes, and switch reads and writes.
#include "mainwindow/frm_SetTool.h"

#include "core/mdlGlobal.h"
#include "core/mdlConstLangVar.h"
#include "core/mdlGlobalVar.h"
#include "core/text_provider.h"
#include "printer/PrinterCMD.h"
#include "printer/mdlConstVar.h"
#include "printer/mdlDevPrt.h"
#include "printer/mdlPrinterLib_ESC.h"
#include "printer/mdlZumoVar.h"
#include "tools/dev_tools.h"
#include "tools/service_dialog_common.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QLineEdit>

#include <exception>

namespace
{

// Size of the developer message window, pixels.
constexpr int kMessageHeight = 113;
// ShowMessageDialog takes the height before the width. Both are plain ints, so swapping them would
// still compile and give a tall, narrow window.
constexpr int kMessageWidth = 396;

// Guards the handlers that show internal names or fill in test addresses; when it is false they
// return without a message.
bool debugOn()
{
    // The pointer is tested first because the menu code also allows for a missing GlobalVar. Only
    // the value 1 counts as on, not every value other than zero.
    return GlobalVar != nullptr && GlobalVar->DebugMode == 1;
}

// Falls back to the service box when GlobalVar is missing, so the outcome of a command is still
// shown.
void info(const QString& text)
{
    if (GlobalVar != nullptr)
        GlobalVar->ShowInfoMessage(text);
    else
        ShowServiceInfo(text);
}

// A read of the device object that opens and closes the port; its reply in an information box when it
// answered 1. A port that did not open has shown the device object's box; a printer that opened but did
// not answer is said so.
void showRead(int (TDevPrt::*read)(bool, QString&))
{
    // Fetched once, so that opening, reading and closing act on the same device object.
    TDevPrt* dev = CurrentDevPrt();
    if (dev == nullptr)
        return;
    if (!dev->OpenPort(true))
        return;
    QString text;
    // The member pointer lets four menu reads share this sequence. The answer is kept instead of
    // being tested at once, so the port is closed before either message appears.
    const int answered = (dev->*read)(false, text);
    (void)dev->ClosePort(false);
    if (answered == 1)
        info(text);
    else
        ShowServiceError(core::langText(QStringLiteral("Lang_Word_ReadFailNoReply")));
}

// Items the developer menu has without an action of their own.
constexpr const char* kItemsWithoutAction[] = {"mitemCmd_StrKey", "mitemWSwitchSet", "mitemWKeyRequireSet"};

} // namespace

// Must run after the actions exist, because they are found by object name, and only once: a second
// call would add a second connection, and one click would then run each handler twice.
void TfrmSetTool::ConnectDeveloperMenu()
{
    // Holds only handlers without parameters. The two net switch items share a method that takes a
    // bool, so they are connected separately below.
    const struct {
        const char* item;
        void (TfrmSetTool::*run)();
    } items[] = {
        {"mitemGetPrtBasName", &TfrmSetTool::mitemGetPrtBasNameClick},
        {"mitemChangeCurPrtName", &TfrmSetTool::mitemChangeCurPrtNameClick},
        {"mitemSetDefPrt", &TfrmSetTool::mitemSetDefPrtClick},
        {"mitemFs_fatfs_format_disk", &TfrmSetTool::mitemFsFatfsFormatDiskClick},
        {"mitemMFWidth", &TfrmSetTool::mitemMFWidthClick},
        {"mitemTestInputData", &TfrmSetTool::mitemTestInputDataClick},
        {"mitemPortClose", &TfrmSetTool::mitemPortCloseClick},
        {"mitemPortOpen", &TfrmSetTool::mitemPortOpenClick},
        {"mitemClearReadBuffer_1", &TfrmSetTool::mitemClearReadBufferClick},
        {"mitemPaperWidth", &TfrmSetTool::mitemPaperWidthClick},
        {"mitemNetSwitchGet", &TfrmSetTool::mitemNetSwitchGetClick},
        {"mitemWSwitchGet", &TfrmSetTool::mitemWSwitchGetClick},
        {"mitemWKeyRequireGet", &TfrmSetTool::mitemWKeyRequireGetClick},
        {"mitemResetPrinter", &TfrmSetTool::mitemResetPrinterClick},
    };
    for (const auto& item : items) {
        // An action missing from the window is skipped without a message. The handler pointer is
        // captured by value, since the local table is gone by the time the user clicks.
        if (auto* a = findChild<QAction*>(QLatin1String(item.item)))
            connect(a, &QAction::triggered, this, [this, run = item.run] { (this->*run)(); });
    }
    if (auto* on = findChild<QAction*>(QStringLiteral("mitemNetSwitchSetOn")))
        connect(on, &QAction::triggered, this, [this] { SetNetSwitchFromMenu(true); });
    if (auto* off = findChild<QAction*>(QStringLiteral("mitemNetSwitchSetOff")))
        connect(off, &QAction::triggered, this, [this] { SetNetSwitchFromMenu(false); });
    // The lambda uses nothing of the window, but passing this as context ends the connection when
    // the window is destroyed. raise() brings the form in front of the others.
    if (auto* testMain = findChild<QAction*>(QStringLiteral("mitemFrmTestMain"))) {
        connect(testMain, &QAction::triggered, this, [] {
            TfrmTestMain* form = CreateTestMainForm();
            form->show();
            form->raise();
        });
    }
    if (auto* byte2Str = findChild<QAction*>(QStringLiteral("mitemFrmByte2Str")))
        connect(byte2Str, &QAction::triggered, this, [] { ShowByte2StrForm(); });
    for (const char* name : kItemsWithoutAction) {
        if (auto* a = findChild<QAction*>(QLatin1String(name)))
            a->setEnabled(false);
    }
}

// Reads the texts anew on each call, so calling it again after a language change updates captions
// and tool tips.
void TfrmSetTool::ApplyDeveloperMenuCaptions()
{
    // The developer menu's captions are their own names' keys.
    for (const char* name :
         {"mitemFrmTestMain", "mitemGetPrtBasName", "mitemChangeCurPrtName", "mitemSetDefPrt", "mitemMyA", "mitemCmds",
          "mitemCmd_StrKey", "mitemFrmByte2Str", "mitemFs_fatfs_format_disk", "mitemMFWidth", "mitemTestInputData",
          "mitemPortClose", "mitemPortOpen", "mitemClearReadBuffer_1", "mitemEthernet", "mitemNetSwitchGet",
          "mitemNetSwitchSetOn", "mitemNetSwitchSetOff", "mitemWifi", "mitemWSwitchGet", "mitemWSwitchSet",
          "mitemWKeyRequireGet", "mitemWKeyRequireSet", "mitemShowFrmSetTool2"})
        SetCaption(QLatin1String(name), core::langText(QLatin1String(name)));
    for (const char* name : kItemsWithoutAction) {
        if (auto* a = findChild<QAction*>(QLatin1String(name)))
            a->setToolTip(core::langText(QStringLiteral("Lang_NotAvailableYet")));
    }
    // The buttons without an action say so in the language shown.
    for (QAbstractButton* b : findChildren<QAbstractButton*>()) {
        // A button that never had the property set yields false here and keeps its own tool tip.
        if (b->property("puNotAvailable").toBool())
            b->setToolTip(core::langText(QStringLiteral("Lang_NotAvailableYet")));
    }
}

void TfrmSetTool::mitemGetPrtBasNameClick()
{
    if (!debugOn() || ZumoVar == nullptr)
        return;
    info(QStringLiteral("Test - PrtDefName:") + ZumoVar->GetCurPrtDisplayName() + QStringLiteral(",PrtBasName:") +
         ZumoVar->GetCurPrtName());
}

void TfrmSetTool::mitemChangeCurPrtNameClick()
{
    // The last argument is the name offered for editing. An empty optional leaves the current
    // model unchanged.
    const std::optional<QString> name =
        AskDevText(QStringLiteral("Please Input ModelName"), QStringLiteral("ModelName:"), QStringLiteral("qM3N"));
    if (!name)
        return;
    auto* models = control<QComboBox>(QStringLiteral("ComboBox5"));
    if (models == nullptr)
        return;
    for (int i = 0; i < models->count(); ++i) {
        // The match is exact, including letter case: "qm3n" does not find "qM3N".
        if (models->itemText(i) == *name) {
            models->setCurrentIndex(i);
            // Called directly because Qt emits no index change when the chosen model is already
            // the current one; the model is then still applied again.
            ComboBox5Change();
            return;
        }
    }
    // Reached when no entry matched, which includes an empty list.
    info(QStringLiteral("无此机型"));
}

void TfrmSetTool::mitemSetDefPrtClick()
{
    if (ZumoVar == nullptr)
        return;
    // The stored value is offered as the starting text, so the user sees what is about to be
    // replaced.
    const QString current = ZumoVar->ReadPrtInfoValue(ZumoVar->PrtInfoT1Section, ZumoVar->DefPrtKey);
    const std::optional<QString> name =
        AskDevText(QStringLiteral("Please Input ModelName"), QStringLiteral("ModelName:"), current);
    if (!name)
        return;
    // Success is silent; a failed write is reported with the name of the key.
    if (!ZumoVar->WritePrtInfoValue(ZumoVar->PrtInfoT1Section, ZumoVar->DefPrtKey, *name))
        ShowServiceError(WriteFailedText(ZumoVar->DefPrtKey));
}

void TfrmSetTool::mitemFsFatfsFormatDiskClick()
{
    if (TDevPrt* dev = CurrentDevPrt()) {
        // Lives to the end of this block, so it covers the whole format command, and it is not
        // created when there is no device.
        const ExchangeScope exchange(*this);
        (void)dev->FormatDisk(true);
    }
}

void TfrmSetTool::mitemMFWidthClick()
{
    if (GlobalVar != nullptr)
        GlobalVar->ShowMessageDialog(QString::number(width()), kMessageHeight, kMessageWidth);
}

void TfrmSetTool::mitemTestInputDataClick()
{
    if (!debugOn())
        return;
    const struct {
        const char* prefix;
        const char* parts[4];
    } addresses[] = {{"txtWIP", {"192", "168", "1", "144"}},
                     {"txtWSN", {"255", "255", "255", "0"}},
                     {"txtWGate", {"192", "168", "1", "1"}}};
    for (const auto& address : addresses) {
        for (int i = 0; i < 4; ++i) {
            // The boxes count from 1 and the array from 0: i = 0 puts "192" into txtWIP1, i = 3
            // puts "144" into txtWIP4. A box that is not found is skipped.
            if (auto* e = control<QLineEdit>(QLatin1String(address.prefix) + QString::number(i + 1)))
                e->setText(QLatin1String(address.parts[i]));
        }
    }
}

void TfrmSetTool::mitemPortCloseClick()
{
    // The result code is stored for later use and does not decide PortIsOpen; after a failed close
    // that leaves the link open, the flag stays set.
    LastEscResult = EscClosePort();
    // The text layer follows the link's real state.
    if (!EscPortIsOpen())
        PortIsOpen = 0;
}

void TfrmSetTool::mitemPortOpenClick()
{
    LastEscResult = EscOpenPort(PortSetting);
    // Zero means success here, and -1 is the flag's value for open. After a failure PortIsOpen
    // keeps its former value.
    if (LastEscResult.load() == 0)
        PortIsOpen = -1;
}

void TfrmSetTool::mitemClearReadBufferClick()
{
    (void)ReadPending();
}

void TfrmSetTool::mitemPaperWidthClick()
{
    // Held until showRead returns, so it also spans the message that showRead puts up. The three
    // handlers below work the same way.
    const ExchangeScope exchange(*this);
    showRead(&TDevPrt::GetPaperWidth);
}

void TfrmSetTool::mitemNetSwitchGetClick()
{
    const ExchangeScope exchange(*this);
    showRead(&TDevPrt::GetEthSwitch);
}

void TfrmSetTool::mitemWSwitchGetClick()
{
    const ExchangeScope exchange(*this);
    showRead(&TDevPrt::GetWlanSwitch);
}

void TfrmSetTool::mitemWKeyRequireGetClick()
{
    const ExchangeScope exchange(*this);
    showRead(&TDevPrt::GetWlanKeyRequire);
}

void TfrmSetTool::SetNetSwitchFromMenu(bool on)
{
    TDevPrt* dev = CurrentDevPrt();
    if (dev == nullptr || ConstVar == nullptr)
        return;
    // Declared outside the try block, so it is still held while the catch branch shows its
    // message, and it is released on each way out.
    const ExchangeScope exchange(*this);
    try {
        if (!dev->OpenPort(true))
            return;
        // The words "on" and "off" go by text; by number the switch takes 1 and 0, as its option list gives.
        const QString value = dev->UsesNumberedPath() ? QString::number(on ? 1 : 0)
                                                      : (on ? ConstVar->EthSwitchCmdOn : ConstVar->EthSwitchCmdOff);
        // The restart is sent only after the printer accepted the setting, and over the same open
        // port.
        if (dev->SetEthSwitch(false, value) == 1) {
            // Success only when the restart that applies the switch went out too.
            if (dev->ResetPrinter(false) == 1 && ConstLangV != nullptr)
                info(ConstLangV->Lang_Word_Set + ConstLangV->Lang_Word_Success + ConstLangV->Lang_Word_Exclamation);
            else
                ShowServiceError(WriteFailedText(QStringLiteral("reset_printer")));
        } else {
            ShowServiceError(WriteFailedText(core::langText(QStringLiteral("lblNetSwitch"))));
        }
        (void)dev->ClosePort(false);
    } catch (const std::exception& e) {
        // Without ConstLangV the leading words are dropped, but the exception's own text is still
        // shown.
        info((ConstLangV != nullptr ? ConstLangV->Lang_Word_BreakDown : QString()) + QLatin1Char(' ') +
             QString::fromLocal8Bit(e.what()) + QStringLiteral(" (ERRNO:20191121_180401)"));
    }
}
