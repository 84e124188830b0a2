// Ini files with the Windows profile rules: case-insensitive names, first match wins, one-line atomic writes.
#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// One ini file on disk. Every call reads the file afresh and a write is on disk when the call returns;
// nothing is cached between calls. A missing or unreadable file reads as empty.
class IniFile {
public:
    explicit IniFile(QString path);

    const QString& path() const { return path_; }

    // Value of the first matching key in the first matching section (names compared without case),
    // trimmed, with one pair of surrounding double quotes removed; `def` when absent.
    QString readString(const QString& section, const QString& key, const QString& def = QString()) const;

    // Replaces the value of the first matching key; a new key goes at the end of its section, a new
    // section at the end of the file. Every other line, the encoding and the line endings are kept.
    // The file is replaced atomically (written beside, then renamed). False when it cannot be written.
    bool writeString(const QString& section, const QString& key, const QString& value);

    // True when the section holds the key; `cs` decides how the key name is compared.
    bool keyExists(const QString& section, const QString& key,
                   Qt::CaseSensitivity cs = Qt::CaseInsensitive) const;

    QStringList sections() const;                            // in file order
    QStringList keys(const QString& section) const;          // in file order, as written
    bool removeKey(const QString& section, const QString& key);  // atomic like writeString
    bool removeSection(const QString& section);                  // atomic like writeString

private:
    QString path_;
};

}  // namespace platform
