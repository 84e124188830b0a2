// Tests of the simulator over loopback TCP with a plain socket client: answers, state, log and faults.
#include "printer_sim.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <cerrno>
#include <chrono>
#include <thread>

using sim::ConnectMode;
using sim::Faults;
using sim::PrinterSimulator;
using sim::UnitKind;

namespace {

// Spaces are for the reader only and are removed before decoding, so "04 00" gives the two bytes
// 04 and 00.
QByteArray hex(const char* text) { return QByteArray::fromHex(QByteArray(text).replace(' ', "")); }
QByteArray getval(const char* word) { return sim::commandPrefix() + "getval \"" + word + "\"\r\n"; }
// After the getkey line come four bytes: 01, the key number with its low byte first, and the size
// wanted. CA 00 is key 202 and 02 asks for two bytes; the density command below asks for one byte
// of key 203 (CB 00).
const QByteArray kGetKeyPrintSpeed = hex("1B 1C 26 20 56 31 20 67 65 74 6B 65 79 0D 0A 01 CA 00 02");
const QByteArray kGetKeyDensity = hex("1B 1C 26 20 56 31 20 67 65 74 6B 65 79 0D 0A 01 CB 00 01");

// A minimal blocking TCP client with time limits.
class Client {
public:
    // Leaving a scope closes the connection. Several tests put a Client in a block of its own to
    // end its connection at a known point.
    ~Client() { close(); }

    // 0 on success, else errno of the connect.
    int connectTo(std::uint16_t port)
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // Without TCP_NODELAY the kernel may join small writes, and the piece sizes passed to
        // send() would no longer shape what goes onto the wire.
        const int one = 1;
        ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(port);
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd_, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
            // errno is saved first because close() may overwrite it.
            const int err = errno;
            close();
            return err;
        }
        return 0;
    }

    // With piece 0 everything goes out in one call; otherwise in parts of that many bytes with a
    // pause after each, so the receiver is likely to see them apart. A 19-byte getkey command with
    // piece 3 becomes six parts of 3 bytes and one of 1. A partial write counts as failure.
    bool send(const QByteArray& bytes, int piece = 0)
    {
        const qsizetype step = piece > 0 ? piece : bytes.size();
        for (qsizetype at = 0; at < bytes.size(); at += step) {
            const QByteArray part = bytes.mid(at, step);
            // MSG_NOSIGNAL turns a write to a closed connection into an error return; otherwise
            // SIGPIPE could end the whole test process.
            if (::send(fd_, part.constData(), static_cast<size_t>(part.size()), MSG_NOSIGNAL) != part.size())
                return false;
            if (piece > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    // Reads until `wanted` bytes came, the peer closed, or nothing came for quietMs.
    QByteArray read(int wanted, int quietMs = 300)
    {
        QByteArray got;
        char buffer[4096];
        while (got.size() < wanted) {
            pollfd p{fd_, POLLIN, 0};
            // The quiet time starts anew for each chunk, so the whole read may last longer than
            // quietMs. Running out of it leaves closedByPeer_ unset.
            if (::poll(&p, 1, quietMs) <= 0)
                break;
            // At most the missing bytes are taken, so anything beyond `wanted` stays in the socket
            // for the next read().
            const ssize_t n = ::recv(fd_, buffer, std::min<size_t>(sizeof buffer, static_cast<size_t>(wanted - got.size())), 0);
            if (n <= 0) {
                closedByPeer_ = true;
                break;
            }
            got.append(buffer, n);
        }
        return got;
    }

    // True when the peer closed or reset the connection within ms.
    bool seesClose(int ms)
    {
        QElapsedTimer t;
        t.start();
        char buffer[256];
        while (t.elapsed() < ms) {
            pollfd p{fd_, POLLIN, 0};
            // The short poll lets the loop look at the time limit again about every 20 ms while
            // the peer is silent.
            if (::poll(&p, 1, 20) > 0) {
                const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
                if (n <= 0)
                    return true;
            }
        }
        return false;
    }

    void close()
    {
        if (fd_ >= 0)
            ::close(fd_);
        // The reset makes a second close() harmless, such as the destructor's after a failed
        // connect.
        fd_ = -1;
    }

    bool closedByPeer() const { return closedByPeer_; }

private:
    int fd_ = -1;
    bool closedByPeer_ = false;
};

// Each test gets a simulator of its own, so state, log and connection numbers start fresh. Port 0
// lets the system choose a free port, which port() then reports.
class SimServer : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(printer.start(0)); }
    void TearDown() override { printer.stop(); }

    // Opens a new connection for each call and closes it on return. Asking for more bytes than the
    // answer has makes read() wait out its quiet time, which also shows that nothing follows the
    // answer.
    QByteArray exchange(const QByteArray& command, int wanted, int piece = 0)
    {
        Client c;
        EXPECT_EQ(c.connectTo(printer.port()), 0);
        EXPECT_TRUE(c.send(command, piece));
        return c.read(wanted);
    }

    PrinterSimulator printer{QStringLiteral("qM5C"), 1};
};

}  // namespace

TEST_F(SimServer, AnswersGetvalAndGetkeyWhateverTheSegmentation)
{
    // 0 sends the command whole, 1 byte by byte, and 3 cuts across the boundaries between prefix,
    // verb and parameters.
    for (int piece : {0, 1, 3}) {
        SCOPED_TRACE(piece);
        EXPECT_EQ(exchange(getval("dpi"), 3, piece), "203");
        EXPECT_EQ(exchange(kGetKeyPrintSpeed, 2, piece), hex("04 00"));
    }
}

TEST_F(SimServer, AnswersByProtocolGeneration)
{
    EXPECT_EQ(exchange(getval("printer_version"), 100), "V20.1.00");
    // Same model, different second argument: 1 in the fixture gives V20.1.00, 2 gives V10.1.00.
    PrinterSimulator older(QStringLiteral("qM5C"), 2);
    ASSERT_TRUE(older.start(0));
    Client c;
    ASSERT_EQ(c.connectTo(older.port()), 0);
    c.send(getval("printer_version"));
    EXPECT_EQ(c.read(100), "V10.1.00");
}

TEST_F(SimServer, KeepsWrittenValuesAcrossConnectionsAndLogsEachConnection)
{
    // The bytes after the line end are zone 00, key CB 00 (203, low byte first), size 01 and the
    // value 0C (12).
    const QByteArray setDensity12 = hex("1B 1C 26 20 56 31 20 73 65 74 6B 65 79 0D 0A 00 CB 00 01 0C");
    {
        Client c;
        ASSERT_EQ(c.connectTo(printer.port()), 0);
        c.send(setDensity12);
        c.send(sim::commandPrefix() + "setval \"speed\" \"6\"\r\n");
        // The test has no answer to read for these two writes, so it waits for the command log.
        // Without this the reads below, on other connections, could overtake them.
        ASSERT_TRUE(printer.waitForCommands(2, 2000));
    }
    EXPECT_EQ(exchange(kGetKeyDensity, 1), hex("0C"));
    EXPECT_EQ(exchange(getval("speed"), 10), "6");
    // The same values are checked directly in the simulator, so the wire answers and the stored
    // state must agree.
    EXPECT_EQ(printer.key(203)->bytes, hex("0C"));
    EXPECT_EQ(printer.word("speed"), QByteArray("6"));

    const QList<sim::LoggedUnit> log = printer.commands();
    // Two writes and two reads. ASSERT stops here on another size, because the lines below index
    // the list.
    ASSERT_EQ(log.size(), 4);
    EXPECT_EQ(log[0].connection, 1);
    EXPECT_EQ(log[0].unit.verb, "setkey");
    EXPECT_EQ(log[0].unit.zone, 0);
    EXPECT_EQ(log[0].unit.keyId, 203);
    EXPECT_EQ(log[0].unit.value, hex("0C"));
    EXPECT_EQ(log[0].unit.raw, setDensity12);
    EXPECT_EQ(log[1].connection, 1);
    EXPECT_EQ(log[1].unit.words, (QList<QByteArray>{"speed", "6"}));
    // Connections are numbered from 1 in order of arrival; each exchange() adds one.
    EXPECT_EQ(log[2].connection, 2);
    EXPECT_EQ(log[3].connection, 3);
    // Less or equal, since both commands may fall within the same millisecond.
    EXPECT_LE(log[0].atMs, log[3].atMs);
}

TEST_F(SimServer, ReadsBackTextKeysPaddedToTheSizeAskedForAndNumbersAtTheirSize)
{
    printer.setKey(1, {sim::ValueKind::Text, "SN42"});
    // Key 1 with size 20 hex, which is 32 bytes.
    const QByteArray getSerial = sim::commandPrefix() + "getkey\r\n" + hex("01 01 00 20");
    // One byte more than expected is asked for, to catch an answer longer than 32: 4 characters
    // and 28 zeros.
    EXPECT_EQ(exchange(getSerial, 33), QByteArray("SN42") + QByteArray(28, '\0'));
    // A printer that sends only the text's own bytes.
    printer.withKeys([](sim::KeyStore& keys) { keys.padTexts = false; });
    EXPECT_EQ(exchange(getSerial, 32), "SN42");
    // FD 00 is key 253, asked for as four bytes. The number 203 is CB hex, so it comes low byte
    // first as CB 00 00 00.
    const QByteArray getDpiAsFour = sim::commandPrefix() + "getkey\r\n" + hex("01 FD 00 04");
    EXPECT_EQ(exchange(getDpiAsFour, 4), hex("CB 00 00 00"));
}

TEST_F(SimServer, StaysSilentForUnknownWordsAndKeys)
{
    // An empty result means that no byte came before the read gave up after 300 ms of quiet.
    EXPECT_EQ(exchange(getval("no_such_word"), 1), QByteArray());
    EXPECT_EQ(exchange(sim::commandPrefix() + "getkey\r\n" + hex("01 39 30 01"), 1), QByteArray());
}

TEST_F(SimServer, RecordsRawBytesOutsideCommands)
{
    {
        Client c;
        ASSERT_EQ(c.connectTo(printer.port()), 0);
        // The explicit length 4 keeps the zero byte, at which a plain C string would end. One send
        // carries raw bytes, a command and an unfinished rest.
        c.send(QByteArray("^XA\x00", 4) + getval("dpi") + "tail");
        EXPECT_EQ(c.read(3), "203");
    }
    // The rest gets no answer to wait for, so the test closes the connection and then waits until
    // the log has three entries.
    ASSERT_TRUE(printer.waitForLog(3, 2000));
    const QList<sim::LoggedUnit> log = printer.log();
    ASSERT_EQ(log.size(), 3);
    EXPECT_EQ(log[0].unit.kind, UnitKind::Raw);
    EXPECT_EQ(log[0].unit.raw, QByteArray("^XA\x00", 4));
    EXPECT_EQ(log[1].unit.kind, UnitKind::Text);
    EXPECT_EQ(log[2].unit.kind, UnitKind::Raw);
    EXPECT_EQ(log[2].unit.raw, "tail");
}

TEST_F(SimServer, ShapesAnswersByFaultSwitch)
{
    struct Case {
        const char* name;
        Faults faults;
        QByteArray expected;
    };
    Faults shortReply;
    shortReply.shortReplyBytes = 1;
    Faults nulOnly;
    nulOnly.nulOnly = true;
    Faults unsolicited;
    unsolicited.unsolicited = "ZZ";
    Faults silent;
    silent.silent = true;
    // The normal answer to this query is "203", so each row shows how one switch alters those
    // three bytes.
    const Case cases[] = {
        {"short", shortReply, "2"},
        {"NUL only", nulOnly, QByteArray(3, '\0')},
        {"unsolicited bytes first", unsolicited, "ZZ203"},
        {"silent", silent, QByteArray()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        printer.setFaults(c.faults);
        // Ten is more than the longest expected answer, "ZZ203", so surplus bytes would show up.
        EXPECT_EQ(exchange(getval("dpi"), 10), c.expected);
    }
}

TEST_F(SimServer, DelaysAndSplitsAnswers)
{
    Faults f;
    f.replyDelayMs = 150;
    // The first byte is due after 150 ms and the other two 200 ms later, hence the 350 ms checked
    // at the end.
    f.splitAt = 1;
    f.splitGapMs = 200;
    printer.setFaults(f);
    Client c;
    ASSERT_EQ(c.connectTo(printer.port()), 0);
    QElapsedTimer t;
    // Started before the send, so the measured time cannot come out shorter than the simulator's
    // delay.
    t.start();
    c.send(getval("dpi"));
    EXPECT_EQ(c.read(1, 1000), "2");
    EXPECT_GE(t.elapsed(), 150);
    EXPECT_EQ(c.read(2, 50), QByteArray());  // the gap: nothing more yet
    EXPECT_EQ(c.read(2, 1000), "03");
    EXPECT_GE(t.elapsed(), 350);
}

TEST_F(SimServer, RefusesConnectionsWhileNotListeningAndAcceptsAgainAfterwards)
{
    Faults f;
    f.connect = ConnectMode::Refuse;
    printer.setFaults(f);
    // The test waits for the listening state to change after setFaults(); connecting at once could
    // still reach the open socket.
    ASSERT_TRUE(printer.waitListening(false, 1000));
    Client refused;
    EXPECT_EQ(refused.connectTo(printer.port()), ECONNREFUSED);
    printer.setFaults(Faults{});
    ASSERT_TRUE(printer.waitListening(true, 1000));
    EXPECT_EQ(exchange(getval("dpi"), 3), "203");
}

TEST_F(SimServer, ClosesAtAccept)
{
    Faults f;
    f.connect = ConnectMode::CloseAtAccept;
    printer.setFaults(f);
    Client c;
    ASSERT_EQ(c.connectTo(printer.port()), 0);  // the kernel completes the handshake before accept
    EXPECT_TRUE(c.seesClose(2000));
    EXPECT_EQ(printer.connectionsAccepted(), 1);
    EXPECT_TRUE(printer.commands().isEmpty());
}

TEST_F(SimServer, DropsTheConnectionAfterACommand)
{
    Faults f;
    f.dropAfterCommand = true;
    printer.setFaults(f);
    Client c;
    ASSERT_EQ(c.connectTo(printer.port()), 0);
    c.send(getval("dpi"));
    EXPECT_TRUE(c.seesClose(2000));
    // The command is logged although its connection was dropped. Whether an answer came first is
    // not checked, as seesClose() discards data.
    EXPECT_EQ(printer.commands().size(), 1);
}

TEST_F(SimServer, StreamsWithoutEndUntilThePeerCloses)
{
    Faults f;
    f.endlessStream = true;
    printer.setFaults(f);
    {
        Client c;
        ASSERT_EQ(c.connectTo(printer.port()), 0);
        c.send(getval("dpi"));
        // 20000 bytes exceed the 4096-byte buffer, so this takes at least five receives and shows
        // that the stream goes on.
        EXPECT_EQ(c.read(20000, 1000).size(), 20000);
        EXPECT_FALSE(c.closedByPeer());
    }
    // Closing the client must end the stream; only then are the faults cleared and normal service
    // tried again.
    EXPECT_TRUE(printer.waitIdle(3000));
    printer.setFaults(Faults{});
    EXPECT_EQ(exchange(getval("dpi"), 3), "203");
}

TEST_F(SimServer, StopsPromptlyWhileAConnectionIsOpen)
{
    Client c;
    ASSERT_EQ(c.connectTo(printer.port()), 0);
    c.send(getval("dpi"));
    EXPECT_EQ(c.read(3), "203");
    QElapsedTimer t;
    t.start();
    // The client is still connected and idle here. TearDown() calls stop() once more, so stop()
    // has to accept a repeated call.
    printer.stop();
    EXPECT_LT(t.elapsed(), 1000);
    EXPECT_TRUE(c.seesClose(1000));
}
