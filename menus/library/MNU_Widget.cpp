/*
 * Supplies the default behaviour that concrete widgets inherit: ownership of the state, geometry
 * taken from that state, and input handed on to the element. The input methods differ only in the
 * notification they send through Pass. A widget that handles an event itself overrides the method
 * and decides its own answer.
 */
#include "menus/library/MNU_Widget.h"

#include "menus/library/MNU_Focusable.h"
#include "menus/library/MNU_Util.h"
#include "menus/library/MNU_Visitor.h"

namespace {

// The element's focusable handlers hear what its widget does not handle
// itself; other elements have no such handlers.
template <class Call>
bool Pass(MNU_CElement *element, Call call) {
    MNU_ASSERT(element);
    // An element that is not focusable is no error; the event is dropped and the answer is still
    // false.
    if (auto *focusable = dynamic_cast<MNU_CFocusable *>(element)) call(*focusable);
    return false;
}

} // namespace

// The state is owned here, which is why the class forbids copying: two copies would delete the
// same state.
MNU_CWidget::~MNU_CWidget() { delete m_pState; }

void MNU_CWidget::GetRect(MNU_Rect &rect) const {
    // The cast is unchecked, so a widget answering one of these types must have been built with a
    // state derived from MNU_CRectState.
    if (MNU_CUtil::IsRectState(GetType())) rect = static_cast<const MNU_CRectState *>(m_pState)->GetRect();
}

void MNU_CWidget::GetAnchor(MNU_Point &point) const {
    MNU_Rect rect;
    GetRect(rect);
    // Left 100, right 200, top 40 and bottom 120 give x = 150 and y = 120 - 20 = 100.
    point.x = int16_t(rect.left + (rect.right - rect.left) / 2);
    point.y = int16_t(rect.bottom - (rect.bottom - rect.top) / 4);
}

void MNU_CWidget::Update(float) {}
void MNU_CWidget::OnStateChanged(MNU_CElement *) {}

bool MNU_CWidget::OnKeyDown(MNU_CElement *element, const MNU_KeyEvent &key) {
    return Pass(element, [&](MNU_CFocusable &f) { f.NotifyKeyDown(key); });
}
bool MNU_CWidget::OnKeyUp(MNU_CElement *element, const MNU_KeyEvent &key) {
    return Pass(element, [&](MNU_CFocusable &f) { f.NotifyKeyUp(key); });
}
bool MNU_CWidget::OnMouseDown(MNU_CElement *element, const MNU_MouseEvent &mouse) {
    return Pass(element, [&](MNU_CFocusable &f) { f.NotifyMouseDown(mouse); });
}
bool MNU_CWidget::OnMouseUp(MNU_CElement *element, const MNU_MouseEvent &mouse) {
    return Pass(element, [&](MNU_CFocusable &f) { f.NotifyMouseUp(mouse); });
}
bool MNU_CWidget::OnDoubleClick(MNU_CElement *element, const MNU_MouseEvent &mouse) {
    return Pass(element, [&](MNU_CFocusable &f) { f.NotifyDoubleClick(mouse); });
}
bool MNU_CWidget::OnMouseMove(MNU_CElement *element, const MNU_MouseEvent &mouse) {
    return Pass(element, [&](MNU_CFocusable &f) { f.NotifyMouseMove(mouse); });
}
bool MNU_CWidget::OnMouseEnter(MNU_CElement *element) {
    return Pass(element, [&](MNU_CFocusable &f) { f.NotifyMouseEnter(); });
}
bool MNU_CWidget::OnMouseLeave(MNU_CElement *element) {
    return Pass(element, [&](MNU_CFocusable &f) { f.NotifyMouseLeave(); });
}

// GetImageState casts the state back to this class without a check.
MNU_CImage::MNU_CImage() : MNU_CWidget(new MNU_CImageState) {}

void MNU_CImage::Accept(MNU_CVisitor &visitor) { visitor.VisitImage(*this); }
