// OTA firmware transfer: the worker run that sends a firmware file as acknowledged "ota" packets, with the update-mode notice and reconnect.
#include "transfer/firmware_ota.h"

#include "core/mdlConstLangVar.h"
#include "printer/mdlDevPrt.h"
#include "printer/mdlPrinterLib_ESC.h"
#include "transfer/CmdPacketFrame.h"
#include "transfer/firmware_formats.h"
#include "transfer/firmware_reply.h"

#include "core/checksums.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

// Sends a firmware file as numbered, checksummed packets and waits for the printer to acknowledge
// each one before the next. RunOtaFirmware checks the file, opens the port, calls SendFirmwareOta
// and turns its 1 or 0 into an outcome. SendFirmwareOta first asks for the packet size; in upgrade
// mode it also announces the update, waits, reopens the port and asks again. A refused packet is
// sent again a limited number of times, while a failed write or a missing acknowledgement ends the
// transfer at once. The stop flag is looked at before packets and during pauses, and a stop
// normally leaves the error text empty.
Q_LOGGING_CATEGORY(lcOta, "pu.transfer.ota")

namespace firmware {
namespace {

// The packet layout is built on this length; SendFirmwareOta gives up if BuildOtaCmd returns any
// other.
constexpr int kOtaCommandBytes = 17;
constexpr int kPackLengthBytes = 4;

void putLe32(char* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Reads the 8-byte acknowledgement of the packet just sent, gathering partial reads. False when it did
// not come whole, when more than 8 bytes came (a doubled acknowledgement or an extra byte), or when a stop
// was asked for.
bool readAck(bool last, QByteArray& ack, const std::atomic<bool>& stop)
{
    // Collects across the reads below, so an acknowledgement that arrives as 3 bytes and then 5
    // still comes out whole.
    Answer answer;
    const int expected = CmdPacketAck::Size;
    if (!last) {
        // The first read waits the link's own time (no time is given for an ordinary packet); after a
        // read that leaves bytes missing, the growing pause is the time the rest has.
        for (int reads = 0; reads < OtaAckReads && answer.bytes.size() < expected;) {
            if (stop.load())
                return false;
            ReadAnswerInto(answer, expected, reads == 0 ? LinkFirstByteMs() : AnswerLookMs);
            ++reads;
            // The pause grows with each read: one OtaAckBackoffMs after the first, two after the
            // second. It is skipped once all bytes are there.
            if (answer.bytes.size() < expected &&
                !WaitUnlessStopped(OtaAckBackoffMs * static_cast<std::uint32_t>(reads), stop))
                return false;
        }
    } else {
        // The printer checks the whole image before it answers the last packet: 500 ms, then up to 30
        // reads each after 500 ms. The pauses are the answer's time; each read only looks.
        if (!WaitUnlessStopped(OtaLastAckPauseMs, stop))
            return false;
        for (int i = 0; i < OtaLastAckReads && answer.bytes.size() < expected; ++i) {
            if (!WaitUnlessStopped(OtaLastAckPauseMs, stop))
                return false;
            ReadAnswerInto(answer, expected, AnswerLookMs);
        }
    }
    // Handed over even when it is short or too long; the caller uses it only when the result is
    // true.
    ack = answer.bytes;
    if (answer.longer(expected))
        qCWarning(lcOta) << "acknowledgement longer than" << expected << "bytes:" << ack.toHex(' ');
    return answer.whole(expected);
}

}  // namespace

// The setting counts only in debug mode. "0" is a valid number and means no wait, while "abc" or
// "-5" does not parse and gives the default.
std::uint32_t OtaNoticeWaitMs(bool debugMode, const QString& setting)
{
    if (!debugMode || setting.trimmed().isEmpty())
        return OtaNoticeWaitDefaultMs;
    bool ok = false;
    const uint value = setting.trimmed().toUInt(&ok);
    return ok ? value : OtaNoticeWaitDefaultMs;
}

// Has no failure result: a failed write, silence, an overlong reply or a stop gives
// OtaDefaultPacket. Callers must therefore test the stop flag themselves.
int GetOtaPackLength(TDevPrt& dev, const std::atomic<bool>& stop)
{
    DropBeforeUnit("getval \"pack_length\"");
    if (dev.WriteData(dev.BuildPackLengthQuery(), false) != 0)
        return OtaDefaultPacket;
    for (int i = 0; i < OtaPackLengthReads; ++i) {
        if (!WaitUnlessStopped(OtaPackLengthPauseMs, stop))
            return OtaDefaultPacket;
        const Answer reply = ReadAnswer(kPackLengthBytes, AnswerLookMs);
        if (reply.longer(kPackLengthBytes)) {
            // Not the printer's 4 bytes (a doubled or stale reply): no size can be taken from it.
            qCWarning(lcOta) << "pack_length reply longer than 4 bytes; packets of" << OtaDefaultPacket << "bytes";
            return OtaDefaultPacket;
        }
        // The first reply that is not empty is final, even a short one: the two bytes 00 08 give
        // packets of 2,048 bytes.
        if (reply.result == 0 && !reply.bytes.isEmpty())
            return OtaPacketSize(reply.bytes);
    }
    return OtaDefaultPacket;
}

// Needs an open port and leaves closing it to the caller, though upgrade mode closes and reopens
// it in between. Returns 1 only when every packet was accepted.
int SendFirmwareOta(TDevPrt& dev, const OtaRequest& request, const FirmwareTexts& texts,
                    FirmwareProgress& progress, const std::atomic<bool>& stop, QString& errorText)
{
    errorText.clear();
    if (stop.load())
        return 0;
    QFile file(request.fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        errorText = texts.ErrFileNotExist;
        return 0;
    }
    const std::int64_t fileSize = file.size();
    const QString shownName = QFileInfo(request.fileName).fileName();

    progress.ShowProgressInfo(texts.Preparing);
    int packetSize = GetOtaPackLength(dev, stop);

    if (request.mode == OtaModeUpgrade) {
        if (stop.load())
            return 0;
        progress.ShowProgressInfo(texts.NoticeSending);
        // A notice that could not be written is logged and the run goes on.
        if (dev.WriteData(dev.BuildOtaCmd(), false) == 0)
            progress.ShowProgressInfo(texts.NoticeSent);
        else
            qCWarning(lcOta) << "the update notice was not written";
        // The printer restarts into its update mode: two waits, the second one counting the seconds.
        if (!WaitUnlessStopped(request.noticeWaitMs, stop))
            return 0;
        for (std::uint32_t waited = 0; waited < request.noticeWaitMs;) {
            progress.ShowProgressInfo(
                FormatLanguageText(texts.WaitPrtReady, {QString::number(waited / 1000)}));
            // Short slices keep the shown seconds current, and the last one is cut so that the
            // total is exact: 120 ms gives 50, 50 and 20.
            const std::uint32_t slice = std::min<std::uint32_t>(50, request.noticeWaitMs - waited);
            if (!WaitUnlessStopped(slice, stop))
                return 0;
            waited += slice;
        }
        QString ignored;
        dev.ClosePortGetError(ignored, false);
        bool reopened = false;
        for (int attempt = 0; attempt < OtaReopenAttempts && !reopened; ++attempt) {
            // Pauses between attempts only, not before the first.
            if (attempt > 0 && !WaitUnlessStopped(OtaReopenPauseMs, stop))
                return 0;
            // Keeps the reason of the latest attempt, which is what the caller shows if none
            // succeeds.
            reopened = dev.OpenPortGetError(errorText, false) == 1;
        }
        if (!reopened)
            return 0;
        // Removes what an earlier attempt may have left, so that it cannot appear as the reason
        // for a later failure.
        errorText.clear();
        // The answer from before the restart is replaced. This has to happen before the packet
        // count is computed, since count and offsets both depend on it.
        packetSize = GetOtaPackLength(dev, stop);
        if (dev.WriteData(dev.BuildOtaCmd(), false) != 0)
            qCWarning(lcOta) << "the second update notice was not written";
        if (!WaitUnlessStopped(500, stop))
            return 0;
    }

    const std::int64_t count = PacketCount(fileSize, packetSize);
    progress.SetProgressMax(static_cast<int>(count));
    const QByteArray command = dev.BuildOtaCmd();
    // The copy below takes exactly 17 bytes, and the fields after it start at that offset.
    if (command.size() != kOtaCommandBytes)
        return 0;
    std::int64_t sent = 0;
    for (std::int64_t j = 0; j < count; ++j) {
        if (stop.load())
            return 0;
        // With 2,500 bytes and packets of 1,024, the offsets are 0, 1,024 and 2,048 and the
        // lengths 1,024, 1,024 and 452.
        const std::int64_t offset = j * packetSize;
        const int length = static_cast<int>(std::min<std::int64_t>(packetSize, fileSize - offset));
        const bool last = j == count - 1;
        // Layout: 17 bytes of command, then offset, length and CRC-32 at 4 bytes each, then the
        // data from byte 29.
        QByteArray packet(kOtaCommandBytes + 12 + length, '\0');
        std::memcpy(packet.data(), command.constData(), kOtaCommandBytes);
        if (!file.seek(offset) || file.read(packet.data() + kOtaCommandBytes + 12, length) != length) {
            errorText = texts.ErrFileNotExist;
            return 0;
        }
        const QByteArrayView data(packet.constData() + kOtaCommandBytes + 12, length);
        putLe32(packet.data() + kOtaCommandBytes, static_cast<std::uint32_t>(offset));
        putLe32(packet.data() + kOtaCommandBytes + 4, static_cast<std::uint32_t>(length));
        // Covers the data alone, not the command or the two fields before it.
        putLe32(packet.data() + kOtaCommandBytes + 8, Crc32(data, 0, data.size()).value_or(0));

        bool accepted = false;
        // Only a refusal leads to another round, and the same bytes are sent again, since the
        // packet is built outside this loop.
        for (int send = 0; send < OtaSendsPerPacket && !accepted; ++send) {
            if (stop.load())
                return 0;
            // Otherwise an answer left over from an earlier send could be taken for this one's.
            DropBeforeUnit("an OTA packet");
            const int written = dev.WriteData(packet, false);
            if (written != 0) {
                errorText = FormatLanguageText(texts.WriteFailed, {EscResultText(written)});
                return 0;
            }
            // Counted on the first send only, so repeats do not push the shown KiB past the file's
            // size.
            if (send == 0)
                sent += length;
            QByteArray ack;
            if (!readAck(last, ack, stop)) {
                // After a stop the missing acknowledgement is not an error of the printer, so no
                // text is set.
                if (!stop.load())
                    errorText = FormatLanguageText(texts.NoAck, {QString::number(offset)});
                return 0;
            }
            progress.ShowProgressInfo(FormatLanguageText(
                texts.DownloadFile, {shownName, QString::number(fileSize / 1024), QString::number(sent / 1024)}));
            accepted = CmdPacketAck::check(ack) == PacketAckCheck::Accepted;
            if (!accepted)
                qCWarning(lcOta) << "packet at" << offset << "refused:" << PacketAckCheckText(CmdPacketAck::check(ack));
        }
        if (!accepted) {
            // Nothing may be skipped: a packet the printer keeps refusing ends the transfer.
            errorText = FormatLanguageText(texts.PacketRefused, {QString::number(offset)});
            return 0;
        }
        progress.SetProgressPosition(static_cast<int>(j + 1));
    }
    // Without packets nothing was transferred, so an empty file does not count as success.
    return count > 0 ? 1 : 0;
}

Outcome RunOtaFirmware(TDevPrt& dev, const OtaRequest& request, const FirmwareTexts& texts,
                       const FirmwareOpInfo& op, FirmwareProgress& progress, const std::atomic<bool>& stop)
{
    // No DFU head is asked for: the whole file is sent as packet data from offset 0.
    const FileCheck check = CheckFirmwareFile(request.fileName, false);
    if (check == FileCheck::Missing) {
        progress.ShowProgressInfo(texts.ErrFileNotExist);
        progress.SetControlProperty(op.PropProgressVisible, {op.ValueTrue});
        progress.SetControlProperty(op.PropInfoVisible, {op.ValueTrue});
        return Outcome::Failed;
    }
    progress.SetProgressInfoVisible(true);
    progress.ShowProgressInfo(QString());
    progress.SetControlProperty(op.PropProgressVisible, {op.ValueTrue});
    progress.SetProgressPosition(0);
    if (check != FileCheck::Ok) {
        progress.ShowProgressInfo(texts.failure(texts.fileRefusal(static_cast<int>(check))));
        return Outcome::Failed;
    }
    QString errorText;
    // The run starts from a freshly opened port. The result of this close is not tested, as only
    // the open that follows decides.
    dev.ClosePortGetError(errorText, false);
    if (dev.OpenPortGetError(errorText, false) != 1) {
        qCWarning(lcOta) << "the port did not open:" << errorText;
        progress.ShowProgressInfo(texts.failure(errorText));
        return Outcome::Failed;
    }
    const int result = SendFirmwareOta(dev, request, texts, progress, stop, errorText);
    QString ignored;
    // Runs after every result, including a failed reopen in upgrade mode.
    dev.ClosePortGetError(ignored, false);
    if (result == 1) {
        progress.ShowProgressInfo(texts.success());
        progress.SetProgressPosition(0);
        progress.SetControlProperty(op.PropProgressVisible, {op.ValueFalse});
        return Outcome::Succeeded;
    }
    progress.ShowProgressInfo(texts.failure(errorText));
    // The flag, not the error text, separates a stop from a failure.
    return stop.load() ? Outcome::Stopped : Outcome::Failed;
}

}  // namespace firmware
