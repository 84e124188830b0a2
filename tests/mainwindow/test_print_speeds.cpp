// The print speeds offered per model, display name, resolution and feature.
#include "case_name.h"
#include "mainwindow/print_speeds.h"

#include "printer/mdlConst_Ftn.h"

#include <gtest/gtest.h>

#include <QSet>

#include <ostream>

namespace
{

struct SpeedCase {
    const char* name;
    const char* model;
    const char* speedModel; // display name
    const char* dpi;
    QSet<QString> features; // the features that hold for the model
    bool useCatalogue;      // true: the built-in feature catalogue answers instead of `features`
    int first;
    int last;
};

void PrintTo(const SpeedCase& c, std::ostream* os)
{
    *os << c.name;
}

QStringList range(int first, int last)
{
    QStringList out;
    for (int s = first; s <= last; ++s)
        out << QString::number(s);
    return out;
}

class PrintSpeeds : public ::testing::TestWithParam<SpeedCase>
{
};

TEST_P(PrintSpeeds, OffersTheSpeedsOfTheFirstRuleThatApplies)
{
    const SpeedCase& c = GetParam();
    PrintSpeedInputs in;
    in.model = QString::fromLatin1(c.model);
    in.speedModel = QString::fromLatin1(c.speedModel);
    in.dpiText = QString::fromLatin1(c.dpi);
    if (!c.useCatalogue) {
        const QSet<QString> features = c.features;
        in.feature = [features](const QString& id) { return features.contains(id); };
    }
    EXPECT_EQ(PrintSpeedItems(in), range(c.first, c.last));
}

const QString kNoDpi = QLatin1String(FTNNo_PrintSpeed_WithNoDpi__AA_From0000To0012);
const QString kType1 = QLatin1String(FTNNo_SpeedType1);
const QString kType2 = QLatin1String(FTNNo_SpeedType2);
const char* const kTormel = "E9A3D6B0F2C85E17A4D9B3F6C0E28A5D_TORMEL";

INSTANTIATE_TEST_SUITE_P(
    Table, PrintSpeeds,
    ::testing::Values(
        // A model in several groups gets the first group's speeds at each resolution.
        SpeedCase{"qH8L at 203: its first group, 7", "qH8L", "qH8L", "203", {}, false, 2, 7},
        SpeedCase{"qH8L at 300: 5", "qH8L", "qH8L", "300", {}, false, 2, 5},
        SpeedCase{"qH8L at 600: none", "qH8L", "qH8L", "600", {}, false, 2, 4},
        SpeedCase{"RK67 at 203: the 8 group before the 14 group", "RK67", "RK67", "203", {}, false, 2, 8},
        SpeedCase{"qH5N at 203: 12", "qH5N", "qH5N", "203", {}, false, 2, 12},
        SpeedCase{"qG5 at 203: 14", "qG5", "qG5", "203", {}, false, 2, 14},
        SpeedCase{"qM5C at 203: 5", "qM5C", "qM5C", "203", {}, false, 2, 5},
        SpeedCase{"qM5C at 300: no 300 group", "qM5C", "qM5C", "300", {}, false, 2, 4},
        SpeedCase{"qH5J at 203: 6", "qH5J", "qH5J", "203", {}, false, 2, 6},
        SpeedCase{"qR355 Plus at 203: 6 by the extra group", "qR355 Plus", "qR355 Plus", "203", {}, false, 2, 6},
        SpeedCase{"BD5111M at 203: 6 by the extra group", "BD5111M", "BD5111M", "203", {}, false, 2, 6},
        SpeedCase{"Hestor at 203: 8", "Hestor", "Hestor", "203", {}, false, 2, 8},
        // 300 dpi groups: base and display both, base or display, and plain base.
        SpeedCase{"qM5N at 300, both names in the group: 6", "qM5N", "qM5N", "300", {}, false, 2, 6},
        SpeedCase{"qM5N at 300, display name elsewhere: none", "qM5N", "qM5N special", "300", {}, false, 2, 4},
        SpeedCase{"display Y543 at 300 is enough for 8", "Y543 base", "Y543", "300", {}, false, 2, 8},
        SpeedCase{"base Fenu at 300 is enough for 8", "Fenu", "Fenu shown", "300", {}, false, 2, 8},
        SpeedCase{"qH8N at 300: 10", "qH8N", "qH8N", "300", {}, false, 2, 10},
        SpeedCase{"qG5 at 300: 12", "qG5", "qG5", "300", {}, false, 2, 12},
        SpeedCase{"qG5 at 600: 6", "qG5", "qG5", "600", {}, false, 2, 6},
        // Unknown models and resolutions.
        SpeedCase{"a model in no group at 203", "NoSuchModel", "NoSuchModel", "203", {}, false, 2, 4},
        SpeedCase{"an unknown resolution", "qG5", "qG5", "", {}, false, 2, 4},
        SpeedCase{"another resolution text", "qG5", "qG5", "204", {}, false, 2, 4},
        // Rule 1: the feature, or the display name in the feature's group, at every resolution.
        SpeedCase{"display name Z-7300 at 203", "Z-7300 base", "Z-7300", "203", {}, false, 2, 12},
        SpeedCase{"display name Z-7300 at 600", "Z-7300 base", "Z-7300", "600", {}, false, 2, 12},
        SpeedCase{"display name Z-7300 without a resolution", "Z-7300 base", "Z-7300", "", {}, false, 2, 12},
        SpeedCase{"feature of rule 1 beats the groups", "qG5", "qG5", "203", {kNoDpi, kType1}, false, 2, 12},
        // Rule 2: 8 at 203, 6 at 300, other resolutions fall through.
        SpeedCase{"feature type 1 at 203", "qM5C", "qM5C", "203", {kType1}, false, 2, 8},
        SpeedCase{"feature type 1 at 300", "qH8N", "qH8N", "300", {kType1}, false, 2, 6},
        SpeedCase{"feature type 1 at 600 falls through to the groups", "qG5", "qG5", "600", {kType1}, false, 2, 6},
        SpeedCase{"feature type 1 at 600 without a group", "qM3A", "qM3A", "600", {kType1}, false, 2, 4},
        // Rule 3: 8 at 203 only.
        SpeedCase{"feature type 2 at 203", "qM5C", "qM5C", "203", {kType2}, false, 2, 8},
        SpeedCase{"feature type 2 at 300 falls through", "qG5", "qG5", "300", {kType2}, false, 2, 12},
        // The built-in catalogue.
        // Without its feature qM3A would get no 300 dpi group here (the display name is not in it).
        SpeedCase{"catalogue: qM3A has type 1", "qM3A", "qM3A shown", "300", {}, true, 2, 6},
        SpeedCase{"catalogue: TORMEL has type 2", kTormel, "TORMEL", "203", {}, true, 2, 8},
        SpeedCase{"catalogue: Z-7300 is in rule 1", "Z-7300", "Z-7300", "300", {}, true, 2, 12}),
    [](const ::testing::TestParamInfo<SpeedCase>& info) { return CaseName(info.param.name); });

} // namespace
