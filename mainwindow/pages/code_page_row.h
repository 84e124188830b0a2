// Code-page row of the other-settings page (tabOtherA) without widgets: reading, write plan and checks.
#pragma once

#include "mainwindow/pages/page_common.h"

#include <array>

// Models whose other-settings page shows the code-page row (besides KeyOnlyModels).
inline constexpr char ModelsWithCodepageRow[] = ",qR5Y,U570,";

inline constexpr std::array<PageRow, 1> kCodePageRows = {{
    {.id = "cmbCodepage", .label = "edtlbl_Codepage", .captionKey = "Lang_All_00210218_11", .flag = {},
     .kind = RowControl::Combo, .word = CmdWord("code_page"), .key = KeyCodePage, .keyType = KeyTypeWord},
}};

// TfrmSetTool.CodePageRowRead and CodePageRowWrite for the model: both set for the models with the row.
bool CodePageRowShown(const RowContext& ctx);

// ReadParaCodePage: nothing (and nothing counted) unless the row is read for the model; a code page the
// list does not hold fails the row.
PageReadResult ReadCodePageRow(const PageState& state, ParamReader& reader, std::atomic<std::int32_t>* itemsDone);
// WriteParaCodePage's command: only when the row is written for the model and was read or chosen.
PageWritePlan PlanCodePageWrite(const PageState& state, const PageValues& values);

void FillCodePageLists(PageState& state);
