// End-to-end check of the README's quick start: reading all settings from a fresh simulator fails no row.
#include "read_write_window_fixture.h"

namespace
{

using read_write_window_test::ReadWriteWindowTest;

struct QuickStartCase {
    const char* name;
    const char* model;
    int generation;  // the simulator's --generation
};
void PrintTo(const QuickStartCase& c, std::ostream* os) { *os << c.name; }

class QuickStart : public ReadWriteWindowTest, public ::testing::WithParamInterface<QuickStartCase>
{
};

TEST_P(QuickStart, ReadingAllSettingsFromTheSimulatorsDefaultsFailsNoRow)
{
    const QuickStartCase& c = GetParam();
    connectTo(c.model, c.generation);
    boxes.clear();
    readAll();
    for (const auto& box : boxesOf(core::BoxKind::Error))
        ADD_FAILURE() << "error box: " << box.text.toStdString();
    const QStringList rows = shown();
    EXPECT_TRUE(rows.contains(QStringLiteral("cmbProtocol=ZPL")) || rows.contains(QStringLiteral("cmbProtocol=TSPL")))
        << rows.join(u',').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Models, QuickStart,
    ::testing::Values(QuickStartCase{"readme_model_qR5Y", "qR5Y", 1},
                      QuickStartCase{"qR5Y_named_generation", "qR5Y", 2},
                      QuickStartCase{"numbered_qM5C", "qM5C", 1},
                      QuickStartCase{"named_qM5C", "qM5C", 2},
                      QuickStartCase{"key_only_MV580", "MV580", 2}),
    [](const ::testing::TestParamInfo<QuickStartCase>& info) { return std::string(info.param.name); });

} // namespace
