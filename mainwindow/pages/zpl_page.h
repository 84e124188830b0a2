// ZPL page (tabZPL) without widgets: print width and the three prefix characters, reading, write plan and checks.
#pragma once

#include "mainwindow/pages/page_common.h"

#include <array>

enum class ZplRow : int { PrintWidth, ControlPrefix, FormatPrefix, DelimiterChar };
inline constexpr int kZplRowCount = 4;

inline constexpr std::array<PageRow, kZplRowCount> kZplRows = {{
    {.id = "txtZPrintWidth", .label = "lblZPrintWidth", .captionKey = "lblZPrintWidth",
     .flag = "chkRwFlag_ZplZPrintWidth", .word = CmdWord("print_width")},
    {.id = "txtZControlPrefix", .label = "lblZControlPrefix", .captionKey = "lblZControlPrefix",
     .flag = "chkRwFlag_ZplZControlPrefix", .word = CmdWord("control_prefix"), .key = KeyZplControlPrefix,
     .keyType = KeyTypeText},
    {.id = "txtZFormatPrefix", .label = "lblZFormatPrefix", .captionKey = "lblZFormatPrefix",
     .flag = "chkRwFlag_ZplZFormatPrefix", .word = CmdWord("format_prefix"), .key = KeyZplFormatPrefix,
     .keyType = KeyTypeText},
    {.id = "txtZDelimiterChar", .label = "lblZDelimiterChar", .captionKey = "lblZDelimiterChar",
     .flag = "chkRwFlag_ZplZDelimiterChar", .word = CmdWord("delimiter_char"), .key = KeyZplDelimiterChar,
     .keyType = KeyTypeText},
}};

// ReadParaZpl: nothing (and nothing counted) with "FTNNo_GetParaOfZpl_SupportStyle__02_IsN" or for
// KeyOnlyModels; the print width is read only by text command (in dots, shown in the unit).
PageReadResult ReadZplPage(const PageState& state, ParamReader& reader, std::atomic<std::int32_t>* itemsDone);
// WriteParaZpl's commands: non-empty values only; the print width only by text command.
PageWritePlan PlanZplWrite(const PageState& state, const PageValues& values);
