// The options word's unpacking on GlobalState's block (its mi_OptionsWord),
// shared by every model that carries the option procedures: the menus model
// and the start-up sequence run the same steps against their own blocks.
#pragma once

#include <cstdint>

#include "ai/AIstruct.h"

struct OBJ_tdst_GameObject;

// Group volumes 0, 1, 2 from bits 24-27, 20-23, 16-19.
void MenusOptions_UnpackVolumes(AI_tdst_Instance *state);
// The two inversions (bits 2, 3) and the camera insert level (bits 0-1).
void MenusOptions_UnpackGameOptions(AI_tdst_Instance *state);
// The input value word from bit 8.
void MenusOptions_UnpackController(AI_tdst_Instance *state);
// The tutorials switch from bit 9.
void MenusOptions_UnpackTutorials(AI_tdst_Instance *state);
// The text language from bits 4-7; one at or above the language count is
// traced and the language kept. True when the language was set.
bool MenusOptions_UnpackLanguage(AI_tdst_Instance *state);
// Text slots 0..6 of the object from the strings file[first..first + 6].
void MenusOptions_WriteTextSlots(OBJ_tdst_GameObject *object, int32_t file, int32_t first);
