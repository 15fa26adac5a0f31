// The companion's fight: joining, the step machine of aiming, shooting and
// waiting, and the lead of her aim on a moving target.
#include "logic/companion/TaliseCombat.h"

#include <algorithm>
#include <cmath>

#include "GlobalStateLayout.h"
#include "TaliseLayout.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIanimation.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIdynamics.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AImaths.h"
#include "ai/builtins/AIobjflags.h"
#include "ai/builtins/AIobjlife.h"
#include "ai/builtins/AIobjmove.h"
#include "ai/builtins/AIsound.h"
#include "engine/OBJects/OBJmessages.h"
#include "logic/combat/CombatManager.h"
#include "logic/companion/TaliseEntry.h"
#include "logic/companion/TaliseTraversal.h"
#include "logic/objects/LevelFlow.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/Global.h"
#include "logic/shared/VectorOps.h"
#include "logic/shared/WellKnown.h"

namespace {

using S = SlotsTalise;

// Runs a ranged fight as a step machine whose current step is kept in mi_BehaviourCode.
// Talise_fn_JoinCombat picks the first step and switches to Talise_CombatTrack, which on each
// frame works out a led aim point and then acts on the step. Shooting cycles through 5001, 5002
// and 5003 and back to 5001; with nobody watched, or with the hero watched, 5001 and 5002 pass to
// 5005. Talise_ShotSpeed feeds both the lead and the arrow, so the two agree on the flight. Both
// entries refresh the reference cache before the helpers read it.
constexpr uint32_t kArrowTemplate = 0x33000767, kMarker = 0xbb0000dd, kShotSound = 0xf0060039;
constexpr uint32_t kFlyerModel = 0x33000908;
constexpr int32_t kStart = 5001, kAim = 5002, kFired = 5003, kWait = 5005, kHitReaction = 5006;
constexpr int32_t kJoinShooting = 28, kJoinWaiting = 79, kLeaveWaiting = 2, kModeFight = 5, kCombatList = 2;
constexpr int32_t kFirstAim = 110, kAims = 4, kReleaseStep = 10;
constexpr int32_t kLevelEvent = 2, kStraightShot = 500, kSoundGroup = 2;
// In radians: 105 degrees for the aim, 45 that the channels take before the body turns, and 60 for
// a mere look.
constexpr float kMaxAim = 1.832596f, kBodyTurn = 0.785398f, kMaxLook = 1.047198f;
constexpr float kAimRate = 10.0f, kTurnRate = 10.0f, kLaunchHeight = 1.5f, kMaxShot = 7.0f, kAhead = 10.0f;
constexpr float kWatchPause = 3.0f, kHitPause = 1.0f;

enum { kKeyArrow, kKeyMarker, kKeySound, kKeyFlyer, kKeyCombat, kKeyGlobal, kKeyTrack };
RefCache<7> g_combatRefs({{{'(', kArrowTemplate},
                     {'(', kMarker},
                     {'/', kShotSound},
                     {'*', kFlyerModel},
                     {'(', AIModel_C_Key_CombatManager},
                     {'(', AIModel_C_Key_Global},
                     {'\'', Talise_C_CombatTrackKey}}});

using VectorOps::Add;
using VectorOps::Sub;
using VectorOps::Scale;
using VectorOps::Dot;
using VectorOps::Length;
using VectorOps::Unit;

// The signed horizontal angle from a to b, positive anticlockwise.
float HorizontalAngle(const MATH_tdst_Vector &a, const MATH_tdst_Vector &b) {
    // The atan2 of cross and dot product needs no unit vectors and ignores z: from (1, 0) to (0,
    // 1) it gives atan2(1, 0), a quarter turn to the left.
    return std::atan2(a.x * b.y - a.y * b.x, a.x * b.x + a.y * b.y);
}

bool FightAllowed(AI_tdst_Instance *self) { return S::mi_CombatEnabled(self) && !S::mi_FarFromHero(self); }

bool CounterPositive() {
    int32_t positive = 0;
    if (OBJ_tdst_GameObject *global = g_combatRefs.Object(kKeyGlobal)) Global::fni_IsCounterPositive(global, &positive);
    return positive != 0;
}

bool CompanionFights() {
    const AI_tdst_Instance *state = LevelFlow_State();
    return state && SlotsGlobalState::mi_CompanionFights(state) != 0;
}

MATH_tdst_Vector OffsetFor(OBJ_tdst_GameObject *actor) {
    const auto *flyer = Mem_WordTo<AI_tdst_Model>(g_combatRefs.Value(kKeyFlyer));
    const bool isFlyer = actor && flyer && AI_EvalFunc_AIModelIs_C(actor, flyer);
    return {0.0f, 0.0f, isFlyer ? 0.5f : 1.0f};
}

// The channel weights of a turn: channel 1 takes the left, channel 2 the right.
void WeighChannels(OBJ_tdst_GameObject *me, float fraction) {
    AI_EvalFunc_ANIChannelWeightSet_C(me, 1, fraction > 0.0f ? fraction : 0.0f);
    AI_EvalFunc_ANIChannelWeightSet_C(me, 2, fraction < 0.0f ? -fraction : 0.0f);
}

void StartAiming(OBJ_tdst_GameObject *me, AI_tdst_Instance *self) {
    S::mi_BehaviourCode(self) = kAim;
    AI_EvalFunc_ACTActionSet_C(me, kFirstAim + AI_EvalFunc_MATHRandInt_C(0, kAims));
}

// Expects a non-null target. The step moves to 5003 even when no arrow could be duplicated, so a
// failed copy costs this shot but does not stall the cycle.
void Shoot(OBJ_tdst_GameObject *me, AI_tdst_Instance *self, OBJ_tdst_GameObject *target, const MATH_tdst_Vector &aim) {
    const MATH_tdst_Vector from = Add(VectorOps::PositionOf(me), {0.0f, 0.0f, kLaunchHeight});
    // Measured between the two positions, without the launch height, just as the track does for
    // the lead; another measure could pick another speed step and spoil the interception.
    const float speed = Talise_ShotSpeed(Length(Sub(VectorOps::PositionOf(target), VectorOps::PositionOf(me))));
    MATH_tdst_Vector shot = Sub(aim, from);
    if (Length(shot) > kMaxShot) shot = Scale(Unit(shot), kMaxShot);
    if (OBJ_tdst_GameObject *arrowTemplate = g_combatRefs.Object(kKeyArrow)) {
        if (OBJ_tdst_GameObject *arrow = AI_EvalFunc_OBJDuplicate_C(arrowTemplate, &from, me)) {
            AI_EvalFunc_OBJHiddenSet_C(arrow, 0);
            const MATH_tdst_Vector along = Unit(shot);
            AI_EvalFunc_OBJSightSet_C(arrow, &along);
            AI_tdst_Message launch{};
            launch.st_Sender = Ref32::Of(me);
            launch.st_Second = Ref32::Of(target);
            launch.af_Vector1[0] = speed;
            launch.af_Vector1[1] = 25.0f;
            launch.af_Vector1[2] = 15.0f;
            launch.af_Vector2[0] = aim.x;
            launch.af_Vector2[1] = aim.y;
            launch.af_Vector2[2] = aim.z;
            launch.f_Float1 = 15.0f;
            launch.f_Float2 = 0.2f;
            launch.i_Id = kLevelEvent; // the projectile's straight flight
            launch.i_Int1 = kStraightShot;
            AI_EvalFunc_MSGSend_C(arrow, &launch);
            AI_EvalFunc_SNDCall_C(arrow, kSoundGroup, g_combatRefs.Value(kKeySound));
        }
    }
    const int32_t aiming = AI_EvalFunc_ACTCurrentActionGet_C(me);
    // Moves on to the release that matches the pose, 112 becoming 122; an action outside 110 to
    // 113 is left playing.
    if (aiming >= kFirstAim && aiming < kFirstAim + kAims) AI_EvalFunc_ACTActionSet_C(me, aiming + kReleaseStep);
    S::mi_ShotReady(self) = 0;
    S::mi_BehaviourCode(self) = kFired;
}

// Aiming: turns towards the aim point and shoots once she faces it and her aiming action has run.
void CombatAim(OBJ_tdst_GameObject *me, AI_tdst_Instance *self, OBJ_tdst_GameObject *target, const MATH_tdst_Vector &aim) {
    const MATH_tdst_Vector from = Add(VectorOps::PositionOf(me), {0.0f, 0.0f, kLaunchHeight});
    const MATH_tdst_Vector sight = VectorOps::SightOf(me);
    const float angle = std::clamp(HorizontalAngle(sight, Sub(aim, from)), -kMaxAim, kMaxAim);
    WeighChannels(me, angle / kMaxAim);
    // The body takes just the part beyond 45 degrees and the channels carry the rest: at 90
    // degrees the sight is turned by 45.
    if (std::fabs(angle) > kBodyTurn) {
        MATH_tdst_Vector axis{0.0f, 0.0f, 1.0f}, turned{};
        AI_EvalFunc_MATHVecRotate_C(&sight, &axis, angle - std::copysign(kBodyTurn, angle), &turned);
        AI_EvalFunc_OBJSightSet_C(me, &turned);
    }
    const MATH_tdst_Vector wanted = Sub(aim, from);
    const float step = std::min(1.0f, kAimRate * AI_EvalFunc_TIMEGetDt_C());
    // Eases an offset from the launch point, not a world position. A frame of 0.02 s closes a
    // fifth of the gap, and from 0.1 s on the cap of 1 lands on it without overshoot.
    S::mv_AimPoint(self) = Add(S::mv_AimPoint(self), Scale(Sub(wanted, S::mv_AimPoint(self)), step));
    // The angle is the one from before this frame's turn, so a frame that had to turn the body
    // does not set the flag.
    if (std::fabs(angle) <= kBodyTurn && AI_EvalFunc_ACTActionFinished_C(me)) S::mi_ShotReady(self) = 1;
    if (!S::mi_ShotReady(self)) return;
    Shoot(me, self, target, aim);
}

} // namespace

// Each limit belongs to the faster step: exactly 3 gives 20, exactly 10 gives 30 and exactly 20
// gives 60.
float Talise_ShotSpeed(float distance) {
    return distance < 3.0f ? 10.0f : distance < 10.0f ? 20.0f : distance < 20.0f ? 30.0f : 60.0f;
}

// Solves |reference - target - t velocity| = speed t, squared into a t^2 + b t + dd = 0. For a
// target 4 away that crosses at 3 with a shot of speed 5, a is -16, b is 0 and dd is 16, so root
// is 32 and t is 1: the target has moved 3 and the shot has flown 5.
void Talise_fn_ComputeIntercept(OBJ_tdst_GameObject *, MATH_tdst_Vector *out, const MATH_tdst_Vector *target,
                                float speed, const MATH_tdst_Vector *velocity, const MATH_tdst_Vector *reference) {
    const float v = Length(*velocity);
    if (AI_EvalFunc_MATHFloatIsZero_C(v)) {
        *out = *target;
        return;
    }
    const MATH_tdst_Vector d = Sub(*reference, *target);
    const float dd = Dot(d, d);
    const float a = v * v - speed * speed;
    const float b = -2.0f * v * Length(d) * Dot(Unit(d), Unit(*velocity));
    float t = 0.0f;
    if (a == 0.0f) {
        // Equal speeds: the equation is linear; only a target coming closer is met.
        if (b >= 0.0f) {
            *out = *reference;
            return;
        }
        // Here b is negative, so t is positive: with both at speed 10, head-on and 10 apart, dd is
        // 100 and b is -200, which gives 0.5.
        t = -dd / b;
    } else {
        const float disc = b * b - 4.0f * a * dd;
        if (disc < 0.0f) {
            *out = *reference;
            return;
        }
        const float root = std::sqrt(disc);
        // For a shot faster than the target and a distance above zero, a is negative and root
        // exceeds |b|, so this first form already gives the positive time.
        t = (-b - root) / (2.0f * a);
        if (t <= 0.0f) t = (root - b) / (2.0f * a);
    }
    *out = Add(*target, Scale(*velocity, t));
}

void Talise_fn_JoinCombat(OBJ_tdst_GameObject *companion, int32_t action) {
    if (Talise_IsAbsent(companion)) return;
    S::Procedure scope(companion);
    g_combatRefs.Refresh();
    AI_tdst_Instance *self = Self();
    AI_EvalFunc_ACTActionSet_C(companion, action);
    S::mi_Mode(self) = kModeFight;
    S::mf_CombatStart(self) = AI_EvalFunc_TIMEGet_C();
    S::mi_ShotReady(self) = 0;
    // Taken once from the actor watched at joining; the combat track reads it but does not choose
    // again when she watches another.
    S::mv_CombatOffset(self) = OffsetFor(AIModel_ResolveRef(S::mo_WatchedActor(self)));
    if (action == kJoinShooting) S::mi_BehaviourCode(self) = kStart;
    if (action == kJoinWaiting) S::mi_BehaviourCode(self) = kWait;
    if (CompanionFights()) {
        int32_t added = 0;
        if (OBJ_tdst_GameObject *manager = g_combatRefs.Object(kKeyCombat))
            CombatMgr_fn_bAddActor(manager, &added, kCombatList, companion);
        // Also reached when the manager does not resolve. A refusal is just traced; the track
        // change below still starts the fight.
        if (!added) AIModel_Trace("Unable to join combat");
    }
    AI_EvalFunc_AITrackChange_C(2, g_combatRefs.Function(kKeyTrack));
}

int Talise_CombatTrack() {
    g_combatRefs.Refresh();
    OBJ_tdst_GameObject *me = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    OBJ_tdst_GameObject *hero = AIModel_ResolveRef(1);
    if (AI_EvalFunc_AIEvery11Frames_C(me)) AI_EvalFunc_MATHRandInt_C(0, 100);
    S::mf_AlertTime(self) = 1.0f;

    OBJ_tdst_GameObject *watched = AIModel_ResolveRef(S::mo_WatchedActor(self));
    const MATH_tdst_Vector here = VectorOps::PositionOf(me), from = Add(here, {0.0f, 0.0f, kLaunchHeight});
    // This aim stands when nobody is watched or she watches herself: 10 ahead of her along her
    // sight.
    MATH_tdst_Vector aim = Add(here, Scale(VectorOps::SightOf(me), kAhead));
    if (watched && watched != me) {
        const MATH_tdst_Vector at = VectorOps::PositionOf(watched);
        MATH_tdst_Vector velocity{};
        AI_EvalFunc_DYNSpeedGet_C(watched, &velocity);
        Talise_fn_ComputeIntercept(me, &aim, &at, Talise_ShotSpeed(Length(Sub(at, here))), &velocity, &from);
    }
    S::mv_MoveDirection(self) = watched ? Unit(Sub(VectorOps::PositionOf(watched), here)) : MATH_tdst_Vector{};
    if (OBJ_tdst_GameObject *marker = g_combatRefs.Object(kKeyMarker)) AI_EvalFunc_OBJPosSet_C(marker, &aim);

    switch (S::mi_BehaviourCode(self)) {
    case kStart:
        S::mf_CombatStart(self) = AI_EvalFunc_TIMEGet_C();
        if (watched && watched == hero) {
            S::mo_WatchedActor(self) = 0;
            watched = nullptr;
        }
        if (watched)
            StartAiming(me, self);
        else
            S::mi_BehaviourCode(self) = kWait;
        if (!watched) return AIModel_C_TrackDone;
        break;
    case kAim:
        if (!watched || watched == hero) {
            S::mi_BehaviourCode(self) = kWait;
        } else if (!FightAllowed(self)) {
            Talise_fn_LeaveCombat(me, kJoinWaiting);
            return AIModel_C_TrackDone;
        } else {
            CombatAim(me, self, watched, aim);
        }
        break;
    // Lasts one frame: it clears the eased aim so that the next shot begins from zero, then
    // returns to 5001, which picks a new aiming action a frame later.
    case kFired:
        S::mv_AimPoint(self) = {};
        S::mi_BehaviourCode(self) = kStart;
        if (!FightAllowed(self)) {
            Talise_fn_LeaveCombat(me, kJoinWaiting);
            return AIModel_C_TrackDone;
        }
        break;
    case kWait:
        if (!FightAllowed(self)) {
            Talise_fn_LeaveCombat(me, kLeaveWaiting);
            return AIModel_C_TrackDone;
        }
        if (!watched) {
            const float since = S::mf_IdleWatchTime(self);
            // The value -1 marks that no pause is running; a stamped time is reset to it after 3
            // seconds.
            if (since != -1.0f && AI_EvalFunc_TIMEElapsed_C(since, kWatchPause)) S::mf_IdleWatchTime(self) = -1.0f;
        } else if (watched != hero && !CounterPositive()) {
            // Goes straight to 5002, so mf_CombatStart keeps its earlier time; a positive counter
            // holds her in this step instead.
            StartAiming(me, self);
        }
        break;
    case kHitReaction:
        S::mi_BehaviourCode(self) = kWait;
        break;
    default:
        break;
    }

    // Read again because the switch may have moved on. While she aims or has just fired, CombatAim
    // owns the two channels, and the look must not overwrite its weights.
    const int32_t code = S::mi_BehaviourCode(self);
    if (code != kAim && code != kFired && watched && watched != hero) {
        const MATH_tdst_Vector at = Add(VectorOps::PositionOf(watched), S::mv_CombatOffset(self));
        const float angle = std::clamp(HorizontalAngle(VectorOps::SightOf(me), Sub(at, here)), -kMaxLook, kMaxLook);
        WeighChannels(me, angle / kMaxLook);
    }
    if (watched) {
        const float step = std::min(1.0f, kTurnRate * AI_EvalFunc_TIMEGetDt_C());
        MATH_tdst_Vector sight = S::mv_Sight(self);
        sight = Add(sight, Scale(Sub(S::mv_MoveDirection(self), sight), step));
        S::mv_Sight(self) = sight;
        // Runs after the switch, so this direction replaces one that CombatAim set in the same
        // frame; within 1 second of mf_HurtTime, or with a zero sight, her direction is left
        // alone.
        if (AI_EvalFunc_TIMEElapsed_C(S::mf_HurtTime(self), kHitPause) && Length(sight) > 0.0f) {
            const MATH_tdst_Vector along = Unit(sight);
            AI_EvalFunc_OBJSightSet_C(me, &along);
        }
    }
    return AIModel_C_TrackDone;
}
