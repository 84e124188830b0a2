// Test fixture for the start-up pieces: private home, data and program folders, recorded boxes.
#pragma once

#include "core/debug_log.h"
#include "../private_folders_test.h"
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

// Runs each start-up test in private folders and afterwards puts the process-wide state back.
// Derived tests write Option.ini or marker files first, then start the core and read the recorded
// boxes.
class StartUpEnvTest : public PrivateFoldersTest
{
protected:
    void SetUp() override
    {
        PrivateFoldersTest::SetUp();
        LogLockCreated = 0;
    }

    void TearDown() override
    {
        // Released first, while the test's hooks and folders still exist. The hooks and the
        // observer may capture the fixture, so they are dropped before it is destroyed.
        FreeGlobalObjects();
        core::startUpHooks() = core::StartUpHooks{};
        core::setLifecycleObserver({});
        SetTestConfigChooser({});
        setDebugLogClock({});
        PrivateFoldersTest::TearDown();
    }

    void writeOption(const QByteArray& toolType, const QByteArray& oemCo)
    {
        // The name is appended without a separator, so exe has to end with a slash.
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
};
