// Reading the printer's firmware version, comparing it with the latest published one through the command library, and the command-set permission switch.
#pragma once

#include <QString>

// Permission number whose answer (1 or not) becomes AltCmdSet.
inline constexpr char AltCmdSetPermissionNo[] = "9999030101";

// AltCmdSet := 1 when the command library grants permission "9999030101", else 0 (also without library).
void LoadAltCmdSetFlag();

// Reads the printer's firmware version on the global port. openFirst: TryOpenPort first (with its error
// box when showBox) and close afterwards. Drains pending input, then getval "version" two-pass for
// KeyOnlyModels, "printer_version" for a model of NewerModelList, else "version". success is true and
// version holds the reply (PrintableVersionText) only when the reply is printable text; a reply of
// control characters, NULs or undecodable bytes is no version.
void GetPrtFwVer(bool openFirst, bool& success, bool showBox, QString& version);

// The reply without the blanks, line ends and NULs around it when every character left is printable;
// empty otherwise (also for an empty reply).
QString PrintableVersionText(const QString& reply);

// True when `latest` names a newer firmware than `current`. Versions are compared part by part: runs of
// ASCII digits (0-9 only) by their numeric value (1.10 is newer than 1.9, 1.00.48 newer than 1.00.5), other characters
// by their code. An empty version on either side is never compared: false.
bool IsNewerFirmwareVersion(const QString& latest, const QString& current);

// ---- The check against the latest published firmware ----

// Permission number of the firmware-version check (1 = the check may run).
inline constexpr char FwVersionCheckPermissionNo[] = "5636759874";
// Latest version assumed in debug mode when the service gives no answer.
inline constexpr char DebugFallbackLatestVersion[] = "1.00.48";
// Models whose check is allowed without the permission (comma-framed, base names).
inline constexpr char FwCheckModelsWithoutPermission[] =
    ",Z-7400,Z-6500,qH5K,Z-7400,Fleto,BZ-5300,D76,D60,DX530C,DX510C,DX520C,DX530A,qR355,RK67,U540K,RD53V,TORMEL,"
    "VYN CY59 LCD USE,VYN CY59 USE,OMBREL RD3572,MDR-931,,KV700,KV740,KV900,KV940,BD5111M,qW5N,qM5N,qR5K,FD41,"
    "Corvane,Telis,Corvane Pro,Telis Pro,Fenu,G7q,";

// The model code the main window's check sends for a display name: the first group (comma-framed) that
// holds the name gives its code; any other name is sent as it is.
QString FirmwareModelCode(const QString& displayName);

// True when the command library is loaded with its firmware-version entry: without it the check cannot
// ask the service at all.
bool FirmwareServiceAvailable();

// The main window's check is allowed for `model` (base name): the permission is granted or the model is
// one of FwCheckModelsWithoutPermission.
bool FirmwareCheckAllowed(const QString& model);

// True when `link` may be opened: an http or https address with a host. Anything else that the service
// returns (other schemes, local paths, empty text) is never opened.
bool IsOpenableFirmwareLink(const QString& link);

// The latest published firmware of `modelCode`: ok is false when the library, its entry or the service
// failed. The version is the query's first text, the link its fourth text (the download address).
struct LatestFirmwareInfo {
    bool ok = false;
    QString version;
    QString link;
};
LatestFirmwareInfo QueryLatestFirmware(const QString& serviceAddress, const QString& modelCode);

enum class FwCheckOutcome {
    PrinterUnread,   // the printer's version was not read: the service was not asked
    ServiceFailed,   // the service gave no answer (outside debug mode the check ends here)
    UpToDate,        // the latest version is not newer than the printer's
    NewerAvailable,  // a newer version exists: offer it
};

struct FwCheckResult {
    FwCheckOutcome outcome = FwCheckOutcome::PrinterUnread;
    QString printerVersion;      // as read (empty when the reply was no version)
    bool serviceFailed = false;  // the service failed; in debug mode the check went on with the fallback
    QString latest;              // the latest version compared (the fallback in debug mode)
    QString link;                // the service's download address (empty with the fallback)
};

// The check itself, without widgets: reads the printer's version (port opened and closed, with the open
// routine's error box), asks the service for `modelCode`, and compares by numeric parts. With `debugMode`
// a failed query is reported (serviceFailed) and DebugFallbackLatestVersion is compared instead.
FwCheckResult RunFirmwareCheck(const QString& serviceAddress, const QString& modelCode, bool debugMode);
