#include "app/game_settings.h"

GameSettingsMgr *g_pGameSettings = nullptr;

void GameSettingsMgr::ReadHardwareIni() {}
