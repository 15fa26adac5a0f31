/*
 * Turns keys and mouse events into a value between two limits and places the linked areas that
 * show it. The part rectangles are a cache shared by hit testing, value lookup and drawing, so the
 * mouse handlers lay out again before they test a point. A press only remembers its part and the
 * release acts if it lands on the same one, while a held handle changes the value as it moves. The
 * element's focusable is activated when an event changes the rounded value.
 */
#include "menus/library/MNU_Slider.h"

#include "base/log.h"
#include "menus/library/MNU_Button.h"
#include "menus/library/MNU_DisplayStack.h"
#include "menus/library/MNU_Focusable.h"
#include "menus/library/MNU_Util.h"
#include "menus/library/MNU_Visitor.h"

#include <algorithm>

void MNU_CSlider::Accept(MNU_CVisitor &visitor) { visitor.VisitSlider(*this); }

bool MNU_CSlider::SetRange(int min, int max) {
    // Refusing an empty range keeps the difference of the limits above zero, and Layout divides by
    // it.
    if (!(min < max)) {
        LOG_Printf("[Error] MNU_CSlider::SetRange() - range %d to %d is empty: %d to %d stays\n", min, max, m_iMin,
                   m_iMax);
        return false;
    }
    m_iMin = min;
    m_iMax = max;
    return true;
}

// Adding a half before truncating rounds values from zero up: 2.4 becomes 2 and 2.5 becomes 3.
int MNU_CSlider::Whole(float value) { return MNU_TruncInt(value + 0.5f); }

// With whole steps the rounded value decides: 9.6 already counts as full under a maximum of 10,
// while without E_WHOLE it can still go up.
bool MNU_CSlider::CanIncrement() const {
    return m_Flags & E_WHOLE ? Whole(m_fValue) < m_iMax : float(m_iMax) > m_fValue;
}
bool MNU_CSlider::CanDecrement() const {
    return m_Flags & E_WHOLE ? Whole(m_fValue) > m_iMin : float(m_iMin) < m_fValue;
}
void MNU_CSlider::Increment() { m_fValue = float(Whole(std::min(m_fValue + 1, float(m_iMax)))); }
void MNU_CSlider::Decrement() { m_fValue = float(Whole(std::max(m_fValue - 1, float(m_iMin)))); }

// The links stand in the order of Part, which counts from 1, so E_NONE must not be passed: it
// would index before the array. A part with no area gives null.
MNU_CArea *MNU_CSlider::PartArea(int part) const {
    const MNU_CAreaLink *links[] = {&m_DecrementLink, &m_IncrementLink, &m_HandleLink, &m_SurfaceLink};
    return links[part - 1]->m_pArea;
}

// Reads the surface placed by the last Layout. A surface from 100 to 300 and a range of 0 to 10
// turn 150 into 2.5; an empty surface gives the minimum instead of dividing by zero.
float MNU_CSlider::ValueAt(MNU_Point point) const {
    const MNU_Rect &surface = m_Rects[E_SURFACE - 1];
    const bool vertical = m_iOrientation == 1;
    const int c = vertical ? point.y : point.x;
    const int start = vertical ? surface.top : surface.left, end = vertical ? surface.bottom : surface.right;
    if (c < start || end <= start) return float(m_iMin);
    if (c > end) return float(m_iMax);
    return float(m_iMin) + float(m_iMax - m_iMin) * float(c - start) / float(end - start);
}

// The first match wins: a step button at its limit looks disabled even while hovered, and focus
// shows only on a handle neither pressed nor hovered.
int MNU_CSlider::PartState(int part) const {
    const bool enabled = m_Flags & E_ENABLED;
    if (!enabled || (part == E_DECREMENT && !CanDecrement()) || (part == E_INCREMENT && !CanIncrement()))
        return E_STATE_DISABLED;
    if (m_iPressed == part) return E_STATE_PRESSED;
    if (m_iOver == part) return E_STATE_OVER;
    if (part == E_HANDLE && (m_Flags & E_FOCUSED)) return E_STATE_SELECTED;
    return E_STATE_ENABLED;
}

void MNU_CSlider::Layout() const {
    MNU_Rect sizes[4] = {};
    int across = 0;
    const bool vertical = m_iOrientation == 1;
    for (int part = E_DECREMENT; part <= E_SURFACE; ++part) {
        MNU_CArea *area = PartArea(part);
        if (!area) continue;
        if (MNU_CButton *button = MNU_AsButton(area)) button->GotoState(PartState(part), false);
        area->GetBoundingRect(sizes[part - 1]);
        across = std::max(across, int(vertical ? sizes[part - 1].right : sizes[part - 1].bottom));
    }
    MNU_ASSERT(m_iMax - m_iMin > 0);
    const MNU_Point origin = m_pState->GetPosition();
    // Along the axis from a start, centred across it within the largest part.
    auto place = [&](int part, int along) {
        const MNU_Rect &s = sizes[part - 1];
        const int w = s.right - s.left, h = s.bottom - s.top;
        MNU_Rect &r = m_Rects[part - 1];
        if (vertical) {
            const int x = origin.x + (across - w) / 2;
            r = {int16_t(x), int16_t(x + w), int16_t(along), int16_t(along + h)};
        } else {
            const int y = origin.y + (across - h) / 2;
            r = {int16_t(along), int16_t(along + w), int16_t(y), int16_t(y + h)};
        }
    };
    // Decrement button, surface and increment button sit end to end, each starting at the edge
    // just written for the one before, so the order matters. An absent area has zero size and
    // takes no room.
    place(E_DECREMENT, vertical ? origin.y : origin.x);
    const MNU_Rect &dec = m_Rects[E_DECREMENT - 1];
    place(E_SURFACE, vertical ? dec.bottom : dec.right);
    const MNU_Rect &surface = m_Rects[E_SURFACE - 1];
    place(E_INCREMENT, vertical ? surface.bottom : surface.right);
    const MNU_Rect &handle = sizes[E_HANDLE - 1];
    const float fraction = vertical ? (m_fValue - float(m_iMin)) / float(m_iMax - m_iMin)
                                    : (float(m_Flags & E_WHOLE ? float(Whole(m_fValue)) : m_fValue) - float(m_iMin)) /
                                          float(m_iMax - m_iMin);
    // The travel leaves out the handle's length and a margin at both ends: a surface of 200, a
    // handle of 20 and a margin of 5 leave 170, so halfway the handle starts 90 along the surface.
    const int free = vertical ? (surface.bottom - surface.top) - (handle.bottom - handle.top) - 2 * m_iMargin
                              : (surface.right - surface.left) - (handle.right - handle.left) - 2 * m_iMargin;
    place(E_HANDLE, (vertical ? surface.top : surface.left) + m_iMargin + MNU_TruncInt(float(free) * fraction));
}

void MNU_CSlider::GetRect(MNU_Rect &rect) const {
    Layout();
    rect = m_Rects[0];
    for (const MNU_Rect &r : m_Rects) MNU_MergeRect(rect, r);
}

// Needs a preceding Layout. A step button at its limit is passed over, and the handle is tried
// before the surface it lies on.
int MNU_CSlider::PartHit(MNU_Point point) const {
    if (!(m_Flags & E_ENABLED)) return E_NONE;
    auto hit = [&](int part) { return PartArea(part) && MNU_RectContains(m_Rects[part - 1], point); };
    if (hit(E_DECREMENT) && CanDecrement()) return E_DECREMENT;
    if (hit(E_INCREMENT) && CanIncrement()) return E_INCREMENT;
    if (hit(E_HANDLE)) return E_HANDLE;
    if (hit(E_SURFACE)) return E_SURFACE;
    return E_NONE;
}

// Compares rounded values: dragging from 3.1 to 3.4 is silent, and going on to 3.6 activates, with
// or without E_WHOLE.
void MNU_CSlider::Activated(MNU_CElement *element, int wholeBefore) {
    if (Whole(m_fValue) != wholeBefore) MNU_FocusableOf(element)->Activate();
}

bool MNU_CSlider::OnKeyDown(MNU_CElement *element, const MNU_KeyEvent &key) {
    MNU_CWidget::OnKeyDown(element, key);
    MNU_CFocusable *focusable = MNU_FocusableOf(element);
    const int before = Whole(m_fValue);
    const bool vertical = m_iOrientation == 1;
    // Arrows along the axis step the value; at the limit they pass the focus on, so the keyboard
    // can leave the slider.
    const int back = vertical ? 38 : 37, forth = vertical ? 40 : 39;
    if (key.code == 35) {
        if (CanIncrement()) m_fValue = float(m_iMax);
    } else if (key.code == 36) {
        if (CanDecrement()) m_fValue = float(m_iMin);
    } else if (key.code == back) {
        if (CanDecrement()) Decrement();
        else MNU_CUtil::MoveFocus(focusable, vertical ? E_DIR_UP : E_DIR_LEFT);
    } else if (key.code == forth) {
        if (CanIncrement()) Increment();
        else MNU_CUtil::MoveFocus(focusable, vertical ? E_DIR_DOWN : E_DIR_RIGHT);
    } else if (key.code >= 37 && key.code <= 40) {
        static constexpr int kDirections[] = {E_DIR_LEFT, E_DIR_UP, E_DIR_RIGHT, E_DIR_DOWN};
        MNU_CUtil::MoveFocus(focusable, kDirections[key.code - 37]);
    }
    // A key also ends a press or drag, so the release of that press no longer changes the value.
    m_iPressed = m_iOver = E_NONE;
    SetFlag(E_DRAGGING, false);
    Activated(element, before);
    return false;
}

bool MNU_CSlider::OnMouseDown(MNU_CElement *element, const MNU_MouseEvent &mouse) {
    MNU_CWidget::OnMouseDown(element, mouse);
    Layout();
    m_iPressed = m_iOver = PartHit({mouse.x, mouse.y});
    if (m_iPressed == E_HANDLE) SetFlag(E_DRAGGING, true);
    return false;
}

bool MNU_CSlider::OnMouseMove(MNU_CElement *element, const MNU_MouseEvent &mouse) {
    MNU_CWidget::OnMouseMove(element, mouse);
    Layout();
    // A drag keeps fractions. Otherwise, leaving the pressed part cancels the press, and coming
    // back does not restore it.
    if (m_Flags & E_DRAGGING) {
        const int before = Whole(m_fValue);
        m_fValue = ValueAt({mouse.x, mouse.y});
        Activated(element, before);
    } else {
        m_iOver = PartHit({mouse.x, mouse.y});
        if (m_iOver != m_iPressed) m_iPressed = E_NONE;
    }
    return false;
}

bool MNU_CSlider::OnMouseUp(MNU_CElement *element, const MNU_MouseEvent &mouse) {
    MNU_CWidget::OnMouseUp(element, mouse);
    Layout();
    const MNU_Point point{mouse.x, mouse.y};
    const int before = Whole(m_fValue);
    const int hit = PartHit(point);
    // Both may be E_NONE, and then no branch changes the value. A drag released off the handle
    // keeps the value of its last move.
    if (hit == m_iPressed) {
        if (hit == E_DECREMENT) Decrement();
        else if (hit == E_INCREMENT) Increment();
        else if ((hit == E_HANDLE && (m_Flags & E_DRAGGING)) || hit == E_SURFACE) m_fValue = ValueAt(point);
        Activated(element, before);
    }
    m_iOver = hit;
    SetFlag(E_DRAGGING, false);
    m_iPressed = E_NONE;
    return false;
}

bool MNU_CSlider::OnMouseLeave(MNU_CElement *element) {
    MNU_CWidget::OnMouseLeave(element);
    m_iPressed = m_iOver = E_NONE;
    return false;
}

void MNU_CSlider::OnStateChanged(MNU_CElement *element) {
    MNU_CFocusable *focusable = MNU_FocusableOf(element);
    SetFlag(E_FOCUSED, focusable->IsSelected());
    SetFlag(E_ENABLED, focusable->IsEnabled());
}

void MNU_CSlider::Render() {
    Layout();
    // The handle comes after the surface, which would otherwise cover it.
    for (int part : {E_DECREMENT, E_INCREMENT, E_SURFACE, E_HANDLE}) {
        MNU_CArea *area = PartArea(part);
        if (!area) continue;
        const MNU_Rect &r = m_Rects[part - 1];
        MNU_DrawPushedAt({r.left, r.top}, [area] { area->Render(); });
    }
}

// Halfway across the handle and a quarter of its height above its bottom: 100 to 120 across and 40
// to 80 down give 110, 70.
void MNU_CSlider::GetAnchor(MNU_Point &point) const {
    Layout();
    const MNU_Rect &h = m_Rects[E_HANDLE - 1];
    point.x = int16_t(h.left + (h.right - h.left) / 2);
    point.y = int16_t(h.bottom - (h.bottom - h.top) / 4);
}
