// The double's initialisation, the short behaviour tracks its hurt handling
// and the behaviour machine run on track 3 (idle, move, end, turn and
// advance, close in, hit reaction, guard), its hurt handler, the hero's
// interactions and the small queries other models make. The hurt handler's
// reactions are behaviours of the machine: 6 interrupted or knocked down
// (counter special), 9 hit, 10 first fatal hit (stunned, kept at 1 hit
// point), 7 second fatal hit (death); it switches to them as the machine
// does, so word 25 holds both readings.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "Morrak_BossLayout.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIdynamics.h"
#include "ai/builtins/AIhierarchy.h"
#include "ai/builtins/AImodifier_builtins.h"
#include "ai/builtins/AImaths.h"
#include "engine/OBJects/OBJmessages.h"
#include "logic/combat/CombatManager.h"
#include "logic/combat/Morrak.h"
#include "logic/combat/MorrakBoss.h"
#include "logic/combat/MorrakCombatManager.h"
#include "logic/objects/VCRManager.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/EnemyUtilities.h"
#include "logic/shared/HurtWord.h"
#include "logic/shared/VectorOps.h"
#include "logic/shared/WellKnown.h"

namespace {

using B = SlotsMorrak_Boss;

// Values of mi_CombatMode. The hurt handler reads two of them: not hittable makes it drop a
// message, and guarding makes it absorb a blow. Idle and moving let the blow through.
constexpr int32_t kExtIdle = 0, kExtMoving = 32, kExtNotHittable = 64, kExtGuarding = 512;
// Results are posted as an id with a code, and the pairs must stay together: 10002 goes with
// 100003 for a finished behaviour. The id 10007 has two codes, one for a missing move point and
// one for a missing goal.
constexpr int32_t kExtDone = 10002, kExtFinished = 100003, kExtOutOfReach = 10004, kExtOutOfReachCode = 100004;
constexpr int32_t kExtAbsorbed = 10005, kExtAbsorbedCode = 100005, kExtNoMove = 10007, kExtNoMoveCode = 100006,
                  kExtNoGoalCode = 100007;
// Behaviour numbers handed to SwitchBehaviour. kExtStunned is also compared with mi_HurtReaction
// to tell a second fatal hit from the first.
constexpr int32_t kExtInterrupted = 6, kExtDeath = 7, kExtHit = 9, kExtStunned = 10;
constexpr int32_t kExtWeaponBlow = 4, kExtKnockDown = 64, kExtLineFree = 0x100;
constexpr float kExtMaxStrain = 2.0f, kExtFront = 0.610865f, kExtSide = 2.356194f, kExtDrain = 2.0f;
// Compared with a squared distance, so 9 stands for 3 m.
constexpr float kExtCloseSq = 9.0f;

// The order of the keys fixes the indices used later: Object(0) is the combat manager and
// Object(1) the rewind manager. The hurt handler refreshes the cache before it reads either.
RefCache<2> g_extRefs(std::array<AIModel_tdst_Key, 2>{
    {{'(', AIModel_C_Key_CombatManager}, {'(', AIModel_C_Key_RewindManager}}});

OBJ_tdst_GameObject *ExtMe() { return AI_gpst_CurrentGameObject; }

// Turns the double towards mv_FacePoint. The facing answer is dropped because the behaviours here
// call this on each run and do not wait for the turn to end.
void ExtTurn(OBJ_tdst_GameObject *me, AI_tdst_Instance *self, float factor) {
    int32_t facing = 0;
    const MATH_tdst_Vector point = B::mv_FacePoint(self);
    fni_RotateTowardsPoint(me, &facing, &point, factor);
}

// Adds to the strain and caps it at 2: with 1.8 stored and a step of 0.5 the result is 2, not 2.3.
// Absorbed blows and real hits both feed the same value.
void ExtAddStrain(AI_tdst_Instance *self, float step) {
    B::mf_HitStrain(self) = std::min(B::mf_HitStrain(self) + step, kExtMaxStrain);
}

// The move target from the navigation guide, else the approach point of the kind; then the results of a missing
// goal or move point when asked.
void ExtTakeMoveTarget(OBJ_tdst_GameObject *me, AI_tdst_Instance *self, int32_t kind) {
    // Writes mv_MoveTarget and posts nothing. The calling behaviours judge the outcome afterwards,
    // one by testing the points for zero and the other by testing the navigation flags.
    MATH_tdst_Vector &target = B::mv_MoveTarget(self);
    OBJ_tdst_GameObject *guide = AIModel_ResolveRef(B::mo_NavGuide(self));
    // Starts at 0 so that a missing guide takes the same branch as a guide whose state is 1 or
    // less.
    int32_t state = 0;
    if (guide) NavGuide_fn_GetState(guide, &state);
    if (state > 1) {
        const MATH_tdst_Vector goal = B::mv_PathGoal(self);
        NavGuide_fn_GetNextPoint(guide, &target, me, &goal);
        // A zero vector means the guide gave no next point, so the approach point replaces it. The
        // target can still be zero afterwards, which TurnAndAdvance checks.
        if (VectorOps::IsZero(target)) Morrak_Boss_fn_GetApproachPoint(me, &target, kind);
    } else {
        Morrak_Boss_fn_GetApproachPoint(me, &target, kind);
    }
}

// Entry of a behaviour: reactions on, the combat mode.
void ExtEnter(OBJ_tdst_GameObject *me, AI_tdst_Instance *self, int32_t mode) {
    fn_SetAlertFlag(me);
    B::mi_CombatMode(self) = mode;
}

} // namespace

int Morrak_Boss_Init() {
    OBJ_tdst_GameObject *me = ExtMe();
    AI_tdst_Instance *self = Self();
    // Hit points are refilled from the initial value, and the messages and result words are
    // cleared, so that no result from an earlier run is left pending.
    B::mi_HitPoints(self) = B::mi_InitialHitPoints(self);
    B::mi_Value307(self) = B::mi_Value333(self);
    AI_EvalFunc_MSGClear_C(&B::mst_SecondMessage(self));
    AI_EvalFunc_MSGClear_C(&B::mst_ResultMessage(self));
    B::mi_Index48(self) = -1;
    B::mi_Counter32(self) = 0;
    B::mf_Reserved1e9(self) = 1.0e9f;
    B::mi_ResultSkip(self) = 0;
    B::mi_ResultPending(self) = 0;
    B::mi_Counter53(self) = 0;
    // Gravity pulls along negative z at 25, and the zero vector wipes the forces.
    const MATH_tdst_Vector gravity{0.0f, 0.0f, -25.0f}, none{}, down{0.0f, 0.0f, -1.0f};
    AI_EvalFunc_DYNHighFlagSet_C(me);
    AI_EvalFunc_DYNFlagsSetMask_C(me, 0x40021004, 0);
    AI_EvalFunc_DYNGravitySet_C(me, &gravity);
    AI_EvalFunc_DYNForcesVec2Set_C(me, &none);
    AI_EvalFunc_DYNSubParamSet_C(me, 1.0f);
    AI_EvalFunc_DYNParamSet_C(me, 0.3f);
    AI_EvalFunc_DYNVectorSet_C(me, &down);
    AI_EvalFunc_COLZoneFlagsSetMask_C(me, 0x800, 0);
    Morrak_Boss_fn_InitEffects(me);
    AI_EvalFunc_AITrackCurClear_C(); // once
    return AIModel_C_TrackDone;
}

// The entry work runs only while the step is 1. Moving to step 2 makes later runs do nothing, so
// the combat mode is written once per entry.
int Morrak_Boss_Track484() {
    AI_tdst_Instance *self = Self();
    if (B::mi_BehaviorStep(self) != 1) return AIModel_C_TrackDone;
    ExtEnter(ExtMe(), self, kExtIdle);
    B::mi_BehaviorStep(self) = 2;
    return AIModel_C_TrackDone;
}

// Same one-time entry as the idle behaviour, but with the moving mode. The displacement itself is
// not done here.
int Morrak_Boss_bhv_Move() {
    AI_tdst_Instance *self = Self();
    if (B::mi_BehaviorStep(self) != 1) return AIModel_C_TrackDone;
    ExtEnter(ExtMe(), self, kExtMoving);
    B::mi_BehaviorStep(self) = 2;
    return AIModel_C_TrackDone;
}

int Morrak_Boss_bhv_End() {
    OBJ_tdst_GameObject *me = ExtMe();
    AI_tdst_Instance *self = Self();
    if (B::mi_BehaviorStep(self) != 1) return AIModel_C_TrackDone;
    ExtEnter(me, self, kExtIdle);
    // The step is left at 1 here, unlike in the other behaviours. Clearing the current track is
    // what ends the work.
    AI_EvalFunc_AITrackCurClear_C();
    AI_EvalFunc_ACTActionSet_C(me, 2);
    return AIModel_C_TrackDone;
}

// After the entry, steps 2 and 3 alternate: one run picks the move target, the next steers to it.
// The double therefore turns on each run but gets a new target only on every second one.
int Morrak_Boss_bhv_TurnAndAdvance() {
    OBJ_tdst_GameObject *me = ExtMe();
    AI_tdst_Instance *self = Self();
    int32_t &step = B::mi_BehaviorStep(self);
    switch (step) {
    case 1:
        ExtEnter(me, self, kExtMoving);
        AI_EvalFunc_ACTActionSet_C(me, 54);
        ExtTurn(me, self, 1.0f);
        // Keeps the sight direction as it was at entry and restarts the turn count, so that
        // turning can be measured from this moment.
        B::mv_SightAtStart(self) = B::mv_Sight(self);
        B::mi_TurnCount(self) = 0;
        B::mf_AdvanceStartTime(self) = AI_EvalFunc_TIMEGet_C();
        // Together with the start time this gives the advance a random length of 2 to 3. Both are
        // only stored here.
        B::mf_AdvanceDelay(self) = AI_EvalFunc_MATHRandFloat_C(2.0f, 3.0f);
        step = 2;
        break;
    case 2: {
        ExtTurn(me, self, 1.0f);
        ExtTakeMoveTarget(me, self, 2);
        const MATH_tdst_Vector target = B::mv_MoveTarget(self), own = B::mv_OwnPosition(self);
        // The missing goal is tested first because it has its own code. Otherwise a zero target,
        // or one equal to the own position, counts as no move. Posting does not stop the cycle:
        // step 3 follows until the behaviour is switched.
        if (VectorOps::IsZero(B::mv_PathGoal(self)))
            Morrak_Boss_fn_PostResult(me, kExtNoMove, kExtNoGoalCode);
        else if (VectorOps::IsZero(target) || AIModel_VecEqual(&target, &own))
            Morrak_Boss_fn_PostResult(me, kExtNoMove, kExtNoMoveCode);
        step = 3;
        break;
    }
    case 3:
        ExtTurn(me, self, 1.0f);
        Morrak_Boss_fn_SteerToTarget(me, 0.5f);
        step = 2;
        break;
    default: break;
    }
    return AIModel_C_TrackDone;
}

// Works like TurnAndAdvance with a faster turn and stronger steering, but ends by distance: it
// reports success once the face point is less than 3 m away.
int Morrak_Boss_bhv_CloseIn() {
    OBJ_tdst_GameObject *me = ExtMe();
    AI_tdst_Instance *self = Self();
    int32_t &step = B::mi_BehaviorStep(self);
    switch (step) {
    case 1:
        ExtEnter(me, self, kExtMoving);
        AI_EvalFunc_ACTActionSet_C(me, 54);
        ExtTurn(me, self, 1.0f);
        B::mv_SightAtStart(self) = B::mv_Sight(self);
        B::mi_TurnCount(self) = 0;
        step = 2;
        break;
    case 2: {
        ExtTurn(me, self, 1.5f);
        float d = 0.0f;
        Enemy_fn_DistanceSquared2D(me, &d, &B::mv_OwnPosition(self), &B::mv_FacePoint(self));
        // A distance of exactly 0 is not taken as close. At 2 m the value is 4 and the behaviour
        // is finished; at 3 m it is 9 and the approach goes on.
        if (d > 0.0f && d < kExtCloseSq) {
            Morrak_Boss_fn_PostResult(me, kExtDone, kExtFinished);
            // The step stays at 2, so while the double is close each run posts the result again
            // and steers only gently, at 0.2 instead of 0.7.
            Morrak_Boss_fn_SteerToTarget(me, 0.2f);
            break;
        }
        ExtTakeMoveTarget(me, self, 1);
        // Bit 0x100 of the navigation flags must be set for the way to count as open. Without it
        // the result is out of reach, though the steering step still follows.
        if (!(B::mi_NavFlags(self) & kExtLineFree)) Morrak_Boss_fn_PostResult(me, kExtOutOfReach, kExtOutOfReachCode);
        step = 3;
        break;
    }
    case 3:
        ExtTurn(me, self, 1.5f);
        Morrak_Boss_fn_SteerToTarget(me, 0.7f);
        step = 2;
        break;
    default: break;
    }
    return AIModel_C_TrackDone;
}

// Plays the action that the hurt handler left in mi_HurtAction, so that word must be written
// before the switch to this behaviour. It then waits for the action to end.
int Morrak_Boss_bhv_HitReaction() {
    OBJ_tdst_GameObject *me = ExtMe();
    AI_tdst_Instance *self = Self();
    int32_t &step = B::mi_BehaviorStep(self);
    if (step == 1) {
        fn_SetAlertFlag(me);
        // A hit ends the guard: the broken mark and modifiers 0 and 1 are reset, and the mode goes
        // to idle so that the next blow is not absorbed.
        B::mi_GuardBroken(self) = 0;
        OBJ_tdst_GameObject *owner = AIModel_ResolveRef(B::mo_ModifierOwner(self));
        AI_EvalFunc_MDFType9Enable_C(owner, 0, 0);
        AI_EvalFunc_MDFType9Enable_C(owner, 1, 0);
        B::mi_CombatMode(self) = kExtIdle;
        if (OBJ_tdst_GameObject *creator = AIModel_ResolveRef(B::mo_Creator(self))) Creator_fn_NotifyHit(creator, me);
        AI_EvalFunc_ACTActionSet_C(me, B::mi_HurtAction(self));
        step = 2;
    } else if (step == 2 && AI_EvalFunc_ACTActionFinished_C(me)) {
        Morrak_Boss_fn_PostResult(me, kExtDone, kExtFinished);
    }
    return AIModel_C_TrackDone;
}

// The guard: while it runs the mode is guarding, which makes the hurt handler turn weapon blows
// into strain instead of damage. It keeps turning to the face point until its action ends.
int Morrak_Boss_Track494() {
    OBJ_tdst_GameObject *me = ExtMe();
    AI_tdst_Instance *self = Self();
    int32_t &step = B::mi_BehaviorStep(self);
    if (step == 1) {
        fn_SetAlertFlag(me);
        if (OBJ_tdst_GameObject *creator = AIModel_ResolveRef(B::mo_Creator(self))) Creator_fn_NotifyGuard(creator);
        B::mi_CombatMode(self) = kExtGuarding;
        // Guard kind 25 plays action 33; any other kind plays 32.
        AI_EvalFunc_ACTActionSet_C(me, B::mi_GuardKind(self) == 25 ? 33 : 32);
        step = 2;
    } else if (step == 2) {
        ExtTurn(me, self, 1.0f);
        if (AI_EvalFunc_ACTActionFinished_C(me)) Morrak_Boss_fn_PostResult(me, kExtDone, kExtFinished);
    }
    return AIModel_C_TrackDone;
}

void Morrak_Boss_fn_GetCombatMode(OBJ_tdst_GameObject *boss, int32_t *out) {
    // The scope is opened before Self() is called, so that Self() gives the boss's instance and
    // not the caller's. The other procedures taking an object follow the same order.
    B::Procedure scope(boss);
    *out = B::mi_CombatMode(Self());
}

void Morrak_Boss_fni_Action_ActionInterraction(OBJ_tdst_GameObject *boss, int32_t *out, int32_t type) {
    B::Procedure scope(boss);
    AI_tdst_Instance *self = Self();
    // Pairs of interaction type and reaction: type 9, for example, stores reaction 3 and answers
    // 1.
    static constexpr std::array<std::pair<int32_t, int32_t>, 4> kReactions{{{1, 5}, {2, 2}, {9, 3}, {7, 4}}};
    *out = 0;
    // Type 6 is accepted without any effect or trace, while unknown types fall through to the
    // trace at the end.
    if (type == 6) return;
    for (const auto &[kind, reaction] : kReactions) {
        if (kind != type) continue;
        B::mi_InteractionReaction(self) = reaction;
        B::mi_Interaction52(self) = 0;
        if (type == 7) {
            // Type 7 answers 0 and leaves a request instead. If it is still set at the next weapon
            // blow, the hurt handler treats that blow as a knock-down.
            B::mi_KnockDownRequested(self) = 1;
            B::mi_BehaviorEntered(self) = 0;
        } else {
            *out = 1;
        }
        return;
    }
    char text[48];
    std::snprintf(text, sizeof text, "Type %d", type);
    AIModel_Trace(text);
    std::snprintf(text, sizeof text, "Actor %08X", AIModel_Ref(boss));
    AIModel_Trace(text);
    AIModel_Trace("Morrak_Boss : library_External_Call : fni_Action_ActionInterraction(...) : Unsupported interraction type");
}

// Answers 0 for ignored, 1 for a hit taken, 2 for absorbed or not a weapon blow, and 4 for a
// knock-down. The tests run in that order of priority: hittable, kind of blow, knock-down, guard,
// damage.
void Morrak_Boss_fn_ProcessHurtMessage(OBJ_tdst_GameObject *boss, int32_t *out, const AI_tdst_Message *message) {
    B::Procedure scope(boss);
    g_extRefs.Refresh();
    AI_tdst_Instance *self = Self();
    *out = 0;
    if (B::mi_CombatMode(self) == kExtNotHittable || B::mi_Hittable(self) == 0) return;
    const Hurt_tdst_Word word = Hurt_WordUnpack(message->i_Int1);
    OBJ_tdst_GameObject *sender = AIModel_ResolveRef(message->st_Sender.ul_Word);
    const MATH_tdst_Vector toAttacker = VectorOps::Sub(VectorOps::PositionOf(sender), B::mv_OwnPosition(self));
    // Anything but a weapon blow interrupts the double without costing hit points, and leaves the
    // hurt action as it was.
    if (word.i_Type != kExtWeaponBlow) {
        Morrak_Boss_fn_SwitchBehaviour(boss, kExtInterrupted);
        *out = 2;
        return;
    }
    const MATH_tdst_Vector up{0.0f, 0.0f, 1.0f};
    const float angle = AI_EvalFunc_MATHVecAngle_C(&B::mv_Sight(self), &toAttacker, &up);
    int32_t &action = B::mi_HurtAction(self);
    // Within 35 degrees of the sight line the direction of the blow picks the action; beyond that
    // the side does. An angle of 1.0 gives 41, -1.0 gives 42 and 3.0, behind the double, gives 40.
    if (angle > -kExtFront && angle < kExtFront)
        action = word.i_Direction == 1 ? 42 : word.i_Direction == 2 ? 41 : 39;
    else if (angle > kExtFront && angle < kExtSide)
        action = 41;
    else if (angle > -kExtSide && angle < -kExtFront)
        action = 42;
    else
        action = 40;
    if (message->i_Int2 == kExtKnockDown) B::mi_KnockDownRequested(self) = 1;
    // Tested before the guard, so a knock-down goes through it. The request is cleared only after
    // the switch, which still finds it set.
    if (B::mi_KnockDownRequested(self)) {
        Morrak_Boss_fn_SwitchBehaviour(boss, kExtInterrupted);
        B::mi_KnockDownRequested(self) = 0;
        *out = 4;
        return;
    }
    // An absorbed blow adds strain and posts a result but takes no hit points and switches no
    // behaviour.
    if (B::mi_CombatMode(self) == kExtGuarding && B::mi_GuardBroken(self) == 0) {
        ExtAddStrain(self, B::mf_GuardStrainStep(self));
        Morrak_Boss_fn_PostResult(boss, kExtAbsorbed, kExtAbsorbedCode);
        *out = 2;
        return;
    }
    *out = 1;
    const float damage = message->f_Float1;
    // A blow that brings the points to exactly 0 is fatal too: 5 points against a damage of 5
    // takes this branch.
    if (float(B::mi_HitPoints(self)) - damage <= 0.0f) {
        if (B::mi_HurtReaction(self) == kExtStunned) {
            // The -1 keeps a manager that gives no answer from passing for state 0, the only state
            // in which the rewind budget is drained.
            int32_t state = -1;
            CombatManager_fn_GetState(g_extRefs.Object(0), &state);
            if (state == 0)
                if (OBJ_tdst_GameObject *rewind = g_extRefs.Object(1)) VCR_Manager_fn_DrainRewindBudget(rewind, kExtDrain);
            Morrak_Boss_fn_SwitchBehaviour(boss, kExtDeath);
        } else {
            // The first fatal hit leaves 1 point and stuns. Death needs another fatal hit while
            // the reaction is still the stunned one.
            B::mi_HitPoints(self) = 1;
            Morrak_Boss_fn_SwitchBehaviour(boss, kExtStunned);
        }
        return;
    }
    // Damage is rounded to a whole number, by default with halves going to the even side: 7.4
    // takes 7 points and 2.5 takes 2.
    B::mi_HitPoints(self) -= int32_t(std::nearbyint(damage));
    Morrak_Boss_fn_SwitchBehaviour(boss, kExtHit);
    B::mi_HitFlag(self) = 1;
    B::mf_LastHitTime(self) = AI_EvalFunc_TIMEGet_C();
    ExtAddStrain(self, B::mf_HitStrainStep(self));
    // Copied after the strain was raised, so the copy includes this hit. An absorbed blow does not
    // update it.
    B::mf_HitStrainCopy(self) = B::mf_HitStrain(self);
}

void Morrak_Boss_fn_RayHit(OBJ_tdst_GameObject *boss, OBJ_tdst_GameObject **out, const MATH_tdst_Vector *origin,
                           const MATH_tdst_Vector *reach) {
    // The reach is an offset from the origin, not a point, so the end of the ray has to be
    // computed first.
    const MATH_tdst_Vector end = VectorOps::Add(*origin, *reach);
    Enemy_fn_RayHitObject(boss, out, origin, &end, 0.0f);
}
