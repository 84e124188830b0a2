// DPL page (tabDPL) without widgets: label width, control codes, the four user codes and the offsets.
#pragma once

#include "mainwindow/pages/page_common.h"

#include <array>

enum class DplRow : int { LabelWidth, ControlCodes, Soh, Stx, Cr, Cntby, ColumnOffset, RowOffset };
inline constexpr int kDplRowCount = 8;

// Rows in read order. The user codes have no read/write box; each is read and written when its feature holds.
// On generation 1 their edits hold the byte in decimal (27 shows as "27"); otherwise the code as the printer
// names it ("0D", "0x0D").
inline constexpr std::array<PageRow, kDplRowCount> kDplRows = {{
    {.id = "txtDLabelWidth", .label = "lblDLabelWidth", .captionKey = "lblDLabelWidth",
     .flag = "chkRwFlag_DplDLabelWidth", .word = CmdWord("label_width")},
    {.id = "cmbDControlCodes", .label = "lblDControlCodes", .captionKey = "lblDControlCodes",
     .flag = "chkRwFlag_DplDControlCodes", .kind = RowControl::Combo, .word = CmdWord("control_codes"),
     .key = KeyDplControlCodes},
    {.id = "txtDplUserCodeSoh", .label = "lblDplUserCodeSoh", .captionKey = "Lang_All_00210353_11", .flag = {},
     .word = CmdWord("soh_code"), .key = KeyDplSohCode},
    {.id = "txtDplUserCodeStx", .label = "lblDplUserCodeStx", .captionKey = "Lang_All_00210353_12", .flag = {},
     .word = CmdWord("stx_code"), .key = KeyDplStxCode},
    {.id = "txtDplUserCodeCr", .label = "lblDplUserCodeCr", .captionKey = "Lang_All_00210353_13", .flag = {},
     .word = CmdWord("cr_code"), .key = KeyDplCrCode},
    {.id = "txtDplUserCodeCntby", .label = "lblDplUserCodeCntby", .captionKey = "Lang_All_00210353_14",
     .flag = {}, .word = CmdWord("cntby_code"), .key = KeyDplCntbyCode},
    {.id = "txtDColumnOffse", .label = "lblDColumnOffse", .captionKey = "lblDColumnOffse",
     .flag = "chkRwFlag_DplDColumnOffset", .word = CmdWord("column_offset"), .key = KeyColumnOffset,
     .keyType = KeyTypeWord},
    {.id = "txtDRowOffset", .label = "lblDRowOffset", .captionKey = "lblDRowOffset",
     .flag = "chkRwFlag_DplDRowOffset", .word = CmdWord("row_offset"), .key = KeyRowOffset,
     .keyType = KeyTypeWord},
}};
constexpr const PageRow& DplRowDef(DplRow row)
{
    return kDplRows[std::size_t(row)];
}

// Whether a user code is read and written for the model (its feature holds).
bool DplUserCodeApplies(const PageState& state, DplRow row);
// A user code as the text path names it: one or two hexadecimal digits, with or without "0x".
bool DplUserCodeText(const QString& text);

// ReadParaDpl: numbered on generation 1 only. The note collects the failure texts of the fixed rows; in debug
// mode a failed fixed row shows an empty value and adds no failure line.
PageReadResult ReadDplPage(const PageState& state, ParamReader& reader, std::atomic<std::int32_t>* itemsDone);
// WriteParaDpl's commands: control codes, user codes, label width (text path only), offsets.
PageWritePlan PlanDplWrite(const PageState& state, const PageValues& values);

void FillDplLists(PageState& state, const TZumoVarLists& lists);
