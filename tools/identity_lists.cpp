// The identity choice lists in the program folder: model, manufacturer, print-head and screen names, printer names per manufacturer.
#include "tools/identity_lists.h"

#include "core/mdlGlobal.h"
#include "platform/ansi_codec.h"
#include "platform/folders.h"
#include "platform/ini_file.h"
#include "printer/mdlZumoVar.h"

#include <QFile>
#include <QLoggingCategory>
#include <QSaveFile>

// Finds, reads, checks and writes the name lists behind the identity form. ReadList and WriteList
// are the entry points and choose the format by kind: printer names are one comma-separated INI
// value per manufacturer, the other kinds are text files with one name per line in the system code
// page. CheckListName holds the rules that let a name survive both formats.
Q_LOGGING_CATEGORY(lcIdentityLists, "tools.identity.lists")

namespace idlist {

// AppDir is joined to the file name without a separator, so it must end with one. Only the
// fallback to the program's folder adds a slash where it is lacking.
QString ListFilePath(ListKind kind)
{
    QString dir = AppDir;
    if (dir.isEmpty()) {
        dir = platform::exeDir();
        if (!dir.endsWith(u'/'))
            dir += u'/';
    }
    switch (kind) {
    case ListKind::ModelNames:
        return dir + QLatin1String(kZHeadClosePrtListFileName);
    case ListKind::Manufacturers:
        return dir + QLatin1String(kManufacturerFile);
    case ListKind::HeadMakers:
        return dir + QLatin1String(kHeadFactoryFile);
    case ListKind::ScreenNames:
        return dir + QLatin1String(kScreenNameFile);
    case ListKind::PrinterNames:
        return dir + QLatin1String(kPrinterListIni);
    }
    return QString();
}

// A file that is absent, unreadable, too large or empty gives an empty list, so callers cannot
// tell these cases apart.
QStringList ReadLineFile(const QString& path, bool skipBlankFirstLine)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // The lists are a few hundred names; a larger file is not one of them.
    constexpr qint64 kMaxBytes = 4 * 1024 * 1024;
    if (f.size() > kMaxBytes) {
        qCWarning(lcIdentityLists) << "list file too large, ignored:" << path;
        return {};
    }
    const QString textAll = platform::AnsiCodec::system().decode(f.readAll());
    // Splitting an empty text would give one empty name, not an empty list.
    if (textAll.isEmpty())
        return {};
    // Example: "A\r\nB\r\n" splits into "A\r", "B\r" and "", loses the carriage returns, then the
    // empty last part, and leaves A and B.
    QStringList lines = textAll.split(u'\n');
    for (QString& l : lines) {
        if (l.endsWith(u'\r'))
            l.chop(1);
    }
    if (textAll.endsWith(u'\n'))
        lines.removeLast();  // a line break after the last line starts no further line
    if (skipBlankFirstLine && !lines.isEmpty() && lines.first().trimmed().isEmpty())
        lines.removeFirst();
    return lines;
}

bool WriteLineFile(const QString& path, const QStringList& items, QString* error)
{
    // Encoding comes before the file is opened, so one name outside the code page fails the whole
    // write and leaves the old list as it was.
    const std::optional<QByteArray> bytes = platform::AnsiCodec::system().encode(items.join(QStringLiteral("\r\n")));
    if (!bytes) {
        if (error != nullptr)
            *error = QStringLiteral("a name cannot be written in the code page");
        return false;
    }
    // QSaveFile writes to a temporary file and replaces the old one only in commit(), so a failed
    // write does not leave half a list.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(*bytes) != bytes->size() || !f.commit()) {
        if (error != nullptr)
            *error = f.errorString();
        qCWarning(lcIdentityLists) << "list file not written:" << path << f.errorString();
        return false;
    }
    return true;
}

QStringList ReadPrinterNames(const QString& iniPath, const QString& manufacturer)
{
    // The manufacturer is the INI section, so without one there is nothing to look up.
    if (manufacturer.isEmpty())
        return {};
    const QString value = platform::IniFile(iniPath).readString(manufacturer, QLatin1String(kPrinterListKey));
    QStringList names;
    for (const QString& n : value.split(u',')) {
        if (!n.trimmed().isEmpty())
            names << n;
    }
    return names;
}

bool WritePrinterNames(const QString& iniPath, const QString& manufacturer, const QStringList& names)
{
    // The manufacturer becomes a section name, so it must meet the same rules as a list name. The
    // names themselves are not checked here; the editor does that on adding.
    if (CheckListName(manufacturer) != NameFault::None)
        return false;
    return platform::IniFile(iniPath).writeString(manufacturer, QLatin1String(kPrinterListKey),
                                                  names.join(u','));
}

// Returns the first fault found, so "A,B=" reports Comma. One rule set serves all kinds: a comma
// would split a printer name in two when read back, and a line break, caught as a control
// character, would do so in a line file.
NameFault CheckListName(const QString& name)
{
    if (name.trimmed().isEmpty())
        return NameFault::Empty;
    for (QChar c : name) {
        if (c == u',')
            return NameFault::Comma;
        if (c == u'=')
            return NameFault::Equals;
        if (c == u']')
            return NameFault::Bracket;
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return NameFault::ControlChar;
    }
    if (!platform::AnsiCodec::system().canEncode(name))
        return NameFault::NotInCodePage;
    return NameFault::None;
}

// `skipBlankFirstLine` applies to line files only, and `manufacturer` to printer names only.
QStringList ReadList(ListKind kind, const QString& manufacturer, bool skipBlankFirstLine)
{
    if (kind == ListKind::PrinterNames)
        return ReadPrinterNames(ListFilePath(kind), manufacturer);
    return ReadLineFile(ListFilePath(kind), skipBlankFirstLine);
}

bool WriteList(ListKind kind, const QString& manufacturer, const QStringList& items)
{
    if (kind == ListKind::PrinterNames)
        return WritePrinterNames(ListFilePath(kind), manufacturer, items);
    return WriteLineFile(ListFilePath(kind), items);
}

}  // namespace idlist
