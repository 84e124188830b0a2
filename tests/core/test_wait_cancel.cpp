// The wait function's cancel scope: a worker asked to stop does not sit out a mandated pause.
#include "core/waits.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace
{

using namespace std::chrono_literals;

// A wait of ten minutes can only end early through the scope's flag (a broken cancel hangs the test until
// its time-out).
TEST(WaitCancelScope, AWaitOnTheScopesThreadEndsOnceItsFlagIsSet)
{
    core::setWaitScale(1.0);
    std::atomic<bool> flag{false};
    std::atomic<bool> waiting{false};
    std::atomic<bool> ended{false};
    std::thread worker([&] {
        const core::WaitCancelScope scope(&flag);
        waiting = true;
        core::waitMs(600000);
        ended = true;
    });
    while (!waiting)
        std::this_thread::sleep_for(1ms);
    std::this_thread::sleep_for(60ms);
    EXPECT_FALSE(ended.load()) << "the wait ended before it was cancelled";
    flag = true;
    worker.join();
    EXPECT_TRUE(ended.load());
}

TEST(WaitCancelScope, AFlagSetBeforeTheWaitEndsItAtOnceAndTheScopeEndsWithItsThread)
{
    core::setWaitScale(1.0);
    std::atomic<bool> flag{true};
    {
        const core::WaitCancelScope scope(&flag);
        core::waitMs(600000);
    }
    // Outside the scope the same thread waits its whole time again (a short one here).
    const auto t0 = std::chrono::steady_clock::now();
    core::waitMs(60);
    EXPECT_GE(std::chrono::steady_clock::now() - t0, 60ms);
}

} // namespace
