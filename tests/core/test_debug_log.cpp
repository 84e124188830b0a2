// Debug mode: marker files, the log file name and line format, secret masking, locks and the chooser.
#include "test_startup_env.h"

#include "core/FormTestCfg.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <thread>

namespace
{

// Fields are taken as local time. The tests hand these fixed moments to the formatting functions
// and to the replaceable clock, so the expected stamps can be written out in full.
QDateTime at(int y, int mo, int d, int h, int mi, int s, int ms)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms));
}

// Gives the lines of a UTF-8 file without their line ends. A file that cannot be opened gives an
// empty list, so a comparison with expected lines fails plainly instead of stopping the test
// program.
QStringList readLines(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // The text has to be decoded as UTF-8 because the start-up line of the log holds Chinese
    // characters.
    QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n');
    // A text that ends in a line end splits into one part too many: "a\nb\n" gives "a", "b" and an
    // empty part. Only that last part is dropped, so an empty line elsewhere still counts.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

using DebugLogTest = StartUpEnvTest;

// The first marker, the real-test marker and the log base folder hang under home, while the second
// marker is exe with the file name joined straight on. The fixed texts here pin those names, so a
// changed path shows up at once.
TEST_F(DebugLogTest, MarkersLiveUnderTheHomeFolder)
{
    EXPECT_EQ(FirstMarkerPath(), home + QStringLiteral("/qv53716429581642/mtrok53716429581642.log"));
    EXPECT_EQ(RealTestMarkerPath(), home + QStringLiteral("/qv53716429581642/mtrok53716429581642-Real.txt"));
    EXPECT_EQ(SecondMarkerPath(), exe + QStringLiteral("w64285139275416.log"));
    EXPECT_EQ(DebugModeBaseDir(), home + QStringLiteral("/qv53716429581642/Base_Velka_04965065_520017/"));
    EXPECT_EQ(GetRealTestTag(), QStringLiteral("(TEST_DBGF1OFREALISY)"));
    EXPECT_FALSE(RealTestMarkerExists());
    writeFile(RealTestMarkerPath(), "x");
    EXPECT_TRUE(RealTestMarkerExists());
}

// With no answer given, the result comes from the two files: neither or only the second gives
// false, both give true.
TEST_F(DebugLogTest, WithoutTheQuestionBothMarkersAreNeededEachTime)
{
    EXPECT_FALSE(IsDebugMode());
    createSecondMarker();
    EXPECT_FALSE(IsDebugMode());
    createFirstMarker();
    EXPECT_TRUE(DebugMarkerExists());
    EXPECT_TRUE(IsDebugMode());
    // Taking one file away after a positive result shows that the result is not kept from the call
    // before.
    QFile::remove(SecondMarkerPath());
    EXPECT_FALSE(IsDebugMode()); // tested anew at each call
}

// Once DebugModeAsked is 1, DebugModeChosen alone decides. Both directions are tried: 0 wins
// although both markers exist, and 1 wins although one is gone.
TEST_F(DebugLogTest, TheAnswerToTheQuestionWinsOverTheMarkers)
{
    createFirstMarker();
    createSecondMarker();
    DebugModeAsked = 1;
    DebugModeChosen = 0;
    EXPECT_FALSE(IsDebugMode());
    DebugModeChosen = 1;
    // From here the markers alone would give false, so the true result below can only come from
    // the answer.
    QFile::remove(FirstMarkerPath());
    EXPECT_TRUE(IsDebugMode());
}

// Small values show the zero padding: month 3 and day 5 become 0305 in the file name, and 12 ms
// becomes .012 in the line.
TEST(DebugLogFormat, FileNameAndLineFollowTheFixedClock)
{
    const QDateTime t = at(2024, 3, 5, 7, 8, 9, 12);
    // A base folder with or without the closing slash must lead to the same file.
    EXPECT_EQ(DebugLogFileName(QStringLiteral("/b/"), t),
              QStringLiteral("/b/Log/DebugLog/logfile20240305.log"));
    EXPECT_EQ(DebugLogFileName(QStringLiteral("/b"), t),
              QStringLiteral("/b/Log/DebugLog/logfile20240305.log"));
    EXPECT_EQ(FormatDebugLogLine(t, QStringLiteral("hello")), QByteArray("2024-03-05 07:08:09.012:hello\n"));
    // An empty text still gives a full line with stamp, colon and line end. The 999 ms are written
    // as they are and do not round up into the next year.
    EXPECT_EQ(FormatDebugLogLine(at(2023, 12, 31, 23, 59, 59, 999), QString()),
              QByteArray("2023-12-31 23:59:59.999:\n"));
    EXPECT_EQ(FormatDebugLogLine(t, QStringLiteral("运行")),
              QStringLiteral("2024-03-05 07:08:09.012:运行\n").toUtf8());
}

// A quoted value is masked up to its closing quote, and a bare value ends at a space or comma, so
// "abc def" keeps "def". A quote left open is masked to the end of the text and then closed. The
// key must match as a whole word, which leaves wlan_key_require alone, and a key without a value
// is left unchanged.
TEST(DebugLogFormat, MasksWifiKeyAndBluetoothPinValues)
{
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {R"(setval "wlan_key" "s3cret!")", R"(setval "wlan_key" "***")"},
        {R"(setval "bt_pwd" "1234")", R"(setval "bt_pwd" "***")"},
        {"wlan_key=abc def", "wlan_key=*** def"},
        {"bt_pwd: 0000", "bt_pwd: ***"},
        {"bt_pwd,9999,next", "bt_pwd,***,next"},
        {R"(a "wlan_key" "x" b "bt_pwd" "y")", R"(a "wlan_key" "***" b "bt_pwd" "***")"},
        {R"(setval "wlan_key" "unterminated)", R"(setval "wlan_key" "***")"},
        // Other words stay readable.
        {R"(setval "wlan_key_require" "on")", R"(setval "wlan_key_require" "on")"},
        {R"(setval "wlan_ssid" "office")", R"(setval "wlan_ssid" "office")"},
        {R"(getval "wlan_key")", R"(getval "wlan_key")"},
        {"no secrets here", "no secrets here"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MaskSecrets(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

// The file is chosen from the clock at each append, so two lines only 200 ms apart land in the
// files of 31 January and 1 February.
TEST_F(DebugLogTest, LinesJustBeforeAndAfterMidnightGoToTwoFiles)
{
    const QString base = data + QStringLiteral("/logbase/");
    QDateTime now = at(2024, 1, 31, 23, 59, 59, 900);
    // The clock holds a reference to now, so the later assignment moves it. It must not be read
    // after this test has returned.
    setDebugLogClock([&] { return now; });
    EXPECT_TRUE(AppendDebugLogLine(base, QStringLiteral("before")));
    now = at(2024, 2, 1, 0, 0, 0, 100);
    EXPECT_TRUE(AppendDebugLogLine(base, QStringLiteral("after")));
    EXPECT_EQ(readLines(base + QStringLiteral("Log/DebugLog/logfile20240131.log")),
              QStringList{QStringLiteral("2024-01-31 23:59:59.900:before")});
    EXPECT_EQ(readLines(base + QStringLiteral("Log/DebugLog/logfile20240201.log")),
              QStringList{QStringLiteral("2024-02-01 00:00:00.100:after")});
}

// A plain file stands where the base folder should be, so no log folder can be made below it. The
// append must answer false, and the global writer must carry on without an exception or a message
// box.
TEST_F(DebugLogTest, AFailedWriteIsReportedAndNeverThrows)
{
    writeFile(data + QStringLiteral("/notafolder"), "x");
    EXPECT_NO_THROW(
        { EXPECT_FALSE(AppendDebugLogLine(data + QStringLiteral("/notafolder/"), QStringLiteral("x"))); });
    // The same through the writer of the global state object in debug mode.
    writeOption("Velka", "Velka_Velka");
    // This chooser leaves both texts as they are and opens no window, so start-up does not wait
    // for the real form to close.
    SetTestConfigChooser([](QString&, QString&) {});
    CreateGlobalVar(1, 1);
    // The folder is changed after creation, so it is the write below that meets the blocked path
    // and not the lines written at start-up.
    GlobalVar->DebugBaseDir = data + QStringLiteral("/notafolder/");
    EXPECT_NO_THROW(GlobalVar->WriteDebugLog(QStringLiteral("still running")));
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

// Creating the global object in debug mode writes two lines itself, an empty one and the run time.
// The later calls of both writers must append to the same file in call order.
TEST_F(DebugLogTest, DebugModeStartWritesTwoLinesAndTheGeneralWriterFollows)
{
    writeOption("Velka", "Velka_Velka");
    // The clock must be fixed before CreateGlobalVar, because the first two lines are stamped
    // during that call.
    setDebugLogClock([] { return at(2024, 6, 7, 8, 9, 10, 11); });
    SetTestConfigChooser([](QString&, QString&) {});
    DebugModeAsked = 1;
    DebugModeChosen = 1;
    CreateGlobalVar(1, 1);
    ASSERT_EQ(GlobalVar->DebugMode, 1);
    // The general writer masks the key value before it reaches the file, as the third expected
    // line shows.
    DebugLog(QStringLiteral("general wlan_key=abc"));
    GlobalVar->WriteDebugLog(QStringLiteral("traced"));
    const QString file = DebugModeBaseDir() + QStringLiteral("Log/DebugLog/logfile20240607.log");
    EXPECT_EQ(readLines(file),
              (QStringList{QStringLiteral("2024-06-07 08:09:10.011:"),
                           QStringLiteral("2024-06-07 08:09:10.011:运行时间:2024-06-07 08:09:10-011"),
                           QStringLiteral("2024-06-07 08:09:10.011:general wlan_key=***"),
                           QStringLiteral("2024-06-07 08:09:10.011:traced")}));
}

// Both writers are called, and the base folder must not even be created.
TEST_F(DebugLogTest, OutsideDebugModeNothingIsWritten)
{
    writeOption("Velka", "Velka_Velka");
    CreateGlobalVar(0, 0);
    DebugLog(QStringLiteral("x"));
    GlobalVar->WriteDebugLog(QStringLiteral("y"));
    EXPECT_FALSE(QFileInfo::exists(DebugModeBaseDir()));
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("x/x\\x")));
}

// Four threads write 150 lines each. With the two start-up lines the file must hold 602 lines, and
// each thread line must be whole.
TEST_F(DebugLogTest, ConcurrentWritersNeverInterleaveLines)
{
    writeOption("Velka", "Velka_Velka");
    SetTestConfigChooser([](QString&, QString&) {});
    // A fixed clock keeps all lines in one file and gives them the same stamp, so the start of
    // each line can be compared exactly.
    setDebugLogClock([] { return at(2024, 6, 7, 8, 9, 10, 11); });
    CreateGlobalVar(1, 1);
    constexpr int kThreads = 4;
    constexpr int kLines = 150;
    const QString payload(200, u'x');
    std::vector<std::thread> threads;
    // The thread number is captured by value because the loop variable changes while the threads
    // run.
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kLines; ++i)
                GlobalVar->WriteDebugLog(QStringLiteral("T%1 ").arg(t) + payload);
        });
    // All writers must be done before the file is read, and a std::thread still joinable when
    // destroyed ends the program.
    for (auto& th : threads)
        th.join();
    const QStringList lines =
        readLines(DebugModeBaseDir() + QStringLiteral("Log/DebugLog/logfile20240607.log"));
    ASSERT_EQ(lines.size(), 2 + kThreads * kLines);
    // Starts at 2 to pass over the two start-up lines.
    for (int i = 2; i < lines.size(); ++i) {
        ASSERT_TRUE(lines[i].startsWith(QStringLiteral("2024-06-07 08:09:10.011:T"))) << i;
        ASSERT_TRUE(lines[i].endsWith(payload)) << i;
        // The stamp with its colon takes 24 characters and "T0 " takes 3, so a line has 24 + 3 +
        // 200 = 227. The 3 holds only while thread numbers have one digit.
        ASSERT_EQ(lines[i].size(), 24 + 3 + payload.size()) << i;
    }
}

// Change hands over the two texts together or not at all: with an empty tool type, the filled
// OemCo text is not passed on either. The OK button leaves ResultOemCo empty.
TEST(TestConfigChooser, ChangeTakesBothTextsOnlyWhenNeitherIsEmpty)
{
    {
        TfrmTestCfg form;
        form.cmbOemCo->setCurrentText(QStringLiteral("Velka_Trinek"));
        form.btnChangeA->click();
        EXPECT_EQ(form.ResultToolType, QStringLiteral("Velka"));
        EXPECT_EQ(form.ResultOemCo, QStringLiteral("Velka_Trinek"));
        EXPECT_EQ(form.result(), QDialog::Accepted);
    }
    {
        TfrmTestCfg form;
        form.cmbToolType->setCurrentText(QString());
        form.btnChangeA->click();
        EXPECT_TRUE(form.ResultToolType.isEmpty());
        EXPECT_TRUE(form.ResultOemCo.isEmpty());
    }
    {
        TfrmTestCfg form;
        form.btnOk->click();
        EXPECT_TRUE(form.ResultOemCo.isEmpty());
    }
}

TEST(TestConfigChooser, ShowsItsDesignedContents)
{
    TfrmTestCfg form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("config"));
    EXPECT_EQ(form.pgcMain->currentWidget(), form.tabsA);
    EXPECT_EQ(form.cmbOemCo->count(), 6);
    EXPECT_EQ(form.cmbOemCo->currentText(), QStringLiteral("Velka_Velka"));
    EXPECT_EQ(form.cmbToolType->currentText(), QStringLiteral("Velka"));
    EXPECT_EQ(form.cmbToolBar->count(), 2);
    EXPECT_EQ(form.btnChangeA->text(), QStringLiteral("Change"));
    // The timer is found by its object name, so it must be a named child of the form.
    EXPECT_NE(form.findChild<QTimer*>(QStringLiteral("tmCloseF")), nullptr);
}

// Nobody presses a button here, so the form must end by its own timer and leave both texts empty.
TEST(TestConfigChooser, ClosesByItselfAfterOneSecond)
{
    QElapsedTimer timer;
    timer.start();
    // The texts start as "old" so that the empty results prove they were overwritten.
    QString toolType = QStringLiteral("old"), oemCo = QStringLiteral("old");
    ShowTestConfig(toolType, oemCo);
    // A coarse Qt timer may fire up to five per cent early, so the lower limit stays below 1000
    // ms. The wide upper limit allows for a slow machine.
    EXPECT_GE(timer.elapsed(), 900);
    EXPECT_LT(timer.elapsed(), 10000);
    EXPECT_TRUE(toolType.isEmpty());
    EXPECT_TRUE(oemCo.isEmpty());
}

TEST(TestConfigChooser, DoubleClickOnTheMemoKeepsItOpen)
{
    TfrmTestCfg form;
    form.show();
    ASSERT_TRUE(form.tmCloseF->isActive());
    // A scrolling text widget gets its mouse events through its viewport, so the double click is
    // sent there and not to the memo itself.
    QWidget* viewport = form.mmoA->viewport();
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(5, 5), viewport->mapToGlobal(QPointF(5, 5)),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &dbl);
    EXPECT_FALSE(form.tmCloseF->isActive());
}
