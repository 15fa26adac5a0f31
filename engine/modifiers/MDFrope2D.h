// The rope's swing oscillator: a sine of a growing phase, scaled by an
// amplitude and, while it builds up, by a ramp from 0 to 1. Nine 32-bit
// members, kept inside the rope's record.
#pragma once

#include <cstdint>

struct Rope2D {
    float m_fAngle;     // the output, radians
    float m_fPrevAngle; // the angle at the previous step
    int32_t m_bTurned;  // the last step reversed the angle's motion
    float m_fRamp;      // scales the angle while below 1
    float m_fAmplitude;
    float m_fTimeScale; // seconds per radian of phase
    float m_fAccelarationTime; // seconds for the ramp from 0 to 1; 0 only with the ramp at 1
    int32_t m_bStarted; // only Start tests it
    float m_fPhase;     // grows without wrapping

    // Angles, turned, started and phase 0; ramp and acceleration time 1; amplitude and time scale stay.
    void Reset();
    // Nothing while started. Phase pi for a negative direction, else 0.
    void Start(int32_t direction, float accelerationTime);
    void Init(int32_t direction, float accelerationTime, float ramp, float timeScale);
    void Stop() { m_bStarted = 0; }
    float GetSpeed(float dt) const;
    void Step(float dt);
    // The phase that continues the current angle and previous angle.
    void SyncFromValues();
    // Plays the swing backwards from where it is.
    void MirrorPhase();
    // The angle over the amplitude (and ramp while it builds up); 0 when that is 0.
    float NormalisedAngle() const;
};
