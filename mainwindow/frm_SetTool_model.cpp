// The main window's side of the model application and the start-up connection: the view they work on.
#include "mainwindow/frm_SetTool.h"

#include "core/dialog_service.h"
#include "core/mdlGlobal.h"
#include "core/mdlGlobalVar.h"
#include "mainwindow/model_apply.h"
#include "mainwindow/startup_connect.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>
#include <QSignalBlocker>

#include <exception>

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

// The option lists and the page adaptation come with the settings pages.
void TfrmSetTool::fillReprintAfterErrorCombo() {}
void TfrmSetTool::fillSensorCombos() {}
void TfrmSetTool::adaptPages() {}
void TfrmSetTool::fillFileAndCodePageLists() {}
void TfrmSetTool::fillPrintSpeedList() {}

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
    // The developer test window is not part of this build; its log line goes to the program's log.
    qCInfo(lcMainWindow).noquote() << line;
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
