// Printer status and printer information: the five-byte status reply and its conditions, the information read and the serial-number write.
#pragma once

#include "tools/service_context.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>

// ---- PrinterStatusReply ------------------------------------------------------------------------------

// Which rows of the status table a printer reads.
enum class StatusBranch {
    V20,          // ProtocolGeneration 1
    V10Standard,  // ProtocolGeneration 2, every model but the variant's
    V10Variant,   // ProtocolGeneration 2 with "FTNNo_ZdzccdType1" or a model of KeyOnlyGroup
};

// One condition of the reply. A condition is present when its bit is 0. Bits are numbered from the
// least significant (bit 0); bytes 3 and 4 are not interpreted.
struct StatusCondition {
    int byte;           // 0..2
    std::uint8_t mask;  // the bit
    const char* key;    // language key of the condition text
    bool v20;           // read on each branch
    bool v10Standard;
    bool v10Variant;
};

// Ordered by byte, then by bit from the lowest; the order of the condition lines shown.
inline constexpr StatusCondition PrinterStatusConditions[] = {
    {.byte = 0, .mask = 0x02, .key = "PState1", .v20 = true, .v10Standard = true, .v10Variant = true},
    {.byte = 0, .mask = 0x08, .key = "PState3", .v20 = true, .v10Standard = true, .v10Variant = true},
    {.byte = 0, .mask = 0x10, .key = "Lang_PState_Printing", .v20 = true, .v10Standard = false, .v10Variant = false},
    {.byte = 0, .mask = 0x20, .key = "PState5", .v20 = true, .v10Standard = true, .v10Variant = true},
    {.byte = 0, .mask = 0x40, .key = "PState6", .v20 = true, .v10Standard = true, .v10Variant = true},
    {.byte = 0, .mask = 0x80, .key = "PState7", .v20 = true, .v10Standard = true, .v10Variant = true},
    {.byte = 1, .mask = 0x01, .key = "Lang_PState_LabelCalibrating", .v20 = true, .v10Standard = false, .v10Variant = false},
    {.byte = 1, .mask = 0x02, .key = "PState9", .v20 = true, .v10Standard = true, .v10Variant = true},
    {.byte = 1, .mask = 0x08, .key = "Lang_PState_MemoryWriteError", .v20 = true, .v10Standard = false, .v10Variant = false},
    {.byte = 1, .mask = 0x10, .key = "Lang_PState_LabelSeizing", .v20 = true, .v10Standard = false, .v10Variant = false},
    {.byte = 1, .mask = 0x20, .key = "PState13", .v20 = true, .v10Standard = true, .v10Variant = true},
    {.byte = 1, .mask = 0x40, .key = "Lang_PState_RibbonNearEnd", .v20 = true, .v10Standard = false, .v10Variant = false},
    {.byte = 1, .mask = 0x40, .key = "Lang_PState_WifiUnLink", .v20 = false, .v10Standard = false, .v10Variant = true},
    {.byte = 1, .mask = 0x80, .key = "Lang_PState_PaperNearEnd", .v20 = true, .v10Standard = false, .v10Variant = false},
    {.byte = 2, .mask = 0x01, .key = "PState16", .v20 = true, .v10Standard = true, .v10Variant = true},
};

// Bytes asked for, and the fewest that carry every interpreted byte.
inline constexpr int StatusReplyBytes = 5;
inline constexpr int StatusReplyMinBytes = 3;
// Text when no condition is present.
inline constexpr char StatusReadyKey[] = "PState0";

// The branch of the printer described by `ctx` (generation 1 is V20, every other is a V10 branch).
StatusBranch StatusBranchOf(const ServiceContext& ctx);

struct StatusDecoding {
    bool replied = false;    // at least one byte came
    bool readError = false;  // fewer than StatusReplyMinBytes bytes came: nothing is decoded
    QStringList keys;        // language keys of the present conditions, in table order
    // Keys to show: the conditions, StatusReadyKey when a full reply holds none, nothing otherwise.
    QStringList shownKeys() const;
};

// Decodes the bytes received. A reply shorter than StatusReplyMinBytes is a read error (the bytes that
// did not come would read as conditions present).
StatusDecoding DecodePrinterStatus(StatusBranch branch, QByteArrayView reply);

// The condition texts joined by CR LF (no CR LF after the last), through `text` (a language lookup).
QString StatusText(const StatusDecoding& decoding, const std::function<QString(const QString&)>& text);

// ---- Exchanges over the global port ------------------------------------------------------------------

// How an action that detects the generation first ended.
enum class ServiceOutcome {
    PortFailed,    // the port did not open (the open routine showed its box)
    NoGeneration,  // the generation could not be detected; the port is closed again
    Done,          // the exchange ran (the result says how it went)
};

// Detects the protocol generation of the printer on the open global port (the host's detection).
using GenerationDetector = std::function<int()>;

// Opens the port when closed (box on failure), then drops up to StatusDiscardMaxBytes bytes of input that
// has already arrived (a late reply), without waiting for more.
void DiscardReply();
inline constexpr int StatusDiscardMaxBytes = 256;

struct StatusQueryResult {
    ServiceOutcome outcome = ServiceOutcome::PortFailed;
    int count = 0;          // bytes the read returned (-1 when it failed)
    QByteArray reply;       // the bytes received
    StatusDecoding decoding;
};

// The status query: EnsurePortOpen, ProtocolGeneration := detect(), getval "printer_status" read as
// five bytes (V10 standard printers drop pending input first), ClosePort. `ctx` gives the model and the
// features; its generation is replaced by the one detected.
StatusQueryResult QueryPrinterStatus(ServiceContext ctx, const GenerationDetector& detect);

// ---- Printer information -----------------------------------------------------------------------------

// The four fields of the information group. A field holds a value when it came back; `asked` tells
// which the read meant to fill (a field asked for without a value did not come back).
struct PrinterInfoField {
    bool asked = false;
    std::optional<QString> value;
    bool missing() const { return asked && !value; }
};

struct PrinterInfoReading {
    PrinterInfoField version;   // txtVersion
    PrinterInfoField serialNo;  // txtNO
    PrinterInfoField cutTimes;  // txtCutTimes1
    PrinterInfoField mileage;   // txtMileage1, metres with two decimals
};

// The printed length as shown (metres, "0.00"), from the printer's counter text; nullopt when it is
// not a decimal number of at least 0 (a length is never negative; "-0" shows 0.00). V20: with a unit other than "mm" the counter is first divided by 25.4 and
// rounded half to even; then divided by 1000. V10: counter x 2.54 / 100.
std::optional<QString> FormatMileage(int generation, const QString& measureUnit, const QString& counter);

// Reads the information fields on the open port with the generation detected (`ctx`). The first value
// that does not come back ends the read (the later fields are marked missing too); a failed numbered
// serial-number read only leaves that field missing.
PrinterInfoReading ReadPrinterInfo(const ServiceContext& ctx);

struct PrinterInfoResult {
    ServiceOutcome outcome = ServiceOutcome::PortFailed;
    QString openError;  // the open routine's text when the port failed
    PrinterInfoReading reading;
};

// btnGetPrinterInfo's exchange: TryOpenPort with its box, ProtocolGeneration := detect(), ReadPrinterInfo,
// ClosePort.
PrinterInfoResult QueryPrinterInfo(ServiceContext ctx, const GenerationDetector& detect);

// ---- Serial number ---------------------------------------------------------------------------------------

struct SerialWriteResult {
    ServiceOutcome outcome = ServiceOutcome::PortFailed;
    bool skipped = false;  // the serial number was blank: nothing sent, nothing to show
    bool written = false;  // every command was written
    QString failedStep;    // the first command that was not written (refused or failed)
};

// Writes the serial number (factory mode): unlock (V20 or feature), setval "serial_no" on V10 or the
// numbered text key KeySerialNo otherwise, save the zone (V20 or feature), do "reset_printer", close.
// Stops at the first command that is not written, so a success is reported only when all were.
SerialWriteResult WriteSerialNo(ServiceContext ctx, const QString& serialText, const GenerationDetector& detect);
