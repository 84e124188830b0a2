// The mandated waits of the firmware transfers, recorded against the printer simulator: leaving one out makes its case fail.
#include "firmware_sim_fixture.h"

#include "core/waits.h"
#include "transfer/firmware_dfu.h"
#include "transfer/firmware_formats.h"
#include "transfer/firmware_ota.h"
#include "transfer/firmware_update.h"

#include <functional>
#include <mutex>

using namespace firmware;

namespace {

constexpr qsizetype kImageBytes = 2 * 8192 + 100;  // three packets, the last of 100 bytes

class FirmwareWaits : public FirmwareSimTest<1> {
protected:
    void SetUp() override
    {
        FirmwareSimTest<1>::SetUp();
        core::setWaitRecorder([this](std::uint32_t ms) {
            std::lock_guard<std::mutex> lock(waitsMutex_);
            waitedMs_ += ms;
        });
    }
    void TearDown() override
    {
        core::setWaitRecorder({});
        FirmwareSimTest<1>::TearDown();
    }
    std::uint64_t waitedMs()
    {
        std::lock_guard<std::mutex> lock(waitsMutex_);
        return waitedMs_;
    }

public:
    // The procedures as the cases run them; true when the run succeeded.
    bool rawStream()
    {
        EXPECT_TRUE(EnsurePortOpen());
        return RunFirmwareUpdate(plan(2), {}, counters_, stop).outcome == Outcome::Succeeded;
    }
    bool v20Packets()
    {
        EXPECT_TRUE(EnsurePortOpen());
        return RunFirmwareUpdate(plan(1), {}, counters_, stop).outcome == Outcome::Succeeded;
    }
    bool ota(int mode)
    {
        return RunOtaFirmware(dev, {makeFile("fw.bin", kImageBytes), mode}, texts, op, progress, stop) ==
               Outcome::Succeeded;
    }
    bool packLength()
    {
        QString ignored;
        EXPECT_EQ(dev.OpenPortGetError(ignored, false), 1);
        return GetOtaPackLength(dev, stop) == OtaDefaultPacket;
    }
    bool dfu()
    {
        const QString path = makeDfuFile("fw.dfu", QByteArray(2 * 1024 + 10, '\x5a'));
        return RunDfuType1(dev, path, texts, op, progress, stop) == Outcome::Succeeded;
    }
    bool envBlock() { return SendEnvVarImage(dev, *EnvVarImage::build(QByteArray("a=1"))).succeeded(); }

private:
    FirmwareUpdatePlan plan(int generation)
    {
        FirmwareUpdatePlan p;
        p.generation = generation;
        p.data = contents(makeFile("fw.img", kImageBytes));
        p.printerFileName = QStringLiteral("fw.img");
        return p;
    }

    std::mutex waitsMutex_;
    std::uint64_t waitedMs_ = 0;
    FirmwareUpdateCounters counters_;
};

struct WaitCase {
    const char* name;
    std::function<bool(FirmwareWaits&)> run;
    sim::FirmwareFaults firmware;
    sim::Faults link;
    bool succeeds;
    std::uint64_t waitedMs;  // the sum of the waits the procedure must make on this path
};

void PrintTo(const WaitCase& c, std::ostream* os)
{
    *os << c.name;
}

class FirmwareWaitCases : public FirmwareWaits, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(FirmwareWaitCases, MakeTheirMandatedWaits)
{
    const WaitCase& c = GetParam();
    sim::FirmwareFaults f = c.firmware;
    f.otaImageSize = kImageBytes;
    setFirmwareFaults(f);
    printer.setFaults(c.link);
    EXPECT_EQ(c.run(*this), c.succeeds) << progress.lastText().toStdString();
    EXPECT_EQ(waitedMs(), c.waitedMs);
}

sim::FirmwareFaults fw(void (*change)(sim::FirmwareFaults&))
{
    sim::FirmwareFaults f;
    change(f);
    return f;
}
sim::Faults silentLink()
{
    sim::Faults f;
    f.silent = true;
    return f;
}
sim::Faults splitLink()
{
    sim::Faults f;
    f.splitAt = 4;       // half an acknowledgement first ...
    f.splitGapMs = 150;  // ... the rest after the first read has ended
    return f;
}

INSTANTIATE_TEST_SUITE_P(
    Printer, FirmwareWaitCases,
    ::testing::Values(
        // Firmware update of the main window.
        WaitCase{"raw_stream_one_second_before_the_header_answer_is_read", [](FirmwareWaits& t) { return t.rawStream(); },
                 {}, {}, true, 1000},
        WaitCase{"raw_stream_fifteen_seconds_for_a_silent_header", [](FirmwareWaits& t) { return t.rawStream(); },
                 {}, silentLink(), false, 15 * 1000},
        WaitCase{"v20_packets_no_wait_for_whole_acknowledgements", [](FirmwareWaits& t) { return t.v20Packets(); },
                 {}, {}, true, 0},
        WaitCase{"v20_packets_150_ms_before_the_rest_of_each_split_acknowledgement",
                 [](FirmwareWaits& t) { return t.v20Packets(); }, {}, splitLink(), true, 3 * 150},
        // DFU and environment block: 100 ms after do "dfu", 100 ms after the head, 1000 ms between the
        // status reads.
        WaitCase{"dfu_pauses_around_the_head", [](FirmwareWaits& t) { return t.dfu(); }, {}, {}, true, 200},
        WaitCase{"dfu_a_second_between_the_status_reads",
                 [](FirmwareWaits& t) { return t.dfu(); }, fw([](sim::FirmwareFaults& f) { f.silentStatus = true; }), {},
                 false, 200 + 4 * 1000},
        WaitCase{"env_pauses_around_the_head", [](FirmwareWaits& t) { return t.envBlock(); }, {}, {}, true, 200},
        WaitCase{"env_a_second_between_the_status_reads", [](FirmwareWaits& t) { return t.envBlock(); },
                 fw([](sim::FirmwareFaults& f) { f.silentStatus = true; }), {}, false, 200 + 4 * 1000},
        // OTA: pack_length after 500 ms, the last acknowledgement after 500 + 500 ms.
        WaitCase{"ota_download", [](FirmwareWaits& t) { return t.ota(OtaModeDownload); }, {}, {}, true, 500 + 1000},
        // The notice, two waits of 6 s, pack_length again, 500 ms after the second notice.
        WaitCase{"ota_upgrade_two_six_second_waits_after_the_notice", [](FirmwareWaits& t) { return t.ota(OtaModeUpgrade); },
                 {}, {}, true, 500 + 6000 + 6000 + 500 + 500 + 1000},
        WaitCase{"ota_pack_length_twelve_half_seconds", [](FirmwareWaits& t) { return t.packLength(); }, {}, silentLink(),
                 true, 12 * 500},
        // An ordinary acknowledgement that never comes: 30, 60, 90, 120 and 150 ms after the five reads.
        WaitCase{"ota_growing_pauses_for_a_missing_acknowledgement", [](FirmwareWaits& t) { return t.ota(OtaModeDownload); },
                 fw([](sim::FirmwareFaults& f) { f.lateAnswer = 1; f.lateMs = 3000; }), {}, false,
                 500 + 30 + 60 + 90 + 120 + 150},
        WaitCase{"ota_fifteen_and_a_half_seconds_for_the_last_acknowledgement",
                 [](FirmwareWaits& t) { return t.ota(OtaModeDownload); },
                 fw([](sim::FirmwareFaults& f) { f.lateAnswer = 2; f.lateMs = 3000; }), {}, false, 500 + 500 + 30 * 500}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
