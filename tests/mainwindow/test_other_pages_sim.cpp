// The settings pages after the basic one against the printer simulator: commands in order, values shown, bytes written back.
#include "test_basic_page_fixture.h"

#include "tests/printer/sim_link_fixture.h"

#include "sim_other_pages.h"
#include "sim_startup.h"
#include "sim_store.h"

#include "mainwindow/pages/code_page_row.h"
#include "mainwindow/pages/dpl_page.h"
#include "mainwindow/pages/eth_page.h"
#include "mainwindow/pages/other_pages.h"
#include "mainwindow/pages/second_page.h"
#include "mainwindow/pages/serial_bt_page.h"
#include "mainwindow/pages/wlan_page.h"
#include "mainwindow/pages/zpl_page.h"
#include "printer/PrinterCMD.h"
#include "printer/mdlDevPrt.h"
#include "printer/mdlPrinterLib_ESC.h"
#include "printer/mdlZumoFuncFTN.h"

#include <QRegularExpression>

#include <functional>
#include <memory>

namespace
{

using namespace basic_page_test;

// Turns a frame into upper-case hex pairs with a space between them, so that a mismatch in a
// binary frame can be read in the failure text. The two bytes that open each frame here print as
// "1B 1C".
std::string dump(const QByteArray& bytes)
{
    return bytes.toHex(' ').toUpper().toStdString();
}

// Frames written out here rather than built by the program.
QByteArray setkeyBytes(std::uint16_t id, const QByteArray& value, std::uint8_t zone = 1)
{
    // The length 15 counts ESC, FS and the text through the line feed. Four header bytes follow:
    // the zone, the id with its low byte first, and the size of the value. Id 322 is 0x0142, so it
    // goes out as 42 01. The size takes one byte, so a value may have at most 255 bytes.
    QByteArray f("\x1b\x1c& V1 setkey\r\n", 15);
    f.append(char(zone)).append(char(id & 0xFF)).append(char(id >> 8)).append(char(value.size()));
    return f + value;
}

// Numbered frame for an integer value, in a field of the given number of bytes, built on
// setkeyBytes.
QByteArray setkey(std::uint16_t id, int size, qint64 value)
{
    // The low byte goes first: 9600 is 0x2580, so with size 4 it becomes 80 25 00 00. A negative
    // number is cast to unsigned before the shift and keeps its two's complement bytes, so -8 with
    // size 2 becomes F8 FF. Bytes above the size are dropped without notice, so the size must fit
    // the value.
    QByteArray v;
    for (int i = 0; i < size; ++i)
        v.append(char((quint64(value) >> (8 * i)) & 0xFF));
    return setkeyBytes(id, v);
}

// Numbered frame for a text, which travels in a field of fixed length whatever the length of the
// text.
QByteArray setkeyText(std::uint16_t id, const QByteArray& text)
{
    // The text is filled up with zero bytes to 32, so "SIM-BT" is followed by 26 of them and the
    // size byte reads 32. The text passed in must not be longer than 32 bytes, or the frame no
    // longer has that size.
    QByteArray v = text;
    v.append(QByteArray(32 - text.size(), '\0'));
    return setkeyBytes(id, v);
}

// Text frame that names a parameter by its word, the counterpart of the numbered frames above.
QByteArray setval(const char* word, const char* value)
{
    // Word and value each stand in double quotes and the line ends in CR LF. Nothing is escaped,
    // so a value with a quote or a line break in it would break the frame apart; the refusal cases
    // further down expect the plans to turn such values away.
    return QByteArray("\x1b\x1c& V1 setval \"") + word + "\" \"" + value + "\"\r\n";
}

// Strips the leading field of each trace line, so that the expected commands need not say on which
// connection they arrived.
QStringList withoutConnection(const QStringList& trace)
{
    // Section 1 onwards is everything after the first ": ", and later separators stay in the text.
    // A line without the separator would come out empty and so fail the comparison.
    QStringList out;
    for (const QString& line : trace)
        out << line.section(QStringLiteral(": "), 1);
    return out;
}

// Features that let every gated row of the pages be read and written.
QSet<QString> allPageFeatures()
{
    // The two features for URL-encoded names are left out on purpose of the set: with them the
    // names would be decoded and encoded, which the test of encoded names checks by adding them
    // itself.
    return {QLatin1String(FTNNo_DataBits),         QLatin1String(FTNNo_Bluetooth_0_Name),
            QLatin1String(FTNNo_Bluetooth_0_Pwd),  QLatin1String(FTNNo_Bluetooth_0_Mac),
            QLatin1String(FTNNo_BtSimplePairing_SupportStyle__01_IsY),
            QLatin1String(FTNNo_Bluetooth_0_Switch_1), QLatin1String(FTNNo_eth_Switch_1),
            QLatin1String(FTNNo_wlan_Switch_1),    QLatin1String(FTNNo_wlan_key_require_1),
            QLatin1String(FTNNo_DplUserCodeSoh_GetAndSetStyle__01_RIsY_WIsY),
            QLatin1String(FTNNo_DplUserCodeStx_GetAndSetStyle__01_RIsY_WIsY),
            QLatin1String(FTNNo_DplUserCodeCr_GetAndSetStyle__01_RIsY_WIsY),
            QLatin1String(FTNNo_DplUserCodeCntby_GetAndSetStyle__01_RIsY_WIsY)};
}

// The pages' state for a model as the window hands it over (factory mode shows the switch rows).
PageState pageStateFor(const QString& model, int generation, const QSet<QString>& features, bool factory = true)
{
    // Builds the state in two steps, the basic page's state and then the lists of the model, and
    // joins them at the end. It also sets the current model of the feature lookup, which is
    // global, so tests that call this set it back to an empty name when they finish.
    const BasicPageState basic = stateFor(model, generation, features);
    ListsOfModel lists;
    lists.inputs.generation = generation;
    lists.inputs.model = model;
    lists.inputs.displayModel = model;
    lists.inputs.languageId = QStringLiteral("1033");
    lists.inputs.factoryMode = factory;
    // The set is captured by value, because the function object is stored in the lists and may be
    // called after this function's parameter is gone.
    lists.inputs.feature = [features](const QString& id) { return features.contains(id); };
    SetFtnCurrentModel(model);
    return OtherPageStateOf(basic, lists);
}

// What the window would hold after a read: the rows read valid, every box ticked, every control shown and
// enabled.
PageValues valuesAfter(const PageReadResult& read)
{
    // Carries over the texts, the rows read and the dots of a read. The dots matter for lengths
    // shown in whole millimetres: 834 dots show as 104, and 104 times 8 would give 832, yet the
    // round trip expects 834 to go back. With an empty result this yields just the ticks and the
    // shown and enabled controls, which goodValues builds on.
    PageValues v;
    v.text = read.shown;
    v.valid = read.read;
    v.dots = read.dots;
    for (const OtherPageLayout& page : OtherPageLayouts()) {
        for (std::size_t i = 0; i < page.count; ++i) {
            const PageRow& row = page.rows[i];
            // A row without a flag has no tick box of its own, so there is nothing to tick for it.
            if (!row.flag.empty())
                v.ticked.insert(q(row.flag));
            v.visible.insert(q(row.flag));
            // A row can own several controls, such as the four octet edits of an address, and each
            // has to be shown and enabled on its own.
            for (const QString& c : row.controls()) {
                v.visible.insert(c);
                v.enabled.insert(c);
            }
        }
    }
    return v;
}

// Takes the list by value and returns the sorted copy, so the caller's list keeps its order.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

// Flattens the shown values into "control=value" lines, the form in which the expected values are
// written.
QStringList shownOf(const PageReadResult& r)
{
    // The lines are not sorted here. They are compared with a sorted list, so the comparison
    // relies on the shown values being iterated in key order.
    QStringList out;
    for (auto it = r.shown.cbegin(); it != r.shown.cend(); ++it)
        out << it.key() + QLatin1Char('=') + it.value();
    return out;
}

using ReadFn = PageReadResult (*)(const PageState&, ParamReader&, std::atomic<std::int32_t>*);
using PlanFn = PageWritePlan (*)(const PageState&, const PageValues&);

// One page on one model and generation: what the read must ask for and show, and which frames must
// go out when the same values are written back.
struct RoundTrip {
    const char* name;
    const char* model;
    int generation;
    // Plain function pointers, so the function of each page must have exactly this signature to be
    // listed in a case.
    ReadFn read;
    PlanFn plan;
    QStringList reads;        // the read's commands, in order
    QStringList shown;        // what the page shows afterwards (control=value, by name)
    // This can exceed the number of commands, since rows that send nothing are counted too:
    // Bluetooth on generation 2 sends four commands and counts five.
    int counted;              // progress steps of the page
    QList<QByteArray> writes; // the write's frames, in order
    // Changes the simulator's stored values before the read. Left empty, the case runs on the
    // values the simulator starts with for that model.
    std::function<void(sim::ModelStore&)> prepare = {};
};

// Fixture for tests that talk to a simulator over a real port. It holds one simulator at a time; a
// test that goes through several models closes the port and stops the simulator before it connects
// to the next.
class OtherPagesSim : public SimLinkTest
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first and torn down last, so that its state is there for
        // everything this fixture does.
        SimLinkTest::SetUp();
        useEnglishTexts();
        MsgTitleError = QStringLiteral("Error");
        ErrOpenPortText = QStringLiteral("Open port failed");
        // This printer object is made once for each test and does not follow the models of the
        // cases, which reach the pages through pageStateFor. ASSERT ends the setup here, so no
        // test body runs without the object.
        ASSERT_EQ(EscCreatePrinter(QStringLiteral("YD912")), 0);
    }
    void TearDown() override
    {
        // The port is closed before the simulator stops, so the program's end goes first. Tests
        // that already closed and stopped at the end of their loop get both calls a second time
        // here, so both must tolerate being repeated.
        ClosePortQuiet();
        EscDestroyPrinter();
        // The pointer is still null when a test ends before its first connect.
        if (printer_)
            printer_->stop();
        // The current model and the text provider are global, so they are reset to keep one test
        // from influencing the next.
        SetFtnCurrentModel(QString());
        core::setLangTextProvider({});
        SimLinkTest::TearDown();
    }

    // Starts a simulator for the model and opens the program's port to it. The reference returned
    // stays valid until the next connect, which destroys the simulator behind it.
    sim::PrinterSimulator& connect(const char* model, int generation)
    {
        // Assigning here destroys the simulator of the previous case. The checks below are EXPECT
        // because ASSERT can only be used in a function that returns void.
        printer_ = std::make_unique<sim::PrinterSimulator>(QString::fromLatin1(model), generation);
        EXPECT_TRUE(printer_->start(0));
        // The setting is taken after the start, from the running simulator, and must be in place
        // before the port is opened.
        PortSetting = printer_->portString();
        EXPECT_TRUE(EnsurePortOpen());
        return *printer_;
    }

    // Waits until the simulator has logged the given number of commands, since sending and logging
    // happen on two ends of a connection.
    QList<sim::LoggedUnit> received(int count)
    {
        // The whole log is returned, not just the first count entries, so commands beyond the
        // expected ones that have arrived show up in the comparison. The count runs from the last
        // clearLog.
        EXPECT_TRUE(printer_->waitForCommands(count, 3000));
        return printer_->commands();
    }

    // Reads the page, then writes back what it read, checking every command and frame.
    void roundTrip(const RoundTrip& c)
    {
        // Many cases share one test, so the name is attached to each failure raised until this
        // function returns.
        SCOPED_TRACE(c.name);
        sim::PrinterSimulator& printer = connect(c.model, c.generation);
        // Calling an empty std::function throws, hence the test. The store has to be changed
        // before the read, because the expected commands can depend on it, as with the WLAN mode.
        if (c.prepare)
            printer.withStore(c.prepare);
        // The page's state is built for the same model and generation as the simulator; if they
        // differed, the page would use commands that the expected lists do not describe.
        const PageState state = pageStateFor(QString::fromLatin1(c.model), c.generation, allPageFeatures());
        TDevPrt device;
        PortParamReader reader(1, &device);
        // The read function increases this counter through the pointer. It is atomic because the
        // signature of the page functions asks for it; this test itself reads it after the call
        // has returned.
        std::atomic<std::int32_t> done{0};
        const PageReadResult read = c.read(state, reader, &done);
        EXPECT_TRUE(read.ok) << read.failedLines.toStdString();
        EXPECT_EQ(done.load(), c.counted);
        // The order is part of the check: the lists are compared as they are, not sorted, so a
        // page that asks for the same parameters in another order fails.
        const QStringList reads = withoutConnection(sim::commandTrace(received(int(c.reads.size()))));
        EXPECT_EQ(reads, c.reads) << reads.join(u'|').toStdString();
        // Here the order does not count, so the expected values are sorted first and the cases may
        // list them in any order.
        EXPECT_EQ(shownOf(read), sorted(c.shown)) << shownOf(read).join(u'|').toStdString();

        // Without this the reads would still be in the log, and the frames of the write would be
        // compared with them from index 0.
        printer.clearLog();
        // The plan is made from what was just read, with nothing edited, so each written frame
        // should carry the value the simulator already holds.
        const PageWritePlan plan = c.plan(state, valuesAfter(read));
        EXPECT_TRUE(plan.refused.empty());
        EXPECT_TRUE(SendPageSteps(plan, 1, &device).isEmpty());
        const QList<sim::LoggedUnit> written = received(int(c.writes.size()));
        // The check of the size does not end the function, so the loop below stops at the shorter
        // list and still shows which frames differ.
        EXPECT_EQ(written.size(), c.writes.size());
        for (int i = 0; i < std::min(written.size(), c.writes.size()); ++i) {
            // The raw bytes are compared rather than the parsed command, so a wrong size, padding
            // or byte order is caught even if the simulator would accept it.
            EXPECT_EQ(written[i].unit.raw, c.writes[i])
                << "frame " << i << "\n  sent:     " << dump(written[i].unit.raw)
                << "\n  expected: " << dump(c.writes[i]);
        }
        ClosePortQuiet();
        printer.stop();
    }

    // Null until the first connect. The fixture owns the simulator and keeps it after a case has
    // stopped it, until the next connect or the end of the test.
    std::unique_ptr<sim::PrinterSimulator> printer_;
};

} // namespace

namespace
{

// Builds the trace lines expected for numbered reads in zone 1; all ids of one call share a size.
// keys({101, 102}, 4) gives "getkey 101 zone 1 size 4" and the same for 102.
QStringList keys(std::initializer_list<int> ids, int size = 1)
{
    QStringList out;
    for (int id : ids)
        out << QStringLiteral("getkey %1 zone 1 size %2").arg(id).arg(size);
    return out;
}

// Builds the trace lines expected for reads by word, one command for each word, in the order
// given.
QStringList getvals(std::initializer_list<const char*> words)
{
    QStringList out;
    for (const char* w : words)
        out << QStringLiteral("getval ") + QLatin1String(w);
    return out;
}

// Expected values of a row split over several edits. The edits are numbered from 1, so
// parts("txtIP", {"192", "168", "0", "33"}) starts with "txtIP1=192" and ends with "txtIP4=33".
QStringList parts(const char* id, const QStringList& values)
{
    QStringList out;
    for (int i = 0; i < values.size(); ++i)
        out << QStringLiteral("%1%2=%3").arg(QLatin1String(id)).arg(i + 1).arg(values[i]);
    return out;
}

// Shared by the Ethernet cases, whether the address comes by number in either byte order or by
// text. It must stay above the table of cases, since objects of one source file are initialised in
// the order they are defined.
const QStringList kEthShown = sorted(QStringList{"cmbDHCP=OFF", "cmbNetSwitch=On"} +
                                     parts("txtIP", {"192", "168", "0", "33"}) +
                                     parts("txtSN", {"255", "255", "255", "0"}) +
                                     parts("txtGate", {"192", "168", "0", "1"}) +
                                     parts("txtIP_MAC", {"00", "11", "22", "33", "44", "55"}));
// The mask and MAC address that the WLAN cases have in common. The list is not sorted, and the
// cases join it with their own values before sorting.
const QStringList kWlanAddresses = parts("txtWSN", {"255", "255", "255", "0"}) +
                                   parts("txtWMAC", {"00", "11", "22", "33", "44", "77"});

// The frames follow the order of the write, which can differ from that of the read: WLAN reads
// name and key before the addresses but writes them after. A caption does not tell its number
// either: simple pairing "Off" is sent as 1, while the Bluetooth switch "On" is also 1. Lengths
// shown in millimetres use 8 dots each, so a paper width of 104 is sent as 832; a row offset of 5
// dots shows as 0 on the DPL page and still goes back as 5.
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
    {"Ethernet, an IPv6 model on generation 1: the IPv6 rows are counted but neither read nor written", "qR5N", 1,
     &ReadEthPage, &PlanEthWrite, keys({131, 100}) + keys({101, 102, 103}, 4) + keys({113}, 6), kEthShown, 9,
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
    {"WLAN, generation 1 in station mode with DHCP off: the station's parameters, addresses last octet first",
     "qM5C", 1, &ReadWlanPage, &PlanWlanWrite,
     keys({132, 120}) + keys({124, 125}, 32) + keys({130}) + keys({129, 134, 133}, 4) + keys({147}, 6) +
         keys({121}),
     sorted(QStringList{"cmbWSwitch=Off", "cmbWifiAP_PwdNeeded=Yes", "cmbWifiDhcp=OFF", "cmbWifiMode=Station (STA)",
                        "txtWName=SIM-STA", "txtWPWD=87654321"} +
            parts("txtWIP", {"192", "168", "1", "50"}) + parts("txtWGate", {"192", "168", "1", "1"}) +
            kWlanAddresses),
     10,
     {setkey(KeyWlanSwitch, 1, 0), setkey(KeyWlanMode, 1, 2), setkey(KeyWlanDhcp, 1, 0),
      setkeyBytes(KeyWlanStaIp, QByteArray("\x32\x01\xA8\xC0", 4)),
      setkeyBytes(KeyWlanStaMask, QByteArray("\x00\xFF\xFF\xFF", 4)),
      setkeyBytes(KeyWlanStaGateway, QByteArray("\x01\x01\xA8\xC0", 4)), setkeyText(KeyWlanStaSsid, "SIM-STA"),
      setkeyText(KeyWlanStaKey, "87654321")},
     [](sim::ModelStore& s) {
         // Mode 2 is shown as station, so the page must ask for name and key under ids 124 and 125
         // instead of 122 and 123, and for the station's address ids. The value has to be stored
         // before the read for that reason.
         s.setKey(KeyWlanMode, {.kind = sim::ValueKind::Number, .bytes = QByteArray(1, '\x02')});
         // Zero reads as DHCP off, which is what brings the DHCP row and the three addresses into
         // the expected frames.
         s.setKey(KeyWlanDhcp, {.kind = sim::ValueKind::Number, .bytes = QByteArray(1, '\x00')});
     }},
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
    {"WLAN, key-only model: the station's parameters, addresses and MAC by text; DHCP on writes no address", "MV580", 2,
     &ReadWlanPage, &PlanWlanWrite,
     keys({132, 120}) + keys({124, 125}, 32) + keys({130}) +
         getvals({"wlan_ip", "wlan_mask", "wlan_gateway", "wlan_mac"}) + keys({121}),
     sorted(QStringList{"cmbWSwitch=On", "cmbWifiAP_PwdNeeded=Yes", "cmbWifiDhcp=ON", "cmbWifiMode=Station (STA)",
                        "txtWName=SIM-STA", "txtWPWD=87654321"} +
            parts("txtWIP", {"192", "168", "1", "50"}) + parts("txtWGate", {"192", "168", "1", "1"}) +
            kWlanAddresses),
     10,
     {setkey(KeyWlanSwitch, 1, 1), setkey(KeyWlanMode, 1, 2), setkey(KeyWlanDhcp, 1, 1),
      setkeyText(KeyWlanStaSsid, "SIM-STA"), setkeyText(KeyWlanStaKey, "87654321")}},
    {"WLAN, key-only model with DHCP off: addresses read by text go back by number in address order", "MV580", 2,
     &ReadWlanPage, &PlanWlanWrite,
     keys({132, 120}) + keys({124, 125}, 32) + keys({130}) +
         getvals({"wlan_ip", "wlan_mask", "wlan_gateway", "wlan_mac"}) + keys({121}),
     sorted(QStringList{"cmbWSwitch=On", "cmbWifiAP_PwdNeeded=Yes", "cmbWifiDhcp=OFF", "cmbWifiMode=Station (STA)",
                        "txtWName=SIM-STA", "txtWPWD=87654321"} +
            parts("txtWIP", {"192", "168", "1", "50"}) + parts("txtWGate", {"192", "168", "1", "1"}) +
            kWlanAddresses),
     10,
     {setkey(KeyWlanSwitch, 1, 1), setkey(KeyWlanMode, 1, 2), setkey(KeyWlanDhcp, 1, 0),
      setkeyBytes(KeyWlanStaIp, QByteArray("\xC0\xA8\x01\x32", 4)),
      setkeyBytes(KeyWlanStaMask, QByteArray("\xFF\xFF\xFF\x00", 4)),
      setkeyBytes(KeyWlanStaGateway, QByteArray("\xC0\xA8\x01\x01", 4)), setkeyText(KeyWlanStaSsid, "SIM-STA"),
      setkeyText(KeyWlanStaKey, "87654321")},
     [](sim::ModelStore& s) { s.setKey(KeyWlanDhcp, {.kind = sim::ValueKind::Number, .bytes = QByteArray(1, '\x00')}); }},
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
    // ---- Second page ----
    {"second page, DYY on generation 1: every numbered row, the detection under the ribbon's box", "DYY-11VK", 1,
     &ReadSecondPage, &PlanSecondWrite, keys({313, 444, 242, 259, 203, 404}) + keys({316, 315, 204}, 2),
     {"cmbPrintMode=Thermal transfer", "cmbRiband=ON",
      "cmbDetectionSwitch=ON", "cmbCutterRetreat=OFF", "txtl2Density=10", "txt2BuzzerVolume=2",
      "txt2HorizontalOffset=-8", "txt2VerticalOffset=5", "txt2PageWidth=104"},
     11,
     {setkey(KeyRibbonSwitch, 1, 1), setkey(KeyRibbonParam, 1, 1), setkey(KeySensorSelectA, 1, 1),
      setkey(KeyCutNoRewind, 1, 0), setkey(KeyDensity, 1, 10), setkey(KeyBuzzerVolume, 1, 2),
      setkey(KeyColumnOffset, 2, -8), setkey(KeyRowOffset, 2, 5), setkey(KeyPaperWidth, 2, 832)}},
    {"second page, a newer model on generation 1: cutter retreat, paper width, heat time", "qM5C", 1,
     &ReadSecondPage, &PlanSecondWrite, keys({259}) + keys({204}, 2) + keys({240}),
     {"cmbCutterRetreat=OFF", "txt2PageWidth=104", "txt2HeatTime=100"}, 11,
     {setkey(KeyCutNoRewind, 1, 0), setkey(KeyPaperWidth, 2, 832), setkey(KeyHeatAdjust, 1, 100)}},
    {"second page, generation 2: the cutter retreat by text, its caption as the reply", "qR5N", 2,
     &ReadSecondPage, &PlanSecondWrite, getvals({"cut_no_rewind"}), {"cmbCutterRetreat=OFF"}, 11,
     {setval("cut_no_rewind", "0")}},
    {"second page, qH5J: the learned label count", "qH5J", 2, &ReadSecondPage, &PlanSecondWrite,
     getvals({"learned_paper_cnt"}), {"txtDetectNumber=3"}, 11, {setval("learned_paper_cnt", "3")}},
    // ---- DPL page ----
    {"DPL, generation 1: numbered; the user codes shown and written back in decimal", "qM5C", 1, &ReadDplPage,
     &PlanDplWrite, keys({325, 461, 462, 463, 464}) + keys({316, 315}, 2),
     {"txtDLabelWidth=", "cmbDControlCodes=Standard", "txtDplUserCodeSoh=27", "txtDplUserCodeStx=2",
      "txtDplUserCodeCr=13", "txtDplUserCodeCntby=94", "txtDColumnOffse=-1", "txtDRowOffset=0"},
     8,
     {setkey(KeyDplControlCodes, 1, 0), setkey(KeyDplSohCode, 1, 0x1B), setkey(KeyDplStxCode, 1, 0x02),
      setkey(KeyDplCrCode, 1, 0x0D), setkey(KeyDplCntbyCode, 1, 0x5E), setkey(KeyColumnOffset, 2, -8),
      setkey(KeyRowOffset, 2, 5)},
     // The byte 27 shows as "27", and "27" goes out as 0x1B.
     [](sim::ModelStore& s) { s.setKey(KeyDplSohCode, sim::KeyValue{sim::ValueKind::Number, QByteArray(1, 27)}); }},
    {"DPL, generation 2: by text; the label width and offsets in dots", "qM5C", 2, &ReadDplPage, &PlanDplWrite,
     getvals({"label_width", "control_codes", "soh_code", "stx_code", "cr_code", "cntby_code", "column_offset",
              "row_offset"}),
     {"txtDLabelWidth=100", "cmbDControlCodes=Standard", "txtDplUserCodeSoh=01", "txtDplUserCodeStx=02",
      "txtDplUserCodeCr=0D", "txtDplUserCodeCntby=5E", "txtDColumnOffse=-2", "txtDRowOffset=3"},
     8,
     {setval("control_codes", "standard"), setval("soh_code", "01"), setval("stx_code", "02"),
      setval("cr_code", "0d"), setval("cntby_code", "5e"), setval("label_width", "800"),
      setval("column_offset", "-16"), setval("row_offset", "24")},
     [](sim::ModelStore& s) {
         // A negative value checks the sign in both directions: -16 dots divided by 8 show as -2,
         // and -16 goes back.
         s.setWord("column_offset", "-16");
         // 24 dots divided by 8 show as 3.
         s.setWord("row_offset", "24");
     }},
    {"DPL, generation 2: a code the printer names with 0x is shown and written back as named", "qM5C", 2,
     &ReadDplPage, &PlanDplWrite,
     getvals({"label_width", "control_codes", "soh_code", "stx_code", "cr_code", "cntby_code", "column_offset",
              "row_offset"}),
     {"txtDLabelWidth=100", "cmbDControlCodes=Standard", "txtDplUserCodeSoh=01", "txtDplUserCodeStx=02",
      "txtDplUserCodeCr=0x0D", "txtDplUserCodeCntby=5E", "txtDColumnOffse=0", "txtDRowOffset=0"},
     8,
     {setval("control_codes", "standard"), setval("soh_code", "01"), setval("stx_code", "02"),
      setval("cr_code", "0x0d"), setval("cntby_code", "5e"), setval("label_width", "800"),
      setval("column_offset", "0"), setval("row_offset", "0")},
     [](sim::ModelStore& s) { s.setWord("cr_code", "0x0D"); }},
    {"DPL, key-only model: the page is neither read nor written", "MV580", 2, &ReadDplPage, &PlanDplWrite, {}, {},
     0, {}},
    // ---- ZPL page ----
    {"ZPL, generation 1: the prefixes by number as typed; the print width is emptied and not written", "qM5C",
     1, &ReadZplPage, &PlanZplWrite, keys({317, 318, 319}, 32),
     {"txtZPrintWidth=", "txtZControlPrefix=~", "txtZFormatPrefix=^", "txtZDelimiterChar=,"}, 4,
     {setkeyText(KeyZplControlPrefix, "~"), setkeyText(KeyZplFormatPrefix, "^"),
      setkeyText(KeyZplDelimiterChar, ",")}},
    {"ZPL, generation 2: the print width in millimetres goes back as the dots read", "qM5C", 2, &ReadZplPage,
     &PlanZplWrite, getvals({"print_width", "control_prefix", "format_prefix", "delimiter_char"}),
     {"txtZPrintWidth=104", "txtZControlPrefix=~", "txtZFormatPrefix=^", "txtZDelimiterChar=,"}, 4,
     {setval("print_width", "834"), setval("control_prefix", "~"), setval("format_prefix", "^"),
      setval("delimiter_char", ",")},
     [](sim::ModelStore& s) { s.setWord("print_width", "834"); }},
    {"ZPL, key-only model: the page is neither read nor written", "MV580", 2, &ReadZplPage, &PlanZplWrite, {}, {},
     0, {}},
    {"second page, key-only model on generation 2: no row applies, each still counted", "MV580", 2,
     &ReadSecondPage, &PlanSecondWrite, {}, {}, 11, {}},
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

// Runs the whole table in one test, so the fixture is set up once while each case gets a simulator
// of its own.
TEST_F(OtherPagesSim, EachPageReadsInOrderShowsTheValuesAndWritesThemBackByteForByte)
{
    // roundTrip uses EXPECT throughout, so a failing case does not keep the later ones from
    // running.
    for (const RoundTrip& c : roundTripCases)
        roundTrip(c);
}

} // namespace

namespace
{

// ---- A reply that is no item of its list, and malformed addresses, fail their rows ----

struct FaultCase {
    // One page read from a printer whose stored values have been spoiled, with the rows that must
    // fail because of it.
    const char* name;
    const char* model;
    int generation;
    ReadFn read;
    PlanFn plan;
    // Applied to the simulator's store after connecting. It may spoil more than the page under
    // test reads; the list of failed rows covers that page alone.
    std::function<void(sim::ModelStore&)> fault;
    QStringList failed; // the rows that fail, by id
};

// The two fault functions come from the simulator and are shared by several cases. A row with
// several edits is listed once under its common id, "txtIP" for the four octets. In the numbered
// WLAN case the mode alone is listed, although the other rows then read empty.
FaultCase faultCases[] = {
    {"serial numbers outside the lists", "qM5C", 1, &ReadCommPage, &PlanCommWrite, &sim::setUnlistedReplies,
     {"cbbBaudRate", "cbbDataBits", "cbbParity", "cbbStopBits", "cmbFlowControl"}},
    {"serial words outside the items", "qM5C", 2, &ReadCommPage, &PlanCommWrite, &sim::setUnlistedReplies,
     {"cbbBaudRate", "cbbDataBits", "cbbParity", "cbbStopBits", "cmbFlowControl"}},
    {"a code page outside the list, numbered", "qR5Y", 1, &ReadCodePageRow, &PlanCodePageWrite,
     &sim::setUnlistedReplies, {"cmbCodepage"}},
    {"a code page outside the list, key-only", "MV580", 2, &ReadCodePageRow, &PlanCodePageWrite,
     &sim::setUnlistedReplies, {"cmbCodepage"}},
    {"a numbered WLAN mode outside the list: the rest reads empty", "qM5C", 1, &ReadWlanPage, &PlanWlanWrite,
     &sim::setUnlistedReplies, {"cmbWifiMode"}},
    {"a WLAN mode word outside the list", "qM5C", 2, &ReadWlanPage, &PlanWlanWrite, &sim::setUnlistedReplies,
     {"cmbWifiMode"}},
    {"a Bluetooth switch outside the list, key-only", "MV580", 2, &ReadBtPage, &PlanBtWrite,
     &sim::setUnlistedReplies, {"cmbBtSwitch"}},
    {"a Bluetooth switch word outside the list", "qM5C", 2, &ReadBtPage, &PlanBtWrite, &sim::setUnlistedReplies,
     {"cmbBtSwitch"}},
    {"malformed Ethernet addresses, IPv6 texts and MAC", "qR5N", 2, &ReadEthPage, &PlanEthWrite,
     &sim::setMalformedAddresses,
     {"txtIP", "txtSN", "txtGate", "txtIP_MAC", "txtlIPv6", "txtV6SubnetLen", "txtV6Gateway"}},
    {"a Bluetooth MAC with dashes", "qM5C", 2, &ReadBtPage, &PlanBtWrite, &sim::setMalformedAddresses,
     {"txtBT_MAC"}},
    {"malformed WLAN addresses and MAC", "qM5C", 2, &ReadWlanPage, &PlanWlanWrite, &sim::setMalformedAddresses,
     {"txtWIP", "txtWSN", "txtWGate", "txtWMAC"}},
};

// Follows a failed row through the three places where it matters: the failed set with its message
// lines, the values shown, and the write plan made afterwards.
TEST_F(OtherPagesSim, ARowWhoseReplyCannotBeShownFailsIsListedAndIsNeverWritten)
{
    // Each case connects anew, so the spoiled store of one case does not reach the next.
    for (const FaultCase& c : faultCases) {
        SCOPED_TRACE(c.name);
        sim::PrinterSimulator& printer = connect(c.model, c.generation);
        printer.withStore(c.fault);
        const PageState state = pageStateFor(QString::fromLatin1(c.model), c.generation, allPageFeatures());
        TDevPrt device;
        PortParamReader reader(1, &device);
        // The counter is optional: passing null reads the page without reporting progress.
        const PageReadResult read = c.read(state, reader, nullptr);
        EXPECT_FALSE(read.ok);
        // Both sides are sorted, because the failed rows are gathered without a fixed order that
        // the cases could rely on.
        EXPECT_EQ(sorted(read.failed.values()), sorted(c.failed));
        QStringList listed;
        // The lines are joined by CR LF, and empty parts are skipped so that a separator at either
        // end does not count as a row.
        for (const QString& line : read.failedLines.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
            listed << line;
        // Together with the check of each caption below, the equal count rules out lines for rows
        // that did not fail.
        EXPECT_EQ(listed.size(), c.failed.size());
        for (const QString& id : c.failed) {
            // A row with several edits is not found under its common id but under its first edit:
            // for "txtIP" the second lookup uses "txtIP1". A row with one control is found at
            // once.
            const PageRow* row = OtherPageRowOf(id) ? OtherPageRowOf(id) : OtherPageRowOf(id + QStringLiteral("1"));
            // The row is dereferenced right below, so an id that matches no row has to end the
            // test here.
            ASSERT_NE(row, nullptr) << id.toStdString();
            EXPECT_TRUE(listed.contains(state.CaptionOf(*row) + QStringLiteral(" (read failed)"))) << id.toStdString();
            // Nothing is shown for it: the control keeps what it showed, and nothing is written for it.
            for (const QString& control : row->controls())
                EXPECT_FALSE(read.shown.contains(control)) << control.toStdString();
        }
        // The valid rows come from the read, so a failed row is missing from them even though its
        // box is ticked and its control is enabled.
        PageValues values = valuesAfter(read);
        // A text is put under the id of the failed row, as a control that kept its old content
        // would have it. The plan must still contain no step for the row, which shows that having
        // a text is not enough to be written.
        for (const QString& id : c.failed)
            values.text.insert(id, QStringLiteral("kept"));
        // The plan is a temporary, but looping over its data member keeps the whole object alive
        // until the loop ends. That would not hold if steps were reached through a function call.
        for (const PageWriteStep& step : c.plan(state, values).steps)
            EXPECT_FALSE(c.failed.contains(step.row)) << step.row.toStdString();
        ClosePortQuiet();
        printer.stop();
    }
}

// ---- Both address byte orders ----

TEST_F(OtherPagesSim, AnAddressReadsInThePrintersByteOrderAndGoesBackInIt)
{
    const struct {
        const char* name;
        const char* model;
        QByteArray stored;
    } cases[] = {
        {"last octet first", "qM5C", QByteArray("\x33\x00\xA8\xC0", 4)},
        {"address order (key-only model)", "MV580", QByteArray("\xC0\xA8\x00\x33", 4)},
    };
    // The address is written into the simulator after connecting and before the read, so that the
    // page shows this one and not the address the simulator starts with.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The comparison goes through std::string, since comparing two character pointers would
        // compare addresses. qM5C has to run as generation 1 here, because on generation 2 it
        // exchanges addresses as text and has no byte order to check.
        sim::PrinterSimulator& printer = connect(c.model, c.model == std::string("qM5C") ? 1 : 2);
        printer.setKey(KeyEthIp, {.kind = sim::ValueKind::Bytes, .bytes = c.stored});
        const PageState state =
            pageStateFor(QString::fromLatin1(c.model), c.model == std::string("qM5C") ? 1 : 2, allPageFeatures());
        TDevPrt device;
        PortParamReader reader(1, &device);
        const PageReadResult read = ReadEthPage(state, reader, nullptr);
        // The four edits are joined below, so the check first makes sure that the row really
        // consists of four.
        EXPECT_EQ(EthRowDef(EthRow::Ip).controls().size(), 4);
        // Whatever the stored order, edit 1 holds the first octet as people write it, so both
        // cases must give the same text.
        EXPECT_EQ(read.shown.value("txtIP1") + '.' + read.shown.value("txtIP2") + '.' + read.shown.value("txtIP3") +
                      '.' + read.shown.value("txtIP4"),
                  QStringLiteral("192.168.0.51"));
        const PageWritePlan plan = PlanEthWrite(state, valuesAfter(read));
        // The flag keeps the check from passing when the plan has no step for the address, in
        // which case the comparison in the loop would never run.
        bool found = false;
        for (const PageWriteStep& step : plan.steps) {
            if (step.key == KeyEthIp) {
                found = true;
                // The frame is built from the step without being sent. It must contain the very
                // bytes that were stored, so converting to the edits and back has to cancel out.
                EXPECT_EQ(step.frame(1), setkeyBytes(KeyEthIp, c.stored)) << dump(step.frame(1));
            }
        }
        EXPECT_TRUE(found);
        ClosePortQuiet();
        printer.stop();
    }
}

// ---- Write checks: a value that cannot be sent is refused before anything is sent ----

// Every row of the pages read, ticked, shown and enabled, in station mode with DHCP off.
PageValues goodValues(const PageState& state)
{
    // Starts from an empty read, so there are no stored dots: a length is worked out from its text
    // alone, and a width of 100 is sent as 800 in the edge cases below.
    PageValues v = valuesAfter(PageReadResult{});
    const auto put = [&v](const QString& control, const QString& text) { v.text.insert(control, text); };
    put("txtDLabelWidth", "100");
    // Captions are taken from the state's lists where possible, so that the value is an item of
    // the list for whichever model and generation the state was built.
    put("cmbDControlCodes", state.List("DplControlCodesList").at(0).caption);
    // The user codes in decimal on generation 1, as the printer names them otherwise.
    const bool numbered = state.ctx.generation == 1;
    // Both forms name the same four codes: 13 is 0D and 94 is 5E. The form of the other generation
    // can be refused: "1B" is not a number where decimals are expected.
    put("txtDplUserCodeSoh", numbered ? "1" : "01");
    put("txtDplUserCodeStx", numbered ? "2" : "02");
    put("txtDplUserCodeCr", numbered ? "13" : "0D");
    put("txtDplUserCodeCntby", numbered ? "94" : "5E");
    put("txtDColumnOffse", "1");
    put("txtDRowOffset", "-1");
    put("txtZPrintWidth", "100");
    put("txtZControlPrefix", "~");
    put("txtZFormatPrefix", "^");
    put("txtZDelimiterChar", ",");
    put("cbbBaudRate", "9600");
    put("cbbDataBits", "8");
    put("cbbParity", "None");
    put("cmbFlowControl", state.ItemsOf("cmbFlowControl").value(0));
    put("cbbStopBits", "1");
    put("cmbBtSwitch", state.List("BtSwitchList").at(0).caption);
    put("txtBTName", "Printer");
    put("cmbBtSimplePairing", state.List("BtSimplePairingList").at(0).caption);
    put("txtBTPWD", "1234");
    put("cmbNetSwitch", state.List("NetSwitchList").at(0).caption);
    put("cmbDHCP", "OFF");
    // The first pair is spelled out so that the compiler can work out the element type for the
    // braced pairs after it. Ethernet and WLAN get different addresses, which keeps the two apart
    // in the expected frames.
    for (const auto& [id, address] : {std::pair{"txtIP", "10.0.0.5"}, {"txtSN", "255.255.255.0"},
                                      {"txtGate", "10.0.0.1"}, {"txtWIP", "10.1.0.5"}, {"txtWSN", "255.255.0.0"},
                                      {"txtWGate", "10.1.0.1"}}) {
        const QStringList octets = QString::fromLatin1(address).split(u'.');
        for (int i = 0; i < 4; ++i)
            put(QLatin1String(id) + QString::number(i + 1), octets[i]);
    }
    // Gives the pairs 01 to 06, which is the MAC address 01:02:03:04:05:06 expected in the edge
    // cases.
    for (int i = 1; i <= 6; ++i)
        put(QStringLiteral("txtIP_MAC%1").arg(i), QStringLiteral("0%1").arg(i));
    put("txtlIPv6", "2001:db8::5");
    put("txtV6SubnetLen", "64");
    put("txtV6Gateway", "2001:db8::1");
    put("cmbWSwitch", state.List("WlanSwitchList").at(0).caption);
    // Station mode together with DHCP off, set below, puts the WLAN address rows into the plan.
    // With DHCP on they would be left out, and a bad address would not be looked at.
    put("cmbWifiMode", state.wlanModeStaCaption);
    put("txtWName", "Office");
    put("txtWPWD", "secret12");
    put("cmbWifiDhcp", state.wlanDhcpOffCaption);
    put("cmbWifiAP_PwdNeeded", state.List("WlanKeyRequireList").at(0).caption);
    // Each row is marked as read, whatever the model supports; leaving out rows that the model
    // lacks is left to the plan functions.
    for (const OtherPageLayout& page : OtherPageLayouts()) {
        for (std::size_t i = 0; i < page.count; ++i)
            v.valid.insert(page.rows[i].idText());
    }
    return v;
}

// Joins the plans of the six pages for which goodValues supplies texts. The second page and the
// code page row are not part of it. Nothing is sent, so no port is needed.
PageWritePlan planAll(const PageState& state, const PageValues& values)
{
    // Append keeps the order of the calls, and the tests on DHCP rely on Ethernet coming before
    // WLAN in the joined steps.
    PageWritePlan plan;
    plan.Append(PlanDplWrite(state, values));
    plan.Append(PlanZplWrite(state, values));
    plan.Append(PlanCommWrite(state, values));
    plan.Append(PlanBtWrite(state, values));
    plan.Append(PlanEthWrite(state, values));
    plan.Append(PlanWlanWrite(state, values));
    return plan;
}

// One or more edits on top of the good values, and the single row that must be refused for them.
struct RefusalCase {
    const char* name;
    const char* model;
    int generation;
    // Maps a control to its new text. For a split address this is one edit, such as "txtIP4",
    // while the row below is named by its common id, "txtIP".
    QMap<QString, QString> edits;
    const char* row;
    PageRefusalCause cause;
};

// GoogleTest finds this by argument-dependent lookup and prints the name of the case; without it a
// failure would show the raw bytes of the struct. It has to stay in the namespace of the struct.
void PrintTo(const RefusalCase& c, std::ostream* os)
{
    *os << c.name;
}

// Adds the parameter to the fixture for English texts. There is no simulator here, because a
// refusal is decided while the plan is made.
class OtherPagesRefusal : public EnglishTextsTest, public ::testing::WithParamInterface<RefusalCase>
{
};

// Each case changes a set of values known to pass, so that the refusal can only come from the
// edit.
TEST_P(OtherPagesRefusal, AValueThatCannotBeSentIsRefusedByItsRowAndCause)
{
    const RefusalCase& c = GetParam();
    const PageState state = pageStateFor(QString::fromLatin1(c.model), c.generation, allPageFeatures());
    // Proves the starting point: if the good values were refused for this model and generation,
    // the check of the edit would mean nothing.
    const PageWritePlan good = planAll(state, goodValues(state));
    ASSERT_TRUE(good.refused.empty()) << good.refused.front().row.toStdString();
    PageValues values = goodValues(state);
    for (auto it = c.edits.cbegin(); it != c.edits.cend(); ++it)
        values.text.insert(it.key(), it.value());
    const PageWritePlan plan = planAll(state, values);
    // Exactly one refusal is expected, so a bad value must not drag other rows along. ASSERT is
    // needed because the lines below take the first element.
    ASSERT_EQ(plan.refused.size(), 1u);
    EXPECT_EQ(plan.refused.front().row, QLatin1String(c.row));
    EXPECT_EQ(plan.refused.front().cause, c.cause);
    // The message names the row by its caption.
    EXPECT_TRUE(PageRefusalMessage(plan.refused.front()).startsWith(plan.refused.front().caption))
        << PageRefusalMessage(plan.refused.front()).toStdString();
    // A refused row must leave no step behind. The plan can still hold steps for the other rows,
    // so a caller has to look at the refusals before sending.
    for (const PageWriteStep& step : plan.steps)
        EXPECT_NE(step.row, QLatin1String(c.row));
    SetFtnCurrentModel(QString());
}

// One character more than the 32 bytes to which texts are padded in numbered frames.
const QString k33 = QString(33, u'a');

// The kinds of bad value are spread over the ways a row is sent. Text frames cannot hold quotes or
// line breaks, numbered texts have a fixed length, and the limits differ by row: 129 is too long
// for an IPv6 prefix, while 256 no longer fits the single byte of a numbered user code.
INSTANTIATE_TEST_SUITE_P(
    Checks, OtherPagesRefusal,
    ::testing::Values(
        RefusalCase{"an octet above 255", "qM5C", 2, {{"txtIP4", "256"}}, "txtIP", PageRefusalCause::BadAddress},
        RefusalCase{"letters in a numbered netmask", "qM5C", 1, {{"txtSN1", "ff"}}, "txtSN",
                    PageRefusalCause::BadAddress},
        RefusalCase{"a negative gateway octet", "MV580", 2, {{"txtGate2", "-1"}}, "txtGate",
                    PageRefusalCause::BadAddress},
        RefusalCase{"a WLAN address octet of 300", "qM5C", 1, {{"txtWIP3", "300"}}, "txtWIP",
                    PageRefusalCause::BadAddress},
        RefusalCase{"a WLAN mask by text", "qM5C", 2, {{"txtWSN2", "25x"}}, "txtWSN", PageRefusalCause::BadAddress},
        RefusalCase{"an IPv6 address with a bad group", "qR5N", 2, {{"txtlIPv6", "2001:db8::zz"}}, "txtlIPv6",
                    PageRefusalCause::BadIpv6},
        RefusalCase{"an IPv4 text as IPv6 gateway", "qR5N", 2, {{"txtV6Gateway", "10.0.0.1"}}, "txtV6Gateway",
                    PageRefusalCause::BadIpv6},
        RefusalCase{"a prefix length of 129", "qR5N", 2, {{"txtV6SubnetLen", "129"}}, "txtV6SubnetLen",
                    PageRefusalCause::OutOfRange},
        RefusalCase{"a prefix length that is no number", "qR5N", 2, {{"txtV6SubnetLen", "6a"}}, "txtV6SubnetLen",
                    PageRefusalCause::NotANumber},
        RefusalCase{"a MAC pair that is not hexadecimal", "qM5C", 1, {{"txtIP_MAC3", "GG"}}, "txtIP_MAC",
                    PageRefusalCause::BadMac},
        RefusalCase{"a MAC pair of one digit", "qR5N", 2, {{"txtIP_MAC6", "5"}}, "txtIP_MAC",
                    PageRefusalCause::BadMac},
        RefusalCase{"a quote in the SSID", "qM5C", 2, {{"txtWName", "my\"net"}}, "txtWName",
                    PageRefusalCause::NotSendable},
        RefusalCase{"a tab in a numbered SSID", "qM5C", 1, {{"txtWName", "my\tnet"}}, "txtWName",
                    PageRefusalCause::NotSendable},
        RefusalCase{"an SSID longer than its parameter", "MV580", 2, {{"txtWName", k33}}, "txtWName",
                    PageRefusalCause::TooLong},
        RefusalCase{"a line feed in the Wi-Fi key", "qM5C", 2, {{"txtWPWD", "secret\n12"}}, "txtWPWD",
                    PageRefusalCause::NotSendable},
        RefusalCase{"a carriage return in the Bluetooth name", "qM5C", 2, {{"txtBTName", "P\rrt"}}, "txtBTName",
                    PageRefusalCause::NotSendable},
        RefusalCase{"a Bluetooth name longer than its parameter", "qM5C", 1, {{"txtBTName", k33}}, "txtBTName",
                    PageRefusalCause::TooLong},
        RefusalCase{"a control character in the PIN", "MV580", 2, {{"txtBTPWD", QString(QChar(7)) + "123"}},
                    "txtBTPWD", PageRefusalCause::NotSendable},
        RefusalCase{"a quote as ZPL control prefix", "qM5C", 2, {{"txtZControlPrefix", "\""}}, "txtZControlPrefix",
                    PageRefusalCause::NotSendable},
        RefusalCase{"a format prefix longer than its parameter", "qM5C", 1, {{"txtZFormatPrefix", k33}},
                    "txtZFormatPrefix", PageRefusalCause::TooLong},
        RefusalCase{"a print width that is no number", "qM5C", 2, {{"txtZPrintWidth", "1o0"}}, "txtZPrintWidth",
                    PageRefusalCause::NotANumber},
        RefusalCase{"a DPL user code that is not hexadecimal", "qM5C", 2, {{"txtDplUserCodeCr", "0G"}},
                    "txtDplUserCodeCr", PageRefusalCause::NotANumber},
        RefusalCase{"a numbered DPL user code in hexadecimal", "qM5C", 1, {{"txtDplUserCodeSoh", "1B"}},
                    "txtDplUserCodeSoh", PageRefusalCause::NotANumber},
        RefusalCase{"a numbered DPL user code beyond a byte", "qM5C", 1, {{"txtDplUserCodeSoh", "256"}},
                    "txtDplUserCodeSoh", PageRefusalCause::OutOfRange},
        RefusalCase{"a DPL column offset that is no number", "qM5C", 1, {{"txtDColumnOffse", "x"}},
                    "txtDColumnOffse", PageRefusalCause::NotANumber},
        RefusalCase{"a parity that is no item", "qM5C", 2, {{"cbbParity", "Mark"}}, "cbbParity",
                    PageRefusalCause::NotAnItem}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) {
        // GoogleTest allows only letters, digits and underscores in these names, so each other
        // character is replaced: "an octet above 255" becomes "an_octet_above_255". The names of
        // the cases must still differ after that, since duplicate test names are rejected.
        QString name = QString::fromLatin1(info.param.name);
        name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]")), QStringLiteral("_"));
        return name.toStdString();
    });

// ---- The parity list ----

TEST_F(EnglishTextsTest, NumberedPrintersOfferTheParityListInItsOwnOrder)
{
    // On numbered printers the position in the list agrees with the number sent, Even as 1 and Odd
    // as 2 in the edge cases below. Where the value goes out as a word, the order is just the
    // order of display, and there Odd comes before Even.
    const struct {
        const char* model;
        int generation;
        QStringList items;
    } cases[] = {
        {"qM5C", 1, {"None", "Even", "Odd"}},
        {"MV580", 2, {"None", "Even", "Odd"}},
        {"qM5C", 2, {"None", "Odd", "Even"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.model) + " generation " + std::to_string(c.generation));
        // No printer is involved; the items come from the state alone, which is built from the
        // model, the generation and the features.
        const PageState state = pageStateFor(QString::fromLatin1(c.model), c.generation, allPageFeatures());
        EXPECT_EQ(state.ItemsOf("cbbParity"), c.items);
    }
    SetFtnCurrentModel(QString());
}

// ---- Empty passwords and the DHCP gate ----

TEST_F(EnglishTextsTest, EmptyPasswordsAreNeverWritten)
{
    // Both ways of sending are covered, since text and numbered frames have their own parameters
    // for the passwords.
    for (const int generation : {1, 2}) {
        SCOPED_TRACE(generation);
        const PageState state = pageStateFor(QStringLiteral("qM5C"), generation, allPageFeatures());
        PageValues values = goodValues(state);
        // Both passwords are emptied at once, while everything else keeps a value that is sent.
        values.text.insert("txtBTPWD", QString());
        values.text.insert("txtWPWD", QString());
        const PageWritePlan plan = planAll(state, values);
        // An empty password is no error: the row is left out without a refusal, so the rest of the
        // plan can still go out.
        EXPECT_TRUE(plan.refused.empty());
        for (const PageWriteStep& step : plan.steps) {
            EXPECT_NE(step.row, QStringLiteral("txtBTPWD"));
            EXPECT_NE(step.row, QStringLiteral("txtWPWD"));
        }
    }
    SetFtnCurrentModel(QString());
}

// One combination of WLAN mode and the two DHCP settings, with the rows that may be written for
// it.
struct GateCase {
    const char* name;
    int generation;
    bool accessPoint;   // WLAN mode shown
    bool ethDhcpOff;
    bool wlanDhcpOff;
    QStringList written; // the DHCP and address rows written, in order
};

// The address rows follow the DHCP setting of their own interface. The WLAN DHCP row itself
// depends on the mode as well.
TEST_F(EnglishTextsTest, AddressRowsAreWrittenOnlyWithDhcpOff)
{
    // The third case is the special one: a numbered access point with DHCP on leaves out its DHCP
    // row, whereas a station with DHCP on still sends it. With DHCP off the access point writes
    // the same rows as a station.
    const GateCase cases[] = {
        {"text, DHCP off everywhere, station", 2, false, true, true,
         {"cmbDHCP", "txtIP", "txtSN", "txtGate", "cmbWifiDhcp", "txtWIP", "txtWSN", "txtWGate"}},
        {"text, DHCP on everywhere, station: only the DHCP rows", 2, false, false, false, {"cmbDHCP", "cmbWifiDhcp"}},
        {"numbered, access point with DHCP on: not even the WLAN DHCP row", 1, true, false, false, {"cmbDHCP"}},
        {"numbered, access point with DHCP off", 1, true, true, true,
         {"cmbDHCP", "txtIP", "txtSN", "txtGate", "cmbWifiDhcp", "txtWIP", "txtWSN", "txtWGate"}},
    };
    for (const GateCase& c : cases) {
        SCOPED_TRACE(c.name);
        const PageState state = pageStateFor(QStringLiteral("qM5C"), c.generation, allPageFeatures());
        PageValues values = goodValues(state);
        // These texts replace the ones from goodValues, which has DHCP off and station mode. The
        // WLAN captions come from the state, so they match what the plan compares them with.
        values.text.insert("cmbDHCP", c.ethDhcpOff ? QStringLiteral("OFF") : QStringLiteral("ON"));
        values.text.insert("cmbWifiDhcp", c.wlanDhcpOff ? state.wlanDhcpOffCaption : state.wlanDhcpOnCaption);
        values.text.insert("cmbWifiMode", c.accessPoint ? state.wlanModeApCaption : state.wlanModeStaCaption);
        QStringList written;
        for (const PageWriteStep& step : planAll(state, values).steps) {
            // Rows other than these are ignored, so the list shows the order of the DHCP and
            // address rows without depending on what is written between them.
            static const QStringList gated{"cmbDHCP", "txtIP", "txtSN", "txtGate", "cmbWifiDhcp", "txtWIP",
                                           "txtWSN", "txtWGate"};
            if (gated.contains(step.row))
                written << step.row;
        }
        EXPECT_EQ(written, c.written);
        // The access point's parameters in access-point mode, the station's otherwise.
        for (const PageWriteStep& step : planAll(state, values).steps) {
            // The check is limited to generation 1, where each mode has address ids of its own. By
            // text both modes use the same word, "wlan_ip", so there is nothing to tell apart.
            if (step.row == QStringLiteral("txtWIP") && c.generation == 1) {
                EXPECT_EQ(step.key, c.accessPoint ? KeyWlanApIp : KeyWlanStaIp);
            }
        }
    }
    SetFtnCurrentModel(QString());
}

} // namespace

namespace
{

// Spoils two rows of the DPL page and compares what the read reports in normal and in debug mode.
TEST_F(OtherPagesSim, TheDplNoteListsEachFailedRowOnALineOfItsOwn)
{
    for (const bool debug : {false, true}) {
        SCOPED_TRACE(debug ? "debug mode" : "normal mode");
        sim::PrinterSimulator& printer = connect("qM5C", 2);
        // The first reply is a word outside the list, the second an empty text where a number is
        // expected, so both kinds of failure appear in one note.
        printer.setWord("control_codes", "bogus");
        printer.setWord("row_offset", "");
        // Not const, because the debug flag is set afterwards; pageStateFor has no parameter for
        // it.
        PageState state = pageStateFor(QStringLiteral("qM5C"), 2, allPageFeatures());
        state.debugMode = debug;
        PortParamReader reader(1);
        const PageReadResult read = ReadDplPage(state, reader, nullptr);
        EXPECT_FALSE(read.ok);
        // The note is the same in both modes. It names the rows in Chinese although the fixture
        // uses English texts, and each entry begins with CR LF, so the note itself starts with a
        // line break.
        EXPECT_EQ(read.note, QStringLiteral("\r\n[控制符号]读取失败！\r\n[行偏移量]读取失败！"));
        // Outside debug mode each failed row is listed; in debug mode it shows an empty value instead.
        EXPECT_EQ(read.failedLines.isEmpty(), debug);
        EXPECT_EQ(read.shown.contains(QStringLiteral("txtDRowOffset")), debug);
        // The row does not count as read in either mode, even when debug mode shows an empty value
        // for it, so a later write would not find it among the valid rows.
        EXPECT_FALSE(read.read.contains(QStringLiteral("txtDRowOffset")));
        ClosePortQuiet();
        printer.stop();
    }
    SetFtnCurrentModel(QString());
}

} // namespace

namespace
{

// ---- Names exchanged URL-encoded in UTF-8 ----

TEST_F(OtherPagesSim, AUrlEncodedNameIsShownDecodedAndGoesBackEncoded)
{
    // Goes through the whole path with encoded names: stored text, decoded display, and the
    // encoded frame that is sent back.
    sim::PrinterSimulator& printer = connect("qM5C", 2);
    // The printer may write its hexadecimal digits in capitals; the program writes them in small letters.
    printer.setWord("wlan_ssid", "My+Caf%C3%A9");
    // C3 A9 is the letter é in UTF-8. In the SSID above, the plus sign stands for a space.
    printer.setWord("bt_name", "Caf%C3%A9");
    QSet<QString> features = allPageFeatures();
    // These two features switch the encoding on for the WLAN name and the Bluetooth name. Without
    // them the percent signs would be treated as ordinary characters.
    features << QLatin1String(FTNNo_wlan_WifiNameCode_1) << QLatin1String(FTNNo_Bluetooth_0_NameCode1);
    const PageState state = pageStateFor(QStringLiteral("qM5C"), 2, features);
    TDevPrt device;
    PortParamReader reader(1, &device);
    const PageReadResult wlan = ReadWlanPage(state, reader, nullptr);
    const PageReadResult bt = ReadBtPage(state, reader, nullptr);
    EXPECT_EQ(wlan.shown.value(QStringLiteral("txtWName")), QStringLiteral("My Caf\u00e9"));
    EXPECT_EQ(bt.shown.value(QStringLiteral("txtBTName")), QStringLiteral("Caf\u00e9"));

    // Drops the reads of both pages from the log, so that the count awaited below covers the write
    // alone.
    printer.clearLog();
    // The two pages are joined into one plan and sent in one go, WLAN first, which fixes the order
    // of the names checked at the end.
    PageWritePlan plan = PlanWlanWrite(state, valuesAfter(wlan));
    plan.Append(PlanBtWrite(state, valuesAfter(bt)));
    EXPECT_TRUE(plan.refused.empty());
    EXPECT_TRUE(SendPageSteps(plan, 1, &device).isEmpty());
    QList<QByteArray> names;
    // Waits for as many commands as the plan has steps, then picks out the two names, since the
    // other parameters of both pages are in the log too.
    for (const sim::LoggedUnit& unit : received(int(plan.steps.size()))) {
        if (unit.unit.raw.contains("_ssid") || unit.unit.raw.contains("bt_name"))
            names << unit.unit.raw;
    }
    // The bytes differ from those stored, %c3%a9 instead of %C3%A9, but decode to the same name.
    // The extra parentheses keep the commas of the list from being taken as macro arguments.
    EXPECT_EQ(names, (QList<QByteArray>{setval("wlan_ssid", "My+Caf%c3%a9"), setval("bt_name", "Caf%c3%a9")}));
    ClosePortQuiet();
    printer.stop();
    SetFtnCurrentModel(QString());
}

} // namespace

namespace
{

// ---- Edge cases of the write plans ----

QList<QByteArray> framesOf(const PageWritePlan& plan)
{
    // Builds the frames as they would be sent, in the order of the steps. A step that works
    // through the device object gives an empty frame, which keeps its place in the list.
    QList<QByteArray> out;
    for (const PageWriteStep& step : plan.steps)
        out << step.frame(1);
    return out;
}

// A page's plan made from the good values with one change, and the exact frames that must result.
struct PlanEdgeCase {
    const char* name;
    const char* model;
    int generation;
    bool dataBits;                                          // the serial feature FTNNo_DataBits
    PlanFn plan;
    // Receives the state as well, so that an edit can pick captions from the lists of the model.
    // It may be empty, which leaves the good values as they are.
    std::function<void(const PageState&, PageValues&)> edit; // on top of goodValues
    QList<QByteArray> frames;
};

// Covers values that are neither sent as typed nor refused: they are limited, lower-cased,
// replaced or left out.
TEST_F(EnglishTextsTest, TheWritePlansHandleTheirEdgeCases)
{
    const PlanEdgeCase cases[] = {
        {"without the data-bits feature only the baud rate of the serial page is written", "qM5C", 1, false,
         &PlanCommWrite, {}, {setkey(KeyComBaud, 4, 9600)}},
        {"numbered parity Even is sent as 1", "qM5C", 1, true, &PlanCommWrite,
         [](const PageState&, PageValues& v) { v.text.insert("cbbParity", "Even"); },
         {setkey(KeyComBaud, 4, 9600), setkey(KeyComDataBits, 1, 8), setkey(KeyComParity, 1, 1),
          setkey(KeyComFlow, 1, 4), setkey(KeyComStopBits, 1, 1)}},
        {"numbered parity Odd is sent as 2", "qM5C", 1, true, &PlanCommWrite,
         [](const PageState&, PageValues& v) { v.text.insert("cbbParity", "Odd"); },
         {setkey(KeyComBaud, 4, 9600), setkey(KeyComDataBits, 1, 8), setkey(KeyComParity, 1, 2),
          setkey(KeyComFlow, 1, 4), setkey(KeyComStopBits, 1, 1)}},
        {"an empty learned label count is sent as 0", "qH5J", 2, true, &PlanSecondWrite,
         [](const PageState&, PageValues& v) { v.text.insert("txtDetectNumber", ""); },
         {setval("learned_paper_cnt", "0")}},
        {"a learned label count of 1 is sent as 2", "qH5J", 2, true, &PlanSecondWrite,
         [](const PageState&, PageValues& v) { v.text.insert("txtDetectNumber", "1"); },
         {setval("learned_paper_cnt", "2")}},
        {"a learned label count of 15 is sent as 10", "qH5J", 2, true, &PlanSecondWrite,
         [](const PageState&, PageValues& v) { v.text.insert("txtDetectNumber", "15"); },
         {setval("learned_paper_cnt", "10")}},
        {"ticking only the ribbon box writes the ribbon parameter and the consumable detection", "DYY-11VK", 1, true,
         &PlanSecondWrite,
         [](const PageState& s, PageValues& v) {
             // Replaces the whole set of ticks, so no other row is selected. The consumable
             // detection has no tick of its own and is written along with the ribbon box; the
             // second item of each list is sent as 0.
             v.ticked = {QStringLiteral("chkRiband")};
             v.text.insert("cmbRiband", s.List("RibbonSwitchList").at(1).caption);
             v.text.insert("cmbDetectionSwitch", s.List("DetectionSwitchList").at(1).caption);
         },
         {setkey(KeyRibbonParam, 1, 0), setkey(KeySensorSelectA, 1, 0)}},
        {"a cutter-retreat caption outside its list skips only that row", "qM5C", 1, true, &PlanSecondWrite,
         [](const PageState&, PageValues& v) {
             // The other two edits are needed because goodValues has no texts for the second page;
             // they show that the rows after the skipped one still go out.
             v.text.insert("cmbCutterRetreat", "No such caption");
             v.text.insert("txt2PageWidth", "104");
             v.text.insert("txt2HeatTime", "120");
         },
         {setkey(KeyPaperWidth, 2, 832), setkey(KeyHeatAdjust, 1, 120)}},
        {"a letter prefix by text goes lower-cased", "qM5C", 2, true, &PlanZplWrite,
         [](const PageState&, PageValues& v) { v.text.insert("txtZControlPrefix", "A"); },
         {setval("print_width", "800"), setval("control_prefix", "a"), setval("format_prefix", "^"),
          setval("delimiter_char", ",")}},
        {"a letter prefix by number goes as typed; the print width is not written", "qM5C", 1, true, &PlanZplWrite,
         [](const PageState&, PageValues& v) { v.text.insert("txtZControlPrefix", "A"); },
         {setkeyText(KeyZplControlPrefix, "A"), setkeyText(KeyZplFormatPrefix, "^"),
          setkeyText(KeyZplDelimiterChar, ",")}},
        {"an empty prefix is not written", "qM5C", 2, true, &PlanZplWrite,
         [](const PageState&, PageValues& v) { v.text.insert("txtZFormatPrefix", " "); },
         {setval("print_width", "800"), setval("control_prefix", "~"), setval("delimiter_char", ",")}},
        // The switches go through the device object: their steps put nothing on the wire here.
        {"an Ethernet address with an empty octet edit is left out, not refused", "qM5C", 2, true, &PlanEthWrite,
         [](const PageState&, PageValues& v) { v.text.insert("txtSN3", " "); },
         {QByteArray(), setval("eth_dhcp", "off"), setval("eth_ip", "10.0.0.5"), setval("eth_gateway", "10.0.0.1"),
          setval("eth_mac", "01:02:03:04:05:06")}},
        {"a numbered WLAN address with an empty octet edit is left out, not refused", "qM5C", 1, true,
         &PlanWlanWrite, [](const PageState&, PageValues& v) { v.text.insert("txtWIP2", ""); },
         {QByteArray(), setkey(KeyWlanMode, 1, 2), setkey(KeyWlanDhcp, 1, 0),
          setkeyBytes(KeyWlanStaMask, QByteArray("\x00\x00\xFF\xFF", 4)),
          setkeyBytes(KeyWlanStaGateway, QByteArray("\x01\x00\x01\x0A", 4)), setkeyText(KeyWlanStaSsid, "Office"),
          setkeyText(KeyWlanStaKey, "secret12")}},
    };
    for (const PlanEdgeCase& c : cases) {
        SCOPED_TRACE(c.name);
        QSet<QString> features = allPageFeatures();
        // Removing the feature must drop the rows for data bits, parity, flow control and stop
        // bits, although their texts are still among the values.
        if (!c.dataBits)
            features.remove(QLatin1String(FTNNo_DataBits));
        const PageState state = pageStateFor(QString::fromLatin1(c.model), c.generation, features);
        PageValues values = goodValues(state);
        // The first case has no edit, and calling an empty function would throw.
        if (c.edit)
            c.edit(state, values);
        const PageWritePlan plan = c.plan(state, values);
        EXPECT_TRUE(plan.refused.empty()) << (plan.refused.empty() ? std::string() : plan.refused[0].row.toStdString());
        const QList<QByteArray> frames = framesOf(plan);
        EXPECT_EQ(frames.size(), c.frames.size());
        // Stops at the shorter list, so that a frame missing or added still leaves the others to
        // be compared instead of reading past the end.
        for (int i = 0; i < std::min(frames.size(), c.frames.size()); ++i)
            EXPECT_EQ(frames[i], c.frames[i]) << "frame " << i << "\n  planned:  " << dump(frames[i])
                                              << "\n  expected: " << dump(c.frames[i]);
    }
    SetFtnCurrentModel(QString());
}

// An address that is left out must not vanish silently: the plan lists it as skipped, with the
// cause and a line for the user.
TEST_F(EnglishTextsTest, AnAddressLeftOutForAnEmptyOctetIsNamedByTheWrite)
{
    struct Case {
        const char* name;
        const char* model;
        int generation;
        PageWritePlan (*plan)(const PageState&, const PageValues&);
        // The single edit that is emptied, for instance "txtSN3", whereas the row below is the
        // whole address it belongs to, "txtSN".
        const char* edit;
        const char* row;
    };
    // Covers text and numbered addresses of both pages and the MAC address, because a row can be
    // left out on each of these paths.
    const Case cases[] = {
        {"an Ethernet mask by text", "qM5C", 2, &PlanEthWrite, "txtSN3", "txtSN"},
        {"an Ethernet address by number", "qM5C", 1, &PlanEthWrite, "txtIP4", "txtIP"},
        {"a WLAN station address by number", "qM5C", 1, &PlanWlanWrite, "txtWIP2", "txtWIP"},
        {"a WLAN gateway by text", "qM5C", 2, &PlanWlanWrite, "txtWGate1", "txtWGate"},
        {"the Ethernet MAC address by text", "qM5C", 2, &PlanEthWrite, "txtIP_MAC5", "txtIP_MAC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PageState state = pageStateFor(QString::fromLatin1(c.model), c.generation, allPageFeatures());
        PageValues values = goodValues(state);
        // Makes sure that nothing is skipped before the edit, so the one entry found afterwards
        // belongs to the emptied octet.
        ASSERT_TRUE(c.plan(state, values).skipped.empty());
        values.text.insert(QLatin1String(c.edit), QString());
        const PageWritePlan plan = c.plan(state, values);
        // No part of the address may be sent: three octets without the fourth would not make a
        // value the printer could keep.
        for (const PageWriteStep& step : plan.steps)
            EXPECT_NE(step.row, QLatin1String(c.row));
        // The first entry is used right below, so the test has to end here if the list is empty.
        ASSERT_EQ(plan.skipped.size(), 1u);
        EXPECT_EQ(plan.skipped[0].row, QLatin1String(c.row));
        EXPECT_EQ(plan.skipped[0].cause, PageSkipCause::Empty);
        // The line is the caption followed by the fixed text, so the user learns that the old
        // value stays in the printer.
        EXPECT_EQ(SkippedRowLine(plan.skipped[0].caption, plan.skipped[0].cause),
                  plan.skipped[0].caption + QStringLiteral(": empty, the printer keeps its value"));
    }
    SetFtnCurrentModel(QString());
}

// Some rows can only be decided once another row is known: the addresses need the DHCP setting,
// and the WLAN rows need the mode. If that row could not be read, the rows that depend on it are
// held back and named.
TEST_F(EnglishTextsTest, RowsThatAModeOrDhcpNotReadLeavesUnsentAreNamedByTheWrite)
{
    struct Case {
        const char* name;
        int generation;
        PageWritePlan (*plan)(const PageState&, const PageValues&);
        // Just this row is marked as failed; the dependent rows keep valid values and are still
        // expected to stay unsent.
        const char* notRead; // the row whose read failed
        QStringList named;   // the rows named as not sent, in write order
    };
    // Name and password are held back in the numbered case alone, because there the mode decides
    // between two pairs of ids. By text the same words serve both modes, so these two rows can be
    // sent without knowing it.
    const Case cases[] = {
        {"Ethernet DHCP by text", 2, &PlanEthWrite, "cmbDHCP", {"cmbDHCP", "txtIP", "txtSN", "txtGate"}},
        {"Ethernet DHCP by number", 1, &PlanEthWrite, "cmbDHCP", {"cmbDHCP", "txtIP", "txtSN", "txtGate"}},
        {"WLAN station DHCP by text", 2, &PlanWlanWrite, "cmbWifiDhcp", {"cmbWifiDhcp", "txtWIP", "txtWSN", "txtWGate"}},
        {"WLAN mode by text", 2, &PlanWlanWrite, "cmbWifiMode",
         {"cmbWifiMode", "cmbWifiDhcp", "txtWIP", "txtWSN", "txtWGate"}},
        {"WLAN mode by number: the name and password keys follow the mode", 1, &PlanWlanWrite, "cmbWifiMode",
         {"cmbWifiMode", "cmbWifiDhcp", "txtWIP", "txtWSN", "txtWGate", "txtWName", "txtWPWD"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PageState state = pageStateFor(QStringLiteral("qM5C"), c.generation, allPageFeatures());
        PageValues values = goodValues(state);
        // A failed read shows in three places, and all of them are set here: the row is no longer
        // valid, it is listed as not read, and its text is empty.
        values.valid.remove(QLatin1String(c.notRead));
        values.notRead.insert(QLatin1String(c.notRead));
        values.text.insert(QLatin1String(c.notRead), QString());
        const PageWritePlan plan = c.plan(state, values);
        QStringList named;
        // The cause must be NotRead for the dependent rows too, although their own reads
        // succeeded; the reason given is that of the row they wait for.
        for (const PageSkip& skip : plan.skipped) {
            named << skip.row;
            EXPECT_EQ(skip.cause, PageSkipCause::NotRead) << skip.row.toStdString();
        }
        // The order is compared as well, so the rows are named in the order in which the write
        // would have sent them.
        EXPECT_EQ(named, c.named);
        // The same rows must be missing from the steps, so that none is both reported as left out
        // and sent.
        for (const PageWriteStep& step : plan.steps)
            EXPECT_FALSE(c.named.contains(step.row)) << step.row.toStdString();
    }
    SetFtnCurrentModel(QString());
}

} // namespace
