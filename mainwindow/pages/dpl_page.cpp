// DPL page (tabDPL) without widgets: label width, control codes, the four user codes and the offsets.
#include "mainwindow/pages/dpl_page.h"

#include "core/text_provider.h"
#include "printer/mdlConst_Ftn.h"
#include "printer/mdlZumoVarLists.h"

#include <QRegularExpression>

namespace
{

const char* featureOf(DplRow row)
{
    switch (row) {
    case DplRow::Soh: return FTNNo_DplUserCodeSoh_GetAndSetStyle__01_RIsY_WIsY;
    case DplRow::Stx: return FTNNo_DplUserCodeStx_GetAndSetStyle__01_RIsY_WIsY;
    case DplRow::Cr: return FTNNo_DplUserCodeCr_GetAndSetStyle__01_RIsY_WIsY;
    case DplRow::Cntby: return FTNNo_DplUserCodeCntby_GetAndSetStyle__01_RIsY_WIsY;
    default: return "";
    }
}

// The note text of a failed fixed row.
QString noteOf(DplRow row)
{
    switch (row) {
    case DplRow::LabelWidth: return QStringLiteral("[纸张宽度]读取失败！");
    case DplRow::ControlCodes: return QStringLiteral("[控制符号]读取失败！");
    case DplRow::ColumnOffset: return QStringLiteral("[栏偏移量]读取失败！");
    default: return QStringLiteral("[行偏移量]读取失败！");
    }
}


} // namespace

bool DplUserCodeApplies(const PageState& state, DplRow row)
{
    const char* feature = featureOf(row);
    return feature[0] != '\0' && state.ctx.HasFeature(feature);
}

bool DplUserCodeText(const QString& text)
{
    static const QRegularExpression code(QStringLiteral("^(0[xX])?[0-9A-Fa-f]{1,2}$"));
    return code.match(text.trimmed()).hasMatch();
}

PageReadResult ReadDplPage(const PageState& state, ParamReader& reader, std::atomic<std::int32_t>* itemsDone)
{
    PageReadResult result;
    // The reading order calls this page only for the printers that have it.
    if (state.ctx.HasFeature(FTNNo_GetParaDpl_SupportStyle__02_IsN) || state.ctx.KeyOnlyModel())
        return result;
    const bool numbered = state.ctx.generation == 1;
    // A fixed row that failed: its note text; in debug mode its (empty) value is shown as if read.
    const auto fail = [&](DplRow which) {
        const PageRow& row = DplRowDef(which);
        if (which == DplRow::LabelWidth)
            result.note = noteOf(which);
        else
            result.note += QStringLiteral("\r\n") + noteOf(which);
        result.ok = false;
        if (state.debugMode) {
            result.Show(row, QString());
            result.read.remove(row.idText());
        } else {
            result.Fail(state, row);
        }
    };
    // The offsets and the label width: dots shown in the unit.
    const auto readLength = [&](DplRow which) {
        const PageRow& row = DplRowDef(which);
        std::optional<QString> dots;
        if (numbered && row.key != 0) {
            if (const std::optional<std::uint32_t> n = reader.getKeyNumber(row.key, KeyTypeWord))
                dots = QString::number(static_cast<std::int16_t>(static_cast<std::uint16_t>(*n)));
        } else if (const TextReply reply = reader.getVal(row.word); reply.received()) {
            dots = ReplyText(reply);
        }
        const std::optional<QString> shown = dots ? ShownLength(state, *dots) : std::nullopt;
        if (!shown) {
            fail(which);
            return;
        }
        result.Show(row, *shown);
        result.dots.insert(row.idText(), *dots);
    };

    // 1. Label width: not read by number (the edit is emptied and counts as read).
    CountItem(result, itemsDone);
    if (!state.modelInHideList) {
        if (numbered)
            result.Show(DplRowDef(DplRow::LabelWidth), QString());
        else
            readLength(DplRow::LabelWidth);
        if (result.read.contains(DplRowDef(DplRow::LabelWidth).idText()))
            result.actions << QStringLiteral("LabelWidthReadOk");
    }
    // 2. Control codes.
    CountItem(result, itemsDone);
    if (!state.modelInHideList) {
        const PageRow& row = DplRowDef(DplRow::ControlCodes);
        const std::optional<QString> value = ReadByteOrWord(reader, row, numbered);
        const std::optional<QString> caption =
            value ? TZumoVarLists::GetValueByName(*value, state.List("DplControlCodesList")) : std::nullopt;
        if (caption)
            result.Show(row, *caption);
        else
            fail(DplRow::ControlCodes);
    }
    // 3. User codes, in order, until the first that fails; each counts when its feature holds.
    for (const DplRow which : {DplRow::Soh, DplRow::Stx, DplRow::Cr, DplRow::Cntby}) {
        if (!DplUserCodeApplies(state, which))
            continue;
        CountItem(result, itemsDone);
        const PageRow& row = DplRowDef(which);
        std::optional<QString> code;
        if (numbered) {
            // The byte in decimal: 27 shows as "27".
            if (const std::optional<std::uint32_t> n = reader.getKeyNumber(row.key, KeyTypeByte))
                code = QString::number(*n & 0xFFu);
        } else if (const TextReply reply = reader.getVal(row.word); reply.received()) {
            // The reply as the printer gives it ("0D", "0x0D"); an empty one is no code.
            if (const QString text = ReplyText(reply); !text.isEmpty())
                code = text;
        }
        if (!code) {
            result.Fail(state, row);
            break;
        }
        result.Show(row, *code);
    }
    // 4. and 5. Offsets.
    for (const DplRow which : {DplRow::ColumnOffset, DplRow::RowOffset}) {
        CountItem(result, itemsDone);
        if (!state.modelInHideList)
            readLength(which);
    }
    return result;
}

PageWritePlan PlanDplWrite(const PageState& state, const PageValues& values)
{
    PageWritePlan plan;
    if (state.ctx.HasFeature(FTNNo_GetParaDpl_SupportStyle__02_IsN) || state.ctx.KeyOnlyModel())
        return plan;
    const bool text = !state.Numbered();
    const auto due = [&](DplRow which) {
        const PageRow& row = DplRowDef(which);
        return !state.modelInHideList && plan.Due(state, values, row);
    };
    // 1. Control codes.
    if (due(DplRow::ControlCodes)) {
        const PageRow& row = DplRowDef(DplRow::ControlCodes);
        if (const auto v = TZumoVarLists::GetValueToWrite(values.of(row.id), state.List("DplControlCodesList"))) {
            if (text)
                AddSetVal(plan, state, row, *v, true);
            else
                AddSetKeyNumber(plan, state, row, *v);
        }
    }
    // 2. User codes: numbered exactly on generation 1, where the edit holds the byte in decimal ("27" goes
    // out as 0x1B; a number that is no byte is refused, never cut to its low byte); by text the code as
    // the printer names it, upper-cased, sent lower-cased.
    for (const DplRow which : {DplRow::Soh, DplRow::Stx, DplRow::Cr, DplRow::Cntby}) {
        const PageRow& row = DplRowDef(which);
        if (!DplUserCodeApplies(state, which) || !plan.Due(state, values, row))
            continue;
        const QString code = values.of(row.id).trimmed().toUpper();
        if (state.ctx.generation == 1) {
            AddSetKeyNumber(plan, state, row, code);
        } else if (!DplUserCodeText(code)) {
            plan.Refuse(state, row, PageRefusalCause::NotANumber, code);
        } else {
            AddSetVal(plan, state, row, code, true);
        }
    }
    // 3. to 5. Label width (text path only) and offsets, in dots.
    for (const DplRow which : {DplRow::LabelWidth, DplRow::ColumnOffset, DplRow::RowOffset}) {
        const PageRow& row = DplRowDef(which);
        if (!due(which) || values.of(row.id).trimmed().isEmpty())
            continue;
        if (which == DplRow::LabelWidth && !text)
            continue;
        const std::optional<QString> dots = DotsToWrite(plan, state, values, row);
        if (!dots)
            continue;
        if (text)
            AddSetVal(plan, state, row, *dots, true);
        else
            AddSetKeyNumber(plan, state, row, *dots, row.key, KeyTypeWord, true);
    }
    return plan;
}

void FillDplLists(PageState& state, const TZumoVarLists& lists)
{
    OptionList list;
    lists.FillDplControlCodesList(list);
    state.lists.insert(QStringLiteral("DplControlCodesList"), list);
    state.items.insert(QStringLiteral("cmbDControlCodes"), list.captions());
    state.values.insert(QStringLiteral("cmbDControlCodes"), list.values());
    // The user codes are named "User code (SOH)" and so on.
    const QString userCode = core::langText(QStringLiteral("Lang_All_00210352_13")).trimmed();
    for (const DplRow which : {DplRow::Soh, DplRow::Stx, DplRow::Cr, DplRow::Cntby}) {
        const PageRow& row = DplRowDef(which);
        state.captions.insert(row.idText(), userCode + QStringLiteral(" (") +
                                                core::langText(QString::fromLatin1(row.captionKey.data(),
                                                                                   qsizetype(row.captionKey.size()))) +
                                                QLatin1Char(')'));
    }
}
