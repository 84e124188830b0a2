// Ini files with the Windows profile rules: case-insensitive names, first match wins, one-line atomic writes.
#pragma once

#include "platform/atomic_file.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace platform {

// One value for IniFile::writeStrings().
struct IniEntry {
    QString section;
    QString key;
    QString value;
};

// One ini file on disk. A file is parsed once and again only when it changed on disk (its size, time
// stamps or inode; a file changed in the last moments is also compared byte for byte), so a change by
// another program or another object is seen by the next call. A write is on disk when the call returns.
// A missing or unreadable file reads as empty. Writes hold a lock on the file between threads and
// between running copies of the program from reading the file to replacing it, so two writers never
// lose each other's change. A damaged file (too large, UTF-16 of odd length) is never rewritten.
class IniFile {
public:
    explicit IniFile(QString path);

    const QString& path() const { return path_; }

    // Value of the first matching key in the first matching section (names compared without case),
    // trimmed, with one pair of surrounding double or single quotes removed; when absent `def`, with its
    // trailing blanks and one pair of quotes removed as Windows does.
    QString readString(const QString& section, const QString& key, const QString& def = QString()) const;

    // Replaces the value of the first matching key; a new key goes at the end of its section, a new
    // section at the end of the file. Every other line, the encoding and the line endings are kept.
    // The file is replaced atomically (written beside, then renamed) only when every byte reached the
    // disk. False when it cannot be written; the old file then stays as it was.
    bool writeString(const QString& section, const QString& key, const QString& value);

    // The same as writeString for each entry in turn, in one replacement of the file: afterwards the file
    // reads as after those calls one by one. All or nothing: false when one entry cannot be written, and
    // the file then stays as it was. With WriteSync::ToSystem the new file is handed to the operating
    // system without waiting for the disk (see writeFileAtomically), for records written often.
    bool writeStrings(const QList<IniEntry>& entries, WriteSync sync = WriteSync::ToDisk);

    // True when the section holds the key; `cs` decides how the key name is compared.
    bool keyExists(const QString& section, const QString& key,
                   Qt::CaseSensitivity cs = Qt::CaseInsensitive) const;

    // In file order, as written; names that differ only in letter case are each listed.
    QStringList sections() const;
    QStringList keys(const QString& section) const;
    bool removeKey(const QString& section, const QString& key);  // atomic like writeString
    bool removeSection(const QString& section);                  // atomic like writeString

    // How often any ini file was parsed in this process (for tests and measurements).
    static quint64 parseCount();
    // Forgets every parsed file, so that each is read from its bytes again as in a new process (tests).
    static void forgetParsedFiles();

private:
    QString path_;
};

// The text of a whole ini file's bytes by the rules IniFile reads with: UTF-16 or UTF-8 by a byte-order
// mark, else UTF-8 when the bytes are valid UTF-8, else the system code page. `ansi` tells which of the last
// two it was. Nothing when the bytes are not text in the encoding their mark names (UTF-16 of odd length).
// A file IniFile changed keeps what it was read as (a code-page file stays no UTF-8).
std::optional<QString> decodeIniBytes(const QByteArray& bytes, bool* ansi = nullptr);

}  // namespace platform
