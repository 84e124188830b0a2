// What the service tools and auxiliary dialogs need from the window that hosts them, without its headers.
#pragma once

#include <QString>

// The main window (and the alternative main window) implement this; tests use a fake. A tool reaches
// the window only through these calls or through its own signals.
class ToolHost
{
public:
    virtual ~ToolHost();

    // Base name of the current model (the name every model test and feature check uses).
    virtual QString currentModelBaseName() const = 0;
    // The port string of the current model, as the link opens it.
    virtual QString currentPortString() const = 0;
    // Locks every control that would start another exchange while a tool uses the port, and gives
    // them back; calls nest.
    virtual void setPortBusy(bool busy) = 0;
};
