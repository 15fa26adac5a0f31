/*
 * Runs the main menu, the load page and the map selection page. Starting a game follows one order:
 * post the message, close the pages and mark the main menu package for release. The first two
 * pages share the save list, which is built on entry and freed on leave unless a pending question
 * or a started load still needs it. Answers to questions are picked up in OnEnter, through a flag
 * set before the box was opened.
 */
#include "menus/frontend/MENU_MainPages.h"

#include "menus/binding/MNU_EngineLinks.h"
#include "menus/binding/MNU_SystemQuarn.h"
#include "menus/frontend/MENU_Elements.h"
#include "menus/frontend/MENU_GameMessages.h"
#include "menus/frontend/MENU_ListScroll.h"
#include "menus/frontend/MENU_OwnListener.h"
#include "menus/frontend/MENU_SaveList.h"
#include "menus/frontend/MENU_Shell.h"
#include "menus/library/MNU_List.h"
#include "menus/library/MNU_Util.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace {


// Leaves the main menu for the game: its package goes at the next Update.
void StartGame(PCMenuManager &manager) {
    manager.CloseAllPages();
    manager.m_bReleaseMainMenu = true;
}

// True from the quit question until a refusal is read; OnLeave uses it to keep the save list while
// the box is up.
bool g_quitAsked = false;

class MainMenu : public MENU_COwnListener {
public:
    using MENU_COwnListener::MENU_COwnListener;

    bool OnEnter(MNU_CPage *page) override {
        if (g_quitAsked) {
            if (m_Manager.ReadAnswer() == E_ANSWER_YES) {
                MENU_RequestQuit();
                m_Manager.CloseAllPages();
                return false;
            }
            g_quitAsked = false;
        } else if (!m_Manager.m_bLoadStarted) {
            // A started load still needs the list it was chosen from.
            MENU_BuildSaveList();
        }
        // Without saves LoadGame is disabled, so the default focus moves to NewGame.
        const bool saves = MENU_SaveCount() > 0;
        MENU_SetEnabledOn(page, "LoadGame", saves);
        MENU_SetDefaultFocusOn(page, saves ? "LoadGame" : "NewGame");
        // Clears the highlight of the element focused before, since ResetFocus may choose another
        // one.
        if (MNU_CFocusable *focused = page->m_pFocused) {
            focused->SetOver(false);
            focused->SetSelected(false);
        }
        MNU_CUtil::ResetFocus(page);
        if (MNU_CFocusable *focused = page->m_pFocused) {
            MNU_Point anchor;
            focused->GetWidget()->GetAnchor(anchor);
            // Puts the cursor on the newly focused element, so that pointer and focus agree when
            // the menu appears.
            if (g_pMenuSystem) g_pMenuSystem->GetPageStack().SetCursorPosition(anchor);
            focused->SetOver(true);
        }
        // The entry is hidden on each visit that gets this far, and OnActivate has no branch for
        // it.
        if (MNU_CElement *special = MENU_FindOnPage(page, "SpecialLoad")) special->SetVisible(false);
        return false;
    }
    bool OnLeave(MNU_CPage *) override {
        // Opening the load page also frees the list here; that page builds its own on entry.
        if (!g_quitAsked && !m_Manager.m_bLoadStarted) MENU_FreeSaveList();
        return false;
    }
    bool OnActivate(MNU_CFocusable *element) override {
        if (Is(element, "NewGame")) {
            MENU_SendNewGameMsg();
            StartGame(m_Manager);
            return true;
        }
        if (Is(element, "Credits")) {
            MENU_SendCreditsMsg();
            StartGame(m_Manager);
        } else if (Is(element, "LoadGame")) {
            m_Manager.ShowPage(P_LoadSavedGame, false, true);
        } else if (Is(element, "Options")) {
            m_Manager.ShowPage(P_Options, false, true);
        } else if (Is(element, "Quit")) {
            g_quitAsked = true;
            m_Manager.ShowMessageBox(E_BOX_YN, "ConfirmQuit", E_DEFAULT_NO);
        } else if (Is(element, "Back")) {
            m_Manager.ShowPage(P_ProfileMenu, true, true);
        }
        return false;
    }
};

// deleteAsked spans the confirmation box. page and scroll stay attached between visits and are set
// again when the page is entered.
struct LoadPageState {
    bool deleteAsked = false;
    MNU_CPage *page = nullptr;
    MENU_ListScroll scroll;
    MENU_SavePicture picture;
} g_load;

class LoadPage : public MENU_COwnListener {
public:
    using MENU_COwnListener::MENU_COwnListener;

    bool OnEnter(MNU_CPage *page) override {
        MENU_ListScroll &scroll = g_load.scroll;
        scroll.Stop();
        if (g_load.deleteAsked) {
            g_load.deleteAsked = false;
            if (m_Manager.ReadAnswer() == E_ANSWER_YES) {
                // Read before the rows are filled again below, while the selection still points at
                // the save in question.
                const int save = SelectedSave();
                if (save >= 0) MENU_DeleteSave(save);
                // After the last save is deleted there is nothing to load, so the page closes
                // instead of showing an empty list.
                if (MENU_SaveCount() == 0) {
                    m_Manager.ClosePage(false);
                    return false;
                }
            }
        } else {
            // Row 0 counts as already seen, so a first selection there makes no hover sound.
            scroll.m_iLastRow = 0;
            MENU_ResetSaveResults();
            MENU_BuildSaveList();
        }
        g_load.page = page;
        scroll.Attach(MENU_FindOnPage(page, "SaveLoadList"));
        if (MNU_CList *list = scroll.List()) {
            if (!m_bColumns) {
                m_Columns = MENU_FindSaveColumns(*list);
                m_bColumns = true;
            }
            MENU_FillSaveList(*list, m_Columns, "P_LoadSavedGame", false);
        }
        MNU_CUtil::ResetFocus(page);
        return false;
    }
    bool OnLeave(MNU_CPage *) override {
        // The delete question will return to this page, which still needs its list and picture.
        if (g_load.deleteAsked) return false;
        // A load in progress keeps the list its index was chosen from; MENU_LoadResult clears the
        // flag when the outcome has been handled.
        if (!m_Manager.m_bLoadStarted) MENU_FreeSaveList();
        g_load.picture.Release();
        return false;
    }
    bool OnUpdate(MNU_CPage *, float dt) override {
        g_load.scroll.Update(dt);
        return false;
    }
    bool OnActivate(MNU_CFocusable *element) override {
        if (Is(element, "Back")) {
            MENU_PlaySound(MENU_C_ClickSound);
            m_Manager.ClosePage(false);
        } else if (Is(element, "Delete")) {
            MENU_PlaySound(MENU_C_ClickSound);
            g_load.deleteAsked = true;
            m_Manager.ShowMessageBox(E_BOX_YN, "SaveDeleteConfirm", E_DEFAULT_NO);
        } else if (Is(element, "Load")) {
            Load();
        } else if (Is(element, "SaveLoadList")) {
            return true;
        }
        return false;
    }
    bool OnDoubleClick(MNU_CFocusable *element, const MNU_MouseEvent &mouse) override {
        MNU_CList *list = g_load.scroll.List();
        // Hits below 0 are not rows, so double-clicking them starts no load.
        if (Is(element, "SaveLoadList") && mouse.buttons == MNU_kMouseLeft && list && list->HitTest({mouse.x, mouse.y}) >= 0)
            Load();
        return false;
    }
    bool OnMouseDown(MNU_CFocusable *element, const MNU_MouseEvent &mouse) override {
        g_load.scroll.OnMouseDown(element, mouse);
        return false;
    }
    bool OnMouseMove(MNU_CFocusable *element, const MNU_MouseEvent &mouse) override {
        g_load.scroll.OnMouseMove(element, mouse);
        return false;
    }
    bool OnMouseUp(MNU_CFocusable *, const MNU_MouseEvent &mouse) override {
        g_load.scroll.OnMouseUp(mouse);
        return false;
    }
    bool OnMouseEnter(MNU_CFocusable *element) override {
        g_load.scroll.OnMouseEnter(element);
        return false;
    }
    bool OnMouseLeave(MNU_CFocusable *) override {
        g_load.scroll.OnMouseLeave();
        return false;
    }
    bool OnKeyDown(MNU_CFocusable *element, const MNU_KeyEvent &key) override {
        g_load.scroll.OnKeyDown(element, key);
        return false;
    }
    bool OnKeyUp(MNU_CFocusable *element, const MNU_KeyEvent &key) override {
        g_load.scroll.OnKeyUp(element, key);
        return false;
    }
    bool OnAfterDraw(MNU_CElement *element) override {
        if (!Is(element, "SPImage")) return false;
        g_load.picture.Draw(g_load.scroll.List(), element);
        return true;
    }

private:
    // Answers the save index held by the selected row. -1 covers a missing list, no selection and
    // a row past the end, and Load and the delete path both ignore it.
    static int SelectedSave() {
        const MNU_CList *list = g_load.scroll.List();
        const int row = g_load.scroll.SelectedRow();
        return list && row >= 0 && size_t(row) < list->m_Items.size() ? list->m_Items[size_t(row)].value : -1;
    }
    void Load() {
        const int save = SelectedSave();
        if (save < 0) return;
        MENU_PlaySound(MENU_C_ClickSound);
        // Set before StartGame closes the pages, because both OnLeave methods check it before
        // freeing the save list.
        m_Manager.m_bLoadStarted = true;
        MENU_SendLoadGameMsg(save);
        StartGame(m_Manager);
    }

    MENU_SaveColumns m_Columns;
    bool m_bColumns = false;
};

// The last screen starts at 111 and shows maps 111 to 125.
constexpr int kMapsShown = 15, kLastFirstMap = 111;

// first is the map number behind button "000"; the rest follow in order.
struct SpecialLoadState {
    int first = 0;
    MNU_CPage *page = nullptr;
} g_special;

class SpecialLoad : public MENU_COwnListener {
public:
    using MENU_COwnListener::MENU_COwnListener;

    bool OnEnter(MNU_CPage *page) override {
        g_special.first = 0;
        g_special.page = page;
        // Needs first and page to be set already, as Refresh reads both.
        Refresh();
        return false;
    }
    bool OnLeave(MNU_CPage *) override {
        g_special.page = nullptr;
        return false;
    }
    bool OnActivate(MNU_CFocusable *element) override {
        const char *name = element->GetName();
        if (Is(element, "Back")) {
            m_Manager.ClosePage(false);
        } else if (Is(element, "Next15")) {
            // The step is capped, so 105 goes to 111 rather than 120. Going back from there gives
            // 96, 81 and so on down to 6, which Prev15 turns into 0.
            g_special.first = std::min(g_special.first + kMapsShown, kLastFirstMap);
            Refresh();
        } else if (Is(element, "Prev15")) {
            g_special.first = std::max(g_special.first - kMapsShown, 0);
            Refresh();
        } else if (int number = Number(name); number >= 0) {
            // The button number is relative to the screen: with first at 30, button "007" asks for
            // map 37.
            MENU_SendSpecialLoadMsg(g_special.first + number);
            StartGame(m_Manager);
        }
        return false;
    }

private:
    // The button "000" to "014" as its number, else -1.
    static int Number(const char *name) {
        // The length is checked first, so the three character reads stay inside the name. The
        // casts matter because isdigit is undefined for negative char values.
        if (std::strlen(name) != 3 || !std::isdigit(uint8_t(name[0])) || !std::isdigit(uint8_t(name[1])) ||
            !std::isdigit(uint8_t(name[2])))
            return -1;
        const int number = (name[0] - '0') * 100 + (name[1] - '0') * 10 + (name[2] - '0');
        // "014" gives 14, while "015" names no button on this page and gives -1.
        return number < kMapsShown ? number : -1;
    }
    static void Refresh() {
        MNU_CPage *page = g_special.page;
        for (int i = 0; i < kMapsShown; ++i) {
            char button[8], key[16];
            std::snprintf(button, sizeof button, "%03u", unsigned(i));
            // Labels are looked up by absolute map number: with first at 30, button "002" takes
            // the text "SL_032".
            std::snprintf(key, sizeof key, "SL_%03u", unsigned(g_special.first + i));
            MENU_SetLabelOn(page, button, MNU_GetWideText("MapNames", key));
        }
        // Each button is disabled at its end of the range, so paging stops at 0 and at 111.
        MENU_SetEnabledOn(page, "Prev15", g_special.first != 0);
        MENU_SetEnabledOn(page, "Next15", g_special.first < kLastFirstMap);
    }
};

} // namespace

// The quit flag and the load and map page states are shared by all listeners made here, whichever
// instance handles the event.
MENU_CListener *MENU_NewMainMenuListener(PCMenuManager &manager) { return new MainMenu(manager); }
MENU_CListener *MENU_NewLoadPageListener(PCMenuManager &manager) { return new LoadPage(manager); }
MENU_CListener *MENU_NewSpecialLoadListener(PCMenuManager &manager) { return new SpecialLoad(manager); }
