// Frame of one printer variable ("V00" to "V04") on the intelligent-variable page: read it and set it.
#include "mainwindow/FrameIntelligentVar.h"
#include "mainwindow/frm_SetTool_boxes.h"

#include "core/dialog_service.h"
#include "core/mdlGlobal.h"
#include "core/text_provider.h"
#include "mainwindow/key_filters.h"
#include "printer/PrinterCMD.h"
#include "printer/mdlDevPrt.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>

#include <exception>
#include <utility>

// Reads or writes one printer variable per click, holding the port only for that click. Both
// handlers fetch the device anew, open the port through a DevicePortScope and address the variable
// by number_ - 1. Each path stores its result in outcome_ before it shows a box, so LastOutcome()
// is already right while the box is open. Exceptions end in the handler as Failed and do not reach
// the event loop.
Q_LOGGING_CATEGORY(lcIntelligentVar, "mainwindow.intelligentvar")

namespace
{

constexpr int kMaxVarChars = 16;

} // namespace

// The number counts from 1 while GetVarName is called with an index from 0: the frame with number
// 3 shows 3 in its label and asks for GetVarName(2). The layout gives the widgets this frame as
// parent, which then owns them.
TfraIntelligentVar::TfraIntelligentVar(int number, std::function<TDevPrt*()> device, QWidget* parent)
    : QFrame(parent), number_(number), device_(std::move(device))
{
    setObjectName(QStringLiteral("FraIntelligentVar%1").arg(number));
    setProperty("VarNumber", number);
    auto* row = new QHBoxLayout(this);
    lblIntelligentVar = new QLabel(this);
    lblIntelligentVar->setObjectName(QStringLiteral("lblIntelligentVar"));
    txtIntelligentVar = new QLineEdit(this);
    txtIntelligentVar->setObjectName(QStringLiteral("txtIntelligentVar"));
    txtIntelligentVar->setMaxLength(kMaxVarChars);
    InstallKeyFilter(txtIntelligentVar, KeyFilterKind::AlphaNumeric);
    btnGetIntelligentVar = new QPushButton(this);
    btnGetIntelligentVar->setObjectName(QStringLiteral("btnGetIntelligentVar"));
    btnSetIntelligentVar = new QPushButton(this);
    btnSetIntelligentVar->setObjectName(QStringLiteral("btnSetIntelligentVar"));
    row->addWidget(lblIntelligentVar);
    row->addWidget(txtIntelligentVar, 1);
    row->addWidget(btnGetIntelligentVar);
    row->addWidget(btnSetIntelligentVar);
    connect(btnGetIntelligentVar, &QPushButton::clicked, this, [this] { btnGetIntelligentVarClick(); });
    connect(btnSetIntelligentVar, &QPushButton::clicked, this, [this] { btnSetIntelligentVarClick(); });
    InitLanguage();
}

void TfraIntelligentVar::InitLanguage()
{
    btnSetIntelligentVar->setText(core::langText(QStringLiteral("Lang_Word_SetButton")));
    btnGetIntelligentVar->setText(core::langText(QStringLiteral("Lang_Word_Read")));
    // The translated text carries %s as the place for the number; a text without it is shown
    // unchanged.
    lblIntelligentVar->setText(
        core::langText(QStringLiteral("Lang_Word_IntelligentVar_21")).replace(QLatin1String("%s"), QString::number(number_)));
}

void TfraIntelligentVar::btnGetIntelligentVarClick()
{
    try {
        TDevPrt* device = device_ ? device_() : nullptr;
        // The device may not exist yet. The click then ends as OpenFailed, with no box from this
        // frame.
        if (device == nullptr) {
            outcome_ = IntelligentVarOutcome::OpenFailed;
            return;
        }
        // Lives to the end of the try block; on an exception it is destroyed before the handler
        // below shows its box.
        const DevicePortScope port(*device);
        if (!port.opened()) {
            outcome_ = IntelligentVarOutcome::OpenFailed;
            return;
        }
        QString reply;
        int count = 0;
        device->GetVal(device->GetVarName(number_ - 1), reply, count);
        // Either sign of an answer is enough: an empty reply with a count of 1 is shown as an
        // empty value, and only an empty reply with count 0 is NoReply.
        if (!reply.isEmpty() || count != 0) {
            // The edit's maximum length applies here too, so a reply of 20 characters is cut to
            // its first 16.
            txtIntelligentVar->setText(reply);
            outcome_ = IntelligentVarOutcome::Read;
        } else {
            // Neither the earlier value nor silence: the edit is emptied and the press says why.
            outcome_ = IntelligentVarOutcome::NoReply;
            txtIntelligentVar->clear();
            core::showErrorBox(MsgTitleError, lblIntelligentVar->text() + QStringLiteral(": ") +
                                                  core::langText(QStringLiteral("Lang_Word_ReadFailNoReply")));
        }
    } catch (const std::exception& e) {
        outcome_ = IntelligentVarOutcome::Failed;
        ShowBreakDown(QString::fromLocal8Bit(e.what()));
    }
}

void TfraIntelligentVar::btnSetIntelligentVarClick()
{
    try {
        TDevPrt* device = device_ ? device_() : nullptr;
        if (device == nullptr) {
            outcome_ = IntelligentVarOutcome::OpenFailed;
            return;
        }
        int written = -1;
        {
            // The inner block ends the port scope before any message box below, so the port is not
            // held while the user reads it.
            const DevicePortScope port(*device);
            if (!port.opened()) {
                outcome_ = IntelligentVarOutcome::OpenFailed; // the device object showed why
                return;
            }
            // The text goes out as typed, without trimming, and an empty edit is passed on as an
            // empty value. A result of 0 counts as written.
            written = device->SetVal(device->GetVarName(number_ - 1), txtIntelligentVar->text());
        }
        // Success only when the port opened and the value was written.
        if (written == 0) {
            outcome_ = IntelligentVarOutcome::Set;
            ShowSetSuccess();
            return;
        }
        // Asked only after a failed SetVal, to tell a value that was refused before sending from a
        // write that failed. The refusal names the variable and the fault; otherwise the general
        // write error is shown.
        const BuiltTextCommand refusal = LastTextCommandRefusal();
        if (!refusal.ok()) {
            outcome_ = IntelligentVarOutcome::Refused;
            qCWarning(lcIntelligentVar) << "variable" << number_ << "not set:" << refusal.errorText();
            ShowBreakDown(lblIntelligentVar->text() + QStringLiteral(": ") + TextCmdFaultText(refusal.fault));
            return;
        }
        outcome_ = IntelligentVarOutcome::WriteFailed;
        ShowBreakDown(core::langText(QStringLiteral("_Err_WriteData")));
    } catch (const std::exception& e) {
        // Replaces the outcome of the previous click, which would otherwise still be reported
        // after an exception.
        outcome_ = IntelligentVarOutcome::Failed;
        ShowBreakDown(QString::fromLocal8Bit(e.what()));
    }
}
