// Plugs the main window into the program's start-up and shutdown order.
#pragma once

namespace core
{
struct StartUpHooks;
}

// Fills the main-window steps of the start-up hooks: creating and showing the main window, stopping its
// workers first at shutdown, and destroying it (its teardown errors surface in the shutdown's report).
void InstallMainWindowHooks(core::StartUpHooks& hooks);
