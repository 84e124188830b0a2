// Test fixture base: private home, data and program folders, recorded boxes, no waits, fresh globals.
#pragma once

#include "private_folders.h"
#include "core/dialog_service.h"
#include "core/mdlGlobal.h"
#include "core/waits.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <optional>

class PrivateFoldersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folders_.emplace();
        ASSERT_TRUE(folders_->valid());
        root = folders_->root;
        home = folders_->home;
        data = folders_->data;
        exe = folders_->exe;
        core::setDialogService(&boxes);
        core::setWaitScale(0);
        ResetGlobals();
    }

    // Derived fixtures free their own objects first, then call this.
    void TearDown() override
    {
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

    QString root; // the temporary folder holding the others
    QString home;
    QString data;
    QString exe; // program folder, trailing '/'
    core::RecordingDialogService boxes;

private:
    std::optional<PrivateFolders> folders_;
};
