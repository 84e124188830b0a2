// The one wait function every mandated pause goes through, with a scale tests can set.
#include "core/waits.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QObject>
#include <QThread>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace core {
namespace {
std::atomic<double> g_scale{1.0};
std::mutex g_recorderMutex;
std::function<void(std::uint32_t)> g_recorder;
}  // namespace

void setWaitRecorder(std::function<void(std::uint32_t ms)> recorder)
{
    std::lock_guard<std::mutex> lock(g_recorderMutex);
    g_recorder = std::move(recorder);
}

void setWaitScale(double scale) { g_scale.store(scale < 0 ? 0 : scale); }
double waitScale() { return g_scale.load(); }

std::uint32_t tickCount()
{
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return static_cast<std::uint32_t>(timer.elapsed());
}

std::uint32_t tickDiff(std::uint32_t start, std::uint32_t current)
{
    if (current >= start)
        return current - start;
    return current - start - 1u;  // wraps modulo 2^32
}

namespace
{
// The flag of this thread's WaitCancelScope; null when none.
thread_local const std::atomic<bool>* t_waitCancel = nullptr;

bool waitCancelled()
{
    return t_waitCancel != nullptr && t_waitCancel->load();
}
} // namespace

WaitCancelScope::WaitCancelScope(const std::atomic<bool>* flag) : previous_(t_waitCancel)
{
    t_waitCancel = flag;
}

WaitCancelScope::~WaitCancelScope()
{
    t_waitCancel = previous_;
}

void waitMs(std::uint32_t ms)
{
    {
        std::function<void(std::uint32_t)> recorder;
        {
            std::lock_guard<std::mutex> lock(g_recorderMutex);
            recorder = g_recorder;
        }
        if (recorder)
            recorder(ms);
    }
    const double scale = g_scale.load();
    const auto total = static_cast<std::int64_t>(static_cast<double>(ms) * scale);
    if (total <= 0 && scale == 0.0)
        return;
    const bool uiThread = QCoreApplication::instance() != nullptr &&
                          QThread::currentThread() == QCoreApplication::instance()->thread();
    QElapsedTimer timer;
    timer.start();
    // What is already queued (a window's layout and paint requests) is handled inside the wait, not
    // after it, so that it does not lengthen the wait.
    if (uiThread)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // Keep each wait a minimum: loop until strictly more than `total` milliseconds have passed.
    constexpr std::int64_t kSliceNs = 50'000'000;
    const std::int64_t totalNs = total * 1'000'000;
    while (timer.nsecsElapsed() <= totalNs) {
        if (waitCancelled())
            return;
        const std::int64_t left = totalNs - timer.nsecsElapsed() + 1;
        std::this_thread::sleep_for(std::chrono::nanoseconds(left < kSliceNs ? left : kSliceNs));
        if (uiThread)
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}

namespace {

bool isUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::NonClientAreaMouseMove:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
        return true;
    default:
        return false;
    }
}

class UserInputSwallower : public QObject {
protected:
    // Only the input of the pass itself: a window that runs its own event loop meanwhile (a message box a
    // worker asked for, which waited in the queue) takes its input as usual, else it could never be answered.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        return (isUserInput(event->type()) && QThread::currentThread()->loopLevel() == loopLevel_)
            || QObject::eventFilter(watched, event);
    }

private:
    const int loopLevel_ = QThread::currentThread()->loopLevel();
};

}  // namespace

void dropQueuedUserInput()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr || QThread::currentThread() != app->thread())
        return;
    UserInputSwallower swallower;
    app->installEventFilter(&swallower);
    // The queued input is delivered now, to the filter. The window system's source of events may not look
    // at input it held back until it is woken; it is, before each of two passes (the second for input the
    // first read from the window system only at its end).
    for (int pass = 0; pass < 2; ++pass) {
        if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
            dispatcher->wakeUp();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    app->removeEventFilter(&swallower);
}

}  // namespace core
