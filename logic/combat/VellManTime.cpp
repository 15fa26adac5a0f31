// The soldier's time-factor stack, attack timer, push and timed level test.
#include "logic/combat/VellManTime.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "VellManLayout.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/builtins/AIdynamics.h"
#include "ai/builtins/AImodifiers.h"
#include "ai/builtins/AIobjflags.h"
#include "logic/combat/CombatManager.h"
#include "logic/combat/VellMan.h"
#include "logic/combat/VellManSupport.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/Global.h"
#include "logic/shared/Slots.h"
#include "logic/shared/WellKnown.h"
#include "sdk/MATHs/MATHvector.h"

namespace {

using S = SlotsVellMan;

// Slows or restores the soldier through a small stack of timed factors, of which the top one
// rules. Entries are pushed or rewritten without immediate effect; Enemy_fn_UpdateTimeFactor ends
// those that ran out and moves the actual factor towards the top entry's. The attack timer and the
// push follow the same pattern, a start that arms slots and an update that must be called
// repeatedly to carry them out. The level test is independent and keeps its own time stamp.
constexpr int32_t kTimePresent = 2, kEndBoneAction = 4, kComeBackAction = 94;
constexpr float kTargetWait = 0.25f, kAloneWait = 10.0f, kRampRate = 10.0f;

enum { kTimeKeyCombat };
RefCache<1> g_timeRefs(std::array<AIModel_tdst_Key, 1>{{{'(', AIModel_C_Key_CombatManager}}});

OBJ_tdst_GameObject *TimeKnown(int row) {
    g_timeRefs.Refresh();
    return g_timeRefs.Object(row);
}

// The combat manager holds its freeze (the hero's time power): endless entries last.
bool TimeHeld() {
    // Stays 0 without a combat manager, which lets endless entries end.
    int32_t state = 0;
    if (OBJ_tdst_GameObject *combat = TimeKnown(kTimeKeyCombat)) CombatManager_fn_GetState(combat, &state);
    return state != 0;
}

// The factor of the soldier, of its object and of its slice duplicate.
void GiveFactor(OBJ_tdst_GameObject *soldier, AI_tdst_Instance *self, float factor) {
    S::mf_TimeFactor(self) = factor;
    AI_EvalFunc_OBJTimeFactorSet_C(soldier, factor);
    if (OBJ_tdst_GameObject *slice = AIModel_ResolveRef(S::mo_SliceObject(self)))
        AI_EvalFunc_OBJTimeFactorSet_C(slice, factor);
}

// The stack emptied: the bones play their end, the soldier takes entry 0's factor and is no longer slowed.
void EndSlowedState(OBJ_tdst_GameObject *soldier, AI_tdst_Instance *self) {
    S::mi_Slowed(self) = 0;
    // The pelvis plays its end just when the bone effect was on; the slice bones below play theirs
    // whenever they exist.
    if (S::mi_SlowBoneEffect(self))
        if (OBJ_tdst_GameObject *pelvis = AIModel_ResolveRef(S::mo_Pelvis(self)))
            AI_EvalFunc_MDFType28Start_C(pelvis, 0, kEndBoneAction);
    // Entry 0 is read although the count is already 0: popping lowers the count but leaves the
    // stored values in place.
    GiveFactor(soldier, self, S::mf_SlowFactor(self, 0));
    if (OBJ_tdst_GameObject *bones = AIModel_ResolveRef(S::mo_SliceBones(self)))
        AI_EvalFunc_MDFType28Start_C(bones, 0, kEndBoneAction);
}

// Ends the top entries that ran out; the first still running restamps the one below it.
void EndRunOutEntries(OBJ_tdst_GameObject *soldier, AI_tdst_Instance *self, float now) {
    // The count is read anew on each pass, because ending an endless entry may rebuild the stack.
    for (int32_t count = S::mi_SlowCount(self); count > 0; count = S::mi_SlowCount(self)) {
        const int32_t top = count - 1;
        const float duration = S::mf_SlowDuration(self, top);
        const bool endless = duration == VellMan_C_EndlessSlow;
        if (endless ? TimeHeld() : now - S::mf_SlowStart(self, top) < duration) {
            // Holds back the clock of the entry below while this one runs. An idle entry of 0.1 s
            // under one of 5 s thus still has its 0.1 s, counted from the last restamp, when the
            // upper one ends.
            if (top > 0) S::mf_SlowStart(self, top - 1) = now;
            return;
        }
        if (endless) {
            VellEnemy_fn_EndSlow(soldier);
            if (S::mi_SlowCount(self) != count) return; // the slow end built the stack anew
        }
        S::mi_SlowCount(self) = top;
        // The uncovered entry's factor applies at once, without a blend; an emptied stack is left
        // to the caller.
        if (top > 0) GiveFactor(soldier, self, S::mf_SlowFactor(self, top));
    }
}

} // namespace

void Enemy_fn_PushTimeFactor(OBJ_tdst_GameObject *soldier, float duration, float factor) {
    S::Procedure scope(soldier);
    AI_tdst_Instance *self = Self();
    const int32_t count = S::mi_SlowCount(self);
    // A push onto a full stack is dropped silently.
    if (count < 0 || count >= VellMan_C_SlowEntries) return;
    S::mf_SlowStart(self, count) = AI_EvalFunc_TIMEGet_C();
    S::mf_SlowDuration(self, count) = duration;
    S::mf_SlowFactor(self, count) = factor;
    S::mi_SlowCount(self) = count + 1;
}

// Rewrites an entry and restarts its clock but leaves the count alone, so an entry at or above the
// count does not come into force by this.
void Enemy_fn_SetTimeFactorEntry(OBJ_tdst_GameObject *soldier, int32_t index, float duration, float factor) {
    S::Procedure scope(soldier);
    if (index < 0 || index >= VellMan_C_SlowEntries) {
        AIModel_Trace("AI Error: Time factor entry out of the six");
        return;
    }
    AI_tdst_Instance *self = Self();
    S::mf_SlowStart(self, index) = AI_EvalFunc_TIMEGet_C();
    S::mf_SlowDuration(self, index) = duration;
    S::mf_SlowFactor(self, index) = factor;
}

void Enemy_fn_ShortenTimeFactorEntry(OBJ_tdst_GameObject *soldier, int32_t index, float seconds) {
    S::Procedure scope(soldier);
    AI_tdst_Instance *self = Self();
    const int32_t count = S::mi_SlowCount(self);
    if (index < 0 || index >= count || index >= VellMan_C_SlowEntries) return;
    float &duration = S::mf_SlowDuration(self, index);
    // The endless mark is recognised by exact equality, so subtracting seconds from it would turn
    // it into an ordinary duration.
    if (duration == VellMan_C_EndlessSlow) return;
    if (count == index + 1)
        duration = std::max(0.0f, duration - (AI_EvalFunc_TIMEGet_C() - S::mf_SlowStart(self, index)));
    duration = std::max(0.0f, duration - seconds);
}

void Enemy_fn_GetSlowRemaining(OBJ_tdst_GameObject *soldier, float *out) {
    S::Procedure scope(soldier);
    AI_tdst_Instance *self = Self();
    const int32_t count = std::min(S::mi_SlowCount(self), VellMan_C_SlowEntries);
    float sum = 0.0f;
    for (int32_t i = 0; i < count; ++i) sum += S::mf_SlowDuration(self, i);
    // Just the top entry's elapsed time is taken off, as the clocks below it are held. Durations
    // of 0.1 and 5 with the top one 2 s old leave 3.1.
    if (count > 0) sum -= AI_EvalFunc_TIMEGet_C() - S::mf_SlowStart(self, count - 1);
    // Merely reported: the negative sum is still handed out.
    if (sum < 0.0f) AIModel_Trace("AI Error: Remaining time is lower than 0.0 sec");
    *out = sum;
}

void Enemy_fn_ClearTimeFactor(OBJ_tdst_GameObject *soldier) {
    S::Procedure scope(soldier);
    // The slowed mark is not touched; the next Enemy_fn_UpdateTimeFactor finds the stack empty
    // and, if the mark is set, ends the slowed state.
    S::mi_SlowCount(Self()) = 0;
    AI_EvalFunc_OBJTimeFactorSet_C(soldier, 1.0f);
}

void Enemy_fn_UpdateTimeFactor(OBJ_tdst_GameObject *soldier) {
    S::Procedure scope(soldier);
    AI_tdst_Instance *self = Self();
    const float now = AI_EvalFunc_TIMEGet_C();
    if (S::mi_SlowCount(self) <= 0) {
        if (AI_EvalFunc_OBJTimeFactorGet_C(soldier) != 1.0f) GiveFactor(soldier, self, 1.0f);
        if (S::mi_Slowed(self)) EndSlowedState(soldier, self);
        return;
    }
    EndRunOutEntries(soldier, self, now);
    const int32_t count = std::min(S::mi_SlowCount(self), VellMan_C_SlowEntries);
    // The last entry ended in this very call, so the slowed state ends here whatever its mark
    // says.
    if (count <= 0) {
        EndSlowedState(soldier, self);
        return;
    }
    const int32_t top = count - 1;
    const float target = S::mf_SlowFactor(self, top), current = S::mf_TimeFactor(self);
    if (current == target) return;
    const float duration = S::mf_SlowDuration(self, top);
    // A duration of 0 or less counts as full progress, which also avoids the division.
    const float progress = duration > 0.0f ? (now - S::mf_SlowStart(self, top)) / duration : 1.0f;
    // The target factor itself caps the weight. From 1 towards 0.2 at half time the weight is 0.2,
    // not 0.5, giving 0.84; the next call starts from there and gives 0.712.
    const float weight = std::clamp(std::min(progress, target), 0.0f, 1.0f);
    GiveFactor(soldier, self, current + (target - current) * weight);
}

void Enemy_fn_StartAttackTimer(OBJ_tdst_GameObject *soldier) {
    S::Procedure scope(soldier);
    AI_tdst_Instance *self = Self();
    // A running timer is not restarted, so repeated calls do not postpone its end.
    if (!S::mi_AttackTimerEnabled(self) || Global::fn_IsPaused() || S::mi_PresenceState(self) != kTimePresent ||
        S::mi_AttackTimerOn(self))
        return;
    S::mf_AttackTimer(self) = AI_EvalFunc_TIMEGet_C();
    S::mi_AttackTimerOn(self) = 1;
}

void Enemy_fn_RunAttackTimer(OBJ_tdst_GameObject *soldier) {
    S::Procedure scope(soldier);
    AI_tdst_Instance *self = Self();
    if (!S::mi_AttackTimerOn(self)) return;
    const float now = AI_EvalFunc_TIMEGet_C();
    // Chosen anew on each call: a soldier one second into the long wait that gains a target is
    // over the short one at once.
    const float wait = AIModel_ResolveRef(S::mo_Target(self)) ? kTargetWait : kAloneWait;
    if (now - S::mf_AttackTimer(self) <= wait) return;
    // A pause matters only when the wait is over; it then begins again in full.
    if (Global::fn_IsPaused()) {
        S::mf_AttackTimer(self) = now;
        return;
    }
    Enemy_fn_SetAnimChannelMode(soldier, kComeBackAction, 1, 1);
    S::mi_AttackTimerOn(self) = 0;
    S::mf_AttackTimer(self) = 0.0f;
}

void Enemy_fn_StartPush(OBJ_tdst_GameObject *soldier, const MATH_tdst_Vector *direction, float time, float speed) {
    S::Procedure scope(soldier);
    AI_tdst_Instance *self = Self();
    // A push under way is not replaced by a new one.
    if (S::mi_Pushing(self) || S::mi_SpecialState(self)) return;
    MATH_tdst_Vector flat{direction->x, direction->y, 0.0f};
    const float length = std::sqrt(flat.x * flat.x + flat.y * flat.y);
    // A null or purely vertical direction stays zero here, and the update then sets a zero speed.
    if (length > 0.0f) flat = {flat.x / length, flat.y / length, 0.0f};
    S::mv_PushVelocity(self) = flat;
    S::mi_Pushing(self) = 1;
    S::mf_PushTime(self) = time;
    S::mf_PushSpeed(self) = speed;
    S::mf_PushRamp(self) = 0.0f;
}

void Enemy_fn_UpdatePush(OBJ_tdst_GameObject *soldier) {
    S::Procedure scope(soldier);
    AI_tdst_Instance *self = Self();
    if (!S::mi_Pushing(self)) return;
    const float dt = AI_EvalFunc_TIMEGetDt_C();
    S::mf_PushTime(self) = std::max(0.0f, S::mf_PushTime(self) - dt);
    // The time is lowered before this test, so a push no longer than one frame sets no speed at
    // all. The end of a push does not reset the speed last set either.
    if (S::mf_PushTime(self) <= 0.0f) {
        S::mi_Pushing(self) = 0;
        return;
    }
    // Rises by 10 per second, so the push reaches full strength after 0.1 s.
    S::mf_PushRamp(self) = std::min(1.0f, S::mf_PushRamp(self) + kRampRate * dt);
    MATH_tdst_Vector &velocity = S::mv_PushVelocity(self);
    const float length = std::sqrt(velocity.x * velocity.x + velocity.y * velocity.y + velocity.z * velocity.z);
    if (length > 0.0f) {
        // The slot still holds the vector scaled by the last call, so dividing by its length
        // recovers the direction and keeps the factors from piling up.
        const float scale = dt * S::mf_PushSpeed(self) * S::mf_PushRamp(self) / length;
        velocity = {velocity.x * scale, velocity.y * scale, velocity.z * scale};
    }
    AI_EvalFunc_DYNSpeedSet_C(soldier, &velocity);
}

void Enemy_fn_TimedLevelTest(OBJ_tdst_GameObject *soldier, int32_t *out, float value) {
    S::Procedure scope(soldier);
    AI_tdst_Instance *self = Self();
    const float now = AI_EvalFunc_TIMEGet_C();
    *out = now - S::mf_TimedTestTime(self) > S::mf_TimedTestDelay(self) && S::mf_TimedTestLevel(self) > value;
    // Stamped on success alone, so a value that fails does not restart the delay. With a delay of
    // 2 and a level of 0.5, 0.3 passes after 3 s, while 0.5 fails because the comparison is
    // strict.
    if (*out) S::mf_TimedTestTime(self) = now;
}
