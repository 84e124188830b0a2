// Tests of the download rules: block counts, printer-side names, capacity replies, messages, the claim.
#include "transfer/file_download.h"
#include "transfer/transfer_state.h"

#include <gtest/gtest.h>

#include <QString>
#include <optional>
#include <string>

namespace
{

TEST(DownloadRules, CountsBlocksByRoundingUp)
{
    struct Case {
        // 64 bits are needed: 2097152 blocks of 1024 bytes reach 2147483648, one more than a
        // signed 32-bit number can hold.
        std::int64_t size;
        std::int64_t blocks;
    };
    const Case cases[] = {{0, 0},    {1, 1},    {1023, 1}, {1024, 1},
                          {1025, 2}, {2048, 2}, {2049, 3}, {MaxDownloadFileBytes, 2097152}};
    for (const Case& c : cases)
        EXPECT_EQ(DownBlockCountFor(c.size, 1024), c.blocks) << c.size;
    // The block size matters as much as the file size: 2500 bytes make three blocks of 1024 but
    // fit into one of 4096.
    EXPECT_EQ(DownBlockCountFor(2500, 4096), 1);
    // Bad input gives -1, which cannot be mistaken for the 0 blocks of an empty file.
    EXPECT_EQ(DownBlockCountFor(-1, 1024), -1);
    EXPECT_EQ(DownBlockCountFor(10, 0), -1);
}

// Any whole number is a resolution; anything else is a conversion error, never a default.
TEST(DownloadRules, TakesAnyWholeNumberAsTheResolution)
{
    struct Case {
        const char* reply;
        // The empty optional means unreadable, which keeps it apart from a reply of "0", a valid
        // number here.
        std::optional<int> dpi;
    };
    // White space around the number is dropped, but "3 00" fails because of the space inside it.
    // "30O" ends in a letter, and 99999999999 does not fit an int.
    const Case cases[] = {{"203", 203},     {"300", 300},       {"250", 250},         {" 600\r\n", 600},
                          {"0", 0},         {"-5", -5},         {"+300", 300},        {"2147483647", 2147483647},
                          {"", std::nullopt}, {"abc", std::nullopt}, {"30O", std::nullopt}, {"3 00", std::nullopt},
                          {"-", std::nullopt}, {"99999999999", std::nullopt}, {"300dpi", std::nullopt}};
    for (const Case& c : cases)
        EXPECT_EQ(ParseDpiReply(QString::fromLatin1(c.reply)), c.dpi) << c.reply;
    // The explicit length 4 keeps the NUL in the string; without it the text would end at "300"
    // and the case would test nothing new.
    EXPECT_EQ(ParseDpiReply(QString::fromLatin1("300\0", 4)), 300) << "NUL bytes are not part of the text";
}

// The rule depends on type and generation. Pictures lose their last three characters and gain
// "bmp". Templates of generation 2 do the same with the lower-case command set and ".prn", unless
// the model keeps names. Fonts of generation 2 get the storage prefix. Note the numbering in the
// case names: generation 1 is V20 and generation 2 is V10.
TEST(DownloadRules, DerivesThePrinterSideNameFromTheChosenFile)
{
    struct Case {
        const char* what;
        DownloadType type;
        int generation;
        const char* chosen;
        const char* commandSet;
        bool keepTemplateName;
        const char* prefix;
        const char* expected;
    };
    // The cut goes by length and does not look for a dot: "logo.png" becomes "logo." + "bmp", but
    // "logo" becomes "l" + "bmp". A name shorter than three characters is not cut, so "ab" gives
    // "abbmp". For a template, "form.prn" becomes "form." + "zpl" + ".prn".
    const Case cases[] = {
        {"picture png", DownloadType::Bitmaps, 2, "logo.png", "", false, "", "logo.bmp"},
        {"picture on V20", DownloadType::Bitmaps, 1, "logo.jpg", "", false, "", "logo.bmp"},
        {"picture without extension loses three characters", DownloadType::Bitmaps, 2, "logo", "", false, "",
         "lbmp"},
        {"picture name of three characters", DownloadType::Bitmaps, 2, "abc", "", false, "", "bmp"},
        {"picture name shorter than the cut stays whole", DownloadType::Bitmaps, 2, "ab", "", false, "",
         "abbmp"},
        {"template on V10 gets the command set", DownloadType::Labels, 2, "form.prn", "ZPL", false, "",
         "form.zpl.prn"},
        {"automatic template on V10", DownloadType::AutoForm, 2, "auto.prn", "TSPL", false, "",
         "auto.tspl.prn"},
        {"template on V20 keeps its name", DownloadType::Labels, 1, "form.prn", "ZPL", false, "", "form.prn"},
        {"template of a model that keeps names", DownloadType::Labels, 2, "form.prn", "ZPL", true, "",
         "form.prn"},
        {"short template name stays whole", DownloadType::Labels, 2, "f", "DPL", false, "", "fdpl.prn"},
        {"font on V10, first storage", DownloadType::Fonts, 2, "MyFont.TTF", "", false, "R_", "R_MyFont.TTF"},
        {"font on V10, second storage", DownloadType::Fonts, 2, "MyFont.TTF", "", false, "E_",
         "E_MyFont.TTF"},
        {"font on V20 has no prefix", DownloadType::Fonts, 1, "MyFont.TTF", "", false, "R_", "MyFont.TTF"},
    };
    for (const Case& c : cases) {
        // A new rule for each row, so no setting carries over from the row before.
        PrinterNameRule rule;
        rule.type = c.type;
        rule.generation = c.generation;
        rule.commandSet = QString::fromLatin1(c.commandSet);
        rule.keepTemplateName = c.keepTemplateName;
        rule.fontStoragePrefix = QString::fromLatin1(c.prefix);
        EXPECT_EQ(PrinterSideFileName(QString::fromLatin1(c.chosen), rule), QString::fromLatin1(c.expected))
            << c.what;
    }
}

TEST(DownloadRules, AnnouncesSizeTypeAndName)
{
    // Each field ends with a semicolon, the last one included, and a size of zero is announced
    // like any other.
    EXPECT_EQ(FileInfoValue(1234, DownloadType::Fonts, QStringLiteral("MyFont.TTF")),
              QStringLiteral("len:1234;type:fonts;name:MyFont.TTF;"));
    EXPECT_EQ(FileInfoValue(0, DownloadType::AutoForm, QStringLiteral("a.prn")),
              QStringLiteral("len:0;type:autoform;name:a.prn;"));
    // DownloadTypeWord includes the quotation marks as part of the bytes; DownloadTypeName is the
    // bare word, as it appears in the announcement above.
    EXPECT_EQ(DownloadTypeWord(DownloadType::Bitmaps), QByteArrayView("\"bitmaps\""));
    EXPECT_EQ(DownloadTypeWord(DownloadType::Labels), QByteArrayView("\"labels\""));
    EXPECT_EQ(DownloadTypeName(DownloadType::Labels), QStringLiteral("labels"));
}

TEST(DownloadRules, LimitsThePictureWidthByResolution)
{
    EXPECT_EQ(MaxPictureWidthForDpi(300), 1248);
    EXPECT_EQ(MaxPictureWidthForDpi(203), 864);
    // The limit does not grow with the resolution: 600 dpi gets the same 864 as 203 dpi, not more
    // than the 1248 of 300 dpi.
    EXPECT_EQ(MaxPictureWidthForDpi(600), 864);
}

TEST(DownloadRules, AsksForCapacityWithTheWordsOfTheGeneration)
{
    // The two generations differ in both words, so the generation has to be known before the
    // question is sent.
    EXPECT_EQ(CapacityWordsFor(1).used, QByteArrayView("\"used_capacity\""));
    EXPECT_EQ(CapacityWordsFor(1).free, QByteArrayView("\"free_capacity\""));
    EXPECT_EQ(CapacityWordsFor(2).used, QByteArrayView("\"use_capacity\""));
    EXPECT_EQ(CapacityWordsFor(2).free, QByteArrayView("\"remain_capacity\""));
    EXPECT_TRUE(CapacityReadsTwice(QStringLiteral("qR5Y")));
    EXPECT_TRUE(CapacityReadsTwice(QStringLiteral("qR355 Plus")));
    EXPECT_TRUE(CapacityReadsTwice(QStringLiteral("MV580")));
    // Sharing its first characters with "qR5Y" is not enough for a model to be read twice.
    EXPECT_FALSE(CapacityReadsTwice(QStringLiteral("qR5")));
}

// This is stricter than ParseDpiReply, which takes "-5" and "+300": a sign of either kind is
// refused here. An empty or blank reply gives no value instead of 0, so a missing answer is not
// read as a full printer.
TEST(DownloadRules, ReadsACapacityReplyOnlyWhenItIsANumber)
{
    struct Case {
        QString reply;
        std::optional<std::int64_t> bytes;
    };
    // 8000000000 does not fit 32 bits and must come through whole; the twenty nines do not fit 64
    // bits and must give no value, not a wrapped one.
    const Case cases[] = {
        {QStringLiteral("1047552"), 1047552},         {QStringLiteral(" 100\r\n"), 100},
        {QString::fromLatin1("512\0", 4), 512},       {QStringLiteral("0"), 0},
        {QStringLiteral("8000000000"), 8000000000LL}, {QStringLiteral(""), std::nullopt},
        {QStringLiteral("   "), std::nullopt},        {QStringLiteral("12a"), std::nullopt},
        {QStringLiteral("-5"), std::nullopt},         {QStringLiteral("+5"), std::nullopt},
        {QStringLiteral("1 000"), std::nullopt},      {QStringLiteral("99999999999999999999"), std::nullopt},
        {QStringLiteral("OK"), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseCapacity(c.reply), c.bytes) << c.reply.toStdString();
}

TEST(DownloadRules, NamesTheMessageOfEachResult)
{
    struct Case {
        DownloadResult result;
        const char* key;
        const char* title;
    };
    // The rows without a key show no message, and then the title is absent as well. Among the
    // three wrong replies and the bad sum, only the bad sum has a text of its own, which matches
    // BlockAckErrorKey for the block transfer.
    const Case cases[] = {
        {DownloadResult::Ok, nullptr, nullptr},
        {DownloadResult::NothingChosen, nullptr, nullptr},
        {DownloadResult::Cancelled, nullptr, nullptr},
        {DownloadResult::PortNotOpened, nullptr, nullptr},
        {DownloadResult::PictureFailed, nullptr, nullptr},
        {DownloadResult::Busy, "Lang_Word_Waiting", "_MSG_Title_Warn"},
        {DownloadResult::NoCommandSet, "_Err_Select_PPL", "_MSG_Title_Error"},
        {DownloadResult::FileMissing, "_Err_FileNotExist", "_MSG_Title_Error"},
        {DownloadResult::BadFileName, "msgASCIIFileName", "_MSG_Title_Error"},
        {DownloadResult::NoRoom, "_E_MRS", "_MSG_Title_Warn"},
        {DownloadResult::FileTooLarge, "_E_MRS", "_MSG_Title_Warn"},
        {DownloadResult::GenerationUnknown, "FormDownloadFont_ErrIO", "_MSG_Title_Error"},
        {DownloadResult::AnnounceRefused, "FormDownloadFont_ErrIO", "_MSG_Title_Error"},
        {DownloadResult::WriteFailed, "FormDownloadFont_ErrIO", "_MSG_Title_Error"},
        {DownloadResult::ReplyWrongLength, "FormDownloadFont_ErrIO", "_MSG_Title_Error"},
        {DownloadResult::ReplyWrongEcho, "FormDownloadFont_ErrIO", "_MSG_Title_Error"},
        {DownloadResult::ReplyRefused, "FormDownloadFont_ErrIO", "_MSG_Title_Error"},
        {DownloadResult::ReplyBadSum, "_Err_CheckSum", "_MSG_Title_Error"},
    };
    // Null is turned into a visible word first, because a std::string must not be made from a null
    // pointer and comparing the raw pointers would compare addresses, not characters.
    const auto text = [](const char* s) { return s == nullptr ? std::string("(none)") : std::string(s); };
    for (const Case& c : cases) {
        EXPECT_EQ(text(DownloadResultKey(c.result)), text(c.key)) << DownloadResultText(c.result);
        EXPECT_EQ(text(DownloadResultTitleKey(c.result)), text(c.title)) << DownloadResultText(c.result);
    }
}

// Templates and automatic templates are both form files but refresh different lists, so the two
// types must not be merged here.
TEST(DownloadRules, RefreshesTheListOfTheDownloadedType)
{
    EXPECT_EQ(FinishActionFor(DownloadType::Bitmaps), FinishAction::ListPictures);
    EXPECT_EQ(FinishActionFor(DownloadType::Labels), FinishAction::ListTemplates);
    EXPECT_EQ(FinishActionFor(DownloadType::AutoForm), FinishAction::ListAutoTemplates);
    EXPECT_EQ(FinishActionFor(DownloadType::Fonts), FinishAction::ListFontsAndSpace);
}

// The claim and its state are global to the process, so they are reset on both sides of each test.
// A claim left by an earlier test would make the first tryClaim fail, and one left here could
// disturb a later test.
class TransferClaimTest : public ::testing::Test
{
protected:
    void SetUp() override { ResetDownTransferState(); }
    void TearDown() override { ResetDownTransferState(); }
};

TEST_F(TransferClaimTest, LetsOnlyOneTransferHoldTheSharedState)
{
    // The claim is held for as long as the returned object lives; the name given is what
    // DownTransferOwner reports meanwhile.
    std::optional<DownTransferClaim> first = DownTransferClaim::tryClaim("firmware");
    ASSERT_TRUE(first);
    EXPECT_TRUE(DownTransferRunning());
    EXPECT_EQ(DownTransferOwner(), QStringLiteral("firmware"));
    // A marker value: the refused claim below must leave the running transfer's state as it is,
    // not reset it.
    first->state().DownFileSize = 77;

    EXPECT_FALSE(DownTransferClaim::tryClaim("file download"));
    EXPECT_EQ(first->state().DownFileSize, 77);

    // A moved claim stays one claim; destroying the moved-from object gives nothing back.
    std::optional<DownTransferClaim> moved{std::move(*first)};
    // Moving out of the optional leaves it holding a moved-from claim, so this reset runs that
    // object's destructor. If the move did not take the ownership away from it, the transfer would
    // be released here while `moved` still holds it.
    first.reset();
    EXPECT_TRUE(DownTransferRunning());
    EXPECT_FALSE(DownTransferClaim::tryClaim("file download"));

    // Destroying the real owner is what releases the transfer; there is no separate release call.
    // The running flag and the owner's name are cleared together.
    moved.reset();
    EXPECT_FALSE(DownTransferRunning());
    EXPECT_TRUE(DownTransferOwner().isEmpty());
    // The claim made here is a temporary that ends with this statement, so it is given back at
    // once.
    EXPECT_TRUE(DownTransferClaim::tryClaim("file download"));
}

TEST_F(TransferClaimTest, KeepsTheFreeCapacityUnknownUntilSet)
{
    EXPECT_FALSE(FreeCapacity.known());
    FreeCapacity = 30'000'000;
    EXPECT_EQ(FreeCapacity.value(), 30'000'000);
    FreeCapacity = std::nullopt;
    // value() returns an optional, so this checks that it is empty, not that the capacity is zero.
    EXPECT_FALSE(FreeCapacity.value());
    // A negative number is stored as unknown, so code that asks known() first does not calculate
    // with it.
    FreeCapacity = -4;
    EXPECT_FALSE(FreeCapacity.known());
}

} // namespace
