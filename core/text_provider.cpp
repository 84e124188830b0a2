// Lookup of language texts by key, and the one clean-up every language text gets before anyone uses it.
#include "core/text_provider.h"

#include "platform/ini_file.h"

#include <algorithm>
#include <iterator>
#include <mutex>

namespace core {
namespace {
std::mutex g_mutex;
std::function<QString(const QString&)> g_provider;

// The keys whose texts the language files frame with "1" markers, in file order.
constexpr const char* kMarkedKeys[] = {
    "Lang_Word_Space", "btnT_Config", "btnT_Fonts",       "btnT_Files",
    "btnT_Test",       "btnT_CT",     "btnT_DFU",         "btnT_DownFontLib",
    "btnT_System",
};
}  // namespace

bool IsMarkedLangKey(const QString& key)
{
    return std::any_of(std::begin(kMarkedKeys), std::end(kMarkedKeys),
                       [&key](const char* marked) { return key == QLatin1String(marked); });
}

QString FinishedLangText(const QString& key, QString text)
{
    if (IsMarkedLangKey(key))
        text.remove(QLatin1Char('1'));
    return text;
}

QString ReadLangFileText(const QString& path, const QString& section, const QString& key)
{
    return FinishedLangText(key, platform::IniFile(path).readString(section, key, QString()));
}

QString langText(const QString& key)
{
    std::function<QString(const QString&)> p;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        p = g_provider;
    }
    return p ? FinishedLangText(key, p(key)) : QString();
}

void setLangTextProvider(std::function<QString(const QString& key)> provider)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_provider = std::move(provider);
}

QString JoinWords(std::initializer_list<QString> pieces)
{
    QString out;
    for (const QString& piece : pieces) {
        qsizetype skip = 0;
        if (out.isEmpty() || out.back().isSpace()) {
            while (skip < piece.size() && piece.at(skip) == QLatin1Char(' '))
                ++skip;
            if (out.isEmpty())
                skip = 0;  // a message keeps what it starts with
        }
        out += QStringView(piece).mid(skip);
    }
    return out;
}

}  // namespace core
