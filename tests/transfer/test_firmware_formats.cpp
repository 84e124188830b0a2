// Tests of the firmware wire formats: DFU head, environment-variable image, V10 stream header, packet sizes, file checks.
#include "bytes_assert.h"
#include "../private_folders.h"
#include "transfer/firmware_formats.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace firmware;
using transfer_test::hex;
using transfer_test::sameBytes;

namespace {

// The environment lines a=1 and b= with the value 7.
QByteArray exampleImage()
{
    // The content here is 3 + 1 + 2 + 1 = 7 bytes: a=1, a NUL, b= and the value, which gets no
    // separator before it. That is well below the 65,532 bytes an image can hold, so the optional
    // is dereferenced without a test.
    return *EnvVarImage::build(EnvVarImage::content({"a=1", "b="}, "7"));
}

TEST(EnvVarImage, ExampleContentIsLinesJoinedByNulWithTheValueAppended)
{
    const QByteArray image = exampleImage();
    ASSERT_EQ(image.size(), 65536);
    // The content begins at offset 4, behind the four CRC bytes. The length 7 must be given
    // because the literal holds a NUL, at which QByteArray would otherwise stop after a=1.
    EXPECT_TRUE(sameBytes(image.mid(4, 7), QByteArray("a=1\0b=7", 7)));
    // Offset 11 is the 4 CRC bytes plus the 7 content bytes. From there to the end the image must
    // be zero, since the CRC covers this padding too.
    EXPECT_EQ(image.mid(11), QByteArray(65536 - 11, '\0'));
}

TEST(EnvVarImage, ExampleCrcCoversBytesFourToTheEnd)
{
    const QByteArray image = exampleImage();
    // Standard CRC-32 of bytes 4 .. 65,535, little-endian.
    EXPECT_TRUE(sameBytes(image.first(4), hex("CD D4 F0 F3")));
    EXPECT_TRUE(EnvVarImage::crcMatches(image));
    QByteArray spoilt = image;
    // 70000 % 65536 is 4464, a byte deep in the zero padding. Changing it shows that the check
    // covers the whole image and not just the 7 content bytes.
    spoilt[70000 % 65536] = 'x';
    EXPECT_FALSE(EnvVarImage::crcMatches(spoilt));
}

TEST(DfuHead, EnvironmentExampleHeadBytes)
{
    const QByteArray head = EnvVarImage::head(exampleImage()).bytes();
    // The second group is 65,536 in little-endian order, the size of the whole image with its CRC
    // bytes, and 05 is the type. The first group is the head's own checksum field, which differs
    // from the CRC stored inside the image. These 9 bytes and the 67 zeros below make up the 76
    // bytes of a head.
    QByteArray expected = hex("11 40 6F 0E  00 00 01 00  05");
    expected.append(QByteArray(67, '\0'));
    EXPECT_TRUE(sameBytes(head, expected));
}

TEST(DfuHead, ParsesWhatItBuildsAndRefusesAShortHead)
{
    DfuHead h;
    h.crc = 0x01020304;
    h.length = 2049;
    h.type = 7;
    const auto back = DfuHead::parse(h.bytes());
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->crc, 0x01020304u);
    EXPECT_EQ(back->length, 2049u);
    EXPECT_EQ(back->type, 7);
    // A head is 76 bytes long, so 75 is the longest input that must still be refused; parse
    // answers with an empty optional.
    EXPECT_FALSE(DfuHead::parse(h.bytes().first(75)).has_value());
}

// One row gives the raw bytes of a file, the value to append and the content expected from both.
// The expected bytes need an explicit length wherever they contain a NUL.
struct ContentCase {
    const char* name;
    QByteArray file;
    QByteArray value;
    QByteArray content;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of the struct. Without it a failing case would be printed as a dump of the object's bytes.
void PrintTo(const ContentCase& c, std::ostream* os)
{
    *os << c.name;
}

class EnvContent : public ::testing::TestWithParam<ContentCase> {};

TEST_P(EnvContent, JoinsTheLinesOfTheFile)
{
    const ContentCase& c = GetParam();
    EXPECT_TRUE(sameBytes(EnvVarImage::content(EnvVarImage::splitLines(c.file), c.value), c.content));
}

// A break at the very end of the file adds no line, but a second one does: a=1, b= and an empty
// line give 3 + 1 + 2 + 1 + 0 + 1 = 8 bytes, with a NUL before the 7. That literal is written in
// two pieces because \07 would be read as a single octal escape. CRLF, a lone LF and a lone CR
// each count as one break.
INSTANTIATE_TEST_SUITE_P(
    Files, EnvContent,
    ::testing::Values(ContentCase{"two_lines_crlf", "a=1\r\nb=\r\n", "7", QByteArray("a=1\0b=7", 7)},
                      ContentCase{"two_lines_without_last_break", "a=1\nb=", "7", QByteArray("a=1\0b=7", 7)},
                      ContentCase{"ending_with_an_empty_line", "a=1\r\nb=\r\n\r\n", "7", QByteArray("a=1\0b=\0" "7", 8)},
                      ContentCase{"empty_file", "", "7", "7"},
                      ContentCase{"lone_cr_breaks", "a=1\rb=\r", "9", QByteArray("a=1\0b=9", 7)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EnvVarImage, AnEmptyFileAndAnEmptyValueGiveAnImageOfZerosWithItsCrc)
{
    // An empty env.txt and an empty value: nothing to copy (the sanitizer build checks the copy's source).
    const std::optional<QByteArray> image = EnvVarImage::build(EnvVarImage::content(EnvVarImage::splitLines({}), {}));
    ASSERT_TRUE(image.has_value());
    ASSERT_EQ(image->size(), 65536);
    // The zeros are checked from offset 4, because the first four bytes hold the CRC of the 65,532
    // zeros behind them.
    EXPECT_EQ(image->mid(4), QByteArray(65532, '\0'));
    EXPECT_TRUE(EnvVarImage::crcMatches(*image));
    // A default view has a null data pointer and size 0. It counts as empty content and still
    // yields an image, not a refusal.
    EXPECT_TRUE(EnvVarImage::build(QByteArrayView()).has_value());
}

TEST(EnvVarImage, RefusesContentThatDoesNotFit)
{
    // 65,532 is the image size of 65,536 less the 4 CRC bytes. Content of exactly that size leaves
    // no padding and is accepted; one byte more is refused, not cut off.
    EXPECT_TRUE(EnvVarImage::build(QByteArray(65532, 'x')).has_value());
    EXPECT_FALSE(EnvVarImage::build(QByteArray(65533, 'x')).has_value());
}

TEST(RawFirmwareStream, HeaderBytes)
{
    const auto header = RawFirmwareStream::header(QStringLiteral("fw.img"), 16385);
    ASSERT_TRUE(header.has_value());
    // The name and the decimal size are each closed by a comma, and no line break follows the last
    // one. The literal holds no NUL, so its length needs no separate argument.
    EXPECT_TRUE(sameBytes(*header, QByteArray("\x1b\x1c& V1 do \"update_firmware\"\r\nfw.img,16385,")));
}

struct NameCase {
    const char* name;
    QString fileName;
    bool fits;
};

void PrintTo(const NameCase& c, std::ostream* os)
{
    *os << c.name;
}

class HeaderName : public ::testing::TestWithParam<NameCase> {};

TEST_P(HeaderName, RefusesANameThatWouldBreakTheHeader)
{
    // Both functions are asked about the same name, so the check made beforehand and the header
    // builder cannot drift apart: a name that does not fit must also give no header.
    EXPECT_EQ(RawFirmwareStream::nameFits(GetParam().fileName), GetParam().fits);
    EXPECT_EQ(RawFirmwareStream::header(GetParam().fileName, 10).has_value(), GetParam().fits);
}

// The header puts the name unquoted before a comma, so a comma inside it would shift the size
// field. The accented letter passes because it has a single-byte Latin-1 code, while the two wide
// characters have none.
INSTANTIATE_TEST_SUITE_P(Names, HeaderName,
                         ::testing::Values(NameCase{"plain", QStringLiteral("update_v2.1.zip"), true},
                                           NameCase{"latin1", QStringLiteral("f\u00e9.img"), true},
                                           NameCase{"comma", QStringLiteral("a,b.img"), false},
                                           NameCase{"quote", QStringLiteral("a\"b.img"), false},
                                           NameCase{"line_break", QStringLiteral("a\r\nb.img"), false},
                                           NameCase{"semicolon", QStringLiteral("a;b.img"), false},
                                           NameCase{"wide_character", QStringLiteral("\u56fa\u4ef6.img"), false},
                                           NameCase{"empty", QString(), false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RawFirmwareStream, ReplyIsOkWithNothingButItsLineEnd)
{
    EXPECT_TRUE(RawFirmwareStream::replyIsOk("OK"));
    EXPECT_TRUE(RawFirmwareStream::replyIsOk("OK\r\n"));
    EXPECT_TRUE(RawFirmwareStream::replyIsOk("OK\n"));
    // Whatever follows the line end is no part of this answer: a stale or doubled one, an extra byte.
    EXPECT_FALSE(RawFirmwareStream::replyIsOk(QByteArray("OK\0zz", 5)));
    // The explicit length 5 keeps the trailing NUL in the reply. Without it the array would end
    // after the line feed and equal the accepted answer above.
    EXPECT_FALSE(RawFirmwareStream::replyIsOk(QByteArray("OK\r\n\0", 5)));
    // The last O could be the start of a second OK, so even one byte after the line end spoils the
    // reply.
    EXPECT_FALSE(RawFirmwareStream::replyIsOk("OK\r\nO"));
    EXPECT_FALSE(RawFirmwareStream::replyIsOk("NO"));
    EXPECT_FALSE(RawFirmwareStream::replyIsOk("OKAY"));
    EXPECT_FALSE(RawFirmwareStream::replyIsOk("O"));
    EXPECT_FALSE(RawFirmwareStream::replyIsOk(""));
}

// One reply is read by two functions with different rules, so each row holds the expected packet
// size for both.
struct SizeCase {
    const char* name;
    QByteArray reply;
    int mainWindow;
    int ota;
};

void PrintTo(const SizeCase& c, std::ostream* os)
{
    *os << c.name;
}

class PacketSizes : public ::testing::TestWithParam<SizeCase> {};

TEST_P(PacketSizes, FromThePackLengthReply)
{
    EXPECT_EQ(MainWindowPacketSize(GetParam().reply), GetParam().mainWindow);
    EXPECT_EQ(OtaPacketSize(GetParam().reply), GetParam().ota);
}

// The reply is a little-endian number: DC 05 00 00 is 0x05DC, or 1500. The main window takes 1500,
// 1000 and 512 as they are, where OTA gives 1024. Zero and values above 1 MiB fall back to 8192
// and 1024; 00 04 10 00 is 1,049,600, just past that limit. With three bytes the main window uses
// its fallback, while OTA still gets 4096 from what arrived.
INSTANTIATE_TEST_SUITE_P(
    Replies, PacketSizes,
    ::testing::Values(SizeCase{"size_4096", hex("00 10 00 00"), 4096, 4096},
                      SizeCase{"size_1500", hex("DC 05 00 00"), 1500, 1024},
                      SizeCase{"size_1000", hex("E8 03 00 00"), 1000, 1024},
                      SizeCase{"size_512", hex("00 02 00 00"), 512, 1024},
                      SizeCase{"zero", hex("00 00 00 00"), 8192, 1024},
                      SizeCase{"one_mib", hex("00 00 10 00"), 1 << 20, 1 << 20},
                      SizeCase{"above_one_mib", hex("00 04 10 00"), 8192, 1024},
                      SizeCase{"huge", hex("FF FF FF FF"), 8192, 1024},
                      SizeCase{"three_bytes", hex("00 10 00"), 8192, 4096},
                      SizeCase{"no_reply", QByteArray(), 8192, 1024}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PacketCount, RoundsUpAndGivesNoneForAnEmptyFile)
{
    EXPECT_EQ(PacketCount(3 * 4096, 4096), 3);
    // One byte over three full packets needs a fourth packet to carry it.
    EXPECT_EQ(PacketCount(3 * 4096 + 1, 4096), 4);
    EXPECT_EQ(PacketCount(0, 4096), 0);
    EXPECT_EQ(PacketCount(2 * 8192 + 1, 8192), 3);
}

TEST(FirmwareFileCheck, RefusesMissingEmptyAndHeadlessFiles)
{
    PrivateFolders folders;
    ASSERT_TRUE(folders.valid());
    // The file is closed and flushed when f goes out of scope, so its full size is on disk before
    // the path is used. EXPECT is used because a fatal ASSERT returns without a value, which a
    // lambda returning a path does not allow.
    auto write = [&](const char* name, qsizetype bytes) {
        const QString path = folders.root + QLatin1Char('/') + QLatin1String(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(bytes, 'x'));
        return path;
    };
    EXPECT_EQ(CheckFirmwareFile(folders.root + QStringLiteral("/none.bin"), false), FileCheck::Missing);
    EXPECT_EQ(CheckFirmwareFile(write("empty.bin", 0), false), FileCheck::Empty);
    // The second argument asks for room for a 76-byte DFU head. The same 75 bytes pass when it is
    // false, as the next line shows.
    EXPECT_EQ(CheckFirmwareFile(write("short.bin", 75), true), FileCheck::NoDfuHead);
    EXPECT_EQ(CheckFirmwareFile(write("short2.bin", 75), false), FileCheck::Ok);
    std::int64_t size = 0;
    EXPECT_EQ(CheckFirmwareFile(write("head.bin", 76), true, &size), FileCheck::Ok);
    EXPECT_EQ(size, 76);
    // A folder exists but is not a file, so it is reported like a missing one.
    EXPECT_EQ(CheckFirmwareFile(folders.root, false), FileCheck::Missing);
}

TEST(FirmwareFileCheck, RefusesAFileOfTwoGibibytes)
{
    PrivateFolders folders;
    ASSERT_TRUE(folders.valid());
    const QString path = folders.root + QStringLiteral("/big.bin");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A sparse file: no disk space is used.
    ASSERT_TRUE(f.resize(std::int64_t{1} << 31));
    f.close();
    EXPECT_EQ(CheckFirmwareFile(path, false), FileCheck::TooLarge);
    // 2^31 - 1 bytes is the largest size a signed 32-bit number can hold, and it is the last one
    // accepted.
    ASSERT_TRUE(QFile::resize(path, (std::int64_t{1} << 31) - 1));
    EXPECT_EQ(CheckFirmwareFile(path, false), FileCheck::Ok);
}

}  // namespace
