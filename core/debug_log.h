// Hidden debug mode (marker files, the start-up decision) and the daily debug log file.
#pragma once

#include <QDateTime>
#include <QString>
#include <functional>

// ---- Marker files. The Windows paths are kept as the markers' names; on Linux a drive-letter path
// ---- lives under the home folder ("C:\a\b.log" -> "~/a/b.log").

// Marker folder "C:\qv53716429581642\" (Windows form) and its parts.
inline constexpr char kDebugDrive[] = "C:";
inline constexpr char kDebugMarkerDirWin[] = "C:\\qv53716429581642\\";
// Present: the start-up asks whether to enter the debug mode.
inline constexpr char kFirstMarkerWin[] = "C:\\qv53716429581642\\mtrok53716429581642.log";
// In the program folder: with the first marker, enables the mode when the question was not asked.
inline constexpr char kSecondMarkerName[] = "w64285139275416.log";
// Present: hidden test models and tabs are offered.
inline constexpr char kRealTestMarkerWin[] = "C:\\qv53716429581642\\mtrok53716429581642-Real.txt";
// Debug base folder below the marker folder: "Base_Velka_" + stamp.
inline constexpr char kDebugStamp[] = "04965065_520017";
// Base folder text when the mode is off (never used as a folder).
inline constexpr char kDebugBaseDirOff[] = "x/x\\x";
// Name of the log mutex shared by every copy of the program.
inline constexpr char kLogMutexName[] = "LOG_Mutex_E383D4077F064447A1B18A2CB59BE794";

QString DebugMarkerDir();   // mapped marker folder, trailing '/'
QString FirstMarkerPath();  // mapped first marker
QString SecondMarkerPath(); // program folder + second marker name
QString RealTestMarkerPath();
// Debug base folder of the mode: marker folder + "Base_Velka_04965065_520017/".
QString DebugModeBaseDir();

// True when the first marker exists.
bool DebugMarkerExists();
// When the question was asked at start: its answer; otherwise both markers present (tested each call).
bool IsDebugMode();
bool RealTestMarkerExists();
// Tag added to the captions of hidden test models.
QString GetRealTestTag(); // "(TEST_DBGF1OFREALISY)"

// ---- Log file and line format ----

// Clock of the log lines and file names (local time); tests install a fixed one. Empty restores the
// system clock.
void setDebugLogClock(std::function<QDateTime()> clock);
QDateTime debugLogNow();

// Log file of the day: baseDir + "Log/DebugLog/logfile" + yyyymmdd + ".log" (baseDir ends with '/').
QString DebugLogFileName(const QString& baseDir, const QDateTime& now);
// One log line: "yyyy-mm-dd hh:nn:ss.zzz" + ":" + the text (secrets masked) + line end.
QByteArray FormatDebugLogLine(const QDateTime& now, const QString& text);
// The text with the values of "wlan_key" and "bt_pwd" replaced by "***", in the forms a trace line takes:
// wlan_key "v", "wlan_key" "v", wlan_key=v, wlan_key: v, bt_pwd,v.
QString MaskSecrets(const QString& text);

// Appends one line to the day's log file under baseDir, creating the folders. Never throws: a failure
// is reported through the program's log category and false comes back, so a failed log write never stops
// the caller's work (a transfer, a read).
bool AppendDebugLogLine(const QString& baseDir, const QString& text) noexcept;

// Debug-log writer of the general routines: in debug mode appends a line under LogLock; otherwise returns
// at once. UI thread.
void DebugLog(const QString& text) noexcept;
