// Test entry shared by every GoogleTest executable: loopback-only printer link, a QApplication on the offscreen
// platform, then the tests.
#include <QApplication>
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // The printer link refuses every network address outside loopback: no test reaches a real network.
    setenv("PU_LINK_LOOPBACK_ONLY", "1", 1);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
