// The main window's firmware group and environment variables: file choice, the firmware sender with its progress poller, the DFU worker, the OTA frame and the environment-variable download.
#include "mainwindow/frm_SetTool.h"

#include "core/debug_log.h"
#include "core/dialog_service.h"
#include "core/mdlConstLangVar.h"
#include "core/mdlGlobal.h"
#include "core/mdlGlobalVar.h"
#include "core/text_provider.h"
#include "mainwindow/FrameDownFirmwareOta.h"
#include "mainwindow/file_choice.h"
#include "mainwindow/mdlMainTexts.h"
#include "mainwindow/protocol_generation.h"
#include "platform/ansi_codec.h"
#include "printer/PrinterCMD.h"
#include "printer/mdlConst_Ftn.h"
#include "printer/mdlDevPrt.h"
#include "printer/mdlZumoVar.h"
#include "transfer/firmware_dfu.h"
#include "transfer/firmware_formats.h"
#include "transfer/firmware_update.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>
#include <exception>

// Drives firmware downloads and an environment-variable write from the main window. A click on
// btnDownload leads to the type 1 worker, picked by a feature flag or the model name, or to the
// block sender, which checks the file, claims the shared transfer state, opens the port and reads
// the file before its thread starts. For both, a non-null thread member means "running", a further
// click turns into a stop request, and a finish method takes the pointer, joins the thread and
// unlocks the window. The block sender's progress is polled by a timer, while the type 1 worker
// reports through signals. When the OTA feature is on, a separate frame replaces the group's own
// row.
Q_LOGGING_CATEGORY(lcFirmwareWindow, "pu.mainwindow.firmware")

namespace {

constexpr int kProgressPollMs = 50;  // the progress display polls the sender's counters
// The commas at both ends belong to the lookup: the model is wrapped in commas before the search,
// so whole names match. "MV580" becomes ",MV580," and is found, "MV58" becomes ",MV58," and is
// not. An empty model gives ",,", which must not occur in this list.
constexpr char kType1Models[] = ",qR355 Plus,qR5Y,MV580,";

QString lang(const char* key) { return core::langText(QLatin1String(key)); }

// The looked-up texts with one override: a missing file is reported in the main window's own
// wording on both download paths.
firmware::FirmwareTexts workerTexts()
{
    firmware::FirmwareTexts t = firmware::FirmwareTexts::fromLookup(core::langText);
    t.ErrFileNotExist = MainTexts.ErrFileNotExistText;
    return t;
}

// The translated text has a {0} slot that is filled from a second translation, and the main
// window's MsgRPText is appended directly after it.
QString stopText()
{
    return lang("Lang_All_00210080_55").replace(QStringLiteral("{0}"), lang("Lang_All_00210080_11")) +
           MainTexts.MsgRPText;
}

}  // namespace

TfraDownFirmware* TfrmSetTool::FirmwareFrame() const
{
    // The cast gives null when there is no frame or the object is of another type, so callers test
    // the result before use.
    return qobject_cast<TfraDownFirmware*>(FraDownFirmware.data());
}

void TfrmSetTool::ConnectFirmwareControls()
{
    ConnectClick("btnSF", &TfrmSetTool::btnSFClick);
    if (auto* b = control<QPushButton>(QStringLiteral("btnDownload"))) {
        b->setEnabled(false);  // until a file is chosen
        connect(b, &QPushButton::clicked, this, [this] { btnDownloadClick(); });
    }
    ConnectClick("btnEnvVar", &TfrmSetTool::btnEnvVarClick);
    // Both stay hidden until a transfer shows them.
    for (const char* name : {"proDFU", "lblProgressInfo"}) {
        if (auto* w = control(QLatin1String(name)))
            w->hide();
    }
    if (TfraDownFirmware* frame = FirmwareFrame()) {
        // The function itself is assigned, not its result, so the frame gets the device that is
        // current when it asks.
        frame->Device = CurrentDevPrt;
        // The callbacks test the global pointers when they are called, so the frame can be wired
        // before those objects exist; until then the answer is false or an empty string.
        frame->HasFeature = [](const QString& id) { return ZumoVar != nullptr && ZumoVar->IsFtnEnabled(id); };
        frame->FactoryMode = [] { return ZumoVar != nullptr && ZumoVar->FactoryMode == 1; };
        frame->DebugMode = [] { return GlobalVar != nullptr && GlobalVar->DebugMode == 1; };
        frame->OtaDelaySetting = [] {
            return ZumoVar != nullptr ? ZumoVar->ReadPrtInfoValue(ZumoVar->PrtInfoT1Section,
                                                                  QStringLiteral("DownFirmwareOtaDelay"))
                                      : QString();
        };
        connect(frame, &TfraDownFirmware::OnDownloadBegin, this, [this] { OtaDownloadBegin(); });
        connect(frame, &TfraDownFirmware::OnDownloadEnd, this, [this] { OtaDownloadEnd(); });
    }
}

void TfrmSetTool::ApplyFirmwareFrame()
{
    TfraDownFirmware* frame = FirmwareFrame();
    // Without ZumoVar the feature counts as off, and the group's own row stays visible.
    const bool ota = ZumoVar != nullptr && ZumoVar->IsFtnEnabled(QLatin1String(FTNNo_DownloadDFU_Ota));
    if (frame != nullptr) {
        frame->InitLanguage();
        frame->setVisible(ota);
        if (ota)
            frame->RefreshSelectFileLabel();
    }
    // The group's own row gives way to the frame.
    for (const char* name : {"lblSelectFile", "txtFileName", "btnSF", "btnDownload"}) {
        // The search covers all descendants of the window, so the parent test limits the change to
        // widgets sitting directly in grpDownDFU. A widget of the same name elsewhere keeps its
        // visibility.
        for (QWidget* w : findChildren<QWidget*>(QLatin1String(name))) {
            if (w->parentWidget() == control(QStringLiteral("grpDownDFU")))
                w->setVisible(!ota);
        }
    }
}

// A worker counts as running until its finish method has taken the thread pointer, so a thread
// that has ended but is not yet cleaned up still blocks a new transfer.
bool TfrmSetTool::FirmwareTransferRunning() const
{
    const TfraDownFirmware* frame = FirmwareFrame();
    return dfuThread_ != nullptr || dfuType1Thread_ != nullptr || (frame != nullptr && frame->Running());
}

// Blocks until the workers have ended. The finish methods are called directly because the queued
// finished signal may not have been delivered yet; if it arrives later, it finds a null pointer
// and does nothing.
void TfrmSetTool::StopFirmwareWorkers()
{
    if (dfuThread_) {
        dfuThread_->stopAndWait();
        FirmwareUpdateFinished();
    }
    if (dfuType1Thread_) {
        dfuType1Thread_->stopAndWait();
        DfuType1Finished();
    }
    if (TfraDownFirmware* frame = FirmwareFrame())
        frame->StopDownThread();
}

void TfrmSetTool::btnSFClick()
{
    const QString path = ChooseFileToOpen(this, QStringLiteral("*.zip;*.ext4;*.img (*.zip *.ext4 *.img)"));
    // A cancelled dialog keeps the earlier choice and its button state.
    if (path.isEmpty())
        return;
    if (auto* edit = control<QLineEdit>(QStringLiteral("txtFileName")))
        edit->setText(path);
    // The name without its folder is kept for the printer: "fw/a.img" gives "a.img". The full path
    // stays in txtFileName and is read again at download time.
    dfuPrinterFileName_ = QFileInfo(path).fileName();
    // A stopped or failed transfer leaves its text on the label, so a new choice clears that
    // display.
    for (const char* name : {"proDFU", "lblProgressInfo"}) {
        if (auto* w = control(QLatin1String(name)))
            w->hide();
    }
    if (auto* b = control(QStringLiteral("btnDownload")))
        b->setEnabled(true);
}

// The cheap refusals come first: file, size and name are checked before the transfer state is
// claimed and the port is touched. From the claim onwards, a failing step has to put the button
// text back, and close the port if it was opened, before it returns.
void TfrmSetTool::btnDownloadClick()
{
    auto* button = control<QPushButton>(QStringLiteral("btnDownload"));
    auto* info = control<QLabel>(QStringLiteral("lblProgressInfo"));
    auto* bar = control<QProgressBar>(QStringLiteral("proDFU"));
    if (button == nullptr || info == nullptr || bar == nullptr)
        return;
    // A click while a transfer runs asks it to stop; the button shows the stopping state until it has.
    if (dfuType1Thread_) {
        // With a live thread, StartDfuType1 treats the call as a stop request and starts nothing.
        StartDfuType1();
        return;
    }
    if (dfuThread_) {
        // The flag tells FirmwareUpdateFinished to show the stop text even if the worker reports a
        // failure instead of a stop.
        firmwareStopping_ = true;
        button->setText(lang("Lang_FwStopping"));
        button->setEnabled(false);
        // This returns at once. The cleanup follows when the thread's finished signal reaches the
        // window.
        dfuThread_->requestStop();
        return;
    }
    const QString model = ZumoVar != nullptr ? ZumoVar->GetCurPrtName() : QString();
    // Either the feature flag or a listed model name selects the type 1 worker, which then does
    // its own work with the file and the port.
    if ((ZumoVar != nullptr && ZumoVar->IsFtnEnabled(QLatin1String(FTNNo_DownloadDFUType1))) ||
        QLatin1String(kType1Models).contains(QLatin1Char(',') + model + QLatin1Char(','))) {
        StartDfuType1();
        return;
    }
    try {
        const QString path = control<QLineEdit>(QStringLiteral("txtFileName"))->text().trimmed();
        std::int64_t size = 0;
        // The size found here is compared later with the number of bytes actually read.
        const firmware::FileCheck check = firmware::CheckFirmwareFile(path, false, &size);
        DebugLog(QStringLiteral("Action:btnDownloadClick,Step:CheckFile,Res:%1,file:").arg(check == firmware::FileCheck::Ok ? 1 : 0) +
                 path);
        if (check == firmware::FileCheck::Missing) {
            // The chosen file has gone (or cannot be read) since it was chosen: say which.
            core::showErrorBox(MsgTitleError, MainTexts.ErrFileNotExistText + QLatin1Char(' ') + path);
            return;
        }
        const firmware::FirmwareTexts texts = workerTexts();
        if (check != firmware::FileCheck::Ok) {
            core::showErrorBox(MsgTitleError, texts.failure(texts.fileRefusal(static_cast<int>(check))));
            return;
        }
        // Uses the same fallback as the name sent later: the stored name, or the path's file name
        // if none was stored. Both places must pick the same name for this check to mean anything.
        if (!firmware::RawFirmwareStream::nameFits(dfuPrinterFileName_.isEmpty() ? QFileInfo(path).fileName()
                                                                                  : dfuPrinterFileName_)) {
            core::showErrorBox(MsgTitleError, texts.failure(texts.BadFileName));
            return;
        }
        // The claim stays local until the worker is about to be set up. An early return destroys
        // it, and the normal path moves it into dfuClaim_.
        std::optional<DownTransferClaim> claim = DownTransferClaim::tryClaim("firmware update");
        if (!claim)
            return;  // another transfer holds the port
        // This scope ends when the method returns, so it covers the preparation but not the
        // transfer on the worker thread.
        const ExchangeScope exchange(*this);
        button->setText(MainTexts.MsgCCText);
        const auto backToIdle = [&] { button->setText(MainTexts.MsgDFUText); };
        ClosePortQuiet();
        if (!EnsurePortOpen()) {
            backToIdle();
            return;
        }
        ProtocolGeneration = DetectProtocolGeneration();
        DebugLog(QStringLiteral("Action:btnDownloadClick,Step:DetectProtocolGeneration,Res:%1").arg(ProtocolGeneration.load()));
        // Zero is treated as a failed detection and reported as an input/output error.
        if (ProtocolGeneration == 0) {
            ClosePortQuiet();
            core::showErrorBox(MsgTitleError, MainTexts.DownloadErrIOText);
            backToIdle();
            return;
        }
        (void)ReadPending();
        firmware::FirmwareUpdatePlan plan;
        plan.generation = ProtocolGeneration;
        plan.blockSize = firmware::MainWindowDefaultPacket;
        // Generation 1 is asked for its packet length; other generations keep the default set
        // above.
        if (plan.generation == 1) {
            char reply[4] = {};
            const int count = GetValToBuffer("\"pack_length\"", reply, 4);
            LastEscResult = count;
            // The clamp keeps the view inside the four-byte buffer: a count of -1 gives an empty
            // view, a count of 9 gives four bytes.
            plan.blockSize = firmware::MainWindowPacketSize(QByteArrayView(reply, std::clamp(count, 0, 4)));
        }
        QFile file(path);
        const bool opened = file.open(QIODevice::ReadOnly);
        DebugLog(QStringLiteral("Action:FileOpen,Step:OpenRead,Res:%1,file:").arg(opened ? 1 : 0) + path);
        if (!opened) {
            ClosePortQuiet();
            backToIdle();
            return;
        }
        DebugLog(QStringLiteral("Action:FileSeek,Step:FileSize,Res:1,FileLen:%1").arg(file.size()));
        DownTransferState& st = claim->state();
        st.DownFileData = file.readAll();
        file.close();
        // Catches a file that changed after the check or was read incompletely. The block count
        // below is computed from the checked size, so both must agree.
        if (st.DownFileData.size() != size) {
            ClosePortQuiet();
            core::showErrorBox(MsgTitleError, texts.failure(texts.ErrFileNotExist));
            backToIdle();
            return;
        }
        st.DownFileSize = static_cast<std::int32_t>(size);
        st.DownBlockSize = plan.blockSize;
        // Whole kilobytes, used just for the progress display: a block of 4096 bytes counts as 4.
        st.DownBlockKB = plan.blockSize / 1024;
        st.DownBlocksSent = 0;
        st.DownOffset = 0;
        st.DownBlockCount = static_cast<std::int32_t>(firmware::PacketCount(size, plan.blockSize));
        DebugLog(QStringLiteral("Action:bDFU,Step:ReadFile,Res:1,FileLen:%1").arg(st.DownFileData.size()));
        DebugLog(QStringLiteral("Action:btnDownloadClick,Step:Packets,Res:1,iPackCount:%1").arg(st.DownBlockCount));
        st.DownProgressFmt = MainTexts.DownProgressFmt;
        st.DownPrinterFileName = dfuPrinterFileName_.isEmpty() ? QFileInfo(path).fileName() : dfuPrinterFileName_;
        plan.data = st.DownFileData;  // shared, not copied: the file is held once
        plan.printerFileName = st.DownPrinterFileName;
        // Kept in a member because the progress timer needs it after this method has returned.
        dfuBlockKB_ = st.DownBlockKB;
        // Moving the claim into the member keeps it held after this method returns, until
        // FirmwareUpdateFinished resets it.
        dfuClaim_ = std::move(claim);

        firmwareStopping_ = false;
        SetBusyState();  // the window is locked; btnDownload stays the stop button
        if (auto* choose = control(QStringLiteral("btnSF")))
            choose->setEnabled(false);
        // The bar counts kilobytes, not blocks: 100 blocks of 4 KB give a maximum of 400, and 25
        // sent blocks put it at 100.
        bar->setMaximum(st.DownBlockCount * st.DownBlockKB);
        bar->setValue(0);
        bar->show();
        info->show();
        // Shared with the worker's lambda, so the counters outlive whichever side lets go first.
        dfuCounters_ = std::make_shared<firmware::FirmwareUpdateCounters>();
        dfuCounters_->blockCount = st.DownBlockCount;
        // The worker fills this in and the window reads it after joining the thread, so it needs
        // no lock.
        dfuResult_ = std::make_shared<firmware::FirmwareUpdateResult>();
        const firmware::FirmwareUpdateTexts updateTexts{.MsgPNR = MainTexts.MsgPNRText,
                                                        .MsgUS = MainTexts.MsgUSText,
                                                        .MsgUF = MainTexts.MsgUFText,
                                                        .MsgRP = MainTexts.MsgRPText,
                                                        .MsgSRP = MainTexts.MsgSRPText,
                                                        .MsgARP = MainTexts.MsgARPText};
        // Captures by value, so the worker depends on no local of this method. The progress
        // argument stays unnamed because this sender reports through the counters.
        dfuThread_ = std::make_unique<firmware::FirmwareThread>(
            [plan, updateTexts, counters = dfuCounters_, result = dfuResult_](
                firmware::FirmwareProgress&, const std::atomic<bool>& stop) {
                *result = firmware::RunFirmwareUpdate(plan, updateTexts, *counters, stop);
                return result->outcome;
            });
        // With the window as receiver, the handler runs on the window's thread, where widgets may
        // be touched.
        connect(dfuThread_.get(), &QThread::finished, this, [this] { FirmwareUpdateFinished(); });
        // Created once and reused by later transfers; creating it again would connect a second
        // poll.
        if (!dfuInfoTimer_) {
            dfuInfoTimer_ = new QTimer(this);
            dfuInfoTimer_->setObjectName(QStringLiteral("timDFUInfo"));
            dfuInfoTimer_->setInterval(kProgressPollMs);
            connect(dfuInfoTimer_, &QTimer::timeout, this, [this] { ShowFirmwareProgress(); });
        }
        dfuInfoTimer_->start();
        dfuThread_->start();
    } catch (const std::exception& e) {
        button->setText(MainTexts.MsgDFUText);
        core::showErrorBox(MsgTitleError, QString::fromLocal8Bit(e.what()));
    }
}

// Runs on the window's thread for each timer tick and once more from FirmwareUpdateFinished, which
// is why that method drops the counters after calling it.
void TfrmSetTool::ShowFirmwareProgress()
{
    if (!dfuCounters_)
        return;
    auto* bar = control<QProgressBar>(QStringLiteral("proDFU"));
    auto* info = control<QLabel>(QStringLiteral("lblProgressInfo"));
    const int done = dfuCounters_->blocksSent.load() * dfuBlockKB_;
    // Keeps the value within the bar's range if the product exceeds the maximum.
    if (bar != nullptr)
        bar->setValue(std::min(done, bar->maximum()));
    if (info != nullptr && bar != nullptr) {
        QString text = MainTexts.DownProgressFmt;
        text.replace(QStringLiteral("{0}"), QString::number(done));
        text.replace(QStringLiteral("{1}"), QString::number(bar->maximum()));
        info->setText(text);
    }
}

void TfrmSetTool::FirmwareUpdateFinished()
{
    // A second call, for example from the finished signal after StopFirmwareWorkers, ends here.
    if (!dfuThread_)
        return;
    // Taken first: delivering the thread's last events below must not run this a second time.
    const std::unique_ptr<firmware::FirmwareThread> thread = std::move(dfuThread_);
    thread->stopAndWait();  // already ended; joins it
    if (dfuInfoTimer_)
        dfuInfoTimer_->stop();
    ShowFirmwareProgress();  // the final numbers once more
    // Copied after the join, so the worker can no longer be writing to it. If there is no result
    // object, a default one is used.
    const firmware::FirmwareUpdateResult result = dfuResult_ ? *dfuResult_ : firmware::FirmwareUpdateResult{};
    dfuCounters_.reset();
    dfuResult_.reset();
    if (dfuClaim_ && dfuClaim_->held())
        dfuClaim_->state().DownFileData.clear();  // the file is not kept after its transfer
    dfuClaim_.reset();
    ClosePortQuiet();
    auto* bar = control<QProgressBar>(QStringLiteral("proDFU"));
    auto* info = control<QLabel>(QStringLiteral("lblProgressInfo"));
    // Success hides the bar and the label. A stop hides the bar but leaves the stop text on the
    // label, and a plain failure leaves both showing the last numbers reached.
    if (result.outcome == firmware::Outcome::Succeeded) {
        if (bar != nullptr)
            bar->hide();
        if (info != nullptr)
            info->hide();
    } else if (result.outcome == firmware::Outcome::Stopped || firmwareStopping_) {
        if (bar != nullptr) {
            bar->setValue(0);
            bar->hide();
        }
        if (info != nullptr)
            info->setText(stopText());
    }
    firmwareStopping_ = false;
    // The window is unlocked before a box appears, and also when it is closing and the boxes are
    // skipped.
    SetIdleState();
    if (auto* choose = control(QStringLiteral("btnSF")))
        choose->setEnabled(true);
    if (auto* button = control(QStringLiteral("btnDownload")))
        button->setEnabled(true);
    if (workersStopped_)
        return;  // the window is closing: no boxes
    // Goes by the worker's outcome, not by firmwareStopping_: a transfer that completed before the
    // stop request took effect is still reported as a success.
    switch (result.outcome) {
    case firmware::Outcome::Succeeded:
        core::showInfoBox(MsgTitleMessage, result.message);
        break;
    case firmware::Outcome::Stopped:
        core::showInfoBox(MsgTitleMessage, MainTexts.MsgUFText + QStringLiteral("\r\n") + MainTexts.MsgRPText);
        break;
    case firmware::Outcome::Failed:
        // The worker's own message is preferred; the general failure text fills in when it is
        // empty.
        core::showErrorBox(MsgTitleError, result.message.isEmpty()
                                              ? MainTexts.MsgUFText + QStringLiteral("\r\n") + MainTexts.MsgRPText
                                              : result.message);
        break;
    }
}

// Starts the type 1 worker, or asks a running one to stop. The file is not checked here: the path
// and the texts go to the worker.
void TfrmSetTool::StartDfuType1()
{
    auto* button = control<QPushButton>(QStringLiteral("btnDownload"));
    auto* info = control<QLabel>(QStringLiteral("lblProgressInfo"));
    auto* bar = control<QProgressBar>(QStringLiteral("proDFU"));
    if (button == nullptr || info == nullptr || bar == nullptr)
        return;
    try {
        if (dfuType1Thread_) {
            firmwareStopping_ = true;
            button->setText(lang("Lang_FwStopping"));
            button->setEnabled(false);
            dfuType1Thread_->requestStop();
            return;
        }
        TDevPrt* dev = CurrentDevPrt();
        // Refuses quietly when there is no device or another transfer is active, before the window
        // is locked.
        if (dev == nullptr || DownTransferRunning())
            return;
        StopDFUType1Thread();
        firmwareStopping_ = false;
        SetBusyState();
        if (auto* choose = control(QStringLiteral("btnSF")))
            choose->setEnabled(false);
        const QString path = control<QLineEdit>(QStringLiteral("txtFileName"))->text().trimmed();
        const firmware::FirmwareTexts texts = workerTexts();
        // The worker and the controlProperty handler below get copies of the same object, so the
        // property names sent by one match those compared by the other.
        const firmware::FirmwareOpInfo op;
        // The device is captured as a plain pointer, so it must stay alive until this thread has
        // been joined.
        dfuType1Thread_ = std::make_unique<firmware::FirmwareThread>(
            [dev, path, texts, op](firmware::FirmwareProgress& progress, const std::atomic<bool>& stop) {
                return firmware::RunDfuType1(*dev, path, texts, op, progress, stop);
            });
        auto* t = dfuType1Thread_.get();
        // The five progress events (ShowDfuProgressInfo, SetDfuProgressInfoVisible, SetDfuProgressPosition,
        // SetDfuProgressMax, SetDfuControlProperty).
        connect(t, &firmware::FirmwareThread::progressInfo, this, [info](const QString& text) {
            info->setText(text);
            info->repaint();
        });
        connect(t, &firmware::FirmwareThread::progressInfoVisible, this, [info](bool v) { info->setVisible(v); });
        connect(t, &firmware::FirmwareThread::progressPosition, this, [bar](int p) {
            bar->setValue(p);
            bar->repaint();
        });
        connect(t, &firmware::FirmwareThread::progressMax, this, [bar](int m) {
            bar->setMaximum(m);
            bar->repaint();
        });
        connect(t, &firmware::FirmwareThread::controlProperty, this,
                [bar, info, op](const QString& name, const QStringList& values) {
                    // value(0) yields an empty string for an empty list, so a signal without
                    // values cannot read out of range.
                    const bool show = values.value(0) == op.ValueTrue;
                    if (name == op.PropProgressVisible)
                        bar->setVisible(show);
                    else if (name == op.PropInfoVisible)
                        info->setVisible(show);
                });
        connect(t, &QThread::finished, this, [this] { DfuType1Finished(); });
        // Started after all connections are made, so no early progress or finished signal is
        // missed.
        t->start();
    } catch (const std::exception& e) {
        core::showErrorBox(MsgTitleError, lang("Lang_Word_BreakDown") + QLatin1Char(' ') +
                                              QString::fromLocal8Bit(e.what()) + QStringLiteral("(ERRNO:20190916_184001)"));
    }
}

// Waits for the worker and cleans up in the same call, so the thread member is null on return.
void TfrmSetTool::StopDFUType1Thread()
{
    if (dfuType1Thread_) {
        dfuType1Thread_->stopAndWait();
        DfuType1Finished();
    }
}

void TfrmSetTool::DfuType1Finished()
{
    if (!dfuType1Thread_)
        return;
    // Taking the pointer first turns a repeated call into a no-op. The local owner keeps the
    // thread object alive until the outcome has been read.
    const std::unique_ptr<firmware::FirmwareThread> thread = std::move(dfuType1Thread_);
    thread->stopAndWait();
    const firmware::Outcome outcome = thread->outcome();
    // The flag also covers a worker that ended with another outcome after a stop was requested.
    if (outcome == firmware::Outcome::Stopped || firmwareStopping_) {
        if (auto* info = control<QLabel>(QStringLiteral("lblProgressInfo"))) {
            info->setText(stopText());
            info->show();
            info->repaint();
        }
    }
    firmwareStopping_ = false;
    DfuType1ThreadTerminate();
    if (auto* choose = control(QStringLiteral("btnSF")))
        choose->setEnabled(true);
    if (auto* button = control(QStringLiteral("btnDownload")))
        button->setEnabled(true);
}

// Builds the image from the lines of env.txt and the chosen value. An empty errorText is what
// counts as success, so each failure branch must set it; image is assigned only when the build
// succeeds.
bool TfrmSetTool::BuildEnvVarImage(const QString& value, QByteArray& image, QString& errorText, bool show)
{
    errorText.clear();
    try {
        const QString path = AppDir + QStringLiteral("env.txt");
        QFile file(path);
        if (!file.exists() || !file.open(QIODevice::ReadOnly)) {
            errorText = lang("Lang_EnvVarFileNotExists") + lang("Lang_Word_Exclamation");
        } else {
            // The value must be representable in the system code page; otherwise the encoder
            // returns nothing and the user is told so.
            const std::optional<QByteArray> valueBytes = platform::AnsiCodec::system().encode(value);
            if (!valueBytes) {
                errorText = lang("Lang_EnvVarNotInCodePage");
            } else {
                const QByteArray content =
                    firmware::EnvVarImage::content(firmware::EnvVarImage::splitLines(file.readAll()), *valueBytes);
                // No image comes back when the content does not fit, and the message then gives
                // the content's size in bytes.
                const std::optional<QByteArray> built = firmware::EnvVarImage::build(content);
                if (built)
                    image = *built;
                else
                    errorText = FormatLanguageText(lang("Lang_EnvVarTooLong"), {QString::number(content.size())});
            }
        }
    } catch (const std::exception& e) {
        errorText = lang("Lang_Word_BreakDown") + lang("Lang_Word_Exclamation") + QString::fromLocal8Bit(e.what()) +
                    QStringLiteral("(ERRNO:20190913_095401)");
    }
    // The caller chooses who reports: with show false the text is just handed back.
    if (!errorText.isEmpty() && show)
        core::showErrorBox(MsgTitleError, errorText);
    return errorText.isEmpty();
}

void TfrmSetTool::btnEnvVarClick()
{
    DebugLog(QStringLiteral("Action:btnEnvVarClick-begin"));
    // Writes the end trace on every way out, early returns and exceptions included.
    const auto traceEnd = qScopeGuard([] { DebugLog(QStringLiteral("Action:btnEnvVarClick-end..")); });
    try {
        const auto* combo = control<QComboBox>(QStringLiteral("cmbEnvVar"));
        const QString value = combo != nullptr ? combo->currentText().trimmed() : QString();
        if (value.isEmpty()) {
            core::showInfoBox(MsgTitleMessage, lang("Lang_EnvVarIsEmpty"));
            return;
        }
        TDevPrt* dev = CurrentDevPrt();
        // The port is shared, so a running transfer of any of these kinds blocks the write.
        if (dev == nullptr || DownTransferRunning() || FirmwareTransferRunning())
            return;
        QByteArray image;
        QString errorText;
        // Called with show false because the box is shown here; passing true would report the same
        // error twice.
        if (!BuildEnvVarImage(value, image, errorText, false)) {
            core::showInfoBox(MsgTitleMessage, errorText);
            return;
        }
        const ExchangeScope exchange(*this);
        // Both groups are handed over so that neither can start another action during the
        // exchange.
        BeginLongAction({control(QStringLiteral("grpDownloadEnvVar")), control(QStringLiteral("grpDownDFU"))});
        // Also when the exchange throws: the window is never left locked.
        auto endLongAction = qScopeGuard([this] { EndLongAction(); });
        // On a thread of its own: the window keeps painting through the write and the status reads.
        firmware::EnvVarResult r;
        // The lambda writes r and reads image by reference on this method's stack, so the call
        // must not return before the exchange has ended.
        firmware::RunBesideWindow([&] { r = firmware::SendEnvVarImage(*dev, image); });
        // The guard is dismissed and the unlock done by hand, so it happens once and before any
        // result box is shown.
        endLongAction.dismiss();
        EndLongAction();
        const firmware::FirmwareTexts texts = workerTexts();
        // A port that did not open is an error box with the raw detail; later failures go through
        // the refusal text below.
        if (r.step == firmware::EnvVarResult::Step::PortNotOpened) {
            core::showErrorBox(MsgTitleError, r.detail);
            return;
        }
        if (r.succeeded()) {
            core::showInfoBox(MsgTitleMessage, texts.success());
            return;
        }
        const QString detail = firmware::EnvVarFailureDetail(r, texts);
        core::showInfoBox(MsgTitleMessage,
                          texts.refusal(detail));
    } catch (const std::exception& e) {
        core::showInfoBox(MsgTitleMessage, lang("Lang_Word_BreakDown") + lang("Lang_Word_Exclamation") +
                                               QString::fromLocal8Bit(e.what()) + QStringLiteral("(ERRNO:20190913_162101)"));
    }
}
