/*
 * Keeps the pages shown on top of each other and sends input to the top one. An exclusive page
 * hides the rows below it, so updating and drawing run from the first displayed row to the last.
 * Push and Close keep that index in step with the rows and tell pages when they are entered, left,
 * covered or uncovered. The last cursor position is remembered so that a page that becomes the top
 * one can be given its hover at once.
 */
#include "menus/library/MNU_PageStack.h"

void MNU_CPageStack::Push(MNU_CPage *page, bool exclusive) {
    MNU_ASSERT(page);
    // The bottom page is exclusive whatever the caller asks, so there is a row to start displaying
    // from.
    exclusive = exclusive || m_Rows.empty();
    if (m_bNotifyPages) {
        // Only displayed pages are told, from the top down; the bound is checked again each round
        // because a handler may shrink the stack.
        for (int i = int(m_Rows.size()) - 1; i >= m_iFirstDisplayed && i < int(m_Rows.size()); --i) {
            if (exclusive) m_Rows[i].page->NotifyLeave();
            else m_Rows[i].page->NotifyCovered(page);
        }
    }
    m_Rows.push_back({page, exclusive});
    if (exclusive) m_iFirstDisplayed = int(m_Rows.size()) - 1;
    if (m_bNotifyPages) page->NotifyEnter();
    if (m_bAnimatePages) {
        page->SetTime(0, true);
        page->SetPlaying(true);
    }
    // A move with no buttons held makes the new page find the element under a resting pointer.
    page->OnMouseMove({0, m_Cursor.x, m_Cursor.y});
}

int MNU_CPageStack::TopmostExclusive() const {
    // Row 0 needs no test, being the answer when no higher row is exclusive.
    for (int i = int(m_Rows.size()) - 1; i > 0; --i)
        if (m_Rows[i].exclusive) return i;
    return 0;
}

// Removes the top page, or with all set everything down to and including the nearest exclusive
// page. With rows A and B exclusive and C and D not, Close(false) removes D, while Close(true)
// removes D, C and B and shows A again.
void MNU_CPageStack::Close(bool all) {
    bool exclusiveRemoved = false;
    while (!m_Rows.empty()) {
        Row top = m_Rows.back();
        if (m_bNotifyPages) top.page->NotifyLeave();
        if (m_bAnimatePages) top.page->SetPlaying(false);
        if (top.exclusive) {
            exclusiveRemoved = true;
        } else if (m_bNotifyPages) {
            // The pages the removed one was covering hear of it, down to the exclusive page that
            // hides the rest.
            for (int i = int(m_Rows.size()) - 2; i >= 0; --i) {
                m_Rows[i].page->NotifyUncovered(top.page);
                if (m_Rows[i].exclusive) break;
            }
        }
        m_Rows.pop_back();
        if (exclusiveRemoved || !all) break;
    }
    m_iFirstDisplayed = TopmostExclusive();
    // Pages hidden by the removed exclusive page were left when it came, so they are entered
    // again, lowest first.
    if (exclusiveRemoved) {
        for (size_t i = m_iFirstDisplayed; i < m_Rows.size(); ++i) {
            if (m_bAnimatePages) m_Rows[i].page->SetTime(0, true);
            if (m_bNotifyPages) m_Rows[i].page->NotifyEnter();
        }
    }
    HoverAtCursor();
}

MNU_CPage *MNU_CPageStack::GetTopPage(bool firstDisplayed) const {
    if (m_Rows.empty()) return nullptr;
    return firstDisplayed ? m_Rows[m_iFirstDisplayed].page : m_Rows.back().page;
}

// Handlers may push and close pages meanwhile: every walk re-reads the rows.
void MNU_CPageStack::Update(float dt) {
    for (size_t i = m_iFirstDisplayed; i < m_Rows.size(); ++i) m_Rows[i].page->Update(dt);
}

void MNU_CPageStack::Render() {
    // Draws from the lowest displayed page up, so later pages cover earlier ones and the cursor
    // comes last.
    for (size_t i = m_iFirstDisplayed; i < m_Rows.size(); ++i) m_Rows[i].page->Render();
    if (MNU_CPage *top = Top()) top->RenderCursor(m_Cursor);
}

void MNU_CPageStack::HoverAtCursor() {
    if (MNU_CPage *top = Top()) top->OnMouseMove({0, m_Cursor.x, m_Cursor.y});
}

// A key goes to the top page's focused element; the page then re-reads its focus.
template <class Call>
void MNU_CPageStack::ToFocused(Call call) {
    // Held in a local so that the focus is re-read on the page that got the key, even if the
    // widget's answer was to push another.
    MNU_CPage *top = Top();
    if (!top || !top->m_pFocused) return;
    call(*top->m_pFocused->GetWidget(), top->m_pFocused);
    top->SyncFocus();
}

void MNU_CPageStack::OnKeyDown(const MNU_KeyEvent &key) {
    ToFocused([&](MNU_CWidget &widget, MNU_CFocusable *element) { widget.OnKeyDown(element, key); });
}

void MNU_CPageStack::OnKeyUp(const MNU_KeyEvent &key) {
    ToFocused([&](MNU_CWidget &widget, MNU_CFocusable *element) { widget.OnKeyUp(element, key); });
}

void MNU_CPageStack::OnMouseDown(const MNU_MouseEvent &mouse) {
    m_Cursor = {mouse.x, mouse.y};
    if (MNU_CPage *top = Top()) top->OnMouseDown(mouse);
}

void MNU_CPageStack::OnMouseUp(const MNU_MouseEvent &mouse) {
    m_Cursor = {mouse.x, mouse.y};
    MNU_CPage *top = Top();
    if (!top) return;
    // A captured element gets the release wherever the pointer is. Without capture the release
    // must fall on the element that was pressed: pressing one button and letting go over another
    // reaches neither.
    MNU_CFocusable *element = top->m_pCaptured;
    if (!element) {
        element = top->GetElementAt({mouse.x, mouse.y});
        if (element != top->m_pPressed) element = nullptr;
    }
    top->m_pPressed = nullptr;
    if (!element) return;
    element->GetWidget()->OnMouseUp(element, mouse);
    top->SyncFocus();
    top->UpdateCapture(element);
}

void MNU_CPageStack::OnDoubleClick(const MNU_MouseEvent &mouse) {
    m_Cursor = {mouse.x, mouse.y};
    MNU_CPage *top = Top();
    MNU_CFocusable *target = top ? top->GetTarget(mouse) : nullptr;
    if (!target) return;
    target->GetWidget()->OnDoubleClick(target, mouse);
    top->SyncFocus();
    // The widget may have started or ended capturing in its double-click call.
    top->UpdateCapture(target);
}

void MNU_CPageStack::OnMouseMove(const MNU_MouseEvent &mouse) {
    m_Cursor = {mouse.x, mouse.y};
    if (MNU_CPage *top = Top()) top->OnMouseMove(mouse);
}

void MNU_CPageStack::SetCursorPosition(MNU_Point point) { OnMouseMove({0, point.x, point.y}); }

// Only compares the pointer and does not look into the page.
bool MNU_CPageStack::Holds(const MNU_CPage *page) const {
    for (const Row &row : m_Rows)
        if (row.page == page) return true;
    return false;
}
