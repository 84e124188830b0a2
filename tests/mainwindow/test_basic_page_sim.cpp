// Basic settings page against the printer simulator: every command in order, values read, bytes written back.
#include "test_basic_page_fixture.h"

#include "tests/printer/sim_link_fixture.h"

#include "sim_basic_rows.h"
#include "sim_startup.h"

#include "printer/PrinterCMD.h"
#include "printer/mdlPrinterLib_ESC.h"

#include <functional>
#include <memory>

namespace
{

using namespace basic_page_test;

// Used only in failure messages: the first bytes of a frame show as "1B 1C 26", so control bytes
// stay readable when two frames differ.
std::string dump(const QByteArray& bytes)
{
    return bytes.toHex(' ').toUpper().toStdString();
}

// The bytes of a setkey frame, written out here rather than built by the program: zone, id and size, then
// the value little-endian.
QByteArray setkey(std::uint16_t id, int size, qint64 value, std::uint8_t zone = 1)
{
    // The fixed head is 15 bytes long, from the escape byte to the line feed. The binary part
    // starts right behind it and has no terminator, so its length follows from the size byte
    // alone.
    QByteArray f("\x1b\x1c& V1 setkey\r\n", 15);
    // The id goes low byte first: 434 is 0x01B2 and becomes B2 01.
    f.append(char(zone)).append(char(id & 0xFF)).append(char(id >> 8)).append(char(size));
    // The cast to quint64 keeps the two's complement bits of a negative value, and the loop then
    // cuts them to the frame's size. So -8 in two bytes gives F8 FF, and 2400 (0x0960) gives 60
    // 09.
    for (int i = 0; i < size; ++i)
        f.append(char((quint64(value) >> (8 * i)) & 0xFF));
    return f;
}

// The text counterpart of setkey: word and value are both quoted, numbers included, and the line
// ends with CR LF. The arguments are passed without quotes, unlike the words in the page's row
// table, which carry their own.
QByteArray setval(const char* word, const char* value)
{
    return QByteArray("\x1b\x1c& V1 setval \"") + word + "\" \"" + value + "\"\r\n";
}

// Cuts each trace line after its first ": ", so the expected lists can name bare commands such as
// "getkey 313 zone 1 size 1". Any later ": " stays in the text, and a line without one becomes
// empty.
QStringList withoutConnection(const QStringList& trace)
{
    QStringList out;
    for (const QString& line : trace)
        out << line.section(QStringLiteral(": "), 1);
    return out;
}

// Runs the page's read and write code over an open port against a simulator that each test picks
// by model and generation. The port and the language provider are global state, so whatever a test
// sets up here has to be undone in TearDown.
class BasicPageSim : public SimLinkTest
{
protected:
    void SetUp() override
    {
        SimLinkTest::SetUp();
        useEnglishTexts();
        MsgTitleError = QStringLiteral("Error");
        ErrOpenPortText = QStringLiteral("Open port failed");
        // A fatal failure here skips the test body, but TearDown still runs, so TearDown has to
        // cope with a simulator that was never made.
        ASSERT_EQ(EscCreatePrinter(QStringLiteral("YD912")), 0);
    }
    // Undoes the set-up from the outside in: the port is closed while the simulator is still
    // running, and the base class goes last.
    void TearDown() override
    {
        ClosePortQuiet();
        EscDestroyPrinter();
        // Null when a test never called connect, as in the one that builds its simulators locally.
        if (printer_)
            printer_->stop();
        core::setLangTextProvider({});
        SimLinkTest::TearDown();
    }

    // A simulator of the model, its port open on the text layer; the fixture's own printer stays idle.
    sim::PrinterSimulator& connect(const char* model, int generation)
    {
        // Replaces and destroys the simulator of an earlier call, so a reference returned before
        // is dead from here on. Loops over several models therefore close the port and stop the
        // simulator at the end of each round.
        printer_ = std::make_unique<sim::PrinterSimulator>(QString::fromLatin1(model), generation);
        // EXPECT is used because the ASSERT macros need a function that returns void. After a
        // failure the code carries on and the test is still marked as failed.
        EXPECT_TRUE(printer_->start(0));
        // EnsurePortOpen takes no argument, so the global setting must name the new simulator
        // before the call.
        PortSetting = printer_->portString();
        EXPECT_TRUE(EnsurePortOpen());
        return *printer_;
    }

    // The commands the printer received so far, once `count` have come.
    QList<sim::LoggedUnit> received(int count)
    {
        // On a timeout the test is marked as failed and the shorter list is returned. The list is
        // the whole log since the last clearLog and not just `count` entries, so callers compare
        // its size or content themselves.
        EXPECT_TRUE(printer_->waitForCommands(count, 3000));
        return printer_->commands();
    }

    std::unique_ptr<sim::PrinterSimulator> printer_;
};

// Item keys count from 1 while list indexes count from 0: index 2 looks up "cmbBuzzerVolume3". The
// lookup needs the language provider, so the tables that use it are built inside the test body,
// after SetUp.
QString buzzerItem(int index)
{
    return core::langText(QStringLiteral("cmbBuzzerVolume%1").arg(index + 1));
}

// One model's full cycle. The read and write lists are separate because they differ in order and
// content: in the first case 434 is read in sixth place but written near the end, and 403 is
// written without having been read.
struct RoundTrip {
    const char* name;
    const char* model;
    int generation;
    QStringList reads;        // the read's commands, in order
    QStringList shown;        // what the page shows afterwards
    QList<QByteArray> writes; // the write's frames, in order
};

// The page values that were read go straight back into the write, so unit conversions are checked
// both ways: a length shown as 300 must leave as 2400, and 250 as 2000.
TEST_F(BasicPageSim, ReadsEveryRowInOrderAndWritesItBackByteForByte)
{
    const RoundTrip cases[] = {
        {"generation 1: numbered parameters",
         "qM5C",
         1,
         {"getkey 313 zone 1 size 1", "getkey 256 zone 1 size 1", "getkey 262 zone 1 size 1",
          "getkey 210 zone 1 size 2", "getkey 208 zone 1 size 2", "getkey 434 zone 1 size 1",
          "getkey 209 zone 1 size 1", "getkey 241 zone 1 size 1", "getkey 312 zone 1 size 1",
          "getkey 404 zone 1 size 1", "getkey 202 zone 1 size 2", "getkey 203 zone 1 size 1",
          "getkey 206 zone 1 size 1", "getkey 236 zone 1 size 1", "getval heat_adj"},
         {"cmbRibbon=ON", "cmbZPrintMode=Rotary cutter", "txtMaxiMumLen=300", "txtTearOff=-8",
          "cmbSensorSelect=Transmissive", "cmbZMediaPowerUp=Calibrate", "cmbZHeadClose=Feed",
          "cmbProtocol=ZPL", "cmbBuzzerVolume=" + buzzerItem(2), "cmbPrintSpeed=4", "txtDensity=10",
          "cmbPaperSensor=Black mark", "cmbReprintAfterError=On", "cmbHeatAdj=1"},
         {setkey(313, 1, 1), setkey(256, 1, 1), setkey(262, 1, 1), setkey(210, 2, 2400), setkey(208, 2, -8),
          setkey(209, 1, 2), setkey(241, 1, 1), setkey(312, 1, 1), setkey(202, 2, 4), setkey(203, 1, 10),
          setkey(236, 1, 1), setval("heat_adj", "1"), setkey(206, 1, 1), setkey(434, 1, 1), setkey(403, 1, 1),
          setkey(404, 1, 2)}},
        {"generation 2: text commands",
         "qM5C",
         2,
         {"getval sw_ribbon", "getval print_mode", "getval max_length", "getval tear_off",
          "getval sensor_select", "getval media_power_up", "getval head_close", "getval ppl", "getval buzzer",
          "getval speed", "getval density", "getval media_sensor", "getval reprint_after_error",
          "getval heat_adj"},
         {"cmbRibbon=OFF", "cmbZPrintMode=Peel off", "txtMaxiMumLen=250", "txtTearOff=-8",
          "cmbSensorSelect=Transmissive", "cmbZMediaPowerUp=Calibrate", "cmbZHeadClose=No action",
          "cmbProtocol=ZPL", "cmbBuzzerVolume=" + buzzerItem(2), "cmbPrintSpeed=4", "txtDensity=10",
          "cmbPaperSensor=Black mark", "cmbReprintAfterError=On", "cmbHeatAdj=1"},
         {setval("sw_ribbon", "off"), setval("print_mode", "peel"), setval("max_length", "2000"),
          setval("tear_off", "-8"), setval("media_power_up", "calibration"), setval("head_close", "none"),
          setval("ppl", "zpl"), setval("speed", "4"), setval("density", "10"),
          setval("reprint_after_error", "on"), setval("heat_adj", "1"), setval("media_sensor", "black_mark"),
          setval("sensor_select", "transmissive"), setval("buzzer", "2")}},
        {"key-only model: its own parameters, replies in two passes",
         "MV580",
         2,
         {"getkey 313 zone 1 size 1", "getkey 213 zone 1 size 1", "getkey 410 zone 1 size 1",
          "getkey 210 zone 1 size 2", "getkey 208 zone 1 size 2", "getkey 242 zone 1 size 1",
          "getkey 234 zone 1 size 1", "getkey 241 zone 1 size 1", "getkey 312 zone 1 size 1",
          "getkey 403 zone 1 size 1", "getkey 404 zone 1 size 1", "getkey 202 zone 1 size 2",
          "getkey 203 zone 1 size 1", "getkey 206 zone 1 size 1", "getval reprint_after_error",
          "getval heat_adj"},
         {"cmbRibbon=ON", "cmbZPrintMode=Peel off", "txtMaxiMumLen=450", "txtTearOff=-8",
          "cmbSensorSelect=Reflective", "cmbZMediaPowerUp=Feed", "cmbZHeadClose=Feed", "cmbProtocol=TSPL",
          "cmbBuzzerVolume=" + buzzerItem(2), "cmbPrintSpeed=5", "txtDensity=8", "cmbPaperSensor=Black mark",
          "cmbReprintAfterError=On", "cmbHeatAdj=1"},
         {setkey(313, 1, 1), setkey(213, 1, 0), setkey(410, 1, 1), setkey(434, 1, 0), setkey(210, 2, 3600),
          setkey(208, 2, -8), setkey(234, 1, 1), setkey(241, 1, 1), setkey(312, 1, 1), setkey(202, 2, 5),
          setkey(203, 1, 8), setval("reprint_after_error", "on"), setval("heat_adj", "1"), setkey(206, 1, 1),
          setkey(242, 1, 2), setkey(403, 1, 1), setkey(404, 1, 2)}},
    };
    for (const RoundTrip& c : cases) {
        SCOPED_TRACE(c.name);
        sim::PrinterSimulator& printer = connect(c.model, c.generation);
        // Besides building the state, this sets the global protocol generation, so it has to run
        // for each case before the read.
        const BasicPageState state = stateFor(QString::fromLatin1(c.model), c.generation, allRowFeatures());

        std::atomic<std::int32_t> done{0};
        const BasicReadResult read = ReadBasicPage(state, BasicPageValues{}, &done);
        EXPECT_TRUE(read.ok()) << read.failedLines.toStdString();
        // Progress counts rows, not commands. The page has 14 rows, while the three cases send 15,
        // 14 and 16 read commands.
        EXPECT_EQ(done.load(), kBasicRowCount);
        EXPECT_EQ(withoutConnection(sim::commandTrace(received(int(c.reads.size())))), c.reads);
        EXPECT_EQ(shownTexts(read.values), c.shown);

        // Without this the read commands would already satisfy the wait below, and the frames
        // would be compared from the wrong start.
        printer.clearLog();
        const BasicWritePlan plan = WriteBasicPage(state, read.values, allTicked());
        EXPECT_TRUE(plan.refused.empty());
        const QList<sim::LoggedUnit> written = received(int(c.writes.size()));
        // Fatal, because the loop indexes both lists with the same counter.
        ASSERT_EQ(written.size(), c.writes.size());
        for (int i = 0; i < written.size(); ++i) {
            EXPECT_EQ(written[i].unit.raw, c.writes[i])
                << "frame " << i << "\n  sent:     " << dump(written[i].unit.raw)
                << "\n  expected: " << dump(c.writes[i]);
            EXPECT_EQ(written[i].connection, 1); // one connection for the read and the write
        }
        ClosePortQuiet();
        printer.stop();
    }
}

// Checks the simulator's own tables without opening a port, so that a failed read in the other
// tests points to the page code or an injected fault and not to a missing seed value.
TEST_F(BasicPageSim, TheSimulatorHoldsAValueForEveryWordAndParameterOfThePage)
{
    for (int generation : {1, 2}) {
        for (const char* model : {"qM5C", "MV580"}) {
            SCOPED_TRACE(std::string(model) + " generation " + std::to_string(generation));
            sim::PrinterSimulator printer(QString::fromLatin1(model), generation);
            for (const ParamRow& row : kBasicPageRows) {
                // The table's words include their quotes, so the first and last characters are
                // dropped for the simulator's lookup. The seed function takes the quoted form.
                const QByteArray word(row.word.data() + 1, qsizetype(row.word.size()) - 2);
                EXPECT_EQ(printer.word(word), sim::basicRowWordSeed(row.word, generation))
                    << word.constData();
                std::vector<std::uint16_t> ids{row.key, row.keyOnlyKey};
                ids.insert(ids.end(), row.moreKeys.begin(), row.moreKeys.end());
                for (std::uint16_t id : ids) {
                    // Zero marks an unused key slot in a row.
                    if (id == 0)
                        continue;
                    const std::optional<sim::KeyValue> v = printer.key(id);
                    ASSERT_TRUE(v.has_value()) << id;
                    // The stored size must match the key table, because the port reader gives no
                    // number for a reply that is too short or too long.
                    EXPECT_EQ(v->bytes.size(), FindNumKey(id)->size) << id;
                    ASSERT_TRUE(sim::basicRowKeySeed(id, generation).has_value()) << id;
                }
            }
        }
    }
}

// A cut reply can still look right: low byte first, 9600 is 80 25 00 00, so its first three bytes
// already give 9600, just as one byte of the speed gives 4. Only the byte count tells them apart.
TEST_F(BasicPageSim, ThePortReaderGivesANumberOnlyWhenAllItsBytesCame)
{
    connect("qM5C", 1);
    struct Case {
        const char* name;
        std::uint16_t id;
        NumKeyType type;
        sim::KeyFault fault;
        std::optional<std::uint32_t> value;
    } cases[] = {
        {"whole baud rate", KeyComBaud, KeyTypeDword, {}, 9600u},
        {"three bytes of a baud rate", KeyComBaud, KeyTypeDword, {.shortBytes = 3}, std::nullopt},
        {"whole speed", KeyPrintSpeed, KeyTypeWord, {}, 4u},
        {"one byte of a speed", KeyPrintSpeed, KeyTypeWord, {.shortBytes = 1}, std::nullopt},
        {"a density with a byte too many", KeyDensity, KeyTypeByte, {.extraBytes = 1}, std::nullopt},
        {"whole density after that", KeyDensity, KeyTypeByte, {}, 10u},
    };
    PortParamReader reader(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set in every round, since an empty fault also clears the one before. The last case
        // relies on this, and it shows that the surplus density byte does not spoil the next
        // reply.
        printer_->withKeys([&](sim::KeyStore& keys) { keys.setFault(c.id, c.fault); });
        EXPECT_EQ(reader.getKeyNumber(c.id, c.type), c.value);
    }
}

struct FaultCase {
    const char* name;
    const char* model;
    int generation;
    std::function<void(sim::PrinterSimulator&)> fault;
    BasicRow failed;
};

TEST_F(BasicPageSim, AFaultyRowIsListedWhileEveryOtherRowIsRead)
{
    // The returned function runs after this call has ended, so it holds copies of the id and the
    // fault.
    const auto keyFault = [](std::uint16_t id, sim::KeyFault f) {
        return [id, f](sim::PrinterSimulator& p) {
            p.withKeys([&](sim::KeyStore& keys) { keys.setFault(id, f); });
        };
    };
    const FaultCase cases[] = {
        {"a silent parameter", "qM5C", 1, keyFault(KeyProtocol, {.silent = true}), BasicRow::Protocol},
        {"one byte of a word parameter", "qM5C", 1, keyFault(KeyPrintSpeed, {.shortBytes = 1}),
         BasicRow::PrintSpeed},
        {"a late reply", "qM5C", 1, keyFault(KeyMaxLength, {.delayMs = 500}), BasicRow::MaxiMumLen},
        {"a number outside the list", "qM5C", 1,
         [](sim::PrinterSimulator& p) {
             p.setKey(KeyMediaSensor, {.kind = sim::ValueKind::Number, .bytes = "\x09"});
         },
         BasicRow::PaperSensor},
        {"a word outside the list", "qM5C", 2,
         [](sim::PrinterSimulator& p) { p.setWord("media_sensor", "bogus"); }, BasicRow::PaperSensor},
        {"a silent word", "qM5C", 2, [](sim::PrinterSimulator& p) { p.setWord("density", ""); },
         BasicRow::Density},
        {"a key-only flag that does not answer", "MV580", 2, keyFault(KeyPeelOffSwitchA, {.silent = true}),
         BasicRow::ZPrintMode},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        sim::PrinterSimulator& printer = connect(c.model, c.generation);
        // Applied once the port is open but before the first read command, so the connection
        // itself is not affected.
        c.fault(printer);
        const BasicPageState state = stateFor(QString::fromLatin1(c.model), c.generation, allRowFeatures());
        BasicPageValues shown;
        // A recognisable earlier value, marked valid, shows what a failed read does to a row: the
        // text must stay as it was while the valid flag is cleared.
        shown[c.failed] = {.text = QStringLiteral("kept"), .index = -1, .raw = {}, .valid = true};
        const BasicReadResult read = ReadBasicPage(state, shown);
        // Compared as the whole text, so a second failing row would break the test too.
        EXPECT_EQ(read.failedLines, state.CaptionOf(c.failed) + QStringLiteral(" (read failed)\r\n"));
        EXPECT_EQ(read.values[c.failed].text, QStringLiteral("kept"));
        EXPECT_FALSE(read.values[c.failed].valid);
        for (int i = 0; i < kBasicRowCount; ++i) {
            if (BasicRow(i) != c.failed) {
                EXPECT_EQ(read.outcome[std::size_t(i)], RowOutcome::Read)
                    << kBasicPageRows[std::size_t(i)].control;
            }
        }

        // The write leaves the failed row out and sends the others.
        printer.clearLog();
        // All boxes are ticked, so only the cleared valid flag can keep the failed row out of the
        // plan.
        const BasicWritePlan plan = WriteBasicPage(state, read.values, allTicked());
        for (const BasicWriteStep& step : plan.steps)
            EXPECT_NE(step.row, c.failed);
        // An empty plan would pass the loop above without checking anything.
        EXPECT_FALSE(plan.steps.empty());
        EXPECT_EQ(received(int(plan.steps.size())).size(), qsizetype(plan.steps.size()));
        ClosePortQuiet();
        printer.stop();
    }
}

} // namespace
