// Printer side of the quick font-library download: "font_download_quick" and the 4108-byte packets with their acknowledgements.
#include "sim_fontlib.h"

#include <cstring>

namespace sim {
namespace {

// The serving thread of a simulator decodes and answers its own stream, so the claim can look at a
// flag of that thread: set while the printer waits for library packets.
thread_local bool tl_fontLibArmed = false;

constexpr unsigned char kMagic[4] = {0xDD, 0xCC, 0xBB, 0xAA};

// Follows the claim convention: 0 for not ours, -1 for wait, else the full packet length. Only the
// magic is checked here; a packet with a bad count or sum is still claimed whole, so that it can
// be refused with an acknowledgement.
qsizetype fontLibLength(const QByteArray& pending)
{
    if (!tl_fontLibArmed)
        return 0;
    // Compares only the bytes that have come, so DD CC alone makes the decoder wait, while DD 00
    // is released at once.
    const int n = static_cast<int>(std::min<qsizetype>(4, pending.size()));
    if (std::memcmp(pending.constData(), kMagic, static_cast<std::size_t>(n)) != 0)
        return 0;
    return n < 4 ? -1 : kFontLibPacketBytes;
}

// Reads a little-endian number of 2 or 4 bytes: E8 03 gives 1000.
std::uint32_t le(const QByteArray& b, int at, int size)
{
    std::uint32_t v = 0;
    for (int i = size - 1; i >= 0; --i)
        v = (v << 8) | static_cast<std::uint8_t>(b[at + i]);
    return v;
}

// Adds the bytes as unsigned values and keeps the low 16 bits: 300 bytes of FF add up to 76500,
// which becomes 10964.
std::uint16_t sum16(const QByteArray& b, int count)
{
    std::uint32_t s = 0;
    for (int i = 0; i < count; ++i)
        s += static_cast<std::uint8_t>(b[i]);
    return static_cast<std::uint16_t>(s & 0xFFFF);
}

// Builds 12 bytes: the packet's magic and index, the status, and the sum of those ten bytes. For
// index 0 and status 0 the sum is 782, sent as 0E 03.
QByteArray ack(const QByteArray& packet, std::uint16_t status)
{
    QByteArray reply = packet.left(8);
    reply.append(static_cast<char>(status & 0xFF));
    reply.append(static_cast<char>(status >> 8));
    const std::uint16_t s = sum16(reply, 10);
    reply.append(static_cast<char>(s & 0xFF));
    reply.append(static_cast<char>(s >> 8));
    return reply;
}

}  // namespace

std::vector<BinaryClaim> fontLibClaims() { return {BinaryClaim{.name = "fontlib", .length = &fontLibLength}}; }

// The flag belongs to the calling thread, so this has to run on the thread that served the
// connection.
void FontLibReceiver::connectionClosed() { tl_fontLibArmed = false; }

// Resets the record only. The fault switches and the waiting flag keep their state.
void FontLibReceiver::clear()
{
    requests = packetsAccepted = packetsRefused = 0;
    data.clear();
    complete = false;
    notes.clear();
    sends_.clear();
}

ScriptedReply FontLibReceiver::handle(const Unit& unit)
{
    ScriptedReply out;
    if (unit.kind == UnitKind::Text && unit.verb == "do" && unit.words.value(0) == "font_download_quick") {
        out.taken = true;
        ++requests;
        // Silent starts are used up before refused ones: with one silent and two refused, request
        // 1 gets nothing, 2 and 3 get "NO", and 4 is accepted.
        if (requests <= faults.silentStarts)
            return out;
        if (requests <= faults.silentStarts + faults.refuseStarts) {
            out.pieces.append({0, QByteArray("NO")});
            return out;
        }
        // A new library starts.
        data.clear();
        complete = false;
        packetsAccepted = packetsRefused = 0;
        sends_.clear();
        tl_fontLibArmed = true;
        out.pieces.append({0, QByteArray("OK") + faults.afterOk});
        return out;
    }
    if (unit.kind != UnitKind::Binary || unit.verb != "fontlib") {
        if (unit.kind == UnitKind::Text || unit.kind == UnitKind::Key)
            tl_fontLibArmed = false;  // any other command ends the library
        return out;
    }
    out.taken = true;
    const QByteArray& p = unit.raw;
    const int index = static_cast<int>(le(p, 4, 4));
    const int count = static_cast<int>(le(p, 8, 2));
    // Sends are counted before any check, so refused ones count too. The bound keeps a damaged
    // index from growing the list without limit.
    if (index >= 0 && index < 1 << 20) {
        while (sends_.size() <= index)
            sends_.append(0);
        ++sends_[index];
    }
    const int sendNo = index >= 0 && index < sends_.size() ? sends_[index] : 1;
    if (faults.dropAtPacket == index) {
        out.drop = true;
        return out;
    }
    // The count is checked first, since it later says how much to copy out of the data area. A
    // packet already accepted and sent again gets status 2, because its index is no longer the one
    // due.
    std::uint16_t status = 0;
    if (count > kFontLibDataBytes)
        status = 3;
    else if (le(p, 10 + kFontLibDataBytes, 2) != sum16(p, 10 + kFontLibDataBytes))
        status = 1;
    else if (index != packetsAccepted)
        status = 2;
    // With badAckTimes at 1 the first send of the chosen packet is refused and the second
    // accepted.
    const bool faulted = index == faults.badAckPacket && sendNo <= faults.badAckTimes;
    if (status == 0 && faulted && !faults.badAckBySum)
        status = 1;
    // A fault that spoils the sum keeps status 0, so it has to be excluded here as well; otherwise
    // the packet would be stored now and its repeat refused as out of order.
    if (status == 0 && !faulted) {
        data.append(p.constData() + 10, count);
        ++packetsAccepted;
        for (int i = 10 + count; i < 10 + kFontLibDataBytes; ++i) {
            if (static_cast<std::uint8_t>(p[i]) != 0xFF) {
                notes.append("packet " + QByteArray::number(index) + ": padding not FF");
                break;
            }
        }
        // A library that fills its last packet needs one more to end: 8192 bytes take two full
        // packets and a third with count 0.
        if (count < kFontLibDataBytes) {
            complete = true;
            tl_fontLibArmed = false;
        }
    } else {
        ++packetsRefused;
        if (status == 2)
            notes.append("packet " + QByteArray::number(index) + " where " + QByteArray::number(packetsAccepted) +
                         " was due");
    }
    // Only the acknowledgement is withheld; the packet has already been stored or refused above.
    if (faults.silentFromPacket >= 0 && index >= faults.silentFromPacket)
        return out;
    QByteArray reply = ack(p, status);
    if (faulted && faults.badAckBySum)
        reply[10] = static_cast<char>(reply[10] + 1);
    if (index == faults.longAckPacket)
        reply.append('\xEE');
    // A split point outside the acknowledgement is ignored. With 12 bytes and a split at 5, five
    // go out at once and seven after the gap.
    if (faults.splitAckAt > 0 && faults.splitAckAt < reply.size()) {
        out.pieces.append({0, reply.left(faults.splitAckAt)});
        out.pieces.append({faults.splitGapMs, reply.mid(faults.splitAckAt)});
    } else {
        out.pieces.append({0, reply});
    }
    return out;
}

}  // namespace sim
