// The settings pages after the basic one against the printer simulator: commands in order, values shown, bytes written back.
#include "test_basic_page_fixture.h"

#include "tests/printer/sim_link_fixture.h"

#include "sim_other_pages.h"
#include "sim_startup.h"
#include "sim_store.h"

#include "mainwindow/pages/code_page_row.h"
#include "mainwindow/pages/eth_page.h"
#include "mainwindow/pages/other_pages.h"
#include "mainwindow/pages/serial_bt_page.h"
#include "mainwindow/pages/wlan_page.h"
#include "printer/PrinterCMD.h"
#include "printer/mdlDevPrt.h"
#include "printer/mdlPrinterLib_ESC.h"
#include "printer/mdlZumoFuncFTN.h"

#include <functional>
#include <memory>

namespace
{

using namespace basic_page_test;

std::string dump(const QByteArray& bytes)
{
    return bytes.toHex(' ').toUpper().toStdString();
}

// Frames written out here rather than built by the program.
QByteArray setkeyBytes(std::uint16_t id, const QByteArray& value, std::uint8_t zone = 1)
{
    QByteArray f("\x1b\x1c& V1 setkey\r\n", 15);
    f.append(char(zone)).append(char(id & 0xFF)).append(char(id >> 8)).append(char(value.size()));
    return f + value;
}

QByteArray setkey(std::uint16_t id, int size, qint64 value)
{
    QByteArray v;
    for (int i = 0; i < size; ++i)
        v.append(char((quint64(value) >> (8 * i)) & 0xFF));
    return setkeyBytes(id, v);
}

QByteArray setkeyText(std::uint16_t id, const QByteArray& text)
{
    QByteArray v = text;
    v.append(QByteArray(32 - text.size(), '\0'));
    return setkeyBytes(id, v);
}

QByteArray setval(const char* word, const char* value)
{
    return QByteArray("\x1b\x1c& V1 setval \"") + word + "\" \"" + value + "\"\r\n";
}

QStringList withoutConnection(const QStringList& trace)
{
    QStringList out;
    for (const QString& line : trace)
        out << line.section(QStringLiteral(": "), 1);
    return out;
}

// Features that let every gated row of the pages be read and written.
QSet<QString> allPageFeatures()
{
    return {QLatin1String(FTNNo_DataBits),         QLatin1String(FTNNo_Bluetooth_0_Name),
            QLatin1String(FTNNo_Bluetooth_0_Pwd),  QLatin1String(FTNNo_Bluetooth_0_Mac),
            QLatin1String(FTNNo_BtSimplePairing_SupportStyle__01_IsY),
            QLatin1String(FTNNo_Bluetooth_0_Switch_1), QLatin1String(FTNNo_eth_Switch_1),
            QLatin1String(FTNNo_wlan_Switch_1),    QLatin1String(FTNNo_wlan_key_require_1)};
}

// The pages' state for a model as the window hands it over (factory mode shows the switch rows).
PageState pageStateFor(const QString& model, int generation, const QSet<QString>& features, bool factory = true)
{
    const BasicPageState basic = stateFor(model, generation, features);
    ListsOfModel lists;
    lists.inputs.generation = generation;
    lists.inputs.model = model;
    lists.inputs.displayModel = model;
    lists.inputs.languageId = QStringLiteral("1033");
    lists.inputs.factoryMode = factory;
    lists.inputs.feature = [features](const QString& id) { return features.contains(id); };
    SetFtnCurrentModel(model);
    return OtherPageStateOf(basic, lists);
}

// What the window would hold after a read: the rows read valid, every box ticked, every control shown and
// enabled.
PageValues valuesAfter(const PageReadResult& read)
{
    PageValues v;
    v.text = read.shown;
    v.valid = read.read;
    for (const OtherPageLayout& page : OtherPageLayouts()) {
        for (std::size_t i = 0; i < page.count; ++i) {
            const PageRow& row = page.rows[i];
            if (!row.flag.empty())
                v.ticked.insert(q(row.flag));
            v.visible.insert(q(row.flag));
            for (const QString& c : row.controls()) {
                v.visible.insert(c);
                v.enabled.insert(c);
            }
        }
    }
    return v;
}

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

QStringList shownOf(const PageReadResult& r)
{
    QStringList out;
    for (auto it = r.shown.cbegin(); it != r.shown.cend(); ++it)
        out << it.key() + QLatin1Char('=') + it.value();
    return out;
}

using ReadFn = PageReadResult (*)(const PageState&, ParamReader&, std::atomic<std::int32_t>*);
using PlanFn = PageWritePlan (*)(const PageState&, const PageValues&);

struct RoundTrip {
    const char* name;
    const char* model;
    int generation;
    ReadFn read;
    PlanFn plan;
    QStringList reads;        // the read's commands, in order
    QStringList shown;        // what the page shows afterwards (control=value, by name)
    int counted;              // progress steps of the page
    QList<QByteArray> writes; // the write's frames, in order
    std::function<void(sim::ModelStore&)> prepare = {};
};

class OtherPagesSim : public SimLinkTest
{
protected:
    void SetUp() override
    {
        SimLinkTest::SetUp();
        useEnglishTexts();
        MsgTitleError = QStringLiteral("Error");
        ErrOpenPortText = QStringLiteral("Open port failed");
        ASSERT_EQ(EscCreatePrinter(QStringLiteral("YD912")), 0);
    }
    void TearDown() override
    {
        ClosePortQuiet();
        EscDestroyPrinter();
        if (printer_)
            printer_->stop();
        SetFtnCurrentModel(QString());
        core::setLangTextProvider({});
        SimLinkTest::TearDown();
    }

    sim::PrinterSimulator& connect(const char* model, int generation)
    {
        printer_ = std::make_unique<sim::PrinterSimulator>(QString::fromLatin1(model), generation);
        EXPECT_TRUE(printer_->start(0));
        PortSetting = printer_->portString();
        EXPECT_TRUE(EnsurePortOpen());
        return *printer_;
    }

    QList<sim::LoggedUnit> received(int count)
    {
        EXPECT_TRUE(printer_->waitForCommands(count, 3000));
        return printer_->commands();
    }

    // Reads the page, then writes back what it read, checking every command and frame.
    void roundTrip(const RoundTrip& c)
    {
        SCOPED_TRACE(c.name);
        sim::PrinterSimulator& printer = connect(c.model, c.generation);
        if (c.prepare)
            printer.withStore(c.prepare);
        const PageState state = pageStateFor(QString::fromLatin1(c.model), c.generation, allPageFeatures());
        TDevPrt device;
        PortParamReader reader(1, &device);
        std::atomic<std::int32_t> done{0};
        const PageReadResult read = c.read(state, reader, &done);
        EXPECT_TRUE(read.ok) << read.failedLines.toStdString();
        EXPECT_EQ(done.load(), c.counted);
        EXPECT_EQ(withoutConnection(sim::commandTrace(received(int(c.reads.size())))), c.reads);
        EXPECT_EQ(shownOf(read), sorted(c.shown));

        printer.clearLog();
        const PageWritePlan plan = c.plan(state, valuesAfter(read));
        EXPECT_TRUE(plan.refused.empty());
        EXPECT_TRUE(SendPageSteps(plan, 1, &device).isEmpty());
        const QList<sim::LoggedUnit> written = received(int(c.writes.size()));
        EXPECT_EQ(written.size(), c.writes.size());
        for (int i = 0; i < std::min(written.size(), c.writes.size()); ++i) {
            EXPECT_EQ(written[i].unit.raw, c.writes[i])
                << "frame " << i << "\n  sent:     " << dump(written[i].unit.raw)
                << "\n  expected: " << dump(c.writes[i]);
        }
        ClosePortQuiet();
        printer.stop();
    }

    std::unique_ptr<sim::PrinterSimulator> printer_;
};

} // namespace

namespace
{

QStringList keys(std::initializer_list<int> ids, int size = 1)
{
    QStringList out;
    for (int id : ids)
        out << QStringLiteral("getkey %1 zone 1 size %2").arg(id).arg(size);
    return out;
}

QStringList getvals(std::initializer_list<const char*> words)
{
    QStringList out;
    for (const char* w : words)
        out << QStringLiteral("getval ") + QLatin1String(w);
    return out;
}

QStringList parts(const char* id, const QStringList& values)
{
    QStringList out;
    for (int i = 0; i < values.size(); ++i)
        out << QStringLiteral("%1%2=%3").arg(QLatin1String(id)).arg(i + 1).arg(values[i]);
    return out;
}

const QStringList kEthShown = sorted(QStringList{"cmbDHCP=OFF", "cmbNetSwitch=On"} +
                                     parts("txtIP", {"192", "168", "0", "33"}) +
                                     parts("txtSN", {"255", "255", "255", "0"}) +
                                     parts("txtGate", {"192", "168", "0", "1"}) +
                                     parts("txtIP_MAC", {"00", "11", "22", "33", "44", "55"}));
const QStringList kWlanAddresses = parts("txtWSN", {"255", "255", "255", "0"}) +
                                   parts("txtWMAC", {"00", "11", "22", "33", "44", "77"});

RoundTrip roundTripCases[] = {
    // ---- Serial page ----
    {"serial, generation 1: numbered, the list values of parity, flow control and stop bits", "qM5C", 1,
     &ReadCommPage, &PlanCommWrite,
     QStringList{"getkey 108 zone 1 size 4"} + keys({111, 109, 112, 110}),
     {"cbbBaudRate=9600", "cbbDataBits=7", "cbbParity=Odd", "cbbStopBits=2", "cmbFlowControl=XON/XOFF"}, 5,
     {setkey(KeyComBaud, 4, 9600), setkey(KeyComDataBits, 1, 7), setkey(KeyComParity, 1, 2),
      setkey(KeyComFlow, 1, 1), setkey(KeyComStopBits, 1, 2)}},
    {"serial, generation 2: the items by text, written lower-cased", "qM5C", 2, &ReadCommPage, &PlanCommWrite,
     getvals({"com_baud", "com_wordlength", "com_parity", "com_flow", "com_stopbits"}),
     {"cbbBaudRate=19200", "cbbDataBits=7", "cbbParity=Even", "cbbStopBits=2", "cmbFlowControl=XON/XOFF"}, 5,
     {setval("com_baud", "19200"), setval("com_wordlength", "7"), setval("com_parity", "even"),
      setval("com_flow", "xon/xoff"), setval("com_stopbits", "2")}},
    {"serial, key-only model: the page is neither read nor written", "MV580", 2, &ReadCommPage, &PlanCommWrite,
     {}, {}, 0, {}},
    // ---- Bluetooth page ----
    {"Bluetooth, generation 1: numbered, the MAC address read but never written", "qM5C", 1, &ReadBtPage,
     &PlanBtWrite, keys({138}) + keys({104}, 32) + keys({106}) + keys({105}, 32) + keys({107}, 6),
     QStringList{"cmbBtSimplePairing=Off", "cmbBtSwitch=On", "txtBTName=SIM-BT", "txtBTPWD=0000"} +
         parts("txtBT_MAC", {"00", "11", "22", "33", "44", "66"}),
     5,
     {setkey(KeyBtSwitch, 1, 1), setkeyText(KeyBtName, "SIM-BT"), setkey(KeyBtSimplePairing, 1, 1),
      setkeyText(KeyBtPwd, "0000")}},
    {"Bluetooth, generation 2: by text; simple pairing has no word", "qM5C", 2, &ReadBtPage, &PlanBtWrite,
     getvals({"bt_switch", "bt_name", "bt_pwd", "bt_mac"}),
     QStringList{"cmbBtSwitch=On", "txtBTName=SIM-BT", "txtBTPWD=0000"} +
         parts("txtBT_MAC", {"00", "11", "22", "33", "44", "66"}),
     5, {setval("bt_switch", "on"), setval("bt_name", "SIM-BT"), setval("bt_pwd", "0000")}},
    {"Bluetooth, key-only model: numbered on generation 2", "MV580", 2, &ReadBtPage, &PlanBtWrite,
     keys({138}) + keys({104}, 32) + keys({106}) + keys({105}, 32) + keys({107}, 6),
     QStringList{"cmbBtSimplePairing=Off", "cmbBtSwitch=Off", "txtBTName=SIM-BT", "txtBTPWD=0000"} +
         parts("txtBT_MAC", {"00", "11", "22", "33", "44", "66"}),
     5,
     {setkey(KeyBtSwitch, 1, 0), setkeyText(KeyBtName, "SIM-BT"), setkey(KeyBtSimplePairing, 1, 1),
      setkeyText(KeyBtPwd, "0000")}},
    // ---- Ethernet and IPv6 pages ----
    {"Ethernet, generation 1: addresses kept last octet first", "qM5C", 1, &ReadEthPage, &PlanEthWrite,
     keys({131, 100}) + keys({101, 102, 103}, 4) + keys({113}, 6), kEthShown, 9,
     {setkey(KeyEthSwitch, 1, 1), setkey(KeyEthDhcp, 1, 0), setkeyBytes(KeyEthIp, QByteArray("\x21\x00\xA8\xC0", 4)),
      setkeyBytes(KeyEthMask, QByteArray("\x00\xFF\xFF\xFF", 4)), setkeyBytes(KeyEthGateway, QByteArray("\x01\x00\xA8\xC0", 4)),
      setkeyBytes(KeyEthMac, QByteArray("\x00\x11\x22\x33\x44\x55", 6))}},
    {"Ethernet and IPv6, generation 2: an IPv6 model by text", "qR5N", 2, &ReadEthPage, &PlanEthWrite,
     getvals({"ethernet_switch", "eth_dhcp", "eth_ip", "eth_mask", "eth_gateway", "eth_ip_v6",
              "eth_subnet_length_v6", "eth_gateway_v6", "eth_mac"}),
     sorted(kEthShown + QStringList{"txtV6Gateway=fe80::1", "txtV6SubnetLen=64",
                                    "txtlIPv6=fe80::211:22ff:fe33:4455"}),
     9,
     {setval("ethernet_switch", "on"), setval("eth_dhcp", "off"), setval("eth_ip", "192.168.0.33"),
      setval("eth_mask", "255.255.255.0"), setval("eth_gateway", "192.168.0.1"),
      setval("eth_ip_v6", "fe80::211:22ff:fe33:4455"), setval("eth_subnet_length_v6", "64"),
      setval("eth_gateway_v6", "fe80::1"), setval("eth_mac", "00:11:22:33:44:55")}},
    {"Ethernet, key-only model: addresses kept in address order", "MV580", 2, &ReadEthPage, &PlanEthWrite,
     keys({131, 100}) + keys({101, 102, 103}, 4) + keys({113}, 6), kEthShown, 9,
     {setkey(KeyEthSwitch, 1, 1), setkey(KeyEthDhcp, 1, 0), setkeyBytes(KeyEthIp, QByteArray("\xC0\xA8\x00\x21", 4)),
      setkeyBytes(KeyEthMask, QByteArray("\xFF\xFF\xFF\x00", 4)), setkeyBytes(KeyEthGateway, QByteArray("\xC0\xA8\x00\x01", 4)),
      setkeyBytes(KeyEthMac, QByteArray("\x00\x11\x22\x33\x44\x55", 6))}},
    // ---- WLAN page ----
    {"WLAN, generation 1: the access point's parameters; DHCP on writes neither DHCP nor addresses", "qM5C", 1,
     &ReadWlanPage, &PlanWlanWrite,
     keys({132, 120}) + keys({122, 123}, 32) + keys({130}) + keys({128, 155, 154}, 4) + keys({147}, 6) +
         keys({121}),
     sorted(QStringList{"cmbWSwitch=Off", "cmbWifiAP_PwdNeeded=Yes", "cmbWifiDhcp=ON",
                        "cmbWifiMode=Access point (AP)", "txtWName=SIM-AP", "txtWPWD=12345678"} +
            parts("txtWIP", {"192", "168", "4", "1"}) + parts("txtWGate", {"192", "168", "4", "1"}) +
            kWlanAddresses),
     10,
     {setkey(KeyWlanSwitch, 1, 0), setkey(KeyWlanMode, 1, 1), setkeyText(KeyWlanApSsid, "SIM-AP"),
      setkey(KeyWlanKeyRequire, 1, 1), setkeyText(KeyWlanApKey, "12345678")}},
    {"WLAN, generation 2: station with DHCP off writes DHCP and the addresses", "qM5C", 2, &ReadWlanPage,
     &PlanWlanWrite,
     getvals({"wlan_switch", "wlan_mod", "wlan_ssid", "wlan_key", "wlan_dhcp", "wlan_ip", "wlan_mask",
              "wlan_gateway", "wlan_mac", "wlan_key_require"}),
     sorted(QStringList{"cmbWSwitch=On", "cmbWifiAP_PwdNeeded=Yes", "cmbWifiDhcp=OFF", "cmbWifiMode=Station (STA)",
                        "txtWName=SIMNET", "txtWPWD=12345678"} +
            parts("txtWIP", {"192", "168", "1", "50"}) + parts("txtWGate", {"192", "168", "1", "1"}) +
            kWlanAddresses),
     10,
     {setval("wlan_switch", "on"), setval("wlan_mod", "sta"), setval("wlan_dhcp", "off"),
      setval("wlan_ip", "192.168.1.50"), setval("wlan_mask", "255.255.255.0"), setval("wlan_gateway", "192.168.1.1"),
      setval("wlan_ssid", "SIMNET"), setval("wlan_key", "12345678")}},
    {"WLAN, key-only model: the station's parameters, addresses by text; DHCP on writes no address", "MV580", 2,
     &ReadWlanPage, &PlanWlanWrite,
     keys({132, 120}) + keys({124, 125}, 32) + keys({130}) + getvals({"wlan_ip", "wlan_mask", "wlan_gateway"}) +
         keys({147}, 6) + keys({121}),
     sorted(QStringList{"cmbWSwitch=On", "cmbWifiAP_PwdNeeded=Yes", "cmbWifiDhcp=ON", "cmbWifiMode=Station (STA)",
                        "txtWName=SIM-STA", "txtWPWD=87654321"} +
            parts("txtWIP", {"192", "168", "1", "50"}) + parts("txtWGate", {"192", "168", "1", "1"}) +
            kWlanAddresses),
     10,
     {setkey(KeyWlanSwitch, 1, 1), setkey(KeyWlanMode, 1, 2), setkey(KeyWlanDhcp, 1, 1),
      setkeyText(KeyWlanStaSsid, "SIM-STA"), setkeyText(KeyWlanStaKey, "87654321")}},
    {"WLAN, generation 2 in access-point mode with DHCP off: DHCP and addresses by text", "qM5C", 2,
     &ReadWlanPage, &PlanWlanWrite,
     getvals({"wlan_switch", "wlan_mod", "wlan_ssid", "wlan_key", "wlan_dhcp", "wlan_ip", "wlan_mask",
              "wlan_gateway", "wlan_mac", "wlan_key_require"}),
     sorted(QStringList{"cmbWSwitch=On", "cmbWifiAP_PwdNeeded=Yes", "cmbWifiDhcp=OFF",
                        "cmbWifiMode=Access point (AP)", "txtWName=SIMNET", "txtWPWD=12345678"} +
            parts("txtWIP", {"192", "168", "1", "50"}) + parts("txtWGate", {"192", "168", "1", "1"}) +
            kWlanAddresses),
     10,
     {setval("wlan_switch", "on"), setval("wlan_mod", "ap"), setval("wlan_dhcp", "off"),
      setval("wlan_ip", "192.168.1.50"), setval("wlan_mask", "255.255.255.0"), setval("wlan_gateway", "192.168.1.1"),
      setval("wlan_ssid", "SIMNET"), setval("wlan_key_require", "YES"), setval("wlan_key", "12345678")},
     [](sim::ModelStore& s) { s.setWord("wlan_mod", "AP"); }},
    // ---- Code page row ----
    {"code page, generation 1: a signed word", "qR5Y", 1, &ReadCodePageRow, &PlanCodePageWrite, keys({322}, 2),
     {"cmbCodepage=38 : Latin : CP_1252"}, 1, {setkey(KeyCodePage, 2, 38)}},
    {"code page, U570 on generation 2: numbered", "U570", 2, &ReadCodePageRow, &PlanCodePageWrite,
     keys({322}, 2), {"cmbCodepage=38 : Latin : CP_1252"}, 1, {setkey(KeyCodePage, 2, 38)}},
    {"code page, key-only model", "MV580", 2, &ReadCodePageRow, &PlanCodePageWrite, keys({322}, 2),
     {"cmbCodepage=38 : Latin : CP_1252"}, 1, {setkey(KeyCodePage, 2, 38)}},
    {"code page, a model without the row: nothing read or counted", "qM5C", 2, &ReadCodePageRow,
     &PlanCodePageWrite, {}, {}, 0, {}},
};

TEST_F(OtherPagesSim, EachPageReadsInOrderShowsTheValuesAndWritesThemBackByteForByte)
{
    for (const RoundTrip& c : roundTripCases)
        roundTrip(c);
}

} // namespace
