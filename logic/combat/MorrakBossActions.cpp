// The double's action tracks: each a small machine on word 312 (1 its
// start, set before the track is switched to) that plays an action or two,
// turns toward the target, swings the sword and posts its result to the
// double itself. The sword's hit test checks the segment along the sword's
// first axis; the first hero object on it takes one hurt message per swing,
// even a guarded one, which the behaviour machine then answers.
#include <algorithm>
#include <array>
#include <cmath>

#include "Morrak_BossLayout.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIanimation.h"
#include "ai/builtins/AIarrays.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIhierarchy.h"
#include "ai/builtins/AImodifier_builtins.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AImaths.h"
#include "ai/builtins/AIobjmove.h"
#include "engine/OBJects/OBJmessages.h"
#include "logic/combat/Morrak.h"
#include "logic/combat/MorrakBoss.h"
#include "logic/combat/MorrakCombatManager.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/EnemyUtilities.h"
#include "logic/shared/HurtWord.h"
#include "logic/shared/VectorOps.h"

namespace {

using B = SlotsMorrak_Boss;

// These are three quarters of pi, pi and half of pi, in radians. The rate is multiplied by the
// frame time to give a blend factor, and the quarter turn splits the strafe weights into front and
// rear halves.
constexpr float kActTurnRate = 2.356194f, kActSnapAngle = 3.141593f, kActQuarter = 1.570796f;
constexpr float kActProbeHeight = 0.25f, kActProbeReach = 3.0f, kActProbeEvery = 1.0f;
// The behaviour machine looks up id and code as a pair together with the current behaviour. Under
// behaviour 1, 10002 with 100003 ends the attack and 10002 with 100001 leads to 13; a pair its
// table lacks is consumed without a switch.
constexpr int32_t kActDone = 10002, kActFinished = 100003, kActOutOfReach = 100001, kActTooClose = 100009;
// This pair has table rows for behaviours 1 and 6, and both lead to behaviour 4.
constexpr int32_t kActGuarded = 10006, kActGuardedCode = 100005;
constexpr int32_t kActAttacking = 16, kActMoving = 32, kActStrikes = 512, kActStunned = 1, kActGuardMode = 0;
constexpr int32_t kActSpecialAttack = 26, kActForcedAttack = -10;
constexpr uint32_t kActHeroModel = 0xcc000230;
constexpr int32_t kActHurtId = 1, kActSegmentObjects = 5;

// Refresh has to run before Value(0) is read, as the weapon check does on entry.
RefCache<1> g_actRefs(std::array<AIModel_tdst_Key, 1>{{{'*', kActHeroModel}}});

// Track functions take no arguments, so they get their object from the interpreter's global.
OBJ_tdst_GameObject *ActMe() { return AI_gpst_CurrentGameObject; }

// The result is a squared distance, so thresholds compared with it are squares too: 9.0f means 3
// units.
float ActDistanceSq(AI_tdst_Instance *self) {
    float d = 0.0f;
    Enemy_fn_DistanceSquared2D(nullptr, &d, &B::mv_Position(self), &B::mv_TargetPosition(self));
    return d;
}

// Returns the facing flag that the turn writes. The attack track waits for it before choosing an
// action; other callers drop it and call only for the turn.
int32_t ActTurn(OBJ_tdst_GameObject *me, AI_tdst_Instance *self, float factor) {
    int32_t facing = 0;
    const MATH_tdst_Vector target = B::mv_TargetPosition(self);
    fni_RotateTowardsPoint(me, &facing, &target, factor);
    return facing;
}

void ActSwordTrails(AI_tdst_Instance *self, int32_t on) {
    OBJ_tdst_GameObject *sword = AIModel_ResolveRef(B::mo_Sword(self));
    AI_EvalFunc_MDFType9Enable_C(sword, 0, on);
    AI_EvalFunc_MDFType9Enable_C(sword, 1, on);
}

// The value is written together with mf_OrderStart by the attack, guard and strafe tracks. Keep
// the two writes paired, or a new delay would count from an old start.
float ActRandomDelay() { return AI_EvalFunc_MATHRandFloat_C(0.0f, 2.0f); }

bool ActHeroInSpecial(AI_tdst_Instance *self) {
    return B::mi_HeroFightState(self) == 220 || B::mi_HeroFightState(self) == 230;
}

// Picks the action number in order of priority: forced or special case, guard breaker, then by
// squared distance. The caller stores the number in mi_AttackAction, which the weapon check reads
// later.
int32_t ActChooseAttack(AI_tdst_Instance *self) {
    // The forced value is a request left in the same word that receives the answer, so storing the
    // returned 24 also uses the request up.
    if (B::mi_AttackAction(self) == kActForcedAttack || ActHeroInSpecial(self)) return 24;
    // The hero must have guarded for more than 5 time units, and then about one draw in three
    // picks action 26, the one the weapon check lets through a guard. The draw comes last, so no
    // random number is spent unless the first two tests hold.
    if (B::mi_HeroGuarding(self) && AI_EvalFunc_TIMEGet_C() - B::mf_GuardingSince(self) > 5.0f &&
        AI_EvalFunc_MATHRandInt_C(0, 100) < 33)
        return kActSpecialAttack;
    const float d = ActDistanceSq(self);
    if (d < 2.0f) return 21;
    if (d < 4.0f) {
        const MATH_tdst_Vector sight = B::mv_Sight(self);
        const MATH_tdst_Vector away = VectorOps::Sub(B::mv_Position(self), B::mv_TargetPosition(self));
        // The sign of this 2D cross product tells which side of the sight the target is on. With
        // sight (1,0), the double at the origin and the target at (1,1), away is (-1,-1) and the
        // product -1, giving 23; a target at (1,-1) gives +1 and 22.
        return sight.x * away.y - sight.y * away.x > 0.0f ? 22 : 23;
    }
    // From a squared distance of 4 up, the side no longer matters. Below 6 the draw starts at 23,
    // beyond that at 24, so 23 drops out for a distant target.
    return AI_EvalFunc_MATHRandInt_C(d < 6.0f ? 23 : 24, 26);
}

// Phase 2 of riposte and counter special: the sword while it is on, else the turn; the result at the end.
void ActStrikePhase(OBJ_tdst_GameObject *me, AI_tdst_Instance *self) {
    // The double does not turn while the weapon is on, so a swing keeps its direction. A hit
    // clears the word, and turning resumes on the next call.
    if (B::mi_WeaponActive(self)) {
        int32_t hit = 0;
        Morrak_Boss_fn_CheckWeaponHit(me, &hit);
    } else {
        ActTurn(me, self, 1.0f);
    }
    if (AI_EvalFunc_ACTActionFinished_C(me)) Morrak_Boss_fn_PostResult(me, kActDone, kActFinished);
}

// A ray that hits nothing is free. The allowed reference excuses one object, needed when the ray
// ends at the target itself; with 0, whatever the ray hits blocks the way.
bool ActWayFree(OBJ_tdst_GameObject *me, const MATH_tdst_Vector &from, const MATH_tdst_Vector &to, uint32_t allowed) {
    OBJ_tdst_GameObject *hit = nullptr;
    Enemy_fn_RayHitObject(me, &hit, &from, &to, kActProbeHeight);
    return !hit || (allowed && hit == AIModel_ResolveRef(allowed));
}

} // namespace

// Rebuilds the double's one self-message in place and sends it to the double. Post before
// switching behaviour: the second integer records the behaviour at this moment, and the handlers
// of 6, 9 and 10 drop results that carry another one.
void Morrak_Boss_fn_PostResult(OBJ_tdst_GameObject *boss, int32_t id, int32_t code) {
    B::Procedure scope(boss);
    AI_tdst_Message &result = B::mm_SelfMessage(Self());
    AI_EvalFunc_MSGClear_C(&result);
    result.st_Sender.ul_Word = AIModel_Ref(boss);
    result.i_Id = id;
    result.i_Int1 = code;
    result.i_Int2 = B::mi_Behaviour(Self());
    AI_EvalFunc_MSGSend_C(boss, &result);
}

void fni_RotateTowardsPoint(OBJ_tdst_GameObject *boss, int32_t *out, const MATH_tdst_Vector *point, float factor) {
    B::Procedure scope(boss);
    AI_tdst_Instance *self = Self();
    // Position and sight are taken as copies, so the turn works from the values held at entry.
    const MATH_tdst_Vector own = B::mv_Position(self), sight = B::mv_Sight(self);
    Enemy_fn_TurnTowards(boss, out, point, &own, &sight, factor);
}

// Snaps whenever the blended direction lies within pi of the point's: always, but for a point exactly behind.
void Morrak_Boss_fn_SnapTowardsPoint(OBJ_tdst_GameObject *boss, int32_t *out, const MATH_tdst_Vector *point) {
    B::Procedure scope(boss);
    AI_tdst_Instance *self = Self();
    const MATH_tdst_Vector own = B::mv_Position(self);
    const MATH_tdst_Vector v = VectorOps::Flat(VectorOps::Sub(*point, own));
    const float dist = VectorOps::Length(v);
    // Sight is stretched to half the distance, with the distance taken as at least 2, so it keeps
    // a fair share in the blend with the unscaled offset. A point 6 away gives a sight of length
    // 3, a point 1 away a sight of length 1.
    const float r = dist > 2.0f ? dist : 2.0f;
    const MATH_tdst_Vector sight = VectorOps::Scale(VectorOps::Unit(B::mv_Sight(self)), r / 2.0f);
    MATH_tdst_Vector w{};
    AI_EvalFunc_MATHVecBlend_C(&sight, &v, AI_EvalFunc_TIMEGetDt_C() * kActTurnRate, &w);
    if (AI_EvalFunc_MATHVecAngleAbs_C(&w, &v) < kActSnapAngle) {
        Enemy_fn_FacePoint(boss, AIModel_Ref(boss), point, &own);
        *out = 1;
        return;
    }
    AI_EvalFunc_OBJSightSet_C(boss, &w);
    *out = 0;
}

// Moves the stored strafe direction toward the strafe point, then spreads the animation weight
// over channels 1 to 4 by the angle between that direction and the sight.
void Morrak_Boss_fn_BlendStrafe(OBJ_tdst_GameObject *boss, float factor) {
    B::Procedure scope(boss);
    AI_tdst_Instance *self = Self();
    const MATH_tdst_Vector u = VectorOps::Unit(VectorOps::Sub(B::mv_StrafePoint(self), B::mv_Position(self)));
    MATH_tdst_Vector &direction = B::mv_StrafeDirection(self);
    // The blend writes into the same word it starts from, so the old direction is copied first.
    const MATH_tdst_Vector before = direction;
    AI_EvalFunc_MATHVecBlend_C(&before, &u, AI_EvalFunc_TIMEGetDt_C() * 10.0f, &direction);
    const MATH_tdst_Vector up{0.0f, 0.0f, 1.0f}, sight = B::mv_Sight(self);
    const float a = AI_EvalFunc_MATHVecAngle_C(&direction, &sight, &up);
    // A direction shorter than 1, as in the middle of a reversal, lowers the total weight; a
    // longer one is capped, so the total does not exceed factor.
    const float w = factor * std::min(VectorOps::Length(direction), 1.0f);
    const float size = std::fabs(a);
    AI_EvalFunc_ANIPlayerReset_C(boss);
    // Two neighbouring channels share w linearly. With w 0.5, an angle of pi/4 gives channels 1
    // and 4 0.25 each, and 3pi/4 gives 0.25 each to 4 and 2. At pi/2 both branches give the side
    // channel all of w, so the weights do not jump there.
    if (size <= kActQuarter) {
        AI_EvalFunc_ANIChannelWeightSet_C(boss, 1, (1.0f - size / kActQuarter) * w);
        AI_EvalFunc_ANIChannelWeightSet_C(boss, a >= 0.0f ? 4 : 3, size / kActQuarter * w);
    } else {
        AI_EvalFunc_ANIChannelWeightSet_C(boss, a > 0.0f ? 4 : 3, (1.0f - (size - kActQuarter) / kActQuarter) * w);
        AI_EvalFunc_ANIChannelWeightSet_C(boss, 2, (size - kActQuarter) / kActQuarter * w);
    }
    AI_EvalFunc_ANIPlayerFlagSet_C(boss, 1);
}

void Morrak_Boss_fn_BuildHurtMessage(OBJ_tdst_GameObject *boss, AI_tdst_Message *out) {
    B::Procedure scope(boss);
    AI_EvalFunc_MSGClear_C(out);
    out->st_Sender.ul_Word = AIModel_Ref(boss);
    out->i_Id = kActHurtId;
    out->f_Float1 = 10.0f;
    out->af_Vector1[0] = out->af_Vector1[1] = out->af_Vector1[2] = 1.0f;
    // Part of the hurt word comes from the double's action state at this moment, so the message
    // has to be built while the striking action is still the current one.
    const int32_t flags = AI_EvalFunc_ACTItemFlagsGet_C(boss), next = AI_EvalFunc_ACTNextItemGet_C(boss);
    Hurt_tdst_Word word;
    word.i_Type = 4;
    word.i_SubCode = 1;
    // The arguments read as start bit and width, and the fields lie end to end: bits 4 to 6, 7 to
    // 9 and 10 to 11 of next. A next of 0x4B0 gives strength 3, i_ParamD 1 and block type 1.
    word.i_Strength = AI_BitFieldGet(next, 4, 3);
    word.i_Direction = AI_BitFieldGet(flags, 3, 3);
    word.i_ParamB = AI_BitFieldGet(flags, 1, 2);
    word.i_ParamD = AI_BitFieldGet(next, 7, 3);
    word.i_BlockType = AI_BitFieldGet(next, 10, 2);
    out->i_Int1 = Hurt_WordPack(word);
}

// Writes 1 only for a hit that counts as unguarded. A guarded hit gives 0, like a miss, but still
// posts its result and sends the hurt message.
void Morrak_Boss_fn_CheckWeaponHit(OBJ_tdst_GameObject *boss, int32_t *out) {
    B::Procedure scope(boss);
    g_actRefs.Refresh();
    AI_tdst_Instance *self = Self();
    *out = 0;
    OBJ_tdst_GameObject *sword = AIModel_ResolveRef(B::mo_Sword(self));
    if (!sword) return;
    MATH_tdst_Vector axis{}, back{}, ahead{};
    AI_EvalFunc_OBJAxisGetA_C(sword, &axis);
    // The segment's ends are the axis and its negation passed through the same conversion, so it
    // reaches both ways from the sword.
    const MATH_tdst_Vector behind = VectorOps::Negated(axis);
    AI_EvalFunc_MATHVecToLocal_C(sword, &behind, &back);
    AI_EvalFunc_MATHVecToLocal_C(sword, &axis, &ahead);
    AIModel_LocalArray found(kActSegmentObjects);
    // Without storage for the results the check ends as a miss, since the output is already 0.
    if (!found.Elements()) return;
    const int32_t count = AI_EvalFunc_COLObjectsOnSegment_C(sword, found.Elements(), kActSegmentObjects,
                                                            kActSegmentObjects, &back, &ahead, 2, -1, 0, 1);
    const auto *heroModel = Mem_WordTo<AI_tdst_Model>(g_actRefs.Value(0));
    for (int32_t i = 0; i < count; ++i) {
        OBJ_tdst_GameObject *object = AIModel_ResolveRef(found.Elements()[i]);
        // The weapon word is tested again for each object because a hit earlier in this loop may
        // have cleared it.
        if (!object || !heroModel || !AI_EvalFunc_AIModelIs_C(object, heroModel) || !B::mi_WeaponActive(self))
            continue;
        *out = 1;
        // Action 26 ignores the guard: it posts no guarded result and leaves the output at 1.
        if (B::mi_HeroGuarding(self) && B::mi_AttackAction(self) != kActSpecialAttack) {
            Morrak_Boss_fn_PostResult(boss, kActGuarded, kActGuardedCode);
            *out = 0;
        }
        // The spawner is told of guarded strikes as well, because the output is not looked at
        // here.
        if (OBJ_tdst_GameObject *spawner = AIModel_ResolveRef(B::mo_Spawner(self))) Morrak_fn_OnDoubleStrike(spawner);
        AI_tdst_Message hurt;
        Morrak_Boss_fn_BuildHurtMessage(boss, &hurt);
        AI_EvalFunc_MSGSend_C(object, &hurt);
        // This limits a swing to one message: later objects in the loop fail the test above, and
        // the tracks stop calling the check until the word is set again.
        B::mi_WeaponActive(self) = 0;
    }
}

// Casts rays around the double and stores one bit per free direction. In the open, a nonzero
// displacement gives 0x5300 and a zero one 0xF00.
void Morrak_Boss_fn_ProbeSurroundings(OBJ_tdst_GameObject *boss, int32_t *out) {
    B::Procedure scope(boss);
    AI_tdst_Instance *self = Self();
    const MATH_tdst_Vector m = B::mv_Position(self), t = B::mv_TargetPosition(self), d = B::mv_Displacement(self);
    int32_t bits = 0;
    // The target is allowed as a hit here, or it would block the way to itself.
    if (ActWayFree(boss, m, t, B::mo_Target(self))) bits |= 0x100;
    const MATH_tdst_Vector back = VectorOps::Scale(VectorOps::Unit(VectorOps::Sub(m, t)), kActProbeReach);
    if (ActWayFree(boss, m, VectorOps::Add(m, back), 0)) bits |= 0x200;
    // The displacement decides which pair is probed: 0x1000 along it and 0x4000 against it, or
    // else 0x400 and 0x800 to the two sides. The pairs are never set together, so a clear bit may
    // mean not probed rather than blocked.
    if (!VectorOps::IsZero(d)) {
        const MATH_tdst_Vector along = VectorOps::Scale(VectorOps::Unit(d), kActProbeReach);
        if (ActWayFree(boss, m, VectorOps::Add(m, along), 0)) bits |= 0x1000;
        if (ActWayFree(boss, m, VectorOps::Sub(m, along), 0)) bits |= 0x4000;
    } else {
        const MATH_tdst_Vector side{kActProbeReach, 0.0f, 0.0f};
        MATH_tdst_Vector s{};
        AI_EvalFunc_MATHVecTransform_C(boss, &side, &s);
        if (ActWayFree(boss, m, VectorOps::Add(m, s), 0)) bits |= 0x400;
        if (ActWayFree(boss, m, VectorOps::Sub(m, s), 0)) bits |= 0x800;
    }
    B::mi_ProbeBits(self) = bits;
    *out = bits;
}

// Leaves a zero vector when no move is wanted or the way is blocked, and callers must test for it.
// Kinds other than 1, 2 and 4 give zero as well.
void Morrak_Boss_fn_GetStrafePoint(OBJ_tdst_GameObject *boss, MATH_tdst_Vector *out, int32_t kind) {
    B::Procedure scope(boss);
    AI_tdst_Instance *self = Self();
    // The rays are cast again only when the stored bits are older than kActProbeEvery; calls in
    // between reuse them, even if the double has moved.
    if (AI_EvalFunc_TIMEGet_C() - B::mf_ProbeTime(self) > kActProbeEvery) {
        int32_t bits = 0;
        Morrak_Boss_fn_ProbeSurroundings(boss, &bits);
        B::mf_ProbeTime(self) = AI_EvalFunc_TIMEGet_C();
    }
    const MATH_tdst_Vector t = B::mv_TargetPosition(self), m = B::mv_Position(self), d = B::mv_Displacement(self);
    const int32_t bits = B::mi_ProbeBits(self);
    const float dSq = ActDistanceSq(self);
    // Gives the point at the chosen length from the target on the line toward the double. With the
    // target at the origin, the double at (5,0) and length 3, it is (3,0).
    const auto fromTarget = [&](float length) {
        return VectorOps::Add(t, VectorOps::Scale(VectorOps::Unit(VectorOps::Sub(m, t)), length));
    };
    *out = {};
    switch (kind) {
    case 1: *out = VectorOps::IsZero(d) ? t : VectorOps::Add(t, VectorOps::Scale(VectorOps::Unit(d), 9.0f)); break;
    case 2:
        // Kind 2 holds a band of 3 to 4 units, 9 to 16 squared, and aims for its middle at 3.5.
        // Inside the band it moves on along the displacement if bit 0x1000 says that way is free.
        if (dSq < 9.0f) {
            if (bits & 0x200) *out = fromTarget(3.5f);
        } else if (dSq > 16.0f) {
            *out = fromTarget(3.5f);
        } else if ((bits & 0x1000) && !VectorOps::IsZero(d)) {
            *out = VectorOps::Add(m, VectorOps::Scale(VectorOps::Unit(d), 3.0f));
        }
        break;
    case 4:
        // Kind 4 aims at the far edge of the band when too near and at the near edge when too far.
        // Inside the band the point stays zero, which the strafe track takes as arrived.
        if (dSq < 9.0f) {
            if (bits & 0x200) *out = fromTarget(4.0f);
        } else if (dSq > 16.0f) {
            *out = fromTarget(3.0f);
        }
        break;
    default: break;
    }
}

int Morrak_Boss_AttackCloseTrack() {
    OBJ_tdst_GameObject *me = ActMe();
    AI_tdst_Instance *self = Self();
    // A reference to the instance's word, so assigning to it is what moves the machine on for the
    // next call.
    int32_t &phase = B::mi_ActionPhase(self);
    switch (phase) {
    case 1:
        fn_SetAlertFlag(me);
        if (OBJ_tdst_GameObject *spawner = AIModel_ResolveRef(B::mo_Spawner(self))) Morrak_fn_OnDoubleAttack(spawner);
        B::mi_Activity(self) = kActAttacking;
        phase = 2;
        break;
    case 2:
        // Posting does not change the phase, so the track goes on turning, and may even choose its
        // attack, until the behaviour machine reads the result and switches to 13. The limit
        // equals the range within which behaviour 16 accepts an attack order.
        if (ActDistanceSq(self) > 14.0f && !VectorOps::IsZero(B::mv_Displacement(self)))
            Morrak_Boss_fn_PostResult(me, kActDone, kActOutOfReach);
        if (ActTurn(me, self, 10.0f)) {
            // The choice is made once, when the turn reports facing, from the distance and side at
            // that moment; it is not made again if the target moves during the swing.
            B::mi_AttackAction(self) = ActChooseAttack(self);
            phase = 3;
        }
        break;
    case 3:
        ActTurn(me, self, 5.0f);
        AI_EvalFunc_ACTActionSet_C(me, B::mi_AttackAction(self));
        phase = 4;
        break;
    case 4: {
        if (B::mi_WeaponActive(self)) {
            int32_t hit = 0;
            Morrak_Boss_fn_CheckWeaponHit(me, &hit);
            const int32_t a = B::mi_AttackAction(self);
            // About half of the unguarded hits with 22 or 23 go straight into 25 or 24.
            // mi_AttackAction keeps the first number, so a further hit in the follow-up can chain
            // again. Setting the action before the finished test below keeps phase 4 running for
            // the new one.
            if (hit && AI_EvalFunc_MATHRandInt_C(0, 100) < 50 && (a == 22 || a == 23))
                AI_EvalFunc_ACTActionSet_C(me, AI_EvalFunc_MATHRandInt_C(0, 100) < 40 ? 25 : 24);
        } else {
            ActTurn(me, self, 1.0f);
        }
        // The order delay starts when the last action has ended, and the result follows one call
        // later in phase 5.
        if (AI_EvalFunc_ACTActionFinished_C(me)) {
            B::mf_OrderStart(self) = AI_EvalFunc_TIMEGet_C();
            B::mf_OrderDelay(self) = ActRandomDelay();
            phase = 5;
        }
        break;
    }
    case 5: Morrak_Boss_fn_PostResult(me, kActDone, kActFinished); break;
    default: break;
    }
    return AIModel_C_TrackDone;
}

int Morrak_Boss_RecoilTrack() {
    OBJ_tdst_GameObject *me = ActMe();
    AI_tdst_Instance *self = Self();
    int32_t &phase = B::mi_ActionPhase(self);
    switch (phase) {
    case 1:
        fn_SetAlertFlag(me);
        // The reaction check turns this word on again itself once its cool-down has elapsed.
        B::mi_ReactionsOn(self) = 0;
        // A counter can be cut short by behaviour 3 before it reaches its own switch-off, so the
        // trails are also turned off here.
        ActSwordTrails(self, 0);
        B::mi_Activity(self) = kActStrikes;
        phase = 2;
        break;
    // Lets one call pass before the finished test. This track sets no action of its own and waits
    // on the one already playing.
    case 2: phase = 3; break;
    case 3:
        ActTurn(me, self, 1.0f);
        if (AI_EvalFunc_ACTActionFinished_C(me)) Morrak_Boss_fn_PostResult(me, kActDone, kActFinished);
        break;
    default: break;
    }
    return AIModel_C_TrackDone;
}

int Morrak_Boss_RiposteTrack() {
    OBJ_tdst_GameObject *me = ActMe();
    AI_tdst_Instance *self = Self();
    int32_t &phase = B::mi_ActionPhase(self);
    if (phase == 1) {
        fn_SetAlertFlag(me);
        if (OBJ_tdst_GameObject *spawner = AIModel_ResolveRef(B::mo_Spawner(self))) Morrak_fn_OnDoubleCounter(spawner);
        B::mi_Activity(self) = kActStrikes;
        AI_EvalFunc_ACTActionSet_C(me, 30);
        phase = 2;
    } else if (phase == 2) {
        // The end posted from here makes the behaviour machine clear mi_Answered and go on to 12
        // or 13.
        ActStrikePhase(me, self);
    }
    return AIModel_C_TrackDone;
}

int Morrak_Boss_CounterSpecialTrack() {
    OBJ_tdst_GameObject *me = ActMe();
    AI_tdst_Instance *self = Self();
    int32_t &phase = B::mi_ActionPhase(self);
    if (phase == 1) {
        fn_SetAlertFlag(me);
        B::mi_Activity(self) = kActStrikes;
        AI_EvalFunc_ACTActionSet_C(me, 29);
        // The weapon check compares this word with 26. Writing 29 replaces a 26 left by an earlier
        // attack, so a guarded hit is posted as guarded and leads from behaviour 6 to 4.
        B::mi_AttackAction(self) = 29;
        ActTurn(me, self, 5.0f);
        phase = 2;
    } else if (phase == 2) {
        ActStrikePhase(me, self);
    }
    return AIModel_C_TrackDone;
}

int Morrak_Boss_CounterTrack() {
    OBJ_tdst_GameObject *me = ActMe();
    AI_tdst_Instance *self = Self();
    int32_t &phase = B::mi_ActionPhase(self);
    if (phase == 1) {
        fn_SetAlertFlag(me);
        if (OBJ_tdst_GameObject *spawner = AIModel_ResolveRef(B::mo_Spawner(self))) Morrak_fn_OnDoubleCounter(spawner);
        AI_EvalFunc_ACTActionSet_C(me, 35);
        ActSwordTrails(self, 1);
        B::mi_Activity(self) = kActStrikes;
        ActTurn(me, self, 2.0f);
        phase = 2;
    } else if (phase == 2) {
        // This track makes no weapon check, so the counter deals no hurt message from here; it
        // only turns and waits for the action to end.
        ActTurn(me, self, 1.0f);
        if (AI_EvalFunc_ACTActionFinished_C(me)) {
            ActSwordTrails(self, 0);
            Morrak_Boss_fn_PostResult(me, kActDone, kActFinished);
        }
    }
    return AIModel_C_TrackDone;
}

int Morrak_Boss_StunnedTrack() {
    OBJ_tdst_GameObject *me = ActMe();
    AI_tdst_Instance *self = Self();
    int32_t &phase = B::mi_ActionPhase(self);
    switch (phase) {
    case 1:
        fn_SetAlertFlag(me);
        ActSwordTrails(self, 0);
        B::mi_Activity(self) = kActStunned;
        AI_EvalFunc_ACTActionSet_C(me, 88);
        phase = 2;
        break;
    case 2:
        // The wait is timed from the end of action 88, not from the start of the stun.
        if (!AI_EvalFunc_ACTActionFinished_C(me)) break;
        AI_EvalFunc_ACTActionSet_C(me, 43);
        B::mf_WaitStart(self) = AI_EvalFunc_TIMEGet_C();
        B::mf_WaitDuration(self) = 3.0f;
        phase = 3;
        break;
    case 3:
        // Both conditions must hold, so whichever is longer, action 43 or the 3 time units, sets
        // the length. With a start of 100, nothing is posted up to and including 103.
        if (AI_EvalFunc_ACTActionFinished_C(me) &&
            AI_EvalFunc_TIMEGet_C() > B::mf_WaitStart(self) + B::mf_WaitDuration(self))
            Morrak_Boss_fn_PostResult(me, kActDone, kActFinished);
        break;
    default: break;
    }
    return AIModel_C_TrackDone;
}

int Morrak_Boss_GuardTrack() {
    OBJ_tdst_GameObject *me = ActMe();
    AI_tdst_Instance *self = Self();
    int32_t &phase = B::mi_ActionPhase(self);
    if (phase == 1) {
        fn_SetAlertFlag(me);
        AI_EvalFunc_ACTActionSet_C(me, 3);
        B::mi_Activity(self) = kActGuardMode;
        B::mf_OrderStart(self) = AI_EvalFunc_TIMEGet_C();
        B::mf_OrderDelay(self) = ActRandomDelay();
        phase = 2;
    } else if (phase == 2) {
        ActTurn(me, self, 1.0f);
        const float d = ActDistanceSq(self);
        const int32_t attack = B::mi_HeroAttackPhase(self);
        // Hero attack phases 2 and 3 are those the reaction check answers with behaviour 11, so a
        // close target does not break the guard during them. Otherwise too close leads to 14 and
        // out of reach to 13; between the limits the guard has no end of its own.
        if (d < 2.0f && attack != 2 && attack != 3)
            Morrak_Boss_fn_PostResult(me, kActDone, kActTooClose);
        else if (d > 15.0f)
            Morrak_Boss_fn_PostResult(me, kActDone, kActOutOfReach);
    }
    return AIModel_C_TrackDone;
}

int Morrak_Boss_StrafeTrack() {
    OBJ_tdst_GameObject *me = ActMe();
    AI_tdst_Instance *self = Self();
    int32_t &phase = B::mi_ActionPhase(self);
    switch (phase) {
    case 1: {
        fn_SetAlertFlag(me);
        B::mi_Activity(self) = kActMoving;
        AI_EvalFunc_ACTActionSet_C(me, 54);
        int32_t snapped = 0;
        const MATH_tdst_Vector target = B::mv_TargetPosition(self);
        Morrak_Boss_fn_SnapTowardsPoint(me, &snapped, &target);
        // Starting from the sight gives the first blends a direction to swing away from.
        B::mv_StrafeDirection(self) = B::mv_Sight(self);
        // A zero time makes the stored probe bits count as old, so a new strafe does not rely on
        // rays from an earlier one once the clock is past the probe interval.
        B::mf_ProbeTime(self) = 0.0f;
        B::mf_OrderStart(self) = AI_EvalFunc_TIMEGet_C();
        B::mf_OrderDelay(self) = ActRandomDelay();
        phase = 2;
        break;
    }
    case 2: {
        ActTurn(me, self, 5.0f);
        MATH_tdst_Vector &point = B::mv_StrafePoint(self);
        OBJ_tdst_GameObject *manager = AIModel_ResolveRef(B::mo_Manager(self));
        int32_t drones = 0;
        if (manager) Morrak_Combat_Manager_fn_GetDroneCount(manager, &drones);
        if (drones > 1) {
            // The point is both input and output of the call, so the old value is passed as a
            // copy.
            const MATH_tdst_Vector previous = point;
            Morrak_Combat_Manager_fn_GetDronePoint(manager, &point, me, &previous);
            // A zero point from the manager means it has none to give, and the double falls back
            // to its own choice.
            if (VectorOps::IsZero(point)) Morrak_Boss_fn_GetStrafePoint(me, &point, 4);
        } else {
            Morrak_Boss_fn_GetStrafePoint(me, &point, 4);
        }
        float d = 0.0f;
        Enemy_fn_DistanceSquared2D(me, &d, &point, &B::mv_Position(self));
        // No point, or one less than 1 unit away, ends the strafe, and the behaviour machine goes
        // on to 11. The phase still moves on, so the blend runs until the switch.
        if (VectorOps::IsZero(point) || d < 1.0f) Morrak_Boss_fn_PostResult(me, kActDone, kActFinished);
        phase = 3;
        break;
    }
    case 3:
        ActTurn(me, self, 5.0f);
        Morrak_Boss_fn_BlendStrafe(me, 0.5f);
        // Phases 2 and 3 alternate, so the point is chosen on one call and the weights are set on
        // the next, while the turn runs on both.
        phase = 2;
        break;
    default: break;
    }
    return AIModel_C_TrackDone;
}

int Morrak_Boss_ComboTrack() {
    // Phase 2 waits on 27 and then sets entry 2, which is 44; phase 3 waits on that and sets entry
    // 3, which is 2; phase 4 waits on that and posts. Entry 0 only keeps the index in step with
    // the phase.
    static constexpr int32_t kNext[] = {0, 27, 44, 2}; // the action each phase waits on, then the next
    OBJ_tdst_GameObject *me = ActMe();
    AI_tdst_Instance *self = Self();
    int32_t &phase = B::mi_ActionPhase(self);
    if (phase == 1) {
        fn_SetAlertFlag(me);
        B::mi_Activity(self) = kActStrikes;
        AI_EvalFunc_ACTActionSet_C(me, kNext[1]);
        phase = 2;
        return AIModel_C_TrackDone;
    }
    // Keeps the phase within the range the table index below relies on.
    if (phase < 2 || phase > 4) return AIModel_C_TrackDone;
    ActTurn(me, self, 0.75f);
    if (!AI_EvalFunc_ACTActionFinished_C(me)) return AIModel_C_TrackDone;
    // Has to come before the lookup, since the table has no entry 4.
    if (phase == 4) {
        Morrak_Boss_fn_PostResult(me, kActDone, kActFinished);
        return AIModel_C_TrackDone;
    }
    AI_EvalFunc_ACTActionSet_C(me, kNext[phase]);
    ++phase;
    return AIModel_C_TrackDone;
}
