// Printer side of the screen downloads' second stage: the end commands and the progress reports.
#pragma once

#include "sim_parser.h"
#include "sim_script.h"
#include "sim_transfer.h"

#include <QByteArray>
#include <QList>
#include <cstdint>

namespace sim {

class ModelStore;

// Fault and pacing switches; they hold until changed. Times in milliseconds.
struct ScreenFaults {
    int reportGapMs = 20;       // pause before each report
    int splitReportsAt = -1;    // > 0: every report goes in pieces of this many bytes, splitGapMs apart
    int splitGapMs = 15;
    int reportsBeforeSilence = -1;  // >= 0: only this many reports, then nothing more
    bool finalStateOneFirst = false;  // V20: the total first with state 1, then again with state 0
    std::uint8_t errorState = 0;      // V20: > 1: the second report carries this state
    int steps = 3;              // reports of installed units after the first (the last reaches the total)
};

// The reports (V10 printers: 5 bytes, u32 count and a 00; V20: 12 bytes with the u32 count at 4 and the
// state at 8) follow the end command of the download: do "lcd_firmware", "lcd_resources" or
// "update_lcd_logo" on V10; do "lcd_update" with "lcd_resources" or "lcd_firmfile" on V20, and on V20
// for a logo (which has no end command) right after the acknowledgement of its last packet. The total is
// the received file's size in 1024-byte units. Not thread-safe: the simulator guards it.
class ScreenReceiver {
public:
    ScreenFaults faults;

    QList<QByteArray> endCommands;  // the end commands seen, words joined by blanks
    QList<QByteArray> erasedLogos;  // ids of do "lcd_logo_eraser"
    int reportsSent = 0;

    ScriptedReply handle(const Unit& unit, ModelStore& store, const QList<ReceivedFile>& files);
    // After a transfer unit was answered: the V20 logo's reports follow the acknowledgement of its last packet.
    void afterTransferUnit(ModelStore& store, const QList<ReceivedFile>& files, const TransferReply& transfer,
                           ScriptedReply& scripted);
    void connectionClosed() {}
    void clear()
    {
        endCommands.clear();
        erasedLogos.clear();
        reportsSent = 0;
        reportedFiles_ = 0;
    }

    // A V20 logo announcement: its type is the Chinese word for a screen logo download, in GBK bytes.
    static bool isLogoType(const QByteArray& type);

private:
    QList<ScriptPiece> reports(int generation, std::uint32_t total);
    qsizetype reportedFiles_ = 0;
};

}  // namespace sim
