/*
 * Ties each MENU_PageId to the name its page is found by and to the package that holds it, through
 * one constant table read by MENU_GetPageInfo.
 */
#include "menus/frontend/MENU_Pages.h"

#include "menus/frontend/PCMenuManager.h"

namespace {

constexpr int kCommon = PCMenuManager::E_COMMON, kMain = PCMenuManager::E_MAINMENU,
              kInGame = PCMenuManager::E_INGAMEMENU;

// Indexed by MENU_PageId, so rows must keep the enum's order; a page added to one must be added at
// the same place in the other.
const MENU_tdst_PageInfo kPages[MENU_PAGE_COUNT] = {
    {"P_SoundsMenu", kCommon},      {"P_VideoMenu", kCommon},        {"P_ControlsMenu", kCommon},
    {"P_Options", kCommon},         {"P_VideoAdvanced", kCommon},    {"P_GameOptions", kCommon},
    {"P_MessageBoxOK", kCommon},    {"P_MessageBoxYN", kCommon},     {"P_MessageBoxYNTimed", kCommon},
    {"P_MessageBoxYNC", kCommon},   {"P_MessageBoxInfo", kCommon},   {"P_MainMenu", kMain},
    {"P_CreateProfile", kMain},     {"P_ProfileMenu", kMain},        {"P_SpecialLoad", kMain},
    {"P_LoadSavedGame", kMain},     {"P_InGameMenu", kInGame},       {"P_SaveGame", kInGame},
    {"P_PreInGameMenu", kInGame},   {"P_GameOver", kInGame},         {"P_SaveConfirmation", kInGame},
    {"C_Default", kCommon},
};

} // namespace

const char *const MENU_PackageFiles[3] = {"QOR4Common.KQX", "QOR4MainMenu.KQX", "QOR4InGameMenu.KQX"};

// The page is not range-checked: MENU_PAGE_COUNT itself must not be passed.
const MENU_tdst_PageInfo &MENU_GetPageInfo(MENU_PageId page) { return kPages[page]; }
