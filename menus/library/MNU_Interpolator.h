// Eases a value between two keyframes: Linear is computed, the other curves
// are read from tables of 300 entries built once at start.
#pragma once

#include "menus/library/MNU_Singleton.h"

#include <vector>

// The curves, as numbered by the interpolation keywords.
enum MNU_Curve { E_NONE, E_LINEAR, E_SQUARE, E_ROOT, E_SIN, E_CIRCLE, E_CIRCLEDECEL, MNU_CURVE_COUNT };

// How far a transition has come: elapsed of duration seconds along a curve.
struct MNU_Timing {
    float duration = 0;
    float elapsed = 0;
    int curve = E_NONE;
};

class MNU_CInterpolator : public MNU_TSingleton<MNU_CInterpolator> {
public:
    static constexpr int kCount = 300;

    MNU_CInterpolator();
    float Compute(float from, float to, const MNU_Timing &timing) const;

private:
    std::vector<float> m_tables[MNU_CURVE_COUNT]; // none for E_NONE
};

// The value between FROM and TO that TIMING has reached, by the shared interpolator.
inline float MNU_Ease(float from, float to, const MNU_Timing &timing) {
    return MNU_CInterpolator::GetSingleton()->Compute(from, to, timing);
}
