// Printer side of the quick font-library download: "font_download_quick" and the 4108-byte packets with their acknowledgements.
#pragma once

#include "sim_parser.h"
#include "sim_script.h"

#include <QByteArray>
#include <QList>
#include <cstdint>
#include <vector>

namespace sim {

// The font-library packet as the printer takes it: DD CC BB AA, u32 index, u16 count (0 .. 4096), a
// 4096-byte data area (padding FF) and a u16 sum of bytes 0 .. 4105, all little-endian. Claimed only
// between an accepted "font_download_quick" and the end of the library (a packet of fewer than 4096
// bytes), so the 1036-byte block frames, which start with the same magic, keep their own claim.
inline constexpr int kFontLibPacketBytes = 4108;
inline constexpr int kFontLibDataBytes = 4096;

// Claims "fontlib" units; put them before the other transfer claims.
std::vector<BinaryClaim> fontLibClaims();

// Fault switches; they hold until changed.
struct FontLibFaults {
    int refuseStarts = 0;       // the first n requests are answered "NO"
    int silentStarts = 0;       // the first n requests get no answer at all
    QByteArray afterOk;         // bytes that follow the "OK" (line end, status) in the same answer
    int badAckPacket = -1;      // index of the packet whose first badAckTimes sends are refused (-1: none)
    int badAckTimes = 0;
    bool badAckBySum = false;   // refuse by a spoilt sum instead of a status 01 00
    int longAckPacket = -1;     // packet whose acknowledgement carries one byte EE more
    int splitAckAt = -1;        // > 0: every acknowledgement in two pieces, splitGapMs apart
    int splitGapMs = 30;
    int dropAtPacket = -1;      // the connection is closed when this packet arrives
    int silentFromPacket = -1;  // packets from this index on get no acknowledgement
};

// What the printer received of one library. Not thread-safe: the simulator guards it.
class FontLibReceiver {
public:
    FontLibFaults faults;

    int requests = 0;          // "font_download_quick" commands seen
    int packetsAccepted = 0;
    int packetsRefused = 0;    // refused sends, by check or by a fault switch
    int sendsOfPacket(int index) const { return sends_.value(index); }
    QByteArray data;           // the data of the accepted packets, in order
    bool complete = false;     // the packet of fewer than 4096 bytes was accepted
    QList<QByteArray> notes;   // oddities (padding not FF, out-of-order packets)

    ScriptedReply handle(const Unit& unit);
    void connectionClosed();
    void clear();

private:
    QList<int> sends_;
};

}  // namespace sim
