// The world frame's animation passes as the world frame sees them. Animation
// is not built yet: a seam that animates nothing.
#pragma once

struct WOR_tdst_World;

void ANI_WorldAnimationPass(WOR_tdst_World *world);
void ANI_WorldPostModifierPass(WOR_tdst_World *world);
