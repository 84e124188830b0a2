// Serial (tabRS232) and Bluetooth (tabBT) pages without widgets: rows, reading, write plan and checks.
#pragma once

#include "mainwindow/pages/page_common.h"

#include <array>

// ---- Serial page ----

enum class CommRow : int { BaudRate, DataBits, Parity, FlowControl, StopBits };
inline constexpr int kCommRowCount = 5;

// Rows in read order.
inline constexpr std::array<PageRow, kCommRowCount> kCommRows = {{
    {.id = "cbbBaudRate", .label = "lblBaudRate", .captionKey = "lblBaudRate", .flag = "chkRwFlag_CommBaudRate",
     .kind = RowControl::Combo, .word = CmdWord("com_baud"), .key = KeyComBaud, .keyType = KeyTypeDword},
    {.id = "cbbDataBits", .label = "lblDataBits", .captionKey = "lblDataBits", .flag = "chkRwFlag_CommDataBits",
     .kind = RowControl::Combo, .word = CmdWord("com_wordlength"), .key = KeyComDataBits},
    {.id = "cbbParity", .label = "lblParity", .captionKey = "lblParity", .flag = "chkRwFlag_CommParity",
     .kind = RowControl::Combo, .word = CmdWord("com_parity"), .key = KeyComParity},
    {.id = "cmbFlowControl", .label = "lblFlowControl", .captionKey = "lblFlowControl",
     .flag = "chkRwFlag_CommFlowControl", .kind = RowControl::Combo, .word = CmdWord("com_flow"),
     .key = KeyComFlow},
    {.id = "cbbStopBits", .label = "Label16", .captionKey = "lblStopBits", .flag = "chkRwFlag_CommStopBits",
     .kind = RowControl::Combo, .word = CmdWord("com_stopbits"), .key = KeyComStopBits},
}};
constexpr const PageRow& CommRowDef(CommRow row)
{
    return kCommRows[std::size_t(row)];
}

// The fixed items of the serial combos, and those that depend on the model (flow control, stop bits).
QStringList BaudRateItems();
QStringList DataBitsItems();
// cbbParity: on generation 1 and for the key-only models the parity list ("None", "Even", "Odd"), otherwise
// "None", "Odd", "Even".
QStringList ParityItems(const RowContext& ctx, const OptionList& parityList);
QStringList FlowControlItems(const RowContext& ctx, const OptionList& flowControlList);
QStringList StopBitsItems(const RowContext& ctx, const OptionList& stopBitsList);

// ReadParaComm: rows 1 to 3 by number on generation 1, rows 4 and 5 by number on generation 1 and for
// KeyOnlyModels; a reply that is no item of its combo fails the row (it never selects the first item).
PageReadResult ReadCommPage(const PageState& state, ParamReader& reader, std::atomic<std::int32_t>* itemsDone);
// WriteParaComm's commands: the ticked, valid rows (rows 2 to 5 only with "FTNNo_DataBits").
PageWritePlan PlanCommWrite(const PageState& state, const PageValues& values);

// ---- Bluetooth page ----

enum class BtRow : int { Switch, Name, SimplePairing, Pin, Mac };
inline constexpr int kBtRowCount = 5;

inline constexpr std::array<PageRow, kBtRowCount> kBtRows = {{
    {.id = "cmbBtSwitch", .label = "lblBtSwitch", .captionKey = "Lang_Velka_00010006_11",
     .flag = "chkRwFlag_BtSwitch", .kind = RowControl::Combo, .key = KeyBtSwitch},
    {.id = "txtBTName", .label = "lblBTName", .captionKey = "lblBTName", .flag = "chkRwFlag_BtName",
     .kind = RowControl::Edit, .word = CmdWord("bt_name"), .key = KeyBtName, .keyType = KeyTypeText},
    {.id = "cmbBtSimplePairing", .label = "lblBtSimplePairing", .captionKey = "Lang_Word_simple_pairing",
     .flag = "chkRwFlag_BtSimplePairing", .kind = RowControl::Combo, .key = KeyBtSimplePairing},
    {.id = "txtBTPWD", .label = "lblBTPWD", .captionKey = "lblBTPWD", .flag = "chkRwFlag_BtPwd",
     .kind = RowControl::Edit, .word = CmdWord("bt_pwd"), .key = KeyBtPwd, .keyType = KeyTypeText,
     .secret = true},
    {.id = "txtBT_MAC", .label = "lblMAC", .captionKey = "lblMAC", .flag = "chkRwFlag_BtMacAddr",
     .kind = RowControl::Edit, .parts = 6, .word = CmdWord("bt_mac"), .key = KeyBtMac, .keyType = KeyTypeBytes},
}};
constexpr const PageRow& BtRowDef(BtRow row)
{
    return kBtRows[std::size_t(row)];
}

// Whether a Bluetooth row is read and written for the model (either part of its condition suffices).
bool BtRowApplies(const PageState& state, BtRow row);

// ReadParaBt.
PageReadResult ReadBtPage(const PageState& state, ParamReader& reader, std::atomic<std::int32_t>* itemsDone);
// WriteParaBt's commands. An empty PIN is never written; the MAC address is never written.
PageWritePlan PlanBtWrite(const PageState& state, const PageValues& values);

// The option lists and combo items of both pages for the model, into `state`.
void FillCommBtLists(PageState& state, const TZumoVarLists& lists);
