// Test fixture for the printer-state object: private home, data and program folders, an edition, boxes.
#pragma once

#include "../private_folders_test.h"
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

class ZumoVarTest : public PrivateFoldersTest
{
protected:
    void TearDown() override
    {
        FreeZumoVar();
        FreeGlobalVar();
        PrivateFoldersTest::TearDown();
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

    static QByteArray readFile(const QString& path)
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return QByteArray();
        return f.readAll();
    }

    QString editionDir;  // the edition's data folder, trailing '/'
};
