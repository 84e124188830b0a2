// Which language key gives the caption of which control of the main window, and the second-row widths.
#pragma once

#include "core/mdlConstLangVar.h"

#include <QString>

#include <array>
#include <cstddef>

// ---- Tool bars. Key: the first-row button's name. The first row shows the text with every "1"
// ---- removed; the second row (and the menu item, when there is one) the same text trimmed.
struct ToolBarCaption {
    // This text serves the first-row button, the second-row button and the menu item of the row.
    // In the rows below it equals firstRow, but it is a separate field, so a bar can take its text
    // from another key while its button keeps its name.
    const char* key;
    // The position of a row in kToolBarCaptions matters beyond the display order: the width array
    // of SecondRowWidths carries no names and is matched to these rows by index alone.
    const char* firstRow;
    // In the rows below this is the first-row name with "btnT_" turned into "btnT2_". It is
    // written out and not derived, so renaming a button in the window design needs an edit here
    // too; the compiler cannot check a name held in a string.
    const char* secondRow;
    // Of the eight rows only System names an item, mitemTSystem. The pointer has to be tested
    // before a string is built from it or an item is searched for.
    const char* menuItem; // null when none
};
// In tool-bar order.
inline constexpr ToolBarCaption kToolBarCaptions[] = {
    {.key = "btnT_Config", .firstRow = "btnT_Config", .secondRow = "btnT2_Config", .menuItem = nullptr},
    {.key = "btnT_Fonts", .firstRow = "btnT_Fonts", .secondRow = "btnT2_Fonts", .menuItem = nullptr},
    {.key = "btnT_Files", .firstRow = "btnT_Files", .secondRow = "btnT2_Files", .menuItem = nullptr},
    {.key = "btnT_Test", .firstRow = "btnT_Test", .secondRow = "btnT2_Test", .menuItem = nullptr},
    {.key = "btnT_CT", .firstRow = "btnT_CT", .secondRow = "btnT2_CT", .menuItem = nullptr},
    {.key = "btnT_DFU", .firstRow = "btnT_DFU", .secondRow = "btnT2_DFU", .menuItem = nullptr},
    {.key = "btnT_DownFontLib", .firstRow = "btnT_DownFontLib", .secondRow = "btnT2_DownFontLib",
     .menuItem = nullptr},
    {.key = "btnT_System", .firstRow = "btnT_System", .secondRow = "btnT2_System", .menuItem = "mitemTSystem"},
};

// ---- Controls whose caption key is their own name. Alphabetical.
inline constexpr const char* kCaptionsByName[] = {
    "btnAbout",         "btnCalibrateSensor", "btnConfigPage",     "btnDelAllImage",   "btnDelAllTmp",
    "btnDelCurImage",   "btnDelCurTmp",       "btnDeleteAllFont",  "btnDeleteAutoTmp", "btnDeleteCurFont",
    "btnFactoryDefault", "btnGet",            "btnGetAllImage",    "btnGetAllTmp",     "btnGetAutoTmp",
    "btnGetPrinterInfo", "btnGetState",       "btnHelp",           "btnLoad",          "btnPortSet",
    "btnPrintAutoTmp",  "btnPrintImage",      "btnPrintModel",     "btnPrintTestPage", "btnPrintTmp",
    "btnRTC",           "btnResetPrinter",    "btnSave",           "btnScreen",        "btnSet",
    "btnSwitchAutoform", "btnTestFont",       "gpbDLFiles",        "grbPrinterInfo",   "grbPrinterState",
    "grpPort",          "lbV6SubnetLen",      "lbl2PrintHeight",   "lblBTName",        "lblBTNameLen",
    "lblBTPWD",         "lblBTPWDLen",        "lblBaudRate",       "lblCutTimes",      "lblCutterRetreat",
    "lblDColumnOffse",  "lblDControlCodes",   "lblDFUType",        "lblDHCP",          "lblDLabelWidth",
    "lblDRowOffset",    "lblDataBits",        "lblDensity",        "lblDetectNumber",  "lblFlowControl",
    "lblGate",          "lblIP",              "lblIPv6",           "lblImageTimes",    "lblLanguage",
    "lblMAC",           "lblPPL_File",        "lblPaperSensor",    "lblParity",        "lblProtocol",
    "lblPrtL",          "lblRibbon",          "lblSelectFile",     "lblSelectFont",    "lblSensorSelect",
    "lblSpeed",         "lblSub",             "lblTestTextF",      "lblVersion",       "lblWDHCP",
    "lblWName",         "lblWNameLen",        "lblWPWDLen",        "lblZControlPrefix", "lblZDelimiterChar",
    "lblZFormatPrefix", "lblZHeadClose",      "lblZLabelTop",      "lblZLeftPosition", "lblZMediaPowerUp",
    "lblZPrintMode",    "lblZPrintWidth",     "lblZTearOff",       "mitemFactory",     "mitemRwFlagSelAllToN",
    "mitemRwFlagSelAllToY", "mitemTest",      "pnlReading",        "rdoInch",          "rdoMM",
};

// ---- Controls whose caption comes from another key.
enum class CaptionForm {
    // The default of CaptionTarget::form. The rows of kCaptionTargets leave the field out and get
    // this form, except the ones for Button13 and lblCI.
    Plain,
    // Tells two buttons with the same wording apart. The key btnPrintModel also captions the
    // button of that name through kCaptionsByName, so a text "Model" gives "Model" there and
    // "Model2" on Button13. The translated text itself must stay without the digit.
    AppendTwo,         // the text followed by "2"
    // Taken by lblCI alone. Its key is its own name, but it has to stand in this table because
    // kCaptionsByName has no place for a form. A text of 4 characters becomes 12 characters long.
    EightBlanksBefore, // eight blanks, then the text
};
// One key may feed several targets: lblGate captions lblV6Gateway and lblWGate here, and the label
// of its own name through kCaptionsByName. Changing the text of such a key changes all of these
// captions together, so a control that needs its own wording needs its own key.
struct CaptionTarget {
    // Letter case counts: lblNo and lblNO, or lblMaximumlen and lblMaximumLen, are a key and a
    // target that differ in nothing else, which is why they need a row here. Prefixes such as
    // "FormCommandTest_" and "FormScreen_" belong to the key only and are not part of the
    // control's name.
    const char* key;
    // Controls and menu items share this field. mitemResetPrinter and mitemPaperWidth get their
    // captions from this table, while their actions are connected in ConnectDeveloperMenu and
    // ApplyDeveloperMenuCaptions leaves them out. Renaming one of them therefore needs an edit in
    // both places.
    const char* target; // a control or a menu item
    // Stays the last member: designated initialisers must follow the order of declaration, and the
    // rows that set a form name it after key and target. Because of the default value, a row
    // without a form is complete.
    CaptionForm form = CaptionForm::Plain;
};
// In the order the captions are applied (a later row wins for the same target).
inline constexpr CaptionTarget kCaptionTargets[] = {
    {.key = "Lang_Word_SetButton", .target = "Button11"},
    {.key = "btnResetPrinter", .target = "mitemResetPrinter"},
    {.key = "btnPrintModel", .target = "Button13", .form = CaptionForm::AppendTwo},
    {.key = "btnPalletControl", .target = "Button10"},
    {.key = "btnZC5PrintTest", .target = "Button14"},
    {.key = "btnZF5PrintTest", .target = "Button17"},
    {.key = "btnZSF5PrintTest", .target = "Button18"},
    {.key = "btnSlashHeight", .target = "Button19"},
    {.key = "btnCCT", .target = "Button6"},
    {.key = "btnBFT", .target = "Button8"},
    {.key = "btnAC", .target = "Button12"},
    {.key = "btnAutoLearnWithPaper", .target = "BtnHavePaperAutoLearn"},
    {.key = "btnAutoLearnWithoutPaper", .target = "BtnNoPaperAutoLearn"},
    {.key = "btnAutoLearnWithLabel", .target = "Button15"},
    {.key = "btnAutoLearnWithBlackmark", .target = "Button16"},
    {.key = "lblNo", .target = "lblNO"},
    {.key = "stbSS_tabComSet", .target = "tabComSet"},
    {.key = "stbSS_tabComSet", .target = "tabComSet2"},
    {.key = "lblZPrintMode", .target = "lblPrintMode"},
    {.key = "lblRibbonParameters", .target = "lblRiband"},
    {.key = "lblDensity", .target = "lbl2Density"},
    {.key = "lblHorizontalOffset", .target = "lbl2HorizontalOffset"},
    {.key = "lblVerticalOffset", .target = "lbl2VerticalOffset"},
    {.key = "lblBuzzerVolume", .target = "lbl2BuzzerVolume"},
    {.key = "lblBuzzerVolume", .target = "Label14"},
    {.key = "lblConsumableDetectionSwitch", .target = "lblDetectionSwitch"},
    {.key = "lblGate", .target = "lblV6Gateway"},
    {.key = "lblGate", .target = "lblWGate"},
    {.key = "lblMaximumlen", .target = "lblMaximumLen"},
    {.key = "lblDLabelWidth", .target = "lbl2PageWidth"},
    {.key = "lblDLabelWidth", .target = "mitemPaperWidth"},
    {.key = "lblMAC", .target = "lblIPMAC"},
    {.key = "lblMAC", .target = "lblWMAC"},
    {.key = "lblBTPWD", .target = "lblWPWD"},
    {.key = "lblIP", .target = "lblWIP"},
    {.key = "lblSub", .target = "lblWSN"},
    {.key = "lblDHCP", .target = "Label10"},
    {.key = "FormCommandTest_btnLoadFilee", .target = "btnLoadFile"},
    {.key = "FormCommandTest_lblReadData", .target = "lblReadData"},
    {.key = "FormCommandTest_btnReadData", .target = "btnReadData"},
    {.key = "FormCommandTest_gpbDataType", .target = "Label18"},
    {.key = "FormCommandTest_rdoChar", .target = "rb11"},
    {.key = "FormCommandTest_rdoHex", .target = "rb12"},
    {.key = "FormCommandTest_chkRecycle", .target = "chkRecycle"},
    {.key = "FormCommandTest_lblRecycleTerTime", .target = "lblRecycleTerTime"},
    {.key = "FormCommandTest_chkSendAndRead", .target = "lblSendAndRead"},
    {.key = "FormCommandTest_lblReadDataLen", .target = "lblReadDataLen"},
    {.key = "FormCommandTest_btnClearCurTab", .target = "btnClearCurTab"},
    {.key = "FormCommandTest_btnClearAllTab", .target = "btnClearAllTab"},
    {.key = "lblCarPosi", .target = "lblFontID"},
    {.key = "lblDFUType", .target = "lblFT_File"},
    {.key = "lblSelectFile", .target = "lblFN_File"},
    {.key = "lblSelectFile", .target = "Label3"},
    {.key = "cmbFileType_1", .target = "lblImage_File"},
    {.key = "cmbFileType_2", .target = "lblTemplate_File"},
    {.key = "cmbFileType_3", .target = "lblAutoTmp_File"},
    {.key = "FormScreen_btnDel", .target = "Button5"},
    {.key = "FormScreen_lLID", .target = "lLID"},
    {.key = "FormScreen_Label1", .target = "Label8"},
    {.key = "grbDFU", .target = "grpDownDFU"},
    {.key = "FormScreen_pnl1", .target = "grpDownScreenFile"},
    {.key = "lblCI", .target = "lblCI", .form = CaptionForm::EightBlanksBefore},
    {.key = "lblTakenPaperUnit", .target = "Label1"},
    {.key = "lblPrintLengthUnit", .target = "Label2"},
    {.key = "lblSpeedUnit", .target = "Label13"},
    {.key = "lblPrinter", .target = "Label15"},
    {.key = "lblStopBits", .target = "Label16"},
    {.key = "lblReprintWhenError", .target = "lblReprintAfterError"},
    {.key = "lblAdjust", .target = "Label19"},
    {.key = "lblAdjust", .target = "lbl2HeatTime"},
    {.key = "Lang_grpDownloadEnvVar", .target = "grpDownloadEnvVar"},
    {.key = "Lang_btnEnvVar", .target = "btnEnvVar"},
    {.key = "Lang_lblEnvVar", .target = "lblEnvVar"},
    {.key = "Lang_BtParameters", .target = "mitembtParameters"},
    {.key = "Lang_GetAllFont", .target = "btnGetAllFont"},
    {.key = "Lang_Word_FactoryPS", .target = "Button9"},
    {.key = "Lang_Word_SwitchToTest", .target = "btnSwtToTstPgm"},
    // Tabs of the settings pages named by the window design.
    {.key = "stbSS_tabDPL", .target = "tabDPL"},
    {.key = "stbSS_tabZPL", .target = "tabZPL"},
    {.key = "stbSS_tabRS232", .target = "tabRS232"},
    {.key = "stbSS_tabBT", .target = "tabBT"},
    {.key = "stbSS_tabNet", .target = "tabNet"},
    {.key = "stbSS_tabV6", .target = "tabV6"},
    {.key = "stbSS_tabWifi", .target = "tabWifi"},
};

// ---- Texts kept in the window under their key for later messages.
inline constexpr const char* kKeptTextKeys[] = {
    "PrintCfgSame",         "Lang_MaxiMumLen_IsNotNum", "Lang_MaxiMumLen_Range", "Lang_Density_Range",
    "Lang_EnvVarIsEmpty",   "Lang_EnvVarFileNotExists", "_Err_Select_PPL",       "_E_PTW",
    "_E_PTH",               "NoHelpFile",               "UInfo",                 "UInfo1",
    "btnSwitchAutoform1",   "btnSwitchAutoform2",       "Lang_Word_bt_version",  "Lang_bt_para_reset",
    "DeleteFontFail",       "Lang_DownFontLib",         "Lang_MoreOrOther",
    "Lang_PaperGap_SensorSTransmissive", "Lang_PaperBlackOrContinuous_SensorSReflective",
};

// ---- Captions taken from the texts the language object has loaded.
struct ConstLangCaption {
    // Several targets may read the same field. mitemDownFonts and mitemDownFonts_2 both show
    // btnT_Fonts, and three firmware controls share Lang_All_00210067_12, so a new text in the
    // field reaches each of them the next time the captions are applied.
    const char* target;
    // A pointer to member holds no text, only which QString of the object to read, as in
    // (lang->*field) with a live TConstLangV. The table can therefore be constant and exist before
    // a language is loaded, and a later read sees the strings loaded by then. Unlike a key in
    // quotes, a misspelt or removed field stops the build.
    QString TConstLangV::*field;
};
// These rows have no form, so the text of the field has to be complete as it is loaded. A caption
// that needs "2" or blanks added belongs in kCaptionTargets with a key.
inline constexpr ConstLangCaption kConstLangCaptions[] = {
    {.target = "lblBtSwitch", .field = &TConstLangV::Lang_Velka_00010006_11},
    {.target = "lblBtSimplePairing", .field = &TConstLangV::Lang_Word_simple_pairing},
    {.target = "lblReconnectAfterDct", .field = &TConstLangV::Lang_All_00210354_11},
    {.target = "lblSendTip", .field = &TConstLangV::Lang_Word_SendSucc},
    {.target = "mitembt_svcmask", .field = &TConstLangV::Lang_Word_svcmask},
    {.target = "btnAdvancedSettings", .field = &TConstLangV::Lang_Word_AdvancedSettings},
    {.target = "tabOtherA", .field = &TConstLangV::Lang_All_00210091_12},
    {.target = "lblNetSwitch", .field = &TConstLangV::Lang_Word_NetSwitch2},
    {.target = "lblWSwitch", .field = &TConstLangV::Lang_Word_WifiSwitch2},
    {.target = "lblWifiAP_PwdNeeded", .field = &TConstLangV::Lang_Word_MustPwd2},
    {.target = "tabIntelligentVar", .field = &TConstLangV::Lang_Word_IntelligentVar_11},
    {.target = "mitemDownFonts", .field = &TConstLangV::btnT_Fonts},
    {.target = "mitemDownFonts_2", .field = &TConstLangV::btnT_Fonts},
    {.target = "mitemDownPaperRollKey", .field = &TConstLangV::Lang_Velka_00010001_11},
    {.target = "mitemDownPaperRollKey_2", .field = &TConstLangV::Lang_Velka_00010001_11},
    {.target = "mitemDownCarbonBeltKey", .field = &TConstLangV::Lang_Velka_00010003_11},
    {.target = "mitemDownCarbonBeltKey_2", .field = &TConstLangV::Lang_Velka_00010003_11},
    {.target = "btnDisplayLang", .field = &TConstLangV::Lang_Velka_00010007_11},
    {.target = "btnRfidTest", .field = &TConstLangV::Lang_All_00210121_11},
    {.target = "tabRfidTest", .field = &TConstLangV::Lang_All_00210121_11},
    {.target = "btnCheckPrtFwVer", .field = &TConstLangV::Lang_All_00210067_12},
    {.target = "grpCheckPrtFwVer", .field = &TConstLangV::Lang_All_00210067_12},
    {.target = "btnChkPrtFwVer", .field = &TConstLangV::Lang_All_00210067_12},
    {.target = "btnSysPara", .field = &TConstLangV::Lang_All_00210073_11},
    {.target = "btnUnlockIFace", .field = &TConstLangV::Lang_All_00210086_11},
};

// ---- Widths of the second-row tool buttons per language, pixels, in tool-bar order (Config, Fonts,
// ---- Files, Test, CT, DFU, DownFontLib, System). Languages not listed show the first row instead.
struct SecondRowWidths {
    // Kept as text because SecondRowWidthsOf compares it with a QString character by character. An
    // id written with a leading zero or a blank would not match.
    const char* languageId;
    // Index n belongs to row n of kToolBarCaptions, so index 6 is DownFontLib. Nothing ties the 8
    // to the length of that table: a ninth tool bar needs a larger array and a ninth number in
    // each row. Too many numbers fail to compile, but a missing one is silently filled with 0,
    // which means a button without width.
    std::array<int, 8> width;
};
// Two patterns are in use: "1049" has its own, and the other four ids share one. Both add up to
// 888 pixels; "1049" gives 108 more to DownFontLib (216 against 108) and takes 60 from Config and
// 48 from Files. Changing a single number changes the total width of the row.
inline constexpr SecondRowWidths kSecondRowWidths[] = {
    {.languageId = "1034", .width = {156, 96, 144, 120, 120, 72, 108, 72}},
    {.languageId = "1049", .width = {96, 96, 96, 120, 120, 72, 216, 72}},
    {.languageId = "1041", .width = {156, 96, 144, 120, 120, 72, 108, 72}},
    {.languageId = "1036", .width = {156, 96, 144, 120, 120, 72, 108, 72}},
    {.languageId = "1046", .width = {156, 96, 144, 120, 120, 72, 108, 72}},
};

// The widths for a language id, or null for a language that shows the first row.
inline const SecondRowWidths* SecondRowWidthsOf(const QString& languageId)
{
    // Returns the first match, so a second row with the same id would never be used. Going by
    // reference matters: the address handed out is that of the table entry, which lives as long as
    // the program, and the caller must not delete it.
    for (const SecondRowWidths& w : kSecondRowWidths) {
        // The comparison is exact. "1049" finds the second row, whose width[6] is 216, while
        // "1033" matches none. An empty or null id matches none either, since the ids in the table
        // all have four digits.
        if (languageId == QLatin1String(w.languageId))
            return &w;
    }
    // Null is a normal answer and not an error. The caller has to test it before it reads width,
    // and the test is also its choice between the two rows.
    return nullptr;
}
