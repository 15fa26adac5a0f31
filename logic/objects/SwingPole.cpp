/*
 * Leans a pole towards the point the hero hangs from and lets it oscillate after he lets go. The
 * init track stores the rest sight from which both kinds of swing are computed, so it has to run
 * first. While he hangs, UpdateSwing moves the lean and the damped oscillation on; StartSwing then
 * stores the current sight and gives track 2 to the free swing, which removes itself once the
 * amplitude is 0. Lean, amplitude and phase live in the pole's instance words and carry over
 * between these calls.
 */
#include "logic/objects/SwingPole.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "SwingPoleLayout.h"
#include "ai/AIcompiled.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AImaths.h"
#include "ai/builtins/AIobjflags.h"
#include "ai/builtins/AIobjmove.h"
#include "ai/builtins/AIparticles.h"

namespace {

using SP = SlotsSwingPole;

enum { kPoleGenerator, kPoleFreeSwingRow, kPoleKeys };
// The keys stand in the order of the enum above, whose values index them.
RefCache<kPoleKeys> g_swingPoleRefs({{{'(', 0x2e005b37}, {'\'', SwingPole_C_FreeSwingKey}}});

constexpr float kPoleTwoPi = 6.283185f, kPoleTurn = 0.087266f, kPoleFrequency = 30.0f, kPoleDamping = 2.0f;
constexpr float kPoleFullLean = 2.5f, kPoleLeanRate = 5.0f;
constexpr int32_t kPoleSwingTrack = 2;
const MATH_tdst_Vector kPoleUp{0.0f, 0.0f, 1.0f};

OBJ_tdst_GameObject *PoleMe() { return AI_gpst_CurrentGameObject; }

// The phase and the damping of one frame; the swing's factor.
float PoleStep() {
    AI_tdst_Instance *self = Self();
    const float dt = AI_EvalFunc_TIMEGetDt_C();
    // The remainder keeps the phase below one full turn, so it stays precise however long the
    // swing lasts. At 60 frames a second the phase gains 0.5 rad a call and the amplitude loses
    // 0.033, so a full swing dies out in half a second.
    SP::mf_Phase(self) = std::fmod(SP::mf_Phase(self) + kPoleFrequency * dt, kPoleTwoPi);
    SP::mf_Amplitude(self) = std::max(0.0f, SP::mf_Amplitude(self) - kPoleDamping * dt);
    return SP::mf_Amplitude(self) * std::cos(SP::mf_Phase(self));
}

MATH_tdst_Vector PoleCross(const MATH_tdst_Vector &a, const MATH_tdst_Vector &b) {
    MATH_tdst_Vector out{};
    AI_EvalFunc_MATHVecCross_C(&a, &b, &out);
    return out;
}

// The rest sight turned about the axis by the angle; a null axis (the two
// vectors parallel, or nothing to lean to) keeps the rest sight.
MATH_tdst_Vector PoleTurned(const MATH_tdst_Vector &sight, MATH_tdst_Vector axis, float angle) {
    MATH_tdst_Vector out = sight;
    AI_VecRotateAroundAxis(&out, &axis, &sight, angle);
    return out;
}

void PoleOrient(const MATH_tdst_Vector &sight) { AI_EvalFunc_OBJRotationSet_C(PoleMe(), &sight, &kPoleUp); }

void PoleGrabEffect() {
    OBJ_tdst_GameObject *generator = g_swingPoleRefs.Object(kPoleGenerator);
    if (!generator) return;
    MATH_tdst_Vector at{}, sight{};
    AI_EvalFunc_OBJPosGet_C(PoleMe(), &at);
    AI_EvalFunc_OBJSightGet_C(PoleMe(), &sight);
    // The effect sits 0.1 in front of the pole along its sight, but is aligned to the world axes.
    at = {at.x + 0.1f * sight.x, at.y + 0.1f * sight.y, at.z + 0.1f * sight.z};
    const MATH_tdst_Vector x{1.0f, 0.0f, 0.0f}, y{0.0f, 1.0f, 0.0f}, z{0.0f, 0.0f, 1.0f};
    AI_EvalFunc_GFXParticleAddInstance_C(generator, &at, &x, &z, &y, nullptr);
}

} // namespace

void SwingPole_fn_SetGrabType(OBJ_tdst_GameObject *pole, int32_t type) {
    SP::Procedure scope(pole);
    g_swingPoleRefs.Refresh();
    AI_tdst_Instance *self = Self();
    if (type == 0 || type == 1 || type == 2) {
        // With types 0 and 1 the amplitude stays 0 while he hangs, as UpdateSwing only lowers it:
        // the pole leans without oscillating.
        const float start = type == 2 ? 1.0f : 0.0f;
        SP::mf_Lean(self) = start;
        SP::mf_Amplitude(self) = start;
        SP::mf_Phase(self) = 0.0f;
    } else {
        AIModel_Trace("SwingPole : Invalid grab type recieved.");
    }
    PoleGrabEffect();
}

void SwingPole_fn_StartSwing(OBJ_tdst_GameObject *pole) {
    SP::Procedure scope(pole);
    g_swingPoleRefs.Refresh();
    AI_tdst_Instance *self = Self();
    PoleGrabEffect();
    // Only the direction from the rest sight to this one matters later: it gives the free swing
    // its axis, while the angle comes from the lean kept from the last update.
    AI_EvalFunc_OBJSightGet_C(pole, &SP::mv_ReleaseSight(self));
    SP::mf_Amplitude(self) = 1.0f;
    SP::mf_Phase(self) = 0.0f;
    AI_EvalFunc_AITrackChange_C(kPoleSwingTrack, g_swingPoleRefs.Function(kPoleFreeSwingRow));
}

void SwingPole_fn_UpdateSwing(OBJ_tdst_GameObject *pole, const MATH_tdst_Vector *point) {
    SP::Procedure scope(pole);
    AI_tdst_Instance *self = Self();
    const float swing = PoleStep();
    MATH_tdst_Vector at{};
    AI_EvalFunc_OBJPosGet_C(pole, &at);
    MATH_tdst_Vector v{point->x - at.x, point->y - at.y, point->z - at.z};
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    const float target = std::min(1.0f, length / kPoleFullLean);
    // The clamp stops a frame longer than 0.2 s from overshooting the target. A point 1.25 away
    // gives a target of 0.5; with a frame of 0.02 s, r is 0.1 and a lean of 0 becomes 0.05.
    const float r = std::clamp(kPoleLeanRate * AI_EvalFunc_TIMEGetDt_C(), 0.0f, 1.0f);
    float &lean = SP::mf_Lean(self);
    lean = (1.0f - r) * lean + r * target;
    // A point exactly at the pole's position has no direction; v stays null and so does the axis.
    if (length > 0.0f) v = {v.x / length, v.y / length, v.z / length};
    const MATH_tdst_Vector &rest = SP::mv_RestSight(self);
    const MATH_tdst_Vector u = PoleCross(rest, v);
    const MATH_tdst_Vector leaning = PoleTurned(rest, u, lean * kPoleTurn);
    // Both turns share one axis, so their angles add up: at full lean, a swing of 1 gives 10
    // degrees and a swing of -1 brings the pole back to rest.
    PoleOrient(PoleTurned(leaning, u, lean * kPoleTurn * swing));
}

int SwingPole_InitTrack() {
    if (!SP::Fits(Self())) return AIModel_C_TrackDone;
    AI_EvalFunc_OBJSightGet_C(PoleMe(), &SP::mv_RestSight(Self()));
    AI_EvalFunc_OBJFlagsSetMask_C(PoleMe(), 0x4010, 0);
    AI_EvalFunc_AITrackCurClear_C();
    return AIModel_C_TrackDone;
}

int SwingPole_FreeSwingTrack() {
    AI_tdst_Instance *self = Self();
    if (!SP::Fits(self)) return AIModel_C_TrackDone;
    const float swing = PoleStep();
    const MATH_tdst_Vector &rest = SP::mv_RestSight(self);
    // Setting the rest sight itself leaves no remainder of the last turn before the track clears
    // itself.
    if (SP::mf_Amplitude(self) <= 0.0f) {
        PoleOrient(rest);
        AI_EvalFunc_AITrackCurClear_C();
        return AIModel_C_TrackDone;
    }
    const MATH_tdst_Vector u = PoleCross(rest, SP::mv_ReleaseSight(self));
    PoleOrient(PoleTurned(rest, u, swing * SP::mf_Lean(self) * kPoleTurn));
    return AIModel_C_TrackDone;
}

namespace {

const AI_tdst_CompiledRow kSwingPoleRows[] = {
    {SwingPole_C_InitKey, SwingPole_InitTrack},
    {SwingPole_C_FreeSwingKey, SwingPole_FreeSwingTrack},
};
AI_tdst_CompiledList g_swingPoleList{kSwingPoleRows, int32_t(std::size(kSwingPoleRows)), nullptr,
                                     SP::Info().ul_Words};

} // namespace

void SwingPole_RegisterTracks() { AI_RegisterCompiledList(&g_swingPoleList); }
