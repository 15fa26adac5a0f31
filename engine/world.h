// What the application shell calls in the engine's worlds and engine frame.
// Worlds are not built yet: these are seams. No world is ever loaded, so the
// view world stays null and the frame callback has nothing to run.
#pragma once

#include <cstdint>

struct DisplayData;
struct OBJ_tdst_GameObject;
class CGameMenuManager;

struct WOR_tdst_World {
    char sz_Name[60];
    DisplayData *pst_FirstViewDisplay; // the display the world's first view draws on
};

// 255 nothing pending, 254 first start pending, other values: reset the view world with that mode.
extern uint8_t WOR_guc_WorldState;
extern WOR_tdst_World *WOR_gpst_ViewWorld;
// Set to ask the next engine frame for a full broad-phase re-sort.
extern int ENG_gi_FullResortRequest;

void WOR_InitModule();
void WOR_CloseModule();
void WOR_StartFromKey(uint32_t key);
void WOR_Render(WOR_tdst_World *world, DisplayData *display);
void WOR_PortalCrossing(OBJ_tdst_GameObject *actor, int preload);
void WOR_FlushDeferredDestroys(int force);
void ENG_OneFrame(CGameMenuManager *menus);
