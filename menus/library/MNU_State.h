// Keyframe states: an element's look at one moment. A keyframe holds one,
// and the widget holds the current one, which is copied from a keyframe's or
// eased between two keyframes' states. The position state holds a point, the
// rectangle state a page rectangle, the image state adds its texture mapping
// and corner colours. Display-stack entries are position states.
#pragma once

#include "menus/library/MNU_Interpolator.h"
#include "menus/library/MNU_Object.h"

#include <cstdint>

class MNU_CState;

// The way from one keyframe state to the next.
struct MNU_Transition {
    const MNU_CState *from;
    const MNU_CState *to;
    MNU_Timing timing;
};

class MNU_CState : public MNU_CObject {
public:
    void Accept(MNU_CVisitor &visitor) override;
    // Interpolations and copies between states of different classes take
    // only what both have.
    virtual void Interpolate(const MNU_Transition &transition);
    virtual void CopyFrom(const MNU_CState &state);
    virtual void AddOffset(const MNU_CState &state);
    virtual MNU_Point GetPosition() const { return {m_x, m_y}; }
    virtual void SetPosition(MNU_Point point);
    void SetRotation(float degrees) { m_fRotation = degrees; }
    float GetRotation() const { return m_fRotation; }

protected:
    float m_fRotation = 0;

private:
    int16_t m_x = 0, m_y = 0;
};

class MNU_CRectState : public MNU_CState {
public:
    void Accept(MNU_CVisitor &visitor) override;
    void Interpolate(const MNU_Transition &transition) override;
    void CopyFrom(const MNU_CState &state) override;
    void AddOffset(const MNU_CState &state) override;
    MNU_Point GetPosition() const override { return {m_Rect.left, m_Rect.top}; }
    void SetPosition(MNU_Point point) override;
    const MNU_Rect &GetRect() const { return m_Rect; }
    void SetRect(const MNU_Rect &rect) { m_Rect = rect; }

protected:
    MNU_Rect m_Rect = {0, 20, 20, 0};
};

class MNU_CImageState : public MNU_CRectState {
public:
    void Accept(MNU_CVisitor &visitor) override;
    void Interpolate(const MNU_Transition &transition) override;
    void CopyFrom(const MNU_CState &state) override;

    MNU_Point m_RotationCenter = {5, 5};
    float m_Tiling[2] = {1, 1};
    float m_Offset[2] = {0, 0};
    uint32_t m_Colors[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
};

// Each byte of a packed colour eased separately, truncated back to a byte.
uint32_t MNU_InterpolateColor(uint32_t from, uint32_t to, const MNU_Timing &timing);
