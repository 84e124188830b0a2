// Firmware update of the main window's firmware group: the V10 raw stream with its header handshake and the V20 "ota" packets, sent on a worker thread with counters the window polls.
#include "transfer/firmware_update.h"

#include "printer/PrinterCMD.h"
#include "printer/mdlPrinterLib_ESC.h"
#include "transfer/CmdPacketFrame.h"
#include "transfer/firmware_dfu.h"
#include "transfer/firmware_formats.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcFirmwareUpdate, "pu.transfer.firmwareupdate")

namespace firmware {
namespace {

constexpr char kCrLf[] = "\r\n";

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
        if (EscWriteData(*header) != 0)
            return fail(texts.MsgPNR + QStringLiteral("(ERRNO:01)"));
        QByteArray reply;
        for (int i = 0; i < RawHandshakeReads && reply.isEmpty(); ++i) {
            if (!WaitUnlessStopped(RawHandshakePauseMs, stop))
                return fail(QString());
            // Up to 5 bytes: the first two as they come, the rest only as far as they have arrived, so
            // that a short answer ("OK" CR LF) is not waited on for a fifth byte.
            char buffer[5] = {};
            int count = 0;
            if (EscReadData(buffer, 2, count) == 0 && count > 0) {
                int more = 0;
                if (EscReadPending(buffer + count, 5 - count, more) == 0)
                    count += std::max(more, 0);
                reply = QByteArray(buffer, std::min(count, 5));
            }
        }
        if (reply.isEmpty())
            return fail(texts.MsgPNR + QStringLiteral("(ERRNO:01)"));
        if (!RawFirmwareStream::replyIsOk(reply)) {
            return fail(reply.size() == 1 ? texts.MsgPNR + QStringLiteral("(ERRNO:03)")
                                          : texts.MsgPNR + QStringLiteral("(ERRNO:02)(%1)").arg(reply.size()));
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
            written = EscWriteData(*packet);
            if (written != 0)
                return fail(failedText);
            char ack[CmdPacketAck::Size] = {};
            int got = 0;
            const int read = EscReadDataTimed(ack, CmdPacketAck::Size, got, PacketAckReads, PacketAckPauseMs);
            const PacketAckCheck check = CmdPacketAck::check(QByteArrayView(ack, std::min(got, CmdPacketAck::Size)));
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
