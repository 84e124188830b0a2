// Printer side of the files stored on the printer: the lists of pictures, templates, automatic templates and fonts, and their delete and print commands.
#pragma once

#include "sim_parser.h"

#include <QByteArray>
#include <QList>
#include <optional>

namespace sim {

class ModelStore;

// One print command as the printer took it.
struct PrintedFile {
    QByteArray type;      // "bitmaps", "labels", "autoform", "fonts"
    QByteArray name;      // as the command named it
    bool stored = false;  // the name was in the list of its type
};

// Switches and records of the stored files; the switches hold until changed.
struct StoredFileRules {
    QList<QByteArray> refuseDelete;  // names whose delete is answered "NO"; they stay stored
    bool silentDeletes = false;      // deletes are carried out but never answered
    QList<PrintedFile> printed;      // every print command, in order
    QList<QByteArray> deleted;       // every name a delete removed, in order
};

// What the printer does with one unit of the stored files.
struct StoredFileAnswer {
    bool taken = false;               // false: not a stored-file command; the store answers it
    std::optional<QByteArray> reply;  // nullopt: say nothing
};

// The list words whose getval replies are the stored names: "bitmaps", "labels", "autoform", "fonts".
// A list is kept as its reply: names separated by commas; an empty list is one NUL byte (a printer that
// holds nothing still answers). On generation 2 font names carry their storage prefix "R_" or "E_";
// template names carry the command set before ".prn" ("form.zpl.prn").
bool isStoredListWord(const QByteArray& word);
// The names of a list (an empty list gives none).
QList<QByteArray> storedNames(const ModelStore& store, const QByteArray& type);
// Replaces a list; no names makes the empty list.
void setStoredNames(ModelStore& store, const QByteArray& type, const QList<QByteArray>& names);
// Adds a name at the end of its list unless it is there already (a download of a file of that name).
void addStoredName(ModelStore& store, const QByteArray& type, const QByteArray& name);
// Removes the first equal name; false when the list does not hold it.
bool removeStoredName(ModelStore& store, const QByteArray& type, const QByteArray& name);

// do "delete" <type> "<name>": removes the name and answers "OK"; a name the list does not hold, or one
// of refuseDelete, is answered "NO". do "print" <type> "<name>" is recorded and not answered.
// do "fs_fatfs_format_disk" empties every list and is not answered. Other units are not taken.
StoredFileAnswer answerStoredFileDo(ModelStore& store, StoredFileRules& rules, const Unit& unit);

}  // namespace sim
