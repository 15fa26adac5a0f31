/*
 * Creates the in-game menu objects, finds them again by handle, shows messages on the page stack
 * and removes what an owner created. A handle is an index into one of the manager's tables: the
 * create functions store an object in a free entry, and later calls look it up there before
 * linking it to others. OVL_ShowMessage closes or interrupts the message shown, lets the stack
 * settle, sets the texts, opens the slot's page and lays it out; OVL_CloseMessage undoes that.
 * Removal clears the pointers that survivors hold before it deletes, because the links are raw
 * pointers.
 */
#include "menus/ingame/CGameMenuManager.h"

#include <algorithm>
#include <unordered_set>

#include "base/log.h"
#include "menus/menus.h"

CGameMenuManager *g_pGameMenuManager = nullptr;

namespace {

constexpr uint64_t kMaxSettleSeconds = 1;

// Negative handles, handles past the end and handles of null entries get the same refusal: once
// entry 1 of three is destroyed, -1, 1 and 3 are refused while 0 and 2 still work. The sign is
// tested before the cast, which would turn -1 into a huge index.
template <class T> T *Lookup(const OVL_Array<T *> &table, int handle, const char *what, const char *caller) {
    if (handle >= 0 && size_t(handle) < table.size() && table[size_t(handle)]) return table[size_t(handle)];
    LOG_Printf("OVL: %s refused: no %s of handle %d\n", caller, what, handle);
    return nullptr;
}

// Takes the lowest null entry, so a table {A, null, B} gives 1 and a full table grows by one. The
// entry stays null until the caller fills it; a second call before that gives the same index
// again.
template <class T> int AllocHandle(OVL_Array<T *> &table) {
    for (size_t i = 0; i < table.size(); ++i)
        if (!table[i]) return int(i);
    table.push_back(nullptr);
    return int(table.size() - 1);
}

template <class T> int Store(OVL_Array<T *> &table, T *object) {
    const int handle = AllocHandle(table);
    table[size_t(handle)] = object;
    return handle;
}

// What an owner's removal takes away: the objects and the parts of its elements.
using Gone = std::unordered_set<const void *>;

template <class T> void Collect(const OVL_Array<T *> &table, int32_t owner, Gone &gone) {
    for (const T *entry : table)
        if (entry && (owner == 0 || entry->m_owner == owner)) gone.insert(entry);
}

template <class T> void Forget(T *&pointer, const Gone &gone) {
    if (pointer && gone.count(pointer)) pointer = nullptr;
}

template <class T> void Forget(OVL_Array<T *> &array, const Gone &gone) {
    std::erase_if(array, [&gone](const T *entry) { return gone.count(entry) != 0; });
}

// Destroys the table's objects that go and nulls their entries; key 0 also
// releases the table's storage.
template <class T> void Destroy(OVL_Array<T *> &table, int32_t owner, const Gone &gone) {
    // Entries are nulled and not erased: erasing would shift later objects and so change their
    // handles. A nulled index is free for AllocHandle.
    for (T *&entry : table)
        if (entry && gone.count(entry)) {
            delete entry;
            entry = nullptr;
        }
    if (owner == 0) OVL_Array<T *>().swap(table);
}

// What stays must not point at what goes, whoever owns it: scripts from
// archive data may link objects of different owners.
void ForgetInSurvivors(CGameMenuManager &m, const Gone &gone) {
    // FADE_StepAll walks this list each frame, so a deleted fade left here would be stepped again.
    Forget(m.m_runningFades, gone);
    // The slots point at parts, not at elements, which is why the set also holds the parts of each
    // element that goes.
    for (auto &slot : m.m_slotTexts)
        for (CGameMenuElementPart *&part : slot) Forget(part, gone);
    for (CGameMenuPage *page : m.m_pages) {
        if (!page || gone.count(page)) continue;
        Forget(page->m_actions, gone);
        Forget(page->m_items, gone);
        Forget(page->m_fixedItems, gone);
        for (OVL_FadeList &list : page->m_fadeLists) Forget(list, gone);
        Forget(page->m_parent, gone);
        Forget(page->m_defaultItem, gone);
        Forget(page->m_selectedItem, gone);
        Forget(page->m_closeTarget, gone);
        if (page->GetKind() == 2) Forget(static_cast<CGameMenuListPage *>(page)->m_highlightLine, gone);
        if (page->GetKind() == 1)
            for (CGameMenuItem *&cell : static_cast<CGameMenuGridPage *>(page)->m_cells) Forget(cell, gone);
    }
    for (CGameMenuItem *item : m.m_items) {
        if (!item || gone.count(item)) continue;
        Forget(item->m_actions, gone);
        for (OVL_FadeList &list : item->m_fadeLists) Forget(list, gone);
        Forget(item->m_elementA, gone);
        Forget(item->m_elementB, gone);
    }
    for (CGameMenuFade *fade : m.m_fades)
        if (fade && !gone.count(fade)) Forget(fade->m_elements, gone);
    // Links that belong to one action class are reached by dynamic_cast, which gives null for the
    // others. A class that gains a pointer to a menu object needs its own line here.
    for (CGameMenuAction *action : m.m_actions) {
        if (!action || gone.count(action)) continue;
        Forget(action->m_conditions, gone);
        if (auto *list = dynamic_cast<CGameMenuActionList *>(action)) Forget(list->m_actions, gone);
        if (auto *select = dynamic_cast<CGameMenuSelectItemAction *>(action)) Forget(select->m_item, gone);
        if (auto *close = dynamic_cast<CGameMenuClosePageAction *>(action)) Forget(close->m_target, gone);
        if (auto *open = dynamic_cast<CGameMenuOpenPageAction *>(action)) Forget(open->m_page, gone);
    }
}

int CountPresent(const char *text) { return text && *text ? 1 : 0; }

// The longest a running fade still has to go, in ticks.
uint64_t RemainingFadeTicks(const CGameMenuManager &manager) {
    // A fade's whole run is its delay plus the longer of duration and end. With delay 10, duration
    // 30 and end 50 that is 60 ticks; 20 ticks after the start, 40 remain. Comparing before
    // subtracting keeps an overdue fade from wrapping below zero.
    uint64_t remaining = 0;
    for (const CGameMenuFade *fade : manager.m_runningFades) {
        const uint64_t total = fade->m_delay + std::max(fade->m_duration, fade->m_end);
        const uint64_t elapsed = manager.m_clockNow - fade->m_startTime;
        if (total > elapsed) remaining = std::max(remaining, total - elapsed);
    }
    return remaining;
}

} // namespace

CGameMenuManager *CGameMenuManager::Create() { return new CGameMenuManager(); }

// With 32 pages open, indexes 0 to 31 are taken and the next push fails. The refused page is left
// untouched, so Open can return before it changes any state.
bool CGameMenuManager::Push(CGameMenuPage *page) {
    if (m_pageCount >= OVL_C_StackSize) {
        LOG_Printf("OVL: page stack full (%d pages): opening refused\n", OVL_C_StackSize);
        return false;
    }
    m_pageStack[m_pageCount++] = page;
    return true;
}

void CGameMenuManager::Pop() {
    if (m_pageCount > 0) m_pageStack[--m_pageCount] = nullptr;
}

bool CGameMenuManager::InterruptOverCurrent() const { return InterruptShown() && m_currentSlot != OVL_C_NoSlot; }

bool CGameMenuManager::Update() {
    if (CGameMenuPage *top = Top()) top->Update();
    FADE_StepAll();
    return Top() != nullptr;
}

CGameMenuPage *CGameMenuManager::Page(int handle, const char *caller) const {
    return Lookup(m_pages, handle, "page", caller);
}

CGameMenuListPage *CGameMenuManager::ListPage(int handle, const char *caller) const {
    CGameMenuPage *page = Page(handle, caller);
    if (page && page->GetKind() == 2) return static_cast<CGameMenuListPage *>(page);
    if (page) LOG_Printf("OVL: %s refused: page %d is not a list page\n", caller, handle);
    return nullptr;
}

CGameMenuGridPage *CGameMenuManager::GridPage(int handle, const char *caller) const {
    CGameMenuPage *page = Page(handle, caller);
    if (page && page->GetKind() == 1) return static_cast<CGameMenuGridPage *>(page);
    if (page) LOG_Printf("OVL: %s refused: page %d is not a grid page\n", caller, handle);
    return nullptr;
}

CGameMenuCondition *CGameMenuManager::Condition(int handle, const char *caller) const {
    return Lookup(m_conditions, handle, "condition", caller);
}

CGameMenuAction *CGameMenuManager::Action(int handle, const char *caller) const {
    return Lookup(m_actions, handle, "action", caller);
}

CGameMenuItem *CGameMenuManager::Item(int handle, const char *caller) const {
    return Lookup(m_items, handle, "item", caller);
}

CGameMenuFade *CGameMenuManager::Fade(int handle, const char *caller) const {
    return Lookup(m_fades, handle, "fade", caller);
}

CGameMenuElement *CGameMenuManager::Element(int handle, const char *caller) const {
    return Lookup(m_elements, handle, "element", caller);
}

void CGameMenuManager::ResetMessages() {
    m_flags = 0;
    m_currentMessageId = 0;
    m_interruptMessageId = 0;
    std::fill_n(m_slotPage, OVL_C_Slots, nullptr);
    std::fill_n(&m_slotTexts[0][0], OVL_C_Slots * OVL_C_SlotParts, nullptr);
    std::fill_n(m_slotPanelId, OVL_C_Slots, uint16_t(0));
}

void CGameMenuManager::AnswerMessage(CGameMenuPage *page, int value) {
    // The id is compared before OVL_CloseMessage runs, because closing sets the top page's
    // m_messageId to 0. A null page, or one whose id is not the current message's, has its answer
    // stored for the interrupting message.
    if (page && page->m_messageId == m_currentMessageId)
        m_currentAnswer = value;
    else
        m_interruptAnswer = value;
    OVL_CloseMessage();
}

void CGameMenuManager::LayoutSlot(int slot) {
    if (slot < 0 || slot >= OVL_C_Slots) return;
    CGameMenuElementPart *const *parts = m_slotTexts[slot];
    // The rectangle starts as the point 0.5, 0.5 and is passed through each text part, so a slot
    // without texts ends with zero width and height.
    float min[2] = {0.5f, 0.5f}, max[2] = {0.5f, 0.5f};
    for (int i = 0; i < 4; ++i)
        if (parts[i]) parts[i]->GetScreenRect(min, max);
    // Only the vertical position changes. Texts that reach from 0.3 to 0.5 have their middle at
    // 0.4 and get an offset of 0.1.
    const float centre[3] = {0.0f, 0.5f - (min[1] + max[1]) / 2.0f, 0.0f};
    for (int i = 0; i < 4; ++i)
        if (parts[i]) parts[i]->Move(centre);
    const uint16_t panel = m_slotPanelId[slot];
    if (!panel) return;
    // The panel is the text size plus a margin, held within limits: texts 0.3 wide and 0.2 high
    // give a width of 0.4, raised to 0.5, and a height of 0.333334.
    const float width = std::clamp(max[0] - min[0] + 0.1f, 0.5f, 0.9f);
    const float height = std::min(max[1] - min[1] + 0.133334f, 0.85f);
    // A panel centred on 0.5 has its far edges at (size + 1) / 2, and the part sits half a margin
    // inside them. The sizes 0.5 and 0.333334 give 0.7 and 0.6.
    const float place[3] = {(width + 1.0f) / 2.0f - 0.05f, (height + 1.0f) / 2.0f - 0.066667f, 0.0f};
    if (parts[4]) parts[4]->SetPosition(place);
    SpecialEffect **list = OVL_EffectListOfKey(panel);
    if (OVL_SelectEffect(list, panel) == 23 && OVL_gst_Links.pfnv_SetEffectFloat) {
        OVL_gst_Links.pfnv_SetEffectFloat(list, panel, 23002, width);
        OVL_gst_Links.pfnv_SetEffectFloat(list, panel, 23003, height);
    }
}

void OVL_Destroy() {
    CGameMenuManager *manager = g_pGameMenuManager;
    if (!manager) return;
    // This must come before the delete: it finds the manager through the global pointer, and the
    // objects in the tables are raw pointers that deleting the manager would not free.
    OVL_RemoveOwnerElements(0);
    delete manager;
    g_pGameMenuManager = nullptr;
}

void OVL_RemoveOwnerElements(int32_t owner) {
    MENU_ForgetTarget(owner);
    CGameMenuManager *manager = g_pGameMenuManager;
    if (!manager) return;
    if (owner == 0) {
        manager->ClearStack();
    } else {
        // Pages that stay move down in their old order: owners 7, 9, 7 without key 7 leave the
        // page of 9 at index 0 and a count of 1. This reads m_owner, so the pages must still
        // exist.
        int kept = 0;
        for (int i = 0; i < manager->m_pageCount; ++i)
            if (manager->m_pageStack[i]->m_owner != owner) manager->m_pageStack[kept++] = manager->m_pageStack[i];
        std::fill(manager->m_pageStack + kept, manager->m_pageStack + manager->m_pageCount, nullptr);
        manager->m_pageCount = kept;
    }
    bool slotOfOwner = false;
    for (const CGameMenuPage *page : manager->m_slotPage)
        slotOfOwner |= page && (owner == 0 || page->m_owner == owner);
    if (slotOfOwner) manager->ResetMessages();
    Gone gone;
    // From here the order is fixed: gather all tables, add the parts, clear the links in what
    // stays, then delete. Deleting a table earlier would leave the slots and other objects with
    // pointers to freed memory.
    Collect(manager->m_pages, owner, gone);
    Collect(manager->m_conditions, owner, gone);
    Collect(manager->m_actions, owner, gone);
    Collect(manager->m_items, owner, gone);
    Collect(manager->m_fades, owner, gone);
    Collect(manager->m_elements, owner, gone);
    // Parts sit in no table, so their addresses must be read from the elements before those are
    // deleted.
    for (const CGameMenuElement *element : manager->m_elements)
        if (element && gone.count(element)) gone.insert(element->m_parts.begin(), element->m_parts.end());
    ForgetInSurvivors(*manager, gone);
    Destroy(manager->m_pages, owner, gone);
    Destroy(manager->m_conditions, owner, gone);
    Destroy(manager->m_actions, owner, gone);
    Destroy(manager->m_items, owner, gone);
    Destroy(manager->m_fades, owner, gone);
    Destroy(manager->m_elements, owner, gone);
    if (owner == 0) OVL_Array<CGameMenuObject *>().swap(manager->m_spare);
}

namespace {

// Steps the top page and the fades until the top page is open, at most as long
// as the running fades still go (and never above a second). A clock that does
// not move between two steps (a run on fixed frame steps) ends it: nothing
// more would change.
void SettleStack(CGameMenuManager &manager) {
    // An empty stack counts as settled. So does an interrupted current message, because the
    // interrupting page takes the closing one as its parent and steps it from its own Update. A
    // true result means there is a top page, which the loop below relies on.
    auto unsettled = [&manager] {
        CGameMenuPage *top = manager.Top();
        return top && top->m_state != 2 && !manager.InterruptOverCurrent();
    };
    if (!unsettled()) return;
    // Fades with 0.4 seconds left give a limit of 0.4 seconds, fades with 3 seconds left give 1.
    // Without running fades the limit is 0, yet the loop still makes one pass.
    const uint64_t limit = std::min(RemainingFadeTicks(manager), kMaxSettleSeconds * OVL_TicksPerSecond());
    const uint64_t start = OVL_ReadTicks();
    uint64_t before = start, now = start;
    do {
        manager.Top()->Update();
        FADE_StepAll();
        before = now;
        now = OVL_ReadTicks();
    } while (unsettled() && now - start < limit && now != before);
    if (unsettled()) LOG_Printf("OVL_ShowMessage: the page stack did not settle; the message opens over it\n");
}

} // namespace

uint16_t OVL_ShowMessage(const char *title, int slot, int defaultItem, const char *text2, const char *text3,
                         const char *text4) {
    CGameMenuManager *manager = g_pGameMenuManager;
    if (!manager) return 0;
    if (slot < 0 || slot >= OVL_C_Slots) {
        LOG_Printf("OVL: OVL_ShowMessage refused: no message slot %d\n", slot);
        return 0;
    }
    CGameMenuPage *page = manager->m_slotPage[slot];
    const uint16_t id = ++manager->m_messageCounter;
    // The page that stood over the interrupted message: the interrupting page's parent.
    CGameMenuPage *interrupted = nullptr;
    if (slot == OVL_C_InterruptSlot) {
        // The flag has to be up before the Close below: with it set, Close takes the page off the
        // stack and leaves the pages beneath as they are, where it would otherwise reactivate the
        // parent or reopen the page below.
        manager->m_flags |= OVL_C_FlagInterrupt;
        if (manager->m_currentSlot != OVL_C_NoSlot && manager->Top()) {
            interrupted = manager->Top();
            interrupted->Close(0, nullptr, 1);
        }
        manager->m_interruptMessageId = id;
        manager->m_interruptAnswer = 0;
    } else {
        // Closing comes first because OVL_CloseMessage can reset m_currentSlot; a new slot set
        // earlier would be lost.
        OVL_CloseMessage();
        manager->m_currentSlot = slot;
        manager->m_currentMessageId = id;
        manager->m_currentAnswer = 0;
    }
    // CGameMenuPage::Open accepts the top page as parent only when it is open, so a top page in
    // mid-transition is given time to finish.
    SettleStack(*manager);
    const char *texts[4] = {title, text2, text3, text4};
    for (int i = 0; i < 4; ++i)
        if (CGameMenuElementPart *part = manager->m_slotTexts[slot][i]) part->SetString(texts[i]);
    if (page) {
        page->SetDefaultByIndex(defaultItem);
        page->m_messageId = id;
        // The interrupted page is passed explicitly because its Close took it off the stack, where
        // Open would look for a parent.
        page->Open(1, 0, manager->InterruptOverCurrent() ? interrupted : nullptr);
    }
    manager->LayoutSlot(slot);
    MENU_OnOverlayMessage(id, title, CountPresent(text2) + CountPresent(text3) + CountPresent(text4));
    return id;
}

int OVL_CloseMessage() {
    CGameMenuManager *manager = g_pGameMenuManager;
    if (!manager) return 0;
    CGameMenuPage *top = manager->Top();
    if (top && top->m_messageId) {
        top->Close(0, nullptr, 1);
        top->m_messageId = 0;
    }
    if (!manager->InterruptShown()) {
        manager->m_currentSlot = OVL_C_NoSlot;
        for (auto &slot : manager->m_slotTexts)
            for (int i = 0; i < 4; ++i)
                if (slot[i]) slot[i]->SetString(nullptr);
        return 0;
    }
    // Lowered only after the Close above, which has to see the flag in order to pop the
    // interrupting page without waking its parent.
    manager->m_flags &= ~OVL_C_FlagInterrupt;
    const int slot = manager->m_currentSlot;
    CGameMenuPage *page = slot != OVL_C_NoSlot ? manager->m_slotPage[slot] : nullptr;
    if (page) {
        // The page carries the current message's id again, so AnswerMessage stores its answer for
        // that message.
        page->m_messageId = manager->m_currentMessageId;
        page->Open(1, 0, manager->Top());
        manager->LayoutSlot(slot);
    }
    return 0;
}

bool OVL_IsOverlayMessageShown() {
    const CGameMenuManager *manager = g_pGameMenuManager;
    // False for a message that shows alone: it takes an interrupting message on top of a current
    // one.
    return manager && manager->m_currentSlot != OVL_C_NoSlot && manager->InterruptShown();
}

void OVL_SetSlotPage(int slot, int pageHandle) {
    CGameMenuManager *manager = g_pGameMenuManager;
    if (!manager) return;
    CGameMenuPage *page = manager->Page(pageHandle, "OVL_SetSlotPage");
    if (!page) return;
    if (slot < 0 || slot >= OVL_C_Slots) {
        LOG_Printf("OVL: OVL_SetSlotPage refused: no message slot %d\n", slot);
        return;
    }
    manager->m_slotPage[slot] = page;
    // The parts are picked up once, at this call, so the page needs its items beforehand. The
    // first fixed item gives title, background and panel id, and the first three items give the
    // other texts. What is missing stays null and is passed over later.
    CGameMenuElementPart **parts = manager->m_slotTexts[slot];
    std::fill_n(parts, OVL_C_SlotParts, nullptr);
    manager->m_slotPanelId[slot] = 0;
    if (!page->m_fixedItems.empty()) {
        const CGameMenuItem *frame = page->m_fixedItems[0];
        parts[0] = frame->ElementPart(0);
        parts[4] = frame->ElementPart(1);
        manager->m_slotPanelId[slot] = frame->ElementEffectId();
    }
    for (size_t i = 0; i < 3 && i < page->m_items.size(); ++i) parts[i + 1] = page->m_items[i]->ElementPart(0);
}

int OVL_QueryFrontEndState() { return g_pPCMenuManager ? g_pPCMenuManager->GetFrontEndResult() : 0; }

int OVL_GetSelectedItem(int32_t, int pageHandle) {
    CGameMenuManager *manager = g_pGameMenuManager;
    CGameMenuPage *page = manager ? manager->Page(pageHandle, "OVL_GetSelectedItem") : nullptr;
    if (!page || !page->m_selectedItem) return 0;
    // The page keeps a pointer, so the handle is found by searching the table. The owner argument
    // is not used.
    const auto &items = manager->m_items;
    const auto it = std::find(items.begin(), items.end(), page->m_selectedItem);
    return it == items.end() ? 0 : int(it - items.begin());
}

// Handles.

int OVL_AllocHandle(int table) {
    CGameMenuManager *manager = g_pGameMenuManager;
    if (!manager) return -1;
    switch (table) {
    case OVL_C_TablePages: return AllocHandle(manager->m_pages);
    case OVL_C_TableConditions: return AllocHandle(manager->m_conditions);
    case OVL_C_TableActions: return AllocHandle(manager->m_actions);
    case OVL_C_TableSpare: return AllocHandle(manager->m_spare);
    case OVL_C_TableItems: return AllocHandle(manager->m_items);
    case OVL_C_TableFades: return AllocHandle(manager->m_fades);
    case OVL_C_TableElements: return AllocHandle(manager->m_elements);
    default: LOG_Printf("OVL: OVL_AllocHandle refused: no table %d\n", table); return -1;
    }
}

int OVL_CreatePage(int32_t owner) {
    return g_pGameMenuManager ? Store(g_pGameMenuManager->m_pages, new CGameMenuPage(owner)) : -1;
}

int OVL_CreateListPage(int32_t owner) {
    return g_pGameMenuManager ? Store<CGameMenuPage>(g_pGameMenuManager->m_pages, new CGameMenuListPage(owner)) : -1;
}

int OVL_CreateGridPage(int32_t owner, int columns, int rows) {
    if (!g_pGameMenuManager) return -1;
    // The constructor allocates columns times rows cells, so both are held to 1 to 256, at most
    // 65536 cells; a negative count would become a huge size there.
    if (columns <= 0 || rows <= 0 || columns > 256 || rows > 256) {
        LOG_Printf("OVL: OVL_CreateGridPage refused: %d x %d cells\n", columns, rows);
        return -1;
    }
    return Store<CGameMenuPage>(g_pGameMenuManager->m_pages, new CGameMenuGridPage(owner, columns, rows));
}

int OVL_CreateItem(int32_t owner) {
    return g_pGameMenuManager ? Store(g_pGameMenuManager->m_items, new CGameMenuItem(owner)) : -1;
}

int OVL_CreateElement(int32_t owner) {
    return g_pGameMenuManager ? Store(g_pGameMenuManager->m_elements, new CGameMenuElement(owner)) : -1;
}

int OVL_CreateFade(int32_t owner, int kind, int from, int to, float duration, float delay, float end) {
    if (!g_pGameMenuManager) return -1;
    if (kind != 0 && kind != 1) {
        LOG_Printf("OVL: OVL_CreateFade refused: no fade kind %d\n", kind);
        return -1;
    }
    CGameMenuValueFade *fade = kind == 0 ? static_cast<CGameMenuValueFade *>(new CGameMenuAlphaFade(owner, uint8_t(from), uint8_t(to)))
                                         : new CGameMenuHighlightFade(owner, uint8_t(from), uint8_t(to));
    const double perSecond = double(OVL_TicksPerSecond());
    // Zero, negative and NaN seconds all fail the test and give 0; converting -1 or less to an
    // unsigned type would be undefined. Half a second at 10,000,000 ticks per second is 5,000,000
    // ticks.
    auto ticks = [perSecond](float seconds) { return seconds > 0.0f ? uint64_t(double(seconds) * perSecond) : 0; };
    fade->SetTimes(ticks(duration), ticks(delay), ticks(end));
    return Store<CGameMenuFade>(g_pGameMenuManager->m_fades, fade);
}

int OVL_CreateButtonCondition(int32_t owner, int pad, int button) {
    return g_pGameMenuManager
               ? Store<CGameMenuCondition>(g_pGameMenuManager->m_conditions, new CGameMenuButtonCondition(owner, pad, button))
               : -1;
}

int OVL_CreateButtonReleaseCondition(int32_t owner, int pad, int button) {
    return g_pGameMenuManager ? Store<CGameMenuCondition>(g_pGameMenuManager->m_conditions,
                                                          new CGameMenuButtonReleaseCondition(owner, pad, button))
                              : -1;
}

int OVL_CreateStickCondition(int32_t owner, int pad, int stick, int direction) {
    return g_pGameMenuManager ? Store<CGameMenuCondition>(g_pGameMenuManager->m_conditions,
                                                          new CGameMenuStickCondition(owner, pad, stick, direction))
                              : -1;
}

namespace {

int StoreAction(CGameMenuAction *action) { return Store(g_pGameMenuManager->m_actions, action); }

} // namespace

int OVL_CreateActionList(int32_t owner, int action1, int action2) {
    CGameMenuManager *manager = g_pGameMenuManager;
    if (!manager) return -1;
    // Both handles are looked up before either is judged, so two bad ones give two log lines, and
    // nothing has been allocated yet when the call is refused.
    CGameMenuAction *first = manager->Action(action1, "OVL_CreateActionList");
    CGameMenuAction *second = manager->Action(action2, "OVL_CreateActionList");
    if (!first || !second) return -1;
    auto *list = new CGameMenuActionList(owner);
    list->AddAction(first);
    list->AddAction(second);
    return StoreAction(list);
}

int OVL_CreateSelectItemAction(int32_t owner, int itemHandle) {
    CGameMenuManager *manager = g_pGameMenuManager;
    CGameMenuItem *item = manager ? manager->Item(itemHandle, "OVL_CreateSelectItemAction") : nullptr;
    return item ? StoreAction(new CGameMenuSelectItemAction(owner, item)) : -1;
}

int OVL_CreateNavigateAction(int32_t owner) {
    return g_pGameMenuManager ? StoreAction(new CGameMenuNavigateAction(owner)) : -1;
}

int OVL_CreateClosePageAction(int32_t owner, int mode, int nextPage, int value) {
    CGameMenuManager *manager = g_pGameMenuManager;
    if (!manager) return -1;
    CGameMenuPage *target = nullptr;
    // -1 is taken as no page without a lookup. Any other handle must name a page, or the whole
    // action is refused.
    if (nextPage != -1 && !(target = manager->Page(nextPage, "OVL_CreateClosePageAction"))) return -1;
    return StoreAction(new CGameMenuClosePageAction(owner, mode, target, value));
}

int OVL_CreateOpenPageAction(int32_t owner, int pageHandle, int reset, int kind) {
    CGameMenuManager *manager = g_pGameMenuManager;
    CGameMenuPage *page = manager ? manager->Page(pageHandle, "OVL_CreateOpenPageAction") : nullptr;
    return page ? StoreAction(new CGameMenuOpenPageAction(owner, page, reset, kind)) : -1;
}

int OVL_CreateMessageAction(int32_t owner, const uint8_t message[OVL_C_MessageBytes]) {
    return g_pGameMenuManager && message ? StoreAction(new CGameMenuMessageAction(owner, message)) : -1;
}

int OVL_CreateSoundAction(int32_t owner, int group, int soundEvent) {
    return g_pGameMenuManager ? StoreAction(new CGameMenuSoundAction(owner, group, soundEvent)) : -1;
}

int OVL_CreateAnswerAction(int32_t owner, int value) {
    return g_pGameMenuManager ? StoreAction(new CGameMenuAnswerAction(owner, value)) : -1;
}
