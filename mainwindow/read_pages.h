// The pages of "read all settings" in the order they are read, the condition of each, and the walk over their readers.
#pragma once

#include "mainwindow/pages/basic_page.h"

#include <QString>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// The page readers in the order the reading thread calls them.
enum class ReadPage : std::uint8_t {
    Basic,    // ReadParaBasic: tabComSet
    Second,   // ReadParaPage2: tabComSet2
    Dpl,      // ReadParaDpl: tabDPL (with its note)
    Comm,     // ReadParaComm: tabRS232
    Bt,       // ReadParaBt: tabBT
    Eth,      // ReadParaEth: tabNet and tabV6 (with its note)
    Wlan,     // ReadParaWlan: tabWifi
    Zpl,      // ReadParaZpl: tabZPL
    CodePage, // ReadParaCodePage: the code-page row of tabOtherA
};
inline constexpr int kReadPageCount = 9;

// Reading order: basic, second, DPL, RS-232, Bluetooth, Ethernet, WLAN, ZPL, code page.
inline constexpr std::array<ReadPage, kReadPageCount> kReadPageOrder = {
    ReadPage::Basic, ReadPage::Second, ReadPage::Dpl,  ReadPage::Comm,     ReadPage::Bt,
    ReadPage::Eth,   ReadPage::Wlan,   ReadPage::Zpl,  ReadPage::CodePage,
};

// The reader's name ("ReadParaBasic", ...), for logs and tests.
const char* ReadPageReaderName(ReadPage page);

// Models that have only the second, RS-232, Ethernet and WLAN pages.
inline constexpr char ReadPagesReducedModels[] = ",DYY-11VK,DYY-11VKC,";
// Models that always have the second page, in two groups.
inline constexpr char SecondPageModelsA[] = ",DYY-11VK,DYY-11VKC,qH5J,";
inline constexpr char SecondPageModelsB[] = ",qR5N,qM5N,qW5N,qR5C,qR5A,";

// What the page conditions depend on.
struct ReadPageGateInputs {
    QString model;                                  // base model name (TZumoVar.GetCurPrtName)
    int generation = 0;                             // ProtocolGeneration
    std::function<bool(const QString&)> feature;    // empty: the feature catalogue for `model`

    bool HasFeature(const QString& featureId) const;
};

// Whether the reading thread calls the page's reader. The Ethernet and WLAN readers are always called
// (they skip models without the interface themselves).
bool ReadPageRuns(ReadPage page, const ReadPageGateInputs& in);

// The conditions of every page, decided on the UI thread before the read starts, so that the reading
// thread asks neither the feature catalogue nor the printer-state object.
struct ReadPagePlan {
    std::array<bool, kReadPageCount> runs{};
    bool debugMode = false; // a failed DPL page shows its note in the test box instead of failing the read

    bool Runs(ReadPage page) const { return runs[std::size_t(page)]; }
};
ReadPagePlan PlanReadPages(const ReadPageGateInputs& in, bool debugMode);

// What one page reader works with on the reading thread.
struct PageReadIo {
    ParamReader& reader;                            // the open port; refuses every exchange after a stop
    std::atomic<std::int32_t>* itemsDone = nullptr; // ReadItemsDone: one step per parameter, as the page counts
    QString& failedParaList;                        // FailedParaList: caption + read-error text + CR LF per failure
    QString* note = nullptr;                        // DPL and Ethernet readers: the note they append lines to
};

// A page reader: true when every parameter it attempted was read; it goes on with its remaining parameters
// after a failure. Runs on the reading thread and never touches a widget.
using PageReader = std::function<bool(PageReadIo& io)>;

// The readers by their names. An empty entry reads nothing, counts nothing and succeeds: the pages whose
// readers do not exist yet.
struct PageReaders {
    PageReader ReadParaBasic;
    PageReader ReadParaPage2;
    PageReader ReadParaDpl;
    PageReader ReadParaComm;
    PageReader ReadParaBt;
    PageReader ReadParaEth;
    PageReader ReadParaWlan;
    PageReader ReadParaZpl;
    PageReader ReadParaCodePage;

    const PageReader& Of(ReadPage page) const;
    PageReader& Of(ReadPage page);
};

// What the reading thread calls besides the global port's own routines. Empty entries take the defaults;
// tests replace entries.
struct ReadAllHooks {
    PageReaders pages;
    // Opens the port when it is closed and gives the link's result code (0 = open); empty: the global port.
    std::function<int()> openPort;
};

struct ReadAllResult {
    bool ok = true;                 // the overall result: false when a page failed (a failed DPL page only
                                    // outside debug mode)
    QString failedParaList;         // every failure line of every page, in reading order
    QString dplNote;                // the DPL reader's note
    QString ethNote;                // the Ethernet reader's note
    std::optional<QString> testBoxText; // debug mode and a failed DPL page: the DPL note for the test box
    std::vector<ReadPage> pagesRead; // the readers that were called, in order
    bool stopped = false;           // a stop was asked for: the pages from then on were not read
};

// The page walk of the reading thread: each page whose condition holds, in the reading order, even after an
// earlier page failed; a stop asked for ends the walk before the next page. A reader that throws counts as
// a failed page and the walk goes on.
ReadAllResult ReadAllPages(const ReadPagePlan& plan, const PageReaders& readers, ParamReader& reader,
                           std::atomic<std::int32_t>* itemsDone, const std::atomic<bool>& stop);
