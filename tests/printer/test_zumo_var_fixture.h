// Test fixture for the printer-state object: private home, data and program folders, an edition, boxes.
#pragma once

#include "../private_folders.h"
#include "core/dialog_service.h"
#include "core/mdlGlobal.h"
#include "core/mdlGlobalVar.h"
#include "core/mdlOemClass.h"
#include "core/waits.h"
#include "platform/folders.h"
#include "printer/mdlZumoVar.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>

#include <utility>
#include <vector>

class ZumoVarTest : public ::testing::Test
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
    }

    void TearDown() override
    {
        FreeZumoVar();
        FreeGlobalVar();
        core::setDialogService(nullptr);
        core::setWaitScale(1.0);
        folders_.reset();
        ResetGlobals();
    }

    // The global state object with the Velka edition, whose data folder lies under `data`.
    void startGlobals()
    {
        writeFile(exe + QStringLiteral("Option.ini"), "[Option]\r\nToolType=Velka\r\nOemCo=Velka_Velka\r\n");
        CreateGlobalVar(0, 0);
        ASSERT_NE(GlobalVar, nullptr);
        GlobalVar->SelectEdition(QStringLiteral("Velka"), QStringLiteral("Velka_Velka"));
        ASSERT_NE(GlobalVar->Edition, nullptr);
        editionDir = GlobalVar->Edition->UserDataDir;
        ASSERT_TRUE(editionDir.startsWith(data)) << editionDir.toStdString();
        ASSERT_TRUE(QFileInfo(editionDir).isDir());
    }

    QString sysPmPath() const { return editionDir + QLatin1String(kSysPmFileName); }

    static void writeFile(const QString& path, const QByteArray& content)
    {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
    }

    static QByteArray readFile(const QString& path)
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return QByteArray();
        return f.readAll();
    }

    QString home;
    QString data;
    QString exe;         // program folder, trailing '/'
    QString editionDir;  // the edition's data folder, trailing '/'
    core::RecordingDialogService boxes;

private:
    std::optional<PrivateFolders> folders_;
};
