// What the model application and the start-up connection need from the main window, without widgets.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

// The main window (TfrmSetTool) implements this; tests use a fake. The routines of model_apply.h and
// startup_connect.h run on the UI thread and reach the window's controls only through these calls.
// The data members are the window's own state that those routines read and set.
class SetToolView
{
public:
    virtual ~SetToolView() = default;

    // ---- Window state the routines read and set ----

    // 1 once the window's run-time objects are built; the model application does nothing while 0.
    // The window sets it at the end of its construction (before the language application applies
    // the model), so that models are applied.
    std::uint8_t ModelApplyEnabled = 0;
    // ComboBox5 index at the last model application; -1 after construction.
    std::int32_t ModelAppliedIndex = -1;
    // 0 while the model application fills and selects the port-type combo; cbbPortTypeChange ignores
    // changes then.
    std::uint8_t PortTypeChangeEnabled = 1;
    // 1 once the start-failure hint has run in this process.
    std::uint8_t StartHintShown = 0;
    // Display name of the model the last application applied; empty before the first.
    QString AppliedModelName;

    // ---- Model combo (ComboBox5) ----

    virtual QString selectedModelText() const = 0;  // the combo's text: the display name
    virtual int modelIndex() const = 0;             // selected index, -1 when none
    virtual void setModelIndex(int index) = 0;      // selects without applying the model
    virtual int modelCount() const = 0;
    virtual QString modelTextAt(int index) const = 0;  // empty outside 0..count-1

    // ---- Port-type combo (cbbPortType) and the port-settings button ----

    // Clears the combo and adds the captions in order; the selection is then empty (index -1).
    virtual void setPortTypeItems(const QStringList& captions) = 0;
    virtual QStringList portTypeItems() const = 0;
    virtual int portTypeIndex() const = 0;  // -1 when nothing is selected
    // Selects an item. The window's change event fires as usual; it calls ApplyPortTypeChoice only when
    // PortTypeChangeEnabled is 1.
    virtual void setPortTypeIndex(int index) = 0;
    // btnPortSet: enabled state and caption.
    virtual void setPortSetButton(bool enabled, const QString& caption) = 0;

    // ---- Model application steps that belong to the window's pages ----

    // Velka_RK67 edition: hide lblSpace_Font, lblSpace_File and lblSpace (storage figures).
    virtual void hideStorageFigures() = 0;
    // The write button btnSet.
    virtual void setWriteEnabled(bool enabled) = 0;
    // FillReprintAfterErrorCombo.
    virtual void fillReprintAfterErrorCombo() = 0;
    // FillPaperSensorCombo(2) and FillSensorSelectCombo(2), after the print-mode arrays were built.
    virtual void fillSensorCombos() = 0;
    // Adapts every page to the current model, in the order of the page adaptation table, with the list
    // fills at the places named there.
    virtual void adaptPages() = 0;
    // FillFileAndCodePageLists.
    virtual void fillFileAndCodePageLists() = 0;
    // LayoutForLanguage: the window layout for the current language.
    virtual void layoutForLanguage() = 0;
    // The default set the page adaptation chose to load (factory mode), applied once every list it indexes
    // is complete: after the start-up connection has filled the print speeds for the printer's resolution.
    virtual void applyPendingDefaultSet() {}

    // ---- Busy state ----

    // Shows pnlWaiting (width 430 pixels) with `text` and lets it paint / hides it again.
    virtual void showBusyPanel(const QString& text) = 0;
    virtual void hideBusyPanel() = 0;
    // True while a long action (a reading or writing thread, a transfer) uses the port; the deferred
    // start-up connection then does not talk to the printer.
    virtual bool longActionRunning() const = 0;

    // ---- What the start-up connection shows ----

    // FillPrintSpeedList for PrinterDpiText.
    virtual void fillPrintSpeedList() = 0;
    // cmbDpi shows the resolution text (empty: unknown).
    virtual void setDpiText(const QString& text) = 0;
    // txtVersion and edtPFwCurrVer show the printer's firmware version.
    virtual void setFirmwareVersionText(const QString& text) = 0;
    // edtPFwLastOutVer shows the latest published firmware version line.
    virtual void setLatestFirmwareText(const QString& text) = 0;
    // Another model was chosen: the figures read from the previous printer (firmware versions, serial
    // number and counters, status, used and free memory) are emptied, so that only the new printer fills
    // them.
    virtual void forgetPrinterFigures() = 0;
    // Debug mode: the window caption, and a line for the test window's log (AddTestLog).
    virtual void setWindowCaption(const QString& caption) = 0;
    virtual void addTestLog(const QString& line) = 0;
};
