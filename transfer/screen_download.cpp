// Screen downloads (LCD firmware, LCD resources, logos): packets first, then the printer's install-progress reports.
#include "screen_download.h"

#include "BlockTransferFrame.h"
#include "CmdPacketFrame.h"

#include "core/mdlFunction.h"
#include "core/mdlGlobal.h"
#include "core/waits.h"
#include "platform/ansi_codec.h"
#include "printer/PrinterCMD.h"
#include "printer/mdlConst_Ftn.h"
#include "printer/mdlPrinterLib_ESC.h"
#include "printer/mdlZumoFuncFTN.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <array>
#include <utility>

// Sends a file or logo to the printer as a state machine that the caller drives. start() checks
// the request, opens the port and announces the data; after that each step() sends one unit or
// takes the reports that have arrived. The data, offset and counters live in the state behind
// claim_, which is held from start() to the end of the transfer. DownBlocksSent and DownBlockCount
// serve both stages and change meaning when the reports begin. Generation 1 uses the V20 framing
// and generation 2 the V10 framing.
Q_LOGGING_CATEGORY(lcScreen, "transfer.screen")

namespace {

// The view copies nothing, so the characters of the word must stay alive while it is used.
QByteArrayView wordView(std::string_view word) { return QByteArrayView(word.data(), qsizetype(word.size())); }

constexpr int kStartWaitMs = 500;
// There is no gap before the first read, so 16 reads spread over about 15 seconds and 121 reads
// over about two minutes, plus the time the reads take.
constexpr int kStartReadsDefault = 16;
constexpr int kStartReadsLong = 121;   // models that install before they answer
constexpr int kStartReadGapMs = 1000;
constexpr int kAckTries = 10;
constexpr int kAckTryGapMs = 300;
constexpr int kAfterLastPacketMs = 20;
constexpr int kBlockUnitBytes = 1024;   // progress unit of the second stage, bytes
constexpr int kReportReadBytes = 256;   // bytes taken per tick of the second stage

bool feature(const char* id, const QString& model) { return IsFtnEnabled(QLatin1String(id), model); }

// The answer up to its first byte of value 32 or less.
QByteArray answerWord(const char* bytes, int count)
{
    // The cast to unsigned keeps bytes above 127 in the word; as negative chars they would end it.
    // The bytes 'O', 13 give "O", and a count of 0 gives an empty word.
    QByteArray out;
    for (int i = 0; i < count && static_cast<std::uint8_t>(bytes[i]) > 32; ++i)
        out.append(bytes[i]);
    return out;
}

// What has arrived behind an expected reply, without waiting for more (at most `maximum` bytes).
QByteArray arrivedBehind(int maximum)
{
    QByteArray out;
    const PrinterHandle h = EscPrinterHandle.load();
    if (h == nullptr)
        return out;
    // Each read asks for no more than what is still missing up to `maximum`. An error or an empty
    // read ends the loop, and what was collected so far is returned. The bytes are consumed, so a
    // caller that probes with 1 takes that byte off the input.
    std::array<char, kReportReadBytes> buffer{};
    while (out.size() < maximum) {
        int n = 0;
        const int want = std::min<int>(kReportReadBytes, maximum - static_cast<int>(out.size()));
        if (ReadPendingData(h, buffer.data(), want, &n) != 0 || n <= 0)
            break;
        out.append(buffer.data(), n);
    }
    return out;
}

// The logo's kind in the announcement. Printers know this word only in the Chinese code page, whatever the
// code page of the computer that sends it.
const platform::AnsiCodec& logoTypeCodec()
{
    static const platform::AnsiCodec codec("CP936");
    return codec;
}

}  // namespace

const char* ScreenResultKey(ScreenResult r)
{
    // The four results in the first group have no message key. There is no default label, so a
    // compiler can point out a result that was added to the enum but not here.
    switch (r) {
    case ScreenResult::Ok:
    case ScreenResult::NothingChosen:
    case ScreenResult::PortNotOpened:
    case ScreenResult::Cancelled:
        return nullptr;
    case ScreenResult::Busy: return "msgTransferBusy";
    case ScreenResult::FileMissing:
    case ScreenResult::FileUnreadable: return "_Err_FileNotExist";
    case ScreenResult::FileEmpty: return "msgScreenFileEmpty";
    case ScreenResult::FileTooLarge: return "_E_MRS";
    case ScreenResult::BadFileName: return "msgASCIIFileName";
    case ScreenResult::NoLogoId:
    case ScreenResult::BadLogoId: return "mNID";
    case ScreenResult::PictureFailed: return "_E_IC";
    case ScreenResult::LogoTooWide: return "_E_PTW";
    case ScreenResult::LogoTooHigh: return "_E_PTH";
    case ScreenResult::GenerationUnknown:
    case ScreenResult::WriteFailed:
    case ScreenResult::AckFailed: return "FormDownloadFont_ErrIO";
    case ScreenResult::LogoTooLarge: return "mNoSP";
    case ScreenResult::NotAccepted: return "msgPNR";
    case ScreenResult::AckBadSum: return "_Err_CheckSum";
    case ScreenResult::ReportTimeout: return "msgScreenReportTimeout";
    case ScreenResult::Finished: return "_DownloadSuccess";
    }
    return nullptr;
}

const char* ScreenResultText(ScreenResult r)
{
    // These fixed texts go to the log and the trace through refuse() and fail(), independent of
    // the message keys.
    switch (r) {
    case ScreenResult::Ok: return "running";
    case ScreenResult::Busy: return "another transfer holds the port";
    case ScreenResult::NothingChosen: return "no file chosen";
    case ScreenResult::FileMissing: return "file missing";
    case ScreenResult::FileEmpty: return "file empty";
    case ScreenResult::FileUnreadable: return "file unreadable";
    case ScreenResult::FileTooLarge: return "file too large";
    case ScreenResult::BadFileName: return "file name refused";
    case ScreenResult::NoLogoId: return "no logo id";
    case ScreenResult::BadLogoId: return "logo id refused";
    case ScreenResult::PictureFailed: return "picture not converted";
    case ScreenResult::LogoTooWide: return "logo too wide";
    case ScreenResult::LogoTooHigh: return "logo too high";
    case ScreenResult::PortNotOpened: return "port not opened";
    case ScreenResult::GenerationUnknown: return "protocol generation unknown";
    case ScreenResult::LogoTooLarge: return "logo larger than the capacity";
    case ScreenResult::NotAccepted: return "no OK to the announcement";
    case ScreenResult::WriteFailed: return "write failed";
    case ScreenResult::AckFailed: return "acknowledgement or state wrong";
    case ScreenResult::AckBadSum: return "acknowledgement sum wrong";
    case ScreenResult::ReportTimeout: return "no progress report in time";
    case ScreenResult::Cancelled: return "cancelled";
    case ScreenResult::Finished: return "finished";
    }
    return "?";
}

ScreenLogo LoadScreenLogo(const QString& path)
{
    // The picture is decoded first and its head is then filled in, so the size check at the end
    // works on the head that build() will receive.
    ScreenLogo logo;
    if (!QFileInfo(path).isFile()) {
        logo.result = ScreenResult::FileMissing;
        return logo;
    }
    QString detail;
    if (picture::LoadPicture(path, logo.pixels, &detail) != picture::Result::Ok) {
        qCWarning(lcScreen) << "logo" << path << "not converted:" << detail;
        logo.result = ScreenResult::PictureFailed;
        return logo;
    }
    // The decoded size with no alpha is the starting point; a file name ending in .png replaces it
    // with the head read from the file.
    logo.head = {logo.pixels.width, logo.pixels.height, false};
    if (path.endsWith(QLatin1String(".png"))) {
        QFile f(path);
        const std::optional<LcdPngHead> head = f.open(QIODevice::ReadOnly) ? LcdLogoImage::readPngHead(f.read(32))
                                                                          : std::nullopt;
        // The head must agree with the decoded pixels, because build() refuses a picture whose
        // size differs from its head.
        if (!head || head->width != logo.pixels.width || head->height != logo.pixels.height) {
            logo.result = ScreenResult::PictureFailed;
            return logo;
        }
        logo.head = *head;
    }
    switch (LcdLogoImage::checkLimits(logo.head.width, logo.head.height)) {
    case LcdLogoImage::Limit::Ok: break;
    case LcdLogoImage::Limit::TooWide: logo.result = ScreenResult::LogoTooWide; break;
    case LcdLogoImage::Limit::TooHigh: logo.result = ScreenResult::LogoTooHigh; break;
    case LcdLogoImage::Limit::Empty: logo.result = ScreenResult::PictureFailed; break;
    }
    return logo;
}

// A session destroyed during a transfer closes the port and gives up the claim; in an idle one
// cancel() returns at once.
ScreenDownloadSession::~ScreenDownloadSession() { cancel(); }

void ScreenDownloadSession::trace(const QString& line) const
{
    if (request_.trace)
        request_.trace(QStringLiteral("screen download: ") + line);
}

// Leaves the port alone, so it fits the checks before the port is opened and a failed opening.
// Once the port is open, fail() is the way out.
ScreenResult ScreenDownloadSession::refuse(ScreenResult r)
{
    claim_.reset();
    running_ = false;
    result_ = r;
    qCInfo(lcScreen) << "screen download refused:" << ScreenResultText(r);
    trace(QStringLiteral("refused: ") + QLatin1String(ScreenResultText(r)));
    return r;
}

// The port is closed before the claim is released, so the next transfer to get the claim does not
// find this one's port still open. The result stays in result_, and later step() calls return it.
ScreenResult ScreenDownloadSession::fail(ScreenResult r)
{
    ClosePortQuiet();
    claim_.reset();
    running_ = false;
    result_ = r;
    qCWarning(lcScreen) << "screen download failed:" << ScreenResultText(r);
    trace(QStringLiteral("failed: ") + QLatin1String(ScreenResultText(r)));
    return r;
}

// Releases things in the same order as fail(). The controls of this class are not involved: the
// caller learns of the end from the returned Finished.
ScreenResult ScreenDownloadSession::finish()
{
    ClosePortQuiet();
    claim_.reset();
    running_ = false;
    result_ = ScreenResult::Finished;
    qCInfo(lcScreen) << "screen download of" << size_ << "bytes finished";
    trace(QStringLiteral("finished, %1 bytes").arg(size_));
    return result_;
}

ScreenResult ScreenDownloadSession::start(const ScreenDownloadRequest& request)
{
    // Returns directly and not through refuse(), which would drop the claim and overwrite the
    // result of the transfer that is still running.
    if (running_)
        return ScreenResult::Busy;
    // The request is copied because later steps still need its kind, model, port settings and
    // timeout. The fields below are reset so that a second run does not start with the stage,
    // counts or leftover report bytes of the first.
    request_ = request;
    finishItemKey_.clear();
    installShown_ = false;
    installed_ = {};
    packets_ = {};
    stage_ = Stage::Packets;
    reader_.reset();
    earlyReport_.clear();
    // The claim is taken before the checks, so every early exit below goes through refuse() to
    // give it back.
    claim_ = DownTransferClaim::tryClaim("screen download");
    if (!claim_)
        return refuse(ScreenResult::Busy);
    const QString path = request.path.trimmed();
    if (path.isEmpty())
        return refuse(ScreenResult::NothingChosen);
    const bool logo = request.kind == ScreenKind::Logo;
    const QString id = request.logoId.trimmed();
    if (logo && id.isEmpty())
        return refuse(ScreenResult::NoLogoId);
    // The id is later placed between quotes in a command, so a value that cannot stand there is
    // turned away before the port is opened.
    if (logo && CheckQuotedValue(id) != TextCmdFault::None)
        return refuse(ScreenResult::BadLogoId);

    // The data: a screen file whole, a logo converted; the limits are checked again here, since the file
    // may have changed since it was chosen.
    QByteArray data;
    std::optional<ScreenLogo> picture;
    const QString name = QFileInfo(path).fileName();
    if (logo) {
        picture = LoadScreenLogo(path);
        if (picture->result != ScreenResult::Ok)
            return refuse(picture->result);
    } else {
        const QFileInfo info(path);
        if (!info.isFile())
            return refuse(ScreenResult::FileMissing);
        if (info.size() == 0)
            return refuse(ScreenResult::FileEmpty);
        // Sizes are kept in 32-bit signed fields later on; the largest file accepted here has
        // 2147483646 bytes.
        if (info.size() >= 0x7FFFFFFF)
            return refuse(ScreenResult::FileTooLarge);
        if (name.isEmpty() || !CheckAsciiFileName(name).isEmpty())
            return refuse(ScreenResult::BadFileName);
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return refuse(ScreenResult::FileUnreadable);
        data = f.readAll();
        // readAll() gives back what it could read even after an error, so a length that differs
        // from the file's size is the sign of a short read.
        if (data.size() != info.size())
            return refuse(ScreenResult::FileUnreadable);
        if (data.isEmpty())
            return refuse(ScreenResult::FileEmpty);
    }

    // From here on the port is open, and a failure has to go through fail() so that it gets
    // closed.
    if (!OpenPortIfClosed())
        return refuse(ScreenResult::PortNotOpened);
    // A request marked v10Only is sent as generation 2 without asking. Otherwise the request's own
    // detection decides, or the stored generation when it has none. Values other than 1 and 2 end
    // the start, since the framing depends on them.
    generation_ = request.v10Only ? 2 : (request.detectGeneration ? request.detectGeneration() : ProtocolGeneration.load());
    trace(QStringLiteral("kind %1, generation %2, file %3").arg(int(request.kind)).arg(generation_).arg(name));
    if (generation_ != 1 && generation_ != 2)
        return fail(ScreenResult::GenerationUnknown);

    if (logo) {
        // Debug mode: the developer may send the picture file as it is, to try the printer's own decoding.
        bool sendFileUnchanged = false;
        if (request.debugAsk)
            sendFileUnchanged = request.debugAsk(QStringLiteral("test - set pic file type？"));
        // The capacity arrives as 4 little-endian bytes: 00 58 02 00 gives 153600. An answer of
        // another length leaves it at 0, and the size check below then refuses the logo unless the
        // debug question lifts the limit.
        std::array<char, 4> cap{};
        const int got = GetValArgToBuffer(wordView(CmdWord("lcd_logo_capacity")), id, cap.data(), 4);
        std::uint32_t capacity = 0;
        if (got == 4) {
            for (int i = 3; i >= 0; --i)
                capacity = (capacity << 8) | static_cast<std::uint8_t>(cap[i]);
        }
        trace(QStringLiteral("logo capacity %1 bytes (%2 bytes answered)").arg(capacity).arg(got));
        if (request.debugNote)
            request.debugNote(QStringLiteral("PARA_lcd_logo_capacity:") + QString::number(capacity));
        if (request.debugAsk && request.debugAsk(QStringLiteral("忽略空间大小不足判断吗？")))
            capacity = kLogoCapacityIgnored;
        // The unchanged file is read afresh and skips the conversion, but it still has to pass the
        // capacity check.
        if (sendFileUnchanged) {
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly))
                return fail(ScreenResult::FileUnreadable);
            data = f.readAll();
            if (data.isEmpty())
                return fail(ScreenResult::FileEmpty);
        } else {
            const std::optional<QByteArray> bytes = LcdLogoImage::build(picture->head, picture->pixels);
            if (!bytes)
                return fail(ScreenResult::PictureFailed);
            data = *bytes;
        }
        // The 32 head bytes count too: a 320 x 240 logo takes 153600 + 32 = 153632 bytes and does
        // not fit a capacity of 153600.
        if (data.size() > static_cast<qint64>(capacity))
            return fail(ScreenResult::LogoTooLarge);
        // The capacity query closes the port behind it.
        if (!OpenPortIfClosed())
            return refuse(ScreenResult::PortNotOpened);
    }
    size_ = data.size();
    // The packet steps read the data from this shared state, so it must be filled before
    // announce(). A logo is stored under its id, a screen file under its own name.
    DownTransferState& s = claim_->state();
    s.DownFileData = data;
    s.DownFileSize = static_cast<std::int32_t>(data.size());
    s.DownPrinterFileName = logo ? id : name;
    return announce(s, data, name);
}

// Tells the printer what is coming and waits for its consent. Both generations set the unit size
// first, because the unit count and the progress maximum at the end are derived from it.
ScreenResult ScreenDownloadSession::announce(DownTransferState& s, const QByteArray& data, const QString& name)
{
    const bool logo = request_.kind == ScreenKind::Logo;
    const QString& model = request_.baseModel;
    s.DownBlocksSent = 0;
    s.DownOffset = 0;
    if (generation_ == 1) {
        // The default packet size stays in force when the printer does not answer the query with
        // exactly 4 bytes.
        s.DownBlockSize = CmdPacketFrame::DefaultPacketSize;
        std::array<char, 4> reply{};
        if (GetValToBuffer(wordView(CmdWord("pack_length")), reply.data(), 4) == 4)
            s.DownBlockSize = CmdPacketFrame::packetSizeFromReply(QByteArrayView(reply.data(), 4));
        // Progress is counted in units of 1024 bytes: a packet of 4096 bytes counts 4, and one
        // smaller than 1024 still counts 1.
        s.DownBlockKB = std::max(1, s.DownBlockSize / 1024);
        const QString type = request_.kind == ScreenKind::LcdFirmware    ? QStringLiteral("type:lcd_firmfile;name:")
                             : request_.kind == ScreenKind::LcdResources ? QStringLiteral("type:lcd_resources;name:")
                                                                         : QStringLiteral("type:屏幕LOGO下载;name:");
        // A firmware file a.bin of 5000 bytes is announced as
        // len:5000;type:lcd_firmfile;name:a.bin;
        const QString value =
            QStringLiteral("len:%1;").arg(data.size()) + type + s.DownPrinterFileName + QLatin1Char(';');
        trace(QStringLiteral("file_info ") + value + QStringLiteral(", packets of %1 bytes").arg(s.DownBlockSize));
        std::array<char, 3> answer{};
        // A logo passes its own codec because its type text is Chinese; the other kinds pass none.
        const int count = SetValLowerRead(wordView(CmdWord("file_info")), value, answer.data(), 3,
                                          logo ? &logoTypeCodec() : nullptr);
        trace(QStringLiteral("file_info answered %1 bytes").arg(count));
        // The answer must be three bytes long and begin with "OK"; the third byte is not compared.
        if (count != 3 || answer[0] != 'O' || answer[1] != 'K')
            return fail(ScreenResult::NotAccepted);
        if (request_.onWaiting)
            request_.onWaiting();
    } else {
        s.DownBlockSize = kBlockUnitBytes;
        s.DownBlockKB = 1;
        bool notWritten = false;
        if (logo) {
            // The id is wrapped in quotes here, which is why start() checked it as a quoted value.
            const QByteArray id = '"' + s.DownPrinterFileName.toLatin1() + '"';
            notWritten = DoCmdArgs(wordView(CmdWord("lcd_logo_download")), id, QString::number(data.size()));
        } else {
            const auto type = request_.kind == ScreenKind::LcdFirmware ? wordView(CmdWord("lcd_firmware"))
                                                                       : wordView(CmdWord("lcd_resources"));
            notWritten = DoCmdArgs(wordView(CmdWord("download")), type, name);
            // A screen file needs a second write with its name and size, "a.bin,5000," for a
            // 5000-byte file. It is skipped when the command itself did not go out, so the printer
            // never gets these fields alone.
            if (!notWritten)
                notWritten = EscWriteData(name.toLatin1() + ',' + QByteArray::number(data.size()) + ',') != 0;
        }
        trace(notWritten ? QStringLiteral("download command not sent")
                         : QStringLiteral("download command sent, %1 bytes").arg(data.size()));
        if (notWritten)
            return fail(ScreenResult::NotAccepted);
        // Models with the long wait get their first read after half a second, the others after a
        // full one. The long-wait models also report the waiting before the reads, since their
        // answer can take minutes.
        core::waitMs(kStartWaitMs);
        const bool longWait = feature(FTNNo_Down_LcdResources_Wait01_Type01, model);
        if (longWait && request_.onWaiting)
            request_.onWaiting();
        if (!longWait)
            core::waitMs(kStartWaitMs);
        const int reads = longWait ? kStartReadsLong : kStartReadsDefault;
        std::array<char, 2> answer{};
        int count = 0;
        for (int i = 0; i < reads && count <= 0; ++i) {
            if (i > 0)
                core::waitMs(kStartReadGapMs);
            // A failed read sets the count back to 0, so that the loop tries again and does not
            // take a partial result for an answer.
            if (EscReadData(answer.data(), 2, count) != 0)
                count = 0;
        }
        trace(QStringLiteral("download command answered \"%1\"").arg(QString::fromLatin1(answerWord(answer.data(), count))));
        // The word has to be exactly "OK". No answer at all leaves an empty word and ends here as
        // well.
        if (answerWord(answer.data(), count) != "OK")
            return fail(ScreenResult::NotAccepted);
        // Whatever follows the "OK" would spoil the first acknowledgement.
        (void)EscDropArrivedInput();
    }
    // Rounds up so that the remainder gets its own unit: 5000 bytes in units of 1024 make 5.
    s.DownBlockCount = static_cast<std::int32_t>((data.size() + s.DownBlockSize - 1) / s.DownBlockSize);
    // The maximum follows from whole packets: 5000 bytes in packets of 4096 make 2 packets and a
    // maximum of 8. It is at least 1.
    packets_ = {0, std::max(1, s.DownBlockCount * s.DownBlockKB)};
    // The session counts as running once the printer has agreed; before this line step() and
    // cancel() have no effect.
    running_ = true;
    result_ = ScreenResult::Ok;
    qCInfo(lcScreen) << "screen download of" << data.size() << "bytes in" << s.DownBlockCount << "units, generation"
                     << generation_;
    return result_;
}

// Does one piece of work and returns Ok while there is more to do. After the end it keeps
// returning the final result.
ScreenResult ScreenDownloadSession::step()
{
    if (!running_ || !claim_)
        return result_;
    DownTransferState& s = claim_->state();
    // The change of stage takes a step of its own. DownBlocksSent goes back to 0, which
    // takeReports() reads as "no report yet", and the report timeout starts counting here, not at
    // the last packet.
    if (stage_ == Stage::Packets && s.DownBlocksSent >= s.DownBlockCount) {
        s.DownBlocksSent = 0;
        stage_ = Stage::Reports;
        reader_.emplace(generation_);
        sinceReport_.start();
        trace(QStringLiteral("%1 units sent, waiting for the printer's reports").arg(s.DownBlockCount));
        if (!earlyReport_.isEmpty()) {
            // The early bytes are moved out of the member before use, so they reach the reader
            // once and ahead of anything read later.
            const QByteArray early = std::exchange(earlyReport_, QByteArray());
            return takeReports(s, early);
        }
        return result_;
    }
    return stage_ == Stage::Packets ? packetStep(s) : reportStep(s);
}

// Sends one unit, reads its acknowledgement and, after the last one, gives the install command. A
// failed write or a bad acknowledgement ends the transfer; no unit is sent twice.
ScreenResult ScreenDownloadSession::packetStep(DownTransferState& s)
{
    const bool v20 = generation_ == 1;
    // The last unit may be shorter: of 5000 bytes in units of 1024, the fifth starts at 4096 and
    // carries 904.
    const int length = static_cast<int>(std::min<qint64>(s.DownBlockSize, qint64(s.DownFileSize) - s.DownOffset));
    // Nothing that came before this unit may pass for its answer.
    (void)EscDropArrivedInput();
    // A V10 frame carries the unit's number, counted from 0, so DownBlocksSent must not be raised
    // until the frame is built.
    const std::optional<QByteArray> unit =
        v20 ? CmdPacketFrame::build(CmdPacketWord::File, s.DownFileData, s.DownOffset, s.DownBlockSize)
            : BlockTransferFrame::build(static_cast<std::uint32_t>(s.DownBlocksSent), s.DownFileData, s.DownOffset,
                                        s.DownBlockSize);
    if (!unit || EscWriteData(*unit) != 0)
        return fail(ScreenResult::WriteFailed);
    // The counters move on before the answer is read, so from here DownBlocksSent includes this
    // unit and `last` below is true for the final one.
    s.DownOffset += std::max(0, length);
    s.DownBlocksSent += 1;
    const QString& model = request_.baseModel;
    // The fixed pause applies when the model has the feature, portKindOne is set and its port kind
    // is 1 or 2; in other cases the "DL" reply delay is used.
    if (feature(FTNNo_Down_LcdResources_Wait01_Type01, model) && request_.portKindOne &&
        (request_.modelPortKind == 1 || request_.modelPortKind == 2))
        core::waitMs(50);
    else
        (void)WaitReplyDelay(QStringLiteral("DL"));

    const int expected = v20 ? CmdPacketAck::Size : BlockTransferAck::Size;
    // The buffer has the size of the V10 acknowledgement and is also used for the V20 one, so
    // CmdPacketAck::Size must not become larger than BlockTransferAck::Size.
    std::array<char, BlockTransferAck::Size> buffer{};
    int count = 0;
    (void)EscReadDataTimed(buffer.data(), expected, count, kAckTries, kAckTryGapMs);
    // The outcome of the timed read is judged by its count alone: too few bytes give a short
    // reply, which is then put to the check like any other.
    QByteArray reply(buffer.data(), std::clamp(count, 0, expected));
    const bool last = s.DownBlocksSent >= s.DownBlockCount;
    if (count == expected) {
        // A V20 printer may start reporting straight after the last acknowledgement: what follows it then is
        // the first report. Anywhere else one byte more makes the acknowledgement a wrong length.
        if (v20 && last)
            earlyReport_ = arrivedBehind(kReportReadBytes);
        else if (!arrivedBehind(1).isEmpty())
            reply.append('\0');
    }
    if (v20) {
        if (CmdPacketAck::check(reply) != PacketAckCheck::Accepted)
            return fail(ScreenResult::AckFailed);
    } else {
        // The V10 acknowledgement is checked against the unit just sent, so the frame has to be
        // kept until here. A wrong sum gets its own result; the other faults share one.
        const BlockAckCheck check = BlockTransferAck::check(reply, *unit);
        if (check == BlockAckCheck::BadSum)
            return fail(ScreenResult::AckBadSum);
        if (check != BlockAckCheck::Accepted)
            return fail(ScreenResult::AckFailed);
    }
    packets_.done = std::min(packets_.maximum, s.DownBlocksSent * s.DownBlockKB);
    // While units remain the step ends here; what follows runs once per transfer.
    if (s.DownBlocksSent < s.DownBlockCount)
        return result_;

    // After the last unit: the command that makes the printer install what it received.
    core::waitMs(kAfterLastPacketMs);
    // A V20 logo gets no command here: the flag stays false and the session goes on to the
    // reports.
    bool notWritten = false;
    if (v20) {
        if (request_.kind == ScreenKind::LcdResources)
            notWritten = DoCmd(wordView(CmdWord(R"(lcd_update" "lcd_resources)")));
        else if (request_.kind == ScreenKind::LcdFirmware)
            notWritten = DoCmd(wordView(CmdWord(R"(lcd_update" "lcd_firmfile)")));
    } else if (request_.kind == ScreenKind::Logo) {
        notWritten = DoCmd(wordView(CmdWord("update_lcd_logo")));
    } else {
        const bool resources = request_.kind == ScreenKind::LcdResources;
        const char* endsHere = resources ? FTNNo_Down_LcdResources__AfterStage01FinishCmd__Type01
                                         : FTNNo_Down_LcdFirmware__AfterStage01FinishCmd__Type01;
        // For models with this feature the transfer ends here, with neither an install command nor
        // a report stage. The key is set before finish() so that it is already there when the
        // caller sees Finished.
        if (feature(endsHere, request_.baseModel)) {
            finishItemKey_ = resources ? QStringLiteral("cmbDFUType_Item3") : QStringLiteral("cmbDFUType_Item2");
            return finish();
        }
        notWritten = DoCmd(resources ? wordView(CmdWord("lcd_resources")) : wordView(CmdWord("lcd_firmware")));
    }
    // With the command written, the result is still Ok; the next step() finds no units left and
    // switches to the reports.
    if (notWritten)
        return fail(ScreenResult::WriteFailed);
    return result_;
}

ScreenResult ScreenDownloadSession::reportStep(DownTransferState& s)
{
    // Only what has arrived is taken: a tick never blocks the window.
    const PrinterHandle h = EscPrinterHandle.load();
    std::array<char, kReportReadBytes> buffer{};
    int count = 0;
    // A missing handle is treated like a read error and ends the transfer.
    const int r = h != nullptr ? ReadPendingData(h, buffer.data(), kReportReadBytes, &count) : -1;
    if (r != 0)
        return fail(ScreenResult::AckFailed);
    // An empty read is passed on too, because takeReports() is where the timeout is checked.
    return takeReports(s, QByteArray(buffer.data(), count));
}

// Feeds the bytes to the reader and acts on the complete reports in order. Reports left in the
// list after an error or the finish are ignored.
ScreenResult ScreenDownloadSession::takeReports(DownTransferState& s, const QByteArray& bytes)
{
    const QList<LcdProgressReport> reports = reader_->feed(bytes);
    for (const LcdProgressReport& report : reports) {
        // A complete report restarts the timeout; bytes of an unfinished one do not.
        sinceReport_.restart();
        if (generation_ == 1) {
            // The error state is tested before anything else, so even the first report can end the
            // transfer.
            if (report.isError())
                return fail(ScreenResult::AckFailed);
            const bool first = s.DownBlocksSent == 0;
            if (first) {
                // The V20 total comes from the file size in units of 1024 bytes, whatever the
                // packet size was: 5000 bytes give 5. It replaces the packet count of the first
                // stage.
                s.DownBlockCount = static_cast<std::int32_t>((qint64(s.DownFileSize) + 1023) / 1024);
                installed_ = {0, std::max(1, s.DownBlockCount)};
                installShown_ = true;
                s.DownBlocksSent = 1;
            }
            installed_.done = static_cast<int>(std::min<std::uint32_t>(report.count, INT32_MAX));
            // With a total of 5, a report of 5 in state 1 means still busy, and the same count in
            // state 0 ends the transfer. The first report never does, whatever its count.
            if (!first && report.count == static_cast<std::uint32_t>(s.DownBlockCount) && report.state == 0)
                return finish();
        } else {
            // On V10 the first report is the total and not progress, hence the `continue`: without
            // it the comparison below would match at once. After a first report of 40, reports of
            // 10 and 25 move the bar and the next 40 finishes.
            if (s.DownBlocksSent == 0) {
                s.DownBlockCount = static_cast<std::int32_t>(std::min<std::uint32_t>(report.count, INT32_MAX));
                installed_ = {0, std::max(1, s.DownBlockCount)};
                installShown_ = true;
                s.DownBlocksSent = 1;
                continue;
            }
            installed_.done = static_cast<int>(std::min<std::uint32_t>(report.count, INT32_MAX));
            if (report.count == static_cast<std::uint32_t>(s.DownBlockCount))
                return finish();
        }
    }
    // The timeout is looked at when this call brought no complete report, so a late report that
    // has just arrived is still accepted.
    if (reports.isEmpty() && sinceReport_.elapsed() > request_.reportTimeoutMs)
        return fail(ScreenResult::ReportTimeout);
    return result_;
}

// Returns true if there was a running transfer to stop. Nothing is sent to the printer; the port
// is closed before the claim is released, as in fail(), and step() returns Cancelled from then on.
bool ScreenDownloadSession::cancel()
{
    if (!running_)
        return false;
    ClosePortQuiet();
    claim_.reset();
    running_ = false;
    result_ = ScreenResult::Cancelled;
    return true;
}
