// printer-sim: runs the printer simulator on a TCP port and prints every unit it receives.
#include "printer_sim.h"

#include <QString>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

namespace {

std::atomic<bool> g_quit{false};

void onSignal(int) { g_quit = true; }

int usage(const char* program)
{
    std::fprintf(stderr, "usage: %s [--port N] [--model NAME] [--generation 1|2]\n"
                         "  --port        TCP port on 127.0.0.1 (default 9100; 0 picks a free one)\n"
                         "  --model       simulated model name (default YD912)\n"
                         "  --generation  1 = V20 (numbered parameters), 2 = V10 (named parameters); default 2\n",
                 program);
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    long port = 9100;
    QString model = QStringLiteral("YD912");
    int generation = 2;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
            usage(argv[0]);
            return 0;
        }
        if (value == nullptr)
            return usage(argv[0]);
        if (std::strcmp(arg, "--port") == 0) {
            char* end = nullptr;
            port = std::strtol(value, &end, 10);
            if (end == value || *end != '\0' || port < 0 || port > 65535)
                return usage(argv[0]);
        } else if (std::strcmp(arg, "--model") == 0) {
            model = QString::fromLocal8Bit(value);
        } else if (std::strcmp(arg, "--generation") == 0) {
            if (std::strcmp(value, "1") == 0)
                generation = 1;
            else if (std::strcmp(value, "2") == 0)
                generation = 2;
            else
                return usage(argv[0]);
        } else {
            return usage(argv[0]);
        }
        ++i;
    }

    sim::PrinterSimulator printer(model, generation);
    std::mutex outputLock;
    printer.setObserver([&](const sim::LoggedUnit& unit) {
        std::lock_guard<std::mutex> lock(outputLock);
        std::printf("%s\n", sim::describe(unit).toLocal8Bit().constData());
        std::fflush(stdout);
    });
    if (!printer.start(static_cast<std::uint16_t>(port))) {
        std::fprintf(stderr, "printer-sim: cannot listen on 127.0.0.1:%ld: %s\n", port, std::strerror(errno));
        return 1;
    }
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    {
        std::lock_guard<std::mutex> lock(outputLock);
        std::printf("printer-sim: model %s, generation %d, port string %s (Ctrl+C ends)\n",
                    model.toLocal8Bit().constData(), generation, printer.portString().toLocal8Bit().constData());
        std::fflush(stdout);
    }
    while (!g_quit)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    printer.stop();
    return 0;
}
