// Tests of the simulator's model rules: the generation each model plays and the printer-sim command line.
#include "sim_models.h"
#include "sim_store.h"

#include <gtest/gtest.h>

namespace
{

// Checks which generation a model may play, first through the command line and then through the
// store and the name lookup. Each LineCase is one set of arguments with the generation expected,
// or 0 and a piece of the error text when the line must be refused; the parameterized test runs
// them one by one. The plain tests below cover the help text, the "printer_version" reply that
// tells the host the generation, and the matching of key-only model names.
struct LineCase {
    const char* name;
    QStringList arguments;
    int generation;         // 0: refused
    const char* errorPart;  // part of the refusal message
};
// GoogleTest finds this overload by argument lookup and prints the case name in place of a raw
// byte dump.
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class SimCommandLine : public ::testing::TestWithParam<LineCase>
{
};

TEST_P(SimCommandLine, PlaysTheGenerationTheModelAllowsAndRefusesAnyOther)
{
    const LineCase& c = GetParam();
    const sim::SimOptionsResult r = sim::parseSimCommandLine(c.arguments);
    // A refusal needs both signs: no options, and a message that gives the right reason. Otherwise
    // a line refused for some other fault would pass.
    if (c.generation == 0) {
        EXPECT_FALSE(r.options.has_value());
        EXPECT_TRUE(r.error.contains(QLatin1String(c.errorPart))) << r.error.toStdString();
        return;
    }
    // Stops the test here on failure, because the next line reads through the optional.
    ASSERT_TRUE(r.options.has_value()) << r.error.toStdString();
    EXPECT_EQ(r.options->generation, c.generation);
}

// The last argument turns the case name into the test name, so names must be unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Lines, SimCommandLine,
    ::testing::Values(
        LineCase{"listed_model_defaults_to_V20", {"--model", "qM5C"}, 1, ""},
        LineCase{"listed_model_may_answer_V10", {"--model", "qM5C", "--generation", "2"}, 2, ""},
        LineCase{"listed_model_may_answer_V20", {"--model", "D60", "--generation", "1"}, 1, ""},
        LineCase{"unlisted_model_is_V10", {"--port", "0", "--model", "qH5J"}, 2, ""},
        LineCase{"unlisted_model_refuses_V20", {"--model", "qH5J", "--generation", "1"}, 0, "qH5J plays V10"},
        LineCase{"unlisted_model_refuses_even_its_own_generation", {"--model", "qH5J", "--generation", "2"}, 0,
                 "qH5J plays V10"},
        LineCase{"own_form_model_refuses_even_V20", {"--model", "DYY-11VK", "--generation", "1"}, 0, "its own form"},
        LineCase{"key_only_model_is_V10", {"--model", "qR5Y"}, 2, ""},
        LineCase{"readme_of_old_refused", {"--port", "9100", "--model", "qR5Y", "--generation", "1"}, 0,
                 "qR5Y plays V10"},
        LineCase{"own_form_model_is_V20", {"--model", "DYY-11VK"}, 1, ""},
        LineCase{"own_form_model_refuses_V10", {"--model", "DYY-11VKC", "--generation", "2"}, 0,
                 "its own form"},
        LineCase{"model_name_compared_whole", {"--model", "qR355 Plus", "--generation", "1"}, 0, "never asks"},
        LineCase{"other_case_is_another_model", {"--model", "QM5C", "--generation", "1"}, 0, "never asks"},
        LineCase{"generation_three_refused", {"--model", "qM5C", "--generation", "3"}, 0, "1 or 2"},
        LineCase{"port_out_of_range_refused", {"--port", "70000"}, 0, "65535"},
        LineCase{"missing_value_refused", {"--model"}, 0, "needs a value"},
        LineCase{"unknown_option_refused", {"--speed", "9"}, 0, "unknown option"}),
    [](const ::testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

TEST(SimModels, HelpListsModelsOfEveryKind)
{
    const sim::SimOptionsResult r = sim::parseSimCommandLine({QStringLiteral("--help")});
    ASSERT_TRUE(r.options.has_value());
    EXPECT_TRUE(r.options->help);
    // The sample has a model from each group the lines above use: listed, own form, unlisted and
    // key-only.
    const QString usage = sim::simUsage(QStringLiteral("printer-sim"));
    for (const char* model : {"qM5C", "DYY-11VK", "qH5J", "qR5Y"})
        EXPECT_TRUE(usage.contains(QLatin1String(model))) << model;
}

// The generation query's reply as the host reads it: "V20"/"V10" for the asked models, the model's own
// text (neither tag) for the two models of their own form.
TEST(SimModels, PrinterVersionReplyFollowsTheModel)
{
    EXPECT_EQ(sim::ModelStore(QStringLiteral("qM5C"), 1).word("printer_version").value_or(""), QByteArray("V20.1.00"));
    EXPECT_EQ(sim::ModelStore(QStringLiteral("qM5C"), 2).word("printer_version").value_or(""), QByteArray("V10.1.00"));
    const QByteArray own = sim::ModelStore(QStringLiteral("DYY-11VK"), 1).word("printer_version").value_or("");
    // Checked first, since a missing word becomes an empty reply here and would pass both checks
    // below.
    EXPECT_FALSE(own.isEmpty());
    EXPECT_FALSE(own.contains("V20"));
    EXPECT_FALSE(own.contains("V10"));
}

TEST(SimModels, KeyOnlyModelsAreNamedWhole)
{
    EXPECT_TRUE(sim::isKeyOnlyModelName(QStringLiteral("qR355 Plus")));
    EXPECT_TRUE(sim::isKeyOnlyModelName(QStringLiteral("MV580")));
    // The start of a known name is not enough, and two known names joined by a comma do not count
    // as one.
    EXPECT_FALSE(sim::isKeyOnlyModelName(QStringLiteral("qR355")));
    EXPECT_FALSE(sim::isKeyOnlyModelName(QStringLiteral("qR5Y,MV580")));
}

}  // namespace
