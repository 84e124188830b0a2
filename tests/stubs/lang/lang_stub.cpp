// Stand-in language library for tests: answers "DLL:" + key and records what the program told it.
//
// $LANG_STUB_MODE "overflow" makes LangReadIni fill the whole text buffer without a terminating zero.
// Built twice: with LANG_STUB_PARTIAL the entries LangReadIni and LangSetLanguageFN_FullName are left
// out. Tests open the same file themselves and read the record through the LangStub_ entries.
#include "core/lang_library_abi.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#define STUB_EXPORT extern "C" __attribute__((visibility("default")))

namespace
{

struct Record {
    std::mutex mutex;
    int initCalls = 0;
    int unInitCalls = 0;
    int readCalls = 0;
    std::u16string languageId;
    std::u16string fullName;
    std::u16string lastFile;
    std::u16string lastSection;
};

Record& record()
{
    static Record r;
    return r;
}

std::u16string fromZ(const char16_t* text)
{
    return text != nullptr ? std::u16string(text) : std::u16string();
}

// Copies into out (chars elements), cut to fit and terminated.
void toBuffer(const std::u16string& text, char16_t* out, std::int32_t chars)
{
    if (out == nullptr || chars <= 0)
        return;
    const std::size_t n = std::min<std::size_t>(text.size(), static_cast<std::size_t>(chars - 1));
    std::memcpy(out, text.data(), n * sizeof(char16_t));
    out[n] = 0;
}

} // namespace

STUB_EXPORT void LangInit()
{
    std::lock_guard<std::mutex> lock(record().mutex);
    ++record().initCalls;
}

STUB_EXPORT void LangUnInit()
{
    std::lock_guard<std::mutex> lock(record().mutex);
    ++record().unInitCalls;
}

STUB_EXPORT void LangSetLanguageID(const char16_t* languageId)
{
    std::lock_guard<std::mutex> lock(record().mutex);
    record().languageId = fromZ(languageId);
}

STUB_EXPORT std::int32_t LangGet(const char16_t* key, char16_t* out, std::int32_t outChars)
{
    toBuffer(u"GET:" + fromZ(key), out, outChars);
    return 1;
}

#ifndef LANG_STUB_PARTIAL
namespace
{
bool overflowMode()
{
    const char* m = std::getenv("LANG_STUB_MODE");
    return m != nullptr && std::strcmp(m, "overflow") == 0;
}
} // namespace

STUB_EXPORT void LangSetLanguageFN_FullName(const char16_t* fullPath)
{
    std::lock_guard<std::mutex> lock(record().mutex);
    record().fullName = fromZ(fullPath);
}

STUB_EXPORT std::int32_t LangReadIni(const char16_t* file, const char16_t* section, const char16_t* key,
                                     char16_t* out, std::int32_t outChars)
{
    {
        std::lock_guard<std::mutex> lock(record().mutex);
        ++record().readCalls;
        record().lastFile = fromZ(file);
        record().lastSection = fromZ(section);
    }
    if (overflowMode()) {
        for (std::int32_t i = 0; i < outChars; ++i)
            out[i] = u'X';
        return 1;
    }
    toBuffer(u"DLL:" + fromZ(key), out, outChars);
    return 1;
}
#endif

// ---- Record for the tests ----

STUB_EXPORT void LangStub_Reset()
{
    Record& r = record();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.initCalls = r.unInitCalls = r.readCalls = 0;
    r.languageId.clear();
    r.fullName.clear();
    r.lastFile.clear();
    r.lastSection.clear();
}

// what: 0 LangInit calls, 1 LangUnInit calls, 2 LangReadIni calls.
STUB_EXPORT std::int32_t LangStub_Count(std::int32_t what)
{
    Record& r = record();
    std::lock_guard<std::mutex> lock(r.mutex);
    switch (what) {
    case 0:
        return r.initCalls;
    case 1:
        return r.unInitCalls;
    case 2:
        return r.readCalls;
    default:
        return -1;
    }
}

// what: 0 the language id, 1 the full file name, 2 the file and 3 the section of the last LangReadIni.
STUB_EXPORT void LangStub_Text(std::int32_t what, char16_t* out, std::int32_t outChars)
{
    Record& r = record();
    std::lock_guard<std::mutex> lock(r.mutex);
    const std::u16string* texts[] = {&r.languageId, &r.fullName, &r.lastFile, &r.lastSection};
    toBuffer(what >= 0 && what < 4 ? *texts[what] : std::u16string(), out, outChars);
}
