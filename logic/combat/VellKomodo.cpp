// The lizard's set-up, frame and message tracks, its spawn on a climbing
// line, its damage and fall, lying and getting up or dying for good, and the
// procedures the climbing tracks share (the hero's reach, the hero
// collisions, fastening to the line).
#include "logic/combat/VellKomodo.h"

#include <cmath>
#include <iterator>

#include "LadderNodeManagerLayout.h"
#include "VantorLayout.h"
#include "VellKomodoLayout.h"
#include "ai/AIcompiled.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIanimation.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIdynamics.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AInetwork.h"
#include "ai/builtins/AIobjflags.h"
#include "ai/builtins/AIobjmove.h"
#include "base/memory/address32.h"
#include "engine/OBJects/OBJmessages.h"
#include "logic/combat/ActorManager.h"
#include "logic/combat/CombatManager.h"
#include "logic/combat/CombatMgr.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/VectorOps.h"
#include "logic/shared/WellKnown.h"

namespace vell_komodo {

using K = SlotsVellKomodo;

constexpr int32_t kHurtId = 1, kEventId = 2, kWeaponOn = 213, kWeaponOff = 214, kSpawnOrder = 550, kChildKilled = 525;
// Bits of mi_Flags. ProcessHurt raises 1 and ApplyDamage drops it, 2 remembers that the hero
// collisions are switched off, 4 holds back the rise in Lying, 8 marks a rise beyond frame 10, and
// 16 sends Lying to the final death. VellKomodoClimb.cpp declares the values 4 and 8 again, so a
// change has to be made in both places.
constexpr int32_t kHurtPending = 1, kHeroCollisionOff = 2, kStaysDown = 4, kRisingPast10 = 8, kFinishedOff = 16;
constexpr int32_t kWeaponFlag = 8, kHeroFlag = 1, kGroundFlag = 4, kAllInstances = 255, kFalling = 4;
constexpr int32_t kFallAction = 31, kRiseAction = 33, kDeathAction = 34, kEnemyList = 1, kFighter = 1;
// kClimbLines is 16 + 32 + 64, so a line carrying just bit 64 passes NearestClimbLine although
// DetectClimbKind has no action set for it. kDead and kHeroDown are both 9 but belong to different
// fields: the lizard's state and the hero's mi_BhvClass. kClimbing is 0 here, while the climbing
// share uses 2 under the same name.
constexpr int32_t kClimbing = 0, kFinished = 8, kDead = 9, kHeroDown = 9, kClimbLines = 112, kSegment = 1;
constexpr int32_t kLadderLine = 32, kColumnLine = 16;
// kOnNodeSq is compared with squared distances: 1.0 means one unit, and a radius of two units
// would have to be written 4.0.
constexpr float kLife = 30.0f, kLieFor = 5.0f, kRiseFrame = 10.0f, kGravity = -25.0f, kColumnBack = 0.55f,
                kKindProbe = 0.7f, kAttachProbe = 1.0f, kOnNodeSq = 1.0f, kReachMargin = 4.0f;
constexpr MATH_tdst_Vector kUp{0.0f, 0.0f, 1.0f};

// The enumerators index the table below, so both must keep the same order; kKeys stays last
// because it gives the table its size. Entries marked with a quote are fetched through Function(),
// those marked with a parenthesis through Object().
enum { kKeyMessages, kKeyFall, kKeyIdle, kKeyFinalDeath, kKeyRemove, kKeyHero, kKeyCombat, kKeyActors, kKeys };
RefCache<kKeys> g_komodoRefs({{{'\'', VellKomodo_C_MessagesKey},
                               {'\'', VellKomodo_C_FallKey},
                               {'\'', VellKomodo_C_IdleKey},
                               {'\'', VellKomodo_C_FinalDeathKey},
                               {'\'', VellKomodo_C_RemoveKey},
                               {'(', AIModel_C_Key_Hero},
                               {'(', AIModel_C_Key_CombatManager},
                               {'(', AIModel_C_Key_ActorManager}}});

OBJ_tdst_GameObject *Me() { return AI_gpst_CurrentGameObject; }
NET_tdst_Network *Network(AI_tdst_Instance *self) { return Mem_WordTo<NET_tdst_Network>(K::mo_Network(self)); }
OBJ_tdst_GameObject *Manager(AI_tdst_Instance *self) { return AIModel_ResolveRef(K::mo_LadderManager(self)); }
OBJ_tdst_GameObject *Node(AI_tdst_Instance *self) { return AIModel_ResolveRef(K::mo_CurrentNode(self)); }

// Height is left out, so the hero counts as near a node however far above or below it he is; the
// caller adds a height test where one is wanted. The result stays squared: points 3 and 4 apart
// give 25.
float FlatDistanceSq(const MATH_tdst_Vector &a, const MATH_tdst_Vector &b) {
    const float dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy;
}

// The lizard leaves the fight lists it joined on the ground.
void LeaveGroundCombat(OBJ_tdst_GameObject *me) {
    // The counterpart of the two registrations made in VellKomodo_Fall. Each manager is looked up
    // on its own, so a missing one doesn't keep the lizard in the other's list.
    if (OBJ_tdst_GameObject *actors = g_komodoRefs.Object(kKeyActors)) Actor_Manager_RemoveActor(actors, kEnemyList, me);
    if (OBJ_tdst_GameObject *combat = g_komodoRefs.Object(kKeyCombat))
        CombatMgr_fn_RemoveActor(combat, kFighter, AIModel_Ref(me));
}

// The nearest ladder, column or rope line within the radius of the lizard: its index in line query 0, or -1.
int32_t NearestClimbLine(OBJ_tdst_GameObject *me, float radius) {
    // The index returned is valid for query 0 as this call leaves it. Callers read flags, end
    // points and closest point from the same query afterwards, so no other line test on query 0
    // may come between.
    const MATH_tdst_Vector at = VectorOps::PositionOf(me);
    if (AI_EvalFunc_COLLineEvtTest_C(me, 0, &at, radius) == 0) return -1;
    return AI_EvalFunc_COLLineEvtNearestGet_C(0, &at, kSegment, kClimbLines);
}

// Takes the spawner from the message's sender and the node from its second reference. The spawner
// is kept because FinalDeath reports the death to it.
void Spawn(OBJ_tdst_GameObject *me, AI_tdst_Instance *self, const AI_tdst_Message &m) {
    K::mo_Spawner(self) = m.st_Sender.ul_Word;
    K::mo_CurrentNode(self) = m.st_Second.ul_Word;
    OBJ_tdst_GameObject *node = Node(self);
    // Without a node there is nothing to occupy.
    if (!node)
        AIModel_Trace("VellKomodo : Current node is NULL");
    else if (NET_tdst_Network *network = Network(self))
        LadderNodeManager_fn_SetNodeOccupant(Manager(self), network, node, 1, me);
    // The kind must be detected before fastening: DetectClimbKind fills mi_HeldAction, which
    // AttachToLine compares with the current action, and mi_BaseAction, which is started below.
    K::mi_State(self) = kClimbing;
    VellKomodo_fn_DetectClimbKind(me);
    int32_t found = 0;
    VellKomodo_fn_AttachToLine(me, &found);
    // A missing line is merely traced; the base action and the idle track start all the same.
    if (!found) AIModel_Trace("VellKomodo : Spawn point is not on a column or ladder.");
    AI_EvalFunc_ACTActionSet_C(me, K::mi_BaseAction(self));
    // Track 2 is named by its index because the order arrives through message handling, which runs
    // in the frame or message track and must not replace that one.
    AI_EvalFunc_AITrackChange_C(2, g_komodoRefs.Function(kKeyIdle));
}

// Prepares the lizard but gives it no climbing line, action set or idle track; those come with the
// spawn order that Messages passes on.
int Init() {
    g_komodoRefs.Refresh();
    OBJ_tdst_GameObject *me = Me();
    AI_tdst_Instance *self = Self();
    if (!K::Fits(self)) return AIModel_C_TrackDone;
    AI_EvalFunc_AIByteSet_C(me, 127);
    AI_EvalFunc_MSGEnable_C(me);
    AI_EvalFunc_COLZoneTagSet_C(me, 2, 2);
    // The mask calls take the bits to set first and the bits to clear second, so the weapon starts
    // switched off until event 213 raises the flag.
    AI_EvalFunc_COLCobFlagsSetMask_C(me, 0, kWeaponFlag);
    AI_EvalFunc_COLZoneFlagsSetMask_C(me, 10, 0);
    AI_EvalFunc_COLInstanceFlags_C(me, 0, kAllInstances);
    AI_EvalFunc_OBJUserBitsSetMask_C(me, 2, 0);
    K::mo_SkeletonEntry(self) = AIModel_Ref(AI_EvalFunc_FindEntry_C(me, 1));
    K::mi_State(self) = kClimbing;
    K::mf_RestartTime(self) = AI_EvalFunc_TIMEGet_C();
    K::mf_RestartValue(self) = 1.0f;
    // Starting with the flag raised makes the first UpdateHeroCollision that finds the hero not
    // down take its switch-on branch, which sets the hero flag on the collision elements.
    K::mi_Flags(self) |= kHeroCollisionOff;
    AI_EvalFunc_ACTActionSet_C(me, 0);
    return AIModel_C_TrackDone;
}

int Messages() {
    OBJ_tdst_GameObject *me = Me();
    if (!K::Fits(Self())) return AIModel_C_TrackDone;
    // The loop depends on MSGGetLast lowering the count. The message is copied by value before a
    // handler runs, and identifiers other than 1 and 2 are dropped without a trace. The handlers'
    // out value isn't used.
    while (AI_EvalFunc_MSGCount_C(me) > 0) {
        const AI_tdst_Message m = *AI_EvalFunc_MSGGetLast_C(me);
        int32_t handled = 0;
        if (m.i_Id == kHurtId)
            VellKomodo_fn_ProcessHurt(me, &handled, &m);
        else if (m.i_Id == kEventId)
            VellKomodo_fn_ProcessLevelEvent(me, &handled, &m);
    }
    return AIModel_C_TrackDone;
}

int Frame() {
    g_komodoRefs.Refresh();
    OBJ_tdst_GameObject *me = Me();
    AI_tdst_Instance *self = Self();
    if (!K::Fits(self)) return AIModel_C_TrackDone;
    // Position and sight are sampled before the messages are handled, because a spawn order
    // fastens the lizard with mv_OwnSight in the same frame. ApplyDamage later takes the sampled
    // position as the place to return to.
    K::mv_OwnPosition(self) = VectorOps::PositionOf(me);
    K::mv_OwnSight(self) = VectorOps::SightOf(me);
    return Messages();
}

// Works in three stages: the final death if the lizard is finished off, the rise while the rise
// action plays, and otherwise the wait. The playing action itself tells the last two apart, so no
// extra state is kept for the rise.
int Lying() {
    g_komodoRefs.Refresh();
    OBJ_tdst_GameObject *me = Me();
    AI_tdst_Instance *self = Self();
    if (!K::Fits(self)) return AIModel_C_TrackDone;
    // Tested ahead of the rise, so a lizard finished off halfway up still dies instead of
    // returning to its line.
    if (K::mi_Flags(self) & kFinishedOff) {
        K::mi_State(self) = kFinished;
        AI_EvalFunc_ACTActionSet_C(me, kDeathAction);
        AI_EvalFunc_AITrackCurChange_C(g_komodoRefs.Function(kKeyFinalDeath));
        return AIModel_C_TrackDone;
    }
    if (AI_EvalFunc_ACTCurrentActionGet_C(me) == kRiseAction) {
        if (AI_EvalFunc_ANIPlayerFrameGet_C(me, 0) > kRiseFrame) K::mi_Flags(self) |= kRisingPast10;
        if (!AI_EvalFunc_ACTActionFinished_C(me)) return AIModel_C_TrackDone;
        // The lizard leaves the fight lists before it is put back on the line, as it joined them
        // for its time on the ground.
        LeaveGroundCombat(me);
        const MATH_tdst_Vector place = K::mv_FallPlace(self);
        AI_EvalFunc_OBJPosSet_C(me, &place);
        K::mi_State(self) = kClimbing;
        K::mf_RestartTime(self) = AI_EvalFunc_TIMEGet_C();
        K::mf_RestartValue(self) = 1.0f;
        K::mf_Life(self) = kLife;
        // With kHeroCollisionOff cleared, the UpdateHeroCollision call below has work to do just
        // when the hero is down; the fall has already set the hero flag. kStaysDown and
        // kFinishedOff are left as they are.
        K::mi_Flags(self) &= ~(kHeroCollisionOff | kRisingPast10);
        // From here to the dynamics flags the fall is undone: the ground flag returns, gravity
        // becomes zero and the falling flag is cleared. Without this the lizard would be pulled
        // off its line again.
        AI_EvalFunc_COLCobFlagsSetMask_C(me, kGroundFlag, 0);
        const MATH_tdst_Vector none{};
        AI_EvalFunc_DYNGravitySet_C(me, &none);
        AI_EvalFunc_DYNFlagsSetMask_C(me, 0, kFalling);
        AI_EvalFunc_ACTActionSet_C(me, K::mi_BaseAction(self));
        // Frame sampled the position while the lizard still lay on the ground. Without this line a
        // killing hurt applied before the next sample would record the ground as the place to
        // return to.
        K::mv_OwnPosition(self) = place;
        int32_t found = 0;
        VellKomodo_fn_AttachToLine(me, &found);
        VellKomodo_fn_UpdateHeroCollision(me);
        AI_EvalFunc_AITrackChange_C(2, g_komodoRefs.Function(kKeyIdle));
        return AIModel_C_TrackDone;
    }
    // With a lying time of 100 the rise starts once 105 is reached. While kStaysDown is set the
    // check simply repeats each frame, so a lizard released after more than 5 s rises at once. The
    // next run finds the rise action playing and takes the branch above.
    if (AI_EvalFunc_TIMEElapsed_C(K::mf_LyingTime(self), kLieFor) && !(K::mi_Flags(self) & kStaysDown))
        AI_EvalFunc_ACTActionSet_C(me, kRiseAction);
    return AIModel_C_TrackDone;
}

int FinalDeath() {
    g_komodoRefs.Refresh();
    OBJ_tdst_GameObject *me = Me();
    AI_tdst_Instance *self = Self();
    // Nothing happens until the death action has ended. The track change at the end then keeps the
    // report to the spawner from being sent twice.
    if (!K::Fits(self) || !AI_EvalFunc_ACTActionFinished_C(me)) return AIModel_C_TrackDone;
    if (OBJ_tdst_GameObject *spawner = AIModel_ResolveRef(K::mo_Spawner(self))) {
        AI_tdst_Message killed{};
        killed.st_Sender = Ref32::Of(me);
        killed.i_Id = kEventId;
        killed.i_Int1 = kChildKilled;
        AI_EvalFunc_MSGSend_C(spawner, &killed);
    }
    LeaveGroundCombat(me);
    AI_EvalFunc_OBJHiddenSet_C(me, 1);
    // A clear mask of -1 covers every bit, so the hidden body keeps no collision flag while it
    // waits to be removed.
    AI_EvalFunc_COLCobFlagsSetMask_C(me, 0, -1);
    AI_EvalFunc_COLInstanceFlags_C(me, 0, kAllInstances);
    AI_EvalFunc_DYNFlagsSetMask_C(me, 0, kFalling);
    // The time is stamped anew because the removal that follows counts its own delay.
    K::mf_LyingTime(self) = AI_EvalFunc_TIMEGet_C();
    K::mi_State(self) = kDead;
    AI_EvalFunc_AITrackCurChange_C(g_komodoRefs.Function(kKeyRemove));
    return AIModel_C_TrackDone;
}

} // namespace vell_komodo

using namespace vell_komodo;

void VellKomodo_fn_ProcessLevelEvent(OBJ_tdst_GameObject *lizard, int32_t *out, const AI_tdst_Message *message) {
    *out = 0;
    // The scope is opened before Self() is read, here and in the other procedures, since Self()
    // must yield the variables of the lizard passed in and not those of the caller.
    K::Procedure scope(lizard);
    AI_tdst_Instance *self = Self();
    if (!K::Fits(self)) return;
    g_komodoRefs.Refresh();
    switch (message->i_Int1) {
    case kWeaponOn: AI_EvalFunc_COLCobFlagsSetMask_C(lizard, kWeaponFlag, 0); break;
    case kWeaponOff: AI_EvalFunc_COLCobFlagsSetMask_C(lizard, 0, kWeaponFlag); break;
    case kSpawnOrder: Spawn(lizard, self, *message); break;
    default: break;
    }
}

// Stores the damage without touching the life. The value is overwritten and not summed: hurts of
// 10 and then 5 before the next ApplyDamage cost 5.
void VellKomodo_fn_ProcessHurt(OBJ_tdst_GameObject *lizard, int32_t *out, const AI_tdst_Message *message) {
    *out = 0;
    K::Procedure scope(lizard);
    AI_tdst_Instance *self = Self();
    if (!K::Fits(self)) return;
    K::mi_Flags(self) |= kHurtPending;
    K::mf_PendingDamage(self) = message->f_Float1;
}

// Called through its other name by FrameGoesOn at the start of the climbing tracks. Without a
// pending hurt it returns at once, so it can run each frame.
void VellKomodo_fn_ApplyDamage(OBJ_tdst_GameObject *lizard) {
    K::Procedure scope(lizard);
    AI_tdst_Instance *self = Self();
    if (!K::Fits(self) || !(K::mi_Flags(self) & kHurtPending)) return;
    g_komodoRefs.Refresh();
    // Any hurt switches the weapon flag off, which stops CheckForWeaponCollision from biting on.
    AI_EvalFunc_COLCobFlagsSetMask_C(lizard, 0, kWeaponFlag);
    K::mf_Life(self) -= K::mf_PendingDamage(self);
    K::mi_Flags(self) &= ~kHurtPending;
    // A life of 30 hit for 12 leaves 18 and plays the hurt action; a life of exactly 0 already
    // counts as the fall. The top bit, called kForced in the climbing share, is joined to the
    // action number, so 21 becomes 0x80000015.
    if (K::mf_Life(self) > 0.0f) {
        AI_EvalFunc_ACTActionSet_C(lizard, int32_t(uint32_t(K::mi_HurtAction(self)) | 0x80000000u));
        return;
    }
    // The node is released at the start of the fall, while mo_CurrentNode still names it.
    if (NET_tdst_Network *network = Network(self))
        LadderNodeManager_fn_SetNodeOccupant(Manager(self), network, Node(self), 0, lizard);
    // The side sign picks 13 or 12 here and is reset to 1 two lines below, so the order of the two
    // must stay.
    AI_EvalFunc_ACTActionSetEx_C(lizard, kFallAction, K::mi_SideSign(self) == 1 ? 13 : 12, 16, 6);
    K::mv_FallPlace(self) = K::mv_OwnPosition(self);
    K::mi_SideSign(self) = 1;
    // Lying reverses the ground flag, the gravity and the falling flag set up here; a change on
    // one side needs its match on the other.
    AI_EvalFunc_COLCobFlagsSetMask_C(lizard, kHeroFlag, kGroundFlag);
    AI_EvalFunc_COLInstanceFlags_C(lizard, 0, kAllInstances);
    AI_EvalFunc_DYNFlagsSetMask_C(lizard, kFalling, 0);
    const MATH_tdst_Vector gravity{0.0f, 0.0f, kGravity};
    AI_EvalFunc_DYNGravitySet_C(lizard, &gravity);
    // FrameGoesOn recognises the fall by this change of track and ends the caller's frame.
    AI_EvalFunc_AITrackCurChange_C(g_komodoRefs.Function(kKeyFall));
}

// Two separate tests. The hero near another node of the network counts at any height, while near
// the lizard's own node his height must also lie within the range AttachToLine stored. No hero
// means 0.
void VellKomodo_fn_IsHeroOnClimb(OBJ_tdst_GameObject *lizard, int32_t *out) {
    *out = 0;
    K::Procedure scope(lizard);
    AI_tdst_Instance *self = Self();
    if (!K::Fits(self)) return;
    g_komodoRefs.Refresh();
    OBJ_tdst_GameObject *hero = g_komodoRefs.Object(kKeyHero);
    if (!hero) return;
    const MATH_tdst_Vector h = VectorOps::PositionOf(hero);
    OBJ_tdst_GameObject *own = Node(self);
    if (NET_tdst_Network *network = Network(self)) {
        OBJ_tdst_GameObject *near = AI_EvalFunc_NETSearch_C(hero, network, -1, 1, 3);
        if (near && near != own && FlatDistanceSq(h, VectorOps::PositionOf(near)) < kOnNodeSq) {
            *out = 1;
            return;
        }
    }
    if (own && FlatDistanceSq(h, VectorOps::PositionOf(own)) < kOnNodeSq) {
        // On a column from 0 to 20 the stored range is 4 to 16; widened by 4 it is 0 to 20, so the
        // hero's own height must lie between -1 and 19, limits excluded.
        const float height = h.z + 1.0f;
        *out = K::mf_LowestHeight(self) - kReachMargin < height && height < K::mf_HighestHeight(self) + kReachMargin;
    }
}

void VellKomodo_fn_UpdateHeroCollision(OBJ_tdst_GameObject *lizard) {
    K::Procedure scope(lizard);
    AI_tdst_Instance *self = Self();
    if (!K::Fits(self)) return;
    g_komodoRefs.Refresh();
    OBJ_tdst_GameObject *hero = g_komodoRefs.Object(kKeyHero);
    AI_tdst_Instance *heroVars = hero ? AI_InstanceOf(hero) : nullptr;
    if (!heroVars || !SlotsVantor::Fits(heroVars)) return;
    // The flag remembers what was last applied, so the collision calls are made on a change and
    // not each frame. If down and off agree, neither branch runs.
    const bool down = SlotsVantor::mi_BhvClass(heroVars) == kHeroDown, off = K::mi_Flags(self) & kHeroCollisionOff;
    if (down && !off) {
        K::mi_Flags(self) |= kHeroCollisionOff;
        AI_EvalFunc_COLCobFlagsSetMask_C(lizard, 0, kHeroFlag);
        AI_EvalFunc_COLInstanceFlags_C(lizard, kAllInstances, 0);
    } else if (!down && off) {
        K::mi_Flags(self) &= ~kHeroCollisionOff;
        AI_EvalFunc_COLCobFlagsSetMask_C(lizard, kHeroFlag, 0);
        AI_EvalFunc_COLInstanceFlags_C(lizard, 0, kAllInstances);
    }
}

// Stores the height range, aligns the lizard with the line and trims its speed. When no line is
// near it returns 0 and leaves position, speed and range untouched.
void VellKomodo_fn_AttachToLine(OBJ_tdst_GameObject *lizard, int32_t *out) {
    *out = 0;
    K::Procedure scope(lizard);
    AI_tdst_Instance *self = Self();
    if (!K::Fits(self)) return;
    const int32_t m = NearestClimbLine(lizard, kAttachProbe);
    if (m < 0) return;
    const bool column = AI_EvalFunc_COLLineEvtFlagsGet_C(0, m) & kColumnLine;
    const float margin = column ? 4.0f : 3.0f;
    // Turning the line upward first makes point 0 the lower end and point 1 the upper one, which
    // the two heights below rely on. A ladder from 0 to 20 gives 3 to 17.
    AI_EvalFunc_COLLineEvtOrientSet_C(0, m, &kUp);
    MATH_tdst_Vector p0{}, p1{}, closest{}, vector{};
    AI_EvalFunc_COLLineEvtPointGet_C(0, m, 0, &p0);
    AI_EvalFunc_COLLineEvtPointGet_C(0, m, 1, &p1);
    K::mf_LowestHeight(self) = p0.z + margin;
    K::mf_HighestHeight(self) = p1.z - margin;
    const MATH_tdst_Vector d = VectorOps::Unit(VectorOps::Sub(p1, p0));
    const MATH_tdst_Vector at = VectorOps::PositionOf(lizard);
    AI_EvalFunc_COLLineEvtClosestPointGet_C(0, m, &at, &closest);
    AI_EvalFunc_COLLineEvtUpGet_C(0, m, &vector);
    // While a transition is pending or the held action plays, place and rotation are left alone;
    // the heights and the speed are still brought up to date.
    if (!AI_EvalFunc_ACTTransitionPending_C(lizard) &&
        AI_EvalFunc_ACTCurrentActionGet_C(lizard) != K::mi_HeldAction(self)) {
        // A side sign of -1 reverses the line's direction, so the lizard hangs head down.
        const MATH_tdst_Vector up = VectorOps::Scale(d, float(K::mi_SideSign(self)));
        if (column) {
            // On a column the lizard sits 0.55 behind the closest point, measured along the line's
            // up vector, which also becomes its sight. On a ladder it sits on the line itself and
            // keeps its own sight.
            const MATH_tdst_Vector place = VectorOps::AddScaled(closest, vector, -kColumnBack);
            AI_EvalFunc_OBJPosSet_C(lizard, &place);
            AI_EvalFunc_OBJRotationSet_C(lizard, &vector, &up);
        } else {
            const MATH_tdst_Vector sight = K::mv_OwnSight(self);
            AI_EvalFunc_OBJSightBankingSet_C(lizard, &sight, &up);
            AI_EvalFunc_OBJPosSet_C(lizard, &closest);
        }
    }
    MATH_tdst_Vector speed{};
    AI_EvalFunc_DYNSpeedGet_C(lizard, &speed);
    // Keeps the part of the speed that runs along the line. On an upright line a speed of (1, 0,
    // 3) becomes (0, 0, 3), so the lizard can't drift sideways off it.
    const MATH_tdst_Vector along = VectorOps::Scale(d, VectorOps::Dot(speed, d));
    AI_EvalFunc_DYNSpeedSet_C(lizard, &along);
    *out = 1;
}

// Without a line, or with one that is neither ladder nor column, the former kind and actions stay
// in force. A line with both flags counts as a ladder because that bit is tested first.
void VellKomodo_fn_DetectClimbKind(OBJ_tdst_GameObject *lizard) {
    K::Procedure scope(lizard);
    AI_tdst_Instance *self = Self();
    if (!K::Fits(self)) return;
    const int32_t m = NearestClimbLine(lizard, kKindProbe);
    if (m < 0) return;
    const int32_t flags = AI_EvalFunc_COLLineEvtFlagsGet_C(0, m);
    // Line kind, base, climbing, second, held and hurt actions.
    static constexpr int32_t kLadder[6] = {0, 0, 1, 2, 4, 8}, kColumn[6] = {1, 15, 16, 17, 18, 21};
    const int32_t *set = (flags & kLadderLine) ? kLadder : (flags & kColumnLine) ? kColumn : nullptr;
    if (!set) {
        AIModel_Trace("VellKomodo : No ladder or column detected.");
        return;
    }
    K::mi_LineKind(self) = set[0];
    K::mi_BaseAction(self) = set[1];
    K::mi_ClimbingAction(self) = set[2];
    K::mi_SecondAction(self) = set[3];
    K::mi_HeldAction(self) = set[4];
    K::mi_HurtAction(self) = set[5];
}

// These plain functions give the row table below and the header one global name for each track.
int VellKomodo_Init() { return vell_komodo::Init(); }
int VellKomodo_Frame() { return vell_komodo::Frame(); }
int VellKomodo_Messages() { return vell_komodo::Messages(); }
int VellKomodo_Empty() {
    AIModel_Trace("VellKomodo : empty track");
    return AIModel_C_TrackDone;
}
int VellKomodo_Lying() { return vell_komodo::Lying(); }
int VellKomodo_FinalDeath() { return vell_komodo::FinalDeath(); }

namespace {

// Pairs each track key with its function, the climbing share's tracks included. A new track needs
// a row here besides its key in the header; the row count follows by itself.
const AI_tdst_CompiledRow kKomodoRows[] = {
    {VellKomodo_C_InitKey, VellKomodo_Init},         {VellKomodo_C_FrameKey, VellKomodo_Frame},
    {VellKomodo_C_MessagesKey, VellKomodo_Messages}, {VellKomodo_C_EmptyKey, VellKomodo_Empty},
    {VellKomodo_C_LyingKey, VellKomodo_Lying},       {VellKomodo_C_FinalDeathKey, VellKomodo_FinalDeath},
    {VellKomodo_C_ClimbKey, VellKomodo_Climb},       {VellKomodo_C_AttackKey, VellKomodo_Attack},
    {VellKomodo_C_FallKey, VellKomodo_Fall},         {VellKomodo_C_ExpireKey, VellKomodo_Expire},
    {VellKomodo_C_RemoveKey, VellKomodo_Remove},     {VellKomodo_C_JumpKey, VellKomodo_Jump},
    {VellKomodo_C_IdleKey, VellKomodo_Idle}};
AI_tdst_CompiledList g_komodoList{kKomodoRows, int32_t(std::size(kKomodoRows)), nullptr,
                                  SlotsVellKomodo::Info().ul_Words};

const AI_tdst_CompiledRow kLadderRows[] = {{LadderNodeManager_C_InitKey, LadderNodeManager_Init},
                                           {LadderNodeManager_C_FrameKey, LadderNodeManager_Frame}};
AI_tdst_CompiledList g_ladderList{kLadderRows, int32_t(std::size(kLadderRows)), nullptr,
                                   SlotsLadderNodeManager::Info().ul_Words};

} // namespace

// Registration passes the addresses of the two lists, which is why they live at namespace scope
// and not on the stack.
void VellKomodo_RegisterTracks() {
    AI_RegisterCompiledList(&g_komodoList);
    AI_RegisterCompiledList(&g_ladderList);
}
