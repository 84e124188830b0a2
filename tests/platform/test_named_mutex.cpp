// Checks that a named mutex excludes other threads and other processes, and releases properly.
#include "platform/named_mutex.h"
#include "platform_test_util.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <atomic>
#include <thread>
#include <vector>

using platform::NamedMutex;
using platform::NamedMutexLocker;

namespace {

// The tests hold a mutex on the test's own thread and probe it from a second thread or a forked
// child, which report whether they could take it. Objects opened with the same name must act as
// one lock, whichever thread or process uses them. Later tests cover repeated locking by the
// owner, timed waits, the scope guard, contention between four threads, and the mapping from names
// to lock files.
class NamedMutexTest : public ::testing::Test {
protected:
    // Each test gets its own lock folder, so runs in parallel never share a lock file.
    QTemporaryDir dir_;
    // Reads dir_.path(), so it has to be declared after dir_.
    platform_test::EnvScope runtime_{"XDG_RUNTIME_DIR", QFile::encodeName(dir_.path())};
    const QString name_ = QStringLiteral("LOG_Mutex_0123456789ABCDEF0123456789ABCDEF");
};

// The probe needs a thread of its own, because the owner may lock again and would succeed on the
// calling thread. It unlocks on the thread that locked, since an unlock from elsewhere is ignored.
// The join makes the plain bool ready to read.
bool lockedFromOtherThread(NamedMutex& mutex, int timeoutMs)
{
    bool got = false;
    std::thread t([&] {
        got = mutex.tryLock(timeoutMs);
        if (got)
            mutex.unlock();
    });
    t.join();
    return got;
}

// Forks a child that opens the mutex by name and tries to take it; true when the child got it.
bool lockedFromChildProcess(const QString& name, int timeoutMs)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The child opens its own object by name instead of using one copied by the fork. Leaving
        // through _exit skips destructors and exit handlers, so the child does not run the test
        // program's cleanup.
        NamedMutex child(name);
        ::_exit(child.tryLock(timeoutMs) ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child ended by a signal counts as not having got the lock.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(NamedMutexTest, OpeningExistingOrNewBothSucceed)
{
    NamedMutex first(name_);
    ASSERT_TRUE(first.isValid()) << first.errorText().toStdString();
    // The lock file exists once the object is built, before the first lock.
    EXPECT_TRUE(QFileInfo::exists(first.filePath()));
    EXPECT_TRUE(first.filePath().startsWith(dir_.path()));
    NamedMutex second(name_);
    EXPECT_TRUE(second.isValid());
    EXPECT_EQ(second.filePath(), first.filePath());
}

TEST_F(NamedMutexTest, ExcludesASecondThread)
{
    NamedMutex mine(name_);
    NamedMutex other(name_);
    ASSERT_TRUE(mine.lock());
    EXPECT_FALSE(lockedFromOtherThread(other, 50));
    EXPECT_FALSE(lockedFromOtherThread(mine, 50));  // same object, other thread
    mine.unlock();
    EXPECT_TRUE(lockedFromOtherThread(other, 0));
    EXPECT_TRUE(lockedFromOtherThread(mine, 0));
}

TEST_F(NamedMutexTest, ExcludesAnotherProcess)
{
    NamedMutex mine(name_);
    ASSERT_TRUE(mine.lock());
    EXPECT_FALSE(lockedFromChildProcess(name_, 100));
    mine.unlock();
    EXPECT_TRUE(lockedFromChildProcess(name_, 1000));
}

TEST_F(NamedMutexTest, OwnerMayLockAgainAndMustUnlockAsOften)
{
    NamedMutex mine(name_);
    ASSERT_TRUE(mine.lock());
    ASSERT_TRUE(mine.tryLock(0));
    // Two locks less one unlock leave one hold, so both probes must still fail; the next unlock
    // releases the mutex.
    mine.unlock();
    EXPECT_FALSE(lockedFromOtherThread(mine, 20));
    EXPECT_FALSE(lockedFromChildProcess(name_, 20));
    mine.unlock();
    EXPECT_TRUE(lockedFromOtherThread(mine, 0));
}

TEST_F(NamedMutexTest, UnlockFromAnotherThreadIsIgnored)
{
    NamedMutex mine(name_);
    ASSERT_TRUE(mine.lock());
    // The join ensures the foreign unlock has finished before the child probes.
    std::thread([&] { mine.unlock(); }).join();
    EXPECT_FALSE(lockedFromChildProcess(name_, 20));
    mine.unlock();
    EXPECT_TRUE(lockedFromChildProcess(name_, 1000));
}

TEST_F(NamedMutexTest, TimedWaitGetsTheLockWhenReleasedInTime)
{
    NamedMutex holderSide(name_);
    NamedMutex waiterSide(name_);
    std::atomic<bool> held{false};
    std::thread holder([&] {
        holderSide.lock();
        held = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        holderSide.unlock();
    });
    // Without this wait, tryLock(0) could run before the holder has the lock and succeed.
    while (!held)
        std::this_thread::yield();
    EXPECT_FALSE(waiterSide.tryLock(0));
    // The holder sleeps 100 ms before unlocking, so the 5000 ms limit leaves ample room; the call
    // need not use all of it.
    EXPECT_TRUE(waiterSide.tryLock(5000));
    waiterSide.unlock();
    holder.join();
}

TEST_F(NamedMutexTest, GuardReleasesAtScopeEnd)
{
    NamedMutex mine(name_);
    {
        NamedMutexLocker guard(mine);
        EXPECT_TRUE(guard.owns());
        EXPECT_FALSE(lockedFromChildProcess(name_, 20));
    }
    EXPECT_TRUE(lockedFromChildProcess(name_, 1000));
}

TEST_F(NamedMutexTest, CriticalSectionsNeverOverlap)
{
    std::atomic<int> inside{0};
    std::atomic<bool> overlap{false};
    // Deliberately not atomic: the mutex alone protects it, so overlapping increments could be
    // lost and leave the total below 4 * 200 = 800.
    int counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            // One object per thread, so exclusion has to come from the shared name and not from a
            // shared object.
            NamedMutex m(name_);
            for (int i = 0; i < 200; ++i) {
                NamedMutexLocker guard(m);
                // fetch_add returns the count before the addition: 0 when alone, 1 or more when
                // another thread is still inside.
                if (inside.fetch_add(1) != 0)
                    overlap = true;
                ++counter;
                inside.fetch_sub(1);
            }
        });
    }
    for (auto& t : threads)
        t.join();
    EXPECT_FALSE(overlap);
    EXPECT_EQ(counter, 800);
}

TEST_F(NamedMutexTest, NamesBecomeSafeDistinctFileNames)
{
    const QString plain = NamedMutex::lockFilePath(QStringLiteral("CED_Mutex_ABC"));
    EXPECT_TRUE(plain.endsWith(QStringLiteral("-CED_Mutex_ABC.lock"))) << plain.toStdString();
    // Merely replacing the separators with underscores would turn this name into Global_a_b, and
    // two unrelated mutexes would then share a file.
    const QString slashes = NamedMutex::lockFilePath(QStringLiteral("Global\\a/b"));
    const QString underscores = NamedMutex::lockFilePath(QStringLiteral("Global_a_b"));
    EXPECT_NE(slashes, underscores);
    EXPECT_EQ(QFileInfo(slashes).path(), dir_.path());
    EXPECT_FALSE(QFileInfo(slashes).fileName().contains(u'/'));
    // The parent steps in the name must not lead out of the lock folder.
    const QString dots = NamedMutex::lockFilePath(QStringLiteral("../../etc/x"));
    EXPECT_EQ(QFileInfo(dots).path(), dir_.path());
    // Common file systems limit a file name to 255 bytes, so a name of 5000 characters has to be
    // shortened.
    const QString longName = NamedMutex::lockFilePath(QString(5000, u'x'));
    EXPECT_LT(QFileInfo(longName).fileName().size(), 255);
}

}  // namespace
