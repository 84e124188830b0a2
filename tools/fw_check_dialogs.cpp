// The firmware-version dialog and the offer of a newer firmware, over the widget-free check of fw_version_check.
#include "tools/fw_check_dialogs.h"

#include "core/cmds_library.h"
#include "core/mdlFunction.h"
#include "core/mdlGlobal.h"
#include "core/mdlGlobalFunc.h"
#include "core/mdlGlobalVar.h"
#include "core/text_provider.h"
#include "platform/shell_open.h"
#include "printer/mdlZumoVar.h"
#include "tools/service_dialog_common.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>
#include <QVBoxLayout>

// Shows the firmware check to the user in two modal dialogs, one with the printer's name and
// versions, the other offering a newer firmware for download. The version dialog reads the printer
// once when first shown, and its button runs RunFirmwareCheck and hands the result to
// PresentFirmwareCheck, which picks the boxes and may open the offer. Reading, comparing and link
// checking are left to the widget-free functions, so the code here deals with texts, enabling and
// the order of messages. SetPrtName has to come before a check, because the stored name is what
// the service is asked for.
Q_LOGGING_CATEGORY(lcFwCheck, "pu.tools.fwcheck")

namespace
{

QString lang(const char* key)
{
    return core::langText(QLatin1String(key));
}

// The version goes in at the first {0} of the translated text, so a translation has to keep that
// mark for the version to appear.
QString withVersion(const char* key, const QString& version)
{
    return ReplaceFirst(lang(key), u"{0}", version);
}

// A missing GlobalVar counts as debug mode off, so the check then ends at a failed service query.
bool debugOn()
{
    return GlobalVar != nullptr && GlobalVar->DebugMode == 1;
}

void makeReadOnly(QLineEdit* e)
{
    if (GlobalFunc != nullptr)
        GlobalFunc->MakeEditReadOnly(e);
    else
        e->setReadOnly(true);
}

} // namespace

QString FirmwareServiceUnavailableText()
{
    return lang("Lang_FwCheckNoCmdsLib");
}

// ---- Offer of a newer firmware ----

TfrmCheckPrtFwVer::TfrmCheckPrtFwVer(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmCheckPrtFwVer"));
    PrepareServiceDialog(this);
    auto* v = new QVBoxLayout(this);
    pnlVer_ = new QLabel(this);
    pnlVer_->setObjectName(QStringLiteral("pnlVer"));
    pnlVer_->setAlignment(Qt::AlignCenter);
    pnlVer_->setWordWrap(true);
    pnlVer_->setMinimumSize(320, 48);
    v->addWidget(pnlVer_, 1);
    auto* h = new QHBoxLayout;
    h->addStretch(1);
    download_ = new QPushButton(this);
    download_->setObjectName(QStringLiteral("btnDownPrtFwVer"));
    // In a QDialog an auto-default button reacts to Enter; switched off, a download starts only
    // from a deliberate press.
    download_->setAutoDefault(false);
    h->addWidget(download_);
    h->addStretch(1);
    v->addLayout(h);
    connect(download_, &QPushButton::clicked, this, [this] { btnDownPrtFwVerClick(); });
    // Has to follow the creation of download_, which it dereferences.
    ApplyLanguage();
}

void TfrmCheckPrtFwVer::ApplyLanguage()
{
    setWindowTitle(lang("Lang_All_00210067_12"));
    download_->setText(lang("Lang_All_00210069_11"));
}

// Call it before exec(): it fills the version line and decides whether the button can be used. The
// link is stored as it came and trimmed only when tested or opened.
void TfrmCheckPrtFwVer::SetNewVerInfo(const QString& version, const QString& link)
{
    Version = version;
    Link = link;
    pnlVer_->setText(withVersion("Lang_All_00210068_11", version));
    // The address comes from outside: only a web address is ever opened.
    const bool openable = IsOpenableFirmwareLink(link);
    download_->setEnabled(openable);
    download_->setToolTip(openable ? link : lang("Lang_FwLinkRefused"));
}

void TfrmCheckPrtFwVer::btnDownPrtFwVerClick()
{
    // Tested again although the button is disabled for a refused link: this method and Link are
    // both public, so a call can arrive without passing through SetNewVerInfo.
    if (!IsOpenableFirmwareLink(Link)) {
        qCWarning(lcFwCheck) << "firmware link refused:" << Link;
        ShowServiceError(lang("Lang_FwLinkRefused"));
        return;
    }
    // Trimmed just as IsOpenableFirmwareLink trims it, so the text that was tested is the text
    // that is opened.
    const platform::ShellOpenResult r = platform::openLink(Link.trimmed(), platform::LinkScope::Web);
    if (r != platform::ShellOpenResult::Opened)
        ShowServiceError(platform::shellOpenResultText(r));
}

// ---- Version dialog ----

TfrmCheckVer::TfrmCheckVer(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmCheckVer"));
    PrepareServiceDialog(this);
    auto* g = new QGridLayout(this);
    auto* printer = new QLabel(this);
    printer->setObjectName(QStringLiteral("lblPrinter"));
    g->addWidget(printer, 0, 0);
    name_ = new QLineEdit(this);
    name_->setObjectName(QStringLiteral("edtPrtName"));
    g->addWidget(name_, 0, 1);
    auto* currentLabel = new QLabel(this);
    currentLabel->setObjectName(QStringLiteral("edtLbl_PFwCurrVer"));
    g->addWidget(currentLabel, 1, 0);
    current_ = new QLineEdit(this);
    current_->setObjectName(QStringLiteral("edtPFwCurrVer"));
    g->addWidget(current_, 1, 1);
    latest_ = new QLineEdit(this);
    latest_->setObjectName(QStringLiteral("edtPFwLastOutVer"));
    // Leaves room for a whole sentence: this field holds the translated line with the version in
    // it, not the bare number, and spans both columns.
    latest_->setMinimumWidth(320);
    g->addWidget(latest_, 2, 0, 1, 2);
    // A note, not a value: a label that wraps its long text.
    support_ = new QLabel(this);
    support_->setObjectName(QStringLiteral("txtSupport_PFwCurrVer"));
    support_->setWordWrap(true);
    g->addWidget(support_, 3, 0, 1, 2);
    check_ = new QPushButton(this);
    check_->setObjectName(QStringLiteral("btnCheckPrtFwVer"));
    check_->setAutoDefault(false);
    g->addWidget(check_, 4, 1, Qt::AlignRight);
    g->setColumnStretch(1, 1);
    connect(check_, &QPushButton::clicked, this, [this] { btnCheckPrtFwVerClick(); });
    // The labels must already exist under their object names, since ApplyLanguage looks two of
    // them up with findChild and uses the result without a null test.
    ApplyLanguage();
    ClearLastVer();
}

void TfrmCheckVer::ApplyLanguage()
{
    setWindowTitle(lang("Lang_All_00210075_11"));
    findChild<QLabel*>(QStringLiteral("lblPrinter"))->setText(lang("lblPrinter"));
    findChild<QLabel*>(QStringLiteral("edtLbl_PFwCurrVer"))
        ->setText(lang("Lang_All_00210076_11") + lang("Lang_All_00010002_11"));
    check_->setText(lang("Lang_All_00210067_12"));
    for (QLineEdit* e : {name_, current_, latest_})
        makeReadOnly(e);
    // Two separate conditions: the library must have the query entry, and the permission must be
    // granted. The missing library is reported first, because permission is of no use without it.
    // Unlike FirmwareCheckAllowed, no model list is consulted here.
    const bool available = FirmwareServiceAvailable();
    const bool permitted =
        CmdsLibrary().GetPermissionByNo(QString::fromLatin1(FwVersionCheckPermissionNo)) == 1;
    check_->setEnabled(available && permitted);
    if (!available) {
        // Without the command library the service cannot be asked at all: say so.
        support_->setText(FirmwareServiceUnavailableText());
        check_->setToolTip(FirmwareServiceUnavailableText());
    } else {
        support_->setText(lang(permitted ? "Lang_All_00010024_11" : "Lang_All_00010023_11"));
        check_->setToolTip(permitted ? QString() : lang("Lang_All_00010023_11"));
    }
}

void TfrmCheckVer::ClearLastVer()
{
    latest_->clear();
}

void TfrmCheckVer::SetPrtName(const QString& name)
{
    prtName_ = name;
    name_->setText(name);
}

// Qt sends a show event each time the dialog becomes visible, so the flag limits the automatic
// read to the first one. A later showing keeps the version already displayed.
void TfrmCheckVer::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (shownOnce_)
        return;
    shownOnce_ = true;
    ReadCurrentVersion();
}

void TfrmCheckVer::ReadCurrentVersion()
{
    bool read = false;
    QString version;
    // Opens the port but without the error box, so a printer that is off does not greet the user
    // with a message. On failure the field keeps its earlier text.
    GetPrtFwVer(true, read, false, version);
    if (read)
        current_->setText(version);
}

// Runs the whole check synchronously on the GUI thread. The two wait cursors, on the dialog and on
// the button, are ended in reverse order, and no return may be added between begin and end.
void TfrmCheckVer::btnCheckPrtFwVerClick()
{
    if (GlobalVar != nullptr) {
        GlobalVar->BeginWaitCursor(this);
        GlobalVar->BeginWaitCursor(check_);
    }
    latest_->clear();
    // Painted at once because the event loop does not run during the check; with clear() alone the
    // old result would stay visible until the end.
    latest_->repaint();
    const QString address = ZumoVar != nullptr ? ZumoVar->FwVerServiceUrl : QString();
    const FwCheckResult r = RunFirmwareCheck(address, prtName_, debugOn());
    // Set whatever the outcome: after a failed read printerVersion is empty, which clears a
    // version shown earlier.
    current_->setText(r.printerVersion);
    PresentFirmwareCheck(
        r, [this](const QString& latest) { latest_->setText(withVersion("Lang_All_00210077_11", latest)); }, this);
    if (GlobalVar != nullptr) {
        GlobalVar->EndWaitCursor(check_);
        GlobalVar->EndWaitCursor(this);
    }
}

// With NewerAvailable and no failure it shows the latest version, then the offer. With
// serviceFailed in debug mode the failure box comes first and the fallback version then takes the
// same path. The callback runs before this function returns, so it may capture the caller's
// objects.
void PresentFirmwareCheck(const FwCheckResult& result, const std::function<void(const QString&)>& showLatest,
                          QWidget* parent)
{
    if (result.outcome == FwCheckOutcome::PrinterUnread)
        return;  // the open routine has said what went wrong
    // Tested apart from the outcome, because in debug mode a failed query still ends as UpToDate
    // or NewerAvailable.
    if (result.serviceFailed)
        ShowServiceInfo(lang("Lang_All_00210078_11"));
    if (result.outcome == FwCheckOutcome::ServiceFailed)
        return;
    showLatest(result.latest);
    if (result.outcome == FwCheckOutcome::NewerAvailable) {
        TfrmCheckPrtFwVer offer(parent);
        offer.SetNewVerInfo(result.latest, result.link);
        // Blocks until the offer is closed, which lets the dialog live on the stack.
        offer.exec();
    } else {
        ShowServiceInfo(lang("Lang_All_00210072_11"));
    }
}
