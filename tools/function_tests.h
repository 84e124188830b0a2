// Function tests of the test page: the command plan of each test button per generation, its runner, and the two-column layout of the buttons a model shows.
#pragma once

#include "tools/printer_status.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// ---- Command plans ---------------------------------------------------------------------------------------

enum class TestStepKind {
    Do,          // do <word>: opens the port when closed, writes, closes quietly
    DoWithZone,  // the same with the decimal ParamZone written right behind the word's closing quote
    SetVal,      // setval <word> "<value>" (value lower-cased) on the open port
};

struct TestStep {
    TestStepKind kind = TestStepKind::Do;
    QByteArray word;  // quoted command word(s), as sent
    QString value;    // SetVal only
    bool operator==(const TestStep&) const = default;
};

// What a test button does besides its commands.
enum class TestDialog {
    None,
    AdvancedCalibration,  // V10 Button12: the advanced calibration dialog, the port left open meanwhile
    DisplayLanguage,      // btnDisplayLang: closes the port, then the display-language dialog
    TemplateOffsets,      // Button19: closes the port, then the template-offset dialog
};

struct TestPlan {
    bool known = false;  // the button is one of the test buttons
    QList<TestStep> steps;
    TestDialog dialog = TestDialog::None;
};

// Every test button served by the one handler, in the order of the page's action table, with the
// language key of its caption (empty: the language application sets it; Button13 shows the caption of
// btnPrintModel followed by "2").
struct TestButton {
    const char* name;
    const char* captionKey;
};
inline constexpr TestButton TestButtons[] = {
    {.name = "btnCalibrateSensor", .captionKey = "btnCalibrateSensor"},
    {.name = "btnFactoryDefault", .captionKey = "btnFactoryDefault"},
    {.name = "btnResetPrinter", .captionKey = "btnResetPrinter"},
    {.name = "btnPrintTestPage", .captionKey = "btnPrintTestPage"},
    {.name = "btnConfigPage", .captionKey = "btnConfigPage"},
    {.name = "btnPrintModel", .captionKey = "btnPrintModel"},
    {.name = "Button13", .captionKey = "btnPrintModel"},
    {.name = "Button6", .captionKey = "btnCCT"},
    {.name = "Button8", .captionKey = "btnBFT"},
    {.name = "BtnHavePaperAutoLearn", .captionKey = "btnAutoLearnWithPaper"},
    {.name = "BtnNoPaperAutoLearn", .captionKey = "btnAutoLearnWithoutPaper"},
    {.name = "Button15", .captionKey = "btnAutoLearnWithLabel"},
    {.name = "Button16", .captionKey = "btnAutoLearnWithBlackmark"},
    {.name = "Button14", .captionKey = "btnZC5PrintTest"},
    {.name = "Button17", .captionKey = "btnZF5PrintTest"},
    {.name = "Button18", .captionKey = "btnZSF5PrintTest"},
    {.name = "Button10", .captionKey = "btnPalletControl"},
    {.name = "Button12", .captionKey = "btnAC"},
    {.name = "btnDisplayLang", .captionKey = ""},
    {.name = "Button19", .captionKey = "btnSlashHeight"},
    {.name = "btnRfidTest", .captionKey = ""},
};

// The plan of one button for the printer described by `ctx` (generation 1 = V20, 2 = V10).
TestPlan FunctionTestPlan(const QString& button, const ServiceContext& ctx);

// The bytes a step puts on the wire (prefix, verb, word(s), value, CR LF); empty when refused.
QByteArray TestStepBytes(const TestStep& step, std::uint8_t paramZone);

struct FunctionTestResult {
    ServiceOutcome outcome = ServiceOutcome::PortFailed;
    TestDialog dialog = TestDialog::None;  // the dialog the window opens now (port already closed but for
                                           // AdvancedCalibration)
    int stepsWritten = 0;                  // commands that reached the port
};

// The handler of every test button: OpenPortIfClosed; with ProtocolGeneration 0 (not detected again
// here) NoGeneration after closing; else the button's steps, then ClosePort, except for the two dialogs
// that close the port before they open and the advanced calibration, which the window closes after its
// dialog. Write failures of the test commands are not reported, as on the printer's own panel.
FunctionTestResult RunFunctionTest(const QString& button, const ServiceContext& ctx);

// The factory-only switch to the printer's test program: do "switch_test" (opens and closes the port).
// True when written.
bool SwitchToTestProgram();

// ---- Layout -------------------------------------------------------------------------------------------------

struct TestButtonState {
    QString name;
    bool visible = false;
    bool enabled = true;
    int slot = -1;  // grid slot when placed: row = slot / 2, column = slot % 2
};

// Visibility, enabling and grid slots of the test buttons for the model of `ctx`, in the order the layout
// decides them. A hidden button takes no slot; slots fill the left column and then the right column of a
// row. Buttons the layout never shows (btnResetPrinter, Button14, Button17, Button18 outside the tray
// group) are listed hidden.
QList<TestButtonState> LayoutTestButtons(const ServiceContext& ctx);

// Pixel position of a grid slot: top = (slot div 2) x (rowHeight + 14) + 17, left = 23 for the left
// column and 2 x 23 + buttonWidth for the right one.
struct TestSlotPosition {
    int left = 0;
    int top = 0;
};
TestSlotPosition PlaceTestButton(int slot, int rowHeight, int buttonWidth);
