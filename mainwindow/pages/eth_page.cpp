// Ethernet (tabNet) and IPv6 (tabV6) pages without widgets: rows, reading, write plan and checks.
#include "mainwindow/pages/eth_page.h"

#include "core/text_provider.h"
#include "printer/mdlConstVar.h"
#include "printer/mdlConst_Ftn.h"
#include "printer/mdlZumoVarLists.h"

#include <arpa/inet.h>

namespace
{

bool has(const PageState& state, const char* feature)
{
    return state.ctx.HasFeature(feature);
}

bool switchApplies(const PageState& state)
{
    return has(state, FTNNo_eth_Switch_1) || state.ctx.KeyOnlyModel() ||
           state.ctx.ModelIn(",DYY-11VK,DYY-11VKC,");
}

// The text of "Lang_All_00010011_11" naming an address row that did not answer.
QString noReplyText(EthRow row)
{
    const char* what = row == EthRow::Ip     ? "Lang_All_00210127_11"
                       : row == EthRow::Mask ? "Lang_All_00210127_12"
                                             : "Lang_All_00210127_13";
    QString text = core::langText(QStringLiteral("Lang_All_00010011_11"));
    const qsizetype at = text.indexOf(QLatin1String("{0}"));
    if (at >= 0)
        text.replace(at, 3, core::langText(QLatin1String(what)));
    return text;
}

QString mapOnOff(const QString& value)
{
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
    const QByteArray ascii = text.toLatin1();
    if (QString::fromLatin1(ascii) != text)
        return false;
    in6_addr address{};
    return inet_pton(AF_INET6, ascii.constData(), &address) == 1;
}

std::optional<int> Ipv6PrefixLength(const QString& text)
{
    if (text.isEmpty() || text.size() > 3)
        return std::nullopt;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    }
    const int n = text.toInt();
    return n <= 128 ? std::optional<int>(n) : std::nullopt;
}

PageReadResult ReadEthPage(const PageState& state, ParamReader& reader, std::atomic<std::int32_t>* itemsDone)
{
    PageReadResult result;
    if (has(state, FTNNo_Port_ETHType1__N))
        return result;
    const bool numbered = state.Numbered();
    const bool keyOnly = state.ctx.KeyOnlyModel();

    // 1. Switch through the device object.
    if (switchApplies(state)) {
        CountItem(result, itemsDone);
        const PageRow& row = EthRowDef(EthRow::Switch);
        const std::optional<QString> value = reader.getDevice(DeviceSetting::EthSwitch);
        const std::optional<QString> caption =
            value && !value->isEmpty()
                ? TZumoVarLists::GetValueByName(*value, state.List("NetSwitchList"), TConstVar::MatchIgnoreCase)
                : std::nullopt;
        if (caption)
            result.Show(row, *caption);
        else
            result.Fail(state, row);
    }

    // 2. DHCP.
    CountItem(result, itemsDone);
    {
        const PageRow& row = EthRowDef(EthRow::Dhcp);
        std::optional<QString> value;
        if (numbered) {
            if (const std::optional<std::uint32_t> n = reader.getKeyNumber(row.key, KeyTypeByte))
                value = QString::number(*n & 0xFFu);
        } else if (const TextReply reply = reader.getVal(row.word); reply.received()) {
            value = ReplyText(reply);
        }
        const std::optional<QString> caption =
            value ? TZumoVarLists::GetValueByName(*value, state.List("DhcpList")) : std::nullopt;
        if (caption) {
            result.Show(row, *caption);
            result.actions << QStringLiteral("cmbDHCPChange");
        } else {
            result.Fail(state, row);
        }
    }

    // 3. to 5. Addresses.
    for (const EthRow which : {EthRow::Ip, EthRow::Mask, EthRow::Gateway}) {
        CountItem(result, itemsDone);
        const PageRow& row = EthRowDef(which);
        std::optional<QString> dotted;
        if (numbered) {
            if (const std::optional<QByteArray> bytes = reader.getKeyBytes(row.key, 4))
                dotted = DecodeKeyAddress(*bytes, keyOnly);
        } else {
            const TextReply reply = reader.getVal(row.word);
            if (reply.received()) {
                dotted = ReplyText(reply);
            } else {
                result.note += QStringLiteral("\r\n") + noReplyText(which);
                if (state.debugMode) {
                    // In debug mode an unanswered address counts as read and empties its edits.
                    result.ShowParts(row, {});
                    result.read.remove(row.idText());
                    continue;
                }
            }
        }
        // A reply that is not a dotted address of four octets is not shown and fails the row.
        const std::optional<QStringList> parts = dotted ? Ipv4Parts(*dotted) : std::nullopt;
        if (parts)
            result.ShowParts(row, *parts);
        else
            result.Fail(state, row);
    }

    // 6. to 8. IPv6, text path only, never on generation 1.
    const bool ipv6 = state.ctx.ModelIn(Ipv6Models);
    for (const EthRow which : {EthRow::Ipv6, EthRow::V6SubnetLen, EthRow::V6Gateway}) {
        CountItem(result, itemsDone);
        if (!ipv6 || state.ctx.generation == 1)
            continue;
        const PageRow& row = EthRowDef(which);
        const TextReply reply = reader.getVal(row.word);
        // Only an address (or a prefix length) is shown: anything else would be refused by the next write.
        const QString value = ReplyText(reply);
        const bool understood = which == EthRow::V6SubnetLen ? Ipv6PrefixLength(value).has_value()
                                                             : IsIpv6Address(value);
        if (reply.received() && understood)
            result.Show(row, value);
        else
            result.Fail(state, row);
    }

    // 9. MAC address.
    CountItem(result, itemsDone);
    {
        const PageRow& row = EthRowDef(EthRow::Mac);
        std::optional<QString> text;
        if (numbered) {
            if (const std::optional<QByteArray> bytes = reader.getKeyBytes(row.key, 6))
                text = DecodeKeyMac(*bytes);
        } else if (const TextReply reply = reader.getVal(row.word); reply.received()) {
            text = ReplyText(reply);
        }
        const std::optional<QStringList> parts = text ? MacParts(*text) : std::nullopt;
        if (parts)
            result.ShowParts(row, *parts);
        else
            result.Fail(state, row);
    }
    return result;
}

PageWritePlan PlanEthWrite(const PageState& state, const PageValues& values)
{
    PageWritePlan plan;
    if (has(state, FTNNo_Port_ETHType1__N))
        return plan;
    const bool text = !state.Numbered();
    const auto due = [&](EthRow which) {
        const PageRow& row = EthRowDef(which);
        return values.isTicked(row) && values.isValid(row);
    };

    // 1. Switch.
    if (switchApplies(state) && due(EthRow::Switch) && values.isVisible("cmbNetSwitch")) {
        const PageRow& row = EthRowDef(EthRow::Switch);
        if (const auto v = TZumoVarLists::GetValueToWrite(values.of(row.id), state.List("NetSwitchList")))
            AddDevice(plan, row, DeviceSetting::EthSwitch, mapOnOff(*v));
        else
            plan.Refuse(state, row, PageRefusalCause::NotAnItem, values.of(row.id));
    }
    // 2. DHCP.
    const PageRow& dhcp = EthRowDef(EthRow::Dhcp);
    if (due(EthRow::Dhcp)) {
        if (const auto v = TZumoVarLists::GetValueToWrite(values.of(dhcp.id), state.List("DhcpList"))) {
            if (text)
                AddSetVal(plan, state, dhcp, *v, true);
            else
                AddSetKeyNumber(plan, state, dhcp, *v);
        } else {
            plan.Refuse(state, dhcp, PageRefusalCause::NotAnItem, values.of(dhcp.id));
        }
    }
    // 3. to 5. Addresses: only with DHCP off as the (read or chosen) DHCP row shows it.
    const OptionList& dhcpList = state.List("DhcpList");
    const bool dhcpOff = values.isValid(dhcp) && state.dhcpOffItemIndex >= 0 &&
                         state.dhcpOffItemIndex < dhcpList.size() &&
                         values.of(dhcp.id) == dhcpList.at(state.dhcpOffItemIndex).caption;
    for (const EthRow which : {EthRow::Ip, EthRow::Mask, EthRow::Gateway}) {
        const PageRow& row = EthRowDef(which);
        if (!dhcpOff || !due(which))
            continue;
        QStringList octets;
        for (const QString& part : values.partsOf(row))
            octets << part.trimmed();
        if (octets.contains(QString()))
            continue;
        if (text) {
            if (!Ipv4Parts(octets.join(QLatin1Char('.'))))
                plan.Refuse(state, row, PageRefusalCause::BadAddress, octets.join(QLatin1Char('.')));
            else
                AddSetVal(plan, state, row, octets.join(QLatin1Char('.')), true);
        } else {
            AddSetKeyAddress(plan, state, row, octets);
        }
    }
    // 6. to 8. IPv6 texts.
    if (state.ctx.ModelIn(Ipv6Models) && state.ctx.generation != 1) {
        for (const EthRow which : {EthRow::Ipv6, EthRow::V6SubnetLen, EthRow::V6Gateway}) {
            const PageRow& row = EthRowDef(which);
            const QString value = values.of(row.id).trimmed();
            if (!due(which) || value.isEmpty())
                continue;
            if (which == EthRow::V6SubnetLen) {
                if (!Ipv6PrefixLength(value)) {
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
    if (due(EthRow::Mac) && values.isVisible(mac.flag) && values.enabled.contains(QStringLiteral("txtIP_MAC1"))) {
        const QStringList pairs = values.partsOf(mac);
        if (!pairs.contains(QString())) {
            const QString joined = pairs.join(QLatin1Char(':'));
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
    state.lists.insert(QStringLiteral("DhcpList"), option_lists::DhcpList(in));
    state.lists.insert(QStringLiteral("NetSwitchList"), option_lists::NetSwitchList(in));
    state.dhcpOffItemIndex = lists.DhcpOffItemIndex;
    state.items.insert(QStringLiteral("cmbDHCP"), state.List("DhcpList").captions());
    state.items.insert(QStringLiteral("cmbNetSwitch"), state.List("NetSwitchList").captions());
}
