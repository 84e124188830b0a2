// Binary interface of the optional command library: entry and callback types, buffer sizes (no Qt).
#pragma once

#include <cstdint>

// Texts cross the interface as zero-terminated UTF-16; booleans and result bytes are one byte; counts
// and results are 32-bit; pointers have the native width. Sizes below are in elements of the buffer.
inline constexpr int kCmdsTextChars = 255;       // every fixed text buffer, terminating zero included
inline constexpr int kCmdsLongTextChars = 1024;  // the long text of the firmware-version query
inline constexpr int kCmdsTaskIdBytes = 255;     // byte buffer of the font-library task identifier

extern "C" {

// Callbacks the program hands to the library; it may call them from a thread of its own.
using TCmdsIoIsPortOpen = std::uint8_t (*)();
using TCmdsIoOpenPort = std::uint8_t (*)(std::int32_t* status);
using TCmdsIoClosePort = std::uint8_t (*)(std::int32_t* status);
using TCmdsIoWriteData = std::uint8_t (*)(const std::uint8_t* buffer, std::int32_t length);
using TCmdsIoReadData = std::uint8_t (*)(std::uint8_t* buffer, std::int32_t length, std::int32_t* count);
// Communication-event sink: 29 pointer-sized arguments (texts as bytes + pointer to their length,
// integers by pointer, the event kind by value); always answers 0.
using TCmdsCommunicationED = std::int32_t (*)(
    std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
    std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
    std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
    std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
    std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t);

// Entry types, in the order the entries are looked up.
using TCmdsInitFn = void (*)();
using TCmdsUnInitFn = void (*)();
using TCmnGetHexadecimalStrNumFn = std::int32_t (*)(const char16_t* hexText);
// Fills count bytes from startIndex of a buffer of bufferLength bytes.
using TCmnHexadecimalStrToBytesFn = void (*)(const char16_t* hexText, std::int32_t count,
                                             std::uint8_t* buffer, std::int32_t startIndex,
                                             std::int32_t bufferLength);
// out has count + 1 characters.
using TCmnBytesToStrByCharUntilZeroFn = void (*)(const std::uint8_t* buffer, std::int32_t startIndex,
                                                 std::int32_t count, char16_t* out);
using TCmdsSetTextFn = void (*)(const char16_t* text);
using TCmdsVoidFn = void (*)();
using TCmdsGetByteFn = std::uint8_t (*)();
// name and out: kCmdsTextChars each.
using TCmdsTransformPrtNameFn = std::uint8_t (*)(const char16_t* name, char16_t* out);
using TCmdsSetIsDebugFn = void (*)(std::uint8_t isDebug);
// address, modelCode, text1..text4: kCmdsTextChars each; longText: kCmdsLongTextChars. 0 = failure.
using TCmdsGetPrtFirmwareLastOutputInfoFn = std::int32_t (*)(const char16_t* address,
                                                             const char16_t* modelCode, char16_t* text1,
                                                             char16_t* text2, char16_t* text3,
                                                             char16_t* text4, char16_t* longText);
// number and out: kCmdsTextChars each; flag preset 0. 1 = permitted.
using TCmdsGetPermissionByNoFn = std::int32_t (*)(const char16_t* number, std::uint8_t* flag,
                                                  char16_t* out);
using TCmdsRegIoIsPortOpenFn = void (*)(TCmdsIoIsPortOpen callback);
using TCmdsRegIoOpenPortFn = void (*)(TCmdsIoOpenPort callback);
using TCmdsRegIoClosePortFn = void (*)(TCmdsIoClosePort callback);
using TCmdsRegIoWriteDataFn = void (*)(TCmdsIoWriteData callback);
using TCmdsRegIoReadDataFn = void (*)(TCmdsIoReadData callback);
using TCmdsRegCommunicationEDFn = void (*)(TCmdsCommunicationED callback);
// mode preset 0 (no result yet); the entry leaves its own status there.
using TCmdsPortModeFn = std::uint8_t (*)(std::int32_t* mode);
using TCmdsWriteDataFn = std::uint8_t (*)(const std::uint8_t* buffer, std::int32_t length);
// count receives the number of bytes read, at most capacity.
using TCmdsReadDataFn = std::uint8_t (*)(std::uint8_t* buffer, std::int32_t capacity, std::int32_t* count);
// fileName and outText: kCmdsTextChars each; outValue preset 0; taskId: kCmdsTaskIdBytes bytes,
// taskIdCount in: the buffer size, out: the bytes of the identifier.
using TCmdsFontDownloadFn = std::uint8_t (*)(const char16_t* fileName, char16_t* outText,
                                             std::int32_t* outValue, std::uint8_t* taskId,
                                             std::int32_t* taskIdCount);
// taskId: kCmdsTextChars characters.
using TCmdsFontDownloadStopFn = std::uint8_t (*)(const char16_t* taskId);
// Entries that are bound but never called: only their presence matters.
using TCmdsUnusedEntry = void (*)();

}  // extern "C"
