// Lookup of language texts by key for code that sits below the language singleton.
#include "core/text_provider.h"

#include <mutex>

namespace core {
namespace {
std::mutex g_mutex;
std::function<QString(const QString&)> g_provider;
}  // namespace

QString langText(const QString& key)
{
    std::function<QString(const QString&)> p;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        p = g_provider;
    }
    return p ? p(key) : QString();
}

void setLangTextProvider(std::function<QString(const QString& key)> provider)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_provider = std::move(provider);
}

}  // namespace core
