// Function tests of the test page: command plans per generation, their runner, and the button layout.
#include "tools/function_tests.h"

#include "core/mdlGlobal.h"
#include "printer/PrinterCMD.h"
#include "printer/mdlPrinterLib_ESC.h"

#include <QLoggingCategory>

// Turns the name of a test button into printer commands, sends them, and works out which buttons
// appear and where. FunctionTestPlan chooses steps or a dialog from the name and the
// ServiceContext without touching the port. RunFunctionTest opens the port, sends the steps in
// order and hands the dialog back for its caller to show. Generation 1 means V20 and 2 means V10,
// while 0 stops a run before any step. LayoutTestButtons numbers the visible buttons, and
// PlaceTestButton turns such a number into pixels.
Q_LOGGING_CATEGORY(lcFunctionTests, "pu.tools.functiontests")

namespace
{

// The length is passed along because a string_view need not end in a null character. The bytes are
// copied, so a step does not depend on the view's lifetime.
QByteArray bytesOf(std::string_view w)
{
    return QByteArray(w.data(), static_cast<qsizetype>(w.size()));
}

TestStep doStep(std::string_view word)
{
    return TestStep{.kind = TestStepKind::Do, .word = bytesOf(word), .value = {}};
}

TestStep setValStep(std::string_view word, const char* value)
{
    return TestStep{.kind = TestStepKind::SetVal, .word = bytesOf(word), .value = QLatin1String(value)};
}

// The commands of a button that sends the same on both generations, or nothing when it has its own rule.
QList<TestStep> commonSteps(const QString& b)
{
    if (b == QLatin1String("btnResetPrinter"))
        return {doStep(CmdWord("reset_printer"))};
    if (b == QLatin1String("btnPrintTestPage"))
        return {doStep(CmdWord("graph_sensor"))};
    if (b == QLatin1String("btnConfigPage"))
        return {doStep(CmdWord("configguration_page"))};
    if (b == QLatin1String("btnPrintModel"))
        return {doStep(CmdWord("tph_test_page"))};
    if (b == QLatin1String("Button13"))
        return {doStep(CmdWord("black_block"))};
    if (b == QLatin1String("Button6"))
        return {doStep(CmdWord("cutter_test"))};
    if (b == QLatin1String("Button8"))
        return {doStep(CmdWord("buzzer_test"))};
    // The literal carries only the inner quote marks; with the outer pair around it, it reads as
    // three quoted words: print, template and the file name.
    if (b == QLatin1String("Button14"))
        return {doStep(CmdWord(R"(print" "template" "ZC5.prn)"))};
    if (b == QLatin1String("Button17"))
        return {doStep(CmdWord(R"(print" "template" "ZS5.prn)"))};
    if (b == QLatin1String("Button18"))
        return {doStep(CmdWord(R"(print" "template" "ZSF5.prn)"))};
    if (b == QLatin1String("Button10"))
        return {doStep(CmdWord(R"(printer_action" "tray)"))};
    // An empty list tells FunctionTestPlan to go on to its own rules, so a button listed above
    // must have at least one step.
    return {};
}

}  // namespace

TestPlan FunctionTestPlan(const QString& b, const ServiceContext& ctx)
{
    TestPlan p;
    bool listed = false;
    for (const TestButton& t : TestButtons)
        listed = listed || b == QLatin1String(t.name);
    // An unlisted name returns with known still unset, unlike btnRfidTest, which is known but has
    // no steps.
    if (!listed)
        return p;
    p.known = true;
    // Every generation other than 1 takes the V10 commands below, including 0. RunFunctionTest
    // therefore returns before asking for a plan when the generation is 0.
    const bool v20 = ctx.generation() == 1;
    const TestStep locatLearn = doStep(CmdWord("locat_learn"));
    if (QList<TestStep> common = commonSteps(b); !common.isEmpty()) {
        p.steps = std::move(common);
    } else if (b == QLatin1String("btnCalibrateSensor")) {
        p.steps = {v20 ? locatLearn : doStep(CmdWord("calibrate_sensor"))};
    } else if (b == QLatin1String("btnFactoryDefault")) {
        // V10 gets this one command. V20 gets a second: tray models repeat factory_default, the
        // others clear the parameter zone, whose number is added only when the step is sent.
        p.steps = {doStep(CmdWord("factory_default"))};
        if (v20) {
            if (ctx.ModelIn(TrayGroup))
                p.steps << doStep(CmdWord("factory_default"));
            else
                p.steps << TestStep{.kind = TestStepKind::DoWithZone, .word = bytesOf(CmdWord("clr_param_zone")),
                                    .value = {}};
        }
    } else if (b == QLatin1String("BtnHavePaperAutoLearn")) {
        p.steps = {v20 ? locatLearn : doStep(CmdWord("rec_paper_learn"))};
    } else if (b == QLatin1String("BtnNoPaperAutoLearn")) {
        // V20 uses the same locat_learn for every kind of paper, so media_sensor has to be set
        // before it. V10 has a separate learning word for each kind.
        p.steps = v20 ? QList<TestStep>{setValStep(CmdWord("media_sensor"), "continuous"), locatLearn}
                      : QList<TestStep>{doStep(CmdWord("rec_nopaper_learn"))};
    } else if (b == QLatin1String("Button15")) {
        p.steps = v20 ? QList<TestStep>{setValStep(CmdWord("media_sensor"), "gap"), locatLearn}
                      : QList<TestStep>{doStep(CmdWord("label_learn"))};
    } else if (b == QLatin1String("Button16")) {
        p.steps = v20 ? QList<TestStep>{setValStep(CmdWord("media_sensor"), "black_mark"), locatLearn}
                      : QList<TestStep>{doStep(CmdWord("blackmark_learn"))};
    } else if (b == QLatin1String("Button12")) {
        if (v20)
            p.steps = {locatLearn};
        else
            p.dialog = TestDialog::AdvancedCalibration;
    } else if (b == QLatin1String("btnDisplayLang")) {
        p.dialog = TestDialog::DisplayLanguage;
    } else if (b == QLatin1String("Button19")) {
        p.dialog = TestDialog::TemplateOffsets;
    }
    // btnRfidTest: no command; the RFID tests have a page of their own.
    return p;
}

QByteArray TestStepBytes(const TestStep& step, std::uint8_t paramZone)
{
    switch (step.kind) {
    case TestStepKind::Do:
        return BuildDoCmd(step.word).bytes;
    case TestStepKind::DoWithZone: {
        // The zone digit follows the closing quote directly ("clr_param_zone"1); the builder takes only
        // quoted words, so the word is checked there and the digit added here.
        const BuiltTextCommand built = BuildDoCmd(step.word);
        // Empty bytes stand for a refused word; RunFunctionTest then writes nothing and counts the
        // step as not written.
        if (!built.ok())
            return {};
        QByteArray bytes = built.bytes;
        // The digit goes in front of the command's ending, not after it. number() writes decimal
        // text, so zone 1 becomes the character 1 and not a byte of value 1.
        bytes.insert(bytes.size() - qsizetype(TextCommand::End.size()), QByteArray::number(paramZone));
        return bytes;
    }
    case TestStepKind::SetVal:
        return BuildSetValCmd(step.word, step.value, true).bytes;
    }
    return {};
}

FunctionTestResult RunFunctionTest(const QString& button, const ServiceContext& ctx)
{
    FunctionTestResult r;
    if (!OpenPortIfClosed())
        return r;
    // The port was opened just above, so this early return has to close it again.
    if (ctx.generation() == 0) {
        r.outcome = ServiceOutcome::NoGeneration;
        ClosePort();
        return r;
    }
    r.outcome = ServiceOutcome::Done;
    const TestPlan plan = FunctionTestPlan(button, ctx);
    for (const TestStep& step : plan.steps) {
        // A step counts as failed until a write succeeds, which covers a refused word and a port
        // that does not open.
        bool notWritten = true;
        switch (step.kind) {
        case TestStepKind::Do:
            notWritten = DoCmdAndClose(step.word);
            break;
        case TestStepKind::DoWithZone: {
            const QByteArray bytes = TestStepBytes(step, ctx.paramZone);
            // An earlier step may have closed the port, so it is opened again when needed.
            if (!bytes.isEmpty() && EnsurePortOpen()) {
                LastEscResult = EscWriteData(bytes);
                notWritten = LastEscResult.load() != 0;
            }
            ClosePortQuiet();
            break;
        }
        case TestStepKind::SetVal:
            notWritten = SetValLower(step.word, step.value);
            break;
        }
        // A failed step is logged and the next one still runs. The outcome stays Done, so only
        // stepsWritten shows the gap: two steps with one failure give 1.
        if (notWritten)
            qCWarning(lcFunctionTests) << button << "command not written:" << step.word;
        else
            ++r.stepsWritten;
    }
    r.dialog = plan.dialog;
    // The plan for AdvancedCalibration has no steps, so the port opened at the top is still open
    // on return, and closing it falls to whoever handles the dialog.
    if (plan.dialog != TestDialog::AdvancedCalibration)
        ClosePort();
    return r;
}

bool SwitchToTestProgram()
{
    // DoCmdAndClose returns true on failure, while this function returns true on success;
    // LastEscResult is set to match, 0 for written and -1 for not.
    const bool notWritten = DoCmdAndClose(bytesOf(CmdWord("switch_test")));
    LastEscResult = notWritten ? -1 : 0;
    return !notWritten;
}

QList<TestButtonState> LayoutTestButtons(const ServiceContext& ctx)
{
    QList<TestButtonState> out;
    int slot = 0;
    // The order of the decide calls is the order on the page: a visible button takes the next
    // slot, a hidden one gets -1 and uses none. The return value is the index in out, not the
    // slot.
    auto decide = [&](const char* name, bool visible, bool enabled = true) {
        TestButtonState s{.name = QLatin1String(name), .visible = visible, .enabled = enabled, .slot = -1};
        if (visible)
            s.slot = slot++;
        out << s;
        return out.size() - 1;
    };
    const bool tray = ctx.ModelIn(TrayGroup);
    const bool v20 = ctx.generation() == 1;
    const bool v10 = ctx.generation() == 2;
    // The feature wins over everything. Without it the button is hidden on tray models and shown
    // on others only in factory mode.
    auto autoLearn = [&](const char* feature) {
        if (ctx.HasFeature(feature))
            return true;
        return tray ? false : ctx.factoryMode;
    };
    // The yes feature is tested last, so it wins when a model has both; with neither, factory mode
    // decides.
    auto study = [&](const char* no, const char* yes) {
        bool shown = ctx.factoryMode;
        if (ctx.HasFeature(no))
            shown = false;
        if (ctx.HasFeature(yes))
            shown = true;
        return shown;
    };

    decide("btnCalibrateSensor", !tray);
    decide("btnFactoryDefault", true);
    decide("btnConfigPage", !tray);
    decide("btnPrintTestPage", !ctx.HasFeature("FTNNo_N_PrintTestPage"));
    decide("btnPrintModel", !tray);
    // Button12: not for a model of the hide list; then it and the learning button with paper are enabled
    // only on V10 printers.
    const qsizetype button12 = decide("Button12", !tray && !ctx.modelInHideList);
    // This has to be settled before BtnHavePaperAutoLearn is laid out, as both buttons share it.
    // Tray models, and generations other than 1 and 2, keep the initial true.
    bool paperLearnEnabled = true;
    if (!tray) {
        if (v20)
            paperLearnEnabled = false;
        else if (v10)
            paperLearnEnabled = true;
        // The entry is changed through its index, which stays valid because out only grows at the
        // end.
        out[button12].enabled = paperLearnEnabled;
    }
    const bool cutTest = ctx.HasFeature("FTNNo_CutTest");
    decide("Button6", cutTest, cutTest);
    const bool buzzerTest = ctx.HasFeature("FTNNo_BuzzerTest");
    decide("Button8", buzzerTest, buzzerTest);
    decide("BtnHavePaperAutoLearn", autoLearn("FTNNo_HavePaperAutoLearn_SupportStyle__01_IsY"), paperLearnEnabled);
    decide("BtnNoPaperAutoLearn", autoLearn("FTNNo_NoPaperAutoLearn_SupportStyle__01_IsY"));
    decide("Button16", study("FTNNo_N_BlackStudy", "FTNNo_Y_BlackStudy"));
    decide("Button15", study("FTNNo_N_LabelStudy", "FTNNo_Y_LabelStudy"));
    decide("btnDisplayLang", ctx.factoryMode && ctx.HasFeature("FTNNo_btnDisplayLang"));
    decide("btnRfidTest", ctx.debugMode);
    decide("Button19", ctx.ModelIn(TemplateOffsetModel));
    // Both branches add an entry for the same five buttons, so the result has them whether shown
    // or not. On tray models the first two take the next free slots.
    if (tray) {
        decide("Button10", true);
        decide("Button13", true);
    } else {
        for (const char* name : {"Button10", "Button13", "Button14", "Button17", "Button18"})
            decide(name, false);
    }
    decide("btnResetPrinter", false);
    if (tray) {
        for (const char* name : {"Button14", "Button17", "Button18"})
            decide(name, false);
    }
    return out;
}

// Slots fill two columns row by row. Slot 3 with a row height of 30 and a button width of 120
// gives left 2 * 23 + 120 = 166 and top 1 * (30 + 14) + 17 = 61. Pass only slots of visible
// buttons: -1 would land on the right-hand place of the first row.
TestSlotPosition PlaceTestButton(int slot, int rowHeight, int buttonWidth)
{
    constexpr int kTop = 17;
    constexpr int kLeft = 23;
    constexpr int kRowGap = 14;
    return TestSlotPosition{.left = slot % 2 == 0 ? kLeft : 2 * kLeft + buttonWidth,
                            .top = (slot / 2) * (rowHeight + kRowGap) + kTop};
}
