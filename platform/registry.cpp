// Registry stand-in over an ini file in the user-data root.
#include "platform/registry.h"

#include "platform/folders.h"
#include "platform/ini_file.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcRegistry, "platform.registry")

namespace platform {

QString registryFilePath() { return userDataRoot() + QStringLiteral("/registry.ini"); }

bool writeRegistryString(const QString& keyPath, const QString& valueName, const QString& data)
{
    // The file object lives only for this call, and reading likewise makes its own, so no object
    // is shared between calls here.
    IniFile ini(registryFilePath());
    if (!ini.writeString(keyPath, valueName, data)) {
        // The warning names the key, the value and the file, but leaves out the data itself.
        qCWarning(lcRegistry) << "cannot write registry value" << keyPath << valueName << "to" << ini.path();
        return false;
    }
    return true;
}

QString readRegistryString(const QString& keyPath, const QString& valueName, const QString& def)
{
    return IniFile(registryFilePath()).readString(keyPath, valueName, def);
}

}  // namespace platform
