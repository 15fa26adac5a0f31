/*
 * Turns a held mouse button or arrow key into repeated selection steps. The event handlers record
 * which input is held and in which direction, and Update lets the hold timer decide when to send
 * the list a made-up key press and release. Update also compares the selected row with the last
 * one seen, so a selection moved by any means gets its hover sound.
 */
#include "menus/frontend/MENU_ListScroll.h"

#include "menus/frontend/MENU_GameMessages.h"
#include "menus/library/MNU_Element.h"
#include "menus/library/MNU_Focusable.h"
#include "menus/library/MNU_List.h"

namespace {

constexpr float kFirstRepeat = 0.4f, kRepeat = 0.15f;
constexpr int kHoverSound = 0;

// Compares as base-class pointers; a null list matches nothing.
bool IsElement(const MNU_CFocusable *focusable, const MNU_CElement *element) {
    return element && static_cast<const MNU_CElement *>(focusable) == element;
}

} // namespace

bool MENU_HoldRepeat::Step(float dt) {
    m_fTimer += dt;
    // At most one step per call, and the excess time is dropped. With 0.25 s frames the first call
    // gives nothing, the second reaches 0.5 and steps, and each later call steps once.
    if (m_fTimer < (m_bRepeating ? kRepeat : kFirstRepeat)) return false;
    m_bRepeating = true;
    m_fTimer = 0;
    return true;
}

MNU_CList *MENU_ListScroll::List() const {
    return m_pList ? dynamic_cast<MNU_CList *>(m_pList->GetWidget()) : nullptr;
}

int MENU_ListScroll::SelectedRow() const {
    const MNU_CList *list = List();
    return list ? list->m_iCurrentItem : MNU_CList::kNone;
}

void MENU_ListScroll::OnMouseDown(MNU_CFocusable *element, const MNU_MouseEvent &mouse) {
    MNU_CList *list = List();
    if (mouse.buttons != MNU_kMouseLeft || !list || !IsElement(element, m_pList)) return;
    const int part = list->HitTest({mouse.x, mouse.y});
    if (part != MNU_CList::kHeader && part != MNU_CList::kFooter) return;
    // Mouse and key holds replace each other, so a single direction applies.
    m_bMouse = true;
    m_bKey = false;
    m_bUp = part == MNU_CList::kHeader;
    m_Repeat.Start();
}

void MENU_ListScroll::OnMouseMove(MNU_CFocusable *element, const MNU_MouseEvent &mouse) {
    if (!(mouse.buttons & MNU_kMouseLeft) || !m_bMouse) return;
    MNU_CList *list = List();
    if (!list || !IsElement(element, m_pList)) {
        m_bMouse = false;
        return;
    }
    const int part = list->HitTest({mouse.x, mouse.y});
    // Sliding off the buttons ends the hold; coming back does not resume it without a new press.
    if (part != MNU_CList::kHeader && part != MNU_CList::kFooter) m_bMouse = false;
}

void MENU_ListScroll::OnMouseUp(const MNU_MouseEvent &mouse) {
    if (mouse.buttons == MNU_kMouseLeft) Stop();
}

void MENU_ListScroll::OnMouseEnter(MNU_CFocusable *element) {
    if (!IsElement(element, m_pList)) MENU_PlaySound(kHoverSound);
}

void MENU_ListScroll::OnKeyDown(MNU_CFocusable *element, const MNU_KeyEvent &key) {
    if (m_bSynthetic || !IsElement(element, m_pList) || (key.code != MNU_kKeyUp && key.code != MNU_kKeyDown)) return;
    m_bKey = true;
    m_bMouse = false;
    m_bUp = key.code == MNU_kKeyUp;
    m_Repeat.Start();
}

void MENU_ListScroll::OnKeyUp(MNU_CFocusable *element, const MNU_KeyEvent &) {
    if (!m_bSynthetic && IsElement(element, m_pList)) m_bKey = false;
}

void MENU_ListScroll::Update(float dt) {
    MNU_CList *list = List();
    if (list && (m_bMouse || m_bKey) && m_Repeat.Step(dt)) {
        const MNU_KeyEvent key{m_bUp ? MNU_kKeyUp : MNU_kKeyDown, 0};
        // Marks the events as made up. If they come back through the page's listener, OnKeyDown
        // would otherwise restart the 0.4 s wait and OnKeyUp would end a key hold.
        m_bSynthetic = true;
        list->OnKeyDown(m_pList, key);
        list->OnKeyUp(m_pList, key);
        m_bSynthetic = false;
    }
    const int row = SelectedRow();
    if (list && row != m_iLastRow) {
        m_iLastRow = row;
        MENU_PlaySound(kHoverSound);
    }
}
