// Pieces shared by the text command layer's source files (not for use outside printer/PrinterCMD_*.cpp).
#pragma once

#include "printer/PrinterCMD.h"

#include <QByteArray>
#include <QLoggingCategory>
#include <QString>

Q_DECLARE_LOGGING_CATEGORY(lcTextCmd)

namespace textcmd_detail {

// Records `built` as this thread's last refusal (or clears it) and logs a refusal. True when it may be sent.
bool accept(const char* operation, const BuiltTextCommand& built);

// EscWriteData of the bytes; LastEscResult := its result; one trace line. Returns the result.
int writeCommand(const char* operation, const QByteArray& bytes, bool toDebugLog);

// Trace line of a reply; values of secret words are never shown.
void traceReply(const char* operation, QByteArrayView name, const QByteArray& reply, int count, int result,
                bool toDebugLog);

// Set when a reply may still be on its way or was not read whole (a read that brought nothing, a
// text read that filled its buffer, a short fixed-size read, a bounded loop that was cut off): the next
// command that reads a reply then also waits out input still arriving, so a late reply never becomes the
// next value.
void noteReplyMayBePending();
// Set when a read got no reply at all: the next command that reads a reply first waits the link's short
// late-reply time (EscDropLateReply) for that reply coming late, not a whole first-byte time again.
void noteReplyMayBeLate();
// Before every command whose reply will be read: drops the input that has already arrived, without
// waiting (EscDropArrivedInput), so that an unsolicited or second reply after a clean exchange is not
// taken for this one's answer. When noted above, or when input was still streaming in, it then also
// drains with waiting reads (bounded by StaleReplyMaxBytes and StaleReplyMaxMs).
void dropStaleReply();

// Bounds of the drop before a reply is read.
inline constexpr int StaleReplyMaxBytes = 65536;
inline constexpr int StaleReplyMaxMs = 2000;

// The received bytes as text: one character per byte, NUL bytes dropped.
QString replyText(const char* data, int count);

}  // namespace textcmd_detail
