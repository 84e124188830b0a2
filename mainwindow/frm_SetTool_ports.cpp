// The main window's port-settings button: shows the port dialog of the chosen kind for the selected model.
#include "mainwindow/frm_SetTool.h"

#include "core/text_provider.h"
#include "mainwindow/model_apply.h"
#include "platform/printer_link.h"
#include "tools/port_devices.h"
#include "tools/port_dialogs.h"

#include <QComboBox>
#include <QPushButton>

void TfrmSetTool::btnPortSetClick()
{
    QString display;
    QString base;
    GetSelPrtNames(*this, display, base);
    const int kind = PortTypeOfCaption(portTypeItems().value(portTypeIndex()));
    CreatePortSettingDialogs(this);
    QDialog* dialog = nullptr;
    switch (kind) {
    case PortKindCom:
        frmRS232Set->SetPortKeyPrefix(display);
        dialog = frmRS232Set;
        break;
    case PortKindLpt:
        frmLPTSet->SetPortKeyPrefix(display);
        dialog = frmLPTSet;
        break;
    case PortKindNet:
        frmNetSet->SetPortKeyPrefix(display);
        dialog = frmNetSet;
        break;
    default:
        return; // USB takes the first USB printer; nothing to choose
    }
    dialog->exec();
}

void TfrmSetTool::ShowUsbPortHint()
{
    auto* button = control<QPushButton>(QStringLiteral("btnPortSet"));
    if (button == nullptr)
        return;
    if (PortTypeOfCaption(portTypeItems().value(portTypeIndex())) != PortKindUsb) {
        button->setToolTip(QString());
        return;
    }
    const QList<PortDevice> found =
        ListPortDevices(PortDeviceKind::Usb, QString::fromStdString(printer_link::deviceFolder()));
    if (found.isEmpty())
        button->setToolTip(core::langText(QStringLiteral("FormUSB_NoDevice")));
    else if (!found.first().canOpen)
        button->setToolTip(core::langText(QStringLiteral("FormPort_JoinGroup"))
                               .arg(found.first().path, found.first().group));
    else
        button->setToolTip(found.first().path);
}
