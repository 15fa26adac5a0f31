/*
 * Keeps an enemy's combat state in its own instance slots: the action that plays, its animation
 * rate, the combo state word, two averaged vector histories, two gauges and an attack history.
 * Public procedures first open an S::Procedure scope for the actor, and Self() then names the
 * instance whose slots they and the helpers use. fn_SetAction hands a changed action to
 * fn_MeasureAnimRate, and fn_UpdateAnimRate then moves the stored rate towards its target by the
 * frame time. Averages and gauge rates are stored results, so they follow a change only when the
 * matching procedure runs.
 */
#include "logic/combat/VellManVisuals.h"
#include "logic/shared/CombatActor.h"

#include <algorithm>
#include <cmath>

#include "CombatActorLayout.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIanimation.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AImaths.h"
#include "ai/builtins/AIobjflags.h"
#include "logic/combat/EnemyBehaviour.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/Global.h"
#include "logic/shared/VectorOps.h"
#include "logic/shared/WellKnown.h"

namespace CombatActor {

namespace {

using S = SlotsCombatActor;

constexpr uint32_t kShortDelayTrack = 0x320007c0;
constexpr int32_t kCinematicAction = 130, kCinematicStandIn = 16;
constexpr int32_t kHistory = 5, kAttackHistory = 11, kAttackHistoryLimit = 10;
constexpr float kMaxRateStep = 50.0f, kRateSlack = 0.0001f;

enum { kKeyGlobal, kKeyShortDelayTrack };
RefCache<2> g_refs({{{'(', AIModel_C_Key_Global}, {'\'', kShortDelayTrack}}});

// Expects the number as it is played: in the alternate stance 175 becomes 25, while a bare 25
// would become -125. In the normal stance nothing is taken off.
int32_t StanceAction(int32_t action) { return S::mi_AltStance(Self()) ? action - C_AltStanceOffset : action; }

// The list position of the action (used as given), or -1.
int32_t ListedIndex(int32_t action) {
    for (int32_t i = 0; i < C_ListedActions; ++i)
        if (S::ai_ListedActions(Self(), i) == action) return i;
    return -1;
}

bool CinematicRuns() {
    g_refs.Refresh();
    OBJ_tdst_GameObject *global = g_refs.Object(kKeyGlobal);
    if (!global) return false;
    int32_t positive = 0;
    Global::fni_IsCounterPositive(global, &positive);
    return positive != 0;
}

bool IsListed(int32_t action) {
    const int32_t n = StanceAction(action);
    return n != 0 && ListedIndex(n) >= 0;
}

// entry is a slot accessor, so one helper serves both histories. The sum is divided by five
// whatever has been pushed: after one push of x = 10 onto zeros the average is 2.
MATH_tdst_Vector Average(MATH_tdst_Vector &(*entry)(const AI_tdst_Instance *, int32_t)) {
    MATH_tdst_Vector sum{};
    for (int32_t i = 0; i < kHistory; ++i) {
        const MATH_tdst_Vector &e = entry(Self(), i);
        sum.x += e.x;
        sum.y += e.y;
        sum.z += e.z;
    }
    return {sum.x / kHistory, sum.y / kHistory, sum.z / kHistory};
}

void Push(MATH_tdst_Vector &(*entry)(const AI_tdst_Instance *, int32_t), const MATH_tdst_Vector &v) {
    // Runs from the oldest entry down so that each value is copied before it is overwritten;
    // counting upwards would spread entry 0 over the whole history.
    for (int32_t i = kHistory - 1; i > 0; --i) entry(Self(), i) = entry(Self(), i - 1);
    entry(Self(), 0) = v;
}

void Fill(MATH_tdst_Vector &(*entry)(const AI_tdst_Instance *, int32_t), const MATH_tdst_Vector &v) {
    for (int32_t i = 0; i < kHistory; ++i) entry(Self(), i) = v;
}

} // namespace

// Takes the action without the stance offset and adds it here; upper bits may carry flags. The
// checks report a bad number but do not stop the call.
void fn_SetAction(OBJ_tdst_GameObject *actor, int32_t action) {
    S::Procedure scope(actor);
    if (action == -1) AIModel_Trace("AI Error: Invalid Action");
    if ((uint32_t(action) & 0x7fffffffu) > 500) AIModel_Trace("AI Error: Invalid Action: The Action mask was probably not called");
    // Only the low 16 bits pick out action 130, but the whole value, flags included, must equal
    // mi_CinematicAction, or action 16 takes its place. The test comes before the stance offset,
    // which would turn 130 into 280.
    if ((action & 0xffff) == kCinematicAction && action != S::mi_CinematicAction(Self())) {
        AIModel_Trace("AI Error: trying to setup a cinematic action who's not existing");
        action = kCinematicStandIn;
    }
    if (S::mi_AltStance(Self())) action += C_AltStanceOffset;
    // Read before the set, since afterwards the comparison below could no longer tell a new action
    // from a repeated one.
    const int32_t previous = AI_EvalFunc_ACTCurrentActionGet_C(actor);
    AI_EvalFunc_ACTActionSet_C(actor, action);
    VellEnemy_fn_TakeActionFlag1(actor, AI_EvalFunc_ACTActionFlagTest_C(actor, 1));
    if (action != previous || action < 0) fn_MeasureAnimRate(actor);
}

void fni_GetRegisteredAction(OBJ_tdst_GameObject *actor, int32_t *out, int32_t action) {
    S::Procedure scope(actor);
    const int32_t count = std::clamp(S::mi_RegisteredCount(Self()), 0, C_MaxRegisteredActions);
    for (int32_t i = 0; i < count; ++i) {
        const int32_t entry = S::ai_RegisteredActions(Self(), i);
        // Entries can carry flags above the low 16 bits, and the whole entry is returned: asking
        // for 25 finds 0x80000019 and gives it back with its sign bit. With duplicates the first
        // registered one wins.
        if ((entry & 0xffff) == (action & 0xffff)) {
            *out = entry;
            return;
        }
    }
    AIModel_Trace("Action was not registered as a valid action");
    *out = -1;
}

void fn_RegisterAction(OBJ_tdst_GameObject *actor, int32_t entry) {
    S::Procedure scope(actor);
    int32_t &count = S::mi_RegisteredCount(Self());
    if (count < 0 || count >= C_MaxRegisteredActions) {
        AIModel_Trace("Array is full");
        return;
    }
    S::ai_RegisteredActions(Self(), count++) = entry;
}

void fni_IsActionInList(OBJ_tdst_GameObject *actor, int32_t *out, int32_t action) {
    S::Procedure scope(actor);
    *out = IsListed(action);
}

void fni_GetListedActionValue(OBJ_tdst_GameObject *actor, int32_t *out, int32_t action) {
    S::Procedure scope(actor);
    const int32_t at = ListedIndex(StanceAction(action));
    *out = at >= 0 ? S::ai_ListedActionValue(Self(), at) : 0;
}

void fni_GetListedActionData(OBJ_tdst_GameObject *actor, int32_t *out, int32_t action) {
    S::Procedure scope(actor);
    // Searches with the number as given, without taking off the stance offset, so the caller
    // passes it exactly as the list stores it.
    const int32_t at = ListedIndex(action);
    *out = at >= 0 ? S::ai_ListedActionData(Self(), at) : 0;
}

void fni_GetListedActionCount(OBJ_tdst_GameObject *actor, int32_t *out, int32_t action) {
    S::Procedure scope(actor);
    const int32_t at = ListedIndex(StanceAction(action));
    const int32_t count = at >= 0 ? S::ai_ListedActionCount(Self(), at) : 0;
    *out = count >= 1 ? count : -1;
}

void VellEnemy_fn_bIsActionAllowed(OBJ_tdst_GameObject *actor, int32_t *out, int32_t action) {
    S::Procedure scope(actor);
    const int32_t n = StanceAction(action);
    *out = n == 0;
    for (int32_t i = 0; i < 3; ++i)
        if (S::ai_AllowedActions(Self(), i) == n) *out = 1;
}

void VellEnemy_fn_bIsAction23to28(OBJ_tdst_GameObject *actor, int32_t *out, int32_t action) {
    S::Procedure scope(actor);
    const int32_t n = StanceAction(action);
    *out = n == 23 || n == 24 || n == 27 || n == 28;
}

void fni_IsOneOfFiveActions(OBJ_tdst_GameObject *actor, int32_t *out, int32_t action) {
    S::Procedure scope(actor);
    const int32_t n = StanceAction(action);
    *out = n == 25 || n == 46 || n == 84 || n == 96 || n == 122;
}

void fn_CheckAttackAction(OBJ_tdst_GameObject *actor, int32_t action) {
    S::Procedure scope(actor);
    if (IsListed(action) && !AIModel_ResolveRef(S::mo_Target(Self())))
        AIModel_Trace("AI Error: Attack Wanted in a BAD behavior. See an engineer");
}

void fn_CheckListedAction(OBJ_tdst_GameObject *actor, int32_t action) {
    S::Procedure scope(actor);
    if (IsListed(action)) AIModel_Trace("AI Error: Attack Wanted in a BAD behavior. See an engineer");
}

// Carries the speed ratio of the old action over to the new one. With a reference rate of 30, a
// current rate of 45 and a new player rate of 20, the ratio is 1.5 and the current rate becomes
// 30.
void fn_MeasureAnimRate(OBJ_tdst_GameObject *actor) {
    S::Procedure scope(actor);
    AI_tdst_Instance *self = Self();
    S::mi_CurrentAction(self) = AI_EvalFunc_ACTCurrentActionGet_C(actor);
    S::mi_ActionItem(self) = AI_EvalFunc_ACTItemGet_C(actor);
    const float rate = AI_EvalFunc_ANIPlayerRateGet_C(actor, 0);
    const float maxRatio = S::mf_MaxAnimRatio(self);
    float ratio = 1.0f;
    // A reference of 0 means there is no earlier rate to compare with, and dividing by it is
    // avoided. If the new rate is 0 too, the next measurement starts afresh.
    if (S::mf_RefAnimRate(self) == 0.0f) {
        S::mf_RefAnimRate(self) = S::mf_AnimRate(self) = rate;
    } else {
        ratio = S::mf_AnimRate(self) / S::mf_RefAnimRate(self);
        if (ratio > maxRatio) AIModel_Trace("Invalid Anim Ratio");
    }
    S::mf_RefAnimRate(self) = rate;
    S::mf_BaseAnimRate(self) = S::mi_RateIncludesRatio(self) ? rate * maxRatio : rate;
    S::mf_AnimRate(self) = rate * ratio;
    if (S::mf_AnimRate(self) > rate * maxRatio + kRateSlack) AIModel_Trace("Invalid Anim Frequency");
}

void fn_UpdateAnimRate(OBJ_tdst_GameObject *actor) {
    S::Procedure scope(actor);
    if (CinematicRuns()) return;
    AI_tdst_Instance *self = Self();
    // Catches an action changed by other means than fn_SetAction, and a new item within the same
    // action; without this the rate would be limited by the old animation's reference.
    if (AI_EvalFunc_ACTCurrentActionGet_C(actor) != S::mi_CurrentAction(self) ||
        AI_EvalFunc_ACTItemGet_C(actor) != S::mi_ActionItem(self))
        fn_MeasureAnimRate(actor);
    if (S::mf_RefAnimRate(self) == 0.0f) return;
    const float target = S::mf_BaseAnimRate(self) * S::mf_SpeedFactor(self);
    const float step = kMaxRateStep * AI_EvalFunc_TIMEGetDt_C();
    float &rate = S::mf_AnimRate(self);
    // Moves by at most one step and lands exactly on the target once within reach, so it does not
    // swing around it. At a frame time of 0.02 the step is 1: 30 goes to 31 on the way to 45.
    rate = std::fabs(target - rate) <= step ? target : rate + (target > rate ? step : -step);
    // The rate never passes the limit; a rate well past it means the ratio
    // or the speed factor went wrong, which the trace reports.
    const float limit = S::mf_RefAnimRate(self) * S::mf_MaxAnimRatio(self);
    if (rate > limit) {
        if (rate > limit + kRateSlack) AIModel_Trace("Invalid Anim Frequency Processing");
        rate = limit;
    }
    AI_EvalFunc_ANIPlayerRateSet_C(actor, 0, rate);
}

void fn_StampAttackTime(OBJ_tdst_GameObject *actor) {
    S::Procedure scope(actor);
    if (S::mi_AttackTimerEnabled(Self())) S::mf_AttackDecisionTime(Self()) = AI_EvalFunc_TIMEGet_C();
}

void fn_RandomAttackDelay(OBJ_tdst_GameObject *actor, float *out) {
    S::Procedure scope(actor);
    g_refs.Refresh();
    AI_tdst_Function *shortDelayTrack = g_refs.Function(kKeyShortDelayTrack);
    const bool shortDelay = shortDelayTrack && AI_EvalFunc_AITrackIs_C(2, shortDelayTrack);
    const bool alt = S::mi_AltStance(Self()) != 0;
    if (shortDelay)
        *out = alt ? AI_EvalFunc_MATHRandFloat_C(35.0f, 40.0f) : AI_EvalFunc_MATHRandFloat_C(2.0f, 4.0f);
    else
        *out = alt ? AI_EvalFunc_MATHRandFloat_C(25.0f, 40.0f) : AI_EvalFunc_MATHRandFloat_C(35.0f, 60.0f);
}

void VellEnemy_fn_ClearVar28(OBJ_tdst_GameObject *actor) {
    S::Procedure scope(actor);
    S::mf_AttackDelay(Self()) = 0.0f;
}

void VellEnemy_fn_EnterMode2(OBJ_tdst_GameObject *actor) {
    S::Procedure scope(actor);
    if (S::mi_Busy(Self())) return;
    S::mi_Mode(Self()) = 2;
    S::mi_Mode2Entered(Self()) = 1;
    AI_EvalFunc_OBJHiddenSet_C(actor, 0);
    Enemy_fn_ResetPelvisChannels(actor);
}

void VellEnemy_fn_bTestStateFlags(OBJ_tdst_GameObject *actor, int32_t *out, uint32_t bits) {
    // Every bit asked for must be set: state 1 fails a test for 3, and a test for 0 passes on any
    // state.
    S::Procedure scope(actor);
    *out = (uint32_t(S::mi_ComboState(Self())) & bits) == bits;
}

void VellEnemy_fn_UpdateStateFlags(OBJ_tdst_GameObject *actor, uint32_t t) {
    S::Procedure scope(actor);
    S::mf_StateWordTime(Self()) = AI_EvalFunc_TIMEGet_C();
    int32_t &word = S::mi_ComboState(Self());
    const uint32_t s = uint32_t(word);
    auto has = [s](uint32_t bit) { return (s & bit) != 0; };
    // Each rule sets the new state and ends; an event no rule takes closes the combo.
    const uint32_t next = [&]() -> uint32_t {
        // The state gathers bits and t is the event. Starting from 0, event 0x10000000 gives
        // 0x90000000, then t = 1 gives 0x90002000, a second 1 gives 0x90002400 and a third falls
        // through to 0.
        if (has(0x80000) && t == 1 && !has(0x10000)) return s | 0x10000;
        if (has(0x20000000)) {
            if (t == 1 && !has(0x80000)) return s | 0x80000;
            if (t == 2 && !has(0x40000)) return s | 0x40000;
        } else if (t == 0x20000000) {
            return 0xa0000000u;
        }
        if (has(0x8000000)) {
            if (t == 1 && !has(0x1000000)) return s | 0x1000000;
            if (t == 2 && !has(0x800000)) return s | 0x800000;
        }
        if (has(0x4000000) && t == 1 && !has(0x200000)) return s | 0x200000;
        if (has(0x40000000)) {
            if (t == 1 && !has(0x8000000)) return s | 0x8000000;
            if (t == 3 && !has(0x4000000)) return s | 0x4000000;
            // Repeating this event restarts its branch and drops the bits gathered so far, whereas
            // repeating 0x20000000 or 0x10000000 within its own branch ends in 0.
            if (t == 0x40000000) return 0xc0000000u;
        } else if (t == 0x40000000) {
            return 0xc0000000u;
        }
        // Must come before the 0x10000000 rules: those return 0 for t = 1 once 0x2000 is set, so
        // 0x90002000 has to be extended here first.
        if (has(0x2000)) {
            if (t == 1 && !has(0x400)) return s | 0x400;
            if (t == 2 && !has(0x200)) return s | 0x200;
        }
        if (has(0x1000) && t == 1 && !has(0x80)) return s | 0x80;
        if (has(0x10000000)) {
            if (t == 1) return has(0x2000) ? 0 : s | 0x2000;
            if (t == 3) return has(0x1000) ? 0 : s | 0x1000;
        }
        if (t == 0x10000000) return has(0x10000000) ? 0 : 0x90000000u;
        if (t == 0x20 && !has(0x20)) return 0x80000020u;
        return 0;
    }();
    word = int32_t(next);
}

void fn_CountHits(OBJ_tdst_GameObject *actor, int32_t kind) {
    S::Procedure scope(actor);
    // Per kind, the counter it resets (none for other kinds); the others grow.
    const int32_t reset = kind == 0 ? 0 : kind == 1 ? 1 : kind == 2 ? 2 : -1;
    for (int32_t i = 0; i < 3; ++i) {
        int32_t &counter = S::ai_HitCounters(Self(), i);
        counter = i == reset ? 0 : counter + 1;
    }
}

void fn_PushVectorA(OBJ_tdst_GameObject *actor, const MATH_tdst_Vector *v) {
    S::Procedure scope(actor);
    // The height is dropped, so the stored length is horizontal. fn_ResetVectorA keeps the z it is
    // given, which leaves the average only after five pushes.
    Push(S::av_VectorA, {v->x, v->y, 0.0f});
    S::mv_VectorAAverage(Self()) = Average(S::av_VectorA);
    S::mf_VectorAAverageLength(Self()) = VectorOps::Length(S::mv_VectorAAverage(Self()));
}

void fn_ResetVectorA(OBJ_tdst_GameObject *actor, const MATH_tdst_Vector *v) {
    S::Procedure scope(actor);
    Fill(S::av_VectorA, *v);
    S::mv_VectorAAverage(Self()) = *v;
    S::mf_VectorAAverageLength(Self()) = VectorOps::Length(*v);
}

void fn_PushVectorB(OBJ_tdst_GameObject *actor, const MATH_tdst_Vector *v) {
    S::Procedure scope(actor);
    Push(S::av_VectorB, *v);
    S::mv_VectorBAverage(Self()) = Average(S::av_VectorB);
}

void fn_ResetVectorB(OBJ_tdst_GameObject *actor, const MATH_tdst_Vector *v) {
    S::Procedure scope(actor);
    Fill(S::av_VectorB, *v);
    S::mv_VectorBAverage(Self()) = *v;
}

void fn_GetVectorB(OBJ_tdst_GameObject *actor, MATH_tdst_Vector *out) {
    S::Procedure scope(actor);
    *out = S::mv_VectorBAverage(Self());
}

void fn_StepGauge(OBJ_tdst_GameObject *actor) {
    S::Procedure scope(actor);
    S::mf_Gauge(Self()) += S::mf_GaugeRate(Self());
}

void fn_StepGauge2(OBJ_tdst_GameObject *actor) {
    S::Procedure scope(actor);
    S::mf_Gauge2(Self()) += S::mf_Gauge2Rate(Self());
}

void fn_SubGaugePeriod(OBJ_tdst_GameObject *actor) {
    S::Procedure scope(actor);
    // Moves the last step time back one period, so the next step of the gauge is due that much
    // sooner: with a period of 4, a time of 50 becomes 46.
    S::mf_GaugeStepTime(Self()) -= S::mf_GaugePeriod(Self());
}

void fn_SetGaugeRate(OBJ_tdst_GameObject *actor) {
    S::Procedure scope(actor);
    // The floor of 0 lets a negative bonus stop the gauge but not drain it: 5 with -8 gives 0. The
    // result is stored, so this has to run again after the base or bonus changes.
    S::mf_GaugeRate(Self()) = std::max(0.0f, S::mf_GaugeBase(Self()) + S::mf_GaugeBonus(Self()));
}

void fn_SetGauge2Rate(OBJ_tdst_GameObject *actor) {
    S::Procedure scope(actor);
    S::mf_Gauge2Rate(Self()) = std::max(0.0f, S::mf_Gauge2Base(Self()) + S::mf_ZoneGaugeBonus(Self()));
}

void fn_ClearAttackHistory(OBJ_tdst_GameObject *actor) {
    S::Procedure scope(actor);
    for (int32_t i = 0; i < kAttackHistory; ++i) {
        // Row 0 holds the values, and its -1 is what fn_PushAttackHistory looks for as a free
        // slot, so the history has to be cleared before the first push.
        S::ai_AttackHistory(Self(), 0, i) = -1;
        S::ai_AttackHistory(Self(), 1, i) = 0;
    }
    S::mi_AttackHistoryCount(Self()) = 0;
}

void fn_PushAttackHistory(OBJ_tdst_GameObject *actor, int32_t value) {
    S::Procedure scope(actor);
    // A value of 0 is ignored without a trace. Callers must not pass -1, which would leave its
    // slot marked as free.
    if (value == 0) return;
    bool stored = false;
    for (int32_t i = 0; i < kAttackHistory && !stored; ++i) {
        if (S::ai_AttackHistory(Self(), 0, i) != -1) continue;
        S::ai_AttackHistory(Self(), 0, i) = value;
        ++S::mi_AttackHistoryCount(Self());
        stored = true;
    }
    // The eleventh value is stored but already traces, since the count passes 10; a twelfth finds
    // no slot and is dropped, and the count stays at 11.
    if (!stored || S::mi_AttackHistoryCount(Self()) > kAttackHistoryLimit)
        AIModel_Trace("Attack History array is Too Small");
}

void fn_GetWord23(OBJ_tdst_GameObject *actor, int32_t *out) {
    S::Procedure scope(actor);
    *out = S::i32(Self(), 23);
}

} // namespace CombatActor
