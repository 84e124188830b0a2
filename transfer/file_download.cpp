// File download of the files and fonts pages: checks, announcement, one unit per tick, cancel, free space.
#include "transfer/file_download.h"

#include "core/mdlFunction.h"
#include "core/mdlGlobal.h"
#include "core/picture_convert.h"
#include "core/text_provider.h"
#include "core/waits.h"
#include "printer/PrinterCMD.h"
#include "printer/PrinterNumKey_CMD_Key.h"
#include "printer/mdlConst_Ftn.h"
#include "printer/mdlPrinterLib_ESC.h"
#include "printer/mdlZumoFuncFTN.h"
#include "transfer/BlockTransferFrame.h"
#include "transfer/CmdPacketFrame.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include <algorithm>
#include <array>
#include <climits>
#include <string_view>

// Sends one file to the printer, one unit per call of step. start checks the request, claims the
// shared transfer state, opens the port, settles generation, name, picture and free memory, loads
// the whole file and hands over to announce, which sets the session running. Repeated step calls
// then write a unit and judge its reply until finish, stop or cancelNow ends the run and gives the
// claim back. Generation 1 uses CmdPacketFrame packets, generation 2 BlockTransferFrame blocks.
// The free functions supply names, printer queries and the texts for results.
Q_LOGGING_CATEGORY(lcFileDownload, "transfer.download")

namespace
{

QByteArrayView wordView(std::string_view word)
{
    // The view holds no copy, so the text behind the word must outlive it.
    return QByteArrayView(word.data(), static_cast<qsizetype>(word.size()));
}

// Characters the naming rules cut from the end of a chosen name before adding their suffix.
constexpr qsizetype kCutChars = 3;

// The name without its last three characters, followed by `suffix`; a shorter name is kept whole.
QString replaceLastThree(const QString& name, const QString& suffix)
{
    // The dot belongs to the part that is kept: "logo.png" becomes "logo." and, with the suffix
    // "bmp", "logo.bmp".
    return (name.size() >= kCutChars ? name.chopped(kCutChars) : name) + suffix;
}

// A-Z to a-z, nothing else, as the printer's command sets are written.
QString lowerAscii(const QString& text)
{
    QString out = text;
    for (QChar& ch : out) {
        if (ch >= QLatin1Char('A') && ch <= QLatin1Char('Z'))
            ch = QChar(ch.unicode() + ('a' - 'A'));
    }
    return out;
}

bool nameRefused(const QString& name)
{
    // CheckAsciiFileName is read as returning its objection, so a non-empty result refuses the
    // name.
    return name.isEmpty() || !CheckAsciiFileName(name).isEmpty();
}

// Acknowledgement reads: bytes, tries and milliseconds between tries.
constexpr int kBlockAckBytes = BlockTransferAck::Size; // 12
constexpr int kPacketAckBytes = CmdPacketAck::Size;    // 8
constexpr int kAckTries = 5;
constexpr int kAckTryGapMs = 150;
// Start handshake of a block transfer: "OK", at most 2 reads 100 ms apart.
constexpr int kHandshakeTries = 2;
constexpr int kHandshakeGapMs = 100;
// The "file_info" reply: "OK" and one more byte.
constexpr int kAnnounceReplyBytes = 3;
// Wait after the last unit before the finishing actions, in milliseconds.
constexpr std::uint32_t kFinishWaitMs = 1000;
constexpr int kPacketLengthReplyBytes = 4;

DownloadResult resultOfBlockCheck(BlockAckCheck check)
{
    // There is no default label, so a compiler that warns about unhandled enumerators points here
    // when BlockAckCheck grows. The return behind the switch makes an unknown value a failure, not
    // an acceptance.
    switch (check) {
    case BlockAckCheck::Accepted:
        return DownloadResult::Ok;
    case BlockAckCheck::WrongLength:
        return DownloadResult::ReplyWrongLength;
    case BlockAckCheck::WrongEcho:
        return DownloadResult::ReplyWrongEcho;
    case BlockAckCheck::BadStatus:
        return DownloadResult::ReplyRefused;
    case BlockAckCheck::BadSum:
        return DownloadResult::ReplyBadSum;
    }
    return DownloadResult::ReplyWrongLength;
}

DownloadResult resultOfPacketCheck(PacketAckCheck check)
{
    // A wrong head shares ReplyWrongEcho with the blocks' wrong echo: both mean that the bytes are
    // not an answer to this unit, and both lead to the same message key.
    switch (check) {
    case PacketAckCheck::Accepted:
        return DownloadResult::Ok;
    case PacketAckCheck::WrongLength:
        return DownloadResult::ReplyWrongLength;
    case PacketAckCheck::WrongHead:
        return DownloadResult::ReplyWrongEcho;
    case PacketAckCheck::Refused:
        return DownloadResult::ReplyRefused;
    }
    return DownloadResult::ReplyWrongLength;
}

// An answer of `length` bytes read whole, plus one byte more when more has already arrived: a longer
// answer (a doubled acknowledgement, "OK" with something after it) then has the wrong length instead of
// leaving its surplus to be taken for the next unit's answer. Looking for the surplus never waits.
void takeSurplusByte(QByteArray& reply, int length)
{
    // A short answer already fails its length check, so there is no surplus to look for.
    if (reply.size() < length)
        return;
    char extra = 0;
    int count = 0;
    // One byte is enough: a 12-byte acknowledgement grows to 13 and is then reported as
    // WrongLength, however many more bytes are waiting.
    if (EscReadPending(&extra, 1, count) == 0 && count == 1)
        reply.append(extra);
}

// Reads one acknowledgement of `length` bytes as the transfer steps read it (with a surplus byte, above).
QByteArray readAck(int length, int& readResult)
{
    std::array<char, kBlockAckBytes> buffer{};
    int count = 0;
    // The buffer has kBlockAckBytes (12) bytes, so length must not exceed that; the callers pass
    // 12 or 8. The read result is handed back for the log, while the verdict is made from the
    // bytes themselves.
    readResult = EscReadDataTimed(buffer.data(), length, count, kAckTries, kAckTryGapMs);
    // The clamp keeps a negative or too large count from reaching beyond the buffer.
    QByteArray reply(buffer.data(), std::clamp(count, 0, length));
    takeSurplusByte(reply, length);
    return reply;
}

// Drops what has arrived before a unit or an announcement is sent: a late or doubled answer of the one
// before never passes for this one's. Never waits.
void dropArrivedInput()
{
    const EscDroppedInput dropped = EscDropArrivedInput();
    if (dropped.bytes > 0)
        qCWarning(lcFileDownload) << "dropped" << dropped.bytes << "bytes that arrived before the next unit";
}

int clampToInt(std::int64_t v)
{
    // Negative values become 0, and values above INT_MAX stop there.
    return static_cast<int>(std::clamp<std::int64_t>(v, 0, INT_MAX));
}

} // namespace

// ---- Types, names and sizes ----

QByteArrayView DownloadTypeWord(DownloadType type)
{
    switch (type) {
    case DownloadType::Bitmaps:
        return wordView(CmdWord("bitmaps"));
    case DownloadType::Labels:
        return wordView(CmdWord("labels"));
    case DownloadType::AutoForm:
        return wordView(CmdWord("autoform"));
    case DownloadType::Fonts:
        return wordView(CmdWord("fonts"));
    }
    return wordView(CmdWord("bitmaps"));
}

QString DownloadTypeName(DownloadType type)
{
    const QByteArrayView word = DownloadTypeWord(type);
    // Drops the first and the last character of the command word, so a word of nine characters
    // gives a name of seven. The word must have at least two characters, because sliced requires a
    // length that is not negative.
    return QString::fromLatin1(word.sliced(1, word.size() - 2));
}

std::int64_t DownBlockCountFor(std::int64_t fileSize, std::int64_t blockSize)
{
    if (fileSize < 0 || blockSize < 1)
        return -1;
    // Dividing first and then adding one for a remainder cannot overflow, even for sizes near the
    // 64-bit limit. 2500 bytes in units of 1024 give 2 with 452 left over, so 3.
    return fileSize / blockSize + (fileSize % blockSize != 0 ? 1 : 0);
}

int MaxPictureWidthForDpi(int dpi)
{
    // Every value other than 300 gets the narrower limit, including 0 and negative readings.
    return dpi == 300 ? 1248 : 864;
}

std::optional<int> ParseDpiReply(const QString& reply)
{
    QString text = reply;
    // NUL characters go before trimming, since trimmed stops at them: in "203", CR, LF, NUL the
    // line end would otherwise stay and the digit test would refuse the reply.
    text.remove(QChar(u'\0'));
    text = text.trimmed();
    qsizetype digitsFrom = 0;
    if (text.startsWith(QLatin1Char('-')) || text.startsWith(QLatin1Char('+')))
        digitsFrom = 1;
    // A text that is empty or just a sign is refused here as well.
    if (text.size() <= digitsFrom || text.size() - digitsFrom > 10) // 10 digits may still fit 32 bits
        return std::nullopt;
    for (qsizetype i = digitsFrom; i < text.size(); ++i) {
        if (text[i] < QLatin1Char('0') || text[i] > QLatin1Char('9'))
            return std::nullopt;
    }
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok);
    // Ten digits can still be too many: 9999999999 passes the length test and is refused here.
    if (!ok || value < INT_MIN || value > INT_MAX)
        return std::nullopt;
    return static_cast<int>(value);
}

PictureDpiReading ReadPictureDpi(int generation, const QString& baseModel)
{
    PictureDpiReading r;
    // Generation 1 reads the resolution as a numbered binary parameter; any other generation asks
    // for it as text and has to parse the reply.
    if (generation == 1) {
        int success = 0;
        std::uint16_t value = 0;
        // The port is open already; the open of the numbered reader only confirms it and keeps it open.
        const int received = OpenAndGetKeyWord(KeyTypeWord, success, false, ParamZone, KeyDpi, value);
        // Both conditions are needed because value starts at 0: an unanswered query would
        // otherwise pass for a resolution of 0 and select the 864-dot limit.
        if (success != 1 || received < 2) {
            qCInfo(lcFileDownload) << "resolution key: no 2-byte reply (" << received << "bytes)";
            // Unreadable and NotANumber are kept apart because start maps them to different
            // results: DpiUnreadable has no message key, DpiNotANumber has one.
            r.status = PictureDpiReading::Status::Unreadable;
            return r;
        }
        r.status = PictureDpiReading::Status::Ok;
        r.dpi = static_cast<std::int16_t>(value); // the parameter is a signed 16-bit number
        return r;
    }
    const QByteArrayView word = wordView(CmdWord("dpi"));
    r.reply = CapacityReadsTwice(baseModel) ? GetValTraced2(word) : GetValTraced(word);
    const std::optional<int> dpi = ParseDpiReply(r.reply);
    if (!dpi) {
        qCWarning(lcFileDownload) << "resolution reply is not a number:" << r.reply;
        r.status = PictureDpiReading::Status::NotANumber;
        return r;
    }
    r.status = PictureDpiReading::Status::Ok;
    r.dpi = *dpi;
    return r;
}

QString PrinterSideFileName(const QString& chosenFileName, const PrinterNameRule& rule)
{
    switch (rule.type) {
    case DownloadType::Bitmaps:
        return replaceLastThree(chosenFileName, QStringLiteral("bmp"));
    case DownloadType::Labels:
    case DownloadType::AutoForm:
        // With the command set "ABC", "form.prn" becomes "form." plus "abc" plus ".prn", that is
        // "form.abc.prn". Generation 1 and models that keep the template name send the chosen name
        // unchanged.
        if (rule.generation == 2 && !rule.keepTemplateName)
            return replaceLastThree(chosenFileName, lowerAscii(rule.commandSet) + QStringLiteral(".prn"));
        return chosenFileName;
    case DownloadType::Fonts:
        // The storage prefix goes in front of the name as it is, so any separator has to be part
        // of the prefix.
        return rule.generation == 2 ? rule.fontStoragePrefix + chosenFileName : chosenFileName;
    }
    return chosenFileName;
}

QString FileInfoValue(std::int64_t fileSize, DownloadType type, const QString& printerFileName)
{
    // The fields have a fixed order and the last one is closed by a semicolon too: 2500 bytes
    // named logo.bmp start with "len:2500;type:" and end with ";name:logo.bmp;".
    return QStringLiteral("len:") + QString::number(fileSize) + QStringLiteral(";type:") +
           DownloadTypeName(type) + QStringLiteral(";name:") + printerFileName + QLatin1Char(';');
}

// ---- Free printer memory ----

CapacityWords CapacityWordsFor(int generation)
{
    if (generation == 1)
        return {wordView(CmdWord("used_capacity")), wordView(CmdWord("free_capacity"))};
    return {wordView(CmdWord("use_capacity")), wordView(CmdWord("remain_capacity"))};
}

bool CapacityReadsTwice(const QString& baseModel)
{
    return IsKeyOnlyModel(baseModel);
}

std::optional<std::int64_t> ParseCapacity(const QString& reply)
{
    QString text = reply;
    text.remove(QChar(u'\0'));
    text = text.trimmed();
    // Signs are refused by the digit test below, so "-1" counts as unknown and not as a size.
    if (text.isEmpty() || text.size() > 18) // 18 digits always fit 63 bits
        return std::nullopt;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    }
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok);
    if (!ok || value < 0)
        return std::nullopt;
    return static_cast<std::int64_t>(value);
}

CapacityReading QueryCapacity(int generation, const QString& baseModel)
{
    CapacityReading r;
    // Every return of this function also sets the shared FreeCapacity, to nullopt when nothing is
    // known, so no value from an earlier query survives. On this path asked stays false, which
    // tells a model that cannot be asked from a query that failed.
    if (IsFtnEnabled(QLatin1String(FTNNo_GetSpace_SupportStyle__02_IsN), baseModel)) {
        qCInfo(lcFileDownload) << "model" << baseModel << "cannot be asked for its free memory";
        FreeCapacity = std::nullopt;
        return r;
    }
    r.asked = true;
    const bool twice = CapacityReadsTwice(baseModel);
    if (twice) {
        r.pplAsked = true;
        r.ppl = GetValTraced(wordView(CmdWord("ppl")));
    }
    const auto read = [twice](QByteArrayView word) {
        return twice ? GetValTraced2(word) : GetValTraced(word);
    };
    const CapacityWords words = CapacityWordsFor(generation);
    r.usedText = read(words.used);
    // Silence on the first query ends the reading, and the second one is not sent. A reply that is
    // present but not a number does not end it: usedBytes stays empty and the free memory is still
    // asked for.
    if (r.usedText.isEmpty()) {
        qCWarning(lcFileDownload) << "no reply to the used-memory query: free memory unknown";
        FreeCapacity = std::nullopt;
        return r;
    }
    r.usedBytes = ParseCapacity(r.usedText);
    r.freeText = read(words.free);
    r.freeBytes = ParseCapacity(r.freeText);
    if (!r.freeBytes)
        qCWarning(lcFileDownload) << "free-memory reply not understood:" << r.freeText
                                  << "- free memory unknown";
    FreeCapacity = r.freeBytes;
    return r;
}

// ---- Results ----

const char* DownloadResultKey(DownloadResult result)
{
    // nullptr means that no message is derived from the result. That holds for a cancelled run,
    // for example, and for PortNotOpened, where the open routine has shown its own box.
    switch (result) {
    case DownloadResult::Ok:
    case DownloadResult::NothingChosen:
    case DownloadResult::PortNotOpened:
    case DownloadResult::PictureFailed:
    case DownloadResult::DpiUnreadable:
    case DownloadResult::Cancelled:
        return nullptr;
    case DownloadResult::Busy:
        return "Lang_Word_Waiting";
    case DownloadResult::NoCommandSet:
        return "_Err_Select_PPL";
    case DownloadResult::FileMissing:
    case DownloadResult::FileUnreadable:
        return "_Err_FileNotExist";
    case DownloadResult::BadFileName:
        return "msgASCIIFileName";
    case DownloadResult::FileTooLarge:
    case DownloadResult::NoRoom:
        return "_E_MRS";
    case DownloadResult::ReplyBadSum:
        return "_Err_CheckSum";
    case DownloadResult::GenerationUnknown:
    case DownloadResult::DpiNotANumber:
    case DownloadResult::AnnounceRefused:
    case DownloadResult::WriteFailed:
    case DownloadResult::ReplyWrongLength:
    case DownloadResult::ReplyWrongEcho:
    case DownloadResult::ReplyRefused:
        return "FormDownloadFont_ErrIO";
    }
    return nullptr;
}

const char* DownloadResultTitleKey(DownloadResult result)
{
    // The title depends on the message: a result without a key gets no title either. A result
    // newly given a key falls under the error title unless it is added to the warnings below.
    if (DownloadResultKey(result) == nullptr)
        return nullptr;
    switch (result) {
    case DownloadResult::Busy:
    case DownloadResult::FileTooLarge:
    case DownloadResult::NoRoom:
        return "_MSG_Title_Warn";
    default:
        return "_MSG_Title_Error";
    }
}

QString DownloadResultMessage(DownloadResult result, const QString& fileName)
{
    const char* key = DownloadResultKey(result);
    if (key == nullptr)
        return QString();
    const QString text = core::langText(QLatin1String(key));
    // Busy speaks of the transfer that is already running, so the name of the newly chosen file is
    // left out. Other messages read like "logo.bmp: " followed by the text.
    if (fileName.trimmed().isEmpty() || result == DownloadResult::Busy)
        return text;
    return fileName + QStringLiteral(": ") + text;
}

const char* DownloadResultText(DownloadResult result)
{
    switch (result) {
    case DownloadResult::Ok:
        return "ok";
    case DownloadResult::Busy:
        return "another transfer is running";
    case DownloadResult::NothingChosen:
        return "no file chosen";
    case DownloadResult::NoCommandSet:
        return "no command set selected";
    case DownloadResult::FileMissing:
        return "file missing";
    case DownloadResult::BadFileName:
        return "file name cannot be sent";
    case DownloadResult::FileTooLarge:
        return "file of 2 GiB or more";
    case DownloadResult::NoRoom:
        return "file larger than the free printer memory";
    case DownloadResult::FileUnreadable:
        return "file could not be read";
    case DownloadResult::PortNotOpened:
        return "port not opened";
    case DownloadResult::GenerationUnknown:
        return "protocol generation not detected";
    case DownloadResult::PictureFailed:
        return "picture conversion or width check failed";
    case DownloadResult::DpiUnreadable:
        return "printer resolution not readable";
    case DownloadResult::DpiNotANumber:
        return "printer resolution reply is not a number";
    case DownloadResult::AnnounceRefused:
        return "announcement not answered OK";
    case DownloadResult::WriteFailed:
        return "write failed";
    case DownloadResult::ReplyWrongLength:
        return "acknowledgement of the wrong length";
    case DownloadResult::ReplyWrongEcho:
        return "acknowledgement with a wrong echo or head";
    case DownloadResult::ReplyRefused:
        return "unit refused by the printer";
    case DownloadResult::ReplyBadSum:
        return "acknowledgement with a wrong sum";
    case DownloadResult::Cancelled:
        return "cancelled";
    }
    return "?";
}

FinishAction FinishActionFor(DownloadType type)
{
    switch (type) {
    case DownloadType::Bitmaps:
        return FinishAction::ListPictures;
    case DownloadType::Labels:
        return FinishAction::ListTemplates;
    case DownloadType::AutoForm:
        return FinishAction::ListAutoTemplates;
    case DownloadType::Fonts:
        return FinishAction::ListFontsAndSpace;
    }
    return FinishAction::ListPictures;
}

// ---- The session ----

FileDownloadSession::FileDownloadSession(FileDownloadHooks hooks) : hooks_(std::move(hooks)) {}

FileDownloadSession::~FileDownloadSession()
{
    // A host that goes away in the middle of a transfer leaves neither the port open nor the claim held.
    if (state_ == State::Running)
        (void)cancelNow();
}

DownloadResult FileDownloadSession::refuse(DownloadResult result)
{
    qCInfo(lcFileDownload) << "download not started:" << DownloadResultText(result);
    // refuse is meant for the checks made before the port is opened and therefore leaves the port
    // alone; once the port is open, start has to leave through stop. Resetting is also fine when
    // no claim was obtained.
    claim_.reset();
    state_ = State::Idle;
    result_ = result;
    return result;
}

DownloadResult FileDownloadSession::stop(DownloadResult result)
{
    qCWarning(lcFileDownload) << "download of" << printerFileName_ << "stopped:" << DownloadResultText(result)
                              << "(last result" << LastEscResult.load() << ")";
    // The counters are read through the claim, so this must run before claim_ is reset. The port
    // is closed while the claim is still held, so no other transfer can claim the state in
    // between.
    rememberProgress();
    ClosePort();
    claim_.reset();
    // Stopped lasts until cancel sets it back to Idle or another start replaces it.
    state_ = State::Stopped;
    result_ = result;
    return result;
}

DownloadResult FileDownloadSession::start(const FileDownloadRequest& request)
{
    // Nothing below may run while a transfer holds the port and the shared state: not even a check
    // that could open a box or the port.
    if (state_ == State::Running || inStep_) {
        qCInfo(lcFileDownload) << "download refused: this page's transfer is running";
        // Returned directly and not through refuse, which would release the running transfer's
        // claim and set its state to Idle.
        return DownloadResult::Busy;
    }
    std::optional<DownTransferClaim> claim = DownTransferClaim::tryClaim("file download");
    if (!claim)
        return refuse(DownloadResult::Busy);
    claim_ = std::move(claim);

    request_ = request;
    model_ = request.baseModel.isEmpty() ? FtnCurrentModel() : request.baseModel;
    generation_ = 0;
    printerFileName_.clear();
    fileSize_ = 0;
    // The values of the previous run are cleared before the first check of the request, so a start
    // refused below does not show old progress.
    lastProgress_ = Progress{};
    cancelAsked_ = false;
    const bool isTemplate = request.type == DownloadType::Labels || request.type == DownloadType::AutoForm;

    if (isTemplate && request.commandSet.trimmed().isEmpty())
        return refuse(DownloadResult::NoCommandSet);
    if (request.chosenPath.isEmpty())
        return refuse(DownloadResult::NothingChosen);
    const QFileInfo chosen(request.chosenPath);
    // isFile is false for directories too, so those are refused as missing.
    if (!chosen.isFile())
        return refuse(DownloadResult::FileMissing);

    // The printer-side name is a function of the chosen file and the generation; check both generations'
    // names now, so that a name no command can carry is refused before the port is touched.
    PrinterNameRule rule;
    rule.type = request.type;
    rule.commandSet = request.commandSet;
    rule.keepTemplateName = IsFtnEnabled(QLatin1String(FTNNo_Tmp_FileNameWithPPLStyle__01_IsN), model_);
    rule.fontStoragePrefix = request.fontStoragePrefix;
    // A printerName hook replaces the built-in rule completely. The lambda changes rule through
    // its reference and is used again after the generation is known, so the name that is sent
    // comes from the same function as the two names checked here.
    const auto nameFor = [this, &rule, &chosen](int generation) {
        if (hooks_.printerName)
            return hooks_.printerName(chosen.fileName(), generation);
        rule.generation = generation;
        return PrinterSideFileName(chosen.fileName(), rule);
    };
    for (const int generation : {1, 2}) {
        const QString name = nameFor(generation);
        if (nameRefused(name)) {
            qCWarning(lcFileDownload) << "printer-side name refused:" << name;
            return refuse(DownloadResult::BadFileName);
        }
    }
    // A picture is converted first; its size is checked once it is converted.
    if (request.type != DownloadType::Bitmaps && chosen.size() > MaxDownloadFileBytes)
        return refuse(DownloadResult::FileTooLarge);

    // This path sets its fields by itself instead of calling stop, which would also call ClosePort
    // on a port that was not opened.
    if (!OpenPortIfClosed()) {
        state_ = State::Stopped; // the open routine showed its box; the caption stays for the next press
        result_ = DownloadResult::PortNotOpened;
        claim_.reset();
        return result_;
    }
    generation_ = hooks_.detectGeneration ? hooks_.detectGeneration() : ProtocolGeneration.load();
    // Written back so that code reading the shared value sees the same generation as this session,
    // also when a hook supplied it.
    ProtocolGeneration = generation_;
    if (generation_ != 1 && generation_ != 2)
        return stop(DownloadResult::GenerationUnknown);
    printerFileName_ = nameFor(generation_);

    QString source = request.chosenPath;
    if (request.type == DownloadType::Bitmaps) {
        // The conversion writes to ConvertBmpFile, and from there on the width check, the size
        // check and the read use that file and not the chosen picture.
        if (!ConvertPictureTo1BitBmp(request.chosenPath, ConvertBmpFile, request.pictureScale))
            return stop(DownloadResult::PictureFailed);
        const PictureDpiReading dpi =
            hooks_.readDpi ? hooks_.readDpi(generation_) : ReadPictureDpi(generation_, model_);
        if (dpi.status == PictureDpiReading::Status::Unreadable)
            return stop(DownloadResult::DpiUnreadable);
        if (dpi.status == PictureDpiReading::Status::NotANumber)
            return stop(DownloadResult::DpiNotANumber);
        qCInfo(lcFileDownload) << "printer resolution" << dpi.dpi << "dpi: pictures up to"
                               << MaxPictureWidthForDpi(dpi.dpi) << "dots wide";
        // The limit depends on the resolution just read: 1248 dots at 300 dpi, 864 at any other
        // value.
        if (!CheckBmpWidth(ConvertBmpFile, MaxPictureWidthForDpi(dpi.dpi)))
            return stop(DownloadResult::PictureFailed);
        source = ConvertBmpFile;
    }

    // A fresh query on every start: a failed one leaves the free memory unknown and the check is skipped,
    // never made against a value from an earlier printer or page.
    const CapacityReading capacity =
        hooks_.queryCapacity ? hooks_.queryCapacity(generation_) : QueryCapacity(generation_, model_);
    // QueryCapacity has already stored this value, but a queryCapacity hook need not have done so;
    // the assignment makes both cases equal.
    FreeCapacity = capacity.freeBytes;

    QFile file(source);
    const qint64 size = QFileInfo(source).size();
    // Tested before the read, so an oversized file is not loaded into memory. For a picture this
    // is the first size check, made on the converted file.
    if (size > MaxDownloadFileBytes)
        return stop(DownloadResult::FileTooLarge);
    // A file exactly as large as the free memory is let through. With freeBytes empty the
    // comparison is skipped.
    if (capacity.freeBytes && size > *capacity.freeBytes) {
        qCInfo(lcFileDownload) << "file of" << size << "bytes, printer has" << *capacity.freeBytes << "free";
        return stop(DownloadResult::NoRoom);
    }
    if (!file.open(QIODevice::ReadOnly))
        return stop(DownloadResult::FileUnreadable);
    QByteArray data = file.readAll();
    file.close();
    if (data.size() != size || data.size() > MaxDownloadFileBytes)
        return stop(DownloadResult::FileUnreadable); // changed while being read, or a read error
    // Taken before data is moved into the shared state, after which data no longer holds the file.
    fileSize_ = data.size();

    DownTransferState& s = claim_->state();
    s.DownFileData = std::move(data);
    // The cast relies on MaxDownloadFileBytes staying within the signed 32-bit range; raising that
    // limit would need wider size and offset fields.
    s.DownFileSize = static_cast<std::int32_t>(fileSize_);
    s.DownPrinterFileName = printerFileName_;
    s.DownProgressFmt = core::langText(QStringLiteral("ProgressInfo"));
    // This copy outlives the claim, so progressText still works after the transfer has ended.
    progressFmt_ = s.DownProgressFmt;
    return announce(s);
}

DownloadResult FileDownloadSession::announce(DownTransferState& s)
{
    if (generation_ == 1) {
        // Set before the query, so an unanswered or incomplete "pack_length" leaves units of 1024
        // bytes.
        s.DownBlockSize = CmdPacketFrame::DefaultPacketSize;
        std::array<char, kPacketLengthReplyBytes> reply{};
        const int got =
            GetValToBuffer(wordView(CmdWord("pack_length")), reply.data(), kPacketLengthReplyBytes);
        if (got == kPacketLengthReplyBytes)
            s.DownBlockSize = CmdPacketFrame::packetSizeFromReply(QByteArrayView(reply.data(), got));
        const QString value = FileInfoValue(s.DownFileSize, request_.type, s.DownPrinterFileName);
        std::array<char, kAnnounceReplyBytes> answer{};
        const int count =
            SetValLowerRead(wordView(CmdWord("file_info")), value, answer.data(), kAnnounceReplyBytes);
        QByteArray announced(answer.data(), std::clamp(count, 0, kAnnounceReplyBytes));
        takeSurplusByte(announced, kAnnounceReplyBytes);
        // Three bytes are expected, of which the third may have any value. A fourth byte, picked
        // up by takeSurplusByte, makes the size 4 and the announcement counts as refused.
        if (announced.size() != kAnnounceReplyBytes || answer[0] != 'O' || answer[1] != 'K')
            return stop(DownloadResult::AnnounceRefused);
        s.DownBlocksSent = 0;
        s.DownOffset = 0;
        // With 1 here the progress counts units, whatever their size: a packet of 4096 bytes
        // advances it by one, just as a block of 1024 does.
        s.DownBlockKB = 1;
    } else {
        dropArrivedInput();
        if (hooks_.sendStart) {
            // The hook stands for the whole handshake, so it must both send the start and judge
            // the answer; no "OK" is read after it.
            if (!hooks_.sendStart(s))
                return stop(DownloadResult::AnnounceRefused);
        } else if (DoCmdArgs(wordView(CmdWord("download")), DownloadTypeWord(request_.type),
                             s.DownPrinterFileName)) {
            // A non-zero return of DoCmdArgs counts as a failed send.
            return stop(DownloadResult::AnnounceRefused);
        } else {
            (void)WaitReplyDelay(QStringLiteral("DL"));
            std::array<char, 2> answer{};
            int count = 0;
            (void)EscReadDataTimed(answer.data(), 2, count, kHandshakeTries, kHandshakeGapMs);
            QByteArray reply(answer.data(), std::clamp(count, 0, 2));
            takeSurplusByte(reply, 2);
            // The comparison is exact: "OK" with one more byte behind it is three characters long
            // and is refused.
            if (reply != QByteArrayView("OK"))
                return stop(DownloadResult::AnnounceRefused);
        }
        // Set after the handshake, so anything a sendStart hook leaves in these fields is
        // overwritten.
        s.DownBlocksSent = 0;
        s.DownOffset = 0;
        s.DownBlockSize = BlockTransferFrame::DefaultBlockSize;
        s.DownBlockKB = 1;
    }
    // An empty file gives a count of 0, yet step still sends one unit without data, and its test
    // for the last unit then holds as 1 >= 0.
    s.DownBlockCount = static_cast<std::int32_t>(DownBlockCountFor(s.DownFileSize, s.DownBlockSize));
    qCInfo(lcFileDownload) << "download of" << s.DownPrinterFileName << "(" << s.DownFileSize << "bytes,"
                           << s.DownBlockCount << "units of" << s.DownBlockSize << "bytes, generation"
                           << generation_ << ") started";
    // Running is set in this place alone, after the printer has accepted the announcement; step
    // sends nothing in any other state.
    state_ = State::Running;
    result_ = DownloadResult::Ok;
    rememberProgress();
    return result_;
}

DownloadResult FileDownloadSession::step()
{
    // A call at the wrong time changes nothing and repeats the last result, so a tick that arrives
    // after the end, or during another step, has no effect.
    if (state_ != State::Running || inStep_ || !claim_)
        return result_;
    inStep_ = true;
    struct StepScope {
        bool& flag;
        // The destructor clears the flag on every way out of step, including the returns through
        // stop, finish and cancelNow.
        ~StepScope() { flag = false; }
    } scope{inStep_};

    // The claim stays in place until step itself gives it up: a nested cancel just sets
    // cancelAsked_, and a nested start is turned away by inStep_.
    DownTransferState& s = claim_->state();
    const bool packets = generation_ == 1;
    const std::int64_t remaining = std::int64_t(s.DownFileSize) - s.DownOffset;
    // With 2500 bytes in units of 1024, the third unit starts at 2048 and has 452 bytes left. An
    // empty file gives 0. Packets advance the offset by this length, blocks by the block size,
    // where 2048 + 1024 = 3072 is cut to 2500.
    const int length = static_cast<int>(std::clamp<std::int64_t>(remaining, 0, s.DownBlockSize));
    const std::optional<QByteArray> unit =
        packets ? CmdPacketFrame::build(CmdPacketWord::File, s.DownFileData, s.DownOffset, s.DownBlockSize)
                : BlockTransferFrame::build(static_cast<std::uint32_t>(s.DownBlocksSent), s.DownFileData,
                                            s.DownOffset, s.DownBlockSize);
    if (!unit)
        return stop(DownloadResult::WriteFailed); // the state does not describe a unit: send nothing
    dropArrivedInput();
    const int written = EscWriteData(*unit);
    // Stored before the test, because stop writes LastEscResult to the log.
    LastEscResult = written;
    if (written != 0)
        return stop(DownloadResult::WriteFailed);

    // Advanced before the reply is read: a unit is never sent twice. The offset never passes the end
    // of the file (a block advances by the whole block size, even the last one).
    s.DownOffset = static_cast<std::int32_t>(std::min<std::int64_t>(
        std::int64_t(s.DownOffset) + (packets ? length : s.DownBlockSize), s.DownFileSize));
    // The old value was the block number in the frame, so numbering starts at 0. As the count
    // rises before the reply is judged, a refused unit is included in the progress that stop
    // remembers, and the log line below subtracts 1 to name it.
    s.DownBlocksSent += 1;

    (void)WaitReplyDelay(packets ? QString() : QStringLiteral("DL"));
    int readResult = 0;
    const QByteArray reply = readAck(packets ? kPacketAckBytes : kBlockAckBytes, readResult);
    // The block check needs the frame that was sent, because its first 8 bytes are the expected
    // echo; a packet reply is judged on its own bytes.
    const DownloadResult checked = packets ? resultOfPacketCheck(CmdPacketAck::check(reply))
                                           : resultOfBlockCheck(BlockTransferAck::check(reply, *unit));
    if (checked != DownloadResult::Ok) {
        qCWarning(lcFileDownload) << "unit" << (s.DownBlocksSent - 1) << "reply" << reply.toHex(' ')
                                  << "read result" << readResult;
        return stop(checked);
    }
    rememberProgress();
    // Tested before cancelAsked_: when the cancel arrives during the last unit, the file has been
    // sent in full and the run ends as Finished.
    if (s.DownBlocksSent >= s.DownBlockCount)
        return finish();
    if (cancelAsked_)
        return cancelNow();
    return result_;
}

DownloadResult FileDownloadSession::finish()
{
    // The wait passes with the claim held and the state still Running, so no other transfer can
    // start before the printer has had this second.
    core::waitMs(kFinishWaitMs);
    const bool isTemplate = request_.type == DownloadType::Labels || request_.type == DownloadType::AutoForm;
    // What is read here is discarded; for these templates and models it just empties the input
    // before the finishing actions.
    if (isTemplate && IsFtnEnabled(QLatin1String(FTNNo_Tmp_Down_CleanBufWhenFinishStyle__01_IsY), model_))
        (void)ReadPending();
    qCInfo(lcFileDownload) << "download of" << printerFileName_ << "finished";
    // Unlike stop and cancelNow, this leaves the port open. The progress needs no update, since
    // step remembered it just before calling finish.
    claim_.reset();
    state_ = State::Finished;
    result_ = DownloadResult::Ok;
    return result_;
}

DownloadResult FileDownloadSession::cancelNow()
{
    qCInfo(lcFileDownload) << "download of" << printerFileName_ << "cancelled";
    // As in stop, the progress has to be taken before the claim is released.
    rememberProgress();
    ClosePortQuiet();
    claim_.reset();
    // A cancelled run returns to Idle, not Stopped, and its result has no message key.
    state_ = State::Idle;
    result_ = DownloadResult::Cancelled;
    return result_;
}

bool FileDownloadSession::cancel()
{
    // The return value tells whether a transfer was running. It is true even if the cancel merely
    // waits for the current unit, so the caller cannot take it as a sign that the port is already
    // closed.
    if (state_ == State::Running) {
        if (inStep_)
            cancelAsked_ = true; // the unit on the wire is finished first; nothing more is sent
        else
            (void)cancelNow();
        return true;
    }
    // After a failure, cancel just acknowledges the stopped state; port and claim were already
    // given back by then.
    if (state_ == State::Stopped)
        state_ = State::Idle;
    return false;
}

void FileDownloadSession::rememberProgress()
{
    // Without a claim the last values stay as they are, so the final progress can still be shown.
    if (!claim_)
        return;
    const DownTransferState& s = claim_->state();
    // The lower limit of 1 serves the empty file: its count is 0, and after its single unit the
    // progress reads 1 of 1. The products are formed in 64 bits, so they cannot overflow before
    // clampToInt.
    const std::int64_t maximum = std::max<std::int64_t>(1, std::int64_t(s.DownBlockCount) * s.DownBlockKB);
    const std::int64_t done = std::int64_t(s.DownBlocksSent) * s.DownBlockKB;
    lastProgress_.maximum = clampToInt(maximum);
    lastProgress_.done = clampToInt(std::min(done, maximum));
}

FileDownloadSession::Progress FileDownloadSession::progress() const
{
    // Returns the remembered copy and not the shared state, which may belong to another transfer
    // by now.
    return lastProgress_;
}

QString FileDownloadSession::progressText() const
{
    const Progress p = progress();
    // The inner call fills {0} first. The inserted text consists of digits, so it cannot bring in
    // a second {1}: "{0}/{1}" with 2 of 3 gives "2/3".
    return ReplaceFirst(ReplaceFirst(progressFmt_, u"{0}", QString::number(p.done)), u"{1}",
                        QString::number(p.maximum));
}
