// Checks whole-file replacement: all or nothing, old file kept on failure, mode and links kept.
#include "platform/atomic_file.h"
#include "platform_test_util.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using platform::writeFileAtomically;
using platform_test::readBytes;
using platform_test::writeBytes;

namespace {

// Replaces files through writeFileAtomically in a temporary folder of its own and then looks at
// three things: the bytes, the mode or link, and which names are left in the folder. Failure is
// provoked with FileSizeLimit, which makes a write stop part way as on a full disk. In those tests
// the limit is lifted before the results are checked, and the old content must still be there.
class AtomicFileTest : public ::testing::Test {
protected:
    QString path(const QString& name = QStringLiteral("f.dat")) const { return dir_.filePath(name); }
    // Hidden and system entries are listed too, so a temporary file left behind shows up whatever
    // its name.
    QStringList entries() const { return QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name); }
    QTemporaryDir dir_;
};

TEST_F(AtomicFileTest, ReplacesTheFileAndKeepsItsMode)
{
    writeBytes(path(), "old content");
    ::chmod(QFile::encodeName(path()).constData(), 0640);
    QString error;
    ASSERT_TRUE(writeFileAtomically(path(), QByteArray("new"), &error)) << error.toStdString();
    EXPECT_EQ(readBytes(path()), QByteArray("new"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path()).constData(), &st), 0);
    // The mask drops the file type bits that st_mode also carries.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(entries(), QStringList{QStringLiteral("f.dat")});
}

TEST_F(AtomicFileTest, NewFileGetsTheModeTheUmaskAllows)
{
    // A fixed umask makes the result predictable: 0666 without 022 is 0644. It is put back before
    // the first assertion, because a failing ASSERT leaves the test at once and the umask belongs
    // to the whole process.
    const mode_t old = ::umask(022);
    const bool ok = writeFileAtomically(path(), QByteArray("x"));
    ::umask(old);
    ASSERT_TRUE(ok);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
}

TEST_F(AtomicFileTest, ALinkStaysALinkToTheReplacedFile)
{
    writeBytes(path(QStringLiteral("target.dat")), "old");
    ASSERT_TRUE(QFile::link(path(QStringLiteral("target.dat")), path(QStringLiteral("link.dat"))));
    ASSERT_TRUE(writeFileAtomically(path(QStringLiteral("link.dat")), QByteArray("new")));
    // Renaming a new file over the link's own name would turn the link into a plain file and leave
    // target.dat old.
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("link.dat"))).isSymLink());
    EXPECT_EQ(readBytes(path(QStringLiteral("target.dat"))), QByteArray("new"));
}

TEST_F(AtomicFileTest, MissingFolderFailsWithAReason)
{
    QString error;
    EXPECT_FALSE(writeFileAtomically(path(QStringLiteral("no/such/f.dat")), QByteArray("x"), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("no/such/f.dat"))) << error.toStdString();
}

struct NoRoomCase {
    const char* name;
    rlim_t limit;  // bytes any file may grow to; the new content is 100 bytes
};

// GoogleTest picks this up to show a case by its name instead of dumping the bytes of the struct.
void PrintTo(const NoRoomCase& c, std::ostream* os) { *os << c.name; }

class AtomicFileNoRoom : public AtomicFileTest, public ::testing::WithParamInterface<NoRoomCase> {};

TEST_P(AtomicFileNoRoom, FailsAndLeavesTheOldFileWhole)
{
    writeBytes(path(), "old content");
    QString error;
    // Starts as true, so only a call that really reports failure can satisfy the check below.
    bool ok = true;
    {
        platform_test::FileSizeLimit limit(GetParam().limit);
        // If the limit could not be set, the write would succeed and the test would prove nothing.
        ASSERT_TRUE(limit.active());
        ok = writeFileAtomically(path(), QByteArray(100, 'n'), &error);
    }
    EXPECT_FALSE(ok);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(readBytes(path()), QByteArray("old content"));
    EXPECT_EQ(entries(), QStringList{QStringLiteral("f.dat")});
}

// Against 100 bytes of content, the limits stop the write before the first byte, after 10 bytes
// and one byte short of the end.
const NoRoomCase kNoRoomCases[] = {
    {"NoRoomAtAll", 0},
    {"RoomForSomeBytes", 10},
    {"RoomForAllButTheLastByte", 99},
};

INSTANTIATE_TEST_SUITE_P(Cases, AtomicFileNoRoom, ::testing::ValuesIn(kNoRoomCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A write handed to the system without waiting for the disk is whole and in place when the call returns,
// and a write that fails is reported and leaves the old file.
TEST_F(AtomicFileTest, AWriteToTheSystemIsWholeAndFailsAsLoudly)
{
    writeBytes(path(), "old content");
    QString error;
    ASSERT_TRUE(writeFileAtomically(path(), QByteArray("new"), &error, platform::WriteSync::ToSystem))
        << error.toStdString();
    EXPECT_EQ(readBytes(path()), QByteArray("new"));
    EXPECT_EQ(entries(), QStringList{QStringLiteral("f.dat")});
    bool ok = true;
    {
        platform_test::FileSizeLimit limit(10);
        ASSERT_TRUE(limit.active());
        ok = writeFileAtomically(path(), QByteArray(100, 'n'), &error, platform::WriteSync::ToSystem);
    }
    EXPECT_FALSE(ok);
    EXPECT_FALSE(error.isEmpty());
    // The old content is now "new", left by the successful write in the first half.
    EXPECT_EQ(readBytes(path()), QByteArray("new"));
    EXPECT_EQ(entries(), QStringList{QStringLiteral("f.dat")});
}

}  // namespace
