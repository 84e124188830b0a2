// WLAN page (tabWifi) without widgets: rows with their station and access-point parameters, reading, write plan and checks.
#pragma once

#include "mainwindow/pages/page_common.h"

#include <array>

enum class WlanRow : int { Switch, Mode, Name, Key, Dhcp, Ip, Mask, Gateway, Mac, KeyRequire };
inline constexpr int kWlanRowCount = 10;

// Rows in read order. `key` is the station parameter, `apKey` the access-point one.
inline constexpr std::array<PageRow, kWlanRowCount> kWlanRows = {{
    {.id = "cmbWSwitch", .label = "lblWSwitch", .captionKey = "Lang_Word_WifiSwitch2", .flag = "chkRwFlag_WifiSwitch",
     .kind = RowControl::Combo, .key = KeyWlanSwitch},
    {.id = "cmbWifiMode", .label = "lblWDHCP", .captionKey = "lblWDHCP", .flag = "chkRwFlag_WifiMode",
     .kind = RowControl::Combo, .word = CmdWord("wlan_mod"), .key = KeyWlanMode},
    {.id = "txtWName", .label = "lblWName", .captionKey = "lblWName", .flag = "chkRwFlag_WifiName",
     .word = CmdWord("wlan_ssid"), .key = KeyWlanStaSsid, .keyType = KeyTypeText, .apKey = KeyWlanApSsid},
    {.id = "txtWPWD", .label = "lblWPWD", .captionKey = "lblBTPWD", .flag = "chkRwFlag_WifiPwd",
     .word = CmdWord("wlan_key"), .key = KeyWlanStaKey, .keyType = KeyTypeText, .apKey = KeyWlanApKey,
     .secret = true},
    {.id = "cmbWifiDhcp", .label = "Label10", .captionKey = "lblDHCP", .flag = "chkRwFlag_WifiDhcp",
     .kind = RowControl::Combo, .word = CmdWord("wlan_dhcp"), .key = KeyWlanDhcp},
    {.id = "txtWIP", .label = "lblWIP", .captionKey = "lblIP", .flag = "chkRwFlag_WifiIp", .parts = 4,
     .word = CmdWord("wlan_ip"), .key = KeyWlanStaIp, .keyType = KeyTypeBytes, .apKey = KeyWlanApIp},
    {.id = "txtWSN", .label = "lblWSN", .captionKey = "lblSub", .flag = "chkRwFlag_WifiSubNetmask", .parts = 4,
     .word = CmdWord("wlan_mask"), .key = KeyWlanStaMask, .keyType = KeyTypeBytes, .apKey = KeyWlanApMask},
    {.id = "txtWGate", .label = "lblWGate", .captionKey = "lblGate", .flag = "chkRwFlag_WifiGateway", .parts = 4,
     .word = CmdWord("wlan_gateway"), .key = KeyWlanStaGateway, .keyType = KeyTypeBytes,
     .apKey = KeyWlanApGateway},
    {.id = "txtWMAC", .label = "lblWMAC", .captionKey = "lblMAC", .flag = "chkRwFlag_WifiMacAddr", .parts = 6,
     .word = CmdWord("wlan_mac"), .key = KeyWlanMac, .keyType = KeyTypeBytes},
    {.id = "cmbWifiAP_PwdNeeded", .label = "lblWifiAP_PwdNeeded", .captionKey = "lblWifiAP_PwdNeeded",
     .flag = "chkRwFlag_WifiPwdNeeded", .kind = RowControl::Combo, .key = KeyWlanKeyRequire},
}};
constexpr const PageRow& WlanRowDef(WlanRow row)
{
    return kWlanRows[std::size_t(row)];
}

// ReadParaWlan: the name, key and address parameters of the mode just read (station or access point).
PageReadResult ReadWlanPage(const PageState& state, ParamReader& reader, std::atomic<std::int32_t>* itemsDone);
// WriteParaWlan's commands by the mode caption selected: in station mode the DHCP row, then the addresses
// with DHCP off; in access-point mode the DHCP row and the addresses only with DHCP off. Empty keys are
// never written.
PageWritePlan PlanWlanWrite(const PageState& state, const PageValues& values);

void FillWlanLists(PageState& state, const TZumoVarLists& lists);
