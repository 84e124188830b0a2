// A named lock shared by the threads of this process and by other processes of the same user.
#pragma once

#include <QString>
#include <atomic>
#include <mutex>
#include <thread>

namespace platform {

// Stand-in for a named system mutex: a recursive lock inside the process plus flock() on a lock file
// named after the mutex in $XDG_RUNTIME_DIR (else /tmp). Constructing it opens the lock file, creating
// it when missing, so opening an existing mutex and creating a new one are the same call. Like the
// system mutex, the owning thread may lock it again; each lock needs its unlock, from the same thread.
class NamedMutex {
public:
    explicit NamedMutex(const QString& name);
    ~NamedMutex();
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;

    // True when the lock file could be opened; every lock attempt fails otherwise.
    bool isValid() const { return fd_ >= 0; }
    const QString& name() const { return name_; }
    const QString& filePath() const { return filePath_; }
    // Why opening or locking failed; empty when it did not.
    QString errorText() const;

    // Waits without time limit. False only when the lock file is unusable.
    bool lock();
    // Waits up to timeoutMs milliseconds (0 = only try; negative = no limit).
    bool tryLock(int timeoutMs = 0);
    void unlock();

    // Lock file for a mutex name: characters other than letters, digits, '.', '_' and '-' become '_'
    // (with a digest of the original name appended so different names stay apart).
    static QString lockFilePath(const QString& name);

private:
    bool lockFile(int timeoutMs);

    QString name_;
    QString filePath_;
    int fd_ = -1;
    std::recursive_timed_mutex threadLock_;
    int depth_ = 0;  // how often the owning thread holds the lock; touched only by the owner
    std::atomic<std::thread::id> owner_{};
    mutable std::mutex errorMutex_;
    QString error_;
};

// Holds a NamedMutex for a scope. With a timeout it may fail to get it: check owns().
class NamedMutexLocker {
public:
    explicit NamedMutexLocker(NamedMutex& mutex, int timeoutMs = -1)
        : mutex_(mutex), owns_(timeoutMs < 0 ? mutex.lock() : mutex.tryLock(timeoutMs))
    {
    }
    ~NamedMutexLocker()
    {
        if (owns_)
            mutex_.unlock();
    }
    NamedMutexLocker(const NamedMutexLocker&) = delete;
    NamedMutexLocker& operator=(const NamedMutexLocker&) = delete;

    bool owns() const { return owns_; }

private:
    NamedMutex& mutex_;
    bool owns_;
};

}  // namespace platform
