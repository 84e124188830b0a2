// Reading all settings from the main window: the read button, the progress of the reading thread, the results.
#include "mainwindow/frm_SetTool.h"
#include "mainwindow/frm_SetTool_other_pages.h"
#include "mainwindow/read_pages.h"
#include "mainwindow/read_thread.h"
#include "mainwindow/mdlMainTexts.h"

#include "core/dialog_service.h"
#include "core/mdlGlobal.h"
#include "core/mdlGlobalVar.h"
#include "core/text_provider.h"
#include "printer/PrinterCMD.h"
#include "printer/mdlDevData.h"
#include "printer/mdlPrinterLib_ESC.h"
#include "printer/mdlZumoVar.h"

#include <QAbstractButton>
#include <QLoggingCategory>
#include <QProgressBar>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <utility>

namespace
{

Q_LOGGING_CATEGORY(lcReadAll, "pu.mainwindow.readall")

// The progress bar follows the reading thread's count at this interval (ms).
constexpr int kProgressIntervalMs = 100;

bool inDebugMode()
{
    return GlobalVar != nullptr && GlobalVar->DebugMode == 1;
}

// Runs its action when the scope is left, unless released; the action never throws out of it.
class OnScopeExit
{
public:
    explicit OnScopeExit(std::function<void()> action) : action_(std::move(action)) {}
    ~OnScopeExit()
    {
        if (!action_)
            return;
        try {
            action_();
        } catch (...) {
            qCWarning(lcReadAll) << "clean-up after the read button failed";
        }
    }
    OnScopeExit(const OnScopeExit&) = delete;
    OnScopeExit& operator=(const OnScopeExit&) = delete;
    void release() { action_ = nullptr; }

private:
    std::function<void()> action_;
};

} // namespace

bool TfrmSetTool::IsReading() const
{
    return readThread_ != nullptr;
}

bool TfrmSetTool::ReadParaBasic(const BasicPageState& state, const BasicPageValues& shown, PageReadIo& io,
                                BasicReadResult& result)
{
    result = ReadBasicPage(state, shown, io.reader, io.itemsDone);
    io.failedParaList += result.failedLines;
    return result.ok();
}

void TfrmSetTool::btnGetClick()
{
    if (IsReading() || IsLongActionRunning() || IsExchangeRunning())
        return;
    try {
        // 1. The model again: this also detects the protocol generation.
        ApplyCurPrtModel();
        if (inDebugMode())
            GlobalVar->WriteDebugLog(QString());
        if (ZumoVar != nullptr)
            ZumoVar->ClearReadFlags();
        if (DevData)
            DevData->Reset();
        // What the page shows belongs to the printer read last: from now on only what this read brings, or
        // what the user types, is written.
        if (BasicValues) {
            for (BasicRowValue& row : BasicValues->rows)
                row.valid = false;
        }
        OtherValid.clear();

        BasicPageState state;
        BasicPageValues shown;
        ReadPagePlan plan;
        PageState pageState;
        {
            const ExchangeScope exchange(*this);
            if (!OpenPortIfClosed())
                return; // its box has been shown
            if (ProtocolGeneration == 0) {
                core::showErrorBox(MsgTitleError, core::langText(QStringLiteral("FormDownloadFont_ErrIO")));
                ClosePort();
                return;
            }
            // Everything the thread needs from widgets and lists is taken now (this also refills the speeds).
            state = BasicPageStateOf(*this);
            shown = ShownBasicValues(*this);
            pageState = OtherPageStateOf(*this, state);
            ReadPageGateInputs gates;
            gates.model = state.ctx.model;
            gates.generation = ProtocolGeneration;
            plan = PlanReadPages(gates, inDebugMode());
        }

        // Nothing else may start an exchange, or change what the read fills, while the thread owns the
        // port: every page is locked with the tool bars and the printer panel. The reading panel's Cancel
        // stays reachable.
        QList<QWidget*> locked;
        for (const char* name : {"pnlPages", "btnGet", "btnSet", "btnSave", "btnLoad", "ComboBox5", "cbbPortType",
                                 "btnPortSet", "cbbLanguageList"}) {
            if (auto* w = control(QLatin1String(name)))
                locked << w;
        }
        // Until the thread runs, every way out gives the window back: lock, panel, timer, the thread object
        // and the port the button opened.
        OnScopeExit undo([this] {
            if (readProgressTimer_)
                readProgressTimer_->stop();
            if (QWidget* panel = control(QStringLiteral("pnlReading")))
                panel->hide();
            readThread_.reset();
            EndLongAction();
            ClosePortQuiet();
        });
        BeginLongAction(locked);

        auto* bar = control<QProgressBar>(QStringLiteral("pgbReading"));
        if (bar != nullptr) {
            bar->setMaximum(ReadItemsTotal);
            bar->setValue(0);
        }
        if (auto* cancel = control<QAbstractButton>(QStringLiteral("btnReadCancel"))) {
            cancel->setText(MainTexts.MsgCCText);
            cancel->setEnabled(true);
        }
        if (QWidget* panel = control(QStringLiteral("pnlReading"))) {
            panel->move((width() - panel->width()) / 2, (height() - panel->height()) / 2 - 50);
            panel->show();
            panel->raise();
        }

        // The other pages' readers, unless a test put its own in their places.
        ReadAllHooks hooks = ReadHooks ? *ReadHooks : ReadAllHooks{};
        otherRead_ = std::make_shared<OtherReadResults>();
        AddOtherPageReaders(hooks.pages, pageState, otherRead_);
        readThread_ = std::make_shared<TInstallThread>(std::move(state), std::move(shown), plan, std::move(hooks));
        TInstallThread* thread = readThread_.get();
        connect(thread, &QThread::finished, this, [this, thread] {
            if (readThread_.get() == thread)
                ReadFinished();
        }, Qt::QueuedConnection);

        if (!readProgressTimer_) {
            readProgressTimer_ = new QTimer(this);
            readProgressTimer_->setInterval(kProgressIntervalMs);
        }
        readProgressTimer_->disconnect();
        connect(readProgressTimer_, &QTimer::timeout, this, [this, thread] {
            const std::int32_t done = thread->ReadItemsDone.load();
            if (thread->ReadStopFlag.load() != 0) {
                readProgressTimer_->stop();
                if (QWidget* panel = control(QStringLiteral("pnlReading")))
                    panel->hide();
                return;
            }
            // More items than the bar holds leave it full; the panel stays while the read runs, because
            // it carries the read's Cancel.
            if (auto* progress = control<QProgressBar>(QStringLiteral("pgbReading")))
                progress->setValue(std::min(done, ReadItemsTotal));
        });
        readProgressTimer_->start();
        thread->start();
        // From here the thread's end (ReadFinished) or StopReading gives the window back.
        undo.release();
        qCInfo(lcReadAll) << "reading all settings started";
    } catch (const std::exception& e) {
        qCWarning(lcReadAll) << "read button failed:" << e.what();
        if (!IsReading())
            ClosePortQuiet();
    } catch (...) {
        qCWarning(lcReadAll) << "read button failed";
        if (!IsReading())
            ClosePortQuiet();
    }
}

void TfrmSetTool::ReadFinished()
{
    std::shared_ptr<TInstallThread> thread = std::move(readThread_);
    readThread_.reset();
    if (!thread)
        return;
    thread->wait();
    const std::shared_ptr<OtherReadResults> otherRead = std::move(otherRead_);
    otherRead_.reset();
    if (readProgressTimer_)
        readProgressTimer_->stop();
    if (QWidget* panel = control(QStringLiteral("pnlReading")))
        panel->hide();
    try {
        if (thread->PortOpenFailed) {
            // The box the port's own open shows, once the thread has ended.
            core::showErrorBox(MsgTitleError,
                               ErrOpenPortText + QLatin1Char('\n') + EscResultText(thread->PortOpenResult));
        } else if (!thread->stopRequested() || thread->cancelRequested()) {
            const BasicReadResult& basic = thread->Basic;
            if (thread->BasicAttempted) {
                ShowBasicValues(*this, basic);
                if (basic.printModeNumber)
                    PrintModeNumber = *basic.printModeNumber;
                if (basic.printModeOption)
                    PrintModeOption = *basic.printModeOption;
            }
            for (const QString& line : basic.debugLog) {
                if (GlobalVar != nullptr)
                    GlobalVar->WriteDebugLog(line);
            }
            // Set only in debug mode: a heat adjustment the list does not hold.
            if (!basic.testBoxText.isEmpty() && GlobalVar != nullptr)
                GlobalVar->ShowTestBox(basic.testBoxText);
            if (otherRead)
                ShowOtherValues(*this, *otherRead);
            const ReadAllResult& pages = thread->Pages;
            // A cancelled read did not reach some pages: what they show is not the printer's.
            if (thread->cancelRequested()) {
                for (const ReadPage page : kReadPageOrder) {
                    const bool reached = std::find(pages.pagesRead.begin(), pages.pagesRead.end(), page) !=
                                         pages.pagesRead.end();
                    if (thread->Plan().Runs(page) && !reached)
                        MarkPageNotRead(*this, page);
                }
            }
            // DebugErrorBox: the Ethernet reader's note, in debug mode only.
            if (inDebugMode() && !pages.ethNote.isEmpty())
                core::showErrorBox(MsgTitleError, pages.ethNote.trimmed());
            if (pages.testBoxText && GlobalVar != nullptr)
                GlobalVar->ShowTestBox(*pages.testBoxText);
            if (const QString result = ReadResultText(*thread); !result.isEmpty())
                core::showErrorBox(MsgTitleError, result);
        }
    } catch (...) {
        qCWarning(lcReadAll) << "showing the read values failed";
    }
    EndLongAction();
    // Both buttons come back whatever the outcome.
    for (const char* name : {"btnGet", "btnSet"}) {
        if (auto* w = control(QLatin1String(name)))
            w->setEnabled(true);
    }
    qCInfo(lcReadAll) << "reading all settings ended";
}

QString TfrmSetTool::ReadResultText(const TInstallThread& thread) const
{
    const ReadAllResult& pages = thread.Pages;
    const bool cancelled = thread.cancelRequested();
    if (pages.ok && !cancelled)
        return QString();
    // One box for the whole read: the failed rows, then why they failed, then the cancel.
    QString text = pages.failedParaList;
    QStringList after;
    if (thread.LinkClosed)
        after << core::langText(QStringLiteral("Lang_Word_ReadFailLinkClosed"));
    else if (thread.NoReply)
        after << core::langText(QStringLiteral("Lang_Word_ReadFailNoReply"));
    if (cancelled)
        after << core::langText(QStringLiteral("Lang_Word_ReadCancelled"));
    // A failure that left no line still names what was not read: the settings as a whole, by the
    // settings page's tool-bar word.
    if (text.isEmpty() && after.isEmpty())
        text = core::langText(QStringLiteral("btnT_Config")).trimmed() + ErrReadDataText;
    if (!after.isEmpty()) {
        if (!text.isEmpty() && !text.endsWith(QLatin1Char('\n')))
            text += QStringLiteral("\r\n");
        text += after.join(QStringLiteral("\r\n"));
    }
    return text;
}

void TfrmSetTool::CancelReading()
{
    if (!readThread_)
        return;
    qCInfo(lcReadAll) << "reading all settings cancelled by the user";
    readThread_->requestCancel();
    // The thread's end (ReadFinished) gives the window back; one press is enough.
    if (auto* cancel = control<QAbstractButton>(QStringLiteral("btnReadCancel")))
        cancel->setEnabled(false);
}

void TfrmSetTool::StopReading()
{
    std::shared_ptr<TInstallThread> thread = std::move(readThread_);
    readThread_.reset();
    if (!thread)
        return;
    thread->requestStop();
    thread->wait();
    otherRead_.reset();
    if (readProgressTimer_)
        readProgressTimer_->stop();
    if (QWidget* panel = control(QStringLiteral("pnlReading")))
        panel->hide();
    EndLongAction();
}
