// The OTA firmware frame of the firmware group: file choice, upgrade and factory download buttons, progress, and its worker thread.
#include "mainwindow/FrameDownFirmwareOta.h"

#include "core/dialog_service.h"
#include "core/mdlGlobal.h"
#include "core/text_provider.h"
#include "mainwindow/file_choice.h"
#include "mainwindow/mdlMainTexts.h"
#include "printer/mdlConst_Ftn.h"
#include "transfer/firmware_ota.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <exception>

// Runs a firmware transfer on a worker thread and shows its state in the frame. Choosing a file
// enables the buttons; a press sets ButtonMode, passes the feature check and reaches
// StartOrStopDownload, which connects the worker's signals to the label and bar and starts it.
// DownThread doubles as the running flag: while it is set, a press asks for a stop instead. A run
// ends in DownloadFinished, reached through the thread's finished signal or through
// StopDownThread, which joins the worker and restores the controls.
Q_LOGGING_CATEGORY(lcOtaFrame, "pu.mainwindow.otaframe")

namespace {
// The parent owns the new widget, so the frame's raw pointers need no delete.
template <typename T> T* named(QWidget* parent, const char* name)
{
    auto* w = new T(parent);
    w->setObjectName(QLatin1String(name));
    return w;
}
}  // namespace

TfraDownFirmware::TfraDownFirmware(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("FraDownFirmware"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    lblSelectFile = named<QLabel>(this, "lblSelectFile");
    v->addWidget(lblSelectFile);
    auto* row = new QHBoxLayout;
    txtFileName = named<QLineEdit>(this, "txtFileName");
    txtFileName->setReadOnly(true);
    btnSF = named<QPushButton>(this, "btnSF");
    btnSF->setFixedWidth(32);
    row->addWidget(txtFileName, 1);
    row->addWidget(btnSF);
    v->addLayout(row);
    auto* buttons = new QHBoxLayout;
    btnDownload = named<QPushButton>(this, "btnDownload");
    // Both transfer buttons stay disabled until btnSFClick has a file name to work with.
    btnDownload->setEnabled(false);
    btnDown = named<QPushButton>(this, "btnDown");
    btnDown->setEnabled(false);
    btnDown->hide();
    buttons->addWidget(btnDownload);
    buttons->addWidget(btnDown);
    buttons->addStretch(1);
    v->addLayout(buttons);
    proDFU = named<QProgressBar>(this, "proDFU");
    proDFU->hide();
    v->addWidget(proDFU);
    lblProgressInfo = named<QLabel>(this, "lblProgressInfo");
    lblProgressInfo->setWordWrap(true);
    lblProgressInfo->hide();
    v->addWidget(lblProgressInfo);
    OpInfo = std::make_unique<firmware::FirmwareOpInfo>();
    connect(btnSF, &QPushButton::clicked, this, [this] { btnSFClick(); });
    connect(btnDownload, &QPushButton::clicked, this, [this] { btnDownloadClick(); });
    connect(btnDown, &QPushButton::clicked, this, [this] { btnDownClick(); });
    InitLanguage();
}

TfraDownFirmware::~TfraDownFirmware()
{
    // Must happen here, while the child widgets still exist: DownloadFinished writes to them, and
    // the worker's signals are handled by lambdas that use this frame.
    StopDownThread();
}

void TfraDownFirmware::InitLanguage()
{
    lblSelectFile->setText(core::langText(QStringLiteral("lblSelectFile")));
    btnSF->setText(core::langText(QStringLiteral("btnSF")));
    // During a run the pressed button shows the cancel or stopping caption, which a language
    // change must not overwrite; DownloadFinished sets the normal captions afterwards.
    if (!Running()) {
        btnDownload->setText(MainTexts.MsgDFUText);
        btnDown->setText(core::langText(QStringLiteral("Lang_Word_Download")));
    }
    btnDown->setVisible(FactoryMode && FactoryMode());
}

void TfraDownFirmware::btnSFClick()
{
    const QString filter = QStringLiteral("bin file (*.bin);;all file (*.*)");
    const QString path = ChooseFile ? ChooseFile(filter) : ChooseFileToOpen(this, filter);
    // An empty path means nothing was chosen: the earlier file and the button states stay as they
    // were.
    if (path.isEmpty())
        return;
    txtFileName->setText(path);
    proDFU->hide();
    lblProgressInfo->hide();
    btnDownload->setEnabled(true);
    btnDown->setEnabled(btnDown->isVisible() && FactoryMode && FactoryMode());
}

void TfraDownFirmware::btnDownloadClick()
{
    // A press during a run is a stop request, so it skips the feature check and leaves ButtonMode
    // alone; pressedButton() must keep naming the button that started the run.
    if (Running()) {
        StartOrStopDownload(firmware::OtaModeUpgrade);
        return;
    }
    ButtonMode = ButtonModeKind::Upgrade;
    // Without a HasFeature callback nothing starts, the same as when the feature is refused.
    if (HasFeature && HasFeature(QLatin1String(FTNNo_DownloadDFU_Ota)))
        StartOrStopDownload(firmware::OtaModeUpgrade);
}

void TfraDownFirmware::btnDownClick()
{
    if (Running()) {
        StartOrStopDownload(firmware::OtaModeDownload);
        return;
    }
    ButtonMode = ButtonModeKind::Download;
    if (HasFeature && HasFeature(QLatin1String(FTNNo_DownloadDFU_Ota)))
        StartOrStopDownload(firmware::OtaModeDownload);
}

QPushButton* TfraDownFirmware::pressedButton() const
{
    // ButtonModeKind::None falls to btnDownload, so the result is never null.
    return ButtonMode == ButtonModeKind::Download ? btnDown : btnDownload;
}

QString TfraDownFirmware::GetMsgRPText() const { return MainTexts.MsgRPText; }

void TfraDownFirmware::RefreshSelectFileLabel()
{
    lblSelectFile->hide();
    lblSelectFile->show();
}

void TfraDownFirmware::StopDownThread()
{
    if (DownThread) {
        // The stop is requested before the join, so the worker is already told to end when
        // DownloadFinished waits for it. DownloadFinished also empties DownThread, which makes a
        // second call do nothing.
        DownThread->requestStop();
        DownloadFinished();  // joins it and gives the window back
    }
}

void TfraDownFirmware::setControlProperty(const QString& name, const QStringList& values)
{
    // value(0) gives an empty string for an empty list instead of failing. Property names other
    // than the two below are ignored.
    const bool show = values.value(0) == OpInfo->ValueTrue;
    if (name == OpInfo->PropProgressVisible)
        proDFU->setVisible(show);
    else if (name == OpInfo->PropInfoVisible)
        lblProgressInfo->setVisible(show);
}

void TfraDownFirmware::PrepareDownload()
{
    // Listeners hear of the start before any control of the frame changes. ButtonMode must already
    // be set, as it decides which button gets the cancel caption and which one is disabled.
    emit OnDownloadBegin();
    pressedButton()->setText(MainTexts.MsgCCText);
    (ButtonMode == ButtonModeKind::Download ? btnDownload : btnDown)->setEnabled(false);
    btnSF->setEnabled(false);
    proDFU->setValue(0);
    lblProgressInfo->clear();
}

void TfraDownFirmware::StartOrStopDownload(int mode)
{
    try {
        if (Running()) {
            // A stop: the button shows the stopping state until the worker has ended.
            stopping_ = true;
            pressedButton()->setText(core::langText(QStringLiteral("Lang_FwStopping")));
            pressedButton()->setEnabled(false);
            // Only asks, without joining, so the window keeps responding; the finished signal
            // later leads to DownloadFinished, which enables the button again.
            DownThread->requestStop();
            return;
        }
        TDevPrt* dev = Device ? Device() : nullptr;
        // Checked before PrepareDownload, so without a device no signal is emitted and no control
        // changes.
        if (dev == nullptr)
            return;
        PrepareDownload();
        StopDownThread();
        if (!OpInfo)
            OpInfo = std::make_unique<firmware::FirmwareOpInfo>();
        firmware::OtaRequest request;
        request.fileName = txtFileName->text().trimmed();
        request.mode = mode;
        request.noticeWaitMs = firmware::OtaNoticeWaitMs(DebugMode && DebugMode(),
                                                         OtaDelaySetting ? OtaDelaySetting() : QString());
        // Texts, request and op are gathered here on the UI thread and captured by value, so the
        // worker reads neither widgets nor frame members. Only dev is a plain pointer: the device
        // object must outlive the run.
        firmware::FirmwareTexts texts = firmware::FirmwareTexts::fromLookup(core::langText);
        texts.ErrFileNotExist = MainTexts.ErrFileNotExistText;
        const firmware::FirmwareOpInfo op = *OpInfo;
        DownThread = std::make_unique<firmware::FirmwareThread>(
            [dev, request, texts, op](firmware::FirmwareProgress& progress, const std::atomic<bool>& stop) {
                return firmware::RunOtaFirmware(*dev, request, texts, op, progress, stop);
            });
        // All connections are made before start(), so no early signal is lost. With this as
        // context object, a signal emitted on the worker thread is queued and its lambda runs on
        // the frame's thread, where widgets may be touched.
        auto* t = DownThread.get();
        connect(t, &firmware::FirmwareThread::progressInfo, this, [this](const QString& text) {
            lblProgressInfo->setText(text);
            // Draws at once instead of waiting for the next paint event.
            lblProgressInfo->repaint();
        });
        connect(t, &firmware::FirmwareThread::progressInfoVisible, this,
                [this](bool visible) { lblProgressInfo->setVisible(visible); });
        connect(t, &firmware::FirmwareThread::progressPosition, this, [this](int position) {
            proDFU->setValue(position);
            proDFU->repaint();
        });
        connect(t, &firmware::FirmwareThread::progressMax, this, [this](int maximum) {
            proDFU->setMaximum(maximum);
            proDFU->repaint();
        });
        connect(t, &firmware::FirmwareThread::controlProperty, this,
                [this](const QString& name, const QStringList& values) { setControlProperty(name, values); });
        connect(t, &QThread::finished, this, [this] { DownloadFinished(); });
        t->start();
    } catch (const std::exception& e) {
        // Catches failures while starting or stopping a run. An exception inside the worker's
        // function is raised on the other thread and does not arrive here.
        core::showErrorBox(MsgTitleError, core::langText(QStringLiteral("Lang_Word_BreakDown")) + QLatin1Char(' ') +
                                              QString::fromLocal8Bit(e.what()) + QStringLiteral("(ERRNO:20191029_104001)"));
    }
}

void TfraDownFirmware::DownloadFinished()
{
    // A finished signal delivered after StopDownThread has already ended the run can find no
    // thread here.
    if (!DownThread)
        return;
    // Taken first, so that the events delivered while joining cannot finish the run twice; then the
    // worker's last events are delivered and it is joined.
    const std::unique_ptr<firmware::FirmwareThread> thread = std::move(DownThread);
    thread->stopAndWait();
    // Read after the join, when the worker can no longer change it.
    const firmware::Outcome outcome = thread->outcome();
    // Both tests are needed: stopping_ covers a stop pressed just as the worker ended with another
    // outcome, while StopDownThread does not set stopping_ and relies on the outcome.
    if (stopping_ || outcome == firmware::Outcome::Stopped) {
        lblProgressInfo->setText(core::langText(QStringLiteral("Lang_All_00210080_55"))
                                     .replace(QStringLiteral("{0}"), core::langText(QStringLiteral("Lang_All_00210080_11"))) +
                                 MainTexts.MsgRPText);
        lblProgressInfo->show();
        lblProgressInfo->repaint();
    }
    stopping_ = false;
    // Running() is already false here, but ButtonMode still tells listeners which kind of run
    // ended.
    emit OnDownloadEnd(this);
    pressedButton()->setEnabled(true);
    btnDownload->setText(MainTexts.MsgDFUText);
    btnDown->setText(core::langText(QStringLiteral("Lang_Word_Download")));
    btnSF->setEnabled(true);
    // Reset last, because pressedButton() above still needs the mode to enable the right button.
    ButtonMode = ButtonModeKind::None;
}
