// Checks the small stand-ins: registry file, system language ids, and which links may be opened.
#include "platform/registry.h"
#include "platform/shell_open.h"
#include "platform/system_language.h"
#include "platform_test_util.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <vector>

using platform::LinkScope;
using platform::ShellOpenResult;

namespace {

// Checks three platform helpers by their results: registry strings kept in an INI file, locale
// names turned into numeric language ids, and links or files handed to an opener. The registry
// test points LOCALAPPDATA into a temporary directory and compares the written file byte for byte.
// The link tests share a fixture that swaps the URL opener for a recorder, so a case can check
// both the returned result and whether the opener was reached.
TEST(Registry, WritesLandInRegistryIniOfTheUserDataRoot)
{
    QTemporaryDir dir;
    // None of these directories exist yet, so the first write has to create the whole path before
    // it can succeed.
    const QString root = dir.filePath(QStringLiteral("not/yet/there"));
    platform_test::EnvScope env("LOCALAPPDATA", QFile::encodeName(root));
    const QString ports = QStringLiteral("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Ports");
    EXPECT_EQ(platform::registryFilePath(), root + QStringLiteral("/registry.ini"));
    ASSERT_TRUE(platform::writeRegistryString(ports, QStringLiteral("COM3"), QStringLiteral("9600,e,7,2,x")));
    ASSERT_TRUE(
        platform::writeRegistryString(ports, QStringLiteral("COM1"), QStringLiteral("115200,n,8,1,c")));
    // The name differs from the first one only in case, so it must replace that value. The entry
    // keeps its old spelling and place: COM3 stays ahead of COM1 and no third line appears.
    ASSERT_TRUE(
        platform::writeRegistryString(ports, QStringLiteral("com3"), QStringLiteral("19200,o,8,1,n")));
    // Comparing raw bytes also pins the CRLF line ends and the unescaped backslashes in the
    // section name.
    EXPECT_EQ(platform_test::readBytes(root + QStringLiteral("/registry.ini")),
              QByteArray("[SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Ports]\r\n"
                         "COM3=19200,o,8,1,n\r\nCOM1=115200,n,8,1,c\r\n"));
    EXPECT_EQ(platform::readRegistryString(ports, QStringLiteral("COM1")), QStringLiteral("115200,n,8,1,c"));
    // An equals sign separates name and value in the file, so a name containing one could not be
    // told apart from its value when read back.
    EXPECT_FALSE(platform::writeRegistryString(ports, QStringLiteral("bad=name"), QStringLiteral("1")));
}

TEST(SystemLanguage, LocaleNamesMapToWindowsLanguageIds)
{
    // The region decides the id for zh, es and pt, while en_GB and fr_CA share the id of en_US and
    // fr_FR. Encoding and modifier suffixes are ignored, a hyphen works like an underscore, and
    // unknown or empty names fall back to 1033.
    const struct {
        const char* locale;
        std::uint16_t id;
    } cases[] = {
        {"zh_CN", 2052},      {"zh_CN.UTF-8", 2052}, {"zh", 2052},
        {"zh_SG", 4100},      {"zh_TW", 1028},       {"zh-Hant-TW", 1028},
        {"zh_Hant", 1028},    {"zh_HK", 3076},       {"zh_MO", 5124},
        {"en_US", 1033},      {"en_GB.UTF-8", 1033}, {"en", 1033},
        {"es_ES", 1034},      {"es", 1034},          {"es_MX", 2058},
        {"es-AR", 11274},     {"es_CO", 9226},       {"es_PR", 20490},
        {"es_US", 21514},     {"es_419", 22538},     {"ru_RU", 1049},
        {"ja_JP", 1041},      {"fr_FR", 1036},       {"fr_CA", 1036},
        {"pt_BR", 1046},      {"pt", 1046},          {"pt_PT", 2070},
        {"de_DE@euro", 1031}, {"C", 1033},           {"POSIX", 1033},
        {"", 1033},           {"xx_YY", 1033},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::languageIdForLocale(QString::fromLatin1(c.locale)), c.id) << c.locale;
    // The result depends on the machine running the test, so only a nonzero id can be expected.
    EXPECT_NE(platform::systemLanguageId(), 0);
}

class ShellOpenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::setUrlOpener([this](const QUrl& url) {
            opened_.push_back(url);
            return openerResult_;
        });
    }
    // The opener lambda holds this, so it must be replaced before the fixture object is destroyed.
    void TearDown() override { platform::setUrlOpener({}); }
    std::vector<QUrl> opened_;
    // Read at the moment of each call, so a test can still change it after SetUp.
    bool openerResult_ = true;
};

TEST_F(ShellOpenTest, OnlyWebAndMailLinksAreOpened)
{
    const struct {
        const char* url;
        LinkScope scope;
        ShellOpenResult expected;
    } cases[] = {
        {"https://example.com/firmware?id=1", LinkScope::Web, ShellOpenResult::Opened},
        {"HTTP://example.com", LinkScope::Web, ShellOpenResult::Opened},
        {"  http://example.com/help  ", LinkScope::WebOrMail, ShellOpenResult::Opened},
        {"mailto:support@example.com", LinkScope::WebOrMail, ShellOpenResult::Opened},
        {"mailto:support@example.com", LinkScope::Web, ShellOpenResult::RefusedScheme},
        {"file:///etc/passwd", LinkScope::WebOrMail, ShellOpenResult::RefusedScheme},
        {"javascript:alert(1)", LinkScope::WebOrMail, ShellOpenResult::RefusedScheme},
        {"ftp://example.com/fw.bin", LinkScope::WebOrMail, ShellOpenResult::RefusedScheme},
        {"smb://server/share", LinkScope::WebOrMail, ShellOpenResult::RefusedScheme},
        {"x-unknown:thing", LinkScope::WebOrMail, ShellOpenResult::RefusedScheme},
        {"/usr/bin/xterm", LinkScope::WebOrMail, ShellOpenResult::BadUrl},
        {"example.com", LinkScope::WebOrMail, ShellOpenResult::BadUrl},
        {"http://", LinkScope::WebOrMail, ShellOpenResult::BadUrl},
        {"", LinkScope::WebOrMail, ShellOpenResult::BadUrl},
    };
    for (const auto& c : cases) {
        // The recorder accumulates, and the count below is meant for one row only.
        opened_.clear();
        EXPECT_EQ(platform::openLink(QString::fromLatin1(c.url), c.scope), c.expected) << c.url;
        EXPECT_EQ(platform::checkLink(QString::fromLatin1(c.url), c.scope), c.expected) << c.url;
        // Counted after both calls: had checkLink opened the link too, the size would be 2 instead
        // of 1.
        EXPECT_EQ(opened_.size(), c.expected == ShellOpenResult::Opened ? 1u : 0u) << c.url;
    }
}

TEST_F(ShellOpenTest, LocalFileMustExistAndBeAbsolute)
{
    QTemporaryDir dir;
    const QString help = dir.filePath(QStringLiteral("help.pdf"));
    platform_test::writeBytes(help, "%PDF");
    EXPECT_EQ(platform::openLocalFile(help), ShellOpenResult::Opened);
    ASSERT_EQ(opened_.size(), 1u);
    EXPECT_TRUE(opened_[0].isLocalFile());
    // The opener receives the resolved path, which can differ from the given one when the
    // temporary directory is reached through a symbolic link.
    EXPECT_EQ(opened_[0].toLocalFile(), QFileInfo(help).canonicalFilePath());

    opened_.clear();
    EXPECT_EQ(platform::openLocalFile(dir.filePath(QStringLiteral("missing.pdf"))),
              ShellOpenResult::NotAFile);
    EXPECT_EQ(platform::openLocalFile(dir.path()), ShellOpenResult::NotAFile);
    // A relative name is refused even though a file of that name exists in the temporary
    // directory.
    EXPECT_EQ(platform::openLocalFile(QStringLiteral("help.pdf")), ShellOpenResult::NotAFile);
    EXPECT_EQ(platform::openLocalFile(QString()), ShellOpenResult::NotAFile);
    EXPECT_TRUE(opened_.empty());
}

TEST_F(ShellOpenTest, DesktopFailureIsReported)
{
    openerResult_ = false;
    EXPECT_EQ(platform::openLink(QStringLiteral("https://example.com")), ShellOpenResult::OpenFailed);
    EXPECT_FALSE(platform::shellOpenResultText(ShellOpenResult::OpenFailed).isEmpty());
}

}  // namespace
