// Test fixture for the start-up pieces: private home, data and program folders, recorded boxes.
#pragma once

#include "core/debug_log.h"
#include "../private_folders.h"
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

#include <optional>

class StartUpEnvTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folders_.emplace();
        ASSERT_TRUE(folders_->valid());
        home = folders_->home;
        data = folders_->data;
        exe = folders_->exe;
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
        folders_.reset();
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
    std::optional<PrivateFolders> folders_;
};
