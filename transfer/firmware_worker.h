// The firmware workers' common parts: the five progress events, their texts, stoppable waits and the QThread that runs one transfer.
#pragma once

#include <QString>
#include <QStringList>
#include <QThread>
#include <atomic>
#include <cstdint>
#include <functional>

class TDevPrt;

namespace firmware {

// The five events through which a worker reports; it never touches a control itself.
class FirmwareProgress {
public:
    virtual ~FirmwareProgress() = default;
    virtual void ShowProgressInfo(const QString& text) = 0;
    virtual void SetProgressInfoVisible(bool visible) = 0;
    virtual void SetProgressPosition(int position) = 0;
    virtual void SetProgressMax(int maximum) = 0;
    // "proDFU.Visible" or "lblProgressInfo.Visible" with "1" (show) or another value (hide).
    virtual void SetControlProperty(const QString& name, const QStringList& values) = 0;
};

// Names and values of the control-property event.
struct FirmwareOpInfo {
    QString PropProgressVisible = QStringLiteral("proDFU.Visible");
    QString PropInfoVisible = QStringLiteral("lblProgressInfo.Visible");
    QString ValueTrue = QStringLiteral("1");
    QString ValueFalse = QStringLiteral("0");
};

// Language texts a worker shows, looked up by the window before the start (the worker reads no file).
struct FirmwareTexts {
    QString ErrFileNotExist;  // "_Err_FileNotExist"
    QString Download;         // Lang_Word_Download
    QString Success;          // Lang_Word_Success
    QString Fail;             // Lang_Word_fail
    QString Exclamation;      // Lang_Word_Exclamation
    QString Space;            // Lang_Word_Space
    QString BreakDown;        // Lang_Word_BreakDown
    QString MsgRP;            // "msgRP"
    QString Preparing;        // "Lang_All_00210215_11"
    QString NoticeSending;    // "Lang_All_00210215_13"
    QString NoticeSent;       // "Lang_All_00210215_14"
    QString WaitPrtReady;     // "Lang_Word_WaitPrtReady": %s = seconds waited
    QString DownloadFile;     // "Lang_Word_DownloadFile": %s = file name, KB in all, KB sent
    QString SentPrefix;       // "Lang_All_00210081_12"
    QString DfuNotStarted1;   // "Lang_All_00210082_11"
    QString DfuNotStarted2;   // "Lang_All_00210082_20"
    QString SizesTemplate;    // "Lang_All_00210058_11": {0}..{5} sizes in MB, KB, B
    // Why a transfer failed, shown after the failure text.
    QString FileEmpty;        // "Lang_FwFileEmpty"
    QString FileTooLarge;     // "Lang_FwFileTooLarge"
    QString FileNoDfuHead;    // "Lang_FwFileNoDfuHead"
    QString BadFileName;      // "Lang_FwBadFileName"
    QString PacketRefused;    // "Lang_FwPacketRefused": %s = byte offset of the packet
    QString NoAck;            // "Lang_FwNoAck": %s = byte offset of the packet
    QString WriteFailed;      // "Lang_FwWriteFailed": %s = the port's error text
    QString StatusRejected;   // "Lang_FwStatusRejected": %s = the status byte
    QString NoStatus;         // "Lang_FwNoStatus"
    QString Stopping;         // "Lang_FwStopping"

    // A text of the keys above from a lookup of language keys (the fields take the keys' texts).
    static FirmwareTexts fromLookup(const std::function<QString(const QString& key)>& lang);
    // The failure text every firmware worker ends with: Download + fail + Exclamation + Space + MsgRP,
    // then Space + detail when there is one.
    QString failure(const QString& detail = QString()) const;
    QString success() const { return Download + Success + Exclamation; }
    // "Download failed!" and why, without the restart advice (the printer refused what it was given).
    QString refusal(const QString& detail) const;
    // The reason a file is refused before anything is sent (empty for FileCheck::Ok and Missing).
    QString fileRefusal(int fileCheck) const;
};

// How a transfer ended. Success is reported only when the printer accepted all of it.
enum class Outcome { Succeeded, Failed, Stopped };

// Waits `ms` milliseconds through the one wait function, in slices of at most 50 ms, and gives up as
// soon as `stop` is set. False when stopped (before or during the wait).
bool WaitUnlessStopped(std::uint32_t ms, const std::atomic<bool>& stop);

// Runs `job` on a thread of its own and returns when it has ended. Meanwhile the calling thread handles its
// events except user input, so a window that starts a short exchange and waits for its end keeps painting
// (also while a long write or a read blocks the job) yet starts nothing new. An exception the job throws is
// thrown again on the calling thread once the job's thread has ended.
void RunBesideWindow(const std::function<void()>& job);

// One firmware transfer on its own thread. The job reports through the five events, which this thread
// turns into signals delivered on the thread of the receivers (queued: the worker never waits for the
// window). A stop is cooperative: the job sees the flag between steps and during waits.
class FirmwareThread : public QThread, private FirmwareProgress {
    Q_OBJECT
public:
    using Job = std::function<Outcome(FirmwareProgress& progress, const std::atomic<bool>& stop)>;

    explicit FirmwareThread(Job job, QObject* parent = nullptr);
    ~FirmwareThread() override;

    void requestStop() { stop_ = true; }
    bool stopRequested() const { return stop_.load(); }
    // The job's result once the thread has finished (Failed while it runs and after an exception).
    Outcome outcome() const { return outcome_.load(); }
    // Asks the job to stop, waits for the thread to end, then delivers the events it posted, so a text
    // set by the caller afterwards is the last one shown. Safe to call when the thread never ran.
    void stopAndWait();

signals:
    void progressInfo(const QString& text);
    void progressInfoVisible(bool visible);
    void progressPosition(int position);
    void progressMax(int maximum);
    void controlProperty(const QString& name, const QStringList& values);

protected:
    void run() override;

private:
    void ShowProgressInfo(const QString& text) override { emit progressInfo(text); }
    void SetProgressInfoVisible(bool visible) override { emit progressInfoVisible(visible); }
    void SetProgressPosition(int position) override { emit progressPosition(position); }
    void SetProgressMax(int maximum) override { emit progressMax(maximum); }
    void SetControlProperty(const QString& name, const QStringList& values) override
    {
        emit controlProperty(name, values);
    }

    Job job_;
    std::atomic<bool> stop_{false};
    std::atomic<Outcome> outcome_{Outcome::Failed};
};

}  // namespace firmware
