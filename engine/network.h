// Path networks and the shared shape list as the engine start and close and
// the world lists see them: a seam until the networks are built.
#pragma once

struct WOR_tdst_World;
struct OBJ_tdst_GameObject;

void NET_InitModule();
void NET_CloseModule();
// Lists the object in the world's frame-modifier and modifier lists by the
// modifiers of its chain.
void WOR_RegisterModifierLists(WOR_tdst_World *world, OBJ_tdst_GameObject *object);
