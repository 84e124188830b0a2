// Checks writing several ini values in one replacement: the same file as the single writes one by one.
#include "platform/ini_file.h"
#include "platform_test_util.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using platform::IniEntry;
using platform::IniFile;
using platform_test::readBytes;
using platform_test::writeBytes;

namespace {

// Each case writes its entries one by one into one.ini and in a single batch into all.ini, then
// compares the two files byte for byte, so the single writes serve as the expected result. The
// batch runs once per sync mode. A separate test covers batches that must be refused as a whole,
// and the empty batch.
struct BatchCase {
    const char* name;
    QByteArray file;              // the file before; empty: no file
    QList<IniEntry> entries;      // written in this order
};

// GoogleTest finds this overload through the argument's type and prints the case name instead of
// the raw bytes.
void PrintTo(const BatchCase& c, std::ostream* os) { *os << c.name; }

class IniWriteStrings : public ::testing::TestWithParam<BatchCase> {
protected:
    QString path(const char* name) const { return dir_.filePath(QLatin1String(name)); }
    QTemporaryDir dir_;
    // Must stay below dir_: members are built in declaration order, and this one reads
    // dir_.path().
    platform_test::EnvScope runtime_{"XDG_RUNTIME_DIR", QFile::encodeName(dir_.path())};
};

TEST_P(IniWriteStrings, GivesTheFileOfTheSingleWritesInTurn)
{
    const BatchCase& c = GetParam();
    if (!c.file.isEmpty()) {
        writeBytes(path("one.ini"), c.file);
        writeBytes(path("all.ini"), c.file);
    }
    IniFile one(path("one.ini"));
    for (const IniEntry& e : c.entries)
        ASSERT_TRUE(one.writeString(e.section, e.key, e.value));
    // The second pass starts from the all.ini left by the first, so it also shows that repeating a
    // batch gives the same bytes.
    for (const platform::WriteSync sync : {platform::WriteSync::ToDisk, platform::WriteSync::ToSystem}) {
        IniFile all(path("all.ini"));
        ASSERT_TRUE(all.writeStrings(c.entries, sync));
        EXPECT_EQ(readBytes(path("all.ini")), readBytes(path("one.ini")));
    }
}

// In the third case the single writes take k from 0 to 1 to 2 and n from x to y, so the batch must
// also end with k at 2 and n at y.
const BatchCase kBatchCases[] = {
    {"NewFileWithTwoSections", {},
     {{"A", "k1", "1"}, {"A", "k2", "2"}, {"B", "k", "3"}, {"A", "k3", "4"}}},
    {"ExistingKeysKeepTheirLinesAndNewOnesGoBelow", "; head\r\n[A]\r\nK1 = old\r\n\r\n[B]\r\nx=1\r\n",
     {{"a", "k1", "new"}, {"A", "k9", "added"}, {"b", "X", "2"}, {"C", "c", "3"}}},
    {"TheLaterOfTwoWritesOfAKeyWins", "[S]\nk=0\n",
     {{"S", "k", "1"}, {"S", "n", "x"}, {"S", "k", "2"}, {"S", "n", "y"}}},
    {"ValuesAlreadyThereChangeNothing", "[S]\r\nk=1\r\n", {{"S", "k", "1"}}},
};

INSTANTIATE_TEST_SUITE_P(Cases, IniWriteStrings, ::testing::ValuesIn(kBatchCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(IniWriteStringsRefusal, AnEntryThatCannotBeWrittenLeavesTheFileAsItWas)
{
    QTemporaryDir dir;
    platform_test::EnvScope runtime{"XDG_RUNTIME_DIR", QFile::encodeName(dir.path())};
    const QString file = dir.filePath(QStringLiteral("t.ini"));
    writeBytes(file, "[S]\r\nk=1\r\n");
    IniFile ini(file);
    // The valid entry comes first, so a batch that wrote as it went would leave k=2 behind.
    EXPECT_FALSE(ini.writeStrings({{"S", "k", "2"}, {"S", "bad\nkey", "3"}}));
    EXPECT_FALSE(ini.writeStrings({{"S", "k", "2"}, {"S", "k2", "line\nbreak"}}));
    EXPECT_EQ(readBytes(file), QByteArray("[S]\r\nk=1\r\n"));
    EXPECT_TRUE(ini.writeStrings({}));
    EXPECT_EQ(readBytes(file), QByteArray("[S]\r\nk=1\r\n"));
}

}  // namespace
