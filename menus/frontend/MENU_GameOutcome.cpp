// The outcome of a load or save the scripts asked for. The scripts poll
// until the answer is 1: the first poll shows the failure box (or the short
// "SaveSucceded" notice), later polls wait for its answer, and the poll after
// it hands the front end back. Both end the load or save the front end
// started, so the main menu builds its save list again.
#include "menus/binding/MNU_EngineLinks.h"
#include "menus/frontend/MENU_GameMessages.h"
#include "menus/frontend/PCMenuManager.h"

namespace {

constexpr int kErrorReadOnly = 2, kErrorInvalidData = 4;
constexpr int kSaveSucceededSound = 4;
constexpr float kSaveNoticeSeconds = 1.0f;

// -1 while the box is up, 0 when the first poll showed it, 1 when answered.
int Poll(PCMenuManager &manager) {
    const int answer = manager.ReadAnswer();
    if (answer != E_ANSWER_NONE) return 1;
    return manager.m_bMessageBoxOpen ? -1 : 0;
}

void EndOperation(PCMenuManager &manager) {
    manager.m_bLoadStarted = false;
    manager.m_bSaveStarted = false;
}

} // namespace

int MENU_LoadResult() {
    PCMenuManager *manager = g_pPCMenuManager;
    if (!manager) return 1;
    switch (Poll(*manager)) {
    case -1: return 0;
    case 0:
        manager->ShowMessageBox(E_BOX_OK,
                                MNU_SaveError() == kErrorInvalidData ? "LoadFailed_InvalidData" : "LoadFailed_ReadFailed",
                                E_DEFAULT_OK);
        return 0;
    default:
        EndOperation(*manager);
        manager->ShowPage(P_MainMenu, false, true);
        manager->ShowPage(P_LoadSavedGame, false, true);
        return 1;
    }
}

int MENU_SaveResult(bool success) {
    PCMenuManager *manager = g_pPCMenuManager;
    if (!manager) return 1;
    switch (Poll(*manager)) {
    case -1: return 0;
    case 0:
        if (!success) {
            manager->ShowMessageBox(E_BOX_OK,
                                    MNU_SaveError() == kErrorReadOnly ? "SaveFailed_ReadOnly" : "SaveFailed_WriteFailed",
                                    E_DEFAULT_OK);
            return 0;
        }
        MENU_PlaySound(kSaveSucceededSound);
        manager->m_fInfoBoxTime = kSaveNoticeSeconds;
        manager->ShowMessageBox(E_BOX_INFO, "SaveSucceded", E_DEFAULT_OK);
        return 0;
    default:
        EndOperation(*manager);
        MNU_ClearGamePause();
        manager->m_bInGameMenuActive = false;
        if (success) manager->m_bReleaseInGameMenu = true;
        return 1;
    }
}
