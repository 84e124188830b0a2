// Code pages the printer offers for text, as shown in the code-page combo of the other-settings page.
#pragma once

#include <iterator>

// One code page: the number the printer takes, the name shown and the printer's code-page label. The
// caption of a line is value + " : " + name + " : " + codePage; the texts are kept exactly as the
// printer's documentation spells them (some labels start "P_" where most start "CP_").
struct CodePageEntry {
    const char* value;    // code-page number sent to the printer, decimal text
    const char* name;     // language or region, or the number again where the printer gives no name
    const char* codePage; // the printer's label of the code page
};

// Ordering rule: by code-page number, ascending; the combo shows the lines in this order and the
// number is unique.
inline constexpr CodePageEntry CodePageTable[] = {
    {.value = "1", .name = "U.S.A, Standard Europe", .codePage = "CP_437"},
    {.value = "2", .name = "Katakana", .codePage = "CP_KATAKANA"},
    {.value = "3", .name = "Arabic", .codePage = "CP_720"},
    {.value = "4", .name = "Greek", .codePage = "CP_737"},
    {.value = "5", .name = "5", .codePage = "P_755"},
    {.value = "8", .name = "Baltic", .codePage = "CP_775"},
    {.value = "9", .name = "Multilingual", .codePage = "P_850"},
    {.value = "12", .name = "Turkish", .codePage = "CP_853"},
    {.value = "14", .name = "Cyrillic", .codePage = "CP_855"},
    {.value = "15", .name = "15", .codePage = "CP_856"},
    {.value = "16", .name = "Turkish", .codePage = "CP_857"},
    {.value = "17", .name = "Euro", .codePage = "CP_858"},
    {.value = "19", .name = "PORTUGUESE", .codePage = "P_860"},
    {.value = "21", .name = "Hebrew", .codePage = "CP_862"},
    {.value = "22", .name = "Canadian/French", .codePage = "P_863"},
    {.value = "23", .name = "Arabic", .codePage = "CP_864"},
    {.value = "24", .name = "Nordic", .codePage = "P_865"},
    {.value = "25", .name = "Cyrillic #2, Russian", .codePage = "P_866"},
    {.value = "36", .name = "Latin2", .codePage = "CP_1250"},
    {.value = "37", .name = "Cyrillic", .codePage = "P_1251"},
    {.value = "38", .name = "Latin", .codePage = "CP_1252"},
    {.value = "39", .name = "Greek", .codePage = "CP_1253"},
    {.value = "40", .name = "Turkish", .codePage = "CP_1254"},
    {.value = "41", .name = "Hebrew", .codePage = "CP_1255"},
    {.value = "42", .name = "Arabic", .codePage = "CP_1256"},
    {.value = "43", .name = "Baltic Rim", .codePage = "CP_1257"},
    {.value = "44", .name = "Vietnamese", .codePage = "CP_1258"},
    {.value = "62", .name = "Latin 1", .codePage = "CP_ISO8859_1"},
    {.value = "63", .name = "Latin 2", .codePage = "CP_ISO8859_2"},
    {.value = "64", .name = "Latin 3", .codePage = "CP_ISO8859_3"},
    {.value = "65", .name = "Baltic", .codePage = "CP_ISO8859_4"},
    {.value = "66", .name = "Cyrillic", .codePage = "CP_ISO8859_5"},
    {.value = "67", .name = "Arabic", .codePage = "CP_ISO8859_6"},
    {.value = "68", .name = "Greek", .codePage = "CP_ISO8859_7"},
    {.value = "69", .name = "Hebrew", .codePage = "CP_ISO8859_8"},
    {.value = "70", .name = "Turkish", .codePage = "CP_ISO8859_9"},
    {.value = "73", .name = "Latin 9", .codePage = "CP_ISO8859_15"},
    // Two blanks after the comma in both Thai names.
    {.value = "77", .name = "Thai Character Code 11,  TIS11", .codePage = "CP_THAI11"},
    {.value = "82", .name = "Thai Character Code 18,  TIS18", .codePage = "CP_THAI18"},
    {.value = "84", .name = "84", .codePage = "P_MIK"},
    {.value = "85", .name = "85", .codePage = "CP_IRAN"},
    {.value = "86", .name = "86", .codePage = "CP_IRANII"},
    {.value = "87", .name = "87", .codePage = "CP_LATVIAN"},
};

inline constexpr int CodePageCount = int(std::size(CodePageTable));
static_assert(CodePageCount == 43, "the printer offers 43 code pages");
