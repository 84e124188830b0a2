// Tests of the text command frame, vocabulary, builders, argument checks and the text layer's waits and port flags.
#include "test_text_command_util.h"

#include "core/dialog_service.h"
#include "core/mdlGlobal.h"
#include "core/waits.h"
#include "platform/ansi_codec.h"
#include "printer/PrinterCMD.h"
#include "printer/mdlPrinterLib_ESC.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>

namespace {

using textcmd_test::cmd;
using textcmd_test::hexDump;

// ---- Vocabulary ----

static_assert(CmdWord("dpi") == std::string_view{R"("dpi")"});
// A blank inside the quotes belongs to the word, so this is one word and not two.
static_assert(CmdWord("get_counter cut") == std::string_view{R"("get_counter cut")"});
// CmdWord adds only the outermost pair of quotes. The argument brings the inner ones itself, which
// is how one entry can hold three quoted words.
static_assert(CmdWord(R"(print" "template" "ZSF5.prn)") == std::string_view{R"("print" "template" "ZSF5.prn")"});

TEST(CommandVocabulary, HoldsTheFrameEntriesFirst)
{
    // The entry count is pinned, so adding or removing a word must be a deliberate change here as
    // well. The assertion also stops the test before the lookups below could index a table of
    // another size.
    ASSERT_EQ(CommandVocabulary.size(), 174u);
    EXPECT_EQ(CommandVocabulary[VocCrLf], std::string_view("\r\n"));
    EXPECT_EQ(CommandVocabulary[VocPrefix], std::string_view("\x1b\x1c\x26\x20\x56\x31\x20", 7));
    // The short prefix is one byte shorter than the full one, 6 against 7, so the two cannot stand
    // in for each other.
    EXPECT_EQ(CommandVocabulary[VocShortPrefix], std::string_view("\x1b\x1c\x26\x20\x56\x20", 6));
    EXPECT_EQ(CommandVocabulary[VocEndCrLf], std::string_view("END\r\n"));
    EXPECT_EQ(CommandVocabulary[VocGetVal], std::string_view("getval "));
    EXPECT_EQ(CommandVocabulary[VocSetVal], std::string_view("setval "));
    EXPECT_EQ(TextCommand::Prefix, CommandVocabulary[VocPrefix]);
}

TEST(CommandVocabulary, EveryCommandWordCarriesItsQuotesAndNoControlBytes)
{
    // The loop skips the frame entries, because line ends and unquoted text such as "getval "
    // would fail the checks meant for command words.
    for (std::size_t i = VocFirstWord; i < CommandVocabulary.size(); ++i) {
        const std::string_view w = CommandVocabulary[i];
        // Three bytes are the two quotes and at least one character. This must stay an ASSERT,
        // since front and back on an empty view are undefined.
        ASSERT_GE(w.size(), 3u) << i;
        EXPECT_EQ(w.front(), '"') << w;
        EXPECT_EQ(w.back(), '"') << w;
        EXPECT_EQ(std::count(w.begin(), w.end(), '"') % 2, 0) << w;
        // The cast matters where char is signed: a byte of 0x80 or more would be negative there
        // and would count as a control byte.
        EXPECT_TRUE(std::none_of(w.begin(), w.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; })) << w;
        // A command word is accepted by the builders as it stands.
        EXPECT_TRUE(BuildGetValCmd(QByteArrayView(w)).ok()) << w;
    }
}

TEST(CommandVocabulary, KeepsThePrintersSpellingsAndItsThreeDuplicates)
{
    std::map<std::string_view, int> seen;
    // A map entry starts at 0 when first touched, so each value ends up as the number of times
    // that word occurs.
    for (std::size_t i = VocFirstWord; i < CommandVocabulary.size(); ++i)
        ++seen[CommandVocabulary[i]];
    std::set<std::string_view> twice;
    for (const auto& [word, n] : seen) {
        EXPECT_LE(n, 2) << word;
        if (n == 2)
            twice.insert(word);
    }
    EXPECT_EQ(twice, (std::set<std::string_view>{R"("lcd_firmware")", R"("lcd_resources")", R"("media_sensor")"}));
    // The odd spellings are part of the bytes sent to the printer. Correcting one in the table
    // would send a different command, so the usual spelling of the first is checked to be absent.
    EXPECT_EQ(seen.count(R"("configguration_page")"), 1u);
    EXPECT_EQ(seen.count(R"("mirron")"), 1u);
    EXPECT_EQ(seen.count(R"("configuration_page")"), 0u);
    EXPECT_EQ(seen.count(R"("get_counter heat")"), 1u);
}

TEST(CommandVocabulary, KeepsTheTableOrder)
{
    struct At {
        std::size_t index;
        std::string_view bytes;
    };
    // These sampled positions catch an insertion or removal between them. A word added at 30, for
    // example, would push the "lcd_update" entry from 31 to 32 and fail every later row.
    const At rows[] = {
        {6, R"("calibrate_sensor")"},
        {25, R"("locat_learn")"},
        {26, R"("print" "template" "ZC5.prn")"},
        {29, R"("printer_action" "tray")"},
        {31, R"("lcd_update" "lcd_resources")"},
        {32, R"("lcd_firmware")"},
        {48, R"("printer_status")"},
        {84, R"("dpi")"},
        {148, R"("get_counter cut")"},
        {152, R"("get_counter heat")"},
        {173, R"("file_info")"},
    };
    for (const At& r : rows)
        EXPECT_EQ(CommandVocabulary[r.index], r.bytes) << r.index;
    // The 16 characters of the name plus two quotes make 18.
    EXPECT_EQ(CommandVocabulary[6].size(), 18u);  // "calibrate_sensor" with its quotes
}

// ---- Builders: exact bytes ----

struct GoldenCase {
    const char* what;
    // The build is deferred to the loop, so a failure is reported under the name of its case.
    std::function<BuiltTextCommand()> build;
    QByteArray expected;
};

TEST(TextCommandBuilders, BuildExactlyTheseBytes)
{
    // The prefix is spelled out instead of being taken from the vocabulary, so a wrong table entry
    // cannot also change the expected bytes.
    const QByteArray p("\x1b\x1c\x26\x20\x56\x31\x20", 7);
    const GoldenCase cases[] = {
        {"getval dpi", [] { return BuildGetValCmd(CmdWord("dpi")); }, p + "getval \"dpi\"\r\n"},
        {"getval with a blank inside the quotes", [] { return BuildGetValCmd(CmdWord("get_counter heat")); },
         p + "getval \"get_counter heat\"\r\n"},
        {"getval with a quoted argument",
         [] { return BuildGetValArgCmd(CmdWord("lcd_logo_capacity"), QStringLiteral("3")); },
         p + "getval \"lcd_logo_capacity\" \"3\"\r\n"},
        {"do of a multi-word entry", [] { return BuildDoCmd(CmdWord(R"(print" "template" "ZC5.prn)")); },
         p + "do \"print\" \"template\" \"ZC5.prn\"\r\n"},
        {"do with a quoted argument", [] { return BuildDoCmdArg(CmdWord("lcd_logo_eraser"), QStringLiteral("2")); },
         p + "do \"lcd_logo_eraser\" \"2\"\r\n"},
        {"do download fonts name",
         [] { return BuildDoCmdArgs(CmdWord("download"), "\"fonts\"", QStringLiteral("ARIAL.TTF")); },
         p + "do \"download\" \"fonts\" \"ARIAL.TTF\"\r\n"},
        {"do delete labels name",
         [] { return BuildDoCmdArgs(CmdWord("delete"), "\"labels\"", QStringLiteral("form.zpl.prn")); },
         p + "do \"delete\" \"labels\" \"form.zpl.prn\"\r\n"},
        {"do lcd_logo_download id size",
         [] { return BuildDoCmdArgs(CmdWord("lcd_logo_download"), "\"3\"", QStringLiteral("4096")); },
         p + "do \"lcd_logo_download\" \"3\" \"4096\"\r\n"},
        {"comma list with a comma after the last item",
         [] { return BuildDoCmdList("\"rfid_limit_key_download\"", "\"paper\"", "1234"); },
         p + "do \"rfid_limit_key_download\",\"paper\",1234,\r\n"},
        {"setval keeps the value", [] { return BuildSetValCmd(CmdWord("sw_ribbon"), QStringLiteral("ON")); },
         p + "setval \"sw_ribbon\" \"ON\"\r\n"},
        {"setval lower-cases only the value's letters A-Z",
         [] { return BuildSetValCmd(CmdWord("sw_ribbon"), QStringLiteral("ON"), true); },
         p + "setval \"sw_ribbon\" \"on\"\r\n"},
        {"file_info announcement lower-cased",
         [] {
             // Lower-casing covers the whole value, the file name included: MY-Font_9.TTF becomes
             // my-font_9.ttf, while digits and punctuation stay as they are.
             return BuildSetValCmd(CmdWord("file_info"), QStringLiteral("len:10;type:fonts;name:MY-Font_9.TTF;"), true);
         },
         p + "setval \"file_info\" \"len:10;type:fonts;name:my-font_9.ttf;\"\r\n"},
        {"an empty value is two quotes", [] { return BuildSetValCmd(CmdWord("wlan_key"), QString()); },
         p + "setval \"wlan_key\" \"\"\r\n"},
    };
    for (const GoldenCase& c : cases) {
        const BuiltTextCommand b = c.build();
        EXPECT_TRUE(b.ok()) << c.what << ": " << b.errorText().toStdString();
        // The dumps are in hex because the frame starts with bytes that do not print.
        EXPECT_EQ(b.bytes, c.expected) << c.what << "\n  actual:   " << hexDump(b.bytes) << "\n  expected: "
                                       << hexDump(c.expected);
    }
}

TEST(TextCommandBuilders, ConvertValuesToThePrinterCodePage)
{
    const QString value = QStringLiteral("caf\u00e9");
    // Which branch runs depends on the system code page, so the test asks the codec for the
    // expected bytes first. The é is one byte in Windows-1252 but two in UTF-8.
    const std::optional<QByteArray> encoded = platform::AnsiCodec::system().encode(value);
    if (!encoded) {
        // A code page without é must refuse it instead of sending a replacement.
        EXPECT_EQ(BuildSetValCmd(CmdWord("bt_name"), value).fault, TextCmdFault::NotInCodePage);
        return;
    }
    const BuiltTextCommand b = BuildSetValCmd(CmdWord("bt_name"), value);
    EXPECT_EQ(b.bytes, cmd("setval \"bt_name\" \"" + *encoded + "\""))
        << hexDump(b.bytes);
}

// ---- Refusals ----

struct ValueFaultCase {
    const char* what;
    QString value;
    TextCmdFault fault;
};

// Each value breaks one rule only, so the expected fault does not depend on the order in which the
// checks run. The NUL case inserts the character at position 1 of "ab", which puts it in the
// middle and not at the end.
std::vector<ValueFaultCase> valueFaultCases()
{
    return {
        {"double quote", QStringLiteral("a\"b"), TextCmdFault::Quote},
        {"carriage return", QStringLiteral("a\rb"), TextCmdFault::CarriageReturn},
        {"line feed", QStringLiteral("a\nb"), TextCmdFault::LineFeed},
        {"NUL", QString(QStringLiteral("ab")).insert(1, QChar(u'\0')), TextCmdFault::Nul},
        {"tab", QStringLiteral("a\tb"), TextCmdFault::ControlChar},
        {"escape", QStringLiteral("a\x1b"), TextCmdFault::ControlChar},
        {"DEL", QStringLiteral("a\x7f"), TextCmdFault::ControlChar},
        {"C1 control", QStringLiteral("a\u0085b"), TextCmdFault::ControlChar},
        {"not in any printer code page", QStringLiteral("smile \U0001F600"), TextCmdFault::NotInCodePage},
    };
}

TEST(TextCommandBuilders, RefuseEveryUnsafeValueAndNameTheArgument)
{
    struct Form {
        const char* what;
        // Each wrapper fixes a well-formed command word and leaves only the value open, so any
        // fault reported must come from the value.
        std::function<BuiltTextCommand(const QString&)> build;
        // This is the name by which the builder reports the refused parameter. The three-part form
        // calls its last one "c".
        const char* argument;
    };
    const Form forms[] = {
        {"setval", [](const QString& v) { return BuildSetValCmd(CmdWord("wlan_ssid"), v); }, "value"},
        {"setval lower", [](const QString& v) { return BuildSetValCmd(CmdWord("wlan_ssid"), v, true); }, "value"},
        {"getval arg", [](const QString& v) { return BuildGetValArgCmd(CmdWord("lcd_logo_capacity"), v); }, "arg"},
        {"do arg", [](const QString& v) { return BuildDoCmdArg(CmdWord("lcd_logo_eraser"), v); }, "arg"},
        {"do args", [](const QString& v) { return BuildDoCmdArgs(CmdWord("download"), "\"fonts\"", v); }, "c"},
    };
    for (const Form& f : forms) {
        // Five forms times nine values give 45 combinations, so a builder that left out a check
        // fails under its own name.
        for (const ValueFaultCase& c : valueFaultCases()) {
            const BuiltTextCommand b = f.build(c.value);
            EXPECT_EQ(b.fault, c.fault) << f.what << " / " << c.what;
            // A refused command must carry no bytes at all, so a caller that overlooks the fault
            // has nothing partial to send.
            EXPECT_TRUE(b.bytes.isEmpty()) << f.what << " / " << c.what;
            EXPECT_EQ(b.argument, QLatin1String(f.argument)) << f.what << " / " << c.what;
            EXPECT_FALSE(b.errorText().isEmpty());
        }
    }
    for (const ValueFaultCase& c : valueFaultCases())
        EXPECT_EQ(CheckQuotedValue(c.value), c.fault) << c.what;
    // The opposite case: blanks, semicolons, colons and commas are allowed inside a quoted value.
    // A comma is refused only in list items.
    EXPECT_EQ(CheckQuotedValue(QStringLiteral("plain text 123 ;:,")), TextCmdFault::None);
}

TEST(TextCommandBuilders, RefuseMalformedWords)
{
    struct Case {
        const char* what;
        QByteArray word;
    };
    // A good word is one or more quoted parts with exactly one blank between them and nothing
    // after the last. The NUL row gives its length of 5 because a plain C string would end at the
    // NUL and test a missing quote instead.
    const Case cases[] = {
        {"no quotes", "dpi"},
        {"no closing quote", "\"dpi"},
        {"words without a blank between", "\"a\"\"b\""},
        {"two blanks between words", "\"a\"  \"b\""},
        {"trailing blank", "\"a\" "},
        {"CR inside", "\"a\r\""},
        {"LF after", "\"a\"\n"},
        {"NUL inside", QByteArray("\"a\0b\"", 5)},
        {"empty", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BuildGetValCmd(c.word).fault, TextCmdFault::BadWord) << c.what;
        EXPECT_EQ(BuildDoCmd(c.word).fault, TextCmdFault::BadWord) << c.what;
        EXPECT_EQ(BuildSetValCmd(c.word, QStringLiteral("1")).fault, TextCmdFault::BadWord) << c.what;
        // The second word goes through the same check as the first, and the fault names it "b"
        // because the first one is well formed.
        const BuiltTextCommand b = BuildDoCmdArgs(CmdWord("download"), c.word, QStringLiteral("x"));
        EXPECT_EQ(b.fault, TextCmdFault::BadWord) << c.what;
        EXPECT_EQ(b.argument, QStringLiteral("b")) << c.what;
    }
}

TEST(TextCommandBuilders, RefuseListItemsThatWouldShiftTheList)
{
    struct Case {
        const char* what;
        QByteArray item;
    };
    // Commas separate the items, so "pa,per" is refused even inside quotes: it could be taken for
    // two items and would move everything after it by one place.
    const Case cases[] = {
        {"comma inside quotes", "\"pa,per\""},
        {"bare comma", "12,3"},
        {"blank in a bare item", "12 3"},
        {"stray quote", "12\""},
        {"line break", "12\r\n"},
        {"empty", ""},
    };
    for (const Case& c : cases) {
        // The first two items are valid, which leaves the third, "c", as the only one to blame.
        const BuiltTextCommand b = BuildDoCmdList("\"rfid_limit_key_download\"", "\"paper\"", c.item);
        EXPECT_EQ(b.fault, TextCmdFault::BadListItem) << c.what;
        EXPECT_EQ(b.argument, QStringLiteral("c")) << c.what;
        EXPECT_TRUE(b.bytes.isEmpty()) << c.what;
    }
}

TEST(TextCommandBuilders, KnowTheSecretWords)
{
    EXPECT_TRUE(IsSecretWord(CmdWord("wlan_key")));
    // The check takes the name with or without its quotes. It compares whole words, so a longer
    // name that merely starts with wlan_key is not secret.
    EXPECT_TRUE(IsSecretWord("bt_pwd"));
    EXPECT_FALSE(IsSecretWord(CmdWord("wlan_ssid")));
    EXPECT_FALSE(IsSecretWord("\"wlan_key_x\""));
}

// ---- Waits and port flags without a printer ----

class TextLayerNoPrinter : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetGlobals();
        EscDestroyPrinter();  // no printer object: every open fails with -6 and nothing is reached
        // A scale of 0 makes the waits take no time. The log still records the length asked for,
        // and that is what the tests compare.
        core::setWaitScale(0);
        core::setDialogService(&boxes);
        waits.install();
        MsgTitleError = QStringLiteral("Error");
        ErrOpenPortText = QStringLiteral("Open port failed");
    }
    // The dialog service and the wait log are members that die with the fixture, so both must be
    // unhooked here or later code would reach destroyed objects.
    void TearDown() override
    {
        waits.uninstall();
        core::setDialogService(nullptr);
        core::setWaitScale(1);
        ResetGlobals();
    }
    core::RecordingDialogService boxes;
    textcmd_test::WaitLog waits;
};

TEST_F(TextLayerNoPrinter, WaitAfterAWriteFollowsThePortKind)
{
    struct Case {
        const char* port;
        const char* tag;
        std::uint32_t ms;
    };
    // The kind is told by the start of the port string, so "COM," and "COM3," count as the same.
    // The DL tag shortens the wait from 50 to 20 ms for USB and COM only; LPT keeps 300 and NET
    // keeps 250. A string of no listed kind gets 50.
    const Case cases[] = {
        {"USB", "", 50},
        {"USB", "DL", 20},
        {"COM,BAUDRATE_9600", "", 50},
        {"COM3,9600,n,8,1,n", "DL", 20},
        {"LPT1", "", 300},
        {"LPT2", "DL", 300},
        {"NET,192.168.0.33", "", 250},
        {"NET,127.0.0.1,9100", "DL", 250},
        {"net,127.0.0.1,9100", "", 50},  // the kind is compared case-sensitively
        {"ETH", "", 50},
    };
    for (const Case& c : cases) {
        PortSetting = QString::fromLatin1(c.port);
        // The log grows with every wait, so without this the comparison would also see the waits
        // of earlier cases.
        waits.clear();
        EXPECT_EQ(WaitReplyDelay(QString::fromLatin1(c.tag)), static_cast<int>(c.ms)) << c.port << " " << c.tag;
        EXPECT_EQ(waits.values(), std::vector<std::uint32_t>{c.ms}) << c.port << " " << c.tag;
    }
}

TEST_F(TextLayerNoPrinter, GetvalWaitsByPortKindEvenWhenTheWriteFails)
{
    struct Case {
        const char* port;
        std::uint32_t ms;
    };
    const Case cases[] = {{"USB", 50}, {"COM,BAUDRATE_9600", 50}, {"LPT1", 300}, {"NET,192.168.0.33", 250}};
    for (const Case& c : cases) {
        PortSetting = QString::fromLatin1(c.port);
        waits.clear();
        // The start value of -1 proves that the reader itself writes the 0, even on failure.
        int count = -1;
        EXPECT_TRUE(GetValTraced(CmdWord("dpi"), &count).isEmpty()) << c.port;
        EXPECT_EQ(count, 0);
        EXPECT_NE(LastEscResult.load(), 0);
        // The rewrite after the failed write tried to open the port (and showed its box); one wait only.
        EXPECT_EQ(waits.values(), std::vector<std::uint32_t>{c.ms}) << c.port;
    }
}

TEST_F(TextLayerNoPrinter, DoReportsFailureWhenThePortCannotBeOpened)
{
    // In this family true means failure. Each call tries to open the closed port by itself and
    // shows one box when that fails, which gives the four boxes counted below.
    EXPECT_TRUE(DoCmd(CmdWord("reset_printer")));
    EXPECT_TRUE(DoCmdAndClose(CmdWord("reset_printer")));
    EXPECT_TRUE(DoCmdArg(CmdWord("lcd_logo_eraser"), QStringLiteral("1")));
    EXPECT_TRUE(DoCmdArgs(CmdWord("download"), "\"fonts\"", QStringLiteral("a.ttf")));
    EXPECT_EQ(PortIsOpen.load(), 0);
    EXPECT_EQ(LastEscResult.load(), ErrNoPrinterHandle);
    // An ASSERT, because the next lines index the first box.
    ASSERT_EQ(boxes.boxes().size(), 4);
    EXPECT_EQ(boxes.boxes()[0].caption, QStringLiteral("Error"));
    EXPECT_TRUE(boxes.boxes()[0].text.startsWith(QStringLiteral("Open port failed")));
}

TEST_F(TextLayerNoPrinter, SetvalReportsFailureWhenTheWriteFails)
{
    EXPECT_TRUE(SetVal(CmdWord("speed"), QStringLiteral("4")));
    EXPECT_TRUE(SetValTraced(CmdWord("speed"), QStringLiteral("4")));
    EXPECT_TRUE(SetValLower(CmdWord("speed"), QStringLiteral("4")));
    char buffer[3] = {};
    // The byte reader returns a count, so it reports the failed write as -1 and not as true.
    EXPECT_EQ(SetValLowerRead(CmdWord("file_info"), QStringLiteral("x"), buffer, 3), -1);
    EXPECT_NE(LastEscResult.load(), 0);
}

TEST_F(TextLayerNoPrinter, RefusedCommandsLeaveThePortAlone)
{
    // Starting from 0 makes any port operation visible: a failed open or write would leave a
    // nonzero result here.
    LastEscResult = 0;
    const QString bad = QStringLiteral("a\"b");
    EXPECT_TRUE(DoCmdArg(CmdWord("lcd_logo_eraser"), bad));
    EXPECT_TRUE(boxes.boxes().isEmpty());  // no open was tried, so no open box
    EXPECT_EQ(LastEscResult.load(), 0);
    EXPECT_EQ(LastTextCommandRefusal().fault, TextCmdFault::Quote);
    EXPECT_EQ(LastTextCommandRefusal().argument, QStringLiteral("arg"));
    char buffer[8] = {};
    EXPECT_EQ(GetValArgToBuffer(CmdWord("lcd_logo_capacity"), bad, buffer, 4), -1);
    // The size passed in decides, not the real array: this reader delivers five bytes, so a stated
    // 4 is refused although the buffer holds 8.
    EXPECT_EQ(GetVal5Bytes(CmdWord("printer_status"), buffer, 4), -1);  // buffer too small
    EXPECT_EQ(LastTextCommandRefusal().fault, TextCmdFault::BadBuffer);
    EXPECT_TRUE(boxes.boxes().isEmpty());
    EXPECT_TRUE(waits.values().empty());
    // A good command afterwards clears the refusal.
    EXPECT_TRUE(GetVal(CmdWord("dpi")).isEmpty());
    EXPECT_TRUE(LastTextCommandRefusal().ok());
}

TEST_F(TextLayerNoPrinter, OpenOperationsKeepTheirFlagsAndBoxes)
{
    // The box count is carried through the whole test: 1 after this call, still 1 after the silent
    // attempt, 2 after the one that may show a box, and unchanged from there on.
    EXPECT_FALSE(OpenPort());
    EXPECT_EQ(PortIsOpen.load(), 0);
    EXPECT_EQ(boxes.boxes().size(), 1);

    QString error = QStringLiteral("stale");
    // The second argument chooses whether a box is shown. The error text is filled in either case
    // and replaces the stale one.
    EXPECT_FALSE(TryOpenPort(error, false));
    EXPECT_EQ(error, QStringLiteral("Open port failed"));
    EXPECT_EQ(boxes.boxes().size(), 1);
    EXPECT_FALSE(TryOpenPort(error, true));
    EXPECT_EQ(boxes.boxes().size(), 2);

    // The flag holds -1 for open and 0 for closed. The functions below trust it without asking the
    // port, which is why they succeed with no printer.
    PortIsOpen = -1;  // already open: nothing is tried
    EXPECT_TRUE(EnsurePortOpen());
    EXPECT_TRUE(OpenPortIfClosed());
    EXPECT_TRUE(TryOpenPort(error, true));
    // Success clears the text left by the failed attempts, so a caller never reads an old error.
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(boxes.boxes().size(), 2);

    ReopenPort();  // no box, flag unchanged
    EXPECT_EQ(LastEscResult.load(), ErrNoPrinterHandle);
    EXPECT_EQ(PortIsOpen.load(), -1);
    EXPECT_EQ(boxes.boxes().size(), 2);

    // The checked form tells the caller, and the flag follows the port that did not open.
    EXPECT_FALSE(ReopenPortChecked());
    EXPECT_EQ(PortIsOpen.load(), 0);
    EXPECT_EQ(boxes.boxes().size(), 2);
}

TEST_F(TextLayerNoPrinter, ClosePortKeepsTheFlagWhenTheCloseFails)
{
    PortIsOpen = -1;
    // A failed close leaves the flag at open, so a later close still has something to do.
    ClosePort();  // no printer object: the close fails
    EXPECT_EQ(PortIsOpen.load(), -1);
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].text, QStringLiteral("close error"));
    // The quiet form clears the flag whatever the outcome and shows no box, so the count stays at
    // 1.
    ClosePortQuiet();
    EXPECT_EQ(PortIsOpen.load(), 0);
    ClosePort();  // closed already: nothing happens
    EXPECT_EQ(boxes.boxes().size(), 1);
}

TEST_F(TextLayerNoPrinter, QuietCloseWaitsOnlyForTheEthPortString)
{
    struct Case {
        const char* port;
        std::vector<std::uint32_t> waits;
    };
    const Case cases[] = {{"ETH", {1000}}, {"NET,192.168.0.33,9100", {}}, {"USB", {}}};
    for (const Case& c : cases) {
        PortSetting = QString::fromLatin1(c.port);
        // The flag must be set again for each case, because a quiet close does nothing once it
        // reads closed.
        PortIsOpen = -1;
        waits.clear();
        ClosePortQuiet();
        // Only the bare "ETH" string asks for the 1000 ms. A NET port is a network port too but
        // closes without a wait.
        EXPECT_EQ(waits.values(), c.waits) << c.port;
        EXPECT_EQ(PortIsOpen.load(), 0);
        waits.clear();
        ClosePortQuiet();  // already closed: no wait
        EXPECT_TRUE(waits.values().empty()) << c.port;
    }
}

}  // namespace
