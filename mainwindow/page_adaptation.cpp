// What the page adaptation decides per model, and the paper-sensor reaction, without widgets.
#include "mainwindow/page_adaptation.h"

#include "core/mdlGlobal.h"
#include "printer/mdlConst_Ftn.h"
#include "printer/mdlZumoVar.h"

RowContext CurrentRowContext(const TZumoVarLists& lists)
{
    const OptionListInputs in = lists.ListInputs();
    RowContext ctx;
    ctx.generation = in.generation;
    ctx.model = in.model;
    ctx.altCmdSet = in.altCmdSet;
    ctx.feature = [in](const QString& id) { return in.HasFeature(id); };
    return ctx;
}

RowContext CurrentRowContext()
{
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
    supported2 = support.settable;
}

bool BuzzerVolumeEnabled(const RowContext& ctx)
{
    return ctx.HasFeature(FTNNo_Wmqyl_Set) || ctx.ModelIn(BuzzerAndRibbonModels);
}

bool HeatAdjRowVisible(const RowContext& ctx)
{
    return !ctx.HasFeature(FTNNo_HeatAdj_SupportStyle__02_IsN);
}

bool ReprintRowVisible(const RowContext& ctx, const QString& displayName)
{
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
    if (ctx.HasFeature(always))
        return true;
    const bool continuousSelected = s.continuousIndex >= 0 && s.paperSensorIndex == s.continuousIndex;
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
    if (s.autoSensorSelect && !ctx.HasFeature(FTNNo_SensorSelect_PaperS_1)) {
        const bool gapSelected = s.gapIndex >= 0 && s.paperSensorIndex == s.gapIndex;
        if (gapSelected && s.transmissiveIndex >= 0)
            r.sensorSelectIndex = s.transmissiveIndex;
        else if (s.reflectiveIndex >= 0)
            r.sensorSelectIndex = s.reflectiveIndex;
    }
    return r;
}
