// End-to-end check of the README's quick start: the simulator command and model read from README.md, then
// every main function of the window against that printer; and a table of models of each generation kind.
#include "../dfu_file.h"
#include "read_write_window_fixture.h"
#include "window_sim_fixture.h"

#include "printer_sim.h"
#include "sim_firmware.h"
#include "sim_models.h"
#include "sim_stored_files.h"
#include "sim_transfer.h"

#include "core/checksums.h"
#include "core/text_provider.h"
#include "mainwindow/file_choice.h"
#include "mainwindow/mdlMainTexts.h"
#include "printer/PrinterCMD.h"
#include "printer/mdlPrinterLib_ESC.h"
#include "transfer/firmware_formats.h"
#include "transfer/transfer_state.h"

#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeWidget>

namespace
{

using read_write_window_test::ReadWriteWindowTest;

// What one example of the README tells the user to run and choose.
struct QuickStart {
    QStringList simulatorArguments;  // after "printer-sim"
    QString model;                   // the model chosen in the window ("**Printer: NAME**")
    QString error;
};

// The `index`-th example of the section "Trying it without a printer": its printer-sim command line (a
// code line, indented by four blanks) and the model it tells the user to choose ("**Printer: NAME**"), both
// counted in the order they appear. 0 is the quick start, 1 the V10 example.
QuickStart readReadmeExample(const QString& readme, int index)
{
    QuickStart out;
    QFile file(readme);
    if (!file.open(QIODevice::ReadOnly)) {
        out.error = QStringLiteral("cannot read ") + readme;
        return out;
    }
    const QString text = QString::fromUtf8(file.readAll());
    const qsizetype at = text.indexOf(QStringLiteral("## Trying it without a printer"));
    if (at < 0) {
        out.error = QStringLiteral("no section \"Trying it without a printer\"");
        return out;
    }
    const qsizetype next = text.indexOf(QStringLiteral("\n## "), at + 1);
    const QString section = text.mid(at, next < 0 ? -1 : next - at);
    QStringList commands;
    const QRegularExpression command(QStringLiteral(R"(^ {4,}\S*printer-sim((?:[ \t]+\S+)*)[ \t]*$)"),
                                     QRegularExpression::MultilineOption);
    for (const QRegularExpressionMatch& m : command.globalMatch(section))
        commands << m.captured(1);
    QStringList models;
    for (const QRegularExpressionMatch& m :
         QRegularExpression(QStringLiteral(R"(\*\*Printer: ([^*]+)\*\*)")).globalMatch(section))
        models << m.captured(1).trimmed();
    if (index >= commands.size() || index >= models.size()) {
        out.error = QStringLiteral("example %1: no printer-sim code line or no **Printer: NAME** for it").arg(index);
        return out;
    }
    out.simulatorArguments = commands[index].split(QRegularExpression(QStringLiteral("[ \t]+")), Qt::SkipEmptyParts);
    out.model = models[index];
    return out;
}

class QuickStartWindow : public WithDataFiles<ReadWriteWindowTest>
{
protected:
    void TearDown() override
    {
        ReleaseWindowLink(window);
        ReadWriteWindowTest::TearDown();
        ResetDownTransferState();
    }

    // A picture of `width` x 8 pixels, black and white stripes, as a PNG file.
    QString writePicture(const QString& name, int width)
    {
        QImage image(width, 8, QImage::Format_RGB32);
        for (int x = 0; x < width; ++x)
            for (int y = 0; y < 8; ++y)
                image.setPixel(x, y, (x / 4 + y) % 2 == 0 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
        const QString path = data + QLatin1Char('/') + name;
        EXPECT_TRUE(image.save(path, "PNG"));
        return path;
    }

    // The user picks the selected model in the printer list once more: the window applies it, detects the
    // generation and connects.
    void applyChosenModel()
    {
        auto* models = ctl<QComboBox>("ComboBox5");
        ASSERT_NO_FATAL_FAILURE(choose(models, models->currentIndex()));
        ASSERT_TRUE(sim->waitIdle(5000));
    }

    void nextChosenFile(const QString& path)
    {
        SetOpenFileChooser([path](QWidget*, const QString&) { return path; });
    }

    void visit(const char* toolButton)
    {
        auto* button = ctl<QToolButton>(toolButton);
        ASSERT_NE(button, nullptr) << toolButton;
        ASSERT_TRUE(button->isVisible()) << toolButton << " is not offered for this model";
        button->click();
    }

    bool waitDownloadEnd(QAbstractButton* button)
    {
        return waitFor([&] { return button->text() == MainTexts.DownloadBtnText && !DownTransferRunning(); });
    }

    QList<sim::ReceivedFile> received()
    {
        QList<sim::ReceivedFile> out;
        sim->withTransfers([&](sim::TransferReceiver& r) { out = r.files(); });
        return out;
    }

    bool hasBox(core::BoxKind kind, const QString& text) const
    {
        for (const auto& b : boxes.boxes())
            if (b.kind == kind && b.text == text)
                return true;
        return false;
    }

    void expectNoErrorBox(const char* step)
    {
        for (const auto& box : boxesOf(core::BoxKind::Error))
            ADD_FAILURE() << step << ": error box " << box.text.toStdString();
    }

    // A picture through the files page; its name is then listed by the printer.
    void downloadPicture(const QString& name)
    {
        ASSERT_NO_FATAL_FAILURE(visit("btnT_Files"));
        auto* types = ctl<QComboBox>("cmbFileType");
        types->setCurrentIndex(window->FileTypeImageIndex);
        const QString picture = writePicture(name + QStringLiteral(".png"), 200);
        nextChosenFile(picture);
        ctl<QPushButton>("Button7")->click();
        ASSERT_EQ(ctl<QLineEdit>("txtFilePath")->text(), picture);
        sim->withTransfers([](sim::TransferReceiver& r) { r.clear(); });
        boxes.clear();
        auto* button = ctl<QPushButton>("btnDLFile");
        button->click();
        ASSERT_TRUE(waitDownloadEnd(button));
        ASSERT_TRUE(sim->waitIdle(4000));
        expectNoErrorBox("picture download");
        const QList<sim::ReceivedFile> files = received();
        ASSERT_EQ(files.size(), 1);
        EXPECT_EQ(files[0].type, QByteArray("bitmaps"));
        EXPECT_EQ(files[0].name, (name + QStringLiteral(".bmp")).toLatin1());
        EXPECT_EQ(files[0].state, sim::ReceivedFile::State::Complete);
        EXPECT_TRUE(hasBox(core::BoxKind::Info, MainTexts.DownloadSuccessText));
    }
};

struct ExampleCase {
    const char* name;
    int index;  // of the README's examples
};
void PrintTo(const ExampleCase& c, std::ostream* os) { *os << c.name; }

class ReadmeExample : public QuickStartWindow, public ::testing::WithParamInterface<ExampleCase>
{
};

TEST_P(ReadmeExample, EveryMainFunctionWorksWithTheReadmesSimulatorAndModel)
{
    const QuickStart q = readReadmeExample(QStringLiteral(PU_SOURCE_DIR "/README.md"), GetParam().index);
    ASSERT_TRUE(q.error.isEmpty()) << q.error.toStdString();
    const sim::SimOptionsResult parsed = sim::parseSimCommandLine(q.simulatorArguments);
    ASSERT_TRUE(parsed.options.has_value()) << "the README's simulator command is refused: "
                                            << parsed.error.toStdString();
    ASSERT_EQ(parsed.options->model, q.model) << "the simulator plays another model than the one chosen";
    const int generation = parsed.options->generation;

    // The README's port 9100 becomes a free loopback port.
    ASSERT_NO_FATAL_FAILURE(connectTo(q.model.toLatin1().constData(), generation));
    ASSERT_NO_FATAL_FAILURE(applyChosenModel());
    EXPECT_EQ(ProtocolGeneration.load(), generation) << "the window detects the generation the simulator plays";
    EXPECT_FALSE(ctl<QLineEdit>("txtVersion")->text().isEmpty()) << "the start-up connection read the firmware";

    // Read all, write all.
    boxes.clear();
    readAll();
    expectNoErrorBox("read all");
    EXPECT_TRUE(ctl("btnSet")->isEnabled());
    const QStringList rows = shown();
    EXPECT_TRUE(rows.contains(QStringLiteral("cmbProtocol=ZPL")) || rows.contains(QStringLiteral("cmbProtocol=TSPL")))
        << rows.join(u',').toStdString();
    boxes.clear();
    window->btnSetClick();
    expectNoErrorBox("write all");
    EXPECT_TRUE(hasBox(core::BoxKind::Info, lang(QStringLiteral("1033"), "msgSSC") + QStringLiteral("\r\n") +
                                                lang(QStringLiteral("1033"), "msgSRP")));

    // A picture.
    ASSERT_NO_FATAL_FAILURE(downloadPicture(QStringLiteral("sign")));

    // A font.
    ASSERT_NO_FATAL_FAILURE(visit("btnT_Fonts"));
    const QByteArray font = sample(6000);
    nextChosenFile(writeFile(QStringLiteral("MyFont.ttf"), font));
    ctl<QPushButton>("Button2")->click();
    ASSERT_FALSE(ctl<QLineEdit>("txtFilePath_F")->text().isEmpty()) << "the font file choice needs the free space";
    sim->withTransfers([](sim::TransferReceiver& r) { r.clear(); });
    boxes.clear();
    auto* fontButton = ctl<QPushButton>("btnDLFont");
    fontButton->click();
    ASSERT_TRUE(waitDownloadEnd(fontButton));
    ASSERT_TRUE(sim->waitIdle(4000));
    expectNoErrorBox("font download");
    QList<sim::ReceivedFile> files = received();
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(files[0].type, QByteArray("fonts"));
    EXPECT_EQ(files[0].data, font);
    // V10 printers keep a font under its storage prefix (the second storage by default).
    const QByteArray fontName = (generation == 2 ? QByteArray("E_") : QByteArray()) + "MyFont.ttf";
    EXPECT_EQ(files[0].name.toLower(), fontName.toLower());
    EXPECT_TRUE(hasBox(core::BoxKind::Info, MainTexts.DownloadSuccessText));

    // The stored-file lists show what was sent.
    boxes.clear();
    ctl<QPushButton>("btnGetAllImage")->click();
    QStringList pictures;
    auto* pictureList = ctl<QListWidget>("lsbImage");
    for (int i = 0; i < pictureList->count(); ++i)
        pictures << pictureList->item(i)->text();
    EXPECT_TRUE(pictures.contains(QStringLiteral("sign.bmp"))) << pictures.join(u',').toStdString();
    ctl<QPushButton>("btnGetAllFont")->click();
    auto* fonts = ctl<QTreeWidget>("lvFonts");
    QStringList fontNames;
    for (int i = 0; i < fonts->topLevelItemCount(); ++i)
        fontNames << fonts->topLevelItem(i)->text(1);
    EXPECT_TRUE(fontNames.contains(QString::fromLatin1(generation == 2 ? files[0].name.mid(2) : files[0].name)))
        << fontNames.join(u',').toStdString();
    ctl<QPushButton>("btnGetAllTmp")->click();
    expectNoErrorBox("stored-file lists");
    ClosePortQuiet();

    // Printer status: a printer without a condition.
    ASSERT_NO_FATAL_FAILURE(visit("btnT_Test"));
    ctl<QPushButton>("btnGetState")->click();
    EXPECT_EQ(ctl<QTextEdit>("REStatus")->toPlainText(), lang(QStringLiteral("1033"), "PState0"));

    // A function test: the configuration page.
    ASSERT_TRUE(sim->waitIdle(4000));
    sim->clearLog();
    boxes.clear();
    auto* config = ctl<QPushButton>("btnConfigPage");
    ASSERT_TRUE(config->isVisible());
    config->click();
    ASSERT_TRUE(sim->waitForCommands(1, 3000));
    bool printed = false;
    for (const sim::LoggedUnit& u : sim->commands())
        printed = printed || (u.unit.verb == "do" && u.unit.words.value(0) == "configguration_page");
    EXPECT_TRUE(printed);
    expectNoErrorBox("function test");

    // A firmware download. The image opens with a DFU head, so that it suits the models that take their
    // firmware by the DFU procedure too; the others take the file as it is.
    ASSERT_NO_FATAL_FAILURE(visit("btnT_DFU"));
    const QByteArray body = sample(64 * 1024 + 7);
    const QByteArray image = DfuFileBytes(body);
    nextChosenFile(writeFile(QStringLiteral("fw.img"), image));
    ctl<QPushButton>("btnSF")->click();
    auto* download = ctl<QPushButton>("btnDownload");
    ASSERT_TRUE(download->isEnabled());
    boxes.clear();
    download->click();
    ASSERT_TRUE(waitFor([&] { return !window->FirmwareTransferRunning(); }, 30000));
    ASSERT_TRUE(sim->waitIdle(5000));
    expectNoErrorBox("firmware download");
    std::optional<sim::ReceivedImage> got;
    sim->withFirmware([&](sim::FirmwareReceiver& r) { got = r.lastImage(); });
    ASSERT_TRUE(got.has_value());
    EXPECT_TRUE(got->dfuHead + got->data == image) << "the printer received another image";
    if (got->procedure == sim::FirmwareProcedure::Dfu) {
        EXPECT_TRUE(ctl<QLabel>("lblProgressInfo")->text().startsWith(core::langText(QStringLiteral("Lang_Word_Download")) +
                                                                     core::langText(QStringLiteral("Lang_Word_Success"))));
    } else {
        EXPECT_TRUE(got->complete);
        bool updated = false;
        for (const auto& b : boxes.boxes())
            updated = updated || (b.kind == core::BoxKind::Info && b.text.startsWith(MainTexts.MsgUSText));
        EXPECT_TRUE(updated) << "the update's success message";
    }
}

INSTANTIATE_TEST_SUITE_P(Readme, ReadmeExample,
                         ::testing::Values(ExampleCase{"quick_start", 0}, ExampleCase{"v10_example", 1}),
                         [](const ::testing::TestParamInfo<ExampleCase>& info) { return std::string(info.param.name); });

// ---- Models of each kind: the generation the window detects, one read and one download ----

struct ModelCase {
    const char* name;
    const char* model;
    const char* edition;  // Option.ini OemCo; nullptr: the shipped edition
    int generation;       // the generation the window must detect for the simulator as it plays the model
};
void PrintTo(const ModelCase& c, std::ostream* os) { *os << c.name; }

class ModelKinds : public QuickStartWindow, public ::testing::WithParamInterface<ModelCase>
{
};

TEST_P(ModelKinds, IsDetectedAsItsGenerationReadsAllTakesAPictureAndReportsStatusAndInformation)
{
    const ModelCase& c = GetParam();
    // The simulator's command line: a model the window asks answers as told, every other one plays its own
    // generation.
    QStringList arguments{QStringLiteral("--model"), QLatin1String(c.model)};
    if (sim::modelGeneration(QLatin1String(c.model)).kind == sim::GenerationKind::EitherWay)
        arguments << QStringLiteral("--generation") << QString::number(c.generation);
    const sim::SimOptionsResult parsed = sim::parseSimCommandLine(arguments);
    ASSERT_TRUE(parsed.options.has_value()) << parsed.error.toStdString();
    if (c.edition != nullptr) {
        ASSERT_NO_FATAL_FAILURE(useEdition(c.edition));
    }
    ASSERT_NO_FATAL_FAILURE(connectTo(c.model, parsed.options->generation));
    ASSERT_NO_FATAL_FAILURE(applyChosenModel());
    EXPECT_EQ(ProtocolGeneration.load(), c.generation);

    boxes.clear();
    readAll();
    expectNoErrorBox("read all");
    EXPECT_TRUE(ctl("btnSet")->isEnabled()) << "the read ended well";
    ASSERT_NO_FATAL_FAILURE(downloadPicture(QStringLiteral("logo")));

    // The status and information branches of the model's generation.
    ClosePortQuiet();
    boxes.clear();
    ctl<QPushButton>("btnGetState")->click();
    EXPECT_EQ(ctl<QTextEdit>("REStatus")->toPlainText(), lang(QStringLiteral("1033"), "PState0"));
    ctl<QLineEdit>("txtVersion")->clear();
    ctl<QPushButton>("btnGetPrinterInfo")->click();
    EXPECT_FALSE(ctl<QLineEdit>("txtVersion")->text().isEmpty());
    expectNoErrorBox("status and information");
}

INSTANTIATE_TEST_SUITE_P(
    Models, ModelKinds,
    ::testing::Values(ModelCase{"asked_qM5C_answering_V20", "qM5C", nullptr, 1},
                      ModelCase{"asked_qM5C_answering_V10", "qM5C", nullptr, 2},
                      ModelCase{"asked_D60_answering_V20", "D60", nullptr, 1},
                      ModelCase{"asked_qR5K_answering_V10", "qR5K", nullptr, 2},
                      ModelCase{"own_form_DYY_11VK", "DYY-11VK", "Velka_WIRPAL", 1},
                      ModelCase{"unlisted_qH5L", "qH5L", nullptr, 2},
                      ModelCase{"unlisted_Y543", "Y543", nullptr, 2},
                      ModelCase{"key_only_qR5Y", "qR5Y", nullptr, 2},
                      ModelCase{"key_only_MV580", "MV580", nullptr, 2}),
    [](const ::testing::TestParamInfo<ModelCase>& info) { return std::string(info.param.name); });

} // namespace
