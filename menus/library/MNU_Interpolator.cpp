/*
 * Fills the curve tables once, then eases values by reading the entry at the elapsed share of the
 * duration, or directly for the linear curve.
 */
#include "menus/library/MNU_Interpolator.h"

#include <cmath>

MNU_CInterpolator::MNU_CInterpolator() {
    for (int curve = E_SQUARE; curve < MNU_CURVE_COUNT; ++curve) m_tables[curve].resize(kCount);
    for (int i = 0; i < kCount; ++i) {
        double t = double(i) / kCount;
        m_tables[E_SQUARE][i] = float(t * t);
        m_tables[E_ROOT][i] = float(std::sqrt(t));
        m_tables[E_SIN][i] = float(std::sin(t * 1.570796326794895));
        m_tables[E_CIRCLE][i] = float(std::sqrt(1.0 - (t - 1.0) * (t - 1.0)));
    }
    // This needs the whole circle table first, since entry 0 reads entry 299.
    for (int i = 0; i < kCount; ++i) m_tables[E_CIRCLEDECEL][i] = 1.0f - m_tables[E_CIRCLE][kCount - 1 - i];
}

float MNU_CInterpolator::Compute(float from, float to, const MNU_Timing &timing) const {
    MNU_ASSERT(timing.curve != E_NONE);
    MNU_ASSERT(timing.curve > E_NONE && timing.curve < MNU_CURVE_COUNT);
    // Halfway along E_SQUARE, t = 0.5 reads entry 150, which is 0.25, so 10 to 20 gives 12.5.
    float t = timing.elapsed / timing.duration;
    if (timing.curve == E_LINEAR) return from + t * (to - from);
    // Elapsed may equal the duration, and odd frame rates put t anywhere:
    // the table index stays inside the table.
    float scaled = kCount * t;
    // Converting NaN or a value beyond int's range to int is undefined, so both are sorted out
    // before the cast.
    int index = std::isnan(scaled) || scaled < 0 ? 0 : scaled >= kCount ? kCount - 1 : int(scaled);
    return from + (to - from) * m_tables[timing.curve][index];
}
