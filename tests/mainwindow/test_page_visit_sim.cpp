// A visit to the files or fonts page: the memory query it makes and the only waits it takes.
#include "read_write_window_fixture.h"

#include "core/waits.h"
#include "printer/mdlPrinterLib_ESC.h"

#include <QLabel>
#include <QToolButton>

#include <vector>

namespace
{

using read_write_window_test::ReadWriteWindowTest;

struct VisitCase {
    const char* name;
    const char* model;
    int generation;
    const char* button;
    QStringList commands;          // the getval words the visit sends, in order
    std::vector<std::uint32_t> waits;  // milliseconds, in order: the reply wait after each getval on a network port
};
void PrintTo(const VisitCase& c, std::ostream* os) { *os << c.name; }

class PageVisit : public ReadWriteWindowTest, public ::testing::WithParamInterface<VisitCase>
{
protected:
    void TearDown() override
    {
        core::setWaitRecorder({});
        if (window != nullptr)
            ClosePortQuiet();
        ReadWriteWindowTest::TearDown();
    }
};

// The page shows the printer's memory after a visit that asks only for it, and waits only the reply
// waits of those questions (250 ms each on a network port) besides reading the replies.
TEST_P(PageVisit, AsksForTheMemoryAndWaitsOnlyTheReplyWaits)
{
    const VisitCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(connectTo(c.model, c.generation));
    auto* models = ctl<QComboBox>("ComboBox5");
    ASSERT_NO_FATAL_FAILURE(choose(models, models->currentIndex()));
    ASSERT_TRUE(sim->waitIdle(4000));
    ClosePortQuiet();
    ASSERT_TRUE(sim->waitIdle(4000));
    sim->clearLog();
    std::vector<std::uint32_t> waits;
    core::setWaitRecorder([&](std::uint32_t ms) { waits.push_back(ms); });

    ctl<QToolButton>(c.button)->click();
    core::setWaitRecorder({});

    EXPECT_EQ(waits, c.waits);
    QStringList asked;
    ASSERT_TRUE(sim->waitIdle(4000));
    for (const sim::LoggedUnit& u : sim->commands())
        asked << QString::fromLatin1(u.unit.verb + ' ' + u.unit.words.join(' '));
    EXPECT_EQ(asked, c.commands);
    auto* space = ctl<QLabel>(c.button == std::string("btnT_Files") ? "lblSpace_File" : "lblSpace_Font");
    EXPECT_TRUE(space->isVisibleTo(window));
    EXPECT_TRUE(space->text().contains(QStringLiteral("1,047,552"))) << space->text().toStdString();
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Visits, PageVisit,
    ::testing::Values(
        VisitCase{"files_V20", "qM5C", 1, "btnT_Files", {"getval used_capacity", "getval free_capacity"}, {250, 250}},
        VisitCase{"fonts_V20", "qM5C", 1, "btnT_Fonts", {"getval used_capacity", "getval free_capacity"}, {250, 250}},
        VisitCase{"files_V10", "qM5C", 2, "btnT_Files", {"getval use_capacity", "getval remain_capacity"}, {250, 250}},
        VisitCase{"fonts_key_only_V10",
                  "qR5Y",
                  2,
                  "btnT_Fonts",
                  {"getval ppl", "getval use_capacity", "getval remain_capacity"},
                  {250, 250, 250}}),
    [](const ::testing::TestParamInfo<VisitCase>& info) { return std::string(info.param.name); });

} // namespace
