// Answers of the firmware transfers: drop what arrived before a unit, read an answer within the time its procedure gives, and count a longer answer as a wrong one.
#include "transfer/firmware_reply.h"

#include "platform/printer_link.h"
#include "printer/mdlPrinterLib_ESC.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QThread>
#include <algorithm>

Q_LOGGING_CATEGORY(lcFirmwareReply, "pu.transfer.firmware.reply")

namespace firmware {
namespace {

bool onUiThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app != nullptr && QThread::currentThread() == app->thread();
}

// One read of up to `wanted` bytes whose first byte may take firstByteMs; on the UI thread in slices.
int readWithin(char* buffer, int wanted, int firstByteMs, int& count)
{
    count = 0;
    if (!onUiThread())
        return EscReadDataWithin(buffer, wanted, std::max(firstByteMs, 0), count);
    QElapsedTimer elapsed;
    elapsed.start();
    for (;;) {
        const int left = std::max(0, firstByteMs - static_cast<int>(elapsed.elapsed()));
        const int result = EscReadDataWithin(buffer, wanted, std::min(left, UiReadSliceMs), count);
        if (result != 0 || count > 0 || left <= UiReadSliceMs)
            return result;
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}

}  // namespace

int DropBeforeUnit(const char* unit)
{
    const EscDroppedInput dropped = EscDropArrivedInput();
    if (dropped.bytes > 0)
        qCWarning(lcFirmwareReply) << "dropped" << dropped.bytes << "bytes that arrived before" << unit;
    return dropped.bytes;
}

void ReadAnswerInto(Answer& answer, int expected, int firstByteMs, bool takeSurplus)
{
    if (answer.bytes.size() < expected) {
        const int missing = expected - static_cast<int>(answer.bytes.size());
        QByteArray buffer(missing, '\0');
        int count = 0;
        answer.result = readWithin(buffer.data(), missing, firstByteMs, count);
        answer.bytes.append(buffer.constData(), std::clamp(count, 0, missing));
    }
    if (takeSurplus && answer.bytes.size() == expected) {
        char extra = 0;
        int count = 0;
        if (EscReadPending(&extra, 1, count) == 0 && count == 1)
            answer.bytes.append(extra);
    }
}

Answer ReadAnswer(int expected, int firstByteMs, bool takeSurplus)
{
    Answer answer;
    ReadAnswerInto(answer, expected, firstByteMs, takeSurplus);
    return answer;
}

int LinkFirstByteMs()
{
    return printer_link::timings().firstByteMs;
}

}  // namespace firmware
