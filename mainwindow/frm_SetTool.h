// The utility's main window: printer panel, tool-bar pages, settings tabs, language and life cycle.
#pragma once

#include "mainwindow/control_index.h"
#include "mainwindow/page_adaptation.h"
#include "mainwindow/rw_flags.h"
#include "mainwindow/set_tool_view.h"
#include "mainwindow/ui_lock_list.h"
#include "mainwindow/window_values.h"
#include "tools/tool_host.h"
#include "transfer/file_download.h"
#include "transfer/firmware_worker.h"
#include "transfer/screen_download.h"
#include "transfer/stored_fonts.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QMainWindow>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

class QAbstractButton;
class QCloseEvent;
class QComboBox;
class QLabel;
class QLayout;
class QMenu;
class QTabWidget;
class QTimer;
class QToolButton;
class QStackedWidget;
class TDevData;
class TfraDownFirmware;
struct StatusDecoding;
namespace firmware {
struct FirmwareUpdateCounters;
struct FirmwareUpdateResult;
}
class TInstallThread;
class TRawCommandPage;
struct BasicPageValues;
struct BasicPageState;
struct BasicReadResult;
struct PageReadIo;
struct ReadAllHooks;
struct OtherReadResults;

// File names and folders, edition settings, language and common texts of the start-up (both main windows).
void StartUpFilesAndTexts();

class TfrmSetTool : public QMainWindow, public SetToolView
{
    Q_OBJECT

public:
    // The window's construction (FormCreate): InitFormObjects, then StartUpSettings. The singletons of
    // the start-up (global state, language, edition, printer state) must exist; the printer object is
    // created here and the selected model is applied, which already talks to the printer.
    explicit TfrmSetTool(QWidget* parent = nullptr);
    // FormDestroy: FreeFormObjects. Never throws; a failure of a step is logged with its tag.
    ~TfrmSetTool() override;
    TfrmSetTool(const TfrmSetTool&) = delete;
    TfrmSetTool& operator=(const TfrmSetTool&) = delete;

    // Objects of the window looked up by their name (the control names of the window design), with the
    // answer of findChild from an index of the window's names.
    template <typename T = QWidget> T* control(const QString& name) const
    {
        return static_cast<T*>(findControl(name, T::staticMetaObject));
    }
    QObject* findControl(const QString& name, const QMetaObject& type) const;
    // A click on the window's button `name` runs `handler`; nothing when the window has no such button.
    void ConnectClick(const char* name, void (TfrmSetTool::*handler)());

    // ---- Life cycle ----
    void InitFormObjects();
    void StartUpSettings();
    // First tick of the start-up timer: the second start-up connection, then the debug extras. While a
    // long action or another exchange runs it waits one more interval instead.
    void DeferredStartUp();
    void DebugStartUpExtras();
    // Stops and joins the worker threads of the frames and of the window (idempotent). Runs when the
    // window closes, from the shutdown's first step, and before the window's objects are freed.
    void StopWorkers();
    // Stops a running file or font download (nothing more is sent) and gives the transfer state back.
    void CancelRunningDownload();
    // The destruction steps in order; the first failing step ends it and is reported with its tag
    // ("ERRNO:20200718_211001," ...). Returns the tagged message, empty when all went well.
    QString FreeFormObjects();
    // Names of the destruction steps run so far, in order (for the tests of the teardown order).
    const QStringList& FreedSteps() const { return freedSteps_; }

    // ---- Language ----
    void ApplyLanguage();
    // Switches to the language of the cbbLanguageList selection (does nothing when the selection has no
    // language id).
    void SwitchLanguage();
    void LayoutForLanguage();
    void Di0();
    // Change event of cbbLanguageList (user choice only).
    void cbbLanguageListChange();
    // True when the tool-bar row shown is the second one (pnlUtility).
    bool SecondRowShown() const;

    // ---- Pages, busy state, lock list ----
    void TBClick(QToolButton* button);
    void SetTBBS(QToolButton* button);
    void SetBusyState();
    void SetIdleState();
    void DfuType1ThreadTerminate();
    QString GetMsgRPText() const;
    void OtaDownloadBegin();
    void OtaDownloadEnd();
    void FontLibDownloadBegin();
    void FontLibDownloadEnd();
    void AddLockedControl(QWidget* control, bool enabled);
    void LockInterface();
    void UnlockInterface();
    void ClearLockList();
    // A long action of another part of the window (reading all settings, a timer-driven download): locks
    // the tool bars, the printer panel and the given controls, remembering their states, until the
    // matching EndLongAction. Nested calls are counted; only the outermost pair locks and restores.
    void BeginLongAction(const QList<QWidget*>& alsoLock = {});
    void EndLongAction();
    // True while a long action runs: busy state, OTA or font-library download, a locked lock list, or a
    // BeginLongAction not yet ended.
    bool IsLongActionRunning() const;
    // True while the window itself talks to the printer on the UI thread (model application, start-up
    // connection, space query).
    bool IsExchangeRunning() const { return exchangeDepth_ > 0; }
    // Command-set alias conversion ("TSC" <-> "TSPL").
    QString CmdSetDisplayName(const QString& value) const;
    QString CmdSetValue(const QString& displayName) const;
    // Tab page helpers for the page adaptation: a tab of stbSS shown or hidden.
    void SetTabPageVisible(QWidget* page, bool visible);
    bool IsTabPageVisible(QWidget* page) const;

    // ---- Model application and start-up connection (their logic lives in model_apply/startup_connect)
    void ComboBox5Change();
    void ApplyCurPrtModel();
    void StartUpConnect();
    void CheckLastStartTrace();
    void cbbPortTypeChange();
    void ApplyPortTypeChoice();
    // Selects the first ComboBox5 entry showing the display name; the selection stays when none does.
    void SelectPrtModel(const QString& displayName);

    // ---- Port dialogs (frm_SetTool_ports.cpp) ----
    // btnPortSet: shows the dialog of the chosen port kind ("COM", "LPT", "ETH") for the selected model.
    void btnPortSetClick();
    // btnPortSet's tooltip while USB is chosen: the USB printer found, or the group to join.
    void ShowUsbPortHint();
    // Read-only edits of the window look read-only (the window's background instead of the edit base), so
    // that nobody tries to type into them; runs again after pages were adapted or built.
    void ApplyReadOnlyLook();

    // ---- Units, key filters and read/write flags (frm_SetTool_units.cpp) ----
    // Binds the key filters and exit clamps to every listed edit the window has; edits already bound are
    // left alone, so a page built later may run it again.
    void AssignKeyFilters();
    // Unit switch (OnClick of rdoMM and rdoInch, also when the parameter-file loader selects one): the
    // shown lengths are converted into the new unit, MeasureUnitText follows, and the unit labels take
    // the caption of the selected button. Selecting the unit already in use only relabels.
    void rdoMMClick();
    void rdoInchClick();
    // Registers the window's read/write check boxes in their fixed list order (an earlier list is
    // cleared first, so a page built later may run it again).
    void RegisterRwFlags();
    // The boxes' state at construction: hidden (all shown in debug mode, the Ethernet MAC box in factory
    // mode), all ticked but the Ethernet MAC box.
    void ApplyRwFlagStartState();
    // Developer menu: tick or untick every read/write flag.
    void mitemRwFlagSelAllToYClick();
    void mitemRwFlagSelAllToNClick();

    // ---- Steps filled by the pages of later work (file, font and settings pages) ----
    bool GetSpace();
    void EnsureFileTypeSelected(bool apply);
    void SelectDefaultFontStorage();
    void FillFileTypeList();
    void ShowTestOtherTab();
    // Font storage list cmbFontID for the model (the second storage only with feature
    // "FTNNo_DownloadFonts_0_RE1"), then SelectDefaultFontStorage (frm_SetTool_pages.cpp).
    void FillFontStorageCombo();
    // The storage captions of the fonts page (language keys "cmbLakeBoart1", "cmbLakeBoart2").
    QString StorageCaption1() const;
    QString StorageCaption2() const;
    // edtlbl_CharSet's caption and cmbCharSet from the character-set list (kept in CharSetList); the
    // selected caption stays when the new list still holds it (frm_SetTool_fonts.cpp).
    void FillCharSetCombo();
    // Selects the double-byte entry of cmbCharSet with feature "FTNNo_DownloadFonts_0_PrtTestTxtCi1",
    // else the UTF-8 entry.
    void SelectModelCharSet();

    // ---- Option lists of the settings pages and the basic page's own handlers (frm_SetTool_lists.cpp).
    // Every fill keeps a combo's selected caption when the new items still hold it; a basic-page row
    // whose selection a fill loses is no longer written. ----
    // cmbPrintSpeed for the model and PrinterDpiText (PrintSpeedItems).
    void FillPrintSpeedList();
    // cmbZPrintMode and cmbProtocol (the lists of the pages this window has).
    void FillSettingLists();
    // cmbPaperSensor / cmbSensorSelect from their lists; mode 2 when a model is applied, 1 for the language.
    void FillPaperSensorCombo(int mode);
    void FillSensorSelectCombo(int mode);
    void FillZMediaPowerUpCombo();
    void FillZHeadCloseCombo();
    // cmbReprintAfterError: the numbered list on generation-1 printers, else the word list.
    void FillReprintAfterErrorCombo();
    void FillRibbonCombo();
    // cmbBuzzerVolume (language texts) and cmbHeatAdj (fixed adjustments).
    void FillFixedBasicItems();
    // The refill of the language application (paper and sensor lists in mode 1).
    void FillListsForLanguage();
    // Every basic-page list as the model application fills it, the speeds included; changes nothing
    // unless the model, the generation or the resolution changed since. Runs before a read or write.
    void RefreshBasicPageLists();
    // Change of the paper type (user choice, and after a read with AutoSensorSelect 0): enables the
    // head-close and power-up actions and may choose the sensor.
    void cmbPaperSensorChange();
    // Change of the command language by the user: UpdateDensityRange.
    void cmbProtocolChange();
    // TZumoVar.DensityMin/DensityMax and Label7 from the text of cmbProtocol.
    void UpdateDensityRange();

    // ---- Reading and writing all settings (frm_SetTool_read.cpp, frm_SetTool_write.cpp) ----
    // btnGet: applies the model, opens the port, checks the generation and starts the reading thread.
    void btnGetClick();
    // btnSet: WriteAllSettings, never throwing.
    void btnSetClick();
    // Checks the inputs, then writes every ticked row, saves the parameters and resets the printer (UI thread).
    void WriteAllSettings();
    // The input checks before a write: true when all passed; else the first failure's message is shown.
    // Trims the Bluetooth PIN and the Wi-Fi password in their edits.
    bool ValidateSettings();
    // The basic page's reader, run on the reading thread: reads the rows through `io` into `result` (the
    // page as `shown`, with every row read replaced), counts and lists failures in `io`. Touches no widget
    // and no member of the window; `state` was taken on the UI thread. True when every row attempted was read.
    static bool ReadParaBasic(const BasicPageState& state, const BasicPageValues& shown, PageReadIo& io,
                              BasicReadResult& result);
    // True while the reading thread runs.
    bool IsReading() const;
    // ---- The settings pages after the basic one (frm_SetTool_other_pages.cpp) ----
    // Builds the rows of the serial, Bluetooth, Ethernet, IPv6, WLAN, ZPL and code-page controls.
    void BuildOtherPages();
    // Writes the captions of those rows, their length hints and their show-password boxes in the current
    // language (as when the pages were built; a read names the rows after the printer's state again).
    void ApplyOtherPageCaptions();
    // Rows of those pages that may be written (read, loaded or set by the user since), by row id.
    QSet<QString> OtherValid;
    // Their length rows: the printer's dots that filled the edit, while it still shows them, by row id.
    QMap<QString, QString> OtherDots;
    // Rows whose last read failed or was cut short, by row id: shown empty, and named by the write as not
    // sent unless a value was entered or loaded since (OtherValid).
    QSet<QString> OtherNotRead;
    // Stops a running read and joins its thread (its results are dropped). Idempotent.
    void StopReading();
    // The Cancel button of the reading panel (btnReadCancel): the running read stops within a fraction of
    // a second, and the window shows what was read, empties what was not and says why. Does nothing when
    // no read runs.
    void CancelReading();

    // ---- Parameter files and default sets (frm_SetTool_param_files.cpp) ----
    // Connects btnSave and btnLoad (run once at construction).
    void ConnectParamFileButtons();
    // btnSave: the shown values into a parameter file, written whole or not at all.
    void btnSaveClick();
    // btnLoad: a parameter file checked whole, then applied; any refusal changes nothing on the window.
    void btnLoadClick();
    // The shown values as the default set of `section` (the display name) in DefaultSettings.ini; false
    // with `error` when the file could not be written (the file on disk is then as it was).
    bool SaveDefaultSettings(const QString& section, QString* error = nullptr);
    // The default set of `section` into the controls; false when there is none or it was refused.
    bool LoadDefaultSettings(const QString& section);
    // The DPL page's user-code rows, shown exactly while the custom control codes are chosen
    // (frm_SetTool_rows.cpp); ConnectDplRows makes them follow the choice (run once at construction).
    void LayoutDplRows();
    void ConnectDplRows();
    // ModelInHideList: -1 when the model is one of the edition's second printer list, else 0.
    int ModelInHideList = 0;
    // What the page adaptation depends on, taken now.
    AdaptationInputs AdaptationInputsNow() const;
    // The intelligent-variable frames' captions (step 39 of the page adaptation).
    void RefreshIntelligentVarFrames();
    // Whether the default-set question of debug mode was asked, and its answer (1 before it was asked).
    std::uint8_t LoadLastReadAsked = 0;
    std::uint8_t LoadLastReadAnswer = 1;
    // The model whose default set the page adaptation chose to load at the end of the model application.
    std::optional<QString> PendingDefaultSet;

    // ---- Rows of the second and other-settings pages built apart from the page tables
    // (frm_SetTool_extra_rows.cpp) ----
    // The print-height row of the second page (CheckBox11, lbl2PrintHeight, txt2PrintHeight, Label27 and
    // its set button page2BtnHeight), hidden until the page adaptation places it.
    void BuildPrintHeightRow();
    // The resolution row at the top of the other-settings page: edtLbl_Dpi and cmbDpi, shown, never written.
    void BuildDpiRow();
    // The captions of those rows that do not follow their control's name.
    void ApplyExtraRowCaptions();
    // The resolution row as the page adaptation decides it; `testTag` appends the test tag to its label.
    void LayoutDpiRow(bool visible, bool testTag);
    // Puts the second page's rows in the order the page adaptation placed them (each row named by its
    // controls, the label second), the rows it did not place below them.
    void OrderSecondPageRows(const std::vector<SecondPageRow>& placed);
    // page2BtnHeight: sends the print height alone, with its own port open and close.
    void page2HeightSet();
    // What the last page2HeightSet did.
    enum class PrintHeightOutcome { None, Set, OpenFailed, NotSent, BadValue, WriteFailed, Failed };
    PrintHeightOutcome LastPrintHeightOutcome = PrintHeightOutcome::None;

    // ---- Files and fonts pages: downloads and the files stored on the printer
    // (frm_SetTool_files.cpp, frm_SetTool_fonts.cpp) ----
    void ApplyFileType();
    void Button7Click();
    void btnDLFileClick(QAbstractButton* sender);
    void btnDLFontClick();
    void timDFUTimer();
    // True while a download of the files or fonts page runs (its button shows the stop caption).
    bool DownloadRunning() const;
    // Any transfer to the printer that closing the window would cut: files, fonts, firmware, screen, font library.
    bool AnyDownloadRunning() const;
    void DoActive_Bitmap(QAbstractButton* sender);
    void DoActive_Label(QAbstractButton* sender);
    void DoActive_AutoTmp(QAbstractButton* sender);
    void DoActive_Fonts(QAbstractButton* sender);
    void btnGetAllFontClick();
    void GetAllFonts();
    void btnTestFontClick();
    void Button2Click();
    // Change events of the user's choices on the two pages.
    void cmbFileTypeChange();
    void cmbPPLChange();
    void lvFontsClick();
    // One tick of timDFU: one block or packet, and the finishing actions after the last one.
    void DownloadFile();
    // The template and automatic-template actions of the files page (selected row of their lists).
    void DeleteSelectedTemplate();
    void DeleteAllTemplates();
    void PrintAutoTemplate();
    void DeleteAutoTemplate();

    // ---- Service tools: status, information, serial number, function tests, raw commands, RFID test
    // and template offsets (frm_SetTool_service.cpp; their logic lives in tools/) ----
    // Connects the tools' buttons; run once at construction.
    void ConnectServiceTools();
    // The tools' way to the window (created once, before the pages that use it).
    void EnsureServiceToolHost();
    // Captions of the tools' own controls (language application).
    void ApplyServiceToolCaptions();
    void btnGetStateClick();
    void btnGetPrinterInfoClick();
    // The printer status and the free-memory figures on show again in the current language (the language
    // application); a text replaced since is left alone.
    void ApplyShownReadingsLanguage();
    void WriteSerialNo();
    // The one handler of every function-test button; the sender tells them apart.
    void DoAct(QAbstractButton* sender);
    void btnSwtToTstPgmClick();
    // Visibility, enabling and grid places of the function-test buttons for the model applied.
    void LayoutTestButtons();
    // Developer menu: the getval test of "use_capacity"; the reply goes only to the debug log.
    void TestGetValUseCapacity();
    // Shows the RFID test page when the model has an RFID unit.
    void AdaptRfidTestPage();
    QPointer<TRawCommandPage> RawCommandPage;
    std::unique_ptr<ToolHost> ServiceToolHost;
    // ---- Firmware update, DFU, the OTA frame and the environment variables (frm_SetTool_firmware.cpp).
    // Every firmware transfer locks the window; a stop shows the stopping state until its thread has
    // ended, and every thread is joined before a new start and before the window closes. ----
    void btnSFClick();
    void btnDownloadClick();
    void StartDfuType1();
    void StopDFUType1Thread();
    // Stops and joins the main firmware sender, the DFU worker and the OTA frame's worker.
    void StopFirmwareWorkers();
    bool FirmwareTransferRunning() const;
    void btnEnvVarClick();
    // The 65,536-byte image of "env.txt" and the value; false with errorText (shown when `show`).
    bool BuildEnvVarImage(const QString& value, QByteArray& image, QString& errorText, bool show);
    // Step 29 of the page adaptation: the OTA frame for models with "FTNNo_DownloadDFU_Ota".
    void ApplyFirmwareFrame();
    TfraDownFirmware* FirmwareFrame() const;

    // ---- SetToolView: what the model application and the start-up connection reach ----
    QString selectedModelText() const override;
    int modelIndex() const override;
    void setModelIndex(int index) override;
    int modelCount() const override;
    QString modelTextAt(int index) const override;
    void setPortTypeItems(const QStringList& captions) override;
    QStringList portTypeItems() const override;
    int portTypeIndex() const override;
    void setPortTypeIndex(int index) override;
    void setPortSetButton(bool enabled, const QString& caption) override;
    void hideStorageFigures() override;
    void setWriteEnabled(bool enabled) override;
    void fillReprintAfterErrorCombo() override;
    void fillSensorCombos() override;
    void adaptPages() override;
    void fillFileAndCodePageLists() override;
    void layoutForLanguage() override;
    void showBusyPanel(const QString& text) override;
    void hideBusyPanel() override;
    bool longActionRunning() const override;
    void fillPrintSpeedList() override;
    void applyPendingDefaultSet() override;
    void setDpiText(const QString& text) override;
    void setFirmwareVersionText(const QString& text) override;
    void setLatestFirmwareText(const QString& text) override;
    void forgetPrinterFigures() override;
    void setWindowCaption(const QString& caption) override;
    void addTestLog(const QString& line) override;

    // ---- Service dialogs: printer clock, Bluetooth, printer identity, system parameters, About
    // (frm_SetTool_service_dialogs.cpp) ----
    void ConnectServiceDialogs();
    void btnRTCClick();
    void btnAdvancedSettingsClick();
    void btnSysParaClick();
    void btnAboutClick();
    // The printer identity form (factory mode); after it wrote the printer, the start-up connection again.
    void Button9Click();
    // The window as the service dialogs see it: the current model and port, and the port-busy lock
    // (a long action while a dialog talks to the printer).
    ToolHost* ServiceDialogHost();
    std::unique_ptr<ToolHost> ServiceDialogHostObject;
    // btnHelp: the help file beside the program, opened by the desktop.
    void btnHelpClick();
    // btnMore: PMenuMore at the pointer, 10 pixels lower.
    void btnMoreClick();
    // The "more" menu's printer reset (port opened and closed around it).
    void mitemResetPrinterClick();

    // ---- Firmware-version check (frm_SetTool_fw_check.cpp) ----
    void ConnectFirmwareCheck();
    // The check's group for the model applied: the button enabled when the check is allowed and the
    // command library can reach the service; the support hint; both version edits emptied.
    void AdaptFirmwareCheck();
    void btnChkPrtFwVerClick();
    void ShowCheckVerForm();

    // Last step of the wiring: a push or tool button of the window that nothing listens to is disabled
    // with the not-available tooltip (and logged), so that no visible button does nothing.
    void DisableButtonsWithoutAction();

    // ---- Developer menu of the debug mode (frm_SetTool_dev_menu.cpp) ----
    void ConnectDeveloperMenu();
    void ApplyDeveloperMenuCaptions();
    void mitemGetPrtBasNameClick();
    void mitemChangeCurPrtNameClick();
    void mitemSetDefPrtClick();
    void mitemFsFatfsFormatDiskClick();
    void mitemMFWidthClick();
    void mitemTestInputDataClick();
    void mitemPortCloseClick();
    void mitemPortOpenClick();
    void mitemClearReadBufferClick();
    void mitemPaperWidthClick();
    void mitemNetSwitchGetClick();
    // Writes the Ethernet switch; the success box only after the switch and the restart were written.
    void SetNetSwitchFromMenu(bool on);
    void mitemWSwitchGetClick();
    void mitemWKeyRequireGetClick();

    // ---- Key, font and automatic-template download windows (frm_SetTool_frames.cpp) ----
    void ConnectDownloadFrames();
    // The key window modally: 1 fonts, 2 paper-roll RFID key, 3 ribbon RFID key.
    void ShowDownPaperRollKeyForm(int mode);
    void ShowDownFontsForm();
    // The alternative main window, modally (developer menu).
    void ShowFrmSetTool2();

    // ---- Run-time members (with those of SetToolView: ModelApplyEnabled, ModelAppliedIndex,
    // PortTypeChangeEnabled, StartHintShown) ----
    std::unique_ptr<TDevData> DevData;
    QPointer<QWidget> FraDownFontLib;  // font-library frame (takes the place of a page)
    QPointer<QWidget> FraDownFirmware; // firmware frame inside grpDownDFU
    QPointer<QTimer> StartUpTimer;     // 500 ms, one tick: DeferredStartUp
    std::unique_ptr<QTimer> DplPageTimer; // 10 ms, builds the DPL page after a model change
    QList<QPointer<QWidget>> IntelligentVarFrames; // five, numbered 1 to 5
    QPointer<QWidget> RfidTestFrame;
    TUlkIFaceList UlkIFaceList;
    TRwFlagList RwFlagList; // the read/write check boxes, in their fixed order
    // Option lists of the settings pages; the first holds the code-page list.
    std::array<QStringList, 4> SettingLists;
    int FileTypeImageIndex = 0;
    int FileTypeTemplateIndex = 1;
    int FileTypeAutoTmpIndex = 2;
    OptionList CharSetList; // the character-set list of cmbCharSet (double-byte "0", UTF-8 "1")
    TWindowValues WindowValues;
    // The process-wide free printer memory (FreeCapacity of transfer/transfer_state.h) seen from the
    // window: reading gives the bytes (-1 while unknown), writing sets the process-wide value.
    struct FreeCapacityView {
        FreeCapacityView& operator=(std::int64_t bytes);
        operator std::int64_t() const;
    };
    FreeCapacityView FreeCapacity;
    std::uint8_t MainInitDone = 0; // 1 once the start-up settings have run
    QString AppTitle;              // the application title of the edition or the language file
    // Basic settings page as last read, loaded or edited (valid rows may be written); see basic_page.h.
    std::shared_ptr<BasicPageValues> BasicValues;
    // 1: choosing a paper type also chooses the sensor; 0 only while a read's paper type is shown.
    std::uint8_t AutoSensorSelect = 1;
    // Print mode and its option flag as last read from a numbered-parameter printer (KeyPrintMode,
    // KeyPrintModeOption).
    std::uint8_t PrintModeNumber = 0;
    std::uint8_t PrintModeOption = 0;
    // What the reading thread calls besides the global port (page readers of later pages, the port
    // opening); null or empty entries take the defaults. Tests put fakes here.
    std::shared_ptr<ReadAllHooks> ReadHooks;

    // Language state.
    QStringList LanguageIds;            // one id per cbbLanguageList entry
    int CurLanguageIndex = -1;
    std::optional<QStringList> ModelList; // the ComboBox5 entries, built once
    bool DebugLanguageApplied = false;
    bool WindowCentred = false;
    QHash<QString, QString> KeptTexts; // texts kept under their key for later messages
    QString PortSetCaption;            // btnPortSet while enabled ("btnPortSet")
    QString PortSetAutoUsbCaption;     // btnPortSet while USB is chosen ("Lang_AutoUSB")

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The index of control(), a child of the window made once the widget tree is built; while it does
    // not exist (during the build, and while the window's children are being freed) lookups search the
    // tree.
    QPointer<ControlIndex> controlIndex_;
    // Building of the widget tree (frm_SetTool_build.cpp).
    void BuildWindow();
    QWidget* BuildToolBars();
    QWidget* BuildPrinterPanel();
    QWidget* BuildConfigPage();
    QWidget* BuildFontPage();
    QWidget* BuildFilesPage();
    QWidget* BuildTestPage();
    QWidget* BuildCommandPage();
    QWidget* BuildDfuPage();
    QWidget* BuildSystemPage();
    void BuildMenus();
    void ConnectControls();
    void ApplyToolButtonIcons();
    // The basic settings page's rows in tabComSet, and the read and write buttons (frm_SetTool_basic.cpp).
    void BuildBasicPage();
    void ReadFinished();
    // The box after a read: the failed rows, why they failed and whether the read was cancelled; empty
    // when there is nothing to say.
    QString ReadResultText(const TInstallThread& thread) const;
    std::shared_ptr<TInstallThread> readThread_;
    std::shared_ptr<OtherReadResults> otherRead_; // what the other pages' readers of the running read brought
    QPointer<QTimer> readProgressTimer_;
    // The files and fonts pages' own controls and handlers (frm_SetTool_files.cpp).
    void BuildStoredFileLists(QWidget* page, const QList<QLayout*>& columns);
    void ConnectDownloadPages();
    CapacityReading QuerySpaceOnPort(int generation);
    // Shows a capacity reading on both pages and the tool bar; false (with the message of an unreadable
    // reply) when the figures cannot be shown.
    bool ShowCapacity(const CapacityReading& reading);
    // The figures of a reading that ShowCapacity accepted, in the words and digit groups of the language.
    QString SpaceCaption(const CapacityReading& reading) const;
    // What the status box and the free-memory labels were given last, to show it again in another language.
    std::shared_ptr<const StatusDecoding> shownStatus_;
    QString shownStatusText_;
    std::optional<CapacityReading> shownSpace_;
    QString shownSpaceText_;
    void ShowDownloadProgress(bool fonts, bool visible);
    void EndDownload(bool fonts);
    void FinishDownload(DownloadType type);
    void RefreshStoredList(StoredKind kind, const StoredListResult& result);
    void ShowAutoformMode(AutoformMode mode);
    void RunStoredAction(StoredKind kind, QAbstractButton* sender);
    void ListStoredFiles(StoredKind kind);
    // The selected row of a stored-file list when it can be printed or deleted; -1 (after a box) otherwise.
    int SelectedActionableStoredFile(StoredKind kind);
    void PrintSelectedStoredFile(StoredKind kind);
    void DeleteSelectedStoredFile(StoredKind kind, QAbstractButton* button);
    void DeleteAllStoredFiles(StoredKind kind);
    void ConnectFontPage();
    void RefreshFontList(const FontListResult& result);
    struct DownloadPages;
    struct DownloadPagesDeleter {
        void operator()(DownloadPages* pages) const;
    };
    std::unique_ptr<DownloadPages, DownloadPagesDeleter> downloadPages_;
    DownloadPages& downloadPages();

    // Construction steps.
    void InitKeyFilters();
    void CreateIntelligentVarFrames();
    void CreateRfidTestFrame();
    void FreeIntelligentVarFrames();
    void FreeRfidTestFrame();
    void LoadLogo();
    void ApplyEditionLayout();
    void ApplyModelLayout();
    void CreateEscPrinter();

    // Language helpers (frm_SetTool_lang.cpp).
    QString Lang(const QString& key) const;
    void ApplyWindowCaption();
    void ApplyToolBarCaptions();
    void ApplyLanguageList();
    void ApplyLanguageIds();
    void ApplyUnitCaptions();
    void ApplyUnitLabels();
    void SwitchUnit(bool toInch);
    void ConnectUnitsAndFlags();
    void ApplyControlCaptions();
    void ApplyKeptTexts();
    void ApplyScreenAndFontItems();

    // ---- Font library and screen downloads (frm_SetTool_fontlib_screen.cpp) ----
    void ConnectFontLibAndScreen();
    void ApplyFontLibAndScreenTexts();
    void btnScreenClick();
    // The screen group of the printer page.
    void ComboBox1Change();
    void ScreenChooseClick();    // Button1
    void ScreenDownloadClick();  // Button4
    void ScreenEraseClick();     // Button5
    void Timer1Timer();
    void ResetScreenDownload();
    void RefillScreenKindList();
    void EndScreenDownload(bool showResult);
    std::unique_ptr<ScreenDownloadSession> screenSession_;
    QPointer<QTimer> Timer1;
    bool screenLocked_ = false;
    void ApplyPrinterList();
    QString SecondPrinterList() const;
    void ApplyConstLangCaptions();
    void ApplyFirmwareGroup();
    void SelectModelAfterLanguage();
    void SetCaption(const QString& name, const QString& text);
    void ShowEditionMismatch(const QString& message) const;

    // Page switching helpers.
    void ShowPage(QWidget* page, QToolButton* button);
    void QuerySpaceUnderBusyPanel(bool withBusyPanel);
    void ShowFontLibFrame();
    void SetSixBusyControlsEnabled(bool enabled);
    void SetBusyCursor(bool busy, const QList<QWidget*>& controls);
    void ShowWaitPanel();

    // Counts an exchange of the window with the printer on the UI thread; a close asked for meanwhile
    // is carried out once the outermost exchange has ended.
    // With lockAfterBusyPanel the controls are locked once the busy panel is up (the exchange shows it
    // before it talks to the printer): the panel is then painted alone, and the locked look inside the
    // exchange's first wait.
    struct ExchangeScope {
        explicit ExchangeScope(TfrmSetTool& w, bool lockAfterBusyPanel = false);
        ~ExchangeScope();
        ExchangeScope(const ExchangeScope&) = delete;
        ExchangeScope& operator=(const ExchangeScope&) = delete;
        TfrmSetTool& window;
    };
    int exchangeDepth_ = 0;
    bool exchangeLockPending_ = false; // the outermost exchange locks when its busy panel is shown
    int externalLongActions_ = 0; // BeginLongAction calls not yet ended
    bool busyStateOn_ = false;
    bool otaRunning_ = false;
    bool fontLibRunning_ = false;
    bool closePending_ = false;
    bool workersStopped_ = false;
    bool objectsFreed_ = false;
    TUlkIFaceList longActionLocks_;
    TUlkIFaceList fontLibLocks_; // the font-library frame's own lock list until the frame exists
    QStringList freedSteps_;
    // Firmware transfers (frm_SetTool_firmware.cpp).
    void ConnectFirmwareControls();
    void FirmwareUpdateFinished();
    void DfuType1Finished();
    void ShowFirmwareProgress();
    std::unique_ptr<firmware::FirmwareThread> dfuThread_;      // the sender of the main firmware update
    std::unique_ptr<firmware::FirmwareThread> dfuType1Thread_; // the DFU worker
    std::shared_ptr<firmware::FirmwareUpdateCounters> dfuCounters_;
    std::shared_ptr<firmware::FirmwareUpdateResult> dfuResult_;
    std::optional<DownTransferClaim> dfuClaim_;
    QPointer<QTimer> dfuInfoTimer_;  // polls the sender's counters every 50 ms
    int dfuBlockKB_ = 0;
    QString dfuPrinterFileName_;     // DownPrinterFileName: the chosen file's name
    bool firmwareStopping_ = false;

    // Width of the printer panel on the left, pixels, unless the captions of the language need more.
    static constexpr int kPrinterPanelWidth = 252;
    // The largest size the window takes by itself, pixels: with a common title bar and borders (44 pixels
    // in all) it stays within 1366 x 728, the room a 1366 x 768 screen leaves above a task bar. Pages
    // that would like more room (the raw command page's edits) take what is there.
    static constexpr int kLargestWidth = 1362;
    static constexpr int kLargestHeight = 684;
    QStackedWidget* pages_ = nullptr;
    QList<QToolButton*> toolButtons_;      // first row, in order
    QList<QAbstractButton*> secondRow_;    // second row, in the same order

    // While the window talks to the printer on the UI thread, the parts of the window whose controls
    // would start another exchange (tool bars, printer panel, pages) are visibly disabled. Only these
    // containers change: what the exchange itself enables or disables inside them stays as it sets it.
    void LockForExchange();
    void UnlockAfterExchange();
    TUlkIFaceList exchangeLocks_;
};

// The main window while it exists (null before its creation and after its destruction).
extern QPointer<TfrmSetTool> frmSetTool;
