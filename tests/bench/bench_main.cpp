// Benchmark: the program's own code against the printer simulator on loopback, elapsed time against the floor of mandated waits.
//
// Each action runs with the real waits and the link's real time limits. The floor of an action is the sum
// of the waits it asked the one wait function for (core::waitMs, recorded unscaled) plus, for the start-up,
// the 500 ms timer of the deferred connection. Prints one line per action and run, then the medians.
// Not a test: CTest does not run it (scripts/bench does).
#include "../null_firmware_progress.h"
#include "../private_folders.h"

#include "core/dialog_service.h"
#include "core/mdlGlobal.h"
#include "core/mdlStartUp.h"
#include "core/text_provider.h"
#include "core/waits.h"
#include "mainwindow/frm_SetTool.h"
#include "mainwindow/main_window_hooks.h"
#include "platform/ini_file.h"
#include "platform/printer_link.h"
#include "printer/PrinterCMD.h"
#include "printer/mdlConstVar.h"
#include "printer/mdlPrinterLib_ESC.h"
#include "printer/mdlZumoVar.h"
#include "printer_sim.h"
#include "core/checksums.h"
#include "printer/mdlDevPrt.h"
#include "transfer/file_download.h"
#include "transfer/firmware_dfu.h"
#include "transfer/firmware_formats.h"
#include "transfer/firmware_ota.h"
#include "transfer/firmware_update.h"
#include "transfer/transfer_state.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace
{

// Milliseconds of the deferred start-up connection's timer (started when the window is built).
constexpr std::int64_t kDeferredStartMs = 500;
constexpr qint64 kActionLimitMs = 120000;

std::atomic<std::int64_t> g_waitedMs{0};

struct Figure {
    QString action;
    std::int64_t elapsedMs = 0;
    std::int64_t floorMs = 0;
    bool ok = true;
    double ratio() const { return floorMs > 0 ? double(elapsedMs) / double(floorMs) : 0.0; }
};

void runEventsWhile(const std::function<bool()>& busy)
{
    // A short tick wakes the loop to look again; between ticks it sleeps in the event loop, so the bench
    // itself takes no processor time from the action it measures.
    QTimer tick;
    tick.start(2);
    QElapsedTimer t;
    t.start();
    while (busy() && t.elapsed() < kActionLimitMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

void installWindowHooks()
{
    core::StartUpHooks& hooks = core::startUpHooks();
    hooks = core::StartUpHooks{};
    hooks.createConstVar = [] { CreateConstVar(); };
    hooks.freeConstVar = [] { FreeConstVar(); };
    hooks.createZumoVar = [] { CreateZumoVar(); };
    hooks.freeZumoVar = [] { FreeZumoVar(); };
    InstallMainWindowHooks(hooks);
}

// The program's folders with the shipped resources, and a remembered choice of `model` on the simulator.
class Program
{
public:
    Program(const QString& sourceDir, const QString& model, const QString& port) : model_(model), port_(port)
    {
        const QDir resources(sourceDir + QStringLiteral("/resources"));
        for (const QString& name : resources.entryList({QStringLiteral("*.ini")}, QDir::Files))
            QFile::copy(resources.filePath(name), folders_.exe + name);
        // A first run leaves the options file; then the choice the user made in the window is put there: the
        // model last selected and its network port on the simulator, as the README's quick start does.
        installWindowHooks();
        core::RunStartUp({QStringLiteral("-EN")});
        QString file;
        QString section;
        QString key;
        if (ZumoVar != nullptr) {
            file = ZumoVar->SysPmFile;
            section = ZumoVar->SysPmSection;
            key = ZumoVar->LastSelPrtNameKey;
        }
        (void)core::RunShutDown();
        platform::IniFile ini(file);
        const QString ports = QStringLiteral("SysPm_LastPrtPort");
        (void)ini.writeString(section, key, model);
        (void)ini.writeString(ports, model + QStringLiteral("_LastPrt"), model);
        (void)ini.writeString(ports, model + QStringLiteral("_LastPortTypeId"), QStringLiteral("4"));
        (void)ini.writeString(ports, model + QStringLiteral("_LastPrtPort"), port);
    }

    bool valid() const { return folders_.valid(); }

    // Start-up to the end of the deferred connection.
    Figure startUp()
    {
        Figure f{QStringLiteral("start-up"), 0, 0, true};
        installWindowHooks();
        g_waitedMs = 0;
        if (qEnvironmentVariableIsSet("PU_BENCH_TRACE_WAITS"))
            qInfo("start-up begins");
        QElapsedTimer t;
        t.start();
        core::RunStartUp({QStringLiteral("-EN")});
        f.ok = !frmSetTool.isNull() && frmSetTool->selectedModelText() == model_;
        if (!f.ok)
            std::fprintf(stderr, "selected model: %s, expected %s\n",
                         frmSetTool.isNull() ? "(no window)" : qPrintable(frmSetTool->selectedModelText()),
                         qPrintable(model_));
        runEventsWhile([] { return !frmSetTool.isNull() && frmSetTool->StartUpTimer && frmSetTool->StartUpTimer->isActive(); });
        f.elapsedMs = t.elapsed();
        f.floorMs = g_waitedMs.load() + kDeferredStartMs;
        return f;
    }

    // Reading all settings from the read button, with the window started (startUp() first).
    Figure readAll()
    {
        Figure f{QStringLiteral("read all settings"), 0, 0, false};
        if (frmSetTool.isNull())
            return f;
        TfrmSetTool* window = frmSetTool.data();
        g_waitedMs = 0;
        QElapsedTimer t;
        t.start();
        window->btnGetClick();
        runEventsWhile([window] { return window->IsReading(); });
        f.elapsedMs = t.elapsed();
        f.floorMs = g_waitedMs.load();
        f.ok = !window->IsReading();
        return f;
    }

    // A visit to the files or fonts page by its tool-bar button, with the window started (startUp() first):
    // from the click until the page shows and the busy panel is gone.
    Figure pageVisit(const char* button)
    {
        Figure f{QStringLiteral("visit %1").arg(QLatin1String(button)), 0, 0, false};
        if (frmSetTool.isNull())
            return f;
        TfrmSetTool* window = frmSetTool.data();
        auto* tool = window->control<QToolButton>(QLatin1String(button));
        if (tool == nullptr)
            return f;
        g_waitedMs = 0;
        QElapsedTimer t;
        t.start();
        tool->click();
        runEventsWhile([window] {
            const QWidget* busy = window->control(QStringLiteral("pnlWaiting"));
            return busy != nullptr && busy->isVisible();
        });
        f.elapsedMs = t.elapsed();
        f.floorMs = g_waitedMs.load();
        f.ok = true;
        return f;
    }

    // Reading all settings from a printer that stalls after its first answers, cancelled while a reply is
    // awaited: elapsed from the Cancel to the end of the read, against the 1 s the Cancel is given.
    Figure cancelStalledRead(sim::PrinterSimulator& printer)
    {
        Figure f{QStringLiteral("cancel a stalled read"), 0, 1000, false};
        if (frmSetTool.isNull())
            return f;
        TfrmSetTool* window = frmSetTool.data();
        window->btnGetClick();
        const int before = int(printer.commands().size());
        const bool reached = printer.waitForCommands(before + 3, 10000);
        sim::Faults stalled;
        stalled.silent = true;
        printer.setFaults(stalled);
        const int stalledAt = int(printer.commands().size());
        const bool stalledNow = reached && printer.waitForCommands(stalledAt + 1, 10000);
        // Well inside the wait for the reply that does not come.
        QElapsedTimer pause;
        pause.start();
        runEventsWhile([&pause] { return pause.elapsed() < 300; });
        QElapsedTimer t;
        t.start();
        window->CancelReading();
        runEventsWhile([window] { return window->IsReading(); });
        f.elapsedMs = t.elapsed();
        printer.setFaults({});
        f.ok = stalledNow && !window->IsReading();
        return f;
    }

    void shutDown()
    {
        if (!frmSetTool.isNull())
            frmSetTool->StopReading();
        (void)core::RunShutDown();
        core::startUpHooks() = core::StartUpHooks{};
    }

private:
    PrivateFolders folders_;
    QString model_;
    QString port_;
};

// A download of `bytes` bytes as a template file, from the start to the last acknowledgement.
Figure download(const QString& folder, const QString& port, int generation, int bytes)
{
    Figure f{QStringLiteral("download %1 KiB").arg(bytes / 1024), 0, 0, false};
    const QString path = folder + QStringLiteral("/bench.prn");
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return f;
        QByteArray data(bytes, '\0');
        for (int i = 0; i < bytes; ++i)
            data[i] = static_cast<char>((i * 37 + 11) & 0xFF);
        file.write(data);
    }
    ResetGlobals();
    ResetDownTransferState();
    core::setLangTextProvider([](const QString& key) { return key; });
    EscCreatePrinter(QStringLiteral("YD912"));
    PortSetting = port;
    ProtocolGeneration = generation;
    FileDownloadRequest request;
    request.type = DownloadType::Labels;
    request.chosenPath = path;
    request.commandSet = QStringLiteral("ZPL");
    request.baseModel = QStringLiteral("YD912");
    FileDownloadHooks hooks;
    hooks.queryCapacity = [](int) { return CapacityReading{}; };  // the size check is not what is measured
    g_waitedMs = 0;
    QElapsedTimer t;
    t.start();
    {
        FileDownloadSession session(hooks);
        if (session.start(request) == DownloadResult::Ok) {
            for (int guard = 0; session.running() && guard < 1000000; ++guard)
                (void)session.step();
        }
        f.ok = session.result() == DownloadResult::Ok;
        f.elapsedMs = t.elapsed();
        f.floorMs = g_waitedMs.load();
    }
    ClosePortQuiet();
    EscDestroyPrinter();
    core::setLangTextProvider({});
    ResetDownTransferState();
    return f;
}

// ---- Failure paths of the firmware transfers: elapsed against the time the procedure gives ----------

// Each failure path against its own simulated printer, from the first byte sent to the end of the run.
// The floor is the time the procedure gives that failure:
//   firmware update, silent header:       15 reads, each after 1000 ms                 15.0 s
//   DFU, no status byte:                  100 + 100 ms around the head, 5 s of status    5.2 s
//   environment block, no status byte:    the same                                       5.2 s
//   OTA, silent last acknowledgement:     pack_length 500 ms, then 500 ms + 30 x 500 ms 16.0 s
//   OTA, no pack_length reply:            12 reads, each after 500 ms                    6.0 s
std::vector<Figure> firmwareFailures(const QString& folder)
{
    std::vector<Figure> figures;
    const QByteArray image(8192 + 100, '\x5a');  // two OTA packets: the second is the last
    const QString rawPath = folder + QStringLiteral("/fw.img");
    const QString dfuPath = folder + QStringLiteral("/fw.dfu");
    {
        QFile raw(rawPath);
        QFile dfu(dfuPath);
        if (!raw.open(QIODevice::WriteOnly | QIODevice::Truncate) || !dfu.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return figures;
        raw.write(image);
        firmware::DfuHead head;
        head.crc = StdCrc32(0, image);
        head.length = static_cast<std::uint32_t>(image.size());
        head.type = 1;
        dfu.write(head.bytes() + image);
    }
    std::atomic<bool> stop{false};
    NullProgress progress;
    const firmware::FirmwareTexts texts;
    const firmware::FirmwareOpInfo op;

    struct Path {
        const char* action;
        std::int64_t partMs;
        std::function<void(sim::PrinterSimulator&)> arrange;
        std::function<bool(TDevPrt&)> run;  // true when it failed, as it must
    };
    const auto silentLink = [](sim::PrinterSimulator& printer) {
        sim::Faults f;
        f.silent = true;
        printer.setFaults(f);
    };
    const auto firmwareFaults = [](sim::FirmwareFaults f) {
        return [f](sim::PrinterSimulator& printer) { printer.withFirmware([&](sim::FirmwareReceiver& r) { r.faults = f; }); };
    };
    sim::FirmwareFaults noStatus;
    noStatus.silentStatus = true;
    sim::FirmwareFaults noLastAck;
    noLastAck.otaImageSize = image.size();
    noLastAck.lateAnswer = 1;
    noLastAck.lateMs = -1;
    const Path paths[] = {
        {"fw silent header", 15000, silentLink,
         [&](TDevPrt&) {
             EnsurePortOpen();
             firmware::FirmwareUpdatePlan plan{.generation = 2, .data = image, .printerFileName = QStringLiteral("fw.img")};
             firmware::FirmwareUpdateCounters counters;
             return firmware::RunFirmwareUpdate(plan, {}, counters, stop).outcome == firmware::Outcome::Failed;
         }},
        {"DFU no status", 5200, firmwareFaults(noStatus),
         [&](TDevPrt& dev) {
             return firmware::RunDfuType1(dev, dfuPath, texts, op, progress, stop) == firmware::Outcome::Failed;
         }},
        {"env block no status", 5200, firmwareFaults(noStatus),
         [&](TDevPrt& dev) {
             const auto r = firmware::SendEnvVarImage(dev, *firmware::EnvVarImage::build(QByteArray("a=1")));
             return r.step == firmware::EnvVarResult::Step::NoStatus;
         }},
        {"OTA silent last ack", 16000, firmwareFaults(noLastAck),
         [&](TDevPrt& dev) {
             return firmware::RunOtaFirmware(dev, {rawPath, firmware::OtaModeDownload}, texts, op, progress, stop) ==
                    firmware::Outcome::Failed;
         }},
        {"OTA no pack_length", 6000, silentLink,
         [&](TDevPrt& dev) {
             QString ignored;
             return dev.OpenPortGetError(ignored, false) == 1 &&
                    firmware::GetOtaPackLength(dev, stop) == firmware::OtaDefaultPacket;
         }},
    };
    for (const Path& path : paths) {
        sim::PrinterSimulator printer(QStringLiteral("qM5C"), 1);
        if (!printer.start(0))
            return figures;
        ResetGlobals();
        PortSetting = printer.portString();
        EscCreatePrinter(QStringLiteral("YD912"));
        Figure f{QLatin1String(path.action), 0, path.partMs, false};
        {
            TDevPrt dev;
            dev.PortName = PortSetting;
            dev.PortTypeId = 4;
            dev.PrinterCreated = 1;
            path.arrange(printer);
            QElapsedTimer t;
            t.start();
            f.ok = path.run(dev);
            f.elapsedMs = t.elapsed();
            QString ignored;
            dev.ClosePortGetError(ignored, false);
        }
        ClosePortQuiet();
        EscDestroyPrinter();
        printer.stop();
        figures.push_back(f);
    }
    return figures;
}

std::int64_t median(std::vector<std::int64_t> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void print(const QString& label, const Figure& f)
{
    std::printf("%-34s %-22s elapsed %7.3f s  floor %7.3f s  ratio %5.2f%s\n", qPrintable(label),
                qPrintable(f.action), double(f.elapsedMs) / 1000.0, double(f.floorMs) / 1000.0, f.ratio(),
                f.ok ? "" : "  (FAILED)");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("PU_LINK_LOOPBACK_ONLY", "1");  // the simulator only: nothing beyond this machine
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    int runs = 3;
    int downloadKiB = 200;
    QString sourceDir = QStringLiteral(PU_SOURCE_DIR);
    QString only;  // when set: only the printers whose label holds it, and no transfers or failure paths
    for (int i = 0; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--runs"))
            runs = std::max(1, args[i + 1].toInt());
        else if (args[i] == QLatin1String("--download-kib"))
            downloadKiB = std::max(1, args[i + 1].toInt());
        else if (args[i] == QLatin1String("--source"))
            sourceDir = args[i + 1];
        else if (args[i] == QLatin1String("--only"))
            only = args[i + 1];
    }
    core::setWaitScale(1.0);
    const bool traceWaits = qEnvironmentVariableIsSet("PU_BENCH_TRACE_WAITS");
    core::setWaitRecorder([traceWaits](std::uint32_t ms) {
        g_waitedMs += ms;
        if (traceWaits)
            qInfo("wait %u ms", ms);
    });
    core::RecordingDialogService boxes;  // a box never stops the run
    core::setDialogService(&boxes);

    struct Printer {
        const char* label;
        const char* model;
        int generation;
    };
    const Printer printers[] = {{"V20 (qM5C, numbered parameters)", "qM5C", 1},
                                {"V10 (qM5C, named parameters)", "qM5C", 2},
                                {"V10 (qR5Y, numbered keys for settings)", "qR5Y", 2}};
    std::vector<std::pair<QString, std::vector<Figure>>> all;
    auto collect = [&](const QString& label, const Figure& f) {
        print(label, f);
        for (auto& [name, figures] : all) {
            if (name == label + QLatin1Char('|') + f.action) {
                figures.push_back(f);
                return;
            }
        }
        all.push_back({label + QLatin1Char('|') + f.action, {f}});
    };

    for (const Printer& p : printers) {
        if (!only.isEmpty() && !QLatin1String(p.label).contains(only))
            continue;
        sim::PrinterSimulator simulator(QLatin1String(p.model), p.generation);
        if (!simulator.start(0)) {
            std::fprintf(stderr, "cannot start the simulator\n");
            return 1;
        }
        Program program(sourceDir, QLatin1String(p.model), simulator.portString());
        if (!program.valid())
            return 1;
        for (int r = 0; r < runs; ++r) {
            collect(QLatin1String(p.label), program.startUp());
            collect(QLatin1String(p.label), program.readAll());
            for (const char* page : {"btnT_Files", "btnT_Fonts"})
                collect(QLatin1String(p.label), program.pageVisit(page));
            // Last of all: the stalled printer it leaves behind must not weigh on the next run's figures.
            if (r == runs - 1)
                collect(QLatin1String(p.label), program.cancelStalledRead(simulator));
            program.shutDown();
            simulator.waitIdle(5000);
        }
        simulator.stop();
    }
    if (only.isEmpty()) {
        QTemporaryDir folder;
        const Printer transfers[] = {{"V10 blocks", "YD912", 2}, {"V20 packets", "YD912", 1}};
        for (const Printer& p : transfers) {
            sim::PrinterSimulator simulator(QLatin1String(p.model), p.generation);
            if (!simulator.start(0))
                return 1;
            for (int r = 0; r < std::max(1, runs / 3); ++r)
                collect(QLatin1String(p.label), download(folder.path(), simulator.portString(), p.generation,
                                                         downloadKiB * 1024));
            simulator.stop();
        }
    }

    if (only.isEmpty()) {
        QTemporaryDir folder;
        for (int r = 0; r < std::max(1, runs / 3); ++r) {
            for (const Figure& f : firmwareFailures(folder.path()))
                collect(QStringLiteral("failure (floor: time given)"), f);
        }
    }

    std::printf("\nmedians\n");
    bool allOk = true;
    for (const auto& [name, figures] : all) {
        std::vector<std::int64_t> elapsed;
        std::vector<std::int64_t> floors;
        bool ok = true;
        for (const Figure& f : figures) {
            elapsed.push_back(f.elapsedMs);
            floors.push_back(f.floorMs);
            ok = ok && f.ok;
        }
        allOk = allOk && ok;
        Figure m{name.section(QLatin1Char('|'), 1), median(elapsed), median(floors), ok};
        print(name.section(QLatin1Char('|'), 0, 0), m);
    }
    core::setWaitRecorder({});
    core::setDialogService(nullptr);
    return allOk ? 0 : 2;
}
