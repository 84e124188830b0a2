// Passwords kept in files in a protected form: a marker prefix and a libsodium secretbox under a per-user key.
#include "platform/secret_protection.h"

#include "platform/folders.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>

#include <sodium.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcSecret, "platform.secret")

namespace platform {

namespace {

constexpr char kKeyFileName[] = ".printer-utility-secret.key";
// Largest protected value accepted (base64 text); passwords are short.
constexpr qsizetype kMaxProtectedChars = 4096;

std::mutex keyMutex;

bool sodiumReady()
{
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// Reads exactly the key's bytes from an open descriptor.
bool readKey(int fd, unsigned char* key)
{
    std::size_t got = 0;
    while (got < crypto_secretbox_KEYBYTES) {
        const ssize_t n = ::read(fd, key + got, crypto_secretbox_KEYBYTES - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        got += std::size_t(n);
    }
    unsigned char extra = 0;
    return ::read(fd, &extra, 1) == 0; // a longer file is not a key of ours
}

// Reads the key file; false when it is missing (errno ENOENT), unreadable or not a key.
bool readKeyFile(const QByteArray& path, unsigned char* key, QString* error)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        const int err = errno;
        if (error != nullptr)
            *error = QStringLiteral("the key file %1 cannot be read: %2")
                         .arg(secretKeyPath(), QString::fromLocal8Bit(std::strerror(err)));
        errno = err;
        return false;
    }
    const bool ok = readKey(fd, key);
    ::close(fd);
    if (!ok && error != nullptr)
        *error = QStringLiteral("the key file %1 is damaged").arg(secretKeyPath());
    errno = ok ? 0 : EINVAL;
    return ok;
}

// This user's key: read, or created when `create` and no key file exists yet.
bool loadKey(unsigned char* key, bool create, QString* error)
{
    const std::lock_guard lock(keyMutex);
    const QByteArray path = QFile::encodeName(secretKeyPath());
    if (readKeyFile(path, key, error))
        return true;
    if (errno != ENOENT || !create)
        return false;
    QDir().mkpath(userDataRoot());
    // Written beside under a unique name and linked into place, so that two programs starting together
    // end up with one key, and a half-written key is never seen.
    QByteArray tempName = path + ".XXXXXX";
    const int fd = ::mkstemp(tempName.data());
    if (fd < 0) {
        if (error != nullptr)
            *error = QStringLiteral("the key file %1 cannot be created: %2")
                         .arg(secretKeyPath(), QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    (void)::fchmod(fd, S_IRUSR | S_IWUSR);
    randombytes_buf(key, crypto_secretbox_KEYBYTES);
    bool ok = ::write(fd, key, crypto_secretbox_KEYBYTES) == ssize_t(crypto_secretbox_KEYBYTES) &&
              ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    bool linked = ok && ::link(tempName.constData(), path.constData()) == 0;
    const bool otherWasFirst = ok && !linked && errno == EEXIST;
    ::unlink(tempName.constData());
    if (otherWasFirst)
        linked = readKeyFile(path, key, error); // another program made the key first: use that one
    else if (!linked && error != nullptr)
        *error = QStringLiteral("the key file %1 cannot be written").arg(secretKeyPath());
    return linked;
}

} // namespace

QString secretKeyPath()
{
    return userDataRoot() + QLatin1Char('/') + QLatin1String(kKeyFileName);
}

bool isProtectedSecret(const QString& value)
{
    return value.startsWith(QLatin1String(kProtectedSecretMarker));
}

std::optional<QString> protectSecret(const QString& plain, QString* error)
{
    if (!sodiumReady()) {
        if (error != nullptr)
            *error = QStringLiteral("the protection library cannot start");
        return std::nullopt;
    }
    unsigned char key[crypto_secretbox_KEYBYTES];
    if (!loadKey(key, true, error)) {
        sodium_memzero(key, sizeof key);
        return std::nullopt;
    }
    const QByteArray message = plain.toUtf8();
    QByteArray box(qsizetype(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) + message.size(), '\0');
    auto* out = reinterpret_cast<unsigned char*>(box.data());
    randombytes_buf(out, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(out + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char*>(message.constData()),
                          std::size_t(message.size()), out, key);
    sodium_memzero(key, sizeof key);
    return QLatin1String(kProtectedSecretMarker) + QString::fromLatin1(box.toBase64());
}

std::optional<QString> unprotectSecret(const QString& value)
{
    if (!isProtectedSecret(value) || value.size() > kMaxProtectedChars || !sodiumReady())
        return std::nullopt;
    const QByteArray text = value.mid(qsizetype(std::strlen(kProtectedSecretMarker))).toLatin1();
    const auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() < qsizetype(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES))
        return std::nullopt;
    unsigned char key[crypto_secretbox_KEYBYTES];
    if (!loadKey(key, false, nullptr)) {
        sodium_memzero(key, sizeof key);
        return std::nullopt;
    }
    const auto* in = reinterpret_cast<const unsigned char*>(decoded.decoded.constData());
    const std::size_t boxed = std::size_t(decoded.decoded.size()) - crypto_secretbox_NONCEBYTES;
    QByteArray message(qsizetype(boxed - crypto_secretbox_MACBYTES), '\0');
    const int opened = crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(message.data()),
                                                  in + crypto_secretbox_NONCEBYTES, boxed, in, key);
    sodium_memzero(key, sizeof key);
    if (opened != 0) {
        qCInfo(lcSecret) << "a protected value cannot be opened with this user's key";
        return std::nullopt;
    }
    QString plain = QString::fromUtf8(message);
    sodium_memzero(message.data(), std::size_t(message.size()));
    return plain;
}

}  // namespace platform
