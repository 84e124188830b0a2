// Printer communication library: one printer object talks to a printer over USB, serial, parallel or TCP.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

#include <termios.h>

// Opaque printer-object handle. Callers only compare it with nullptr and pass it back; a handle that
// was destroyed (or never created) is refused with printer_link::InvalidHandle, never dereferenced.
using PrinterHandle = void*;

// The seven entries. Every entry returns 0 on success or one of the printer_link::Result codes; the
// text of a code is PrinterResultText(code). Each call on one printer object is serialised.

// Creates a printer object and stores its handle in *handle (nullptr on failure). model: NUL-terminated
// UTF-16 model name (kept for the log only).
int PrinterCreator(PrinterHandle* handle, const char16_t* model);
// Closes the port when open, frees the object and sets *handle to nullptr.
int PrinterDestroy(PrinterHandle* handle);
// Opens the port named by the NUL-terminated UTF-16 port string ("USB", "COM3,9600,n,8,1,n",
// "COM,BAUDRATE_9600", "LPT1", "NET,192.168.0.33,9100", ...). Already open on the same string: succeeds
// without reopening (unless the connection has died); open on another string: that port is closed first.
int PortOpen(PrinterHandle handle, const char16_t* portString);
// Closes the port; closing a port that is not open succeeds.
int PortClose(PrinterHandle handle);
// Writes all `length` bytes or fails; gives up when the port accepts nothing for writeStallMs.
int WriteData(PrinterHandle handle, const void* data, int length);
// Reads up to `wanted` bytes into buffer (which must hold `wanted` bytes): waits up to firstByteMs for
// the first byte, then gathers until `wanted` bytes or a gap of gapMs. Succeeds with *bytesRead = count,
// 0 included when nothing arrived.
int ReadData(PrinterHandle handle, void* buffer, int wanted, int* bytesRead);
// As ReadData, but places the bytes at buffer + start, reads at most (maximum - start) bytes (the buffer
// holds `maximum` bytes) and fails with printer_link::NoData when nothing arrives. The two byte
// arguments are accepted and ignored.
int ReadDataEOF(PrinterHandle handle, void* buffer, int start, int maximum, std::uint8_t byteArg1,
                std::uint8_t byteArg2, int* bytesRead);
// As ReadData, but waits at most firstByteMs (not the link's own first-byte time) for the first byte.
// Used to wait a short while for a reply that may come late.
int ReadDataWithin(PrinterHandle handle, void* buffer, int wanted, int firstByteMs, int* bytesRead);
// As ReadData, for the next piece of a reply that comes in pieces: waits for its first byte only until
// withinMs after the newest byte an earlier read on this connection received (on TCP by the kernel's
// receive time), so that time already passed since that byte counts; once that time is over it takes
// only what has already arrived. With no byte received yet on the connection it waits withinMs.
int ReadDataFollowing(PrinterHandle handle, void* buffer, int wanted, int withinMs, int* bytesRead);
// Takes only the bytes that have already arrived (up to `maximum`), without waiting; Ok with 0 when
// nothing is waiting. Used to drop a late reply before the next command. With maximum 0 it reads nothing
// and tells whether the connection is lost: PeerClosed once the printer has closed it and everything it
// sent was read.
int ReadPendingData(PrinterHandle handle, void* buffer, int maximum, int* bytesRead);
// True when `handle` is a live printer object whose port is open; false for a null, unknown or destroyed
// handle and for a closed port. A connection the printer has dropped still counts as open until it is
// closed (the next PortOpen on the same string reconnects). Serialised like the entries above: it waits
// for a read or write in progress on the same object.
bool PortIsOpenNow(PrinterHandle handle);

// Waits until the bytes written have left the host: on a serial port the line has sent them (tcdrain),
// on TCP the printer has taken them; other ports return at once. WriteTimeout after maxMs. A transfer
// calls it before it reports success.
int DrainOutput(PrinterHandle handle, int maxMs);

// Readable text of a result code (never nullptr; "unknown error" for a code not in the table).
const char* PrinterResultText(int code);

namespace printer_link {

// Result codes besides 0. None of them is 5 (one caller takes 5 as "open") or -6 (the global port's
// own "no printer object" code).
enum Result : int {
  Ok = 0,
  // Calls and arguments
  InvalidHandle = 1001,
  InvalidArgument = 1002,
  NotOpen = 1003,
  OutOfMemory = 1004,
  // Port string
  PortStringEmpty = 1101,
  PortStringUnknownKind = 1102,
  PortStringBadLpt = 1103,
  PortStringBadCom = 1104,
  PortStringBadBaud = 1105,
  PortStringBadSerialOption = 1106,
  PortStringTooManyFields = 1107,
  PortStringBadHost = 1108,
  PortStringBadTcpPort = 1109,
  // Devices
  NoUsbDevice = 1201,
  NoSerialDevice = 1202,
  DeviceNotFound = 1203,
  PermissionDenied = 1204,
  DeviceBusy = 1205,
  DeviceOpenFailed = 1206,
  NotADevice = 1207,
  SerialSetupFailed = 1208,
  DeviceGone = 1209,
  ParallelReadUnsupported = 1210,
  PrinterOffline = 1211,
  PrinterOutOfPaper = 1212,
  NoParallelDevice = 1213,
  // Network
  HostNotFound = 1301,
  ConnectionRefused = 1302,
  ConnectTimeout = 1303,
  NetworkUnreachable = 1304,
  ConnectFailed = 1305,
  PeerClosed = 1306,
  NotLoopback = 1307,
  // Transfers
  WriteFailed = 1401,
  WriteTimeout = 1402,
  ReadFailed = 1403,
  NoData = 1404,
};

// Time limits of the port I/O (milliseconds). The program keeps the defaults; tests may shorten them.
struct Timings {
  int firstByteMs = 1000;   // a read waits this long for its first byte
  int gapMs = 50;           // after the first byte, a read ends when nothing more comes for this long
  int readTotalMs = 10000;  // a read never gathers for longer than this after its first byte
  int connectMs = 3000;     // TCP connect limit
  int writeStallMs = 5000;  // a write fails when the port accepts no byte for this long
  int closeDrainMs = 300;   // TCP close: wait this long for the printer to close its side
  // After a read that got no reply at all, the next command first waits this long for that reply coming
  // late (instead of a whole first-byte time again), so that it never merges into the next answer.
  int lateReplyMs = 250;
  // A reply sent in two pieces: the second piece follows the newest byte of the first within this time.
  int nextPieceMs = 250;
};
Timings timings();
void setTimings(const Timings& t);  // negative values are taken as 0

// Loopback guard: while it is on, a network port may only reach 127.0.0.0/8 or ::1; any other address
// (and a host name other than "localhost", which would need a name server) fails at once with NotLoopback,
// before a packet is sent. It is on when the environment variable PU_LINK_LOOPBACK_ONLY is set to a
// non-empty value other than "0" (the test runner sets it for every test); setLoopbackOnly overrides that.
inline constexpr const char* LoopbackOnlyVariable = "PU_LINK_LOOPBACK_ONLY";
bool loopbackOnly();
void setLoopbackOnly(bool on);

// Lets a worker give up the port I/O of its own thread at once. While a scope lives on a thread, every
// wait of that thread's entries (first byte, gap, write stall, connect) looks at `flag` at least every
// kCancelCheckMs and ends when it is set: a read returns what it has (NoData or 0 bytes when nothing came),
// a write or connect fails as timed out. Other threads are not affected. Scopes nest.
inline constexpr int kCancelCheckMs = 20;
class CancelScope {
 public:
  explicit CancelScope(const std::atomic<bool>* flag);
  ~CancelScope();
  CancelScope(const CancelScope&) = delete;
  CancelScope& operator=(const CancelScope&) = delete;

 private:
  const std::atomic<bool>* previous_;
};

// Folder that holds the device nodes searched for "USB", "COMn", "COM" and "LPTn" (default "/dev").
// Explicit device paths in a port string are not affected. Empty restores "/dev".
void setDeviceFolder(const std::string& folder);
std::string deviceFolder();

// Parsed port string.
enum class PortKind { Usb, Serial, Parallel, Network };
enum class Parity { None, Odd, Even };
enum class FlowControl { None, RtsCts, XonXoff };

struct PortSpec {
  PortKind kind = PortKind::Usb;
  // Serial: explicit device path ("/dev/ttyUSB0"); empty with comNumber 0 = the first serial device found.
  std::string devicePath;
  int comNumber = 0;  // COMn -> n (1..256); 0 when not given
  int lptNumber = 0;  // LPTn -> n (1..4)
  int baud = 9600;    // bits per second
  Parity parity = Parity::None;
  int dataBits = 8;  // 7 or 8
  int stopBits = 1;  // 1 or 2
  FlowControl flow = FlowControl::None;
  std::string host;           // network: host name or address
  std::uint16_t tcpPort = 9100;
};

struct ParsedPort {
  int result = Ok;  // Ok or one of the PortString* codes
  PortSpec spec;
};

// Parses a port string (UTF-8). The kind is matched without case; blanks around each field are trimmed.
ParsedPort parsePortString(std::string_view text);

// The terminal settings a serial port gets: `current` in raw mode with the speed, data bits, parity,
// stop bits and flow control of `spec`; reads never block (VMIN = VTIME = 0).
termios serialTermios(const PortSpec& spec, const termios& current);

}  // namespace printer_link
