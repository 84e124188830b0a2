// Firmware update of the main window's firmware group: the V10 raw stream with its header handshake and the V20 "ota" packets, sent on a worker thread with counters the window polls.
#include "transfer/firmware_update.h"

#include "printer/PrinterCMD.h"
#include "printer/mdlPrinterLib_ESC.h"
#include "transfer/CmdPacketFrame.h"
#include "transfer/firmware_dfu.h"
#include "transfer/firmware_formats.h"
#include "transfer/firmware_reply.h"

#include "core/debug_log.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcFirmwareUpdate, "pu.transfer.firmwareupdate")

namespace firmware {
namespace {

constexpr char kCrLf[] = "\r\n";
constexpr int kRawReplyBytes = 5;  // the header's answer: "OK" and its line end, at most 5 bytes

}  // namespace

FirmwareUpdateResult RunFirmwareUpdate(const FirmwareUpdatePlan& plan, const FirmwareUpdateTexts& texts,
                                       FirmwareUpdateCounters& counters, const std::atomic<bool>& stop)
{
    FirmwareUpdateResult result;
    const auto fail = [&](const QString& message) {
        ClosePortQuiet();
        result.outcome = stop.load() ? Outcome::Stopped : Outcome::Failed;
        result.message = stop.load() ? QString() : message;
        return result;
    };
    const QString failedText = texts.MsgUF + QLatin1String(kCrLf) + texts.MsgRP;
    const std::int64_t fileSize = plan.data.size();
    const int blockSize = plan.blockSize;
    counters.blocksSent = 0;
    counters.blockCount = static_cast<int>(PacketCount(fileSize, blockSize));
    if (fileSize <= 0 || blockSize <= 0)
        return fail(failedText);

    if (plan.generation != 1) {
        const auto header = RawFirmwareStream::header(plan.printerFileName, fileSize);
        if (!header)
            return fail(failedText);
        DebugLog(QStringLiteral("Action:btnDownloadClick,Step:V10Header,Res:1,Header:") +
                 QString::fromLatin1(header->toHex(' ').toUpper()));
        DropBeforeUnit("the firmware header");
        if (EscWriteData(*header) != 0)
            return fail(texts.MsgPNR + QStringLiteral("(ERRNO:01)"));
        // Up to 15 reads, each after 1000 ms: the pauses are the printer's 15 s, each read only takes what
        // has come. Up to 5 bytes are the answer; a sixth makes it a wrong one.
        Answer reply;
        for (int i = 0; i < RawHandshakeReads && reply.bytes.isEmpty(); ++i) {
            if (!WaitUnlessStopped(RawHandshakePauseMs, stop))
                return fail(QString());
            reply = ReadAnswer(kRawReplyBytes, AnswerLookMs);
        }
        if (reply.bytes.isEmpty())
            return fail(texts.MsgPNR + QStringLiteral("(ERRNO:01)"));
        if (reply.longer(kRawReplyBytes) || !RawFirmwareStream::replyIsOk(reply.bytes)) {
            return fail(reply.bytes.size() == 1
                            ? texts.MsgPNR + QStringLiteral("(ERRNO:03)")
                            : texts.MsgPNR + QStringLiteral("(ERRNO:02)(%1)").arg(reply.bytes.size()));
        }
    }

    for (std::int64_t offset = 0; offset < fileSize;) {
        if (stop.load())
            return fail(QString());
        const int length = static_cast<int>(std::min<std::int64_t>(blockSize, fileSize - offset));
        int written = 0;
        if (plan.generation == 1) {
            const auto packet = CmdPacketFrame::build(CmdPacketWord::Ota, plan.data, offset, blockSize);
            if (!packet)
                return fail(failedText);
            DropBeforeUnit("a firmware packet");
            written = EscWriteData(*packet);
            if (written != 0)
                return fail(failedText);
            char ack[CmdPacketAck::Size] = {};
            int got = 0;
            const int read = EscReadDataTimed(ack, CmdPacketAck::Size, got, PacketAckReads, PacketAckPauseMs);
            Answer answer{QByteArray(ack, std::clamp(got, 0, CmdPacketAck::Size)), read};
            // Behind a whole acknowledgement, a byte that has already arrived (a doubled acknowledgement,
            // an extra byte) gives the answer the wrong length.
            if (answer.whole(CmdPacketAck::Size))
                ReadAnswerInto(answer, CmdPacketAck::Size, 0);
            const PacketAckCheck check = CmdPacketAck::check(answer.bytes);
            if (read != 0 || check != PacketAckCheck::Accepted) {
                qCWarning(lcFirmwareUpdate) << "packet at" << offset << "not accepted:" << PacketAckCheckText(check);
                return fail(failedText);
            }
        } else {
            written = EscWriteData(plan.data.constData() + offset, length);
            if (written != 0)
                return fail(failedText);
        }
        offset += length;
        counters.blocksSent.fetch_add(1);
    }
    if (stop.load())
        return fail(QString());
    if (EscWriteData(RawFirmwareStream::endMark()) != 0 || !DrainWrittenOutput())
        return fail(failedText);
    ClosePortQuiet();
    result.outcome = Outcome::Succeeded;
    result.message = texts.MsgUS + QLatin1String(kCrLf) + (plan.generation == 1 ? texts.MsgSRP : texts.MsgARP);
    return result;
}

}  // namespace firmware
