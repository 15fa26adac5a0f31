/*
 * Lets the application shell make its button-mask calls without any effect.
 */
#include "app/input_seam.h"

void INO_Init(plat::Window *) {}
void INO_Close() {}
void INO_UpdateButtons() {}
void INO_ResetMasks() {}
