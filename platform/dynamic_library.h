// Run-time loading of the optional helper libraries, and the clamping of what they hand back.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>

namespace platform {

// One library opened with dlopen. Only absolute paths are accepted, so the search path never decides
// which code runs. The library is closed when the object goes away, and only when this object opened it.
class DynamicLibrary {
public:
    DynamicLibrary() = default;
    ~DynamicLibrary();
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;

    // Opens the library at an absolute path (RTLD_NOW | RTLD_LOCAL). A library already open in this
    // object is closed first. False with errorText() set when the path is relative or dlopen fails.
    bool load(const QString& absolutePath);
    // Closes the library when this object opened it; does nothing otherwise.
    void unload();

    bool isLoaded() const { return handle_ != nullptr; }
    const QString& path() const { return path_; }
    // Why the last load() or symbol() failed; empty after a success.
    const QString& errorText() const { return error_; }

    // Address of an exported entry, or nullptr when the library lacks it (or nothing is loaded).
    void* symbol(const char* name);

private:
    void* handle_ = nullptr;
    QString path_;
    QString error_;
};

// A count a library returned, limited to 0..capacity.
std::size_t clampCount(long long count, std::size_t capacity);

// Text of a UTF-16 buffer of `capacity` units that a library filled: up to the first NUL, never past
// the end of the buffer even when the library left it unterminated.
QString textFromBuffer(const char16_t* buffer, std::size_t capacity);
// Same for an 8-bit buffer (bytes up to the first NUL or the end).
QByteArray bytesFromBuffer(const char* buffer, std::size_t capacity);

// Copies text into a UTF-16 buffer of `capacity` units, cut to fit, and always NUL-terminates it
// (nothing is written when capacity is 0). Returns the units copied, without the NUL.
std::size_t copyToBuffer(const QString& text, char16_t* buffer, std::size_t capacity);

}  // namespace platform
