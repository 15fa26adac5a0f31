// The world frame's modifier calls as the world frame sees them. Not built
// yet: a seam that applies nothing.
#pragma once

struct WOR_tdst_World;

void MDF_WorldFrameBegin(WOR_tdst_World *world);
void MDF_ApplyWorld(WOR_tdst_World *world);
void MDF_WorldFrameEnd(WOR_tdst_World *world);
