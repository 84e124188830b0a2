// The reading thread of "read all settings": opens the port if needed, drains it and runs the page readers.
#include "mainwindow/read_thread.h"

#include "core/mdlGlobal.h"
#include "mainwindow/frm_SetTool.h"
#include "core/waits.h"
#include "platform/printer_link.h"
#include "printer/PrinterCMD.h"
#include "printer/mdlPrinterLib_ESC.h"

#include <QLoggingCategory>

#include <utility>

namespace
{

Q_LOGGING_CATEGORY(lcReadThread, "pu.mainwindow.readthread")

// Input left over from earlier exchanges is dropped before the first getval: at most this many bytes
// and milliseconds, so a printer that keeps talking cannot hold the read.
constexpr int kDrainMaxBytes = 4096;
constexpr int kDrainMaxMs = 2000;

// The global port's reader, refusing every exchange once a stop was asked for. It notes why an exchange
// brought nothing: a printer that did not answer, or a connection found closed.
class StoppableReader final : public ParamReader
{
public:
    StoppableReader(std::uint8_t zone, const std::atomic<bool>& stop) : port_(zone), stop_(stop) {}
    TextReply getVal(std::string_view quotedWord) override
    {
        return stop_.load() ? TextReply{} : noted(port_.getVal(quotedWord));
    }
    std::optional<std::uint32_t> getKeyNumber(std::uint16_t id, NumKeyType type) override
    {
        return stop_.load() ? std::nullopt : noted(port_.getKeyNumber(id, type));
    }
    TextReply getValRaw(std::string_view quotedWord, QByteArray& raw) override
    {
        raw.clear();
        return stop_.load() ? TextReply{} : noted(port_.getValRaw(quotedWord, raw));
    }
    TextReply getVal2(std::string_view quotedWord) override
    {
        return stop_.load() ? TextReply{} : noted(port_.getVal2(quotedWord));
    }
    std::optional<QString> getKeyText(std::uint16_t id, int size) override
    {
        return stop_.load() ? std::nullopt : noted(port_.getKeyText(id, size));
    }
    std::optional<QByteArray> getKeyBytes(std::uint16_t id, int size) override
    {
        return stop_.load() ? std::nullopt : noted(port_.getKeyBytes(id, size));
    }
    std::optional<QString> getDevice(DeviceSetting which) override
    {
        return stop_.load() ? std::nullopt : noted(port_.getDevice(which));
    }

    bool noReply = false;    // an exchange brought nothing while the connection stood
    bool linkClosed = false; // an exchange found the connection closed

private:
    TextReply noted(TextReply reply)
    {
        if (!reply.received())
            noteNothing();
        return reply;
    }
    template <typename T> std::optional<T> noted(std::optional<T> reply)
    {
        if (!reply)
            noteNothing();
        return reply;
    }
    // An exchange that a stop cut short had no answer until then either.
    void noteNothing()
    {
        if (EscLinkLost())
            linkClosed = true;
        else
            noReply = true;
    }

    PortParamReader port_;
    const std::atomic<bool>& stop_;
};

// The global port opened when closed, without a box (the window reports after the thread has ended).
int openGlobalPort()
{
    QString error;
    if (TryOpenPort(error, false))
        return 0;
    const int result = LastEscResult;
    return result != 0 ? result : -1;
}

} // namespace

TInstallThread::TInstallThread(BasicPageState basic, BasicPageValues shown, ReadPagePlan plan, ReadAllHooks hooks,
                               QObject* parent)
    : QThread(parent), basic_(std::move(basic)), shown_(std::move(shown)), plan_(plan), hooks_(std::move(hooks))
{
    // A page that is not read keeps what the window shows.
    Basic.values = shown_;
}

TInstallThread::~TInstallThread()
{
    requestStop();
    wait();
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

    // A stop ends the waits of the exchange under way, not only the exchanges after it.
    const printer_link::CancelScope linkCancel(&stop_);
    const core::WaitCancelScope waitCancel(&stop_);
    try {
        // The read button opened the port; it may have been closed since.
        const int opened = hooks_.openPort ? hooks_.openPort() : openGlobalPort();
        if (opened != 0) {
            PortOpenFailed = true;
            PortOpenResult = opened;
            qCWarning(lcReadThread) << "the port could not be opened:" << opened;
            return;
        }
        ReadItemsDone.store(0);
        (void)DiscardPendingInput(kDrainMaxBytes, kDrainMaxMs);

        PageReaders readers = hooks_.pages;
        if (!readers.ReadParaBasic) {
            readers.ReadParaBasic = [this](PageReadIo& io) {
                BasicAttempted = true;
                return TfrmSetTool::ReadParaBasic(basic_, shown_, io, Basic);
            };
        }
        StoppableReader reader(basic_.zone, stop_);
        Pages = ReadAllPages(plan_, readers, reader, &ReadItemsDone, stop_);
        NoReply = reader.noReply;
        LinkClosed = reader.linkClosed;
    } catch (const std::exception& e) {
        // Nothing may leave the thread; whatever was not read stays as it was.
        qCWarning(lcReadThread) << "reading all settings failed:" << e.what();
        Pages.ok = false;
    } catch (...) {
        qCWarning(lcReadThread) << "reading all settings failed";
        Pages.ok = false;
    }
}
