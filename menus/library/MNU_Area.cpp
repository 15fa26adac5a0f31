/*
 * Passes time and drawing from an area down to its elements. While playing, Update goes through
 * SetTime with firing on, and SetTime gives each element the new time together with the area's
 * frame length.
 */
#include "menus/library/MNU_Area.h"

#include "menus/library/MNU_DisplayStack.h"
#include "menus/library/MNU_Visitor.h"

#include <algorithm>

void MNU_CArea::Accept(MNU_CVisitor &visitor) { visitor.VisitArea(*this); }

void MNU_CArea::SetName(const char *name) { MNU_CopyName(m_szName, sizeof m_szName, name); }

void MNU_CArea::SetTime(float t, bool fire) {
    // Stored before the elements fire, so an action that jumps this same area does not have its
    // time overwritten afterwards.
    m_fTime = t;
    for (size_t i = 0; i < m_Elements.size(); ++i) m_Elements[i]->SetTime(t, m_iMsPerFrame, fire);
}

void MNU_CArea::Update(float dt) {
    if (m_bPlaying) SetTime(m_fTime + dt, true);
}

void MNU_CArea::Render() {
    if (!m_bVisible) return;
    for (size_t i = 0; i < m_Elements.size(); ++i) m_Elements[i]->Render();
}

void MNU_CArea::SetVisible(bool visible, bool alsoElements) {
    m_bVisible = visible;
    if (alsoElements)
        for (auto &element : m_Elements) element->SetVisible(visible);
}

void MNU_CArea::GetBoundingRect(MNU_Rect &rect) const {
    // Starting at the origin means a lone widget spanning 20 to 50 gives left 0 and right 50.
    rect = MNU_Rect{};
    for (const auto &element : m_Elements) {
        MNU_Rect r;
        element->GetWidget()->GetRect(r);
        rect.left = std::min(rect.left, r.left);
        rect.right = std::max(rect.right, r.right);
        rect.top = std::min(rect.top, r.top);
        rect.bottom = std::max(rect.bottom, r.bottom);
    }
}

void MNU_CCursor::Accept(MNU_CVisitor &visitor) { visitor.VisitCursor(*this); }

void MNU_CCursor::Render() {
    // The qualified call is needed: a plain Render() would dispatch back to this override and
    // recurse.
    MNU_DrawAt(m_Offset, [this] { MNU_CArea::Render(); });
}
