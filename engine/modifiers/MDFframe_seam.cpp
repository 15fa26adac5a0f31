/*
 * Empty versions of the world frame's modifier calls; they change nothing.
 */
#include "engine/modifiers/MDFframe.h"

void MDF_WorldFrameBegin(WOR_tdst_World *) {}
void MDF_ApplyWorld(WOR_tdst_World *) {}
void MDF_WorldFrameEnd(WOR_tdst_World *) {}
