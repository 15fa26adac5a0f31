// The lizard's climbing share: idling and climbing on its column toward the
// hero, the bite from the column, the jump along the column network, the
// fall to the ground, the disappearance and removal, and the procedures the
// actor-model dispatchers call on it (combat mode, interactions).
#include <cmath>

#include "VantorLayout.h"
#include "VellKomodoLayout.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIdynamics.h"
#include "ai/builtins/AImaths.h"
#include "ai/builtins/AInetwork.h"
#include "ai/builtins/AIobjflags.h"
#include "ai/builtins/AIobjlife.h"
#include "ai/builtins/AIobjmove.h"
#include "base/memory/address32.h"
#include "engine/OBJects/OBJmessages.h"
#include "engine/collision/COLbv.h"
#include "logic/combat/ActorManager.h"
#include "logic/combat/CombatManager.h"
#include "logic/combat/VellKomodo.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/HurtWord.h"
#include "logic/shared/VectorOps.h"
#include "logic/shared/WellKnown.h"

namespace komodo_climb {

using K = SlotsVellKomodo;

// GetCombatMode answers from these states, and 7, 8 and 9 are the ones it reports as something
// other than 0.
constexpr int32_t kIdle = 1, kClimbing = 2, kAttacking = 3, kJumping = 5, kFalling = 6, kOnGround = 7,
                  kFinished = 8, kDead = 9;
constexpr int32_t kBlocking = 4, kRisingPast10 = 8;
constexpr int32_t kWeaponFlag = 8, kHeroFlag = 1, kGroundFlag = 4, kAllInstances = 255, kFallingDyn = 4;
constexpr int32_t kJumpAction = 14, kFallAction = 31, kLandAction = 32, kEnemyList = 1, kFighter = 1;
// kMostBites sizes both the overlap query and the hit list, so the loops over mo_HitList must not
// run past it. kHitTags is a mask of 1, 2 and 64; one matching bit is enough to be bitten.
constexpr int32_t kMostBites = 3, kHitTags = 0x43, kHurtId = 1, kEventId = 2, kChildKilled = 525;
constexpr int32_t kGroundReports = 64, kHitReports = 128, kBiteZone = 3, kPathLength = 64;
// The angles are in radians: kEighth is 45 degrees, kQuarter 90 and kThreeEighths 135. kOnNodeSq
// is a squared distance, whereas kReach is a plain one.
constexpr float kReach = 3.5f, kOnNodeSq = 1.0f, kLandAfter = 0.25f, kGravity = -25.0f, kExpireAfter = 4444.0f,
                kRemoveAfter = 16.0f, kQuarter = 1.570796f, kEighth = 0.785398f, kThreeEighths = 2.356194f,
                kArrived = 0.1f;
// The sign bit is joined to an action number with a bitwise or, so the low bits still hold the
// action.
constexpr int32_t kForced = int32_t(0x80000000u);

// Same order as the table below, with kKeys last as its size. The tracks that use the table
// refresh it on entry, and helpers such as JumpTo rely on their caller having done so.
enum { kKeyClimb, kKeyAttack, kKeyFall, kKeyRemove, kKeyJump, kKeyIdle, kKeyLying, kKeyHero, kKeyCombat, kKeyActors, kKeys };
RefCache<kKeys> g_climbRefs({{{'\'', VellKomodo_C_ClimbKey},
                              {'\'', VellKomodo_C_AttackKey},
                              {'\'', VellKomodo_C_FallKey},
                              {'\'', VellKomodo_C_RemoveKey},
                              {'\'', VellKomodo_C_JumpKey},
                              {'\'', VellKomodo_C_IdleKey},
                              {'\'', VellKomodo_C_LyingKey},
                              {'(', AIModel_C_Key_Hero},
                              {'(', AIModel_C_Key_CombatManager},
                              {'(', AIModel_C_Key_ActorManager}}});

OBJ_tdst_GameObject *Me() { return AI_gpst_CurrentGameObject; }
NET_tdst_Network *Network(AI_tdst_Instance *self) { return Mem_WordTo<NET_tdst_Network>(K::mo_ColumnNetwork(self)); }
OBJ_tdst_GameObject *Registry(AI_tdst_Instance *self) { return AIModel_ResolveRef(K::mo_NodeRegistry(self)); }
OBJ_tdst_GameObject *Node(AI_tdst_Instance *self) { return AIModel_ResolveRef(K::mo_CurrentNode(self)); }

float FlatDistanceSq(const MATH_tdst_Vector &a, const MATH_tdst_Vector &b) {
    const float dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy;
}

int32_t Sign(float x) { return int32_t(AI_EvalFunc_MATHSign_C(x)); }

// The point of the hero the lizard turns to: his position plus his first axis.
MATH_tdst_Vector HeroPoint(OBJ_tdst_GameObject *hero) {
    MATH_tdst_Vector axis{};
    AI_EvalFunc_OBJAxisGetA_C(hero, &axis);
    return VectorOps::Add(VectorOps::PositionOf(hero), axis);
}

// Stays false when there is no hero, because the procedure then leaves its result at 0. Idle can
// therefore go without a hero test of its own.
bool HeroReachable(OBJ_tdst_GameObject *me) {
    int32_t reachable = 0;
    VellKomodo_fn_HeroReachable(me, &reachable);
    return reachable;
}

void Gravity(OBJ_tdst_GameObject *me) {
    const MATH_tdst_Vector gravity{0.0f, 0.0f, kGravity};
    AI_EvalFunc_DYNGravitySet_C(me, &gravity);
}

// The per-frame procedures every track runs first; false when the frame ends there: the damage made the lizard
// fall (its track changed), or an action of flag 1 still plays.
bool FrameGoesOn(OBJ_tdst_GameObject *me) {
    // Damage comes first, as it may put the fall on the current track. Comparing that track's
    // function with the running one shows this, and the caller must then return without setting an
    // action or track, or it would overwrite the fall. Damage and hero collisions are thus handled
    // even in frames where a playing action ends the rest.
    VellKomodo_fn_Update(me);
    if (AI_EvalFunc_AITrackGet_C(AI_gi_CurrentTrackIndex) != AI_gpst_CurrentFunction) return false;
    VellKomodo_fn_UpdateZones(me);
    return !(AI_EvalFunc_ACTActionFlagTest_C(me, 1) && !AI_EvalFunc_ACTActionFinished_C(me));
}

// The next node of the path from the lizard's node to the one nearest the hero, or null.
OBJ_tdst_GameObject *NextColumn(OBJ_tdst_GameObject *me, AI_tdst_Instance *self, OBJ_tdst_GameObject *hero) {
    // Gives null when the hero is within one unit of the lizard's own node, when no node lies that
    // close to him, or when no path exists. Climb then stays on its column. Heights play no part
    // in either distance.
    NET_tdst_Network *network = Network(self);
    OBJ_tdst_GameObject *node = Node(self);
    const MATH_tdst_Vector h = VectorOps::PositionOf(hero);
    if (!network || !node || FlatDistanceSq(h, VectorOps::PositionOf(node)) <= kOnNodeSq) return nullptr;
    OBJ_tdst_GameObject *target = AI_EvalFunc_NETSearch_C(hero, network, -1, 1, 3);
    if (!target || FlatDistanceSq(h, VectorOps::PositionOf(target)) >= kOnNodeSq) return nullptr;
    AIModel_LocalArray path(kPathLength);
    if (!path.Elements()) return nullptr;
    // The path comes end first: the node before its last is the first step from the lizard's node.
    const int32_t length = AI_EvalFunc_NETPathFind_C(me, network, path.Elements(), node, target);
    if (length < 2) return nullptr;
    OBJ_tdst_GameObject *next = Mem_WordTo<OBJ_tdst_GameObject>(path.Elements()[length - 2]);
    return next != node ? next : nullptr;
}

// Moves the occupancy at take-off and not at landing, so the target node is already taken during
// the flight. A fall in mid-air therefore has to release the new node.
int JumpTo(OBJ_tdst_GameObject *me, AI_tdst_Instance *self, OBJ_tdst_GameObject *next) {
    NET_tdst_Network *network = Network(self);
    // The old node is released before mo_CurrentNode is overwritten, since Node() reads that
    // field.
    NodeRegistry_fn_SetOccupant(Registry(self), network, Node(self), 0, nullptr);
    K::mo_CurrentNode(self) = AIModel_Ref(next);
    // Jump measures from here the delay before it looks for a line.
    K::mf_JumpTime(self) = AI_EvalFunc_TIMEGet_C();
    NodeRegistry_fn_SetOccupant(Registry(self), network, next, 1, me);
    AI_EvalFunc_COLInstanceFlags_C(me, 0, kAllInstances);
    AI_EvalFunc_ACTActionSet_C(me, kJumpAction);
    // The falling flag and gravity are switched on for the flight; Jump switches the flag off
    // again once the lizard has hold of a line.
    AI_EvalFunc_DYNFlagsSetMask_C(me, kFallingDyn, 0);
    Gravity(me);
    const MATH_tdst_Vector to = VectorOps::PositionOf(next);
    AI_EvalFunc_DYNJumpTo_C(me, &to, 1.0f);
    K::mi_KomodoState(self) = kJumping;
    return AI_EvalFunc_AITrackCurChangeNow_C(g_climbRefs.Function(kKeyJump));
}

// Decides in a fixed order: jump to the next column, go idle, turn, attack, climb. The first case
// that applies ends the frame, so at most one action is chosen.
int Climb() {
    g_climbRefs.Refresh();
    OBJ_tdst_GameObject *me = Me();
    AI_tdst_Instance *self = Self();
    OBJ_tdst_GameObject *hero = g_climbRefs.Object(kKeyHero);
    if (!K::Fits(self) || !hero || !FrameGoesOn(me)) return AIModel_C_TrackDone;
    if (OBJ_tdst_GameObject *next = NextColumn(me, self, hero)) return JumpTo(me, self, next);
    // With the hero out of reach the lizard stops and hands over to Idle, which makes its first
    // choice after 7 to 10 seconds.
    if (!HeroReachable(me)) {
        K::mf_IdleStart(self) = AI_EvalFunc_TIMEGet_C();
        K::mf_IdleDuration(self) = AI_EvalFunc_MATHRandFloat_C(7.0f, 10.0f);
        K::mi_KomodoState(self) = kIdle;
        AI_EvalFunc_ACTActionSet_C(me, K::mi_StopAction(self));
        AI_EvalFunc_AITrackCurChange_C(g_climbRefs.Function(kKeyIdle));
        return AIModel_C_TrackDone;
    }
    const MATH_tdst_Vector p = HeroPoint(hero), own = VectorOps::PositionOf(me);
    // The direction is settled before the reach is tested. A lizard at height 3 facing down with
    // the hero's point at 8 gets direction 1 and a forced turn; the attack can follow in a later
    // frame. Attack depends on this, because it gives up as soon as the direction doesn't match.
    const int32_t s = Sign(p.z - own.z);
    if (K::mi_ClimbDir(self) != s) {
        K::mi_ClimbDir(self) = s;
        AI_EvalFunc_ACTActionSet_C(me, K::mi_TurnAction(self) | kForced);
        return AIModel_C_TrackDone;
    }
    if (VectorOps::Distance(own, p) < kReach) {
        K::mi_KomodoState(self) = kAttacking;
        AI_EvalFunc_ACTActionSet_C(me, K::mi_StopAction(self));
        return AI_EvalFunc_AITrackCurChangeNow_C(g_climbRefs.Function(kKeyAttack));
    }
    AI_EvalFunc_ACTActionSet_C(me, K::mi_ClimbAction(self));
    return AIModel_C_TrackDone;
}

// Checks for the hero first, then on expiry of the timer picks what to do next, and lastly moves
// toward the chosen height. The last step runs each frame while the state is kClimbing.
int Idle() {
    g_climbRefs.Refresh();
    OBJ_tdst_GameObject *me = Me();
    AI_tdst_Instance *self = Self();
    if (!K::Fits(self) || !FrameGoesOn(me)) return AIModel_C_TrackDone;
    if (HeroReachable(me)) {
        K::mi_KomodoState(self) = kClimbing;
        return AI_EvalFunc_AITrackCurChangeNow_C(g_climbRefs.Function(kKeyClimb));
    }
    const float z = VectorOps::PositionOf(me).z;
    if (AI_EvalFunc_TIMEElapsed_C(K::mf_IdleStart(self), K::mf_IdleDuration(self))) {
        // The timer restarts for each choice, and every case below sets a duration to go with it.
        K::mf_IdleStart(self) = AI_EvalFunc_TIMEGet_C();
        switch (AI_EvalFunc_MATHRandInt_C(1, 4)) {
        case 1:
            AI_EvalFunc_ACTActionSet_C(me, K::mi_IdleAction(self));
            // The target is set to the present height, so no climb is left over from an earlier
            // choice.
            K::mf_TargetHeight(self) = z;
            K::mi_KomodoState(self) = kIdle;
            // Lasts as long as the idle action, so the next choice falls at its end.
            K::mf_IdleDuration(self) = AI_EvalFunc_ACTActionItemDurationGet_C(me, K::mi_IdleAction(self), 0);
            break;
        case 2:
            // The direction is flipped along with the turn action, as the climbing step below
            // compares it with the sign of the gap.
            K::mi_ClimbDir(self) = -K::mi_ClimbDir(self);
            AI_EvalFunc_ACTActionSetEx_C(me, K::mi_StopAction(self) | kForced, uint16_t(K::mi_TurnAction(self)), 80, 6);
            K::mf_TargetHeight(self) = z;
            K::mi_KomodoState(self) = kIdle;
            K::mf_IdleDuration(self) = AI_EvalFunc_MATHRandFloat_C(1.0f, 2.0f);
            break;
        default:
            // Any other draw picks a height within the column's range. If the 2 to 5 seconds run
            // out before the lizard arrives, a new choice replaces the target.
            K::mf_TargetHeight(self) = AI_EvalFunc_MATHRandFloat_C(K::mf_ColumnBottom(self), K::mf_ColumnTop(self));
            K::mf_IdleDuration(self) = AI_EvalFunc_MATHRandFloat_C(2.0f, 5.0f);
            K::mi_KomodoState(self) = kClimbing;
            break;
        }
    }
    if (K::mi_KomodoState(self) != kClimbing) return AIModel_C_TrackDone;
    // The climb moves by whole animation steps: within a tenth of a unit the lizard is there.
    const float gap = K::mf_TargetHeight(self) - z;
    // A target of 10 seen from 9.95 leaves a gap of 0.05 and ends the climb. Without this
    // tolerance a step past the target would make the lizard turn back and forth around it.
    if (std::fabs(gap) < kArrived) {
        AI_EvalFunc_ACTActionSet_C(me, K::mi_StopAction(self));
        K::mi_KomodoState(self) = kIdle;
    } else if (K::mi_ClimbDir(self) == Sign(gap)) {
        AI_EvalFunc_ACTActionSet_C(me, K::mi_ClimbAction(self));
    } else {
        // With a gap of -3 and direction 1 the lizard turns first and has direction -1; a later
        // frame then finds the signs equal and climbs.
        K::mi_ClimbDir(self) = Sign(gap);
        AI_EvalFunc_ACTActionSet_C(me, K::mi_TurnAction(self) | kForced);
    }
    return AIModel_C_TrackDone;
}

// The attack, turn or watch by the signed angle from the column axis to the hero's sight.
void ChooseAttack(OBJ_tdst_GameObject *me, AI_tdst_Instance *self, float a) {
    // An action with flag 2 gets no new bite: within 90 degrees action 0 follows, beyond that 9 or
    // 10 by the sign of the angle.
    if (AI_EvalFunc_ACTActionFlagTest_C(me, 2)) {
        AI_EvalFunc_ACTActionSet_C(me, std::fabs(a) < kQuarter ? 0 : a < 0.0f ? 9 : 10);
        return;
    }
    // In this stance there is a single bite, 20, within 90 degrees on either side; beyond that
    // action 19 plays.
    if (K::mi_HangingStance(self) == 1) {
        if (std::fabs(a) > kQuarter)
            AI_EvalFunc_ACTActionSet_C(me, 19);
        else
            VellKomodo_fn_Attack(me, 20);
        return;
    }
    // An angle of 0.5 bites with 5, -1.0 with 6 and 2.0 with 7, while 3.0 is past 135 degrees and
    // gives action 10. Bites go through VellKomodo_fn_Attack because it empties the hit list; the
    // other actions leave the list alone.
    if (std::fabs(a) <= kEighth)
        VellKomodo_fn_Attack(me, 5);
    else if (a >= -kThreeEighths && a < -kEighth)
        VellKomodo_fn_Attack(me, 6);
    else if (a > kEighth && a <= kThreeEighths)
        VellKomodo_fn_Attack(me, 7);
    else
        AI_EvalFunc_ACTActionSet_C(me, a < 0.0f ? 9 : 10);
}

int Attack() {
    g_climbRefs.Refresh();
    OBJ_tdst_GameObject *me = Me();
    AI_tdst_Instance *self = Self();
    OBJ_tdst_GameObject *hero = g_climbRefs.Object(kKeyHero);
    if (!K::Fits(self) || !hero) return AIModel_C_TrackDone;
    int32_t bitten = 0;
    // The bite is tested before FrameGoesOn, which can return false for as long as the attack
    // action plays. In the other order such an attack would hit nothing.
    VellKomodo_fn_CheckForWeaponCollision(me, &bitten);
    if (!FrameGoesOn(me)) return AIModel_C_TrackDone;
    const MATH_tdst_Vector p = HeroPoint(hero), own = VectorOps::PositionOf(me);
    // Climb starts the attack below 3.5 and this ends it above 3.5, so at exactly 3.5 an attack
    // under way goes on. Once the hero's point has passed the lizard, Climb takes over again and
    // turns it.
    if (K::mi_ClimbDir(self) != Sign(p.z - own.z) || VectorOps::Distance(own, p) > kReach) {
        K::mi_KomodoState(self) = kClimbing;
        AI_EvalFunc_ACTActionSet_C(me, K::mi_StopAction(self));
        return AI_EvalFunc_AITrackCurChangeNow_C(g_climbRefs.Function(kKeyClimb));
    }
    // Both vectors are flattened so that the angle is purely horizontal. The reference axis points
    // up or down with the climbing direction, which swaps the sign and so the left and right bites
    // when the lizard hangs head down.
    const MATH_tdst_Vector axis = VectorOps::Flat(K::mv_ColumnAxis(self)), sight = VectorOps::Flat(VectorOps::SightOf(hero));
    const MATH_tdst_Vector about{0.0f, 0.0f, float(Sign(float(K::mi_ClimbDir(self))))};
    ChooseAttack(me, self, AI_EvalFunc_MATHVecAngle_C(&axis, &sight, &about));
    return AIModel_C_TrackDone;
}

// Ends in one of two ways: a line is found and climbing resumes, or something is struck and the
// lizard falls. Until then each frame returns without a change.
int Jump() {
    g_climbRefs.Refresh();
    OBJ_tdst_GameObject *me = Me();
    AI_tdst_Instance *self = Self();
    OBJ_tdst_GameObject *hero = g_climbRefs.Object(kKeyHero);
    if (!K::Fits(self) || !FrameGoesOn(me)) return AIModel_C_TrackDone;
    int32_t onColumn = 0;
    // For the first quarter of a second no line is sought, since the nearest one could still be
    // the column just left. The call fastens the lizard as well as finding the line, so it has
    // already been moved when onColumn is set.
    if (AI_EvalFunc_TIMEElapsed_C(K::mf_JumpTime(self), kLandAfter)) VellKomodo_fn_FindColumn(me, &onColumn);
    if (onColumn) {
        AI_EvalFunc_COLInstanceFlags_C(me, kAllInstances, 0);
        AI_EvalFunc_DYNFlagsSetMask_C(me, 0, kFallingDyn);
        // The lizard lands facing up if the hero is higher. At equal height, or without a hero, it
        // faces down with direction -1.
        const bool higher = hero && VectorOps::PositionOf(hero).z > VectorOps::PositionOf(me).z;
        const MATH_tdst_Vector up{0.0f, 0.0f, higher ? 1.0f : -1.0f}, axis = K::mv_ColumnAxis(self);
        K::mi_ClimbDir(self) = higher ? 1 : -1;
        AI_EvalFunc_OBJSightBankingSet_C(me, &axis, &up);
        AI_EvalFunc_ACTActionSet_C(me, 0);
        K::mi_KomodoState(self) = kClimbing;
        AI_EvalFunc_AITrackCurChange_C(g_climbRefs.Function(kKeyClimb));
        return AIModel_C_TrackDone;
    }
    // Without a hit or ground report the lizard is still in flight.
    if (!AI_EvalFunc_COLReportExists_C(me, kHitReports) && !AI_EvalFunc_COLReportExists_C(me, kGroundReports))
        return AIModel_C_TrackDone;
    // Node() already names the column aimed at, so this frees the node that JumpTo occupied. The
    // steps after it match the fall in ApplyDamage, but no life is taken here.
    NodeRegistry_fn_SetOccupant(Registry(self), Network(self), Node(self), 0, nullptr);
    AI_EvalFunc_ACTActionSetEx_C(me, kFallAction, 13, 16, 6);
    AI_EvalFunc_COLCobFlagsSetMask_C(me, kHeroFlag, kGroundFlag);
    AI_EvalFunc_COLInstanceFlags_C(me, 0, kAllInstances);
    AI_EvalFunc_DYNFlagsSetMask_C(me, kFallingDyn, 0);
    Gravity(me);
    K::mi_KomodoState(self) = kFalling;
    AI_EvalFunc_AITrackCurChange_C(g_climbRefs.Function(kKeyFall));
    return AIModel_C_TrackDone;
}

// Entered both from a killing hurt and from a failed jump; it waits for a ground report before
// doing anything else.
int Fall() {
    g_climbRefs.Refresh();
    OBJ_tdst_GameObject *me = Me();
    AI_tdst_Instance *self = Self();
    if (!K::Fits(self) || !FrameGoesOn(me) || !AI_EvalFunc_COLReportExists_C(me, kGroundReports))
        return AIModel_C_TrackDone;
    AI_EvalFunc_ACTActionSet_C(me, kLandAction);
    K::mf_StateTime(self) = AI_EvalFunc_TIMEGet_C();
    // On the ground the lizard joins the fight lists, and LeaveGroundCombat takes it out when it
    // has risen or died. A missing combat manager leaves added at 0 and so gives the same trace as
    // a refusal.
    if (OBJ_tdst_GameObject *actors = g_climbRefs.Object(kKeyActors)) Actor_Manager_AddActor(actors, kEnemyList, me);
    int32_t added = 0;
    if (OBJ_tdst_GameObject *combat = g_climbRefs.Object(kKeyCombat)) CombatMgr_fn_bAddActor(combat, &added, kFighter, me);
    if (!added) AIModel_Trace("VellKomodo->trk_Fall : the combat manager did not take the lizard.");
    K::mi_KomodoState(self) = kOnGround;
    AI_EvalFunc_AITrackCurChange_C(g_climbRefs.Function(kKeyLying));
    return AIModel_C_TrackDone;
}

// Sends the listener the same event 525 as FinalDeath, then hides the lizard and strips its
// collision flags once 4444 has passed since mf_StateTime.
int Expire() {
    g_climbRefs.Refresh();
    OBJ_tdst_GameObject *me = Me();
    AI_tdst_Instance *self = Self();
    if (!K::Fits(self) || !FrameGoesOn(me) || !AI_EvalFunc_TIMEElapsed_C(K::mf_StateTime(self), kExpireAfter))
        return AIModel_C_TrackDone;
    if (OBJ_tdst_GameObject *listener = AIModel_ResolveRef(K::mo_DeathListener(self))) {
        AI_tdst_Message gone{};
        gone.st_Sender = Ref32::Of(me);
        gone.i_Id = kEventId;
        gone.i_Int1 = kChildKilled;
        AI_EvalFunc_MSGSend_C(listener, &gone);
    }
    AI_EvalFunc_OBJHiddenSet_C(me, 1);
    AI_EvalFunc_COLCobFlagsSetMask_C(me, 0, -1);
    AI_EvalFunc_COLInstanceFlags_C(me, 0, kAllInstances);
    AI_EvalFunc_DYNFlagsSetMask_C(me, 0, kFallingDyn);
    // Remove reads the same field, so without a new stamp its delay would already have run out.
    K::mf_StateTime(self) = AI_EvalFunc_TIMEGet_C();
    AI_EvalFunc_AITrackCurChange_C(g_climbRefs.Function(kKeyRemove));
    return AIModel_C_TrackDone;
}

// Holds the hidden lizard for 16 seconds before destroying it. The object must not be touched
// after OBJ_Destroy_C, so its result is returned directly.
int Remove() {
    OBJ_tdst_GameObject *me = Me();
    AI_tdst_Instance *self = Self();
    if (!K::Fits(self) || !FrameGoesOn(me) || !AI_EvalFunc_TIMEElapsed_C(K::mf_StateTime(self), kRemoveAfter))
        return AIModel_C_TrackDone;
    return OBJ_Destroy_C(me);
}

} // namespace komodo_climb

using namespace komodo_climb;

// The row table in VellKomodo.cpp refers to these global names, which keeps the namespace's own
// functions out of the header.
int VellKomodo_Climb() { return komodo_climb::Climb(); }
int VellKomodo_Attack() { return komodo_climb::Attack(); }
int VellKomodo_Fall() { return komodo_climb::Fall(); }
int VellKomodo_Expire() { return komodo_climb::Expire(); }
int VellKomodo_Remove() { return komodo_climb::Remove(); }
int VellKomodo_Jump() { return komodo_climb::Jump(); }
int VellKomodo_Idle() { return komodo_climb::Idle(); }

// Types 3 to 6 are accepted with 1. Type 4 also raises the blocking bit, whose value 4 Lying tests
// before a rise, and type 5 clears it. Types 1, 2, 7 and 8 are known but answered with 0; others
// are traced and give 0 as well.
void VellKomodo_fni_Action_ActionInterraction(OBJ_tdst_GameObject *lizard, int32_t *out, int32_t type) {
    *out = 0;
    K::Procedure scope(lizard);
    AI_tdst_Instance *self = Self();
    if (!K::Fits(self)) return;
    switch (type) {
    case 4: K::mi_KomodoFlags(self) |= kBlocking; [[fallthrough]];
    case 3:
    case 6: *out = 1; break;
    case 5:
        K::mi_KomodoFlags(self) &= ~kBlocking;
        *out = 1;
        break;
    case 1:
    case 2:
    case 7:
    case 8: break;
    default:
        AIModel_Trace("VellKomodo->fni_Action_ActionInterraction : Unknown interaction type");
        AIModel_Trace("AI Error: Unknown interaction type");
    }
}

void VellKomodo_fn_ResetHitList(OBJ_tdst_GameObject *lizard) {
    K::Procedure scope(lizard);
    AI_tdst_Instance *self = Self();
    if (!K::Fits(self)) return;
    K::mi_HitCount(self) = 0;
    // The entries are cleared along with the count because the collision check compares all three
    // slots whatever the count is. A leftover entry would spare that object in the next attack.
    for (int32_t h = 0; h < kMostBites; ++h) K::mo_HitList(self, h) = 0;
}

void VellKomodo_fn_CheckForWeaponCollision(OBJ_tdst_GameObject *lizard, int32_t *out) {
    *out = 0;
    K::Procedure scope(lizard);
    AI_tdst_Instance *self = Self();
    if (!K::Fits(self)) return;
    // The overlap is tested while the weapon flag is on; otherwise just the count so far is
    // returned.
    if (AI_EvalFunc_COLFirstCobFlagsGet_C(lizard) & kWeaponFlag) {
        // The bite zone is centred in the lizard's own frame, so the weapon point is first taken
        // relative to its position and then turned to local axes.
        const MATH_tdst_Vector offset = VectorOps::Sub(VectorOps::PositionOf(AIModel_ResolveRef(K::mo_WeaponPoint(self))),
                                                       K::mv_OwnPosition(self));
        MATH_tdst_Vector local{};
        AI_EvalFunc_MATHVecToLocal_C(lizard, &offset, &local);
        AI_EvalFunc_COLZoneCenterSet_C(lizard, kBiteZone, &local);
        AIModel_LocalArray met(kMostBites);
        const int32_t found = met.Elements() ? AI_EvalFunc_COLBVOverlapList_C(lizard, met.Elements(), kMostBites, kBiteZone,
                                                                              COL_C_CollectZoneMeetsOtherBV, -1, 0, 0)
                                             : 0;
        // One message is built before the loop and sent to each new victim, so nothing in it may
        // depend on the object hit.
        AI_tdst_Message bite{};
        bite.st_Sender = Ref32::Of(lizard);
        bite.i_Id = kHurtId;
        bite.i_Int1 = Hurt_WordPack({.i_Type = 4, .i_SubCode = 1, .i_Direction = K::mi_ClimbDir(self) == 1 ? 4 : 3});
        bite.f_Float1 = K::mf_BiteDamage(self);
        const MATH_tdst_Vector sight = VectorOps::SightOf(lizard);
        bite.af_Vector1[0] = sight.x, bite.af_Vector1[1] = sight.y, bite.af_Vector1[2] = sight.z;
        for (int32_t k = 0; k < found; ++k) {
            OBJ_tdst_GameObject *other = AIModel_ResolveRef(met.Elements()[k]);
            if (!other || other == lizard || !(AI_EvalFunc_COLZoneTagGet_C(other, 2) & kHitTags)) continue;
            bool listed = false;
            // An object stays in contact over many frames of one attack; the list makes sure it is
            // hurt just once.
            for (int32_t h = 0; h < kMostBites; ++h) listed |= AIModel_ResolveRef(K::mo_HitList(self, h)) == other;
            if (listed) continue;
            // With three objects already listed, a fourth is traced and gets no hurt. The check
            // also keeps the index below within the list.
            if (K::mi_HitCount(self) >= kMostBites) {
                AIModel_Trace("VellBird->fn_CheckForWeaponCollision : Too many objects hit during this attack. "
                              "Ignoring excedent ones");
                continue;
            }
            K::mo_HitList(self, K::mi_HitCount(self)++) = AIModel_Ref(other);
            AI_EvalFunc_MSGSend_C(other, &bite);
        }
    }
    *out = K::mi_HitCount(self);
}

// On the ground the answer is 2, or 128 once the rise has passed frame 10. Finished gives 4 and
// dead 64, while every other state, climbing and jumping included, gives 0.
void VellKomodo_fn_GetCombatMode(OBJ_tdst_GameObject *lizard, int32_t *out) {
    *out = 0;
    K::Procedure scope(lizard);
    AI_tdst_Instance *self = Self();
    if (!K::Fits(self)) return;
    switch (K::mi_KomodoState(self)) {
    case kOnGround: *out = (K::mi_KomodoFlags(self) & kRisingPast10) ? 128 : 2; break;
    case kFinished: *out = 4; break;
    case kDead: *out = 64; break;
    default: break;
    }
}

void VellKomodo_fn_Attack(OBJ_tdst_GameObject *lizard, int32_t action) {
    // Emptying the list first lets the new attack hurt objects that the last one already hit.
    VellKomodo_fn_ResetHitList(lizard);
    AI_EvalFunc_ACTActionSet_C(lizard, action);
}
