// Table of the text fields of the language object: which key fills which field, and by which path.
#pragma once

#include <QString>

#include <cstdint>
#include <span>

class TConstLangV;

// Where a key is read from: always the ini files, or the language library when it is bound.
enum class TextSource : std::uint8_t { Ini, Library };

// Clean-up applied to a text as it is loaded.
enum class TextFix : std::uint8_t {
    None,
    DropOnes,     // every character "1" removed (padding markers around a word)
    DropOnesTrim, // every "1" removed, then blanks trimmed at both ends
};

struct LangTextField {
    const char16_t* key;
    QString TConstLangV::*field;
    TextSource source = TextSource::Ini;
    TextFix fix = TextFix::None;
    QString TConstLangV::*copyTo = nullptr; // a second field that receives the same text
};

// Every text field in load order: the named keys, the brand keys, the numbered keys.
std::span<const LangTextField> LangTextFields();
