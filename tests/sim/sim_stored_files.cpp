// Printer side of the files stored on the printer: the lists of pictures, templates, automatic templates and fonts, and their delete and print commands.
#include "sim_stored_files.h"

#include "sim_store.h"

namespace sim {
namespace {

// The list words, in the order of the command vocabulary.
constexpr const char* kListWords[] = {"fonts", "bitmaps", "labels", "autoform"};

// The reply of an empty list: a printer that holds nothing still answers, with the end of a text.
const QByteArray& emptyListReply()
{
    static const QByteArray reply(1, '\0');
    return reply;
}

const QByteArray kAccepted("OK");
const QByteArray kRefused("NO");

}  // namespace

bool isStoredListWord(const QByteArray& word)
{
    for (const char* w : kListWords) {
        if (word == w)
            return true;
    }
    return false;
}

QList<QByteArray> storedNames(const ModelStore& store, const QByteArray& type)
{
    QByteArray value = store.word(type).value_or(QByteArray());
    while (value.endsWith('\0'))
        value.chop(1);
    if (value.isEmpty())
        return {};
    return value.split(',');
}

void setStoredNames(ModelStore& store, const QByteArray& type, const QList<QByteArray>& names)
{
    store.setWord(type, names.isEmpty() ? emptyListReply() : names.join(','));
}

void addStoredName(ModelStore& store, const QByteArray& type, const QByteArray& name)
{
    QList<QByteArray> names = storedNames(store, type);
    if (names.contains(name))
        return;
    names.append(name);
    setStoredNames(store, type, names);
}

bool removeStoredName(ModelStore& store, const QByteArray& type, const QByteArray& name)
{
    QList<QByteArray> names = storedNames(store, type);
    const qsizetype at = names.indexOf(name);
    if (at < 0)
        return false;
    names.removeAt(at);
    setStoredNames(store, type, names);
    return true;
}

StoredFileAnswer answerStoredFileDo(ModelStore& store, StoredFileRules& rules, const Unit& unit)
{
    StoredFileAnswer answer;
    // Formatting the printer's disk removes every stored file and says nothing.
    if (unit.kind == UnitKind::Text && unit.verb == "do" && unit.words.size() == 1 &&
        unit.words[0] == "fs_fatfs_format_disk") {
        answer.taken = true;
        for (const char* type : kListWords)
            setStoredNames(store, type, {});
        return answer;
    }
    if (unit.kind != UnitKind::Text || unit.verb != "do" || unit.words.size() != 3 ||
        !isStoredListWord(unit.words[1]))
        return answer;
    const QByteArray& action = unit.words[0];
    const QByteArray& type = unit.words[1];
    const QByteArray& name = unit.words[2];
    if (action == "print") {
        answer.taken = true;
        rules.printed.append({.type = type, .name = name, .stored = storedNames(store, type).contains(name)});
        return answer;
    }
    if (action == "delete") {
        answer.taken = true;
        bool removed = false;
        if (!rules.refuseDelete.contains(name))
            removed = removeStoredName(store, type, name);
        if (removed)
            rules.deleted.append(name);
        if (!rules.silentDeletes)
            answer.reply = removed ? kAccepted : kRefused;
    }
    return answer;
}

}  // namespace sim
