// Tests of the TGlobalFunc singleton: buffers, URL coding, replacing, time zone, boxes and opening links.
#include "core/mdlGlobalFunc.h"

#include "core/dialog_service.h"
#include "platform/shell_open.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimeZone>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// Each test runs on its own TGlobalFunc, built anew with the fixture, so no state passes between
// tests and the GlobalFunc pointer is left alone.
class GlobalFuncTest : public ::testing::Test {
protected:
    TGlobalFunc gf;
};

// Restores an environment variable when the test ends.
class EnvGuard {
public:
    // The old value is read here, so a guard must be declared before the test's first qputenv.
    // had_ is kept apart because qgetenv gives an empty array both for an unset variable and for
    // one set to nothing. Only the name's pointer is stored, so it must outlive the guard, as a
    // literal does.
    explicit EnvGuard(const char* name) : name_(name), had_(qEnvironmentVariableIsSet(name)), value_(qgetenv(name)) {}
    ~EnvGuard()
    {
        if (had_)
            qputenv(name_, value_);
        else
            qunsetenv(name_);
    }

private:
    const char* name_;
    bool had_;
    QByteArray value_;
};

}  // namespace

TEST(GlobalFuncSingleton, IsCreatedOnceAndEmptiedWhenFreed)
{
    // The singleton may already exist in this process. Its presence is noted so that the last step
    // can create one again; that is a new object, so pointers to the earlier one are no longer
    // valid.
    const bool existed = GlobalFunc != nullptr;
    FreeGlobalFunc();
    ASSERT_EQ(GlobalFunc, nullptr);
    CreateGlobalFunc();
    TGlobalFunc* first = GlobalFunc;
    ASSERT_NE(first, nullptr);
    // A second create must keep the object, or pointers already handed out would dangle.
    CreateGlobalFunc();
    EXPECT_EQ(GlobalFunc, first);
    FreeGlobalFunc();
    EXPECT_EQ(GlobalFunc, nullptr);
    FreeGlobalFunc();
    EXPECT_EQ(GlobalFunc, nullptr);
    if (existed)
        CreateGlobalFunc();
}

TEST_F(GlobalFuncTest, TakesItsColoursFromThePalette)
{
    // The expected colours are read from the current palette and not from fixed RGB values, so the
    // test holds under any theme.
    EXPECT_EQ(gf.WindowColor, QApplication::palette().color(QPalette::Base));
    EXPECT_EQ(gf.ReadOnlyColor, QApplication::palette().color(QPalette::Button));
}

TEST_F(GlobalFuncTest, SplitIntoAppendsWithoutClearing)
{
    QStringList list{"keep"};
    // The two commas give three parts, the middle one empty. They go behind "keep", so a caller
    // who wants only the parts must pass an empty list.
    gf.SplitInto("a,,b", u',', list);
    EXPECT_EQ(list, QStringList({"keep", "a", "", "b"}));
}

TEST_F(GlobalFuncTest, BytesToTextSkipZerosReadsOnlyInsideTheArray)
{
    // The length 5 is needed because a plain C string would end at the first zero. The indexes
    // hold A, 0, B, 0, C.
    const QByteArray bytes("A\0B\0C", 5);
    struct Case {
        qsizetype n;
        qsizetype start;
        bool ok;
        QString text;
    };
    // Two bytes from index 3 are a zero and C, which gives "C"; two from index 4 would reach index
    // 5 and fail. A count of zero or less succeeds with empty text even when the start lies
    // outside, as {0, 9} shows.
    const Case cases[] = {
        {5, 0, true, "ABC"}, {2, 3, true, "C"}, {0, 9, true, ""},   {-1, 0, true, ""},
        {2, 4, false, ""},   {1, -1, false, ""}, {6, 0, false, ""}, {1, 5, false, ""},
    };
    for (const Case& c : cases) {
        // The old content shows that the output is replaced in every case, and emptied when the
        // call fails.
        QString out = "stale";
        EXPECT_EQ(gf.BytesToTextSkipZeros(bytes, c.n, c.start, out), c.ok) << c.n << "@" << c.start;
        EXPECT_EQ(out, c.text) << c.n << "@" << c.start;
    }
    QString out;
    // Each byte becomes one character of the same code: 0xE9 gives U+00E9. Read as UTF-8, this
    // lone byte would be invalid.
    EXPECT_TRUE(gf.BytesToTextSkipZeros(QByteArray("\xE9", 1), 1, 0, out));
    EXPECT_EQ(out, QString(QChar(0xE9)));
}

TEST_F(GlobalFuncTest, PutsLittleEndianValuesOnlyInsideTheBuffer)
{
    QByteArray buffer(6, '\0');
    // The low byte goes first, so 78 56 34 12 lands on indexes 1 to 4. The zeros on both sides
    // would show a write outside that range.
    EXPECT_TRUE(gf.PutInt32LE(0x12345678, buffer, 1));
    EXPECT_EQ(buffer, QByteArray("\x00\x78\x56\x34\x12\x00", 6));
    // In two's complement -2 is FFFFFFFE, stored as FE FF FF FF. Index 2 is the last that fits,
    // since 2 + 4 = 6, the buffer size.
    EXPECT_TRUE(gf.PutInt32LE(-2, buffer, 2));
    EXPECT_EQ(buffer, QByteArray("\x00\x78\xFE\xFF\xFF\xFF", 6));
    EXPECT_TRUE(gf.PutInt16LE(0x1234, buffer, 4));
    EXPECT_EQ(buffer, QByteArray("\x00\x78\xFE\xFF\x34\x12", 6));

    // Index 3 leaves room for three of four bytes and index 5 for one of two. The copy proves that
    // such a put is refused whole, with no partial write.
    const QByteArray before = buffer;
    EXPECT_FALSE(gf.PutInt32LE(1, buffer, 3));
    EXPECT_FALSE(gf.PutInt32LE(1, buffer, -1));
    EXPECT_FALSE(gf.PutInt16LE(1, buffer, 5));
    EXPECT_FALSE(gf.PutInt16LE(1, buffer, 6));
    EXPECT_EQ(buffer, before) << "a refused put writes nothing";

    // The span form keeps the same limits on a plain array. Two bytes fit at index 2, while four
    // from index 1 would need index 4; the nines show which bytes stay untouched.
    std::uint8_t raw[4] = {9, 9, 9, 9};
    EXPECT_TRUE(gf.PutInt16LE(-1, std::span<std::uint8_t>(raw), 2));
    EXPECT_FALSE(gf.PutInt32LE(0, std::span<std::uint8_t>(raw), 1));
    EXPECT_EQ(raw[0], 9);
    EXPECT_EQ(raw[1], 9);
    EXPECT_EQ(raw[2], 0xFF);
    EXPECT_EQ(raw[3], 0xFF);
}

TEST_F(GlobalFuncTest, PCharToTextStopsAtTheFirstZeroOrTheBufferEnd)
{
    // The literal has 8 units: abc, a zero, def and the closing zero. Reading ends at index 3, so
    // def is dropped although the given length covers it.
    const char16_t withZero[] = u"abc\0def";
    EXPECT_EQ(gf.PCharToText(withZero, 8), "abc");
    // With no zero in the array, the length argument is the only thing that ends the reading.
    const char16_t noZero[] = {u'x', u'y', u'z'};
    EXPECT_EQ(gf.PCharToText(noZero, 3), "xyz");
    EXPECT_EQ(gf.PCharToText(nullptr, 3), "");
}

TEST_F(GlobalFuncTest, CopyToBufferNeedsRoomForTheTerminatingZero)
{
    char16_t buffer[4] = {u'#', u'#', u'#', u'#'};
    // Three characters and the zero fill the four units exactly. One more character would need
    // five, and then the call returns false and leaves the buffer as it was instead of cutting the
    // text.
    EXPECT_TRUE(gf.CopyToBuffer("abc", buffer, 4));
    EXPECT_EQ(gf.PCharToText(buffer, 4), "abc");
    EXPECT_EQ(buffer[3], 0);
    char16_t small[4] = {u'#', u'#', u'#', u'#'};
    EXPECT_FALSE(gf.CopyToBuffer("abcd", small, 4));
    EXPECT_EQ(small[0], u'#');
    EXPECT_EQ(small[3], u'#');
}

TEST_F(GlobalFuncTest, UrlEncodesUtf8BytesAndDecodesThemBack)
{
    struct Case {
        QString text;
        QString encoded;
    };
    // Every row is run in both directions. A space becomes a plus sign, so a real plus must be
    // coded as %2b to come back unchanged. Other characters are coded byte by byte from UTF-8 in
    // lower-case hex: U+4E2D is E4 B8 AD, hence %e4%b8%ad.
    const Case cases[] = {
        {"a b", "a+b"},
        {"!$'()*-.@_", "!$'()*-.@_"},
        {"Az09", "Az09"},
        {QString::fromUtf16(u"\u4E2D"), "%e4%b8%ad"},
        {"a&b=c/d", "a%26b%3dc%2fd"},
        {"~+%", "%7e%2b%25"},
        {"", ""},
    };
    for (const Case& c : cases) {
        // A successful call must clear the error text, so callers can test it without resetting it
        // first.
        QString error = "stale";
        EXPECT_EQ(gf.UrlEncodeUtf8(c.text, error), c.encoded) << c.text.toStdString();
        EXPECT_EQ(error, "");
        error = "stale";
        EXPECT_EQ(gf.UrlDecodeUtf8(c.encoded, error), c.text) << c.encoded.toStdString();
        EXPECT_EQ(error, "");
    }
    QString error;
    // The decoder also takes upper-case hex digits, which the encoder does not write.
    EXPECT_EQ(gf.UrlDecodeUtf8("%E4%B8%AD+x", error), QString::fromUtf16(u"\u4E2D x"));
}

TEST_F(GlobalFuncTest, UrlDecodeReportsMalformedTextAndReturnsItUnchanged)
{
    // The first three are broken as percent codes: no hex digits, or cut short. The last two
    // decode to bytes that are not UTF-8: FF never occurs there, and C3 needs a continuation byte,
    // which 28 is not. So the decoded bytes are checked as well as the codes.
    for (const QString& bad : {QString("%zz"), QString("abc%4"), QString("%"), QString("%ff"), QString("%c3%28")}) {
        QString error;
        EXPECT_EQ(gf.UrlDecodeUtf8(bad, error), bad);
        EXPECT_FALSE(error.isEmpty()) << bad.toStdString();
    }
}

TEST_F(GlobalFuncTest, ReplaceFirstAndReplaceTextFollowTheirFlags)
{
    EXPECT_EQ(gf.ReplaceFirst("{0} of {0}", "{0}", "7"), "7 of {0}");
    EXPECT_EQ(gf.ReplaceFirst("no place", "{0}", "7"), "no place");
    // An empty search text matches nothing; it does not insert at the start.
    EXPECT_EQ(gf.ReplaceFirst("abc", "", "x"), "abc");
    struct Case {
        unsigned flags;
        QString result;
    };
    // The flags are bits that can be combined. Without rfReplaceAll only the first match changes,
    // so rfIgnoreCase alone gives the same as rfNone here: the text already begins with an exact
    // "ab".
    const Case cases[] = {
        {rfNone, "x-AB-ab"},
        {rfReplaceAll, "x-AB-x"},
        {rfIgnoreCase, "x-AB-ab"},
        {rfReplaceAll | rfIgnoreCase, "x-x-x"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(gf.ReplaceText("ab-AB-ab", "ab", c.flags, "x"), c.result) << c.flags;
    // Here the first match differs in case, so the effect of rfIgnoreCase alone can be seen.
    EXPECT_EQ(gf.ReplaceText("AB-ab", "ab", rfIgnoreCase, "x"), "x-ab");
}

TEST_F(GlobalFuncTest, LocalToUtcUsesTheOffsetInForceAtThatDate)
{
    // Declared before the loop so that TZ is also restored when GTEST_SKIP leaves the test early.
    EnvGuard tz("TZ");
    struct Case {
        const char* zone;
        QDateTime local;
        QDateTime utc;
        // Minutes to add to local time to get UTC: 12:00 with -120 is 10:00, and 22:00 with 300 is
        // 03:00 the next day.
        std::int32_t bias;
    };
    // Berlin appears in summer and winter to show that the offset follows the given date and not
    // today's. The last two rows cross a day and a year boundary.
    const Case cases[] = {
        {"Europe/Berlin", QDateTime(QDate(2024, 7, 1), QTime(12, 0)), QDateTime(QDate(2024, 7, 1), QTime(10, 0), Qt::UTC), -120},
        {"Europe/Berlin", QDateTime(QDate(2024, 1, 15), QTime(12, 0)), QDateTime(QDate(2024, 1, 15), QTime(11, 0), Qt::UTC), -60},
        {"Asia/Shanghai", QDateTime(QDate(2024, 7, 1), QTime(3, 30)), QDateTime(QDate(2024, 6, 30), QTime(19, 30), Qt::UTC), -480},
        {"America/New_York", QDateTime(QDate(2024, 12, 31), QTime(22, 0)), QDateTime(QDate(2025, 1, 1), QTime(3, 0), Qt::UTC), 300},
    };
    for (const Case& c : cases) {
        qputenv("TZ", c.zone);
        if (QTimeZone::systemTimeZoneId() != c.zone)
            GTEST_SKIP() << "the system time zone does not follow TZ here";
        std::int32_t bias = 0;
        const QDateTime utc = gf.LocalToUtc(c.local, bias);
        EXPECT_EQ(utc, c.utc) << c.zone << " " << c.local.toString(Qt::ISODate).toStdString();
        // QDateTime compares points in time, so a local value for the same moment would pass the
        // check above. The time spec needs its own check.
        EXPECT_EQ(utc.timeSpec(), Qt::UTC);
        EXPECT_EQ(bias, c.bias) << c.zone;
    }
}

TEST_F(GlobalFuncTest, GetLocalAppDataDirHasNoTrailingSeparator)
{
    EnvGuard guard("LOCALAPPDATA");
    // The slash at the end must be dropped, so callers add their own separator.
    qputenv("LOCALAPPDATA", "/tmp/pu-data/");
    EXPECT_EQ(gf.GetLocalAppDataDir(), "/tmp/pu-data");
}

TEST_F(GlobalFuncTest, ShowInfoAndAskOkCancelUseTheirFixedCaptions)
{
    core::RecordingDialogService recorder;
    core::setDialogService(&recorder);
    gf.ShowInfo("done");
    recorder.answer = false;
    EXPECT_FALSE(gf.AskOkCancel("Enter DMode?"));
    recorder.answer = true;
    EXPECT_TRUE(gf.AskOkCancel("again"));
    // The recorder is a local object, so it is taken out before it goes away, and before the
    // ASSERT below, which can leave the test early.
    core::setDialogService(nullptr);

    const auto boxes = recorder.boxes();
    ASSERT_EQ(boxes.size(), 3);
    EXPECT_EQ(boxes[0].kind, core::BoxKind::Info);
    EXPECT_EQ(boxes[0].caption, "Info");
    EXPECT_EQ(boxes[0].text, "done");
    EXPECT_EQ(boxes[1].kind, core::BoxKind::Question);
    EXPECT_EQ(boxes[1].caption, "Warn");
    EXPECT_EQ(boxes[1].text, "Enter DMode?");
}

TEST_F(GlobalFuncTest, MakeEditReadOnlyColoursAndLocksTheEdit)
{
    QLineEdit line;
    gf.MakeEditReadOnly(&line);
    EXPECT_TRUE(line.isReadOnly());
    EXPECT_EQ(line.palette().color(QPalette::Base), gf.ReadOnlyColor);
    QTextEdit text;
    gf.MakeEditReadOnly(&text);
    EXPECT_TRUE(text.isReadOnly());
    // A null widget is accepted and has no effect.
    gf.MakeEditReadOnly(nullptr);
}

namespace {
// Answers the next input box: types `text` and presses OK, or cancels when `text` is empty.
void answerInputBox(const QString& text)
{
    // AskText blocks in the event loop of its own box, so the answer has to be arranged before the
    // call. The timer fires inside that loop.
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, text] {
        // The box may not be up yet at the first ticks. The timer then keeps trying every 10 ms
        // until the active modal widget is an input box.
        auto* box = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        if (box == nullptr)
            return;
        // Stopped before the box is closed, so this timer cannot answer a later box. deleteLater
        // is used because deleting the timer here would destroy the lambda while it runs.
        timer->stop();
        timer->deleteLater();
        if (text.isEmpty()) {
            box->reject();
        } else {
            box->setTextValue(text);
            box->accept();
        }
    });
    timer->start(10);
}
}  // namespace

TEST_F(GlobalFuncTest, AskTextGivesTheAnswerOrTheDefaultWhenCancelled)
{
    answerInputBox("qM3N Plus");
    EXPECT_EQ(gf.AskText("Please Input ModelName", "ModelName:", "qM3N"), "qM3N Plus");
    answerInputBox("");
    EXPECT_EQ(gf.AskText("Please Input ModelName", "ModelName:", "qM3N"), "qM3N");
}

TEST_F(GlobalFuncTest, ShellOpenOpensOnlyWebAddressesAndExistingLocalFiles)
{
    QList<QUrl> opened;
    // The opener only records the address, so no browser starts. It holds a reference to the local
    // list and is therefore removed before the list goes away.
    platform::setUrlOpener([&opened](const QUrl& url) {
        opened.append(url);
        return true;
    });
    QTemporaryDir dir;
    const QString help = dir.filePath("Help.html");
    QFile(help).open(QIODevice::WriteOnly);

    gf.ShellOpen("https://example.com/fw?v=1");
    gf.ShellOpen("http://example.com/");
    gf.ShellOpen("mailto:service@example.com");
    gf.ShellOpen(help);
    // None of the calls from here on may reach the opener. A file: address is refused as well:
    // local files are accepted as plain paths.
    gf.ShellOpen("javascript:alert(1)");
    gf.ShellOpen("file:///etc/passwd");
    gf.ShellOpen("ftp://example.com/x");
    gf.ShellOpen("smb://host/share");
    gf.ShellOpen("relative/file.txt");
    gf.ShellOpen(dir.filePath("missing.html"));
    gf.ShellOpen("");
    platform::setUrlOpener(nullptr);

    // The opened file is expected under its canonical path, since the temporary folder may lie
    // behind a symbolic link. The comparison also fixes the order of the calls.
    const QList<QUrl> expected{QUrl("https://example.com/fw?v=1"), QUrl("http://example.com/"),
                               QUrl("mailto:service@example.com"),
                               QUrl::fromLocalFile(QFileInfo(help).canonicalFilePath())};
    EXPECT_EQ(opened, expected);
}

