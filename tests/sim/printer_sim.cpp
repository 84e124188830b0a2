// Printer simulator: a TCP listener on 127.0.0.1 that answers like a label printer, with fault switches.
#include "printer_sim.h"
#include "sim_frames.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <memory>

namespace sim {
namespace {

constexpr int kPollStepMs = 20;        // how often the server thread looks at the stop flag
constexpr int kEndlessChunk = 256;     // bytes per chunk of the endless stream
constexpr int kEndlessPauseMs = 2;     // between chunks of the endless stream

// Steady-clock milliseconds, so intervals cannot jump when the wall clock is set. A value means
// nothing by itself; the simulator subtracts startedAtMs_ from it.
qint64 nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A listening socket on 127.0.0.1:port, or -1.
int listenOn(std::uint16_t port, std::uint16_t* boundPort)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    // Lets the same port be bound again while closed connections on it still linger, which
    // ensureListening() relies on when it reopens the listener.
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Up to about 8 clients can complete their connect and wait in the backlog while another
    // connection is being served.
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 8) != 0) {
        ::close(fd);
        return -1;
    }
    // Reads the address back because with port 0 the kernel has chosen the number; addr still
    // holds the 0 until then.
    socklen_t len = sizeof addr;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        ::close(fd);
        return -1;
    }
    if (boundPort != nullptr)
        *boundPort = ntohs(addr.sin_port);
    return fd;
}

// Closes with a reset instead of an orderly shutdown.
void abortiveClose(int fd)
{
    // Linger switched on with a zero timeout makes close() discard unsent data and send a reset,
    // so the peer sees an error and not an end of stream.
    linger lg{};
    lg.l_onoff = 1;
    lg.l_linger = 0;
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &lg, sizeof lg);
    ::close(fd);
}

}  // namespace

QString hexBytes(const QByteArray& bytes)
{
    QString out;
    out.reserve(bytes.size() * 3);
    for (int i = 0; i < bytes.size(); ++i) {
        if (i > 0)
            out += QLatin1Char(' ');
        // The cast keeps bytes from 0x80 upwards from becoming negative numbers. Width 2 with a
        // '0' fill turns 0x0A into "0A".
        out += QStringLiteral("%1").arg(static_cast<std::uint8_t>(bytes[i]), 2, 16, QLatin1Char('0')).toUpper();
    }
    return out;
}

QString describe(const LoggedUnit& logged)
{
    const Unit& u = logged.unit;
    QString line = QStringLiteral("#%1 +%2ms %3").arg(logged.connection).arg(logged.atMs).arg(QLatin1String(unitKindName(u.kind)));
    switch (u.kind) {
    case UnitKind::Text: {
        line += QLatin1Char(' ') + QString::fromLatin1(u.verb);
        for (int i = 0; i < u.words.size(); ++i) {
            // The quoted list may be shorter than the words; a word without a flag counts as
            // unquoted.
            const bool quoted = i < u.quoted.size() && u.quoted[i];
            // The first word is set off by a space in both forms. Words a and b come out as "a,b,"
            // in list form, with the closing comma added after the loop, and as "a b" otherwise.
            line += i == 0 ? QStringLiteral(" ") : (u.listForm ? QStringLiteral(",") : QStringLiteral(" "));
            line += quoted ? QLatin1Char('"') + QString::fromLatin1(u.words[i]) + QLatin1Char('"')
                           : QString::fromLatin1(u.words[i]);
        }
        if (u.listForm)
            line += QLatin1Char(',');
        break;
    }
    case UnitKind::Key:
        line += QStringLiteral(" %1 zone %2 id %3 size %4").arg(QString::fromLatin1(u.verb)).arg(u.zone).arg(u.keyId).arg(u.size);
        if (u.verb == "setkey")
            line += QStringLiteral(" value [%1]").arg(hexBytes(u.value));
        break;
    case UnitKind::Raw:
        // The count is the full size, while the dump stops at 64 bytes to keep the line readable.
        line += QStringLiteral(" %1 bytes [%2]").arg(u.raw.size()).arg(hexBytes(u.raw.left(64)));
        break;
    case UnitKind::Malformed:
        // Both texts go into one arg() call, so a percent sign followed by a digit inside the
        // problem text is not taken for a placeholder.
        line += QStringLiteral(" (%1) [%2]").arg(QString::fromLatin1(u.problem), hexBytes(u.raw.left(64)));
        break;
    case UnitKind::Binary:
        line += QStringLiteral(" %1 %2 bytes [%3]").arg(QString::fromLatin1(u.verb)).arg(u.raw.size()).arg(hexBytes(u.raw.left(32)));
        break;
    }
    return line;
}

// The model decides the default pacing here; a later setPacing() replaces it.
PrinterSimulator::PrinterSimulator(const QString& model, int generation) : store_(model, generation)
{
    pacing_.twoPieces = isKeyOnlyModel(model);
}

// The thread must be joined before the members it uses are destroyed.
PrinterSimulator::~PrinterSimulator() { stop(); }

bool PrinterSimulator::start(std::uint16_t port)
{
    // A second start() without stop() is refused. After stop() the thread is no longer joinable,
    // so starting again works, with the store, log and connection count carried over.
    if (thread_.joinable())
        return false;
    std::uint16_t bound = 0;
    listenFd_ = listenOn(port, &bound);
    if (listenFd_ < 0)
        return false;
    port_ = bound;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        listening_ = true;
    }
    // These fields are set before the thread exists: startedAtMs_ and listenFd_ have no lock, and
    // creating the thread is what makes their values visible to it.
    stopping_ = false;
    startedAtMs_ = nowMs();
    thread_ = std::thread([this] { run(); });
    return true;
}

// Raises the flag that each loop and pause checks, then waits for the thread to leave. Must not be
// called from the observer, which runs on the very thread being joined.
void PrinterSimulator::stop()
{
    stopping_ = true;
    if (thread_.joinable())
        thread_.join();
    if (listenFd_ >= 0) {
        ::close(listenFd_);
        listenFd_ = -1;
    }
}

QString PrinterSimulator::portString() const { return QStringLiteral("NET,127.0.0.1,%1").arg(port()); }

void PrinterSimulator::setFaults(const Faults& faults)
{
    std::lock_guard<std::mutex> lock(mutex_);
    faults_ = faults;
}

Faults PrinterSimulator::faults() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return faults_;
}

void PrinterSimulator::setPacing(const ReplyPacing& pacing)
{
    std::lock_guard<std::mutex> lock(mutex_);
    pacing_ = pacing;
}

ReplyPacing PrinterSimulator::pacing() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return pacing_;
}

void PrinterSimulator::setObserver(std::function<void(const LoggedUnit&)> observer)
{
    std::lock_guard<std::mutex> lock(mutex_);
    observer_ = std::move(observer);
}

QList<LoggedUnit> PrinterSimulator::log() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return log_;
}

QList<LoggedUnit> PrinterSimulator::commands() const
{
    QList<LoggedUnit> out;
    // log() takes the lock and returns a copy, so the filtering runs unlocked. Calling this with
    // mutex_ held would deadlock.
    for (const LoggedUnit& l : log()) {
        if (l.unit.kind == UnitKind::Text || l.unit.kind == UnitKind::Key)
            out.append(l);
    }
    return out;
}

void PrinterSimulator::clearLog()
{
    // Drops the units alone; connection numbers and the time origin run on, and the wait functions
    // count from the emptied log.
    std::lock_guard<std::mutex> lock(mutex_);
    log_.clear();
}

bool PrinterSimulator::waitForLog(int count, int timeoutMs) const
{
    std::unique_lock<std::mutex> lock(mutex_);
    // The condition is tested before the first wait, so a log that is already long enough returns
    // at once, and again at the timeout, which gives the result.
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return log_.size() >= count; });
}

bool PrinterSimulator::waitForCommands(int count, int timeoutMs) const
{
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
        // Counted afresh at each wake-up. Raw, malformed and binary units wake the waiter but do
        // not add to the count.
        int n = 0;
        for (const LoggedUnit& l : log_)
            n += (l.unit.kind == UnitKind::Text || l.unit.kind == UnitKind::Key) ? 1 : 0;
        return n >= count;
    });
}

int PrinterSimulator::connectionsAccepted() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return connections_;
}

bool PrinterSimulator::waitIdle(int timeoutMs) const
{
    std::unique_lock<std::mutex> lock(mutex_);
    // Also true when no connection has been accepted yet. After a served connection it turns true
    // once the receivers have been told of the close and the socket is closed.
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return !serving_; });
}

bool PrinterSimulator::waitListening(bool listening, int timeoutMs) const
{
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return listening_ == listening; });
}

std::optional<QByteArray> PrinterSimulator::word(const QByteArray& name) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return store_.word(name);
}

void PrinterSimulator::setWord(const QByteArray& name, const QByteArray& value)
{
    std::lock_guard<std::mutex> lock(mutex_);
    store_.setWord(name, value);
}

std::optional<KeyValue> PrinterSimulator::key(std::uint16_t id) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return store_.key(id);
}

void PrinterSimulator::setKey(std::uint16_t id, const KeyValue& value)
{
    std::lock_guard<std::mutex> lock(mutex_);
    store_.setKey(id, value);
}

// The action works on the live object while the server thread, which needs the same lock to handle
// a unit, is kept out; a change therefore falls between units. The mutex is not recursive, so
// calling an accessor from the action would deadlock. The other with... functions work the same
// way.
void PrinterSimulator::withKeys(const std::function<void(KeyStore&)>& action)
{
    std::lock_guard<std::mutex> lock(mutex_);
    action(store_.keys());
}

void PrinterSimulator::withTransfers(const std::function<void(TransferReceiver&)>& action)
{
    std::lock_guard<std::mutex> lock(mutex_);
    action(transfers_);
}

void PrinterSimulator::withFirmware(const std::function<void(FirmwareReceiver&)>& action)
{
    std::lock_guard<std::mutex> lock(mutex_);
    action(firmware_);
}

void PrinterSimulator::withFontLib(const std::function<void(FontLibReceiver&)>& action)
{
    std::lock_guard<std::mutex> lock(mutex_);
    action(fontLib_);
}

void PrinterSimulator::withScreen(const std::function<void(ScreenReceiver&)>& action)
{
    std::lock_guard<std::mutex> lock(mutex_);
    action(screen_);
}

void PrinterSimulator::withStore(const std::function<void(ModelStore&)>& action)
{
    std::lock_guard<std::mutex> lock(mutex_);
    action(store_);
}

// Returns true once the time is up, at once for zero or less, and false as soon as stopping is
// seen; callers take false as the order to end the connection.
bool PrinterSimulator::pause(int ms)
{
    // A steady-clock deadline: a millisecond clock cut to whole numbers could wake up to 1 ms early.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!stopping_) {
        const auto left = until - std::chrono::steady_clock::now();
        if (left <= std::chrono::steady_clock::duration::zero())
            return true;
        // Sleeps at most one poll step at a time so that stop() is not held up by a long delay: 50
        // ms becomes about 20, 20 and 10.
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
            left, std::chrono::milliseconds(kPollStepMs)));
    }
    return false;
}

void PrinterSimulator::record(const Unit& unit, int connection)
{
    LoggedUnit logged{unit, connection, nowMs() - startedAtMs_};
    // The observer is copied under the lock and called outside it, so it may use the accessors,
    // such as log() or setFaults(). As serve() records a unit before answering it, faults set by
    // the observer already apply to that unit's answer.
    std::function<void(const LoggedUnit&)> observer;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        log_.append(logged);
        observer = observer_;
    }
    changed_.notify_all();
    if (observer)
        observer(logged);
}

// Brings the listener to the wanted state and reports the state reached. Runs on the server
// thread, which owns listenFd_ after the start.
bool PrinterSimulator::ensureListening(bool wanted)
{
    if (!wanted && listenFd_ >= 0) {
        ::close(listenFd_);  // pending connections are reset, new ones refused
        listenFd_ = -1;
    } else if (wanted && listenFd_ < 0) {
        // Reopens on the port first bound, so portString() stays valid even if start() was given
        // 0. If the bind fails, run() tries again after a poll step.
        listenFd_ = listenOn(port_.load(), nullptr);
    }
    const bool listening = listenFd_ >= 0;
    bool changed = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        changed = listening_ != listening;
        listening_ = listening;
    }
    if (changed)
        changed_.notify_all();
    return listening;
}

// Each round applies the connect mode, waits briefly for a client and serves it to the end before
// accepting another. The short poll lets a changed mode or the stop flag take effect without a
// client arriving.
void PrinterSimulator::run()
{
    while (!stopping_) {
        const ConnectMode mode = faults().connect;
        bool restarting = false;  // a firmware update notice restarts the printer
        {
            std::lock_guard<std::mutex> lock(mutex_);
            restarting = firmware_.restarting(nowMs() - startedAtMs_);
        }
        if (!ensureListening(mode != ConnectMode::Refuse && !restarting)) {
            pause(kPollStepMs);
            continue;
        }
        pollfd p{listenFd_, POLLIN, 0};
        if (::poll(&p, 1, kPollStepMs) <= 0 || (p.revents & POLLIN) == 0)
            continue;
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        int connection = 0;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Counted before the connect mode is looked at, so connections reset at accept are
            // included.
            connection = ++connections_;
            serving_ = true;
        }
        // The faults are read again because they may have changed during the poll; a switch to
        // CloseAtAccept made then still hits this connection.
        if (faults().connect == ConnectMode::CloseAtAccept)
            abortiveClose(fd);
        else
            serve(fd, connection);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            serving_ = false;
        }
        changed_.notify_all();
    }
    if (listenFd_ >= 0) {
        ::close(listenFd_);
        listenFd_ = -1;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        listening_ = false;
    }
    changed_.notify_all();
}

void PrinterSimulator::serve(int fd, int connection)
{
    // Without this, small writes could be held back and merged, and a split answer might not reach
    // the peer in separate pieces.
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // A new parser and new firmware claim state per connection keep a half-received unit from
    // running into the next connection.
    StreamParser parser;
    std::vector<BinaryClaim> claims = fontLibClaims();  // before the block frames, which share its magic
    for (BinaryClaim& claim : firmwareClaims(std::make_shared<FirmwareClaimState>()))
        claims.push_back(std::move(claim));
    for (BinaryClaim& claim : transferClaims())
        claims.push_back(std::move(claim));
    parser.setClaims(std::move(claims));
    char buffer[4096];
    bool open = true;
    while (open && !stopping_) {
        int chunk = sizeof buffer;  // a slow reader takes little at a time and pauses after it
        int readPauseMs = 0;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (firmware_.faults.readPauseMs > 0) {
                // The clamp keeps the size between 1 and the buffer size. A size of 0 would make
                // recv() return 0, which is read below as the peer having closed.
                chunk = std::clamp(firmware_.faults.readChunkBytes, 1, static_cast<int>(sizeof buffer));
                readPauseMs = firmware_.faults.readPauseMs;
            }
        }

        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, kPollStepMs);
        if (ready < 0 && errno != EINTR)
            break;
        // Covers a timeout and an interrupted poll; going round again rechecks the stop flag and
        // the read limits.
        if (ready <= 0)
            continue;
        const ssize_t n = ::recv(fd, buffer, static_cast<size_t>(chunk), 0);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN)
                continue;
            break;
        }
        // The echo leaves before the bytes are parsed, so it precedes the answers to commands
        // completed by this chunk.
        if (faults().echo && !sendAll(fd, QByteArray(buffer, static_cast<qsizetype>(n))))
            break;
        // One chunk can complete several units. Once an answer ends the connection, the remaining
        // units are still logged but no longer answered.
        for (const Unit& unit : parser.feed(buffer, static_cast<int>(n))) {
            record(unit, connection);
            if (open && !answer(fd, unit))
                open = false;
        }
        if (readPauseMs > 0 && !pause(readPauseMs))
            break;
    }
    // Units the parser yields at the end of the stream are logged without an answer.
    for (const Unit& unit : parser.finish())
        record(unit, connection);
    {
        // The receivers outlive the connection, so each is told that it ended, before run() clears
        // serving_ and wakes waitIdle().
        std::lock_guard<std::mutex> lock(mutex_);
        transfers_.connectionClosed();
        firmware_.connectionClosed();
        fontLib_.connectionClosed();
        screen_.connectionClosed();
    }
    ::close(fd);
}

// Finds the handler for a unit under the lock, then sends outside it, so pauses and slow peers do
// not block the accessors. Raw and malformed units get no answer and leave the connection open.
bool PrinterSimulator::answer(int fd, const Unit& unit)
{
    if (unit.kind != UnitKind::Text && unit.kind != UnitKind::Key && unit.kind != UnitKind::Binary)
        return true;
    // One copy serves the whole answer, so a change made during a pause does not mix two fault
    // settings.
    const Faults f = faults();
    // Comes before any handler runs, so the dropped command leaves the store and the receivers
    // unchanged.
    if (f.dropAfterCommand)
        return false;
    std::optional<QByteArray> reply;
    ReplyTiming keyTiming;  // per-parameter pause and two-pass split of a getkey answer, split of a transfer reply
    TransferReply transfer;
    ScriptedReply scripted;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The first taker wins, in the order firmware, transfers, font library, screen; what none
        // of them takes goes to the store.
        transfer = firmware_.handle(unit, store_, nowMs() - startedAtMs_);
        const bool firmwareTook = transfer.taken;
        if (!transfer.taken)
            transfer = transfers_.handle(unit, store_);
        if (!transfer.taken)
            scripted = fontLib_.handle(unit);
        // The screen receiver gets its own turn at a unit, or a follow-up call after one taken by
        // the file transfers. Units taken by the firmware skip both.
        if (!transfer.taken && !scripted.taken)
            scripted = screen_.handle(unit, store_, transfers_.files());
        else if (transfer.taken && !firmwareTook)
            screen_.afterTransferUnit(store_, transfers_.files(), transfer, scripted);
        if (scripted.taken) {
            // answered below
        } else if (transfer.taken) {
            reply = transfer.bytes;
            keyTiming = transfer.timing;
        } else {
            reply = store_.handle(unit);
            // Runs after the store has handled the unit, and its result, if there is one, replaces
            // the store's reply.
            if (std::optional<QByteArray> frames = frameAnswer(unit, store_, reply))
                reply = frames;
            if (unit.kind == UnitKind::Key && unit.verb == "getkey")
                keyTiming = store_.keys().lastTiming();
            // The second piece gets the odd byte: a 9-byte reply is split into 4 and 5. Replies
            // under 2 bytes stay whole.
            if (unit.kind == UnitKind::Text && unit.verb == "getval" && pacing_.twoPieces && reply && reply->size() >= 2) {
                keyTiming.splitAt = static_cast<int>(reply->size() / 2);
                keyTiming.splitGapMs = pacing_.pieceGapMs;
            }
        }
    }
    if (scripted.taken) {
        // Both flags can be set only after afterTransferUnit(); a drop asked for by the transfer
        // then wins and the script is not sent.
        if (transfer.taken && transfer.drop)
            return false;
        return sendScript(fd, scripted, f);
    }
    if (transfer.drop) {
        bool restarting = false;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            restarting = firmware_.restarting(nowMs() - startedAtMs_);
        }
        if (restarting)
            ensureListening(false);  // a restarting printer takes no connection, not even one already knocking
        return false;
    }
    // Tested before the reply, so even a command that has no answer starts the stream.
    if (f.endlessStream) {
        streamEndlessly(fd);
        return false;
    }
    if (f.silent || !reply)
        return true;
    QByteArray bytes = *reply;
    // The order matters: zeroing and shortening touch the reply alone, and the unsolicited bytes
    // go in front afterwards. The drop and split positions below count those bytes too. With a
    // 10-byte reply, shortReplyBytes 4 and 3 unsolicited bytes, 7 bytes are left; dropAfterBytes 5
    // then sends the 3 and the first 2 of the reply.
    if (f.nulOnly)
        bytes.fill('\0');
    if (f.shortReplyBytes >= 0)
        bytes.truncate(f.shortReplyBytes);
    bytes.prepend(f.unsolicited);
    if (f.replyDelayMs > 0 && !pause(f.replyDelayMs))
        return false;
    if (f.dropAfterBytes >= 0 && f.dropAfterBytes < bytes.size()) {
        (void)sendAll(fd, bytes.left(f.dropAfterBytes));
        return false;  // the connection ends in the middle of the answer
    }
    if (keyTiming.delayMs > 0 && !pause(keyTiming.delayMs))
        return false;
    // Returning here is what gives the fault split precedence. A position at or past the end falls
    // through to the printer's own split.
    if (f.splitAt > 0 && f.splitAt < bytes.size()) {
        return sendAll(fd, bytes.left(f.splitAt)) && pause(f.splitGapMs) && sendAll(fd, bytes.mid(f.splitAt));
    }
    // This position was worked out from the full reply. If a 10-byte reply to be split at 5 was
    // shortened to 4 bytes, it goes out whole.
    if (keyTiming.splitAt > 0 && keyTiming.splitAt < bytes.size()) {
        return sendAll(fd, bytes.left(keyTiming.splitAt)) && pause(keyTiming.splitGapMs) &&
               sendAll(fd, bytes.mid(keyTiming.splitAt));
    }
    return sendAll(fd, bytes);
}

// Sends everything or returns false on an error, a closed peer or a stop. Waiting in short polls
// keeps a peer that does not read from blocking stop().
bool PrinterSimulator::sendAll(int fd, const QByteArray& bytes)
{
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        if (stopping_)
            return false;
        pollfd p{fd, POLLOUT, 0};
        const int ready = ::poll(&p, 1, kPollStepMs);
        if (ready < 0 && errno != EINTR)
            return false;
        if (ready <= 0)
            continue;
        if ((p.revents & (POLLERR | POLLHUP)) != 0)
            return false;
        // MSG_NOSIGNAL turns a write to a closed peer into an error instead of a signal that would
        // end the process. MSG_DONTWAIT makes send() take what fits, and the loop sends the rest.
        const ssize_t n = ::send(fd, bytes.constData() + sent, static_cast<size_t>(bytes.size() - sent),
                                 MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN)
                continue;
            return false;
        }
        sent += n;
    }
    return true;
}

bool PrinterSimulator::sendScript(int fd, const ScriptedReply& script, const Faults& faults)
{
    // Of the faults passed in, silent alone matters here: it suppresses the pieces and their
    // pauses, while the script's drop still decides whether the connection ends.
    if (!faults.silent) {
        for (const ScriptPiece& piece : script.pieces) {
            if (piece.gapMs > 0 && !pause(piece.gapMs))
                return false;
            // A piece without bytes serves as a pause.
            if (!piece.bytes.isEmpty() && !sendAll(fd, piece.bytes))
                return false;
        }
    }
    return !script.drop;
}

void PrinterSimulator::streamEndlessly(int fd)
{
    const QByteArray chunk(kEndlessChunk, 'x');
    char sink[4096];
    while (!stopping_) {
        // Notice the peer closing (and drain what it sends) before each chunk.
        pollfd p{fd, POLLIN, 0};
        // The zero timeout makes this a quick look that does not slow the stream. Bytes read here
        // are thrown away and never reach the parser or the log; a recv() of 0 means the peer has
        // closed.
        if (::poll(&p, 1, 0) > 0) {
            if ((p.revents & (POLLERR | POLLHUP)) != 0)
                return;
            if ((p.revents & POLLIN) != 0 && ::recv(fd, sink, sizeof sink, MSG_DONTWAIT) == 0)
                return;
        }
        // With 256 bytes and at least 2 ms per round, the stream stays below about 128 kB per
        // second.
        if (!sendAll(fd, chunk) || !pause(kEndlessPauseMs))
            return;
    }
}

}  // namespace sim
