// Widget-free rules of the key, font and automatic-template download frames: start commands, names, capacity and list replies.
#include "transfer/frame_download_plan.h"

#include "core/language_locale.h"
#include "core/mdlFunction.h"
#include "core/waits.h"
#include "printer/PrinterCMD.h"
#include "printer/mdlPrinterLib_ESC.h"
#include "transfer/file_download.h"
#include "transfer/stored_files.h"

#include <QElapsedTimer>
#include <QLoggingCategory>

#include <algorithm>
#include <array>

// Turns what a frame knows (kind, file size, chosen name) into commands and printer-side names,
// and turns printer replies into numbers, name lists or a yes/no. The building and parsing
// functions keep no state and can be called without a printer; only ReadFrameCapacity,
// ReadBlockStartOk and PollReplyOk talk to the port, which must already be open. An unusable reply
// comes back as an empty value or false, so callers must test the result before going on.
Q_LOGGING_CATEGORY(lcFramePlan, "transfer.frames")

namespace
{

// Quoted words of the key download's start command.
constexpr char kKeyDownloadWord[] = "\"rfid_limit_key_download\"";
constexpr char kPaperWord[] = "\"paper\"";
constexpr char kRibbonWord[] = "\"ribbon\"";

constexpr int kHandshakeTries = 2;
constexpr int kHandshakeGapMs = 100;
constexpr int kPollGapMs = 50;

// Reads `bytes` bytes with 2 tries 100 ms apart, plus a surplus byte when one has already arrived, so
// that "OK" followed by more does not pass for "OK".
QByteArray readShortAnswer(int bytes)
{
    std::array<char, 8> buffer{};
    // At most 7 of the 8 buffer bytes are requested, so a larger argument cannot overrun the
    // buffer.
    const int want = std::clamp(bytes, 1, 7);
    int count = 0;
    (void)EscReadDataTimed(buffer.data(), want, count, kHandshakeTries, kHandshakeGapMs);
    // The read's own result is ignored: a failed or short read simply gives a shorter reply, which
    // the callers' length checks turn down.
    QByteArray reply(buffer.data(), std::clamp(count, 0, want));
    if (reply.size() == want) {
        char extra = 0;
        int got = 0;
        if (EscReadPending(&extra, 1, got) == 0 && got == 1)
            reply.append(extra);
    }
    return reply;
}

QString withoutReplyEnd(QString text)
{
    // Strips any mix of end characters, so "A", CR, LF, NUL becomes "A". NULs further inside go
    // afterwards, while an inner CR or LF stays.
    while (!text.isEmpty() && (text.back() == QChar(u'\0') || text.back() == QLatin1Char('\r') ||
                               text.back() == QLatin1Char('\n')))
        text.chop(1);
    text.remove(QChar(u'\0'));
    return text;
}

} // namespace

// ---- Key and font frame ----

KeyDownloadKind KeyDownloadKindOf(int kind)
{
    if (kind == 2)
        return KeyDownloadKind::PaperKey;
    if (kind == 3)
        return KeyDownloadKind::RibbonKey;
    return KeyDownloadKind::Fonts;
}

QString KeyFrameFileFilter(KeyDownloadKind kind)
{
    if (kind == KeyDownloadKind::Fonts)
        return QStringLiteral("*.ttf,*.prtf (*.ttf *.prtf)");
    return QStringLiteral("pub file(*.pub) (*.pub);;all file(*.*) (*)");
}

QByteArray BuildKeyDownloadCommand(KeyDownloadKind kind, std::int64_t fileSize)
{
    if (kind == KeyDownloadKind::Fonts || fileSize < 0)
        return {};
    const QByteArray size = QByteArray::number(static_cast<qlonglong>(fileSize));
    return BuildDoCmdList(QByteArrayView(kKeyDownloadWord),
                          QByteArrayView(kind == KeyDownloadKind::PaperKey ? kPaperWord : kRibbonWord),
                          QByteArrayView(size))
        .bytes;
}

QString FramePrinterFileName(const QString& fileName, bool firstStorage)
{
    return (firstStorage ? QStringLiteral("R_") : QStringLiteral("E_")) + fileName;
}

// ---- Capacity ----

FrameCapacity ParseFrameCapacity(const QString& usedReply, const QString& freeReply)
{
    FrameCapacity c;
    c.usedText = usedReply;
    c.freeText = freeReply;
    if (!usedReply.isEmpty())
        c.usedBytes = ParseCapacity(usedReply);
    if (!freeReply.isEmpty())
        c.freeBytes = ParseCapacity(freeReply);
    return c;
}

FrameCapacity ReadFrameCapacity()
{
    // When the first query brings nothing, the second is not sent, so a silent printer does not
    // cost another wait.
    const QString used = GetValWithRetry(CmdWord("use_capacity"));
    if (used.isEmpty())
        return ParseFrameCapacity(QString(), QString());
    const QString free = GetVal(CmdWord("remain_capacity"));
    const FrameCapacity c = ParseFrameCapacity(used, free);
    if (!c.ok())
        qCWarning(lcFramePlan) << "capacity replies not understood:" << used << free;
    return c;
}

QString FrameSpaceCaption(const QString& format, const FrameCapacity& capacity)
{
    if (!capacity.ok())
        return {};
    // Grouped as the interface language writes numbers, as on the main window's pages.
    const QString free = GroupedCountInLanguage(*capacity.freeBytes);
    const QString used = GroupedCountInLanguage(*capacity.usedBytes);
    // Free space is filled in first although the replies arrive used first; swapping the arguments
    // would exchange the two figures in the caption.
    return ReplaceFirst(ReplaceFirst(format, u"{0}", free), u"{1}", used);
}

// ---- Start answers ----

bool ReadBlockStartOk()
{
    (void)WaitReplyDelay(QStringLiteral("DL"));
    return readShortAnswer(2) == QByteArrayView("OK");
}

// Give `bytes` from 2 to 7: the reply must have exactly that length and begin with "OK", so with 4
// both "OK12" and "OK", CR, LF pass but a bare "OK" does not.
bool PollReplyOk(int totalMs, int bytes)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        const QByteArray reply = readShortAnswer(bytes);
        if (reply.size() == bytes && reply.startsWith("OK"))
            return true;
        // The limit is tested only after a read, so even `totalMs` 0 gets one attempt, and the
        // last read may run past the limit. The second test, after the pause, prevents a further
        // read once time is up.
        if (clock.elapsed() >= totalMs)
            return false;
        core::waitMs(kPollGapMs);
        if (clock.elapsed() >= totalMs)
            return false;
    }
}

// ---- Automatic templates ----

QString AutoTemplatePrinterName(const QString& chosenFileName, bool keepName)
{
    if (keepName)
        return chosenFileName;
    constexpr qsizetype kCut = 3;
    // The cut counts characters and does not look for a dot: "ab.prn" gives "ab." and then
    // "ab.zpl.prn", while a name of exactly three characters leaves only "zpl.prn".
    const QString stem = chosenFileName.size() >= kCut ? chosenFileName.chopped(kCut) : chosenFileName;
    return stem + QStringLiteral("zpl.prn");
}

AutoTemplateNameFault CheckAutoTemplateName(const QString& printerName, const QStringList& listed,
                                            bool checkDuplicate)
{
    // Length is tested first, so a name that is both too long and listed reports TooLong. 31
    // characters pass, 32 do not.
    if (printerName.size() > MaxAutoTemplateNameLen)
        return AutoTemplateNameFault::TooLong;
    if (checkDuplicate && listed.contains(printerName, Qt::CaseInsensitive))
        return AutoTemplateNameFault::Duplicate;
    return AutoTemplateNameFault::None;
}

QStringList ParseAutoTemplateNames(const QString& reply, bool byPiece)
{
    const QString text = withoutReplyEnd(reply);
    if (text.isEmpty())
        return {};
    if (byPiece) {
        QStringList names;
        // The split keeps empty pieces, so "a.prn,,b.prn," yields four, and the test below leaves
        // two names.
        for (const QString& piece : text.split(QLatin1Char(','))) {
            if (!piece.isEmpty())
                names.append(piece);
        }
        return names;
    }
    // Takes out the part that AutoTemplatePrinterName puts in: "auto.zpl.prn" is listed as
    // "auto.prn".
    return {WithoutCommandSetPart(text)};
}
