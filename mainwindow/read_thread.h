// The reading thread of "read all settings": page readers over the global port, never touching a widget.
#pragma once

#include "mainwindow/pages/basic_page.h"
#include "mainwindow/read_pages.h"

#include <QString>
#include <QThread>

#include <atomic>
#include <cstdint>

// Maximum of the read progress bar: the number of items a full read counts.
inline constexpr std::int32_t ReadItemsTotal = 45;

class TInstallThread final : public QThread
{
    Q_OBJECT

public:
    // Everything is taken on the UI thread before the start; the thread works on its copies. `basic` and
    // `shown` feed the basic page's reader, `plan` says which pages are read, `hooks` replaces readers
    // (an empty basic entry is TfrmSetTool::ReadParaBasic, other empty entries read nothing).
    TInstallThread(BasicPageState basic, BasicPageValues shown, ReadPagePlan plan, ReadAllHooks hooks = {},
                   QObject* parent = nullptr);
    // Asks the read to stop and joins the thread.
    ~TInstallThread() override;
    TInstallThread(const TInstallThread&) = delete;
    TInstallThread& operator=(const TInstallThread&) = delete;

    // Cooperative stop: every exchange not yet started is skipped, and so is every page not yet begun; the
    // exchange under way gives up its waits at once. Its results are dropped (the window is closing).
    void requestStop() { stop_.store(true); }
    bool stopRequested() const { return stop_.load(); }
    // The user's Cancel: stops as requestStop does, and the window then shows what was read.
    void requestCancel()
    {
        cancelled_.store(true);
        stop_.store(true);
    }
    bool cancelRequested() const { return cancelled_.load(); }
    // The pages this read was to read.
    const ReadPagePlan& Plan() const { return plan_; }

    // Items attempted so far (ReadItemsDone); may exceed ReadItemsTotal.
    std::atomic<std::int32_t> ReadItemsDone{0};
    // 0 while the read runs, -1 once the thread has finished (in every outcome).
    std::atomic<std::int32_t> ReadStopFlag{0};

    // Results; read them only after the thread has finished.
    bool PortOpenFailed = false; // the port could not be opened: nothing was read
    int PortOpenResult = 0;      // the link's result code of that open
    bool BasicAttempted = false; // the basic page's reader ran
    BasicReadResult Basic;
    ReadAllResult Pages; // the overall result, the failure list and the notes
    // Why rows failed: an exchange got no reply at all, or the connection was found closed after one.
    bool NoReply = false;
    bool LinkClosed = false;

    // The overall failure text: one line per failed item (caption, read-error text, CR LF).
    QString FailedParaList() const { return Pages.failedParaList; }

protected:
    void run() override;

private:
    BasicPageState basic_;
    BasicPageValues shown_;
    ReadPagePlan plan_;
    ReadAllHooks hooks_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> cancelled_{false};
};

// ---- The window side of the basic page (frm_SetTool_basic.cpp); UI thread only ----

class TfrmSetTool;

// The page state of the current model with the items the window's combos hold. Fills the option lists of
// TZumoVar for the model first and gives the option-list combos their items when those differ.
BasicPageState BasicPageStateOf(TfrmSetTool& window);
// What the page's controls show, with the validity kept in TfrmSetTool.BasicValues.
BasicPageValues ShownBasicValues(const TfrmSetTool& window);
// Puts the rows that were read into their controls and marks them valid; failed rows are emptied and
// marked not read (MarkBasicRowNotRead).
void ShowBasicValues(TfrmSetTool& window, const BasicReadResult& result);
// A row whose read failed or was cut short: its control is emptied, and the row is not written (the
// write names it) until the user enters a value or a later read brings one.
void MarkBasicRowNotRead(TfrmSetTool& window, BasicRow row);
// The ticks of the read/write check boxes.
RwTicks BasicTicks(const TfrmSetTool& window);
