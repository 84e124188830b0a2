// Global port: the program's one printer object and thin wrappers over the printer communication library.
#pragma once

#include "platform/printer_link.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <cstdint>

// The one printer object of the program; nullptr until EscCreatePrinter succeeds. The device object
// takes its handle from here, so both layers always talk to the same object. The port string, the text layer's open flag and the last result live
// with the other process-wide variables (core/mdlGlobal.h: PortSetting, PortIsOpen, LastEscResult).
extern std::atomic<PrinterHandle> EscPrinterHandle;

// Result of EscOpenPort when no printer object exists; the library is not called then.
inline constexpr std::int32_t ErrNoPrinterHandle = -6;

// The wrappers pass EscPrinterHandle and their arguments to the library entry of the same role and
// return its result unchanged (0 = success). None of them touches LastEscResult; their callers do.

// Forgets the current handle, then creates a printer object for `modelName` ("YD912" for the program).
int EscCreatePrinter(const QString& modelName);
// Destroys the printer object; EscPrinterHandle becomes nullptr.
int EscDestroyPrinter();
// Opens `portString` ("USB", "COM3,9600,n,8,1,n", "LPT1", "NET,192.168.0.33,9100", ...);
// ErrNoPrinterHandle without a printer object.
int EscOpenPort(const QString& portString);
int EscClosePort();
int EscWriteData(const void* buffer, int length);
int EscWriteData(const QByteArray& bytes);
// Reads up to `length` bytes; bytesRead receives the count (0 allowed on success).
int EscReadData(void* buffer, int length, int& bytesRead);
// Reads at most maximum - start bytes to buffer + start; fails when nothing arrives. Callers pass
// start 0, byteArg1 0 and byteArg2 = the low byte of their buffer length.
int EscReadDataEof(void* buffer, int start, int maximum, std::uint8_t byteArg1, std::uint8_t byteArg2,
                   int& bytesRead);

// As EscReadData, but waits at most firstByteMs for the first byte (not the link's own first-byte time):
// for the rest of a reply that may still be on its way.
int EscReadDataWithin(void* buffer, int length, int firstByteMs, int& bytesRead);
// As EscReadData, for the next piece of a reply: waits for its first byte only until withinMs after the
// newest byte already received arrived (ReadDataFollowing of the link).
int EscReadDataFollowing(void* buffer, int length, int withinMs, int& bytesRead);

// Takes only the bytes that have already arrived (up to `maximum`), without waiting; bytesRead receives
// the count, 0 when nothing waits (still success). Like the other wrappers it leaves LastEscResult alone,
// so a drain before a command never changes the result the windows report.
int EscReadPending(void* buffer, int maximum, int& bytesRead);
// True when the connection was lost (the printer closed it or the device went away) and every byte it
// sent before has been read: a reply that ended this way was cut off, not finished. Never waits.
bool EscLinkLost();
// True when the printer object exists and its port is open: the object's real state, whichever layer
// opened or closed it.
bool EscPortIsOpen();

// What EscDropArrivedInput dropped.
struct EscDroppedInput {
    int bytes = 0;        // bytes dropped
    bool cutOff = false;  // a bound stopped it while input was still arriving
};
// Bounds of one drop: bytes, and milliseconds spent taking bytes that keep arriving.
inline constexpr int EscDropArrivedMaxBytes = 4096;
inline constexpr int EscDropArrivedMaxMs = 100;
// Drops the input that has already arrived, before a command whose reply will be read, so that a late or
// unsolicited reply never passes for the next answer. Never waits for input: it reads pending bytes again
// only while they keep coming, at most maxBytes bytes and maxMs milliseconds; with nothing waiting it
// returns at once. LastEscResult is left alone.
EscDroppedInput EscDropArrivedInput(int maxBytes = EscDropArrivedMaxBytes, int maxMs = EscDropArrivedMaxMs);

// After a read that got no reply at all: waits up to the link's late-reply time (printer_link::Timings::
// lateReplyMs) for that reply coming late and drops it with whatever follows it closely, at most
// maxBytes bytes and maxMs milliseconds. Returns the bytes dropped; with nothing coming it costs the
// late-reply time once. LastEscResult is left alone.
int EscDropLateReply(int maxBytes = EscDropArrivedMaxBytes, int maxMs = 2000);

// Reads one answer of `chunkLength` bytes that may arrive in pieces: up to `tries` reads, each asking
// for the bytes still missing, with `waitMs` milliseconds between reads; stops once chunkLength bytes
// came or more than tries x waitMs milliseconds have passed. The caller's buffer must hold chunkLength
// bytes; nothing is written past them. bytesRead receives the total. Returns the result of the last
// read (0 without any read when tries <= 0).
int EscReadDataTimed(void* buffer, int chunkLength, int& bytesRead, int tries, int waitMs);

// Opens PortSetting. Results 0 and 5 count as open. Otherwise an error box (title MsgTitleError, text
// ErrOpenPortText, ":", the code and the code's readable text), shown by the UI thread whichever thread
// asks, and false. LastEscResult receives the open result; PortIsOpen is left alone.
bool EscOpenPortWithMessage();

// Closes the port after an exchange that opened it with EscOpenPortWithMessage. The printer object is
// kept: the device object and every later open still use it, and nothing would create another.
// Results are ignored.
void EscCloseAndDestroy();

// Readable text of a result of this layer or of the library.
QString EscResultText(int code);
