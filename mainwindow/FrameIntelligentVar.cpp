// Frame of one printer variable ("V00" to "V04") on the intelligent-variable page: read it and set it.
#include "mainwindow/FrameIntelligentVar.h"

#include "core/dialog_service.h"
#include "core/mdlGlobal.h"
#include "core/mdlGlobalVar.h"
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

Q_LOGGING_CATEGORY(lcIntelligentVar, "mainwindow.intelligentvar")

namespace
{

constexpr int kMaxVarChars = 16;

void infoBox(const QString& text)
{
    if (GlobalVar != nullptr)
        GlobalVar->ShowInfoMessage(text);
    else
        core::showInfoBox(QString(), text);
}

void breakDownBox(const QString& message)
{
    infoBox(core::langText(QStringLiteral("Lang_Word_BreakDown")) + u' ' + message +
            QStringLiteral(" (ERRNO:20200303_100101)"));
}

// Closes the port the click opened, whatever happens in between.
class PortScope
{
public:
    explicit PortScope(TDevPrt& device) : device_(device) { open_ = device_.OpenPort(true); }
    ~PortScope()
    {
        if (open_)
            device_.ClosePort(true);
    }
    PortScope(const PortScope&) = delete;
    PortScope& operator=(const PortScope&) = delete;
    bool open() const { return open_; }

private:
    TDevPrt& device_;
    bool open_ = false;
};

} // namespace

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
    btnSetIntelligentVar->setText(core::langText(QStringLiteral("Lang_Word_Set")).trimmed());
    btnGetIntelligentVar->setText(core::langText(QStringLiteral("Lang_Word_Read")));
    lblIntelligentVar->setText(
        core::langText(QStringLiteral("Lang_Word_IntelligentVar_21")).replace(QLatin1String("%s"), QString::number(number_)));
}

void TfraIntelligentVar::btnGetIntelligentVarClick()
{
    try {
        TDevPrt* device = device_ ? device_() : nullptr;
        if (device == nullptr) {
            outcome_ = IntelligentVarOutcome::OpenFailed;
            return;
        }
        const PortScope port(*device);
        if (!port.open()) {
            outcome_ = IntelligentVarOutcome::OpenFailed;
            return;
        }
        QString reply;
        int count = 0;
        device->GetVal(device->GetVarName(number_ - 1), reply, count);
        if (!reply.isEmpty() || count != 0) {
            txtIntelligentVar->setText(reply);
            outcome_ = IntelligentVarOutcome::Read;
        } else {
            outcome_ = IntelligentVarOutcome::NoReply;
        }
    } catch (const std::exception& e) {
        outcome_ = IntelligentVarOutcome::Failed;
        breakDownBox(QString::fromLocal8Bit(e.what()));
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
            const PortScope port(*device);
            if (!port.open()) {
                outcome_ = IntelligentVarOutcome::OpenFailed; // the device object showed why
                return;
            }
            written = device->SetVal(device->GetVarName(number_ - 1), txtIntelligentVar->text());
        }
        // Success only when the port opened and the value was written.
        if (written == 0) {
            outcome_ = IntelligentVarOutcome::Set;
            infoBox(core::langText(QStringLiteral("Lang_Word_Set")) + core::langText(QStringLiteral("Lang_Word_Success")) +
                    core::langText(QStringLiteral("Lang_Word_Exclamation")));
            return;
        }
        const BuiltTextCommand refusal = LastTextCommandRefusal();
        if (!refusal.ok()) {
            outcome_ = IntelligentVarOutcome::Refused;
            qCWarning(lcIntelligentVar) << "variable" << number_ << "not set:" << refusal.errorText();
            breakDownBox(lblIntelligentVar->text() + QStringLiteral(": ") + TextCmdFaultText(refusal.fault));
            return;
        }
        outcome_ = IntelligentVarOutcome::WriteFailed;
        breakDownBox(core::langText(QStringLiteral("_Err_WriteData")));
    } catch (const std::exception& e) {
        outcome_ = IntelligentVarOutcome::Failed;
        breakDownBox(QString::fromLocal8Bit(e.what()));
    }
}
