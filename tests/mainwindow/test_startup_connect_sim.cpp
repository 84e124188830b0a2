// End-to-end tests of the model application and the start-up connection against the printer simulator.
#include "test_startup_connect_fixture.h"

#include "mainwindow/model_apply.h"
#include "mainwindow/protocol_generation.h"
#include "printer_sim.h"
#include "sim_startup.h"

#include <memory>
#include <ostream>

namespace
{

// Shared base of the simulator tests. A test creates the printer object, starts the simulator with
// startPrinter, runs one of the connection routines on the fake window, and then compares the
// simulator's command trace, the record file and the window's recorded calls.
class StartUpSim : public StartUpEnvTest
{
protected:
    void TearDown() override
    {
        // The base class closes the port first, while the simulator still runs, so the printer
        // side of the connection outlives the program's side. The simulator is null when a test
        // failed before it was created.
        StartUpEnvTest::TearDown();
        if (sim)
            sim->stop();
    }

    // A simulator for `model`, remembered as the model's network port; the model is the one selected.
    void startPrinter(const QString& model, int generation, const sim::StartupProfile& profile)
    {
        sim = std::make_unique<sim::PrinterSimulator>(model, generation);
        // The port string is read only after the start has succeeded, and the profile is in place
        // before the code under test can connect. A failed assertion leaves just this helper, not
        // the calling test.
        ASSERT_TRUE(sim->start(0));
        sim::applyStartupProfile(*sim, profile);
        rememberPort(model, QStringLiteral("4"), sim->portString());
        // The model under test is appended as the fourth entry, so its name can stand in the list
        // twice: with "qM5C" it is at 0 and at 3. Selecting index 3 lets a test tell whether the
        // index is kept or looked up again by name.
        view.models = {QStringLiteral("qM5C"), QStringLiteral("qR5C"), QStringLiteral("qH5L"), model};
        view.selectedModel = 3;
        view.ModelApplyEnabled = 1;
    }

    // Every command the simulator got, once it has finished with the last connection.
    QStringList trace()
    {
        // Reading the commands before the simulator is idle could miss the last ones. This is an
        // EXPECT because an ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(sim->waitIdle(3000));
        return sim::commandTrace(sim->commands());
    }

    std::unique_ptr<sim::PrinterSimulator> sim;
    FakeSetToolView view;
};

// ---- The whole start: model application, protocol detection, start-up connection ----

struct StartCase {
    const char* name;
    const char* model;
    int simGeneration;
    sim::StartupProfile profile;
    // Connections are numbered from 1 in the order the simulator accepted them, so an entry also
    // pins which connection carried the command.
    QStringList expectedTrace; // "<connection>: <command>"
    int expectedGeneration;
    // Expected in three places: the global PrinterDpiText, the window's field and the DPI key of
    // the record.
    const char* expectedDpi;
    const char* expectedVersion;
};

// A failing case reads as its name.
void PrintTo(const StartCase& c, std::ostream* os)
{
    *os << c.name;
}

class StartSequence : public StartUpSim, public ::testing::WithParamInterface<StartCase>
{
};

TEST_P(StartSequence, ConnectsAndAsksExactlyTheseCommands)
{
    // The printer object has to exist before the model is applied, since without it the start-up
    // connection does not even try to open the port.
    const StartCase& c = GetParam();
    createPrinter();
    startPrinter(QString::fromLatin1(c.model), c.simGeneration, c.profile);

    ApplyCurPrtModel(view);

    // The generation query runs on its own connection, opened and closed around it; the start-up
    // connection is the second one.
    EXPECT_EQ(trace(), c.expectedTrace);
    // Two connections are expected even for the unlisted model, whose trace starts at "2:". The
    // first one is opened and closed without a command, which the trace alone would not show.
    EXPECT_EQ(sim->connectionsAccepted(), 2);
    EXPECT_EQ(ProtocolGeneration.load(), c.expectedGeneration);
    EXPECT_EQ(PortSetting, sim->portString());
    EXPECT_EQ(NetPortSetting, sim->portString());
    EXPECT_EQ(PrinterDpiText, QString::fromLatin1(c.expectedDpi));
    EXPECT_EQ(view.dpiText, QString::fromLatin1(c.expectedDpi));
    EXPECT_EQ(view.firmwareText, QString::fromLatin1(c.expectedVersion));
    EXPECT_EQ(ZumoVar->DevPrt->PortIsOpen(), 0) << "the port is closed after the start-up connection";
    EXPECT_EQ(PortIsOpen.load(), 0);
    EXPECT_TRUE(boxes.boxes().isEmpty());

    // The connection record, key by key in the order written, with the clock's readings.
    platform::IniFile record(ZumoVar->PrtInfoFile);
    // Sections and keys are compared as ordered lists, so an added, missing or moved write fails
    // here even if the values checked further down are right.
    EXPECT_EQ(record.sections(), (QStringList{QStringLiteral("PrtInfo_OpenPort"),
                                              QStringLiteral("PrtInfo_PrtName"), QStringLiteral("PrtInfo")}));
    EXPECT_EQ(record.keys(QStringLiteral("PrtInfo_OpenPort")),
              (QStringList{QStringLiteral("OpenPortBeforeInfo"), QStringLiteral("OpenPortPrtPort"),
                           QStringLiteral("OpenPortRes"), QStringLiteral("OpenPortAfterInfo"),
                           QStringLiteral("OpenPortTime")}));
    EXPECT_EQ(record.keys(QStringLiteral("PrtInfo_PrtName")),
              (QStringList{QStringLiteral("Get_PrtName_BeforeInfo"), QStringLiteral("Get_PrtName_Res"),
                           QStringLiteral("Get_PrtName_AfterInfo")}));
    EXPECT_EQ(record.keys(QStringLiteral("PrtInfo")),
              (QStringList{QStringLiteral("PrinterName"), QStringLiteral("PrtName"),
                           QStringLiteral("PrtNameReadTime:"), QStringLiteral("DPI"),
                           QStringLiteral("DPIReadTime:")}));
    const QString open = QStringLiteral("PrtInfo_OpenPort");
    const QString name = QStringLiteral("PrtInfo_PrtName");
    const QString info = QStringLiteral("PrtInfo");
    // The clock moves on by 1 ms per reading, so the stamps number the readings: 0 before the
    // open, 1 after it, 2 for OpenPortTime, 3 and 4 around the name step, 5 for PrtNameReadTime
    // and 6 for DPIReadTime. One more reading anywhere shifts all later stamps, and this test has
    // to follow.
    EXPECT_EQ(prtInfo(open, QStringLiteral("OpenPortBeforeInfo")), QStringLiteral("Dt:") + stampAt(0));
    EXPECT_EQ(prtInfo(open, QStringLiteral("OpenPortPrtPort")), sim->portString());
    EXPECT_EQ(prtInfo(open, QStringLiteral("OpenPortRes")), QStringLiteral("Succ"));
    EXPECT_EQ(prtInfo(open, QStringLiteral("OpenPortAfterInfo")), QStringLiteral("Dt:") + stampAt(1));
    EXPECT_EQ(prtInfo(open, QStringLiteral("OpenPortTime")), stampAt(2));
    EXPECT_EQ(prtInfo(name, QStringLiteral("Get_PrtName_BeforeInfo")), QStringLiteral("Dt:") + stampAt(3));
    EXPECT_EQ(prtInfo(name, QStringLiteral("Get_PrtName_Res")), QStringLiteral("Succ"));
    EXPECT_EQ(prtInfo(name, QStringLiteral("Get_PrtName_AfterInfo")), QStringLiteral("Dt:") + stampAt(4));
    EXPECT_EQ(prtInfo(info, QStringLiteral("PrinterName")), QString::fromLatin1(c.model));
    // The record keeps two names: PrinterName holds the selected model, while PrtName is written
    // but stays empty.
    EXPECT_EQ(prtInfo(info, QStringLiteral("PrtName")), QString());
    EXPECT_EQ(prtInfo(info, QStringLiteral("PrtNameReadTime:")), stampAt(5));
    EXPECT_EQ(prtInfo(info, QStringLiteral("DPI")), QString::fromLatin1(c.expectedDpi));
    EXPECT_EQ(prtInfo(info, QStringLiteral("DPIReadTime:")), stampAt(6));
    // The stamps above are built with the same function as the record, so a wrong format would
    // pass unnoticed. This line ties them to fixed text: 010 ms at the start plus one reading
    // gives 011.
    EXPECT_EQ(stampAt(1), QStringLiteral("2024-05-06 07:08:09-011"));
}

// Sets the three replies that decide the start; the other fields keep the profile's defaults.
// dpiWord answers the query by name and dpiKey the query by number, so giving them different
// values shows which way the resolution was read.
sim::StartupProfile profile(sim::VersionQueryReply reply, const char* dpiWord, std::uint16_t dpiKey)
{
    sim::StartupProfile p;
    p.versionQuery = reply;
    p.dpiWord = dpiWord;
    p.dpiKey = dpiKey;
    return p;
}

// In the first case the two resolution replies disagree on purpose: the name would give "999" and
// the key gives 300. An expected "300" therefore proves that generation 1 reads the key. The other
// two cases set the key to 0 and expect the word, "600" and "203".
INSTANTIATE_TEST_SUITE_P(
    Models, StartSequence,
    ::testing::Values(
        // A numbered-parameter printer: the resolution comes from key 0x00FD (253) in zone 1.
        StartCase{.name = "listed_generation_1",
                  .model = "qM5C",
                  .simGeneration = 1,
                  .profile = profile(sim::VersionQueryReply::V20, "999", 300),
                  .expectedTrace = {QStringLiteral("1: getval printer_version"),
                                    QStringLiteral("2: getkey 253 zone 1 size 2"),
                                    QStringLiteral("2: getval printer_version")},
                  .expectedGeneration = 1,
                  .expectedDpi = "300",
                  .expectedVersion = "V20.1.00.48"},
        // A named-parameter printer of the list: getval "dpi", and the version by "printer_version".
        StartCase{.name = "listed_generation_2",
                  .model = "qR5C",
                  .simGeneration = 2,
                  .profile = profile(sim::VersionQueryReply::V10, "600", 0),
                  .expectedTrace = {QStringLiteral("1: getval printer_version"),
                                    QStringLiteral("2: getval dpi"),
                                    QStringLiteral("2: getval printer_version")},
                  .expectedGeneration = 2,
                  .expectedDpi = "600",
                  .expectedVersion = "V10.1.00.48"},
        // A model outside the list is never asked for its generation; its first connection stays silent.
        StartCase{.name = "unlisted",
                  .model = "qH5L",
                  .simGeneration = 2,
                  .profile = profile(sim::VersionQueryReply::V20, "203", 0),
                  .expectedTrace = {QStringLiteral("2: getval dpi"), QStringLiteral("2: getval version")},
                  .expectedGeneration = 2,
                  .expectedDpi = "203",
                  .expectedVersion = "1.00.48"}),
    [](const ::testing::TestParamInfo<StartCase>& info) { return std::string(info.param.name); });

// ---- The firmware version is shown only as printable text ----

struct VersionReplyCase {
    const char* name;
    // A byte array and not a C string, because replies may hold NUL bytes that would cut a C
    // string short.
    QByteArray firmware; // the printer's "version" reply
    const char* shown;   // what the version field shows
};

// A failing case reads as its name.
void PrintTo(const VersionReplyCase& c, std::ostream* os)
{
    *os << c.name;
}

class VersionReply : public StartUpSim, public ::testing::WithParamInterface<VersionReplyCase>
{
};

TEST_P(VersionReply, ShowsPrintableTextOrSaysItCouldNotBeRead)
{
    // The model is "qH5L" because it is asked with "getval version", the query the firmware bytes
    // answer. The listed models are asked for "printer_version" and would never show these bytes.
    const VersionReplyCase& c = GetParam();
    createPrinter();
    sim::StartupProfile p = profile(sim::VersionQueryReply::V20, "203", 0);
    p.firmware = c.firmware;
    startPrinter(QStringLiteral("qH5L"), 2, p);

    ApplyCurPrtModel(view);

    EXPECT_EQ(view.firmwareText, QString::fromUtf8(c.shown));
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

// Replies with NULs inside need their length spelled out: seven characters, CR, LF and two NULs
// make 11. In the last case the literal is split because a hex escape takes in all hex digits that
// follow: unsplit, "\x020" would be one space character, which is printable, and the case would no
// longer test a control byte.
INSTANTIATE_TEST_SUITE_P(
    Replies, VersionReply,
    ::testing::Values(VersionReplyCase{"text", QByteArray("1.00.48"), "1.00.48"},
                      VersionReplyCase{"text_with_line_end_and_nuls", QByteArray("1.00.48\r\n\0\0", 11), "1.00.48"},
                      VersionReplyCase{"control_bytes", QByteArray("\x01\x02\x1b\x07", 4), "[Lang_FwVersionUnreadable]"},
                      VersionReplyCase{"nuls_only", QByteArray(4, '\0'), "[Lang_FwVersionUnreadable]"},
                      VersionReplyCase{"text_with_a_control_byte_inside", QByteArray("1.0\x02" "0", 5),
                                       "[Lang_FwVersionUnreadable]"}),
    [](const ::testing::TestParamInfo<VersionReplyCase>& info) { return std::string(info.param.name); });

// ---- Order of the model application ----

TEST_F(StartUpSim, AppliesTheModelInTheBindingOrder)
{
    createPrinter();
    startPrinter(QStringLiteral("qM5C"), 1, sim::StartupProfile{});
    // Starts at -1, a value that the flag is not expected to have, so a callback that never ran
    // cannot pass for a flag of 0.
    int altCmdSetAtAdaptation = -1;
    view.onAdaptPages = [&] { altCmdSetAtAdaptation = AltCmdSet.load(); };
    AltCmdSet = 7; // LoadAltCmdSetFlag runs before the pages are adapted (no library: 0)

    ApplyCurPrtModel(view);

    // The port list and its index are set while change events are off (0), so filling them does
    // not count as a choice by the user; they are on again at the end. The pages are adapted only
    // once the generation is known. "fillPrintSpeedList for 203" comes before setDpiText because
    // PrinterDpiText already holds the new value when the speeds are filled in.
    EXPECT_EQ(view.calls, (QStringList{
                              QStringLiteral("setWriteEnabled off"),
                              QStringLiteral("setPortTypeItems USB,COM,LPT,ETH (change events 0)"),
                              QStringLiteral("setPortTypeIndex 3 (change events 0)"),
                              QStringLiteral("setPortSetButton on [btnPortSet]"),
                              QStringLiteral("fillReprintAfterErrorCombo"),
                              QStringLiteral("fillSensorCombos"),
                              QStringLiteral("adaptPages (generation 1)"),
                              QStringLiteral("fillFileAndCodePageLists"),
                              QStringLiteral("layoutForLanguage"),
                              QStringLiteral("showBusyPanel [Lang_Word_WaitReadPrtBasicInfo]"),
                              QStringLiteral("fillPrintSpeedList for 203"),
                              QStringLiteral("setDpiText 203"),
                              QStringLiteral("setFirmwareVersionText V20.1.00.48"),
                              QStringLiteral("hideBusyPanel"),
                          }));
    EXPECT_EQ(altCmdSetAtAdaptation, 0);
    EXPECT_EQ(view.PortTypeChangeEnabled, 1);
    // Index 3 and not 0, although "qM5C" also stands at 0: the position selected in the window is
    // what gets remembered.
    EXPECT_EQ(view.ModelAppliedIndex, 3);
    EXPECT_EQ(ZumoVar->GetCurPrtName(), QStringLiteral("qM5C"));
    EXPECT_EQ(FtnCurrentModel(), QStringLiteral("qM5C"));
    EXPECT_EQ(ZumoVar->LastSelPrtName, QStringLiteral("qM5C"));
    EXPECT_EQ(ZumoVar->ReadSysPmValue(QStringLiteral("SysPm"), QStringLiteral("LastSelPrtName")),
              QStringLiteral("qM5C"));
    // Port kinds and list positions are different numbers: the kind remembered as "4" is the entry
    // "ETH" at index 3. All three holders of the kind must agree after the model is applied.
    EXPECT_EQ(GlobalVar->ModelPortKind, 4);
    EXPECT_EQ(GlobalVar->PortKind, 4);
    EXPECT_EQ(ZumoVar->DevPrt->PortTypeId, 4);
    EXPECT_EQ(sysPm(QStringLiteral("qM5C_LastPortTypeId")), QStringLiteral("4"));
    EXPECT_EQ(sysPm(QStringLiteral("qM5C_LastPrtPort")), sim->portString())
        << "a network choice keeps its port";
}

// ---- The generation answer of the printer decides how the resolution is read ----

TEST_F(StartUpSim, ListedPrinterWithoutGenerationAnswerIsNotDetectedAndStillConnects)
{
    createPrinter();
    sim::StartupProfile p;
    // The silence is met twice, in the generation query and in the version query of the start-up
    // connection. Both have to end by the short read limits of the fixture, without a box.
    p.versionQuery = sim::VersionQueryReply::Silent;
    startPrinter(QStringLiteral("qR5C"), 2, p);

    ApplyCurPrtModel(view);

    // 0 means not detected. Only the value 1 leads to the numbered key, so 0 takes the same path
    // by name as generation 2.
    EXPECT_EQ(ProtocolGeneration.load(), 0);
    EXPECT_TRUE(boxes.boxes().isEmpty()) << "the model application stores 0 without a message";
    // Not generation 1: the resolution goes by name; the version query stays unanswered.
    EXPECT_EQ(trace(),
              (QStringList{QStringLiteral("1: getval printer_version"), QStringLiteral("2: getval dpi"),
                           QStringLiteral("2: getval printer_version")}));
    EXPECT_EQ(PrinterDpiText, QStringLiteral("203"));
    // No version came back: the field says so instead of keeping an earlier printer's version.
    EXPECT_EQ(view.callsStartingWith(QStringLiteral("setFirmwareVersionText")),
              QStringList{QStringLiteral("setFirmwareVersionText [Lang_FwVersionUnreadable]")});
}

// ---- Resolution that is not understood ----

TEST_F(StartUpSim, GarbledResolutionIsUnknownAndNeverAStaleValue)
{
    createPrinter();
    sim::StartupProfile p;
    p.versionQuery = sim::VersionQueryReply::V10;
    // The middle character is the letter O, not a zero, so the reply arrives complete but is not a
    // number.
    p.dpiWord = "2O3";
    startPrinter(QStringLiteral("qR5C"), 2, p);
    PrinterDpiText = QStringLiteral("600"); // left by the printer connected before

    ApplyCurPrtModel(view);

    EXPECT_EQ(PrinterDpiText, QString());
    // The fake window's field starts as "(untouched)", so an empty text proves that setDpiText was
    // called with an empty value and not that it was skipped.
    EXPECT_EQ(view.dpiText, QString());
    EXPECT_EQ(prtInfo(QStringLiteral("PrtInfo"), QStringLiteral("DPI")), QString());
    // Something came back, so the connection goes on to the version.
    EXPECT_EQ(view.firmwareText, QStringLiteral("V10.1.00.48"));
}

TEST_F(StartUpSim, OneByteResolutionKeyEndsTheConnectionWithoutVersion)
{
    createPrinter();
    sim::StartupProfile p;
    // The key is asked for with size 2, and the printer sends a single byte. Unlike the garbled
    // word above, this ends the connection: the version is not asked for and no DPI key is
    // written, while the old "300" is still cleared.
    p.dpiKeyOneByte = true;
    startPrinter(QStringLiteral("qM5C"), 1, p);
    PrinterDpiText = QStringLiteral("300");

    ApplyCurPrtModel(view);

    EXPECT_EQ(trace(), (QStringList{QStringLiteral("1: getval printer_version"),
                                    QStringLiteral("2: getkey 253 zone 1 size 2")}));
    EXPECT_EQ(PrinterDpiText, QString());
    EXPECT_EQ(view.dpiText, QString());
    // Holds the initial value, since the connection ended before the version step; compare the
    // silent version query, where the field is set to the unreadable text.
    EXPECT_TRUE(view.firmwareText.isEmpty());
    EXPECT_FALSE(
        platform::IniFile(ZumoVar->PrtInfoFile).keyExists(QStringLiteral("PrtInfo"), QStringLiteral("DPI")));
    EXPECT_EQ(ZumoVar->DevPrt->PortIsOpen(), 0);
}

// ---- No printer ----

class NoPrinter : public StartUpSim, public ::testing::WithParamInterface<bool>
{
};

TEST_P(NoPrinter, RecordsFailedAndShowsTheHintOnceAtTheNextStart)
{
    createPrinter();
    startPrinter(QStringLiteral("qM5C"), 1, sim::StartupProfile{});
    // The simulator is started first to get a valid port string to remember and is made to refuse
    // afterwards. Without the wait, the first connection could still be accepted and the test
    // would see a printer.
    sim::Faults refuse;
    refuse.connect = sim::ConnectMode::Refuse;
    sim->setFaults(refuse);
    ASSERT_TRUE(sim->waitListening(false, 2000));
    boxes.answer = GetParam();

    ApplyCurPrtModel(view);

    // This also covers the hint: the record was empty when this first start checked it, and the
    // failure written afterwards is news only for the next start.
    EXPECT_TRUE(boxes.boxes().isEmpty()) << "no message when the printer is not there";
    EXPECT_EQ(ProtocolGeneration.load(), 0);
    EXPECT_EQ(prtInfo(QStringLiteral("PrtInfo_OpenPort"), QStringLiteral("OpenPortRes")),
              QStringLiteral("Failed"));
    // Reading 1 belongs to the moment after the failed open, as in a successful start, so the
    // failed generation query before it takes no reading of the clock.
    EXPECT_EQ(prtInfo(QStringLiteral("PrtInfo_OpenPort"), QStringLiteral("OpenPortAfterInfo")),
              QStringLiteral("Dt:") + stampAt(1));
    EXPECT_EQ(prtInfo(QStringLiteral("PrtInfo_OpenPort"), QStringLiteral("OpenPortTime")), stampAt(2));
    // The name step is never reached, so its section must be missing. An "UnKnown" left there
    // would bring up a second hint after Cancel.
    EXPECT_FALSE(
        platform::IniFile(ZumoVar->PrtInfoFile).sections().contains(QStringLiteral("PrtInfo_PrtName")));
    EXPECT_TRUE(view.callsStartingWith(QStringLiteral("setDpiText")).isEmpty());
    EXPECT_EQ(PortIsOpen.load(), 0);

    // The next start: a new window applies the model; a model change afterwards does not repeat the hint.
    FakeSetToolView next;
    next.models = view.models;
    next.selectedModel = view.selectedModel;
    next.ModelApplyEnabled = 1;
    // The simulator still refuses, so the first of these calls writes "Failed" again. The second
    // call thus finds a record that calls for a hint, and only StartHintShown, which lives in the
    // window object, holds it back. A new window starts without the flag and stands for a new
    // process.
    ApplyCurPrtModel(next);
    ApplyCurPrtModel(next);

    const QList<core::RecordingDialogService::Box> shown = boxes.boxes();
    // Stops the test here if the count is wrong, because the lines below index the first box.
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].kind, core::BoxKind::Question);
    EXPECT_EQ(shown[0].caption, QStringLiteral("Warn"));
    EXPECT_EQ(shown[0].text, QStringLiteral("[Lang_All_00210219_13]\r\n[Lang_All_00210219_12]\r\n\r\n"
                                            "[Lang_All_00210219_14]\r\n[Lang_All_00210219_15]"));
    EXPECT_EQ(next.StartHintShown, 1);
}

// Both answers must give the same single box: there is no record of the name step, so going on
// after Cancel finds nothing more to say.
INSTANTIATE_TEST_SUITE_P(Answers, NoPrinter, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Ok" : "Cancel";
                         });

// ---- The attempt is on disk before the port is opened ----

class UnknownBeforeOpen : public StartUpSim, public ::testing::WithParamInterface<bool>
{
};

TEST_P(UnknownBeforeOpen, RecordSaysUnknownWhileTheOpenRuns)
{
    const bool listening = GetParam();
    createPrinter();
    startPrinter(QStringLiteral("qH5L"), 2, sim::StartupProfile{});
    if (!listening) {
        sim::Faults refuse;
        refuse.connect = sim::ConnectMode::Refuse;
        sim->setFaults(refuse);
        ASSERT_TRUE(sim->waitListening(false, 2000));
    }
    // StartUpConnect is called directly here, without the model application that would set the
    // port. The test therefore fills in both the port object's name and the global setting itself.
    ZumoVar->DevPrt->PortName = sim->portString();
    PortSetting = sim->portString();
    // The second reading of the clock is taken the moment the open returns, before its result is written:
    // a process that died inside the open would have left exactly this on disk.
    QString resultDuringOpen;
    // Reading 1 is taken before the open and reading 2 right after it. Only the second looks into
    // the file, through a fresh IniFile, so it sees what is on disk and not a value held in
    // memory. The clock returns a constant because no stamp is compared in this test.
    int readings = 0;
    SetConnectionRecordClock([&] {
        if (++readings == 2)
            resultDuringOpen =
                platform::IniFile(ZumoVar->PrtInfoFile)
                    .readString(QStringLiteral("PrtInfo_OpenPort"), QStringLiteral("OpenPortRes"));
        return clockStart;
    });

    StartUpConnect(view);

    // The value must be the same whether or not the open succeeds, as it is written before the
    // outcome is known. At the next start "UnKnown" counts like "Failed", which is how a start
    // that died in the open still gets its hint.
    EXPECT_EQ(resultDuringOpen, QStringLiteral("UnKnown"));
    EXPECT_EQ(prtInfo(QStringLiteral("PrtInfo_OpenPort"), QStringLiteral("OpenPortRes")),
              listening ? QStringLiteral("Succ") : QStringLiteral("Failed"));
}

INSTANTIATE_TEST_SUITE_P(Printer, UnknownBeforeOpen, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Listening" : "Absent";
                         });

// ---- Deferred connection, busy state, failures inside the connection ----

TEST_F(StartUpSim, DeferredConnectionSkipsWhileALongActionRuns)
{
    createPrinter();
    startPrinter(QStringLiteral("qH5L"), 2, sim::StartupProfile{});
    ZumoVar->DevPrt->PortName = sim->portString();
    PortSetting = sim->portString();
    ZumoVar->SetCurPrtName(QStringLiteral("qH5L"));
    // With this set the deferred call has to return false before any effect: no busy panel, no
    // connection and no section in the record. A record begun here would make the next start
    // report a failure that never happened.
    view.busy = true;

    EXPECT_FALSE(DeferredStartUpConnect(view));
    EXPECT_TRUE(view.calls.isEmpty());
    EXPECT_EQ(sim->connectionsAccepted(), 0);
    EXPECT_TRUE(platform::IniFile(ZumoVar->PrtInfoFile).sections().isEmpty());

    view.busy = false;
    EXPECT_TRUE(DeferredStartUpConnect(view));
    // The commands run on connection 1, not 2 as in a whole start, since no generation query comes
    // before them. It also shows that the skipped call did not use up a connection.
    EXPECT_EQ(trace(), (QStringList{QStringLiteral("1: getval dpi"), QStringLiteral("1: getval version")}));
    EXPECT_EQ(view.calls.first(), QStringLiteral("showBusyPanel [Lang_Word_WaitReadPrtBasicInfo]"));
    EXPECT_EQ(view.calls.last(), QStringLiteral("hideBusyPanel"));
}

TEST_F(StartUpSim, FailingStepShowsTheBreakdownBoxAndClosesThePort)
{
    createPrinter();
    startPrinter(QStringLiteral("qH5L"), 2, sim::StartupProfile{});
    ZumoVar->DevPrt->PortName = sim->portString();
    PortSetting = sim->portString();
    // Thrown in the middle of the connection: the resolution has been read and the port is open,
    // while the version is still to come. This is the point where a missing cleanup would leave
    // both the port and the busy panel behind.
    view.onFillPrintSpeedList = [] { throw std::runtime_error("speed list broke"); };

    StartUpConnectWithBusyPanel(view);

    const QList<core::RecordingDialogService::Box> shown = boxes.boxes();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].kind, core::BoxKind::Info);
    // The text is made of the bracketed key, the exception's own message and a fixed error number,
    // so a change to any of them shows up here.
    EXPECT_EQ(shown[0].text,
              QStringLiteral("[Lang_Word_BreakDown] speed list broke (ERRNO:20191009_144701)"));
    // The exception does not leave the routine. The port is closed and the panel is hidden as
    // after a normal run, and the idle wait below confirms the close from the printer's side.
    EXPECT_EQ(ZumoVar->DevPrt->PortIsOpen(), 0);
    EXPECT_EQ(view.calls.last(), QStringLiteral("hideBusyPanel"));
    EXPECT_TRUE(sim->waitIdle(3000)) << "the connection was closed";
}

TEST_F(StartUpSim, WithoutPrinterObjectNothingIsTried)
{
    startPrinter(QStringLiteral("qH5L"), 2, sim::StartupProfile{});
    ZumoVar->DevPrt->PortName = sim->portString();
    // The simulator is up and would accept a connection, so the count of 0 below is due to this
    // flag and not to an unreachable printer. createPrinter, which would set the flag to 1, is
    // left out on purpose.
    ZumoVar->DevPrt->PrinterCreated = 0;

    StartUpConnect(view);

    EXPECT_EQ(sim->connectionsAccepted(), 0);
    // No attempt may leave no trace: an "UnKnown" written here would count as a failed open at the
    // next start.
    EXPECT_TRUE(platform::IniFile(ZumoVar->PrtInfoFile).sections().isEmpty());
    EXPECT_TRUE(view.calls.isEmpty());
}

} // namespace
