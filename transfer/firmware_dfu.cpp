// DFU procedure: the type-1 firmware worker run (do "dfu", the file's own head, the body in 1024-byte writes, the status byte) and the environment-variable exchange.
#include "transfer/firmware_dfu.h"

#include "core/mdlConstLangVar.h"
#include "core/text_provider.h"
#include "core/waits.h"
#include "printer/mdlDevPrt.h"
#include "printer/mdlPrinterLib_ESC.h"
#include "printer/mdlZumoVar.h"
#include "transfer/firmware_formats.h"
#include "transfer/firmware_reply.h"

#include <QFile>
#include <QLoggingCategory>

// Sends an image to the printer in fixed steps: open the port, do "dfu", pause, the 76-byte head,
// pause, one answer byte, the data, one status byte. RunDfuType1 takes the head from the file,
// sends the rest in blocks, reports progress and can be stopped; SendEnvVarImage computes the head
// from the image, writes the image at once and cannot be stopped. Both judge replies through
// readHeadAnswer and readStatus. Pending input is dropped before the head and before data, so that
// an old byte is not read as an answer. Once the port is open, each exit goes through a lambda
// that closes it.
Q_LOGGING_CATEGORY(lcDfu, "pu.transfer.dfu")

namespace firmware {
namespace {

// The one byte that answers the head: nullopt when none came, or when more came than that one byte.
// With an empty body the status follows the head's answer at once, so nothing beyond it is taken then.
std::optional<std::uint8_t> readHeadAnswer(bool bodyFollows)
{
    const Answer answer = ReadAnswer(1, LinkFirstByteMs(), bodyFollows);
    if (answer.longer(1))
        qCWarning(lcDfu) << "the head was answered with more than one byte:" << answer.bytes.toHex(' ');
    // Callers test only whether a byte came, not its value: an answer of 0x00 still fills the
    // optional and lets the transfer go on.
    if (!answer.whole(1))
        return std::nullopt;
    return static_cast<std::uint8_t>(answer.bytes[0]);
}

// The status byte after the body: up to 5 reads, 1000 ms apart while nothing came.
struct StatusReading {
    std::optional<std::uint8_t> status;  // the one byte that came
    bool longer = false;                 // more than one byte came: no status can be taken from it
    // Set when the stop was seen before a read or during a pause; status is then empty, so callers
    // that can be stopped test this first.
    bool stopped = false;
};
// Ends at the first byte, at an overlong answer or at a stop. A printer that answers on the third
// read has had two pauses, about 2 s plus the time of the reads.
StatusReading readStatus(const std::atomic<bool>& stop)
{
    StatusReading reading;
    for (int i = 0; i < DfuStatusReads; ++i) {
        if (stop.load()) {
            reading.stopped = true;
            return reading;
        }
        const Answer answer = ReadAnswer(1, StatusReadMs);
        if (answer.longer(1)) {
            qCWarning(lcDfu) << "status answered with more than one byte:" << answer.bytes.toHex(' ');
            reading.longer = true;
            return reading;
        }
        if (answer.whole(1)) {
            reading.status = static_cast<std::uint8_t>(answer.bytes[0]);
            return reading;
        }
        // No pause follows the last read: with i = 4 the first condition is false, the loop ends,
        // and the untouched result means that no status came.
        if (i + 1 < DfuStatusReads && !WaitUnlessStopped(DfuStatusPauseMs, stop)) {
            reading.stopped = true;
            return reading;
        }
    }
    return reading;
}

}  // namespace

// Works on the global port handle, not on a device object, so it must run while that port is still
// open.
bool DrainWrittenOutput()
{
    return ::DrainOutput(EscPrinterHandle.load(), DrainLimitMs) == 0;
}

Outcome RunDfuType1(TDevPrt& dev, const QString& fileName, const FirmwareTexts& texts, const FirmwareOpInfo& op,
                    FirmwareProgress& progress, const std::atomic<bool>& stop)
{
    // Filled by CheckFirmwareFile for every result but Missing; the block arithmetic below depends
    // on it.
    std::int64_t total = 0;
    const FileCheck check = CheckFirmwareFile(fileName, true, &total);
    if (check == FileCheck::Missing) {
        progress.ShowProgressInfo(texts.ErrFileNotExist);
        progress.SetControlProperty(op.PropProgressVisible, {op.ValueTrue});
        progress.SetControlProperty(op.PropInfoVisible, {op.ValueTrue});
        return Outcome::Failed;
    }
    if (stop.load())
        return Outcome::Stopped;
    progress.SetProgressInfoVisible(true);
    progress.ShowProgressInfo(QString());
    progress.SetControlProperty(op.PropProgressVisible, {op.ValueTrue});
    progress.SetProgressPosition(0);
    if (check != FileCheck::Ok) {
        progress.ShowProgressInfo(texts.failure(texts.fileRefusal(static_cast<int>(check))));
        return Outcome::Failed;
    }
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        progress.ShowProgressInfo(texts.ErrFileNotExist);
        return Outcome::Failed;
    }
    QString errorText;
    if (dev.OpenPortGetError(errorText, false) != 1) {
        progress.ShowProgressInfo(texts.failure(errorText));
        return Outcome::Failed;
    }
    // The shown size counts the head from the start, so it ends at the file's full size: a
    // 2,636-byte file goes 76, 1,100, 2,124, 2,636.
    std::int64_t sent = DfuHead::Size;
    const auto sizes = [&] { return TZumoVar::FormatProgressSizes(texts.SizesTemplate, sent, total); };
    // Every end from here on closes the port this run opened.
    const auto finish = [&](Outcome outcome, const QString& text) {
        QString ignored;
        dev.ClosePortGetError(ignored, false);
        progress.ShowProgressInfo(text);
        if (outcome == Outcome::Succeeded) {
            progress.SetProgressPosition(0);
            progress.SetControlProperty(op.PropProgressVisible, {op.ValueFalse});
        }
        return outcome;
    };
    // The stop flag decides the outcome, so a write or read that fails after a stop was asked for
    // is reported as Stopped. The text carries the sizes reached so far.
    const auto failed = [&](const QString& detail) {
        return finish(stop.load() ? Outcome::Stopped : Outcome::Failed,
                      core::JoinWords({texts.failure() + sizes(), detail.isEmpty() ? QString() : texts.Space, detail}));
    };

    if (!dev.DoDfu(false))
        return finish(Outcome::Failed, texts.DfuNotStarted1 + texts.DfuNotStarted2);
    if (!WaitUnlessStopped(DfuPauseMs, stop))
        return failed(QString());
    const QByteArray head = file.read(DfuHead::Size);
    if (head.size() != DfuHead::Size)
        return failed(texts.ErrFileNotExist);
    // Cannot be negative, because the file check refused anything shorter than the head. It is 0
    // for a file of exactly 76 bytes; then no block is sent and the status is read directly.
    const std::int64_t body = total - DfuHead::Size;
    DropBeforeUnit("the DFU head");
    if (const int w = dev.WriteData(head, false); w != 0)
        return failed(FormatLanguageText(texts.WriteFailed, {EscResultText(w)}));
    if (!WaitUnlessStopped(DfuPauseMs, stop))
        return failed(QString());
    if (!readHeadAnswer(body > 0)) {
        qCWarning(lcDfu) << "no answer to the DFU head (ERRNO:20190917_085101)";
        return failed(FormatLanguageText(texts.NoAck, {QStringLiteral("0")}));
    }

    // A body of 2,560 bytes gives 2 full blocks and a rest of 512, so the progress maximum is 3.
    const std::int64_t fullBlocks = body / DfuBlockBytes;
    const int rest = static_cast<int>(body % DfuBlockBytes);
    progress.SetProgressMax(static_cast<int>(fullBlocks + (rest > 0 ? 1 : 0)));
    QByteArray block(DfuBlockBytes, '\0');  // one buffer for every block
    int written = 0;
    // Reads on from the current file position, which the head's read left at byte 76. On failure
    // it leaves the reason in errorText; sent and written grow only after a write succeeded.
    const auto sendBlock = [&](int length) -> bool {
        if (file.read(block.data(), length) != length) {
            errorText = texts.ErrFileNotExist;
            return false;
        }
        // The status answers the last block: nothing that came before it may pass for the status.
        DropBeforeUnit("a DFU block");
        if (const int w = dev.WriteData(block.constData(), length, false); w != 0) {
            errorText = FormatLanguageText(texts.WriteFailed, {EscResultText(w)});
            return false;
        }
        sent += length;
        ++written;
        progress.ShowProgressInfo(sizes());
        progress.SetProgressPosition(written);
        return true;
    };
    for (std::int64_t i = 0; i < fullBlocks; ++i) {
        if (stop.load())
            return failed(QString());
        if (!sendBlock(DfuBlockBytes))
            return failed(errorText);
    }
    // Covers the short last block and, when there is none, the status wait.
    if (stop.load())
        return failed(QString());
    if (rest > 0 && !sendBlock(rest))
        return failed(errorText);

    const StatusReading reading = readStatus(stop);
    if (reading.stopped)
        return failed(QString());
    // Covers both silence and an answer of more than one byte, since neither fills the status.
    if (!reading.status)
        return failed(texts.NoStatus);
    if (*reading.status != 0)
        return failed(FormatLanguageText(texts.StatusRejected, {QString::number(*reading.status)}));
    // Accepted: the printer restarts into the new firmware.
    (void)dev.ResetPrinter(false);
    // The restart command has to leave before finish closes the port. A failed drain is only
    // logged: the printer has already accepted the image, so the run still succeeds.
    if (!DrainWrittenOutput())
        qCWarning(lcDfu) << "the restart command may not have left the host";
    return finish(Outcome::Succeeded, core::JoinWords({texts.success(), texts.Space, texts.SentPrefix + sizes()}));
}

// A failed open returns directly, as there is no port to close and step already starts as
// PortNotOpened.
EnvVarResult SendEnvVarImage(TDevPrt& dev, const QByteArray& image)
{
    EnvVarResult result;
    QString errorText;
    if (dev.OpenPortGetError(errorText, false) != 1) {
        result.detail = errorText;
        return result;
    }
    const auto end = [&](EnvVarResult::Step step) {
        result.step = step;
        QString ignored;
        dev.ClosePortGetError(ignored, false);
        return result;
    };
    if (!dev.DoDfu(true))
        return end(EnvVarResult::Step::DfuNotSent);
    core::waitMs(DfuPauseMs);
    DropBeforeUnit("the environment-variable head");
    if (const int w = dev.WriteData(EnvVarImage::head(image).bytes(), true); w != 0) {
        result.detail = EscResultText(w);
        return end(EnvVarResult::Step::HeadWriteFailed);
    }
    core::waitMs(DfuPauseMs);
    if (!readHeadAnswer(true))
        return end(EnvVarResult::Step::NoHeadAnswer);
    DropBeforeUnit("the environment-variable block");
    if (const int w = dev.WriteData(image, false); w != 0) {
        result.detail = EscResultText(w);
        return end(EnvVarResult::Step::WriteFailed);
    }
    // readStatus needs a stop flag; this one stays false, so its stopped result cannot occur here.
    static const std::atomic<bool> never{false};
    const StatusReading reading = readStatus(never);
    result.status = reading.status;
    // Done says only that a status byte came. A rejecting status such as 3 also ends as Done, and
    // succeeded() tells the two apart.
    return end(result.status ? EnvVarResult::Step::Done : EnvVarResult::Step::NoStatus);
}

QString EnvVarFailureDetail(const EnvVarResult& result, const FirmwareTexts& texts)
{
    // Looked at first because a rejection has the step Done, which the switch would turn into the
    // text for a missing status.
    if (result.status)
        return FormatLanguageText(texts.StatusRejected, {QString::number(*result.status)});
    switch (result.step) {
    case EnvVarResult::Step::HeadWriteFailed:
    case EnvVarResult::Step::WriteFailed:
        return FormatLanguageText(texts.WriteFailed, {result.detail});
    case EnvVarResult::Step::DfuNotSent:
        return texts.DfuNotStarted1 + texts.DfuNotStarted2;
    case EnvVarResult::Step::NoHeadAnswer:
        // The head is the first thing of the exchange: the data at byte 0.
        return FormatLanguageText(texts.NoAck, {QStringLiteral("0")});
    case EnvVarResult::Step::PortNotOpened:
        return result.detail;
    case EnvVarResult::Step::NoStatus:
    case EnvVarResult::Step::Done:
        break;
    }
    return texts.NoStatus;
}

}  // namespace firmware
