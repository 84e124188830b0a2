// The main window's port-settings button: shows the port dialog of the chosen kind for the selected model.
#include "mainwindow/frm_SetTool.h"

#include "core/text_provider.h"
#include "mainwindow/model_apply.h"
#include "platform/printer_link.h"
#include "tools/port_devices.h"
#include "tools/port_dialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QPushButton>

// Runs the settings dialog of the selected port kind, keeps the port button's tooltip in step with
// the USB devices found, and gives read-only edits a background that sets them apart. The button
// handler and the hint both derive the kind from the selected caption through PortTypeOfCaption,
// so they agree on it. The handler hands the model's display name to the dialog as key prefix
// before running it modally.
void TfrmSetTool::btnPortSetClick()
{
    QString display;
    QString base;
    GetSelPrtNames(*this, display, base);
    const int kind = PortTypeOfCaption(portTypeItems().value(portTypeIndex()));
    // Must come before the switch, which dereferences the dialog pointers.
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
    // For other kinds the tooltip is emptied, or a USB hint set earlier would linger.
    if (PortTypeOfCaption(portTypeItems().value(portTypeIndex())) != PortKindUsb) {
        button->setToolTip(QString());
        return;
    }
    const QList<PortDevice> found =
        ListPortDevices(PortDeviceKind::Usb, QString::fromStdString(printer_link::deviceFolder()));
    // Only the first device counts: if it cannot be opened but a second could, the group hint
    // still appears.
    if (found.isEmpty())
        button->setToolTip(core::langText(QStringLiteral("FormUSB_NoDevice")));
    else if (!found.first().canOpen)
        button->setToolTip(core::langText(QStringLiteral("FormPort_JoinGroup"))
                               .arg(found.first().path, found.first().group));
    else
        button->setToolTip(found.first().path);
}

// Reads each flag once per call, so it has to run again after a read-only state changes; repeating
// it is harmless.
void TfrmSetTool::ApplyReadOnlyLook()
{
    const auto dress = [](QWidget* w, bool readOnly) {
        // Only the base colour changes; an edit made editable again takes the style's own palette back.
        const char* marker = "readOnlyLook";
        if (readOnly) {
            QPalette p = w->palette();
            p.setBrush(QPalette::Base, p.brush(QPalette::Window));
            w->setPalette(p);
            w->setProperty(marker, true);
        } else if (w->property(marker).toBool()) {
            // The marker limits restoring to edits dressed here; the brush comes from the
            // application palette because the widget's own still holds the replaced one.
            QPalette p = w->palette();
            p.setBrush(QPalette::Base, QApplication::palette(w).brush(QPalette::Base));
            w->setPalette(p);
            w->setProperty(marker, false);
        }
    };
    for (QLineEdit* e : findChildren<QLineEdit*>()) {
        if (qobject_cast<QComboBox*>(e->parentWidget()) == nullptr) // a combo's own edit
            dress(e, e->isReadOnly());
    }
    for (QTextEdit* e : findChildren<QTextEdit*>())
        dress(e, e->isReadOnly());
    for (QPlainTextEdit* e : findChildren<QPlainTextEdit*>())
        dress(e, e->isReadOnly());
}
