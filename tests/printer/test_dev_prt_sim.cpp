// End-to-end tests of the device object against the printer simulator: switches on both paths, open flags, failures.
#include "sim_link_fixture.h"

#include "printer/PrinterCMD.h"
#include "printer/mdlDevPrt.h"
#include "printer/mdlPrinterLib_ESC.h"
#include "printer/mdlZumoFuncFTN.h"

#include <QElapsedTimer>
#include <chrono>
#include <thread>

namespace {

using Getter = int (TDevPrt::*)(bool, QString&);
using Setter = int (TDevPrt::*)(bool, const QString&);

// The numbered frame head: prefix, verb, CR LF, zone, id (little-endian), size.
QByteArray keyHead(const char* verb, std::uint8_t zone, std::uint16_t id, std::uint8_t size)
{
    QByteArray head = sim::commandPrefix() + verb + "\r\n";
    head.append(static_cast<char>(zone));
    head.append(static_cast<char>(id & 0xFF));
    head.append(static_cast<char>(id >> 8));
    head.append(static_cast<char>(size));
    return head;
}

QByteArray setval(const char* word, const QByteArray& value)
{
    return sim::commandPrefix() + "setval \"" + word + "\" \"" + value + "\"\r\n";
}

QByteArray doCmd(const char* word) { return sim::commandPrefix() + "do \"" + word + "\"\r\n"; }

sim::KeyValue byteKey(std::uint8_t value) { return {sim::ValueKind::Number, QByteArray(1, static_cast<char>(value))}; }

class DevPrtSim : public SimLinkTest {
protected:
    void SetUp() override
    {
        SimLinkTest::SetUp();
        MsgTitleError = QStringLiteral("Error");
        ErrOpenPortText = QStringLiteral("Open port failed");
        PortSetting = sim.portString();
        ASSERT_EQ(EscCreatePrinter(QStringLiteral("YD912")), 0);
        dev.PortName = PortSetting;
        dev.PortTypeId = 4;
        dev.PrinterCreated = 1;
        useModel(2, "qM5C", 0);
    }
    void TearDown() override
    {
        EscDestroyPrinter();
        SetFtnCurrentModel(QString());
        SimLinkTest::TearDown();
    }

    static void useModel(int generation, const char* model, int altCmdSet)
    {
        ProtocolGeneration = generation;
        SetFtnCurrentModel(QString::fromLatin1(model));
        AltCmdSet = altCmdSet;
    }

    // The raw bytes of every command the simulator received, once `count` have arrived.
    QList<QByteArray> received(int count)
    {
        EXPECT_TRUE(sim.waitForCommands(count, 3000)) << "expected " << count << " commands";
        QList<QByteArray> out;
        for (const sim::LoggedUnit& u : sim.commands())
            out.append(u.unit.raw);
        return out;
    }

    TDevPrt dev;
};

struct SwitchCase {
    const char* name;
    Getter get;
    Setter set;
    const char* word;  // text word; nullptr when the switch has no text form
    std::uint16_t key;
};

const SwitchCase kSwitches[] = {
    {"Ethernet", &TDevPrt::GetEthSwitch, &TDevPrt::SetEthSwitch, "ethernet_switch", 131},
    {"WLAN key required", &TDevPrt::GetWlanKeyRequire, &TDevPrt::SetWlanKeyRequire, "wlan_key_require", 121},
    {"WLAN", &TDevPrt::GetWlanSwitch, &TDevPrt::SetWlanSwitch, "wlan_switch", 132},
    {"Bluetooth", &TDevPrt::GetBtSwitch, &TDevPrt::SetBtSwitch, "bt_switch", 138},
    {"Bluetooth simple pairing", &TDevPrt::GetBtSimplePairing, &TDevPrt::SetBtSimplePairing, nullptr, 106},
};

// The four reasons a model takes the numbered path.
struct GateCase {
    const char* why;
    int generation;
    const char* model;
    int altCmdSet;
};
const GateCase kNumberedGates[] = {
    {"generation 1", 1, "qM5C", 0},
    {"key-only model", 2, "MV580", 0},
    {"U570", 2, "U570", 0},
    {"alternative command set", 2, "qM5C", 1},
};

}  // namespace

TEST_F(DevPrtSim, SwitchGettersOnTheTextPathSendGetvalAndReturnTheReply)
{
    useModel(2, "qR355", 0);  // not "qR355 Plus": text commands
    for (const SwitchCase& s : kSwitches) {
        if (s.word == nullptr)
            continue;
        SCOPED_TRACE(s.name);
        sim.clearLog();
        sim.setWord(s.word, "on");
        QString text;
        EXPECT_EQ((dev.*s.get)(true, text), 1);
        EXPECT_EQ(text, QStringLiteral("on"));
        EXPECT_EQ(received(1), QList<QByteArray>{getval(s.word)});
        EXPECT_EQ(dev.PortIsOpen(), 0);  // closed as asked
    }
}

TEST_F(DevPrtSim, SwitchGettersOnTheNumberedPathReadTheirKeyInTheParameterZone)
{
    for (const GateCase& g : kNumberedGates) {
        for (std::uint8_t zone : {std::uint8_t{1}, std::uint8_t{0}}) {
            useModel(g.generation, g.model, g.altCmdSet);
            ParamZone = zone;
            for (const SwitchCase& s : kSwitches) {
                SCOPED_TRACE(testing::Message() << g.why << " zone " << int(zone) << " " << s.name);
                sim.clearLog();
                sim.setKey(s.key, byteKey(static_cast<std::uint8_t>(s.key % 7)));
                QString text;
                EXPECT_EQ((dev.*s.get)(true, text), 1);
                EXPECT_EQ(text, QString::number(s.key % 7));
                EXPECT_EQ(received(1), QList<QByteArray>{keyHead("getkey", zone, s.key, 1)});
                EXPECT_EQ(dev.PortIsOpen(), 0);
            }
        }
    }
}

TEST_F(DevPrtSim, EthernetSwitchWordFollowsTheModelsFeature)
{
    sim.setWord("eth_switch", "on");
    sim.setWord("ethernet_switch", "off");
    const struct {
        const char* model;
        const char* word;
        const char* value;
    } cases[] = {{"qM3A", "eth_switch", "on"}, {"qR355", "ethernet_switch", "off"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model);
        useModel(2, c.model, 0);
        sim.clearLog();
        QString text;
        EXPECT_EQ(dev.GetEthSwitch(true, text), 1);
        EXPECT_EQ(text, QString::fromLatin1(c.value));
        EXPECT_EQ(received(1), QList<QByteArray>{getval(c.word)});

        sim.clearLog();
        EXPECT_EQ(dev.SetEthSwitch(true, QStringLiteral("on")), 1);
        EXPECT_EQ(received(1), QList<QByteArray>{setval(c.word, "on")});
        EXPECT_EQ(sim.word(c.word), QByteArray("on"));
    }
}

TEST_F(DevPrtSim, SwitchSettersOnTheTextPathSendSetvalAndTheStoreChanges)
{
    useModel(2, "qR355", 0);
    for (const SwitchCase& s : kSwitches) {
        if (s.word == nullptr)
            continue;
        SCOPED_TRACE(s.name);
        sim.clearLog();
        EXPECT_EQ((dev.*s.set)(true, QStringLiteral("off")), 1);
        EXPECT_EQ(received(1), QList<QByteArray>{setval(s.word, "off")});
        EXPECT_EQ(sim.word(s.word), QByteArray("off"));
        EXPECT_EQ(dev.PortIsOpen(), 0);
    }
}

TEST_F(DevPrtSim, SwitchSettersOnTheNumberedPathSendOneSetkeyByte)
{
    for (const GateCase& g : kNumberedGates) {
        useModel(g.generation, g.model, g.altCmdSet);
        for (const SwitchCase& s : kSwitches) {
            SCOPED_TRACE(testing::Message() << g.why << " " << s.name);
            sim.clearLog();
            EXPECT_EQ((dev.*s.set)(true, QStringLiteral("1")), 1);
            EXPECT_EQ(received(1), QList<QByteArray>{keyHead("setkey", 1, s.key, 1) + '\x01'});
            ASSERT_TRUE(sim.key(s.key).has_value());
            EXPECT_EQ(sim.key(s.key)->bytes, QByteArray(1, '\x01'));
            EXPECT_EQ(dev.PortIsOpen(), 0);
        }
    }
    // The largest byte value goes through unchanged.
    sim.clearLog();
    EXPECT_EQ(dev.SetBtSwitch(true, QStringLiteral("255")), 1);
    EXPECT_EQ(received(1), QList<QByteArray>{keyHead("setkey", 1, 138, 1) + '\xFF'});
}

TEST_F(DevPrtSim, BlankValuesAndNonByteNumbersSendNothing)
{
    struct Case {
        const char* why;
        int generation;
        const char* model;
        const char* value;
    };
    const Case cases[] = {
        {"blank, text path", 2, "qR355", "  "},
        {"empty, text path", 2, "qR355", ""},
        {"blank, numbered path", 2, "MV580", "  "},
        {"word on the numbered path", 2, "MV580", "on"},
        {"too large for a byte", 1, "qM5C", "256"},
        {"negative", 1, "qM5C", "-1"},
        {"not decimal", 1, "qM5C", "0x1"},
        {"fraction", 1, "qM5C", "1.5"},
    };
    for (const Case& c : cases) {
        useModel(c.generation, c.model, 0);
        for (const SwitchCase& s : kSwitches) {
            SCOPED_TRACE(testing::Message() << c.why << " " << s.name);
            EXPECT_EQ((dev.*s.set)(true, QString::fromLatin1(c.value)), 0);
        }
    }
    EXPECT_EQ(sim.connectionsAccepted(), 0);  // the port was not even opened
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

TEST_F(DevPrtSim, SimplePairingHasNoTextForm)
{
    useModel(2, "qR355", 0);
    QString text = QStringLiteral("stale");
    EXPECT_EQ(dev.GetBtSimplePairing(true, text), 1);
    EXPECT_TRUE(text.isEmpty());
    EXPECT_EQ(dev.SetBtSimplePairing(true, QStringLiteral("1")), 0);
    EXPECT_EQ(sim.connectionsAccepted(), 0);
}

TEST_F(DevPrtSim, GetterWhoseReadFailsClosesThePortAndGivesNoValue)
{
    sim::Faults silent;
    silent.silent = true;
    sim.setFaults(silent);
    struct Case {
        const char* why;
        int generation;
        const char* model;
    };
    for (const Case& c : {Case{"text", 2, "qR355"}, Case{"numbered", 1, "qM5C"}}) {
        SCOPED_TRACE(c.why);
        useModel(c.generation, c.model, 0);
        sim.setWord("bt_switch", "on");
        sim.setKey(138, byteKey(1));
        QString text = QStringLiteral("stale");
        EXPECT_EQ(dev.GetBtSwitch(true, text), -1);
        EXPECT_TRUE(text.isEmpty());
        EXPECT_EQ(dev.PortIsOpen(), 0);
        EXPECT_TRUE(sim.waitIdle(2000));  // the printer saw the connection end
    }
}

TEST_F(DevPrtSim, GarbledRepliesAreReadFailuresNotValues)
{
    useModel(2, "qR355", 0);
    {
        SCOPED_TRACE("NUL bytes only");
        sim::Faults nul;
        nul.nulOnly = true;
        sim.setFaults(nul);
        sim.setWord("bt_switch", "on");
        QString text;
        EXPECT_EQ(dev.GetBtSwitch(true, text), -1);
        EXPECT_TRUE(text.isEmpty());
        EXPECT_EQ(dev.GetPaperWidth(true, text), -1);
        sim.setFaults({});
    }
    {
        SCOPED_TRACE("control characters");
        sim.setWord("wlan_switch", QByteArray("\x01\x02o", 3));
        QString text;
        EXPECT_EQ(dev.GetWlanSwitch(true, text), -1);
        EXPECT_TRUE(text.isEmpty());
    }
    {
        SCOPED_TRACE("NUL bytes inside a reply are dropped");
        sim.setWord("wlan_switch", QByteArray("o\0n", 3));
        QString text;
        EXPECT_EQ(dev.GetWlanSwitch(true, text), 1);
        EXPECT_EQ(text, QStringLiteral("on"));
    }
}

TEST_F(DevPrtSim, NothingReportsSuccessWhenTheWriteFails)
{
    // The port is not open and nobody opens it: every write fails.
    for (const GateCase& g : {GateCase{"text", 2, "qR355", 0}, kNumberedGates[0]}) {
        SCOPED_TRACE(g.why);
        useModel(g.generation, g.model, g.altCmdSet);
        QString text;
        EXPECT_EQ(dev.GetBtSwitch(false, text), -1);
        EXPECT_EQ(dev.SetBtSwitch(false, QStringLiteral("1")), 0);
    }
    EXPECT_EQ(dev.SetBtSvcMask(false, QStringLiteral("ABCD")), 0);
    EXPECT_EQ(dev.ResetPrinter(false), 0);
    EXPECT_EQ(sim.connectionsAccepted(), 0);
}

TEST_F(DevPrtSim, OpenFailureStopsTheExchangeWithOneBox)
{
    sim::Faults refuse;
    refuse.connect = sim::ConnectMode::Refuse;
    sim.setFaults(refuse);
    ASSERT_TRUE(sim.waitListening(false, 1000));
    QString text;
    EXPECT_EQ(dev.GetWlanSwitch(true, text), -1);
    EXPECT_EQ(dev.SetWlanSwitch(true, QStringLiteral("on")), 0);
    EXPECT_EQ(dev.FormatDisk(true), 0);
    EXPECT_EQ(dev.LastResult, printer_link::ConnectionRefused);
    const auto shown = boxes.boxes();
    ASSERT_EQ(shown.size(), 3);
    for (const auto& box : shown) {
        EXPECT_EQ(box.caption, QStringLiteral("Error"));
        EXPECT_TRUE(box.text.startsWith(QStringLiteral("Open port failed:%1").arg(printer_link::ConnectionRefused)));
    }
}

TEST_F(DevPrtSim, OwnSettingsReadAndWriteTheirWords)
{
    sim.setWord("bt_svcmask", "ab1f");
    sim.setWord("bt_get_version", "v1.2a");
    sim.setWord("paper_width", "80mm");
    QString text;
    EXPECT_EQ(dev.GetBtSvcMask(true, text), 1);
    EXPECT_EQ(text, QStringLiteral("AB1F"));
    EXPECT_EQ(dev.GetBtVersion(true, text), 1);
    EXPECT_EQ(text, QStringLiteral("V1.2A"));
    EXPECT_EQ(dev.GetPaperWidth(true, text), 1);
    EXPECT_EQ(text, QStringLiteral("80mm"));

    EXPECT_EQ(dev.SetBtSvcMask(true, QStringLiteral(" ab ")), 1);  // sent as given, blanks kept
    EXPECT_EQ(dev.SetDisplayLanguage(true, QStringLiteral("7")), 1);
    EXPECT_EQ(dev.SetDisplayLanguage(true, QStringLiteral(" ")), 0);
    EXPECT_EQ(received(5), (QList<QByteArray>{getval("bt_svcmask"), getval("bt_get_version"), getval("paper_width"),
                                              setval("bt_svcmask", " ab "), setval("display_language", "7")}));
    EXPECT_EQ(sim.word("display_language"), QByteArray("7"));
}

TEST_F(DevPrtSim, ValuesThatCannotStandInQuotesAreRefusedBeforeAnythingIsSent)
{
    useModel(2, "qR355", 0);
    const QString bad[] = {QStringLiteral("a\"b"), QStringLiteral("on\r\n"), QStringLiteral("o\nn"),
                           QString::fromUtf16(u"o\0n", 3), QStringLiteral("o\x01n"), QString::fromUtf16(u"\u4E2D")};
    for (const QString& value : bad) {
        SCOPED_TRACE(value.toStdString());
        EXPECT_EQ(dev.SetBtSvcMask(true, value), 0);
        EXPECT_EQ(dev.SetBtSwitch(true, value), 0);
        EXPECT_FALSE(LastTextCommandRefusal().ok());
        EXPECT_EQ(dev.SetVal(dev.WordBtSvcMask, value), -1);
    }
    // The next command is the first the printer receives.
    EXPECT_EQ(dev.ResetPrinter(true), 1);
    EXPECT_EQ(received(1), QList<QByteArray>{doCmd("reset_printer")});
}

TEST_F(DevPrtSim, DoCommandsSendTheirWordAndCloseAfterwards)
{
    using DoOp = int (TDevPrt::*)(bool);
    const struct {
        DoOp op;
        const char* word;
    } cases[] = {
        {&TDevPrt::ResetPrinter, "reset_printer"},
        {&TDevPrt::BtEnterOta, "bt_enter_ota"},
        {&TDevPrt::BtParaReset, "bt_para_reset"},
        {&TDevPrt::FormatDisk, "fs_fatfs_format_disk"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        sim.clearLog();
        dev.LastResult = 99;
        EXPECT_EQ((dev.*c.op)(true), 1);
        EXPECT_EQ(dev.LastResult, 0);
        EXPECT_EQ(received(1), QList<QByteArray>{doCmd(c.word)});
        EXPECT_EQ(dev.PortIsOpen(), 0);
    }
    // Inside an exchange the caller opened: the port stays open.
    sim.clearLog();
    ASSERT_TRUE(dev.OpenPort(true));
    EXPECT_TRUE(dev.DoDfu(false));
    EXPECT_EQ(dev.BtEnterOta(false), 1);
    EXPECT_EQ(dev.PortIsOpen(), -1);
    EXPECT_EQ(received(2), (QList<QByteArray>{doCmd("dfu"), doCmd("bt_enter_ota")}));
    EXPECT_TRUE(dev.ClosePort(true));
}

TEST_F(DevPrtSim, ACloseThroughTheTextLayerIsSeenByTheDeviceObject)
{
    sim.setWord("bt_switch", "on");
    ASSERT_TRUE(EnsurePortOpen());
    ASSERT_TRUE(dev.OpenPort(true));
    EXPECT_EQ(dev.PortIsOpen(), -1);

    ClosePort();  // the text layer's close
    EXPECT_EQ(PortIsOpen.load(), 0);
    EXPECT_EQ(dev.PortIsOpen(), 0);

    // The device object opens again instead of writing to a closed port.
    ASSERT_TRUE(dev.OpenPort(true));
    QString text;
    EXPECT_EQ(dev.GetBtSwitch(false, text), 1);
    EXPECT_EQ(text, QStringLiteral("on"));
    EXPECT_EQ(sim.connectionsAccepted(), 2);  // both layers shared the first connection

    // A close straight through the global port counts the same.
    EXPECT_EQ(EscClosePort(), 0);
    EXPECT_EQ(dev.PortIsOpen(), 0);
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

TEST_F(DevPrtSim, ACloseThroughTheDeviceObjectIsSeenByTheTextLayer)
{
    sim.setWord("dpi", "203");
    ASSERT_TRUE(dev.OpenPort(true));
    ASSERT_TRUE(EnsurePortOpen());
    EXPECT_EQ(PortIsOpen.load(), -1);

    ASSERT_TRUE(dev.ClosePort(true));
    EXPECT_EQ(PortIsOpen.load(), 0);

    // The text layer opens again and its exchange works.
    ASSERT_TRUE(EnsurePortOpen());
    EXPECT_EQ(GetVal(CmdWord("dpi")), QStringLiteral("203"));
    EXPECT_EQ(sim.connectionsAccepted(), 2);
    ClosePort();
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

TEST_F(DevPrtSim, HandleIsAlwaysTheGlobalPortsPrinterObject)
{
    EXPECT_EQ(dev.PrinterHandle(), EscPrinterHandle.load());
    ASSERT_EQ(EscDestroyPrinter(), 0);
    EXPECT_EQ(dev.PrinterHandle(), nullptr);
    EXPECT_FALSE(dev.OpenPort(false));
    EXPECT_EQ(dev.LastResult, TDevPrt::NoPrinterResult);

    ASSERT_EQ(EscCreatePrinter(QStringLiteral("YD912")), 0);
    EXPECT_EQ(dev.PrinterHandle(), EscPrinterHandle.load());
    ASSERT_TRUE(dev.OpenPort(false));
    EXPECT_EQ(dev.ResetPrinter(false), 1);
    EXPECT_EQ(received(1), QList<QByteArray>{doCmd("reset_printer")});
    EXPECT_TRUE(dev.ClosePort(false));
}

TEST_F(DevPrtSim, LateReplyIsDroppedBeforeTheNextQuestion)
{
    useModel(2, "qR355", 0);
    sim.setWord("bt_switch", "LATE");
    sim.setWord("wlan_switch", "off");
    sim::Faults slow;
    slow.replyDelayMs = 500;  // longer than the 300 ms a read waits for its first byte
    sim.setFaults(slow);
    ASSERT_TRUE(dev.OpenPort(true));
    QString text;
    EXPECT_EQ(dev.GetBtSwitch(false, text), -1);
    sim.setFaults({});
    EXPECT_EQ(dev.GetWlanSwitch(false, text), 1);
    EXPECT_EQ(text, QStringLiteral("off"));
    EXPECT_TRUE(dev.ClosePort(true));
}

TEST_F(DevPrtSim, ALateReplyAfterACleanExchangeIsDroppedBeforeTheNextQuestion)
{
    struct Case {
        const char* what;
        int generation;  // 2: text commands; 1: numbered parameters
        Getter get;
        const char* expected;
    };
    const Case cases[] = {
        {"WLAN switch, text", 2, &TDevPrt::GetWlanSwitch, "off"},
        {"paper width, text", 2, &TDevPrt::GetPaperWidth, "832"},
        {"Bluetooth version, text", 2, &TDevPrt::GetBtVersion, "V1.0.0"},
        {"WLAN switch, numbered", 1, &TDevPrt::GetWlanSwitch, "1"},
    };
    sim.setWord("wlan_switch", "off");
    sim.setKey(132, byteKey(1));
    // The printer answers "on" in full, then a second reply "LATE" 150 ms later, long after the read
    // ended on its 50 ms gap: by the client's measure the exchange was clean.
    sim.setWord("bt_switch", "onLATE");
    ASSERT_TRUE(dev.OpenPort(true));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        useModel(2, "qR355", 0);
        sim::Faults split;
        split.splitAt = 2;
        split.splitGapMs = 150;
        sim.setFaults(split);
        QString text;
        EXPECT_EQ(dev.GetBtSwitch(false, text), 1);
        EXPECT_EQ(text, QStringLiteral("on"));
        sim.setFaults({});
        std::this_thread::sleep_for(std::chrono::milliseconds(400));  // the late reply is in by now
        useModel(c.generation, "qR355", 0);
        EXPECT_EQ((dev.*c.get)(false, text), 1);
        EXPECT_EQ(text, QString::fromLatin1(c.expected));
    }
    EXPECT_TRUE(dev.ClosePort(true));
}

TEST_F(DevPrtSim, DroppingLateInputAddsNoWaitWhenNothingIsPending)
{
    printer_link::Timings t = printer_link::timings();
    t.firstByteMs = 1000;  // a drain that waited for a first byte would cost a second per getval
    printer_link::setTimings(t);
    useModel(2, "qR355", 0);
    ASSERT_TRUE(dev.OpenPort(true));
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < 20; ++i) {
        QString text;
        int count = 0;
        ASSERT_TRUE(dev.GetVal(dev.WordPaperWidth, text, count)) << i;
        ASSERT_EQ(text, QStringLiteral("832")) << i;
    }
    EXPECT_LT(timer.elapsed(), 5000) << "20 prompt getvals; 20 s or more means a wait before each";
    EXPECT_TRUE(dev.ClosePort(true));
}

TEST_F(DevPrtSim, DrainDropsWaitingInputAndStopsOnAnEndlessStream)
{
    ASSERT_TRUE(dev.OpenPort(true));
    sim.setWord("answer", "0123456789");
    ASSERT_EQ(dev.WriteData(getval("answer"), false), 0);
    ASSERT_TRUE(sim.waitForCommands(1, 2000));
    EXPECT_EQ(dev.DrainInput(100), 10);
    EXPECT_EQ(dev.DrainInput(100), 0);

    sim::Faults endless;
    endless.endlessStream = true;
    sim.setFaults(endless);
    ASSERT_EQ(dev.WriteData(getval("answer"), false), 0);
    QElapsedTimer t;
    t.start();
    const int dropped = dev.DrainInput(100);
    EXPECT_GT(dropped, 0);
    EXPECT_LE(dropped, TDevPrt::kDrainLimitBytes);
    EXPECT_LT(t.elapsed(), TDevPrt::kDrainLimitMs + 2000);
    EXPECT_TRUE(dev.ClosePort(true));
}

TEST_F(DevPrtSim, AFreshPrinterAnswersEverySwitchOnBothPaths)
{
    // No seeding here: the simulated printer knows the words and keys itself.
    for (const GateCase& g : {GateCase{"text", 2, "qR355", 0}, kNumberedGates[0]}) {
        useModel(g.generation, g.model, g.altCmdSet);
        for (const SwitchCase& s : kSwitches) {
            SCOPED_TRACE(testing::Message() << g.why << " " << s.name);
            QString text;
            EXPECT_EQ((dev.*s.get)(true, text), 1);
            if (s.word != nullptr || g.generation == 1) {
                EXPECT_FALSE(text.isEmpty());
            }
        }
    }
    QString text;
    EXPECT_EQ(dev.GetBtSvcMask(true, text), 1);
    EXPECT_EQ(dev.GetBtVersion(true, text), 1);
    EXPECT_EQ(dev.GetPaperWidth(true, text), 1);
}
