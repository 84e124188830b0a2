// Stand-in command library for tests: records every call in the file $CMDS_STUB_LOG, answers fixed values.
//
// $CMDS_STUB_FW sets the firmware service's answer and $CMDS_STUB_DENY refuses permissions (see there).
// $CMDS_STUB_MODE changes the answers: "overflow" fills every out buffer to its last element without a
// terminating zero and reports counts far above the buffer; "negative" reports negative counts.
// Built twice: with CMDS_STUB_PARTIAL some entries are left out (see below).
#include "core/cmds_library_abi.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <type_traits>

// C linkage keeps the plain function name and default visibility exports it even if the build
// hides symbols, so a lookup by name finds the entry.
#define STUB_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

enum class Mode { Normal, Overflow, Negative };

// The environment is read again on each call, so a test can switch the mode without reloading the
// library. An unset or unknown value means Normal.
Mode mode()
{
    const char* m = std::getenv("CMDS_STUB_MODE");
    if (m != nullptr && std::strcmp(m, "overflow") == 0)
        return Mode::Overflow;
    if (m != nullptr && std::strcmp(m, "negative") == 0)
        return Mode::Negative;
    return Mode::Normal;
}

// Appends one line, with the entry's name first and its arguments after it, separated by '|'. The
// file is opened and closed for each line, so a test can read it while the library is still
// loaded. Without a path, or if the file cannot be opened, the line is dropped.
void record(const std::string& line)
{
    const char* path = std::getenv("CMDS_STUB_LOG");
    if (path == nullptr || *path == '\0')
        return;
    if (FILE* f = std::fopen(path, "a")) {
        std::fputs(line.c_str(), f);
        std::fputc('\n', f);
        std::fclose(f);
    }
}

// UTF-16 text up to its zero, as UTF-8. With limit > 0, reads at most limit elements and marks a text
// that has no zero inside them ("<unterminated>"): the caller's buffer is then too small or not terminated.
std::string text(const char16_t* s, int limit = 0)
{
    if (s == nullptr)
        return "<null>";
    std::string out;
    int i = 0;
    // With limit 0 nothing but the zero ends the loop, so such a text must be terminated.
    for (; limit == 0 || i < limit; ++i) {
        char32_t c = s[i];
        if (c == 0)
            return out;
        // Joins a surrogate pair: D83D DE00 gives 10000 + F400 + 200 = 1F600 hex. The test of i +
        // 1 comes before the read of s[i + 1], so a pair cut off by the limit does not lead past
        // the buffer; its first half is then encoded alone.
        if (c >= 0xD800 && c < 0xDC00 && (limit == 0 || i + 1 < limit) && s[i + 1] >= 0xDC00 &&
            s[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        }
        // UTF-8 takes one to four bytes depending on the size of the code point. E9 becomes C3 A9,
        // and 20AC becomes E2 82 AC.
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    // Reached only when the limit ran out before a zero was seen.
    return out + "<unterminated>";
}

// A fixed input buffer: every element of it is read, so a smaller buffer trips the address sanitizer.
[[maybe_unused]] std::string fixedIn(const char16_t* s, int size)
{
    char16_t sum = 0;
    for (int i = 0; i < size; ++i)
        sum = char16_t(sum ^ s[i]);
    (void)sum;
    // Reading the whole buffer above comes first because text() stops at the zero and would leave
    // the rest untouched.
    return text(s, size);
}

// Writes an answer into an out buffer of size elements: normally the text with its zero; in overflow
// mode the whole buffer with 'X' and no zero.
[[maybe_unused]] void put(char16_t* out, int size, const char* answer)
{
    // All callers of this function are left out of the partial build, hence the maybe_unused mark.
    if (mode() == Mode::Overflow) {
        for (int i = 0; i < size; ++i)
            out[i] = u'X';
        return;
    }
    int i = 0;
    // One element is kept back for the zero, so a longer answer is cut to size - 1. Each byte
    // becomes one element, which suits ASCII answers; the cast to unsigned char keeps bytes above
    // 7F from turning into large values by sign extension.
    for (; answer[i] != '\0' && i < size - 1; ++i)
        out[i] = char16_t(static_cast<unsigned char>(answer[i]));
    out[i] = 0;
}

std::string num(long long v)
{
    return std::to_string(v);
}

}  // namespace

// Runs while the library is being loaded, before the program can call an entry, so "load" precedes
// the calls in the log.
__attribute__((constructor)) static void stubLoaded()
{
    record("load");
}

// Runs when the library is unloaded or the process exits normally, which lets a test see when the
// program let go of it.
__attribute__((destructor)) static void stubUnloaded()
{
    record("unload");
}

STUB_EXPORT void CmdsInit()
{
    record("CmdsInit");
}

#ifndef CMDS_STUB_PARTIAL
// In the partial build this name is not exported, so looking it up fails there.
STUB_EXPORT void CmdsUnInit()
{
    record("CmdsUnInit");
}
#endif

STUB_EXPORT std::int32_t Cmn_GetHexadecimalStrNum(const char16_t* hexText)
{
    record("Cmn_GetHexadecimalStrNum|" + text(hexText));
    // The huge count has nothing to do with the text; a caller that sizes a buffer by it must
    // limit it first.
    if (mode() == Mode::Overflow)
        return 0x7FFFFFFF;
    if (mode() == Mode::Negative)
        return -5;
    // Counts the characters that are not spaces and halves them: "1B 40" has four, so the answer
    // is 2. An odd last digit is dropped by the division.
    std::int32_t digits = 0;
    for (const char16_t* p = hexText; *p != 0; ++p)
        digits += (*p != u' ');
    return digits / 2;
}

STUB_EXPORT void Cmn_HexadecimalStrToBytes(const char16_t* hexText, std::int32_t count, std::uint8_t* buffer,
                                           std::int32_t startIndex, std::int32_t bufferLength)
{
    record("Cmn_HexadecimalStrToBytes|" + text(hexText) + "|" + num(count) + "|" + num(startIndex) + "|" +
           num(bufferLength));
    // Writes a recognisable pattern, not the value of the digits: count 3 at startIndex 2 puts A0,
    // A1 and A2 into elements 2 to 4. bufferLength is only logged and does not limit the loop, so
    // the caller must pass a count that fits.
    for (std::int32_t i = 0; i < count; ++i)
        buffer[startIndex + i] = std::uint8_t(0xA0 + i);
}

STUB_EXPORT void Cmn_BytesToStrByCharUntilZero(const std::uint8_t* buffer, std::int32_t startIndex,
                                               std::int32_t count, char16_t* out)
{
    record("Cmn_BytesToStrByCharUntilZero|" + num(startIndex) + "|" + num(count));
    if (mode() == Mode::Overflow) {
        // The loop includes i == count, so it fills count + 1 elements. That is also the most the
        // normal path needs: count characters and the zero.
        for (std::int32_t i = 0; i <= count; ++i)
            out[i] = u'X';
        return;
    }
    std::int32_t i = 0;
    // Stops at the first zero byte or after count bytes, whichever comes first, and each byte
    // becomes one element.
    for (; i < count && buffer[startIndex + i] != 0; ++i)
        out[i] = char16_t(buffer[startIndex + i]);
    out[i] = 0;
}

STUB_EXPORT void Cmds_SetPrinterDefName(const char16_t* name)
{
    record("Cmds_SetPrinterDefName|" + text(name));
}

STUB_EXPORT void Cmds_SetPrinterBasName(const char16_t* name)
{
    record("Cmds_SetPrinterBasName|" + text(name));
}

STUB_EXPORT void Cmds_SetToolType(const char16_t* value)
{
    record("Cmds_SetToolType|" + text(value));
}

#ifndef CMDS_STUB_PARTIAL
STUB_EXPORT void Cmds_SetOemCo(const char16_t* value)
{
    record("Cmds_SetOemCo|" + text(value));
}
#endif

STUB_EXPORT void Cmds_TrySetAppToReady()
{
    record("Cmds_TrySetAppToReady");
}

STUB_EXPORT std::uint8_t Cmds_GetAppIsReady()
{
    record("Cmds_GetAppIsReady");
    return 1;
}

#ifndef CMDS_STUB_PARTIAL
// Answers 1 and the name with "-T" appended.
STUB_EXPORT std::uint8_t Cmds_TransformPrtName(const char16_t* name, char16_t* out)
{
    // The input must be a full buffer of kCmdsTextChars elements, not just a terminated text.
    // "qM5C" comes back as "qM5C-T", cut by put() if it would not fit.
    const std::string in = fixedIn(name, kCmdsTextChars);
    record("Cmds_TransformPrtName|" + in);
    put(out, kCmdsTextChars, (in + "-T").c_str());
    return 1;
}
#endif

STUB_EXPORT void Cmds_TransformPrtMapModel()
{
    record("Cmds_TransformPrtMapModel");
}

STUB_EXPORT void Cmds_SetIsDebug(std::uint8_t isDebug)
{
    record("Cmds_SetIsDebug|" + num(isDebug));
}

STUB_EXPORT void Cmds_SetBaseDbgPath(const char16_t* path)
{
    record("Cmds_SetBaseDbgPath|" + text(path));
}

STUB_EXPORT void Cmds_SetLogFile(const char16_t* path)
{
    record("Cmds_SetLogFile|" + text(path));
}

STUB_EXPORT void Cmds_DoTest()
{
    record("Cmds_DoTest");
}

#ifndef CMDS_STUB_PARTIAL
STUB_EXPORT std::int32_t Cmds_GetPrtFirmwareLastOutputInfo(const char16_t* address, const char16_t* modelCode,
                                                           char16_t* text1, char16_t* text2, char16_t* text3,
                                                           char16_t* text4, char16_t* longText)
{
    // Both inputs are read over their full fixed size, so the caller has to pass complete buffers
    // here too.
    record("Cmds_GetPrtFirmwareLastOutputInfo|" + fixedIn(address, kCmdsTextChars) + "|" +
           fixedIn(modelCode, kCmdsTextChars));
    // $CMDS_STUB_FW: "fail" makes the service fail; "<version>|<link>" is the answer to give.
    std::string version = "V1.2.3";
    std::string link = "https://example.invalid/fw.bin";
    // An unset or empty variable keeps the two default answers above.
    if (const char* fw = std::getenv("CMDS_STUB_FW"); fw != nullptr && *fw != '\0') {
        const std::string answer = fw;
        // On failure none of the five out buffers is written, so the caller must look at the
        // result before using them.
        if (answer == "fail")
            return 0;
        // "V2.0.0|fw" gives version "V2.0.0" and link "fw". Without a bar the whole text is the
        // version and the link is empty.
        const std::size_t bar = answer.find('|');
        version = answer.substr(0, bar);
        link = bar == std::string::npos ? std::string() : answer.substr(bar + 1);
    }
    put(text1, kCmdsTextChars, version.c_str());
    put(text2, kCmdsTextChars, "second");
    put(text3, kCmdsTextChars, "third");
    put(text4, kCmdsTextChars, link.c_str());
    // This buffer has its own, separate size constant; in overflow mode put() fills exactly that
    // many elements.
    put(longText, kCmdsLongTextChars, "long text");
    return 1;
}

// "9999030101" and "5636759874" are permitted (1); every other number answers 2 (not permitted).
STUB_EXPORT std::int32_t Cmds_GetPermissionByNo(const char16_t* number, std::uint8_t* flag, char16_t* out)
{
    const std::string n = fixedIn(number, kCmdsTextChars);
    // The flag is read before it is overwritten, so the caller must set it beforehand. Flag and
    // text are the same for permitted and refused numbers; only the return value tells them apart.
    record("Cmds_GetPermissionByNo|" + n + "|" + num(*flag));
    *flag = 1;
    put(out, kCmdsTextChars, "permission");
    // $CMDS_STUB_DENY: comma-separated numbers that are not permitted.
    if (const char* deny = std::getenv("CMDS_STUB_DENY"); deny != nullptr) {
        // Commas around both sides make only whole numbers match: with "12,34" the list is
        // ",12,34,", in which ",1," is not found. Spaces in the list would count as part of a
        // number. A match here wins over the two permitted numbers below.
        const std::string denied = std::string(",") + deny + ",";
        if (denied.find("," + n + ",") != std::string::npos)
            return 2;
    }
    return (n == "9999030101" || n == "5636759874") ? 1 : 2;
}
#endif

// Each registration records whether a callback came; the port-state callback is also tried once.
STUB_EXPORT void Cmds_RegIoIsPortOpen(TCmdsIoIsPortOpen cb)
{
    // The callback runs before the line is written, and its answer becomes part of that line. A
    // null pointer is accepted and logged as such.
    record("Cmds_RegIoIsPortOpen|" + (cb ? "cb=" + num(cb()) : std::string("null")));
}

STUB_EXPORT void Cmds_RegIoOpenPort(TCmdsIoOpenPort cb)
{
    // Only the presence of the callback is logged. The pointer is not kept, here or in the other
    // port registrations, so the stub cannot call it later.
    record(std::string("Cmds_RegIoOpenPort|") + (cb ? "cb" : "null"));
}

STUB_EXPORT void Cmds_RegIoClosePort(TCmdsIoClosePort cb)
{
    record(std::string("Cmds_RegIoClosePort|") + (cb ? "cb" : "null"));
}

STUB_EXPORT void Cmds_RegIoWriteData(TCmdsIoWriteData cb)
{
    record(std::string("Cmds_RegIoWriteData|") + (cb ? "cb" : "null"));
}

STUB_EXPORT void Cmds_RegIoReadData(TCmdsIoReadData cb)
{
    record(std::string("Cmds_RegIoReadData|") + (cb ? "cb" : "null"));
}

STUB_EXPORT void Cmds_RegIoReadBuf() { record("Cmds_RegIoReadBuf"); }
STUB_EXPORT void Cmds_RegIoReadDataEOF() { record("Cmds_RegIoReadDataEOF"); }
STUB_EXPORT void Cmds_RegIoReadBufEOF() { record("Cmds_RegIoReadBufEOF"); }

STUB_EXPORT std::uint8_t Cmds_IsPortOpen()
{
    record("Cmds_IsPortOpen");
    return 1;
}

STUB_EXPORT std::uint8_t Cmds_OpenPort(std::int32_t* modeOut)
{
    // The value passed in is logged before it is replaced, so it must be initialised. Opening
    // answers 1 and closing answers 3, which lets a test see which of the two results reached the
    // caller.
    record("Cmds_OpenPort|" + num(*modeOut));
    *modeOut = 1;
    return 1;
}

STUB_EXPORT std::uint8_t Cmds_ClosePort(std::int32_t* modeOut)
{
    record("Cmds_ClosePort|" + num(*modeOut));
    *modeOut = 3;
    return 1;
}

STUB_EXPORT std::uint8_t Cmds_WriteData(const std::uint8_t* buffer, std::int32_t length)
{
    // The length goes in front as a number because the bytes follow unescaped and may themselves
    // contain separators or line ends.
    std::string line = "Cmds_WriteData|" + num(length) + "|";
    for (std::int32_t i = 0; i < length; ++i)
        line += char(buffer[i]);
    record(line);
    return 1;
}

#ifndef CMDS_STUB_PARTIAL
// Reads "OK" (as much of it as fits).
STUB_EXPORT std::uint8_t Cmds_ReadData(std::uint8_t* buffer, std::int32_t capacity, std::int32_t* count)
{
    // *count is logged as it came in, so the caller has to initialise it.
    record("Cmds_ReadData|" + num(capacity) + "|" + num(*count));
    switch (mode()) {
    case Mode::Overflow:
        // The buffer is filled exactly to its capacity and not beyond; only the reported count is
        // too large, for example 1064 for a capacity of 64.
        for (std::int32_t i = 0; i < capacity; ++i)
            buffer[i] = 'X';
        *count = capacity + 1000;
        break;
    // The buffer stays untouched here, so there is nothing valid to read behind the negative
    // count.
    case Mode::Negative:
        *count = -7;
        break;
    case Mode::Normal:
        *count = 0;
        // With capacity 1 only 'O' is stored and the count is 1; with capacity 0 nothing is
        // written and the count stays 0.
        for (const char* p = "OK"; *p != '\0' && *count < capacity; ++p)
            buffer[(*count)++] = std::uint8_t(*p);
        break;
    }
    // The result is 1 in every mode, so a caller can notice a bad count only by checking the count
    // itself.
    return 1;
}
#endif

STUB_EXPORT void Cmds_ReadBuf() { record("Cmds_ReadBuf"); }
STUB_EXPORT void Cmds_ReadDataEOF() { record("Cmds_ReadDataEOF"); }
STUB_EXPORT void Cmds_ReadBufEOF() { record("Cmds_ReadBufEOF"); }

// The font-library task: with $CMDS_STUB_FONTLIB set ("events", "fail" or "badvalue") the download entry
// starts a thread of its own that reports a short download through the registered event sink, as the
// real library does from its own task; the stop entry ends and joins it (so does unloading). With "refuse"
// the download entry answers 0 and starts nothing.
namespace {
// Set by Cmds_RegCommunicationED and read when a download starts. It sits outside the
// partial-build guard because the registration entry exists in both builds.
TCmdsCommunicationED g_eventSink = nullptr;
}  // namespace

#ifndef CMDS_STUB_PARTIAL
namespace {
// Holds the one background thread and its stop request. The flag is atomic because the thread
// reads it while another thread sets it.
struct FontLibTask {
    std::thread thread;
    std::atomic<bool> stop{false};
    void join()
    {
        // The request must come before the join, otherwise join() would wait for the whole
        // download to play out.
        stop = true;
        // False when no task was started or it was already joined; calling join() then would
        // throw.
        if (thread.joinable())
            thread.join();
        // Cleared only after the thread has ended, so that the next task does not stop at its
        // first pause.
        stop = false;
    }
    // Destroying a std::thread that is still joinable ends the process, and a thread left running
    // after the unload would execute code that is gone.
    ~FontLibTask() { join(); }
};
FontLibTask g_fontLibTask;

// One event of kind 2 carrying a message of kind 1.
void sendFontLibMsg(TCmdsCommunicationED cb, std::int32_t subKind, const char* text, const char* info1,
                    const char* info2 = "", const char* info3 = "", const char* info4 = "")
{
    // The sink takes addresses as integers, so each pointer is converted first.
    const auto p = [](const void* v) { return reinterpret_cast<std::intptr_t>(v); };
    // These numbers and the lengths below are locals passed by address. They are valid only during
    // the call, so a sink that needs them later must copy them.
    std::int32_t kind = 1, value = 0, empty = 0;
    std::int32_t l0 = std::int32_t(std::strlen(text)), l1 = std::int32_t(std::strlen(info1)),
                 l2 = std::int32_t(std::strlen(info2)), l3 = std::int32_t(std::strlen(info3)),
                 l4 = std::int32_t(std::strlen(info4));
    // Each text travels as its address, the address of its length and a 0. Info texts that were
    // not given, and the last two places, are empty strings of length 0 rather than null pointers.
    cb(p(text), p(&l0), 0, 0, 0, 0, 2, p(&kind), p(&subKind), p(&value), p(&value), p(info1), p(&l1), 0,
       p(info2), p(&l2), 0, p(info3), p(&l3), 0, p(info4), p(&l4), 0, p(""), p(&empty), 0, p(""), p(&empty), 0);
}

// Both arguments are copies held by the thread. A later registration does not redirect a running
// task, and the text does not depend on the environment staying unchanged.
void runFontLibTask(TCmdsCommunicationED cb, std::string how)
{
    const auto pause = [] {
        // Spaces the events out and reports whether to go on. A stop request is noticed only after
        // such a pause, so events sent between two pauses still go out together.
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
        return !g_fontLibTask.stop.load();
    };
    sendFontLibMsg(cb, 4, "", "OpenPortState:1");
    if (!pause())
        return;
    // "badvalue" puts a word where the number belongs, to exercise the receiver's parsing; the
    // rest of the sequence then runs as usual.
    sendFontLibMsg(cb, 3, "", how == "badvalue" ? "proA.Max:three" : "proA.Max:3");
    sendFontLibMsg(cb, 3, "", "proA.Visible:1");
    for (int i = 0; i < 3; ++i) {
        if (!pause())
            return;
        // The index counts from 0 while the size counts finished packages: the last round reports
        // index 2 and 3 * 1024 = 3072 bytes, equal to TotalSize.
        const std::string idx = "CurrPkgIdx:" + std::to_string(i);
        const std::string done = "DownedSizeNum:" + std::to_string((i + 1) * 1024);
        sendFontLibMsg(cb, 2, "", "TotalPackage:3", idx.c_str(), "TotalSize:3072", done.c_str());
    }
    if (!pause())
        return;
    if (how == "fail") {
        // The failing task ends with this message and sends no ThdFinished, unlike the successful
        // one.
        sendFontLibMsg(cb, 4, "", "DownResState:0");
        return;
    }
    sendFontLibMsg(cb, 4, "", "DownResState_2:1", "Res_DownSeconds:12");
    sendFontLibMsg(cb, 4, "", "ThdFinished:1");
}
}  // namespace
#endif

#ifndef CMDS_STUB_PARTIAL
// Starts nothing; answers the task identifier "task-7".
STUB_EXPORT std::uint8_t Cmds_PrtDown_FontLib_font_download(const char16_t* fileName, char16_t* outText,
                                                            std::int32_t* outValue, std::uint8_t* taskId,
                                                            std::int32_t* taskIdCount)
{
    // *outValue and *taskIdCount are logged before they are replaced, so both must be set by the
    // caller.
    record("Cmds_PrtDown_FontLib_font_download|" + fixedIn(fileName, kCmdsTextChars) + "|" + num(*outValue) +
           "|" + num(*taskIdCount));
    if (const char* how = std::getenv("CMDS_STUB_FONTLIB"); how != nullptr && std::strcmp(how, "refuse") == 0) {
        // A refusal fills only the text; value, task identifier and count keep what the caller had
        // put there.
        put(outText, kCmdsTextChars, "refused");
        return 0;  // no task, no events
    }
    put(outText, kCmdsTextChars, "started");
    *outValue = 5;
    // Without a registered sink no thread is started, yet the call still succeeds. Any value other
    // than "fail", "badvalue" and "refuse" plays the full successful sequence.
    if (const char* how = std::getenv("CMDS_STUB_FONTLIB"); how != nullptr && g_eventSink != nullptr) {
        // An earlier task is ended first, since assigning to a std::thread that is still joinable
        // would end the process.
        g_fontLibTask.join();
        g_fontLibTask.thread = std::thread(runFontLibTask, g_eventSink, std::string(how));
    }
    switch (mode()) {
    case Mode::Overflow:
        // Fills the identifier buffer exactly; the count reported with it is what exceeds the
        // buffer.
        for (int i = 0; i < kCmdsTaskIdBytes; ++i)
            taskId[i] = 'T';
        *taskIdCount = 100000;
        break;
    case Mode::Negative:
        *taskIdCount = -1;
        break;
    case Mode::Normal:
        // Six bytes without a terminating zero, so the count is the only mark of where the
        // identifier ends.
        std::memcpy(taskId, "task-7", 6);
        *taskIdCount = 6;
        break;
    }
    return 1;
}
#endif

STUB_EXPORT std::uint8_t Cmds_PrtDown_FontLib_font_download__Stop(const char16_t* taskId)
{
    // The identifier is only logged, not compared: whichever task is running is stopped, and the
    // answer is 1 even if there is none.
    record("Cmds_PrtDown_FontLib_font_download__Stop|" + fixedIn(taskId, kCmdsTextChars));
#ifndef CMDS_STUB_PARTIAL
    // Returns once the thread has ended, so that task sends no event afterwards. The sink must not
    // call this entry from the task's own thread, because a thread cannot join itself.
    g_fontLibTask.join();
#endif
    return 1;
}

// Records the registration and sends one event of kind 2 through the sink, to show the pointer works.
STUB_EXPORT void Cmds_RegCommunicationED(TCmdsCommunicationED cb)
{
    // Stored before the null check, so registering null also clears the sink and later downloads
    // start no thread.
    g_eventSink = cb;
    if (cb == nullptr) {
        record("Cmds_RegCommunicationED|null");
        return;
    }
    const char first[] = "progress";
    // 8 is the length of "progress" without its zero. The kinds and values differ from one
    // another, so arguments that arrive in the wrong order can be told apart.
    std::int32_t firstLen = 8, kind = 1, subKind = 2, value1 = 3, value2 = 4, emptyLen = 0;
    const auto p = [](const void* v) { return reinterpret_cast<std::intptr_t>(v); };
    // The sink is called before the registration returns and on the caller's thread, so whatever
    // it uses must be ready beforehand.
    const std::int32_t r = cb(p(first), p(&firstLen), 0, 0, 0, 0, 2, p(&kind), p(&subKind), p(&value1),
                              p(&value2), p(""), p(&emptyLen), 0, p(""), p(&emptyLen), 0, p(""), p(&emptyLen),
                              0, p(""), p(&emptyLen), 0, p(""), p(&emptyLen), 0, p(""), p(&emptyLen), 0);
    // Written after the event, so the line can carry the sink's return value; anything the sink
    // makes the stub log comes before it.
    record("Cmds_RegCommunicationED|cb=" + num(r));
}

// Every exported entry has exactly the type the program binds it with.
#define STUB_SAME_TYPE(entry, type) static_assert(std::is_same_v<decltype(&entry), type>, #entry)
// A signature that drifts from the header fails to compile here. Calling an entry through a
// pointer of the wrong type would otherwise show up only at run time, as undefined behaviour.
STUB_SAME_TYPE(CmdsInit, TCmdsInitFn);
STUB_SAME_TYPE(Cmn_GetHexadecimalStrNum, TCmnGetHexadecimalStrNumFn);
STUB_SAME_TYPE(Cmn_HexadecimalStrToBytes, TCmnHexadecimalStrToBytesFn);
STUB_SAME_TYPE(Cmn_BytesToStrByCharUntilZero, TCmnBytesToStrByCharUntilZeroFn);
STUB_SAME_TYPE(Cmds_SetPrinterDefName, TCmdsSetTextFn);
STUB_SAME_TYPE(Cmds_SetToolType, TCmdsSetTextFn);
STUB_SAME_TYPE(Cmds_TrySetAppToReady, TCmdsVoidFn);
STUB_SAME_TYPE(Cmds_GetAppIsReady, TCmdsGetByteFn);
STUB_SAME_TYPE(Cmds_SetIsDebug, TCmdsSetIsDebugFn);
STUB_SAME_TYPE(Cmds_SetBaseDbgPath, TCmdsSetTextFn);
STUB_SAME_TYPE(Cmds_RegIoIsPortOpen, TCmdsRegIoIsPortOpenFn);
STUB_SAME_TYPE(Cmds_RegIoOpenPort, TCmdsRegIoOpenPortFn);
STUB_SAME_TYPE(Cmds_RegIoClosePort, TCmdsRegIoClosePortFn);
STUB_SAME_TYPE(Cmds_RegIoWriteData, TCmdsRegIoWriteDataFn);
STUB_SAME_TYPE(Cmds_RegIoReadData, TCmdsRegIoReadDataFn);
STUB_SAME_TYPE(Cmds_IsPortOpen, TCmdsGetByteFn);
STUB_SAME_TYPE(Cmds_OpenPort, TCmdsPortModeFn);
STUB_SAME_TYPE(Cmds_ClosePort, TCmdsPortModeFn);
STUB_SAME_TYPE(Cmds_WriteData, TCmdsWriteDataFn);
STUB_SAME_TYPE(Cmds_PrtDown_FontLib_font_download__Stop, TCmdsFontDownloadStopFn);
STUB_SAME_TYPE(Cmds_RegCommunicationED, TCmdsRegCommunicationEDFn);
#ifndef CMDS_STUB_PARTIAL
// These entries do not exist in the partial build, so their checks need the same guard as their
// definitions.
STUB_SAME_TYPE(CmdsUnInit, TCmdsUnInitFn);
STUB_SAME_TYPE(Cmds_SetOemCo, TCmdsSetTextFn);
STUB_SAME_TYPE(Cmds_TransformPrtName, TCmdsTransformPrtNameFn);
STUB_SAME_TYPE(Cmds_GetPrtFirmwareLastOutputInfo, TCmdsGetPrtFirmwareLastOutputInfoFn);
STUB_SAME_TYPE(Cmds_GetPermissionByNo, TCmdsGetPermissionByNoFn);
STUB_SAME_TYPE(Cmds_ReadData, TCmdsReadDataFn);
STUB_SAME_TYPE(Cmds_PrtDown_FontLib_font_download, TCmdsFontDownloadFn);
#endif
