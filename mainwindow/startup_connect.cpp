// The main window's connection to the printer at start-up and after every model application, and its record.
#include "mainwindow/startup_connect.h"

#include "core/cmds_library.h"
#include "core/dialog_service.h"
#include "core/mdlConstLangVar.h"
#include "core/mdlFunction.h"
#include "core/mdlGlobal.h"
#include "core/mdlGlobalFunc.h"
#include "core/mdlGlobalVar.h"
#include "core/mdlOemClass.h"
#include "core/text_provider.h"
#include "mainwindow/fw_version_check.h"
#include "mainwindow/protocol_generation.h"
#include "printer/mdlConstVar.h"
#include "printer/mdlDevPrt.h"
#include "printer/mdlZumoVar.h"

#include <QLoggingCategory>

#include <exception>
#include <mutex>

Q_LOGGING_CATEGORY(lcStartUpConnect, "mainwindow.startupconnect")

namespace
{

// ---- Clock of the record ----

std::mutex& clockMutex()
{
    static std::mutex m;
    return m;
}

std::function<QDateTime()>& recordClock()
{
    static std::function<QDateTime()> clock;
    return clock;
}

QDateTime now()
{
    std::function<QDateTime()> clock;
    {
        const std::lock_guard lock(clockMutex());
        clock = recordClock();
    }
    return clock ? clock() : QDateTime::currentDateTime();
}

QString stamp()
{
    return RecordTimeStamp(now());
}
QString dtStamp()
{
    return QStringLiteral("Dt:") + stamp();
}

// ---- Texts ----

// A text of the language object's field, or of its key while the fields are not loaded.
QString langField(QString TConstLangV::*field, const char* key)
{
    if (ConstLangV != nullptr && !(ConstLangV->*field).isEmpty())
        return ConstLangV->*field;
    return core::langText(QString::fromLatin1(key));
}

QString lineEnd()
{
    return GlobalVar != nullptr ? GlobalVar->LineEnd : QStringLiteral("\r\n");
}

// A text that may stand as a value in an ini line: no line break or other control character.
bool fitsIniValue(const QString& text)
{
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
    return true;
}

bool debugMode()
{
    return GlobalVar != nullptr && GlobalVar->DebugMode != 0;
}

// ---- The record ----

const QString kSecPrtInfo = QStringLiteral("PrtInfo");

void record(const QString& section, const QString& key, const QString& value)
{
    if (!ZumoVar->WritePrtInfoValue(section, key, value))
        qCWarning(lcStartUpConnect) << "connection record not written:" << section << key;
}

// The lines of the record that one step of the connection writes, in their order: they are written
// together, in one replacement of the file, before the connection goes on to talk to the printer.
class RecordStep
{
public:
    void add(const QString& section, const QString& key, const QString& value)
    {
        entries_.append(platform::IniEntry{section, key, value});
    }
    void write()
    {
        if (entries_.isEmpty())
            return;
        if (!ZumoVar->WriteConnectionRecord(entries_)) {
            for (const platform::IniEntry& e : entries_)
                qCWarning(lcStartUpConnect) << "connection record not written:" << e.section << e.key;
        }
        entries_.clear();
    }

private:
    QList<platform::IniEntry> entries_;
};

QString openPortSection()
{
    return ZumoVar->OpenPortSection;
}
QString prtNameSection()
{
    return ZumoVar->PrtNameSection;
}

// Step 5 of the connection: the daily notice and the window caption, in debug mode only.
void debugModeExtras(SetToolView& view, const QString& readName)
{
    const QString today = now().date().toString(QStringLiteral("yyyy-MM-dd"));
    if (ZumoVar->ReadPrtInfoValue(ZumoVar->Is1Section, ZumoVar->Is1DateKey) != today) {
        GlobalVar->ShowMessageDialog(QStringLiteral("__:从设备读取到的机型:") + readName, 113, 396);
        record(ZumoVar->Is1Section, ZumoVar->Is1DateKey, today);
    }
    QString version;
    if (GlobalVar->Edition != nullptr && GlobalVar->Edition->UseVersion == 1)
        version = GlobalVar->Edition->Version;
    else
        version = ReadLanguageText(LangIniFileName, QStringLiteral("Global"), QStringLiteral("_Version"));
    view.setWindowCaption(core::langText(QStringLiteral("Caption")) + QStringLiteral("  ") + version +
                          QStringLiteral("  ") + readName + QStringLiteral(" (") + GlobalVar->ToolType +
                          QLatin1Char(' ') + GlobalVar->OemCo + QLatin1Char(')'));
    view.addTestLog(QStringLiteral("test - 从设备读取到的机型:") + readName);
}

// Step 11: the latest published version, when the option and the permission allow the query.
void onlineVersionCheck(SetToolView& view, const QString& printerVersion)
{
    const QString on = ConstVar != nullptr ? ConstVar->FwVerCheckOnSelectOn : QStringLiteral("1");
    if (ZumoVar->FwCheckOnSelPrt != on)
        return;
    if (CmdsLibrary().GetPermissionByNo(QString::fromLatin1(FwCheckPermissionNo)) != 1)
        return;
    QString latest, link, text3, text4, longText;
    if (CmdsLibrary().GetPrtFirmwareLastOutputInfo(ZumoVar->FwVerServiceUrl, ZumoVar->GetCurPrtDisplayName(),
                                                   latest, link, text3, text4, longText) == 0) {
        qCInfo(lcStartUpConnect) << "firmware-version service: no answer";
        return;
    }
    view.setLatestFirmwareText(LatestFirmwareLine(latest, printerVersion));
}

} // namespace

void SetConnectionRecordClock(std::function<QDateTime()> clock)
{
    const std::lock_guard lock(clockMutex());
    recordClock() = std::move(clock);
}

QString RecordTimeStamp(const QDateTime& when)
{
    return when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss-zzz"));
}

QString LatestFirmwareLine(const QString& latest, const QString& printerVersion)
{
    if (IsNewerFirmwareVersion(latest, printerVersion))
        return ReplaceFirst(langField(&TConstLangV::Lang_All_00210068_11, "Lang_All_00210068_11"), u"{0}",
                                 latest);
    QString text =
        ReplaceFirst(langField(&TConstLangV::Lang_All_00210077_11, "Lang_All_00210077_11"), u"{0}", latest);
    // Without the printer's version nothing is known about which is newer: the latest version alone.
    if (!printerVersion.trimmed().isEmpty())
        text += QLatin1Char(' ') + langField(&TConstLangV::Lang_All_00210072_11, "Lang_All_00210072_11");
    return text;
}

void StartUpConnect(SetToolView& view)
{
    TDevPrt* dev = CurrentDevPrt();
    if (dev == nullptr || dev->PrinterCreated == 0)
        return;

    bool openedHere = false;
    bool connected = false;
    QString printerVersion;
    auto closeIfOpenedHere = [&] {
        if (openedHere) {
            openedHere = false;
            (void)dev->ClosePort(true);
        }
    };
    // The resolution of the printer connected before must not stand for this one when this connection reads
    // none. It is dropped only then: a speed list refilled for no resolution and again for the same one would
    // lose the speed shown (a loaded default set, a parameter file).
    bool resolutionRead = false;
    const auto forgetResolution = [&view, &resolutionRead] {
        if (resolutionRead || PrinterDpiText.isEmpty())
            return;
        PrinterDpiText.clear();
        view.setDpiText(QString());
        view.fillPrintSpeedList();
    };
    try {
        // The attempt is in the file before the open, so that a start that dies inside it is seen next
        // time. Each step's lines are written together, before the next exchange with the printer.
        RecordStep step;
        step.add(openPortSection(), QStringLiteral("OpenPortBeforeInfo"), dtStamp());
        step.add(openPortSection(), QStringLiteral("OpenPortPrtPort"), dev->PortName);
        step.add(openPortSection(), ZumoVar->OpenPortResKey, QString::fromLatin1(RecordResUnknown));
        step.write();
        const bool wasOpen = dev->PortIsOpen() != 0;
        const bool opened = dev->OpenPort(false);
        openedHere = opened && !wasOpen;
        step.add(openPortSection(), QStringLiteral("OpenPortAfterInfo"), dtStamp());
        if (!opened) {
            step.add(openPortSection(), ZumoVar->OpenPortResKey, QString::fromLatin1(RecordResFailed));
            step.add(openPortSection(), QStringLiteral("OpenPortTime"), stamp());
            step.write();
            qCInfo(lcStartUpConnect) << "port" << dev->PortName << "did not open:" << dev->LastResult;
            forgetResolution();
            return;
        }
        step.add(openPortSection(), ZumoVar->OpenPortResKey, QString::fromLatin1(RecordResSucc));
        step.add(openPortSection(), QStringLiteral("OpenPortTime"), stamp());

        // No model query is sent: the name read from the printer stays empty.
        const QString readName;
        step.add(prtNameSection(), QStringLiteral("Get_PrtName_BeforeInfo"), dtStamp());
        step.add(prtNameSection(), ZumoVar->PrtNameResKey, QString::fromLatin1(RecordResUnknown));
        step.add(prtNameSection(), QStringLiteral("Get_PrtName_AfterInfo"), dtStamp());
        step.add(prtNameSection(), ZumoVar->PrtNameResKey, QString::fromLatin1(RecordResSucc));

        if (debugMode()) {
            step.write();  // in the file before the notice waits for the user
            debugModeExtras(view, readName);
        }

        const QString model = ZumoVar->GetCurPrtName();
        step.add(kSecPrtInfo, QStringLiteral("PrinterName"), fitsIniValue(model) ? model : QString());
        step.add(kSecPrtInfo, QStringLiteral("PrtName"), readName);
        step.add(kSecPrtInfo, QStringLiteral("PrtNameReadTime:"), stamp());
        step.write();

        const PrinterDpiReading dpi = ReadPrinterDpi();
        if (!dpi.text.isEmpty() || dpi.count != 0) {
            PrinterDpiText = dpi.text;
            resolutionRead = true;
            view.fillPrintSpeedList();
            if (GlobalVar != nullptr)
                GlobalVar->WriteDebugLog(QStringLiteral("DPI(203dpi,300dpi):") + dpi.text);
            step.add(kSecPrtInfo, QStringLiteral("DPI"), dpi.text);
            step.add(kSecPrtInfo, QStringLiteral("DPIReadTime:"), stamp());
            step.write();
            view.setDpiText(dpi.text);

            bool success = false;
            GetPrtFwVer(false, success, false, printerVersion);
            // A version that is no printable text is not shown as one: the field says it was not read.
            view.setFirmwareVersionText(success ? printerVersion
                                                : core::langText(QStringLiteral("Lang_FwVersionUnreadable")));
            connected = true;
        } else {
            qCInfo(lcStartUpConnect) << "no resolution read: version and online checks skipped";
            forgetResolution();
        }
        closeIfOpenedHere();
        if (connected)
            onlineVersionCheck(view, printerVersion);
    } catch (const std::exception& e) {
        closeIfOpenedHere();
        try {
            forgetResolution();
        } catch (...) {
        }
        const QString text = langField(&TConstLangV::Lang_Word_BreakDown, "Lang_Word_BreakDown") +
                             QLatin1Char(' ') + QString::fromLocal8Bit(e.what()) +
                             QStringLiteral(" (ERRNO:20191009_144701)");
        qCWarning(lcStartUpConnect) << text;
        if (GlobalVar != nullptr)
            GlobalVar->ShowInfoMessage(text);
        else
            core::showInfoBox(MsgTitleMessage, text);
    } catch (...) {
        closeIfOpenedHere();
        try {
            forgetResolution();
        } catch (...) {
        }
        const QString text = langField(&TConstLangV::Lang_Word_BreakDown, "Lang_Word_BreakDown") +
                             QStringLiteral("  (ERRNO:20191009_144701)");
        if (GlobalVar != nullptr)
            GlobalVar->ShowInfoMessage(text);
        else
            core::showInfoBox(MsgTitleMessage, text);
    }
}

void StartUpConnectWithBusyPanel(SetToolView& view)
{
    struct Hide {
        SetToolView& view;
        ~Hide() { view.hideBusyPanel(); }
    };
    view.showBusyPanel(
        langField(&TConstLangV::Lang_Word_WaitReadPrtBasicInfo, "Lang_Word_WaitReadPrtBasicInfo"));
    const Hide hide{view};
    StartUpConnect(view);
}

bool DeferredStartUpConnect(SetToolView& view)
{
    if (view.longActionRunning()) {
        qCInfo(lcStartUpConnect) << "deferred start-up connection skipped: the port is in use";
        return false;
    }
    StartUpConnectWithBusyPanel(view);
    return true;
}

void CheckLastStartTrace(SetToolView& view)
{
    if (view.StartHintShown != 0 || ZumoVar == nullptr)
        return;
    view.StartHintShown = 1;

    const QString le = lineEnd();
    const auto hint = [&](const QString& firstLine) {
        return firstLine + le + langField(&TConstLangV::Lang_All_00210219_12, "Lang_All_00210219_12") + le +
               le + langField(&TConstLangV::Lang_All_00210219_14, "Lang_All_00210219_14") + le +
               langField(&TConstLangV::Lang_All_00210219_15, "Lang_All_00210219_15");
    };
    const auto ask = [](const QString& text) {
        return GlobalFunc != nullptr
                   ? GlobalFunc->AskOkCancel(text)
                   : core::dialogs().show(core::BoxKind::Question, QStringLiteral("Warn"), text);
    };

    const QString openRes = ZumoVar->ReadPrtInfoValue(ZumoVar->OpenPortSection, ZumoVar->OpenPortResKey);
    if (openRes == QLatin1StringView(RecordResUnknown) || openRes == QLatin1StringView(RecordResFailed)) {
        if (ask(hint(langField(&TConstLangV::Lang_All_00210219_13, "Lang_All_00210219_13"))))
            return;
    }
    if (ZumoVar->ReadPrtInfoValue(ZumoVar->PrtNameSection, ZumoVar->PrtNameResKey) ==
        QLatin1StringView(RecordResUnknown))
        (void)ask(hint(langField(&TConstLangV::Lang_All_00210219_11, "Lang_All_00210219_11")));
}
