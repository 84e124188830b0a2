// Helpers of the text command tests: hex dumps, expected command bytes and a recorder of the waits asked for.
#pragma once

#include "core/waits.h"
#include "printer/PrinterCMD.h"

#include <QByteArray>
#include <mutex>
#include <string>
#include <vector>

namespace textcmd_test {

// "1B 1C 26 ..." for failure messages.
inline std::string hexDump(const QByteArray& bytes)
{
    return bytes.toHex(' ').toUpper().toStdString();
}

// A whole command: prefix, the given verb and words, CR LF.
inline QByteArray cmd(const QByteArray& verbAndWords)
{
    return QByteArray(TextCommand::Prefix.data(), static_cast<qsizetype>(TextCommand::Prefix.size())) +
           verbAndWords + "\r\n";
}

// Records every wait the program asks for (unscaled milliseconds).
class WaitLog {
public:
    void install()
    {
        core::setWaitRecorder([this](std::uint32_t ms) {
            std::lock_guard<std::mutex> lock(mutex_);
            values_.push_back(ms);
        });
    }
    void uninstall() { core::setWaitRecorder({}); }
    void clear()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        values_.clear();
    }
    std::vector<std::uint32_t> values() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return values_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::uint32_t> values_;
};

}  // namespace textcmd_test
