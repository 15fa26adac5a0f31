// The rope's swing oscillator; see MDFrope2D.h.
#include "engine/modifiers/MDFrope2D.h"

#include <algorithm>
#include <cmath>

#include "base/log.h"

namespace {
constexpr float kRope2DPi = 3.1415927f;
constexpr float kHalfPi = 1.5707964f;
constexpr float kTwoPi = 6.2831855f;
} // namespace

void Rope2D::Reset() {
    m_fAngle = m_fPrevAngle = 0.0f;
    m_bTurned = m_bStarted = 0;
    m_fPhase = 0.0f;
    m_fRamp = 1.0f;
    m_fAccelarationTime = 1.0f;
}

void Rope2D::Start(int32_t direction, float accelerationTime) {
    if (m_bStarted) return;
    m_bStarted = 1;
    if (accelerationTime > 0.0f) {
        m_fAccelarationTime = accelerationTime;
        m_fRamp = 0.0f;
    } else {
        // Ramp 1 with a zero time sends Step down its full-amplitude branch, so the zero is not
        // used as a divisor.
        m_fAccelarationTime = 0.0f;
        m_fRamp = 1.0f;
    }
    // The sine falls at phase pi, so with a positive amplitude the swing goes toward negative
    // angles first.
    m_fPhase = direction < 0 ? kRope2DPi : 0.0f;
}

void Rope2D::Init(int32_t direction, float accelerationTime, float ramp, float timeScale) {
    m_fTimeScale = timeScale;
    if (accelerationTime > 0.0f) {
        m_fAccelarationTime = accelerationTime;
        m_fRamp = ramp;
    } else {
        m_fAccelarationTime = 0.0f;
        m_fRamp = 1.0f;
    }
    m_fPhase = direction < 0 ? kRope2DPi : 0.0f;
}

// dt has to be the one given to the last Step, because the two angles are one step apart. A zero
// or negative dt gives 0 instead of a division.
float Rope2D::GetSpeed(float dt) const { return dt > 0.0f ? (m_fAngle - m_fPrevAngle) / dt : 0.0f; }

void Rope2D::Step(float dt) {
    m_fPhase += dt / m_fTimeScale;
    float a;
    if (m_fRamp < 1.0f) {
        if (m_fAccelarationTime == 0.0f)
            ERR_AssertFailed(1, "Rope2D", 61, "m_fAccelarationTime != 0.0f", "m_fAccelarationTime != 0.0f", nullptr,
                             1);
        m_fRamp += dt / m_fAccelarationTime;
        a = std::sin(m_fPhase) * m_fAmplitude * m_fRamp;
    } else {
        a = std::sin(m_fPhase) * m_fAmplitude;
    }
    // Both motions are taken before the angles shift down. Angles of 0.1, 0.3 and then 0.2 give
    // 0.2 and -0.1, which is a reversal. The tests are strict, so a step with no motion on either
    // side does not count.
    const float before = m_fAngle - m_fPrevAngle, now = a - m_fAngle;
    m_bTurned = (before < 0.0f && now > 0.0f) || (before > 0.0f && now < 0.0f);
    m_fPrevAngle = m_fAngle;
    m_fAngle = a;
}

float Rope2D::NormalisedAngle() const {
    // Follows the two branches of Step, so dividing undoes its scaling: 0.3 with amplitude 0.6 and
    // ramp 1 gives 0.5.
    const float scale = m_fRamp < 1.0f ? m_fAmplitude * m_fRamp : m_fAmplitude;
    return scale != 0.0f ? m_fAngle / scale : 0.0f;
}

void Rope2D::SyncFromValues() {
    m_bTurned = 0;
    if (m_fAngle == 0.0f && m_fPrevAngle == 0.0f) {
        m_fPhase = 0.0f;
        return;
    }
    const float p = std::asin(std::clamp(NormalisedAngle(), -1.0f, 1.0f));
    if (m_fPrevAngle <= m_fAngle)
        m_fPhase = kRope2DPi - p;
    else
        m_fPhase = p < 0.0f ? p + kTwoPi : p;
}

void Rope2D::MirrorPhase() {
    m_fPrevAngle = m_fAngle;
    m_fPhase = std::ceil(m_fPhase / kHalfPi) * kRope2DPi - m_fPhase;
}
