// The firmware workers' common parts: the five progress events, their texts, stoppable waits and the QThread that runs one transfer.
#include "transfer/firmware_worker.h"

#include "core/text_provider.h"
#include "core/waits.h"
#include "transfer/firmware_formats.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QLoggingCategory>
#include <algorithm>
#include <exception>

Q_LOGGING_CATEGORY(lcFirmwareWorker, "pu.transfer.firmware")

namespace firmware {
namespace {
constexpr std::uint32_t kWaitSliceMs = 50;
}

FirmwareTexts FirmwareTexts::fromLookup(const std::function<QString(const QString& key)>& lang)
{
    FirmwareTexts t;
    // Whatever the lookup answers gets the clean-up every language text gets ("1 1" is one blank).
    const auto get = [&](const char* key) {
        const QString k = QLatin1String(key);
        return core::FinishedLangText(k, lang(k));
    };
    t.ErrFileNotExist = get("_Err_FileNotExist");
    t.Download = get("Lang_Word_Download");
    t.Success = get("Lang_Word_Success");
    t.Fail = get("Lang_Word_fail");
    t.Exclamation = get("Lang_Word_Exclamation");
    t.Space = get("Lang_Word_Space");
    t.BreakDown = get("Lang_Word_BreakDown");
    t.MsgRP = get("msgRP");
    t.Preparing = get("Lang_All_00210215_11");
    t.NoticeSending = get("Lang_All_00210215_13");
    t.NoticeSent = get("Lang_All_00210215_14");
    t.WaitPrtReady = get("Lang_Word_WaitPrtReady");
    t.DownloadFile = get("Lang_Word_DownloadFile");
    t.SentPrefix = get("Lang_All_00210081_12");
    t.DfuNotStarted1 = get("Lang_All_00210082_11");
    t.DfuNotStarted2 = get("Lang_All_00210082_20");
    t.SizesTemplate = get("Lang_All_00210058_11");
    t.FileEmpty = get("Lang_FwFileEmpty");
    t.FileTooLarge = get("Lang_FwFileTooLarge");
    t.FileNoDfuHead = get("Lang_FwFileNoDfuHead");
    t.BadFileName = get("Lang_FwBadFileName");
    t.PacketRefused = get("Lang_FwPacketRefused");
    t.NoAck = get("Lang_FwNoAck");
    t.WriteFailed = get("Lang_FwWriteFailed");
    t.StatusRejected = get("Lang_FwStatusRejected");
    t.NoStatus = get("Lang_FwNoStatus");
    t.Stopping = get("Lang_FwStopping");
    return t;
}

QString FirmwareTexts::failure(const QString& detail) const
{
    QString text = core::JoinWords({Download, Fail, Exclamation, Space, MsgRP});
    if (!detail.isEmpty())
        text = core::JoinWords({text, Space, detail});
    return text;
}

QString FirmwareTexts::refusal(const QString& detail) const
{
    return core::JoinWords({Download, Fail, Exclamation, Space, detail});
}

QString FirmwareTexts::fileRefusal(int fileCheck) const
{
    switch (static_cast<FileCheck>(fileCheck)) {
    case FileCheck::Empty: return FileEmpty;
    case FileCheck::TooLarge: return FileTooLarge;
    case FileCheck::NoDfuHead: return FileNoDfuHead;
    case FileCheck::Ok:
    case FileCheck::Missing: break;
    }
    return QString();
}

bool WaitUnlessStopped(std::uint32_t ms, const std::atomic<bool>& stop)
{
    std::uint32_t left = ms;
    while (left > 0) {
        if (stop.load())
            return false;
        const std::uint32_t slice = std::min(left, kWaitSliceMs);
        core::waitMs(slice);
        left -= slice;
    }
    return !stop.load();
}

void RunBesideWindow(const std::function<void()>& job)
{
    if (!job)
        return;
    // Whatever the job throws is carried over and thrown again here, on the caller's thread: it never ends
    // the program and never leaves an untouched result that reads as the job's answer.
    std::exception_ptr thrown;
    QThread* thread = QThread::create([&job, &thrown] {
        try {
            job();
        } catch (...) {
            thrown = std::current_exception();
        }
    });
    QEventLoop loop;
    QObject::connect(thread, &QThread::finished, &loop, &QEventLoop::quit);
    thread->start();
    if (!thread->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    thread->wait();
    delete thread;
    if (thrown)
        std::rethrow_exception(thrown);
}

FirmwareThread::FirmwareThread(Job job, QObject* parent) : QThread(parent), job_(std::move(job)) {}

FirmwareThread::~FirmwareThread()
{
    // The owner joins first; this only keeps a forgotten thread from being destroyed while it runs.
    stop_ = true;
    wait();
}

void FirmwareThread::stopAndWait()
{
    stop_ = true;
    wait();
    // Hand the events the job posted before it ended to their receivers now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
}

void FirmwareThread::run()
{
    try {
        if (job_)
            outcome_ = job_(*this, stop_);
    } catch (const std::exception& e) {
        // Never out of the thread: the log keeps it, the window returns to idle through finished().
        qCWarning(lcFirmwareWorker) << "firmware worker failed:" << e.what() << "(ERRNO:20190917_100301)";
    } catch (...) {
        qCWarning(lcFirmwareWorker) << "firmware worker failed (ERRNO:20190917_100301)";
    }
}

}  // namespace firmware
