// Tests of the picture conversion to 1-bit BMP files: every format, the black-or-white rule, scaling, bytes, limits, bad files.
#include "picture_test_images.h"

#include "core/dialog_service.h"
#include "core/mdlGlobal.h"
#include "core/picture_convert.h"
#include "core/text_provider.h"
#include "platform/platform_test_util.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include <zlib.h>

namespace {

using namespace picture_test;

// Gives an empty array for a file that cannot be opened as well as for an empty one. Comparing
// with known content therefore also proves that the file exists.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces whatever the file held. Writing zero bytes counts as success, which the truncation test
// needs for its cut to nothing.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QString hexOf(const QByteArray& bytes) { return QString::fromLatin1(bytes.toHex(' ').toUpper()); }

// Gives each test a temporary folder of its own, fixed message texts and a recording dialog
// service, so that a failed conversion can be checked by its return value and by the exact box it
// shows. The usual path is `source()` to write a picture, `convert()` to run it and read the
// result back, then `onlyBox()` for the message.
class PictureConvert : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so nothing is written to a folder
        // that does not exist.
        ASSERT_TRUE(dir.isValid());
        // Kept so that TearDown can put the variable back. During the test it points into the
        // temporary folder.
        savedLocalAppData_ = qgetenv("LOCALAPPDATA");
        qputenv("LOCALAPPDATA", dir.path().toUtf8());
        MsgTitleError = QStringLiteral("Error");
        ErrImageConvertText = QStringLiteral("Cannot convert the picture");
        ErrImageWidthText = QStringLiteral("Picture too wide");
        // Answers a single key and gives empty text for the others, so the message for a missing
        // file can be told apart from the general one set above.
        core::setLangTextProvider([](const QString& key) {
            return key == QLatin1String("_Err_FileNotExist") ? QStringLiteral("File not found") : QString();
        });
        // The service is registered by address and belongs to the fixture, so TearDown has to
        // unregister it before the fixture is destroyed.
        core::setDialogService(&boxes);
    }

    void TearDown() override
    {
        core::setDialogService(nullptr);
        core::setLangTextProvider(nullptr);
        ResetGlobals();
        qputenv("LOCALAPPDATA", savedLocalAppData_);
    }

    // Only builds the name; the file need not exist.
    QString path(const QString& name) const { return dir.filePath(name); }

    // Writes a source picture and returns its full path. The check is an EXPECT because gtest's
    // ASSERT macros cannot be used in a function that returns a value.
    QString source(const QString& name, const QByteArray& bytes)
    {
        const QString p = path(name);
        EXPECT_TRUE(writeFile(p, bytes)) << name.toStdString();
        return p;
    }

    // Converts and reads the result back; an invalid Mono when the conversion failed.
    Mono convert(const QString& src, float scale = 1.0f)
    {
        const QString dst = path(QStringLiteral("CBT.bmp"));
        // Several tests call this in a loop with the same destination. Without the removal, the
        // result of an earlier case could be taken for the present one.
        QFile::remove(dst);
        if (!ConvertPictureTo1BitBmp(src, dst, scale))
            return Mono{};
        return readMono(readFile(dst));
    }

    // The one box shown, as "caption|text".
    QString onlyBox() const
    {
        const auto shown = boxes.boxes();
        // A count other than one is returned as text such as "0 boxes" or "2 boxes", so a failed
        // comparison shows what went wrong. Loops must clear the recorder between cases for this
        // to work.
        if (shown.size() != 1)
            return QStringLiteral("%1 boxes").arg(shown.size());
        return shown.first().caption + QLatin1Char('|') + shown.first().text;
    }

    // Files in the folder besides the ones named.
    QStringList folderEntries() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

    QTemporaryDir dir;
    core::RecordingDialogService boxes;

private:
    QByteArray savedLocalAppData_;
};

// 16 rows of 16 pixels. The upper eight are black on the left and white on the right, the lower
// eight the other way round.
const QStringList kQuadrants = {
    QStringLiteral("BBBBBBBBWWWWWWWW"), QStringLiteral("BBBBBBBBWWWWWWWW"), QStringLiteral("BBBBBBBBWWWWWWWW"),
    QStringLiteral("BBBBBBBBWWWWWWWW"), QStringLiteral("BBBBBBBBWWWWWWWW"), QStringLiteral("BBBBBBBBWWWWWWWW"),
    QStringLiteral("BBBBBBBBWWWWWWWW"), QStringLiteral("BBBBBBBBWWWWWWWW"), QStringLiteral("WWWWWWWWBBBBBBBB"),
    QStringLiteral("WWWWWWWWBBBBBBBB"), QStringLiteral("WWWWWWWWBBBBBBBB"), QStringLiteral("WWWWWWWWBBBBBBBB"),
    QStringLiteral("WWWWWWWWBBBBBBBB"), QStringLiteral("WWWWWWWWBBBBBBBB"), QStringLiteral("WWWWWWWWBBBBBBBB"),
    QStringLiteral("WWWWWWWWBBBBBBBB"),
};

TEST_F(PictureConvert, convertsEveryFormatToTheSameBlackAndWhiteBitmap)
{
    // The quadrants are 8 x 8 pixels, the block size of JPEG. Each block has one flat colour, so
    // lossy compression leaves no blurred edges and the JPEG cases can be compared exactly with
    // the lossless ones.
    const Pattern q = Pattern::quadrants();
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"a.png", pngBytes(q, PngKind::Rgb)},
        {"b.png", pngBytes(q, PngKind::Rgba)},
        {"c.png", pngBytes(q, PngKind::Gray)},
        {"a.jpg", jpegBytes(q, JpegKind::Rgb)},
        {"b.jpg", jpegBytes(q, JpegKind::Gray)},
        {"c.jpg", jpegBytes(q, JpegKind::Progressive)},
        {"d.jpg", jpegBytes(q, JpegKind::CmykAdobe)},
        {"a.gif", gifBytes(16, 16, {gifFrameOf(Pattern::quadrants('r'))})},
        {"a.bmp", bmpBytes(q, BmpKind::Rgb24)},
        {"b.bmp", bmpBytes(q, BmpKind::Pal8)},
        {"c.bmp", bmpBytes(q, BmpKind::Rle8)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Mono m = convert(source(QString::fromLatin1(c.name), c.bytes));
        ASSERT_TRUE(m.valid) << m.problem.toStdString() << " boxes: " << onlyBox().toStdString();
        EXPECT_EQ(m.rows(), kQuadrants);
    }
    // The recorder is not cleared in the loop, so this one check covers all the conversions above.
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

TEST_F(PictureConvert, losslessFormatsKeepSinglePixels)
{
    // Traced by row, `l` and `y` become white and `r` becomes black: "WrWyW" gives "WBWWW". The
    // width of 5 also forces padding in the BMP sources; at 24 bits a row is 15 bytes, stored as
    // 16.
    const Pattern p = Pattern::fromRows({"BWlWB", "WrWyW", "lBWBl"});
    const QStringList expected = {QStringLiteral("BWWWB"), QStringLiteral("WBWWW"), QStringLiteral("WBWBW")};
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    // JPEG is left out because single pixels do not survive its compression. The 1-bit case starts
    // from a pattern that is already black and white, as it has only two palette entries.
    const Case cases[] = {
        {"rgb.png", pngBytes(p, PngKind::Rgb)},
        {"frame.gif", gifBytes(5, 3, {gifFrameOf(Pattern::fromRows({"BWlWB", "WrWWW", "lBWBl"}))})},
        {"rgb24.bmp", bmpBytes(p, BmpKind::Rgb24)},
        {"topdown.bmp", bmpBytes(p, BmpKind::Rgb24TopDown)},
        {"rgb32.bmp", bmpBytes(p, BmpKind::Rgb32)},
        {"565.bmp", bmpBytes(p, BmpKind::Bitfields565)},
        {"pal8.bmp", bmpBytes(p, BmpKind::Pal8)},
        {"pal4.bmp", bmpBytes(p, BmpKind::Pal4)},
        {"rle8.bmp", bmpBytes(p, BmpKind::Rle8)},
        {"core.bmp", bmpBytes(p, BmpKind::Core24)},
        {"pal1.bmp", bmpBytes(Pattern::fromRows({"BWWWB", "WBWWW", "WBWBW"}), BmpKind::Pal1Inverted)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Mono m = convert(source(QString::fromLatin1(c.name), c.bytes));
        ASSERT_TRUE(m.valid) << m.problem.toStdString() << " boxes: " << onlyBox().toStdString();
        EXPECT_EQ(m.rows(), expected);
    }
}

TEST_F(PictureConvert, blackUpTo382AndWhiteFrom383)
{
    // Nearest of black and white: r + g + b <= 382 is black, no weighting of the channels.
    Pattern p = Pattern::filled(8, 1, {});
    // The sums are 382, 383, 382, 383, 255, 510, 382 and 383, which gives B and W in turn. The
    // seventh colour, 255 + 127 + 0, shows that the channels count equally: with the usual
    // brightness weights it would come to about 151 of 255 and turn white.
    const Rgba colours[8] = {{127, 127, 128, 255}, {127, 128, 128, 255}, {128, 127, 127, 255}, {128, 128, 127, 255},
                             {0, 0, 255, 255},     {0, 255, 255, 255},   {255, 127, 0, 255},   {255, 128, 0, 255}};
    for (int i = 0; i < 8; ++i)
        p.pixels[static_cast<std::size_t>(i)] = colours[i];
    const Mono m = convert(source(QStringLiteral("edge.bmp"), bmpBytes(p, BmpKind::Rgb24)));
    ASSERT_TRUE(m.valid) << m.problem.toStdString();
    EXPECT_EQ(m.rows(), QStringList{QStringLiteral("BWBWBWBW")});
    // Asks the rule directly on both sides of its border. The largest sum is 765, an odd number,
    // so no colour lies exactly halfway.
    EXPECT_TRUE(picture::IsNearerToBlack(127, 127, 128));
    EXPECT_FALSE(picture::IsNearerToBlack(127, 128, 128));
}

TEST_F(PictureConvert, writesTheBmpByteForByte)
{
    // Nine pixels are one more than a byte holds, so the test covers the step into a second byte
    // as well as the padding to four.
    const QString src = source(QStringLiteral("nine.bmp"), bmpBytes(Pattern::fromRows({"BWBWBWBWB", "WWWWWWWWW"}), BmpKind::Rgb24));
    const QString dst = path(QStringLiteral("CBT.bmp"));
    ASSERT_TRUE(ConvertPictureTo1BitBmp(src, dst, 1.0f));
    // Rows are stored from the bottom up, with the leftmost pixel in the highest bit and 1 for
    // white. The top row is 0101 0101 and then 0, which is 55 00 before padding. The heads and the
    // palette take 14 + 40 + 8 = 62 bytes, and two rows of 4 bytes bring the file to 70. `fromHex`
    // skips the blanks between the groups.
    const QByteArray expected = QByteArray::fromHex(
        "424D 46000000 0000 0000 3E000000"                    // file head: size 70, pixels at 62
        "28000000 09000000 02000000 0100 0100 00000000"       // 40-byte head, 9 x 2, 1 plane, 1 bit, no compression
        "08000000 00000000 00000000 00000000 00000000"        // 8 bytes of pixels, no resolution, all colours
        "00000000 FFFFFF00"                                   // black, white
        "FF800000"                                            // bottom row: all white, padded
        "55000000");                                          // top row: B W B W B W B W B, padded
    const QByteArray actual = readFile(dst);
    EXPECT_EQ(actual, expected) << "actual:   " << hexOf(actual).toStdString() << "\nexpected: " << hexOf(expected).toStdString();
}

TEST_F(PictureConvert, rowsArePaddedToWholeFourByteGroups)
{
    struct Case {
        int width;
        int stride;
    };
    // A row takes (width + 31) / 32 * 4 bytes in whole numbers. 32 pixels still fit into 4 bytes,
    // 33 need 8, and 65 need 12.
    const Case cases[] = {{1, 4}, {31, 4}, {32, 4}, {33, 8}, {64, 8}, {65, 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        const Mono m = convert(source(QStringLiteral("w.bmp"), bmpBytes(Pattern::filled(c.width, 3, colourOf('W')), BmpKind::Rgb24)));
        ASSERT_TRUE(m.valid) << m.problem.toStdString();
        // 62 bytes of heads and palette come before three rows of equal length.
        EXPECT_EQ(m.file.size(), 62 + 3 * c.stride);
        // A white row is 1 bits up to the width, 0 bits after it.
        const QByteArray row = m.file.mid(62, c.stride);
        for (int bit = 0; bit < c.stride * 8; ++bit) {
            // Bit 0 of the row is the highest bit of its first byte. At a width of 33 the fifth
            // byte must be 80: one white pixel, then zeros.
            const bool set = (static_cast<std::uint8_t>(row[bit / 8]) >> (7 - bit % 8)) & 1;
            ASSERT_EQ(set, bit < c.width) << "bit " << bit;
        }
    }
}

TEST_F(PictureConvert, scaleRoundsHalvesToTheEvenNeighbour)
{
    struct Case {
        int size;
        float scale;
        int expected;
    };
    // Halves go to the even neighbour: 5 x 1.5 = 7.5 gives 8, but 3 x 1.5 = 4.5 gives 4. The
    // answer -1 means there is no usable size. It comes when the result rounds to zero, as 1 x 0.5
    // does, when it passes 20000, as 10000 x 2.5 does, and for scales that are zero, negative or
    // not finite.
    const Case cases[] = {
        {5, 1.5f, 8},   {3, 1.5f, 4},  {1, 2.5f, 2},   {3, 2.5f, 8},     {10, 3.0f, 30},  {7, 1.0f, 7},
        {1, 0.4f, -1},  {1, 0.5f, -1}, {3, 0.5f, 2},   {0, 1.0f, -1},    {5, 0.0f, -1},   {5, -1.5f, -1},
        {5, std::numeric_limits<float>::quiet_NaN(), -1}, {5, std::numeric_limits<float>::infinity(), -1},
        {20000, 1.0f, 20000}, {10000, 2.5f, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(picture::ScaledSize(c.size, c.scale), c.expected) << c.size << " x " << c.scale;

    // Each side is rounded by itself: 5 x 3 at 1.5 becomes 8 x 4, so the proportions may shift a
    // little.
    const Mono m = convert(source(QStringLiteral("s.bmp"), bmpBytes(Pattern::filled(5, 3, colourOf('B')), BmpKind::Rgb24)), 1.5f);
    ASSERT_TRUE(m.valid) << m.problem.toStdString();
    EXPECT_EQ(m.width, 8);
    EXPECT_EQ(m.height, 4);
}

TEST_F(PictureConvert, enlargingRepeatsPixels)
{
    const QString src = source(QStringLiteral("e.bmp"), bmpBytes(Pattern::fromRows({"BWB", "WBW"}), BmpKind::Rgb24));
    Mono m = convert(src, 2.0f);
    ASSERT_TRUE(m.valid);
    EXPECT_EQ(m.rows(), (QStringList{QStringLiteral("BBWWBB"), QStringLiteral("BBWWBB"), QStringLiteral("WWBBWW"),
                                     QStringLiteral("WWBBWW")}));
    m = convert(src, 1.5f);  // 4 x 3: column x takes source column x * 3 / 4, row y source row y * 2 / 3
    ASSERT_TRUE(m.valid);
    // The four columns take source columns 0, 0, 1 and 2, which turns "BWB" into "BBWB". The three
    // rows take source rows 0, 0 and 1.
    EXPECT_EQ(m.rows(), (QStringList{QStringLiteral("BBWB"), QStringLiteral("BBWB"), QStringLiteral("WWBW")}));
}

TEST_F(PictureConvert, shrinkingKeepsBlackPixels)
{
    // The only black pixel is in the last column of the lower row, where taking the upper left
    // pixel of each 2 x 2 block would miss it.
    const QString src = source(QStringLiteral("k.bmp"), bmpBytes(Pattern::fromRows({"WWWW", "WWWB"}), BmpKind::Rgb24));
    const Mono m = convert(src, 0.5f);
    ASSERT_TRUE(m.valid);
    // Each result pixel stands for a 2 x 2 block. The left block is all white; the right one holds
    // a single black pixel, and that is enough to make it black.
    EXPECT_EQ(m.rows(), QStringList{QStringLiteral("WB")});
}

TEST_F(PictureConvert, animatedGifGivesItsFirstFrame)
{
    GifFrame first = gifFrameOf(Pattern::fromRows({"BWWB", "WBBW"}));
    // Entirely black, so a decoder that went on to the second frame would give a visibly different
    // result.
    GifFrame second = gifFrameOf(Pattern::fromRows({"BBBB", "BBBB"}));
    const Mono m = convert(source(QStringLiteral("anim.gif"), gifBytes(4, 2, {first, second})));
    ASSERT_TRUE(m.valid) << onlyBox().toStdString();
    EXPECT_EQ(m.rows(), (QStringList{QStringLiteral("BWWB"), QStringLiteral("WBBW")}));
}

TEST_F(PictureConvert, gifTransparencyAndUncoveredScreenAreWhite)
{
    // A 3 x 2 frame at (1, 1) on a 5 x 4 screen; index 0 (black) is transparent, red stays black.
    GifFrame frame = gifFrameOf(Pattern::fromRows({"trt", "rtr"}), 1, 1);
    // Index 0 is black in the palette. If the transparency were ignored, the `t` pixels would come
    // out black.
    frame.transparent = 0;
    const Mono m = convert(source(QStringLiteral("t.gif"), gifBytes(5, 4, {frame})));
    ASSERT_TRUE(m.valid) << onlyBox().toStdString();
    // The frame covers columns 1 to 3 of rows 1 and 2. Row 1 reads t r t there and becomes
    // "WWBWW"; row 2 reads r t r and becomes "WBWBW". The border that the frame does not cover is
    // white.
    EXPECT_EQ(m.rows(), (QStringList{QStringLiteral("WWWWW"), QStringLiteral("WWBWW"), QStringLiteral("WBWBW"),
                                     QStringLiteral("WWWWW")}));
}

TEST_F(PictureConvert, interlacedGifRowsLandInTheirPlaces)
{
    Pattern p = Pattern::filled(3, 10, colourOf('W'));
    // The black pixel moves one column with each row, so a row put in the wrong place is noticed.
    // An interlaced file stores these ten rows in the order 0, 8, 4, 2, 6, 1, 3, 5, 7, 9. Read
    // straight through, image row 8 would land in row 1, with its black pixel in column 2 instead
    // of 1.
    for (int y = 0; y < 10; ++y)
        p.pixels[static_cast<std::size_t>(y) * 3 + static_cast<std::size_t>(y % 3)] = colourOf('B');
    GifFrame frame = gifFrameOf(p);
    frame.interlaced = true;
    const Mono m = convert(source(QStringLiteral("i.gif"), gifBytes(3, 10, {frame})));
    ASSERT_TRUE(m.valid) << onlyBox().toStdString();
    for (int y = 0; y < 10; ++y) {
        QString row = QStringLiteral("WWW");
        row[y % 3] = QLatin1Char('B');
        // `value()` gives an empty text for a row that is not there, so a result that is too short
        // fails the comparison instead of reading past the list.
        EXPECT_EQ(m.rows().value(y), row) << "row " << y;
    }
}

TEST_F(PictureConvert, pngAlphaIsCompositedOverWhite)
{
    const Mono m = convert(source(QStringLiteral("alpha.png"), pngBytes(Pattern::fromRows({"tBt", "BtB"}), PngKind::Rgba)));
    ASSERT_TRUE(m.valid) << onlyBox().toStdString();
    // The `t` pixels show the white background, the opaque black ones stay as they are.
    EXPECT_EQ(m.rows(), (QStringList{QStringLiteral("WBW"), QStringLiteral("BWB")}));
}

TEST_F(PictureConvert, extensionMustBeExactlyOneOfTheFourInLowerCase)
{
    // Every name gets the same good JPEG content, so only the name can be the reason for a
    // refusal. Even "a.jpeg" is refused, and "a.bmp.bak" is judged by its last part.
    const QByteArray jpeg = jpegBytes(Pattern::quadrants(), JpegKind::Rgb);
    for (const char* name : {"a.JPG", "a.jpeg", "a.Png", "a.txt", "noextension", "a.bmp.bak"}) {
        SCOPED_TRACE(name);
        boxes.clear();
        EXPECT_FALSE(convert(source(QString::fromLatin1(name), jpeg)).valid);
        EXPECT_EQ(onlyBox(), QStringLiteral("Error|Cannot convert the picture"));
        // A refusal must not leave an output file behind, not even an empty one.
        EXPECT_FALSE(QFile::exists(path(QStringLiteral("CBT.bmp"))));
    }
}

TEST_F(PictureConvert, missingSourceSaysTheFileDoesNotExist)
{
    // The name has an accepted extension, so it is the missing file that decides the message.
    EXPECT_FALSE(ConvertPictureTo1BitBmp(path(QStringLiteral("gone.png")), path(QStringLiteral("CBT.bmp")), 1.0f));
    EXPECT_EQ(onlyBox(), QStringLiteral("Error|File not found"));
    boxes.clear();
    // A folder is no picture file either.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.png")));
    // The folder's name ends in ".png", so the extension check cannot be what stops it.
    EXPECT_FALSE(ConvertPictureTo1BitBmp(path(QStringLiteral("folder.png")), path(QStringLiteral("CBT.bmp")), 1.0f));
    EXPECT_EQ(onlyBox(), QStringLiteral("Error|File not found"));
}

TEST_F(PictureConvert, truncatedFilesAreRefusedAndTheOldResultKept)
{
    const Pattern q = Pattern::quadrants();
    struct Case {
        const char* name;
        QByteArray whole;
    };
    const Case cases[] = {
        {"t.png", pngBytes(q, PngKind::Rgb)},
        {"t.jpg", jpegBytes(q, JpegKind::Rgb)},
        {"p.jpg", jpegBytes(q, JpegKind::Progressive)},
        {"t.gif", gifBytes(16, 16, {gifFrameOf(Pattern::quadrants('r'))})},
        {"t.bmp", bmpBytes(q, BmpKind::Rgb24)},
        {"r.bmp", bmpBytes(q, BmpKind::Rle8)},
    };
    const QString dst = path(QStringLiteral("CBT.bmp"));
    for (const Case& c : cases) {
        // The cuts run from an empty file to one that lacks only its last tenth. The length is
        // rounded down: a file of 822 bytes keeps 739 at 0.9.
        for (const double part : {0.0, 0.05, 0.3, 0.6, 0.9}) {
            const auto length = static_cast<qsizetype>(std::floor(static_cast<double>(c.whole.size()) * part));
            SCOPED_TRACE(std::string(c.name) + " cut to " + std::to_string(length) + " of " + std::to_string(c.whole.size()));
            // Written anew for each cut, so that every single refusal has to prove it left the
            // destination alone.
            ASSERT_TRUE(writeFile(dst, "old result"));
            boxes.clear();
            const QString src = source(QString::fromLatin1(c.name), c.whole.left(length));
            EXPECT_FALSE(ConvertPictureTo1BitBmp(src, dst, 1.0f));
            EXPECT_EQ(onlyBox(), QStringLiteral("Error|Cannot convert the picture"));
            EXPECT_EQ(readFile(dst), QByteArray("old result"));
        }
    }
    // Nothing is left beside the destination.
    QStringList left = folderEntries();
    // The destination and the sources are expected here. Anything else in the list would be a
    // working file that a failed conversion did not remove; hidden files are listed too.
    left.removeAll(QStringLiteral("CBT.bmp"));
    for (const Case& c : cases)
        left.removeAll(QString::fromLatin1(c.name));
    EXPECT_TRUE(left.isEmpty()) << left.join(QLatin1Char(' ')).toStdString();
}

TEST_F(PictureConvert, garbageIsRefused)
{
    // The fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::mt19937 random(20240101);
    for (const char* ext : {".png", ".jpg", ".gif", ".bmp"}) {
        for (int round = 0; round < 20; ++round) {
            // Lengths run from 0 to 599, so empty and very short files occur as well.
            QByteArray bytes(static_cast<qsizetype>(random() % 600), '\0');
            for (char& b : bytes)
                b = static_cast<char>(random());
            // Start some rounds with the right signature so the decoders get past their first check.
            if (round % 2 == 1) {
                const QByteArray signature = QByteArray(ext) == ".png"   ? QByteArray("\x89PNG\r\n\x1a\n", 8)
                                             : QByteArray(ext) == ".jpg" ? QByteArray("\xFF\xD8\xFF", 3)
                                             : QByteArray(ext) == ".gif" ? QByteArray("GIF89a")
                                                                         : QByteArray("BM");
                // `min` keeps the replaced range within the data. When the random data is shorter
                // than the signature, all of it is replaced and the array grows to the signature's
                // length.
                bytes.replace(0, std::min(signature.size(), bytes.size()), signature);
                if (QByteArray(ext) == ".png")  // an end chunk, so that libpng reads the garbage between
                    bytes.append(QByteArray("\0\0\0\0IEND\xAE\x42\x60\x82", 12));
            }
            picture::RgbImage image;
            const QString src = source(QStringLiteral("g") + QLatin1String(ext), bytes);
            // Calls the loader directly to get its result code. Even a correct signature must not
            // lead to Ok.
            const picture::Result r = picture::LoadPicture(src, image);
            EXPECT_NE(r, picture::Result::Ok) << ext << " round " << round;
        }
    }
}

// Replaces the IHDR size of a PNG and mends the chunk's CRC.
QByteArray pngWithSize(QByteArray png, std::uint32_t width, std::uint32_t height)
{
    // After the 8 signature bytes, the chunk length and the chunk name, the width is at offset 16
    // and the height at 20, both with the highest byte first. 20001 is written as 00 00 4E 21.
    for (int i = 0; i < 4; ++i) {
        png[16 + i] = static_cast<char>(width >> (24 - 8 * i));
        png[20 + i] = static_cast<char>(height >> (24 - 8 * i));
    }
    // The checksum covers the 4 name bytes and the 13 data bytes, 17 from offset 12, and is stored
    // at 29. With the old value the file would be refused as damaged before its size mattered.
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(png.constData() + 12), 17);
    for (int i = 0; i < 4; ++i)
        png[29 + i] = static_cast<char>(crc >> (24 - 8 * i));
    return png;
}

// Replaces the size in a JPEG's SOF0 segment.
QByteArray jpegWithSize(QByteArray jpeg, int width, int height)
{
    // FF C0 marks a baseline frame. Two length bytes and one precision byte follow it, so the
    // height is at +5 and the width at +7, highest byte first.
    const qsizetype sof = jpeg.indexOf(QByteArray("\xFF\xC0", 2));
    // A JPEG without this marker, such as a progressive one, comes back unchanged.
    if (sof < 0)
        return jpeg;
    jpeg[sof + 5] = static_cast<char>(height >> 8);
    jpeg[sof + 6] = static_cast<char>(height & 0xFF);
    jpeg[sof + 7] = static_cast<char>(width >> 8);
    jpeg[sof + 8] = static_cast<char>(width & 0xFF);
    return jpeg;
}

// Sets width and height at offsets 18 and 22 of a BMP with the 40-byte head, lowest byte first. A
// negative height marks rows stored from the top down. Going through the unsigned type keeps its
// bit pattern: -20001 is stored as DF B1 FF FF.
QByteArray bmpWithSize(QByteArray bmp, std::int32_t width, std::int32_t height)
{
    for (int i = 0; i < 4; ++i) {
        bmp[18 + i] = static_cast<char>(static_cast<std::uint32_t>(width) >> (8 * i));
        bmp[22 + i] = static_cast<char>(static_cast<std::uint32_t>(height) >> (8 * i));
    }
    return bmp;
}

// Changes only the logical screen size, two bytes each with the low byte first. The frame inside
// keeps its own 16 x 16 size, so the limit has to be applied to the screen as well.
QByteArray gifWithScreen(QByteArray gif, int width, int height)
{
    gif[6] = static_cast<char>(width & 0xFF);
    gif[7] = static_cast<char>(width >> 8);
    gif[8] = static_cast<char>(height & 0xFF);
    gif[9] = static_cast<char>(height >> 8);
    return gif;
}

TEST_F(PictureConvert, oversizePicturesAreRefusedBeforeTheirPixelsAreDecoded)
{
    const Pattern q = Pattern::quadrants();
    const QByteArray png = pngBytes(q, PngKind::Rgb);
    const QByteArray jpeg = jpegBytes(q, JpegKind::Rgb);
    const QByteArray bmp = bmpBytes(q, BmpKind::Rgb24);
    const QByteArray gif = gifBytes(16, 16, {gifFrameOf(Pattern::quadrants('r'))});
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    // Two limits are tried apart from each other. 20001 passes the side limit by one while the
    // pixel count stays small; 9000 x 9000 keeps both sides well inside it but makes too many
    // pixels. The negative height shows that the limit applies to its absolute value.
    const Case cases[] = {
        {"wide.png", pngWithSize(png, 20001, 1)},
        {"many.png", pngWithSize(png, 9000, 9000)},  // 81 M pixels, above the 64 Mi pixel limit
        {"wide.jpg", jpegWithSize(jpeg, 20001, 16)},
        {"many.jpg", jpegWithSize(jpeg, 9000, 9000)},
        {"wide.bmp", bmpWithSize(bmp, 20001, 16)},
        {"tall.bmp", bmpWithSize(bmp, 16, -20001)},
        {"many.bmp", bmpWithSize(bmp, 9000, 9000)},
        {"wide.gif", gifWithScreen(gif, 20001, 16)},
        {"many.gif", gifWithScreen(gif, 9000, 9000)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString detail;
        const picture::Result r =
            picture::ConvertPicture(source(QString::fromLatin1(c.name), c.bytes), path(QStringLiteral("CBT.bmp")), 1.0f, &detail);
        // The files still hold data for 16 x 16 pixels only. TooLarge, not a complaint about
        // missing data, shows that the size was judged first.
        EXPECT_EQ(r, picture::Result::TooLarge) << detail.toStdString();
        EXPECT_FALSE(QFile::exists(path(QStringLiteral("CBT.bmp"))));
    }
    boxes.clear();
    // The same refusal through the function that shows boxes: the user gets the general message,
    // not one about size.
    EXPECT_FALSE(convert(source(QStringLiteral("wide.png"), pngWithSize(png, 20001, 1))).valid);
    EXPECT_EQ(onlyBox(), QStringLiteral("Error|Cannot convert the picture"));
}

TEST_F(PictureConvert, scaledResultBeyondTheSideLimitIsRefused)
{
    const QString src = source(QStringLiteral("long.bmp"), bmpBytes(Pattern::filled(8000, 1, colourOf('W')), BmpKind::Rgb24));
    // 8000 x 3 = 24000 passes the limit of 20000, and the result blames the scale because the
    // source itself is fine. 8000 x 2.5 is exactly 20000 and still allowed; the height of 1
    // becomes 2.
    EXPECT_EQ(picture::ConvertPicture(src, path(QStringLiteral("CBT.bmp")), 3.0f), picture::Result::BadScale);
    EXPECT_EQ(picture::ConvertPicture(src, path(QStringLiteral("CBT.bmp")), 2.5f), picture::Result::Ok);
}

TEST_F(PictureConvert, oversizeFileIsRefusedUnread)
{
    const QString src = path(QStringLiteral("huge.bmp"));
    {
        // The block closes the file before the conversion opens it.
        QFile f(src);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The file starts with a complete, valid picture, so its length is the only thing wrong
        // with it.
        ASSERT_TRUE(f.write(bmpBytes(Pattern::quadrants(), BmpKind::Rgb24)) > 0);
        ASSERT_TRUE(f.resize(picture::MaxInputFileBytes + 1));  // sparse: costs no disk space
    }
    EXPECT_EQ(picture::ConvertPicture(src, path(QStringLiteral("CBT.bmp")), 1.0f), picture::Result::FileTooLarge);
    EXPECT_FALSE(ConvertPictureTo1BitBmp(src, path(QStringLiteral("CBT.bmp")), 1.0f));
    EXPECT_EQ(onlyBox(), QStringLiteral("Error|Cannot convert the picture"));
}

TEST_F(PictureConvert, unwritableDestinationIsReported)
{
    const QString src = source(QStringLiteral("ok.bmp"), bmpBytes(Pattern::quadrants(), BmpKind::Rgb24));
    // Missing folders are not created for the destination. The source is good, so the box can only
    // come from the writing.
    EXPECT_FALSE(ConvertPictureTo1BitBmp(src, path(QStringLiteral("no/such/folder/CBT.bmp")), 1.0f));
    EXPECT_EQ(onlyBox(), QStringLiteral("Error|Cannot convert the picture"));
}

TEST_F(PictureConvert, widthCheckAllowsTheMaximumAndRefusesOneMore)
{
    const QString src = source(QStringLiteral("wide.bmp"), bmpBytes(Pattern::filled(1248, 2, colourOf('W')), BmpKind::Rgb24));
    const QString dst = path(QStringLiteral("CBT.bmp"));
    ASSERT_TRUE(ConvertPictureTo1BitBmp(src, dst, 1.0f));
    // The maximum is inclusive: 1248 pixels pass a limit of 1248 without a box and fail one of
    // 1247.
    EXPECT_TRUE(CheckBmpWidth(dst, 1248));
    EXPECT_TRUE(boxes.boxes().isEmpty());
    EXPECT_FALSE(CheckBmpWidth(dst, 1247));
    EXPECT_EQ(onlyBox(), QStringLiteral("Error|Picture too wide"));

    ASSERT_TRUE(ConvertPictureTo1BitBmp(src, dst, 1.0f));  // 1248 pixels
    boxes.clear();
    EXPECT_TRUE(CheckBmpWidth(dst, 1248));
    EXPECT_FALSE(CheckBmpWidth(dst, 864));
    EXPECT_EQ(onlyBox(), QStringLiteral("Error|Picture too wide"));
}

TEST_F(PictureConvert, widthCheckRefusesMissingAndDamagedFiles)
{
    EXPECT_FALSE(CheckBmpWidth(path(QStringLiteral("none.bmp")), 864));
    EXPECT_EQ(onlyBox(), QStringLiteral("Error|File not found"));
    boxes.clear();
    const QByteArray bmp = bmpBytes(Pattern::filled(100, 10, colourOf('W')), BmpKind::Rgb24);
    // Half the file still holds the whole head, and its width of 100 is far below 864. The check
    // must therefore look at the pixel data too and not trust the head alone.
    EXPECT_FALSE(CheckBmpWidth(source(QStringLiteral("cut.bmp"), bmp.left(bmp.size() / 2)), 864));
    EXPECT_EQ(onlyBox(), QStringLiteral("Error|Cannot convert the picture"));
    boxes.clear();
    EXPECT_FALSE(CheckBmpWidth(source(QStringLiteral("text.bmp"), "not a picture"), 864));
    EXPECT_EQ(onlyBox(), QStringLiteral("Error|Cannot convert the picture"));
}

TEST_F(PictureConvert, convertedFileReplacesTheOldOne)
{
    const QString dst = path(QStringLiteral("CBT.bmp"));
    // Much longer than the new file, which takes 62 + 4 = 66 bytes. Writing over it without
    // cutting it would leave the old bytes behind the picture.
    ASSERT_TRUE(writeFile(dst, QByteArray(5000, 'x')));
    const QString src = source(QStringLiteral("small.png"), pngBytes(Pattern::fromRows({"BW"}), PngKind::Rgb));
    ASSERT_TRUE(ConvertPictureTo1BitBmp(src, dst, 1.0f));
    const Mono m = readMono(readFile(dst));
    ASSERT_TRUE(m.valid) << m.problem.toStdString();
    EXPECT_EQ(m.rows(), QStringList{QStringLiteral("BW")});
}

}  // namespace

namespace {

TEST_F(PictureConvert, damagedFilesNeverCrashTheDecoders)
{
    // Valid files with a few bytes changed at random: whatever the decoders make of them, they must
    // return (the sanitizer builds catch any stray read or write).
    const Pattern q = Pattern::quadrants();
    const Pattern fine = Pattern::fromRows({"BWlWB", "WrWyW", "lBWBl"});
    struct Case {
        const char* name;
        QByteArray bytes;
        // The four decoders share this signature, so the table can name the one to call. They are
        // called directly, without files or boxes in between.
        picture::Result (*decode)(QByteArrayView, picture::RgbImage&, QString*);
    };
    const Case cases[] = {
        {"png", pngBytes(q, PngKind::Rgba), &picture::DecodePng},
        {"jpeg", jpegBytes(q, JpegKind::Rgb), &picture::DecodeJpeg},
        {"progressive jpeg", jpegBytes(q, JpegKind::Progressive), &picture::DecodeJpeg},
        {"gif", gifBytes(16, 16, {gifFrameOf(Pattern::quadrants('r'))}), &picture::DecodeGif},
        {"bmp", bmpBytes(fine, BmpKind::Rgb24), &picture::DecodeBmp},
        {"bmp 4 bits", bmpBytes(fine, BmpKind::Pal4), &picture::DecodeBmp},
        {"bmp rle8", bmpBytes(fine, BmpKind::Rle8), &picture::DecodeBmp},
        {"bmp 565", bmpBytes(fine, BmpKind::Bitfields565), &picture::DecodeBmp},
    };
    // A fixed seed again, so that the same damage is done on each run.
    std::mt19937 random(7);
    for (const Case& c : cases) {
        int decoded = 0;
        for (int round = 0; round < 300; ++round) {
            QByteArray bytes = c.bytes;
            // One to four bytes are changed. Positions may repeat, and a new value may happen to
            // equal the old one.
            const int changes = 1 + static_cast<int>(random() % 4);
            for (int i = 0; i < changes; ++i)
                bytes[static_cast<qsizetype>(random() % static_cast<std::uint32_t>(bytes.size()))] = static_cast<char>(random());
            picture::RgbImage image;
            // The null pointer says that no detail text is wanted; each decoder has to accept that
            // on its error paths.
            if (c.decode(bytes, image, nullptr) == picture::Result::Ok) {
                ++decoded;
                // The rule that callers of a decoder rely on: after Ok the buffer holds exactly
                // three bytes per pixel for the stated size. The cast comes first so that the
                // product is computed in the wide type.
                ASSERT_EQ(image.rgb.size(), static_cast<std::size_t>(image.width) * image.height * 3) << c.name;
            }
        }
        // Some damage lands where it changes only colours: those files still decode.
        EXPECT_GT(decoded, 0) << c.name;
    }
}

// ---- Damaged JPEG data that still ends with its end marker ----

// A 64 x 64 picture of black and white stripes: enough scan data to damage in its middle.
Pattern stripes()
{
    Pattern p;
    p.width = 64;
    p.height = 64;
    // The stripes are 4 pixels wide and change sides every 8 rows: at y = 0, x = 0 is white and x
    // = 4 is black. Each 8 x 8 JPEG block thus contains an edge. The pixels are appended row by
    // row, the order the pattern expects.
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            p.pixels.push_back(colourOf(((x / 4 + y / 8) % 2) != 0 ? 'B' : 'W'));
    return p;
}

// Offset of the first byte of scan data: after the start-of-scan marker and its segment.
qsizetype scanDataStart(const QByteArray& jpeg)
{
    // The marker is followed by a length of two bytes, highest first, which counts itself but not
    // the marker, hence the 2 added at the end. The casts keep bytes from 80 up from turning
    // negative where `char` is signed. The data passed in must contain the marker.
    const qsizetype sos = jpeg.indexOf(QByteArray("\xFF\xDA", 2));
    const int length = (static_cast<unsigned char>(jpeg[sos + 2]) << 8) | static_cast<unsigned char>(jpeg[sos + 3]);
    return sos + 2 + length;
}

struct DamagedJpegCase {
    const char* name;
    // A plain function pointer is enough, as the lambdas below capture nothing. It returns a
    // damaged copy and leaves the whole file alone.
    QByteArray (*damage)(const QByteArray& whole);
};

// gtest finds this function by the argument's type and prints the case by its name instead of
// dumping its raw bytes.
void PrintTo(const DamagedJpegCase& c, std::ostream* os) { *os << c.name; }

// Each case spoils a different place: the second half of the data, the gap before the scan, or the
// scan itself. All keep the end marker, so looking for that marker alone would not reveal the
// damage.
const DamagedJpegCase kDamagedJpegCases[] = {
    {"CutInTheMiddleWithTheEndMarkerKept",
     [](const QByteArray& whole) { return whole.left(whole.size() / 2) + QByteArray("\xFF\xD9", 2); }},
    {"ExtraneousBytesBeforeTheScan",
     [](const QByteArray& whole) {
         // The three bytes go directly in front of the start-of-scan marker, where a decoder
         // expects the next marker.
         QByteArray b = whole;
         return b.insert(b.indexOf(QByteArray("\xFF\xDA", 2)), QByteArray("\x12\x34\x56", 3));
     }},
    {"StrayRestartMarkerInTheScanData",
     [](const QByteArray& whole) {
         // The position is 40 bytes into the scan data, so decoding is already under way when the
         // marker appears.
         QByteArray b = whole;
         return b.insert(scanDataStart(b) + 40, QByteArray("\xFF\xD3", 2));
     }},
};

// Joins the fixture above with a parameter, so that every case runs as a test of its own with a
// fresh folder and recorder.
class DamagedJpeg : public PictureConvert, public ::testing::WithParamInterface<DamagedJpegCase> {};

TEST_P(DamagedJpeg, isRefusedAndTheOldResultKept)
{
    const QByteArray whole = jpegBytes(stripes(), JpegKind::Rgb);
    picture::RgbImage image;
    // Without this check a failure below might come from the test picture and not from the damage.
    // It also fills `image`, which matters further down.
    ASSERT_EQ(picture::DecodeJpeg(whole, image), picture::Result::Ok);  // the undamaged file decodes

    const QByteArray damaged = GetParam().damage(whole);
    // Guards the purpose of the test: a case that lost the end marker would be an ordinary
    // truncated file.
    ASSERT_TRUE(damaged.endsWith(QByteArray("\xFF\xD9", 2)));
    QString detail;
    EXPECT_EQ(picture::DecodeJpeg(damaged, image, &detail), picture::Result::Corrupt);
    EXPECT_TRUE(detail.startsWith(QStringLiteral("JPEG: "))) << detail.toStdString();
    // The buffer still held the pixels of the good decode. After a failure it must be empty, so
    // that a caller cannot go on with old or half-decoded pixels.
    EXPECT_TRUE(image.rgb.empty());

    const QString dst = path(QStringLiteral("CBT.bmp"));
    ASSERT_TRUE(writeFile(dst, "old result"));
    // The same damage once more through the whole conversion, which must turn the decoder's result
    // into one box and leave the destination alone.
    EXPECT_FALSE(ConvertPictureTo1BitBmp(source(QStringLiteral("d.jpg"), damaged), dst, 1.0f));
    EXPECT_EQ(onlyBox(), QStringLiteral("Error|Cannot convert the picture"));
    EXPECT_EQ(readFile(dst), QByteArray("old result"));
}

// The case names become part of the test names, so they must be unique and made of letters and
// digits only.
INSTANTIATE_TEST_SUITE_P(Cases, DamagedJpeg, ::testing::ValuesIn(kDamagedJpegCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- A result that does not fit on the disk ----

struct FullDiskCase {
    const char* name;
    // 64 pixels take 8 bytes a row, so the result is 62 + 64 x 8 = 574 bytes.
    rlim_t limit;  // bytes any file may grow to; the result is 574 bytes
};

void PrintTo(const FullDiskCase& c, std::ostream* os) { *os << c.name; }

class FullDisk : public PictureConvert, public ::testing::WithParamInterface<FullDiskCase> {};

TEST_P(FullDisk, conversionFailsAndKeepsTheOldResultWhole)
{
    // The source and the old result are written before the limit starts, because it would apply to
    // them as well.
    const QString src = source(QStringLiteral("s.png"), pngBytes(stripes(), PngKind::Rgb));
    const QString dst = path(QStringLiteral("CBT.bmp"));
    ASSERT_TRUE(writeFile(dst, "old result"));
    bool converted = true;
    {
        // The limit lasts as long as this object, so the block holds the conversion alone. The
        // checks after it run with normal limits.
        platform_test::FileSizeLimit limit(GetParam().limit);
        // If the limit could not be set, the conversion would succeed and the test would prove
        // nothing about a full disk.
        ASSERT_TRUE(limit.active());
        converted = ConvertPictureTo1BitBmp(src, dst, 1.0f);
    }
    EXPECT_FALSE(converted);
    EXPECT_EQ(onlyBox(), QStringLiteral("Error|Cannot convert the picture"));
    EXPECT_EQ(readFile(dst), QByteArray("old result"));
    // Exactly these two files may remain. A partly written working file, hidden or not, would show
    // up here.
    EXPECT_EQ(folderEntries(), (QStringList{QStringLiteral("CBT.bmp"), QStringLiteral("s.png")}));
    // With room again the same conversion goes through.
    boxes.clear();
    EXPECT_TRUE(ConvertPictureTo1BitBmp(src, dst, 1.0f));
    EXPECT_EQ(readFile(dst).size(), 574);
}

// The limits stop the writing at different points: at the first byte, after the 62 bytes of heads
// and palette with 38 bytes of pixels, and one byte before the end. The last one shows that even a
// nearly complete file must not replace the old result.
const FullDiskCase kFullDiskCases[] = {
    {"NoRoomAtAll", 0},
    {"RoomForTheHeadersOnly", 100},
    {"RoomForAllButTheLastByte", 573},
};

INSTANTIATE_TEST_SUITE_P(Cases, FullDisk, ::testing::ValuesIn(kFullDiskCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
