// Fonts stored on the printer: the list with its storages, deleting one or all fonts, the printer-side font file name, and the font test label.
#include "transfer/stored_fonts.h"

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

#include <QFileInfo>
#include <QLoggingCategory>

#include <algorithm>

Q_LOGGING_CATEGORY(lcStoredFonts, "transfer.storedfonts")

namespace {

constexpr int kFontListRead = 128;     // bytes of one read of the font list
constexpr int kFontListBuffer = 256;
constexpr int kDeleteWaitMs = 800;     // after a delete, before its reply is read
constexpr int kDeletedWaitMs = 500;    // after a confirmed delete, before the free-space query
constexpr int kReplyRead = 128;        // bytes of one read of a delete's reply
constexpr int kReplyBuffer = 256;
constexpr int kPrefixChars = 2;        // "R_" / "E_" in front of a generation-2 piece

// Models whose test label names the font by drive and name only.
constexpr char kDriveOnlyModels[] = ",qR5K,FD41,";

QLatin1String latin(const char* s) { return QLatin1String(s); }

struct Reply {
    int result = 0;
    QByteArray bytes;
};

// One read of a delete's reply. LastEscResult := the result.
Reply readReply()
{
    QByteArray buffer(kReplyBuffer, '\0');
    int count = 0;
    Reply r;
    const auto lengthByte = static_cast<std::uint8_t>(kReplyBuffer & 0xFF);
    r.result = EscReadDataEof(buffer.data(), 0, kReplyRead, 0, lengthByte, count);
    LastEscResult = r.result;
    r.bytes = buffer.left(std::clamp(count, 0, kReplyRead));
    return r;
}

bool replyMissing(const Reply& r) { return r.result != 0 || r.bytes.size() < 2; }

// Sends the delete of one font after dropping input that has already arrived (it must not pass for this
// delete's reply). True when written.
bool sendDelete(const StoredFontEntry& font)
{
    (void)EscDropArrivedInput();
    return !DoCmdArgs(CmdWord("delete"), CmdWord("fonts"), font.printerName);
}

StoredFontEntry fontEntry(const QByteArray& piece, int generation)
{
    const platform::AnsiCodec& codec = platform::AnsiCodec::system();
    const QString text = codec.decode(piece);
    StoredFontEntry e;
    e.kind = StoredKind::Font;
    e.storage = text.startsWith(QLatin1Char('R')) ? FontStorage::First : FontStorage::Second;
    e.displayName = generation == 2 ? text.mid(kPrefixChars) : text;
    e.printerName = FontPrinterName(e.displayName, e.storage, generation);
    if (e.displayName.isEmpty()) {
        e.fault = StoredNameFault::Empty;
    } else {
        e.fault = CheckStoredName(e.printerName);
        const std::optional<QByteArray> back = codec.encode(text);
        if (e.fault == StoredNameFault::None && (!back || *back != piece))
            e.fault = StoredNameFault::NotInCodePage;
    }
    if (!e.actionable())
        qCInfo(lcStoredFonts) << "listed font cannot be deleted:" << StoredNameFaultText(e.fault)
                              << piece.toHex(' ');
    return e;
}

}  // namespace

// ---- Storages ----

QString FontStoragePrefix(FontStorage storage)
{
    return storage == FontStorage::First ? QStringLiteral("R_") : QStringLiteral("E_");
}

QString FontStorageDrive(FontStorage storage)
{
    return storage == FontStorage::First ? QStringLiteral("R:") : QStringLiteral("E:");
}

QString FontStorageCaption(FontStorage storage)
{
    return core::langText(storage == FontStorage::First ? QStringLiteral("cmbLakeBoart1")
                                                        : QStringLiteral("cmbLakeBoart2"));
}

QString FontPrinterName(const QString& name, FontStorage storage, int generation)
{
    return generation == 2 ? FontStoragePrefix(storage) + name : name;
}

// ---- The list ----

FontListResult ParseFontList(const ListReply& reply, const StoredFilesContext& ctx)
{
    FontListResult r;
    const ParsedListReply parsed = ParseListReply(reply);
    r.error = parsed.error;
    if (!parsed.ok())
        return r;
    r.partialDropped = parsed.partialDropped;
    for (const QByteArray& piece : parsed.pieces)
        r.entries.append(fontEntry(piece, ctx.generation()));
    if (ctx.debugMode) {
        StoredFontEntry e;
        e.kind = StoredKind::Font;
        e.storage = FontStorage::Second;
        e.displayName = latin(DebugFontName);
        e.printerName = FontPrinterName(e.displayName, e.storage, ctx.generation());
        r.entries.append(e);
    }
    return r;
}

ListReadPlan FontListPlan(const StoredFilesContext& ctx)
{
    ListReadPlan p;
    p.command = BuildGetValCmd(CmdWord("fonts")).bytes;
    p.drainFirst = true;
    p.reads = ctx.KeyOnlyModel() ? 2 : 1;
    p.perReadMax = kFontListRead;
    p.bufferSize = kFontListBuffer;
    p.maxBytes = p.reads * kFontListRead;
    p.rewriteOnWriteFailure = true;
    return p;
}

FontListResult ListFonts(const StoredFilesContext& ctx)
{
    if (!OpenPortIfClosed()) {
        FontListResult r;
        r.error = ListReadError::NotSent;
        return r;
    }
    return ParseFontList(RunListRead(FontListPlan(ctx)), ctx);
}

// ---- Deleting ----

QString ReplyTextOf(const QByteArray& reply)
{
    QString text;
    for (const char ch : reply) {
        const auto c = static_cast<unsigned char>(ch);
        if (c <= 32)
            break;
        text += QChar(c);
    }
    return text;
}

bool FontDeleteAccepted(const QByteArray& reply)
{
    return reply.size() >= 2 && ReplyTextOf(reply) == QLatin1String("OK");
}

QByteArray BuildFontDeleteCommand(const StoredFontEntry& font)
{
    if (!font.actionable())
        return {};
    return BuildStoredFileCommand(CmdWord("delete"), StoredKind::Font, font.printerName);
}

FontDeleteError DeleteFont(const StoredFontEntry& font, const StoredFilesContext& /*ctx*/)
{
    if (BuildFontDeleteCommand(font).isEmpty())
        return FontDeleteError::NameRefused;
    if (!OpenPortIfClosed())
        return FontDeleteError::PortNotOpen;
    if (!sendDelete(font)) {
        qCWarning(lcStoredFonts) << "font delete not written, result" << LastEscResult.load();
        return FontDeleteError::WriteFailed;
    }
    core::waitMs(kDeleteWaitMs);
    const Reply r = readReply();
    if (r.result != 0 || !FontDeleteAccepted(r.bytes)) {
        qCInfo(lcStoredFonts) << "font delete not confirmed, result" << r.result << "reply"
                              << r.bytes.toHex(' ');
        return FontDeleteError::PrinterRefused;
    }
    core::waitMs(kDeletedWaitMs);
    return FontDeleteError::None;
}

FontDeleteAllResult DeleteAllFonts(const QList<StoredFontEntry>& fonts, const StoredFilesContext& /*ctx*/)
{
    FontDeleteAllResult result;
    if (fonts.isEmpty()) {
        result.portOpened = true;
        return result;
    }
    if (!OpenPortIfClosed()) {
        for (int i = static_cast<int>(fonts.size()) - 1; i >= 0; --i)
            result.failed.append(i);
        return result;
    }
    result.portOpened = true;
    QStringList failedNames;
    bool writeFailed = false;
    for (int i = static_cast<int>(fonts.size()) - 1; i >= 0; --i) {
        const StoredFontEntry& font = fonts[i];
        bool deleted = false;
        if (!writeFailed && !BuildFontDeleteCommand(font).isEmpty()) {
            if (sendDelete(font)) {
                Reply r = readReply();
                if (replyMissing(r))
                    r = readReply();
                deleted = !replyMissing(r) && FontDeleteAccepted(r.bytes);
            } else {
                writeFailed = true;  // the port is gone: the remaining rows stay
                qCWarning(lcStoredFonts) << "font delete not written, result" << LastEscResult.load();
            }
        }
        if (deleted) {
            result.deleted.append(i);
        } else {
            result.failed.append(i);
            failedNames.append(font.displayName);
        }
    }
    result.failedNames = failedNames.join(QLatin1Char(','));
    return result;
}

QString FontDeleteFailText(const QString& names)
{
    const QString key = QStringLiteral("DeleteFontFail");
    const QString format = ZumoVar != nullptr ? ZumoVar->GetLangText(key) : core::langText(key);
    return FormatLanguageText(format, {names});
}

// ---- The font file of a download ----

FontFileNamesResult FontFileNames(const QString& filePath, bool firstStorage, int generation)
{
    FontFileNamesResult r;
    r.fullPath = filePath;
    r.fileName = QFileInfo(filePath).fileName();
    const FontStorage storage = firstStorage ? FontStorage::First : FontStorage::Second;
    r.printerName = FontPrinterName(r.fileName, storage, generation);
    r.printerNameAnsi = platform::AnsiCodec::system().encode(r.printerName).value_or(QByteArray());
    return r;
}

// ---- The font test label ----

FontCharSet FontCharSetOf(const QString& caption, const OptionList& charSetList,
                          const QString& doubleByteValue)
{
    const int index = charSetList.indexOfCaption(caption);
    if (index < 0)
        return FontCharSet::NotListed;
    return charSetList.at(index).value == doubleByteValue ? FontCharSet::DoubleByte : FontCharSet::Utf8;
}

QString FontLabelFaultText(FontLabelFault fault)
{
    switch (fault) {
    case FontLabelFault::None:
        return {};
    case FontLabelFault::FontName:
        return core::langText(QStringLiteral("msgFontLabelFontName"));
    case FontLabelFault::TextTooLong:
        return FormatLanguageText(core::langText(QStringLiteral("msgFontLabelTextTooLong")),
                                  {QString::number(FontTestTextMaxChars)});
    case FontLabelFault::TextNotInCodePage:
        return core::langText(QStringLiteral("msgFontLabelTextNotInCodePage"));
    case FontLabelFault::TextBreaksQuotes:
        return core::langText(QStringLiteral("msgFontLabelTextBreaksQuotes"));
    }
    return {};
}

FontTestLabel BuildFontTestLabel(const FontTestLabelRequest& request, const StoredFilesContext& ctx)
{
    FontTestLabel label;
    const StoredFontEntry& font = request.font;
    if (!font.actionable()) {
        label.fault = FontLabelFault::FontName;
        return label;
    }
    if (request.text.size() > FontTestTextMaxChars) {
        label.fault = FontLabelFault::TextTooLong;
        return label;
    }
    const QString prefix = FontStoragePrefix(font.storage);
    const QString drive = FontStorageDrive(font.storage);
    const QString& name = font.displayName;
    const QString crlf = QStringLiteral("\r\n");
    QString text;
    if (ctx.KeyOnlyModel() && request.printerPpl == QLatin1String("tsc")) {
        // The text goes between double quotes here: a quote or line break would end the command.
        for (const QChar ch : request.text) {
            if (ch == QLatin1Char('"') || ch.category() == QChar::Other_Control) {
                label.fault = FontLabelFault::TextBreaksQuotes;
                return label;
            }
        }
        text = QStringLiteral("SIZE 100mm,80mm") + crlf + QStringLiteral("CLS") + crlf +
               QStringLiteral("TEXT 10,10,\"") + prefix + name + QStringLiteral("\",0,1,1,\"") +
               request.text + QStringLiteral("\"") + crlf + QStringLiteral("PRINT 1,1") + crlf;
    } else {
        // A name the printer reported goes into the label as it is: a caret or tilde in it would start a
        // command of its own.
        if (name.contains(QLatin1Char('^')) || name.contains(QLatin1Char('~'))) {
            label.fault = FontLabelFault::FontName;
            return label;
        }
        QString fontLine = QStringLiteral("^A@N,50,50,");
        if (ctx.HasFeature(FTNNo_DownloadFonts_0_PrtTestTxt1))
            fontLine += drive + prefix + name;
        else if (ctx.HasFeature(FTNNo_DownloadFonts_0_PrtTestTxt2) ||
                 QLatin1String(kDriveOnlyModels).contains(QLatin1Char(',') + ctx.model() + QLatin1Char(',')))
            fontLine += drive + name;
        else
            fontLine += prefix + name;
        const QString charSetLine =
            request.charSet == FontCharSet::DoubleByte ? QStringLiteral("^CI14") : QStringLiteral("^CI28");
        text = QStringLiteral("^XA") + crlf + charSetLine + crlf + fontLine + crlf +
               QStringLiteral("^FO100,100") + crlf + QStringLiteral("^FD") + request.text +
               QStringLiteral("^FS") + crlf + QStringLiteral("^XZ") + crlf;
    }
    if (request.charSet == FontCharSet::Utf8) {
        label.bytes = text.toUtf8();
        return label;
    }
    const std::optional<QByteArray> ansi = platform::AnsiCodec::system().encode(text);
    if (!ansi) {
        label.fault = FontLabelFault::TextNotInCodePage;
        return label;
    }
    label.bytes = *ansi;
    return label;
}

FontTestError PrintFontTestLabel(const FontTestLabelRequest& request, const StoredFilesContext& ctx,
                                 FontLabelFault* fault)
{
    const FontTestLabel label = BuildFontTestLabel(request, ctx);
    if (fault != nullptr)
        *fault = label.fault;
    if (!label.ok()) {
        qCInfo(lcStoredFonts) << "font test label refused, fault" << static_cast<int>(label.fault);
        return FontTestError::Refused;
    }
    if (!OpenPortIfClosed())
        return FontTestError::PortNotOpen;
    const int result = EscWriteData(label.bytes);
    LastEscResult = result;
    ClosePort();
    return result != 0 ? FontTestError::WriteFailed : FontTestError::None;
}
