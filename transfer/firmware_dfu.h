// DFU procedure: the type-1 firmware worker run (do "dfu", the file's own head, the body in 1024-byte writes, the status byte) and the environment-variable exchange.
#pragma once

#include "transfer/firmware_worker.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <cstdint>
#include <optional>

class TDevPrt;

namespace firmware {

inline constexpr int DfuBlockBytes = 1024;
inline constexpr std::uint32_t DfuPauseMs = 100;         // after do "dfu" and after the head
inline constexpr int DfuStatusReads = 5;
inline constexpr std::uint32_t DfuStatusPauseMs = 1000;  // between status reads that brought nothing
inline constexpr int DrainLimitMs = 30000;               // the longest wait for written bytes to leave

// Waits until what was written on the global port has left the host (DrainOutput); true when it has.
bool DrainWrittenOutput();

// The type-1 DFU worker run. A file shorter than its head, empty or of 2 GiB or more is refused before
// anything is sent. Succeeded only when the printer answered the body with status 0; then the printer
// is restarted with do "reset_printer".
Outcome RunDfuType1(TDevPrt& dev, const QString& fileName, const FirmwareTexts& texts, const FirmwareOpInfo& op,
                    FirmwareProgress& progress, const std::atomic<bool>& stop);

// How the environment-variable exchange ended.
struct EnvVarResult {
    enum class Step {
        PortNotOpened,  // the device object's open failed (its error text in detail)
        DfuNotSent,     // do "dfu" could not be written
        HeadWriteFailed,  // the head could not be written (the port's reason in detail)
        NoHeadAnswer,   // no byte answered the head, or more than the one byte
        WriteFailed,    // the block could not be written whole (the port's reason in detail)
        NoStatus,       // no status byte within 5 reads, or more than one byte
        Done,           // a status byte came: 0 accepted, any other value rejected
    };
    Step step = Step::PortNotOpened;
    std::optional<std::uint8_t> status;
    QString detail;
    bool succeeded() const { return step == Step::Done && status == 0; }
};

// The environment-variable download on the device object: opens the port (no box), do "dfu",
// 100 ms, the 76-byte head of the 65,536-byte image, 100 ms, one answer byte, the image in one write, up
// to 5 status reads 1000 ms apart; the port is closed again at the end. What arrived before the head and
// before the image is dropped, and an answer longer than its one byte counts as none. The status reads
// end about 5 s after the image's write. Shows nothing: a window runs it beside itself (RunBesideWindow).
//
// The texts a failure shows: EnvVarFailureDetail.
EnvVarResult SendEnvVarImage(TDevPrt& dev, const QByteArray& image);

// Why an environment-variable download failed, in the firmware texts: the status the printer rejected the
// image with, a write that failed and why, do "dfu" not sent, the head not answered, or no status.
QString EnvVarFailureDetail(const EnvVarResult& result, const FirmwareTexts& texts);

}  // namespace firmware
