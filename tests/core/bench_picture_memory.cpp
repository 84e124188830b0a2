// Benchmark, not a test: converts one picture as the files page does and reports time and peak memory.
#include "core/picture_convert.h"

#include <QElapsedTimer>
#include <QString>

#include <cstdio>
#include <sys/resource.h>

// Usage: bench_picture_memory <picture> <result.bmp> [scale]
int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <picture> <result.bmp> [scale]\n", argv[0]);
        return 2;
    }
    const float scale = argc > 3 ? std::strtof(argv[3], nullptr) : 1.0f;
    QElapsedTimer timer;
    timer.start();
    QString detail;
    const picture::Result r =
        picture::ConvertPicture(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]), scale, &detail);
    const qint64 ms = timer.elapsed();
    rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    std::printf("result: %s %s\nelapsed: %lld ms\npeak resident memory: %.1f MiB\n", picture::ResultText(r),
                qPrintable(detail), static_cast<long long>(ms), usage.ru_maxrss / 1024.0);
    return r == picture::Result::Ok ? 0 : 1;
}
