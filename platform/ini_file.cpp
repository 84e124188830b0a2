// Ini files with the Windows profile rules, parsed once per change on disk and rewritten one line at a time.
#include "platform/ini_file.h"

#include "platform/ansi_codec.h"
#include "platform/atomic_file.h"
#include "platform/named_mutex.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLoggingCategory>
#include <QSet>
#include <QStringDecoder>

#include <atomic>
#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

Q_LOGGING_CATEGORY(lcIni, "platform.ini")

namespace platform {
namespace {

// Files larger than this are treated as damaged: reads give the defaults and writes are refused, so a
// runaway file is neither loaded whole into memory nor truncated by a rewrite. Bytes.
constexpr qint64 kMaxIniFileSize = 16 * 1024 * 1024;

// How many parsed files are kept; the least recently used one goes first.
constexpr qsizetype kMaxCachedFiles = 32;

// A file changed within this time of its modification stamp may change again without the stamp
// moving (time stamps advance in clock ticks, and a freed inode number may come back): such a file is
// compared byte for byte before its parsed form is used again. Nanoseconds.
constexpr qint64 kRacyWindowNs = 2'000'000'000;

std::atomic<quint64> g_parseCount{0};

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

// The first section of each name (later ones of the same name are never searched) with the first line
// of each key name in it. Names are case-folded.
struct SectionInfo {
    qsizetype header = 0;  // line index of the header
    qsizetype end = 0;     // one past the section's last line
    QHash<QString, qsizetype> keys;
};

struct Document {
    bool exists = false;
    bool readable = true;  // false: reads give the defaults and writes are refused
    bool damaged = false;  // true: read as far as it goes, but never rewritten
    Encoding encoding = Encoding::Utf8;
    QByteArray bom;
    QByteArray eolStyle = "\r\n";  // new files use CRLF
    QList<Line> lines;
    std::vector<SectionInfo> sections;
    QHash<QString, qsizetype> sectionByName;  // case-folded name -> index into `sections`
};

using DocPtr = std::shared_ptr<const Document>;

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
        // The name runs to the last ']' of the line; a line without one opens no section.
        const qsizetype close = t.lastIndexOf(u']');
        if (close > 0) {
            line.kind = LineKind::Section;
            line.name = t.mid(1, close - 1).trimmed();
            return;
        }
    }
    const qsizetype eq = t.indexOf(u'=');
    if (eq <= 0)
        return;  // no '=' or an empty name: not a key
    line.kind = LineKind::Key;
    line.name = t.left(eq).trimmed();
    line.value = t.mid(eq + 1).trimmed();
}

// Rebuilds the lookup tables after the lines were read or changed. Linear in the number of lines.
void reindex(Document& doc)
{
    doc.sections.clear();
    doc.sectionByName.clear();
    qsizetype current = -1;  // index into doc.sections of the section being filled, -1 for none
    qsizetype open = -1;     // index of the section whose end is not known yet
    for (qsizetype i = 0; i < doc.lines.size(); ++i) {
        const Line& line = doc.lines[i];
        if (line.kind == LineKind::Section) {
            if (open >= 0)
                doc.sections[static_cast<std::size_t>(open)].end = i;
            open = -1;
            current = -1;
            const QString folded = line.name.toCaseFolded();
            if (!doc.sectionByName.contains(folded)) {
                current = static_cast<qsizetype>(doc.sections.size());
                doc.sectionByName.insert(folded, current);
                doc.sections.push_back(SectionInfo{i, i + 1, {}});
                open = current;
            }
        } else if (line.kind == LineKind::Key && current >= 0) {
            QHash<QString, qsizetype>& keys = doc.sections[static_cast<std::size_t>(current)].keys;
            const QString folded = line.name.toCaseFolded();
            if (!keys.contains(folded))
                keys.insert(folded, i);
        }
    }
    if (open >= 0)
        doc.sections[static_cast<std::size_t>(open)].end = doc.lines.size();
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

bool isValidUtf8(const QByteArray& bytes)
{
    // The decoder reports an error only after it has run over the bytes.
    QStringDecoder probe(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString probed = probe.decode(bytes);
    Q_UNUSED(probed);
    return !probe.hasError();
}

// The encoding of a file's bytes and the length of its BOM.
Encoding encodingOf(const QByteArray& bytes, qsizetype* bomLength)
{
    *bomLength = 0;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        *bomLength = 3;
        return Encoding::Utf8;
    }
    if (bytes.startsWith("\xFF\xFE")) {
        *bomLength = 2;
        return Encoding::Utf16Le;
    }
    if (bytes.startsWith("\xFE\xFF")) {
        *bomLength = 2;
        return Encoding::Utf16Be;
    }
    // Without a BOM: UTF-8 when the bytes are valid UTF-8, else the system code page as Windows reads it.
    return isValidUtf8(bytes) ? Encoding::Utf8 : Encoding::Ansi;
}

// The comment line that keeps a file in the code page read as one after a change (see keepAnsi): a
// character of the code page whose bytes are no UTF-8. Nothing when the code page has none of these.
std::optional<QByteArray> ansiMarkerLine()
{
    for (const char16_t c : {u'\u00E9', u'\u0416', u'\u4E2D'}) {
        const std::optional<QByteArray> bytes =
            AnsiCodec::system().encode(QStringLiteral("; ANSI code page ") + QChar(c));
        if (bytes && !isValidUtf8(*bytes + "\r\n"))
            return bytes;
    }
    return std::nullopt;
}

Document parse(const QString& path, const QByteArray& bytes)
{
    g_parseCount.fetch_add(1, std::memory_order_relaxed);
    Document doc;
    doc.exists = true;
    qsizetype bomLength = 0;
    doc.encoding = encodingOf(bytes, &bomLength);
    doc.bom = bytes.left(bomLength);
    if (unitWidth(doc.encoding) == 2 && bytes.size() % 2 != 0) {
        // Half a character at the end: the file was cut or damaged. Read what is there, never rewrite it.
        qCWarning(lcIni) << "UTF-16 ini file of odd length is damaged and will not be rewritten:" << path;
        doc.damaged = true;
    }
    splitLines(doc, bytes.mid(doc.bom.size()));
    reindex(doc);
    return doc;
}

// What identifies one version of a file on disk. A replacement by rename changes the inode; a rewrite in
// place changes the size or the time stamps.
struct Stamp {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    qint64 mtimeNs = 0;
    qint64 ctimeNs = 0;

    bool operator==(const Stamp&) const = default;
};

qint64 nanoseconds(const timespec& t) { return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec; }

Stamp stampOf(const struct stat& st)
{
    return Stamp{st.st_dev, st.st_ino, st.st_size, nanoseconds(st.st_mtim), nanoseconds(st.st_ctim)};
}

// True while the file may still change without its stamp changing.
bool isRacy(const Stamp& s)
{
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const qint64 n = nanoseconds(now);
    return n - std::max(s.mtimeNs, s.ctimeNs) < kRacyWindowNs;
}

DocPtr emptyDocument()
{
    static const DocPtr doc = std::make_shared<const Document>();
    return doc;
}

DocPtr unreadableDocument()
{
    static const DocPtr doc = [] {
        auto d = std::make_shared<Document>();
        d->exists = true;
        d->readable = false;
        return DocPtr(std::move(d));
    }();
    return doc;
}

struct CacheEntry {
    Stamp stamp;
    DocPtr doc;
    QByteArray racyBytes;  // the bytes that were parsed, kept while the file is racy (see kRacyWindowNs)
    quint64 lastUse = 0;
};

std::mutex g_cacheMutex;
std::unordered_map<QString, CacheEntry> g_cache;
quint64 g_useCounter = 0;

QString cacheKey(const QString& path) { return QFileInfo(path).absoluteFilePath(); }

void rememberLocked(const QString& key, const Stamp& stamp, DocPtr doc, const QByteArray& bytes)
{
    if (g_cache.find(key) == g_cache.end() && static_cast<qsizetype>(g_cache.size()) >= kMaxCachedFiles) {
        auto oldest = g_cache.begin();
        for (auto it = g_cache.begin(); it != g_cache.end(); ++it)
            if (it->second.lastUse < oldest->second.lastUse)
                oldest = it;
        g_cache.erase(oldest);
    }
    CacheEntry& e = g_cache[key];
    e.stamp = stamp;
    e.doc = std::move(doc);
    e.racyBytes = isRacy(stamp) ? bytes : QByteArray();
    e.lastUse = ++g_useCounter;
}

enum class ReadOutcome { Ok, Missing, Unreadable, Changing };

// Reads the whole file through one descriptor and reports the stamp of what was read.
ReadOutcome readFile(const QString& path, QByteArray& bytes, Stamp& stamp)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return ReadOutcome::Missing;
        qCWarning(lcIni) << "cannot read ini file" << path << ::strerror(errno);
        return ReadOutcome::Unreadable;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        qCWarning(lcIni) << "ini file is not a regular file:" << path;
        return ReadOutcome::Unreadable;
    }
    if (st.st_size > kMaxIniFileSize) {
        ::close(fd);
        qCWarning(lcIni) << "ini file too large, ignored:" << path << qint64(st.st_size) << "bytes";
        return ReadOutcome::Unreadable;
    }
    stamp = stampOf(st);
    // One byte more than the size, to see a file that grows while it is read.
    bytes.resize(static_cast<qsizetype>(st.st_size) + 1);
    qsizetype got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, static_cast<size_t>(bytes.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            qCWarning(lcIni) << "cannot read ini file" << path << ::strerror(errno);
            ::close(fd);
            return ReadOutcome::Unreadable;
        }
        if (n == 0)
            break;
        got += n;
    }
    ::close(fd);
    bytes.truncate(got);
    return got == static_cast<qsizetype>(st.st_size) ? ReadOutcome::Ok : ReadOutcome::Changing;
}

// The file's current content, parsed; from the cache when the file has not changed since.
DocPtr current(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return emptyDocument();
        qCWarning(lcIni) << "cannot read ini file" << path << ::strerror(errno);
        return unreadableDocument();
    }
    const QString key = cacheKey(path);
    std::lock_guard lock(g_cacheMutex);
    auto it = g_cache.find(key);
    if (it != g_cache.end() && it->second.stamp == stampOf(st) && it->second.racyBytes.isNull()) {
        it->second.lastUse = ++g_useCounter;
        return it->second.doc;
    }
    // Changed, unknown, or racy: read it. A file that keeps changing while it is read is parsed from what
    // was read but not remembered.
    QByteArray bytes;
    Stamp stamp;
    ReadOutcome outcome = ReadOutcome::Changing;
    for (int attempt = 0; attempt < 3 && outcome == ReadOutcome::Changing; ++attempt)
        outcome = readFile(path, bytes, stamp);
    if (outcome == ReadOutcome::Missing)
        return emptyDocument();
    if (outcome == ReadOutcome::Unreadable)
        return unreadableDocument();
    it = g_cache.find(key);
    if (outcome == ReadOutcome::Ok && it != g_cache.end() && it->second.stamp == stamp &&
        !it->second.racyBytes.isNull() && it->second.racyBytes == bytes) {
        if (!isRacy(stamp))
            it->second.racyBytes = QByteArray();
        it->second.lastUse = ++g_useCounter;
        return it->second.doc;
    }
    auto doc = std::make_shared<const Document>(parse(path, bytes));
    if (outcome == ReadOutcome::Ok)
        rememberLocked(key, stamp, doc, bytes);
    else if (it != g_cache.end())
        g_cache.erase(it);
    return doc;
}

// The lock that keeps read-change-write cycles on one file apart, between threads and between running
// copies of the program: a lock inside the process, then the named lock of the file's path (a lock file
// in the runtime folder, opened anew for each change so that it follows that folder). A lock file that
// cannot be used leaves only the lock inside the process; a lock that another program holds for longer
// than kLockWaitMs fails the change instead of hanging the caller.
class FileWriteLock {
public:
    explicit FileWriteLock(const QString& path)
        : inProcess_(mutex()), named_(QStringLiteral("ini:") + cacheKey(path))
    {
        if (!named_.isValid()) {
            qCWarning(lcIni) << "ini file changed without the lock between processes:" << path
                             << named_.errorText();
            usable_ = true;
            return;
        }
        locked_ = named_.tryLock(kLockWaitMs);
        usable_ = locked_;
        if (!locked_)
            qCWarning(lcIni) << "ini file is locked by another program, not changed:" << path << named_.errorText();
    }
    ~FileWriteLock()
    {
        if (locked_)
            named_.unlock();
    }
    FileWriteLock(const FileWriteLock&) = delete;
    FileWriteLock& operator=(const FileWriteLock&) = delete;

    // False when the change must not go ahead.
    bool usable() const { return usable_; }

private:
    static constexpr int kLockWaitMs = 10000;  // milliseconds

    static std::mutex& mutex()
    {
        static std::mutex m;
        return m;
    }

    std::lock_guard<std::mutex> inProcess_;
    NamedMutex named_;
    bool locked_ = false;
    bool usable_ = false;
};

// `fileName` is already trimmed; the caller's name is trimmed the same way before comparing.
bool sameName(const QString& fileName, const QString& asked, Qt::CaseSensitivity cs = Qt::CaseInsensitive)
{
    return fileName.compare(asked.trimmed(), cs) == 0;
}

// The first section with this name, or nullptr.
const SectionInfo* findSection(const Document& doc, const QString& section)
{
    const auto it = doc.sectionByName.constFind(section.trimmed().toCaseFolded());
    return it == doc.sectionByName.cend() ? nullptr : &doc.sections[static_cast<std::size_t>(*it)];
}

qsizetype findKey(const Document& doc, const SectionInfo& s, const QString& key,
                  Qt::CaseSensitivity cs = Qt::CaseInsensitive)
{
    if (cs == Qt::CaseInsensitive)
        return s.keys.value(key.trimmed().toCaseFolded(), -1);
    for (qsizetype i = s.header + 1; i < s.end; ++i)
        if (doc.lines[i].kind == LineKind::Key && sameName(doc.lines[i].name, key, cs))
            return i;
    return -1;
}

bool isQuote(QChar c) { return c == u'"' || c == u'\''; }

// One pair of surrounding quotes, double or single, goes as Windows drops them.
QString unquote(const QString& value)
{
    if (value.size() >= 2 && isQuote(value.front()) && value.back() == value.front())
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
    const bool quoted = value.size() >= 2 && isQuote(value.front()) && value.back() == value.front();
    return (blanks || quoted) ? u'"' + value + u'"' : value;
}

// The caller's default as Windows returns it: trailing blanks trimmed, one pair of quotes removed.
QString profileDefault(const QString& def)
{
    if (def.isNull())
        return def;
    qsizetype end = def.size();
    while (end > 0 && def[end - 1] == u' ')
        --end;
    return unquote(def.left(end));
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

QByteArray serialise(Document& doc)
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
    return out;
}

enum class Edit { Unchanged, Changed, Failed };

// One read-change-write cycle under the file's lock. The change works on a copy of the parsed file; the
// copy becomes the cached form once it is on disk.
template <class F>
bool changeFile(const QString& path, F&& edit, WriteSync sync = WriteSync::ToDisk)
{
    FileWriteLock lock(path);
    if (!lock.usable())
        return false;
    const DocPtr before = current(path);
    if (!before->readable)
        return false;  // never rewrite a file we could not read: its content would be lost
    if (before->damaged) {
        qCWarning(lcIni) << "damaged ini file left as it is:" << path;
        return false;
    }
    auto doc = std::make_shared<Document>(*before);
    const Edit result = edit(*doc);
    if (result != Edit::Changed)
        return result == Edit::Unchanged;
    reindex(*doc);
    QByteArray out = serialise(*doc);
    if (doc->encoding == Encoding::Ansi && isValidUtf8(out)) {
        // The change took the last bytes that made the file no UTF-8: read again from its bytes (after a
        // restart, or by another program of ours) it would be taken as UTF-8, and every other value in the
        // code page would read differently from now on. A comment line in the code page at the top keeps
        // the file what it was read as; Windows and the profile rules pass over it.
        if (const std::optional<QByteArray> marker = ansiMarkerLine()) {
            Line line;
            line.raw = *marker;
            line.eol = doc->eolStyle;
            classify(line, doc->encoding);
            doc->lines.prepend(line);
            reindex(*doc);
            out = serialise(*doc);
        }
    }
    if (out.size() > kMaxIniFileSize) {
        qCWarning(lcIni) << "ini file would grow beyond" << kMaxIniFileSize << "bytes, not changed:" << path;
        return false;
    }

    const QFileInfo info(path);
    if (!info.dir().exists() && !QDir().mkpath(info.absolutePath())) {
        qCWarning(lcIni) << "cannot create folder for ini file" << path;
        return false;
    }
    QString error;
    if (!writeFileAtomically(path, out, &error, sync)) {
        qCWarning(lcIni).noquote() << "ini file not changed:" << error;
        return false;
    }
    doc->exists = true;
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) == 0) {
        std::lock_guard cacheLock(g_cacheMutex);
        rememberLocked(cacheKey(path), stampOf(st), std::move(doc), out);
    }
    return true;
}

}  // namespace

IniFile::IniFile(QString path) : path_(std::move(path)) {}

void IniFile::forgetParsedFiles()
{
    std::lock_guard lock(g_cacheMutex);
    g_cache.clear();
}

std::optional<QString> decodeIniBytes(const QByteArray& bytes, bool* ansi)
{
    qsizetype bomLength = 0;
    const Encoding e = encodingOf(bytes, &bomLength);
    if (ansi != nullptr)
        *ansi = e == Encoding::Ansi;
    const QByteArray body = bytes.mid(bomLength);
    switch (e) {
    case Encoding::Ansi:
        return AnsiCodec::system().decode(body);
    case Encoding::Utf8:
        if (!isValidUtf8(body))
            return std::nullopt;
        return QString::fromUtf8(body);
    case Encoding::Utf16Le:
    case Encoding::Utf16Be: {
        if (body.size() % 2 != 0)
            return std::nullopt;
        QStringDecoder dec(e == Encoding::Utf16Le ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE,
                           QStringDecoder::Flag::Stateless);
        const QString text = dec.decode(body);
        if (dec.hasError())
            return std::nullopt;
        return text;
    }
    }
    return std::nullopt;
}

quint64 IniFile::parseCount() { return g_parseCount.load(std::memory_order_relaxed); }

QString IniFile::readString(const QString& section, const QString& key, const QString& def) const
{
    const DocPtr doc = current(path_);
    const SectionInfo* s = findSection(*doc, section);
    if (s == nullptr)
        return profileDefault(def);
    const qsizetype k = findKey(*doc, *s, key);
    if (k < 0)
        return profileDefault(def);
    return unquote(doc->lines[k].value);
}

namespace {

bool writableEntry(const QString& path, const QString& section, const QString& key, const QString& value)
{
    if (!validSectionName(section) || !validKeyName(key) || hasLineBreakOrNul(value)) {
        qCWarning(lcIni) << "refused ini write with an unusable name or value:" << path << section << key;
        return false;
    }
    return true;
}

// The change of one value in the parsed file, as writeString makes it; the tables are not rebuilt.
Edit setValue(Document& doc, const QString& path, const QString& section, const QString& key,
              const QString& value)
{
    const QString written = quoteForWrite(value);
    if (const SectionInfo* s = findSection(doc, section)) {
        const qsizetype k = findKey(doc, *s, key);
        if (k >= 0) {
            // Keep the line's own spelling of the key and its blanks around the '='.
            Line& line = doc.lines[k];
            if (line.value == written)
                return Edit::Unchanged;  // already on disk as asked
            const QString text = decodeBytes(line.raw, doc.encoding);
            qsizetype valueStart = text.indexOf(u'=') + 1;
            while (valueStart < text.size() && text[valueStart].isSpace())
                ++valueStart;
            auto newLine = makeLine(doc, text.left(valueStart) + written);
            if (!newLine) {
                qCWarning(lcIni) << "value does not fit the ini file's code page:" << path << section << key;
                return Edit::Failed;
            }
            newLine->eol = line.eol;
            line = *newLine;
            return Edit::Changed;
        }
        // New key: after the section's last key line, so trailing blank lines and comments stay below it.
        qsizetype insertAt = s->header + 1;
        for (qsizetype i = s->header + 1; i < s->end; ++i)
            if (doc.lines[i].kind == LineKind::Key)
                insertAt = i + 1;
        auto newLine = makeLine(doc, key.trimmed() + u'=' + written);
        if (!newLine) {
            qCWarning(lcIni) << "key does not fit the ini file's code page:" << path << section << key;
            return Edit::Failed;
        }
        newLine->eol = doc.eolStyle;
        if (insertAt > 0 && doc.lines[insertAt - 1].eol.isEmpty())
            doc.lines[insertAt - 1].eol = doc.eolStyle;
        doc.lines.insert(insertAt, *newLine);
        return Edit::Changed;
    }
    auto headerLine = makeLine(doc, u'[' + section.trimmed() + u']');
    auto keyLine = makeLine(doc, key.trimmed() + u'=' + written);
    if (!headerLine || !keyLine) {
        qCWarning(lcIni) << "name does not fit the ini file's code page:" << path << section << key;
        return Edit::Failed;
    }
    headerLine->eol = doc.eolStyle;
    keyLine->eol = doc.eolStyle;
    if (!doc.lines.isEmpty() && doc.lines.back().eol.isEmpty())
        doc.lines.back().eol = doc.eolStyle;
    doc.lines.append(*headerLine);
    doc.lines.append(*keyLine);
    return Edit::Changed;
}

}  // namespace

bool IniFile::writeString(const QString& section, const QString& key, const QString& value)
{
    if (!writableEntry(path_, section, key, value))
        return false;
    return changeFile(path_, [&](Document& doc) { return setValue(doc, path_, section, key, value); });
}

bool IniFile::writeStrings(const QList<IniEntry>& entries, WriteSync sync)
{
    for (const IniEntry& e : entries) {
        if (!writableEntry(path_, e.section, e.key, e.value))
            return false;
    }
    if (entries.isEmpty())
        return true;
    return changeFile(path_, [&](Document& doc) {
        Edit result = Edit::Unchanged;
        for (const IniEntry& e : entries) {
            switch (setValue(doc, path_, e.section, e.key, e.value)) {
            case Edit::Failed:
                return Edit::Failed;
            case Edit::Changed:
                reindex(doc);  // the next entry finds what this one added
                result = Edit::Changed;
                break;
            case Edit::Unchanged:
                break;
            }
        }
        return result;
    }, sync);
}

bool IniFile::keyExists(const QString& section, const QString& key, Qt::CaseSensitivity cs) const
{
    const DocPtr doc = current(path_);
    const SectionInfo* s = findSection(*doc, section);
    return s != nullptr && findKey(*doc, *s, key, cs) >= 0;
}

// Every section header in file order; names that differ only in letter case are listed each, a name
// written twice the same way once.
QStringList IniFile::sections() const
{
    const DocPtr doc = current(path_);
    QStringList out;
    QSet<QString> seen;
    for (const Line& line : doc->lines) {
        if (line.kind != LineKind::Section || seen.contains(line.name))
            continue;
        seen.insert(line.name);
        out.append(line.name);
    }
    return out;
}

// The keys of the first section of that name, by the same rule as sections().
QStringList IniFile::keys(const QString& section) const
{
    const DocPtr doc = current(path_);
    QStringList out;
    const SectionInfo* s = findSection(*doc, section);
    if (s == nullptr)
        return out;
    QSet<QString> seen;
    for (qsizetype i = s->header + 1; i < s->end; ++i) {
        const Line& line = doc->lines[i];
        if (line.kind != LineKind::Key || seen.contains(line.name))
            continue;
        seen.insert(line.name);
        out.append(line.name);
    }
    return out;
}

// True when the key is gone afterwards (also when it was never there); false when the file cannot be
// rewritten.
bool IniFile::removeKey(const QString& section, const QString& key)
{
    return changeFile(path_, [&](Document& doc) {
        const SectionInfo* s = findSection(doc, section);
        if (s == nullptr)
            return Edit::Unchanged;
        const qsizetype k = findKey(doc, *s, key);
        if (k < 0)
            return Edit::Unchanged;
        doc.lines.removeAt(k);
        return Edit::Changed;
    });
}

// Removes the first section of that name with every line up to the next section header. True when the
// section is gone afterwards; false when the file cannot be rewritten.
bool IniFile::removeSection(const QString& section)
{
    return changeFile(path_, [&](Document& doc) {
        const SectionInfo* s = findSection(doc, section);
        if (s == nullptr)
            return Edit::Unchanged;
        doc.lines.remove(s->header, s->end - s->header);
        return Edit::Changed;
    });
}

}  // namespace platform
