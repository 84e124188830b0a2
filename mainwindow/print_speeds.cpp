// The print speeds a model offers at a resolution: the speed rules and the speed groups in their order.
#include "mainwindow/print_speeds.h"

#include "core/mdlFunction.h"
#include "printer/mdlConst_Ftn.h"
#include "printer/mdlGlobalFTN.h"
#include "printer/mdlZumoFuncFTN.h"

#include <array>

namespace
{

// Which name of the model a group is tested with.
enum class NameTest {
    Base,          // the base name
    Speed,         // the speed model name (display name)
    BaseAndSpeed,  // both names
    BaseOrSpeed,   // either name
};

// One speed group: the model group, the resolution it applies at, and the highest speed it adds (the
// added speeds run from 5 up to it).
struct SpeedGroup {
    QString (*group)();
    NameTest test;
    const char* dpi;
    int highest;
};

QString extraSpeedTo6At203()
{
    return QString::fromLatin1(ModelsSpeedTo6At203Extra);
}

// The groups in the order they are tried; the first that holds the model at the resolution wins.
const std::array<SpeedGroup, 15> kSpeedGroups = {{
    {.group = ShownModelsSpeedTo8At203, .test = NameTest::Speed, .dpi = "203", .highest = 8},
    {.group = ModelsSpeedTo5At203, .test = NameTest::Base, .dpi = "203", .highest = 5},
    {.group = ModelsSpeedTo6At203, .test = NameTest::Base, .dpi = "203", .highest = 6},
    {.group = extraSpeedTo6At203, .test = NameTest::Base, .dpi = "203", .highest = 6},
    {.group = ModelsSpeedTo7At203, .test = NameTest::Base, .dpi = "203", .highest = 7},
    {.group = ModelsSpeedTo8At203, .test = NameTest::Base, .dpi = "203", .highest = 8},
    {.group = ModelsSpeedTo12At203, .test = NameTest::Base, .dpi = "203", .highest = 12},
    {.group = ModelsSpeedTo14At203, .test = NameTest::Base, .dpi = "203", .highest = 14},
    {.group = ShownModelsSpeedTo6At300, .test = NameTest::Speed, .dpi = "300", .highest = 6},
    {.group = ModelsSpeedTo5At300, .test = NameTest::Base, .dpi = "300", .highest = 5},
    {.group = ModelsSpeedTo6At300, .test = NameTest::BaseAndSpeed, .dpi = "300", .highest = 6},
    {.group = ModelsSpeedTo8At300, .test = NameTest::BaseOrSpeed, .dpi = "300", .highest = 8},
    {.group = ModelsSpeedTo10At300, .test = NameTest::Base, .dpi = "300", .highest = 10},
    {.group = ModelsSpeedTo12At300, .test = NameTest::Base, .dpi = "300", .highest = 12},
    {.group = ModelsSpeedTo6At600, .test = NameTest::Base, .dpi = "600", .highest = 6},
}};

QStringList speeds(int from, int to)
{
    QStringList items;
    for (int s = from; s <= to; ++s)
        items << QString::number(s);
    return items;
}

bool holds(const SpeedGroup& g, const PrintSpeedInputs& in)
{
    const QString group = g.group();
    const bool base = IsInCommaList(in.model, group);
    const bool speed = IsInCommaList(in.speedModel, group);
    switch (g.test) {
    case NameTest::Base:
        return base;
    case NameTest::Speed:
        return speed;
    case NameTest::BaseAndSpeed:
        return base && speed;
    case NameTest::BaseOrSpeed:
        return base || speed;
    }
    return false;
}

} // namespace

bool PrintSpeedInputs::HasFeature(const char* featureId) const
{
    const QString id = QString::fromLatin1(featureId);
    return feature ? feature(id) : IsFtnEnabled(id, model);
}

QStringList PrintSpeedItems(const PrintSpeedInputs& in)
{
    const QString& dpi = in.dpiText;
    if (in.HasFeature(FTNNo_PrintSpeed_WithNoDpi__AA_From0000To0012) ||
        IsInCommaList(in.speedModel, FtnList_PrintSpeed_WithNoDpi__AA_From0000To0012()))
        return speeds(2, 12);
    if (in.HasFeature(FTNNo_SpeedType1)) {
        if (dpi == QLatin1String("203"))
            return speeds(2, 8);
        if (dpi == QLatin1String("300"))
            return speeds(2, 6);
    }
    if (in.HasFeature(FTNNo_SpeedType2) && dpi == QLatin1String("203"))
        return speeds(2, 8);

    for (const SpeedGroup& g : kSpeedGroups) {
        if (dpi == QLatin1String(g.dpi) && holds(g, in))
            return speeds(2, g.highest);
    }
    return speeds(2, 4);
}
