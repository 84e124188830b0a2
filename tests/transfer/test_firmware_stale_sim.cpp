// End-to-end tests of every firmware procedure against a printer whose answers are doubled, carry an extra byte or come late: none of them may end in success.
#include "firmware_sim_fixture.h"

#include "transfer/firmware_dfu.h"
#include "transfer/firmware_formats.h"
#include "transfer/firmware_ota.h"
#include "transfer/firmware_update.h"

using namespace firmware;

namespace {

// The raw stream and the V20 packets share one entry point and differ in the plan's generation;
// the other three each have their own.
enum class Procedure { RawStream, V20Packets, Ota, Dfu, EnvBlock };

// The names serve in failure messages and, with spaces turned into underscores, as test names, so
// they must stay distinct.
const char* procedureName(Procedure p)
{
    switch (p) {
    case Procedure::RawStream: return "raw stream";
    case Procedure::V20Packets: return "V20 packets";
    case Procedure::Ota: return "OTA";
    case Procedure::Dfu: return "DFU";
    case Procedure::EnvBlock: return "environment block";
    }
    // This is reached just for a value outside the enumeration. The switch has no default, which
    // lets compilers warn when a new procedure is not handled.
    return "?";
}

// Three packets of 8192 bytes at the simulator's pack_length and the main window's packet size, the
// last of 100 bytes; a DFU body of three blocks.
constexpr qsizetype kImageBytes = 2 * 8192 + 100;

// The faults hold what is peculiar to a case; the test adds the image size itself.
struct StaleCase {
    const char* name;
    Procedure procedure;
    sim::FirmwareFaults faults;
};

void PrintTo(const StaleCase& c, std::ostream* os)
{
    *os << c.name;
}

// How one run ended, whatever the procedure.
struct RunEnd {
    bool succeeded = false;
    QString text;  // the failure text or message shown
};

class StaleAnswers : public FirmwareSimTest<1> {
protected:
    // Each procedure reports its end in its own way: a result with a message, an outcome with the
    // last progress text, or a result that needs its detail spelled out. All of them are reduced
    // to a RunEnd here, so one set of checks fits the five.
    RunEnd run(Procedure procedure)
    {
        RunEnd end;
        switch (procedure) {
        case Procedure::RawStream:
        case Procedure::V20Packets: {
            // RunFirmwareUpdate is not given the device, so the port is opened beforehand. The
            // other procedures receive dev.
            EXPECT_TRUE(EnsurePortOpen());
            FirmwareUpdatePlan plan;
            // Generation 2 selects the raw stream and 1 the V20 packets; the rest of the plan is
            // the same for both.
            plan.generation = procedure == Procedure::RawStream ? 2 : 1;
            plan.data = contents(makeFile("fw.img", kImageBytes));
            plan.printerFileName = QStringLiteral("fw.img");
            plan.blockSize = MainWindowDefaultPacket;
            FirmwareUpdateCounters counters;
            // The texts are bracketed markers in place of real wording. They make it visible which
            // message a run ended with and keep a failure's text from being empty.
            const FirmwareUpdateResult r = RunFirmwareUpdate(
                plan,
                {.MsgPNR = QStringLiteral("[msgPNR]"), .MsgUS = QStringLiteral("[msgUS]"), .MsgUF = QStringLiteral("[msgUF]"),
                 .MsgRP = QStringLiteral("[msgRP]"), .MsgSRP = QStringLiteral("[msgSRP]"), .MsgARP = QStringLiteral("[msgARP]")},
                counters, stop);
            end.succeeded = r.outcome == Outcome::Succeeded;
            end.text = r.message;
            break;
        }
        case Procedure::Ota: {
            const Outcome o = RunOtaFirmware(dev, {makeFile("fw.bin", kImageBytes), OtaModeDownload}, texts, op, progress, stop);
            end.succeeded = o == Outcome::Succeeded;
            end.text = progress.lastText();
            break;
        }
        case Procedure::Dfu: {
            const Outcome o = RunDfuType1(dev, dfuFile(), texts, op, progress, stop);
            end.succeeded = o == Outcome::Succeeded;
            end.text = progress.lastText();
            break;
        }
        case Procedure::EnvBlock: {
            // The image is built from 7 bytes of content, far below the limit, so the optional is
            // dereferenced directly.
            const EnvVarResult r = SendEnvVarImage(dev, *EnvVarImage::build(EnvVarImage::content({"a=1", "b="}, "7")));
            end.succeeded = r.succeeded();
            // The detail is asked for after a failure alone; a success leaves the text empty.
            end.text = r.succeeded() ? QString() : EnvVarFailureDetail(r, texts);
            break;
        }
        }
        return end;
    }

    // A DFU file whose body takes three blocks.
    QString dfuFile() { return makeDfuFile("fw.dfu", patternBody(2 * 1024 + 10)); }

    // Looks through the commands the printer received, not through the result of the run, so a
    // restart is noticed even if the procedure reports a failure. value(0) gives an empty word for
    // a command without words, where indexing would be out of range.
    bool restartSent()
    {
        for (const sim::LoggedUnit& u : printer.commands())
            if (u.unit.verb == "do" && u.unit.words.value(0) == "reset_printer")
                return true;
        return false;
    }
};

// Packets and answers are counted from 0. With doubleAnswer = 1 and refusePacket = 2, packet 1 is
// acknowledged twice and the last packet is refused. A procedure that took the spare
// acknowledgement for packet 2's would report success for an image the printer turned down. For
// the DFU head and body, answer 0 belongs to the head and answer 1 is the status.
class StaleAnswerCases : public StaleAnswers, public ::testing::WithParamInterface<StaleCase> {};

TEST_P(StaleAnswerCases, EndInFailure)
{
    const StaleCase& c = GetParam();
    // The parameter is const, so the faults are copied before the size is added. Within this test
    // the local name hides the function faults() declared below.
    sim::FirmwareFaults faults = c.faults;
    faults.otaImageSize = kImageBytes;
    setFirmwareFaults(faults);
    const RunEnd end = run(c.procedure);
    // These are EXPECT checks, so a false success is reported together with its text and the
    // restart, and the faults are still cleared afterwards.
    EXPECT_FALSE(end.succeeded) << procedureName(c.procedure) << " reported success: " << end.text.toStdString();
    EXPECT_FALSE(end.text.isEmpty()) << "a failure says why";
    EXPECT_FALSE(restartSent()) << "the printer was restarted after an image it did not accept";
    // The spoilt answers are switched off first; otherwise the port check would meet them too and
    // fail for the wrong reason.
    setFirmwareFaults({});
    EXPECT_TRUE(portUsable());
}

// Takes a function pointer, so the lambdas in the table cannot capture. Unlike the helper of the
// OTA tests it sets no image size; the test does that for each case.
sim::FirmwareFaults faults(void (*change)(sim::FirmwareFaults&))
{
    sim::FirmwareFaults f;
    change(f);
    return f;
}

// The late answers come after the time the procedure gives them (with the tests' instant waits and short
// link times), while it still waits for nothing else.
INSTANTIATE_TEST_SUITE_P(
    Printer, StaleAnswerCases,
    ::testing::Values(
        StaleCase{"raw_stream_header_answered_twice", Procedure::RawStream,
                  faults([](sim::FirmwareFaults& f) { f.doubleAnswer = 0; })},
        StaleCase{"raw_stream_header_answer_with_an_extra_byte", Procedure::RawStream,
                  faults([](sim::FirmwareFaults& f) { f.extraByteAnswer = 0; })},
        StaleCase{"raw_stream_header_answered_late", Procedure::RawStream,
                  faults([](sim::FirmwareFaults& f) { f.lateAnswer = 0; f.lateMs = 1500; })},
        // The copy of packet 1's acknowledgement would pass for packet 2's, which the printer refuses.
        StaleCase{"v20_packet_acknowledged_twice_before_a_refused_one", Procedure::V20Packets,
                  faults([](sim::FirmwareFaults& f) { f.doubleAnswer = 1; f.refusePacket = 2; f.refuseTimes = -1; })},
        StaleCase{"v20_acknowledgement_with_an_extra_byte_before_a_refused_one", Procedure::V20Packets,
                  faults([](sim::FirmwareFaults& f) { f.extraByteAnswer = 1; f.refusePacket = 2; f.refuseTimes = -1; })},
        StaleCase{"v20_acknowledgement_late", Procedure::V20Packets,
                  faults([](sim::FirmwareFaults& f) { f.lateAnswer = 1; f.lateMs = 2500; })},
        StaleCase{"ota_packet_acknowledged_twice_before_a_refused_last_one", Procedure::Ota,
                  faults([](sim::FirmwareFaults& f) { f.doubleAnswer = 1; f.refusePacket = 2; f.refuseTimes = -1; })},
        StaleCase{"ota_acknowledgement_with_an_extra_byte_before_a_refused_last_one", Procedure::Ota,
                  faults([](sim::FirmwareFaults& f) { f.extraByteAnswer = 1; f.refusePacket = 2; f.refuseTimes = -1; })},
        StaleCase{"ota_acknowledgement_late", Procedure::Ota,
                  faults([](sim::FirmwareFaults& f) { f.lateAnswer = 1; f.lateMs = 2500; })},
        StaleCase{"ota_last_acknowledgement_late", Procedure::Ota,
                  faults([](sim::FirmwareFaults& f) { f.lateAnswer = 2; f.lateMs = 2500; })},
        // The head answered 06 00 and the body refused with 05: the stale 00 must not pass for the status.
        StaleCase{"dfu_head_answered_with_an_extra_byte_and_the_image_refused", Procedure::Dfu,
                  faults([](sim::FirmwareFaults& f) { f.headReply = 6; f.extraByteAnswer = 0; f.forcedStatus = 5; })},
        StaleCase{"dfu_head_answered_twice_and_the_image_refused", Procedure::Dfu,
                  faults([](sim::FirmwareFaults& f) { f.doubleAnswer = 0; f.forcedStatus = 5; })},
        StaleCase{"dfu_status_with_an_extra_byte", Procedure::Dfu,
                  faults([](sim::FirmwareFaults& f) { f.extraByteAnswer = 1; })},
        StaleCase{"dfu_status_sent_twice", Procedure::Dfu, faults([](sim::FirmwareFaults& f) { f.doubleAnswer = 1; })},
        StaleCase{"dfu_head_answered_late", Procedure::Dfu,
                  faults([](sim::FirmwareFaults& f) { f.lateAnswer = 0; f.lateMs = 1500; })},
        StaleCase{"dfu_status_late", Procedure::Dfu, faults([](sim::FirmwareFaults& f) { f.lateAnswer = 1; f.lateMs = 2500; })},
        StaleCase{"env_head_answered_with_an_extra_byte_and_the_block_refused", Procedure::EnvBlock,
                  faults([](sim::FirmwareFaults& f) { f.headReply = 6; f.extraByteAnswer = 0; f.forcedStatus = 5; })},
        StaleCase{"env_head_answered_twice_and_the_block_refused", Procedure::EnvBlock,
                  faults([](sim::FirmwareFaults& f) { f.doubleAnswer = 0; f.forcedStatus = 5; })},
        StaleCase{"env_status_with_an_extra_byte", Procedure::EnvBlock,
                  faults([](sim::FirmwareFaults& f) { f.extraByteAnswer = 1; })},
        StaleCase{"env_head_answered_late", Procedure::EnvBlock,
                  faults([](sim::FirmwareFaults& f) { f.lateAnswer = 0; f.lateMs = 1500; })},
        StaleCase{"env_status_late", Procedure::EnvBlock,
                  faults([](sim::FirmwareFaults& f) { f.lateAnswer = 1; f.lateMs = 2500; })}),
    [](const auto& info) { return std::string(info.param.name); });

// The same printer with every answer right: each procedure succeeds, so the failures above come from the
// spoilt answers alone.
class RightAnswers : public StaleAnswers, public ::testing::WithParamInterface<Procedure> {};

TEST_P(RightAnswers, EndInSuccess)
{
    // Only the image size is set, the same one as in the failing cases, so the two suites differ
    // in the spoilt answers and nothing else.
    sim::FirmwareFaults f;
    f.otaImageSize = kImageBytes;
    setFirmwareFaults(f);
    const RunEnd end = run(GetParam());
    // A run that fails here makes the matching cases above meaningless, since they would then fail
    // without any fault. The text shown says how it ended.
    EXPECT_TRUE(end.succeeded) << end.text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Printer, RightAnswers,
                         ::testing::Values(Procedure::RawStream, Procedure::V20Packets, Procedure::Ota, Procedure::Dfu,
                                           Procedure::EnvBlock),
                         [](const auto& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so raw stream becomes raw_stream.
                             std::string name = procedureName(info.param);
                             // The loop variable is a reference because the characters are
                             // replaced in the string itself; a copy would leave the spaces in
                             // place.
                             for (char& ch : name)
                                 if (ch == ' ')
                                     ch = '_';
                             return name;
                         });

}  // namespace
