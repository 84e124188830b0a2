// End-to-end quick font-library downloads against the simulator: packets, refusals, rejected and missing acknowledgements.
#include "../printer/sim_link_fixture.h"
#include "../private_folders.h"
#include "../shipped_language.h"

#include "printer/PrinterCMD.h"
#include "printer/mdlDevPrt.h"
#include "printer/mdlPrinterLib_ESC.h"
#include "transfer/font_lib_download.h"
#include "transfer/transfer_state.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

namespace {

// Records the progress events in order.
class RecordingSink : public FontLibProgressSink {
public:
    void showProgressInfo(const QString& text) override { texts.append(text); }
    void setProgressInfoVisible(bool visible) override { infoVisible = visible; }
    void setProgressPosition(int position) override { positions.append(position); }
    void setProgressMax(int maximum) override { maxima.append(maximum); }
    // Sorts by the end of the name: Lines.Add starts a new log line, Lines.Append extends the
    // running text without a break, and anything else is kept as name=value, for example
    // proA.Visible=0.
    void setControlProperty(const QString& name, const QStringList& values) override
    {
        if (name.endsWith(QLatin1String("Lines.Add")))
            logLines.append(values.value(0));
        else if (name.endsWith(QLatin1String("Lines.Append")))
            appended += values.value(0);
        else
            properties.append(name + QLatin1Char('=') + values.value(0));
    }

    QStringList texts;
    QStringList logLines;
    QString appended;
    QStringList properties;
    QList<int> positions;
    QList<int> maxima;
    bool infoVisible = false;
};

// Multiplying by 7 alone would repeat every 256 bytes and make all 4096-byte areas equal. The i /
// 251 term shifts each area by 16 or 17 against the one before, so a lost, doubled or swapped
// packet shows up in the comparison.
QByteArray pattern(int n)
{
    QByteArray b(n, '\0');
    for (int i = 0; i < n; ++i)
        b[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    return b;
}

class FontLibSim : public SimLinkTest {
protected:
    // The order matters: the base class starts the simulator whose port string is used here, and
    // the language is in place before the run's texts are loaded, since the tests compare English
    // messages.
    void SetUp() override
    {
        SimLinkTest::SetUp();
        ASSERT_TRUE(folders.valid());
        english.emplace();
        PortSetting = sim.portString();
        ASSERT_EQ(EscCreatePrinter(QStringLiteral("qM3A")), 0);
        dev.PortName = PortSetting;
        dev.PortTypeId = 4;
        dev.PrinterCreated = 1;
        run.Texts = FontLibRunTexts::load();
    }
    // Undoes SetUp in reverse: the port is closed while the printer handle still exists, and the
    // simulator goes last.
    void TearDown() override
    {
        dev.ClosePort(false);
        EscDestroyPrinter();
        english.reset();
        SimLinkTest::TearDown();
    }

    // The QFile closes and flushes when it goes out of scope, so the file is complete by the time
    // the caller uses the path.
    QString writeFile(const QByteArray& bytes, const char* name = "lib.prtf")
    {
        const QString path = folders.root + QLatin1Char('/') + QLatin1String(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }

    // Writes the bytes to a file and runs the download on the calling thread. The stop callback
    // compares the packets in the simulator's log with stopAfterPackets; the default of -1
    // switches it off.
    FontLibResult send(const QByteArray& bytes)
    {
        run.FileName = writeFile(bytes);
        return run.run(dev, sink, [this] { return stopAfterPackets >= 0 && packetsSeen() >= stopAfterPackets; });
    }

    int packetsSeen() const
    {
        int n = 0;
        for (const sim::LoggedUnit& u : sim.log())
            n += u.unit.verb == "fontlib" ? 1 : 0;
        return n;
    }
    // Copies the receiver's state inside withFontLib, so a test examines a snapshot that no longer
    // changes. Call it again to see later state.
    sim::FontLibReceiver received()
    {
        sim::FontLibReceiver out;
        sim.withFontLib([&](sim::FontLibReceiver& r) { out = r; });
        return out;
    }
    // Replaces the whole fault set, so fields the caller left alone go back to their defaults.
    void setFaults(const sim::FontLibFaults& faults)
    {
        sim.withFontLib([&](sim::FontLibReceiver& r) { r.faults = faults; });
    }

    PrivateFolders folders;
    std::optional<ShippedLanguage> english;
    TDevPrt dev;
    FontLibType1Run run;
    RecordingSink sink;
    int stopAfterPackets = -1;
};

// 100 bytes fit in one packet, which is also the closing one, so exactly one dot is appended.
// Afterwards the progress control is hidden, the port closed and the transfer claim given back.
TEST_F(FontLibSim, aHundredByteFileGoesAsOnePacketAndReportsSuccess)
{
    const QByteArray data = pattern(100);
    EXPECT_EQ(send(data), FontLibResult::Success);
    const sim::FontLibReceiver r = received();
    EXPECT_TRUE(r.complete);
    EXPECT_EQ(r.data, data);
    EXPECT_EQ(r.packetsAccepted, 1);
    EXPECT_TRUE(r.notes.isEmpty()) << r.notes.join('\n').toStdString();
    EXPECT_EQ(sink.texts.last(), QStringLiteral("Download succeeded! "));
    EXPECT_TRUE(sink.logLines.contains(QStringLiteral("The port is open.")));
    EXPECT_TRUE(sink.logLines.contains(QStringLiteral("The printer accepts the font library.")));
    EXPECT_EQ(sink.appended, QStringLiteral("."));
    EXPECT_EQ(sink.properties.last(), QStringLiteral("proA.Visible=0"));
    EXPECT_FALSE(PortIsOpenNow(EscPrinterHandle.load())) << "the run closes the port it opened";
    EXPECT_FALSE(DownTransferRunning());
}

// 8192 / 4096 + 1 = 3 packets, the third without data. The bar runs from 0 to 2, one less than the
// packet count, and must reach its maximum.
TEST_F(FontLibSim, aFileOfTwoAreasEndsWithAnEmptyPacket)
{
    const QByteArray data = pattern(8192);
    EXPECT_EQ(send(data), FontLibResult::Success);
    const sim::FontLibReceiver r = received();
    EXPECT_TRUE(r.complete);
    EXPECT_EQ(r.packetsAccepted, 3);
    EXPECT_EQ(r.data, data);
    EXPECT_EQ(sink.maxima.value(0), 2);
    EXPECT_EQ(sink.positions.last(), 2);
}

// 245765 bytes give 60 + 1 = 61 packets, and 61 / 50 is 1 in whole numbers, so the first position
// after 0 must be 1.
TEST_F(FontLibSim, withMoreThanFiftyPacketsTheBarStartsAtTheCountDividedByFifty)
{
    const QByteArray data = pattern(4096 * 60 + 5);  // 61 packets
    EXPECT_EQ(send(data), FontLibResult::Success);
    EXPECT_EQ(received().data, data);
    ASSERT_GE(sink.positions.size(), 2);
    EXPECT_EQ(sink.positions.at(0), 0);
    EXPECT_EQ(sink.positions.at(1), 61 / 50);
}

// Covers both sides of the limit: after one refusal the second request is granted, after two the
// run ends without a third request.
TEST_F(FontLibSim, oneRefusalIsAskedAgainAndTwoRefusalsEndTheRunWithoutPackets)
{
    {
        sim::FontLibFaults f;
        f.refuseStarts = 1;
        setFaults(f);
    }
    EXPECT_EQ(send(pattern(300)), FontLibResult::Success);
    EXPECT_EQ(received().requests, 2);
    EXPECT_TRUE(sink.logLines.contains(QStringLiteral("The printer is not ready for the font library; asking again...")));

    // Receiver, log and sink start afresh so that the checks below count the second run alone.
    sim.withFontLib([](sim::FontLibReceiver& r) { r.clear(); });
    sim.clearLog();
    {
        sim::FontLibFaults f;
        f.refuseStarts = 2;
        setFaults(f);
    }
    sink = RecordingSink();
    EXPECT_EQ(send(pattern(300)), FontLibResult::Refused);
    EXPECT_EQ(received().requests, 2);
    EXPECT_EQ(packetsSeen(), 0) << "no packet follows two refusals";
    EXPECT_EQ(sink.texts.last(), QStringLiteral("Download failed! Please restart the printer and try again."));
}

// Silence must be told apart from a refusal: the result is NoAnswer, no packet goes out and the
// port is closed.
TEST_F(FontLibSim, noAnswerToTheRequestEndsTheRun)
{
    {
        sim::FontLibFaults f;
        f.silentStarts = 5;
        setFaults(f);
    }
    EXPECT_EQ(send(pattern(300)), FontLibResult::NoAnswer);
    EXPECT_EQ(packetsSeen(), 0);
    EXPECT_FALSE(PortIsOpenNow(EscPrinterHandle.load()));
}

TEST_F(FontLibSim, bytesAfterTheOkAreDroppedAndDoNotSpoilTheFirstAcknowledgement)
{
    {
        sim::FontLibFaults f;
        // The length is given because the third byte is a zero, at which the constructor without a
        // length would stop.
        f.afterOk = QByteArray("\r\n\0", 3);
        setFaults(f);
    }
    const QByteArray data = pattern(5000);
    EXPECT_EQ(send(data), FontLibResult::Success);
    // Left in the input, the three stray bytes would put the first acknowledgement out of step and
    // cause packet 0 to be sent again.
    EXPECT_EQ(received().packetsRefused, 0);
    EXPECT_EQ(received().data, data);
}

// One row: packet 1 gets a bad reply the given number of times, spoilt either in its sum or in its
// status, and the row states the result and how often the packet must have been sent.
struct RejectCase {
    const char* name;
    int times;
    bool bySum;
    FontLibResult result;
    int sendsOfPacket1;
};

void PrintTo(const RejectCase& c, std::ostream* os)
{
    *os << c.name;
}

class FontLibReject : public FontLibSim, public ::testing::WithParamInterface<RejectCase> {};

// 8202 bytes make packets 0, 1 and 2, so one packet follows the rejected one. Three bad replies
// and a good one take four sends and succeed; with four bad replies the fourth send was the last
// and the run ends.
TEST_P(FontLibReject, aRejectedPacketIsSentAgainUpToFourTimes)
{
    const RejectCase& c = GetParam();
    {
        sim::FontLibFaults f;
        f.badAckPacket = 1; f.badAckTimes = c.times; f.badAckBySum = c.bySum;
        setFaults(f);
    }
    const QByteArray data = pattern(4096 * 2 + 10);
    EXPECT_EQ(send(data), c.result);
    const sim::FontLibReceiver r = received();
    EXPECT_EQ(r.sendsOfPacket(1), c.sendsOfPacket1);
    if (c.result == FontLibResult::Success) {
        EXPECT_EQ(r.data, data);
    } else {
        EXPECT_EQ(r.sendsOfPacket(2), 0) << "the packet after one rejected four times is never sent";
        EXPECT_FALSE(r.complete);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FontLibReject,
    ::testing::Values(RejectCase{"status_three_times", 3, false, FontLibResult::Success, 4},
                      RejectCase{"sum_three_times", 3, true, FontLibResult::Success, 4},
                      RejectCase{"status_four_times", 4, false, FontLibResult::PacketRejected, 4},
                      RejectCase{"sum_four_times", 4, true, FontLibResult::PacketRejected, 4}),
    [](const ::testing::TestParamInfo<RejectCase>& info) { return info.param.name; });

// The reply to packet 0 is too long at each attempt. Taking just its first 12 bytes would accept
// it; instead it counts as a rejection, uses up the four sends and keeps packet 1 back.
TEST_F(FontLibSim, aReplyOneByteLongerIsAWrongLengthNeverAnAcceptance)
{
    {
        sim::FontLibFaults f;
        f.longAckPacket = 0;
        setFaults(f);
    }
    EXPECT_EQ(send(pattern(5000)), FontLibResult::PacketRejected);
    EXPECT_EQ(received().sendsOfPacket(0), 4);
    EXPECT_EQ(received().sendsOfPacket(1), 0);
}

TEST_F(FontLibSim, acknowledgementsSplitAcrossReadsAreGathered)
{
    {
        sim::FontLibFaults f;
        // The 12-byte reply comes as 5 bytes, a gap and 7 more. The reader has to keep the first
        // part and join the rest to it; judged alone, either part has the wrong length.
        f.splitAckAt = 5; f.splitGapMs = 80;
        setFaults(f);
    }
    const QByteArray data = pattern(4096 + 7);
    EXPECT_EQ(send(data), FontLibResult::Success);
    EXPECT_EQ(received().data, data);
    EXPECT_EQ(received().packetsRefused, 0);
}

// Packet 0 is acknowledged and packet 1 is not. A missing reply leads to four further reads with a
// log line each, but not to a second send, unlike a reply that is present and bad.
TEST_F(FontLibSim, aSilentPrinterEndsTheRunAfterItsReadsWithAMessage)
{
    {
        sim::FontLibFaults f;
        f.silentFromPacket = 1;
        setFaults(f);
    }
    EXPECT_EQ(send(pattern(4096 * 3)), FontLibResult::ReplyMissing);
    EXPECT_EQ(received().sendsOfPacket(1), 1) << "a missing reply is not answered by sending again";
    EXPECT_EQ(sink.logLines.count(QStringLiteral("No reply from the printer yet; reading again...")), 4);
    EXPECT_EQ(sink.texts.last(), QStringLiteral("Download failed! Please restart the printer and try again."));
    EXPECT_FALSE(PortIsOpenNow(EscPrinterHandle.load()));
}

TEST_F(FontLibSim, aDroppedConnectionEndsTheRunAsAFailure)
{
    {
        sim::FontLibFaults f;
        f.dropAtPacket = 1;
        setFaults(f);
    }
    const FontLibResult r = send(pattern(4096 * 3));
    // Timing decides whether the loss is noticed while writing or while waiting for the reply, so
    // either result is right.
    EXPECT_TRUE(r == FontLibResult::ReplyMissing || r == FontLibResult::WriteFailed) << FontLibResultText(r);
    EXPECT_FALSE(received().complete);
    EXPECT_EQ(sink.texts.last(), QStringLiteral("Download failed! Please restart the printer and try again."));
}

TEST_F(FontLibSim, anEmptyOrMissingFileSendsNothing)
{
    EXPECT_EQ(send(QByteArray()), FontLibResult::FileEmpty);
    EXPECT_EQ(sink.texts.last(), QStringLiteral("The font library file is empty; nothing was sent."));
    // run is called directly here because send() would create the file.
    run.FileName = folders.root + QStringLiteral("/none.prtf");
    EXPECT_EQ(run.run(dev, sink, [] { return false; }), FontLibResult::FileMissing);
    EXPECT_EQ(sink.texts.last(), QStringLiteral("The file does not exist."));
    // Both files were turned down before the port was opened, so the simulator saw no connection.
    EXPECT_EQ(sim.connectionsAccepted(), 0);
}

// 20480 bytes would take six packets. The callback turns true once two are logged, and the third
// must not be sent.
TEST_F(FontLibSim, aStopEndsTheRunAtTheNextPacketAndClosesThePort)
{
    stopAfterPackets = 2;
    EXPECT_EQ(send(pattern(4096 * 5)), FontLibResult::Stopped);
    EXPECT_EQ(packetsSeen(), 2);
    EXPECT_FALSE(PortIsOpenNow(EscPrinterHandle.load()));
    EXPECT_FALSE(DownTransferRunning());
}

TEST_F(FontLibSim, aRunningTransferKeepsTheRunOffThePort)
{
    // The claim has to stay alive until send() returns; it stands for another transfer that
    // already holds the port.
    auto claim = DownTransferClaim::tryClaim("test");
    ASSERT_TRUE(claim);
    EXPECT_EQ(send(pattern(100)), FontLibResult::TransferBusy);
    EXPECT_EQ(sim.connectionsAccepted(), 0);
}

TEST_F(FontLibSim, theWorkerThreadReportsThroughItsSignals)
{
    TDownFontLibType1Thread worker(&dev);
    worker.FileName = writeFile(pattern(100));
    worker.LangTexts = FontLibRunTexts::load();
    QStringList texts;
    // A lambda connected without a context object runs in the thread that emits the signal, so the
    // list is read only after the worker has finished.
    QObject::connect(&worker, &TDownFontLibType1Thread::OnShowProgressInfo, [&](const QString& t) { texts.append(t); });
    QEventLoop loop;
    QObject::connect(&worker, &QThread::finished, &loop, &QEventLoop::quit);
    // Bounds the wait to ten seconds; if the timer ends the loop first, the isFinished check below
    // fails instead of the test hanging.
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    worker.start();
    loop.exec();
    ASSERT_TRUE(worker.isFinished());
    // Delivers whatever the worker still had queued for this thread before the results are
    // checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(worker.result(), FontLibResult::Success);
    ASSERT_FALSE(texts.isEmpty());
    EXPECT_EQ(texts.last(), QStringLiteral("Download succeeded! "));
}

}  // namespace
