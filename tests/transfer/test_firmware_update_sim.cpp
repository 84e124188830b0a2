// End-to-end tests of the main window's firmware sender (V10 raw stream, V20 packets), the DFU procedure and the environment-variable exchange against the printer simulator.
#include "firmware_sim_fixture.h"

#include "transfer/firmware_dfu.h"
#include "transfer/firmware_formats.h"
#include "transfer/firmware_update.h"

#include <QThread>

using namespace firmware;

namespace {

// The window's texts for the sender, from the shipped language file.
FirmwareUpdateTexts updateTexts()
{
    // Looks each text up by its key in the loaded language, so the messages the tests expect
    // depend on the fixture having that language in place before run() is called.
    const auto text = [](const char* key) { return core::langText(QLatin1String(key)); };
    // Designated initialisers have to follow the declaration order of FirmwareUpdateTexts; moving
    // a field there needs the same move here.
    return {.MsgPNR = text("msgPNR"),
            .MsgUS = text("msgUS"),
            .MsgUF = text("msgUF"),
            .MsgRP = text("msgRP"),
            .MsgSRP = text("msgSRP"),
            .MsgARP = text("msgARP")};
}

constexpr qsizetype kFileBytes = 2 * 8192 + 1;  // three chunks or packets, the last of 1 byte

// The template argument goes both to the simulator fixture and into plan.generation, so the
// simulated printer and the sender agree on the procedure: 2 for the raw stream, 1 for
// acknowledged packets.
template <int Generation>
class UpdateSim : public FirmwareSimTest<Generation> {
protected:
    // Runs one whole transfer on the calling thread and returns its result. The port has to be
    // open before RunFirmwareUpdate, so it is opened here. A test can raise the fixture's stop
    // flag from an observer while the call is still running.
    FirmwareUpdateResult run(const QString& path, int blockSize = 8192)
    {
        // EXPECT rather than ASSERT, because the ASSERT macros return without a value and cannot
        // be used in a function that returns a result.
        EXPECT_TRUE(EnsurePortOpen());
        FirmwareUpdatePlan plan;
        plan.generation = Generation;
        // The base class depends on the template parameter, so its members are found only through
        // this->.
        plan.data = this->contents(path);
        plan.printerFileName = QStringLiteral("fw.img");
        plan.blockSize = blockSize;
        return RunFirmwareUpdate(plan, updateTexts(), counters, this->stop);
    }
    // GoogleTest builds a new fixture for each test, so the counts start afresh in each one.
    FirmwareUpdateCounters counters;
};

using RawStreamSim = UpdateSim<2>;
using PacketUpdateSim = UpdateSim<1>;

// Follows a raw stream from file to printer: 16385 bytes at 8192 a block go as 8192, 8192 and 1,
// so both counters must end at 3. The simulator must have been told the same size and name as the
// plan gives.
TEST_F(RawStreamSim, SendsTheHeaderTheChunksAndTheEndMark)
{
    const QString path = makeFile("fw.img", kFileBytes);
    const FirmwareUpdateResult r = run(path);
    EXPECT_EQ(r.outcome, Outcome::Succeeded);
    EXPECT_EQ(r.message, QStringLiteral("Firmware update succeeded.\r\nPlease restart the printer to finish the update."));
    EXPECT_EQ(counters.blocksSent.load(), 3);
    EXPECT_EQ(counters.blockCount.load(), 3);
    // The simulator may still be working through its input when the sender returns; its record is
    // read once it is idle.
    ASSERT_TRUE(printer.waitIdle(2000));
    const auto image = lastImage();
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->procedure, sim::FirmwareProcedure::RawStream);
    EXPECT_EQ(image->name, QByteArray("fw.img"));
    EXPECT_EQ(image->announcedSize, kFileBytes);
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both byte arrays in full on a
    // mismatch.
    EXPECT_TRUE(image->data == contents(path)) << "the received image differs from the file";
    EXPECT_TRUE(image->endMarkSeen);
    // run() opened the port, so a zero here shows that the sender closed it again.
    EXPECT_EQ(PortIsOpen, 0);
}

// One row of the fault table: what goes wrong in the simulated firmware, what goes wrong on the
// link, and the complete message the user must then see.
struct RawFault {
    const char* name;
    sim::FirmwareFaults firmware;
    sim::Faults link;
    const char* message;
};

// GoogleTest finds this by argument-dependent lookup and shows the case name in its output instead
// of the raw bytes of the struct.
void PrintTo(const RawFault& c, std::ostream* os)
{
    *os << c.name;
}

class RawStreamFaults : public RawStreamSim, public ::testing::WithParamInterface<RawFault> {};

// Each fault must end in its own message and leave the port fit for another exchange.
TEST_P(RawStreamFaults, EndInAFailureMessage)
{
    setFirmwareFaults(GetParam().firmware);
    printer.setFaults(GetParam().link);
    // 262144 bytes make 32 blocks, so a connection dropped after 8192 bytes breaks off early with
    // most of the file still unsent.
    const QString path = makeFile("fw.img", 256 * 1024);
    const FirmwareUpdateResult r = run(path);
    EXPECT_EQ(r.outcome, Outcome::Failed);
    EXPECT_EQ(r.message, QString::fromUtf8(GetParam().message));
    // Both kinds of fault are lifted first; otherwise the port check below would run into the same
    // fault and fail for the wrong reason.
    printer.setFaults({});
    setFirmwareFaults({});
    EXPECT_TRUE(portUsable());
}

// Lets a table row change a single field of an otherwise default fault set. A lambda without
// captures converts to the function pointer.
sim::FirmwareFaults rawFault(void (*change)(sim::FirmwareFaults&))
{
    sim::FirmwareFaults f;
    change(f);
    return f;
}
sim::Faults linkFault(void (*change)(sim::Faults&))
{
    sim::Faults f;
    change(f);
    return f;
}

// The error number tells the failures at the header apart: 01 for silence, 02 for a refusal, 03
// for an answer cut to one byte. A connection lost during the data gives the general failure text
// instead. The last argument turns the row name into the test name, so names must be unique and
// hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Printer, RawStreamFaults,
    ::testing::Values(
        RawFault{"refused_start", rawFault([](sim::FirmwareFaults& f) { f.refuseStart = true; }), {}, "The printer does not respond. (ERRNO:02)(2)"},
        RawFault{"silent_printer", {}, linkFault([](sim::Faults& f) { f.silent = true; }), "The printer does not respond. (ERRNO:01)"},
        RawFault{"one_byte_answer", {}, linkFault([](sim::Faults& f) { f.shortReplyBytes = 1; }), "The printer does not respond. (ERRNO:03)"},
        RawFault{"dropped_connection", rawFault([](sim::FirmwareFaults& f) { f.dropAfterBytes = 8192; }), {}, "Firmware update failed.\r\nPlease restart the printer and try again."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RawStreamSim, ASlowReaderStillGetsEveryByteBeforeSuccess)
{
    sim::FirmwareFaults f;
    // 307200 bytes read 4096 at a time take 75 reads with a pause at each, so the printer lags
    // behind a sender that writes at full speed.
    f.readPauseMs = 1;
    f.readChunkBytes = 4096;
    setFirmwareFaults(f);
    const QString path = makeFile("fw.img", 300 * 1024);
    const FirmwareUpdateResult r = run(path);
    EXPECT_EQ(r.outcome, Outcome::Succeeded);
    // Success is reported only once the printer has taken every byte.
    const auto image = lastImage();
    ASSERT_TRUE(image.has_value());
    // There is no waitIdle before this check on purpose: a sender that reported success with bytes
    // still under way would show a smaller size here.
    EXPECT_EQ(image->data.size(), 300 * 1024);
}

// The same 16385 bytes as three packets, each accepted at the first attempt. The success text
// differs from that of the raw stream: here the printer restarts by itself.
TEST_F(PacketUpdateSim, SendsOnePacketPerAcknowledgementAndTheEndMark)
{
    const QString path = makeFile("fw.img", kFileBytes);
    const FirmwareUpdateResult r = run(path);
    EXPECT_EQ(r.outcome, Outcome::Succeeded);
    EXPECT_EQ(r.message, QStringLiteral("Firmware update succeeded.\r\nThe printer restarts to apply the changes."));
    ASSERT_TRUE(printer.waitIdle(2000));
    const auto image = lastImage();
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->procedure, sim::FirmwareProcedure::OtaPackets);
    EXPECT_EQ(image->packetsAccepted, 3);
    EXPECT_EQ(image->packetsRefused, 0);
    EXPECT_TRUE(image->data == contents(path));
    EXPECT_TRUE(image->endMarkSeen);
}

// Packets count from 0, so packet 0 is accepted and packet 1 refused. The refusal is set for one
// time only, which means a repeated packet would have been accepted; one accepted and one refused
// therefore shows that the sender gave up without sending it again.
TEST_F(PacketUpdateSim, ARefusedPacketEndsTheTransferWithoutTheEndMark)
{
    sim::FirmwareFaults f;
    f.refusePacket = 1;
    f.refuseTimes = 1;
    setFirmwareFaults(f);
    const FirmwareUpdateResult r = run(makeFile("fw.img", kFileBytes));
    EXPECT_EQ(r.outcome, Outcome::Failed);
    EXPECT_EQ(r.message, QStringLiteral("Firmware update failed.\r\nPlease restart the printer and try again."));
    ASSERT_TRUE(printer.waitIdle(2000));
    const auto image = lastImage();
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->packetsAccepted, 1);
    EXPECT_EQ(image->packetsRefused, 1);
    EXPECT_FALSE(image->endMarkSeen);
}

// Raises stop when the second of five packets reaches the simulator. That packet is still
// accepted, and the sender must notice the flag before the third.
TEST_F(PacketUpdateSim, AStopSendsNothingMoreAndLeavesThePortUsable)
{
    int packets = 0;
    printer.setObserver([&](const sim::LoggedUnit& u) {
        if (u.unit.verb == "packet" && ++packets == 2)
            stop = true;
    });
    const FirmwareUpdateResult r = run(makeFile("fw.img", 5 * 8192));
    // The observer holds a reference to the local counter, so it is removed before the test goes
    // on.
    printer.setObserver({});
    EXPECT_EQ(r.outcome, Outcome::Stopped);
    EXPECT_TRUE(r.message.isEmpty());
    ASSERT_TRUE(printer.waitIdle(2000));
    EXPECT_EQ(lastImage()->packetsAccepted, 2);
    EXPECT_FALSE(lastImage()->endMarkSeen);
    stop = false;
    EXPECT_TRUE(portUsable());
    // Looked at again after the port was used, to show that the later exchange added no packet to
    // the stopped transfer.
    EXPECT_EQ(lastImage()->packetsAccepted, 2);
}

// ---- DFU ----

using DfuSim = FirmwareSimTest<1>;

// Adds to the fixture a DFU file with a body of a chosen length and the list of do commands the
// printer received.
class DfuCase : public DfuSim {
protected:
    QString file(qsizetype body) { return makeDfuFile("fw.dfu", patternBody(body)); }
    // Collects the first word of each do command in the order of arrival. value(0) gives an empty
    // array when a command has no words, where at(0) would be out of range.
    QList<QByteArray> doWords()
    {
        QList<QByteArray> out;
        for (const sim::LoggedUnit& u : printer.commands())
            if (u.unit.verb == "do")
                out.append(u.unit.words.value(0));
        return out;
    }
};

// A body of 2049 bytes at 1024 a block takes three blocks, the last of 1 byte, hence the single
// maximum of 3. The restart command must come after the dfu command, and it follows a status of 0.
TEST_F(DfuCase, SendsHeadAndBodyAndRestartsAfterStatusZero)
{
    const QString path = file(2049);
    EXPECT_EQ(RunDfuType1(dev, path, texts, op, progress, stop), Outcome::Succeeded) << progress.lastText().toStdString();
    EXPECT_TRUE(progress.lastText().startsWith(core::JoinWords({texts.success(), texts.Space, texts.SentPrefix})));
    EXPECT_EQ(progress.maxima, QList<int>{3});
    ASSERT_TRUE(printer.waitIdle(2000));
    const auto image = lastImage();
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->procedure, sim::FirmwareProcedure::Dfu);
    // The simulator keeps head and body apart; joined, they must give the file back.
    EXPECT_TRUE(image->dfuHead + image->data == contents(path)) << "the received image differs from the file";
    // Compared as an optional, so a status that never arrived fails as well as one that is not
    // zero.
    EXPECT_EQ(image->status, std::optional<std::uint8_t>(0));
    // The extra parentheses keep the macro from splitting the braced list at its comma.
    EXPECT_EQ(doWords(), (QList<QByteArray>{"dfu", "reset_printer"}));
}

// With no body the progress maximum is 0 and no block is sent, yet the run must still read the
// status byte and succeed on it.
TEST_F(DfuCase, AnEmptyBodyLetsTheStatusDecide)
{
    EXPECT_EQ(RunDfuType1(dev, file(0), texts, op, progress, stop), Outcome::Succeeded) << progress.lastText().toStdString();
    EXPECT_EQ(progress.maxima, QList<int>{0});
}

struct DfuFault {
    const char* name;
    sim::FirmwareFaults faults;
    const char* detail;  // expected at the end of the failure text
    bool restarted = false;
};

void PrintTo(const DfuFault& c, std::ostream* os)
{
    *os << c.name;
}

class DfuFaults : public DfuCase, public ::testing::WithParamInterface<DfuFault> {};

// A failed run must not restart the printer, whatever the fault, and must leave the port usable
// once the fault is lifted. The 4000-byte body gives four blocks, so a drop after 1024 bytes comes
// before its end.
TEST_P(DfuFaults, EndInAFailureText)
{
    setFirmwareFaults(GetParam().faults);
    const QString path = file(4000);
    EXPECT_EQ(RunDfuType1(dev, path, texts, op, progress, stop), Outcome::Failed);
    EXPECT_TRUE(progress.lastText().startsWith(texts.failure())) << progress.lastText().toStdString();
    EXPECT_TRUE(progress.lastText().endsWith(QString::fromUtf8(GetParam().detail))) << progress.lastText().toStdString();
    EXPECT_FALSE(doWords().contains("reset_printer"));
    setFirmwareFaults({});
    EXPECT_TRUE(portUsable());
}

sim::FirmwareFaults dfuFault(void (*change)(sim::FirmwareFaults&))
{
    sim::FirmwareFaults f;
    change(f);
    return f;
}

// Status 255 also checks that the byte is treated as unsigned; read as a signed char it would
// appear as -1. A missing status has its own text, so the user can tell silence from a rejection.
INSTANTIATE_TEST_SUITE_P(
    Printer, DfuFaults,
    ::testing::Values(
        DfuFault{"status_one", dfuFault([](sim::FirmwareFaults& f) { f.forcedStatus = 1; }), "The printer rejected the image (status 1)."},
        DfuFault{"status_255", dfuFault([](sim::FirmwareFaults& f) { f.forcedStatus = 255; }), "The printer rejected the image (status 255)."},
        DfuFault{"missing_status_byte", dfuFault([](sim::FirmwareFaults& f) { f.silentStatus = true; }), "The printer did not report whether it accepted the image."},
        DfuFault{"no_answer_to_the_head", dfuFault([](sim::FirmwareFaults& f) { f.refuseStart = true; }), "The printer did not acknowledge the data at byte 0."},
        DfuFault{"dropped_connection", dfuFault([](sim::FirmwareFaults& f) { f.dropAfterBytes = 1024; }), ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DfuCase, AFileShorterThanItsHeadIsRefusedBeforeAnythingIsSent)
{
    const QString path = makeFile("short.dfu", 75);
    EXPECT_EQ(RunDfuType1(dev, path, texts, op, progress, stop), Outcome::Failed);
    EXPECT_EQ(progress.lastText(), texts.failure(texts.FileNoDfuHead));
    // An empty log shows that the file was checked before even the dfu command went out.
    EXPECT_TRUE(printer.log().isEmpty());
}

// The progress callback raises stop at position 10 of 512, so the point of the stop is fixed by
// the block count and not by timing.
TEST_F(DfuCase, AStopDuringTheBodySendsNothingMore)
{
    progress.onPosition = [&](int blocks) {
        if (blocks == 10)
            stop = true;  // the user presses stop after the tenth block
    };
    const QString path = file(512 * 1024);
    EXPECT_EQ(RunDfuType1(dev, path, texts, op, progress, stop), Outcome::Stopped);
    // Everything written before the stop arrives, nothing after it: the printer got exactly the blocks
    // the worker reported as written.
    ASSERT_TRUE(printer.waitIdle(20000));
    // last() must not be called on an empty list, so an empty record ends the test here.
    ASSERT_FALSE(progress.positions.isEmpty());
    const qsizetype written = qsizetype{progress.positions.last()} * 1024;
    // The last reported position is still 10, which gives 10240 bytes: no further block was
    // started after the flag was set.
    EXPECT_EQ(written, 10 * 1024);
    EXPECT_EQ(lastImage()->data.size(), written);
    EXPECT_FALSE(doWords().contains("reset_printer"));
    stop = false;
    EXPECT_TRUE(portUsable());
}

// ---- Environment variables ----

using EnvSim = FirmwareSimTest<1>;

// Sends a built image and compares both parts the printer keeps: the data with the image itself,
// the head with one computed from that same image.
TEST_F(EnvSim, SendsTheImageTheSimulatorChecks)
{
    const QByteArray image = *EnvVarImage::build(EnvVarImage::content({"a=1", "b="}, "7"));
    const EnvVarResult r = SendEnvVarImage(dev, image);
    EXPECT_TRUE(r.succeeded());
    ASSERT_TRUE(printer.waitIdle(2000));
    const auto received = lastImage();
    ASSERT_TRUE(received.has_value());
    EXPECT_TRUE(received->data == image);
    EXPECT_TRUE(received->dfuHead == EnvVarImage::head(image).bytes());
    EXPECT_EQ(received->status, std::optional<std::uint8_t>(0));
}

TEST_F(EnvSim, AnImageWithAWrongCrcIsRejectedWithItsStatus)
{
    QByteArray image = *EnvVarImage::build(QByteArray("a=1"));
    // Flipping the lowest bit changes the first byte whatever its value, so the image no longer
    // fits the checksum it was built with.
    image[0] = static_cast<char>(image[0] ^ 1);
    const EnvVarResult r = SendEnvVarImage(dev, image);
    EXPECT_FALSE(r.succeeded());
    // Step Done with a status of 3 means that the exchange ran to its end and the printer
    // answered; the status alone makes it a failure.
    EXPECT_EQ(r.step, EnvVarResult::Step::Done);
    EXPECT_EQ(r.status, std::optional<std::uint8_t>(3));
}

// Silence after the image ends at step NoStatus, which keeps it apart from a rejection, where the
// step is Done and the status is not zero.
TEST_F(EnvSim, NoStatusByteIsAFailure)
{
    sim::FirmwareFaults f;
    f.silentStatus = true;
    setFirmwareFaults(f);
    const EnvVarResult r = SendEnvVarImage(dev, *EnvVarImage::build(QByteArray("a=1")));
    EXPECT_FALSE(r.succeeded());
    EXPECT_EQ(r.step, EnvVarResult::Step::NoStatus);
}

}  // namespace
