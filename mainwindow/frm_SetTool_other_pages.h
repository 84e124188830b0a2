// The main window's side of the settings pages after the basic one: controls to values and back (UI thread only).
#pragma once

#include "mainwindow/pages/other_pages.h"

class TfrmSetTool;

// The page state of the current model; the serial combos whose items depend on the model get them here
// (a choice still offered stays selected).
PageState OtherPageStateOf(TfrmSetTool& window, const BasicPageState& basic);
// What the pages' controls show, with the rows that may be written and the ticks of their boxes.
PageValues ShownOtherValues(const TfrmSetTool& window);
// Puts the rows that were read into their controls and marks them valid; failed rows keep their content
// and are no longer written. Runs the change handlers the readers ask for.
void ShowOtherValues(TfrmSetTool& window, const OtherReadResults& results);
// A row whose read failed or was cut short: its controls are emptied, and the row is not written (the
// write names it) until the user enters a value or a later read brings one.
void MarkOtherRowNotRead(TfrmSetTool& window, const PageRow& row);
// Every row of a page the read did not reach (it was cancelled first).
void MarkPageNotRead(TfrmSetTool& window, ReadPage page);
// A change handler of a page control (cmbDHCPChange, cmbWifiDhcpChange, ...): the editing state it sets.
void RunPageAction(TfrmSetTool& window, const QString& action);
