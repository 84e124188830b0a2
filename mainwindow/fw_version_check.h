// Reading the printer's firmware version, comparing versions, and the command-set permission switch.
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
// digits by their numeric value (1.10 is newer than 1.9, 1.00.48 newer than 1.00.5), other characters
// by their code. An empty version on either side is never compared: false.
bool IsNewerFirmwareVersion(const QString& latest, const QString& current);
