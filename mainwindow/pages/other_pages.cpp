// The settings pages after the basic one taken together: their layouts, state, readers for the reading thread and write plans.
#include "mainwindow/pages/other_pages.h"

#include "mainwindow/pages/code_page_row.h"
#include "mainwindow/pages/dpl_page.h"
#include "mainwindow/pages/eth_page.h"
#include "mainwindow/pages/second_page.h"
#include "mainwindow/pages/serial_bt_page.h"
#include "mainwindow/pages/wlan_page.h"
#include "mainwindow/pages/zpl_page.h"
#include "printer/mdlZumoVarLists.h"

#include <utility>

namespace
{

// Gathers the row tables, readers and write plans of eight settings pages behind one set of calls.
// OtherPageStateOf builds the PageState first; AddOtherPageReaders then wraps each page's reader
// around a copy of it, and the outcomes land in a shared OtherReadResults. For writing,
// PlanOtherWrites collects one plan per page that runs, and FirstRefusal searches those plans.
template <std::size_t N> OtherPageLayout layoutOf(const char* tab, const std::array<PageRow, N>& rows)
{
    // Stores a pointer into the array, not a copy, so `rows` must outlive the layout.
    return {tab, rows.data(), N};
}

// Runs a page reader and hands its outcome to the read's lists.
using PageReadFn = PageReadResult (*)(const PageState&, ParamReader&, std::atomic<std::int32_t>*);

PageReader readerOf(ReadPage page, PageReadFn read, const PageState& state,
                    const std::shared_ptr<OtherReadResults>& results)
{
    // State and results are captured by value: the reader may run after the caller's own variables
    // are gone, and the shared pointer keeps the results alive until then.
    return [page, read, state, results](PageReadIo& io) {
        PageReadResult r = read(state, io.reader, io.itemsDone);
        io.failedParaList += r.failedLines;
        if (io.note != nullptr)
            *io.note += r.note;
        // Taken before the move in the next step, after which `r` no longer holds a dependable
        // result.
        const bool ok = r.ok;
        results->of(page) = std::move(r);
        return ok;
    };
}

} // namespace

const std::vector<OtherPageLayout>& OtherPageLayouts()
{
    // Built once on first use. The Ethernet table serves two tabs: rows 0 to 5 go to tabNet and
    // the remaining 9 - 6 = 3 to tabV6.
    static const std::vector<OtherPageLayout> layouts = {
        layoutOf("tabComSet2", kSecondRows),
        layoutOf("tabDPL", kDplRows),
        layoutOf("tabZPL", kZplRows),
        layoutOf("tabRS232", kCommRows),
        layoutOf("tabBT", kBtRows),
        {"tabNet", kEthRows.data(), kEthNetRowCount},
        {"tabV6", kEthRows.data() + kEthNetRowCount, kEthRowCount - kEthNetRowCount},
        layoutOf("tabWifi", kWlanRows),
        layoutOf("tabOtherA", kCodePageRows),
    };
    return layouts;
}

// Matches the names of real edits. "txtIP3" finds the txtIP row, but "txtIP" does not, because a
// row of several parts lists only its numbered edits; OtherPageRowById takes the bare id.
const PageRow* OtherPageRowOf(const QString& control)
{
    for (const OtherPageLayout& page : OtherPageLayouts()) {
        for (std::size_t i = 0; i < page.count; ++i) {
            if (page.rows[i].controls().contains(control))
                return &page.rows[i];
        }
    }
    return nullptr;
}

const PageRow* OtherPageRowById(const QString& id)
{
    for (const OtherPageLayout& page : OtherPageLayouts()) {
        for (std::size_t i = 0; i < page.count; ++i) {
            if (page.rows[i].idText() == id)
                return &page.rows[i];
        }
    }
    return nullptr;
}

PageState OtherPageStateOf(const BasicPageState& basic, const TZumoVarLists& lists)
{
    PageState state;
    state.ctx = basic.ctx;
    state.zone = basic.zone;
    state.units = basic.units;
    state.debugMode = basic.debugMode;
    state.readErrorText = basic.readErrorText;
    state.btSwitchShown = lists.IsBtSwitchShown();
    state.wlanSwitchShown = lists.IsWlanSwitchShown();
    FillCommBtLists(state, lists);
    FillEthLists(state, lists);
    FillWlanLists(state, lists);
    FillCodePageLists(state);
    FillSecondLists(state, lists);
    // Loading replaces a caption that is already there, so anything that composes its own caption
    // has to run after this loop.
    for (const OtherPageLayout& page : OtherPageLayouts())
        LoadPageCaptions(state, page.rows, page.count);
    FillDplLists(state, lists); // after the captions: the user codes' captions are composed
    return state;
}

void AddOtherPageReaders(PageReaders& readers, const PageState& state, std::shared_ptr<OtherReadResults> results)
{
    const auto add = [&](ReadPage page, PageReadFn read) {
        // A reader already set by the caller is kept.
        if (!readers.Of(page))
            readers.Of(page) = readerOf(page, read, state, results);
    };
    add(ReadPage::Comm, &ReadCommPage);
    add(ReadPage::Bt, &ReadBtPage);
    add(ReadPage::Eth, &ReadEthPage);
    add(ReadPage::Wlan, &ReadWlanPage);
    add(ReadPage::CodePage, &ReadCodePageRow);
    add(ReadPage::Zpl, &ReadZplPage);
    add(ReadPage::Second, &ReadSecondPage);
    add(ReadPage::Dpl, &ReadDplPage);
}

std::optional<PageRefusal> OtherWritePlans::FirstRefusal() const
{
    // Same order as in PlanOtherWrites. If both zpl and eth refuse a row, the one from zpl is
    // returned.
    for (const PageWritePlan* plan : {&second, &zpl, &dpl, &comm, &bt, &eth, &wlan, &codePage}) {
        if (!plan->refused.empty())
            return plan->refused.front();
    }
    return std::nullopt;
}

OtherWritePlans PlanOtherWrites(const PageState& state, const PageValues& values,
                                const std::function<bool(ReadPage page)>& runs)
{
    // A page that does not run keeps its empty plan and so adds no steps, skips or refusals.
    OtherWritePlans plans;
    if (runs(ReadPage::Second))
        plans.second = PlanSecondWrite(state, values);
    if (runs(ReadPage::Zpl))
        plans.zpl = PlanZplWrite(state, values);
    if (runs(ReadPage::Dpl))
        plans.dpl = PlanDplWrite(state, values);
    if (runs(ReadPage::Comm))
        plans.comm = PlanCommWrite(state, values);
    if (runs(ReadPage::Bt))
        plans.bt = PlanBtWrite(state, values);
    if (runs(ReadPage::Eth))
        plans.eth = PlanEthWrite(state, values);
    if (runs(ReadPage::Wlan))
        plans.wlan = PlanWlanWrite(state, values);
    if (runs(ReadPage::CodePage))
        plans.codePage = PlanCodePageWrite(state, values);
    return plans;
}
