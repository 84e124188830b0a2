// Files and fonts pages of the main window against the printer simulator: downloads, cancel, stored lists.
#include "window_sim_fixture.h"

#include "printer_sim.h"
#include "sim_stored_files.h"
#include "sim_transfer.h"

#include "core/mdlConstLangVar.h"
#include "core/text_provider.h"
#include "mainwindow/file_choice.h"
#include "mainwindow/mdlMainTexts.h"
#include "platform/ansi_codec.h"
#include "printer/PrinterCMD.h"
#include "printer/PrinterNumKey_CMD_Key.h"
#include "printer/mdlPrinterLib_ESC.h"
#include "printer/mdlZumoFuncFTN.h"
#include "transfer/transfer_state.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QtEndian>

#include <memory>
#include <string>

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

sim::Faults silentFaults()
{
    sim::Faults f;
    f.silent = true;
    return f;
}

class FilesPageSim : public WindowSimTest
{
protected:
    // The window started without a printer, then pointed at a simulated qM5C of the generation.
    void startWith(int generation)
    {
        ASSERT_NO_FATAL_FAILURE(WindowSimTest::startWith(QStringLiteral("qM5C"), generation));
        if (generation == 1)
            printer->setWord("pack_length", QByteArray("\x00\x04\x00\x00", 4)); // 1024 bytes per packet
    }

    // The model the window's rules and feature checks answer for, as a model application leaves it.
    static void useModel(const QString& model)
    {
        ZumoVar->SetCurPrtName(model);
        SetFtnCurrentModel(model);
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

    // The file the open dialog of the next choice returns ("" = the user cancels).
    void nextChosenFile(const QString& path)
    {
        SetOpenFileChooser([path](QWidget*, const QString&) { return path; });
    }

    // A picture of `width` x 2 pixels, black and white columns, as a PNG file.
    QString writePicture(const QString& name, int width)
    {
        QImage image(width, 2, QImage::Format_RGB32);
        for (int x = 0; x < width; ++x) {
            for (int y = 0; y < 2; ++y)
                image.setPixel(x, y, (x / 3 + y) % 2 == 0 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
        }
        const QString path = data + QLatin1Char('/') + name;
        EXPECT_TRUE(image.save(path, "PNG"));
        return path;
    }

    // The printer's resolution as the printer of the generation reports it.
    void setPrinterDpi(int generation, int dpi)
    {
        if (generation == 1) {
            QByteArray value;
            value.append(static_cast<char>(dpi & 0xFF));
            value.append(static_cast<char>((dpi >> 8) & 0xFF));
            printer->setKey(KeyDpi, sim::KeyValue{.kind = sim::ValueKind::Number, .bytes = value});
        } else {
            printer->setWord("dpi", QByteArray::number(dpi));
        }
    }

    // True when the printer received the announcement of a download.
    bool announced() const
    {
        for (const sim::LoggedUnit& u : printer->commands()) {
            const QByteArray first = u.unit.words.value(0);
            if (first == "download" || first == "file_info")
                return true;
        }
        return false;
    }

    // Every byte the printer received outside commands, in order.
    QByteArray rawBytes() const
    {
        QByteArray out;
        for (const sim::LoggedUnit& u : printer->log()) {
            if (u.unit.kind == sim::UnitKind::Raw)
                out += u.unit.raw;
        }
        return out;
    }

    bool sentCommand(const QByteArray& verb, const QByteArray& firstWord) const
    {
        for (const sim::LoggedUnit& u : printer->commands()) {
            if (u.unit.verb == verb && u.unit.words.value(0) == firstWord)
                return true;
        }
        return false;
    }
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


// Pressing the button again while it shows the stop caption ends the transfer: nothing more is sent,
// the caption and the shared transfer state are free again, and no success box appears.
TEST_P(FilesPageDownload, SecondPressCancelsAndNothingMoreIsSent)
{
    startWith(GetParam());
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
    EXPECT_EQ(files[0].data.size(), 2 * 1024) << "two units and not a byte more";
    if (GetParam() == 1) {
        EXPECT_EQ(files[0].state, sim::ReceivedFile::State::Abandoned) << "shorter than announced";
    }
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
    EXPECT_TRUE(hasBox(core::BoxKind::Error, QStringLiteral("Big.ttf: ") + core::langText(QStringLiteral("_E_MRS"))));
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

// Choosing a font row while a download runs does not unlock the test print, and a test print asked for then
// sends nothing between the download's blocks.
TEST_F(FilesPageSim, FontRowsCannotStartATestPrintWhileATransferRuns)
{
    startWith(2);
    setList("fonts", {"E_ARIAL.TTF"});
    auto* view = ctl<QTreeWidget>("lvFonts");
    ctl<QPushButton>("btnGetAllFont")->click();
    ClosePortQuiet(); // the list leaves the port open for the space query
    ASSERT_EQ(view->topLevelItemCount(), 1);
    ctl<QTextEdit>("rtTestText")->setPlainText(QStringLiteral("ABC"));
    ASSERT_TRUE(printer->waitIdle(4000));
    printer->clearLog();

    ctl<QLineEdit>("txtFilePath_F")->setText(writeFile(QStringLiteral("Big.ttf"), sampleFile(8 * 1024)));
    auto* fontButton = ctl<QPushButton>("btnDLFont");
    fontButton->click();
    ASSERT_TRUE(DownTransferRunning());
    view->setCurrentItem(view->topLevelItem(0));
    window->lvFontsClick();
    EXPECT_FALSE(ctl("btnTestFont")->isEnabled());
    window->btnTestFontClick();
    ASSERT_TRUE(waitDownloadEnd(fontButton));
    ASSERT_TRUE(printer->waitIdle(4000));
    ASSERT_EQ(received().size(), 1);
    EXPECT_EQ(received()[0].data.size(), 8 * 1024) << "the download went through whole";
    EXPECT_FALSE(rawBytes().contains("^XA")) << "no label went out";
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

// A download pressed before a file was chosen says what to choose, per file type, and sends nothing.
TEST_F(FilesPageSim, DownloadWithNoFileChosenSaysWhatToChooseAndSendsNothing)
{
    startWith(2);
    const struct {
        const char* button;
        int fileType; // -1: the fonts page
        const char* textKey;
    } cases[] = {{"btnDLFile", window->FileTypeImageIndex, "msgSI"},
                 {"btnDLFile", window->FileTypeTemplateIndex, "msgSM"},
                 {"btnDLFile", window->FileTypeAutoTmpIndex, "msgSM"},
                 {"btnDLFont", -1, "msgSF"}};
    for (const auto& c : cases) {
        boxes.clear();
        printer->clearLog();
        if (c.fileType >= 0) {
            auto* types = ctl<QComboBox>("cmbFileType");
            types->setCurrentIndex(c.fileType);
            if (auto* ppl = ctl<QComboBox>("cmbPPL"); ppl != nullptr && ppl->count() > 0 && ppl->currentIndex() < 0)
                ppl->setCurrentIndex(0);
            ctl<QLineEdit>("txtFilePath")->clear();
        } else {
            ctl<QLineEdit>("txtFilePath_F")->clear();
        }
        ctl<QPushButton>(c.button)->click();
        ASSERT_EQ(boxes.boxes().size(), 1) << c.textKey;
        EXPECT_EQ(boxes.boxes()[0].text, lang(QStringLiteral("1033"), c.textKey)) << c.textKey;
        EXPECT_TRUE(printer->waitIdle(3000));
        EXPECT_TRUE(printer->commands().isEmpty()) << c.textKey;
    }
    EXPECT_EQ(lang(QStringLiteral("1033"), "msgSI"), QStringLiteral("Please select a picture."));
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

// A picture chosen through the files page is converted, checked against the width the printer's
// resolution allows (1248 dots at 300 dpi, 864 at any other number), and the converted BMP goes to the
// printer byte for byte under its bitmap name; the list of pictures then shows it.
TEST_P(FilesPageDownload, PictureIsCheckedAgainstTheResolutionAndSentAsTheConvertedBmp)
{
    const int generation = GetParam();
    startWith(generation);
    ASSERT_EQ(ctl<QComboBox>("cmbFileType")->currentIndex(), window->FileTypeImageIndex);
    EXPECT_EQ(ConvertBmpFile, exe + QStringLiteral("CBT.bmp")) << "the program folder is writable here";
    auto* button = ctl<QPushButton>("btnDLFile");
    struct Case {
        int dpi;
        int width; // pixels of the picture, scale 1.0
        bool accepted;
    };
    const Case cases[] = {{203, 864, true},  {203, 865, false}, {300, 1248, true},
                          {300, 1249, false}, {250, 865, false}, {250, 864, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.dpi) + " dpi, " + std::to_string(c.width) + " dots");
        setPrinterDpi(generation, c.dpi);
        const QString picture = writePicture(QStringLiteral("sign.png"), c.width);
        nextChosenFile(picture);
        ctl<QPushButton>("Button7")->click();
        ASSERT_EQ(ctl<QLineEdit>("txtFilePath")->text(), picture);
        printer->clearLog();
        printer->withTransfers([](sim::TransferReceiver& r) { r.clear(); });
        boxes.clear();

        button->click();
        if (!c.accepted) {
            EXPECT_FALSE(DownTransferRunning());
            EXPECT_FALSE(announced());
            EXPECT_TRUE(hasBox(core::BoxKind::Error, ErrImageWidthText));
            EXPECT_EQ(button->text(), MainTexts.DownloadBtnText);
            EXPECT_EQ(PortIsOpen.load(), 0);
            ASSERT_TRUE(printer->waitIdle(4000));
            continue;
        }
        ASSERT_TRUE(waitDownloadEnd(button));
        ASSERT_TRUE(printer->waitIdle(4000));
        const QList<sim::ReceivedFile> files = received();
        ASSERT_EQ(files.size(), 1);
        QFile converted(ConvertBmpFile);
        ASSERT_TRUE(converted.open(QIODevice::ReadOnly));
        const QByteArray bmp = converted.readAll();
        ASSERT_GT(bmp.size(), 26);
        EXPECT_EQ(qFromLittleEndian<qint32>(bmp.constData() + 18), c.width) << "the converted width";
        EXPECT_EQ(files[0].data, bmp);
        EXPECT_EQ(files[0].state, sim::ReceivedFile::State::Complete);
        EXPECT_EQ(files[0].type, QByteArray("bitmaps"));
        EXPECT_EQ(files[0].name, QByteArray("sign.bmp"));
        EXPECT_TRUE(hasBox(core::BoxKind::Info, MainTexts.DownloadSuccessText));
        EXPECT_TRUE(rows(ctl<QListWidget>("lsbImage")).contains(QStringLiteral("sign.bmp")))
            << "the pictures are listed again after the download";
    }
}

// A resolution that cannot be read stops the picture before it is announced: a V20 printer whose
// numbered parameter does not answer gives no message at all; a V10 reply that is not a number gives the
// communication message.
TEST_P(FilesPageDownload, UnreadableResolutionStopsThePictureBeforeItIsAnnounced)
{
    const int generation = GetParam();
    startWith(generation);
    if (generation == 1)
        printer->withKeys([](sim::KeyStore& k) { k.setFault(KeyDpi, sim::KeyFault{.silent = true}); });
    else
        printer->setWord("dpi", "high");
    ctl<QLineEdit>("txtFilePath")->setText(writePicture(QStringLiteral("sign.png"), 100));
    auto* button = ctl<QPushButton>("btnDLFile");
    button->click();
    EXPECT_FALSE(DownTransferRunning());
    EXPECT_FALSE(announced());
    EXPECT_EQ(PortIsOpen.load(), 0);
    EXPECT_EQ(button->text(), MainTexts.DownloadBtnText);
    if (generation == 1) {
        EXPECT_TRUE(boxes.boxes().isEmpty());
    } else {
        ASSERT_EQ(boxes.boxes().size(), 1);
        EXPECT_EQ(boxes.boxes()[0].text, QStringLiteral("sign.png: ") + core::langText(QStringLiteral("FormDownloadFont_ErrIO")));
    }
}

// The automatic templates: listed (by piece on V20, the whole reply without its command-set part on V10)
// with the mode read, the mode switched the way the generation needs, the selected one printed by its
// reported name; an empty reply changes nothing, not even the mode shown.
TEST_P(FilesPageDownload, AutomaticTemplatesAreListedSwitchedPrintedAndAnEmptyReplyChangesNothing)
{
    const int generation = GetParam();
    startWith(generation);
    if (generation == 1)
        printer->setKey(KeyAutoformSwitch, sim::KeyValue{.kind = sim::ValueKind::Number, .bytes = QByteArray(1, '\1')});
    const QString onCaption = lang(QStringLiteral("1033"), "btnSwitchAutoform2");
    const QString offCaption = lang(QStringLiteral("1033"), "btnSwitchAutoform1");
    ASSERT_FALSE(onCaption.isEmpty());
    auto* list = ctl<QListWidget>("lsbAutoTmp");
    auto* switchButton = ctl<QPushButton>("btnSwitchAutoform");

    ctl<QPushButton>("btnGetAutoTmp")->click();
    EXPECT_EQ(rows(list), QStringList{"auto.prn"});
    EXPECT_EQ(switchButton->text(), onCaption);

    ASSERT_TRUE(printer->waitIdle(4000));
    printer->clearLog();
    switchButton->click();
    ASSERT_TRUE(printer->waitIdle(4000));
    EXPECT_EQ(switchButton->text(), offCaption);
    if (generation == 1) {
        EXPECT_FALSE(sentCommand("setval", "autoform_switch")) << "V20 takes the numbered parameter";
        const std::optional<sim::KeyValue> value = printer->key(KeyAutoformSwitch);
        ASSERT_TRUE(value.has_value());
        EXPECT_EQ(value->bytes, QByteArray(1, '\0'));
    } else {
        EXPECT_EQ(printer->word("autoform_switch").value_or(QByteArray()), QByteArray("off"));
    }

    printer->clearLog();
    list->setCurrentRow(0);
    ctl<QPushButton>("btnPrintAutoTmp")->click();
    ASSERT_TRUE(printer->waitIdle(4000));
    const QByteArray reported = generation == 1 ? "auto.prn" : "auto.zpl.prn";
    EXPECT_EQ(doCommands(),
              QList<QByteArray>{sim::commandPrefix() + "do \"print\" \"autoform\" \"" + reported + "\"\r\n"});

    setList("autoform", {});
    printer->clearLog();
    ctl<QPushButton>("btnGetAutoTmp")->click();
    ASSERT_TRUE(printer->waitIdle(4000));
    EXPECT_EQ(rows(list), QStringList{"auto.prn"}) << "an empty reply leaves the list as it was";
    EXPECT_EQ(switchButton->text(), offCaption);
    EXPECT_FALSE(sentCommand("getval", "autoform_switch"));
    for (const sim::LoggedUnit& u : printer->commands())
        EXPECT_NE(u.unit.verb, QByteArray("getkey")) << "the mode is not read after an empty reply";
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Generations, FilesPageDownload, ::testing::Values(1, 2),
                         [](const ::testing::TestParamInfo<int>& i) { return i.param == 1 ? "V20" : "V10"; });

// The font test label: the character set chosen on the other-settings page decides "^CI28" with UTF-8
// bytes or "^CI14" with the bytes of the printer code page; nothing chosen is "^CI28" with the code page.
TEST_F(FilesPageSim, FontTestLabelCarriesTheChosenCharacterSet)
{
    startWith(2);
    window->FillCharSetCombo();
    window->SelectModelCharSet();
    auto* charSet = ctl<QComboBox>("cmbCharSet");
    ASSERT_EQ(charSet->count(), 2);
    EXPECT_EQ(ctl<QLabel>("edtlbl_CharSet")->text(), QStringLiteral("Character set:"));
    EXPECT_EQ(charSet->currentText(), ZumoVar->GetCharSetUtf8Caption()) << "qM5C prints UTF-8 by default";
    setList("fonts", {"E_ARIAL.TTF"});
    auto* view = ctl<QTreeWidget>("lvFonts");
    ctl<QPushButton>("btnGetAllFont")->click();
    ClosePortQuiet(); // the list leaves the port open for the space query
    ASSERT_EQ(view->topLevelItemCount(), 1);
    view->setCurrentItem(view->topLevelItem(0));
    ASSERT_TRUE(ctl("btnTestFont")->isEnabled());
    auto* text = ctl<QTextEdit>("rtTestText");
    const platform::AnsiCodec& codec = platform::AnsiCodec::system();

    struct Case {
        const char* what;
        int charSet; // index in cmbCharSet, -1: none chosen
        QString text;
        QByteArray ci;
        bool utf8;
    };
    const QString accented = QStringLiteral("A\u00e9");
    const Case cases[] = {
        {"UTF-8", 1, QStringLiteral("ABC"), "^CI28", true},
        {"double-byte", 0, QStringLiteral("ABC"), "^CI14", false},
        {"nothing chosen", -1, QStringLiteral("ABC"), "^CI28", false},
        {"UTF-8, accented", 1, accented, "^CI28", true},
        {"double-byte, accented", 0, accented, "^CI14", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<QByteArray> ansi = codec.encode(c.text);
        if (!c.utf8 && !ansi)
            continue; // the printer code page of this system cannot hold the sample
        charSet->setCurrentIndex(c.charSet);
        text->setPlainText(c.text);
        ASSERT_TRUE(printer->waitIdle(4000));
        printer->clearLog();
        boxes.clear();
        ctl<QPushButton>("btnTestFont")->click();
        ASSERT_TRUE(printer->waitIdle(4000));
        const QByteArray body = c.utf8 ? c.text.toUtf8() : *ansi;
        const QByteArray expected = "^XA\r\n" + c.ci + "\r\n^A@N,50,50,E_ARIAL.TTF\r\n^FO100,100\r\n^FD" + body +
                                    "^FS\r\n^XZ\r\n";
        EXPECT_EQ(rawBytes(), expected);
        EXPECT_TRUE(boxes.boxes().isEmpty());
        EXPECT_EQ(PortIsOpen.load(), 0) << "the port is closed after the label";
    }
}

// A model with the feature "FTNNo_DownloadFonts_0_PrtTestTxtCi1" starts with the double-byte entry.
TEST_F(FilesPageSim, DoubleByteModelSelectsTheDoubleByteCharacterSet)
{
    QFile product(exe + QStringLiteral("ProductData.ini"));
    ASSERT_TRUE(product.open(QIODevice::ReadOnly));
    QByteArray content = product.readAll();
    product.close();
    ASSERT_TRUE(content.contains("\nFTNNo_DownloadFonts_0_PrtTestTxtCi1="));
    content.replace("\nFTNNo_DownloadFonts_0_PrtTestTxtCi1=", "\nFTNNo_DownloadFonts_0_PrtTestTxtCi1=,qM5C,");
    ASSERT_TRUE(product.open(QIODevice::WriteOnly | QIODevice::Truncate));
    product.write(content);
    product.close();
    startWith(2);
    window->FillCharSetCombo();
    window->SelectModelCharSet();
    EXPECT_EQ(ctl<QComboBox>("cmbCharSet")->currentText(), ZumoVar->GetCharSetDoubleByteCaption());
    // The language application refills the list and keeps the choice.
    window->FillCharSetCombo();
    EXPECT_EQ(ctl<QComboBox>("cmbCharSet")->currentText(), ZumoVar->GetCharSetDoubleByteCaption());
}

// The test text takes at most 255 characters, whether typed or set.
TEST_F(FilesPageSim, TestTextIsLimitedTo255Characters)
{
    startWith(2);
    auto* text = ctl<QTextEdit>("rtTestText");
    text->setPlainText(QString(300, QLatin1Char('x')));
    EXPECT_EQ(text->toPlainText().size(), 255);
    text->moveCursor(QTextCursor::Start);
    text->insertPlainText(QStringLiteral("ABC"));
    EXPECT_EQ(text->toPlainText().size(), 255);
    EXPECT_TRUE(text->toPlainText().startsWith(QStringLiteral("xxx"))) << "what does not fit is refused";
}

// An empty list reply (the end of a text only) clears a list; a printer that does not answer keeps the
// rows last listed and says the list could not be read.
TEST_F(FilesPageSim, EmptyReplyClearsAListAndASilentPrinterKeepsIt)
{
    startWith(2);
    struct Case {
        const char* button;
        const char* list;
        QByteArray type;
        QList<QByteArray> names;
        QStringList shown;
    };
    const Case cases[] = {
        {"btnGetAllImage", "lsbImage", "bitmaps", {"a.bmp", "b.bmp"}, {"a.bmp", "b.bmp"}},
        {"btnGetAllTmp", "lsbTemplate", "labels", {"a.zpl.prn", "b.zpl.prn"}, {"a.prn", "b.prn"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        auto* list = ctl<QListWidget>(c.list);
        auto* button = ctl<QPushButton>(c.button);
        setList(c.type, c.names);
        button->click();
        ASSERT_EQ(rows(list), c.shown);
        boxes.clear();
        printer->setFaults(silentFaults());
        button->click();
        printer->setFaults(sim::Faults{});
        EXPECT_EQ(rows(list), c.shown) << "a silent printer is no empty list";
        ASSERT_EQ(boxes.boxes().size(), 1);
        EXPECT_EQ(boxes.boxes()[0].text, StoredListReadFailText());
        boxes.clear();
        setList(c.type, {});
        button->click();
        EXPECT_TRUE(rows(list).isEmpty());
        EXPECT_TRUE(boxes.boxes().isEmpty());
    }
    // Fonts the same way.
    auto* view = ctl<QTreeWidget>("lvFonts");
    auto* button = ctl<QPushButton>("btnGetAllFont");
    setList("fonts", {"R_A.TTF", "E_B.TTF"});
    button->click();
    ASSERT_EQ(view->topLevelItemCount(), 2);
    boxes.clear();
    printer->setFaults(silentFaults());
    button->click();
    printer->setFaults(sim::Faults{});
    EXPECT_EQ(view->topLevelItemCount(), 2);
    ASSERT_FALSE(boxes.boxes().isEmpty());
    EXPECT_EQ(boxes.boxes()[0].text, StoredListReadFailText());
    boxes.clear();
    setList("fonts", {});
    button->click();
    EXPECT_EQ(view->topLevelItemCount(), 0);
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

// At start the picture type is selected and applied: the command-set choice is hidden and the scale is
// shown. A DYY model locks the page on templates; the next model frees it again.
TEST_F(FilesPageSim, FileTypeListStartsWithThePictureAppliedAndFollowsTheModel)
{
    startWith(2);
    auto* types = ctl<QComboBox>("cmbFileType");
    EXPECT_EQ(types->currentIndex(), window->FileTypeImageIndex);
    EXPECT_EQ(types->count(), 3);
    EXPECT_TRUE(ctl("cmbPPL")->isHidden());
    EXPECT_TRUE(ctl("lblPPL_File")->isHidden());
    EXPECT_FALSE(ctl("cmbImageTimes")->isHidden());
    choose(types, window->FileTypeTemplateIndex);
    EXPECT_TRUE(ctl("cmbImageTimes")->isHidden());
    EXPECT_TRUE(ctl("lblImageTimes")->isHidden());

    useModel(QStringLiteral("DYY-11VK"));
    window->FillFileTypeList();
    EXPECT_EQ(types->currentIndex(), window->FileTypeTemplateIndex);
    EXPECT_FALSE(types->isEnabled());
    EXPECT_FALSE(ctl("btnGetAllImage")->isEnabled());
    EXPECT_TRUE(ctl("cmbImageTimes")->isHidden());

    useModel(QStringLiteral("qM5C"));
    window->FillFileTypeList();
    EXPECT_EQ(types->currentIndex(), window->FileTypeImageIndex);
    EXPECT_TRUE(types->isEnabled());
    EXPECT_TRUE(ctl("btnGetAllImage")->isEnabled());
    EXPECT_FALSE(ctl("cmbImageTimes")->isHidden());
    EXPECT_TRUE(ctl("cmbPPL")->isHidden());
}

// A change of the command set forgets the listed names with the lists: "delete all" then sends nothing.
TEST_F(FilesPageSim, CommandSetChangeForgetsTheListedNames)
{
    startWith(2);
    setList("labels", {"a.zpl.prn", "b.zpl.prn"});
    ctl<QPushButton>("btnGetAllTmp")->click();
    ASSERT_EQ(rows(ctl<QListWidget>("lsbTemplate")).size(), 2);
    choose(ctl<QComboBox>("cmbPPL"), 1);
    EXPECT_TRUE(rows(ctl<QListWidget>("lsbTemplate")).isEmpty());
    ASSERT_TRUE(printer->waitIdle(4000));
    printer->clearLog();
    ctl<QPushButton>("btnDelAllTmp")->click();
    ASSERT_TRUE(printer->waitIdle(4000));
    EXPECT_TRUE(doCommands().isEmpty());
    EXPECT_EQ(storedList("labels").size(), 2);
}

// The free-space query behind the font file choice: both figures shown and the path taken (the port is
// left open); a used figure that is not a number or a free figure that is not a number is reported with
// its tag and the path is not taken; a silent printer says nothing and takes no path either.
TEST_F(FilesPageSim, FontFileChoiceNeedsTheFreeSpaceAndReportsRepliesThatAreNotNumbers)
{
    startWith(2);
    const QString font = writeFile(QStringLiteral("Song.ttf"), sampleFile(100));
    auto* path = ctl<QLineEdit>("txtFilePath_F");
    const QString breakDown = ConstLangV->Lang_Word_BreakDown;
    struct Case {
        const char* what;
        QByteArray used;
        QByteArray free;
        bool silent;
        const char* boxEnd; // nullptr: no box
        bool taken;
    };
    const Case cases[] = {
        {"used not a number", "lots", "5000", false, " (ERRNO:20200525_181501)", false},
        {"free not a number", "1024", "plenty", false, "'plenty' is not a valid integer value (ERRNO:20200525_175901)",
         false},
        {"silent printer", "1024", "5000", true, nullptr, false},
        {"both numbers", "1024", "5000", false, nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClosePortQuiet();
        ASSERT_TRUE(printer->waitIdle(4000));
        path->clear();
        boxes.clear();
        printer->setWord("use_capacity", c.used);
        printer->setWord("remain_capacity", c.free);
        sim::Faults faults;
        faults.silent = c.silent;
        printer->setFaults(faults);
        nextChosenFile(font);
        ctl<QPushButton>("Button2")->click();
        printer->setFaults(sim::Faults{});
        EXPECT_EQ(path->text(), c.taken ? font : QString());
        if (c.boxEnd == nullptr) {
            EXPECT_TRUE(boxes.boxes().isEmpty());
        } else {
            ASSERT_EQ(boxes.boxes().size(), 1);
            EXPECT_EQ(boxes.boxes()[0].kind, core::BoxKind::Info);
            EXPECT_TRUE(boxes.boxes()[0].text.startsWith(breakDown + u' ')) << boxes.boxes()[0].text.toStdString();
            EXPECT_TRUE(boxes.boxes()[0].text.endsWith(QLatin1String(c.boxEnd))) << boxes.boxes()[0].text.toStdString();
        }
        if (!c.taken && std::string(c.what) != "used not a number") {
            EXPECT_EQ(std::int64_t(window->FreeCapacity), -1) << "a failed query leaves the free memory unknown";
        }
    }
    EXPECT_NE(PortIsOpen.load(), 0) << "the query leaves the port open";
    EXPECT_EQ(std::int64_t(window->FreeCapacity), 5000);
    EXPECT_TRUE(ctl<QLabel>("lblSpace_Font")->text().contains(QStringLiteral("5,000")));
}

// Fonts go to the second storage unless the user chooses the first; a model whose printer has only the
// second storage offers only that one.
TEST_F(FilesPageSim, FontStorageDefaultsToTheSecondAndFollowsTheModel)
{
    startWith(2);
    auto* storage = ctl<QComboBox>("cmbFontID");
    window->FillFontStorageCombo();
    ASSERT_EQ(storage->count(), 2);
    EXPECT_EQ(storage->currentText(), window->StorageCaption2());
    storage->setCurrentIndex(0);
    ctl<QToolButton>("btnT_Fonts")->click();
    EXPECT_EQ(storage->currentText(), window->StorageCaption2()) << "showing the page selects the second storage";

    storage->setCurrentIndex(0);
    ctl<QLineEdit>("txtFilePath_F")->setText(writeFile(QStringLiteral("MyFont.ttf"), sampleFile(300)));
    auto* button = ctl<QPushButton>("btnDLFont");
    button->click();
    ASSERT_TRUE(waitDownloadEnd(button));
    ASSERT_TRUE(printer->waitIdle(4000));
    ASSERT_EQ(received().size(), 1);
    EXPECT_EQ(received()[0].name, QByteArray("R_MyFont.ttf"));

    useModel(QStringLiteral("qM3A"));
    window->FillFontStorageCombo();
    ASSERT_EQ(storage->count(), 1);
    EXPECT_EQ(storage->currentText(), window->StorageCaption2());
}

// Without a writable program folder the converted picture goes to the user's data folder.
TEST_F(FilesPageSim, ConvertedPictureGoesToTheDataFolderWhenTheProgramFolderIsReadOnly)
{
    QFile::setPermissions(exe, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    if (QFileInfo(exe).isWritable()) {
        QFile::setPermissions(exe, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        GTEST_SKIP() << "running with rights that ignore folder permissions";
    }
    start();
    QFile::setPermissions(exe, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(ConvertBmpFile, data + QStringLiteral("/CBT.bmp"));
}

} // namespace
