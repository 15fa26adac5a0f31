#include "engine/world.h"

uint8_t WOR_guc_WorldState = 255;
WOR_tdst_World *WOR_gpst_ViewWorld = nullptr;
int ENG_gi_FullResortRequest = 0;

void WOR_InitModule() {}
void WOR_CloseModule() {}
void WOR_StartFromKey(uint32_t) {}
void WOR_Render(WOR_tdst_World *, DisplayData *) {}
void WOR_PortalCrossing(OBJ_tdst_GameObject *, int) {}
void WOR_FlushDeferredDestroys(int) {}
void ENG_OneFrame(CGameMenuManager *) {}
