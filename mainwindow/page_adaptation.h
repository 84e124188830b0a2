// What the page adaptation decides per model, and the paper-sensor reaction, without widgets.
#pragma once

#include "mainwindow/param_rows.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class TZumoVarLists;

// Models with their own two-page layout: no basic settings page.
inline constexpr char DyyModels[] = ",DYY-11VK,DYY-11VKC,";
// Models that have a buzzer volume and a ribbon row whatever their features say.
inline constexpr char BuzzerAndRibbonModels[] = ",qR355 Plus,MV580,";
// The display name whose reprint-after-error row stays hidden even when the model supports it.
inline constexpr char ReprintRowHiddenDisplayName[] = "OMBREL RD3572";

// The model applied last as the row decisions see it: base name, ProtocolGeneration, AltCmdSet and the
// feature catalogue for the base name (features through the lists' inputs).
RowContext CurrentRowContext(const TZumoVarLists& lists);
// The same for the process's printer-state object; an empty context (no model, no feature) without one.
RowContext CurrentRowContext();

// Reprint after error for the model applied last: `supported` (the row is read and shown) and
// `supported2` (it may be written). Both 0 when "FTNNo_ReprintAfterError_SupportStyle__02_IsN" holds,
// both 1 when "FTNNo_ReprintAfterError_SupportStyle__01_IsY" holds, else both 0. The readers and writers
// decide with the same rule (ReprintAfterErrorSupport, param_rows.h).
void GetReprintAfterErrorSupport(bool& supported, bool& supported2);

// ---- Decisions of the page adaptation for the basic settings page ----

// cmbBuzzerVolume enabled: feature "FTNNo_Wmqyl_Set" or a model of BuzzerAndRibbonModels.
bool BuzzerVolumeEnabled(const RowContext& ctx);
// cmbHeatAdj and Label19 shown: feature "FTNNo_HeatAdj_SupportStyle__02_IsN" does not hold.
bool HeatAdjRowVisible(const RowContext& ctx);
// lblReprintAfterError and cmbReprintAfterError shown: the model supports reprint after error and the
// display name is not ReprintRowHiddenDisplayName.
bool ReprintRowVisible(const RowContext& ctx, const QString& displayName);
// cmbRibbon and lblRibbon shown: feature "FTNNo_IsRibbon" or a model of BuzzerAndRibbonModels.
bool RibbonRowVisible(const RowContext& ctx);
// txtTearOff, lblZTearOff and Label1 shown: feature "FTNNo_TearOff_NotVisible" does not hold.
bool TearOffRowVisible(const RowContext& ctx);
// tabComSet shown: the model is not one of DyyModels.
bool BasicTabVisible(const RowContext& ctx);

// ---- The paper-sensor change (cmbPaperSensorChange) ----

// The item positions the list builders recorded (-1 when the entry is absent) and the selection.
struct PaperSensorState {
    int paperSensorIndex = -1;  // selected item of cmbPaperSensor, -1 when none
    int continuousIndex = -1;   // PaperSensorContinuousIndex
    int gapIndex = -1;          // PaperSensorGapIndex
    int transmissiveIndex = -1; // SensorSelectTransmissiveIndex
    int reflectiveIndex = -1;   // SensorSelectReflectiveIndex
    bool autoSensorSelect = true; // TfrmSetTool.AutoSensorSelect is 1
};

struct PaperSensorReaction {
    bool headCloseEnabled = true;   // cmbZHeadClose
    bool mediaPowerUpEnabled = true; // cmbZMediaPowerUp
    int sensorSelectIndex = -1;     // item to select in cmbSensorSelect; -1 leaves the selection alone
};

// What choosing a paper type does:
// - cmbZHeadClose: enabled with feature "FTNNo_ZHeadClose_PaperS_1"; otherwise with feature
//   "FTNNo_ZHeadClose_PaperS_2_continuous_1" enabled exactly when the continuous entry exists and is
//   selected, without it exactly when it is absent or not selected;
// - cmbZMediaPowerUp: the same with "FTNNo_ZMediaPowerUp_PaperS_1" and
//   "FTNNo_ZMediaPowerUp_PaperS_2_continuous_1";
// - with autoSensorSelect and without feature "FTNNo_SensorSelect_PaperS_1": gap selected (and present)
//   with a transmissive entry selects transmissive; otherwise a reflective entry, when there is one, is
//   selected.
PaperSensorReaction PaperSensorChange(const RowContext& ctx, const PaperSensorState& state);

// ---- The whole page adaptation as a plan ----

// What the adaptation depends on besides the model's row context.
struct AdaptationInputs {
    RowContext ctx;            // base name, ProtocolGeneration, AltCmdSet, features
    QString display;           // the model list's text (display name)
    bool factoryMode = false;  // TZumoVar.FactoryMode (Button9 shown)
    bool debugMode = false;    // TGlobalVar.DebugMode
    QString secondPrinterList; // the edition's second printer list, comma-framed
    bool wlanSwitchShown = false; // TZumoVar.IsWlanSwitchShown
    bool netSwitchShown = false;  // TZumoVar.IsNetSwitchShown
    bool btSwitchShown = false;   // TZumoVar.IsBtSwitchShown
    bool fwCheckPermission = false; // the command library grants the firmware-version check
    bool realTestMarker = false;    // the test-models marker exists
};

// One change of one control, made at its step; a later step that changes the same control wins.
enum class ChangeKind : std::uint8_t {
    Visible,     // shown (`on`) or hidden; a tab name ("tab...") shows or hides its page
    Enabled,     // enabled (`on`) or disabled
    CaptionKey,  // the caption becomes the text of language key `text`
    ReadOnly,    // the edit is read-only
    Emptied,     // the edit's text is emptied
    NoSelection, // the combo shows no selection
};
struct ControlChange {
    int step;
    QString control;
    ChangeKind kind;
    bool on = true;
    QString text{};
};

// Work the window does at a step besides the changes: list fills and frames of other parts.
enum class AdaptAction : std::uint8_t {
    FillParityList,        // 3: cbbParity from the numbered list
    FillFixedBasicItems,   // 7: buzzer and heat-adjustment items
    LayoutTestButtons,     // 14
    FillRibbonList,        // 16
    LoadDefaultSettings,   // 17: the model's default set (factory mode)
    AskThenLoadDefaults,   // 17: in debug mode, once per window the question, then as answered
    FillSerialLists,       // 18: cutter retreat, flow control, DYY lists, stop bits, then FillSettingLists
    FillPrintSpeeds,       // 24
    FillFontStorages,      // 27
    ApplyFirmwareFrame,    // 29
    FillBtSimplePairing,   // 37
    RefreshIntelligentVars, // 39: the frames' captions
    ShowTestOtherTab,      // 41
    FillPaperActionLists,  // 43: power-up, head close, DHCP, character set
};
struct PlannedAction {
    int step;
    AdaptAction action;
};

// A row of the second settings page as placed (PlaceSecondPageRow): its controls, the first of them the
// row's read/write box (hidden), and its top in pixels.
struct SecondPageRow {
    QStringList controls;
    int top = 0;
};
// The adaptation's steps are numbered 1 to this.
inline constexpr int kAdaptationStepCount = 43;

// Lefts of the five controls of a placed row, pixels.
inline constexpr int kSecondPageLefts[5] = {0, 18, 192, 301, 410};
inline constexpr int kSecondPageRowPitch = 25; // pixels between row tops
inline constexpr int kSecondPageFirstTop = 10; // pixels

// The rows of the other-settings page (tabOtherA) for the model.
struct OtherRowsPlan {
    bool dpiRowVisible = false;
    bool dpiRowRead = false;  // TfrmSetTool.DpiRowRead
    bool dpiTestTag = false;  // the label gets the test tag (test-models marker)
    bool codePageRowVisible = false;
    bool codePageRow = false; // CodePageRowRead and CodePageRowWrite
    bool codePageAtTop = false; // KeyOnlyModels: DPI row hidden, the code-page row at top 0
};

struct PageAdaptationPlan {
    std::vector<ControlChange> changes; // in step order
    std::vector<PlannedAction> actions; // in step order
    bool modelInHideList = false;       // ModelInHideList
    std::vector<SecondPageRow> secondPageRows;
    QStringList fontStorages; // "1" and "2" (StorageCaption1, StorageCaption2) offered in cmbFontID
    bool fwCheckAllowed = false;
    OtherRowsPlan otherRows;

    // The state the changes leave: the last change of that kind to the control; nothing when no step
    // changes it.
    std::optional<bool> Visible(const QString& control) const;
    std::optional<bool> Enabled(const QString& control) const;
    std::optional<QString> CaptionKey(const QString& control) const;
    bool Has(AdaptAction action) const;
};

// Every control of tabComSet2's optional rows, in row order.
const QStringList& SecondPageControls();

// The adaptation of the pages, rows, buttons and menu items for the model, step by step.
PageAdaptationPlan PlanPageAdaptation(const AdaptationInputs& in);

// The plan as reviewable text: tabs shown, controls hidden and disabled, second-page rows with their tops,
// captions, the other-settings rows, the actions. One line, the same for the same plan.
QString DescribeAdaptation(const PageAdaptationPlan& plan);

// ---- The rows of the DPL page ----

// Models whose control-codes value "4" stands for the custom codes.
inline constexpr char DplCustomAt4Models[] =
    ",qM5C,qR5C,qR5A,qR5N,qW5C,Z-6500,DYY-11VK,D60,DX530C,DX510C,DX520C,DX530A,qR355,Y520,U540K,RD53V,Ostel,"
    "Sembra,Dorva,Quillo,TORMEL,qR5L,VYN CY59 LCD USE,VYN CY59 USE,OMBREL RD3572,MDR-931,,KV700,KV740,KV900,KV940,"
    "BD5111M,qW5N,qM5N,qR5K,FD41,Corvane,Telis,Corvane Pro,Telis Pro,DYY-11VKC,";
// The four user-code rows are shown exactly when the selected control-codes entry is the custom one:
// `value` is the selected caption's value in the control-codes list (nothing when none is selected).
bool DplUserCodeRowsShown(const RowContext& ctx, const std::optional<QString>& value, const QString& customValue);
