// The port devices that exist on this machine (serial, USB printer, parallel) and whether the user may open
// them.
#include "tools/port_devices.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{

// Finds the device nodes of one port kind below a root folder and tells for each whether the user
// can open it and which group grants access. ListPortDevices gathers nodes in display order,
// mostly through numbered(), and passes each to its add step. That step drops names a port string
// cannot carry, then takes access and group from the caller's callbacks or, where these are empty,
// from the defaults here. Nothing is cached, so each call shows the devices present at that
// moment.
bool usableInPortString(const QString& path)
{
    for (const QChar c : path) {
        if (c == u',' || c.isSpace() || c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
    }
    return true;
}

// Asks with the identity of the running process, so a group the user has just joined counts only
// after a new login.
bool defaultCanOpen(const QString& path)
{
    return ::access(QFile::encodeName(path).constData(), R_OK | W_OK) == 0;
}

QString defaultGroupOf(const QString& path)
{
    struct stat st {
    };
    // stat follows links, so a stable name gives the group of the node it points to.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return QString();
    std::vector<char> buffer(16384);
    group g{};
    group* found = nullptr;
    // A group id without an entry returns 0 and leaves `found` null, so both are tested. The name
    // points into `buffer` and is copied before that goes away.
    if (::getgrgid_r(st.st_gid, &g, buffer.data(), buffer.size(), &found) != 0 || found == nullptr)
        return QString();
    return QString::fromLocal8Bit(found->gr_name);
}

// Entries of `dir` named prefix + digits, by number.
QList<std::pair<int, QString>> numbered(const QString& dir, const QString& prefix)
{
    QList<std::pair<int, QString>> out;
    // Anchored at both ends: "ttyS10" matches with 10, while "ttyS" and "ttyS12345" do not. Four
    // digits at most keep toInt in range.
    const QRegularExpression re(QStringLiteral("^") + QRegularExpression::escape(prefix) +
                                QStringLiteral("([0-9]{1,4})$"));
    const QDir d(dir);
    // QDir::System is needed because device nodes are not regular files and would otherwise be
    // left out.
    for (const QString& name : d.entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot)) {
        const QRegularExpressionMatch m = re.match(name);
        if (m.hasMatch())
            out.append({m.captured(1).toInt(), d.filePath(name)});
    }
    // Pairs compare by number first, which puts ttyS2 before ttyS10.
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

QString PortDevice::label() const
{
    return target.isEmpty() ? path : path + QStringLiteral(" (") + target + u')';
}

QString DefaultPortGroup(PortDeviceKind kind)
{
    return kind == PortDeviceKind::Serial ? QStringLiteral("dialout") : QStringLiteral("lp");
}

QList<PortDevice> ListPortDevices(PortDeviceKind kind, const QString& devRoot, const PortDeviceAccess& access)
{
    const QString root = devRoot.isEmpty() ? QStringLiteral("/dev") : devRoot;
    QList<PortDevice> out;
    auto add = [&](const QString& path, const QString& portName, const QString& target) {
        if (!usableInPortString(portName))
            return; // a serial device whose path cannot stand in a port string
        PortDevice dev;
        dev.path = path;
        dev.portName = portName;
        dev.target = target;
        dev.canOpen = access.canOpen ? access.canOpen(path) : defaultCanOpen(path);
        dev.group = access.groupOf ? access.groupOf(path) : defaultGroupOf(path);
        // A node owned by root's group says nothing about which group grants access.
        if (dev.group.isEmpty() || dev.group == QLatin1String("root"))
            dev.group = DefaultPortGroup(kind);
        out.append(dev);
    };

    switch (kind) {
    case PortDeviceKind::Serial: {
        for (const char* prefix : {"ttyUSB", "ttyACM"})
            for (const auto& [n, path] : numbered(root, QLatin1String(prefix)))
                add(path, path, QString());
        const QDir byId(root + QStringLiteral("/serial/by-id"));
        for (const QString& name :
             byId.entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot, QDir::Name)) {
            const QFileInfo info(byId.filePath(name));
            if (!info.exists())
                continue; // a stable name whose node is gone
            // Only the node's file name is kept, such as "ttyUSB0". An adapter can thus appear
            // twice, under its node and under its stable name.
            const QString target = info.isSymLink() ? QFileInfo(info.symLinkTarget()).fileName() : QString();
            add(info.filePath(), info.filePath(), target);
        }
        for (const auto& [n, path] : numbered(root, QStringLiteral("ttyS")))
            add(path, path, QString());
        break;
    }
    case PortDeviceKind::Usb:
        // Every USB printer gets the same port name, so only `path` tells two of them apart.
        for (const auto& [n, path] : numbered(root + QStringLiteral("/usb"), QStringLiteral("lp")))
            add(path, QStringLiteral("USB"), QString());
        break;
    case PortDeviceKind::Parallel:
        // Node numbers start at 0 and port names at 1: lp0 becomes LPT1, lp3 becomes LPT4, and lp4
        // is left out.
        for (const auto& [n, path] : numbered(root, QStringLiteral("lp")))
            if (n <= 3)
                add(path, QStringLiteral("LPT%1").arg(n + 1), QString());
        break;
    }
    return out;
}
