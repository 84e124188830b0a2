// Every page of the main window and every dialog in every language that has a file: each caption fits its
// control and is in that language, each edit and list is wide enough for its text, the labels keep to the
// columns of their grids, and with PU_PICTURE_DIR set a picture of each is saved there
// (<id>_<model>_<page>.png, <id>_<dialog>.png) for a look.
#include "language_files.h"
#include "read_write_window_fixture.h"
#include "text_fit.h"

#include "mainwindow/frm_SetTool2.h"
#include "mainwindow/mdlMainTexts.h"
#include "tools/FormSlashHeight.h"
#include "tools/bt_settings_dialogs.h"
#include "tools/calib_lang_dialogs.h"
#include "tools/fw_check_dialogs.h"
#include "core/FormTestCfg.h"
#include "core/mdlFormMsgBox.h"
#include "tools/dev_tools.h"
#include "tools/identity_dialogs.h"
#include "tools/port_dialogs.h"
#include "tools/rtc_clock_dialog.h"
#include "tools/sys_para_dialogs.h"
#include "transfer/form_screen.h"
#include "transfer/frame_down_font_lib.h"
#include "transfer/frame_down_key_fonts.h"

#include <QDirIterator>
#include <QLineEdit>
#include <QRegularExpression>
#include <QGroupBox>
#include <QApplication>
#include <QLayout>
#include <QLabel>
#include <QScreen>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextDocumentFragment>

#include <functional>
#include <memory>
#include <set>

namespace
{

// A value as the window shows it: without the quotes that keep its blanks, the "1" padding of the tool-bar
// captions and the blanks.
QString shownForm(QString value)
{
    value = value.trimmed();
    if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
        value = value.mid(1, value.size() - 2);
    if (value.size() >= 2 && value.startsWith(u'1') && value.endsWith(u'1') && value.contains(u' '))
        value = value.mid(1, value.size() - 2);
    return value.trimmed();
}

// The words (runs of Latin letters) of every text of a language file.
QSet<QString> latinWords(const platform::IniFile& file, const QString& id)
{
    static const QRegularExpression word(QStringLiteral("[A-Za-z]+"));
    QSet<QString> words;
    for (const QString& key : file.keys(id)) {
        auto it = word.globalMatch(file.readString(id, key));
        while (it.hasNext())
            words << it.next().captured();
    }
    return words;
}

// Every text of the language `id` as the window shows it.
QSet<QString> languageTexts(const QString& id)
{
    const platform::IniFile file(QStringLiteral(PU_SOURCE_DIR "/resources/UtilityLanguage_") + id + QStringLiteral(".ini"));
    QSet<QString> texts;
    for (const QString& key : file.keys(id))
        texts << shownForm(file.readString(id, key));
    return texts;
}

// English texts that the language `id` words differently: shown in that language, they were left over.
QSet<QString> englishLeftovers(const QString& id)
{
    const QString folder = QStringLiteral(PU_SOURCE_DIR "/resources/UtilityLanguage_");
    const platform::IniFile english(folder + QStringLiteral("1033.ini"));
    const platform::IniFile other(folder + id + QStringLiteral(".ini"));
    QSet<QString> leftovers;
    QSet<QString> translated;
    for (const QString& key : english.keys(QStringLiteral("1033"))) {
        const QString en = shownForm(english.readString(QStringLiteral("1033"), key));
        const QString own = shownForm(other.readString(id, key));
        translated << own;
        // Words of one letter or none, numbers and units are the same in many languages.
        if (en != own && en.size() > 3)
            leftovers << en;
    }
    return leftovers - translated;
}

// The texts a control shows: its caption, the captions of its tabs, the items of its list.
QStringList shownTexts(QWidget* w)
{
    QStringList out;
    if (auto* l = qobject_cast<QLabel*>(w))
        out << (text_fit::plainLabel(l) ? l->text() : QTextDocumentFragment::fromHtml(l->text()).toPlainText());
    else if (auto* b = qobject_cast<QAbstractButton*>(w))
        out << b->text();
    else if (auto* g = qobject_cast<QGroupBox*>(w))
        out << g->title();
    else if (auto* t = qobject_cast<QTabWidget*>(w))
        for (int i = 0; i < t->count(); ++i)
            out << t->tabText(i);
    else if (auto* c = qobject_cast<QComboBox*>(w))
        for (int i = 0; i < c->count(); ++i)
            out << c->itemText(i);
    if (auto* e = qobject_cast<QLineEdit*>(w); e != nullptr && text_fit::isInput(e))
        out << e->placeholderText();
    out << w->toolTip();
    for (QString& text : out)
        text = text.remove(u'&').trimmed();
    return out;
}

// The checks and pictures, on the plain window or on one connected to the printer simulator.
template <class Fixture> class PictureChecks : public Fixture, public testing::WithParamInterface<std::string>
{
protected:
    // Prepares the window's files for the language of the case: the base edition offers the languages of
    // the English file's list, which here names the case's language too. Before the window starts.
    void offerLanguage(const QString& id)
    {
        leftovers_ = englishLeftovers(id);
        ownTexts_ = languageTexts(id);
        if (id != QLatin1String("1033"))
            ownWords_ = latinWords(platform::IniFile(QStringLiteral(PU_SOURCE_DIR "/resources/UtilityLanguage_") + id +
                                                     QStringLiteral(".ini")),
                                   id);
        this->useBaseEdition();
        this->setLanguageKey("UtilityLanguage_1033.ini", "LanguageIDList", "2052,1033," + id.toLatin1());
        this->setLanguageKey("UtilityLanguage_1033.ini", "cbbLanguageList", "简体中文,English,Other");
    }

    // Switches the started window to the language of the case.
    void switchTo(const QString& id)
    {
        if (id == QLatin1String("1033"))
            return;
        this->choose(this->template ctl<QComboBox>("cbbLanguageList"), id == QLatin1String("2052") ? 0 : 2);
        ASSERT_EQ(CurLanguageId, id);
    }

    QString id() const { return QString::fromStdString(this->GetParam()); }

    // Checks the window as it shows now and pictures it under `page`.
    void look(const QString& page) { lookAt(this->window, page); }

    // Checks a window (the main window or a dialog) as it shows now and pictures it under `page`. The
    // developer windows of the debug mode keep their design texts, in English: `ownLanguage` false
    // leaves out the check of the language.
    void lookAt(QWidget* top, const QString& page, bool ownLanguage = true)
    {
        QApplication::processEvents();
        if (top->layout() != nullptr)
            top->layout()->activate();
        // A text of the language, maybe followed by a colon as captions are.
        const auto isCaption = [this](const QString& text) {
            static const QRegularExpression colon(QStringLiteral("\\s*[:：]\\s*$"));
            const QString bare = QString(text).remove(colon);
            return (ownTexts_.contains(text) || ownTexts_.contains(bare)) &&
                   std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isLetter(); });
        };
        for (const QStringList& findings :
             {text_fit::clippedTexts(top), text_fit::narrowInputs(top), text_fit::misplacedInGrids(top),
              text_fit::unalignedAcrossGroups(top), text_fit::nearlyAlignedFields(top), text_fit::ambiguousRanges(top), text_fit::blankButtons(top),
              text_fit::captionsInEdits(top, isCaption)}) {
            for (const QString& finding : findings) {
                if (reported_.insert(finding).second)
                    ADD_FAILURE() << page.toStdString() << ": " << finding.toStdString();
            }
        }
        // Captions still in English.
        QList<QWidget*> all = top->findChildren<QWidget*>();
        all.prepend(top);
        if (!ownLanguage)
            all.clear();
        for (QWidget* w : all) {
            if (w != top && !w->isVisibleTo(top))
                continue;
            // The serial page's parity items are the words sent to the printer as they stand; the lists of
            // models, of serial devices and of the printer's code pages and the edition's product name
            // are names.
            if (w->objectName() == QLatin1String("cbbParity") && w->window() == this->window)
                continue;
            static const QStringList names = {QStringLiteral("ComboBox5"), QStringLiteral("cmbPrts"),
                                              QStringLiteral("cbbComNO"), QStringLiteral("cmbCodepage")};
            if (names.contains(w->objectName()) ||
                (w->objectName() == QLatin1String("lblUnit") && qobject_cast<TfrmAbout*>(top) != nullptr))
                continue;
            for (const QString& text : shownTexts(w)) {
                const QString finding = text_fit::nameOf(w) + QStringLiteral(" \"") + text + QStringLiteral("\" is English");
                if ((leftovers_.contains(text) || hardCodedEnglish(text)) && reported_.insert(finding).second)
                    ADD_FAILURE() << page.toStdString() << ": " << finding.toStdString();
            }
        }
        if (ownLanguage && top->isWindow() && leftovers_.contains(top->windowTitle()))
            ADD_FAILURE() << page.toStdString() << ": title \"" << top->windowTitle().toStdString() << "\" is English";
        const QString folder = qEnvironmentVariable("PU_PICTURE_DIR");
        if (!folder.isEmpty()) {
            QString file = id() + u'_' + page;
            file.replace(u'/', u'-');
            EXPECT_TRUE(top->grab().save(folder + u'/' + file + QStringLiteral(".png"))) << file.toStdString();
        }
    }

    // Shows every tab of the tab widgets in `root` (those not inside another tab widget of `root`) in turn,
    // looking at each, and goes down into tab widgets on the tabs.
    void walkTabs(QWidget* root, const QString& page)
    {
        bool any = false;
        for (QTabWidget* tabs : root->findChildren<QTabWidget*>()) {
            QWidget* between = tabs->parentWidget();
            while (between != root && qobject_cast<QTabWidget*>(between) == nullptr)
                between = between->parentWidget();
            if (between != root || !tabs->isVisibleTo(this->window))
                continue;
            const int kept = tabs->currentIndex();
            for (int i = 0; i < tabs->count(); ++i) {
                if (!tabs->isTabVisible(i) || !tabs->isTabEnabled(i))
                    continue;
                any = true;
                tabs->setCurrentIndex(i);
                const QString name = page + u'_' + tabs->widget(i)->objectName();
                look(name);
                walkTabs(tabs->widget(i), name);
            }
            tabs->setCurrentIndex(kept);
        }
        if (!any && root->parentWidget() == this->ctl("pnlPages"))
            look(page);
    }

    // Every page of the tool bars, each tab of each.
    void walkPages(const QString& prefix)
    {
        auto* pages = this->template ctl<QStackedWidget>("pnlPages");
        ASSERT_NE(pages, nullptr);
        for (int i = 0; i < pages->count(); ++i) {
            pages->setCurrentIndex(i);
            walkTabs(pages->widget(i), prefix + pages->widget(i)->objectName());
        }
    }

    // A text written into the code: in a language other than English, a text that is none of the
    // language's own and shows a word the language never uses (names of models and series, written in
    // capitals and digits, and the axis letters stay as they are).
    bool hardCodedEnglish(const QString& text) const
    {
        if (ownWords_.isEmpty() || text.isEmpty() || ownTexts_.contains(text))
            return false;
        static const QRegularExpression word(QStringLiteral("[A-Za-z]*[a-z][A-Za-z]*"));
        auto it = word.globalMatch(text);
        while (it.hasNext()) {
            if (!ownWords_.contains(it.next().captured()))
                return true;
        }
        return false;
    }

    std::set<QString> reported_;
    QSet<QString> leftovers_;
    QSet<QString> ownTexts_;
    QSet<QString> ownWords_;
};

// The size of a window with its frame: what the window manager adds, or, without one (Xvfb, offscreen), a
// title bar and borders of 44 pixels in all, as a common desktop draws them.
QSize framed(QSize client)
{
    return client + QSize(2 * 2, 44);
}

class LanguagePictures : public PictureChecks<MainWindowTest>
{
protected:
    void startIn(const QString& language)
    {
        offerLanguage(language);
        start();
        switchTo(language);
    }
};

class LanguagePicturesAfterRead : public PictureChecks<read_write_window_test::ReadWriteWindowTest>
{
};

} // namespace

TEST_P(LanguagePictures, EveryPageShowsItsCaptionsWhole)
{
    ASSERT_NO_FATAL_FAILURE(startIn(id()));
    auto* models = ctl<QComboBox>("ComboBox5");
    QStringList names = qEnvironmentVariable("PU_PICTURE_MODELS").split(u',', Qt::SkipEmptyParts);
    if (names == QStringList{QStringLiteral("all")}) {
        names.clear();
        for (int m = 0; m < models->count(); ++m)
            names << models->itemText(m);
    }
    // By default the model shown first, a model with the RFID page and one with the code-page row;
    // PU_PICTURE_MODELS names others ("all" for every model of the list).
    if (names.isEmpty())
        names << models->currentText() << QStringLiteral("qR5K") << QStringLiteral("qR5Y");
    for (const QString& model : names) {
        const int index = models->findText(model);
        ASSERT_GE(index, 0) << model.toStdString();
        if (index != models->currentIndex())
            choose(models, index);
        ASSERT_NO_FATAL_FAILURE(walkPages(model + u'_'));
        // The window with its frame fits a common laptop screen of 1366 x 768 above a task bar of 40 pixels.
        window->layout()->activate();
        const QSize frame = framed(window->size());
        EXPECT_LE(frame.width(), 1366) << model.toStdString();
        EXPECT_LE(frame.height(), 728) << model.toStdString() << ": " << window->width() << "x" << window->height();
        EXPECT_LE(framed(window->minimumSizeHint()).height(), 728) << model.toStdString();
    }
}

// A read fills the rows the printer has and names them after its state; factory mode adds its controls.
TEST_P(LanguagePicturesAfterRead, EveryPageShowsItsCaptionsWholeAfterARead)
{
    offerLanguage(id());
    ASSERT_NO_FATAL_FAILURE(connectTo("qM5C", 2, {QStringLiteral("-Factory")}));
    window->ApplyCurPrtModel(); // the remembered network port of the model
    ASSERT_EQ(PortSetting, sim->portString());
    ASSERT_NO_FATAL_FAILURE(switchTo(id()));
    // The switch applies the model again, which connects again once the window is idle.
    QElapsedTimer wait;
    wait.start();
    while (window->StartUpTimer && window->StartUpTimer->isActive() && wait.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(sim->waitIdle(3000));
    ASSERT_NO_FATAL_FAILURE(readAll());
    ASSERT_NO_FATAL_FAILURE(walkPages(QStringLiteral("read_")));
}

TEST_P(LanguagePictures, EveryDialogShowsItsCaptionsWhole)
{
    ASSERT_NO_FATAL_FAILURE(startIn(id()));
    ToolHost* host = window->ServiceDialogHost();
    TDevPrt* dev = ZumoVar->DevPrt.get();
    const auto keyWindow = [&](int kind) {
        auto* w = new TfrmDownPaperRollKey(window);
        w->SetDownloadKind(kind);
        return w;
    };
    struct Dialog {
        const char* name;
        std::function<QWidget*()> make;  // owned by the test
        bool developer = false;          // a window of the debug mode, with its design texts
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
        {"ScreenDownload", [&] {
             // With the captions the window hands over when it opens the dialog.
             auto* screen = new Tfrm_Screen(window);
             screen->MsgDLText = MainTexts.MsgDLText;
             screen->MsgCCText = MainTexts.MsgCCText;
             screen->DownloadBtnText = MainTexts.DownloadBtnText;
             return screen;
         }},
        {"FontLibraryProgress", [&] { return new TfrmProgressInfo(window); }},
        {"PaperRollKeyDownload", [&] { return keyWindow(2); }},
        {"RibbonKeyDownload", [&] { return keyWindow(3); }},
        {"FontDownload", [&] { return new TfrmDownFonts(window); }},
        {"AlternativeMainWindow", [&] { return new TfrmSetTool2(window); }},
        {"FirmwareOffer", [&] { return new TfrmCheckPrtFwVer(window); }},
        {"FirmwareVersion", [&] { return new TfrmCheckVer(window); }},
        {"MessageBox", [&] { return new TfrmFormMsgBox(window); }},
        {"EditionChooser", [&] { return new TfrmTestCfg(window); }, true},
        {"DeveloperTests", [&] { return new TfrmTestMain(window); }, true},
        {"DeveloperCommands", [&] { return new TfrmFormCommands(window); }, true},
        {"DeveloperHexConverter", [&] { return new TfrmByte2Str(window); }, true},
    };
    for (const Dialog& d : dialogs) {
        const std::unique_ptr<QWidget> w(d.make());
        w->show();
        lookAt(w.get(), QLatin1String(d.name), !d.developer);
        w->hide();
    }
    // The port dialogs live as long as the window.
    for (QDialog* port : std::initializer_list<QDialog*>{frmNetSet, frmLPTSet, frmRS232Set}) {
        ASSERT_NE(port, nullptr);
        port->show();
        lookAt(port, port->objectName().isEmpty() ? QLatin1String(port->metaObject()->className()) : port->objectName());
        port->hide();
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, LanguagePictures, testing::ValuesIn(languagesWithAFile()), languageCaseName);
INSTANTIATE_TEST_SUITE_P(Languages, LanguagePicturesAfterRead, testing::ValuesIn(languagesWithAFile()), languageCaseName);
