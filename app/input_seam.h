// The button mask as the application shell sees it: start and close of the
// input manager and the per-frame button update. Seams until the button mask
// is built; the input manager itself is app/input/.
#pragma once

namespace plat { struct Window; }

// Starts the input manager; on failure sets error 1000 and ends the process.
void INO_Init(plat::Window *window);
void INO_Close();
void INO_UpdateButtons();
void INO_ResetMasks();
