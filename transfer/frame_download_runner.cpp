// What the key, font and automatic-template download frames share: choosing the file and running its download on the frame's timer with the frame's button and progress.
#include "transfer/frame_download_runner.h"

#include "core/dialog_service.h"
#include "core/mdlFunction.h"
#include "core/mdlGlobal.h"
#include "core/text_provider.h"
#include "printer/PrinterCMD.h"
#include "transfer/transfer_state.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLoggingCategory>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <algorithm>

namespace
{

// Drives one download session at a time from a frame's button and timer. A press goes through
// pressMayStart, then start opens the session and arms the timer; each tick sends one step and
// arms it again until the session stops. Success, failure and cancelling all pass through end,
// which restores the controls and reports that nothing runs. The session pointer is the shared
// state: it is cleared before end, so listeners that ask running() get false.
constexpr int kTickMs = 1; // one unit per tick

QString lang(const char* key)
{
    return core::langText(QLatin1String(key));
}

// The result's box, naming the file it is about.
void showResultBox(DownloadResult result, const QString& fileName = QString())
{
    const QString text = DownloadResultMessage(result, fileName);
    if (!text.isEmpty())
        core::showErrorBox(lang(DownloadResultTitleKey(result)), text);
}

} // namespace

QString ChooseFrameFile(QWidget* parent, const FrameFileChooser& choose, const QString& filter)
{
    const QString path = choose ? choose(parent, filter)
                                : QFileDialog::getOpenFileName(parent, QString(), QString(), filter);
    if (path.isEmpty())
        return {};
    // Only the name is checked, not the folder, so a file in a folder with non-ASCII letters can
    // still be chosen.
    const QString fault = CheckAsciiFileName(QFileInfo(path).fileName());
    if (!fault.isEmpty()) {
        core::showErrorBox(MsgTitleError, fault);
        return {};
    }
    return path;
}

FrameDownloadRunner::FrameDownloadRunner(Controls controls, QMessageLogger::CategoryFunction log,
                                         std::function<void(bool running)> runningChanged,
                                         std::function<void(const QString& printerFileName)> finished)
    : controls_(std::move(controls)), log_(log), runningChanged_(std::move(runningChanged)),
      finished_(std::move(finished))
{
    controls_.timer->setInterval(kTickMs);
    // Single shot means the next tick exists only when tick asks for it, so slow steps cannot pile
    // up timeouts.
    controls_.timer->setSingleShot(true);
    tickConnection_ = QObject::connect(controls_.timer, &QTimer::timeout, controls_.timer, [this] { tick(); });
}

FrameDownloadRunner::~FrameDownloadRunner()
{
    // The timer belongs to the frame and may outlive this object; the lambda holds `this`, so it
    // must be disconnected before the members go. end() is not called here, which leaves the
    // controls and the callback alone during teardown.
    QObject::disconnect(tickConnection_);
    if (running())
        qCInfo(log_) << "the frame closes during a transfer: cancelled";
    session_.reset(); // a running session cancels itself and closes the port quietly
}

bool FrameDownloadRunner::running() const
{
    return session_ && session_->running();
}

void FrameDownloadRunner::showProgress(bool visible)
{
    controls_.progressLabel->setVisible(visible);
    controls_.progressBar->setVisible(visible);
    if (!visible || !session_)
        return;
    const FileDownloadSession::Progress p = session_->progress();
    controls_.progressLabel->setText(session_->progressText());
    // A maximum of 0 would turn the bar into Qt's endless busy indicator, hence at least 1. It is
    // set before the value because QProgressBar ignores a value outside its range.
    controls_.progressBar->setMaximum(std::max(1, p.maximum));
    controls_.progressBar->setValue(std::clamp(p.done, 0, controls_.progressBar->maximum()));
}

void FrameDownloadRunner::end()
{
    controls_.timer->stop();
    showProgress(false);
    controls_.button->setText(lang("FormDownloadFont_btnDownload"));
    for (QWidget* w : std::as_const(controls_.locked))
        w->setEnabled(true);
    runningChanged_(false);
}

void FrameDownloadRunner::cancel()
{
    if (!session_)
        return;
    if (session_->running())
        session_->cancel(); // closes the port quietly; nothing is sent
    // Also clears a session that has already stopped. With no session at all, cancel returns early
    // and runningChanged_ is not called.
    session_.reset();
    end();
}

bool FrameDownloadRunner::pressMayStart()
{
    // A press during this frame's own transfer means stop, and false keeps the same press from
    // starting a new one. This comes before the Busy test, which is for a transfer that this
    // runner does not hold.
    if (running()) {
        qCInfo(log_) << "transfer cancelled by the user";
        cancel();
        return false;
    }
    session_.reset();
    if (DownTransferRunning()) {
        showResultBox(DownloadResult::Busy);
        return false;
    }
    return true;
}

// Call only after pressMayStart returned true, since an existing session would be replaced here.
void FrameDownloadRunner::start(FileDownloadHooks hooks, const FileDownloadRequest& request)
{
    controls_.button->setText(lang("FormDownloadFont_btnDownloadCancel"));
    // The session exists before it starts: the frame's hooks ask hasSession() while it starts.
    session_ = std::make_unique<FileDownloadSession>(std::move(hooks));
    fileName_ = QFileInfo(request.chosenPath).fileName();
    const DownloadResult result = session_->start(request);
    // At this point nothing is locked, no progress is shown and runningChanged_ has not been
    // called, so only the caption has to go back; end() would report a stop without a start.
    if (result != DownloadResult::Ok) {
        qCInfo(log_) << "download not started:" << DownloadResultText(result);
        session_.reset();
        controls_.button->setText(lang("FormDownloadFont_btnDownload"));
        showResultBox(result, fileName_);
        return;
    }
    for (QWidget* w : std::as_const(controls_.locked))
        w->setEnabled(false);
    showProgress(true);
    runningChanged_(true);
    controls_.timer->start();
}

void FrameDownloadRunner::tick()
{
    controls_.timer->stop();
    // Covers a timeout that arrives after the session was cancelled or cleared.
    if (!session_ || !session_->running())
        return;
    session_->step();
    showProgress(true);
    if (session_->running()) {
        controls_.timer->start();
        return;
    }
    // State, result and name are copied out because the session is destroyed before finished_
    // runs; during the finishing steps running() is therefore already false.
    const bool finished = session_->state() == FileDownloadSession::State::Finished;
    const DownloadResult result = session_->result();
    const QString name = session_->printerFileName();
    session_.reset();
    if (!finished) {
        qCInfo(log_) << "download stopped:" << DownloadResultText(result);
        // The controls are restored before the box appears, so the frame is idle while the user
        // reads it.
        end();
        showResultBox(result, fileName_);
        return;
    }
    // The port is still open for the frame's finishing steps.
    finished_(name);
    // Must follow finished_, which may still query the printer, and precede end(), so that
    // listeners hear of the stop with the port already closed.
    ClosePort();
    end();
    core::showInfoBox(MsgTitleMessage, lang("_DownloadSuccess"));
}
