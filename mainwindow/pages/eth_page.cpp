// Ethernet (tabNet) and IPv6 (tabV6) pages without widgets: rows, reading, write plan and checks.
#include "mainwindow/pages/eth_page.h"

#include "core/mdlFunction.h"
#include "core/text_provider.h"
#include "printer/mdlConstVar.h"
#include "printer/mdlConst_Ftn.h"
#include "printer/mdlZumoVarLists.h"

#include <arpa/inet.h>

namespace
{

// Turns the Ethernet and IPv6 rows into values to show, and the edited values back into a plan of
// commands. ReadEthPage asks the printer row by row and gathers shown and failed rows in a
// PageReadResult; PlanEthWrite checks the edits and fills a PageWritePlan with steps, refusals and
// skips, without sending anything. Both use numbered keys when state.Numbered() holds and command
// words otherwise, and both come back empty for a model with FTNNo_Port_ETHType1__N. FillEthLists
// has to run on the state first, because the switch and DHCP rows are translated through its
// lists.
bool has(const PageState& state, const char* feature)
{
    return state.ctx.HasFeature(feature);
}

// Shared by reader and writer, so the switch row is planned only for models on which it is also
// read.
bool switchApplies(const PageState& state)
{
    return has(state, FTNNo_eth_Switch_1) || state.ctx.KeyOnlyModel() ||
           state.ctx.ModelIn(",DYY-11VK,DYY-11VKC,");
}

// The text of "Lang_All_00010011_11" naming an address row that did not answer.
QString noReplyText(EthRow row)
{
    // Any row other than Ip and Mask gets the gateway text, so only the three address rows make
    // sense here.
    const char* what = row == EthRow::Ip     ? "Lang_All_00210127_11"
                       : row == EthRow::Mask ? "Lang_All_00210127_12"
                                             : "Lang_All_00210127_13";
    return ReplaceFirst(core::langText(QStringLiteral("Lang_All_00010011_11")), u"{0}",
                        core::langText(QLatin1String(what)));
}

QString mapOnOff(const QString& value)
{
    // The global ConstVar may still be null; a temporary TConstVar then does the same mapping.
    if (ConstVar != nullptr)
        return ConstVar->MapOnOff(value);
    const TConstVar constants;
    return constants.MapOnOff(value);
}

} // namespace

bool IsIpv6Address(const QString& text)
{
    if (text.isEmpty() || text.contains(QLatin1Char('%')) || text.contains(QLatin1Char('[')))
        return false;
    // toLatin1 cannot represent characters outside Latin-1, so the round trip turns such text away
    // before inet_pton sees a changed copy of it.
    const QByteArray ascii = text.toLatin1();
    if (QString::fromLatin1(ascii) != text)
        return false;
    in6_addr address{};
    return inet_pton(AF_INET6, ascii.constData(), &address) == 1;
}

// At most three digits keep toInt from overflowing. Leading zeros pass: "064" gives 64, while
// "129" gives nothing.
std::optional<int> Ipv6PrefixLength(const QString& text)
{
    if (text.isEmpty() || text.size() > 3)
        return std::nullopt;
    // toInt alone would also take a sign or surrounding blanks, as in "+64", so each character is
    // checked first.
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    }
    const int n = text.toInt();
    return n <= 128 ? std::optional<int>(n) : std::nullopt;
}

// The switch is counted only where it applies, the other eight rows on every model that gets past
// the first test: 8 items without a switch, 9 with one.
PageReadResult ReadEthPage(const PageState& state, ParamReader& reader, std::atomic<std::int32_t>* itemsDone)
{
    PageReadResult result;
    if (has(state, FTNNo_Port_ETHType1__N))
        return result;
    const bool numbered = state.Numbered();

    // 1. Switch through the device object.
    if (switchApplies(state)) {
        CountItem(result, itemsDone);
        ReadDeviceRow(result, state, reader, EthRowDef(EthRow::Switch), DeviceSetting::EthSwitch, "NetSwitchList",
                      true);
    }

    // 2. DHCP.
    CountItem(result, itemsDone);
    {
        const PageRow& row = EthRowDef(EthRow::Dhcp);
        const std::optional<QString> value = ReadByteOrWord(reader, row, numbered);
        // A value for which the list yields no caption fails the row just as a missing reply does.
        const std::optional<QString> caption =
            value ? TZumoVarLists::GetValueByName(*value, state.List("DhcpList")) : std::nullopt;
        result.ShowOrFail(state, row, caption);
        // Added only once a caption is found, so a failed DHCP row asks for no follow-up action.
        if (caption)
            result.actions << QStringLiteral("cmbDHCPChange");
    }

    // 3. to 5. Addresses.
    for (const EthRow which : {EthRow::Ip, EthRow::Mask, EthRow::Gateway}) {
        CountItem(result, itemsDone);
        const PageRow& row = EthRowDef(which);
        std::optional<QString> dotted;
        if (numbered) {
            dotted = ReadKeyAddress(state, reader, row.key);
        } else {
            const TextReply reply = reader.getVal(row.word);
            if (reply.received()) {
                dotted = ReplyText(reply);
            } else {
                result.note += QStringLiteral("\r\n") + noReplyText(which);
                if (state.debugMode) {
                    // In debug mode an unanswered address counts as read and empties its edits.
                    result.ShowParts(row, {});
                    // Takes back the read mark that ShowParts has just set. The row ends up in
                    // neither read nor failed, its four edits are empty, and result.ok keeps its
                    // value.
                    result.read.remove(row.idText());
                    continue;
                }
            }
        }
        // A reply that is not a dotted address of four octets is not shown and fails the row.
        ShowAddress(result, state, row, dotted);
    }

    // 6. to 8. IPv6, text path only, never on generation 1.
    const bool ipv6 = state.ctx.ModelIn(Ipv6Models);
    for (const EthRow which : {EthRow::Ipv6, EthRow::V6SubnetLen, EthRow::V6Gateway}) {
        // Counted before the model test, so progress advances by three even where the IPv6 rows
        // are passed over.
        CountItem(result, itemsDone);
        if (!ipv6 || state.ctx.generation == 1)
            continue;
        const PageRow& row = EthRowDef(which);
        const TextReply reply = reader.getVal(row.word);
        // Only an address (or a prefix length) is shown: anything else would be refused by the next write.
        const QString value = ReplyText(reply);
        const bool understood = which == EthRow::V6SubnetLen ? Ipv6PrefixLength(value).has_value()
                                                             : IsIpv6Address(value);
        result.ShowOrFail(state, row, reply.received() && understood ? std::optional<QString>(value) : std::nullopt);
    }

    // 9. MAC address.
    CountItem(result, itemsDone);
    const PageRow& mac = EthRowDef(EthRow::Mac);
    ShowMac(result, state, mac, ReadMacText(reader, mac, numbered));
    return result;
}

PageWritePlan PlanEthWrite(const PageState& state, const PageValues& values)
{
    PageWritePlan plan;
    if (has(state, FTNNo_Port_ETHType1__N))
        return plan;
    const bool text = !state.Numbered();
    // Due has a side effect: a ticked row whose read failed is entered as skipped. The conditions
    // below therefore test the model and visibility first and call this last, so that a hidden row
    // leaves no entry.
    const auto due = [&](EthRow which) { return plan.Due(state, values, EthRowDef(which)); };

    // 1. Switch.
    if (switchApplies(state) && values.isVisible("cmbNetSwitch") && due(EthRow::Switch)) {
        const PageRow& row = EthRowDef(EthRow::Switch);
        if (const auto v = ListValueToWrite(plan, state, values, row, "NetSwitchList"))
            AddDevice(plan, row, DeviceSetting::EthSwitch, mapOnOff(*v));
    }
    // 2. DHCP.
    const PageRow& dhcp = EthRowDef(EthRow::Dhcp);
    if (due(EthRow::Dhcp))
        AddListRow(plan, state, values, dhcp, "DhcpList", text);
    // 3. to 5. Addresses: only with DHCP off as the (read or chosen) DHCP row shows it.
    const OptionList& dhcpList = state.List("DhcpList");
    // The index is checked against the list before at() uses it. With index 0, addresses are
    // written only while the DHCP combo shows the first caption; with an index outside the list
    // they are not written at all.
    const bool dhcpOff = values.isValid(dhcp) && state.dhcpOffItemIndex >= 0 &&
                         state.dhcpOffItemIndex < dhcpList.size() &&
                         values.of(dhcp.id) == dhcpList.at(state.dhcpOffItemIndex).caption;
    for (const EthRow which : {EthRow::Ip, EthRow::Mask, EthRow::Gateway}) {
        // With DHCP read and not off, neither branch calls due and the addresses are dropped
        // without an entry. In the other cases due runs once per row, so a skip is not entered
        // twice.
        if (dhcpOff && due(which))
            AddAddressRow(plan, state, values, EthRowDef(which), text);
        else if (!values.isValid(dhcp) && due(which))
            plan.SkipNotRead(state, EthRowDef(which)); // DHCP not read: named by the write's result
    }
    // 6. to 8. IPv6 texts.
    if (state.ctx.ModelIn(Ipv6Models) && state.ctx.generation != 1) {
        for (const EthRow which : {EthRow::Ipv6, EthRow::V6SubnetLen, EthRow::V6Gateway}) {
            const PageRow& row = EthRowDef(which);
            const QString value = values.of(row.id).trimmed();
            if (!due(which))
                continue;
            if (value.isEmpty()) {
                plan.SkipEmpty(state, row);
                continue;
            }
            if (which == EthRow::V6SubnetLen) {
                if (!Ipv6PrefixLength(value)) {
                    // Only picks the cause to report: "129" parses as a number and is out of
                    // range, "12a" does not parse and is not a number.
                    bool number = false;
                    (void)value.toInt(&number);
                    plan.Refuse(state, row, number ? PageRefusalCause::OutOfRange : PageRefusalCause::NotANumber,
                                value);
                    continue;
                }
            } else if (!IsIpv6Address(value)) {
                plan.Refuse(state, row, PageRefusalCause::BadIpv6, value);
                continue;
            }
            AddSetVal(plan, state, row, value, true);
        }
    }
    // 9. MAC address: only with its box shown and ticked and its edits unlocked.
    const PageRow& mac = EthRowDef(EthRow::Mac);
    // The first edit stands for the lock state of all six.
    if (values.isVisible(mac.flag) && values.enabled.contains(QStringLiteral("txtIP_MAC1")) && due(EthRow::Mac)) {
        const QStringList pairs = values.partsOf(mac);
        // One empty pair leaves out the whole address. The pairs are not trimmed, so a pair of
        // blanks is not empty here and is refused by MacParts instead.
        if (pairs.contains(QString())) {
            plan.SkipEmpty(state, mac); // left out, and named by the write's result
        } else {
            const QString joined = pairs.join(QLatin1Char(':'));
            // Has to come before the key step, which takes the bytes of EncodeKeyMac without
            // looking at an error.
            if (!MacParts(joined))
                plan.Refuse(state, mac, PageRefusalCause::BadMac, joined);
            else if (text)
                AddSetVal(plan, state, mac, joined, true);
            else
                plan.steps.push_back({.row = mac.idText(), .kind = PageStepKind::SetKeyBytes, .key = mac.key,
                                      .keyType = KeyTypeBytes, .bytes = EncodeKeyMac(pairs).bytes, .size = 6});
        }
    }
    return plan;
}

void FillEthLists(PageState& state, const TZumoVarLists& lists)
{
    const OptionListInputs in = lists.ListInputs();
    AddPageLists(state, {{.name = "DhcpList", .list = option_lists::DhcpList(in), .combo = "cmbDHCP"},
                         {.name = "NetSwitchList", .list = option_lists::NetSwitchList(in), .combo = "cmbNetSwitch"}});
    // This is a position in DhcpList, so the list and the index must come from the same `lists`
    // object.
    state.dhcpOffItemIndex = lists.DhcpOffItemIndex;
}
