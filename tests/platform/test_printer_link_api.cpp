// Tests of the printer communication library's entries on bad handles, bad arguments and closed ports.
#include "platform/printer_link.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <set>
#include <string>

using namespace printer_link;

namespace {

// Checks the result codes and output arguments of the library's entries with no printer attached.
// The fixture creates one printer object for each test and destroys it afterwards; no open on it
// succeeds, so even a well-formed read or write ends in NotOpen. The handle tests make their own
// objects, because they watch creation and destruction themselves. The argument table runs through
// one shared body, which gives each row the fixture's handle, a zeroed buffer and a count preset
// to 77.
class PrinterObjectFixture : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(PrinterCreator(&handle, u"YD912"), Ok); }
  void TearDown() override {
    // googletest runs TearDown even after a fatal failure in SetUp, so the handle can still be
    // null here.
    if (handle != nullptr) PrinterDestroy(&handle);
  }
  PrinterHandle handle = nullptr;
};

TEST(PrinterCreatorTest, CreatesDistinctHandlesAndRefusesMissingArguments) {
  PrinterHandle a = nullptr;
  PrinterHandle b = nullptr;
  ASSERT_EQ(PrinterCreator(&a, u"YD912"), Ok);
  // An empty name is accepted; it is the null name pointer further down that is refused.
  ASSERT_EQ(PrinterCreator(&b, u""), Ok);
  EXPECT_NE(a, nullptr);
  EXPECT_NE(a, b);
  EXPECT_EQ(PrinterCreator(nullptr, u"YD912"), InvalidArgument);
  // Starts as a made-up non-null value, so the null check below proves that the failed call
  // cleared it.
  PrinterHandle c = reinterpret_cast<PrinterHandle>(0x1234);
  EXPECT_EQ(PrinterCreator(&c, nullptr), InvalidArgument);
  EXPECT_EQ(c, nullptr);
  EXPECT_EQ(PrinterDestroy(&a), Ok);
  EXPECT_EQ(a, nullptr);
  EXPECT_EQ(PrinterDestroy(&b), Ok);
}

TEST(PrinterDestroyTest, RefusesNullAndDestroyedHandles) {
  EXPECT_EQ(PrinterDestroy(nullptr), InvalidArgument);
  PrinterHandle none = nullptr;
  // A null pointer to the handle is a bad argument, while a valid pointer to a null handle is a
  // bad handle.
  EXPECT_EQ(PrinterDestroy(&none), InvalidHandle);
  PrinterHandle h = nullptr;
  ASSERT_EQ(PrinterCreator(&h, u"YD912"), Ok);
  // PrinterDestroy clears the variable it is given, so this copy keeps the old value and plays the
  // stale handle.
  PrinterHandle copy = h;
  ASSERT_EQ(PrinterDestroy(&h), Ok);
  EXPECT_EQ(PrinterDestroy(&copy), InvalidHandle);
}

// Every entry refuses a handle that is nil, made up, or a copy of a destroyed one, and never touches it.
TEST(StaleHandleTest, EveryEntryRefusesAnUnknownHandle) {
  PrinterHandle destroyed = nullptr;
  ASSERT_EQ(PrinterCreator(&destroyed, u"YD912"), Ok);
  PrinterHandle copy = destroyed;
  ASSERT_EQ(PrinterDestroy(&destroyed), Ok);
  std::array<std::uint8_t, 16> buf{};
  for (PrinterHandle h : {PrinterHandle{nullptr}, reinterpret_cast<PrinterHandle>(0x1234), copy}) {
    // Preset to 77 so that finding 0 afterwards shows the entry wrote the count even though it
    // refused the handle.
    int count = 77;
    EXPECT_EQ(PortOpen(h, u"USB"), InvalidHandle);
    EXPECT_EQ(PortClose(h), InvalidHandle);
    EXPECT_EQ(WriteData(h, buf.data(), 4), InvalidHandle);
    EXPECT_EQ(ReadData(h, buf.data(), 4, &count), InvalidHandle);
    EXPECT_EQ(count, 0);
    // Set again because ReadData has just zeroed it; without this the next check would pass
    // whatever ReadDataEOF did.
    count = 77;
    EXPECT_EQ(ReadDataEOF(h, buf.data(), 0, 16, 0, 0, &count), InvalidHandle);
    EXPECT_EQ(count, 0);
  }
}

struct BadCall {
  const char* name;
  // Receives the fixture's handle, a 16-byte buffer and the count. Rows that do not pass the count
  // on to the library set it to 0 themselves, so that the shared count check holds for them too.
  std::function<int(PrinterHandle, std::uint8_t*, int*)> call;
  int expected;
};

void PrintTo(const BadCall& c, std::ostream* os) {
  *os << c.name;
}

class BadArgumentTest : public PrinterObjectFixture, public ::testing::WithParamInterface<BadCall> {};

TEST_P(BadArgumentTest, GivesAnErrorCodeAndAZeroCount) {
  std::array<std::uint8_t, 16> buf{};
  int count = 77;
  EXPECT_EQ(GetParam().call(handle, buf.data(), &count), GetParam().expected);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(buf, (std::array<std::uint8_t, 16>{}));
}

// The port is closed throughout, so the InvalidArgument rows also show that arguments are checked
// before the port state. In eof_no_room, start 16 with maximum 16 leaves 16 - 16 = 0 bytes to
// fill, which counts as a bad argument.
const BadCall kBadCalls[] = {
    {"open_null_string", [](PrinterHandle h, std::uint8_t*, int* n) { *n = 0; return PortOpen(h, nullptr); },
     InvalidArgument},
    {"write_null_buffer", [](PrinterHandle h, std::uint8_t*, int* n) { *n = 0; return WriteData(h, nullptr, 5); },
     InvalidArgument},
    {"write_negative_length", [](PrinterHandle h, std::uint8_t* b, int* n) { *n = 0; return WriteData(h, b, -1); },
     InvalidArgument},
    {"write_closed_port", [](PrinterHandle h, std::uint8_t* b, int* n) { *n = 0; return WriteData(h, b, 3); },
     NotOpen},
    {"read_null_count", [](PrinterHandle h, std::uint8_t* b, int* n) { *n = 0; return ReadData(h, b, 4, nullptr); },
     InvalidArgument},
    {"read_null_buffer", [](PrinterHandle h, std::uint8_t*, int* n) { return ReadData(h, nullptr, 4, n); },
     InvalidArgument},
    {"read_negative_count", [](PrinterHandle h, std::uint8_t* b, int* n) { return ReadData(h, b, -4, n); },
     InvalidArgument},
    {"read_closed_port", [](PrinterHandle h, std::uint8_t* b, int* n) { return ReadData(h, b, 4, n); }, NotOpen},
    {"eof_null_count",
     [](PrinterHandle h, std::uint8_t* b, int* n) { *n = 0; return ReadDataEOF(h, b, 0, 16, 0, 0, nullptr); },
     InvalidArgument},
    {"eof_null_buffer", [](PrinterHandle h, std::uint8_t*, int* n) { return ReadDataEOF(h, nullptr, 0, 16, 0, 0, n); },
     InvalidArgument},
    {"eof_negative_start", [](PrinterHandle h, std::uint8_t* b, int* n) { return ReadDataEOF(h, b, -1, 16, 0, 0, n); },
     InvalidArgument},
    {"eof_negative_maximum",
     [](PrinterHandle h, std::uint8_t* b, int* n) { return ReadDataEOF(h, b, 0, -16, 0, 0, n); }, InvalidArgument},
    {"eof_no_room", [](PrinterHandle h, std::uint8_t* b, int* n) { return ReadDataEOF(h, b, 16, 16, 0, 0, n); },
     InvalidArgument},
    {"eof_closed_port", [](PrinterHandle h, std::uint8_t* b, int* n) { return ReadDataEOF(h, b, 0, 16, 0, 16, n); },
     NotOpen},
};

// The row name becomes the end of the test name, so it must be unique and hold just letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, BadArgumentTest, ::testing::ValuesIn(kBadCalls),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PrinterObjectFixture, ClosingAPortThatIsNotOpenSucceeds) {
  EXPECT_EQ(PortClose(handle), Ok);
  EXPECT_EQ(PortClose(handle), Ok);
}

TEST_F(PrinterObjectFixture, ZeroLengthCallsOnAClosedPortReportTheClosedPort) {
  int count = 5;
  // With length 0 a null buffer is no error, so the closed port is reported; write_null_buffer in
  // the table, with length 5, gives InvalidArgument instead.
  EXPECT_EQ(WriteData(handle, nullptr, 0), NotOpen);
  EXPECT_EQ(ReadData(handle, nullptr, 0, &count), NotOpen);
}

TEST_F(PrinterObjectFixture, BadPortStringLeavesThePortClosed) {
  EXPECT_EQ(PortOpen(handle, u"LPT5"), PortStringBadLpt);
  EXPECT_EQ(PortOpen(handle, u""), PortStringEmpty);
  EXPECT_EQ(PortOpen(handle, u"NET,127.0.0.1,70000"), PortStringBadTcpPort);
  const std::uint8_t b = 0;
  EXPECT_EQ(WriteData(handle, &b, 1), NotOpen);
}

TEST_F(PrinterObjectFixture, RefusesAnOverlongPortStringWithoutScanningOn) {
  std::u16string huge(100000, u'A');
  // The expected code is InvalidArgument and not one of the PortString codes: the length alone
  // rules the text out.
  EXPECT_EQ(PortOpen(handle, huge.c_str()), InvalidArgument);
}

TEST_F(PrinterObjectFixture, NonAsciiPortStringIsRefusedCleanly) {
  EXPECT_EQ(PortOpen(handle, u"\u6253\u5370\u673A"), PortStringUnknownKind);
  EXPECT_EQ(PortOpen(handle, u"NET,\u6253\u5370,9100"), PortStringBadHost);
}

// Codes the library must never return: 5 is taken as "open" by one caller, -6 is the global port's own.
TEST(ResultTextTest, EveryCodeHasItsOwnTextAndNoneCollidesWithTheCallersCodes) {
  // Kept by hand: the loop checks just the codes named here, so a new code needs its own entry.
  const int codes[] = {InvalidHandle, InvalidArgument, NotOpen, OutOfMemory, PortStringEmpty,
                       PortStringUnknownKind, PortStringBadLpt, PortStringBadCom, PortStringBadBaud,
                       PortStringBadSerialOption, PortStringTooManyFields, PortStringBadHost, PortStringBadTcpPort,
                       NoUsbDevice, NoSerialDevice, DeviceNotFound, PermissionDenied, DeviceBusy, DeviceOpenFailed,
                       NotADevice, SerialSetupFailed, DeviceGone, ParallelReadUnsupported, PrinterOffline,
                       PrinterOutOfPaper, NoParallelDevice, HostNotFound, ConnectionRefused, ConnectTimeout,
                       NetworkUnreachable, ConnectFailed, PeerClosed, WriteFailed, WriteTimeout, ReadFailed, NoData};
  std::set<std::string> texts;
  for (int code : codes) {
    EXPECT_NE(code, 5);
    EXPECT_NE(code, -6);
    const std::string text = PrinterResultText(code);
    EXPECT_NE(text, "unknown error") << code;
    // insert gives false in second when the text is already in the set, so two codes sharing a
    // text fail here.
    EXPECT_TRUE(texts.insert(text).second) << "duplicate text for " << code << ": " << text;
  }
  EXPECT_STREQ(PrinterResultText(Ok), "success");
  EXPECT_STREQ(PrinterResultText(5), "unknown error");
  EXPECT_STREQ(PrinterResultText(-6), "unknown error");
  EXPECT_STREQ(PrinterResultText(PermissionDenied), "permission denied: add the user to the lp or dialout group");
  EXPECT_STREQ(PrinterResultText(NoUsbDevice), "no USB printer found (/dev/usb/lp*)");
  EXPECT_STREQ(PrinterResultText(PeerClosed), "peer closed the connection");
}

}  // namespace
