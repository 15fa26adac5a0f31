/*
 * Drives the pages of a running game through listeners that react to enter, update, activate and
 * leave. A question is asked by setting a flag at file scope and opening a message box; when the
 * page is entered again, OnEnter sees the flag and reads the answer. The flag therefore has to be
 * set before the box opens, and OnLeave uses it on the save page to tell a box from a real
 * departure. Flags on the manager carry the pause and release state from one page to the next, so
 * they are set before the pages are closed.
 */
#include "menus/frontend/MENU_InGamePages.h"

#include "menus/binding/MNU_EngineLinks.h"
#include "menus/frontend/MENU_Elements.h"
#include "menus/frontend/MENU_GameMessages.h"
#include "menus/frontend/MENU_ListScroll.h"
#include "menus/frontend/MENU_OwnListener.h"
#include "menus/frontend/MENU_SaveList.h"
#include "menus/frontend/MENU_Shell.h"
#include "menus/library/MNU_List.h"
#include "menus/library/MNU_Util.h"
#include "sdk/INOut/INOjoystick.h"

namespace {

constexpr int kQuitConfirmedSound = 2, kQuitAskedSound = 3;
// kNoTimer marks an idle timer; a running one starts at kQuitDelay and counts down.
constexpr float kPauseDelay = 1.0f, kQuitDelay = 1.0f, kNoTimer = -1.0f;
// The overlay answers of the save question: save, do not save, replay.
constexpr int kAnswerSave = 1, kAnswerSkip = 2, kAnswerReplay = 3;

// Back to the game for good: the in-game package goes at the next Update.
void ReturnToGame(PCMenuManager &manager) {
    manager.CloseAllPages();
    manager.m_bReleaseInGameMenu = true;
}

// The timer counts up while the page updates, and done keeps the menu from being opened twice in
// one run.
struct PreInGameState {
    float timer = 0;
    bool done = false;
} g_preInGame;

class PreInGame : public MENU_COwnListener {
public:
    using MENU_COwnListener::MENU_COwnListener;

    bool OnEnter(MNU_CPage *) override {
        m_Manager.m_bInGameMenuActive = true;
        return false;
    }
    bool OnUpdate(MNU_CPage *, float dt) override {
        g_preInGame.timer += dt;
        if (g_preInGame.timer > kPauseDelay && !g_preInGame.done) {
            MNU_SetGamePause(true);
            // Cleared before ShowPage so that a leave of this page while the menu opens takes the
            // early return in OnLeave and the game stays paused.
            m_Manager.m_bPreInGameMenuDue = false;
            m_Manager.ShowPage(P_InGameMenu, false, true);
            g_preInGame.done = true;
        }
        return false;
    }
    bool OnLeave(MNU_CPage *) override {
        // The due flag separates two departures: clear means the in-game menu is taking over, set
        // means the game resumes. InGameMenu sets it on Continue, Back and a quit.
        if (!m_Manager.m_bPreInGameMenuDue) return false;
        m_Manager.m_bInGameMenuActive = false;
        // Back to timer 0 and done false, so the next visit waits the full second again.
        g_preInGame = {};
        MNU_ClearGamePause();
        INO_RequestPause();
        return false;
    }
};

// quitAsked spans the confirmation box; closeTimer spans the delay between a Yes and the actual
// quit.
struct InGameMenuState {
    bool quitAsked = false;
    float closeTimer = kNoTimer;
} g_inGame;

// Quits to the main menu: the scripts take the game to the front-end map.
void QuitGame(PCMenuManager &manager) {
    // Set before the pages close, so that PreInGame::OnLeave, if it runs then, resets its state
    // and clears the pause.
    if (manager.m_bInGameMenuActive) manager.m_bPreInGameMenuDue = true;
    manager.CloseAllPages();
    g_inGame.quitAsked = false;
    MENU_SendQuitMsg();
    manager.m_bReleaseInGameMenu = true;
}

class InGameMenu : public MENU_COwnListener {
public:
    using MENU_COwnListener::MENU_COwnListener;

    bool OnActivate(MNU_CFocusable *element) override {
        // Once the quit is confirmed, activations are swallowed until the countdown ends, so
        // Continue cannot compete with it.
        if (g_inGame.closeTimer != kNoTimer) return true;
        if (Is(element, "Options")) {
            m_Manager.ShowPage(P_Options, false, true);
        } else if (Is(element, "MainMenu")) {
            MENU_PlaySound(kQuitAskedSound);
            g_inGame.quitAsked = true;
            m_Manager.ShowMessageBox(E_BOX_YN, "ConfirmInGameQuit", E_DEFAULT_NO);
        } else if (Is(element, "Continue") || Is(element, "Back")) {
            // Has to precede ReturnToGame, whose closing of the pages is where PreInGame reads the
            // flag.
            m_Manager.m_bPreInGameMenuDue = true;
            ReturnToGame(m_Manager);
        }
        return false;
    }
    bool OnEnter(MNU_CPage *) override {
        // Entry without a pending question needs no work. Any answer but Yes drops the question
        // and leaves the menu usable.
        if (!g_inGame.quitAsked) return false;
        if (m_Manager.ReadAnswer() != E_ANSWER_YES) {
            g_inGame.quitAsked = false;
        } else if (m_Manager.m_bInGameMenuActive) {
            MENU_PlaySound(kQuitConfirmedSound);
            m_Manager.HideCursor();
            // QuitGame then runs from OnUpdate after about one second. With m_bInGameMenuActive
            // clear, the quit below happens at once, without sound or delay.
            g_inGame.closeTimer = kQuitDelay;
        } else {
            QuitGame(m_Manager);
        }
        return false;
    }
    bool OnUpdate(MNU_CPage *, float dt) override {
        if (g_inGame.closeTimer <= kNoTimer) return false;
        g_inGame.closeTimer -= dt;
        if (g_inGame.closeTimer > 0) return false;
        // Restores the exact idle value, because a step rarely lands on it: 0.01 left minus a 0.03
        // frame gives -0.02, which OnActivate would still take for a running countdown.
        g_inGame.closeTimer = kNoTimer;
        QuitGame(m_Manager);
        return false;
    }
};

// The save pages' open box.
enum { E_SAVE_NONE, E_SAVE_DELETE, E_SAVE_OVERWRITE, E_SAVE_ABORT };

// Shared by SaveConfirmation and SavePage: box names the question whose answer the next OnEnter
// has to read. The remaining fields serve the save page alone.
struct SavePageState {
    int box = E_SAVE_NONE;
    MNU_CPage *page = nullptr;
    MENU_ListScroll scroll;
    MENU_SavePicture picture;
} g_save;

class SaveConfirmation : public MENU_COwnListener {
public:
    using MENU_COwnListener::MENU_COwnListener;

    bool OnEnter(MNU_CPage *page) override {
        m_Manager.m_bInGameMenuActive = true;
        // The pending box is noted and cleared first, so a later entry cannot act on an old
        // answer.
        const bool abortAsked = g_save.box == E_SAVE_ABORT;
        g_save.box = E_SAVE_NONE;
        if (abortAsked && m_Manager.ReadAnswer() == E_ANSWER_YES) {
            Skip();
            return false;
        }
        MENU_SetEnabledOn(page, "ReplayVision", m_Manager.m_bSaveConfirmationComplete);
        return false;
    }
    bool OnActivate(MNU_CFocusable *element) override {
        if (Is(element, "Yes")) {
            // Unlike No, this path leaves m_bInGameMenuActive set and does not ask for the
            // package's release.
            MNU_ClearGamePause();
            MENU_SetFrontEndAnswer(kAnswerSave);
            m_Manager.CloseAllPages();
        } else if (Is(element, "No")) {
            // With the confirmation complete, No skips the save at once; otherwise the player must
            // confirm, and OnEnter calls Skip on a Yes.
            if (m_Manager.m_bSaveConfirmationComplete) {
                Skip();
            } else {
                g_save.box = E_SAVE_ABORT;
                m_Manager.ShowMessageBox(E_BOX_YN, "SaveAbortConfirm", E_DEFAULT_NO);
            }
        } else if (Is(element, "ReplayVision")) {
            MNU_ClearGamePause();
            m_Manager.m_bInGameMenuActive = false;
            MENU_SetFrontEndAnswer(kAnswerReplay);
            m_Manager.CloseAllPages();
        }
        return false;
    }

private:
    // Reached from a direct No and from a confirmed abort, so both send the same answer and
    // release the in-game package.
    void Skip() {
        MNU_ClearGamePause();
        m_Manager.m_bInGameMenuActive = false;
        MENU_SetFrontEndAnswer(kAnswerSkip);
        ReturnToGame(m_Manager);
    }
};

class SavePage : public MENU_COwnListener {
public:
    using MENU_COwnListener::MENU_COwnListener;

    // Three ways in: after a delete question the rows are filled again, after an overwrite
    // question the page saves or stays as it was, and a fresh visit builds the save list and
    // attaches the widget.
    bool OnEnter(MNU_CPage *page) override {
        m_Manager.m_bInGameMenuActive = true;
        MENU_ListScroll &scroll = g_save.scroll;
        scroll.Stop();
        const int box = g_save.box;
        g_save.box = E_SAVE_NONE;
        if (box == E_SAVE_DELETE) {
            // The selected row is read before MENU_FillSaveList below rebuilds the rows it refers
            // to. The test for 0 or more keeps the new-save row (-1) and a missing row (-2) from
            // being deleted.
            if (m_Manager.ReadAnswer() == E_ANSWER_YES && SelectedSave() >= 0) MENU_DeleteSave(SelectedSave());
        } else if (box == E_SAVE_OVERWRITE) {
            // A refusal returns early, so the list and its selection are not refilled.
            if (m_Manager.ReadAnswer() != E_ANSWER_YES) return false;
            MENU_PlaySound(MENU_C_ClickSound);
            SaveOver(SelectedSave());
            return false;
        } else {
            // Matches a selection on the first row, so Update plays no hover sound for it.
            scroll.m_iLastRow = 0;
            MENU_ResetSaveResults();
            MENU_BuildSaveList();
            g_save.page = page;
            scroll.Attach(MENU_FindOnPage(page, "SaveList"));
        }
        if (MNU_CList *list = scroll.List()) {
            // The columns are looked up once for this listener and reused on later visits.
            if (!m_bColumns) {
                m_Columns = MENU_FindSaveColumns(*list);
                m_bColumns = true;
            }
            MENU_FillSaveList(*list, m_Columns, "P_SaveGame", true);
        }
        MENU_SetTextOn(page, "SaveGameDesc", MENU_SavePointName(MENU_CurrentSavePoint()).c_str());
        EnableDelete();
        MNU_CUtil::ResetFocus(page);
        return false;
    }
    bool OnLeave(MNU_CPage *) override {
        // A pending box means the page will be entered again, so the pause, the save list and the
        // picture must survive this leave.
        if (g_save.box != E_SAVE_NONE) return false;
        MNU_ClearGamePause();
        // A started save keeps the list, since the message sent by SaveOver carries an index taken
        // from it.
        if (!m_Manager.m_bSaveStarted) MENU_FreeSaveList();
        g_save.picture.Release();
        return false;
    }
    bool OnUpdate(MNU_CPage *page, float dt) override {
        EnableDelete();
        MENU_ListScroll &scroll = g_save.scroll;
        // Update changes m_iLastRow when the selection has moved, so comparing it before and after
        // limits the text change to those frames. Row 0 shows the current save point; other rows
        // show a blank.
        const int before = scroll.m_iLastRow;
        scroll.Update(dt);
        if (scroll.m_iLastRow != before)
            MENU_SetTextOn(page, "SaveGameDesc",
                           scroll.m_iLastRow == 0 ? MENU_SavePointName(MENU_CurrentSavePoint()).c_str() : u" ");
        return false;
    }
    bool OnActivate(MNU_CFocusable *element) override {
        if (Is(element, "Back")) {
            MENU_PlaySound(MENU_C_ClickSound);
            MNU_ClearGamePause();
            // Tells the game that the page was closed without a save, passing on the last overlay
            // page's handle.
            MENU_SendSaveClosedMsg();
            m_Manager.CloseAllPages();
        } else if (Is(element, "Delete")) {
            MENU_PlaySound(MENU_C_ClickSound);
            g_save.box = E_SAVE_DELETE;
            m_Manager.ShowMessageBox(E_BOX_YN, "SaveDeleteConfirm", E_DEFAULT_NO);
        } else if (Is(element, "Save")) {
            Save();
        } else if (Is(element, "SaveList")) {
            EnableDelete();
            return true;
        }
        return false;
    }
    bool OnDoubleClick(MNU_CFocusable *element, const MNU_MouseEvent &mouse) override {
        MNU_CList *list = g_save.scroll.List();
        // A hit of 0 or more counts as a row. Save then works on the list's selection, not on the
        // hit result itself.
        if (Is(element, "SaveList") && mouse.buttons == MNU_kMouseLeft && list && list->HitTest({mouse.x, mouse.y}) >= 0)
            Save();
        return false;
    }
    bool OnMouseDown(MNU_CFocusable *element, const MNU_MouseEvent &mouse) override {
        g_save.scroll.OnMouseDown(element, mouse);
        return false;
    }
    bool OnMouseMove(MNU_CFocusable *element, const MNU_MouseEvent &mouse) override {
        g_save.scroll.OnMouseMove(element, mouse);
        return false;
    }
    bool OnMouseUp(MNU_CFocusable *, const MNU_MouseEvent &mouse) override {
        g_save.scroll.OnMouseUp(mouse);
        return false;
    }
    bool OnMouseEnter(MNU_CFocusable *element) override {
        g_save.scroll.OnMouseEnter(element);
        return false;
    }
    bool OnMouseLeave(MNU_CFocusable *) override {
        g_save.scroll.OnMouseLeave();
        return false;
    }
    bool OnKeyDown(MNU_CFocusable *element, const MNU_KeyEvent &key) override {
        g_save.scroll.OnKeyDown(element, key);
        return false;
    }
    bool OnKeyUp(MNU_CFocusable *element, const MNU_KeyEvent &key) override {
        g_save.scroll.OnKeyUp(element, key);
        return false;
    }
    // Draws the selected save's picture over the SPImage element and answers true for it; other
    // elements are left to the default.
    bool OnAfterDraw(MNU_CElement *element) override {
        if (!Is(element, "SPImage")) return false;
        g_save.picture.Draw(g_save.scroll.List(), element);
        return true;
    }

private:
    // The selected row's data: the save's index, -1 for a new save, -2 without a row.
    static int SelectedSave() {
        // Guards against a selection beyond the current rows. The row number and the save index
        // differ, because row 0 stands for a new save.
        const MNU_CList *list = g_save.scroll.List();
        const int row = g_save.scroll.SelectedRow();
        return list && row >= 0 && size_t(row) < list->m_Items.size() ? list->m_Items[size_t(row)].value : -2;
    }
    // Row 0 is the new save and -1 is no selection, so neither can be deleted.
    static void EnableDelete() { MENU_SetEnabledOn(g_save.page, "Delete", g_save.scroll.SelectedRow() > 0); }
    void Save() {
        MENU_PlaySound(MENU_C_ClickSound);
        // Row 3, say, asks before overwriting, row 0 saves at once as -1, and without a selection
        // nothing follows the click sound.
        if (g_save.scroll.SelectedRow() > 0) {
            g_save.box = E_SAVE_OVERWRITE;
            m_Manager.ShowMessageBox(E_BOX_YN, "SaveOverwriteConfirm", E_DEFAULT_NO);
        } else if (g_save.scroll.SelectedRow() == 0) {
            SaveOver(-1);
        }
    }
    void SaveOver(int save) {
        // Must be set before CloseAllPages, because OnLeave frees the save list when it is clear.
        m_Manager.m_bSaveStarted = true;
        MNU_ClearGamePause();
        MENU_SendSaveGameMsg(save);
        m_Manager.CloseAllPages();
    }

    MENU_SaveColumns m_Columns;
    bool m_bColumns = false;
};

bool g_gameOverQuitAsked = false;

class GameOver : public MENU_COwnListener {
public:
    using MENU_COwnListener::MENU_COwnListener;

    bool OnActivate(MNU_CFocusable *element) override {
        if (Is(element, "Retry")) {
            // Retry needs no confirmation. Neither it nor the quit below sets
            // m_bReleaseInGameMenu.
            MNU_ClearGamePause();
            m_Manager.CloseAllPages();
            MENU_SendRetryMsg();
        } else if (Is(element, "Quit")) {
            MENU_PlaySound(kQuitAskedSound);
            g_gameOverQuitAsked = true;
            m_Manager.ShowMessageBox(E_BOX_YN, "ConfirmGameOverQuit", E_DEFAULT_NO);
        }
        return false;
    }
    bool OnEnter(MNU_CPage *) override {
        if (!g_gameOverQuitAsked) return false;
        // Cleared before the answer is examined, so a refusal leaves the page ready to ask again.
        g_gameOverQuitAsked = false;
        if (m_Manager.ReadAnswer() != E_ANSWER_YES) return false;
        MNU_ClearGamePause();
        MENU_PlaySound(kQuitConfirmedSound);
        m_Manager.CloseAllPages();
        MENU_SendQuitMsg();
        return false;
    }
};

} // namespace

// Each call allocates a new listener, but the page states live at file scope, so two listeners of
// one kind would share them.
MENU_CListener *MENU_NewPreInGameListener(PCMenuManager &manager) { return new PreInGame(manager); }
MENU_CListener *MENU_NewInGameMenuListener(PCMenuManager &manager) { return new InGameMenu(manager); }
MENU_CListener *MENU_NewSaveConfirmationListener(PCMenuManager &manager) { return new SaveConfirmation(manager); }
MENU_CListener *MENU_NewSavePageListener(PCMenuManager &manager) { return new SavePage(manager); }
MENU_CListener *MENU_NewGameOverListener(PCMenuManager &manager) { return new GameOver(manager); }
