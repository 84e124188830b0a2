// Basic settings page without widgets: the read walk over its rows, the write plan, and sending that plan.
#include "mainwindow/pages/basic_page.h"

#include "core/mdlFunction.h"
#include "core/debug_log.h"
#include "core/mdlGlobal.h"
#include "core/mdlGlobalVar.h"
#include "core/text_provider.h"
#include "mainwindow/page_adaptation.h"
#include "printer/PrinterCMD.h"
#include "printer/PrinterNumKey_CMD_Key.h"
#include "printer/mdlConstVar.h"
#include "printer/mdlDevPrt.h"
#include "printer/mdlZumoVar.h"

#include <QLoggingCategory>

// Turns the rows of the basic settings page into printer reads and writes without touching a
// widget. A BasicPageState snapshot holds the model context, option lists, captions and units; the
// lists must be filled before Current copies them, because captions and values are matched against
// those copies. Reading walks the steps of PlanBasicRead, asks a ParamReader and lets ReadRow pick
// the decoder by the row's rule. Writing has two phases: PlanBasicWrite turns page values into
// steps or refusals without sending, then WriteBasicPage sends the steps in plan order. In both
// directions a row goes either by text command or by numbered parameter, as PathOf decides.
Q_LOGGING_CATEGORY(lcBasicPage, "pu.mainwindow.basicpage")

namespace
{

// The result is a view and owns nothing, so the characters behind `text` must stay alive until the
// call that takes it has returned.
QByteArrayView bytesOf(std::string_view text)
{
    return QByteArrayView(text.data(), qsizetype(text.size()));
}

// The words of the on/off table (SelEnumWord table 0): item 0 is "on", item 1 "off".
const QStringList& OnOffWords()
{
    // Built once, on first use, and shared afterwards. Callers take at(0) and at(1) without a
    // check, so table 0 has to hold at least two words.
    static const QStringList words = option_lists::EnumWordTable(0, OptionListInputs{});
    return words;
}

// Debug-log line and test-box text of the heat adjustment, as the printer's own tools word them.
const QString kHeatAdjLogPrefix = QStringLiteral("加热表微调,SetComboxItemByText:");
const QString kHeatAdjBadValue = QStringLiteral("加热表微调值不合法,值为:");

// ---- Reading ----

// The order rows are read in: the order of the page.
constexpr std::array<BasicRow, kBasicRowCount> kBasicReadOrder = {
    BasicRow::Ribbon,
    BasicRow::ZPrintMode,
    BasicRow::MaxiMumLen,
    BasicRow::TearOff,
    BasicRow::SensorSelect,
    BasicRow::ZMediaPowerUp,
    BasicRow::ZHeadClose,
    BasicRow::Protocol,
    BasicRow::BuzzerVolume,
    BasicRow::PrintSpeed,
    BasicRow::Density,
    BasicRow::PaperSensor,
    BasicRow::ReprintAfterError,
    BasicRow::HeatAdj,
};

// One row being read.
struct RowRead {
    // The members are references, so a RowRead must not outlive the loop pass of ReadBasicPage
    // that makes it. Through `result` the const readers can still record page-wide facts such as
    // the print mode number.
    const BasicPageState& state;
    const BasicReadStep& step;
    const ParamRow& row;
    ParamReader& reader;
    BasicReadResult& result;

    // A numbered parameter as decimal text: a byte 0..255, a word as a signed 16-bit number, a dword
    // 0..4294967295. Nothing unless the whole number came.
    std::optional<QString> keyText(std::uint16_t id) const
    {
        // The parameter table decides the type to ask for. An id it does not hold gives nothing,
        // and the printer is not asked.
        const NumKeyDef* def = FindNumKey(id);
        if (def == nullptr)
            return std::nullopt;
        const std::optional<std::uint32_t> n = reader.getKeyNumber(id, def->type);
        if (!n)
            return std::nullopt;
        switch (def->type) {
        case KeyTypeByte:
            return QString::number(*n & 0xFFu);
        case KeyTypeWord:
            // The low 16 bits are reinterpreted as signed, so 65531 (0xFFFB) becomes "-5" and 5
            // stays "5".
            return QString::number(static_cast<std::int16_t>(static_cast<std::uint16_t>(*n & 0xFFFFu)));
        case KeyTypeDword:
            return QString::number(*n);
        default:
            return std::nullopt;
        }
    }

    std::optional<int> keyByte(std::uint16_t id) const
    {
        // Going through keyText takes the width from the parameter table and keeps a failed read
        // (nothing) apart from a parameter whose value is 0.
        const std::optional<QString> text = keyText(id);
        return text ? std::optional<int>(text->toInt()) : std::nullopt;
    }

    // The row's value as the printer gives it: the getval reply (blanks and line ends around it dropped)
    // or the numbered parameter's decimal text.
    std::optional<QString> value() const
    {
        if (step.path == ParamPath::Text) {
            const TextReply reply = reader.getVal(row.word);
            if (!reply.received())
                return std::nullopt;
            return reply.text.trimmed();
        }
        return keyText(KeyOf(row, state.ctx));
    }

    // The captions of this row's combo. The index stored in a BasicRowValue is a position in this
    // list.
    const QStringList& items() const { return state.ItemsOf(step.row); }

    // Shows the item with exactly this caption; false when the combo has none.
    bool selectCaption(BasicRowValue& v, const QString& caption, const QString& raw) const
    {
        // The match is exact, letter case included. With duplicate captions the first one is
        // taken.
        const int index = items().indexOf(caption);
        if (index < 0)
            return false;
        return selectIndex(v, index, raw);
    }

    bool selectIndex(BasicRowValue& v, int index, const QString& raw) const
    {
        // This check is what turns a failed lookup into a failed row: callers pass -1 or a number
        // from the printer unchecked. `v` is left untouched on failure.
        if (index < 0 || index >= items().size())
            return false;
        v.index = index;
        v.text = items().at(index);
        v.raw = raw;
        return true;
    }

    // The first item equal to the text when letter case is ignored; -1 when none is.
    int indexIgnoringCase(const QString& text) const
    {
        for (int i = 0; i < items().size(); ++i) {
            if (items().at(i).compare(text, Qt::CaseInsensitive) == 0)
                return i;
        }
        return -1;
    }
};

// The position found in the word table is used directly as the combo's index, so the combo has to
// list "on" first and "off" second, like the table.
bool ReadOnOffRow(const RowRead& r, BasicRowValue& v)
{
    std::optional<QString> word;
    if (r.step.path == ParamPath::Text) {
        word = r.value();
    } else if (const std::optional<int> n = r.keyByte(KeyOf(r.row, r.state.ctx))) {
        // Any nonzero number counts as on. The number is turned into the word so that both paths
        // end in the same lookup.
        word = *n != 0 ? OnOffWords().at(0) : OnOffWords().at(1);
    }
    if (!word)
        return false;
    // A word outside the table is a failed row, never item 0.
    return r.selectIndex(v, int(OnOffWords().indexOf(*word)), *word);
}

// On the text path the printer's word is translated straight to a caption. On the numbered path
// one or more parameters are first folded into a single value of zPrintModeList ("1", "2", "3",
// "5" and so on), and that value is then translated, so PlanPrintModeRow has to split it up again
// by the same scheme.
bool ReadPrintModeRow(const RowRead& r, BasicRowValue& v)
{
    const BasicPageState& s = r.state;
    if (r.step.path == ParamPath::Text) {
        const std::optional<QString> word = r.value();
        if (!word)
            return false;
        // The two lists run in parallel: the word's position among the values gives the caption at
        // the same position.
        const std::optional<QString> caption =
            TZumoVarLists::ValueToCaption(*word, s.printModeValues, s.printModeCaptions);
        return caption && r.selectCaption(v, *caption, *word);
    }

    QString value;
    if (option_lists::IsNewerModel(s.ctx.model)) {
        const std::optional<int> mode = r.keyByte(KeyPrintMode);
        if (!mode)
            return false;
        // Recorded before the rest is decoded, so the number stays in the result even when the
        // option read or the caption lookup below fails the row.
        r.result.printModeNumber = std::uint8_t(*mode);
        value = QString::number(*mode);
        // Mode 1 covers two list entries, and the option parameter tells them apart: mode 1 with
        // option 1 becomes "5", mode 1 with option 0 stays "1". For other modes the option is not
        // asked for.
        if (*mode == 1) {
            const std::optional<int> option = r.keyByte(KeyPrintModeOption);
            if (!option)
                return false; // cutter and rotary cutter cannot be told apart
            r.result.printModeOption = std::uint8_t(*option);
            if (*option == 1)
                value = QStringLiteral("5");
        }
    } else if (s.ctx.KeyOnlyModel()) {
        const std::optional<int> cutter = r.keyByte(KeyCutterSwitchA);
        const std::optional<int> peel = r.keyByte(KeyPeelOffSwitchA);
        if (!cutter || !peel)
            return false;
        // The cutter switch wins over the peel switch: cutter 1 gives "1" whatever peel says,
        // cutter 0 with peel 1 gives "3", and both 0 give "2".
        value = *cutter == 1 ? QStringLiteral("1") : *peel == 1 ? QStringLiteral("3") : QStringLiteral("2");
        if (*cutter == 1 && !r.keyByte(KeyPrintModeOptionA))
            return false;
    } else {
        const std::optional<int> mode = r.keyByte(KeyPrintMode);
        if (!mode)
            return false;
        value = QString::number(*mode);
    }
    // Despite its name, GetValueByName is given the printer's value here and returns the caption.
    // A value the list does not hold fails the row.
    const std::optional<QString> caption = TZumoVarLists::GetValueByName(value, s.zPrintModeList);
    return caption && r.selectCaption(v, *caption, value);
}

bool ReadOptionListRow(const RowRead& r, BasicRowValue& v)
{
    const OptionList* list = r.state.ListOf(r.row.options);
    // The value is fetched before the list is checked, so the printer is asked even for a row
    // without a list.
    const std::optional<QString> value = r.value();
    if (list == nullptr || !value)
        return false;
    const std::optional<QString> caption = TZumoVarLists::GetValueByName(*value, *list);
    return caption && r.selectCaption(v, *caption, *value);
}

bool ReadEmulationRow(const RowRead& r, BasicRowValue& v)
{
    const std::optional<QString> value = r.value();
    if (!value)
        return false;
    // Letter case is ignored because the reply may be spelled differently from the list's value.
    const std::optional<QString> caption =
        TZumoVarLists::GetValueByName(*value, r.state.protocolList, TConstVar::MatchIgnoreCase);
    // A value the list does not know is carried on as it came, since it may still be a caption or
    // an alias. If it is neither, selectCaption fails the row.
    QString shown = caption ? *caption : *value;
    // Unless the feature holds, the printer's own name is replaced by the display name, for
    // example "tsc" by "TSPL". PlanEmulationRow makes the reverse change under the same condition,
    // and the two have to stay in step.
    if (!r.state.ctx.HasFeature(FTNNo_Zlj_Show2Print_UseIsN))
        shown = r.state.aliases.DisplayNameOfValue(shown);
    return r.selectCaption(v, shown, *value);
}

// The volume is the item's position in the combo, so no caption is compared and a volume beyond
// the last item fails in selectIndex. With four items the accepted values are 0 to 3.
bool ReadBuzzerRow(const RowRead& r, BasicRowValue& v)
{
    std::optional<int> index;
    QString raw;
    if (r.step.path == ParamPath::Text) {
        const std::optional<QString> reply = r.value();
        if (reply) {
            raw = *reply;
            // A reply that is not a whole number leaves `index` empty, which the check below
            // treats as a failed read.
            index = ParseWholeNumber(*reply);
        }
    } else if (r.state.ctx.KeyOnlyModel()) {
        // Key-only models keep the on/off switch and the volume apart, and both have to arrive.
        // Switch 0 with volume 3 shows item 0, switch 1 with volume 3 shows item 3.
        const std::optional<int> on = r.keyByte(KeyBuzzerSwitchA);
        const std::optional<int> volume = r.keyByte(KeyBuzzerVolume);
        if (on && volume) {
            // Switched off shows item 0 (off); switched on shows the volume's item.
            index = *on == 0 ? 0 : *volume;
            raw = QString::number(*index);
        }
    } else if (const std::optional<int> volume = r.keyByte(KeyBuzzerVolume)) {
        index = *volume;
        raw = QString::number(*volume);
    }
    if (!index || !r.selectIndex(v, *index, raw)) {
        // Just the text path reports a failure through buzzerReadOk. On the numbered path a
        // failure leaves the flag as it was, while a success sets it to 1 on either path.
        if (r.step.path == ParamPath::Text)
            r.result.buzzerReadOk = 0;
        return false;
    }
    r.result.buzzerReadOk = 1;
    return true;
}

bool ReadItemTextRow(const RowRead& r, BasicRowValue& v)
{
    const std::optional<QString> value = r.value();
    if (!value)
        return false;
    const int index = r.indexIgnoringCase(*value);
    // The heat adjustment also leaves a trace: the log line ends in "1" when an item matched and
    // "0" when none did. In debug mode an unmatched value goes to the test box as well. An
    // unmatched index of -1 then fails the row in selectIndex.
    if (r.step.row == BasicRow::HeatAdj) {
        r.result.debugLog << kHeatAdjLogPrefix + (index >= 0 ? QStringLiteral("1") : QStringLiteral("0"));
        if (index < 0 && r.state.debugMode)
            r.result.testBoxText = kHeatAdjBadValue + *value;
    }
    return r.selectIndex(v, index, *value);
}

bool ReadNumberRow(const RowRead& r, BasicRowValue& v)
{
    const std::optional<QString> value = r.value();
    if (!value)
        return false;
    const std::optional<qint32> number = ParseWholeNumber(*value);
    if (!number)
        return false;
    // A dot row shows a length in the current unit while `raw` keeps the printer's dot count.
    // PlanNumberRow later hands both to LengthToDots, so `raw` must not be replaced by the shown
    // text.
    if (r.row.unit == RowUnit::Dots) {
        const QString dots = QString::number(*number);
        const std::optional<QString> shown = CcC(dots, r.state.units);
        if (!shown || shown->isEmpty())
            return false;
        v.text = *shown;
        v.raw = dots;
        return true;
    }
    // The parsed number serves just as a check. The reply is shown as it came.
    v.text = *value;
    v.raw = *value;
    return true;
}

bool ReadRow(const RowRead& r, BasicRowValue& v)
{
    switch (r.row.rule) {
    case RowValueRule::OnOffWord:
        return ReadOnOffRow(r, v);
    case RowValueRule::PrintMode:
        return ReadPrintModeRow(r, v);
    case RowValueRule::OptionList:
        return ReadOptionListRow(r, v);
    case RowValueRule::Emulation:
        return ReadEmulationRow(r, v);
    case RowValueRule::ItemIndex:
        return ReadBuzzerRow(r, v);
    case RowValueRule::ItemText:
        return ReadItemTextRow(r, v);
    case RowValueRule::Number:
        return ReadNumberRow(r, v);
    }
    // Reached for a rule without a case above; the row then counts as failed.
    return false;
}

// ---- Writing ----

// The order rows are written in by the write-all sequence.
constexpr std::array<BasicRow, kBasicRowCount> kBasicWriteOrder = {
    BasicRow::Ribbon,        BasicRow::ZPrintMode,        BasicRow::MaxiMumLen, BasicRow::TearOff,
    BasicRow::ZMediaPowerUp, BasicRow::ZHeadClose,        BasicRow::Protocol,   BasicRow::PrintSpeed,
    BasicRow::Density,       BasicRow::ReprintAfterError, BasicRow::HeatAdj,    BasicRow::PaperSensor,
    BasicRow::SensorSelect,  BasicRow::BuzzerVolume,
};

// One row being planned.
struct RowWrite {
    // Like RowRead, this is a bundle of references for one row. Its const methods append to
    // `plan`, so the order in which a planner calls them is the order in which the steps are sent.
    const BasicPageState& state;
    BasicRow row;
    const ParamRow& def;
    const BasicRowValue& value;
    const BasicPageValues& values; // every row, for the rows that depend on another
    ParamPath path;
    BasicWritePlan& plan;

    void refuse(BasicRefusalCause cause, const QString& reason, std::uint16_t key = 0) const
    {
        // Records the refusal but does not end the planning of the row: the caller has to return
        // by itself. Steps already added for the row stay in the plan.
        plan.refused.push_back(BasicWriteRefusal{.row = row, .cause = cause, .key = key, .reason = reason});
        qCInfo(lcBasicPage) << "not written:" << Latin1Text(def.control) << reason;
    }

    // setval of the row's word; refused when the value cannot stand between quotes.
    void setVal(const QString& text) const
    {
        // Tested apart from the quoting check so that an empty value gets its own cause.
        if (text.isEmpty()) {
            refuse(BasicRefusalCause::EmptyValue, QStringLiteral("empty value"));
            return;
        }
        const TextCmdFault fault = CheckQuotedValue(text);
        if (fault != TextCmdFault::None) {
            refuse(BasicRefusalCause::NotSendable, TextCmdFaultText(fault));
            return;
        }
        BasicWriteStep step;
        step.row = row;
        step.path = ParamPath::Text;
        step.word = def.word;
        step.value = text;
        plan.steps.push_back(step);
    }

    // setkey of a number parameter; refused when the number does not fit it.
    void setKey(std::uint16_t id, qint64 number, bool isSigned) const
    {
        const NumKeyDef* key = FindNumKey(id);
        // An id outside the parameter table is refused with the same cause as a number out of
        // range, so a step in the plan always has a known key.
        if (key == nullptr || !KeyNumberFits(number, key->size, isSigned)) {
            refuse(BasicRefusalCause::DoesNotFit, QStringLiteral("%1 does not fit parameter %2").arg(number).arg(id), id);
            return;
        }
        BasicWriteStep step;
        step.row = row;
        step.path = ParamPath::Numbered;
        step.key = id;
        step.keyType = key->type;
        // Signedness travels with the step because it is needed twice later: frame() encodes with
        // it, and WriteBasicPage picks the send function by it.
        step.keySigned = isSigned;
        step.number = number;
        plan.steps.push_back(step);
    }

    // setkey of a number given as text (a list value, an item text).
    void setKeyText(std::uint16_t id, const QString& text, bool isSigned = false) const
    {
        // Text that is no number and a number that does not fit are refused for different causes:
        // the first here, the second in setKey.
        const std::optional<qint64> n = ParseKeyNumber(text);
        if (!n) {
            refuse(BasicRefusalCause::NotANumber, QStringLiteral("not a number: ") + text);
            return;
        }
        setKey(id, *n, isSigned);
    }

    // The list value of the shown caption; nothing (and a refusal) for an empty caption, a caption the
    // list does not hold or an empty value.
    std::optional<QString> listValue(const OptionList* list) const
    {
        if (value.text.isEmpty()) {
            refuse(BasicRefusalCause::NothingSelected, QStringLiteral("nothing selected"));
            return std::nullopt;
        }
        // A null list gives nothing, just like a caption the list does not hold, and both are
        // refused as NotAnItem.
        std::optional<QString> v = list ? TZumoVarLists::GetValueToWrite(value.text, *list) : std::nullopt;
        if (!v)
            refuse(BasicRefusalCause::NotAnItem, QStringLiteral("not an item of its list: ") + value.text);
        return v;
    }
};

void PlanOnOffRow(const RowWrite& w)
{
    // On the text path the shown word is itself what the printer takes. A numbered printer needs
    // the number behind it, which comes from the ribbon list.
    if (w.path == ParamPath::Text) {
        w.setVal(w.value.text);
        return;
    }
    if (const std::optional<QString> v = w.listValue(&w.state.ribbonList))
        w.setKeyText(KeyOf(w.def, w.state.ctx), *v);
}

void PlanPrintModeRow(const RowWrite& w)
{
    const BasicPageState& s = w.state;
    const QString& caption = w.value.text;
    if (w.path == ParamPath::Text) {
        // The reverse of the lookup in ReadPrintModeRow, over the same two parallel lists. An
        // empty word is refused as well, as it would select nothing.
        const std::optional<QString> word =
            TZumoVarLists::CaptionToValue(caption, s.printModeCaptions, s.printModeValues);
        if (!word || word->isEmpty()) {
            w.refuse(BasicRefusalCause::NotAnItem, QStringLiteral("not a print mode: ") + caption);
            return;
        }
        w.setVal(*word);
        return;
    }
    if (option_lists::IsNewerModel(s.ctx.model)) {
        const std::optional<QString> v = w.listValue(&s.zPrintModeList);
        if (!v)
            return;
        // Entry "5" is mode 1 with the option set, as ReadPrintModeRow decodes it.
        if (*v == QLatin1String("5")) {
            w.setKey(KeyPrintMode, 1, false);
            w.setKey(KeyPrintModeOption, 1, false);
        } else {
            w.setKeyText(KeyPrintMode, *v);
            // The option is cleared for the other modes. Left at 1 by an earlier "5", it would
            // make a newly chosen mode "1" read back as "5".
            w.setKey(KeyPrintModeOption, 0, false);
        }
    } else if (s.ctx.KeyOnlyModel()) {
        // Only a caption of the list is written: an unknown one would switch the printer to tearing.
        const std::optional<QString> v = w.listValue(&s.zPrintModeList);
        if (!v)
            return;
        int cutter = 0;
        int peel = 0;
        int option = 0;
        // The switches are set by comparing captions, and the list value matters just for "5". As
        // cutter/peel/option, the cutter caption gives 1/0/0, the peel caption 0/1/0, value "5"
        // 1/0/1 and the remaining entries 0/0/0, which the read side takes as "2".
        if (caption == s.cutterCaption)
            cutter = 1;
        else if (caption == s.peelCaption)
            peel = 1;
        if (*v == QLatin1String("5")) {
            option = 1;
            cutter = 1;
        }
        // All three parameters are planned whatever was chosen, so a switch left on by the
        // previous mode is turned off.
        w.setKey(KeyCutterSwitchA, cutter, false);
        w.setKey(KeyPeelOffSwitchA, peel, false);
        w.setKey(KeyPrintModeOptionA2, option, false);
    }
    // Other numbered printers: the print mode is not written.
}

void PlanNumberRow(const RowWrite& w)
{
    const QString text = w.value.text.trimmed();
    if (text.isEmpty())
        return; // an empty edit is not written
    QString number = text;
    if (w.def.unit == RowUnit::Dots) {
        // The dots the row was read with are passed along with the text, so the conversion has the
        // printer's own count at hand besides the displayed length.
        const std::optional<QString> dots = LengthToDots(text, w.value.raw, w.state.units);
        if (!dots || dots->isEmpty()) {
            w.refuse(BasicRefusalCause::NotALength, QStringLiteral("not a length: ") + text);
            return;
        }
        number = *dots;
    }
    // Dot rows and plain rows meet here: from this point `number` is in the printer's unit, and
    // both paths send the parsed number instead of the typed text.
    const std::optional<qint32> n = ParseWholeNumber(number);
    if (!n) {
        w.refuse(BasicRefusalCause::NotANumber, QStringLiteral("not a number: ") + text);
        return;
    }
    if (w.path == ParamPath::Text) {
        w.setVal(QString::number(*n));
        return;
    }
    w.setKey(KeyOf(w.def, w.state.ctx), *n, w.def.keySigned);
}

// Power-up and head-close actions: on the numbered path only with a paper type whose value is known and
// not "0" (continuous), whatever the paper-type row itself does.
void PlanPaperDependentRow(const RowWrite& w)
{
    // The row's own value is checked first, so a missing or unknown selection is refused on either
    // path, even when the paper type would have stopped the write.
    const std::optional<QString> v = w.listValue(w.state.ListOf(w.def.options));
    if (!v)
        return;
    if (w.path == ParamPath::Text) {
        w.setVal(*v);
        return;
    }
    // The paper type comes from the values on the page, not from the printer, and the paper-type
    // row need not be ticked for this.
    const std::optional<QString> paper =
        TZumoVarLists::GetValueToWrite(w.values[BasicRow::PaperSensor].text, w.state.paperSensorList);
    // The row is dropped without a refusal, so neither the steps nor the refusals of the plan
    // mention it. With paper value "0" nothing is sent; with "1" the action's number is.
    if (!paper || *paper == QLatin1String("0"))
        return;
    w.setKeyText(KeyOf(w.def, w.state.ctx), *v);
}

void PlanOptionListRow(const RowWrite& w)
{
    const std::optional<QString> v = w.listValue(w.state.ListOf(w.def.options));
    if (!v)
        return;
    if (w.path == ParamPath::Text)
        w.setVal(*v);
    else
        w.setKeyText(KeyOf(w.def, w.state.ctx), *v);
}

void PlanEmulationRow(const RowWrite& w)
{
    const BasicPageState& s = w.state;
    const QString& caption = w.value.text;
    // The caption is checked against the list before the path is looked at, so the text path
    // cannot send a word that is no entry.
    if (caption.isEmpty() || !TZumoVarLists::GetNameByValue(caption, s.protocolList)) {
        w.refuse(BasicRefusalCause::NotAnItem, QStringLiteral("not an emulation of the list: ") + caption);
        return;
    }
    if (w.path == ParamPath::Numbered) {
        if (const std::optional<QString> v = w.listValue(&s.protocolList))
            w.setKeyText(KeyOf(w.def, s.ctx), *v);
        return;
    }
    // The shown caption itself goes to the printer, without the mark "*" that flags the automatic
    // choice and with the printer's own name for an alias ("TSPL" goes as "tsc").
    QString word = caption;
    // The mark goes first so that the alias lookup below gets the bare name: "TSPL*" becomes
    // "TSPL" and then "tsc".
    if (word.endsWith(QLatin1Char('*')))
        word.chop(1);
    if (!s.ctx.HasFeature(FTNNo_Zlj_Show2Print_UseIsN))
        word = s.aliases.ValueOfDisplayName(word);
    w.setVal(word);
}

void PlanBuzzerRow(const RowWrite& w)
{
    // The position is the value to send; the caption's text plays no part, so the language of the
    // page does not matter.
    const int index = w.value.index;
    if (index < 0) {
        w.refuse(BasicRefusalCause::NothingSelected, QStringLiteral("nothing selected"));
        return;
    }
    if (w.path == ParamPath::Text) {
        w.setVal(QString::number(index));
        return;
    }
    // One selection sets two parameters: item 0 gives switch 0 and volume 0, item 2 gives switch 1
    // and volume 2.
    w.setKey(KeyBuzzerSwitchA, index == 0 ? 0 : 1, false);
    w.setKey(KeyBuzzerVolume, index, false);
}

void PlanItemTextRow(const RowWrite& w)
{
    // Both are required: the index shows that a real item is selected, and the text is what gets
    // sent.
    if (w.value.index < 0 || w.value.text.isEmpty()) {
        w.refuse(BasicRefusalCause::NothingSelected, QStringLiteral("nothing selected"));
        return;
    }
    if (w.path == ParamPath::Text)
        w.setVal(w.value.text);
    else
        w.setKeyText(KeyOf(w.def, w.state.ctx), w.value.text, w.def.keySigned);
}

void PlanRow(const RowWrite& w)
{
    // The two rows that depend on the paper type are picked by name before the rule is consulted.
    // Moved below the rule switch, they would be planned without the paper check.
    switch (w.row) {
    case BasicRow::ZMediaPowerUp:
    case BasicRow::ZHeadClose:
        PlanPaperDependentRow(w);
        return;
    default:
        break;
    }
    switch (w.def.rule) {
    case RowValueRule::OnOffWord:
        PlanOnOffRow(w);
        return;
    case RowValueRule::PrintMode:
        PlanPrintModeRow(w);
        return;
    case RowValueRule::OptionList:
        PlanOptionListRow(w);
        return;
    case RowValueRule::Emulation:
        PlanEmulationRow(w);
        return;
    case RowValueRule::ItemIndex:
        PlanBuzzerRow(w);
        return;
    case RowValueRule::ItemText:
        PlanItemTextRow(w);
        return;
    case RowValueRule::Number:
        PlanNumberRow(w);
        return;
    }
}

} // namespace

BasicPageState::BasicPageState()
{
    // Done in the constructor so that a state filled by hand, without Current, can translate
    // emulation names too.
    aliases.Setup(0);
}

// ---- Items ----

QStringList HeatAdjItems()
{
    QStringList items;
    // Both ends are included. The rows are matched by this text, not by position, so the first
    // value need not be 0.
    for (int n = kHeatAdjFirst; n <= kHeatAdjLast; ++n)
        items << QString::number(n);
    return items;
}

QStringList BuzzerVolumeItems()
{
    // Off, then the three volumes.
    static constexpr const char* kKeys[] = {"cmbBuzzerVolume1", "cmbBuzzerVolume2", "cmbBuzzerVolume3",
                                            "cmbBuzzerVolume4"};
    // The order carries meaning: PlanBuzzerRow sends an item's position and ReadBuzzerRow uses the
    // printer's number as position. Reordering the keys would change the volume that is set.
    QStringList items;
    for (const char* key : kKeys)
        items << core::langText(QLatin1String(key));
    return items;
}

namespace
{

// The items of `row` as its lists were last filled, position for position: the captions the combo shows, or
// with `values` what each caption stands for whatever its language.
QStringList BasicRowItems(const TZumoVarLists& lists, BasicRow row, bool values)
{
    // One switch serves captions and values, which keeps the two results aligned position by
    // position.
    const auto of = [values](const OptionList& list) { return values ? list.values() : list.captions(); };
    switch (row) {
    case BasicRow::Ribbon:
        return of(lists.RibbonList);
    case BasicRow::ZPrintMode:
        // Numbered printers choose among the numbered modes; text-command printers among their words.
        if (lists.UsesNumberedValues())
            return of(lists.ZPrintModeList);
        return values ? lists.PrintModeValues : lists.PrintModeCaptions;
    case BasicRow::SensorSelect:
        return of(lists.SensorSelectList);
    case BasicRow::ZMediaPowerUp:
        return of(lists.ZMediaPowerUpList);
    case BasicRow::ZHeadClose:
        return of(lists.ZHeadCloseList);
    case BasicRow::Protocol:
        return of(lists.ProtocolList);
    case BasicRow::PaperSensor:
        return of(lists.PaperSensorList);
    case BasicRow::ReprintAfterError:
        return of(lists.ReprintAfterErrorList);
    case BasicRow::BuzzerVolume: {
        if (!values)
            return BuzzerVolumeItems();
        // The item's position is the printer's value.
        QStringList positions;
        // Gives "0" to "3" for the four items, matching the index that PlanBuzzerRow sends.
        for (int i = 0; i < int(BuzzerVolumeItems().size()); ++i)
            positions << QString::number(i);
        return positions;
    }
    case BasicRow::HeatAdj:
        return HeatAdjItems();
    case BasicRow::MaxiMumLen:
    case BasicRow::TearOff:
    case BasicRow::PrintSpeed:
    case BasicRow::Density:
        // These rows are edits without a list, so the result is empty.
        break;
    }
    return {};
}

} // namespace

QStringList FillBasicRowList(TZumoVarLists& lists, BasicRow row, int generation, int sensorMode)
{
    // Fills the list inside `lists` and then returns the captions from it. For a text-command
    // printer the print-mode captions come from PrintModeCaptions, which is not filled here;
    // FillLists has BuildPrintModeArrays do that beforehand.
    switch (row) {
    case BasicRow::Ribbon:
        lists.FillRibbonList(lists.RibbonList);
        break;
    case BasicRow::ZPrintMode:
        lists.FillZPrintModeList(lists.ZPrintModeList);
        break;
    case BasicRow::SensorSelect:
        lists.FillSensorSelectList(lists.SensorSelectList, sensorMode);
        break;
    case BasicRow::ZMediaPowerUp:
        lists.FillZMediaPowerUpList(lists.ZMediaPowerUpList);
        break;
    case BasicRow::ZHeadClose:
        lists.FillZHeadCloseList(lists.ZHeadCloseList);
        break;
    case BasicRow::Protocol:
        lists.FillProtocolList(lists.ProtocolList);
        break;
    case BasicRow::PaperSensor:
        lists.FillPaperSensorList(lists.PaperSensorList, sensorMode);
        break;
    case BasicRow::ReprintAfterError:
        // Generation-1 printers take the numbers 1 and 0, the others the words on and off.
        lists.FillReprintAfterErrorList(lists.ReprintAfterErrorList,
                                        generation == 1 ? option_lists::ModelMode : option_lists::LanguageMode);
        break;
    case BasicRow::BuzzerVolume:
    case BasicRow::HeatAdj:
    case BasicRow::MaxiMumLen:
    case BasicRow::TearOff:
    case BasicRow::PrintSpeed:
    case BasicRow::Density:
        break;
    }
    return BasicRowItems(lists, row, false);
}

QStringList BasicRowValues(const TZumoVarLists& lists, BasicRow row)
{
    return BasicRowItems(lists, row, true);
}

// ---- State ----

void BasicPageState::FillLists(TZumoVarLists& lists, int generation)
{
    // Must come before the loop, because the print-mode row of a text-command printer takes its
    // items from these arrays.
    lists.BuildPrintModeArrays();
    // The counter is cast to BasicRow, so the enumerators have to run from 0 to kBasicRowCount - 1
    // without gaps.
    for (int i = 0; i < kBasicRowCount; ++i)
        (void)FillBasicRowList(lists, BasicRow(i), generation);
}

BasicPageState BasicPageState::Current(const TZumoVarLists& lists)
{
    // Takes copies of the lists, so a later refill does not change a read or write that works on
    // this state. After a refill a new state has to be taken.
    BasicPageState s;
    // Set before the rest because the unit setting below and FillItemsFromLists at the end both
    // ask it.
    s.ctx = CurrentRowContext(lists);
    s.zone = ParamZone;
    s.units = CurrentUnitContext();
    s.units.passThrough = s.ctx.HasFeature(FTNNo_ZdzccdType1);
    // Without a global object, debug mode counts as off.
    s.debugMode = GlobalVar != nullptr && GlobalVar->DebugMode != 0;
    s.readErrorText = ErrReadDataText;
    s.LoadCaptions();
    s.ribbonList = lists.RibbonList;
    s.zPrintModeList = lists.ZPrintModeList;
    s.sensorSelectList = lists.SensorSelectList;
    s.zMediaPowerUpList = lists.ZMediaPowerUpList;
    s.zHeadCloseList = lists.ZHeadCloseList;
    s.protocolList = lists.ProtocolList;
    s.paperSensorList = lists.PaperSensorList;
    s.reprintAfterErrorList = lists.ReprintAfterErrorList;
    s.printModeValues = lists.PrintModeValues;
    s.printModeCaptions = lists.PrintModeCaptions;
    s.cutterCaption = lists.GetCutterCaption();
    s.peelCaption = lists.GetPeelCaption();
    // Has to follow the copying above: it derives the items from this state's own lists, not from
    // `lists`.
    s.FillItemsFromLists();
    return s;
}

void BasicPageState::LoadCaptions()
{
    for (int i = 0; i < kBasicRowCount; ++i)
        captions[std::size_t(i)] = ::CaptionOf(kBasicPageRows[std::size_t(i)]);
}

void BasicPageState::FillItemsFromLists()
{
    for (int i = 0; i < kBasicRowCount; ++i) {
        const ParamRow& row = kBasicPageRows[std::size_t(i)];
        // Print mode is handled ahead of the general case because its items depend on the path:
        // numbered modes for numbered printers, otherwise the captions of the printer's words.
        if (row.rule == RowValueRule::PrintMode) {
            items[std::size_t(i)] = ctx.NumberedValues() ? zPrintModeList.captions() : printModeCaptions;
        } else if (const OptionList* list = ListOf(row.options)) {
            items[std::size_t(i)] = list->captions();
        }
    }
    // Set after the loop because these two rows have fixed items instead of an option list in this
    // state.
    items[std::size_t(BasicRow::BuzzerVolume)] = BuzzerVolumeItems();
    items[std::size_t(BasicRow::HeatAdj)] = HeatAdjItems();
}

// The pointer leads into this state, so it is valid just as long as the state exists. Null means
// the row has no list, and callers have to check for it.
const OptionList* BasicPageState::ListOf(RowOptions options) const
{
    switch (options) {
    case RowOptions::None:
        return nullptr;
    case RowOptions::Ribbon:
        return &ribbonList;
    case RowOptions::ZPrintMode:
        return &zPrintModeList;
    case RowOptions::SensorSelect:
        return &sensorSelectList;
    case RowOptions::ZMediaPowerUp:
        return &zMediaPowerUpList;
    case RowOptions::ZHeadClose:
        return &zHeadCloseList;
    case RowOptions::Protocol:
        return &protocolList;
    case RowOptions::PaperSensor:
        return &paperSensorList;
    case RowOptions::ReprintAfterError:
        return &reprintAfterErrorList;
    }
    return nullptr;
}

QString BasicPageState::CaptionOf(BasicRow row) const
{
    const QString& shown = captions[std::size_t(row)];
    // Falls back to the language key, so a failure line still names its row when no caption text
    // was loaded.
    return shown.isEmpty() ? CaptionKeyOf(BasicRowDef(row)) : shown;
}

bool BasicPageApplies(const RowContext& ctx)
{
    // The read plan and the write plan both ask this first and stay empty for a skipped model.
    return !ctx.ModelIn(BasicPageSkippedModels);
}

// ---- Reading ----

std::vector<BasicReadStep> PlanBasicRead(const BasicPageState& state)
{
    std::vector<BasicReadStep> plan;
    if (!BasicPageApplies(state.ctx))
        return plan;
    for (BasicRow row : kBasicReadOrder) {
        const ParamRow& def = BasicRowDef(row);
        BasicReadStep step;
        step.row = row;
        // A row whose gate fails still gets a step, so the plan covers the whole page.
        // ReadBasicPage passes over it without asking the printer.
        step.attempted = GateHolds(def.readGate, state.ctx);
        // A skipped row can still count towards progress when its definition says so, which makes
        // the counted items differ from the rows really read.
        step.counted = step.attempted || def.countedWhenSkipped;
        step.path = PathOf(def, state.ctx);
        plan.push_back(step);
    }
    return plan;
}

TextReply PortParamReader::getVal(std::string_view quotedWord)
{
    TextReply reply;
    reply.text = GetValTraced(bytesOf(quotedWord), &reply.count);
    return reply;
}

std::optional<std::uint32_t> PortParamReader::getKeyNumber(std::uint16_t id, NumKeyType type)
{
    // The flag, not the return value, decides about success. Starting at 0 makes a call that
    // leaves it alone a failure, so a received 0 is not confused with no answer.
    int success = 0;
    switch (type) {
    case KeyTypeByte: {
        std::uint8_t value = 0;
        (void)GetKeyByte(KeyTypeByte, success, false, zone_, id, value);
        return success == 1 ? std::optional<std::uint32_t>(value) : std::nullopt;
    }
    case KeyTypeWord: {
        std::uint16_t value = 0;
        (void)GetKeyWord(KeyTypeWord, success, false, zone_, id, value);
        return success == 1 ? std::optional<std::uint32_t>(value) : std::nullopt;
    }
    case KeyTypeDword: {
        std::uint32_t value = 0;
        (void)GetKeyDword(KeyTypeDword, success, false, zone_, id, value);
        return success == 1 ? std::optional<std::uint32_t>(value) : std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

TextReply PortParamReader::getValRaw(std::string_view quotedWord, QByteArray& raw)
{
    TextReply reply;
    reply.text = GetValTracedRaw(bytesOf(quotedWord), &reply.count, &raw);
    return reply;
}

TextReply PortParamReader::getVal2(std::string_view quotedWord)
{
    TextReply reply;
    reply.text = GetValTraced2(bytesOf(quotedWord), &reply.count);
    return reply;
}

std::optional<QString> PortParamReader::getKeyText(std::uint16_t id, int size)
{
    int success = 0;
    QString text;
    (void)GetKeyString(KeyTypeText, success, false, text, size, zone_, id);
    return success == 1 ? std::optional<QString>(text) : std::nullopt;
}

std::optional<QByteArray> PortParamReader::getKeyBytes(std::uint16_t id, int size)
{
    int success = 0;
    QByteArray bytes;
    (void)GetKeyBytes(KeyTypeBytes, success, false, size, bytes, zone_, id);
    // Success alone is not enough: the reply must have exactly the requested length, so a caller
    // asking for 6 bytes can index all 6.
    if (success != 1 || bytes.size() != size)
        return std::nullopt;
    return bytes;
}

std::optional<QString> PortParamReader::getDevice(DeviceSetting which)
{
    // A device given to the reader takes precedence over the process's current one. With neither
    // there is no value.
    TDevPrt* device = device_ != nullptr ? device_ : CurrentDevPrt();
    if (device == nullptr)
        return std::nullopt;
    TDevPrt& dev = *device;
    QString text;
    // Anything but 1 is a failure, so this start value also covers a setting without a case below.
    int result = -1;
    switch (which) {
    case DeviceSetting::BtSwitch: result = dev.GetBtSwitch(false, text); break;
    case DeviceSetting::BtSimplePairing: result = dev.GetBtSimplePairing(false, text); break;
    case DeviceSetting::EthSwitch: result = dev.GetEthSwitch(false, text); break;
    case DeviceSetting::WlanSwitch: result = dev.GetWlanSwitch(false, text); break;
    case DeviceSetting::WlanKeyRequire: result = dev.GetWlanKeyRequire(false, text); break;
    }
    if (result != 1)
        return std::nullopt;
    return text;
}

BasicReadResult ReadBasicPage(const BasicPageState& state, const BasicPageValues& shown, ParamReader& reader,
                              std::atomic<std::int32_t>* itemsDone)
{
    BasicReadResult result;
    // Starts from what the page shows but with every row marked invalid. A row that is skipped or
    // fails thus keeps its shown text, while PlanBasicWrite will not send it.
    result.values = shown;
    result.outcome.fill(RowOutcome::NotRead);
    for (BasicRowValue& v : result.values.rows)
        v.valid = false;

    for (const BasicReadStep& step : PlanBasicRead(state)) {
        // Counted before the read is tried, so progress also moves for failed rows and for skipped
        // rows that count. The counter is atomic, so another thread may watch it meanwhile.
        if (step.counted) {
            ++result.itemsCounted;
            if (itemsDone != nullptr)
                itemsDone->fetch_add(1);
        }
        if (!step.attempted)
            continue;
        const RowRead r{state, step, BasicRowDef(step.row), reader, result};
        // The row is decoded into a copy that is stored on success alone, so a half-finished
        // decode cannot reach the page values.
        BasicRowValue value = result.values[step.row];
        if (ReadRow(r, value)) {
            value.valid = true;
            result.values[step.row] = value;
            result.outcome[std::size_t(step.row)] = RowOutcome::Read;
            if (step.row == BasicRow::Protocol)
                result.protocolRead = true;
            if (step.row == BasicRow::PaperSensor)
                result.paperSensorRead = true;
        } else {
            result.outcome[std::size_t(step.row)] = RowOutcome::Failed;
            // A failed row adds its line and the walk goes on, so one unanswered parameter does
            // not cost the remaining rows.
            result.failedLines += FailureLine(state.CaptionOf(step.row), state.readErrorText);
            qCInfo(lcBasicPage) << "read failed:" << Latin1Text(BasicRowDef(step.row).control);
        }
    }
    return result;
}

BasicReadResult ReadBasicPage(const BasicPageState& state, const BasicPageValues& shown,
                              std::atomic<std::int32_t>* itemsDone)
{
    PortParamReader reader(state.zone);
    return ReadBasicPage(state, shown, reader, itemsDone);
}

// ---- Writing ----

QByteArray BasicWriteStep::frame(std::uint8_t zone) const
{
    // The zone goes into numbered frames and has no effect on a text command.
    if (path == ParamPath::Text)
        return BuildSetValCmd(bytesOf(word), value, true).bytes;
    const NumKeyDef* def = FindNumKey(key);
    if (def == nullptr)
        return QByteArray();
    const KeyValueBytes encoded = EncodeKeyNumber(number, def->size, keySigned);
    // An unknown key or a number that cannot be encoded gives an empty array, which callers should
    // treat as no frame.
    return encoded.ok() ? BuildSetKeyFrame(zone, key, encoded.bytes) : QByteArray();
}

BasicWritePlan PlanBasicWrite(const BasicPageState& state, const BasicPageValues& values,
                              const RwTicks& ticks)
{
    BasicWritePlan plan;
    if (!BasicPageApplies(state.ctx))
        return plan;
    for (BasicRow row : kBasicWriteOrder) {
        const ParamRow& def = BasicRowDef(row);
        const int flag = RwFlagIndexOf(def);
        // A row without a read/write flag has a negative index and is not written. The sign is
        // tested first because the index goes straight into the bit set.
        if (flag < 0 || !ticks.test(std::size_t(flag)))
            continue;
        if (!GateHolds(def.writeGate, state.ctx))
            continue;
        const BasicRowValue& value = values[row];
        // Keeps values that did not come from a successful read away from the printer. Those
        // marked notRead are listed in `skipped`; other invalid ones are left out without a trace.
        if (!value.valid) {
            // Not read, or its read failed: the printer keeps what it has, and the result says so.
            if (value.notRead)
                plan.skipped.push_back(row);
            continue;
        }
        // The full set of values goes along because the power-up and head-close rows look at the
        // paper type as well as at their own value.
        PlanRow(RowWrite{state, row, def, value, values, PathOf(def, state.ctx), plan});
    }
    return plan;
}

BasicWritePlan WriteBasicPage(const BasicPageState& state, const BasicPageValues& values,
                              const RwTicks& ticks)
{
    // The whole page is planned before the first command goes out, so a refused row is already
    // known then and does not stop the others.
    BasicWritePlan plan = PlanBasicWrite(state, values, ticks);
    for (const BasicWriteStep& step : plan.steps) {
        if (step.path == ParamPath::Text) {
            (void)SetValLower(bytesOf(step.word), step.value);
            continue;
        }
        int success = 0;
        // The byte case comes first, so keySigned has a say just for wider parameters. There it
        // selects the signed 16-bit call, which lets a negative number such as -5 through.
        if (step.keyType == KeyTypeByte)
            (void)SetKeyByte(KeyTypeByte, success, step.number, state.zone, step.key);
        else if (step.keySigned)
            (void)SetKeySmallInt(KeyTypeWord, step.number, state.zone, step.key);
        else if (step.keyType == KeyTypeWord)
            (void)SetKeyWord(KeyTypeWord, step.number, state.zone, step.key);
        else if (step.keyType == KeyTypeDword)
            (void)SetKeyDword(KeyTypeDword, step.number, state.zone, step.key);
    }
    // The plan tells what was sent, refused or skipped. The results of the single send calls are
    // not part of it, so a caller who needs certainty has to read the page again.
    return plan;
}
