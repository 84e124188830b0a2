// Tests of the command library binding against the stand-in libraries: binding, start-up calls, skips, clamps.
#include "core/cmds_library.h"
#include "core/debug_log.h"
#include "platform/folders.h"

#include "cmds_stub_paths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

class CmdsLibraryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        qputenv("LOCALAPPDATA", tmp.path().toLocal8Bit());
        logPath = tmp.filePath(QStringLiteral("calls.log"));
        qputenv("CMDS_STUB_LOG", logPath.toLocal8Bit());
        qunsetenv("CMDS_STUB_MODE");
        exeDir = tmp.filePath(QStringLiteral("exe")) + QLatin1Char('/');
        ASSERT_TRUE(QDir().mkpath(exeDir));
        // The log file name contains the date. With the clock held at 5 March 2024 it is
        // logfile20240305.log on whatever day the tests run.
        setDebugLogClock([] { return QDateTime(QDate(2024, 3, 5), QTime(23, 59, 58)); });
    }

    void TearDown() override
    {
        qunsetenv("CMDS_STUB_LOG");
        qunsetenv("CMDS_STUB_MODE");
        platform::setExeDirOverride(QString());
        setDebugLogClock({});
    }

    // Puts a copy of a stand-in where the program looks for the library. A fresh copy per test means
    // a fresh load with no state left over from another test.
    void installStub(const char* stubPath)
    {
        ASSERT_TRUE(QDir().mkpath(exeDir + QStringLiteral("PrtDll")));
        ASSERT_TRUE(QFile::copy(QString::fromUtf8(stubPath), exeDir + QLatin1String(kCmdsLibraryRelPath)));
    }

    // A log that does not exist reads as an empty list, so "no call was made" can be tested the
    // same way as any other sequence.
    QStringList calls() const
    {
        QFile f(logPath);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList lines;
        QTextStream in(&f);
        while (!in.atEnd())
            lines << in.readLine();
        return lines;
    }

    // Lets a test compare only the calls made after this point, without the lines of loading and
    // start-up.
    void clearCalls() { QFile::remove(logPath); }

    // Only the debug settings vary between tests. The tool type and OEM texts are fixed because
    // the expected logs repeat them.
    static TCmdsStartUp startUp(bool debug, const QString& debugBase = QString())
    {
        TCmdsStartUp s;
        s.DebugMode = debug;
        s.DebugBaseDir = debugBase;
        s.ToolType = QStringLiteral("Velka");
        s.OemCo = QStringLiteral("Velka_ZUMO");
        return s;
    }

    QTemporaryDir tmp;
    QString logPath;
    QString exeDir;
};

// Communication-event sink handed to the library: keeps what the stand-in sends on registration.
struct SeenEvent {
    // Starts at zero, as do the numbers below, so values left at zero show that the sink did not
    // run.
    std::intptr_t kind = 0;
    QByteArray firstText;
    std::int32_t kindValue = 0, subKind = 0, value1 = 0, value2 = 0;
    int calls = 0;
};
// The callback is a plain C function without a context argument, so it can only hand its findings
// to the test through a global.
SeenEvent seenEvent;

// All parameters have pointer size. Some carry a value directly, as a7 does, while a1, a2 and a8
// to a11 carry addresses that are read here. The unnamed ones are not used but keep the others in
// their positions.
extern "C" std::int32_t eventSink(std::intptr_t a1, std::intptr_t a2, std::intptr_t, std::intptr_t,
                                  std::intptr_t, std::intptr_t, std::intptr_t a7, std::intptr_t a8,
                                  std::intptr_t a9, std::intptr_t a10, std::intptr_t a11, std::intptr_t,
                                  std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
                                  std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
                                  std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
                                  std::intptr_t, std::intptr_t)
{
    ++seenEvent.calls;
    seenEvent.kind = a7;
    // The length comes through a2, so the text needs no terminating zero. QByteArray copies the
    // bytes, so the test can look at them after the call has returned.
    seenEvent.firstText = QByteArray(reinterpret_cast<const char*>(a1), *reinterpret_cast<std::int32_t*>(a2));
    seenEvent.kindValue = *reinterpret_cast<std::int32_t*>(a8);
    seenEvent.subKind = *reinterpret_cast<std::int32_t*>(a9);
    seenEvent.value1 = *reinterpret_cast<std::int32_t*>(a10);
    seenEvent.value2 = *reinterpret_cast<std::int32_t*>(a11);
    return 0;
}

// The answer 1 differs from the 0 of eventSink, so the log shows which callback the library
// reached.
extern "C" std::uint8_t portIsOpenAnswer()
{
    return 1;
}

TEST_F(CmdsLibraryTest, BindsEveryEntryAndMakesTheStartUpCallsInOrder)
{
    installStub(STUB_CMDS_FULL_PATH);
    TCmdsLibrary lib;
    ASSERT_TRUE(lib.InitCommandsDll(exeDir, startUp(false)));

    EXPECT_TRUE(lib.isLoaded());
    // Comparing with kEntryCount and not a literal keeps this check valid when entries are added
    // to the table.
    EXPECT_EQ(lib.boundEntryCount(), TCmdsLibrary::kEntryCount);
    EXPECT_EQ(lib.CmdsDllPath, exeDir + QStringLiteral("PrtDll/PrtCommandsDll.so"));
    EXPECT_EQ(lib.AppIsReady, 1);
    // Debug mode off: empty base path, log file name without a folder, no permission asked.
    const QStringList expected = {
        "load",
        "CmdsInit",
        "Cmds_SetIsDebug|0",
        "Cmds_SetBaseDbgPath|",
        "Cmds_SetLogFile|logfile20240305.log",
        "Cmds_SetToolType|Velka",
        "Cmds_SetOemCo|Velka_ZUMO",
        "Cmds_TrySetAppToReady",
        "Cmds_GetAppIsReady",
    };
    EXPECT_EQ(calls(), expected);
}

TEST_F(CmdsLibraryTest, DebugModeGivesTheLogFolderAndAsksTheStartPermission)
{
    installStub(STUB_CMDS_FULL_PATH);
    const QString base = tmp.filePath(QStringLiteral("dbg/Base_x"));  // no trailing slash on purpose
    TCmdsLibrary lib;
    ASSERT_TRUE(lib.InitCommandsDll(exeDir, startUp(true, base)));

    const QString logDir = base + QStringLiteral("/Log/DebugLog/");
    EXPECT_TRUE(QDir(logDir).exists());
    // The permission question comes last, after the ready state was read. It is the only
    // additional call compared with a start without debug mode; the other lines differ just in
    // their values.
    const QStringList expected = {
        "load",
        "CmdsInit",
        "Cmds_SetIsDebug|1",
        "Cmds_SetBaseDbgPath|" + logDir,
        "Cmds_SetLogFile|" + logDir + "logfile20240305.log",
        "Cmds_SetToolType|Velka",
        "Cmds_SetOemCo|Velka_ZUMO",
        "Cmds_TrySetAppToReady",
        "Cmds_GetAppIsReady",
        "Cmds_GetPermissionByNo|5636759874|0",
    };
    EXPECT_EQ(calls(), expected);
}

TEST_F(CmdsLibraryTest, StartUpCallsAreMadeOncePerLoad)
{
    installStub(STUB_CMDS_FULL_PATH);
    TCmdsLibrary lib;
    ASSERT_TRUE(lib.LoadCommandsDll(exeDir));  // bound, not yet started
    // Loading alone logs a single line, so the start-up calls belong to InitCommandsDll and can
    // still follow a separate load.
    EXPECT_EQ(calls(), QStringList{"load"});
    ASSERT_TRUE(lib.InitCommandsDll(exeDir, startUp(false)));
    const QStringList first = calls();
    EXPECT_TRUE(first.contains("CmdsInit"));
    // The repeated call still reports success, because the library is loaded and started.
    EXPECT_TRUE(lib.InitCommandsDll(exeDir, startUp(false)));
    EXPECT_EQ(calls(), first);  // neither loaded again nor told the settings again
}

TEST_F(CmdsLibraryTest, UnloadUninitialisesFirstAndEmptiesEveryEntry)
{
    installStub(STUB_CMDS_FULL_PATH);
    TCmdsLibrary lib;
    ASSERT_TRUE(lib.InitCommandsDll(exeDir, startUp(false)));
    clearCalls();

    lib.UnloadCommandsDll();
    // The order matters: CmdsUnInit is code inside the library and can only run while the library
    // is still loaded.
    EXPECT_EQ(calls(), (QStringList{"CmdsUnInit", "unload"}));
    EXPECT_FALSE(lib.isLoaded());
    EXPECT_EQ(lib.boundEntryCount(), 0);
    EXPECT_EQ(lib.AppIsReady, 0);

    // After the unload every call is skipped; a second unload does nothing.
    clearCalls();
    EXPECT_EQ(lib.GetPermissionByNo(QStringLiteral("9999030101")), 0);
    lib.SetPrinterDefName(QStringLiteral("M1"));
    lib.UnloadCommandsDll();
    EXPECT_TRUE(calls().isEmpty());
}

TEST_F(CmdsLibraryTest, DestructionUnloadsWhatIsStillLoaded)
{
    installStub(STUB_CMDS_FULL_PATH);
    {
        TCmdsLibrary lib;
        ASSERT_TRUE(lib.InitCommandsDll(exeDir, startUp(false)));
        clearCalls();
    }
    EXPECT_EQ(calls(), (QStringList{"CmdsUnInit", "unload"}));
}

TEST_F(CmdsLibraryTest, MissingEntriesAreSkippedAndTheOtherStepsStillRun)
{
    installStub(STUB_CMDS_PARTIAL_PATH);
    TCmdsLibrary lib;
    ASSERT_TRUE(lib.InitCommandsDll(exeDir, startUp(true, tmp.filePath(QStringLiteral("dbg")))));

    EXPECT_EQ(lib.boundEntryCount(), TCmdsLibrary::kEntryCount - 7);
    // The entries have different function types. The casts to void* let one list hold them all.
    for (auto entry : {(void*)lib.CmdsUnInit, (void*)lib.Cmds_SetOemCo, (void*)lib.Cmds_TransformPrtName,
                       (void*)lib.Cmds_GetPrtFirmwareLastOutputInfo, (void*)lib.Cmds_GetPermissionByNo,
                       (void*)lib.Cmds_ReadData, (void*)lib.Cmds_PrtDown_FontLib_font_download})
        EXPECT_EQ(entry, nullptr);
    // Cmds_SetOemCo and the debug permission question are skipped; the steps after them still run.
    const QStringList log = calls();
    EXPECT_FALSE(log.filter("Cmds_SetOemCo").size());
    EXPECT_FALSE(log.filter("Cmds_GetPermissionByNo").size());
    EXPECT_TRUE(log.contains("Cmds_TrySetAppToReady"));
    EXPECT_TRUE(log.contains("Cmds_GetAppIsReady"));

    clearCalls();
    EXPECT_EQ(lib.GetPermissionByNo(QStringLiteral("9999030101")), 0);
    // The outputs start with old text to prove that a skipped call empties them and does not leave
    // the caller with a value from an earlier call.
    QString name = QStringLiteral("stale");
    EXPECT_EQ(lib.TransformPrtName(QStringLiteral("qR5Y"), name), 0);
    EXPECT_TRUE(name.isEmpty());
    QString t1 = "x", t2 = "x", t3 = "x", t4 = "x", longText = "x";
    EXPECT_EQ(lib.GetPrtFirmwareLastOutputInfo("https://svc", "M1", t1, t2, t3, t4, longText), 0);
    EXPECT_TRUE((t1 + t2 + t3 + t4 + longText).isEmpty());
    QByteArray buf(16, '\0');
    // A count left at 9 would make the caller treat nine bytes of the buffer as received, so a
    // skipped read must set it to 0.
    std::int32_t count = 9;
    EXPECT_EQ(lib.CmdsReadData(buf, count), 0);
    EXPECT_EQ(count, 0);
    QString outText, taskId;
    EXPECT_EQ(lib.PrtDownFontLibFontDownload(QStringLiteral("fonts.bin"), outText, taskId), 0);
    EXPECT_TRUE(taskId.isEmpty());
    EXPECT_TRUE(calls().isEmpty());

    // Without the uninitialise entry the library is still unloaded.
    lib.UnloadCommandsDll();
    EXPECT_EQ(calls(), QStringList{"unload"});
}

TEST_F(CmdsLibraryTest, WithoutTheLibraryEverythingIsNeutral)
{
    // A PrtDll folder without the library in it, and one with no folder at all.
    for (bool withFolder : {false, true}) {
        SCOPED_TRACE(withFolder ? "empty PrtDll folder" : "no PrtDll folder");
        if (withFolder) {
            ASSERT_TRUE(QDir().mkpath(exeDir + QStringLiteral("PrtDll")));
        }
        TCmdsLibrary lib;
        // Debug mode is on here so that a start-up step that ran by mistake would create the log
        // folder, which is looked for at the end.
        EXPECT_FALSE(lib.InitCommandsDll(exeDir, startUp(true, tmp.filePath(QStringLiteral("dbg")))));
        EXPECT_FALSE(lib.isLoaded());
        EXPECT_EQ(lib.boundEntryCount(), 0);
        EXPECT_EQ(lib.AppIsReady, 0);

        EXPECT_EQ(lib.GetPermissionByNo(QStringLiteral("9999030101")), 0);
        EXPECT_EQ(lib.GetHexadecimalStrNum(QStringLiteral("0A0B")), 0);
        QString name = "stale";
        EXPECT_EQ(lib.TransformPrtName(QStringLiteral("qR5Y"), name), 0);
        EXPECT_TRUE(name.isEmpty());
        QString t1, t2, t3, t4, longText;
        EXPECT_EQ(lib.GetPrtFirmwareLastOutputInfo("https://svc", "M1", t1, t2, t3, t4, longText), 0);
        std::int32_t mode = 7;
        EXPECT_EQ(lib.CmdsOpenPort(mode), 0);
        EXPECT_EQ(lib.CmdsIsPortOpen(), 0);
        EXPECT_EQ(lib.CmdsWriteData("abc"), 0);
        QString outText, taskId;
        EXPECT_EQ(lib.PrtDownFontLibFontDownload(QStringLiteral("fonts.bin"), outText, taskId), 0);
        EXPECT_EQ(lib.PrtDownFontLibFontDownloadStop(QStringLiteral("task-7")), 0);
        EXPECT_TRUE(lib.BytesToStrByCharUntilZero(QByteArray("AB"), 0, 2).isEmpty());
        lib.SetPrinterDefName(QStringLiteral("M1"));
        lib.RegIoIsPortOpen(&portIsOpenAnswer);
        lib.UnloadCommandsDll();
        EXPECT_FALSE(lib.isLoaded());
    }
    EXPECT_TRUE(calls().isEmpty());
    EXPECT_FALSE(QDir(tmp.filePath(QStringLiteral("dbg"))).exists());  // no start-up step ran
}

TEST_F(CmdsLibraryTest, ProcessWideBindingLoadsFromTheProgramFolderAndUnloadsOnce)
{
    platform::setExeDirOverride(exeDir);
    // A failed attempt leaves the shared binding usable: the same call succeeds below once the
    // library is in place.
    EXPECT_FALSE(LoadCmdsLibrary(startUp(false)));  // nothing there yet
    UnloadCmdsLibrary();                            // nothing loaded: nothing happens

    installStub(STUB_CMDS_FULL_PATH);
    ASSERT_TRUE(LoadCmdsLibrary(startUp(false)));
    EXPECT_TRUE(CmdsLibrary().isLoaded());
    EXPECT_EQ(CmdsLibrary().GetPermissionByNo(QStringLiteral("9999030101")), 1);
    clearCalls();
    // Called twice on purpose. The log must show a single CmdsUnInit and a single unload.
    UnloadCmdsLibrary();
    UnloadCmdsLibrary();
    EXPECT_EQ(calls(), (QStringList{"CmdsUnInit", "unload"}));
    EXPECT_FALSE(CmdsLibrary().isLoaded());
}

// Starts each test with a loaded and initialised library and an empty log, so the expected lists
// hold only the calls of the test itself.
class LoadedCmdsLibraryTest : public CmdsLibraryTest {
protected:
    void SetUp() override
    {
        // The base class goes first because it sets exeDir, which both installStub and the load
        // need.
        CmdsLibraryTest::SetUp();
        installStub(STUB_CMDS_FULL_PATH);
        ASSERT_TRUE(lib.InitCommandsDll(exeDir, startUp(false)));
        clearCalls();
    }
    void TearDown() override
    {
        // The unload comes before the base class clears the log variable and the overrides, so the
        // library is shut down under the same settings it ran with.
        lib.UnloadCommandsDll();
        CmdsLibraryTest::TearDown();
    }
    // As a member of the derived class it is destroyed before the temporary folder that contains
    // the loaded file.
    TCmdsLibrary lib;
};

TEST_F(LoadedCmdsLibraryTest, WrappersPassTheirArgumentsAndReturnTheAnswers)
{
    EXPECT_EQ(lib.GetPermissionByNo(QStringLiteral("9999030101")), 1);
    EXPECT_EQ(lib.GetPermissionByNo(QStringLiteral("123")), 2);  // anything but 1 means not permitted

    QString name;
    EXPECT_EQ(lib.TransformPrtName(QStringLiteral("qR355 Plus"), name), 1);
    EXPECT_EQ(name, QStringLiteral("qR355 Plus-T"));

    // The text outside ASCII shows that the conversion to the library's byte strings keeps every
    // character; the log below has to repeat it unchanged.
    lib.SetPrinterDefName(QStringLiteral("打印机 A"));
    lib.SetPrinterBasName(QStringLiteral("qR5Y"));

    QString t1, t2, t3, t4, longText;
    EXPECT_EQ(lib.GetPrtFirmwareLastOutputInfo("https://svc.example/portal", "M1", t1, t2, t3, t4, longText),
              1);
    EXPECT_EQ(QStringList({t1, t2, t3, t4, longText}),
              QStringList({"V1.2.3", "second", "third", "https://example.invalid/fw.bin", "long text"}));

    std::int32_t mode = 99;
    EXPECT_EQ(lib.CmdsOpenPort(mode), 1);
    EXPECT_EQ(mode, 1);
    mode = 99;
    EXPECT_EQ(lib.CmdsClosePort(mode), 1);
    EXPECT_EQ(mode, 3);
    EXPECT_EQ(lib.CmdsIsPortOpen(), 1);
    EXPECT_EQ(lib.CmdsWriteData("abc"), 1);
    QByteArray buf(16, '\0');
    std::int32_t count = -1;
    EXPECT_EQ(lib.CmdsReadData(buf, count), 1);
    // Only the first count bytes are data; the rest of the 16-byte buffer is filler and must not
    // be compared.
    EXPECT_EQ(buf.left(count), QByteArray("OK"));

    QString outText, taskId;
    EXPECT_EQ(lib.PrtDownFontLibFontDownload(QStringLiteral("/fonts/a.bin"), outText, taskId), 1);
    EXPECT_EQ(outText, QStringLiteral("started"));
    EXPECT_EQ(taskId, QStringLiteral("task-7"));
    EXPECT_EQ(lib.PrtDownFontLibFontDownloadStop(taskId), 1);

    // The log also shows values the wrappers add themselves: 3 is the length of "abc" and 16 is
    // the size of the read buffer.
    const QStringList expected = {
        "Cmds_GetPermissionByNo|9999030101|0",
        "Cmds_GetPermissionByNo|123|0",
        "Cmds_TransformPrtName|qR355 Plus",
        "Cmds_SetPrinterDefName|打印机 A",
        "Cmds_SetPrinterBasName|qR5Y",
        "Cmds_GetPrtFirmwareLastOutputInfo|https://svc.example/portal|M1",
        "Cmds_OpenPort|0",  // mode preset to "no result" whatever the caller held
        "Cmds_ClosePort|0",
        "Cmds_IsPortOpen",
        "Cmds_WriteData|3|abc",
        "Cmds_ReadData|16|0",
        "Cmds_PrtDown_FontLib_font_download|/fonts/a.bin|0|255",
        "Cmds_PrtDown_FontLib_font_download__Stop|task-7",
    };
    EXPECT_EQ(calls(), expected);
}

TEST_F(LoadedCmdsLibraryTest, HexHelpersStayInsideTheCallersBuffer)
{
    EXPECT_EQ(lib.GetHexadecimalStrNum(QStringLiteral("0A 0B 0C")), 3);

    QByteArray buf(8, '\0');
    // Three bytes written from index 2 fill positions 2 to 4 of the eight, and the zeros on both
    // sides must survive.
    lib.HexadecimalStrToBytes(QStringLiteral("A0A1A2"), 3, buf, 2);
    EXPECT_EQ(buf, QByteArray::fromHex("0000A0A1A2000000"));
    // Ranges that leave the buffer are refused before the library sees them.
    struct Bad {
        std::int32_t count, start;
    };
    // 3 at 6 would end at 9 in a buffer of 8. The last pair would overflow a 32-bit sum of count
    // and start, so a check that simply adds them could let it through.
    for (const Bad& b : {Bad{3, 6}, Bad{-1, 0}, Bad{2, -1}, Bad{9, 0}, Bad{0x7FFFFFFF, 2}}) {
        SCOPED_TRACE(testing::Message() << b.count << " at " << b.start);
        lib.HexadecimalStrToBytes(QStringLiteral("FF"), b.count, buf, b.start);
        EXPECT_EQ(lib.BytesToStrByCharUntilZero(buf, b.start, b.count), QString());
    }
    // Still the result of the one valid write, so none of the refused calls changed a byte.
    EXPECT_EQ(buf, QByteArray::fromHex("0000A0A1A2000000"));

    // The explicit length 4 is needed because QByteArray would otherwise end the literal at the
    // inner zero. The result stops at that zero although the range goes on to "C".
    EXPECT_EQ(lib.BytesToStrByCharUntilZero(QByteArray("AB\0C", 4), 0, 4), QStringLiteral("AB"));
    EXPECT_EQ(lib.BytesToStrByCharUntilZero(QByteArray("ABCD"), 1, 2), QStringLiteral("BC"));

    // Only the four valid calls appear; the ten refused ones above left no line.
    const QStringList expected = {
        "Cmn_GetHexadecimalStrNum|0A 0B 0C",
        "Cmn_HexadecimalStrToBytes|A0A1A2|3|2|8",
        "Cmn_BytesToStrByCharUntilZero|0|4",
        "Cmn_BytesToStrByCharUntilZero|1|2",
    };
    EXPECT_EQ(calls(), expected);
}

TEST_F(LoadedCmdsLibraryTest, CallbacksReachTheLibraryAndCanBeCalledBack)
{
    // The global outlives a single test, so it is reset before the library can call the sink.
    seenEvent = SeenEvent{};
    lib.RegIoIsPortOpen(&portIsOpenAnswer);
    // A null callback is passed on and not skipped, as its own line in the log shows.
    lib.RegIoOpenPort(nullptr);
    lib.RegCommunicationED(&eventSink);
    EXPECT_EQ(calls(), (QStringList{"Cmds_RegIoIsPortOpen|cb=1", "Cmds_RegIoOpenPort|null",
                                    "Cmds_RegCommunicationED|cb=0"}));
    EXPECT_EQ(seenEvent.calls, 1);
    EXPECT_EQ(seenEvent.kind, 2);
    EXPECT_EQ(seenEvent.firstText, QByteArray("progress"));
    EXPECT_EQ(seenEvent.kindValue, 1);
    EXPECT_EQ(seenEvent.subKind, 2);
    EXPECT_EQ(seenEvent.value1, 3);
    EXPECT_EQ(seenEvent.value2, 4);
}

TEST_F(LoadedCmdsLibraryTest, UnterminatedTextsAndOversizedCountsAreClampedToTheBuffer)
{
    // Set after the library was loaded, so it does not affect start-up, only the calls that
    // follow.
    qputenv("CMDS_STUB_MODE", "overflow");
    // 254 characters leave room for a terminator in a 255-byte buffer. A text filled to the brim
    // must be cut there, since reading on for a zero would leave the buffer.
    const QString x254(254, QLatin1Char('X'));

    QString name;
    EXPECT_EQ(lib.TransformPrtName(QStringLiteral("qR5Y"), name), 1);
    EXPECT_EQ(name, x254);

    QString t1, t2, t3, t4, longText;
    EXPECT_EQ(lib.GetPrtFirmwareLastOutputInfo("https://svc", "M1", t1, t2, t3, t4, longText), 1);
    for (const QString& t : {t1, t2, t3, t4})
        EXPECT_EQ(t, x254);
    // The long text has a larger buffer of its own, with a limit of 1023 characters.
    EXPECT_EQ(longText, QString(1023, QLatin1Char('X')));

    QByteArray buf(16, '\0');
    std::int32_t count = 0;
    EXPECT_EQ(lib.CmdsReadData(buf, count), 1);
    // The reported count is cut to the size of buf, so buf.left(count) and similar uses stay
    // within what was really supplied.
    EXPECT_EQ(count, 16);

    QString outText, taskId;
    EXPECT_EQ(lib.PrtDownFontLibFontDownload(QStringLiteral("a.bin"), outText, taskId), 1);
    EXPECT_EQ(outText, x254);
    // The task id may use all kCmdsTaskIdBytes bytes, as its length comes from a count and not
    // from a terminator.
    EXPECT_EQ(taskId, QString(kCmdsTaskIdBytes, QLatin1Char('T')));

    // Five bytes were asked for, so five characters is the most that may come back even when the
    // library ends its text with no zero.
    EXPECT_EQ(lib.BytesToStrByCharUntilZero(QByteArray("ABCDE"), 0, 5), QStringLiteral("XXXXX"));

    qputenv("CMDS_STUB_MODE", "negative");
    count = 5;
    EXPECT_EQ(lib.CmdsReadData(buf, count), 1);
    // A negative count becomes 0, while the call still returns the library's own answer of 1.
    EXPECT_EQ(count, 0);
    EXPECT_EQ(lib.PrtDownFontLibFontDownload(QStringLiteral("a.bin"), outText, taskId), 1);
    EXPECT_TRUE(taskId.isEmpty());
}

TEST_F(LoadedCmdsLibraryTest, InputTextsThatDoNotFitTheBufferAreRefused)
{
    // 254 and 255 characters are the two sides of the limit: the first is passed on, the second
    // refused outright and not shortened, since a shortened name would be a different name.
    const QString fits(254, QLatin1Char('n'));
    const QString tooLong(255, QLatin1Char('n'));
    // A C string ends at the first zero, so the library would see only "qR5Y" and act on another
    // name than the caller gave.
    const QString withNul = QStringLiteral("qR5Y") + QChar(0) + QStringLiteral("x");

    QString out;
    EXPECT_EQ(lib.TransformPrtName(fits, out), 1);
    EXPECT_EQ(out.size(), 254);  // the answer "<name>-T" cut to the buffer by the library
    for (const QString& bad : {tooLong, withNul}) {
        // Reset in each round, so the empty result is proved for both bad texts.
        out = "stale";
        EXPECT_EQ(lib.TransformPrtName(bad, out), 0);
        EXPECT_TRUE(out.isEmpty());
        EXPECT_EQ(lib.GetPermissionByNo(bad), 0);
        QString t1, t2, t3, t4, longText;
        EXPECT_EQ(lib.GetPrtFirmwareLastOutputInfo(bad, "M1", t1, t2, t3, t4, longText), 0);
        // The same question with the bad text in the second place, as each input is checked and
        // not just the first.
        EXPECT_EQ(lib.GetPrtFirmwareLastOutputInfo("https://svc", bad, t1, t2, t3, t4, longText), 0);
        QString outText, taskId;
        EXPECT_EQ(lib.PrtDownFontLibFontDownload(bad, outText, taskId), 0);
        EXPECT_EQ(lib.PrtDownFontLibFontDownloadStop(bad), 0);
    }
    // One line for the text that fits. The six calls per bad text, twelve in all, never reached
    // the library.
    EXPECT_EQ(calls(), QStringList{"Cmds_TransformPrtName|" + fits});
}

}  // namespace
