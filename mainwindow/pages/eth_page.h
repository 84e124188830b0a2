// Ethernet (tabNet) and IPv6 (tabV6) pages without widgets: rows, reading, write plan and checks.
#pragma once

#include "mainwindow/pages/page_common.h"

#include <array>

enum class EthRow : int { Switch, Dhcp, Ip, Mask, Gateway, Mac, Ipv6, V6SubnetLen, V6Gateway };
inline constexpr int kEthRowCount = 9;
// The first six rows are on tabNet, the last three on tabV6.
inline constexpr int kEthNetRowCount = 6;

// Models with the IPv6 rows.
inline constexpr char Ipv6Models[] = ",qH5N,qH5L,qH8L,qH8N,qG5,G7q,D76,qH5K,Fleto,BZ-5300,Fenu,qR5L,qR5N,";

// Rows by EthRow (read order: switch, DHCP, address, mask, gateway, IPv6 address, prefix length, IPv6
// gateway, MAC address; the reader walks that order).
inline constexpr std::array<PageRow, kEthRowCount> kEthRows = {{
    {.id = "cmbNetSwitch", .label = "lblNetSwitch", .captionKey = "lblNetSwitch", .flag = "chkRwFlag_EthSwitch",
     .kind = RowControl::Combo, .key = KeyEthSwitch},
    {.id = "cmbDHCP", .label = "lblDHCP", .captionKey = "lblDHCP", .flag = "chkRwFlag_EthDhcp",
     .kind = RowControl::Combo, .word = CmdWord("eth_dhcp"), .key = KeyEthDhcp},
    {.id = "txtIP", .label = "lblIP", .captionKey = "lblIP", .flag = "chkRwFlag_EthIp", .parts = 4,
     .word = CmdWord("eth_ip"), .key = KeyEthIp, .keyType = KeyTypeBytes},
    {.id = "txtSN", .label = "lblSub", .captionKey = "lblSub", .flag = "chkRwFlag_EthSubNetmask", .parts = 4,
     .word = CmdWord("eth_mask"), .key = KeyEthMask, .keyType = KeyTypeBytes},
    {.id = "txtGate", .label = "lblGate", .captionKey = "lblGate", .flag = "chkRwFlag_EthGateway", .parts = 4,
     .word = CmdWord("eth_gateway"), .key = KeyEthGateway, .keyType = KeyTypeBytes},
    {.id = "txtIP_MAC", .label = "lblIPMAC", .captionKey = "lblMAC", .flag = "chkRwFlag_EthMacAddr", .parts = 6,
     .word = CmdWord("eth_mac"), .key = KeyEthMac, .keyType = KeyTypeBytes},
    {.id = "txtlIPv6", .label = "lblIPv6", .captionKey = "lblIPv6", .flag = "CheckBox7",
     .word = CmdWord("eth_ip_v6")},
    {.id = "txtV6SubnetLen", .label = "lbV6SubnetLen", .captionKey = "lbV6SubnetLen", .flag = "CheckBox8",
     .word = CmdWord("eth_subnet_length_v6")},
    {.id = "txtV6Gateway", .label = "lblV6Gateway", .captionKey = "lblGate", .flag = "CheckBox9",
     .word = CmdWord("eth_gateway_v6")},
}};
constexpr const PageRow& EthRowDef(EthRow row)
{
    return kEthRows[std::size_t(row)];
}

// ReadParaEth: the note collects the unanswered address reads of the text path.
PageReadResult ReadEthPage(const PageState& state, ParamReader& reader, std::atomic<std::int32_t>* itemsDone);
// WriteParaEth's commands: the address rows only with DHCP off (and that row read), octets 0..255, IPv6
// texts checked, the MAC address only when its box is shown and ticked and its edits are unlocked.
PageWritePlan PlanEthWrite(const PageState& state, const PageValues& values);

// True when `text` is an IPv6 address (no zone, no brackets).
bool IsIpv6Address(const QString& text);
// An IPv6 prefix length: decimal digits only, 0 to 128; nothing for any other text.
std::optional<int> Ipv6PrefixLength(const QString& text);

void FillEthLists(PageState& state, const TZumoVarLists& lists);
