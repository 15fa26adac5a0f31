// The input manager and the button mask as the application shell sees them.
// Not built here: these are seams replaced by the input layer. The input layer
// reads SDL events through plat::AddEventHook (platform/window.h).
#pragma once

#include "app/input/input_manager_pc.h"

namespace plat { struct Window; }

extern InputManagerPC *g_pInputManager;

// Starts the input manager; on failure sets error 1000 and ends the process.
void INO_Init(plat::Window *window);
void INO_Close();
void INO_UpdateButtons();
void INO_ResetMasks();
