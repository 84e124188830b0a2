// Test helper: switches the hidden debug mode of the global state on with its log in a given private folder.
#pragma once

#include "core/mdlGlobalVar.h"

#include <QString>

// The debug mode on, as the start-up would leave it: the log goes under `folder` (a private test folder),
// never under the base text of the mode switched off, which would be a folder in the working folder.
// Switching the mode off again is `global.DebugMode = 0`; the folder may stay.
inline void SwitchOnDebugMode(TGlobalVar& global, const QString& folder)
{
    global.DebugBaseDir = folder.endsWith(u'/') ? folder : folder + u'/';
    global.DebugMode = 1;
}
