// Applying the selected printer model in the main window: names, the port choice per model, protocol
// detection.
#pragma once

#include "mainwindow/set_tool_view.h"

#include <QString>
#include <QStringList>

// Port kinds of the port-type combo and of the stored choice.
enum PortKindId : int {
    PortKindNone = 0,
    PortKindUsb = 1,
    PortKindCom = 2,
    PortKindLpt = 3,
    PortKindNet = 4,
};

// Models that offer no parallel port.
inline constexpr char ModelsWithoutLpt[] = ",DYY-11VK,DYY-11VKC,";
// Display names that are their own base name, whatever the command library would make of them.
inline constexpr char ModelsKeepingDisplayName[] = ",Hestor,";

// ---- Model names ----

// Display name = the model combo's text; base name: the display name itself for "Hestor", else
// GetBaseModelName(display, 1).
void GetSelPrtNames(const SetToolView& view, QString& display, QString& base);
// The names of the combo entry at `index` (base by GetBaseModelName(display, 2)).
void GetPrtNamesByIndex(const SetToolView& view, int index, QString& display, QString& base);
// Selects the first combo entry whose display name equals `displayName`; unchanged when none does.
// The model is not applied.
void SelectPrtModel(SetToolView& view, const QString& displayName);
// SelectPrtModel only when the combo has no selection.
void SelectPrtModelIfNone(SetToolView& view, const QString& displayName);

// ---- Port kinds and captions ----

// 1 "USB", 2 "COM", 3 "LPT", 4 "ETH" (TConstLangV's port words); any other kind: empty.
void CaptionOfPortType(int kind, QString& caption);
QString CaptionOfPortType(int kind);
// The reverse, compared exactly; any other caption: 0.
int PortTypeOfCaption(const QString& caption);
// Selects the first port-type item equal to `caption`; unchanged when none is.
void SelectPortTypeCaption(SetToolView& view, const QString& caption);
// Captions offered for a base model, in combo order: USB only when "FTNNo_PortType1" holds for it;
// USB, COM, ETH for ModelsWithoutLpt; else USB, COM, LPT, ETH.
QStringList PortTypeCaptionsForModel(const QString& baseModel);

// The kind a port string is for (1 to 4), or 0 when it is not a valid port string.
int PortKindOfPortString(const QString& port);
// Default port string of a kind: UsbPortSetting, ComPortSetting, LptPortSetting, NetPortSetting; empty
// for another kind.
QString DefaultPortOfKind(int kind);

// What the model application makes of the port choice stored for a model.
struct StoredPortChoice {
    QString kindText; // "_LastPortTypeId" as stored
    QString port;     // "_LastPrtPort" as stored
};
struct PortResolution {
    bool kindUsable = false; // the stored kind is "1" to "4" (compared as texts)
    int kind = PortKindNone; // the stored kind when usable
    // The port string for that kind: the stored one when it is a valid port string of the same kind,
    // else the kind's default. Empty when the kind is not usable.
    QString port;
    bool storedPortIgnored = false; // a stored port string was not used because its kind differs
};
// The decision of the stored choice alone (the defaults are read from the process-wide port strings).
PortResolution ResolveStoredPort(const StoredPortChoice& stored);

// Writes display + "_LastPrt" := display and display + "_LastPortTypeId" := kind in section
// "SysPm_LastPrtPort". Nothing is written for a display name that the files refuse.
void StorePortOfModel(const QString& display, int kind);

// The port-type choice: stores the kind for the selected model, enables btnPortSet for every item but
// the first, and sets PortSetting, TDevPrt.PortName, TDevPrt.PortTypeId and TGlobalVar.PortKind from the
// selected caption (USB also stores "USB" as the model's "_LastPrtPort"). The port is not opened.
void ApplyPortTypeChoice(SetToolView& view);
// The port-type combo's change event: ApplyPortTypeChoice when PortTypeChangeEnabled is 1.
void PortTypeChanged(SetToolView& view);

// ---- Model application ----

// Applies the selected model (UI thread): names, port choice, protocol generation, announcement to the
// command library, page adaptation, then CheckLastStartTrace and StartUpConnect under the busy panel.
// Only records the combo index while view.ModelApplyEnabled is 0.
void ApplyCurPrtModel(SetToolView& view);
