// Tests of the length units of the settings pages: dots to millimetres and back per resolution, and the density range.
#include "mainwindow/units.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{

// Builds the context most of these tests convert in. Only the two texts are set, so passThrough
// keeps its default, under which the tests expect real conversion; a test of the dot feature must
// switch it on itself.
UnitContext at(const char* dpi, const char* unit = "mm")
{
    UnitContext ctx;
    ctx.dpiText = QLatin1String(dpi);
    ctx.unitText = QLatin1String(unit);
    return ctx;
}

// The quotes keep an empty result apart from a missing one in failure messages: an accepted empty
// text prints as "", a refused one as (not a number).
std::string show(const std::optional<QString>& v)
{
    return v ? '"' + v->toStdString() + '"' : std::string("(not a number)");
}

} // namespace

// The factor is held in tenths so that it stays an integer: 118 stands for 11.8 dots per
// millimetre, and 10 mm make 10 × 118 / 10 = 118 dots.
TEST(Units, DotsPerMillimetreFollowTheResolutionText)
{
    EXPECT_EQ(DotsPerMmTenths(QStringLiteral("203")), 80);
    EXPECT_EQ(DotsPerMmTenths(QStringLiteral("300")), 118);
    EXPECT_EQ(DotsPerMmTenths(QStringLiteral("600")), 236);
    // Anything else counts as 203 dpi, also an unknown or untrimmed text.
    EXPECT_EQ(DotsPerMmTenths(QString()), 80);
    EXPECT_EQ(DotsPerMmTenths(QStringLiteral("200")), 80);
    EXPECT_EQ(DotsPerMmTenths(QStringLiteral(" 300")), 80);
}

TEST(Units, PrinterDotsAreShownAsWholeMillimetresPerResolution)
{
    struct Case {
        const char* dpi;
        const char* dots;
        const char* mm;
    };
    // The small counts sit on either side of a rounding step. At 300 dpi, 6 dots are 0.508 mm and
    // show as 1, while 5 dots are 0.42 mm and show as 0; at 203 dpi even 7 dots, 0.875 mm, show as
    // 0. The negative rows mirror the positive ones.
    const Case cases[] = {
        // 203 dpi: eight dots per millimetre, the fraction dropped toward zero.
        {"203", "100", "12"}, {"203", "8", "1"}, {"203", "7", "0"}, {"203", "0", "0"},
        {"203", "-100", "-12"}, {"203", "-7", "0"}, {"xyz", "100", "12"},
        // 300 dpi: n / 11.8 to the nearest.
        {"300", "118", "10"}, {"300", "59", "5"}, {"300", "6", "1"}, {"300", "5", "0"}, {"300", "120", "10"},
        {"300", "-59", "-5"}, {"300", "-6", "-1"}, {"300", "1770", "150"},
        // 600 dpi: n / 23.6 to the nearest, halves to even (59 dots = 2.5 mm, 177 dots = 7.5 mm).
        {"600", "236", "10"}, {"600", "12", "1"}, {"600", "59", "2"}, {"600", "177", "8"},
        {"600", "-59", "-2"}, {"600", "-177", "-8"}, {"600", "-12", "-1"},
        // Blanks around the printer's number do not matter; an empty value stays empty.
        {"300", " 118 ", "10"}, {"300", "", ""}, {"203", "  ", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.dpi) + " dpi, " + c.dots + " dots");
        const std::optional<QString> mm = CcC(QLatin1String(c.dots), at(c.dpi));
        // An empty input must still give a value, namely an empty text; nullopt is kept for
        // refusals. The assertion also guards the dereference that follows.
        ASSERT_TRUE(mm.has_value());
        EXPECT_EQ(mm->toStdString(), c.mm);
    }
}

TEST(Units, ShownMillimetresAreSentAsDotsPerResolution)
{
    struct Case {
        const char* dpi;
        const char* mm;
        const char* dots;
    };
    // At 300 dpi, 3 mm are 35.4 dots and become 35, while 1 mm is 11.8 and becomes 12. Halves
    // can't occur here: a whole number times 118 or 236 is even, so its last digit is never 5
    // before the division by ten.
    const Case cases[] = {
        {"203", "12", "96"}, {"203", "0", "0"}, {"203", "-5", "-40"},
        {"300", "10", "118"}, {"300", "5", "59"}, {"300", "1", "12"}, {"300", "3", "35"}, {"300", "-1", "-12"},
        {"600", "10", "236"}, {"600", "1", "24"}, {"600", "3", "71"}, {"600", "-3", "-71"},
        {"600", " 10 ", "236"}, {"600", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.dpi) + " dpi, " + c.mm + " mm");
        const std::optional<QString> dots = BbB(QLatin1String(c.mm), at(c.dpi));
        ASSERT_TRUE(dots.has_value());
        EXPECT_EQ(dots->toStdString(), c.dots);
    }
}

TEST(Units, TextsThatAreNotWholeNumbersAreRefusedNotGuessed)
{
    // The last two entries are made of digits only but exceed the 32-bit range, 2147483648 by
    // exactly one. They must be refused, not wrapped or cut to the limit.
    const char* const bad[] = {"abc", "12a", "1.5", "1 2", "-", "+", "$10", "0x10", "99999999999", "2147483648"};
    for (const char* dpi : {"203", "300", "600"}) {
        for (const char* text : bad) {
            SCOPED_TRACE(std::string(dpi) + " dpi, \"" + text + '"');
            // The conversion is repeated in the message so that a failure shows which text was
            // wrongly produced.
            EXPECT_FALSE(CcC(QLatin1String(text), at(dpi))) << show(CcC(QLatin1String(text), at(dpi)));
            EXPECT_FALSE(BbB(QLatin1String(text), at(dpi))) << show(BbB(QLatin1String(text), at(dpi)));
            // A usable earlier read must not rescue a bad text: the 100 dots may not be sent in
            // place of what is shown.
            EXPECT_FALSE(LengthToDots(QLatin1String(text), QStringLiteral("100"), at(dpi)));
        }
    }
}

TEST(Units, AnUneditedLengthIsWrittenBackAsTheSameDots)
{
    for (const char* dpi : {"203", "300", "600"}) {
        for (const char* unit : {"mm", "Inch"}) {
            const UnitContext ctx = at(dpi, unit);
            int drifted = 0;
            // The range covers both signs, zero and many rounding steps, so each shown value
            // stands for several neighbouring dot counts.
            for (int dots = -3000; dots <= 3000; ++dots) {
                const QString read = QString::number(dots);
                const std::optional<QString> shown = CcC(read, ctx);
                ASSERT_TRUE(shown.has_value());
                // The original read goes along as the reference, since the shown text alone has
                // lost the fraction. At 300 dpi, 120 dots show as 10 mm, which by itself would
                // convert to 118.
                const std::optional<QString> back = LengthToDots(*shown, read, ctx);
                ASSERT_TRUE(back.has_value());
                ASSERT_EQ(*back, read) << dpi << " dpi " << unit << ", shown " << shown->toStdString();
                // At 203 dpi in millimetres only multiples of eight survive this direct way, 751
                // of the 6001 counts, which leaves 5250 drifted. The count proves that the
                // reference is what makes the check above pass.
                if (BbB(*shown, ctx) != read)
                    ++drifted;
            }
            // Going through the shown value alone would have changed most of them.
            EXPECT_GT(drifted, 3000) << dpi << " dpi " << unit;
        }
    }
}

TEST(Units, AnEditedLengthIsConvertedFromWhatIsShown)
{
    struct Case {
        const char* dpi;
        const char* shown;
        const char* dotsRead;
        const char* dots;
    };
    // A row counts as unedited when the dots read would display as the shown number. At 600 dpi,
    // 59 dots display as 2, so a shown 2 returns 59 rather than the converted 47, but a shown 3 is
    // an edit and gives 70.8, rounded to 71.
    const Case cases[] = {
        {"300", "10", "120", "120"},  // unchanged: the printer's own dots
        {"300", " 10", "120", "120"}, // blanks do not count as an edit
        {"300", "11", "120", "130"},  // edited: 11 × 11.8 = 129.8
        {"203", "12", "100", "100"},
        {"203", "13", "100", "104"},
        {"600", "2", "59", "59"},
        {"600", "3", "59", "71"},
        {"300", "10", "", "118"},     // nothing read: converted
        {"300", "10", "abc", "118"},  // a read that was not a number is no reference
        {"300", "", "120", ""},       // emptied by the user: nothing to send
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.dpi) + " dpi, shown \"" + c.shown + "\", read \"" + c.dotsRead + '"');
        const std::optional<QString> dots = LengthToDots(QLatin1String(c.shown), QLatin1String(c.dotsRead), at(c.dpi));
        ASSERT_TRUE(dots.has_value());
        EXPECT_EQ(dots->toStdString(), c.dots);
    }
    // Read at 300 dpi, then the resolution became 600 dpi: the old dots no longer match what is shown.
    EXPECT_EQ(LengthToDots(QStringLiteral("10"), QStringLiteral("120"), at("600")), QStringLiteral("236"));
}

TEST(Units, WithTheDotFeatureValuesPassUnchangedBothWays)
{
    UnitContext ctx = at("300");
    // The resolution stays at 300 dpi, where 120 would otherwise show as 10, so an unchanged text
    // proves that the flag overrides it.
    ctx.passThrough = true;
    EXPECT_EQ(CcC(QStringLiteral("120"), ctx), QStringLiteral("120"));
    EXPECT_EQ(BbB(QStringLiteral("120"), ctx), QStringLiteral("120"));
    // Even the blanks survive, unlike in a conversion, which drops them.
    EXPECT_EQ(CcC(QStringLiteral(" 7 "), ctx), QStringLiteral(" 7 "));
    // The shown text wins over the dots read here too: 130 is sent, not 120.
    EXPECT_EQ(LengthToDots(QStringLiteral("130"), QStringLiteral("120"), ctx), QStringLiteral("130"));
}

TEST(Units, InchModeShowsTwoDecimalsAndConvertsBackThroughMillimetres)
{
    struct Case {
        const char* dpi;
        const char* dots;
        const char* inch;
    };
    const Case toInch[] = {
        {"600", "236", "0.39"}, // 10 mm
        {"203", "800", "3.94"}, // 100 mm
        {"203", "-800", "-3.94"},
        {"203", "0", "0.00"},
        {"300", "1180", "3.94"},
    };
    for (const Case& c : toInch) {
        SCOPED_TRACE(std::string(c.dpi) + " dpi, " + c.dots + " dots");
        EXPECT_EQ(CcC(QLatin1String(c.dots), at(c.dpi, "Inch")), QLatin1String(c.inch));
    }
    // 0.39 inch = 9.906 mm, taken as 10 mm.
    EXPECT_EQ(BbB(QStringLiteral("0.39"), at("600", "Inch")), QStringLiteral("236"));
    // 3.94 inch are 100.076 mm, taken as 100 mm, and at eight dots each that makes 800.
    EXPECT_EQ(BbB(QStringLiteral("3.94"), at("203", "Inch")), QStringLiteral("800"));
    // Only a point separates decimals; a comma is refused whatever the user's locale.
    EXPECT_FALSE(BbB(QStringLiteral("3,94"), at("203", "Inch")));
}

TEST(Units, UnitSwitchConvertsTheShownNumbers)
{
    struct Case {
        const char* in;
        const char* out;
    };
    // Two decimals are enough for whole millimetres to survive a switch and back: rounding moves a
    // value by at most 0.005 inch, or 0.127 mm, well below the half millimetre that would change
    // the result. So 100 becomes 3.94 and returns as 100.
    const Case toInch[] = {{"100", "3.94"}, {"25.4", "1.00"}, {"10", "0.39"}, {"-100", "-3.94"}, {"0", "0.00"}, {"", ""}};
    for (const Case& c : toInch)
        EXPECT_EQ(MmTextToInchText(QLatin1String(c.in)), QLatin1String(c.out)) << c.in;
    // Halves go away from zero: 2.5 inch = 63.5 mm.
    const Case toMm[] = {{"3.94", "100"}, {"1", "25"}, {"2.5", "64"}, {"-2.5", "-64"}, {"0.39", "10"}, {"", ""}};
    for (const Case& c : toMm)
        EXPECT_EQ(InchTextToMmText(QLatin1String(c.in)), QLatin1String(c.out)) << c.in;
    EXPECT_FALSE(MmTextToInchText(QStringLiteral("1e3")));
    EXPECT_FALSE(InchTextToMmText(QStringLiteral("abc")));
    EXPECT_FALSE(InchTextToMmText(QStringLiteral("1234567890123456"))); // too many digits to be exact
}

TEST(Units, DensityRangeFollowsTheCommandLanguage)
{
    struct Case {
        const char* protocol;
        int max;
        const char* label;
    };
    // Among these texts only TSPL and EPL narrow the range; an empty or unknown one falls back to
    // the wider 0 to 30.
    const Case cases[] = {
        {"TSPL", 15, "0 to 15"}, {"EPL", 15, "0 to 15"}, {"ZPL", 30, "0 to 30"}, {"AUTO", 30, "0 to 30"},
        {"", 30, "0 to 30"},     {"tspl", 30, "0 to 30"}, // the exact caption counts
    };
    for (const Case& c : cases) {
        const DensityRange r = DensityRangeForProtocol(QLatin1String(c.protocol));
        EXPECT_EQ(r.min, 0) << c.protocol;
        EXPECT_EQ(r.max, c.max) << c.protocol;
        EXPECT_EQ(r.label(), QLatin1String(c.label)) << c.protocol;
    }
}

TEST(Units, WholeAndDecimalNumbersAreParsedStrictly)
{
    struct Whole {
        const char* text;
        std::optional<qint32> value;
    };
    // The lowest value is written as -2147483647 - 1 because C++ reads -2147483648 as a minus
    // applied to 2147483648, which does not fit a 32-bit int.
    const Whole wholes[] = {
        {" 12 ", 12}, {"+7", 7}, {"-0", 0}, {"-2147483648", -2147483647 - 1}, {"2147483647", 2147483647},
        {"", std::nullopt}, {"-", std::nullopt}, {"1 2", std::nullopt}, {"2147483648", std::nullopt},
        {"12345678901", std::nullopt}, {"1.0", std::nullopt},
    };
    for (const Whole& w : wholes)
        EXPECT_EQ(ParseWholeNumber(QLatin1String(w.text)), w.value) << w.text;
    // Unicode classes these characters as digits, so a parser relying on QChar::isDigit would let
    // them through.
    EXPECT_FALSE(ParseWholeNumber(QStringLiteral("１２"))); // full-width digits

    struct Decimal {
        const char* text;
        qint64 whole;
        // The expected sign: 1 when the parsed number lies above `whole`, -1 when below, 0 when
        // equal.
        int compare; // with `whole`
    };
    // Fractions must count without rounding, or a limit check would let 150.0001 pass as 150. In
    // "-0.5" the whole part is zero, so the minus has to be kept separately for the number to
    // compare below 0.
    const Decimal decimals[] = {
        {"12.5", 12, 1}, {"12.5", 13, -1}, {"-30.01", -30, -1}, {"-30", -30, 0}, {".5", 0, 1},
        {"3.", 3, 0},    {"-0.5", 0, -1},  {"150.0001", 150, 1}, {"  49.9 ", 50, -1},
    };
    for (const Decimal& d : decimals) {
        const std::optional<DecimalNumber> n = ParseDecimalNumber(QLatin1String(d.text));
        ASSERT_TRUE(n.has_value()) << d.text;
        EXPECT_EQ(n->compare(d.whole), d.compare) << d.text;
    }
    // A digit is needed on at least one side of the point: ".5" and "3." are numbers, a lone "."
    // is not.
    for (const char* bad : {"", ".", "-", "1.2.3", "1,5", "1e3", "abc"})
        EXPECT_FALSE(ParseDecimalNumber(QLatin1String(bad))) << bad;
}
