// WLAN page (tabWifi) without widgets: rows with their station and access-point parameters, reading, write plan and checks.
#include "mainwindow/pages/wlan_page.h"

#include "core/mdlGlobalFunc.h"
#include "platform/ansi_codec.h"
#include "printer/mdlConstVar.h"
#include "printer/mdlConst_Ftn.h"
#include "printer/mdlZumoVarLists.h"

namespace
{

bool has(const PageState& state, const char* feature)
{
    return state.ctx.HasFeature(feature);
}

QString urlCode(const QString& text, bool encode)
{
    QString error;
    if (GlobalFunc != nullptr)
        return encode ? GlobalFunc->UrlEncodeUtf8(text, error) : GlobalFunc->UrlDecodeUtf8(text, error);
    const TGlobalFunc func;
    return encode ? func.UrlEncodeUtf8(text, error) : func.UrlDecodeUtf8(text, error);
}

// The station or access-point parameter of a row for a mode value or caption; 0 for any other mode.
std::uint16_t keyForMode(const PageRow& row, bool station, bool accessPoint)
{
    return station ? row.key : accessPoint ? row.apKey : 0;
}

std::optional<QString> captionIgnoringCase(const QString& value, const OptionList& list)
{
    return TZumoVarLists::GetValueByName(value, list, TConstVar::MatchIgnoreCase);
}

} // namespace

PageReadResult ReadWlanPage(const PageState& state, ParamReader& reader, std::atomic<std::int32_t>* itemsDone)
{
    PageReadResult result;
    if (has(state, FTNNo_Port_WifiType1__N))
        return result;
    const bool numbered = state.Numbered();
    const bool keyOnly = state.ctx.KeyOnlyModel();

    // 1. Switch.
    if (state.wlanSwitchShown || keyOnly) {
        CountItem(result, itemsDone);
        const PageRow& row = WlanRowDef(WlanRow::Switch);
        const std::optional<QString> value = reader.getDevice(DeviceSetting::WlanSwitch);
        const std::optional<QString> caption =
            value && !value->isEmpty() ? captionIgnoringCase(*value, state.List("WlanSwitchList")) : std::nullopt;
        if (caption)
            result.Show(row, *caption);
        else
            result.Fail(state, row);
    }

    // 2. Mode: the value as received decides the parameters of the rows below.
    CountItem(result, itemsDone);
    QString modeRead;
    {
        const PageRow& row = WlanRowDef(WlanRow::Mode);
        std::optional<QString> value;
        if (numbered) {
            if (const std::optional<std::uint32_t> n = reader.getKeyNumber(row.key, KeyTypeByte))
                value = QString::number(*n & 0xFFu);
        } else if (const TextReply reply = reader.getVal(row.word); reply.received()) {
            value = ReplyText(reply);
        }
        const std::optional<QString> caption =
            value ? captionIgnoringCase(*value, state.List("WlanModeList")) : std::nullopt;
        if (caption) {
            modeRead = *value;
            result.Show(row, *caption);
        } else {
            result.Fail(state, row);
        }
    }
    const bool station = !modeRead.isEmpty() && modeRead.compare(state.wlanModeStaValue, Qt::CaseInsensitive) == 0;
    const bool accessPoint = !modeRead.isEmpty() && modeRead.compare(state.wlanModeApValue, Qt::CaseInsensitive) == 0;

    // 3. and 4. Name and key.
    for (const WlanRow which : {WlanRow::Name, WlanRow::Key}) {
        CountItem(result, itemsDone);
        const PageRow& row = WlanRowDef(which);
        std::optional<QString> value;
        if (numbered) {
            const std::uint16_t key = keyForMode(row, station, accessPoint);
            if (key == 0)
                value = QString(); // another mode: nothing to read, an empty value
            else
                value = reader.getKeyText(key, 32);
        } else if (which == WlanRow::Name && has(state, FTNNo_wlan_WifiNameCode_2)) {
            QByteArray raw;
            if (reader.getValRaw(row.word, raw).received())
                value = platform::AnsiCodec::system().decode(raw).trimmed();
        } else if (const TextReply reply = reader.getVal(row.word); reply.received()) {
            value = ReplyText(reply);
            if (which == WlanRow::Name && has(state, FTNNo_wlan_WifiNameCode_1))
                value = urlCode(*value, false);
        }
        if (value)
            result.Show(row, *value);
        else
            result.Fail(state, row);
    }

    // 5. DHCP.
    CountItem(result, itemsDone);
    {
        const PageRow& row = WlanRowDef(WlanRow::Dhcp);
        std::optional<QString> value;
        if (numbered) {
            if (const std::optional<std::uint32_t> n = reader.getKeyNumber(row.key, KeyTypeByte))
                value = QString::number(*n & 0xFFu);
        } else if (const TextReply reply = reader.getVal(row.word); reply.received()) {
            value = ReplyText(reply).toLower();
        }
        const std::optional<QString> caption =
            value ? TZumoVarLists::GetValueByName(*value, state.List("WlanDhcpList")) : std::nullopt;
        if (caption) {
            result.Show(row, *caption);
            result.actions << QStringLiteral("cmbWifiDhcpChange");
        } else {
            result.Fail(state, row);
        }
    }

    // 6. to 8. Addresses.
    const bool addressText =
        state.ctx.generation != 1 && !state.ctx.ModelIn(",U570,") && (state.ctx.altCmdSet != 1 || keyOnly);
    for (const WlanRow which : {WlanRow::Ip, WlanRow::Mask, WlanRow::Gateway}) {
        CountItem(result, itemsDone);
        const PageRow& row = WlanRowDef(which);
        std::optional<QString> dotted;
        if (addressText) {
            const TextReply reply = keyOnly ? reader.getVal2(row.word) : reader.getVal(row.word);
            if (reply.received())
                dotted = ReplyText(reply);
        } else {
            const std::uint16_t key = keyForMode(row, station, accessPoint);
            if (key == 0) {
                result.ShowParts(row, {}); // another mode: read as empty
                continue;
            }
            if (const std::optional<QByteArray> bytes = reader.getKeyBytes(key, 4))
                dotted = DecodeKeyAddress(*bytes, keyOnly);
        }
        const std::optional<QStringList> parts = dotted ? Ipv4Parts(*dotted) : std::nullopt;
        if (parts)
            result.ShowParts(row, *parts);
        else
            result.Fail(state, row);
    }

    // 9. MAC address (never written).
    CountItem(result, itemsDone);
    if (!has(state, FTNNo_WifiMacAddr_SupportStyle__02_IsN)) {
        const PageRow& row = WlanRowDef(WlanRow::Mac);
        std::optional<QString> text;
        bool mayBeEmpty = false;
        // By text on every printer past generation 1 but U570 and the alternative command set, the key-only
        // models too.
        const bool macText =
            state.ctx.generation != 1 && !state.ctx.ModelIn(",U570,") && state.ctx.altCmdSet != 1;
        if (macText) {
            if (const TextReply reply = reader.getVal(row.word); reply.received())
                text = ReplyText(reply);
        } else if (state.ctx.ModelIn(",qR5Y,")) {
            if (const TextReply reply = reader.getVal2(row.word); reply.received())
                text = ReplyText(reply);
        } else {
            // A failed getkey leaves the edits empty without a failure line.
            mayBeEmpty = true;
            const std::optional<QByteArray> bytes = reader.getKeyBytes(row.key, 6);
            text = bytes ? DecodeKeyMac(*bytes) : QString();
        }
        if (mayBeEmpty && text && text->isEmpty()) {
            result.ShowParts(row, {});
        } else if (const std::optional<QStringList> parts = text ? MacParts(*text) : std::nullopt) {
            result.ShowParts(row, *parts);
        } else {
            result.Fail(state, row);
        }
    }

    // 10. Password needed (access point).
    CountItem(result, itemsDone);
    if (has(state, FTNNo_wlan_key_require_1) || keyOnly) {
        const PageRow& row = WlanRowDef(WlanRow::KeyRequire);
        const std::optional<QString> value = reader.getDevice(DeviceSetting::WlanKeyRequire);
        const std::optional<QString> caption =
            value && !value->isEmpty() ? TZumoVarLists::GetValueByName(*value, state.List("WlanKeyRequireList"))
                                       : std::nullopt;
        if (caption)
            result.Show(row, *caption);
        else
            result.Fail(state, row);
    }
    return result;
}

PageWritePlan PlanWlanWrite(const PageState& state, const PageValues& values)
{
    PageWritePlan plan;
    if (has(state, FTNNo_Port_WifiType1__N))
        return plan;
    const bool text = !state.Numbered();
    const auto due = [&](WlanRow which) {
        const PageRow& row = WlanRowDef(which);
        return values.isTicked(row) && values.isValid(row);
    };

    // 1. Switch.
    if (state.wlanSwitchShown && values.isVisible("cmbWSwitch") && due(WlanRow::Switch)) {
        const PageRow& row = WlanRowDef(WlanRow::Switch);
        if (const auto v = TZumoVarLists::GetValueToWrite(values.of(row.id), state.List("WlanSwitchList")))
            AddDevice(plan, row, DeviceSetting::WlanSwitch, *v);
        else
            plan.Refuse(state, row, PageRefusalCause::NotAnItem, values.of(row.id));
    }
    // 2. Mode.
    const PageRow& mode = WlanRowDef(WlanRow::Mode);
    if (due(WlanRow::Mode)) {
        if (const auto v = TZumoVarLists::GetValueToWrite(values.of(mode.id), state.List("WlanModeList"))) {
            if (text)
                AddSetVal(plan, state, mode, *v, true);
            else
                AddSetKeyNumber(plan, state, mode, *v);
        } else {
            plan.Refuse(state, mode, PageRefusalCause::NotAnItem, values.of(mode.id));
        }
    }
    // The mode the page shows; its parameters are the ones written below. A mode that was not read (or
    // chosen) picks no parameter.
    const QString modeCaption = values.isValid(mode) ? values.of(mode.id) : QString();
    const bool station = !modeCaption.isEmpty() && modeCaption == state.wlanModeStaCaption;
    const bool accessPoint = !modeCaption.isEmpty() && modeCaption == state.wlanModeApCaption;

    // 3. DHCP and addresses.
    const PageRow& dhcp = WlanRowDef(WlanRow::Dhcp);
    const bool dhcpOff = values.isValid(dhcp) && values.of(dhcp.id) == state.wlanDhcpOffCaption;
    const auto writeDhcp = [&] {
        if (!due(WlanRow::Dhcp))
            return;
        if (const auto v = TZumoVarLists::GetValueToWrite(values.of(dhcp.id), state.List("WlanDhcpList"))) {
            if (text)
                AddSetVal(plan, state, dhcp, *v, true);
            else
                AddSetKeyNumber(plan, state, dhcp, *v);
        } else {
            plan.Refuse(state, dhcp, PageRefusalCause::NotAnItem, values.of(dhcp.id));
        }
    };
    const auto writeAddresses = [&] {
        for (const WlanRow which : {WlanRow::Ip, WlanRow::Mask, WlanRow::Gateway}) {
            const PageRow& row = WlanRowDef(which);
            if (!due(which))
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
                AddSetKeyAddress(plan, state, row, octets, keyForMode(row, station, accessPoint));
            }
        }
    };
    if (station) {
        writeDhcp();
        if (dhcpOff)
            writeAddresses();
    } else if (accessPoint && dhcpOff) {
        writeDhcp();
        writeAddresses();
    }

    // 4. Name.
    const PageRow& name = WlanRowDef(WlanRow::Name);
    const QString ssid = values.of(name.id).trimmed();
    if (due(WlanRow::Name) && !ssid.isEmpty()) {
        const bool urlCoded = !has(state, FTNNo_wlan_WifiNameCode_2) && has(state, FTNNo_wlan_WifiNameCode_1);
        const TextCmdFault fault = CheckQuotedValue(ssid);
        if (urlCoded && fault != TextCmdFault::None && fault != TextCmdFault::NotInCodePage) {
            plan.Refuse(state, name, PageRefusalCause::NotSendable, TextCmdFaultText(fault));
        } else {
            const QString value = urlCoded ? urlCode(ssid, true) : ssid;
            if (text)
                AddSetVal(plan, state, name, value, false, true);
            else if (const std::uint16_t key = keyForMode(name, station, accessPoint))
                AddSetKeyText(plan, state, name, value, false, key);
        }
    }
    // 5. Password needed (access point).
    const PageRow& require = WlanRowDef(WlanRow::KeyRequire);
    if (accessPoint && has(state, FTNNo_wlan_key_require_1) && values.isVisible(require.id) &&
        due(WlanRow::KeyRequire)) {
        if (const auto v = TZumoVarLists::GetValueToWrite(values.of(require.id), state.List("WlanKeyRequireList")))
            AddDevice(plan, require, DeviceSetting::WlanKeyRequire, *v);
        else
            plan.Refuse(state, require, PageRefusalCause::NotAnItem, values.of(require.id));
    }
    // 6. Password: an empty one is never written.
    const PageRow& key = WlanRowDef(WlanRow::Key);
    const QString password = values.of(key.id);
    if (due(WlanRow::Key) && !password.isEmpty()) {
        if (text)
            AddSetVal(plan, state, key, password, false, true);
        else if (const std::uint16_t id = keyForMode(key, station, accessPoint))
            AddSetKeyText(plan, state, key, password, false, id);
    }
    // 7. The MAC address is never written.
    return plan;
}

void FillWlanLists(PageState& state, const TZumoVarLists& lists)
{
    const OptionListInputs in = lists.ListInputs();
    state.lists.insert(QStringLiteral("WlanSwitchList"), option_lists::WlanSwitchList(in));
    state.lists.insert(QStringLiteral("WlanModeList"), option_lists::WlanModeList(in));
    state.lists.insert(QStringLiteral("WlanDhcpList"), option_lists::WlanDhcpList(in));
    state.lists.insert(QStringLiteral("WlanKeyRequireList"), option_lists::WlanKeyRequireList(in));
    state.wlanModeStaValue = option_lists::WlanModeStaValue(in);
    state.wlanModeApValue = option_lists::WlanModeApValue(in);
    state.wlanModeStaCaption = option_lists::WlanModeStaCaption();
    state.wlanModeApCaption = option_lists::WlanModeApCaption();
    state.wlanDhcpOnCaption = option_lists::WlanDhcpOnCaption();
    state.wlanDhcpOffCaption = option_lists::WlanDhcpOffCaption();
    for (const char* combo : {"cmbWSwitch", "cmbWifiMode", "cmbWifiDhcp", "cmbWifiAP_PwdNeeded"}) {
        const char* list = QLatin1String(combo) == QLatin1String("cmbWSwitch")    ? "WlanSwitchList"
                           : QLatin1String(combo) == QLatin1String("cmbWifiMode") ? "WlanModeList"
                           : QLatin1String(combo) == QLatin1String("cmbWifiDhcp") ? "WlanDhcpList"
                                                                                   : "WlanKeyRequireList";
        state.items.insert(QLatin1String(combo), state.List(list).captions());
    }
}
