// Message boxes the main window's actions share: plain information, and the box of an action that broke down.
#pragma once

#include <QString>

// Information box under the program's information title (no title before the program's variables exist).
void ShowWindowInfo(const QString& text);
// Information box of an action that broke down: the "broken down" word, the message and its error number.
void ShowBreakDown(const QString& message);
// Information box of a setting the printer took: "Set", "Success" and the exclamation mark.
void ShowSetSuccess();
