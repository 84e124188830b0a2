// Files and fonts pages of the main window against the printer simulator: downloads, cancel, stored lists.
#include "main_window_fixture.h"

#include "printer_sim.h"
#include "sim_stored_files.h"
#include "sim_transfer.h"

#include "core/mdlConstLangVar.h"
#include "core/text_provider.h"
#include "mainwindow/mdlMainTexts.h"
#include "printer/PrinterCMD.h"
#include "printer/mdlPrinterLib_ESC.h"
#include "transfer/transfer_state.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <memory>

namespace
{

// File bytes that hold a command prefix, so a printer that looked for commands inside data would notice.
QByteArray sampleFile(int size)
{
    QByteArray file;
    for (int i = 0; file.size() < size; ++i) {
        file.append(static_cast<char>(i * 37 + 11));
        if (i % 97 == 0)
            file.append("\x1b\x1c& V1 getval \"dpi\"\r\n");
    }
    file.truncate(size);
    return file;
}

class FilesPageSim : public MainWindowTest
{
protected:
    void TearDown() override
    {
        if (window != nullptr)
            ClosePortQuiet();
        if (printer)
            printer->stop();
        MainWindowTest::TearDown();
        ResetDownTransferState();
    }

    // The window started without a printer, then pointed at a simulated qM5C of the generation.
    void startWith(int generation)
    {
        start();
        ASSERT_NE(window, nullptr);
        if (window->StartUpTimer)
            window->StartUpTimer->stop(); // no deferred connection in the middle of a test
        printer = std::make_unique<sim::PrinterSimulator>(QStringLiteral("qM5C"), generation);
        ASSERT_TRUE(printer->start(0));
        ClosePortQuiet();
        PortSetting = printer->portString();
        ZumoVar->SetCurPrtName(QStringLiteral("qM5C"));
        ProtocolGeneration = generation;
        if (generation == 1)
            printer->setWord("pack_length", QByteArray("\x00\x04\x00\x00", 4)); // 1024 bytes per packet
        boxes.clear();
    }

    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = data + QLatin1Char('/') + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        return path;
    }

    // Runs the window's timer until the download's button shows the start caption again.
    bool waitDownloadEnd(QAbstractButton* button, int timeoutMs = 20000)
    {
        QElapsedTimer t;
        t.start();
        while (button->text() != MainTexts.DownloadBtnText || DownTransferRunning()) {
            if (t.elapsed() > timeoutMs)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        return true;
    }

    QList<sim::ReceivedFile> received()
    {
        QList<sim::ReceivedFile> out;
        printer->withTransfers([&](sim::TransferReceiver& r) { out = r.files(); });
        return out;
    }

    int binaryUnits() const
    {
        int n = 0;
        for (const sim::LoggedUnit& u : printer->log())
            n += u.unit.kind == sim::UnitKind::Binary ? 1 : 0;
        return n;
    }

    QList<QByteArray> doCommands() const
    {
        QList<QByteArray> out;
        for (const sim::LoggedUnit& u : printer->commands()) {
            if (u.unit.verb == "do")
                out.append(u.unit.raw);
        }
        return out;
    }

    void setList(const QByteArray& type, const QList<QByteArray>& names)
    {
        printer->withStore([&](sim::ModelStore& s) { sim::setStoredNames(s, type, names); });
    }
    QList<QByteArray> storedList(const QByteArray& type)
    {
        QList<QByteArray> out;
        printer->withStore([&](sim::ModelStore& s) { out = sim::storedNames(s, type); });
        return out;
    }

    static QStringList rows(QListWidget* list)
    {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text();
        return out;
    }

    bool hasBox(core::BoxKind kind, const QString& text) const
    {
        for (const auto& b : boxes.boxes()) {
            if (b.kind == kind && b.text == text)
                return true;
        }
        return false;
    }

    std::unique_ptr<sim::PrinterSimulator> printer;
};

class FilesPageDownload : public FilesPageSim, public ::testing::WithParamInterface<int>
{
};

// A font goes to the printer whole through the fonts page, in blocks (V10) or packets (V20); the button
// shows the stop caption while it runs and the start caption after, and the success box is shown.
TEST_P(FilesPageDownload, FontReachesThePrinterByteForByte)
{
    const int generation = GetParam();
    startWith(generation);
    const QByteArray bytes = sampleFile(5000);
    ctl<QLineEdit>("txtFilePath_F")->setText(writeFile(QStringLiteral("MyFont.ttf"), bytes));
    auto* button = ctl<QPushButton>("btnDLFont");

    button->click();
    EXPECT_EQ(button->text(), MainTexts.DownloadCancelBtnText);
    EXPECT_TRUE(DownTransferRunning());
    EXPECT_GE(ctl<QProgressBar>("proDLFont")->maximum(), 1);
    EXPECT_FALSE(ctl("btnT_Config")->isEnabled()) << "the tool bar is locked while the transfer runs";
    EXPECT_TRUE(button->isEnabled()) << "the stop button stays usable";
    ASSERT_TRUE(waitDownloadEnd(button));
    ASSERT_TRUE(printer->waitIdle(4000));

    const QList<sim::ReceivedFile> files = received();
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(files[0].data, bytes);
    EXPECT_EQ(files[0].state, sim::ReceivedFile::State::Complete);
    EXPECT_EQ(files[0].type, QByteArray("fonts"));
    EXPECT_TRUE(hasBox(core::BoxKind::Info, MainTexts.DownloadSuccessText));
    EXPECT_TRUE(ctl("btnT_Config")->isEnabled()) << "the tool bar is unlocked after the transfer";
    EXPECT_FALSE(ctl("proDLFont")->isVisible());
}

// A template through the files page with the command set chosen.
TEST_P(FilesPageDownload, TemplateReachesThePrinterByteForByte)
{
    const int generation = GetParam();
    startWith(generation);
    const QByteArray bytes = sampleFile(2100);
    auto* types = ctl<QComboBox>("cmbFileType");
    types->setCurrentIndex(window->FileTypeTemplateIndex);
    auto* ppl = ctl<QComboBox>("cmbPPL");
    ASSERT_EQ(ppl->currentText(), QStringLiteral("ZPL"));
    ctl<QLineEdit>("txtFilePath")->setText(writeFile(QStringLiteral("form.prn"), bytes));
    auto* button = ctl<QPushButton>("btnDLFile");

    button->click();
    ASSERT_TRUE(waitDownloadEnd(button));
    ASSERT_TRUE(printer->waitIdle(4000));
    const QList<sim::ReceivedFile> files = received();
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(files[0].data, bytes);
    EXPECT_EQ(files[0].type, QByteArray("labels"));
    EXPECT_TRUE(hasBox(core::BoxKind::Info, MainTexts.DownloadSuccessText));
}

INSTANTIATE_TEST_SUITE_P(Generations, FilesPageDownload, ::testing::Values(1, 2),
                         [](const ::testing::TestParamInfo<int>& i) { return i.param == 1 ? "V20" : "V10"; });

// Pressing the button again while it shows the stop caption ends the transfer: nothing more is sent,
// the caption and the shared transfer state are free again, and no success box appears.
TEST_F(FilesPageSim, SecondPressCancelsAndNothingMoreIsSent)
{
    startWith(2);
    ctl<QLineEdit>("txtFilePath_F")->setText(writeFile(QStringLiteral("Big.ttf"), sampleFile(40 * 1024)));
    auto* button = ctl<QPushButton>("btnDLFont");
    auto* timer = window->findChild<QTimer*>(QStringLiteral("timDFU"));
    ASSERT_NE(timer, nullptr);

    button->click();
    ASSERT_TRUE(DownTransferRunning());
    // Two ticks by hand, so the transfer is certainly in the middle.
    timer->stop();
    window->timDFUTimer();
    window->timDFUTimer();
    ASSERT_TRUE(DownTransferRunning());
    button->click();

    EXPECT_FALSE(DownTransferRunning());
    EXPECT_FALSE(timer->isActive());
    EXPECT_EQ(button->text(), MainTexts.DownloadBtnText);
    ASSERT_TRUE(printer->waitIdle(4000));
    const int sent = binaryUnits();
    EXPECT_EQ(sent, 2);
    for (int i = 0; i < 50; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
    EXPECT_EQ(binaryUnits(), sent) << "no block after the cancel";
    EXPECT_FALSE(hasBox(core::BoxKind::Info, MainTexts.DownloadSuccessText));
    const QList<sim::ReceivedFile> files = received();
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(files[0].data.size(), 2 * 1024) << "two blocks and not a byte more";
}

// The start asks for the free memory, shows it on both pages and the tool bar, and refuses a file one
// byte larger than it before anything is announced; exactly as large is accepted.
TEST_F(FilesPageSim, FileLargerThanFreeMemoryIsRefusedAndTheSpaceIsShown)
{
    startWith(2);
    printer->setWord("remain_capacity", "4999");
    auto* button = ctl<QPushButton>("btnDLFont");
    ctl<QLineEdit>("txtFilePath_F")->setText(writeFile(QStringLiteral("Big.ttf"), sampleFile(5000)));
    button->click();
    EXPECT_FALSE(DownTransferRunning());
    EXPECT_EQ(button->text(), MainTexts.DownloadBtnText);
    EXPECT_TRUE(hasBox(core::BoxKind::Error, core::langText(QStringLiteral("_E_MRS"))));
    for (const sim::LoggedUnit& u : printer->commands())
        EXPECT_NE(u.unit.words.value(0), QByteArray("download"));
    for (const char* name : {"lblSpace_Font", "lblSpace_File", "lblSpace"}) {
        EXPECT_TRUE(ctl<QLabel>(name)->text().contains(QStringLiteral("4,999"))) << name;
        EXPECT_TRUE(ctl<QLabel>(name)->text().contains(QStringLiteral("1,024"))) << name;
    }

    ASSERT_TRUE(printer->waitIdle(4000));
    ctl<QLineEdit>("txtFilePath_F")->setText(writeFile(QStringLiteral("Fit.ttf"), sampleFile(4999)));
    button->click();
    ASSERT_TRUE(waitDownloadEnd(button));
    ASSERT_TRUE(printer->waitIdle(4000));
    ASSERT_EQ(received().size(), 1);
    EXPECT_EQ(received()[0].data.size(), 4999);
}

// Closing the program in the middle of a transfer stops it: the shared transfer state is free again and
// nothing more is sent.
TEST_F(FilesPageSim, ShutdownDuringATransferStopsIt)
{
    startWith(2);
    ctl<QLineEdit>("txtFilePath_F")->setText(writeFile(QStringLiteral("Big.ttf"), sampleFile(40 * 1024)));
    ctl<QPushButton>("btnDLFont")->click();
    ASSERT_TRUE(DownTransferRunning());
    window->timDFUTimer();
    EXPECT_TRUE(shutDown().isEmpty());
    EXPECT_FALSE(DownTransferRunning());
    ASSERT_TRUE(printer->waitIdle(4000));
    const int sent = binaryUnits();
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
    EXPECT_EQ(binaryUnits(), sent);
    EXPECT_LT(sent, 40);
}

// A press on the other page's button while a transfer runs does not touch it.
TEST_F(FilesPageSim, OtherPageCannotStartWhileATransferRuns)
{
    startWith(2);
    ctl<QLineEdit>("txtFilePath_F")->setText(writeFile(QStringLiteral("Big.ttf"), sampleFile(8 * 1024)));
    ctl<QLineEdit>("txtFilePath")->setText(writeFile(QStringLiteral("logo.png"), sampleFile(100)));
    auto* fontButton = ctl<QPushButton>("btnDLFont");
    fontButton->click();
    ASSERT_TRUE(DownTransferRunning());
    window->btnDLFileClick(ctl<QPushButton>("btnDLFile"));
    EXPECT_TRUE(DownTransferRunning()) << "the running transfer goes on";
    EXPECT_EQ(ctl<QPushButton>("btnDLFile")->text(), MainTexts.DownloadBtnText);
    ASSERT_TRUE(waitDownloadEnd(fontButton));
    ASSERT_TRUE(printer->waitIdle(4000));
    ASSERT_EQ(received().size(), 1);
    EXPECT_EQ(received()[0].data.size(), 8 * 1024);
}

// The pictures list shows the printer's names; deleting the selected one sends its delete and the list
// then shows what the printer still holds.
TEST_F(FilesPageSim, PictureListShowsStoredNamesAndRefreshesAfterADelete)
{
    startWith(2);
    setList("bitmaps", {"logo.bmp", "arrow.bmp", "sign.bmp"});
    auto* list = ctl<QListWidget>("lsbImage");
    ctl<QPushButton>("btnGetAllImage")->click();
    EXPECT_EQ(rows(list), (QStringList{"logo.bmp", "arrow.bmp", "sign.bmp"}));

    printer->clearLog();
    list->setCurrentRow(1);
    ctl<QPushButton>("btnDelCurImage")->click();
    ASSERT_TRUE(printer->waitIdle(4000));
    EXPECT_EQ(doCommands(), QList<QByteArray>{QByteArray("\x1b\x1c& V1 do \"delete\" \"bitmaps\" \"arrow.bmp\"\r\n")});
    EXPECT_EQ(rows(list), (QStringList{"logo.bmp", "sign.bmp"}));
    EXPECT_EQ(storedList("bitmaps"), (QList<QByteArray>{"logo.bmp", "sign.bmp"}));
    ctl<QPushButton>("btnGetAllImage")->click();
    EXPECT_EQ(rows(list), (QStringList{"logo.bmp", "sign.bmp"}));
}

// A template reply of a V10 printer lists names without their command-set part; delete carries the name
// as reported.
TEST_F(FilesPageSim, TemplateListShowsDisplayNamesAndDeletesByTheReportedName)
{
    startWith(2);
    setList("labels", {"a.zpl.prn", "b.zpl.prn"});
    auto* list = ctl<QListWidget>("lsbTemplate");
    ctl<QPushButton>("btnGetAllTmp")->click();
    EXPECT_EQ(rows(list), (QStringList{"a.prn", "b.prn"}));
    printer->clearLog();
    list->setCurrentRow(1);
    ctl<QPushButton>("btnDelCurTmp")->click();
    ASSERT_TRUE(printer->waitIdle(4000));
    EXPECT_EQ(doCommands(), QList<QByteArray>{QByteArray("\x1b\x1c& V1 do \"delete\" \"labels\" \"b.zpl.prn\"\r\n")});
    EXPECT_EQ(rows(list), QStringList{"a.prn"});
    EXPECT_TRUE(ctl("btnDelCurTmp")->isEnabled());
}

// Names a command cannot carry are listed, but printing or deleting them is refused with a message and
// nothing is sent; no selection gives the "select a picture" box.
TEST_F(FilesPageSim, UnsendableNamesAreListedButRefused)
{
    startWith(2);
    setList("bitmaps", {"ok.bmp", "semi;c.bmp"});
    auto* list = ctl<QListWidget>("lsbImage");
    ctl<QPushButton>("btnGetAllImage")->click();
    ASSERT_EQ(rows(list), (QStringList{"ok.bmp", "semi;c.bmp"}));
    ASSERT_TRUE(printer->waitIdle(4000));
    printer->clearLog();
    boxes.clear();

    list->setCurrentRow(1);
    for (const char* name : {"btnPrintImage", "btnDelCurImage"})
        ctl<QPushButton>(name)->click();
    EXPECT_TRUE(doCommands().isEmpty());
    ASSERT_EQ(boxes.boxes().size(), 2);
    EXPECT_EQ(boxes.boxes()[0].text, StoredNameRefusedText(QStringLiteral("semi;c.bmp")));
    EXPECT_EQ(rows(list), (QStringList{"ok.bmp", "semi;c.bmp"}));

    boxes.clear();
    list->setCurrentRow(-1);
    list->clearSelection();
    ctl<QPushButton>("btnPrintImage")->click();
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].text, MainTexts.MsgSIText);
}

// Fonts of a V10 printer: storage by prefix, the name without it; deleting the selected one asks first
// and sends the prefixed name.
TEST_F(FilesPageSim, FontListShowsStoragesAndDeleteSendsThePrefixedName)
{
    startWith(2);
    setList("fonts", {"R_ARIAL.TTF", "E_SONG.TTF"});
    auto* view = ctl<QTreeWidget>("lvFonts");
    ctl<QPushButton>("btnGetAllFont")->click();
    ASSERT_EQ(view->topLevelItemCount(), 2);
    EXPECT_EQ(view->topLevelItem(0)->text(0), window->KeptTexts.value(QStringLiteral("cmbLakeBoart1")));
    EXPECT_EQ(view->topLevelItem(0)->text(1), QStringLiteral("ARIAL.TTF"));
    EXPECT_EQ(view->topLevelItem(1)->text(0), window->KeptTexts.value(QStringLiteral("cmbLakeBoart2")));
    EXPECT_EQ(view->topLevelItem(1)->text(1), QStringLiteral("SONG.TTF"));
    EXPECT_FALSE(ctl("btnTestFont")->isEnabled());

    // Refused question: nothing is sent. (The list leaves the port open for the space query.)
    ClosePortQuiet();
    ASSERT_TRUE(printer->waitIdle(4000));
    printer->clearLog();
    view->setCurrentItem(view->topLevelItem(0));
    EXPECT_TRUE(ctl("btnTestFont")->isEnabled());
    boxes.answer = false;
    ctl<QPushButton>("btnDeleteCurFont")->click();
    EXPECT_TRUE(doCommands().isEmpty());
    EXPECT_EQ(view->topLevelItemCount(), 2);

    boxes.answer = true;
    ctl<QPushButton>("btnDeleteCurFont")->click();
    ASSERT_TRUE(printer->waitIdle(4000));
    EXPECT_EQ(doCommands(), QList<QByteArray>{QByteArray("\x1b\x1c& V1 do \"delete\" \"fonts\" \"R_ARIAL.TTF\"\r\n")});
    ASSERT_EQ(view->topLevelItemCount(), 1);
    EXPECT_EQ(view->topLevelItem(0)->text(1), QStringLiteral("SONG.TTF"));
    EXPECT_EQ(storedList("fonts"), QList<QByteArray>{"E_SONG.TTF"});
}

// Delete selected with no row selected says so and sends nothing.
TEST_F(FilesPageSim, FontDeleteWithoutSelectionShowsTheHint)
{
    startWith(2);
    ctl<QPushButton>("btnDeleteCurFont")->click();
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].text, ConstLangV->msgSF);
    EXPECT_TRUE(doCommands().isEmpty());
}

} // namespace
