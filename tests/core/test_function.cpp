// Tests of the helper routines without widgets: ini access, splitting, hex and byte conversions, checks.
#include "core/mdlFunction.h"

#include "core/mdlGlobal.h"
#include "core/text_provider.h"
#include "platform/folders.h"
#include "platform/platform_test_util.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QLocale>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The codec is built at the first call and then shared by all tests that ask for code page 936,
// since the static lives until the process ends.
const platform::AnsiCodec& cp936()
{
    static const platform::AnsiCodec codec("CP936");
    return codec;
}

// A single-byte page, as the counterpart of the double-byte page above: a character either has one
// byte here or no place at all.
const platform::AnsiCodec& cp1252()
{
    static const platform::AnsiCodec codec("CP1252");
    return codec;
}

// A file that cannot be opened gives an empty array, just as an empty file does, so a test that
// expects emptiness must check separately that the file exists.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// WriteOnly truncates an existing file, so the data replaces the old content. The result is true
// only if the whole byte count was taken.
bool writeAll(const QString& path, const QByteArray& data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

// Language texts answer "<key>" in angle brackets, so a test sees which key was used.
class LangTextFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        core::setLangTextProvider([](const QString& key) { return u'<' + key + u'>'; });
    }
    // The provider is set for the whole process, so it is removed here; otherwise later tests
    // would get the bracketed keys as well.
    void TearDown() override { core::setLangTextProvider(nullptr); }
};

}  // namespace

// ---- Splitting ----

TEST(SplitText, KeepsEveryPieceIncludingEmptyOnes)
{
    struct Case {
        QString text;
        QStringList pieces;
    };
    // There is one piece more than there are separators: "a,,b" has two commas and gives three
    // pieces, while the empty text has none and still gives one empty piece.
    const Case cases[] = {
        {"a,,b", {"a", "", "b"}},
        {"", {""}},
        {"a,", {"a", ""}},
        {",a", {"", "a"}},
        {"abc", {"abc"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SplitText(c.text, u','), c.pieces) << c.text.toStdString();
}

TEST(SplitTextToStrings, ReplacesTheListContent)
{
    // The list starts with an entry, so appending instead of replacing would leave three items.
    QStringList list{"old"};
    SplitTextToStrings("x;y", u';', list);
    EXPECT_EQ(list, QStringList({"x", "y"}));
}

TEST(FindItemByText, IgnoresOnlyAsciiLetterCase)
{
    const QStringList items{"com", "usb", "\u00E4rger"};
    EXPECT_EQ(FindItemByText(items, "USB"), 1);
    // Folding all of Unicode would turn U+00C4 into U+00E4 and give index 2 here.
    EXPECT_EQ(FindItemByText(items, "\u00C4rger"), -1) << "only A to Z are lower-cased";
    EXPECT_EQ(FindItemByText(items, "lpt"), -1);
    // An empty list holds no item, not even an empty one, so the search for the empty text gives
    // -1 and not 0.
    EXPECT_EQ(FindItemByText({}, ""), -1);
}

// ---- Hexadecimal digits ----

TEST(HexTextToInt, ReadsDigitsAndCountsOthersAsZero)
{
    struct Case {
        QString text;
        std::int32_t value;
    };
    // White space around the text is dropped first, or the trailing blanks of "  ff  " would count
    // as zeros and give 0xFF00. After that each character moves the value by one place and a
    // character that is no digit adds zero: "1G" is 1 * 16 + 0 = 16, "G1" is 0 * 16 + 1 = 1.
    const Case cases[] = {
        {"  ff  ", 255},
        {"1G", 16},
        {"", 0},
        {"   ", 0},
        {"\tA\r\n", 10},
        {"7fffffff", 0x7FFFFFFF},
        {"FFFFFFFF", -1},
        {"100000001", 1},  // wraps at 32 bits
        {"G1", 1},
        {"\u00DF1", 1},  // a non-ASCII letter keeps exactly one place
    };
    for (const Case& c : cases)
        EXPECT_EQ(HexTextToInt(c.text), c.value) << c.text.toStdString();
}

TEST(HexToInt, ReportsTextThatIsNotHexadecimal)
{
    struct Case {
        QString text;
        std::optional<std::int32_t> value;
    };
    // The limit is the value and not the number of digits: "0000000001" has ten digits and passes,
    // while "100000000" needs 33 bits and is refused. HexTextToInt takes the refused kinds of text
    // too, by trimming, wrapping or counting zeros, so the two are not interchangeable.
    const Case cases[] = {
        {"ff", 255},
        {"0A", 10},
        {"FFFFFFFF", -1},
        {"0000000001", 1},
        {"", std::nullopt},
        {"1G", std::nullopt},
        {" ff", std::nullopt},
        {"-1", std::nullopt},
        {"$ff", std::nullopt},
        {"100000000", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HexToInt(c.text), c.value) << c.text.toStdString();
}

TEST(IntToHex2, GivesAtLeastTwoUpperCaseDigits)
{
    EXPECT_EQ(IntToHex2(0), "00");
    EXPECT_EQ(IntToHex2(10), "0A");
    EXPECT_EQ(IntToHex2(255), "FF");
    EXPECT_EQ(IntToHex2(0x1ABC), "1ABC");
    // A negative value is written as its 32-bit two's complement, which HexToInt reads back as -1.
    EXPECT_EQ(IntToHex2(-1), "FFFFFFFF");
}

TEST(TextToHexDump, AppendsEachCharacterCode)
{
    QString out = "> ";
    // The start value "> " must survive, because the codes are appended. Codes below 0x100 take
    // two digits, so the line feed is 0A, while U+4E2D takes four; a blank follows each code, the
    // last one too.
    TextToHexDump(QString::fromUtf16(u"A\u4E2D\n"), out);
    EXPECT_EQ(out, "> 41 4E2D 0A ");
}

// ---- Bytes ----

TEST(BytesToHexText, AppendsTwoDigitsAndABlankPerByte)
{
    QString out = "x";
    // The length is given because the first byte is zero; without it QByteArray would stop there
    // and be empty.
    BytesToHexText(QByteArray("\x00\x0A\xFF", 3), out);
    EXPECT_EQ(out, "x00 0A FF ");
}

TEST(BytesToHexTextN, ConvertsOnlyTheFirstBytesAndRefusesACountBeyondTheArray)
{
    const QByteArray bytes("\x01\x02\x03", 3);
    QString out;
    EXPECT_TRUE(BytesToHexTextN(bytes, 2, out));
    EXPECT_EQ(out, "01 02 ");
    // A count of zero succeeds and appends nothing, so the text of the call before is still there.
    EXPECT_TRUE(BytesToHexTextN(bytes, 0, out));
    EXPECT_EQ(out, "01 02 ");
    // The array has three bytes, so 4 is the first count beyond it. The count is checked before
    // anything is appended, which is why out keeps its text.
    EXPECT_FALSE(BytesToHexTextN(bytes, 4, out));
    EXPECT_FALSE(BytesToHexTextN(bytes, -1, out));
    EXPECT_EQ(out, "01 02 ") << "nothing appended on failure";
}

TEST(BytesToTextUntilControl, StopsAtTheFirstByteOf32OrLess)
{
    struct Case {
        QByteArray bytes;
        QString text;
    };
    // Bytes have to be compared as unsigned values: as a signed char 0x80 would be -128, count as
    // 32 or less and end the text. It comes through as U+0080, so no code page takes part. Without
    // a control byte or blank the whole array is converted.
    const Case cases[] = {
        {"AB CD", "AB"},
        {"AB\rCD", "AB"},
        {QByteArray("AB\0CD", 5), "AB"},
        {"ABC", "ABC"},
        {"\x80!", QString::fromUtf16(u"\u0080!")},
        {"", ""},
    };
    for (const Case& c : cases) {
        // The leading sign shows that the text is appended and that earlier content stays, even
        // for an empty array.
        QString out = "=";
        BytesToTextUntilControl(c.bytes, out);
        EXPECT_EQ(out, u'=' + c.text) << c.bytes.toHex().toStdString();
    }
}

TEST(TextToBytes, ConvertsThroughTheCodePageAndRefusesWhatItCannotHold)
{
    QByteArray out("keep");
    // A takes one byte and U+4E2D the pair D6 D0, so three bytes replace the old content.
    EXPECT_TRUE(TextToBytes(QString::fromUtf16(u"A\u4E2D"), out, cp936()));
    EXPECT_EQ(out, QByteArray("A\xD6\xD0"));

    out = "keep";
    // Empty text counts as a failure here, unlike in TextToAnsiBuffer, and leaves the old bytes in
    // place. A caller that wants an empty array must clear it itself.
    EXPECT_FALSE(TextToBytes("", out, cp936()));
    EXPECT_EQ(out, "keep");
    // U+0141 would have become 'A' (0x41) if only the low byte were kept.
    EXPECT_FALSE(TextToBytes(QString::fromUtf16(u"\u0141odz"), out, cp1252()));
    EXPECT_EQ(out, "keep");
    // The Hebrew letter U+05D0 has no place in code page 936. The conversion must fail instead of
    // putting in a substitute character.
    EXPECT_FALSE(TextToBytes(QString::fromUtf16(u"\u05D0"), out, cp936()));
    EXPECT_EQ(out, "keep");
}

TEST(AnsiConversions, RoundTripAndMeasureInTheCodePage)
{
    const QString text = QString::fromUtf16(u"A\u4E2D\u6587");
    const std::optional<QByteArray> ansi = TextToAnsi(text, cp936());
    ASSERT_TRUE(ansi.has_value());
    // One byte for A and two for each of the two Chinese characters make 5. AnsiLength must agree
    // with this, as it counts bytes and not characters.
    EXPECT_EQ(ansi->size(), 5);
    EXPECT_EQ(AnsiToText(*ansi, cp936()), text);
    EXPECT_EQ(AnsiLength(text, cp936()), 5);
    // A character outside the code page gives no value at all, so the caller can tell it from a
    // conversion that worked.
    EXPECT_FALSE(TextToAnsi(QString::fromUtf16(u"\u05D0"), cp936()).has_value());

    QByteArray copy;
    AnsiTextToBytes(*ansi, copy);
    EXPECT_EQ(copy, *ansi);
}

TEST(AnsiBufferToText, ReadsAtMostTheBuffer)
{
    const QByteArray buffer("AB\xD6\xD0");
    // The count is in bytes: 2 stops before the pair D6 D0, 99 is cut to the four bytes there are,
    // and a negative count reads nothing.
    EXPECT_EQ(AnsiBufferToText(buffer, 2, cp936()), "AB");
    EXPECT_EQ(AnsiBufferToText(buffer, 99, cp936()), QString::fromUtf16(u"AB\u4E2D"));
    EXPECT_EQ(AnsiBufferToText(buffer, -1, cp936()), "");
}

TEST(TextToAnsiBuffer, CopiesWhenTheBytesFitAndLeavesTheBufferOtherwise)
{
    struct Case {
        const char* name;
        QString text;
        qsizetype bufferSize;
        qsizetype length;
        bool ok;
        QByteArray after;  // whole buffer afterwards; 'x' marks untouched bytes
    };
    // The field is length + 1 bytes long, so length 3 means four bytes. "abcd" fills them, "ab"
    // leaves two that become zero, and "abcde" is refused. Bytes behind the field stay as they
    // were. With length -1 the field would have no bytes and the empty text would fit, yet the
    // call must fail.
    const Case cases[] = {
        {"exactly length + 1 bytes: no terminating zero", "abcd", 6, 3, true, QByteArray("abcdxx")},
        {"shorter text: zero-filled", "ab", 6, 3, true, QByteArray("ab\0\0xx", 6)},
        {"empty text", "", 4, 3, true, QByteArray(4, '\0')},
        {"too long", "abcde", 6, 3, false, QByteArray("xxxxxx")},
        {"buffer smaller than length + 1", "ab", 3, 3, false, QByteArray("xxx")},
        {"negative length", "", 3, -1, false, QByteArray("xxx")},
        {"not in the code page", QString::fromUtf16(u"\u05D0"), 6, 3, false, QByteArray("xxxxxx")},
        {"two-byte characters count as bytes", QString::fromUtf16(u"\u4E2D\u6587"), 6, 3, true,
         QByteArray("\xD6\xD0\xCE\xC4xx")},
    };
    for (const Case& c : cases) {
        QByteArray buffer(c.bufferSize, 'x');
        EXPECT_EQ(TextToAnsiBuffer(c.text, buffer, c.length, cp936()), c.ok) << c.name;
        EXPECT_EQ(buffer, c.after) << c.name;

        // The same case runs again through a span, on fresh memory, so that bytes written by the
        // first call cannot hide a missing write. Both ways must give the same result and the same
        // bytes.
        std::vector<char> raw(static_cast<std::size_t>(c.bufferSize), 'x');
        EXPECT_EQ(TextToAnsiBuffer(c.text, std::span<char>(raw), c.length, cp936()), c.ok) << c.name;
        EXPECT_EQ(QByteArray(raw.data(), c.bufferSize), c.after) << c.name << " (raw buffer)";
    }
}

TEST(TextDropLineBreaks, LeavesOutCarriageReturnsAndLineFeeds)
{
    EXPECT_EQ(TextDropLineBreaks("a\r\nb\nc\r", cp1252()), "abc");
    EXPECT_EQ(TextDropLineBreaks("", cp1252()), "");
    // The result is not the original text for a double-byte page: U+4E2D becomes the bytes D6 D0,
    // and each of them turns into the character with that number.
    EXPECT_EQ(TextDropLineBreaks(QString::fromUtf16(u"\u4E2D\n"), cp936()), QString::fromUtf16(u"\u00D6\u00D0"))
        << "one character per code-page byte";
}

TEST(PadRight, AppendsThePadUntilTheMinimumLength)
{
    struct Case {
        QString text;
        qsizetype minLength;
        QString pad;
        QString result;
    };
    // The pad is always added whole, so the result can be longer than the minimum: "7" with the
    // pad "ab" grows from 1 to 3 to 5 characters and passes the 4 asked for. Text that is long
    // enough already is not cut.
    const Case cases[] = {
        {"7", 3, "0", "700"},
        {"abc", 2, "0", "abc"},
        {"7", 4, "ab", "7abab"},
        {"", 2, "-", "--"},
        {"7", 3, "", "7"},  // an empty pad ends at once
    };
    for (const Case& c : cases)
        EXPECT_EQ(PadRight(c.text, c.minLength, c.pad), c.result) << c.text.toStdString() << "/" << c.pad.toStdString();
}

// ---- Checks and lists ----

TEST(IsInCommaList, MatchesWholeCommaFramedItems)
{
    struct Case {
        QString item;
        QString list;
        bool in;
    };
    // The item is matched with a comma on each side, so ",AB," is not found in ",ABC,". The list
    // must therefore begin and end with a comma; the bare list "AB" does not match even its own
    // item. Letter case counts.
    const Case cases[] = {
        {"AB", ",ABC,", false},
        {"AB", ",AB,", true},
        {"AB", ",X,AB,Y,", true},
        {"ab", ",AB,", false},
        {"AB", "AB", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsInCommaList(c.item, c.list), c.in) << c.item.toStdString() << " in " << c.list.toStdString();
}

TEST(FindInCommaList, HandsBackListAndItem)
{
    QString list;
    QString item;
    // On a match both outputs are filled, the list as it was given and the item that was looked
    // for. After a miss the test asks nothing of them.
    EXPECT_TRUE(FindInCommaList("M1", ",M1,M2,", list, item));
    EXPECT_EQ(list, ",M1,M2,");
    EXPECT_EQ(item, "M1");
    EXPECT_FALSE(FindInCommaList("M3", ",M1,M2,", list, item));
}

TEST(IsPrintableAsciiOrBackspace, AcceptsBackspaceAnd32To127)
{
    // The codes lie on both sides of each limit: 7, 8 and 9, then 31 and 32, then 127 and 128. The
    // low byte of 0x4E2D is 0x2D, a printable character, so a check of the low byte alone would
    // accept it.
    for (const auto& [code, expected] : std::vector<std::pair<int, bool>>{
             {8, true}, {7, false}, {9, false}, {31, false}, {32, true}, {65, true}, {127, true}, {128, false}, {0x4E2D, false}})
        EXPECT_EQ(IsPrintableAsciiOrBackspace(QChar(code)), expected) << code;
}

using CheckAsciiFileNameTest = LangTextFixture;

TEST_F(CheckAsciiFileNameTest, RefusesNamesThatCannotTravelInACommand)
{
    const QString msg = "<msgASCIIFileName>";
    struct Case {
        QString name;
        QString result;
    };
    // An empty result means that the name is accepted, which holds for the empty name too. The
    // rule is stricter than IsPrintableAsciiOrBackspace, which takes both the blank and 0x7F.
    // U+4E2D shows again that the whole code must be compared: its low byte 0x2D is the hyphen,
    // which is allowed.
    const Case cases[] = {
        {"label.prn", ""},
        {"A-b_c~1.BMP", ""},
        {"", ""},
        {"my file.prn", msg},
        {QStringLiteral("abc") + QChar(0x4E2D), msg},  // last character above 255
        {QStringLiteral("caf") + QChar(0xE9), msg},    // above 0x7E
        {"a\"b", msg},
        {"a,b", msg},
        {"a;b", msg},
        {"a/b", msg},
        {"a\\b", msg},
        {"a\tb", msg},
        {QStringLiteral("a") + QChar(0x7F), msg},
        {QStringLiteral("a") + QChar(0), msg},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckAsciiFileName(c.name), c.result) << c.name.toStdString();
}

class FormatThousandsTest : public ::testing::Test {
protected:
    // setDefault changes the locale of the whole process, so it is put back even when a check in
    // the test has failed.
    void TearDown() override { QLocale::setDefault(saved_); }
    // A default-constructed QLocale takes the default in force at that moment. The fixture object
    // is made before the test body runs, so this is the value from before the change.
    QLocale saved_;
};

TEST_F(FormatThousandsTest, InsertsTheThousandsSeparatorsOfTheLocale)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    struct Case {
        QString text;
        QString result;
    };
    const Case cases[] = {{"1234567", "1,234,567"}, {"0", "0"}, {"999", "999"}, {"1000", "1,000"}, {"-1234", "-1,234"}};
    for (const Case& c : cases) {
        // The text starts filled, so the check below proves that a success clears it.
        QString error = "stale";
        EXPECT_EQ(FormatThousands(c.text, error), c.result) << c.text.toStdString();
        EXPECT_EQ(error, "") << c.text.toStdString();
    }
}

TEST_F(FormatThousandsTest, ReportsTextThatIsNoNumber)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QString error;
    // Both attempts leave their message: first the text with ".10" appended is read as a floating
    // point number, then the text itself as an integer. The messages are joined in that order, and
    // the result stays empty.
    EXPECT_EQ(FormatThousands("12a", error), "");
    EXPECT_EQ(error, "'12a.10' is not a valid floating point value(ERRNO:20210507_182601) "
                     "'12a' is not a valid integer value(ERRNO:20210507_182602)");
}

TEST_F(FormatThousandsTest, FallsBackToTheIntegerWhereTheDecimalSeparatorIsNotAFullStop)
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QString error = "stale";
    // With a German locale the full stop is no decimal separator, so the text with ".10" appended
    // is not read as a number. The integer attempt then gives the digits without separators and
    // without the blanks around them. This is no failure, so the error is cleared.
    EXPECT_EQ(FormatThousands(" 1234567 ", error), "1234567");
    EXPECT_EQ(error, "");
}

TEST(NewGuidHex32, GivesThirtyTwoUpperCaseHexDigits)
{
    const QString a = NewGuidHex32();
    const QString b = NewGuidHex32();
    // The 128 bits of a GUID make 32 hexadecimal digits; braces and hyphens would make the text
    // longer.
    EXPECT_EQ(a.size(), 32);
    for (const QChar c : a)
        EXPECT_TRUE((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F')) << a.toStdString();
    EXPECT_NE(a, b);
}

namespace {
// Counts seconds from 1990 in a calendar where each month has 31 days. The number has gaps after
// short months but still rises with the date. Midnight on 1 January 1990 gives (1 * 31 + 1) *
// 86400 = 2764800.
std::int64_t idBaseNow()
{
    const QDateTime now = QDateTime::currentDateTime();
    const QDate d = now.date();
    const QTime t = now.time();
    return (((((std::int64_t(d.year()) - 1990) * 12 + d.month()) * 31 + d.day()) * 24 + t.hour()) * 60 + t.minute()) * 60
           + t.second();
}
}  // namespace

TEST(TimeBasedRandomId, FollowsTheClockAndNeverRepeats)
{
    // The clock is read before the first id is made and again after the last one, so the two
    // values enclose the time base of each id.
    const std::int64_t before = idBaseNow();
    // Ids of earlier calls in this process (a repeated test run) may already lie above the clock.
    const std::int64_t carried = TimeBasedRandomId();
    QSet<std::int64_t> seen;
    std::int64_t previous = 0;
    const int n = 5000;
    for (int i = 0; i < n; ++i) {
        const std::int64_t id = TimeBasedRandomId();
        EXPECT_FALSE(seen.contains(id)) << "repeated id " << id;
        // The first round has no earlier id from this loop to compare with; the check against
        // carried follows after the loop.
        if (i > 0) {
            EXPECT_GT(id, previous);
        }
        seen.insert(id);
        previous = id;
    }
    const std::int64_t after = idBaseNow();
    // A QSet has no order, so the smallest id must be searched for.
    const std::int64_t first = *std::min_element(seen.begin(), seen.end());
    EXPECT_GE(first, before);
    EXPECT_GT(first, carried);
    // An id may lie up to 999998 above its time base. Calls within the same second must still
    // rise, so the bound starts at the larger of that limit and the id carried over, and allows
    // one step of 1 for each of the n calls.
    EXPECT_LE(previous, std::max(after + 999998, carried) + n);
}

// ---- Files ----

class FileFixture : public ::testing::Test {
protected:
    // A failed assertion here makes gtest skip the test body, so no test runs without its folder.
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    QString path(const QString& name) const { return dir_.filePath(name); }
    // Made with the fixture object and removed with its content when that ends, so each test
    // starts with an empty folder.
    QTemporaryDir dir_;
};

using ReadFileToBytesTest = FileFixture;

TEST_F(ReadFileToBytesTest, ReadsTheWholeFile)
{
    // As 7 shares no factor with 256, i * 7 runs through all byte values within 256 steps. Zeros
    // and line ends are among them, so stopping at a zero or converting line ends would show.
    QByteArray content(5000, '\0');
    for (int i = 0; i < content.size(); ++i)
        content[i] = static_cast<char>(i * 7);
    ASSERT_TRUE(writeAll(path("fw.bin"), content));
    QByteArray out;
    QString error = "stale";
    EXPECT_TRUE(ReadFileToBytes(path("fw.bin"), out, &error));
    EXPECT_EQ(out, content);
    EXPECT_EQ(error, "");

    ASSERT_TRUE(writeAll(path("empty.bin"), QByteArray()));
    // The error pointer may be left out. An empty file is a success and must clear the 5000 bytes
    // of the read before.
    EXPECT_TRUE(ReadFileToBytes(path("empty.bin"), out));
    EXPECT_TRUE(out.isEmpty());
}

TEST_F(ReadFileToBytesTest, ReportsAMissingFileAndKeepsTheOutput)
{
    QByteArray out("keep");
    QString error;
    EXPECT_FALSE(ReadFileToBytes(path("missing.bin"), out, &error));
    EXPECT_EQ(out, "keep");
    // Only the file name is asked for, so the wording of the message may change.
    EXPECT_TRUE(error.contains("missing.bin")) << error.toStdString();
}

TEST_F(ReadFileToBytesTest, RefusesAFileOverTheLimit)
{
    QFile big(path("huge.bin"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // One byte above the limit is the closest a file can come to it while still being too large.
    ASSERT_TRUE(big.resize(kMaxReadFileBytes + 1));  // sparse: costs no disk space
    big.close();
    QByteArray out("keep");
    QString error;
    EXPECT_FALSE(ReadFileToBytes(path("huge.bin"), out, &error));
    EXPECT_EQ(out, "keep");
    EXPECT_TRUE(error.contains("larger")) << error.toStdString();
}

TEST_F(ReadFileToBytesTest, RefusesAFolder)
{
    QByteArray out("keep");
    // The folder exists, so this is a different case from the missing file: the path is found but
    // cannot be read as a file.
    EXPECT_FALSE(ReadFileToBytes(dir_.path(), out));
    EXPECT_EQ(out, "keep");
}

using LoadTextFileLinesTest = FileFixture;

TEST_F(LoadTextFileLinesTest, SplitsAtEveryKindOfLineEnd)
{
    ASSERT_TRUE(writeAll(path("a.txt"), "a\r\nb\n\nc\rd\n"));
    // CR LF counts as one line end, the second of two line feeds gives an empty line, and a lone
    // CR ends a line too. The five line ends give five lines, so the last one adds no empty line
    // behind it.
    EXPECT_EQ(LoadTextFileLines(path("a.txt")), QStringList({"a", "b", "", "c", "d"}));
    ASSERT_TRUE(writeAll(path("b.txt"), "last line without end"));
    EXPECT_EQ(LoadTextFileLines(path("b.txt")), QStringList({"last line without end"}));
    ASSERT_TRUE(writeAll(path("empty.txt"), ""));
    EXPECT_TRUE(LoadTextFileLines(path("empty.txt")).isEmpty());
}

TEST_F(LoadTextFileLinesTest, GivesNothingForAMissingFile)
{
    // The list is the same as for an empty file, so a caller cannot tell the two apart by it.
    EXPECT_TRUE(LoadTextFileLines(path("missing.txt")).isEmpty());
}

TEST_F(LoadTextFileLinesTest, ReadsUtf8AndUtf16Files)
{
    const QString first = QString::fromUtf16(u"\u4E2D\u6587");
    // The byte-order mark must not stay in front of the first line. The same text without a mark
    // is read as UTF-8 as well.
    ASSERT_TRUE(writeAll(path("u8.txt"), "\xEF\xBB\xBF" + (first + "\nx\n").toUtf8()));
    EXPECT_EQ(LoadTextFileLines(path("u8.txt")), QStringList({first, "x"}));
    ASSERT_TRUE(writeAll(path("plain8.txt"), (first + "\r\n").toUtf8()));
    EXPECT_EQ(LoadTextFileLines(path("plain8.txt")), QStringList({first}));
    QByteArray u16("\xFF\xFE", 2);
    const QString text = first + "\r\ny";
    // Each UTF-16 unit takes two bytes, hence the doubled size. utf16() gives the units in the
    // byte order of the machine, which fits the mark FF FE on a little-endian one.
    u16.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    ASSERT_TRUE(writeAll(path("u16.txt"), u16));
    EXPECT_EQ(LoadTextFileLines(path("u16.txt")), QStringList({first, "y"}));
}

using TextFileWriteTest = FileFixture;

TEST_F(TextFileWriteTest, WriteTextFileReplacesTheFileWithTextAndLineEnd)
{
    // The old content is longer than the new, so leftover bytes would show if the file were only
    // overwritten from its start.
    ASSERT_TRUE(writeAll(path("t.txt"), "old content that is longer"));
    EXPECT_TRUE(WriteTextFile(path("t.txt"), QString::fromUtf16(u"new \u4E2D")));
    // The text is stored as UTF-8 without a byte-order mark and ends with a single line feed.
    EXPECT_EQ(readAll(path("t.txt")), QString::fromUtf16(u"new \u4E2D\n").toUtf8());
    EXPECT_FALSE(WriteTextFile(path("no/such/folder/t.txt"), "x"));
}

TEST_F(TextFileWriteTest, WriteTextFileThatDoesNotFitOnTheDiskKeepsTheOldFile)
{
    ASSERT_TRUE(writeAll(path("t.txt"), "old content"));
    // With 0 there is no room at all, and 4 is less than the eleven characters of the new text, so
    // a write can also fail halfway.
    for (const rlim_t room : {rlim_t(0), rlim_t(4)}) {
        bool wrote = true;
        {
            // The block ends the life of the limit before the file is checked.
            platform_test::FileSizeLimit limit(room);
            ASSERT_TRUE(limit.active());
            wrote = WriteTextFile(path("t.txt"), QStringLiteral("new content"));
        }
        EXPECT_FALSE(wrote) << room;
        EXPECT_EQ(readAll(path("t.txt")), "old content") << room;
    }
    // Hidden files are listed too, so a temporary file left behind by the failed write would show.
    EXPECT_EQ(QDir(QFileInfo(path("t.txt")).absolutePath()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("t.txt")});
}

TEST_F(TextFileWriteTest, CreateEmptyFileIfMissingKeepsAnExistingFile)
{
    EXPECT_TRUE(CreateEmptyFileIfMissing(path("new.txt")));
    EXPECT_TRUE(QFile::exists(path("new.txt")));
    EXPECT_EQ(readAll(path("new.txt")), "");
    ASSERT_TRUE(writeAll(path("old.txt"), "keep"));
    // An existing file counts as success and keeps its content, so true does not mean that the
    // file is empty.
    EXPECT_TRUE(CreateEmptyFileIfMissing(path("old.txt")));
    EXPECT_EQ(readAll(path("old.txt")), "keep");
    EXPECT_FALSE(CreateEmptyFileIfMissing(path("no/such/folder/x.txt")));
}

// ---- Ini files ----

class IniRoutinesTest : public FileFixture {
protected:
    void SetUp() override
    {
        // An assertion that fails in there leaves only that function. The lines below still run,
        // so TearDown has real values to put back.
        FileFixture::SetUp();
        savedLanguageDir_ = LanguageDir;
        savedLocalAppData_ = qgetenv("LOCALAPPDATA");
    }
    // The language folder, the program folder override and the environment variable belong to the
    // whole process; without this step a test's values would reach the next one.
    void TearDown() override
    {
        LanguageDir = savedLanguageDir_;
        platform::setExeDirOverride(QString());
        qputenv("LOCALAPPDATA", savedLocalAppData_);
    }
    QString savedLanguageDir_;
    QByteArray savedLocalAppData_;
};

TEST_F(IniRoutinesTest, WrittenValuesReadBackAndMissingOnesAreEmpty)
{
    const QString ini = path("Settings.ini");
    EXPECT_EQ(ReadIniString(ini, "Main", "Port"), "") << "missing file";
    EXPECT_TRUE(WriteIniString(ini, "Main", "Port", "USB"));
    EXPECT_TRUE(SaveIniString(ini, "Main", "Speed", "4"));
    EXPECT_EQ(ReadIniString(ini, "Main", "Port"), "USB");
    // Section and key are found here in another letter case than they were written, and through
    // the other pair of routines. IniKeyExists is stricter about the key.
    EXPECT_EQ(LoadIniString(ini, "main", "speed"), "4");
    EXPECT_EQ(ReadIniString(ini, "Main", "Other"), "");
}

TEST_F(IniRoutinesTest, IniKeyExistsComparesTheKeyNameExactly)
{
    const QString ini = path("k.ini");
    ASSERT_TRUE(writeAll(ini, "[Sec]\nKey=1\nEmpty=\n"));
    EXPECT_TRUE(IniKeyExists(ini, "Sec", "Key"));
    // A key without a value still exists. Reading it could not show that, as a missing key gives
    // an empty text too.
    EXPECT_TRUE(IniKeyExists(ini, "Sec", "Empty"));
    EXPECT_FALSE(IniKeyExists(ini, "Sec", "key"));
    // The beginning of a key name is not enough; the whole name must match.
    EXPECT_FALSE(IniKeyExists(ini, "Sec", "Ke"));
    EXPECT_FALSE(IniKeyExists(ini, "Other", "Key"));
    EXPECT_FALSE(IniKeyExists(path("missing.ini"), "Sec", "Key"));
}

TEST_F(IniRoutinesTest, WriteExeDirIniStringWritesIntoTheLanguageFolder)
{
    LanguageDir = dir_.path() + "/";
    EXPECT_TRUE(WriteExeDirIniString("DefaultSettings.ini", "qM3N", "speed", "4"));
    EXPECT_EQ(ReadIniString(path("DefaultSettings.ini"), "qM3N", "speed"), "4");
    // The path lookup must name the file that was just written, so that reading and writing meet
    // in the same place.
    EXPECT_EQ(ExeDirIniPath("DefaultSettings.ini"), path("DefaultSettings.ini"));
}

TEST_F(IniRoutinesTest, WriteExeDirIniStringFallsBackToTheUserDataRootForAnUnwritableProgramFolder)
{
    // A program folder that cannot be written (here: one that does not exist, which holds for root too).
    const QString prog = path("absent-program-folder");
    // Only the data folder is made; the program folder stays absent so that writing there must
    // fail.
    QDir(dir_.path()).mkpath("data");
    platform::setExeDirOverride(prog);
    qputenv("LOCALAPPDATA", path("data").toUtf8());
    LanguageDir = prog + "/";
    EXPECT_TRUE(WriteExeDirIniString("DefaultSettings.ini", "M", "k", "v"));
    EXPECT_EQ(ReadIniString(path("data/DefaultSettings.ini"), "M", "k"), "v");
    // After the fallback the lookup must lead to the file in the data root, or a later read would
    // miss the value.
    EXPECT_EQ(ExeDirIniPath("DefaultSettings.ini"), path("data/DefaultSettings.ini"));
}
