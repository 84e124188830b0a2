// The program's main block: start-up switch, ordered creation of the singletons, ordered release.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

namespace core
{

// Creation and release steps owned by the parts of the program above the core (printer access, main
// window, tools). Each is optional: an empty one is skipped (its step is still reported in order).
struct StartUpHooks {
    // Command value words: created before the global state object, freed after the helper object.
    std::function<void()> createConstVar;
    std::function<void()> freeConstVar;
    // Printer-state object: created after the language, the edition and the empty commands object.
    std::function<void()> createZumoVar;
    std::function<void()> freeZumoVar;
    // Developer windows: freed first.
    std::function<void()> freeCommandsForm;
    std::function<void()> freeTestMainForm;
    // Main window (useSetTool2: the alternative main window) and the three port dialogs.
    std::function<void(bool useSetTool2)> createMainForm;
    std::function<void()> destroyMainForm;
    std::function<void()> createPortSettingForms;
    std::function<void()> destroyPortSettingForms;
    // Stops and joins every worker thread; the first step of the shutdown, before any shared state goes.
    std::function<void()> stopWorkers;
    // The system's language id (a Windows language id) the start-up chooses its language from; empty: the
    // system locale's. Tests start the program as on a system of another language with it.
    std::function<std::uint32_t()> systemLanguageId;
};

// The hooks in use (one set per process); fill them before RunStartUp.
StartUpHooks& startUpHooks();

// Receives the name of every creation and release step just before it runs ("CreateGlobalVar",
// "FreeZumoVar", ...). Tests record the order with it. Empty removes the observer.
void setLifecycleObserver(std::function<void(const QString& step)> observer);

// Runs the start-up in its fixed order on the UI thread, up to and including the main window and the
// port dialogs: unit variables, application title, StartUp, helper object, value words, the debug-mode
// question, global state, language, edition, waiting window, commands object, printer state.
// `arguments` excludes the program name. Exceptions pass to the caller (nothing is skipped silently).
void RunStartUp(const QStringList& arguments);

// Runs the shutdown: stops the workers, clears the shared texts, destroys the main window, releases the
// singletons (FreeGlobalObjects) and destroys the port dialogs. Every step runs even when one fails; the
// collected errors come back as one text (empty when none) and are logged once.
QString RunShutDown();

// True when the edition asks for the alternative main window.
bool MainFormIsSetTool2();

// Text that heads the collected release errors.
inline constexpr char kReleaseErrorTag[] = "ERRNO:20200909_102701,";

} // namespace core

// True when the first argument is exactly "-Factory" (later arguments never count).
bool IsFactoryArgument(const QStringList& arguments);

// Prepares LogLock once and reads the start-up switch: "-Factory" as the first argument sets factory
// mode (ParamZone 0, FactoryMode 1).
void StartUp(const QStringList& arguments);
// Undoes StartUp (LogLock no longer marked prepared).
void ShutDown();

// Creates the main window through its hook: the alternative one when the edition asks for it.
void CreateMainForm();
// Creates the parallel, network and serial port dialogs, in this order, through their hook.
void CreatePortSettingForms();

// Releases every singleton in order: developer windows, printer state, language, commands object,
// global state, helper object, value words, then ShutDown. Every step runs even when an earlier one
// throws; the errors are logged once and come back as one text headed by "ERRNO:20200909_102701,"
// (empty when all went well). Never throws.
QString FreeGlobalObjects() noexcept;
