// The main window's firmware-version check: its group on the firmware page, the version dialog's launcher, and the per-model enabling.
#include "mainwindow/frm_SetTool.h"

#include "core/mdlGlobal.h"
#include "core/mdlGlobalFunc.h"
#include "core/mdlGlobalVar.h"
#include "core/text_provider.h"
#include "mainwindow/startup_connect.h"
#include "printer/mdlZumoVar.h"
#include "tools/fw_check_dialogs.h"

#include <QLineEdit>
#include <QPushButton>

#include <exception>

// Runs the firmware-version check from the main window in two ways: directly, with the results
// written into the page's edits, or through a dialog opened for the current printer. Enabling
// depends on the model and on the service being available, and it resets the version edits. Both
// ways hold an ExchangeScope while the check or the dialog runs. Controls and global objects may
// be absent, so each is tested before it is dereferenced.
void TfrmSetTool::ConnectFirmwareCheck()
{
    ConnectClick("btnChkPrtFwVer", &TfrmSetTool::btnChkPrtFwVerClick);
    ConnectClick("btnCheckPrtFwVer", &TfrmSetTool::ShowCheckVerForm);
}

void TfrmSetTool::AdaptFirmwareCheck()
{
    // Permission is decided by GetCurPrtName, while the check itself derives its code from
    // GetCurPrtDisplayName; the two are not interchangeable here.
    const QString model = ZumoVar != nullptr ? ZumoVar->GetCurPrtName() : QString();
    const bool allowed = FirmwareCheckAllowed(model);
    const bool available = FirmwareServiceAvailable();
    if (auto* check = control<QPushButton>(QStringLiteral("btnChkPrtFwVer"))) {
        // Without the command library nothing can reach the service: the button says so.
        check->setEnabled(allowed && available);
        // The tooltip explains only a missing service. With allowed false and available true the
        // button is disabled without a tooltip, and the hint edit below carries the reason.
        check->setToolTip(available ? QString() : FirmwareServiceUnavailableText());
    }
    if (auto* hint = control<QLineEdit>(QStringLiteral("txtSupport_PFwCurrVer"))) {
        hint->setText(core::langText(allowed ? QStringLiteral("Lang_All_00010024_11")
                                             : QStringLiteral("Lang_All_00010023_11")));
        if (GlobalFunc != nullptr)
            GlobalFunc->MakeEditReadOnly(hint);
    }
    // Results of an earlier check must not stay beside a newly applied model.
    for (const char* name : {"edtPFwLastOutVer", "edtPFwCurrVer"}) {
        if (auto* e = control<QLineEdit>(QLatin1String(name)))
            e->clear();
    }
}

void TfrmSetTool::btnChkPrtFwVerClick()
{
    auto* button = control<QPushButton>(QStringLiteral("btnChkPrtFwVer"));
    auto* latest = control<QLineEdit>(QStringLiteral("edtPFwLastOutVer"));
    auto* current = control<QLineEdit>(QStringLiteral("edtPFwCurrVer"));
    if (GlobalVar != nullptr) {
        GlobalVar->BeginWaitCursor(this);
        GlobalVar->BeginWaitCursor(button);
    }
    try {
        if (latest != nullptr) {
            latest->clear();
            // Paints the emptied edit at once; the update requested by clear() would wait for the
            // event loop, which does not run again until this handler yields.
            latest->repaint();
        }
        if (current != nullptr)
            current->clear();
        const QString code = FirmwareModelCode(ZumoVar != nullptr ? ZumoVar->GetCurPrtDisplayName() : QString());
        FwCheckResult r;
        {
            // The inner block ends the scope before any result is shown, so it covers the check
            // alone.
            const ExchangeScope exchange(*this);
            r = RunFirmwareCheck(ZumoVar != nullptr ? ZumoVar->FwVerServiceUrl : QString(), code,
                                 GlobalVar != nullptr && GlobalVar->DebugMode == 1);
        }
        if (auto* version = control<QLineEdit>(QStringLiteral("txtVersion")))
            version->setText(r.printerVersion);
        if (current != nullptr)
            current->setText(r.printerVersion);
        // The callback holds r by reference and must not be called after this try block ends.
        PresentFirmwareCheck(
            r,
            [latest, &r](const QString& version) {
                if (latest != nullptr)
                    latest->setText(LatestFirmwareLine(version, r.printerVersion));
            },
            this);
    } catch (const std::exception& e) {
        if (GlobalFunc != nullptr)
            GlobalFunc->ShowInfo(QStringLiteral("ERRNO:20200819_165001,Msg:") + QString::fromLocal8Bit(e.what()));
    }
    // Placed after the catch so that a reported std::exception also restores both cursors, in the
    // reverse order of their start.
    if (GlobalVar != nullptr) {
        GlobalVar->EndWaitCursor(button);
        GlobalVar->EndWaitCursor(this);
    }
}

void TfrmSetTool::ShowCheckVerForm()
{
    TfrmCheckVer dialog(this);
    dialog.SetPrtName(ZumoVar != nullptr ? ZumoVar->GetCurPrtDisplayName() : QString());
    // Declared after the dialog, so it lasts for the whole modal run and ends before the dialog is
    // destroyed.
    const ExchangeScope exchange(*this);
    dialog.exec();
}
