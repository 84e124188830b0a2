// End-to-end tests of the numbered-parameter routines against the printer simulator over loopback TCP.
#include "sim_link_fixture.h"

#include "printer/PrinterNumKey_CMD_Key.h"
#include "printer/mdlPrinterLib_ESC.h"

#include <QElapsedTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace {

// The unnamed namespace keeps these helpers local to this file, so helpers of the same name in
// another test file do not clash at link time.
std::string dump(const QByteArray& bytes) { return bytes.toHex(' ').toUpper().toStdString(); }

::testing::AssertionResult sameBytes(const QByteArray& actual, const QByteArray& expected)
{
    if (actual == expected)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "\n  actual:   [" << dump(actual) << "]\n  expected: [" << dump(expected)
                                         << "]";
}

// Opens the link to the base fixture's simulator before a test and closes it afterwards. Tests for
// another model create it with otherPrinter and then move the link to it with usePrinter.
class NumKeyLink : public SimLinkTest {
protected:
    void SetUp() override
    {
        // The base runs first because usePrinter below needs the port string of its simulator.
        SimLinkTest::SetUp();
        MsgTitleError = QStringLiteral("Error");
        // The open-failure test looks for this text at the start of the message box.
        ErrOpenPortText = QStringLiteral("Open port failed");
        // The printer object is created once under this name and stays the same when a test
        // connects to a simulator of another model.
        ASSERT_EQ(EscCreatePrinter(QStringLiteral("YD912")), 0);
        usePrinter(sim);
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: the port closes while the printer object still exists, and the
        // base is torn down last.
        EscClosePort();
        EscDestroyPrinter();
        SimLinkTest::TearDown();
    }

    // Moves the link to the given simulator. The failing assertion inside ends just this helper,
    // not the test that called it.
    void usePrinter(sim::PrinterSimulator& printer)
    {
        // The old connection has to go first, as the routines work on one global port and take no
        // connection argument.
        EscClosePort();
        PortSetting = printer.portString();
        ASSERT_EQ(EscOpenPort(PortSetting), 0);
    }

    // A simulator of another model, for this test only.
    sim::PrinterSimulator& otherPrinter(const char* model, int generation)
    {
        // Replacing the pointer destroys the simulator of an earlier call, so a reference returned
        // before is invalid from here on.
        other_ = std::make_unique<sim::PrinterSimulator>(QString::fromLatin1(model), generation);
        // The function returns a value, and a fatal ASSERT works just in functions returning void,
        // so this is an EXPECT.
        EXPECT_TRUE(other_->start(0));
        return *other_;
    }

    // The fault belongs to one parameter id; other ids keep answering normally, which lets a test
    // check the exchange after a failed one.
    void setFault(sim::PrinterSimulator& printer, std::uint16_t id, const sim::KeyFault& fault)
    {
        printer.withKeys([&](sim::KeyStore& keys) { keys.setFault(id, fault); });
    }

    // The commands the printer received, once `count` have arrived.
    QList<sim::Unit> received(sim::PrinterSimulator& printer, int count)
    {
        // A setkey gets no reply, so the routine can return before the printer has logged the
        // frame; hence the wait of up to 2 s. More than `count` may be in the list, which is why
        // callers check its size.
        EXPECT_TRUE(printer.waitForCommands(count, 2000));
        QList<sim::Unit> units;
        for (const sim::LoggedUnit& l : printer.commands())
            units.append(l.unit);
        return units;
    }

    // Proves that nothing reached the printer before it: one getkey whose frame must be the only command.
    void expectNothingSentBefore(sim::PrinterSimulator& printer)
    {
        std::uint8_t density = 0;
        int ok = 0;
        ASSERT_EQ(GetKeyByte(KeyTypeByte, ok, false, 1, KeyDensity, density), 1);
        const QList<sim::Unit> units = received(printer, 1);
        ASSERT_EQ(units.size(), 1);
        EXPECT_EQ(units[0].verb, "getkey");
        EXPECT_EQ(units[0].keyId, KeyDensity);
    }

    // The printer logs a command before acting on it; one answered getkey after it shows it was acted on.
    void roundTrip()
    {
        int ok = 0;
        std::uint16_t dpi = 0;
        // This getkey is logged like any other command, so a test that counts commands afterwards
        // must include it.
        ASSERT_EQ(GetKeyWord(KeyTypeWord, ok, false, 1, KeyDpi, dpi), 2);
    }

    // Owned by the fixture, so the simulator outlives TearDown, which closes the connection to it.
    std::unique_ptr<sim::PrinterSimulator> other_;
};

TEST_F(NumKeyLink, GetkeyOfPrintSpeedSendsTheExactFrameAndReadsTheWord)
{
    ParamZone = 1;
    int ok = 0;
    std::uint16_t speed = 0;
    // The getter returns the number of bytes received, 2 for a word. Success is reported apart in
    // ok, and the number itself in the last argument.
    EXPECT_EQ(GetKeyWord(KeyTypeWord, ok, false, ParamZone, KeyPrintSpeed, speed), 2);
    EXPECT_EQ(ok, 1);
    // 4 is the value the simulator starts with.
    EXPECT_EQ(speed, 4);
    EXPECT_EQ(LastEscResult, 0);
    const QList<sim::Unit> units = received(sim, 1);
    ASSERT_EQ(units.size(), 1);
    EXPECT_TRUE(sameBytes(units[0].raw, hex("1B 1C 26 20 56 31 20 67 65 74 6B 65 79 0D 0A 01 CA 00 02")));
}

TEST_F(NumKeyLink, SetkeyOfDensityInFactoryModeSendsTheExactFrame)
{
    ParamZone = 0;
    int ok = 0;
    // Setters return true for a failure. False alone does not prove that something was sent, since
    // a wrong type selector gives false too, so ok is checked as well.
    EXPECT_FALSE(SetKeyByte(KeyTypeByte, ok, 10, ParamZone, KeyDensity));
    EXPECT_EQ(ok, 1);
    const QList<sim::Unit> units = received(sim, 1);
    ASSERT_EQ(units.size(), 1);
    EXPECT_TRUE(sameBytes(units[0].raw, hex("1B 1C 26 20 56 31 20 73 65 74 6B 65 79 0D 0A 00 CB 00 01 0A")));
}

TEST_F(NumKeyLink, SetKeyStringSendsTheTextZeroPaddedToThirtyTwoBytes)
{
    int ok = 0;
    EXPECT_FALSE(SetKeyString(KeyTypeText, ok, 32, false, QStringLiteral("Hello"), 1, KeyBtName));
    EXPECT_EQ(ok, 1);
    const QList<sim::Unit> units = received(sim, 1);
    ASSERT_EQ(units.size(), 1);
    EXPECT_EQ(units[0].size, 32);
    EXPECT_TRUE(sameBytes(units[0].value, QByteArray("Hello") + QByteArray(27, '\0')));
    // 19 bytes of head and 32 of value.
    EXPECT_EQ(units[0].raw.size(), 51);
    // The printer logs a unit as it arrives and stores it after: give it the moment to handle it.
    QElapsedTimer handled;
    handled.start();
    // The simulator keeps the text without its padding, so the stored value is compared with the
    // bare five letters.
    while (sim.key(KeyBtName)->bytes != QByteArray("Hello") && handled.elapsed() < 2000)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The loop above ends quietly on its time limit; this check is what turns that into a failure.
    EXPECT_EQ(sim.key(KeyBtName)->bytes, QByteArray("Hello"));
}

TEST_F(NumKeyLink, AddressesTravelInTheByteOrderOfTheModel)
{
    struct Case {
        const char* model;
        int generation;
        const char* sent;
    };
    const Case cases[] = {{"qM5C", 1, "21 00 A8 C0"}, {"MV580", 2, "C0 A8 00 21"}, {"qR355 Plus", 1, "C0 A8 00 21"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        sim::PrinterSimulator& printer = otherPrinter(c.model, c.generation);
        usePrinter(printer);
        // The order is picked by whole model name, as a caller would do it, so a wrong answer here
        // shows up as reversed bytes below.
        const bool group = IsKeyOnlyModel(QString::fromLatin1(c.model));

        // The printer's own gateway, seeded as 192.168.0.1, reads back as that address.
        int ok = 0;
        QByteArray raw;
        EXPECT_EQ(GetKeyBytes(KeyTypeBytes, ok, false, 4, raw, 1, KeyEthGateway), 4);
        EXPECT_EQ(DecodeKeyAddress(raw, group), QStringLiteral("192.168.0.1"));

        const KeyValueBytes address = EncodeKeyAddress(QStringLiteral("192.168.0.33"), group);
        ASSERT_TRUE(address.ok());
        // The size argument has to match the byte count of the value, or the routine refuses it
        // without sending.
        EXPECT_FALSE(SetKeyBytes(KeyTypeBytes, ok, 4, address.bytes, 1, KeyEthIp));
        const QList<sim::Unit> units = received(printer, 2);
        ASSERT_EQ(units.size(), 2);
        // Unit 0 is the getkey of the gateway, so the address frame is unit 1.
        EXPECT_TRUE(sameBytes(units[1].value, hex(c.sent)));

        // Both commands go over one connection, so the printer has handled the setkey before it
        // answers this getkey.
        EXPECT_EQ(GetKeyBytes(KeyTypeBytes, ok, false, 4, raw, 1, KeyEthIp), 4);
        EXPECT_EQ(ok, 1);
        EXPECT_EQ(DecodeKeyAddress(raw, group), QStringLiteral("192.168.0.33"));
    }
}

TEST_F(NumKeyLink, WritesAndReadsBackEveryValueType)
{
    int ok = 0;
    // byte
    EXPECT_FALSE(SetKeyByte(KeyTypeByte, ok, 3, 1, KeyBuzzerVolume));
    std::uint8_t b = 0;
    EXPECT_EQ(GetKeyByte(KeyTypeByte, ok, false, 1, KeyBuzzerVolume, b), 1);
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(b, 3);
    // word, signed word and small integer
    std::uint16_t w = 0;
    // The word and dword setters have no success flag; their return value and LastEscResult are
    // what a caller can look at.
    EXPECT_FALSE(SetKeyWord(KeyTypeWord, 3000, 1, KeyMaxLength));
    EXPECT_EQ(GetKeyWord(KeyTypeWord, ok, false, 1, KeyMaxLength, w), 2);
    EXPECT_EQ(w, 3000);
    // The parameter is signed, so -15 is accepted here, while the same kind of call for an
    // unsigned word refuses -1. It comes back as the raw 65521, which the cast turns into -15.
    EXPECT_FALSE(SetKeyWord(KeyTypeWord, -15, 1, KeyRowOffset));
    EXPECT_EQ(GetKeyWord(KeyTypeWord, ok, false, 1, KeyRowOffset, w), 2);
    EXPECT_EQ(static_cast<std::int16_t>(w), -15);
    EXPECT_FALSE(SetKeySmallInt(KeyTypeWord, 936, 1, KeyCodePage));
    // This getter opens the port itself, and it also works with the port already open.
    EXPECT_EQ(OpenAndGetKeyWord(KeyTypeWord, ok, false, 1, KeyCodePage, w), 2);
    EXPECT_EQ(w, 936);
    // dword, as a number and as bytes
    std::uint32_t d = 0;
    EXPECT_FALSE(SetKeyDword(KeyTypeDword, 115200, 1, KeyComBaud));
    EXPECT_EQ(GetKeyDword(KeyTypeDword, ok, false, 1, KeyComBaud, d), 4);
    EXPECT_EQ(d, 115200u);
    QByteArray four;
    // Five bytes are given and the first four are sent; the FF is left out, as the read below
    // shows. Fewer than four are refused.
    EXPECT_FALSE(SetKeyDwordBytes(KeyTypeDword, hex("02 00 00 00 FF"), 1, KeySelfTestPageInfo));
    EXPECT_EQ(GetKeyDwordToBuffer(KeyTypeDword, ok, false, 1, KeySelfTestPageInfo, four), 4);
    EXPECT_TRUE(sameBytes(four, hex("02 00 00 00")));
    // text
    QString text;
    // The true argument lower-cases the text before it is encoded, so the printer stores and
    // returns small letters.
    EXPECT_FALSE(SetKeyString(KeyTypeText, ok, 32, true, QStringLiteral("Lab-7 PRINTER"), 1, KeyBtName));
    EXPECT_EQ(GetKeyString(KeyTypeText, ok, false, text, 32, 1, KeyBtName), 32);  // NUL-padded
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(text, QStringLiteral("lab-7 printer"));
    // raw bytes
    QByteArray mac;
    EXPECT_FALSE(SetKeyBytes(KeyTypeBytes, ok, 6, EncodeKeyMac(QStringLiteral("AA:BB:CC:00:11:22")).bytes, 1, KeyEthMac));
    EXPECT_EQ(GetKeyBytes(KeyTypeBytes, ok, false, 6, mac, 1, KeyEthMac), 6);
    EXPECT_EQ(DecodeKeyMac(mac), QStringLiteral("AA:BB:CC:00:11:22"));
    EXPECT_EQ(LastEscResult, 0);
}

TEST_F(NumKeyLink, TextRepliesAreCutAtTheFirstNulAndANulOnlyReplyIsEmpty)
{
    // The counts are the bytes received: 32 from a printer that pads its texts, the text's own otherwise.
    struct Case {
        const char* what;
        bool padTexts;
        int nulInside, nulOnly;
    };
    // Five is the length of "AB", NUL and "CD". Eleven NULs come back for the printer name when
    // the printer does not pad, so a positive count can go with an empty text.
    const Case cases[] = {{"padded", true, 32, 32}, {"unpadded", false, 5, 11}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The second round starts without the fault that the first one set for the printer name.
        sim.withKeys([&](sim::KeyStore& keys) {
            keys.padTexts = c.padTexts;
            keys.clearFaults();
        });
        sim.setKey(KeyCompany, sim::KeyValue{sim::ValueKind::Text, QByteArray("AB\0CD", 5)});
        int ok = 0;
        // The old content shows that the getter replaces the text, also when the reply has nothing
        // before its first NUL.
        QString text = QStringLiteral("old");
        EXPECT_EQ(GetKeyString(KeyTypeText, ok, false, text, 32, 1, KeyCompany), c.nulInside);
        EXPECT_EQ(ok, 1);
        EXPECT_EQ(text, QStringLiteral("AB"));

        sim::KeyFault nul;
        nul.nulOnly = true;
        setFault(sim, KeyPrinterName, nul);
        text = QStringLiteral("old");
        EXPECT_EQ(GetKeyString(KeyTypeText, ok, false, text, 32, 1, KeyPrinterName), c.nulOnly);
        EXPECT_EQ(ok, 1);
        EXPECT_EQ(text, QString());

        // A printer value longer than the parameter is cut by the printer to the size asked for.
        sim.setKey(KeyHeadFactory, sim::KeyValue{sim::ValueKind::Text, QByteArray(40, 'h')});
        EXPECT_EQ(GetKeyString(KeyTypeText, ok, false, text, 32, 1, KeyHeadFactory), 32);
        EXPECT_EQ(text, QString(32, QLatin1Char('h')));
    }
}

// One getter call of each value type, for the fault tables.
struct Getter {
    const char* what;
    std::uint16_t id;
    std::function<int(int& ok)> call;
};

// Besides calling the getter, these functions check that its output was reset: numbers to 0, raw
// buffers to zeros at full length, a text to empty. They therefore suit just exchanges that are
// expected to fail.
std::vector<Getter> gettersOfEachType()
{
    return {
        {"byte", KeyDensity, [](int& ok) { std::uint8_t v = 7; const int r = GetKeyByte(KeyTypeByte, ok, false, 1, KeyDensity, v); EXPECT_EQ(v, 0); return r; }},
        {"word", KeyPrintSpeed, [](int& ok) { std::uint16_t v = 7; const int r = GetKeyWord(KeyTypeWord, ok, false, 1, KeyPrintSpeed, v); EXPECT_EQ(v, 0); return r; }},
        {"dword", KeyComBaud, [](int& ok) { std::uint32_t v = 7; const int r = GetKeyDword(KeyTypeDword, ok, false, 1, KeyComBaud, v); EXPECT_EQ(v, 0u); return r; }},
        {"dword bytes", KeySelfTestPageInfo, [](int& ok) { QByteArray v; const int r = GetKeyDwordToBuffer(KeyTypeDword, ok, false, 1, KeySelfTestPageInfo, v); EXPECT_EQ(v, QByteArray(4, '\0')); return r; }},
        {"mac", KeyEthMac, [](int& ok) { QByteArray v; const int r = GetKeyBytes(KeyTypeBytes, ok, false, 6, v, 1, KeyEthMac); EXPECT_EQ(v, QByteArray(6, '\0')); return r; }},
        {"text", KeyBtName, [](int& ok) { QString v = QStringLiteral("x"); const int r = GetKeyString(KeyTypeText, ok, false, v, 32, 1, KeyBtName); EXPECT_TRUE(v.isEmpty()); return r; }},
    };
}

TEST_F(NumKeyLink, SilentPrinterFailsEachParameterWithoutAValue)
{
    sim::KeyFault silent;
    silent.silent = true;
    for (const Getter& g : gettersOfEachType()) {
        SCOPED_TRACE(g.what);
        setFault(sim, g.id, silent);
        // Starting from 1 shows that the getter clears the flag itself and does not merely leave
        // it alone.
        int ok = 1;
        const int result = g.call(ok);
        EXPECT_EQ(ok, 0);
        // Zero or a negative count is accepted; what matters to callers is that no bytes are
        // claimed.
        EXPECT_LE(result, 0);
    }
}

TEST_F(NumKeyLink, ShortRepliesFailTheNumberAndRawParameters)
{
    struct Case {
        std::uint16_t id;
        int shortBytes;
        int expectedResult;
    };
    // The word and dword getters report the bytes received; the raw getter reports 0 unless complete.
    const Case cases[] = {{KeyPrintSpeed, 1, 1}, {KeyComBaud, 3, 3}, {KeySelfTestPageInfo, 2, 2}, {KeyEthMac, 5, 0}};
    for (const Getter& g : gettersOfEachType()) {
        for (const Case& c : cases) {
            if (c.id != g.id)
                continue;
            SCOPED_TRACE(g.what);
            sim::KeyFault cut;
            cut.shortBytes = c.shortBytes;
            setFault(sim, g.id, cut);
            int ok = 1;
            // A positive count is no sign of success: 3 of the 4 baud bytes are reported as 3, yet
            // ok is 0 and the value is reset.
            EXPECT_EQ(g.call(ok), c.expectedResult);
            EXPECT_EQ(ok, 0);
        }
    }
    // A shorter text is a text.
    sim::KeyFault cut;
    // "SIM-BT" cut to three bytes is "SIM". A text has no fixed length, so the client cannot know
    // that something is missing.
    cut.shortBytes = 3;
    setFault(sim, KeyBtName, cut);
    int ok = 0;
    QString text;
    EXPECT_EQ(GetKeyString(KeyTypeText, ok, false, text, 32, 1, KeyBtName), 3);
    EXPECT_EQ(text, QStringLiteral("SIM"));
}

TEST_F(NumKeyLink, RepliesLongerThanTheParameterFailAndDoNotSpillIntoTheNext)
{
    for (const Getter& g : gettersOfEachType()) {
        SCOPED_TRACE(g.what);
        sim::KeyFault longer;
        longer.extraBytes = g.id == KeyBtName ? 32 : 1;  // the text of "SIM-BT" plus 32 bytes is over 32
        setFault(sim, g.id, longer);
        int ok = 1;
        // Too many bytes give -1, unlike a short reply, whose count may be reported. The value is
        // dropped even though its first bytes might be right.
        EXPECT_EQ(g.call(ok), -1);
        EXPECT_EQ(ok, 0);
        // The next parameter reads its own value.
        std::uint16_t dpi = 0;
        // This fails if the surplus bytes stay in the input, because they would then be read ahead
        // of the resolution's own two.
        EXPECT_EQ(GetKeyWord(KeyTypeWord, ok, false, 1, KeyDpi, dpi), 2);
        EXPECT_EQ(ok, 1);
        EXPECT_EQ(dpi, 203);
    }
}

TEST_F(NumKeyLink, RepliesSplitWithPausesAreGathered)
{
    // splitAt is the number of bytes before the pause: 1 of 2, 3 of 4, 1 of 4 and 2 of 6, so the
    // rest is still missing when the first read ends.
    const struct {
        std::uint16_t id;
        int splitAt;
    } splits[] = {{KeyPrintSpeed, 1}, {KeyComBaud, 3}, {KeySelfTestPageInfo, 1}, {KeyEthMac, 2}};
    for (const auto& s : splits) {
        sim::KeyFault split;
        split.splitAt = s.splitAt;
        split.splitGapMs = 150;  // longer than the link's 50 ms gap: two reads
        setFault(sim, s.id, split);
    }
    int ok = 0;
    std::uint16_t speed = 0;
    // The size of a number is known, so the getter can go on reading after a pause until both
    // bytes are there.
    EXPECT_EQ(GetKeyWord(KeyTypeWord, ok, false, 1, KeyPrintSpeed, speed), 2);
    EXPECT_EQ(speed, 4);
    std::uint32_t baud = 0;
    EXPECT_EQ(GetKeyDword(KeyTypeDword, ok, false, 1, KeyComBaud, baud), 4);
    EXPECT_EQ(baud, 9600u);
    QByteArray info;
    EXPECT_EQ(GetKeyDwordToBuffer(KeyTypeDword, ok, false, 1, KeySelfTestPageInfo, info), 4);
    EXPECT_TRUE(sameBytes(info, hex("03 00 00 00")));
    QByteArray mac;
    EXPECT_EQ(GetKeyBytes(KeyTypeBytes, ok, false, 6, mac, 1, KeyEthMac), 6);
    EXPECT_EQ(DecodeKeyMac(mac), QStringLiteral("00:11:22:33:44:55"));

    // Within the link's gap a split text arrives as one reply.
    sim::KeyFault quick;
    // 10 ms is below the 50 ms that end a read, so the two parts, 2 bytes and the rest, are taken
    // as one.
    quick.splitAt = 2;
    quick.splitGapMs = 10;
    setFault(sim, KeyBtName, quick);
    QString name;
    EXPECT_EQ(GetKeyString(KeyTypeText, ok, false, name, 32, 1, KeyBtName), 32);
    EXPECT_EQ(name, QStringLiteral("SIM-BT"));
}

TEST_F(NumKeyLink, LateReplyIsDrainedAndNeverBecomesTheNextValue)
{
    sim::KeyFault late;
    late.delayMs = 450;  // after the 300 ms first-byte wait of the read
    setFault(sim, KeyDensity, late);
    int ok = 1;
    std::uint8_t density = 9;
    // The read gives up at 300 ms, and the drain then listens for another 300 ms. The reply comes
    // at 450 ms, inside the drain, and is thrown away there.
    EXPECT_EQ(GetKeyByte(KeyTypeByte, ok, false, 1, KeyDensity, density), 0);
    EXPECT_EQ(ok, 0);
    EXPECT_EQ(density, 0);
    std::uint8_t heat = 0;
    EXPECT_EQ(GetKeyByte(KeyTypeByte, ok, false, 1, KeyHeatAdjust, heat), 1);
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(heat, 100);  // not the density's 10
}

TEST_F(NumKeyLink, ReplyLaterThanTheDrainFailsTheNextParameterInsteadOfFeedingIt)
{
    sim::KeyFault veryLate;
    veryLate.delayMs = 700;  // after the read (300 ms) and the drain (300 ms)
    setFault(sim, KeyDensity, veryLate);
    int ok = 1;
    std::uint8_t value = 0;
    // The reply at 700 ms misses both the read and the drain, which are over at about 600 ms, so
    // it is still on its way when the next getkey starts.
    EXPECT_EQ(GetKeyByte(KeyTypeByte, ok, false, 1, KeyDensity, value), 0);
    EXPECT_EQ(ok, 0);
    // Two bytes for a one-byte parameter cannot be told apart, so the exchange fails rather than
    // return the density's 10 as the heat.
    EXPECT_EQ(GetKeyByte(KeyTypeByte, ok, false, 1, KeyHeatAdjust, value), -1);  // 0A and 64 together
    EXPECT_EQ(ok, 0);
    EXPECT_EQ(value, 0);
    // The failed exchange used up the stray byte, so asking for the same parameter again works.
    EXPECT_EQ(GetKeyByte(KeyTypeByte, ok, false, 1, KeyHeatAdjust, value), 1);
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(value, 100);
}

TEST_F(NumKeyLink, ALateReplyAfterACleanExchangeNeverBecomesTheNextValue)
{
    // Each row reads another type, because the input has to be emptied before the frame in the
    // byte, word, dword, raw and text getters alike.
    struct Case {
        const char* what;
        std::function<void()> next;  // the getkey after the late reply, with its own expectations
    };
    const Case cases[] = {
        {"byte", [] {
             int ok = 0;
             std::uint8_t v = 0;
             EXPECT_EQ(GetKeyByte(KeyTypeByte, ok, false, 1, KeyDensity, v), 1);
             EXPECT_EQ(ok, 1);
             EXPECT_EQ(v, 10);
         }},
        {"word", [] {
             int ok = 0;
             std::uint16_t v = 0;
             EXPECT_EQ(GetKeyWord(KeyTypeWord, ok, false, 1, KeyPrintSpeed, v), 2);
             EXPECT_EQ(v, 4);
         }},
        {"dword", [] {
             int ok = 0;
             std::uint32_t v = 0;
             // The four late bytes have exactly the length of this reply, so a check of the length
             // alone could not recognise them as foreign.
             EXPECT_EQ(GetKeyDword(KeyTypeDword, ok, false, 1, KeyComBaud, v), 4);
             EXPECT_EQ(v, 9600u);
         }},
        {"mac", [] {
             int ok = 0;
             QByteArray v;
             EXPECT_EQ(GetKeyBytes(KeyTypeBytes, ok, false, 6, v, 1, KeyEthMac), 6);
             EXPECT_EQ(DecodeKeyMac(v), QStringLiteral("00:11:22:33:44:55"));
         }},
        {"text", [] {
             int ok = 0;
             QString v;
             EXPECT_EQ(GetKeyString(KeyTypeText, ok, false, v, 32, 1, KeyBtName), 32);
             EXPECT_EQ(v, QStringLiteral("SIM-BT"));
         }},
    };
    // The printer answers the resolution's two bytes in full, then four more bytes 150 ms later, long
    // after the read ended on its 50 ms gap: by the client's measure the exchange was clean.
    sim::KeyFault second;
    // With 4 extra bytes the reply has 6. Split at 2, the first part is a complete and correct
    // word, and the second is pure surplus.
    second.extraBytes = 4;
    second.splitAt = 2;
    second.splitGapMs = 150;
    setFault(sim, KeyDpi, second);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int ok = 0;
        std::uint16_t dpi = 0;
        // This getkey succeeds because its own reply is complete. The client cannot know yet that
        // more will come, so the next getkey has to deal with it.
        EXPECT_EQ(GetKeyWord(KeyTypeWord, ok, false, 1, KeyDpi, dpi), 2);
        EXPECT_EQ(ok, 1);
        EXPECT_EQ(dpi, 203);
        // Well past the 150 ms pause, so the bytes are waiting in the input before the next frame
        // goes out and not arriving during its read.
        std::this_thread::sleep_for(std::chrono::milliseconds(400));  // the late bytes are in by now
        c.next();
    }
}

TEST_F(NumKeyLink, DroppingLateInputAddsNoWaitWhenNothingIsPending)
{
    printer_link::Timings t = printer_link::timings();
    t.firstByteMs = 1000;  // a drain that waited for a first byte would cost a second per getkey
    printer_link::setTimings(t);
    QElapsedTimer timer;
    timer.start();
    // Even rounds read a word and odd ones a text, so both kinds of read are timed.
    for (int i = 0; i < 20; ++i) {
        int ok = 0;
        if (i % 2 == 0) {
            std::uint16_t dpi = 0;
            ASSERT_EQ(GetKeyWord(KeyTypeWord, ok, false, 1, KeyDpi, dpi), 2) << i;
            ASSERT_EQ(dpi, 203) << i;
        } else {
            QString name;
            ASSERT_EQ(GetKeyString(KeyTypeText, ok, false, name, 32, 1, KeyBtName), 32) << i;
            ASSERT_EQ(name, QStringLiteral("SIM-BT")) << i;
        }
    }
    // A needless wait would cost 20 times 1000 ms. The limit of 5 s lies far below that and still
    // leaves room for the pauses that end the text reads.
    EXPECT_LT(timer.elapsed(), 5000) << "20 prompt getkeys; 20 s or more means a wait before each";
}

TEST_F(NumKeyLink, KeyOnlyModelsAnswerInTwoPassesAndEveryTypeIsRead)
{
    sim::PrinterSimulator& printer = otherPrinter("MV580", 2);
    usePrinter(printer);
    for (int gapMs : {20, 150}) {  // within and beyond the link's 50 ms gap
        SCOPED_TRACE(gapMs);
        printer.withKeys([&](sim::KeyStore& keys) {
            // The simulator splits its replies for this model by itself; the test changes just the
            // pause between the passes.
            EXPECT_TRUE(keys.twoPass);
            keys.twoPassGapMs = gapMs;
        });
        int ok = 0;
        std::uint16_t dpi = 0;
        // The values expected here, 300 dpi, 115200 baud and density 8, are those of this
        // simulated model and differ from the default printer's.
        EXPECT_EQ(OpenAndGetKeyWord(KeyTypeWord, ok, false, 1, KeyDpi, dpi), 2);
        EXPECT_EQ(dpi, 300);
        std::uint32_t baud = 0;
        EXPECT_EQ(GetKeyDword(KeyTypeDword, ok, false, 1, KeyComBaud, baud), 4);
        EXPECT_EQ(baud, 115200u);
        QByteArray ip;
        EXPECT_EQ(GetKeyBytes(KeyTypeBytes, ok, false, 4, ip, 1, KeyEthIp), 4);
        // This model belongs to the key-only group, so the bytes are decoded in address order.
        EXPECT_EQ(DecodeKeyAddress(ip, true), QStringLiteral("192.168.0.33"));
        std::uint8_t density = 0;
        // A one-byte value must be read correctly too, although there is nothing to split between
        // two passes.
        EXPECT_EQ(GetKeyByte(KeyTypeByte, ok, false, 1, KeyDensity, density), 1);
        EXPECT_EQ(density, 8);
        EXPECT_EQ(ok, 1);
    }
    // A text whose passes come within the link's gap is read whole.
    printer.withKeys([](sim::KeyStore& keys) { keys.twoPassGapMs = 20; });
    int ok = 0;
    QString name;
    EXPECT_EQ(GetKeyString(KeyTypeText, ok, false, name, 32, 1, KeyModelName), 32);
    EXPECT_EQ(name, QStringLiteral("MV580"));
}

TEST_F(NumKeyLink, ATextWhoseSecondPassComesAfterTheLinksGapIsReadWhole)
{
    sim::PrinterSimulator& printer = otherPrinter("qR5Y", 1);
    usePrinter(printer);
    // The second pass comes 85 ms after the first (a loaded machine or a slow printer): the read, 60 ms
    // after the frame, finds the first pass already 50 ms quiet and ends before the second arrives. The
    // text is neither cut short nor does its tail feed the next parameter. Padded, the first pass of
    // 16 bytes already holds the NULs after "qR5Y" and still is not the whole reply.
    struct Case {
        const char* what;
        bool padTexts;
        int count;
    };
    // The count is the whole reply: 32 with padding, and just the four letters of "qR5Y" without
    // it.
    const Case cases[] = {{"padded", true, 32}, {"unpadded", false, 4}};
    for (const Case& c : cases) {
        printer.withKeys([&](sim::KeyStore& keys) {
            keys.twoPassGapMs = 85;
            keys.padTexts = c.padTexts;
        });
        // The second round would fail if bytes of the first were left in the input.
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(::testing::Message() << c.what << ", round " << round);
            int ok = 0;
            QString name;
            EXPECT_EQ(GetKeyString(KeyTypeText, ok, false, name, 32, 1, KeyModelName), c.count);
            EXPECT_EQ(ok, 1);
            EXPECT_EQ(name, QStringLiteral("qR5Y"));
            std::uint16_t dpi = 0;
            // Asked right after the text, so a tail of the second pass that was left unread would
            // end up in this value or make its length wrong.
            EXPECT_EQ(GetKeyWord(KeyTypeWord, ok, false, 1, KeyDpi, dpi), 2);
            EXPECT_EQ(ok, 1);
            EXPECT_EQ(dpi, 203);
        }
    }
}

TEST_F(NumKeyLink, PendingValuesAreSavedOnlyBySaveParamZone)
{
    int ok = 0;
    EXPECT_FALSE(SetKeyByte(KeyTypeByte, ok, 12, 1, KeyDensity));
    std::uint8_t density = 0;
    // The answer also proves that the setkey was handled, so the stores can be inspected right
    // after it.
    EXPECT_EQ(GetKeyByte(KeyTypeByte, ok, false, 1, KeyDensity, density), 1);
    EXPECT_EQ(density, 12);  // the printer works with the value written
    sim.withKeys([](sim::KeyStore& keys) {
        // The write is kept apart as pending: the saved value is still 10 (0A) while the printer
        // already reports 12 (0C).
        EXPECT_EQ(keys.savedKey(KeyDensity)->bytes, QByteArray("\x0a"));
        EXPECT_EQ(keys.pendingKey(KeyDensity)->bytes, QByteArray("\x0c"));
    });

    EXPECT_FALSE(DoKeyCommand(KeyTypeWord, ok, false, KeyCmdSaveParamZone));
    EXPECT_EQ(ok, 1);
    // The do command has no reply, so without this exchange the store might be inspected before
    // the save took place.
    roundTrip();
    sim.withKeys([](sim::KeyStore& keys) {
        EXPECT_EQ(keys.savedKey(KeyDensity)->bytes, QByteArray("\x0c"));
        // Saving moves the pending value over, so none is left.
        EXPECT_FALSE(keys.pendingKey(KeyDensity));
    });

    // Written but not saved: a restart of the printer forgets it.
    EXPECT_FALSE(SetKeyByte(KeyTypeByte, ok, 14, 1, KeyDensity));
    EXPECT_FALSE(DoKeyCommand(KeyTypeWord, ok, false, "\"reset_printer\""));
    // The answer is 12, the value last saved, and not the 14 written after it. This getkey also
    // makes sure that the reset was carried out.
    EXPECT_EQ(GetKeyByte(KeyTypeByte, ok, false, 1, KeyDensity, density), 1);
    EXPECT_EQ(density, 12);
    sim.withKeys([](sim::KeyStore& keys) {
        // One save and one reset, each touching a single key: the save stored 12 and the reset
        // dropped 14.
        ASSERT_EQ(keys.zoneEvents().size(), 2);
        EXPECT_EQ(keys.zoneEvents()[0].kind, sim::ZoneEvent::Save);
        EXPECT_EQ(keys.zoneEvents()[0].keysAffected, 1);
        EXPECT_EQ(keys.zoneEvents()[1].kind, sim::ZoneEvent::Reset);
        EXPECT_EQ(keys.zoneEvents()[1].keysAffected, 1);
    });
}

TEST_F(NumKeyLink, FactoryWritesNeedUnlockParaWhenThePrinterLocksItsZone)
{
    sim.withKeys([](sim::KeyStore& keys) { keys.zoneZeroNeedsUnlock = true; });
    ParamZone = 0;
    int ok = 0;
    // The client still sees success, because a setkey is not answered. Whether the printer
    // accepted it shows up just in the simulator's records.
    EXPECT_FALSE(SetKeyByte(KeyTypeByte, ok, 5, ParamZone, KeyDensity));  // refused by the printer
    EXPECT_FALSE(DoKeyCommand(KeyTypeWord, ok, false, KeyCmdUnlockPara));
    EXPECT_FALSE(SetKeyByte(KeyTypeByte, ok, 6, ParamZone, KeyHeatAdjust));
    EXPECT_FALSE(DoKeyCommand(KeyTypeWord, ok, false, KeyCmdSaveParamZone));
    roundTrip();
    // The five commands are setkey, unlock, setkey, save and the getkey of roundTrip, so the do
    // frames are units 1 and 3.
    const QList<sim::Unit> units = received(sim, 5);
    ASSERT_EQ(units.size(), 5);
    EXPECT_TRUE(sameBytes(units[1].raw, QByteArray("\x1b\x1c& V1 do \"unlock_para\"\r\n")));
    EXPECT_TRUE(sameBytes(units[3].raw, QByteArray("\x1b\x1c& V1 do \"save_param_zone\"\r\n")));
    sim.withKeys([](sim::KeyStore& keys) {
        // The write before the unlock left density at 10, while heat took the 6 written after it.
        EXPECT_EQ(keys.savedKey(KeyDensity)->bytes, QByteArray("\x0a"));
        EXPECT_EQ(keys.savedKey(KeyHeatAdjust)->bytes, QByteArray("\x06"));
        // The zone is locked again once the values are saved, so a later factory write would need
        // another unlock.
        EXPECT_FALSE(keys.unlocked());
        // The refused write is an event of its own. The accepted one leaves no event apart from
        // the save.
        ASSERT_EQ(keys.zoneEvents().size(), 3);
        EXPECT_EQ(keys.zoneEvents()[0].kind, sim::ZoneEvent::LockedWrite);
        EXPECT_EQ(keys.zoneEvents()[0].keyId, KeyDensity);
        EXPECT_EQ(keys.zoneEvents()[1].kind, sim::ZoneEvent::Unlock);
        EXPECT_EQ(keys.zoneEvents()[2].kind, sim::ZoneEvent::Save);
    });
}

TEST_F(NumKeyLink, ValuesThatDoNotFitAreRefusedBeforeAnythingIsSent)
{
    int ok = 1;
    // call returns the routine's own result, where true means failure. Rows for routines without a
    // success flag set reportsSuccess to false.
    struct Case {
        const char* what;
        std::function<bool(int& ok)> call;
        bool reportsSuccess = true;  // the routine has a success flag
    };
    // The limits depend on the parameter as well as the routine: -1 is refused for the unsigned
    // speed and 40000 for a signed offset. SetKeySmallInt ends at 32767, so 32768 fails. The
    // address row passes the empty bytes of a failed encoding, which do not have the 4 bytes asked
    // for.
    const Case cases[] = {
        {"byte 256", [](int& s) { return SetKeyByte(KeyTypeByte, s, 256, 1, KeyDensity); }},
        {"byte -1", [](int& s) { return SetKeyByte(KeyTypeByte, s, -1, 1, KeyDensity); }},
        {"word 65536", [](int&) { return SetKeyWord(KeyTypeWord, 65536, 1, KeyPrintSpeed); }, false},
        {"unsigned word -1", [](int&) { return SetKeyWord(KeyTypeWord, -1, 1, KeyPrintSpeed); }, false},
        {"signed word 40000", [](int&) { return SetKeyWord(KeyTypeWord, 40000, 1, KeyRowOffset); }, false},
        {"signed word -32769", [](int&) { return SetKeyWord(KeyTypeWord, -32769, 1, KeyColumnOffset); }, false},
        {"small integer 32768", [](int&) { return SetKeySmallInt(KeyTypeWord, 32768, 1, KeyCodePage); }, false},
        {"dword -1", [](int&) { return SetKeyDword(KeyTypeDword, -1, 1, KeyComBaud); }, false},
        {"dword 2^32", [](int&) { return SetKeyDword(KeyTypeDword, 4294967296LL, 1, KeyComBaud); }, false},
        {"dword of 3 bytes", [](int&) { return SetKeyDwordBytes(KeyTypeDword, QByteArray(3, '\1'), 1, KeySelfTestPageInfo); }, false},
        {"text of 40 characters", [](int& s) { return SetKeyString(KeyTypeText, s, 32, false, QString(40, QLatin1Char('a')), 1, KeyBtName); }},
        {"text with CR LF", [](int& s) { return SetKeyString(KeyTypeText, s, 32, false, QStringLiteral("a\r\nb"), 1, KeyBtName); }},
        {"text outside the code page", [](int& s) { return SetKeyString(KeyTypeText, s, 32, false, QStringLiteral("\U0001F600"), 1, KeyBtName); }},
        {"text size 0", [](int& s) { return SetKeyString(KeyTypeText, s, 0, false, QString(), 1, KeyBtName); }},
        {"raw of 5 for 6", [](int& s) { return SetKeyBytes(KeyTypeBytes, s, 6, QByteArray(5, '\1'), 1, KeyEthMac); }},
        {"raw of 7 for 6", [](int& s) { return SetKeyBytes(KeyTypeBytes, s, 6, QByteArray(7, '\1'), 1, KeyEthMac); }},
        {"address octet 300", [](int& s) { return SetKeyBytes(KeyTypeBytes, s, 4, EncodeKeyAddress(QStringLiteral("192.168.0.300"), false).bytes, 1, KeyEthIp); }},
        {"do with CR in the name", [](int& s) { return DoKeyCommand(KeyTypeWord, s, false, "\"save\r\n\""); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both results are set to success before each call, so a value left from the row before
        // cannot pass for a refusal.
        ok = 1;
        LastEscResult = 0;
        EXPECT_TRUE(c.call(ok));
        if (c.reportsSuccess) {
            EXPECT_EQ(ok, 0);
        }
        EXPECT_EQ(LastEscResult, ErrKeyValueRefused);
    }
    // One check covers the whole table: if a single row had sent a frame, this getkey would not be
    // the only command logged.
    expectNothingSentBefore(sim);
    EXPECT_EQ(sim.key(KeyDensity)->bytes, QByteArray("\x0a"));
}

TEST_F(NumKeyLink, WrongTypeSelectorSendsNothing)
{
    int ok = 1;
    std::uint8_t b = 1;
    std::uint16_t w = 1;
    std::uint32_t d = 1;
    QByteArray raw;
    QString text;
    // Each routine accepts the selector of its own type and returns 0 bytes for another one
    // without touching the line.
    EXPECT_EQ(GetKeyByte(KeyTypeWord, ok, false, 1, KeyDensity, b), 0);
    EXPECT_EQ(ok, 0);
    EXPECT_EQ(GetKeyWord(KeyTypeByte, ok, false, 1, KeyPrintSpeed, w), 0);
    EXPECT_EQ(OpenAndGetKeyWord(KeyTypeDword, ok, false, 1, KeyDpi, w), 0);
    EXPECT_EQ(GetKeyDword(KeyTypeWord, ok, false, 1, KeyComBaud, d), 0);
    EXPECT_EQ(GetKeyDwordToBuffer(KeyTypeBytes, ok, false, 1, KeySelfTestPageInfo, raw), 0);
    EXPECT_EQ(GetKeyString(KeyTypeBytes, ok, false, text, 32, 1, KeyBtName), 0);
    EXPECT_EQ(GetKeyBytes(KeyTypeText, ok, false, 6, raw, 1, KeyEthMac), 0);
    // A wrong selector makes the setters return false, the same as success, so a caller who needs
    // to know has to look at ok where there is one.
    EXPECT_FALSE(SetKeyByte(KeyTypeWord, ok, 1, 1, KeyDensity));
    EXPECT_FALSE(SetKeyWord(KeyTypeByte, 1, 1, KeyPrintSpeed));
    EXPECT_FALSE(SetKeySmallInt(KeyTypeDword, 1, 1, KeyCodePage));
    EXPECT_FALSE(SetKeyDword(KeyTypeWord, 1, 1, KeyComBaud));
    EXPECT_FALSE(SetKeyDwordBytes(KeyTypeBytes, QByteArray(4, '\0'), 1, KeySelfTestPageInfo));
    EXPECT_FALSE(SetKeyString(KeyTypeBytes, ok, 32, false, QStringLiteral("x"), 1, KeyBtName));
    EXPECT_FALSE(SetKeyBytes(KeyTypeText, ok, 6, QByteArray(6, '\0'), 1, KeyEthMac));
    // A do command expects the word selector, although it carries no value.
    EXPECT_FALSE(DoKeyCommand(KeyTypeByte, ok, false, KeyCmdSaveParamZone));
    EXPECT_EQ(ok, 0);
    expectNothingSentBefore(sim);
}

TEST_F(NumKeyLink, GettersThatOpenAndCloseThePortKeepThePrinterObject)
{
    // The port is closed first so that the open flag of the calls below has work to do.
    EscClosePort();
    // Closing the port must not destroy the printer object, so the handle is compared after each
    // kind of call.
    const PrinterHandle handle = EscPrinterHandle.load();
    int ok = 0;
    std::uint8_t density = 0;
    // The true argument makes the getter open the port, do the exchange and close it again.
    EXPECT_EQ(GetKeyByte(KeyTypeByte, ok, true, 1, KeyDensity, density), 1);
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(EscPrinterHandle.load(), handle);
    std::uint16_t speed = 0;
    EXPECT_EQ(GetKeyWord(KeyTypeWord, ok, true, 1, KeyPrintSpeed, speed), 2);
    EXPECT_EQ(speed, 4);
    EXPECT_EQ(EscPrinterHandle.load(), handle);
    EXPECT_FALSE(DoKeyCommand(KeyTypeWord, ok, true, KeyCmdSaveParamZone));
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(EscPrinterHandle.load(), handle);
    // The port is closed again: a write without opening fails.
    EXPECT_NE(EscWriteData(QByteArray("x")), 0);

    // OpenAndGetKeyWord opens whatever its flag says and leaves the port open unless asked to close.
    EXPECT_EQ(OpenAndGetKeyWord(KeyTypeWord, ok, false, 1, KeyDpi, speed), 2);
    EXPECT_EQ(speed, 203);
    // Called without the open flag, this works just because the call above left the port open.
    EXPECT_EQ(GetKeyByte(KeyTypeByte, ok, false, 1, KeyDensity, density), 1);
    // Here the flag means closing afterwards, which the failing write below confirms.
    EXPECT_EQ(OpenAndGetKeyWord(KeyTypeWord, ok, true, 1, KeyDpi, speed), 2);
    EXPECT_NE(EscWriteData(QByteArray("x")), 0);
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

TEST_F(NumKeyLink, OpenFailureShowsTheBoxAndSendsNothing)
{
    // An open connection would outlast the refusal of new ones, so it is closed before the fault
    // is set.
    EscClosePort();
    sim::Faults refuse;
    refuse.connect = sim::ConnectMode::Refuse;
    sim.setFaults(refuse);
    // Without this wait the listener might still take a connection, and the open would succeed.
    ASSERT_TRUE(sim.waitListening(false, 2000));
    int ok = 1;
    std::uint8_t density = 0;
    std::uint16_t dpi = 0;
    EXPECT_EQ(GetKeyByte(KeyTypeByte, ok, true, 1, KeyDensity, density), 0);
    EXPECT_EQ(ok, 0);
    EXPECT_EQ(OpenAndGetKeyWord(KeyTypeWord, ok, true, 1, KeyDpi, dpi), 0);
    // A failed open returns false here, while a failed write returns true, so ok is what tells
    // that the command was not carried out.
    EXPECT_FALSE(DoKeyCommand(KeyTypeWord, ok, true, KeyCmdSaveParamZone));  // not a write failure
    EXPECT_EQ(ok, 0);
    EXPECT_NE(LastEscResult, 0);
    const QList<core::RecordingDialogService::Box> shown = boxes.boxes();
    // Three calls tried to open the port, and each of them showed its own box.
    ASSERT_EQ(shown.size(), 3);
    EXPECT_TRUE(shown[0].text.startsWith(QStringLiteral("Open port failed:")));
    // The printer object survives a failed open, so the next attempt does not need to create it
    // again.
    EXPECT_EQ(EscPrinterHandle.load() != nullptr, true);
}

TEST_F(NumKeyLink, WriteFailuresAreReportedAndNothingIsRead)
{
    EscClosePort();
    int ok = 1;
    // SetKeyByte does not open the port, so the write fails, and the true result reports it.
    EXPECT_TRUE(SetKeyByte(KeyTypeByte, ok, 1, 1, KeyDensity));
    EXPECT_EQ(ok, 0);
    EXPECT_EQ(LastEscResult, printer_link::NotOpen);
    // With the open flag off the command goes straight to the closed port. That is a write
    // failure, so the result is true.
    EXPECT_TRUE(DoKeyCommand(KeyTypeWord, ok, false, KeyCmdSaveParamZone));
    EXPECT_EQ(ok, 0);
    std::uint16_t speed = 5;
    // -1 stands for a frame that could not be sent, whereas an unanswered getkey of a byte gives
    // 0. In both cases the value is reset.
    EXPECT_EQ(GetKeyWord(KeyTypeWord, ok, false, 1, KeyPrintSpeed, speed), -1);
    EXPECT_EQ(ok, 0);
    EXPECT_EQ(speed, 0);
    QString text = QStringLiteral("x");
    // The old text is cleared as well, so a caller that ignores the result does not show a stale
    // name.
    EXPECT_EQ(GetKeyString(KeyTypeText, ok, false, text, 32, 1, KeyBtName), -1);
    EXPECT_TRUE(text.isEmpty());
    EXPECT_EQ(LastEscResult, printer_link::NotOpen);
}

}  // namespace
