// Not built: the in-game menu manager, the option messages to the game and the menu sounds. No in-game manager exists, option messages answer 0 and menu sounds play nothing (-1).
#include "menus/menus.h"

CGameMenuManager *g_pGameMenuManager = nullptr;

CGameMenuManager *CGameMenuManager::Create() { return nullptr; }
void CGameMenuManager::Update() {}
void OVL_Destroy() {}

int MENU_PlaySound(int) { return -1; }

int MENU_SendOptionMsg2000(int) { return 0; }
int MENU_SendOptionMsg2001(int) { return 0; }
int MENU_SendOptionMsg2002(int) { return 0; }
int MENU_SendOptionMsg2006(int) { return 0; }
