// Decoder of the byte stream a printer receives: text commands, numbered-key frames and raw bytes.
#pragma once

#include <QByteArray>
#include <QList>
#include <cstdint>
#include <functional>
#include <vector>

namespace sim {

// Every command starts with ESC FS "& V1 " (7 bytes).
inline const QByteArray& commandPrefix()
{
    static const QByteArray prefix("\x1b\x1c& V1 ", 7);
    return prefix;
}

enum class UnitKind {
    Text,       // do / getval / setval with quoted words, ended by CR LF
    Key,        // getkey / setkey frame, decoded by length
    Raw,        // bytes outside any command
    Malformed,  // a prefix followed by something that is not a complete command
    Binary,     // bytes taken by length by a binary claim (transfer frames, packets); verb names the claim
};

const char* unitKindName(UnitKind kind);

// One decoded unit of the stream.
struct Unit {
    UnitKind kind = UnitKind::Raw;
    QByteArray verb;          // "do", "getval", "setval", "getkey", "setkey"; empty for raw and malformed
    QList<QByteArray> words;  // words of a text command, surrounding quotes removed
    QList<bool> quoted;       // per word: it stood between double quotes
    bool listForm = false;    // the words were separated by commas (the comma list form)
    std::uint8_t zone = 0;    // numbered frames: zone byte
    std::uint16_t keyId = 0;  // numbered frames: parameter id
    std::uint8_t size = 0;    // numbered frames: value size in bytes
    QByteArray value;         // setkey: the value bytes (size bytes)
    QByteArray raw;           // every byte of the unit as received
    QByteArray problem;       // malformed units: why
};

// A kind of binary unit the stream may carry, decoded by length instead of by CR LF because its bytes
// may hold anything, the command prefix included.
struct BinaryClaim {
    const char* name;  // the unit's verb
    // Length in bytes of the unit that starts at the beginning of `pending`: 0 when none starts there,
    // -1 when more bytes are needed to tell. May keep state of its own (the firmware transfers' claims
    // know how many image bytes are still due); it is asked again until the unit is taken.
    std::function<qsizetype(const QByteArray& pending)> length;
};

// Incremental decoder: feed bytes as they arrive, in any segmentation, and collect finished units.
// Text commands end at CR LF; numbered frames are taken by length (19-byte head, then size value bytes
// for setkey). Bytes outside commands are gathered into raw units, handed out when a command starts,
// when a run reaches rawChunkLimit bytes, or at finish().
class StreamParser {
public:
    static constexpr int textLimit = 4096;      // bytes: a text command longer than this is malformed
    static constexpr int rawChunkLimit = 4096;  // bytes: longest raw unit

    std::vector<Unit> feed(const QByteArray& bytes);
    std::vector<Unit> feed(const char* data, int length) { return feed(QByteArray(data, length)); }
    // End of the stream (connection closed): hands out what is pending; an incomplete command becomes
    // a malformed unit. The parser is ready for a new stream afterwards.
    std::vector<Unit> finish();
    // Binary units looked for at every unit boundary, before text commands and numbered frames.
    void setClaims(std::vector<BinaryClaim> claims) { claims_ = std::move(claims); }

private:
    enum class Step { Done, NeedMore };
    Step step(std::vector<Unit>& out);
    void flushRaw(std::vector<Unit>& out);
    void emitMalformed(std::vector<Unit>& out, int length, const char* problem);

    QByteArray pending_;  // bytes not yet decoded
    QByteArray rawRun_;   // raw bytes not yet handed out
    std::vector<BinaryClaim> claims_;
};

// Splits the body of a text command (the bytes between the verb and CR LF) into words.
void splitWords(const QByteArray& body, Unit& unit);

}  // namespace sim
