// Option lists of the settings controls: the fill rules per model and generation, and their lookups.
#include "printer/mdlZumoVarLists.h"

#include "core/mdlConstLangVar.h"
#include "core/mdlFunction.h"
#include "core/mdlGlobal.h"
#include "core/text_provider.h"
#include "printer/PrinterNumKey_CMD_Key.h"
#include "printer/code_page_list.h"
#include "printer/mdlConst_Ftn.h"
#include "printer/mdlZumoFuncFTN.h"

namespace
{

// Each byte becomes the character with the same number, so this works for ASCII keys and words
// only. Text outside Latin-1, such as the Chinese caption in RotaryCutterCaption, has to be a
// QStringLiteral.
QString latin(const char* text)
{
    return QString::fromLatin1(text);
}

// Caption of a language key in the current language.
QString text(const char* key)
{
    // The lookup runs on each call and the lists store the resulting text. A list filled before a
    // language change therefore keeps its old captions until it is filled again.
    return core::langText(latin(key));
}

// The fixed value words. A private instance holds exactly the values of the singleton, so the lists
// need no start-up order and can be computed in tests.
const TConstVar& words()
{
    // Built on the first call and shared from then on; C++ guarantees that the initialisation of a
    // local static runs once even when several threads arrive together.
    static const TConstVar instance;
    return instance;
}

// The same value on numbered printers as a number, otherwise as a word.
QString pick(const OptionListInputs& in, const char* number, const QString& word)
{
    // The choice is made per call from the inputs, so one list function serves both kinds of
    // printer: DhcpOnValue gives "1" on a numbered printer and "on" on the others.
    return in.Numbered() ? latin(number) : word;
}

// A literal word matches this overload exactly, so it goes through latin() and does not depend on
// QString's implicit conversion from char pointers.
QString pick(const OptionListInputs& in, const char* number, const char* word)
{
    return pick(in, number, latin(word));
}

// The ON/OFF pair of the switch lists with fixed captions.
OptionList onOffList()
{
    // The values are digits on every printer here. Lists whose values change to words on some
    // printers use pick() instead.
    return {{.value = QStringLiteral("1"), .caption = QStringLiteral("ON")},
            {.value = QStringLiteral("0"), .caption = QStringLiteral("OFF")}};
}

// Feed, calibration, none: the lines of the two power-up lists (calibration only when supported).
OptionList mediaActionList(const OptionListInputs& in)
{
    // The values do not follow the line order: the lines hold 1, 2, 0. Without the calibration
    // line "none" moves from index 2 to index 1, so a line has to be found by value and not by a
    // fixed position.
    OptionList list;
    list.add(pick(in, "1", "feed"), text("cmbZMediaPowerUp1"));
    // This feature is a negative one: a model that has it loses the calibration line, and a model
    // without it keeps the line. EnumWordTable applies the same test to its table 4, and the two
    // must stay in step.
    if (!in.HasFeature(latin(FTNNo_cmbZMediaPowerUp2_SupportStyle__02_IsN)))
        list.add(pick(in, "2", "calibration"), text("cmbZMediaPowerUp2"));
    list.add(pick(in, "0", "none"), text("cmbZMediaPowerUp4"));
    return list;
}

// An emulation's caption without the mark that flags an AUTO line shown by user option.
QString unmarkedCaption(const QString& caption)
{
    // Takes off one trailing '*' at most, so "AUTO*" becomes "AUTO" and "ZPL" comes back
    // unchanged.
    return caption.endsWith(u'*') ? caption.chopped(1) : caption;
}

// Compares captions, not values, because the value of one emulation may be a number or a word
// depending on the printer and the rule that added it, while its caption stays the same apart from
// the mark.
bool holdsEmulation(const OptionList& list, const QString& emulation)
{
    for (const OptionItem& item : list) {
        if (unmarkedCaption(item.caption) == emulation)
            return true;
    }
    return false;
}

} // namespace

// ---- OptionList ----

OptionList::OptionList(std::initializer_list<OptionItem> items) : items_(items) {}

void OptionList::add(const QString& value, const QString& caption)
{
    // Appends without looking for duplicates, so the order of the calls is the order of the lines.
    // A caller that must not repeat a line checks first, as ProtocolList does with holdsEmulation.
    items_.push_back({.value = value, .caption = caption});
}

void OptionList::clear()
{
    items_.clear();
}

QStringList OptionList::lines() const
{
    // Gives one "value=caption" text per item, such as "1=ON". The blank item of
    // ProtocolAutoSupportList comes out as a lone "=".
    QStringList out;
    out.reserve(size());
    for (const OptionItem& item : items_)
        out.append(item.value + u'=' + item.caption);
    return out;
}

QStringList OptionList::captions() const
{
    // Keeps the item order, so position i here and position i in values() belong to the same item.
    // BuildPrintModeArrays relies on that.
    QStringList out;
    out.reserve(size());
    for (const OptionItem& item : items_)
        out.append(item.caption);
    return out;
}

QStringList OptionList::values() const
{
    QStringList out;
    out.reserve(size());
    for (const OptionItem& item : items_)
        out.append(item.value);
    return out;
}

int OptionList::indexOfCaption(const QString& caption) const
{
    // The comparison is exact, including case, and the first of several equal captions wins. -1
    // means that no line has this caption.
    for (int i = 0; i < size(); ++i) {
        if (items_[std::size_t(i)].caption == caption)
            return i;
    }
    return -1;
}

int OptionList::indexOfValue(const QString& value) const
{
    // Values may repeat within a list. On a numbered printer the gap line and the fourth line of
    // PaperSensorList both hold "2", so a search for "2" in gap, continuous, fourth gives 0 and
    // never 2.
    for (int i = 0; i < size(); ++i) {
        if (items_[std::size_t(i)].value == value)
            return i;
    }
    return -1;
}

// ---- Inputs and the value rule ----

bool NumberedValueRule(int generation, const QString& model, int altCmdSet)
{
    // Any one of the four grounds is enough. Generation 2 with altCmdSet 1 is numbered, while
    // generation 2 with altCmdSet 0 uses words unless the model is U570 or a key-only one.
    return generation == 1 || IsKeyOnlyModel(model) || model == QLatin1StringView("U570") || altCmdSet == 1;
}

bool OptionListInputs::HasFeature(const QString& featureId) const
{
    // A feature function supplied in the inputs answers alone and the global check is not asked.
    // Without one, the question goes to IsFtnEnabled for the model held in these inputs, which
    // need not be the model applied last.
    return feature ? feature(featureId) : IsFtnEnabled(featureId, model);
}

namespace option_lists
{

namespace
{

QString languageName(const OptionListInputs& in, const char* key)
{
    // The same pattern as HasFeature: a supplied function replaces the file. Otherwise the names
    // come from the Global section, so they do not change with the language selected.
    if (in.languageName)
        return in.languageName(latin(key));
    return ReadLanguageText(LangIniFileName, QStringLiteral("Global"), latin(key));
}

} // namespace

bool IsNewerModel(const QString& model)
{
    // Goes by the model name alone; the generation and the command set play no part.
    // ZPrintModeList uses it to decide on the rotary cutter line.
    return IsInCommaList(model, latin(NewerModelList));
}

// ---- Single values and captions ----

QString DhcpOnValue(const OptionListInputs& in)
{
    // The list and the matching getter of TZumoVarLists both take the value from here, so code
    // that compares a setting with the getter agrees with the line in the list. The other single
    // values below work the same way.
    return pick(in, "1", "on");
}
QString DhcpOffValue(const OptionListInputs& in)
{
    return pick(in, "0", "off");
}
QString WlanDhcpOnValue(const OptionListInputs& in)
{
    return pick(in, "1", "on");
}
QString WlanDhcpOffValue(const OptionListInputs& in)
{
    return pick(in, "0", "off");
}
QString WlanModeApValue(const OptionListInputs& in)
{
    // The numbered work modes are 1 here and 2 in WlanModeStaValue. Neither is 0, unlike the
    // on/off pairs, so the number must not be treated as a switch.
    return pick(in, "1", words().WlanModeAp);
}
QString WlanModeStaValue(const OptionListInputs& in)
{
    return pick(in, "2", words().WlanModeSta);
}
QString AutoformOnValue(const OptionListInputs& in)
{
    return pick(in, "1", "on");
}
QString AutoformOffValue(const OptionListInputs& in)
{
    return pick(in, "0", "off");
}
QString CharSetDoubleByteValue()
{
    // Takes no inputs because this value is the same digit on every printer.
    return QStringLiteral("0");
}
QString LoadMethodUtf8Value()
{
    // The value is one less than the method number in the caption: LoadMethodList shows this line
    // as method 2 with ":UTF-8" appended.
    return QStringLiteral("1");
}
QString DplControlCodesCustomValue()
{
    return QStringLiteral("custom");
}
QString CutterCaption()
{
    // Reads the same key as the cutter line of ZPrintModeList and PrintModeList, so a selected
    // caption can be compared with this text to recognise the cutter.
    return text("cmbAction4");
}
QString PeelCaption()
{
    return text("cmbAction3");
}
QString NetSwitchOnCaption()
{
    return text("Lang_Word_Open2");
}
QString WlanSwitchOnCaption()
{
    return text("Lang_Word_Open2");
}
QString WlanDhcpOnCaption()
{
    // Fixed text that is not translated, unlike the caption of the WLAN switch, which comes from a
    // language key.
    return QStringLiteral("ON");
}
QString WlanDhcpOffCaption()
{
    return QStringLiteral("OFF");
}
QString WlanModeApCaption()
{
    return text("cmbWorkMode1");
}
QString WlanModeStaCaption()
{
    return text("cmbWorkMode2");
}

// Portuguese has captions of its own for the two character sets.
QString CharSetDoubleByteCaption(const OptionListInputs& in)
{
    return in.languageId == QLatin1StringView("1046") ? text("btnCharSet_DoubleByte")
                                                      : text("Lang_All_00210274_12");
}

QString CharSetUtf8Caption(const OptionListInputs& in)
{
    return in.languageId == QLatin1StringView("1046") ? text("btnCharSet_UTF8_Encoding")
                                                      : text("Lang_All_00210274_13");
}

// The load-method template holds "{[0]}" where the method number goes.
QString LoadMethod1Caption()
{
    // Every occurrence of the mark is replaced. A template without the mark comes back unchanged,
    // so the caption then carries no method number.
    return text("Lang_All_00210275_51").replace(QStringLiteral("{[0]}"), QStringLiteral("1"));
}

QString RotaryCutterCaption(const OptionListInputs& in)
{
    // This language takes its caption from the code and all others read it by key. ZPrintModeList
    // and PrintModeList both call this function, so the rotary cutter has one caption in both.
    if (in.languageId == QLatin1StringView("1028"))
        return QStringLiteral("旋刀裁切");
    return text("Lang_All_00210167_14");
}

// ---- Lists with fixed lines ----

OptionList BtSimplePairingList()
{
    // The open caption belongs to 0 and the close caption to 1, the opposite of BtSwitchList. Code
    // that handles both settings must not share one meaning of "1".
    return {{.value = QStringLiteral("0"), .caption = text("Lang_Word_Open2")},
            {.value = QStringLiteral("1"), .caption = text("Lang_Word_Close2")}};
}

OptionList BtSwitchList(const OptionListInputs& in)
{
    // Only the values depend on the printer; order and captions stay the same, so an index into
    // this list means the same on every model.
    return {{.value = pick(in, "1", words().BtSwitchOn), .caption = text("Lang_Word_Open2")},
            {.value = pick(in, "0", words().BtSwitchOff), .caption = text("Lang_Word_Close2")}};
}

OptionList FwCheckOnRunList()
{
    return {{.value = words().FwVerCheckOnRunOn, .caption = text("Lang_All_00010004_11")},
            {.value = words().FwVerCheckOnRunOff, .caption = text("Lang_All_00010005_11")}};
}

OptionList FwCheckOnSelPrtList()
{
    return {{.value = words().FwVerCheckOnSelectOn, .caption = text("Lang_All_00010004_11")},
            {.value = words().FwVerCheckOnSelectOff, .caption = text("Lang_All_00010005_11")}};
}

OptionList CharSetList(const OptionListInputs& in)
{
    return {{.value = CharSetDoubleByteValue(), .caption = CharSetDoubleByteCaption(in)},
            {.value = QStringLiteral("1"), .caption = CharSetUtf8Caption(in)}};
}

OptionList LoadMethodList()
{
    // The template is read once for the second line, while LoadMethod1Caption reads it again for
    // the first. The ":UTF-8" ending keeps the two captions distinct even when a translation lacks
    // the number mark.
    const QString format = text("Lang_All_00210275_51");
    QString second = format;
    second.replace(QStringLiteral("{[0]}"), QStringLiteral("2"));
    return {{.value = QStringLiteral("0"), .caption = LoadMethod1Caption()},
            {.value = LoadMethodUtf8Value(), .caption = second + QStringLiteral(":UTF-8")}};
}

OptionList ParityList()
{
    return {{.value = QStringLiteral("0"), .caption = QStringLiteral("None")},
            {.value = QStringLiteral("1"), .caption = QStringLiteral("Even")},
            {.value = QStringLiteral("2"), .caption = QStringLiteral("Odd")}};
}

OptionList StopBitsList()
{
    return {{.value = QStringLiteral("1"), .caption = QStringLiteral("1")},
            {.value = QStringLiteral("2"), .caption = QStringLiteral("2")}};
}

OptionList FlowControlList(const OptionListInputs& in)
{
    OptionList list;
    // Only these two models can switch flow control off. On them RTS/CTS is at index 1, on the
    // others at index 0, so select a line by its value.
    if (IsInCommaList(in.model, QStringLiteral(",DYY-11VK,DYY-11VKC,")))
        list.add(QStringLiteral("0"), QStringLiteral("NONE"));
    // The values 4 and 1 are not positions, and the larger one comes first.
    list.add(QStringLiteral("4"), QStringLiteral("RTS/CTS"));
    list.add(QStringLiteral("1"), QStringLiteral("XON/XOFF"));
    return list;
}

OptionList PrintMethodList()
{
    // A single line, so the control offers no real choice and index 0 is the only valid selection.
    return {{.value = QStringLiteral("1"), .caption = text("cmbThermalTransfer")}};
}

OptionList RibbonSwitchList()
{
    return onOffList();
}
OptionList CutterRetreatList()
{
    return onOffList();
}
OptionList DetectionSwitchList()
{
    return onOffList();
}

// Generation-1 printers take the control-code set as a number; the custom set exists only on some models.
OptionList DplControlCodesList(const OptionListInputs& in)
{
    // Narrower than Numbered(): only the generation counts here. A U570 of generation 2 gets
    // "standard" from this list but "1" from DhcpList, so replacing this test with Numbered()
    // would change the values for such models.
    const bool numbered = in.generation == 1;
    OptionList list;
    list.add(numbered ? QStringLiteral("0") : QStringLiteral("standard"), text("cmbDControlCodes1"));
    list.add(numbered ? QStringLiteral("1") : QStringLiteral("alternate"), text("cmbDControlCodes2"));
    list.add(numbered ? QStringLiteral("2") : QStringLiteral("alternate-2"), text("cmbDControlCodes3"));
    if (in.HasFeature(latin(FTNNo_DplControlCodes_ValueSome__01_custom_IsY)))
        list.add(numbered ? QStringLiteral("4") : DplControlCodesCustomValue(), text("Lang_All_00210352_11"));
    return list;
}

OptionList DplModuleSwitchList()
{
    // Three states: 1 has the caption used for on in FwCheckOnRunList and 2 the one used for off,
    // while 0 is a third choice. The value cannot be read as a plain boolean.
    return {{.value = QStringLiteral("0"), .caption = text("Lang_All_00210295_11")},
            {.value = QStringLiteral("1"), .caption = text("Lang_All_00010004_11")},
            {.value = QStringLiteral("2"), .caption = text("Lang_All_00010005_11")}};
}

OptionList DplModuleStyleAList()
{
    return {{.value = QStringLiteral("0"), .caption = text("Lang_All_00210295_11")},
            {.value = QStringLiteral("1"), .caption = text("Lang_All_00210352_12")}};
}

// The blank first line stands for "not set".
OptionList ProtocolAutoSupportList()
{
    // The empty value makes GetValueToWrite return nothing for this line. In ProtocolList "2" and
    // blank both leave the optional AUTO line out, except for display model qG5, where blank
    // counts as "1" and only "2" hides the line.
    return {{.value = QString(), .caption = QString()},
            {.value = QStringLiteral("1"), .caption = text("Lang_All_00010004_11")},
            {.value = QStringLiteral("2"), .caption = text("Lang_All_00010005_11")}};
}

OptionList DisplayLangList(const OptionListInputs& in)
{
    // The values are fixed words for every printer; only the captions come from the language file,
    // through languageName.
    return {{.value = words().DisplayLangEnglish, .caption = languageName(in, "Lang_Word_EN")},
            {.value = words().DisplayLangChinese, .caption = languageName(in, "Lang_Word_CN")},
            {.value = words().DisplayLangFrench, .caption = languageName(in, "Lang_Word_Fy")}};
}

OptionList DhcpList(const OptionListInputs& in)
{
    // OFF has to stay the second line, because FillDhcpList records its index as the constant 1.
    return {{.value = DhcpOnValue(in), .caption = QStringLiteral("ON")},
            {.value = DhcpOffValue(in), .caption = QStringLiteral("OFF")}};
}

OptionList NetSwitchList(const OptionListInputs& in)
{
    return {{.value = pick(in, "1", words().EthSwitchOn), .caption = NetSwitchOnCaption()},
            {.value = pick(in, "0", words().EthSwitchOff), .caption = text("Lang_Word_Close2")}};
}

OptionList WlanSwitchList(const OptionListInputs& in)
{
    return {{.value = pick(in, "1", words().WlanSwitchOn), .caption = WlanSwitchOnCaption()},
            {.value = pick(in, "0", words().WlanSwitchOff), .caption = text("Lang_Word_Close2")}};
}

OptionList WlanKeyRequireList(const OptionListInputs& in)
{
    return {{.value = pick(in, "1", words().WlanKeyRequiredYes), .caption = text("Lang_Word_NeededY")},
            {.value = pick(in, "0", words().WlanKeyRequiredNo), .caption = text("Lang_Word_NeededN")}};
}

OptionList WlanDhcpList(const OptionListInputs& in)
{
    return {{.value = WlanDhcpOnValue(in), .caption = WlanDhcpOnCaption()},
            {.value = WlanDhcpOffValue(in), .caption = WlanDhcpOffCaption()}};
}

OptionList WlanModeList(const OptionListInputs& in)
{
    return {{.value = WlanModeApValue(in), .caption = WlanModeApCaption()},
            {.value = WlanModeStaValue(in), .caption = WlanModeStaCaption()}};
}

// Some text-command printers always run with a ribbon and offer only "on".
OptionList RibbonList(const OptionListInputs& in)
{
    // Numbered printers return before the ribbon feature is looked at, so they get both lines even
    // when the model has that feature.
    if (in.Numbered())
        return onOffList();
    OptionList list;
    list.add(QStringLiteral("on"), QStringLiteral("ON"));
    if (!in.HasFeature(latin(FTNNo_IsRibbon_Cmb1)))
        list.add(QStringLiteral("off"), QStringLiteral("OFF"));
    return list;
}

// Numbered print modes: 1 cutter, 5 rotary cutter (models asked for their generation), 2 tear, 3 peel.
OptionList ZPrintModeList(const OptionListInputs& in)
{
    // The values are digits on every printer, without pick(). On a newer model the lines hold 1,
    // 5, 2, 3, otherwise 1, 2, 3: the rotary line goes in second and moves tear from index 1 to 2
    // and peel from 2 to 3.
    OptionList list;
    list.add(QStringLiteral("1"), CutterCaption());
    if (IsNewerModel(in.model))
        list.add(QStringLiteral("5"), RotaryCutterCaption(in));
    list.add(QStringLiteral("2"), text("cmbAction2"));
    list.add(QStringLiteral("3"), PeelCaption());
    return list;
}

OptionList ZMediaPowerUpList(const OptionListInputs& in)
{
    // Shares its lines with ZHeadCloseList. A change in mediaActionList reaches both settings.
    return mediaActionList(in);
}
OptionList ZHeadCloseList(const OptionListInputs& in)
{
    return mediaActionList(in);
}

OptionList CodePageList()
{
    // The value is repeated at the start of the caption, so the user sees "value : name : code
    // page". The lines follow the order of CodePageTable.
    OptionList list;
    for (const CodePageEntry& entry : CodePageTable) {
        const QString value = latin(entry.value);
        list.add(value, value + QStringLiteral(" : ") + latin(entry.name) + QStringLiteral(" : ") +
                            latin(entry.codePage));
    }
    return list;
}

// ---- Lists that depend on a mode or on features ----

PaperSensorChoice PaperSensorList(const OptionListInputs& in, int mode)
{
    // The entries are used as indexes into the items array below, so both must keep the same
    // order.
    enum Entry { Gap, BlackMark, Continuous, Fourth };
    // On a numbered printer the fourth line shares "2" with the gap line, so the value alone
    // cannot tell them apart. On the others it is empty, and GetValueToWrite then returns nothing
    // for it.
    const OptionItem items[] = {
        {.value = pick(in, "2", "gap"), .caption = text("cmbPaperSensor2")},
        {.value = pick(in, "1", "black_mark"), .caption = text("cmbPaperSensor3")},
        {.value = pick(in, "0", "continuous"), .caption = text("cmbPaperSensor4")},
        {.value = pick(in, "2", ""), .caption = text("Lang_All_00210094_12")},
    };

    // Each later matching rule replaces the order of an earlier one.
    std::vector<Entry> order;
    // Outside ModelMode the features are not asked, the order stays empty and the fallback below
    // supplies all three sensors.
    if (mode == ModelMode) {
        if (in.HasFeature(latin(FTNNo_PaperSensor_Cmb1)))
            order = {Gap, Continuous};
        if (in.HasFeature(latin(FTNNo_PaperSensor_Cmb2)))
            order = {Gap, Continuous, Fourth};
        // A key-only model gets this order without having the feature, whatever the two rules
        // above chose. It has no gap line, so gapIndex keeps its initial value.
        if (in.HasFeature(latin(FTNNo_PaperSensor_Cmb3)) || ::IsKeyOnlyModel(in.model))
            order = {BlackMark, Continuous, Fourth};
    }
    // Reached in another mode or when no rule matched: continuous, black mark, gap. The result
    // therefore always has at least two lines.
    if (order.empty())
        order = {Continuous, BlackMark, Gap};

    PaperSensorChoice choice;
    // The indexes are recorded while the lines are added, so they follow whatever order was
    // chosen. For black mark, continuous, fourth the result is blackMarkIndex 0 and
    // continuousIndex 1; the fourth line has no index of its own.
    for (int i = 0; i < int(order.size()); ++i) {
        const Entry entry = order[std::size_t(i)];
        choice.list.add(items[entry].value, items[entry].caption);
        if (entry == Gap)
            choice.gapIndex = i;
        else if (entry == BlackMark)
            choice.blackMarkIndex = i;
        else if (entry == Continuous)
            choice.continuousIndex = i;
    }
    return choice;
}

SensorSelectChoice SensorSelectList(const OptionListInputs& in, int mode)
{
    // Computed once because both forms of the list contain this line and must give it the same
    // value.
    const QString transmissive = pick(in, "1", "transmissive");
    SensorSelectChoice choice;
    // Such a model offers one sensor only. The transmissive line moves from index 1 to 0, and
    // reflectiveIndex is left at its initial value because there is no reflective line.
    if (mode == ModelMode && in.HasFeature(latin(FTNNo_SensorSelect_Type1))) {
        choice.list.add(transmissive, text("cmbSensorSelect3"));
        choice.transmissiveIndex = 0;
        return choice;
    }
    choice.list.add(pick(in, "0", "auto"), text("cmbSensorSelect2"));
    choice.list.add(transmissive, text("cmbSensorSelect3"));
    choice.list.add(pick(in, "2", "reflective"), text("cmbSensorSelect4"));
    // These two constants describe the order of the three additions above; moving a line means
    // changing them as well.
    choice.transmissiveIndex = 1;
    choice.reflectiveIndex = 2;
    return choice;
}

OptionList ReprintAfterErrorList(int mode)
{
    // The mode alone decides between digits and words here; the generation and the model are not
    // consulted.
    const bool numbered = mode == ModelMode;
    return {{.value = numbered ? QStringLiteral("1") : QStringLiteral("on"), .caption = text("_Open")},
            {.value = numbered ? QStringLiteral("0") : QStringLiteral("off"), .caption = text("_Close")}};
}

OptionList ProtocolList(const OptionListInputs& in)
{
    // The enumerators index the name table and both number tables, so all four must keep the same
    // order.
    enum Emulation { Auto, Tspl, Epl, Zpl, Dpl };
    static const char* const names[] = {"AUTO", "TSPL", "EPL", "ZPL", "DPL"};
    // Numbered printers take a number per emulation; the KeyOnlyModels printers number them their own way.
    static const char* const keyOnlyNumbers[] = {"0", "1", "3", "2", "4"};
    // AUTO is 0 in both tables, but the rest differ: TSPL is 4 here and 1 on a key-only model, ZPL
    // is 1 here and 2 there. A stored number means nothing without the model it belongs to.
    static const char* const numberedNumbers[] = {"0", "4", "2", "1", "3"};
    // NumberedValueRule counts key-only models as numbered too, so value() has to test for them
    // first; otherwise they would get the numbers of the other table.
    const bool keyOnly = ::IsKeyOnlyModel(in.model);
    const bool numbered = in.Numbered();
    auto value = [&](Emulation e) {
        if (keyOnly)
            return latin(keyOnlyNumbers[e]);
        return latin(numbered ? numberedNumbers[e] : names[e]);
    };
    auto feature = [&](const char* id) { return in.HasFeature(latin(id)); };
    // These two models act as if they had the TSPL and ZPL features. They also skip the default
    // lines below, so without other features their list is TSPL, ZPL, with the values 4 and 1 on
    // generation 1.
    const bool tsplAndZplModel = IsInCommaList(in.model, QStringLiteral(",qR355 Plus,MV580,"));

    // An option the user has set is kept; only an empty one is replaced, and only for this display
    // model. The test uses the display name, which can differ from the model name used elsewhere
    // here.
    QString autoOption = in.protocolAutoOption;
    if (autoOption.isEmpty() && in.displayModel == QLatin1StringView("qG5"))
        autoOption = QStringLiteral("1");

    OptionList list;
    // May add nothing: with the support feature present, the line depends on the option being "1".
    // Callers cannot count on an AUTO line afterwards.
    auto addAuto = [&] {
        if (feature(FTNNo_ProtocolType_Auto_Support__01_IsY)) {
            // Shown only when the user option asks for it, marked so the user sees where it comes from.
            if (autoOption == QLatin1StringView("1"))
                list.add(value(Auto), QStringLiteral("AUTO*"));
        } else {
            // Without the support feature AUTO is shown unmarked, and the user option has no
            // effect.
            list.add(value(Auto), QStringLiteral("AUTO"));
        }
    };
    auto addEmulation = [&](Emulation e) { list.add(value(e), latin(names[e])); };
    // The value is passed separately from the emulation because some callers want the printer's
    // number and others the plain word. The line is skipped when the emulation is already listed
    // under any value.
    auto addIfMissing = [&](Emulation e, const QString& lineValue) {
        if (!holdsEmulation(list, latin(names[e])))
            list.add(lineValue, latin(names[e]));
    };

    // The base lines come from the first matching case only. The single features further down can
    // still add to them, but they never remove or reorder a line.
    if (feature(FTNNo_ZljType1)) {
        addEmulation(Tspl);
        addEmulation(Epl);
        addEmulation(Zpl);
    } else if (feature(FTNNo_ZljType2)) {
        addEmulation(Zpl);
    } else if (!feature(FTNNo_ZljType_UseDefTypeIsN) && !tsplAndZplModel) {
        // Both conditions are needed: the same models keep AUTO on another generation. The AUTO
        // feature below can still bring the line back, then after the base lines.
        const bool skipAuto = in.generation == 1 &&
                              IsInCommaList(in.model, QStringLiteral(",VYN CY59 USE,VYN CY59 LCD USE,qM5N,"));
        if (!skipAuto)
            addAuto();
        addEmulation(Zpl);
        addEmulation(Dpl);
        addEmulation(Epl);
    }

    // "AUTO*" counts as AUTO in this check, so a line shown by user option is not added a second
    // time.
    if (feature(FTNNo_Zlj_Auto_GetAndSetIsY) && !holdsEmulation(list, latin(names[Auto])))
        addAuto();
    if (feature(FTNNo_Zlj_Tspl_GetAndSetIsY) || tsplAndZplModel)
        addIfMissing(Tspl, value(Tspl));
    // These two features name the emulation as a word on every printer.
    if (feature(FTNNo_Zlj_Epl_GetAndSetIsY))
        addIfMissing(Epl, latin(names[Epl]));
    // Runs after the TSPL and EPL additions, so in a list that started empty ZPL follows them.
    if (feature(FTNNo_Zlj_Zpl_GetAndSetIsY) || tsplAndZplModel)
        addIfMissing(Zpl, value(Zpl));
    if (feature(FTNNo_Zlj_Dpl_GetAndSetIsY))
        addIfMissing(Dpl, latin(names[Dpl]));
    return list;
}

OptionList PrintModeList(const OptionListInputs& in)
{
    // Every line is prepared first and the features then pick among them. The values are words on
    // every printer; the numbered print modes are in ZPrintModeList.
    const TConstVar& w = words();
    const OptionItem tear{.value = w.PrintModeTear, .caption = text("cmbAction2")};
    const OptionItem peel{.value = w.PrintModePeel, .caption = text("cmbAction3")};
    const OptionItem cutter{.value = w.PrintModeCutter, .caption = text("cmbAction4")};
    const OptionItem rollCutter{.value = w.PrintModeRollCutter, .caption = RotaryCutterCaption(in)};
    const OptionItem none{.value = w.PrintModeNone, .caption = text("cmbAction1")};
    const OptionItem recycle{.value = w.PrintModeRecycle, .caption = text("cmbAction5")};

    // The four type features are tested in order and the first match returns, so a model with
    // types 1 and 2 gets the type 1 lines. The roll cutter feature and the qH5L recycle line count
    // only within type 1.
    if (in.HasFeature(latin(FTNNo_BlType1))) {
        OptionList list{tear, peel, cutter};
        if (in.HasFeature(latin(FTNNo_BlType__ContainsCutter_Roll)))
            list.add(rollCutter.value, rollCutter.caption);
        if (in.model == QLatin1StringView("qH5L"))
            list.add(recycle.value, recycle.caption);
        return list;
    }
    if (in.HasFeature(latin(FTNNo_BlType2)))
        return {tear, cutter};
    if (in.HasFeature(latin(FTNNo_BlType3)))
        return {tear, peel, cutter, none};
    if (in.HasFeature(latin(FTNNo_BlType4)))
        return {tear, peel, rollCutter};
    // A model with none of the four features gets the same three lines as a plain type 1 model.
    return {tear, peel, cutter};
}

QStringList EnumWordTable(int table, const OptionListInputs& in)
{
    // Always gives the words, never the numbers, whatever the printer. Only table 4 looks at the
    // inputs, and an unknown table number gives an empty list.
    switch (table) {
    case 0:
        return {QStringLiteral("on"), QStringLiteral("off")};
    case 1:
        // The order differs from the default order of PaperSensorList, which starts with
        // continuous, so an index from one must not be used in the other.
        return {QStringLiteral("gap"), QStringLiteral("black_mark"), QStringLiteral("continuous")};
    case 2:
        // Table 6 holds the same words without the leading "off", so peel is index 2 here and 1
        // there.
        return {QStringLiteral("off"), QStringLiteral("tear"), QStringLiteral("peel"),
                QStringLiteral("cutter")};
    case 3:
        return {QStringLiteral("fixed"), QStringLiteral("auto")};
    case 4: {
        // Built step by step because calibration may be missing; "none" is then at index 1 and not
        // 2.
        QStringList powerUp{QStringLiteral("feed")};
        if (!in.HasFeature(latin(FTNNo_cmbZMediaPowerUp2_SupportStyle__02_IsN)))
            powerUp.append(QStringLiteral("calibration"));
        powerUp.append(QStringLiteral("none"));
        return powerUp;
    }
    case 5:
        return {QStringLiteral("standard"), QStringLiteral("alternate"), QStringLiteral("alternate-2")};
    case 6:
        return {QStringLiteral("tear"), QStringLiteral("peel"), QStringLiteral("cutter")};
    case 7:
        return {QStringLiteral("wpa"), QStringLiteral("wep1"), QStringLiteral("wep2")};
    case 8:
        return {QStringLiteral("ap"), QStringLiteral("sta")};
    case 9:
        return {QStringLiteral("auto"), QStringLiteral("transmissive"), QStringLiteral("reflective")};
    default:
        return {};
    }
}

// Returns the position for the next button and moves the grid on by one, so each call must
// correspond to one placed button. The buttons are expected to share one size, since earlier
// widths and heights are not stored.
GridPlace PlaceNextGridButton(ButtonGrid& grid, int buttonWidth, int buttonHeight)
{
    const int columns = grid.columns > 0 ? grid.columns : 1; // a damaged grid still places in one column
    const int column = grid.count % columns;
    GridPlace place;
    // Whole rows above the button set the top. With 3 columns and count 4 the row is 1, so one
    // button height plus one vertical gap is added to the top margin.
    place.top = (grid.count / columns) * (buttonHeight + grid.verticalGap) + grid.topMargin;
    // The left margin is also the space between columns. With width 100 and margin 10, column 1
    // starts at 1 * 100 + 2 * 10 = 120 and column 0 at 10.
    place.left = column == 0 ? grid.leftMargin : column * buttonWidth + (column + 1) * grid.leftMargin;
    // The count rises only after the position is computed, because the position uses the number of
    // buttons placed before this one.
    ++grid.count;
    // Rounds up so that a started row counts. With 3 columns, 5 buttons give 1 + 1 = 2 rows and 6
    // give 2 + 0 = 2.
    grid.rows = grid.count / columns + (grid.count % columns != 0 ? 1 : 0);
    // This is the column the next button will take, so it is 0 when the last row is full.
    grid.lastColumn = grid.count % columns;
    return place;
}

} // namespace option_lists

// ---- TZumoVarLists ----

TZumoVarLists::TZumoVarLists()
{
    // Fills the first two of each four slots, that is 0, 1, 4, 5, 8 and 9. For the first group,
    // GetSimplePairingValue and GetSimplePairingCaption pair slots 0 and 1 with the captions in
    // slots 2 and 3, which are not set here.
    for (int base : {0, 4, 8}) {
        BtOptionWords[std::size_t(base)] = QStringLiteral("enable");
        BtOptionWords[std::size_t(base + 1)] = QStringLiteral("disable");
    }
    ResetButtonGrid();
}

TZumoVarLists::~TZumoVarLists() = default;

// Takes a fresh snapshot on each call, so a list follows a change of model, generation or language
// at the next fill. The feature and language-name functions are left unset, which sends those
// questions to the global lookups, and the AUTO option is added by FillProtocolList.
OptionListInputs TZumoVarLists::ListInputs() const
{
    OptionListInputs in;
    in.generation = ProtocolGeneration.load();
    in.altCmdSet = AltCmdSet.load();
    in.languageId = CurLanguageId;
    // The leading :: selects the global flag; TZumoVar has a member of the same name that is not
    // visible from this base class.
    in.factoryMode = ::FactoryMode == 1;
    // A virtual call, so TZumoVar can supply its own model name. During construction of this base
    // the override is not active yet and the default below would answer.
    in.model = ListModelName();
    in.displayModel = ListDisplayModelName();
    return in;
}

bool TZumoVarLists::UsesNumberedValues() const
{
    return ListInputs().Numbered();
}

QString TZumoVarLists::ListModelName() const
{
    return FtnCurrentModel();
}

QString TZumoVarLists::ListDisplayModelName() const
{
    // Goes through the virtual function, so a derived class that overrides only ListModelName gets
    // the same name for display.
    return ListModelName();
}

QString TZumoVarLists::ReadProtocolAutoSupportOption() const
{
    // Empty means "not set"; ProtocolList then applies its own default for one display model.
    return QString();
}

void TZumoVarLists::FillBtSimplePairingList(OptionList& list) const
{
    // The assignment replaces the whole content of the caller's list, so there is no need to clear
    // it first. The other fill methods do the same.
    list = option_lists::BtSimplePairingList();
}
void TZumoVarLists::FillBtSwitchList(OptionList& list) const
{
    list = option_lists::BtSwitchList(ListInputs());
}
void TZumoVarLists::FillFwCheckOnRunList(OptionList& list) const
{
    list = option_lists::FwCheckOnRunList();
}
void TZumoVarLists::FillFwCheckOnSelPrtList(OptionList& list) const
{
    list = option_lists::FwCheckOnSelPrtList();
}
void TZumoVarLists::FillCharSetList(OptionList& list) const
{
    list = option_lists::CharSetList(ListInputs());
}
void TZumoVarLists::FillLoadMethodList(OptionList& list) const
{
    list = option_lists::LoadMethodList();
}
void TZumoVarLists::FillParityList(OptionList& list) const
{
    list = option_lists::ParityList();
}
void TZumoVarLists::FillStopBitsList(OptionList& list) const
{
    list = option_lists::StopBitsList();
}
void TZumoVarLists::FillFlowControlList(OptionList& list) const
{
    list = option_lists::FlowControlList(ListInputs());
}
void TZumoVarLists::FillPrintMethodList(OptionList& list) const
{
    list = option_lists::PrintMethodList();
}
void TZumoVarLists::FillRibbonSwitchList(OptionList& list) const
{
    list = option_lists::RibbonSwitchList();
}
void TZumoVarLists::FillCutterRetreatList(OptionList& list) const
{
    list = option_lists::CutterRetreatList();
}
void TZumoVarLists::FillDetectionSwitchList(OptionList& list) const
{
    list = option_lists::DetectionSwitchList();
}
void TZumoVarLists::FillDplControlCodesList(OptionList& list) const
{
    list = option_lists::DplControlCodesList(ListInputs());
}
void TZumoVarLists::FillDplModuleSwitchList(OptionList& list) const
{
    list = option_lists::DplModuleSwitchList();
}
void TZumoVarLists::FillDplModuleStyleAList(OptionList& list) const
{
    list = option_lists::DplModuleStyleAList();
}
void TZumoVarLists::FillProtocolAutoSupportList(OptionList& list) const
{
    list = option_lists::ProtocolAutoSupportList();
}
void TZumoVarLists::FillDisplayLangList(OptionList& list) const
{
    list = option_lists::DisplayLangList(ListInputs());
}

void TZumoVarLists::FillDhcpList(OptionList& list)
{
    list = option_lists::DhcpList(ListInputs());
    // Must match the position of OFF in DhcpList. The method is not const because it records this
    // index.
    DhcpOffItemIndex = 1;
}

void TZumoVarLists::FillNetSwitchList(OptionList& list) const
{
    list = option_lists::NetSwitchList(ListInputs());
}
void TZumoVarLists::FillWlanSwitchList(OptionList& list) const
{
    list = option_lists::WlanSwitchList(ListInputs());
}
void TZumoVarLists::FillWlanKeyRequireList(OptionList& list) const
{
    list = option_lists::WlanKeyRequireList(ListInputs());
}
void TZumoVarLists::FillWlanDhcpList(OptionList& list) const
{
    list = option_lists::WlanDhcpList(ListInputs());
}
void TZumoVarLists::FillWlanModeList(OptionList& list) const
{
    list = option_lists::WlanModeList(ListInputs());
}
void TZumoVarLists::FillRibbonList(OptionList& list) const
{
    list = option_lists::RibbonList(ListInputs());
}
void TZumoVarLists::FillZPrintModeList(OptionList& list) const
{
    list = option_lists::ZPrintModeList(ListInputs());
}
void TZumoVarLists::FillZMediaPowerUpList(OptionList& list) const
{
    list = option_lists::ZMediaPowerUpList(ListInputs());
}
void TZumoVarLists::FillZHeadCloseList(OptionList& list) const
{
    list = option_lists::ZHeadCloseList(ListInputs());
}
void TZumoVarLists::FillCodePageList(OptionList& list) const
{
    list = option_lists::CodePageList();
}

void TZumoVarLists::FillPaperSensorList(OptionList& list, int mode)
{
    option_lists::PaperSensorChoice choice = option_lists::PaperSensorList(ListInputs(), mode);
    // Only the list is moved out of the result; the indexes stay readable below. They describe the
    // list filled last, so filling another control in a different mode changes them too.
    list = std::move(choice.list);
    PaperSensorGapIndex = choice.gapIndex;
    PaperSensorBlackMarkIndex = choice.blackMarkIndex;
    PaperSensorContinuousIndex = choice.continuousIndex;
}

void TZumoVarLists::FillSensorSelectList(OptionList& list, int mode)
{
    option_lists::SensorSelectChoice choice = option_lists::SensorSelectList(ListInputs(), mode);
    list = std::move(choice.list);
    // As with the paper sensors, the list and both indexes come from one call. Reading the indexes
    // after a fill in the other mode would point at the wrong lines.
    SensorSelectTransmissiveIndex = choice.transmissiveIndex;
    SensorSelectReflectiveIndex = choice.reflectiveIndex;
}

void TZumoVarLists::FillReprintAfterErrorList(OptionList& list, int mode) const
{
    list = option_lists::ReprintAfterErrorList(mode);
}

void TZumoVarLists::FillProtocolList(OptionList& list) const
{
    // The AUTO option is read here and not in ListInputs, because only this list needs it while
    // many getters call ListInputs.
    OptionListInputs in = ListInputs();
    in.protocolAutoOption = ReadProtocolAutoSupportOption();
    list = option_lists::ProtocolList(in);
}

void TZumoVarLists::BuildPrintModeArrays()
{
    PrintModeValues.clear();
    PrintModeCaptions.clear();
    // Both arrays come from one list, so equal positions belong together and CaptionToValue can
    // translate between them. They must be rebuilt after a change of model or language.
    const OptionList modes = option_lists::PrintModeList(ListInputs());
    PrintModeValues = modes.values();
    PrintModeCaptions = modes.captions();
}

QString TZumoVarLists::GetDhcpOnValue() const
{
    // Computed anew on each call and not stored, so the answer follows the current model without a
    // refill.
    return option_lists::DhcpOnValue(ListInputs());
}
QString TZumoVarLists::GetDhcpOffValue() const
{
    return option_lists::DhcpOffValue(ListInputs());
}
QString TZumoVarLists::GetWlanDhcpOnValue() const
{
    return option_lists::WlanDhcpOnValue(ListInputs());
}
QString TZumoVarLists::GetWlanDhcpOffValue() const
{
    return option_lists::WlanDhcpOffValue(ListInputs());
}
QString TZumoVarLists::GetWlanModeApValue() const
{
    return option_lists::WlanModeApValue(ListInputs());
}
QString TZumoVarLists::GetWlanModeStaValue() const
{
    return option_lists::WlanModeStaValue(ListInputs());
}
QString TZumoVarLists::GetAutoformOnValue() const
{
    return option_lists::AutoformOnValue(ListInputs());
}
QString TZumoVarLists::GetAutoformOffValue() const
{
    return option_lists::AutoformOffValue(ListInputs());
}
QString TZumoVarLists::GetCharSetDoubleByteValue() const
{
    return option_lists::CharSetDoubleByteValue();
}
QString TZumoVarLists::GetLoadMethodUtf8Value() const
{
    return option_lists::LoadMethodUtf8Value();
}
QString TZumoVarLists::GetDplControlCodesCustomValue() const
{
    return option_lists::DplControlCodesCustomValue();
}
QString TZumoVarLists::GetCutterCaption() const
{
    return option_lists::CutterCaption();
}
QString TZumoVarLists::GetPeelCaption() const
{
    return option_lists::PeelCaption();
}
QString TZumoVarLists::GetNetSwitchOnCaption() const
{
    return option_lists::NetSwitchOnCaption();
}
QString TZumoVarLists::GetWlanSwitchOnCaption() const
{
    return option_lists::WlanSwitchOnCaption();
}
QString TZumoVarLists::GetWlanDhcpOnCaption() const
{
    return option_lists::WlanDhcpOnCaption();
}
QString TZumoVarLists::GetWlanDhcpOffCaption() const
{
    return option_lists::WlanDhcpOffCaption();
}
QString TZumoVarLists::GetWlanModeApCaption() const
{
    return option_lists::WlanModeApCaption();
}
QString TZumoVarLists::GetWlanModeStaCaption() const
{
    return option_lists::WlanModeStaCaption();
}
QString TZumoVarLists::GetCharSetDoubleByteCaption() const
{
    return option_lists::CharSetDoubleByteCaption(ListInputs());
}
QString TZumoVarLists::GetCharSetUtf8Caption() const
{
    return option_lists::CharSetUtf8Caption(ListInputs());
}
QString TZumoVarLists::GetLoadMethod1Caption() const
{
    return option_lists::LoadMethod1Caption();
}

// Despite its name and like CaptionToValue, it takes a caption and gives the value. No match gives
// nullopt, which differs from an empty value found on a blank line; with equal captions the first
// line wins.
std::optional<QString> TZumoVarLists::GetNameByValue(const QString& caption, const OptionList& list)
{
    for (const OptionItem& item : list) {
        if (item.caption == caption)
            return item.value;
    }
    return std::nullopt;
}

std::optional<QString> TZumoVarLists::GetValueToWrite(const QString& caption, const OptionList& list)
{
    // Treats an unknown caption and a line with an empty value alike: both mean there is nothing
    // to send. A caller that has to tell them apart must use GetNameByValue.
    std::optional<QString> value = GetNameByValue(caption, list);
    if (value && value->isEmpty())
        return std::nullopt;
    return value;
}

// The opposite direction: takes a value and gives the caption. Where two lines share a value, the
// caption of the first is returned.
std::optional<QString> TZumoVarLists::GetValueByName(const QString& value, const OptionList& list, int mode)
{
    const bool ignoreCase = mode == TConstVar::MatchIgnoreCase;
    // Both sides are put in upper case, so "ON" finds the line with the value "on". Any other mode
    // compares exactly.
    const QString wanted = ignoreCase ? value.toUpper() : value;
    for (const OptionItem& item : list) {
        if ((ignoreCase ? item.value.toUpper() : item.value) == wanted)
            return item.caption;
    }
    return std::nullopt;
}

std::optional<QString> TZumoVarLists::CaptionToValue(const QString& text, const QStringList& from,
                                                     const QStringList& to)
{
    const qsizetype index = from.indexOf(text);
    // The two lists may differ in length. A text found beyond the end of the target list counts as
    // not found, which keeps the access below in range.
    if (index < 0 || index >= to.size())
        return std::nullopt;
    return to.at(index);
}

std::optional<QString> TZumoVarLists::ValueToCaption(const QString& text, const QStringList& from,
                                                     const QStringList& to)
{
    // The lookup is the same in both directions; the caller decides the direction by passing the
    // value list first and the caption list second.
    return CaptionToValue(text, from, to);
}

std::optional<QString> TZumoVarLists::GetSimplePairingValue(const QString& caption) const
{
    // Slots 2 and 3 hold the captions of the values in slots 0 and 1, so the captions must be set
    // before this can find a match.
    if (caption == BtOptionWords[2])
        return BtOptionWords[0];
    if (caption == BtOptionWords[3])
        return BtOptionWords[1];
    return std::nullopt;
}

std::optional<QString> TZumoVarLists::GetSimplePairingCaption(const QString& value) const
{
    if (value == BtOptionWords[0])
        return BtOptionWords[2];
    if (value == BtOptionWords[1])
        return BtOptionWords[3];
    return std::nullopt;
}

bool TZumoVarLists::IsBtSwitchShown() const
{
    const OptionListInputs in = ListInputs();
    // Factory mode is required in every case, and without it the feature is not even looked up.
    // Within it, the feature or one of the listed models is enough.
    return in.factoryMode && (in.HasFeature(latin(FTNNo_Bluetooth_0_Switch_1)) ||
                              IsInCommaList(in.model, QStringLiteral(",qR355 Plus,MV580,")));
}

bool TZumoVarLists::IsNetSwitchShown() const
{
    const OptionListInputs in = ListInputs();
    // The same rule as for Bluetooth, with DYY-11VK and DYY-11VKC as further models.
    // IsWlanSwitchShown uses this same model list with its own feature.
    return in.factoryMode &&
           (in.HasFeature(latin(FTNNo_eth_Switch_1)) ||
            IsInCommaList(in.model, QStringLiteral(",qR355 Plus,DYY-11VK,DYY-11VKC,MV580,")));
}

bool TZumoVarLists::IsWlanSwitchShown() const
{
    const OptionListInputs in = ListInputs();
    return in.factoryMode &&
           (in.HasFeature(latin(FTNNo_wlan_Switch_1)) ||
            IsInCommaList(in.model, QStringLiteral(",qR355 Plus,DYY-11VK,DYY-11VKC,MV580,")));
}

bool TZumoVarLists::IsAlphaNumKey(QChar c)
{
    // Code 8 is the backspace, which a key filter must let through so the user can delete. The
    // explicit ranges admit ASCII only, so accented letters and digits of other scripts are
    // refused.
    const char16_t u = c.unicode();
    return u == 8 || (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
}

bool TZumoVarLists::IsAlphaNumChar(QChar c)
{
    // Follows the key rule exactly, so the backspace code counts as accepted here too.
    return IsAlphaNumKey(c);
}

bool TZumoVarLists::IsHexDigitKey(QChar c)
{
    const char16_t u = c.unicode();
    // Both letter cases are accepted and nothing is converted, so the text may mix "a" and "A".
    return u == 8 || (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'F') || (u >= u'a' && u <= u'f');
}

void TZumoVarLists::ResetButtonGrid()
{
    // Puts back the count, margins and columns to the defaults of the structure. Call it before a
    // new set of buttons is placed, and set any margins of your own afterwards, since they would
    // be lost.
    Grid = option_lists::ButtonGrid{};
}
