// Benchmark: a 1 MiB font library over TCP against the simulator, elapsed time against the mandated waits.
#include "printer_sim.h"

#include "core/mdlGlobal.h"
#include "core/waits.h"
#include "printer/mdlDevPrt.h"
#include "printer/mdlPrinterLib_ESC.h"
#include "transfer/font_lib_download.h"
#include "transfer/font_lib_packet.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Times one font library download to the simulator and compares it with the waits the protocol
// demands. main writes a patterned file, points the global port and a device at the simulator,
// runs FontLibType1Run with this silent sink, and then asks the receiver what arrived. The exit
// code is 0 for a complete transfer, 1 for a failed one and 2 when the setup fails.
class NullSink : public FontLibProgressSink {
public:
    void showProgressInfo(const QString&) override {}
    void setProgressInfoVisible(bool) override {}
    void setProgressPosition(int) override {}
    void setProgressMax(int) override {}
    void setControlProperty(const QString&, const QStringList&) override {}
};

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The argument is a size in bytes; without it 1 << 20 = 1048576 bytes are sent.
    const qint64 size = argc > 1 ? QByteArray(argv[1]).toLongLong() : (1 << 20);
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/lib.prtf");
    {
        // The block closes the file, so its data is written out before the run opens it by path.
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return 2;
        QByteArray data(static_cast<int>(size), '\0');
        for (qint64 i = 0; i < size; ++i)
            data[i] = static_cast<char>((i * 13) & 0xFF);
        f.write(data);
    }
    sim::PrinterSimulator printer(QStringLiteral("qM3A"), 2);
    if (!printer.start(0))
        return 2;
    PortSetting = printer.portString();
    if (EscCreatePrinter(QStringLiteral("qM3A")) != 0)
        return 2;
    TDevPrt dev;
    dev.PortName = PortSetting;
    dev.PortTypeId = 4;
    dev.PrinterCreated = 1;

    FontLibType1Run run;
    run.FileName = path;
    NullSink sink;
    QElapsedTimer clock;
    clock.start();
    // The callback keeps answering false, so the run is never asked to stop.
    const FontLibResult result = run.run(dev, sink, [] { return false; });
    const double elapsedMs = static_cast<double>(clock.elapsed());
    bool complete = false;
    // The sender's result alone is not enough: the receiver must also have finished and hold
    // exactly size bytes. The contents are not compared.
    printer.withFontLib([&](sim::FontLibReceiver& r) { complete = r.complete && r.data.size() == size; });
    EscDestroyPrinter();
    printer.stop();

    // The mandated waits: 500 ms after the request, then WriteSleepMs after each packet's write.
    const qint64 packets = FontLibPacket::packetCount(size);
    // A ratio of 1.0 would mean that no time was spent beyond these waits; link and processing
    // time push it higher.
    const double floorMs = FontLibType1Run::RequestReplyWaitMs + double(packets) * run.WriteSleepMs;
    std::printf("font library %lld bytes, %lld packets: %s, received whole: %s\n", static_cast<long long>(size),
                static_cast<long long>(packets), FontLibResultText(result), complete ? "yes" : "no");
    std::printf("elapsed %.0f ms, floor %.0f ms, elapsed / floor = %.3f\n", elapsedMs, floorMs, elapsedMs / floorMs);
    return result == FontLibResult::Success && complete ? 0 : 1;
}
