// The ids of the shipped language files ("2052" for UtilityLanguage_2052.ini), for tests run once per language.
#pragma once

#include <QDir>
#include <QString>
#include <QStringList>

#include <string>
#include <vector>

inline std::vector<std::string> languagesWithAFile()
{
    std::vector<std::string> ids;
    const QDir resources(QStringLiteral(PU_SOURCE_DIR "/resources"));
    for (const QString& name : resources.entryList({QStringLiteral("UtilityLanguage_*.ini")}, QDir::Files, QDir::Name))
        ids.push_back(name.mid(16, name.size() - 16 - 4).toStdString());
    return ids;
}
