// WLAN page (tabWifi) without widgets: rows with their station and access-point parameters, reading, write plan and checks.
#include "mainwindow/pages/wlan_page.h"

#include "core/mdlGlobalFunc.h"
#include "platform/ansi_codec.h"
#include "printer/mdlConstVar.h"
#include "printer/mdlConst_Ftn.h"
#include "printer/mdlZumoVarLists.h"

namespace
{

// Reads the WLAN rows into a PageReadResult and plans their commands from the values on the page.
// The mode steers both directions: on the numbered path name, password and addresses have one
// parameter for station and another for access point, and keyForMode picks between them. Reading
// therefore fetches the mode before those rows, and planning takes it from the page. FillWlanLists
// must have run first, as it supplies the lists and the mode and DHCP values and captions that
// both directions compare with.
bool has(const PageState& state, const char* feature)
{
    return state.ctx.HasFeature(feature);
}

QString urlCode(const QString& text, bool encode)
{
    // The error text stays here; callers get only the converted string.
    QString error;
    if (GlobalFunc != nullptr)
        return encode ? GlobalFunc->UrlEncodeUtf8(text, error) : GlobalFunc->UrlDecodeUtf8(text, error);
    const TGlobalFunc func;
    return encode ? func.UrlEncodeUtf8(text, error) : func.UrlDecodeUtf8(text, error);
}

// The station or access-point parameter of a row for a mode value or caption; 0 for any other mode.
std::uint16_t keyForMode(const PageRow& row, bool station, bool accessPoint)
{
    // Station is asked first. With neither flag set the result is 0, which the callers take as
    // having no parameter for this mode.
    return station ? row.key : accessPoint ? row.apKey : 0;
}

} // namespace

PageReadResult ReadWlanPage(const PageState& state, ParamReader& reader, std::atomic<std::int32_t>* itemsDone)
{
    // CountItem runs nine times on this page, and a tenth time when the switch row is read. A
    // model without WLAN leaves at once with this empty result and counts nothing.
    PageReadResult result;
    if (has(state, FTNNo_Port_WifiType1__N))
        return result;
    const bool numbered = state.Numbered();
    const bool keyOnly = state.ctx.KeyOnlyModel();

    // 1. Switch.
    if (state.wlanSwitchShown || keyOnly) {
        CountItem(result, itemsDone);
        ReadDeviceRow(result, state, reader, WlanRowDef(WlanRow::Switch), DeviceSetting::WlanSwitch,
                      "WlanSwitchList", true);
    }

    // 2. Mode: the value as received decides the parameters of the rows below.
    CountItem(result, itemsDone);
    // Stays empty unless the reply has a caption in the mode list, so an unknown mode is treated
    // below like one that was not received.
    QString modeRead;
    {
        const PageRow& row = WlanRowDef(WlanRow::Mode);
        const std::optional<QString> value = ReadByteOrWord(reader, row, numbered);
        const std::optional<QString> caption =
            value ? TZumoVarLists::GetValueByName(*value, state.List("WlanModeList"), TConstVar::MatchIgnoreCase)
                  : std::nullopt;
        result.ShowOrFail(state, row, caption);
        // The raw value is kept, not the caption, because it is compared with wlanModeStaValue and
        // wlanModeApValue below.
        if (caption)
            modeRead = *value;
    }
    // The test for empty keeps a mode that was not read from matching a station value that is
    // itself empty. Case is ignored, as in the list lookup above.
    const bool station = !modeRead.isEmpty() && modeRead.compare(state.wlanModeStaValue, Qt::CaseInsensitive) == 0;
    const bool accessPoint = !modeRead.isEmpty() && modeRead.compare(state.wlanModeApValue, Qt::CaseInsensitive) == 0;

    // 3. and 4. Name and key.
    for (const WlanRow which : {WlanRow::Name, WlanRow::Key}) {
        CountItem(result, itemsDone);
        const PageRow& row = WlanRowDef(which);
        std::optional<QString> value;
        if (numbered) {
            // If the mode could not be read, both flags are false and the key is 0. Name and
            // password are then given an empty value instead of failing a second time for the same
            // cause.
            const std::uint16_t key = keyForMode(row, station, accessPoint);
            if (key == 0)
                value = QString(); // another mode: nothing to read, an empty value
            else
                value = reader.getKeyText(key, 32);
        } else if (which == WlanRow::Name && has(state, FTNNo_wlan_WifiNameCode_2)) {
            // This branch comes before the ordinary text read, so WifiNameCode_2 wins over
            // WifiNameCode_1. It needs the undecoded bytes, which are in the system code page.
            QByteArray raw;
            if (reader.getValRaw(row.word, raw).received())
                value = platform::AnsiCodec::system().decode(raw).trimmed();
        } else if (const TextReply reply = reader.getVal(row.word); reply.received()) {
            value = ReplyText(reply);
            // Only the name is URL-decoded. A password containing "%41" has to stay as it is and
            // must not turn into "A".
            if (which == WlanRow::Name && has(state, FTNNo_wlan_WifiNameCode_1))
                value = urlCode(*value, false);
        }
        result.ShowOrFail(state, row, value);
    }

    // 5. DHCP: a word is matched in small letters (a number has none).
    CountItem(result, itemsDone);
    {
        const PageRow& row = WlanRowDef(WlanRow::Dhcp);
        const std::optional<QString> value = ReadByteOrWord(reader, row, numbered);
        const std::optional<QString> caption =
            value ? TZumoVarLists::GetValueByName(value->toLower(), state.List("WlanDhcpList")) : std::nullopt;
        result.ShowOrFail(state, row, caption);
        // Queued only when a caption was found, so a failed DHCP read does not trigger the change
        // step.
        if (caption)
            result.actions << QStringLiteral("cmbWifiDhcpChange");
    }

    // 6. to 8. Addresses.
    const bool addressText =
        state.ctx.generation != 1 && !state.ctx.ModelIn(",U570,") && (state.ctx.altCmdSet != 1 || keyOnly);
    // A generation 2 printer with altCmdSet 1 reads these rows by parameter unless it is key-only,
    // in which case it reads by text. U570 and generation 1 use parameters in any case.
    for (const WlanRow which : {WlanRow::Ip, WlanRow::Mask, WlanRow::Gateway}) {
        CountItem(result, itemsDone);
        const PageRow& row = WlanRowDef(which);
        std::optional<QString> dotted;
        if (addressText) {
            // Key-only models need the other text request, getVal2, for the same word.
            const TextReply reply = keyOnly ? reader.getVal2(row.word) : reader.getVal(row.word);
            if (reply.received())
                dotted = ReplyText(reply);
        } else {
            const std::uint16_t key = keyForMode(row, station, accessPoint);
            if (key == 0) {
                result.ShowParts(row, {}); // another mode: read as empty
                continue;
            }
            dotted = ReadKeyAddress(state, reader, key);
        }
        // An address that was not received arrives here without a value, so ShowAddress handles
        // both outcomes.
        ShowAddress(result, state, row, dotted);
    }

    // 9. MAC address (never written).
    CountItem(result, itemsDone);
    // The item was counted before this test, so the progress stays the same for models that have
    // no MAC row.
    if (!has(state, FTNNo_WifiMacAddr_SupportStyle__02_IsN)) {
        const PageRow& row = WlanRowDef(WlanRow::Mac);
        std::optional<QString> text;
        // Set only on the getkey path. An empty text from the other two paths still goes to
        // ShowMac and is judged there.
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
            // Missing bytes become an empty text rather than no value; together with mayBeEmpty
            // this clears the edits below.
            text = bytes ? DecodeKeyMac(*bytes) : QString();
        }
        if (mayBeEmpty && text && text->isEmpty())
            result.ShowParts(row, {});
        else
            ShowMac(result, state, row, text);
    }

    // 10. Password needed (access point).
    CountItem(result, itemsDone);
    // As with the MAC address, the item counts even when the row is not read.
    if (has(state, FTNNo_wlan_key_require_1) || keyOnly) {
        ReadDeviceRow(result, state, reader, WlanRowDef(WlanRow::KeyRequire), DeviceSetting::WlanKeyRequire,
                      "WlanKeyRequireList", false);
    }
    return result;
}

PageWritePlan PlanWlanWrite(const PageState& state, const PageValues& values)
{
    PageWritePlan plan;
    if (has(state, FTNNo_Port_WifiType1__N))
        return plan;
    const bool text = !state.Numbered();
    // Unlike its Bluetooth counterpart this asks only the plan; conditions on the model or the
    // mode stand at each use below.
    const auto due = [&](WlanRow which) { return plan.Due(state, values, WlanRowDef(which)); };

    // 1. Switch.
    if (state.wlanSwitchShown && values.isVisible("cmbWSwitch") && due(WlanRow::Switch)) {
        const PageRow& row = WlanRowDef(WlanRow::Switch);
        if (const auto v = ListValueToWrite(plan, state, values, row, "WlanSwitchList"))
            AddDevice(plan, row, DeviceSetting::WlanSwitch, *v);
    }
    // 2. Mode.
    const PageRow& mode = WlanRowDef(WlanRow::Mode);
    // The mode is planned first, so its command precedes those for the parameters that belong to
    // it.
    if (due(WlanRow::Mode))
        AddListRow(plan, state, values, mode, "WlanModeList", text);
    // The mode the page shows; its parameters are the ones written below. A mode that was not read (or
    // chosen) picks no parameter.
    const QString modeCaption = values.isValid(mode) ? values.of(mode.id) : QString();
    // The page holds captions, so captions are compared here, whereas reading compares the
    // received values.
    const bool station = !modeCaption.isEmpty() && modeCaption == state.wlanModeStaCaption;
    const bool accessPoint = !modeCaption.isEmpty() && modeCaption == state.wlanModeApCaption;

    // 3. DHCP and addresses.
    const PageRow& dhcp = WlanRowDef(WlanRow::Dhcp);
    // True only for a DHCP row that is valid and shows the off caption. An unread row is not taken
    // as off, so no fixed addresses are sent on a guess.
    const bool dhcpOff = values.isValid(dhcp) && values.of(dhcp.id) == state.wlanDhcpOffCaption;
    const auto writeDhcp = [&] {
        if (due(WlanRow::Dhcp))
            AddListRow(plan, state, values, dhcp, "WlanDhcpList", text);
    };
    const auto writeAddresses = [&] {
        for (const WlanRow which : {WlanRow::Ip, WlanRow::Mask, WlanRow::Gateway}) {
            const PageRow& row = WlanRowDef(which);
            // The key passed along follows the mode on the page: a station row takes key, an
            // access point row takes apKey.
            if (due(which))
                AddAddressRow(plan, state, values, row, text, keyForMode(row, station, accessPoint));
        }
    };
    // Rows due that a mode or DHCP not read leaves unsent are named by the write's result.
    const auto notSent = [&](std::initializer_list<WlanRow> rows) {
        for (const WlanRow which : rows) {
            if (due(which))
                plan.SkipNotRead(state, WlanRowDef(which));
        }
    };
    // A station always gets its DHCP row if due, and before the addresses. With DHCP off the
    // addresses follow, with DHCP on they are left out, and with DHCP unread they are reported as
    // not sent.
    if (station) {
        writeDhcp();
        if (dhcpOff)
            writeAddresses();
        else if (!values.isValid(dhcp))
            notSent({WlanRow::Ip, WlanRow::Mask, WlanRow::Gateway});
    } else if (accessPoint && dhcpOff) {
        // For an access point the DHCP row itself depends on the off setting too, unlike for a
        // station.
        writeDhcp();
        writeAddresses();
    } else if (!values.isValid(mode)) {
        notSent({WlanRow::Dhcp, WlanRow::Ip, WlanRow::Mask, WlanRow::Gateway});
    }

    // 4. Name.
    const PageRow& name = WlanRowDef(WlanRow::Name);
    const QString ssid = values.of(name.id).trimmed();
    // Kept in a variable because the empty and the filled name are handled in separate steps.
    const bool nameDue = due(WlanRow::Name);
    if (nameDue && ssid.isEmpty())
        plan.SkipEmpty(state, name);
    if (nameDue && !ssid.isEmpty()) {
        // The order of precedence matches reading: WifiNameCode_2 rules out URL encoding even if
        // the model has both features.
        const bool urlCoded = !has(state, FTNNo_wlan_WifiNameCode_2) && has(state, FTNNo_wlan_WifiNameCode_1);
        const TextCmdFault fault = CheckQuotedValue(ssid);
        // A name outside the code page is acceptable when encoded, since URL encoding gives plain
        // ASCII. Other faults refuse it, and they are looked for in the name before it is encoded.
        if (urlCoded && fault != TextCmdFault::None && fault != TextCmdFault::NotInCodePage) {
            plan.Refuse(state, name, PageRefusalCause::NotSendable, TextCmdFaultText(fault));
        } else {
            const QString value = urlCoded ? urlCode(ssid, true) : ssid;
            // The text path needs no mode. By number the mode must give a parameter; an unread
            // mode is reported, while a valid one that is neither station nor access point plans
            // nothing.
            if (text)
                AddSetVal(plan, state, name, value, false, true);
            else if (const std::uint16_t key = keyForMode(name, station, accessPoint))
                AddSetKeyText(plan, state, name, value, false, key);
            else if (!values.isValid(mode))
                plan.SkipNotRead(state, name); // the mode decides the key
        }
    }
    // 5. Password needed (access point).
    const PageRow& require = WlanRowDef(WlanRow::KeyRequire);
    // This setting belongs to access points, so it is planned only if the page shows that mode,
    // including one just chosen and not yet written.
    if (accessPoint && has(state, FTNNo_wlan_key_require_1) && values.isVisible(require.id) &&
        due(WlanRow::KeyRequire)) {
        if (const auto v = ListValueToWrite(plan, state, values, require, "WlanKeyRequireList"))
            AddDevice(plan, require, DeviceSetting::WlanKeyRequire, *v);
    }
    // 6. Password: an empty one is never written.
    const PageRow& key = WlanRowDef(WlanRow::Key);
    // Taken as typed, without the trimming the name gets, because blanks can be part of a
    // password.
    const QString password = values.of(key.id);
    const bool keyDue = due(WlanRow::Key);
    if (keyDue && password.isEmpty())
        plan.SkipEmpty(state, key);
    if (keyDue && !password.isEmpty()) {
        // Follows the same three steps as the name: by text directly, by number with the parameter
        // of the mode, otherwise reported if the mode was not read.
        if (text)
            AddSetVal(plan, state, key, password, false, true);
        else if (const std::uint16_t id = keyForMode(key, station, accessPoint))
            AddSetKeyText(plan, state, key, password, false, id);
        else if (!values.isValid(mode))
            plan.SkipNotRead(state, key); // the mode decides the key
    }
    // 7. The MAC address is never written.
    return plan;
}

void FillWlanLists(PageState& state, const TZumoVarLists& lists)
{
    // One set of inputs feeds the lists and the mode values, so both describe the same model.
    const OptionListInputs in = lists.ListInputs();
    AddPageLists(state, {{.name = "WlanSwitchList", .list = option_lists::WlanSwitchList(in), .combo = "cmbWSwitch"},
                         {.name = "WlanModeList", .list = option_lists::WlanModeList(in), .combo = "cmbWifiMode"},
                         {.name = "WlanDhcpList", .list = option_lists::WlanDhcpList(in), .combo = "cmbWifiDhcp"},
                         {.name = "WlanKeyRequireList", .list = option_lists::WlanKeyRequireList(in),
                          .combo = "cmbWifiAP_PwdNeeded"}});
    // The values serve ReadWlanPage, which compares replies; the captions serve PlanWlanWrite,
    // which compares what the page shows. Left unset, neither mode would be recognised and the
    // numbered rows would find no parameter.
    state.wlanModeStaValue = option_lists::WlanModeStaValue(in);
    state.wlanModeApValue = option_lists::WlanModeApValue(in);
    state.wlanModeStaCaption = option_lists::WlanModeStaCaption();
    state.wlanModeApCaption = option_lists::WlanModeApCaption();
    state.wlanDhcpOnCaption = option_lists::WlanDhcpOnCaption();
    state.wlanDhcpOffCaption = option_lists::WlanDhcpOffCaption();
}
