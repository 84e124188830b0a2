// Table of the text fields of the language object: which key fills which field, and by which path.
#pragma once

#include <QString>

#include <cstdint>
#include <span>

class TConstLangV;

// Where a key is read from: always the ini files, or the language library when it is bound.
enum class TextSource : std::uint8_t { Ini, Library };

// What a field does with its text beyond the clean-up every lookup applies (core::FinishedLangText).
enum class TextFix : std::uint8_t {
    None,
    Trim, // blanks trimmed at both ends (the field holds the bare word, without the tool bar's padding)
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
