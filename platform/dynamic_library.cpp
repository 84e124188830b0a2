// dlopen-based loading of the optional helper libraries and the buffer clamps their results go through.
#include "platform/dynamic_library.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <algorithm>
#include <cstring>
#include <dlfcn.h>

// Loads a shared library at run time, looks up its entry points, and bounds the counts, texts and
// bytes exchanged through fixed-size buffers. A load first drops the library held before, so one
// object holds at most one handle, and symbol() searches that handle. Addresses it returned must
// not be used after unload(), another load() or destruction. Failed loads and lookups leave their
// reason in error_.
Q_LOGGING_CATEGORY(lcDynLib, "platform.dynlib")

namespace platform {

DynamicLibrary::~DynamicLibrary() { unload(); }

bool DynamicLibrary::load(const QString& absolutePath)
{
    unload();
    error_.clear();
    // The extra test for a leading slash matters because Qt also counts resource paths such as
    // ":/x" as absolute.
    if (absolutePath.isEmpty() || !QFileInfo(absolutePath).isAbsolute() || !absolutePath.startsWith(u'/')) {
        error_ = QStringLiteral("refused to load a library by a relative path: \"%1\"").arg(absolutePath);
        qCWarning(lcDynLib).noquote() << error_;
        return false;
    }
    dlerror();  // clear a stale message
    // RTLD_NOW makes unresolved symbols fail here instead of at a later call; RTLD_LOCAL keeps the
    // library's symbols from resolving references in libraries loaded afterwards.
    void* handle = dlopen(QFile::encodeName(absolutePath).constData(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* why = dlerror();
        error_ = QStringLiteral("cannot load library \"%1\": %2")
                     .arg(absolutePath,
                          why != nullptr ? QString::fromLocal8Bit(why) : QStringLiteral("unknown error"));
        qCWarning(lcDynLib).noquote() << error_;
        return false;
    }
    handle_ = handle;
    path_ = absolutePath;
    return true;
}

void DynamicLibrary::unload()
{
    if (handle_ == nullptr)
        return;
    if (dlclose(handle_) != 0) {
        const char* why = dlerror();
        qCWarning(lcDynLib) << "closing library failed:" << path_ << (why != nullptr ? why : "");
    }
    // The handle is forgotten even when dlclose failed, so it is never closed twice.
    handle_ = nullptr;
    path_.clear();
}

void* DynamicLibrary::symbol(const char* name)
{
    if (handle_ == nullptr || name == nullptr) {
        error_ = QStringLiteral("no library loaded");
        return nullptr;
    }
    // Clears any older message, so that the one read after dlsym belongs to this lookup.
    dlerror();
    void* address = dlsym(handle_, name);
    const char* why = dlerror();
    if (address == nullptr || why != nullptr) {
        error_ = QStringLiteral("library \"%1\" has no entry \"%2\"").arg(path_, QString::fromLatin1(name));
        return nullptr;
    }
    error_.clear();
    return address;
}

std::size_t clampCount(long long count, std::size_t capacity)
{
    // Must precede the unsigned cast, which would turn -1 into a huge number and yield the full
    // capacity.
    if (count <= 0)
        return 0;
    return std::min(static_cast<unsigned long long>(count), static_cast<unsigned long long>(capacity));
}

QString textFromBuffer(const char16_t* buffer, std::size_t capacity)
{
    if (buffer == nullptr || capacity == 0)
        return QString();
    // Without a terminator the search stops at capacity, and the whole buffer becomes the text.
    const char16_t* end = std::find(buffer, buffer + capacity, u'\0');
    return QString::fromUtf16(buffer, end - buffer);
}

QByteArray bytesFromBuffer(const char* buffer, std::size_t capacity)
{
    if (buffer == nullptr || capacity == 0)
        return QByteArray();
    const char* end = std::find(buffer, buffer + capacity, '\0');
    return QByteArray(buffer, end - buffer);
}

std::size_t copyToBuffer(const QString& text, char16_t* buffer, std::size_t capacity)
{
    if (buffer == nullptr || capacity == 0)
        return 0;
    // One unit is kept for the terminator: capacity 4 and "abcde" give n = 3.
    std::size_t n = std::min(static_cast<std::size_t>(text.size()), capacity - 1);
    // Do not cut a surrogate pair in half.
    if (n > 0 && n < static_cast<std::size_t>(text.size()) && text[qsizetype(n - 1)].isHighSurrogate())
        --n;
    std::memcpy(buffer, text.utf16(), n * sizeof(char16_t));
    buffer[n] = u'\0';
    return n;
}

}  // namespace platform
