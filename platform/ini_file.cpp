// Ini files with the Windows profile rules, read afresh on every call and rewritten one line at a time.
#include "platform/ini_file.h"

#include "platform/ansi_codec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QStringDecoder>
#include <mutex>

Q_LOGGING_CATEGORY(lcIni, "platform.ini")

namespace platform {
namespace {

// Files larger than this are treated as damaged: reads give the defaults and writes are refused, so a
// runaway file is neither loaded whole into memory nor truncated by a rewrite. Bytes.
constexpr qint64 kMaxIniFileSize = 16 * 1024 * 1024;

// Serialises read-modify-write cycles inside this process, so two threads writing keys of the same
// file do not lose each other's change.
std::mutex g_writeMutex;

enum class Encoding { Utf8, Utf16Le, Utf16Be, Ansi };

enum class LineKind { Other, Section, Key };

// One line of the file: its bytes exactly as found (without the line ending), the ending itself, and
// what the profile rules make of it. Untouched lines are written back from `raw`.
struct Line {
    QByteArray raw;
    QByteArray eol;
    LineKind kind = LineKind::Other;
    QString name;   // section or key name, trimmed
    QString value;  // key value, trimmed, quotes not yet removed
};

struct Document {
    bool exists = false;
    bool readable = true;
    Encoding encoding = Encoding::Utf8;
    QByteArray bom;
    QByteArray eolStyle = "\r\n";  // new files use CRLF
    QList<Line> lines;
};

int unitWidth(Encoding e) { return (e == Encoding::Utf16Le || e == Encoding::Utf16Be) ? 2 : 1; }

QString decodeBytes(const QByteArray& bytes, Encoding e)
{
    switch (e) {
    case Encoding::Utf8:
        return QString::fromUtf8(bytes);
    case Encoding::Utf16Le: {
        QStringDecoder dec(QStringDecoder::Utf16LE, QStringDecoder::Flag::Stateless);
        return dec.decode(bytes);
    }
    case Encoding::Utf16Be: {
        QStringDecoder dec(QStringDecoder::Utf16BE, QStringDecoder::Flag::Stateless);
        return dec.decode(bytes);
    }
    case Encoding::Ansi:
        return AnsiCodec::system().decode(bytes);
    }
    return {};
}

// Bytes of new text in the file's encoding; nothing when the file's code page cannot hold it.
std::optional<QByteArray> encodeText(const QString& text, Encoding e)
{
    switch (e) {
    case Encoding::Utf8:
        return text.toUtf8();
    case Encoding::Utf16Le: {
        QStringEncoder enc(QStringEncoder::Utf16LE, QStringEncoder::Flag::Stateless);
        return QByteArray(enc.encode(text));
    }
    case Encoding::Utf16Be: {
        QStringEncoder enc(QStringEncoder::Utf16BE, QStringEncoder::Flag::Stateless);
        return QByteArray(enc.encode(text));
    }
    case Encoding::Ansi:
        return AnsiCodec::system().encode(text);
    }
    return std::nullopt;
}

void classify(Line& line, Encoding e)
{
    const QString text = decodeBytes(line.raw, e);
    const QString t = text.trimmed();
    if (t.isEmpty() || t.startsWith(u';'))
        return;
    if (t.startsWith(u'[')) {
        const qsizetype close = t.indexOf(u']');
        line.kind = LineKind::Section;
        line.name = (close < 0 ? t.mid(1) : t.mid(1, close - 1)).trimmed();
        return;
    }
    const qsizetype eq = t.indexOf(u'=');
    if (eq <= 0)
        return;  // no '=' or an empty name: not a key
    line.kind = LineKind::Key;
    line.name = t.left(eq).trimmed();
    line.value = t.mid(eq + 1).trimmed();
}

// Splits the bytes after the BOM into lines at LF; a CR just before the LF belongs to the ending.
void splitLines(Document& doc, const QByteArray& body)
{
    const int w = unitWidth(doc.encoding);
    auto unitAt = [&](qsizetype i) -> char16_t {
        if (w == 1)
            return static_cast<unsigned char>(body[i]);
        const auto a = static_cast<unsigned char>(body[i]);
        const auto b = static_cast<unsigned char>(body[i + 1]);
        return doc.encoding == Encoding::Utf16Le ? char16_t(a | (b << 8)) : char16_t((a << 8) | b);
    };
    bool styleFound = false;
    qsizetype start = 0;
    qsizetype i = 0;
    const qsizetype end = body.size() - (body.size() % w);
    for (; i < end; i += w) {
        if (unitAt(i) != u'\n')
            continue;
        qsizetype contentEnd = i;
        if (contentEnd - start >= w && unitAt(contentEnd - w) == u'\r')
            contentEnd -= w;
        Line line;
        line.raw = body.mid(start, contentEnd - start);
        line.eol = body.mid(contentEnd, i + w - contentEnd);
        if (!styleFound) {
            doc.eolStyle = line.eol;
            styleFound = true;
        }
        doc.lines.append(line);
        start = i + w;
    }
    if (start < body.size()) {
        Line line;
        line.raw = body.mid(start);  // last line without an ending (and any odd trailing byte)
        doc.lines.append(line);
    }
    if (!styleFound) {
        const auto cr = encodeText(QStringLiteral("\r\n"), doc.encoding);
        doc.eolStyle = cr.value_or(QByteArray("\r\n"));
    }
    for (Line& line : doc.lines)
        classify(line, doc.encoding);
}

Document load(const QString& path)
{
    Document doc;
    QFile file(path);
    if (!file.exists())
        return doc;
    doc.exists = true;
    if (file.size() > kMaxIniFileSize) {
        qCWarning(lcIni) << "ini file too large, ignored:" << path << file.size() << "bytes";
        doc.readable = false;
        return doc;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcIni) << "cannot read ini file" << path << file.errorString();
        doc.readable = false;
        return doc;
    }
    const QByteArray bytes = file.read(kMaxIniFileSize + 1);
    if (bytes.size() > kMaxIniFileSize) {
        qCWarning(lcIni) << "ini file too large, ignored:" << path;
        doc.readable = false;
        return doc;
    }
    QByteArray body;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        doc.encoding = Encoding::Utf8;
        doc.bom = bytes.left(3);
    } else if (bytes.startsWith("\xFF\xFE")) {
        doc.encoding = Encoding::Utf16Le;
        doc.bom = bytes.left(2);
    } else if (bytes.startsWith("\xFE\xFF")) {
        doc.encoding = Encoding::Utf16Be;
        doc.bom = bytes.left(2);
    } else {
        // Without a BOM: UTF-8 when the bytes are valid UTF-8, else the system code page as Windows reads it.
        QStringDecoder probe(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        (void)probe.decode(bytes);
        doc.encoding = probe.hasError() ? Encoding::Ansi : Encoding::Utf8;
    }
    body = bytes.mid(doc.bom.size());
    splitLines(doc, body);
    return doc;
}

// `fileName` is already trimmed; the caller's name is trimmed the same way before comparing.
bool sameName(const QString& fileName, const QString& asked, Qt::CaseSensitivity cs = Qt::CaseInsensitive)
{
    return fileName.compare(asked.trimmed(), cs) == 0;
}

// Index of the first section header with this name, or -1.
qsizetype findSection(const Document& doc, const QString& section)
{
    for (qsizetype i = 0; i < doc.lines.size(); ++i)
        if (doc.lines[i].kind == LineKind::Section && sameName(doc.lines[i].name, section))
            return i;
    return -1;
}

// One past the last line of the section that starts at `header` (the next header or the end).
qsizetype sectionEnd(const Document& doc, qsizetype header)
{
    qsizetype i = header + 1;
    while (i < doc.lines.size() && doc.lines[i].kind != LineKind::Section)
        ++i;
    return i;
}

qsizetype findKey(const Document& doc, qsizetype header, const QString& key,
                  Qt::CaseSensitivity cs = Qt::CaseInsensitive)
{
    const qsizetype end = sectionEnd(doc, header);
    for (qsizetype i = header + 1; i < end; ++i)
        if (doc.lines[i].kind == LineKind::Key && sameName(doc.lines[i].name, key, cs))
            return i;
    return -1;
}

QString unquote(const QString& value)
{
    if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
        return value.mid(1, value.size() - 2);
    return value;
}

// How a value is written so that reading it back gives exactly the value: surrounding blanks and a
// value that is itself quoted would otherwise be trimmed or unquoted by the reader.
QString quoteForWrite(const QString& value)
{
    if (value.isEmpty())
        return value;
    const bool blanks = value.front().isSpace() || value.back().isSpace();
    const bool quoted = value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"');
    return (blanks || quoted) ? u'"' + value + u'"' : value;
}

bool hasLineBreakOrNul(const QString& s)
{
    for (QChar c : s)
        if (c == u'\r' || c == u'\n' || c == QChar(0))
            return true;
    return false;
}

bool validSectionName(const QString& s)
{
    return !s.trimmed().isEmpty() && !hasLineBreakOrNul(s) && !s.contains(u']');
}

bool validKeyName(const QString& k)
{
    const QString t = k.trimmed();
    return !t.isEmpty() && !hasLineBreakOrNul(k) && !k.contains(u'=') && !t.startsWith(u';') &&
           !t.startsWith(u'[');
}

std::optional<Line> makeLine(const Document& doc, const QString& text)
{
    auto bytes = encodeText(text, doc.encoding);
    if (!bytes)
        return std::nullopt;
    Line line;
    line.raw = *bytes;
    classify(line, doc.encoding);
    return line;
}

bool save(const QString& path, Document& doc)
{
    // A last line without an ending gets one before anything follows it; harmless when nothing does.
    for (qsizetype i = 0; i + 1 < doc.lines.size(); ++i)
        if (doc.lines[i].eol.isEmpty())
            doc.lines[i].eol = doc.eolStyle;

    QByteArray out = doc.bom;
    for (const Line& line : doc.lines) {
        out += line.raw;
        out += line.eol;
    }

    const QFileInfo info(path);
    if (!info.dir().exists() && !QDir().mkpath(info.absolutePath())) {
        qCWarning(lcIni) << "cannot create folder for ini file" << path;
        return false;
    }
    const QFileDevice::Permissions oldPerms =
        doc.exists ? QFile::permissions(path) : QFileDevice::Permissions();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        qCWarning(lcIni) << "cannot write ini file" << path << file.errorString();
        return false;
    }
    if (file.write(out) != out.size()) {
        qCWarning(lcIni) << "cannot write ini file" << path << file.errorString();
        file.cancelWriting();
        return false;
    }
    if (doc.exists)
        file.setPermissions(oldPerms);  // the replacement keeps the old file's mode
    if (!file.commit()) {
        qCWarning(lcIni) << "cannot replace ini file" << path << file.errorString();
        return false;
    }
    return true;
}

}  // namespace

IniFile::IniFile(QString path) : path_(std::move(path)) {}

QString IniFile::readString(const QString& section, const QString& key, const QString& def) const
{
    const Document doc = load(path_);
    const qsizetype header = findSection(doc, section);
    if (header < 0)
        return def;
    const qsizetype k = findKey(doc, header, key);
    if (k < 0)
        return def;
    return unquote(doc.lines[k].value);
}

bool IniFile::writeString(const QString& section, const QString& key, const QString& value)
{
    if (!validSectionName(section) || !validKeyName(key) || hasLineBreakOrNul(value)) {
        qCWarning(lcIni) << "refused ini write with an unusable name or value:" << path_ << section << key;
        return false;
    }
    std::lock_guard lock(g_writeMutex);
    Document doc = load(path_);
    if (!doc.readable)
        return false;  // never rewrite a file we could not read: its content would be lost

    const QString written = quoteForWrite(value);
    const qsizetype header = findSection(doc, section);
    if (header >= 0) {
        const qsizetype k = findKey(doc, header, key);
        if (k >= 0) {
            // Keep the line's own spelling of the key and its blanks around the '='.
            Line& line = doc.lines[k];
            if (line.value == written)
                return true;  // already on disk as asked
            const QString text = decodeBytes(line.raw, doc.encoding);
            qsizetype valueStart = text.indexOf(u'=') + 1;
            while (valueStart < text.size() && text[valueStart].isSpace())
                ++valueStart;
            auto newLine = makeLine(doc, text.left(valueStart) + written);
            if (!newLine) {
                qCWarning(lcIni) << "value does not fit the ini file's code page:" << path_ << section << key;
                return false;
            }
            newLine->eol = line.eol;
            line = *newLine;
            return save(path_, doc);
        }
        // New key: after the section's last key line, so trailing blank lines and comments stay below it.
        qsizetype insertAt = header + 1;
        const qsizetype end = sectionEnd(doc, header);
        for (qsizetype i = header + 1; i < end; ++i)
            if (doc.lines[i].kind == LineKind::Key)
                insertAt = i + 1;
        auto newLine = makeLine(doc, key.trimmed() + u'=' + written);
        if (!newLine) {
            qCWarning(lcIni) << "key does not fit the ini file's code page:" << path_ << section << key;
            return false;
        }
        newLine->eol = doc.eolStyle;
        if (insertAt > 0 && doc.lines[insertAt - 1].eol.isEmpty())
            doc.lines[insertAt - 1].eol = doc.eolStyle;
        doc.lines.insert(insertAt, *newLine);
        return save(path_, doc);
    }

    auto headerLine = makeLine(doc, u'[' + section.trimmed() + u']');
    auto keyLine = makeLine(doc, key.trimmed() + u'=' + written);
    if (!headerLine || !keyLine) {
        qCWarning(lcIni) << "name does not fit the ini file's code page:" << path_ << section << key;
        return false;
    }
    headerLine->eol = doc.eolStyle;
    keyLine->eol = doc.eolStyle;
    if (!doc.lines.isEmpty() && doc.lines.back().eol.isEmpty())
        doc.lines.back().eol = doc.eolStyle;
    doc.lines.append(*headerLine);
    doc.lines.append(*keyLine);
    return save(path_, doc);
}

bool IniFile::keyExists(const QString& section, const QString& key, Qt::CaseSensitivity cs) const
{
    const Document doc = load(path_);
    const qsizetype header = findSection(doc, section);
    return header >= 0 && findKey(doc, header, key, cs) >= 0;
}

QStringList IniFile::sections() const
{
    const Document doc = load(path_);
    QStringList out;
    for (const Line& line : doc.lines)
        if (line.kind == LineKind::Section && !out.contains(line.name, Qt::CaseInsensitive))
            out.append(line.name);
    return out;
}

QStringList IniFile::keys(const QString& section) const
{
    const Document doc = load(path_);
    QStringList out;
    const qsizetype header = findSection(doc, section);
    if (header < 0)
        return out;
    const qsizetype end = sectionEnd(doc, header);
    for (qsizetype i = header + 1; i < end; ++i)
        if (doc.lines[i].kind == LineKind::Key && !out.contains(doc.lines[i].name, Qt::CaseInsensitive))
            out.append(doc.lines[i].name);
    return out;
}

// True when the key is gone afterwards (also when it was never there); false when the file cannot be
// rewritten.
bool IniFile::removeKey(const QString& section, const QString& key)
{
    std::lock_guard lock(g_writeMutex);
    Document doc = load(path_);
    if (!doc.readable)
        return false;
    const qsizetype header = findSection(doc, section);
    if (header < 0)
        return true;
    const qsizetype k = findKey(doc, header, key);
    if (k < 0)
        return true;
    doc.lines.removeAt(k);
    return save(path_, doc);
}

// Removes the first section of that name with every line up to the next section header. True when the
// section is gone afterwards; false when the file cannot be rewritten.
bool IniFile::removeSection(const QString& section)
{
    std::lock_guard lock(g_writeMutex);
    Document doc = load(path_);
    if (!doc.readable)
        return false;
    const qsizetype header = findSection(doc, section);
    if (header < 0)
        return true;
    doc.lines.remove(header, sectionEnd(doc, header) - header);
    return save(path_, doc);
}

}  // namespace platform
