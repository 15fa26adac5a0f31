/*
 * Moves pages through their states: closed, opening, open, covered by a child page, and closing.
 * Open, Deactivate, Reactivate and Close set a state and start its fades; Update, called each
 * frame for the top page, ends the transition once those fades are done and then runs the actions
 * of an open page. Pages are linked by m_parent as well as by the manager's stack, and a child
 * steps a parent that is in transition. List pages scroll strings through their items; grid pages
 * move a cursor over cells.
 */
#include "menus/ingame/CGameMenuPage.h"

#include <cstring>

#include "base/log.h"
#include "menus/ingame/CGameMenuAction.h"
#include "menus/ingame/CGameMenuElement.h"
#include "menus/ingame/CGameMenuManager.h"

namespace {

// The manager's SettleStack tests the open state by its number 2, so that value has to stay in
// step with it.
constexpr int kStateClosed = 0, kStateOpening = 1, kStateOpen = 2, kStateDeactivating = 3, kStateCovered = 4,
              kStateReactivating = 5, kStateClosing = 6;

} // namespace

// Items.

void CGameMenuItem::AddFade(CGameMenuFade *fade, int list) {
    // The lists by use: 0 opening, 1 reactivating, 2 deactivating, 3 closing, 4 highlight on, 5
    // highlight off; an open page starts 6 and stops 7. The page's own lists 0 to 3 have the same
    // uses.
    if (list >= 0 && list < kFadeLists)
        m_fadeLists[list].push_back(fade);
    else
        LOG_Printf("OVL: item fade list %d refused\n", list);
}

void CGameMenuItem::SetColour(uint32_t colour) {
    if (!m_elementA) return;
    for (CGameMenuElementPart *part : m_elementA->m_parts) part->SetNormalColour(colour);
}

CGameMenuElementPart *CGameMenuItem::ElementPart(uint32_t index) const {
    return m_elementA ? m_elementA->GetPart(index) : nullptr;
}

uint16_t CGameMenuItem::ElementEffectId() const { return m_elementA ? m_elementA->GetEffectId(0) : 0; }

void CGameMenuItem::StartFades(int list) { FADE_StartOnElement(m_fadeLists[list], m_elementA); }

void CGameMenuItem::ShowElements() {
    if (m_elementA) m_elementA->SetVisible(1);
    if (m_elementB) m_elementB->SetVisible(0);
}

void CGameMenuItem::HideElements() {
    if (m_elementA) m_elementA->SetVisible(0);
    if (m_elementB) m_elementB->SetVisible(0);
}

void CGameMenuItem::SetHighlight(bool on, bool instant) {
    if (!m_elementA || bool(m_elementA->m_highlighted) == on) return;
    if (on)
        m_elementA->HighlightOn();
    else
        m_elementA->HighlightOff();
    if (instant) return;
    // The opposite fades are stopped first, or both lists would work on the same element.
    FADE_StopAllQuiet(m_fadeLists[on ? 5 : 4]);
    StartFades(on ? 4 : 5);
}

// Pages.

template <class F> void CGameMenuPage::ForEachItem(F f) const {
    for (CGameMenuItem *item : m_items) f(item);
    for (CGameMenuItem *item : m_fixedItems) f(item);
}

void CGameMenuPage::AddItem(CGameMenuItem *item, int list, bool makeDefault) {
    if (list == 0) {
        m_items.push_back(item);
        if (makeDefault || !m_defaultItem) m_defaultItem = item;
    } else {
        m_fixedItems.push_back(item);
    }
}

void CGameMenuPage::AddFade(CGameMenuFade *fade, int list) {
    if (list >= 0 && list < kFadeLists)
        m_fadeLists[list].push_back(fade);
    else
        LOG_Printf("OVL: page fade list %d refused\n", list);
}

void CGameMenuPage::SetDefaultByIndex(int index) {
    if (m_items.empty())
        m_defaultItem = nullptr;
    else
        m_defaultItem = index >= 0 && size_t(index) < m_items.size() ? m_items[size_t(index)] : m_items[0];
}

void CGameMenuPage::StartPageFades(int list) {
    for (CGameMenuFade *fade : m_fadeLists[list]) {
        fade->ClearElements();
        ForEachItem([fade](CGameMenuItem *item) { fade->AddElement(item->ShownElement()); });
        fade->Start();
    }
}

void CGameMenuPage::Open(int reset, int kind, CGameMenuPage *parent) {
    CGameMenuManager *manager = g_pGameMenuManager;
    if (m_state != kStateClosed || !manager) return;
    if (parent) {
        if (!manager->Push(this)) return;
        m_parent = parent;
    } else {
        CGameMenuPage *top = manager->Top();
        // Only an open top page becomes the parent; over one in mid-transition the page is pushed
        // without a parent.
        parent = top && top->m_state == kStateOpen ? top : nullptr;
        if (parent && kind == 3) {
            // Opens when the parent's closing cascade reaches the root.
            parent->Close(1, this, reset);
            return;
        }
        if (!manager->Push(this)) return;
        m_parent = parent;
        // Kind 0 covers the parent and kind 1 closes it. The push comes first, so the parent's
        // Close no longer finds itself on top and leaves the stack alone.
        if (parent && kind == 0) parent->Deactivate();
        if (parent && kind == 1) parent->Close(0, nullptr, 1);
    }
    m_state = kStateOpening;
    if (!m_selectedItem || reset) m_selectedItem = m_defaultItem;
    const bool instant = IsInstant();
    if (instant)
        ForEachItem([](CGameMenuItem *item) {
            if (item->ShownElement()) {
                item->ShownElement()->SetAlpha(255);
                item->ShownElement()->SetVisible(1);
            }
        });
    else
        StartPageFades(0);
    ForEachItem([instant](CGameMenuItem *item) {
        item->ShowElements();
        if (instant) return;
        item->StartFades(6);
        item->StartFades(0);
    });
    // No fades were started, so the last step runs here and the page does not wait for an Update.
    if (instant) OpeningStep(true);
}

void CGameMenuPage::OpeningStep(bool allowFinish) {
    if (FADE_AnyActive(m_fadeLists[0])) return;
    bool itemsOpening = false;
    ForEachItem([&itemsOpening](CGameMenuItem *item) { itemsOpening |= FADE_AnyActive(item->m_fadeLists[0]); });
    if (itemsOpening || !allowFinish) return;
    if (m_selectedItem) m_selectedItem->SetHighlight(true, IsInstant());
    m_state = kStateOpen;
}

void CGameMenuPage::Deactivate() {
    if (m_state != kStateOpen) return;
    m_state = kStateDeactivating;
    if (m_selectedItem) m_selectedItem->SetHighlight(false, IsInstant());
    if (IsInstant()) return;
    ForEachItem([](CGameMenuItem *item) { item->StartFades(2); });
    StartPageFades(2);
}

void CGameMenuPage::DeactivatingStep() {
    if (!FADE_AnyActive(m_fadeLists[2])) m_state = kStateCovered;
}

void CGameMenuPage::Reactivate() {
    if (m_state != kStateCovered) return;
    m_state = kStateReactivating;
    if (!IsInstant()) ForEachItem([](CGameMenuItem *item) { item->StartFades(1); });
    if (m_selectedItem) m_selectedItem->SetHighlight(true, IsInstant());
    if (!IsInstant()) StartPageFades(1);
}

void CGameMenuPage::ReactivatingStep() {
    if (!FADE_AnyActive(m_fadeLists[1])) m_state = kStateOpen;
}

void CGameMenuPage::Close(int mode, CGameMenuPage *target, int value) {
    CGameMenuManager *manager = g_pGameMenuManager;
    if (m_state != kStateOpen || !manager) return;
    // Mode 0 closes this page alone; another mode goes on to its parents, and the root opens the
    // target with value as its reset argument. All three are kept for ClosingStep.
    m_closeMode = mode;
    m_closeTarget = target;
    m_closeValue = value;
    m_state = kStateClosing;
    const bool instant = IsInstant();
    ForEachItem([instant](CGameMenuItem *item) {
        if (instant)
            item->HideElements();
        else
            item->StartFades(3);
    });
    if (manager->Top() == this) {
        if (m_parent && !manager->InterruptShown()) {
            m_parent->Reactivate();
        } else if (mode == 0) {
            manager->Pop();
            CGameMenuPage *top = manager->Top();
            if (!manager->InterruptShown()) {
                // A closed page below is opened again with its old selection. This page becomes
                // its parent and so is still stepped until its closing is done; otherwise it is
                // pushed back for ClosingStep to pop.
                if (top && top->m_state != kStateOpen) {
                    manager->Pop();
                    top->Open(0, 0, this);
                } else {
                    manager->Push(this);
                }
            }
        }
    }
    if (m_selectedItem) m_selectedItem->SetHighlight(false, instant);
    if (!instant) StartPageFades(3);
    if (!instant) return;
    ClosingStep(true);
    if (m_parent && m_parent->m_state == kStateReactivating && !FADE_AnyActive(m_parent->m_fadeLists[1]))
        m_parent->m_state = kStateOpen;
}

void CGameMenuPage::ClosingStep(bool allowFinish) {
    CGameMenuManager *manager = g_pGameMenuManager;
    if (FADE_AnyActive(m_fadeLists[3]) || !manager) return;
    bool allClosed = true;
    ForEachItem([&allClosed](CGameMenuItem *item) {
        if (FADE_AnyActive(item->m_fadeLists[3]))
            allClosed = false;
        else
            item->HideElements();
    });
    // In a cascade the parent is closed next, and Close ignores a page that is not open, so this
    // page waits while its parent is still reactivating. With C over B over A, C ends, then B
    // closes, then A, and A opens the target.
    if (!allClosed || !allowFinish) return;
    const int mode = m_closeMode, value = m_closeValue;
    CGameMenuPage *target = m_closeTarget;
    m_state = kStateClosed;
    m_closeMode = 0;
    m_closeTarget = nullptr;
    m_closeValue = 1;
    if (manager->Top() == this) {
        manager->Pop();
        if (mode != 0 && m_parent) {
            m_parent->Close(1, target, value);
        } else if (mode != 0) {
            manager->ClearStack();
            if (target) target->Open(value, 0, nullptr);
        }
    } else if (!m_messageId && manager->Top() && manager->Top() != m_parent) {
        // A page that ends beneath the top hands its parent on: when B closes under C, C gets B's
        // parent A.
        manager->Top()->m_parent = m_parent;
    }
}

void CGameMenuPage::Select(CGameMenuItem *item) {
    if (item == m_selectedItem) return;
    CGameMenuItem *previous = m_selectedItem;
    m_selectedItem = item;
    // On a page that is not open only the choice is stored; OpeningStep or Reactivate puts the
    // highlight on later.
    if (m_state != kStateOpen) return;
    if (previous) previous->SetHighlight(false, IsInstant());
    if (item) item->SetHighlight(true, IsInstant());
}

void CGameMenuPage::RunLook() {
    ForEachItem([](CGameMenuItem *item) {
        item->ShowElements();
        FADE_StopAllQuiet(item->m_fadeLists[7]);
        item->StartFades(6);
    });
}

void CGameMenuPage::Update() {
    // Parent links come from script data: a chain longer than the stack is a loop.
    static int depth = 0;
    if (depth > OVL_C_StackSize) return;
    // The manager updates just the top page, so a parent in transition is stepped here. The flag
    // is read before that step, so this page finishes at the earliest one Update later.
    const bool parentMoving = m_parent && m_parent->m_state != kStateOpen && m_parent->m_state != kStateCovered;
    if (parentMoving) {
        ++depth;
        m_parent->Update();
        --depth;
    }
    switch (m_state) {
    case kStateOpening: OpeningStep(!parentMoving); break;
    case kStateDeactivating: DeactivatingStep(); break;
    case kStateReactivating: ReactivatingStep(); break;
    case kStateClosing: ClosingStep(!parentMoving); break;
    default: break;
    }
    // Look and actions wait until this page is open and its parent, if any, is covered, so a page
    // does not act while the one beneath is still moving.
    if (m_state != kStateOpen || (m_parent && m_parent->m_state != kStateCovered)) return;
    RunLook();
    if (m_selectedItem)
        for (CGameMenuAction *action : m_selectedItem->m_actions) action->Run(this);
    for (CGameMenuAction *action : m_actions) action->Run(this);
}

// List pages.

CGameMenuListPage::~CGameMenuListPage() { ClearList(); }

void CGameMenuListPage::Open(int reset, int kind, CGameMenuPage *parent) {
    CGameMenuPage::Open(reset, kind, parent);
    m_selectedIndex = 0;
    m_highlightIndex = 0;
    m_highlightLine = m_items.empty() ? nullptr : m_items[0];
    m_selectedNode = 0;
    Refresh();
}

void CGameMenuListPage::AddString(const char *string) {
    // The page keeps its own copy, freed in RemoveString or ClearList; the string must not be
    // null.
    const size_t size = std::strlen(string) + 1;
    char *copy = static_cast<char *>(Mem_AllocateArray(size, 1));
    std::memcpy(copy, string, size);
    m_strings.push_back(copy);
}

void CGameMenuListPage::RemoveString(const char *string) {
    for (size_t i = 0; i < m_strings.size(); ++i) {
        if (std::strcmp(m_strings[i], string) != 0) continue;
        // The selection moves to the successor of the node it stood on.
        if (m_selectedNode < m_strings.size()) ++m_selectedNode;
        if (i < m_selectedNode) --m_selectedNode;
        Mem_Free(m_strings[i]);
        m_strings.erase(m_strings.begin() + std::ptrdiff_t(i));
        Navigate(0);
        return;
    }
}

void CGameMenuListPage::ClearList() {
    for (char *string : m_strings) Mem_Free(string);
    m_strings.clear();
    m_selectedIndex = 0;
    m_highlightIndex = 0;
    m_selectedNode = 0;
    m_highlightLine = m_items.empty() ? nullptr : m_items[0];
}

const char *CGameMenuListPage::GetSelectedString() const {
    return m_selectedNode < m_strings.size() ? m_strings[m_selectedNode] : nullptr;
}

void CGameMenuListPage::Refresh() {
    size_t node = m_selectedNode > uint32_t(m_highlightIndex) ? m_selectedNode - uint32_t(m_highlightIndex) : 0;
    for (CGameMenuItem *line : m_items) {
        const char *string = node < m_strings.size() ? m_strings[node++] : " ";
        if (CGameMenuElement *element = line->ShownElement()) {
            element->SetLastPartString(string);
            element->Redraw(true);
        }
    }
}

void CGameMenuListPage::Navigate(int direction) {
    const int lines = int(m_items.size());
    const int last = int(m_strings.size()) - 1;
    auto moveHighlight = [this](int step) {
        m_highlightIndex += step;
        m_highlightLine = m_items[size_t(m_highlightIndex)];
        Select(m_highlightLine);
    };
    if (direction == 1 || direction == 3) {
        if (m_selectedIndex < lines / 2 && m_selectedIndex < last && m_highlightIndex + 1 < lines) moveHighlight(1);
        if (m_selectedIndex < last && m_selectedNode + 1 < m_strings.size()) {
            ++m_selectedIndex;
            ++m_selectedNode;
        }
    } else if (direction == 0 || direction == 2) {
        if (m_highlightIndex != 0 && !(lines / 2 < m_selectedIndex) && m_highlightIndex - 1 < lines) moveHighlight(-1);
        if (m_selectedNode > 0) {
            --m_selectedNode;
            if (m_selectedIndex > 0) --m_selectedIndex;
        }
    }
    Refresh();
}

// Grid pages.

CGameMenuGridPage::CGameMenuGridPage(int32_t owner, int columns, int rows)
    : CGameMenuPage(owner), m_columns(columns), m_rows(rows) {
    m_cells.assign(size_t(columns) * size_t(rows), nullptr);
}

bool CGameMenuGridPage::AddCell(CGameMenuItem *item, bool makeDefault, int column, int row) {
    if (column < 0 || column >= m_columns || row < 0 || row >= m_rows) {
        LOG_Printf("OVL: grid cell (%d, %d) outside %d x %d refused\n", column, row, m_columns, m_rows);
        return false;
    }
    AddItem(item, 0, makeDefault);
    // Cells are stored row by row: with 7 columns, column 3 of row 2 is cell 17.
    m_cells[size_t(row) * size_t(m_columns) + size_t(column)] = item;
    return true;
}

void CGameMenuGridPage::Open(int reset, int kind, CGameMenuPage *parent) {
    CGameMenuPage::Open(reset, kind, parent);
    m_currentRow = m_rows - 1;
    m_currentColumn = 0;
}

void CGameMenuGridPage::Navigate(int direction) {
    if (m_rows <= 0 || m_columns <= 0) return;
    switch (direction) {
    case 0: m_currentRow = m_currentRow == 0 ? m_rows - 1 : m_currentRow - 1; break;
    case 1: m_currentRow = (m_currentRow + 1) % m_rows; break;
    case 2:
        if (m_currentRow == 6) break;
        // Row 5 holds two wide cells: columns 2-4 and 5-6.
        if (m_currentRow == 5 && m_currentColumn == 6) m_currentColumn = 5;
        // The cursor first goes to the near edge of the wide cell, so one step leaves it: column 4
        // becomes 2 and then 1.
        if (m_currentRow == 5 && (m_currentColumn == 3 || m_currentColumn == 4)) m_currentColumn = 2;
        // Adding m_columns makes the remainder of -1 positive: column 0 of 7 goes to 6.
        m_currentColumn = ((m_currentColumn - 1) % m_columns + m_columns) % m_columns;
        break;
    case 3:
        if (m_currentRow == 6) break;
        if (m_currentRow == 5 && m_currentColumn == 5) m_currentColumn = 6;
        else if (m_currentRow == 5 && m_currentColumn == 2) m_currentColumn = 4;
        m_currentColumn = (m_currentColumn + 1) % m_columns;
        break;
    default: break;
    }
    if (m_currentRow < 0 || m_currentRow >= m_rows || m_currentColumn < 0 || m_currentColumn >= m_columns) return;
    // The cell, or the nearest filled one before it in storage order.
    for (size_t i = size_t(m_currentRow) * size_t(m_columns) + size_t(m_currentColumn) + 1; i-- > 0;)
        if (m_cells[i]) {
            // The cursor stays on the empty cell and only the selection falls back. With 7
            // columns, column 4 of row 5 is cell 39; if 39 and 38 are empty, cell 37 is selected.
            // With no filled cell found, the selection stays.
            Select(m_cells[i]);
            return;
        }
}
