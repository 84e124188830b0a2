// The pages of "read all settings" in the order they are read, the condition of each, and the walk over their readers.
#include "mainwindow/read_pages.h"

#include "core/mdlFunction.h"
#include "printer/PrinterNumKey_CMD_Key.h"
#include "printer/mdlConst_Ftn.h"
#include "printer/mdlZumoFuncFTN.h"
#include "printer/mdlZumoVarLists.h"

#include <QLoggingCategory>

#include <exception>

namespace
{

// Decides which settings pages a read covers and then runs their readers one after another.
// PlanReadPages turns the model, generation and features into one flag per page, and ReadAllPages
// later needs only those flags, so the two steps can run on different threads. Plan flags and
// readers are both looked up by the numeric value of ReadPage, while kReadPageOrder alone sets the
// sequence. Notes, failure lines and the overall outcome gather in a single ReadAllResult.
Q_LOGGING_CATEGORY(lcReadPages, "pu.mainwindow.readpages")

} // namespace

const char* ReadPageReaderName(ReadPage page)
{
    switch (page) {
    case ReadPage::Basic: return "ReadParaBasic";
    case ReadPage::Second: return "ReadParaPage2";
    case ReadPage::Dpl: return "ReadParaDpl";
    case ReadPage::Comm: return "ReadParaComm";
    case ReadPage::Bt: return "ReadParaBt";
    case ReadPage::Eth: return "ReadParaEth";
    case ReadPage::Wlan: return "ReadParaWlan";
    case ReadPage::Zpl: return "ReadParaZpl";
    case ReadPage::CodePage: return "ReadParaCodePage";
    }
    // Reached only by a value outside the enumeration, so log lines still get a printable name.
    return "?";
}

bool ReadPageGateInputs::HasFeature(const QString& featureId) const
{
    // An empty std::function would throw when called, hence the test before use.
    return feature ? feature(featureId) : IsFtnEnabled(featureId, model);
}

bool ReadPageRuns(ReadPage page, const ReadPageGateInputs& in)
{
    const bool reduced = IsInCommaList(in.model, QLatin1String(ReadPagesReducedModels));
    const bool keyOnly = IsKeyOnlyModel(in.model);
    switch (page) {
    case ReadPage::Basic:
    case ReadPage::Bt:
    case ReadPage::Zpl:
    case ReadPage::CodePage:
        return !reduced;
    case ReadPage::Second:
        // Either list is enough whatever the generation: "DYY-11VK" with generation 0 gets this
        // page although it is a reduced model. Other models need generation 1 and a place among
        // the newer models.
        return IsInCommaList(in.model, QLatin1String(SecondPageModelsA)) ||
               IsInCommaList(in.model, QLatin1String(SecondPageModelsB)) ||
               (in.generation == 1 && option_lists::IsNewerModel(in.model));
    case ReadPage::Dpl:
        return !in.HasFeature(QLatin1String(FTNNo_GetParaDpl_SupportStyle__02_IsN)) && !keyOnly && !reduced;
    case ReadPage::Comm:
        return !in.HasFeature(QLatin1String(FTNNo_GetPara_Comm_SupportStyle__02_IsN)) && !keyOnly;
    case ReadPage::Eth:
    case ReadPage::Wlan:
        return true;
    }
    return false;
}

ReadPagePlan PlanReadPages(const ReadPageGateInputs& in, bool debugMode)
{
    ReadPagePlan plan;
    plan.debugMode = debugMode;
    for (const ReadPage page : kReadPageOrder)
        plan.runs[std::size_t(page)] = ReadPageRuns(page, in);
    return plan;
}

namespace
{

// The reader of each page, in the order of ReadPage.
constexpr PageReader PageReaders::*kReaderOfPage[kReadPageCount] = {
    &PageReaders::ReadParaBasic, &PageReaders::ReadParaPage2, &PageReaders::ReadParaDpl,
    &PageReaders::ReadParaComm,  &PageReaders::ReadParaBt,    &PageReaders::ReadParaEth,
    &PageReaders::ReadParaWlan,  &PageReaders::ReadParaZpl,   &PageReaders::ReadParaCodePage,
};

} // namespace

const PageReader& PageReaders::Of(ReadPage page) const
{
    // The enum value indexes a table of member pointers without a range check, so a new page needs
    // its entry at the same position there.
    return this->*kReaderOfPage[std::size_t(page)];
}

PageReader& PageReaders::Of(ReadPage page)
{
    return this->*kReaderOfPage[std::size_t(page)];
}

ReadAllResult ReadAllPages(const ReadPagePlan& plan, const PageReaders& readers, ParamReader& reader,
                           std::atomic<std::int32_t>* itemsDone, const std::atomic<bool>& stop)
{
    ReadAllResult result;
    for (const ReadPage page : kReadPageOrder) {
        if (!plan.Runs(page))
            continue;
        // Tested only before a page that would run, so a stop during the last such page leaves
        // `stopped` false.
        if (stop.load()) {
            result.stopped = true;
            break;
        }
        QString* note = nullptr;
        if (page == ReadPage::Dpl) {
            result.dplNote.clear();
            note = &result.dplNote;
        } else if (page == ReadPage::Eth) {
            note = &result.ethNote;
        }
        // The failure list is passed by reference, so lines from successive pages collect in one
        // text.
        PageReadIo io{.reader = reader, .itemsDone = itemsDone, .failedParaList = result.failedParaList, .note = note};
        // Recorded before the call, so a page whose reader throws or is empty is listed too.
        result.pagesRead.push_back(page);

        bool pageOk = true;
        if (const PageReader& read = readers.Of(page)) {
            try {
                pageOk = read(io);
            } catch (const std::exception& e) {
                qCWarning(lcReadPages) << ReadPageReaderName(page) << "failed:" << e.what();
                pageOk = false;
            } catch (...) {
                qCWarning(lcReadPages) << ReadPageReaderName(page) << "failed";
                pageOk = false;
            }
        }
        if (pageOk)
            continue;
        qCInfo(lcReadPages) << ReadPageReaderName(page) << "did not read every parameter";
        // `ok` keeps its value here, but failure lines the reader already added stay in
        // failedParaList.
        if (page == ReadPage::Dpl && plan.debugMode) {
            // In debug mode the DPL note goes to the test box; the page alone does not fail the read.
            result.testBoxText = result.dplNote;
            continue;
        }
        result.ok = false;
    }
    return result;
}
