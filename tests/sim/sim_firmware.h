// Printer side of the firmware transfers: the V10 raw stream with its header handshake, OTA packets with the notice and restart, the DFU head, body and status byte.
#pragma once

#include "sim_keys.h"
#include "sim_parser.h"
#include "sim_transfer.h"

#include <QByteArray>
#include <QList>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace sim {

class ModelStore;

// What the stream decoder must know between units of one connection: bytes that belong to a firmware
// image are taken by length, never read as commands, whatever they hold.
struct FirmwareClaimState {
    bool rawHeaderDue = false;   // do "update_firmware" came: its name and size follow
    qint64 rawDataLeft = 0;      // bytes of the raw image still to come
    bool endMarkDue = false;     // "^END" may follow (after a raw image or OTA packets)
    bool dfuHeadDue = false;     // do "dfu" came: the 76-byte head follows
    qint64 dfuBodyLeft = 0;      // bytes of the DFU body still to come
};

// Binary units of the firmware transfers, looked for before those of the file transfers:
//  "fw_header": "<name>,<size>," after do "update_firmware";
//  "fw_data":   bytes of the raw image (any length up to what is still due);
//  "fw_end":    the 4 bytes "^END";
//  "dfu_head":  76 bytes after do "dfu"; "dfu_body": bytes of the body the head announced;
//  "ota_notice": do "ota" with no packet head behind it (the bytes after it start a new command or
//               nothing has come yet).
std::vector<BinaryClaim> firmwareClaims(const std::shared_ptr<FirmwareClaimState>& state);

enum class FirmwareProcedure { RawStream, OtaPackets, Dfu };
const char* firmwareProcedureName(FirmwareProcedure procedure);

// One firmware image as the printer received it.
struct ReceivedImage {
    FirmwareProcedure procedure = FirmwareProcedure::RawStream;
    QByteArray name;                // raw stream: from the header
    qint64 announcedSize = -1;      // raw stream: header; DFU: head length; OTA: not announced (-1)
    QByteArray dfuHead;             // the 76 bytes as received
    QByteArray data;                // raw stream and DFU: every byte of the body; OTA: accepted packets' data
    int packetsAccepted = 0;
    int packetsRefused = 0;
    bool endMarkSeen = false;       // "^END" came after the data
    bool complete = false;          // all announced bytes came (OTA: the last packet was accepted)
    std::optional<std::uint8_t> status;  // DFU: the status byte sent back
    QList<QByteArray> notes;        // refusals and oddities, one line each
};

// Fault switches of the firmware transfers; they hold until changed. Times in milliseconds.
struct FirmwareFaults {
    bool refuseStart = false;       // raw: header answered "NO"; DFU: no answer to the head; OTA: every
                                    // packet refused
    int refusePacket = -1;          // OTA: packet index (in the image) whose acknowledgement is refused ...
    int refuseTimes = 0;            // ... this many times before it is accepted (-1: always)
    int lastAckDelayMs = 0;         // OTA: the last packet's acknowledgement comes this late
    qint64 otaImageSize = -1;       // OTA: bytes of the image; the packet that completes it is the last
    bool silentStatus = false;      // DFU: no status byte after the body
    int forcedStatus = -1;          // DFU: send this status byte instead of the checks' result
    int headReply = 0x00;           // DFU: the byte answering the head
    qint64 dropAfterBytes = -1;     // close the connection once the image holds this many bytes
    int readPauseMs = 0;            // slow reader: pause after each receive of at most readChunkBytes
    int readChunkBytes = 1024;
    int restartRefuseMs = 0;        // OTA notice: the printer restarts and refuses connections this long
    // Spoilt answers, each for one answer of an image; answers count from 0 per image: the raw stream's
    // header answer is 0; OTA and V20 packets: one per packet sent (refused ones too); DFU and the
    // environment block: the head's answer 0, the status 1. -1: none.
    int doubleAnswer = -1;          // this answer is sent twice, back to back
    int extraByteAnswer = -1;       // one byte 00 more behind this answer
    int lateAnswer = -1;            // this answer comes lateMs late ...
    int lateMs = 0;                 // ... or, when negative, never
};

// What the printer does with firmware units; not thread-safe (the simulator guards it).
class FirmwareReceiver {
public:
    FirmwareFaults faults;

    // Handles one unit; not taken when it belongs to no firmware transfer. `nowMs` is the simulator's clock.
    TransferReply handle(const Unit& unit, ModelStore& store, qint64 nowMs);
    void connectionClosed();
    // While the simulated restart lasts the listener is down.
    bool restarting(qint64 nowMs) const { return nowMs < restartUntilMs_; }
    // True after the notice, until an image has been received whole.
    bool inUpdateMode() const { return updateMode_; }
    int noticesReceived() const { return notices_; }

    const QList<ReceivedImage>& images() const { return images_; }
    std::optional<ReceivedImage> lastImage() const
    {
        return images_.isEmpty() ? std::nullopt : std::optional<ReceivedImage>(images_.last());
    }
    void clear()
    {
        images_.clear();
        open_ = -1;
    }

private:
    ReceivedImage* open();
    ReceivedImage& start(FirmwareProcedure procedure);
    TransferReply takeData(const Unit& unit);
    TransferReply takePacket(const Unit& unit, ModelStore& store);
    TransferReply finishDfu(ReceivedImage& image);
    // The next answer of the open image, spoilt as the fault switches say.
    QByteArray nextAnswer(QByteArray bytes, ReplyTiming& timing);

    QList<ReceivedImage> images_;
    int open_ = -1;  // index of the image being received, -1 for none
    bool updateMode_ = false;
    int notices_ = 0;
    qint64 restartUntilMs_ = 0;
    int refusalsOfPacket_ = 0;  // refusals given so far to faults.refusePacket
    int answersGiven_ = 0;      // answers of the open image so far
};

}  // namespace sim
