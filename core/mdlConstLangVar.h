// Interface texts: choice of the interface language, the language-file lookup and the text singleton.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>

#include "core/lang_library_abi.h"

namespace platform
{
class DynamicLibrary;
}

// ---- Language files ----
//
// The language folder (the program folder) holds the base file "UtilityLanguage.ini" ([LanguageCollect],
// [Global] and a section for any id without a file of its own) and one "UtilityLanguage_<id>.ini" per
// language id below, whose section named by the id holds every text. Language ids are Windows language
// identifiers written as decimal text.

inline constexpr char kBaseLanguageFileName[] = "UtilityLanguage.ini";
inline constexpr char kLanguageFilePrefix[] = "UtilityLanguage_";
// The ids that have a file of their own.
inline constexpr const char* kLanguageIdsWithFile[] = {"2052", "1033", "1028", "1036",
                                                       "1034", "1049", "1041", "1046"};
// The ids the language choice at start accepts; any other is replaced by the base file's default.
inline constexpr char kSupportedLanguageIds[] = "2052,1028,1033,1034";

bool IsLanguageIdWithFile(const QString& id);

// The file rule: dir + file, except that the base file read with the section of the current language id
// (one of the ids with a file of their own) becomes dir + "UtilityLanguage_" + id + ".ini".
QString LanguageFilePath(const QString& dir, const QString& baseFileName, const QString& currentId,
                         const QString& file, const QString& section);

// The file rule against the process-wide LanguageDir, LangIniFileName and CurLanguageId (mdlGlobal).
QString LanguageFileName(const QString& file, const QString& section);

// Reads one key through the file rule of LanguageFileName; a missing file, section or key gives an
// empty text. Every call reads the file afresh.
void ReadLanguageText(const QString& file, const QString& section, const QString& key, QString& text);
QString ReadLanguageText(const QString& file, const QString& section, const QString& key);

// Fills the box titles and common error texts of mdlGlobal (MsgTitleMessage ... ErrImageWidthText) from
// the current language (LangIniFileName, section CurLanguageId).
void LoadCommonMessages();

// Fills the "%s" places of a language text, in order, with the arguments ("%%" stands for "%"). The
// language files use "%s" for every argument of a formatted text (numbers are passed as text); a place
// without an argument stays empty and an argument without a place is dropped, so a damaged text never
// reads past the arguments. Texts with "{0}" places are filled by the callers themselves.
QString FormatLanguageText(const QString& format, const QStringList& args);

// ---- Language choice ----

// Id selected by the first command-line argument ("-CN" 2052, "-EN" 1033, "-TW" 1028, "-JP" 1041,
// "-RU" 1049, "-PT" 1046, "-ES" 1034; compared exactly); empty when there is none. Later arguments
// never count. `arguments` excludes the program name.
QString LanguageIdFromCommandLine(const QStringList& arguments);

// The system language id as the language choice uses it: every Spanish variant becomes 1034 (Spain),
// Portuguese of Portugal 1046 (Brazil), Chinese of Hong Kong and Macao 1028 (Taiwan); others unchanged.
std::uint32_t MapSystemLanguageId(std::uint32_t languageId);

// True when `id` is one of the comma-separated ids of `list` (whole items, not parts of them).
bool LanguageIdInList(const QString& id, const QString& list);

// What the language object takes from the running process when it is created.
struct TConstLangVInputs {
    QStringList Arguments;              // command-line arguments without the program name
    std::uint32_t SystemLanguageId = 0; // Windows language id of the system locale
    bool DebugMode = false;
    QString ExeDir; // program folder, trailing '/'
    QString IniDir; // language folder (the program folder), trailing '/'
    QString OptionFileName;
    QString ToolType;
    QString OemCo;
};

// Inputs of the running program: QCoreApplication::arguments(), the system locale, and the folders,
// debug flag and edition settings of the global state object (the program folder when it does not
// exist yet).
TConstLangVInputs CollectConstLangVInputs();

// ---- The text singleton ----

// Holds every text the windows show, one field per language key, loaded from the language files (and
// through the optional language library "PrtDll/PrtLangDll.so" beside the program for the numbered and
// the later brand texts once it is bound). Loaded at creation and again on a language switch, on the UI
// thread only; worker threads may read the fields but never load them.
class TConstLangV
{
public:
    explicit TConstLangV(const TConstLangVInputs& inputs);
    ~TConstLangV(); // uninitialises and unloads the language library when it was loaded
    TConstLangV(const TConstLangV&) = delete;
    TConstLangV& operator=(const TConstLangV&) = delete;

    // ---- One-time steps of the creation (later calls return the first results) ----
    QString GetCmdLineLanguage();
    void ResolveLanguage(QString& id, QString& name);
    QString InitLanguageIniName();

    // ---- Lookups ----
    // The file rule with this object's folder, base file name and language id.
    QString LanguageFileName(const QString& file, const QString& section) const;
    QString ReadLangString(const QString& file, const QString& section, const QString& key) const;
    // The key of the base file in the current language (its per-language file).
    QString ReadText(const QString& key) const;
    // Through the language library when its LangReadIni entry is bound, else as ReadLangString.
    QString ReadLangStringViaDll(const QString& file, const QString& section, const QString& key) const;

    // ---- Loading ----
    void SetLanguageId(const QString& id);
    void LoadMessageTitles();
    void LoadAllTexts();
    // Tells the language library the current id and the full path of its language file.
    void SetDllLanguage();
    static QString GetTestTag() { return QStringLiteral("(TEST)"); }

    // The text of a key (base file, current language) for code that has no field for it; safe on any
    // thread. The provider of core::langText while the singleton exists does the same.
    QString TextOfKey(const QString& key) const;
    std::function<QString(const QString&)> MakeTextProvider() const;

    // ---- Folders, language and edition ----
    QString ExeDir;
    QString IniDir;
    QString LanguageId;        // section of every text lookup
    QString CmdLineLanguageId; // id of the first command-line argument, empty when none
    QString LanguageIniName;   // "UtilityLanguage.ini"
    QString LanguageName;
    QString ResolvedLanguageId;
    QString ResolvedLanguageName;
    QString LcidZhCn, LcidEnUs, LcidZhTw, LcidFrFr, LcidEsEs, LcidRuRu, LcidJaJp, LcidPtBr;
    // Display names of the languages, from [Global] of the base file.
    QString Lang_Word_CN, Lang_Word_EN, Lang_Word_TW, Lang_Word_Fy, Lang_Word_ES, Lang_Word_RU, Lang_Word_JP,
        Lang_Word_PT;
    QString PortWordUsb, PortWordCom, PortWordLpt, PortWordEth; // "USB", "COM", "LPT", "ETH"
    QString OptionFileName;
    QString ToolType;
    QString OemCo;
    bool DebugMode = false;

    // ---- Language library (every entry null when the library or the entry is missing) ----
    QString LangDllPath;
    std::unique_ptr<platform::DynamicLibrary> LangDllHandle;
    TLangInitFn LangInit = nullptr;
    TLangUnInitFn LangUnInit = nullptr;
    TLangSetLanguageIDFn LangSetLanguageID = nullptr;
    TLangSetLanguageFNFullNameFn LangSetLanguageFN_FullName = nullptr;
    TLangGetFn LangGet = nullptr;
    TLangReadIniFn LangReadIni = nullptr;

    // ---- One-time flags ----
    bool CmdLineLanguageDone = false;
    bool LanguageIniNameDone = false;
    bool FoldersDone = false;
    bool OptionFileNameDone = false;
    bool EditionSettingsDone = false;
    bool LanguageResolved = false;

    // ---- Constant texts, not read from a file ----
    QString ON = QStringLiteral("ON");
    QString OFF = QStringLiteral("OFF");

    // Texts of the named keys (field = key without a leading "_").
    QString MSG_Title_Message;
    QString Lang_Word_BreakDown;
    QString Lang_Word_Colon;
    QString Lang_Word_Exclamation;
    QString Lang_Word_Space;
    QString Err_OpenPort;
    QString MSG_Title_Error;
    QString MSG_Title_Warn;
    QString Lang_Word_Success;
    QString Lang_Word_fail;
    QString Lang_Word_Open;
    QString Lang_Word_Close;
    QString Lang_Word_Set;
    QString Lang_Word_Progress;
    QString Lang_Word_Download;
    QString Lang_Word_Timeout;
    QString Lang_Word_multiconn;
    QString Lang_Word_randomaddr;
    QString Lang_Word_svcmask;
    QString OK;
    QString Cancel;
    QString Lang_Word_AdvancedSettings;
    QString Lang_Word_AdvancedS1;
    QString Lang_Word_SetBTFunction;
    QString Lang_Word_simple_pairing;
    QString Lang_EnterOTAUpdate;
    QString Lang_bt_ParaReseted;
    QString Lang_bt_svcmask_IsNotValid;
    QString Lang_CaptionPartComp;
    QString cmbWorkMode1;
    QString cmbWorkMode2;
    QString cmbAction2;
    QString cmbAction3;
    QString cmbAction4;
    QString cmbAction1;
    QString cmbAction5;
    QString btnT_Fonts;
    QString lblSelectFont;
    QString msgSSC;
    QString FormDownloadFont_ErrIO;
    QString msgSF;
    QString Lang_Word_Waiting;
    QString Lang_Word_WaitReadPrtBasicInfo;
    QString Lang_Word_DownloadFile;
    QString Lang_Word_ClosePortFail;
    QString Lang_Word_WaitPrtReady;
    QString Lang_Word_Read;
    QString Lang_Word_PaperWidth;
    QString Lang_ReadPaperWidthFail;
    QString Lang_Word_PleaseInput1;
    QString Lang_Word_PleaseInput2;
    QString Lang_Word_PleaseSelect1;
    QString Lang_Word_PleaseSelect2;
    QString Lang_Word_MustNum1;
    QString Lang_Word_MustNum2;
    QString Lang_Word_NumRange1;
    QString Lang_Word_NumRange2;
    QString Lang_Word_NetSwitch1;
    QString Lang_Word_NetSwitch2;
    QString Lang_Word_WifiSwitch1;
    QString Lang_Word_WifiSwitch2;
    QString Lang_Word_Open2;
    QString Lang_Word_Close2;
    QString Lang_Word_Open3;
    QString Lang_Word_Close3;
    QString Lang_Word_NetOrWifiSwitchOn;
    QString Lang_Word_MustPwd1;
    QString Lang_Word_MustPwd2;
    QString Lang_Word_NeededY;
    QString Lang_Word_NeededN;
    QString Lang_Word_SendSucc;
    QString Lang_Word_2_SendSucc;
    QString Lang_Word_BtPwd_IsNotValid;
    QString Lang_Word_2_BtPwd_IsNotValid;
    QString Lang_Word_BtPwd;
    QString Lang_Word_Bt;
    QString Lang_Word_Pwd;
    QString Lang_Word_IsNotValid;
    QString Lang_Word_LenNum;
    QString Lang_Word_WifiPwdLenMin;
    QString Lang_Word_WifiPwdLenMax;
    QString Lang_Word_WifiPwd;
    QString Lang_Word_LenMin;
    QString Lang_Word_LenMax;
    QString Lang_Word_FileNameLenMax;
    QString Lang_Word_FileName;
    QString Lang_Word_Len;
    QString Lang_Word_LabelPrtSetTool;
    QString Lang_Word_PrtSetTool;
    QString Lang_Word_Label;
    QString Lang_Word_Prt;
    QString Lang_Word_Tool;
    QString Lang_Word_Mobile;
    QString Lang_Word_POS;
    QString Lang_Word_MobilePrtSetTool;
    QString Lang_Word_PosPrtSetTool;
    QString Lang_Word_PrtUtilityTool;
    QString Lang_Word_Version;
    QString Lang_Word_AutoTempFileExistsD1;
    QString Lang_Word_FileExistsD1;
    QString Lang_Word_AutoTempFileExists1;
    QString Lang_Word_FileExists1;
    QString Lang_Word_NoRepeatDown1;
    QString Lang_Word_AutoTempFileOpenSucc;
    QString Lang_Word_AutoTempFileOpenFail;
    QString Lang_Word_AutoTempFileCloseSucc;
    QString Lang_Word_AutoTempFileCloseFail;
    QString Lang_Word_IntelligentVar_11;
    QString Lang_Word_IntelligentVar_21;
    QString Lang_Word_IntelligentVar_22;
    QString Lang_Word_Exclamation_2; // copy of Lang_Word_Exclamation

    // Brand texts.
    QString Lang_Velka_00010001_11;
    QString Lang_Velka_00010002_11;
    QString Lang_Velka_00010003_11;
    QString Lang_Velka_00010004_11;
    QString Lang_Velka_00010005_11;
    QString Lang_Velka_00010006_11;
    QString Lang_Velka_00010007_11;
    QString Lang_Velka_00010008_11;
    QString Lang_Velka_00010009_11;
    QString Lang_Velka_00010010_11;
    QString Lang_Velka_00010011_11;
    QString Lang_Velka_00010012_11;

    // Numbered texts; the 14 OTA and RFID texts are loaded a second time into the "_2" fields.
    QString Lang_All_00010002_11;
    QString Lang_All_00010004_11;
    QString Lang_All_00010005_11;
    QString Lang_All_00010007_11;
    QString Lang_All_00010008_11;
    QString Lang_All_00010011_11;
    QString Lang_All_00010014_11;
    QString Lang_All_00010023_11;
    QString Lang_All_00010024_11;
    QString Lang_All_00210004_12;
    QString Lang_All_00210007_11;
    QString Lang_All_00210058_11;
    QString Lang_All_00210067_12;
    QString Lang_All_00210068_11;
    QString Lang_All_00210069_11;
    QString Lang_All_00210072_11;
    QString Lang_All_00210073_11;
    QString Lang_All_00210074_11;
    QString Lang_All_00210075_11;
    QString Lang_All_00210076_11;
    QString Lang_All_00210077_11;
    QString Lang_All_00210078_11;
    QString Lang_All_00210079_11;
    QString Lang_All_00210080_11;
    QString Lang_All_00210080_55;
    QString Lang_All_00210081_12;
    QString Lang_All_00210081_14;
    QString Lang_All_00210082_11;
    QString Lang_All_00210082_20;
    QString Lang_All_00210082_21;
    QString Lang_All_00210082_24;
    QString Lang_All_00210086_11;
    QString Lang_All_00210091_12;
    QString Lang_All_00210094_12;
    QString Lang_All_00210116_11;
    QString Lang_All_00210121_11;
    QString Lang_All_00210127_11;
    QString Lang_All_00210127_12;
    QString Lang_All_00210127_13;
    QString Lang_All_00210128_15;
    QString Lang_All_00210167_14;
    QString Lang_All_00210171_12;
    QString Lang_All_00210215_11;
    QString Lang_All_00210215_12;
    QString Lang_All_00210215_13;
    QString Lang_All_00210215_14;
    QString Lang_All_00210216_11;
    QString Lang_All_00210216_12;
    QString Lang_All_00210216_13;
    QString Lang_All_00210216_14;
    QString Lang_All_00210216_15;
    QString Lang_All_00210216_16;
    QString Lang_All_00210216_17;
    QString Lang_All_00210216_18;
    QString Lang_All_00210216_19;
    QString Lang_All_00210216_20;
    QString Lang_All_00210218_11;
    QString Lang_All_00210219_11;
    QString Lang_All_00210219_12;
    QString Lang_All_00210219_13;
    QString Lang_All_00210219_14;
    QString Lang_All_00210219_15;
    QString Lang_All_00210249_11;
    QString Lang_All_00210262_13;
    QString Lang_All_00210274_11;
    QString Lang_All_00210274_12;
    QString Lang_All_00210274_13;
    QString Lang_All_00210275_11;
    QString Lang_All_00210275_51;
    QString Lang_All_00210295_11;
    QString Lang_All_00210352_11;
    QString Lang_All_00210352_12;
    QString Lang_All_00210352_13;
    QString Lang_All_00210353_11;
    QString Lang_All_00210353_12;
    QString Lang_All_00210353_13;
    QString Lang_All_00210353_14;
    QString Lang_All_00210353_15;
    QString Lang_All_00210354_11;
    QString Lang_All_00210355_11;
    QString Lang_All_00210215_11_2;
    QString Lang_All_00210215_12_2;
    QString Lang_All_00210215_13_2;
    QString Lang_All_00210215_14_2;
    QString Lang_All_00210216_11_2;
    QString Lang_All_00210216_12_2;
    QString Lang_All_00210216_13_2;
    QString Lang_All_00210216_14_2;
    QString Lang_All_00210216_15_2;
    QString Lang_All_00210216_16_2;
    QString Lang_All_00210216_17_2;
    QString Lang_All_00210216_18_2;
    QString Lang_All_00210216_19_2;
    QString Lang_All_00210216_20_2;

private:
    struct LookupState;
    static QString lookupText(LookupState& state, const QString& key);
    void BindLanguageLibrary();
    void PublishLookup();

    TConstLangVInputs inputs_;
    std::shared_ptr<LookupState> lookup_; // shared with the core::langText provider
};

// The singleton; null before CreateConstLangV and after FreeConstLangV.
extern TConstLangV* ConstLangV;

// Creates the singleton from the running process when it does not exist yet, and makes it the provider
// of core::langText.
void CreateConstLangV();
void CreateConstLangV(const TConstLangVInputs& inputs);
// Removes the provider, empties the global and frees the object (which unloads the language library).
void FreeConstLangV();
