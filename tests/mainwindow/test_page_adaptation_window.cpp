// The page adaptation as the main window applies it: tabs, second-page rows and the factory question.
#include "read_write_window_fixture.h"

#include "../debug_mode_for_test.h"
#include "core/mdlGlobalVar.h"

namespace
{

using namespace read_write_window_test;

// Connects the window to a simulated model at a given generation, lets ApplyCurPrtModel adapt the
// pages and reads back which tabs and controls are hidden. The first two tests apply one model at
// generations 1 and 2, so the differences come from the generation alone. The last one counts
// questions instead, and needs debug mode switched on after connecting and before applying.
class PageAdaptationWindow : public ReadWriteWindowTest
{
};

TEST_F(PageAdaptationWindow, AGenerationOnePrinterGetsItsSecondPageRows)
{
    connectTo("qR5A", 1);
    window->ApplyCurPrtModel();
    EXPECT_TRUE(window->IsTabPageVisible(ctl("tabComSet2")));
    for (const char* shown : {"txt2PageWidth", "cmbCutterRetreat", "txt2HeatTime", "lbl2PageWidth"})
        EXPECT_FALSE(ctl(shown)->isHidden()) << shown;
    for (const char* hidden : {"CheckBox5", "CheckBox10", "cmbPrintMode", "txtDetectNumber", "txtZPrintWidth",
                               "txtDLabelWidth"})
        EXPECT_TRUE(ctl(hidden)->isHidden()) << hidden;
    EXPECT_FALSE(window->IsTabPageVisible(ctl("tabIntelligentVar")));
}

TEST_F(PageAdaptationWindow, TheSameModelOnGenerationTwoKeepsOnlyTheCutterRetreatRow)
{
    connectTo("qR5A", 2);
    window->ApplyCurPrtModel();
    EXPECT_FALSE(ctl("cmbCutterRetreat")->isHidden());
    EXPECT_TRUE(ctl("txt2PageWidth")->isHidden());
    EXPECT_FALSE(ctl("txtDLabelWidth")->isHidden());
    EXPECT_TRUE(window->IsTabPageVisible(ctl("tabComSet")));
}

TEST_F(PageAdaptationWindow, InFactoryAndDebugModeTheDefaultSetQuestionIsAskedOnce)
{
    connectTo("qM5C", 2, {QStringLiteral("-Factory")});
    ASSERT_NE(GlobalVar, nullptr);
    SwitchOnDebugMode(*GlobalVar, root + QStringLiteral("/debug/"));
    // Reset after connecting, so that the 1 expected below counts only this call.
    window->LoadLastReadAsked = 0;
    window->ApplyCurPrtModel();
    EXPECT_EQ(window->LoadLastReadAsked, 1);
    // Taken after the first question; an unchanged total then rules out a further box.
    const qsizetype asked = boxes.boxes().size();
    window->ApplyCurPrtModel();
    EXPECT_EQ(boxes.boxes().size(), asked); // the kept answer decides from now on
    GlobalVar->DebugMode = 0;
}

} // namespace
