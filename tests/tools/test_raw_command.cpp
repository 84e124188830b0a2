// Tests of the raw command page: hexadecimal text as a table of cases, the views and bounds, and the page against the simulator's echo.
#include "tools_sim_fixture.h"

#include "core/text_provider.h"
#include "platform/ini_file.h"
#include "tools/raw_command.h"
#include "tools/raw_command_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextEdit>
#include <gtest/gtest.h>

namespace
{

// Builds expected bytes without the parser under test. The blanks go first and the digits are then
// paired, so write both digits of each byte here: "1B A" would not give 1B 0A as it does in
// ParseHexText.
QByteArray hexBytes(const char* text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// ---- Hexadecimal text ------------------------------------------------------------------------------------------

struct HexCase {
    const char* name;
    QString text;
    QByteArray bytes;
    HexTextFault fault = HexTextFault::None;
    // The piece as it was typed, for the message box; empty when the text is accepted.
    QString piece = {};
};
void PrintTo(const HexCase& c, std::ostream* os) { *os << c.name; }
class HexTextTable : public ::testing::TestWithParam<HexCase> {};

TEST_P(HexTextTable, ParsesOrRefusesTheWholeText)
{
    const HexCase& c = GetParam();
    const HexTextParse p = ParseHexText(c.text);
    EXPECT_EQ(p.fault, c.fault);
    // A refused text must give no bytes at all, not those before the bad piece: "1B 4G" must not
    // leave 1B behind to be sent.
    EXPECT_EQ(p.bytes, c.fault == HexTextFault::None ? c.bytes : QByteArray());
    EXPECT_EQ(p.piece, c.piece);
}

// Commas, blanks, CR and LF separate pieces, and a lower-case 0x in front is dropped. Each piece
// is then one number from 0 to FF, not a run of digit pairs: "00FF" is the single byte FF, not 00
// FF. The twenty F digits exceed 64 bits and must still be reported as too large, not as bad
// digits, while twenty digits that are mostly zeros are fine. "ZZ 1FF" has two faults, and the
// first decides both the fault and the piece.
INSTANTIATE_TEST_SUITE_P(
    Cases, HexTextTable,
    ::testing::Values(
        HexCase{"PrefixesCommasAndALineBreak", QStringLiteral("0x1B,0x40\r\n1d 56 00"), hexBytes("1B 40 1D 56 00")},
        HexCase{"LoneLineFeedSeparates", QStringLiteral("1B\n40"), hexBytes("1B 40")},
        HexCase{"DoubleAndTrailingBlanksAddNoBytes", QStringLiteral("1B  40 "), hexBytes("1B 40")},
        HexCase{"EitherLetterCase", QStringLiteral("aB cd Ef"), hexBytes("AB CD EF")},
        HexCase{"LeadingZerosKeepOneByte", QStringLiteral("00FF"), hexBytes("FF")},
        HexCase{"EmptyTextGivesNoBytes", QString(), QByteArray()},
        HexCase{"OnlySeparatorsGiveNoBytes", QStringLiteral(" , \r\n "), QByteArray()},
        HexCase{"UpperCaseXStaysAndIsRefused", QStringLiteral("0X1B"), {}, HexTextFault::NotHex, QStringLiteral("0X1B")},
        HexCase{"NotAHexDigit", QStringLiteral("1B 4G"), {}, HexTextFault::NotHex, QStringLiteral("4G")},
        HexCase{"AboveFFIsRefused", QStringLiteral("1B 1FF"), {}, HexTextFault::TooLarge, QStringLiteral("1FF")},
        HexCase{"HugeNumberIsRefused", QStringLiteral("FFFFFFFFFFFFFFFFFFFF"), {}, HexTextFault::TooLarge,
                QStringLiteral("FFFFFFFFFFFFFFFFFFFF")},
        // A piece stands for its value, whatever its number of digits.
        HexCase{"OneDigitIsItsByte", QStringLiteral("1B A"), hexBytes("1B 0A")},
        HexCase{"ZeroAloneIsAByte", QStringLiteral("0"), hexBytes("00")},
        HexCase{"PrefixedOneDigit", QStringLiteral("0xA"), hexBytes("0A")},
        HexCase{"ThreeDigitsWithALeadingZero", QStringLiteral("0A0"), hexBytes("A0")},
        HexCase{"FourDigitsWithLeadingZeros", QStringLiteral("0041 0000"), hexBytes("41 00")},
        HexCase{"ManyLeadingZeros", QStringLiteral("00000000000000000041"), hexBytes("41")},
        HexCase{"ThreeDigitsAboveFFAreRefused", QStringLiteral("A 100"), {}, HexTextFault::TooLarge,
                QStringLiteral("100")},
        HexCase{"FirstBadPieceIsNamed", QStringLiteral("ZZ 1FF"), {}, HexTextFault::NotHex, QStringLiteral("ZZ")}),
    [](const ::testing::TestParamInfo<HexCase>& info) { return std::string(info.param.name); });

TEST(HexViews, ReceivedBytesAreTwoUpperDigitsAndABlank)
{
    // The blank after the last byte is intended: the reply field is extended by plain appending,
    // so the next bytes need no separator of their own.
    EXPECT_EQ(BytesToHexText(hexBytes("0A FF")), QStringLiteral("0A FF "));
    EXPECT_EQ(BytesToHexText(QByteArray()), QString());
}

TEST(HexViews, TheTextViewShowsTheBytesOfTheChosenEncoding)
{
    EXPECT_EQ(TextToHexView(QStringLiteral("AB"), RawTextEncoding::Ansi), QStringLiteral("41 42 "));
    EXPECT_EQ(TextToHexView(QStringLiteral("中"), RawTextEncoding::Utf8), QStringLiteral("E4 B8 AD "));
    // The trailing blank that the view itself produces must be accepted on the way back.
    EXPECT_EQ(HexViewToText(QStringLiteral("E4 B8 AD "), RawTextEncoding::Utf8), QStringLiteral("中"));
    EXPECT_EQ(HexViewToText(QStringLiteral("41 42 "), RawTextEncoding::Ansi), QStringLiteral("AB"));
    // The result depends on the system code page of the machine that runs the test, so both
    // possible outcomes are covered.
    const std::optional<QByteArray> ansi = EncodeRawText(QStringLiteral("中"), RawTextEncoding::Ansi);
    if (ansi) {  // a double-byte system code page holds it in two bytes
        EXPECT_EQ(ansi->size(), 2);
        EXPECT_EQ(TextToHexView(QStringLiteral("中"), RawTextEncoding::Ansi), BytesToHexText(*ansi));
    } else {     // a single-byte one cannot: no view is made rather than a wrong one
        EXPECT_FALSE(TextToHexView(QStringLiteral("中"), RawTextEncoding::Ansi));
    }
}

TEST(HexViews, TextWithoutAUtf8FormIsRefusedRatherThanSentAsAQuestionMark)
{
    // A high surrogate followed by an ordinary letter is half a character. UTF-8 has no form for
    // it, and a plain conversion would put a substitute in its place without a word.
    const QString lone = QStringLiteral("A") + QChar(0xD800) + QStringLiteral("B");
    EXPECT_FALSE(EncodeRawText(lone, RawTextEncoding::Utf8));
    EXPECT_FALSE(TextToHexView(lone, RawTextEncoding::Utf8));
    // The other half alone: a low surrogate with no high one before it, at the end of the text.
    const QString trailing = QStringLiteral("A") + QChar(0xDC00);
    EXPECT_FALSE(EncodeRawText(trailing, RawTextEncoding::Utf8));
    // A whole pair is one character.
    EXPECT_EQ(EncodeRawText(QString::fromUtf8("\xF0\x9F\x98\x80"), RawTextEncoding::Utf8),
              QByteArray("\xF0\x9F\x98\x80"));
}

TEST(HexViews, BytesThatAreNoTextOfTheEncodingStayHexadecimal)
{
    HexTextParse p;
    // FF occurs in no valid UTF-8 text. The hexadecimal parses, so the failure comes from the
    // decoding step, and the parse result lets the caller choose the matching message.
    EXPECT_FALSE(HexViewToText(QStringLiteral("41 FF"), RawTextEncoding::Utf8, &p));
    EXPECT_TRUE(p.ok()) << "the hexadecimal text itself is fine";
    EXPECT_EQ(HexViewToText(QStringLiteral("C3 A9"), RawTextEncoding::Utf8), QString::fromUtf8("\xC3\xA9"));
}

TEST(HexViews, ABadHexViewDoesNotTurnIntoText)
{
    HexTextParse p;
    // Here the first step fails instead. The result is just as empty as for undecodable bytes, so
    // the fault in p is what tells the two apart.
    EXPECT_FALSE(HexViewToText(QStringLiteral("41 4G"), RawTextEncoding::Ansi, &p));
    EXPECT_EQ(p.fault, HexTextFault::NotHex);
}

struct BoundCase {
    const char* name;
    const char* text;
    // No value means that the text cannot serve as a length, unlike a number out of range, which
    // is clamped.
    std::optional<int> readLength;
    std::optional<int> interval;
};
void PrintTo(const BoundCase& c, std::ostream* os) { *os << c.name; }
class RawBounds : public ::testing::TestWithParam<BoundCase> {};

// One text goes through both functions, which makes their different limits and their different
// treatment of an empty field visible side by side.
TEST_P(RawBounds, ClampsWhenUsed)
{
    const BoundCase& c = GetParam();
    EXPECT_EQ(ClampedReadLength(QLatin1String(c.text)), c.readLength);
    EXPECT_EQ(ClampedIntervalMs(QLatin1String(c.text)), c.interval);
}

// The read length is held to 1 to 256 and the interval to 100 ms to 24 hours, which is 86400000
// ms. So "50" stays 50 as a length and becomes 100 as an interval. An empty field gives no length
// but the shortest interval. "99999999999" does not fit an int and must still count as a large
// number, not as bad text.
INSTANTIATE_TEST_SUITE_P(Cases, RawBounds,
                         ::testing::Values(BoundCase{"Thousand", "1000", 256, 1000}, BoundCase{"Fifty", "50", 50, 100},
                                           BoundCase{"Zero", "0", 1, 100}, BoundCase{"Negative", "-5", 1, 100},
                                           BoundCase{"Empty", "", std::nullopt, 100},
                                           BoundCase{"NotANumber", "12a", std::nullopt, std::nullopt},
                                           BoundCase{"Huge", "99999999999", 256, 24 * 3600 * 1000}),
                         [](const ::testing::TestParamInfo<BoundCase>& info) { return std::string(info.param.name); });

// ---- The page against the simulator ------------------------------------------------------------------------

class RawPageSim : public ToolsSimTest {
protected:
    // Model and generation as for the V20 status tests; the page is driven through its widgets and
    // handlers.
    RawPageSim() : ToolsSimTest("qM5C", 1) {}

    void SetUp() override
    {
        // The base set-up runs first, and the echo is then laid over it. With the echo on,
        // whatever the page shows as received is what it sent.
        ToolsSimTest::SetUp();
        sim::Faults f;
        f.echo = true;
        printer.setFaults(f);
    }

    // Looks a widget up by its object name and returns null when there is none. Most callers use
    // the result unchecked, so a renamed widget crashes the test instead of failing it.
    template <typename T> T* find(const char* name) { return page.findChild<T*>(QLatin1String(name)); }
    // Texts from the shipped English language file, for the tests that read a box's words.
    static void shippedEnglish()
    {
        // Replaces the text source for the whole process, not just for this page. PU_SOURCE_DIR
        // must be a string literal, since it is joined to the path at compile time.
        core::setLangTextProvider([](const QString& key) {
            return platform::IniFile(QStringLiteral(PU_SOURCE_DIR "/resources/UtilityLanguage_1033.ini"))
                .readString(QStringLiteral("1033"), key);
        });
    }
    // Replaces the whole text. The edit keeps a line break as a single "\n", whatever form it was
    // given in.
    void type(const QString& text) { find<QTextEdit>("RE1")->setPlainText(text); }
    // click() emits clicked as a user's click does and so runs the page's conversion. setChecked
    // emits no clicked signal; tests that merely need the mode use that.
    void chooseHex() { find<QRadioButton>("rb12")->click(); }
    // The reply field of the page. In the status tests the same name gives what the printer got,
    // which is printerGot here.
    QString received() { return find<QTextEdit>("txtReadData")->toPlainText(); }
    // Joins the raw bytes of all logged units, so it does not matter how the simulator split them.
    // Call it after printer.stop(), as bytes that form no command may be held back until then.
    QByteArray printerGot()
    {
        QByteArray all;
        for (const sim::LoggedUnit& u : printer.log())
            all += u.unit.raw;
        return all;
    }

    // A member of the fixture, so it is destroyed before the simulator and the port state in the
    // base class.
    TRawCommandPage page{nullptr};
};

TEST_F(RawPageSim, SendsHexBytesAndShowsTheReply)
{
    find<QRadioButton>("rb12")->setChecked(true);
    // Mixes prefixes, a comma, a line break and both letter cases, so the send path is shown to
    // use the same parsing as the table above.
    type(QStringLiteral("0x1B,0x40\n1d 56 00"));
    find<QCheckBox>("chkSendAndRead")->setChecked(true);
    page.btnSendClick();
    EXPECT_EQ(received(), QStringLiteral("1B 40 1D 56 00 "));
    printer.stop();  // hands out the raw bytes it still holds
    EXPECT_EQ(printerGot(), hexBytes("1B 40 1D 56 00"));
    EXPECT_TRUE(boxes.boxes().isEmpty());
    // A single send closes the port when it is done; cyclic sending is the case that runs on.
    EXPECT_EQ(PortIsOpen.load(), 0);
}

TEST_F(RawPageSim, SendsTextInUtf8WhenChosen)
{
    // Entry 1 of this box is UTF-8. It is set before sending because the encoding decides the
    // bytes: the three characters below become five.
    find<QComboBox>("cmbFileLoadMethod")->setCurrentIndex(1);
    type(QStringLiteral("AB中"));
    find<QCheckBox>("chkSendAndRead")->setChecked(true);
    page.btnSendClick();
    EXPECT_EQ(received(), QStringLiteral("41 42 E4 B8 AD "));
    printer.stop();
    EXPECT_EQ(printerGot(), QByteArray("AB\xE4\xB8\xAD"));
}

// The edit holds the break as one "\n", and the page has to turn it into 0D 0A when it encodes the
// text.
TEST_F(RawPageSim, ALineBreakGoesOutAsCrLf)
{
    type(QStringLiteral("A\nB"));
    find<QCheckBox>("chkSendAndRead")->setChecked(true);
    page.btnSendClick();
    EXPECT_EQ(received(), QStringLiteral("41 0D 0A 42 "));
}

TEST_F(RawPageSim, RefusedHexSendsNothingAndSaysWhy)
{
    find<QRadioButton>("rb12")->setChecked(true);
    // The first piece is valid, so the empty log at the end shows that the page is sent as a whole
    // or not at all.
    type(QStringLiteral("1B 1FF"));
    page.btnSendClick();
    ASSERT_EQ(boxes.boxes().size(), 1);
    // The message has three parts in order: the general error, the reason, and the offending piece
    // as typed.
    EXPECT_TRUE(boxes.boxes().first().text.startsWith(QStringLiteral("Command Error!")));
    EXPECT_TRUE(boxes.boxes().first().text.contains(key("Lang_RawHex_TooLarge")));
    EXPECT_TRUE(boxes.boxes().first().text.endsWith(QStringLiteral("1FF")));
    // The port is closed and the simulator stopped before the log is read. An earlier look could
    // find it empty because bytes were still held back.
    ClosePortQuiet();
    printer.stop();
    EXPECT_TRUE(printerGot().isEmpty());
}

TEST_F(RawPageSim, TheReadLengthIsClampedWhenSending)
{
    find<QLineEdit>("txtReadLen")->setText(QStringLiteral("1000"));
    type(QStringLiteral("x"));
    // Reading is not switched on here, yet the send still puts the clamped value back into the
    // field, so the user sees what applies.
    page.btnSendClick();
    EXPECT_EQ(find<QLineEdit>("txtReadLen")->text(), QStringLiteral("256"));
}

TEST_F(RawPageSim, LeavingTheIntervalClampsBoth)
{
    find<QLineEdit>("txtSleepTime")->setText(QStringLiteral("50"));
    find<QLineEdit>("txtReadLen")->setText(QStringLiteral("1000"));
    // Called directly in place of a focus change. Leaving the interval field corrects the read
    // length too, so neither field keeps a value out of range.
    page.txtSleepTimeExit();
    EXPECT_EQ(find<QLineEdit>("txtSleepTime")->text(), QStringLiteral("100"));
    EXPECT_EQ(find<QLineEdit>("txtReadLen")->text(), QStringLiteral("256"));
}

TEST_F(RawPageSim, ASilentPrinterGivesTheReadErrorAfterAOneShotSend)
{
    // A new Faults object replaces the echoing one from SetUp, so no bytes come back.
    sim::Faults f;
    f.silent = true;
    printer.setFaults(f);
    type(QStringLiteral("x"));
    // Without this the page would not wait for a reply, and silence would be no error.
    find<QCheckBox>("chkSendAndRead")->setChecked(true);
    page.btnSendClick();
    ASSERT_EQ(boxes.boxes().size(), 1);
    // The box names the field that was not read.
    EXPECT_EQ(boxes.boxes().first().text, QStringLiteral("Reply (read failed)"));
    EXPECT_TRUE(received().isEmpty());
}

// The count of cyclic sends ("3 times") stands in a row of its own under its caption: beside the interval
// edit it read as the interval's unit ("Interval (ms) [1000] times").
TEST_F(RawPageSim, TheSendCountStandsUnderItsOwnCaptionNotBesideTheInterval)
{
    // The captions and the count text are filled in here, so the text checks below need this call.
    page.FillLoadMethods(); // as the window does when it applies a language
    auto* grid = page.findChild<QGridLayout*>();
    ASSERT_NE(grid, nullptr);
    // Gives the grid row and column of a widget. For a widget outside the grid both stay at -1;
    // the column comparison below then fails, although the row comparison of two such widgets
    // would pass.
    const auto rowOf = [grid](QWidget* w) {
        int row = -1, column = -1, rowSpan = 0, columnSpan = 0;
        grid->getItemPosition(grid->indexOf(w), &row, &column, &rowSpan, &columnSpan);
        return std::pair{row, column};
    };
    auto* count = find<QLabel>("lblRecycleTimes");
    auto* caption = find<QLabel>("lblSendCount");
    ASSERT_NE(caption, nullptr);
    EXPECT_NE(rowOf(count).first, rowOf(find<QLineEdit>("txtSleepTime")).first);
    EXPECT_EQ(rowOf(caption).first, rowOf(count).first);
    // Same row and smaller column together mean that the caption stands to the left of the count.
    EXPECT_LT(rowOf(caption).second, rowOf(count).second);
    EXPECT_EQ(caption->text(), key("FormCommandTest_lblSendCount"));
    // A count from the start, never the unit alone.
    EXPECT_EQ(count->text(), QStringLiteral("0") + key("FormCommandTest_lblRecycleTimes"));
}

TEST_F(RawPageSim, CyclicSendingCountsOnlyWrittenSends)
{
    find<QRadioButton>("rb12")->setChecked(true);
    type(QStringLiteral("10 04 01"));
    find<QCheckBox>("chkSendAndRead")->setChecked(true);  // the echo shows each send arrived
    find<QCheckBox>("chkRecycle")->setChecked(true);
    // Called by hand because setChecked does not emit clicked.
    page.chkRecycleClick();
    find<QLineEdit>("txtSleepTime")->setText(QStringLiteral("50"));
    // In cyclic mode the button starts the timer and sends nothing itself: after this click and
    // two ticks the count is 2, not 3.
    page.btnSendClick();
    ASSERT_TRUE(page.CyclicSending());
    EXPECT_EQ(find<QLineEdit>("txtSleepTime")->text(), QStringLiteral("100")) << "clamped when used";
    // The timer has to take the corrected interval, not the 50 that was typed.
    EXPECT_EQ(page.findChild<QTimer*>(QStringLiteral("timSend"))->interval(), 100);
    EXPECT_EQ(find<QPushButton>("btnSend")->text(), key("FormCommandTest_btnSend2"));
    // The ticks are called directly, so the test does not wait for real time to pass.
    page.timSendTimer();
    page.timSendTimer();
    EXPECT_EQ(page.CmdSendCount(), 2);
    EXPECT_TRUE(find<QLabel>("lblRecycleTimes")->text().startsWith(QStringLiteral("2")));
    EXPECT_EQ(received(), QStringLiteral("10 04 01 10 04 01 "));
    // The printer goes away: writes fail and are not counted.
    printer.stop();
    // Several failing ticks in a row must leave the count at 2, the number of sends that were
    // written.
    for (int i = 0; i < 5; ++i)
        page.timSendTimer();
    EXPECT_EQ(page.CmdSendCount(), 2);
    // The same button ends the cycle, and its caption changes back.
    page.btnSendClick();  // stops
    EXPECT_FALSE(page.CyclicSending());
    EXPECT_EQ(find<QPushButton>("btnSend")->text(), key("FormCommandTest_btnSend1"));
    EXPECT_EQ(printerGot(), hexBytes("10 04 01 10 04 01"));
}

TEST_F(RawPageSim, SendWithNothingToSendSaysSo)
{
    shippedEnglish();
    page.btnSendClick();  // an empty page
    find<QRadioButton>("rb12")->setChecked(true);
    // This parses without a fault but gives no bytes, so the check has to look at the bytes after
    // parsing, not at whether the page has text.
    type(QStringLiteral(" , \r\n "));  // separators only: no byte
    page.btnSendClick();
    ASSERT_EQ(boxes.boxes().size(), 2);
    for (const auto& b : boxes.boxes())
        EXPECT_EQ(b.text, QStringLiteral("The page holds nothing to send."));
    // The check comes before the port is opened; an empty page must not touch the printer.
    EXPECT_EQ(PortIsOpen.load(), 0);
    printer.stop();
    EXPECT_TRUE(printerGot().isEmpty());
}

TEST_F(RawPageSim, PiecesOfOneOrThreeDigitsGoOutAsTheirValue)
{
    find<QRadioButton>("rb12")->setChecked(true);
    // The expected bytes in order: A is 0A, 0 is 00, 0A0 is A0, 0041 is 41 and 1b is 1B. Reading
    // digit pairs would give other bytes and another count.
    type(QStringLiteral("A 0 0A0 0041 1b"));
    page.btnSendClick();
    EXPECT_TRUE(boxes.boxes().isEmpty());
    ClosePortQuiet();
    printer.stop();
    EXPECT_EQ(printerGot(), hexBytes("0A 00 A0 41 1B"));
}

TEST_F(RawPageSim, InUtf8ALoneSurrogateIsRefusedSayingSoAndTheTextStays)
{
    shippedEnglish();
    find<QComboBox>("cmbFileLoadMethod")->setCurrentIndex(1);
    const QString lone = QStringLiteral("A") + QChar(0xD800);
    type(lone);
    // The click first checks the new button; the page must then undo this, since the text has no
    // bytes in UTF-8. Otherwise the mode would say hexadecimal over plain text.
    chooseHex();
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes().first().text,
              QStringLiteral("The text contains a character that the chosen encoding cannot hold."));
    EXPECT_EQ(find<QTextEdit>("RE1")->toPlainText(), lone);
    EXPECT_TRUE(find<QRadioButton>("rb11")->isChecked());
    // Emptied so that the single box expected below can only come from the send.
    boxes.clear();
    page.btnSendClick();
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes().first().text,
              QStringLiteral("The text contains a character that the chosen encoding cannot hold."));
    ClosePortQuiet();
    printer.stop();
    EXPECT_TRUE(printerGot().isEmpty()) << "no question mark went out";
}

TEST_F(RawPageSim, InUtf8BytesThatAreNoTextStayHexadecimalSayingSo)
{
    shippedEnglish();
    find<QComboBox>("cmbFileLoadMethod")->setCurrentIndex(1);
    // Switched while the page is still empty, so the bytes typed next are not converted.
    chooseHex();
    type(QStringLiteral("41 FF "));
    find<QRadioButton>("rb11")->click();
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes().first().text,
              QStringLiteral("These bytes are not a text in the chosen encoding; the page stays hexadecimal."));
    // The trailing blank is still there: the page was left alone, not converted and written back.
    EXPECT_EQ(find<QTextEdit>("RE1")->toPlainText(), QStringLiteral("41 FF "));
    EXPECT_TRUE(find<QRadioButton>("rb12")->isChecked());
}

TEST_F(RawPageSim, TheHexViewOfAPageShowsItsBytesAndSwitchesBack)
{
    type(QStringLiteral("AB"));
    chooseHex();
    EXPECT_EQ(find<QTextEdit>("RE1")->toPlainText(), QStringLiteral("41 42 "));
    // A round trip through both views must return the original text, without the blank that the
    // hexadecimal view adds.
    find<QRadioButton>("rb11")->click();
    EXPECT_EQ(find<QTextEdit>("RE1")->toPlainText(), QStringLiteral("AB"));
    // The encoding is changed while the page shows text, and the next switch to hexadecimal has to
    // use it: three bytes for one character.
    find<QComboBox>("cmbFileLoadMethod")->setCurrentIndex(1);
    type(QStringLiteral("中"));
    chooseHex();
    EXPECT_EQ(find<QTextEdit>("RE1")->toPlainText(), QStringLiteral("E4 B8 AD "));
}

TEST_F(RawPageSim, ReadDataAppendsWhatIsWaiting)
{
    ASSERT_TRUE(OpenPortIfClosed());
    // Writes past the page, so the echo waits unread at the port. The length is given explicitly,
    // and a result of 0 means that the write succeeded.
    ASSERT_EQ(EscWriteData(QByteArray("\x0A\xFF", 2)), 0);  // echoed back
    ASSERT_TRUE(printer.waitForLog(0, 100));
    // Earlier content that must survive; its closing blank is what separates it from the bytes
    // appended.
    find<QTextEdit>("txtReadData")->setPlainText(QStringLiteral("00 "));
    page.btnReadDataClick();
    EXPECT_EQ(received(), QStringLiteral("00 0A FF "));
}

// Has neither the page nor the echo, so a reply comes from the simulator's stored values and not
// from the command sent back.
class TestGetValSim : public ToolsSimTest {
protected:
    TestGetValSim() : ToolsSimTest("qM5C", 1) {}
};

TEST_F(TestGetValSim, WritesTheGetvalAndGathersTheReply)
{
    // TestGetVal works on a port that is already open, so the caller opens it first.
    ASSERT_TRUE(OpenPortIfClosed());
    // The name is passed with its quotes; the function puts just the getval in front, as the
    // logged command shows.
    EXPECT_EQ(TestGetVal(QByteArrayView(R"("use_capacity")")), QByteArray("1024"));
    EXPECT_EQ(commandBytes(), QList<QByteArray>({cmd(R"(getval "use_capacity")")}));
}

TEST_F(TestGetValSim, ASilentPrinterGivesNothing)
{
    sim::Faults f;
    f.silent = true;
    printer.setFaults(f);
    ASSERT_TRUE(OpenPortIfClosed());
    EXPECT_TRUE(TestGetVal(QByteArrayView(R"("use_capacity")")).isEmpty());
    // An empty reply alone does not say whether the write or the read failed. The stored result of
    // 0 shows that the command was written.
    EXPECT_EQ(LastEscResult.load(), 0) << "the write went out";
}

TEST_F(RawPageSim, LoadsAFileAsHexOrAsLines)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("cmd.txt"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Six bytes: A, CR, LF and the three UTF-8 bytes of one character.
    f.write("A\r\n\xE4\xB8\xAD");
    // Closing flushes the buffered bytes to disk; without it the page could read an empty file.
    f.close();
    find<QComboBox>("cmbFileLoadMethod")->setCurrentIndex(1);
    page.LoadFile(path);
    EXPECT_EQ(find<QTextEdit>("RE1")->toPlainText(), QStringLiteral("A\n中"));
    EXPECT_EQ(find<QLineEdit>("txtLoadFileName")->text(), QStringLiteral("cmd.txt"));
    // Only the mode changes here. The second load replaces the page from the file, so the view
    // below holds the file's own 0D 0A and not a converted line break.
    find<QRadioButton>("rb12")->setChecked(true);
    page.LoadFile(path);
    EXPECT_EQ(find<QTextEdit>("RE1")->toPlainText(), QStringLiteral("41 0D 0A E4 B8 AD "));
}

TEST_F(RawPageSim, ATooLargeFileIsRefusedAndThePageKept)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("big.bin"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Makes a file one byte over the limit without writing its content, so the test covers the
    // boundary itself.
    ASSERT_TRUE(f.resize(TRawCommandPage::kMaxLoadBytes + 1));
    f.close();
    // Gives the page something to lose: the refusal must come before the old text is cleared.
    type(QStringLiteral("keep"));
    page.LoadFile(path);
    EXPECT_EQ(find<QTextEdit>("RE1")->toPlainText(), QStringLiteral("keep"));
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_TRUE(boxes.boxes().first().text.startsWith(key("Lang_RawFileTooLarge")));
}

}  // namespace
