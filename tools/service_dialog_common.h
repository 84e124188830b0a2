// Shared pieces of the service dialogs: the port-busy scope, their message boxes and window set-up.
#pragma once

#include <QString>

class QWidget;
class ToolHost;

// Tells the host window that a dialog uses the port for the scope's lifetime, so that no timer of the
// window starts another exchange during the dialog's waits. A null host does nothing.
class ServicePortScope
{
public:
    explicit ServicePortScope(ToolHost* host);
    ~ServicePortScope();
    ServicePortScope(const ServicePortScope&) = delete;
    ServicePortScope& operator=(const ServicePortScope&) = delete;

private:
    ToolHost* host_;
};

// Message window of 113 x 396 pixels with OK.
void ShowServiceMessage(const QString& text);
// The texts of "msgSSC", CR LF and "msgSRP": the settings were written and take effect after the restart.
void ShowSavedRestartMessage();
// Error box under the error title.
void ShowServiceError(const QString& text);
// Information box under the message title.
void ShowServiceInfo(const QString& text);
// The error-box text of a failed write: ErrWriteDataText, and the field's name after a colon when given.
QString WriteFailedText(const QString& field);
// The same for a failed read, with ErrReadDataText.
QString ReadFailedText(const QString& field);
// Dialog border, the icon "icon/icon16.ico" of the program folder when it exists, the language font.
void PrepareServiceDialog(QWidget* form);
