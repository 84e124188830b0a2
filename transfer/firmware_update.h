// Firmware update of the main window's firmware group: the V10 raw stream with its header handshake and the V20 "ota" packets, sent on a worker thread with counters the window polls.
#pragma once

#include "transfer/firmware_worker.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <cstdint>

namespace firmware {

inline constexpr int RawHandshakeReads = 15;
inline constexpr std::uint32_t RawHandshakePauseMs = 1000;
inline constexpr int PacketAckReads = 5;
inline constexpr int PacketAckPauseMs = 150;

// What the click prepared on the UI thread for the sender.
struct FirmwareUpdatePlan {
    int generation = 0;         // 1 = V20 (packets), 2 = V10 (raw stream)
    QByteArray data;            // the whole file, read once (DownFileData)
    QString printerFileName;    // DownPrinterFileName, for the V10 header
    int blockSize = 8192;       // DownBlockSize: payload bytes per packet or chunk
};

// The progress the window polls every 50 ms; written by the sender only.
struct FirmwareUpdateCounters {
    std::atomic<int> blocksSent{0};   // DownBlocksSent
    std::atomic<int> blockCount{0};   // DownBlockCount
};

// Texts of the main window's firmware messages ("msgPNR", "msgUS", "msgUF", "msgRP", "msgSRP", "msgARP").
struct FirmwareUpdateTexts {
    QString MsgPNR;
    QString MsgUS;
    QString MsgUF;
    QString MsgRP;
    QString MsgSRP;
    QString MsgARP;
};

// How the sender ended and the message the window shows for it.
struct FirmwareUpdateResult {
    Outcome outcome = Outcome::Failed;
    QString message;  // empty after a stop (the window shows the stop text)
};

// The sender's run: V10 header and handshake (15 reads 1000 ms apart, answer "OK"), then the file in
// chunks and "^END"; V20 one packet per acknowledgement (5 reads 150 ms apart; a missing, short or
// refused acknowledgement ends the transfer), then "^END". Success only after every packet was accepted
// and every byte has left the host. The port is closed at the end of every run.
FirmwareUpdateResult RunFirmwareUpdate(const FirmwareUpdatePlan& plan, const FirmwareUpdateTexts& texts,
                                       FirmwareUpdateCounters& counters, const std::atomic<bool>& stop);

}  // namespace firmware
