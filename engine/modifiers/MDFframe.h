// The world frame's modifier calls as the world frame sees them: the frame
// modifiers applied at the start and undone at the end, and the world pass of
// displayed objects.
#pragma once

struct WOR_tdst_World;

void MDF_WorldFrameBegin(WOR_tdst_World *world);
void MDF_ApplyWorld(WOR_tdst_World *world);
void MDF_WorldFrameEnd(WOR_tdst_World *world);
