// What the key, font and automatic-template download frames share: choosing the file and running its download on the frame's timer with the frame's button and progress.
#pragma once

#include "transfer/file_download.h"

#include <QList>
#include <QMessageLogger>
#include <QMetaObject>
#include <QString>
#include <functional>
#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;
class QWidget;

// The file dialog of a frame: gets the filter, returns the chosen path or nothing. Tests replace it.
using FrameFileChooser = std::function<QString(QWidget* parent, const QString& filter)>;

// Asks for a file with `choose` (the system's open dialog when empty). Returns the path, or nothing when
// the user chose none or its name holds a character a command cannot carry (the error box shown).
QString ChooseFrameFile(QWidget* parent, const FrameFileChooser& choose, const QString& filter);

// One download frame's transfer: starts a FileDownloadSession, pumps one unit per tick of the frame's
// timer, shows the progress, locks the frame's other actions while it runs and gives them back at the
// end. UI thread only. Destroying it cancels a running transfer (the port closed quietly) and touches
// no control.
class FrameDownloadRunner
{
public:
    // The frame's controls; they outlive the runner.
    struct Controls {
        QTimer* timer = nullptr;           // set up here: single shot, one tick per unit
        QPushButton* button = nullptr;     // the download button: its caption tells start from stop
        QLabel* progressLabel = nullptr;   // "done / maximum" while running, hidden otherwise
        QProgressBar* progressBar = nullptr;
        QList<QWidget*> locked;            // disabled while a transfer runs
    };
    // `log` names the frame in the log. `runningChanged` hears each start (true) and end (false).
    // `finished` does the frame's own finishing steps after the last unit was accepted, on the port that
    // is still open; it gets the name the printer stores the file under. The port is closed after it.
    FrameDownloadRunner(Controls controls, QMessageLogger::CategoryFunction log,
                        std::function<void(bool running)> runningChanged,
                        std::function<void(const QString& printerFileName)> finished);
    ~FrameDownloadRunner();
    FrameDownloadRunner(const FrameDownloadRunner&) = delete;
    FrameDownloadRunner& operator=(const FrameDownloadRunner&) = delete;

    bool running() const;
    // True from a start until its transfer ended (a frame's capacity query during the start needs this).
    bool hasSession() const { return session_ != nullptr; }

    // The download button was pressed. A running transfer is only stopped (nothing asked of the printer
    // on the way); while another part of the program transfers, the busy box is shown. False in both
    // cases: the press ends there. True: the frame may check its choice and call start().
    bool pressMayStart();
    // Starts the download; a refused start shows its box and leaves the frame idle.
    void start(FileDownloadHooks hooks, const FileDownloadRequest& request);
    // Stops a running transfer: nothing more is sent, the port is closed quietly, the controls go back.
    void cancel();
    // Shows or hides the progress; shown, it holds the running session's count.
    void showProgress(bool visible);

private:
    void tick();
    void end();

    Controls controls_;
    QMessageLogger::CategoryFunction log_;
    std::function<void(bool)> runningChanged_;
    std::function<void(const QString&)> finished_;
    std::unique_ptr<FileDownloadSession> session_;
    QString fileName_;  // the chosen file's name, which its messages name
    QMetaObject::Connection tickConnection_;
};
