// OTA firmware transfer: the worker run that sends a firmware file as acknowledged "ota" packets, with the update-mode notice and reconnect.
#pragma once

#include "transfer/firmware_worker.h"

#include <QString>
#include <atomic>
#include <cstdint>

class TDevPrt;

namespace firmware {

inline constexpr int OtaModeDownload = 1;  // packets at once (factory mode)
inline constexpr int OtaModeUpgrade = 2;   // notice, restart, reconnect, then packets

inline constexpr std::uint32_t OtaNoticeWaitDefaultMs = 6000;  // each of the two waits after the notice
inline constexpr int OtaReopenAttempts = 11;
inline constexpr std::uint32_t OtaReopenPauseMs = 500;
inline constexpr int OtaSendsPerPacket = 4;      // a packet refused this often ends the transfer
inline constexpr int OtaAckReads = 5;            // reads of an ordinary packet's acknowledgement
inline constexpr std::uint32_t OtaAckBackoffMs = 30;  // x the number of short reads so far
inline constexpr int OtaLastAckReads = 30;       // reads of the last packet's acknowledgement ...
inline constexpr std::uint32_t OtaLastAckPauseMs = 500;  // ... each after this pause, and once before
inline constexpr int OtaPackLengthReads = 12;
inline constexpr std::uint32_t OtaPackLengthPauseMs = 500;

struct OtaRequest {
    QString fileName;  // the file to send (trimmed path)
    int mode = OtaModeUpgrade;
    std::uint32_t noticeWaitMs = OtaNoticeWaitDefaultMs;
};

// The wait after the notice: in debug mode a whole number in "DownFirmwareOtaDelay" replaces 6000 ms.
std::uint32_t OtaNoticeWaitMs(bool debugMode, const QString& setting);

// The worker's run: checks the file (missing, empty, 2 GiB or more are refused before anything is sent),
// opens the device object's port, sends, closes, and shows the result through the progress events.
// Succeeded only when every packet and the last one were accepted.
Outcome RunOtaFirmware(TDevPrt& dev, const OtaRequest& request, const FirmwareTexts& texts,
                       const FirmwareOpInfo& op, FirmwareProgress& progress, const std::atomic<bool>& stop);

// The packets themselves on the open port: 1 when the printer accepted all of them, else 0 with the
// reason in errorText (empty after a stop).
int SendFirmwareOta(TDevPrt& dev, const OtaRequest& request, const FirmwareTexts& texts,
                    FirmwareProgress& progress, const std::atomic<bool>& stop, QString& errorText);

// getval "pack_length" and its reply: the packet size (OtaPacketSize), 1024 when nothing came.
int GetOtaPackLength(TDevPrt& dev, const std::atomic<bool>& stop);

}  // namespace firmware
