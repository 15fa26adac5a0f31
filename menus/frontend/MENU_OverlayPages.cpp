// The overlay pages and messages of the scripts that stand for front-end
// pages: a base page's kind comes from its title, opening it shows the
// matching front-end page, and a shown message sets the result the scripts
// poll. Titles are compared exactly with game-text entries; an entry that is
// empty or absent (its text file is not loaded) matches nothing, so an
// untitled page or message is of no kind.
#include "menus/binding/MNU_EngineLinks.h"
#include "menus/frontend/MENU_GameMessages.h"
#include "menus/frontend/PCMenuManager.h"
#include "menus/ingame/OVL_Links.h"
#include "menus/menus.h"

#include <cstring>

namespace {

// The entries of the overlay texts the titles are compared with.
constexpr int kInGameTitle = 0, kGameOverTitle = 4, kSaveQuestion = 8, kSaveTitle = 10, kAlternate = 17,
              kValueOne = 19;

// One counter for the process: the alternating result answers 0, then 1.
int g_resultQueries = 0;

bool IsEntry(const char *text, int32_t file, int index) {
    const char *entry = OVL_TextString(file, index);
    return text && entry && *entry && std::strcmp(text, entry) == 0;
}

MENU_PageId FrontPageOfProfiles(const PCMenuManager &manager) {
    if (manager.m_bProfileSelected) return P_MainMenu;
    return MNU_ProfileCount() > 0 ? P_ProfileMenu : P_CreateProfile;
}

} // namespace

void MENU_SetOverlayPageKindFromText(const char *title, int page) {
    if (!g_pPCMenuManager) return;
    int kind = E_OVERLAY_NONE;
    if (IsEntry(title, MENU_C_OverlayTexts, kSaveTitle)) kind = E_OVERLAY_SAVEGAME;
    else if (IsEntry(title, MENU_C_OverlayTexts, kGameOverTitle)) kind = E_OVERLAY_GAMEOVER;
    else if (IsEntry(title, MENU_C_MainMenuTexts, 0)) kind = E_OVERLAY_MAINMENU;
    else if (IsEntry(title, MENU_C_OverlayTexts, kInGameTitle)) kind = E_OVERLAY_INGAME;
    g_pPCMenuManager->SetOverlayPageKind(page, kind);
}

void MENU_OpenOverlayPage(int page) {
    MENU_gi_LastOverlayPage = page;
    PCMenuManager *manager = g_pPCMenuManager;
    if (!manager || !MENU_IsPageStackEmpty()) return;
    MENU_PageId shown;
    switch (manager->GetOverlayPageKind(page)) {
    case E_OVERLAY_MAINMENU:
        manager->CloseAllPages();
        // Back from a game: the main menu builds its save list afresh.
        manager->m_bLoadStarted = false;
        manager->m_bSaveStarted = false;
        shown = FrontPageOfProfiles(*manager);
        break;
    case E_OVERLAY_INGAME:
        manager->CloseAllPages();
        shown = P_PreInGameMenu;
        break;
    case E_OVERLAY_GAMEOVER: shown = P_GameOver; break;
    case E_OVERLAY_SAVEGAME: shown = P_SaveGame; break;
    default: return;
    }
    manager->ShowPage(shown, true, true);
}

void MENU_OnOverlayMessage(uint16_t, const char *title, int answers) {
    PCMenuManager *manager = g_pPCMenuManager;
    if (!manager) return;
    manager->SetResultValue(0);
    if (IsEntry(title, MENU_C_OverlayTexts, kSaveQuestion)) {
        manager->SetResultKind(E_RESULT_SAVE_QUESTION);
        manager->m_bSaveConfirmationComplete = answers == 3;
        manager->ShowPage(P_SaveConfirmation, true, true);
    } else if (IsEntry(title, MENU_C_OverlayTexts, kValueOne)) {
        manager->SetResultKind(E_RESULT_VALUE);
        manager->SetResultValue(1);
    } else if (IsEntry(title, MENU_C_OverlayTexts, kAlternate)) {
        manager->SetResultKind(E_RESULT_ALTERNATE);
    } else {
        manager->SetResultKind(E_RESULT_NONE);
    }
}

int PCMenuManager::GetFrontEndResult() const {
    switch (m_iResultKind) {
    case E_RESULT_SAVE_QUESTION:
    case E_RESULT_VALUE: return m_iResultValue;
    case E_RESULT_ALTERNATE:
        if (g_resultQueries++ == 0) return 0;
        g_resultQueries = 0;
        return 1;
    default: return 0;
    }
}
