// Key filters of the main window's edits: which typed characters an edit accepts.
#pragma once

#include <QChar>

class QWidget;

enum class KeyFilterKind {
    SignedNumber,   // digits, "-", backspace, Enter, Delete
    UnsignedNumber, // digits, backspace, Enter, Delete
    PrintableAscii, // backspace and characters 32 to 127
    WifiName,       // by the model's Wi-Fi name coding (features "FTNNo_wlan_WifiNameCode_1/2")
};

// True when the typed character passes the filter. Backspace is character 8, Enter 13, Delete 127.
// The Wi-Fi name filter asks the printer-state object for the current model's features at each key.
bool KeyAccepted(KeyFilterKind kind, QChar c);

// Makes `edit` drop typed characters that the filter refuses. Keys that type nothing (arrows, Tab,
// shortcuts) are never touched. Does nothing for a null edit.
void InstallKeyFilter(QWidget* edit, KeyFilterKind kind);
