// Protocol detection and resolution reading against the printer simulator, with its answers and silences.
#include "mainwindow/fw_version_check.h"
#include "mainwindow/protocol_generation.h"
#include "printer_sim.h"
#include "sim_startup.h"

#include "core/dialog_service.h"
#include "core/mdlGlobal.h"
#include "core/waits.h"
#include "platform/printer_link.h"
#include "printer/PrinterCMD.h"
#include "printer/mdlPrinterLib_ESC.h"
#include "printer/mdlZumoFuncFTN.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

// Checks what a printer is asked, and what is made of its answer, when the protocol generation is
// detected and when the resolution and firmware version are read. The fixture points the global
// port settings at a simulator, sets the current model and opens the port; a test then makes its
// call and compares the result. The table tests finish with trace(), which closes the port and
// returns the commands the simulator logged, so a right result reached by a wrong question still
// fails. Globals, timings and the dialog service are process-wide, so the fixture puts them back
// after each test.
static inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace
{

// The global port opened on a simulator, as the model application leaves it before asking. No
// printer-state object: the model comes from the feature check's current model.
class GenerationSim : public ::testing::Test
{
protected:
    // The timings in force are saved before they are replaced, since TearDown restores them. With
    // a wait scale of 0 and these short limits, the cases in which the printer stays silent end
    // quickly.
    void SetUp() override
    {
        ResetGlobals();
        core::setWaitScale(0);
        core::setDialogService(&boxes);
        saved_ = printer_link::timings();
        printer_link::Timings t;
        t.firstByteMs = 200;
        t.gapMs = 40;
        t.readTotalMs = 2000;
        t.connectMs = 300;
        t.closeDrainMs = 30;
        printer_link::setTimings(t);
        ASSERT_EQ(EscCreatePrinter(QStringLiteral("YD912")), 0);
    }
    // The port is closed while the simulator still runs, and only then is the simulator stopped.
    // The dialog service must be withdrawn here because `boxes` is a member and dies with the
    // fixture. `sim` is null when a test never connected.
    void TearDown() override
    {
        ClosePortQuiet();
        (void)DiscardPendingInput(1, 1);
        EscDestroyPrinter();
        if (sim)
            sim->stop();
        SetFtnCurrentModel(QString());
        printer_link::setTimings(saved_);
        core::setDialogService(nullptr);
        core::setWaitScale(1.0);
        ResetGlobals();
    }

    // An empty model goes to the feature check as it is, while the simulator plays qM5C in its
    // place. `silent` mutes the whole printer, unlike a Silent version reply in the profile. Each
    // call builds a new simulator, so the port must be closed before a second call.
    void connect(const QString& model, int generation, const sim::StartupProfile& profile,
                 bool silent = false)
    {
        sim = std::make_unique<sim::PrinterSimulator>(model.isEmpty() ? QStringLiteral("qM5C") : model,
                                                      generation);
        ASSERT_TRUE(sim->start(0));
        sim::applyStartupProfile(*sim, profile);
        if (silent) {
            sim::Faults f;
            f.silent = true;
            sim->setFaults(f);
        }
        SetFtnCurrentModel(model);
        PortSetting = sim->portString();
        ASSERT_TRUE(EnsurePortOpen());
    }

    // Closing the port comes first so that the simulator can finish what it received before its
    // log is read. The port stays closed afterwards, so this belongs after the call under test.
    QStringList trace()
    {
        ClosePortQuiet();
        EXPECT_TRUE(sim->waitIdle(3000));
        return sim::commandTrace(sim->commands());
    }

    std::unique_ptr<sim::PrinterSimulator> sim;
    core::RecordingDialogService boxes;

private:
    printer_link::Timings saved_;
};

// `reply` and `silentPrinter` shape the simulator; `generation` and `asked` are the expected
// result and whether the version query may appear in the trace.
struct DetectCase {
    const char* name;
    const char* model;
    sim::VersionQueryReply reply;
    bool silentPrinter;
    int generation;
    bool asked;
};

// A failing case reads as its name.
void PrintTo(const DetectCase& c, std::ostream* os)
{
    *os << c.name;
}

class Detect : public GenerationSim, public ::testing::WithParamInterface<DetectCase>
{
};

// The simulator plays generation 1 in every row, so a result of 2 can only come from the reply or
// from the model's name. In row "v10" the answer V10 gives 2; in row "unlisted" the name alone
// gives 2 and the trace stays empty.
TEST_P(Detect, AsksListedModelsAndReadsTheirAnswer)
{
    const DetectCase& c = GetParam();
    sim::StartupProfile p;
    p.versionQuery = c.reply;
    connect(QString::fromLatin1(c.model), 1, p, c.silentPrinter);

    EXPECT_EQ(DetectProtocolGeneration(), c.generation);

    EXPECT_EQ(trace(), c.asked ? QStringList{QStringLiteral("1: getval printer_version")} : QStringList{});
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

// For a listed model V20 gives 1, V10 gives 2, and another answer or silence gives 0. The two DYY
// models give 1 for V10 and for an unknown answer too, but silence still gives 0. An unlisted
// model is 2 even when the printer is mute.
INSTANTIATE_TEST_SUITE_P(
    Replies, Detect,
    ::testing::Values(
        DetectCase{"v20", "qM5C", sim::VersionQueryReply::V20, false, 1, true},
        DetectCase{"v10", "qM5C", sim::VersionQueryReply::V10, false, 2, true},
        DetectCase{"other", "qM5C", sim::VersionQueryReply::Other, false, 0, true},
        DetectCase{"silent_word", "qR5C", sim::VersionQueryReply::Silent, false, 0, true},
        DetectCase{"silent_printer", "qR5C", sim::VersionQueryReply::V20, true, 0, true},
        DetectCase{"own_form_v10", "DYY-11VK", sim::VersionQueryReply::V10, false, 1, true},
        DetectCase{"own_form_other", "DYY-11VKC", sim::VersionQueryReply::Other, false, 1, true},
        DetectCase{"own_form_silent", "DYY-11VK", sim::VersionQueryReply::Silent, false, 0, true},
        DetectCase{"empty_name_is_listed", "", sim::VersionQueryReply::V20, false, 1, true},
        DetectCase{"unlisted", "qH5L", sim::VersionQueryReply::V20, false, 2, false},
        DetectCase{"unlisted_silent", "KF3M", sim::VersionQueryReply::Silent, true, 2, false}),
    [](const ::testing::TestParamInfo<DetectCase>& info) { return std::string(info.param.name); });

// No simulator or port exists here. Without a port an unlisted model is still 2, while a model
// that would have to be asked, the empty name included, stays at 0.
TEST(DetectWithoutPrinter, UnlistedModelIsTwoWithoutAPrinterObject)
{
    ResetGlobals();
    SetFtnCurrentModel(QStringLiteral("qH5L"));
    EXPECT_EQ(DetectProtocolGeneration(), 2);
    EXPECT_EQ(ProtocolGenerationWithoutPort(), 2);
    SetFtnCurrentModel(QStringLiteral("qM5C"));
    EXPECT_EQ(ProtocolGenerationWithoutPort(), 0);
    SetFtnCurrentModel(QString());
    EXPECT_EQ(ProtocolGenerationWithoutPort(), 0);
}

// `count`, `text` and `command` are the expected values; the other fields set up the printer and
// the detected generation.
struct DpiCase {
    const char* name;
    const char* model;
    int generation; // ProtocolGeneration as detected
    sim::StartupProfile profile;
    int count;
    const char* text;
    const char* command;
};

// A failing case reads as its name.
void PrintTo(const DpiCase& c, std::ostream* os)
{
    *os << c.name;
}

// The word and the key are set apart, so that a case can give them different values and show which
// one was read.
sim::StartupProfile dpiProfile(const char* word, std::uint16_t key, bool oneByte = false)
{
    sim::StartupProfile p;
    p.dpiWord = word;
    p.dpiKey = key;
    p.dpiKeyOneByte = oneByte;
    return p;
}

class ReadDpi : public GenerationSim, public ::testing::WithParamInterface<DpiCase>
{
};

TEST_P(ReadDpi, ReadsTheResolutionTheWayTheGenerationNeeds)
{
    const DpiCase& c = GetParam();
    connect(QString::fromLatin1(c.model), c.generation == 1 ? 1 : 2, c.profile);
    // Set by hand after connecting, so no detection query enters the trace and the value 0 can be
    // tested as well.
    ProtocolGeneration = c.generation;

    const PrinterDpiReading r = ReadPrinterDpi();

    EXPECT_EQ(r.count, c.count);
    EXPECT_EQ(r.text, QString::fromLatin1(c.text));
    EXPECT_EQ(trace(), QStringList{QString::fromLatin1(c.command)});
}

// Generation 1 reads the key and reports count 0; the word "999" is a decoy that must not show up.
// A one-byte reply, 0xFFFF (-1 as a signed 16-bit number) and 250 all give an empty text. The word
// read counts the characters received, not those kept: " 600\r\n" counts 6 and yields "600", and
// "2O3" with a letter O counts 3 and yields nothing.
INSTANTIATE_TEST_SUITE_P(
    Replies, ReadDpi,
    ::testing::Values(
        DpiCase{"key_203", "qM5C", 1, dpiProfile("999", 203), 0, "203", "1: getkey 253 zone 1 size 2"},
        DpiCase{"key_600", "qM5C", 1, dpiProfile("999", 600), 0, "600", "1: getkey 253 zone 1 size 2"},
        DpiCase{"key_one_byte", "qM5C", 1, dpiProfile("203", 203, true), 0, "",
                "1: getkey 253 zone 1 size 2"},
        DpiCase{"key_negative", "qM5C", 1, dpiProfile("203", 0xFFFF), 0, "", "1: getkey 253 zone 1 size 2"},
        DpiCase{"key_unknown_value", "qM5C", 1, dpiProfile("203", 250), 0, "", "1: getkey 253 zone 1 size 2"},
        DpiCase{"word_300", "qR5C", 2, dpiProfile("300", 0), 3, "300", "1: getval dpi"},
        DpiCase{"word_padded", "qH5L", 2, dpiProfile(" 600\r\n", 0), 6, "600", "1: getval dpi"},
        DpiCase{"word_garbled", "qH5L", 2, dpiProfile("2O3", 0), 3, "", "1: getval dpi"},
        DpiCase{"word_silent", "qH5L", 2, dpiProfile("", 0), 0, "", "1: getval dpi"},
        // Not detected (0): the named read, whatever the printer is.
        DpiCase{"undetected_named", "qM5C", 0, dpiProfile("203", 600), 3, "203", "1: getval dpi"},
        // Two-pass read: the whole reply comes with the first pass, so the second pass counts 0.
        DpiCase{"two_pass_model", "MV580", 2, dpiProfile("203", 0), 0, "203", "1: getval dpi"}),
    [](const ::testing::TestParamInfo<DpiCase>& info) { return std::string(info.param.name); });

// ---- Firmware version read of the start-up connection ----

TEST_F(GenerationSim, FirmwareVersionQueryFollowsTheModel)
{
    const struct {
        const char* model;
        const char* command;
        const char* version;
    } cases[] = {
        {"qM5C", "getval printer_version", "V20.1.00.48"},
        {"qH5L", "getval version", "1.00.48"},
        {"MV580", "getval version", "1.00.48"},
    };
    // The simulator plays generation 1 for all three models, so the differing query follows from
    // the model. trace() has closed the port by the end of a pass, which lets the next connect()
    // open it on a new simulator.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model);
        connect(QString::fromLatin1(c.model), 1, sim::StartupProfile{});
        bool success = false;
        QString version;
        GetPrtFwVer(false, success, false, version);
        EXPECT_TRUE(success);
        EXPECT_EQ(version, QString::fromLatin1(c.version));
        EXPECT_EQ(trace(), QStringList{QStringLiteral("1: ") + QString::fromLatin1(c.command)});
        sim->stop();
    }
}

TEST_F(GenerationSim, FirmwareVersionOpensAndClosesWhenAsked)
{
    connect(QStringLiteral("qH5L"), 2, sim::StartupProfile{});
    // connect() leaves the port open, so it is closed again to make the call open it by itself.
    ClosePortQuiet();
    bool success = false;
    QString version;

    GetPrtFwVer(true, success, false, version);

    EXPECT_TRUE(success);
    EXPECT_EQ(version, QStringLiteral("1.00.48"));
    EXPECT_EQ(PortIsOpen.load(), 0) << "opened here, so closed here";
    sim::StartupProfile silent;
    silent.firmware = "";
    sim::applyStartupProfile(*sim, silent);
    // `success` and `version` still hold true and "1.00.48" from the first call, so the checks
    // below also prove that a failed read resets both.
    GetPrtFwVer(true, success, false, version);
    EXPECT_FALSE(success);
    EXPECT_TRUE(version.isEmpty());
}

} // namespace
