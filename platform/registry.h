// Registry stand-in: values the program writes for the system go to registry.ini in the user-data root.
#pragma once

#include <QString>

namespace platform {

// Path of the file that stands in for the registry: userDataRoot() + "/registry.ini".
QString registryFilePath();

// Writes a string value: section = the key path as given (for example
// "SOFTWARE\Microsoft\Windows NT\CurrentVersion\Ports"), key = the value name. The file and its folder
// are created when missing. False when the names are unusable or the file cannot be written.
bool writeRegistryString(const QString& keyPath, const QString& valueName, const QString& data);

// Reads a value written by writeRegistryString; `def` when absent. The program itself never reads the
// registry; this is for checks.
QString readRegistryString(const QString& keyPath, const QString& valueName, const QString& def = QString());

}  // namespace platform
