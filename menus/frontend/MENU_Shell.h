// The shell's profiles, saves and flags as the front-end pages use them,
// over the menus' links (an empty link answers: no profile, no save, nothing
// done).
//
// The shell's names for these services: the pause flag is APP_gi_Pause, the
// quit request APP_gi_Quit, leaving safe mode APP_ClearSafeMode, a new
// profile PCHD_EnsureProfile, the last save or load error
// PCHD_GetSaveStatus, the save-point table AI_gast_SavePoints; the resume
// press is INO_RequestPause; the game settings' snapshots, defaults and
// changes are GameSettingsMgr's BackupAudio, ResetAudio, BackupVideo,
// PreviewGamma and their kin, the default video record ResetVideoToDefaults,
// the display modes the 32-bit resolutions (GetResolutionCount,
// GetResolution), gamma control the full-screen gamma capability; the
// input manager's snapshot, restore and change test are SaveBackup,
// RestoreBackup and HasChanged, its paired action and code
// GetOppositeAction and GetOppositeCode, the mouse sensitivity
// GetSensitivity and SetSensitivity.
#pragma once

#include "menus/binding/MNU_EngineLinks.h"

#include <string>

const char16_t *MENU_ProfileName(int index);
bool MENU_ProfileExists(const char16_t *name);
int MENU_NewProfile(const char16_t *name);
// Null or empty clears the current profile.
bool MENU_SelectProfile(const char16_t *name);
bool MENU_LoadProfile(const char16_t *name);
bool MENU_WriteProfile(const char16_t *name);
void MENU_RemoveProfile(const char16_t *name);

void MENU_RequestQuit();
void MENU_LeaveSafeMode();
void MENU_SetTextEntry(bool on);

void MENU_BuildSaveList();
void MENU_FreeSaveList();
int MENU_SaveCount();
bool MENU_SaveInfo(int index, uint32_t &savePoint, uint32_t &playTime, MNU_tdst_SaveTime &time);
void MENU_DeleteSave(int index);
void MENU_ResetSaveResults();
int MENU_SavePointPercent(int row);
uint32_t MENU_PlayTime();
uint32_t MENU_CurrentSavePoint();

// A profile name as the 10 narrow bytes its folder may hold.
std::string MENU_NarrowName(const char16_t *name);
