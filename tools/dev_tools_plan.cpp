// Developer tools without widgets: the hex-pair converter, the test window's log rules, the string-key table and the probes on the global port.
#include "tools/dev_tools_plan.h"

#include "core/mdlFunction.h"
#include "core/mdlGlobal.h"
#include "core/waits.h"
#include "printer/PrinterCMD.h"
#include "printer/PrinterNumKey_CMD_Key.h"
#include "printer/mdlPrinterLib_ESC.h"

#include <QLoggingCategory>

// Does the work behind the developer windows without touching a widget: it converts and checks
// text, keeps the log rules and runs short exchanges on the shared port. An exchange that opened
// the port closes it again before returning, so the caller can show a box without holding it.
// Results travel back as a status, a count or a reply. After a failed write,
// LastTextCommandRefusal separates a command refused before sending from one that could not be
// written.
Q_LOGGING_CATEGORY(lcDevTools, "pu.tools.dev")

namespace devtools {

namespace {

// Wait after the template delete before its answer is read, milliseconds.
constexpr std::uint32_t kDeleteAnswerWaitMs = 1000;
// Bytes one probe read takes.
constexpr int kProbeReadBytes = 128;

// Only ASCII passes, so toLatin1() loses nothing, and a quote mark or space cannot split the word
// into two.
bool isWordChar(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_';
}

} // namespace

std::optional<QString> HexPairsToText(const QString& text, QString* badPair)
{
    const QString t = text.trimmed();
    QString out;
    QString pair;
    for (const QChar c : t) {
        if (c == u' ')
            continue;
        pair += c;
        if (pair.size() < 2)
            continue;
        // For "48 69" the pairs are 0x48 and 0x69, giving "Hi"; "4 8" also makes 48, because
        // blanks are skipped inside a pair. A line break is not a blank here and counts as a
        // character of a pair.
        const std::optional<std::int32_t> value = HexToInt(pair);
        if (!value || *value < 0 || *value > 0xFF) {
            if (badPair != nullptr)
                *badPair = pair;
            return std::nullopt;
        }
        out += QChar(char16_t(*value));
        pair.clear();
    }
    return out;  // an odd last character stays in `pair` and is dropped
}

QString TestLogLine(const QDateTime& when, const QString& text)
{
    return when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) + QLatin1Char(':') + text;
}

bool AppendTestLog(QStringList& lines, const QString& line, bool debugMode)
{
    if (!debugMode)
        return false;
    if (lines.size() > kTestLogMaxLines)
        lines.clear();
    lines.append(line);
    return true;
}

std::optional<QByteArray> StrKeyWord(const QString& description)
{
    for (const StrKey& k : kStrKeys) {
        if (description == QString::fromUtf8(k.description))
            return QByteArray(k.word);
    }
    return std::nullopt;
}

std::optional<QByteArray> TypedCommandWord(const QString& typed)
{
    QString w = typed.trimmed();
    // The length test keeps a lone quote mark from counting as both ends; it then fails the
    // character check.
    if (w.size() >= 2 && w.front() == u'"' && w.back() == u'"')
        w = w.mid(1, w.size() - 2);
    if (w.isEmpty())
        return std::nullopt;
    for (const QChar c : w) {
        if (!isWordChar(c))
            return std::nullopt;
    }
    return '"' + w.toLatin1() + '"';
}

QString ShownReply(const QByteArray& word, const QString& reply)
{
    // There is one asterisk per character, so the length stays visible, and an empty reply stays
    // recognisable as empty.
    if (IsSecretWord(word))
        return reply.isEmpty() ? QString() : QString(reply.size(), u'*');
    return reply;
}

GetResult GetWord(const QByteArray& word)
{
    GetResult r;
    r.opened = EnsurePortOpen();
    if (r.opened)
        r.reply = GetValTraced(word);
    ClosePortQuiet();
    return r;
}

SetStatus SetWord(const QByteArray& word, const QString& value, bool thenReset)
{
    if (!EnsurePortOpen())
        return SetStatus::OpenFailed;
    SetStatus status = SetStatus::Done;
    // SetValTraced and DoCmd return true when the command was not written. The reset therefore
    // runs only in the branch where the value went out.
    if (SetValTraced(word, value)) {
        // A value the command cannot carry is refused before anything is sent; the refusal says why.
        status = LastTextCommandRefusal().ok() ? SetStatus::WriteFailed : SetStatus::Refused;
    } else if (thenReset && DoCmd(QByteArrayView(R"("reset_printer")"))) {
        status = SetStatus::WriteFailed;
    }
    ClosePortQuiet();
    return status;
}

int ReadDataEofProbe()
{
    if (!OpenPortIfClosed())
        return -1;
    QByteArray buffer(kProbeReadBytes, '\0');
    int read = 0;
    // The size is passed a second time as a single byte, so kProbeReadBytes must stay at 255 or
    // below for both to agree.
    LastEscResult = EscReadDataEof(buffer.data(), 0, kProbeReadBytes, 0, std::uint8_t(kProbeReadBytes & 0xFF), read);
    ClosePort();
    return read;
}

SetStatus DeleteTemplateProbe(const QString& name)
{
    if (!OpenPortIfClosed())
        return SetStatus::OpenFailed;
    SetStatus status = SetStatus::Done;
    if (DoCmdArgs(QByteArrayView(R"("delete")"), QByteArrayView(R"("labels")"), name)) {
        status = LastTextCommandRefusal().ok() ? SetStatus::WriteFailed : SetStatus::Refused;
    } else {
        // The printer gets time to answer before the read takes the reply off the line. A failed
        // read changes LastEscResult but not the returned status.
        core::waitMs(kDeleteAnswerWaitMs);
        QByteArray buffer(kProbeReadBytes, '\0');
        int read = 0;
        LastEscResult = EscReadData(buffer.data(), kProbeReadBytes, read);
    }
    ClosePort();
    return status;
}

QString OpenPortTest(const QString& portString, const QString& model)
{
    const int opened = EscOpenPort(portString);
    LastEscResult = opened;
    qCInfo(lcDevTools) << "open port test" << portString << "result" << opened;
    if (opened != 0)
        return QString();
    // EscOpenPort was called directly here, so the shared open flag is set by hand before the
    // version is read.
    PortIsOpen = -1;
    const QByteArrayView version(R"("version")");
    const QString reply = IsKeyOnlyModel(model) ? GetValTraced2(version) : GetValTraced(version);
    qCInfo(lcDevTools) << "open port test: version" << reply;
    // The port is given back in every case, so that the window's own open flag stays true.
    ClosePortQuiet();
    return reply;
}

}  // namespace devtools
