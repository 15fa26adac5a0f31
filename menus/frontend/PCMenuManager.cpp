/*
 * Loads the menu packages, gives their pages listeners and moves those pages on and off the menu
 * system's page stack. ShowPage leads through GetPage and FindArea to GetPackage, which loads a
 * package on first use; the page-built hook then calls AttachListeners, so a page has its
 * listeners before it is pushed. Init must install the hooks and fill the registry before it loads
 * anything. Release works the other way round: a raised flag is served by Update, and the
 * page-released hook drops the listeners. Without a menu system the stack operations do nothing.
 */
#include "menus/frontend/PCMenuManager.h"

#include "base/log.h"
#include "menus/binding/MNU_EngineLinks.h"
#include "menus/binding/MNU_LoadVisitorQuarn.h"
#include "menus/binding/MNU_SystemQuarn.h"
#include "menus/frontend/MENU_InGamePages.h"
#include "menus/frontend/MENU_MainPages.h"
#include "menus/frontend/MENU_ProfilePages.h"
#include "menus/frontend/MENU_SettingsPages.h"
#include "menus/frontend/MENU_SharedListeners.h"
#include "menus/library/MNU_Package.h"
#include "menus/library/MNU_Util.h"

// The package hooks reach the manager through this pointer, so it must be set before Init loads
// packages; while it is null, built pages get no listeners.
PCMenuManager *g_pPCMenuManager = nullptr;

namespace {

// Set for a package that does not load as well as for a page or cursor that is absent or of the
// wrong type.
constexpr int32_t kErrorMenuMissing = 302;

// Null while there is no menu system; callers must test for it.
MNU_CPageStack *Stack() { return g_pMenuSystem ? &g_pMenuSystem->GetPageStack() : nullptr; }

// A plain function, because the hook is a bare function pointer and cannot carry the manager with
// it.
void AttachToManager(MNU_CPage *page) {
    if (g_pPCMenuManager) g_pPCMenuManager->AttachListeners(page);
}

void DropFromManager(MNU_CPage *page) {
    if (g_pPCMenuManager) g_pPCMenuManager->DropListeners(page);
}

// One registration. The kind decides what the listener is hooked to: the page itself, its
// focusable elements or all its elements. A page that needs two kinds has two rows, even with the
// same factory.
struct Row {
    MENU_PageId page;
    int kind;
    PCMenuManager::ListenerFactory factory;
};

// The registrations of every page's listeners, in registration order.
const Row kRegistrations[] = {
    {P_ProfileMenu, E_LISTENER_FOCUSABLE, MENU_NewProfileMenuListener},
    {P_ProfileMenu, E_LISTENER_PAGE, MENU_NewProfileMenuListener},
    {P_CreateProfile, E_LISTENER_FOCUSABLE, MENU_NewCreateProfileListener},
    {P_CreateProfile, E_LISTENER_PAGE, MENU_NewCreateProfileListener},
    {P_MainMenu, E_LISTENER_FOCUSABLE, MENU_NewMainMenuListener},
    {P_MainMenu, E_LISTENER_FOCUSABLE, MENU_NewHoverListener},
    {P_MainMenu, E_LISTENER_FOCUSABLE, MENU_NewClickListener},
    {P_MainMenu, E_LISTENER_PAGE, MENU_NewMainMenuListener},
    {P_Options, E_LISTENER_FOCUSABLE, MENU_NewOptionsListener},
    {P_Options, E_LISTENER_FOCUSABLE, MENU_NewEscapeListener},
    {P_Options, E_LISTENER_FOCUSABLE, MENU_NewHoverListener},
    {P_Options, E_LISTENER_FOCUSABLE, MENU_NewClickListener},
    {P_SoundsMenu, E_LISTENER_FOCUSABLE, MENU_NewSoundsListener},
    {P_SoundsMenu, E_LISTENER_FOCUSABLE, MENU_NewEscapeListener},
    {P_SoundsMenu, E_LISTENER_FOCUSABLE, MENU_NewHoverListener},
    {P_SoundsMenu, E_LISTENER_PAGE, MENU_NewSoundsListener},
    {P_VideoMenu, E_LISTENER_FOCUSABLE, MENU_NewVideoListener},
    {P_VideoMenu, E_LISTENER_FOCUSABLE, MENU_NewEscapeListener},
    {P_VideoMenu, E_LISTENER_FOCUSABLE, MENU_NewHoverListener},
    {P_VideoMenu, E_LISTENER_PAGE, MENU_NewVideoListener},
    {P_VideoAdvanced, E_LISTENER_FOCUSABLE, MENU_NewVideoAdvancedListener},
    {P_VideoAdvanced, E_LISTENER_FOCUSABLE, MENU_NewEscapeListener},
    {P_VideoAdvanced, E_LISTENER_FOCUSABLE, MENU_NewHoverListener},
    {P_VideoAdvanced, E_LISTENER_FOCUSABLE, MENU_NewClickListener},
    {P_VideoAdvanced, E_LISTENER_PAGE, MENU_NewVideoAdvancedListener},
    {P_ControlsMenu, E_LISTENER_FOCUSABLE, MENU_NewControlsListener},
    {P_ControlsMenu, E_LISTENER_FOCUSABLE, MENU_NewEscapeListener},
    {P_ControlsMenu, E_LISTENER_FOCUSABLE, MENU_NewHoverListener},
    {P_ControlsMenu, E_LISTENER_PAGE, MENU_NewControlsListener},
    {P_GameOptions, E_LISTENER_FOCUSABLE, MENU_NewGameOptionsListener},
    {P_GameOptions, E_LISTENER_FOCUSABLE, MENU_NewEscapeListener},
    {P_GameOptions, E_LISTENER_FOCUSABLE, MENU_NewHoverListener},
    {P_GameOptions, E_LISTENER_PAGE, MENU_NewGameOptionsListener},
    {P_LoadSavedGame, E_LISTENER_FOCUSABLE, MENU_NewLoadPageListener},
    {P_LoadSavedGame, E_LISTENER_FOCUSABLE, MENU_NewEscapeListener},
    {P_LoadSavedGame, E_LISTENER_PAGE, MENU_NewLoadPageListener},
    {P_LoadSavedGame, E_LISTENER_ELEMENT, MENU_NewLoadPageListener},
    {P_SaveGame, E_LISTENER_FOCUSABLE, MENU_NewSavePageListener},
    {P_SaveGame, E_LISTENER_PAGE, MENU_NewSavePageListener},
    {P_SaveGame, E_LISTENER_ELEMENT, MENU_NewSavePageListener},
    {P_SaveConfirmation, E_LISTENER_FOCUSABLE, MENU_NewSaveConfirmationListener},
    {P_SaveConfirmation, E_LISTENER_FOCUSABLE, MENU_NewHoverListener},
    {P_SaveConfirmation, E_LISTENER_FOCUSABLE, MENU_NewClickListener},
    {P_SaveConfirmation, E_LISTENER_PAGE, MENU_NewSaveConfirmationListener},
    {P_InGameMenu, E_LISTENER_FOCUSABLE, MENU_NewInGameMenuListener},
    {P_InGameMenu, E_LISTENER_FOCUSABLE, MENU_NewEscapeListener},
    {P_InGameMenu, E_LISTENER_FOCUSABLE, MENU_NewHoverListener},
    {P_InGameMenu, E_LISTENER_FOCUSABLE, MENU_NewClickListener},
    {P_InGameMenu, E_LISTENER_PAGE, MENU_NewInGameMenuListener},
    {P_SpecialLoad, E_LISTENER_FOCUSABLE, MENU_NewSpecialLoadListener},
    {P_SpecialLoad, E_LISTENER_FOCUSABLE, MENU_NewEscapeListener},
    {P_SpecialLoad, E_LISTENER_FOCUSABLE, MENU_NewHoverListener},
    {P_SpecialLoad, E_LISTENER_FOCUSABLE, MENU_NewClickListener},
    {P_SpecialLoad, E_LISTENER_PAGE, MENU_NewSpecialLoadListener},
    {P_PreInGameMenu, E_LISTENER_PAGE, MENU_NewPreInGameListener},
    {P_GameOver, E_LISTENER_FOCUSABLE, MENU_NewGameOverListener},
    {P_GameOver, E_LISTENER_FOCUSABLE, MENU_NewHoverListener},
    {P_GameOver, E_LISTENER_FOCUSABLE, MENU_NewClickListener},
    {P_GameOver, E_LISTENER_PAGE, MENU_NewGameOverListener},
    {P_MessageBoxOK, E_LISTENER_FOCUSABLE, MENU_NewBoxButtonListener},
    {P_MessageBoxOK, E_LISTENER_FOCUSABLE, MENU_NewHoverListener},
    {P_MessageBoxOK, E_LISTENER_FOCUSABLE, MENU_NewClickListener},
    {P_MessageBoxOK, E_LISTENER_PAGE, MENU_NewBoxPageListener},
    {P_MessageBoxYN, E_LISTENER_FOCUSABLE, MENU_NewBoxButtonListener},
    {P_MessageBoxYN, E_LISTENER_FOCUSABLE, MENU_NewHoverListener},
    {P_MessageBoxYN, E_LISTENER_FOCUSABLE, MENU_NewClickListener},
    {P_MessageBoxYN, E_LISTENER_PAGE, MENU_NewBoxPageListener},
    {P_MessageBoxYNC, E_LISTENER_FOCUSABLE, MENU_NewBoxButtonListener},
    {P_MessageBoxYNC, E_LISTENER_FOCUSABLE, MENU_NewHoverListener},
    {P_MessageBoxYNC, E_LISTENER_FOCUSABLE, MENU_NewClickListener},
    {P_MessageBoxYNC, E_LISTENER_PAGE, MENU_NewBoxPageListener},
    {P_MessageBoxYNTimed, E_LISTENER_FOCUSABLE, MENU_NewBoxButtonListener},
    {P_MessageBoxYNTimed, E_LISTENER_FOCUSABLE, MENU_NewHoverListener},
    {P_MessageBoxYNTimed, E_LISTENER_FOCUSABLE, MENU_NewClickListener},
    {P_MessageBoxYNTimed, E_LISTENER_PAGE, MENU_NewTimedBoxListener},
    {P_MessageBoxInfo, E_LISTENER_PAGE, MENU_NewInfoBoxListener},
};

} // namespace

// Clear runs while the members still exist, which matters because releasing packages can call back
// into DropListeners.
PCMenuManager::~PCMenuManager() { Clear(); }

void PCMenuManager::RegisterListener(ListenerFactory factory, int kind, MENU_PageId page) {
    // Keyed by the page's name, the same key AttachListeners looks up. Entries are appended
    // without a check for duplicates, so registering the table twice would give each page two sets
    // of listeners.
    m_Registry[MENU_GetPageInfo(page).name].push_back({factory, kind});
}

void PCMenuManager::RegisterListeners() {
    for (const Row &row : kRegistrations) RegisterListener(row.factory, row.kind, row.page);
}

void PCMenuManager::AttachListeners(MNU_CPage *page) {
    // A page attached again starts afresh instead of keeping two sets of listeners.
    DropListeners(page);
    auto found = m_Registry.find(page->GetName());
    // A page without registrations is normal and gets no entry in m_Listeners.
    if (found == m_Registry.end()) return;
    std::vector<std::unique_ptr<MENU_CListener>> &owned = m_Listeners[page];
    for (const Registration &registration : found->second) {
        // The factory runs once per registration, so a page's focusable and page listeners are
        // separate objects, and state they share must live outside them.
        MENU_CListener *listener = registration.factory(*this);
        // A factory may return null, which leaves that registration without a listener.
        if (!listener) continue;
        // Ownership is taken before the handlers are added: the page and its elements are given
        // plain pointers, and the listener lives until DropListeners or Clear.
        owned.emplace_back(listener);
        if (registration.kind == E_LISTENER_PAGE) {
            // A listener without the matching handler interface is kept but hooked to nothing; the
            // same holds for the other kinds below.
            if (auto *handler = dynamic_cast<MNU_CPageHandler *>(listener)) page->AddHandler(handler);
            continue;
        }
        // One listener object serves all matching elements of the page, so its handlers must tell
        // the elements apart themselves.
        for (const auto &element : page->GetElements()) {
            if (registration.kind == E_LISTENER_FOCUSABLE) {
                MNU_CFocusable *focusable = MNU_CUtil::AsFocusable(element.get());
                auto *handler = dynamic_cast<MNU_CFocusableHandler *>(listener);
                if (focusable && handler) focusable->AddHandler(handler);
            } else if (auto *handler = dynamic_cast<MNU_CElementHandler *>(listener)) {
                element->AddHandler(handler);
            }
        }
    }
}

// Erasing the entry destroys the listeners; a page without an entry is ignored.
void PCMenuManager::DropListeners(MNU_CPage *page) { m_Listeners.erase(page); }

int PCMenuManager::GetOverlayPageKind(int handle) const {
    auto found = m_OverlayPageKinds.find(handle);
    return found == m_OverlayPageKinds.end() ? E_OVERLAY_NONE : found->second;
}

size_t PCMenuManager::GetRegistrationCount(MENU_PageId page, int kind) const {
    auto found = m_Registry.find(MENU_GetPageInfo(page).name);
    if (found == m_Registry.end()) return 0;
    size_t count = 0;
    // Adds the comparison itself, 1 for a match and 0 otherwise.
    for (const Registration &registration : found->second) count += registration.kind == kind;
    return count;
}

// Counts listeners really made. The video page has four registrations, so it gives 4, or 2 if its
// own factory returns null both times.
size_t PCMenuManager::GetListenerCount(const MNU_CPage *page) const {
    auto found = m_Listeners.find(page);
    return found == m_Listeners.end() ? 0 : found->second.size();
}

void PCMenuManager::Init() {
    // The hooks and the registrations come before the first load, as pages built without them
    // would have no listeners.
    MNU_gpfn_PageBuilt = AttachToManager;
    MNU_gpfn_PageReleased = DropFromManager;
    RegisterListeners();
    // The results are not tested here: a failed load sets the error code and logs, and the next
    // GetPackage call tries again.
    GetPackage(E_COMMON);
    GetPackage(E_MAINMENU);
    // The scan is an optional link and is skipped when unset.
    if (MNU_gst_EngineLinks.pfnv_ScanProfiles) MNU_gst_EngineLinks.pfnv_ScanProfiles();
}

void PCMenuManager::Update() {
    // Indexed by package. Common has no release flag, so its slot is null and the loop must start
    // at E_MAINMENU.
    bool *flags[] = {nullptr, &m_bReleaseMainMenu, &m_bReleaseInGameMenu};
    for (int index = E_MAINMENU; index < PACKAGE_COUNT; ++index) {
        if (!*flags[index]) continue;
        // Releasing a package destroys its pages' listeners. Doing it here, and not where the flag
        // is raised, lets a listener raise the flag and still finish its own call.
        if (g_pMenuSystem) g_pMenuSystem->ReleasePackage(m_pPackages[index]);
        *flags[index] = false;
    }
}

// The order matters: pages leave the stack before their packages are released, and remaining
// listeners go last, once no page can call them. The registry is emptied too, so listeners must be
// registered again before further use.
void PCMenuManager::Clear() {
    m_Registry.clear();
    CloseAllPages();
    for (MNU_CPackage *&package : m_pPackages)
        if (g_pMenuSystem) g_pMenuSystem->ReleasePackage(package);
    m_Listeners.clear();
}

MNU_CPackage *PCMenuManager::GetPackage(int index) {
    // An index out of range gives null without setting the error code.
    if (index < 0 || index >= PACKAGE_COUNT) return nullptr;
    // Loads on first use and then returns the kept pointer. A failed load keeps nothing, so each
    // later call tries again.
    if (!m_pPackages[index] && g_pMenuSystem) m_pPackages[index] = g_pMenuSystem->LoadPackage("Menu", MENU_PackageFiles[index]);
    if (!m_pPackages[index]) {
        MNU_SetErrorCode(kErrorMenuMissing);
        LOG_Printf("[Error] PCMenuManager::GetPackage() - Unable to load package '%s'\n", MENU_PackageFiles[index]);
    }
    return m_pPackages[index];
}

// Loads the page's package if needed, so a lookup can build pages and attach listeners.
MNU_CArea *PCMenuManager::FindArea(MENU_PageId id) {
    const MENU_tdst_PageInfo &info = MENU_GetPageInfo(id);
    MNU_CPackage *package = GetPackage(info.package);
    if (!package) {
        MNU_SetErrorCode(kErrorMenuMissing);
        return nullptr;
    }
    MNU_CArea *area = package->LookupArea(info.name);
    // C_Default names the cursor and other identities name pages. An area of the wrong type is
    // refused, which is what makes the static casts in GetPage and SetCursor valid.
    const int wanted = id == C_Default ? E_AREA_CURSOR : E_AREA_PAGE;
    if (area && area->GetType() == wanted) return area;
    MNU_SetErrorCode(kErrorMenuMissing);
    LOG_Printf("[Error] PCMenuManager::GetPage() - Unable to find page '%s'\n", info.name);
    return nullptr;
}

MNU_CPage *PCMenuManager::GetPage(MENU_PageId page) {
    // C_Default is a cursor area, so casting it to a page would be wrong; it answers null instead.
    return page == C_Default ? nullptr : static_cast<MNU_CPage *>(FindArea(page));
}

void PCMenuManager::ShowPage(MENU_PageId id, bool closeTopFirst, bool exclusive) {
    MNU_CPageStack *stack = Stack();
    if (!stack) return;
    // Happens before the new page is looked up, so if that page cannot be found the old top page
    // is already gone.
    if (closeTopFirst && stack->GetPageCount() > 0) stack->Close(false);
    MNU_CPage *page = GetPage(id);
    if (!page) return;
    stack->Push(page, exclusive);
    // On the main menu the pointer stays where it is; on other pages it jumps to the focused
    // element.
    const bool pointerRules = id != P_MainMenu;
    // Takes the pointer mark off the element focused earlier, since ResetFocus may choose another
    // one.
    if (pointerRules && page->m_pFocused) page->m_pFocused->SetOver(false);
    MNU_CUtil::ResetFocus(page);
    if (pointerRules && page->m_pFocused) {
        MNU_Point anchor;
        // The cursor is moved to the focused widget's anchor and the element marked as under it,
        // so pointer and focus agree from the start.
        page->m_pFocused->GetWidget()->GetAnchor(anchor);
        stack->SetCursorPosition(anchor);
        page->m_pFocused->SetOver(true);
    }
    // Comes last because it works on the top page, which is now the one just pushed.
    SetCursor();
}

void PCMenuManager::SetCursor() {
    MNU_CPageStack *stack = Stack();
    MNU_CPage *top = stack ? stack->GetTopPage(false) : nullptr;
    if (!top) return;
    // Removing the old cursor first keeps repeated calls from piling cursors up. If the cursor
    // area cannot be found, the page is left without one.
    top->RemoveCursor();
    if (auto *cursor = static_cast<MNU_CCursor *>(FindArea(C_Default))) top->PushCursor(cursor, true);
}

// Affects the top page only, and lasts until SetCursor runs again, which each successful ShowPage
// does.
void PCMenuManager::HideCursor() {
    MNU_CPageStack *stack = Stack();
    if (MNU_CPage *top = stack ? stack->GetTopPage(false) : nullptr) top->RemoveCursor();
}

void PCMenuManager::ClosePage(bool all) {
    if (MNU_CPageStack *stack = Stack()) stack->Close(all);
}

// Ends at once without a menu system, because the stack then counts as empty.
void PCMenuManager::CloseAllPages() {
    while (!MENU_IsPageStackEmpty()) ClosePage(true);
}

// Covers the two packages that can be released; true from the raising of a flag until the next
// Update.
bool PCMenuManager::HasPendingClose() const { return m_bReleaseMainMenu || m_bReleaseInGameMenu; }
bool PCMenuManager::IsInMenu() const { return m_bInGameMenuActive; }
bool PCMenuManager::IsShowingMessageBox() const { return m_bMessageBoxOpen; }
// The pointer is good only until m_MessageKey changes, so it should not be kept.
const char *PCMenuManager::GetMessageBoxName() const { return m_MessageKey.c_str(); }

// No menu system counts as an empty stack; CloseAllPages relies on this, as ClosePage could not
// empty anything then.
bool MENU_IsPageStackEmpty() {
    MNU_CPageStack *stack = Stack();
    return !stack || stack->GetPageCount() == 0;
}
