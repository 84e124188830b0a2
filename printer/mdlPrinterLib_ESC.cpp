// Global port: the program's one printer object and thin wrappers over the printer communication library.
#include "printer/mdlPrinterLib_ESC.h"

#include "core/dialog_service.h"
#include "core/mdlGlobal.h"
#include "core/waits.h"

#include <QLoggingCategory>
#include <algorithm>
#include <array>
#include <string>

// Keeps one printer handle in an atomic global and passes it to the communication library on each
// call, so callers never hold the handle themselves. EscCreatePrinter has to fill the handle
// before a port can be opened, and reads and writes then go through that open port. Most wrappers
// hand back the library's result code unchanged, with byte counts in a separate output. The two
// drop functions and the timed read add loops with byte and time limits on top of the single
// reads.
Q_LOGGING_CATEGORY(lcGlobalPort, "printer.port")

std::atomic<PrinterHandle> EscPrinterHandle{nullptr};

namespace {
// A second open result that EscOpenPortWithMessage (and no other open) takes as "port open".
constexpr int kOpenAlsoAccepted = 5;
// Bytes taken by one pending read while dropping arrived input.
constexpr int kDropChunk = 512;
}  // namespace

int EscCreatePrinter(const QString& modelName)
{
    // Cleared first, so code that loads the handle during creation finds null and not the previous
    // object. The previous handle is overwritten, not destroyed, so EscDestroyPrinter belongs
    // before a second create.
    EscPrinterHandle.store(nullptr);
    PrinterHandle handle = nullptr;
    const std::u16string model = modelName.toStdU16String();
    const int result = ::PrinterCreator(&handle, model.c_str());
    EscPrinterHandle.store(handle);
    if (result != 0)
        qCWarning(lcGlobalPort) << "creating the printer object failed:" << result << EscResultText(result);
    return result;
}

int EscDestroyPrinter()
{
    // The library takes the address of a plain handle, which the atomic cannot supply; whatever
    // the call leaves in this copy is stored back.
    PrinterHandle handle = EscPrinterHandle.load();
    const int result = ::PrinterDestroy(&handle);
    EscPrinterHandle.store(handle);
    return result;
}

int EscOpenPort(const QString& portString)
{
    const PrinterHandle handle = EscPrinterHandle.load();
    // Answered here with a code of this program's own, which EscResultText recognises before it
    // asks the library for a text.
    if (handle == nullptr)
        return ErrNoPrinterHandle;
    const std::u16string port = portString.toStdU16String();
    return ::PortOpen(handle, port.c_str());
}

int EscClosePort() { return ::PortClose(EscPrinterHandle.load()); }

int EscWriteData(const void* buffer, int length) { return ::WriteData(EscPrinterHandle.load(), buffer, length); }

int EscWriteData(const QByteArray& bytes)
{
    return EscWriteData(bytes.constData(), static_cast<int>(bytes.size()));
}

int EscReadData(void* buffer, int length, int& bytesRead)
{
    // Zeroed before the call, so the count is defined even if the library returns without setting
    // it.
    bytesRead = 0;
    return ::ReadData(EscPrinterHandle.load(), buffer, length, &bytesRead);
}

int EscReadDataEof(void* buffer, int start, int maximum, std::uint8_t byteArg1, std::uint8_t byteArg2,
                   int& bytesRead)
{
    bytesRead = 0;
    return ::ReadDataEOF(EscPrinterHandle.load(), buffer, start, maximum, byteArg1, byteArg2, &bytesRead);
}

int EscReadDataWithin(void* buffer, int length, int firstByteMs, int& bytesRead)
{
    bytesRead = 0;
    return ::ReadDataWithin(EscPrinterHandle.load(), buffer, length, firstByteMs, &bytesRead);
}

int EscReadDataFollowing(void* buffer, int length, int withinMs, int& bytesRead)
{
    bytesRead = 0;
    return ::ReadDataFollowing(EscPrinterHandle.load(), buffer, length, withinMs, &bytesRead);
}

int EscReadPending(void* buffer, int maximum, int& bytesRead)
{
    bytesRead = 0;
    return ::ReadPendingData(EscPrinterHandle.load(), buffer, maximum, &bytesRead);
}

// Asks for zero bytes with no buffer, so only the result code matters and no input is consumed.
// Other errors return false: false does not prove that the port is open.
bool EscLinkLost()
{
    int count = 0;
    const int result = ::ReadPendingData(EscPrinterHandle.load(), nullptr, 0, &count);
    return result == printer_link::PeerClosed || result == printer_link::DeviceGone;
}

bool EscPortIsOpen() { return ::PortIsOpenNow(EscPrinterHandle.load()); }

EscDroppedInput EscDropArrivedInput(int maxBytes, int maxMs)
{
    EscDroppedInput dropped;
    if (maxBytes <= 0)
        return dropped;
    std::array<char, kDropChunk> chunk{};
    const std::uint32_t start = core::tickCount();
    for (;;) {
        // The last request shrinks to the remaining allowance: with maxBytes 600 the reads ask for
        // at most 512 and then 88 bytes.
        const int want = std::min(kDropChunk, maxBytes - dropped.bytes);
        int count = 0;
        const int result = EscReadPending(chunk.data(), want, count);
        count = std::clamp(count, 0, want);
        dropped.bytes += count;
        if (result != 0 || count == 0)
            break;  // the line is quiet (or not open): nothing more has arrived
        // Tested after the read, so even maxMs 0 drops one chunk.
        if (dropped.bytes >= maxBytes || static_cast<int>(core::tickDiff(start, core::tickCount())) >= maxMs) {
            dropped.cutOff = true;  // still arriving: the caller decides whether to wait it out
            break;
        }
    }
    return dropped;
}

// Unlike EscDropArrivedInput, gives each read lateMs for data to turn up, so a reply still on its
// way is caught too. The time limit is tested before a read, so the last one can run past maxMs.
int EscDropLateReply(int maxBytes, int maxMs)
{
    std::array<char, kDropChunk> chunk{};
    const int lateMs = printer_link::timings().lateReplyMs;
    const std::uint32_t start = core::tickCount();
    int dropped = 0;
    while (dropped < maxBytes && static_cast<int>(core::tickDiff(start, core::tickCount())) < maxMs) {
        const int want = std::min(kDropChunk, maxBytes - dropped);
        int count = 0;
        const int result = ::ReadDataWithin(EscPrinterHandle.load(), chunk.data(), want, lateMs, &count);
        count = std::clamp(count, 0, want);
        dropped += count;
        if (result != 0 || count == 0)
            break;
    }
    return dropped;
}

// Collects up to chunkLength bytes over several reads. A failed read does not end the loop, and
// the result returned is that of the last read alone, so callers need bytesRead to tell whether
// the block is complete.
int EscReadDataTimed(void* buffer, int chunkLength, int& bytesRead, int tries, int waitMs)
{
    bytesRead = 0;
    if (tries <= 0)
        return 0;
    if (buffer == nullptr || chunkLength <= 0)
        return printer_link::InvalidArgument;
    const std::uint32_t waitEach = waitMs > 0 ? static_cast<std::uint32_t>(waitMs) : 0;
    // Widened before multiplying so that a long wait times many tries cannot overflow. With 3
    // tries of 50 ms the limit is 150 ms; a first read that blocks for 200 ms ends the loop.
    const std::int64_t limitMs = static_cast<std::int64_t>(waitEach) * tries;
    const std::uint32_t start = core::tickCount();
    auto* out = static_cast<char*>(buffer);
    int total = 0;
    int result = 0;
    for (int attempt = 0; attempt < tries; ++attempt) {
        // Ask only for what is still missing, straight into its place in the caller's buffer.
        const int missing = chunkLength - total;
        int count = 0;
        result = EscReadData(out + total, missing, count);
        total += std::clamp(count, 0, missing);
        if (total >= chunkLength)
            break;
        if (static_cast<std::int64_t>(core::tickDiff(start, core::tickCount())) > limitMs)
            break;
        core::waitMs(waitEach);
    }
    bytesRead = total;
    return result;
}

bool EscOpenPortWithMessage()
{
    const QString port = PortSetting;
    const int result = EscOpenPort(port);
    // Stored on success as well, so it can hold kOpenAlsoAccepted although the function returns
    // true.
    LastEscResult = result;
    if (result == 0 || result == kOpenAlsoAccepted)
        return true;
    qCWarning(lcGlobalPort) << "opening" << port << "failed:" << result << EscResultText(result);
    core::showErrorBox(MsgTitleError,
                       ErrOpenPortText + QLatin1Char(':') + QString::number(result) + QLatin1Char('\n') +
                           EscResultText(result));
    return false;
}

// The handle stays set, so EscOpenPort can be called again without a new EscCreatePrinter.
void EscCloseAndDestroy()
{
    // Destroying here would leave the device object with a dead handle and the program without a
    // printer object for the rest of the run; closing the port is what the callers need.
    (void)EscClosePort();
}

QString EscResultText(int code)
{
    if (code == ErrNoPrinterHandle)
        return QStringLiteral("no printer object");
    return QString::fromUtf8(::PrinterResultText(code));
}
