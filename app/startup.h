// Process entry, start-up and shutdown.
//
// WinMain makes the game's folder the current directory, runs APP_StartUp,
// the main loop only when start-up left no error code, and always
// APP_ShutDown. Start-up runs its steps in a fixed order and stops at the
// first failure, leaving the code for the launcher; shutdown undoes whatever
// start-up achieved. Start-up also speaks to the launcher: it checks the
// single-instance mutex "QOR_Game" and the launcher's mutex "QOR_Launcher"
// (neither is held once start-up returns), keeps the watchdog paused while it
// runs and arms the one-second heartbeat timer. The crash marker "VantorSM"
// exists from start-up to the end of shutdown, so finding it at start means
// the last run crashed. Main thread only.
#pragma once

#include <cstdint>

namespace plat { struct Window; }

int WinMain(const char *startedPath, const char *commandLine);
void APP_StartUp();
void APP_ShutDown();
void APP_OpenDataArchives();
void APP_HeartbeatTimerProc(plat::Window *window, unsigned message, uintptr_t id, uint32_t time);
