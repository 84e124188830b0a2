// Main window: the font-library frame, the screen group of the printer page and the screen dialog.
#include "mainwindow/frm_SetTool.h"

#include "core/debug_log.h"
#include "core/dialog_service.h"
#include "core/mdlGlobal.h"
#include "core/mdlGlobalVar.h"
#include "mainwindow/mdlMainTexts.h"
#include "mainwindow/protocol_generation.h"
#include "printer/PrinterCMD.h"
#include "printer/mdlConst_Ftn.h"
#include "printer/mdlDevPrt.h"
#include "printer/mdlZumoFuncFTN.h"
#include "printer/mdlZumoVar.h"
#include "transfer/form_screen.h"
#include "transfer/frame_down_font_lib.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

namespace {

// Looks the model up at each call, so a model changed later is picked up. Gives an empty string
// while ZumoVar is null.
QString baseModel() { return ZumoVar != nullptr ? ZumoVar->GetCurPrtName() : QString(); }

// Works on its own copy of the format, so the caller's text keeps its placeholders. "{0}/{1}" with
// 3 and 10 becomes "3/10". {0} goes first, so a value holding "{1}" would itself be replaced; the
// callers here pass plain numbers.
QString fill(QString text, const QString& a, const QString& b)
{
    text.replace(QStringLiteral("{0}"), a);
    text.replace(QStringLiteral("{1}"), b);
    return text;
}

}  // namespace

void TfrmSetTool::ConnectFontLibAndScreen()
{
    if (auto* frame = qobject_cast<TfraDownFontLib*>(FraDownFontLib.data())) {
        // Passed as a function rather than a string, so the frame gets the model in force when it
        // asks, not the one at connection time.
        frame->CurrentModel = [] { return baseModel(); };
        frame->DevPrt = CurrentDevPrt();
        frame->InitFrameObjects();
        // The window's tool bars and printer panel join the frame's own lock list for the run.
        connect(frame, &TfraDownFontLib::OnDownloadBegin, this, [this, frame] {
            FontLibDownloadBegin();
            // Each control goes over together with its recorded enabled state. The window's list
            // is then emptied, so the entries stand in the frame's list alone.
            for (const TTyp_UlkIFace& item : fontLibLocks_.items())
                frame->AddLockedControl(item.Control.data(), item.Enabled != 0);
            fontLibLocks_.ClearLockList();
        });
        connect(frame, &TfraDownFontLib::OnDownloadEnd, this, [this] { FontLibDownloadEnd(); });
    }

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // One tick per start: Timer1Timer starts the timer again after each step that leaves the
    // session running, so steps can't pile up while one takes long.
    Timer1->setSingleShot(true);
    // Just a starting value; ScreenDownloadClick sets the session's own interval before it starts
    // the timer.
    Timer1->setInterval(10);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    ConnectClick("Button1", &TfrmSetTool::ScreenChooseClick);
    ConnectClick("Button4", &TfrmSetTool::ScreenDownloadClick);
    ConnectClick("Button5", &TfrmSetTool::ScreenEraseClick);
    ConnectClick("btnScreen", &TfrmSetTool::btnScreenClick);
    if (auto* kind = control<QComboBox>(QStringLiteral("ComboBox1")))
        connect(kind, &QComboBox::currentIndexChanged, this, [this] { ComboBox1Change(); });
    // Stays off until ScreenChooseClick has accepted a file.
    if (auto* b = control(QStringLiteral("Button4")))
        b->setEnabled(false);
    // The combo signals later changes only, so the controls for the entry selected at the start
    // are set up by this direct call.
    ComboBox1Change();
}

void TfrmSetTool::ApplyFontLibAndScreenTexts()
{
    if (auto* frame = qobject_cast<TfraDownFontLib*>(FraDownFontLib.data())) {
        frame->MsgDLText = MainTexts.MsgDLText;
        frame->MsgCCText = MainTexts.MsgCCText;
        frame->MsgRPText = MainTexts.MsgRPText;
        frame->InitLanguage();
    }
}

void TfrmSetTool::btnScreenClick()
{
    // The dialog sends the V10 exchange only.
    if (Tfrm_Screen::RefusesGeneration(ProtocolGeneration.load())) {
        core::showErrorBox(MsgTitleError, Lang(QStringLiteral("msgScreenFormV10Only")));
        return;
    }
    // Without a parent: the dialog's controls share names with the window's, which the window looks up
    // by name; application-modal, so the window starts nothing meanwhile.
    Tfrm_Screen form(nullptr);
    form.setWindowModality(Qt::ApplicationModal);
    form.MsgDLText = MainTexts.MsgDLText;
    form.MsgCCText = MainTexts.MsgCCText;
    form.DownloadBtnText = MainTexts.DownloadBtnText;
    form.SpaceInfoFmt = MainTexts.SpaceInfoFmt;
    form.DownProgressFmt = MainTexts.DownProgressFmt;
    // Taken once, before the dialog runs: exec returns only when the dialog closes, and the modal
    // dialog keeps the user from changing the model in the window meanwhile.
    form.BaseModel = baseModel();
    form.exec();
}

// ---- Screen group of the printer page ----

// The kinds offered: screen files always, logos only on V10 printers. Refilled whenever the generation may
// have changed (a language switch, a model applied, a detection before a download), keeping the choice.
void TfrmSetTool::RefillScreenKindList()
{
    auto* kind = control<QComboBox>(QStringLiteral("ComboBox1"));
    if (kind == nullptr)
        return;
    // The order is a rule: entry 0 is screen files and entry 1 logos. The other methods of this
    // group recognise a logo by index 1, never by caption.
    QStringList kinds{Lang(QStringLiteral("FormScreen_pct1"))};
    if (ProtocolGeneration == 2)
        kinds << Lang(QStringLiteral("FormScreen_pct2"));
    // The captions shown are compared with the wanted ones, so a call that changes nothing leaves
    // the combo alone. A language switch alters the captions and so leads to a refill.
    QStringList now;
    for (int i = 0; i < kind->count(); ++i)
        now << kind->itemText(i);
    if (now == kinds)
        return;
    const int chosen = kind->currentIndex();
    {
        // Clearing and refilling move the current index by themselves. Without the block
        // ComboBox1Change would run for these passing states; it runs once below, when the choice
        // is back.
        const QSignalBlocker block(kind);
        kind->clear();
        kind->addItems(kinds);
        // With the logo entry (1) chosen and the list cut to one entry, 1 < 1 fails and the choice
        // falls back to 0. An empty combo, index -1, also ends at 0.
        kind->setCurrentIndex(chosen >= 0 && chosen < kinds.size() ? chosen : 0);
    }
    ComboBox1Change();
}

// Shows one of two sets of controls: the DFU type for screen files, or the logo number and the
// erase button for logos. A missing combo or no selection counts as screen files.
void TfrmSetTool::ComboBox1Change()
{
    auto* kind = control<QComboBox>(QStringLiteral("ComboBox1"));
    const bool logo = kind != nullptr && kind->currentIndex() == 1;
    for (const char* name : {"lblDFUType", "cmbDFUType"})
        if (QWidget* w = control(QLatin1String(name)))
            w->setVisible(!logo);
    for (const char* name : {"lLID", "Edit2", "Button5"})
        if (QWidget* w = control(QLatin1String(name)))
            w->setVisible(logo);
}

// Asks for a file, shows its path in Edit1, where ScreenDownloadClick later reads it, and enables
// the download button once the checks have passed.
void TfrmSetTool::ScreenChooseClick()
{
    auto* kind = control<QComboBox>(QStringLiteral("ComboBox1"));
    const bool logo = kind != nullptr && kind->currentIndex() == 1;
    const QString filter = logo ? QStringLiteral("*.bmp;*.jpg;*.gif;*.png (*.bmp *.jpg *.gif *.png)")
                                : QStringLiteral("*.img (*.img)");
    const QString path = QFileDialog::getOpenFileName(this, QString(), QString(), filter);
    // The file dialog was cancelled: the earlier path and the button state stay as they are.
    if (path.isEmpty())
        return;
    if (auto* edit = control<QLineEdit>(QStringLiteral("Edit1")))
        edit->setText(path);
    // Progress left from an earlier download doesn't belong to the file chosen now.
    for (const char* name : {"ProgressBar1", "Label6", "pU", "lU"})
        if (QWidget* w = control(QLatin1String(name)))
            w->hide();
    if (logo) {
        // Loaded here only to learn whether the picture can be used. The loaded logo is dropped
        // again, as the download request carries the path.
        const ScreenLogo l = LoadScreenLogo(path);
        if (l.result != ScreenResult::Ok) {
            core::showErrorBox(MsgTitleError, Lang(QLatin1String(ScreenResultKey(l.result))));
            return;
        }
    }
    // An unknown free capacity skips the test instead of refusing the file. A file that fits
    // exactly passes: with 2048 free, a size of 2048 is accepted and 2049 brings the warning.
    const std::optional<std::int64_t> free = ::FreeCapacity.value();
    if (free && QFileInfo(path).size() > *free) {
        core::showInfoBox(MsgTitleWarn, MainTexts.ErrMRSText);
        return;
    }
    if (QWidget* b = control(QStringLiteral("Button4")))
        b->setEnabled(true);
}

void TfrmSetTool::ResetScreenDownload()
{
    // The caption doubles as the state of the button: with MsgDLText on it, the next click on
    // Button4 starts a download rather than stopping one.
    if (auto* b = control<QPushButton>(QStringLiteral("Button4")))
        b->setText(MainTexts.MsgDLText);
    for (const char* name : {"ProgressBar1", "Label6", "lU", "pU"})
        if (QWidget* w = control(QLatin1String(name)))
            w->hide();
    // The download hid the erase button. It returns only when logos are the chosen kind, in line
    // with ComboBox1Change.
    auto* kind = control<QComboBox>(QStringLiteral("ComboBox1"));
    if (QWidget* erase = control(QStringLiteral("Button5")))
        erase->setVisible(kind != nullptr && kind->currentIndex() == 1);
}

// The common end for a stop, a start that failed and a finished download. It also works without a
// session, so nothing has to be checked before the call.
void TfrmSetTool::EndScreenDownload(bool showResult)
{
    // Stopped first, so no further tick is due for a session that is about to go.
    if (Timer1)
        Timer1->stop();
    // Result and item key are copied out before the session is cancelled and destroyed, because
    // the message below still needs them. Without a session the result is Cancelled, which shows
    // no success box.
    const ScreenResult r = screenSession_ ? screenSession_->result() : ScreenResult::Cancelled;
    const QString itemKey = screenSession_ ? screenSession_->finishedAfterPacketsItemKey() : QString();
    if (screenSession_)
        screenSession_->cancel();
    screenSession_.reset();
    ResetScreenDownload();
    // The flag pairs this EndLongAction with the BeginLongAction of ScreenDownloadClick. Clearing
    // it keeps a second call from ending a long action that isn't this one's.
    if (screenLocked_) {
        screenLocked_ = false;
        EndLongAction();
    }
    // Only a finished download reports here. ScreenDownloadClick and Timer1Timer show the failures
    // themselves.
    if (!showResult || r != ScreenResult::Finished)
        return;
    QString text = MainTexts.DownloadSuccessText + QStringLiteral("\r\n");
    // With an item key the message names the item in brackets and takes a different ending,
    // replacing the plain text and its line break.
    if (!itemKey.isEmpty())
        text = QLatin1Char('[') + Lang(itemKey) + QLatin1Char(']') + MainTexts.DownloadSuccessText +
               Lang(QStringLiteral("Lang_All_00210081_14"));
    core::showInfoBox(MsgTitleMessage, text);
}

// Starts or stops, depending on the button's caption. A start locks the window, fills the request,
// starts the session and hands over to Timer1, whose ticks do the remaining steps.
void TfrmSetTool::ScreenDownloadClick()
{
    auto* button = control<QPushButton>(QStringLiteral("Button4"));
    if (button == nullptr)
        return;
    if (button->text() != MainTexts.MsgDLText) {
        EndScreenDownload(false);  // the stop: the port is closed and the window unlocked
        return;
    }
    auto* kind = control<QComboBox>(QStringLiteral("ComboBox1"));
    auto* type = control<QComboBox>(QStringLiteral("cmbDFUType"));
    const bool logo = kind != nullptr && kind->currentIndex() == 1;
    const QString model = baseModel();
    // Button4 itself is left out of the list, because it has to stay usable as the stop button
    // during the run.
    QList<QWidget*> lock;
    for (const char* name : {"grpCheckPrtFwVer", "grpDownloadEnvVar", "grpDownDFU", "btnSwtToTstPgm", "ComboBox1",
                             "cmbDFUType", "Edit1", "Button1"})
        lock << control(QLatin1String(name));
    BeginLongAction(lock);
    screenLocked_ = true;
    ScreenDownloadRequest req;
    // The logo kind wins over cmbDFUType, which is hidden then. For screen files, type index 1
    // means resources; any other index, or a missing combo, means firmware.
    req.kind = logo ? ScreenKind::Logo
                    : (type != nullptr && type->currentIndex() == 1 ? ScreenKind::LcdResources : ScreenKind::LcdFirmware);
    // The port kind has to be set before the request is filled: portKindOne is read from it below
    // and so is true for a resources download. The notice, for models with the feature, also comes
    // before anything is sent.
    if (req.kind == ScreenKind::LcdResources && GlobalVar != nullptr) {
        GlobalVar->PortKind = 1;
        if (IsFtnEnabled(QLatin1String(FTNNo_LcdScreenRes_DownBeforeTipStyle__01_IsY), model))
            core::showInfoBox(MsgTitleMessage, Lang(QStringLiteral("Lang_All_00210249_11")));
    }
    auto* path = control<QLineEdit>(QStringLiteral("Edit1"));
    auto* id = control<QLineEdit>(QStringLiteral("Edit2"));
    req.path = path != nullptr ? path->text() : QString();
    req.logoId = id != nullptr ? id->text() : QString();
    req.baseModel = model;
    req.portKindOne = GlobalVar != nullptr && GlobalVar->PortKind == 1;
    req.modelPortKind = GlobalVar != nullptr ? GlobalVar->ModelPortKind : 0;
    // Called by the session when it needs the generation. The result is stored for the whole
    // window and may add or remove the logo entry, hence the refill. The kind of this request is
    // already fixed and doesn't follow the combo.
    req.detectGeneration = [this] {
        ProtocolGeneration = DetectProtocolGeneration();
        RefillScreenKindList();
        return ProtocolGeneration.load();
    };
    // While the printer takes its time over the announcement, the progress line says so.
    req.onWaiting = [this] {
        if (auto* l = control<QLabel>(QStringLiteral("Label6"))) {
            l->setText(Lang(QStringLiteral("Lang_Word_Waiting")));
            l->show();
        }
    };
    req.trace = [this](const QString& line) { addTestLog(line); };
    // The questions and notes are set in debug mode only; in a normal run both callbacks stay
    // unset.
    if (IsDebugMode()) {
        req.debugAsk = [](const QString& question) { return core::askOkCancelBox(MsgTitleMessage, question); };
        req.debugNote = [](const QString& note) { core::showInfoBox(MsgTitleMessage, note); };
    }
    // From here on the caption marks a run. A start that fails sets it back through
    // EndScreenDownload.
    button->setText(MainTexts.MsgCCText);
    screenSession_ = std::make_unique<ScreenDownloadSession>();
    const ScreenResult r = screenSession_->start(req);
    if (r != ScreenResult::Ok) {
        // The clean-up comes before the box, so the window is already unlocked when the error
        // shows. The result was copied into r, as the session is gone by then. A result without a
        // text key ends silently.
        EndScreenDownload(false);
        if (const char* key = ScreenResultKey(r))
            core::showErrorBox(MsgTitleError, Lang(QLatin1String(key)));
        return;
    }
    if (auto* bar = control<QProgressBar>(QStringLiteral("ProgressBar1"))) {
        // Asked for after start, once the session has accepted the request.
        bar->setMaximum(screenSession_->packetProgress().maximum);
        bar->setValue(0);
        bar->show();
    }
    if (QWidget* l = control(QStringLiteral("Label6")))
        l->show();
    if (auto* l = control<QLabel>(QStringLiteral("lU")))
        l->clear();
    // The install bar is only set to zero here; Timer1Timer shows it when the install progress is
    // due.
    if (auto* bar = control<QProgressBar>(QStringLiteral("pU")))
        bar->setValue(0);
    if (QWidget* erase = control(QStringLiteral("Button5")))
        erase->hide();
    Timer1->setInterval(screenSession_->interval());
    Timer1->start();
}

// Does one step of the session per tick, shows the progress, then starts the timer again, ends the
// download or reports a failure.
void TfrmSetTool::Timer1Timer()
{
    if (!screenSession_)
        return;
    const ScreenResult r = screenSession_->step();
    // Packet progress is shown during the packet stage, and also after it when the session has no
    // install progress to show. Otherwise the second label and bar take over.
    if (screenSession_->stage() == ScreenDownloadSession::Stage::Packets || !screenSession_->installShown()) {
        const ScreenDownloadSession::Progress p = screenSession_->packetProgress();
        if (auto* l = control<QLabel>(QStringLiteral("Label6")))
            l->setText(fill(MainTexts.DownProgressFmt, QString::number(p.done), QString::number(p.maximum)));
        if (auto* bar = control<QProgressBar>(QStringLiteral("ProgressBar1"))) {
            bar->setMaximum(p.maximum);
            bar->setValue(p.done);
        }
    } else {
        const ScreenDownloadSession::Progress i = screenSession_->installProgress();
        // Generation 1 has its own wording for the install line; the others share one.
        const QString fmt = Lang(screenSession_->generation() == 1 ? QStringLiteral("UInfo1") : QStringLiteral("UInfo"));
        if (auto* l = control<QLabel>(QStringLiteral("lU"))) {
            l->setText(fill(fmt, QString::number(i.done), QString::number(i.maximum)));
            l->show();
        }
        if (auto* bar = control<QProgressBar>(QStringLiteral("pU"))) {
            bar->setMaximum(i.maximum);
            // QProgressBar ignores a value outside its range. With 12 done of 10 the bar would
            // stay where it was, so it is held at 10, while the label still gives the real count.
            bar->setValue(std::min(i.done, i.maximum));
            bar->show();
        }
    }
    if (screenSession_->running()) {
        // Read again after each step, because the session may want a different pause for the next
        // one.
        Timer1->setInterval(screenSession_->interval());
        Timer1->start();
        return;
    }
    if (r == ScreenResult::Finished) {
        EndScreenDownload(true);
        return;
    }
    // A failure: the port is closed already; the caption stays on stop so the next click restores the window.
    if (const char* key = ScreenResultKey(r))
        core::showErrorBox(MsgTitleError, Lang(QLatin1String(key)));
}

// Sends the erase command with the logo number from Edit2, opening the port if needed and closing
// it on both outcomes.
void TfrmSetTool::ScreenEraseClick()
{
    auto* id = control<QLineEdit>(QStringLiteral("Edit2"));
    const QString logoId = id != nullptr ? id->text().trimmed() : QString();
    if (!OpenPortIfClosed())
        return;
    const std::string_view word = CmdWord("lcd_logo_eraser");
    // A true result is the failure case here. The command word is passed with its length, since a
    // string_view need not end in a zero.
    if (DoCmdArg(QByteArrayView(word.data(), qsizetype(word.size())), logoId)) {
        ClosePortQuiet();
        core::showErrorBox(MsgTitleError, MainTexts.MNIDText);
        return;
    }
    core::showInfoBox(MsgTitleWarn, MainTexts.MsgDSText);
    ClosePortQuiet();
}
