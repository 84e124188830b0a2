// Test guard: private home, user-data and program folders for one test; the environment is restored after.
#pragma once

#include "platform/folders.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <utility>
#include <vector>

class PrivateFolders {
public:
    // Points HOME and LOCALAPPDATA at folders of a fresh temporary folder and XDG_RUNTIME_DIR at that
    // folder itself (private to the user, as the runtime folder must be), unsets XDG_DATA_HOME and makes
    // `exe` the program folder.
    PrivateFolders()
    {
        if (!tmp_.isValid())
            return;
        root = tmp_.path();
        home = tmp_.path() + QStringLiteral("/home");
        data = tmp_.path() + QStringLiteral("/data");
        exe = tmp_.path() + QStringLiteral("/exe/");
        for (const QString& d : {home, data, exe})
            if (!QDir().mkpath(d))
                return;
        for (const char* name : {"HOME", "LOCALAPPDATA", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"})
            savedEnv_.push_back({QByteArray(name), qEnvironmentVariableIsSet(name) ? qgetenv(name) : QByteArray()});
        qputenv("HOME", QFile::encodeName(home));
        qputenv("LOCALAPPDATA", QFile::encodeName(data));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(root));
        qunsetenv("XDG_DATA_HOME");
        platform::setExeDirOverride(exe);
        valid_ = true;
    }

    ~PrivateFolders()
    {
        platform::setExeDirOverride(QString());
        for (const auto& [name, value] : savedEnv_) {
            if (value.isNull())
                qunsetenv(name.constData());
            else
                qputenv(name.constData(), value);
        }
    }

    PrivateFolders(const PrivateFolders&) = delete;
    PrivateFolders& operator=(const PrivateFolders&) = delete;

    bool valid() const { return valid_; }

    QString root; // the temporary folder holding the others; removed with the guard
    QString home;
    QString data;
    QString exe;  // program folder, trailing '/'

private:
    QTemporaryDir tmp_;
    std::vector<std::pair<QByteArray, QByteArray>> savedEnv_;
    bool valid_ = false;
};
