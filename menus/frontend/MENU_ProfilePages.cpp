/*
 * Runs the two profile pages: one creates a profile from a typed name, the other lists the
 * profiles to select or delete. Both deselect the current profile on entering and go on to the
 * main menu once one is selected. Their state lives in g_create and g_profiles, because several
 * listener objects serve one page. A page that asks something records which box it opened, and its
 * next OnEnter uses that record to interpret the answer.
 */
#include "menus/frontend/MENU_ProfilePages.h"

#include "base/log.h"
#include "menus/binding/MNU_EngineLinks.h"
#include "menus/frontend/MENU_Elements.h"
#include "menus/frontend/MENU_GameMessages.h"
#include "menus/frontend/MENU_ListScroll.h"
#include "menus/frontend/MENU_OwnListener.h"
#include "menus/frontend/MENU_Shell.h"
#include "menus/library/MNU_EditBox.h"
#include "menus/library/MNU_List.h"
#include "menus/library/MNU_Util.h"

#include <string>

namespace {

constexpr size_t kMaxNameLetters = 10;

// The create page's open box.
enum { E_CREATE_NONE, E_CREATE_QUIT, E_CREATE_EXISTS, E_CREATE_INVALID, E_CREATE_FAILED, E_CREATE_EMPTY };

// box outlives the page's leaving, so OnEnter can tell a return from a message box from a fresh
// visit. edit is set on entering and cleared on leaving.
struct CreateState {
    int box = E_CREATE_NONE;
    MNU_CEditBox *edit = nullptr;
} g_create;

// ASCII letters and digits pass; spaces, punctuation and accented letters do not.
bool IsNameLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'); }

// An empty name passes here; Create turns it away beforehand with a message of its own.
bool IsValidName(const std::u16string &name) {
    if (name.size() > kMaxNameLetters) return false;
    for (char16_t c : name)
        if (!IsNameLetter(c)) return false;
    return true;
}

class CreateProfile : public MENU_COwnListener {
public:
    using MENU_COwnListener::MENU_COwnListener;

    bool OnEnter(MNU_CPage *page) override {
        // The answer is read whatever box was open, which also clears it for the next question.
        const int answer = m_Manager.ReadAnswer();
        if (g_create.box == E_CREATE_QUIT && answer == E_ANSWER_YES) {
            m_Manager.CloseAllPages();
            MENU_RequestQuit();
            return false;
        }
        MENU_SelectProfile(nullptr);
        m_Manager.m_bProfileSelected = false;
        // The label follows the same test as Back(): with no profile there is no list to return
        // to, and the button offers to quit.
        MENU_SetLabelOn(page, "Back", MNU_GetWideText("P_CreateProfile", MNU_ProfileCount() > 0 ? "Back" : "Quit"));
        MNU_CElement *field = MENU_FindOnPage(page, "ProfileName");
        g_create.edit = field ? dynamic_cast<MNU_CEditBox *>(field->GetWidget()) : nullptr;
        // The keyboard goes to the name field; a page without one keeps it
        // (and its Print Screen).
        if (g_create.edit) MENU_SetTextEntry(true);
        // The field is emptied on a fresh visit. After a refused name or a declined quit, box is
        // still set and the typed name stays for correction, so box may be reset only after this
        // test.
        if (g_create.box == E_CREATE_NONE && g_create.edit) g_create.edit->SetText(u"");
        g_create.box = E_CREATE_NONE;
        MNU_CUtil::ResetFocus(page);
        return false;
    }
    bool OnLeave(MNU_CPage *) override {
        // Gives the keyboard back under the same condition OnEnter took it, so this must run
        // before edit is cleared.
        if (g_create.edit) MENU_SetTextEntry(false);
        g_create.edit = nullptr;
        return false;
    }
    bool OnActivate(MNU_CFocusable *element) override {
        if (Is(element, "Create")) Create();
        else if (Is(element, "Back")) Back();
        return false;
    }
    // Releasing Enter in the name field does the same as the Create button.
    bool OnKeyUp(MNU_CFocusable *element, const MNU_KeyEvent &key) override {
        if (!Is(element, "ProfileName") || key.code != MNU_kKeyEnter) return false;
        Create();
        return true;
    }
    bool OnMouseEnter(MNU_CFocusable *element) override {
        if (!Is(element, "ProfileName")) MENU_PlaySound(MENU_C_HoverSound);
        return false;
    }

private:
    // box is set before the message shows; its value keeps the typed name when the page is entered
    // again.
    void Refuse(int box, const char *key) {
        g_create.box = box;
        m_Manager.ShowMessageBox(E_BOX_OK, key, E_DEFAULT_OK);
    }
    void Create() {
        MENU_PlaySound(MENU_C_ClickSound);
        const std::u16string name = g_create.edit ? g_create.edit->GetText() : u"";
        if (name.empty()) return Refuse(E_CREATE_EMPTY, "ProfileEmptyName");
        if (!IsValidName(name)) return Refuse(E_CREATE_INVALID, "ProfileInvalidName");
        // The name becomes argument {0} for the messages from here on. The two refusals above come
        // before this, so their texts cannot count on it.
        m_Manager.SetMessageArg(0, MENU_NarrowName(name.c_str()).c_str());
        if (MENU_ProfileExists(name.c_str())) return Refuse(E_CREATE_EXISTS, "ProfileAlreadyExists");
        // 0 means created, 1 that the name exists already and 4 that it is reserved; other codes
        // give the general failure message.
        switch (MENU_NewProfile(name.c_str())) {
        case 0: break;
        case 1: return Refuse(E_CREATE_EXISTS, "ProfileAlreadyExists");
        case 4: return Refuse(E_CREATE_INVALID, "ProfileReservedName");
        default: return Refuse(E_CREATE_FAILED, "ProfileCreationFailed");
        }
        // The new profile is selected directly, without the loading step of MENU_ChooseProfile.
        MENU_SelectProfile(name.c_str());
        m_Manager.m_bProfileSelected = true;
        m_Manager.ShowPage(P_MainMenu, true, true);
    }
    void Back() {
        MENU_PlaySound(MENU_C_ClickSound);
        if (MNU_ProfileCount() > 0) {
            m_Manager.ShowPage(P_ProfileMenu, true, true);
            return;
        }
        g_create.box = E_CREATE_QUIT;
        m_Manager.ShowMessageBox(E_BOX_YN, "ConfirmQuit", E_DEFAULT_NO);
    }
};

// The profile menu's open box.
enum { E_PROFILES_NONE, E_PROFILES_DELETE, E_PROFILES_QUIT, E_PROFILES_LOAD_ERROR };

// selected outlives the page, so the list returns to the same name after a box, and the delete
// confirmation knows which profile was meant.
struct ProfileMenuState {
    int box = E_PROFILES_NONE;
    std::u16string selected; // the name the list shows selected
    MNU_CPage *page = nullptr;
    MENU_ListScroll scroll;
} g_profiles;

class ProfileMenu : public MENU_COwnListener {
public:
    using MENU_COwnListener::MENU_COwnListener;

    bool OnEnter(MNU_CPage *page) override {
        MENU_ListScroll &scroll = g_profiles.scroll;
        scroll.Stop();
        MENU_SelectProfile(nullptr);
        m_Manager.m_bProfileSelected = false;
        g_profiles.page = page;
        scroll.Attach(MENU_FindOnPage(page, "ProfileList"));
        // The record is cleared before the answer is handled, so the early returns below leave
        // nothing behind for the next visit.
        const int box = g_profiles.box;
        g_profiles.box = E_PROFILES_NONE;
        if (box == E_PROFILES_QUIT) {
            if (m_Manager.ReadAnswer() == E_ANSWER_YES) {
                m_Manager.CloseAllPages();
                MENU_RequestQuit();
                return false;
            }
        } else if (box == E_PROFILES_DELETE) {
            if (m_Manager.ReadAnswer() == E_ANSWER_YES) {
                MENU_RemoveProfile(g_profiles.selected.c_str());
                // With the name cleared, Rebuild finds no match and selects the first remaining
                // row.
                g_profiles.selected.clear();
                // Without profiles there is nothing to list, so the create page takes over.
                if (MNU_ProfileCount() == 0) {
                    m_Manager.ShowPage(P_CreateProfile, true, true);
                    return false;
                }
            }
        } else {
            // Reached on a fresh visit and after the load-error box; a return from the delete or
            // quit question keeps m_iLastRow.
            scroll.m_iLastRow = 0;
        }
        Rebuild();
        MNU_CUtil::ResetFocus(page);
        return false;
    }
    // Detaches the scroller from the list, as the page's elements are looked up again on each
    // entry.
    bool OnLeave(MNU_CPage *) override {
        g_profiles.page = nullptr;
        g_profiles.scroll.Attach(nullptr);
        return false;
    }
    bool OnUpdate(MNU_CPage *, float dt) override {
        g_profiles.scroll.Update(dt);
        return false;
    }
    bool OnActivate(MNU_CFocusable *element) override {
        if (Is(element, "Select")) {
            Select();
        } else if (Is(element, "CreateNew")) {
            MENU_PlaySound(MENU_C_ClickSound);
            m_Manager.ShowPage(P_CreateProfile, true, true);
        } else if (Is(element, "Delete")) {
            MENU_PlaySound(MENU_C_ClickSound);
            g_profiles.box = E_PROFILES_DELETE;
            m_Manager.SetMessageArg(0, MENU_NarrowName(g_profiles.selected.c_str()).c_str());
            m_Manager.ShowMessageBox(E_BOX_YN, "ConfirmProfileDelete", E_DEFAULT_NO);
        } else if (Is(element, "Quit")) {
            MENU_PlaySound(MENU_C_ClickSound);
            g_profiles.box = E_PROFILES_QUIT;
            m_Manager.ShowMessageBox(E_BOX_YN, "ConfirmQuit", E_DEFAULT_NO);
        } else if (Is(element, "ProfileList")) {
            // Keeps the remembered name in step with the list; Delete acts on this name, not on
            // the row.
            g_profiles.selected = SelectedName();
        }
        return false;
    }
    bool OnDoubleClick(MNU_CFocusable *element, const MNU_MouseEvent &mouse) override {
        MNU_CList *list = g_profiles.scroll.List();
        // The double click must hit a row: HitTest gives a negative value elsewhere, and then
        // nothing is loaded.
        if (Is(element, "ProfileList") && mouse.buttons == MNU_kMouseLeft && list && list->HitTest({mouse.x, mouse.y}) >= 0)
            Select();
        return false;
    }
    // This and the mouse and key handlers below pass their events to the shared scroller and
    // report them as not handled.
    bool OnMouseDown(MNU_CFocusable *element, const MNU_MouseEvent &mouse) override {
        g_profiles.scroll.OnMouseDown(element, mouse);
        return false;
    }
    bool OnMouseMove(MNU_CFocusable *element, const MNU_MouseEvent &mouse) override {
        g_profiles.scroll.OnMouseMove(element, mouse);
        return false;
    }
    bool OnMouseUp(MNU_CFocusable *, const MNU_MouseEvent &mouse) override {
        g_profiles.scroll.OnMouseUp(mouse);
        return false;
    }
    bool OnMouseEnter(MNU_CFocusable *element) override {
        g_profiles.scroll.OnMouseEnter(element);
        return false;
    }
    bool OnMouseLeave(MNU_CFocusable *) override {
        g_profiles.scroll.OnMouseLeave();
        return false;
    }
    bool OnKeyDown(MNU_CFocusable *element, const MNU_KeyEvent &key) override {
        g_profiles.scroll.OnKeyDown(element, key);
        return false;
    }
    bool OnKeyUp(MNU_CFocusable *element, const MNU_KeyEvent &key) override {
        g_profiles.scroll.OnKeyUp(element, key);
        return false;
    }

private:
    // Gives an empty name when no list is attached or the row lies outside the items; Select takes
    // that as nothing to do.
    static std::u16string SelectedName() {
        const MNU_CList *list = g_profiles.scroll.List();
        const int row = g_profiles.scroll.SelectedRow();
        return list && row >= 0 && size_t(row) < list->m_Items.size() ? list->m_Items[size_t(row)].label : u"";
    }
    // Fills the list from the profiles and selects the remembered name again. Names are compared
    // in their narrowed form and the first match wins. If B was remembered among A, B and C, row 1
    // is selected; if B is gone, row 0 is, and A becomes the remembered name. Without profiles the
    // selection stays kNone.
    static void Rebuild() {
        MNU_CList *list = g_profiles.scroll.List();
        if (!list) return;
        list->Clear();
        const std::string wanted = MENU_NarrowName(g_profiles.selected.c_str());
        int selected = MNU_CList::kNone;
        for (int index = 0; index < MNU_ProfileCount(); ++index) {
            const char16_t *name = MENU_ProfileName(index);
            // A missing name ends the filling, which keeps item rows and profile indexes equal.
            if (!name) break;
            if (selected < 0 && MENU_NarrowName(name) == wanted) selected = index;
            list->m_Items.push_back({name, index, {}});
        }
        if (selected < 0 && !list->m_Items.empty()) {
            g_profiles.selected = list->m_Items[0].label;
            selected = 0;
        }
        list->m_iCurrentItem = selected;
        // Items and selection must be in place before the layout is made.
        list->Layout();
    }
    void Select() {
        MENU_PlaySound(MENU_C_ClickSound);
        const std::u16string name = SelectedName();
        if (name.empty()) return;
        if (MENU_ChooseProfile(m_Manager, name.c_str())) {
            m_Manager.ShowPage(P_MainMenu, true, true);
            return;
        }
        // After a failed load the profile is written under its name and the player stays on this
        // page. No profile is selected, so it has to be chosen again after the message.
        LOG_Printf("[Error] Profile load failed -> using default options\n");
        MENU_WriteProfile(name.c_str());
        g_profiles.box = E_PROFILES_LOAD_ERROR;
        m_Manager.ShowMessageBox(E_BOX_OK, "ProfileLoadError", E_DEFAULT_OK);
    }
};

} // namespace

// Loads the profile first and touches nothing else if that fails, so the caller keeps its state
// and can report the error. After a successful load it leaves safe mode, selects the profile and
// sets m_bProfileSelected; showing the next page is left to the caller.
bool MENU_ChooseProfile(PCMenuManager &manager, const char16_t *name) {
    if (!MENU_LoadProfile(name)) return false;
    MENU_LeaveSafeMode();
    MENU_SelectProfile(name);
    manager.m_bProfileSelected = true;
    return true;
}

MENU_CListener *MENU_NewCreateProfileListener(PCMenuManager &manager) { return new CreateProfile(manager); }
MENU_CListener *MENU_NewProfileMenuListener(PCMenuManager &manager) { return new ProfileMenu(manager); }
