// The font-library frame offscreen: a type-1 run against the simulator, a stop click, and a refused command-library run.
#include "../event_wait.h"
#include "../printer/sim_link_fixture.h"
#include "../private_folders.h"
#include "../shipped_language.h"
#include "cmds_stub_paths.h"

#include "core/cmds_library.h"
#include "printer/PrinterCMD.h"
#include "printer/mdlDevPrt.h"
#include "printer/mdlPrinterLib_ESC.h"
#include "transfer/frame_down_font_lib.h"
#include "transfer/transfer_state.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

namespace {

// Drives the font-library download frame over a simulated printer link and checks what the frame,
// its controls, the port and the shared transfer state are left with after each way a run can end.
// SetUp creates the printer, gives the frame its model, device, texts and file chooser, and ties
// in a tool bar that is locked while a run lasts. A test then sets `model` and `chosen`, clicks
// the choose button and the download button, and reads the outcome from the frame, the simulator
// or the recorded boxes.
class FontLibFrame : public SimLinkTest {
protected:
    void SetUp() override
    {
        SimLinkTest::SetUp();
        ASSERT_TRUE(folders.valid());
        english.emplace();
        PortSetting = sim.portString();
        ASSERT_EQ(EscCreatePrinter(QStringLiteral("qM3A")), 0);
        dev.PortName = PortSetting;
        dev.PortTypeId = 4;
        dev.PrinterCreated = 1;
        frame.emplace();
        // Reads `model` at the time of the call, so a test may change the model after SetUp and
        // before its click.
        frame->CurrentModel = [this] { return model; };
        frame->DevPrt = &dev;
        frame->MsgDLText = ShippedLanguage::text("msgDL");
        frame->MsgCCText = ShippedLanguage::text("msgCC");
        frame->MsgRPText = ShippedLanguage::text("msgRP");
        // Stands in for the file dialog: it returns whatever `chosen` holds at the click, so a
        // test must set `chosen` before it clicks btnSF.
        frame->ChooseFile = [this](const QString& filter) {
            lastFilter = filter;
            return chosen;
        };
        frame->InitFrameObjects();
        // The tool bar is handed over at the begin signal together with its enabled state at that
        // moment, which lets the tests see a control outside the frame being locked and given
        // back.
        QObject::connect(&*frame, &TfraDownFontLib::OnDownloadBegin, [this] {
            frame->AddLockedControl(&toolBar, toolBar.isEnabled());
        });
    }
    void TearDown() override
    {
        // The frame goes first: it points at `dev`, and destroying it stops a worker that may
        // still be using the port closed on the next lines.
        frame.reset();
        dev.ClosePort(false);
        EscDestroyPrinter();
        CmdsLibrary().UnloadCommandsDll();
        // Environment variables belong to the whole process and would otherwise reach the tests
        // that run after this one.
        qunsetenv("CMDS_STUB_FONTLIB");
        qunsetenv("CMDS_STUB_LOG");
        english.reset();
        SimLinkTest::TearDown();
    }
    // Byte i is i % 253, so neighbouring 4096-byte stretches begin with different values: byte 0
    // is 0 and byte 4096 is 48. Each call overwrites the same lib.prtf. The local QFile closes on
    // return, so the content is on disk before the caller uses the path.
    QString writeFile(int size)
    {
        QByteArray data(size, '\0');
        for (int i = 0; i < size; ++i)
            data[i] = static_cast<char>(i % 253);
        const QString path = folders.root + QStringLiteral("/lib.prtf");
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
        return path;
    }
    bool waitFor(const std::function<bool()>& done, int ms = 10000)
    {
        return test_events::WaitFor(done, ms);
    }
    // Copies the receiver inside the simulator's callback. Each call is a new snapshot, so two
    // calls in a row can show different moments of a run.
    sim::FontLibReceiver received()
    {
        sim::FontLibReceiver out;
        sim.withFontLib([&](sim::FontLibReceiver& r) { out = r; });
        return out;
    }

    // The stand-in command library beside the program, answering the font-library start as `how` says.
    void loadCommandLibrary(const char* how)
    {
        logPath = folders.root + QStringLiteral("/cmds.log");
        // Both variables are set before the library is loaded, so they are in place whenever it
        // reads them.
        qputenv("CMDS_STUB_LOG", QFile::encodeName(logPath));
        qputenv("CMDS_STUB_FONTLIB", how);
        // A failed ASSERT only leaves this helper, not the test, so the caller has to wrap the
        // call in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(QDir().mkpath(folders.exe + QStringLiteral("PrtDll")));
        // QFile::copy does not overwrite, so a second call in the same test would fail here.
        ASSERT_TRUE(QFile::copy(QStringLiteral(STUB_CMDS_FULL_PATH), folders.exe + QLatin1String(kCmdsLibraryRelPath)));
        ASSERT_TRUE(CmdsLibrary().LoadCommandsDll(folders.exe));
    }
    // Gives one entry for each non-empty log line. A log that cannot be opened gives an empty
    // list, so a library that wrote nothing counts as one that was not called.
    QStringList libraryCalls() const
    {
        QFile f(logPath);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    PrivateFolders folders;
    std::optional<ShippedLanguage> english;
    QString logPath;
    TDevPrt dev;
    QWidget toolBar;
    QString model = QStringLiteral("qM3A");
    QString chosen;
    QString lastFilter;
    // Declared last and so destroyed first, before `dev`, `toolBar` and the strings that its
    // pointers and callbacks reach.
    std::optional<TfraDownFontLib> frame;
};

TEST_F(FontLibFrame, aRunLocksTheControlsSendsTheLibraryAndRestoresThemOnce)
{
    chosen = writeFile(5000);
    frame->btnSF->click();
    EXPECT_TRUE(lastFilter.startsWith(QLatin1String("prtf file(*.prtf) (*.prtf)")));
    EXPECT_TRUE(frame->btnDownload->isEnabled());
    // Counts the end signals, because a run that ended twice would also restore the controls
    // twice.
    int ends = 0;
    QObject::connect(&*frame, &TfraDownFontLib::OnDownloadEnd, [&] { ++ends; });
    frame->btnDownload->click();
    // The locked state is read straight after the click, before the wait below lets the run go on
    // to its end.
    EXPECT_EQ(frame->btnDownload->text(), QStringLiteral("Cancel"));
    EXPECT_FALSE(frame->btnSF->isEnabled());
    EXPECT_FALSE(frame->txtFileName->isEnabled());
    EXPECT_FALSE(toolBar.isEnabled());
    ASSERT_TRUE(waitFor([&] { return !frame->Started(); }));
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(frame->btnDownload->text(), QStringLiteral("Download"));
    EXPECT_TRUE(frame->btnSF->isEnabled());
    EXPECT_TRUE(frame->txtFileName->isEnabled());
    EXPECT_TRUE(toolBar.isEnabled());
    EXPECT_TRUE(received().complete);
    EXPECT_EQ(received().data.size(), 5000);
    EXPECT_FALSE(frame->proA->isVisible());
}

TEST_F(FontLibFrame, aStopClickEndsTheRunAndRestoresTheControls)
{
    // The simulator splits an acknowledgement and pauses for 60 ms, and the file is 122880 bytes
    // long, so the run lasts long enough for the second click to land inside it.
    sim::FontLibFaults slow;
    slow.splitAckAt = 5;
    slow.splitGapMs = 60;
    sim.withFontLib([&](sim::FontLibReceiver& r) { r.faults = slow; });
    chosen = writeFile(4096 * 30);
    frame->btnSF->click();
    frame->btnDownload->click();
    // Waiting for two accepted packets makes sure the click stops a transfer in progress and not
    // one that is still starting.
    ASSERT_TRUE(waitFor([&] { return received().packetsAccepted >= 2; }));
    frame->btnDownload->click();
    // There is no wait before this check: the stop has to be finished when the click returns.
    EXPECT_FALSE(frame->Started());
    EXPECT_EQ(frame->btnDownload->text(), QStringLiteral("Download"));
    EXPECT_TRUE(frame->btnSF->isEnabled());
    EXPECT_TRUE(toolBar.isEnabled());
    // An incomplete library on the printer side shows that the run was cut short and did not
    // simply reach its end.
    EXPECT_FALSE(received().complete);
    EXPECT_FALSE(PortIsOpenNow(EscPrinterHandle.load()));
    EXPECT_FALSE(DownTransferRunning());
}

TEST_F(FontLibFrame, destroyingTheFrameMidRunStopsTheWorkerAndFreesThePort)
{
    sim::FontLibFaults slow;
    slow.splitAckAt = 5;
    slow.splitGapMs = 60;
    sim.withFontLib([&](sim::FontLibReceiver& r) { r.faults = slow; });
    chosen = writeFile(4096 * 30);
    frame->btnSF->click();
    frame->btnDownload->click();
    ASSERT_TRUE(waitFor([&] { return received().packetsAccepted >= 1; }));
    // After this the frame can no longer be asked, so the checks rely on the simulator, the port
    // and the shared transfer flag alone.
    frame.reset();
    EXPECT_FALSE(received().complete);
    EXPECT_FALSE(PortIsOpenNow(EscPrinterHandle.load()));
    EXPECT_FALSE(DownTransferRunning());
}

TEST_F(FontLibFrame, aCommandLibraryModelWithoutTheLibraryIsRefusedWithAMessage)
{
    // The library holder is shared by the process, so it is emptied here to make sure that this
    // model finds no library.
    CmdsLibrary().UnloadCommandsDll();
    model = QStringLiteral("qR5Y");
    chosen = writeFile(100);
    frame->btnSF->click();
    frame->btnDownload->click();
    EXPECT_FALSE(frame->Started()) << "the frame does not wait for messages that can never come";
    EXPECT_EQ(frame->btnDownload->text(), QStringLiteral("Download"));
    EXPECT_TRUE(frame->btnSF->isEnabled());
    EXPECT_TRUE(toolBar.isEnabled());
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes().first().kind, core::BoxKind::Error);
    EXPECT_EQ(boxes.boxes().first().text,
              QStringLiteral("This printer's font library is downloaded through the command library, which is not installed."));
    // No connection at all means the refusal came before the printer link was opened.
    EXPECT_EQ(sim.connectionsAccepted(), 0);
}

// One row describes one way a start through the command library can fail, with the message the
// user must then see.
struct RefusedStartCase {
    const char* name;
    const char* libraryAnswer;  // how the stand-in library answers the start
    int nameLength;             // characters of the chosen file name
    const char* message;        // the English text, "<file>" standing for the file name
    bool libraryCalled;
};

// GoogleTest finds this overload by argument-dependent lookup and shows the row's name instead of
// the raw bytes of the struct.
void PrintTo(const RefusedStartCase& c, std::ostream* os)
{
    *os << c.name;
}

class FontLibFrameRefusedStart : public FontLibFrame, public ::testing::WithParamInterface<RefusedStartCase> {};

// A start that the command library never takes up would leave the window locked on "Cancel" waiting
// for messages that never come: the run ends at once, the controls come back and the user reads why.
TEST_P(FontLibFrameRefusedStart, endsTheRunAtOnceAndNamesTheFile)
{
    const RefusedStartCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(loadCommandLibrary(c.libraryAnswer));
    model = QStringLiteral("qR5Y");
    const QString prefix = folders.root + QLatin1Char('/');
    // Pads the name with 'f' to the exact length: with a 30-character prefix and a length of 80,
    // 45 letters and the 5 of ".prtf" follow. If the folder path is too long for that, the size
    // check below ends the test. No file is written under this name.
    chosen = prefix + QString(c.nameLength - prefix.size() - 5, u'f') + QStringLiteral(".prtf");
    ASSERT_EQ(chosen.size(), c.nameLength);
    frame->btnSF->click();
    int ends = 0;
    QObject::connect(&*frame, &TfraDownFontLib::OnDownloadEnd, [&] { ++ends; });
    frame->btnDownload->click();
    EXPECT_FALSE(frame->Started());
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(frame->btnDownload->text(), QStringLiteral("Download"));
    EXPECT_TRUE(frame->btnSF->isEnabled());
    EXPECT_TRUE(frame->txtFileName->isEnabled());
    EXPECT_TRUE(toolBar.isEnabled());
    const QString expected = QString::fromUtf8(c.message).replace(QStringLiteral("<file>"), chosen);
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes().first().kind, core::BoxKind::Error);
    EXPECT_EQ(boxes.boxes().first().text, expected);
    EXPECT_EQ(frame->lblProgressInfo->text(), expected);
    EXPECT_FALSE(frame->lblProgressInfo->isHidden());
    // The bar at the end of the search text keeps out calls whose names only begin the same way.
    EXPECT_EQ(libraryCalls().filter(QStringLiteral("Cmds_PrtDown_FontLib_font_download|")).size(),
              c.libraryCalled ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FontLibFrameRefusedStart,
    ::testing::Values(
        RefusedStartCase{"library_answers_zero", "refuse", 80,
                         "The command library did not start the font library download of <file>.", true},
        RefusedStartCase{"name_too_long_for_the_library", "events", 255,
                         "The command library cannot take this file name (at most 254 characters): <file>", false}),
    [](const ::testing::TestParamInfo<RefusedStartCase>& info) { return std::string(info.param.name); });

TEST_F(FontLibFrame, aModelWithoutFontLibrariesIgnoresTheClick)
{
    model = QStringLiteral("qM5C");
    // A file is chosen first, so it is the model and not a missing file that holds the run back.
    chosen = writeFile(100);
    frame->btnSF->click();
    frame->btnDownload->click();
    EXPECT_FALSE(frame->Started());
    EXPECT_TRUE(frame->btnSF->isEnabled());
}

}  // namespace
