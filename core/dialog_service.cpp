// Message boxes through one replaceable service, so worker threads and tests never show widgets directly.
#include "core/dialog_service.h"

#include "core/mdlGlobal.h"
#include "core/text_provider.h"

#include <QApplication>
#include <QMessageBox>
#include <QMetaObject>
#include <QThread>
#include <atomic>

namespace core {
namespace {

// Shows message boxes on the UI thread whichever thread asks, and lets the program swap the object
// that does so. The helper functions go through dialogs(), which picks the installed service or,
// when none is set, the widget one. That one runs the box directly on the UI thread and otherwise
// queues it there and waits, so a worker stands still until the user answers and must not hold a
// lock the UI thread needs. The recording service only stores the boxes, under its own mutex.
class WidgetDialogService : public DialogService {
public:
    bool show(BoxKind kind, const QString& caption, const QString& text) override
    {
        QCoreApplication* app = QCoreApplication::instance();
        if (app == nullptr || qobject_cast<QApplication*>(app) == nullptr)
            return false;  // no windows in this process: a question is never answered OK
        bool result = false;
        // Captures the locals of this call by reference, which holds only because both paths below
        // finish the box before show returns.
        auto run = [&] { result = showHere(kind, caption, text); };
        // A blocking queued call to the caller's own thread would wait for itself forever, so the
        // UI thread runs the box directly.
        if (QThread::currentThread() == app->thread())
            run();
        else
            QMetaObject::invokeMethod(app, run, Qt::BlockingQueuedConnection);
        return result;
    }

private:
    static bool showHere(BoxKind kind, const QString& caption, const QString& text)
    {
        switch (kind) {
        case BoxKind::Error:
            QMessageBox::critical(nullptr, caption, text, QMessageBox::Ok);
            return true;
        case BoxKind::Info:
            QMessageBox::information(nullptr, caption, text, QMessageBox::Ok);
            return true;
        case BoxKind::Question: {
            QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Ok | QMessageBox::Cancel);
            // Cancel is preselected, so pressing Enter by reflex does not confirm.
            box.setDefaultButton(QMessageBox::Cancel);
            box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
            return box.exec() == QMessageBox::Ok;
        }
        }
        return false;
    }
};

WidgetDialogService g_default;
std::atomic<DialogService*> g_current{nullptr};

}  // namespace

DialogService& dialogs()
{
    // Loaded once into a local, so the null test and the use see the same pointer even if another
    // thread swaps the service. A replaced service must outlive the calls still running in it.
    DialogService* s = g_current.load();
    return s != nullptr ? *s : g_default;
}

void setDialogService(DialogService* service) { g_current.store(service); }

void showErrorBox(const QString& caption, const QString& text) { dialogs().show(BoxKind::Error, caption, text); }
void showInfoBox(const QString& caption, const QString& text) { dialogs().show(BoxKind::Info, caption, text); }
bool askOkCancelBox(const QString& caption, const QString& text)
{
    return dialogs().show(BoxKind::Question, caption, text);
}

bool confirmCloseDuringDownload()
{
    return askOkCancelBox(MsgTitleWarn, langText(QStringLiteral("msgCloseStopsDownload")));
}

void noteDownloadStoppedByClose()
{
    showInfoBox(MsgTitleWarn, langText(QStringLiteral("msgDownloadStoppedByClose")));
}

bool RecordingDialogService::show(BoxKind kind, const QString& caption, const QString& text)
{
    std::lock_guard<std::mutex> lock(mutex_);
    boxes_.append(Box{kind, caption, text});
    return kind == BoxKind::Question ? answer : true;
}

QList<RecordingDialogService::Box> RecordingDialogService::boxes() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Returns a copy, so the caller can walk the list while other threads add boxes.
    return boxes_;
}

void RecordingDialogService::clear()
{
    std::lock_guard<std::mutex> lock(mutex_);
    boxes_.clear();
}

}  // namespace core
