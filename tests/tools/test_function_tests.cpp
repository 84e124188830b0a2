// Tests of the function-test buttons: the bytes each one sends per generation against the simulator, and the button layout.
#include "tools_sim_fixture.h"

#include "tools/function_tests.h"

#include <gtest/gtest.h>

namespace
{

// Builds the full line as it travels: the simulator's command prefix, the body as given, and a
// closing CR LF. The quotes belong to the body, so the callers write them in raw strings.
QByteArray cmdLine(const char* body)
{
    return sim::commandPrefix() + body + "\r\n";
}

// One click and its expected result. The generation chooses between the V20 commands (1) and the
// V10 commands (2), and some buttons also depend on the model or on factory mode.
struct ButtonCase {
    const char* name;
    const char* button;
    int generation;
    const char* model;
    bool factory;
    QList<QByteArray> sent;  // every command the printer receives, in order
    // Defaults to None, so a case names a dialog only when its button opens one.
    TestDialog dialog = TestDialog::None;
};
void PrintTo(const ButtonCase& c, std::ostream* os) { *os << c.name; }

// Takes the parameter through WithParamInterface because the class already has a fixture as its
// base; TestWithParam would bring in a second Test base.
class FunctionTestButtons : public ToolsSimTest, public ::testing::WithParamInterface<ButtonCase> {
protected:
    FunctionTestButtons() : ToolsSimTest("qM5C", 1) {}
};

TEST_P(FunctionTestButtons, SendsItsCommandsAndClosesThePort)
{
    const ButtonCase& c = GetParam();
    // The context starts from the generation alone; model, factory mode and zone are then set from
    // the case, so the model given to the fixture does not decide which commands are chosen.
    ServiceContext x = ctx(c.generation);
    x.in.model = QLatin1String(c.model);
    x.factoryMode = c.factory;
    // Factory mode works on zone 0 and normal mode on zone 1, which is where the digit after
    // clr_param_zone in the expected commands comes from.
    x.paramZone = c.factory ? 0 : 1;
    const FunctionTestResult r = RunFunctionTest(QLatin1String(c.button), x);
    ASSERT_EQ(r.outcome, ServiceOutcome::Done);
    EXPECT_EQ(r.dialog, c.dialog);
    // The count reported by the function has to agree with the commands listed, so a step that was
    // skipped or sent twice shows up even before the bytes are compared.
    EXPECT_EQ(r.stepsWritten, c.sent.size());
    // A case that sends nothing has nothing to wait for. The others wait up to 2000 ms, because
    // the simulator may receive the last command after the call has returned.
    ASSERT_TRUE(c.sent.isEmpty() || printer.waitForCommands(int(c.sent.size()), 2000));
    EXPECT_EQ(commandBytes(), c.sent);
    EXPECT_EQ(PortIsOpen.load(), 0);
}

// On V20 the paper kinds share locat_learn and differ in the media_sensor value written before it,
// so that order matters; on V10 each kind has a learning command of its own. The factory default
// of DYY-11VK is sent twice and clears no zone, while qM5C sends it once and then clears the zone
// of its mode. The last two cases send nothing, yet still have to end with the outcome Done.
INSTANTIATE_TEST_SUITE_P(
    EveryButton, FunctionTestButtons,
    ::testing::Values(
        ButtonCase{"CalibrateV20", "btnCalibrateSensor", 1, "qM5C", false, {cmdLine(R"(do "locat_learn")")}},
        ButtonCase{"CalibrateV10", "btnCalibrateSensor", 2, "qM3N", false, {cmdLine(R"(do "calibrate_sensor")")}},
        ButtonCase{"FactoryDefaultV20", "btnFactoryDefault", 1, "qM5C", false,
                   {cmdLine(R"(do "factory_default")"), cmdLine(R"(do "clr_param_zone"1)")}},
        ButtonCase{"FactoryDefaultV20FactoryMode", "btnFactoryDefault", 1, "qM5C", true,
                   {cmdLine(R"(do "factory_default")"), cmdLine(R"(do "clr_param_zone"0)")}},
        ButtonCase{"FactoryDefaultV20TrayTwice", "btnFactoryDefault", 1, "DYY-11VK", false,
                   {cmdLine(R"(do "factory_default")"), cmdLine(R"(do "factory_default")")}},
        ButtonCase{"FactoryDefaultV10", "btnFactoryDefault", 2, "qM3N", false, {cmdLine(R"(do "factory_default")")}},
        ButtonCase{"ResetPrinter", "btnResetPrinter", 2, "qM3N", false, {cmdLine(R"(do "reset_printer")")}},
        ButtonCase{"SensorGraph", "btnPrintTestPage", 1, "qM5C", false, {cmdLine(R"(do "graph_sensor")")}},
        ButtonCase{"ConfigPage", "btnConfigPage", 2, "qM3N", false, {cmdLine(R"(do "configguration_page")")}},
        ButtonCase{"HeadPattern", "btnPrintModel", 1, "qM5C", false, {cmdLine(R"(do "tph_test_page")")}},
        ButtonCase{"BlackBlock", "Button13", 1, "DYY-11VK", false, {cmdLine(R"(do "black_block")")}},
        ButtonCase{"CutterTest", "Button6", 2, "qM3N", false, {cmdLine(R"(do "cutter_test")")}},
        ButtonCase{"BuzzerTest", "Button8", 1, "qM5C", false, {cmdLine(R"(do "buzzer_test")")}},
        ButtonCase{"PaperLearnV20", "BtnHavePaperAutoLearn", 1, "qM5C", false, {cmdLine(R"(do "locat_learn")")}},
        ButtonCase{"PaperLearnV10", "BtnHavePaperAutoLearn", 2, "qM3N", false, {cmdLine(R"(do "rec_paper_learn")")}},
        ButtonCase{"NoPaperLearnV20", "BtnNoPaperAutoLearn", 1, "qM5C", false,
                   {cmdLine(R"(setval "media_sensor" "continuous")"), cmdLine(R"(do "locat_learn")")}},
        ButtonCase{"NoPaperLearnV10", "BtnNoPaperAutoLearn", 2, "qM3N", false, {cmdLine(R"(do "rec_nopaper_learn")")}},
        ButtonCase{"LabelLearnV20", "Button15", 1, "qM5C", false,
                   {cmdLine(R"(setval "media_sensor" "gap")"), cmdLine(R"(do "locat_learn")")}},
        ButtonCase{"LabelLearnV10", "Button15", 2, "qM3N", false, {cmdLine(R"(do "label_learn")")}},
        ButtonCase{"BlackMarkLearnV20", "Button16", 1, "qM5C", false,
                   {cmdLine(R"(setval "media_sensor" "black_mark")"), cmdLine(R"(do "locat_learn")")}},
        ButtonCase{"BlackMarkLearnV10", "Button16", 2, "qM3N", false, {cmdLine(R"(do "blackmark_learn")")}},
        ButtonCase{"TemplateZC5", "Button14", 1, "DYY-11VK", false, {cmdLine(R"(do "print" "template" "ZC5.prn")")}},
        ButtonCase{"TemplateZS5", "Button17", 1, "DYY-11VK", false, {cmdLine(R"(do "print" "template" "ZS5.prn")")}},
        ButtonCase{"TemplateZSF5", "Button18", 1, "DYY-11VK", false,
                   {cmdLine(R"(do "print" "template" "ZSF5.prn")")}},
        ButtonCase{"Tray", "Button10", 1, "DYY-11VK", false, {cmdLine(R"(do "printer_action" "tray")")}},
        ButtonCase{"AdvancedCalibrationV20", "Button12", 1, "qM5C", false, {cmdLine(R"(do "locat_learn")")}},
        ButtonCase{"TemplateOffsetsOpenTheirDialog", "Button19", 1, "DYY-11VKC", false, {},
                   TestDialog::TemplateOffsets},
        ButtonCase{"RfidTestSendsNothing", "btnRfidTest", 2, "qM3N", false, {}}),
    [](const ::testing::TestParamInfo<ButtonCase>& info) { return std::string(info.param.name); });

class FunctionTestsSim : public ToolsSimTest {
protected:
    FunctionTestsSim() : ToolsSimTest("qM5C", 1) {}
};

// Walks the whole button table with generation 0, so a button added to the table later is covered
// as well. Even buttons whose command is the same on both generations must stop before the port is
// opened.
TEST_F(FunctionTestsSim, WithoutAGenerationEveryButtonSendsNothing)
{
    for (const TestButton& b : TestButtons) {
        const FunctionTestResult r = RunFunctionTest(QLatin1String(b.name), ctx(0));
        EXPECT_EQ(r.outcome, ServiceOutcome::NoGeneration) << b.name;
    }
    EXPECT_TRUE(printer.commands().isEmpty());
    EXPECT_EQ(PortIsOpen.load(), 0);
}

TEST_F(FunctionTestsSim, TheTestProgramSwitchNeedsNoGeneration)
{
    // The switch takes no context, so the global generation is cleared to show that it does not
    // stop for lack of one.
    ProtocolGeneration = 0;
    EXPECT_TRUE(SwitchToTestProgram());
    ASSERT_TRUE(printer.waitForCommands(1, 2000));
    EXPECT_EQ(commandBytes(), QList<QByteArray>({cmdLine(R"(do "switch_test")")}));
    EXPECT_EQ(LastEscResult.load(), 0);
}

// Points the port setting at a loopback port where no listener is expected, so opening fails. The
// failure shows twice, in the false result and in LastEscResult, which is -1 here and 0 after a
// good send.
TEST_F(FunctionTestsSim, TheTestProgramSwitchReportsAPortThatDoesNotOpen)
{
    PortSetting = QStringLiteral("NET,127.0.0.1,1");
    EXPECT_FALSE(SwitchToTestProgram());
    EXPECT_EQ(LastEscResult.load(), -1);
}

// ---- Layout ---------------------------------------------------------------------------------------------------

ServiceContext layoutCtx(const char* model, int generation, bool factory, QSet<QString> features = {})
{
    ServiceContext c;
    c.in.model = QLatin1String(model);
    c.in.generation = generation;
    c.factoryMode = factory;
    // The set is captured by value because the lambda is stored in the returned context and is
    // called after this function's argument is gone.
    c.in.feature = [features](const QString& id) { return features.contains(id); };
    return c;
}

// Returns the names of the visible buttons in slot order, which QMap gives by sorting its keys. On
// the way it checks that a button is visible exactly when its slot is 0 or more.
QStringList placed(const QList<TestButtonState>& states)
{
    QMap<int, QString> bySlot;
    for (const TestButtonState& s : states) {
        EXPECT_EQ(s.visible, s.slot >= 0) << s.name.toStdString();
        if (s.slot >= 0)
            bySlot.insert(s.slot, s.name);
    }
    // Slots 0, 1 and 3 would give a size of 3 against a last key plus one of 4, and so fail. The
    // empty case is handled apart because lastKey must not be called on an empty map.
    EXPECT_EQ(bySlot.size(), bySlot.isEmpty() ? 0 : bySlot.lastKey() + 1) << "slots leave no gaps";
    return bySlot.values();
}

TEST(TestButtonLayout, APlainModelShowsTheStandardButtonsWithoutGaps)
{
    const QList<TestButtonState> states = LayoutTestButtons(layoutCtx("qM3N", 2, false));
    EXPECT_EQ(placed(states), QStringList({"btnCalibrateSensor", "btnFactoryDefault", "btnConfigPage",
                                           "btnPrintTestPage", "btnPrintModel", "Button12"}));
}

// The expected list is that of the plain model without Button12, its last entry. Both generations
// are tried, so the hide list has to win on each.
TEST(TestButtonLayout, AModelOfTheHideListHasNoAdvancedCalibrationButton)
{
    for (int generation : {1, 2}) {
        SCOPED_TRACE(generation);
        ServiceContext c = layoutCtx("qM3N", generation, false);
        c.modelInHideList = true;
        const QList<TestButtonState> states = LayoutTestButtons(c);
        EXPECT_EQ(placed(states), QStringList({"btnCalibrateSensor", "btnFactoryDefault", "btnConfigPage",
                                               "btnPrintTestPage", "btnPrintModel"}));
    }
}

// The tray model drops the sensor calibration, configuration page and head pattern buttons; the
// ones that remain move up, so the slots stay without gaps.
TEST(TestButtonLayout, TheTrayGroupShowsTrayAndBlackBlock)
{
    const QList<TestButtonState> states = LayoutTestButtons(layoutCtx("DYY-11VKC", 1, false));
    EXPECT_EQ(placed(states),
              QStringList({"btnFactoryDefault", "btnPrintTestPage", "Button19", "Button10", "Button13"}));
}

TEST(TestButtonLayout, FactoryModeShowsTheLearningButtonsBlackMarkFirst)
{
    const QList<TestButtonState> states =
        LayoutTestButtons(layoutCtx("qM5C", 1, true, {"FTNNo_CutTest", "FTNNo_N_PrintTestPage"}));
    // Button16, the black mark learning, comes before Button15, the label learning, against the
    // order of their numbers. btnPrintTestPage is missing and the buttons after it close the gap.
    EXPECT_EQ(placed(states), QStringList({"btnCalibrateSensor", "btnFactoryDefault", "btnConfigPage",
                                           "btnPrintModel", "Button12", "Button6", "BtnHavePaperAutoLearn",
                                           "BtnNoPaperAutoLearn", "Button16", "Button15"}));
    // Disabled is not the same as hidden: both buttons are in the list above and keep their slots,
    // but cannot be pressed.
    for (const TestButtonState& s : states) {
        if (s.name == QLatin1String("Button12") || s.name == QLatin1String("BtnHavePaperAutoLearn")) {
            EXPECT_FALSE(s.enabled) << "disabled on V20";
        }
    }
}

// Both features are present at once, so the result depends on their precedence and not on one of
// them being absent.
TEST(TestButtonLayout, LabelStudyYesWinsOverNo)
{
    const QList<TestButtonState> states =
        LayoutTestButtons(layoutCtx("qM3N", 2, false, {"FTNNo_N_LabelStudy", "FTNNo_Y_LabelStudy"}));
    EXPECT_TRUE(placed(states).contains(QStringLiteral("Button15")));
}

// Two calls with the same context must agree, so the layout may not build on what an earlier call
// left behind.
TEST(TestButtonLayout, ApplyingTwiceGivesTheSameLayout)
{
    const ServiceContext c = layoutCtx("qM5C", 1, true);
    const QList<TestButtonState> a = LayoutTestButtons(c);
    const QList<TestButtonState> b = LayoutTestButtons(c);
    EXPECT_EQ(placed(a), placed(b));
}

// Even slots go left and odd slots right, two to a row. With the arguments 44 and 179, slot 1 lies
// at 2 * 23 + 179 = 225 from the left, and slot 2 starts the next row at 44 + 14 + 17 = 75 from
// the top.
TEST(TestButtonLayout, SlotsFillLeftThenRight)
{
    EXPECT_EQ(PlaceTestButton(0, 44, 179).left, 23);
    EXPECT_EQ(PlaceTestButton(0, 44, 179).top, 17);
    EXPECT_EQ(PlaceTestButton(1, 44, 179).left, 2 * 23 + 179);
    EXPECT_EQ(PlaceTestButton(1, 44, 179).top, 17);
    EXPECT_EQ(PlaceTestButton(2, 44, 179).top, 44 + 14 + 17);
    EXPECT_EQ(PlaceTestButton(2, 44, 179).left, 23);
}

}  // namespace
