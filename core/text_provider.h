// Lookup of language texts by key for code that sits below the language singleton.
#pragma once

#include <QString>
#include <functional>

namespace core {

// Text of a language-file key in the current language; empty when the key is missing or when no
// provider is installed yet. The language object installs itself as the provider when it is created.
QString langText(const QString& key);
void setLangTextProvider(std::function<QString(const QString& key)> provider);

}  // namespace core
