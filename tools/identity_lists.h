// The identity choice lists in the program folder: model, manufacturer, print-head and screen names, printer names per manufacturer.
#pragma once

#include <QString>
#include <QStringList>

namespace idlist {

// The five lists the list editor edits.
enum class ListKind {
    ModelNames,     // "PrinterList_ZHeadClose.txt", one name per line
    Manufacturers,  // "Manufacturer.txt"
    HeadMakers,     // "HeadFactory.txt"
    ScreenNames,    // "ScreenName.txt"
    PrinterNames,   // "PrinterList.ini", section = manufacturer, key "PL", names separated by ","
};

inline constexpr char kManufacturerFile[] = "Manufacturer.txt";
inline constexpr char kHeadFactoryFile[] = "HeadFactory.txt";
inline constexpr char kScreenNameFile[] = "ScreenName.txt";
inline constexpr char kPrinterListIni[] = "PrinterList.ini";
inline constexpr char kPrinterListKey[] = "PL";

// The list's file in the program folder (AppDir, else the executable's folder).
QString ListFilePath(ListKind kind);

// The lines of a line file in the printer code page; a missing file gives an empty list. With
// `skipBlankFirstLine` a first line that is empty after trimming is left out (the list editor and the
// screen-name list do this; the other combos take every line).
QStringList ReadLineFile(const QString& path, bool skipBlankFirstLine);
// Replaces the file with the items joined by CR LF (none after the last), in the printer code page,
// atomically. False (and `error`) when an item cannot be written in the code page or the file cannot
// be replaced; the old file is then unchanged.
bool WriteLineFile(const QString& path, const QStringList& items, QString* error = nullptr);

// The printer names of one manufacturer: the "PL" value of its section, split at ",".
QStringList ReadPrinterNames(const QString& iniPath, const QString& manufacturer);
bool WritePrinterNames(const QString& iniPath, const QString& manufacturer, const QStringList& names);

// Why a name cannot go into a list (None when it can): an empty name, a "," (it would split the printer
// names), "=" or "]" (they break the ini file's keys and sections), a control character (it would split
// the line files), or a character the printer code page cannot hold.
enum class NameFault { None, Empty, Comma, Equals, Bracket, ControlChar, NotInCodePage };
NameFault CheckListName(const QString& name);

// The list of a kind (the printer names of `manufacturer`); the first-blank-line rule applies as the
// list editor shows it.
QStringList ReadList(ListKind kind, const QString& manufacturer, bool skipBlankFirstLine);
bool WriteList(ListKind kind, const QString& manufacturer, const QStringList& items);

}  // namespace idlist
