// Tests of the simulator's stream decoder: the documented command bytes in any segmentation, and bad input.
#include "sim_parser.h"
#include "sim_transfer.h"

#include <gtest/gtest.h>

#include <QString>
#include <random>

using sim::StreamParser;
using sim::Unit;
using sim::UnitKind;

namespace {

// Feeds byte streams to the parser and compares the units that come out. commandCases() is the
// shared table of well-formed commands with their expected fields, decode() cuts a stream into
// pieces and ends it, and expectUnit() compares one unit with its table row. The tests run the
// same bytes through different cuts, because the result must not depend on how the reads split
// them. Where input is broken or random, joining the raw bytes of the units shows that none was
// lost or doubled. The last test adds the transfer claims for binary frames.
QByteArray hex(const char* text) { return QByteArray::fromHex(QByteArray(text).replace(' ', "")); }

QByteArray prefix() { return sim::commandPrefix(); }

QString dump(const QByteArray& bytes) { return QString::fromLatin1(bytes.toHex(' ').toUpper()); }

// Feeds `input` in pieces of `piece` bytes (0 = whole) and finishes the stream.
std::vector<Unit> decode(const QByteArray& input, int piece)
{
    // A fresh parser for each call, so no bytes or state carry over from one piece size to the
    // next.
    StreamParser parser;
    std::vector<Unit> units;
    auto take = [&](std::vector<Unit> more) {
        for (Unit& u : more)
            units.push_back(std::move(u));
    };
    if (piece <= 0) {
        take(parser.feed(input));
    } else {
        for (qsizetype at = 0; at < input.size(); at += piece)
            take(parser.feed(input.mid(at, piece)));
    }
    // The parser may still hold the start of a command or a raw run. finish() makes it hand that
    // out, so it has to follow the last feed().
    take(parser.finish());
    return units;
}

// Equality with the input shows at once that no byte was lost, repeated or moved, whatever kinds
// the units have.
QByteArray joinedRaw(const std::vector<Unit>& units)
{
    QByteArray all;
    for (const Unit& u : units)
        all += u.raw;
    return all;
}

// Fields that a command form does not use keep their empty or zero value and are compared too: a
// text command must leave zone, keyId and size at 0, and a key command must leave words and quoted
// empty.
struct CommandCase {
    const char* name;
    QByteArray bytes;
    UnitKind kind;
    QByteArray verb;
    QList<QByteArray> words;
    QList<bool> quoted;
    bool listForm;
    int zone;
    int keyId;
    int size;
    QByteArray value;
};

std::vector<CommandCase> commandCases()
{
    // In the key frames the four bytes after CR LF are zone, id and a two-byte size, high byte
    // first: 01 CA 00 02 is zone 1, key 202, size 2. A getkey ends there, while setkey goes on
    // with that many value bytes. The 32-byte text is 7 prefix bytes, 7 of "getval " and 18 zeros,
    // and shows that a value is taken by its size and not searched for commands.
    return {
        {.name = "getval dpi",
         .bytes = hex("1B 1C 26 20 56 31 20") + "getval \"dpi\"\r\n",
         .kind = UnitKind::Text, .verb = "getval", .words = {"dpi"}, .quoted = {true}, .listForm = false,
         .zone = 0, .keyId = 0, .size = 0, .value = {}},
        {.name = "getkey print speed in zone 1",
         .bytes = hex("1B 1C 26 20 56 31 20 67 65 74 6B 65 79 0D 0A 01 CA 00 02"),
         .kind = UnitKind::Key, .verb = "getkey", .words = {}, .quoted = {}, .listForm = false,
         .zone = 1, .keyId = 202, .size = 2, .value = {}},
        {.name = "setkey density 10 in factory mode",
         .bytes = hex("1B 1C 26 20 56 31 20 73 65 74 6B 65 79 0D 0A 00 CB 00 01 0A"),
         .kind = UnitKind::Key, .verb = "setkey", .words = {}, .quoted = {}, .listForm = false,
         .zone = 0, .keyId = 203, .size = 1, .value = hex("0A")},
        {.name = "setkey Ethernet address, value bytes reversed",
         .bytes = hex("1B 1C 26 20 56 31 20") + "setkey\r\n" + hex("01 65 00 04 21 00 A8 C0"),
         .kind = UnitKind::Key, .verb = "setkey", .words = {}, .quoted = {}, .listForm = false,
         .zone = 1, .keyId = 101, .size = 4, .value = hex("21 00 A8 C0")},
        {.name = "setkey text of 32 bytes holding the prefix bytes",
         .bytes = hex("1B 1C 26 20 56 31 20") + "setkey\r\n" + hex("01 01 00 20") + prefix() + "getval " +
                  QByteArray(18, '\0'),
         .kind = UnitKind::Key, .verb = "setkey", .words = {}, .quoted = {}, .listForm = false,
         .zone = 1, .keyId = 1, .size = 32, .value = prefix() + "getval " + QByteArray(18, '\0')},
        {.name = "do comma list with an unquoted size",
         .bytes = prefix() + "do \"rfid_limit_key_download\",\"paper\",1234,\r\n",
         .kind = UnitKind::Text, .verb = "do", .words = {"rfid_limit_key_download", "paper", "1234"},
         .quoted = {true, true, false}, .listForm = true, .zone = 0, .keyId = 0, .size = 0, .value = {}},
        {.name = "do with three quoted words",
         .bytes = prefix() + "do \"print\" \"template\" \"ZC5.prn\"\r\n",
         .kind = UnitKind::Text, .verb = "do", .words = {"print", "template", "ZC5.prn"},
         .quoted = {true, true, true}, .listForm = false, .zone = 0, .keyId = 0, .size = 0, .value = {}},
        {.name = "setval with a value",
         .bytes = prefix() + "setval \"sw_ribbon\" \"on\"\r\n",
         .kind = UnitKind::Text, .verb = "setval", .words = {"sw_ribbon", "on"}, .quoted = {true, true},
         .listForm = false, .zone = 0, .keyId = 0, .size = 0, .value = {}},
        {.name = "quoted word with a blank inside",
         .bytes = prefix() + "getval \"get_counter cut\"\r\n",
         .kind = UnitKind::Text, .verb = "getval", .words = {"get_counter cut"}, .quoted = {true},
         .listForm = false, .zone = 0, .keyId = 0, .size = 0, .value = {}},
        {.name = "do frame of the numbered layer",
         .bytes = prefix() + "do \"save_param_zone\"\r\n",
         .kind = UnitKind::Text, .verb = "do", .words = {"save_param_zone"}, .quoted = {true},
         .listForm = false, .zone = 0, .keyId = 0, .size = 0, .value = {}},
    };
}

// Uses EXPECT throughout, so one run reports all fields that differ. The raw bytes are compared as
// well, which ties the unit to the exact extent of its command.
void expectUnit(const Unit& u, const CommandCase& c)
{
    EXPECT_EQ(u.kind, c.kind) << sim::unitKindName(u.kind) << " " << u.problem.constData();
    EXPECT_EQ(u.verb, c.verb);
    EXPECT_EQ(u.words, c.words);
    EXPECT_EQ(u.quoted, c.quoted);
    EXPECT_EQ(u.listForm, c.listForm);
    EXPECT_EQ(u.zone, c.zone);
    EXPECT_EQ(u.keyId, c.keyId);
    EXPECT_EQ(u.size, c.size);
    EXPECT_EQ(u.value, c.value) << "got " << dump(u.value).toStdString() << "\nwant " << dump(c.value).toStdString();
    EXPECT_EQ(u.raw, c.bytes) << "got " << dump(u.raw).toStdString() << "\nwant " << dump(c.bytes).toStdString();
}

// 0 feeds the whole input at once and 1 splits at every place. 7 is the length of the command
// prefix, so the first cut falls right behind it.
const int kPieces[] = {0, 1, 2, 3, 5, 7, 13};

}  // namespace

TEST(SimParser, DecodesEachDocumentedCommandInEverySegmentation)
{
    for (const CommandCase& c : commandCases()) {
        for (int piece : kPieces) {
            SCOPED_TRACE(std::string(c.name) + ", pieces of " + std::to_string(piece));
            const std::vector<Unit> units = decode(c.bytes, piece);
            // An assertion, since the next line reads the first unit. It also catches a command
            // handed out in parts.
            ASSERT_EQ(units.size(), 1u);
            expectUnit(units[0], c);
        }
    }
}

TEST(SimParser, HandsOutACommandAsSoonAsItsLastByteArrives)
{
    for (const CommandCase& c : commandCases()) {
        SCOPED_TRACE(c.name);
        StreamParser parser;
        // One byte short, the command must be held back completely, neither reported as malformed
        // nor passed on as raw bytes. finish() is not called here, so the last byte alone must
        // release the unit.
        EXPECT_TRUE(parser.feed(c.bytes.left(c.bytes.size() - 1)).empty());
        const std::vector<Unit> units = parser.feed(c.bytes.right(1));
        ASSERT_EQ(units.size(), 1u);
        expectUnit(units[0], c);
    }
}

TEST(SimParser, KeepsCommandsAndRawBytesInOrderAcrossAStream)
{
    QByteArray stream = "hello";
    // The length 2 is needed because the literal begins with a zero byte. The two bytes are no
    // start of a command and so form a raw unit between neighbours.
    for (const CommandCase& c : commandCases())
        stream += c.bytes + QByteArray("\x00\xFF", 2);
    for (int piece : kPieces) {
        SCOPED_TRACE(piece);
        const std::vector<Unit> units = decode(stream, piece);
        // "hello", then a command and a raw unit for each row: with ten rows that makes 21.
        // Command i is at 1 + 2i and its raw bytes at 2 + 2i. Raw bytes fed one at a time must
        // therefore still come out joined.
        ASSERT_EQ(units.size(), 1 + 2 * commandCases().size());
        EXPECT_EQ(units[0].kind, UnitKind::Raw);
        EXPECT_EQ(units[0].raw, "hello");
        for (size_t i = 0; i < commandCases().size(); ++i) {
            expectUnit(units[1 + 2 * i], commandCases()[i]);
            EXPECT_EQ(units[2 + 2 * i].kind, UnitKind::Raw);
            EXPECT_EQ(units[2 + 2 * i].raw, QByteArray("\x00\xFF", 2));
        }
        EXPECT_EQ(joinedRaw(units), stream);
    }
}

TEST(SimParser, ReportsBadCommandsAndRecoversAtTheNextCommand)
{
    const QByteArray good = prefix() + "getval \"dpi\"\r\n";
    struct BadCase {
        const char* name;
        QByteArray bytes;
        const char* problem;
    };
    const BadCase cases[] = {
        {"unknown verb", prefix() + "print \"x\"\r\n", "unknown verb"},
        {"text command cut off by the next command", prefix() + "getval \"dp", "not ended by CR LF"},
        {"numbered frame without CR LF", prefix() + "getkey" + hex("01 CA 00 02"), "without CR LF"},
        {"unterminated quote", prefix() + "setval \"name\" \"val\r\n", "unterminated quote"},
    };
    for (const BadCase& c : cases) {
        for (int piece : kPieces) {
            SCOPED_TRACE(std::string(c.name) + ", pieces of " + std::to_string(piece));
            // The good command follows with nothing in between, so its prefix is the one place
            // where the parser can find its way back.
            const QByteArray input = c.bytes + good;
            const std::vector<Unit> units = decode(input, piece);
            // At least two, because the bytes of a bad command may be spread over several units.
            // The tests below look at the first and the last, and the joined bytes cover the
            // middle.
            ASSERT_GE(units.size(), 2u);
            EXPECT_EQ(units.front().kind, UnitKind::Malformed);
            EXPECT_TRUE(units.front().problem.contains(c.problem)) << units.front().problem.constData();
            EXPECT_EQ(units.back().kind, UnitKind::Text);
            EXPECT_EQ(units.back().raw, good);
            EXPECT_EQ(joinedRaw(units), input);
        }
    }
}

TEST(SimParser, ReportsACommandCutOffByTheEndOfTheStream)
{
    // Each entry holds a whole prefix and then stops: in the verb, between CR and LF, in the key
    // head, or in the value, where 32 bytes are promised and 3 come. After a whole prefix the rest
    // counts as a broken command, not as raw bytes.
    const QByteArray truncated[] = {
        prefix(),
        prefix() + "get",
        prefix() + "getval \"dpi\"\r",
        hex("1B 1C 26 20 56 31 20 67 65 74 6B 65 79 0D 0A 01 CA"),
        hex("1B 1C 26 20 56 31 20 73 65 74 6B 65 79 0D 0A 01 01 00 20") + "abc",
    };
    for (const QByteArray& bytes : truncated) {
        SCOPED_TRACE(dump(bytes).toStdString());
        const std::vector<Unit> units = decode(bytes, 1);
        ASSERT_EQ(units.size(), 1u);
        EXPECT_EQ(units[0].kind, UnitKind::Malformed);
        EXPECT_EQ(units[0].raw, bytes);
    }
}

TEST(SimParser, TreatsAnIncompletePrefixAtTheEndAsRawBytes)
{
    // Four of the seven prefix bytes could still become a command and have to be held until the
    // stream ends. Then they join the "AB" before them in one raw unit of 6 bytes.
    const QByteArray bytes = "AB" + prefix().left(4);
    const std::vector<Unit> units = decode(bytes, 1);
    ASSERT_EQ(units.size(), 1u);
    EXPECT_EQ(units[0].kind, UnitKind::Raw);
    EXPECT_EQ(units[0].raw, bytes);
}

TEST(SimParser, BoundsATextCommandThatNeverEnds)
{
    StreamParser parser;
    // The quote stays open and no CR LF comes, so without a limit the parser would collect bytes
    // for ever. The input is 29 bytes longer than the limit: 7 of prefix, 12 of command text and
    // 10 spare.
    std::vector<Unit> units = parser.feed(prefix() + "setval \"x\" \"" + QByteArray(StreamParser::textLimit + 10, 'a'));
    ASSERT_FALSE(units.empty());
    EXPECT_EQ(units[0].kind, UnitKind::Malformed);
    // The bad unit is cut at exactly the limit; the bytes beyond it are not part of it.
    EXPECT_EQ(units[0].raw.size(), StreamParser::textLimit);
    const QByteArray good = prefix() + "do \"reset_printer\"\r\n";
    units = parser.feed(good);
    ASSERT_FALSE(units.empty());
    // The good command is looked for at the back, since left-over bytes of the long one may come
    // out before it.
    EXPECT_EQ(units.back().kind, UnitKind::Text);
    EXPECT_EQ(units.back().raw, good);
}

TEST(SimParser, SplitsLongRawRunsIntoBoundedUnits)
{
    const QByteArray bytes(3 * StreamParser::rawChunkLimit + 5, 'z');
    const std::vector<Unit> units = decode(bytes, 1000);
    // Four is the smallest number of units that can hold three full chunks and 5 bytes, so the
    // parser may not cut earlier than it must. The piece size of 1000 is chosen apart from the
    // limit.
    ASSERT_EQ(units.size(), 4u);
    for (const Unit& u : units) {
        EXPECT_EQ(u.kind, UnitKind::Raw);
        EXPECT_LE(u.raw.size(), StreamParser::rawChunkLimit);
    }
    EXPECT_EQ(joinedRaw(units), bytes);
}

TEST(SimParser, LosesNoByteOfRandomInput)
{
    // Random bytes salted with prefixes, verbs and line ends, fed in random pieces: every byte comes
    // back in exactly one unit, in order.
    std::mt19937 rng(20240611);
    // The fragments make half-valid commands likely, such as a verb without its prefix or a lone
    // quote, which random bytes alone would rarely form.
    const QByteArray pieces[] = {prefix(), "getkey", "setkey", "getval ", "do ", "\r\n", "\"", ",", " "};
    for (int round = 0; round < 200; ++round) {
        QByteArray input;
        const int parts = 1 + static_cast<int>(rng() % 40);
        for (int i = 0; i < parts; ++i) {
            if (rng() % 2 == 0)
                input += pieces[rng() % std::size(pieces)];
            else
                for (int k = static_cast<int>(rng() % 8); k > 0; --k)
                    input += static_cast<char>(rng() & 0xFF);
        }
        StreamParser parser;
        std::vector<Unit> units;
        for (qsizetype at = 0; at < input.size();) {
            // Reads of 1 to 9 bytes. The last may ask for more than is left; mid() then gives the
            // rest, and the position passing the end stops the loop.
            const qsizetype n = 1 + static_cast<qsizetype>(rng() % 9);
            for (Unit& u : parser.feed(input.mid(at, n)))
                units.push_back(std::move(u));
            at += n;
        }
        for (Unit& u : parser.finish())
            units.push_back(std::move(u));
        // Asserted in each round, so the first failing input is dumped and the rest are skipped.
        ASSERT_EQ(joinedRaw(units), input) << dump(input).toStdString();
    }
}

TEST(SimParser, TakesTheScreenFileHeaderAndTheFirstBlockFromOneRead)
{
    // do "download" "lcd_firmware" "s.img", then "s.img,3072," and a block: TCP may hand header and block
    // over in one read, and the block must still be decoded (and acknowledged) as a block.
    const QByteArray command = prefix() + "do \"download\" \"lcd_firmware\" \"s.img\"\r\n";
    const QByteArray header = "s.img,3072,";
    // Magic, block number 0 and count 00 04, low byte first, which is 1024. The zeros appended
    // next fill the data area and the two sum bytes, for 1036 in all. The sum need not fit, as the
    // claim goes by magic and length.
    QByteArray block = hex("DD CC BB AA 00 00 00 00 00 04");
    block += QByteArray(sim::kBlockDataBytes + 2, '\0');
    // The last size puts the command (45 bytes), the header (11) and the first 5 block bytes into
    // the first read of 61, so the header's end has to be found in the middle of a read.
    for (int piece : {0, 1, 3, 40, static_cast<int>(command.size() + header.size() + 5)}) {
        SCOPED_TRACE(piece);
        StreamParser parser;
        // Claims are fetched anew for each parser, because they carry the flag that says a header
        // is due.
        parser.setClaims(sim::transferClaims());
        std::vector<Unit> units;
        const QByteArray stream = command + header + block;
        for (qsizetype at = 0; at < stream.size(); at += piece > 0 ? piece : stream.size())
            for (Unit& u : parser.feed(stream.mid(at, piece > 0 ? piece : stream.size())))
                units.push_back(std::move(u));
        // finish() is not called, so the block has to come out as soon as its last byte is in.
        // More than three units would mean that the header or the block was broken up.
        ASSERT_EQ(units.size(), 3u);
        EXPECT_EQ(units[0].kind, UnitKind::Text);
        EXPECT_EQ(units[0].raw, command);
        EXPECT_EQ(units[1].kind, UnitKind::Binary);
        EXPECT_EQ(units[1].raw, header);
        EXPECT_EQ(units[2].kind, UnitKind::Binary);
        EXPECT_EQ(units[2].verb, QByteArray("block"));
        EXPECT_EQ(units[2].raw, block);
    }
}
