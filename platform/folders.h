// Program folder, user-data root and the "beside the program" rule for files the program writes.
#pragma once

#include <QString>

namespace platform {

// Folder of the running executable, with a trailing '/'. Tests may override it.
QString exeDir();
void setExeDirOverride(const QString& dir);  // empty restores the real folder

// $LOCALAPPDATA when set, else $XDG_DATA_HOME, else ~/.local/share; no trailing '/'.
QString userDataRoot();

// Full path of a file the program keeps "beside the program": exeDir() when that folder is writable,
// else the user-data root. Reading uses the same place.
QString besideProgramPath(const QString& fileName);

// Maps a Windows path to Linux: a drive-letter path goes under the home folder ("C:\a\b.log" ->
// "~/a/b.log"), backslashes become '/'. Other paths only get their separators changed.
QString mapWindowsPath(const QString& windowsPath);

}  // namespace platform
