// Tests of the printer communication library's serial, USB and parallel ports, driven through pseudo-terminals.
#include "platform/printer_link.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <chrono>
#include <string>
#include <thread>

using namespace printer_link;
using namespace std::chrono_literals;

namespace {

using Clock = std::chrono::steady_clock;

// Runs the library's open, read, write and close calls against pseudo-terminals in place of real
// ports. A test links a terminal's slave side into a temporary device folder under a name such as
// usb/lp0, or passes its path directly, then opens it through a port string and exchanges bytes
// from the master side. The fixture sets the device folder and short timings before it creates the
// printer object, and the time limits in the tests rest on those timings. Elapsed time comes from
// a steady clock, so a change of the system time cannot upset it.
long long msSince(Clock::time_point t0) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0).count();
}

std::u16string u16(const std::string& s) { return QString::fromStdString(s).toStdU16String(); }

// A pseudo-terminal standing in for a printer: the library opens the slave by its path, the test plays
// the printer on the master.
struct Pty {
  // If openpty fails, path stays empty, which a test can check; a constructor cannot use ASSERT
  // itself. The slave is kept open here as well, so that tests can read the terminal's settings
  // through it.
  Pty() {
    if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return;
    path = ::ttyname(slave);
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    // A printer device node passes bytes unchanged; so does a raw terminal (serial ports set this themselves).
    termios raw{};
    ::tcgetattr(slave, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(slave, TCSANOW, &raw);
  }
  ~Pty() {
    closeMaster();
    if (slave >= 0) ::close(slave);
  }
  void closeMaster() {
    if (master >= 0) ::close(master);
    // The destructor calls closeMaster again; without the -1 it would close a number that may by
    // then belong to another descriptor.
    master = -1;
  }
  // Bytes the library sent, gathered for up to timeoutMs or until `want` bytes came.
  std::string take(std::size_t want, int timeoutMs = 1000) const {
    std::string out;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    // May return more than `want`, since a read takes up to 256 waiting bytes: with want 2 and
    // "hi!" waiting, all three come back and a comparison with "hi" fails. On a time-out it
    // returns what has come so far.
    while (out.size() < want && Clock::now() < deadline) {
      pollfd p{.fd = master, .events = POLLIN, .revents = 0};
      // Waits in slices of 20 ms so that the deadline above is looked at again even when nothing
      // arrives.
      if (::poll(&p, 1, 20) <= 0) continue;
      std::array<char, 256> buf{};
      const ssize_t n = ::read(master, buf.data(), buf.size());
      if (n > 0) out.append(buf.data(), static_cast<std::size_t>(n));
    }
    return out;
  }
  // The master is non-blocking, so a short write is possible and counts as a failure. ASSERT
  // leaves just this helper; the calling test runs on.
  void give(const std::string& s) const { ASSERT_EQ(::write(master, s.data(), s.size()), static_cast<ssize_t>(s.size())); }

  int master = -1;
  int slave = -1;
  std::string path;
};

class DeviceLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(devices.isValid());
    setDeviceFolder(devices.path().toStdString());
    // Fields not set here keep their defaults. The lower time bounds in the tests sit a little
    // under these values: 150 for the 200 ms first byte, 250 for the 300 ms write stall. Change
    // them together.
    Timings t;
    t.firstByteMs = 200;
    t.gapMs = 50;
    t.writeStallMs = 300;
    setTimings(t);
    ASSERT_EQ(PrinterCreator(&handle, u"YD912"), Ok);
  }
  void TearDown() override {
    if (handle != nullptr) PrinterDestroy(&handle);
    setDeviceFolder("");
    // The timings are set without a handle, so the short ones would otherwise still hold for later
    // tests in the same process.
    setTimings(Timings{});
  }
  int open(const std::string& portString) { return PortOpen(handle, u16(portString).c_str()); }
  int write(const std::string& s) { return WriteData(handle, s.data(), static_cast<int>(s.size())); }
  std::string read(int wanted) {
    std::string buf(static_cast<std::size_t>(wanted), '\0');
    int count = -1;
    // A marker text instead of an assertion, so that a failed read shows up in the caller's
    // comparison and differs from a successful read of nothing, which gives "".
    if (ReadData(handle, buf.data(), wanted, &count) != Ok) return "<failed>";
    return buf.substr(0, static_cast<std::size_t>(count));
  }
  // Puts a device node name into the device folder, pointing at a pseudo-terminal.
  void link(const QString& name, const Pty& pty) {
    const QString full = devices.filePath(name);
    // Names such as usb/lp0 need their subfolder before the link can be made.
    QDir().mkpath(QFileInfo(full).path());
    ASSERT_TRUE(QFile::link(QString::fromStdString(pty.path), full));
  }

  QTemporaryDir devices;
  PrinterHandle handle = nullptr;
};

struct SerialCase {
  const char* name;
  const char* options;  // what follows the device path in the port string
  speed_t speed;
  tcflag_t size;
  bool parity;
  bool odd;
  bool twoStopBits;
  bool rtsCts;
  bool xonXoff;
};

void PrintTo(const SerialCase& c, std::ostream* os) {
  *os << c.name;
}

class SerialSettingsTest : public DeviceLinkTest, public ::testing::WithParamInterface<SerialCase> {};

TEST_P(SerialSettingsTest, BuildsRawLineSettingsFromThePortString) {
  const SerialCase& c = GetParam();
  const ParsedPort parsed = parsePortString(std::string("COM1") + c.options);
  ASSERT_EQ(parsed.result, Ok);
  // Starts from settings that are mostly the opposite of what is wanted, so the test proves that
  // flags are cleared as well as set. For ",9600" the parity and second stop bit set here must be
  // gone; for the 7-bit row CS8 must give way to CS7.
  termios cooked{};
  cooked.c_iflag = ICRNL | IXON | ISTRIP;
  cooked.c_oflag = OPOST | ONLCR;
  cooked.c_lflag = ICANON | ECHO | ISIG | IEXTEN;
  cooked.c_cflag = CS8 | PARENB | CSTOPB;
  cooked.c_cc[VMIN] = 1;
  const termios tio = serialTermios(parsed.spec, cooked);
  EXPECT_EQ(::cfgetospeed(&tio), c.speed);
  EXPECT_EQ(::cfgetispeed(&tio), c.speed);
  // CSIZE covers several bits that together hold one value, so it is compared whole and not tested
  // for non-zero like the single flags.
  EXPECT_EQ(tio.c_cflag & CSIZE, c.size);
  EXPECT_EQ((tio.c_cflag & PARENB) != 0, c.parity);
  EXPECT_EQ((tio.c_cflag & PARODD) != 0, c.odd);
  EXPECT_EQ((tio.c_cflag & CSTOPB) != 0, c.twoStopBits);
  EXPECT_EQ((tio.c_cflag & CRTSCTS) != 0, c.rtsCts);
  EXPECT_EQ((tio.c_iflag & IXON) != 0, c.xonXoff);
  EXPECT_EQ((tio.c_iflag & IXOFF) != 0, c.xonXoff);
  EXPECT_EQ(tio.c_cflag & (CLOCAL | CREAD), static_cast<tcflag_t>(CLOCAL | CREAD));
  EXPECT_EQ(tio.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
  EXPECT_EQ(tio.c_oflag & OPOST, 0u);
  EXPECT_EQ(tio.c_iflag & (ICRNL | ISTRIP), 0u);
  // With both VMIN and VTIME at 0 a read on the terminal returns at once with whatever is there,
  // even nothing.
  EXPECT_EQ(tio.c_cc[VMIN], 0);
  EXPECT_EQ(tio.c_cc[VTIME], 0);
}

// On a pseudo-terminal the kernel keeps 8 data bits without parity whatever is asked; everything else
// the port string says must be on the terminal after the open.
TEST_P(SerialSettingsTest, AppliesThemToThePortAndPassesBytesBothWays) {
  const SerialCase& c = GetParam();
  Pty pty;
  ASSERT_FALSE(pty.path.empty());
  ASSERT_EQ(open(pty.path + c.options), Ok);

  termios tio{};
  // Settings belong to the terminal and not to a descriptor, so the test's own slave descriptor
  // shows what the library set through its own.
  ASSERT_EQ(::tcgetattr(pty.slave, &tio), 0);
  EXPECT_EQ(::cfgetospeed(&tio), c.speed);
  EXPECT_EQ(::cfgetispeed(&tio), c.speed);
  EXPECT_EQ((tio.c_cflag & PARODD) != 0, c.odd);
  EXPECT_EQ((tio.c_cflag & CSTOPB) != 0, c.twoStopBits);
  EXPECT_EQ((tio.c_cflag & CRTSCTS) != 0, c.rtsCts);
  EXPECT_EQ((tio.c_iflag & IXON) != 0, c.xonXoff);
  EXPECT_EQ((tio.c_iflag & IXOFF) != 0, c.xonXoff);
  EXPECT_EQ(tio.c_lflag & (ICANON | ECHO | ISIG), 0u);
  EXPECT_EQ(tio.c_oflag & OPOST, 0u);
  int exclusive = 0;
  ASSERT_EQ(::ioctl(pty.slave, TIOCGEXCL, &exclusive), 0);
  // In exclusive mode the kernel refuses further opens of the terminal by ordinary users.
  EXPECT_NE(exclusive, 0);

  const std::string command = "\x1b\x1c& V1 getval \"dpi\"\r\n";
  ASSERT_EQ(write(command), Ok);
  EXPECT_EQ(pty.take(command.size()), command);
  // The length 9 is needed because the text holds a zero byte: 5 for "203" with its quotes, 2 for
  // the line end, then 0x00 and 0xff. A cooked terminal would turn the carriage return into a
  // newline, and stripping to 7 bits would turn 0xff into 0x7f.
  pty.give(std::string("\"203\"\r\n\x00\xff", 9));
  EXPECT_EQ(read(64), std::string("\"203\"\r\n\x00\xff", 9));
}

const SerialCase kSerialCases[] = {
    {.name = "dialog_form_even_7_2_xonxoff", .options = ",115200,e,7,2,x", .speed = B115200, .size = CS7,
     .parity = true, .odd = false, .twoStopBits = true, .rtsCts = false, .xonXoff = true},
    {.name = "dialog_form_odd_8_1_rtscts", .options = ",19200,o,8,1,c", .speed = B19200, .size = CS8,
     .parity = true, .odd = true, .twoStopBits = false, .rtsCts = true, .xonXoff = false},
    {.name = "baud_only_is_8n1", .options = ",9600", .speed = B9600, .size = CS8, .parity = false, .odd = false,
     .twoStopBits = false, .rtsCts = false, .xonXoff = false},
    {.name = "name_only_is_9600_8n1", .options = "", .speed = B9600, .size = CS8, .parity = false, .odd = false,
     .twoStopBits = false, .rtsCts = false, .xonXoff = false},
};
INSTANTIATE_TEST_SUITE_P(Table, SerialSettingsTest, ::testing::ValuesIn(kSerialCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DeviceLinkTest, ComWithoutNumberTakesTheFirstUsbSerialAdapter) {
  Pty acm;
  Pty usb1;
  Pty usb0;
  link("ttyACM0", acm);
  link("ttyUSB1", usb1);
  // Linked last and still expected to be chosen: the lowest ttyUSB number wins, not the order of
  // creation, and ttyUSB comes before ttyACM.
  link("ttyUSB0", usb0);
  ASSERT_EQ(open("COM,BAUDRATE_9600"), Ok);
  termios tio{};
  ASSERT_EQ(::tcgetattr(usb0.slave, &tio), 0);
  EXPECT_EQ(::cfgetospeed(&tio), static_cast<speed_t>(B9600));
  ASSERT_EQ(write("hi"), Ok);
  EXPECT_EQ(usb0.take(2), "hi");
}

TEST_F(DeviceLinkTest, ComNumberMapsToTtySCountingFromZero) {
  Pty s2;
  link("ttyS2", s2);
  // COM3 becomes ttyS2, as 3 - 1 = 2.
  ASSERT_EQ(open("COM3,57600,n,8,1,n"), Ok);
  ASSERT_EQ(write("three"), Ok);
  EXPECT_EQ(s2.take(5), "three");
}

TEST_F(DeviceLinkTest, UsbTakesTheLowestNumberedPrinter) {
  Pty lp10;
  Pty lp2;
  // As text "lp10" sorts before "lp2", so this pair shows that the numbers are compared as
  // numbers.
  link("usb/lp10", lp10);
  link("usb/lp2", lp2);
  ASSERT_EQ(open(" usb "), Ok);
  ASSERT_EQ(write("ping"), Ok);
  EXPECT_EQ(lp2.take(4), "ping");
  lp2.give("pong");
  EXPECT_EQ(read(16), "pong");
}

TEST_F(DeviceLinkTest, ParallelPortThatGivesNoReplySaysSo) {
  Pty lp1;
  link("lp1", lp1);
  ASSERT_EQ(open("LPT2"), Ok);
  ASSERT_EQ(write("job"), Ok);
  EXPECT_EQ(lp1.take(3), "job");
  std::array<char, 256> buf{};
  int count = -1;
  const auto t0 = Clock::now();
  // The same silence on a serial port gives NoData; a parallel port has its own code, as it may be
  // unable to answer at all.
  EXPECT_EQ(ReadDataEOF(handle, buf.data(), 0, 128, 0, 0, &count), ParallelReadUnsupported);
  EXPECT_LT(msSince(t0), 1000);
  EXPECT_EQ(count, 0);
}

struct MissingCase {
  const char* portString;
  int result;
  const char* text;
};

void PrintTo(const MissingCase& c, std::ostream* os) { *os << '"' << c.portString << '"'; }

class MissingDeviceTest : public DeviceLinkTest, public ::testing::WithParamInterface<MissingCase> {};

TEST_P(MissingDeviceTest, GivesAClearCodeAtOnce) {
  const MissingCase& c = GetParam();
  const auto t0 = Clock::now();
  EXPECT_EQ(open(c.portString), c.result);
  EXPECT_LT(msSince(t0), 500);
  EXPECT_STREQ(PrinterResultText(c.result), c.text);
  EXPECT_EQ(write("x"), NotOpen);
}

// The device folder is empty here. A port string that leaves the choice of device to the library
// gets the code for its kind, while a numbered COM port or a full path gets DeviceNotFound.
const MissingCase kMissingCases[] = {
    {"USB", NoUsbDevice, "no USB printer found (/dev/usb/lp*)"},
    {"LPT1", NoParallelDevice, "parallel port not found (/dev/lp0 to /dev/lp3)"},
    {"LPT4", NoParallelDevice, "parallel port not found (/dev/lp0 to /dev/lp3)"},
    {"COM,BAUDRATE_9600", NoSerialDevice, "no serial port found (/dev/ttyUSB*, /dev/ttyACM*, /dev/ttyS0)"},
    {"COM3,9600", DeviceNotFound, "port device not found"},
    {"/dev/ttyUSB-none,9600", DeviceNotFound, "port device not found"},
};
INSTANTIATE_TEST_SUITE_P(Table, MissingDeviceTest, ::testing::ValuesIn(kMissingCases),
                         [](const ::testing::TestParamInfo<MissingCase>& info) {
                           std::string name;
                           // Test names may hold just letters, digits and underscores, so
                           // "COM,BAUDRATE_9600" becomes COM_BAUDRATE_9600. The cast matters
                           // because isalnum is undefined for negative char values.
                           for (const char* p = info.param.portString; *p != '\0'; ++p)
                             name += std::isalnum(static_cast<unsigned char>(*p)) != 0 ? *p : '_';
                           return name;
                         });

TEST_F(DeviceLinkTest, AFileThatIsNotADeviceIsRefused) {
  QDir().mkpath(devices.filePath("usb"));
  // An ordinary file under a name the USB search accepts, so the refusal must come from the file's
  // type.
  QFile f(devices.filePath("usb/lp0"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  EXPECT_EQ(open("USB"), NotADevice);
}

TEST_F(DeviceLinkTest, ADeviceThatIsNotASerialPortIsRefused) {
  // /dev/null is a character device but no terminal, so it opens and then fails when the line
  // settings are applied.
  EXPECT_EQ(open("/dev/null,9600"), SerialSetupFailed);
  EXPECT_EQ(write("x"), NotOpen);
}

TEST_F(DeviceLinkTest, UnpluggedDeviceGivesItsOwnCodeAndReopenWorksAgain) {
  Pty pty;
  link("usb/lp0", pty);
  ASSERT_EQ(open("USB"), Ok);
  pty.give("last");
  EXPECT_EQ(read(4), "last");
  // Closing the master hangs up the slave, much as unplugging does. "last" was read before this,
  // so no waiting bytes can hide the error.
  pty.closeMaster();
  std::array<char, 16> buf{};
  int count = -1;
  EXPECT_EQ(ReadData(handle, buf.data(), 16, &count), DeviceGone);
  EXPECT_EQ(write("x"), DeviceGone);

  // Plugged in again (a new node under the same name): the same port string opens it anew.
  Pty again;
  // QFile::link does not replace an existing name, so the old link has to go first.
  ASSERT_TRUE(QFile::remove(devices.filePath("usb/lp0")));
  link("usb/lp0", again);
  // There is no PortClose in between: opening the same string again must replace the dead port and
  // not keep it.
  ASSERT_EQ(open("USB"), Ok);
  ASSERT_EQ(write("back"), Ok);
  EXPECT_EQ(again.take(4), "back");
}

TEST_F(DeviceLinkTest, WriteStoppedByXoffFailsWithinTheStallTimeAndResumesAfterXon) {
  Pty pty;
  ASSERT_EQ(open(pty.path + ",9600,n,8,1,x"), Ok);
  pty.give("\x13");  // XOFF: the printer's buffer is full
  std::this_thread::sleep_for(50ms);
  const auto t0 = Clock::now();
  EXPECT_EQ(write("blocked"), WriteTimeout);
  const long long took = msSince(t0);
  EXPECT_GE(took, 250);
  EXPECT_LT(took, 1500);
  pty.give("\x11");  // XON
  std::this_thread::sleep_for(50ms);
  pty.take(64, 100);  // whatever the stalled write left in the line
  ASSERT_EQ(write("go"), Ok);
  EXPECT_EQ(pty.take(2), "go");
  const auto t1 = Clock::now();
  EXPECT_EQ(PortClose(handle), Ok);
  // Closing must not hang on output the printer has not taken.
  EXPECT_LT(msSince(t1), 1000);
}

TEST_F(DeviceLinkTest, SilentSerialPrinterEndsTheReadsInBoundedTime) {
  Pty pty;
  ASSERT_EQ(open(pty.path + ",9600"), Ok);
  std::array<char, 256> buf{};
  int count = -1;
  auto t0 = Clock::now();
  // On the same silence ReadDataEOF fails with NoData, whereas ReadData below succeeds with a
  // count of 0.
  EXPECT_EQ(ReadDataEOF(handle, buf.data(), 0, 128, 0, 0, &count), NoData);
  EXPECT_GE(msSince(t0), 150);
  EXPECT_LT(msSince(t0), 1000);
  t0 = Clock::now();
  EXPECT_EQ(ReadData(handle, buf.data(), 5, &count), Ok);
  EXPECT_EQ(count, 0);
  EXPECT_LT(msSince(t0), 1000);
}

}  // namespace
