// The page walk of "read all settings": which pages each printer reads, in which order, and how failures add up.
#include "mainwindow/read_pages.h"

#include "printer/mdlConst_Ftn.h"

#include <QSet>
#include <QStringList>
#include <gtest/gtest.h>

#include <stdexcept>
#include <ostream>

namespace
{

// A printer that is never asked anything (the fake page readers below do not use it).
class NoPrinter final : public ParamReader
{
public:
    // The failure is recorded without ending the test, and the empty reply lets the page walk run
    // on to its end.
    TextReply getVal(std::string_view) override
    {
        ADD_FAILURE() << "getval on a fake page";
        return {};
    }
    // Returns no number for the same reason as getVal: a stray question is reported, but the walk
    // can continue.
    std::optional<std::uint32_t> getKeyNumber(std::uint16_t, NumKeyType) override
    {
        ADD_FAILURE() << "getkey on a fake page";
        return std::nullopt;
    }
};

// Turns pages into their reader names, so they compare directly with the expected lists and a
// mismatch prints readable text.
QStringList names(const std::vector<ReadPage>& pages)
{
    QStringList out;
    for (const ReadPage p : pages)
        out << QLatin1String(ReadPageReaderName(p));
    return out;
}

// Asks the plan about each page in kReadPageOrder. The result therefore has the order of that
// table, and comparing it with a literal list checks the table's order along with the gates.
QStringList plannedPages(const ReadPagePlan& plan)
{
    std::vector<ReadPage> pages;
    for (const ReadPage p : kReadPageOrder) {
        if (plan.Runs(p))
            pages.push_back(p);
    }
    return names(pages);
}

// The lambda keeps its own copy of `features`, so the returned inputs stay usable after the
// argument is gone. A feature counts as present exactly when its id is in the set; by default none
// is.
ReadPageGateInputs gates(const char* model, int generation, QSet<QString> features = {})
{
    ReadPageGateInputs in;
    in.model = QLatin1String(model);
    in.generation = generation;
    in.feature = [features](const QString& id) { return features.contains(id); };
    return in;
}

// A reader per page that records its call, counts `items` steps, and fails (with one line) when asked to.
struct FakePages {
    // `calls` grows in the order the readers run, across all readers made from this object. A page
    // in `failing` still counts its steps and writes its note before it reports failure.
    QStringList calls;
    QSet<ReadPage> failing;
    int items = 2;
    std::function<void(ReadPage, PageReadIo&)> during; // runs inside each reader

    // The readers hold a pointer to this object, so it must outlive them, and changes to
    // `failing`, `items` or `during` made later still take effect. The call and its steps are
    // recorded before `during` runs, so a page that stops the walk or throws from there is already
    // in `calls`. In that order a throwing page never reaches the line that would add it to the
    // failure list.
    PageReaders readers()
    {
        PageReaders r;
        for (const ReadPage page : kReadPageOrder) {
            r.Of(page) = [this, page](PageReadIo& io) {
                calls << QLatin1String(ReadPageReaderName(page));
                // The counter is null when the walk was started without one.
                if (io.itemsDone != nullptr)
                    io.itemsDone->fetch_add(items);
                // Pages that are given no note buffer see null here; only the DPL and Ethernet
                // notes reach the result.
                if (io.note != nullptr)
                    io.note->append(QStringLiteral("\r\nnote of ") + QLatin1String(ReadPageReaderName(page)));
                if (during)
                    during(page, io);
                if (!failing.contains(page))
                    return true;
                io.failedParaList += QLatin1String(ReadPageReaderName(page)) + QStringLiteral(" (read failed)\r\n");
                return false;
            };
        }
        return r;
    }
};

// Switches on all pages directly, without model or feature gates, so that the tests of the walk
// don't depend on the planning rules.
ReadPagePlan everyPage(bool debugMode = false)
{
    ReadPagePlan plan;
    plan.runs.fill(true);
    plan.debugMode = debugMode;
    return plan;
}

// `model`, `generation` and `features` go into the plan; `pages` is the exact list expected from
// it, in reading order.
struct GateCase {
    const char* name;
    const char* model;
    int generation;
    QSet<QString> features;
    QStringList pages;
};

// A failing case reads as its name.
void PrintTo(const GateCase& c, std::ostream* os)
{
    *os << c.name;
}

class ReadPageGates : public ::testing::TestWithParam<GateCase>
{
};

// Only the plan is checked, so no reader or printer is needed. Debug mode is off, as it has no
// part in these cases.
TEST_P(ReadPageGates, ReadsThePagesOfTheModelInOrder)
{
    const GateCase& c = GetParam();
    EXPECT_EQ(plannedPages(PlanReadPages(gates(c.model, c.generation, c.features), false)), c.pages);
}

// The nine pages in the order the walk must call them. It is written out rather than built from
// kReadPageOrder, so a change to that table shows up as a failure.
const QStringList kAllPages{"ReadParaBasic", "ReadParaPage2", "ReadParaDpl",  "ReadParaComm",    "ReadParaBt",
                            "ReadParaEth",   "ReadParaWlan",  "ReadParaZpl",  "ReadParaCodePage"};
// The same order without ReadParaPage2, which is what a model with no special rule gets.
const QStringList kAllButSecond{"ReadParaBasic", "ReadParaDpl",  "ReadParaComm", "ReadParaBt",
                                "ReadParaEth",   "ReadParaWlan", "ReadParaZpl",  "ReadParaCodePage"};

// The second page depends on the generation only for qM5C, which has it on 1 and loses it on 2;
// qH5J and qW5N have it on 2 as well, and ZX420 lacks it even on 1. The rules also combine:
// DYY-11VKC starts from the four DYY pages, and its serial feature removes ReadParaComm, which
// leaves three.
INSTANTIATE_TEST_SUITE_P(
    Models, ReadPageGates,
    ::testing::Values(
        GateCase{"NewerModelOnGeneration1", "qM5C", 1, {}, kAllPages},
        GateCase{"NewerModelOnGeneration2HasNoSecondPage", "qM5C", 2, {}, kAllButSecond},
        GateCase{"OtherModelOnGeneration1HasNoSecondPage", "ZX420", 1, {}, kAllButSecond},
        GateCase{"SecondPageGroupAOnAnyGeneration", "qH5J", 2, {}, kAllPages},
        GateCase{"SecondPageGroupBOnAnyGeneration", "qW5N", 2, {}, kAllPages},
        GateCase{"KeyOnlyModelHasNeitherDplNorSerial",
                 "MV580",
                 2,
                 {},
                 {"ReadParaBasic", "ReadParaBt", "ReadParaEth", "ReadParaWlan", "ReadParaZpl", "ReadParaCodePage"}},
        GateCase{"KeyOnlyModelWithASpace",
                 "qR355 Plus",
                 1,
                 {},
                 {"ReadParaBasic", "ReadParaBt", "ReadParaEth", "ReadParaWlan", "ReadParaZpl", "ReadParaCodePage"}},
        GateCase{"DyyModelsReadOnlySecondSerialEthernetAndWlan",
                 "DYY-11VK",
                 1,
                 {},
                 {"ReadParaPage2", "ReadParaComm", "ReadParaEth", "ReadParaWlan"}},
        GateCase{"DyyModelWithoutSerialFeature",
                 "DYY-11VKC",
                 2,
                 {QLatin1String(FTNNo_GetPara_Comm_SupportStyle__02_IsN)},
                 {"ReadParaPage2", "ReadParaEth", "ReadParaWlan"}},
        GateCase{"DplFeatureLeavesOutTheDplPage",
                 "ZX420",
                 2,
                 {QLatin1String(FTNNo_GetParaDpl_SupportStyle__02_IsN)},
                 {"ReadParaBasic", "ReadParaComm", "ReadParaBt", "ReadParaEth", "ReadParaWlan", "ReadParaZpl",
                  "ReadParaCodePage"}},
        GateCase{"SerialFeatureLeavesOutTheSerialPage",
                 "ZX420",
                 2,
                 {QLatin1String(FTNNo_GetPara_Comm_SupportStyle__02_IsN)},
                 {"ReadParaBasic", "ReadParaDpl", "ReadParaBt", "ReadParaEth", "ReadParaWlan", "ReadParaZpl",
                  "ReadParaCodePage"}}),
    [](const ::testing::TestParamInfo<GateCase>& info) { return std::string(info.param.name); });

TEST(ReadPages, ModelNamesAreComparedWhole)
{
    // A name that only contains a listed one is not that model.
    EXPECT_EQ(plannedPages(PlanReadPages(gates("DYY-11VK2", 2), false)), kAllButSecond);
    // Case matters too: "mv580" gets the DPL and serial pages that "MV580" leaves out.
    EXPECT_EQ(plannedPages(PlanReadPages(gates("mv580", 2), false)), kAllButSecond);
}

// Each of the nine fake readers adds 2 to the shared counter, so a full walk ends at 18.
TEST(ReadPages, CallsEveryPageInOrderAndSucceedsWhenAllDo)
{
    FakePages fake;
    NoPrinter printer;
    std::atomic<std::int32_t> done{0};
    const std::atomic<bool> stop{false};
    const ReadAllResult r = ReadAllPages(everyPage(), fake.readers(), printer, &done, stop);
    EXPECT_EQ(fake.calls, kAllPages);
    EXPECT_EQ(names(r.pagesRead), kAllPages);
    EXPECT_TRUE(r.ok);
    EXPECT_TRUE(r.failedParaList.isEmpty());
    EXPECT_FALSE(r.stopped);
    EXPECT_FALSE(r.testBoxText.has_value());
    EXPECT_EQ(done.load(), 2 * 9);
    // Only the DPL and Ethernet readers get a note, each its own.
    EXPECT_EQ(r.dplNote, QStringLiteral("\r\nnote of ReadParaDpl"));
    EXPECT_EQ(r.ethNote, QStringLiteral("\r\nnote of ReadParaEth"));
}

// A page without a reader is still listed in pagesRead and does not fail the walk, but it adds
// nothing to the counter.
TEST(ReadPages, PagesWithoutAReaderReadNothingCountNothingAndSucceed)
{
    FakePages fake;
    fake.items = 14;
    PageReaders readers;
    // The reader is copied out of a temporary set, which is fine because it points to `fake` and
    // not to that set.
    readers.ReadParaBasic = fake.readers().ReadParaBasic;
    NoPrinter printer;
    std::atomic<std::int32_t> done{0};
    const std::atomic<bool> stop{false};
    const ReadAllResult r = ReadAllPages(everyPage(), readers, printer, &done, stop);
    EXPECT_EQ(fake.calls, QStringList{"ReadParaBasic"});
    EXPECT_EQ(names(r.pagesRead), kAllPages);
    EXPECT_TRUE(r.ok);
    // The bar then never fills: only the basic page's rows were counted.
    EXPECT_EQ(done.load(), 14);
}

// The plan for DYY-11VK keeps four of the nine pages, so the counter ends at 2 * 4 = 8. The DPL
// page is among those left out, hence its empty note.
TEST(ReadPages, PagesWhoseConditionFailsAreNeitherCalledNorCounted)
{
    FakePages fake;
    NoPrinter printer;
    std::atomic<std::int32_t> done{0};
    const std::atomic<bool> stop{false};
    const ReadAllResult r =
        ReadAllPages(PlanReadPages(gates("DYY-11VK", 1), false), fake.readers(), printer, &done, stop);
    EXPECT_EQ(fake.calls, (QStringList{"ReadParaPage2", "ReadParaComm", "ReadParaEth", "ReadParaWlan"}));
    EXPECT_EQ(done.load(), 2 * 4);
    EXPECT_TRUE(r.dplNote.isEmpty());
}

// `failing` and `debugMode` are the inputs. `ok` and `listed` are separate expectations because a
// page can be listed as failed while the read as a whole still succeeds.
struct FailureCase {
    const char* name;
    QSet<ReadPage> failing;
    bool debugMode;
    bool ok;
    const char* listed; // the failure list
    bool testBox;       // the DPL note goes to the test box
};

// A failing case reads as its name.
void PrintTo(const FailureCase& c, std::ostream* os)
{
    *os << c.name;
}

class ReadPageFailures : public ::testing::TestWithParam<FailureCase>
{
};

// The calls must be all nine whatever fails, since a failed page does not end the walk. The list
// is in reading order because each reader appends its own line when its turn comes.
TEST_P(ReadPageFailures, AFailedPageIsListedAndTheLaterPagesAreStillRead)
{
    const FailureCase& c = GetParam();
    FakePages fake;
    fake.failing = c.failing;
    NoPrinter printer;
    std::atomic<std::int32_t> done{0};
    const std::atomic<bool> stop{false};
    ReadPagePlan plan = everyPage(c.debugMode);
    const ReadAllResult r = ReadAllPages(plan, fake.readers(), printer, &done, stop);
    EXPECT_EQ(fake.calls, kAllPages);
    EXPECT_EQ(r.ok, c.ok);
    EXPECT_EQ(r.failedParaList, QLatin1String(c.listed));
    EXPECT_EQ(r.testBoxText.has_value(), c.testBox);
    if (c.testBox) {
        EXPECT_EQ(*r.testBoxText, QStringLiteral("\r\nnote of ReadParaDpl"));
    }
}

// The set {CodePage, Comm} is listed with Comm first, as the walk reaches it first. In debug mode
// a DPL failure alone leaves `ok` true, but a WLAN failure beside it makes it false. The last row
// shows that debug mode by itself fills no test box: the DPL page must also have failed.
INSTANTIATE_TEST_SUITE_P(
    Pages, ReadPageFailures,
    ::testing::Values(
        FailureCase{"BasicPage", {ReadPage::Basic}, false, false, "ReadParaBasic (read failed)\r\n", false},
        FailureCase{"SecondPageOnly", {ReadPage::Second}, false, false, "ReadParaPage2 (read failed)\r\n", false},
        FailureCase{"TwoPagesListedInReadingOrder",
                    {ReadPage::CodePage, ReadPage::Comm},
                    false,
                    false,
                    "ReadParaComm (read failed)\r\nReadParaCodePage (read failed)\r\n",
                    false},
        FailureCase{"DplOutsideDebugMode", {ReadPage::Dpl}, false, false, "ReadParaDpl (read failed)\r\n", false},
        // In debug mode the DPL note goes to the test box and does not fail the read by itself.
        FailureCase{"DplInDebugMode", {ReadPage::Dpl}, true, true, "ReadParaDpl (read failed)\r\n", true},
        FailureCase{"DplAndWlanInDebugMode",
                    {ReadPage::Dpl, ReadPage::Wlan},
                    true,
                    false,
                    "ReadParaDpl (read failed)\r\nReadParaWlan (read failed)\r\n",
                    true},
        FailureCase{"NothingInDebugMode", {}, true, true, "", false}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

// The flag is raised inside the fourth reader, which still finishes and counts its steps: 2 * 4 =
// 8. The five pages after it are not called.
TEST(ReadPages, AStopSkipsEveryPageNotYetBegun)
{
    FakePages fake;
    std::atomic<bool> stop{false};
    fake.during = [&stop](ReadPage page, PageReadIo&) {
        if (page == ReadPage::Comm)
            stop.store(true);
    };
    NoPrinter printer;
    std::atomic<std::int32_t> done{0};
    const ReadAllResult r = ReadAllPages(everyPage(), fake.readers(), printer, &done, stop);
    EXPECT_EQ(fake.calls, (QStringList{"ReadParaBasic", "ReadParaPage2", "ReadParaDpl", "ReadParaComm"}));
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(done.load(), 2 * 4);

    // Stopped before the start: nothing is read.
    FakePages none;
    // `stop` is still set from the first walk. The null counter is allowed, and the fake readers
    // check for it.
    const ReadAllResult early = ReadAllPages(everyPage(), none.readers(), printer, nullptr, stop);
    EXPECT_TRUE(none.calls.isEmpty());
    EXPECT_TRUE(early.stopped);
}

// The Bt reader throws after its call is recorded, so all nine names still appear in `calls`. The
// exception must be caught page by page: it may not leave ReadAllPages, and it must turn the
// overall result to false.
TEST(ReadPages, AReaderThatThrowsFailsItsPageAndTheWalkGoesOn)
{
    FakePages fake;
    fake.during = [](ReadPage page, PageReadIo&) {
        if (page == ReadPage::Bt)
            throw std::runtime_error("broken reply");
    };
    NoPrinter printer;
    const std::atomic<bool> stop{false};
    const ReadAllResult r = ReadAllPages(everyPage(), fake.readers(), printer, nullptr, stop);
    EXPECT_EQ(fake.calls, kAllPages);
    EXPECT_FALSE(r.ok);
}

} // namespace
