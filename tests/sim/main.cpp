// printer-sim: runs the printer simulator on a TCP port as one model and prints every unit it receives.
#include "printer_sim.h"
#include "sim_models.h"

#include <QString>
#include <QStringList>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

namespace {

// Written by the signal handler and read by the wait loop in main, so it must be atomic.
std::atomic<bool> g_quit{false};

// Only sets the flag, since locking, printing or joining threads is not allowed in a signal
// handler; main does the shutdown.
void onSignal(int) { g_quit = true; }

}  // namespace

int main(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const QString program = QString::fromLocal8Bit(argv[0]);
    const sim::SimOptionsResult parsed = sim::parseSimCommandLine(arguments);
    // Exit codes: 2 for a rejected command line, 0 for help, 1 when the port cannot be opened.
    if (!parsed.options) {
        std::fprintf(stderr, "printer-sim: %s\n\n%s", parsed.error.toLocal8Bit().constData(),
                     sim::simUsage(program).toLocal8Bit().constData());
        return 2;
    }
    const sim::SimOptions& options = *parsed.options;
    if (options.help) {
        std::printf("%s", sim::simUsage(program).toLocal8Bit().constData());
        return 0;
    }

    sim::PrinterSimulator printer(options.model, options.generation);
    std::mutex outputLock;
    // Installed before start() so that units from the first connection are printed too.
    printer.setObserver([&](const sim::LoggedUnit& unit) {
        std::lock_guard<std::mutex> lock(outputLock);
        std::printf("%s\n", sim::describe(unit).toLocal8Bit().constData());
        // Without the flush, output sent to a pipe or file would sit in the buffer.
        std::fflush(stdout);
    });
    if (!printer.start(static_cast<std::uint16_t>(options.port))) {
        std::fprintf(stderr, "printer-sim: cannot listen on 127.0.0.1:%ld: %s\n", options.port, std::strerror(errno));
        return 1;
    }
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    {
        // The observer may already be printing once start() has succeeded, so the banner takes the
        // same lock.
        std::lock_guard<std::mutex> lock(outputLock);
        std::printf("printer-sim: model %s: %s; port string %s (Ctrl+C ends)\n",
                    options.model.toLocal8Bit().constData(),
                    sim::modelDescription(options.model, options.generation).toLocal8Bit().constData(),
                    printer.portString().toLocal8Bit().constData());
        std::fflush(stdout);
    }
    // A signal is noticed after at most about 100 ms.
    while (!g_quit)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // Locals are destroyed in reverse order, outputLock before printer, so stop while the lock the
    // observer uses still exists.
    printer.stop();
    return 0;
}
