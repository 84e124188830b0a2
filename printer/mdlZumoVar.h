// Printer-state singleton: current model names, factory flag, settings store files and the event queue.
#pragma once

#include "platform/ini_file.h"
#include "printer/mdlType.h"
#include "printer/mdlZumoVarLists.h"

#include <QList>
#include <QPalette>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <mutex>

class QWidget;
class TDevPrt;

// ---- Store files and their names ----

inline constexpr char kSysPmFileName[] = "PrtConfig_SysPm.ini";   // edition data folder
inline constexpr char kPrtInfoFileName[] = "PrtInfo.ini";         // beside the program
inline constexpr char kPrtConfigUserFileName[] = "PrtConfig_User.ini";  // beside the program
inline constexpr char kDefaultSettingsFileName[] = "DefaultSettings.ini";
inline constexpr char kZHeadClosePrtListFileName[] = "PrinterList_ZHeadClose.txt";

// Built-in address of the firmware-version web service (the "PFwVServiceUrlAddr" key only records it).
inline constexpr char kFwVerServiceUrl[] = "https://fwservice.velka-utility.example/portal/Velka/getList";

// Per-model user options: <edition data folder>UcByPrt/<model>/Uc__frmSysPara__<option id>.ini,
// section "UserConfig".
inline constexpr char kUserCfgFolderName[] = "UcByPrt";
inline constexpr char kUserCfgFilePrefix[] = "Uc__frmSysPara";
inline constexpr char kUserCfgSection[] = "UserConfig";
inline constexpr char kUserCfgFtnTag[] = "{FTN999}";
inline constexpr char kUserCfgFormName[] = "frmSysPara";
inline constexpr char kUserCfgValueSuffix[] = "_CfgValue";
inline constexpr int kUserCfgModelWidth = 60;  // the model name is padded with '_' to this many characters
// The options stored so far: file id and option name.
inline constexpr char kProtocolAutoSupportId[] = "ProtocolType_Auto_Support";
inline constexpr char kProtocolAutoSupportName[] = "ProtocolType_Auto_Support_Para1";
inline constexpr char kDplModuleStyleAId[] = "DplModuleStyleA";
inline constexpr char kDplModuleStyleAName[] = "DplModuleStyleA_Para1";

// Language template of the transfer progress sizes ("{0}".."{5}").
inline constexpr char kProgressSizesTemplateKey[] = "Lang_All_00210058_11";
// getval "version": the debug query's command as hexadecimal text.
inline constexpr char kDebugVersionQueryHex[] =
    "1b 1c 26 20 56 31 20 67 65 74 76 61 6c 20 22 76 65 72 73 69 6f 6e 22 0d 0a";
inline constexpr std::int32_t kDebugVersionReplyBytes = 9;

// True when a model name may become part of a folder path or an ini key: not empty, no '/', '\', "..",
// '=', '[', ']', control characters, and not starting with ';' (a comment in an ini file). The name
// stays usable for everything else (feature checks, display); only the files refuse it.
bool IsModelNameUsableInFiles(const QString& modelName);

// The key of a per-model user option: "(" + model padded with '_' to at least 60 characters +
// "){FTN999} - (frmSysPara) - " + option name + "_CfgValue".
QString UserCfgKey(const QString& modelName, const QString& optionName);

class TZumoVar : public TZumoVarLists
{
public:
    TZumoVar();
    ~TZumoVar() override;
    TZumoVar(const TZumoVar&) = delete;
    TZumoVar& operator=(const TZumoVar&) = delete;

    // ---- Store file names, sections and keys (set by the constructor, never changed) ----
    QString DefaultSettingsFile;  // beside the program: saved default sets
    // Copies of the per-model user option file's name parts.
    QString UserCfgFilePrefix;    // "Uc__frmSysPara"
    QString UserCfgSection;       // "UserConfig"
    QString UserCfgFtnTag;        // "{FTN999}"
    QString UserCfgFormName;      // "frmSysPara"
    QString UserCfgValueSuffix;   // "_CfgValue"
    QString Is1Section;           // "__Is1"
    QString Is1DateKey;           // "__Is1Date"
    QString PrtInfoFile;          // beside the program: the connection record
    QString PrtConfigUserFile;    // beside the program: created empty, nothing else
    QString PrtInfoT1Section;     // "T1"
    QString DefPrtKey;            // "DefPrt"
    QString DefLangIdKey;         // "DefLangID"
    QString OtaDelayKey;          // "DownFirmwareOtaDelay"
    QString OpenPortSection;      // "PrtInfo_OpenPort"
    QString OpenPortResKey;       // "OpenPortRes"
    QString PrtNameSection;       // "PrtInfo_PrtName"
    QString PrtNameResKey;        // "Get_PrtName_Res"
    QString ZHeadClosePrtListFile;  // "PrinterList_ZHeadClose.txt"
    QString SysPmFile;            // edition data folder + "PrtConfig_SysPm.ini"; empty when no folder
    QString SysPmSection;         // "SysPm"
    QString LastSelPrtNameKey;    // "LastSelPrtName"
    QString FwVerUrlKey;          // "PFwVServiceUrlAddr"
    QString FwCheckOnRunKey;      // "CheckPrtFwVerWhenRun"
    QString FwCheckOnSelPrtKey;   // "CheckPrtFwVerWhenSelPrt"
    QString LastPrtPortSection;   // "SysPm_LastPrtPort"

    // 1 when the program was started with "-Factory" as its first argument.
    std::uint8_t FactoryMode = 0;
    std::unique_ptr<TDevPrt> DevPrt;  // the device object, owned

    std::int32_t BuzzerReadOk = 0;      // 1 once the buzzer value was read in the current full read
    std::int32_t LabelWidthReadOk = 0;  // 1 once the DPL label width was read in the current full read
    std::int32_t DensityMax = 30;       // bounds of the density edit
    std::int32_t DensityMin = 0;

    // Language folder (trailing '/'), file and id of the current language; set by the main window.
    QString LangDir;
    QString LangFile;
    QString LangId;

    // The developer byte-to-text form, created on first use by its opener, freed here.
    std::unique_ptr<QWidget> Byte2StrForm;

    // Background of an editable edit (the window colour) and of a read-only one (the button face).
    QPalette::ColorRole EditColor = QPalette::Base;
    QPalette::ColorRole ReadOnlyColor = QPalette::Button;

    std::int32_t LayoutStyle = 1;      // 1: the main window shows its button panel, not its tool bar
    std::int32_t MaxFileNameLen = 31;  // longest file name accepted for a download (characters)

    // System options of PrtConfig_SysPm.ini (InitSysPm).
    QString LastSelPrtName;
    QString FwVerServiceUrl;  // always the built-in address
    QString FwCheckOnRun;     // "1" = check the printer firmware version at start
    QString FwCheckOnSelPrt;  // "1" = check it when a model is selected

    // Progress reports of the command library, in order of arrival. Touch it only between LockMsgQueue
    // and UnlockMsgQueue (or use TakeMsgs).
    QList<TTypCEDMsg> MsgQueue;

    std::uint8_t DebugModeCopy = 0;  // the debug flag of the global state object at creation

    // ---- Settings store. Every call opens the file afresh; a missing file is created empty first. ----
    QString ReadSysPmValue(const QString& section, const QString& key);
    bool WriteSysPmValue(const QString& section, const QString& key, const QString& value);
    QString ReadPrtInfoValue(const QString& section, const QString& key);
    bool WritePrtInfoValue(const QString& section, const QString& key, const QString& value);
    // Lines of the connection record, written at once: one replacement of the file, all or nothing. The
    // record is rewritten several times at every connection, so the file is handed to the system without
    // waiting for the disk: it survives the program's end, and a power cut may bring back the record before.
    bool WriteConnectionRecord(const QList<platform::IniEntry>& entries);
    // Reads the system options, writing every missing one with its default.
    void InitSysPm();
    // model + "_LastPrt" / "_LastPortTypeId" / "_LastPrtPort"; empty for a model name the files refuse.
    QString GetLastPrtKey(const QString& modelName) const;
    QString GetLastPortTypeIdKey(const QString& modelName) const;
    QString GetLastPrtPortKey(const QString& modelName) const;
    // <edition data folder>UcByPrt/<current model>/, made level by level; empty when the edition data
    // folder does not exist, the current model name is refused for files, or a level cannot be made.
    QString GetUserCfgDir() const;
    // Full path of the user option file for an option id; empty when it cannot be placed.
    QString GetUserCfgFile(const QString& optionId) const;
    // Empty when the file cannot be made; else the key's value (empty when absent).
    QString ReadUserCfgValue(const QString& optionName, const QString& optionId) const;
    bool WriteUserCfgValue(const QString& optionName, const QString& optionId, const QString& value);

    // ---- Model names (any thread may read them) ----
    QString GetCurPrtName() const;
    void SetCurPrtName(const QString& name);
    QString GetCurPrtDisplayName() const;
    void SetCurPrtDisplayName(const QString& name);
    QString GetSpeedPrtName() const;
    void SetSpeedPrtName(const QString& name);

    // ---- Feature checks ----
    // For the model applied last (FtnCurrentModel); `list` receives the feature's model group.
    bool IsFtnEnabled(const QString& featureId, QString* list = nullptr) const;
    bool IsFtnEnabledForModel(const QString& featureId, const QString& modelName,
                              QString* list = nullptr) const;

    // The selectable models: the edition's own list when it uses one, else "_PrinterList" of [Global]
    // in the base language file; both source texts come back as well.
    QStringList GetPrinterList(QString* languageFileList = nullptr, QString* editionList = nullptr) const;

    // ---- Language texts ----
    // The key from LangFile in section LangId (language folder LangDir); before the main window has set
    // them, the text of the current language.
    QString GetLangText(const QString& key) const;
    QString ReadLangKey(const QString& file, const QString& section, const QString& key) const;

    void ClearReadFlags();
    // The template "Lang_All_00210058_11" with {0},{1},{2} = whole MB, remaining KB, remaining bytes of
    // the total and {3},{4},{5} the same for the done count (1 MB = 1048576 bytes). Negative counts
    // are taken as 0.
    QString FormatProgressSizes(std::int64_t totalBytes, std::int64_t doneBytes) const;
    // The same with an explicit template (for callers that hold it already, and tests).
    static QString FormatProgressSizes(const QString& textTemplate, std::int64_t totalBytes,
                                       std::int64_t doneBytes);

    // Debug mode only: getval "version" through the command library's own port access (open, write,
    // read 9 bytes, close). Every failure is ignored; nothing is shown.
    void DebugQueryVersion();

    // ---- Command-library callbacks and the message queue ----
    // Hands the six callbacks to the command library, each skipped when its entry is missing; a second
    // call does nothing.
    void RegisterIoCallbacks();
    void LockMsgQueue();
    void UnlockMsgQueue();
    // Appends one message (Handled false) under the lock.
    void AddMsg(std::int32_t kind, std::int32_t subKind, std::int32_t value1, std::int32_t value2,
                const QString& text, const QString& info1, const QString& info2, const QString& info3,
                const QString& info4, const QString& info5, const QString& info6);
    // Removes every queued message under the lock.
    void ClearMsgQueue();
    // Takes every queued message out, in order of arrival, under the lock.
    QList<TTypCEDMsg> TakeMsgs();

protected:
    // The option lists ask for the current model names and the per-model AUTO option through these.
    QString ListModelName() const override;
    QString ListDisplayModelName() const override;
    QString ReadProtocolAutoSupportOption() const override;

private:
    // Makes this object the receiver of the library's events / stops that (before anything is freed).
    void AttachMsgQueue();
    void DetachMsgQueue();
    QString editionDataDir() const;
    QString storeRead(const QString& path, const QString& section, const QString& key) const;
    bool storeWrite(const QString& path, const QString& section, const QString& key, const QString& value);

    mutable std::mutex namesMutex_;  // guards the three model names
    QString curPrtName_;
    QString curPrtDisplayName_;
    QString speedPrtName_;
    bool ioCallbacksRegistered_ = false;
};

// The singleton: empty before CreateZumoVar and after FreeZumoVar.
extern TZumoVar* ZumoVar;
// Creates the singleton when it is empty (last of the singletons at start-up).
void CreateZumoVar();
// Empties the reference, then frees the object (main-window destruction).
void FreeZumoVar();
// The singleton's device object; null while the singleton does not exist.
TDevPrt* CurrentDevPrt();
// The option-list inputs of the singleton; while it does not exist, the same inputs from the globals and
// the feature check's current model.
OptionListInputs CurrentListInputs();
