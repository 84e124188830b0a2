// The ids of the shipped language files ("2052" for UtilityLanguage_2052.ini), for tests run once per language.
#pragma once

#include <QDir>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

inline std::vector<std::string> languagesWithAFile()
{
    std::vector<std::string> ids;
    const QDir resources(QStringLiteral(PU_SOURCE_DIR "/resources"));
    for (const QString& name : resources.entryList({QStringLiteral("UtilityLanguage_*.ini")}, QDir::Files, QDir::Name))
        ids.push_back(name.mid(16, name.size() - 16 - 4).toStdString());
    return ids;
}

// The language of a shipped file's id in words, for test-case names ("English" for "1033"); empty for an id
// of no shipped language.
inline std::string languageName(std::string_view id)
{
    static const std::pair<std::string_view, const char*> names[] = {
        {"2052", "SimplifiedChinese"}, {"1033", "English"},    {"1028", "TraditionalChinese"}, {"1034", "Spanish"},
        {"1049", "Russian"},           {"1046", "Portuguese"}, {"1041", "Japanese"},           {"1036", "French"},
    };
    for (const auto& [known, name] : names)
        if (id == known)
            return name;
    return {};
}

// A case run once per language file, named by the language and the id ("English_1033", "Language_<id>").
inline std::string languageCaseName(const testing::TestParamInfo<std::string>& info)
{
    const std::string name = languageName(info.param);
    return (name.empty() ? std::string("Language") : name) + "_" + info.param;
}
