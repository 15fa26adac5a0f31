/*
 * Routes mouse input to a page's focusable children and tells page handlers what happens to the
 * page. A press picks a target, settles focus and then decides capture; while an element is
 * captured, moves go to it alone. Otherwise moves are hit-tested and produce enter and leave calls
 * as the element under the pointer changes. Handlers and cursors are held as plain pointers and
 * are not deleted here.
 */
#include "menus/library/MNU_Page.h"

#include "menus/library/MNU_DisplayStack.h"
#include "menus/library/MNU_Util.h"
#include "menus/library/MNU_Visitor.h"

void MNU_CPage::Accept(MNU_CVisitor &visitor) { visitor.VisitPage(*this); }

template <class Call>
void MNU_CPage::ForEachFocusable(Call call) const {
    for (const auto &element : GetElements())
        if (MNU_CFocusable *focusable = MNU_CUtil::AsFocusable(element.get())) call(focusable);
}

template <class Call>
void MNU_CPage::Notify(Call call) {
    MNU_NotifyHandlers(m_Handlers, call);
}

void MNU_CPage::Update(float dt) {
    MNU_CArea::Update(dt);
    // Only the last cursor advances; those beneath it stand still until it is removed.
    if (!m_Cursors.empty()) m_Cursors.back()->Update(dt);
    Notify([&](MNU_CPageHandler &h) { return h.OnUpdate(this, dt); });
}

void MNU_CPage::AddHandler(MNU_CPageHandler *handler) {
    MNU_ASSERT(handler);
    m_Handlers.push_back(handler);
}

// Reaches the focusable children present at the time of the call; elements added later do not get
// the handler.
void MNU_CPage::AddFocusableHandler(MNU_CFocusableHandler *handler) {
    ForEachFocusable([&](MNU_CFocusable *f) { f->AddHandler(handler); });
}

void MNU_CPage::AddElementHandler(MNU_CElementHandler *handler) {
    for (const auto &element : GetElements()) element->AddHandler(handler);
}

void MNU_CPage::PushCursor(MNU_CCursor *cursor, bool playing) {
    MNU_ASSERT(cursor);
    // Each pushed cursor starts from time 0, even one that was used before.
    cursor->SetTime(0, true);
    cursor->SetPlaying(playing);
    m_Cursors.push_back(cursor);
}

MNU_CCursor *MNU_CPage::RemoveCursor() {
    if (m_Cursors.empty()) return nullptr;
    MNU_CCursor *cursor = m_Cursors.back();
    m_Cursors.pop_back();
    return cursor;
}

void MNU_CPage::RenderCursor(MNU_Point point) {
    if (m_Cursors.empty()) return;
    MNU_CCursor *cursor = m_Cursors.back();
    MNU_DrawAt(point, [cursor] { cursor->Render(); });
}

MNU_CFocusable *MNU_CPage::GetElementAt(MNU_Point point) const {
    const auto &elements = GetElements();
    // Walks backwards so that where children overlap the later one takes the pointer.
    for (size_t i = elements.size(); i-- > 0;) {
        MNU_CFocusable *focusable = MNU_CUtil::AsFocusable(elements[i].get());
        if (!focusable) continue;
        MNU_Rect rect;
        focusable->GetWidget()->GetRect(rect);
        if (point.x >= rect.left && point.x <= rect.right && point.y >= rect.top && point.y <= rect.bottom)
            return focusable;
    }
    return nullptr;
}

MNU_CFocusable *MNU_CPage::GetTarget(const MNU_MouseEvent &mouse) const {
    return m_pCaptured ? m_pCaptured : GetElementAt({mouse.x, mouse.y});
}

// With no child selected the focused element is left unchanged, not cleared.
void MNU_CPage::SyncFocus() {
    for (const auto &element : GetElements()) {
        MNU_CFocusable *focusable = MNU_CUtil::AsFocusable(element.get());
        if (focusable && focusable->IsSelected()) {
            m_pFocused = focusable;
            return;
        }
    }
}

// Asks the widget afresh after it has handled an event, so capture begins and ends by the widget's
// own answer.
void MNU_CPage::UpdateCapture(MNU_CFocusable *element) {
    MNU_ASSERT(element);
    m_pCaptured = element->GetWidget()->IsCapturing() ? element : nullptr;
}

MNU_CFocusable *MNU_CPage::OnMouseDown(const MNU_MouseEvent &mouse) {
    MNU_CFocusable *target = GetTarget(mouse);
    // Remembered, null included, so that the release can be matched with the element that was
    // pressed.
    m_pPressed = target;
    if (!target) return nullptr;
    // True means the widget has dealt with focus itself, and the page only reads back the result.
    // On false the page moves the focus: the old element is unfocused before the new one is
    // focused.
    if (target->GetWidget()->OnMouseDown(target, mouse)) {
        SyncFocus();
    } else {
        if (m_pFocused) m_pFocused->Unfocus();
        m_pFocused = target;
        target->Focus();
    }
    UpdateCapture(target);
    return target;
}

void MNU_CPage::OnMouseMove(const MNU_MouseEvent &mouse) {
    // Hover is frozen during capture: no enter or leave is sent, and the first move after it
    // catches up.
    if (m_pCaptured) {
        m_pCaptured->GetWidget()->OnMouseMove(m_pCaptured, mouse);
        return;
    }
    MNU_CFocusable *under = GetElementAt({mouse.x, mouse.y});
    if (under != m_pUnderPointer) {
        if (m_pUnderPointer) m_pUnderPointer->GetWidget()->OnMouseLeave(m_pUnderPointer);
        // Stored before the enter call, so a nested move at the same position does not enter the
        // element twice.
        m_pUnderPointer = under;
        if (under) under->GetWidget()->OnMouseEnter(under);
    }
    if (under) under->GetWidget()->OnMouseMove(under, mouse);
}

void MNU_CPage::NotifyEnter() {
    Notify([this](MNU_CPageHandler &h) { return h.OnEnter(this); });
}

// The hovered element gets its leave call before the page handlers hear theirs. Focus is kept for
// the page's next showing.
void MNU_CPage::NotifyLeave() {
    if (m_pUnderPointer) {
        MNU_CFocusable *under = m_pUnderPointer;
        under->GetWidget()->OnMouseLeave(under);
        m_pUnderPointer = nullptr;
    }
    m_pCaptured = nullptr;
    Notify([this](MNU_CPageHandler &h) { return h.OnLeave(this); });
}

void MNU_CPage::NotifyCovered(MNU_CPage *newPage) {
    Notify([&](MNU_CPageHandler &h) { return h.OnCovered(this, newPage); });
}

void MNU_CPage::NotifyUncovered(MNU_CPage *removedPage) {
    Notify([&](MNU_CPageHandler &h) { return h.OnUncovered(this, removedPage); });
}
