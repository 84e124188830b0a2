// Text command layer: argument checks, builders, the text layer's port operations, the wait after a write, draining.
#include "printer/PrinterCMD.h"

#include "core/debug_log.h"
#include "core/dialog_service.h"
#include "core/mdlGlobal.h"
#include "core/waits.h"
#include "platform/ansi_codec.h"
#include "printer/PrinterCMD_detail.h"
#include "printer/mdlPrinterLib_ESC.h"

#include <algorithm>
#include <array>
#include <atomic>

// Turns caller arguments into framed printer text commands, and keeps the port and its input in
// step around them. Each builder checks its words, encodes any free text and returns either
// finished bytes or a refusal; the accept step records that outcome per thread before anything is
// written. Two process-wide flags remember that an earlier reply may still be arriving or may come
// late, and the draining functions read and clear them so old bytes are not taken for a new
// answer. The open and close functions share PortSetting, PortIsOpen and LastEscResult, where an
// Esc result of 0 means success.
Q_LOGGING_CATEGORY(lcTextCmd, "printer.textcmd", QtInfoMsg)

namespace {

// Written by accept and returned by LastTextCommandRefusal. It is per thread, so a refusal on one
// thread does not overwrite the one another thread is about to report.
thread_local BuiltTextCommand t_lastRefusal;
// Set when a drain or read stopped at a bound with input still coming. While it is set, the next
// drop uses waiting reads instead of only taking what has arrived.
std::atomic<bool> g_replyMayBePending{false};
// The weaker suspicion: a reply nobody received may still turn up. It leads to EscDropLateReply,
// and only when the stronger flag is clear and the arrived input was not cut off.
std::atomic<bool> g_replyMayBeLate{false};

// Waits after a write, in milliseconds.
constexpr int kWaitNetMs = 250;
constexpr int kWaitLptMs = 300;
// Used only when the port string starts with neither NET nor LPT; those two prefixes win over the
// DL tag.
constexpr int kWaitDownloadMs = 20;
constexpr int kWaitOtherMs = 50;
// Wait before closing the "ETH" port string, in milliseconds.
constexpr std::uint32_t kEthCloseWaitMs = 1000;
// Bytes per read when dropping pending input.
constexpr int kDrainChunk = 256;

// Takes unsigned char on purpose: with a signed char, code-page bytes from 0x80 up would be
// negative and count as below 0x20.
bool isControlByte(unsigned char c) { return c < 0x20 || c == 0x7F; }

// One or more quoted words separated by one blank: "a" or "a" "b" "c". Inside the quotes any byte but a
// quote or a control character (bytes above 0x7F are code-page text).
bool isQuotedWords(QByteArrayView w, bool allowCommaInside)
{
    const qsizetype n = w.size();
    qsizetype i = 0;
    // The shortest accepted input is a pair of quotes with nothing between them, so an empty
    // quoted word passes.
    if (n < 2)
        return false;
    // Each round consumes one quoted word. For "a" "b" (7 bytes) the first round ends with i at 3,
    // the blank, and the second starts at 4 and ends with i equal to 7, which accepts.
    for (;;) {
        if (w[i] != '"')
            return false;
        ++i;
        while (i < n && w[i] != '"') {
            const auto c = static_cast<unsigned char>(w[i]);
            if (isControlByte(c) || (!allowCommaInside && c == ','))
                return false;
            ++i;
        }
        if (i >= n)
            return false;  // no closing quote
        ++i;
        if (i == n)
            return true;
        // Requires another byte after the blank. This rejects a trailing blank and also keeps the
        // w[i] read at the top of the loop inside the view; a second blank is then rejected there
        // because it is not a quote.
        if (w[i] != ' ' || i + 1 >= n)
            return false;
        ++i;
    }
}

// A bare item of the comma list form: printable, no blank, comma or quote.
bool isBareToken(QByteArrayView w)
{
    if (w.isEmpty())
        return false;
    // Bytes above 0x7F pass, so code-page text is allowed in a bare token too.
    return std::none_of(w.begin(), w.end(), [](char ch) {
        const auto c = static_cast<unsigned char>(ch);
        return isControlByte(c) || c == ' ' || c == ',' || c == '"';
    });
}

// The value in the printer code page, or the fault.
TextCmdFault encodeQuotedValue(const QString& value, QByteArray& out, const platform::AnsiCodec* codec = nullptr)
{
    // The character check comes first so that a quote or control character is reported by its own
    // fault rather than as a code-page problem. The output argument is written only on full
    // success.
    const TextCmdFault fault = CheckQuotedChars(value);
    if (fault != TextCmdFault::None)
        return fault;
    // A null codec means the system code page, which is also the one CheckQuotedValue tests
    // against.
    const std::optional<QByteArray> bytes = (codec != nullptr ? *codec : platform::AnsiCodec::system()).encode(value);
    if (!bytes)
        return TextCmdFault::NotInCodePage;
    // Multi-byte code pages never use these bytes inside a character; checked anyway, since the
    // printer ends the value at the first quote and the command at CR LF.
    for (const char ch : *bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '"' || isControlByte(c))
            return TextCmdFault::NotInCodePage;
    }
    out = *bytes;
    return TextCmdFault::None;
}

// Leaves bytes empty, so a refused command holds nothing that could be sent. The argument name is
// the builder's parameter name and becomes the start of errorText.
BuiltTextCommand refused(TextCmdFault fault, const char* argument)
{
    BuiltTextCommand b;
    b.fault = fault;
    b.argument = QString::fromLatin1(argument);
    return b;
}

// The verbs carry their own trailing blank, so the body follows directly. For getval with the word
// "dpi" the frame is 7 + 7 + 5 + 2 = 21 bytes.
QByteArray frame(std::string_view verb, const QByteArray& body)
{
    QByteArray out;
    out.reserve(static_cast<qsizetype>(TextCommand::Prefix.size() + verb.size() + TextCommand::End.size()) +
                body.size());
    out.append(TextCommand::Prefix.data(), static_cast<qsizetype>(TextCommand::Prefix.size()));
    out.append(verb.data(), static_cast<qsizetype>(verb.size()));
    out.append(body);
    out.append(TextCommand::End.data(), static_cast<qsizetype>(TextCommand::End.size()));
    return out;
}

// Does no escaping, so the value must already have passed encodeQuotedValue; a quote inside it
// would end the value early.
QByteArray quoted(const QByteArray& value) { return '"' + value + '"'; }

QString lowerAsciiLetters(const QString& value)
{
    QString out = value;
    for (QChar& ch : out) {
        // Limited to ASCII so the result does not depend on locale or Unicode case rules: "ÄB1"
        // becomes "Äb1".
        if (ch >= QLatin1Char('A') && ch <= QLatin1Char('Z'))
            ch = QChar(ch.unicode() + ('a' - 'A'));
    }
    return out;
}

// Result of one bounded drop of pending input.
struct Drained {
    int bytes = 0;
    bool cutOff = false;  // stopped by a bound while input was still coming
};

// Stops in one of two ways: a failed or empty read means the line went quiet and leaves cutOff
// false, while reaching the byte or time bound sets it. The time is tested before each read, so
// the last read can run past maxMs by its own waiting time.
Drained drainInput(int maxBytes, int maxMs)
{
    Drained d;
    std::array<char, kDrainChunk> buffer{};
    const std::uint32_t start = core::tickCount();
    while (d.bytes < maxBytes) {
        if (static_cast<int>(core::tickDiff(start, core::tickCount())) >= maxMs) {
            d.cutOff = true;
            return d;
        }
        // The last read is shortened to the remaining budget. With maxBytes 600 the full reads are
        // 256, 256 and 88.
        const int want = std::min(kDrainChunk, maxBytes - d.bytes);
        int count = 0;
        const int result = EscReadData(buffer.data(), want, count);
        // The count is clamped before use, so the running total cannot go down or pass maxBytes
        // whatever the read reports.
        count = std::clamp(count, 0, want);
        d.bytes += count;
        if (result != 0 || count == 0)
            return d;
    }
    d.cutOff = true;
    return d;
}

}  // namespace

namespace textcmd_detail {

// Acts as the gate between building and writing. A good command also overwrites the stored refusal
// with an empty one, so an old fault is not reported for a later command.
bool accept(const char* operation, const BuiltTextCommand& built)
{
    t_lastRefusal = built.ok() ? BuiltTextCommand{} : built;
    if (!built.ok()) {
        qCWarning(lcTextCmd).noquote() << operation << "refused, nothing sent:" << built.errorText();
        return false;
    }
    return true;
}

namespace {

// The words of a command for a trace line: prefix and CR LF left out, control bytes as <hh>, the value of
// a secret word replaced.
QString traceCommandText(const QByteArray& bytes)
{
    QByteArray body = bytes;
    if (body.startsWith(QByteArrayView(TextCommand::Prefix.data(), static_cast<qsizetype>(TextCommand::Prefix.size()))))
        body.remove(0, static_cast<qsizetype>(TextCommand::Prefix.size()));
    if (body.endsWith("\r\n"))
        body.chop(2);
    QString text;
    for (const char ch : body) {
        const auto c = static_cast<unsigned char>(ch);
        // A control byte such as CR shows as <0d>. Other bytes map one to one to Latin-1, so
        // multi-byte text appears as separate characters.
        text += isControlByte(c) ? QStringLiteral("<%1>").arg(c, 2, 16, QLatin1Char('0')) : QString(QChar(c));
    }
    // setval "wlan_key" "v" and setval "bt_pwd" "v": nothing after the name is shown.
    for (const char* secret : {"\"wlan_key\"", "\"bt_pwd\""}) {
        // The search includes the quotes around the name, so a longer word that merely contains it
        // does not match. A set of "wlan_key" to "abc" is traced as "wlan_key" "***".
        const qsizetype at = text.indexOf(QLatin1String(secret));
        if (at >= 0) {
            // When the name ends the text, as in a plain getval, there is no value to hide and the
            // line stays as it is.
            const qsizetype end = at + static_cast<qsizetype>(qstrlen(secret));
            if (end < text.size())
                text = text.left(end) + QStringLiteral(" \"***\"");
        }
    }
    return MaskSecrets(text);
}

// The logging category starts at info level, so the debug line is hidden unless enabled. The
// DebugLog call is a separate output chosen by the caller.
void trace(const QString& line, bool toDebugLog)
{
    qCDebug(lcTextCmd).noquote() << line;
    if (toDebugLog)
        DebugLog(line);
}

}  // namespace

// Sends bytes as given, with no check of its own, so callers need a built and accepted command.
// LastEscResult is set before tracing, and a failed write is traced with its result as well.
int writeCommand(const char* operation, const QByteArray& bytes, bool toDebugLog)
{
    const int result = EscWriteData(bytes);
    LastEscResult = result;
    // The command text is filled in last, so a percent sign followed by a digit inside it is not
    // taken for a placeholder.
    trace(QStringLiteral("Action:%1,Res:%2,Cmd:%3")
              .arg(QLatin1String(operation))
              .arg(result)
              .arg(traceCommandText(bytes)),
          toDebugLog);
    return result;
}

void traceReply(const char* operation, QByteArrayView name, const QByteArray& reply, int count, int result,
                bool toDebugLog)
{
    QString shown;
    // The secret test uses the name that was asked for, since the reply itself does not say what
    // it holds.
    if (IsSecretWord(name)) {
        shown = QStringLiteral("***");
    } else {
        for (const char ch : reply) {
            const auto c = static_cast<unsigned char>(ch);
            // Unlike the command trace, bytes from 0x80 up are also shown in hex, so a binary
            // reply stays readable byte by byte: 41 00 FF gives A<00><ff>.
            shown += isControlByte(c) || c >= 0x80 ? QStringLiteral("<%1>").arg(c, 2, 16, QLatin1Char('0'))
                                                   : QString(QChar(c));
        }
    }
    trace(QStringLiteral("Action:%1,Name:%2,Res:%3,Count:%4,Reply:%5")
              .arg(QLatin1String(operation), QString::fromLatin1(name.data(), name.size()))
              .arg(result)
              .arg(count)
              .arg(MaskSecrets(shown)),
          toDebugLog);
}

void noteReplyMayBePending() { g_replyMayBePending = true; }

void noteReplyMayBeLate() { g_replyMayBeLate = true; }

// Meant to run before a new question is sent, because it cannot tell an old reply from a new one.
// It first takes what is already there, then picks the cheapest further step the two flags allow.
void dropStaleReply()
{
    // What has already arrived answers no question of ours: dropped on every call, at no cost in time.
    const EscDroppedInput arrived = EscDropArrivedInput();
    if (arrived.bytes > 0)
        qCInfo(lcTextCmd) << "dropped" << arrived.bytes << "bytes that arrived after the last reply";
    // Both flags are read and cleared together. If the stronger one is set, the waiting drain
    // below covers the late reply too, so the weaker one needs no step of its own.
    const bool suspect = g_replyMayBePending.exchange(false);
    const bool late = g_replyMayBeLate.exchange(false);
    if (!suspect && !arrived.cutOff) {
        if (late) {
            const int dropped = EscDropLateReply();
            if (dropped > 0)
                qCInfo(lcTextCmd) << "dropped" << dropped << "bytes of a reply that came late";
        }
        return;
    }
    // A reply may still be on its way, or input is still streaming in: wait it out, bounded.
    const Drained d = drainInput(StaleReplyMaxBytes, StaleReplyMaxMs);
    if (d.bytes > 0)
        qCInfo(lcTextCmd) << "dropped" << d.bytes << "bytes of an earlier reply";
    // The flag was cleared above, so it has to be set again when the drain hit a bound; otherwise
    // the rest of the old reply would be read as the next answer.
    if (d.cutOff)
        g_replyMayBePending = true;
}

// Because NUL bytes are skipped, the text can be shorter than count: the bytes 41 00 42 give "AB"
// for a count of 3. Bytes from 0x80 up become U+0080 to U+00FF and are not decoded by code page.
QString replyText(const char* data, int count)
{
    QString text;
    text.reserve(count);
    for (int i = 0; i < count; ++i) {
        if (data[i] != '\0')
            text += QChar(static_cast<unsigned char>(data[i]));
    }
    return text;
}

}  // namespace textcmd_detail

// ---- Checks and builders ----

QString TextCmdFaultText(TextCmdFault fault)
{
    // There is no default case, so a compiler can warn when a new fault has no text. The return
    // after the switch serves values outside the enum.
    switch (fault) {
    case TextCmdFault::None:
        return {};
    case TextCmdFault::Quote:
        return QStringLiteral("contains a double quote");
    case TextCmdFault::CarriageReturn:
        return QStringLiteral("contains a carriage return");
    case TextCmdFault::LineFeed:
        return QStringLiteral("contains a line feed");
    case TextCmdFault::Nul:
        return QStringLiteral("contains a NUL character");
    case TextCmdFault::ControlChar:
        return QStringLiteral("contains a control character");
    case TextCmdFault::NotInCodePage:
        return QStringLiteral("contains characters the printer code page %1 cannot hold")
            .arg(QString::fromLatin1(platform::AnsiCodec::system().codePage()));
    case TextCmdFault::BadWord:
        return QStringLiteral("is not a quoted command word");
    case TextCmdFault::BadListItem:
        return QStringLiteral("is not a valid list item");
    case TextCmdFault::BadBuffer:
        return QStringLiteral("reply buffer missing or too small");
    }
    return QStringLiteral("refused");
}

QString BuiltTextCommand::errorText() const
{
    if (ok())
        return {};
    // A quote in the value of a setval reads "value: contains a double quote".
    return argument + QStringLiteral(": ") + TextCmdFaultText(fault);
}

BuiltTextCommand LastTextCommandRefusal() { return t_lastRefusal; }

TextCmdFault CheckQuotedValue(const QString& value)
{
    // Same order as in encodeQuotedValue, so a check made up front names the same fault as the
    // builder using the system code page.
    if (const TextCmdFault f = CheckQuotedChars(value); f != TextCmdFault::None)
        return f;
    if (!platform::AnsiCodec::system().canEncode(value))
        return TextCmdFault::NotInCodePage;
    return TextCmdFault::None;
}

// Returns the fault of the first bad character, so a text with several faults reports only one. An
// empty value passes and is sent as two quotes.
TextCmdFault CheckQuotedChars(const QString& value)
{
    for (const QChar ch : value) {
        // CR, LF and NUL are control characters too, so they must be matched here before the
        // general category test, which would report them all as ControlChar. A tab has no case of
        // its own and ends up there.
        switch (ch.unicode()) {
        case u'"':
            return TextCmdFault::Quote;
        case u'\r':
            return TextCmdFault::CarriageReturn;
        case u'\n':
            return TextCmdFault::LineFeed;
        case u'\0':
            return TextCmdFault::Nul;
        default:
            break;
        }
        // C0 controls, DEL and the C1 controls U+0080..U+009F.
        if (ch.category() == QChar::Other_Control)
            return TextCmdFault::ControlChar;
    }
    return TextCmdFault::None;
}

bool IsSecretWord(QByteArrayView name)
{
    QByteArrayView n = name;
    // The size test keeps a lone quote, which is both front and back, from being sliced to a
    // negative length. Only the outer pair is removed, and the comparison is case-sensitive.
    if (n.size() >= 2 && n.front() == '"' && n.back() == '"')
        n = n.sliced(1, n.size() - 2);
    return n == QByteArrayView("wlan_key") || n == QByteArrayView("bt_pwd");
}

// The name goes out exactly as given, quotes included. Commas inside the quotes are allowed here,
// unlike in BuildDoCmdList.
BuiltTextCommand BuildGetValCmd(QByteArrayView name)
{
    if (!isQuotedWords(name, true))
        return refused(TextCmdFault::BadWord, "name");
    BuiltTextCommand b;
    b.bytes = frame(TextCommand::VerbGetVal, name.toByteArray());
    return b;
}

BuiltTextCommand BuildGetValArgCmd(QByteArrayView name, const QString& arg)
{
    if (!isQuotedWords(name, true))
        return refused(TextCmdFault::BadWord, "name");
    QByteArray value;
    // The word is checked before the value, so when both are bad the refusal names the word.
    if (const TextCmdFault f = encodeQuotedValue(arg, value); f != TextCmdFault::None)
        return refused(f, "arg");
    BuiltTextCommand b;
    b.bytes = frame(TextCommand::VerbGetVal, name.toByteArray() + ' ' + quoted(value));
    return b;
}

BuiltTextCommand BuildDoCmd(QByteArrayView action)
{
    if (!isQuotedWords(action, true))
        return refused(TextCmdFault::BadWord, "action");
    BuiltTextCommand b;
    b.bytes = frame(TextCommand::VerbDo, action.toByteArray());
    return b;
}

BuiltTextCommand BuildDoCmdArg(QByteArrayView action, const QString& arg)
{
    if (!isQuotedWords(action, true))
        return refused(TextCmdFault::BadWord, "action");
    QByteArray value;
    if (const TextCmdFault f = encodeQuotedValue(arg, value); f != TextCmdFault::None)
        return refused(f, "arg");
    BuiltTextCommand b;
    // Action and argument end up as neighbouring quoted words: "delete" with the argument A.prn
    // sends do "delete" "A.prn".
    b.bytes = frame(TextCommand::VerbDo, action.toByteArray() + ' ' + quoted(value));
    return b;
}

// Only c is free text that gets quoted and encoded. The words a and b must arrive already quoted
// and may each hold several words.
BuiltTextCommand BuildDoCmdArgs(QByteArrayView a, QByteArrayView b, const QString& c)
{
    if (!isQuotedWords(a, true))
        return refused(TextCmdFault::BadWord, "a");
    if (!isQuotedWords(b, true))
        return refused(TextCmdFault::BadWord, "b");
    QByteArray value;
    if (const TextCmdFault f = encodeQuotedValue(c, value); f != TextCmdFault::None)
        return refused(f, "c");
    BuiltTextCommand built;
    built.bytes = frame(TextCommand::VerbDo, a.toByteArray() + ' ' + b.toByteArray() + ' ' + quoted(value));
    return built;
}

// Takes ready bytes for all three items and encodes nothing. For "download", "A.bin" and 1024 the
// body is "download","A.bin",1024, with the closing comma.
BuiltTextCommand BuildDoCmdList(QByteArrayView a, QByteArrayView b, QByteArrayView c)
{
    const QByteArrayView items[] = {a, b, c};
    const char* names[] = {"a", "b", "c"};
    QByteArray body;
    for (int i = 0; i < 3; ++i) {
        // The printer splits the list at commas, so no item may hold one, not even between quotes.
        if (!isQuotedWords(items[i], false) && !isBareToken(items[i]))
            return refused(TextCmdFault::BadListItem, names[i]);
        // Items are checked and appended in turn; a refusal drops the partly built body, so only a
        // complete list is framed.
        body += items[i].toByteArray() + ',';
    }
    BuiltTextCommand built;
    built.bytes = frame(TextCommand::VerbDo, body);
    return built;
}

BuiltTextCommand BuildSetValCmd(QByteArrayView name, const QString& value, bool lowerCase,
                                const platform::AnsiCodec* codec)
{
    if (!isQuotedWords(name, true))
        return refused(TextCmdFault::BadWord, "name");
    QByteArray bytes;
    // Lower-casing is done on the text before encoding. In double-byte code pages such as GBK a
    // second byte can equal a letter A to Z, and changing it afterwards would turn one character
    // into another.
    if (const TextCmdFault f = encodeQuotedValue(lowerCase ? lowerAsciiLetters(value) : value, bytes, codec);
        f != TextCmdFault::None)
        return refused(f, "value");
    BuiltTextCommand b;
    b.bytes = frame(TextCommand::VerbSetVal, name.toByteArray() + ' ' + quoted(bytes));
    return b;
}

// ---- Port operations ----

bool OpenPort()
{
    // One copy serves both the open call and the log line, so the logged name is the one that was
    // tried.
    const QString port = PortSetting;
    const int result = EscOpenPort(port);
    LastEscResult = result;
    if (result == 0)
        return true;
    qCWarning(lcTextCmd) << "opening" << port << "failed:" << result << EscResultText(result);
    core::showErrorBox(MsgTitleError, ErrOpenPortText + QLatin1Char('\n') + EscResultText(result));
    return false;
}

bool EnsurePortOpen()
{
    if (PortIsOpen != 0)
        return true;
    if (!OpenPort())
        return false;
    // Any nonzero value counts as open; -1 is the value this layer stores. It is set only after a
    // successful open, so a failure leaves the next call free to try again.
    PortIsOpen = -1;
    return true;
}

bool OpenPortIfClosed() { return EnsurePortOpen(); }

// Repeats the open step rather than calling OpenPort, which shows its box on each failure. The
// caller's text holds only the general message; the result code and its text go to the log and the
// optional box.
bool TryOpenPort(QString& errorText, bool showBox)
{
    errorText.clear();
    if (PortIsOpen != 0)
        return true;
    const QString port = PortSetting;
    const int result = EscOpenPort(port);
    LastEscResult = result;
    if (result == 0) {
        PortIsOpen = -1;
        return true;
    }
    qCWarning(lcTextCmd) << "opening" << port << "failed:" << result << EscResultText(result);
    errorText = ErrOpenPortText;
    if (showBox)
        core::showErrorBox(MsgTitleError, ErrOpenPortText + QLatin1Char('\n') + EscResultText(result));
    return false;
}

void ClosePort()
{
    if (PortIsOpen == 0)
        return;
    const int result = EscClosePort();
    LastEscResult = result;
    // The flag is cleared only on success, so after a failed close a later call tries again.
    if (result == 0) {
        PortIsOpen = 0;
        return;
    }
    qCWarning(lcTextCmd) << "closing the port failed:" << result << EscResultText(result);
    core::showErrorBox(MsgTitleError, QStringLiteral("close error"));
}

// The closing path without boxes: the flag is cleared whatever the close returns, and
// LastEscResult keeps the result of the last real operation.
void ClosePortQuiet()
{
    if (PortIsOpen == 0)
        return;
    // The "ETH" string (not the "NET," form) gets time to send its last bytes before the close.
    if (PortSetting == QLatin1String("ETH"))
        core::waitMs(kEthCloseWaitMs);
    (void)EscClosePort();
    PortIsOpen = 0;
}

// Closes even when PortIsOpen is 0, and callers must look at LastEscResult because nothing is
// returned.
void ReopenPort()
{
    (void)EscClosePort();
    LastEscResult = EscOpenPort(PortSetting);
}

// On success PortIsOpen keeps its earlier value, so this suits callers that already had the port
// marked open.
bool ReopenPortChecked()
{
    ReopenPort();
    if (LastEscResult != 0) {
        PortIsOpen = 0;
        return false;
    }
    return true;
}

QString ReadPending()
{
    // Only what has already arrived: a quiet line costs nothing, not the link's first-byte time.
    QByteArray taken;
    std::array<char, kDrainChunk> area{};
    const std::uint32_t start = core::tickCount();
    bool cutOff = false;
    for (;;) {
        // Cannot reach zero, because the loop leaves once the limit is met: 4096 bytes are 16 full
        // reads of 256.
        const int want = std::min<int>(kDrainChunk, PendingMaxBytes - static_cast<int>(taken.size()));
        int count = 0;
        const int result = EscReadPending(area.data(), want, count);
        // Bytes delivered together with an error are still kept, since the append comes before the
        // result is tested.
        count = std::clamp(count, 0, want);
        taken.append(area.data(), count);
        if (result != 0 || count == 0)
            break;
        // The bounds are tested after a read that brought data, so at least one read takes place
        // and an empty line ends the loop without touching the flag.
        if (taken.size() >= PendingMaxBytes ||
            static_cast<int>(core::tickDiff(start, core::tickCount())) >= PendingMaxMs) {
            cutOff = true;  // still streaming in: the next reader waits it out
            break;
        }
    }
    // The unread rest belongs to old input, so the flag makes the next drop wait for it instead of
    // leaving it for a reply reader.
    if (cutOff)
        textcmd_detail::noteReplyMayBePending();
    if (!taken.isEmpty())
        qCDebug(lcTextCmd) << "read pending:" << taken.size() << "bytes";
    QString text;
    text.reserve(taken.size());
    for (const char ch : taken)
        text += QChar(static_cast<unsigned char>(ch));
    return text;
}

int DiscardPendingInput(int maxBytes, int maxMs)
{
    // A bound of zero or less does nothing at all: no read, and both flags keep their state.
    if (maxBytes <= 0 || maxMs <= 0)
        return 0;
    const EscDroppedInput arrived = EscDropArrivedInput(maxBytes, maxMs);
    // The pending flag is only looked at here, not cleared; DiscardReplyInProgress clears it once
    // the line has gone quiet.
    if (!arrived.cutOff && !g_replyMayBePending.load()) {
        // Nothing is on its way (no wait), or only the reply a read did not get may still come late.
        if (!g_replyMayBeLate.exchange(false))
            return arrived.bytes;
        return arrived.bytes + EscDropLateReply(maxBytes - arrived.bytes, maxMs);
    }
    // What was already dropped is taken off the byte limit: with maxBytes 1000 and 300 bytes
    // arrived, the waiting drain may take 700 more.
    return arrived.bytes + DiscardReplyInProgress(maxBytes - arrived.bytes, maxMs);
}

int DiscardReplyInProgress(int maxBytes, int maxMs)
{
    if (maxBytes <= 0 || maxMs <= 0)
        return 0;
    const Drained d = drainInput(maxBytes, maxMs);
    // The waiting drain also covers a late reply, so the weaker suspicion ends here whatever the
    // outcome.
    g_replyMayBeLate = false;
    // Only a failed or empty read clears the pending flag. Stopping at a bound sets it, even if
    // the caller's limit was simply small.
    if (d.cutOff)
        textcmd_detail::noteReplyMayBePending();
    else
        g_replyMayBePending = false;
    return d.bytes;
}

// The port kind is tested before the tag. "NET,..." with tag DL gives 250, "COM3" with DL gives
// 20, and "COM3" or "ETH" without a tag gives 50.
int ReplyDelayMs(const QString& portString, const QString& tag)
{
    const QString kind = portString.left(3);  // case-sensitive, as the port strings are built
    if (kind == QLatin1String("NET"))
        return kWaitNetMs;
    if (kind == QLatin1String("LPT"))
        return kWaitLptMs;
    if (tag == QLatin1String("DL"))
        return kWaitDownloadMs;
    return kWaitOtherMs;
}

// Blocks for the full time even if the reply arrives sooner, and reads nothing itself.
int WaitReplyDelay(const QString& tag)
{
    const int ms = ReplyDelayMs(PortSetting, tag);
    core::waitMs(static_cast<std::uint32_t>(ms));
    return ms;
}
