/*
 * Lets pages use the engine's profile, save and flag links without testing them for null. Each
 * wrapper looks at its link at the moment of the call, so links may be set later, and falls back
 * to a neutral answer when it is empty.
 */
#include "menus/frontend/MENU_Shell.h"

namespace {

const MNU_tdst_EngineLinks &Links() { return MNU_gst_EngineLinks; }

constexpr size_t kNameBytes = 10;

} // namespace

const char16_t *MENU_ProfileName(int index) {
    return Links().pfnsz_ProfileName ? Links().pfnsz_ProfileName(index) : nullptr;
}
bool MENU_ProfileExists(const char16_t *name) {
    return Links().pfnb_ProfileExists && Links().pfnb_ProfileExists(name);
}
// Answers -1 when the link is empty.
int MENU_NewProfile(const char16_t *name) { return Links().pfni_NewProfile ? Links().pfni_NewProfile(name) : -1; }
bool MENU_SelectProfile(const char16_t *name) {
    return Links().pfnb_SelectProfile && Links().pfnb_SelectProfile(name);
}
bool MENU_LoadProfile(const char16_t *name) { return Links().pfnb_LoadProfile && Links().pfnb_LoadProfile(name); }
bool MENU_WriteProfile(const char16_t *name) { return Links().pfnb_WriteProfile && Links().pfnb_WriteProfile(name); }
void MENU_RemoveProfile(const char16_t *name) {
    if (Links().pfnv_RemoveProfile) Links().pfnv_RemoveProfile(name);
}

void MENU_RequestQuit() {
    // Only raises the flag; quitting is up to the code that reads it.
    if (Links().pi_QuitRequest) *Links().pi_QuitRequest = 1;
}
void MENU_LeaveSafeMode() {
    if (Links().pfnv_LeaveSafeMode) Links().pfnv_LeaveSafeMode();
}
void MENU_SetTextEntry(bool on) {
    if (Links().pfnv_SetTextEntry) Links().pfnv_SetTextEntry(on);
}

void MENU_BuildSaveList() {
    if (Links().pfnv_BuildSaveList) Links().pfnv_BuildSaveList();
}
void MENU_FreeSaveList() {
    if (Links().pfnv_FreeSaveList) Links().pfnv_FreeSaveList();
}
int MENU_SaveCount() { return Links().pfni_SaveCount ? Links().pfni_SaveCount() : 0; }
bool MENU_SaveInfo(int index, uint32_t &savePoint, uint32_t &playTime, MNU_tdst_SaveTime &time) {
    // Cleared first, so the outputs are defined even when the link is empty.
    savePoint = playTime = 0;
    time = {};
    return Links().pfnb_SaveInfo && Links().pfnb_SaveInfo(index, &savePoint, &playTime, &time);
}
void MENU_DeleteSave(int index) {
    if (Links().pfnv_DeleteSave) Links().pfnv_DeleteSave(index);
}
void MENU_ResetSaveResults() {
    if (Links().pfnv_ResetSaveResults) Links().pfnv_ResetSaveResults();
}
// The fallback is -1 and not 0, because MENU_SavePointRow takes a negative percentage as outside
// the table and 0 as a valid row.
int MENU_SavePointPercent(int row) { return Links().pfni_SavePointPercent ? Links().pfni_SavePointPercent(row) : -1; }

// Keeps one byte of each UTF-16 unit, which is enough for ASCII letters and digits, and stops
// after ten: "Player123456" becomes "Player1234". Null gives an empty name.
std::string MENU_NarrowName(const char16_t *name) {
    std::string narrow;
    for (const char16_t *at = name; at && *at && narrow.size() < kNameBytes; ++at) narrow += char(*at);
    return narrow;
}

uint32_t MENU_PlayTime() { return Links().pfnul_PlayTime ? Links().pfnul_PlayTime() : 0; }
uint32_t MENU_CurrentSavePoint() { return Links().pfnul_SavePoint ? Links().pfnul_SavePoint() : 0; }
