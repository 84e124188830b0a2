// Settings rows described once: the decisions every page takes from a row (path, parameter, gates, caption).
#include "mainwindow/param_rows.h"

#include "core/mdlFunction.h"
#include "core/text_provider.h"
#include "mainwindow/rw_flags.h"
#include "printer/PrinterNumKey_CMD_Key.h"
#include "printer/mdlZumoVarLists.h"

namespace
{

// Evaluated at compile time by the assertion below, so a basic row whose flag is missing from
// kRwFlags stops the build instead of giving -1 from RwFlagIndexOf at run time.
constexpr bool EveryBasicFlagIsListed()
{
    for (const ParamRow& row : kBasicPageRows) {
        if (RwFlagIndex(row.flag) < 0)
            return false;
    }
    return true;
}
static_assert(EveryBasicFlagIsListed(), "each row's check box is one of the read/write flags");

// The value type of a parameter id, 0 when the parameter table lacks it. Compares ids rather than
// pointers, which sanitizer builds do not allow in constant expressions.
constexpr int KeyTypeOfId(std::uint16_t id)
{
    for (const NumKeyDef& def : NumKeyTable) {
        if (def.id == id)
            return def.type;
    }
    return 0;
}

constexpr bool EveryBasicKeyIsKnown()
{
    for (const ParamRow& row : kBasicPageRows) {
        for (std::uint16_t id : {row.key, row.keyOnlyKey}) {
            // Zero means the row has no such parameter and is skipped. Both ids share the row's
            // single keyType, so KeySensorSelect and KeySensorSelectA must have the same type in
            // the table.
            if (id != 0 && KeyTypeOfId(id) != row.keyType)
                return false;
        }
        for (std::uint16_t id : row.moreKeys) {
            // These only have to exist: their types may differ from the row's keyType.
            if (id != 0 && KeyTypeOfId(id) == 0)
                return false;
        }
    }
    return true;
}
static_assert(EveryBasicKeyIsKnown(),
              "each numbered parameter of a row is in the parameter table, with the row's type");

} // namespace

bool RowContext::HasFeature(std::string_view featureId) const
{
    // The first test keeps an empty std::function from being called, which would throw.
    return feature && feature(Latin1Text(featureId));
}

bool RowContext::KeyOnlyModel() const
{
    return IsKeyOnlyModel(model);
}

bool RowContext::ModelIn(std::string_view commaFramedList) const
{
    // Framing the model with commas makes the match whole-name and case-sensitive: "KV2300" is not
    // found in ",KV2300L,FB-441q,", while "KV2300L" is.
    return Latin1Text(commaFramedList).contains(QLatin1Char(',') + model + QLatin1Char(','));
}

bool RowContext::NumberedValues() const
{
    return NumberedValueRule(generation, model, altCmdSet);
}

ParamPath PathOf(const ParamRow& row, const RowContext& ctx)
{
    switch (row.path) {
    case RowPath::ValueRule:
        // A row with key 0 takes the text command even when the model wants numbers; keyOnlyKey
        // alone does not open the numbered path.
        return ctx.NumberedValues() && row.key != 0 ? ParamPath::Numbered : ParamPath::Text;
    case RowPath::Gen1Keys:
        // Neither the model nor altCmdSet counts here: generation 2 with altCmdSet 1 still gives
        // Text, as does an undetected generation 0.
        return ctx.generation == 1 && row.key != 0 ? ParamPath::Numbered : ParamPath::Text;
    case RowPath::TextOnly:
        return ParamPath::Text;
    }
    return ParamPath::Text;
}

std::uint16_t KeyOf(const ParamRow& row, const RowContext& ctx)
{
    // The path is not considered, so the result is 0 for a row such as HeatAdj; PathOf tells
    // whether the number applies.
    if (row.keyOnlyKey != 0 && ctx.KeyOnlyModel())
        return row.keyOnlyKey;
    return row.key;
}

ReprintSupport ReprintAfterErrorSupport(const RowContext& ctx)
{
    ReprintSupport support;
    // Tested first, so it wins when both features hold.
    if (ctx.HasFeature(FTNNo_ReprintAfterError_SupportStyle__02_IsN))
        return support;
    if (ctx.HasFeature(FTNNo_ReprintAfterError_SupportStyle__01_IsY)) {
        support.supported = true;
        support.settable = true;
    }
    return support;
}

bool GateHolds(const RowGate& gate, const RowContext& ctx)
{
    switch (gate.kind) {
    case GateKind::Always:
        return true;
    case GateKind::FeatureAbsent:
        return !ctx.HasFeature(gate.feature);
    case GateKind::FeatureOrKeyOnly:
        return ctx.HasFeature(gate.feature) || ctx.KeyOnlyModel();
    case GateKind::ModelNotIn:
        return !ctx.ModelIn(gate.models);
    case GateKind::ReprintSupported:
        return ReprintAfterErrorSupport(ctx).supported;
    case GateKind::ReprintSettable:
        return ReprintAfterErrorSupport(ctx).settable;
    }
    // Reached only by a value outside the enumeration, which leaves the gate closed.
    return false;
}

QString CaptionKeyOf(const ParamRow& row)
{
    return Latin1Text(row.captionKey);
}

QString CaptionOf(const ParamRow& row)
{
    return core::langText(CaptionKeyOf(row));
}

QString FailureLine(const QString& caption, const QString& readErrorText)
{
    return caption + readErrorText + QStringLiteral("\r\n");
}

int RwFlagIndexOf(const ParamRow& row)
{
    return RwFlagIndex(row.flag);
}
