// Reading all settings from the main window: the read button, the progress of the reading thread, the results.
#include "mainwindow/frm_SetTool.h"
#include "mainwindow/read_thread.h"

#include "core/dialog_service.h"
#include "core/mdlGlobal.h"
#include "core/mdlGlobalVar.h"
#include "core/text_provider.h"
#include "printer/PrinterCMD.h"
#include "printer/mdlDevData.h"
#include "printer/mdlZumoVar.h"

#include <QAbstractButton>
#include <QLoggingCategory>
#include <QProgressBar>
#include <QTimer>

namespace
{

Q_LOGGING_CATEGORY(lcReadAll, "pu.mainwindow.readall")

// The progress bar follows the reading thread's count at this interval (ms).
constexpr int kProgressIntervalMs = 100;

} // namespace

bool TfrmSetTool::IsReading() const
{
    return readThread_ != nullptr;
}

void TfrmSetTool::btnGetClick()
{
    if (IsReading() || IsLongActionRunning() || IsExchangeRunning())
        return;
    try {
        // 1. The model again: this also detects the protocol generation.
        ApplyCurPrtModel();
        if (GlobalVar != nullptr && GlobalVar->DebugMode != 0)
            GlobalVar->WriteDebugLog(QString());
        if (ZumoVar != nullptr)
            ZumoVar->ClearReadFlags();
        if (DevData)
            DevData->Reset();

        BasicPageState state;
        BasicPageValues shown;
        {
            const ExchangeScope exchange(*this);
            if (!OpenPortIfClosed())
                return; // its box has been shown
            if (ProtocolGeneration == 0) {
                core::showErrorBox(MsgTitleError, core::langText(QStringLiteral("FormDownloadFont_ErrIO")));
                ClosePort();
                return;
            }
            state = BasicPageStateOf(*this);
            shown = ShownBasicValues(*this);
        }

        // Nothing else may start an exchange while the thread owns the port.
        QList<QWidget*> locked;
        for (const char* name : {"btnGet", "btnSet", "btnSave", "btnLoad", "ComboBox5", "cbbPortType",
                                 "btnPortSet", "cbbLanguageList"}) {
            if (auto* w = control(QLatin1String(name)))
                locked << w;
        }
        BeginLongAction(locked);

        auto* bar = control<QProgressBar>(QStringLiteral("pgbReading"));
        if (bar != nullptr) {
            bar->setMaximum(ReadItemsTotal);
            bar->setValue(0);
        }
        if (QWidget* panel = control(QStringLiteral("pnlReading"))) {
            panel->move((width() - panel->width()) / 2, (height() - panel->height()) / 2 - 50);
            panel->show();
            panel->raise();
        }

        readThread_ = std::make_shared<TInstallThread>(std::move(state), std::move(shown));
        TInstallThread* thread = readThread_.get();
        connect(thread, &QThread::finished, this, [this, thread] {
            if (readThread_.get() == thread)
                ReadFinished();
        }, Qt::QueuedConnection);

        if (!readProgressTimer_) {
            readProgressTimer_ = new QTimer(this);
            readProgressTimer_->setInterval(kProgressIntervalMs);
        }
        readProgressTimer_->disconnect();
        connect(readProgressTimer_, &QTimer::timeout, this, [this, thread] {
            const std::int32_t done = thread->ReadItemsDone.load();
            if (thread->ReadStopFlag.load() != 0 || done >= ReadItemsTotal) {
                // Done, or more items than the bar holds: the panel goes, the read may go on.
                readProgressTimer_->stop();
                if (QWidget* panel = control(QStringLiteral("pnlReading")))
                    panel->hide();
                return;
            }
            if (auto* progress = control<QProgressBar>(QStringLiteral("pgbReading")))
                progress->setValue(done);
        });
        readProgressTimer_->start();
        thread->start();
        qCInfo(lcReadAll) << "reading all settings started";
    } catch (const std::exception& e) {
        qCWarning(lcReadAll) << "read button failed:" << e.what();
    } catch (...) {
        qCWarning(lcReadAll) << "read button failed";
    }
}

void TfrmSetTool::ReadFinished()
{
    std::shared_ptr<TInstallThread> thread = std::move(readThread_);
    readThread_.reset();
    if (!thread)
        return;
    thread->wait();
    if (readProgressTimer_)
        readProgressTimer_->stop();
    if (QWidget* panel = control(QStringLiteral("pnlReading")))
        panel->hide();
    try {
        if (thread->PortOpenFailed) {
            core::showErrorBox(MsgTitleError, ErrOpenPortText);
        } else if (!thread->stopRequested()) {
            if (thread->BasicAttempted)
                ShowBasicValues(*this, thread->Basic);
            for (const QString& line : thread->Basic.debugLog) {
                if (GlobalVar != nullptr)
                    GlobalVar->WriteDebugLog(line);
            }
            if (!thread->Basic.testBoxText.isEmpty())
                DebugErrorBox(thread->Basic.testBoxText);
            const QString failed = thread->FailedParaList();
            if (!failed.isEmpty())
                core::showErrorBox(MsgTitleError, failed);
        }
    } catch (...) {
        qCWarning(lcReadAll) << "showing the read values failed";
    }
    EndLongAction();
    // Both buttons come back whatever the outcome.
    for (const char* name : {"btnGet", "btnSet"}) {
        if (auto* w = control(QLatin1String(name)))
            w->setEnabled(true);
    }
    qCInfo(lcReadAll) << "reading all settings ended";
}

void TfrmSetTool::StopReading()
{
    std::shared_ptr<TInstallThread> thread = std::move(readThread_);
    readThread_.reset();
    if (!thread)
        return;
    thread->requestStop();
    thread->wait();
    if (readProgressTimer_)
        readProgressTimer_->stop();
    if (QWidget* panel = control(QStringLiteral("pnlReading")))
        panel->hide();
    EndLongAction();
}
