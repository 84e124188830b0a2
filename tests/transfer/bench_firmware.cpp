// Benchmark of the firmware transfers: a 1 MiB image over loopback TCP against the printer simulator, elapsed time against the mandated waits plus the link's own time, and peak memory.
//
// Run: build/tests/transfer/bench_firmware [size in KiB, default 1024]
// For each procedure it prints elapsed, the floor (the mandated waits of that procedure plus the bytes
// divided by the loopback rate measured first) and their ratio; then the process's peak resident memory
// against the file size + 30 MB (the simulator in the same process keeps its own copy of every image).
#include "../null_firmware_progress.h"
#include "printer_sim.h"

#include "core/checksums.h"
#include "core/waits.h"
#include "printer/PrinterCMD.h"
#include "printer/mdlDevPrt.h"
#include "printer/mdlPrinterLib_ESC.h"
#include "core/mdlGlobal.h"
#include "transfer/firmware_dfu.h"
#include "transfer/firmware_formats.h"
#include "transfer/firmware_ota.h"
#include "transfer/firmware_update.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <thread>

namespace {

// The link's own time for a write pattern: `bytes` sent in writes of `chunk` bytes to a plain loopback
// peer that reads in 4096-byte pieces, as the simulator does; with `acked`, the peer answers each write
// with 8 bytes and the sender waits for them (one round trip per packet). Milliseconds.
double linkMs(qsizetype bytes, qsizetype chunk, bool acked)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(listener, 1);
    socklen_t len = sizeof addr;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
    std::thread reader([listener, bytes, chunk, acked] {
        const int fd = ::accept(listener, nullptr, nullptr);
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        char buffer[4096];
        qsizetype got = 0;
        qsizetype unit = 0;
        while (got < bytes) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            got += n;
            unit += n;
            if (acked && (unit >= chunk || got >= bytes)) {
                unit = 0;
                ::send(fd, "\x1b\x1c&\0\0\0\0\0", 8, 0);
            }
        }
        ::close(fd);
    });
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    const QByteArray data(chunk, 'x');
    QElapsedTimer t;
    t.start();
    for (qsizetype sent = 0; sent < bytes;) {
        const qsizetype n = std::min<qsizetype>(chunk, bytes - sent);
        for (qsizetype done = 0; done < n;)
            done += ::send(fd, data.constData() + done, static_cast<size_t>(n - done), 0);
        sent += n;
        if (acked) {
            char ack[8];
            for (int got = 0; got < 8;)
                got += static_cast<int>(::recv(fd, ack + got, static_cast<size_t>(8 - got), 0));
        }
    }
    ::shutdown(fd, SHUT_WR);
    reader.join();
    const double ms = static_cast<double>(t.nsecsElapsed()) / 1e6;
    ::close(fd);
    ::close(listener);
    return ms;
}

long peakKiB()
{
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

void report(const char* name, qint64 elapsedMs, double waitsMs, double link, bool ok)
{
    const double floorMs = waitsMs + link;
    std::printf("%-28s %s elapsed %7lld ms  floor %7.1f ms (waits %6.0f ms + link %6.1f ms)  ratio %.3f\n", name,
                ok ? "ok    " : "FAILED", static_cast<long long>(elapsedMs), floorMs, waitsMs, floorMs - waitsMs,
                static_cast<double>(elapsedMs) / floorMs);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const qsizetype size = (argc > 1 ? QByteArray(argv[1]).toLongLong() : 1024) * 1024;
    QTemporaryDir dir;
    QByteArray image(size, '\0');
    for (qsizetype i = 0; i < size; ++i)
        image[i] = static_cast<char>((i * 2654435761u) >> 24);
    const QString rawPath = dir.filePath(QStringLiteral("fw.img"));
    {
        QFile f(rawPath);
        f.open(QIODevice::WriteOnly);
        f.write(image);
    }
    firmware::DfuHead head;
    head.crc = StdCrc32(0, image);
    head.length = static_cast<std::uint32_t>(size);
    head.type = 1;
    const QString dfuPath = dir.filePath(QStringLiteral("fw.dfu"));
    {
        QFile f(dfuPath);
        f.open(QIODevice::WriteOnly);
        f.write(head.bytes() + image);
    }
    const long baseKiB = peakKiB();
    std::printf("image %lld bytes; the floor is the mandated waits plus the same writes to a plain loopback peer\n",
                static_cast<long long>(size));
    core::setWaitScale(1.0);
    std::atomic<bool> stop{false};
    NullProgress progress;
    firmware::FirmwareTexts texts;
    firmware::FirmwareOpInfo op;

    for (int generation : {1, 2}) {
        sim::PrinterSimulator printer(QStringLiteral("qM5C"), generation);
        printer.start(0);
        PortSetting = printer.portString();
        EscCreatePrinter(QStringLiteral("YD912"));
        TDevPrt dev;
        dev.PortName = PortSetting;
        dev.PrinterCreated = 1;
        QElapsedTimer t;

        if (generation == 2) {
            // V10 raw stream: the handshake's one mandated wait of 1000 ms.
            t.start();
            EnsurePortOpen();
            firmware::FirmwareUpdatePlan plan{.generation = 2, .data = image, .printerFileName = QStringLiteral("fw.img")};
            firmware::FirmwareUpdateCounters counters;
            const auto r = firmware::RunFirmwareUpdate(plan, {}, counters, stop);
            report("main window V10 stream", t.elapsed(), 1000, linkMs(size, 8192, false), r.outcome == firmware::Outcome::Succeeded);
        } else {
            t.start();
            EnsurePortOpen();
            firmware::FirmwareUpdatePlan plan{.generation = 1, .data = image, .printerFileName = QStringLiteral("fw.img")};
            firmware::FirmwareUpdateCounters counters;
            const auto r = firmware::RunFirmwareUpdate(plan, {}, counters, stop);
            report("main window V20 packets", t.elapsed(), 0, linkMs(size, 8192 + 29, true), r.outcome == firmware::Outcome::Succeeded);
            printer.waitIdle(5000);

            sim::FirmwareFaults f;
            f.otaImageSize = size;
            printer.withFirmware([&](sim::FirmwareReceiver& rcv) { rcv.faults = f; });
            t.restart();
            // OTA download: "pack_length" read after 500 ms, the last acknowledgement after 500 + 500 ms.
            const auto o = firmware::RunOtaFirmware(dev, {rawPath, firmware::OtaModeDownload}, texts, op, progress, stop);
            report("OTA download (mode 1)", t.elapsed(), 1500, linkMs(size, 8192 + 29, true), o == firmware::Outcome::Succeeded);
            printer.waitIdle(5000);

            t.restart();
            // DFU: 100 ms after do "dfu" and 100 ms after the head.
            const auto d = firmware::RunDfuType1(dev, dfuPath, texts, op, progress, stop);
            report("DFU type 1", t.elapsed(), 200, linkMs(size, 1024, false), d == firmware::Outcome::Succeeded);
            printer.waitIdle(5000);
        }
        EscDestroyPrinter();
        printer.stop();
    }
    const long peak = peakKiB();
    std::printf("peak resident memory %ld KiB (%ld KiB at the start); limit file + 30 MB = %lld KiB above the start\n", peak,
                baseKiB, static_cast<long long>(size / 1024 + 30 * 1024));
    return 0;
}
