// Why a ticked row of the basic page cannot be written, and the message that names the row.
#include "mainwindow/pages/basic_write_refusal.h"

#include "core/mdlConstLangVar.h"
#include "core/text_provider.h"
#include "mainwindow/key_filters.h"
#include "printer/PrinterCMD.h"
#include "printer/num_key_table.h"

#include <array>

namespace
{

// The order the write-all sequence writes the rows in (the refusals come in this order too).
constexpr std::array<BasicRow, kBasicRowCount> kWriteOrder = {
    BasicRow::Ribbon,        BasicRow::ZPrintMode, BasicRow::MaxiMumLen, BasicRow::TearOff,
    BasicRow::ZMediaPowerUp, BasicRow::ZHeadClose, BasicRow::Protocol,   BasicRow::PrintSpeed,
    BasicRow::Density,       BasicRow::ReprintAfterError, BasicRow::HeatAdj, BasicRow::PaperSensor,
    BasicRow::SensorSelect,  BasicRow::BuzzerVolume,
};

// Gives a row's index in kWriteOrder, so two refusals can be compared by which row is written
// first: Ribbon is 0, TearOff 3, Density 8. A row absent from the table gets kBasicRowCount and so
// sorts after the listed ones.
int writePosition(BasicRow row)
{
    for (std::size_t i = 0; i < kWriteOrder.size(); ++i) {
        if (kWriteOrder[i] == row)
            return int(i);
    }
    return kBasicRowCount;
}

const char* keyOf(BasicRefusalKind kind)
{
    switch (kind) {
    case BasicRefusalKind::NotANumber: return "Lang_Word_ValueNotNumber";
    case BasicRefusalKind::OutOfRange: return "Lang_Word_ValueOutOfRange";
    case BasicRefusalKind::NotSendable: return "Lang_Word_ValueNotSendable";
    case BasicRefusalKind::NotAnItem: return "Lang_Word_ValueNotInList";
    }
    // Reached only by a value outside the enumerators; the switch has no default, so compilers can
    // warn when a new kind lacks its key.
    return "Lang_Word_ValueNotSendable";
}

// Derives messageKey from kind, so the two cannot disagree. The kind also decides what args must
// hold: OutOfRange needs minimum, then maximum.
BasicRefusal make(BasicRow row, BasicRefusalKind kind, const QString& reason, QStringList args = {})
{
    return BasicRefusal{.row = row, .kind = kind, .messageKey = QLatin1String(keyOf(kind)), .args = std::move(args),
                        .reason = reason};
}

// A number as the row shows it: dots of a length row in the shown unit.
QString shownNumber(qint64 number, const ParamRow& def, const UnitContext& units)
{
    const QString text = QString::number(number);
    if (def.unit != RowUnit::Dots)
        return text;
    const std::optional<QString> shown = CcC(text, units);
    // If the conversion gives nothing or an empty text, the plain dot count is used, so the
    // message still shows a number.
    return shown && !shown->isEmpty() ? *shown : text;
}

} // namespace

BasicRefusal ClassifyBasicRefusal(const BasicWriteRefusal& refusal, const UnitContext& units)
{
    const QString& reason = refusal.reason;
    switch (refusal.cause) {
    case BasicRefusalCause::NotANumber:
    case BasicRefusalCause::NotALength:
        return make(refusal.row, BasicRefusalKind::NotANumber, reason);
    case BasicRefusalCause::EmptyValue:
    case BasicRefusalCause::NothingSelected:
    case BasicRefusalCause::NotAnItem:
        return make(refusal.row, BasicRefusalKind::NotAnItem, reason);
    case BasicRefusalCause::DoesNotFit: {
        // The parameter's range, as the row shows numbers.
        const ParamRow& def = BasicRowDef(refusal.row);
        const NumKeyDef* key = FindNumKey(refusal.key);
        // Only these widths give a range. The arithmetic is in qint64 because 1 << 32, needed for
        // an unsigned four-byte key, would overflow an int.
        if (key != nullptr && (key->size == 1 || key->size == 2 || key->size == 4)) {
            const int bits = 8 * key->size;
            // Two's complement limits: a signed two-byte key gives -32768 to 32767, an unsigned
            // one 0 to 65535.
            const qint64 min = def.keySigned ? -(qint64{1} << (bits - 1)) : 0;
            const qint64 max = def.keySigned ? (qint64{1} << (bits - 1)) - 1 : (qint64{1} << bits) - 1;
            return make(refusal.row, BasicRefusalKind::OutOfRange, reason,
                        {shownNumber(min, def, units), shownNumber(max, def, units)});
        }
        // Without a known key width there are no limits to name, so the refusal falls back to the
        // message that needs none.
        return make(refusal.row, BasicRefusalKind::NotANumber, reason);
    }
    case BasicRefusalCause::NotSendable:
        break;
    }
    return make(refusal.row, BasicRefusalKind::NotSendable, reason);
}

std::optional<BasicRefusal> TearOffRangeRefusal(const BasicWritePlan& plan, const BasicPageValues& values)
{
    // Only a row that is due: written, or refused by the planner (a number too large for its parameter is
    // named with the edit's own range).
    bool due = false;
    for (const BasicWriteStep& step : plan.steps)
        due = due || step.row == BasicRow::TearOff;
    // A tear-off value the planner refused has no step in the plan, so the refusals are searched
    // as well.
    for (const BasicWriteRefusal& refusal : plan.refused)
        due = due || refusal.row == BasicRow::TearOff;
    if (!due)
        return std::nullopt;
    // Built from pointer and length, so the name needs no terminating null.
    const QString edit = QString::fromLatin1(BasicRowDef(BasicRow::TearOff).control.data(),
                                             qsizetype(BasicRowDef(BasicRow::TearOff).control.size()));
    const std::optional<ExitClamp> clamp = ExitClampOfEdit(edit);
    const QString& text = values[BasicRow::TearOff].text;
    // The texts are compared, not the numbers: any change CheckValue makes to the text refuses the
    // row. An edit without a clamp has no range to break.
    if (!clamp || CheckValue(edit, text) == text)
        return std::nullopt;
    return make(BasicRow::TearOff, BasicRefusalKind::OutOfRange,
                QStringLiteral("outside the edit's range: ") + text,
                {QString::number(clamp->min), QString::number(clamp->max)});
}

std::optional<BasicRefusal> FirstBasicRefusal(const BasicPageState& state, const BasicPageValues& values,
                                              const BasicWritePlan& plan)
{
    std::optional<BasicRefusal> first;
    // Only the front refusal is looked at, which relies on the planner listing its refusals in
    // writing order.
    if (!plan.refused.empty())
        first = ClassifyBasicRefusal(plan.refused.front(), state.units);
    if (std::optional<BasicRefusal> tearOff = TearOffRangeRefusal(plan, values)) {
        // On a tie both refusals concern the tear-off row, and <= lets the edit's narrower range
        // replace the planner's answer. Otherwise the earlier row wins: tear-off (3) displaces
        // Density (8) but not Ribbon (0).
        if (!first || writePosition(tearOff->row) <= writePosition(first->row))
            first = std::move(tearOff);
    }
    return first;
}

QString BasicRefusalMessage(const BasicRefusal& refusal, const QString& caption, const LangLookup& lang)
{
    // An empty lookup, the default argument, falls back to the program's own language texts.
    const QString format = lang ? lang(refusal.messageKey) : core::langText(refusal.messageKey);
    QStringList args{caption};
    args << refusal.args;
    return FormatLanguageText(format, args);
}
