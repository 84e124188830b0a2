// Test fixture for the main window: private program folder with the shipped ini files, the real start-up
// order with the main window plugged in, recorded boxes, instant waits.
#pragma once

#include "../event_wait.h"
#include "core/dialog_service.h"
#include "core/mdlGlobal.h"
#include "core/mdlStartUp.h"
#include "core/waits.h"
#include "mainwindow/frm_SetTool.h"
#include "mainwindow/main_window_hooks.h"
#include "../private_folders_test.h"
#include "platform/folders.h"
#include "platform/ini_file.h"
#include "platform/printer_link.h"
#include "printer/mdlConstVar.h"
#include "printer/mdlZumoVar.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

// Remembers a port choice (port kind id and port string) for the model shown as `display` in the system
// options, as an earlier run left it (the start-up connection and the model application then use it).
inline void RememberPort(const QString& display, const QString& kind, const QString& port)
{
    platform::IniFile ini(ZumoVar->SysPmFile);
    const QString section = QStringLiteral("SysPm_LastPrtPort");
    ASSERT_TRUE(ini.writeString(section, display + QStringLiteral("_LastPrt"), display));
    ASSERT_TRUE(ini.writeString(section, display + QStringLiteral("_LastPortTypeId"), kind));
    ASSERT_TRUE(ini.writeString(section, display + QStringLiteral("_LastPrtPort"), port));
}

// The same for the network port (kind 4).
inline void RememberNetworkPort(const QString& display, const QString& port)
{
    RememberPort(display, QStringLiteral("4"), port);
}

class MainWindowTest : public PrivateFoldersTest
{
protected:
    void SetUp() override
    {
        PrivateFoldersTest::SetUp();
        if (HasFatalFailure())
            return;
        // The shipped ini files beside the "program".
        const QDir resources(QStringLiteral(PU_SOURCE_DIR "/resources"));
        for (const QString& name : resources.entryList({QStringLiteral("*.ini")}, QDir::Files))
            ASSERT_TRUE(QFile::copy(resources.filePath(name), exe + name)) << name.toStdString();
        // A missing printer answers at once.
        savedTimings_ = printer_link::timings();
        printer_link::Timings t = savedTimings_;
        t.firstByteMs = 100;
        t.gapMs = 50;  // longer than the simulator's pause between the two passes of a numbered reply
        t.readTotalMs = 500;
        t.connectMs = 300;
        printer_link::setTimings(t);
        LogLockCreated = 0;
    }

    void TearDown() override
    {
        if (started_)
            core::RunShutDown();
        core::startUpHooks() = core::StartUpHooks{};
        core::setLifecycleObserver({});
        printer_link::setTimings(savedTimings_);
        PrivateFoldersTest::TearDown();
    }

    // Runs the program's start-up with the main windows plugged in; `arguments` as on the command line. The
    // fixture runs the shutdown at the end of the test.
    void runStartUp(const QStringList& arguments)
    {
        core::StartUpHooks& hooks = core::startUpHooks();
        hooks = core::StartUpHooks{};
        hooks.createConstVar = [] { CreateConstVar(); };
        hooks.freeConstVar = [] { FreeConstVar(); };
        hooks.createZumoVar = [] { CreateZumoVar(); };
        hooks.freeZumoVar = [] { FreeZumoVar(); };
        InstallMainWindowHooks(hooks);
        if (systemLanguage != 0)
            hooks.systemLanguageId = [id = systemLanguage] { return id; };
        started_ = true;
        core::RunStartUp(arguments);
    }

    // The start-up of an edition whose main window is the usual one.
    void start(const QStringList& arguments = {QStringLiteral("-EN")})
    {
        runStartUp(arguments);
        ASSERT_FALSE(frmSetTool.isNull());
        window = frmSetTool.data();
    }

    // Runs the program's shutdown now (the fixture then skips it).
    QString shutDown()
    {
        started_ = false;
        window = nullptr;
        return core::RunShutDown();
    }

    // An edition id that no edition row has: the base edition, which offers the language file's lists.
    void useBaseEdition()
    {
        QFile f(exe + QStringLiteral("Option.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("[Option]\r\nToolType=Velka\r\nOemCo=Velka_NoSuchEdition\r\n");
    }

    template <typename T = QWidget> T* ctl(const char* name) const
    {
        return window->control<T>(QLatin1String(name));
    }

    // Replaces one "key=value" line of a copied language file.
    void setLanguageKey(const char* file, const char* key, const QByteArray& value)
    {
        QFile f(exe + QLatin1String(file));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QList<QByteArray> lines = f.readAll().split('\n');
        f.close();
        bool found = false;
        for (QByteArray& line : lines) {
            if (line.startsWith(QByteArray(key) + '=')) {
                line = QByteArray(key) + '=' + value;
                found = true;
            }
        }
        ASSERT_TRUE(found) << key;
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(lines.join('\n'));
    }

    // Lets the events run until `done` holds or `ms` milliseconds have passed; whether it holds.
    static bool waitFor(const std::function<bool()>& done, int ms = 20000)
    {
        return test_events::WaitFor(done, ms);
    }

    // The user's choice in a combo box (the window listens to activations only).
    static void choose(QComboBox* combo, int index)
    {
        ASSERT_NE(combo, nullptr);
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }

    QString lang(const QString& id, const char* key) const
    {
        QFile f(exe + QStringLiteral("UtilityLanguage_") + id + QStringLiteral(".ini"));
        if (!f.open(QIODevice::ReadOnly))
            return QString();
        for (const QByteArray& line : f.readAll().split('\n')) {
            if (line.startsWith(QByteArray(key) + '='))
                return QString::fromUtf8(line.mid(int(qstrlen(key)) + 1)).trimmed();
        }
        return QString();
    }

    // The English box of a setting the printer took ("Set", "Success", the exclamation mark).
    QString englishSetSuccess() const
    {
        return lang(QStringLiteral("1033"), "Lang_Word_Set").remove(u'"') +
               lang(QStringLiteral("1033"), "Lang_Word_Success") +
               lang(QStringLiteral("1033"), "Lang_Word_Exclamation").remove(u'"');
    }

    TfrmSetTool* window = nullptr;
    // The system's language id the next start-up sees (0: the system locale's).
    std::uint32_t systemLanguage = 0;

private:
    printer_link::Timings savedTimings_;
    bool started_ = false;
};
