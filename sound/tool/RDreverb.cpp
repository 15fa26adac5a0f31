// The listener reverb: the disabled preset, enabling, the target set from a
// project effect, and the smooth transition of ten steps about 0.1 s apart,
// each computed from the block that was current when the change started.
#include "sound/library/SNDerror.h"
#include "sound/library/SNDtool.h"
#include "sound/tool/RDrenderer.h"
#include "sound/tool/RDresult.h"

#include <cmath>
#include <cstring>

using plat::audio::ReverbProperties;
using plat::audio::Vector;

namespace {

// The transition's clock, held once for the library (16.16).
SND_tdstReal g_rTransitionStart = 0;
// Number of the step due next, in 16.16: it sets both the time the step is due and its blend
// ratio.
SND_tdstReal g_rTransitionStep = SND_C_One;
constexpr SND_tdstReal kStepInterval = 6553; // about 0.1 s
// Stamped on blocks read from an effect and on blended ones; a block copied whole keeps its own
// value.
constexpr int32_t kCustomEnvironment = 26;

// Copying the bytes lets a field be read at any offset, whatever its alignment; T must be
// trivially copyable.
template <class T> T At(const void *record, uint32_t offset) {
    T value;
    std::memcpy(&value, static_cast<const uint8_t *>(record) + offset, sizeof value);
    return value;
}

// r 0 gives a and r 1 gives b: from -1000 to 0 at 0.3 the result is -700.
float Linear(float a, float b, float r) { return r * b + (1 - r) * a; }

// exp(r ln b + (1 - r) ln a); a pair with a field at 0 or below goes linearly.
float Geometric(float a, float b, float r) {
    if (a <= 0 || b <= 0) return Linear(a, b, r);
    // Equal steps of r multiply by equal factors: from 1 to 4 at 0.5 this gives 2, where the
    // linear way gives 2.5.
    return std::exp(r * std::log(b) + (1 - r) * std::log(a));
}

Vector Unit(Vector v) {
    float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // Only vectors longer than 1 are shortened. The zero vector passes unchanged, so there is no
    // division by zero.
    return length > 1 ? Vector{v.x / length, v.y / length, v.z / length} : v;
}

// Both ends are brought within unit length first, so the straight line between them stays within
// it too.
Vector Pan(Vector a, Vector b, float r) {
    a = Unit(a);
    b = Unit(b);
    auto mix = [r](float p, float q) { return p == q ? p : q + (1 - r) * (p - q); };
    return {mix(a.x, b.x), mix(a.y, b.y), mix(a.z, b.z)};
}

} // namespace

// The effect record must reach at least 236 bytes. The fields lie back to back from offset 128,
// four bytes each and twelve for a pan vector, so 164 is followed by 176.
void RD_fn_vReverbFromEffect(const void *effect, ReverbProperties *block) {
    *block = {};
    block->ul_Environment = kCustomEnvironment;
    block->l_Room = At<int32_t>(effect, 128);
    block->l_RoomHF = At<int32_t>(effect, 132);
    block->l_RoomLF = At<int32_t>(effect, 136);
    block->f_RoomRolloffFactor = At<float>(effect, 140);
    block->f_DecayTime = At<float>(effect, 144);
    block->f_DecayHFRatio = At<float>(effect, 148);
    block->f_DecayLFRatio = At<float>(effect, 152);
    block->l_Reflections = At<int32_t>(effect, 156);
    block->f_ReflectionsDelay = At<float>(effect, 160);
    block->v_ReflectionsPan = At<Vector>(effect, 164);
    block->l_Reverb = At<int32_t>(effect, 176);
    block->f_ReverbDelay = At<float>(effect, 180);
    block->v_ReverbPan = At<Vector>(effect, 184);
    block->f_EnvironmentSize = At<float>(effect, 196);
    block->f_EnvironmentDiffusion = At<float>(effect, 200);
    block->f_EchoTime = At<float>(effect, 204);
    block->f_EchoDepth = At<float>(effect, 208);
    block->f_ModulationTime = At<float>(effect, 212);
    block->f_ModulationDepth = At<float>(effect, 216);
    block->f_HFReference = At<float>(effect, 220);
    block->f_LFReference = At<float>(effect, 224);
    block->f_AirAbsorptionHF = At<float>(effect, 228);
    block->ul_Flags = At<uint32_t>(effect, 232);
}

void RD_fn_vInterpolateReverb(const ReverbProperties &a, const ReverbProperties &b, float r, ReverbProperties *out) {
    // At either end the whole block is copied, environment and flags included, so a finished blend
    // equals its target exactly.
    if (r >= 1) {
        *out = b;
        return;
    }
    if (r <= 0) {
        *out = a;
        return;
    }
    // Equal values skip the logarithms, which could otherwise shift an unchanged field by
    // rounding.
    auto geometric = [r](float p, float q) { return p == q ? p : Geometric(p, q, r); };
    // The small offset lets a delay of 0 take the geometric way: from 0 to 0.0399 at 0.5 it gives
    // the root of 0.0001 * 0.04, which is 0.002.
    auto delay = [r](float p, float q) { return p == q ? p : Geometric(p + 0.0001f, q + 0.0001f, r); };
    auto linear = [r](float p, float q) { return p == q ? p : Linear(p, q, r); };
    // The cast drops the fraction towards zero, so -999.5 becomes -999.
    auto level = [r](int32_t p, int32_t q) { return p == q ? p : int32_t(Linear(float(p), float(q), r)); };
    out->ul_Environment = kCustomEnvironment;
    out->f_EnvironmentSize = geometric(a.f_EnvironmentSize, b.f_EnvironmentSize);
    out->f_EnvironmentDiffusion = linear(a.f_EnvironmentDiffusion, b.f_EnvironmentDiffusion);
    out->l_Room = level(a.l_Room, b.l_Room);
    out->l_RoomHF = level(a.l_RoomHF, b.l_RoomHF);
    out->l_RoomLF = level(a.l_RoomLF, b.l_RoomLF);
    out->f_DecayTime = geometric(a.f_DecayTime, b.f_DecayTime);
    out->f_DecayHFRatio = geometric(a.f_DecayHFRatio, b.f_DecayHFRatio);
    out->f_DecayLFRatio = geometric(a.f_DecayLFRatio, b.f_DecayLFRatio);
    out->l_Reflections = level(a.l_Reflections, b.l_Reflections);
    // The offset added by delay stays in the result, so the cap holds a blend near the top at 0.3.
    out->f_ReflectionsDelay = std::min(delay(a.f_ReflectionsDelay, b.f_ReflectionsDelay), 0.3f);
    out->v_ReflectionsPan = Pan(a.v_ReflectionsPan, b.v_ReflectionsPan, r);
    out->l_Reverb = level(a.l_Reverb, b.l_Reverb);
    out->f_ReverbDelay = std::min(delay(a.f_ReverbDelay, b.f_ReverbDelay), 0.1f);
    out->v_ReverbPan = Pan(a.v_ReverbPan, b.v_ReverbPan, r);
    out->f_EchoTime = geometric(a.f_EchoTime, b.f_EchoTime);
    out->f_EchoDepth = linear(a.f_EchoDepth, b.f_EchoDepth);
    out->f_ModulationTime = geometric(a.f_ModulationTime, b.f_ModulationTime);
    out->f_ModulationDepth = linear(a.f_ModulationDepth, b.f_ModulationDepth);
    out->f_AirAbsorptionHF = linear(a.f_AirAbsorptionHF, b.f_AirAbsorptionHF);
    out->f_HFReference = geometric(a.f_HFReference, b.f_HFReference);
    out->f_LFReference = geometric(a.f_LFReference, b.f_LFReference);
    out->f_RoomRolloffFactor = linear(a.f_RoomRolloffFactor, b.f_RoomRolloffFactor);
    // During the blend a flag holds only if both ends set it: 3 and 6 give 2. The target's full
    // flags arrive with the copy at r 1.
    out->ul_Flags = a.ul_Flags & b.ul_Flags;
}

// A refused block is reported, but no result goes back, so the callers' state moves on either way.
void RDSound3D::ApplyReverb(const ReverbProperties &block, const char *call) {
    RD_fn_bCheckResult(m_pDevice->SetReverbProperties(block), call);
}

int32_t RDSound3D::IsReverbAvailable() {
    if (!m_lDeviceCreated) {
        SND_fn_vDisplayError(8, "Cannot check if EAX is compatible, DirectSound object is not created yet");
        return 0;
    }
    return m_lReverbSupported;
}

int32_t RDSound3D::EnableReverb(int32_t on) {
    if (!m_lDeviceCreated) {
        SND_fn_vDisplayError(0, "Cannot enable EAX, DirectSound object is not created yet");
        return 0;
    }
    if (on) {
        if (!m_lReverbSupported) {
            SND_fn_vDisplayError(0, "Cannot enable EAX, EAX is not supported on this sound card");
            return 0;
        }
        if (m_lReverbEnabled) return 1;
        // The current block is sent, not the target; a running transition goes on from there in
        // ReverbTransitionStep.
        ApplyReverb(m_lCurrentReverb, "m_lpReverbListener->Set(ListenerProperties, AllParameters, &m_lCurrentReverb)");
        m_lReverbEnabled = 1;
        return 1;
    }
    // Switching off answers 0, being off already 1: the callers ignore it.
    if (m_lReverbSupported && m_lReverbEnabled) {
        // m_lCurrentReverb is left alone, so enabling again brings the same block back.
        ApplyReverb(m_ReverbDisabledPreset,
                    "m_lpReverbListener->Set(ListenerProperties, AllParameters, &m_ReverbDisabledPreset)");
        m_lReverbEnabled = 0;
        return 0;
    }
    return 1;
}

// Nothing is sent to the device here: the target is stored, and ReverbTransitionStep does the
// sending if a transition is started.
void RDSound3D::SetReverb(const void *effect) {
    if (!m_lReverbSupported) return;
    if (effect) {
        RD_fn_vReverbFromEffect(effect, &m_lTargetReverb);
    } else {
        m_lTargetReverb = m_ReverbDisabledPreset;
        // SetUpDevice makes the first call and then clears m_lFirstTime; this gives that first
        // transition a defined block to start from.
        if (m_lFirstTime) m_lCurrentReverb = m_ReverbDisabledPreset;
    }
    if (m_lReverbEnabled || m_lFirstTime) {
        // A change during a running transition restarts the clock and blends from
        // m_lCurrentReverb, which has not moved since the earlier change began.
        m_lTransitionRestart = 1;
        m_lTransitionRunning = 1;
    } else {
        // With the reverb off there is nothing to hear blending, so the block just waits for
        // EnableReverb.
        m_lCurrentReverb = m_lTargetReverb;
    }
}

void RDSound3D::SetReverbEffect(int32_t id) {
    if (id == 0) {
        SetReverb(nullptr);
        return;
    }
    const void *effect = SND_fn_pGetReverbEffectTool(id);
    // An unknown id is reported and leaves the target and any running transition as they were.
    if (!effect) {
        SND_fn_vDisplayError(8, "Invalid reverb effect Id.");
        return;
    }
    SetReverb(effect);
}

void RDSound3D::ReverbTransitionStep() {
    if (!m_lReverbSupported || !m_lTransitionRunning) return;
    SND_tdstReal now = SND_fn_rGetCurrentTime(m_hTimer);
    // The first call after a change only stamps the clock; the first blend waits for a later call.
    if (m_lTransitionRestart) {
        m_lTransitionRestart = 0;
        g_rTransitionStart = now;
        g_rTransitionStep = SND_C_One;
        return;
    }
    SND_tdstReal elapsed = now - g_rTransitionStart;
    // Due times are measured from the start, so a late call does not push later steps back: step 3
    // is due once more than 3 * 6553 = 19659 units have passed. One call makes at most one step.
    if (elapsed <= SND_fn_rMulRealRealSnd(g_rTransitionStep, kStepInterval)) return;
    if (elapsed < 1000 * SND_C_One && (g_rTransitionStep >> 16) <= 10) {
        // Step 3 is 196608 in 16.16, which gives a ratio of 0.3; step 10 gives 1.0, the target
        // itself.
        RD_fn_vInterpolateReverb(m_lCurrentReverb, m_lTargetReverb, float(g_rTransitionStep) / 65536.0f / 10.0f,
                                 &m_lTransitingReverb);
        ApplyReverb(m_lTransitingReverb, "m_lpReverbListener->Set(ListenerProperties, AllParameters, &m_lTransitingReverb)");
        g_rTransitionStep += SND_C_One;
        return;
    }
    // Reached when step 11 falls due, or at once when 1000 s have passed since the start. Only
    // here does the current block take the target, because the steps before need the old one as
    // their starting point.
    m_lCurrentReverb = m_lTargetReverb;
    ApplyReverb(m_lCurrentReverb, "m_lpReverbListener->Set(ListenerProperties, AllParameters, &m_lCurrentReverb)");
    m_lTransitionRunning = 0;
}
