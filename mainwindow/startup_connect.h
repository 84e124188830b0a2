// The main window's connection to the printer at start-up and after every model application, and its record.
#pragma once

#include "mainwindow/set_tool_view.h"

#include <QDateTime>
#include <QString>
#include <functional>

// ---- Connection record ("PrtInfo.ini") ----

// Clock of the record's time stamps; tests fix it. An empty function restores the system clock.
void SetConnectionRecordClock(std::function<QDateTime()> clock);
// The time stamp format of the record: "yyyy-mm-dd hh:nn:ss-zzz" (a hyphen before the milliseconds).
QString RecordTimeStamp(const QDateTime& when);

// Values of "OpenPortRes" and "Get_PrtName_Res".
inline constexpr char RecordResUnknown[] = "UnKnown";
inline constexpr char RecordResSucc[] = "Succ";
inline constexpr char RecordResFailed[] = "Failed";

// Permission number of the online firmware check.
inline constexpr char FwCheckPermissionNo[] = "5636759874";

// The line edtPFwLastOutVer shows for the latest published version `latest`: the newer-version text
// ("Lang_All_00210068_11") when it is newer than `printerVersion`; else the latest-version text
// ("Lang_All_00210077_11"), followed by a blank and the no-newer-version text ("Lang_All_00210072_11")
// only when the printer's version is known. "{0}" (first place) is the latest version.
QString LatestFirmwareLine(const QString& latest, const QString& printerVersion);

// ---- Start-up connection ----

// Records the attempt, opens the port through the device object, reads resolution and firmware version,
// closes the port, and optionally compares the version with the latest published one. Does nothing when
// the printer object was not created. Never throws: a failure of any step shows the information box
// tagged "(ERRNO:20191009_144701)" and the port is closed.
void StartUpConnect(SetToolView& view);

// StartUpConnect with the busy panel shown around it (hidden again also when it fails).
void StartUpConnectWithBusyPanel(SetToolView& view);

// The deferred start-up connection of the window's start-up timer: skipped while a long action uses the
// port (view.longActionRunning()); the window may try again later. True when it connected.
bool DeferredStartUpConnect(SetToolView& view);

// Once per process (view.StartHintShown): tells the user when the previous start did not reach the
// printer ("OpenPortRes" "UnKnown" or "Failed", else "Get_PrtName_Res" "UnKnown"), with an OK/Cancel box.
void CheckLastStartTrace(SetToolView& view);
