// Tests of the system-options dialog (what is stored where, which pages show) and the About box's sources.
#include "../printer/test_zumo_var_fixture.h"
#include "../shipped_language.h"

#include "core/mdlConstLangVar.h"
#include "core/text_provider.h"
#include "platform/ini_file.h"
#include "printer/mdlZumoFuncFTN.h"
#include "tools/sys_para_dialogs.h"
#include "tools/sys_para_plan.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

namespace {

class SysParaTest : public ZumoVarTest {
protected:
    // The order matters: the globals and the language come first, then ZumoVar is created and its
    // options are loaded, and the model is set last because it is set on ZumoVar too.
    void SetUp() override
    {
        ZumoVarTest::SetUp();
        // A fatal failure inside the helper only leaves the helper. The macro makes it end this
        // set-up as well.
        ASSERT_NO_FATAL_FAILURE(startGlobals());
        // Held in an optional so that the language is loaded at this point of the set-up and can
        // be released in TearDown before the base class cleans up.
        english_.emplace();
        CreateZumoVar();
        ASSERT_NE(ZumoVar, nullptr);
        ZumoVar->InitSysPm();
        SetFtnCurrentModel(QStringLiteral("qM5C"));
        ZumoVar->SetCurPrtName(QStringLiteral("qM5C"));
        ZumoVar->SetCurPrtDisplayName(QStringLiteral("qM5C"));
    }
    void TearDown() override
    {
        // The current model is global and would otherwise carry over into the next test.
        SetFtnCurrentModel(QString());
        english_.reset();
        ZumoVarTest::TearDown();
    }
    // Opens the file anew on each call, so it shows what was really written and not what ZumoVar
    // holds in memory.
    QString stored(const char* key) const
    {
        return platform::IniFile(sysPmPath()).readString(QStringLiteral("SysPm"), QLatin1String(key));
    }
    // Asks the tab widget rather than looking for the page alone, as a page taken out of the tabs
    // can still exist as an object. In both cases indexOf gives -1.
    static bool hasPage(TfrmSysPara& d, const char* page)
    {
        auto* tabs = d.findChild<QTabWidget*>(QStringLiteral("pgcSysPara"));
        return tabs->indexOf(d.findChild<QWidget*>(QLatin1String(page))) >= 0;
    }
    std::optional<ShippedLanguage> english_;
};

}  // namespace

TEST_F(SysParaTest, ChoosingTheOnCaptionStoresOneAndReportsSuccess)
{
    TfrmSysPara dialog;
    auto* run = dialog.findChild<QComboBox*>(QStringLiteral("cmbCheckPrtFwVerWhenRun"));
    // Chosen by caption, so the test does not depend on the order of the entries. "Yes" must be
    // stored as 1, and "No" below as 0.
    run->setCurrentIndex(run->findText(QStringLiteral("Yes")));
    auto* sel = dialog.findChild<QComboBox*>(QStringLiteral("cmbCheckPrtFwVerWhenSelPrt"));
    sel->setCurrentIndex(sel->findText(QStringLiteral("No")));
    dialog.findChild<QPushButton*>(QStringLiteral("btnOk"))->click();
    EXPECT_EQ(stored("CheckPrtFwVerWhenRun"), QStringLiteral("1"));
    EXPECT_EQ(stored("CheckPrtFwVerWhenSelPrt"), QStringLiteral("0"));
    // The value in memory has to follow the file, so that the choice counts without a restart.
    EXPECT_EQ(ZumoVar->FwCheckOnRun, QStringLiteral("1"));
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].text, QStringLiteral("Settings sent successfully."));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(SysParaTest, TheStoredValuesAreShownAndCancelStoresNothing)
{
    // The file and the value in memory are both set before the dialog is built, so they agree
    // whichever of them it shows.
    ASSERT_TRUE(ZumoVar->WriteSysPmValue(QStringLiteral("SysPm"), QStringLiteral("CheckPrtFwVerWhenRun"), QStringLiteral("0")));
    ZumoVar->FwCheckOnRun = QStringLiteral("0");
    TfrmSysPara dialog;
    auto* run = dialog.findChild<QComboBox*>(QStringLiteral("cmbCheckPrtFwVerWhenRun"));
    EXPECT_EQ(run->currentText(), QStringLiteral("No"));
    run->setCurrentIndex(0);
    dialog.findChild<QPushButton*>(QStringLiteral("btnCancel"))->click();
    // The choice was touched before Cancel, yet the file still holds the old 0.
    EXPECT_EQ(stored("CheckPrtFwVerWhenRun"), QStringLiteral("0"));
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

TEST_F(SysParaTest, AModelWithoutTheAutoFeatureHasNoAutoPageAndNothingIsWrittenForIt)
{
    TfrmSysPara dialog;
    EXPECT_FALSE(hasPage(dialog, "tabsUserParaD"));
    dialog.findChild<QPushButton*>(QStringLiteral("btnOk"))->click();
    // An empty reading means that OK stored no value for the page that was not there.
    EXPECT_TRUE(
        ZumoVar->ReadUserCfgValue(QLatin1String(kProtocolAutoSupportName), QLatin1String(kProtocolAutoSupportId)).isEmpty());
}

TEST_F(SysParaTest, OutsideDebugModeTheServicePageAndTheDplPageAreNotShown)
{
    TfrmSysPara dialog;
    EXPECT_TRUE(hasPage(dialog, "tabsA"));
    EXPECT_FALSE(hasPage(dialog, "tabsB"));
    EXPECT_FALSE(hasPage(dialog, "tabsUserParaC"));
    // The dialog here runs outside debug mode, so the plan is asked directly to show that the
    // service page can appear when all its conditions hold.
    EXPECT_EQ(syspara::PagesFor(true, true, true).serviceUrl, true);
}

TEST_F(SysParaTest, TheDplModuleChoicesAreNeverStored)
{
    TfrmSysPara dialog;
    auto* dpl = dialog.findChild<QComboBox*>(QStringLiteral("cmbDplModuleSwitch"));
    // Makes sure that index 1 is a real entry. Otherwise the test would pass without having chosen
    // anything.
    ASSERT_GT(dpl->count(), 1);
    dpl->setCurrentIndex(1);
    dialog.findChild<QPushButton*>(QStringLiteral("btnOk"))->click();
    // Searches the raw file, so a Dpl entry is found under whatever section or key it stands. The
    // user configuration is a separate store and is checked on its own below.
    const QByteArray after = readFile(sysPmPath());
    EXPECT_FALSE(after.contains("Dpl")) << after.toStdString();
    EXPECT_TRUE(ZumoVar->ReadUserCfgValue(QLatin1String(kDplModuleStyleAName), QLatin1String(kDplModuleStyleAId)).isEmpty());
}

TEST_F(SysParaTest, AboutTakesTheNameFromTheLanguageFileAndKeepsItInTheEdition)
{
    const QDir resources(QStringLiteral(PU_SOURCE_DIR "/resources"));
    // Works on a copy of the shipped file in the test's folder, and the three globals below point
    // to that copy. They have to be set before the texts are asked for.
    ASSERT_TRUE(QFile::copy(resources.filePath(QStringLiteral("UtilityLanguage.ini")), exe + "UtilityLanguage.ini"));
    LanguageDir = exe;
    AppDir = exe;
    LangIniFileName = QStringLiteral("UtilityLanguage.ini");
    TOemClass* edition = GlobalVar->Edition.get();
    // With source 2 the name comes from the language file. The version and the web address come
    // from the edition, and the version gets a "Version: " in front.
    edition->AboutNameSource = 2;
    edition->UseVersion = 1;
    edition->Version = QStringLiteral("V9");
    edition->WebSiteSource = 1;
    edition->WebSite = QStringLiteral("https://example.invalid");
    const syspara::AboutTexts t = syspara::AboutTextsFor(edition);
    EXPECT_EQ(t.name, QStringLiteral("Velka Utility For Label"));
    // The call also changes the edition: the name it found is written back there.
    EXPECT_EQ(edition->AboutName, QStringLiteral("Velka Utility For Label"));
    EXPECT_EQ(t.version, QStringLiteral("Version: V9"));
    EXPECT_EQ(t.web, QStringLiteral("https://example.invalid"));
    EXPECT_EQ(t.email, QStringLiteral("support@velka-printers.example"));
}

TEST_F(SysParaTest, AboutWithAMissingLogoAndClearOnErrorShowsNoPictureAndNoError)
{
    AppDir = exe;
    GlobalVar->Edition->ShowLogo = 1;
    GlobalVar->Edition->LogoFile = QStringLiteral("missing.png");
    GlobalVar->Edition->ClearLogoOnError = 1;
    TfrmAbout about;
    auto* image = about.findChild<QLabel*>(QStringLiteral("Image1"));
    EXPECT_TRUE(image->pixmap().isNull());
    // The dialog is never shown, so its children would count as not visible in any case.
    // isHidden() is true only if the label itself was hidden.
    EXPECT_TRUE(image->isHidden());
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

TEST_F(SysParaTest, AnOptionThatCannotBeStoredGivesAnErrorAndNoSuccess)
{
    // Built while the file is still intact, so that only the saving fails and not the loading.
    TfrmSysPara dialog;
    // The store's file replaced by a folder of the same name: no write can succeed.
    ASSERT_TRUE(QFile::remove(sysPmPath()));
    ASSERT_TRUE(QDir().mkpath(sysPmPath()));
    dialog.findChild<QPushButton*>(QStringLiteral("btnOk"))->click();
    // One box for the whole press, with no success message after the error.
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].kind, core::BoxKind::Error);
    // Only the fixed start is compared, as the detail in the brackets can differ between systems.
    EXPECT_TRUE(boxes.boxes()[0].text.startsWith(QStringLiteral("The option could not be saved. (")))
        << boxes.boxes()[0].text.toStdString();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
}
