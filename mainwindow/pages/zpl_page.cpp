// ZPL page (tabZPL) without widgets: print width and the three prefix characters, reading, write plan and checks.
#include "mainwindow/pages/zpl_page.h"

#include "printer/mdlConst_Ftn.h"

namespace
{

// ReadZplPage and PlanZplWrite both ask this first, so a printer whose page is not read is not
// written either.
bool pageSkipped(const PageState& state)
{
    return state.ctx.HasFeature(FTNNo_GetParaOfZpl_SupportStyle__02_IsN) || state.ctx.KeyOnlyModel();
}

} // namespace

PageReadResult ReadZplPage(const PageState& state, ParamReader& reader, std::atomic<std::int32_t>* itemsDone)
{
    PageReadResult result;
    if (pageSkipped(state))
        return result;
    const bool numbered = state.Numbered();
    for (const PageRow& row : kZplRows) {
        // Counted before the hide-list test, so a model in that list still runs through the count
        // of every row, with nothing shown or failed.
        CountItem(result, itemsDone);
        if (state.modelInHideList)
            continue;
        // The row is recognised by its address, which works only because `row` is a reference into
        // kZplRows; a loop over copies would never match.
        if (&row == &kZplRows[0]) {
            if (numbered) {
                // Not read by number: the edit is emptied and counts as read.
                result.Show(row, QString());
                continue;
            }
            const TextReply reply = reader.getVal(row.word);
            const std::optional<QString> shown = ShownLength(state, ReplyText(reply));
            // A reply that arrives but gives no length is a failure too. The reply's own text goes
            // into `dots` beside the converted one.
            if (reply.received() && shown) {
                result.Show(row, *shown);
                result.dots.insert(row.idText(), ReplyText(reply));
            } else {
                result.Fail(state, row);
            }
            continue;
        }
        // Stays without a value only when the read failed; an empty text that was received is
        // shown as empty.
        std::optional<QString> value;
        if (numbered) {
            value = reader.getKeyText(row.key, 32);
        } else if (const TextReply reply = reader.getVal(row.word); reply.received()) {
            value = ReplyText(reply);
        }
        if (value)
            result.Show(row, *value);
        else
            result.Fail(state, row);
    }
    return result;
}

PageWritePlan PlanZplWrite(const PageState& state, const PageValues& values)
{
    PageWritePlan plan;
    if (pageSkipped(state) || state.modelInHideList)
        return plan;
    const bool numbered = state.Numbered();
    for (const PageRow& row : kZplRows) {
        // Trimmed first, so an edit holding only blanks counts as empty and sends no command.
        const QString text = values.of(row.id).trimmed();
        if (&row == &kZplRows[0] && numbered)
            continue; // the print width is not written by number
        // Asked before the empty test: a row that is not due leaves no SkipEmpty note.
        if (!plan.Due(state, values, row))
            continue;
        if (text.isEmpty()) {
            plan.SkipEmpty(state, row);
            continue;
        }
        if (&row == &kZplRows[0]) {
            // Without a result from DotsToWrite no command is added for the width, and the prefix
            // rows still follow.
            if (const std::optional<QString> dots = DotsToWrite(plan, state, values, row))
                AddSetVal(plan, state, row, *dots, true);
            continue;
        }
        if (numbered)
            AddSetKeyText(plan, state, row, text, false);
        else
            AddSetVal(plan, state, row, text, true);
    }
    return plan;
}
