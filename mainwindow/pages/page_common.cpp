// Shared machinery of the settings pages after the basic one: rows, shown values, read results, write steps and refusals.
#include "mainwindow/pages/page_common.h"

#include "core/mdlFunction.h"
#include "core/text_provider.h"
#include "core/mdlConstLangVar.h"
#include "printer/PrinterCMD.h"
#include "printer/PrinterNumKey_CMD_Key.h"
#include "printer/mdlConstVar.h"
#include "printer/mdlDevPrt.h"
#include "printer/mdlZumoVar.h"

#include <QLoggingCategory>
#include <QRegularExpression>

namespace
{

// Provides the parts from which the settings pages build their reading and writing. When reading,
// the Read helpers fetch a value by key or command word, the parsers check it, and PageReadResult
// files the row as shown or failed. When writing, the Add helpers check a value and append either
// a step or a refusal to a PageWritePlan, and SendPageSteps later carries out the steps in order.
// Because checks happen while planning, a caller can look at all refusals before anything reaches
// the printer.
Q_LOGGING_CATEGORY(lcPages, "pu.mainwindow.pages")

QByteArray bytesOf(std::string_view text)
{
    // The size is passed along because a string_view need not end in a null byte.
    return QByteArray(text.data(), qsizetype(text.size()));
}

const OptionList& emptyList()
{
    // List() returns a reference, so the empty answer needs an object that lives on after the
    // call.
    static const OptionList list;
    return list;
}

} // namespace

// ---- Rows ----

QString PageRow::idText() const
{
    return Latin1Text(id);
}

QStringList PageRow::controls() const
{
    // A row of one part is its own control; txtIP with four parts gives txtIP1 to txtIP4, counted
    // from 1.
    if (parts <= 1)
        return {idText()};
    QStringList names;
    for (int i = 1; i <= parts; ++i)
        names << idText() + QString::number(i);
    return names;
}

// ---- Values ----

QString PageValues::of(std::string_view control) const
{
    // An unknown control gives an empty string, the same as an empty edit.
    return text.value(Latin1Text(control));
}

QStringList PageValues::partsOf(const PageRow& row) const
{
    // One entry per edit in order, with an empty string for a missing one, so the length always
    // matches the row's controls.
    QStringList out;
    for (const QString& name : row.controls())
        out << text.value(name);
    return out;
}

bool PageValues::isTicked(const PageRow& row) const
{
    // A row without a flag, such as the DPL user codes, has no box to tick and counts as ticked.
    return row.flag.empty() || ticked.contains(Latin1Text(row.flag));
}

bool PageValues::isVisible(std::string_view control) const
{
    return visible.contains(Latin1Text(control));
}

QString PageState::CaptionOf(const PageRow& row) const
{
    const QString caption = captions.value(row.idText());
    // Falls back to the label's control name, so messages still name the row when its caption is
    // missing or empty.
    return caption.isEmpty() ? Latin1Text(row.label) : caption;
}

const OptionList& PageState::List(const char* name) const
{
    // The reference points into the state or to the shared empty list. Don't hold it while lists
    // are being added, since an insert can move the entries.
    const auto it = lists.constFind(QLatin1String(name));
    return it == lists.constEnd() ? emptyList() : *it;
}

QStringList PageState::ItemsOf(std::string_view control) const
{
    return items.value(Latin1Text(control));
}

void LoadPageCaptions(PageState& state, const PageRow* rows, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        state.captions.insert(rows[i].idText(), core::langText(Latin1Text(rows[i].captionKey)));
}

void AddPageLists(PageState& state, std::initializer_list<PageList> lists)
{
    for (const PageList& l : lists) {
        state.lists.insert(Latin1Text(l.name), l.list);
        // A list without a combo can be reached through List() only; otherwise its captions and
        // values are also filed under the combo's name.
        if (!l.combo.empty()) {
            state.items.insert(Latin1Text(l.combo), l.list.captions());
            state.values.insert(Latin1Text(l.combo), l.list.values());
        }
    }
}

// Lets a filler that writes into an argument be used where a returned list is needed, as in the
// entries for AddPageLists.
OptionList FilledList(const TZumoVarLists& lists, void (TZumoVarLists::*fill)(OptionList&) const)
{
    OptionList list;
    (lists.*fill)(list);
    return list;
}

// ---- Reading ----

void PageReadResult::Fail(const PageState& state, const PageRow& row)
{
    // Nothing here sets ok back to true: one failed row marks the whole page, even if that row is
    // shown later.
    ok = false;
    failed.insert(row.idText());
    // A row is never in read and failed at once, and its old values go too, so that a failed row
    // does not show what an earlier step put there.
    read.remove(row.idText());
    for (const QString& control : row.controls())
        shown.remove(control);
    failedLines += FailureLine(state.CaptionOf(row), state.readErrorText);
}

// Files the value under the row's id, which is the control's name only for a row of one part; rows
// of several edits need ShowParts.
void PageReadResult::Show(const PageRow& row, const QString& value)
{
    read.insert(row.idText());
    failed.remove(row.idText());
    shown.insert(row.idText(), value);
}

void PageReadResult::ShowParts(const PageRow& row, const QStringList& parts)
{
    read.insert(row.idText());
    failed.remove(row.idText());
    const QStringList names = row.controls();
    // Missing parts become empty and surplus ones are ignored: {"10", "0"} on a four-part row
    // leaves the last two edits blank. An empty list clears them all.
    for (int i = 0; i < names.size(); ++i)
        shown.insert(names[i], i < parts.size() ? parts[i] : QString());
}

void PageReadResult::ShowOrFail(const PageState& state, const PageRow& row, const std::optional<QString>& value)
{
    if (value)
        Show(row, *value);
    else
        Fail(state, row);
}

void PageReadResult::ShowPartsOrFail(const PageState& state, const PageRow& row,
                                     const std::optional<QStringList>& parts)
{
    if (parts)
        ShowParts(row, *parts);
    else
        Fail(state, row);
}

void CountItem(PageReadResult& result, std::atomic<std::int32_t>* itemsDone)
{
    ++result.counted;
    // The counter is atomic because it can be watched from another thread while reading goes on.
    // Without one, only the result keeps count.
    if (itemsDone != nullptr)
        itemsDone->fetch_add(1);
}

QString ReplyText(const TextReply& reply)
{
    return reply.text.trimmed();
}

// Returns the list's own spelling, not the caller's: "abc" against an item "ABC" gives "ABC". With
// several matches the first wins.
std::optional<QString> ItemMatching(const QStringList& items, const QString& text)
{
    for (const QString& item : items) {
        if (item.compare(text, Qt::CaseInsensitive) == 0)
            return item;
    }
    return std::nullopt;
}

std::optional<QStringList> MacParts(const QString& text)
{
    static const QRegularExpression pair(QStringLiteral("^[0-9A-Fa-f]{2}$"));
    const QStringList parts = text.split(QLatin1Char(':'));
    // Six pairs and five colons make 12 + 5 = 17 characters. Length and count are not enough,
    // since "0:1AB:..." can meet both, so each pair is matched as well.
    if (text.size() != 17 || parts.size() != 6)
        return std::nullopt;
    for (const QString& p : parts) {
        if (!pair.match(p).hasMatch())
            return std::nullopt;
    }
    return parts;
}

std::optional<QStringList> Ipv4Parts(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return std::nullopt;
    for (const QString& p : parts) {
        bool ok = false;
        const int n = p.toInt(&ok);
        if (!ok || p.isEmpty() || p.size() > 3 || n < 0 || n > 255)
            return std::nullopt;
        // toInt accepts a sign, so "+5" would pass the range test; only this loop turns it away.
        for (const QChar c : p) {
            if (!c.isDigit())
                return std::nullopt;
        }
    }
    return parts;
}

std::optional<QStringList> DottedParts(const QString& text)
{
    if (text.size() <= 6)
        return std::nullopt;
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() < 4)
        return std::nullopt;
    return parts.mid(0, 4);
}

std::optional<QString> ReadByteOrWord(ParamReader& reader, const PageRow& row, bool numbered)
{
    if (numbered) {
        // Only the low byte counts: 0x0101 becomes "1". The result is decimal text, so callers
        // handle it like a reply on the text path.
        if (const std::optional<std::uint32_t> n = reader.getKeyNumber(row.key, KeyTypeByte))
            return QString::number(*n & 0xFFu);
    } else if (const TextReply reply = reader.getVal(row.word); reply.received()) {
        return ReplyText(reply);
    }
    return std::nullopt;
}

// Either path ends in text that ShowMac still has to split and check; no value means the printer
// did not answer.
std::optional<QString> ReadMacText(ParamReader& reader, const PageRow& row, bool numbered)
{
    if (numbered) {
        if (const std::optional<QByteArray> bytes = reader.getKeyBytes(row.key, 6))
            return DecodeKeyMac(*bytes);
    } else if (const TextReply reply = reader.getVal(row.word); reply.received()) {
        return ReplyText(reply);
    }
    return std::nullopt;
}

std::optional<QString> ReadKeyAddress(const PageState& state, ParamReader& reader, std::uint16_t key)
{
    // KeyOnlyModel selects how the four bytes are decoded. AddSetKeyAddress passes the same flag
    // when encoding, and the two must agree or an address would not survive being read and written
    // back.
    if (const std::optional<QByteArray> bytes = reader.getKeyBytes(key, 4))
        return DecodeKeyAddress(*bytes, state.ctx.KeyOnlyModel());
    return std::nullopt;
}

void ReadDeviceRow(PageReadResult& result, const PageState& state, ParamReader& reader, const PageRow& row,
                   DeviceSetting device, const char* list, bool ignoreCase)
{
    const std::optional<QString> value = reader.getDevice(device);
    // An empty answer from the device counts as a failure and is not looked up. `ignoreCase` only
    // affects how the answer is matched against the list.
    result.ShowOrFail(state, row,
                      value && !value->isEmpty()
                          ? TZumoVarLists::GetValueByName(*value, state.List(list),
                                                          ignoreCase ? TConstVar::MatchIgnoreCase
                                                                     : TConstVar::MatchExact)
                          : std::nullopt);
}

void ShowAddress(PageReadResult& result, const PageState& state, const PageRow& row,
                 const std::optional<QString>& dotted)
{
    result.ShowPartsOrFail(state, row, dotted ? Ipv4Parts(*dotted) : std::nullopt);
}

void ShowMac(PageReadResult& result, const PageState& state, const PageRow& row, const std::optional<QString>& text)
{
    result.ShowPartsOrFail(state, row, text ? MacParts(*text) : std::nullopt);
}

// ---- Writing ----

QByteArray PageWriteStep::frame(std::uint8_t zone) const
{
    // Gives the bytes of a step without sending them. An empty array means either that the value
    // cannot be encoded or that the step is a device setting, which has no frame here.
    // SendPageSteps does not use this method, so a new kind of step has to be added in both
    // places.
    switch (kind) {
    case PageStepKind::SetVal: {
        const BuiltTextCommand cmd = BuildSetValCmd(bytesOf(word), value, lower);
        return cmd.ok() ? cmd.bytes : QByteArray();
    }
    case PageStepKind::SetKeyNumber: {
        // Byte keys take 1 byte and word keys 2; every other type is treated as 4.
        const int size = keyType == KeyTypeByte ? 1 : keyType == KeyTypeWord ? 2 : 4;
        const KeyValueBytes v = EncodeKeyNumber(number, size, keySigned);
        return v.ok() ? BuildSetKeyFrame(zone, key, v.bytes) : QByteArray();
    }
    case PageStepKind::SetKeyBytes:
    case PageStepKind::SetKeyText:
        return BuildSetKeyFrame(zone, key, bytes);
    case PageStepKind::Device:
        return QByteArray();
    }
    return QByteArray();
}

// Records the row instead of adding a step. The rest of the plan stays intact, so it is up to the
// caller to look at `refused` before sending.
void PageWritePlan::Refuse(const PageState& state, const PageRow& row, PageRefusalCause cause, const QString& detail)
{
    refused.push_back({.row = row.idText(), .caption = state.CaptionOf(row), .cause = cause, .detail = detail});
    qCInfo(lcPages) << "row refused:" << row.idText() << detail;
}

bool PageWritePlan::Due(const PageState& state, const PageValues& values, const PageRow& row)
{
    if (values.isDue(row))
        return true;
    // A ticked row whose read failed is reported and not written. Each call adds an entry, so ask
    // once per row.
    if (values.isTicked(row) && values.notRead.contains(row.idText())) {
        skipped.push_back({.row = row.idText(), .caption = state.CaptionOf(row), .cause = PageSkipCause::NotRead});
        qCInfo(lcPages) << "row not written, its read failed:" << row.idText();
    }
    return false;
}

void PageWritePlan::SkipEmpty(const PageState& state, const PageRow& row)
{
    skipped.push_back({.row = row.idText(), .caption = state.CaptionOf(row), .cause = PageSkipCause::Empty});
    qCInfo(lcPages) << "row not written, it is empty:" << row.idText();
}

// For a row that is itself due but hangs on another that was not read, such as an IP address while
// the DHCP row is unknown. Due covers the row's own failed read.
void PageWritePlan::SkipNotRead(const PageState& state, const PageRow& row)
{
    skipped.push_back({.row = row.idText(), .caption = state.CaptionOf(row), .cause = PageSkipCause::NotRead});
    qCInfo(lcPages) << "row not written, the row it depends on was not read:" << row.idText();
}

void PageWritePlan::Append(const PageWritePlan& other)
{
    // The other plan's steps follow this one's, so the order of the calls is the order of writing.
    steps.insert(steps.end(), other.steps.begin(), other.steps.end());
    refused.insert(refused.end(), other.refused.begin(), other.refused.end());
    skipped.insert(skipped.end(), other.skipped.begin(), other.skipped.end());
}

bool AddSetVal(PageWritePlan& plan, const PageState& state, const PageRow& row, const QString& value, bool lower,
               bool traced, std::string_view word)
{
    const std::string_view w = word.empty() ? row.word : word;
    // Built only to find out whether the value can be sent; the step keeps word and value, and the
    // command is built again when sending.
    const BuiltTextCommand cmd = BuildSetValCmd(bytesOf(w), value, lower);
    if (!cmd.ok()) {
        plan.Refuse(state, row, PageRefusalCause::NotSendable, cmd.errorText());
        return false;
    }
    plan.steps.push_back({.row = row.idText(), .kind = PageStepKind::SetVal, .word = w, .value = value,
                          .lower = lower, .traced = traced});
    return true;
}

bool AddSetKeyNumber(PageWritePlan& plan, const PageState& state, const PageRow& row, const QString& number,
                     std::uint16_t key, NumKeyType type, bool allowNegative)
{
    const std::uint16_t id = key != 0 ? key : row.key;
    // `type` counts only together with a non-zero `key`. With key 0 both id and type come from the
    // row, and a type passed by the caller is ignored.
    const NumKeyType t = key != 0 ? type : row.keyType;
    const std::optional<qint64> n = ParseKeyNumber(number);
    if (!n) {
        plan.Refuse(state, row, PageRefusalCause::NotANumber, number);
        return false;
    }
    const int size = t == KeyTypeByte ? 1 : t == KeyTypeWord ? 2 : 4;
    // Refused here so that it is not cut down later: 300 for a byte key is over the 255 that one
    // byte can hold.
    if (!KeyNumberFits(*n, size, allowNegative)) {
        plan.Refuse(state, row, PageRefusalCause::OutOfRange, number);
        return false;
    }
    plan.steps.push_back({.row = row.idText(), .kind = PageStepKind::SetKeyNumber, .key = id, .keyType = t,
                          .keySigned = allowNegative, .number = *n});
    return true;
}

bool AddSetKeyText(PageWritePlan& plan, const PageState& state, const PageRow& row, const QString& text, bool lower,
                   std::uint16_t key, int size)
{
    const KeyValueBytes v = EncodeKeyText(text, size, lower);
    if (!v.ok()) {
        plan.Refuse(state, row,
                    v.error == KeyValueError::TooLong ? PageRefusalCause::TooLong : PageRefusalCause::NotSendable,
                    QLatin1String(KeyValueErrorText(v.error)));
        return false;
    }
    // Keeps both forms of the text: frame() uses the encoded bytes, while SendPageSteps hands over
    // `value` and `size`.
    plan.steps.push_back({.row = row.idText(), .kind = PageStepKind::SetKeyText, .value = text, .lower = lower,
                          .key = key != 0 ? key : row.key, .keyType = KeyTypeText, .bytes = v.bytes,
                          .size = size});
    return true;
}

bool AddSetKeyAddress(PageWritePlan& plan, const PageState& state, const PageRow& row, const QStringList& octets,
                      std::uint16_t key)
{
    // Checks the octets as one dotted text, so the key path follows the same rules as the text
    // path before anything is encoded.
    if (!Ipv4Parts(octets.join(QLatin1Char('.')))) {
        plan.Refuse(state, row, PageRefusalCause::BadAddress, octets.join(QLatin1Char('.')));
        return false;
    }
    const KeyValueBytes v = EncodeKeyAddress(octets, state.ctx.KeyOnlyModel());
    if (!v.ok()) {
        plan.Refuse(state, row, PageRefusalCause::BadAddress, QLatin1String(KeyValueErrorText(v.error)));
        return false;
    }
    plan.steps.push_back({.row = row.idText(), .kind = PageStepKind::SetKeyBytes, .key = key != 0 ? key : row.key,
                          .keyType = KeyTypeBytes, .bytes = v.bytes, .size = 4});
    return true;
}

// Makes no check and cannot refuse, so the caller has to pass a value that is already mapped for
// the device.
bool AddDevice(PageWritePlan& plan, const PageRow& row, DeviceSetting device, const QString& value)
{
    plan.steps.push_back({.row = row.idText(), .kind = PageStepKind::Device, .value = value, .device = device});
    return true;
}

std::optional<QString> ListValueToWrite(PageWritePlan& plan, const PageState& state, const PageValues& values,
                                        const PageRow& row, const char* list)
{
    const std::optional<QString> v = TZumoVarLists::GetValueToWrite(values.of(row.id), state.List(list));
    // An empty result means the refusal is already recorded; callers just drop the row.
    if (!v)
        plan.Refuse(state, row, PageRefusalCause::NotAnItem, values.of(row.id));
    return v;
}

void AddListRow(PageWritePlan& plan, const PageState& state, const PageValues& values, const PageRow& row,
                const char* list, bool text)
{
    const std::optional<QString> v = ListValueToWrite(plan, state, values, row, list);
    if (!v)
        return;
    if (text)
        AddSetVal(plan, state, row, *v, true);
    else
        AddSetKeyNumber(plan, state, row, *v);
}

void AddAddressRow(PageWritePlan& plan, const PageState& state, const PageValues& values, const PageRow& row,
                   bool text, std::uint16_t key)
{
    QStringList octets;
    for (const QString& part : values.partsOf(row))
        octets << part.trimmed();
    // A single blank octet skips the whole address, whereas a filled but wrong one, such as 256,
    // is refused. Octets are trimmed first, so blanks alone count as empty.
    if (octets.contains(QString())) {
        // Left out, and named by the write's result.
        plan.SkipEmpty(state, row);
        return;
    }
    const QString dotted = octets.join(QLatin1Char('.'));
    // `key` matters on this branch only. AddSetKeyAddress does its own check; the text path is
    // checked below.
    if (!text)
        AddSetKeyAddress(plan, state, row, octets, key);
    else if (!Ipv4Parts(dotted))
        plan.Refuse(state, row, PageRefusalCause::BadAddress, dotted);
    else
        AddSetVal(plan, state, row, dotted, true);
}

std::optional<QString> DotsToWrite(PageWritePlan& plan, const PageState& state, const PageValues& values,
                                   const PageRow& row)
{
    const QString shown = values.of(row.id).trimmed();
    const std::optional<QString> dots = LengthToDots(shown, values.dots.value(row.idText()), state.units);
    // An empty conversion is refused like a failed one, so a returned value always holds text.
    if (!dots || dots->isEmpty()) {
        plan.Refuse(state, row, PageRefusalCause::NotANumber, shown);
        return std::nullopt;
    }
    return dots;
}

// The way back from DotsToWrite, using the same units. Empty input gives no value, which makes
// ShowOrFail fail the row.
std::optional<QString> ShownLength(const PageState& state, const QString& dots)
{
    if (dots.isEmpty())
        return std::nullopt;
    return CcC(dots, state.units);
}

QString PageRefusalMessage(const PageRefusal& refusal)
{
    // Starts with a general text, so a cause without a case of its own still gives a message. Only
    // the caption goes into it; the refusal's detail is not shown.
    const char* key = "Lang_Word_ValueNotSendable";
    switch (refusal.cause) {
    case PageRefusalCause::NotSendable: key = "Lang_Word_ValueNotSendable"; break;
    case PageRefusalCause::TooLong: key = "Lang_Word_ValueTooLong"; break;
    case PageRefusalCause::NotANumber: key = "Lang_Word_ValueNotNumber"; break;
    case PageRefusalCause::OutOfRange: key = "Lang_Word_ValueOutOfRangeOf"; break;
    case PageRefusalCause::BadAddress: key = "Lang_Word_ValueBadAddress"; break;
    case PageRefusalCause::BadIpv6: key = "Lang_Word_ValueBadIpv6"; break;
    case PageRefusalCause::BadMac: key = "Lang_Word_ValueBadMac"; break;
    case PageRefusalCause::NotAnItem: key = "Lang_Word_ValueNotInList"; break;
    }
    return FormatLanguageText(core::langText(QLatin1String(key)), {refusal.caption});
}

QString SkippedRowLine(const QString& caption, PageSkipCause cause)
{
    const char* key = cause == PageSkipCause::Empty ? "Lang_Word_WriteSkippedEmpty" : "Lang_Word_WriteSkippedNotRead";
    return FormatLanguageText(core::langText(QLatin1String(key)), {caption});
}

QString SkippedRowsText(const QStringList& lines)
{
    // Without skipped rows there is no heading either, so the result can be tested for empty.
    if (lines.isEmpty())
        return QString();
    return core::langText(QStringLiteral("Lang_Word_WriteSkippedHead")) + QStringLiteral("\r\n") +
           lines.join(QStringLiteral("\r\n"));
}

// Carries on after a failed step and returns the ids of the rows that were not written; an empty
// list means every step reported success.
QStringList SendPageSteps(const PageWritePlan& plan, std::uint8_t zone, TDevPrt* device)
{
    QStringList notWritten;
    for (const PageWriteStep& step : plan.steps) {
        bool failed = false;
        int success = 0;
        switch (step.kind) {
        case PageStepKind::SetVal: {
            const QByteArray word = bytesOf(step.word);
            // These calls return true on failure, so the result goes straight into `failed`.
            // `lower` is tested first, which means a step with both marks is sent without the
            // traced variant.
            if (step.lower)
                failed = SetValLower(word, step.value);
            else if (step.traced)
                failed = SetValTraced(word, step.value);
            else
                failed = SetVal(word, step.value);
            break;
        }
        case PageStepKind::SetKeyNumber:
            // The sign matters for words only: -5 under a signed word key goes through
            // SetKeySmallInt. Byte and four-byte keys use one call each, whatever keySigned says.
            if (step.keyType == KeyTypeByte)
                failed = SetKeyByte(KeyTypeByte, success, step.number, zone, step.key);
            else if (step.keyType == KeyTypeWord && step.keySigned)
                failed = SetKeySmallInt(KeyTypeWord, step.number, zone, step.key);
            else if (step.keyType == KeyTypeWord)
                failed = SetKeyWord(KeyTypeWord, step.number, zone, step.key);
            else
                failed = SetKeyDword(KeyTypeDword, step.number, zone, step.key);
            break;
        case PageStepKind::SetKeyBytes:
            failed = SetKeyBytes(KeyTypeBytes, success, step.size, step.bytes, zone, step.key);
            break;
        case PageStepKind::SetKeyText:
            failed = SetKeyString(KeyTypeText, success, step.size, step.lower, step.value, zone, step.key);
            break;
        case PageStepKind::Device: {
            TDevPrt* target = device != nullptr ? device : CurrentDevPrt();
            // Without a device the row counts as not written. The break leaves only this case, so
            // later steps are still tried.
            if (target == nullptr) {
                failed = true;
                break;
            }
            TDevPrt& dev = *target;
            // Device setters report success as 1, unlike the calls above. Starting at 0 makes a
            // setting without a case count as failed.
            int result = 0;
            switch (step.device) {
            case DeviceSetting::BtSwitch: result = dev.SetBtSwitch(false, step.value); break;
            case DeviceSetting::BtSimplePairing: result = dev.SetBtSimplePairing(false, step.value); break;
            case DeviceSetting::EthSwitch: result = dev.SetEthSwitch(false, step.value); break;
            case DeviceSetting::WlanSwitch: result = dev.SetWlanSwitch(false, step.value); break;
            case DeviceSetting::WlanKeyRequire: result = dev.SetWlanKeyRequire(false, step.value); break;
            }
            failed = result != 1;
            break;
        }
        }
        // A row may have several steps; it is named once however many of them fail.
        if (failed && !notWritten.contains(step.row))
            notWritten << step.row;
    }
    return notWritten;
}
