// Widget-free rules of the download frames: the key start command, printer-side names, capacity numbers and automatic-template replies.
#include "bytes_assert.h"

#include "core/mdlGlobal.h"
#include "transfer/frame_download_plan.h"

#include <gtest/gtest.h>

namespace
{

using transfer_test::sameBytes;

// Feeds fixed input to the planning functions and compares exact bytes, strings and fault values,
// with no window or printer involved. Two results are passed on: capacity text is parsed into a
// FrameCapacity that FrameSpaceCaption then writes out, and a chosen template name is turned into
// its printer-side name before it is checked. The caption also depends on the global
// CurLanguageId, so a test that changes it must put it back. The constant here holds the seven
// bytes in front of each expected start command.
const QByteArray kPrefix("\x1B\x1C& V1 ", 7);

TEST(FrameDownloadPlan, KeyStartCommandCarriesItsSizeWithCommasAfterEveryItem)
{
    EXPECT_TRUE(sameBytes(BuildKeyDownloadCommand(KeyDownloadKind::PaperKey, 300),
                          kPrefix + "do \"rfid_limit_key_download\",\"paper\",300,\r\n"));
    EXPECT_TRUE(sameBytes(BuildKeyDownloadCommand(KeyDownloadKind::RibbonKey, 2048),
                          kPrefix + "do \"rfid_limit_key_download\",\"ribbon\",2048,\r\n"));
    // A kind that is not a key, or a negative size, gives an empty result and not a malformed
    // command.
    EXPECT_TRUE(BuildKeyDownloadCommand(KeyDownloadKind::Fonts, 10).isEmpty());
    EXPECT_TRUE(BuildKeyDownloadCommand(KeyDownloadKind::PaperKey, -1).isEmpty());
}

TEST(FrameDownloadPlan, KindsOtherThanTwoAndThreeAreFonts)
{
    EXPECT_EQ(KeyDownloadKindOf(2), KeyDownloadKind::PaperKey);
    EXPECT_EQ(KeyDownloadKindOf(3), KeyDownloadKind::RibbonKey);
    // Zero, negative and unknown numbers fall back to fonts as well.
    for (const int kind : {0, 1, 4, -1})
        EXPECT_EQ(KeyDownloadKindOf(kind), KeyDownloadKind::Fonts) << kind;
    EXPECT_TRUE(KeyFrameFileFilter(KeyDownloadKind::PaperKey).startsWith(QLatin1String("pub file(*.pub)")));
    EXPECT_TRUE(KeyFrameFileFilter(KeyDownloadKind::Fonts).contains(QLatin1String("*.prtf")));
}

TEST(FrameDownloadPlan, StoragePrefixes)
{
    EXPECT_EQ(FramePrinterFileName(QStringLiteral("a.ttf"), true), QStringLiteral("R_a.ttf"));
    EXPECT_EQ(FramePrinterFileName(QStringLiteral("a.ttf"), false), QStringLiteral("E_a.ttf"));
}

TEST(FrameDownloadPlan, CapacityNumbersAreValidated)
{
    struct Case {
        const char* used;
        const char* free;
        bool ok;
    };
    // Group commas, blanks between digits, letters and an empty text are refused, not partly read.
    // 4294967296 is 2^32, the first value that no longer fits in 32 bits.
    const Case cases[] = {
        {"1024", "1047552", true},    {"0", "9223372036854775", true}, {"1024", "1,000", false},
        {"1024", " 12 34 ", false},   {"x", "5", false},               {"1024", "", false},
        {"1024", "4294967296", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.used) + " / " + c.free);
        const FrameCapacity cap = ParseFrameCapacity(QLatin1String(c.used), QLatin1String(c.free));
        EXPECT_EQ(cap.ok(), c.ok);
    }
    // Checks the value and not only ok(): cut to 32 bits, it would be 0.
    EXPECT_EQ(*ParseFrameCapacity(QStringLiteral("1"), QStringLiteral("4294967296")).freeBytes, 4294967296LL);
    const FrameCapacity cap = ParseFrameCapacity(QStringLiteral("1024"), QStringLiteral("1047552"));
    // The caption takes the free count as {0} and the used count as {1}, the reverse of the
    // parser's argument order.
    EXPECT_EQ(FrameSpaceCaption(QStringLiteral("free {0}, used {1}"), cap), QStringLiteral("free 1,047,552, used 1,024"));
    // One unreadable number empties the whole caption, even though the used count was good.
    EXPECT_TRUE(FrameSpaceCaption(QStringLiteral("{0}"), ParseFrameCapacity(QStringLiteral("1"), QStringLiteral("z"))).isEmpty());
}

// The frames write byte counts as the interface language writes numbers, as the main window's pages do.
TEST(FrameDownloadPlan, TheSpaceCaptionGroupsTheCountsAsTheInterfaceLanguageWritesNumbers)
{
    struct Case {
        const char* language;
        const char* caption;
    };
    // Russian (1049) groups with a no-break space and French (1036) with the narrow one, so a
    // plain space would fail here.
    const Case cases[] = {
        {"1033", "1,047,552 / 1,024"},
        {"1049", "1\u00a0047\u00a0552 / 1\u00a0024"},
        {"1036", "1\u202f047\u202f552 / 1\u202f024"},
        {"2052", "1,047,552 / 1,024"},
    };
    const QString saved = CurLanguageId;
    const FrameCapacity cap = ParseFrameCapacity(QStringLiteral("1024"), QStringLiteral("1047552"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        CurLanguageId = QLatin1String(c.language);
        EXPECT_EQ(FrameSpaceCaption(QStringLiteral("{0} / {1}"), cap), QString::fromUtf8(c.caption));
    }
    // EXPECT does not leave the loop on a failure, so the global language is restored even when a
    // row is wrong.
    CurLanguageId = saved;
}

TEST(FrameDownloadPlan, AutoTemplateNamesGetTheCommandSetUnlessKept)
{
    // "zpl.prn" takes the place of the final "prn". The name "ab" has no such ending, so the text
    // is appended whole, without a dot.
    EXPECT_EQ(AutoTemplatePrinterName(QStringLiteral("auto.prn"), false), QStringLiteral("auto.zpl.prn"));
    EXPECT_EQ(AutoTemplatePrinterName(QStringLiteral("auto.prn"), true), QStringLiteral("auto.prn"));
    EXPECT_EQ(AutoTemplatePrinterName(QStringLiteral("ab"), false), QStringLiteral("abzpl.prn"));
}

// The checks look at the name the printer will store, not at the chosen one.
TEST(FrameDownloadPlan, AutoTemplateChecksLookAtThePrinterSideName)
{
    // Kept as it is, the name has 31 characters and passes. With ".zpl" put in it grows to 35 and
    // is too long, although the chosen name was not.
    const QString name27 = QString(27, u'a') + QStringLiteral(".prn"); // 31 characters chosen
    EXPECT_EQ(CheckAutoTemplateName(name27, {}, true), AutoTemplateNameFault::None);
    EXPECT_EQ(CheckAutoTemplateName(AutoTemplatePrinterName(name27, false), {}, true),
              AutoTemplateNameFault::TooLong);
    // Duplicates are found without regard to case, and only when the last argument is true. The
    // whole name counts, so "a1.prn" does not clash with "A1.ZPL.PRN".
    const QStringList listed{QStringLiteral("A1.ZPL.PRN"), QStringLiteral("b2.prn")};
    EXPECT_EQ(CheckAutoTemplateName(QStringLiteral("a1.zpl.prn"), listed, true), AutoTemplateNameFault::Duplicate);
    EXPECT_EQ(CheckAutoTemplateName(QStringLiteral("a1.zpl.prn"), listed, false), AutoTemplateNameFault::None);
    EXPECT_EQ(CheckAutoTemplateName(QStringLiteral("a1.prn"), listed, true), AutoTemplateNameFault::None);
}

TEST(FrameDownloadPlan, AutoTemplateReplies)
{
    EXPECT_EQ(ParseAutoTemplateNames(QStringLiteral("A1.zpl.prn,B2.zpl.prn"), true),
              (QStringList{QStringLiteral("A1.zpl.prn"), QStringLiteral("B2.zpl.prn")}));
    // With false the reply is not split at commas: it stays one name, and only the last "zpl." is
    // taken out.
    EXPECT_EQ(ParseAutoTemplateNames(QStringLiteral("A1.zpl.prn,B2.zpl.prn"), false),
              (QStringList{QStringLiteral("A1.zpl.prn,B2.prn")}));
    // Empty pieces and the closing line break leave no entries in the list.
    EXPECT_EQ(ParseAutoTemplateNames(QStringLiteral("a,,b,\r\n"), true), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    // A reply of a single NUL character means that there are no names.
    EXPECT_TRUE(ParseAutoTemplateNames(QString(QChar(u'\0')), true).isEmpty());
    EXPECT_EQ(ParseAutoTemplateNames(QStringLiteral("x.prn"), false), QStringList{QStringLiteral("x.prn")});
}

} // namespace
