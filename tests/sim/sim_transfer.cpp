// Printer side of the block and framed-packet file transfers: announcements, frame checks, acknowledgements, received files.
#include "sim_transfer.h"

#include "sim_frames.h"
#include "sim_stored_files.h"

#include "sim_store.h"

#include "core/checksums.h"

#include <cstring>
#include <memory>

namespace sim {
namespace {

// Plays the printer's end of a file transfer. The claim functions let the stream parser cut frames
// out by length: 0 means not a frame, -1 wait for more bytes, a positive number the whole length.
// Finished units reach handle(), where an announcement opens a file, a frame is checked and
// stored, and another command closes the open file. Both frame paths settle a refusal, update the
// last entry of files_, build the acknowledgement and pass it through spoil() for the fault
// switches. Completed names then go to the store. A frame that arrives before its announcement is
// refused.
constexpr std::uint8_t kBlockMagic[4] = {0xDD, 0xCC, 0xBB, 0xAA};
constexpr int kPacketHeadFields = 12;  // offset, length, CRC-32

// Reads four bytes, which must exist, from the highest down: 78 56 34 12 gives 0x12345678. The
// cast to an unsigned byte matters where char is signed, as FF would otherwise be widened to
// FFFFFFFF and spoil the upper bits.
std::uint32_t le32(const char* p)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<std::uint8_t>(p[i]);
    return v;
}

std::uint16_t le16(const char* p)
{
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(p[0]) | (static_cast<std::uint8_t>(p[1]) << 8));
}

// Overwrites bytes in place, low byte first, and does not grow the array: the caller must have
// made at + 2 bytes beforehand. putLe32 needs at + 4 in the same way.
void putLe16(QByteArray& bytes, int at, std::uint16_t v)
{
    bytes[at] = static_cast<char>(v & 0xFF);
    bytes[at + 1] = static_cast<char>(v >> 8);
}

void putLe32(QByteArray& bytes, int at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// 16-bit sum of the first `count` bytes.
std::uint16_t sum16(const QByteArray& bytes, int count)
{
    std::uint32_t sum = 0;
    for (int i = 0; i < count; ++i)
        sum += static_cast<std::uint8_t>(bytes[i]);
    // The sum wraps at 65536. The reply to a good block 0 sums DD CC BB AA and six zeros to 782 =
    // 0x030E, so it ends in 0E 03.
    return static_cast<std::uint16_t>(sum & 0xFFFF);
}

// Index 0 is the "file" command and any other index "ota". packetLength tries both, while
// takePacket accepts index 0 alone.
const QByteArray& packetCommand(int which)
{
    static const QByteArray file = commandPrefix() + "do \"file\"\r\n";
    static const QByteArray ota = commandPrefix() + "do \"ota\"\r\n";
    return which == 0 ? file : ota;
}

// These prefixes stop after the blank before the file name, so they match whatever name follows.
const QList<QByteArray>& screenDownloadCommands()
{
    static const QList<QByteArray> commands{commandPrefix() + "do \"download\" \"lcd_firmware\" ",
                                            commandPrefix() + "do \"download\" \"lcd_resources\" "};
    return commands;
}

// Compares as much of the magic as has arrived: DD CC gives -1, DD CD gives 0. Once four bytes
// match, the fixed frame size is the answer even if the rest is still on its way.
qsizetype blockLength(const QByteArray& pending)
{
    const int n = static_cast<int>(std::min<qsizetype>(4, pending.size()));
    if (std::memcmp(pending.constData(), kBlockMagic, static_cast<std::size_t>(n)) != 0)
        return 0;
    return n < 4 ? -1 : kBlockFrameBytes;
}

qsizetype packetLength(const QByteArray& pending)
{
    bool couldBe = false;
    for (int which = 0; which < 2; ++which) {
        const QByteArray& command = packetCommand(which);
        if (pending.size() < command.size()) {
            // Too few bytes for the whole command, but they may be its beginning. The other
            // command is still tried before the answer becomes -1.
            couldBe = couldBe || command.startsWith(pending);
            continue;
        }
        if (!pending.startsWith(command))
            continue;
        // The data length sits in the second field of the head, so the size is unknown until the
        // 12 head bytes are in.
        if (pending.size() < command.size() + kPacketHeadFields)
            return -1;
        const std::uint32_t length = le32(pending.constData() + command.size() + 4);
        if (length > kMaxPacketBytes)
            return 0;
        // For "file" the command is 18 bytes long, so a packet of 100 data bytes measures 18 + 12
        // + 100 = 130.
        return command.size() + kPacketHeadFields + static_cast<qsizetype>(length);
    }
    return couldBe ? -1 : 0;
}

// "len:1234;type:fonts;name:myfont.ttf;" -> the three fields; false when one is missing or the length is
// not a decimal number.
bool parseFileInfo(const QByteArray& value, qint64& length, QByteArray& type, QByteArray& name)
{
    bool haveLength = false;
    bool haveType = false;
    bool haveName = false;
    for (const QByteArray& field : value.split(';')) {
        // Splitting at the first colon keeps later ones in the text: "name:a:b" gives "a:b". The
        // empty piece after the closing semicolon has no colon and is skipped. Fields may come in
        // any order, and a repeated one overwrites the earlier.
        const qsizetype colon = field.indexOf(':');
        if (colon < 0)
            continue;
        const QByteArray key = field.left(colon);
        const QByteArray text = field.mid(colon + 1);
        if (key == "len") {
            bool ok = false;
            length = text.toLongLong(&ok);
            haveLength = ok && length >= 0;
        } else if (key == "type") {
            type = text;
            haveType = true;
        } else if (key == "name") {
            name = text;
            haveName = true;
        }
    }
    return haveLength && haveType && haveName;
}

// The two letters without a zero byte. startPackets adds its own 00, and longStart puts one more
// behind either kind of start answer.
const QByteArray kStartOk("OK", 2);
const QByteArray kStartRefused("NO", 2);

}  // namespace

qsizetype nameSizeHeaderLength(const QByteArray& pending)
{
    constexpr qsizetype kSearchBytes = 512;  // "<name>,<size>," longer than this is not a header
    // In "s.img,3072," the commas are at 5 and 10, so the header is 11 bytes long.
    const qsizetype first = pending.indexOf(',');
    const qsizetype second = first < 0 ? -1 : pending.indexOf(',', first + 1);
    if (second >= 0 && second < kSearchBytes)
        return second + 1;
    // Waiting has two limits: the byte count, and a command prefix showing up, which means that no
    // header is coming. Without them the stream would be held back for a comma that may never
    // arrive.
    return pending.size() < kSearchBytes && !pending.contains(commandPrefix()) ? -1 : 0;
}

// The flag is made anew in each call and shared by the copies of the lambda, so two parsers need a
// call each to keep their streams apart.
std::vector<BinaryClaim> transferClaims()
{
    // A screen file announced with do "download" "lcd_firmware" or "lcd_resources" is followed by
    // "<name>,<size>," and then the blocks. The header ends at its second comma, wherever the reads
    // split the stream: a block that arrives in the same read as the header is still a block.
    auto headerDue = std::make_shared<bool>(false);
    auto screenHeader = [headerDue](const QByteArray& pending) -> qsizetype {
        for (const QByteArray& command : screenDownloadCommands()) {
            if (pending.startsWith(command)) {
                *headerDue = true;  // the command itself is left to the text decoder
                return 0;
            }
        }
        // Without a due header the bytes must be let go at once. Otherwise ordinary raw bytes
        // would get -1 from the search below and be held up.
        if (!*headerDue)
            return 0;
        if (pending.startsWith(commandPrefix())) {
            *headerDue = false;  // a command instead of the header
            return 0;
        }
        const qsizetype length = nameSizeHeaderLength(pending);
        // On -1 the flag stays set, because the same header is looked at again when more bytes
        // have come.
        if (length >= 0)
            *headerDue = false;  // taken, or not a header: left to the other decoders
        return length;
    };
    return {BinaryClaim{.name = "screen_header", .length = screenHeader},
            BinaryClaim{.name = "block", .length = &blockLength},
            BinaryClaim{.name = "packet", .length = &packetLength}};
}

const char* ackFaultName(AckFault fault)
{
    switch (fault) {
    case AckFault::None: return "none";
    case AckFault::BadStatus: return "bad status";
    case AckFault::BadSum: return "bad sum";
    case AckFault::WrongEcho: return "wrong echo";
    case AckFault::Short: return "short";
    case AckFault::Long: return "long";
    case AckFault::Doubled: return "doubled";
    case AckFault::Split: return "split";
    case AckFault::NoReply: return "no reply";
    case AckFault::Drop: return "drop";
    }
    // Reached only by a value outside the enum. The switch has no default label, so compilers can
    // warn when a new fault lacks a name.
    return "?";
}

std::optional<ReceivedFile> TransferReceiver::file(const QByteArray& name) const
{
    // Searched from the newest back, so a file sent twice under one name yields the later
    // transfer. The caller gets a copy.
    for (auto it = files_.crbegin(); it != files_.crend(); ++it) {
        if (it->name == name)
            return *it;
    }
    return std::nullopt;
}

// Looking at the last entry is enough, since both start methods close the open file before they
// append. The pointer goes into files_ and must not be kept across an append or clear().
ReceivedFile* TransferReceiver::open()
{
    if (files_.isEmpty() || files_.last().state != ReceivedFile::State::Receiving)
        return nullptr;
    return &files_.last();
}

// Does nothing when no file is open, so callers need not check. takePacket marks a file complete
// once its data reaches the announced size; what can still turn out whole here is a file announced
// with length 0 that got no packet.
void TransferReceiver::closeOpen()
{
    ReceivedFile* f = open();
    if (f == nullptr)
        return;
    // A block transfer announces no size: the printer takes its end as the end of the file.
    const bool whole = f->mode == ReceivedFile::Mode::Blocks ? f->unitsRefused == 0
                                                              : f->data.size() == f->announcedSize;
    f->state = whole ? ReceivedFile::State::Complete : ReceivedFile::State::Abandoned;
}

void TransferReceiver::connectionClosed() { closeOpen(); }

AckFault TransferReceiver::faultFor(int index) const
{
    // A negative atUnit hits every unit, also one outside a transfer, whose index is -1. With
    // atUnit 2 the third unit to arrive is hit; a repeat of it has index 3 and passes.
    if (faults.fault == AckFault::None || (faults.atUnit >= 0 && faults.atUnit != index))
        return AckFault::None;
    return faults.fault;
}

// The block flag selects the layout: 12 bytes for blocks (magic, number, status, sum), 8 for
// packets (three head bytes, byte count, result). The unit has been stored or refused by now, so
// these faults change nothing but what the host sees.
TransferReply TransferReceiver::spoil(QByteArray reply, AckFault fault, bool block) const
{
    TransferReply out;
    out.taken = true;
    switch (fault) {
    case AckFault::None:
    case AckFault::BadStatus:  // already in the reply
        break;
    case AckFault::BadSum:
        if (block)
            putLe16(reply, 10, static_cast<std::uint16_t>(le16(reply.constData() + 10) + 1));
        break;
    case AckFault::WrongEcho:
        if (block) {
            putLe32(reply, 4, le32(reply.constData() + 4) + 1);
            // The sum is made again to fit the false number, so that the host can catch the fault
            // by the echo alone.
            putLe16(reply, 10, sum16(reply, 10));
        } else {
            reply[2] = '\'';
        }
        break;
    // Truncating beyond the end leaves the reply as it is: the default of 11 takes the last byte
    // off a block reply but leaves the 8 bytes of a packet reply whole.
    case AckFault::Short: reply.truncate(std::max(0, faults.shortBytes)); break;
    case AckFault::Long: reply.append('\xEE'); break;
    case AckFault::Doubled: reply.append(QByteArray(reply)); break;
    case AckFault::Split:
        out.timing.splitAt = faults.splitAt;
        out.timing.splitGapMs = faults.splitGapMs;
        break;
    // Returns without setting bytes, which stands for silence. The unit still counts as taken, so
    // the store does not answer it instead.
    case AckFault::NoReply: return out;
    case AckFault::Drop: out.drop = true; return out;
    }
    out.bytes = reply;
    return out;
}

TransferReply TransferReceiver::startBlocks(const Unit& unit)
{
    // Done before the refusal too: a refused announcement also ends the transfer before it, and
    // the blocks that follow find no open file.
    closeOpen();
    TransferReply out;
    out.taken = true;
    if (faults.refuseStart) {
        out.bytes = kStartRefused;
        return out;
    }
    ReceivedFile f;
    f.mode = ReceivedFile::Mode::Blocks;
    if (isKeyDownloadStart(unit)) {
        describeKeyDownload(unit, f.type, f.name, f.announcedSize);
    } else if (unit.words.value(0) == "lcd_logo_download") {
        // do "lcd_logo_download" "<id>" <size>: a screen logo stored under its id
        f.type = "lcd_logo";
        f.name = unit.words.value(1);
        // The size is just recorded; closeOpen judges a block transfer by its refused units and
        // does not compare it.
        f.announcedSize = unit.words.value(2).toLongLong();
    } else {
        f.type = unit.words.value(1);
        f.name = unit.words.value(2);
    }
    files_.append(f);
    out.bytes = kStartOk;
    if (faults.longStart)
        out.bytes->append('\0');
    return out;
}

TransferReply TransferReceiver::startPackets(const Unit& unit)
{
    closeOpen();
    TransferReply out;
    out.taken = true;
    ReceivedFile f;
    f.mode = ReceivedFile::Mode::Packets;
    // The fields are parsed into a local entry, so a bad announcement leaves nothing in files_.
    if (faults.refuseStart || !parseFileInfo(unit.words.value(1), f.announcedSize, f.type, f.name)) {
        out.bytes = kStartRefused + QByteArray(1, '\0');
        return out;
    }
    files_.append(f);
    out.bytes = kStartOk + QByteArray(faults.longStart ? 2 : 1, '\0');
    return out;
}

TransferReply TransferReceiver::takeBlock(const Unit& unit)
{
    const QByteArray& raw = unit.raw;
    ReceivedFile* f = open();
    if (f != nullptr && f->mode != ReceivedFile::Mode::Blocks) {
        closeOpen();
        f = nullptr;
    }
    // Refused units count here as well, so the index follows arrivals, while the block number due
    // follows the accepted ones. A refused block can therefore be sent again under its old number.
    const int index = f != nullptr ? f->unitsAccepted + f->unitsRefused : -1;
    const std::uint32_t number = le32(raw.constData() + 4);
    const std::uint16_t count = le16(raw.constData() + 8);
    UnitRefusal refusal = UnitRefusal::None;
    QByteArray note;
    if (f == nullptr) {
        refusal = UnitRefusal::NotExpected;
        note = "block without a download announcement";
    } else if (count > kBlockDataBytes) {
        refusal = UnitRefusal::TooLong;
        note = "block count " + QByteArray::number(count) + " above " + QByteArray::number(kBlockDataBytes);
    } else if (le16(raw.constData() + 10 + kBlockDataBytes) != sum16(raw, 10 + count)) {
        refusal = UnitRefusal::BadCheck;
        note = "block " + QByteArray::number(number) + ": sum wrong";
    } else if (number != static_cast<std::uint32_t>(f->unitsAccepted)) {
        refusal = UnitRefusal::OutOfOrder;
        note = "block " + QByteArray::number(number) + " where " + QByteArray::number(f->unitsAccepted) + " was due";
    }
    // A BadStatus fault has to become a refusal before the file is touched, or data would be
    // stored that the host is told was refused.
    const AckFault fault = faultFor(index);
    if (refusal == UnitRefusal::None && fault == AckFault::BadStatus)
        refusal = UnitRefusal::BadCheck;
    if (f != nullptr) {
        if (refusal == UnitRefusal::None) {
            f->data.append(raw.constData() + 10, count);
            ++f->unitsAccepted;
            // The padding counts for nothing, but a host should send zeros there.
            for (int i = 10 + count; i < 10 + kBlockDataBytes; ++i) {
                if (raw[i] != 0) {
                    f->notes.append("block " + QByteArray::number(number) + ": padding not zero");
                    break;
                }
            }
            // A short block ends the file: 2500 bytes come as 1024, 1024 and 452. A file of 2048
            // bytes has no short block, and stays open until closeOpen.
            if (count < kBlockDataBytes)
                f->state = ReceivedFile::State::Complete;
        } else {
            ++f->unitsRefused;
            f->notes.append(note.isEmpty() ? QByteArray("block refused by a fault switch") : note);
        }
    }
    // The reply starts with the magic and number of the frame as received, so a refused block is
    // echoed with its own number, not the one due.
    QByteArray reply = raw.left(8);
    reply.append(QByteArray(4, '\0'));
    putLe16(reply, 8, static_cast<std::uint16_t>(refusal));
    putLe16(reply, 10, sum16(reply, 10));
    return spoil(reply, fault, true);
}

TransferReply TransferReceiver::takePacket(const Unit& unit, ModelStore& store)
{
    const QByteArray& raw = unit.raw;
    const bool file = raw.startsWith(packetCommand(0));
    // Returned untaken and before open(), so an "ota" packet leaves an open file transfer alone.
    if (!file)
        return TransferReply{};  // "ota" packets belong to the firmware transfers
    ReceivedFile* f = open();
    if (f != nullptr && f->mode != ReceivedFile::Mode::Packets) {
        closeOpen();
        f = nullptr;
    }
    const int at = static_cast<int>(packetCommand(0).size());
    const std::uint32_t offset = le32(raw.constData() + at);
    const std::uint32_t length = le32(raw.constData() + at + 4);
    const std::uint32_t crc = le32(raw.constData() + at + 8);
    const QByteArray data = raw.mid(at + kPacketHeadFields);
    const std::optional<QByteArray> packLength = store.word("pack_length");
    // The value is four binary bytes, low byte first: 00 08 00 00 means 2048. A missing word or
    // one of another size falls back like a zero.
    const std::uint32_t named = packLength && packLength->size() == 4 ? le32(packLength->constData()) : 0;
    const std::uint32_t limit = named != 0 ? named : 1024;  // a "pack_length" of 0 names no size: 1024
    const int index = f != nullptr ? f->unitsAccepted + f->unitsRefused : -1;

    UnitRefusal refusal = UnitRefusal::None;
    QByteArray note;
    if (f == nullptr) {
        refusal = UnitRefusal::NotExpected;
        note = "packet without a file_info announcement";
    } else if (crc != Crc32(data, 0, data.size()).value_or(0)) {
        refusal = UnitRefusal::BadCheck;
        note = "packet at " + QByteArray::number(offset) + ": CRC-32 wrong";
    } else if (offset != static_cast<std::uint32_t>(f->data.size())) {
        refusal = UnitRefusal::OutOfOrder;
        note = "packet at " + QByteArray::number(offset) + " where " + QByteArray::number(f->data.size()) + " was due";
    } else if (length > limit) {
        refusal = UnitRefusal::TooLong;
        note = "packet of " + QByteArray::number(length) + " bytes, pack_length " + QByteArray::number(limit);
    } else if (static_cast<qint64>(offset) + length > f->announcedSize) {
        refusal = UnitRefusal::PastEnd;
        note = "packet ends at " + QByteArray::number(qint64(offset) + length) + ", announced " +
               QByteArray::number(f->announcedSize);
    }
    const AckFault fault = faultFor(index);
    if (refusal == UnitRefusal::None && fault == AckFault::BadStatus)
        refusal = UnitRefusal::BadCheck;
    if (f != nullptr) {
        if (refusal == UnitRefusal::None) {
            f->data.append(data);
            ++f->unitsAccepted;
            if (f->data.size() == f->announcedSize)
                f->state = ReceivedFile::State::Complete;
        } else {
            ++f->unitsRefused;
            f->notes.append(note.isEmpty() ? QByteArray("packet refused by a fault switch") : note);
        }
    }
    // The length is given because the literal holds zero bytes, at which a plain C string would
    // end.
    QByteArray reply("\x1b\x1c&\0\0\0\0\0", 8);
    // Read after the packet was stored, so it is the offset due next: 2048 after two packets of
    // 1024. A refused packet leaves it unchanged.
    putLe32(reply, 3, f != nullptr ? static_cast<std::uint32_t>(f->data.size()) : 0);
    reply[7] = static_cast<char>(refusal);
    return spoil(reply, fault, false);
}

TransferReply TransferReceiver::handle(const Unit& unit, ModelStore& store)
{
    TransferReply reply = dispatch(unit, store);
    // Runs after each unit because a transfer may end through its last frame or through an
    // unrelated command. A file ended by connectionClosed, which has no store, is listed with the
    // next unit handled.
    storeEndedFiles(store);
    return reply;
}

void TransferReceiver::storeEndedFiles(ModelStore& store)
{
    for (; listedUpTo_ < files_.size(); ++listedUpTo_) {
        const ReceivedFile& f = files_[listedUpTo_];
        // Just the last file can still be receiving. Stopping without moving the index lets the
        // next call look at it again, while ended files are passed once and so listed once.
        if (f.state == ReceivedFile::State::Receiving)
            break;
        if (f.state == ReceivedFile::State::Complete && isStoredListWord(f.type))
            addStoredName(store, f.type, f.name);
    }
}

TransferReply TransferReceiver::dispatch(const Unit& unit, ModelStore& store)
{
    if (unit.kind == UnitKind::Binary) {
        if (unit.verb == "block")
            return takeBlock(unit);
        if (unit.verb == "packet")
            return takePacket(unit, store);
        // Other binary units, such as the screen file header between announcement and first block,
        // must not close the transfer.
        return TransferReply{};
    }
    if (unit.kind != UnitKind::Text && unit.kind != UnitKind::Key)
        return TransferReply{};
    const QByteArray first = unit.words.value(0);
    if (store.generation() == 2 && unit.kind == UnitKind::Text && unit.verb == "do" &&
        (first == "download" || first == "lcd_logo_download" || isKeyDownloadStart(unit)))
        return startBlocks(unit);
    if (store.generation() == 1 && unit.kind == UnitKind::Text && unit.verb == "setval" && first == "file_info") {
        // Stored before the announcement is judged, so the word keeps its new value even when the
        // start is refused.
        store.setWord(first, unit.words.value(1));
        return startPackets(unit);
    }
    closeOpen();  // any other command ends the transfer
    return TransferReply{};
}

}  // namespace sim
