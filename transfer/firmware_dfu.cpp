// DFU procedure: the type-1 firmware worker run (do "dfu", the file's own head, the body in 1024-byte writes, the status byte) and the environment-variable exchange.
#include "transfer/firmware_dfu.h"

#include "core/mdlConstLangVar.h"
#include "core/waits.h"
#include "printer/mdlDevPrt.h"
#include "printer/mdlPrinterLib_ESC.h"
#include "printer/mdlZumoVar.h"
#include "transfer/firmware_formats.h"

#include <QFile>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcDfu, "pu.transfer.dfu")

namespace firmware {
namespace {

// Reads one byte; nullopt when the read failed or brought nothing.
std::optional<std::uint8_t> readOneByte(TDevPrt& dev)
{
    char byte = 0;
    int count = 0;
    if (dev.ReadData(&byte, 1, count) != 0 || count < 1)
        return std::nullopt;
    return static_cast<std::uint8_t>(byte);
}

}  // namespace

bool DrainWrittenOutput()
{
    return ::DrainOutput(EscPrinterHandle.load(), DrainLimitMs) == 0;
}

Outcome RunDfuType1(TDevPrt& dev, const QString& fileName, const FirmwareTexts& texts, const FirmwareOpInfo& op,
                    FirmwareProgress& progress, const std::atomic<bool>& stop)
{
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
    const auto failed = [&](const QString& detail) {
        return finish(stop.load() ? Outcome::Stopped : Outcome::Failed,
                      texts.failure() + sizes() + (detail.isEmpty() ? QString() : texts.Space + detail));
    };

    if (!dev.DoDfu(false))
        return finish(Outcome::Failed, texts.DfuNotStarted1 + texts.DfuNotStarted2);
    if (!WaitUnlessStopped(DfuPauseMs, stop))
        return failed(QString());
    const QByteArray head = file.read(DfuHead::Size);
    if (head.size() != DfuHead::Size)
        return failed(texts.ErrFileNotExist);
    if (const int w = dev.WriteData(head, false); w != 0)
        return failed(FormatLanguageText(texts.WriteFailed, {EscResultText(w)}));
    if (!WaitUnlessStopped(DfuPauseMs, stop))
        return failed(QString());
    if (!readOneByte(dev)) {
        qCWarning(lcDfu) << "no answer to the DFU head (ERRNO:20190917_085101)";
        return failed(FormatLanguageText(texts.NoAck, {QStringLiteral("0")}));
    }

    const std::int64_t body = total - DfuHead::Size;
    const std::int64_t fullBlocks = body / DfuBlockBytes;
    const int rest = static_cast<int>(body % DfuBlockBytes);
    progress.SetProgressMax(static_cast<int>(fullBlocks + (rest > 0 ? 1 : 0)));
    QByteArray block(DfuBlockBytes, '\0');  // one buffer for every block
    int written = 0;
    const auto sendBlock = [&](int length) -> bool {
        if (file.read(block.data(), length) != length) {
            errorText = texts.ErrFileNotExist;
            return false;
        }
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
    if (stop.load())
        return failed(QString());
    if (rest > 0 && !sendBlock(rest))
        return failed(errorText);

    std::optional<std::uint8_t> status;
    for (int i = 0; i < DfuStatusReads && !status; ++i) {
        if (stop.load())
            return failed(QString());
        status = readOneByte(dev);
        if (!status && i + 1 < DfuStatusReads && !WaitUnlessStopped(DfuStatusPauseMs, stop))
            return failed(QString());
    }
    if (!status)
        return failed(texts.NoStatus);
    if (*status != 0)
        return failed(FormatLanguageText(texts.StatusRejected, {QString::number(*status)}));
    // Accepted: the printer restarts into the new firmware.
    (void)dev.ResetPrinter(false);
    if (!DrainWrittenOutput())
        qCWarning(lcDfu) << "the restart command may not have left the host";
    return finish(Outcome::Succeeded, texts.success() + texts.Space + texts.SentPrefix + sizes());
}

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
    if (dev.WriteData(EnvVarImage::head(image).bytes(), true) != 0)
        return end(EnvVarResult::Step::WriteFailed);
    core::waitMs(DfuPauseMs);
    if (!readOneByte(dev))
        return end(EnvVarResult::Step::NoHeadAnswer);
    if (const int w = dev.WriteData(image, false); w != 0) {
        result.detail = EscResultText(w);
        return end(EnvVarResult::Step::WriteFailed);
    }
    for (int i = 0; i < DfuStatusReads && !result.status; ++i) {
        result.status = readOneByte(dev);
        if (!result.status && i + 1 < DfuStatusReads)
            core::waitMs(DfuStatusPauseMs);
    }
    return end(result.status ? EnvVarResult::Step::Done : EnvVarResult::Step::NoStatus);
}

}  // namespace firmware
