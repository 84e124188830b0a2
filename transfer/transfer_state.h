// Shared state of the timer-driven downloads, the one-transfer claim, and the printer's free memory.
#pragma once

#include <QByteArray>
#include <QString>
#include <atomic>
#include <cstdint>
#include <optional>

// What one download keeps between the ticks of its timer. Every download host (files and fonts of the
// main window, the key, font and automatic-template frames, the screen form, the firmware thread) uses
// this one set of values, so only one of them may run at a time: the values are reachable only through
// a held DownTransferClaim.
struct DownTransferState {
    QByteArray DownFileData;         // the whole file, read once at the start
    std::int32_t DownFileSize = 0;   // bytes
    std::int32_t DownBlockSize = 0;  // data bytes per block or packet
    std::int32_t DownBlockKB = 0;    // progress units per block
    std::int32_t DownBlocksSent = 0; // blocks sent so far; also the number of the next block
    std::int32_t DownOffset = 0;     // file offset of the next block's data, bytes
    std::int32_t DownBlockCount = 0; // DownFileSize / DownBlockSize rounded up
    QString DownProgressFmt;         // progress template holding "{0}" (done) and "{1}" (total)
    QString DownPrinterFileName;     // the name under which the file is stored on the printer
};

// The right to use DownTransferState. At most one claim is held in the whole process at any time; a
// second tryClaim, from any thread, gets nothing and must not touch the port or the state. The claim is
// released by release() or when its holder is destroyed. Movable, not copyable.
class DownTransferClaim
{
public:
    // A claim for `owner` (a short name for the log, e.g. "file download"), or nullopt while another
    // claim is held.
    static std::optional<DownTransferClaim> tryClaim(const char* owner);

    DownTransferClaim(DownTransferClaim&& other) noexcept;
    DownTransferClaim& operator=(DownTransferClaim&& other) noexcept;
    DownTransferClaim(const DownTransferClaim&) = delete;
    DownTransferClaim& operator=(const DownTransferClaim&) = delete;
    ~DownTransferClaim();

    bool held() const { return held_; }
    // The shared values; only while held().
    DownTransferState& state();
    // Gives the claim back (nothing happens when it is not held). The values stay as they are; the next
    // holder sets what it needs.
    void release();

private:
    DownTransferClaim() = default;
    bool held_ = false;
};

// True while some transfer holds the claim. Code that would use the port between two ticks (a page's
// space query, a start-up connection) checks this first.
bool DownTransferRunning();
// The owner name of the held claim, empty when none is held.
QString DownTransferOwner();

// Free printer memory as the last capacity query left it, in bytes; "unknown" when no query succeeded
// yet or the last one failed, and then no size check is made against it. Thread-safe.
class FreeCapacityValue
{
public:
    std::optional<std::int64_t> value() const;
    bool known() const { return bytes_.load() >= 0; }
    // A negative value or nullopt makes it unknown.
    void set(std::optional<std::int64_t> bytes);
    FreeCapacityValue& operator=(std::optional<std::int64_t> bytes)
    {
        set(bytes);
        return *this;
    }

private:
    std::atomic<std::int64_t> bytes_{-1}; // -1: unknown
};
extern FreeCapacityValue FreeCapacity;

// Restores the starting values (no claim held, FreeCapacity unknown, state emptied): tests only. Does
// nothing to the state while a claim is held.
void ResetDownTransferState();
