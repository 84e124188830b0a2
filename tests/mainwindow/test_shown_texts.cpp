// Every text the user meets, in every language with a file: pages, menus, dialogs, and the boxes and progress texts of the transfers and service tools. None keeps the language file's blank markers or an unfilled place holder, no shown control has an empty caption, and no box is a bare suffix.
#include "../dfu_file.h"
#include "../event_wait.h"
#include "cmds_stub_paths.h"
#include "language_files.h"
#include "window_sim_fixture.h"

#include "printer_sim.h"
#include "sim_firmware.h"
#include "sim_transfer.h"

#include "core/checksums.h"
#include "core/cmds_library.h"
#include "mainwindow/FrameDownFirmwareOta.h"
#include "mainwindow/file_choice.h"
#include "mainwindow/frm_SetTool2.h"
#include "mainwindow/mdlMainTexts.h"
#include "printer/PrinterCMD.h"
#include "printer/mdlDevPrt.h"
#include "printer/mdlZumoFuncFTN.h"
#include "tools/FormSlashHeight.h"
#include "tools/FrameRfidTest.h"
#include "tools/bt_settings_dialogs.h"
#include "tools/calib_lang_dialogs.h"
#include "tools/identity_dialogs.h"
#include "tools/port_dialogs.h"
#include "tools/raw_command_page.h"
#include "tools/rtc_clock_dialog.h"
#include "tools/sys_para_dialogs.h"
#include "transfer/firmware_formats.h"
#include "transfer/form_screen.h"
#include "transfer/frame_down_font_lib.h"
#include "transfer/frame_down_key_fonts.h"
#include "transfer/transfer_state.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <functional>
#include <memory>
#include <set>

namespace
{

// What the checks know of one language file: the texts as stored, for the markers and the suffixes.
struct LanguageFacts {
    QStringList markers;  // the stored texts of the keys framed with "1" ("1 1", "1  Fonts  1", ...)
    QStringList suffixes; // texts made to follow a name (" (read failed)")
    QSet<QString> keys;   // every key of the file
};

LanguageFacts factsOf(const QString& id)
{
    const platform::IniFile file(QStringLiteral(PU_SOURCE_DIR "/resources/UtilityLanguage_") + id + QStringLiteral(".ini"));
    LanguageFacts f;
    for (const QString& key : file.keys(id)) {
        f.keys << key;
        const QString stored = file.readString(id, key);
        // A text framed by the character 1 around blanks is a marked text, whatever its key.
        static const QRegularExpression framed(QStringLiteral("^1\\s.*\\s1$|^1\\s1$"));
        if (framed.match(stored).hasMatch())
            f.markers << stored;
    }
    f.suffixes << file.readString(id, QStringLiteral("_Err_ReadData"));
    return f;
}

// Place holders the language files use: "%s", "%1".."%9", "{0}".."{9}" and "{[0]}".
const QRegularExpression& placeHolder()
{
    static const QRegularExpression re(QStringLiteral("%[sd]|%[1-9]|\\{\\[?[0-9]\\]?\\}"));
    return re;
}

QString pathOf(const QObject* o)
{
    QStringList names;
    for (; o != nullptr; o = o->parent())
        names.prepend(o->objectName().isEmpty() ? QString::fromLatin1(o->metaObject()->className()) : o->objectName());
    return names.join(QLatin1Char('/'));
}

// Collects what the user reads and reports what no user should read.
class TextScan
{
public:
    explicit TextScan(const QString& id) : facts_(factsOf(id)) {}

    // One text seen at `where`. A caption must not be empty when `caption` says the control shows one.
    void text(const QString& where, const QString& shown, bool caption = false)
    {
        ++seen_;
        if (caption && shown.trimmed().isEmpty())
            report(where + QStringLiteral(": empty caption"));
        for (const QString& m : facts_.markers) {
            if (shown.contains(m))
                report(where + QStringLiteral(": blank marker \"") + m + QStringLiteral("\" in \"") + shown + u'"');
        }
        // Words put together from language texts must not leave two blanks between them ("Download  succeeded");
        // padding at either end of a caption is left alone.
        static const QRegularExpression doubled(QStringLiteral(R"(\S {2}\S)"));
        // (The main window's title sets its version apart with two blanks on purpose.)
        if (const QRegularExpressionMatch d = doubled.match(shown.trimmed());
            d.hasMatch() && !shown.contains(u'\n') && !where.endsWith(QStringLiteral(" title")))
            report(where + QStringLiteral(": two blanks between words in \"") + shown + u'"');
        const QRegularExpressionMatch hole = placeHolder().match(shown);
        if (hole.hasMatch())
            report(where + QStringLiteral(": unfilled place holder ") + hole.captured() + QStringLiteral(" in \"") +
                   shown + u'"');
    }

    // A box: its text is checked as any text, and must say more than a suffix made to follow a name.
    void box(const QString& where, const core::RecordingDialogService::Box& b)
    {
        const QString w = where + QStringLiteral(" box");
        text(w, b.text, true);
        text(w + QStringLiteral(" title"), b.caption, true);
        if (!b.text.isEmpty() && b.text.front().isSpace())
            report(w + QStringLiteral(": starts with a blank: \"") + b.text + u'"');
        for (const QString& s : facts_.suffixes) {
            if (!s.trimmed().isEmpty() && b.text.trimmed() == s.trimmed())
                report(w + QStringLiteral(": only the suffix \"") + b.text + QStringLiteral("\", nothing says what failed"));
        }
    }

    // Every box recorded so far.
    void boxes(const QString& where, const core::RecordingDialogService& service)
    {
        for (const auto& b : service.boxes())
            box(where, b);
    }

    // A window or dialog as it shows now: its title, and every caption, tool tip, item and progress text of
    // its shown controls and menus.
    void window(const QString& where, QWidget* top)
    {
        QApplication::processEvents();
        if (top->isWindow())
            text(where + QStringLiteral(" title"), top->windowTitle(), true);
        QList<QWidget*> all = top->findChildren<QWidget*>();
        all.prepend(top);
        for (QWidget* w : all) {
            if (w != top && !w->isVisibleTo(top))
                continue;
            if (qobject_cast<QTabBar*>(w->parentWidget()) != nullptr || w->objectName().startsWith(u"qt_"))
                continue; // the scroll arrows of a tab bar and the like belong to Qt
            const QString at = where + u' ' + pathOf(w);
            if (!w->toolTip().isEmpty())
                text(at + QStringLiteral(" tool tip"), w->toolTip());
            if (auto* l = qobject_cast<QLabel*>(w)) {
                // A label named after a language key shows that key's text.
                text(at, l->text(), facts_.keys.contains(w->objectName()) && l->pixmap().isNull());
            } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
                // A check box or radio button may stand before a label that names it.
                const bool besideLabel = b->isCheckable() && qobject_cast<QToolButton*>(b) == nullptr &&
                                         !b->inherits("QPushButton");
                text(at, b->text(), b->icon().isNull() && !besideLabel);
            } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
                text(at, g->title(), facts_.keys.contains(w->objectName()));
            } else if (auto* t = qobject_cast<QTabWidget*>(w)) {
                for (int i = 0; i < t->count(); ++i)
                    if (t->isTabVisible(i))
                        text(at + QStringLiteral(" tab ") + t->widget(i)->objectName(), t->tabText(i), true);
            } else if (auto* c = qobject_cast<QComboBox*>(w)) {
                for (int i = 0; i < c->count(); ++i)
                    text(at + QStringLiteral(" item"), c->itemText(i));
            } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
                text(at + QStringLiteral(" place holder"), e->placeholderText());
            } else if (auto* tree = qobject_cast<QTreeWidget*>(w)) {
                if (QTreeWidgetItem* h = tree->headerItem())
                    for (int i = 0; i < h->columnCount(); ++i)
                        text(at + QStringLiteral(" column"), h->text(i));
            }
        }
        for (QMenu* menu : top->findChildren<QMenu*>())
            for (QAction* a : menu->actions()) {
                if (a->isSeparator() || !a->isVisible())
                    continue;
                const QString at = where + u' ' + pathOf(menu) + u'/' + a->objectName();
                text(at, a->text(), true);
                if (!a->toolTip().isEmpty())
                    text(at + QStringLiteral(" tool tip"), a->toolTip());
            }
    }

    const QStringList& findings() const { return findings_; }
    int seen() const { return seen_; }

private:
    void report(const QString& finding)
    {
        if (reported_.insert(finding).second)
            findings_ << finding;
    }

    LanguageFacts facts_;
    QStringList findings_;
    std::set<QString> reported_;
    int seen_ = 0;
};

class ShownTexts : public WindowSimTest, public testing::WithParamInterface<std::string>
{
protected:
    void TearDown() override
    {
        WindowSimTest::TearDown();
        qunsetenv("CMDS_STUB_FONTLIB");
        qunsetenv("CMDS_STUB_LOG");
    }

    QString id() const { return QString::fromStdString(GetParam()); }

    // The window started and switched to the language of the case: the base edition offers the languages of
    // the English file's list, which here names the case's language too.
    void startInLanguage()
    {
        scan = std::make_unique<TextScan>(id());
        useBaseEdition();
        setLanguageKey("UtilityLanguage_1033.ini", "LanguageIDList", "2052,1033," + id().toLatin1());
        setLanguageKey("UtilityLanguage_1033.ini", "cbbLanguageList", "简体中文,English,Other");
        start();
        if (window->StartUpTimer)
            window->StartUpTimer->stop();
        if (id() != QLatin1String("1033")) {
            choose(ctl<QComboBox>("cbbLanguageList"), id() == QLatin1String("2052") ? 0 : 2);
            ASSERT_EQ(CurLanguageId, id());
        }
        if (window->StartUpTimer)
            window->StartUpTimer->stop();
        boxes.clear();
    }

    bool firmwareIdle()
    {
        return waitFor([this] { return !window->FirmwareTransferRunning(); });
    }

    // The window and every box since the last look, under `where`; the boxes are then forgotten.
    void look(const QString& where)
    {
        scan->window(where, window);
        scan->boxes(where, boxes);
        boxes.clear();
    }

    void expectNothingFound()
    {
        EXPECT_GT(scan->seen(), 0);
        EXPECT_TRUE(scan->findings().isEmpty()) << scan->findings().size() << " findings:\n"
                                                << scan->findings().join(u'\n').toStdString();
    }

    std::unique_ptr<TextScan> scan;
};

// The walk itself: it finds each kind of fault and passes finished texts.
TEST(ShownTextScan, FindsMarkersPlaceHoldersEmptyCaptionsAndBareSuffixes)
{
    TextScan scan(QStringLiteral("1033"));
    scan.text(QStringLiteral("fine"), QStringLiteral("Download succeeded! (100%)"), true);
    EXPECT_TRUE(scan.findings().isEmpty()) << scan.findings().join(u'\n').toStdString();
    scan.text(QStringLiteral("space"), QStringLiteral("Download 1 1succeeded!"));
    scan.text(QStringLiteral("padded"), QStringLiteral("1  Fonts  1"));
    scan.text(QStringLiteral("percent"), QStringLiteral("Length %s to %s"));
    scan.text(QStringLiteral("numbered"), QStringLiteral("Waiting for the {0}"));
    scan.text(QStringLiteral("empty"), QString(), true);
    scan.text(QStringLiteral("doubled"), QStringLiteral("Download  succeeded!"));
    scan.box(QStringLiteral("read"), {core::BoxKind::Error, QStringLiteral("Error"), QStringLiteral(" (read failed)")});
    scan.box(QStringLiteral("trimmed"), {core::BoxKind::Error, QStringLiteral("Error"), QStringLiteral("(read failed)")});
    const QStringList f = scan.findings();
    ASSERT_EQ(f.size(), 10) << f.join(u'\n').toStdString();
    EXPECT_TRUE(f[0].startsWith(QStringLiteral("space: blank marker \"1 1\"")));
    EXPECT_TRUE(f[1].startsWith(QStringLiteral("padded: blank marker \"1  Fonts  1\"")));
    EXPECT_TRUE(f[2].startsWith(QStringLiteral("padded: two blanks between words")));
    EXPECT_TRUE(f[3].startsWith(QStringLiteral("percent: unfilled place holder %s")));
    EXPECT_TRUE(f[4].startsWith(QStringLiteral("numbered: unfilled place holder {0}")));
    EXPECT_EQ(f[5], QStringLiteral("empty: empty caption"));
    EXPECT_TRUE(f[6].startsWith(QStringLiteral("doubled: two blanks between words")));
    EXPECT_TRUE(f[7].startsWith(QStringLiteral("read box: starts with a blank")));
    EXPECT_TRUE(f[8].startsWith(QStringLiteral("read box: only the suffix")));
    EXPECT_TRUE(f[9].startsWith(QStringLiteral("trimmed box: only the suffix")));
}

TEST_P(ShownTexts, PagesMenusAndDialogs)
{
    ASSERT_NO_FATAL_FAILURE(startInLanguage());
    // Every page of the tool bars with each of its tabs, for a plain model and one with the RFID page.
    auto* models = ctl<QComboBox>("ComboBox5");
    for (const QString& model : {models->currentText(), QStringLiteral("qR5K")}) {
        const int index = models->findText(model);
        ASSERT_GE(index, 0) << model.toStdString();
        if (index != models->currentIndex())
            choose(models, index);
        auto* pages = ctl<QStackedWidget>("pnlPages");
        for (int i = 0; i < pages->count(); ++i) {
            pages->setCurrentIndex(i);
            for (QTabWidget* tabs : pages->widget(i)->findChildren<QTabWidget*>()) {
                for (int t = 0; t < tabs->count(); ++t) {
                    if (!tabs->isTabVisible(t))
                        continue;
                    tabs->setCurrentIndex(t);
                    look(model + u' ' + pages->widget(i)->objectName() + u' ' + tabs->widget(t)->objectName());
                }
            }
            look(model + u' ' + pages->widget(i)->objectName());
        }
    }
    // Every dialog and download window.
    ToolHost* host = window->ServiceDialogHost();
    TDevPrt* dev = ZumoVar->DevPrt.get();
    const auto keyWindow = [&](int kind) {
        auto* w = new TfrmDownPaperRollKey(window);
        w->SetDownloadKind(kind);
        return w;
    };
    struct Dialog {
        const char* name;
        std::function<QWidget*()> make; // owned by the test
    };
    const Dialog dialogs[] = {
        {"About", [&] { return new TfrmAbout(window); }},
        {"SystemParameters", [&] { return new TfrmSysPara(window); }},
        {"Clock", [&] { return new Tfrm_RTC(host, window); }},
        {"BluetoothAdvanced", [&] { return new TfrmAdvancedSettings(host, nullptr, window); }},
        {"BluetoothSettings", [&] { return new TfrmSet_Bt_1(host, dev, std::nullopt, window); }},
        {"BluetoothServiceMask", [&] { return new TfrmSet_Bt_svcmask(host, dev, window); }},
        {"Identity", [&] { return new TForm5(host, std::nullopt, window); }},
        {"IdentityList", [&] { return new TForm4(idlist::ListKind::Manufacturers, QString(), window); }},
        {"AdvancedCalibration", [&] { return new TForm3(host, window); }},
        {"DisplayLanguage", [&] { return new TfrmDisplayLang(host, dev, window); }},
        {"TemplateOffsets", [&] { return new TForm12(dev, window); }},
        {"ScreenDownload",
         [&] {
             // As the window opens it, with the window's texts.
             auto* form = new Tfrm_Screen(nullptr);
             form->MsgDLText = MainTexts.MsgDLText;
             form->MsgCCText = MainTexts.MsgCCText;
             form->DownloadBtnText = MainTexts.DownloadBtnText;
             form->SpaceInfoFmt = MainTexts.SpaceInfoFmt;
             form->DownProgressFmt = MainTexts.DownProgressFmt;
             return form;
         }},
        {"PaperRollKeyDownload", [&] { return keyWindow(2); }},
        {"RibbonKeyDownload", [&] { return keyWindow(3); }},
        {"FontsInTheKeyWindow", [&] { return keyWindow(1); }},
        {"FontDownload", [&] { return new TfrmDownFonts(window); }},
        {"AlternativeMainWindow", [&] { return new TfrmSetTool2(window); }},
    };
    for (const Dialog& d : dialogs) {
        const std::unique_ptr<QWidget> w(d.make());
        w->show();
        scan->window(QLatin1String(d.name), w.get());
        w->hide();
    }
    // The font library's log window, which the window's frame owns.
    auto* fontLib = window->findChild<TfraDownFontLib*>(QStringLiteral("FraDownFontLib"));
    ASSERT_NE(fontLib, nullptr);
    ASSERT_NE(fontLib->FrmProgressInfo, nullptr);
    fontLib->FrmProgressInfo->show();
    scan->window(QStringLiteral("FontLibraryProgress"), fontLib->FrmProgressInfo);
    fontLib->FrmProgressInfo->hide();
    for (QDialog* port : std::initializer_list<QDialog*>{frmNetSet, frmLPTSet, frmRS232Set}) {
        ASSERT_NE(port, nullptr);
        port->show();
        scan->window(QLatin1String(port->metaObject()->className()), port);
        port->hide();
    }
    scan->boxes(QStringLiteral("dialogs"), boxes);
    expectNothingFound();
}

// The firmware group, the OTA frame and the environment block: their results and refusals.
TEST_P(ShownTexts, FirmwareResultsAndRefusals)
{
    ASSERT_NO_FATAL_FAILURE(startInLanguage());
    // The DFU procedure to its end.
    ASSERT_NO_FATAL_FAILURE(usePrinter(QStringLiteral("qR5Y"), 1));
    const QByteArray body = sample(5000);
    const QString dfuFile = writeFile(QStringLiteral("fw.img"), DfuFileBytes(body));
    SetOpenFileChooser([dfuFile](QWidget*, const QString&) { return dfuFile; });
    ctl<QPushButton>("btnSF")->click();
    ctl<QPushButton>("btnDownload")->click();
    ASSERT_TRUE(firmwareIdle());
    EXPECT_FALSE(ctl<QLabel>("lblProgressInfo")->text().isEmpty());
    look(QStringLiteral("dfu done"));
    // A refused file.
    const QString empty = writeFile(QStringLiteral("empty.img"), QByteArray());
    SetOpenFileChooser([empty](QWidget*, const QString&) { return empty; });
    ctl<QPushButton>("btnSF")->click();
    ctl<QPushButton>("btnDownload")->click();
    ASSERT_TRUE(firmwareIdle());
    look(QStringLiteral("firmware refused"));

    // The environment block: taken, then refused by the printer.
    ASSERT_NO_FATAL_FAILURE(usePrinter(QStringLiteral("qM5C"), 1));
    QFile env(exe + QStringLiteral("env.txt"));
    ASSERT_TRUE(env.open(QIODevice::WriteOnly));
    env.write("a=1\r\nb=\r\n");
    env.close();
    ctl<QComboBox>("cmbEnvVar")->setCurrentText(QStringLiteral("7"));
    ctl<QPushButton>("btnEnvVar")->click();
    ASSERT_EQ(boxes.boxes().size(), 1);
    look(QStringLiteral("environment taken"));
    sim::FirmwareFaults refused;
    refused.forcedStatus = 9;
    printer->withFirmware([&](sim::FirmwareReceiver& r) { r.faults = refused; });
    ctl<QPushButton>("btnEnvVar")->click();
    ASSERT_EQ(boxes.boxes().size(), 1);
    look(QStringLiteral("environment refused"));

    // The OTA frame: every packet refused.
    ASSERT_NO_FATAL_FAILURE(usePrinter(QStringLiteral("qH5J"), 1));
    window->ApplyFirmwareFrame();
    TfraDownFirmware* frame = window->FirmwareFrame();
    ASSERT_NE(frame, nullptr);
    sim::FirmwareFaults otaRefused;
    otaRefused.refuseStart = true;
    printer->withFirmware([&](sim::FirmwareReceiver& r) { r.faults = otaRefused; });
    const QString otaFile = writeFile(QStringLiteral("fw.bin"), sample(3 * 8192 + 10));
    frame->ChooseFile = [otaFile](const QString&) { return otaFile; };
    frame->btnSFClick();
    frame->btnDownloadClick();
    ASSERT_TRUE(firmwareIdle());
    EXPECT_FALSE(frame->findChild<QLabel*>(QStringLiteral("lblProgressInfo"))->text().isEmpty());
    scan->window(QStringLiteral("ota refused"), frame);
    look(QStringLiteral("ota refused"));
    expectNothingFound();
}

// The font-library download, by the program's own transfer and through the command library.
TEST_P(ShownTexts, FontLibraryResults)
{
    // The stand-in command library beside the program, reporting a whole download from its own thread.
    ASSERT_TRUE(QDir().mkpath(exe + QStringLiteral("PrtDll")));
    ASSERT_TRUE(QFile::copy(QStringLiteral(STUB_CMDS_FULL_PATH), exe + QLatin1String(kCmdsLibraryRelPath)));
    qputenv("CMDS_STUB_LOG", QFile::encodeName(exe + QStringLiteral("calls.log")));
    qputenv("CMDS_STUB_FONTLIB", "events");
    ASSERT_NO_FATAL_FAILURE(startInLanguage());
    auto* frame = window->findChild<TfraDownFontLib*>(QStringLiteral("FraDownFontLib"));
    ASSERT_NE(frame, nullptr);
    const QString file = writeFile(QStringLiteral("lib.prtf"), sample(5000));
    frame->ChooseFile = [file](const QString&) { return file; };

    // The program's own transfer to its end.
    ASSERT_NO_FATAL_FAILURE(usePrinter(QStringLiteral("qM3A"), 1));
    ASSERT_TRUE(frame->ModelUsesType1());
    frame->btnSFClick();
    frame->btnDownloadClick();
    ASSERT_TRUE(waitFor([&] { return !frame->Started(); }));
    EXPECT_FALSE(frame->lblProgressInfo->text().isEmpty());
    scan->window(QStringLiteral("type 1 done"), frame);
    look(QStringLiteral("type 1 done"));

    // Through the command library: taken, with the closing box, then failed.
    ASSERT_NO_FATAL_FAILURE(usePrinter(QStringLiteral("qR5Y"), 1));
    ASSERT_TRUE(frame->ModelUsesType2());
    frame->btnSFClick();
    frame->btnDownloadClick();
    ASSERT_TRUE(waitFor([&] { return !boxes.boxes().isEmpty(); }));
    scan->window(QStringLiteral("command library done"), frame);
    look(QStringLiteral("command library done"));
    qputenv("CMDS_STUB_FONTLIB", "fail");
    frame->btnSFClick();
    frame->btnDownloadClick();
    ASSERT_TRUE(waitFor([&] { return !frame->Started(); }));
    EXPECT_FALSE(frame->lblProgressInfo->text().isEmpty());
    scan->window(QStringLiteral("command library failed"), frame);
    look(QStringLiteral("command library failed"));
    frame->StopType2Download();
    expectNothingFound();
}

// The font window: a font sent whole, then one the printer stops answering.
TEST_P(ShownTexts, FontWindowResults)
{
    ASSERT_NO_FATAL_FAILURE(startInLanguage());
    ASSERT_NO_FATAL_FAILURE(usePrinter(QStringLiteral("qM5C"), 2));
    const QString font = writeFile(QStringLiteral("Font.ttf"), sample(1500));
    for (const bool answered : {true, false}) {
        if (!answered) {
            sim::TransferFaults silent;
            silent.fault = sim::AckFault::NoReply;
            silent.atUnit = 1;
            printer->withTransfers([&](sim::TransferReceiver& r) { r.faults = silent; });
        }
        TfrmDownFonts w(window);
        w.show();
        TfraDownFonts& frame = *w.Frame();
        frame.ChooseFile = [font](QWidget*, const QString&) { return font; };
        frame.Button2->click();
        frame.btnDLFont->click();
        ASSERT_TRUE(waitFor([&] { return !frame.TransferRunning(); }));
        EXPECT_EQ(boxes.boxes().size(), 1);
        const QString where = answered ? QStringLiteral("font sent") : QStringLiteral("font not answered");
        scan->window(where, &w);
        scan->boxes(where, boxes);
        boxes.clear();
    }
    expectNothingFound();
}

// The service tools' read failures: each box says what could not be read.
TEST_P(ShownTexts, ReadFailureBoxes)
{
    ASSERT_NO_FATAL_FAILURE(startInLanguage());
    ASSERT_NO_FATAL_FAILURE(usePrinter(QStringLiteral("qM5C"), 2));
    sim::Faults silent;
    silent.silent = true;
    printer->setFaults(silent);
    // The raw command page: a command sent, no reply.
    TRawCommandPage* page = window->RawCommandPage.data();
    ASSERT_NE(page, nullptr);
    page->findChild<QTextEdit*>(QStringLiteral("RE1"))->setPlainText(QStringLiteral("x"));
    page->findChild<QCheckBox*>(QStringLiteral("chkSendAndRead"))->setChecked(true);
    page->btnSendClick();
    EXPECT_EQ(boxes.boxes().size(), 1);
    look(QStringLiteral("raw command no reply"));
    // The clock and the printer identity, read from the silent printer.
    ToolHost* host = window->ServiceDialogHost();
    {
        Tfrm_RTC clock(host, window);
        clock.show();
        clock.btnGetClick();
        EXPECT_EQ(boxes.boxes().size(), 1);
        scan->boxes(QStringLiteral("clock no reply"), boxes);
        boxes.clear();
    }
    {
        TForm5 identity(host, std::nullopt, window);
        identity.ReadPrinter();  // as when it is shown
        EXPECT_EQ(boxes.boxes().size(), 1);
        scan->boxes(QStringLiteral("identity no reply"), boxes);
        boxes.clear();
    }
    // The RFID page: a value and the tag.
    ASSERT_NO_FATAL_FAILURE(usePrinter(QStringLiteral("qR5K"), 2));
    printer->setFaults(silent);
    auto* rfid = qobject_cast<TfraRfidTest*>(window->RfidTestFrame.data());
    ASSERT_NE(rfid, nullptr);
    rfid->btnReadPower_GetClick();
    rfid->btnRfid_GetClick();
    EXPECT_EQ(boxes.boxes().size(), 2);
    look(QStringLiteral("rfid no reply"));
    expectNothingFound();
}

INSTANTIATE_TEST_SUITE_P(Languages, ShownTexts, testing::ValuesIn(languagesWithAFile()), languageCaseName);

} // namespace
