// Printer communication library: printer objects, their ports (USB, serial, parallel, TCP) and timed I/O.
#include "platform/printer_link.h"

#include <QLoggingCategory>
#include <QString>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

#include <fcntl.h>
#include <glob.h>
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcPrinterLink, "printer.link", QtInfoMsg)

namespace printer_link {
namespace {

using Clock = std::chrono::steady_clock;

// The kernel stamps received data only while some socket asks for receive times, and it turns stamping
// on a moment after the first socket asks. The first reply on a new connection would come within that
// moment, carry no time and cost a full quiet gap. One socket that asks from the program's start keeps
// stamping on for its whole life.
class ReceiveTimeKeeper {
 public:
  ReceiveTimeKeeper() : fd_(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {
    const int one = 1;
    if (fd_ >= 0) ::setsockopt(fd_, SOL_SOCKET, SO_TIMESTAMPNS, &one, sizeof one);
  }
  ~ReceiveTimeKeeper() {
    if (fd_ >= 0) ::close(fd_);
  }
  ReceiveTimeKeeper(const ReceiveTimeKeeper&) = delete;
  ReceiveTimeKeeper& operator=(const ReceiveTimeKeeper&) = delete;

 private:
  int fd_;
};
const ReceiveTimeKeeper g_receiveTimeKeeper;

// Result texts, in code order. The error boxes show them after the code.
struct ResultText {
  int code;
  const char* text;
};
constexpr ResultText kResultTexts[] = {
    {.code = Ok, .text = "success"},
    {.code = InvalidHandle, .text = "invalid printer object (not created or already destroyed)"},
    {.code = InvalidArgument, .text = "invalid argument (missing buffer or count, or a bad length)"},
    {.code = NotOpen, .text = "port not open"},
    {.code = OutOfMemory, .text = "out of memory"},
    {.code = PortStringEmpty, .text = "invalid port string: empty"},
    {.code = PortStringUnknownKind, .text = "invalid port string: unknown port type (use USB, COMn, LPTn or NET,address)"},
    {.code = PortStringBadLpt, .text = "invalid port string: the parallel port must be LPT1 to LPT4"},
    {.code = PortStringBadCom, .text = "invalid port string: bad serial port name (use COMn or a device path)"},
    {.code = PortStringBadBaud, .text = "invalid port string: unsupported baud rate"},
    {.code = PortStringBadSerialOption,
     .text = "invalid port string: bad serial option (parity n/o/e, data bits 7/8, stop bits 1/2, flow n/c/x)"},
    {.code = PortStringTooManyFields, .text = "invalid port string: too many fields"},
    {.code = PortStringBadHost, .text = "invalid port string: missing or bad network address"},
    {.code = PortStringBadTcpPort, .text = "invalid port string: the TCP port must be a number from 1 to 65535"},
    {.code = NoUsbDevice, .text = "no USB printer found (/dev/usb/lp*)"},
    {.code = NoSerialDevice, .text = "no serial port found (/dev/ttyUSB*, /dev/ttyACM*, /dev/ttyS0)"},
    {.code = DeviceNotFound, .text = "port device not found"},
    {.code = PermissionDenied, .text = "permission denied: add the user to the lp or dialout group"},
    {.code = DeviceBusy, .text = "port busy: another program is using it"},
    {.code = DeviceOpenFailed, .text = "cannot open the port device"},
    {.code = NotADevice, .text = "the port path is not a device"},
    {.code = SerialSetupFailed,
     .text = "the serial port refused the settings (baud rate, parity, data bits, stop bits or flow control)"},
    {.code = DeviceGone, .text = "the printer was disconnected"},
    {.code = ParallelReadUnsupported,
     .text = "no reply from the parallel port: most parallel ports cannot send data back"},
    {.code = PrinterOffline, .text = "printer off-line or not responding"},
    {.code = PrinterOutOfPaper, .text = "printer out of paper"},
    {.code = NoParallelDevice, .text = "parallel port not found (/dev/lp0 to /dev/lp3)"},
    {.code = HostNotFound, .text = "host not found"},
    {.code = ConnectionRefused, .text = "connection refused"},
    {.code = ConnectTimeout, .text = "connection timed out"},
    {.code = NetworkUnreachable, .text = "network unreachable"},
    {.code = ConnectFailed, .text = "connection failed"},
    {.code = PeerClosed, .text = "peer closed the connection"},
    {.code = NotLoopback,
     .text = "connection refused by the loopback guard: only 127.0.0.0/8 and ::1 may be reached while it is on"},
    {.code = WriteFailed, .text = "write failed"},
    {.code = WriteTimeout, .text = "write timed out: the printer accepts no data (busy, off-line or out of paper)"},
    {.code = ReadFailed, .text = "read failed"},
    {.code = NoData, .text = "no reply from the printer"},
};

// ---- settings shared by all printer objects --------------------------------------------------------------

std::mutex g_settingsMutex;
Timings g_timings;
std::string g_deviceFolder = "/dev";
// -1: follow the environment variable; 0 or 1: set by setLoopbackOnly.
int g_loopbackOnly = -1;

// ---- printer objects -------------------------------------------------------------------------------------

// One open port. fd is non-blocking; every wait is a poll with a time limit.
struct OpenPort {
  int fd = -1;
  PortKind kind = PortKind::Usb;
  std::string device;  // device path or host:port, for the log
  int deadResult = Ok;  // non-zero once the peer closed or the device went away
  // When the newest byte a read took arrived (on TCP by the kernel's receive time); empty before the first.
  std::optional<std::chrono::steady_clock::time_point> newestByteAt;
};

struct PrinterObject {
  std::mutex mutex;  // serialises every entry on this object
  QString model;
  std::u16string portString;  // the string the port was opened with
  OpenPort port;
};

// Handles are numbers, not addresses, so that a destroyed handle can never reach a freed object (the
// device object keeps a copy of the handle the global port may destroy).
std::mutex g_registryMutex;
std::unordered_map<std::uintptr_t, std::shared_ptr<PrinterObject>> g_objects;
std::uintptr_t g_nextId = 0x10000;

std::shared_ptr<PrinterObject> lookUp(PrinterHandle handle) {
  if (handle == nullptr) return nullptr;
  std::lock_guard lock(g_registryMutex);
  const auto it = g_objects.find(reinterpret_cast<std::uintptr_t>(handle));
  return it == g_objects.end() ? nullptr : it->second;
}

// ---- helpers ---------------------------------------------------------------------------------------------

int msLeft(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, 24LL * 3600 * 1000));
}

// The cancel flag of this thread's CancelScope; null when none.
thread_local const std::atomic<bool>* t_cancelFlag = nullptr;

bool cancelRequested() { return t_cancelFlag != nullptr && t_cancelFlag->load(); }

// poll() one descriptor for up to timeoutMs; returns its revents, 0 on time-out, -1 on error. Under a
// CancelScope it waits in slices and ends as a time-out once the flag is set.
int waitFor(int fd, short events, int timeoutMs) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    if (cancelRequested()) return 0;
    int slice = msLeft(deadline);
    if (t_cancelFlag != nullptr) slice = std::min(slice, kCancelCheckMs);
    pollfd p{.fd = fd, .events = events, .revents = 0};
    const int r = ::poll(&p, 1, slice);
    if (r > 0) return p.revents;
    if (r == 0) {
      if (msLeft(deadline) == 0) return 0;
      continue;
    }
    if (errno != EINTR) return -1;
  }
}

void sleepMs(int ms) {
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

QString errText(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

int openErrorResult(int err, PortKind kind) {
  switch (err) {
    case ENOENT:
    case ENXIO:
    case ENODEV:
      return kind == PortKind::Parallel ? NoParallelDevice : DeviceNotFound;
    case EACCES:
    case EPERM:
      return PermissionDenied;
    case EBUSY:
      return DeviceBusy;
    case ENOSPC:
      return kind == PortKind::Parallel ? PrinterOutOfPaper : DeviceOpenFailed;
    case EIO:
      return kind == PortKind::Parallel ? PrinterOffline : DeviceOpenFailed;
    case ENOMEM:
      return OutOfMemory;
    default:
      return DeviceOpenFailed;
  }
}

// Trailing decimal number of a device name ("lp12" -> 12), for numeric ordering; -1 when none.
long trailingNumber(const std::string& path) {
  std::size_t i = path.size();
  while (i > 0 && path[i - 1] >= '0' && path[i - 1] <= '9') --i;
  if (i == path.size() || path.size() - i > 9) return -1;
  return std::stol(path.substr(i));
}

// Paths matching a glob pattern, ordered so that "lp2" comes before "lp10".
std::vector<std::string> findDevices(const std::string& pattern) {
  std::vector<std::string> out;
  glob_t g{};
  if (::glob(pattern.c_str(), GLOB_NOSORT, nullptr, &g) == 0) {
    for (std::size_t i = 0; i < g.gl_pathc; ++i) out.emplace_back(g.gl_pathv[i]);
  }
  ::globfree(&g);
  std::sort(out.begin(), out.end(), [](const std::string& a, const std::string& b) {
    const long na = trailingNumber(a);
    const long nb = trailingNumber(b);
    return na != nb ? na < nb : a < b;
  });
  return out;
}

bool exists(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0;
}

// Opens a device node read-write, non-blocking, and checks that it is a character device.
int openDevice(const std::string& path, PortKind kind, OpenPort& port) {
  const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    const int err = errno;
    qCWarning(lcPrinterLink) << "cannot open" << QString::fromStdString(path) << ":" << errText(err);
    return openErrorResult(err, kind);
  }
  struct stat st{};
  if (::fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) {
    qCWarning(lcPrinterLink) << QString::fromStdString(path) << "is not a character device";
    ::close(fd);
    return NotADevice;
  }
  port.fd = fd;
  port.kind = kind;
  port.device = path;
  return Ok;
}

speed_t termiosSpeed(int baud) {
  switch (baud) {
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    case 230400: return B230400;
    case 460800: return B460800;
    case 921600: return B921600;
    default: return B0;
  }
}

// Unix98 pseudo-terminal slaves (majors 136 to 143): no line behind them, and the kernel forces 8 data
// bits without parity on them, so their settings cannot be checked back.
bool isPseudoTerminal(int fd) {
  struct stat st{};
  if (::fstat(fd, &st) != 0) return false;
  const unsigned int m = major(st.st_rdev);
  return m >= 136 && m <= 143;
}

int setUpSerial(int fd, const PortSpec& spec, const std::string& path) {
  if (::ioctl(fd, TIOCEXCL) != 0)
    qCWarning(lcPrinterLink) << "cannot take" << QString::fromStdString(path) << "exclusively:" << errText(errno);
  termios current{};
  if (::tcgetattr(fd, &current) != 0) {
    qCWarning(lcPrinterLink) << QString::fromStdString(path) << "is not a serial port:" << errText(errno);
    return SerialSetupFailed;
  }
  const termios wanted = serialTermios(spec, current);
  if (::tcsetattr(fd, TCSANOW, &wanted) != 0) {
    qCWarning(lcPrinterLink) << "serial settings refused by" << QString::fromStdString(path) << ":" << errText(errno);
    return SerialSetupFailed;
  }
  // tcsetattr succeeds when any one setting took; check that all of them did.
  constexpr tcflag_t kLineBits = CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS;
  termios now{};
  if (::tcgetattr(fd, &now) != 0 || ::cfgetospeed(&now) != ::cfgetospeed(&wanted) ||
      (!isPseudoTerminal(fd) && (now.c_cflag & kLineBits) != (wanted.c_cflag & kLineBits))) {
    qCWarning(lcPrinterLink) << "serial settings only partly applied by" << QString::fromStdString(path);
    return SerialSetupFailed;
  }
  ::tcflush(fd, TCIOFLUSH);  // drop what was received before the port was ours
  return Ok;
}

int openUsb(OpenPort& port) {
  const std::vector<std::string> found = findDevices(deviceFolder() + "/usb/lp*");
  if (found.empty()) {
    qCWarning(lcPrinterLink) << "no USB printer under" << QString::fromStdString(deviceFolder() + "/usb");
    return NoUsbDevice;
  }
  return openDevice(found.front(), PortKind::Usb, port);
}

int openParallel(const PortSpec& spec, OpenPort& port) {
  return openDevice(deviceFolder() + "/lp" + std::to_string(spec.lptNumber - 1), PortKind::Parallel, port);
}

int openSerial(const PortSpec& spec, OpenPort& port) {
  std::string path = spec.devicePath;
  if (path.empty() && spec.comNumber > 0) path = deviceFolder() + "/ttyS" + std::to_string(spec.comNumber - 1);
  if (path.empty()) {
    for (const char* pattern : {"/ttyUSB*", "/ttyACM*"}) {
      const std::vector<std::string> found = findDevices(deviceFolder() + pattern);
      if (!found.empty()) {
        path = found.front();
        break;
      }
    }
    if (path.empty() && exists(deviceFolder() + "/ttyS0")) path = deviceFolder() + "/ttyS0";
    if (path.empty()) {
      qCWarning(lcPrinterLink) << "no serial port under" << QString::fromStdString(deviceFolder());
      return NoSerialDevice;
    }
  }
  const int opened = openDevice(path, PortKind::Serial, port);
  if (opened != Ok) return opened;
  const int setUp = setUpSerial(port.fd, spec, path);
  if (setUp != Ok) {
    ::close(port.fd);
    port = OpenPort{};
  }
  return setUp;
}

int connectErrorResult(int err) {
  switch (err) {
    case ECONNREFUSED: return ConnectionRefused;
    case ETIMEDOUT: return ConnectTimeout;
    case ENETUNREACH:
    case EHOSTUNREACH:
    case ENETDOWN:
    case EHOSTDOWN: return NetworkUnreachable;
    default: return ConnectFailed;
  }
}

bool isLoopbackAddress(const sockaddr* address) {
  if (address->sa_family == AF_INET) {
    const auto* in4 = reinterpret_cast<const sockaddr_in*>(address);
    return (ntohl(in4->sin_addr.s_addr) >> 24) == 127;
  }
  if (address->sa_family == AF_INET6) {
    const auto* in6 = reinterpret_cast<const sockaddr_in6*>(address);
    if (IN6_IS_ADDR_LOOPBACK(&in6->sin6_addr)) return true;
    return IN6_IS_ADDR_V4MAPPED(&in6->sin6_addr) && in6->sin6_addr.s6_addr[12] == 127;
  }
  return false;
}

int openNetwork(const PortSpec& spec, const Timings& t, OpenPort& port) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(t.connectMs);
  const bool guarded = loopbackOnly();
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV;
  // Under the guard a name is never sent to a name server: only numeric addresses and "localhost".
  if (guarded && spec.host != "localhost") hints.ai_flags |= AI_NUMERICHOST;
  addrinfo* list = nullptr;
  const std::string service = std::to_string(spec.tcpPort);
  const int gai = ::getaddrinfo(spec.host.c_str(), service.c_str(), &hints, &list);
  if (gai != 0 || list == nullptr) {
    if (list != nullptr) ::freeaddrinfo(list);
    if (guarded && gai == EAI_NONAME) {
      qCWarning(lcPrinterLink) << "loopback guard: refusing to resolve" << QString::fromStdString(spec.host);
      return NotLoopback;
    }
    qCWarning(lcPrinterLink) << "cannot resolve" << QString::fromStdString(spec.host) << ":" << ::gai_strerror(gai);
    return gai == EAI_MEMORY ? OutOfMemory : HostNotFound;
  }
  if (guarded) {
    for (addrinfo* ai = list; ai != nullptr; ai = ai->ai_next) {
      if (!isLoopbackAddress(ai->ai_addr)) {
        qCWarning(lcPrinterLink) << "loopback guard: refusing to connect to" << QString::fromStdString(spec.host);
        ::freeaddrinfo(list);
        return NotLoopback;
      }
    }
  }
  int result = ConnectFailed;
  for (addrinfo* ai = list; ai != nullptr; ai = ai->ai_next) {
    const int fd = ::socket(ai->ai_family, ai->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, ai->ai_protocol);
    if (fd < 0) continue;
    int err = 0;
    if (::connect(fd, ai->ai_addr, ai->ai_addrlen) != 0) {
      err = errno;
      if (err == EINPROGRESS || err == EINTR) {
        const int ready = waitFor(fd, POLLOUT, msLeft(deadline));
        socklen_t len = sizeof err;
        if (ready == 0) {
          err = ETIMEDOUT;
        } else if (ready < 0 || ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0) {
          err = errno;
        }
      }
    }
    if (err == 0) {
      const int one = 1;
      ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      // Receive times of the data, so that a reply that arrived during the caller's wait ends at once.
      ::setsockopt(fd, SOL_SOCKET, SO_TIMESTAMPNS, &one, sizeof one);
      port.fd = fd;
      port.kind = PortKind::Network;
      port.device = spec.host + ":" + service;
      ::freeaddrinfo(list);
      return Ok;
    }
    ::close(fd);
    result = connectErrorResult(err);
    qCWarning(lcPrinterLink) << "cannot connect to" << QString::fromStdString(spec.host + ":" + service) << ":"
                             << errText(err);
    if (msLeft(deadline) == 0) {
      result = ConnectTimeout;
      break;
    }
  }
  ::freeaddrinfo(list);
  return result;
}

// Closing a TCP port: send FIN after the last bytes, then read until the printer closes its side (or the
// drain time ends), so that no unread input makes the kernel reset the connection and drop our data.
void closeNetwork(int fd, int drainMs) {
  ::shutdown(fd, SHUT_WR);
  const auto deadline = Clock::now() + std::chrono::milliseconds(drainMs);
  std::array<char, 512> scratch{};
  while (msLeft(deadline) > 0) {
    if (waitFor(fd, POLLIN, msLeft(deadline)) <= 0) break;
    const ssize_t n = ::recv(fd, scratch.data(), scratch.size(), MSG_DONTWAIT);
    if (n == 0) break;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) break;
  }
}

// Closing a serial port: give the output queue up to the stall time to drain, then drop the rest, so that
// close() does not wait the driver's long closing time on a flow-controlled line.
void closeSerial(int fd, int stallMs) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(stallMs);
  for (;;) {
    int queued = 0;
    if (::ioctl(fd, TIOCOUTQ, &queued) != 0 || queued <= 0) break;
    if (msLeft(deadline) == 0) {
      qCWarning(lcPrinterLink) << "dropping" << queued << "unsent bytes at close";
      ::tcflush(fd, TCOFLUSH);
      break;
    }
    sleepMs(10);
  }
}

void closePort(PrinterObject& obj) {
  if (obj.port.fd < 0) return;
  const Timings t = timings();
  if (obj.port.kind == PortKind::Network) {
    if (obj.port.deadResult == Ok) closeNetwork(obj.port.fd, t.closeDrainMs);
  } else if (obj.port.kind == PortKind::Serial) {
    if (obj.port.deadResult == Ok) closeSerial(obj.port.fd, t.writeStallMs);
  }
  ::close(obj.port.fd);
  qCDebug(lcPrinterLink) << "closed" << QString::fromStdString(obj.port.device);
  obj.port = OpenPort{};
  obj.portString.clear();
}

// The printer closed or reset a TCP connection when a peek finds end of stream or an error.
bool peerHasClosed(const OpenPort& port) {
  if (port.kind != PortKind::Network) return false;
  char c = 0;
  const ssize_t n = ::recv(port.fd, &c, 1, MSG_PEEK | MSG_DONTWAIT);
  return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
}

int ioErrorResult(int err, PortKind kind, bool writing) {
  if (kind == PortKind::Network) {
    if (err == EPIPE || err == ECONNRESET || err == ENOTCONN) return PeerClosed;
    return writing ? WriteFailed : ReadFailed;
  }
  if (kind == PortKind::Parallel) {
    if (!writing) return ParallelReadUnsupported;
    if (err == ENOSPC) return PrinterOutOfPaper;
    if (err == EIO) return PrinterOffline;
  }
  if (err == ENODEV || err == ENXIO || err == EIO) return DeviceGone;
  return writing ? WriteFailed : ReadFailed;
}

bool isLost(int result) { return result == PeerClosed || result == DeviceGone; }

int writeAll(OpenPort& port, const std::uint8_t* data, int length, int stallMs) {
  if (port.deadResult != Ok) return port.deadResult;
  if (peerHasClosed(port)) {
    port.deadResult = PeerClosed;
    return PeerClosed;
  }
  auto stallDeadline = Clock::now() + std::chrono::milliseconds(stallMs);
  bool waitedReady = false;  // poll said writable, yet the write would block: back off instead of spinning
  int done = 0;
  while (done < length) {
    const std::size_t rest = static_cast<std::size_t>(length - done);
    const ssize_t n = port.kind == PortKind::Network ? ::send(port.fd, data + done, rest, MSG_NOSIGNAL)
                                                     : ::write(port.fd, data + done, rest);
    if (n > 0) {
      done += static_cast<int>(n);
      stallDeadline = Clock::now() + std::chrono::milliseconds(stallMs);
      waitedReady = false;
      continue;
    }
    const int err = n < 0 ? errno : EAGAIN;
    if (err == EINTR) continue;
    if (err != EAGAIN && err != EWOULDBLOCK) {
      const int result = ioErrorResult(err, port.kind, true);
      qCWarning(lcPrinterLink) << "write to" << QString::fromStdString(port.device) << "failed after" << done
                               << "of" << length << "bytes:" << errText(err);
      if (isLost(result)) port.deadResult = result;
      return result;
    }
    const int left = msLeft(stallDeadline);
    if (left == 0) {
      qCWarning(lcPrinterLink) << "write to" << QString::fromStdString(port.device) << "stalled after" << done
                               << "of" << length << "bytes";
      return WriteTimeout;
    }
    if (waitedReady) {
      sleepMs(std::min(left, 5));
      waitedReady = false;
      continue;
    }
    const int ready = waitFor(port.fd, POLLOUT, left);
    if (ready < 0) return WriteFailed;
    if (ready == 0 && cancelRequested()) return WriteTimeout;
    waitedReady = ready != 0;
  }
  return Ok;
}

// Receives what is waiting on a TCP socket. *ageMs gets how long ago the newest of these bytes arrived,
// by the kernel's receive time stamp (0 when it has none or it does not look sane).
ssize_t receiveWithAge(int fd, std::uint8_t* dst, std::size_t room, long long* ageMs) {
  *ageMs = 0;
  iovec io{.iov_base = dst, .iov_len = room};
  alignas(cmsghdr) std::array<char, CMSG_SPACE(sizeof(timespec)) * 2> control{};
  msghdr msg{};
  msg.msg_iov = &io;
  msg.msg_iovlen = 1;
  msg.msg_control = control.data();
  msg.msg_controllen = control.size();
  const ssize_t n = ::recvmsg(fd, &msg, MSG_DONTWAIT);
  if (n <= 0) return n;
  for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c != nullptr; c = CMSG_NXTHDR(&msg, c)) {
    if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_TIMESTAMPNS) continue;
    timespec stamp{};
    std::memcpy(&stamp, CMSG_DATA(c), sizeof stamp);
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const long long age = (now.tv_sec - stamp.tv_sec) * 1000LL + (now.tv_nsec - stamp.tv_nsec) / 1000000LL;
    // Not set (0) or a clock that was stepped: treat the bytes as just arrived.
    if (stamp.tv_sec > 0 && age > 0 && age < 3600LL * 1000) *ageMs = age;
  }
  return n;
}

// Reads into dst (capacity cap): waits up to firstByteMs for the first byte, then gathers until cap bytes,
// a gap of gapMs or readTotalMs. The gap counts from the arrival of the newest byte: on TCP from the
// kernel's receive time, so that a reply that came in whole while the caller waited ends the read at once,
// while one still arriving in pieces is gathered as before. *count gets the bytes placed; the result is Ok when some arrived or none
// came in time, else the reason the port failed (bytes already gathered are still returned with Ok; the
// failure is kept for the next call).
int gather(OpenPort& port, std::uint8_t* dst, int cap, const Timings& t, int* count) {
  *count = 0;
  if (port.deadResult != Ok) return port.deadResult;
  auto deadline = Clock::now() + std::chrono::milliseconds(t.firstByteMs);
  Clock::time_point hardDeadline{};
  int total = 0;
  int failure = Ok;
  while (total < cap) {
    if (total > 0 && Clock::now() >= hardDeadline) break;  // a printer that never stops sending
    // With the gap's time up, one look without waiting still takes bytes that are already there (a reply
    // that arrived whole long ago may take more than one receive).
    const int revents = waitFor(port.fd, POLLIN, msLeft(deadline));
    if (revents == 0) break;
    if (revents < 0) {
      failure = ReadFailed;
      break;
    }
    const std::size_t room = static_cast<std::size_t>(cap - total);
    long long ageMs = 0;
    const ssize_t n = port.kind == PortKind::Network ? receiveWithAge(port.fd, dst + total, room, &ageMs)
                                                     : ::read(port.fd, dst + total, room);
    if (n > 0) {
      if (total == 0) hardDeadline = Clock::now() + std::chrono::milliseconds(t.readTotalMs);
      total += static_cast<int>(n);
      port.newestByteAt = Clock::now() - std::chrono::milliseconds(ageMs);
      const long long quietFor = std::min<long long>(ageMs, t.gapMs);
      deadline = std::min(Clock::now() + std::chrono::milliseconds(t.gapMs - quietFor), hardDeadline);
      continue;
    }
    const int err = n < 0 ? errno : 0;
    if (n == 0 && port.kind == PortKind::Network) {
      failure = PeerClosed;
      break;
    }
    if (err == EINTR) continue;
    if (n == 0 || err == EAGAIN || err == EWOULDBLOCK) {
      // Nothing to read although poll said so: a hung-up line, or a driver without real poll support (lp).
      if ((revents & POLLHUP) != 0) {
        failure = DeviceGone;
        break;
      }
      if (msLeft(deadline) == 0) break;  // the time is up: never spin on a line that only says readable
      sleepMs(std::min(msLeft(deadline), 10));
      continue;
    }
    failure = ioErrorResult(err, port.kind, false);
    qCWarning(lcPrinterLink) << "read from" << QString::fromStdString(port.device) << "failed:" << errText(err);
    break;
  }
  *count = total;
  if (failure != Ok) {
    if (isLost(failure)) port.deadResult = failure;
    if (total > 0) return Ok;
  }
  return failure;
}

}  // namespace

Timings timings() {
  std::lock_guard lock(g_settingsMutex);
  return g_timings;
}

void setTimings(const Timings& t) {
  Timings c = t;
  for (int* v : {&c.firstByteMs, &c.gapMs, &c.readTotalMs, &c.connectMs, &c.writeStallMs, &c.closeDrainMs,
                 &c.lateReplyMs, &c.nextPieceMs})
    *v = std::max(*v, 0);
  std::lock_guard lock(g_settingsMutex);
  g_timings = c;
}

CancelScope::CancelScope(const std::atomic<bool>* flag) : previous_(t_cancelFlag) { t_cancelFlag = flag; }

CancelScope::~CancelScope() { t_cancelFlag = previous_; }

bool loopbackOnly() {
  {
    std::lock_guard lock(g_settingsMutex);
    if (g_loopbackOnly >= 0) return g_loopbackOnly == 1;
  }
  const char* value = std::getenv(LoopbackOnlyVariable);
  return value != nullptr && value[0] != '\0' && std::strcmp(value, "0") != 0;
}

void setLoopbackOnly(bool on) {
  std::lock_guard lock(g_settingsMutex);
  g_loopbackOnly = on ? 1 : 0;
}

void setDeviceFolder(const std::string& folder) {
  std::lock_guard lock(g_settingsMutex);
  g_deviceFolder = folder.empty() ? std::string("/dev") : folder;
  while (g_deviceFolder.size() > 1 && g_deviceFolder.back() == '/') g_deviceFolder.pop_back();
}

std::string deviceFolder() {
  std::lock_guard lock(g_settingsMutex);
  return g_deviceFolder;
}

termios serialTermios(const PortSpec& spec, const termios& current) {
  termios tio = current;
  ::cfmakeraw(&tio);
  tio.c_cflag |= CLOCAL | CREAD;
  tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
  tio.c_cflag |= spec.dataBits == 7 ? CS7 : CS8;
  if (spec.parity != Parity::None) tio.c_cflag |= PARENB;
  if (spec.parity == Parity::Odd) tio.c_cflag |= PARODD;
  if (spec.stopBits == 2) tio.c_cflag |= CSTOPB;
  tio.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
  if (spec.flow == FlowControl::RtsCts) tio.c_cflag |= CRTSCTS;
  if (spec.flow == FlowControl::XonXoff) tio.c_iflag |= IXON | IXOFF;
  tio.c_cc[VMIN] = 0;
  tio.c_cc[VTIME] = 0;
  const speed_t speed = termiosSpeed(spec.baud);
  ::cfsetispeed(&tio, speed);
  ::cfsetospeed(&tio, speed);
  return tio;
}

}  // namespace printer_link

using namespace printer_link;

namespace {

// Longest UTF-16 text taken from a caller (code units); a longer one is refused rather than scanned on.
constexpr std::size_t kMaxTextUnits = 4096;

bool readText(const char16_t* text, std::u16string& out) {
  std::size_t n = 0;
  while (n <= kMaxTextUnits && text[n] != u'\0') ++n;
  if (n > kMaxTextUnits) return false;
  out.assign(text, n);
  return true;
}

}  // namespace

int PrinterCreator(PrinterHandle* handle, const char16_t* model) {
  if (handle == nullptr) return InvalidArgument;
  *handle = nullptr;
  std::u16string name;
  if (model == nullptr || !readText(model, name)) return InvalidArgument;
  try {
    auto obj = std::make_shared<PrinterObject>();
    obj->model = QString::fromUtf16(name.data(), static_cast<qsizetype>(name.size()));
    std::lock_guard lock(g_registryMutex);
    const std::uintptr_t id = g_nextId;
    g_nextId += 0x10;
    g_objects.emplace(id, std::move(obj));
    *handle = reinterpret_cast<PrinterHandle>(id);
  } catch (const std::bad_alloc&) {
    return OutOfMemory;
  }
  return Ok;
}

int PrinterDestroy(PrinterHandle* handle) {
  if (handle == nullptr) return InvalidArgument;
  std::shared_ptr<PrinterObject> obj;
  {
    std::lock_guard lock(g_registryMutex);
    const auto it = g_objects.find(reinterpret_cast<std::uintptr_t>(*handle));
    if (it == g_objects.end()) return InvalidHandle;
    obj = std::move(it->second);
    g_objects.erase(it);
  }
  *handle = nullptr;
  std::lock_guard lock(obj->mutex);
  closePort(*obj);
  return Ok;
}

int PortOpen(PrinterHandle handle, const char16_t* portString) {
  const std::shared_ptr<PrinterObject> obj = lookUp(handle);
  if (!obj) return InvalidHandle;
  std::u16string text;
  if (portString == nullptr || !readText(portString, text)) return InvalidArgument;
  std::lock_guard lock(obj->mutex);
  if (obj->port.fd >= 0) {
    if (text == obj->portString && obj->port.deadResult == Ok && !peerHasClosed(obj->port)) return Ok;
    closePort(*obj);
  }
  const QString qtext = QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
  const ParsedPort parsed = parsePortString(qtext.toStdString());
  if (parsed.result != Ok) {
    qCWarning(lcPrinterLink) << "bad port string" << qtext << ":" << PrinterResultText(parsed.result);
    return parsed.result;
  }
  const Timings t = timings();
  OpenPort port;
  int result = Ok;
  try {
    switch (parsed.spec.kind) {
      case PortKind::Usb: result = openUsb(port); break;
      case PortKind::Parallel: result = openParallel(parsed.spec, port); break;
      case PortKind::Serial: result = openSerial(parsed.spec, port); break;
      case PortKind::Network: result = openNetwork(parsed.spec, t, port); break;
    }
  } catch (const std::bad_alloc&) {
    if (port.fd >= 0) ::close(port.fd);
    return OutOfMemory;
  }
  if (result != Ok) return result;
  obj->port = port;
  obj->portString = std::move(text);
  qCDebug(lcPrinterLink) << "opened" << qtext << "as" << QString::fromStdString(port.device) << "for" << obj->model;
  return Ok;
}

int PortClose(PrinterHandle handle) {
  const std::shared_ptr<PrinterObject> obj = lookUp(handle);
  if (!obj) return InvalidHandle;
  std::lock_guard lock(obj->mutex);
  closePort(*obj);
  return Ok;
}

int WriteData(PrinterHandle handle, const void* data, int length) {
  const std::shared_ptr<PrinterObject> obj = lookUp(handle);
  if (!obj) return InvalidHandle;
  if (length < 0 || (data == nullptr && length > 0)) return InvalidArgument;
  std::lock_guard lock(obj->mutex);
  if (obj->port.fd < 0) return NotOpen;
  if (length == 0) return Ok;
  return writeAll(obj->port, static_cast<const std::uint8_t*>(data), length, timings().writeStallMs);
}

int ReadData(PrinterHandle handle, void* buffer, int wanted, int* bytesRead) {
  if (bytesRead != nullptr) *bytesRead = 0;
  const std::shared_ptr<PrinterObject> obj = lookUp(handle);
  if (!obj) return InvalidHandle;
  if (bytesRead == nullptr || wanted < 0 || (buffer == nullptr && wanted > 0)) return InvalidArgument;
  std::lock_guard lock(obj->mutex);
  if (obj->port.fd < 0) return NotOpen;
  if (wanted == 0) return Ok;
  return gather(obj->port, static_cast<std::uint8_t*>(buffer), wanted, timings(), bytesRead);
}

int ReadDataWithin(PrinterHandle handle, void* buffer, int wanted, int firstByteMs, int* bytesRead) {
  if (bytesRead != nullptr) *bytesRead = 0;
  const std::shared_ptr<PrinterObject> obj = lookUp(handle);
  if (!obj) return InvalidHandle;
  if (bytesRead == nullptr || wanted < 0 || firstByteMs < 0 || (buffer == nullptr && wanted > 0))
    return InvalidArgument;
  std::lock_guard lock(obj->mutex);
  if (obj->port.fd < 0) return NotOpen;
  if (wanted == 0) return Ok;
  Timings t = timings();
  t.firstByteMs = firstByteMs;
  return gather(obj->port, static_cast<std::uint8_t*>(buffer), wanted, t, bytesRead);
}

int ReadDataFollowing(PrinterHandle handle, void* buffer, int wanted, int withinMs, int* bytesRead) {
  if (bytesRead != nullptr) *bytesRead = 0;
  const std::shared_ptr<PrinterObject> obj = lookUp(handle);
  if (!obj) return InvalidHandle;
  if (bytesRead == nullptr || wanted < 0 || withinMs < 0 || (buffer == nullptr && wanted > 0))
    return InvalidArgument;
  std::lock_guard lock(obj->mutex);
  if (obj->port.fd < 0) return NotOpen;
  if (wanted == 0) return Ok;
  Timings t = timings();
  t.firstByteMs = withinMs;
  if (obj->port.newestByteAt) {
    const auto since = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - *obj->port.newestByteAt);
    t.firstByteMs = static_cast<int>(std::clamp<long long>(withinMs - since.count(), 0, withinMs));
  }
  return gather(obj->port, static_cast<std::uint8_t*>(buffer), wanted, t, bytesRead);
}

int ReadDataEOF(PrinterHandle handle, void* buffer, int start, int maximum, std::uint8_t /*byteArg1*/,
                std::uint8_t /*byteArg2*/, int* bytesRead) {
  if (bytesRead != nullptr) *bytesRead = 0;
  const std::shared_ptr<PrinterObject> obj = lookUp(handle);
  if (!obj) return InvalidHandle;
  // The buffer holds `maximum` bytes; a read with no room could never end a read-until-failure loop.
  if (bytesRead == nullptr || buffer == nullptr || start < 0 || maximum <= start) return InvalidArgument;
  std::lock_guard lock(obj->mutex);
  if (obj->port.fd < 0) return NotOpen;
  const int result =
      gather(obj->port, static_cast<std::uint8_t*>(buffer) + start, maximum - start, timings(), bytesRead);
  if (result == Ok && *bytesRead == 0) return obj->port.kind == PortKind::Parallel ? ParallelReadUnsupported : NoData;
  return result;
}

int ReadPendingData(PrinterHandle handle, void* buffer, int maximum, int* bytesRead) {
  if (bytesRead != nullptr) *bytesRead = 0;
  const std::shared_ptr<PrinterObject> obj = lookUp(handle);
  if (!obj) return InvalidHandle;
  if (bytesRead == nullptr || maximum < 0 || (buffer == nullptr && maximum > 0)) return InvalidArgument;
  std::lock_guard lock(obj->mutex);
  OpenPort& port = obj->port;
  if (port.fd < 0) return NotOpen;
  if (port.deadResult != Ok) return port.deadResult;
  // A call for no bytes asks only whether the printer has closed the connection (after all it sent).
  if (maximum == 0 && peerHasClosed(port)) {
    port.deadResult = PeerClosed;
    return PeerClosed;
  }
  auto* dst = static_cast<std::uint8_t*>(buffer);
  int total = 0;
  // Only what has already arrived: poll without waiting, read until the line is empty or the buffer full.
  while (total < maximum) {
    const int revents = waitFor(port.fd, POLLIN, 0);
    if (revents <= 0) break;
    const std::size_t room = static_cast<std::size_t>(maximum - total);
    const ssize_t n = port.kind == PortKind::Network ? ::recv(port.fd, dst + total, room, MSG_DONTWAIT)
                                                     : ::read(port.fd, dst + total, room);
    if (n > 0) {
      total += static_cast<int>(n);
      port.newestByteAt = Clock::now();  // no receive time here: taken as just arrived
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n == 0 && port.kind == PortKind::Network) {
      port.deadResult = PeerClosed;
      break;
    }
    break;  // EAGAIN, a hung-up line or an error: the next real read reports it
  }
  *bytesRead = total;
  return Ok;
}

bool PortIsOpenNow(PrinterHandle handle) {
  const std::shared_ptr<PrinterObject> obj = lookUp(handle);
  if (!obj) return false;
  std::lock_guard lock(obj->mutex);
  return obj->port.fd >= 0;
}

int DrainOutput(PrinterHandle handle, int maxMs) {
  const std::shared_ptr<PrinterObject> obj = lookUp(handle);
  if (!obj) return InvalidHandle;
  std::lock_guard lock(obj->mutex);
  if (obj->port.fd < 0) return NotOpen;
  if (obj->port.deadResult != Ok) return obj->port.deadResult;
  if (obj->port.kind != PortKind::Serial && obj->port.kind != PortKind::Network) return Ok;
  // Bytes still queued for the line (serial) or not yet sent to the printer (TCP: the unsent part of
  // the send queue; waiting for acknowledgements would add the peer's delayed-ACK time), polled so
  // that a stalled line cannot hold the caller beyond maxMs.
  const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(maxMs, 0));
  constexpr unsigned long kUnsentQueue = 0x894B;  // SIOCOUTQNSD (linux/sockios.h)
  const unsigned long request = obj->port.kind == PortKind::Network ? kUnsentQueue : TIOCOUTQ;
  for (;;) {
    int queued = 0;
    if (::ioctl(obj->port.fd, request, &queued) != 0) return WriteFailed;
    if (queued <= 0) break;
    if (peerHasClosed(obj->port)) return PeerClosed;
    if (Clock::now() >= deadline) return WriteTimeout;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (obj->port.kind == PortKind::Serial && ::tcdrain(obj->port.fd) != 0) return WriteFailed;
  // A printer that dropped the connection has not taken what was queued.
  if (obj->port.kind == PortKind::Network && peerHasClosed(obj->port)) return PeerClosed;
  return Ok;
}

const char* PrinterResultText(int code) {
  for (const ResultText& r : kResultTexts)
    if (r.code == code) return r.text;
  return "unknown error";
}
