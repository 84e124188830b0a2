// Second settings page (tabComSet2) without widgets: the rows some models have, reading, write plan and checks.
#include "mainwindow/pages/second_page.h"

#include "printer/mdlZumoVarLists.h"

namespace
{

// Decides which rows of the page a printer model has, reads them into display values and turns the
// edited values into an ordered write plan. FillSecondLists has to run first, because reading and
// planning look up captions and values in the lists it puts into the state. Reading and planning
// share one applicability test, so a row that is not read for a model is not written for it
// either. Planning sends nothing: it only collects steps, refusals and skipped rows.
bool isDyy(const PageState& state)
{
    return state.ctx.ModelIn(",DYY-11VK,DYY-11VKC,");
}

// The option list of a combo row.
const char* listOf(SecondRow row)
{
    switch (row) {
    case SecondRow::PrintMode: return "PrintMethodList";
    case SecondRow::Riband: return "RibbonSwitchList";
    case SecondRow::DetectionSwitch: return "DetectionSwitchList";
    case SecondRow::CutterRetreat: return "CutterRetreatList";
    default: return "";
    }
}

} // namespace

// The label count depends on the model alone, whatever the generation, while page width needs only
// generation 1. Rows that fall to the default need both generation 1 and a DYY model.
bool SecondRowApplies(const PageState& state, SecondRow row)
{
    const bool gen1 = state.ctx.generation == 1;
    switch (row) {
    case SecondRow::CutterRetreat: return gen1 || state.ctx.ModelIn(CutterRetreatModels);
    case SecondRow::DetectNumber: return state.ctx.ModelIn(",qH5J,");
    case SecondRow::PageWidth: return gen1;
    case SecondRow::HeatTime: return gen1 && state.ctx.ModelIn(HeatTimeModels);
    default: return gen1 && isDyy(state);
    }
}

// Empty text becomes "0" before the clamp to 2..10, so "0" results only from an empty edit: a
// typed "0" gives "2", "15" gives "10" and "7" stays "7". Text that is not a whole number, or
// overflows 64 bits, gives nothing.
std::optional<QString> NormalisedDetectNumber(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return QStringLiteral("0");
    bool ok = false;
    const qint64 n = t.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    if (n > 10)
        return QStringLiteral("10");
    if (n < 2)
        return QStringLiteral("2");
    return QString::number(n);
}

PageReadResult ReadSecondPage(const PageState& state, ParamReader& reader, std::atomic<std::int32_t>* itemsDone)
{
    PageReadResult result;
    for (int i = 0; i < kSecondRowCount; ++i) {
        // The loop index serves as both enum value and table index, so kSecondRows must keep the
        // order of SecondRow.
        const auto which = SecondRow(i);
        const PageRow& row = kSecondRows[std::size_t(i)];
        // Counted before the applicability test, so the progress total is the same for every
        // model.
        CountItem(result, itemsDone);
        if (!SecondRowApplies(state, which))
            continue;
        if (which == SecondRow::CutterRetreat && state.ctx.generation != 1) {
            // By text the reply is the caption itself.
            const TextReply reply = reader.getVal(row.word);
            result.ShowOrFail(state, row,
                              !ReplyText(reply).isEmpty() ? ItemMatching(state.ItemsOf(row.id), ReplyText(reply))
                                                          : std::nullopt);
            continue;
        }
        if (which == SecondRow::DetectNumber) {
            const TextReply reply = reader.getVal(row.word);
            if (!ReplyText(reply).isEmpty() && reply.count != 0)
                result.Show(row, ReplyText(reply));
            else
                result.Fail(state, row);
            continue;
        }
        const std::optional<std::uint32_t> n = reader.getKeyNumber(row.key, row.keyType);
        if (!n) {
            result.Fail(state, row);
            continue;
        }
        // Words are signed 16-bit values: a raw 65526 (0xFFF6) is shown as -10. Other types keep
        // only the low byte.
        const QString value = row.keyType == KeyTypeWord
                                  ? QString::number(static_cast<std::int16_t>(static_cast<std::uint16_t>(*n)))
                                  : QString::number(*n & 0xFFu);
        if (row.kind == RowControl::Combo) {
            result.ShowOrFail(state, row, TZumoVarLists::GetValueByName(value, state.List(listOf(which))));
        } else if (which == SecondRow::PageWidth) {
            if (const std::optional<QString> shown = ShownLength(state, value)) {
                result.Show(row, *shown);
                // Keeping the raw dots lets DotsToWrite send exactly what was read while the edit
                // is unchanged, with no rounding through the display unit.
                result.dots.insert(row.idText(), value);
            } else {
                result.Fail(state, row);
            }
        } else {
            result.Show(row, value);
        }
    }
    return result;
}

PageWritePlan PlanSecondWrite(const PageState& state, const PageValues& values)
{
    PageWritePlan plan;
    const auto due = [&](SecondRow which) {
        const PageRow& row = SecondRowDef(which);
        // The order matters: plan.Due may note a skipped row, so it must not run for a row this
        // model lacks.
        return SecondRowApplies(state, which) && plan.Due(state, values, row);
    };
    const auto listRow = [&](SecondRow which) {
        const PageRow& row = SecondRowDef(which);
        // A caption without a list value adds neither a step nor a refusal, so the other rows can
        // still be sent.
        if (const auto v = TZumoVarLists::GetValueToWrite(values.of(row.id), state.List(listOf(which))))
            AddSetKeyNumber(plan, state, row, *v);
    };
    // 1. to 3. Print method, ribbon parameter and (under the ribbon parameter's box) consumable detection.
    for (const SecondRow which : {SecondRow::PrintMode, SecondRow::Riband, SecondRow::DetectionSwitch}) {
        if (due(which))
            listRow(which);
    }
    // 4. Learned label count, normalised.
    if (due(SecondRow::DetectNumber)) {
        const PageRow& row = SecondRowDef(SecondRow::DetectNumber);
        if (const std::optional<QString> n = NormalisedDetectNumber(values.of(row.id)))
            AddSetVal(plan, state, row, *n, true);
        else
            plan.Refuse(state, row, PageRefusalCause::NotANumber, values.of(row.id));
    }
    // 5. Cutter retreat: a caption the list lacks skips this row only.
    if (due(SecondRow::CutterRetreat)) {
        const PageRow& row = SecondRowDef(SecondRow::CutterRetreat);
        if (const auto v = TZumoVarLists::GetValueToWrite(values.of(row.id), state.List("CutterRetreatList"))) {
            // Generation 1 is tested first, so a printer that is also in the model list is written
            // by number, the same way it is read.
            if (state.ctx.generation == 1)
                AddSetKeyNumber(plan, state, row, *v);
            else if (state.ctx.ModelIn(CutterRetreatModels))
                AddSetVal(plan, state, row, *v, true);
        }
    }
    // 6. to 11. The numbers.
    for (const SecondRow which : {SecondRow::Density, SecondRow::BuzzerVolume, SecondRow::HorizontalOffset,
                                  SecondRow::VerticalOffset, SecondRow::PageWidth, SecondRow::HeatTime}) {
        if (!due(which))
            continue;
        const PageRow& row = SecondRowDef(which);
        // Only word parameters may be negative, matching the signed decoding on reading.
        const bool word = row.keyType == KeyTypeWord;
        if (which == SecondRow::PageWidth) {
            // No else branch is needed, since DotsToWrite records the refusal itself.
            if (const std::optional<QString> dots = DotsToWrite(plan, state, values, row))
                AddSetKeyNumber(plan, state, row, *dots, row.key, KeyTypeWord, true);
        } else {
            AddSetKeyNumber(plan, state, row, values.of(row.id).trimmed(), row.key, row.keyType, word);
        }
    }
    return plan;
}

void FillSecondLists(PageState& state, const TZumoVarLists& lists)
{
    // Each list's captions are the items of its row's combo.
    const auto entry = [&](SecondRow row, void (TZumoVarLists::*fill)(OptionList&) const) {
        // PageList holds its name and combo as views; listOf returns string literals, so the name
        // stays valid after the lambda returns.
        return PageList{.name = listOf(row), .list = FilledList(lists, fill), .combo = SecondRowDef(row).id};
    };
    AddPageLists(state, {entry(SecondRow::PrintMode, &TZumoVarLists::FillPrintMethodList),
                         entry(SecondRow::Riband, &TZumoVarLists::FillRibbonSwitchList),
                         entry(SecondRow::DetectionSwitch, &TZumoVarLists::FillDetectionSwitchList),
                         entry(SecondRow::CutterRetreat, &TZumoVarLists::FillCutterRetreatList)});
}
