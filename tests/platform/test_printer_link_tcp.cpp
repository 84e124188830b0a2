// End-to-end tests of the printer communication library over loopback TCP against small scripted servers.
#include "platform/printer_link.h"

#include <gtest/gtest.h>

#include <QString>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace printer_link;
using namespace std::chrono_literals;

namespace {

using Clock = std::chrono::steady_clock;

long long msSince(Clock::time_point t0) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0).count();
}

std::u16string u16(const std::string& s) { return QString::fromStdString(s).toStdU16String(); }

// Reads up to `want` bytes from a blocking socket within timeoutMs; stops early at end of stream.
std::string readSome(int fd, std::size_t want, int timeoutMs) {
  std::string out;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (out.size() < want) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) break;
    pollfd p{.fd = fd, .events = POLLIN, .revents = 0};
    if (::poll(&p, 1, static_cast<int>(left)) <= 0) break;
    std::array<char, 4096> buf{};
    const ssize_t n = ::recv(fd, buf.data(), std::min(buf.size(), want - out.size()), 0);
    if (n <= 0) break;
    out.append(buf.data(), static_cast<std::size_t>(n));
  }
  return out;
}

// True when the client closed its side within timeoutMs (all data before it is discarded).
bool waitForEof(int fd, int timeoutMs) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    pollfd p{.fd = fd, .events = POLLIN, .revents = 0};
    if (::poll(&p, 1, static_cast<int>(left)) <= 0) return false;
    std::array<char, 4096> buf{};
    const ssize_t n = ::recv(fd, buf.data(), buf.size(), 0);
    if (n == 0) return true;
    if (n < 0) return false;
  }
}

void sendAll(int fd, const std::string& s) {
  std::size_t done = 0;
  while (done < s.size()) {
    const ssize_t n = ::send(fd, s.data() + done, s.size() - done, MSG_NOSIGNAL);
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

int listenOn(std::uint16_t* port, int backlog = 8) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, backlog) != 0) {
    ::close(fd);
    return -1;
  }
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  *port = ntohs(a.sin_port);
  return fd;
}

// A printer stand-in: accepts connections one after the other and runs the handler on each (connection
// index from 0); the handler's socket is closed when it returns.
class ScriptedServer {
 public:
  using Handler = std::function<void(int fd, int index)>;
  explicit ScriptedServer(Handler handler) : handler_(std::move(handler)) {
    listenFd_ = listenOn(&port_);
    thread_ = std::thread([this] { run(); });
  }
  ~ScriptedServer() {
    stop_ = true;
    {
      // Wake a handler that waits on its client, so that the test ends without waiting out its limits.
      std::lock_guard lock(activeMutex_);
      if (activeFd_ >= 0) ::shutdown(activeFd_, SHUT_RDWR);
    }
    thread_.join();
    ::close(listenFd_);
  }
  std::uint16_t port() const { return port_; }
  std::string portString() const { return "NET,127.0.0.1," + std::to_string(port_); }
  int connections() const { return connections_; }
  bool stopping() const { return stop_; }

 private:
  void run() {
    while (!stop_) {
      pollfd p{.fd = listenFd_, .events = POLLIN, .revents = 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      const int index = connections_++;
      {
        std::lock_guard lock(activeMutex_);
        if (stop_) ::shutdown(fd, SHUT_RDWR);
        activeFd_ = fd;
      }
      handler_(fd, index);
      std::lock_guard lock(activeMutex_);
      activeFd_ = -1;
      ::close(fd);
    }
  }
  Handler handler_;
  int listenFd_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<int> connections_{0};
  std::atomic<bool> stop_{false};
  std::mutex activeMutex_;
  int activeFd_ = -1;
  std::thread thread_;
};

class TcpLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Timings t;
    t.firstByteMs = 300;
    t.gapMs = 80;
    t.readTotalMs = 3000;
    t.connectMs = 1000;
    t.writeStallMs = 500;
    t.closeDrainMs = 500;
    setTimings(t);
    ASSERT_EQ(PrinterCreator(&handle, u"YD912"), Ok);
  }
  void TearDown() override {
    if (handle != nullptr) PrinterDestroy(&handle);
    setTimings(Timings{});
  }
  int open(const std::string& portString) { return PortOpen(handle, u16(portString).c_str()); }
  int write(const std::string& s) { return WriteData(handle, s.data(), static_cast<int>(s.size())); }

  PrinterHandle handle = nullptr;
};

const std::string kGetDpi = "\x1b\x1c& V1 getval \"dpi\"\r\n";

// A reader under a CancelScope gives up its wait for a reply as soon as its flag is set: with a first-byte
// time of ten minutes the read could only end this way (a broken cancel hangs the test until its time-out).
TEST_F(TcpLinkTest, ACancelScopeEndsTheWaitForAReplyThatDoesNotCome) {
  Timings t = timings();
  t.firstByteMs = 600000;
  setTimings(t);
  std::atomic<bool> commandSeen{false};
  ScriptedServer server([&](int fd, int) {
    commandSeen = readSome(fd, kGetDpi.size(), 5000) == kGetDpi;
    (void)waitForEof(fd, 600000);  // a printer that stalls: never answers
  });
  ASSERT_EQ(open(server.portString()), Ok);
  ASSERT_EQ(write(kGetDpi), Ok);

  std::atomic<bool> cancel{false};
  std::atomic<int> result{-1};
  std::atomic<int> count{-1};
  std::thread reader([&] {
    const CancelScope scope(&cancel);
    std::array<char, 256> buf{};
    int n = -1;
    result = ReadDataEOF(handle, buf.data(), 0, 128, 0, 0, &n);
    count = n;
  });
  while (!commandSeen) std::this_thread::sleep_for(5ms);
  std::this_thread::sleep_for(100ms);  // the reader is inside its wait now
  cancel = true;
  reader.join();
  EXPECT_EQ(result.load(), NoData);
  EXPECT_EQ(count.load(), 0);

  // The scope belonged to that thread: this one still reads with the link's times, and the port is usable.
  t.firstByteMs = 50;
  setTimings(t);
  std::array<char, 256> buf{};
  int n = -1;
  EXPECT_EQ(ReadDataEOF(handle, buf.data(), 0, 128, 0, 0, &n), NoData);
  EXPECT_EQ(PortClose(handle), Ok);
}

TEST_F(TcpLinkTest, ExchangesACommandAndItsReplyThenClosesCleanly) {
  std::mutex m;
  std::string request;
  std::atomic<bool> sawEof{false};
  ScriptedServer server([&](int fd, int) {
    const std::string got = readSome(fd, kGetDpi.size(), 2000);
    {
      std::lock_guard lock(m);
      request = got;
    }
    sendAll(fd, "\"203\"");
    sawEof = waitForEof(fd, 3000);
  });
  ASSERT_EQ(open(server.portString()), Ok);
  ASSERT_EQ(write(kGetDpi), Ok);

  std::array<char, 256> buf{};
  int count = -1;
  ASSERT_EQ(ReadDataEOF(handle, buf.data(), 0, 128, 0, 0, &count), Ok);
  EXPECT_EQ(std::string(buf.data(), static_cast<std::size_t>(count)), "\"203\"");

  // Nothing more: the repeated read ends with a failure, in bounded time; ReadData succeeds with 0.
  auto t0 = Clock::now();
  EXPECT_EQ(ReadDataEOF(handle, buf.data(), 0, 128, 0, 0, &count), NoData);
  EXPECT_EQ(count, 0);
  EXPECT_GE(msSince(t0), 250);
  EXPECT_LT(msSince(t0), 1500);
  t0 = Clock::now();
  EXPECT_EQ(ReadData(handle, buf.data(), 16, &count), Ok);
  EXPECT_EQ(count, 0);
  EXPECT_LT(msSince(t0), 1500);

  EXPECT_EQ(PortClose(handle), Ok);
  {
    std::lock_guard lock(m);
    EXPECT_EQ(request, kGetDpi);
  }
  for (int i = 0; i < 100 && !sawEof; ++i) std::this_thread::sleep_for(10ms);
  EXPECT_TRUE(sawEof);
  EXPECT_EQ(WriteData(handle, "x", 1), NotOpen);
}

TEST_F(TcpLinkTest, ReadDataEofPlacesBytesAfterStartAndStaysInsideTheBuffer) {
  ScriptedServer server([&](int fd, int) {
    sendAll(fd, std::string(40, 'R'));
    waitForEof(fd, 3000);
  });
  ASSERT_EQ(open(server.portString()), Ok);
  std::array<char, 32> buf{};
  buf.fill('.');
  int count = -1;
  // The buffer holds 20 bytes; bytes go from offset 4, so at most 16 are read.
  ASSERT_EQ(ReadDataEOF(handle, buf.data(), 4, 20, 0, 20, &count), Ok);
  EXPECT_EQ(count, 16);
  EXPECT_EQ(std::string(buf.data(), buf.size()), "...." + std::string(16, 'R') + "............");
  ASSERT_EQ(ReadDataEOF(handle, buf.data(), 0, 32, 0, 0, &count), Ok);
  EXPECT_EQ(count, 24);
}

struct SplitCase {
  const char* name;
  int pauseMs;  // pause between the two halves of the reply
  std::vector<std::string> reads;  // what successive ReadData(64) calls return
};
void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.name; }

class SplitReplyTest : public TcpLinkTest, public ::testing::WithParamInterface<SplitCase> {};

TEST_P(SplitReplyTest, GathersAcrossShortGapsOnly) {
  const SplitCase& c = GetParam();
  ScriptedServer server([&](int fd, int) {
    readSome(fd, 1, 2000);
    sendAll(fd, "AB");
    std::this_thread::sleep_for(std::chrono::milliseconds(c.pauseMs));
    sendAll(fd, "CD");
    waitForEof(fd, 3000);
  });
  ASSERT_EQ(open(server.portString()), Ok);
  ASSERT_EQ(write("?"), Ok);
  for (const std::string& expected : c.reads) {
    std::array<char, 64> buf{};
    int count = -1;
    ASSERT_EQ(ReadData(handle, buf.data(), 64, &count), Ok);
    EXPECT_EQ(std::string(buf.data(), static_cast<std::size_t>(count)), expected);
  }
}

const SplitCase kSplitCases[] = {
    {.name = "short_gap_is_one_reply", .pauseMs = 20, .reads = {"ABCD", ""}},
    {.name = "long_gap_is_two_reads", .pauseMs = 200, .reads = {"AB", "CD", ""}},
};
INSTANTIATE_TEST_SUITE_P(Table, SplitReplyTest, ::testing::ValuesIn(kSplitCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TcpLinkTest, ReplyThatArrivedWhileTheCallerWaitedEndsTheReadAtOnce) {
  // The gap that ends a read counts from the arrival of the last byte, not from the read: a reply that
  // came in whole during the caller's wait after the command does not cost the gap again.
  Timings t = timings();
  t.gapMs = 1000;
  setTimings(t);
  ScriptedServer server([&](int fd, int) {
    readSome(fd, 1, 2000);
    sendAll(fd, "AB");
    std::this_thread::sleep_for(100ms);
    sendAll(fd, "CD");
    waitForEof(fd, 5000);
  });
  ASSERT_EQ(open(server.portString()), Ok);
  ASSERT_EQ(write("?"), Ok);
  std::this_thread::sleep_for(1300ms);  // both pieces are in, the last one more than a gap ago
  std::array<char, 64> buf{};
  int count = -1;
  const auto t0 = Clock::now();
  ASSERT_EQ(ReadData(handle, buf.data(), 64, &count), Ok);
  EXPECT_EQ(std::string(buf.data(), static_cast<std::size_t>(count)), "ABCD");
  EXPECT_LT(msSince(t0), 500) << "waited the gap after a reply that had long arrived";
}

TEST_F(TcpLinkTest, ReadStopsAtTheWantedCountAndNeverWritesPastIt) {
  ScriptedServer server([&](int fd, int) {
    sendAll(fd, "0123456789");
    waitForEof(fd, 3000);
  });
  ASSERT_EQ(open(server.portString()), Ok);
  std::array<char, 8> buf{};
  buf.fill('#');
  int count = -1;
  const auto t0 = Clock::now();
  ASSERT_EQ(ReadData(handle, buf.data(), 5, &count), Ok);
  EXPECT_LT(msSince(t0), 250);  // a full read does not wait for the gap
  EXPECT_EQ(count, 5);
  EXPECT_EQ(std::string(buf.data(), buf.size()), "01234###");
  ASSERT_EQ(ReadData(handle, buf.data(), 8, &count), Ok);
  EXPECT_EQ(std::string(buf.data(), static_cast<std::size_t>(count)), "56789");
}

TEST_F(TcpLinkTest, PeerClosingMidExchangeGivesItsOwnCodeAndReopenReconnects) {
  ScriptedServer server([&](int fd, int index) {
    if (index == 0) {
      readSome(fd, 3, 2000);
      sendAll(fd, "PART");
      return;  // closes the connection
    }
    sendAll(fd, "AGAIN");
    waitForEof(fd, 3000);
  });
  const std::string port = server.portString();
  ASSERT_EQ(open(port), Ok);
  ASSERT_EQ(write("abc"), Ok);
  std::array<char, 64> buf{};
  int count = -1;
  ASSERT_EQ(ReadData(handle, buf.data(), 64, &count), Ok);
  EXPECT_EQ(std::string(buf.data(), static_cast<std::size_t>(count)), "PART");
  EXPECT_EQ(ReadData(handle, buf.data(), 64, &count), PeerClosed);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(ReadDataEOF(handle, buf.data(), 0, 64, 0, 0, &count), PeerClosed);
  EXPECT_EQ(write("more"), PeerClosed);

  // The same port string opens a new connection because the old one is dead.
  ASSERT_EQ(open(port), Ok);
  ASSERT_EQ(ReadDataEOF(handle, buf.data(), 0, 64, 0, 0, &count), Ok);
  EXPECT_EQ(std::string(buf.data(), static_cast<std::size_t>(count)), "AGAIN");
  EXPECT_EQ(server.connections(), 2);
}

TEST_F(TcpLinkTest, WriteNoticesAPeerThatHasAlreadyClosed) {
  ScriptedServer server([&](int, int) {});
  ASSERT_EQ(open(server.portString()), Ok);
  for (int i = 0; i < 100 && server.connections() == 0; ++i) std::this_thread::sleep_for(10ms);
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(write("lost?"), PeerClosed);
}

TEST_F(TcpLinkTest, ReopenOnTheSameStringKeepsTheConnectionAndAnotherStringReconnects) {
  std::atomic<int> eofs{0};
  ScriptedServer server([&](int fd, int) {
    if (waitForEof(fd, 5000)) ++eofs;
  });
  const std::string port = server.portString();
  ASSERT_EQ(open(port), Ok);
  ASSERT_EQ(open(port), Ok);
  ASSERT_EQ(write("x"), Ok);
  ASSERT_EQ(open(port), Ok);
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(server.connections(), 1);
  EXPECT_EQ(eofs, 0);

  // Same printer, different text: the old connection is closed first.
  ASSERT_EQ(open("net, 127.0.0.1 ," + std::to_string(server.port())), Ok);
  for (int i = 0; i < 200 && (server.connections() < 2 || eofs < 1); ++i) std::this_thread::sleep_for(10ms);
  EXPECT_EQ(server.connections(), 2);
  EXPECT_EQ(eofs, 1);
}

TEST_F(TcpLinkTest, RefusedConnectionFailsFast) {
  std::uint16_t port = 0;
  const int fd = listenOn(&port);
  ASSERT_GE(fd, 0);
  ::close(fd);  // nobody listens there now
  const auto t0 = Clock::now();
  EXPECT_EQ(open("NET,127.0.0.1," + std::to_string(port)), ConnectionRefused);
  EXPECT_LT(msSince(t0), 500);
  EXPECT_EQ(write("x"), NotOpen);
}

TEST_F(TcpLinkTest, UnansweredConnectTimesOutWithinTheLimit) {
  // A listener whose accept queue is full drops new connection requests, like a printer that is off.
  std::uint16_t port = 0;
  const int listenFd = listenOn(&port, 0);
  ASSERT_GE(listenFd, 0);
  std::vector<int> fillers;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(port);
  for (int i = 0; i < 4; ++i) {
    const int c = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    ::connect(c, reinterpret_cast<sockaddr*>(&a), sizeof a);
    fillers.push_back(c);
  }
  std::this_thread::sleep_for(50ms);
  const auto t0 = Clock::now();
  const int result = open("NET,127.0.0.1," + std::to_string(port));
  const long long took = msSince(t0);
  for (int c : fillers) ::close(c);
  ::close(listenFd);
  EXPECT_EQ(result, ConnectTimeout);
  EXPECT_GE(took, 900);
  EXPECT_LT(took, 2000);
}

TEST_F(TcpLinkTest, LargeWriteArrivesWhole) {
  const std::string data = [] {
    std::string s(4 * 1024 * 1024, '\0');
    for (std::size_t i = 0; i < s.size(); ++i) s[i] = static_cast<char>(i * 7 + i / 251);
    return s;
  }();
  std::string received;
  ScriptedServer server([&](int fd, int) { received = readSome(fd, data.size(), 10000); });
  ASSERT_EQ(open(server.portString()), Ok);
  ASSERT_EQ(write(data), Ok);
  ASSERT_EQ(PortClose(handle), Ok);
  for (int i = 0; i < 500 && received.size() < data.size(); ++i) std::this_thread::sleep_for(10ms);
  EXPECT_TRUE(received == data) << "received " << received.size() << " of " << data.size() << " bytes";
}

TEST_F(TcpLinkTest, WriteToAPrinterThatReadsNothingFailsWithinTheStallTime) {
  std::atomic<bool> release{false};
  ScriptedServer server([&](int, int) {
    while (!release && !server.stopping()) std::this_thread::sleep_for(5ms);  // never reads
  });
  ASSERT_EQ(open(server.portString()), Ok);
  const std::string big(64 * 1024 * 1024, 'z');
  const auto t0 = Clock::now();
  EXPECT_EQ(write(big), WriteTimeout);
  EXPECT_LT(msSince(t0), 5000);
  release = true;
}

TEST_F(TcpLinkTest, CallsFromTwoThreadsDoNotInterleave) {
  constexpr int kBlocks = 200;
  constexpr std::size_t kBlockSize = 3000;
  std::string received;
  ScriptedServer server([&](int fd, int) { received = readSome(fd, 2 * kBlocks * kBlockSize, 10000); });
  ASSERT_EQ(open(server.portString()), Ok);
  auto writer = [&](char c) {
    const std::string block(kBlockSize, c);
    for (int i = 0; i < kBlocks; ++i) ASSERT_EQ(write(block), Ok);
  };
  std::thread a(writer, 'a');
  std::thread b(writer, 'b');
  a.join();
  b.join();
  ASSERT_EQ(PortClose(handle), Ok);
  for (int i = 0; i < 500 && received.size() < 2 * kBlocks * kBlockSize; ++i) std::this_thread::sleep_for(10ms);
  ASSERT_EQ(received.size(), 2 * kBlocks * kBlockSize);
  for (std::size_t i = 0; i < received.size(); i += kBlockSize)
    ASSERT_EQ(received.substr(i, kBlockSize), std::string(kBlockSize, received[i])) << "block at " << i;
}

TEST_F(TcpLinkTest, DestroyClosesTheConnectionAndClearsTheHandle) {
  std::atomic<bool> sawEof{false};
  ScriptedServer server([&](int fd, int) { sawEof = waitForEof(fd, 3000); });
  ASSERT_EQ(open(server.portString()), Ok);
  PrinterHandle copy = handle;
  ASSERT_EQ(PrinterDestroy(&handle), Ok);
  EXPECT_EQ(handle, nullptr);
  EXPECT_EQ(WriteData(copy, "x", 1), InvalidHandle);
  for (int i = 0; i < 300 && !sawEof; ++i) std::this_thread::sleep_for(10ms);
  EXPECT_TRUE(sawEof);
}

TEST_F(TcpLinkTest, HostNameLocalhostResolves) {
  ScriptedServer server([&](int fd, int) { waitForEof(fd, 3000); });
  EXPECT_EQ(open("NET,localhost," + std::to_string(server.port())), Ok);
}

}  // namespace

TEST_F(TcpLinkTest, PendingReadTakesOnlyWhatHasArrivedWithoutWaiting) {
  std::atomic<bool> sent{false};
  ScriptedServer server([&](int fd, int) {
    sendAll(fd, "late reply");
    sent = true;
    waitForEof(fd, 3000);
  });
  ASSERT_EQ(open(server.portString()), Ok);
  for (int i = 0; i < 200 && !sent; ++i) std::this_thread::sleep_for(5ms);
  std::this_thread::sleep_for(50ms);

  std::array<char, 4> small{};
  int count = -1;
  // A buffer smaller than what waits: filled exactly, never past its end.
  ASSERT_EQ(ReadPendingData(handle, small.data(), 4, &count), Ok);
  EXPECT_EQ(std::string(small.data(), 4), "late");
  std::array<char, 64> buf{};
  ASSERT_EQ(ReadPendingData(handle, buf.data(), 64, &count), Ok);
  EXPECT_EQ(std::string(buf.data(), static_cast<std::size_t>(count)), " reply");

  // Nothing waiting: returns at once with 0, unlike ReadData, which waits for a first byte.
  const auto t0 = Clock::now();
  ASSERT_EQ(ReadPendingData(handle, buf.data(), 64, &count), Ok);
  EXPECT_EQ(count, 0);
  EXPECT_LT(msSince(t0), 100);
  EXPECT_EQ(ReadPendingData(handle, nullptr, 4, &count), InvalidArgument);
  EXPECT_EQ(PortClose(handle), Ok);
  EXPECT_EQ(ReadPendingData(handle, buf.data(), 64, &count), NotOpen);
}

TEST_F(TcpLinkTest, PortIsOpenNowFollowsTheObjectsRealState) {
  ScriptedServer server([&](int fd, int index) {
    if (index == 1) return;  // the second connection is dropped by the printer at once
    waitForEof(fd, 3000);
  });
  EXPECT_FALSE(PortIsOpenNow(nullptr));
  EXPECT_FALSE(PortIsOpenNow(handle));  // created, never opened
  ASSERT_EQ(open(server.portString()), Ok);
  EXPECT_TRUE(PortIsOpenNow(handle));
  ASSERT_EQ(PortClose(handle), Ok);
  EXPECT_FALSE(PortIsOpenNow(handle));

  // A connection the printer dropped still counts until it is closed; the next open reconnects.
  ASSERT_EQ(open(server.portString()), Ok);
  for (int i = 0; i < 200 && server.connections() < 2; ++i) std::this_thread::sleep_for(5ms);
  std::this_thread::sleep_for(50ms);
  std::array<char, 8> buf{};
  int count = 0;
  EXPECT_EQ(ReadData(handle, buf.data(), 8, &count), PeerClosed);
  EXPECT_TRUE(PortIsOpenNow(handle));
  ASSERT_EQ(PortClose(handle), Ok);
  EXPECT_FALSE(PortIsOpenNow(handle));

  PrinterHandle copy = handle;
  ASSERT_EQ(open(server.portString()), Ok);
  ASSERT_EQ(PrinterDestroy(&handle), Ok);
  EXPECT_FALSE(PortIsOpenNow(copy));  // a destroyed handle is refused, never followed
}

TEST_F(TcpLinkTest, PortIsOpenNowWaitsForACallInProgressOnTheSameObject) {
  ScriptedServer server([&](int fd, int) { waitForEof(fd, 3000); });  // never answers
  ASSERT_EQ(open(server.portString()), Ok);
  std::atomic<bool> reading{false};
  std::thread reader([&] {
    std::array<char, 8> buf{};
    int count = 0;
    reading = true;
    (void)ReadData(handle, buf.data(), 8, &count);  // waits the 300 ms first-byte time
  });
  while (!reading) std::this_thread::sleep_for(1ms);
  std::this_thread::sleep_for(50ms);
  const auto t0 = Clock::now();
  EXPECT_TRUE(PortIsOpenNow(handle));
  EXPECT_GE(msSince(t0), 150);  // it took its turn after the read instead of racing the port state
  reader.join();
}

// ---- Loopback guard: tests never reach beyond this machine ----

struct GuardCase {
  const char* name;
  std::string portString;
  bool refused;  // refused by the guard (else it goes on to connect)
};
void PrintTo(const GuardCase& c, std::ostream* os) { *os << c.name; }

class LoopbackGuardTest : public TcpLinkTest, public ::testing::WithParamInterface<GuardCase> {
 protected:
  void TearDown() override {
    // Back to what the test runner asked for (the environment variable).
    setLoopbackOnly(std::getenv(LoopbackOnlyVariable) != nullptr);
    TcpLinkTest::TearDown();
  }
};

TEST_F(LoopbackGuardTest, TheTestRunnerSwitchesTheGuardOn) {
  EXPECT_NE(std::getenv(LoopbackOnlyVariable), nullptr);
  EXPECT_TRUE(loopbackOnly());
}

TEST_P(LoopbackGuardTest, RefusesEveryAddressOutsideLoopbackAtOnce) {
  const GuardCase& c = GetParam();
  setLoopbackOnly(true);
  const auto t0 = Clock::now();
  const int result = open(c.portString);
  EXPECT_LT(msSince(t0), 200) << "decided before any connect attempt could wait";
  if (c.refused) {
    EXPECT_EQ(result, NotLoopback) << PrinterResultText(result);
  } else {
    EXPECT_NE(result, NotLoopback);
    EXPECT_NE(result, Ok) << "nothing listens there";
  }
  EXPECT_EQ(write("x"), NotOpen);
  EXPECT_STRNE(PrinterResultText(NotLoopback), "unknown error");
}

// Port 9 (discard) is never served here; the loopback cases only show that they pass the guard (refused
// by the machine itself, not by the guard).
const GuardCase kGuardCases[] = {
    {.name = "private_address", .portString = "NET,10.1.2.3", .refused = true},
    {.name = "default_network_port", .portString = "NET,192.168.0.33", .refused = true},
    {.name = "documentation_address_with_port", .portString = "NET,192.0.2.1,9100", .refused = true},
    {.name = "public_ipv6", .portString = "NET,2001:db8::1,9100", .refused = true},
    {.name = "mapped_ipv4_outside", .portString = "NET,::ffff:10.0.0.1,9100", .refused = true},
    {.name = "host_name_never_resolved", .portString = "NET,printer.example,9100", .refused = true},
    {.name = "loopback_other_than_one", .portString = "NET,127.0.0.2,9", .refused = false},
    {.name = "ipv6_loopback", .portString = "NET,::1,9", .refused = false},
};
INSTANTIATE_TEST_SUITE_P(Table, LoopbackGuardTest, ::testing::ValuesIn(kGuardCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LoopbackGuardTest, LoopbackPrinterIsReachedUnderTheGuard) {
  setLoopbackOnly(true);
  ScriptedServer server([&](int fd, int) { waitForEof(fd, 3000); });
  EXPECT_EQ(open(server.portString()), Ok);
  EXPECT_EQ(PortClose(handle), Ok);
  ScriptedServer named([&](int fd, int) { waitForEof(fd, 3000); });
  EXPECT_EQ(open("NET,localhost," + std::to_string(named.port())), Ok);
}
