// Text command layer: do and setval commands, and the getval readers of text and byte replies.
#include "printer/PrinterCMD.h"

#include "core/mdlGlobal.h"
#include "core/waits.h"
#include "printer/PrinterCMD_detail.h"
#include "printer/mdlPrinterLib_ESC.h"

#include <algorithm>

using namespace textcmd_detail;

namespace {

// Reply sizes, in bytes.
constexpr int kSmallBuffer = 256;     // buffer of the plain readers
constexpr int kSmallRead = 128;       // most a plain read takes
constexpr int kRetryRead = 255;       // most a read of the retrying readers takes
constexpr int kLargeBuffer = 1024;    // buffer of GetValLarge
constexpr int kLargeRead = 1023;
constexpr int kRetryLenCap = 65536;   // largest first read of GetValWithRetryLen
constexpr int kStatusReplyBytes = 5;  // the "printer_status" reply
// Wait before the second read of the retrying readers, in milliseconds.
constexpr std::uint32_t kRetryWaitMs = 2000;

struct Read {
    int result = 0;    // library result, 0 = success
    QByteArray bytes;  // the count bytes received
    int count() const { return static_cast<int>(bytes.size()); }
    bool failed() const { return result != 0; }
};

// One EscReadDataEof of at most `maximum` bytes into a fresh buffer of bufferSize bytes; byte argument 2
// is the low byte of the buffer length. LastEscResult := the result.
Read readEof(int bufferSize, int maximum)
{
    QByteArray buffer(bufferSize, '\0');
    int count = 0;
    Read r;
    r.result = EscReadDataEof(buffer.data(), 0, maximum, 0, static_cast<std::uint8_t>(bufferSize & 0xFF), count);
    LastEscResult = r.result;
    buffer.truncate(std::clamp(count, 0, maximum));
    r.bytes = buffer;
    return r;
}

// A text read that filled its room may have more coming. One that brought nothing has already waited the
// link's first-byte time: a reply later still is dropped before the next command without a second wait.
void noteTextRead(const Read& r, int maximum)
{
    if (r.count() >= maximum)
        noteReplyMayBePending();
    else if (r.count() == 0)
        noteReplyMayBeLate();
}

// The second pass of a two-pass read after the first brought bytes. A printer that sends its reply in two
// pieces sends the second within the link's next-piece time of the first; the first pass ended after its
// quiet gap, so the second waits only for what is left of that time since the newest byte arrived, not
// from now: a reply that came whole during the wait after the write costs no further wait, while a second
// piece that is still on its way is read whole. Fails with NoData when nothing more arrives, as an EOF
// read does. A piece later than that is no part of this reply: what of it has arrived by the next
// command is dropped then.
Read readRest(int bufferSize, int maximum)
{
    QByteArray buffer(bufferSize, '\0');
    int count = 0;
    Read r;
    r.result = EscReadDataFollowing(buffer.data(), maximum, printer_link::timings().nextPieceMs, count);
    if (r.result == 0 && count <= 0)
        r.result = printer_link::NoData;
    LastEscResult = r.result;
    buffer.truncate(std::clamp(count, 0, maximum));
    r.bytes = buffer;
    return r;
}

QString textOf(const Read& r) { return replyText(r.bytes.constData(), r.count()); }

// Drops a stale reply, writes the getval command and waits for the reply. The traced readers write the
// command once more after a failed write when EnsurePortOpen succeeds.
void sendGetVal(const char* operation, const QByteArray& bytes, bool rewrite, bool toDebugLog)
{
    dropStaleReply();
    const int result = writeCommand(operation, bytes, toDebugLog);
    if (result != 0 && rewrite && EnsurePortOpen())
        (void)writeCommand(operation, bytes, toDebugLog);
    (void)WaitReplyDelay();
}

// Opens when needed and writes a do command; true when it was NOT written.
bool sendDo(const char* operation, const BuiltTextCommand& built)
{
    if (!accept(operation, built))
        return true;
    if (!EnsurePortOpen())
        return true;  // nothing was written: never reported as success
    return writeCommand(operation, built.bytes, false) != 0;
}

bool sendSetVal(const char* operation, const BuiltTextCommand& built, bool toDebugLog)
{
    if (!accept(operation, built))
        return true;
    return writeCommand(operation, built.bytes, toDebugLog) != 0;
}

QString readToEof(const char* operation, QByteArrayView name, int perRead)
{
    const BuiltTextCommand built = BuildGetValCmd(name);
    if (!accept(operation, built))
        return {};
    sendGetVal(operation, built.bytes, false, false);
    QByteArray all;
    const std::uint32_t start = core::tickCount();
    bool cutOff = false;
    for (;;) {
        if (all.size() >= ToEofMaxBytes || static_cast<int>(core::tickDiff(start, core::tickCount())) >= ToEofMaxMs) {
            cutOff = true;  // a printer that never stops sending
            break;
        }
        const int want = std::min<int>(perRead, ToEofMaxBytes - static_cast<int>(all.size()));
        const Read r = readEof(kSmallBuffer, want);
        all += r.bytes;
        // A read that brings nothing without an error would repeat forever; it ends the reply too.
        if (r.failed() || r.count() == 0)
            break;
    }
    if (cutOff)
        noteReplyMayBePending();
    else if (all.isEmpty())
        noteReplyMayBeLate();
    traceReply(operation, name, all, static_cast<int>(all.size()), LastEscResult, false);
    return replyText(all.constData(), static_cast<int>(all.size()));
}

QString readWithRetry(const char* operation, QByteArrayView name, int bufferSize, int firstMax)
{
    const BuiltTextCommand built = BuildGetValCmd(name);
    if (!accept(operation, built))
        return {};
    sendGetVal(operation, built.bytes, false, false);
    Read r = readEof(bufferSize, firstMax);
    int room = firstMax;
    if (r.failed() || r.count() == 0) {
        core::waitMs(kRetryWaitMs);
        r = readEof(bufferSize, kRetryRead);
        room = kRetryRead;
    }
    noteTextRead(r, room);
    traceReply(operation, name, r.bytes, r.count(), r.result, false);
    return r.failed() ? QString() : textOf(r);
}

bool validBuffer(void* buffer, int size, int needed, const char* operation)
{
    if (buffer != nullptr && size >= needed && size > 0)
        return true;
    BuiltTextCommand b;
    b.fault = TextCmdFault::BadBuffer;
    b.argument = QStringLiteral("buffer");
    (void)accept(operation, b);
    return false;
}

// One EscReadData of n bytes into the caller's buffer after the wait. -1 on a failed read, else the count.
int readToCaller(const char* operation, QByteArrayView name, void* buffer, int n)
{
    (void)WaitReplyDelay();
    int count = 0;
    const int result = EscReadData(buffer, n, count);
    LastEscResult = result;
    count = std::clamp(count, 0, n);
    if (count > 0 && count < n)
        noteReplyMayBePending();  // short: the rest may still come
    else if (count == 0)
        noteReplyMayBeLate();
    traceReply(operation, name, QByteArray(static_cast<const char*>(buffer), count), count, result, false);
    return result != 0 ? -1 : count;
}

}  // namespace

// ---- do and setval ----

bool DoCmd(QByteArrayView action) { return sendDo("DoCmd", BuildDoCmd(action)); }

bool DoCmdAndClose(QByteArrayView action)
{
    const BuiltTextCommand built = BuildDoCmd(action);
    if (!accept("DoCmdAndClose", built))
        return true;
    if (!EnsurePortOpen())
        return true;
    const bool failed = writeCommand("DoCmdAndClose", built.bytes, false) != 0;
    ClosePortQuiet();
    return failed;
}

bool DoCmdArg(QByteArrayView action, const QString& arg) { return sendDo("DoCmdArg", BuildDoCmdArg(action, arg)); }

bool DoCmdArgs(QByteArrayView a, QByteArrayView b, const QString& c)
{
    return sendDo("DoCmdArgs", BuildDoCmdArgs(a, b, c));
}

bool SetVal(QByteArrayView name, const QString& value)
{
    return sendSetVal("SetVal", BuildSetValCmd(name, value), false);
}

bool SetValTraced(QByteArrayView name, const QString& value)
{
    return sendSetVal("SetValTraced", BuildSetValCmd(name, value), true);
}

bool SetValLower(QByteArrayView name, const QString& value)
{
    return sendSetVal("SetValLower", BuildSetValCmd(name, value, true), false);
}

int SetValLowerRead(QByteArrayView name, const QString& value, void* buffer, int n, const platform::AnsiCodec* codec)
{
    const BuiltTextCommand built = BuildSetValCmd(name, value, true, codec);
    if (!accept("SetValLowerRead", built) || !validBuffer(buffer, n, 1, "SetValLowerRead"))
        return -1;
    dropStaleReply();
    if (writeCommand("SetValLowerRead", built.bytes, false) != 0)
        return -1;
    return readToCaller("SetValLowerRead", name, buffer, n);
}

// ---- getval: text replies ----

QString GetVal(QByteArrayView name)
{
    const BuiltTextCommand built = BuildGetValCmd(name);
    if (!accept("GetVal", built))
        return {};
    sendGetVal("GetVal", built.bytes, false, false);
    const Read r = readEof(kSmallBuffer, kSmallRead);
    noteTextRead(r, kSmallRead);
    traceReply("GetVal", name, r.bytes, r.count(), r.result, false);
    return r.failed() ? QString() : textOf(r);
}

QString GetValTraced(QByteArrayView name, int* count)
{
    if (count != nullptr)
        *count = 0;
    const BuiltTextCommand built = BuildGetValCmd(name);
    if (!accept("GetValTraced", built))
        return {};
    sendGetVal("GetValTraced", built.bytes, true, true);
    const Read r = readEof(kSmallBuffer, kSmallRead);
    noteTextRead(r, kSmallRead);
    traceReply("GetValTraced", name, r.bytes, r.count(), r.result, true);
    if (count != nullptr)
        *count = r.count();
    return r.failed() ? QString() : textOf(r);
}

QString GetValTraced2(QByteArrayView name, int* count)
{
    if (count != nullptr)
        *count = 0;
    const BuiltTextCommand built = BuildGetValCmd(name);
    if (!accept("GetValTraced2", built))
        return {};
    sendGetVal("GetValTraced2", built.bytes, true, true);
    // Some printers send their reply in two pieces; both reads are appended whatever they bring.
    const Read first = readEof(kSmallBuffer, kSmallRead);
    const Read second = first.count() > 0 ? readRest(kSmallBuffer, kSmallRead) : readEof(kSmallBuffer, kSmallRead);
    if (first.count() >= kSmallRead || second.count() >= kSmallRead)
        noteReplyMayBePending();
    else if (first.count() + second.count() == 0)
        noteReplyMayBeLate();
    traceReply("GetValTraced2", name, first.bytes + second.bytes, second.count(), second.result, true);
    if (count != nullptr)
        *count = second.count();
    return textOf(first) + textOf(second);
}

QString GetValTracedRaw(QByteArrayView name, int* count, QByteArray* raw)
{
    if (count != nullptr)
        *count = 0;
    if (raw != nullptr)
        raw->clear();
    const BuiltTextCommand built = BuildGetValCmd(name);
    if (!accept("GetValTracedRaw", built))
        return {};
    sendGetVal("GetValTracedRaw", built.bytes, true, true);
    const Read r = readEof(kSmallBuffer, kSmallRead);
    noteTextRead(r, kSmallRead);
    traceReply("GetValTracedRaw", name, r.bytes, r.count(), r.result, true);
    if (count != nullptr)
        *count = r.count();
    if (r.failed())
        return {};
    if (raw != nullptr) {
        // The reply's own bytes, NUL bytes kept; a NUL that ends the reply is its terminator, not data.
        *raw = r.bytes;
        if (raw->endsWith('\0'))
            raw->chop(1);
    }
    return textOf(r);
}

QString GetValLarge(QByteArrayView name)
{
    const BuiltTextCommand built = BuildGetValCmd(name);
    if (!accept("GetValLarge", built))
        return {};
    sendGetVal("GetValLarge", built.bytes, false, false);
    const Read r = readEof(kLargeBuffer, kLargeRead);
    noteTextRead(r, kLargeRead);
    traceReply("GetValLarge", name, r.bytes, r.count(), r.result, false);
    return textOf(r);
}

QString GetValToEof(QByteArrayView name) { return readToEof("GetValToEof", name, kSmallRead); }

QString GetValToEof255(QByteArrayView name) { return readToEof("GetValToEof255", name, kRetryRead); }

QString GetValWithRetry(QByteArrayView name) { return readWithRetry("GetValWithRetry", name, kSmallBuffer, kRetryRead); }

QString GetValWithRetryLen(QByteArrayView name, int size)
{
    const int bufferSize = std::max(std::min(size, kRetryLenCap), kSmallBuffer);
    return readWithRetry("GetValWithRetryLen", name, bufferSize, bufferSize);
}

// ---- getval: byte replies into the caller's buffer ----

int GetValArgToBuffer(QByteArrayView name, const QString& arg, void* buffer, int max)
{
    const BuiltTextCommand built = BuildGetValArgCmd(name, arg);
    if (!accept("GetValArgToBuffer", built) || !validBuffer(buffer, max, 1, "GetValArgToBuffer"))
        return -1;
    if (!EnsurePortOpen())
        return 0;
    sendGetVal("GetValArgToBuffer", built.bytes, false, false);
    int count = 0;
    const int result =
        EscReadDataEof(buffer, 0, max, 0, static_cast<std::uint8_t>(max & 0xFF), count);
    LastEscResult = result;
    count = std::clamp(count, 0, max);
    if (count >= max)
        noteReplyMayBePending();
    else if (count == 0)
        noteReplyMayBeLate();
    traceReply("GetValArgToBuffer", name, QByteArray(static_cast<const char*>(buffer), count), count, result, false);
    ClosePortQuiet();
    return result != 0 ? -1 : count;
}

int GetVal5Bytes(QByteArrayView name, void* buffer, int bufferSize)
{
    const BuiltTextCommand built = BuildGetValCmd(name);
    if (!accept("GetVal5Bytes", built) || !validBuffer(buffer, bufferSize, kStatusReplyBytes, "GetVal5Bytes"))
        return -1;
    if (!EnsurePortOpen())
        return 0;
    dropStaleReply();
    (void)writeCommand("GetVal5Bytes", built.bytes, false);
    return readToCaller("GetVal5Bytes", name, buffer, kStatusReplyBytes);
}

int GetValToBuffer(QByteArrayView name, void* buffer, int n)
{
    const BuiltTextCommand built = BuildGetValCmd(name);
    if (!accept("GetValToBuffer", built) || !validBuffer(buffer, n, 1, "GetValToBuffer"))
        return -1;
    if (!EnsurePortOpen())
        return 0;
    dropStaleReply();
    (void)writeCommand("GetValToBuffer", built.bytes, false);
    return readToCaller("GetValToBuffer", name, buffer, n);
}
