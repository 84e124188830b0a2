// Quick font-library download (type 1): "font_download_quick", then acknowledged 4 KiB packets, on a worker thread.
#pragma once

#include <QString>
#include <QStringList>
#include <QThread>
#include <atomic>
#include <cstdint>
#include <functional>

class TDevPrt;

// Names and values of the control-property event, owned by the frame and handed to the worker.
struct TDownFontLibType1OpInfo {
    QString PropProgressVisible = QStringLiteral("proA.Visible");
    QString PropLogAdd = QStringLiteral("FFrmProgressInfo.fraPInfo.mmoA.Lines.Add");
    QString PropLogAppend = QStringLiteral("FFrmProgressInfo.fraPInfo.mmoA.Lines.Append");
    QString ValueTrue = QStringLiteral("1");
    QString ValueFalse = QStringLiteral("0");
};

// The texts a run shows, read by the caller in the current language (the worker reads no file).
struct FontLibRunTexts {
    QString OpenPortSucc;        // "Lang_OpenPortSucc"
    QString OpenPortFail1;       // "Lang_OpenPortFail1"
    QString PrtIsNotAllow;       // "Lang_PrtIsNotAllowDFontLib"
    QString PrtIsAllow;          // "Lang_PrtIsAllowDFontLib"
    QString ResponseNotRecv;     // "Lang_ResponseOfPrtNotRecv"
    QString WordDownload;        // "Lang_Word_Download"
    QString WordSpace;           // "Lang_Word_Space"
    QString WordSuccess;         // "Lang_Word_Success"
    QString WordFail;            // "Lang_Word_fail"
    QString WordExclamation;     // "Lang_Word_Exclamation"
    QString WordBreakDown;       // "Lang_Word_BreakDown"
    QString ErrFileNotExist;     // "_Err_FileNotExist"
    QString MsgRP;               // "msgRP": appended to the report once the port was opened
    QString FileEmpty;           // "Lang_FontLib_FileEmpty": an empty file is not sent
    QString TransferBusy;        // "Lang_FontLib_TransferBusy": another transfer holds the port

    // Every field from the language file of the current language.
    static FontLibRunTexts load();
};

// The five progress events of the worker threads. Called on the worker's thread.
class FontLibProgressSink {
public:
    virtual ~FontLibProgressSink() = default;
    virtual void showProgressInfo(const QString& text) = 0;
    virtual void setProgressInfoVisible(bool visible) = 0;
    virtual void setProgressPosition(int position) = 0;
    virtual void setProgressMax(int maximum) = 0;
    virtual void setControlProperty(const QString& name, const QStringList& values) = 0;
};

// How a run ended.
enum class FontLibResult {
    Success,
    FileMissing,
    FileEmpty,        // nothing to send
    FileUnreadable,
    TransferBusy,     // another transfer holds the one-transfer claim
    PortNotOpened,
    NoAnswer,         // nothing came back to "font_download_quick"
    Refused,          // "font_download_quick" refused twice
    WriteFailed,
    ReplyMissing,     // a packet's acknowledgement did not come
    PacketRejected,   // a packet was rejected on every one of its sends
    Stopped,          // the user stopped the run
};
const char* FontLibResultText(FontLibResult result);

// One run of the type-1 transfer, without threads or widgets: the worker calls run().
struct FontLibType1Run {
    static constexpr int RequestTries = 2;        // "font_download_quick" asked at most twice
    static constexpr int RequestReplyWaitMs = 500;
    static constexpr int SendsPerPacket = 4;      // a packet rejected on its fourth send ends the run
    static constexpr int ReplyStepMs = 20;        // pause between reply reads, times the reads so far
    static constexpr int LastReplyBytes = 256;    // the last packet's reply may carry trailing bytes

    QString FileName;
    std::int32_t WriteSleepMs = 50;   // pause after each packet write, milliseconds
    std::int32_t ReplyRetryCount = 5; // reads of one reply
    bool DebugMode = false;           // adds the seconds to the report and per-packet log lines
    TDownFontLibType1OpInfo OpInfo;
    FontLibRunTexts Texts;

    // Sends the file through `dev` (which opens and closes the port). `stopped` is polled between
    // steps. The final report goes to the sink as progress text and log line.
    FontLibResult run(TDevPrt& dev, FontLibProgressSink& sink, const std::function<bool()>& stopped) const;
};

// The worker thread: runs FontLibType1Run and reports through queued signals (never touches a widget).
class TDownFontLibType1Thread : public QThread {
    Q_OBJECT
public:
    explicit TDownFontLibType1Thread(TDevPrt* dev, QObject* parent = nullptr);
    ~TDownFontLibType1Thread() override;

    QString FileName;
    TDownFontLibType1OpInfo OpInfo;
    FontLibRunTexts LangTexts;
    std::int32_t WriteSleepMs = 50;
    std::int32_t ReplyRetryCount = 5;
    bool DebugMode = false;

    // Asks the run to end at its next check (the thread's own stop request).
    void requestStop() { stop_ = true; }
    FontLibResult result() const { return result_.load(); }

signals:
    void OnShowProgressInfo(const QString& text);
    void OnSetProgressInfoVisible(bool visible);
    void OnSetProgressPosition(int position);
    void OnSetProgressMax(int maximum);
    void OnSetControlProperty(const QString& name, const QStringList& values);

protected:
    void run() override;

private:
    TDevPrt* dev_;
    std::atomic<bool> stop_{false};
    std::atomic<FontLibResult> result_{FontLibResult::Stopped};
};
