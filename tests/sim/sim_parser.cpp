// Decoder of the byte stream a printer receives: text commands, numbered-key frames and raw bytes.
#include "sim_parser.h"

namespace sim {
namespace {

// Cuts the received bytes into units. feed() appends to pending_ and repeats step() until it needs
// more bytes; a step either removes a unit from the front of pending_ or leaves an incomplete one
// there for the next feed(). It asks the binary claims first, then moves bytes ahead of a command
// prefix into rawRun_, and last decodes the command by its verb. step() flushes rawRun_ before it
// adds a binary or command unit, which keeps units in stream order. finish() empties both buffers
// when the stream ends.
constexpr int kPrefixLength = 7;
constexpr int kKeyHeadLength = 19;  // prefix, "getkey"/"setkey", CR LF, zone, id (2), size

struct VerbForm {
    const char* text;  // bytes after the prefix that name the verb
    // Includes the trailing blank of a text verb, so "getval " counts 7; the command body starts
    // right after these bytes.
    int length;
    const char* name;  // verb as logged
    bool numbered;     // decoded by length as a numbered frame
};

// The verbs a printer understands after the prefix. Text verbs end with one blank; numbered verbs are
// followed directly by CR LF.
constexpr VerbForm kVerbs[] = {
    {.text = "do ", .length = 3, .name = "do", .numbered = false},
    {.text = "getval ", .length = 7, .name = "getval", .numbered = false},
    {.text = "setval ", .length = 7, .name = "setval", .numbered = false},
    {.text = "getkey", .length = 6, .name = "getkey", .numbered = true},
    {.text = "setkey", .length = 6, .name = "setkey", .numbered = true},
};

// Length of the longest tail of `bytes` that is the start of the prefix (0..6).
int partialPrefixTail(const QByteArray& bytes)
{
    const QByteArray& prefix = commandPrefix();
    // Longer tails are tried first so that the whole possible start is kept: "ab" ESC FS gives 2.
    // A complete prefix is not tried, because the caller has already searched for one.
    for (int k = std::min<int>(kPrefixLength - 1, static_cast<int>(bytes.size())); k > 0; --k) {
        if (bytes.endsWith(prefix.left(k)))
            return k;
    }
    return 0;
}

}  // namespace

const char* unitKindName(UnitKind kind)
{
    switch (kind) {
    case UnitKind::Text: return "text";
    case UnitKind::Key: return "key";
    case UnitKind::Raw: return "raw";
    case UnitKind::Malformed: return "malformed";
    case UnitKind::Binary: return "binary";
    }
    return "?";
}

// Blanks and commas only separate, so a,,b gives two words; an empty word has to be written as "".
// Between quotes both characters are data. words and quoted grow together and stay equally long.
void splitWords(const QByteArray& body, Unit& unit)
{
    const int n = static_cast<int>(body.size());
    int i = 0;
    while (i < n) {
        const char c = body[i];
        if (c == ' ') {
            ++i;
        } else if (c == ',') {
            unit.listForm = true;
            ++i;
        } else if (c == '"') {
            const int close = static_cast<int>(body.indexOf('"', i + 1));
            // The rest of the body becomes the last word, and the problem text makes step() turn
            // the unit into a malformed one.
            if (close < 0) {
                unit.words.append(body.mid(i + 1));
                unit.quoted.append(true);
                unit.problem = "unterminated quote";
                return;
            }
            unit.words.append(body.mid(i + 1, close - i - 1));
            unit.quoted.append(true);
            i = close + 1;
        } else {
            int j = i;
            while (j < n && body[j] != ' ' && body[j] != ',')
                ++j;
            unit.words.append(body.mid(i, j - i));
            unit.quoted.append(false);
            i = j;
        }
    }
}

void StreamParser::flushRaw(std::vector<Unit>& out)
{
    // Normally one pass; an empty run adds no unit, so callers need not check first.
    while (!rawRun_.isEmpty()) {
        Unit unit;
        unit.kind = UnitKind::Raw;
        unit.raw = rawRun_.left(rawChunkLimit);
        rawRun_.remove(0, unit.raw.size());
        out.push_back(std::move(unit));
    }
}

void StreamParser::emitMalformed(std::vector<Unit>& out, int length, const char* problem)
{
    Unit unit;
    unit.kind = UnitKind::Malformed;
    unit.raw = pending_.left(length);
    unit.problem = problem;
    pending_.remove(0, length);
    out.push_back(std::move(unit));
}

StreamParser::Step StreamParser::step(std::vector<Unit>& out)
{
    if (pending_.isEmpty())
        return Step::NeedMore;
    for (const BinaryClaim& claim : claims_) {
        const qsizetype length = claim.length(pending_);
        // An undecided claim, or one whose unit has not fully arrived, stops the whole step, so
        // that neither later claims nor the command decoder consume bytes that may belong to it.
        if (length < 0 || pending_.size() < length)
            return Step::NeedMore;
        if (length > 0) {
            flushRaw(out);
            Unit unit;
            unit.kind = UnitKind::Binary;
            unit.verb = claim.name;
            unit.raw = pending_.left(length);
            pending_.remove(0, length);
            out.push_back(std::move(unit));
            return Step::Done;
        }
    }
    const QByteArray& prefix = commandPrefix();

    if (!pending_.startsWith(prefix)) {
        const int at = static_cast<int>(pending_.indexOf(prefix));
        if (at < 0) {
            // Keep a tail that may grow into a prefix; everything before it is raw.
            const int rawLength = static_cast<int>(pending_.size()) - partialPrefixTail(pending_);
            rawRun_.append(pending_.left(rawLength));
            pending_.remove(0, rawLength);
            // Full chunks go out at once so that a long raw stream does not pile up; a shorter
            // rest stays in rawRun_.
            while (rawRun_.size() >= rawChunkLimit) {
                Unit unit;
                unit.raw = rawRun_.left(rawChunkLimit);
                rawRun_.remove(0, rawChunkLimit);
                out.push_back(std::move(unit));
            }
            return Step::NeedMore;
        }
        rawRun_.append(pending_.left(at));
        pending_.remove(0, at);
    }
    flushRaw(out);

    // pending_ starts with the prefix: find the verb.
    const VerbForm* verb = nullptr;
    bool couldGrow = false;
    // Seven bytes cover the longest verb text; a longer verb in kVerbs needs a wider window here.
    const QByteArray afterPrefix = pending_.mid(kPrefixLength, 7);
    for (const VerbForm& form : kVerbs) {
        const QByteArray text(form.text, form.length);
        if (afterPrefix.size() >= form.length) {
            if (afterPrefix.startsWith(text)) {
                verb = &form;
                break;
            }
        } else if (text.startsWith(afterPrefix)) {
            // After "get" both getval and getkey are still possible, so the step waits; "gex" fits
            // no verb and is malformed at once.
            couldGrow = true;
        }
    }
    if (verb == nullptr) {
        if (couldGrow)
            return Step::NeedMore;
        // Only the prefix is dropped; the bytes after it are decoded afresh by the next step.
        emitMalformed(out, kPrefixLength, "unknown verb");
        return Step::Done;
    }

    if (verb->numbered) {
        const int crlfAt = kPrefixLength + verb->length;  // 13
        if (pending_.size() < crlfAt + 2)
            return Step::NeedMore;
        if (pending_.mid(crlfAt, 2) != "\r\n") {
            emitMalformed(out, crlfAt, "numbered frame without CR LF after the verb");
            return Step::Done;
        }
        if (pending_.size() < kKeyHeadLength)
            return Step::NeedMore;
        const auto size = static_cast<std::uint8_t>(pending_[18]);
        const bool isSet = verb->name[0] == 's';
        // getkey carries the size byte too, but no value follows it: with size 2 a getkey frame is
        // 19 bytes long and a setkey frame 21.
        const int total = kKeyHeadLength + (isSet ? size : 0);
        if (pending_.size() < total)
            return Step::NeedMore;
        Unit unit;
        unit.kind = UnitKind::Key;
        unit.verb = verb->name;
        unit.zone = static_cast<std::uint8_t>(pending_[15]);
        // The id arrives low byte first: 34 12 gives 0x1234. The casts to unsigned keep a byte of
        // 0x80 or more from sign-extending into the high bits.
        unit.keyId = static_cast<std::uint16_t>(static_cast<std::uint8_t>(pending_[16]) |
                                                (static_cast<std::uint8_t>(pending_[17]) << 8));
        unit.size = size;
        if (isSet)
            unit.value = pending_.mid(kKeyHeadLength, size);
        unit.raw = pending_.left(total);
        pending_.remove(0, total);
        out.push_back(std::move(unit));
        return Step::Done;
    }

    // Text command: ends at CR LF, unless another command starts first.
    const int bodyStart = kPrefixLength + verb->length;
    const int crlf = static_cast<int>(pending_.indexOf("\r\n", bodyStart));
    // The search starts behind this command's own prefix, which would otherwise be found at 0.
    const int next = static_cast<int>(pending_.indexOf(prefix, kPrefixLength));
    if (crlf >= 0 && (next < 0 || crlf < next)) {
        Unit unit;
        unit.kind = UnitKind::Text;
        unit.verb = verb->name;
        splitWords(pending_.mid(bodyStart, crlf - bodyStart), unit);
        if (!unit.problem.isEmpty())
            unit.kind = UnitKind::Malformed;
        unit.raw = pending_.left(crlf + 2);
        pending_.remove(0, crlf + 2);
        out.push_back(std::move(unit));
        return Step::Done;
    }
    if (next >= 0) {
        // The cut ends just before the next prefix, so the following command is still decoded
        // whole.
        emitMalformed(out, next, "text command not ended by CR LF before the next command");
        return Step::Done;
    }
    // Without CR LF or another prefix the buffer would keep growing; the first 4096 bytes are
    // given up as malformed and the rest is decoded afresh.
    if (pending_.size() > textLimit) {
        emitMalformed(out, textLimit, "text command longer than the limit");
        return Step::Done;
    }
    return Step::NeedMore;
}

std::vector<Unit> StreamParser::feed(const QByteArray& bytes)
{
    std::vector<Unit> out;
    pending_.append(bytes);
    // The loop ends because each step that returns Done has removed at least one byte from
    // pending_.
    while (step(out) == Step::Done) {
    }
    return out;
}

std::vector<Unit> StreamParser::finish()
{
    std::vector<Unit> out;
    while (step(out) == Step::Done) {
    }
    if (pending_.startsWith(commandPrefix())) {
        emitMalformed(out, static_cast<int>(pending_.size()), "stream ended inside a command");
    } else {
        // What is left here is a possible start of a prefix or bytes a claim was waiting on; with
        // the stream over, they count as raw.
        rawRun_.append(pending_);
        pending_.clear();
    }
    flushRaw(out);
    return out;
}

}  // namespace sim
