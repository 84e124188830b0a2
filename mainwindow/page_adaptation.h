// What the page adaptation decides per model, and the paper-sensor reaction, without widgets.
#pragma once

#include "mainwindow/param_rows.h"

#include <QString>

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
