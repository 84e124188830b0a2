// Reading and writing all settings through the main window's buttons, against the printer simulator.
#include "read_write_window_fixture.h"

#include "mainwindow/write_validation.h"
#include "core/text_provider.h"
#include "printer/num_key_table.h"
#include "sim_keys.h"
#include "sim_startup.h"
#include "mainwindow/pages/serial_bt_page.h"
#include "mainwindow/pages/wlan_page.h"

#include <QLayout>
#include <QCheckBox>
#include <QProgressBar>
#include <ostream>

namespace
{

using namespace read_write_window_test;
using sim::Faults;

// Rows the page shows for a model whose buzzer and reprint rows are not offered (qM5C): every other row.
QStringList withoutUnofferedRows(const QStringList& rows)
{
    QStringList out;
    for (const QString& r : rows) {
        if (!r.startsWith(QStringLiteral("cmbBuzzerVolume=")) && !r.startsWith(QStringLiteral("cmbReprintAfterError=")))
            out << r;
    }
    return out;
}

struct RoundTripCase {
    const char* name;
    int generation;
    QStringList shown;  // the basic page after the read
    QStringList writes; // the setting commands of the write that follows, in order
};

// A failing case reads as its name.
void PrintTo(const RoundTripCase& c, std::ostream* os)
{
    *os << c.name;
}

class ReadWriteRoundTrip : public ReadWriteWindowTest, public ::testing::WithParamInterface<RoundTripCase>
{
};

TEST_P(ReadWriteRoundTrip, ReadFillsThePageAndWriteSendsItBackThenResets)
{
    const RoundTripCase& c = GetParam();
    connectTo("qM5C", c.generation);
    ASSERT_FALSE(ctl("btnSet")->isEnabled()); // nothing read yet

    readAll();
    EXPECT_EQ(withoutUnofferedRows(shown()), c.shown);
    EXPECT_TRUE(boxesOf(core::BoxKind::Error).isEmpty()) << boxesOf(core::BoxKind::Error).value(0).text.toStdString();
    EXPECT_TRUE(ctl("btnSet")->isEnabled());
    EXPECT_TRUE(ctl("btnGet")->isEnabled());
    EXPECT_TRUE(ctl("ComboBox5")->isEnabled()); // the long action has ended
    EXPECT_TRUE(ctl("pnlReading")->isHidden());
    EXPECT_EQ(ctl<QProgressBar>("pgbReading")->maximum(), 45);

    sim->clearLog();
    boxes.clear();
    window->btnSetClick();
    EXPECT_EQ(settingCommands(), c.writes);
    const auto info = boxesOf(core::BoxKind::Info);
    ASSERT_EQ(info.size(), 1);
    EXPECT_EQ(info[0].text, lang(QStringLiteral("1033"), "msgSSC") + QStringLiteral("\r\n") +
                                lang(QStringLiteral("1033"), "msgSRP"));
    EXPECT_TRUE(boxesOf(core::BoxKind::Error).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Generations, ReadWriteRoundTrip,
    ::testing::Values(
        RoundTripCase{"numbered",
                      1,
                      {"cmbRibbon=ON", "cmbZPrintMode=Rotary cutter", "txtMaxiMumLen=300", "txtTearOff=-8",
                       "cmbSensorSelect=Transmissive", "cmbZMediaPowerUp=Calibrate", "cmbZHeadClose=Feed",
                       "cmbProtocol=ZPL", "cmbPrintSpeed=4", "txtDensity=10", "cmbPaperSensor=Black mark",
                       "cmbHeatAdj=1"},
                      // Dots go back as read (300 mm = 2400 dots at 203 dpi), the word value of the tear-off
                      // as two's complement; the parameters are saved before the reset.
                      {"setkey 313 = 01", "setkey 256 = 01", "setkey 262 = 01", "setkey 210 = 6009",
                       "setkey 208 = f8ff", "setkey 209 = 02", "setkey 241 = 01", "setkey 312 = 01",
                       "setkey 202 = 0400", "setkey 203 = 0a", "setval heat_adj 1", "setkey 206 = 01",
                       "setkey 434 = 01",
                       // The pages after the basic one: cutter retreat, paper width and heat time of the second
                       // page; the ZPL prefixes as typed; the DPL control codes and offsets (the dots read go
                       // back while the edits still show them); the serial baud rate; the
                       // Ethernet DHCP and, with DHCP
                       // off, the addresses in the printer's byte order; the WLAN mode read (access point,
                       // DHCP on: no DHCP or address row) with the access point's name and key.
                       "setkey 259 = 00", "setkey 204 = 4003", "setkey 240 = 64", "setkey 317 = 7e00000000000000000000000000000000000000000000000000000000000000", "setkey 318 = 5e00000000000000000000000000000000000000000000000000000000000000", "setkey 319 = 2c00000000000000000000000000000000000000000000000000000000000000", "setkey 325 = 00",
                       "setkey 316 = f8ff", "setkey 315 = 0500",
                       "setkey 108 = 80250000", "setkey 100 = 00", "setkey 101 = 2100a8c0",
                       "setkey 102 = 00ffffff", "setkey 103 = 0100a8c0", "setkey 120 = 01",
                       "setkey 122 = 53494d2d41500000000000000000000000000000000000000000000000000000",
                       "setkey 123 = 3132333435363738000000000000000000000000000000000000000000000000",
                       "do save_param_zone", "do reset_printer"}},
        RoundTripCase{"text",
                      2,
                      {"cmbRibbon=OFF", "cmbZPrintMode=Peel off", "txtMaxiMumLen=250", "txtTearOff=-8",
                       "cmbSensorSelect=Transmissive", "cmbZMediaPowerUp=Calibrate", "cmbZHeadClose=No action",
                       "cmbProtocol=ZPL", "cmbPrintSpeed=4", "txtDensity=10", "cmbPaperSensor=Black mark",
                       "cmbHeatAdj=1"},
                      {"setval sw_ribbon off", "setval print_mode peel", "setval max_length 2000",
                       "setval tear_off -8", "setval media_power_up calibration", "setval head_close none",
                       "setval ppl zpl", "setval speed 4", "setval density 10", "setval heat_adj 1",
                       "setval media_sensor black_mark", "setval sensor_select transmissive",
                       // The ZPL print width in dots and the prefixes; station mode with DHCP off: mode, DHCP,
                       // the three addresses, name and key.
                       "setval print_width 832", "setval control_prefix ~", "setval format_prefix ^",
                       "setval delimiter_char ,", "setval control_codes standard", "setval label_width 800",
                       "setval column_offset 0", "setval row_offset 0", "setval com_baud 19200", "setval eth_dhcp off", "setval eth_ip 192.168.0.33",
                       "setval eth_mask 255.255.255.0", "setval eth_gateway 192.168.0.1", "setval wlan_mod sta",
                       "setval wlan_dhcp off", "setval wlan_ip 192.168.1.50", "setval wlan_mask 255.255.255.0",
                       "setval wlan_gateway 192.168.1.1", "setval wlan_ssid SIMNET", "setval wlan_key 12345678",
                       "do reset_printer"}}),
    [](const ::testing::TestParamInfo<RoundTripCase>& info) { return std::string(info.param.name); });

TEST_F(ReadWriteWindowTest, AFailedRowIsListedInOneBoxWithWhyItFailedAndIsNotWrittenBack)
{
    connectTo("qM5C", 1);
    sim->withKeys([](sim::KeyStore& keys) { keys.setFault(KeyProtocol, {.silent = true}); });

    readAll();
    const auto errors = boxesOf(core::BoxKind::Error);
    ASSERT_EQ(errors.size(), 1);
    const ParamRow& protocol = BasicRowDef(BasicRow::Protocol);
    // The label's caption, the read-error text, CR LF; then why: the printer did not answer.
    EXPECT_EQ(errors[0].text, core::langText(nameOf(protocol.captionKey)) +
                                  core::langText(QStringLiteral("_Err_ReadData")) + QStringLiteral("\r\n") +
                                  english("Lang_Word_ReadFailNoReply"));
    EXPECT_TRUE(errors[0].text.startsWith(QStringLiteral("Command language")));
    // The other rows were read; the failed one shows nothing.
    const QStringList rows = shown();
    EXPECT_TRUE(rows.contains(QStringLiteral("cmbRibbon=ON")));
    EXPECT_TRUE(rows.contains(QStringLiteral("txtDensity=10")));
    EXPECT_TRUE(rows.contains(QStringLiteral("cmbProtocol="))) << rows.join(u',').toStdString();
    EXPECT_TRUE(ctl("btnSet")->isEnabled());

    // A row whose read failed is never written: nothing for it goes back to the printer.
    sim->clearLog();
    window->btnSetClick();
    const QStringList writes = settingCommands();
    EXPECT_TRUE(writes.contains(QStringLiteral("setkey 313 = 01")));
    for (const QString& w : writes)
        EXPECT_FALSE(w.startsWith(QStringLiteral("setkey 312 "))) << w.toStdString();
}

TEST_F(ReadWriteWindowTest, RowsWhoseReadFailedAreShownEmptyAndTheWriteNamesEveryRowItDidNotSend)
{
    connectTo("qM5C", 1);
    readAll();
    ASSERT_TRUE(boxes.boxes().isEmpty());
    ASSERT_EQ(ctl<QLineEdit>("txtDensity")->text(), QStringLiteral("10"));
    ASSERT_EQ(ctl<QComboBox>("cbbBaudRate")->currentText(), QStringLiteral("9600"));

    // The printer stops answering the density and the baud rate, and its access point has no password.
    sim->withKeys([](sim::KeyStore& keys) {
        keys.setFault(KeyDensity, {.silent = true});
        keys.setFault(KeyComBaud, {.silent = true});
    });
    sim->setKey(KeyWlanApKey, {.kind = sim::ValueKind::Text, .bytes = QByteArray()});
    boxes.clear();
    readAll();
    const auto errors = boxesOf(core::BoxKind::Error);
    ASSERT_EQ(errors.size(), 1);
    const QString readError = english("_Err_ReadData").remove(u'"');
    EXPECT_TRUE(errors[0].text.contains(english(BasicRowDef(BasicRow::Density).captionKey.data()) + readError))
        << errors[0].text.toStdString();
    EXPECT_TRUE(errors[0].text.contains(english(CommRowDef(CommRow::BaudRate).captionKey.data()) + readError))
        << errors[0].text.toStdString();
    EXPECT_TRUE(errors[0].text.endsWith(english("Lang_Word_ReadFailNoReply"))) << errors[0].text.toStdString();
    // The failed rows no longer show the values of the read before.
    EXPECT_EQ(ctl<QLineEdit>("txtDensity")->text(), QString());
    EXPECT_EQ(ctl<QComboBox>("cbbBaudRate")->currentIndex(), -1);
    EXPECT_TRUE(shown().contains(QStringLiteral("cmbRibbon=ON")));

    sim->clearLog();
    boxes.clear();
    window->btnSetClick();
    const QStringList writes = settingCommands();
    EXPECT_TRUE(writes.contains(QStringLiteral("setkey 313 = 01"))) << writes.join(u',').toStdString();
    for (const QString& w : writes) {
        for (const std::uint16_t key : {KeyDensity, KeyComBaud, KeyWlanApKey})
            EXPECT_FALSE(w.startsWith(QStringLiteral("setkey %1 ").arg(key))) << w.toStdString();
    }
    EXPECT_TRUE(writes.contains(QStringLiteral("do reset_printer")));
    // The result names every ticked row it did not send, and why.
    const auto info = boxesOf(core::BoxKind::Info);
    ASSERT_EQ(info.size(), 1);
    EXPECT_EQ(info[0].text,
              english("msgSSC") + QStringLiteral("\r\n") + english("msgSRP") + QStringLiteral("\r\n\r\n") +
                  english("Lang_Word_WriteSkippedHead") + QStringLiteral("\r\n") +
                  englishSkipLine("Lang_Word_WriteSkippedNotRead", BasicRowDef(BasicRow::Density).captionKey) +
                  QStringLiteral("\r\n") +
                  englishSkipLine("Lang_Word_WriteSkippedNotRead", CommRowDef(CommRow::BaudRate).captionKey) +
                  QStringLiteral("\r\n") +
                  englishSkipLine("Lang_Word_WriteSkippedEmpty", WlanRowDef(WlanRow::Key).captionKey));
    EXPECT_TRUE(info[0].text.contains(QStringLiteral("These settings were not sent:")));

    // A value the user enters is written again, and no longer named.
    type("txtDensity", QStringLiteral("15"));
    sim->clearLog();
    boxes.clear();
    window->btnSetClick();
    EXPECT_TRUE(settingCommands().contains(QStringLiteral("setkey 203 = 0f")));
    ASSERT_EQ(boxesOf(core::BoxKind::Info).size(), 1);
    EXPECT_FALSE(boxesOf(core::BoxKind::Info)[0].text.contains(english(BasicRowDef(BasicRow::Density).captionKey.data())));
}

TEST_F(ReadWriteWindowTest, CancelEndsAReadFromAPrinterThatStallsAndTheBoxSaysWhyRowsWereNotRead)
{
    connectTo("qM5C", 1);
    ASSERT_NO_FATAL_FAILURE(readAll()); // every row shows the printer's value
    ASSERT_EQ(ctl<QComboBox>("cbbBaudRate")->currentText(), QStringLiteral("9600"));
    boxes.clear();

    window->btnGetClick();
    ASSERT_TRUE(window->IsReading());
    // While the thread reads, Cancel is the one way in; the pages, tool bars and port choice are locked.
    auto* cancel = ctl<QAbstractButton>("btnReadCancel");
    ASSERT_NE(cancel, nullptr);
    EXPECT_TRUE(cancel->isVisible());
    EXPECT_TRUE(cancel->isEnabled());
    EXPECT_EQ(cancel->text(), english("msgCC"));
    for (const char* locked : {"btnGet", "txtDensity", "cbbBaudRate", "btnT_Files", "ComboBox5", "btnPortSet"})
        EXPECT_FALSE(ctl(locked)->isEnabled()) << locked;

    // The printer answers the first rows of the read, then stalls: the command after the stall is never
    // answered.
    const int before = int(sim->commands().size());
    ASSERT_TRUE(sim->waitForCommands(before + 2, 10000));
    Faults stalled;
    stalled.silent = true;
    sim->setFaults(stalled);
    const int stalledAt = int(sim->commands().size());
    ASSERT_TRUE(sim->waitForCommands(stalledAt + 1, 10000));

    cancel->click();
    const int atCancel = int(sim->commands().size());
    QElapsedTimer timer;
    timer.start();
    while (window->IsReading() && timer.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_FALSE(window->IsReading());
    // No exchange after the Cancel: the read did not sit out the stall row by row.
    sim->setFaults({});
    EXPECT_EQ(int(sim->commands().size()), atCancel);

    // One box: the rows cut short, why, and that the read was cancelled.
    const auto errors = boxesOf(core::BoxKind::Error);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].text.endsWith(english("Lang_Word_ReadFailNoReply") + QStringLiteral("\r\n") +
                                        english("Lang_Word_ReadCancelled")))
        << errors[0].text.toStdString();
    EXPECT_TRUE(errors[0].text.contains(english("_Err_ReadData").remove(u'"'))) << errors[0].text.toStdString();
    // What was read stays; what was not is empty, on the page the read was in and on the pages it never
    // reached.
    EXPECT_TRUE(shown().contains(QStringLiteral("cmbRibbon=ON"))) << shown().join(u',').toStdString();
    EXPECT_EQ(ctl<QLineEdit>("txtDensity")->text(), QString());
    EXPECT_EQ(ctl<QComboBox>("cbbBaudRate")->currentIndex(), -1);
    // The window is given back.
    EXPECT_TRUE(ctl("btnGet")->isEnabled());
    EXPECT_TRUE(ctl("btnSet")->isEnabled());
    EXPECT_TRUE(ctl("ComboBox5")->isEnabled());
    EXPECT_TRUE(ctl("txtDensity")->isEnabled());
    EXPECT_TRUE(ctl("pnlReading")->isHidden());

    // The write that follows names the rows the read did not reach, and sends none of them.
    sim->clearLog();
    window->btnSetClick();
    const QStringList writes = settingCommands();
    for (const QString& w : writes) {
        for (const std::uint16_t key : {KeyDensity, KeyComBaud})
            EXPECT_FALSE(w.startsWith(QStringLiteral("setkey %1 ").arg(key))) << w.toStdString();
    }
    const auto info = boxesOf(core::BoxKind::Info);
    ASSERT_EQ(info.size(), 1);
    EXPECT_TRUE(info[0].text.contains(
        englishSkipLine("Lang_Word_WriteSkippedNotRead", BasicRowDef(BasicRow::Density).captionKey)))
        << info[0].text.toStdString();
    EXPECT_TRUE(info[0].text.contains(
        englishSkipLine("Lang_Word_WriteSkippedNotRead", CommRowDef(CommRow::BaudRate).captionKey)))
        << info[0].text.toStdString();
}

TEST_F(ReadWriteWindowTest, ARowsFailuresAfterTheConnectionClosedAreSaidToBeAClosedConnection)
{
    connectTo("qM5C", 1);
    window->btnGetClick();
    ASSERT_TRUE(window->IsReading());
    // The printer answers the first row, then closes the connection after every command.
    Faults closing;
    closing.dropAfterCommand = true;
    ASSERT_TRUE(sim->waitForCommands(int(sim->commands().size()) + 1, 10000));
    sim->setFaults(closing);
    waitForRead();
    sim->setFaults({});
    const auto errors = boxesOf(core::BoxKind::Error);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].text.endsWith(english("Lang_Word_ReadFailLinkClosed"))) << errors[0].text.toStdString();
}

TEST_F(ReadWriteWindowTest, AValueThatFailsTheChecksStopsTheWriteBeforeAnythingIsSent)
{
    connectTo("qM5C", 1);
    readAll();
    ASSERT_TRUE(boxes.boxes().isEmpty());
    sim->clearLog();
    const int connections = sim->connectionsAccepted();

    ctl<QLineEdit>("txtDensity")->setText(QStringLiteral("31")); // ZPL allows 0 to 30
    window->btnSetClick();
    const auto info = boxesOf(core::BoxKind::Info);
    ASSERT_EQ(info.size(), 1);
    EXPECT_EQ(info[0].text, ValidationMessage(ValidationFailure{.check = ValidationCheck::DensityRange,
                                                                .field = QStringLiteral("txtDensity"),
                                                                .messageKey = QStringLiteral("Lang_Density_Range"),
                                                                .args = {QStringLiteral("0"), QStringLiteral("30")}}));
    EXPECT_TRUE(sim->waitIdle(3000));
    EXPECT_TRUE(sim->commands().isEmpty());
    EXPECT_EQ(sim->connectionsAccepted(), connections); // the port was not even opened
}

TEST_F(ReadWriteWindowTest, ATearOffThatIsNotANumberIsRefusedByNameAndNothingIsSent)
{
    connectTo("qM5C", 1);
    readAll();
    sim->clearLog();
    boxes.clear();
    auto* tearOff = ctl<QLineEdit>("txtTearOff");
    tearOff->setText(QStringLiteral("-8x"));
    emit tearOff->textEdited(tearOff->text()); // typed by the user
    window->btnSetClick();
    const auto info = boxesOf(core::BoxKind::Info);
    ASSERT_EQ(info.size(), 1);
    EXPECT_TRUE(info[0].text.startsWith(lang(QStringLiteral("1033"), BasicRowDef(BasicRow::TearOff).captionKey.data())))
        << info[0].text.toStdString();
    EXPECT_TRUE(sim->waitIdle(3000));
    EXPECT_TRUE(settingCommands().isEmpty());
}

TEST_F(ReadWriteWindowTest, ATearOffOutsideItsRangeIsRefusedWithTheRangeAndNothingIsSent)
{
    connectTo("qM5C", 2);
    readAll();
    sim->clearLog();
    boxes.clear();
    auto* tearOff = ctl<QLineEdit>("txtTearOff");
    tearOff->setText(QStringLiteral("-121"));
    emit tearOff->textEdited(tearOff->text()); // typed, the edit not left: no clamp yet
    window->btnSetClick();
    const auto info = boxesOf(core::BoxKind::Info);
    ASSERT_EQ(info.size(), 1);
    EXPECT_EQ(info[0].text, lang(QStringLiteral("1033"), "lblZTearOff") +
                                QStringLiteral(": the value must be from -120 to 120."));
    EXPECT_TRUE(settingCommands().isEmpty());

    // At the edge of the range the row is written.
    tearOff->setText(QStringLiteral("-120"));
    emit tearOff->textEdited(tearOff->text());
    boxes.clear();
    window->btnSetClick();
    EXPECT_TRUE(settingCommands().contains(QStringLiteral("setval tear_off -120")));
    EXPECT_EQ(boxesOf(core::BoxKind::Info).size(), 1); // the success message
}

TEST_F(ReadWriteWindowTest, ClosingTheWindowDuringAReadStopsAndJoinsTheReadingThread)
{
    connectTo("qM5C", 1);
    // Every numbered reply comes late, so the read is still running when the window closes.
    sim->withKeys([](sim::KeyStore& keys) {
        for (const ParamRow& row : kBasicPageRows)
            keys.setFault(row.key, {.delayMs = 300});
    });
    window->btnGetClick();
    ASSERT_TRUE(window->IsReading());
    QElapsedTimer timer;
    timer.start();
    window->close();
    EXPECT_FALSE(window->IsReading());
    EXPECT_LT(timer.elapsed(), 5000);
    EXPECT_TRUE(ctl("pnlReading")->isHidden());
    EXPECT_TRUE(boxesOf(core::BoxKind::Error).isEmpty()); // a stopped read reports nothing
}

} // namespace

namespace
{

// ---- Layout that stays put ----

TEST_F(ReadWriteWindowTest, TheWindowKeepsItsHeightWhenAReadAppliesTheModelAgain)
{
    connectTo("qR5Y", 1);
    window->layout()->activate();
    const int height = window->height();
    readAll();
    QCoreApplication::processEvents();
    EXPECT_EQ(window->height(), height) << "the window jumped at the read";
    ASSERT_GE(window->height(), window->minimumSizeHint().height()) << "the content still fits";
}

} // namespace
