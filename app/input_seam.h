// The input manager and the button mask as the application shell sees them.
// Not built here: these are seams replaced by the input layer. The input layer
// reads SDL events through plat::AddEventHook (platform/window.h).
#pragma once

namespace plat { struct Window; }

class InputManagerPC {
public:
    void ForwardKey(unsigned virtualKey);
    bool IsTextEntry() const;
    void Reset(bool keepClicks);
};

extern InputManagerPC *g_pInputManager;

// Starts the input manager; on failure sets error 1000 and ends the process.
void INO_Init(plat::Window *window);
void INO_Close();
void INO_UpdateButtons();
void INO_ResetMasks();
