// Pictures, templates and automatic templates stored on the printer: list reads and parsing, print, delete, delete all, and the automatic-template switch.
#include "transfer/stored_files.h"

#include "core/mdlConstLangVar.h"
#include "core/mdlGlobal.h"
#include "core/text_provider.h"
#include "core/waits.h"
#include "platform/ansi_codec.h"
#include "printer/PrinterCMD.h"
#include "printer/PrinterNumKey_CMD_Key.h"
#include "printer/mdlConst_Ftn.h"
#include "printer/mdlPrinterLib_ESC.h"
#include "printer/mdlZumoVar.h"

#include <QLoggingCategory>

#include <algorithm>

// Reads the lists of pictures, templates and automatic templates held by the printer, and builds
// and runs the commands that print or delete them. A list goes from a ListReadPlan through
// RunListRead, which returns raw bytes and a cut-off flag, to ParseListReply and then to entries
// that keep the printer's exact name beside the shown one. Actions are planned as steps without
// touching the port; RunStoredPlan then opens the port, carries the steps out in order and closes
// it. RunListRead and ReadAutoformMode expect their caller to have opened the port. Reads and
// writes leave their outcome in the shared LastEscResult.
Q_LOGGING_CATEGORY(lcStoredFiles, "transfer.storedfiles")

namespace {

// Waits and reads of the delete sequences: milliseconds and bytes.
constexpr int kDeleteWaitMs = 800;       // after a delete, before its reply is read
constexpr int kDeleteExtraWaitMs = 1000; // the second wait of printers that answer a delete late
constexpr int kDropReadBytes = 128;      // one read of a delete's reply, not examined
constexpr int kDropReadBuffer = 256;     // its buffer

// Reads of the lists, in bytes.
constexpr int kLargeRead = 1023;   // one read of the plain list reader
constexpr int kLargeBuffer = 1024;
constexpr int kEofRead = 128;      // reads of the pictures of KeyOnlyModels
constexpr int kEof255Read = 255;   // reads of the templates of KeyOnlyModels
constexpr int kEofBuffer = 256;

// The cut of the command-set part: four characters before the last four.
constexpr int kSuffixChars = 4;

bool isLineEnd(char c) { return c == '\r' || c == '\n'; }

QByteArray bytesOf(std::string_view v) { return QByteArray(v.data(), static_cast<qsizetype>(v.size())); }

// Hands back only the bytes and not the builder's fault. RunListRead sends nothing when the
// command is empty.
QByteArray getValCommand(QByteArrayView word)
{
    const BuiltTextCommand built = BuildGetValCmd(word);
    return built.bytes;
}

// The entry of one piece: decoded from the printer code page; a name whose bytes do not come back the
// same from its text cannot be named in a command.
StoredFileEntry entryOf(const QByteArray& piece, StoredKind kind, const QString& displayName,
                        const QString& printerName)
{
    StoredFileEntry e;
    e.kind = kind;
    e.printerName = printerName;
    e.displayName = displayName;
    e.fault = CheckStoredName(printerName);
    // The round trip is tried only on a name that passed the character checks, so the first fault
    // found is the one kept.
    if (e.fault == StoredNameFault::None) {
        // Decoding can replace bytes the code page does not know. Encoding the text again then
        // gives other bytes than the printer sent, and a command with them would name a different
        // file.
        const std::optional<QByteArray> back = platform::AnsiCodec::system().encode(printerName);
        if (!back || *back != piece)
            e.fault = StoredNameFault::NotInCodePage;
    }
    // A faulty entry stays in the list so the user still sees the file; the hex dump keeps the raw
    // bytes that the decoded text may have lost.
    if (e.fault != StoredNameFault::None)
        qCInfo(lcStoredFiles) << "listed name cannot be printed or deleted:" << StoredNameFaultText(e.fault)
                              << piece.toHex(' ');
    return e;
}

QString decode(const QByteArray& bytes) { return platform::AnsiCodec::system().decode(bytes); }

StoredListResult failedList(ListReadError error)
{
    StoredListResult r;
    r.error = error;
    return r;
}

// Entries of every piece, the display name made by `display`.
template <typename Display>
StoredListResult piecesToEntries(const ParsedListReply& parsed, StoredKind kind, Display display)
{
    StoredListResult r;
    r.error = parsed.error;
    // After a parse error only the error is passed on; entries, reply text and the dropped-piece
    // flag keep their defaults.
    if (!parsed.ok())
        return r;
    r.partialDropped = parsed.partialDropped;
    r.replyText = decode(parsed.body);
    for (const QByteArray& piece : parsed.pieces) {
        // The decoded piece is both the input of the display function and the printer name, so
        // shortening what is shown never changes what a command names.
        const QString name = decode(piece);
        r.entries.append(entryOf(piece, kind, display(name), name));
    }
    return r;
}

// The index ties the step to the caller's list, so RunStoredPlan can report which entries were
// done. RunStoredPlan sends from action, type and name; the ready-made bytes are not what it
// writes.
StoredStep sendStep(QByteArrayView action, const StoredFileEntry& entry, int index)
{
    StoredStep s;
    s.op = StoredStep::Op::Send;
    s.action = action.toByteArray();
    s.type = StoredKindWord(entry.kind).toByteArray();
    s.name = entry.printerName;
    s.entry = index;
    s.bytes = BuildStoredFileCommand(action, entry.kind, entry.printerName);
    return s;
}

StoredStep waitStep(int ms)
{
    StoredStep s;
    s.op = StoredStep::Op::Wait;
    s.ms = ms;
    return s;
}

StoredStep readStep()
{
    StoredStep s;
    s.op = StoredStep::Op::ReadAndDrop;
    s.maxBytes = kDropReadBytes;
    return s;
}

StoredStep drainStep()
{
    StoredStep s;
    s.op = StoredStep::Op::DrainInput;
    return s;
}

// Every refused index is recorded, but only the first fault is kept: with a comma fault at entry 1
// and a quote fault at entry 4, firstFault stays Comma.
void refuse(StoredPlan& plan, int index, StoredNameFault fault)
{
    plan.refused.append(index);
    if (plan.firstFault == StoredNameFault::None)
        plan.firstFault = fault;
}

// Automatic templates go by their pieces with the "Multi" feature or on generation 1.
bool autoTemplatesByPiece(const StoredFilesContext& ctx)
{
    // ParseAutoTemplateList and PlanDeleteOne both rely on this answer. They must agree, because
    // it decides whether an entry is one piece or the whole reply, and whether its delete waits
    // for an answer.
    return ctx.HasFeature(FTNNo_Tmp_AutoTmp_Find_ValueMultiStyle__01_Multi) || ctx.generation() == 1;
}

// One read of a delete's reply, not examined. LastEscResult := the result.
void readAndDrop(int maxBytes)
{
    QByteArray buffer(kDropReadBuffer, '\0');
    int count = 0;
    // The request is held to the buffer's size, so a step with a larger maxBytes cannot make the
    // read run past it.
    const int want = std::min(maxBytes, kDropReadBuffer);
    LastEscResult =
        EscReadDataEof(buffer.data(), 0, want, 0, static_cast<std::uint8_t>(kDropReadBuffer & 0xFF), count);
}

}  // namespace

// ---- Inputs ----

StoredFilesContext StoredFilesContext::Current()
{
    // Takes the global settings once. Passing this one object along lets a list, its plan and its
    // parsing work from the same model, features and parameter zone.
    StoredFilesContext c;
    c.in = CurrentListInputs();
    c.paramZone = ParamZone;
    c.debugMode = DebugModeChosen == 1;
    return c;
}

bool StoredFilesContext::KeyOnlyModel() const { return IsKeyOnlyModel(in.model); }

// ---- Kinds and names ----

QByteArrayView StoredKindWord(StoredKind kind)
{
    // The same words serve as the value name in the list queries and as the type argument of print
    // and delete commands, so the two uses have to change together.
    switch (kind) {
    case StoredKind::Picture:
        return CmdWord("bitmaps");
    case StoredKind::Template:
        return CmdWord("labels");
    case StoredKind::AutoTemplate:
        return CmdWord("autoform");
    case StoredKind::Font:
        return CmdWord("fonts");
    }
    // Reached only by a value outside the enumeration; the type word is then empty.
    return {};
}

// The first separator met from the left decides the fault, so "a;b,c" gives Semicolon. Quotes,
// control characters and the code page are looked at only when no separator was found.
StoredNameFault CheckStoredName(const QString& name)
{
    if (name.isEmpty())
        return StoredNameFault::Empty;
    for (const QChar ch : name) {
        switch (ch.unicode()) {
        // Pieces split at commas cannot hold one. The single entry that ParseAutoTemplateList
        // makes from a whole reply can, and it then carries this fault.
        case u',':
            return StoredNameFault::Comma;
        case u';':
            return StoredNameFault::Semicolon;
        case u'/':
        case u'\\':
            return StoredNameFault::PathSeparator;
        default:
            break;
        }
    }
    switch (CheckQuotedValue(name)) {
    case TextCmdFault::None:
        return StoredNameFault::None;
    case TextCmdFault::Quote:
        return StoredNameFault::Quote;
    case TextCmdFault::NotInCodePage:
        return StoredNameFault::NotInCodePage;
    // Whatever other fault CheckQuotedValue reports ends up as ControlChar, so a value added to
    // TextCmdFault needs its own case here to get its own text.
    default:
        return StoredNameFault::ControlChar;
    }
}

QString StoredNameFaultText(StoredNameFault fault)
{
    switch (fault) {
    case StoredNameFault::None:
        return {};
    case StoredNameFault::Empty:
        return QStringLiteral("empty name");
    case StoredNameFault::Quote:
        return QStringLiteral("double quote in the name");
    case StoredNameFault::ControlChar:
        return QStringLiteral("control character in the name");
    case StoredNameFault::Comma:
        return QStringLiteral("comma in the name");
    case StoredNameFault::Semicolon:
        return QStringLiteral("semicolon in the name");
    case StoredNameFault::PathSeparator:
        return QStringLiteral("path separator in the name");
    case StoredNameFault::NotInCodePage:
        return QStringLiteral("the printer code page cannot hold the name");
    }
    return {};
}

// ---- Reading a list ----

QString ListReadErrorText(ListReadError error)
{
    switch (error) {
    case ListReadError::None:
        return {};
    case ListReadError::NotSent:
        return QStringLiteral("the list was not asked for");
    case ListReadError::NoReply:
        return QStringLiteral("the printer did not answer");
    case ListReadError::Garbage:
        return QStringLiteral("the reply is not a list of names");
    case ListReadError::Truncated:
        return QStringLiteral("the reply was cut off before its first name ended");
    }
    return {};
}

// Strips the end of the reply, splits the rest at commas and drops a last piece that may be
// incomplete. "A.BMP,B.BMP" followed by CR LF and NUL gives two pieces. A reply of only a line end
// gives no pieces and no error, unlike a reply without bytes, which is NoReply.
ParsedListReply ParseListReply(const ListReply& reply)
{
    ParsedListReply p;
    if (reply.bytes.isEmpty()) {
        p.error = ListReadError::NoReply;
        return p;
    }
    // The end of a reply: one NUL, and before it one line end (CR LF, LF or CR).
    QByteArray body = reply.bytes;
    // Remembers that an end mark was seen. With one, the last name is complete even when the
    // reader flagged the reply as cut off.
    bool ended = false;
    // The NUL has to go first, since it stands behind the line end and would hide it from the
    // checks below.
    if (body.endsWith('\0')) {
        body.chop(1);
        ended = true;
    }
    // The pair is tested before the single characters; otherwise only the LF would go and the CR
    // would stay in the last name.
    if (body.endsWith("\r\n")) {
        body.chop(2);
        ended = true;
    } else if (!body.isEmpty() && isLineEnd(body.back())) {
        body.chop(1);
        ended = true;
    }
    // Only one NUL was taken off, so a second one at the end counts as garbage just like one
    // between names.
    if (body.contains('\0')) {
        p.error = ListReadError::Garbage;
        return p;
    }
    p.body = body;
    if (body.isEmpty())
        return p;  // the printer holds nothing of this kind
    // Empty pieces are kept: "a,,b" gives three, and the middle one becomes an entry with the
    // Empty fault.
    p.pieces = body.split(',');
    if (reply.cutOff && !ended) {
        // The last piece may be only the start of a name: a command with it would name another file.
        p.pieces.removeLast();
        p.partialDropped = true;
        // The dropped piece was the only one, so not even one whole name arrived. This is reported
        // as an error, because an empty list would say that the printer holds nothing.
        if (p.pieces.isEmpty()) {
            p.error = ListReadError::Truncated;
            p.body.clear();
            return p;
        }
        // Keeps the body in step with the pieces: "AAA,BBB,CC" becomes "AAA,BBB". At least one
        // piece is left here, so a comma is there to be found.
        p.body.truncate(body.lastIndexOf(','));
    }
    return p;
}

// "ABCDEFGH.PRN" has 12 characters: the first 4 and the last 4 are joined to "ABCD.PRN". With
// exactly 8 characters only the last four remain; shorter names come back unchanged.
QString WithoutCommandSetPart(const QString& name)
{
    if (name.size() < 2 * kSuffixChars)
        return name;
    return name.left(name.size() - 2 * kSuffixChars) + name.right(kSuffixChars);
}

// Only the shown name is shortened. The entry's printer name keeps the cut characters, because the
// print and delete commands need them.
QString TemplateDisplayName(const QString& piece, const StoredFilesContext& ctx)
{
    if (ctx.HasFeature(FTNNo_Tmp_Find_FileNameWithPPLStyle__01_IsN) || ctx.generation() == 1)
        return piece;
    return WithoutCommandSetPart(piece);
}

StoredListResult ParsePictureList(const ListReply& reply, const StoredFilesContext& /*ctx*/)
{
    return piecesToEntries(ParseListReply(reply), StoredKind::Picture, [](const QString& n) { return n; });
}

StoredListResult ParseTemplateList(const ListReply& reply, const StoredFilesContext& ctx)
{
    return piecesToEntries(ParseListReply(reply), StoredKind::Template,
                           [&ctx](const QString& n) { return TemplateDisplayName(n, ctx); });
}

StoredListResult ParseAutoTemplateList(const ListReply& reply, const StoredFilesContext& ctx)
{
    const ParsedListReply parsed = ParseListReply(reply);
    // A failed parse takes this branch too, where piecesToEntries passes on nothing but the error.
    if (autoTemplatesByPiece(ctx) || !parsed.ok())
        return piecesToEntries(parsed, StoredKind::AutoTemplate, [](const QString& n) { return n; });
    // One entry for the whole reply: printed and deleted by the whole reply.
    StoredListResult r;
    r.error = ListReadError::None;
    r.partialDropped = parsed.partialDropped;
    r.replyText = decode(parsed.body);
    // An empty body adds no entry; otherwise a printer without automatic templates would show one
    // entry with an empty name.
    if (!parsed.body.isEmpty())
        r.entries.append(entryOf(parsed.body, StoredKind::AutoTemplate, WithoutCommandSetPart(r.replyText),
                                 r.replyText));
    return r;
}

ListReadPlan PictureListPlan(const StoredFilesContext& ctx)
{
    ListReadPlan p;
    p.command = getValCommand(CmdWord("bitmaps"));
    // Asks for a full discard of pending input before the command, since leftover bytes would be
    // read as the start of the first name.
    p.drainFirst = true;
    if (ctx.KeyOnlyModel()) {
        // Zero means no fixed number of reads: RunListRead goes on until a read fails or brings
        // nothing, or until the byte or time limit stops it.
        p.reads = 0;
        p.perReadMax = kEofRead;
        p.bufferSize = kEofBuffer;
        p.maxBytes = ListToEofMaxBytes;
    }
    return p;
}

ListReadPlan TemplateListPlan(const StoredFilesContext& ctx)
{
    ListReadPlan p;
    p.command = getValCommand(CmdWord("labels"));
    // Other models keep the default read settings of ListReadPlan; only the limits below differ
    // for these.
    if (ctx.KeyOnlyModel()) {
        p.reads = 0;
        p.perReadMax = kEof255Read;
        p.bufferSize = kEofBuffer;
        p.maxBytes = ListToEofMaxBytes;
    }
    return p;
}

ListReadPlan AutoTemplateListPlan()
{
    ListReadPlan p;
    p.command = getValCommand(CmdWord("autoform"));
    // One read may take the whole allowance of 1023 bytes, and the 1024-byte buffer leaves one
    // zero byte behind it.
    p.perReadMax = kLargeRead;
    p.bufferSize = kLargeBuffer;
    p.maxBytes = kLargeRead;
    return p;
}

// Clears old input, sends the command, waits and collects the answer within the plan's limits. The
// port must be open and stays the caller's to close. Failures are not returned: they show as an
// empty reply, which ParseListReply reports as NoReply, or as cutOff.
ListReply RunListRead(const ListReadPlan& plan)
{
    ListReply reply;
    // This has to come before the write; once the command is out, old bytes could no longer be
    // told from the answer.
    const EscDroppedInput arrived = EscDropArrivedInput();
    if (arrived.bytes > 0)
        qCInfo(lcStoredFiles) << "dropped" << arrived.bytes << "bytes that arrived before the list command";
    if (plan.drainFirst || arrived.cutOff)
        (void)DiscardPendingInput(PendingMaxBytes, PendingMaxMs);
    if (plan.command.isEmpty())
        return reply;
    int result = EscWriteData(plan.command);
    LastEscResult = result;
    // The command is written a second time at most, and only if the plan allows it and the port is
    // open again.
    if (result != 0 && plan.rewriteOnWriteFailure && EnsurePortOpen()) {
        result = EscWriteData(plan.command);
        LastEscResult = result;
    }
    (void)WaitReplyDelay();

    // The clock starts after the reply delay, so maxMs limits the reads alone.
    const std::uint32_t start = core::tickCount();
    const int maxBytes = std::max(plan.maxBytes, 0);
    const int bufferSize = std::max(plan.bufferSize, 1);
    bool lastFilled = false;  // the last read that brought bytes filled its room
    for (int done = 0; plan.reads <= 0 || done < plan.reads; ++done) {
        const int left = maxBytes - static_cast<int>(reply.bytes.size());
        // The smallest of the three limits wins: with 128 per read, a buffer of 256 and 100 bytes
        // left of the allowance, the read asks for 100.
        const int room = std::min({plan.perReadMax, bufferSize, left});
        if (room <= 0 || static_cast<int>(core::tickDiff(start, core::tickCount())) >= plan.maxMs) {
            reply.cutOff = true;  // a bound stopped the reads while the printer may still be sending
            break;
        }
        QByteArray buffer(bufferSize, '\0');
        int count = 0;
        const int r =
            EscReadDataEof(buffer.data(), 0, room, 0, static_cast<std::uint8_t>(bufferSize & 0xFF), count);
        LastEscResult = r;
        // The reported count is forced into 0 to room before it is used as a length, so the append
        // stays inside the buffer.
        count = std::clamp(count, 0, room);
        reply.bytes.append(buffer.constData(), count);
        // An empty read does not reset the flag; it keeps describing the last read that brought
        // data.
        if (count > 0)
            lastFilled = count >= room;
        // Applies only to plans without a fixed number of reads. A plan with a count carries out
        // each of its reads, even after an empty one.
        if (plan.reads <= 0 && (r != 0 || count == 0))
            break;  // the printer stopped sending
    }
    // A full last read, such as 1023 bytes of 1023, may have left more behind. The flag is only a
    // suspicion: ParseListReply still keeps the last name when the end mark arrived.
    if (plan.reads > 0 && lastFilled)
        reply.cutOff = true;
    // A reply ended by a dropped connection was cut off, not finished: its last name may be partial.
    if (!reply.cutOff && !reply.bytes.isEmpty() && EscLinkLost()) {
        qCWarning(lcStoredFiles) << "the connection dropped during the list reply";
        reply.cutOff = true;
    }
    if (reply.cutOff) {
        // The rest of the list must be gone before the next command, or it would be taken for that
        // command's answer, such as the mode query in ListAutoTemplates.
        const int dropped = DiscardReplyInProgress(PendingMaxBytes, PendingMaxMs);
        qCInfo(lcStoredFiles) << "list reply cut off after" << reply.bytes.size() << "bytes;" << dropped
                              << "more bytes dropped";
    }
    qCDebug(lcStoredFiles) << "list reply:" << reply.bytes.size() << "bytes, result" << LastEscResult.load();
    return reply;
}

// ---- Printing and deleting ----

bool StoredPlan::sendsAnything() const
{
    // Looking for a Send matters because a plan can hold steps without one: PlanDeleteAll adds its
    // drain for pictures even when each name was refused.
    return std::any_of(steps.begin(), steps.end(),
                       [](const StoredStep& s) { return s.op == StoredStep::Op::Send; });
}

// Returns no bytes for a name that fails the check or that the builder rejects, so a caller has to
// treat an empty result as "not possible".
QByteArray BuildStoredFileCommand(QByteArrayView action, StoredKind kind, const QString& name)
{
    if (CheckStoredName(name) != StoredNameFault::None)
        return {};
    const BuiltTextCommand built = BuildDoCmdArgs(action, StoredKindWord(kind), name);
    return built.ok() ? built.bytes : QByteArray();
}

StoredPlan PlanPrint(const StoredFileEntry& entry)
{
    StoredPlan plan;
    if (!entry.actionable()) {
        // A plan for a single entry uses index 0, so the matching entryCount for RunStoredPlan is
        // 1.
        refuse(plan, 0, entry.fault);
        return plan;
    }
    plan.steps.append(sendStep(bytesOf(CmdWord("print")), entry, 0));
    return plan;
}

// The command is followed by the waits and reads its kind needs. A template on a printer with the
// late-reply feature gives: send, 800 ms, read, 1000 ms, read. Without the feature it ends after
// the first read.
StoredPlan PlanDeleteOne(const StoredFileEntry& entry, const StoredFilesContext& ctx)
{
    StoredPlan plan;
    if (!entry.actionable()) {
        refuse(plan, 0, entry.fault);
        return plan;
    }
    plan.steps.append(sendStep(bytesOf(CmdWord("delete")), entry, 0));
    switch (entry.kind) {
    case StoredKind::Picture:
        plan.steps << waitStep(kDeleteWaitMs) << readStep() << drainStep();
        break;
    case StoredKind::Template:
        plan.steps << waitStep(kDeleteWaitMs) << readStep();
        if (ctx.HasFeature(FTNNo_Tmp_DelCur_PrtResStyle__01_IsN))
            plan.steps << waitStep(kDeleteExtraWaitMs) << readStep();
        break;
    case StoredKind::AutoTemplate:
        // When the whole reply is one entry, the delete is sent alone, without a wait or a read.
        if (autoTemplatesByPiece(ctx)) {
            plan.steps << waitStep(kDeleteWaitMs) << readStep();
            if (ctx.HasFeature(FTNNo_Tmp_AutoTmp_DelCur_PrtResStyle__01_IsN))
                plan.steps << waitStep(kDeleteExtraWaitMs) << readStep();
        }
        break;
    case StoredKind::Font:
        break;  // fonts have their own sequence (stored_fonts.h)
    }
    return plan;
}

// Refused entries are skipped and the rest still go out, each under its own list index. The
// deletes follow one another directly, except that templates with late replies get 1000 ms and a
// read after each.
StoredPlan PlanDeleteAll(const QList<StoredFileEntry>& entries, const StoredFilesContext& ctx)
{
    StoredPlan plan;
    const bool lateReplies = ctx.HasFeature(FTNNo_Tmp_DelCur_PrtResStyle__01_IsN);
    for (int i = 0; i < entries.size(); ++i) {
        const StoredFileEntry& e = entries[i];
        if (!e.actionable()) {
            refuse(plan, i, e.fault);
            continue;
        }
        plan.steps.append(sendStep(bytesOf(CmdWord("delete")), e, i));
        if (e.kind == StoredKind::Template && lateReplies)
            plan.steps << waitStep(kDeleteExtraWaitMs) << readStep();
    }
    // The first entry's kind stands for the whole list. One drain at the end clears what the
    // picture deletes left, as they have no reads of their own.
    if (!entries.isEmpty() && entries.first().kind == StoredKind::Picture)
        plan.steps.append(drainStep());
    return plan;
}

// Runs the steps in order and stops at the first command that cannot be written. The entryCount
// must be the size of the list the plan was made from, because the reported indices refer to it.
StoredActionResult RunStoredPlan(const StoredPlan& plan, int entryCount)
{
    StoredActionResult result;
    result.refused = plan.refused;
    result.firstFault = plan.firstFault;
    // Collected before the port is opened: a plan without commands then leaves the port alone, and
    // a failed open can report each entry as not done.
    QList<int> sends;
    for (const StoredStep& s : plan.steps) {
        if (s.op == StoredStep::Op::Send)
            sends.append(s.entry);
    }
    if (sends.isEmpty()) {
        // Nothing to send is an error only if names were refused; an empty list ends with the
        // default result.
        if (!plan.refused.isEmpty())
            result.error = StoredActionError::NameRefused;
        return result;
    }
    if (!OpenPortIfClosed()) {
        result.error = StoredActionError::PortNotOpen;
        result.notDone = sends;
        return result;
    }
    for (qsizetype i = 0; i < plan.steps.size(); ++i) {
        const StoredStep& s = plan.steps[i];
        switch (s.op) {
        case StoredStep::Op::Send:
            // DoCmdArgs returns true when the write failed.
            if (DoCmdArgs(s.action, s.type, s.name)) {
                result.error = StoredActionError::WriteFailed;
                // Starts at the failed step itself. With entries 0, 1 and 2 and a failure at 1,
                // done holds 0 and notDone holds 1 and 2.
                for (qsizetype j = i; j < plan.steps.size(); ++j) {
                    if (plan.steps[j].op == StoredStep::Op::Send)
                        result.notDone.append(plan.steps[j].entry);
                }
                qCWarning(lcStoredFiles) << "command not written, result" << LastEscResult.load();
                ClosePort();
                return result;
            }
            // Done means that the command was written. The printer's answer is read and dropped
            // without a look, so it does not confirm the deletion.
            if (s.entry >= 0 && s.entry < entryCount)
                result.done.append(s.entry);
            break;
        case StoredStep::Op::Wait:
            // A negative time becomes 0 first; converted directly to unsigned, -1 would wait about
            // 49 days.
            core::waitMs(static_cast<std::uint32_t>(std::max(s.ms, 0)));
            break;
        case StoredStep::Op::ReadAndDrop:
            readAndDrop(s.maxBytes);
            break;
        case StoredStep::Op::DrainInput:
            (void)DiscardPendingInput(PendingMaxBytes, PendingMaxMs);
            break;
        }
    }
    ClosePort();
    return result;
}

StoredListResult ListPictures(const StoredFilesContext& ctx)
{
    // A port that does not open gives NotSent, so the user can tell it from a printer that stayed
    // silent.
    if (!OpenPortIfClosed())
        return failedList(ListReadError::NotSent);
    StoredListResult r = ParsePictureList(RunListRead(PictureListPlan(ctx)), ctx);
    ClosePort();
    return r;
}

StoredListResult ListTemplates(const StoredFilesContext& ctx)
{
    if (!OpenPortIfClosed())
        return failedList(ListReadError::NotSent);
    StoredListResult r = ParseTemplateList(RunListRead(TemplateListPlan(ctx)), ctx);
    ClosePort();
    return r;
}

// ---- Automatic templates and the mode switch ----

bool AutoformUsesKey(const StoredFilesContext& ctx) { return ctx.in.Numbered(); }

// Only the exact lower-case "on" counts as On, with or without line ends and NULs behind it. Other
// text, "ON" included, is Off, and a reply with nothing left is Unknown.
AutoformMode ParseAutoformSwitchReply(const QByteArray& reply)
{
    QByteArray text = reply;
    while (!text.isEmpty() && (text.back() == '\0' || isLineEnd(text.back())))
        text.chop(1);
    if (text.isEmpty())
        return AutoformMode::Unknown;
    return text == "on" ? AutoformMode::On : AutoformMode::Off;
}

AutoformMode AutoformModeFromKey(std::uint8_t value, const StoredFilesContext& ctx)
{
    // The option list holds its values as text, so the byte is compared in decimal form: a byte of
    // 1 matches "1" but not "01".
    return QString::number(value) == option_lists::AutoformOnValue(ctx.in) ? AutoformMode::On
                                                                            : AutoformMode::Off;
}

// Asks by key or by named value, depending on the model. A failed read gives Unknown and not Off,
// so a missing answer is not shown as a state. The port must already be open.
AutoformMode ReadAutoformMode(const StoredFilesContext& ctx)
{
    if (AutoformUsesKey(ctx)) {
        int success = 0;
        std::uint8_t value = 0;
        (void)GetKeyByte(KeyTypeByte, success, false, ctx.paramZone, KeyAutoformSwitch, value);
        return success == 1 ? AutoformModeFromKey(value, ctx) : AutoformMode::Unknown;
    }
    int count = 0;
    const QString text = GetValTraced(CmdWord("autoform_switch"), &count);
    if (count <= 0)
        return AutoformMode::Unknown;
    return ParseAutoformSwitchReply(text.toLatin1());
}

AutoTemplateListing ListAutoTemplates(const StoredFilesContext& ctx)
{
    AutoTemplateListing listing;
    if (!OpenPortIfClosed()) {
        listing.list = failedList(ListReadError::NotSent);
        return listing;
    }
    listing.list = ParseAutoTemplateList(RunListRead(AutoTemplateListPlan()), ctx);
    // The mode is asked for on the same open port and only after a list with content; otherwise it
    // keeps its default.
    if (listing.list.ok() && !listing.emptyReply())
        listing.mode = ReadAutoformMode(ctx);
    ClosePort();
    return listing;
}

// Decides the new mode and which steps surround the write, without sending anything.
// SwitchAutoform follows these decisions with its own calls, so a change to the order or
// conditions of the bytes here has to be made there too.
AutoformSwitchPlan PlanAutoformSwitch(AutoformMode shown, const StoredFilesContext& ctx)
{
    AutoformSwitchPlan p;
    const bool zoneWords = ctx.generation() == 1;
    // Unlocking is limited to parameter zone 0, while saving below does not depend on the zone.
    p.unlock = (zoneWords || ctx.HasFeature(FTNNo_DO_unlock_para__01_IsY)) && ctx.paramZone == 0;
    p.numbered = AutoformUsesKey(ctx);
    // Unknown is handled like Off: the switch then turns the mode on.
    if (shown == AutoformMode::On) {
        p.newMode = AutoformMode::Off;
        p.value = option_lists::AutoformOffValue(ctx.in);
    } else {
        p.newMode = AutoformMode::On;
        p.value = option_lists::AutoformOnValue(ctx.in);
    }
    p.save = zoneWords || ctx.HasFeature(FTNNo_DO_DO_save_param_zone__01_IsY);
    p.drainAfter = ctx.HasFeature(FTNNo_CleanBufWhenSaveParaFinishStyle__01_IsY);
    // The frames are joined in the order the printer has to get them: unlock, set, save.
    if (p.unlock)
        p.bytes += BuildKeyDoFrame(QByteArray(KeyCmdUnlockPara));
    if (p.numbered)
        p.bytes += BuildSetKeyFrame(ctx.paramZone, KeyAutoformSwitch,
                                    QByteArray(1, static_cast<char>(p.value.toInt())));
    else
        p.bytes += BuildSetValCmd(CmdWord("autoform_switch"), p.value, true).bytes;
    if (p.save)
        p.bytes += BuildKeyDoFrame(QByteArray(KeyCmdSaveParamZone));
    return p;
}

AutoformSwitchResult SwitchAutoform(AutoformMode shown, const StoredFilesContext& ctx)
{
    AutoformSwitchResult result;
    // Set before the port is tried, so an early return leaves the button as it was.
    result.mode = shown;
    if (!OpenPortIfClosed())
        return result;
    result.portOpened = true;
    const AutoformSwitchPlan plan = PlanAutoformSwitch(shown, ctx);
    int success = 0;
    if (plan.unlock)
        (void)DoKeyCommand(KeyTypeWord, success, false, QByteArray(KeyCmdUnlockPara));
    // Only the write of the switch itself decides this; the results of unlock and save are not
    // taken into account.
    bool failed = false;
    if (plan.numbered)
        failed = SetKeyByte(KeyTypeByte, success, plan.value.toInt(), ctx.paramZone, KeyAutoformSwitch);
    else
        failed = SetValLower(CmdWord("autoform_switch"), plan.value);
    if (plan.save)
        (void)DoKeyCommand(KeyTypeWord, success, false, QByteArray(KeyCmdSaveParamZone));
    // Reads what the printer still sends after the save before the port is closed.
    if (plan.drainAfter)
        (void)ReadPending();
    ClosePort();
    result.written = !failed;
    // The button shows what the printer was told; a switch that was not written changes nothing.
    result.mode = failed ? shown : plan.newMode;
    if (failed)
        qCWarning(lcStoredFiles) << "automatic-template switch not written, result" << LastEscResult.load();
    return result;
}

// ---- Texts for the window ----

QString StoredNameRefusedText(const QString& name)
{
    return FormatLanguageText(core::langText(QStringLiteral("msgStoredNameRefused")), {name});
}

QString StoredListReadFailText() { return core::langText(QStringLiteral("msgStoredListReadFail")); }
