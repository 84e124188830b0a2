// The template-offset dialog: reads the X and Y offsets of the thirteen built-in templates on a worker thread and writes them one template or one family at a time.
#pragma once

#include <QDialog>
#include <QStringList>
#include <QThread>
#include <atomic>

class QCloseEvent;
class QLineEdit;
class QProgressBar;
class QWidget;
class TDevPrt;

// Reads every template's offsets in table order on its own thread. It never touches a widget and never
// shows a box itself: it reports through queued signals, so the dialog may wait for it to end without
// a deadlock. Stopping is cooperative, between two templates.
class TSLThread : public QThread
{
    Q_OBJECT

public:
    explicit TSLThread(TDevPrt* dev, QObject* parent = nullptr);
    void requestStop() { stop_ = true; }

signals:
    void openFailed(const QString& errorText);
    void progress(int position);  // 1..13
    // One template read: ok false when nothing usable came (the edits then show "0").
    void templateRead(int index, const QString& x, const QString& y, bool ok);
    void readingDone(bool stopped);

protected:
    void run() override;

private:
    TDevPrt* dev_;
    std::atomic<bool> stop_{false};
};

class TForm12 : public QDialog
{
    Q_OBJECT

public:
    explicit TForm12(TDevPrt* dev, QWidget* parent = nullptr);
    ~TForm12() override;

    // The dialog the opener registered last (the one a reader fills); null when none is open.
    static TForm12* CurrentForm();
    static void SetCurrentForm(TForm12* form);

    void ApplyLanguage();
    // Handlers (public for the tests): one template's set button by its index in OffsetTemplates, a
    // family's set button, the read button.
    void SetTemplate(int index);
    void SetFamily(bool zsf);
    void ReadBtn();
    bool Reading() const { return reader_ != nullptr; }
    // Stops a running reader and waits for it (idempotent).
    void StopReader();

    void done(int result) override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QLineEdit* edit(const char* name) const;
    void setButtonsEnabled(bool enabled);
    void readerFinished(bool stopped);
    void showSuccess();
    void showBreakDown(const QString& message);
    bool writeTemplates(int first, int count, QLineEdit* x, QLineEdit* y);

    TDevPrt* dev_;
    TSLThread* reader_ = nullptr;
    QWidget* panel_ = nullptr;
    QProgressBar* bar_ = nullptr;
    QStringList failures_;
};
