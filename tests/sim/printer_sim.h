// Printer simulator: a TCP listener on 127.0.0.1 that answers like a label printer, with fault switches.
#pragma once

#include "sim_firmware.h"
#include "sim_fontlib.h"
#include "sim_parser.h"
#include "sim_screen.h"
#include "sim_store.h"
#include "sim_transfer.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace sim {

// One decoded unit as the simulator received it.
struct LoggedUnit {
    Unit unit;
    int connection = 0;  // 1 for the first accepted connection, counting on across the run
    qint64 atMs = 0;     // milliseconds since the simulator started
};

enum class ConnectMode {
    Accept,         // normal printer
    Refuse,         // not listening: a connect is refused
    CloseAtAccept,  // accepts, then resets the connection at once
};

// Fault switches; they hold until changed. Sizes in bytes, times in milliseconds.
struct Faults {
    bool silent = false;          // decode and log commands, never answer
    int replyDelayMs = 0;         // wait before each answer
    int shortReplyBytes = -1;     // >= 0: send at most this many bytes of each answer
    int splitAt = -1;             // > 0: send the first splitAt bytes, wait splitGapMs, then the rest
    int splitGapMs = 0;
    bool nulOnly = false;         // every byte of an answer replaced by 00 (length kept)
    QByteArray unsolicited;       // sent just before each answer
    bool endlessStream = false;   // after any command, send bytes without end until the peer closes
    bool dropAfterCommand = false;  // close the connection after receiving a command, without answer
    int dropAfterBytes = -1;      // >= 0: send at most this many bytes of an answer, then close the connection
    bool echo = false;            // send every received byte back as it arrives (commands are answered too)
    ConnectMode connect = ConnectMode::Accept;
};

// How the printer paces its getval text replies (not the replies of transfers). The models of the group
// ",qR355 Plus,qR5Y,MV580," send each reply in two pieces, the second half pieceGapMs after the first;
// every other model sends it whole. A fault split (Faults::splitAt) takes precedence.
struct ReplyPacing {
    bool twoPieces = false;
    int pieceGapMs = 20;
};

// Serves one connection at a time (a printer has one host); the store lives across connections.
// Every accessor is thread-safe.
class PrinterSimulator {
public:
    PrinterSimulator(const QString& model, int generation);
    ~PrinterSimulator();
    PrinterSimulator(const PrinterSimulator&) = delete;
    PrinterSimulator& operator=(const PrinterSimulator&) = delete;

    // Listens on 127.0.0.1:port (0 picks a free port) and starts serving. False when the port
    // cannot be bound.
    bool start(std::uint16_t port = 0);
    void stop();
    std::uint16_t port() const { return port_.load(); }
    // "NET,127.0.0.1,<port>"
    QString portString() const;

    void setFaults(const Faults& faults);
    Faults faults() const;
    // Pacing of the getval replies; the model's own by default (see ReplyPacing).
    void setPacing(const ReplyPacing& pacing);
    ReplyPacing pacing() const;

    // Called on the simulator's thread for every unit, after it is logged. Set before start().
    void setObserver(std::function<void(const LoggedUnit&)> observer);

    QList<LoggedUnit> log() const;
    // Only the commands (text and key units).
    QList<LoggedUnit> commands() const;
    void clearLog();
    // Waits until the log holds at least `count` units; false after timeoutMs.
    bool waitForLog(int count, int timeoutMs) const;
    // Waits until at least `count` commands are logged; false after timeoutMs.
    bool waitForCommands(int count, int timeoutMs) const;
    // Connections accepted so far (including those closed at accept).
    int connectionsAccepted() const;
    // Waits until no connection is being served; false after timeoutMs.
    bool waitIdle(int timeoutMs) const;
    // Waits until the listener is up (true) or down (false), as ConnectMode asks; false after timeoutMs.
    bool waitListening(bool listening, int timeoutMs) const;

    std::optional<QByteArray> word(const QByteArray& name) const;
    void setWord(const QByteArray& name, const QByteArray& value);
    std::optional<KeyValue> key(std::uint16_t id) const;
    void setKey(std::uint16_t id, const KeyValue& value);
    // Runs `action` on the numbered-parameter store under the simulator's lock: key faults, two-pass
    // replies, pending and saved values, zone events (sim_keys.h). Keep it short; do not call back.
    void withKeys(const std::function<void(KeyStore&)>& action);
    // Runs `action` on the file transfers under the simulator's lock: transfer faults, received files
    // (sim_transfer.h). Keep it short; do not call back.
    void withTransfers(const std::function<void(TransferReceiver&)>& action);
    // Runs `action` on the store under the simulator's lock: stored-file lists, refused deletes, recorded
    // prints (sim_stored_files.h). Keep it short; do not call back.
    void withStore(const std::function<void(ModelStore&)>& action);
    // Runs `action` on the firmware transfers under the simulator's lock: firmware faults, received
    // images (sim_firmware.h). Keep it short; do not call back.
    void withFirmware(const std::function<void(FirmwareReceiver&)>& action);
    // Runs `action` on the font-library and screen transfers under the simulator's lock (sim_fontlib.h,
    // sim_screen.h). Keep it short; do not call back.
    void withFontLib(const std::function<void(FontLibReceiver&)>& action);
    void withScreen(const std::function<void(ScreenReceiver&)>& action);

private:
    void run();
    bool ensureListening(bool wanted);
    void serve(int fd, int connection);
    // False when the connection must end.
    bool answer(int fd, const Unit& unit);
    bool sendAll(int fd, const QByteArray& bytes);
    void streamEndlessly(int fd);
    // Sends a topic handler's pieces with their pauses; false when the connection must end.
    bool sendScript(int fd, const ScriptedReply& script, const Faults& faults);
    // Sleeps up to ms, in small steps; false when stopping.
    bool pause(int ms);
    void record(const Unit& unit, int connection);

    mutable std::mutex mutex_;  // guards store_, faults_, log_, connections_, serving_, listening_
    mutable std::condition_variable changed_;
    ModelStore store_;
    TransferReceiver transfers_;
    FirmwareReceiver firmware_;
    FontLibReceiver fontLib_;
    ScreenReceiver screen_;
    Faults faults_;
    ReplyPacing pacing_;
    QList<LoggedUnit> log_;
    int connections_ = 0;
    bool serving_ = false;
    bool listening_ = false;
    std::function<void(const LoggedUnit&)> observer_;

    std::atomic<bool> stopping_{false};
    std::atomic<std::uint16_t> port_{0};
    int listenFd_ = -1;  // owned by the server thread once started
    std::thread thread_;
    qint64 startedAtMs_ = 0;
};

// Hex dump "1B 1C 26 ..." of bytes, for logs and test messages.
QString hexBytes(const QByteArray& bytes);
// One readable line describing a logged unit.
QString describe(const LoggedUnit& logged);

}  // namespace sim
