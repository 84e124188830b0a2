// Golden bytes of the screen logo picture and the progress-report parsers, split reports included.
#include "bytes_assert.h"

#include "transfer/lcd_screen_formats.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using transfer_test::hex;
using transfer_test::sameBytes;

// Pixels go in row by row from the top, three bytes each. The size of rgb is not compared with w *
// h * 3, so a test can also make a picture with too few bytes.
picture::RgbImage image(int w, int h, std::vector<std::uint8_t> rgb)
{
    picture::RgbImage im;
    im.width = w;
    im.height = h;
    im.rgb = std::move(rgb);
    return im;
}

TEST(LcdLogoImage, aTwoByOneLogoIs36BytesWithTheHeadThenThePixelsInRgb565)
{
    // red, then green
    const auto bytes = LcdLogoImage::build({2, 1, false}, image(2, 1, {255, 0, 0, 0, 255, 0}));
    ASSERT_TRUE(bytes);
    // The head takes 7 + 17 + 1 + 7 = 32 bytes, starting with width and height, low byte first.
    // Red (255, 0, 0) becomes 11111 000000 00000 = F800 and is stored as 00 F8; green becomes
    // 07E0, stored as E0 07.
    const QByteArray expected = hex("02 00 01 00 04 00 10") + QByteArray(17, '\0') + hex("00") + QByteArray(7, '\0') +
                                hex("00 F8 E0 07");
    EXPECT_TRUE(sameBytes(*bytes, expected));
    EXPECT_EQ(bytes->size(), 36);
}

TEST(LcdLogoImage, pixelsGoColumnByColumnAndTheAlphaFlagSitsAtByte24)
{
    // rows: (blue, white) / (black, 0x84 0x82 0x81)
    const auto bytes =
        LcdLogoImage::build({2, 2, true}, image(2, 2, {0, 0, 255, 255, 255, 255, 0, 0, 0, 0x84, 0x82, 0x81}));
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->at(24), 1);
    // column 0: blue 001F, black 0000; column 1: white FFFF, 0x84 0x82 0x81 -> 10000 100000 10000 = 8410
    EXPECT_TRUE(sameBytes(bytes->mid(32), hex("1F 00 00 00 FF FF 10 84")));
}

TEST(LcdLogoImage, refusesPixelsThatDoNotMatchTheHeadOrTheLimits)
{
    // Both sizes hold two pixels and six bytes, so a check of the byte count alone would let this
    // picture through; width and height must be compared one by one.
    EXPECT_FALSE(LcdLogoImage::build({2, 1, false}, image(1, 2, {0, 0, 0, 0, 0, 0})));
    // Here the sizes agree, but 2 x 1 pixels need six bytes and three are given.
    EXPECT_FALSE(LcdLogoImage::build({2, 1, false}, image(2, 1, {0, 0, 0})));
    // The limits are inclusive: 320 x 240 still passes, and one pixel more in either direction is
    // refused under its own name.
    EXPECT_EQ(LcdLogoImage::checkLimits(320, 240), LcdLogoImage::Limit::Ok);
    EXPECT_EQ(LcdLogoImage::checkLimits(321, 240), LcdLogoImage::Limit::TooWide);
    EXPECT_EQ(LcdLogoImage::checkLimits(320, 241), LcdLogoImage::Limit::TooHigh);
    EXPECT_EQ(LcdLogoImage::checkLimits(0, 10), LcdLogoImage::Limit::Empty);
}

TEST(LcdLogoImage, readsTheSizeAndAlphaFromTheIhdrChunk)
{
    // Eight signature bytes, the chunk length and "IHDR" put the width at offset 16 and the height
    // at 20, high byte first: 01 40 is 320. Offset 25 is the colour type, where 6 means colour
    // with alpha. The chunk's CRC is absent, so reading the head must not depend on it.
    const QByteArray png = hex("89 50 4E 47 0D 0A 1A 0A 00 00 00 0D") + "IHDR" + hex("00 00 01 40 00 00 00 F0 08 06 00 00 00");
    const auto head = LcdLogoImage::readPngHead(png);
    ASSERT_TRUE(head);
    EXPECT_EQ(head->width, 320);
    EXPECT_EQ(head->height, 240);
    EXPECT_TRUE(head->alpha);
    QByteArray rgb = png;
    // Colour type 2 is RGB without alpha.
    rgb[25] = 2;
    EXPECT_FALSE(LcdLogoImage::readPngHead(rgb)->alpha);
    // Twenty bytes end right after the width, so the height cannot be read.
    EXPECT_FALSE(LcdLogoImage::readPngHead(png.left(20)));
    EXPECT_FALSE(LcdLogoImage::readPngHead(QByteArray(32, 'x')));
}

// Generation 1 selects parseV20 and other values parseV10; count and state are compared only in
// valid rows.
struct ReportCase {
    const char* name;
    int generation;
    const char* bytes;
    bool valid;
    std::uint32_t count;
    std::uint8_t state;
};

void PrintTo(const ReportCase& c, std::ostream* os)
{
    *os << c.name;
}

class LcdReportParse : public ::testing::TestWithParam<ReportCase> {};

TEST_P(LcdReportParse, readsTheCountAndState)
{
    const ReportCase& c = GetParam();
    const QByteArray b = hex(c.bytes);
    const auto r = c.generation == 1 ? LcdProgressReport::parseV20(b) : LcdProgressReport::parseV10(b);
    ASSERT_EQ(r.has_value(), c.valid);
    if (r) {
        EXPECT_EQ(r->count, c.count);
        EXPECT_EQ(r->state, c.state);
    }
}

// V10 reports must be exactly five bytes, and the fifth (FF in v10_large) has no effect on the
// result. V20 reports take twelve: count at offset 4, state at 8, and the bytes around them are
// ignored.
INSTANTIATE_TEST_SUITE_P(
    Cases, LcdReportParse,
    ::testing::Values(ReportCase{"v10_total", 2, "03 00 00 00 00", true, 3, 0},
                      ReportCase{"v10_large", 2, "01 02 03 04 FF", true, 0x04030201, 0},
                      ReportCase{"v10_four_bytes", 2, "03 00 00 00", false, 0, 0},
                      ReportCase{"v10_six_bytes", 2, "03 00 00 00 00 00", false, 0, 0},
                      ReportCase{"v20_going_on", 1, "AA BB CC DD 05 00 00 00 00 11 22 33", true, 5, 0},
                      ReportCase{"v20_busy", 1, "00 00 00 00 07 00 00 00 01 00 00 00", true, 7, 1},
                      ReportCase{"v20_error", 1, "00 00 00 00 07 00 00 00 02 00 00 00", true, 7, 2},
                      ReportCase{"v20_short", 1, "00 00 00 00 07 00 00 00 00 00 00", false, 0, 0}),
    [](const ::testing::TestParamInfo<ReportCase>& info) { return info.param.name; });

TEST(LcdReportReader, reportsSplitAcrossReadsComeOutWholeAndInOrder)
{
    LcdReportReader v10(2);
    EXPECT_TRUE(v10.feed(hex("03 00")).isEmpty());
    // Two bytes were waiting; with these six there are eight, which gives one five-byte report and
    // leaves 01 00 00. The next eight make eleven: two reports and one byte pending.
    QList<LcdProgressReport> got = v10.feed(hex("00 00 00 01 00 00"));
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got[0].count, 3u);
    got = v10.feed(hex("00 00 02 00 00 00 00 03"));
    ASSERT_EQ(got.size(), 2);
    EXPECT_EQ(got[0].count, 1u);
    EXPECT_EQ(got[1].count, 2u);
    EXPECT_EQ(v10.pendingBytes(), 1);

    LcdReportReader v20(1);
    const QByteArray two = hex("00 00 00 00 01 00 00 00 00 00 00 00 00 00 00 00 02 00 00 00 01 00 00 00");
    // Seven bytes cut the first twelve-byte report inside its count, which occupies bytes 4 to 7.
    got = v20.feed(two.left(7));
    EXPECT_TRUE(got.isEmpty());
    got = v20.feed(two.mid(7));
    ASSERT_EQ(got.size(), 2);
    EXPECT_EQ(got[0].count, 1u);
    EXPECT_EQ(got[1].count, 2u);
    EXPECT_EQ(got[1].state, 1);
}

}  // namespace
