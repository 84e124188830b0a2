// Code-page row of the other-settings page (tabOtherA) without widgets: reading, write plan and checks.
#include "mainwindow/pages/code_page_row.h"

#include "printer/mdlZumoVarLists.h"

// The single test behind both row flags; FillCodePageLists stores its result in the state, and
// reading and planning then check those flags instead of the model.
bool CodePageRowShown(const RowContext& ctx)
{
    return ctx.ModelIn(ModelsWithCodepageRow) || ctx.KeyOnlyModel();
}

PageReadResult ReadCodePageRow(const PageState& state, ParamReader& reader, std::atomic<std::int32_t>* itemsDone)
{
    PageReadResult result;
    if (!state.codePageRowRead)
        return result;
    // Counted before the printer is asked, so a failed read still advances the progress count.
    CountItem(result, itemsDone);
    const PageRow& row = kCodePageRows[0];
    std::optional<QString> value;
    if (state.Numbered()) {
        // The low 16 bits are taken as a signed number before the list lookup: 65001 becomes
        // "-535" and 0xFFFF becomes "-1". The list's values must use the same form to match.
        if (const std::optional<std::uint32_t> n = reader.getKeyNumber(row.key, KeyTypeWord))
            value = QString::number(static_cast<std::int16_t>(static_cast<std::uint16_t>(*n & 0xFFFFu)));
    } else if (const TextReply reply = reader.getVal(row.word); reply.received()) {
        value = ReplyText(reply);
    }
    // A code page the list does not hold is not shown and fails the row: it must not be written back.
    const std::optional<QString> caption =
        value ? TZumoVarLists::GetValueByName(*value, state.List("CodePageList")) : std::nullopt;
    if (caption)
        result.Show(row, *caption);
    else
        result.Fail(state, row);
    return result;
}

PageWritePlan PlanCodePageWrite(const PageState& state, const PageValues& values)
{
    PageWritePlan plan;
    const PageRow& row = kCodePageRows[0];
    if (!state.codePageRowWrite || !plan.Due(state, values, row))
        return plan;
    const std::optional<QString> v = TZumoVarLists::GetValueToWrite(values.of(row.id), state.List("CodePageList"));
    // The refusal carries the text as chosen, since there is no list value to report.
    if (!v) {
        plan.Refuse(state, row, PageRefusalCause::NotAnItem, values.of(row.id));
        return plan;
    }
    if (state.Numbered())
        AddSetKeyNumber(plan, state, row, *v, KeyCodePage, KeyTypeWord, true);
    else
        AddSetVal(plan, state, row, *v, true);
    return plan;
}

void FillCodePageLists(PageState& state)
{
    // The list goes in first because the next two lines read it back through state.List.
    state.lists.insert(QStringLiteral("CodePageList"), option_lists::CodePageList());
    state.items.insert(QStringLiteral("cmbCodepage"), state.List("CodePageList").captions());
    state.values.insert(QStringLiteral("cmbCodepage"), state.List("CodePageList").values());
    // Depends on state.ctx, so the context must be filled in before this call; a later model
    // change needs the flags set again.
    state.codePageRowRead = CodePageRowShown(state.ctx);
    state.codePageRowWrite = state.codePageRowRead;
}
