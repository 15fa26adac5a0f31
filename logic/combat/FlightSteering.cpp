// The flying creatures' shared steering arithmetic.
#include "logic/combat/FlightSteering.h"

#include <algorithm>

#include "ai/AItime.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIanimation.h"
#include "ai/builtins/AImaths.h"
#include "ai/builtins/AIobjflags.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIcollision.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/VectorOps.h"

using namespace VectorOps;

namespace {
constexpr float kStill = 0.0001f, kPull = 0.25f, kMostBank = 0.785398f, kSlowFor = 10.0f, kSlowest = 0.05f;
constexpr MATH_tdst_Vector kUp{0.0f, 0.0f, 1.0f};
} // namespace

MATH_tdst_Vector Flight_Clamp(const MATH_tdst_Vector &v, float most) {
    const float l = Length(v);
    // With a limit of 0 or more, a null vector fails this test and comes back unchanged, so there
    // is no division by zero.
    return l > most ? Scale(v, most / l) : v;
}

MATH_tdst_Vector Flight_LimitSpeed(const MATH_tdst_Vector &v, float least, float most) {
    const float l = Length(v);
    if (l <= 0.0f) return v;
    // std::clamp needs its bounds in order, so the upper one is never below the least: least 5
    // with most 3 gives a length of 5.
    return Scale(v, std::clamp(l, least, std::max(least, most)) / l);
}

MATH_tdst_Vector Flight_Arrive(const MATH_tdst_Vector &d, const MATH_tdst_Vector &velocity, float step, float top,
                               float slowRadius, float least) {
    const float distance = Length(d);
    if (distance <= kStill) return {};
    const MATH_tdst_Vector v = AddScaled(velocity, Flight_Clamp(d, kPull), step);
    const float s = std::min(Length(v), top);
    // With a slow radius of 5 and a top of 10, a target 2.5 away allows a speed of 5. A radius of
    // 0 or less turns the slowing off.
    const float arrival = slowRadius > 0.0f ? distance / slowRadius * top : top;
    // The least speed does not apply once the arrival limit cuts in, so the flyer can slow right
    // down at its target.
    const float speed = s > arrival ? arrival : std::max(s, least);
    return Scale(Unit(v), speed);
}

float Flight_Turn(const MATH_tdst_Vector &from, const MATH_tdst_Vector &to, float gain) {
    if (IsZero(from) || IsZero(to)) return 0.0f;
    return std::clamp(AI_EvalFunc_MATHVecAngle_C(&from, &to, &kUp) * gain, -kMostBank, kMostBank);
}

float Flight_Bank(float bank, const MATH_tdst_Vector &from, const MATH_tdst_Vector &to, float gain, float dt) {
    // A dt of 0.02 closes a fifth of the gap; from 0.1 upwards the clamp makes the bank land on
    // its goal instead of passing it.
    return AI_EvalFunc_MATHLerp_C(bank, Flight_Turn(from, to, gain), std::clamp(dt * 10.0f, 0.0f, 1.0f));
}

MATH_tdst_Vector Flight_BankedUp(const MATH_tdst_Vector &velocity, float bank) {
    MATH_tdst_Vector axis = velocity, up = kUp, out{};
    AI_EvalFunc_MATHVecRotate_C(&up, &axis, bank, &out);
    return out;
}

float Flight_SlowDown(OBJ_tdst_GameObject *flyer, int32_t *flags, int32_t slowedBit, float start, float factor) {
    // The bit goes before the factor is worked out, so the rise already begins in the frame that
    // ends the slow-down.
    if ((*flags & slowedBit) && AI_EvalFunc_TIMEGet_C() - start >= kSlowFor) *flags &= ~slowedBit;
    const float dt = AI_EvalFunc_TIMEGetDt_C();
    const float next = (*flags & slowedBit) ? std::max(factor - dt, kSlowest) : std::min(factor + dt, 1.0f);
    // At a steady 1.0 nothing is written. The caller must keep the returned factor and pass it
    // back next time.
    if (next < 1.0f || factor < 1.0f) AI_EvalFunc_OBJTimeFactorSet_C(flyer, next);
    return next;
}

void Flight_WingBeat(OBJ_tdst_GameObject *flyer, const Flight_tdst_Wings &wings, float vz, float *rate) {
    // The thresholds are tried from the lowest up, so steep must lie below sinking for actions[1]
    // to be reachable.
    if (AI_EvalFunc_ACTActionFinished_C(flyer))
        AI_EvalFunc_ACTActionSet_C(flyer, vz < wings.steep ? wings.actions[0] : vz < wings.sinking ? wings.actions[1] : wings.actions[2]);
    if (AI_EvalFunc_ACTCurrentActionGet_C(flyer) != wings.actions[2]) return;
    // A vz of 1.5 gives 2.5 / 5 x 20 = 10 above the base; -1 or less gives the base itself, 4 or
    // more the base plus 20.
    const float target = (std::clamp(vz, -1.0f, 4.0f) + 1.0f) / 5.0f * 20.0f + wings.base;
    *rate = AI_EvalFunc_MATHLerp_C(*rate, target, AI_EvalFunc_TIMEGetDt_C() * 10.0f);
    AI_EvalFunc_ANIPlayerRateSet_C(flyer, 0, *rate);
}

void Flight_HitOnce(OBJ_tdst_GameObject *flyer, const uint32_t *met, int32_t found, int32_t *count, uint32_t *list,
                    AI_tdst_Message *hurt, void (*hit)(OBJ_tdst_GameObject *flyer, OBJ_tdst_GameObject *victim)) {
    constexpr int32_t kMostHits = 3, kHittable = 0x43;
    for (int32_t i = 0; i < found; ++i) {
        OBJ_tdst_GameObject *other = AIModel_ResolveRef(met[i]);
        if (!other || other == flyer || !(AI_EvalFunc_COLZoneTagGet_C(other, 2) & kHittable)) continue;
        const uint32_t ref = AIModel_Ref(other);
        // The count lives with the caller, so it is clamped before it serves as an index into the
        // three-word list.
        const int32_t stored = std::clamp(*count, 0, kMostHits);
        // Known victims are skipped before the full test, so they do not raise the trace.
        if (AIModel_RefListFind([&](int32_t j) -> uint32_t & { return list[j]; }, stored, ref) >= 0) continue;
        if (stored >= kMostHits) {
            AIModel_Trace("VellBird->fn_CheckForWeaponCollision : Too many objects hit during this attack. Ignoring excedent ones");
            continue;
        }
        list[stored] = ref;
        *count = stored + 1;
        AI_EvalFunc_MSGSend_C(other, hurt);
        if (hit) hit(flyer, other);
    }
}
