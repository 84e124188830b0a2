// Exchanges off the window's thread: a short one run beside the window hands whatever it throws back to the window's thread; a firmware worker ends as failed whatever its job throws.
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

TEST(FirmwareThread, AJobThatThrowsAnythingEndsAsFailedInsteadOfEndingTheProgram)
{
    for (const bool standard : {true, false}) {
        firmware::FirmwareThread thread([standard](firmware::FirmwareProgress&, const std::atomic<bool>&) -> firmware::Outcome {
            if (standard)
                throw std::runtime_error("worker broke");
            throw 42;
        });
        thread.start();
        ASSERT_TRUE(thread.wait(10000));
        EXPECT_EQ(thread.outcome(), firmware::Outcome::Failed) << (standard ? "std::exception" : "other exception");
    }
}

}  // namespace
