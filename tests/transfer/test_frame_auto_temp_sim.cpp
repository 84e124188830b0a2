// The automatic-template frame offscreen against simulated generation-2 printers: downloads, names, duplicates, list, print, delete, mode switch, engine faults and cancel.
#include "frame_sim_fixture.h"

#include "bytes_assert.h"
#include "sim_stored_files.h"

#include "transfer/frame_down_auto_temp.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>

namespace
{

using transfer_test::sameBytes;

// A printer with every automatic-template feature.
class AutoTempKbSim : public FrameSimTest
{
protected:
    // The model name is what separates the two fixtures; the tests below show the frame behaving
    // differently for each.
    QString model() const override { return QStringLiteral("KB-W400"); }

    void setList(const QList<QByteArray>& names)
    {
        sim->withStore([&](sim::ModelStore& s) { sim::setStoredNames(s, "autoform", names); });
    }
    // Goes through the same button as a user, so the checks on the name run as well. The path is
    // captured by value because the frame keeps the callback after this call returns.
    static void choose(TfraDownAutoTempFile& frame, const QString& path)
    {
        frame.ChooseFile = [path](QWidget*, const QString&) { return path; };
        frame.Button7->click();
    }
    // True means that the transfer is over, not that it worked: failed downloads return true too.
    // Callers look at the boxes for the outcome.
    bool downloadToEnd(TfraDownAutoTempFile& frame)
    {
        frame.btnDLFile->click();
        return waitFor([&] { return !frame.TransferRunning(); });
    }
    // Checks the frame's own state together with the process-wide transfer flag and port state, so
    // a leak in any of them shows.
    static bool idle(const TfraDownAutoTempFile& frame)
    {
        return frame.btnDLFile->text() == text("FormDownloadFont_btnDownload") && !frame.TransferRunning() &&
               !DownTransferRunning() && PortIsOpen.load() == 0;
    }
    static QStringList listed(const TfraDownAutoTempFile& frame)
    {
        QStringList out;
        for (int i = 0; i < frame.lsbAutoTmp->count(); ++i)
            out << frame.lsbAutoTmp->item(i)->text();
        return out;
    }
};

// A printer with none of them.
class AutoTempPlainSim : public AutoTempKbSim
{
protected:
    // Inherits the helpers and changes nothing but the model.
    QString model() const override { return QStringLiteral("qM5C"); }
};

TEST_F(AutoTempKbSim, TheFrameOnlyHandlesAutomaticTemplates)
{
    TfraDownAutoTempFile frame;
    // The type is preset and the box disabled, so the frame cannot be turned to another kind of
    // file.
    EXPECT_EQ(frame.cmbFileType->currentIndex(), 2);
    EXPECT_FALSE(frame.cmbFileType->isEnabled());
    // isVisibleTo asks whether the widget would show if the frame did, which works here although
    // the frame is never shown.
    EXPECT_FALSE(frame.cmbPPL->isVisibleTo(&frame));
    EXPECT_EQ(frame.cmbPPL->currentText(), QStringLiteral("ZPL"));
    EXPECT_TRUE(frame.btnCloseSwitchAutoform->isVisibleTo(&frame));
    EXPECT_EQ(frame.btnCloseSwitchAutoform->text(), text("btnSwitchAutoform2"));
    EXPECT_EQ(frame.btnSwitchAutoform->text(), text("btnSwitchAutoform1"));
}

TEST_F(AutoTempPlainSim, TheSwitchOffButtonFollowsTheModel)
{
    TfraDownAutoTempFile frame;
    EXPECT_FALSE(frame.btnCloseSwitchAutoform->isVisibleTo(&frame));
}

TEST_F(AutoTempKbSim, ListsEveryPieceAndLeavesTheModeUnread)
{
    setList({"A1.prn", "B2.prn"});
    TfraDownAutoTempFile frame;
    frame.btnGetAutoTmp->click();
    // On this model the reply is split at the comma, one row per name.
    EXPECT_EQ(listed(frame), (QStringList{QStringLiteral("A1.prn"), QStringLiteral("B2.prn")}));
    // The name list behind the widget must match the rows, since other actions depend on both
    // staying in step.
    EXPECT_EQ(frame.AutoTemplateNames, listed(frame));
    EXPECT_FALSE(commandLines().contains("getval autoform_switch"));
    EXPECT_EQ(PortIsOpen.load(), 0);
}

TEST_F(AutoTempPlainSim, ListsTheWholeReplyAsOneEntryAndReadsTheMode)
{
    setList({"A1.zpl.prn", "B2.zpl.prn"});
    sim->setWord("autoform_switch", "on");
    TfraDownAutoTempFile frame;
    frame.btnGetAutoTmp->click();
    // This model does not split the reply. A1.zpl.prn,B2.zpl.prn stays one row, and .zpl
    // disappears only from the name at the end.
    EXPECT_EQ(listed(frame), QStringList{QStringLiteral("A1.zpl.prn,B2.prn")});
    EXPECT_TRUE(commandLines().contains("getval autoform_switch"));
    // The printer answered "on", so the single switch button now offers the opposite action.
    EXPECT_EQ(frame.btnSwitchAutoform->text(), text("btnSwitchAutoform2"));
}

TEST_F(AutoTempKbSim, DownloadKeepsTheNameWaitsForOkAndAddsItWithoutAsking)
{
    setList({"A1.prn"});
    // Exactly three blocks of 1024 bytes, which the block count below confirms.
    const QByteArray data = sample(3072);
    TfraDownAutoTempFile frame;
    choose(frame, writeFile(QStringLiteral("new.prn"), data));
    ASSERT_TRUE(downloadToEnd(frame));
    const QList<QByteArray> lines = commandLines();
    const qsizetype download = lines.indexOf("do download autoform new.prn");
    ASSERT_GE(download, 0);
    EXPECT_EQ(lines.indexOf("getval autoform"), download - 1) << "the names are read just before the download";
    // First and last position are equal, so the names were asked for once. The new row therefore
    // comes from the frame itself and not from the printer.
    EXPECT_EQ(lines.lastIndexOf("getval autoform"), download - 1) << "not asked again after the last block";
    EXPECT_EQ(blocksReceived(), 3);
    // The frame may finish before the simulator has stored the file, so wait before comparing the
    // bytes.
    ASSERT_TRUE(sim->waitIdle(4000));
    EXPECT_TRUE(sameBytes(lastFile().data, data));
    // The added row is in upper case although the command carried new.prn as chosen.
    EXPECT_EQ(listed(frame), (QStringList{QStringLiteral("A1.prn"), QStringLiteral("NEW.PRN")}));
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].text, text("_DownloadSuccess"));
    EXPECT_TRUE(idle(frame));
}

TEST_F(AutoTempKbSim, ANameAlreadyListedInAnyCaseIsRefusedBeforeAnythingIsSent)
{
    setList({"A1.prn"});
    TfraDownAutoTempFile frame;
    // Differs from the stored A1.prn in case alone, so an exact comparison would let it through.
    choose(frame, writeFile(QStringLiteral("a1.PRN"), sample(10)));
    frame.btnDLFile->click();
    // Checked straight after the click: the refusal happens before a transfer is started.
    EXPECT_FALSE(frame.TransferRunning());
    for (const QByteArray& line : commandLines())
        EXPECT_FALSE(line.startsWith("do download")) << line.constData();
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].caption, text("_MSG_Title_Warn"));
    EXPECT_EQ(blocksReceived(), 0);
    // Reading the names needed the port, so it has to be given back on this early exit too.
    EXPECT_EQ(PortIsOpen.load(), 0);
}

TEST_F(AutoTempPlainSim, DownloadStoresTheNameWithTheCommandSetAndRefreshesTheList)
{
    TfraDownAutoTempFile frame;
    choose(frame, writeFile(QStringLiteral("auto.prn"), sample(1000)));
    ASSERT_TRUE(downloadToEnd(frame));
    const QList<QByteArray> lines = commandLines();
    // The printer-side name gets the command set before its extension: auto.prn becomes
    // auto.zpl.prn.
    const qsizetype download = lines.indexOf("do download autoform auto.zpl.prn");
    ASSERT_GE(download, 0);
    // Here the list is read again after the download, unlike on the other model. If it was never
    // read, the index is -1 and the check fails.
    EXPECT_GT(lines.lastIndexOf("getval autoform"), download) << "the list is read again after the download";
    EXPECT_GT(lines.lastIndexOf("getval autoform_switch"), download);
    EXPECT_FALSE(listed(frame).isEmpty());
    EXPECT_TRUE(idle(frame));
}

// The printer keeps 31 characters: the name it would keep is the one measured.
TEST_F(AutoTempPlainSim, TheLengthLimitLooksAtThePrinterSideName)
{
    const QString chosen = QString(27, u'a') + QStringLiteral(".prn"); // 31 characters, 35 on the printer
    TfraDownAutoTempFile frame;
    choose(frame, writeFile(chosen, sample(10)));
    // The name is rejected when it is chosen, and the path field stays empty so that no download
    // can use it.
    EXPECT_TRUE(frame.txtFilePath->text().isEmpty());
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].kind, core::BoxKind::Error);
}

TEST_F(AutoTempKbSim, ALongNameThePrinterKeepsAsItIsPasses)
{
    // The same 31 characters as above, but this model adds nothing to the name, so it sits exactly
    // on the limit and passes.
    const QString chosen = QString(27, u'a') + QStringLiteral(".prn");
    TfraDownAutoTempFile frame;
    choose(frame, writeFile(chosen, sample(10)));
    EXPECT_FALSE(frame.txtFilePath->text().isEmpty());
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

TEST_F(AutoTempKbSim, PrintDeleteAndTheModeSwitchWithConfirmations)
{
    setList({"A1.prn", "B2.prn", "C3.prn"});
    TfraDownAutoTempFile frame;
    frame.btnGetAutoTmp->click();
    ASSERT_EQ(frame.lsbAutoTmp->count(), 3);

    // Nothing selected: a warning, nothing sent.
    sim->clearLog();
    frame.btnPrintAutoTmp->click();
    EXPECT_TRUE(commandLines().isEmpty());
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].text, text("msgSM"));

    // From here until the next selection A1.prn stays current, so printing and switching on both
    // act on it.
    frame.lsbAutoTmp->setCurrentRow(0);
    frame.btnPrintAutoTmp->click();
    EXPECT_TRUE(commandLines().contains("do print autoform A1.prn"));

    // Switching on sends the name, lower-cased, and waits for the printer's "OK".
    boxes.clear();
    frame.btnSwitchAutoform->click();
    // The row reads A1.prn while the command carries a1.prn; print and delete send the name
    // unchanged.
    EXPECT_TRUE(commandLines().contains("setval autoform_switch a1.prn"));
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].text, text("Lang_Word_AutoTempFileOpenSucc"));
    boxes.clear();
    frame.btnCloseSwitchAutoform->click();
    EXPECT_TRUE(commandLines().contains("setval autoform_switch off"));
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].text, text("Lang_Word_AutoTempFileCloseSucc"));

    // A confirmed delete removes the entry and the name; a refused one keeps both.
    frame.lsbAutoTmp->setCurrentRow(1);
    boxes.clear();
    frame.btnDeleteAutoTmp->click();
    EXPECT_TRUE(commandLines().contains("do delete autoform B2.prn"));
    EXPECT_EQ(listed(frame), (QStringList{QStringLiteral("A1.prn"), QStringLiteral("C3.prn")}));
    EXPECT_FALSE(frame.AutoTemplateNames.contains(QStringLiteral("B2.prn")));
    // A delete that works is silent; a box appears only when the printer refuses.
    EXPECT_TRUE(boxes.boxes().isEmpty());

    sim->withStore([](sim::ModelStore& s) { s.storedFiles().refuseDelete = {"C3.prn"}; });
    // With B2.prn gone, row 1 is now C3.prn, the name the simulator was just told to refuse.
    frame.lsbAutoTmp->setCurrentRow(1);
    frame.btnDeleteAutoTmp->click();
    EXPECT_EQ(listed(frame), (QStringList{QStringLiteral("A1.prn"), QStringLiteral("C3.prn")}));
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].text, text("FormDownloadFont_ErrIO"));

    // Delete all: every entry, from the last to the first, whatever the printer answers.
    sim->clearLog();
    frame.btnDelAllTmp->click();
    // Going from the last row to the first keeps the remaining row numbers valid. C3.prn is still
    // refused by the printer, yet its command is sent and its row removed.
    EXPECT_EQ(commandLines(), (QList<QByteArray>{"do delete autoform C3.prn", "do delete autoform A1.prn"}));
    EXPECT_EQ(frame.lsbAutoTmp->count(), 0);
    EXPECT_TRUE(frame.AutoTemplateNames.isEmpty());
    EXPECT_EQ(PortIsOpen.load(), 0);
}

TEST_F(AutoTempPlainSim, EngineFaultsStopTheDownloadCleanly)
{
    // Pairs a fault with the key of the text the user must see. A bad checksum has its own text;
    // the other three share one.
    struct Case {
        sim::TransferFaults faults;
        const char* text;
    };
    const Case cases[] = {
        {{.fault = sim::AckFault::BadSum, .atUnit = 1}, "_Err_CheckSum"},
        {{.fault = sim::AckFault::BadStatus, .atUnit = 0}, "FormDownloadFont_ErrIO"},
        {{.fault = sim::AckFault::NoReply, .atUnit = 1}, "FormDownloadFont_ErrIO"},
        {{.refuseStart = true}, "FormDownloadFont_ErrIO"},
    };
    // 3000 bytes make three blocks, two of 1024 and one of 952, so a fault at unit 1 falls in the
    // middle of the file.
    const QString path = writeFile(QStringLiteral("auto.prn"), sample(3000));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The simulator may still be busy with the previous fault, which would disturb the next
        // case.
        ASSERT_TRUE(sim->waitIdle(4000));
        boxes.clear();
        setTransferFaults(c.faults);
        // A new frame per case keeps captions and state from one failure out of the next.
        TfraDownAutoTempFile frame;
        choose(frame, path);
        ASSERT_TRUE(downloadToEnd(frame));
        ASSERT_EQ(boxes.boxes().size(), 1);
        EXPECT_EQ(boxes.boxes()[0].text, QStringLiteral("auto.prn: ") + text(c.text)) << "the box names the file";
        EXPECT_TRUE(idle(frame));
        // Resets the simulator so that a fault does not carry over.
        setTransferFaults({});
    }
}

// While a transfer runs the other actions are locked and the progress shows; all of it comes back after.
TEST_F(AutoTempKbSim, ActionsAreLockedWhileATransferRuns)
{
    TfraDownAutoTempFile frame;
    QList<bool> changes;
    // Records each change of the running state in order, which the shared check below compares
    // with the button states.
    QObject::connect(&frame, &TfraDownAutoTempFile::transferRunningChanged, [&](bool running) { changes << running; });
    const QList<QWidget*> locked{frame.Button7,        frame.btnGetAutoTmp,    frame.btnPrintAutoTmp,
                                 frame.btnDeleteAutoTmp, frame.btnDelAllTmp, frame.btnSwitchAutoform,
                                 frame.btnCloseSwitchAutoform};
    // About thirty blocks, long enough for the locked state to be observed while the transfer
    // runs.
    choose(frame, writeFile(QStringLiteral("big.prn"), sample(30000)));
    expectActionsLockedWhileRunning({&frame, frame.btnDLFile, frame.Label9, frame.ProgressBar2, locked,
                                     [&] { return frame.TransferRunning(); }, {}},
                                    changes);
    EXPECT_TRUE(idle(frame));
}

// A press during a transfer only stops it: the names are not read on the way.
TEST_F(AutoTempKbSim, CancelReadsNoList)
{
    TfraDownAutoTempFile frame;
    choose(frame, writeFile(QStringLiteral("big.prn"), sample(30000)));
    frame.btnDLFile->click();
    ASSERT_TRUE(frame.TransferRunning());
    // At least one block has arrived, so the second press lands during the transfer and not during
    // the start.
    ASSERT_TRUE(waitFor([&] { return blocksReceived() >= 1; }));
    // The start itself read the names, so only commands logged after this point count against the
    // cancel.
    const qsizetype before = commandLines().size();
    frame.btnDLFile->click();
    // No waiting here: the press has to stop the transfer and free the port before the click
    // returns.
    EXPECT_TRUE(idle(frame));
    EXPECT_TRUE(commandLinesSince(before).isEmpty());
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

TEST_F(AutoTempKbSim, DestroyingTheFrameMidTransferGivesThePortBack)
{
    // Held by pointer so that the frame can be destroyed before the checks.
    auto frame = std::make_unique<TfraDownAutoTempFile>();
    choose(*frame, writeFile(QStringLiteral("big.prn"), sample(30000)));
    frame->btnDLFile->click();
    ASSERT_TRUE(waitFor([&] { return blocksReceived() >= 1; }));
    frame.reset();
    // The frame is gone, so the process-wide state is what shows whether its destructor stopped
    // the transfer and closed the port.
    EXPECT_EQ(PortIsOpen.load(), 0);
    EXPECT_FALSE(DownTransferRunning());
}

} // namespace
