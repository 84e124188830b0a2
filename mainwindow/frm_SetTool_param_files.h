// The main window's parameter files and default sets seen from the window: controls to file values and back.
#pragma once

#include "mainwindow/param_files.h"

class TfrmSetTool;

// Gives every settings combo the items the current model offers (a choice still offered stays selected),
// so that a file's positions are checked against the lists they will select from.
void FillPageListsForFiles(TfrmSetTool& window);
// The controls of the file keys as the window shows them.
ShownControls ShownFileControls(const TfrmSetTool& window);
// Puts checked values into their controls (the unit first); the rows holding a value may then be written.
void ApplyLoadedValues(TfrmSetTool& window, const ParamLoad& load);
