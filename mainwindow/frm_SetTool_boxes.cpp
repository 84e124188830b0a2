// Message boxes the main window's actions share: plain information, and the box of an action that broke down.
#include "mainwindow/frm_SetTool_boxes.h"

#include "core/dialog_service.h"
#include "core/mdlGlobalVar.h"
#include "core/text_provider.h"

void ShowWindowInfo(const QString& text)
{
    if (GlobalVar != nullptr)
        GlobalVar->ShowInfoMessage(text);
    else
        core::showInfoBox(QString(), text);
}

void ShowBreakDown(const QString& message)
{
    ShowWindowInfo(core::langText(QStringLiteral("Lang_Word_BreakDown")) + u' ' + message +
                   QStringLiteral(" (ERRNO:20200303_100101)"));
}

void ShowSetSuccess()
{
    ShowWindowInfo(core::langText(QStringLiteral("Lang_Word_Set")) +
                   core::langText(QStringLiteral("Lang_Word_Success")) +
                   core::langText(QStringLiteral("Lang_Word_Exclamation")));
}
