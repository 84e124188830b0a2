// Tests of the port-string parser of the printer communication library.
#include "platform/printer_link.h"

#include <gtest/gtest.h>

#include <string>

using namespace printer_link;

namespace {

// Feeds port strings to the parser and compares the outcome with a table; no port is opened. A row
// names its text, the expected result code and just those fields that differ from the defaults
// given here, which match what the parser is expected to fill in for parts left out. For an
// accepted string the test body compares the kind first and then the fields that belong to that
// kind. Two further tests cover an overlong device path, which the table does not hold, and the
// default network port.
struct ParseCase {
  const char* text;
  int result;
  PortKind kind = PortKind::Usb;
  const char* devicePath = "";
  int comNumber = 0;
  int lptNumber = 0;
  int baud = 9600;
  Parity parity = Parity::None;
  int dataBits = 8;
  int stopBits = 1;
  FlowControl flow = FlowControl::None;
  const char* host = "";
  int tcpPort = 9100;
};

// The table has no name generator, so its tests are merely numbered and this text is what
// identifies a failing row. The quotes make leading and trailing blanks visible.
void PrintTo(const ParseCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class PortStringParser : public ::testing::TestWithParam<ParseCase> {};

TEST_P(PortStringParser, GivesTheDescriptionOrTheErrorCode) {
  const ParseCase& c = GetParam();
  const ParsedPort p = parsePortString(c.text);
  // Fatal on a mismatch, because the description is of no use for comparison when the codes
  // differ.
  ASSERT_EQ(p.result, c.result) << PrinterResultText(p.result);
  // Rows that expect an error are done here; their kind and other fields hold unused defaults.
  if (c.result != Ok) return;
  const PortSpec& s = p.spec;
  EXPECT_EQ(s.kind, c.kind);
  // Fields of other kinds are not compared, so a value left in one of them would go unnoticed.
  switch (c.kind) {
    case PortKind::Usb: break;
    // The table accepts 1 to 4 in either letter case and refuses 0, 5 and a missing number.
    case PortKind::Parallel: EXPECT_EQ(s.lptNumber, c.lptNumber); break;
    case PortKind::Network:
      // Fields are split at commas, so an address with colons such as "::1" stays whole. Blanks
      // around the host are dropped, but one inside it, as in "a b", is an error.
      EXPECT_EQ(s.host, c.host);
      // Valid from 1 to 65535. A comma with nothing after it is an error and does not fall back to
      // 9100.
      EXPECT_EQ(s.tcpPort, c.tcpPort);
      break;
    case PortKind::Serial:
      // A serial port is named in one of three ways: a device path with number 0, a COM number
      // with an empty path, or plain "COM", which leaves the path empty and the number 0.
      EXPECT_EQ(s.devicePath, c.devicePath);
      EXPECT_EQ(s.comNumber, c.comNumber);
      // "BAUDRATE_9600" and "9600" mean the same, in either letter case. 9601 is refused as no
      // known rate, and a number of twenty digits is refused too instead of wrapping round to some
      // other value.
      EXPECT_EQ(s.baud, c.baud);
      // Options are matched by what they look like, in a fixed order. In "COM2,4800,7,x" the 7
      // cannot be a parity, so parity stays None, 7 becomes the data bits, the stop bits stay 1
      // and x sets the flow control. "8,e" fails because parity may not follow the data bits.
      EXPECT_EQ(s.parity, c.parity);
      EXPECT_EQ(s.dataBits, c.dataBits);
      EXPECT_EQ(s.stopBits, c.stopBits);
      // The letter n serves twice: right after the baud rate it means no parity, at the end no
      // flow control.
      EXPECT_EQ(s.flow, c.flow);
      break;
  }
}

// clang-format off
const ParseCase kCases[] = {
    // USB
    {.text = "USB", .result = Ok, .kind = PortKind::Usb},
    {.text = "  usb \t", .result = Ok, .kind = PortKind::Usb},
    {.text = "USB,1", .result = PortStringTooManyFields},
    // Serial: the initial value, the serial dialog's forms, device paths
    {.text = "COM,BAUDRATE_9600", .result = Ok, .kind = PortKind::Serial, .baud = 9600},
    {.text = "com , baudrate_115200", .result = Ok, .kind = PortKind::Serial, .baud = 115200},
    {.text = "COM", .result = Ok, .kind = PortKind::Serial},
    {.text = "COM3", .result = Ok, .kind = PortKind::Serial, .comNumber = 3},
    {.text = "COM3,9600,n,8,1,n", .result = Ok, .kind = PortKind::Serial, .comNumber = 3, .baud = 9600},
    {.text = "COM3,9600,e,7,2,x", .result = Ok, .kind = PortKind::Serial, .comNumber = 3, .baud = 9600,
     .parity = Parity::Even, .dataBits = 7, .stopBits = 2, .flow = FlowControl::XonXoff},
    {.text = "COM1,115200,n,8,1,c", .result = Ok, .kind = PortKind::Serial, .comNumber = 1, .baud = 115200,
     .flow = FlowControl::RtsCts},
    {.text = "COM20,1200,O,8,2", .result = Ok, .kind = PortKind::Serial, .comNumber = 20, .baud = 1200,
     .parity = Parity::Odd, .stopBits = 2},
    // options left out by the dialog keep their defaults and the rest keep their order
    {.text = "COM2,4800,7,x", .result = Ok, .kind = PortKind::Serial, .comNumber = 2, .baud = 4800,
     .dataBits = 7, .flow = FlowControl::XonXoff},
    {.text = "COM2,4800,8,1,n", .result = Ok, .kind = PortKind::Serial, .comNumber = 2, .baud = 4800},
    {.text = "/dev/ttyUSB0,19200,o,7,2,c", .result = Ok, .kind = PortKind::Serial, .devicePath = "/dev/ttyUSB0",
     .baud = 19200, .parity = Parity::Odd, .dataBits = 7, .stopBits = 2, .flow = FlowControl::RtsCts},
    {.text = " /dev/pts/3 , 57600 ", .result = Ok, .kind = PortKind::Serial, .devicePath = "/dev/pts/3", .baud = 57600},
    {.text = "COM0", .result = PortStringBadCom},
    {.text = "COM3x", .result = PortStringBadCom},
    {.text = "COM999", .result = PortStringBadCom},
    {.text = "COM3,", .result = PortStringBadBaud},
    {.text = "COM3,9601", .result = PortStringBadBaud},
    {.text = "COM3,BAUDRATE_", .result = PortStringBadBaud},
    {.text = "COM3,99999999999999999999", .result = PortStringBadBaud},
    {.text = "COM3,9600,q", .result = PortStringBadSerialOption},
    {.text = "COM3,9600,8,e", .result = PortStringBadSerialOption},   // parity after data bits
    {.text = "COM3,9600,n,8,1,n,n", .result = PortStringTooManyFields},
    {.text = "COM3,9600,,8", .result = PortStringBadSerialOption},
    {.text = "COM3,9600,none", .result = PortStringBadSerialOption},
    // Parallel
    {.text = "LPT1", .result = Ok, .kind = PortKind::Parallel, .lptNumber = 1},
    {.text = "LPT2", .result = Ok, .kind = PortKind::Parallel, .lptNumber = 2},
    {.text = "lpt3", .result = Ok, .kind = PortKind::Parallel, .lptNumber = 3},
    {.text = " LPT4 ", .result = Ok, .kind = PortKind::Parallel, .lptNumber = 4},
    {.text = "LPT5", .result = PortStringBadLpt},
    {.text = "LPT0", .result = PortStringBadLpt},
    {.text = "LPT", .result = PortStringBadLpt},
    {.text = "LPT1,9600", .result = PortStringTooManyFields},
    // Network
    {.text = "NET,192.168.0.33", .result = Ok, .kind = PortKind::Network, .host = "192.168.0.33", .tcpPort = 9100},
    {.text = "NET,10.0.20.222,9100", .result = Ok, .kind = PortKind::Network, .host = "10.0.20.222", .tcpPort = 9100},
    {.text = "net, printer-1.local , 6101 ", .result = Ok, .kind = PortKind::Network, .host = "printer-1.local",
     .tcpPort = 6101},
    {.text = "NET,::1,9100", .result = Ok, .kind = PortKind::Network, .host = "::1", .tcpPort = 9100},
    {.text = "NET,127.0.0.1,0", .result = PortStringBadTcpPort},
    {.text = "NET,127.0.0.1,65536", .result = PortStringBadTcpPort},
    {.text = "NET,127.0.0.1,91x0", .result = PortStringBadTcpPort},
    {.text = "NET,127.0.0.1,", .result = PortStringBadTcpPort},
    {.text = "NET,127.0.0.1,9100,1", .result = PortStringTooManyFields},
    {.text = "NET", .result = PortStringBadHost},
    {.text = "NET,", .result = PortStringBadHost},
    {.text = "NET,a b,9100", .result = PortStringBadHost},
    {.text = "NET,host;rm,9100", .result = PortStringBadHost},
    // Empty and garbage
    {.text = "", .result = PortStringEmpty},
    {.text = "   ", .result = PortStringEmpty},
    {.text = ",", .result = PortStringUnknownKind},
    {.text = "ETH", .result = PortStringUnknownKind},
    {.text = "garbage,,,", .result = PortStringUnknownKind},
    {.text = "USB\x01", .result = PortStringUnknownKind},
    {.text = "\xff\xfe", .result = PortStringUnknownKind},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Table, PortStringParser, ::testing::ValuesIn(kCases));

TEST(PortStringParserLimits, RefusesAnOverlongDevicePath) {
  // 5 + 300 = 305 characters. A path that is too long shares its code with a malformed COM name.
  const std::string path = "/dev/" + std::string(300, 'x');
  EXPECT_EQ(parsePortString(path).result, PortStringBadCom);
}

TEST(PortStringParserLimits, NetworkPortDefaultsTo9100WhenAbsent) {
  const ParsedPort p = parsePortString("NET,printer");
  ASSERT_EQ(p.result, Ok);
  // Reads the parser's own value, without the table's default for this field in between.
  EXPECT_EQ(p.spec.tcpPort, 9100);
}

}  // namespace
