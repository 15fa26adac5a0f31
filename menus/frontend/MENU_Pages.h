// The front end's page identities: the 22 page names and the cursor area,
// each fixed to one of the three packages. No page number leaves the front
// end; pages are found by name in their package.
#pragma once

enum MENU_PageId {
    P_SoundsMenu,
    P_VideoMenu,
    P_ControlsMenu,
    P_Options,
    P_VideoAdvanced,
    P_GameOptions,
    P_MessageBoxOK,
    P_MessageBoxYN,
    P_MessageBoxYNTimed,
    P_MessageBoxYNC,
    P_MessageBoxInfo,
    P_MainMenu,
    P_CreateProfile,
    P_ProfileMenu,
    P_SpecialLoad,
    P_LoadSavedGame,
    P_InGameMenu,
    P_SaveGame,
    P_PreInGameMenu,
    P_GameOver,
    P_SaveConfirmation,
    C_Default,
    MENU_PAGE_COUNT
};

struct MENU_tdst_PageInfo {
    const char *name;
    int package; // PCMenuManager::Package
};
const MENU_tdst_PageInfo &MENU_GetPageInfo(MENU_PageId page);
// The package file names, in package order.
extern const char *const MENU_PackageFiles[3];
