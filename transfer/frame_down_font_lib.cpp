// Font-library frame of the main window: file choice, start and stop, progress, the two download procedures.
#include "frame_down_font_lib.h"

#include "core/cmds_library.h"
#include "core/dialog_service.h"
#include "core/mdlConstLangVar.h"
#include "core/mdlGlobal.h"
#include "core/mdlGlobalVar.h"
#include "printer/mdlConst_Ftn.h"
#include "printer/mdlZumoFuncFTN.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>

// Lets the user choose a font library file and sends it by one of two procedures, picked from the
// features of the current model: a worker thread (type 1) or a task of the command library (type
// 2). The download button leads to StartOrStopDownload, which locks the controls and starts a run,
// or stops the one that started_ marks. Progress returns through the worker's signals or through
// the FontLibType2Target overrides, and FinishDownload unlocks the controls for both.
// CurrentModel, DevPrt and the captions must be set before a download, and InitFrameObjects must
// have run for the log window to exist.
Q_LOGGING_CATEGORY(lcFontLibFrame, "transfer.fontlibframe")

namespace {

QString langText(const char* key) { return ReadLanguageText(LangIniFileName, CurLanguageId, QString::fromLatin1(key)); }

// While GlobalVar does not exist, debug mode counts as off.
bool debugMode() { return GlobalVar != nullptr && GlobalVar->DebugMode == 1; }

// The three models whose font library always goes through the command library.
bool isType2Model(const QString& model)
{
    return model == QLatin1String("qR355 Plus") || model == QLatin1String("qR5Y") || model == QLatin1String("MV580");
}

}  // namespace

TfrmProgressInfo::TfrmProgressInfo(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmProgressInfo"));
    auto* frame = new QWidget(this);
    frame->setObjectName(QStringLiteral("fraPInfo"));
    auto* fv = new QVBoxLayout(frame);
    fv->setContentsMargins(0, 0, 0, 0);
    mmoA = new QPlainTextEdit(frame);
    mmoA->setObjectName(QStringLiteral("mmoA"));
    mmoA->setReadOnly(true);
    mmoA->setLineWrapMode(QPlainTextEdit::NoWrap);  // both scroll bars
    fv->addWidget(mmoA);
    auto* v = new QVBoxLayout(this);
    v->addWidget(frame);
    resize(610, 200);
}

void TfrmProgressInfo::showEvent(QShowEvent* event)
{
    // The title is taken over at each show, so a caption changed while the window is open appears
    // the next time it is shown.
    setWindowTitle(captionText);
    QDialog::showEvent(event);
}

TfraDownFontLib::TfraDownFontLib(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FraDownFontLib"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    grpTitle = new QGroupBox(this);
    grpTitle->setObjectName(QStringLiteral("grpTitle"));
    auto* v = new QVBoxLayout(grpTitle);
    // The main window finds its own controls by name, and it has a "btnDownload", "lblSelectFile" and
    // "lblProgressInfo" of its own: the frame's controls of those names carry the frame's name in front.
    lblSelectFile = new QLabel(grpTitle);
    lblSelectFile->setObjectName(QStringLiteral("FraDownFontLib_lblSelectFile"));
    v->addWidget(lblSelectFile);
    auto* row = new QHBoxLayout;
    txtFileName = new QLineEdit(grpTitle);
    txtFileName->setObjectName(QStringLiteral("FraDownFontLib_txtFileName"));
    txtFileName->setReadOnly(true);
    row->addWidget(txtFileName, 1);
    btnSF = new QPushButton(QStringLiteral("..."), grpTitle);
    btnSF->setObjectName(QStringLiteral("FraDownFontLib_btnSF"));
    btnSF->setFixedWidth(32); // three dots; the file name takes the room
    row->addWidget(btnSF);
    v->addLayout(row);
    btnDownload = new QPushButton(grpTitle);
    btnDownload->setObjectName(QStringLiteral("FraDownFontLib_btnDownload"));
    // Stays disabled until btnSFClick has a path to put into txtFileName.
    btnDownload->setEnabled(false);
    auto* brow = new QHBoxLayout;
    brow->addWidget(btnDownload);
    brow->addStretch(1);
    v->addLayout(brow);
    lblProgressInfo = new QLabel(grpTitle);
    lblProgressInfo->setObjectName(QStringLiteral("FraDownFontLib_lblProgressInfo"));
    lblProgressInfo->setWordWrap(true);
    lblProgressInfo->hide();
    v->addWidget(lblProgressInfo);
    proA = new QProgressBar(grpTitle);
    proA->setObjectName(QStringLiteral("proA"));
    proA->hide();
    v->addWidget(proA);
    v->addStretch(1);
    outer->addWidget(grpTitle);
    tmShowDlgWhenThdFinished = new QTimer(this);
    tmShowDlgWhenThdFinished->setObjectName(QStringLiteral("tmShowDlgWhenThdFinished"));
    tmShowDlgWhenThdFinished->setInterval(1);
    // A single shot after 1 ms: the final message box opens from the event loop, once the call
    // that started the timer has returned, instead of inside the message handling.
    tmShowDlgWhenThdFinished->setSingleShot(true);
    connect(tmShowDlgWhenThdFinished, &QTimer::timeout, this, &TfraDownFontLib::tmShowDlgWhenThdFinishedTimer);
    connect(btnSF, &QPushButton::clicked, this, &TfraDownFontLib::btnSFClick);
    connect(btnDownload, &QPushButton::clicked, this, &TfraDownFontLib::btnDownloadClick);
    lblProgressInfo->clear();
}

// The order matters: both procedures can still write to the labels and the log window while they
// are being stopped, so the window is deleted last.
TfraDownFontLib::~TfraDownFontLib()
{
    StopType1Thread();
    StopType2Download();
    FreeFrameObjects();
}

void TfraDownFontLib::InitFrameObjects()
{
    if (objectsCreated_)
        return;
    InitLanguage();
    // Created without a parent, so no other widget deletes it: FreeFrameObjects has to, and the
    // destructor calls that.
    FrmProgressInfo = new TfrmProgressInfo(nullptr);
    FrmProgressInfo->captionText = langText("Lang_Word_Progress");
    lockList_.clear();
    objectsCreated_ = true;
}

void TfraDownFontLib::FreeFrameObjects()
{
    lockList_.clear();
    delete FrmProgressInfo;
    // The null pointer is what InitLanguage, StartOrStopDownload and setControlProperty test
    // before they use the log window. Together with objectsCreated_ it lets InitFrameObjects build
    // the window again.
    FrmProgressInfo = nullptr;
    objectsCreated_ = false;
}

void TfraDownFontLib::InitLanguage()
{
    TitleText = langText("Lang_Word_DownFontLib");
    grpTitle->setTitle(TitleText);
    lblSelectFile->setText(langText("lblSelectFile"));
    // During a run the button keeps its stop caption, because StartOrStopDownload recognises a
    // stop press by that caption together with started_.
    if (!started_)
        btnDownload->setText(MsgDLText);
    type2Texts_ = FontLibType2Texts::load();
    if (FrmProgressInfo != nullptr)
        FrmProgressInfo->captionText = langText("Lang_Word_Progress");
}

bool TfraDownFontLib::ModelUsesType1() const
{
    return CurrentModel && IsFtnEnabled(QLatin1String(FTNNo_DownloadFontLib_0_Type1), CurrentModel());
}

// Either the feature or the fixed model list is enough. A model that also has the type-1 feature
// still goes to the worker thread, since StartOrStopDownload asks for type 1 first.
bool TfraDownFontLib::ModelUsesType2() const
{
    if (!CurrentModel)
        return false;
    const QString model = CurrentModel();
    return IsFtnEnabled(QLatin1String(FTNNo_DownloadFontLib_0_Type2), model) || isType2Model(model);
}

void TfraDownFontLib::btnSFClick()
{
    const QString model = CurrentModel ? CurrentModel() : QString();
    QString filter = QStringLiteral("prtf file(*.prtf)|*.prtf");
    // The first filter feature wins: "bin" files are offered only to a model that has Filter2
    // without Filter1; the rest get "prtf".
    if (!IsFtnEnabled(QLatin1String(FTNNo_DownloadFontLib_0_Filter1), model) &&
        IsFtnEnabled(QLatin1String(FTNNo_DownloadFontLib_0_Filter2), model))
        filter = QStringLiteral("bin file(*.bin)|*.bin");
    filter += QStringLiteral("|all file(*.*)|*.*");
    // The Windows filter "text|pattern|text|pattern" as Qt's name filters.
    const QStringList parts = filter.split(QLatin1Char('|'));
    // Texts and patterns alternate, so the loop takes them in pairs. "prtf file(*.prtf)|*.prtf|all
    // file(*.*)|*.*" gives four parts, read at i = 0 and i = 2, and becomes "prtf file(*.prtf)
    // (*.prtf);;all file(*.*) (*.*)". A last part without a partner would be dropped.
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2)
        filters << parts[i] + QStringLiteral(" (") + parts[i + 1] + QLatin1Char(')');
    const QString qtFilter = filters.join(QStringLiteral(";;"));
    const QString path = ChooseFile ? ChooseFile(qtFilter) : QFileDialog::getOpenFileName(this, QString(), QString(), qtFilter);
    if (path.isEmpty())
        return;
    txtFileName->setText(path);
    // Bar and text of an earlier run would otherwise stand beside the new file name. A cancelled
    // dialog has returned above and leaves the former choice in place.
    proA->hide();
    lblProgressInfo->hide();
    btnDownload->setEnabled(true);
}

void TfraDownFontLib::btnDownloadClick()
{
    if (ModelUsesType1() || ModelUsesType2())
        StartOrStopDownload();
}

// Only records the control and the state it gets back later; LockControls does the disabling. A
// direct listener of OnDownloadBegin can call this to have its own controls locked for the run.
void TfraDownFontLib::AddLockedControl(QWidget* control, bool enabled)
{
    if (control != nullptr)
        lockList_.push_back({control, enabled});
}

void TfraDownFontLib::LockControls()
{
    // Whatever a run before left in the list gets its state back first.
    for (const Locked& l : lockList_)
        if (l.control)
            l.control->setEnabled(l.enabled);
    // Emptied before the signal, so that the entries a listener adds during OnDownloadBegin
    // survive and are disabled by the loop below.
    lockList_.clear();
    emit OnDownloadBegin();
    // WA_ForceDisabled tells whether the control itself was disabled. isEnabled() would also be
    // false because of a disabled parent, and the control would then stay disabled after the run.
    // The QPointer in each entry turns null if its control is destroyed meanwhile.
    AddLockedControl(txtFileName, !txtFileName->testAttribute(Qt::WA_ForceDisabled));
    AddLockedControl(btnSF, !btnSF->testAttribute(Qt::WA_ForceDisabled));
    for (const Locked& l : lockList_)
        if (l.control)
            l.control->setEnabled(false);
    locked_ = true;
}

void TfraDownFontLib::FinishDownload()
{
    // Restores once per run: the command library may report the end twice.
    if (locked_) {
        // Cleared before the signal, so that a listener that comes back here finds nothing left to
        // restore. The recorded states are set after OnDownloadEnd and override what a listener
        // did to the same controls.
        locked_ = false;
        emit OnDownloadEnd();
        for (const Locked& l : lockList_)
            if (l.control)
                l.control->setEnabled(l.enabled);
        lockList_.clear();
    }
    btnDownload->setText(MsgDLText);
    started_ = false;
}

// Blocks until the worker has ended. It also clears away a worker that finished by itself, because
// Type1ThreadTerminate leaves the object in type1Thread_.
void TfraDownFontLib::StopType1Thread()
{
    if (!type1Thread_)
        return;
    type1Thread_->requestStop();
    // The worker may be waiting for an error box shown by this thread: keep serving it while waiting.
    while (!type1Thread_->wait(5))
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // Only after wait() has succeeded: destroying a QThread that still runs aborts the program.
    type1Thread_.reset();
    opInfo_.reset();
}

void TfraDownFontLib::StopType2Download() { type2_.stop(); }

void TfraDownFontLib::StartOrStopDownload()
{
    lblProgressInfo->clear();
    proA->setValue(0);
    if (FrmProgressInfo != nullptr)
        FrmProgressInfo->mmoA->clear();

    // A stop press ends whichever procedure is active and unlocks the controls at once, without
    // waiting for a closing message. Caption and started_ must both agree, otherwise the press
    // counts as a start.
    if (btnDownload->text() == MsgCCText && started_) {
        StopType1Thread();
        StopType2Download();
        FinishDownload();
        return;
    }
    StopType1Thread();
    // A pump or task of an earlier run never outlives a new start, whatever the model.
    StopType2Download();
    if (!opInfo_)
        opInfo_ = std::make_unique<TDownFontLibType1OpInfo>();
    if (!started_) {
        if (debugMode() && FrmProgressInfo != nullptr)
            FrmProgressInfo->show();
        btnDownload->setText(MsgCCText);
        started_ = true;
    }
    // Locked before either procedure starts, so that an end or a refusal that comes at once finds
    // the recorded states to restore.
    LockControls();

    if (ModelUsesType1()) {
        type1Thread_ = std::make_unique<TDownFontLibType1Thread>(DevPrt);
        // Everything the worker needs is set before start(), because from then on it runs in
        // parallel with this thread. OpInfo is assigned by value, so a later reset of opInfo_
        // leaves it alone.
        TDownFontLibType1Thread* t = type1Thread_.get();
        t->FileName = txtFileName->text().trimmed();
        t->OpInfo = *opInfo_;
        t->LangTexts = FontLibRunTexts::load();
        t->LangTexts.MsgRP = MsgRPText;
        t->WriteSleepMs = 50;
        t->ReplyRetryCount = 5;
        t->DebugMode = debugMode();
        // The signals emitted in the worker thread reach this object through queued calls, since
        // it lives in the UI thread. The widgets are therefore touched by the UI thread only.
        connect(t, &TDownFontLibType1Thread::OnShowProgressInfo, this, &TfraDownFontLib::setProgressInfo);
        connect(t, &TDownFontLibType1Thread::OnSetProgressInfoVisible, this, &TfraDownFontLib::setProgressTextVisible);
        connect(t, &TDownFontLibType1Thread::OnSetProgressPosition, this, &TfraDownFontLib::setBarPosition);
        connect(t, &TDownFontLibType1Thread::OnSetProgressMax, this, &TfraDownFontLib::setBarMax);
        connect(t, &TDownFontLibType1Thread::OnSetControlProperty, this, &TfraDownFontLib::setControlProperty);
        // However the worker ends, this signal leads to FinishDownload.
        connect(t, &QThread::finished, this, &TfraDownFontLib::Type1ThreadTerminate);
        t->start();
        return;
    }
    if (ModelUsesType2()) {
        // Set again at each start, because InitLanguage replaces type2Texts_ as a whole.
        type2Texts_.MsgRP = MsgRPText;
        const QString fileName = txtFileName->text().trimmed();
        const auto started = type2_.start(fileName, [this](const TTypCEDMsg& m) { HandleType2Msg(m); });
        QString refusal;
        switch (started) {
        case FontLibType2Run::StartResult::Started:
            break;
        case FontLibType2Run::StartResult::NoLibrary:
            refusal = langText("msgFontLibNoCmdsLib");
            break;
        case FontLibType2Run::StartResult::NameRefused:
            refusal = FormatLanguageText(langText("msgFontLibNameRefused"),
                                         {QString::number(TCmdsLibrary::MaxTextChars), fileName});
            break;
        case FontLibType2Run::StartResult::StartRefused:
            refusal = FormatLanguageText(langText("msgFontLibStartRefused"), {fileName});
            break;
        }
        if (!refusal.isEmpty()) {
            // No task runs, so no message would ever end the run: end it here and say why.
            FinishDownload();
            setProgressInfo(refusal);
            lblProgressInfo->show();
            core::showErrorBox(MsgTitleError, refusal);
        }
    }
}

void TfraDownFontLib::Type1ThreadTerminate() { FinishDownload(); }

// The message is turned into calls on this frame through its FontLibType2Target side. A returned
// error text is only logged and does not end the run here.
void TfraDownFontLib::HandleType2Msg(const TTypCEDMsg& msg)
{
    const QString error = HandleFontLibType2Msg(msg, type2Texts_, *this);
    if (!error.isEmpty())
        qCWarning(lcFontLibFrame) << error;
}

void TfraDownFontLib::tmShowDlgWhenThdFinishedTimer()
{
    tmShowDlgWhenThdFinished->stop();
    if (FinalMessage.isEmpty())
        return;
    const QString text = FinalMessage;
    // Taken out before the box opens: the box runs its own event loop, and another timeout during
    // it then finds an empty text and returns.
    FinalMessage.clear();
    core::showInfoBox(MsgTitleMessage, text);
    lblProgressInfo->clear();
    proA->setValue(0);
    proA->hide();
}

void TfraDownFontLib::setProgressInfo(const QString& text)
{
    lblProgressInfo->setText(text);
    // Paints at once, so the text appears even when the caller keeps the UI thread busy.
    lblProgressInfo->repaint();
}

void TfraDownFontLib::setProgressTextVisible(bool visible) { lblProgressInfo->setVisible(visible); }

void TfraDownFontLib::setBarVisible(bool visible) { proA->setVisible(visible); }

void TfraDownFontLib::setBarPosition(int position)
{
    // The upper bound is never below the lower one, as std::clamp requires. With a range of 0 to
    // 100, a position of 130 becomes 100.
    proA->setValue(std::clamp(position, proA->minimum(), std::max(proA->minimum(), proA->maximum())));
    proA->repaint();
}

void TfraDownFontLib::setBarMax(int maximum)
{
    // A negative maximum becomes 0; with a minimum of 0 the bar then shows Qt's busy indicator
    // instead of a percentage.
    proA->setMaximum(std::max(0, maximum));
    proA->repaint();
}

// Changes the caption only; started_ and the locked controls wait for FinishDownload.
void TfraDownFontLib::resetDownloadCaption() { btnDownload->setText(MsgDLText); }

void TfraDownFontLib::startFinalMessageTimer() { tmShowDlgWhenThdFinished->start(); }

// The worker names its target by text, compared here with the values of a default
// TDownFontLibType1OpInfo. An unknown name is ignored, and an empty value list reads as an empty
// text.
void TfraDownFontLib::setControlProperty(const QString& name, const QStringList& values)
{
    const TDownFontLibType1OpInfo info;
    const QString first = values.value(0);
    if (name == info.PropProgressVisible) {
        proA->setVisible(first == info.ValueTrue);
    } else if (FrmProgressInfo != nullptr && name == info.PropLogAdd) {
        FrmProgressInfo->mmoA->appendPlainText(first);
    } else if (FrmProgressInfo != nullptr && name == info.PropLogAppend) {
        QPlainTextEdit* memo = FrmProgressInfo->mmoA;
        const QString last = memo->document()->lastBlock().text();
        // Text is added to the last line until that line exceeds 100 characters; the next piece
        // then starts a new one. A line of 101 is closed, one of 100 still grows, so lines can end
        // up longer than 100.
        if (last.size() > 100)
            memo->appendPlainText(QString());
        // Inserting at the end adds no line break, unlike appendPlainText. Setting the cursor back
        // scrolls the view to the newest text.
        QTextCursor c = memo->textCursor();
        c.movePosition(QTextCursor::End);
        c.insertText(first);
        memo->setTextCursor(c);
    }
}

#include "moc_frame_down_font_lib.cpp"
