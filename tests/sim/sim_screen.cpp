// Printer side of the screen downloads' second stage: the end commands and the progress reports.
#include "sim_screen.h"

#include "sim_store.h"

namespace sim {
namespace {

// Answers the end of a screen download with a timed series of progress reports. handle()
// recognises the end commands of the store's generation, while afterTransferUnit() covers the
// logo, which is reported once its last packet is acknowledged. Both take the total from the last
// received file through unitsOf() and let reports() build the pieces, shaped by the fault
// switches. They share reportedFiles_, the file count at the last report, so that one file is not
// reported by both.
QByteArray le32(std::uint32_t v)
{
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    return b;
}

// A count of 300 goes out as 2C 01 00 00 00.
QByteArray reportV10(std::uint32_t count) { return le32(count) + QByteArray(1, '\0'); }

QByteArray reportV20(std::uint32_t count, std::uint8_t state)
{
    QByteArray b(12, '\0');
    b.replace(4, 4, le32(count));
    b[8] = static_cast<char>(state);
    return b;
}

std::uint32_t unitsOf(const QList<ReceivedFile>& files)
{
    if (files.isEmpty())
        return 1;
    const qint64 size = files.last().data.size();
    // Rounds up to whole units: 2500 bytes give 3523 / 1024 = 3. An empty file still counts as 1.
    return static_cast<std::uint32_t>(std::max<qint64>(1, (size + 1023) / 1024));
}

}  // namespace

bool ScreenReceiver::isLogoType(const QByteArray& type)
{
    // "屏幕logo下载" in the Chinese code page (GBK), as the printer's firmware compares it.
    return type == QByteArray("\xC6\xC1\xC4\xBB" "logo" "\xCF\xC2\xD4\xD8");
}

QList<ScriptPiece> ScreenReceiver::reports(int generation, std::uint32_t total)
{
    QList<QByteArray> list;
    // At least one step, since the count below is divided by it.
    const int steps = std::max(1, faults.steps);
    if (generation == 2) {
        list.append(reportV10(total));
        // Multiplying in 64 bits avoids overflow, and dividing last makes the final step hit the
        // total exactly: a total of 10 in 3 steps gives 3, 6, 10.
        for (int i = 1; i <= steps; ++i)
            list.append(reportV10(static_cast<std::uint32_t>(std::uint64_t(total) * i / steps)));
    } else {
        list.append(reportV20(0, 0));
        for (int i = 1; i <= steps; ++i) {
            const auto count = static_cast<std::uint32_t>(std::uint64_t(total) * i / steps);
            const std::uint8_t state = i == 1 && faults.errorState > 1 ? faults.errorState : 0;
            if (i == steps && faults.finalStateOneFirst)
                list.append(reportV20(count, 1));
            list.append(reportV20(count, state));
        }
    }
    // A limit of 0 leaves no report at all, though handle() still takes the command; a negative
    // value sets no limit.
    if (faults.reportsBeforeSilence >= 0 && list.size() > faults.reportsBeforeSilence)
        list = list.mid(0, faults.reportsBeforeSilence);
    QList<ScriptPiece> pieces;
    for (const QByteArray& r : list) {
        ++reportsSent;
        if (faults.splitReportsAt > 0) {
            // Split at 5, a 12-byte report goes as 5, 5 and 2 bytes; only its first piece waits
            // reportGapMs. reportsSent still counts it once.
            for (qsizetype at = 0; at < r.size(); at += faults.splitReportsAt)
                pieces.append({at == 0 ? faults.reportGapMs : faults.splitGapMs, r.mid(at, faults.splitReportsAt)});
        } else {
            pieces.append({faults.reportGapMs, r});
        }
    }
    return pieces;
}

ScriptedReply ScreenReceiver::handle(const Unit& unit, ModelStore& store, const QList<ReceivedFile>& files)
{
    ScriptedReply out;
    if (unit.kind != UnitKind::Text)
        return out;
    const QByteArray first = unit.words.value(0);
    if (unit.verb != "do")
        return out;
    if (first == "lcd_logo_eraser") {
        out.taken = true;
        erasedLogos.append(unit.words.value(1));
        return out;
    }
    const bool v10End = store.generation() == 2 &&
                        (first == "lcd_firmware" || first == "lcd_resources" || first == "update_lcd_logo");
    const bool v20End = store.generation() == 1 && first == "lcd_update";
    if (!v10End && !v20End)
        return out;
    out.taken = true;
    endCommands.append(unit.words.join(' '));
    // Marks the files so far as reported, so that afterTransferUnit() stays quiet until the list
    // grows beyond this count.
    reportedFiles_ = files.size();
    out.pieces = reports(store.generation(), unitsOf(files));
    return out;
}

void ScreenReceiver::afterTransferUnit(ModelStore& store, const QList<ReceivedFile>& files,
                                       const TransferReply& transfer, ScriptedReply& scripted)
{
    // transfer.bytes is tested here because the acknowledgement is dereferenced below.
    if (store.generation() != 1 || files.isEmpty() || files.size() <= reportedFiles_ || !transfer.bytes)
        return;
    const ReceivedFile& f = files.last();
    if (f.mode != ReceivedFile::Mode::Packets || f.state != ReceivedFile::State::Complete || !isLogoType(f.type))
        return;
    reportedFiles_ = files.size();
    scripted.taken = true;
    // The acknowledgement becomes the first piece, without a pause, so that it precedes the
    // reports.
    scripted.pieces.append({0, *transfer.bytes});
    scripted.pieces.append(reports(1, unitsOf(files)));
}

}  // namespace sim
