// Parameter files (*.prt) and the factory default sets (DefaultSettings.ini) without widgets: keys, writing, checking whole before loading.
#include "mainwindow/param_files.h"

#include "core/mdlFunction.h"
#include "core/text_provider.h"
#include "platform/ansi_codec.h"
#include "platform/ini_file.h"
#include "platform/secret_protection.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace
{

// ---- Reading an ini text whole ----

struct IniEntry {
    QString key;
    QString value;
    // Carried along so that a refused value can be reported with its place in the file.
    int line = 0; // 1-based
};
struct IniSection {
    QString name;
    int line = 0;
    int damagedLine = 0; // > 0: the first line of the section that is neither a key, a comment nor empty
    std::vector<IniEntry> entries;
};
struct IniText {
    std::vector<IniSection> sections;
    int damagedLine = -1; // >= 0: the file is damaged (0: as a whole, else its first damaged line)
};

// The value as the profile rules give it: trimmed, one pair of surrounding double or single quotes removed.
QString profileValue(QString value)
{
    // Blanks go before the quotes and are not trimmed again afterwards, so `" ab "` keeps its
    // inner blanks. One pair only: `"'ab'"` gives `'ab'`. The size test keeps a lone quote from
    // being taken as both ends of a pair. StoredValueText relies on exactly these rules.
    value = value.trimmed();
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    return value;
}

// A tab counts as a control character here; parseIni makes its own exception for it,
// isBlockedCharacter does not.
bool isControl(QChar c)
{
    return c.unicode() < 0x20 || c == u'\x7f' || c.category() == QChar::Other_Control;
}

// The file's lines by the profile rules. A damaged line (a control character, a header without its
// bracket, a line that is no key) is noted for the section it stands in, and for the file as a whole.
IniText parseIni(const QByteArray& bytes)
{
    IniText ini;
    if (bytes.size() > kMaxParamFileBytes) {
        ini.damagedLine = 0;
        return ini;
    }
    const std::optional<QString> decoded = platform::decodeIniBytes(bytes);
    if (!decoded) {
        ini.damagedLine = 0;
        return ini;
    }
    QString text = *decoded;
    // Only the pair is replaced: a carriage return standing alone stays in its line and makes it
    // damaged as a control character.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QStringList lines = text.split(u'\n');
    // A final line break leaves one empty item after the split. An empty text gives just that
    // item, so it ends with no lines and no damage.
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    const auto damage = [&ini](int lineNo) {
        if (ini.damagedLine < 0)
            ini.damagedLine = lineNo;
        if (!ini.sections.empty() && ini.sections.back().damagedLine == 0)
            ini.sections.back().damagedLine = lineNo;
    };
    for (int i = 0; i < lines.size(); ++i) {
        const QString& raw = lines[i];
        const int lineNo = i + 1;
        // Tested before comments are skipped, so a control character inside a comment damages the
        // file too.
        if (std::any_of(raw.cbegin(), raw.cend(), [](QChar c) { return c != u'\t' && isControl(c); })) {
            damage(lineNo);
            continue;
        }
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(u';'))
            continue;
        if (line.startsWith(u'[')) {
            // The name runs to the last ']' of the line, as the profile rules read it.
            const qsizetype close = line.lastIndexOf(u']');
            if (close < 0) {
                damage(lineNo);
                continue;
            }
            // Text after the closing bracket is ignored. A repeated name opens a second section of
            // its own, which findSection never reaches.
            ini.sections.push_back(IniSection{.name = line.mid(1, close - 1).trimmed(), .line = lineNo,
                                              .damagedLine = 0, .entries = {}});
            continue;
        }
        // The first '=' divides the line, so `a=b=c` is key `a` with value `b=c`. Position 0 means
        // an empty key, which is damage, as is a key before the first header.
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0 || ini.sections.empty()) {
            damage(lineNo);
            continue;
        }
        ini.sections.back().entries.push_back(
            IniEntry{.key = line.left(eq).trimmed(), .value = profileValue(line.mid(eq + 1)), .line = lineNo});
    }
    return ini;
}

// The first section of that name wins, whatever its case. The pointer leads into `ini`, which must
// outlive it unchanged.
const IniSection* findSection(const IniText& ini, const QString& name)
{
    for (const IniSection& s : ini.sections) {
        if (s.name.compare(name, Qt::CaseInsensitive) == 0)
            return &s;
    }
    return nullptr;
}

// Of duplicate keys the first one counts. Null means the key is absent, which callers keep apart
// from an empty value.
const IniEntry* findEntry(const IniSection& section, std::string_view key)
{
    const QString name = Latin1Text(key);
    for (const IniEntry& e : section.entries) {
        if (e.key.compare(name, Qt::CaseInsensitive) == 0)
            return &e;
    }
    return nullptr;
}

// ---- Checking a value ----

bool isBlockedCharacter(QChar c)
{
    // Stricter than parseIni: tabs, double quotes and invisible format characters are refused in a
    // value as well. Single quotes pass, which is why StoredValueText has to deal with them.
    return c == u'"' || isControl(c) || c.category() == QChar::Other_Format;
}

// ---- Writing ----

// The value of one key, after its check; nothing (with `why`) when it cannot be kept.
std::optional<QString> valueOf(const ParamFileKey& key, const ShownControl& shown, const LoadRules& rules,
                               ParamSave& why)
{
    const QString control = Latin1Text(key.control);
    // Notes the refusal and gives the empty result in one step. A password's text is kept out of
    // `detail`, so it does not travel on with the refusal.
    const auto refuse = [&](LoadRefusal r) -> std::optional<QString> {
        why.refusal = r;
        why.key = Latin1Text(key.key);
        why.detail = key.kind == FileValueKind::Password ? QString() : shown.text;
        return std::nullopt;
    };
    switch (key.kind) {
    case FileValueKind::Index:
        // Not checked: a combo without a selection is stored as -1, and readKeys turns that back
        // into no selection.
        return QString::number(shown.index);
    case FileValueKind::Text:
        if (const LoadRefusal r = CheckFileText(control, shown.text, shown, rules); r != LoadRefusal::None)
            return refuse(r);
        return shown.text;
    case FileValueKind::Password: {
        // An empty password is stored as an empty value and never reaches protectSecret.
        if (shown.text.isEmpty())
            return QString();
        // The check runs on the clear text, since the length limit applies to what the edit holds
        // and not to the longer or different protected form.
        if (const LoadRefusal r = CheckFileText(control, shown.text, shown, rules); r != LoadRefusal::None)
            return refuse(r);
        QString error;
        std::optional<QString> sealed = platform::protectSecret(shown.text, &error);
        // This failure is told by `error` while `refusal` is not set, so the text must not be
        // empty: SaveRefusalMessage would otherwise fall through to its message about a bad
        // character.
        if (!sealed)
            why.error = error.isEmpty() ? QStringLiteral("the password cannot be protected") : error;
        return sealed;
    }
    }
    return QString();
}

// The values of `keys` for the controls the window has (an absent control gives -1 or an empty text).
std::optional<std::vector<std::pair<QString, QString>>> keyValues(const std::vector<ParamFileKey>& keys,
                                                                  const ShownControls& shown,
                                                                  const LoadRules& rules, ParamSave& why)
{
    // Keeps the order of `keys`. The first value that cannot be stored discards the whole list, so
    // no caller gets half a set to write.
    std::vector<std::pair<QString, QString>> out;
    for (const ParamFileKey& key : keys) {
        const auto it = shown.constFind(Latin1Text(key.control));
        const ShownControl value = it != shown.cend() ? *it : ShownControl{};
        const std::optional<QString> text = valueOf(key, value, rules, why);
        if (!text)
            return std::nullopt;
        out.emplace_back(Latin1Text(key.key), *text);
    }
    return out;
}

std::vector<ParamFileKey> defaultKeyOrder()
{
    return {kDefaultSettingsKeys.begin(), kDefaultSettingsKeys.end()};
}

// A model name as a section name or a "_PrintMode" value: one line, no bracket that would end a header.
bool usableModelName(const QString& model)
{
    // parseIni trims section names and values, so a name with outer blanks would not read back
    // equal to the model. Blanks inside the name are allowed.
    return !model.trimmed().isEmpty() && model == model.trimmed() && !model.contains(u']') &&
           std::none_of(model.cbegin(), model.cend(), [](QChar c) { return isBlockedCharacter(c); });
}

// Decides the key order and how strict readKeys is: a default set may lack its "page2_" keys, a
// parameter file may not.
enum class FileKind { Parameter, Defaults };

// Reads the keys of one section, checking every value before returning any.
ParamLoad readKeys(const IniSection& section, FileKind kind, const ShownControls& shown, const LoadRules& rules)
{
    ParamLoad load;
    // One branch is a reference and the other a new vector, so the conditional yields a temporary;
    // binding it to a const reference keeps it alive for the whole loop.
    const std::vector<ParamFileKey>& order = kind == FileKind::Parameter ? ParamFileKeyOrder() : defaultKeyOrder();
    for (const ParamFileKey& key : order) {
        const QString control = Latin1Text(key.control);
        const QString keyName = Latin1Text(key.key);
        const auto shownIt = shown.constFind(control);
        const IniEntry* entry = findEntry(section, key.key);
        const bool pageTwo = keyName.startsWith(QLatin1String("page2_"));
        const bool cutterRetreat = keyName == QLatin1String("cmbCutterRetreat");
        // Tested before the control is looked up, so a missing key refuses the load even when the
        // window has no control for it. "cmbCutterRetreat" may be missing from both kinds of file.
        if (entry == nullptr && !cutterRetreat && !(kind == FileKind::Defaults && pageTwo)) {
            load.refusal = LoadRefusal::MissingKey;
            load.key = keyName;
            load.values.clear();
            return load;
        }
        if (shownIt == shown.cend())
            continue; // the window has no such control
        const QString value = entry != nullptr ? entry->value : QString();
        if (kind == FileKind::Defaults && pageTwo && value.isEmpty())
            continue; // the page-two keys of a default set change nothing when empty
        const auto refuse = [&](LoadRefusal why) {
            load.refusal = why;
            load.line = entry != nullptr ? entry->line : 0;
            load.key = keyName;
            load.detail = key.kind == FileValueKind::Password ? QString() : value;
            load.values.clear();
            return load;
        };
        LoadedValue loaded{.control = control, .kind = key.kind, .index = -1, .text = {}};
        switch (key.kind) {
        case FileValueKind::Index: {
            // An absent or empty key selects the first item, or nothing when the list is empty;
            // without this branch the empty text would be refused as a bad index.
            if (cutterRetreat && value.isEmpty()) {
                loaded.index = shownIt->count > 0 ? 0 : -1;
                break;
            }
            bool ok = false;
            // The whole text must be a decimal number: an empty value or `3x` refuses the load,
            // while a number out of range does not.
            const int index = value.toInt(&ok, 10);
            if (!ok)
                return refuse(LoadRefusal::BadIndex);
            // This `continue` goes on to the next key, so no value is added for the control. With
            // five items, index 7 leaves this combo alone but clears the selection of another one;
            // a negative index clears it here too.
            if (keyName == QLatin1String("_DControlCodes") && index >= shownIt->count)
                continue; // beyond the list: left as it is
            // Beyond the list: this combo shows no selection, the other keys load.
            loaded.index = index >= 0 && index < shownIt->count ? index : -1;
            break;
        }
        case FileValueKind::Password:
            // The form of the value tells whether it is protected, so both protected and clear
            // passwords load from the same key.
            if (platform::isProtectedSecret(value)) {
                const std::optional<QString> plain = platform::unprotectSecret(value);
                if (!plain) {
                    // Not a refusal: `break` leaves the switch, so the check is passed over and
                    // the password is still added, as an empty text. The key name is listed for
                    // the caller and the remaining values load.
                    load.unreadablePasswords << keyName;
                    loaded.text.clear();
                    break;
                }
                loaded.text = *plain;
            } else {
                loaded.text = value; // written in clear by an earlier version
            }
            // Checks the clear text, the same one valueOf checked on saving.
            if (const LoadRefusal why = CheckFileText(control, loaded.text, *shownIt, rules); why != LoadRefusal::None)
                return refuse(why);
            break;
        case FileValueKind::Text:
            if (const LoadRefusal why = CheckFileText(control, value, *shownIt, rules); why != LoadRefusal::None)
                return refuse(why);
            loaded.text = value;
            break;
        }
        load.values.push_back(std::move(loaded));
    }
    return load;
}

ParamLoad damaged(int line)
{
    ParamLoad load;
    load.refusal = LoadRefusal::Damaged;
    // parseIni's -1 and 0 both become 0, which LoadRefusalMessage reads as "no line to name".
    load.line = std::max(line, 0);
    return load;
}

} // namespace

const std::vector<ParamFileKey>& ParamFileKeyOrder()
{
    // Built once, on the first call. The two Bluetooth keys are held back and put in right behind
    // "page2_txt2HeatTime"; they must stand before that key in kDefaultSettingsKeys, because one
    // met later would be collected but never inserted.
    static const std::vector<ParamFileKey> order = [] {
        std::vector<ParamFileKey> keys;
        std::vector<ParamFileKey> bluetooth;
        for (const ParamFileKey& key : kDefaultSettingsKeys) {
            if (key.key == "_BTName" || key.key == "_BTPWD") {
                bluetooth.push_back(key);
                continue;
            }
            keys.push_back(key);
            if (key.key == "page2_txt2HeatTime")
                keys.insert(keys.end(), bluetooth.begin(), bluetooth.end());
        }
        return keys;
    }();
    return order;
}

// Used for saving and loading alike, so a value is held to the same rules both ways. The first
// failing test decides the answer: characters, then length, then range. Either rule may be unset
// and is then passed over, and an empty text is given to neither.
LoadRefusal CheckFileText(const QString& control, const QString& text, const ShownControl& shown,
                          const LoadRules& rules)
{
    if (std::any_of(text.cbegin(), text.cend(), [](QChar c) { return isBlockedCharacter(c); }))
        return LoadRefusal::BadCharacter;
    if (rules.text && !text.isEmpty() && !rules.text(text))
        return LoadRefusal::BadCharacter;
    // The limit itself is allowed: with a maxLength of 16, 16 characters pass and 17 are refused.
    if (text.size() > shown.maxLength)
        return LoadRefusal::TooLong;
    if (rules.range && !text.isEmpty() && !rules.range(control, text))
        return LoadRefusal::OutOfRange;
    return LoadRefusal::None;
}

// Adds quotes only where profileValue would change the text: ` ab` becomes `" ab"` and `'ab'`
// becomes `"'ab'"`, and both read back as they were. `'ab` has no matching end, so it stays bare.
QString StoredValueText(const QString& value)
{
    if (value.isEmpty())
        return value;
    const auto isQuote = [](QChar c) { return c == u'"' || c == u'\''; };
    const bool blanks = value.front().isSpace() || value.back().isSpace();
    const bool quoted = value.size() >= 2 && isQuote(value.front()) && value.back() == value.front();
    return blanks || quoted ? u'"' + value + u'"' : value;
}

std::optional<QByteArray> ParamFileText(const QString& model, bool inch, const ShownControls& shown,
                                        const LoadRules& rules, ParamSave& why)
{
    // Cleared first, so that what an earlier attempt left there cannot be reported for this one.
    why = ParamSave{};
    if (!usableModelName(model)) {
        why.refusal = LoadRefusal::BadCharacter;
        why.key = QLatin1String(kParamFileModelKey);
        why.detail = model;
        return std::nullopt;
    }
    // All values are checked before any line is put together; on failure keyValues has already
    // filled `why`.
    const auto values = keyValues(ParamFileKeyOrder(), shown, rules, why);
    if (!values)
        return std::nullopt;
    QStringList all;
    all << u'[' + QLatin1String(kParamFileSection) + u']';
    all << QLatin1String(kParamFileModelKey) + u'=' + model;
    all << QLatin1String(kParamFileUnitKey) + u'=' + (inch ? QStringLiteral("inch") : QStringLiteral("mm"));
    for (const auto& [key, value] : *values)
        all << key + u'=' + StoredValueText(value);
    // Every line, the last one included, ends in CR LF. The text is only returned; writing it to a
    // file is the caller's part.
    return (all.join(QLatin1String("\r\n")) + QLatin1String("\r\n")).toUtf8();
}

bool SaveDefaultSet(const QString& path, const QString& model, const ShownControls& shown, const LoadRules& rules,
                    ParamSave& why)
{
    why = ParamSave{};
    if (!usableModelName(model)) {
        why.refusal = LoadRefusal::BadCharacter;
        why.key = QStringLiteral("[%1]").arg(model);
        why.detail = model;
        return false;
    }
    // The values come first, so an unstorable one ends the save before the file is even opened.
    const auto values = keyValues(defaultKeyOrder(), shown, rules, why);
    if (!values)
        return false;
    // The file as it is: the model's own section must be sound, and a file in the code page takes only what
    // the code page holds. The other sections are not judged: they are never rewritten.
    QByteArray existing;
    QFile file(path);
    // A file that does not exist yet is no error: `existing` stays empty and takes the same path.
    if (file.exists()) {
        if (!file.open(QIODevice::ReadOnly)) {
            why.error = file.errorString();
            return false;
        }
        // One byte more than allowed is read, so an oversized file is recognised below without
        // being loaded whole.
        existing = file.read(kMaxParamFileBytes + 1);
        if (file.error() != QFileDevice::NoError) {
            why.error = file.errorString();
            return false;
        }
    }
    bool ansi = false;
    // Also learns whether the file is in the code page, which the check of each value below needs.
    if (existing.size() > kMaxParamFileBytes || !platform::decodeIniBytes(existing, &ansi)) {
        why.damaged = true;
        return false;
    }
    const IniText ini = parseIni(existing);
    // A section that is not there yet passes; a damaged one stops the save and is reported with
    // its line.
    if (const IniSection* section = findSection(ini, model); section != nullptr && section->damagedLine > 0) {
        why.line = section->damagedLine;
        why.key = QStringLiteral("[%1]").arg(model);
        return false;
    }
    QList<platform::IniEntry> entries;
    for (const auto& [key, value] : *values) {
        // Nothing has been written at this point, so a character the code page lacks leaves the
        // file as it was.
        if (ansi && !platform::AnsiCodec::system().canEncode(value)) {
            why.refusal = LoadRefusal::BadCharacter;
            why.key = key;
            why.detail = value;
            return false;
        }
        // The ini layer writes the quotes a value needs to read back exactly.
        entries.append(platform::IniEntry{model, key, value});
    }
    // All keys go down in one call, after every check has passed.
    if (!platform::IniFile(path).writeStrings(entries)) {
        why.writeFailed = true;
        return false;
    }
    return true;
}

QString ParamFileSaveName(const QString& chosen)
{
    const QFileInfo info(chosen);
    // Compared without case, so a name ending in `.PRT` is kept exactly as chosen.
    if (info.suffix().compare(QLatin1String("prt"), Qt::CaseInsensitive) == 0)
        return chosen;
    // QFileInfo gives "." as the path of a bare file name; the test keeps such a name bare and
    // does not turn it into `./name`.
    const QString dir = info.path() == QLatin1String(".") && !chosen.startsWith(QLatin1String("./"))
                            ? QString()
                            : info.path() + u'/';
    // Only the last suffix is replaced: `a.b.txt` keeps `a.b` and gets the extension.
    return dir + info.completeBaseName() + QLatin1String(kParamFileExtension);
}

ParamLoad ReadParamFile(const QByteArray& bytes, const QString& model, const ShownControls& shown, const LoadRules& rules)
{
    const IniText ini = parseIni(bytes);
    // One damaged line anywhere refuses the file, even outside the section that is read;
    // ReadDefaultSettings is more lenient.
    if (ini.damagedLine >= 0)
        return damaged(ini.damagedLine);
    const IniSection* section = findSection(ini, QLatin1String(kParamFileSection));
    if (section == nullptr)
        return damaged(0);
    const IniEntry* modelEntry = findEntry(*section, kParamFileModelKey);
    if (modelEntry == nullptr) {
        ParamLoad load;
        load.refusal = LoadRefusal::MissingKey;
        load.key = QLatin1String(kParamFileModelKey);
        return load;
    }
    // Compared exactly, case included, and before the other keys, so a file for another model is
    // reported as such and not by its first unfitting value.
    if (modelEntry->value != model) {
        ParamLoad load;
        load.refusal = LoadRefusal::OtherModel;
        load.line = modelEntry->line;
        load.key = QLatin1String(kParamFileModelKey);
        load.detail = modelEntry->value;
        return load;
    }
    ParamLoad load = readKeys(*section, FileKind::Parameter, shown, rules);
    if (!load.ok())
        return load;
    // "mm" selects millimetres; anything else, an absent key too, inches.
    const IniEntry* unit = findEntry(*section, kParamFileUnitKey);
    load.inch = !(unit != nullptr && unit->value == QLatin1String("mm"));
    return load;
}

ParamLoad ReadDefaultSettings(const QByteArray& bytes, const QString& model, const ShownControls& shown,
                              const LoadRules& rules)
{
    // Only the model's own section counts: a damaged line in another model's section is that model's.
    const IniText ini = parseIni(bytes);
    // Only damage to the file as a whole counts here. A positive line number may belong to another
    // section, so the model's own section is asked next.
    if (ini.damagedLine == 0)
        return damaged(0);
    const IniSection* section = findSection(ini, model);
    if (section != nullptr && section->damagedLine > 0) {
        ParamLoad load = damaged(section->damagedLine);
        load.key = QStringLiteral("[%1]").arg(section->name);
        return load;
    }
    // "_Ribbon" serves as the sign that a set was stored. Without the section, the key or its
    // value there is nothing to load, which is not a refusal, whatever other keys are present.
    const IniEntry* ribbon = section != nullptr ? findEntry(*section, "_Ribbon") : nullptr;
    if (ribbon == nullptr || ribbon->value.isEmpty()) {
        ParamLoad load;
        load.nothingToLoad = true;
        return load;
    }
    return readKeys(*section, FileKind::Defaults, shown, rules);
}

QString LoadRefusalMessage(const ParamLoad& load)
{
    QString reason;
    switch (load.refusal) {
    case LoadRefusal::None: return QString();
    case LoadRefusal::OtherModel: return core::langText(QStringLiteral("PrintCfgSame"));
    case LoadRefusal::Damaged: reason = core::langText(QStringLiteral("ParamFile_Damaged")); break;
    case LoadRefusal::MissingKey:
        reason = core::langText(QStringLiteral("ParamFile_MissingKey")).arg(load.key);
        return core::langText(QStringLiteral("ParamFile_Refused")).arg(reason);
    case LoadRefusal::BadIndex: reason = core::langText(QStringLiteral("ParamFile_BadIndex")); break;
    case LoadRefusal::BadCharacter: reason = core::langText(QStringLiteral("ParamFile_BadCharacter")); break;
    case LoadRefusal::TooLong: reason = core::langText(QStringLiteral("ParamFile_TooLong")); break;
    case LoadRefusal::OutOfRange: reason = core::langText(QStringLiteral("ParamFile_OutOfRange")); break;
    }
    // Without a line, as for a file damaged as a whole, only the reason is given.
    if (load.line <= 0)
        return core::langText(QStringLiteral("ParamFile_Refused")).arg(reason);
    // The three texts are filled in by one call, so a percent sign with a digit inside the key is
    // not taken for a placeholder. A damaged line has no key of its own and may show "-".
    return core::langText(QStringLiteral("ParamFile_RefusedAtLine"))
        .arg(QString::number(load.line), load.key.isEmpty() ? QStringLiteral("-") : load.key, reason);
}

QString SaveRefusalMessage(const ParamSave& why)
{
    // The order matters: SaveDefaultSet sets `line` without `damaged`, and a failed protection or
    // file access sets `error` without a refusal, so these must be answered before `refusal` is
    // looked at.
    if (why.line > 0)
        return core::langText(QStringLiteral("ParamFile_DamagedAtLine")).arg(QString::number(why.line), why.key);
    if (why.damaged)
        return core::langText(QStringLiteral("ParamFile_Damaged"));
    if (!why.error.isEmpty())
        return why.error;
    if (why.writeFailed)
        return core::langText(QStringLiteral("ParamFile_WriteFailed"));
    QString reason;
    switch (why.refusal) {
    case LoadRefusal::TooLong: reason = core::langText(QStringLiteral("ParamFile_TooLong")); break;
    case LoadRefusal::OutOfRange: reason = core::langText(QStringLiteral("ParamFile_OutOfRange")); break;
    // Also takes every refusal that has no case of its own here.
    default: reason = core::langText(QStringLiteral("ParamFile_BadCharacter")); break;
    }
    return core::langText(QStringLiteral("ParamFile_ValueNotStorable")).arg(why.key, reason);
}
