// What the application shell calls in the engine's worlds and engine frame.
#pragma once

#include <cstdint>

#include "engine/WORld/WORstruct.h"

struct DisplayData;
struct OBJ_tdst_GameObject;
class CGameMenuManager;

// 255 nothing pending, 254 first start pending, other values: reset the view world with that mode.
extern uint8_t WOR_guc_WorldState;
extern WOR_tdst_World *WOR_gpst_ViewWorld;
// Set to ask the next engine frame for a full broad-phase re-sort.
extern int ENG_gi_FullResortRequest;

void WOR_InitModule();
// Closes the SuperWorld and its worlds, then destroys every world of the world table.
void WOR_CloseModule();
// The first start of a game: a new SuperWorld, then the world-level instance
// of the key. While no world-level instance is loaded, the key's world is
// merged into the SuperWorld, which becomes active.
void WOR_StartFromKey(uint32_t key);
void WOR_Render(WOR_tdst_World *world, DisplayData *display);
// The first main actor's portal pass, once a frame (engine/WORld/WORportal.h).
void WOR_PortalCrossing(OBJ_tdst_GameObject *actor, int preload);
void ENG_OneFrame(CGameMenuManager *menus);
