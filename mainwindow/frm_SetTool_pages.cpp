// The main window's tool-bar pages, busy and idle states, long actions, the UI lock list and small events.
#include "mainwindow/frm_SetTool.h"

#include "core/debug_log.h"
#include "core/dialog_service.h"
#include "core/mdlConstLangVar.h"
#include "core/mdlFunction.h"
#include "core/mdlGlobal.h"
#include "core/mdlGlobalVar.h"
#include "mainwindow/mdlMainTexts.h"
#include "printer/PrinterCMD.h"
#include "printer/mdlZumoVar.h"
#include "transfer/transfer_state.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

#include <malloc.h>

Q_DECLARE_LOGGING_CATEGORY(lcMainWindow)

namespace
{

// The working set is trimmed once, this long after the window was created (milliseconds).
constexpr int kTrimAfterMs = 1000;
// Free memory the firmware page assumes whatever the printer reported, bytes.
constexpr std::int64_t kFirmwarePageCapacity = 30'000'000;
// Models whose system-parameter button moves up on the system page.
constexpr char kModelsWithSysParaHigh[] = ",PX3191,NQ719 PLUS,YY732,Marden-J,";

// The page of each first-row button.
struct ToolPage {
    const char* button;
    const char* page;
};
constexpr ToolPage kToolPages[] = {
    {.button = "btnT_Config", .page = "pnlConfig"}, {.button = "btnT_Fonts", .page = "pnlFont"},
    {.button = "btnT_Files", .page = "pnlFiles"},   {.button = "btnT_Test", .page = "pnlTest"},
    {.button = "btnT_CT", .page = "pnlCT"},         {.button = "btnT_DFU", .page = "pnlDFU"},
    {.button = "btnT_DownFontLib", .page = "FraDownFontLib"}, {.button = "btnT_System", .page = "pnlSystem"},
};

// The controls the busy state and the OTA download disable: tool bars, printer panel, the download
// groups of the firmware page and the switch to the test program; the firmware-version check is added
// because it talks to the printer too.
constexpr const char* kBusyControls[] = {"tlbUtility",        "pnlUtility",     "pnlPrinter",
                                         "grpDownloadEnvVar", "grpDownScreenFile", "btnSwtToTstPgm",
                                         "grpCheckPrtFwVer"};

bool debugMode()
{
    return GlobalVar != nullptr && GlobalVar->DebugMode == 1;
}

// Shows the busy panel for its lifetime (hidden again also when the work throws).
class BusyPanelScope
{
public:
    BusyPanelScope(TfrmSetTool& window, bool active) : window_(window), active_(active)
    {
        if (active_ && ConstLangV != nullptr)
            window_.showBusyPanel(ConstLangV->Lang_Word_WaitReadPrtBasicInfo);
    }
    ~BusyPanelScope()
    {
        if (active_)
            window_.hideBusyPanel();
    }
    BusyPanelScope(const BusyPanelScope&) = delete;
    BusyPanelScope& operator=(const BusyPanelScope&) = delete;

private:
    TfrmSetTool& window_;
    bool active_;
};

} // namespace

// ---- Wiring ----

void TfrmSetTool::ConnectControls()
{
    // First row: the page of the button. Second row: the same as its first-row twin.
    for (int i = 0; i < toolButtons_.size(); ++i) {
        QToolButton* first = toolButtons_[i];
        connect(first, &QToolButton::clicked, this, [this, first] { TBClick(first); });
        if (i < secondRow_.size())
            connect(secondRow_[i], &QAbstractButton::clicked, this, [this, first] { TBClick(first); });
    }
    // Model, port kind and language: only the user's choices run the handlers; the window's own
    // changes of these lists never do.
    if (auto* model = control<QComboBox>(QStringLiteral("ComboBox5")))
        connect(model, &QComboBox::activated, this, [this] { ComboBox5Change(); });
    if (auto* port = control<QComboBox>(QStringLiteral("cbbPortType")))
        connect(port, &QComboBox::activated, this, [this] { cbbPortTypeChange(); });
    ConnectClick("btnPortSet", &TfrmSetTool::btnPortSetClick);
    if (auto* language = control<QComboBox>(QStringLiteral("cbbLanguageList")))
        connect(language, &QComboBox::activated, this, [this] { cbbLanguageListChange(); });
    ConnectClick("btnUnlockIFace", &TfrmSetTool::UnlockInterface);
    if (auto* system = findChild<QAction*>(QStringLiteral("mitemTSystem")))
        connect(system, &QAction::triggered, this, [this] {
            ShowPage(control(QStringLiteral("pnlSystem")), control<QToolButton>(QStringLiteral("btnT_System")));
        });
    if (auto* fontLib = findChild<QAction*>(QStringLiteral("mitemDownFontLib")))
        connect(fontLib, &QAction::triggered, this, [this] { ShowFontLibFrame(); });
    ConnectClick("btnMore", &TfrmSetTool::btnMoreClick);

    // One second after creation the process gives unused memory back, once.
    QTimer::singleShot(kTrimAfterMs, this, [] {
        malloc_trim(0);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    // The raw command page's send tip hides itself (its own timer, tools/raw_command_page.cpp).
    // Debug mode: double clicks on the screen page's path and logo id edits show a test box.
    for (const char* name : {"Edit1", "Edit2"}) {
        if (auto* e = control(QLatin1String(name)))
            e->installEventFilter(this);
    }
    // Files and fonts pages: downloads and the files stored on the printer.
    ConnectDownloadPages();
    // Service dialogs: clock, Bluetooth, identity, system parameters, About.
    ConnectServiceDialogs();
    ConnectFirmwareControls();
    // Key, font and automatic-template download windows.
    ConnectDownloadFrames();
}

bool TfrmSetTool::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonDblClick && debugMode()) {
        if (watched->objectName() == QLatin1String("Edit1"))
            GlobalVar->ShowTestBox(QStringLiteral("Edit1_xx"));
        else if (watched->objectName() == QLatin1String("Edit2"))
            GlobalVar->ShowTestBox(QStringLiteral("Edit2_xx"));
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---- Page switching ----

void TfrmSetTool::SetTBBS(QToolButton* button)
{
    for (QToolButton* b : toolButtons_)
        b->setChecked(b == button);
}

void TfrmSetTool::ShowPage(QWidget* page, QToolButton* button)
{
    if (page != nullptr && pages_ != nullptr && pages_->indexOf(page) >= 0) {
        pages_->setCurrentWidget(page);
        page->raise();
    }
    SetTBBS(button);
}

void TfrmSetTool::QuerySpaceUnderBusyPanel(bool withBusyPanel)
{
    // A running download owns the port between its timer ticks.
    if (DownTransferRunning())
        return;
    const ExchangeScope exchange(*this);
    const BusyPanelScope busy(*this, withBusyPanel);
    // The port layer shows its own box when the port does not open; the page is shown anyway.
    if (OpenPortIfClosed()) {
        GetSpace();
        ClosePort();
    }
}

void TfrmSetTool::ShowFontLibFrame()
{
    ShowPage(FraDownFontLib, control<QToolButton>(QStringLiteral("btnT_DownFontLib")));
}

void TfrmSetTool::TBClick(QToolButton* button)
{
    if (button == nullptr)
        return;
    const QString name = button->objectName();
    QWidget* page = nullptr;
    for (const ToolPage& p : kToolPages) {
        if (name == QLatin1String(p.button))
            page = control(QLatin1String(p.page));
    }
    try {
        if (name == QLatin1String("btnT_Files")) {
            QuerySpaceUnderBusyPanel(true);
            ShowPage(page, button);
            EnsureFileTypeSelected(false);
        } else if (name == QLatin1String("btnT_Fonts")) {
            ShowPage(page, button);
            SelectDefaultFontStorage();
            QuerySpaceUnderBusyPanel(true);
        } else if (name == QLatin1String("btnT_DFU")) {
            {
                const BusyPanelScope busy(*this, true);
                QuerySpaceUnderBusyPanel(false);
                // The firmware page works with a fixed capacity whatever the printer reported.
                FreeCapacity = kFirmwarePageCapacity;
                for (const char* hidden : {"lU", "pU", "Label6", "ProgressBar1"}) {
                    if (auto* w = control(QLatin1String(hidden)))
                        w->hide();
                }
                RefillScreenKindList();
                if (auto* kind = control<QComboBox>(QStringLiteral("ComboBox1")); kind && kind->count() > 0)
                    kind->setCurrentIndex(0);
                ShowPage(page, button);
            }
        } else if (name == QLatin1String("btnT_DownFontLib")) {
            {
                const ExchangeScope exchange(*this);
                if (!DownTransferRunning() && OpenPortIfClosed()) {
                    GetSpace();
                    ClosePort();
                }
            }
            ShowFontLibFrame();
        } else {
            ShowPage(page, button);
            if (name == QLatin1String("btnT_System") && ZumoVar != nullptr &&
                IsInCommaList(ZumoVar->GetCurPrtName(), QLatin1String(kModelsWithSysParaHigh))) {
                // The system-parameter button moves up: first in its grid.
                if (auto* sysPara = control(QStringLiteral("btnSysPara")))
                    sysPara->raise();
            }
        }
    } catch (const std::exception& e) {
        // Never out of a click handler: the page stays as it was, the user sees why.
        qCWarning(lcMainWindow) << "page switch failed:" << e.what();
        core::showErrorBox(MsgTitleError, QString::fromLocal8Bit(e.what()));
    }
}

// ---- Busy and idle states ----

void TfrmSetTool::SetSixBusyControlsEnabled(bool enabled)
{
    for (const char* name : kBusyControls) {
        if (auto* w = control(QLatin1String(name)))
            w->setEnabled(enabled);
    }
}

void TfrmSetTool::SetBusyCursor(bool busy, const QList<QWidget*>& controls)
{
    if (GlobalVar == nullptr)
        return;
    for (QWidget* w : controls) {
        if (busy)
            GlobalVar->BeginWaitCursor(w);
        else
            GlobalVar->EndWaitCursor(w);
    }
}

void TfrmSetTool::SetBusyState()
{
    busyStateOn_ = true;
    SetSixBusyControlsEnabled(false);
    if (auto* download = control<QPushButton>(QStringLiteral("btnDownload")))
        download->setText(MainTexts.MsgCCText); // a second click stops the download
    if (auto* bar = control<QProgressBar>(QStringLiteral("proDFU"))) {
        bar->setValue(0);
        bar->repaint();
    }
    if (auto* info = control<QLabel>(QStringLiteral("lblProgressInfo"))) {
        info->clear();
        info->repaint();
    }
    SetBusyCursor(true, {this, control(QStringLiteral("btnDownload")), control(QStringLiteral("grpDownloadEnvVar")),
                         control(QStringLiteral("grpDownScreenFile")), control(QStringLiteral("grpDownDFU"))});
}

void TfrmSetTool::SetIdleState()
{
    SetSixBusyControlsEnabled(true);
    if (auto* download = control<QPushButton>(QStringLiteral("btnDownload")))
        download->setText(MainTexts.MsgDFUText);
    if (auto* bar = control<QProgressBar>(QStringLiteral("proDFU"))) {
        bar->setValue(0);
        bar->repaint();
    }
    SetBusyCursor(false, {control(QStringLiteral("grpDownloadEnvVar")), control(QStringLiteral("grpDownScreenFile")),
                          control(QStringLiteral("grpDownDFU")), control(QStringLiteral("btnDownload")), this});
    busyStateOn_ = false;
}

void TfrmSetTool::DfuType1ThreadTerminate()
{
    SetIdleState();
}

QString TfrmSetTool::GetMsgRPText() const
{
    return MainTexts.MsgRPText;
}

void TfrmSetTool::OtaDownloadBegin()
{
    otaRunning_ = true;
    SetSixBusyControlsEnabled(false);
    SetBusyCursor(true, {this, control(QStringLiteral("grpDownloadEnvVar")), control(QStringLiteral("grpDownScreenFile"))});
}

void TfrmSetTool::OtaDownloadEnd()
{
    SetSixBusyControlsEnabled(true);
    SetBusyCursor(false, {control(QStringLiteral("grpDownloadEnvVar")), control(QStringLiteral("grpDownScreenFile")), this});
    otaRunning_ = false;
}

void TfrmSetTool::FontLibDownloadBegin()
{
    // The frame locks and restores these itself, from its own list.
    fontLibLocks_.ClearLockList();
    for (const char* name : {"tlbUtility", "pnlUtility", "pnlPrinter"}) {
        if (QWidget* w = control(QLatin1String(name)))
            fontLibLocks_.AddLockedControl(w, !w->testAttribute(Qt::WA_ForceDisabled));  // its own state, not a locked parent's
    }
    fontLibRunning_ = true;
}

void TfrmSetTool::FontLibDownloadEnd()
{
    // The frame has restored its controls; the window only notes that the port is free again.
    fontLibRunning_ = false;
}

// ---- UI lock list ----

void TfrmSetTool::AddLockedControl(QWidget* control, bool enabled)
{
    UlkIFaceList.AddLockedControl(control, enabled);
}

void TfrmSetTool::LockInterface()
{
    UlkIFaceList.LockInterface();
    if (debugMode()) {
        if (auto* unlock = control(QStringLiteral("btnUnlockIFace")))
            unlock->show();
    }
}

void TfrmSetTool::UnlockInterface()
{
    UlkIFaceList.UnlockInterface();
    if (auto* unlock = control(QStringLiteral("btnUnlockIFace")))
        unlock->hide();
}

void TfrmSetTool::ClearLockList()
{
    UlkIFaceList.ClearLockList();
}

void TfrmSetTool::BeginLongAction(const QList<QWidget*>& alsoLock)
{
    if (externalLongActions_++ > 0)
        return; // the outermost action has locked already
    for (const char* name : {"tlbUtility", "pnlUtility", "pnlPrinter"}) {
        if (QWidget* w = control(QLatin1String(name)))
            longActionLocks_.AddLockedControl(w, !w->testAttribute(Qt::WA_ForceDisabled));  // its own state, not a locked parent's
    }
    for (QWidget* w : alsoLock) {
        if (w != nullptr)
            longActionLocks_.AddLockedControl(w, !w->testAttribute(Qt::WA_ForceDisabled));  // its own state, not a locked parent's
    }
    longActionLocks_.LockInterface();
}

void TfrmSetTool::EndLongAction()
{
    if (externalLongActions_ == 0)
        return;
    if (--externalLongActions_ == 0)
        longActionLocks_.UnlockInterface();
}

bool TfrmSetTool::IsLongActionRunning() const
{
    return externalLongActions_ > 0 || busyStateOn_ || otaRunning_ || fontLibRunning_ ||
           UlkIFaceList.isLocked();
}

// ---- Small helpers ----

QString TfrmSetTool::CmdSetDisplayName(const QString& value) const
{
    return WindowValues.DisplayNameOfValue(value);
}

QString TfrmSetTool::CmdSetValue(const QString& displayName) const
{
    return WindowValues.ValueOfDisplayName(displayName);
}

void TfrmSetTool::SetTabPageVisible(QWidget* page, bool visible)
{
    auto* tabs = control<QTabWidget>(QStringLiteral("stbSS"));
    if (tabs == nullptr || page == nullptr)
        return;
    const int index = tabs->indexOf(page);
    if (index >= 0)
        tabs->setTabVisible(index, visible);
}

bool TfrmSetTool::IsTabPageVisible(QWidget* page) const
{
    auto* tabs = control<QTabWidget>(QStringLiteral("stbSS"));
    if (tabs == nullptr || page == nullptr)
        return false;
    const int index = tabs->indexOf(page);
    return index >= 0 && tabs->isTabVisible(index);
}

void TfrmSetTool::ShowWaitPanel()
{
    if (ConstLangV != nullptr)
        showBusyPanel(ConstLangV->Lang_Word_WaitReadPrtBasicInfo);
}

// ---- Steps the later pages fill ----

void TfrmSetTool::EnsureFileTypeSelected(bool apply)
{
    auto* types = control<QComboBox>(QStringLiteral("cmbFileType"));
    if (types == nullptr || types->currentIndex() >= 0 || types->count() == 0)
        return;
    const QSignalBlocker block(types);
    types->setCurrentIndex(0);
    if (auto* path = control<QLineEdit>(QStringLiteral("txtFilePath")))
        path->clear();
    if (apply)
        ApplyFileType();
}

QString TfrmSetTool::StorageCaption1() const
{
    return KeptTexts.value(QStringLiteral("cmbLakeBoart1"));
}

QString TfrmSetTool::StorageCaption2() const
{
    return KeptTexts.value(QStringLiteral("cmbLakeBoart2"));
}

void TfrmSetTool::SelectDefaultFontStorage()
{
    // Fonts go to the second storage unless the user chooses otherwise; a list without it keeps its
    // selection.
    auto* storage = control<QComboBox>(QStringLiteral("cmbFontID"));
    if (storage == nullptr)
        return;
    const int second = storage->findText(StorageCaption2(), Qt::MatchExactly);
    if (second >= 0)
        storage->setCurrentIndex(second);
}

void TfrmSetTool::FillFontStorageCombo()
{
    auto* storage = control<QComboBox>(QStringLiteral("cmbFontID"));
    if (storage == nullptr)
        return;
    const bool secondOnly =
        ZumoVar != nullptr && ZumoVar->IsFtnEnabled(QStringLiteral("FTNNo_DownloadFonts_0_RE1"));
    {
        const QSignalBlocker block(storage);
        storage->clear();
        if (!secondOnly)
            storage->addItem(StorageCaption1());
        storage->addItem(StorageCaption2());
        storage->setCurrentIndex(-1);
    }
    SelectDefaultFontStorage();
}

void TfrmSetTool::FillFileTypeList()
{
    auto* types = control<QComboBox>(QStringLiteral("cmbFileType"));
    if (types == nullptr)
        return;
    const QString model = ZumoVar != nullptr ? ZumoVar->GetCurPrtName() : QString();
    {
        const QSignalBlocker block(types);
        types->clear();
        types->addItem(Lang(QStringLiteral("cmbFileType_1")));
        types->addItem(Lang(QStringLiteral("cmbFileType_2")));
        // A refilled list has no selection yet: EnsureFileTypeSelected below selects the picture and
        // applies it (a combo box selects its first item by itself).
        types->setCurrentIndex(-1);
    }
    const bool noAutoTemplates = (ZumoVar != nullptr &&
                                  ZumoVar->IsFtnEnabled(QStringLiteral("FTNNo_Tmp_AutoTmp_SupportStyle__02_IsN"))) ||
                                 IsInCommaList(model, QStringLiteral(",qR355 Plus,qR5Y,MV580,"));
    const bool dyy = IsInCommaList(model, QStringLiteral(",DYY-11VK,DYY-11VKC,"));
    const auto setEnabled = [this](std::initializer_list<const char*> names, bool enabled) {
        for (const char* name : names) {
            if (auto* w = control(QLatin1String(name)))
                w->setEnabled(enabled);
        }
    };
    const auto autoButtons = {"btnGetAutoTmp", "btnPrintAutoTmp", "btnDeleteAutoTmp", "btnSwitchAutoform"};
    const auto pictureButtons = {"btnGetAllImage", "btnPrintImage", "btnDelCurImage", "btnDelAllImage"};
    if (noAutoTemplates || !dyy) {
        // What a DYY model locked is free again for every other model.
        setEnabled(pictureButtons, true);
        types->setEnabled(true);
    }
    if (noAutoTemplates) {
        setEnabled(autoButtons, false);
    } else if (!dyy) {
        const QSignalBlocker block(types);
        types->addItem(Lang(QStringLiteral("cmbFileType_3")));
        setEnabled(autoButtons, true);
    } else {
        setEnabled(autoButtons, false);
        setEnabled(pictureButtons, false);
        {
            const QSignalBlocker block(types);
            types->setCurrentIndex(FileTypeTemplateIndex);
        }
        types->setEnabled(false);
        ApplyFileType();
    }
    EnsureFileTypeSelected(true);
}

void TfrmSetTool::ShowTestOtherTab()
{
    QWidget* other = control(QStringLiteral("tabOtherA"));
    if (other == nullptr || !RealTestMarkerExists() || IsTabPageVisible(other))
        return;
    SetTabPageVisible(other, true);
    auto* tabs = control<QTabWidget>(QStringLiteral("stbSS"));
    const int index = tabs->indexOf(other);
    tabs->setTabText(index, tabs->tabText(index) + TConstLangV::GetTestTag());
    tabs->setCurrentIndex(index);
}
