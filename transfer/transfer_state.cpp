// Shared state of the timer-driven downloads, the one-transfer claim, and the printer's free memory.
#include "transfer/transfer_state.h"

#include <QLoggingCategory>

#include <mutex>
#include <utility>

// An atomic flag decides which download may use the single state object, and a movable claim
// carries that right until it is released or destroyed. The owner's name sits beside the flag
// under its own mutex. The free-memory figure is a separate atomic that needs no claim.
Q_LOGGING_CATEGORY(lcTransferState, "transfer.state")

FreeCapacityValue FreeCapacity;

namespace
{

std::atomic<bool> g_claimed{false};
std::mutex g_ownerLock; // guards g_owner
QString g_owner;
DownTransferState g_state;

} // namespace

std::optional<DownTransferClaim> DownTransferClaim::tryClaim(const char* owner)
{
    bool expected = false;
    // Test and set happen in one step, so two threads calling together cannot both win.
    if (!g_claimed.compare_exchange_strong(expected, true)) {
        qCInfo(lcTransferState) << owner << "refused: a transfer of" << DownTransferOwner() << "is running";
        return std::nullopt;
    }
    {
        const std::lock_guard<std::mutex> lock(g_ownerLock);
        g_owner = QString::fromUtf8(owner);
    }
    DownTransferClaim claim;
    claim.held_ = true;
    return claim;
}

DownTransferClaim::DownTransferClaim(DownTransferClaim&& other) noexcept
    : held_(std::exchange(other.held_, false))
{
}

DownTransferClaim& DownTransferClaim::operator=(DownTransferClaim&& other) noexcept
{
    if (this != &other) {
        // Without this, overwriting a held claim with an empty one would leave the flag set and
        // block later transfers.
        release();
        held_ = std::exchange(other.held_, false);
    }
    return *this;
}

DownTransferClaim::~DownTransferClaim()
{
    release();
}

DownTransferState& DownTransferClaim::state()
{
    Q_ASSERT(held_);
    return g_state;
}

void DownTransferClaim::release()
{
    if (!held_)
        return;
    held_ = false;
    {
        const std::lock_guard<std::mutex> lock(g_ownerLock);
        g_owner.clear();
    }
    // Cleared last: once the flag drops, a new owner may write its name, which a later clear would
    // wipe.
    g_claimed.store(false);
}

bool DownTransferRunning()
{
    return g_claimed.load();
}

QString DownTransferOwner()
{
    const std::lock_guard<std::mutex> lock(g_ownerLock);
    return g_owner;
}

std::optional<std::int64_t> FreeCapacityValue::value() const
{
    const std::int64_t v = bytes_.load();
    if (v < 0)
        return std::nullopt;
    return v;
}

void FreeCapacityValue::set(std::optional<std::int64_t> bytes)
{
    // Zero stays a known value, while -5 is stored as -1 and reads back as nullopt.
    bytes_.store(bytes && *bytes >= 0 ? *bytes : -1);
}

void ResetDownTransferState()
{
    FreeCapacity.set(std::nullopt);
    if (auto claim = DownTransferClaim::tryClaim("reset")) {
        claim->state() = DownTransferState{};
        claim->release();
    }
}
