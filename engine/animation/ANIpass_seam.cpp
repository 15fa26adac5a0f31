/*
 * Both world passes return at once and leave the world unchanged.
 */
#include "engine/animation/ANIpass.h"

void ANI_WorldAnimationPass(WOR_tdst_World *) {}
void ANI_WorldPostModifierPass(WOR_tdst_World *) {}
