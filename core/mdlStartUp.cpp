// The program's main block: start-up switch, ordered creation of the singletons, ordered release.
#include "core/mdlStartUp.h"

#include "core/debug_log.h"
#include "core/dialog_service.h"
#include "core/mdlConstLangVar.h"
#include "core/mdlGlobal.h"
#include "core/mdlGlobalCmdsVar.h"
#include "core/mdlGlobalFunc.h"
#include "core/mdlGlobalVar.h"
#include "core/mdlOemClass.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <mutex>

// Brings the program up and takes it down in a fixed order of named steps. RunStartUp creates the
// global objects, then the windows; RunShutDown stops the workers, destroys the main window, lets
// FreeGlobalObjects release the globals and finishes with the port-setting windows. Each step's
// name goes to an optional observer before its body runs, and window work is reached through the
// hooks in startUpHooks. A failing start-up step throws to the caller and ends the sequence,
// whereas release failures are collected into one text and logged.
Q_LOGGING_CATEGORY(lcStartUp, "core.startup")

namespace core
{
namespace
{

std::mutex g_observerMutex;
std::function<void(const QString&)> g_observer;

void report(const char* step)
{
    // The observer is copied under the lock and called after it is released, so an observer may
    // itself call setLifecycleObserver without deadlocking on this non-recursive mutex.
    std::function<void(const QString&)> observer;
    {
        std::lock_guard lock(g_observerMutex);
        observer = g_observer;
    }
    if (observer)
        observer(QString::fromLatin1(step));
}

// Runs one named step.
template <typename F> void step(const char* name, F&& body)
{
    report(name);
    body();
}

// Runs one named step of a release: a failure is added to `errors` and the next steps still run.
template <typename F> void releaseStep(const char* name, F&& body, QStringList& errors) noexcept
{
    try {
        // The name is reported inside the try block, so an exception from the observer is
        // collected like one from the body and cannot leave this noexcept function.
        report(name);
        body();
    } catch (const std::exception& e) {
        errors << QString::fromLatin1(name) + QStringLiteral(": ") + QString::fromLocal8Bit(e.what());
    } catch (...) {
        errors << QString::fromLatin1(name) + QStringLiteral(": unknown error");
    }
}

void callHook(const std::function<void()>& hook)
{
    // Calling an empty std::function would throw std::bad_function_call; the test makes each hook
    // passed here optional.
    if (hook)
        hook();
}

QString joinErrors(const QStringList& errors)
{
    // An empty result means that nothing failed, and callers test for exactly that. Otherwise the
    // tag appears once in front, as in tag + "FreeZumoVar: x | ShutDown: y".
    if (errors.isEmpty())
        return QString();
    return QString::fromLatin1(kReleaseErrorTag) + errors.join(QStringLiteral(" | "));
}

// The debug-mode question and the creation of the global state object with its answer.
void askDebugModeAndCreateGlobalVar()
{
    std::uint8_t asked = 0;
    std::uint8_t answer = 0;
    report("AskDebugMode");
    // Without the marker no question is put: both values stay 0, and DebugModeAsked and
    // DebugModeChosen are left untouched.
    if (DebugMarkerExists()) {
        const QString question = QStringLiteral("Enter DMode?");
        const bool ok = GlobalFunc != nullptr ? GlobalFunc->AskOkCancel(question)
                                              : askOkCancelBox(QStringLiteral("Warn"), question);
        asked = 1;
        answer = ok ? 1 : 0;
    }
    // Recorded before the object is built, so that every debug-mode test made during its construction
    // already follows the answer rather than the marker files.
    if (asked != 0) {
        DebugModeAsked = 1;
        DebugModeChosen = answer;
    }
    step("CreateGlobalVar", [&] { CreateGlobalVar(asked, answer); });
}

void createConstLangV(const QStringList& arguments)
{
    // The collected inputs are defaults that the lines below override: the arguments, the language
    // id when a hook supplies one, and the folders and edition values when GlobalVar exists. This
    // is why the global state object is created before the language object.
    TConstLangVInputs inputs = CollectConstLangVInputs();
    inputs.Arguments = arguments;
    if (startUpHooks().systemLanguageId)
        inputs.SystemLanguageId = startUpHooks().systemLanguageId();
    if (GlobalVar != nullptr) {
        inputs.DebugMode = GlobalVar->DebugMode == 1;
        // ExeDir is filled from GlobalVar's ExeFolder, not from its field that is also called
        // ExeDir.
        inputs.ExeDir = GlobalVar->ExeFolder;
        inputs.IniDir = GlobalVar->IniFolder;
        inputs.OptionFileName = GlobalVar->OptionFileName;
        inputs.ToolType = GlobalVar->ToolType;
        inputs.OemCo = GlobalVar->OemCo;
    }
    CreateConstLangV(inputs);
}

} // namespace

StartUpHooks& startUpHooks()
{
    // Built on first use and returned by reference, so hooks assigned before RunStartUp are the
    // ones it calls. No lock guards later changes.
    static StartUpHooks hooks;
    return hooks;
}

void setLifecycleObserver(std::function<void(const QString& step)> observer)
{
    std::lock_guard lock(g_observerMutex);
    g_observer = std::move(observer);
}

bool MainFormIsSetTool2()
{
    // Gives false until SelectEdition has created the edition, so the main window must be created
    // after that step to get the right variant.
    return GlobalVar != nullptr && GlobalVar->Edition != nullptr && GlobalVar->Edition->UseSetTool2 == 1;
}

void RunStartUp(const QStringList& arguments)
{
    StartUpHooks& hooks = startUpHooks();
    // 1. The program's own module variables take their starting values.
    step("InitUnits", [] { ResetGlobals(); });
    // 2. The application object: its title.
    step("InitApplication", [] {
        if (QCoreApplication::instance() != nullptr)
            QCoreApplication::setApplicationName(QStringLiteral("Velka Utility"));
    });
    // 3. to 5.
    step("StartUp", [&] { StartUp(arguments); });
    // The debug-mode question below is put through GlobalFunc when it exists, so it is created
    // first.
    step("CreateGlobalFunc", [] { CreateGlobalFunc(); });
    step("CreateConstVar", [&] { callHook(hooks.createConstVar); });
    // 6. and 7. The debug-mode question, then the global state object.
    askDebugModeAndCreateGlobalVar();
    // 8. Language.
    step("CreateConstLangV", [&] { createConstLangV(arguments); });
    // 9. Edition.
    step("SelectEdition", [] { GlobalVar->SelectEdition(GlobalVar->ToolType, GlobalVar->OemCo); });
    // 10. to 12.
    step("CreateWaitingForm", [] { GlobalVar->CreateWaitingForm(); });
    step("CreateGlobalCmdsVar", [] { CreateGlobalCmdsVar(); });
    step("CreateZumoVar", [&] { callHook(hooks.createZumoVar); });
    // 13. Windows.
    step("CreateMainForm", [] { CreateMainForm(); });
    step("CreatePortSettingForms", [] { CreatePortSettingForms(); });
}

QString RunShutDown()
{
    StartUpHooks& hooks = startUpHooks();
    QStringList errors;
    // Workers first: nothing they read may disappear while they still run.
    releaseStep(
        "StopWorkers", [&] { callHook(hooks.stopWorkers); }, errors);
    releaseStep(
        "ClearGlobalTexts", [] { ClearGlobalTexts(); }, errors);
    releaseStep(
        "DestroyMainForm", [&] { callHook(hooks.destroyMainForm); }, errors);
    // Frees the globals only after the workers have stopped and the main window's hook has run. It
    // logs its own failures, so only the errors gathered here are logged below.
    const QString released = FreeGlobalObjects();
    releaseStep(
        "DestroyPortSettingForms", [&] { callHook(hooks.destroyPortSettingForms); }, errors);
    const QString own = joinErrors(errors);
    if (!own.isEmpty())
        qCCritical(lcStartUp).noquote() << own;
    if (released.isEmpty())
        return own;
    if (own.isEmpty())
        return released;
    // Both texts begin with the tag, so the second one loses it and the joined text carries it
    // once. sizeof counts the terminating zero, hence the minus one.
    return released + QStringLiteral(" | ") + own.mid(int(sizeof(kReleaseErrorTag)) - 1);
}

} // namespace core

bool IsFactoryArgument(const QStringList& arguments)
{
    // Only the first element counts and the match is case-sensitive, so a list that still starts
    // with the program path would not select factory mode.
    return !arguments.isEmpty() && arguments.first() == QLatin1String("-Factory");
}

void StartUp(const QStringList& arguments)
{
    if (LogLockCreated == 0)
        LogLockCreated = 1; // LogLock itself is a process-wide object, ready from the start
    if (IsFactoryArgument(arguments)) {
        // RunStartUp calls ResetGlobals before StartUp; in the opposite order the reset could undo
        // these two values.
        ParamZone = 0;
        FactoryMode = 1;
    }
}

void ShutDown()
{
    if (LogLockCreated == 1)
        LogLockCreated = 0;
}

void CreateMainForm()
{
    // The flag tells the hook whether to build the alternative main window; without a hook no
    // window is made.
    const auto& hook = core::startUpHooks().createMainForm;
    if (hook)
        hook(core::MainFormIsSetTool2());
}

void CreatePortSettingForms()
{
    const auto& hook = core::startUpHooks().createPortSettingForms;
    if (hook)
        hook();
}

QString FreeGlobalObjects() noexcept
{
    using core::releaseStep;
    QStringList errors;
    try {
        core::StartUpHooks& hooks = core::startUpHooks();
        // Every release has its own guarded step, so one failure does not keep the later objects
        // alive. GlobalVar goes after the language and command objects, and GlobalFunc goes after
        // GlobalVar, so each is still there while those before it are released.
        releaseStep(
            "FreeCommandsForm", [&] { core::callHook(hooks.freeCommandsForm); }, errors);
        releaseStep(
            "FreeTestMainForm", [&] { core::callHook(hooks.freeTestMainForm); }, errors);
        releaseStep(
            "FreeZumoVar", [&] { core::callHook(hooks.freeZumoVar); }, errors);
        releaseStep(
            "FreeConstLangV", [] { FreeConstLangV(); }, errors);
        releaseStep(
            "FreeGlobalCmdsVar", [] { FreeGlobalCmdsVar(); }, errors);
        releaseStep(
            "FreeGlobalVar", [] { FreeGlobalVar(); }, errors);
        releaseStep(
            "FreeGlobalFunc", [] { FreeGlobalFunc(); }, errors);
        releaseStep(
            "FreeConstVar", [&] { core::callHook(hooks.freeConstVar); }, errors);
        releaseStep(
            "ShutDown", [] { ShutDown(); }, errors);
    } catch (...) {
        // Catches what is thrown outside the guarded steps, since an exception leaving a noexcept
        // function would end the program through std::terminate.
        errors << QStringLiteral("release: unknown error");
    }
    const QString text = core::joinErrors(errors);
    if (!text.isEmpty())
        qCCritical(lcStartUp).noquote() << text;
    return text;
}
