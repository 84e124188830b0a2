// Test entry shared by every GoogleTest executable: loopback-only printer link, a QApplication on the offscreen
// platform, then the tests.
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // The printer link refuses every network address outside loopback: no test reaches a real network.
    setenv("PU_LINK_LOOPBACK_ONLY", "1", 1);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    // The tests run in a private working folder of their own, removed afterwards: a path that code
    // under test takes relative to the working folder never lands in the source or build tree.
    QTemporaryDir workDir;
    if (!workDir.isValid() || !QDir::setCurrent(workDir.path())) {
        std::fprintf(stderr, "cannot enter a private working folder\n");
        return 1;
    }
    return RUN_ALL_TESTS();
}
