// Tests of the option lists: fill rules over generation, model, AltCmdSet and features, and the lookups.
#include "printer/code_page_list.h"
#include "printer/mdlConst_Ftn.h"
#include "printer/mdlZumoFuncFTN.h"
#include "printer/mdlZumoVarLists.h"

#include "core/mdlGlobal.h"
#include "core/text_provider.h"

#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace
{

using Features = std::set<QString>;

QString latin(const char* text)
{
    return QString::fromLatin1(text);
}

// Brackets around each entry keep blanks and empty entries visible in a failure message.
std::string show(const QStringList& lines)
{
    return ("[" + lines.join(QStringLiteral("] [")) + "]").toStdString();
}

// Inputs of one case; the features are exactly the given ids, whatever the catalogue says.
OptionListInputs inputs(int generation, const char* model, int altCmdSet = 0, Features features = {},
                        const char* languageId = "1033")
{
    OptionListInputs in;
    in.generation = generation;
    in.model = QString::fromUtf8(model);
    // Both names are the same here; withAutoOption() can set another display name afterwards.
    in.displayModel = in.model;
    in.altCmdSet = altCmdSet;
    in.languageId = latin(languageId);
    // The set is captured by value, because the returned inputs outlive this call: they sit in
    // case tables and are asked for features much later. A captured reference would dangle.
    in.feature = [features](const QString& id) { return features.count(id) > 0; };
    // Angle brackets here and square brackets in the fixture's provider show which of the two
    // sources a caption came from.
    in.languageName = [](const QString& key) { return u'<' + key + u'>'; };
    return in;
}

// Captions read "[key]", so every case shows which language key a line uses.
class OptionListsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Has to be in place before a list is built, since the captions are fetched through this
        // provider. The tests in this fixture expect the bracketed keys literally.
        core::setLangTextProvider([](const QString& key) { return u'[' + key + u']'; });
    }
    // The provider is shared by the whole program, so it is taken out again and later tests do not
    // get bracketed captions.
    void TearDown() override { core::setLangTextProvider(nullptr); }
};

// Every emulation caption (without the "*" mark) at most once.
bool hasDuplicateEmulation(const OptionList& list)
{
    // Captions are compared and not values, because one emulation can have two values: on a
    // numbered printer EPL is "2" in the default group, while the EPL addition would give the word
    // "EPL".
    QSet<QString> seen;
    for (const OptionItem& item : list) {
        QString caption = item.caption;
        // "AUTO*" and "AUTO" are the same emulation, so the mark must go before the comparison.
        if (caption.endsWith(u'*'))
            caption.chop(1);
        if (seen.contains(caption))
            return true;
        seen.insert(caption);
    }
    return false;
}

} // namespace

// ---- The value rule ----

struct RuleCase {
    int generation;
    const char* model;
    int altCmdSet;
    bool numbered;
};

// One condition is enough for numbers: generation 1, a model from KeyOnlyModels, the model U570,
// or AltCmdSet equal to 1. The rows that expect false come close to a condition without meeting
// it, so a looser comparison of names or of AltCmdSet would show up here.
TEST(NumberedValueRule, ChoosesNumbersForV20KeyOnlyModelsU570AndAltCmdSet)
{
    const RuleCase cases[] = {
        {1, "qM5C", 0, true},              // generation 1
        {1, "", 0, true},                  // generation 1 without a model
        {2, "qR355 Plus", 0, true},        // KeyOnlyModels
        {2, "qR5Y", 0, true},              // KeyOnlyModels
        {0, "MV580", 0, true},             // KeyOnlyModels, generation not detected
        {2, "U570", 0, true},              // U570
        {2, "qM5C", 1, true},              // AltCmdSet
        {2, "qM5C", 0, false},             // text-command printer
        {0, "", 0, false},                 // nothing known
        {2, "qR355", 0, false},            // part of a member's name is not the member
        {2, "u570", 0, false},             // names compare with case
        {2, "qR5Y ", 0, false},            // a trailing blank makes another name
        {2, "qM5C", 2, false},             // only AltCmdSet 1 counts
        {2, "qR355 Plus,MV580", 0, false}, // a name with a comma cannot match two members
    };
    for (const RuleCase& c : cases) {
        EXPECT_EQ(NumberedValueRule(c.generation, QString::fromUtf8(c.model), c.altCmdSet), c.numbered)
            << "generation " << c.generation << " model '" << c.model << "' AltCmdSet " << c.altCmdSet;
    }
}

// ---- Lists with fixed lines, over the value rule and the features ----

struct ListCase {
    const char* name;
    // A std::function, so that list functions taking the inputs fit directly and those without a
    // printer dependency fit through a small lambda that ignores them.
    std::function<OptionList(const OptionListInputs&)> build;
    OptionListInputs in;
    // Expected entries as "value=caption", in list order. The order is part of the check, as
    // callers pick entries by position.
    QStringList lines;
};

// Runs each list function on chosen inputs and compares the complete result. A new entry, a
// changed value or a different order in a list therefore needs a change in this table too.
TEST_F(OptionListsTest, FixedListsFollowTheValueRuleAndFeatures)
{
    namespace ol = option_lists;
    // Some rows are easy to misread. The numbered print modes run 1, 5, 2, 3, so the order is not
    // numeric. Simple pairing is inverted: 0 opens and 1 closes. The reprint list takes a number
    // of its own, where 2 gives numbers and 1 gives words, whatever the generation in the inputs.
    // The auto-support list begins with "=", an entry whose value and caption are both empty.
    const ListCase cases[] = {
        // DHCP: words on text-command printers, numbers on U570 even with generation 2.
        {"dhcp text", ol::DhcpList, inputs(2, "qM5C"), {"on=ON", "off=OFF"}},
        {"dhcp U570", ol::DhcpList, inputs(2, "U570"), {"1=ON", "0=OFF"}},
        {"bt switch text",
         ol::BtSwitchList,
         inputs(2, "qM5C"),
         {"on=[Lang_Word_Open2]", "off=[Lang_Word_Close2]"}},
        {"bt switch V20",
         ol::BtSwitchList,
         inputs(1, "qM5C"),
         {"1=[Lang_Word_Open2]", "0=[Lang_Word_Close2]"}},
        {"net switch AltCmdSet",
         ol::NetSwitchList,
         inputs(2, "qM5C", 1),
         {"1=[Lang_Word_Open2]", "0=[Lang_Word_Close2]"}},
        {"net switch text",
         ol::NetSwitchList,
         inputs(2, "qM5C"),
         {"on=[Lang_Word_Open2]", "off=[Lang_Word_Close2]"}},
        {"wlan switch key-only",
         ol::WlanSwitchList,
         inputs(2, "MV580"),
         {"1=[Lang_Word_Open2]", "0=[Lang_Word_Close2]"}},
        {"wlan key text",
         ol::WlanKeyRequireList,
         inputs(2, "qM5C"),
         {"YES=[Lang_Word_NeededY]", "NO=[Lang_Word_NeededN]"}},
        {"wlan key V20",
         ol::WlanKeyRequireList,
         inputs(1, "qM5C"),
         {"1=[Lang_Word_NeededY]", "0=[Lang_Word_NeededN]"}},
        {"wlan dhcp text", ol::WlanDhcpList, inputs(2, "qM5C"), {"on=ON", "off=OFF"}},
        {"wlan dhcp V20", ol::WlanDhcpList, inputs(1, "qM5C"), {"1=ON", "0=OFF"}},
        {"wlan mode text", ol::WlanModeList, inputs(2, "qM5C"), {"AP=[cmbWorkMode1]", "STA=[cmbWorkMode2]"}},
        {"wlan mode V20", ol::WlanModeList, inputs(1, "qM5C"), {"1=[cmbWorkMode1]", "2=[cmbWorkMode2]"}},
        // Ribbon: the "off" line goes on text printers whose ribbon is always on.
        {"ribbon numbered", ol::RibbonList, inputs(1, "qM5C"), {"1=ON", "0=OFF"}},
        {"ribbon text", ol::RibbonList, inputs(2, "qM5C"), {"on=ON", "off=OFF"}},
        {"ribbon text ribbon-only",
         ol::RibbonList,
         inputs(2, "KV2300L", 0, {FTNNo_IsRibbon_Cmb1}),
         {"on=ON"}},
        {"ribbon numbered ribbon-only",
         ol::RibbonList,
         inputs(1, "KV2300L", 0, {FTNNo_IsRibbon_Cmb1}),
         {"1=ON", "0=OFF"}},
        // Numbered print modes: the rotary cutter only for models asked for their generation.
        {"print mode newer model",
         ol::ZPrintModeList,
         inputs(1, "qM5C"),
         {"1=[cmbAction4]", "5=[Lang_All_00210167_14]", "2=[cmbAction2]", "3=[cmbAction3]"}},
        {"print mode other model",
         ol::ZPrintModeList,
         inputs(2, "qR5Y"),
         {"1=[cmbAction4]", "2=[cmbAction2]", "3=[cmbAction3]"}},
        {"print mode Traditional Chinese",
         ol::ZPrintModeList,
         inputs(1, "qR5C", 0, {}, "1028"),
         {"1=[cmbAction4]", "5=旋刀裁切", "2=[cmbAction2]", "3=[cmbAction3]"}},
        // Power-up and head-close actions.
        {"power-up numbered",
         ol::ZMediaPowerUpList,
         inputs(1, "qM5C"),
         {"1=[cmbZMediaPowerUp1]", "2=[cmbZMediaPowerUp2]", "0=[cmbZMediaPowerUp4]"}},
        {"power-up text",
         ol::ZMediaPowerUpList,
         inputs(2, "qM5C"),
         {"feed=[cmbZMediaPowerUp1]", "calibration=[cmbZMediaPowerUp2]", "none=[cmbZMediaPowerUp4]"}},
        {"head close without calibration",
         ol::ZHeadCloseList,
         inputs(2, "U570", 0, {FTNNo_cmbZMediaPowerUp2_SupportStyle__02_IsN}),
         {"1=[cmbZMediaPowerUp1]", "0=[cmbZMediaPowerUp4]"}},
        {"head close text without calibration",
         ol::ZHeadCloseList,
         inputs(2, "qM5C", 0, {FTNNo_cmbZMediaPowerUp2_SupportStyle__02_IsN}),
         {"feed=[cmbZMediaPowerUp1]", "none=[cmbZMediaPowerUp4]"}},
        // Flow control: "NONE" only on the two models that have it.
        {"flow control DYY-11VK",
         ol::FlowControlList,
         inputs(1, "DYY-11VK"),
         {"0=NONE", "4=RTS/CTS", "1=XON/XOFF"}},
        {"flow control DYY-11VKC",
         ol::FlowControlList,
         inputs(1, "DYY-11VKC"),
         {"0=NONE", "4=RTS/CTS", "1=XON/XOFF"}},
        {"flow control other", ol::FlowControlList, inputs(1, "DYY-11V"), {"4=RTS/CTS", "1=XON/XOFF"}},
        // DPL control codes: numbers by generation only (AltCmdSet does not change them).
        {"control codes V20",
         ol::DplControlCodesList,
         inputs(1, "qM5C"),
         {"0=[cmbDControlCodes1]", "1=[cmbDControlCodes2]", "2=[cmbDControlCodes3]"}},
        {"control codes V20 custom",
         ol::DplControlCodesList,
         inputs(1, "qM5C", 0, {FTNNo_DplControlCodes_ValueSome__01_custom_IsY}),
         {"0=[cmbDControlCodes1]", "1=[cmbDControlCodes2]", "2=[cmbDControlCodes3]",
          "4=[Lang_All_00210352_11]"}},
        {"control codes V10 custom AltCmdSet",
         ol::DplControlCodesList,
         inputs(2, "qM5C", 1, {FTNNo_DplControlCodes_ValueSome__01_custom_IsY}),
         {"standard=[cmbDControlCodes1]", "alternate=[cmbDControlCodes2]", "alternate-2=[cmbDControlCodes3]",
          "custom=[Lang_All_00210352_11]"}},
        {"control codes key-only",
         ol::DplControlCodesList,
         inputs(2, "qR5Y"),
         {"standard=[cmbDControlCodes1]", "alternate=[cmbDControlCodes2]",
          "alternate-2=[cmbDControlCodes3]"}},
        // Character sets: Portuguese has captions of its own.
        {"char set Portuguese",
         ol::CharSetList,
         inputs(2, "qM5C", 0, {}, "1046"),
         {"0=[btnCharSet_DoubleByte]", "1=[btnCharSet_UTF8_Encoding]"}},
        {"char set English",
         ol::CharSetList,
         inputs(2, "qM5C", 0, {}, "1033"),
         {"0=[Lang_All_00210274_12]", "1=[Lang_All_00210274_13]"}},
        {"display languages",
         ol::DisplayLangList,
         inputs(2, "qM5C"),
         {"0=<Lang_Word_EN>", "7=<Lang_Word_CN>", "3=<Lang_Word_Fy>"}},
        // Lists that do not depend on the printer.
        {"parity",
         [](const OptionListInputs&) { return ol::ParityList(); },
         inputs(1, "qM5C"),
         {"0=None", "1=Even", "2=Odd"}},
        {"stop bits",
         [](const OptionListInputs&) { return ol::StopBitsList(); },
         inputs(1, "qM5C"),
         {"1=1", "2=2"}},
        {"print method",
         [](const OptionListInputs&) { return ol::PrintMethodList(); },
         inputs(1, "qM5C"),
         {"1=[cmbThermalTransfer]"}},
        {"ribbon switch",
         [](const OptionListInputs&) { return ol::RibbonSwitchList(); },
         inputs(2, "qM5C"),
         {"1=ON", "0=OFF"}},
        {"cutter retreat",
         [](const OptionListInputs&) { return ol::CutterRetreatList(); },
         inputs(2, "qM5C"),
         {"1=ON", "0=OFF"}},
        {"detection switch",
         [](const OptionListInputs&) { return ol::DetectionSwitchList(); },
         inputs(2, "qM5C"),
         {"1=ON", "0=OFF"}},
        {"bt simple pairing",
         [](const OptionListInputs&) { return ol::BtSimplePairingList(); },
         inputs(2, "qM5C"),
         {"0=[Lang_Word_Open2]", "1=[Lang_Word_Close2]"}},
        {"firmware check at start",
         [](const OptionListInputs&) { return ol::FwCheckOnRunList(); },
         inputs(2, "qM5C"),
         {"1=[Lang_All_00010004_11]", "0=[Lang_All_00010005_11]"}},
        {"firmware check on select",
         [](const OptionListInputs&) { return ol::FwCheckOnSelPrtList(); },
         inputs(2, "qM5C"),
         {"1=[Lang_All_00010004_11]", "0=[Lang_All_00010005_11]"}},
        {"DPL module switch",
         [](const OptionListInputs&) { return ol::DplModuleSwitchList(); },
         inputs(2, "qM5C"),
         {"0=[Lang_All_00210295_11]", "1=[Lang_All_00010004_11]", "2=[Lang_All_00010005_11]"}},
        {"DPL module style",
         [](const OptionListInputs&) { return ol::DplModuleStyleAList(); },
         inputs(2, "qM5C"),
         {"0=[Lang_All_00210295_11]", "1=[Lang_All_00210352_12]"}},
        {"auto support",
         [](const OptionListInputs&) { return ol::ProtocolAutoSupportList(); },
         inputs(2, "qM5C"),
         {"=", "1=[Lang_All_00010004_11]", "2=[Lang_All_00010005_11]"}},
        {"reprint numbered",
         [](const OptionListInputs&) { return ol::ReprintAfterErrorList(2); },
         inputs(1, "qM5C"),
         {"1=[_Open]", "0=[_Close]"}},
        {"reprint words",
         [](const OptionListInputs&) { return ol::ReprintAfterErrorList(1); },
         inputs(1, "qM5C"),
         {"on=[_Open]", "off=[_Close]"}},
    };
    for (const ListCase& c : cases) {
        // The list is built here, once per case, with the fixture's provider already set.
        const QStringList lines = c.build(c.in).lines();
        EXPECT_EQ(lines, c.lines) << c.name << ": got " << show(lines) << ", expected " << show(c.lines);
    }
}

TEST_F(OptionListsTest, LoadMethodCaptionsFillTheMethodNumber)
{
    // Replaces the fixture's provider for this test, because a bracketed key has no place for the
    // number. Any other key gives a null string, so a caption taken from a different key would
    // fail the checks. TearDown() removes this provider as well.
    core::setLangTextProvider([](const QString& key) {
        return key == QLatin1StringView("Lang_All_00210275_51") ? QStringLiteral("Method {[0]}") : QString();
    });
    // Values count from 0 and captions from 1: value "0" fills the placeholder with 1, value "1"
    // fills it with 2. The second caption also gets the ":UTF-8" ending.
    EXPECT_EQ(option_lists::LoadMethodList().lines(), (QStringList{"0=Method 1", "1=Method 2:UTF-8"}));
    EXPECT_EQ(option_lists::LoadMethod1Caption(), QStringLiteral("Method 1"));
    EXPECT_EQ(option_lists::LoadMethodUtf8Value(), QStringLiteral("1"));
}

// The helpers that return one value or caption must agree with the entry at a fixed position of
// the full list. If they drift apart, code that compares a helper's result with a value chosen
// from the list no longer finds a match.
TEST_F(OptionListsTest, SingleValuesAndCaptionsAreThoseOfTheirLists)
{
    namespace ol = option_lists;
    // Four kinds of printer: text commands, generation 1, a key-only model, and AltCmdSet 1 with
    // Portuguese. They cover words and numbers, and both pairs of character-set captions.
    for (const OptionListInputs& in :
         {inputs(2, "qM5C"), inputs(1, "qM5C"), inputs(2, "qR5Y"), inputs(2, "qM5C", 1, {}, "1046")}) {
        const OptionList dhcp = ol::DhcpList(in);
        // "On" is at position 0 and "off" at 1 for words and numbers alike; only the values
        // change, for example "on" for qM5C in generation 2 and "1" in generation 1.
        EXPECT_EQ(ol::DhcpOnValue(in), dhcp.at(0).value);
        EXPECT_EQ(ol::DhcpOffValue(in), dhcp.at(1).value);
        const OptionList wlanDhcp = ol::WlanDhcpList(in);
        EXPECT_EQ(ol::WlanDhcpOnValue(in), wlanDhcp.at(0).value);
        // The captions do not depend on the printer, so these helpers take no inputs, unlike the
        // value helpers beside them.
        EXPECT_EQ(ol::WlanDhcpOnCaption(), wlanDhcp.at(0).caption);
        EXPECT_EQ(ol::WlanDhcpOffCaption(), wlanDhcp.at(1).caption);
        const OptionList mode = ol::WlanModeList(in);
        EXPECT_EQ(ol::WlanModeApValue(in), mode.at(0).value);
        EXPECT_EQ(ol::WlanModeStaValue(in), mode.at(1).value);
        EXPECT_EQ(ol::WlanModeApCaption(), mode.at(0).caption);
        EXPECT_EQ(ol::WlanModeStaCaption(), mode.at(1).caption);
        EXPECT_EQ(ol::NetSwitchOnCaption(), ol::NetSwitchList(in).at(0).caption);
        EXPECT_EQ(ol::WlanSwitchOnCaption(), ol::WlanSwitchList(in).at(0).caption);
        const OptionList charSet = ol::CharSetList(in);
        EXPECT_EQ(ol::CharSetDoubleByteValue(), charSet.at(0).value);
        // The caption needs the inputs because language 1046 uses other text keys; the value is
        // the same in each language.
        EXPECT_EQ(ol::CharSetDoubleByteCaption(in), charSet.at(0).caption);
        EXPECT_EQ(ol::CharSetUtf8Caption(in), charSet.at(1).caption);
        EXPECT_EQ(ol::LoadMethodUtf8Value(), ol::LoadMethodList().at(1).value);
        EXPECT_EQ(ol::LoadMethod1Caption(), ol::LoadMethodList().at(0).caption);
        const OptionList printModes = ol::ZPrintModeList(in);
        EXPECT_EQ(ol::CutterCaption(), printModes.at(0).caption);
        // Peel is looked up from the end, because the rotary cutter may add an entry in between:
        // qM5C in generation 1 has four entries, qR5Y has three. Cutter stays first in both.
        EXPECT_EQ(ol::PeelCaption(), printModes.at(printModes.size() - 1).caption);
    }
    // Autoform is checked against literal values, once on each side of the value rule: qM5C gets
    // words, U570 gets numbers although both are generation 2.
    EXPECT_EQ(option_lists::AutoformOnValue(inputs(2, "qM5C")), QStringLiteral("on"));
    EXPECT_EQ(option_lists::AutoformOffValue(inputs(2, "qM5C")), QStringLiteral("off"));
    EXPECT_EQ(option_lists::AutoformOnValue(inputs(2, "U570")), QStringLiteral("1"));
    EXPECT_EQ(option_lists::AutoformOffValue(inputs(2, "U570")), QStringLiteral("0"));
    // The custom entry exists only with this feature and follows the three standard ones, hence
    // position 3. Generation 2 is needed too, as generation 1 lists the number 4 there instead of
    // the word.
    const OptionList custom = option_lists::DplControlCodesList(
        inputs(2, "qM5C", 0, {FTNNo_DplControlCodes_ValueSome__01_custom_IsY}));
    EXPECT_EQ(option_lists::DplControlCodesCustomValue(), custom.at(3).value);
}

// ---- Paper sensor and sensor selection per mode and feature ----

struct PaperSensorCase {
    const char* name;
    // 1 is the language mode and 2 the model mode; features and the key-only group count only in
    // the second.
    int mode;
    OptionListInputs in;
    QStringList lines;
    // Position of the gap entry in the list, or -1 if the list does not have it. The next two
    // fields work the same way for black mark and continuous.
    int gap;
    int blackMark;
    int continuous;
};

// Checks the entries together with the three positions, since both come from one call and must fit
// each other. In model mode the rules run in order and a later one replaces the whole list: with
// all three features set, the result is that of FTNNo_PaperSensor_Cmb3 alone.
TEST_F(OptionListsTest, PaperSensorListPerModeAndFeature)
{
    const Features all = {FTNNo_PaperSensor_Cmb1, FTNNo_PaperSensor_Cmb2, FTNNo_PaperSensor_Cmb3};
    // Gap is last in this default order, so its position is 2, with black mark at 1 and continuous
    // at 0.
    const QStringList defaultText = {"continuous=[cmbPaperSensor4]", "black_mark=[cmbPaperSensor3]",
                                     "gap=[cmbPaperSensor2]"};
    const PaperSensorCase cases[] = {
        // The language mode ignores every feature and the key-only group.
        {"language mode, all features", 1, inputs(2, "qM5C", 0, all), defaultText, 2, 1, 0},
        {"language mode, key-only model",
         1,
         inputs(2, "qR5Y", 0, all),
         {"0=[cmbPaperSensor4]", "1=[cmbPaperSensor3]", "2=[cmbPaperSensor2]"},
         2,
         1,
         0},
        {"model mode, no feature", 2, inputs(2, "qM5C"), defaultText, 2, 1, 0},
        {"model mode, gap and continuous",
         2,
         inputs(2, "KV2300L", 0, {FTNNo_PaperSensor_Cmb1}),
         {"gap=[cmbPaperSensor2]", "continuous=[cmbPaperSensor4]"},
         0,
         -1,
         1},
        // On text printers the fourth option has no value; on numbered ones it shares gap's "2".
        {"model mode, with fourth option",
         2,
         inputs(2, "qM5C", 0, {FTNNo_PaperSensor_Cmb2}),
         {"gap=[cmbPaperSensor2]", "continuous=[cmbPaperSensor4]", "=[Lang_All_00210094_12]"},
         0,
         -1,
         1},
        {"model mode, with fourth option, V20",
         2,
         inputs(1, "qM5C", 0, {FTNNo_PaperSensor_Cmb2}),
         {"2=[cmbPaperSensor2]", "0=[cmbPaperSensor4]", "2=[Lang_All_00210094_12]"},
         0,
         -1,
         1},
        {"model mode, later rule replaces earlier",
         2,
         inputs(2, "qM5C", 0, {FTNNo_PaperSensor_Cmb1, FTNNo_PaperSensor_Cmb2}),
         {"gap=[cmbPaperSensor2]", "continuous=[cmbPaperSensor4]", "=[Lang_All_00210094_12]"},
         0,
         -1,
         1},
        {"model mode, black mark set",
         2,
         inputs(2, "U570", 0, {FTNNo_PaperSensor_Cmb3}),
         {"1=[cmbPaperSensor3]", "0=[cmbPaperSensor4]", "2=[Lang_All_00210094_12]"},
         -1,
         0,
         1},
        {"model mode, key-only model without feature",
         2,
         inputs(2, "MV580"),
         {"1=[cmbPaperSensor3]", "0=[cmbPaperSensor4]", "2=[Lang_All_00210094_12]"},
         -1,
         0,
         1},
        {"model mode, all features",
         2,
         inputs(2, "qM5C", 0, all),
         {"black_mark=[cmbPaperSensor3]", "continuous=[cmbPaperSensor4]", "=[Lang_All_00210094_12]"},
         -1,
         0,
         1},
    };
    for (const PaperSensorCase& c : cases) {
        const option_lists::PaperSensorChoice choice = option_lists::PaperSensorList(c.in, c.mode);
        EXPECT_EQ(choice.list.lines(), c.lines) << c.name << ": got " << show(choice.list.lines());
        // Positions follow the option and not its value. In the black-mark set the value "2"
        // belongs to the fourth option, so the gap position is still -1. Looking up "2" by value
        // would take the fourth option for gap.
        EXPECT_EQ(choice.gapIndex, c.gap) << c.name;
        EXPECT_EQ(choice.blackMarkIndex, c.blackMark) << c.name;
        EXPECT_EQ(choice.continuousIndex, c.continuous) << c.name;
    }
}

TEST_F(OptionListsTest, SensorSelectListPerModeAndFeature)
{
    const Features type1 = {FTNNo_SensorSelect_Type1};
    // Model mode obeys the feature and leaves a single entry. Its position becomes 0, and
    // reflective gets -1 because it is no longer listed.
    const auto onlyTransmissive = option_lists::SensorSelectList(inputs(2, "KV2300L", 0, type1), 2);
    EXPECT_EQ(onlyTransmissive.list.lines(), QStringList{"transmissive=[cmbSensorSelect3]"});
    EXPECT_EQ(onlyTransmissive.transmissiveIndex, 0);
    EXPECT_EQ(onlyTransmissive.reflectiveIndex, -1);

    // Same printer and same feature, but the language mode ignores them and gives all three
    // entries, so transmissive moves from position 0 to 1.
    const auto languageMode = option_lists::SensorSelectList(inputs(2, "KV2300L", 0, type1), 1);
    EXPECT_EQ(languageMode.list.lines(),
              (QStringList{"auto=[cmbSensorSelect2]", "transmissive=[cmbSensorSelect3]",
                           "reflective=[cmbSensorSelect4]"}));
    EXPECT_EQ(languageMode.transmissiveIndex, 1);
    EXPECT_EQ(languageMode.reflectiveIndex, 2);

    // Without the feature, model mode also has three entries; generation 1 only turns their values
    // into numbers.
    const auto numbered = option_lists::SensorSelectList(inputs(1, "qM5C"), 2);
    EXPECT_EQ(numbered.list.values(), (QStringList{"0", "1", "2"}));
}

// ---- Emulation list ----

struct ProtocolCase {
    const char* name;
    // This struct also serves the print-mode test further down, which needs the same three fields.
    OptionListInputs in;
    QStringList lines;
};

// Takes the inputs by value and returns the changed copy, so it can wrap inputs() directly inside
// a case table.
OptionListInputs withAutoOption(OptionListInputs in, const char* option, const char* displayModel = nullptr)
{
    in.protocolAutoOption = latin(option);
    // Without a display model the name that inputs() copied from the model stays.
    if (displayModel != nullptr)
        in.displayModel = latin(displayModel);
    return in;
}

// The list grows in two steps. First comes one group: group 1, else group 2, else the default
// group unless a feature switches that off. Then each addition appends its emulation if no entry
// has that caption yet. For KV2300L in generation 1, group 2 gives "1=ZPL" and the DPL addition
// appends "DPL=DPL".
TEST_F(OptionListsTest, ProtocolListGroupsAndAdditions)
{
    // With this feature the user option decides about AUTO: "1" lists it with the mark, "2" leaves
    // it out even if the AUTO addition is set as well. An empty option also leaves it out, except
    // for the display model qG5.
    const char* autoSupport = FTNNo_ProtocolType_Auto_Support__01_IsY;
    // A number has no fixed meaning across models. On generation 1 printers "2" is EPL and ZPL is
    // "1", while on key-only models "2" is ZPL and "1" is TSPL. Mixing up the two numberings would
    // select another emulation without any error.
    const ProtocolCase cases[] = {
        {"text printer, default group", inputs(2, "qM5C"), {"AUTO=AUTO", "ZPL=ZPL", "DPL=DPL", "EPL=EPL"}},
        {"V20 printer numbers the emulations", inputs(1, "qM5C"), {"0=AUTO", "1=ZPL", "3=DPL", "2=EPL"}},
        {"AltCmdSet numbers them too", inputs(2, "qM5C", 1), {"0=AUTO", "1=ZPL", "3=DPL", "2=EPL"}},
        {"V20 qM5N has no AUTO in the default group", inputs(1, "qM5N"), {"1=ZPL", "3=DPL", "2=EPL"}},
        {"V20 VYN CY59 USE has no AUTO", inputs(1, "VYN CY59 USE"), {"1=ZPL", "3=DPL", "2=EPL"}},
        {"V10 qM5N keeps AUTO", inputs(2, "qM5N"), {"AUTO=AUTO", "ZPL=ZPL", "DPL=DPL", "EPL=EPL"}},
        {"group 1", inputs(2, "qM3A", 0, {FTNNo_ZljType1}), {"TSPL=TSPL", "EPL=EPL", "ZPL=ZPL"}},
        {"group 1 wins over group 2",
         inputs(2, "qM3A", 0, {FTNNo_ZljType1, FTNNo_ZljType2}),
         {"TSPL=TSPL", "EPL=EPL", "ZPL=ZPL"}},
        {"group 2", inputs(2, "KV2300L", 0, {FTNNo_ZljType2}), {"ZPL=ZPL"}},
        {"no default group", inputs(2, "qM5C", 0, {FTNNo_ZljType_UseDefTypeIsN}), {}},
        // The key-only models number the emulations their own way and add TSPL and ZPL by model.
        {"qR355 Plus", inputs(2, "qR355 Plus"), {"1=TSPL", "2=ZPL"}},
        {"MV580", inputs(0, "MV580"), {"1=TSPL", "2=ZPL"}},
        {"qR5Y with its features",
         inputs(2, "qR5Y", 0,
                {FTNNo_ZljType_UseDefTypeIsN, FTNNo_Zlj_Auto_GetAndSetIsY, FTNNo_Zlj_Zpl_GetAndSetIsY}),
         {"0=AUTO", "2=ZPL"}},
        {"all additions on an empty list",
         inputs(2, "qM5C", 0,
                {FTNNo_ZljType_UseDefTypeIsN, FTNNo_Zlj_Auto_GetAndSetIsY, FTNNo_Zlj_Tspl_GetAndSetIsY,
                 FTNNo_Zlj_Epl_GetAndSetIsY, FTNNo_Zlj_Zpl_GetAndSetIsY, FTNNo_Zlj_Dpl_GetAndSetIsY}),
         {"AUTO=AUTO", "TSPL=TSPL", "EPL=EPL", "ZPL=ZPL", "DPL=DPL"}},
        // EPL and DPL additions name the emulation as a word even on numbered printers.
        {"group 2 plus DPL on V20",
         inputs(1, "KV2300L", 0, {FTNNo_ZljType2, FTNNo_Zlj_Dpl_GetAndSetIsY}),
         {"1=ZPL", "DPL=DPL"}},
        {"group 2 plus AUTO",
         inputs(2, "KV2300L", 0, {FTNNo_ZljType2, FTNNo_Zlj_Auto_GetAndSetIsY}),
         {"ZPL=ZPL", "AUTO=AUTO"}},
        // No emulation twice: the additions find what the groups listed, by caption.
        {"default group plus every addition",
         inputs(2, "qM5C", 0,
                {FTNNo_Zlj_Auto_GetAndSetIsY, FTNNo_Zlj_Tspl_GetAndSetIsY, FTNNo_Zlj_Epl_GetAndSetIsY,
                 FTNNo_Zlj_Zpl_GetAndSetIsY, FTNNo_Zlj_Dpl_GetAndSetIsY}),
         {"AUTO=AUTO", "ZPL=ZPL", "DPL=DPL", "EPL=EPL", "TSPL=TSPL"}},
        {"V20 default group plus EPL and DPL words",
         inputs(1, "qM5C", 0, {FTNNo_Zlj_Epl_GetAndSetIsY, FTNNo_Zlj_Dpl_GetAndSetIsY}),
         {"0=AUTO", "1=ZPL", "3=DPL", "2=EPL"}},
        {"group 1 plus TSPL, EPL and ZPL",
         inputs(2, "qM3A", 0,
                {FTNNo_ZljType1, FTNNo_Zlj_Tspl_GetAndSetIsY, FTNNo_Zlj_Epl_GetAndSetIsY,
                 FTNNo_Zlj_Zpl_GetAndSetIsY}),
         {"TSPL=TSPL", "EPL=EPL", "ZPL=ZPL"}},
        // AUTO by user option: marked with "*", and found again by the AUTO addition.
        {"AUTO by option",
         withAutoOption(inputs(2, "qM5C", 0, {autoSupport}), "1"),
         {"AUTO=AUTO*", "ZPL=ZPL", "DPL=DPL", "EPL=EPL"}},
        {"AUTO by option plus AUTO addition",
         withAutoOption(inputs(2, "qM5C", 0, {autoSupport, FTNNo_Zlj_Auto_GetAndSetIsY}), "1"),
         {"AUTO=AUTO*", "ZPL=ZPL", "DPL=DPL", "EPL=EPL"}},
        {"AUTO option off",
         withAutoOption(inputs(2, "qM5C", 0, {autoSupport, FTNNo_Zlj_Auto_GetAndSetIsY}), "2"),
         {"ZPL=ZPL", "DPL=DPL", "EPL=EPL"}},
        {"AUTO option empty",
         withAutoOption(inputs(2, "qM5C", 0, {autoSupport}), ""),
         {"ZPL=ZPL", "DPL=DPL", "EPL=EPL"}},
        {"qG5 shows AUTO when the option is empty",
         withAutoOption(inputs(2, "qG5", 0, {autoSupport}), "", "qG5"),
         {"AUTO=AUTO*", "ZPL=ZPL", "DPL=DPL", "EPL=EPL"}},
        {"qG5 keeps an explicit option",
         withAutoOption(inputs(2, "qG5", 0, {autoSupport}), "2", "qG5"),
         {"ZPL=ZPL", "DPL=DPL", "EPL=EPL"}},
    };
    for (const ProtocolCase& c : cases) {
        const OptionList list = option_lists::ProtocolList(c.in);
        EXPECT_EQ(list.lines(), c.lines)
            << c.name << ": got " << show(list.lines()) << ", expected " << show(c.lines);
    }
}

// Tries each combination of the features below on five printers, where the table above holds only
// chosen ones. Nine features give 512 combinations, so 2560 lists are built. One more feature
// doubles that.
TEST_F(OptionListsTest, ProtocolListNeverListsAnEmulationTwice)
{
    const char* const ids[] = {
        FTNNo_ZljType1,
        FTNNo_ZljType2,
        FTNNo_ZljType_UseDefTypeIsN,
        FTNNo_Zlj_Auto_GetAndSetIsY,
        FTNNo_Zlj_Tspl_GetAndSetIsY,
        FTNNo_Zlj_Epl_GetAndSetIsY,
        FTNNo_Zlj_Zpl_GetAndSetIsY,
        FTNNo_Zlj_Dpl_GetAndSetIsY,
        FTNNo_ProtocolType_Auto_Support__01_IsY,
    };
    // Taken from the array, so a new id joins the combinations without another change.
    const int idCount = int(std::size(ids));
    const std::vector<OptionListInputs> printers = {inputs(2, "qM5C"), inputs(1, "qM5C"),
                                                    inputs(2, "qR355 Plus"), inputs(1, "qM5N"),
                                                    inputs(2, "qM5C", 1)};
    for (const OptionListInputs& printer : printers) {
        for (int mask = 0; mask < (1 << idCount); ++mask) {
            Features features;
            for (int i = 0; i < idCount; ++i) {
                // Bit i of the mask stands for ids[i]. Mask 5, for example, has bits 0 and 2 set
                // and so means FTNNo_ZljType1 with FTNNo_ZljType_UseDefTypeIsN. The failure
                // message prints the mask, which can be read back in this way.
                if (mask & (1 << i))
                    features.insert(latin(ids[i]));
            }
            // A copy per combination, so that the features of one do not stay in the printer's
            // inputs for the next.
            OptionListInputs in = printer;
            in.feature = [features](const QString& id) { return features.count(id) > 0; };
            // With "1" the auto-support feature lists the marked "AUTO*". That is the harder case,
            // as the AUTO addition then has to recognise a caption that differs from its own.
            in.protocolAutoOption = QStringLiteral("1");
            const OptionList list = option_lists::ProtocolList(in);
            EXPECT_FALSE(hasDuplicateEmulation(list))
                << printer.model.toStdString() << " generation " << printer.generation << " features " << mask
                << ": " << show(list.lines());
        }
    }
}

// ---- Print-mode arrays ----

TEST_F(OptionListsTest, PrintModeArraysFollowTheFirstMatchingRule)
{
    // The usual entries are named once, so that the cases show at a glance which modes are present
    // and in what order.
    const QString tear = QStringLiteral("tear=[cmbAction2]");
    const QString peel = QStringLiteral("peel=[cmbAction3]");
    const QString cutter = QStringLiteral("cutter=[cmbAction4]");
    const QString roll = QStringLiteral("roll_cutter=[Lang_All_00210167_14]");
    // Type 1 is tested before type 2, so a printer with both keeps peel. Two extras depend on type
    // 1: the rotary cutter through its own feature, and "recycle" through the model qH5L. Without
    // a type, qH5L gets the same three modes as any model without one. Type 4 has the rotary
    // cutter in place of the normal one and needs no extra feature for it.
    const ProtocolCase cases[] = {
        {"type 1", inputs(2, "qM5C", 0, {FTNNo_BlType1}), {tear, peel, cutter}},
        {"type 1 with rotary cutter",
         inputs(2, "qM5C", 0, {FTNNo_BlType1, FTNNo_BlType__ContainsCutter_Roll}),
         {tear, peel, cutter, roll}},
        {"type 1 on qH5L rewinds",
         inputs(2, "qH5L", 0, {FTNNo_BlType1, FTNNo_BlType__ContainsCutter_Roll}),
         {tear, peel, cutter, roll, "recycle=[cmbAction5]"}},
        {"rewind needs type 1", inputs(2, "qH5L"), {tear, peel, cutter}},
        {"type 2", inputs(2, "qM3A", 0, {FTNNo_BlType2}), {tear, cutter}},
        {"type 1 before type 2", inputs(2, "qM3A", 0, {FTNNo_BlType1, FTNNo_BlType2}), {tear, peel, cutter}},
        {"type 3", inputs(2, "qH5J", 0, {FTNNo_BlType3}), {tear, peel, cutter, "none=[cmbAction1]"}},
        {"type 4", inputs(2, "qG5", 0, {FTNNo_BlType4}), {tear, peel, roll}},
        {"type 4 in Traditional Chinese",
         inputs(2, "qG5", 0, {FTNNo_BlType4}, "1028"),
         {tear, peel, "roll_cutter=旋刀裁切"}},
        {"no type", inputs(2, "qM5C"), {tear, peel, cutter}},
    };
    for (const ProtocolCase& c : cases) {
        const OptionList list = option_lists::PrintModeList(c.in);
        EXPECT_EQ(list.lines(), c.lines) << c.name << ": got " << show(list.lines());
    }
}

// ---- Code pages ----

TEST(CodePageList, HoldsTheFortyThreeLinesInOrder)
{
    // The value is repeated at the start of the caption. The numbers have gaps, such as 5 followed
    // by 8, so a position in the list cannot be used as a code-page number.
    const QStringList expected = {
        "1=1 : U.S.A, Standard Europe : CP_437",
        "2=2 : Katakana : CP_KATAKANA",
        "3=3 : Arabic : CP_720",
        "4=4 : Greek : CP_737",
        "5=5 : 5 : P_755",
        "8=8 : Baltic : CP_775",
        "9=9 : Multilingual : P_850",
        "12=12 : Turkish : CP_853",
        "14=14 : Cyrillic : CP_855",
        "15=15 : 15 : CP_856",
        "16=16 : Turkish : CP_857",
        "17=17 : Euro : CP_858",
        "19=19 : PORTUGUESE : P_860",
        "21=21 : Hebrew : CP_862",
        "22=22 : Canadian/French : P_863",
        "23=23 : Arabic : CP_864",
        "24=24 : Nordic : P_865",
        "25=25 : Cyrillic #2, Russian : P_866",
        "36=36 : Latin2 : CP_1250",
        "37=37 : Cyrillic : P_1251",
        "38=38 : Latin : CP_1252",
        "39=39 : Greek : CP_1253",
        "40=40 : Turkish : CP_1254",
        "41=41 : Hebrew : CP_1255",
        "42=42 : Arabic : CP_1256",
        "43=43 : Baltic Rim : CP_1257",
        "44=44 : Vietnamese : CP_1258",
        "62=62 : Latin 1 : CP_ISO8859_1",
        "63=63 : Latin 2 : CP_ISO8859_2",
        "64=64 : Latin 3 : CP_ISO8859_3",
        "65=65 : Baltic : CP_ISO8859_4",
        "66=66 : Cyrillic : CP_ISO8859_5",
        "67=67 : Arabic : CP_ISO8859_6",
        "68=68 : Greek : CP_ISO8859_7",
        "69=69 : Hebrew : CP_ISO8859_8",
        "70=70 : Turkish : CP_ISO8859_9",
        "73=73 : Latin 9 : CP_ISO8859_15",
        "77=77 : Thai Character Code 11,  TIS11 : CP_THAI11",
        "82=82 : Thai Character Code 18,  TIS18 : CP_THAI18",
        "84=84 : 84 : P_MIK",
        "85=85 : 85 : CP_IRAN",
        "86=86 : 86 : CP_IRANII",
        "87=87 : 87 : CP_LATVIAN",
    };
    // Guards the table typed here: an entry lost from it is reported as a wrong count before the
    // lists are compared.
    ASSERT_EQ(expected.size(), 43);
    const OptionList list = option_lists::CodePageList();
    EXPECT_EQ(list.lines(), expected);
}

TEST(CodePageList, NumbersAreUniqueAndAscending)
{
    // Starting at 0 makes 1 the smallest number allowed. Because each number must be greater than
    // the one before, a duplicate fails as well as a wrong order.
    int previous = 0;
    for (const CodePageEntry& entry : CodePageTable) {
        bool ok = false;
        const int number = QString::fromLatin1(entry.value).toInt(&ok);
        // toInt() returns 0 for text that is not a number, so the test stops with the offending
        // text and does not go on to compare that 0.
        ASSERT_TRUE(ok) << entry.value;
        EXPECT_GT(number, previous) << entry.value;
        previous = number;
    }
}

// ---- Lookups ----

TEST(OptionLookups, CaptionToValueReportsNotFound)
{
    const OptionList list = {{.value = "on", .caption = "ON"}, {.value = "off", .caption = "OFF"}};
    // Despite its name, GetNameByValue() searches the captions and returns the value of the entry
    // found: caption "OFF" gives "off".
    EXPECT_EQ(TZumoVarLists::GetNameByValue(QStringLiteral("OFF"), list), std::optional<QString>("off"));
    EXPECT_EQ(TZumoVarLists::GetNameByValue(QStringLiteral("Off"), list), std::nullopt); // exact, with case
    // An empty caption is searched like any other text and simply has no entry in this list.
    EXPECT_EQ(TZumoVarLists::GetNameByValue(QString(), list), std::nullopt);
    EXPECT_EQ(TZumoVarLists::GetNameByValue(QStringLiteral("ON"), OptionList{}), std::nullopt);
}

TEST(OptionLookups, AFoundEmptyValueIsNotAValueToWrite)
{
    // The fourth paper-sensor option of a text printer, and the blank line of the auto-support list.
    const OptionList list = {
        {.value = "gap", .caption = "Gap"}, {.value = "", .caption = "Fourth"}, {.value = "", .caption = ""}};
    // An optional that holds an empty string: the entry was found, and its value is empty. That
    // differs from std::nullopt, which means that no entry has the caption.
    EXPECT_EQ(TZumoVarLists::GetNameByValue(QStringLiteral("Fourth"), list),
              std::optional<QString>(QString()));
    // GetValueToWrite() treats both cases alike and returns no value, so a caller can write
    // whatever it gets without testing for an empty string.
    EXPECT_EQ(TZumoVarLists::GetValueToWrite(QStringLiteral("Fourth"), list), std::nullopt);
    // The empty caption does match here, namely the third entry, but its value is empty too.
    EXPECT_EQ(TZumoVarLists::GetValueToWrite(QString(), list), std::nullopt);
    EXPECT_EQ(TZumoVarLists::GetValueToWrite(QStringLiteral("Missing"), list), std::nullopt);
    EXPECT_EQ(TZumoVarLists::GetValueToWrite(QStringLiteral("Gap"), list), std::optional<QString>("gap"));
}

TEST(OptionLookups, ValueToCaptionIgnoresCaseOnlyWhenAsked)
{
    const OptionList list = {{.value = "on", .caption = "ON"}, {.value = "off", .caption = "OFF"}};
    // The opposite direction, from value to caption. Without a third argument the match is exact,
    // as the next check confirms, so "On" does not find "on".
    EXPECT_EQ(TZumoVarLists::GetValueByName(QStringLiteral("On"), list), std::nullopt);
    EXPECT_EQ(TZumoVarLists::GetValueByName(QStringLiteral("On"), list, TConstVar::MatchExact), std::nullopt);
    // What comes back is the caption as the list has it, not the text that was searched for.
    EXPECT_EQ(TZumoVarLists::GetValueByName(QStringLiteral("On"), list, TConstVar::MatchIgnoreCase),
              std::optional<QString>("ON"));
    EXPECT_EQ(TZumoVarLists::GetValueByName(QStringLiteral("off"), list), std::optional<QString>("OFF"));
    // Ignoring case loosens only the comparison; an unknown value is still reported as not found.
    EXPECT_EQ(TZumoVarLists::GetValueByName(QStringLiteral("standby"), list, TConstVar::MatchIgnoreCase),
              std::nullopt);
}

TEST(OptionLookups, FirstMatchingLineWins)
{
    // Numbered paper sensor with the fourth option: gap and fourth share the value "2".
    const OptionList list = {{.value = "2", .caption = "Gap"},
                             {.value = "0", .caption = "Continuous"},
                             {.value = "2", .caption = "Fourth"}};
    // The search stops at the first hit, so the fourth option can never be reached through its
    // value. Its position has to come from the caption, as two lines further down.
    EXPECT_EQ(TZumoVarLists::GetValueByName(QStringLiteral("2"), list), std::optional<QString>("Gap"));
    EXPECT_EQ(list.indexOfValue(QStringLiteral("2")), 0);
    EXPECT_EQ(list.indexOfCaption(QStringLiteral("Fourth")), 2);
    EXPECT_EQ(list.indexOfCaption(QStringLiteral("fourth")), -1);
}

TEST(OptionLookups, ParallelArraysReportNotFound)
{
    // The two arrays belong together by index: "peel" and "Peel off" are both at 1. A change to
    // one needs the same change in the other.
    const QStringList values = {"tear", "peel", "cutter"};
    const QStringList captions = {"Tear off", "Peel off", "Cutter"};
    EXPECT_EQ(TZumoVarLists::ValueToCaption(QStringLiteral("peel"), values, captions),
              std::optional<QString>("Peel off"));
    // The array to search comes first and the array to read from second, so the two calls pass
    // them in opposite order.
    EXPECT_EQ(TZumoVarLists::CaptionToValue(QStringLiteral("Cutter"), captions, values),
              std::optional<QString>("cutter"));
    EXPECT_EQ(TZumoVarLists::ValueToCaption(QStringLiteral("recycle"), values, captions), std::nullopt);
    // A shorter second array does not read past its end.
    EXPECT_EQ(TZumoVarLists::ValueToCaption(QStringLiteral("cutter"), values, QStringList{"Tear off"}),
              std::nullopt);
}

// ---- Word tables, key filters and the button grid ----

TEST(EnumWordTables, HoldTheWordsInTheirPositions)
{
    // A text-command printer without features serves for all tables; only table 4 is also checked
    // with other inputs.
    const OptionListInputs plain = inputs(2, "qM5C");
    EXPECT_EQ(option_lists::EnumWordTable(0, plain), (QStringList{"on", "off"}));
    EXPECT_EQ(option_lists::EnumWordTable(1, plain), (QStringList{"gap", "black_mark", "continuous"}));
    // Has "off" in front, so tear, peel and cutter sit one position higher than in table 6. An
    // index from one table must not be used in the other.
    EXPECT_EQ(option_lists::EnumWordTable(2, plain), (QStringList{"off", "tear", "peel", "cutter"}));
    EXPECT_EQ(option_lists::EnumWordTable(3, plain), (QStringList{"fixed", "auto"}));
    // Depends on the inputs. If the feature removes calibration, "none" moves up from position 2
    // to 1, so the position of a word has to be looked up for the current printer.
    EXPECT_EQ(option_lists::EnumWordTable(4, plain), (QStringList{"feed", "calibration", "none"}));
    EXPECT_EQ(
        option_lists::EnumWordTable(4, inputs(2, "U570", 0, {FTNNo_cmbZMediaPowerUp2_SupportStyle__02_IsN})),
        (QStringList{"feed", "none"}));
    EXPECT_EQ(option_lists::EnumWordTable(5, plain), (QStringList{"standard", "alternate", "alternate-2"}));
    EXPECT_EQ(option_lists::EnumWordTable(6, plain), (QStringList{"tear", "peel", "cutter"}));
    EXPECT_EQ(option_lists::EnumWordTable(7, plain), (QStringList{"wpa", "wep1", "wep2"}));
    // Lower case here, whereas WlanModeList() uses "AP" and "STA" as values; an exact comparison
    // between the two finds nothing.
    EXPECT_EQ(option_lists::EnumWordTable(8, plain), (QStringList{"ap", "sta"}));
    EXPECT_EQ(option_lists::EnumWordTable(9, plain), (QStringList{"auto", "transmissive", "reflective"}));
    // An index outside the tables, on either side, gives an empty list, so callers have to expect
    // one without entries.
    EXPECT_TRUE(option_lists::EnumWordTable(10, plain).isEmpty());
    EXPECT_TRUE(option_lists::EnumWordTable(-1, plain).isEmpty());
}

TEST(KeyFilters, AcceptBackspaceDigitsAndLetters)
{
    // Code 8 is backspace, which has to pass or the user could not correct a typed text. The signs
    // / : @ [ ` { are the direct neighbours of the three accepted ranges and catch a limit that is
    // off by one. 0x00C4 and 0xFF10 are a letter and a digit outside ASCII, which a Unicode-aware
    // test such as QChar::isLetterOrNumber() would let through.
    const struct {
        char16_t c;
        bool alphaNum;
        bool hex;
    } cases[] = {
        {8, true, true},        {u'0', true, true},   {u'9', true, true},   {u'A', true, true},
        {u'F', true, true},     {u'G', true, false},  {u'Z', true, false},  {u'a', true, true},
        {u'f', true, true},     {u'g', true, false},  {u'z', true, false},  {u' ', false, false},
        {u'-', false, false},   {u'/', false, false}, {u':', false, false}, {u'@', false, false},
        {u'[', false, false},   {u'`', false, false}, {u'{', false, false}, {0x00C4, false, false},
        {0xFF10, false, false}, {127, false, false},  {13, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TZumoVarLists::IsAlphaNumKey(QChar(c.c)), c.alphaNum) << int(c.c);
        // The key filter and the character filter must agree on all of these codes, backspace
        // included.
        EXPECT_EQ(TZumoVarLists::IsAlphaNumChar(QChar(c.c)), c.alphaNum) << int(c.c);
        EXPECT_EQ(TZumoVarLists::IsHexDigitKey(QChar(c.c)), c.hex) << int(c.c);
    }
}

TEST(ButtonGrid, PlacesButtonsRowByRowInThreeColumns)
{
    // Keeps the layout state between calls, so the buttons must be placed one after another
    // through the same object.
    option_lists::ButtonGrid grid;
    const struct {
        int left;
        int top;
        int rows;
        // Buttons in the last row so far, with 0 for a full row. After the third button it is 0,
        // and the fourth starts row 2 and sets it to 1.
        int lastColumn;
    } expected[] = {
        {6, 6, 1, 1}, {92, 6, 1, 2}, {178, 6, 1, 0}, {6, 37, 2, 1}, {92, 37, 2, 2},
    };
    int n = 0;
    for (const auto& e : expected) {
        // Width 80 and height 25 with a gap of 6 give the expected positions: 6, 6 + 86 = 92 and
        // 92 + 86 = 178 across, then 6 + 31 = 37 for the second row.
        const option_lists::GridPlace place = option_lists::PlaceNextGridButton(grid, 80, 25);
        EXPECT_EQ(place.left, e.left) << "button " << n;
        EXPECT_EQ(place.top, e.top) << "button " << n;
        EXPECT_EQ(grid.rows, e.rows) << "button " << n;
        EXPECT_EQ(grid.lastColumn, e.lastColumn) << "button " << n;
        ++n;
    }
    EXPECT_EQ(grid.count, 5);
}

// With a column count of 0 the grid must still work, without a division by zero. The expected
// positions are those of a single column: both buttons at left 6, the second one row lower at 37.
TEST(ButtonGrid, ADamagedColumnCountStillPlaces)
{
    option_lists::ButtonGrid grid;
    grid.columns = 0;
    const option_lists::GridPlace first = option_lists::PlaceNextGridButton(grid, 80, 25);
    const option_lists::GridPlace second = option_lists::PlaceNextGridButton(grid, 80, 25);
    EXPECT_EQ(first.top, 6);
    EXPECT_EQ(second.top, 37);
    EXPECT_EQ(second.left, 6);
}

// ---- The printer-state object's members use its current state ----

namespace
{

// The lists' inputs as a test sets them.
class ListsUnderTest : public TZumoVarLists
{
public:
    // Public, so that a test can switch the printer between two calls on the same object and see
    // that the next call follows.
    OptionListInputs state = inputs(2, "qM5C");
    QString autoOption;
    // Replaces the inputs taken from the process state, so these tests neither depend on the
    // global printer settings nor change them.
    OptionListInputs ListInputs() const override { return state; }

protected:
    // The user option comes from the member above, so each test decides what it is, including
    // empty.
    QString ReadProtocolAutoSupportOption() const override { return autoOption; }
};

} // namespace

// Besides the list, a fill routine stores the positions of certain entries in members of the
// object. Those are valid only for the latest fill, so the pages must read them after filling and
// not keep them across a change of printer or mode.
TEST_F(OptionListsTest, FillRoutinesSetThePositionsThePagesRead)
{
    ListsUnderTest lists;
    // Before the first fill the position says "not listed", so it does not point to entry 0 by
    // accident.
    EXPECT_EQ(lists.PaperSensorGapIndex, -1);
    lists.state = inputs(2, "KV2300L", 0, {FTNNo_PaperSensor_Cmb1});
    lists.FillPaperSensorList(lists.PaperSensorList, option_lists::ModelMode);
    EXPECT_EQ(lists.PaperSensorList.size(), 2);
    EXPECT_EQ(lists.PaperSensorGapIndex, 0);
    EXPECT_EQ(lists.PaperSensorBlackMarkIndex, -1);
    EXPECT_EQ(lists.PaperSensorContinuousIndex, 1);

    // Filling the same list again must also renew the positions: gap goes from 0 to 2 and black
    // mark from -1 to 1. A leftover from the previous fill would point at a wrong entry.
    lists.FillPaperSensorList(lists.PaperSensorList, option_lists::LanguageMode);
    EXPECT_EQ(lists.PaperSensorGapIndex, 2);
    EXPECT_EQ(lists.PaperSensorBlackMarkIndex, 1);

    lists.state = inputs(2, "KV2300L", 0, {FTNNo_SensorSelect_Type1});
    lists.FillSensorSelectList(lists.SensorSelectList, option_lists::ModelMode);
    EXPECT_EQ(lists.SensorSelectTransmissiveIndex, 0);
    EXPECT_EQ(lists.SensorSelectReflectiveIndex, -1);

    // A wrong position is set on purpose. A routine that fills the list but leaves the position
    // alone would fail here, and 7 lies far outside the two entries.
    lists.DhcpOffItemIndex = 7;
    lists.FillDhcpList(lists.DhcpList);
    EXPECT_EQ(lists.DhcpOffItemIndex, 1);
    EXPECT_EQ(lists.DhcpList.at(lists.DhcpOffItemIndex).value, QStringLiteral("off"));
}

TEST_F(OptionListsTest, ProtocolListReadsTheUserOption)
{
    ListsUnderTest lists;
    lists.state = inputs(2, "qM5C", 0, {FTNNo_ProtocolType_Auto_Support__01_IsY});
    lists.autoOption = QStringLiteral("1");
    lists.FillProtocolList(lists.ProtocolList);
    EXPECT_EQ(lists.ProtocolList.lines(), (QStringList{"AUTO=AUTO*", "ZPL=ZPL", "DPL=DPL", "EPL=EPL"}));
    // Only the option changes between the two fills and the printer stays the same. AUTO
    // disappears, so the option is read on each fill and not remembered from the first.
    lists.autoOption.clear();
    lists.FillProtocolList(lists.ProtocolList);
    EXPECT_EQ(lists.ProtocolList.lines(), (QStringList{"ZPL=ZPL", "DPL=DPL", "EPL=EPL"}));
}

TEST_F(OptionListsTest, PrintModeArraysAreRebuiltNotAppended)
{
    ListsUnderTest lists;
    lists.state = inputs(2, "qM3A", 0, {FTNNo_BlType2});
    lists.BuildPrintModeArrays();
    // The second call is the point of the test: with appending there would be four entries in each
    // array. Values and captions are paired by index, so both arrays must be cleared together.
    lists.BuildPrintModeArrays();
    EXPECT_EQ(lists.PrintModeValues, (QStringList{"tear", "cutter"}));
    EXPECT_EQ(lists.PrintModeCaptions, (QStringList{"[cmbAction2]", "[cmbAction4]"}));
}

TEST(SimplePairing, MapsThroughTheBluetoothWords)
{
    // The plain class is enough, as simple pairing works on the words held in the object.
    TZumoVarLists lists;
    EXPECT_EQ(lists.BtOptionWords[0], QStringLiteral("enable"));
    EXPECT_EQ(lists.BtOptionWords[5], QStringLiteral("disable"));
    EXPECT_EQ(lists.BtOptionWords[8], QStringLiteral("enable"));
    // The words at 2 and 3 are the captions for on and off. They are overwritten with fixed texts,
    // so the checks do not depend on a language.
    lists.BtOptionWords[2] = QStringLiteral("On");
    lists.BtOptionWords[3] = QStringLiteral("Off");
    // Caption to value, and the next line goes back from value to caption: "Off" pairs with
    // "disable", "On" with "enable".
    EXPECT_EQ(lists.GetSimplePairingValue(QStringLiteral("Off")), std::optional<QString>("disable"));
    EXPECT_EQ(lists.GetSimplePairingCaption(QStringLiteral("enable")), std::optional<QString>("On"));
    // Both directions compare with case, so "on" does not match "On" and "ENABLE" does not match
    // "enable".
    EXPECT_EQ(lists.GetSimplePairingValue(QStringLiteral("on")), std::nullopt);
    EXPECT_EQ(lists.GetSimplePairingCaption(QStringLiteral("ENABLE")), std::nullopt);
}

TEST(SwitchRows, ShownOnlyInFactoryModeForTheirModels)
{
    ListsUnderTest lists;
    struct Case {
        bool factory;
        const char* model;
        Features features;
        bool bt;
        bool net;
        bool wlan;
    };
    // Factory mode is required in any case: the last row has all three features and still shows
    // nothing. Within factory mode the key-only models here show all three rows, DYY-11VK shows
    // network and WLAN, and for qM5C each feature opens just its own row.
    const Case cases[] = {
        {false, "qR355 Plus", {}, false, false, false},
        {true, "qR355 Plus", {}, true, true, true},
        {true, "MV580", {}, true, true, true},
        {true, "DYY-11VK", {}, false, true, true},
        {true, "qM5C", {}, false, false, false},
        {true, "qM5C", {FTNNo_Bluetooth_0_Switch_1}, true, false, false},
        {true, "qM5C", {FTNNo_eth_Switch_1}, false, true, false},
        {true, "qM5C", {FTNNo_wlan_Switch_1}, false, false, true},
        {false,
         "qM5C",
         {FTNNo_Bluetooth_0_Switch_1, FTNNo_eth_Switch_1, FTNNo_wlan_Switch_1},
         false,
         false,
         false},
    };
    for (const Case& c : cases) {
        lists.state = inputs(2, c.model, 0, c.features);
        // Set after inputs(), which builds a new state for each case and does not deal with
        // factory mode.
        lists.state.factoryMode = c.factory;
        EXPECT_EQ(lists.IsBtSwitchShown(), c.bt) << c.model << " factory " << c.factory;
        EXPECT_EQ(lists.IsNetSwitchShown(), c.net) << c.model << " factory " << c.factory;
        EXPECT_EQ(lists.IsWlanSwitchShown(), c.wlan) << c.model << " factory " << c.factory;
    }
}

// Uses the class without an override, so the inputs really come from the global settings and the
// catalogue. Only values are compared, not captions, which is why no text provider is needed.
TEST(ListInputs, ComeFromTheProcessStateAndTheFeatureCatalogue)
{
    // The globals are shared with other tests, so they are saved here and put back at the end. The
    // checks are EXPECT and not ASSERT for that reason: a failing ASSERT would leave the test
    // early and skip the restoring.
    const int savedGeneration = ProtocolGeneration.load();
    const int savedAlt = AltCmdSet.load();
    const QString savedModel = FtnCurrentModel();

    TZumoVarLists lists;
    ProtocolGeneration = 2;
    AltCmdSet = 0;
    SetFtnCurrentModel(QStringLiteral("U570"));
    EXPECT_EQ(lists.GetDhcpOnValue(), QStringLiteral("1"));
    // U570's catalogue entry leaves calibration out at power-up.
    OptionList powerUp;
    lists.FillZMediaPowerUpList(powerUp);
    // Numbers 1 and 0 remain; 2, the value for calibration, is missing.
    EXPECT_EQ(powerUp.values(), (QStringList{"1", "0"}));

    SetFtnCurrentModel(QStringLiteral("qM5C"));
    // The same object answers differently after the change of model, so it keeps no copy of the
    // earlier state.
    EXPECT_EQ(lists.GetDhcpOnValue(), QStringLiteral("on"));
    EXPECT_FALSE(lists.UsesNumberedValues());
    // Only the generation changes, with the model still qM5C, and that alone turns the words into
    // numbers.
    ProtocolGeneration = 1;
    EXPECT_EQ(lists.GetDhcpOnValue(), QStringLiteral("1"));
    EXPECT_TRUE(lists.UsesNumberedValues());
    ProtocolGeneration = 2;
    // Back in generation 2, AltCmdSet is now the only reason for numbers; without it the station
    // value would be "STA".
    AltCmdSet = 1;
    EXPECT_EQ(lists.GetWlanModeStaValue(), QStringLiteral("2"));

    ProtocolGeneration = savedGeneration;
    AltCmdSet = savedAlt;
    SetFtnCurrentModel(savedModel);
}
