/*
 * Brings a widget's current state to a keyframe's look, by copying one state or easing between
 * two. Image states let the rectangle code run first and then add their own fields; rectangle
 * states fall back to the plain position code when a cast shows that another state has no
 * rectangle. Position is read and set through virtual calls, which lets that fallback work on
 * either kind.
 */
#include "menus/library/MNU_State.h"

#include "menus/library/MNU_Visitor.h"

namespace {

int16_t Ease16(int16_t from, int16_t to, const MNU_Timing &timing) { return MNU_TruncInt16(MNU_Ease(from, to, timing)); }

} // namespace

// Eased as a single number, the packed word would carry from one channel into the next.
uint32_t MNU_InterpolateColor(uint32_t from, uint32_t to, const MNU_Timing &timing) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
        out |= uint32_t(MNU_TruncByte(MNU_Ease(float((from >> shift) & 0xFF), float((to >> shift) & 0xFF), timing)))
               << shift;
    return out;
}

void MNU_CState::Accept(MNU_CVisitor &visitor) { visitor.VisitState(*this); }

void MNU_CState::Interpolate(const MNU_Transition &transition) {
    // A rectangle state that falls back here moves as a whole, since its SetPosition keeps the
    // size.
    MNU_Point from = transition.from->GetPosition(), to = transition.to->GetPosition();
    SetPosition({Ease16(from.x, to.x, transition.timing), Ease16(from.y, to.y, transition.timing)});
}

void MNU_CState::CopyFrom(const MNU_CState &state) { SetPosition(state.GetPosition()); }

void MNU_CState::AddOffset(const MNU_CState &state) {
    MNU_Point offset = state.GetPosition();
    m_x = int16_t(m_x + offset.x);
    m_y = int16_t(m_y + offset.y);
}

void MNU_CState::SetPosition(MNU_Point point) {
    m_x = point.x;
    m_y = point.y;
}

void MNU_CRectState::Accept(MNU_CVisitor &visitor) { visitor.VisitRectState(*this); }

void MNU_CRectState::Interpolate(const MNU_Transition &transition) {
    auto *from = dynamic_cast<const MNU_CRectState *>(transition.from);
    auto *to = dynamic_cast<const MNU_CRectState *>(transition.to);
    // Size and rotation stay as they are when either end has no rectangle.
    if (!from || !to) return MNU_CState::Interpolate(transition);
    const MNU_Timing &timing = transition.timing;
    m_fRotation = MNU_Ease(from->m_fRotation, to->m_fRotation, timing);
    // Each edge eases on its own, so the rectangle can change size while it moves.
    m_Rect.left = Ease16(from->m_Rect.left, to->m_Rect.left, timing);
    m_Rect.right = Ease16(from->m_Rect.right, to->m_Rect.right, timing);
    m_Rect.top = Ease16(from->m_Rect.top, to->m_Rect.top, timing);
    m_Rect.bottom = Ease16(from->m_Rect.bottom, to->m_Rect.bottom, timing);
}

void MNU_CRectState::CopyFrom(const MNU_CState &state) {
    auto *rect = dynamic_cast<const MNU_CRectState *>(&state);
    if (!rect) return SetPosition(state.GetPosition());
    m_fRotation = rect->m_fRotation;
    m_Rect = rect->m_Rect;
}

void MNU_CRectState::AddOffset(const MNU_CState &state) {
    MNU_Point offset = state.GetPosition();
    // All four edges shift by the same amount, which keeps the size; rotation is not added.
    m_Rect.left = int16_t(m_Rect.left + offset.x);
    m_Rect.right = int16_t(m_Rect.right + offset.x);
    m_Rect.top = int16_t(m_Rect.top + offset.y);
    m_Rect.bottom = int16_t(m_Rect.bottom + offset.y);
}

void MNU_CRectState::SetPosition(MNU_Point point) {
    // The far edges come first because they need the old left and top: an extent of 10 to 30 moved
    // to 50 gets a right of 70, whereas writing left first would leave it at 30.
    m_Rect.right = int16_t(m_Rect.right - m_Rect.left + point.x);
    m_Rect.bottom = int16_t(m_Rect.bottom - m_Rect.top + point.y);
    m_Rect.left = point.x;
    m_Rect.top = point.y;
}

void MNU_CImageState::Accept(MNU_CVisitor &visitor) { visitor.VisitImageState(*this); }

void MNU_CImageState::Interpolate(const MNU_Transition &transition) {
    MNU_CRectState::Interpolate(transition);
    auto *from = dynamic_cast<const MNU_CImageState *>(transition.from);
    auto *to = dynamic_cast<const MNU_CImageState *>(transition.to);
    // Unless both ends are image states, the mapping and colours keep their current values; the
    // rectangle part is already done.
    if (!from || !to) return;
    const MNU_Timing &timing = transition.timing;
    m_RotationCenter.x = Ease16(from->m_RotationCenter.x, to->m_RotationCenter.x, timing);
    m_RotationCenter.y = Ease16(from->m_RotationCenter.y, to->m_RotationCenter.y, timing);
    for (int i = 0; i < 2; ++i) {
        m_Tiling[i] = MNU_Ease(from->m_Tiling[i], to->m_Tiling[i], timing);
        m_Offset[i] = MNU_Ease(from->m_Offset[i], to->m_Offset[i], timing);
    }
    for (int i = 0; i < 4; ++i) m_Colors[i] = MNU_InterpolateColor(from->m_Colors[i], to->m_Colors[i], timing);
}

void MNU_CImageState::CopyFrom(const MNU_CState &state) {
    MNU_CRectState::CopyFrom(state);
    if (auto *image = dynamic_cast<const MNU_CImageState *>(&state)) {
        m_RotationCenter = image->m_RotationCenter;
        for (int i = 0; i < 2; ++i) {
            m_Tiling[i] = image->m_Tiling[i];
            m_Offset[i] = image->m_Offset[i];
        }
        for (int i = 0; i < 4; ++i) m_Colors[i] = image->m_Colors[i];
    }
}
