// What the page adaptation decides for the basic settings page, and what choosing a paper type does.
#include "case_name.h"
#include "mainwindow/page_adaptation.h"

#include "printer/mdlConst_Ftn.h"

#include <gtest/gtest.h>

#include <QSet>

#include <ostream>

namespace
{

// The lambda keeps its own copy of the feature set, so the context stays usable after a temporary
// set passed by the caller is gone. A feature that is not in the set answers false.
RowContext contextOf(const QString& model, const QSet<QString>& features, int generation = 2)
{
    RowContext ctx;
    ctx.model = model;
    ctx.generation = generation;
    ctx.feature = [features](const QString& id) { return features.contains(id); };
    return ctx;
}

// Turns a feature constant into the QString that the sets hold, which keeps the lists below short.
QString f(const char* id)
{
    return QLatin1String(id);
}

TEST(PageAdaptation, BasicPageRowsFollowFeaturesAndModelGroups)
{
    // With no features this is the baseline. The featured context below keeps the same model and
    // generation, so the five row answers that flip there can only come from the features.
    const RowContext plain = contextOf(QStringLiteral("qM5C"), {});
    EXPECT_FALSE(BuzzerVolumeEnabled(plain));
    EXPECT_TRUE(HeatAdjRowVisible(plain));
    EXPECT_FALSE(ReprintRowVisible(plain, QStringLiteral("qM5C")));
    EXPECT_FALSE(RibbonRowVisible(plain));
    EXPECT_TRUE(TearOffRowVisible(plain));
    EXPECT_TRUE(BasicTabVisible(plain));

    const RowContext featured =
        contextOf(QStringLiteral("qM5C"), {f(FTNNo_Wmqyl_Set), f(FTNNo_HeatAdj_SupportStyle__02_IsN),
                                           f(FTNNo_ReprintAfterError_SupportStyle__01_IsY), f(FTNNo_IsRibbon),
                                           f(FTNNo_TearOff_NotVisible)});
    // The features work in both directions: some switch a row on, while the heat adjustment and
    // tear-off ones take a row away that is shown without them.
    EXPECT_TRUE(BuzzerVolumeEnabled(featured));
    EXPECT_FALSE(HeatAdjRowVisible(featured));
    EXPECT_TRUE(ReprintRowVisible(featured, QStringLiteral("qM5C")));
    EXPECT_TRUE(RibbonRowVisible(featured));
    EXPECT_FALSE(TearOffRowVisible(featured));

    // Models that have a buzzer volume and a ribbon whatever the features say.
    for (const char* model : {"qR355 Plus", "MV580"}) {
        const RowContext ctx = contextOf(QLatin1String(model), {});
        EXPECT_TRUE(BuzzerVolumeEnabled(ctx)) << model;
        EXPECT_TRUE(RibbonRowVisible(ctx)) << model;
    }
    // "qR355" alone is not "qR355 Plus": names are compared whole.
    EXPECT_FALSE(RibbonRowVisible(contextOf(QStringLiteral("qR355"), {})));

    // The feature set is empty here, so the hidden tab follows from the model name alone.
    for (const char* model : {"DYY-11VK", "DYY-11VKC"})
        EXPECT_FALSE(BasicTabVisible(contextOf(QLatin1String(model), {}))) << model;
}

TEST(PageAdaptation, ReprintRowNeedsSupportAndIsHiddenForOneDisplayName)
{
    const QSet<QString> yes{f(FTNNo_ReprintAfterError_SupportStyle__01_IsY)};
    EXPECT_TRUE(ReprintRowVisible(contextOf(QStringLiteral("qR5K"), yes), QStringLiteral("qR5K")));
    // Model and features are the same as in the line above. Only the display name differs, so it
    // is what hides the row.
    EXPECT_FALSE(ReprintRowVisible(contextOf(QStringLiteral("qR5K"), yes), QStringLiteral("OMBREL RD3572")));
    // "Not supported" wins over "supported".
    QSet<QString> both = yes;
    both.insert(f(FTNNo_ReprintAfterError_SupportStyle__02_IsN));
    EXPECT_FALSE(ReprintRowVisible(contextOf(QStringLiteral("qR5K"), both), QStringLiteral("qR5K")));
}

// The paper-sensor positions of the default list (continuous, black mark, gap) and the sensor list
// (automatic, transmissive, reflective).
constexpr int kContinuous = 0;
constexpr int kBlackMark = 1;
constexpr int kGap = 2;
// These are positions in the sensor list and the three above are positions in the paper list.
// Transmissive and black mark are both 1, so mixing up the two groups would go unnoticed by the
// compiler.
constexpr int kTransmissive = 1;
constexpr int kReflective = 2;

struct PaperCase {
    const char* name;
    QSet<QString> features;
    int paper;             // selected paper item
    int continuousIndex;   // -1: the list has no continuous entry
    // Moves with the list: 2 in the default one, 0 in the cases whose list has no continuous
    // entry.
    int gapIndex;
    int transmissiveIndex; // -1: the sensor list has no transmissive entry
    int reflectiveIndex;
    // False while values from a read are being shown, when the choice of paper must not change the
    // sensor.
    bool autoSelect;
    bool headClose;        // expected enabled states
    bool powerUp;
    // -1 means that the reaction asks for no change, not that the list is to be cleared.
    int sensor;            // expected sensor item, -1 untouched
};

void PrintTo(const PaperCase& c, std::ostream* os)
{
    *os << c.name;
}

// No window is needed, because PaperSensorChange gets all it works on through its arguments.
class PaperSensorChoice : public ::testing::TestWithParam<PaperCase>
{
};

TEST_P(PaperSensorChoice, EnablesTheActionsAndChoosesTheSensor)
{
    const PaperCase& c = GetParam();
    PaperSensorState s;
    s.paperSensorIndex = c.paper;
    s.continuousIndex = c.continuousIndex;
    s.gapIndex = c.gapIndex;
    s.transmissiveIndex = c.transmissiveIndex;
    s.reflectiveIndex = c.reflectiveIndex;
    s.autoSensorSelect = c.autoSelect;
    // The model name is the same for every case, so differences in the result come only from the
    // features and the list positions.
    const PaperSensorReaction r = PaperSensorChange(contextOf(QStringLiteral("M"), c.features), s);
    EXPECT_EQ(r.headCloseEnabled, c.headClose);
    EXPECT_EQ(r.mediaPowerUpEnabled, c.powerUp);
    EXPECT_EQ(r.sensorSelectIndex, c.sensor);
}

// With these two features both actions stay enabled even for continuous paper, which disables them
// when no feature is set.
const QSet<QString> kAlways{f(FTNNo_ZHeadClose_PaperS_1), f(FTNNo_ZMediaPowerUp_PaperS_1)};
// With these two the rule is reversed: the actions are enabled for continuous paper and disabled
// for other paper. In a list without a continuous entry they are disabled too, since no item can
// match position -1.
const QSet<QString> kOnlyContinuous{f(FTNNo_ZHeadClose_PaperS_2_continuous_1),
                                    f(FTNNo_ZMediaPowerUp_PaperS_2_continuous_1)};

// Where the list has no continuous entry, paper 0 equals gap position 0, so item 0 is treated as
// gap and the sensor becomes 1, transmissive. The same paper 0 with continuous at 0 gives 2,
// reflective. The names contain spaces, which googletest does not accept in a test name, so they
// pass through CaseName.
INSTANTIATE_TEST_SUITE_P(
    Table, PaperSensorChoice,
    ::testing::Values(
        PaperCase{"gap follows to transmissive", {}, kGap, kContinuous, kGap, kTransmissive, kReflective, true,
                  true, true, kTransmissive},
        PaperCase{"black mark selects reflective", {}, kBlackMark, kContinuous, kGap, kTransmissive, kReflective,
                  true, true, true, kReflective},
        PaperCase{"continuous disables both actions and selects reflective", {}, kContinuous, kContinuous, kGap,
                  kTransmissive, kReflective, true, false, false, kReflective},
        PaperCase{"gap without a transmissive entry selects reflective", {}, kGap, kContinuous, kGap, -1,
                  kReflective, true, true, true, kReflective},
        PaperCase{"no reflective entry leaves the sensor alone", {}, kBlackMark, kContinuous, kGap,
                  kTransmissive, -1, true, true, true, -1},
        PaperCase{"no continuous entry keeps both actions enabled", {}, 0, -1, 0, kTransmissive, kReflective,
                  true, true, true, kTransmissive},
        PaperCase{"while a read is shown the sensor stays as read", {}, kGap, kContinuous, kGap, kTransmissive,
                  kReflective, false, true, true, -1},
        PaperCase{"the sensor feature keeps the sensor", {f(FTNNo_SensorSelect_PaperS_1)}, kGap, kContinuous,
                  kGap, kTransmissive, kReflective, true, true, true, -1},
        PaperCase{"always-enabled features with continuous", kAlways, kContinuous, kContinuous, kGap,
                  kTransmissive, kReflective, true, true, true, kReflective},
        PaperCase{"continuous-only features with continuous", kOnlyContinuous, kContinuous, kContinuous, kGap,
                  kTransmissive, kReflective, true, true, true, kReflective},
        PaperCase{"continuous-only features with gap", kOnlyContinuous, kGap, kContinuous, kGap, kTransmissive,
                  kReflective, true, false, false, kTransmissive},
        PaperCase{"continuous-only features without a continuous entry", kOnlyContinuous, 0, -1, 0,
                  kTransmissive, kReflective, true, false, false, kTransmissive},
        PaperCase{"head close only", {f(FTNNo_ZHeadClose_PaperS_1)}, kContinuous, kContinuous, kGap,
                  kTransmissive, kReflective, true, true, false, kReflective}),
    [](const ::testing::TestParamInfo<PaperCase>& info) { return CaseName(info.param.name); });

} // namespace
