// Screen dialog: LCD firmware, LCD resources and logos for V10 printers, and erasing a logo.
#include "form_screen.h"

#include "transfer/file_download.h"
#include "transfer/transfer_state.h"

#include "core/dialog_service.h"
#include "core/language_locale.h"
#include "core/mdlConstLangVar.h"
#include "core/mdlFunction.h"
#include "core/mdlGlobal.h"
#include "printer/PrinterCMD.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

// Sends a chosen screen file or logo to the printer and shows how far it got. Showing the dialog
// loads the texts and the printer's memory figures; choosing a file checks it and unlocks the
// download button; that button builds a request and starts a session. From then on a single-shot
// timer drives the session one step at a time and copies its progress into the controls. The
// session pointer and the button's caption are the shared state: the caption decides whether a
// click starts or stops. Cancelling, closing and destruction all end in stopTransfer.
Q_LOGGING_CATEGORY(lcScreenForm, "transfer.screenform")

namespace {

QString langText(const char* key) { return ReadLanguageText(LangIniFileName, CurLanguageId, QString::fromLatin1(key)); }

// Widths of the file-name box and of the "..." button that chooses the file, pixels.
constexpr int kFileNameWidth = 260;
constexpr int kChooserWidth = 32;

constexpr std::int64_t kFormFreeCapacity = 30000000;  // bytes: the size check of the dialog's file choice

template <typename T> T* named(T* w, const char* name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

// Works on its own copy, so the caller's template stays reusable. The replacements run in order:
// "{0} / {1}" with 3 and 10 gives "3 / 10". The first value must not contain the second marker,
// because it would be replaced as well; the callers pass numbers.
QString fill(QString text, const QString& a, const QString& b)
{
    text.replace(QStringLiteral("{0}"), a);
    text.replace(QStringLiteral("{1}"), b);
    return text;
}

}  // namespace

Tfrm_Screen::Tfrm_Screen(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frm_Screen"));
    setModal(true);
    auto* v = new QVBoxLayout(this);
    GroupBox1 = named(new QGroupBox(this), "GroupBox1");
    auto* g = new QGridLayout(GroupBox1);
    Label1 = named(new QLabel(GroupBox1), "Label1");
    ComboBox1 = named(new QComboBox(GroupBox1), "ComboBox1");
    lblDFUType = named(new QLabel(GroupBox1), "lblDFUType");
    cmbDFUType = named(new QComboBox(GroupBox1), "cmbDFUType");
    // The logo id takes the place of the file type.
    lLID = named(new QLabel(GroupBox1), "lLID");
    Edit2 = named(new QLineEdit(GroupBox1), "Edit2");
    lblSelectFile = named(new QLabel(GroupBox1), "lblSelectFile");
    txtFileName = named(new QLineEdit(GroupBox1), "txtFileName");
    txtFileName->setReadOnly(true);
    btnSF = named(new QPushButton(QStringLiteral("..."), GroupBox1), "btnSF");
    btnDownload = named(new QPushButton(GroupBox1), "btnDownload");
    btnDownload->setEnabled(false);
    Button1 = named(new QPushButton(GroupBox1), "Button1");
    Button1->hide();
    lblProgressInfo = named(new QLabel(GroupBox1), "lblProgressInfo");
    proDFU = named(new QProgressBar(GroupBox1), "proDFU");
    lU = named(new QLabel(GroupBox1), "lU");
    pU = named(new QProgressBar(GroupBox1), "pU");
    lblSpace = named(new QLabel(GroupBox1), "lblSpace");
    // The format hint is long: it takes a line of its own above the rows, so that it does not widen the
    // caption column at the cost of the file name.
    Label1->setWordWrap(true);
    g->addWidget(Label1, 0, 0, 1, 2);
    g->addWidget(ComboBox1, 1, 1);
    g->addWidget(lblDFUType, 2, 0);
    g->addWidget(cmbDFUType, 2, 1);
    g->addWidget(lLID, 2, 0);
    g->addWidget(Edit2, 2, 1);
    g->addWidget(lblSelectFile, 3, 0);
    txtFileName->setMinimumWidth(kFileNameWidth);
    btnSF->setFixedWidth(kChooserWidth);
    auto* row = new QHBoxLayout;
    row->addWidget(txtFileName, 1);
    row->addWidget(btnSF);
    g->addLayout(row, 3, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnDownload);
    buttons->addWidget(Button1);
    buttons->addStretch(1);
    g->addLayout(buttons, 4, 1);
    g->addWidget(lblProgressInfo, 5, 0);
    g->addWidget(proDFU, 5, 1);
    g->addWidget(lU, 6, 0);
    g->addWidget(pU, 6, 1);
    g->addWidget(lblSpace, 7, 0, 1, 2);
    g->setColumnStretch(1, 1);
    v->addWidget(GroupBox1);
    btnClose = named(new QPushButton(this), "btnClose");
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(btnClose);
    v->addLayout(bottom);
    lLID->hide();
    Edit2->hide();
    timDFU = new QTimer(this);
    timDFU->setObjectName(QStringLiteral("timDFU"));
    // Single shot, because timDFUTimer arms it again after each step: a slow step cannot pile up
    // further timeouts, and the session can ask for another interval every time.
    timDFU->setSingleShot(true);
    timDFU->setInterval(10);
    connect(timDFU, &QTimer::timeout, this, &Tfrm_Screen::timDFUTimer);
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, &Tfrm_Screen::ComboBox1Change);
    connect(btnSF, &QPushButton::clicked, this, &Tfrm_Screen::btnSFClick);
    connect(btnDownload, &QPushButton::clicked, this, &Tfrm_Screen::btnDownloadClick);
    connect(Button1, &QPushButton::clicked, this, &Tfrm_Screen::Button1Click);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::close);
}

// Runs before QDialog's destructor deletes the child controls, so stopTransfer can still write to
// them.
Tfrm_Screen::~Tfrm_Screen() { stopTransfer(); }

void Tfrm_Screen::InitLanguage()
{
    setWindowTitle(langText("FormScreen_Caption"));
    btnDownload->setText(MsgDLText);
    lblDFUType->setText(langText("lblDFUType"));
    lblSelectFile->setText(langText("lblSelectFile"));
    cmbDFUType->clear();
    cmbDFUType->addItems({langText("cmbDFUType_Item2"), langText("cmbDFUType_Item3")});
    cmbDFUType->setCurrentIndex(-1);
    btnClose->setText(langText("FormRTC_btnClose"));
    Button1->setText(langText("FormScreen_btnDel"));
    {
        // Clearing and refilling moves the current index, which would run ComboBox1Change halfway
        // through. The blocker holds until the end of this scope; showEvent calls the slot itself
        // afterwards.
        const QSignalBlocker block(ComboBox1);
        ComboBox1->clear();
        ComboBox1->addItems({langText("FormScreen_pct1"), langText("FormScreen_pct2")});
    }
    ProgressFmt = langText("UInfo");
    MDSText = langText("mDS");
    MNIDText = langText("mNID");
    lLID->setText(langText("FormScreen_lLID"));
    Label1->setText(langText("FormScreen_Label1"));
    GroupBox1->setTitle(langText("FormScreen_pnl1"));
}

void Tfrm_Screen::showEvent(QShowEvent* event)
{
    InitLanguage();
    GetSpace();
    // The file choice checks against this, whatever the printer reported.
    FreeCapacity = kFormFreeCapacity;
    showStageControls(false, false);
    // InitLanguage refilled the list with signals blocked, so index 0 is already current and
    // setting it emits nothing. The direct call below is what brings the visible fields in line.
    ComboBox1->setCurrentIndex(0);
    ComboBox1Change();
    QDialog::showEvent(event);
}

// Returns true once both figures are in lblSpace. When the port does not open or either figure is
// empty it returns early and the label is left as it was.
bool Tfrm_Screen::GetSpace()
{
    QString error;
    if (!TryOpenPort(error, false)) {
        core::showErrorBox(MsgTitleError, ErrOpenPortText);
        return false;
    }
    const CapacityReading r = QueryCapacity(2, BaseModel);
    if (r.usedText.isEmpty() || r.freeText.isEmpty())
        return false;
    QString usedError;
    QString freeError;
    // Grouped as the interface language writes numbers, as on the main window's pages.
    const auto grouped = [](const QString& text, QString& error) {
        bool ok = false;
        const qlonglong n = text.toLongLong(&ok);
        return ok && n >= 0 ? GroupedCountInLanguage(n) : FormatThousands(text, error);
    };
    const QString used = grouped(r.usedText.trimmed(), usedError);
    const QString free = grouped(r.freeText.trimmed(), freeError);
    if (!usedError.isEmpty())
        core::showInfoBox(MsgTitleMessage, langText("Lang_Word_BreakDown") + QLatin1Char(' ') + usedError +
                                               QStringLiteral(" (ERRNO:20200525_181503)"));
    if (!freeError.isEmpty())
        core::showInfoBox(MsgTitleMessage, langText("Lang_Word_BreakDown") + QLatin1Char(' ') + freeError +
                                               QStringLiteral(" (ERRNO:20200525_181504)"));
    lblSpace->setText(fill(SpaceInfoFmt, free, used));
    lblSpace->show();
    return true;
}

// Index 1 is the logo page; every other index, also -1, shows the file type instead.
void Tfrm_Screen::ComboBox1Change()
{
    const bool logo = ComboBox1->currentIndex() == 1;
    lblDFUType->setVisible(!logo);
    cmbDFUType->setVisible(!logo);
    lLID->setVisible(logo);
    Edit2->setVisible(logo);
    Button1->setVisible(logo);
}

void Tfrm_Screen::showStageControls(bool first, bool second)
{
    proDFU->setVisible(first);
    lblProgressInfo->setVisible(first);
    lU->setVisible(second);
    pU->setVisible(second);
}

// A cancelled choice changes nothing. Otherwise the path is shown first and then checked, and the
// download button is enabled at the end, after the logo and size checks passed.
void Tfrm_Screen::btnSFClick()
{
    const bool logo = ComboBox1->currentIndex() == 1;
    const QString filter = logo ? QStringLiteral("*.bmp;*.jpg;*.gif;*.png (*.bmp *.jpg *.gif *.png)")
                                : QStringLiteral("*.img (*.img)");
    const QString path = ChooseFile ? ChooseFile(filter) : QFileDialog::getOpenFileName(this, QString(), QString(), filter);
    if (path.isEmpty())
        return;
    txtFileName->setText(path);
    showStageControls(false, false);
    if (logo) {
        // The picture is loaded here to report an unusable one at once; the loaded data is
        // dropped, and the later request carries the path.
        const ScreenLogo l = LoadScreenLogo(path);
        if (l.result != ScreenResult::Ok) {
            core::showErrorBox(MsgTitleError, langText(ScreenResultKey(l.result)));
            return;
        }
    }
    // Without a known capacity the size check is skipped. With the 30000000 bytes set by showEvent
    // a file of exactly that size passes and one of 30000001 is refused.
    const std::optional<std::int64_t> free = FreeCapacity.value();
    if (free && QFileInfo(path).size() > *free) {
        core::showInfoBox(MsgTitleWarn, langText("_E_MRS"));
        return;
    }
    btnDownload->setEnabled(true);
}

// The caption is the switch: while it reads MsgCCText a click stops, otherwise it starts.
// MsgCCText must therefore differ from MsgDLText and DownloadBtnText, or no click could start a
// download.
void Tfrm_Screen::btnDownloadClick()
{
    if (btnDownload->text() == MsgCCText) {
        stopTransfer();
        return;
    }
    const bool logo = ComboBox1->currentIndex() == 1;
    if (logo && Edit2->text().trimmed().isEmpty()) {
        core::showErrorBox(MsgTitleError, MNIDText);
        return;
    }
    ScreenDownloadRequest req;
    req.kind = logo ? ScreenKind::Logo : (cmbDFUType->currentIndex() == 0 ? ScreenKind::LcdFirmware : ScreenKind::LcdResources);
    req.path = txtFileName->text();
    req.logoId = Edit2->text();
    req.baseModel = BaseModel;
    req.v10Only = true;
    session_ = std::make_unique<ScreenDownloadSession>();
    btnDownload->setText(MsgCCText);
    const ScreenResult r = session_->start(req);
    // A refused start is rolled back: the caption returns to download and the session is dropped,
    // so running() is false and the next click starts afresh. A null key means the result has no
    // text to show.
    if (r != ScreenResult::Ok) {
        btnDownload->setText(MsgDLText);
        if (const char* key = ScreenResultKey(r))
            core::showErrorBox(MsgTitleError, langText(key));
        session_.reset();
        return;
    }
    proDFU->setMaximum(session_->packetProgress().maximum);
    proDFU->setValue(0);
    showStageControls(true, false);
    // Hidden while the transfer runs, so that no erase command can be sent in the middle of it.
    Button1->hide();
    timDFU->setInterval(session_->interval());
    timDFU->start();
}

// Performs one step, shows the state after it, and then either arms the timer again or ends the
// run. The session object stays after the end; the next download replaces it or stopTransfer drops
// it.
void Tfrm_Screen::timDFUTimer()
{
    if (!session_)
        return;
    const ScreenResult r = session_->step();
    const ScreenDownloadSession::Progress p = session_->packetProgress();
    if (session_->stage() == ScreenDownloadSession::Stage::Packets) {
        lblProgressInfo->setText(fill(DownProgressFmt, QString::number(p.done), QString::number(p.maximum)));
        proDFU->setMaximum(p.maximum);
        proDFU->setValue(p.done);
    } else if (session_->installShown()) {
        const ScreenDownloadSession::Progress i = session_->installProgress();
        pU->setMaximum(i.maximum);
        // QProgressBar ignores a value above its maximum, so the count is capped: 105 of 100 draws
        // a full bar, while the text below shows the uncapped 105.
        pU->setValue(std::min(i.done, i.maximum));
        lU->setText(fill(ProgressFmt, QString::number(i.done), QString::number(i.maximum)));
        lU->show();
        pU->show();
    }
    if (session_->running()) {
        timDFU->setInterval(session_->interval());
        timDFU->start();
        return;
    }
    if (r == ScreenResult::Finished) {
        // No message box: the dialog shows the end in its controls.
        btnDownload->setText(DownloadBtnText);
        GetSpace();
        showStageControls(false, false);
        Button1->setVisible(ComboBox1->currentIndex() == 1);
        return;
    }
    // After an error the caption stays on stop: the next click restores the dialog.
    if (const char* key = ScreenResultKey(r))
        core::showErrorBox(MsgTitleError, langText(key));
}

void Tfrm_Screen::Button1Click()
{
    const QString id = Edit2->text().trimmed();
    // A true result means the command did not go through; it is answered with the same message as
    // a missing id.
    if (DoCmdArg(QByteArrayView(CmdWord("lcd_logo_eraser").data(), qsizetype(CmdWord("lcd_logo_eraser").size())), id)) {
        core::showErrorBox(MsgTitleError, MNIDText);
        return;
    }
    core::showInfoBox(MsgTitleWarn, langText("msgDS"));
}

// Also works with no session, as when the destructor calls it after an idle showing. The timer
// stops first so that no timeout reaches a session being taken down; the session is cancelled
// before it is destroyed, and the port is closed after both. Restoring MsgDLText makes the next
// click a start again.
void Tfrm_Screen::stopTransfer()
{
    timDFU->stop();
    if (session_) {
        session_->cancel();
        session_.reset();
    }
    ClosePortQuiet();
    showStageControls(false, false);
    Button1->setVisible(ComboBox1->currentIndex() == 1);
    btnDownload->setText(MsgDLText);
}

void Tfrm_Screen::closeEvent(QCloseEvent* event)
{
    // Closing goes through done(), which asks first while a transfer runs.
    QDialog::closeEvent(event);
}

// QDialog's close event and its reject() both end here, so the question is asked in one place.
// Returning early skips QDialog::done, and the dialog stays open with its transfer.
void Tfrm_Screen::done(int result)
{
    // Closing mid-transfer asks first; a close the user confirms stops the transfer and closes the port.
    if (running()) {
        if (!core::confirmCloseDuringDownload())
            return;
        // The transfer may have ended while the question showed: only one still running is stopped here.
        const bool stopped = running();
        stopTransfer();
        if (stopped)
            core::noteDownloadStoppedByClose();
    }
    QDialog::done(result);
}

#include "moc_form_screen.cpp"
