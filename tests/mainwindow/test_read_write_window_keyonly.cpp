// Reading and writing all settings through the main window: key-only and DYY printers, factory mode, failures.
#include "read_write_window_fixture.h"

#include "../debug_mode_for_test.h"
#include "core/mdlGlobalVar.h"
#include "core/text_provider.h"
#include "mainwindow/read_pages.h"
#include "printer/PrinterCMD.h"
#include "printer/mdlPrinterLib_ESC.h"
#include "printer/num_key_table.h"
#include "sim_keys.h"
#include "sim_startup.h"

#include <QProgressBar>
#include <QRegularExpression>

#include <memory>
#include <stdexcept>
#include <ostream>

namespace
{

using namespace read_write_window_test;

// Every row but reprint after error, which the models of these tests do not offer.
QStringList withoutReprint(const QStringList& rows)
{
    QStringList out;
    for (const QString& r : rows) {
        if (!r.startsWith(QStringLiteral("cmbReprintAfterError=")))
            out << r;
    }
    return out;
}

class ReadWriteWindowKeyOnly : public ReadWriteWindowTest
{
protected:
    // The connection accepted last: after a read the one the read button opened and the thread read on.
    int lastConnection() const
    {
        EXPECT_TRUE(sim->waitIdle(3000));
        return sim->connectionsAccepted();
    }

    // Fake readers for the pages after the basic page, recording their calls.
    std::shared_ptr<ReadAllHooks> recordingPages(QStringList* calls)
    {
        auto hooks = std::make_shared<ReadAllHooks>();
        for (const ReadPage page : kReadPageOrder) {
            if (page == ReadPage::Basic)
                continue;
            hooks->pages.Of(page) = [calls, page](PageReadIo&) {
                *calls << QLatin1String(ReadPageReaderName(page));
                return true;
            };
        }
        return hooks;
    }

    // What is still locked after a read ("" when nothing is).
    std::string lockedAfterRead() const
    {
        QStringList locked;
        if (window->IsReading())
            locked << QStringLiteral("reading");
        if (window->IsLongActionRunning())
            locked << QStringLiteral("long action");
        for (const char* name : {"btnGet", "btnSet", "ComboBox5", "cbbPortType"}) {
            if (!ctl(name)->isEnabled())
                locked << QLatin1String(name);
        }
        if (!ctl("pnlReading")->isHidden())
            locked << QStringLiteral("pnlReading shown");
        return locked.join(u',').toStdString();
    }

    QString success() const
    {
        return lang(QStringLiteral("1033"), "msgSSC") + QStringLiteral("\r\n") + lang(QStringLiteral("1033"), "msgSRP");
    }
};

struct FactoryCase {
    const char* name;
    const char* model;
    int generation;
    const char* argument;     // command line: "-Factory" or "-EN"
    QStringList readUnits;    // the reading thread's connection, in order
    QStringList shown;        // the basic page after the read
    QStringList writeUnits;   // every unit of the write, in order
    int committed;            // values the printer saved
};

// A failing case reads as its name.
void PrintTo(const FactoryCase& c, std::ostream* os)
{
    *os << c.name;
}

class ReadWriteWindowZones : public ReadWriteWindowKeyOnly, public ::testing::WithParamInterface<FactoryCase>
{
};

TEST_P(ReadWriteWindowZones, WriteAllSendsTheRowsInOrderAndThePrinterCommitsThemByteForByte)
{
    const FactoryCase& c = GetParam();
    connectTo(c.model, c.generation, {QLatin1String(c.argument)});
    // The printer ignores factory-zone writes that no unlock came before. Its second pass comes well
    // within the link's gap, so that a text reply is read whole.
    sim->withKeys([](sim::KeyStore& keys) {
        keys.zoneZeroNeedsUnlock = true;
        keys.twoPassGapMs = 5;
    });

    sim->clearLog();
    readAll();
    EXPECT_EQ(units(lastConnection()), c.readUnits);
    EXPECT_EQ(withoutReprint(shown()), c.shown);
    EXPECT_TRUE(boxes.boxes().isEmpty()) << boxes.boxes().value(0).text.toStdString();
    EXPECT_EQ(lockedAfterRead(), "");

    // The user changes three values.
    type("txtDensity", QStringLiteral("12"));
    type("txtTearOff", QStringLiteral("-20"));
    auto* speed = ctl<QComboBox>("cmbPrintSpeed");
    choose(speed, speed->findText(QStringLiteral("3")));

    sim->clearLog();
    sim->withKeys([](sim::KeyStore& keys) { keys.clearZoneEvents(); });
    window->btnSetClick();
    const QStringList written = units();
    EXPECT_EQ(written, c.writeUnits);

    // Unlocked (factory mode only), saved, reset: every value the printer got is what it now keeps.
    QList<sim::ZoneEvent> events;
    int pending = -1;
    QMap<std::uint16_t, QByteArray> saved;
    sim->withKeys([&](sim::KeyStore& keys) {
        events = keys.zoneEvents();
        pending = keys.pendingCount();
        for (const std::uint16_t id : keys.ids())
            saved.insert(id, keys.savedKey(id)->bytes);
    });
    QStringList zone;
    for (const sim::ZoneEvent& e : events)
        zone << QStringLiteral("%1 %2").arg(QLatin1String(sim::zoneEventName(e.kind))).arg(e.keysAffected);
    QStringList expectedZone;
    if (QLatin1String(c.argument) == QLatin1String("-Factory"))
        expectedZone << QStringLiteral("unlock_para 0");
    expectedZone << QStringLiteral("save_param_zone %1").arg(c.committed) << QStringLiteral("reset_printer 0");
    EXPECT_EQ(zone, expectedZone);
    EXPECT_EQ(pending, 0);
    static const QRegularExpression setkey(QStringLiteral("^setkey (\\d+) zone \\d = ([0-9a-f]+)$"));
    for (const QString& line : written) {
        const QRegularExpressionMatch m = setkey.match(line);
        if (m.hasMatch()) {
            // A text parameter is kept without the zero bytes that pad its field.
            QByteArray sent = QByteArray::fromHex(m.captured(2).toLatin1());
            QByteArray kept = saved.value(std::uint16_t(m.captured(1).toUInt()));
            if (kept.size() < sent.size() && sent.mid(kept.size()).count('\0') == sent.size() - kept.size())
                sent.truncate(kept.size());
            EXPECT_EQ(kept.toHex(), sent.toHex()) << line.toStdString();
        }
    }

    const auto info = boxesOf(core::BoxKind::Info);
    ASSERT_EQ(info.size(), 1);
    EXPECT_EQ(info[0].text, success());
    EXPECT_TRUE(boxesOf(core::BoxKind::Error).isEmpty());
}

// The rows of a key-only printer (MV580) as the printer reports them, in reading order.
QStringList keyOnlyReads(int zone)
{
    QStringList out;
    for (const int id : {313, 213, 410, 210, 208, 242, 234, 241, 312, 403, 404, 202, 203, 206})
        out << QStringLiteral("getkey %1 zone %2").arg(id).arg(zone);
    out << QStringLiteral("getval heat_adj");
    // The other pages: Bluetooth, Ethernet (switch, DHCP, addresses, MAC), WLAN (switch, mode, the station's
    // name and key, DHCP, the addresses and the MAC by text command, password needed), code page.
    for (const int id : {138, 104, 106, 105, 107, 131, 100, 101, 102, 103, 113, 132, 120, 124, 125, 130})
        out << QStringLiteral("getkey %1 zone %2").arg(id).arg(zone);
    out << QStringLiteral("getval wlan_ip") << QStringLiteral("getval wlan_mask") << QStringLiteral("getval wlan_gateway")
        << QStringLiteral("getval wlan_mac");
    for (const int id : {121, 322})
        out << QStringLiteral("getkey %1 zone %2").arg(id).arg(zone);
    return out;
}

// The write of a key-only printer: ribbon, print mode (cutter, peel, option), maximum length, tear-off,
// power-up, head close, command language, speed, density, heat adjustment, paper, sensor, buzzer.
QStringList keyOnlyWrites(int zone)
{
    const QString z = QString::number(zone);
    QStringList out;
    for (const char* line : {"313 = 01", "213 = 00", "410 = 01", "434 = 00", "210 = 100e", "208 = ecff",
                             "234 = 01", "241 = 01", "312 = 01", "202 = 0300", "203 = 0c"}) {
        const QString l = QLatin1String(line);
        out << QStringLiteral("setkey ") + l.section(u' ', 0, 0) + QStringLiteral(" zone ") + z + u' ' +
                   l.section(u' ', 1);
    }
    out << QStringLiteral("setval heat_adj 1");
    // Then Bluetooth (switch in factory mode only, name, simple pairing, PIN), Ethernet (switch in factory
    // mode only, DHCP off, the addresses in address order), WLAN (switch in factory mode only, station mode,
    // DHCP on: no address; the station's name and key) and the code page.
    QStringList more{"206 = 01", "242 = 02", "403 = 01", "404 = 02"};
    if (zone == 0)
        more << QStringLiteral("138 = 00");
    more << QStringLiteral("104 = 53494d2d42540000000000000000000000000000000000000000000000000000")
         << QStringLiteral("106 = 01")
         << QStringLiteral("105 = 3030303000000000000000000000000000000000000000000000000000000000");
    if (zone == 0)
        more << QStringLiteral("131 = 01");
    more << QStringLiteral("100 = 00") << QStringLiteral("101 = c0a80021") << QStringLiteral("102 = ffffff00")
         << QStringLiteral("103 = c0a80001");
    if (zone == 0)
        more << QStringLiteral("132 = 01");
    more << QStringLiteral("120 = 02") << QStringLiteral("130 = 01")
         << QStringLiteral("124 = 53494d2d53544100000000000000000000000000000000000000000000000000")
         << QStringLiteral("125 = 3837363534333231000000000000000000000000000000000000000000000000")
         << QStringLiteral("322 = 2600");
    for (const QString& l : more) {
        out << QStringLiteral("setkey ") + l.section(u' ', 0, 0) + QStringLiteral(" zone ") + z + u' ' +
                   l.section(u' ', 1);
    }
    return out;
}

const QStringList kKeyOnlyShown{"cmbRibbon=ON",      "cmbZPrintMode=Peel off",   "txtMaxiMumLen=450",
                                "txtTearOff=-8",     "cmbSensorSelect=Reflective", "cmbZMediaPowerUp=Feed",
                                "cmbZHeadClose=Feed", "cmbProtocol=TSPL",        "cmbBuzzerVolume=Medium",
                                "cmbPrintSpeed=5",   "txtDensity=8",             "cmbPaperSensor=Black mark",
                                "cmbHeatAdj=1"};

INSTANTIATE_TEST_SUITE_P(
    Printers, ReadWriteWindowZones,
    ::testing::Values(
        // A key-only printer in factory mode: the factory zone is unlocked first and saved last.
        FactoryCase{"KeyOnlyInFactoryMode", "MV580", 2, "-Factory", keyOnlyReads(0), kKeyOnlyShown,
                    QStringList{"do unlock_para"} + keyOnlyWrites(0) +
                        QStringList{"do save_param_zone", "do reset_printer"},
                    30},
        // Outside factory mode no unlock and no switch rows; a key-only printer still saves its parameters.
        FactoryCase{"KeyOnlyOutsideFactoryMode", "MV580", 2, "-EN", keyOnlyReads(1), kKeyOnlyShown,
                    keyOnlyWrites(1) + QStringList{"do save_param_zone", "do reset_printer"}, 27},
        // A generation-1 printer in factory mode: asked for its generation, then the same bracket.
        FactoryCase{"Generation1InFactoryMode",
                    "qM5C",
                    1,
                    "-Factory",
                    {"getkey 313 zone 0", "getkey 256 zone 0", "getkey 262 zone 0", "getkey 210 zone 0",
                     "getkey 208 zone 0", "getkey 434 zone 0", "getkey 209 zone 0", "getkey 241 zone 0",
                     "getkey 312 zone 0", "getkey 202 zone 0", "getkey 203 zone 0", "getkey 206 zone 0",
                     "getval heat_adj",
                     // The second page, DPL, serial, Ethernet, the access point's WLAN parameters (the mode read
                     // is AP), ZPL.
                     "getkey 259 zone 0", "getkey 204 zone 0", "getkey 240 zone 0", "getkey 325 zone 0",
                     "getkey 316 zone 0", "getkey 315 zone 0", "getkey 108 zone 0", "getkey 111 zone 0", "getkey 109 zone 0", "getkey 112 zone 0",
                     "getkey 110 zone 0", "getkey 100 zone 0", "getkey 101 zone 0", "getkey 102 zone 0",
                     "getkey 103 zone 0", "getkey 113 zone 0", "getkey 120 zone 0", "getkey 122 zone 0",
                     "getkey 123 zone 0", "getkey 130 zone 0", "getkey 128 zone 0", "getkey 155 zone 0",
                     "getkey 154 zone 0", "getkey 147 zone 0", "getkey 317 zone 0", "getkey 318 zone 0",
                     "getkey 319 zone 0"},
                    {"cmbRibbon=ON", "cmbZPrintMode=Rotary cutter", "txtMaxiMumLen=300", "txtTearOff=-8",
                     "cmbSensorSelect=Transmissive", "cmbZMediaPowerUp=Calibrate", "cmbZHeadClose=Feed",
                     "cmbProtocol=ZPL", "cmbBuzzerVolume=", "cmbPrintSpeed=4", "txtDensity=10",
                     "cmbPaperSensor=Black mark", "cmbHeatAdj=1"},
                    {"getval printer_version", "do unlock_para", "setkey 313 zone 0 = 01", "setkey 256 zone 0 = 01",
                     "setkey 262 zone 0 = 01", "setkey 210 zone 0 = 6009", "setkey 208 zone 0 = ecff",
                     "setkey 209 zone 0 = 02", "setkey 241 zone 0 = 01", "setkey 312 zone 0 = 01",
                     "setkey 202 zone 0 = 0300", "setkey 203 zone 0 = 0c", "setval heat_adj 1",
                     "setkey 206 zone 0 = 01", "setkey 434 zone 0 = 01", "setkey 259 zone 0 = 00",
                     "setkey 204 zone 0 = 4003", "setkey 240 zone 0 = 64", "setkey 317 zone 0 = 7e00000000000000000000000000000000000000000000000000000000000000",
                     "setkey 318 zone 0 = 5e00000000000000000000000000000000000000000000000000000000000000", "setkey 319 zone 0 = 2c00000000000000000000000000000000000000000000000000000000000000", "setkey 325 zone 0 = 00",
                     "setkey 316 zone 0 = f8ff", "setkey 315 zone 0 = 0500", "setkey 108 zone 0 = 80250000",
                     "setkey 100 zone 0 = 00", "setkey 101 zone 0 = 2100a8c0", "setkey 102 zone 0 = 00ffffff",
                     "setkey 103 zone 0 = 0100a8c0", "setkey 120 zone 0 = 01",
                     "setkey 122 zone 0 = 53494d2d41500000000000000000000000000000000000000000000000000000",
                     "setkey 123 zone 0 = 3132333435363738000000000000000000000000000000000000000000000000",
                     "do save_param_zone", "do reset_printer"},
                    29}),
    [](const ::testing::TestParamInfo<FactoryCase>& info) { return std::string(info.param.name); });

TEST_F(ReadWriteWindowKeyOnly, ADyyPrinterSkipsTheBasicPageForReadAndWrite)
{
    useEdition("Velka_WIRPAL"); // the edition that offers DYY-11VK
    connectTo("DYY-11VK", 1);
    QStringList pages;
    window->ReadHooks = recordingPages(&pages);

    sim->clearLog();
    readAll();
    // No row of the basic page is asked for; the pages that exist for the model are read in order.
    EXPECT_EQ(units(lastConnection()), QStringList{});
    EXPECT_EQ(pages, (QStringList{"ReadParaPage2", "ReadParaComm", "ReadParaEth", "ReadParaWlan"}));
    EXPECT_TRUE(boxes.boxes().isEmpty()) << boxes.boxes().value(0).text.toStdString();
    EXPECT_EQ(lockedAfterRead(), "");

    sim->clearLog();
    window->btnSetClick();
    // Nothing of the basic page either; a generation-1 printer saves and is reset.
    EXPECT_EQ(units(), (QStringList{"getval printer_version", "do save_param_zone", "do reset_printer"}));
    const auto info = boxesOf(core::BoxKind::Info);
    ASSERT_EQ(info.size(), 1);
    EXPECT_EQ(info[0].text, success());
}

TEST_F(ReadWriteWindowKeyOnly, AWriteToAPrinterWhoseGenerationCannotBeToldSendsNothing)
{
    connectTo("qM5C", 1);
    readAll();
    ASSERT_TRUE(boxes.boxes().isEmpty());
    // The printer now names no generation it is known by.
    sim::applyStartupProfile(*sim, sim::StartupProfile{.versionQuery = sim::VersionQueryReply::Other});

    sim->clearLog();
    window->btnSetClick();
    EXPECT_EQ(units(), QStringList{"getval printer_version"});
    const auto errors = boxesOf(core::BoxKind::Error);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0].text, lang(QStringLiteral("1033"), "FormDownloadFont_ErrIO"));
    EXPECT_EQ(errors[0].caption, MsgTitleError);
    EXPECT_TRUE(boxesOf(core::BoxKind::Info).isEmpty()); // no success message
    EXPECT_EQ(PortIsOpen, 0);                            // the port was closed
    EXPECT_EQ(ProtocolGeneration, 0);
}

TEST_F(ReadWriteWindowKeyOnly, AReadingThreadThatCannotOpenThePortReportsAfterItAndReadsNothing)
{
    connectTo("qM5C", 1);
    // A first read that succeeds: its values may be written back.
    window->btnGetClick();
    waitForRead();
    ASSERT_TRUE(window->BasicValues);
    ASSERT_TRUE((*window->BasicValues)[BasicRow::Density].valid);
    const auto shownBefore = shown();
    boxes.clear();
    // The port the button opened is lost before the thread starts, and the printer no longer listens.
    auto hooks = std::make_shared<ReadAllHooks>();
    sim::PrinterSimulator* printer = sim.get();
    hooks->openPort = [printer] {
        ClosePortQuiet();
        sim::Faults refuse;
        refuse.connect = sim::ConnectMode::Refuse;
        printer->setFaults(refuse);
        EXPECT_TRUE(printer->waitListening(false, 3000));
        QString error;
        return TryOpenPort(error, false) ? 0 : int(LastEscResult);
    };
    window->ReadHooks = hooks;

    sim->clearLog();
    window->btnGetClick();
    ASSERT_TRUE(window->IsReading());
    // No box while the thread runs.
    waitForRead();
    const auto errors = boxesOf(core::BoxKind::Error);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0].text,
              ErrOpenPortText + QLatin1Char('\n') + EscResultText(printer_link::ConnectionRefused));
    // Nothing was read: nothing was asked on the port the button opened, the page shows what it showed.
    EXPECT_EQ(units(lastConnection()), QStringList{});
    EXPECT_EQ(shown(), shownBefore);
    EXPECT_EQ(lockedAfterRead(), "");
    // The values the page still shows came from the earlier read: none of them counts as read now.
    for (const BasicRowValue& row : window->BasicValues->rows)
        EXPECT_FALSE(row.valid);
}

TEST_F(ReadWriteWindowKeyOnly, FailedRowsOfEveryPageAreListedInOneBoxWhileTheOthersAreRead)
{
    connectTo("MV580", 2);
    sim->withKeys([](sim::KeyStore& keys) {
        keys.setFault(KeyDensity, {.silent = true});
        keys.twoPassGapMs = 5; // well within the link's gap: every other reply is read whole
    });
    auto hooks = std::make_shared<ReadAllHooks>();
    QStringList order;
    hooks->pages.ReadParaZpl = [&order](PageReadIo& io) {
        order << QStringLiteral("ZPL");
        io.failedParaList += QStringLiteral("Label top (read failed)\r\n");
        return false;
    };
    hooks->pages.ReadParaCodePage = [&order](PageReadIo&) {
        order << QStringLiteral("code page"); // read although the ZPL page failed
        return true;
    };
    window->ReadHooks = hooks;

    readAll();
    EXPECT_EQ(order, (QStringList{"ZPL", "code page"}));
    const auto errors = boxesOf(core::BoxKind::Error);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0].text, core::langText(QStringLiteral("lblDensity")) +
                                  core::langText(QStringLiteral("_Err_ReadData")) + QStringLiteral("\r\n") +
                                  QStringLiteral("Label top (read failed)\r\n") +
                                  // Why: the density was never answered.
                                  core::langText(QStringLiteral("Lang_Word_ReadFailNoReply")));
    QStringList expected = kKeyOnlyShown;
    expected.replace(expected.indexOf(QStringLiteral("txtDensity=8")), QStringLiteral("txtDensity="));
    EXPECT_EQ(withoutReprint(shown()), expected);
    EXPECT_EQ(lockedAfterRead(), "");
}

// A page that fails without naming a row (here: it breaks down) still leaves a box that says what was
// not read, never the bare suffix.
TEST_F(ReadWriteWindowKeyOnly, APageThatFailsWithoutARowStillNamesWhatWasNotRead)
{
    connectTo("MV580", 2);
    auto hooks = std::make_shared<ReadAllHooks>();
    hooks->pages.ReadParaZpl = [](PageReadIo&) -> bool { throw std::runtime_error("broken page"); };
    window->ReadHooks = hooks;
    readAll();
    const auto errors = boxesOf(core::BoxKind::Error);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0].text, QStringLiteral("Settings (read failed)"));
}

TEST_F(ReadWriteWindowKeyOnly, TheWindowKeepsThePrintModeNumberAndOptionOfTheLastRead)
{
    connectTo("qM5C", 1);
    readAll();
    EXPECT_EQ(window->PrintModeNumber, 1);
    EXPECT_EQ(window->PrintModeOption, 1);
    EXPECT_EQ(ctl<QComboBox>("cmbZPrintMode")->currentText(), QStringLiteral("Rotary cutter"));

    // Print mode 2 has no option to read: the option stays as last read, the page shows tearing.
    sim->setKey(KeyPrintMode, {.kind = sim::ValueKind::Number, .bytes = QByteArray(1, '\x02')});
    readAll();
    EXPECT_EQ(window->PrintModeNumber, 2);
    EXPECT_EQ(window->PrintModeOption, 1);
    EXPECT_NE(ctl<QComboBox>("cmbZPrintMode")->currentText(), QStringLiteral("Rotary cutter"));
}

TEST_F(ReadWriteWindowKeyOnly, InDebugModeAFailedDplPageShowsItsNoteInsteadOfFailingTheRead)
{
    connectTo("qM5C", 1);
    // Debug mode switched on by hand: its log goes to a private folder, as the start-up would choose one.
    SwitchOnDebugMode(*GlobalVar, root + QStringLiteral("/debug/"));
    auto hooks = std::make_shared<ReadAllHooks>();
    hooks->pages.ReadParaDpl = [](PageReadIo& io) {
        io.note->append(QStringLiteral("\r\nlabel width: no reply"));
        io.failedParaList += QStringLiteral("Label width (read failed)\r\n");
        return false;
    };
    window->ReadHooks = hooks;
    readAll();
    const auto errors = boxesOf(core::BoxKind::Error);
    ASSERT_EQ(errors.size(), 1); // the test box only: the read as a whole did not fail
    EXPECT_EQ(errors[0].text, QStringLiteral("\r\nlabel width: no reply"));

    // Outside debug mode the same page fails the read: one box with the list.
    GlobalVar->DebugMode = 0;
    boxes.clear();
    readAll();
    const auto failed = boxesOf(core::BoxKind::Error);
    ASSERT_EQ(failed.size(), 1);
    EXPECT_EQ(failed[0].text, QStringLiteral("Label width (read failed)\r\n"));
    EXPECT_TRUE(QFileInfo::exists(root + QStringLiteral("/debug/Log"))) << "the debug log went to the private folder";
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("x"))) << "nothing is written into the working folder";
}

// A page reader whose copy fails once armed: the read button copies the hooks after it has locked the window.
struct ThrowingCopy {
    std::shared_ptr<bool> armed = std::make_shared<bool>(false);
    ThrowingCopy() = default;
    ThrowingCopy(const ThrowingCopy& other) : armed(other.armed)
    {
        if (*armed)
            throw std::runtime_error("no memory for the hooks");
    }
    ThrowingCopy& operator=(const ThrowingCopy&) = default;
    bool operator()(PageReadIo&) const { return true; }
};

TEST_F(ReadWriteWindowKeyOnly, AFailureBeforeTheThreadStartsGivesTheWindowBack)
{
    connectTo("qM5C", 1);
    ThrowingCopy reader;
    auto hooks = std::make_shared<ReadAllHooks>();
    hooks->pages.ReadParaZpl = reader;
    window->ReadHooks = hooks;
    *reader.armed = true;

    window->btnGetClick();
    EXPECT_FALSE(window->IsReading());
    EXPECT_FALSE(window->IsLongActionRunning());
    EXPECT_TRUE(ctl("btnGet")->isEnabled());
    EXPECT_TRUE(ctl("ComboBox5")->isEnabled());
    EXPECT_TRUE(ctl("pnlReading")->isHidden());
    EXPECT_EQ(PortIsOpen, 0);

    // The next read runs as usual.
    *reader.armed = false;
    readAll();
    EXPECT_TRUE(boxes.boxes().isEmpty()) << boxes.boxes().value(0).text.toStdString();
    EXPECT_TRUE(shown().contains(QStringLiteral("txtDensity=10")));
    EXPECT_EQ(lockedAfterRead(), "");
}

} // namespace
