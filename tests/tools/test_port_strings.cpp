// Tests of the port dialogs' port strings: built from the fields, accepted by the link, parsed back the same.
#include "platform/printer_link.h"
#include "tools/port_strings.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>

namespace
{

// Checks that the port dialogs and the printer link agree on the text form of a port. Each case in
// the table goes from fields to string with the matching Build function, then through the link's
// parsePortString, and at last back to fields with the matching Parse function. The single tests
// after it cover input that does not survive such a round trip: empty parts, options without text,
// strings of another kind and the keys the network edits accept. No device, dialog or shared state
// is involved, so the order of the tests does not matter.
enum class Kind { Net, Lpt, Serial };

// One row of the table. Just the members for its kind are filled and checked; the others keep
// their defaults. linkKind starts as Usb, which no row expects, so a row that forgot to set it
// would fail.
struct RoundTripCase {
    const char* name = "";
    Kind kind = Kind::Net;
    NetPortFields net;
    QString lptItem;
    SerialPortFields serial;
    const char* expected = ""; // the port string the dialog builds
    // What the link makes of it.
    printer_link::PortKind linkKind = printer_link::PortKind::Usb;
    const char* host = "";
    int tcpPort = 0;
    int number = 0; // COMn / LPTn
    const char* devicePath = "";
    int baud = 0;
    const char* registryValue = ""; // serial only
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// struct. Without it a failure would print the raw bytes of the case.
void PrintTo(const RoundTripCase& c, std::ostream* os)
{
    *os << c.name;
}

RoundTripCase netCase(const char* name, const char* a, const char* b, const char* c, const char* d,
                      const char* port, const char* expected, const char* host, int tcpPort)
{
    RoundTripCase r;
    r.name = name;
    r.kind = Kind::Net;
    r.net = {QLatin1String(a), QLatin1String(b), QLatin1String(c), QLatin1String(d), QLatin1String(port)};
    r.expected = expected;
    r.linkKind = printer_link::PortKind::Network;
    r.host = host;
    r.tcpPort = tcpPort;
    return r;
}

RoundTripCase lptCase(const char* name, const char* item, const char* expected, int number)
{
    RoundTripCase r;
    r.name = name;
    r.kind = Kind::Lpt;
    r.lptItem = QLatin1String(item);
    r.expected = expected;
    r.linkKind = printer_link::PortKind::Parallel;
    r.number = number;
    return r;
}

RoundTripCase serialCase(const char* name, SerialPortFields fields, const char* expected, int number,
                         const char* devicePath, const char* registryValue)
{
    RoundTripCase r;
    r.name = name;
    r.kind = Kind::Serial;
    // Has to be read before fields is moved from in the next line; afterwards its text could be
    // gone and the number 0.
    r.baud = fields.baud.toInt();
    r.serial = std::move(fields);
    r.expected = expected;
    r.linkKind = printer_link::PortKind::Serial;
    r.number = number;
    r.devicePath = devicePath;
    r.registryValue = registryValue;
    return r;
}

// parity and flow are list indexes, not characters. In the table below, parity 0, 1, 2 becomes n,
// o, e and flow 0, 1, 2 becomes n, c, x.
SerialPortFields serial(const char* name, const char* baud, int parity, const char* data, const char* stop,
                        int flow)
{
    return {QString::fromUtf8(name),   QString::fromLatin1(baud), parity,
            QString::fromLatin1(data), QString::fromLatin1(stop), flow};
}

// The names become part of the test names, so they must be unique and use only letters, digits and
// underscores. A COM name gives the link a number and an empty device path; a path gives number 0
// and the path itself. The by-id row has a colon inside its name, which must stay, while a colon
// at the end of a COM name is cut off.
const RoundTripCase kCases[] = {
    netCase("network_design_values", "10", "0", "20", "222", "9100", "NET,10.0.20.222,9100", "10.0.20.222",
            9100),
    netCase("network_loopback_simulator", "127", "0", "0", "1", "9100", "NET,127.0.0.1,9100", "127.0.0.1",
            9100),
    netCase("network_port_with_blanks_is_trimmed", "127", "0", "0", "1", " 9101 ", "NET,127.0.0.1,9101",
            "127.0.0.1", 9101),
    lptCase("parallel_first", "LPT1", "LPT1", 1),
    lptCase("parallel_fourth_trimmed", " LPT4 ", "LPT4", 4),
    serialCase("serial_defaults", serial("COM1", "115200", 0, "8", "1", 1), "COM1,115200,n,8,1,c", 1, "",
               "115200,n,8,1,c"),
    serialCase("serial_even_seven_two_xon", serial("COM3", "9600", 2, "7", "2", 2), "COM3,9600,e,7,2,x", 3,
               "", "9600,e,7,2,x"),
    serialCase("serial_odd_no_flow", serial("COM20", "1200", 1, "8", "1", 0), "COM20,1200,o,8,1,n", 20, "",
               "1200,o,8,1,n"),
    serialCase("serial_usb_adapter_path", serial("/dev/ttyUSB0", "57600", 0, "8", "1", 1),
               "/dev/ttyUSB0,57600,n,8,1,c", 0, "/dev/ttyUSB0", "57600,n,8,1,c"),
    serialCase("serial_stable_name_keeps_its_colon",
               serial("/dev/serial/by-id/usb-FTDI_FT232R_A1:B2-if00-port0", "38400", 0, "8", "1", 0),
               "/dev/serial/by-id/usb-FTDI_FT232R_A1:B2-if00-port0,38400,n,8,1,n", 0,
               "/dev/serial/by-id/usb-FTDI_FT232R_A1:B2-if00-port0", "38400,n,8,1,n"),
};

class PortStringRoundTrip : public ::testing::TestWithParam<RoundTripCase>
{
};

// Follows one row all the way round, for example COM3 with 9600, 2, 7, 2, 2: it builds
// "COM3,9600,e,7,2,x", the link reads number 3 and baud 9600 from it, and parsing back must give
// the indexes 2 and 2 again.
TEST_P(PortStringRoundTrip, BuildsTheStringTheLinkTakesAndParsesBackTheSameFields)
{
    const RoundTripCase& c = GetParam();
    QString built;
    switch (c.kind) {
    case Kind::Net:
        built = BuildNetPortString(c.net);
        break;
    case Kind::Lpt:
        built = BuildLptPortString(c.lptItem);
        break;
    case Kind::Serial:
        built = BuildSerialPortString(c.serial);
        break;
    }
    // Ends the row on a mismatch, since the checks below would only judge a wrong string.
    ASSERT_EQ(built.toStdString(), c.expected);

    // The view passed to the link does not own its bytes, so they are kept in a named variable
    // that lives through the call and not in a temporary.
    const QByteArray utf8 = built.toUtf8();
    const printer_link::ParsedPort parsed =
        printer_link::parsePortString(std::string_view(utf8.constData(), utf8.size()));
    ASSERT_EQ(parsed.result, printer_link::Ok);
    EXPECT_EQ(parsed.spec.kind, c.linkKind);

    switch (c.kind) {
    case Kind::Net: {
        EXPECT_EQ(parsed.spec.host, c.host);
        EXPECT_EQ(parsed.spec.tcpPort, c.tcpPort);
        const auto back = ParseNetPortString(built);
        ASSERT_TRUE(back.has_value());
        // Building trims the port number, so " 9101 " comes back as "9101". The expected fields
        // need the same trim, or the row with blanks could not match.
        NetPortFields expected = c.net;
        expected.port = expected.port.trimmed();
        EXPECT_EQ(*back, expected);
        // Each kind is also given to the parser of another kind, which must refuse it. Otherwise a
        // dialog could fill its fields from a port that is not its own.
        EXPECT_FALSE(ParseSerialPortString(built).has_value());
        break;
    }
    case Kind::Lpt:
        EXPECT_EQ(parsed.spec.lptNumber, c.number);
        // A refused string turns into an empty text here, so it shows up as a plain mismatch and
        // an empty optional is not read.
        EXPECT_EQ(ParseLptPortString(built).value_or(QString()), c.lptItem.trimmed());
        EXPECT_FALSE(ParseNetPortString(built).has_value());
        break;
    case Kind::Serial: {
        EXPECT_EQ(parsed.spec.comNumber, c.number);
        EXPECT_EQ(parsed.spec.devicePath, c.devicePath);
        EXPECT_EQ(parsed.spec.baud, c.baud);
        const auto back = ParseSerialPortString(built);
        ASSERT_TRUE(back.has_value());
        // Compared without any trimming, so the serial rows must hold their texts in the form the
        // string has them.
        EXPECT_EQ(*back, c.serial);
        // Made from the fields and not from the built string: the same options in the same order,
        // without the port name in front.
        EXPECT_EQ(SerialRegistryValue(c.serial).toStdString(), c.registryValue);
        EXPECT_FALSE(ParseLptPortString(built).has_value());
        break;
    }
    }
}

// The generator replaces the plain index in the test name with the row's name, so a failing row
// can be picked out or run alone.
INSTANTIATE_TEST_SUITE_P(EveryKind, PortStringRoundTrip, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<RoundTripCase>& info) {
                             return std::string(info.param.name);
                         });

// The builder joins the parts as they are and does not check them. Refusing an empty part is the
// job of the network dialog, which does so before it stores anything.
TEST(PortStrings, AnEmptyAddressPartGivesTwoAdjacentPoints)
{
    const NetPortFields f{QStringLiteral("10"), QString(), QStringLiteral("20"), QStringLiteral("222"),
                          QStringLiteral("9100")};
    EXPECT_EQ(BuildNetPortString(f), QStringLiteral("NET,10..20.222,9100"));
}

// The two blanks are trimmed to nothing, but the comma stays. The string ends in an empty port
// number, and that is what IsValidPortString has to turn down.
TEST(PortStrings, AnEmptyPortNumberMakesAStringTheLinkRefuses)
{
    const NetPortFields f{QStringLiteral("127"), QStringLiteral("0"), QStringLiteral("0"),
                          QStringLiteral("1"), QStringLiteral("  ")};
    EXPECT_EQ(BuildNetPortString(f), QStringLiteral("NET,127.0.0.1,"));
    EXPECT_FALSE(IsValidPortString(BuildNetPortString(f)));
}

// Index -1 means that nothing is chosen, and the stop bits are empty. Both kinds of gap drop out
// together with their comma, so "COM2:", 19200 and 8 give "COM2,19200,8", which is still valid.
TEST(PortStrings, AWindowsPortNameLosesItsColonAndOptionsWithoutTextAreLeftOut)
{
    SerialPortFields f{
        QStringLiteral("COM2:"), QStringLiteral("19200"), -1, QStringLiteral("8"), QString(), -1};
    EXPECT_EQ(BuildSerialPortString(f), QStringLiteral("COM2,19200,8"));
    EXPECT_EQ(SerialPortName(QStringLiteral("COM2:")), QStringLiteral("COM2"));
    EXPECT_TRUE(IsValidPortString(BuildSerialPortString(f)));
}

TEST(PortStrings, StringsOfOtherKindsDoNotParseAsTheDialogsKind)
{
    // The link may know host names, but the dialog has one edit for each of four numbers and could
    // not show this one.
    EXPECT_FALSE(ParseNetPortString(QStringLiteral("NET,printer.local,9100")).has_value())
        << "four edits only";
    EXPECT_FALSE(ParseNetPortString(QStringLiteral("USB")).has_value());
    EXPECT_FALSE(ParseLptPortString(QStringLiteral("LPT9")).has_value());
    EXPECT_FALSE(ParseSerialPortString(QStringLiteral("COM1,300")).has_value()) << "no such rate";
}

TEST(PortStrings, TheNetworkEditsTakeDigitsAndEditingKeysOnly)
{
    // Besides the digits these are the codes of Backspace (8), Enter (13) and Delete (127), which
    // must get through or the edit could not be corrected or confirmed.
    for (const char16_t c : {u'0', u'5', u'9', char16_t(8), char16_t(13), char16_t(127)})
        EXPECT_TRUE(NetEditKeyAccepted(QChar(c))) << int(c);
    // The last one is an Arabic-Indic digit three. QChar::isDigit would accept it, so the filter
    // has to compare with 0 to 9 itself. The point is refused as text too; moving on at a dot is
    // done by the dialog.
    for (const char16_t c : {u'a', u'.', u'-', u' ', u',', char16_t(9), u'٣'})
        EXPECT_FALSE(NetEditKeyAccepted(QChar(c))) << int(c);
}

} // namespace
