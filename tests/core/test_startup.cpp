// Start-up switch, creation order, release order and the shutdown of the application core.
#include "test_startup_env.h"

#include "core/mdlConstLangVar.h"
#include "core/mdlGlobalCmdsVar.h"
#include "core/mdlGlobalFunc.h"
#include "core/mdlOemClass.h"

#include <stdexcept>
#include <utility>

namespace
{

// Drives the core's start-up and shutdown and checks the order of their steps and the globals they
// leave behind. The first two tests call StartUp and ShutDown directly, while the others go
// through core::RunStartUp and then check the started state or release it again. Hooks stand in
// for forms and objects, and a lifecycle observer records the step names, so an order is checked
// by comparing string lists. The globals, hooks and observer are shared by the whole process, so
// each must be reset before the next test relies on it.
struct FactoryCase {
    QStringList arguments;
    bool factory;
};

} // namespace

TEST(StartUpSwitch, FactoryCountsOnlyAsTheExactFirstArgument)
{
    // The match is exact in case, spacing and dashes, and only position one counts: {"-EN",
    // "-Factory"} holds the right text but stays false. The empty list covers a start without
    // arguments.
    const FactoryCase cases[] = {
        {{}, false},
        {{"-Factory"}, true},
        {{"-Factory", "-EN"}, true},
        {{"-EN", "-Factory"}, false},
        {{"-factory"}, false},
        {{"-FACTORY"}, false},
        {{"Factory"}, false},
        {{"-Factory "}, false},
        {{" -Factory"}, false},
        {{"--Factory"}, false},
    };
    for (const FactoryCase& c : cases) {
        // Without this reset, values left by the previous case could pass for the result of this
        // one.
        ResetGlobals();
        StartUp(c.arguments);
        EXPECT_EQ(IsFactoryArgument(c.arguments), c.factory) << c.arguments.join(' ').toStdString();
        // The two globals move in opposite directions: {"-Factory"} gives ParamZone 0 and
        // FactoryMode 1, {"-EN", "-Factory"} gives 1 and 0.
        EXPECT_EQ(ParamZone, c.factory ? 0 : 1) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(FactoryMode, c.factory ? 1 : 0) << c.arguments.join(' ').toStdString();
        ShutDown();
    }
    ResetGlobals();
}

TEST(StartUpSwitch, StartUpMarksTheLogLockAndShutDownClearsIt)
{
    // Cleared first, so that the 1 checked below can only come from StartUp.
    LogLockCreated = 0;
    StartUp({});
    EXPECT_EQ(LogLockCreated, 1);
    ShutDown();
    EXPECT_EQ(LogLockCreated, 0);
    ShutDown(); // a second call changes nothing
    EXPECT_EQ(LogLockCreated, 0);
}

// Keeps two logs: the observer fills steps with the core's own step names, and the hooks fill
// hookCalls with what was really called. Comparing both shows that a step not only was announced
// but also reached its hook.
class StartUpOrderTest : public StartUpEnvTest
{
protected:
    void SetUp() override
    {
        // The base set-up has to come first, because writeOption writes into the private program
        // folder.
        StartUpEnvTest::SetUp();
        writeOption("Velka", "Velka_Velka");
        // The observer and the hooks below capture this fixture, so they must not outlive it; the
        // base TearDown removes them.
        core::setLifecycleObserver([this](const QString& step) { steps << step; });
        core::StartUpHooks& h = core::startUpHooks();
        // Free hooks behave like the free routines: nothing to do when their object is gone.
        h.createConstVar = [this] {
            constVarAlive = true;
            hookCalls << "constvar+";
        };
        h.freeConstVar = [this] {
            // The exchange reads and clears the flag in one go, so a repeated release, such as the
            // one in TearDown, logs nothing.
            if (!std::exchange(constVarAlive, false))
                return;
            hookCalls << "constvar-";
        };
        h.createZumoVar = [this] {
            // Everything the printer-state object may rely on exists already.
            EXPECT_NE(GlobalFunc, nullptr);
            EXPECT_NE(GlobalVar, nullptr);
            EXPECT_NE(ConstLangV, nullptr);
            EXPECT_NE(GlobalCmdsVar, nullptr);
            // Unlike the EXPECT above, this leaves the hook on null, so the two lines below never
            // dereference a null GlobalVar.
            ASSERT_NE(GlobalVar, nullptr);
            EXPECT_NE(GlobalVar->Edition, nullptr);
            EXPECT_NE(GlobalVar->WaitingForm, nullptr);
            zumoAlive = true;
            hookCalls << "zumo+";
        };
        h.freeZumoVar = [this] {
            if (!std::exchange(zumoAlive, false))
                return;
            // Released before the objects it uses.
            EXPECT_NE(GlobalVar, nullptr);
            EXPECT_NE(ConstLangV, nullptr);
            hookCalls << "zumo-";
        };
        h.freeCommandsForm = [this] { hookCalls << "commands-"; };
        h.freeTestMainForm = [this] { hookCalls << "testmain-"; };
        // The flag shows up in the logged text, so the expected lists check the choice of window
        // as well as the moment of its creation.
        h.createMainForm = [this](bool setTool2) { hookCalls << (setTool2 ? "main2+" : "main+"); };
        h.destroyMainForm = [this] { hookCalls << "main-"; };
        h.createPortSettingForms = [this] { hookCalls << "ports+"; };
        h.destroyPortSettingForms = [this] { hookCalls << "ports-"; };
        h.stopWorkers = [this] {
            // Shared state is still there when the workers are told to stop.
            EXPECT_NE(GlobalVar, nullptr);
            // ClearGlobalTexts empties PortSetting right after the StopWorkers step, so finding
            // "USB" here proves that the workers are stopped first.
            EXPECT_EQ(PortSetting, QStringLiteral("USB"));
            hookCalls << "workers-";
        };
    }

    QStringList steps;
    QStringList hookCalls;
    bool constVarAlive = false;
    bool zumoAlive = false;
};

TEST_F(StartUpOrderTest, CreatesTheSingletonsInTheirFixedOrder)
{
    core::RunStartUp({});
    // Each object appears after those it needs: CreateZumoVar follows CreateGlobalCmdsVar, which
    // is what the null checks in the createZumoVar hook rely on.
    const QStringList expected = {"InitUnits",         "InitApplication",       "StartUp",
                                  "CreateGlobalFunc",  "CreateConstVar",        "AskDebugMode",
                                  "CreateGlobalVar",   "CreateConstLangV",      "SelectEdition",
                                  "CreateWaitingForm", "CreateGlobalCmdsVar",   "CreateZumoVar",
                                  "CreateMainForm",    "CreatePortSettingForms"};
    EXPECT_EQ(steps, expected);
    EXPECT_EQ(hookCalls, (QStringList{"constvar+", "zumo+", "main+", "ports+"}));
    EXPECT_EQ(QCoreApplication::applicationName(), QStringLiteral("Velka Utility"));
    ASSERT_NE(GlobalVar, nullptr);
    EXPECT_EQ(GlobalVar->Edition->EditionClassName(), QStringLiteral("TVelkaVelka"));
    // Both option keys are present and there is no marker file, so neither an error box nor the
    // debug question may appear.
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

TEST_F(StartUpOrderTest, ShutdownStopsWorkersFirstAndReleasesInOrder)
{
    core::RunStartUp({});
    // Drops the start-up entries, so both lists hold the shutdown alone.
    steps.clear();
    hookCalls.clear();
    const QString errors = core::RunShutDown();
    EXPECT_TRUE(errors.isEmpty()) << errors.toStdString();
    // This is not the exact reverse of creation: ConstLangV goes before GlobalCmdsVar, and
    // GlobalFunc before ConstVar. The nine steps from FreeCommandsForm to ShutDown are those of
    // FreeGlobalObjects; RunShutDown puts three before them and one after.
    const QStringList expected = {
        "StopWorkers",  "ClearGlobalTexts", "DestroyMainForm",        "FreeCommandsForm", "FreeTestMainForm",
        "FreeZumoVar",  "FreeConstLangV",   "FreeGlobalCmdsVar",      "FreeGlobalVar",    "FreeGlobalFunc",
        "FreeConstVar", "ShutDown",         "DestroyPortSettingForms"};
    EXPECT_EQ(steps, expected);
    EXPECT_EQ(hookCalls,
              (QStringList{"workers-", "main-", "commands-", "testmain-", "zumo-", "constvar-", "ports-"}));
    EXPECT_EQ(GlobalVar, nullptr);
    EXPECT_EQ(GlobalFunc, nullptr);
    EXPECT_EQ(ConstLangV, nullptr);
    EXPECT_EQ(GlobalCmdsVar, nullptr);
    EXPECT_EQ(LogLockCreated, 0);
    EXPECT_TRUE(PortSetting.isEmpty()); // the shared texts are cleared
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

TEST_F(StartUpOrderTest, AThrowingReleaseStepLetsTheOthersRunAndIsReportedOnce)
{
    core::RunStartUp({});
    // Two kinds of failure: the exception's own text must reach the report, while a thrown int
    // carries no text and becomes "unknown error".
    core::startUpHooks().freeZumoVar = [] { throw std::runtime_error("printer object stuck"); };
    core::startUpHooks().freeConstVar = [] { throw 42; };
    steps.clear();
    const QString errors = FreeGlobalObjects();
    // Every later step still ran and released its object.
    EXPECT_EQ(steps, (QStringList{"FreeCommandsForm", "FreeTestMainForm", "FreeZumoVar", "FreeConstLangV",
                                  "FreeGlobalCmdsVar", "FreeGlobalVar", "FreeGlobalFunc", "FreeConstVar",
                                  "ShutDown"}));
    EXPECT_EQ(GlobalVar, nullptr);
    EXPECT_EQ(ConstLangV, nullptr);
    EXPECT_EQ(GlobalFunc, nullptr);
    EXPECT_EQ(LogLockCreated, 0);
    // One text with both failures, headed by the release tag.
    EXPECT_TRUE(errors.startsWith(QStringLiteral("ERRNO:20200909_102701,"))) << errors.toStdString();
    EXPECT_TRUE(errors.contains(QStringLiteral("FreeZumoVar: printer object stuck"))) << errors.toStdString();
    EXPECT_TRUE(errors.contains(QStringLiteral("FreeConstVar: unknown error"))) << errors.toStdString();
    // Two failures but a single tag, so they are gathered into one report instead of being headed
    // one by one.
    EXPECT_EQ(errors.count(QStringLiteral("ERRNO:")), 1);
    // A second release finds nothing left to do and nothing to report.
    core::startUpHooks() = core::StartUpHooks{};
    // The default hooks are back by now; the throwing ones would fail again and fill the report.
    EXPECT_TRUE(FreeGlobalObjects().isEmpty());
}

TEST_F(StartUpOrderTest, ShutdownReportsAFailedWorkerStopAndStillReleasesEverything)
{
    core::RunStartUp({});
    core::startUpHooks().stopWorkers = [] { throw std::runtime_error("worker did not stop"); };
    const QString errors = core::RunShutDown();
    EXPECT_TRUE(errors.startsWith(QStringLiteral("ERRNO:20200909_102701,"))) << errors.toStdString();
    EXPECT_TRUE(errors.contains(QStringLiteral("StopWorkers: worker did not stop"))) << errors.toStdString();
    EXPECT_EQ(GlobalVar, nullptr);
    // The port forms are destroyed in the last step, so this entry shows that the shutdown ran to
    // its end after its very first step failed.
    EXPECT_TRUE(hookCalls.contains(QStringLiteral("ports-")));
}

class MainFormChoiceTest : public StartUpEnvTest, public ::testing::WithParamInterface<const char*>
{
};

TEST_P(MainFormChoiceTest, TheEditionDecidesTheMainWindow)
{
    const QByteArray oemCo = GetParam();
    writeOption("Velka", oemCo);
    int created = 0;
    bool setTool2 = false;
    // These hooks hold references to locals of this test. That works because the release in
    // TearDown, which runs after the locals are gone, calls no create hook.
    core::startUpHooks().createMainForm = [&](bool alt) {
        ++created;
        setTool2 = alt;
    };
    int portForms = 0;
    core::startUpHooks().createPortSettingForms = [&] { ++portForms; };
    core::RunStartUp({});
    // The comparison is case-sensitive: "Velka_KB_W400" expects the alternative window,
    // "velka_kb_w400" the usual one.
    const bool expectAlt = oemCo == "Velka_Trinek" || oemCo == "Velka_KB_W400";
    EXPECT_EQ(created, 1);
    EXPECT_EQ(setTool2, expectAlt) << oemCo.constData();
    EXPECT_EQ(core::MainFormIsSetTool2(), expectAlt);
    EXPECT_EQ(portForms, 1); // the port dialogs exist in every edition
    EXPECT_TRUE(core::RunShutDown().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Editions, MainFormChoiceTest,
                         ::testing::Values("Velka_Velka", "Velka_Trinek", "Velka_KB_W400", "velka_kb_w400",
                                           "Velka_ZUMO", ""));

TEST_F(StartUpEnvTest, FactoryAsFirstArgumentReachesTheStartedProgram)
{
    writeOption("Velka", "Velka_Velka");
    core::RunStartUp({"-Factory", "-EN"});
    EXPECT_EQ(ParamZone, 0);
    EXPECT_EQ(FactoryMode, 1);
    EXPECT_TRUE(core::RunShutDown().isEmpty());

    // A second start in the same process must set both globals anew: ParamZone goes from 0 back to
    // 1.
    core::RunStartUp({"-EN", "-Factory"});
    EXPECT_EQ(ParamZone, 1);
    EXPECT_EQ(FactoryMode, 0);
    EXPECT_TRUE(core::RunShutDown().isEmpty());
}

TEST_F(StartUpEnvTest, MissingOptionFileStillStartsWithTheBaseEdition)
{
    // No option file is written here, so ToolType and OemCo are both missing, which accounts for
    // the two error boxes below.
    core::RunStartUp({});
    ASSERT_NE(GlobalVar, nullptr);
    EXPECT_EQ(GlobalVar->Edition->EditionClassName(), QStringLiteral("TOemClass"));
    // One box per key, then the start-up goes on.
    EXPECT_EQ(boxesOf(core::BoxKind::Error).size(), 2);
    EXPECT_TRUE(core::RunShutDown().isEmpty());
}

TEST_F(StartUpEnvTest, WithoutTheMarkerNoQuestionIsPut)
{
    writeOption("Velka", "Velka_Velka");
    core::RunStartUp({});
    EXPECT_TRUE(boxesOf(core::BoxKind::Question).isEmpty());
    EXPECT_EQ(DebugModeAsked, 0);
    EXPECT_EQ(GlobalVar->DebugMode, 0);
    EXPECT_FALSE(IsDebugMode());
}

TEST_F(StartUpEnvTest, MarkerAndCancelLeaveTheDebugModeOff)
{
    writeOption("Velka", "Velka_ZUMO");
    createFirstMarker();
    createSecondMarker(); // the answer wins over the markers
    // Must be set before RunStartUp, since the question is put and answered during that call.
    boxes.answer = false;
    bool chooserShown = false;
    SetTestConfigChooser([&](QString&, QString&) { chooserShown = true; });
    core::RunStartUp({});
    const auto questions = boxesOf(core::BoxKind::Question);
    // Stops the test here if no box was recorded, because questions[0] would then be out of range.
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions[0].caption, QStringLiteral("Warn"));
    EXPECT_EQ(questions[0].text, QStringLiteral("Enter DMode?"));
    EXPECT_EQ(DebugModeAsked, 1);
    EXPECT_EQ(DebugModeChosen, 0);
    EXPECT_EQ(GlobalVar->DebugMode, 0);
    EXPECT_FALSE(IsDebugMode());
    EXPECT_FALSE(chooserShown);
    EXPECT_EQ(GlobalVar->OemCo, QStringLiteral("Velka_ZUMO")); // Option.ini was read
    EXPECT_FALSE(QFileInfo::exists(DebugModeBaseDir()));       // no log is ever written
    EXPECT_TRUE(core::RunShutDown().isEmpty());
    // Checked again because the shutdown could also have created the folder.
    EXPECT_FALSE(QFileInfo::exists(DebugModeBaseDir()));
}

TEST_F(StartUpEnvTest, MarkerAndOkTurnTheDebugModeOnAndOfferTheChooser)
{
    writeOption("Velka", "Velka_Velka");
    createFirstMarker();
    boxes.answer = true;
    // The chooser's answer has to win over the file: Option.ini says Velka_Velka, yet the edition
    // created is TVelkaDravo.
    SetTestConfigChooser([](QString& toolType, QString& oemCo) {
        toolType = QStringLiteral("Velka");
        oemCo = QStringLiteral("Velka_DRAVO");
    });
    core::RunStartUp({});
    EXPECT_EQ(DebugModeAsked, 1);
    EXPECT_EQ(DebugModeChosen, 1);
    EXPECT_EQ(GlobalVar->DebugMode, 1);
    EXPECT_TRUE(IsDebugMode());
    EXPECT_EQ(GlobalVar->DebugBaseDir, DebugModeBaseDir());
    EXPECT_EQ(GlobalVar->Edition->EditionClassName(), QStringLiteral("TVelkaDravo"));
    EXPECT_TRUE(core::RunShutDown().isEmpty());
}
