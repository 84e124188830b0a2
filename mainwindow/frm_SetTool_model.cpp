// The main window's side of the model application and the start-up connection: the view they work on.
#include "mainwindow/frm_SetTool.h"
#include "tools/dev_tools.h"

#include "core/dialog_service.h"
#include "core/mdlGlobal.h"
#include "core/mdlGlobalVar.h"
#include "mainwindow/model_apply.h"
#include "mainwindow/page_adaptation.h"
#include "mainwindow/startup_connect.h"
#include "printer/mdlZumoVar.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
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

void setVisibleOf(TfrmSetTool& w, std::initializer_list<const char*> names, bool visible)
{
    for (const char* name : names) {
        if (QWidget* c = w.control(QLatin1String(name)))
            c->setVisible(visible);
    }
}

// 7. The buzzer volume may be changed only where the model sets it.
void adaptBuzzerVolume(TfrmSetTool& w, const PageAdaptation& a)
{
    w.FillFixedBasicItems();
    setEnabledOf(w, "cmbBuzzerVolume", BuzzerVolumeEnabled(a.ctx));
}

// 12. The heat-table adjustment row.
void adaptHeatAdj(TfrmSetTool& w, const PageAdaptation& a)
{
    setVisibleOf(w, {"cmbHeatAdj", "Label19"}, HeatAdjRowVisible(a.ctx));
}

// 13. The reprint-after-error row.
void adaptReprintAfterError(TfrmSetTool& w, const PageAdaptation& a)
{
    setVisibleOf(w, {"lblReprintAfterError", "cmbReprintAfterError"}, ReprintRowVisible(a.ctx, a.display));
}

// 16. The ribbon row and its list.
void adaptRibbon(TfrmSetTool& w, const PageAdaptation& a)
{
    setVisibleOf(w, {"cmbRibbon", "lblRibbon"}, RibbonRowVisible(a.ctx));
    w.FillRibbonCombo();
}

// 18. The lists of the settings rows.
void adaptSettingLists(TfrmSetTool& w, const PageAdaptation&)
{
    w.FillSettingLists();
}

// 24. The print speeds.
void adaptPrintSpeeds(TfrmSetTool& w, const PageAdaptation&)
{
    w.FillPrintSpeedList();
}

// 29. The OTA frame of the firmware group.
void adaptFirmwareFrame(TfrmSetTool& w, const PageAdaptation&)
{
    w.ApplyFirmwareFrame();
}

// 35. The basic settings page itself.
void adaptBasicTab(TfrmSetTool& w, const PageAdaptation& a)
{
    w.SetTabPageVisible(w.control(QStringLiteral("tabComSet")), BasicTabVisible(a.ctx));
}

// 38. The tear-off row.
void adaptTearOff(TfrmSetTool& w, const PageAdaptation& a)
{
    setVisibleOf(w, {"txtTearOff", "lblZTearOff", "Label1"}, TearOffRowVisible(a.ctx));
}

// 14. The function-test buttons.
void adaptTestButtons(TfrmSetTool& w, const PageAdaptation&)
{
    w.LayoutTestButtons();
}

// 40. The RFID test page.
void adaptRfidTestPage(TfrmSetTool& w, const PageAdaptation&)
{
    w.AdaptRfidTestPage();
}

// 27. The font storages the model offers, and the default one.
void adaptFontStorage(TfrmSetTool& w, const PageAdaptation&)
{
    w.FillFontStorageCombo();
}

// 42. The firmware-version check.
void adaptFirmwareCheck(TfrmSetTool& w, const PageAdaptation&)
{
    w.AdaptFirmwareCheck();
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

// One step of the adaptation, numbered as in the adaptation table; the steps run in this order and a later
// step that touches the same control wins. Steps of pages this window does not build yet are left out.
struct AdaptStep {
    int number;
    void (*apply)(TfrmSetTool&, const PageAdaptation&);
};
constexpr AdaptStep kAdaptSteps[] = {
    {.number = 7, .apply = adaptBuzzerVolume},   {.number = 12, .apply = adaptHeatAdj},
    {.number = 13, .apply = adaptReprintAfterError}, {.number = 14, .apply = adaptTestButtons},
    {.number = 16, .apply = adaptRibbon},
    {.number = 18, .apply = adaptSettingLists},  {.number = 24, .apply = adaptPrintSpeeds},
    {.number = 27, .apply = adaptFontStorage},   {.number = 29, .apply = adaptFirmwareFrame},
    {.number = 35, .apply = adaptBasicTab},      {.number = 38, .apply = adaptTearOff},
    {.number = 40, .apply = adaptRfidTestPage},  {.number = 42, .apply = adaptFirmwareCheck},
    {.number = 43, .apply = adaptPaperActions},
};

constexpr bool stepsInOrder()
{
    for (std::size_t i = 1; i < std::size(kAdaptSteps); ++i) {
        if (kAdaptSteps[i - 1].number >= kAdaptSteps[i].number)
            return false;
    }
    return true;
}
static_assert(stepsInOrder(), "the adaptation steps run in the order of their numbers");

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

void TfrmSetTool::adaptPages()
{
    const PageAdaptation a{.ctx = CurrentRowContext(), .display = selectedModelText()};
    for (const AdaptStep& step : kAdaptSteps)
        step.apply(*this, a);
}

// The file types of the files page; the code-page list comes with the other-settings page.
void TfrmSetTool::fillFileAndCodePageLists()
{
    FillFileTypeList();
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
