// Second settings page (tabComSet2) without widgets: the rows some models have, reading, write plan and checks.
#pragma once

#include "mainwindow/pages/page_common.h"

#include <array>

enum class SecondRow : int {
    PrintMode,
    Riband,
    DetectionSwitch,
    CutterRetreat,
    Density,
    DetectNumber,
    BuzzerVolume,
    HorizontalOffset,
    VerticalOffset,
    PageWidth,
    HeatTime,
};
inline constexpr int kSecondRowCount = 11;

// Models of the cutter-retreat row besides generation 1, and of the heat-time row on generation 1.
inline constexpr char CutterRetreatModels[] = ",qR5N,qM5N,qW5N,qR5C,qR5A,";
inline constexpr char HeatTimeModels[] = ",qR5A,qR5C,qR5N,qM5C,qW5C,qW5N,";

// Rows in read order. The consumable detection is written under the ribbon parameter's box (chkRiband).
inline constexpr std::array<PageRow, kSecondRowCount> kSecondRows = {{
    {.id = "cmbPrintMode", .label = "lblPrintMode", .captionKey = "lblZPrintMode", .flag = "chkPrintMode",
     .kind = RowControl::Combo, .key = KeyRibbonSwitch},
    {.id = "cmbRiband", .label = "lblRiband", .captionKey = "lblRibbonParameters", .flag = "chkRiband",
     .kind = RowControl::Combo, .key = KeyRibbonParam},
    {.id = "cmbDetectionSwitch", .label = "lblDetectionSwitch", .captionKey = "lblConsumableDetectionSwitch",
     .flag = "chkRiband", .kind = RowControl::Combo, .key = KeySensorSelectA},
    {.id = "cmbCutterRetreat", .label = "lblCutterRetreat", .captionKey = "lblCutterRetreat", .flag = "CheckBox10",
     .kind = RowControl::Combo, .word = CmdWord("cut_no_rewind"), .key = KeyCutNoRewind},
    {.id = "txtl2Density", .label = "lbl2Density", .captionKey = "lblDensity", .flag = "CheckBox1",
     .key = KeyDensity},
    {.id = "txtDetectNumber", .label = "lblDetectNumber", .captionKey = "lblDetectNumber", .flag = "CheckBox12",
     .word = CmdWord("learned_paper_cnt")},
    {.id = "txt2BuzzerVolume", .label = "lbl2BuzzerVolume", .captionKey = "lblBuzzerVolume", .flag = "CheckBox2",
     .key = KeyBuzzerVolume},
    {.id = "txt2HorizontalOffset", .label = "lbl2HorizontalOffset", .captionKey = "lblHorizontalOffset",
     .flag = "CheckBox3", .key = KeyColumnOffset, .keyType = KeyTypeWord},
    {.id = "txt2VerticalOffset", .label = "lbl2VerticalOffset", .captionKey = "lblVerticalOffset",
     .flag = "CheckBox4", .key = KeyRowOffset, .keyType = KeyTypeWord},
    {.id = "txt2PageWidth", .label = "lbl2PageWidth", .captionKey = "lblDLabelWidth", .flag = "CheckBox5",
     .key = KeyPaperWidth, .keyType = KeyTypeWord},
    {.id = "txt2HeatTime", .label = "lbl2HeatTime", .captionKey = "lblAdjust", .flag = "CheckBox13",
     .key = KeyHeatAdjust},
}};
constexpr const PageRow& SecondRowDef(SecondRow row)
{
    return kSecondRows[std::size_t(row)];
}

// Whether the row is read and written for the printer.
bool SecondRowApplies(const PageState& state, SecondRow row);

// ReadParaPage2: every row counts; each row is read only by its own path.
PageReadResult ReadSecondPage(const PageState& state, ParamReader& reader, std::atomic<std::int32_t>* itemsDone);
// WriteParaPage2's commands in the page's write order.
PageWritePlan PlanSecondWrite(const PageState& state, const PageValues& values);
// The learned label count as it is written: empty "0", above 10 "10", below 2 "2"; nothing for a text that
// is not a whole number.
std::optional<QString> NormalisedDetectNumber(const QString& text);

void FillSecondLists(PageState& state, const TZumoVarLists& lists);
