// Printer side of the bench service tools: status patterns, RFID words and tag reads, template offsets per template.
#pragma once

#include "sim_parser.h"

#include <QByteArray>
#include <QList>
#include <optional>

namespace sim {

class ModelStore;

// The conditions a printer reports in its five status bytes (getval "printer_status"). A condition is
// reported by clearing its bit; every other bit of bytes 0..4 stays 1.
enum class PrinterCondition {
    HeadOpen,            // byte 0 bit 1
    PaperOut,            // byte 0 bit 3
    Printing,            // byte 0 bit 4
    RibbonOut,           // byte 0 bit 5
    Paused,              // byte 0 bit 6
    CutterError,         // byte 0 bit 7
    LabelCalibrating,    // byte 1 bit 0
    PaperJam,            // byte 1 bit 1
    MemoryWriteError,    // byte 1 bit 3
    LabelWaiting,        // byte 1 bit 4
    HeadError,           // byte 1 bit 5
    RibbonNearEndOrWifi, // byte 1 bit 6: ribbon nearly out (V20), Wi-Fi not linked (V10 variant)
    PaperNearEnd,        // byte 1 bit 7
    BufferFull,          // byte 2 bit 0
};

// Every condition, in the order of the status bytes.
QList<PrinterCondition> allPrinterConditions();

// The five status bytes of a printer with exactly these conditions present.
QByteArray statusBytes(const QList<PrinterCondition>& present);

// The word under which the offsets of one template are kept ("template_offset@ZS6"); its value is the
// reply of getval "template_offset" while that template is selected. An empty value makes the printer
// say nothing; a value without ";" is a reply without its separator.
QByteArray templateOffsetWord(const QByteArray& templateName);
// The word whose value is sent in reply to setval "rfid_wr" when set (verbatim, NUL bytes included);
// without it the printer sends the first 2 x length hexadecimal digits of its tag.
inline constexpr char RfidTagReplyWord[] = "rfid_tag_reply";
// The tag a fresh printer holds, as hexadecimal digits (12 bytes).
inline constexpr char DefaultRfidTag[] = "E28011606000020A3B4C5D6E";

// Seeds the RFID words a fresh printer answers; a word the store already holds keeps its value.
void seedServiceToolWords(ModelStore& store);

// The answer to the service tools' commands, or nothing when the unit is not one of them (the store's
// general rules answer it then). Handles setval "template" (selects a template by the name before the
// first comma), setval "template_offset" ("name;X;Y" stores "X;Y" for that template), getval
// "template_offset" (the selected template's value) and setval "rfid_wr" (the tag read).
struct ServiceToolAnswer {
    bool taken = false;
    std::optional<QByteArray> reply;
};
ServiceToolAnswer answerServiceTool(ModelStore& store, const Unit& unit);

}  // namespace sim
