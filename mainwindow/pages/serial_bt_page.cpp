// Serial (tabRS232) and Bluetooth (tabBT) pages without widgets: rows, reading, write plan and checks.
#include "mainwindow/pages/serial_bt_page.h"

#include "core/mdlGlobalFunc.h"
#include "platform/ansi_codec.h"
#include "printer/mdlConst_Ftn.h"
#include "printer/mdlZumoVarLists.h"

namespace
{

// Moves the serial and Bluetooth rows between printer and page without touching a widget.
// FillCommBtLists has to run first, because reading and planning both look up combo items and
// option lists in the PageState. ReadCommPage and ReadBtPage choose the text or the numbered path,
// turn each reply into a caption or text and collect it, or a failure, in a PageReadResult.
// PlanCommWrite and PlanBtWrite go the other way, from the values on the page to commands gathered
// in a PageWritePlan. A row that fails or is refused does not stop the rows after it.
QString latin(const char* text)
{
    return QLatin1String(text);
}

bool has(const PageState& state, const char* feature)
{
    return state.ctx.HasFeature(feature);
}

// Rows 1 to 3 of the serial page go by number exactly on generation 1; rows 4 and 5 also for KeyOnlyModels.
ParamPath commReadPath(const PageState& state, CommRow row)
{
    // The key-only test counts only for these two rows; the three before them look at the
    // generation alone. On generation 2 without a key-only model all five rows are therefore read
    // by text.
    if (row == CommRow::FlowControl || row == CommRow::StopBits)
        return state.ctx.generation != 1 && !state.ctx.KeyOnlyModel() ? ParamPath::Text : ParamPath::Numbered;
    return state.ctx.generation == 1 ? ParamPath::Numbered : ParamPath::Text;
}

// The decimal text of a numbered reply for the row's type.
std::optional<QString> keyNumberText(ParamReader& reader, const PageRow& row)
{
    const std::optional<std::uint32_t> n = reader.getKeyNumber(row.key, row.keyType);
    if (!n)
        return std::nullopt;
    // A byte row keeps only the low eight bits, so a reply of 0x0108 becomes "8". The baud rate is
    // a Dword row, since 115200 would not survive that mask.
    if (row.keyType == KeyTypeByte)
        return QString::number(*n & 0xFFu);
    return QString::number(*n);
}

QString urlEncode(const QString& text)
{
    // The error text is dropped here, so callers see nothing but the returned string.
    QString error;
    // The shared object is used when it exists; otherwise a temporary one does the work, so the
    // page also runs where GlobalFunc was never set.
    if (GlobalFunc != nullptr)
        return GlobalFunc->UrlEncodeUtf8(text, error);
    const TGlobalFunc func;
    return func.UrlEncodeUtf8(text, error);
}

QString urlDecode(const QString& text)
{
    QString error;
    if (GlobalFunc != nullptr)
        return GlobalFunc->UrlDecodeUtf8(text, error);
    const TGlobalFunc func;
    return func.UrlDecodeUtf8(text, error);
}

} // namespace

// ---- Serial page ----

QStringList BaudRateItems()
{
    return {QStringLiteral("9600"), QStringLiteral("19200"), QStringLiteral("38400"), QStringLiteral("57600"),
            QStringLiteral("115200")};
}

QStringList DataBitsItems()
{
    return {QStringLiteral("7"), QStringLiteral("8")};
}

QStringList ParityItems(const RowContext& ctx, const OptionList& parityList)
{
    // Numbered printers take the list's order, whose positions the files store; the others keep the
    // window's own items.
    if (ctx.generation == 1 || ctx.KeyOnlyModel())
        return parityList.captions();
    // Position 1 is "Odd" here, while the parity list has "Even" there according to the header. A
    // stored position therefore must not be carried from one kind of printer to the other.
    return {QStringLiteral("None"), QStringLiteral("Odd"), QStringLiteral("Even")};
}

QStringList FlowControlItems(const RowContext& ctx, const OptionList& flowControlList)
{
    if (ctx.generation == 1 || ctx.KeyOnlyModel())
        return flowControlList.captions();
    QStringList items{QStringLiteral("RTS/CTS"), QStringLiteral("XON/XOFF")};
    // "NONE" is appended last so that the two items before it keep positions 0 and 1 whether or
    // not the model has the feature.
    if (ctx.HasFeature(FTNNo_FlowControl_ValuesType1))
        items << QStringLiteral("NONE");
    return items;
}

QStringList StopBitsItems(const RowContext& ctx, const OptionList& stopBitsList)
{
    // This is the exact opposite of the condition in ParityItems and FlowControlItems: the list's
    // captions are used for generation 1 or a key-only model, the fixed items for the rest.
    if (ctx.generation != 1 && !ctx.KeyOnlyModel())
        return {QStringLiteral("1"), QStringLiteral("2")};
    return stopBitsList.captions();
}

PageReadResult ReadCommPage(const PageState& state, ParamReader& reader, std::atomic<std::int32_t>* itemsDone)
{
    // The early return below hands back this empty result: no row is shown, failed or counted.
    PageReadResult result;
    // The reading order calls this page only for the printers that have it.
    if (has(state, FTNNo_Port_ComType1__N) || has(state, FTNNo_GetPara_Comm_SupportStyle__02_IsN) ||
        state.ctx.KeyOnlyModel())
        return result;
    for (int i = 0; i < kCommRowCount; ++i) {
        const auto which = CommRow(i);
        const PageRow& row = kCommRows[std::size_t(i)];
        // The test stands before CountItem, so a hidden stop bits row does not count as progress
        // either.
        if (which == CommRow::StopBits && state.modelInHideList)
            continue;
        // Counted before the request goes out, so the progress also moves on for rows that fail.
        CountItem(result, itemsDone);
        const ParamPath path = commReadPath(state, which);
        std::optional<QString> value;
        if (path == ParamPath::Text) {
            const TextReply reply = reader.getVal(row.word);
            if (reply.received())
                value = ReplyText(reply);
        } else {
            value = keyNumberText(reader, row);
        }
        // No value means the reply did not arrive or held no number. The row is marked as failed
        // and the loop goes on with the next one.
        if (!value) {
            result.Fail(state, row);
            continue;
        }
        // The caption to select: the item itself on the text path and for baud rate and data bits, the
        // list's caption of the number otherwise. A value that is no item fails the row.
        std::optional<QString> caption;
        // These are the items FillCommBtLists stored under the row's id; the caption chosen below
        // has to be one of them.
        const QStringList items = state.ItemsOf(row.id);
        // Here the value already reads like the item: a numbered reply of 115200 becomes "115200"
        // and is matched directly. Parity, flow control and stop bits arrive by number as a list
        // value and need the lookup in the other branch.
        if (path == ParamPath::Text || which == CommRow::BaudRate || which == CommRow::DataBits) {
            caption = ItemMatching(items, *value);
        } else {
            const char* list = which == CommRow::Parity        ? "ParityList"
                               : which == CommRow::FlowControl ? "FlowControlList"
                                                               : "StopBitsList";
            caption = TZumoVarLists::GetValueByName(*value, state.List(list));
            // The list may know a caption that the combo does not offer. Clearing it makes
            // ShowOrFail report the row instead of selecting something that is not there.
            if (caption && !items.contains(*caption))
                caption.reset();
        }
        result.ShowOrFail(state, row, caption);
    }
    return result;
}

PageWritePlan PlanCommWrite(const PageState& state, const PageValues& values)
{
    PageWritePlan plan;
    if (has(state, FTNNo_GetPara_Comm_SupportStyle__02_IsN) || state.ctx.KeyOnlyModel() ||
        has(state, FTNNo_Port_ComType1__N))
        return plan;
    const bool text = !state.Numbered();
    const bool dataBits = has(state, FTNNo_DataBits);
    for (int i = 0; i < kCommRowCount; ++i) {
        const auto which = CommRow(i);
        const PageRow& row = kCommRows[std::size_t(i)];
        // Leaving the loop relies on BaudRate being the first CommRow: without the data bits
        // feature the baud rate is planned and the four rows after it are not. Reordering the enum
        // would change what is written.
        if (which != CommRow::BaudRate && !dataBits)
            break;
        if (!plan.Due(state, values, row))
            continue;
        const QString item = values.of(row.id);
        // Checked before either path, so a text that the combo does not offer is refused and never
        // becomes a command.
        if (!state.ItemsOf(row.id).contains(item)) {
            plan.Refuse(state, row, PageRefusalCause::NotAnItem, item);
            continue;
        }
        const bool rowText = text && !(which == CommRow::FlowControl && state.ctx.KeyOnlyModel());
        // The text path passes the item itself on. Only the numbered path below has to translate
        // captions into list values.
        if (rowText) {
            AddSetVal(plan, state, row, item, true);
            continue;
        }
        switch (which) {
        case CommRow::BaudRate:
        case CommRow::DataBits:
            // The items of these two combos are plain digits, so they serve as the number without
            // a list, for example "57600" or "8".
            AddSetKeyNumber(plan, state, row, item);
            break;
        // GetValueToWrite reverses the lookup made in reading, from caption to value. A parity
        // caption without a value is refused and so shows up in the plan, unlike the two rows
        // below.
        case CommRow::Parity: {
            const std::optional<QString> v = TZumoVarLists::GetValueToWrite(item, state.List("ParityList"));
            if (!v)
                plan.Refuse(state, row, PageRefusalCause::NotAnItem, item);
            else
                AddSetKeyNumber(plan, state, row, *v);
            break;
        }
        case CommRow::FlowControl:
        case CommRow::StopBits: {
            const char* list = which == CommRow::FlowControl ? "FlowControlList" : "StopBitsList";
            // A caption the list lacks skips the row, as the list lookup does.
            if (const std::optional<QString> v = TZumoVarLists::GetValueToWrite(item, state.List(list)))
                AddSetKeyNumber(plan, state, row, *v);
            break;
        }
        }
    }
    return plan;
}

// ---- Bluetooth page ----

bool BtRowApplies(const PageState& state, BtRow row)
{
    // A key-only model has all five rows, whatever its features say. Reading and planning both ask
    // this function, which keeps the two in step.
    const bool keyOnly = state.ctx.KeyOnlyModel();
    switch (row) {
    case BtRow::Switch: return state.btSwitchShown || keyOnly;
    case BtRow::Name: return has(state, FTNNo_Bluetooth_0_Name) || keyOnly;
    case BtRow::SimplePairing: return has(state, FTNNo_BtSimplePairing_SupportStyle__01_IsY) || keyOnly;
    case BtRow::Pin: return has(state, FTNNo_Bluetooth_0_Pwd) || keyOnly;
    case BtRow::Mac: return has(state, FTNNo_Bluetooth_0_Mac) || keyOnly;
    }
    // Reached only by a number that is none of the enumerators; such a row does not apply.
    return false;
}

PageReadResult ReadBtPage(const PageState& state, ParamReader& reader, std::atomic<std::int32_t>* itemsDone)
{
    // Switch and simple pairing are counted even when they do not apply, the other rows only when
    // they do. A model with nothing but the PIN row thus counts three items.
    PageReadResult result;
    const bool numbered = state.Numbered();

    // 1. Switch (counted in any case).
    CountItem(result, itemsDone);
    if (BtRowApplies(state, BtRow::Switch)) {
        ReadDeviceRow(result, state, reader, BtRowDef(BtRow::Switch), DeviceSetting::BtSwitch, "BtSwitchList",
                      false);
    }

    // 2. Name.
    if (BtRowApplies(state, BtRow::Name)) {
        CountItem(result, itemsDone);
        const PageRow& row = BtRowDef(BtRow::Name);
        std::optional<QString> name;
        if (numbered) {
            name = reader.getKeyText(row.key, 32);
        } else {
            QByteArray raw;
            // Yields the reply and its undecoded bytes in one request; which of them is used
            // depends on the name code below.
            const TextReply reply = reader.getValRaw(row.word, raw);
            if (reply.received()) {
                // NameCode1 is asked first and wins if a model has both features.
                if (has(state, FTNNo_Bluetooth_0_NameCode1)) {
                    // The decoded name makes a round trip through the system code page, so the
                    // page shows it with the characters that code page can hold.
                    const platform::AnsiCodec& codec = platform::AnsiCodec::system();
                    name = codec.decode(codec.encodeLossy(urlDecode(ReplyText(reply))));
                } else if (has(state, FTNNo_Bluetooth_0_NameCode2)) {
                    // These bytes are already in the system code page, so they are decoded
                    // directly instead of going through ReplyText.
                    name = platform::AnsiCodec::system().decode(raw).trimmed();
                } else {
                    name = ReplyText(reply);
                }
            }
        }
        result.ShowOrFail(state, row, name);
    }

    // 3. Simple pairing (counted in any case).
    CountItem(result, itemsDone);
    if (BtRowApplies(state, BtRow::SimplePairing)) {
        const PageRow& row = BtRowDef(BtRow::SimplePairing);
        // There are three outcomes: no value fails the row, an empty one leaves it untouched, and
        // any other must have a caption in the list or the row fails as well.
        const std::optional<QString> value = reader.getDevice(DeviceSetting::BtSimplePairing);
        if (!value) {
            result.Fail(state, row);
        } else if (!value->isEmpty()) {
            // The text path has no simple-pairing word: an empty value reads nothing.
            if (const auto caption = TZumoVarLists::GetValueByName(*value, state.List("BtSimplePairingList")))
                result.Show(row, *caption);
            else
                result.Fail(state, row);
        }
    }

    // 4. PIN.
    if (BtRowApplies(state, BtRow::Pin)) {
        CountItem(result, itemsDone);
        const PageRow& row = BtRowDef(BtRow::Pin);
        if (numbered) {
            // An empty PIN is shown as empty; this row does not fail on the numbered path.
            result.Show(row, reader.getKeyText(row.key, 32).value_or(QString()));
        } else {
            // Unlike the numbered path above, a PIN that is not received by text counts as a
            // failure.
            const TextReply reply = reader.getVal(row.word);
            if (reply.received())
                result.Show(row, ReplyText(reply));
            else
                result.Fail(state, row);
        }
    }

    // 5. MAC address: six two-digit hexadecimal parts, anything else fails the row.
    if (BtRowApplies(state, BtRow::Mac)) {
        CountItem(result, itemsDone);
        const PageRow& row = BtRowDef(BtRow::Mac);
        ShowMac(result, state, row, ReadMacText(reader, row, numbered));
    }
    return result;
}

PageWritePlan PlanBtWrite(const PageState& state, const PageValues& values)
{
    PageWritePlan plan;
    const bool text = !state.Numbered();
    // The model's condition comes first, so plan.Due is not asked about a row the model does not
    // have.
    const auto due = [&](BtRow which) {
        const PageRow& row = BtRowDef(which);
        return BtRowApplies(state, which) && plan.Due(state, values, row);
    };

    if (values.isVisible("cmbBtSwitch") && due(BtRow::Switch)) {
        const PageRow& row = BtRowDef(BtRow::Switch);
        if (const auto v = ListValueToWrite(plan, state, values, row, "BtSwitchList"))
            AddDevice(plan, row, DeviceSetting::BtSwitch, *v);
    }
    if (due(BtRow::Name)) {
        const PageRow& row = BtRowDef(BtRow::Name);
        // A name of blanks only becomes empty here and is skipped, while " Shop " is written as
        // "Shop".
        const QString name = values.of(row.id).trimmed();
        if (name.isEmpty()) {
            plan.SkipEmpty(state, row);
        } else {
            if (text) {
                // The printer takes the name in its code page; the UTF-8 form travels URL-encoded.
                const QString value = has(state, FTNNo_Bluetooth_0_NameCode1) ? urlEncode(name) : name;
                // The check looks at the name as typed, because encoding would hide the characters
                // it replaces. NotInCodePage is let through, since the URL-encoded form is plain
                // ASCII and does not depend on the code page.
                if (has(state, FTNNo_Bluetooth_0_NameCode1) && CheckQuotedValue(name) != TextCmdFault::None &&
                    CheckQuotedValue(name) != TextCmdFault::NotInCodePage)
                    plan.Refuse(state, row, PageRefusalCause::NotSendable, TextCmdFaultText(CheckQuotedValue(name)));
                else
                    AddSetVal(plan, state, row, value, false, true);
            } else {
                AddSetKeyText(plan, state, row, name, false);
            }
        }
    }
    if (due(BtRow::SimplePairing)) {
        const PageRow& row = BtRowDef(BtRow::SimplePairing);
        if (const auto v = ListValueToWrite(plan, state, values, row, "BtSimplePairingList"))
            AddDevice(plan, row, DeviceSetting::BtSimplePairing, *v);
    }
    if (due(BtRow::Pin)) {
        const PageRow& row = BtRowDef(BtRow::Pin);
        // Not trimmed, unlike the name: blanks are part of the PIN, and one made of blanks does
        // not count as empty.
        const QString pin = values.of(row.id);
        // An empty PIN is never written: it would clear the printer's PIN.
        if (pin.isEmpty()) {
            plan.SkipEmpty(state, row);
        } else {
            if (text)
                AddSetVal(plan, state, row, pin, false, true);
            else
                AddSetKeyText(plan, state, row, pin, false);
        }
    }
    // The MAC address is never written.
    return plan;
}

void FillCommBtLists(PageState& state, const TZumoVarLists& lists)
{
    // The serial combos offer their own items, not the lists' captions.
    AddPageLists(state, {{.name = "ParityList", .list = FilledList(lists, &TZumoVarLists::FillParityList)},
                         {.name = "FlowControlList", .list = FilledList(lists, &TZumoVarLists::FillFlowControlList)},
                         {.name = "StopBitsList", .list = FilledList(lists, &TZumoVarLists::FillStopBitsList)},
                         {.name = "BtSwitchList", .list = FilledList(lists, &TZumoVarLists::FillBtSwitchList),
                          .combo = "cmbBtSwitch"},
                         {.name = "BtSimplePairingList",
                          .list = FilledList(lists, &TZumoVarLists::FillBtSimplePairingList),
                          .combo = "cmbBtSimplePairing"}});

    // The keys must equal the row ids in kCommRows, because ReadCommPage and PlanCommWrite ask for
    // the items by row.id.
    state.items.insert(latin("cbbBaudRate"), BaudRateItems());
    state.items.insert(latin("cbbDataBits"), DataBitsItems());
    // This call and the two after it fetch their list from the state, so AddPageLists has to come
    // before them.
    state.items.insert(latin("cbbParity"), ParityItems(state.ctx, state.List("ParityList")));
    state.items.insert(latin("cmbFlowControl"), FlowControlItems(state.ctx, state.List("FlowControlList")));
    state.items.insert(latin("cbbStopBits"), StopBitsItems(state.ctx, state.List("StopBitsList")));
}
