// Engine module start and close, and the application-level start and close
// (engine frame callback, sound, menus, frame clock, input). Start-up and
// shutdown call them; the orders are fixed and mirror each other.
#pragma once

#include <cstdint>

extern char ENG_gsz_CurrentPath[260];
extern void *ENG_gah_WindowHandles[2];
extern uint32_t ENG_gul_DisplayOption;

void ENG_InitModules();
void ENG_CloseModules();
void ENG_InitApplication();
// The engine's links to the game's frame clock and play time, and whether the loop runs.
void ENG_LinkGameClock(int32_t *loopRunning);
// The engine's link to the display binding: a world-list load forces the
// view world onto the shell's display.
void APP_LinkDisplayWorld();
void ENG_CloseApplication();
void ENG_InitMenuLibrary();
