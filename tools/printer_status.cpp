// Printer status and printer information: decoding of the status reply, the information read and the serial-number write.
#include "tools/printer_status.h"

#include "core/mdlGlobal.h"
#include "printer/PrinterCMD.h"
#include "printer/PrinterNumKey_CMD_Key.h"
#include "printer/mdlPrinterLib_ESC.h"
#include "printer/num_key_table.h"

#include <QLoggingCategory>
#include <cmath>

// Reads a printer's status and information and writes its serial number over the shared port. Each
// exchange opens the port, settles the protocol generation in its own copy of the context, picks
// commands by generation, model and features, and closes the port again on every path after a
// successful open. The generation also lives in the global ProtocolGeneration, which detection
// updates. Decoding the status bytes and formatting the printed length need no port, so they work
// on plain values.
Q_LOGGING_CATEGORY(lcPrinterStatus, "pu.tools.status")

namespace
{

QByteArrayView word(std::string_view w)
{
    return QByteArrayView(w.data(), static_cast<qsizetype>(w.size()));
}

bool rowApplies(const StatusCondition& row, StatusBranch branch)
{
    switch (branch) {
    case StatusBranch::V20:
        return row.v20;
    case StatusBranch::V10Standard:
        return row.v10Standard;
    case StatusBranch::V10Variant:
        return row.v10Variant;
    }
    return false;
}

// A value read by getval: nullopt when nothing came (no byte and no text).
std::optional<QString> readWord(QByteArrayView name, bool twoPass)
{
    // The byte count separates silence from an empty answer: bytes that yield no text still return
    // a present, empty string, and ReadPrinterInfo does not stop on that.
    int count = 0;
    const QString text = twoPass ? GetValTraced2(name, &count) : GetValTraced(name, &count);
    if (text.isEmpty() && count == 0)
        return std::nullopt;
    return text;
}

}  // namespace

StatusBranch StatusBranchOf(const ServiceContext& ctx)
{
    // Generation 1 is tested first, so features and model matter only for other generations.
    if (ctx.generation() == 1)
        return StatusBranch::V20;
    if (ctx.HasFeature("FTNNo_ZdzccdType1") || ctx.ModelIn(KeyOnlyGroup))
        return StatusBranch::V10Variant;
    return StatusBranch::V10Standard;
}

QStringList StatusDecoding::shownKeys() const
{
    // An empty list means the state is unknown, because nothing came or the reply was too short.
    // The ready key appears only for a decoded reply in which no condition was found.
    if (!replied || readError)
        return {};
    if (keys.isEmpty())
        return {QString::fromLatin1(StatusReadyKey)};
    return keys;
}

StatusDecoding DecodePrinterStatus(StatusBranch branch, QByteArrayView reply)
{
    StatusDecoding d;
    d.replied = !reply.isEmpty();
    if (!d.replied)
        return d;
    // This has to come before the loop, which indexes the reply by each row's byte position.
    if (reply.size() < StatusReplyMinBytes) {
        d.readError = true;
        return d;
    }
    for (const StatusCondition& row : PrinterStatusConditions) {
        if (!rowApplies(row, branch))
            continue;
        const auto byte = static_cast<std::uint8_t>(reply[row.byte]);
        // A condition is reported when its masked bits are all clear. With mask 0x04, byte 0xFB
        // adds the key and byte 0xFF does not.
        if ((byte & row.mask) == 0)
            d.keys << QString::fromLatin1(row.key);
    }
    return d;
}

QString StatusText(const StatusDecoding& decoding, const std::function<QString(const QString&)>& text)
{
    QStringList lines;
    for (const QString& key : decoding.shownKeys())
        lines << text(key);
    return lines.join(QStringLiteral("\r\n"));
}

void DiscardReply()
{
    if (!EnsurePortOpen())
        return;
    // Only what has already arrived is dropped: waiting for input that is not expected would cost every
    // status query the link's full read time.
    (void)EscDropArrivedInput(StatusDiscardMaxBytes);
}

// Detects the protocol generation (or takes the one known) into the context. Without one the port is closed
// and nothing more may be sent.
static ServiceOutcome DetectGenerationOrClose(ServiceContext& ctx, const GenerationDetector& detect)
{
    // The result goes into the global first and is then copied to the context, so both agree.
    // Without a detector the global keeps its value; 0 means the generation is unknown.
    ProtocolGeneration = detect ? detect() : ProtocolGeneration.load();
    ctx.in.generation = ProtocolGeneration.load();
    if (ctx.generation() != 0)
        return ServiceOutcome::Done;
    ClosePort();
    return ServiceOutcome::NoGeneration;
}

StatusQueryResult QueryPrinterStatus(ServiceContext ctx, const GenerationDetector& detect)
{
    StatusQueryResult r;
    if (!EnsurePortOpen())
        return r;
    r.outcome = DetectGenerationOrClose(ctx, detect);
    if (r.outcome != ServiceOutcome::Done)
        return r;
    const StatusBranch branch = StatusBranchOf(ctx);
    // Bytes left from an earlier exchange could be taken for the status reply, so they are dropped
    // after detection and before the command is sent.
    if (branch == StatusBranch::V10Standard)
        DiscardReply();
    char buffer[StatusReplyBytes] = {};
    r.count = GetVal5Bytes(word(CmdWord("printer_status")), buffer, StatusReplyBytes);
    // With a count of zero or less the reply stays empty, and decoding then reports it as not
    // replied rather than as a read error.
    if (r.count > 0)
        r.reply = QByteArray(buffer, r.count);
    r.decoding = DecodePrinterStatus(branch, r.reply);
    if (r.decoding.readError)
        qCWarning(lcPrinterStatus) << "status reply of" << r.count << "bytes is too short to decode";
    ClosePort();
    return r;
}

std::optional<QString> FormatMileage(int generation, const QString& measureUnit, const QString& counter)
{
    bool ok = false;
    double value = counter.trimmed().toDouble(&ok);
    // A printed length is never below zero: a negative counter is no length, and "-0" is 0.
    if (!ok || !std::isfinite(value) || value < 0)
        return std::nullopt;
    // A value of -0.0 passes the test above because it is not less than zero; dropping its sign
    // keeps "-0.00" out of the result.
    value = std::fabs(value);
    double metres = 0;
    // For generation 1, a counter of 25400 gives "25.40" with unit "mm"; with another unit it
    // becomes 25400 / 25.4 = 1000 and gives "1.00". For other generations the unit is ignored:
    // 1000 gives 1000 * 2.54 / 100 = "25.40".
    if (generation == 1) {
        if (measureUnit != QLatin1String("mm"))
            value = std::nearbyint(value / 25.4);  // the default rounding mode: halves to the even neighbour
        metres = value / 1000.0;
    } else {
        metres = value * 2.54 / 100.0;
    }
    return QString::number(metres, 'f', 2);
}

// Expects an open port and a settled generation, and leaves closing to the caller. An early return
// keeps the values read so far; later fields stay marked as asked but hold no value.
PrinterInfoReading ReadPrinterInfo(const ServiceContext& ctx)
{
    PrinterInfoReading r;
    const bool v20 = ctx.generation() == 1;
    const bool keyOnly = ctx.ModelIn(KeyOnlyGroup);
    const bool cutter = ctx.HasFeature("FTNNo_CutTimes") || ctx.ModelIn(",qR355 Plus,MV580,");
    // Every field the read means to fill; one that is still empty at the end did not come back.
    r.version.asked = true;
    r.serialNo.asked = true;
    r.cutTimes.asked = cutter;
    r.mileage.asked = true;

    // 1. Version.
    if (keyOnly) {
        r.version.value = readWord(word(CmdWord("version")), true);
    } else if (v20) {
        r.version.value = readWord(word(CmdWord("printer_version")), false);
        // The second command is tried only when the first brought nothing. If both stay silent the
        // whole read ends here, whereas the other two branches go on without a version.
        if (!r.version.value)
            r.version.value = readWord(word(CmdWord("version")), false);
        if (!r.version.value)
            return r;
    } else {
        r.version.value = readWord(word(CmdWord("version")), false);
    }
    // 2. Serial number.
    if (!v20 && !ctx.ModelIn(",U570,") && ctx.in.altCmdSet != 1) {
        r.serialNo.value = readWord(word(CmdWord("serial_no")), keyOnly);
        if (!r.serialNo.value)
            return r;
    } else {
        // On this path the success flag decides, and a failed key read leaves the serial number
        // empty but lets the counters still be read.
        int success = 0;
        QString text;
        (void)GetKeyString(KeyTypeText, success, false, text, 32, ctx.paramZone, KeySerialNo);
        if (success == 1)
            r.serialNo.value = text;
    }
    // 3. Cutter counter.
    if (cutter) {
        r.cutTimes.value = v20 ? readWord(word(CmdWord("get_counter cut")), false)
                               : readWord(word(CmdWord("cutter_cnt")), keyOnly);
        if (!r.cutTimes.value)
            return r;
    }
    // 4. The port may have been closed by an earlier exchange.
    if (!EnsurePortOpen())
        return r;
    // 5. and 6. Printed length.
    const std::optional<QString> counter = v20 ? readWord(word(CmdWord("get_counter heat")), false)
                                               : readWord(word(CmdWord("mileage")), keyOnly);
    if (counter)
        r.mileage.value = FormatMileage(ctx.generation(), ctx.measureUnit, *counter);
    return r;
}

PrinterInfoResult QueryPrinterInfo(ServiceContext ctx, const GenerationDetector& detect)
{
    PrinterInfoResult r;
    if (!TryOpenPort(r.openError, true))
        return r;
    r.outcome = DetectGenerationOrClose(ctx, detect);
    if (r.outcome != ServiceOutcome::Done)
        return r;
    // A partial reading also returns through here, so the port is closed and the outcome stays
    // Done; missing values show only in the reading.
    r.reading = ReadPrinterInfo(ctx);
    ClosePort();
    return r;
}

SerialWriteResult WriteSerialNo(ServiceContext ctx, const QString& serialText, const GenerationDetector& detect)
{
    SerialWriteResult r;
    // Blank text is settled before the port is touched and counts as done, not as a failure.
    if (serialText.trimmed().isEmpty()) {
        r.skipped = true;
        r.outcome = ServiceOutcome::Done;
        return r;
    }
    if (!OpenPortIfClosed())
        return r;
    r.outcome = DetectGenerationOrClose(ctx, detect);
    if (r.outcome != ServiceOutcome::Done)
        return r;
    const bool v20 = ctx.generation() == 1;
    // Ends the write at the first failed step and closes the port. Steps already carried out are
    // not undone.
    auto fail = [&r](const char* step) {
        r.failedStep = QLatin1String(step);
        qCWarning(lcPrinterStatus) << "serial number write stopped:" << step << "was not written";
        ClosePort();
        return r;
    };
    int success = 0;
    // Unlocking must precede the write and is done only for parameter zone 0. The command has to
    // return false and also set success to 1.
    if (ctx.paramZone == 0 && (v20 || ctx.HasFeature("FTNNo_DO_unlock_para__01_IsY"))) {
        if (DoKeyCommand(KeyTypeWord, success, false, QByteArray(KeyCmdUnlockPara)) || success != 1)
            return fail("unlock_para");
    }
    // Models in KeyOnlyGroup are written by key here, although ReadPrinterInfo can read their
    // serial number with the command word.
    if (!v20 && !ctx.ModelIn(KeyOnlyGroup) && !ctx.ModelIn(",U570,") && ctx.in.altCmdSet != 1) {
        if (SetValTraced(word(CmdWord("serial_no")), serialText))
            return fail("serial_no");
    } else {
        if (SetKeyString(KeyTypeText, success, 32, false, serialText.trimmed(), ctx.paramZone, KeySerialNo))
            return fail("KeySerialNo");
    }
    // Saving follows the write so that it covers the new number and, unlike unlocking, does not
    // depend on the parameter zone.
    if (v20 || ctx.HasFeature("FTNNo_DO_DO_save_param_zone__01_IsY")) {
        if (DoKeyCommand(KeyTypeWord, success, false, QByteArray(KeyCmdSaveParamZone)) || success != 1)
            return fail("save_param_zone");
    }
    // The reset comes last, after any save. If it fails, the result names this step and written is
    // not set, even though the number was already sent.
    if (DoCmdAndClose(word(CmdWord("reset_printer"))))
        return fail("reset_printer");
    ClosePort();
    r.written = true;
    return r;
}
