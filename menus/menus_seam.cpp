// Not built: the in-game menu manager, the PC menu manager and the engine binding. No page is shown, no page stack exists and option messages answer 0.
#include "menus/menus.h"

CGameMenuManager *g_pGameMenuManager = nullptr;
MNU_CEngineBinding *g_pMenuBinding = nullptr;
PCMenuManager *g_pPCMenuManager = nullptr;

CGameMenuManager *CGameMenuManager::Create() { return nullptr; }
void CGameMenuManager::Update() {}
void OVL_Destroy() {}
MNU_CPageStack *MNU_CEngineBinding::GetPageStack() { return nullptr; }

void PCMenuManager::Init() {}
void PCMenuManager::Update() {}
bool PCMenuManager::HasPendingClose() const { return false; }
bool PCMenuManager::IsInMenu() const { return false; }
bool PCMenuManager::IsShowingMessageBox() const { return false; }
const char *PCMenuManager::GetMessageBoxName() const { return ""; }

int MENU_SendOptionMsg2000(int) { return 0; }
int MENU_SendOptionMsg2001(int) { return 0; }
int MENU_SendOptionMsg2002(int) { return 0; }
int MENU_SendOptionMsg2006(int) { return 0; }
