// Parameter files (*.prt) and the factory default sets (DefaultSettings.ini) without widgets: keys, writing, checking whole before loading.
#include "mainwindow/param_files.h"

#include "core/mdlFunction.h"
#include "core/text_provider.h"
#include "platform/secret_protection.h"

#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>

namespace
{

// ---- Reading an ini text whole ----

struct IniEntry {
    QString key;
    QString value;
    int line = 0; // 1-based
};
struct IniSection {
    QString name;
    int line = 0;
    std::vector<IniEntry> entries;
};
struct IniText {
    std::vector<IniSection> sections;
    QStringList lines;   // the decoded lines without their ends
    QString lineEnd;     // "\r\n" or "\n"
    bool utf8Bom = false;
    int damagedLine = -1; // >= 0: the file is damaged (0: as a whole, else the line)
};

// The value as the profile rules give it: trimmed, one pair of surrounding double or single quotes removed.
QString profileValue(QString value)
{
    value = value.trimmed();
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    return value;
}

IniText parseIni(const QByteArray& bytes)
{
    IniText ini;
    ini.lineEnd = QStringLiteral("\r\n");
    if (bytes.size() > kMaxParamFileBytes) {
        ini.damagedLine = 0;
        return ini;
    }
    QString text;
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        const bool le = bytes.startsWith("\xFF\xFE");
        if (bytes.size() % 2 != 0) {
            ini.damagedLine = 0;
            return ini;
        }
        QStringDecoder dec(le ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE, QStringDecoder::Flag::Stateless);
        text = dec.decode(bytes.mid(2));
        if (dec.hasError()) {
            ini.damagedLine = 0;
            return ini;
        }
    } else {
        QByteArray body = bytes;
        if (body.startsWith("\xEF\xBB\xBF")) {
            ini.utf8Bom = true;
            body.remove(0, 3);
        }
        QStringDecoder dec(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        text = dec.decode(body);
        if (dec.hasError()) {
            ini.damagedLine = 0;
            return ini;
        }
    }
    if (text.contains(QLatin1String("\r\n")) || !text.contains(u'\n'))
        ini.lineEnd = QStringLiteral("\r\n");
    else
        ini.lineEnd = QStringLiteral("\n");
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    ini.lines = text.split(u'\n');
    if (!ini.lines.isEmpty() && ini.lines.back().isEmpty())
        ini.lines.removeLast();
    for (int i = 0; i < ini.lines.size(); ++i) {
        const QString& raw = ini.lines[i];
        const int lineNo = i + 1;
        const bool hasControl = std::any_of(raw.cbegin(), raw.cend(), [](QChar c) {
            return c == u'\0' || (c.unicode() < 0x20 && c != u'\t') || c == u'\x7f' || c == u'\r';
        });
        if (hasControl) {
            ini.damagedLine = lineNo;
            return ini;
        }
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(u';'))
            continue;
        if (line.startsWith(u'[')) {
            const qsizetype close = line.indexOf(u']');
            if (close < 0) {
                ini.damagedLine = lineNo;
                return ini;
            }
            ini.sections.push_back(IniSection{.name = line.mid(1, close - 1).trimmed(), .line = lineNo, .entries = {}});
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0 || ini.sections.empty()) {
            ini.damagedLine = lineNo;
            return ini;
        }
        ini.sections.back().entries.push_back(
            IniEntry{.key = line.left(eq).trimmed(), .value = profileValue(line.mid(eq + 1)), .line = lineNo});
    }
    return ini;
}

const IniSection* findSection(const IniText& ini, const QString& name)
{
    for (const IniSection& s : ini.sections) {
        if (s.name.compare(name, Qt::CaseInsensitive) == 0)
            return &s;
    }
    return nullptr;
}

const IniEntry* findEntry(const IniSection& section, std::string_view key)
{
    const QString name = Latin1Text(key);
    for (const IniEntry& e : section.entries) {
        if (e.key.compare(name, Qt::CaseInsensitive) == 0)
            return &e;
    }
    return nullptr;
}

// ---- Writing ----

// The value of one key as the files keep it; nothing when a password cannot be protected.
std::optional<QString> valueOf(const ParamFileKey& key, const ShownControl& shown, QString* error)
{
    switch (key.kind) {
    case FileValueKind::Index:
        return QString::number(shown.index);
    case FileValueKind::Text:
        return shown.text;
    case FileValueKind::Password:
        if (shown.text.isEmpty())
            return QString();
        return platform::protectSecret(shown.text, error);
    }
    return QString();
}

// "key=value" lines of `keys` for the controls the window has.
std::optional<QStringList> keyLines(const std::vector<ParamFileKey>& keys, const ShownControls& shown, QString* error)
{
    QStringList lines;
    for (const ParamFileKey& key : keys) {
        const auto it = shown.constFind(Latin1Text(key.control));
        const ShownControl value = it != shown.cend() ? *it : ShownControl{};
        const std::optional<QString> text = valueOf(key, value, error);
        if (!text)
            return std::nullopt;
        lines << Latin1Text(key.key) + u'=' + *text;
    }
    return lines;
}

std::vector<ParamFileKey> defaultKeyOrder()
{
    return {kDefaultSettingsKeys.begin(), kDefaultSettingsKeys.end()};
}

// ---- Checking a value ----

bool isBlockedCharacter(QChar c)
{
    return c == u'"' || c.unicode() < 0x20 || c == u'\x7f' || c.category() == QChar::Other_Control ||
           c.category() == QChar::Other_Format;
}

LoadRefusal checkText(const QString& control, const QString& text, const ShownControl& shown, const LoadRules& rules)
{
    for (const QChar c : text) {
        if (isBlockedCharacter(c) || (rules.chars && !rules.chars(control, c)))
            return LoadRefusal::BadCharacter;
    }
    if (rules.text && !text.isEmpty() && !rules.text(text))
        return LoadRefusal::BadCharacter;
    if (text.size() > shown.maxLength)
        return LoadRefusal::TooLong;
    if (rules.range && !text.isEmpty() && !rules.range(control, text))
        return LoadRefusal::OutOfRange;
    return LoadRefusal::None;
}

enum class FileKind { Parameter, Defaults };

// Reads the keys of one section, checking every value before returning any.
ParamLoad readKeys(const IniSection& section, FileKind kind, const ShownControls& shown, const LoadRules& rules)
{
    ParamLoad load;
    const std::vector<ParamFileKey>& order = kind == FileKind::Parameter ? ParamFileKeyOrder() : defaultKeyOrder();
    for (const ParamFileKey& key : order) {
        const QString control = Latin1Text(key.control);
        const QString keyName = Latin1Text(key.key);
        const auto shownIt = shown.constFind(control);
        const IniEntry* entry = findEntry(section, key.key);
        const bool pageTwo = keyName.startsWith(QLatin1String("page2_"));
        const bool cutterRetreat = keyName == QLatin1String("cmbCutterRetreat");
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
            if (cutterRetreat && value.isEmpty()) {
                loaded.index = shownIt->count > 0 ? 0 : -1;
                break;
            }
            bool ok = false;
            const int index = value.toInt(&ok, 10);
            if (!ok)
                return refuse(LoadRefusal::BadIndex);
            if (keyName == QLatin1String("_DControlCodes") && index >= shownIt->count)
                continue; // beyond the list: left as it is
            if (index < -1 || index >= shownIt->count)
                return refuse(LoadRefusal::IndexOutOfList);
            loaded.index = index;
            break;
        }
        case FileValueKind::Password:
            if (platform::isProtectedSecret(value)) {
                const std::optional<QString> plain = platform::unprotectSecret(value);
                if (!plain) {
                    load.unreadablePasswords << keyName;
                    loaded.text.clear();
                    break;
                }
                loaded.text = *plain;
            } else {
                loaded.text = value; // written in clear by an earlier version
            }
            if (const LoadRefusal why = checkText(control, loaded.text, *shownIt, rules); why != LoadRefusal::None)
                return refuse(why);
            break;
        case FileValueKind::Text:
            if (const LoadRefusal why = checkText(control, value, *shownIt, rules); why != LoadRefusal::None)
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
    load.line = std::max(line, 0);
    return load;
}

} // namespace

const std::vector<ParamFileKey>& ParamFileKeyOrder()
{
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

std::optional<QByteArray> ParamFileText(const QString& model, bool inch, const ShownControls& shown, QString* error)
{
    const std::optional<QStringList> lines = keyLines(ParamFileKeyOrder(), shown, error);
    if (!lines)
        return std::nullopt;
    QStringList all;
    all << u'[' + QLatin1String(kParamFileSection) + u']';
    all << QLatin1String(kParamFileModelKey) + u'=' + model;
    all << QLatin1String(kParamFileUnitKey) + u'=' + (inch ? QStringLiteral("inch") : QStringLiteral("mm"));
    all << *lines;
    return (all.join(QLatin1String("\r\n")) + QLatin1String("\r\n")).toUtf8();
}

std::optional<QByteArray> DefaultSettingsText(const QByteArray& existing, const QString& model,
                                              const ShownControls& shown, QString* error)
{
    const IniText ini = parseIni(existing);
    if (ini.damagedLine >= 0) {
        if (error != nullptr)
            *error = QStringLiteral("the file is damaged at line %1 and is left as it is").arg(ini.damagedLine);
        return std::nullopt;
    }
    const std::optional<QStringList> keys = keyLines(defaultKeyOrder(), shown, error);
    if (!keys)
        return std::nullopt;
    QStringList lines = ini.lines;
    const IniSection* section = findSection(ini, model);
    QStringList body = *keys;
    if (section == nullptr) {
        if (!lines.isEmpty() && !lines.back().trimmed().isEmpty())
            lines << QString();
        lines << u'[' + model + u']';
        lines << body;
    } else {
        // The section's lines run to the next section's header.
        const int first = section->line; // index of the line after the header
        int end = int(lines.size());
        for (const IniSection& s : ini.sections) {
            if (s.line > section->line) {
                end = s.line - 1;
                break;
            }
        }
        // Keep what the section holds besides our keys (other keys, comments), after ours.
        for (int i = first; i < end; ++i) {
            const QString line = lines[i].trimmed();
            const qsizetype eq = line.indexOf(u'=');
            const QString key = eq > 0 ? line.left(eq).trimmed() : QString();
            const bool ours = !key.isEmpty() && std::any_of(kDefaultSettingsKeys.begin(), kDefaultSettingsKeys.end(),
                                                            [&key](const ParamFileKey& k) {
                                                                return key.compare(Latin1Text(k.key), Qt::CaseInsensitive) == 0;
                                                            });
            if (!ours && !line.isEmpty())
                body << lines[i];
        }
        // A blank line before the next section, as it was.
        if (end < lines.size())
            body << QString();
        lines = lines.mid(0, first) + body + lines.mid(end);
    }
    QByteArray out = (lines.join(ini.lineEnd) + ini.lineEnd).toUtf8();
    if (ini.utf8Bom)
        out.prepend("\xEF\xBB\xBF");
    return out;
}

QString ParamFileSaveName(const QString& chosen)
{
    const QFileInfo info(chosen);
    if (info.suffix().compare(QLatin1String("prt"), Qt::CaseInsensitive) == 0)
        return chosen;
    const QString dir = info.path() == QLatin1String(".") && !chosen.startsWith(QLatin1String("./"))
                            ? QString()
                            : info.path() + u'/';
    return dir + info.completeBaseName() + QLatin1String(kParamFileExtension);
}

ParamLoad ReadParamFile(const QByteArray& bytes, const QString& model, const ShownControls& shown, const LoadRules& rules)
{
    const IniText ini = parseIni(bytes);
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
    const IniText ini = parseIni(bytes);
    if (ini.damagedLine >= 0)
        return damaged(ini.damagedLine);
    const IniSection* section = findSection(ini, model);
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
    case LoadRefusal::IndexOutOfList: reason = core::langText(QStringLiteral("ParamFile_IndexOutOfList")); break;
    case LoadRefusal::BadCharacter: reason = core::langText(QStringLiteral("ParamFile_BadCharacter")); break;
    case LoadRefusal::TooLong: reason = core::langText(QStringLiteral("ParamFile_TooLong")); break;
    case LoadRefusal::OutOfRange: reason = core::langText(QStringLiteral("ParamFile_OutOfRange")); break;
    }
    if (load.line <= 0)
        return core::langText(QStringLiteral("ParamFile_Refused")).arg(reason);
    return core::langText(QStringLiteral("ParamFile_RefusedAtLine"))
        .arg(QString::number(load.line), load.key.isEmpty() ? QStringLiteral("-") : load.key, reason);
}
