// Test fixture for the start-up pieces: private home, data and program folders, recorded boxes.
#pragma once

#include "core/debug_log.h"
#include "core/dialog_service.h"
#include "core/mdlGlobal.h"
#include "core/mdlGlobalVar.h"
#include "core/mdlStartUp.h"
#include "core/waits.h"
#include "platform/folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

class StartUpEnvTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp_.isValid());
        home = tmp_.path() + QStringLiteral("/home");
        data = tmp_.path() + QStringLiteral("/data");
        exe = tmp_.path() + QStringLiteral("/exe/");
        for (const QString& d : {home, data, exe})
            ASSERT_TRUE(QDir().mkpath(d));
        saveEnv("HOME");
        saveEnv("LOCALAPPDATA");
        saveEnv("XDG_DATA_HOME");
        qputenv("HOME", QFile::encodeName(home));
        qputenv("LOCALAPPDATA", QFile::encodeName(data));
        qunsetenv("XDG_DATA_HOME");
        platform::setExeDirOverride(exe);
        core::setDialogService(&boxes);
        core::setWaitScale(0);
        ResetGlobals();
        LogLockCreated = 0;
    }

    void TearDown() override
    {
        FreeGlobalObjects();
        core::startUpHooks() = core::StartUpHooks{};
        core::setLifecycleObserver({});
        SetTestConfigChooser({});
        setDebugLogClock({});
        core::setDialogService(nullptr);
        core::setWaitScale(1.0);
        platform::setExeDirOverride(QString());
        for (const auto& [name, value] : savedEnv_) {
            if (value.isNull())
                qunsetenv(name.constData());
            else
                qputenv(name.constData(), value);
        }
        ResetGlobals();
    }

    static void writeFile(const QString& path, const QByteArray& content)
    {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
    }

    void writeOption(const QByteArray& toolType, const QByteArray& oemCo)
    {
        writeFile(exe + QStringLiteral("Option.ini"),
                  "[Option]\r\nToolType=" + toolType + "\r\nOemCo=" + oemCo + "\r\n");
    }

    void createFirstMarker() { writeFile(FirstMarkerPath(), "x"); }
    void createSecondMarker() { writeFile(SecondMarkerPath(), "x"); }

    QList<core::RecordingDialogService::Box> boxesOf(core::BoxKind kind) const
    {
        QList<core::RecordingDialogService::Box> out;
        for (const auto& b : boxes.boxes())
            if (b.kind == kind)
                out << b;
        return out;
    }

    QString home;
    QString data;
    QString exe; // program folder, trailing '/'
    core::RecordingDialogService boxes;

private:
    void saveEnv(const char* name)
    {
        savedEnv_.push_back(
            {QByteArray(name), qEnvironmentVariableIsSet(name) ? qgetenv(name) : QByteArray()});
    }

    QTemporaryDir tmp_;
    std::vector<std::pair<QByteArray, QByteArray>> savedEnv_;
};
