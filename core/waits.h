// The one wait function every mandated pause goes through, with a scale tests can set.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

namespace core {

// Scale applied to every wait (1.0 in the program; tests may set 0 to make waits instant).
void setWaitScale(double scale);
double waitScale();

// Waits at least `ms` milliseconds (times the scale) in steps of 50 ms. On the UI thread pending
// events are processed between steps, except user input, so windows repaint but no new action starts;
// on other threads it only sleeps.
void waitMs(std::uint32_t ms);

// While a scope lives on a thread, a wait of that thread ends early once `flag` is set (checked every
// step): a worker that was asked to stop does not sit out a pause. Other threads are not affected.
class WaitCancelScope {
public:
    explicit WaitCancelScope(const std::atomic<bool>* flag);
    ~WaitCancelScope();
    WaitCancelScope(const WaitCancelScope&) = delete;
    WaitCancelScope& operator=(const WaitCancelScope&) = delete;

private:
    const std::atomic<bool>* previous_;
};

// On the UI thread: drops the user input (mouse, keys, wheel, touch, tablet) that arrived while the thread
// was busy. The waits above leave user input queued; delivered after the busy time it would replay clicks
// and keys the user made on a window that could not take them. Everything else queued is handled as usual.
// Does nothing on other threads.
void dropQueuedUserInput();

// Tests may record every requested wait (the unscaled milliseconds), e.g. to check the wait chosen
// per port kind. Pass an empty function to stop recording. The recorder runs on the waiting thread.
void setWaitRecorder(std::function<void(std::uint32_t ms)> recorder);

// Milliseconds since an arbitrary start, as a 32-bit tick count that wraps.
std::uint32_t tickCount();
// current - start; when current < start, (current - start - 1) modulo 2^32.
std::uint32_t tickDiff(std::uint32_t start, std::uint32_t current);

}  // namespace core
