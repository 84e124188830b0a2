// Named mutex stand-in: an in-process recursive lock plus flock() on a per-user lock file.
#include "platform/named_mutex.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcNamedMutex, "platform.mutex")

namespace platform {
namespace {

// Longest name part of a lock file, in characters; longer names are cut and keep their digest.
constexpr qsizetype kMaxNamePart = 120;
// Pause between attempts while waiting for another process to release the file, milliseconds.
constexpr int kPollMs = 5;

QString lockFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir(runtime).exists())
        return runtime;
    return QStringLiteral("/tmp");
}

}  // namespace

QString NamedMutex::lockFilePath(const QString& name)
{
    QString safe;
    safe.reserve(name.size());
    for (QChar c : name) {
        const bool plain = c.unicode() < 128 && (c.isLetterOrNumber() || c == u'.' || c == u'_' || c == u'-');
        safe += plain ? c : QChar(u'_');
    }
    if (safe.startsWith(u'.'))
        safe[0] = u'_';
    if (safe != name || safe.size() > kMaxNamePart || safe.isEmpty()) {
        const QByteArray digest =
            QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha1).toHex().left(12);
        safe = safe.left(kMaxNamePart) + u'-' + QString::fromLatin1(digest);
    }
    // The user id keeps the mutexes of different users apart when they share /tmp.
    return QStringLiteral("%1/printer-utility-%2-%3.lock").arg(lockFolder()).arg(::getuid()).arg(safe);
}

NamedMutex::NamedMutex(const QString& name) : name_(name), filePath_(lockFilePath(name))
{
    // O_NOFOLLOW: a link planted in a shared folder must not make us create or lock another file.
    fd_ = ::open(QFile::encodeName(filePath_).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ < 0) {
        error_ = QStringLiteral("cannot open lock file %1: %2")
                     .arg(filePath_, QString::fromLocal8Bit(std::strerror(errno)));
        qCWarning(lcNamedMutex).noquote() << error_;
    }
}

NamedMutex::~NamedMutex()
{
    if (fd_ >= 0)
        ::close(fd_);  // also drops the file lock if a holder forgot to unlock
}

QString NamedMutex::errorText() const
{
    std::lock_guard lock(errorMutex_);
    return error_;
}

bool NamedMutex::lockFile(int timeoutMs)
{
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    for (;;) {
        const int op = timeoutMs < 0 ? LOCK_EX : (LOCK_EX | LOCK_NB);
        if (::flock(fd_, op) == 0)
            return true;
        const int err = errno;
        if (err == EINTR)
            continue;
        if (err != EWOULDBLOCK) {
            std::lock_guard lock(errorMutex_);
            error_ = QStringLiteral("cannot lock %1: %2")
                         .arg(filePath_, QString::fromLocal8Bit(std::strerror(err)));
            qCWarning(lcNamedMutex).noquote() << error_;
            return false;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
    }
}

bool NamedMutex::lock() { return tryLock(-1); }

bool NamedMutex::tryLock(int timeoutMs)
{
    if (fd_ < 0)
        return false;
    const auto start = std::chrono::steady_clock::now();
    if (timeoutMs < 0)
        threadLock_.lock();
    else if (!threadLock_.try_lock_for(std::chrono::milliseconds(timeoutMs)))
        return false;
    if (depth_ > 0) {
        ++depth_;  // this thread already holds the file lock
        return true;
    }
    int left = timeoutMs;
    if (timeoutMs >= 0) {
        const auto spent =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        left = std::max(0, timeoutMs - static_cast<int>(spent.count()));
    }
    if (!lockFile(left)) {
        threadLock_.unlock();
        return false;
    }
    depth_ = 1;
    owner_.store(std::this_thread::get_id());
    return true;
}

void NamedMutex::unlock()
{
    // Only the owning thread may release it, as with the system mutex; depth_ is then ours to read.
    if (owner_.load() != std::this_thread::get_id() || depth_ <= 0) {
        qCWarning(lcNamedMutex) << "unlock of a mutex this thread does not hold:" << name_;
        return;
    }
    if (--depth_ == 0) {
        owner_.store(std::thread::id());
        ::flock(fd_, LOCK_UN);
    }
    threadLock_.unlock();
}

}  // namespace platform
