// Command-library callbacks (port access through the global port, progress events) and the message queue.
#include "printer/mdlType.h"

#include "core/cmds_library.h"
#include "core/mdlGlobal.h"
#include "platform/ansi_codec.h"
#include "printer/mdlConstVar.h"
#include "printer/mdlPrinterLib_ESC.h"
#include "printer/mdlZumoVar.h"

#include <QLoggingCategory>

#include <algorithm>
#include <cstring>
#include <mutex>

// Lets the command library use the program's port and turns its font-library progress into queued
// messages. RegisterIoCallbacks hands the library six free functions: five answer for the port
// through PortIsOpen and the Esc wrappers, and the sixth, OnCommunicationED, builds a TTypCEDMsg
// and appends it to the queue of the attached TZumoVar. Events are kept only between
// AttachMsgQueue and DetachMsgQueue; a consumer empties the queue with TakeMsgs. Opening and
// closing share one mutex, the queue and its owner pointer another, and no function here takes
// both itself.
Q_LOGGING_CATEGORY(lcCallbacks, "printer.callbacks")

namespace {

// The message-queue lock. It guards MsgQueue of every printer-state object and the pointer to the one
// that receives events; it lives for the whole process, so a library thread that calls in while the
// object is being freed finds the pointer emptied instead of freed memory. The queue is process memory,
// so the lock is process-local: another running copy of the program has a queue of its own.
std::mutex g_msgQueueMutex;
TZumoVar* g_msgQueueOwner = nullptr;  // guarded by g_msgQueueMutex

// The open and close callbacks test the open flag and then act on it; two library threads must not
// both find the port closed and open it twice.
std::mutex g_portCallbackMutex;

std::int32_t readInt32(std::intptr_t pointer)
{
    if (pointer == 0)
        return 0;
    std::int32_t value = 0;
    std::memcpy(&value, reinterpret_cast<const void*>(pointer), sizeof value);  // may be unaligned
    return value;
}

}  // namespace

QString EventText(std::intptr_t bytes, std::intptr_t lengthPtr)
{
    if (bytes == 0 || lengthPtr == 0)
        return QString();
    // The upper cut comes first and leaves negative values alone: 5000 becomes 4096, while -3
    // stays -3 and is turned away by the next test, before the conversion to size_t could make it
    // huge.
    const std::int32_t length = std::min(readInt32(lengthPtr), kMaxEventTextBytes);
    if (length <= 0)
        return QString();
    const char* data = reinterpret_cast<const char*>(bytes);
    // The search is bounded by the length, so the text needs no terminator. With length 10 and a
    // zero at offset 2, two bytes are decoded; without a zero, all ten are.
    const void* zero = std::memchr(data, 0, std::size_t(length));
    const qsizetype used = zero != nullptr ? static_cast<const char*>(zero) - data : length;
    return platform::AnsiCodec::system().decode(QByteArray(data, used));
}

// ---- Port callbacks ----

extern "C" std::uint8_t OnIoIsPortOpen()
{
    // Read without g_portCallbackMutex, so the answer can be outdated by the time the library acts
    // on it; open and close therefore test the flag again under the lock.
    return PortIsOpen.load() != 0 ? 1 : 0;
}

extern "C" std::uint8_t OnIoOpenPort(std::int32_t* status)
{
    try {
        std::lock_guard lock(g_portCallbackMutex);
        // An open port counts as success: the wrapper is not called and LastEscResult keeps its
        // value.
        if (PortIsOpen.load() != 0) {
            if (status != nullptr)
                *status = TConstVar::OpenResultAlreadyOpen;
            return 1;
        }
        const int result = EscOpenPort(PortSetting);
        LastEscResult = result;
        if (result == 0) {
            // Set only after result 0. Readers here test for nonzero, so -1 means open.
            PortIsOpen = -1;
            if (status != nullptr)
                *status = TConstVar::OpenResultOpened;
            return 1;
        }
        qCWarning(lcCallbacks) << "open for the command library failed:" << result << EscResultText(result);
    } catch (...) {
        qCWarning(lcCallbacks) << "open for the command library failed with an exception";
    }
    // A failed result and an exception both end here, after the lock has been released.
    if (status != nullptr)
        *status = TConstVar::OpenResultFailed;
    return 0;
}

extern "C" std::uint8_t OnIoClosePort(std::int32_t* status)
{
    try {
        std::lock_guard lock(g_portCallbackMutex);
        // Closing a closed port also answers 1, and only the status tells the two cases apart.
        if (PortIsOpen.load() == 0) {
            if (status != nullptr)
                *status = TConstVar::CloseResultNotOpen;
            return 1;
        }
        const int result = EscClosePort();
        LastEscResult = result;
        // A failed close leaves PortIsOpen set, so a later call tries the close again instead of
        // reporting "not open".
        if (result == 0) {
            PortIsOpen = 0;
            if (status != nullptr)
                *status = TConstVar::CloseResultClosed;
            return 1;
        }
        qCWarning(lcCallbacks) << "close for the command library failed:" << result << EscResultText(result);
    } catch (...) {
        qCWarning(lcCallbacks) << "close for the command library failed with an exception";
    }
    if (status != nullptr)
        *status = TConstVar::CloseResultFailed;
    return 0;
}

extern "C" std::uint8_t OnIoWriteData(const std::uint8_t* buffer, std::int32_t length)
{
    // A null buffer with length 0 passes this test and reaches the wrapper.
    if (length < 0 || (buffer == nullptr && length > 0)) {
        qCWarning(lcCallbacks) << "write for the command library refused: length" << length;
        return 0;
    }
    const int result = EscWriteData(buffer, length);
    LastEscResult = result;
    return result == 0 ? 1 : 0;
}

extern "C" std::uint8_t OnIoReadData(std::uint8_t* buffer, std::int32_t length, std::int32_t* count)
{
    // Cleared before the checks, so a refused read reports 0 bytes rather than the caller's old
    // value.
    if (count != nullptr)
        *count = 0;
    if (length < 0 || (buffer == nullptr && length > 0)) {
        qCWarning(lcCallbacks) << "read for the command library refused: length" << length;
        return 0;
    }
    int received = 0;
    const int result = EscReadData(buffer, length, received);
    LastEscResult = result;
    // Filled in even when the read failed, so bytes received before the failure are still
    // reported. The clamp keeps the count inside the caller's buffer: for length 64, 70 becomes 64
    // and -1 becomes 0.
    if (count != nullptr)
        *count = std::clamp(received, 0, length);
    return result == 0 ? 1 : 0;
}

// ---- Communication events ----

extern "C" std::int32_t OnCommunicationED(
    std::intptr_t text0, std::intptr_t text0Len, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
    std::intptr_t eventKind, std::intptr_t kindPtr, std::intptr_t subKindPtr, std::intptr_t value1Ptr,
    std::intptr_t value2Ptr, std::intptr_t text1, std::intptr_t text1Len, std::intptr_t, std::intptr_t text2,
    std::intptr_t text2Len, std::intptr_t, std::intptr_t text3, std::intptr_t text3Len, std::intptr_t,
    std::intptr_t text4, std::intptr_t text4Len, std::intptr_t, std::intptr_t text5, std::intptr_t text5Len,
    std::intptr_t, std::intptr_t text6, std::intptr_t text6Len, std::intptr_t)
{
    // The kind is a 32-bit value widened to the argument's width.
    if (static_cast<std::int32_t>(eventKind) != kEventKindFontLibProgress)
        return 0;
    // Decoding and appending allocate memory and may throw; an exception must not leave through
    // the library's C call.
    try {
        TTypCEDMsg message;
        message.Kind = readInt32(kindPtr);
        message.SubKind = readInt32(subKindPtr);
        message.Value1 = readInt32(value1Ptr);
        message.Value2 = readInt32(value2Ptr);
        message.Text = EventText(text0, text0Len);
        message.Info1 = EventText(text1, text1Len);
        message.Info2 = EventText(text2, text2Len);
        message.Info3 = EventText(text3, text3Len);
        message.Info4 = EventText(text4, text4Len);
        message.Info5 = EventText(text5, text5Len);
        message.Info6 = EventText(text6, text6Len);
        message.Handled = false;
        // Taken only once the message is complete, so decoding holds up no other user of the
        // queue. The owner test and the append share the lock, so DetachMsgQueue cannot finish
        // between them.
        std::lock_guard lock(g_msgQueueMutex);
        if (g_msgQueueOwner != nullptr)
            g_msgQueueOwner->MsgQueue.append(std::move(message));
    } catch (...) {
        qCWarning(lcCallbacks) << "a progress event of the command library was lost";
    }
    return 0;
}

// ---- Registration and the queue of the printer-state object ----

void TZumoVar::RegisterIoCallbacks()
{
    // Registers once per object. The library receives plain functions and no pointer to this
    // object; events find their target through g_msgQueueOwner.
    if (ioCallbacksRegistered_)
        return;
    ioCallbacksRegistered_ = true;
    const TCmdsLibrary& cmds = CmdsLibrary();
    cmds.RegCommunicationED(&OnCommunicationED);
    cmds.RegIoIsPortOpen(&OnIoIsPortOpen);
    cmds.RegIoOpenPort(&OnIoOpenPort);
    cmds.RegIoClosePort(&OnIoClosePort);
    cmds.RegIoWriteData(&OnIoWriteData);
    cmds.RegIoReadData(&OnIoReadData);
}

// Replaces any earlier owner; messages already queued there stay in that object.
void TZumoVar::AttachMsgQueue()
{
    std::lock_guard lock(g_msgQueueMutex);
    g_msgQueueOwner = this;
}

void TZumoVar::DetachMsgQueue()
{
    std::lock_guard lock(g_msgQueueMutex);
    // Clears the pointer only if it is still this object's, so a late detach does not cut off a
    // newer owner. Once this returns, no event can touch this queue.
    if (g_msgQueueOwner == this)
        g_msgQueueOwner = nullptr;
}

// For direct work on MsgQueue. The same thread must call UnlockMsgQueue, and must not call AddMsg,
// ClearMsgQueue, TakeMsgs, AttachMsgQueue or DetachMsgQueue in between: the mutex is not
// recursive.
void TZumoVar::LockMsgQueue()
{
    g_msgQueueMutex.lock();
}

void TZumoVar::UnlockMsgQueue()
{
    g_msgQueueMutex.unlock();
}

// Queues a message from the program itself, in this object's queue whether or not it is the
// attached one.
void TZumoVar::AddMsg(std::int32_t kind, std::int32_t subKind, std::int32_t value1, std::int32_t value2,
                      const QString& text, const QString& info1, const QString& info2, const QString& info3,
                      const QString& info4, const QString& info5, const QString& info6)
{
    TTypCEDMsg message;
    message.Kind = kind;
    message.SubKind = subKind;
    message.Value1 = value1;
    message.Value2 = value2;
    message.Text = text;
    message.Info1 = info1;
    message.Info2 = info2;
    message.Info3 = info3;
    message.Info4 = info4;
    message.Info5 = info5;
    message.Info6 = info6;
    message.Handled = false;
    std::lock_guard lock(g_msgQueueMutex);
    MsgQueue.append(std::move(message));
}

void TZumoVar::ClearMsgQueue()
{
    std::lock_guard lock(g_msgQueueMutex);
    MsgQueue.clear();
}

QList<TTypCEDMsg> TZumoVar::TakeMsgs()
{
    std::lock_guard lock(g_msgQueueMutex);
    QList<TTypCEDMsg> taken;
    // The swap moves the whole list out in one short step and leaves the queue empty, so each
    // message goes to one caller, in order of arrival, and can be handled without the lock.
    taken.swap(MsgQueue);
    return taken;
}
