// Font-library download through the command library: the message handler table and the queue pump.
#pragma once

#include "printer/mdlType.h"

#include <QObject>
#include <QString>
#include <QThread>
#include <atomic>
#include <functional>

// What the handler changes: the frame's controls and its end of run.
class FontLibType2Target {
public:
    virtual ~FontLibType2Target() = default;
    virtual void setProgressText(const QString& text) = 0;  // lblProgressInfo, repainted
    virtual void setProgressTextVisible(bool visible) = 0;
    virtual void setBarVisible(bool visible) = 0;
    virtual void setBarPosition(int position) = 0;
    virtual void setBarMax(int maximum) = 0;
    virtual void finishDownload() = 0;           // the locked controls get their state back
    virtual void resetDownloadCaption() = 0;     // btnDownload := MsgDLText
    virtual void setFinalMessage(const QString& text) = 0;
    virtual void startFinalMessageTimer() = 0;   // tmShowDlgWhenThdFinished
};

// Texts the handler shows, read in the current language by the caller.
struct FontLibType2Texts {
    QString OpenPortSucc;      // "Lang_OpenPortSucc"
    QString OpenPortFail1;     // "Lang_OpenPortFail1"
    QString WordDownload;      // "Lang_Word_Download"
    QString WordSpace;         // "Lang_Word_Space"
    QString WordSuccess;       // "Lang_Word_Success"
    QString WordFail;          // "Lang_Word_fail"
    QString WordExclamation;   // "Lang_Word_Exclamation"
    QString MsgRP;             // "msgRP"
    QString PkgResponseFail;   // "Lang_All_00210082_21"
    QString PkgReadTimes;      // "Lang_All_00210082_24" with "{0}" (printer) and "{1}" (reads)
    QString WordPrt;           // "Lang_Word_Prt"
    QString ProgressSizesFmt;  // the template of TZumoVar::FormatProgressSizes

    static FontLibType2Texts load();
};

// Applies one message of the command library's download task (only kind 1; others are dropped). Each key
// is looked for on its own, so one message may hit several rows. Empty on success; otherwise
// "ERRNO:20200718_103601,Msg:" and the reason (a value that is not a number); the rows before it applied.
QString HandleFontLibType2Msg(const TTypCEDMsg& msg, const FontLibType2Texts& texts, FontLibType2Target& target);

// The value of a key in an info text: the text with the first occurrence of the key removed; empty
// optional when the key is absent.
std::optional<QString> FontLibInfoValue(const QString& info, const QString& key);

// The pump: every millisecond it takes the queued messages out (holding the queue's lock only while it
// takes them) and hands each, in order, to OnMessage on the receiver's thread, waiting until it ran.
class TDownFontLibType2_font_download_PgThread : public QThread {
    Q_OBJECT
public:
    // `receiver` lives on the thread where OnMessage runs (the UI thread).
    TDownFontLibType2_font_download_PgThread(QObject* receiver, std::function<void(const TTypCEDMsg&)> onMessage);
    ~TDownFontLibType2_font_download_PgThread() override;

    std::atomic<bool> StopFlag{false};
    bool IsStopped() const { return StopFlag.load() || isInterruptionRequested(); }
    // Asks the pump to stop and waits for it; on the receiver's thread the wait keeps serving the pump's
    // handing over, so it never dead-locks.
    void stopAndWait();

protected:
    void run() override;

private:
    QObject* receiver_;
    std::function<void(const TTypCEDMsg&)> onMessage_;
};

// Start and stop of the library's task with its pump, for the font-library frame.
class FontLibType2Run {
public:
    enum class StartResult {
        Started,
        NoLibrary,     // no command library, or no download entry in it
        NameRefused,   // the file name does not fit the library's text buffer: nothing was called
        StartRefused,  // the library answered 0: no task runs, so no message will ever end the run
    };

    explicit FontLibType2Run(QObject* receiver) : receiver_(receiver) {}
    ~FontLibType2Run() { stop(); }
    // Stops whatever is left of an earlier run first, then starts the pump and the library's task. With no
    // command library or without its entry, or with a file name the library cannot take, nothing starts;
    // when the library refuses the start the pump is stopped again.
    StartResult start(const QString& fileName, std::function<void(const TTypCEDMsg&)> onMessage);
    // Stops the pump and, when a task id is held, the library's task.
    void stop();
    bool pumpRunning() const { return pump_ != nullptr; }
    QString taskId() const { return taskId_; }

private:
    QObject* receiver_;
    std::unique_ptr<TDownFontLibType2_font_download_PgThread> pump_;
    QString taskId_;
};
