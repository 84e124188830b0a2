// The command library's font-library download: the message handler table, and the pump fed by the stand-in library's own thread.
#include "../event_wait.h"
#include "../private_folders.h"
#include "../shipped_language.h"
#include "cmds_stub_paths.h"

#include "core/cmds_library.h"
#include "printer/mdlZumoVar.h"
#include "transfer/font_lib_type2.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>
#include <QThread>

namespace {

// Records every effect as one short line.
class RecordingTarget : public FontLibType2Target {
public:
    // The prefixes form a small vocabulary shared with the expected strings below. Renaming one
    // here breaks the table rows and the pump tests that compare or search for these words.
    void setProgressText(const QString& text) override { lines << "text=" + text; }
    // The flag goes through arg as a number, so hiding is recorded as label=0 and showing as
    // label=1.
    void setProgressTextVisible(bool v) override { lines << QStringLiteral("label=%1").arg(v); }
    void setBarVisible(bool v) override { lines << QStringLiteral("bar=%1").arg(v); }
    void setBarPosition(int p) override { lines << QStringLiteral("pos=%1").arg(p); }
    void setBarMax(int m) override { lines << QStringLiteral("max=%1").arg(m); }
    void finishDownload() override { lines << QStringLiteral("finish"); }
    void resetDownloadCaption() override { lines << QStringLiteral("caption"); }
    void setFinalMessage(const QString& text) override { lines << "final=" + text; }
    void startFinalMessageTimer() override { lines << QStringLiteral("timer"); }
    // Entries stay in call order, so a comparison with this list checks the sequence of effects as
    // well as their values.
    QStringList lines;
};

// One table row: the fields of an incoming message and the effects it must cause. Unused texts are
// empty strings rather than null.
struct MsgCase {
    const char* name;
    int kind;
    int subKind;
    const char* text;
    // The four info fields carry Key:value pairs. The rows place keys in different fields, so the
    // handler has to find a key wherever it stands.
    const char* info1;
    const char* info2;
    const char* info3;
    const char* info4;
    const char* effects;  // lines joined by "|"
    // Rows that leave this out expect the handler to return an empty error text.
    bool error = false;
};

// Lets the test framework name the row in a failure message instead of dumping the raw bytes of
// the struct.
void PrintTo(const MsgCase& c, std::ostream* os)
{
    *os << c.name;
}

// The handler shows the shipped English texts.
class FontLibType2Handler : public ::testing::TestWithParam<MsgCase> {
protected:
    // As a fixture member it is built before the test body runs, so the texts loaded there are the
    // ones the rows spell out.
    ShippedLanguage english;
};

TEST_P(FontLibType2Handler, appliesTheRowsOfItsSubKind)
{
    const MsgCase& c = GetParam();
    TTypCEDMsg msg;
    msg.Kind = c.kind;
    msg.SubKind = c.subKind;
    msg.Text = QString::fromUtf8(c.text);
    msg.Info1 = QString::fromUtf8(c.info1);
    msg.Info2 = QString::fromUtf8(c.info2);
    msg.Info3 = QString::fromUtf8(c.info3);
    msg.Info4 = QString::fromUtf8(c.info4);
    RecordingTarget target;
    // The return value is the error text, empty on success. Visible effects go to the target
    // alone, so both have to be checked.
    const QString error = HandleFontLibType2Msg(msg, FontLibType2Texts::load(), target);
    // Joining keeps the order. A row with empty effects demands that the target was not called at
    // all, since no recorded line is ever empty.
    EXPECT_EQ(target.lines.join(QLatin1Char('|')), QString::fromUtf8(c.effects));
    EXPECT_EQ(!error.isEmpty(), c.error) << error.toStdString();
    if (c.error) {
        // The fixed start of the error text is part of the contract; what follows it is left open.
        EXPECT_TRUE(error.startsWith(QLatin1String("ERRNO:20200718_103601,Msg:")));
    }
}

// CurrPkgIdx counts from zero and the bar from one, so index 0 gives pos=1 and index 1 gives
// pos=2. Sizes split by 1024: 3500000 bytes hold 3 MB (3145728), leaving 354272, which is 345 KB
// (353280) and 992 B. A total without DownedSizeNum produces no text. Success and failure both
// give finish, text, caption in that order. A value that is not a number yields an error and no
// effect.
INSTANTIATE_TEST_SUITE_P(
    Rows, FontLibType2Handler,
    ::testing::Values(
        MsgCase{"text", 1, 1, "sending", "", "", "", "", "text=sending"},
        MsgCase{"package_index_zero_sets_the_bar_to_one", 1, 2, "", "TotalPackage:3", "CurrPkgIdx:0", "", "", "pos=1"},
        MsgCase{"sizes_need_both_keys", 1, 2, "", "", "", "TotalSize:3072", "", ""},
        // The bytes sent come first, then the size of the whole file.
        MsgCase{"sizes_sent_then_total", 1, 2, "", "", "CurrPkgIdx:1", "TotalSize:5242880", "DownedSizeNum:3500000",
                "pos=2|text=3 MB 345 KB 992 B / 5 MB 0 KB 0 B"},
        MsgCase{"max_without_visibility", 1, 3, "", "proA.Max:120", "", "", "", "max=120"},
        MsgCase{"visibility", 1, 3, "", "proA.Visible:1", "", "", "", "bar=1"},
        MsgCase{"label_hidden", 1, 3, "", "LblPInfo.Visible:0", "", "", "", "label=0"},
        MsgCase{"position", 1, 3, "", "proA.Position:7", "", "", "", "pos=7"},
        MsgCase{"port_open", 1, 4, "", "OpenPortState:1", "", "", "", "text=The port is open."},
        MsgCase{"port_not_open", 1, 4, "", "OpenPortState:0", "", "", "",
                "text=Could not open the printer port. Please check the connection."},
        MsgCase{"done", 1, 4, "", "DownResState:1", "", "", "", "finish|text=Download succeeded! |caption"},
        MsgCase{"failed", 1, 4, "", "DownResState:0", "", "", "",
                "finish|text=Download failed! Please restart the printer and try again.|caption"},
        MsgCase{"seconds", 1, 4, "", "DownResState_2:1", "Res_DownSeconds:12", "", "",
                "final=Download succeeded! (12s)|text=Download succeeded! (12s)"},
        MsgCase{"thread_finished", 1, 4, "", "ThdFinished:1", "", "", "", "finish|caption|timer"},
        MsgCase{"thread_ended_badly", 1, 4, "", "ThdFinished:0", "", "", "", "finish"},
        MsgCase{"packet_reply_missing", 1, 4, "", "DownPkgResponseState:0", "", "", "",
                "text=The printer did not acknowledge a data packet."},
        MsgCase{"read_times", 1, 4, "", "DownPkgResponseReadTimeNum:3", "", "", "",
                "text=Waiting for the printer to answer (3)..."},
        MsgCase{"other_kind_dropped", 2, 4, "", "DownResState:1", "", "", "", ""},
        MsgCase{"not_a_number", 1, 3, "", "proA.Max:abc", "", "", "", "", true}),
    [](const ::testing::TestParamInfo<MsgCase>& info) { return info.param.name; });

// The stand-in command library loaded from a private program folder, reporting from its own thread.
class FontLibType2Stub : public ::testing::Test {
protected:
    // The order matters: the environment is set and the file copied before loading, and ZumoVar
    // exists before its callbacks are registered. TearDown still runs when an assertion here
    // fails.
    void SetUp() override
    {
        ASSERT_TRUE(folders.valid());
        logPath = folders.root + QStringLiteral("/cmds.log");
        // Environment values are bytes, so the path is converted to the encoding used for file
        // names.
        qputenv("CMDS_STUB_LOG", QFile::encodeName(logPath));
        qputenv("CMDS_STUB_FONTLIB", "events");
        // QFile::copy does not create missing folders, so the target folder has to be there first.
        // The name is appended directly, which relies on folders.exe ending in a separator.
        ASSERT_TRUE(QDir().mkpath(folders.exe + QStringLiteral("PrtDll")));
        ASSERT_TRUE(QFile::copy(QStringLiteral(STUB_CMDS_FULL_PATH), folders.exe + QLatin1String(kCmdsLibraryRelPath)));
        CreateZumoVar();
        ASSERT_TRUE(CmdsLibrary().LoadCommandsDll(folders.exe));
        ZumoVar->RegisterIoCallbacks();
    }
    void TearDown() override
    {
        // The run goes first, while the library holding its task is still loaded. Unloading before
        // this would leave the run with a task in a library that is gone.
        run.reset();
        CmdsLibrary().UnloadCommandsDll();
        FreeZumoVar();
        qunsetenv("CMDS_STUB_FONTLIB");
        qunsetenv("CMDS_STUB_LOG");
    }
    // Reads the log afresh on each call, one entry per line with name and arguments separated by
    // bars. A log that cannot be opened counts as no calls.
    QStringList calls() const
    {
        QFile f(logPath);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // The result has to be asserted by the caller; otherwise a timeout would show up later as a
    // confusing mismatch in the recorded lines.
    bool waitFor(const std::function<bool()>& done, int ms = 5000)
    {
        return test_events::WaitFor(done, ms);
    }
    // The returned function captures the fixture, so it must not be called after the fixture is
    // gone. TearDown resets the run before the target it writes to is destroyed.
    std::function<void(const TTypCEDMsg&)> handler()
    {
        return [this](const TTypCEDMsg& m) {
            // The library reports from a thread of its own, but widgets may be touched only on the
            // application's thread. This proves that the pump made the switch before handing the
            // message over.
            EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
            (void)HandleFontLibType2Msg(m, FontLibType2Texts::load(), target);
        };
    }

    ShippedLanguage english;
    PrivateFolders folders;
    QString logPath;
    RecordingTarget target;
    QObject receiver;
    // Declared after receiver and target, so it is destroyed before them even without a reset. The
    // optional lets TearDown end it earlier, ahead of the library.
    std::optional<FontLibType2Run> run{std::in_place, &receiver};
};

TEST_F(FontLibType2Stub, theLibrarysOwnThreadDrivesTheFrameThroughThePumpInOrder)
{
    // The path has spaces on both sides on purpose; the log check at the end expects them to be
    // trimmed.
    ASSERT_EQ(run->start(QStringLiteral("  /x/lib.bin  "), handler()), FontLibType2Run::StartResult::Started);
    EXPECT_EQ(run->taskId(), QStringLiteral("task-7"));
    // The timer is the last effect of the closing message, so once it appears the whole sequence
    // has been recorded.
    ASSERT_TRUE(waitFor([&] { return target.lines.contains(QStringLiteral("timer")); }));
    // Three packages of 1024 bytes: indexes 0, 1 and 2 become positions 1, 2 and 3, and the sent
    // size climbs from 1 KB to the full 3 KB. Each position precedes its size text because both
    // come from one message.
    const QStringList expected = {"text=The port is open.",
                                  "max=3",
                                  "bar=1",
                                  "pos=1",
                                  "text=0 MB 1 KB 0 B / 0 MB 3 KB 0 B",
                                  "pos=2",
                                  "text=0 MB 2 KB 0 B / 0 MB 3 KB 0 B",
                                  "pos=3",
                                  "text=0 MB 3 KB 0 B / 0 MB 3 KB 0 B",
                                  "final=Download succeeded! (12s)",
                                  "text=Download succeeded! (12s)",
                                  "finish",
                                  "caption",
                                  "timer"};
    EXPECT_EQ(target.lines, expected);
    EXPECT_TRUE(run->pumpRunning()) << "the pump keeps running after the task until the next start or a stop";
    run->stop();
    EXPECT_FALSE(run->pumpRunning());
    // The stop must name the task that the start returned, or the library could not tell which
    // download to end.
    EXPECT_TRUE(calls().contains(QStringLiteral("Cmds_PrtDown_FontLib_font_download__Stop|task-7")));
    // The bar right after the path proves that no trailing space was passed on, and the count of
    // one that the download was requested once.
    EXPECT_TRUE(calls().filter(QStringLiteral("Cmds_PrtDown_FontLib_font_download|/x/lib.bin|")).size() == 1);
}

TEST_F(FontLibType2Stub, aNewStartFirstStopsThePumpAndTaskLeftFromTheRunBefore)
{
    ASSERT_EQ(run->start(QStringLiteral("/x/a.bin"), handler()), FontLibType2Run::StartResult::Started);
    ASSERT_TRUE(waitFor([&] { return target.lines.contains(QStringLiteral("timer")); }));
    // Without this the second wait would be satisfied at once by the timer line of the first run.
    target.lines.clear();
    ASSERT_EQ(run->start(QStringLiteral("/x/b.bin"), handler()), FontLibType2Run::StartResult::Started);
    const QStringList c = calls();
    const qsizetype first = c.indexOf(QStringLiteral("Cmds_PrtDown_FontLib_font_download__Stop|task-7"));
    ASSERT_GE(first, 0);
    // The filter fetches the full log entry, arguments included, because indexOf needs an exact
    // match. If the second start was not logged, the index is -1 and the comparison fails, as it
    // should.
    EXPECT_LT(first, c.indexOf(c.filter(QStringLiteral("Cmds_PrtDown_FontLib_font_download|/x/b.bin")).value(0)));
    ASSERT_TRUE(waitFor([&] { return target.lines.contains(QStringLiteral("timer")); }));
    // Were the first pump still alive, the messages of the second run could reach the target
    // through both pumps.
    EXPECT_EQ(target.lines.count(QStringLiteral("timer")), 1) << "one pump only: no message handed twice";
}

TEST_F(FontLibType2Stub, withoutTheCommandLibraryTheStartIsRefused)
{
    // Undoes the load from SetUp. TearDown unloads again, so a second unload has to be harmless.
    CmdsLibrary().UnloadCommandsDll();
    // The refusal comes back as a result of its own, before a pump is started or the handler is
    // called.
    EXPECT_EQ(run->start(QStringLiteral("/x/a.bin"), handler()), FontLibType2Run::StartResult::NoLibrary);
    EXPECT_FALSE(run->pumpRunning());
    EXPECT_TRUE(target.lines.isEmpty());
}

TEST_F(FontLibType2Stub, stoppingWhileTheLibraryReportsNeverBlocks)
{
    ASSERT_EQ(run->start(QStringLiteral("/x/a.bin"), handler()), FontLibType2Run::StartResult::Started);
    // Waiting for the first effect puts the stop in the middle of the reports rather than before
    // them.
    ASSERT_TRUE(waitFor([&] { return !target.lines.isEmpty(); }));
    run->stop();
    EXPECT_FALSE(run->pumpRunning());
    const int seen = static_cast<int>(target.lines.size());
    // Gives a message still sitting in the event queue its chance to arrive; without it the size
    // check would pass even if the stop had left one behind.
    QCoreApplication::processEvents();
    EXPECT_EQ(target.lines.size(), seen) << "nothing is handed over after the stop";
}

}  // namespace
