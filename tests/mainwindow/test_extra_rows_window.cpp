// The print-height row with its set button and the resolution row, through the main window against the printer simulator.
#include "read_write_window_fixture.h"

#include "core/debug_log.h"
#include "core/mdlGlobal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <string>

namespace
{

using namespace read_write_window_test;

// Each test connects a simulated printer, applies its model, acts on a control and then compares
// up to three records: the commands the simulator logged, the message boxes that were shown, and
// the outcome the window keeps in LastPrintHeightOutcome.
class ExtraRowsWindow : public ReadWriteWindowTest
{
protected:
    // Compares the whole box text with the English message, so the answer means something only
    // while the interface is in English.
    bool successShown() const
    {
        for (const auto& box : boxes.boxes()) {
            if (box.text == englishSetSuccess())
                return true;
        }
        return false;
    }
    // The window with DYY-11VKC, the model of its edition.
    void connectToDyy(int generation)
    {
        useEdition("Velka_WIRPALS");
        connectTo("DYY-11VKC", generation);
        // Applied last, because the rows the tests look for depend on the model in force.
        window->ApplyCurPrtModel();
    }
    // Types the print height and clicks its set button.
    void setHeight(const QString& text)
    {
        // The text goes in before both records are cleared, so they hold only what the click
        // causes. That lets the tests expect exact counts, such as one command and one box.
        ctl<QLineEdit>("txt2PrintHeight")->setText(text);
        sim->clearLog();
        boxes.clear();
        ctl<QPushButton>("page2BtnHeight")->click();
    }
};

TEST_F(ExtraRowsWindow, TheDyy11VkcPlacesThePrintHeightRowWithItsButton)
{
    connectToDyy(1);
    EXPECT_TRUE(window->IsTabPageVisible(ctl("tabComSet2")));
    // isHidden looks at the widget itself and not at its ancestors, so the check does not depend
    // on the second page being in front.
    for (const char* shown : {"lbl2PrintHeight", "txt2PrintHeight", "Label27", "page2BtnHeight"})
        EXPECT_FALSE(ctl(shown)->isHidden()) << shown;
    EXPECT_TRUE(ctl("CheckBox11")->isHidden()); // the row's read/write box is never shown
    EXPECT_EQ(ctl<QLabel>("lbl2PrintHeight")->text(), QStringLiteral("Print height"));
    EXPECT_EQ(ctl<QLabel>("Label27")->text(), QStringLiteral("0 to 165mm"));
    EXPECT_EQ(ctl<QPushButton>("page2BtnHeight")->text(), QStringLiteral("Set"));
}

// The rows of the second page, by their labels, from the top, as the window shows them.
std::string ShownSecondPageRows(const TfrmSetTool& window)
{
    // A page without a grid layout gives null here; the loop then does not run and the result is
    // an empty string, which fails the comparison instead of crashing.
    auto* grid = qobject_cast<QGridLayout*>(window.control(QStringLiteral("tabComSet2"))->layout());
    QStringList labels;
    for (int r = 0; grid != nullptr && r < grid->rowCount(); ++r) {
        // Column 0 holds the row labels. An empty cell gives null and is skipped, as is a hidden
        // label. An item spanning several rows would be named once for each of them.
        QLayoutItem* item = grid->itemAtPosition(r, 0);
        if (item != nullptr && item->widget() != nullptr && !item->widget()->isHidden())
            labels << item->widget()->objectName();
    }
    return labels.join(u' ').toStdString();
}

TEST_F(ExtraRowsWindow, TheSecondPageShowsItsRowsInTheOrderTheModelPlacesThem)
{
    connectToDyy(1);
    // The match is exact: a missing, additional or swapped row fails. The two literals are joined
    // by the language, so the space that ends the first one is needed.
    EXPECT_EQ(ShownSecondPageRows(*window), "lblPrintMode lblRiband lbl2Density lbl2BuzzerVolume lbl2HorizontalOffset "
                                            "lbl2VerticalOffset lblDetectionSwitch lbl2PrintHeight");
}

// The value range beside each edit of the second page, as the English file words it.
struct RangeLabel {
    const char* name;
    const char* english;
};
// Ranges of the rows DYY-11VKC shows; the print-height range, Label27, has its own test.
constexpr RangeLabel kDyyRanges[] = {
    {"Label24", "1 to 5"}, {"Label28", "0 to 3"}, {"Label30", "-30 to 30 dot"}, {"Label32", "-30 to 30 dot"}};

TEST_F(ExtraRowsWindow, TheSecondPageRowsShowTheirRangesInTheInterfaceLanguage)
{
    connectToDyy(1);
    for (const RangeLabel& range : kDyyRanges) {
        auto* label = ctl<QLabel>(range.name);
        ASSERT_NE(label, nullptr) << range.name;
        EXPECT_FALSE(label->isHidden()) << range.name;
        EXPECT_EQ(label->text(), QString::fromUtf8(range.english)) << range.name;
    }
    // The rows of other models, and their ranges, stay hidden.
    for (const char* hidden : {"Label29", "Label31", "Label17"})
        EXPECT_TRUE(ctl(hidden)->isHidden()) << hidden;

    // The position in LanguageIds doubles as the row of the language list. A language that is not
    // offered gives -1 and stops the test at the next line.
    const int chinese = int(window->LanguageIds.indexOf(QStringLiteral("2052")));
    ASSERT_GE(chinese, 0);
    choose(ctl<QComboBox>("cbbLanguageList"), chinese);
    ASSERT_EQ(CurLanguageId, QStringLiteral("2052"));
    // Label29 and Label31 are hidden for this model but are checked too: a language change must
    // also reach the rows that are not shown.
    for (const char* name : {"Label24", "Label28", "Label29", "Label30", "Label31", "Label32"})
        EXPECT_EQ(ctl<QLabel>(name)->text(), lang(QStringLiteral("2052"), name)) << name;
}

TEST_F(ExtraRowsWindow, APageWidthModelShowsThePaperWidthUnitAndTheHeatTimeRange)
{
    connectTo("qM5C", 1);
    window->ApplyCurPrtModel();
    auto* unit = ctl<QLabel>("Label17");
    ASSERT_NE(unit, nullptr);
    EXPECT_FALSE(unit->isHidden());
    // The unit takes its text from the key rdoMM, not from one named after the label.
    EXPECT_EQ(unit->text(), lang(QStringLiteral("1033"), "rdoMM"));
    EXPECT_FALSE(ctl("Label31")->isHidden());
    EXPECT_EQ(ctl<QLabel>("Label31")->text(), QStringLiteral("50 to 150 %"));
    EXPECT_TRUE(ctl("Label24")->isHidden());
    EXPECT_EQ(ShownSecondPageRows(*window), "lbl2PageWidth lblCutterRetreat lbl2HeatTime");
}

TEST_F(ExtraRowsWindow, TheOtherDyyModelDoesNotShowThePrintHeightRow)
{
    useEdition("Velka_WIRPAL");
    connectTo("DYY-11VK", 1);
    window->ApplyCurPrtModel();
    for (const char* hidden : {"lbl2PrintHeight", "txt2PrintHeight", "Label27", "page2BtnHeight"})
        EXPECT_TRUE(ctl(hidden)->isHidden()) << hidden;
    // The density edit must still be there, which shows that the print-height row alone is left
    // out and not the whole page.
    EXPECT_FALSE(ctl("txtl2Density")->isHidden());
}

TEST_F(ExtraRowsWindow, TheSetButtonSendsThePrintHeightInDotsAlone)
{
    connectToDyy(1);
    setHeight(QStringLiteral("20"));
    EXPECT_EQ(window->LastPrintHeightOutcome, TfrmSetTool::PrintHeightOutcome::Set);
    // 20 mm at 203 dpi: 160 dots, and nothing else.
    EXPECT_EQ(settingCommands(), QStringList{QStringLiteral("setval print_height 160")});
    // The full log is counted as well, so a query or any other command sent along with the setting
    // would fail here.
    ASSERT_EQ(sim->commands().size(), 1);
    EXPECT_TRUE(sim->commands()[0].unit.raw.endsWith("setval \"print_height\" \"160\"\r\n"));
    EXPECT_EQ(sim->word("print_height"), QByteArray("160"));
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].text, englishSetSuccess());
    // The button must be usable again after the click; the refused value and the failed open check
    // the same.
    EXPECT_TRUE(ctl("page2BtnHeight")->isEnabled());
}

TEST_F(ExtraRowsWindow, AHeightAboveTheRangeIsSentAsTheHighest)
{
    connectToDyy(1);
    setHeight(QStringLiteral("400"));
    // 400 is lowered to 165, the top of the range shown beside the edit, and the edit is rewritten
    // to show the value really used.
    EXPECT_EQ(ctl<QLineEdit>("txt2PrintHeight")->text(), QStringLiteral("165"));
    // 165 x 8 = 1320. The factor is eight whole dots per millimetre; 165 x 203 / 25.4 would give
    // about 1318.7.
    EXPECT_EQ(settingCommands(), QStringList{QStringLiteral("setval print_height 1320")});
}

TEST_F(ExtraRowsWindow, AHeightThatIsNoWholeNumberIsNamedAndNothingIsSent)
{
    connectToDyy(1);
    // The text starts with a digit, so a conversion that stopped at the first other character
    // would wrongly accept it as 1.
    setHeight(QStringLiteral("1a"));
    EXPECT_EQ(window->LastPrintHeightOutcome, TfrmSetTool::PrintHeightOutcome::BadValue);
    EXPECT_TRUE(units().isEmpty()); // the port was not even opened
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_TRUE(boxes.boxes()[0].text.startsWith(QStringLiteral("Print height: "))) << boxes.boxes()[0].text.toStdString();
    EXPECT_FALSE(successShown());
    EXPECT_TRUE(ctl("page2BtnHeight")->isEnabled());
}

TEST_F(ExtraRowsWindow, APrinterThatCannotBeReachedIsNeverReportedAsSet)
{
    connectToDyy(1);
    // Stopped only after the model is applied, so the row is in place and the click is the first
    // step to meet the missing printer.
    sim->stop();
    ctl<QLineEdit>("txt2PrintHeight")->setText(QStringLiteral("20"));
    boxes.clear();
    ctl<QPushButton>("page2BtnHeight")->click();
    EXPECT_EQ(window->LastPrintHeightOutcome, TfrmSetTool::PrintHeightOutcome::OpenFailed);
    EXPECT_FALSE(boxes.boxes().isEmpty()); // the open error
    EXPECT_FALSE(successShown());
    EXPECT_TRUE(ctl("page2BtnHeight")->isEnabled());
}

TEST_F(ExtraRowsWindow, OnTheNamedParameterGenerationNothingIsSentAndNoSuccessIsClaimed)
{
    connectToDyy(1);
    // A printer that answered the generation query as one of named parameters (the row stays shown).
    ProtocolGeneration = 2;
    ASSERT_FALSE(ctl("page2BtnHeight")->isHidden());
    setHeight(QStringLiteral("20"));
    EXPECT_EQ(window->LastPrintHeightOutcome, TfrmSetTool::PrintHeightOutcome::NotSent);
    // Looks at setting commands only, so this test does not rule out that the port was opened.
    EXPECT_TRUE(settingCommands().isEmpty());
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].text, lang(QStringLiteral("1033"), "PrintHeight_NotSent"));
}

TEST_F(ExtraRowsWindow, TheResolutionRowShowsWhatThePrinterReportedAndIsNeverWritten)
{
    connectTo("qM5C", 2);
    window->ApplyCurPrtModel();
    auto* dpi = ctl<QComboBox>("cmbDpi");
    auto* label = ctl<QLabel>("edtLbl_Dpi");
    ASSERT_NE(dpi, nullptr);
    ASSERT_NE(label, nullptr);
    EXPECT_FALSE(dpi->isHidden());
    EXPECT_FALSE(label->isHidden());
    EXPECT_FALSE(dpi->isEnabled());
    EXPECT_EQ(label->text(), QStringLiteral("Resolution"));
    // Two empty texts would also be equal, hence the separate check below that the row is not
    // empty.
    EXPECT_EQ(dpi->currentText(), sim->word("dpi"));
    // The code-page row, when the model has one, comes below it.
    EXPECT_FALSE(dpi->currentText().isEmpty());
    // Drops the traffic of connecting, so the loop below sees only what writing all settings
    // sends.
    sim->clearLog();
    window->WriteAllSettings();
    for (const QString& command : settingCommands())
        EXPECT_FALSE(command.contains(QLatin1String("dpi"))) << command.toStdString();
}

TEST_F(ExtraRowsWindow, AKeyOnlyModelHasTheCodePageRowInsteadOfTheResolutionRow)
{
    connectTo("qR355 Plus", 2);
    window->ApplyCurPrtModel();
    EXPECT_TRUE(ctl("cmbDpi")->isHidden());
    EXPECT_TRUE(ctl("edtLbl_Dpi")->isHidden());
    // The code-page row is shown, so the two checks above cannot pass merely because both rows are
    // missing.
    EXPECT_FALSE(ctl("cmbCodepage")->isHidden());
}

TEST_F(ExtraRowsWindow, TheModelsThatHideTheResolutionRowHideIt)
{
    useEdition("Velka_MORLID"); // the edition that offers U570
    connectTo("U570", 2);
    window->ApplyCurPrtModel();
    EXPECT_TRUE(ctl("cmbDpi")->isHidden());
    EXPECT_TRUE(ctl("edtLbl_Dpi")->isHidden());
}

TEST_F(ExtraRowsWindow, WithTheTestModelsMarkerTheHiddenResolutionRowIsShownTagged)
{
    const QString marker = RealTestMarkerPath();
    // The marker's folder may not exist yet. The file is left empty, since its presence is enough,
    // and it is created before the window connects and applies the model.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(marker).absolutePath()));
    QFile f(marker);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    useEdition("Velka_MORLID"); // the edition that offers U570
    connectTo("U570", 2);
    window->ApplyCurPrtModel();
    EXPECT_FALSE(ctl("cmbDpi")->isHidden());
    // The marker brings the row back for viewing only; the list stays disabled as on other models.
    EXPECT_FALSE(ctl("cmbDpi")->isEnabled());
    EXPECT_EQ(ctl<QLabel>("edtLbl_Dpi")->text(), QStringLiteral("Resolution") + GetRealTestTag());
    ASSERT_TRUE(QFile::remove(marker));
}

TEST_F(ExtraRowsWindow, TheResolutionLabelFollowsTheLanguage)
{
    connectTo("qM5C", 2);
    window->ApplyCurPrtModel();
    const int chinese = int(window->LanguageIds.indexOf(QStringLiteral("2052")));
    ASSERT_GE(chinese, 0);
    choose(ctl<QComboBox>("cbbLanguageList"), chinese);
    ASSERT_EQ(CurLanguageId, QStringLiteral("2052"));
    // The resolution caption has a key unlike its object name, while Label27, the print-height
    // range, is looked up under its own name.
    EXPECT_EQ(ctl<QLabel>("edtLbl_Dpi")->text(), lang(QStringLiteral("2052"), "Lang_All_00210262_13"));
    EXPECT_EQ(ctl<QLabel>("Label27")->text(), lang(QStringLiteral("2052"), "Label27"));
}

} // namespace
