// The soldier's frame update track, its placement store, its contacts and
// its fall out of the world; see VellManFrame.h.
#include "logic/combat/VellManAppear.h"
#include "logic/combat/VellManFrame.h"

#include <array>
#include <cmath>
#include <iterator>

#include "VellManLayout.h"
#include "ai/AIcompiled.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIdynamics.h"
#include "ai/builtins/AIgrid.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AIobjflags.h"
#include "ai/builtins/AIobjmove.h"
#include "base/memory/address32.h"
#include "logic/combat/ActorModel.h"
#include "logic/combat/CombatManager.h"
#include "logic/combat/CombatMgrWords.h"
#include "logic/combat/Enemy.h"
#include "logic/combat/EnemyBehaviour.h"
#include "logic/combat/VellMan.h"
#include "logic/combat/VellManDamage.h"
#include "logic/combat/VellManDefence.h"
#include "logic/combat/VellManPath.h"
#include "logic/combat/VellManPlacement.h"
#include "logic/combat/VellManSlice.h"
#include "logic/combat/VellManSupport.h"
#include "logic/combat/VellManTime.h"
#include "logic/combat/VellManVisuals.h"
#include "logic/objects/VCRManager.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/Global.h"
#include "logic/shared/CombatActor.h"
#include "logic/shared/CombatDecisions.h"
#include "logic/shared/CombatOrders.h"
#include "logic/shared/VectorOps.h"
#include "logic/shared/WellKnown.h"

namespace {

using S = SlotsVellMan;
using V = MATH_tdst_Vector;

constexpr int32_t kOwnMark = 32, kStillClassA = 8192, kStillClassB = 4096, kAllyFlags = 0x800000;
constexpr float kStillFor = 20.0f, kUngroundedFor = 10.0f;
constexpr int32_t kGroundReports = 64, kContactReports = 128, kLevelEvent = 2, kTargetRemoved = 557;
// Contact sorting works on these bits: an object with neither bit of 0x3 is taken as a wall, and
// bit 0x2 marks a comrade. kCalmBehaviour is compared with the whole behaviour value, not tested
// as a flag.
constexpr int32_t kActorBits = 0x3, kAllyBit = 0x2, kCalmBehaviour = 8192;
// The shoves: along 2.5 sights plus the way off the contact, by the kind of actor met.
constexpr float kShoveSight = 2.5f, kBodyShove = 0.2f, kBodyShoveTime = 15.0f, kAllyShove = 0.2f,
                kAllyShoveTime = 10.0f, kOtherShove = 0.15f, kOtherShoveTime = 1.0f;
// Cosines of the angle between two sights: -0.422618 is 115 degrees and 0.707107 is 45 degrees.
// They read as angles only while both sights are unit vectors.
constexpr float kBehindDot = -0.422618f, kAheadDot = 0.707107f;
constexpr int32_t kSkipLayoutItemFlag = 4;
// Falling out of the world.
constexpr float kFallDrain = 0.3f;
constexpr int32_t kDeath = 87, kDissolvingDeath = 95;

// The enumerators index the key table below, so both must keep the same order, with kFrameKeys
// last as the size.
enum { kFrameKeyCombat, kKeyRewind, kKeyBody, kFrameKeys };
RefCache<kFrameKeys> g_frameRefs(std::array<AIModel_tdst_Key, kFrameKeys>{{{'(', AIModel_C_Key_CombatManager},
                                                            {'(', AIModel_C_Key_RewindManager},
                                                            {'*', 0x0800146e}}});

OBJ_tdst_GameObject *FrameSoldier() { return AI_gpst_CurrentGameObject; }

V FrameSub(const V &a, const V &b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V FrameSightOf(OBJ_tdst_GameObject *object) {
    V s{};
    AI_EvalFunc_OBJSightGet_C(object, &s);
    return s;
}

bool Alive(AI_tdst_Instance *self) { return S::mi_Busy(self) == 0; }

// The body key resolves to a model rather than to an object, so the test asks whether the object
// runs that model. Without a resolved model nothing counts as a body.
bool IsBody(OBJ_tdst_GameObject *object) {
    const auto *model = Mem_WordTo<AI_tdst_Model>(g_frameRefs.Value(kKeyBody));
    return model && AI_EvalFunc_AIModelIs_C(object, model);
}

// Step 3: a soldier that stood still for 20 s in no special state gives up its layout point, its forced move
// and its destination.
void CheckStillness(OBJ_tdst_GameObject *soldier, AI_tdst_Instance *self) {
    const float now = AI_EvalFunc_TIMEGet_C();
    // The track refreshes the last free position from the stored one just before StorePlacement
    // overwrites the latter, so on a free cell this compares this frame's place with the previous
    // frame's. While the cell reads kOwnMark the copy stays old, and a soldier away from that
    // older spot counts as moved.
    const bool moved = !AIModel_VecEqual(&S::mv_Position(self), &S::mv_LastFreePosition(self));
    const int32_t stance = S::mi_Stance(self);
    // Any of these conditions restarts the clock. A special state does not: it only holds back the
    // reset below, so a soldier that stood through 25 s of it gives up its point on the first
    // frame after the state ends.
    if (moved || stance == kStillClassA || stance == kStillClassB || !Alive(self) || Global::fn_IsPaused()) {
        S::mf_PositionTime(self) = now;
    } else if (S::mi_SpecialState(self) == 0 && now - S::mf_PositionTime(self) > kStillFor) {
        S::mi_PathIndex(self) = -1;
        S::mi_Strafing(self) = 0;
        // Restarting the clock spaces the resets; without it a soldier that stays put would drop
        // its destination again every frame after the first 20 s.
        S::mf_PositionTime(self) = now;
        VellMan_fn_ClearDestination(soldier);
    }
}

// Step 4: the combat library's per-frame procedures in their order.
void RunLibrarySteps(OBJ_tdst_GameObject *soldier) {
    VellMan_fn_UpdateSituationFlags(soldier);
    Enemy_fn_RunAttackTimer(soldier);
    AI_EvalFunc_DYNFlagsSetMask_C(soldier, kAllyFlags, 0);
    Enemy_fn_UpdateProximityStun(soldier);
    Enemy_fn_UpdateTimeFactor(soldier);
    Enemy_fn_UpdatePelvisEffect(soldier);
    Enemy_fn_UpdateFlash(soldier);
    Enemy_fn_UpdateEffectObjects(soldier);
    Enemy_fn_UpdateFlashEffect(soldier);
    Enemy_fn_UpdateWeaponGlow(soldier);
    Enemy_fn_UpdatePush(soldier);
    Enemy_fn_UpdateWounds(soldier);
    CombatActor::VellEnemy_fn_UpdateAnimRate(soldier);
}

void Shove(OBJ_tdst_GameObject *soldier, AI_tdst_Instance *self, const V &normal, float strength, float time) {
    const V sight = S::mv_Facing(self);
    V off = FrameSub(S::mv_Position(self), normal);
    Vec3_NormalizeIfNotNull(&off);
    V direction{};
    Vec3_AddScaled(&direction, &off, &sight, kShoveSight);
    // The direction goes over without being normalised; strength and time alone differ between the
    // kinds of actor met.
    Enemy_fn_StartPush(soldier, &direction, strength, time);
}

// A comrade met: a shove when it comes from behind against the sight or lies
// ahead facing the same way, else only the time of the bump from behind.
void MeetAlly(OBJ_tdst_GameObject *soldier, AI_tdst_Instance *self, OBJ_tdst_GameObject *other, const V &normal) {
    const V sight = S::mv_Facing(self), itsSight = FrameSightOf(other);
    // The vector runs from the comrade to the soldier, so a negative d1 puts the comrade in front.
    // With the soldier at the origin looking along (1, 0, 0) and the comrade at (1, 0, 0), d1 is
    // -1: if it looks back along (-1, 0, 0), d2 is -1 and the soldier is shoved; if it looks along
    // (0, 1, 0), d2 is 0 and only the bump time is kept. With the comrade at (-1, 0, 0), d1 is 1
    // and only a sight within 45 degrees of the soldier's gives a shove.
    const V apart = FrameSub(S::mv_Position(self), VectorOps::PositionOf(other));
    const float d1 = Vec3_Dot(&apart, &sight), d2 = Vec3_Dot(&itsSight, &sight);
    if (d1 < 0.0f && d2 < kBehindDot)
        Shove(soldier, self, normal, kAllyShove, kAllyShoveTime);
    else if (d1 < 0.0f)
        S::mf_BumpTime(self) = AI_EvalFunc_TIMEGet_C();
    else if (d2 > kAheadDot)
        Shove(soldier, self, normal, kAllyShove, kAllyShoveTime);
}

// Step 5.4: what the contact report met: a wall, the target, a body, a comrade or another actor.
void TakeContact(OBJ_tdst_GameObject *soldier, AI_tdst_Instance *self) {
    if (S::mi_Strafing(self) || !AI_EvalFunc_COLReportExists_C(soldier, kContactReports)) return;
    OBJ_tdst_GameObject *other = AI_EvalFunc_COLReportOtherGet_C(soldier, kContactReports);
    if (!other) return;
    V normal{}, contact{};
    AI_EvalFunc_COLReportFacingNormalGet_C(soldier, kContactReports, &normal);
    AI_EvalFunc_COLReportContactGet_C(soldier, kContactReports, &contact);
    const int32_t bits = AI_EvalFunc_OBJUserBitsGet_C(other);
    // A wall only leaves its time, normal and point behind; there is no shove from it.
    if (!(bits & kActorBits)) {
        S::mf_WallContactTime(self) = AI_EvalFunc_TIMEGet_C();
        S::mv_ContactNormal(self) = normal;
        S::mv_ContactPoint(self) = contact;
        return;
    }
    // Meeting an actor wipes the wall's normal and point, but the wall contact time stays, so that
    // time alone does not prove that the two vectors are still filled.
    S::mv_ContactNormal(self) = S::mv_ContactPoint(self) = {};
    S::mi_Strafing(self) = 0;
    if (other == AIModel_ResolveRef(S::mo_Target(self))) {
        S::mi_TargetBumped(self) = 1;
        return;
    }
    if (IsBody(other)) {
        // The time is taken only when the body differs from the last one, so leaning on the same
        // body keeps the time of the first bump while the point and normal below follow every
        // contact.
        if (other != AIModel_ResolveRef(S::mo_BumpedBody(self))) {
            S::mo_BumpedBody(self) = AIModel_Ref(other);
            S::mf_BodyBumpTime(self) = AI_EvalFunc_TIMEGet_C();
        }
        S::mv_BumpPoint(self) = contact;
        S::mv_BumpNormal(self) = normal;
        Shove(soldier, self, normal, kBodyShove, kBodyShoveTime);
        return;
    }
    // Stays 0 when there is no combat manager to ask, and 0 is not the calm value, so a comrade is
    // then handled by MeetAlly. A calm comrade gets the short shove used for other actors.
    int32_t behaviour = 0;
    OBJ_tdst_GameObject *combat = g_frameRefs.Object(kFrameKeyCombat);
    if ((bits & kAllyBit) && combat) ActorModel_fn_Dispatch(combat, &behaviour, AIModel_Ref(other));
    if ((bits & kAllyBit) && behaviour != kCalmBehaviour)
        MeetAlly(soldier, self, other, normal);
    else
        Shove(soldier, self, normal, kOtherShove, kOtherShoveTime);
}

// Step 5.5: the target's vectors, the strafe, the histories, the distances and the layout point.
void FollowTarget(OBJ_tdst_GameObject *soldier, AI_tdst_Instance *self, OBJ_tdst_GameObject *target, bool force) {
    // Runs first because the steps below read the vectors to the target, both for the history and
    // for the facing test.
    VellEnemy_fn_UpdateTargetVectors(soldier, target);
    CombatActor::VellEnemy_fn_UpdateStrafe(soldier);
    // A forced update adds a sample outside the usual rhythm, so the entries of the history are
    // not always eleven frames apart.
    if (force || AI_EvalFunc_AIEvery11Frames_C(soldier)) {
        V speed{};
        AI_EvalFunc_DYNSpeedGet_C(target, &speed);
        CombatActor::VellEnemy_fn_PushSpeedHistory(soldier, &speed);
    }
    const V at = VectorOps::PositionOf(target), own = S::mv_Position(self);
    // The distance is horizontal and the height difference is kept apart in the closeness. For a
    // soldier at (0, 0, 0) and a target at (3, 4, 2) they are 5 and 2.
    S::mf_Distance(self) = std::hypot(at.x - own.x, at.y - own.y);
    S::mf_Closeness(self) = std::fabs(at.z - own.z);
    S::mf_TargetSpeed(self) = AI_EvalFunc_DYNSpeedNormGet_C(target);
    if (force || AI_EvalFunc_AIEvery5Frames_C(soldier)) CombatActor::VellEnemy_fn_PushTargetHistory(soldier, &S::mv_ToTarget(self));
    if ((force || AI_EvalFunc_AIEveryOtherFrame_C(soldier)) && S::mi_SpecialState(self) == 0 &&
        !(AI_EvalFunc_ACTItemFlagsGet_C(soldier) & kSkipLayoutItemFlag))
        VellMan_fn_UpdateLayoutPoint(soldier);
    // The flattened direction from the layout point to the target is compared with the soldier's
    // own direction to it. The dot is 1 when the soldier stands on the same side as its point and
    // -1 when it stands opposite; the sign of the cross product's z tells which way round the
    // target the two differ. For p (1, 0, 0) and toTarget (0, 1, 0) the dot is 0 and the cross (0,
    // 0, 1). This must follow the layout update above to use this frame's point.
    V p = FrameSub(at, S::mv_LayoutPoint(self));
    p.z = 0.0f;
    Vec3_NormalizeIfNotNull(&p);
    const V toTarget = S::mv_ToTargetDir(self);
    S::mf_FacingDot(self) = Vec3_Dot(&p, &toTarget);
    Vec3_Cross(&S::mv_FacingCross(self), &p, &toTarget);
}

// Step 5.3: the fighting soldier's own steps.
void Fight(OBJ_tdst_GameObject *soldier, AI_tdst_Instance *self, bool force) {
    S::mf_SpeedFactor(self) = 1.0f;
    Enemy_fn_ClearHurt(soldier);
    VellMan_fn_CheckDestination(soldier);
    if (force || AI_EvalFunc_AIEvery5Frames_C(soldier)) {
        CombatActor::VellEnemy_fn_UpdateBlockReadiness(soldier);
        VellMan_fn_UpdateAttackPermission(soldier);
    }
    VellMan_fn_TurnTowardsFacing(soldier);
    CombatActor::VellEnemy_fn_UpdateActionState(soldier, 1, 2);
    VellEnemy_fn_TakeActionFlag1(soldier, AI_EvalFunc_ACTActionFlagTest_C(soldier, 1));
    VellMan_fn_ClearStateWord(soldier);
    Enemy_fn_UpdateGridMark(soldier);
    // The search gives the message's index, and 0 is a valid one, so only a negative result means
    // that no such message came.
    const int32_t removed = AI_EvalFunc_MSGFind_C(soldier, kLevelEvent, kTargetRemoved);
    if (removed >= 0) VellMan_fn_ClearTarget(soldier, AI_EvalFunc_MSGGet_C(soldier, removed));
    if (force || AI_EvalFunc_AIEvery5Frames_C(soldier)) CombatActor::fn_UpdateAllyContacts(soldier);
    // Cleared right before the contact is read, so the flag speaks for this frame's contact only.
    S::mi_TargetBumped(self) = 0;
    TakeContact(soldier, self);
    if (OBJ_tdst_GameObject *target = AIModel_ResolveRef(S::mo_Target(self))) FollowTarget(soldier, self, target, force);
    // The request is used up only here, after every step that reads it. One raised during a pause
    // or before the weapons are ready therefore waits for the first frame that reaches Fight.
    S::mi_ForceFullUpdate(self) = 0;
}

} // namespace

int VellMan_FrameUpdateTrack() {
    OBJ_tdst_GameObject *soldier = FrameSoldier();
    if (!S::Fits(Self())) return AIModel_C_TrackDone;
    AI_tdst_Instance *self = Self();
    g_frameRefs.Refresh();
    CombatActor::VellEnemy_fn_LeaveBlockedCell(soldier);
    Enemy_fn_CheckAllowedZone(soldier);
    V speed{};
    AI_EvalFunc_DYNSpeedGet_C(soldier, &speed);
    S::mf_SideSpeed(self) = std::fabs(speed.y);
    const V at = VectorOps::PositionOf(soldier);
    // Must come before StorePlacement: the cell is read at the present place, but the position
    // saved is still the one stored last frame. The soldier's own mark has not been lifted yet,
    // and the comparison is with the whole cell value, so a cell holding 32 together with other
    // bits counts as free.
    if (AI_EvalFunc_GRIDCellGet_C(&at) != kOwnMark) S::mv_LastFreePosition(self) = S::mv_Position(self);
    VellEnemy_fn_StorePlacement(soldier);
    CheckStillness(soldier, self);
    RunLibrarySteps(soldier);
    // A soldier that is no longer alive still gets its placement and the library steps above, but
    // no fall check and no fighting.
    if (!Alive(self)) return AIModel_C_TrackDone;
    const float now = AI_EvalFunc_TIMEGet_C();
    if (Global::fn_IsPaused()) {
        // Moving the landing time along each paused frame keeps the pause from counting towards
        // the 10 s without ground. It also means the length is measured from the previous paused
        // frame: with a landing time of 100 and now at 100.5 it is 0.5, and the next frame starts
        // from 100.5.
        S::mf_PauseLength(self) = now - S::mf_LandingTime(self);
        S::mf_LandingTime(self) = now;
    } else if (!AI_EvalFunc_COLReportExists_C(soldier, kGroundReports) &&
               now - S::mf_LandingTime(self) > kUngroundedFor) {
        Enemy_fn_FallOutOfWorld(soldier);
    } else if (S::mi_WeaponsReady(self)) {
        Fight(soldier, self, S::mi_ForceFullUpdate(self) != 0);
    }
    return AIModel_C_TrackDone;
}

void VellEnemy_fn_StorePlacement(OBJ_tdst_GameObject *soldier) {
    S::Procedure scope(soldier);
    AI_tdst_Instance *self = Self();
    const V at = VectorOps::PositionOf(soldier), sight = FrameSightOf(soldier);
    S::mv_Position(self) = at;
    S::mv_Facing(self) = sight;
    // Without grids the cell fields keep their former values; only position and sight are fresh.
    if (AI_EvalFunc_GRIDCountGet_C() < 1) return;
    // The soldier's own mark is lifted while the cells are read, so that they show only the others' marks.
    Enemy_fn_RestoreGridCell(soldier);
    const V up{0.0f, 0.0f, 1.0f};
    V across{}, probe{};
    // Sight cross up points to the soldier's right. At (10, 10, 0) with sight (1, 0, 0) it is (0,
    // -1, 0), so the right cell is read at (10, 9, 0), the left at (10, 11, 0) and the one ahead
    // at (11, 10, 0). A sight tilted up or down makes the sideways step shorter than one unit.
    Vec3_Cross(&across, &sight, &up);
    S::mi_StrafeFlagsA(self) = AI_EvalFunc_GRIDCellGet_C(&at);
    Vec3_Add(&probe, &at, &across);
    S::mi_RightCell(self) = AI_EvalFunc_GRIDCellGet_C(&probe);
    Vec3_Sub(&probe, &at, &across);
    S::mi_LeftCell(self) = AI_EvalFunc_GRIDCellGet_C(&probe);
    Vec3_Add(&probe, &at, &sight);
    S::mi_CellFlags(self) = AI_EvalFunc_GRIDCellGet_C(&probe);
    Vec3_Sub(&probe, &at, &sight);
    S::mi_CellBehind(self) = AI_EvalFunc_GRIDCellGet_C(&probe);
    // Pairs with the restore above; a return added between the two would leave the soldier's cell
    // unmarked.
    Enemy_fn_MarkGridCell(soldier);
}

void Enemy_fn_FallOutOfWorld(OBJ_tdst_GameObject *soldier) {
    S::Procedure scope(soldier);
    AI_tdst_Instance *self = Self();
    S::mi_ReservePoints(self) = S::mi_Life(self) = 0;
    S::mf_DieWith88(self) = 0.0f;
    g_frameRefs.Refresh();
    // Stays 0 without a combat manager, so the rewind budget is drained in that case too.
    int32_t state = 0;
    if (OBJ_tdst_GameObject *combat = g_frameRefs.Object(kFrameKeyCombat)) CombatManager_fn_GetState(combat, &state);
    OBJ_tdst_GameObject *rewind = g_frameRefs.Object(kKeyRewind);
    if (!state && rewind) VCR_Manager_fn_DrainRewindBudget(rewind, kFallDrain);
    // The death action is chosen and set before the death procedure runs, and only the dissolving
    // death starts its effects here.
    if (S::mf_DissolveDeath(self) > 0.0f) {
        Enemy_fn_StartDeathEffects(soldier);
        CombatActor::fn_SetAction(soldier, kDissolvingDeath);
    } else {
        CombatActor::fn_SetAction(soldier, kDeath);
    }
    VellEnemy_fn_Die(soldier, 0);
}

namespace {

const AI_tdst_CompiledRow kFrameRows[] = {{VellMan_C_FrameUpdateKey, VellMan_FrameUpdateTrack}};
// Registration hands over this list's address, so the list and its rows have static storage.
AI_tdst_CompiledList g_frameList{kFrameRows, int32_t(std::size(kFrameRows)), nullptr, SlotsVellMan::Info().ul_Words};

} // namespace

void VellManFrame_Register() { AI_RegisterCompiledList(&g_frameList); }
