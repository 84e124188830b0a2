// Tests of the port device listing against a fake device folder: which nodes are offered, in which order, and
// the group to join.
#include "tools/port_devices.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

// Builds a throwaway device folder under a temporary directory and checks what ListPortDevices
// makes of it for the serial, USB and parallel kinds. The nodes are plain empty files and symbolic
// links, so the listing is judged by name and place and no hardware is needed. SetUp makes the
// folder skeleton, node() adds entries, and paths() turns the result back into short relative
// names that can be compared as one list, order included. Access rights are replaced by two
// callbacks, so the result does not depend on the user who runs the tests.
class PortDevicesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        root = tmp.path() + QStringLiteral("/dev");
        ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/serial/by-id")));
        ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/usb")));
    }

    // Creates an empty file below root. Its parent folder must already exist, because opening a
    // file does not create one. The ASSERT leaves only this helper, so the test goes on after a
    // failure here.
    void node(const QString& relative)
    {
        QFile f(root + u'/' + relative);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << relative.toStdString();
    }

    // Cuts root and the slash after it from each path: with a root of 6 characters, mid(7) turns
    // "/x/dev/usb/lp0" into "usb/lp0".
    QStringList paths(const QList<PortDevice>& devices) const
    {
        QStringList out;
        for (const PortDevice& d : devices)
            out << d.path.mid(root.size() + 1);
        return out;
    }

    QTemporaryDir tmp;
    QString root;
};

TEST_F(PortDevicesTest, SerialListsAdaptersStableNamesThenBuiltInPortsByNumber)
{
    // ttyS10 comes before ttyS2 here and in text order, so only a sort by number gives ttyS0,
    // ttyS2, ttyS10. The last five names must not be offered; a comma as in "ttyS3,1" would be
    // read as a field separator in the port string.
    for (const char* n : {"ttyS10", "ttyS2", "ttyS0", "ttyUSB1", "ttyUSB0", "ttyACM0", "tty0", "ttyUSBx",
                          "console", "lp0", "ttyS3,1"})
        node(QLatin1String(n));
    // The target is relative to the link's own folder: from serial/by-id two steps up lead to
    // root, where ttyUSB0 lies.
    ASSERT_TRUE(QFile::link(QStringLiteral("../../ttyUSB0"),
                            root + QStringLiteral("/serial/by-id/usb-FTDI_A1-if00-port0")));
    // ttyUSB7 was never created, so this link dangles and must be missing from the list.
    ASSERT_TRUE(
        QFile::link(QStringLiteral("../../ttyUSB7"), root + QStringLiteral("/serial/by-id/usb-gone-if00")));

    const QList<PortDevice> found = ListPortDevices(PortDeviceKind::Serial, root);
    EXPECT_EQ(paths(found), (QStringList{"ttyUSB0", "ttyUSB1", "ttyACM0",
                                         "serial/by-id/usb-FTDI_A1-if00-port0", "ttyS0", "ttyS2", "ttyS10"}));
    // Stops the test here on a wrong size, since the lines below index up to found[3].
    ASSERT_EQ(found.size(), 7);
    EXPECT_EQ(found[3].target, QStringLiteral("ttyUSB0"));
    EXPECT_EQ(found[3].label(), found[3].path + QStringLiteral(" (ttyUSB0)"));
    EXPECT_EQ(found[0].portName, found[0].path) << "a serial port string names the device path";
    EXPECT_EQ(found[0].label(), found[0].path);
}

TEST_F(PortDevicesTest, UsbAndParallelPrintersAndTheirPortNames)
{
    for (const char* n : {"usb/lp1", "usb/lp0", "usb/hiddev0", "lp0", "lp3", "lp4", "lp10"})
        node(QLatin1String(n));
    const QList<PortDevice> usb = ListPortDevices(PortDeviceKind::Usb, root);
    EXPECT_EQ(paths(usb), (QStringList{"usb/lp0", "usb/lp1"}));
    // value(0) gives a default device on an empty list, where an index would be out of range.
    EXPECT_EQ(usb.value(0).portName, QStringLiteral("USB"));

    const QList<PortDevice> lpt = ListPortDevices(PortDeviceKind::Parallel, root);
    EXPECT_EQ(paths(lpt), (QStringList{"lp0", "lp3"})) << "LPT1..LPT4 reach lp0..lp3 only";
    ASSERT_EQ(lpt.size(), 2);
    EXPECT_EQ(lpt[0].portName, QStringLiteral("LPT1"));
    EXPECT_EQ(lpt[1].portName, QStringLiteral("LPT4"));
}

TEST_F(PortDevicesTest, ABlankInTheFolderKeepsUsbAndParallelPortsButNotSerialPaths)
{
    const QString spaced = tmp.path() + QStringLiteral("/my dev");
    for (const char* sub : {"/usb", "/serial/by-id"})
        ASSERT_TRUE(QDir().mkpath(spaced + QLatin1String(sub)));
    for (const char* n : {"/usb/lp0", "/lp0", "/ttyUSB0"}) {
        QFile f(spaced + QLatin1String(n));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    EXPECT_EQ(ListPortDevices(PortDeviceKind::Usb, spaced).size(), 1) << "the port string is \"USB\"";
    EXPECT_EQ(ListPortDevices(PortDeviceKind::Parallel, spaced).size(), 1) << "the port string is \"LPT1\"";
    EXPECT_TRUE(ListPortDevices(PortDeviceKind::Serial, spaced).isEmpty())
        << "the path would stand in the port string";
}

TEST_F(PortDevicesTest, NoDevicesGiveAnEmptyList)
{
    EXPECT_TRUE(ListPortDevices(PortDeviceKind::Serial, root).isEmpty());
    EXPECT_TRUE(ListPortDevices(PortDeviceKind::Usb, root).isEmpty());
    // A folder that does not exist must give the same empty result as one without nodes.
    EXPECT_TRUE(ListPortDevices(PortDeviceKind::Parallel, root + QStringLiteral("/missing")).isEmpty());
}

TEST_F(PortDevicesTest, ADeviceTheUserMayNotOpenNamesTheGroupToJoin)
{
    node(QStringLiteral("ttyUSB0"));
    node(QStringLiteral("ttyS0"));
    node(QStringLiteral("usb/lp0"));
    node(QStringLiteral("lp0"));
    PortDeviceAccess access;
    // The suffix "lp0" fits both root/lp0 and root/usb/lp0, so the one rule closes the parallel
    // and the USB printer, while ttyS0 stays open.
    access.canOpen = [](const QString& path) {
        return !path.endsWith(QLatin1String("ttyUSB0")) && !path.endsWith(QLatin1String("lp0"));
    };
    // Only ttyS0 has a group of its own. For the others "root" is reported, which is no use as a
    // group to join, so the listing must put in the usual group: dialout for serial, lp for USB
    // and parallel.
    access.groupOf = [](const QString& path) {
        return path.endsWith(QLatin1String("ttyS0")) ? QStringLiteral("uucp") : QStringLiteral("root");
    };
    const QList<PortDevice> serial = ListPortDevices(PortDeviceKind::Serial, root, access);
    ASSERT_EQ(serial.size(), 2);
    EXPECT_FALSE(serial[0].canOpen);
    EXPECT_EQ(serial[0].group, QStringLiteral("dialout")) << "a root-owned node: the usual group of the kind";
    EXPECT_TRUE(serial[1].canOpen);
    EXPECT_EQ(serial[1].group, QStringLiteral("uucp")) << "the node's own group";

    const QList<PortDevice> usb = ListPortDevices(PortDeviceKind::Usb, root, access);
    ASSERT_EQ(usb.size(), 1);
    EXPECT_FALSE(usb[0].canOpen);
    EXPECT_EQ(usb[0].group, QStringLiteral("lp"));
    const QList<PortDevice> lpt = ListPortDevices(PortDeviceKind::Parallel, root, access);
    ASSERT_EQ(lpt.size(), 1);
    EXPECT_EQ(lpt[0].group, QStringLiteral("lp"));
}

} // namespace
