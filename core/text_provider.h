// Lookup of language texts by key, and the one clean-up every language text gets before anyone uses it.
#pragma once

#include <QString>
#include <functional>
#include <initializer_list>

namespace core {

// The language files frame some texts with the character "1" so that their blanks survive editing:
// "Lang_Word_Space" is stored as "1 1" (one blank) and the tool-bar words as "1  Fonts  1" (the word with
// its padding). Every lookup of a language text passes through here, so that no caller ever sees the
// markers: for those keys every "1" is removed; every other text is returned as it stands.
QString FinishedLangText(const QString& key, QString text);
// Whether `key` is one of the keys whose texts carry the "1" markers.
bool IsMarkedLangKey(const QString& key);

// Language words put together into one message: where the text so far already ends with a blank, the
// blanks a piece starts with are dropped, so "Download " + " " + "succeeded" reads "Download succeeded".
QString JoinWords(std::initializer_list<QString> pieces);

// Reads `key` of `section` from the language file at `path` and finishes it; a missing file, section or
// key gives an empty text.
QString ReadLangFileText(const QString& path, const QString& section, const QString& key);

// Text of a language-file key in the current language, finished; empty when the key is missing or when no
// provider is installed yet. The language object installs itself as the provider when it is created.
QString langText(const QString& key);
// The provider answers the text as its source holds it; langText finishes whatever it answers.
void setLangTextProvider(std::function<QString(const QString& key)> provider);

}  // namespace core
