// Test fixture of the model application and start-up connection: a fake main window, private folders, a fixed
// clock.
#pragma once

#include "core/dialog_service.h"
#include "core/mdlGlobal.h"
#include "core/mdlGlobalVar.h"
#include "core/mdlOemClass.h"
#include "core/text_provider.h"
#include "core/waits.h"
#include "mainwindow/set_tool_view.h"
#include "mainwindow/startup_connect.h"
#include "../private_folders_test.h"
#include "platform/folders.h"
#include "platform/ini_file.h"
#include "platform/printer_link.h"
#include "printer/mdlDevPrt.h"
#include "printer/mdlPrinterLib_ESC.h"
#include "printer/mdlZumoFuncFTN.h"
#include "printer/mdlZumoVar.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>

#include <functional>
#include <ostream>
#include <stdexcept>
#include <utility>
#include <vector>

// Readable texts in failure messages (internal to each test file, so other test helpers may have theirs).
static inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

// The main window as the routines see it: combos as lists, every other call recorded as one line.
class FakeSetToolView : public SetToolView
{
public:
    QStringList models;
    int selectedModel = -1;
    QStringList portItems;
    int portIndex = -1;
    bool busy = false;
    QStringList calls; // in order of calling
    int figuresForgotten = 0; // forgetPrinterFigures calls
    // Called by fillPrintSpeedList / adaptPages when set (to throw, or to look at the state then).
    std::function<void()> onFillPrintSpeedList;
    std::function<void()> onAdaptPages;

    QString selectedModelText() const override
    {
        return selectedModel >= 0 && selectedModel < models.size() ? models.at(selectedModel) : QString();
    }
    int modelIndex() const override { return selectedModel; }
    void setModelIndex(int index) override { selectedModel = index; }
    int modelCount() const override { return static_cast<int>(models.size()); }
    QString modelTextAt(int index) const override
    {
        return index >= 0 && index < models.size() ? models.at(index) : QString();
    }

    void setPortTypeItems(const QStringList& captions) override
    {
        portItems = captions;
        portIndex = -1;
        calls.append(QStringLiteral("setPortTypeItems %1 (change events %2)")
                         .arg(captions.join(QLatin1Char(',')))
                         .arg(PortTypeChangeEnabled));
    }
    QStringList portTypeItems() const override { return portItems; }
    int portTypeIndex() const override { return portIndex; }
    void setPortTypeIndex(int index) override
    {
        portIndex = index;
        calls.append(
            QStringLiteral("setPortTypeIndex %1 (change events %2)").arg(index).arg(PortTypeChangeEnabled));
    }
    void setPortSetButton(bool enabled, const QString& caption) override
    {
        portSetEnabled = enabled;
        portSetCaption = caption;
        calls.append(QStringLiteral("setPortSetButton %1 %2").arg(enabled ? "on" : "off", caption));
    }

    void hideStorageFigures() override { calls.append(QStringLiteral("hideStorageFigures")); }
    void setWriteEnabled(bool enabled) override
    {
        calls.append(QStringLiteral("setWriteEnabled %1").arg(enabled ? "on" : "off"));
    }
    void fillReprintAfterErrorCombo() override { calls.append(QStringLiteral("fillReprintAfterErrorCombo")); }
    void fillSensorCombos() override { calls.append(QStringLiteral("fillSensorCombos")); }
    void adaptPages() override
    {
        calls.append(QStringLiteral("adaptPages (generation %1)").arg(ProtocolGeneration.load()));
        if (onAdaptPages)
            onAdaptPages();
    }
    void fillFileAndCodePageLists() override { calls.append(QStringLiteral("fillFileAndCodePageLists")); }
    void layoutForLanguage() override { calls.append(QStringLiteral("layoutForLanguage")); }

    void showBusyPanel(const QString& text) override
    {
        calls.append(QStringLiteral("showBusyPanel ") + text);
    }
    void hideBusyPanel() override { calls.append(QStringLiteral("hideBusyPanel")); }
    bool longActionRunning() const override { return busy; }

    void fillPrintSpeedList() override
    {
        calls.append(QStringLiteral("fillPrintSpeedList for ") + PrinterDpiText);
        if (onFillPrintSpeedList)
            onFillPrintSpeedList();
    }
    void setDpiText(const QString& text) override
    {
        dpiText = text;
        calls.append(QStringLiteral("setDpiText ") + text);
    }
    void setFirmwareVersionText(const QString& text) override
    {
        firmwareText = text;
        calls.append(QStringLiteral("setFirmwareVersionText ") + text);
    }
    void forgetPrinterFigures() override { ++figuresForgotten; }
    void setLatestFirmwareText(const QString& text) override
    {
        calls.append(QStringLiteral("setLatestFirmwareText ") + text);
    }
    void setWindowCaption(const QString& caption) override
    {
        calls.append(QStringLiteral("setWindowCaption ") + caption);
    }
    void addTestLog(const QString& line) override { calls.append(QStringLiteral("addTestLog ") + line); }

    // Lines of `calls` that start with `prefix`.
    QStringList callsStartingWith(const QString& prefix) const
    {
        QStringList out;
        for (const QString& c : calls)
            if (c.startsWith(prefix))
                out.append(c);
        return out;
    }

    bool portSetEnabled = false;
    QString portSetCaption;
    QString dpiText = QStringLiteral("(untouched)");
    QString firmwareText;
};

// Private home, data and program folders; the global state object with an edition; the printer-state
// object; recorded boxes; instant waits; short link limits; language texts "[key]"; a clock that starts
// at 2024-05-06 07:08:09.010 and goes on by 1 ms per reading.
class StartUpEnvTest : public PrivateFoldersTest
{
protected:
    void SetUp() override
    {
        PrivateFoldersTest::SetUp();
        if (HasFatalFailure())
            return;
        devices = root + QStringLiteral("/dev");
        ASSERT_TRUE(QDir().mkpath(devices));
        // No USB, serial or parallel device exists for these tests: such ports fail at once.
        printer_link::setDeviceFolder(devices.toStdString());
        savedTimings_ = printer_link::timings();
        printer_link::Timings t;
        t.firstByteMs = 200; // a silent printer costs 200 ms per read
        t.gapMs = 40;
        t.readTotalMs = 2000;
        t.connectMs = 300;
        t.writeStallMs = 1000;
        t.closeDrainMs = 30;
        printer_link::setTimings(t);
        core::setLangTextProvider([this](const QString& key) {
            const auto it = texts.constFind(key);
            return it != texts.constEnd() ? *it : QStringLiteral("[") + key + QStringLiteral("]");
        });
        SetConnectionRecordClock([this] { return clockStart.addMSecs(clockReadings++); });

        writeFile(exe + QStringLiteral("Option.ini"), "[Option]\r\nToolType=Velka\r\nOemCo=Velka_Velka\r\n");
        CreateGlobalVar(0, 0);
        ASSERT_NE(GlobalVar, nullptr);
        GlobalVar->SelectEdition(QStringLiteral("Velka"), QStringLiteral("Velka_Velka"));
        CreateZumoVar();
        ASSERT_NE(ZumoVar, nullptr);
        ASSERT_NE(ZumoVar->DevPrt, nullptr);
        ASSERT_FALSE(ZumoVar->SysPmFile.isEmpty());
    }

    void TearDown() override
    {
        if (ZumoVar != nullptr && ZumoVar->DevPrt != nullptr)
            (void)ZumoVar->DevPrt->ClosePort(false);
        EscDestroyPrinter();
        FreeZumoVar();
        FreeGlobalVar();
        SetFtnCurrentModel(QString());
        SetConnectionRecordClock({});
        core::setLangTextProvider({});
        printer_link::setTimings(savedTimings_);
        printer_link::setDeviceFolder(std::string());
        PrivateFoldersTest::TearDown();
    }

    // The printer object of the communication library, as the main window creates it at start.
    void createPrinter()
    {
        ASSERT_EQ(EscCreatePrinter(QStringLiteral("YD912")), 0);
        ZumoVar->DevPrt->PrinterCreated = 1;
    }

    // Remembers a port choice for a model in the system options, as an earlier run left it.
    void rememberPort(const QString& display, const QString& kind, const QString& port)
    {
        platform::IniFile ini(ZumoVar->SysPmFile);
        ASSERT_TRUE(ini.writeString(QStringLiteral("SysPm_LastPrtPort"), display + QStringLiteral("_LastPrt"),
                                    display));
        ASSERT_TRUE(ini.writeString(QStringLiteral("SysPm_LastPrtPort"),
                                    display + QStringLiteral("_LastPortTypeId"), kind));
        ASSERT_TRUE(ini.writeString(QStringLiteral("SysPm_LastPrtPort"),
                                    display + QStringLiteral("_LastPrtPort"), port));
    }

    QString sysPm(const QString& key) const
    {
        return platform::IniFile(ZumoVar->SysPmFile).readString(QStringLiteral("SysPm_LastPrtPort"), key);
    }
    bool sysPmHas(const QString& key) const
    {
        return platform::IniFile(ZumoVar->SysPmFile).keyExists(QStringLiteral("SysPm_LastPrtPort"), key);
    }
    QString prtInfo(const QString& section, const QString& key) const
    {
        return platform::IniFile(ZumoVar->PrtInfoFile).readString(section, key);
    }

    // The n-th reading of the clock (0-based) as a record time stamp.
    QString stampAt(int n) const { return RecordTimeStamp(clockStart.addMSecs(n)); }

    QString devices;
    QMap<QString, QString> texts; // language texts other than "[key]"
    const QDateTime clockStart = QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9, 10));
    int clockReadings = 0;

private:
    printer_link::Timings savedTimings_;
};
