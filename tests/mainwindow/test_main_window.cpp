// Tests of the main window: construction, captions, language switch, pages, lock list, long actions, teardown.
#include "main_window_fixture.h"

#include "core/debug_log.h"
#include "core/mdlConstLangVar.h"
#include "core/mdlGlobal.h"
#include "mainwindow/frm_SetTool_captions.h"
#include "mainwindow/mdlMainTexts.h"
#include "mainwindow/startup_connect.h"
#include "platform/ini_file.h"
#include "printer/mdlDevPrt.h"

#include <QAction>
#include <QLayout>
#include <QDialog>
#include <QApplication>
#include <QLineEdit>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

namespace
{

// Every control, page and panel the window builds, by name.
const char* const kControls[] = {
    // tool bars
    "tlbUtility", "pnlUtility", "btnT_Config", "btnT_Fonts", "btnT_Files", "btnT_Test", "btnT_CT", "btnT_DFU",
    "btnT_DownFontLib", "btnT_System", "btnT2_Config", "btnT2_Fonts", "btnT2_Files", "btnT2_Test", "btnT2_CT",
    "btnT2_DFU", "btnT2_DownFontLib", "btnT2_System", "lblSpace",
    // printer panel
    "pnlPrinter", "Label15", "ComboBox5", "lblLanguage", "cbbLanguageList", "lblUnit", "rdoMM", "rdoInch",
    "grpPort", "cbbPortType", "btnPortSet", "grbPrinterInfo", "lblVersion", "txtVersion", "lblNO", "txtNO",
    "Button11", "lblCutTimes", "txtCutTimes1", "btnGetPrinterInfo", "grbPrinterState", "REStatus", "btnGetState",
    // pages
    "pnlConfig", "pnlFont", "pnlFiles", "pnlTest", "pnlCT", "pnlDFU", "pnlSystem", "FraDownFontLib",
    // settings page
    "stbSS", "sboxDPL", "mmoDPL1", "sboxOtherA", "sboxIntelligentVar", "btnGet", "btnSet", "btnLoad", "btnSave",
    "btnAdvancedSettings", "btnMore",
    // fonts and files
    "lblFontID", "cmbFontID", "lblSelectFont", "txtFilePath_F", "Button2", "btnDLFont", "lblProgressInfo_F",
    "proDLFont", "lvFonts", "btnGetAllFont", "btnDeleteCurFont", "btnDeleteAllFont", "lblSpace_Font",
    "lblTestTextF", "rtTestText", "btnTestFont", "gpbDLFiles", "lblFT_File", "cmbFileType", "lblPPL_File", "cmbPPL",
    "lblImageTimes", "cmbImageTimes", "lblFN_File", "txtFilePath", "Button7", "btnDLFile", "Label9",
    "ProgressBar2", "lblSpace_File", "lblImage_File", "lblTemplate_File", "lblAutoTmp_File", "pagecA",
    // tests and commands
    "sboxTest", "btnCalibrateSensor", "btnRfidTest", "grpSwtToTstPgm", "btnSwtToTstPgm", "lblSendTip",
    // firmware page
    "grpDownDFU", "FraDownFirmware", "lblSelectFile", "btnDownload", "proDFU", "lblProgressInfo",
    "grpDownScreenFile", "ComboBox1", "lblDFUType", "cmbDFUType", "lLID", "Edit2", "Label3", "Edit1", "Button1",
    "Button4", "Button5", "btnUnlockIFace", "Label6", "ProgressBar1", "lU", "pU", "grpDownloadEnvVar",
    "lblEnvVar", "cmbEnvVar", "btnEnvVar", "grpCheckPrtFwVer", "edtLbl_PFwCurrVer", "edtPFwCurrVer",
    "edtPFwLastOutVer", "btnChkPrtFwVer", "btnCheckPrtFwVer", "txtSupport_PFwCurrVer",
    // system page
    "btnSysPara", "btnDisplayLang", "btnRTC", "btnScreen", "Button9", "pnlAbout", "gpbCI", "Image1", "lblCI",
    "btnAbout", "btnHelp", "Button3",
    // panels laid over the window
    "pnlWaiting", "pnlReading", "pgbReading",
    // frames
    "FraIntelligentVar1", "FraIntelligentVar5", "FraRfidTest",
};

// The settings tabs, in order.
const char* const kTabs[] = {"tabComSet", "tabComSet2", "tabDPL",    "tabZPL",           "tabRS232",   "tabBT",
                             "tabNet",    "tabV6",      "tabWifi",   "tabOtherA", "tabIntelligentVar", "tabRfidTest"};

// These names are looked up as QAction. Submenus are QMenu objects and are checked in a list of
// their own in the construction test.
const char* const kMenuItems[] = {"mitemResetPrinter",  "mitembt_svcmask",     "mitemSet_bt_svcmask",
                                  "mitemBt_get_version", "mitemBt_enter_ota",  "mitemBt_para_reset",
                                  "mitemDownPaperRollKey", "mitemDownCarbonBeltKey", "mitemSpTest",
                                  "mitemTSystem",        "mitemDownFontLib"};

// Returns the pages' object names in tab order, so comparing the result with kTabs checks the
// order as well as the presence of each tab.
QStringList tabNames(const QTabWidget* tabs)
{
    QStringList names;
    for (int i = 0; i < tabs->count(); ++i)
        names << tabs->widget(i)->objectName();
    return names;
}

// Finds the page by object name and then asks for its tab. If the page is missing, indexOf gives
// -1 and tabText an empty string, so the comparison fails instead of crashing.
QString tabText(const QTabWidget* tabs, const char* name)
{
    return tabs->tabText(tabs->indexOf(tabs->findChild<QWidget*>(QLatin1String(name))));
}

// Opens the file anew on each call, so the result is what was really written to disk and not a
// value held by the window. The folder must end with a slash, because the file name is appended
// directly.
QString readUtilityIni(const QString& exeDir)
{
    return platform::IniFile(exeDir + QStringLiteral("Utility.ini"))
        .readString(QStringLiteral("Utility"), QStringLiteral("LanguageID"));
}

} // namespace

// ---- Construction ----

TEST_F(MainWindowTest, ConstructionCreatesEveryNamedControlTabAndMenuItem)
{
    start();
    // EXPECT rather than ASSERT lets the loop go on, so one run names all controls that are
    // missing.
    for (const char* name : kControls)
        EXPECT_NE(ctl(name), nullptr) << name;
    auto* tabs = ctl<QTabWidget>("stbSS");
    ASSERT_NE(tabs, nullptr);
    QStringList expected;
    for (const char* name : kTabs)
        expected << QLatin1String(name);
    EXPECT_EQ(tabNames(tabs), expected);
    for (const char* name : kMenuItems)
        EXPECT_NE(window->findChild<QAction*>(QLatin1String(name)), nullptr) << name;
    for (const char* name : {"mitembtParameters", "mitemFactory", "mitemTest", "PMenuMore", "PMenuToolBtns"})
        EXPECT_NE(window->findChild<QMenu*>(QLatin1String(name)), nullptr) << name;
    // Five variable frames on their page, the RFID frame on its tab.
    EXPECT_EQ(window->IntelligentVarFrames.size(), 5);
    // The frames must lie inside the scroll area's inner widget. A frame that is a child of the
    // window but was not placed on its page would pass the count of five and fail here.
    auto* box = ctl<QScrollArea>("sboxIntelligentVar");
    for (const QPointer<QWidget>& frame : window->IntelligentVarFrames)
        EXPECT_TRUE(box->widget()->isAncestorOf(frame));
    EXPECT_TRUE(ctl("tabRfidTest")->isAncestorOf(window->RfidTestFrame));
    // The developer menu exists but is hidden outside debug mode.
    EXPECT_FALSE(window->findChild<QAction*>(QStringLiteral("mitemSpTest"))->isVisible());
    // A submenu's visibility in its parent menu is that of its menuAction, not that of the QMenu
    // widget, which is hidden anyway while the menu is closed.
    EXPECT_FALSE(window->findChild<QMenu*>(QStringLiteral("mitemTest"))->menuAction()->isVisible());
}

TEST_F(MainWindowTest, StartsOnTheSettingsPageWithEnglishCaptionsAndTheModelList)
{
    start();
    auto* pages = ctl<QStackedWidget>("pnlPages");
    EXPECT_EQ(pages->currentWidget(), ctl("pnlConfig"));
    EXPECT_TRUE(ctl<QToolButton>("btnT_Config")->isChecked());
    EXPECT_EQ(CurLanguageId, QStringLiteral("1033"));
    // Key = name, an exception, a padded tool-bar word and its bare twin, a tab, the caption.
    EXPECT_EQ(ctl<QPushButton>("btnGet")->text(), QStringLiteral("Read"));
    EXPECT_EQ(ctl<QLabel>("Label15")->text(), QStringLiteral("Printer"));
    EXPECT_EQ(ctl<QPushButton>("Button11")->text(), QStringLiteral("Set")); // the button's own word, not the message's
    EXPECT_EQ(ctl<QToolButton>("btnT_Config")->text(), QStringLiteral("  Settings  "));
    EXPECT_EQ(ctl<QPushButton>("btnT2_Config")->text(), QStringLiteral("Settings"));
    EXPECT_EQ(window->findChild<QAction*>(QStringLiteral("mitemTSystem"))->text(), QStringLiteral("System"));
    // This caption is padded with eight spaces in front, added by the program and not part of the
    // language file's text.
    EXPECT_EQ(ctl<QLabel>("lblCI")->text(), QString(8, u' ') + lang(QStringLiteral("1033"), "lblCI"));
    EXPECT_EQ(tabText(ctl<QTabWidget>("stbSS"), "tabComSet"), QStringLiteral("Basic"));
    EXPECT_EQ(tabText(ctl<QTabWidget>("stbSS"), "tabComSet2"), QStringLiteral("Basic"));
    EXPECT_EQ(tabText(ctl<QTabWidget>("stbSS"), "tabOtherA"), QStringLiteral("Other settings"));
    EXPECT_EQ(ctl<QGroupBox>("grpDownDFU")->title(), lang(QStringLiteral("1033"), "grbDFU"));
    EXPECT_EQ(ctl<QPushButton>("btnDownload")->text(), MainTexts.MsgDFUText);
    // The button takes its caption from MainTexts. Checking that text against the language file as
    // well closes the chain from file to button.
    EXPECT_EQ(MainTexts.MsgDFUText, lang(QStringLiteral("1033"), "msgDFU"));
    EXPECT_EQ(ctl<QProgressBar>("pgbReading")->maximum(), 45);
    // The version number follows the V, so the comparison stops there and need not change with a
    // release.
    EXPECT_TRUE(window->windowTitle().startsWith(QStringLiteral("Printer Utility  V"))) << window->windowTitle().toStdString();
    // The models of the language file, the first one selected and applied.
    const QStringList models =
        platform::IniFile(exe + QStringLiteral("UtilityLanguage.ini"))
            .readString(QStringLiteral("Global"), QStringLiteral("_PrinterList"))
            .split(u',');
    // ModelList is an optional; it must hold a value before it is dereferenced in the next line.
    ASSERT_TRUE(window->ModelList.has_value());
    EXPECT_EQ(*window->ModelList, models);
    auto* combo = ctl<QComboBox>("ComboBox5");
    EXPECT_EQ(combo->count(), models.size());
    EXPECT_EQ(combo->currentIndex(), 0);
    // currentIndex says which model is selected, ModelAppliedIndex which one has been applied.
    // Both must be 0, since a selection that was never applied would leave the settings of no
    // model on show.
    EXPECT_EQ(window->ModelAppliedIndex, 0);
    EXPECT_EQ(ZumoVar->GetCurPrtName(), models.first());
    // No printer: the port did not open, and nobody was told at that moment.
    EXPECT_EQ(ZumoVar->DevPrt->PrinterCreated, 1);
    // Boxes of other kinds are tolerated at this point; an error box is not.
    for (const auto& b : boxes.boxes())
        EXPECT_NE(b.kind, core::BoxKind::Error) << b.text.toStdString();
    // The deferred start-up is armed, the language list shows English.
    EXPECT_TRUE(window->StartUpTimer->isActive());
    EXPECT_EQ(ctl<QComboBox>("cbbLanguageList")->currentText(), QStringLiteral("English"));
}

// Collects the keys from the window's own caption tables, so an entry added to one of them is
// covered without touching this test. Keys that the tables do not hold are listed by hand and have
// to be added here. No window is started.
TEST_F(MainWindowTest, EveryCaptionKeyOfTheWindowIsInEnglishAndChinese)
{
    QStringList keys;
    for (const ToolBarCaption& t : kToolBarCaptions)
        keys << QLatin1String(t.key);
    for (const char* k : kCaptionsByName)
        keys << QLatin1String(k);
    for (const CaptionTarget& t : kCaptionTargets)
        keys << QLatin1String(t.key);
    for (const char* k : kKeptTextKeys)
        keys << QLatin1String(k);
    keys << QStringLiteral("Caption") << QStringLiteral("cbbLanguageList") << QStringLiteral("LanguageIDList")
         << QStringLiteral("Lang_AutoUSB") << QStringLiteral("gpbUnit") << QStringLiteral("cmbLakeBoart1")
         << QStringLiteral("cmbLakeBoart2") << QStringLiteral("lvFontsItem1") << QStringLiteral("lvFontsItem2")
         << QStringLiteral("cmbDFUType_Item2") << QStringLiteral("cmbDFUType_Item3")
         << QStringLiteral("FormScreen_pct1") << QStringLiteral("FormScreen_pct2")
         << QStringLiteral("cmbFileType_1") << QStringLiteral("cmbFileType_2") << QStringLiteral("cmbFileType_3");
    // Gives cmbBuzzerVolume1 to cmbBuzzerVolume4.
    for (int i = 1; i <= 4; ++i)
        keys << QStringLiteral("cmbBuzzerVolume%1").arg(i);
    // The port dialogs, the version that could not be read and the density range's wording.
    for (const char* k : {"FormCOM_Caption", "FormCOM_lblComNO", "FormCOM_lblFlowControl", "FormCOM_btnOK",
                          "FormCOM_btnCancel", "FormETH_Caption", "FormETH_lblPort", "FormLPT_Caption", "lblIP",
                          "lblBaudRate", "lblDataBits", "lblParity", "lblStopBits", "FormCOM_ParityNone",
                          "FormCOM_ParityOdd", "FormCOM_ParityEven", "FormCOM_FlowNone", "FormCOM_FlowRtsCts",
                          "FormCOM_FlowXonXoff", "FormCOM_NoDevice", "FormLPT_NoDevice", "FormPort_JoinGroup",
                          "FormUSB_NoDevice", "FormETH_ErrPort", "Lang_FwVersionUnreadable", "Lang_Density_RangeLabel"})
        keys << QLatin1String(k);
    // Reads the language files in the source tree, not copies beside the program, so the outcome
    // does not depend on what another test changed in its own folder.
    for (const char* id : {"1033", "2052"}) {
        const platform::IniFile file(QStringLiteral(PU_SOURCE_DIR "/resources/UtilityLanguage_") + QLatin1String(id) +
                                     QStringLiteral(".ini"));
        // A key that reads back empty fails, and the message names both the language and the key,
        // so a single run lists the whole gap.
        for (const QString& key : keys)
            EXPECT_FALSE(file.readString(QLatin1String(id), key).isEmpty()) << id << " lacks " << key.toStdString();
    }
}

// ---- Language switch ----

TEST_F(MainWindowTest, SwitchingLanguageRewritesCaptionsKeepsTheModelAndRecordsTheChoice)
{
    start();
    auto* models = ctl<QComboBox>("ComboBox5");
    // Model 5 is chosen because the window starts on 0. If the switch refilled the list and fell
    // back to the first entry, the later checks would show it.
    choose(models, 5);
    const QString chosenModel = models->currentText();
    const QStringList entries = *window->ModelList;
    ctl("btnSet")->setEnabled(true); // as after a read

    auto* languages = ctl<QComboBox>("cbbLanguageList");
    // The position is looked up by language id, so the test does not depend on the order of the
    // list. A missing id gives -1 and stops at the ASSERT.
    const int chinese = int(window->LanguageIds.indexOf(QStringLiteral("2052")));
    ASSERT_GE(chinese, 0);
    choose(languages, chinese);

    EXPECT_EQ(CurLanguageId, QStringLiteral("2052"));
    EXPECT_EQ(window->CurLanguageIndex, chinese);
    EXPECT_EQ(readUtilityIni(exe), QStringLiteral("2052"));
    EXPECT_TRUE(ctl("btnSet")->isEnabled()) << "every setting shown kept its value: Write stays as it was";
    EXPECT_EQ(ctl<QPushButton>("btnGet")->text(), lang(QStringLiteral("2052"), "btnGet"));
    // Guards the line above: if the Chinese file held the English word, the comparison with the
    // file would pass although nothing changed on screen.
    EXPECT_NE(ctl<QPushButton>("btnGet")->text(), QStringLiteral("Read"));
    EXPECT_EQ(tabText(ctl<QTabWidget>("stbSS"), "tabComSet"), lang(QStringLiteral("2052"), "stbSS_tabComSet"));
    // The title is caption, two spaces, version. Cutting at the two spaces and taking part 0
    // leaves the caption: "Printer Utility  V..." gives "Printer Utility".
    EXPECT_EQ(window->windowTitle().section(QStringLiteral("  "), 0, 0), lang(QStringLiteral("2052"), "Caption"));
    EXPECT_EQ(MsgTitleError, QStringLiteral("错误"));
    EXPECT_EQ(MainTexts.MsgDFUText, lang(QStringLiteral("2052"), "msgDFU"));
    EXPECT_EQ(models->currentText(), chosenModel);
    EXPECT_EQ(*window->ModelList, entries);
    EXPECT_EQ(models->count(), entries.size());
    // The model is known to the window by its list entry and to ZumoVar by its display name; a
    // switch that refills the list must not let the two drift apart.
    EXPECT_EQ(ZumoVar->GetCurPrtDisplayName(), chosenModel);

    // And back.
    ctl("btnSet")->setEnabled(true);
    choose(languages, int(window->LanguageIds.indexOf(QStringLiteral("1033"))));
    EXPECT_EQ(CurLanguageId, QStringLiteral("1033"));
    EXPECT_EQ(readUtilityIni(exe), QStringLiteral("1033"));
    EXPECT_EQ(ctl<QPushButton>("btnGet")->text(), QStringLiteral("Read"));
    EXPECT_TRUE(ctl("btnSet")->isEnabled());
    // Without a read Write stays disabled through a switch.
    ctl("btnSet")->setEnabled(false);
    // The third switch starts with Write disabled. Together with the two switches before, it shows
    // that the state is carried over and not simply set to enabled.
    choose(languages, chinese);
    EXPECT_FALSE(ctl("btnSet")->isEnabled());
    EXPECT_EQ(models->currentText(), chosenModel);
    EXPECT_EQ(*window->ModelList, entries);
}

TEST_F(MainWindowTest, StandardButtonsAndTheDensityRangeFollowTheLanguage)
{
    start();
    // Builds a new button box on each call, so its labels come from the translation loaded at that
    // moment. The two labels are joined by a bar so that one string comparison covers both.
    const auto okText = [] {
        QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        return box.button(QDialogButtonBox::Ok)->text() + u'|' + box.button(QDialogButtonBox::Cancel)->text();
    };
    const QString english = okText();
    // Platforms differ in upper case and in the ampersand that marks the shortcut, so both are
    // removed: "&OK|&Cancel" becomes "ok|cancel".
    EXPECT_EQ(english.toLower().remove(u'&'), QStringLiteral("ok|cancel"));
    EXPECT_EQ(ctl<QLabel>("Label7")->text(), QStringLiteral("0 to 30"));

    auto* languages = ctl<QComboBox>("cbbLanguageList");
    choose(languages, int(window->LanguageIds.indexOf(QStringLiteral("2052"))));
    ASSERT_EQ(CurLanguageId, QStringLiteral("2052"));
    EXPECT_EQ(okText().remove(u'&'), QStringLiteral("确定|取消")) << "Qt's own translation is loaded";
    EXPECT_EQ(ctl<QLabel>("Label7")->text(), QStringLiteral("0 到 30"));

    choose(languages, int(window->LanguageIds.indexOf(QStringLiteral("1033"))));
    // Back in English the labels must equal the first ones exactly, so the Chinese translation has
    // to be gone and not merely covered.
    EXPECT_EQ(okText(), english);
    EXPECT_EQ(ctl<QLabel>("Label7")->text(), QStringLiteral("0 to 30"));
}

TEST_F(MainWindowTest, PortSettingsButtonShowsTheNetworkDialogAndTheModelKeepsItsPort)
{
    start();
    auto* kinds = ctl<QComboBox>("cbbPortType");
    auto* portSet = ctl<QPushButton>("btnPortSet");
    EXPECT_FALSE(portSet->isEnabled()) << "USB has nothing to choose";
    const int eth = kinds->findText(QStringLiteral("ETH"));
    ASSERT_GE(eth, 0);
    // The port type is found by its text. USB leaves the settings button disabled, while ETH has a
    // dialog and must enable it.
    choose(kinds, eth);
    ASSERT_TRUE(portSet->isEnabled());
    EXPECT_EQ(portSet->text(), lang(QStringLiteral("1033"), "btnPortSet"));

    QString title;
    // The click below blocks in the dialog's own event loop. The shot is therefore armed
    // beforehand; with zero delay it runs inside that loop, fills in the fields and presses OK,
    // which lets the click return.
    QTimer::singleShot(0, window, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        title = dialog->windowTitle();
        const char* parts[] = {"127", "0", "0", "1"};
        // The edits are numbered from 1 and the array from 0: i = 0 writes "127" into txtIP1, i =
        // 3 writes "1" into txtIP4.
        for (int i = 0; i < 4; ++i)
            dialog->findChild<QLineEdit*>(QStringLiteral("txtIP%1").arg(i + 1))->setText(QLatin1String(parts[i]));
        dialog->findChild<QLineEdit*>(QStringLiteral("edtSubnetMask"))->setText(QStringLiteral("9101"));
        dialog->findChild<QPushButton*>(QStringLiteral("btnIPOK"))->click();
    });
    portSet->click();

    const QString port = QStringLiteral("NET,127.0.0.1,9101");
    EXPECT_EQ(title, lang(QStringLiteral("1033"), "FormETH_Caption"));
    // The accepted port has to reach three places: the current port setting, the one kept for
    // network ports, and the printer object that opens it.
    EXPECT_EQ(PortSetting, port);
    EXPECT_EQ(NetPortSetting, port);
    EXPECT_EQ(ZumoVar->DevPrt->PortName, port);
    // The stored keys start with the model's display name, so each model remembers a port of its
    // own. Changing how the display name is formed would make earlier entries unreachable.
    const QString display = ctl<QComboBox>("ComboBox5")->currentText();
    EXPECT_EQ(ZumoVar->ReadSysPmValue(QStringLiteral("SysPm_LastPrtPort"), display + QStringLiteral("_LastPrtPort")), port);
    EXPECT_EQ(ZumoVar->ReadSysPmValue(QStringLiteral("SysPm_LastPrtPort"), display + QStringLiteral("_LastPortTypeId")),
              QStringLiteral("4"));
}

TEST_F(MainWindowTest, InFactoryModeTheSerialNumberKeepsItsWidthBesideItsButton)
{
    start({QStringLiteral("-Factory")});
    // Runs the pending layout now. Without it the widths could be those from before the controls
    // were arranged.
    window->layout()->activate();
    auto* serial = ctl<QLineEdit>("txtNO");
    auto* set = ctl<QPushButton>("Button11");
    ASSERT_TRUE(set->isVisible()) << "factory mode shows the button";
    // Two pixels of difference are allowed against the version field. The fixed floor of 100 in
    // the next line catches the case where both fields are squeezed alike and the comparison would
    // still pass.
    EXPECT_GE(serial->width(), ctl<QLineEdit>("txtVersion")->width() - 2) << "the edit is squeezed by its button";
    EXPECT_GE(serial->width(), 100);
}

TEST_F(MainWindowTest, OutsideFactoryModeTheSerialNumberIsShownReadOnlyNotGreyedOut)
{
    start();
    auto* serial = ctl<QLineEdit>("txtNO");
    // A value is set first so that the state is tested with a text in the field, which is the case
    // where a grey display would mislead.
    serial->setText(QStringLiteral("SN0001")); // as a read fills it
    EXPECT_TRUE(serial->isEnabled()) << "a disabled edit draws its value grey, as if there were none";
    EXPECT_TRUE(serial->isReadOnly());
    // The read-only look is made by giving the field's Base colour the window's background colour.
    // The field stays enabled, so its text keeps the normal text colour.
    EXPECT_EQ(serial->palette().color(QPalette::Base), serial->palette().color(QPalette::Window));
}

TEST_F(MainWindowTest, InFactoryModeTheSerialNumberCanBeTyped)
{
    // Counterpart of the test above: the same field under the factory switch has to lose its
    // read-only state, not just show the Set button.
    start({QStringLiteral("-Factory")});
    auto* serial = ctl<QLineEdit>("txtNO");
    EXPECT_TRUE(serial->isEnabled());
    EXPECT_FALSE(serial->isReadOnly());
}

TEST_F(MainWindowTest, ReadOnlyFieldsLookReadOnlyAndEditableOnesDoNot)
{
    start();
    for (const char* name : {"txtVersion", "txtCutTimes1", "edtPFwCurrVer"}) {
        auto* e = ctl<QLineEdit>(name);
        ASSERT_NE(e, nullptr) << name;
        // The read-only flag is asserted first, because the colour comparison means something only
        // for a field that is read-only.
        ASSERT_TRUE(e->isReadOnly()) << name;
        EXPECT_EQ(e->palette().color(QPalette::Base), e->palette().color(QPalette::Window)) << name;
    }
    // An editable field is the counter-check. In a colour scheme where Base and Window are equal
    // everywhere, the loop above would pass without proving anything, and this comparison would
    // reveal it.
    auto* density = ctl<QLineEdit>("txtDensity");
    ASSERT_FALSE(density->isReadOnly());
    EXPECT_NE(density->palette().color(QPalette::Base), density->palette().color(QPalette::Window));
}

TEST_F(MainWindowTest, EverySubmenuOfTheMoreMenuHasACaptionInBothLanguages)
{
    start();
    auto* more = window->findChild<QMenu*>(QStringLiteral("PMenuMore"));
    ASSERT_NE(more, nullptr);
    // Returns the object names of the submenu entries without a caption. Separators and plain
    // actions have no menu and are passed over, so their empty texts do not count. It is called
    // again after the switch, because captions are rewritten then.
    const auto emptyCaptions = [more] {
        QStringList out;
        for (QAction* a : more->actions()) {
            if (a->menu() != nullptr && a->text().isEmpty())
                out << a->objectName();
        }
        return out;
    };
    EXPECT_TRUE(emptyCaptions().isEmpty()) << emptyCaptions().join(u',').toStdString();
    EXPECT_EQ(window->findChild<QMenu*>(QStringLiteral("mitemTest"))->menuAction()->text(),
              lang(QStringLiteral("1033"), "mitemTest"));
    choose(ctl<QComboBox>("cbbLanguageList"), int(window->LanguageIds.indexOf(QStringLiteral("2052"))));
    EXPECT_TRUE(emptyCaptions().isEmpty()) << emptyCaptions().join(u',').toStdString();
    EXPECT_EQ(window->findChild<QMenu*>(QStringLiteral("mitemTest"))->menuAction()->text(),
              lang(QStringLiteral("2052"), "mitemTest"));
}

TEST_F(MainWindowTest, WithUsbChosenThePortButtonsTipNamesTheUsbPrinterOrSaysNoneWasFound)
{
    // The link layer is pointed at a folder of this test, so the result does not depend on a
    // printer plugged into the machine that runs the tests. This has to happen before start(), as
    // the tip is already checked right after it.
    const QString devices = root + QStringLiteral("/dev");
    ASSERT_TRUE(QDir().mkpath(devices + QStringLiteral("/usb")));
    printer_link::setDeviceFolder(devices.toStdString());
    // The folder setting outlives the window, so a destructor puts it back. That also works when
    // an ASSERT leaves the test early.
    struct Restore {
        ~Restore() { printer_link::setDeviceFolder(std::string()); }
    } restore;
    start();
    auto* portSet = ctl<QPushButton>("btnPortSet");
    EXPECT_EQ(portSet->toolTip(), lang(QStringLiteral("1033"), "FormUSB_NoDevice"));

    // An ordinary empty file named lp0 is enough here, as the tip just needs the device's path.
    QFile node(devices + QStringLiteral("/usb/lp0"));
    ASSERT_TRUE(node.open(QIODevice::WriteOnly));
    node.close();
    // The file appeared after the tip was written. Applying the port type again makes the window
    // look in the folder once more, and the tip changes from the "none found" text to the path.
    window->ApplyPortTypeChoice();
    EXPECT_EQ(portSet->toolTip(), devices + QStringLiteral("/usb/lp0"));

    // Another kind has its dialog: no tip.
    choose(ctl<QComboBox>("cbbPortType"), ctl<QComboBox>("cbbPortType")->findText(QStringLiteral("COM")));
    EXPECT_TRUE(portSet->toolTip().isEmpty());
}

TEST_F(MainWindowTest, ChoosingTheCurrentLanguageDoesNothing)
{
    start();
    ctl("btnSet")->setEnabled(true);
    auto* languages = ctl<QComboBox>("cbbLanguageList");
    choose(languages, window->CurLanguageIndex);
    // Choosing another language writes Utility.ini. Its absence therefore shows that the choice
    // was recognised as no change before anything was stored.
    EXPECT_FALSE(QFileInfo::exists(exe + QStringLiteral("Utility.ini")));
    EXPECT_TRUE(ctl("btnSet")->isEnabled());
}

TEST_F(MainWindowTest, ALanguageNameWithoutAnIdSwitchesNothing)
{
    // Three names but two ids: the third entry has no language behind it.
    setLanguageKey("UtilityLanguage_1033.ini", "cbbLanguageList", "简体中文,English,Klingon");
    // The ids pair with the names by position: 2052 with the first name and 1033 with the second.
    // Index 2 has a name but no id.
    setLanguageKey("UtilityLanguage_1033.ini", "LanguageIDList", "2052,1033");
    useBaseEdition();
    start();
    auto* languages = ctl<QComboBox>("cbbLanguageList");
    ASSERT_EQ(languages->count(), 3);
    // Both sizes are asserted so that the test cannot pass for the wrong reason, for example
    // because the third name was dropped from the list.
    ASSERT_EQ(window->LanguageIds.size(), 2);
    const QString caption = ctl<QPushButton>("btnGet")->text();
    choose(languages, 2);
    EXPECT_EQ(CurLanguageId, QStringLiteral("1033"));
    // The user's click has already moved the combo box to entry 2. Refusing the switch includes
    // moving it back, or the list would show a language the window does not speak.
    EXPECT_EQ(languages->currentIndex(), window->CurLanguageIndex);
    EXPECT_EQ(languages->currentText(), QStringLiteral("English"));
    EXPECT_FALSE(QFileInfo::exists(exe + QStringLiteral("Utility.ini")));
    EXPECT_EQ(ctl<QPushButton>("btnGet")->text(), caption);
}

TEST_F(MainWindowTest, ALanguageWithoutItsTextsIsRefusedAndTheWindowKeepsItsLanguage)
{
    // The edition offers five languages; here the Russian file has gone missing.
    ASSERT_TRUE(QFile::remove(exe + QStringLiteral("UtilityLanguage_1049.ini")));
    start();
    auto* languages = ctl<QComboBox>("cbbLanguageList");
    const int russian = int(window->LanguageIds.indexOf(QStringLiteral("1049")));
    // The language must still be offered although its file is gone, otherwise the refusal at the
    // moment of choosing would not be reached.
    ASSERT_GE(russian, 0);
    // Starting up may have shown boxes of its own. They are cleared so that the count of one below
    // concerns the refused switch alone.
    boxes.clear();
    choose(languages, russian);
    EXPECT_EQ(CurLanguageId, QStringLiteral("1033"));
    EXPECT_EQ(ctl<QPushButton>("btnGet")->text(), QStringLiteral("Read"));
    EXPECT_EQ(languages->currentIndex(), window->CurLanguageIndex);
    EXPECT_FALSE(QFileInfo::exists(exe + QStringLiteral("Utility.ini")));
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes().first().kind, core::BoxKind::Error);
    // The message has to name the file, so the user can tell what is missing.
    EXPECT_TRUE(boxes.boxes().first().text.contains(QStringLiteral("UtilityLanguage_1049.ini")));
}

TEST_F(MainWindowTest, EveryOfferedLanguageSwitchesTheWindowToItsOwnTexts)
{
    start();
    auto* languages = ctl<QComboBox>("cbbLanguageList");
    ASSERT_GE(window->LanguageIds.size(), 5);
    // Walks the list from its end to its start in one window, so a language is entered from
    // another one. A text left over from the previous language would show as a mismatch, which a
    // new window per language would hide.
    for (int i = int(window->LanguageIds.size()) - 1; i >= 0; --i) {
        const QString id = window->LanguageIds.at(i);
        boxes.clear();
        choose(languages, i);
        // The strings are compared as std::string so that a failure prints readable text.
        EXPECT_EQ(CurLanguageId.toStdString(), id.toStdString());
        EXPECT_TRUE(boxes.boxes().isEmpty()) << id.toStdString();
        EXPECT_EQ(ctl<QPushButton>("btnGet")->text().toStdString(), lang(id, "btnGet").toStdString());
        EXPECT_EQ(ctl<QLabel>("lblLanguage")->text().toStdString(), lang(id, "lblLanguage").toStdString());
        // Unlike a refused choice, an accepted one must leave the combo box on the entry the user
        // picked.
        EXPECT_EQ(languages->currentIndex(), i) << id.toStdString();
    }
}

TEST_F(MainWindowTest, AnEmptyLanguageListOffersChineseAlone)
{
    setLanguageKey("UtilityLanguage_1033.ini", "cbbLanguageList", "");
    useBaseEdition();
    start();
    auto* languages = ctl<QComboBox>("cbbLanguageList");
    // With no names in the file the list falls back to one entry, whose text is a constant of the
    // program and does not come from a language file.
    ASSERT_EQ(languages->count(), 1);
    EXPECT_EQ(languages->itemText(0), ConstLangV->Lang_Word_CN);
}

TEST_F(MainWindowTest, ToolBarRowAndWidthsFollowTheLanguage)
{
    start();
    // The widths apply to the second row; the value -1 marks languages that keep the first row,
    // and is never compared. The point size is checked in both situations.
    struct Case {
        const char* id;
        bool secondRow;
        int configWidth;    // pixels, second row
        int fontLibWidth;
        int ciPointSize;
    };
    const Case cases[] = {
        {.id = "1033", .secondRow = false, .configWidth = -1, .fontLibWidth = -1, .ciPointSize = 9},
        {.id = "2052", .secondRow = false, .configWidth = -1, .fontLibWidth = -1, .ciPointSize = 9},
        {.id = "1049", .secondRow = true, .configWidth = 96, .fontLibWidth = 216, .ciPointSize = 8},
        {.id = "1034", .secondRow = true, .configWidth = 156, .fontLibWidth = 108, .ciPointSize = 9},
    };
    for (const Case& c : cases) {
        // Sets the language id directly and runs the layout steps alone, without loading texts.
        // The widths tested are thus those chosen for the language id.
        CurLanguageId = QLatin1String(c.id);
        window->LayoutForLanguage();
        window->Di0();
        EXPECT_EQ(window->SecondRowShown(), c.secondRow) << c.id;
        // The two rows exclude each other: when the second is shown the first must be hidden, and
        // the other way round.
        EXPECT_EQ(ctl("tlbUtility")->isHidden(), c.secondRow) << c.id;
        if (c.secondRow) {
            EXPECT_EQ(ctl("btnT2_Config")->width(), c.configWidth) << c.id;
            EXPECT_EQ(ctl("btnT2_DownFontLib")->maximumWidth(), c.fontLibWidth) << c.id;
        }
        EXPECT_EQ(ctl<QLabel>("lblCI")->font().pointSize(), c.ciPointSize) << c.id;
        EXPECT_GE(window->width(), 842) << c.id;
    }
    // Layout style 0 keeps the first row even for those languages.
    ZumoVar->LayoutStyle = 0;
    // The loop ended with 1034, which shows the second row. The final check therefore demands a
    // real change back to the first row, not just that it stayed as it was.
    CurLanguageId = QStringLiteral("1049");
    window->LayoutForLanguage();
    EXPECT_FALSE(window->SecondRowShown());
}

// ---- Pages ----

TEST_F(MainWindowTest, SecondRowButtonsShowTheSamePageAndMarkTheFirstRowTwin)
{
    start();
    struct Case {
        const char* first;
        const char* second;
        const char* page;
    };
    const Case cases[] = {
        {.first = "btnT_Test", .second = "btnT2_Test", .page = "pnlTest"},
        {.first = "btnT_CT", .second = "btnT2_CT", .page = "pnlCT"},
        {.first = "btnT_System", .second = "btnT2_System", .page = "pnlSystem"},
        {.first = "btnT_Config", .second = "btnT2_Config", .page = "pnlConfig"},
    };
    auto* pages = ctl<QStackedWidget>("pnlPages");
    for (const Case& c : cases) {
        // Clicks the second-row button first and then its twin; both must lead to the same page
        // and the same mark.
        for (const char* which : {c.second, c.first}) {
            ctl<QAbstractButton>("btnT_Files")->setChecked(true); // a stale mark
            ctl<QAbstractButton>(which)->click();
            EXPECT_EQ(pages->currentWidget(), ctl(c.page)) << which;
            // Looks at the whole first row: the clicked pair's first-row button is marked and no
            // other one. The marks live in that row even when the click came from the second.
            // qstrcmp compares the characters, since equal names from different tables need not
            // share an address.
            for (const ToolBarCaption& t : kToolBarCaptions)
                EXPECT_EQ(ctl<QToolButton>(t.firstRow)->isChecked(), qstrcmp(t.firstRow, c.first) == 0)
                    << which << " / " << t.firstRow;
        }
    }
}

TEST_F(MainWindowTest, FirmwarePageAlwaysAssumesItsFixedCapacity)
{
    start();
    // An odd value is put in first, so the 30,000,000 found afterwards must have been written by
    // the click. In the same way the label and the bar are shown beforehand to prove that the page
    // hides them.
    window->FreeCapacity = 12345;
    ctl("lU")->show();
    ctl("ProgressBar1")->show();
    ctl<QAbstractButton>("btnT_DFU")->click();
    EXPECT_EQ(window->FreeCapacity, 30'000'000);
    EXPECT_EQ(ctl<QStackedWidget>("pnlPages")->currentWidget(), ctl("pnlDFU"));
    EXPECT_TRUE(ctl<QToolButton>("btnT_DFU")->isChecked());
    EXPECT_TRUE(ctl("lU")->isHidden());
    EXPECT_TRUE(ctl("ProgressBar1")->isHidden());
    EXPECT_TRUE(ctl("pnlWaiting")->isHidden()); // busy panel gone again
    // No printer: the port layer said so once, and the page is shown anyway.
    int errors = 0;
    // Counts the error boxes only. Exactly one is expected from a single click, so the failed port
    // must not be reported again by a later step of showing the page.
    for (const auto& b : boxes.boxes())
        errors += b.kind == core::BoxKind::Error ? 1 : 0;
    EXPECT_EQ(errors, 1);
}

TEST_F(MainWindowTest, CommandSetAliasesConvertBothWaysIgnoringCase)
{
    start();
    struct Case {
        const char* value;
        const char* display;
    };
    // TSC is the one value here whose display name differs, as TSPL. Case is ignored on input, and
    // known names come out in capitals: "Zpl" gives "ZPL". Empty text stays empty.
    const Case toDisplay[] = {{"TSC", "TSPL"}, {"tsc", "TSPL"}, {"Zpl", "ZPL"}, {"epl", "EPL"},
                              {"DPL", "DPL"},  {"", ""},        {"TSPL", "TSPL"}};
    for (const Case& c : toDisplay)
        EXPECT_EQ(window->CmdSetDisplayName(QLatin1String(c.value)), QLatin1String(c.display)) << c.value;
    // The field order stays value, then display, so here the second entry is the input: "tspl"
    // gives "TSC". An unknown name such as XYZ passes through unchanged.
    const Case toValue[] = {{"TSC", "TSPL"}, {"TSC", "tspl"}, {"ZPL", "zpl"}, {"XYZ", "XYZ"}};
    for (const Case& c : toValue)
        EXPECT_EQ(window->CmdSetValue(QLatin1String(c.display)), QLatin1String(c.value)) << c.display;
    EXPECT_EQ(window->WindowValues.number(TWindowValues::kTestGridColumnGap), 17);
    EXPECT_EQ(window->WindowValues.number(TWindowValues::kTestGridRowGap), 23);
    EXPECT_EQ(window->WindowValues.number(TWindowValues::kTestGridMargin), 14);
    EXPECT_TRUE(window->WindowValues.at(TWindowValues::kUnused).isEmpty());
    EXPECT_EQ(window->WindowValues.at(TWindowValues::kMoreOrOther), lang(QStringLiteral("1033"), "Lang_MoreOrOther"));
}

// ---- Busy state, lock list, long actions ----

TEST_F(MainWindowTest, LockListRestoresEveryControlExactly)
{
    start();
    QWidget* enabled = ctl("btnGet");
    QWidget* disabledBefore = ctl("btnSet");
    QWidget* listedTwice = ctl("ComboBox1");
    // The three controls cover the cases of the list: enabled before, disabled before, and
    // recorded twice with different states.
    enabled->setEnabled(true);
    disabledBefore->setEnabled(false);
    listedTwice->setEnabled(true);
    window->AddLockedControl(enabled, enabled->isEnabled());
    window->AddLockedControl(disabledBefore, disabledBefore->isEnabled());
    window->AddLockedControl(listedTwice, true);
    window->AddLockedControl(listedTwice, false); // the later record decides
    // Adding a control only records the state to give back. Nothing is locked and no long action
    // counts as running until LockInterface.
    EXPECT_FALSE(window->IsLongActionRunning());
    window->LockInterface();
    EXPECT_TRUE(window->IsLongActionRunning());
    for (QWidget* w : {enabled, disabledBefore, listedTwice})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    // Unlocking gives each control its recorded state instead of enabling it: btnSet was recorded
    // as disabled and stays so. The list is emptied as well, so the next action starts with fresh
    // records.
    window->UnlockInterface();
    EXPECT_TRUE(enabled->isEnabled());
    EXPECT_FALSE(disabledBefore->isEnabled());
    EXPECT_FALSE(listedTwice->isEnabled());
    EXPECT_TRUE(window->UlkIFaceList.isEmpty());
    EXPECT_TRUE(ctl("btnUnlockIFace")->isHidden());
    EXPECT_FALSE(window->IsLongActionRunning());
    // Unlocking an empty list only hides the unlock button.
    ctl("btnUnlockIFace")->show();
    window->UnlockInterface();
    EXPECT_TRUE(ctl("btnUnlockIFace")->isHidden());
    EXPECT_TRUE(enabled->isEnabled());
}

// Works on the list alone, without the window, so the deleted widget cannot affect anything else.
TEST(UiLockList, AControlDestroyedWhileListedIsSkipped)
{
    TUlkIFaceList list;
    auto* gone = new QWidget;
    QWidget kept;
    list.AddLockedControl(gone, true);
    list.AddLockedControl(&kept, true);
    list.LockInterface();
    // Deleted between lock and unlock, when the list still has its record. The unlocking must
    // notice this and go on to the next entry, so the surviving widget is enabled again.
    delete gone;
    list.UnlockInterface();
    EXPECT_TRUE(kept.isEnabled());
    EXPECT_TRUE(list.isEmpty());
    EXPECT_FALSE(list.isLocked());
}

TEST_F(MainWindowTest, BusyStateLocksTheExchangeControlsAndIdleStateFreesThem)
{
    start();
    const char* const locked[] = {"tlbUtility",        "pnlUtility",     "pnlPrinter",
                                  "grpDownloadEnvVar", "grpDownScreenFile", "btnSwtToTstPgm", "grpCheckPrtFwVer"};
    // The busy state both disables the controls and changes the download button's caption. The end
    // has to undo both, which is why the caption is checked on each side.
    window->SetBusyState();
    for (const char* name : locked)
        EXPECT_FALSE(ctl(name)->isEnabled()) << name;
    EXPECT_EQ(ctl<QPushButton>("btnDownload")->text(), MainTexts.MsgCCText);
    EXPECT_TRUE(window->IsLongActionRunning());
    window->DfuType1ThreadTerminate();
    for (const char* name : locked)
        EXPECT_TRUE(ctl(name)->isEnabled()) << name;
    EXPECT_EQ(ctl<QPushButton>("btnDownload")->text(), MainTexts.MsgDFUText);
    EXPECT_FALSE(window->IsLongActionRunning());

    // The other download uses its own pair of calls but the same locking, so one panel and the
    // running flag are enough to check here.
    window->OtaDownloadBegin();
    EXPECT_FALSE(ctl("pnlPrinter")->isEnabled());
    EXPECT_TRUE(window->IsLongActionRunning());
    window->OtaDownloadEnd();
    EXPECT_TRUE(ctl("pnlPrinter")->isEnabled());
    EXPECT_FALSE(window->IsLongActionRunning());
}

TEST_F(MainWindowTest, NestedLongActionsRestoreOnlyAtTheOutermostEnd)
{
    start();
    QWidget* extra = ctl("btnGet");
    // Disabled before the action begins. A restore that simply enabled everything would be caught
    // by this panel at the end.
    ctl("pnlUtility")->setEnabled(false); // stays disabled afterwards
    // Two begins need two ends: after the first end one level remains and the controls stay
    // locked, after the second they get their states back. btnGet is handed in as an extra control
    // for the outer level.
    window->BeginLongAction({extra});
    window->BeginLongAction();
    for (const char* name : {"tlbUtility", "pnlPrinter", "btnGet"})
        EXPECT_FALSE(ctl(name)->isEnabled()) << name;
    window->EndLongAction();
    EXPECT_FALSE(ctl("pnlPrinter")->isEnabled());
    EXPECT_TRUE(window->IsLongActionRunning());
    window->EndLongAction();
    EXPECT_TRUE(ctl("pnlPrinter")->isEnabled());
    EXPECT_TRUE(ctl("tlbUtility")->isEnabled());
    EXPECT_TRUE(extra->isEnabled());
    EXPECT_FALSE(ctl("pnlUtility")->isEnabled());
    EXPECT_FALSE(window->IsLongActionRunning());
    // Without a guard an extra end would unbalance the next begin, or restore states that are no
    // longer recorded.
    window->EndLongAction(); // an unmatched end changes nothing
    EXPECT_TRUE(ctl("pnlPrinter")->isEnabled());
}

TEST_F(MainWindowTest, DeferredStartUpWaitsWhileALongActionRunsAndConnectsAfterwards)
{
    start();
    int stamps = 0;
    // The connection asks this clock for the time it records, so the number of calls tells whether
    // a connection attempt took place. The fixed date keeps the record the same in each run.
    SetConnectionRecordClock([&stamps] {
        ++stamps;
        return QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9, 10));
    });
    window->FontLibDownloadBegin();
    // The timer is stopped so that the start-up runs when the test calls it and at no other time.
    // It also makes the later check meaningful: an active timer must have been started again by
    // DeferredStartUp.
    window->StartUpTimer->stop();
    window->DeferredStartUp();
    EXPECT_EQ(stamps, 0) << "the start-up connection talked to the printer during a long action";
    EXPECT_TRUE(window->StartUpTimer->isActive()) << "the connection must be tried again later";
    window->FontLibDownloadEnd();
    window->DeferredStartUp();
    EXPECT_GT(stamps, 0);
    EXPECT_FALSE(window->StartUpTimer->isActive());
    // There is no printer, so the attempt ends in "Failed". The entry shows that the attempt was
    // carried through to its record.
    EXPECT_EQ(ZumoVar->ReadPrtInfoValue(ZumoVar->OpenPortSection, ZumoVar->OpenPortResKey), QStringLiteral("Failed"));
    // The clock refers to a local variable of this test and must not stay installed after it.
    SetConnectionRecordClock({});
}

TEST_F(MainWindowTest, DuringTheStartUpConnectionTheButtonsThatWouldStartAnotherExchangeAreVisiblyDisabled)
{
    start();
    QStringList enabledDuring;
    int stamps = 0;
    // The clock serves as a probe: it is called in the middle of the connection, the one moment at
    // which the test can look at the controls while the exchange is going on.
    SetConnectionRecordClock([&] {
        ++stamps;
        for (const char* name : {"btnGet", "btnSet", "cbbPortType", "ComboBox5", "btnT_Setting", "tlbUtility"}) {
            // A name for which no control is found is passed over. Those found enabled are
            // collected, so a failure lists them by name.
            if (auto* w = ctl(name); w != nullptr && w->isEnabled())
                enabledDuring << QLatin1String(name);
        }
        return QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9, 10));
    });
    window->StartUpTimer->stop();
    window->DeferredStartUp();
    SetConnectionRecordClock({});
    // Without this check an empty list would also result if the connection had not run and the
    // probe had never looked.
    ASSERT_GT(stamps, 0);
    EXPECT_TRUE(enabledDuring.isEmpty()) << enabledDuring.join(u',').toStdString();
    // Given back afterwards, as they were.
    EXPECT_TRUE(ctl("btnGet")->isEnabled());
    EXPECT_TRUE(ctl("cbbPortType")->isEnabled());
    EXPECT_TRUE(ctl("tlbUtility")->isEnabled());
    EXPECT_FALSE(ctl("btnSet")->isEnabled()) << "writing waits for a read, as before the connection";
}

// ---- Teardown ----

TEST_F(MainWindowTest, TeardownStopsWorkersFirstThenFreesTheWindowBeforeTheSingletons)
{
    start();
    QStringList steps;
    bool timerStoppedBeforeWindowGoes = false;
    // The observer is told the name of each teardown step as it is reached. The timer is inspected
    // at DestroyMainForm, while the window still exists; asking later would touch a freed object.
    core::setLifecycleObserver([&](const QString& step) {
        steps << step;
        if (step == QLatin1String("DestroyMainForm") && frmSetTool)
            timerStoppedBeforeWindowGoes = !frmSetTool->StartUpTimer->isActive();
    });
    // A QPointer turns null when its object is destroyed, so it can be asked about the window
    // after shutDown() without touching freed memory.
    QPointer<TfrmSetTool> watched = window;
    const QString errors = shutDown();
    // The observer holds references to local variables and has to be removed before the test ends.
    core::setLifecycleObserver({});
    EXPECT_TRUE(errors.isEmpty()) << errors.toStdString();
    EXPECT_TRUE(watched.isNull());
    EXPECT_TRUE(timerStoppedBeforeWindowGoes);
    // A step that did not occur gives -1. For StopWorkers that would pass the "comes before"
    // comparison, hence the ASSERT first; any later step that is missing makes its own comparison
    // fail.
    const auto at = [&](const char* s) { return steps.indexOf(QLatin1String(s)); };
    ASSERT_GE(at("StopWorkers"), 0);
    EXPECT_LT(at("StopWorkers"), at("DestroyMainForm"));
    // The window uses ZumoVar, and ZumoVar goes before ConstLangV, so each object is freed ahead
    // of what it may still need.
    EXPECT_LT(at("DestroyMainForm"), at("FreeZumoVar"));
    EXPECT_LT(at("FreeZumoVar"), at("FreeConstLangV"));
    EXPECT_EQ(ZumoVar, nullptr);
}

TEST_F(MainWindowTest, WindowFreesItsObjectsInOrderOnce)
{
    start();
    // The returned text lists errors; an empty one means that the steps went through.
    EXPECT_TRUE(window->FreeFormObjects().isEmpty());
    // The order matters: a worker is stopped before the frame it serves is freed, for the font
    // library as well as for the firmware. Whoever adds an object to the window has to give it a
    // place in this sequence and in this list.
    const QStringList expected{
        QStringLiteral("StopFontLibType2Download"), QStringLiteral("StopFontLibWorker"),
        QStringLiteral("FreeFontLibFrame"),         QStringLiteral("StopOtaWorker"),
        QStringLiteral("FreeFirmwareFrame"),        QStringLiteral("StopDfuWorker"),
        QStringLiteral("FreeDevData"),              QStringLiteral("FreeModelList"),
        QStringLiteral("FreeIntelligentVarFrames"), QStringLiteral("ClearLockList"),
        QStringLiteral("FreeRfidTestFrame"),        QStringLiteral("FreeStringLists"),
    };
    EXPECT_EQ(window->FreedSteps(), expected);
    EXPECT_EQ(window->DevData, nullptr);
    EXPECT_TRUE(window->FraDownFontLib.isNull());
    EXPECT_TRUE(window->IntelligentVarFrames.isEmpty());
    EXPECT_FALSE(window->StartUpTimer->isActive());
    // A second call (the destructor's) does nothing more.
    EXPECT_TRUE(window->FreeFormObjects().isEmpty());
    // A second round would append to the recorded steps, so the unchanged list proves that no step
    // ran twice.
    EXPECT_EQ(window->FreedSteps(), expected);
}

TEST_F(MainWindowTest, ClosingTheWindowStopsTheStartUpTimer)
{
    start();
    // The timer must be running first, otherwise its being stopped after the close would prove
    // nothing. If it stayed active, the start-up connection could begin for a window the user has
    // already closed.
    ASSERT_TRUE(window->StartUpTimer->isActive());
    EXPECT_TRUE(window->close());
    EXPECT_FALSE(window->StartUpTimer->isActive());
}
