// Checks the ini file rules: lookups, encodings, one-line rewrites that keep the rest byte-for-byte.
#include "platform/ansi_codec.h"
#include "platform/ini_file.h"
#include "platform_test_util.h"

#include <QDir>
#include <QFileInfo>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <thread>

using platform::AnsiCodec;
using platform::IniFile;
using platform_test::readBytes;
using platform_test::writeBytes;

namespace {

// Puts IniFile through its rules on real files in a temporary folder: a test writes exact bytes,
// makes one or more calls and compares both the answer and the bytes left on disk. Tables of cases
// cover lookup, one-line rewrites and the Windows profile rules, while single tests cover
// encodings, removal, permissions and size. Later tests look at the shared parse cache, which has
// to notice changes from outside, at writes that fail, and at several threads or processes writing
// the same file.
class IniFileTest : public ::testing::Test {
protected:
    QString path(const QString& name = QStringLiteral("test.ini")) const { return dir_.filePath(name); }
    // Has to be declared before runtime_, whose initializer uses its path. Members are destroyed
    // in reverse, so the variable is restored before the folder is deleted.
    QTemporaryDir dir_;
    // The lock files of the writes go into the test's own folder.
    platform_test::EnvScope runtime_{"XDG_RUNTIME_DIR", QFile::encodeName(dir_.path())};
};

QByteArray utf16le(const QString& s)
{
    // The encoder writes no byte order mark unless asked, so the mark is put in front by hand. FF
    // FE announces the low byte first.
    QStringEncoder enc(QStringEncoder::Utf16LE, QStringEncoder::Flag::Stateless);
    return QByteArray("\xFF\xFE", 2) + QByteArray(enc.encode(s));
}

QByteArray utf16be(const QString& s)
{
    // The same text with the high byte first, announced by FE FF.
    QStringEncoder enc(QStringEncoder::Utf16BE, QStringEncoder::Flag::Stateless);
    return QByteArray("\xFE\xFF", 2) + QByteArray(enc.encode(s));
}

struct ReadCase {
    const char* name;
    QByteArray file;
    const char* section;
    const char* key;
    QString expected;  // with the default "<def>"
};

// Found by GoogleTest through the argument's type. A failure then names the case instead of
// printing the raw bytes of the struct.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class IniReadTest : public IniFileTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(IniReadTest, ReadsValueByProfileRules)
{
    const ReadCase& c = GetParam();
    // The bytes go to disk as they stand in the table, so line endings, marks and NULs reach the
    // reader unchanged.
    writeBytes(path(), c.file);
    IniFile ini(path());
    EXPECT_EQ(ini.readString(QString::fromUtf8(c.section), QString::fromUtf8(c.key), QStringLiteral("<def>")),
              c.expected);
}

// Lookup takes the first section that matches and the first key in it, and does not go on to a
// later section of the same name. One pair of quotes is removed after trimming: \"\"abc\"\" gives
// \"abc\" with its inner quotes. A commented header opens nothing, so j still belongs to S. In the
// last case the length 15 is needed to carry the bytes after the NUL into the array.
const ReadCase kReadCases[] = {
    {"SectionAndKeyIgnoreCase", "[Main]\r\nPort=USB\r\n", "MAIN", "pOrT", "USB"},
    {"ValueTrimmed", "[S]\r\n  Name   =   some value \t\r\n", "S", "Name", "some value"},
    {"OneQuotePairRemoved", "[S]\r\nName=\"\"abc\"\"\r\n", "S", "Name", "\"abc\""},
    {"QuotesKeepInnerBlanks", "[S]\r\nName=\"  a b  \"\r\n", "S", "Name", "  a b  "},
    {"LoneQuoteKept", "[S]\r\nName=\"abc\r\n", "S", "Name", "\"abc"},
    {"FirstDuplicateKeyWins", "[S]\r\nk=1\r\nK=2\r\n", "S", "k", "1"},
    {"FirstDuplicateSectionWins", "[S]\r\nk=1\r\n[s]\r\nk=2\r\n", "S", "k", "1"},
    {"LaterDuplicateSectionNotSearched", "[S]\r\na=1\r\n[S]\r\nb=2\r\n", "S", "b", "<def>"},
    {"CommaFramedValueWhole", "[FeatureGroups]\r\n12=,A,B,C,\r\n", "FeatureGroups", "12", ",A,B,C,"},
    {"OnlyFirstEqualsSplits", "[S]\r\nk=a=b=c\r\n", "S", "k", "a=b=c"},
    {"CommentLineIgnored", "[S]\r\n;k=1\r\n  ;k=3\r\nk=2\r\n", "S", "k", "2"},
    {"CommentedSectionIgnored", "[S]\r\nk=1\r\n;[T]\r\nj=2\r\n", "S", "j", "2"},
    {"KeyWithColon", "[S]\r\nPort:1=COM1\r\n", "S", "Port:1", "COM1"},
    {"KeyWithSpacesAndParens", "[S]\r\nPaper Width (mm)=104\r\n", "S", "paper width (MM)", "104"},
    {"KeyWithBraces", "[Fonts]\r\n{FTN999}=Font 9\r\n", "Fonts", "{ftn999}", "Font 9"},
    {"AskedNamesTrimmed", "[Main]\r\nPort=USB\r\n", " Main ", "Port\t", "USB"},
    {"SectionNameTrimmed", "[  Main  ]\r\nk=v\r\n", "Main", "k", "v"},
    {"LastLineWithoutEnding", "[S]\nk=v", "S", "k", "v"},
    {"LfEndings", "[S]\nk=v\n", "S", "k", "v"},
    {"KeyBeforeAnySectionIgnored", "k=top\r\n[S]\r\nj=1\r\n", "S", "k", "<def>"},
    {"MissingKey", "[S]\r\nk=v\r\n", "S", "other", "<def>"},
    {"MissingSection", "[S]\r\nk=v\r\n", "T", "k", "<def>"},
    {"EmptyValueIsNotDefault", "[S]\r\nk=\r\n", "S", "k", ""},
    {"Utf8Bom", "\xEF\xBB\xBF[S]\r\nName=\xE4\xB8\xAD\xE6\x96\x87\r\n", "S", "Name", QStringLiteral("中文")},
    {"Utf8WithoutBom", "[S]\r\nName=\xE4\xB8\xAD\xE6\x96\x87\r\n", "S", "Name", QStringLiteral("中文")},
    {"Utf16LeBom", utf16le(QStringLiteral("[S]\r\nName=中文\r\n")), "s", "name", QStringLiteral("中文")},
    {"Utf16BeBom", utf16be(QStringLiteral("[S]\r\nName=中文\r\n")), "s", "name", QStringLiteral("中文")},
    {"NulBytesDoNotStopReading", QByteArray("[S]\r\nx=\0\r\nk=v\r\n", 15), "S", "k", "v"},
};

INSTANTIATE_TEST_SUITE_P(Cases, IniReadTest, ::testing::ValuesIn(kReadCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(IniFileTest, MissingFileReadsDefault)
{
    IniFile ini(path(QStringLiteral("absent.ini")));
    EXPECT_EQ(ini.readString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("d")),
              QStringLiteral("d"));
    EXPECT_TRUE(ini.sections().isEmpty());
    // Reading must not create the file it looks for.
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("absent.ini"))));
}

struct WriteCase {
    const char* name;
    QByteArray before;
    const char* section;
    const char* key;
    const char* value;
    QByteArray after;
};

void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.name; }

class IniWriteTest : public IniFileTest, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(IniWriteTest, ChangesOnlyTheOneLine)
{
    const WriteCase& c = GetParam();
    writeBytes(path(), c.before);
    IniFile ini(path());
    ASSERT_TRUE(
        ini.writeString(QString::fromUtf8(c.section), QString::fromUtf8(c.key), QString::fromUtf8(c.value)));
    // The whole file is compared, so a change to another line, an ending or a blank fails the case
    // as surely as a wrong value.
    EXPECT_EQ(readBytes(path()), c.after);
    // The value must also read back as it was given, which is why values with outer blanks or
    // quotes are stored inside an extra pair.
    EXPECT_EQ(ini.readString(QString::fromUtf8(c.section), QString::fromUtf8(c.key)),
              QString::fromUtf8(c.value));
}

// Defined above the table that uses it: objects in one source file are initialized in the order
// they are written, so it is filled when the cases are built.
const QByteArray kCommented = "; printer settings\r\n"
                              "[Main]\r\n"
                              "Port = USB\r\n"
                              "; the model decides the pages\r\n"
                              "Model=T4\r\n"
                              "\r\n"
                              "; next group\r\n"
                              "[Other]\r\n"
                              "x=1\r\n";

const WriteCase kWriteCases[] = {
    {"ReplaceKeepsCommentsOrderAndCrlf", kCommented, "MAIN", "model", "T8",
     "; printer settings\r\n[Main]\r\nPort = USB\r\n; the model decides the pages\r\nModel=T8\r\n\r\n"
     "; next group\r\n[Other]\r\nx=1\r\n"},
    {"ReplaceKeepsKeySpellingAndSpacing", kCommented, "main", "PORT", "NET,10.0.0.5,9100",
     "; printer settings\r\n[Main]\r\nPort = NET,10.0.0.5,9100\r\n; the model decides the "
     "pages\r\nModel=T4\r\n\r\n"
     "; next group\r\n[Other]\r\nx=1\r\n"},
    {"NewKeyAfterLastKeyOfSection", kCommented, "Main", "Speed", "4",
     "; printer settings\r\n[Main]\r\nPort = USB\r\n; the model decides the "
     "pages\r\nModel=T4\r\nSpeed=4\r\n\r\n"
     "; next group\r\n[Other]\r\nx=1\r\n"},
    {"NewKeyInLastSection", kCommented, "other", "y", "2",
     "; printer settings\r\n[Main]\r\nPort = USB\r\n; the model decides the pages\r\nModel=T4\r\n\r\n"
     "; next group\r\n[Other]\r\nx=1\r\ny=2\r\n"},
    {"NewKeyInEmptySection", "[A]\r\n\r\n[B]\r\nb=1\r\n", "A", "a", "1", "[A]\r\na=1\r\n\r\n[B]\r\nb=1\r\n"},
    {"NewSectionAtEnd", kCommented, "Fonts", "{FTN999}", "Font, 9",
     kCommented + "[Fonts]\r\n{FTN999}=Font, 9\r\n"},
    {"NewSectionAfterLastLineWithoutEnding", "[A]\r\na=1", "B", "b", "2", "[A]\r\na=1\r\n[B]\r\nb=2\r\n"},
    {"NewKeyAfterLastLineWithoutEnding", "[A]\r\na=1", "A", "b", "2", "[A]\r\na=1\r\nb=2\r\n"},
    {"LfFileStaysLf", "[A]\na=1\n\n[B]\nb=1\n", "A", "c", "3", "[A]\na=1\nc=3\n\n[B]\nb=1\n"},
    {"ReplaceKeepsMixedEndingsOfOtherLines", "[A]\r\na=1\nb=2\r\n", "A", "a", "9", "[A]\r\na=9\nb=2\r\n"},
    {"Utf8BomKept", "\xEF\xBB\xBF[A]\r\na=1\r\n", "A", "a", "\xE4\xB8\xAD",
     "\xEF\xBB\xBF[A]\r\na=\xE4\xB8\xAD\r\n"},
    {"KeyWithColonAndSpaces", "[A]\r\n", "A", "Port:1 (COM)", "x", "[A]\r\nPort:1 (COM)=x\r\n"},
    {"ValueWithEqualsAndCommas", "[A]\r\n", "A", "k", "a=b,c", "[A]\r\nk=a=b,c\r\n"},
    {"ValueWithOuterBlanksQuoted", "[A]\r\n", "A", "k", " padded ", "[A]\r\nk=\" padded \"\r\n"},
    {"QuotedValueQuotedAgain", "[A]\r\n", "A", "k", "\"q\"", "[A]\r\nk=\"\"q\"\"\r\n"},
    {"SameValueLeavesFileAlone", "[A]\r\nk = v \r\n", "A", "K", "v", "[A]\r\nk = v \r\n"},
};

INSTANTIATE_TEST_SUITE_P(Cases, IniWriteTest, ::testing::ValuesIn(kWriteCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(IniFileTest, NewFileUsesCrlf)
{
    IniFile ini(path(QStringLiteral("new.ini")));
    ASSERT_TRUE(ini.writeString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("v")));
    // The second key must join the section created by the first write and not open another [S].
    ASSERT_TRUE(ini.writeString(QStringLiteral("S"), QStringLiteral("j"), QStringLiteral("w")));
    EXPECT_EQ(readBytes(path(QStringLiteral("new.ini"))), QByteArray("[S]\r\nk=v\r\nj=w\r\n"));
}

TEST_F(IniFileTest, Utf16FilesStayUtf16WithTheirBom)
{
    struct Case {
        // A plain function pointer lets both encoders share one body: the expected file is the
        // expected text put through the same encoder as the input.
        QByteArray (*encode)(const QString&);
    };
    for (const Case c : {Case{utf16le}, Case{utf16be}}) {
        writeBytes(path(), c.encode(QStringLiteral("; 注释\r\n[S]\r\na=1\r\n[T]\r\n")));
        IniFile ini(path());
        ASSERT_TRUE(ini.writeString(QStringLiteral("s"), QStringLiteral("a"), QStringLiteral("中文")));
        // Section T ends the file and has no keys, so the new line is placed right below its
        // header.
        ASSERT_TRUE(ini.writeString(QStringLiteral("T"), QStringLiteral("b"), QStringLiteral("2")));
        EXPECT_EQ(readBytes(path()), c.encode(QStringLiteral("; 注释\r\n[S]\r\na=中文\r\n[T]\r\nb=2\r\n")));
    }
}

TEST_F(IniFileTest, BytesThatAreNotUtf8SurviveARewrite)
{
    // A Windows-written file in a legacy code page: the lines we do not touch keep their exact bytes.
    const QByteArray before = "; caf\xE9 \x81\x8D\r\n[A]\r\nname=\xB0\xA1\r\nk=1\r\n";
    writeBytes(path(), before);
    IniFile ini(path());
    ASSERT_TRUE(ini.writeString(QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("2")));
    EXPECT_EQ(readBytes(path()), QByteArray("; caf\xE9 \x81\x8D\r\n[A]\r\nname=\xB0\xA1\r\nk=2\r\n"));
}

TEST_F(IniFileTest, RefusesNamesAndValuesThatWouldBreakTheFile)
{
    const QByteArray before = "[A]\r\nk=1\r\n";
    writeBytes(path(), before);
    IniFile ini(path());
    struct Case {
        QString section, key, value;
    };
    // Each entry would change the meaning of the file when read again. A line break would start a
    // new line, \"a=b\" would split at its first equals sign and become key a, a leading semicolon
    // would make a comment, and a bracket would disturb the header.
    const Case cases[] = {
        {"A", "k", "line\r\nbreak"},
        {"A", "k", "new\nline"},
        {"A", "k", QString(QChar(0))},
        {"A", "a=b", "1"},
        {"A", "", "1"},
        {"A", ";c", "1"},
        {"A", "[x", "1"},
        {"A]", "k", "1"},
        {"", "k", "1"},
        {"A\nB", "k", "1"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(ini.writeString(c.section, c.key, c.value))
            << c.section.toStdString() << "/" << c.key.toStdString();
    }
    // Compared once after all the calls, so no refused write may have touched the file.
    EXPECT_EQ(readBytes(path()), before);
}

TEST_F(IniFileTest, ReplacementKeepsFilePermissions)
{
    writeBytes(path(), "[A]\r\nk=1\r\n");
    // Read and write for the owner plus read for the group is the mode 0640 checked below. A
    // replacement file made with default rights would differ from it.
    ASSERT_TRUE(QFile::setPermissions(path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    IniFile ini(path());
    ASSERT_TRUE(ini.writeString(QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("2")));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(IniFileTest, WriteInReadOnlyFolderFailsAndKeepsOldFile)
{
    const QString folder = dir_.filePath(QStringLiteral("ro"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString file = folder + QStringLiteral("/locked.ini");
    const QByteArray before = "[A]\r\nk=1\r\n";
    // The file is written before the folder is closed, as nothing could be created there
    // afterwards without root's rights.
    writeBytes(file, before);
    ::chmod(QFile::encodeName(dir_.path()).constData(), 0755);
    ::chmod(QFile::encodeName(folder).constData(), 0555);
    ::chmod(QFile::encodeName(file).constData(), 0644);

    // Two kinds of change are tried, a replaced value and a new section. Both must report failure,
    // and the old value must still be read, so a refused change cannot linger in memory.
    const bool failedCleanly = platform_test::runWithoutPrivileges([&] {
        IniFile ini(file);
        const bool wrote = ini.writeString(QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("2"));
        const bool newKey = ini.writeString(QStringLiteral("B"), QStringLiteral("x"), QStringLiteral("y"));
        return !wrote && !newKey && ini.readString(QStringLiteral("A"), QStringLiteral("k")) == u"1";
    });
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    EXPECT_TRUE(failedCleanly);
    EXPECT_EQ(readBytes(file), before);
    // Hidden names are included, so a temporary file left next to the old one would be noticed.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("locked.ini")});
}

TEST_F(IniFileTest, ListsSectionsAndKeysInFileOrder)
{
    writeBytes(path(), "[B]\r\nz=1\r\n;c=0\r\nA=2\r\nz=3\r\n[a]\r\nq=1\r\n[b]\r\nw=1\r\n");
    IniFile ini(path());
    // Listing tells names apart by case, so B and b both appear.
    EXPECT_EQ(ini.sections(), (QStringList{"B", "a", "b"}));
    // Lookup ignores case, so asking for b finds the first section, B. Its second z is a duplicate
    // and ;c is a comment, which leaves z and A.
    EXPECT_EQ(ini.keys(QStringLiteral("b")), (QStringList{"z", "A"}));
    EXPECT_TRUE(ini.keys(QStringLiteral("none")).isEmpty());
}

TEST_F(IniFileTest, KeyExistsHonoursCaseSensitivity)
{
    writeBytes(path(), "[Main]\r\nPort=\r\n");
    IniFile ini(path());
    // The key has an empty value and still counts as present.
    EXPECT_TRUE(ini.keyExists(QStringLiteral("main"), QStringLiteral("port")));
    EXPECT_FALSE(ini.keyExists(QStringLiteral("main"), QStringLiteral("port"), Qt::CaseSensitive));
    // The case option applies to the key only: MAIN still finds [Main].
    EXPECT_TRUE(ini.keyExists(QStringLiteral("MAIN"), QStringLiteral("Port"), Qt::CaseSensitive));
    EXPECT_FALSE(ini.keyExists(QStringLiteral("Main"), QStringLiteral("Other")));
}

TEST_F(IniFileTest, RemovesKeyAndSectionKeepingTheRest)
{
    writeBytes(path(), "; top\r\n[A]\r\na=1\r\nb=2\r\n\r\n[B]\r\nc=3\r\n[C]\r\nd=4\r\n");
    IniFile ini(path());
    // Both names are given in the other case, and removal finds them as a lookup would.
    ASSERT_TRUE(ini.removeKey(QStringLiteral("a"), QStringLiteral("A")));
    EXPECT_EQ(readBytes(path()), QByteArray("; top\r\n[A]\r\nb=2\r\n\r\n[B]\r\nc=3\r\n[C]\r\nd=4\r\n"));
    ASSERT_TRUE(ini.removeSection(QStringLiteral("b")));
    // Removing B takes its header and keys. The blank line above the header belongs to A and
    // stays.
    EXPECT_EQ(readBytes(path()), QByteArray("; top\r\n[A]\r\nb=2\r\n\r\n[C]\r\nd=4\r\n"));
    // Removing something that is not there counts as success and leaves the bytes alone.
    EXPECT_TRUE(ini.removeKey(QStringLiteral("A"), QStringLiteral("absent")));
    EXPECT_TRUE(ini.removeSection(QStringLiteral("absent")));
    EXPECT_EQ(readBytes(path()), QByteArray("; top\r\n[A]\r\nb=2\r\n\r\n[C]\r\nd=4\r\n"));
}

TEST_F(IniFileTest, EveryCallSeesChangesMadeByAnotherObject)
{
    // Both objects are made before the file exists, so the reader cannot rely on what it saw when
    // it was constructed.
    IniFile writer(path());
    IniFile reader(path());
    ASSERT_TRUE(writer.writeString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("1")));
    EXPECT_EQ(reader.readString(QStringLiteral("S"), QStringLiteral("k")), QStringLiteral("1"));
    // This change goes past IniFile altogether, so the reader can learn of it only from the file.
    writeBytes(path(), "[S]\r\nk=external\r\n");
    EXPECT_EQ(reader.readString(QStringLiteral("S"), QStringLiteral("k")), QStringLiteral("external"));
}

TEST_F(IniFileTest, ConcurrentWritersLoseNoKey)
{
    IniFile ini(path());
    // The results of the writes are not looked at here. A write that fails or is overwritten shows
    // in the number of keys at the end.
    auto writeMany = [&](const QString& prefix) {
        for (int i = 0; i < 40; ++i)
            ini.writeString(QStringLiteral("S"), prefix + QString::number(i), QString::number(i));
    };
    std::thread a(writeMany, QStringLiteral("a"));
    std::thread b(writeMany, QStringLiteral("b"));
    a.join();
    b.join();
    // Two threads with 40 keys each make 80. A write reads the file, changes it and replaces it,
    // so if two of them overlapped, the later one would drop the other's key.
    EXPECT_EQ(ini.keys(QStringLiteral("S")).size(), 80);
}

TEST_F(IniFileTest, OversizedFileReadsDefaultAndIsNotRewritten)
{
    QByteArray big = "[S]\r\nk=1\r\n";
    // The file is 17 MiB of comment behind a valid key. The key stands in the first bytes and
    // still is not returned, so the size decides before any parsing.
    big += QByteArray(17 * 1024 * 1024, ';');
    writeBytes(path(), big);
    IniFile ini(path());
    EXPECT_EQ(ini.readString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("d")),
              QStringLiteral("d"));
    EXPECT_FALSE(ini.writeString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("2")));
    // Only the size is compared, which is enough to show that neither a shortened nor a rewritten
    // file took its place.
    EXPECT_EQ(QFileInfo(path()).size(), big.size());
}

}  // namespace

namespace {

// ---- The Windows profile rules, case by case: the file, one operation, its result and the file after ----

enum class Op { Read, Write, Sections, Keys };

// One operation on one file. The members with defaults let a row stop early, and an empty `after`
// means that the file must stay as it was.
struct ProfileCase {
    const char* name;
    QByteArray file;
    Op op;
    const char* section = "";
    const char* key = "";
    const char* text = "";  // the value written, or the default of a read
    const char* expected = "";  // the text read; "true"/"false" for a write; names joined by '|' for lists
    QByteArray after;           // the file afterwards; empty: unchanged
    bool cp1252 = false;        // the bytes are in code page 1252, the test's system code page
};

void PrintTo(const ProfileCase& c, std::ostream* os) { *os << c.name; }

class IniProfileRuleTest : public IniFileTest, public ::testing::WithParamInterface<ProfileCase> {};

TEST_P(IniProfileRuleTest, FollowsTheWindowsProfileRule)
{
    const ProfileCase& c = GetParam();
    // These rows hold bytes that mean something else in another code page, so they are skipped
    // where the system uses one, not counted as failures.
    if (c.cp1252 && AnsiCodec::system().codePage() != "CP1252")
        GTEST_SKIP() << "the system code page is " << AnsiCodec::system().codePage().constData();
    writeBytes(path(), c.file);
    IniFile ini(path());
    const QString section = QString::fromUtf8(c.section);
    const QString key = QString::fromUtf8(c.key);
    const QString text = QString::fromUtf8(c.text);
    // Every operation's result is turned into text, a list being joined with '|', so one
    // comparison serves all four.
    QString result;
    switch (c.op) {
    case Op::Read: result = ini.readString(section, key, text); break;
    case Op::Write:
        result = ini.writeString(section, key, text) ? QStringLiteral("true") : QStringLiteral("false");
        break;
    case Op::Sections: result = ini.sections().join(u'|'); break;
    case Op::Keys: result = ini.keys(section).join(u'|'); break;
    }
    EXPECT_EQ(result, QString::fromUtf8(c.expected));
    // Checked for reads and lists too, which must never alter the file.
    EXPECT_EQ(readBytes(path()), c.after.isEmpty() ? c.file : c.after);
    // A refused write has nothing to read back, so only a successful one is checked.
    if (c.op == Op::Write && result == u"true") {
        EXPECT_EQ(ini.readString(section, key), text);
    }
}

QByteArray oddUtf16()
{
    // The mark and the text are whole 16-bit units, so the extra byte makes the length odd and has
    // no place in the decoded text. A rewrite could not keep it.
    return utf16le(QStringLiteral("[S]\r\na=1\r\n")) + QByteArray("x");
}

// E9 followed by t is not valid UTF-8, which is what makes a file count as one in the code page,
// while C3 A9 is and keeps its file UTF-8. The text given as default is cleaned in a fixed order,
// blanks at the end first and then one pair of quotes: \"a\" with two blanks behind it gives a. A
// header runs to its last closing bracket, so [S]x] is named S]x, and a line without one stays an
// ordinary line of the section above.
const ProfileCase kProfileCases[] = {
    {"AnsiFileReadInTheCodePage", "[S]\r\nk=\xE9t\xE9\r\n", Op::Read, "S", "k", "", "été", {}, true},
    {"AnsiSectionNameFound", "[Caf\xE9]\r\nk=1\r\n", Op::Read, "CAFÉ", "k", "", "1", {}, true},
    {"AnsiKeyNameListed", "[S]\r\nd\xE9j\xE0=1\r\n", Op::Keys, "S", "", "", "déjà", {}, true},
    {"AnsiFileWrittenBackInTheCodePage", "[S]\r\nk=\xE9t\xE9\r\n", Op::Write, "S", "j", "à", "true",
     "[S]\r\nk=\xE9t\xE9\r\nj=\xE0\r\n", true},
    // The value replaced was the file's only text outside ASCII: a comment in the code page keeps the file
    // one of the code page (it read as UTF-8 afterwards before).
    {"AnsiValueReplacedInTheCodePage", "[S]\r\nk=\xE9t\xE9\r\n", Op::Write, "S", "k", "hiver", "true",
     "; ANSI code page \xE9\r\n[S]\r\nk=hiver\r\n", true},
    {"AnsiFileRefusesATextItsCodePageLacks", "[S]\r\nk=\xE9t\xE9\r\n", Op::Write, "S", "k", "中文", "false", {},
     true},
    {"Utf8FileStaysUtf8", "[S]\r\nk=\xC3\xA9t\xC3\xA9\r\n", Op::Write, "S", "j", "à", "true",
     "[S]\r\nk=\xC3\xA9t\xC3\xA9\r\nj=\xC3\xA0\r\n", false},
    {"SingleQuotesRemoved", "[S]\r\nk='v w'\r\n", Op::Read, "S", "k", "", "v w", {}, false},
    {"SingleQuotesKeepInnerBlanks", "[S]\r\nk=' v '\r\n", Op::Read, "S", "k", "", " v ", {}, false},
    {"MixedQuotesKept", "[S]\r\nk='v\"\r\n", Op::Read, "S", "k", "", "'v\"", {}, false},
    {"LoneSingleQuoteKept", "[S]\r\nk='\r\n", Op::Read, "S", "k", "", "'", {}, false},
    {"SingleQuotedValueWrittenSoItReadsBack", "[S]\r\n", Op::Write, "S", "k", "'q'", "true",
     "[S]\r\nk=\"'q'\"\r\n", false},
    {"DefaultLosesTrailingBlanks", "[S]\r\n", Op::Read, "S", "k", "abc   ", "abc", {}, false},
    {"DefaultKeepsLeadingBlanks", "[S]\r\n", Op::Read, "S", "k", "  abc", "  abc", {}, false},
    {"DefaultLosesDoubleQuotes", "", Op::Read, "S", "k", "\"a b\"", "a b", {}, false},
    {"DefaultLosesSingleQuotes", "", Op::Read, "S", "k", "'a b'", "a b", {}, false},
    {"DefaultLosesBlanksThenQuotes", "", Op::Read, "S", "k", "\"a\"  ", "a", {}, false},
    {"SectionNamedUpToTheLastBracket", "[S]x]\r\nk=1\r\n", Op::Read, "S]x", "k", "<def>", "1", {}, false},
    {"SectionNotNamedUpToTheFirstBracket", "[S]x]\r\nk=1\r\n", Op::Read, "S", "k", "<def>", "<def>", {}, false},
    {"SectionWithBracketListed", "[S]x]\r\nk=1\r\n", Op::Sections, "", "", "", "S]x", {}, false},
    {"OpenBracketWithoutCloseOpensNoSection", "[A]\r\nk=1\r\n[B\r\nj=2\r\n", Op::Read, "B", "j", "<def>",
     "<def>", {}, false},
    {"LinesAfterAnUnclosedHeaderStayInTheirSection", "[A]\r\nk=1\r\n[B\r\nj=2\r\n", Op::Read, "A", "j", "<def>",
     "2", {}, false},
    {"UnclosedHeaderNotListed", "[A]\r\nk=1\r\n[B\r\nj=2\r\n", Op::Sections, "", "", "", "A", {}, false},
    {"SectionsDifferingInCaseEachListed", "[S]\r\na=1\r\n[s]\r\nb=1\r\n[S]\r\nc=1\r\n", Op::Sections, "", "", "",
     "S|s", {}, false},
    {"KeysDifferingInCaseEachListed", "[S]\r\nk=1\r\nK=2\r\nk=3\r\n", Op::Keys, "S", "", "", "k|K", {}, false},
    {"LookupStillIgnoresCase", "[S]\r\nk=1\r\nK=2\r\n", Op::Read, "s", "K", "", "1", {}, false},
    {"OddLengthUtf16FileNotRewritten", oddUtf16(), Op::Write, "S", "b", "2", "false", {}, false},
    {"OddLengthUtf16FileNotGivenANewSection", oddUtf16(), Op::Write, "T", "b", "2", "false", {}, false},
    {"OddLengthUtf16FileStillRead", oddUtf16(), Op::Read, "S", "a", "<def>", "1", {}, false},
};

// The part after the slash in each test's name comes from here, so names have to be unique and
// made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, IniProfileRuleTest, ::testing::ValuesIn(kProfileCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- A file in the code page stays one ----

struct AnsiChange {
    const char* name;
    // A plain function pointer, so the lambdas in the table below must not capture anything.
    bool (*change)(IniFile&);
};

void PrintTo(const AnsiChange& c, std::ostream* os) { *os << c.name; }

class IniAnsiFileTest : public IniFileTest, public ::testing::WithParamInterface<AnsiChange> {};

// "A=café" holds the file's only bytes that are no UTF-8 (E9); B holds C3 A9 74 C3 A9, which the code page
// reads as "Ã©tÃ©" and UTF-8 as "été". Windows reads the file in the code page before and after any change.
TEST_P(IniAnsiFileTest, StaysInTheCodePageAcrossAChangeAndARestart)
{
    if (AnsiCodec::system().codePage() != "CP1252")
        GTEST_SKIP() << "the system code page is " << AnsiCodec::system().codePage().constData();
    // E9 stands before a line break and so cannot be UTF-8, which decides the encoding of the
    // whole file, B included.
    writeBytes(path(), "[S]\r\nA=caf\xE9\r\nB=\xC3\xA9t\xC3\xA9\r\n");
    const QString asWindowsReadsIt = QStringLiteral("Ã©tÃ©");
    IniFile ini(path());
    ASSERT_EQ(ini.readString(QStringLiteral("S"), QStringLiteral("B")), asWindowsReadsIt);

    // Each change removes the E9. The bytes left in B are valid UTF-8, so without something else
    // to mark the file it would now be read differently.
    ASSERT_TRUE(GetParam().change(ini));
    EXPECT_EQ(ini.readString(QStringLiteral("S"), QStringLiteral("B")), asWindowsReadsIt);

    // A new process reads the file from its bytes.
    IniFile::forgetParsedFiles();
    // With the cache emptied, the encoding has to be worked out from the bytes alone. A remembered
    // encoding would hide a file that had turned into UTF-8.
    EXPECT_EQ(IniFile(path()).readString(QStringLiteral("S"), QStringLiteral("B")), asWindowsReadsIt);
    bool ansi = false;
    // If decoding gives no value, the empty text does not contain the expected one, so the check
    // fails without dereferencing an empty optional.
    EXPECT_EQ(platform::decodeIniBytes(readBytes(path()), &ansi).value_or(QString()).contains(asWindowsReadsIt), true);
    EXPECT_TRUE(ansi);

    // And writes in the code page, as before.
    ASSERT_TRUE(IniFile(path()).writeString(QStringLiteral("S"), QStringLiteral("C"), QStringLiteral("à")));
    // In the code page à is the single byte E0. As UTF-8 it would be C3 A0.
    EXPECT_TRUE(readBytes(path()).contains("C=\xE0\r\n"));
    IniFile::forgetParsedFiles();
    EXPECT_EQ(IniFile(path()).readString(QStringLiteral("S"), QStringLiteral("C")), QStringLiteral("à"));
    EXPECT_EQ(IniFile(path()).readString(QStringLiteral("S"), QStringLiteral("B")), asWindowsReadsIt);
}

// Three ways to lose the byte: its value is replaced by plain ASCII, its key is removed, or it
// goes in a batch that also adds a section.
const AnsiChange kAnsiChanges[] = {
    {"ValueWritten", [](IniFile& ini) { return ini.writeString(QStringLiteral("S"), QStringLiteral("A"), QStringLiteral("cafe")); }},
    {"KeyRemoved", [](IniFile& ini) { return ini.removeKey(QStringLiteral("S"), QStringLiteral("A")); }},
    {"SeveralWritten", [](IniFile& ini) {
         return ini.writeStrings({{QStringLiteral("S"), QStringLiteral("A"), QStringLiteral("x")},
                                  {QStringLiteral("T"), QStringLiteral("k"), QStringLiteral("1")}});
     }},
};

INSTANTIATE_TEST_SUITE_P(Cases, IniAnsiFileTest, ::testing::ValuesIn(kAnsiChanges),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Parsing once per change ----

TEST_F(IniFileTest, ParsesTheFileOnceUntilItChanges)
{
    QByteArray text = "[S]\r\n";
    for (int i = 0; i < 50; ++i)
        text += "k" + QByteArray::number(i) + "=" + QByteArray::number(i) + "\r\n";
    writeBytes(path(), text);
    // The counter covers the whole process, including earlier tests, so only differences from this
    // point mean anything.
    const quint64 before = IniFile::parseCount();
    for (int i = 0; i < 50; ++i) {
        IniFile ini(path());  // a new object for every call, as the program's lookups make them
        EXPECT_EQ(ini.readString(QStringLiteral("S"), QStringLiteral("k%1").arg(i)), QString::number(i));
    }
    EXPECT_EQ(IniFile(path()).keys(QStringLiteral("S")).size(), 50);
    // 50 lookups and one listing, each through a new object, share one parse, so the parsed file
    // is kept outside the objects.
    EXPECT_EQ(IniFile::parseCount() - before, 1u);

    // Another program changes it: the next call sees the change and parses once more.
    writeBytes(path(), "[S]\r\nk0=changed\r\n");
    EXPECT_EQ(IniFile(path()).readString(QStringLiteral("S"), QStringLiteral("k0")), QStringLiteral("changed"));
    // k1 is gone from the new file, so nothing of the old parse may be left to answer for it.
    EXPECT_EQ(IniFile(path()).readString(QStringLiteral("S"), QStringLiteral("k1"), QStringLiteral("d")),
              QStringLiteral("d"));
    // The two reads after the change cost one parse between them.
    EXPECT_EQ(IniFile::parseCount() - before, 2u);

    // Our own write needs no parse to be read back.
    ASSERT_TRUE(IniFile(path()).writeString(QStringLiteral("S"), QStringLiteral("k1"), QStringLiteral("new")));
    EXPECT_EQ(IniFile(path()).readString(QStringLiteral("S"), QStringLiteral("k1")), QStringLiteral("new"));
    // Still 2: the write leaves its own result ready for the next read.
    EXPECT_EQ(IniFile::parseCount() - before, 2u);
}

TEST_F(IniFileTest, SameSizeRewritesInPlaceAreSeenAtOnce)
{
    // Rewritten in place (same inode), same size, many times within one clock tick.
    IniFile ini(path());
    // i % 10 is one digit, so each version is 10 bytes long and size alone cannot reveal the
    // change. The modification time may be the same as well.
    for (int i = 0; i < 30; ++i) {
        writeBytes(path(), "[S]\r\nk=" + QByteArray::number(i % 10) + "\r\n");
        // Stops at the first stale answer, and the number printed tells in which round it came.
        ASSERT_EQ(ini.readString(QStringLiteral("S"), QStringLiteral("k")), QString::number(i % 10)) << i;
    }
}

TEST_F(IniFileTest, FileReplacedByAnotherFileIsSeen)
{
    IniFile ini(path());
    writeBytes(path(), "[S]\r\nk=1\r\n");
    EXPECT_EQ(ini.readString(QStringLiteral("S"), QStringLiteral("k")), QStringLiteral("1"));
    // Same length as the first file, so after the rename the size gives no hint that another file
    // has taken the name.
    writeBytes(path(QStringLiteral("other.ini")), "[S]\r\nk=2\r\n");
    ASSERT_TRUE(QFile::remove(path()));
    // Once the file is removed the default must come back, not the value parsed before.
    EXPECT_EQ(ini.readString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("gone")), QStringLiteral("gone"));
    ASSERT_TRUE(QFile::rename(path(QStringLiteral("other.ini")), path()));
    EXPECT_EQ(ini.readString(QStringLiteral("S"), QStringLiteral("k")), QStringLiteral("2"));
}

// ---- Size: listing is linear in the file ----

TEST_F(IniFileTest, ListsAFileOf200000SectionsAndKeys)
{
    constexpr int kCount = 200000;
    QByteArray text;
    // Only avoids repeated growth of the buffer. The text may end up longer or shorter than this.
    text.reserve(kCount * 24);
    for (int i = 0; i < kCount; ++i)
        text += "[S" + QByteArray::number(i) + "]\r\nk=" + QByteArray::number(i) + "\r\n";
    // The second half puts as many keys into one section, so both listings are tried at full size.
    // Comparing each name with all earlier ones would take billions of steps here.
    text += "[Big]\r\n";
    for (int i = 0; i < kCount; ++i)
        text += "k" + QByteArray::number(i) + "=1\r\n";
    writeBytes(path(), text);
    IniFile ini(path());
    const QStringList sections = ini.sections();
    // The one extra section is [Big].
    ASSERT_EQ(sections.size(), kCount + 1);
    // S0 is the first entry, so the position in the list equals the number in the name.
    EXPECT_EQ(sections[123456], QStringLiteral("S123456"));
    const QStringList keys = ini.keys(QStringLiteral("big"));
    ASSERT_EQ(keys.size(), kCount);
    EXPECT_EQ(keys.back(), QStringLiteral("k199999"));
    EXPECT_EQ(ini.readString(QStringLiteral("s199999"), QStringLiteral("K")), QStringLiteral("199999"));
    ASSERT_TRUE(ini.writeString(QStringLiteral("S5"), QStringLiteral("j"), QStringLiteral("x")));
    // A write to a section near the top must add its key there, even though thousands of other
    // names start with S5.
    EXPECT_EQ(ini.keys(QStringLiteral("S5")), (QStringList{"k", "j"}));
}

// ---- Failed writes: the old file stays whole and the caller hears of it ----

struct FailedWriteCase {
    const char* name;
    rlim_t limit;  // bytes any file may grow to
};

void PrintTo(const FailedWriteCase& c, std::ostream* os) { *os << c.name; }

class IniFailedWriteTest : public IniFileTest, public ::testing::WithParamInterface<FailedWriteCase> {};

TEST_P(IniFailedWriteTest, LeavesTheOldFileWholeAndReportsIt)
{
    // 42 bytes. The new line \"Speed=4\" with its ending adds 9 and makes 51, and the longer model
    // name adds 10 and makes 52.
    const QByteArray before = "[Main]\r\nPort=USB\r\nModel=T4\r\n[Other]\r\nx=1\r\n";
    writeBytes(path(), before);
    IniFile ini(path());
    // Both start as true, so the checks below pass only if the calls report failure themselves.
    bool added = true;
    bool replaced = true;
    {
        // Both changes make the file larger than the limit (51 and 52 bytes).
        platform_test::FileSizeLimit limit(GetParam().limit);
        ASSERT_TRUE(limit.active());
        added = ini.writeString(QStringLiteral("Main"), QStringLiteral("Speed"), QStringLiteral("4"));
        replaced = ini.writeString(QStringLiteral("Main"), QStringLiteral("Model"), QStringLiteral("T4-012345678"));
    }
    EXPECT_FALSE(added);
    EXPECT_FALSE(replaced);
    EXPECT_EQ(readBytes(path()), before);
    // The values are read through the same object, so a failed change that had already reached the
    // parsed copy would show here.
    EXPECT_EQ(ini.readString(QStringLiteral("Main"), QStringLiteral("Speed"), QStringLiteral("none")),
              QStringLiteral("none"));
    EXPECT_EQ(ini.readString(QStringLiteral("Main"), QStringLiteral("Model")), QStringLiteral("T4"));
    QStringList left = QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden);
    // The fixture points XDG_RUNTIME_DIR at this folder, so lock files are expected here. Anything
    // else beside test.ini would be a leftover of the failed write.
    left.removeIf([](const QString& name) { return name.endsWith(QStringLiteral(".lock")); });
    EXPECT_EQ(left, QStringList{QStringLiteral("test.ini")});
}

// The limits fail at the first byte, part way, and at the very end: 50 is one byte short of the
// smaller result of 51.
const FailedWriteCase kFailedWriteCases[] = {
    {"NoRoomAtAll", 0},
    {"RoomForPartOfTheFile", 16},
    {"RoomForAllButTheLastByte", 50},
};

INSTANTIATE_TEST_SUITE_P(Cases, IniFailedWriteTest, ::testing::ValuesIn(kFailedWriteCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Two running copies of the program ----

TEST_F(IniFileTest, TwoProcessesWritingLoseNoKey)
{
    // The file and its section exist before the children start, so they compete only in adding
    // keys.
    writeBytes(path(), "[S]\r\n");
    constexpr int kProcesses = 3;
    constexpr int kKeys = 30;
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        // The child leaves through _exit, so it neither runs the remaining tests nor destroys the
        // fixture, which would delete the folder its siblings are still writing to.
        if (pid == 0) {
            IniFile ini(path());
            // The loop calls writeString first and then combines the result with ok, so one
            // failure is remembered and the remaining keys are still written.
            bool ok = true;
            for (int i = 0; i < kKeys; ++i)
                ok = ini.writeString(QStringLiteral("S"), QStringLiteral("p%1k%2").arg(p).arg(i), QString::number(i)) && ok;
            ::_exit(ok ? 0 : 1);
        }
        // Only the parent gets here. All children are started before the first wait, so their
        // writes can overlap.
        children.push_back(pid);
    }
    for (const pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        // The exit code carries the child's verdict, because expectations that fail in a child are
        // not counted in this process.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // 3 processes with 30 keys each give 90. The names carry the process number, so a lower count
    // means a lost write, not a shared key.
    EXPECT_EQ(IniFile(path()).keys(QStringLiteral("S")).size(), kProcesses * kKeys);
}

}  // namespace
