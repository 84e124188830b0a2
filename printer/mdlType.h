// Progress record of the command library's font-library task and the callbacks handed to that library.
#pragma once

#include "core/cmds_library_abi.h"

#include <QString>
#include <cstdint>

// One progress report of the command library's font-library task, as it waits in the message queue of
// the printer-state object until the pump thread takes it out.
struct TTypCEDMsg {
    std::int32_t Kind = 0;     // 1 = download progress
    std::int32_t SubKind = 0;  // 1 text, 2 counters, 3 control properties, 4 states
    std::int32_t Value1 = 0;
    std::int32_t Value2 = 0;
    QString Text;   // progress text
    QString Info1;  // items "name:value" such as "TotalPackage:", "CurrPkgIdx:", "DownResState:"
    QString Info2;
    QString Info3;
    QString Info4;
    QString Info5;
    QString Info6;
    bool Handled = false;  // false when queued; set by the consumer
};

// Longest event text taken over from the library, in bytes; a longer length is cut to this.
inline constexpr std::int32_t kMaxEventTextBytes = 4096;
// The only event kind that queues a message.
inline constexpr std::int32_t kEventKindFontLibProgress = 2;

// The callbacks handed to the command library. The library may call every one of them from a thread of
// its own; they never show a box and never throw. Port results: 1 = done, 0 = failed; the status codes
// are those of TConstVar (open: 1 opened, 2 failed, 3 already open; close: 1 closed, 2 failed, 3 not open).
extern "C" {
// 1 when the text layer's port is open.
std::uint8_t OnIoIsPortOpen();
// Opens PortSetting through the global port unless it is open already. A null status is allowed.
std::uint8_t OnIoOpenPort(std::int32_t* status);
// Closes the global port when it is open. A null status is allowed.
std::uint8_t OnIoClosePort(std::int32_t* status);
// Writes `length` bytes through the global port. A null buffer with a length above 0, or a negative
// length, is refused without touching the port.
std::uint8_t OnIoWriteData(const std::uint8_t* buffer, std::int32_t length);
// Reads up to `length` bytes into the buffer; *count receives the bytes read (0..length). Refused like
// OnIoWriteData; a null count is allowed.
std::uint8_t OnIoReadData(std::uint8_t* buffer, std::int32_t length, std::int32_t* count);
// Communication-event sink: for event kind 2 (argument 7) queues one TTypCEDMsg in the live printer-state
// object (dropped when there is none). Texts come as bytes in the printer code page plus a pointer to
// their length; null pointers give empty texts or zero integers, negative lengths empty texts, lengths
// above kMaxEventTextBytes are cut, and a text ends at its first zero byte. Always answers 0.
std::int32_t OnCommunicationED(std::intptr_t text0, std::intptr_t text0Len, std::intptr_t unused3,
                               std::intptr_t unused4, std::intptr_t unused5, std::intptr_t unused6,
                               std::intptr_t eventKind, std::intptr_t kindPtr, std::intptr_t subKindPtr,
                               std::intptr_t value1Ptr, std::intptr_t value2Ptr, std::intptr_t text1,
                               std::intptr_t text1Len, std::intptr_t unused14, std::intptr_t text2,
                               std::intptr_t text2Len, std::intptr_t unused17, std::intptr_t text3,
                               std::intptr_t text3Len, std::intptr_t unused20, std::intptr_t text4,
                               std::intptr_t text4Len, std::intptr_t unused23, std::intptr_t text5,
                               std::intptr_t text5Len, std::intptr_t unused26, std::intptr_t text6,
                               std::intptr_t text6Len, std::intptr_t unused29);
}  // extern "C"

// Text of an event argument pair: `length` bytes (read through lengthPtr) at `bytes`, rules as above.
QString EventText(std::intptr_t bytes, std::intptr_t lengthPtr);
