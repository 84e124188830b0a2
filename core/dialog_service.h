// Message boxes through one replaceable service, so worker threads and tests never show widgets directly.
#pragma once

#include <QString>
#include <QStringList>
#include <mutex>

namespace core {

enum class BoxKind { Error, Info, Question };

class DialogService {
public:
    virtual ~DialogService() = default;
    // Shows a box and returns true when OK was pressed (always true for Error and Info boxes).
    // Callable from any thread: the box itself is shown by the UI thread.
    virtual bool show(BoxKind kind, const QString& caption, const QString& text) = 0;
};

// The service in use; the default shows QMessageBox on the UI thread (blocking the calling worker
// until the box is closed). Setting nullptr restores the default. The service is not owned.
DialogService& dialogs();
void setDialogService(DialogService* service);

// Convenience calls through dialogs().
void showErrorBox(const QString& caption, const QString& text);
void showInfoBox(const QString& caption, const QString& text);
bool askOkCancelBox(const QString& caption, const QString& text);

// A window that is asked to close while a download to the printer runs: asks whether to close anyway
// (true: close), and afterwards says that the download was stopped. Language texts of the current language.
bool confirmCloseDuringDownload();
void noteDownloadStoppedByClose();

// Records every box instead of showing it; answers questions with `answer`. For tests.
class RecordingDialogService : public DialogService {
public:
    struct Box {
        BoxKind kind;
        QString caption;
        QString text;
    };
    bool show(BoxKind kind, const QString& caption, const QString& text) override;
    QList<Box> boxes() const;
    void clear();
    bool answer = true;

private:
    mutable std::mutex mutex_;
    QList<Box> boxes_;
};

}  // namespace core
