// Printer-state singleton: creation order, model names, settings store files, language texts, debug query.
#include "printer/mdlZumoVar.h"

#include "core/cmds_library.h"
#include "core/mdlConstLangVar.h"
#include "core/mdlFunction.h"
#include "core/mdlGlobal.h"
#include "core/mdlGlobalVar.h"
#include "core/mdlOemClass.h"
#include "core/text_provider.h"
#include "platform/folders.h"
#include "platform/ini_file.h"
#include "printer/mdlConstVar.h"
#include "printer/mdlDevPrt.h"
#include "printer/mdlZumoFuncFTN.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QWidget>

#include <algorithm>
#include <array>
#include <mutex>

Q_LOGGING_CATEGORY(lcZumoVar, "printer.zumovar")

TZumoVar* ZumoVar = nullptr;

TDevPrt* CurrentDevPrt() { return ZumoVar != nullptr ? ZumoVar->DevPrt.get() : nullptr; }

OptionListInputs CurrentListInputs()
{
    if (ZumoVar != nullptr)
        return ZumoVar->ListInputs();
    OptionListInputs in;
    in.generation = ProtocolGeneration.load();
    in.altCmdSet = AltCmdSet.load();
    in.model = FtnCurrentModel();
    in.languageId = CurLanguageId;
    in.factoryMode = FactoryMode == 1;
    return in;
}

namespace {

// Serialises the read-modify-write of the store files inside the process (the start-up connection and
// the windows may write the same file from different threads).
std::mutex g_storeMutex;

QString withTrailingSlash(const QString& dir)
{
    if (dir.isEmpty() || dir.endsWith(u'/'))
        return dir;
    return dir + u'/';
}

// Creates the store file empty when it is missing; true when a regular file is there afterwards. The
// parent folder is made only when asked (files beside the program may go to a fresh user-data root).
bool ensureStoreFile(const QString& path, bool makeFolder)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    if (info.isFile())
        return true;
    if (info.exists()) {
        qCWarning(lcZumoVar) << "store file is not a regular file:" << path;
        return false;
    }
    if (makeFolder && !QDir().mkpath(info.absolutePath())) {
        qCWarning(lcZumoVar) << "cannot make the folder of" << path;
        return false;
    }
    return CreateEmptyFileIfMissing(path) && QFileInfo(path).isFile();
}

// Option ids become part of a file name: the same rule as model names.
bool isUsableOptionId(const QString& id)
{
    return IsModelNameUsableInFiles(id);
}

QString fwCheckOnRunOff()
{
    return ConstVar != nullptr ? ConstVar->FwVerCheckOnRunOff : QStringLiteral("0");
}

QString fwCheckOnSelectOff()
{
    return ConstVar != nullptr ? ConstVar->FwVerCheckOnSelectOff : QStringLiteral("0");
}

}  // namespace

bool IsModelNameUsableInFiles(const QString& modelName)
{
    if (modelName.isEmpty() || modelName.trimmed().isEmpty())
        return false;
    if (modelName.contains(u'/') || modelName.contains(u'\\') || modelName.contains(QStringLiteral("..")) ||
        modelName.contains(u'=') || modelName.contains(u'[') || modelName.contains(u']'))
        return false;
    if (modelName.trimmed().startsWith(u';'))
        return false;
    for (const QChar c : modelName)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
    return true;
}

QString UserCfgKey(const QString& modelName, const QString& optionName)
{
    return u'(' + modelName.leftJustified(kUserCfgModelWidth, u'_', false) + u')' +
           QLatin1String(kUserCfgFtnTag) + QStringLiteral(" - (") + QLatin1String(kUserCfgFormName) +
           u')' + QStringLiteral(" - ") + optionName + QLatin1String(kUserCfgValueSuffix);
}

// ---- Creation and destruction ----

TZumoVar::TZumoVar()
{
    // 1. Saved default sets; the name parts of the per-model user option files.
    DefaultSettingsFile = platform::besideProgramPath(QLatin1String(kDefaultSettingsFileName));
    UserCfgFilePrefix = QLatin1String(kUserCfgFilePrefix);
    UserCfgSection = QLatin1String(kUserCfgSection);
    UserCfgFtnTag = QLatin1String(kUserCfgFtnTag);
    UserCfgFormName = QLatin1String(kUserCfgFormName);
    UserCfgValueSuffix = QLatin1String(kUserCfgValueSuffix);

    // 2. The connection record and the user file beside the program, created empty when missing.
    PrtInfoFile = platform::besideProgramPath(QLatin1String(kPrtInfoFileName));
    if (!ensureStoreFile(PrtInfoFile, true))
        qCWarning(lcZumoVar) << "the connection record cannot be created:" << PrtInfoFile;
    PrtConfigUserFile = platform::besideProgramPath(QLatin1String(kPrtConfigUserFileName));
    if (!ensureStoreFile(PrtConfigUserFile, true))
        qCWarning(lcZumoVar) << "the user file cannot be created:" << PrtConfigUserFile;

    // 3. The system options in the edition's data folder.
    SysPmSection = QStringLiteral("SysPm");
    LastSelPrtNameKey = QStringLiteral("LastSelPrtName");
    FwVerUrlKey = QStringLiteral("PFwVServiceUrlAddr");
    FwCheckOnRunKey = QStringLiteral("CheckPrtFwVerWhenRun");
    FwCheckOnSelPrtKey = QStringLiteral("CheckPrtFwVerWhenSelPrt");
    LastPrtPortSection = QStringLiteral("SysPm_LastPrtPort");
    const QString dataDir = editionDataDir();
    SysPmFile = dataDir.isEmpty() ? QString() : dataDir + QLatin1String(kSysPmFileName);
    if (SysPmFile.isEmpty())
        qCWarning(lcZumoVar) << "no user-data folder: the system options are not stored";
    else if (!ensureStoreFile(SysPmFile, false))
        qCWarning(lcZumoVar) << "the system options file cannot be created:" << SysPmFile;
    InitSysPm();

    // 4. Read flags, density bounds, the device object.
    BuzzerReadOk = 0;
    LabelWidthReadOk = 0;
    DensityMax = 30;
    DensityMin = 0;
    DevPrt = std::make_unique<TDevPrt>();

    // 5. The Bluetooth option words and the button grid were set by the lists' base; the print-mode
    // arrays start empty; the edit colours.
    PrintModeValues.clear();
    PrintModeCaptions.clear();
    EditColor = QPalette::Base;
    ReadOnlyColor = QPalette::Button;

    // 6. Names of the connection record; layout and file-name limits.
    Is1Section = QStringLiteral("__Is1");
    Is1DateKey = QStringLiteral("__Is1Date");
    PrtInfoT1Section = QStringLiteral("T1");
    DefPrtKey = QStringLiteral("DefPrt");
    DefLangIdKey = QStringLiteral("DefLangID");
    OtaDelayKey = QStringLiteral("DownFirmwareOtaDelay");
    OpenPortSection = QStringLiteral("PrtInfo_OpenPort");
    OpenPortResKey = QStringLiteral("OpenPortRes");
    PrtNameSection = QStringLiteral("PrtInfo_PrtName");
    PrtNameResKey = QStringLiteral("Get_PrtName_Res");
    ZHeadClosePrtListFile = QLatin1String(kZHeadClosePrtListFileName);
    LayoutStyle = 1;
    MaxFileNameLen = 31;

    // 7. Factory mode: settled by the start-up switch (first argument exactly "-Factory").
    FactoryMode = ::FactoryMode != 0 ? 1 : 0;

    // 8. The message queue and the option lists exist empty; the debug flag as it is now.
    MsgQueue.clear();
    DebugModeCopy = GlobalVar != nullptr ? GlobalVar->DebugMode : 0;

    // 9. From now on the command library's events land in this object's queue.
    AttachMsgQueue();
}

TZumoVar::~TZumoVar()
{
    // Events that arrive from now on are dropped instead of reaching a dying object.
    DetachMsgQueue();
    DevPrt.reset();
    Byte2StrForm.reset();
    PrintModeValues.clear();
    PrintModeCaptions.clear();
    ClearMsgQueue();
}

void CreateZumoVar()
{
    if (ZumoVar == nullptr)
        ZumoVar = new TZumoVar();
}

void FreeZumoVar()
{
    if (ZumoVar == nullptr)
        return;
    TZumoVar* object = ZumoVar;
    ZumoVar = nullptr;
    delete object;
}

// ---- Settings store ----

QString TZumoVar::editionDataDir() const
{
    if (GlobalVar == nullptr)
        return QString();
    // The edition's own folder; the base edition has none, and then the brand's user-data folder takes
    // its place rather than whatever the working folder happens to be.
    if (GlobalVar->Edition != nullptr && !GlobalVar->Edition->UserDataDir.isEmpty())
        return withTrailingSlash(GlobalVar->Edition->UserDataDir);
    return withTrailingSlash(GlobalVar->UserDataDir);
}

QString TZumoVar::storeRead(const QString& path, const QString& section, const QString& key) const
{
    if (section.trimmed().isEmpty() || key.trimmed().isEmpty())
        return QString();
    std::lock_guard lock(g_storeMutex);
    if (!ensureStoreFile(path, false))
        return QString();
    return platform::IniFile(path).readString(section, key, QString());
}

bool TZumoVar::storeWrite(const QString& path, const QString& section, const QString& key,
                          const QString& value)
{
    if (section.trimmed().isEmpty() || key.trimmed().isEmpty())
        return false;
    std::lock_guard lock(g_storeMutex);
    if (!ensureStoreFile(path, false))
        return false;
    const bool ok = platform::IniFile(path).writeString(section, key, value);
    if (!ok)
        qCWarning(lcZumoVar) << "cannot write" << section << key << "to" << path;
    return ok;
}

QString TZumoVar::ReadSysPmValue(const QString& section, const QString& key)
{
    return storeRead(SysPmFile, section, key);
}

bool TZumoVar::WriteSysPmValue(const QString& section, const QString& key, const QString& value)
{
    return storeWrite(SysPmFile, section, key, value);
}

QString TZumoVar::ReadPrtInfoValue(const QString& section, const QString& key)
{
    return storeRead(PrtInfoFile, section, key);
}

bool TZumoVar::WritePrtInfoValue(const QString& section, const QString& key, const QString& value)
{
    return storeWrite(PrtInfoFile, section, key, value);
}

bool TZumoVar::WriteConnectionRecord(const QList<platform::IniEntry>& entries)
{
    for (const platform::IniEntry& e : entries) {
        if (e.section.trimmed().isEmpty() || e.key.trimmed().isEmpty())
            return false;
    }
    std::lock_guard lock(g_storeMutex);
    if (!ensureStoreFile(PrtInfoFile, false))
        return false;
    const bool ok = platform::IniFile(PrtInfoFile).writeStrings(entries, platform::WriteSync::ToSystem);
    if (!ok)
        qCWarning(lcZumoVar) << "cannot write" << entries.size() << "values to" << PrtInfoFile;
    return ok;
}

void TZumoVar::InitSysPm()
{
    // The fields get their defaults first, so that they hold them also when the file is missing.
    LastSelPrtName.clear();
    FwVerServiceUrl = QLatin1String(kFwVerServiceUrl);
    FwCheckOnRun = fwCheckOnRunOff();
    FwCheckOnSelPrt = fwCheckOnSelectOff();

    std::lock_guard lock(g_storeMutex);
    if (SysPmFile.isEmpty() || !QFileInfo(SysPmFile).isFile())
        return;
    platform::IniFile ini(SysPmFile);

    // A key counts as present whatever its letter case, as every ini lookup matches it; otherwise its
    // default would overwrite the value that is there.
    const bool hasSection = ini.sections().contains(SysPmSection, Qt::CaseInsensitive);
    const struct {
        const QString& key;
        QString defaultValue;
    } options[] = {
        {LastSelPrtNameKey, LastSelPrtName},
        {FwVerUrlKey, FwVerServiceUrl},
        {FwCheckOnRunKey, FwCheckOnRun},
        {FwCheckOnSelPrtKey, FwCheckOnSelPrt},
    };
    for (const auto& option : options) {
        const bool missing = !hasSection || !ini.keyExists(SysPmSection, option.key, Qt::CaseInsensitive);
        if (missing && !ini.writeString(SysPmSection, option.key, option.defaultValue))
            qCWarning(lcZumoVar) << "cannot write the default of" << option.key << "to" << SysPmFile;
    }

    // The service address is never read back: the built-in one stays in use.
    LastSelPrtName = ini.readString(SysPmSection, LastSelPrtNameKey, QString());
    FwCheckOnRun = ini.readString(SysPmSection, FwCheckOnRunKey, QString());
    FwCheckOnSelPrt = ini.readString(SysPmSection, FwCheckOnSelPrtKey, QString());
}

QString TZumoVar::GetLastPrtKey(const QString& modelName) const
{
    return IsModelNameUsableInFiles(modelName) ? modelName + QStringLiteral("_LastPrt") : QString();
}

QString TZumoVar::GetLastPortTypeIdKey(const QString& modelName) const
{
    return IsModelNameUsableInFiles(modelName) ? modelName + QStringLiteral("_LastPortTypeId") : QString();
}

QString TZumoVar::GetLastPrtPortKey(const QString& modelName) const
{
    return IsModelNameUsableInFiles(modelName) ? modelName + QStringLiteral("_LastPrtPort") : QString();
}

QString TZumoVar::GetUserCfgDir() const
{
    const QString base = editionDataDir();
    if (base.isEmpty() || !QFileInfo(base).isDir())
        return QString();
    const QString model = GetCurPrtName();
    if (!IsModelNameUsableInFiles(model)) {
        qCWarning(lcZumoVar) << "model name not usable as a folder:" << model;
        return QString();
    }
    const QString byModel = base + QLatin1String(kUserCfgFolderName) + u'/';
    const QString dir = byModel + model + u'/';
    QDir d;
    if (!(QFileInfo(byModel).isDir() || d.mkdir(byModel)) || !(QFileInfo(dir).isDir() || d.mkdir(dir))) {
        qCWarning(lcZumoVar) << "cannot make the user option folder" << dir;
        return QString();
    }
    return dir;
}

QString TZumoVar::GetUserCfgFile(const QString& optionId) const
{
    if (!isUsableOptionId(optionId))
        return QString();
    const QString dir = GetUserCfgDir();
    if (dir.isEmpty())
        return QString();
    return dir + UserCfgFilePrefix + QStringLiteral("__") + optionId + QStringLiteral(".ini");
}

QString TZumoVar::ReadUserCfgValue(const QString& optionName, const QString& optionId) const
{
    const QString file = GetUserCfgFile(optionId);
    if (file.isEmpty())
        return QString();
    return storeRead(file, UserCfgSection, UserCfgKey(GetCurPrtName(), optionName));
}

bool TZumoVar::WriteUserCfgValue(const QString& optionName, const QString& optionId, const QString& value)
{
    const QString file = GetUserCfgFile(optionId);
    if (file.isEmpty())
        return false;
    return storeWrite(file, UserCfgSection, UserCfgKey(GetCurPrtName(), optionName), value);
}

// ---- Model names ----

QString TZumoVar::GetCurPrtName() const
{
    std::lock_guard lock(namesMutex_);
    return curPrtName_;
}

void TZumoVar::SetCurPrtName(const QString& name)
{
    std::lock_guard lock(namesMutex_);
    curPrtName_ = name;
}

QString TZumoVar::GetCurPrtDisplayName() const
{
    std::lock_guard lock(namesMutex_);
    return curPrtDisplayName_;
}

void TZumoVar::SetCurPrtDisplayName(const QString& name)
{
    std::lock_guard lock(namesMutex_);
    curPrtDisplayName_ = name;
}

QString TZumoVar::GetSpeedPrtName() const
{
    std::lock_guard lock(namesMutex_);
    return speedPrtName_;
}

void TZumoVar::SetSpeedPrtName(const QString& name)
{
    std::lock_guard lock(namesMutex_);
    speedPrtName_ = name;
}

QString TZumoVar::ListModelName() const
{
    return GetCurPrtName();
}

QString TZumoVar::ListDisplayModelName() const
{
    return GetCurPrtDisplayName();
}

QString TZumoVar::ReadProtocolAutoSupportOption() const
{
    return ReadUserCfgValue(QLatin1String(kProtocolAutoSupportName), QLatin1String(kProtocolAutoSupportId));
}

// ---- Feature checks and the model list ----

bool TZumoVar::IsFtnEnabled(const QString& featureId, QString* list) const
{
    return IsFeature(featureId, list);
}

bool TZumoVar::IsFtnEnabledForModel(const QString& featureId, const QString& modelName, QString* list) const
{
    return IsFeatureForModel(featureId, modelName, list);
}

QStringList TZumoVar::GetPrinterList(QString* languageFileList, QString* editionList) const
{
    const TOemClass* edition = GlobalVar != nullptr ? GlobalVar->Edition.get() : nullptr;
    const QString editionText =
        (edition != nullptr && edition->PrinterListSet == 1) ? edition->PrinterList : QString();

    QString dir = LangDir;
    if (dir.isEmpty())
        dir = LanguageDir;
    if (dir.isEmpty())
        dir = platform::exeDir();
    const QString languageText = platform::IniFile(withTrailingSlash(dir) + QLatin1String(kBaseLanguageFileName))
                                     .readString(QStringLiteral("Global"), QStringLiteral("_PrinterList"));

    if (languageFileList != nullptr)
        *languageFileList = languageText;
    if (editionList != nullptr)
        *editionList = editionText;
    const QString& source = (edition != nullptr && edition->UsePrinterList == 1) ? editionText : languageText;
    // An empty item is no model: "a,,b" and a trailing comma list only a and b.
    return source.split(u',', Qt::SkipEmptyParts);
}

// ---- Language texts ----

QString TZumoVar::ReadLangKey(const QString& file, const QString& section, const QString& key) const
{
    const QString path = LanguageFilePath(withTrailingSlash(LangDir), QLatin1String(kBaseLanguageFileName),
                                          LangId, file, section);
    return core::ReadLangFileText(path, section, key);
}

QString TZumoVar::GetLangText(const QString& key) const
{
    // Until the main window names the language folder, file and id, the language object answers; a
    // lookup relative to the working folder would read whatever file happens to be there.
    if (LangDir.isEmpty() || LangFile.isEmpty() || LangId.isEmpty())
        return core::langText(key);
    return ReadLangKey(LangFile, LangId, key);
}

void TZumoVar::ClearReadFlags()
{
    BuzzerReadOk = 0;
    LabelWidthReadOk = 0;
}

QString TZumoVar::FormatProgressSizes(const QString& textTemplate, std::int64_t totalBytes,
                                      std::int64_t doneBytes)
{
    constexpr std::int64_t kMb = 1048576;
    constexpr std::int64_t kKb = 1024;
    const auto parts = [](std::int64_t bytes) {
        bytes = std::max<std::int64_t>(bytes, 0);
        return std::array<std::int64_t, 3>{bytes / kMb, (bytes % kMb) / kKb, bytes % kKb};
    };
    const auto total = parts(totalBytes);
    const auto done = parts(doneBytes);
    QString text = textTemplate;
    for (int i = 0; i < 3; ++i) {
        text.replace(QStringLiteral("{%1}").arg(i), QString::number(total[std::size_t(i)]));
        text.replace(QStringLiteral("{%1}").arg(i + 3), QString::number(done[std::size_t(i)]));
    }
    return text;
}

QString TZumoVar::FormatProgressSizes(std::int64_t totalBytes, std::int64_t doneBytes) const
{
    return FormatProgressSizes(GetLangText(QLatin1String(kProgressSizesTemplateKey)), totalBytes, doneBytes);
}

// ---- Debug query ----

void TZumoVar::DebugQueryVersion()
{
    if (GlobalVar == nullptr || GlobalVar->DebugMode != 1)
        return;
    try {
        TCmdsLibrary& cmds = CmdsLibrary();
        const QString hex = QLatin1String(kDebugVersionQueryHex);
        std::int32_t mode = TConstVar::OpenResultNone;
        cmds.CmdsOpenPort(mode);
        // The library says how many bytes the text stands for; only a plausible count is used.
        const std::int32_t count = cmds.GetHexadecimalStrNum(hex);
        if (count > 0 && count <= 1024) {
            QByteArray command(count, '\0');
            cmds.HexadecimalStrToBytes(hex, count, command, 0);
            cmds.CmdsWriteData(command);
            QByteArray reply(kDebugVersionReplyBytes, '\0');
            std::int32_t received = 0;
            cmds.CmdsReadData(reply, received);
        }
        mode = TConstVar::CloseResultNone;
        cmds.CmdsClosePort(mode);
    } catch (const std::exception& e) {
        qCWarning(lcZumoVar) << "debug version query failed:" << e.what();
    } catch (...) {
        qCWarning(lcZumoVar) << "debug version query failed";
    }
}
