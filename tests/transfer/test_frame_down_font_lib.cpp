// The font-library frame offscreen: a type-1 run against the simulator, a stop click, and a refused command-library run.
#include "../event_wait.h"
#include "../printer/sim_link_fixture.h"
#include "../private_folders.h"

#include "core/cmds_library.h"
#include "printer/PrinterCMD.h"
#include "printer/mdlDevPrt.h"
#include "printer/mdlPrinterLib_ESC.h"
#include "transfer/frame_down_font_lib.h"
#include "transfer/transfer_state.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

namespace {

class FontLibFrame : public SimLinkTest {
protected:
    void SetUp() override
    {
        SimLinkTest::SetUp();
        ASSERT_TRUE(folders.valid());
        MsgTitleError = QStringLiteral("Error");
        PortSetting = sim.portString();
        ASSERT_EQ(EscCreatePrinter(QStringLiteral("qM3A")), 0);
        dev.PortName = PortSetting;
        dev.PortTypeId = 4;
        dev.PrinterCreated = 1;
        frame.emplace();
        frame->CurrentModel = [this] { return model; };
        frame->DevPrt = &dev;
        frame->MsgDLText = QStringLiteral("Download");
        frame->MsgCCText = QStringLiteral("Cancel");
        frame->MsgRPText = QStringLiteral("restart");
        frame->ChooseFile = [this](const QString& filter) {
            lastFilter = filter;
            return chosen;
        };
        frame->InitFrameObjects();
        QObject::connect(&*frame, &TfraDownFontLib::OnDownloadBegin, [this] {
            frame->AddLockedControl(&toolBar, toolBar.isEnabled());
        });
    }
    void TearDown() override
    {
        frame.reset();
        dev.ClosePort(false);
        EscDestroyPrinter();
        SimLinkTest::TearDown();
    }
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
    sim::FontLibReceiver received()
    {
        sim::FontLibReceiver out;
        sim.withFontLib([&](sim::FontLibReceiver& r) { out = r; });
        return out;
    }

    PrivateFolders folders;
    TDevPrt dev;
    QWidget toolBar;
    QString model = QStringLiteral("qM3A");
    QString chosen;
    QString lastFilter;
    std::optional<TfraDownFontLib> frame;
};

TEST_F(FontLibFrame, aRunLocksTheControlsSendsTheLibraryAndRestoresThemOnce)
{
    chosen = writeFile(5000);
    frame->btnSF->click();
    EXPECT_TRUE(lastFilter.startsWith(QLatin1String("prtf file(*.prtf) (*.prtf)")));
    EXPECT_TRUE(frame->btnDownload->isEnabled());
    int ends = 0;
    QObject::connect(&*frame, &TfraDownFontLib::OnDownloadEnd, [&] { ++ends; });
    frame->btnDownload->click();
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
    sim::FontLibFaults slow;
    slow.splitAckAt = 5;
    slow.splitGapMs = 60;
    sim.withFontLib([&](sim::FontLibReceiver& r) { r.faults = slow; });
    chosen = writeFile(4096 * 30);
    frame->btnSF->click();
    frame->btnDownload->click();
    ASSERT_TRUE(waitFor([&] { return received().packetsAccepted >= 2; }));
    frame->btnDownload->click();
    EXPECT_FALSE(frame->Started());
    EXPECT_EQ(frame->btnDownload->text(), QStringLiteral("Download"));
    EXPECT_TRUE(frame->btnSF->isEnabled());
    EXPECT_TRUE(toolBar.isEnabled());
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
    frame.reset();
    EXPECT_FALSE(received().complete);
    EXPECT_FALSE(PortIsOpenNow(EscPrinterHandle.load()));
    EXPECT_FALSE(DownTransferRunning());
}

TEST_F(FontLibFrame, aCommandLibraryModelWithoutTheLibraryIsRefusedWithAMessage)
{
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
    EXPECT_EQ(sim.connectionsAccepted(), 0);
}

TEST_F(FontLibFrame, aModelWithoutFontLibrariesIgnoresTheClick)
{
    model = QStringLiteral("qM5C");
    chosen = writeFile(100);
    frame->btnSF->click();
    frame->btnDownload->click();
    EXPECT_FALSE(frame->Started());
    EXPECT_TRUE(frame->btnSF->isEnabled());
}

}  // namespace
