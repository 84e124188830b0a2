// The key and font download frames offscreen against a simulated generation-2 printer: key and font downloads, engine faults, cancel, closing mid-transfer, capacity, font list and deletes.
#include "frame_sim_fixture.h"

#include "bytes_assert.h"
#include "sim_stored_files.h"

#include "transfer/frame_down_key_fonts.h"

#include <QRegularExpression>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>

namespace
{

using transfer_test::sameBytes;

// Runs the key and font download windows against a simulated printer, from the button press to the
// bytes the printer has stored. A test makes a window, sets its kind where needed, picks a file
// through a replaced chooser and presses the download button, then waits on the frame's running
// state or on the simulator. Results come from the simulator's command log, its received blocks
// and the recorded boxes. The open-port flag and the single transfer claim are shared by the
// process, so the tests also check that both are free again after a transfer.
class KeyFrameSim : public FrameSimTest
{
protected:
    // Chooses `path` with the frame's "..." button.
    static void choose(TfraDownPaperRollKey& frame, const QString& path)
    {
        // The path is captured by value because the chooser stays in the frame after this helper
        // has returned.
        frame.ChooseFile = [path](QWidget*, const QString&) { return path; };
        frame.Button2->click();
    }
    // Presses the download button and waits until the transfer has ended one way or the other.
    bool downloadToEnd(TfraDownPaperRollKey& frame)
    {
        // Also returns true when the press started nothing, since the frame is then not running
        // from the outset. Callers therefore have to check the boxes or the log to learn how it
        // ended.
        frame.btnDLFont->click();
        return waitFor([&] { return !frame.TransferRunning(); });
    }
    // True only when the button has its start text back, the frame has stopped, the shared claim
    // is free and the port is closed. It looks once and does not wait, so call it after the
    // transfer has ended.
    bool idle(const TfraDownPaperRollKey& frame) const
    {
        return frame.btnDLFont->text() == text("FormDownloadFont_btnDownload") && !frame.TransferRunning() &&
               !DownTransferRunning() && PortIsOpen.load() == 0;
    }    // A ribbon-key window on show with its download under way: the printer has had the first block.
    void startMidTransfer(TfrmDownPaperRollKey& window)
    {
        window.SetDownloadKind(3);
        choose(*window.Frame(), writeFile(QStringLiteral("key.pub"), sample(20000)));
        window.show();
        window.Frame()->btnDLFont->click();
        // A timeout here only leaves the helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to
        // keep from going on without a running transfer.
        ASSERT_TRUE(waitFor([&] { return blocksReceived() >= 1; }));
    }
};

TEST_F(KeyFrameSim, PaperKeyAnnouncesItsSizeAndSendsOneBlock)
{
    const QByteArray key = sample(300);
    TfrmDownPaperRollKey window;
    window.SetDownloadKind(2);
    EXPECT_EQ(window.windowTitle(), text("Lang_Velka_00010001_11"));
    EXPECT_EQ(window.Frame()->lblSelectFont->text(), text("Lang_Velka_00010002_11"));
    TfraDownPaperRollKey& frame = *window.Frame();
    choose(frame, writeFile(QStringLiteral("key.pub"), key));
    ASSERT_TRUE(downloadToEnd(frame));

    // The whole unit is compared byte for byte, including the prefix, the comma after the size and
    // the line break. The log also holds the capacity queries, so the loop searches all of it.
    const QByteArray expected = sim::commandPrefix() + "do \"rfid_limit_key_download\",\"paper\",300,\r\n";
    bool sent = false;
    for (const sim::LoggedUnit& u : sim->commands())
        sent = sent || u.unit.raw == expected;
    EXPECT_TRUE(sent) << "start command not received as " << expected.toStdString();
    EXPECT_EQ(blocksReceived(), 1);
    // The frame can be done before the simulator has settled, so the received file is read only
    // after this wait.
    ASSERT_TRUE(sim->waitIdle(4000));
    const sim::ReceivedFile file = lastFile();
    EXPECT_EQ(file.type, "paper_key");
    EXPECT_EQ(file.announcedSize, 300);
    EXPECT_TRUE(sameBytes(file.data, key));
    EXPECT_EQ(file.state, sim::ReceivedFile::State::Complete);
    // The capacity is shown before the start and again after the last block.
    EXPECT_EQ(commandLines().count("getval use_capacity"), 3);
    // Only the form of the caption is checked, because the counts come from the simulator's own
    // memory figures.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Free: [0-9,]+ bytes   Used: [0-9,]+ bytes$"))
                    .match(frame.lblSpace_Font->text())
                    .hasMatch())
        << frame.lblSpace_Font->text().toStdString();
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].kind, core::BoxKind::Info);
    EXPECT_EQ(boxes.boxes()[0].text, text("_DownloadSuccess"));
    EXPECT_TRUE(idle(frame));
}

TEST_F(KeyFrameSim, RibbonKeyOf2048BytesGoesInExactlyTwoBlocks)
{
    const QByteArray key = sample(2048);
    TfrmDownPaperRollKey window;
    window.SetDownloadKind(3);
    EXPECT_EQ(window.windowTitle(), text("Lang_Velka_00010003_11"));
    TfraDownPaperRollKey& frame = *window.Frame();
    choose(frame, writeFile(QStringLiteral("ribbon.pub"), key));
    ASSERT_TRUE(downloadToEnd(frame));
    EXPECT_TRUE(commandLines().contains("do rfid_limit_key_download ribbon 2048"));
    // 2048 is an exact multiple of the 1024-byte block, so this would catch an extra, empty block
    // at the end.
    EXPECT_EQ(blocksReceived(), 2);
    ASSERT_TRUE(sim->waitIdle(4000));
    EXPECT_EQ(lastFile().type, "ribbon_key");
    EXPECT_TRUE(sameBytes(lastFile().data, key));
    EXPECT_TRUE(idle(frame));
}

TEST_F(KeyFrameSim, FontOnTheFirstStorageIsStoredWithRPrefixAndListed)
{
    TfrmDownPaperRollKey window;
    window.SetDownloadKind(1);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Fonts"));
    TfraDownPaperRollKey& frame = *window.Frame();
    ASSERT_EQ(frame.cmbFontID->count(), 2);
    EXPECT_EQ(frame.cmbFontID->currentIndex(), 1); // the second storage is selected at start
    // The selected storage decides the prefix on the printer: the first gives R_, the second E_.
    frame.cmbFontID->setCurrentIndex(0);
    const QByteArray font = sample(1500);
    choose(frame, writeFile(QStringLiteral("Font.ttf"), font));
    ASSERT_TRUE(downloadToEnd(frame));
    EXPECT_TRUE(commandLines().contains("do download fonts R_Font.ttf"));
    // 1500 bytes make one full block of 1024 and a last one of 476.
    EXPECT_EQ(blocksReceived(), 2);
    ASSERT_TRUE(sim->waitIdle(4000));
    EXPECT_TRUE(sameBytes(lastFile().data, font));
    // The font list was read again after the download and shows the new font on the first storage.
    ASSERT_GE(frame.lvFonts->topLevelItemCount(), 1);
    bool listed = false;
    // Searches the whole list, so other fonts on the printer do not matter. Column 0 holds the
    // storage's name and column 1 the file name without its R_ or E_ prefix.
    for (int i = 0; i < frame.lvFonts->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = frame.lvFonts->topLevelItem(i);
        listed = listed || (item->text(1) == QLatin1String("Font.ttf") && item->text(0) == text("cmbLakeBoart1"));
    }
    EXPECT_TRUE(listed);
    EXPECT_TRUE(idle(frame));
}

TEST_F(KeyFrameSim, AKeyIsNeverAnnouncedWithAFontCommand)
{
    TfrmDownPaperRollKey window;
    window.SetDownloadKind(2);
    TfraDownPaperRollKey& frame = *window.Frame();
    frame.cmbFontID->setCurrentIndex(0); // hidden for keys; must not matter
    choose(frame, writeFile(QStringLiteral("key.pub"), sample(10)));
    ASSERT_TRUE(downloadToEnd(frame));
    // The storage box keeps its selection for keys too, so a start command built from it would
    // show up here as a line beginning with "do download".
    for (const QByteArray& line : commandLines())
        EXPECT_FALSE(line.startsWith("do download")) << line.constData();
}

TEST_F(KeyFrameSim, TooLargeAFileIsRefusedBeforeTheStartCommand)
{
    // One byte less than the file needs, the closest case that must still be refused.
    sim->setWord("remain_capacity", "299");
    TfrmDownPaperRollKey window;
    window.SetDownloadKind(2);
    TfraDownPaperRollKey& frame = *window.Frame();
    choose(frame, writeFile(QStringLiteral("key.pub"), sample(300)));
    ASSERT_TRUE(downloadToEnd(frame));
    // The refusal must come before the printer is told to expect a key, so no start command may be
    // in the log.
    for (const QByteArray& line : commandLines())
        EXPECT_FALSE(line.startsWith("do rfid_limit_key_download")) << line.constData();
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].text, QStringLiteral("key.pub: ") + text("_E_MRS")) << "the box names the file";
    EXPECT_EQ(boxes.boxes()[0].caption, text("_MSG_Title_Warn"));
    EXPECT_TRUE(idle(frame));
}

// The free memory decides whether a file may be sent: it is taken only as a plain decimal number, and
// one above 32 bits keeps its value.
TEST_F(KeyFrameSim, CapacityRepliesAreValidated64BitNumbers)
{
    // In `bytes`, -1 stands for no value, matching the value_or(-1) in the check below.
    struct Case {
        const char* free;
        bool ok;
        std::int64_t bytes;
    };
    // A trailing line break is accepted, but letters after the digits or a minus sign spoil the
    // whole reply. The last row has 20 digits, more than a signed 64-bit number can hold, and must
    // be refused instead of wrapping round.
    const Case cases[] = {
        {"5000000000", true, 5000000000LL},
        {"1047552\r\n", true, 1047552},
        {"12abc", false, -1},
        {"-5", false, -1},
        {"99999999999999999999", false, -1},
    };
    TfrmDownPaperRollKey window;
    window.SetDownloadKind(2);
    TfraDownPaperRollKey& frame = *window.Frame();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.free);
        boxes.clear();
        // A leftover value is planted so that a failed query has to clear it. If the old number
        // stayed, a later size check could rely on memory the printer never reported.
        FreeCapacity = 77;
        sim->setWord("remain_capacity", c.free);
        EXPECT_EQ(frame.QueryCapacity(), c.ok);
        EXPECT_EQ(FreeCapacity.value().value_or(-1), c.bytes);
        EXPECT_EQ(boxes.boxes().size(), c.ok ? 0 : 1);
        if (!c.ok) {
            EXPECT_TRUE(boxes.boxes()[0].text.endsWith(QLatin1String(" (ERRNO:20200525_181508)")));
        }
        // QueryCapacity is called directly here, outside a download, so the test itself makes sure
        // the port is closed before the next row.
        ClosePortQuiet();
    }
}

TEST_F(KeyFrameSim, AnUnreadableCapacityStartsNothing)
{
    sim->setWord("remain_capacity", "lots");
    TfrmDownPaperRollKey window;
    window.SetDownloadKind(2);
    TfraDownPaperRollKey& frame = *window.Frame();
    choose(frame, writeFile(QStringLiteral("key.pub"), sample(300)));
    frame.btnDLFont->click();
    // No wait is needed: the press must return without having started a transfer.
    EXPECT_FALSE(frame.TransferRunning());
    for (const QByteArray& line : commandLines())
        EXPECT_FALSE(line.startsWith("do rfid_limit_key_download")) << line.constData();
}

// Faults of the download engine, one per row: each stops the transfer with its box, closes the port,
// gives the shared state back and leaves the button ready for the next start.
TEST_F(KeyFrameSim, EveryEngineFaultStopsCleanly)
{
    // `text` is the language key of the expected message, and `blocks` is how many blocks the
    // printer has received when the transfer stops.
    struct Case {
        sim::TransferFaults faults;
        const char* text;
        int blocks;
    };
    // Units count from zero, so a fault at unit 1 spoils the answer to the second block and the
    // printer has two blocks by then. The doubled answer comes at unit 0 and stops the transfer
    // after one block. A refused or overlong answer to the start command stops it before any
    // block. Only the wrong checksum has a message of its own.
    const Case cases[] = {
        {{.fault = sim::AckFault::BadStatus, .atUnit = 1}, "FormDownloadFont_ErrIO", 2},
        {{.fault = sim::AckFault::BadSum, .atUnit = 1}, "_Err_CheckSum", 2},
        {{.fault = sim::AckFault::WrongEcho, .atUnit = 1}, "FormDownloadFont_ErrIO", 2},
        {{.fault = sim::AckFault::Short, .atUnit = 1, .shortBytes = 11}, "FormDownloadFont_ErrIO", 2},
        {{.fault = sim::AckFault::NoReply, .atUnit = 1}, "FormDownloadFont_ErrIO", 2},
        {{.fault = sim::AckFault::Drop, .atUnit = 1}, "FormDownloadFont_ErrIO", 2},
        {{.fault = sim::AckFault::Doubled, .atUnit = 0}, "FormDownloadFont_ErrIO", 1},
        {{.refuseStart = true}, "FormDownloadFont_ErrIO", 0},
        {{.longStart = true}, "FormDownloadFont_ErrIO", 0},
    };
    // 3000 bytes need three blocks, so a fault at the second one leaves a block that must not be
    // sent.
    const QString path = writeFile(QStringLiteral("key.pub"), sample(3000));
    for (const Case& c : cases) {
        SCOPED_TRACE(sim::ackFaultName(c.faults.fault) + std::string(c.faults.refuseStart ? " refused start" : "") +
                     (c.faults.longStart ? " long start" : ""));
        // The simulator has to finish with the previous row before the log is cleared, or late
        // entries would be counted in this row.
        ASSERT_TRUE(sim->waitIdle(4000));
        sim->clearLog();
        boxes.clear();
        setTransferFaults(c.faults);
        // Each row gets a new window, so no state of a failed transfer carries over in the frame.
        TfrmDownPaperRollKey window;
        window.SetDownloadKind(3);
        TfraDownPaperRollKey& frame = *window.Frame();
        choose(frame, path);
        ASSERT_TRUE(downloadToEnd(frame));
        EXPECT_EQ(blocksReceived(), c.blocks);
        ASSERT_EQ(boxes.boxes().size(), 1);
        EXPECT_EQ(boxes.boxes()[0].kind, core::BoxKind::Error);
        EXPECT_EQ(boxes.boxes()[0].text, QStringLiteral("key.pub: ") + text(c.text)) << "the box names the file";
        EXPECT_TRUE(idle(frame));
        setTransferFaults({});
    }
}

// A press during a transfer only stops it: nothing more is asked of or sent to the printer.
TEST_F(KeyFrameSim, CancelAsksThePrinterNothing)
{
    TfrmDownPaperRollKey window;
    window.SetDownloadKind(2);
    TfraDownPaperRollKey& frame = *window.Frame();
    choose(frame, writeFile(QStringLiteral("key.pub"), sample(20000)));
    frame.btnDLFont->click();
    ASSERT_TRUE(frame.TransferRunning());
    ASSERT_TRUE(waitFor([&] { return blocksReceived() >= 2; }));
    // Marks the end of the log just before the second press, so that any command sent because of
    // the cancel would be seen after it.
    const qsizetype before = commandLines().size();
    frame.btnDLFont->click();
    // The press itself stops the transfer, so this is checked without waiting.
    EXPECT_FALSE(frame.TransferRunning());
    EXPECT_TRUE(idle(frame));
    EXPECT_TRUE(commandLinesSince(before).isEmpty());
    ASSERT_TRUE(sim->waitIdle(4000));
    // 20000 bytes would take twenty blocks, 19 of 1024 bytes and one of 544. Fewer than twenty
    // shows that the cancel cut the file short.
    EXPECT_LT(blocksReceived(), 20);
    // The user asked for the stop, so it is not reported as an error or a success.
    EXPECT_TRUE(boxes.boxes().isEmpty());
    EXPECT_FALSE(frame.lblProgressInfo_F->isVisibleTo(&frame));
}

// While a transfer runs the other actions are locked and the progress shows; all of it comes back after.
TEST_F(KeyFrameSim, ActionsAreLockedWhileATransferRuns)
{
    TfrmDownPaperRollKey window;
    window.SetDownloadKind(3);
    TfraDownPaperRollKey& frame = *window.Frame();
    // Connected before the start so that the first change is recorded as well as the one at the
    // end.
    QList<bool> changes;
    QObject::connect(&frame, &TfraDownPaperRollKey::transferRunningChanged, [&](bool running) { changes << running; });
    // These controls must be disabled during the transfer. The download button is not among them,
    // because pressing it again is how a transfer is cancelled.
    const QList<QWidget*> locked{frame.Button2, frame.cmbFontID, frame.btnGetAllFont, frame.btnDeleteCurFont,
                                 frame.btnDeleteAllFont};
    choose(frame, writeFile(QStringLiteral("key.pub"), sample(20000)));
    expectActionsLockedWhileRunning({&frame, frame.btnDLFont, frame.lblProgressInfo_F, frame.proDLFont, locked,
                                     [&] { return frame.TransferRunning(); }, {frame.btnUd}},
                                    changes);
    EXPECT_TRUE(idle(frame));
}

// Closing the window in the middle of a transfer stops it and closes the port.
TEST_F(KeyFrameSim, ClosingTheWindowMidTransferCancelsAndClosesThePort)
{
    auto window = std::make_unique<TfrmDownPaperRollKey>();
    ASSERT_NO_FATAL_FAILURE(startMidTransfer(*window));
    TfraDownPaperRollKey& frame = *window->Frame();
    // close() does not destroy the window, which the unique_ptr still owns, so the frame can be
    // asked about its state until the reset below.
    window->close();
    EXPECT_FALSE(frame.TransferRunning());
    EXPECT_EQ(PortIsOpen.load(), 0);
    EXPECT_FALSE(DownTransferRunning());
    ASSERT_TRUE(sim->waitIdle(4000));
    // The count is taken before the window is destroyed. Events still queued at that point are
    // then processed and must not send another block.
    const int sent = blocksReceived();
    window.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(blocksReceived(), sent);
    EXPECT_LT(sent, 20);
}

TEST_F(KeyFrameSim, ClosingTheWindowMidTransferAsksFirstAndSaysTheDownloadStopped)
{
    auto window = std::make_unique<TfrmDownPaperRollKey>();
    ASSERT_NO_FATAL_FAILURE(startMidTransfer(*window));
    TfraDownPaperRollKey& frame = *window->Frame();
    boxes.clear();
    // A false answer plays the user pressing Cancel, so close() has to report that the window
    // stayed open.
    boxes.answer = false;
    EXPECT_FALSE(window->close());
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes().first().kind, core::BoxKind::Question);
    EXPECT_EQ(boxes.boxes().first().text, core::langText(QStringLiteral("msgCloseStopsDownload")));
    EXPECT_TRUE(frame.TransferRunning()) << "Cancel keeps the download running";
    EXPECT_TRUE(window->isVisible());

    boxes.clear();
    boxes.answer = true;
    EXPECT_TRUE(window->close());
    // The question comes first and the notice that the download stopped comes second, which is why
    // the next checks look at index 1.
    ASSERT_EQ(boxes.boxes().size(), 2);
    EXPECT_EQ(boxes.boxes().at(1).kind, core::BoxKind::Info);
    EXPECT_EQ(boxes.boxes().at(1).text, core::langText(QStringLiteral("msgDownloadStoppedByClose")));
    EXPECT_FALSE(frame.TransferRunning());
    EXPECT_FALSE(DownTransferRunning());
}

// The close question leaves the transfer running: when it ends while the question is open, an OK closes the
// window without calling the finished download stopped.
TEST_F(KeyFrameSim, ADownloadThatEndsWhileTheCloseQuestionIsOpenIsNotCalledStopped)
{
    auto window = std::make_unique<TfrmDownPaperRollKey>();
    ASSERT_NO_FATAL_FAILURE(startMidTransfer(*window));
    TfraDownPaperRollKey& frame = *window->Frame();
    // Plays a user who leaves the question open: it records the box as usual, but holds back the
    // answer to a question until the download has ended. The window therefore gets its OK when
    // there is nothing left to stop.
    struct EndsDuringQuestion : core::DialogService {
        core::RecordingDialogService& record;
        std::function<bool()> ended;
        explicit EndsDuringQuestion(core::RecordingDialogService& r) : record(r) {}
        bool show(core::BoxKind kind, const QString& caption, const QString& text) override
        {
            const bool answer = record.show(kind, caption, text);
            if (kind == core::BoxKind::Question) {
                EXPECT_TRUE(waitFor(ended)) << "the download went on to its end while the question was open";
            }
            return answer;
        }
    } service(boxes);
    // Set after construction and before the service is installed, because show() calls it as soon
    // as a question appears.
    service.ended = [&] { return !frame.TransferRunning(); };
    boxes.clear();
    boxes.answer = true;
    // The service is swapped only around close(). It is a local object, so the recording service
    // must be back before this test returns.
    core::setDialogService(&service);
    const bool closed = window->close();
    core::setDialogService(&boxes);
    EXPECT_TRUE(closed);
    ASSERT_FALSE(boxes.boxes().isEmpty());
    EXPECT_EQ(boxes.boxes().first().text, core::langText(QStringLiteral("msgCloseStopsDownload")));
    // All boxes are searched instead of counted, since the finished download may have added a box
    // of its own.
    for (const core::RecordingDialogService::Box& box : boxes.boxes())
        EXPECT_NE(box.text, core::langText(QStringLiteral("msgDownloadStoppedByClose")));
    EXPECT_EQ(PortIsOpen.load(), 0);
    EXPECT_FALSE(DownTransferRunning());
}

TEST_F(KeyFrameSim, DestroyingTheFrameMidTransferGivesThePortBack)
{
    // The frame is used without its window here, so no close handler can help: its destructor
    // alone has to stop the transfer and release the port and the claim.
    auto frame = std::make_unique<TfraDownPaperRollKey>();
    frame->SetKind(2);
    choose(*frame, writeFile(QStringLiteral("key.pub"), sample(20000)));
    frame->btnDLFont->click();
    ASSERT_TRUE(waitFor([&] { return blocksReceived() >= 1; }));
    frame.reset();
    EXPECT_EQ(PortIsOpen.load(), 0);
    EXPECT_FALSE(DownTransferRunning());
}

TEST_F(KeyFrameSim, ASecondTransferIsRefusedWhileAnotherRuns)
{
    // The test holds the only claim itself, as another transfer would, and keeps it until the end
    // of the scope.
    auto claim = DownTransferClaim::tryClaim("other");
    ASSERT_TRUE(claim.has_value());
    TfrmDownPaperRollKey window;
    window.SetDownloadKind(2);
    TfraDownPaperRollKey& frame = *window.Frame();
    choose(frame, writeFile(QStringLiteral("key.pub"), sample(300)));
    frame.btnDLFont->click();
    EXPECT_FALSE(frame.TransferRunning());
    // An empty log shows that the claim is checked before the printer is asked anything, even its
    // capacity.
    EXPECT_TRUE(commandLines().isEmpty());
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].text, text("Lang_Word_Waiting"));
}

// ---- The font window ----

class FontFrameSim : public KeyFrameSim
{
};

TEST_F(FontFrameSim, ChoosingAFontShowsTheMemoryFirst)
{
    TfrmDownFonts window;
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Fonts"));
    TfraDownFonts& frame = *window.Frame();
    EXPECT_EQ(frame.lblSelectFont->text(), text("lblSelectFont")) << "the file is a font, not a key";
    // A reply that is not a number makes the capacity unreadable, and the chosen path must then
    // not be taken over.
    sim->setWord("remain_capacity", "none");
    choose(frame, writeFile(QStringLiteral("a.ttf"), sample(10)));
    EXPECT_TRUE(frame.txtFilePath_F->text().isEmpty()); // the capacity could not be read
    sim->setWord("remain_capacity", "1000");
    // Drops whatever the failed first choice recorded, so the check below covers only the second
    // one.
    boxes.clear();
    choose(frame, writeFile(QStringLiteral("a.ttf"), sample(10)));
    EXPECT_FALSE(frame.txtFilePath_F->text().isEmpty());
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

TEST_F(FontFrameSim, ListsDeletesAndPrintsTheTestLabel)
{
    // The prefix of a stored name tells its storage. R_one.ttf must be listed under the first
    // storage, and E_two.ttf must appear as two.ttf.
    sim->withStore([](sim::ModelStore& s) { sim::setStoredNames(s, "fonts", {"R_one.ttf", "E_two.ttf"}); });
    TfrmDownFonts window;
    TfraDownFonts& frame = *window.Frame();
    frame.btnGetAllFont->click();
    ASSERT_EQ(frame.lvFonts->topLevelItemCount(), 2);
    EXPECT_EQ(frame.lvFonts->topLevelItem(0)->text(0), text("cmbLakeBoart1"));
    EXPECT_EQ(frame.lvFonts->topLevelItem(1)->text(1), QStringLiteral("two.ttf"));
    EXPECT_EQ(PortIsOpen.load(), 0);
    // The test label needs a font, so its button stays off until a row is selected.
    EXPECT_FALSE(frame.btnTestFont->isEnabled());

    frame.lvFonts->setCurrentItem(frame.lvFonts->topLevelItem(1));
    EXPECT_TRUE(frame.btnTestFont->isEnabled());
    frame.rtTestText->setPlainText(QStringLiteral("Hello"));
    // Remembers where the log ends, so that only the units sent for the label are looked at.
    const qsizetype before = sim->log().size();
    frame.btnTestFont->click();
    ASSERT_TRUE(sim->waitForLog(before + 1, 4000));
    QByteArray label;
    // The label may arrive in more than one unit, so the pieces are joined before the search.
    for (const sim::LoggedUnit& u : sim->log().mid(before))
        label += u.unit.raw;
    // The label has to name the font as the printer stores it, E_two.ttf, not as the list shows
    // it. In ZPL, ^CI28 selects UTF-8 for the text.
    EXPECT_TRUE(label.contains("^CI28\r\n^A@N,50,50,E_two.ttf\r\n^FO100,100\r\n^FDHello^FS\r\n"))
        << label.toStdString();

    // Nothing selected: delete does nothing at all.
    frame.lvFonts->setCurrentItem(nullptr);
    sim->clearLog();
    frame.btnDeleteCurFont->click();
    EXPECT_TRUE(commandLines().isEmpty());

    frame.lvFonts->setCurrentItem(frame.lvFonts->topLevelItem(0));
    frame.btnDeleteCurFont->click();
    // The delete command needs the prefix back, although the selected row shows only one.ttf.
    EXPECT_TRUE(commandLines().contains("do delete fonts R_one.ttf"));
    ASSERT_EQ(frame.lvFonts->topLevelItemCount(), 1);
    EXPECT_EQ(frame.lvFonts->topLevelItem(0)->text(1), QStringLiteral("two.ttf"));

    // The simulator now refuses to delete the remaining font, so deleting all must keep it in the
    // list and name it in a single box.
    sim->withStore([](sim::ModelStore& s) { s.storedFiles().refuseDelete = {"E_two.ttf"}; });
    boxes.clear();
    frame.btnDeleteAllFont->click();
    EXPECT_EQ(frame.lvFonts->topLevelItemCount(), 1);
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].text, FontDeleteFailText(QStringLiteral("two.ttf")));
    // The port must be closed after a refused delete too, not only after a successful one.
    EXPECT_EQ(PortIsOpen.load(), 0);
}

// Reuses the helpers with a model whose font window offers a single storage.
class FontFrameRe1Sim : public KeyFrameSim
{
protected:
    QString model() const override { return QStringLiteral("qM3A"); }
};

TEST_F(FontFrameRe1Sim, OnlyTheSecondStorageIsOfferedAndFontsGetE)
{
    TfrmDownFonts window;
    TfraDownFonts& frame = *window.Frame();
    // With one entry, index 0 now means the second storage, whereas in the two-entry list it means
    // the first.
    ASSERT_EQ(frame.cmbFontID->count(), 1);
    EXPECT_EQ(frame.cmbFontID->currentText(), text("cmbLakeBoart2"));
    choose(frame, writeFile(QStringLiteral("b.prtf"), sample(100)));
    ASSERT_TRUE(downloadToEnd(frame));
    // The prefix must follow the storage and not the position in the list: index 0 gives R_ in the
    // two-entry list but has to give E_ here.
    EXPECT_TRUE(commandLines().contains("do download fonts E_b.prtf"));
    EXPECT_TRUE(idle(frame));
}

} // namespace
