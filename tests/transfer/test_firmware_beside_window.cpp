// A short exchange run beside the window: it runs on a thread of its own, and whatever it throws reaches the window's thread.
#include "transfer/firmware_worker.h"

#include <QThread>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

TEST(RunBesideWindow, RunsTheJobOnAnotherThreadAndReturnsWhenItEnded)
{
    QThread* jobThread = nullptr;
    bool ended = false;
    firmware::RunBesideWindow([&] {
        jobThread = QThread::currentThread();
        QThread::msleep(50);
        ended = true;
    });
    EXPECT_TRUE(ended);
    EXPECT_NE(jobThread, nullptr);
    EXPECT_NE(jobThread, QThread::currentThread());
}

TEST(RunBesideWindow, AnErrorOfTheJobReachesTheCallerInsteadOfLookingLikeAnEmptyResult)
{
    EXPECT_THROW(firmware::RunBesideWindow([] { throw std::runtime_error("exchange broke"); }), std::runtime_error);
}

TEST(RunBesideWindow, AnExceptionOfAnyKindReachesTheCallerInsteadOfEndingTheProgram)
{
    EXPECT_THROW(firmware::RunBesideWindow([] { throw 42; }), int);
}

}  // namespace
