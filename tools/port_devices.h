// The port devices that exist on this machine (serial, USB printer, parallel) and whether the user may open
// them.
#pragma once

#include <QList>
#include <QString>

#include <functional>

enum class PortDeviceKind { Serial, Usb, Parallel };

struct PortDevice {
    QString path;     // device node or stable name, as the port string names it ("/dev/ttyUSB0")
    QString portName; // what the port string holds: the path for serial, "LPT1" for /dev/lp0, "USB"
    QString target;   // for a stable name: the node it points to ("ttyUSB0"); else empty
    bool canOpen = true;
    QString group; // the group that owns the node (the one to join when it cannot be opened)
    // What the dialog's list shows: the path, with the node a stable name points to.
    QString label() const;
};

// How the listing learns about access; tests replace it (the program runs with the defaults: access(2)
// for read and write, and the node's owning group).
struct PortDeviceAccess {
    std::function<bool(const QString& path)> canOpen;
    std::function<QString(const QString& path)> groupOf;
};

// The devices of a kind below `devRoot` ("/dev"), in this order:
// serial: ttyUSB*, ttyACM*, the stable names in serial/by-id/, then ttyS*;
// USB: usb/lp*; parallel: lp0..lp3 (the four the parallel port names reach).
// Numbers sort by value (ttyS2 before ttyS10). Serial devices whose path a port string cannot carry (a
// comma, a blank or a control character in it) and stable names whose node is missing are left out; USB
// and parallel ports are named "USB" and "LPTn" in the port string, so their paths may hold anything.
QList<PortDevice> ListPortDevices(PortDeviceKind kind, const QString& devRoot = QStringLiteral("/dev"),
                                  const PortDeviceAccess& access = {});

// The group a user joins for a kind when the node does not name a better one: "dialout" for serial
// ports, "lp" for USB and parallel printers.
QString DefaultPortGroup(PortDeviceKind kind);
