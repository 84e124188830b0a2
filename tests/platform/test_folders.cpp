// Checks the folder rules: user-data root fallbacks, drive-letter mapping, where "beside the program" goes.
#include "platform/folders.h"
#include "platform_test_util.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

using platform_test::EnvScope;

namespace {

// Checks where files go: the root for user data, the place a Windows-style path maps to, and the
// choice between the program's folder and user data. The rules read environment variables and an
// override of the program folder, both of them state of the whole process, so EnvScope and
// TearDown put them back. The last three tests run one rule through a writable, a missing and a
// read-only program folder, the last of them without root's rights.
TEST(Folders, UserDataRootFallsBackInOrder)
{
    const struct {
        const char* name;
        std::optional<QByteArray> localAppData, xdgDataHome, home;
        const char* expected;
    } cases[] = {
        {"LocalAppData", QByteArray("/data/local/"), QByteArray("/data/xdg"), QByteArray("/home/u"),
         "/data/local"},
        {"XdgWhenNoLocalAppData", std::nullopt, QByteArray("/data/xdg"), QByteArray("/home/u"), "/data/xdg"},
        {"XdgWhenLocalAppDataEmpty", QByteArray(""), QByteArray("/data/xdg/"), QByteArray("/home/u"),
         "/data/xdg"},
        {"HomeLast", std::nullopt, std::nullopt, QByteArray("/home/u"), "/home/u/.local/share"},
    };
    for (const auto& c : cases) {
        // The three scopes live for one round of the loop, so no case inherits a variable from the
        // one before. A nullopt unsets the variable, which is not the same case as an empty value.
        EnvScope a("LOCALAPPDATA", c.localAppData);
        EnvScope b("XDG_DATA_HOME", c.xdgDataHome);
        EnvScope h("HOME", c.home);
        // A slash at the end of a variable's value is dropped: "/data/local/" gives "/data/local".
        EXPECT_EQ(platform::userDataRoot(), QString::fromLatin1(c.expected)) << c.name;
    }
}

TEST(Folders, DriveLetterPathsMapUnderHome)
{
    EnvScope h("HOME", QByteArray("/home/u"));
    // Any drive letter stands for the home folder, and "." and ".." steps and doubled separators
    // are dropped. A path without a drive letter only gets its backslashes turned.
    const struct {
        const char* windows;
        const char* linux;
    } cases[] = {
        {"C:\\a\\b.log", "/home/u/a/b.log"},
        {"d:/Logs/x.txt", "/home/u/Logs/x.txt"},
        {"C:\\", "/home/u"},
        {"C:", "/home/u"},
        {"C:\\..\\..\\etc\\passwd", "/home/u/etc/passwd"},  // never climbs out of home
        {"C:\\a\\.\\b\\\\c", "/home/u/a/b/c"},
        {"rel\\dir\\f.txt", "rel/dir/f.txt"},
        {"/abs/x", "/abs/x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::mapWindowsPath(QString::fromLatin1(c.windows)), QString::fromLatin1(c.linux))
            << c.windows;
}

TEST(Folders, ExeDirOverrideAndRealFolder)
{
    platform::setExeDirOverride(QStringLiteral("/opt/utility"));
    // The folder comes back with a slash at its end even though the override had none, so callers
    // can append a file name directly.
    EXPECT_EQ(platform::exeDir(), QStringLiteral("/opt/utility/"));
    platform::setExeDirOverride(QString());
    const QString real = platform::exeDir();
    EXPECT_TRUE(real.endsWith(u'/'));
    // The real folder is recognised by the test program itself, which must be found there under
    // the name platform_tests.
    EXPECT_TRUE(QDir(real).exists(QStringLiteral("platform_tests"))) << real.toStdString();
}

class BesideProgramTest : public ::testing::Test {
protected:
    // Runs after a failed assertion too, so the override cannot reach the tests that follow.
    void TearDown() override { platform::setExeDirOverride(QString()); }
    QTemporaryDir dir_;
};

TEST_F(BesideProgramTest, WritableProgramFolderIsUsed)
{
    EnvScope env("LOCALAPPDATA", QFile::encodeName(dir_.filePath(QStringLiteral("data"))));
    platform::setExeDirOverride(dir_.path());
    EXPECT_EQ(platform::besideProgramPath(QStringLiteral("Utility.ini")),
              dir_.path() + QStringLiteral("/Utility.ini"));
}

TEST_F(BesideProgramTest, MissingProgramFolderFallsBackToUserData)
{
    // Neither data nor sub exists yet, so the fallback has to create both levels.
    const QString data = dir_.filePath(QStringLiteral("data/sub"));
    EnvScope env("LOCALAPPDATA", QFile::encodeName(data));
    platform::setExeDirOverride(dir_.filePath(QStringLiteral("no-such-folder")));
    EXPECT_EQ(platform::besideProgramPath(QStringLiteral("CBT.png")), data + QStringLiteral("/CBT.png"));
    EXPECT_TRUE(QDir(data).exists());
}

TEST_F(BesideProgramTest, ReadOnlyProgramFolderFallsBackToUserData)
{
    const QString exe = dir_.filePath(QStringLiteral("exe"));
    // User data goes below a folder open to everyone, because as root the check runs as another
    // user who must be able to create it. The temporary folder also has to be opened for passing
    // through.
    const QString shared = dir_.filePath(QStringLiteral("shared"));
    ASSERT_TRUE(QDir().mkpath(exe));
    ASSERT_TRUE(QDir().mkpath(shared));
    ::chmod(QFile::encodeName(dir_.path()).constData(), 0755);
    ::chmod(QFile::encodeName(exe).constData(), 0555);
    ::chmod(QFile::encodeName(shared).constData(), 0777);
    const QString data = shared + QStringLiteral("/data");
    EnvScope env("LOCALAPPDATA", QFile::encodeName(data));
    platform::setExeDirOverride(exe);
    // The result is handed back as one bool because as root the lambda runs in a forked child,
    // whose failed expectations would not be counted here. The child inherits the variable and the
    // override set above.
    const bool ok = platform_test::runWithoutPrivileges([&] {
        return platform::besideProgramPath(QStringLiteral("PrtInfo.ini")) ==
                   data + QStringLiteral("/PrtInfo.ini") &&
               QDir(data).exists();
    });
    ::chmod(QFile::encodeName(exe).constData(), 0755);
    EXPECT_TRUE(ok);
}

}  // namespace
