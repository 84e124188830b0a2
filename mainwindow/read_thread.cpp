// The reading thread of "read all settings": opens the port if needed, drains it and runs the page readers.
#include "mainwindow/read_thread.h"

#include "core/mdlGlobal.h"
#include "printer/PrinterCMD.h"

#include <utility>

namespace
{

// Input left over from earlier exchanges is dropped before the first getval: at most this many bytes
// and milliseconds, so a printer that keeps talking cannot hold the read.
constexpr int kDrainMaxBytes = 4096;
constexpr int kDrainMaxMs = 2000;

// The global port's reader, refusing every exchange once a stop was asked for.
class StoppableReader final : public ParamReader
{
public:
    StoppableReader(std::uint8_t zone, const std::atomic<bool>& stop) : port_(zone), stop_(stop) {}
    TextReply getVal(std::string_view quotedWord) override
    {
        return stop_.load() ? TextReply{} : port_.getVal(quotedWord);
    }
    std::optional<std::uint32_t> getKeyNumber(std::uint16_t id, NumKeyType type) override
    {
        if (stop_.load())
            return std::nullopt;
        return port_.getKeyNumber(id, type);
    }

private:
    PortParamReader port_;
    const std::atomic<bool>& stop_;
};

} // namespace

TInstallThread::TInstallThread(BasicPageState state, BasicPageValues shown, QObject* parent)
    : QThread(parent), state_(std::move(state)), shown_(std::move(shown))
{
}

TInstallThread::~TInstallThread()
{
    requestStop();
    wait();
}

QString TInstallThread::FailedParaList() const
{
    return Basic.failedLines;
}

void TInstallThread::run()
{
    // The flag tells the progress timer that the read is over, whatever happens below.
    struct Finish {
        std::atomic<std::int32_t>& flag;
        ~Finish()
        {
            ClosePortQuiet();
            flag.store(-1);
        }
    } finish{ReadStopFlag};

    try {
        // The read button opened the port; it may have been closed since. No box here: the window reports
        // the failure once the thread has ended.
        QString openError;
        if (!TryOpenPort(openError, false)) {
            PortOpenFailed = true;
            return;
        }
        ReadItemsDone.store(0);
        (void)DiscardPendingInput(kDrainMaxBytes, kDrainMaxMs);
        if (stop_.load())
            return;
        if (BasicPageApplies(state_.ctx)) {
            StoppableReader reader(state_.zone, stop_);
            Basic = ReadBasicPage(state_, shown_, reader, &ReadItemsDone);
            BasicAttempted = true;
        } else {
            Basic.values = shown_;
        }
    } catch (...) {
        // Nothing may leave the thread; whatever was not read stays as it was.
        PortOpenFailed = !BasicAttempted;
    }
}
