// The flock flyer's tracks and procedures, and the flock owner's list as its
// members use it. Track 2 holds the behaviour; the frame track keeps the
// own position, sight and slow-down and runs the message track at once.
#include "logic/combat/FlockFlyer.h"

#include <algorithm>
#include <iterator>

#include "FlockFlyerLayout.h"
#include "FlockManagerLayout.h"
#include "VantorLayout.h"
#include "ai/AIcompiled.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIanimation.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIdynamics.h"
#include "ai/builtins/AIinput.h"
#include "ai/builtins/AIinstance_builtins.h"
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
#include "logic/combat/CombatMgr.h"
#include "logic/combat/FlightSteering.h"
#include "logic/combat/MatrixLayout.h"
#include "logic/combat/VellManQueries.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/HurtWord.h"
#include "logic/shared/VectorOps.h"
#include "logic/shared/WellKnown.h"

using namespace VectorOps;
using F = SlotsFlockFlyer;
using O = SlotsFlockManager;

namespace {

// Classes (word 8) and codes (word 26).
constexpr int32_t kWandering = 2, kDying = 4, kChasing = 5, kDead = 6, kCamera = 7, kFrozen = 20;
// A code is its class times 100 plus a step: 401 and 402 both belong to the dying class 4, 2000 to
// the frozen class 20.
constexpr int32_t kWanderCode = 200, kDyingCode = 401, kLandedCode = 402, kChaseCode = 500, kDeadCode = 600,
                  kCameraCode = 700, kFrozenCode = 2000;
// Flags (word 46).
constexpr int32_t kCameraFlag = 1, kSlowedFlag = 2, kReadyFlag = int32_t(0x80000000u);
// Actions.
constexpr int32_t kIdleAction = 0, kFlapAction = 2, kFallAction = 6, kDeadAction = 7, kStrikeAction = 9,
                  kCircleAction = 11, kDiveAction = 12, kClimbAction = 13;
// Messages.
constexpr int32_t kHurtId = 1, kEventId = 2, kCommandId = 7, kOrder = 550, kWitness = 551, kDeathNotice = 525;
// The first three are the second number of order 550, the next two the first number of a command
// message, so the value 3 means start wandering in one and take off in the other. The last is a
// hurt type.
constexpr int32_t kWait = 4, kStartWander = 3, kEnd = 5, kLanded = 2, kTakeOff = 3, kStunType = 2;
// 64 and 128 are contact report kinds; the fall track asks for the first, the dive for the second,
// and the chase track reads both.
constexpr int32_t kDebugCode = 163, kFighters = 1, kLayoutFlags = 63, kGroundQuery = 64, kHitQuery = 128;
// States 7 to 9 put the attack point behind the hero; state 21 stops a circling flyer from
// starting its dive.
constexpr int32_t kHeroHang1 = 7, kHeroHang2 = 8, kHeroHang3 = 9, kHeroNoDive = 21;
// The reach is a squared distance, 20 x 20, because it is compared with the result of a
// squared-distance call.
constexpr float kDeadFor = 16.0f, kFallFor = 3.0f, kChaseReach2 = 400.0f;
constexpr MATH_tdst_Vector kUp{0.0f, 0.0f, 1.0f};

// The order must match the initialiser below entry by entry, since these values index it. The
// first four are read as objects, the others as track functions; kKeys must stay last because it
// is the size.
enum {
    kKeyHero, kKeyCamera, kKeyCombat, kKeyActors, kKeyDive, kKeyFrozen, kKeyApproach, kKeyLanded, kKeyFall,
    kKeyWander, kKeyCircle, kKeyChase, kKeyWait, kKeyDead, kKeyMessage, kKeys
};
// Procedures and tracks refresh this cache before they read an object or a function from it.
// Helpers such as StartChasing do not, and rely on their caller having done so.
RefCache<kKeys> g_flockFlyerRefs({{{'(', AIModel_C_Key_Hero},
                                   {'(', AIModel_C_Key_Camera},
                                   {'(', AIModel_C_Key_CombatManager},
                                   {'(', AIModel_C_Key_ActorManager},
                                   {'\'', FlockFlyer_C_DiveKey},
                                   {'\'', FlockFlyer_C_FrozenKey},
                                   {'\'', FlockFlyer_C_ApproachKey},
                                   {'\'', FlockFlyer_C_LandedKey},
                                   {'\'', FlockFlyer_C_FallKey},
                                   {'\'', FlockFlyer_C_WanderKey},
                                   {'\'', FlockFlyer_C_CircleKey},
                                   {'\'', FlockFlyer_C_ChaseKey},
                                   {'\'', FlockFlyer_C_WaitKey},
                                   {'\'', FlockFlyer_C_DeadKey},
                                   {'\'', FlockFlyer_C_MessageKey}}});

OBJ_tdst_GameObject *Me() { return AI_gpst_CurrentGameObject; }
AI_tdst_Function *Track(int key) { return g_flockFlyerRefs.Function(key); }
float Now() { return AI_EvalFunc_TIMEGet_C(); }
float Dt() { return AI_EvalFunc_TIMEGetDt_C(); }

// The hero's behaviour state (word 302), 0 without a hero of the hero's block.
int32_t HeroState(OBJ_tdst_GameObject *hero) {
    // The 0 matches neither the hanging states nor the state that forbids a dive, so an unknown
    // hero is treated as standing in the open.
    AI_tdst_Instance *vars = hero ? AI_InstanceOf(hero) : nullptr;
    return vars && SlotsVantor::Fits(vars) ? SlotsVantor::mi_BhvClass(vars) : 0;
}
bool Hanging(int32_t state) { return state == kHeroHang1 || state == kHeroHang2 || state == kHeroHang3; }

// Class and code change together here; the exception is the fall track, which moves the code alone
// from 401 to 402 while the class stays dying.
void SetClass(AI_tdst_Instance *self, int32_t klass, int32_t code) {
    F::mi_Class(self) = klass;
    F::mi_Code(self) = code;
}

NET_tdst_Network *Network(AI_tdst_Instance *self) { return Mem_WordTo<NET_tdst_Network>(uint32_t(F::mo_Network(self))); }

// The node becomes the next target, raised by a random height inside its volume.
void TargetNode(AI_tdst_Instance *self, OBJ_tdst_GameObject *node) {
    // The node word is written even for a null node, while the target then keeps its old value.
    F::mo_Node(self) = AIModel_Ref(node);
    if (!node) return;
    MATH_tdst_Vector low{}, high{};
    AI_EvalFunc_COLBVMinGet_C(node, &low);
    AI_EvalFunc_COLBVMaxGet_C(node, &high);
    // The volume's heights are added to the node's position: limits of 1 and 3 on a node at height
    // 10 put the target between 11 and 13, straight above the node's own position.
    F::mf_NodeHeight(self) = AI_EvalFunc_MATHRandFloat_C(low.z, high.z);
    F::mv_Target(self) = Add(PositionOf(node), {0.0f, 0.0f, F::mf_NodeHeight(self)});
}

// The owner and network of a spawn order.
void TakeOrder(AI_tdst_Instance *self, const AI_tdst_Message &message) {
    // The sender of the order becomes the flock owner, which later gives the leader and the
    // separation. When the second reference does not resolve, the network set before is kept.
    F::mo_Owner(self) = message.st_Sender.ul_Word;
    if (OBJ_tdst_GameObject *object = AIModel_ResolveRef(message.st_Second.ul_Word))
        F::mo_Network(self) = int32_t(Ref32::Of(AI_EvalFunc_NETFirstGet_C(object)).ul_Word);
}

// The first node of the network: wandering starts there.
void StartWandering(OBJ_tdst_GameObject *flyer, AI_tdst_Instance *self) {
    // A null current node asks for the start of the network. Unlike TargetNode, this first target
    // is the node's bare position, with no random height.
    OBJ_tdst_GameObject *node = AI_EvalFunc_NETNextGet_C(flyer, Network(self), nullptr, 1, -1);
    F::mo_Node(self) = AIModel_Ref(node);
    if (node) F::mv_Target(self) = PositionOf(node);
    // The signal is used up here, so a flyer ordered back to waiting stays there until it is set
    // again.
    F::mi_StartSignal(self) = 0;
    F::mf_FirstNodeTime(self) = F::mf_WanderStart(self) = Now();
    F::mf_WanderTime(self) = AI_EvalFunc_MATHRandFloat_C(5.0f, 20.0f);
    // The track change is left to the caller: a message handler must name track 2, while the wait
    // track, already running as the behaviour, changes the current one.
    SetClass(self, kWandering, kWanderCode);
    AI_EvalFunc_ACTActionSet_C(flyer, kFlapAction);
}

// This replaces the track that is running, so it may only be called from a behaviour track, as the
// wait and wander tracks do.
void StartChasing(AI_tdst_Instance *self) {
    SetClass(self, kChasing, kChaseCode);
    AI_EvalFunc_AITrackCurChange_C(Track(kKeyChase));
}

// Node and target are left as they are. After circling, the target still holds the last attack
// point, so a flyer that steers by its own target goes there first and then on to the node that
// follows the stored one.
void BackToWandering(OBJ_tdst_GameObject *flyer, AI_tdst_Instance *self) {
    F::mf_WanderStart(self) = Now();
    F::mf_WanderTime(self) = AI_EvalFunc_MATHRandFloat_C(5.0f, 20.0f);
    SetClass(self, kWandering, kWanderCode);
    AI_EvalFunc_ACTActionSet_C(flyer, kFlapAction);
    AI_EvalFunc_AITrackCurChange_C(Track(kKeyWander));
}

OBJ_tdst_GameObject *Owner(AI_tdst_Instance *self) { return AIModel_ResolveRef(F::mo_Owner(self)); }

// Without an owner there is no list to leave and nothing happens. Callers that go on to Die do
// this first, while the owner can still find the member.
void LeaveFlock(OBJ_tdst_GameObject *flyer, AI_tdst_Instance *self) {
    int32_t out = 0;
    if (OBJ_tdst_GameObject *owner = Owner(self)) FlockOwner_fn_RemoveMember(owner, &out, flyer);
}

// The flyer faces the sight with the up axis banked by word 25 (or upright).
void Face(OBJ_tdst_GameObject *flyer, const MATH_tdst_Vector &sight, const MATH_tdst_Vector &up) {
    AI_EvalFunc_OBJRotationSet_C(flyer, &sight, &up);
}

// Banking from the previous velocity to the new one, facing the sight, then the wing beat.
void BankAndFace(OBJ_tdst_GameObject *flyer, AI_tdst_Instance *self, const MATH_tdst_Vector &sight) {
    // The turn is measured between the two stored velocities, so a caller must copy the velocity
    // to the previous one before changing it; otherwise the turn is zero and the bank fades out.
    // With the gain of 20, a turn of about 0.039 already reaches the full bank.
    F::mf_Bank(self) = Flight_Bank(F::mf_Bank(self), F::mv_PrevVelocity(self), F::mv_Velocity(self), 20.0f, Dt());
    Face(flyer, sight, Flight_BankedUp(F::mv_Velocity(self), F::mf_Bank(self)));
    FlockFlyer_fn_UpdateWingBeat(flyer);
}

void SetSpeed(OBJ_tdst_GameObject *flyer, AI_tdst_Instance *self) { AI_EvalFunc_DYNSpeedSet_C(flyer, &F::mv_Velocity(self)); }

// The own sight blended by dt x 10 towards the level direction to the hero.
MATH_tdst_Vector SightToHero(AI_tdst_Instance *self, OBJ_tdst_GameObject *hero) {
    // Dropping the height keeps the flyer from pitching down at a hero below it.
    const MATH_tdst_Vector to = Unit(Flat(Sub(PositionOf(hero), F::mv_OwnPosition(self))));
    MATH_tdst_Vector out{};
    AI_EvalFunc_MATHVecBlend_C(&F::mv_Sight(self), &to, std::clamp(Dt() * 10.0f, 0.0f, 1.0f), &out);
    return out;
}

// The flock's pull: the separation from the other members clamped to 0.25, times dt x 60.
MATH_tdst_Vector Separation(OBJ_tdst_GameObject *flyer, AI_tdst_Instance *self, float radius2) {
    MATH_tdst_Vector away{};
    if (OBJ_tdst_GameObject *owner = Owner(self)) FlockOwner_fn_GetSeparation(owner, &away, flyer, radius2);
    // At 60 frames per second dt x 60 is 1, so the pull adds at most 0.25 to the velocity in a
    // frame. At 30 frames it is 2 and adds up to 0.5, which gives the same change per second.
    return Scale(Flight_Clamp(away, 0.25f), Dt() * 60.0f);
}

// Steering of the wander and path tracks: the leader's pull for members, the target for the leader.
void FollowTheFlock(OBJ_tdst_GameObject *flyer, AI_tdst_Instance *self) {
    // Saved before any steering, because BankAndFace compares it with the final velocity.
    F::mv_PrevVelocity(self) = F::mv_Velocity(self);
    OBJ_tdst_GameObject *owner = Owner(self);
    // Only a trace: without an owner the leader stays null and the flyer goes on towards its own
    // target.
    if (!owner) AIModel_Trace("FlockFlyer : no flock owner");
    uint32_t leaderRef = 0;
    if (owner) FlockOwner_fn_GetLeader(owner, &leaderRef);
    OBJ_tdst_GameObject *leader = AIModel_ResolveRef(leaderRef);
    MATH_tdst_Vector step{};
    // The leader finds itself here and must not home on its own position, so it takes the other
    // branch, as does a flyer whose owner names no leader.
    const bool follows = leader && leader != flyer;
    if (follows) {
        // Homing alone would draw the members onto one point; the separation from neighbours less
        // than 1 away works against that.
        F::mv_Velocity(self) = Add(F::mv_Velocity(self), Separation(flyer, self, 1.0f));
        const MATH_tdst_Vector at = PositionOf(leader);
        FlockFlyer_fn_HomingStep(flyer, &step, &at);
    } else {
        FlockFlyer_fn_HomingStep(flyer, &step, &F::mv_Target(self));
    }
    F::mv_Velocity(self) = Add(F::mv_Velocity(self), step);
    // The speed limits depend on the role in this frame, so a member that becomes leader changes
    // to the leader's range at once.
    F::mv_Velocity(self) = follows ? Flight_LimitSpeed(F::mv_Velocity(self), F::mf_MinSpeed(self), F::mf_MaxSpeed(self))
                                   : Flight_LimitSpeed(F::mv_Velocity(self), F::mf_LeaderMinSpeed(self),
                                                       F::mf_LeaderMaxSpeed(self));
    SetSpeed(flyer, self);
    BankAndFace(flyer, self, Unit(F::mv_Velocity(self)));
}

// A null velocity cannot be steered: it becomes (0, 0, 0.1) for this frame.
bool Unstick(AI_tdst_Instance *self) {
    // Flight_LimitSpeed leaves a null vector null, so a flyer at rest would have no direction to
    // face or bank about. True tells the track to stop for this frame; steering starts from the
    // small upward velocity in the next one.
    if (!IsZero(F::mv_Velocity(self))) return false;
    F::mv_Velocity(self) = {0.0f, 0.0f, 0.1f};
    return true;
}

// This decides when a path point counts as reached, so a chaser has to come closer before it moves
// on to the next.
float ArrivalRadius(AI_tdst_Instance *self) { return F::mi_Chaser(self) == 1 ? 2.0f : 5.0f; }

void Steer(OBJ_tdst_GameObject *flyer, AI_tdst_Instance *self) {
    MATH_tdst_Vector v{};
    FlockFlyer_fn_Steer(flyer, &v, &F::mv_Target(self), &F::mv_Velocity(self));
    F::mv_Velocity(self) = v;
}

// The hurt carries the stun type and no damage, so ProcessHurt takes its slow-down branch and the
// life is untouched.
void HurtSelf(OBJ_tdst_GameObject *flyer) {
    AI_tdst_Message hurt{};
    hurt.st_Sender = Ref32::Of(flyer);
    hurt.i_Id = kHurtId;
    hurt.i_Int1 = Hurt_WordPack({.i_Type = kStunType});
    AI_EvalFunc_MSGSend_C(flyer, &hurt);
}

// The frozen behaviour: nothing until a command frees it.
int FrozenTrack() { return AIModel_C_TrackDone; }

} // namespace

// The slow factor scales the step and not the top speed: with dt x 60 = 1 and a factor of 0.5, the
// pull towards the target adds at most 0.125 instead of 0.25. The position used is the one the
// frame track stored.
void FlockFlyer_fn_Steer(OBJ_tdst_GameObject *flyer, MATH_tdst_Vector *out, const MATH_tdst_Vector *target,
                         const MATH_tdst_Vector *velocity) {
    F::Procedure scope(flyer);
    AI_tdst_Instance *self = Self();
    *out = Flight_Arrive(Sub(*target, F::mv_OwnPosition(self)), *velocity, Dt() * 60.0f * F::mf_SlowFactor(self),
                         F::mf_SteerMaxSpeed(self), F::mf_SlowRadius(self), F::mf_LeaderMinSpeed(self));
}

// Gives a change of velocity for the caller to add, where Steer gives a whole new velocity. At 60
// frames per second a point 10 away yields a step of length 0.25, one 0.1 away a step of 0.1.
void FlockFlyer_fn_HomingStep(OBJ_tdst_GameObject *flyer, MATH_tdst_Vector *out, const MATH_tdst_Vector *point) {
    F::Procedure scope(flyer);
    *out = Scale(Flight_Clamp(Sub(*point, F::mv_OwnPosition(Self())), 0.25f), Dt() * 60.0f);
}

void FlockFlyer_fn_UpdateWingBeat(OBJ_tdst_GameObject *flyer) {
    F::Procedure scope(flyer);
    AI_tdst_Instance *self = Self();
    // The sets differ in thresholds and base rate. At a vertical speed of -1.5 a chaser still
    // flaps while a member takes action 3; at +1.5 the flap rate heads for 70 for a chaser and 15
    // for a member.
    static constexpr Flight_tdst_Wings kChaser{{4, 3, kFlapAction}, -4.0f, -2.0f, 60.0f},
        kMember{{4, 3, kFlapAction}, -3.0f, -1.0f, 5.0f};
    Flight_WingBeat(flyer, F::mi_Chaser(self) ? kChaser : kMember, F::mv_Velocity(self).z, &F::mf_WingRate(self));
}

void FlockFlyer_fn_GetAttackPoint(OBJ_tdst_GameObject *flyer, MATH_tdst_Vector *out) {
    F::Procedure scope(flyer);
    // The cache is refreshed here as well, so the procedure does not depend on what its caller has
    // done.
    g_flockFlyerRefs.Refresh();
    OBJ_tdst_GameObject *hero = g_flockFlyerRefs.Object(kKeyHero);
    const MATH_tdst_Vector heroAt = PositionOf(hero);
    MATH_tdst_Vector point{};
    if (Hanging(HeroState(hero))) {
        MATH_tdst_Vector sight{};
        AI_EvalFunc_OBJSightGet_C(hero, &sight);
        // The negative distance puts the point 4 behind the hero, against his sight, and needs no
        // layout from the combat manager.
        point = AddScaled(heroAt, sight, -4.0f);
    } else if (OBJ_tdst_GameObject *manager = g_flockFlyerRefs.Object(kKeyCombat)) {
        // The layout is placed for this hero and this flyer before its two points are read; the
        // points belong to the manager, not to the flyer, so the calls must stay together and in
        // this order.
        MatrixLayout_fn_PlaceActor(manager, AIModel_Ref(hero), AIModel_Ref(flyer), kLayoutFlags);
        MATH_tdst_Vector a{}, b{};
        CombatMgr_fn_GetLayoutPoint1(manager, &a);
        CombatMgr_fn_GetLayoutPoint2(manager, &b);
        const MATH_tdst_Vector m = Scale(Add(a, b), 0.5f);
        // The point lies 4 beyond the middle of the two, seen from the hero. With the hero at the
        // origin and points (4, 2, 0) and (4, -2, 0), the middle is (4, 0, 0) and the result (8,
        // 0, 0), before the raise.
        point = AddScaled(m, Unit(Sub(m, heroAt)), 4.0f);
    }
    // Both cases are raised alike, so the flyer circles above the place and has height to dive
    // from.
    point.z += 3.5f;
    *out = point;
}

void FlockFlyer_fn_Die(OBJ_tdst_GameObject *flyer) {
    F::Procedure scope(flyer);
    AI_tdst_Instance *self = Self();
    g_flockFlyerRefs.Refresh();
    // The notice goes out first, before the flyer is hidden and loses its collision. Without a
    // witness that resolves, nobody is told.
    if (OBJ_tdst_GameObject *witness = AIModel_ResolveRef(F::mo_DeathWitness(self))) {
        AI_tdst_Message notice{};
        notice.st_Sender = Ref32::Of(flyer);
        notice.i_Id = kEventId;
        notice.i_Int1 = kDeathNotice;
        AI_EvalFunc_MSGSend_C(witness, &notice);
    }
    SetClass(self, kDead, kDeadCode);
    AI_EvalFunc_ACTActionSet_C(flyer, kDeadAction);
    // The object is hidden here, not destroyed; the dead track destroys it later, so references to
    // it still resolve for a while.
    AI_EvalFunc_OBJHiddenSet_C(flyer, 1);
    // Bit 4 is part of the 0x1004 that a fatal hurt passes to the dynamics before it sets gravity.
    // Only with this bit is gravity taken away, so that the hidden body does not go on falling.
    if (AI_EvalFunc_DYNFlagsGet_C(flyer) & 4) {
        const MATH_tdst_Vector none{};
        AI_EvalFunc_DYNGravitySet_C(flyer, &none);
    }
    AI_EvalFunc_COLCobFlagsSetMask_C(flyer, 0, -1);
    AI_EvalFunc_COLInstanceFlags_C(flyer, 0, -1);
    // The dead track counts its 16 s from this stamp.
    F::mf_FallTime(self) = Now();
    AI_EvalFunc_AITrackCurChange_C(Track(kKeyDead));
}

void FlockFlyer_fn_Init(OBJ_tdst_GameObject *flyer) {
    F::Procedure scope(flyer);
    AI_tdst_Instance *self = Self();
    AI_EvalFunc_OBJHiddenSet_C(flyer, 0);
    // Showing the flyer again is done on each call; the set-up below is only for class 0, before
    // any behaviour has set a class. Wait and start orders both call this, and a flyer already
    // flying must not get its life back or drop into the idle action.
    if (F::mi_Class(self) != 0) return;
    AI_EvalFunc_AIByteSet_C(flyer, 127);
    AI_EvalFunc_MSGEnable_C(flyer);
    AI_EvalFunc_DYNHighFlagSet_C(flyer);
    AI_EvalFunc_COLZoneTagSet_C(flyer, 2, 1);
    AI_EvalFunc_OBJUserBitsSetMask_C(flyer, 2, 0);
    AI_EvalFunc_OBJControlFlagsSetMask_C(flyer, 0x8000000, 0);
    AI_EvalFunc_ACTActionSet_C(flyer, kIdleAction);
    F::mi_Flags(self) |= kReadyFlag;
    F::mf_Squared(self) *= F::mf_Squared(self);
    F::mf_Life(self) = F::mf_InitialLife(self);
    if (F::mi_Chaser(self) == 1) AI_EvalFunc_COLZoneFlagsSetMask_C(flyer, 32, 0);
}

// Called as a dive starts, so an object hit in one dive can be hit again in the next. Count and
// words are cleared together because the search goes by the count.
void FlockFlyer_fn_ResetHitList(OBJ_tdst_GameObject *flyer) {
    F::Procedure scope(flyer);
    AI_tdst_Instance *self = Self();
    F::mi_HitCount(self) = 0;
    for (int32_t i = 0; i < 3; ++i) F::ao_HitList(self, i) = 0;
}

void FlockFlyer_fn_ProcessLevelEvent(OBJ_tdst_GameObject *flyer, int32_t *out, const AI_tdst_Message *message) {
    F::Procedure scope(flyer);
    AI_tdst_Instance *self = Self();
    g_flockFlyerRefs.Refresh();
    *out = 0;
    // Event 551 only stores the object it carries and changes neither class nor track.
    if (message->i_Int1 == kWitness) {
        F::mo_Order551Object(self) = message->st_Second.ul_Word;
        return;
    }
    if (message->i_Int1 != kOrder) return;
    // A flyer already sent off to the camera keeps its owner, network and class on a wait or start
    // order, and is only put on the wander track.
    const bool camera = F::mi_Class(self) == kCamera;
    switch (message->i_Int2) {
    case kWait:
        FlockFlyer_fn_Init(flyer);
        if (camera) {
            AI_EvalFunc_AITrackChange_C(2, Track(kKeyWander));
            break;
        }
        // Owner and network must be stored now, since the wait track later calls StartWandering,
        // which asks this network for its first node.
        TakeOrder(self, *message);
        AI_EvalFunc_ACTActionSet_C(flyer, kIdleAction);
        // Messages are handled outside the behaviour track, so track 2 is named explicitly.
        AI_EvalFunc_AITrackChange_C(2, Track(kKeyWait));
        break;
    case kStartWander:
        FlockFlyer_fn_Init(flyer);
        if (!camera) {
            TakeOrder(self, *message);
            // Class, target and action are ready before the wander track gets its first turn.
            StartWandering(flyer, self);
        }
        AI_EvalFunc_AITrackChange_C(2, Track(kKeyWander));
        break;
    case kEnd:
        // A first float of exactly 1.0 asks for an immediate end, whatever the flyer is doing.
        if (message->f_Float1 == 1.0f) {
            FlockFlyer_fn_Die(flyer);
        } else if (AI_EvalFunc_AITrackIs_C(2, Track(kKeyWait))) {
            FlockFlyer_fn_Die(flyer);
            *out = 1;
        } else {
            // With this flag the chase track reads the target as an offset along the camera's axes
            // and no longer as a place in the world: 3 along the second axis, and a random amount
            // from -1 to 1 along the other two.
            F::mi_Flags(self) |= kCameraFlag;
            F::mv_Target(self) = {AI_EvalFunc_MATHRandFloat_C(-1.0f, 1.0f), 3.0f,
                                  AI_EvalFunc_MATHRandFloat_C(-1.0f, 1.0f)};
            SetClass(self, kCamera, kCameraCode);
        }
        break;
    default: break;
    }
}

void FlockFlyer_fn_ProcessCommand(OBJ_tdst_GameObject *flyer, int32_t *out, const AI_tdst_Message *message) {
    F::Procedure scope(flyer);
    AI_tdst_Instance *self = Self();
    g_flockFlyerRefs.Refresh();
    *out = 0;
    if (message->i_Int1 == kLanded) {
        AI_EvalFunc_COLCobFlagsSetMask_C(flyer, 0, 1);
        const MATH_tdst_Vector none{};
        // Gravity and speed are both cleared, because the frozen track does nothing and would not
        // correct a body that still moved.
        AI_EvalFunc_DYNGravitySet_C(flyer, &none);
        AI_EvalFunc_DYNSpeedSet_C(flyer, &none);
        SetClass(self, kFrozen, kFrozenCode);
        AI_EvalFunc_AITrackChange_C(2, Track(kKeyFrozen));
        *out = 1;
    } else if (message->i_Int1 == kTakeOff) {
        // The reverse of the landing's collision change: 1 is passed here as the second argument,
        // there as the third.
        AI_EvalFunc_COLCobFlagsSetMask_C(flyer, 1, 0);
        *out = 1;
    }
}

void FlockFlyer_fn_ProcessHurt(OBJ_tdst_GameObject *flyer, int32_t *out, const AI_tdst_Message *message) {
    F::Procedure scope(flyer);
    AI_tdst_Instance *self = Self();
    g_flockFlyerRefs.Refresh();
    *out = 0;
    // A stun costs no life. Each new one renews the start time, so the 10 s of slow-down count
    // from the last.
    if (Hurt_WordUnpack(message->i_Int1).i_Type == kStunType) {
        F::mi_Flags(self) |= kSlowedFlag;
        F::mf_SlowTime(self) = Now();
        return;
    }
    // Life stops at 0 however large the damage: 5 left and a hurt of 8 gives 0, not -3.
    F::mf_Life(self) = std::max(F::mf_Life(self) - message->f_Float1, 0.0f);
    // The dying test keeps later hurts during the fall from leaving the managers or the flock a
    // second time and from restarting the fall.
    if (F::mf_Life(self) > 0.0f || F::mi_Class(self) == kDying) return;
    SetClass(self, kDying, kDyingCode);
    // Object time factor, stored factor and flag are reset together. If the flag stayed set, the
    // frame track would lower the factor again and the body would fall in slow motion.
    AI_EvalFunc_OBJTimeFactorSet_C(flyer, 1.0f);
    F::mf_SlowFactor(self) = 1.0f;
    F::mi_Flags(self) &= ~kSlowedFlag;
    // A fighter is known to the combat and actor managers, any other flyer to its flock owner, so
    // each leaves the place that lists it before it falls.
    if (F::mi_Fighter(self)) {
        if (OBJ_tdst_GameObject *combat = g_flockFlyerRefs.Object(kKeyCombat))
            CombatMgr_fn_RemoveActor(combat, kFighters, AIModel_Ref(flyer));
        if (OBJ_tdst_GameObject *actors = g_flockFlyerRefs.Object(kKeyActors))
            Actor_Manager_RemoveActor(actors, kFighters, flyer);
    } else {
        LeaveFlock(flyer, self);
    }
    F::mf_DeathTime(self) = Now();
    AI_EvalFunc_COLCobFlagsSetMask_C(flyer, 0, 4);
    AI_EvalFunc_DYNFlagsSetMask_C(flyer, 0x1004, 0);
    const MATH_tdst_Vector forces{1.5f, 1.5f, 0.0f}, gravity{0.0f, 0.0f, -20.0f};
    AI_EvalFunc_DYNExtVecSet_C(flyer, &forces);
    // From here the body is moved by gravity, 20 downwards, and the fall track sets no speed.
    AI_EvalFunc_DYNGravitySet_C(flyer, &gravity);
    AI_EvalFunc_ACTActionSet_C(flyer, kFallAction);
    AI_EvalFunc_AITrackChange_C(2, Track(kKeyFall));
    *out = 1;
}

void VellBird_fn_CheckForWeaponCollision2(OBJ_tdst_GameObject *flyer, int32_t *out) {
    F::Procedure scope(flyer);
    AI_tdst_Instance *self = Self();
    *out = F::mi_HitCount(self);
    // Without bit 8 in the collision flags no overlap is searched. The count is already in out, so
    // each early return still reports the hits so far.
    if (!(AI_EvalFunc_COLFirstCobFlagsGet_C(flyer) & 8)) return;
    constexpr int32_t kMost = 3;
    // Room for three, the same as the hit list. If the array has no elements, found becomes 0 and
    // the procedure ends as if nothing had been met.
    AIModel_LocalArray met(kMost);
    const int32_t found =
        met.Elements() ? AI_EvalFunc_COLBVOverlapList_C(flyer, met.Elements(), kMost, 2, COL_C_CollectOtherZoneMeetsBV, -1, 0, 0)
                       : 0;
    if (found <= 0) return;
    AI_EvalFunc_ACTNextItemGet_C(flyer);
    AI_tdst_Message hurt{};
    hurt.st_Sender = Ref32::Of(flyer);
    hurt.i_Id = kHurtId;
    hurt.i_Int1 = Hurt_WordPack({.i_Type = 4, .i_SubCode = 1, .i_Direction = 4});
    // The damage travels in the first float, the same place where ProcessHurt reads it, and the
    // flyer's sight gives the direction.
    hurt.f_Float1 = F::mf_WeaponDamage(self);
    MATH_tdst_Vector sight{};
    AI_EvalFunc_OBJSightGet_C(flyer, &sight);
    hurt.af_Vector1[0] = sight.x, hurt.af_Vector1[1] = sight.y, hurt.af_Vector1[2] = sight.z;
    // Count and list are kept in the flyer's variables, so over the many frames of one strike a
    // victim is hurt once. No extra hit step is needed, hence the null.
    Flight_HitOnce(flyer, met.Elements(), found, &F::mi_HitCount(self), &F::ao_HitList(self, 0), &hurt, nullptr);
    *out = F::mi_HitCount(self);
}

void FlockOwner_fn_GetLeader(OBJ_tdst_GameObject *owner, uint32_t *out) {
    // The scope comes before Self(), because the variables read below follow the owner's layout
    // and not that of the flyer that called.
    O::Procedure scope(owner);
    AI_tdst_Instance *self = Self();
    // The leader is kept as a slot number. One outside the 25 slots gives 0, and the asking member
    // then steers by its own target.
    const int32_t leader = O::mi_Leader(self);
    *out = leader >= 0 && leader < 25 ? O::ao_Members(self, leader) : 0;
}

void FlockOwner_fn_GetSeparation(OBJ_tdst_GameObject *owner, MATH_tdst_Vector *out, OBJ_tdst_GameObject *member,
                                 float radius2) {
    O::Procedure scope(owner);
    AI_tdst_Instance *self = Self();
    *out = {};
    // The stored count is clamped so that a bad value cannot lead past the 25 member slots.
    const int32_t count = std::clamp(O::mi_Count(self), 0, 25);
    const uint32_t ref = AIModel_Ref(member);
    // Only a listed member is pushed; for any other object the result stays null.
    if (AIModel_RefListFind([&](int32_t j) -> uint32_t & { return O::ao_Members(self, j); }, count, ref) < 0) return;
    const MATH_tdst_Vector at = PositionOf(member);
    for (int32_t j = 0; j < count; ++j) {
        OBJ_tdst_GameObject *other = AIModel_ResolveRef(O::ao_Members(self, j));
        if (!other || other == member) continue;
        const MATH_tdst_Vector away = Sub(at, PositionOf(other));
        // The radius comes squared, which saves a square root per member. The offsets are summed
        // unscaled: with the member at the origin, others at (0.5, 0, 0) and (2, 0, 0) and a
        // squared radius of 1, only the first counts and gives (-0.5, 0, 0), which the caller then
        // shortens to 0.25.
        if (Dot(away, away) < radius2) *out = Add(*out, away);
    }
}

void FlockOwner_fn_RemoveMember(OBJ_tdst_GameObject *owner, int32_t *out, OBJ_tdst_GameObject *member) {
    O::Procedure scope(owner);
    AI_tdst_Instance *self = Self();
    *out = 0;
    const int32_t count = std::clamp(O::mi_Count(self), 0, 25);
    const int32_t at =
        AIModel_RefListFind([&](int32_t j) -> uint32_t & { return O::ao_Members(self, j); }, count, AIModel_Ref(member));
    if (at < 0) {
        AIModel_Trace("FlockOwner : member not in the flock");
        return;
    }
    // The members behind the gap move down, so the list stays dense and in order: A, B, C, D
    // without B becomes A, C, D, 0 with a count of 3. The leader's slot number is not changed, so
    // whoever moves into that slot leads from then on.
    for (int32_t j = at; j + 1 < count; ++j) O::ao_Members(self, j) = O::ao_Members(self, j + 1);
    O::ao_Members(self, count - 1) = 0;
    O::mi_Count(self) = count - 1;
    // The owner's second counter falls along with the list.
    O::mi_Generated(self) -= 1;
}

int FlockFlyer_FrameTrack() {
    OBJ_tdst_GameObject *flyer = Me();
    AI_tdst_Instance *self = Self();
    if (!F::Fits(self)) return AIModel_C_TrackDone;
    // Position and sight are stored before the messages are handled, so handlers and behaviour
    // steer by this frame's values and not by the last ones.
    F::mv_OwnPosition(self) = PositionOf(flyer);
    AI_EvalFunc_OBJSightGet_C(flyer, &F::mv_Sight(self));
    // The returned factor is kept as next frame's input; Steer and the chase track also read it to
    // slow the flight itself.
    F::mf_SlowFactor(self) = Flight_SlowDown(flyer, &F::mi_Flags(self), kSlowedFlag, F::mf_SlowTime(self), F::mf_SlowFactor(self));
    return FlockFlyer_MessageTrack();
}

int FlockFlyer_MessageTrack() {
    OBJ_tdst_GameObject *flyer = Me();
    if (!F::Fits(Self())) return AIModel_C_TrackDone;
    if (AI_EvalFunc_INOCurrentCodeIs_C(kDebugCode)) HurtSelf(flyer);
    // The loop empties the queue in one go. It relies on the get call to take the message out,
    // since nothing else here lowers the count; messages with another id are dropped.
    while (AI_EvalFunc_MSGCount_C(flyer) > 0) {
        // Handlers work on a copy, so what they do to the queue cannot alter the message they are
        // reading.
        const AI_tdst_Message message = *AI_EvalFunc_MSGGetLast_C(flyer);
        int32_t out = 0;
        if (message.i_Id == kCommandId) FlockFlyer_fn_ProcessCommand(flyer, &out, &message);
        else if (message.i_Id == kHurtId) FlockFlyer_fn_ProcessHurt(flyer, &out, &message);
        else if (message.i_Id == kEventId) FlockFlyer_fn_ProcessLevelEvent(flyer, &out, &message);
    }
    return AIModel_C_TrackDone;
}

int FlockFlyer_WaitTrack() {
    OBJ_tdst_GameObject *flyer = Me();
    AI_tdst_Instance *self = Self();
    if (!F::Fits(self)) return AIModel_C_TrackDone;
    g_flockFlyerRefs.Refresh();
    // Nothing moves until the start signal is set from outside this track; then the chaser word
    // decides between hunting the hero and wandering with the flock.
    if (!F::mi_StartSignal(self)) return AIModel_C_TrackDone;
    if (F::mi_Chaser(self)) {
        StartChasing(self);
        return AIModel_C_TrackDone;
    }
    StartWandering(flyer, self);
    AI_EvalFunc_AITrackCurChange_C(Track(kKeyWander));
    return AIModel_C_TrackDone;
}

int FlockFlyer_WanderTrack() {
    OBJ_tdst_GameObject *flyer = Me();
    AI_tdst_Instance *self = Self();
    if (!F::Fits(self)) return AIModel_C_TrackDone;
    g_flockFlyerRefs.Refresh();
    // Code 163 sends a wandering flock against the hero (a debugging hook of the model).
    if (AI_EvalFunc_INOCurrentCodeIs_C(kDebugCode)) {
        // A chaser goes straight for the hero, while another flyer first flies to the attack point
        // and circles there.
        if (F::mi_Chaser(self)) StartChasing(self);
        else AI_EvalFunc_AITrackCurChange_C(Track(kKeyApproach));
        return AIModel_C_TrackDone;
    }
    // The next node is picked on coming within 2 or 5 of the target, not on reaching it exactly,
    // so the flyer does not have to stop or turn back for a point it just misses.
    if (Distance(F::mv_Target(self), F::mv_OwnPosition(self)) < ArrivalRadius(self)) {
        SetClass(self, kWandering, kWanderCode);
        TargetNode(self, AI_EvalFunc_NETNextGet_C(flyer, Network(self), AIModel_ResolveRef(F::mo_Node(self)), 1, -1));
    }
    if (Unstick(self)) return AIModel_C_TrackDone;
    FollowTheFlock(flyer, self);
    return AIModel_C_TrackDone;
}

int FlockFlyer_ApproachTrack() {
    OBJ_tdst_GameObject *flyer = Me();
    AI_tdst_Instance *self = Self();
    if (!F::Fits(self)) return AIModel_C_TrackDone;
    g_flockFlyerRefs.Refresh();
    // The attack point moves with the hero, so it is worked out anew each frame.
    FlockFlyer_fn_GetAttackPoint(flyer, &F::mv_Target(self));
    if (Distance(F::mv_Target(self), F::mv_OwnPosition(self)) < 4.0f) {
        // The circling's length and the wait before a dive are drawn on arrival, so birds that
        // arrive together do not dive or give up in step.
        F::mf_CircleStart(self) = Now();
        F::mf_DiveDelay(self) = AI_EvalFunc_MATHRandFloat_C(3.0f, 6.0f);
        F::mf_CircleTime(self) = AI_EvalFunc_MATHRandFloat_C(15.0f, 30.0f);
        AI_EvalFunc_AITrackCurChange_C(Track(kKeyCircle));
        AI_EvalFunc_ACTActionSet_C(flyer, kCircleAction);
        return AIModel_C_TrackDone;
    }
    F::mv_PrevVelocity(self) = F::mv_Velocity(self);
    Steer(flyer, self);
    SetSpeed(flyer, self);
    OBJ_tdst_GameObject *hero = g_flockFlyerRefs.Object(kKeyHero);
    // Far off, the flyer looks where it flies; within 5 it turns its sight to the hero while still
    // moving along its velocity. With no hero it keeps looking ahead.
    const bool near = hero && Distance(PositionOf(hero), F::mv_OwnPosition(self)) < 5.0f;
    BankAndFace(flyer, self, near ? SightToHero(self, hero) : Unit(F::mv_Velocity(self)));
    return AIModel_C_TrackDone;
}

int FlockFlyer_CircleTrack() {
    OBJ_tdst_GameObject *flyer = Me();
    AI_tdst_Instance *self = Self();
    if (!F::Fits(self)) return AIModel_C_TrackDone;
    g_flockFlyerRefs.Refresh();
    FlockFlyer_fn_GetAttackPoint(flyer, &F::mv_Target(self));
    const float now = Now();
    // The time limit is tested before the dive, so a flyer whose circling has run out returns to
    // wandering even if a dive were possible.
    if (now - F::mf_CircleStart(self) > F::mf_CircleTime(self)) {
        BackToWandering(flyer, self);
        return AIModel_C_TrackDone;
    }
    OBJ_tdst_GameObject *hero = g_flockFlyerRefs.Object(kKeyHero);
    const MATH_tdst_Vector heroAt = PositionOf(hero);
    // A dive needs all four: the delay over, the flyer within 5 of its attack point, a hero state
    // other than 21, and less than 3 between the two heights. With the hero at height 10, a flyer
    // at 12.5 may dive and one at 13.5 may not.
    if (now - F::mf_DiveDelayStart(self) > F::mf_DiveDelay(self) &&
        Distance(F::mv_Target(self), F::mv_OwnPosition(self)) < 5.0f && HeroState(hero) != kHeroNoDive &&
        std::abs(heroAt.z - F::mv_OwnPosition(self).z) < 3.0f) {
        FlockFlyer_fn_ResetHitList(flyer);
        // The dive builds its speed up from zero, so nothing of the circling speed may remain.
        F::mv_Velocity(self) = {};
        F::mf_DiveSpeed(self) = 0.0f;
        AI_EvalFunc_ACTActionSet_C(flyer, kDiveAction);
        AI_EvalFunc_AITrackCurChange_C(Track(kKeyDive));
        return AIModel_C_TrackDone;
    }
    Steer(flyer, self);
    SetSpeed(flyer, self);
    // Circling keeps the up axis vertical and has neither bank nor wing beat, so the circling
    // action plays as it is.
    Face(flyer, SightToHero(self, hero), kUp);
    return AIModel_C_TrackDone;
}

int FlockFlyer_ChaseTrack() {
    OBJ_tdst_GameObject *flyer = Me();
    AI_tdst_Instance *self = Self();
    if (!F::Fits(self)) return AIModel_C_TrackDone;
    g_flockFlyerRefs.Refresh();
    F::mv_PrevVelocity(self) = F::mv_Velocity(self);
    OBJ_tdst_GameObject *hero = g_flockFlyerRefs.Object(kKeyHero);
    // The distance is checked every eleventh frame only. A flyer more than 20 from the hero gives
    // up, and leaves the flock before it dies so that the owner's list does not keep it.
    if (AI_guc_FrameCounter % 11 == 0 && hero && AI_EvalFunc_OBJDistSquared_C(flyer, hero) > kChaseReach2) {
        LeaveFlock(flyer, self);
        FlockFlyer_fn_Die(flyer);
        return AIModel_C_TrackDone;
    }
    MATH_tdst_Vector contacts{};
    bool touched = false;
    for (const int32_t kind : {64, 128, 0x100000}) {
        if (!AI_EvalFunc_COLReportExists_C(flyer, kind)) continue;
        MATH_tdst_Vector at{};
        AI_EvalFunc_COLReportContactGet_C(flyer, kind, &at);
        contacts = Add(contacts, at);
        touched = true;
    }
    // The contacts of the three kinds are added up and the sum gives the new direction, at half
    // the old speed: a flyer moving at 6 leaves at 3, before the steering below bends its course
    // again.
    if (touched) F::mv_Velocity(self) = Scale(Unit(contacts), Length(F::mv_Velocity(self)) * 0.5f);
    if (F::mi_Flags(self) & kCameraFlag) {
        OBJ_tdst_GameObject *camera = g_flockFlyerRefs.Object(kKeyCamera);
        MATH_tdst_Vector a{}, b{}, c{};
        AI_EvalFunc_OBJAxisGetB_C(camera, &a);
        AI_EvalFunc_OBJAxisGetC_C(camera, &b);
        AI_EvalFunc_OBJAxisGetA_C(camera, &c);
        const MATH_tdst_Vector &offset = F::mv_Target(self);
        // The offset is laid along the camera's axes, so the goal moves and turns with the view.
        // An offset of (0.5, 3, -0.2) means 0.5 along a, 3 along b and -0.2 along c.
        const MATH_tdst_Vector target =
            Add(PositionOf(camera), Add(Scale(a, offset.x), Add(Scale(b, offset.y), Scale(c, offset.z))));
        MATH_tdst_Vector v{};
        FlockFlyer_fn_Steer(flyer, &v, &target, &F::mv_Velocity(self));
        F::mv_Velocity(self) = v;
        // On coming within 3 of that point the flyer has finished its exit and is removed.
        if (Distance(target, F::mv_OwnPosition(self)) < 3.0f) {
            LeaveFlock(flyer, self);
            FlockFlyer_fn_Die(flyer);
            return AIModel_C_TrackDone;
        }
    } else {
        // The radius is stored as a plain length, while the separation compares squared distances.
        const float r = F::mf_SeparationRadius(self);
        F::mv_Velocity(self) = Add(F::mv_Velocity(self), Separation(flyer, self, r * r));
        MATH_tdst_Vector heroSpeed{};
        AI_EvalFunc_DYNSpeedGet_C(hero, &heroSpeed);
        // Aims where the hero will be in half a second, and 1 above: a hero at the origin moving
        // at (4, 0, 0) gives (2, 0, 1).
        const MATH_tdst_Vector target = Add(AddScaled(PositionOf(hero), heroSpeed, 0.5f), kUp);
        MATH_tdst_Vector v{};
        FlockFlyer_fn_Steer(flyer, &v, &target, &F::mv_Velocity(self));
        F::mv_Velocity(self) = v;
    }
    // While an action with flag 1 is still playing, the new velocity is stored but neither sent to
    // the dynamics nor used to turn the flyer, so the action is not disturbed.
    if (!AI_EvalFunc_ACTActionFlagTest_C(flyer, 1) || AI_EvalFunc_ACTActionFinished_C(flyer)) {
        // The slow factor comes after the limits, so a slowed flyer may go below its least speed:
        // 5 with a factor of 0.05 becomes 0.25.
        F::mv_Velocity(self) = Scale(Flight_LimitSpeed(F::mv_Velocity(self), F::mf_ChaseMinSpeed(self), F::mf_ChaseMaxSpeed(self)),
                                     F::mf_SlowFactor(self));
        SetSpeed(flyer, self);
        BankAndFace(flyer, self, Unit(F::mv_Velocity(self)));
    }
    return AIModel_C_TrackDone;
}

int FlockFlyer_FallTrack() {
    OBJ_tdst_GameObject *flyer = Me();
    AI_tdst_Instance *self = Self();
    if (!F::Fits(self)) return AIModel_C_TrackDone;
    g_flockFlyerRefs.Refresh();
    if (Now() - F::mf_FallTime(self) > kFallFor) {
        FlockFlyer_fn_Die(flyer);
        return AIModel_C_TrackDone;
    }
    MATH_tdst_Vector banking{};
    AI_EvalFunc_OBJAxisGetA_C(flyer, &banking);
    // Each call takes a tenth of the way to upright: (1, 0, 0) becomes (0.9, 0, 0.1). The body
    // rights itself gradually while falling.
    banking = Add(banking, Scale(Sub(kUp, banking), 0.1f));
    AI_EvalFunc_OBJBankingSet_C(flyer, &banking);
    if (AI_EvalFunc_COLReportExists_C(flyer, kGroundQuery)) {
        // Only the code changes; the class stays dying, so a hurt on the ground still cannot start
        // the fall again.
        F::mi_Code(self) = kLandedCode;
        AI_EvalFunc_OBJBankingSet_C(flyer, &kUp);
        AI_EvalFunc_ACTActionSet_C(flyer, kDeadAction);
        AI_EvalFunc_AITrackCurChange_C(Track(kKeyLanded));
    }
    return AIModel_C_TrackDone;
}

int FlockFlyer_LandedTrack() {
    OBJ_tdst_GameObject *flyer = Me();
    if (!F::Fits(Self())) return AIModel_C_TrackDone;
    g_flockFlyerRefs.Refresh();
    // The body stays visible until the dead action has played out, and only then does Die hide it.
    if (AI_EvalFunc_ACTActionFinished_C(flyer)) FlockFlyer_fn_Die(flyer);
    return AIModel_C_TrackDone;
}

int FlockFlyer_DeadTrack() {
    AI_tdst_Instance *self = Self();
    if (!F::Fits(self)) return AIModel_C_TrackDone;
    // The object is gone after this call, so its result is returned directly and nothing of the
    // flyer may be touched any more.
    if (Now() - F::mf_FallTime(self) > kDeadFor) return OBJ_Destroy_C(Me());
    return AIModel_C_TrackDone;
}

int FlockFlyer_InitVariantTrack() {
    OBJ_tdst_GameObject *flyer = Me();
    if (!F::Fits(Self())) return AIModel_C_TrackDone;
    AI_EvalFunc_COLZoneTagSet_C(flyer, 2, 2);
    AI_EvalFunc_OBJUserBitsSetMask_C(flyer, 2, 0);
    FlockFlyer_fn_Init(flyer);
    return AIModel_C_TrackDone;
}

int DiveBird_DiveAttack() {
    OBJ_tdst_GameObject *flyer = Me();
    AI_tdst_Instance *self = Self();
    if (!F::Fits(self)) return AIModel_C_TrackDone;
    g_flockFlyerRefs.Refresh();
    OBJ_tdst_GameObject *hero = g_flockFlyerRefs.Object(kKeyHero);
    const MATH_tdst_Vector heroAt = PositionOf(hero), &own = F::mv_OwnPosition(self);
    const MATH_tdst_Vector towards = Unit(Sub(heroAt, own));
    const float dt = Dt();
    // The action that is playing serves as the state: dive, then strike, then climb. It is read
    // once, so an action set below takes effect in the next frame.
    const int32_t action = AI_EvalFunc_ACTCurrentActionGet_C(flyer);
    if (action == kDiveAction) {
        // Speed grows by 20 per second, reaching 10 after half a second, and the direction is
        // taken anew each frame, so the dive follows a moving hero.
        F::mf_DiveSpeed(self) += 20.0f * dt;
        F::mv_Velocity(self) = Scale(towards, F::mf_DiveSpeed(self));
        SetSpeed(flyer, self);
        // The strike begins near a point 0.5 above the hero's position: for a hero at height 10
        // the flyer must be between 10 and 11, and less than 3 away on the level. Failing that, a
        // contact decides: the hero himself still brings the strike, anything else the climb.
        if (std::abs(own.z - (heroAt.z + 0.5f)) < 0.5f && FlatDistance(heroAt, own) < 3.0f)
            AI_EvalFunc_ACTActionSet_C(flyer, kStrikeAction);
        else if (AI_EvalFunc_COLReportExists_C(flyer, kHitQuery))
            AI_EvalFunc_ACTActionSet_C(flyer, AI_EvalFunc_COLReportOtherGet_C(flyer, kHitQuery) == hero ? kStrikeAction
                                                                                                        : kClimbAction);
    } else if (action == kStrikeAction) {
        // Braking is as strong as the dive's gain; the floor of 0 keeps the flyer from being
        // driven backwards.
        F::mf_DiveSpeed(self) = std::max(F::mf_DiveSpeed(self) - 20.0f * dt, 0.0f);
        F::mv_Velocity(self) = Scale(towards, F::mf_DiveSpeed(self));
        SetSpeed(flyer, self);
        int32_t hits = 0;
        // The weapon is tested only during item 1 of the strike, and the hit list, cleared when
        // the dive began, keeps these repeated tests from hurting one object twice.
        if (AI_EvalFunc_ACTItemGet_C(flyer) == 1) VellBird_fn_CheckForWeaponCollision2(flyer, &hits);
        if (AI_EvalFunc_ACTActionFinished_C(flyer)) AI_EvalFunc_ACTActionSet_C(flyer, kClimbAction);
    } else if (AI_EvalFunc_ACTActionFinished_C(flyer)) {
        F::mf_AttackTime(self) = Now();
        F::mf_AttackDelay(self) = AI_EvalFunc_MATHRandFloat_C(2.0f, 6.0f);
        // The circling starts from rest, so no dive speed is carried over into its steering.
        F::mv_Velocity(self) = {};
        AI_EvalFunc_ACTActionSet_C(flyer, kCircleAction);
        AI_EvalFunc_AITrackCurChange_C(Track(kKeyCircle));
        return AIModel_C_TrackDone;
    }
    const MATH_tdst_Vector flat = Unit(Flat(Sub(heroAt, own)));
    MATH_tdst_Vector sight{};
    AI_EvalFunc_MATHVecBlend_C(&F::mv_SightRef(self), &flat, std::clamp(3.0f * dt, 0.0f, 1.0f), &sight);
    // The turn towards the hero goes on in all phases of the attack, with the body upright; only
    // the return to circling leaves the track before it.
    Face(flyer, sight, kUp);
    return AIModel_C_TrackDone;
}

int DiveBird_FlyPath() {
    OBJ_tdst_GameObject *flyer = Me();
    AI_tdst_Instance *self = Self();
    if (!F::Fits(self)) return AIModel_C_TrackDone;
    g_flockFlyerRefs.Refresh();
    if (Distance(F::mv_OwnPosition(self), F::mv_FlightTarget(self)) < ArrivalRadius(self)) {
        SetClass(self, kWandering, kWanderCode);
        // The path is walked from high numbers to low: 3 leads to point 2, and 0 gives -1, which
        // ends the flight.
        const int32_t index = --F::mi_PathIndex(self);
        if (index < 0) {
            LeaveFlock(flyer, self);
            FlockFlyer_fn_Die(flyer);
            return AIModel_C_TrackDone;
        }
        // There are ten path points, so a larger index is held at the last one: 12 uses point 9,
        // and the flyer stays with it until the index falls below 9.
        TargetNode(self, AIModel_ResolveRef(F::ao_PathPoint(self, std::min(index, 9))));
    }
    if (Unstick(self)) return AIModel_C_TrackDone;
    FollowTheFlock(flyer, self);
    return AIModel_C_TrackDone;
}

int DiveBird_Register() {
    OBJ_tdst_GameObject *flyer = Me();
    AI_tdst_Instance *self = Self();
    if (!F::Fits(self)) return AIModel_C_TrackDone;
    g_flockFlyerRefs.Refresh();
    if (!F::mi_JoinsCombat(self)) return AIModel_C_TrackDone;
    int32_t added = 0;
    if (OBJ_tdst_GameObject *combat = g_flockFlyerRefs.Object(kKeyCombat)) CombatMgr_fn_bAddActor(combat, &added, kFighters, flyer);
    // The flag is also still 0 when there is no combat manager. Either way this is only a trace,
    // and the actor manager is given the bird all the same.
    if (!added) AIModel_Trace("DiveBird_Register : the combat manager refused the bird");
    if (OBJ_tdst_GameObject *actors = g_flockFlyerRefs.Object(kKeyActors)) Actor_Manager_AddActor(actors, kFighters, flyer);
    return AIModel_C_TrackDone;
}

namespace {

// Each row ties a track's key to the function that runs it. The keys the cache above looks up as
// functions must have their row here.
const AI_tdst_CompiledRow kRows[] = {
    {FlockFlyer_C_DiveKey, DiveBird_DiveAttack},         {FlockFlyer_C_FrameKey, FlockFlyer_FrameTrack},
    {FlockFlyer_C_FrozenKey, FrozenTrack},               {FlockFlyer_C_ApproachKey, FlockFlyer_ApproachTrack},
    {FlockFlyer_C_LandedKey, FlockFlyer_LandedTrack},    {FlockFlyer_C_FallKey, FlockFlyer_FallTrack},
    {FlockFlyer_C_WanderKey, FlockFlyer_WanderTrack},    {FlockFlyer_C_CircleKey, FlockFlyer_CircleTrack},
    {FlockFlyer_C_FlyPathKey, DiveBird_FlyPath},         {FlockFlyer_C_ChaseKey, FlockFlyer_ChaseTrack},
    {FlockFlyer_C_WaitKey, FlockFlyer_WaitTrack},        {FlockFlyer_C_DeadKey, FlockFlyer_DeadTrack},
    {FlockFlyer_C_RegisterKey, DiveBird_Register},       {FlockFlyer_C_InitVariantKey, FlockFlyer_InitVariantTrack},
    {FlockFlyer_C_MessageKey, FlockFlyer_MessageTrack}};
// The row count is taken from the table itself, and the word count from the flyer's layout.
AI_tdst_CompiledList g_list{kRows, int32_t(std::size(kRows)), nullptr, F::Info().ul_Words};

} // namespace

// The list is handed over by address, which is why it is a static object and not a local one.
void FlockFlyer_RegisterTracks() { AI_RegisterCompiledList(&g_list); }
