// Test entry shared by every GoogleTest executable: loopback-only printer link, a QApplication on the offscreen
// platform, then the tests.
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {

// The debug log of a test with the debug mode on and no debug folder would land in the working folder
// under the base text of the mode switched off ("x/x\x"): a test that switches the mode on sets a folder.
// Each test that leaves that folder behind is named, and the run fails.
class StrayDebugLogGuard : public ::testing::EmptyTestEventListener
{
public:
    void OnTestEnd(const ::testing::TestInfo& test) override
    {
        QDir stray(QStringLiteral("x"));
        if (!stray.exists())
            return;
        std::fprintf(stderr, "%s.%s: the debug log went into the working folder (\"x/...\"): set a debug folder\n",
                     test.test_suite_name(), test.name());
        stray.removeRecursively();
        failed = true;
    }
    bool failed = false;
};

}  // namespace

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
    auto* guard = new StrayDebugLogGuard;
    ::testing::UnitTest::GetInstance()->listeners().Append(guard);  // the listener list owns it
    const int result = RUN_ALL_TESTS();
    return guard->failed ? 1 : result;
}
