// Binary interface of the optional language library: entry types and the text buffer size (no Qt).
#pragma once

#include <cstdint>

// Texts cross the interface as zero-terminated UTF-16. The text buffer of LangReadIni holds
// kLangTextChars elements, the terminating zero included, so a text has at most 254 characters.
inline constexpr int kLangTextChars = 255;

// Relative to the program folder.
inline constexpr char kLangLibraryRelPath[] = "PrtDll/PrtLangDll.so";

extern "C" {

using TLangInitFn = void (*)();
using TLangUnInitFn = void (*)();
// The current language id as decimal text ("2052").
using TLangSetLanguageIDFn = void (*)(const char16_t* languageId);
// Full path of the language file of the current language.
using TLangSetLanguageFNFullNameFn = void (*)(const char16_t* fullPath);
// Bound for completeness; the program never calls it.
using TLangGetFn = std::int32_t (*)(const char16_t* key, char16_t* out, std::int32_t outChars);
// Fills `out` (outChars elements) with the text of `key` for the language `section` of the language
// file named `file` (the base file name, not a path); an empty text when the key is unknown. The
// result is not used by the program.
using TLangReadIniFn = std::int32_t (*)(const char16_t* file, const char16_t* section, const char16_t* key,
                                        char16_t* out, std::int32_t outChars);

} // extern "C"
