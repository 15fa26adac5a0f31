// The application shell's links into the engine and the reference generation;
// see world_change.h. Apart from the world change so that modules reading them
// do not bring it in.
#include "engine/world_change.h"

ENG_tdst_AppLinks ENG_gst_AppLinks = {};
// Starts at 1: a loaded function's stamp is 0, so its first run resolves.
uint32_t ENG_gul_ReferenceGeneration = 1;

void ENG_RequestRepeatDelta() {
    if (ENG_gst_AppLinks.pi_RepeatDelta) *ENG_gst_AppLinks.pi_RepeatDelta = 1;
}
