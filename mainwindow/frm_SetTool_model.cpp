// The main window's side of the model application and the start-up connection: the view they work on.
#include "mainwindow/frm_SetTool.h"
#include "tools/dev_tools.h"

#include "core/dialog_service.h"
#include "core/mdlGlobal.h"
#include "core/mdlGlobalVar.h"
#include "mainwindow/model_apply.h"
#include "mainwindow/frm_SetTool_param_files.h"
#include "mainwindow/page_adaptation.h"
#include "mainwindow/startup_connect.h"
#include "core/cmds_library.h"
#include "core/debug_log.h"
#include "core/text_provider.h"
#include "printer/mdlZumoVar.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTextEdit>
#include <QAction>
#include <QLoggingCategory>
#include <QPushButton>
#include <QSignalBlocker>

#include <exception>
#include <initializer_list>
#include <iterator>

Q_DECLARE_LOGGING_CATEGORY(lcMainWindow)

namespace
{

// Width of the busy panel, pixels.
constexpr int kBusyPanelWidth = 430;

// Runs a step that talks to the printer from an event of the window: nothing escapes the event loop.
template <typename F> void guarded(const char* what, F&& body)
{
    try {
        body();
    } catch (const std::exception& e) {
        qCCritical(lcMainWindow) << what << "failed:" << e.what();
        core::showErrorBox(MsgTitleError, QString::fromLocal8Bit(e.what()));
    } catch (...) {
        qCCritical(lcMainWindow) << what << "failed";
        core::showErrorBox(MsgTitleError, QStringLiteral("%1: unknown error").arg(QLatin1String(what)));
    }
}

// ---- Page adaptation ----

// What every step of the page adaptation looks at: the model applied last and the display name.
struct PageAdaptation {
    RowContext ctx;  // base name, ProtocolGeneration, AltCmdSet, features
    QString display; // ComboBox5 text
};

void setEnabledOf(TfrmSetTool& w, const char* name, bool enabled)
{
    if (QWidget* c = w.control(QLatin1String(name)))
        c->setEnabled(enabled);
}

// 17. Factory mode: the model's default set. In debug mode only after the question, asked once per
// window, was answered OK.
void loadDefaultSettings(TfrmSetTool& w, const PageAdaptation& a, bool ask)
{
    if (ask && GlobalVar != nullptr) {
        if (w.LoadLastReadAsked == 0) {
            w.LoadLastReadAnswer = GlobalVar->AskMessageDialog(QStringLiteral("是否载入上次读取的信息？"),
                                                               GlobalVar->MsgDialogHeight,
                                                               GlobalVar->MsgDialogWidth) == 1
                                       ? 1
                                       : 0;
            w.LoadLastReadAsked = 1;
        }
        if (w.LoadLastReadAnswer != 1)
            return;
    }
    w.LoadDefaultSettings(a.display);
}

// 43. The power-up and head-close lists; their enabled state then follows the paper type shown, so that a
// model change never leaves an action disabled by the previous model's rule (the sensor is not chosen).
void adaptPaperActions(TfrmSetTool& w, const PageAdaptation& a)
{
    w.FillZMediaPowerUpCombo();
    w.FillZHeadCloseCombo();
    w.SelectModelCharSet();
    if (ZumoVar == nullptr)
        return;
    const auto* paper = w.control<QComboBox>(QStringLiteral("cmbPaperSensor"));
    PaperSensorState s;
    s.paperSensorIndex = paper != nullptr ? paper->currentIndex() : -1;
    s.continuousIndex = ZumoVar->PaperSensorContinuousIndex;
    s.gapIndex = ZumoVar->PaperSensorGapIndex;
    s.autoSensorSelect = false;
    const PaperSensorReaction r = PaperSensorChange(a.ctx, s);
    setEnabledOf(w, "cmbZHeadClose", r.headCloseEnabled);
    setEnabledOf(w, "cmbZMediaPowerUp", r.mediaPowerUpEnabled);
}

// The work of the window at a step besides the plan's changes.
void runAction(TfrmSetTool& w, const PageAdaptation& a, AdaptAction action)
{
    switch (action) {
    case AdaptAction::FillFixedBasicItems: w.FillFixedBasicItems(); break;
    case AdaptAction::LayoutTestButtons: w.LayoutTestButtons(); break;
    case AdaptAction::FillRibbonList: w.FillRibbonCombo(); break;
    case AdaptAction::LoadDefaultSettings: loadDefaultSettings(w, a, false); break;
    case AdaptAction::AskThenLoadDefaults: loadDefaultSettings(w, a, true); break;
    case AdaptAction::FillSerialLists:
        w.FillSettingLists();
        FillPageListsForFiles(w); // the lists of the pages after the basic one
        w.LayoutDplRows();
        break;
    case AdaptAction::FillPrintSpeeds: w.FillPrintSpeedList(); break;
    case AdaptAction::FillFontStorages: w.FillFontStorageCombo(); break;
    case AdaptAction::ApplyFirmwareFrame: w.ApplyFirmwareFrame(); break;
    case AdaptAction::RefreshIntelligentVars: w.RefreshIntelligentVarFrames(); break;
    case AdaptAction::ShowTestOtherTab: w.ShowTestOtherTab(); break;
    case AdaptAction::FillPaperActionLists: adaptPaperActions(w, a); break;
    // The serial, parity and pairing lists belong to the pages' own state (OtherPageStateOf).
    case AdaptAction::FillParityList:
    case AdaptAction::FillBtSimplePairing: break;
    }
}

// One change of the plan on the window: a tab page, a menu item or a control found by name. Controls
// this window does not have are left out.
void applyChange(TfrmSetTool& w, const ControlChange& c)
{
    if (c.kind == ChangeKind::Visible && c.control.startsWith(QLatin1String("tab"))) {
        if (QWidget* page = w.control(c.control))
            w.SetTabPageVisible(page, c.on);
        return;
    }
    if (c.control.startsWith(QLatin1String("mitem"))) {
        QAction* item = w.findChild<QAction*>(c.control);
        if (item == nullptr) {
            if (auto* menu = w.findChild<QMenu*>(c.control))
                item = menu->menuAction();
        }
        if (item != nullptr && c.kind == ChangeKind::Visible)
            item->setVisible(c.on);
        else if (item != nullptr && c.kind == ChangeKind::Enabled)
            item->setEnabled(c.on);
        return;
    }
    // The pages of the stacked panel and the firmware frame follow their own buttons and step.
    if (c.control == QLatin1String("FraDownFontLib") || c.control == QLatin1String("FraDownFirmware"))
        return;
    QWidget* widget = w.control(c.control);
    if (widget == nullptr)
        return;
    switch (c.kind) {
    case ChangeKind::Visible: widget->setVisible(c.on); break;
    case ChangeKind::Enabled: widget->setEnabled(c.on); break;
    case ChangeKind::CaptionKey: {
        const QString text = core::langText(c.text);
        if (auto* label = qobject_cast<QLabel*>(widget))
            label->setText(text);
        else if (auto* edit = qobject_cast<QLineEdit*>(widget))
            edit->setText(text);
        break;
    }
    case ChangeKind::ReadOnly:
        if (auto* edit = qobject_cast<QLineEdit*>(widget))
            edit->setReadOnly(true);
        else if (auto* text = qobject_cast<QTextEdit*>(widget))
            text->setReadOnly(true);
        break;
    case ChangeKind::Emptied:
        if (auto* edit = qobject_cast<QLineEdit*>(widget))
            edit->clear();
        break;
    case ChangeKind::NoSelection:
        if (auto* combo = qobject_cast<QComboBox*>(widget)) {
            const QSignalBlocker block(combo);
            combo->setCurrentIndex(-1);
        }
        break;
    }
}

} // namespace

// ---- Model combo and port-type combo ----

QString TfrmSetTool::selectedModelText() const
{
    const auto* combo = control<QComboBox>(QStringLiteral("ComboBox5"));
    return combo != nullptr ? combo->currentText() : QString();
}

int TfrmSetTool::modelIndex() const
{
    const auto* combo = control<QComboBox>(QStringLiteral("ComboBox5"));
    return combo != nullptr ? combo->currentIndex() : -1;
}

void TfrmSetTool::setModelIndex(int index)
{
    if (auto* combo = control<QComboBox>(QStringLiteral("ComboBox5"))) {
        const QSignalBlocker block(combo);
        combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
    }
}

int TfrmSetTool::modelCount() const
{
    const auto* combo = control<QComboBox>(QStringLiteral("ComboBox5"));
    return combo != nullptr ? combo->count() : 0;
}

QString TfrmSetTool::modelTextAt(int index) const
{
    const auto* combo = control<QComboBox>(QStringLiteral("ComboBox5"));
    return combo != nullptr && index >= 0 && index < combo->count() ? combo->itemText(index) : QString();
}

void TfrmSetTool::setPortTypeItems(const QStringList& captions)
{
    if (auto* combo = control<QComboBox>(QStringLiteral("cbbPortType"))) {
        const QSignalBlocker block(combo);
        combo->clear();
        combo->addItems(captions);
        combo->setCurrentIndex(-1);
    }
}

QStringList TfrmSetTool::portTypeItems() const
{
    QStringList items;
    if (const auto* combo = control<QComboBox>(QStringLiteral("cbbPortType"))) {
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i);
    }
    return items;
}

int TfrmSetTool::portTypeIndex() const
{
    const auto* combo = control<QComboBox>(QStringLiteral("cbbPortType"));
    return combo != nullptr ? combo->currentIndex() : -1;
}

void TfrmSetTool::setPortTypeIndex(int index)
{
    auto* combo = control<QComboBox>(QStringLiteral("cbbPortType"));
    if (combo == nullptr)
        return;
    {
        const QSignalBlocker block(combo);
        combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
    }
    // The change event, which honours PortTypeChangeEnabled.
    cbbPortTypeChange();
}

void TfrmSetTool::setPortSetButton(bool enabled, const QString& caption)
{
    if (auto* button = control<QPushButton>(QStringLiteral("btnPortSet"))) {
        button->setEnabled(enabled);
        button->setText(caption);
    }
    ShowUsbPortHint();
}

// ---- Steps of the model application that belong to the pages ----

void TfrmSetTool::hideStorageFigures()
{
    for (const char* name : {"lblSpace_Font", "lblSpace_File", "lblSpace"}) {
        if (auto* w = control(QLatin1String(name)))
            w->hide();
    }
}

void TfrmSetTool::setWriteEnabled(bool enabled)
{
    if (auto* write = control(QStringLiteral("btnSet")))
        write->setEnabled(enabled);
}

void TfrmSetTool::fillReprintAfterErrorCombo()
{
    FillReprintAfterErrorCombo();
}

void TfrmSetTool::fillSensorCombos()
{
    FillPaperSensorCombo(option_lists::ModelMode);
    FillSensorSelectCombo(option_lists::ModelMode);
}

AdaptationInputs TfrmSetTool::AdaptationInputsNow() const
{
    AdaptationInputs in;
    in.ctx = CurrentRowContext();
    in.display = selectedModelText();
    in.factoryMode = ZumoVar != nullptr && ZumoVar->FactoryMode == 1;
    in.debugMode = GlobalVar != nullptr && GlobalVar->DebugMode == 1;
    in.secondPrinterList = SecondPrinterListText;
    if (ZumoVar != nullptr) {
        in.wlanSwitchShown = ZumoVar->IsWlanSwitchShown();
        in.netSwitchShown = ZumoVar->IsNetSwitchShown();
        in.btSwitchShown = ZumoVar->IsBtSwitchShown();
    }
    in.fwCheckPermission = CmdsLibrary().GetPermissionByNo(QLatin1String(FwCheckPermissionNo)) == 1;
    in.realTestMarker = RealTestMarkerExists();
    return in;
}

void TfrmSetTool::adaptPages()
{
    const AdaptationInputs in = AdaptationInputsNow();
    const PageAdaptationPlan plan = PlanPageAdaptation(in);
    ModelInHideList = plan.modelInHideList ? -1 : 0;
    const PageAdaptation a{.ctx = in.ctx, .display = in.display};
    // Step by step: the changes of a step, then its work; a later step wins.
    std::size_t change = 0;
    std::size_t action = 0;
    for (int step = 1; step <= kAdaptationStepCount; ++step) {
        for (; change < plan.changes.size() && plan.changes[change].step == step; ++change)
            applyChange(*this, plan.changes[change]);
        for (; action < plan.actions.size() && plan.actions[action].step == step; ++action)
            runAction(*this, a, plan.actions[action].action);
    }
    // The firmware-version check also needs the command library, which the plan does not know of; no step
    // after it touches its controls.
    AdaptFirmwareCheck();
    OrderSecondPageRows(plan.secondPageRows);
    // The resolution row of the other-settings page: shown, never written.
    LayoutDpiRow(plan.otherRows.dpiRowVisible, plan.otherRows.dpiTestTag);
}

// The file types of the files page; the code-page list comes with the other-settings page.
void TfrmSetTool::fillFileAndCodePageLists()
{
    FillFileTypeList();
    // The screen kinds follow the generation the model application has just detected.
    FillScreenKinds();
}

void TfrmSetTool::fillPrintSpeedList()
{
    FillPrintSpeedList();
}

void TfrmSetTool::layoutForLanguage()
{
    LayoutForLanguage();
}

void TfrmSetTool::showBusyPanel(const QString& text)
{
    auto* panel = control<QLabel>(QStringLiteral("pnlWaiting"));
    if (GlobalVar != nullptr) {
        GlobalVar->ShowBusyPanel(this, panel, kBusyPanelWidth, text);
    } else if (panel != nullptr) {
        panel->setText(text);
        panel->show();
        panel->raise();
    }
    if (exchangeLockPending_) {
        exchangeLockPending_ = false;
        LockForExchange();
    }
}

void TfrmSetTool::hideBusyPanel()
{
    if (GlobalVar != nullptr)
        GlobalVar->HideBusyPanel();
    if (auto* panel = control(QStringLiteral("pnlWaiting")))
        panel->hide();
}

bool TfrmSetTool::longActionRunning() const
{
    return IsLongActionRunning();
}

// ---- What the start-up connection shows ----

void TfrmSetTool::setDpiText(const QString& text)
{
    auto* dpi = control<QComboBox>(QStringLiteral("cmbDpi"));
    if (dpi == nullptr)
        return;
    const QSignalBlocker block(dpi);
    if (dpi->isEditable()) {
        dpi->setEditText(text);
        return;
    }
    int index = dpi->findText(text);
    if (index < 0 && !text.isEmpty()) {
        dpi->addItem(text);
        index = dpi->count() - 1;
    }
    dpi->setCurrentIndex(index);
}

void TfrmSetTool::setFirmwareVersionText(const QString& text)
{
    for (const char* name : {"txtVersion", "edtPFwCurrVer"}) {
        if (auto* e = control<QLineEdit>(QLatin1String(name)))
            e->setText(text);
    }
}

void TfrmSetTool::setLatestFirmwareText(const QString& text)
{
    if (auto* e = control<QLineEdit>(QStringLiteral("edtPFwLastOutVer")))
        e->setText(text);
}

void TfrmSetTool::setWindowCaption(const QString& caption)
{
    setWindowTitle(caption);
}

void TfrmSetTool::addTestLog(const QString& line)
{
    qCInfo(lcMainWindow).noquote() << line;
    AddTestLog(line);
}

// ---- Window methods that run the model application and the start-up connection ----

void TfrmSetTool::ComboBox5Change()
{
    ApplyCurPrtModel();
}

void TfrmSetTool::ApplyCurPrtModel()
{
    const ExchangeScope exchange(*this);
    guarded("model application", [this] { ::ApplyCurPrtModel(*this); });
}

void TfrmSetTool::StartUpConnect()
{
    const ExchangeScope exchange(*this);
    guarded("start-up connection", [this] { ::StartUpConnectWithBusyPanel(*this); });
}

void TfrmSetTool::CheckLastStartTrace()
{
    guarded("start hint", [this] { ::CheckLastStartTrace(*this); });
}

void TfrmSetTool::cbbPortTypeChange()
{
    guarded("port choice", [this] { ::PortTypeChanged(*this); });
}

void TfrmSetTool::ApplyPortTypeChoice()
{
    guarded("port choice", [this] { ::ApplyPortTypeChoice(*this); });
}

void TfrmSetTool::SelectPrtModel(const QString& displayName)
{
    ::SelectPrtModel(*this, displayName);
}
