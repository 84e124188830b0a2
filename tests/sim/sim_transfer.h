// Printer side of the block and framed-packet file transfers: announcements, frame checks, acknowledgements, received files.
#pragma once

#include "sim_keys.h"
#include "sim_parser.h"

#include <QByteArray>
#include <QList>
#include <cstdint>
#include <optional>
#include <vector>

namespace sim {

class ModelStore;

// Binary units of the transfers, taken from the stream by length (their bytes may hold anything):
//  "block":  a block frame: DD CC BB AA, then 1032 more bytes (1036 in all: 10-byte head, 1024-byte data
//            area, 2-byte sum);
//  "packet": a framed packet: ESC FS "& V1 do " with "file" or "ota" in double quotes and CR LF, a 12-byte
//            head (offset, length, CRC-32, each u32 little-endian) and `length` data bytes. A length above
//            kMaxPacketBytes is not taken as a packet (the command then parses as text).
std::vector<BinaryClaim> transferClaims();

// The "<name>,<size>," header that follows the announcement of a firmware or screen file, at the start of
// `pending`: its length up to the second comma; -1 while more bytes may still complete it; 0 when it is no
// such header (no second comma within the first 512 bytes, or a command among the bytes before that).
qsizetype nameSizeHeaderLength(const QByteArray& pending);

inline constexpr int kBlockDataBytes = 1024;              // data area of a block frame
inline constexpr int kBlockFrameBytes = kBlockDataBytes + 12;
inline constexpr std::uint32_t kMaxPacketBytes = 16u << 20;  // bytes of data in one packet

// A spoilt acknowledgement, for testing how the host copes.
enum class AckFault {
    None,
    BadStatus,  // blocks: status 01 00 (sum fitting); packets: result byte 01. The unit is not stored.
    BadSum,     // blocks: sum bytes off by one. Packets carry no sum: their reply stays good.
    WrongEcho,  // blocks: echoed block number one higher (sum fitting); packets: head 1B 1C 27
    Short,      // only shortBytes bytes of the reply
    Long,       // one byte EE appended to the reply
    Doubled,    // the reply sent twice, back to back
    Split,      // splitAt bytes, a pause of splitGapMs, then the rest
    NoReply,    // the unit is taken and stored, nothing is sent
    Drop,       // the unit is taken and stored, then the connection is closed without a reply
};
const char* ackFaultName(AckFault fault);

// Fault switches of the transfers; they hold until changed. Sizes in bytes, times in milliseconds.
struct TransferFaults {
    AckFault fault = AckFault::None;
    int atUnit = -1;           // block or packet of the current transfer that gets the fault (0 = first); -1: every one
    int shortBytes = 11;       // Short
    int splitAt = 6;           // Split: bytes of the first piece
    int splitGapMs = 100;      // Split
    bool refuseStart = false;  // do "download" and setval "file_info" answered "NO" instead of "OK"
    bool longStart = false;    // one byte 00 more after the start answer ("OK" 00 for a block transfer)
};

// Why the printer refuses a unit. Block frames carry the code as status (low byte first), packets as
// their result byte.
enum class UnitRefusal : std::uint8_t {
    None = 0,
    BadCheck = 1,     // block: frame sum wrong; packet: CRC-32 of the data wrong
    OutOfOrder = 2,   // block number or packet offset is not the next one expected
    TooLong = 3,      // block count above 1024; packet longer than "pack_length"
    PastEnd = 4,      // packet: data beyond the announced length
    NotExpected = 5,  // no transfer announced (or it has ended)
};

// One file as the printer received it.
struct ReceivedFile {
    enum class Mode { Blocks, Packets };
    enum class State {
        Receiving,  // more units may come
        Complete,   // blocks: a block shorter than 1024 bytes came, or the next command or the end of the
                    // connection closed the transfer with no unit refused; packets: the announced length
        Abandoned,  // ended before it was complete, or a unit was refused
    };
    Mode mode = Mode::Blocks;
    State state = State::Receiving;
    QByteArray type;                // "bitmaps", "labels", "autoform", "fonts", ...
    QByteArray name;                // as announced (framed packets: lower-cased by the host)
    qint64 announcedSize = -1;      // bytes, from "file_info"; -1 for block transfers, which announce none
    QByteArray data;                // the accepted units' data, in order
    int unitsAccepted = 0;
    int unitsRefused = 0;
    QList<QByteArray> notes;        // refusals and oddities, one line each
};

// What the simulator sends back for one unit taken by the transfers.
struct TransferReply {
    bool taken = false;               // false: the unit is not a transfer's; the store answers it
    std::optional<QByteArray> bytes;  // nullopt: say nothing
    ReplyTiming timing;               // split of the reply
    bool drop = false;                // close the connection without sending anything
};

// The transfers of one simulated printer: a generation-2 printer (V10) takes do "download" <type> <name>
// and answers "OK", then takes block frames; a generation-1 printer (V20) takes setval "file_info"
// "len:<size>;type:<type>;name:<name>;" and answers "OK" and a byte 00, then takes "file" packets whose
// data length is at most its "pack_length" value (1024 when that is not 4 bytes or is 0). Packet replies
// carry in bytes 3 .. 6 the number of bytes received so far (u32 little-endian). A file received whole is
// then stored: its name joins the list of its type (sim_stored_files.h). Not thread-safe: the simulator
// guards it.
class TransferReceiver {
public:
    TransferFaults faults;

    // Handles one unit under the simulator's lock. Every command that is not part of the open transfer
    // closes it.
    TransferReply handle(const Unit& unit, ModelStore& store);
    // The connection ended: an open transfer ends with it.
    void connectionClosed();

    // Every transfer in the order it was announced, the current one last.
    const QList<ReceivedFile>& files() const { return files_; }
    // The latest transfer of that name.
    std::optional<ReceivedFile> file(const QByteArray& name) const;
    void clear()
    {
        files_.clear();
        listedUpTo_ = 0;
    }

private:
    TransferReply startBlocks(const Unit& unit);
    TransferReply startPackets(const Unit& unit);
    TransferReply takeBlock(const Unit& unit);
    TransferReply takePacket(const Unit& unit, ModelStore& store);
    void closeOpen();
    ReceivedFile* open();
    // The fault for the unit with this index in its transfer, or None.
    AckFault faultFor(int index) const;
    TransferReply spoil(QByteArray reply, AckFault fault, bool block) const;
    TransferReply dispatch(const Unit& unit, ModelStore& store);
    // Adds the names of the files that ended whole since the last call to their lists.
    void storeEndedFiles(ModelStore& store);

    QList<ReceivedFile> files_;
    qsizetype listedUpTo_ = 0;  // files_ before this index have been looked at by storeEndedFiles
};

}  // namespace sim
