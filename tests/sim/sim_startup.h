// Printer side of the start-up exchanges: generation query, resolution by word or numbered key, firmware
// version.
#pragma once

#include "printer_sim.h"

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <cstdint>

namespace sim
{

// How the printer answers getval "printer_version".
enum class VersionQueryReply {
    V20,    // "V20.<firmware>": a numbered-parameter printer
    V10,    // "V10.<firmware>": a named-parameter printer
    Other,  // "V30.<firmware>": names neither generation
    Silent, // no answer at all
};

// What a printer answers to the exchanges of a start-up connection. Defaults: a 203 dpi printer.
struct StartupProfile {
    VersionQueryReply versionQuery = VersionQueryReply::V20;
    QByteArray firmware = "1.00.48"; // the firmware part of "printer_version", and the "version" reply
    QByteArray dpiWord = "203";      // reply to getval "dpi"; empty: no answer
    std::uint16_t dpiKey = 203;      // value of numbered parameter 0x00FD (2 bytes, little-endian)
    bool dpiKeyOneByte = false;      // answer the 0x00FD getkey with its first byte only
};

// Numbered parameter of the resolution.
inline constexpr std::uint16_t kStartupDpiKey = 0x00FD;

// The reply bytes of getval "printer_version" for a profile (empty for Silent).
QByteArray printerVersionReply(const StartupProfile& profile);

// Puts the profile into the simulator's store (words "printer_version", "version", "dpi", key 0x00FD and
// its fault). Call before the exchanges; it holds until changed.
void applyStartupProfile(PrinterSimulator& simulator, const StartupProfile& profile);

// The commands of a log as compact lines, "<connection>: <verb> <words>" for text commands and
// "<connection>: getkey <id> zone <z> size <n>" for numbered frames, in order of arrival; other units are
// left out. For asserting the exact sequence of connections and commands.
QStringList commandTrace(const QList<LoggedUnit>& log);

} // namespace sim
