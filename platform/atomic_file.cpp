// Whole-file replacement: write beside, check every step, sync, then rename over the old file.
#include "platform/atomic_file.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcAtomicFile, "platform.file")

namespace platform {
namespace {

// Attempts at finding a free name for the new file beside the target.
constexpr int kNameAttempts = 64;

QString errnoText(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

void setError(QString* error, const QString& text)
{
    qCWarning(lcAtomicFile).noquote() << text;
    if (error != nullptr)
        *error = text;
}

// The file a write to `path` must replace: the target of a symbolic link, else the path itself.
QString finalTarget(const QString& path)
{
    const QFileInfo info(path);
    if (info.isSymLink()) {
        const QString target = info.canonicalFilePath();
        if (!target.isEmpty())
            return target;
        return info.symLinkTarget();  // a dangling link: create the file it names
    }
    return path;
}

bool writeAll(int fd, const char* data, qsizetype size, int& err)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, static_cast<size_t>(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            err = errno;
            return false;
        }
        if (n == 0) {
            err = EIO;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

}  // namespace

bool writeFileAtomically(const QString& path, QByteArrayView bytes, QString* error, WriteSync sync)
{
    const QString target = finalTarget(path);
    const QByteArray targetName = QFile::encodeName(target);

    struct stat old {};
    const bool hadOld = ::stat(targetName.constData(), &old) == 0 && S_ISREG(old.st_mode);

    // A hidden name in the same folder, so that the rename stays on one file system.
    const QFileInfo info(target);
    const QString prefix = info.absolutePath() + QStringLiteral("/.") + info.fileName() + u'.';
    QByteArray tempName;
    int fd = -1;
    int err = 0;
    for (int attempt = 0; attempt < kNameAttempts && fd < 0; ++attempt) {
        const quint32 tag = QRandomGenerator::global()->generate();
        tempName = QFile::encodeName(prefix + QString::number(tag, 36) + QStringLiteral(".tmp"));
        fd = ::open(tempName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        err = fd < 0 ? errno : 0;
        if (fd < 0 && err != EEXIST)
            break;
    }
    if (fd < 0) {
        setError(error, QStringLiteral("cannot write %1: %2").arg(target, errnoText(err)));
        return false;
    }

    auto fail = [&](const QString& what, int code) {
        if (fd >= 0)
            ::close(fd);
        ::unlink(tempName.constData());
        setError(error, QStringLiteral("cannot %1 %2: %3").arg(what, target, errnoText(code)));
        return false;
    };

    if (hadOld && ::fchmod(fd, old.st_mode & 07777) != 0)
        return fail(QStringLiteral("keep the permissions of"), errno);
    if (!writeAll(fd, bytes.data(), bytes.size(), err))
        return fail(QStringLiteral("write"), err);
    // The data must be on disk before the name points at it; a file system without sync reports EINVAL.
    if (sync == WriteSync::ToDisk && ::fsync(fd) != 0 && errno != EINVAL && errno != EROFS)
        return fail(QStringLiteral("write"), errno);
    const int closeResult = ::close(fd);
    fd = -1;
    if (closeResult != 0 && errno != EINTR)
        return fail(QStringLiteral("write"), errno);
    if (::rename(tempName.constData(), targetName.constData()) != 0)
        return fail(QStringLiteral("replace"), errno);

    if (sync == WriteSync::ToSystem)
        return true;
    // Make the rename itself durable; a folder that cannot be synced changes nothing about the result.
    const int dirFd = ::open(QFile::encodeName(info.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        (void)::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

}  // namespace platform
