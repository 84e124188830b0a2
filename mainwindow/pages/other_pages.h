// The settings pages after the basic one taken together: their layouts, state, readers for the reading thread and write plans.
#pragma once

#include "mainwindow/pages/page_common.h"
#include "mainwindow/read_pages.h"

#include <memory>
#include <optional>
#include <vector>

class TZumoVarLists;

// A page's tab and its rows, for the window that builds and binds the controls.
struct OtherPageLayout {
    const char* tab;
    const PageRow* rows;
    std::size_t count;
};
// Every page in the order of the tabs.
const std::vector<OtherPageLayout>& OtherPageLayouts();
// The row of a control (its id or one of its edits); nullptr when no page has it.
const PageRow* OtherPageRowOf(const QString& control);
// The row with the id (PageRow::idText); nullptr when no page has it.
const PageRow* OtherPageRowById(const QString& id);

// The page state from the basic page's state (generation, model, zone, units, debug mode, read-error text)
// with the option lists, combo items, captions and per-model choices of `lists`. UI thread.
PageState OtherPageStateOf(const BasicPageState& basic, const TZumoVarLists& lists);

// What the readers of the other pages brought, by page; filled on the reading thread, shown afterwards.
struct OtherReadResults {
    std::array<std::optional<PageReadResult>, kReadPageCount> pages{};
    std::optional<PageReadResult>& of(ReadPage page) { return pages[std::size_t(page)]; }
};

// Fills every empty reader of `readers` but the basic one with the page's reader over `state`; each puts
// its result into `results` and its failure lines (and notes) into the read's lists.
void AddOtherPageReaders(PageReaders& readers, const PageState& state, std::shared_ptr<OtherReadResults> results);

// The page writers' commands, each page by its plan.
struct OtherWritePlans {
    PageWritePlan second, zpl, dpl, comm, bt, eth, wlan, codePage;
    // The first row refused on any page, in write order.
    std::optional<PageRefusal> FirstRefusal() const;
};
// Plans every page whose write step runs (`runs` tells by the write step of the page).
OtherWritePlans PlanOtherWrites(const PageState& state, const PageValues& values,
                                const std::function<bool(ReadPage page)>& runs);
