// What the page adaptation decides per model, and the paper-sensor reaction, without widgets.
#include "mainwindow/page_adaptation.h"

#include "core/mdlFunction.h"
#include "core/mdlGlobal.h"
#include "printer/mdlConst_Ftn.h"
#include "printer/mdlZumoVar.h"

// Decides what the main window shows for a printer model and returns the decision as data, without
// touching a widget. A row context (model, generation, command set, feature test) feeds small
// yes/no rules, and PlanPageAdaptation strings these together into an ordered list of control
// changes and actions. A control may be changed in several steps, and the last change counts, so
// the order of steps is part of the result. The plan's lookup methods and DescribeAdaptation apply
// that same rule. PaperSensorChange is separate and answers a change of the paper sensor
// selection.
RowContext CurrentRowContext(const TZumoVarLists& lists)
{
    const OptionListInputs in = lists.ListInputs();
    RowContext ctx;
    ctx.generation = in.generation;
    ctx.model = in.model;
    ctx.altCmdSet = in.altCmdSet;
    // Captures the inputs by value, so the test keeps working after this method has returned.
    ctx.feature = [in](const QString& id) { return in.HasFeature(id); };
    return ctx;
}

RowContext CurrentRowContext()
{
    // Without a printer state just generation and command set are filled in; model and feature
    // test keep their defaults.
    if (ZumoVar == nullptr) {
        RowContext ctx;
        ctx.generation = ProtocolGeneration.load();
        ctx.altCmdSet = AltCmdSet.load();
        return ctx;
    }
    return CurrentRowContext(*ZumoVar);
}

void GetReprintAfterErrorSupport(bool& supported, bool& supported2)
{
    const ReprintSupport support = ReprintAfterErrorSupport(CurrentRowContext());
    supported = support.supported;
    // The second result tells whether the setting can be changed, which is a separate question
    // from whether it is supported.
    supported2 = support.settable;
}

bool BuzzerVolumeEnabled(const RowContext& ctx)
{
    // Either source is enough: the feature table or the model list that the ribbon row also uses.
    return ctx.HasFeature(FTNNo_Wmqyl_Set) || ctx.ModelIn(BuzzerAndRibbonModels);
}

bool HeatAdjRowVisible(const RowContext& ctx)
{
    // The feature is a negative one, so a model without an entry shows the row. TearOffRowVisible
    // works the same way.
    return !ctx.HasFeature(FTNNo_HeatAdj_SupportStyle__02_IsN);
}

bool ReprintRowVisible(const RowContext& ctx, const QString& displayName)
{
    // The exception is matched against the display name, while the support test goes by the row
    // context.
    return ReprintAfterErrorSupport(ctx).supported && displayName != QLatin1String(ReprintRowHiddenDisplayName);
}

bool RibbonRowVisible(const RowContext& ctx)
{
    return ctx.HasFeature(FTNNo_IsRibbon) || ctx.ModelIn(BuzzerAndRibbonModels);
}

bool TearOffRowVisible(const RowContext& ctx)
{
    return !ctx.HasFeature(FTNNo_TearOff_NotVisible);
}

bool BasicTabVisible(const RowContext& ctx)
{
    return !ctx.ModelIn(DyyModels);
}

namespace
{

// One of the two actions that may depend on the paper type.
bool actionEnabled(const RowContext& ctx, std::string_view always, std::string_view onlyContinuous,
                   const PaperSensorState& s)
{
    // The unconditional feature wins, whatever paper type is selected.
    if (ctx.HasFeature(always))
        return true;
    // The test for >= 0 matters: with no continuous entry and no selection both indexes may be -1
    // and would otherwise count as equal.
    const bool continuousSelected = s.continuousIndex >= 0 && s.paperSensorIndex == s.continuousIndex;
    // The two cases are opposites. With the continuous entry at 2 and 2 selected, a model with the
    // feature gets the action and one without it does not; with 1 selected it is the other way
    // round.
    return ctx.HasFeature(onlyContinuous) ? continuousSelected : !continuousSelected;
}

} // namespace

PaperSensorReaction PaperSensorChange(const RowContext& ctx, const PaperSensorState& s)
{
    PaperSensorReaction r;
    r.headCloseEnabled =
        actionEnabled(ctx, FTNNo_ZHeadClose_PaperS_1, FTNNo_ZHeadClose_PaperS_2_continuous_1, s);
    r.mediaPowerUpEnabled =
        actionEnabled(ctx, FTNNo_ZMediaPowerUp_PaperS_1, FTNNo_ZMediaPowerUp_PaperS_2_continuous_1, s);
    // Without automatic selection, or with the feature set, sensorSelectIndex keeps its default
    // and no sensor is proposed.
    if (s.autoSensorSelect && !ctx.HasFeature(FTNNo_SensorSelect_PaperS_1)) {
        // With gap at 1, transmissive at 0 and reflective at 3, selecting 1 proposes 0 and
        // selecting 2 proposes 3. A gap selection without a transmissive entry falls through to
        // the reflective one.
        const bool gapSelected = s.gapIndex >= 0 && s.paperSensorIndex == s.gapIndex;
        if (gapSelected && s.transmissiveIndex >= 0)
            r.sensorSelectIndex = s.transmissiveIndex;
        else if (s.reflectiveIndex >= 0)
            r.sensorSelectIndex = s.reflectiveIndex;
    }
    return r;
}

// ---- The whole page adaptation as a plan ----

namespace
{

// Literal model groups of the adaptation (base names unless said otherwise).
constexpr char KeyOnlyAndMv[] = ",qR355 Plus,MV580,";
// Lists start and end with a comma, so that an entry is delimited on both sides; keep this when
// adding a name.
constexpr char DetectNumberModels[] = ",qH5J,";
constexpr char PageWidthRowModels[] =
    ",qM5C,qR5C,qR5A,qR5N,qW5C,Z-6500,D60,DX530C,DX510C,DX520C,DX530A,qR355,Y520,U540K,RD53V,Ostel,Sembra,Dorva,"
    "Quillo,TORMEL,qR5L,VYN CY59 LCD USE,VYN CY59 USE,OMBREL RD3572,,MDR-931,KV700,KV740,KV900,KV940,BD5111M,qW5N,"
    "qM5N,qR5K,FD41,Corvane,Telis,Corvane Pro,Telis Pro,";
constexpr char HeatTimeRowModels[] = ",qR5A,qR5C,qR5N,qM5C,qW5C,qW5N,";
constexpr char CutterRetreatGen2Models[] = ",qR5N,qM5N,qW5N,qR5C,qR5A,";
constexpr char CutCounterModels[] = ",qR355 Plus,MV580,";
constexpr char ZplHiddenModels[] = ",qR355 Plus,MV580,DYY-11VK,DYY-11VKC,";
constexpr char RtcHiddenModels[] = ",qR355 Plus,BD5111M,MV580,";
constexpr char Ipv6Models[] = ",qH5N,qH5L,qH8L,qH8N,qG5,G7q,D76,qH5K,Fleto,BZ-5300,Fenu,qR5L,qR5N,"; // base and display
constexpr char ComSet2Models[] = ",DYY-11VK,DYY-11VKC,qH5J,";
constexpr char IntelligentVarDisplayNames[] = ",G5q,qH5N,qH8N,BD5111M,qG5,qH5L,qH8L,";
constexpr char RfidTestModels[] = ",qH5K,Fleto,RK67,";
constexpr char ModelsHidingTabOtherA[] = ",DYY-11VK,DYY-11VKC,";
constexpr char OtherAHiddenModels[] = ",RD53V,VYN CY59 USE,VYN CY59 LCD USE,OMBREL RD3572,";
constexpr char OtherAHiddenDisplayNames[] = ",OMBREL RD3572,MDR-931,";
constexpr char FwCheckModels[] =
    ",Z-7400,Z-6500,qH5K,Z-7400,Fleto,BZ-5300,D76,D60,DX530C,DX510C,DX520C,DX530A,qR355,RK67,U540K,RD53V,TORMEL,"
    "VYN CY59 LCD USE,VYN CY59 USE,OMBREL RD3572,MDR-931,,KV700,KV740,KV900,KV940,BD5111M,qW5N,qM5N,qR5K,FD41,"
    "Corvane,Telis,Corvane Pro,Telis Pro,Fenu,G7q,";
constexpr char ModelsHidingDpiRow[] = ",qR5Y,U570,";
constexpr char ModelsWithCodepageRow[] = ",qR5Y,U570,";

bool inGroup(const QString& name, const QString& group)
{
    // An empty name is refused before the search, so having no model does not count as membership,
    // not even in a list with an empty entry (",,").
    return !name.isEmpty() && IsInCommaList(name, group);
}

// The rows of tabComSet2, each starting with its read/write box.
const QStringList kPrintModeRow{"chkPrintMode", "lblPrintMode", "cmbPrintMode"};
// The order inside a row matters: index 0 is the box that placeRow hides, and index 2 is the input
// control by which DescribeAdaptation names the row.
const QStringList kRibandRow{"chkRiband", "lblRiband", "cmbRiband"};
const QStringList kDensityRow{"CheckBox1", "lbl2Density", "txtl2Density", "Label24"};
const QStringList kBuzzerRow{"CheckBox2", "lbl2BuzzerVolume", "txt2BuzzerVolume", "Label28"};
const QStringList kHorizontalRow{"CheckBox3", "lbl2HorizontalOffset", "txt2HorizontalOffset", "Label30"};
const QStringList kVerticalRow{"CheckBox4", "lbl2VerticalOffset", "txt2VerticalOffset", "Label32"};
const QStringList kDetectionSwitchRow{"CheckBox6", "lblDetectionSwitch", "cmbDetectionSwitch"};
const QStringList kPrintHeightRow{"CheckBox11", "lbl2PrintHeight", "txt2PrintHeight", "Label27", "page2BtnHeight"};
const QStringList kDetectNumberRow{"CheckBox12", "lblDetectNumber", "txtDetectNumber", "Label29"};
const QStringList kPageWidthRow{"CheckBox5", "lbl2PageWidth", "txt2PageWidth", "Label17"};
const QStringList kCutterRetreatRow{"CheckBox10", "lblCutterRetreat", "cmbCutterRetreat"};
const QStringList kHeatTimeRow{"CheckBox13", "lbl2HeatTime", "txt2HeatTime", "Label31"};

// Records changes instead of applying them, stamping the current step on each. It does not merge
// repeated changes to a control; the plan's lookups settle that. The plan is held by reference and
// must outlive the builder.
class PlanBuilder
{
public:
    explicit PlanBuilder(PageAdaptationPlan& plan) : plan_(plan) {}
    void step(int n) { step_ = n; }
    void visible(std::initializer_list<const char*> names, bool on)
    {
        for (const char* name : names)
            change(QLatin1String(name), ChangeKind::Visible, on);
    }
    void visible(const QString& name, bool on) { change(name, ChangeKind::Visible, on); }
    void enabled(const char* name, bool on) { change(QLatin1String(name), ChangeKind::Enabled, on); }
    // Stores the language key and not the text, so the plan does not depend on the current
    // language.
    void caption(const QString& name, const char* key)
    {
        plan_.changes.push_back({step_, name, ChangeKind::CaptionKey, true, QLatin1String(key)});
    }
    void change(const QString& name, ChangeKind kind, bool on = true)
    {
        plan_.changes.push_back({step_, name, kind, on, {}});
    }
    void action(AdaptAction a) { plan_.actions.push_back({step_, a}); }

    // PlaceSecondPageRow: the read/write box hidden, the others shown, one row pitch below the last.
    void placeRow(const QStringList& row, int& count)
    {
        // The count is raised first, so the first row lands at kSecondPageFirstTop and the third
        // at kSecondPageFirstTop + 2 * kSecondPageRowPitch.
        ++count;
        plan_.secondPageRows.push_back({row, (count - 1) * kSecondPageRowPitch + kSecondPageFirstTop});
        for (qsizetype i = 0; i < row.size(); ++i)
            visible(row[i], i != 0);
    }

private:
    PageAdaptationPlan& plan_;
    int step_ = 0;
};

} // namespace

const QStringList& SecondPageControls()
{
    // Built once, on the first call. A new row constant must be added to this list too, otherwise
    // step 2 does not hide it and DescribeAdaptation would not recognise its controls as
    // second-page ones.
    static const QStringList all = [] {
        QStringList out;
        for (const QStringList* row : {&kPrintModeRow, &kRibandRow, &kDensityRow, &kBuzzerRow, &kHorizontalRow,
                                       &kVerticalRow, &kDetectionSwitchRow, &kPrintHeightRow, &kDetectNumberRow,
                                       &kPageWidthRow, &kCutterRetreatRow, &kHeatTimeRow})
            out << *row;
        return out;
    }();
    return all;
}

// Walks through numbered steps, and later steps may override earlier ones, so moving a step can
// change the outcome. Reads its inputs alone, which lets a plan be built and compared without a
// window or a printer.
PageAdaptationPlan PlanPageAdaptation(const AdaptationInputs& in)
{
    PageAdaptationPlan plan;
    PlanBuilder b(plan);
    const RowContext& ctx = in.ctx;
    const QString& model = ctx.model;
    const bool gen1 = ctx.generation == 1;
    const bool dyy = ctx.ModelIn(DyyModels);
    const bool keyOnly = ctx.KeyOnlyModel();
    const bool keyOnlyOrMv = ctx.ModelIn(KeyOnlyAndMv);
    const auto feature = [&ctx](const char* id) { return ctx.HasFeature(id); };

    b.step(1);
    b.visible({"lblZPrintWidth", "txtZPrintWidth", "lblmm5", "lblDLabelWidth", "txtDLabelWidth", "lblmm2"}, !gen1);

    b.step(2);
    // Hides the whole page first, so rows left from the previous model vanish and the groups below
    // just add what they need.
    for (const QString& name : SecondPageControls())
        b.visible(name, false);
    int rows = 0;
    if (dyy) {
        // Each group counts from 0 again. A model that matched two groups would get two rows at
        // the same top, so the groups have to stay disjoint.
        rows = 0;
        for (const QStringList* row : {&kPrintModeRow, &kRibandRow, &kDensityRow, &kBuzzerRow, &kHorizontalRow,
                                       &kVerticalRow})
            b.placeRow(*row, rows);
        if (in.wlanSwitchShown || model == QLatin1String("DYY-11VKC"))
            b.placeRow(kDetectionSwitchRow, rows);
        // With both extra rows DYY-11VKC has eight, the last one at kSecondPageFirstTop + 7 *
        // kSecondPageRowPitch.
        if (model == QLatin1String("DYY-11VKC"))
            b.placeRow(kPrintHeightRow, rows);
    }
    if (ctx.ModelIn(DetectNumberModels)) {
        rows = 0;
        b.placeRow(kDetectNumberRow, rows);
    }
    // The generation keeps this group and the last one apart. qR5N gets page width, cutter retreat
    // and heat time in generation 1, but the cutter retreat row alone, at the first top, in
    // generation 2.
    if (gen1 && ctx.ModelIn(PageWidthRowModels)) {
        rows = 0;
        b.placeRow(kPageWidthRow, rows);
        b.placeRow(kCutterRetreatRow, rows);
        if (ctx.ModelIn(HeatTimeRowModels))
            b.placeRow(kHeatTimeRow, rows);
    }
    if (ctx.ModelIn(CutterRetreatGen2Models) && ctx.generation == 2) {
        rows = 0;
        b.placeRow(kCutterRetreatRow, rows);
    }

    b.step(3);
    if (keyOnly || gen1)
        b.action(AdaptAction::FillParityList);

    b.step(4);
    // Used by three later steps: it hides tabZPL and tabDPL and shows the stop-bit controls.
    plan.modelInHideList = inGroup(model, in.secondPrinterList);

    b.step(5);
    const bool cutCounter = feature("FTNNo_CutTimes") || ctx.ModelIn(CutCounterModels);
    // The other caption needs both conditions. The key is set even when the next line hides the
    // label.
    b.caption(QStringLiteral("lblCutTimes"), cutCounter && dyy ? "lblByCutTimes" : "lblCutTimes");
    b.visible({"txtCutTimes1", "lblCutTimes"}, cutCounter);

    b.step(6);
    b.change(QStringLiteral("REStatus"), ChangeKind::ReadOnly);

    b.step(7);
    b.action(AdaptAction::FillFixedBasicItems);
    b.enabled("cmbBuzzerVolume", BuzzerVolumeEnabled(ctx));

    b.step(8);
    // Any one of the three reasons hides the tab: the feature, the model group or the hide list.
    b.visible({"tabZPL"}, !(feature("FTNNo_GetParaOfZpl_SupportStyle__02_IsN") || ctx.ModelIn(ZplHiddenModels)) &&
                              !plan.modelInHideList);
    b.step(9);
    b.visible({"tabDPL"}, !(feature("FTNNo_tabDPL_0__N") || ctx.ModelIn(ZplHiddenModels)) && !plan.modelInHideList);
    b.step(10);
    b.visible({"tabBT"}, feature("FTNNo_Bluetooth_0_tabBT") || keyOnlyOrMv);
    b.step(11);
    // Not final for these two controls: step 18 sets them again and wins.
    b.visible({"Label16", "cbbStopBits"}, plan.modelInHideList);
    b.step(12);
    b.visible({"cmbHeatAdj", "Label19"}, HeatAdjRowVisible(ctx));
    b.step(13);
    b.visible({"lblReprintAfterError", "cmbReprintAfterError"}, ReprintRowVisible(ctx, in.display));
    b.step(14);
    b.action(AdaptAction::LayoutTestButtons);
    b.step(15);
    b.visible({"btnRTC"}, !(feature("FTNNo_HLCD") || ctx.ModelIn(RtcHiddenModels)));
    b.step(16);
    b.visible({"grpDownScreenFile"}, feature("FTNNo_IsScreenFile"));
    b.visible({"cmbRibbon", "lblRibbon"}, RibbonRowVisible(ctx));
    b.visible({"txtSupport_Ribbon"}, in.debugMode);
    b.action(AdaptAction::FillRibbonList);
    b.step(17);
    // Outside factory mode neither action is planned. In debug mode the user is asked before the
    // default set is loaded.
    if (in.factoryMode)
        b.action(in.debugMode ? AdaptAction::AskThenLoadDefaults : AdaptAction::LoadDefaultSettings);
    b.step(18);
    // Overrides step 11 for Label16 and cbbStopBits. A model in the hide list without this feature
    // ends with both hidden.
    b.visible({"cbbDataBits", "lblDataBits", "cbbParity", "lblParity", "cmbFlowControl", "lblFlowControl",
               "cbbStopBits", "Label16"},
              feature("FTNNo_DataBits"));
    b.action(AdaptAction::FillSerialLists);
    b.step(19);
    b.visible({"btnT_Fonts"}, !dyy);
    b.step(20);
    b.visible({"btnT_CT"}, !model.isEmpty());
    b.step(21);
    // Hidden in a single case: DYY-11VK outside factory mode.
    b.visible({"btnT_Test"}, model != QLatin1String("DYY-11VK") || in.factoryMode);
    b.step(22);
    b.visible({"btnT_DownFontLib", "btnT2_DownFontLib", "FraDownFontLib"},
              feature("FTNNo_DownloadFontLib_0") || keyOnly);
    b.step(23);
    b.visible({"grpDownloadEnvVar"}, feature("FTNNo_DownloadEnvVar_0"));
    b.step(24);
    b.action(AdaptAction::FillPrintSpeeds);
    b.step(25);
    // Debug mode shows the button at once. In factory mode the model group decides and the feature
    // is not consulted; otherwise the feature decides.
    b.visible({"btnMore"}, in.debugMode || (in.factoryMode ? !dyy : feature("FTNNo_btnMore_0")));
    b.step(26);
    b.visible({"mitemResetPrinter"}, in.debugMode);
    b.visible({"mitembtParameters"}, false);
    b.visible({"mitemFactory"}, in.factoryMode);
    b.visible({"mitemDownPaperRollKey", "mitemDownCarbonBeltKey"}, feature("FTNNo_mitemDownPaperRollKey"));
    b.step(27);
    plan.fontStorages = feature("FTNNo_DownloadFonts_0_RE1") ? QStringList{"2"} : QStringList{"1", "2"};
    b.action(AdaptAction::FillFontStorages);
    b.step(28);
    b.visible({"btnAdvancedSettings"}, in.factoryMode && feature("FTNNo_AdvancedSettings_0"));
    b.step(29);
    const bool ota = feature("FTNNo_DownloadDFU_Ota");
    // The frame and lblSelectFile exclude each other, so exactly one of them is shown.
    b.visible({"FraDownFirmware"}, ota);
    b.visible({"lblSelectFile"}, !ota);
    b.action(AdaptAction::ApplyFirmwareFrame);
    b.step(30);
    b.visible({"tabRS232"}, !(feature("FTNNo_Port_ComType1__N") || keyOnlyOrMv));
    b.step(31);
    b.visible({"tabNet"}, !feature("FTNNo_Port_ETHType1__N"));
    b.step(32);
    // Both names must be in the list. A listed base model sold under an unlisted display name does
    // not get the tab.
    b.visible({"tabV6"}, ctx.ModelIn(Ipv6Models) && inGroup(in.display, QLatin1String(Ipv6Models)));
    b.step(33);
    b.visible({"tabWifi"}, !feature("FTNNo_Port_WifiType1__N"));
    b.step(34);
    // Generation 1 alone is enough, so the tab can appear for a model that got no rows in step 2.
    b.visible({"tabComSet2"}, feature("FTNNo_tabComSet2_0") || ctx.ModelIn(ComSet2Models) ||
                                  ctx.ModelIn(CutterRetreatGen2Models) || gen1);
    b.step(35);
    b.visible({"tabComSet"}, BasicTabVisible(ctx));
    b.step(36);
    b.visible({"lblWSwitch", "cmbWSwitch"}, in.wlanSwitchShown || model == QLatin1String("DYY-11VKC"));
    b.visible({"lblNetSwitch", "cmbNetSwitch"}, in.netSwitchShown);
    b.visible({"lblWifiAP_PwdNeeded", "cmbWifiAP_PwdNeeded"}, feature("FTNNo_wlan_key_require_1") || keyOnlyOrMv);
    b.visible({"lblBtSwitch", "cmbBtSwitch"}, in.btSwitchShown);
    b.step(37);
    b.action(AdaptAction::FillBtSimplePairing);
    const bool pairing = feature("FTNNo_BtSimplePairing_SupportStyle__01_IsY") || keyOnlyOrMv;
    b.visible({"lblBtSimplePairing", "cmbBtSimplePairing"}, pairing);
    b.enabled("cmbBtSimplePairing", pairing);
    // Clears the selection, so a value read for an earlier model does not linger in the disabled
    // list.
    if (!pairing)
        b.change(QStringLiteral("cmbBtSimplePairing"), ChangeKind::NoSelection);
    b.caption(QStringLiteral("txtSupport_BtSimplePairing"), pairing ? "Lang_All_00010024_11" : "Lang_All_00010023_11");
    b.visible({"txtSupport_BtSimplePairing"}, false);
    // Comes last in this step so that it wins: debug mode shows all three controls whatever was
    // decided above. The enabled state is not touched, so without pairing the list is visible but
    // disabled.
    if (in.debugMode)
        b.visible({"lblBtSimplePairing", "cmbBtSimplePairing", "txtSupport_BtSimplePairing"}, true);
    b.step(38);
    b.visible({"txtTearOff", "lblZTearOff", "Label1"}, TearOffRowVisible(ctx));
    b.step(39);
    b.visible({"tabIntelligentVar"}, feature("FTNNo_IntelligentVar_Tab") ||
                                         inGroup(in.display, QLatin1String(IntelligentVarDisplayNames)));
    b.action(AdaptAction::RefreshIntelligentVars);
    b.step(40);
    b.visible({"tabRfidTest"}, feature("FTNNo_RfidTest_SupportStyle__01_IsY") || ctx.ModelIn(RfidTestModels));
    b.step(41);
    // Two lists are checked against the base name and one against the display name. MDR-931 is
    // just in the latter, so as a base name alone it does not hide the tab.
    const bool otherA = !ctx.ModelIn(ModelsHidingTabOtherA) && !ctx.ModelIn(OtherAHiddenModels) &&
                        !inGroup(in.display, QLatin1String(OtherAHiddenDisplayNames));
    b.visible({"tabOtherA"}, otherA);
    b.action(AdaptAction::ShowTestOtherTab); // shows the page anyway, tagged, while the test marker exists
    b.step(42);
    // The permission or the model list is enough; the result also goes into the plan, beside the
    // button state.
    plan.fwCheckAllowed = in.fwCheckPermission || ctx.ModelIn(FwCheckModels);
    b.enabled("btnChkPrtFwVer", plan.fwCheckAllowed);
    b.caption(QStringLiteral("txtSupport_PFwCurrVer"),
              plan.fwCheckAllowed ? "Lang_All_00010024_11" : "Lang_All_00010023_11");
    b.change(QStringLiteral("txtSupport_PFwCurrVer"), ChangeKind::ReadOnly);
    // Both version fields are emptied so that figures of the previous model do not stay on the
    // page.
    b.change(QStringLiteral("edtPFwLastOutVer"), ChangeKind::Emptied);
    b.change(QStringLiteral("edtPFwCurrVer"), ChangeKind::Emptied);
    b.step(43);
    b.action(AdaptAction::FillPaperActionLists);

    // The rows of the other-settings page (LayoutOtherRows, part of the lists of step 18).
    OtherRowsPlan& other = plan.otherRows;
    // For qR5Y the row stays out without the test marker; with it the row is shown, read and
    // tagged. Other models get the row without the tag.
    if (!ctx.ModelIn(ModelsHidingDpiRow) || in.realTestMarker) {
        other.dpiRowVisible = true;
        other.dpiRowRead = true;
        other.dpiTestTag = ctx.ModelIn(ModelsHidingDpiRow);
    }
    other.codePageRow = ctx.ModelIn(ModelsWithCodepageRow) || keyOnly;
    other.codePageRowVisible = other.codePageRow;
    // Must follow the DPI decision above, as it overrides it. dpiRowRead is left alone, so the
    // value can still be read while its row is hidden.
    if (keyOnly) {
        other.dpiRowVisible = false;
        other.codePageAtTop = true;
    }
    return plan;
}

namespace
{

template <typename T>
std::optional<T> lastOf(const std::vector<ControlChange>& changes, const QString& control, ChangeKind kind,
                        T (*value)(const ControlChange&))
{
    // Runs to the end instead of stopping at the first match, since the last change counts. An
    // empty result means the plan does not mention the control, which is different from false.
    // Callers name T because a lambda is not converted to a function pointer during deduction.
    std::optional<T> out;
    for (const ControlChange& c : changes) {
        if (c.kind == kind && c.control == control)
            out = value(c);
    }
    return out;
}

const char* actionName(AdaptAction a)
{
    // Has no default branch, so a compiler can warn when a new action lacks a name.
    switch (a) {
    case AdaptAction::FillParityList: return "parity list";
    case AdaptAction::FillFixedBasicItems: return "buzzer items";
    case AdaptAction::LayoutTestButtons: return "test buttons";
    case AdaptAction::FillRibbonList: return "ribbon list";
    case AdaptAction::LoadDefaultSettings: return "load default set";
    case AdaptAction::AskThenLoadDefaults: return "ask, then load default set";
    case AdaptAction::FillSerialLists: return "serial lists";
    case AdaptAction::FillPrintSpeeds: return "speeds";
    case AdaptAction::FillFontStorages: return "font storages";
    case AdaptAction::ApplyFirmwareFrame: return "firmware frame";
    case AdaptAction::FillBtSimplePairing: return "pairing list";
    case AdaptAction::RefreshIntelligentVars: return "variable frames";
    case AdaptAction::ShowTestOtherTab: return "test other tab";
    case AdaptAction::FillPaperActionLists: return "paper action lists";
    }
    return "?";
}

} // namespace

std::optional<bool> PageAdaptationPlan::Visible(const QString& control) const
{
    return lastOf<bool>(changes, control, ChangeKind::Visible, [](const ControlChange& c) { return c.on; });
}

std::optional<bool> PageAdaptationPlan::Enabled(const QString& control) const
{
    return lastOf<bool>(changes, control, ChangeKind::Enabled, [](const ControlChange& c) { return c.on; });
}

std::optional<QString> PageAdaptationPlan::CaptionKey(const QString& control) const
{
    return lastOf<QString>(changes, control, ChangeKind::CaptionKey, [](const ControlChange& c) { return c.text; });
}

bool PageAdaptationPlan::Has(AdaptAction action) const
{
    for (const PlannedAction& a : actions) {
        if (a.action == action)
            return true;
    }
    return false;
}

// Gives a compact one-line text of the final states, suitable for logging or for comparing two
// plans. Overridden intermediate changes do not appear.
QString DescribeAdaptation(const PageAdaptationPlan& plan)
{
    // Every control the plan decides, in the order of its first change, with its final state.
    QStringList order;
    for (const ControlChange& c : plan.changes) {
        if (!order.contains(c.control))
            order << c.control;
    }
    QStringList tabs, hidden, disabled, captions;
    for (const QString& control : order) {
        const std::optional<bool> visible = plan.Visible(control);
        if (control.startsWith(QLatin1String("tab"))) {
            // A tab whose visibility is not set in the plan counts as shown. The prefix is cut
            // off, so tabNet is listed as Net.
            if (visible.value_or(true))
                tabs << control.mid(3);
        } else if (visible && !*visible && !SecondPageControls().contains(control)) {
            hidden << control;
        }
        // Checked apart from visibility, so a control can stand in both the hidden and the
        // disabled list.
        if (const std::optional<bool> enabled = plan.Enabled(control); enabled && !*enabled)
            disabled << control;
        if (const std::optional<QString> key = plan.CaptionKey(control))
            captions << control + u'=' + *key;
    }
    QStringList rows;
    // Index 2 is the row's input control, such as cmbPrintMode; value() gives an empty text if a
    // row were shorter.
    for (const SecondPageRow& row : plan.secondPageRows)
        rows << QStringLiteral("%1@%2").arg(row.controls.value(2), QString::number(row.top));
    QStringList actions;
    for (const PlannedAction& a : plan.actions)
        actions << QLatin1String(actionName(a.action));
    const OtherRowsPlan& o = plan.otherRows;
    // For qR5Y without the test marker, and not a key-only model, this reads "dpi hidden, codepage
    // read+write".
    const QString other = QStringLiteral("dpi %1%2, codepage %3%4")
                              .arg(o.dpiRowVisible ? QStringLiteral("shown") : QStringLiteral("hidden"),
                                   o.dpiRowRead ? QStringLiteral(" read") : QString(),
                                   o.codePageRow ? QStringLiteral("read+write") : QStringLiteral("none"),
                                   o.codePageAtTop ? QStringLiteral(" at top 0") : QString());
    // All nine values go in through one arg() call, so a percent sign inside a value is not taken
    // for a placeholder, as could happen with chained calls.
    return QStringLiteral("tabs: %1 | page2: %2 | hidden: %3 | disabled: %4 | captions: %5 | fonts: %6 | "
                          "hidelist: %7 | other: %8 | actions: %9")
        .arg(tabs.join(u','), rows.isEmpty() ? QStringLiteral("-") : rows.join(u' '),
             hidden.isEmpty() ? QStringLiteral("-") : hidden.join(u','),
             disabled.isEmpty() ? QStringLiteral("-") : disabled.join(u','), captions.join(u','),
             plan.fontStorages.join(u'+'), plan.modelInHideList ? QStringLiteral("yes") : QStringLiteral("no"), other,
             actions.join(u','));
}

bool DplUserCodeRowsShown(const RowContext& ctx, const std::optional<QString>& value, const QString& customValue)
{
    // No value read means the rows stay hidden.
    if (!value)
        return false;
    // On the models in this list "4" stands for the custom choice. With customValue "9", a value
    // of "4" shows the rows there but hides them on other models, while "9" shows them on both.
    const QString v = ctx.ModelIn(DplCustomAt4Models) && *value == QLatin1String("4") ? customValue : *value;
    return v == customValue;
}
