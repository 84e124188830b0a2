// Shared pieces of the service dialogs: the port-busy scope, their message boxes and window set-up.
#include "tools/service_dialog_common.h"

#include "core/dialog_service.h"
#include "core/mdlFormMsgBox.h"
#include "core/mdlFunctionUi.h"
#include "core/mdlGlobal.h"
#include "core/text_provider.h"
#include "tools/tool_host.h"

#include <QFileInfo>
#include <QIcon>
#include <QWidget>

// Gives the service dialogs their common parts: a guard that marks the host's port busy, message
// boxes, failure texts and the set-up of a dialog window. The guard raises the flag when
// constructed and lowers it when destroyed, so an early return from an exchange also releases the
// port. The other functions keep no state and read their texts at each call.
ServicePortScope::ServicePortScope(ToolHost* host) : host_(host)
{
    if (host_ != nullptr)
        host_->setPortBusy(true);
}

ServicePortScope::~ServicePortScope()
{
    if (host_ != nullptr)
        host_->setPortBusy(false);
}

void ShowServiceMessage(const QString& text)
{
    RunMessageForm(text, 0, 113, 396);
}

void ShowSavedRestartMessage()
{
    ShowServiceMessage(core::langText(QStringLiteral("msgSSC")) + QStringLiteral("\r\n") +
                       core::langText(QStringLiteral("msgSRP")));
}

void ShowServiceError(const QString& text)
{
    core::showErrorBox(MsgTitleError, text);
}

void ShowServiceInfo(const QString& text)
{
    core::showInfoBox(MsgTitleMessage, text);
}

QString ReadFailedText(const QString& field)
{
    // The language text is looked up only while the global one is empty.
    QString text = ErrReadDataText;
    if (text.isEmpty())
        text = core::langText(QStringLiteral("_Err_ReadData"));
    // The language text is written to follow the name of what was not read: "bt_svcmask (read failed)".
    return field.isEmpty() ? text.trimmed() : field + text;
}

QString WriteFailedText(const QString& field)
{
    QString text = ErrWriteDataText;
    if (text.isEmpty())
        text = core::langText(QStringLiteral("_Err_WriteData"));
    // Here the name comes last: field "year" appends ": year".
    if (!field.isEmpty())
        text += QStringLiteral(": ") + field;
    return text;
}

void PrepareServiceDialog(QWidget* form)
{
    form->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // A plain join, so AppDir must already end in a separator.
    const QString icon = AppDir + QStringLiteral("icon/icon16.ico");
    // With an empty AppDir the path would be relative to the current directory.
    if (!AppDir.isEmpty() && QFileInfo::exists(icon))
        form->setWindowIcon(QIcon(icon));
    ApplyLanguageFont(form);
}
