#include "app/game_settings.h"

GameSettingsMgr *g_pGameSettings = nullptr;

void GameSettingsMgr::ReadHardwareIni() {}
void GameSettingsMgr::WriteVideoData(ByteBuffer &, bool) const {}
void GameSettingsMgr::WriteAudioData(ByteBuffer &) const {}
void GameSettingsMgr::WriteGameSettingsData(ByteBuffer &) const {}
void GameSettingsMgr::LoadVideoData(ByteReader &) {}
void GameSettingsMgr::LoadAudioData(ByteReader &) {}
void GameSettingsMgr::LoadGameSettingsData(ByteReader &) {}
