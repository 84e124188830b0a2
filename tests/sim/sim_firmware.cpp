// Printer side of the firmware transfers: the V10 raw stream with its header handshake, OTA packets with the notice and restart, the DFU head, body and status byte.
#include "sim_firmware.h"

#include "sim_store.h"

#include "core/checksums.h"

#include <algorithm>

namespace sim {
namespace {

// Three fields of the head are read: the body's CRC-32 at byte 0, its length at byte 4 and the
// image type at byte 8. The rest is only kept in the image.
constexpr int kDfuHeadBytes = 76;
constexpr int kPacketHeadFields = 12;    // offset, length, CRC-32
constexpr std::uint8_t kEnvImageType = 5;
// An environment image must be exactly this long. Its first 4 bytes hold the CRC-32 of the 65532
// bytes after them.
constexpr qint64 kEnvImageBytes = 65536;

// Status bytes after a DFU body (0 = accepted).
constexpr std::uint8_t kStatusAccepted = 0;
constexpr std::uint8_t kStatusBadCrc = 1;
constexpr std::uint8_t kStatusBadLength = 2;
constexpr std::uint8_t kStatusBadEnvCrc = 3;

// The command is built on first use, because commandPrefix() comes from another source file and a
// global here could be initialised before what it depends on.
const QByteArray& updateFirmwareCommand()
{
    static const QByteArray c = commandPrefix() + "do \"update_firmware\"\r\n";
    return c;
}
const QByteArray& dfuCommand()
{
    static const QByteArray c = commandPrefix() + "do \"dfu\"\r\n";
    return c;
}
const QByteArray& otaCommand()
{
    static const QByteArray c = commandPrefix() + "do \"ota\"\r\n";
    return c;
}
const QByteArray kEndMark("^END", 4);

// Reads four bytes with the lowest first: 78 56 34 12 gives 0x12345678. The cast to an unsigned
// byte matters, since a plain char from 0x80 up may be negative and would spill ones into the
// higher bytes. The caller makes sure that four bytes are there.
std::uint32_t le32(const char* p)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<std::uint8_t>(p[i]);
    return v;
}

// Overwrites four bytes in place, lowest first; the array must already reach at + 4.
void putLe32(QByteArray& bytes, int at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Bytes of a running image: as many as are pending, at most what is still due.
qsizetype takeDue(const QByteArray& pending, qint64& left)
{
    // With 1500 bytes pending and 1000 due this takes 1000 and leaves 500 for the next unit. The
    // count goes down at once, so the caller has to consume exactly the bytes returned here.
    const qsizetype n = static_cast<qsizetype>(std::min<qint64>(pending.size(), left));
    left -= n;
    return n;
}

// The name and size after do "update_firmware": "<name>,<size>,". nullopt when malformed.
std::optional<std::pair<QByteArray, qint64>> parseRawHeader(const QByteArray& unit)
{
    const qsizetype first = unit.indexOf(',');
    if (first < 0 || !unit.endsWith(','))
        return std::nullopt;
    // In "fw.bin,1024," the first comma is at 6 and the size is 12, so 12 - 6 - 2 = 4 digits are
    // taken from position 7. A name with a comma of its own fails, because the rest of the name
    // lands in the digits.
    const QByteArray digits = unit.mid(first + 1, unit.size() - first - 2);
    bool ok = false;
    const qint64 size = digits.toLongLong(&ok);
    if (!ok || size < 0 || digits.isEmpty())
        return std::nullopt;
    return std::make_pair(unit.left(first), size);
}

}  // namespace

// Each claim looks at the pending bytes and returns the length of its unit, 0 when the bytes are
// not its own, or -1 when more must arrive first. The claims share one state, which they change
// while they look: a command sets a flag, the header or head turns it into a byte count, and the
// data claims count that down. The data claims come first in the list so that image bytes
// resembling a command or an end mark stay data. Each connection needs its own state.
std::vector<BinaryClaim> firmwareClaims(const std::shared_ptr<FirmwareClaimState>& state)
{
    std::vector<BinaryClaim> claims;
    claims.push_back({.name = "fw_data", .length = [state](const QByteArray& pending) -> qsizetype {
                          if (state->rawDataLeft <= 0)
                              return 0;
                          const qsizetype n = takeDue(pending, state->rawDataLeft);
                          // The end mark is only looked for once the last data byte is taken, so a
                          // "^END" inside the image does not count.
                          if (state->rawDataLeft == 0)
                              state->endMarkDue = true;
                          return n;
                      }});
    claims.push_back({.name = "dfu_body", .length = [state](const QByteArray& pending) -> qsizetype {
                          return state->dfuBodyLeft > 0 ? takeDue(pending, state->dfuBodyLeft) : 0;
                      }});
    claims.push_back({.name = "dfu_head", .length = [state](const QByteArray& pending) -> qsizetype {
                          if (!state->dfuHeadDue)
                              return 0;
                          // This also happens when the dfu command itself is looked at a second
                          // time; the notice claim further down then sets the flag again.
                          if (pending.startsWith(commandPrefix())) {
                              state->dfuHeadDue = false;  // a command instead of the head
                              return 0;
                          }
                          if (pending.size() < kDfuHeadBytes)
                              return -1;
                          state->dfuHeadDue = false;
                          // The body length is taken from the head here, before the receiver sees
                          // the unit, because body bytes may already be waiting behind it. Bytes
                          // 00 04 00 00 at offset 4 announce 1024.
                          state->dfuBodyLeft = le32(pending.constData() + 4);
                          return kDfuHeadBytes;
                      }});
    claims.push_back({.name = "fw_header", .length = [state](const QByteArray& pending) -> qsizetype {
                          if (!state->rawHeaderDue)
                              return 0;
                          const qsizetype length = nameSizeHeaderLength(pending);
                          if (length < 0)
                              return -1;
                          // The flag goes down whether or not a header was found, so bytes that
                          // are no header are tried only once and then left to the other claims.
                          state->rawHeaderDue = false;
                          if (length == 0)
                              return 0;
                          const auto header = parseRawHeader(pending.left(length));
                          if (header)
                              state->rawDataLeft = header->second;
                          // An image of size 0 has no data unit that could raise this flag, so the
                          // header does it. A malformed header leaves it down.
                          state->endMarkDue = header && header->second == 0;
                          return length;
                      }});
    claims.push_back({.name = "fw_end", .length = [state](const QByteArray& pending) -> qsizetype {
                          if (!state->endMarkDue || pending.isEmpty() || pending[0] != '^')
                              return 0;
                          // A lone "^E" could still become the mark, so the decoder waits; "^X"
                          // cannot, and is released at once.
                          if (pending.size() < kEndMark.size())
                              return kEndMark.startsWith(pending) ? -1 : 0;
                          if (!pending.startsWith(kEndMark))
                              return 0;
                          state->endMarkDue = false;
                          return kEndMark.size();
                      }});
    // Apart from claiming the notice, this one watches for the two commands that announce binary
    // data. It raises their flags but returns 0, so the command still reaches the receiver as a
    // text unit.
    claims.push_back({.name = "ota_notice", .length = [state](const QByteArray& pending) -> qsizetype {
                          // Text commands that announce what follows are left to the text decoder.
                          if (pending.startsWith(updateFirmwareCommand()))
                              state->rawHeaderDue = true;
                          if (pending.startsWith(dfuCommand()))
                              state->dfuHeadDue = true;
                          if (!pending.startsWith(otaCommand()))
                              return 0;
                          // At most one prefix length is looked at behind the command. Nothing, a
                          // part of a prefix or a whole one means a notice; anything else is the
                          // start of a packet head.
                          const QByteArray rest = pending.mid(otaCommand().size(), commandPrefix().size());
                          const bool commandFollows = rest.isEmpty() || commandPrefix().startsWith(rest);
                          if (commandFollows)
                              return otaCommand().size();
                          state->endMarkDue = true;  // a packet: the file transfers' claim takes it
                          return 0;
                      }});
    return claims;
}

const char* firmwareProcedureName(FirmwareProcedure procedure)
{
    switch (procedure) {
    case FirmwareProcedure::RawStream: return "raw stream";
    case FirmwareProcedure::OtaPackets: return "OTA packets";
    case FirmwareProcedure::Dfu: return "DFU";
    }
    return "?";
}

// Gives null when no image is being received, which is normal after a refusal, a finished DFU body
// or a closed connection. The pointer goes into the list and is invalid once another image is
// appended.
ReceivedImage* FirmwareReceiver::open()
{
    return open_ >= 0 && open_ < images_.size() ? &images_[open_] : nullptr;
}

// Opens a new image and restarts the per-image counters, so the answer and refusal switches count
// afresh. An image still open stays in the list as it was, without a note.
ReceivedImage& FirmwareReceiver::start(FirmwareProcedure procedure)
{
    ReceivedImage image;
    image.procedure = procedure;
    images_.append(image);
    open_ = static_cast<int>(images_.size() - 1);
    refusalsOfPacket_ = 0;
    answersGiven_ = 0;
    return images_.last();
}

// Every answer that the spoiling switches may touch has to pass here exactly once, because the
// call itself advances the answer number. An answer held back still uses up its number. With both
// switches on the same answer, the extra byte is added first and then doubled along with the rest.
QByteArray FirmwareReceiver::nextAnswer(QByteArray bytes, ReplyTiming& timing)
{
    const int index = answersGiven_++;
    if (index == faults.extraByteAnswer)
        bytes.append('\0');
    if (index == faults.doubleAnswer)
        bytes = bytes + bytes;
    if (index == faults.lateAnswer && faults.lateMs < 0)
        return QByteArray();  // the printer keeps this answer to itself
    if (index == faults.lateAnswer)
        timing.delayMs += faults.lateMs;
    return bytes;
}

// The unfinished image stays in the list for inspection. An OTA packet on the next connection
// therefore starts a new image, and is refused as out of order unless its offset is 0.
void FirmwareReceiver::connectionClosed()
{
    if (ReceivedImage* image = open(); image != nullptr && !image->complete)
        image->notes.append("connection ended before the image was complete");
    open_ = -1;
}

// Checks the body in a fixed order, length, body CRC and then the environment image's own CRC, and
// the first failure decides the status. A forced status replaces the result, but notes already
// made remain. The image counts as complete even when a check fails, because complete only says
// that the bytes came.
TransferReply FirmwareReceiver::finishDfu(ReceivedImage& image)
{
    image.complete = true;
    const auto head = image.dfuHead;
    std::uint8_t status = kStatusAccepted;
    const std::uint32_t crc = le32(head.constData());
    const std::uint8_t type = static_cast<std::uint8_t>(head[8]);
    if (image.data.size() != image.announcedSize) {
        status = kStatusBadLength;
    } else if (StdCrc32(0, image.data) != crc) {
        status = kStatusBadCrc;
        image.notes.append("body CRC-32 does not match the head");
    } else if (type == kEnvImageType &&
               (image.data.size() != kEnvImageBytes ||
                le32(image.data.constData()) != StdCrc32(0, image.data.constData() + 4, kEnvImageBytes - 4))) {
        status = kStatusBadEnvCrc;
        image.notes.append("environment image CRC-32 wrong");
    }
    if (faults.forcedStatus >= 0)
        status = static_cast<std::uint8_t>(faults.forcedStatus);
    // Closed before the silent case returns, so that a withheld status byte does not leave the
    // image open. The image's status then stays empty.
    open_ = -1;
    TransferReply reply;
    reply.taken = true;
    if (faults.silentStatus)
        return reply;
    image.status = status;
    reply.bytes = nextAnswer(QByteArray(1, static_cast<char>(status)), reply.timing);
    return reply;
}

// Collects the pieces of a raw image or a DFU body, which come in whatever sizes the connection
// delivers.
TransferReply FirmwareReceiver::takeData(const Unit& unit)
{
    TransferReply reply;
    reply.taken = true;
    ReceivedImage* image = open();
    // After a refused start the claims still count the announced bytes, so data sent anyway
    // arrives here and is swallowed instead of being read as commands.
    if (image == nullptr)
        return reply;
    image->data.append(unit.raw);
    if (faults.dropAfterBytes >= 0 && image->data.size() >= faults.dropAfterBytes) {
        image->notes.append("connection dropped by a fault switch");
        reply.drop = true;
        return reply;
    }
    // The last piece of a DFU body triggers the status byte. A raw image is only marked complete
    // and gets no answer after its data.
    if (image->procedure == FirmwareProcedure::Dfu && image->data.size() >= image->announcedSize)
        return finishDfu(*image);
    if (image->procedure == FirmwareProcedure::RawStream && image->data.size() >= image->announcedSize)
        image->complete = true;
    return reply;
}

// Handles one OTA packet: the command text, then offset, length and CRC-32 as three little-endian
// words, then the data. Only an accepted packet adds to the image, so the size of the collected
// data is also the offset due next.
TransferReply FirmwareReceiver::takePacket(const Unit& unit, ModelStore& store)
{
    const QByteArray& raw = unit.raw;
    const int at = static_cast<int>(otaCommand().size());
    const std::uint32_t offset = le32(raw.constData() + at);
    const std::uint32_t length = le32(raw.constData() + at + 4);
    const std::uint32_t crc = le32(raw.constData() + at + 8);
    const QByteArray data = raw.mid(at + kPacketHeadFields);
    // Offset 0 always opens a new image, so a sender that begins again does not append to the
    // earlier attempt.
    ReceivedImage* image = open();
    if (image == nullptr || image->procedure != FirmwareProcedure::OtaPackets || offset == 0)
        image = &start(FirmwareProcedure::OtaPackets);
    const std::optional<QByteArray> packLength = store.word("pack_length");
    // The store's word is used only when it has exactly 4 bytes and is not zero: 00 08 00 00
    // allows 2048 bytes. Otherwise the limit is 1024.
    const std::uint32_t named = packLength && packLength->size() == 4 ? le32(packLength->constData()) : 0;
    const std::uint32_t limit = named != 0 ? named : 1024;

    // The first check that fails chooses the refusal code. The fault switch comes last, so it hits
    // only packets that would otherwise be accepted.
    UnitRefusal refusal = UnitRefusal::None;
    QByteArray note;
    if (faults.refuseStart) {
        refusal = UnitRefusal::NotExpected;
        note = "packet refused: no update possible";
    } else if (crc != Crc32(data, 0, data.size()).value_or(0)) {
        refusal = UnitRefusal::BadCheck;
        note = "packet at " + QByteArray::number(offset) + ": CRC-32 wrong";
    } else if (offset != static_cast<std::uint32_t>(image->data.size())) {
        refusal = UnitRefusal::OutOfOrder;
        note = "packet at " + QByteArray::number(offset) + " where " + QByteArray::number(image->data.size()) + " was due";
    } else if (length > limit) {
        refusal = UnitRefusal::TooLong;
        note = "packet of " + QByteArray::number(length) + " bytes, pack_length " + QByteArray::number(limit);
    } else if (image->packetsAccepted == faults.refusePacket &&
               (faults.refuseTimes < 0 || refusalsOfPacket_ < faults.refuseTimes)) {
        ++refusalsOfPacket_;
        refusal = UnitRefusal::BadCheck;
        note = "packet at " + QByteArray::number(offset) + " refused by a fault switch";
    }
    const bool first = image->packetsAccepted == 0 && image->packetsRefused == 0;
    TransferReply reply;
    reply.taken = true;
    bool last = false;
    if (refusal == UnitRefusal::None) {
        // No packet names the image size, so a packet smaller than the average so far is taken as
        // the last: after three of 1024 bytes, 3072 / 3 = 1024, and one of 500 ends the image.
        // This must be worked out before the data is appended. An image made of equal packets is
        // completed by otaImageSize or by "^END" instead.
        const bool shortPacket = !first && !image->data.isEmpty() && image->packetsAccepted > 0 &&
                                 data.size() < image->data.size() / image->packetsAccepted;
        image->data.append(data);
        ++image->packetsAccepted;
        last = faults.otaImageSize >= 0 ? image->data.size() >= faults.otaImageSize : shortPacket;
        if (last) {
            image->complete = true;
            updateMode_ = false;  // the printer restarts into the new firmware
        }
    } else {
        ++image->packetsRefused;
        image->notes.append(note);
    }
    // The length is given because the zero bytes would otherwise end the text. Bytes 3 to 6 carry
    // the total accepted so far, and byte 7 the refusal code. After two packets of 1024 bytes the
    // total is 2048, sent as 00 08 00 00; a refused packet leaves it unchanged, which tells the
    // sender where to go on.
    QByteArray ack("\x1b\x1c&\0\0\0\0\0", 8);
    putLe32(ack, 3, static_cast<std::uint32_t>(image->data.size()));
    ack[7] = static_cast<char>(refusal);
    // The packet is already counted at this point, so the image holds data that the sender never
    // saw acknowledged.
    if (faults.dropAfterBytes >= 0 && image->data.size() >= faults.dropAfterBytes) {
        image->notes.append("connection dropped by a fault switch");
        reply.drop = true;
        return reply;
    }
    // Set before nextAnswer, which adds its own delay on top; the other way round this would
    // overwrite it.
    if (last)
        reply.timing.delayMs = faults.lastAckDelayMs;
    reply.bytes = nextAnswer(ack, reply.timing);
    return reply;
}

// Takes the units by the names that firmwareClaims gives them and passes each to its procedure. A
// reply that is taken but has no bytes means the unit was understood and nothing is sent. An
// untaken reply leaves the unit to other handlers, which is why all other text commands fall
// through.
TransferReply FirmwareReceiver::handle(const Unit& unit, ModelStore& store, qint64 nowMs)
{
    TransferReply reply;
    reply.taken = true;
    if (unit.kind == UnitKind::Text && unit.verb == "do" && unit.words.value(0) == "update_firmware")
        return reply;  // the name and size follow; the answer comes after them
    if (unit.kind == UnitKind::Text && unit.verb == "do" && unit.words.value(0) == "dfu")
        return reply;  // the head follows; nothing is answered here
    if (unit.kind != UnitKind::Binary)
        return TransferReply{};
    if (unit.verb == "fw_header") {
        ReceivedImage& image = start(FirmwareProcedure::RawStream);
        const auto header = parseRawHeader(unit.raw);
        if (!header) {
            // Only the first 64 bytes go into the note. This "NO" does not pass through
            // nextAnswer, so the answer switches leave it alone.
            image.notes.append("malformed header: " + unit.raw.left(64));
            reply.bytes = QByteArray("NO");
            open_ = -1;
            return reply;
        }
        image.name = header->first;
        image.announcedSize = header->second;
        image.complete = header->second == 0;
        reply.bytes = nextAnswer(faults.refuseStart ? QByteArray("NO") : QByteArray("OK\r\n"), reply.timing);
        if (faults.refuseStart)
            open_ = -1;
        return reply;
    }
    if (unit.verb == "fw_data" || unit.verb == "dfu_body")
        return takeData(unit);
    if (unit.verb == "fw_end") {
        // The mark completes an OTA image, whose size was never announced. For a raw image it is
        // only recorded, since the byte count decides there.
        if (ReceivedImage* image = open()) {
            image->endMarkSeen = true;
            if (image->procedure == FirmwareProcedure::OtaPackets)
                image->complete = true;
        } else if (!images_.isEmpty()) {
            images_.last().endMarkSeen = true;
        }
        return reply;
    }
    if (unit.verb == "dfu_head") {
        ReceivedImage& image = start(FirmwareProcedure::Dfu);
        image.dfuHead = unit.raw;
        image.announcedSize = le32(unit.raw.constData() + 4);
        if (faults.refuseStart) {
            open_ = -1;
            return reply;
        }
        // The head's answer is taken before the status so that they get numbers 0 and 1, also when
        // the body is empty and both leave in one reply.
        reply.bytes = nextAnswer(QByteArray(1, static_cast<char>(faults.headReply)), reply.timing);
        if (image.announcedSize == 0) {
            // An empty body: the status follows the head's answer.
            TransferReply status = finishDfu(image);
            if (status.bytes)
                reply.bytes->append(*status.bytes);
            reply.timing.delayMs += status.timing.delayMs;
        }
        return reply;
    }
    if (unit.verb == "ota_notice") {
        ++notices_;
        // Only the first notice causes a restart; a repeated one is counted and gets no answer.
        if (updateMode_)
            return reply;  // ready for the packets
        updateMode_ = true;
        // With a restart time of 0 the connection still drops, but restarting() is false at once
        // and a new connection can follow immediately.
        restartUntilMs_ = nowMs + faults.restartRefuseMs;
        reply.drop = true;  // the printer restarts into its update mode
        return reply;
    }
    if (unit.verb == "packet" && unit.raw.startsWith(otaCommand()))
        return takePacket(unit, store);
    return TransferReply{};
}

}  // namespace sim
