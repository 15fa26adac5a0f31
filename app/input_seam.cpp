#include "app/input_seam.h"

InputManagerPC *g_pInputManager = nullptr;

void InputManagerPC::ForwardKey(unsigned) {}
bool InputManagerPC::IsTextEntry() const { return false; }
void InputManagerPC::Reset(bool) {}

void INO_Init(plat::Window *) {}
void INO_Close() {}
void INO_UpdateButtons() {}
void INO_ResetMasks() {}
