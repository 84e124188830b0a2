// The screen dialog offscreen against a V10 simulator: a whole download, and closing it mid-transfer.
#include "../event_wait.h"
#include "stored_sim_fixture.h"
#include "../private_folders.h"

#include "transfer/form_screen.h"
#include "transfer/transfer_state.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

namespace {

class ScreenForm : public StoredSimTest<2> {
protected:
    void SetUp() override
    {
        // The base comes first because the lines below already use its simulated printer.
        StoredSimTest<2>::SetUp();
        ASSERT_TRUE(folders.valid());
        // A short gap keeps the full download quick. The test that closes mid-transfer raises it
        // again.
        printer.withScreen([](sim::ScreenReceiver& r) { r.faults.reportGapMs = 5; });
        form.emplace();
        form->MsgDLText = QStringLiteral("Download");
        form->MsgCCText = QStringLiteral("Cancel");
        form->DownloadBtnText = QStringLiteral("Download again");
        // Differs from the first caption, so a test can tell a finished download from one that was
        // cancelled.
        form->SpaceInfoFmt = QStringLiteral("free {0}, used {1}");
        form->DownProgressFmt = QStringLiteral("{0}/{1}");
        // Replaces the file dialog. It reads chosen at the moment of the click, so a test can set
        // the path long after this line.
        form->ChooseFile = [this](const QString&) { return chosen; };
    }
    void TearDown() override
    {
        // The form must go while the simulator it talks to still exists.
        form.reset();
        StoredSimTest<2>::TearDown();
    }
    // The file is closed when f leaves scope on return, so the data is on disk before the caller
    // uses the path. A second call overwrites the first file.
    QString writeFile(int size)
    {
        QByteArray data(size, 'x');
        const QString path = folders.root + QStringLiteral("/screen.img");
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
        return path;
    }
    bool waitFor(const std::function<bool()>& done, int ms = 10000)
    {
        return test_events::WaitFor(done, ms);
    }

    PrivateFolders folders;
    QString chosen;
    std::optional<Tfrm_Screen> form;
};

TEST_F(ScreenForm, showsTheSpaceDownloadsWithoutAChosenTypeAsResourcesAndEndsWithoutABox)
{
    form->show();
    EXPECT_TRUE(form->lblSpace->text().startsWith(QLatin1String("free ")));
    // Showing the form is enough to fetch the free space; no button is needed.
    EXPECT_EQ(FreeCapacity.value(), std::optional<std::int64_t>(30000000));
    chosen = writeFile(3000);
    form->btnSF->click();
    ASSERT_TRUE(form->btnDownload->isEnabled());
    // No type is selected, and the download must still go ahead, arriving as lcd_resources.
    EXPECT_EQ(form->cmbDFUType->currentIndex(), -1);
    // Drops earlier boxes so that the check below speaks for the download alone.
    boxes.clear();
    form->btnDownload->click();
    EXPECT_EQ(form->btnDownload->text(), QStringLiteral("Cancel"));
    ASSERT_TRUE(waitFor([&] { return form->btnDownload->text() == QStringLiteral("Download again"); }));
    EXPECT_TRUE(boxes.boxes().isEmpty());
    // Copies the list inside the callback, so the checks work on a snapshot instead of the
    // receiver's own data.
    const QList<sim::ReceivedFile> files = [&] {
        QList<sim::ReceivedFile> out;
        printer.withTransfers([&](sim::TransferReceiver& r) { out = r.files(); });
        return out;
    }();
    ASSERT_FALSE(files.isEmpty());
    EXPECT_EQ(files.last().type, QByteArray("lcd_resources"));
    EXPECT_EQ(files.last().data.size(), 3000);
}

TEST_F(ScreenForm, closingMidTransferStopsItAndClosesThePort)
{
    // Slow replies stretch the 8 KB transfer, so it is still running when the form is closed.
    printer.withScreen([](sim::ScreenReceiver& r) { r.faults.reportGapMs = 400; });
    form->show();
    chosen = writeFile(1024 * 8);
    form->btnSF->click();
    form->btnDownload->click();
    // The session pointer may be null at first, hence the test before it is used. Two finished
    // packets prove that data is flowing.
    ASSERT_TRUE(waitFor([&] { return form->session() != nullptr && form->session()->packetProgress().done >= 2; }));
    // The checks follow without waiting, so closing has to stop the transfer and release the port
    // before it returns.
    form->close();
    EXPECT_FALSE(form->running());
    EXPECT_FALSE(DownTransferRunning());
    EXPECT_FALSE(PortIsOpenNow(EscPrinterHandle.load()));
    EXPECT_EQ(form->btnDownload->text(), QStringLiteral("Download"));
}

TEST_F(ScreenForm, refusesV20Printers)
{
    // Called on the class, so a generation can be turned away before a form is built.
    EXPECT_TRUE(Tfrm_Screen::RefusesGeneration(1));
    EXPECT_FALSE(Tfrm_Screen::RefusesGeneration(2));
}

}  // namespace
