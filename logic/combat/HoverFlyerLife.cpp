// The bird's first set-up, spawn orders, hurts, leaving its group, the drop
// out of the fight, and its identity, per-frame and message tracks; see
// HoverFlyer.h.
#include "logic/combat/HoverFlyer.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "BirdGroupLayout.h"
#include "HoverFlyerLayout.h"
#include "VantorLayout.h"
#include "ai/AIcompiled.h"
#include "ai/AIinterp.h"
#include "ai/ai_messages.h"
#include "ai/AItime.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIanimation.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIdynamics.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AImaterials.h"
#include "ai/builtins/AImaths.h"
#include "ai/builtins/AImodifiers.h"
#include "ai/builtins/AInetwork.h"
#include "ai/builtins/AIobjflags.h"
#include "ai/builtins/AIobjlife.h"
#include "ai/builtins/AIobjmove.h"
#include "ai/builtins/AIparticles.h"
#include "base/memory/address32.h"
#include "engine/OBJects/OBJmessages.h"
#include "logic/combat/ActorManager.h"
#include "logic/combat/ActorModel.h"
#include "logic/combat/BirdGroup.h"
#include "logic/combat/CombatManager.h"
#include "logic/combat/CombatMgr.h"
#include "logic/combat/Enemy.h"
#include "logic/combat/HoverFlyerGround.h"
#include "logic/combat/HoverFlyerModifier.h"
#include "logic/objects/VCRManager.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/HurtWord.h"
#include "logic/shared/VectorOps.h"
#include "logic/shared/WellKnown.h"

using namespace VectorOps;

namespace {

constexpr int32_t kDeadMode = 6, kDeadAction = 7, kAllFlags = -1, kFighters = 1;

using B = SlotsHoverFlyer;

// Birds (word 18) and their behaviour codes (word 45); body states (word 44).
constexpr int32_t kSetDown = 1, kDying = 4, kKnockedDownCode = 401;
// The body states are compared as whole values, not tested as bits, so a bird is in one of them at
// a time and setting one replaces the last.
constexpr int32_t kOnGround = 2, kIgnoresHurts = 8, kKilled = 64, kAbsorbed = 256;
// Flags (word 67): slowed, and the ready flag of the first set-up.
constexpr int32_t kSlowedFlag = 2, kReadyFlag = int32_t(0x80000000u);
// Messages: hurt, level event, save request; the orders of the second.
constexpr int32_t kHurtId = 1, kEventId = 2, kSaveId = 7, kSpawnOrder = 550, kWithdraw = 527;
constexpr float kSetDownOrder = 4.0f, kTakeOffOrder = 3.0f, kNetworkOrder = 1.0f;
// Hurts: the slowing and absorbing types, the knock-down kind.
constexpr int32_t kSlowingHurt = 2, kAbsorbingHurt = 6, kKnockDownKind = 3;
// Actions.
constexpr int32_t kStandAction = 0, kAbsorbAction = 16, kLandAction = 18, kFallAction = 26, kTurnedAction = 21,
                  kGroundFlinchAction = 22, kAirFlinchAction = 5;
constexpr int32_t kAiByte = 127, kSecondZone = 2, kBeakZone = 3, kAttackZoneFlag = 32, kLandedCobFlag = 4,
                  kLevelCobFlag = 1, kFallingDynamics = 0x1004, kBodyEntry = 3, kSecondEntry = 30;
// User bits: the identity track's, then the first set-up's.
constexpr int32_t kTrackUserBit = 1 << 1, kInitUserBit = 1 << 2;
constexpr float kDrain = 2.0f, kDestroyAfter = 16.0f, kFullLife = 70.0f, kTopSpeed = 8.0f, kFadeFloor = 0.05f,
                kFadeFor = 10.0f;
constexpr MATH_tdst_Vector kUp{0.0f, 0.0f, 1.0f};

// These values index the rows of g_birdLifeRefs below, so both lists must keep the same order.
enum {
    kKeyHero, kKeyActorManager, kKeyCombat, kKeyRewind,
    kKeyRecoilBurst, kKeyGroup, kKeyIdle, kKeyRecover, kKeyKnockedDown, kKeyDowned, kKeyAbsorbedHurt, kKeyAbsorbEnd,
    kKeyFall, kKeyMessages, kKeyBird, kKeys
};
RefCache<kKeys> g_birdLifeRefs({{{'(', AIModel_C_Key_Hero},
                                 {'(', AIModel_C_Key_ActorManager},
                                 {'(', AIModel_C_Key_CombatManager},
                                 {'(', AIModel_C_Key_RewindManager},
                                 {'(', HoverFlyer_C_RecoilBurstKey},
                                 {'*', BirdGroup_C_ModelKey},
                                 {'\'', HoverFlyer_C_IdleTrackKey},
                                 {'\'', HoverFlyer_C_RecoverTrackKey},
                                 {'\'', HoverFlyer_C_KnockedDownTrackKey},
                                 {'\'', HoverFlyer_C_DownedTrackKey},
                                 {'\'', HoverFlyer_C_AbsorbedHurtTrackKey},
                                 {'\'', HoverFlyer_C_AbsorbEndTrackKey},
                                 {'\'', HoverFlyer_C_FallTrackKey},
                                 {'\'', HoverFlyer_C_MessageTrackKey},
                                 {'*', HoverFlyer_C_ModelKey}}});

// Track bodies take the bird from here; the procedures get it as an argument.
OBJ_tdst_GameObject *Me() { return AI_gpst_CurrentGameObject; }
AI_tdst_Function *Track(int key) { return g_birdLifeRefs.Function(key); }
float Now() { return AI_EvalFunc_TIMEGet_C(); }

// Where a ray from one unit above the bird, length units straight down, meets something.
bool GroundBelow(OBJ_tdst_GameObject *bird, float length, MATH_tdst_Vector *hit, OBJ_tdst_GameObject **what = nullptr) {
    // The ray starts one unit up so that a bird standing on the ground, or slightly in it, still
    // meets it. That unit comes off the reach: a length of 3 looks 2 units below the bird, and 50
    // looks 49.
    MATH_tdst_Vector origin = PositionOf(bird);
    origin.z += 1.0f;
    const MATH_tdst_Vector down{0.0f, 0.0f, -length};
    OBJ_tdst_GameObject *met = AI_EvalFunc_COLRayCast_C(bird, &origin, &down, -1, 0, 0, 1);
    // The object met is handed out even on a miss, as null, while hit is left untouched, so
    // callers must check the result before they use the point.
    if (what) *what = met;
    if (!met) return false;
    AI_EvalFunc_COLRayHitPointGet_C(bird, hit);
    return true;
}

// The bird stands where the ray meets the ground, when it does.
bool PlaceOnGround(OBJ_tdst_GameObject *bird, float length) {
    MATH_tdst_Vector hit{};
    // On a miss the bird stays where it is and the caller learns of it; Flinch uses this answer to
    // choose between its ground and air actions.
    if (!GroundBelow(bird, length, &hit)) return false;
    AI_EvalFunc_OBJPosSet_C(bird, &hit);
    return true;
}

// The object the hero holds in his word 912: a dead bird's body goes to it.
OBJ_tdst_GameObject *HeroHeldObject() {
    // Null comes back when there is no hero, when his instance does not fit the expected layout or
    // when the reference no longer resolves. The layout test must come before the word is read.
    OBJ_tdst_GameObject *hero = g_birdLifeRefs.Object(kKeyHero);
    AI_tdst_Instance *vars = hero ? AI_InstanceOf(hero) : nullptr;
    return vars && SlotsVantor::Fits(vars) ? AIModel_ResolveRef(SlotsVantor::mo_SecondWeapon(vars)) : nullptr;
}

// A null object, or a model key that does not resolve, answers false, so callers may pass a
// freshly resolved reference untested.
bool IsModel(OBJ_tdst_GameObject *object, int key) {
    const auto *model = Mem_WordTo<AI_tdst_Model>(g_birdLifeRefs.Value(key));
    return object && model && AI_EvalFunc_AIModelIs_C(object, model);
}
bool IsGroup(OBJ_tdst_GameObject *object) { return IsModel(object, kKeyGroup); }

// Without a rewind manager the kill costs nothing and the rest of the death goes on.
void Drain() {
    if (OBJ_tdst_GameObject *rewind = g_birdLifeRefs.Object(kKeyRewind)) VCR_Manager_fn_DrainRewindBudget(rewind, kDrain);
}

// The body's type-28 effect takes the hero's held object: the body is absorbed.
void AbsorbBody(AI_tdst_Instance *self) {
    HoverFlyer_StartCarryModifier(AIModel_ResolveRef(B::mo_Body(self)), HeroHeldObject());
}

void NoCollisions(OBJ_tdst_GameObject *bird) {
    AI_EvalFunc_COLCobFlagsSetMask_C(bird, 0, kAllFlags);
    AI_EvalFunc_COLInstanceFlags_C(bird, 0, kAllFlags);
}

// Falling: the dynamics' falling flags, the sideways push and the gravity.
void StartFalling(OBJ_tdst_GameObject *bird, float gravity) {
    // The gravity comes from the caller: -20 for a bird killed in flight and -10 for a dropped
    // one, which falls more slowly.
    AI_EvalFunc_DYNFlagsSetMask_C(bird, kFallingDynamics, 0);
    const MATH_tdst_Vector forces{1.5f, 1.5f, 0.0f}, down{0.0f, 0.0f, gravity};
    AI_EvalFunc_DYNExtVecSet_C(bird, &forces);
    AI_EvalFunc_DYNGravitySet_C(bird, &down);
    AI_EvalFunc_ACTActionSet_C(bird, kFallAction);
}

// Back to the normal pace: time factor and fade 1.0, no longer slowed.
void FullPace(OBJ_tdst_GameObject *bird, AI_tdst_Instance *self) {
    // The object's time factor and the bird's own copy are set together so that they agree.
    AI_EvalFunc_OBJTimeFactorSet_C(bird, 1.0f);
    B::mf_TimeFactor(self) = 1.0f;
    B::mi_Flags(self) &= ~kSlowedFlag;
}

// The time is stored with the flag, so being slowed again starts the period afresh.
void Slowed(AI_tdst_Instance *self) {
    B::mi_Flags(self) |= kSlowedFlag;
    B::mf_HurtTime(self) = Now();
}

void RemoveFromFight(OBJ_tdst_GameObject *bird) {
    // The bird is listed with two managers, and the calls differ: one takes a reference word, the
    // other the object. Each is skipped when its manager does not resolve.
    if (OBJ_tdst_GameObject *combat = g_birdLifeRefs.Object(kKeyCombat))
        CombatMgr_fn_RemoveActor(combat, kFighters, AIModel_Ref(bird));
    if (OBJ_tdst_GameObject *manager = g_birdLifeRefs.Object(kKeyActorManager))
        Actor_Manager_RemoveActor(manager, kFighters, bird);
}

// A knock-down: on the ground with life left (action 18), else killed there.
void KnockDown(OBJ_tdst_GameObject *bird, AI_tdst_Instance *self) {
    // State and code are set for both outcomes, so even a bird that survives counts as dying.
    // VellBird_fn_ProcessHurt then ignores its ordinary hurts, apart from the life they take, and
    // lets a further knock-down through.
    B::mi_State(self) = kDying;
    B::mi_BehaviourCode(self) = kKnockedDownCode;
    FullPace(bird, self);
    AI_EvalFunc_OBJBankingSet_C(bird, &kUp);
    AI_EvalFunc_ACTActionSet_C(bird, kDeadAction);
    B::mf_AttackStartTime(self) = Now();
    // This may move the bird up to 49 units down, straight to the ground, instead of letting it
    // fall.
    PlaceOnGround(bird, 50.0f);
    AI_EvalFunc_COLCobFlagsSetMask_C(bird, 0, kLandedCobFlag);
    // The caller has already taken the damage off. With life left, action 18 replaces the one set
    // above and the knocked-down track goes on; at 0 the body is absorbed where it lies.
    if (B::mf_Life(self) > 0.0f) {
        B::mi_BodyState(self) = kOnGround;
        AI_EvalFunc_ACTActionSet_C(bird, kLandAction);
        AI_EvalFunc_AITrackChange_C(2, Track(kKeyKnockedDown));
        return;
    }
    Drain();
    B::mf_HurtTime(self) = Now();
    B::mi_BodyState(self) = kKilled;
    AbsorbBody(self);
    // Collisions go last, after the ray that puts the bird on the ground.
    NoCollisions(bird);
    AI_EvalFunc_AITrackChange_C(2, Track(kKeyDowned));
}

// A lethal hit in the air: the body falls (out 1), or an absorbable one
// (word 97) is dropped and absorbed at once.
int32_t DieInFlight(OBJ_tdst_GameObject *bird, AI_tdst_Instance *self) {
    // The absorbable case returns before Drain because BirdGroup_fn_DropBird is asked to drain
    // itself; either way one kill drains the rewind budget once.
    if (B::mi_Absorbable(self)) {
        BirdGroup_fn_DropBird(bird, 1);
        return 0;
    }
    Drain();
    B::mi_BehaviourCode(self) = kKnockedDownCode;
    B::mi_State(self) = kDying;
    FullPace(bird, self);
    if (B::mi_JoinsFight(self)) RemoveFromFight(bird);
    // VellBird_DeadTrack counts its 16 s from this time.
    B::mf_DeathTime(self) = Now();
    AI_EvalFunc_COLCobFlagsSetMask_C(bird, 0, kLandedCobFlag);
    StartFalling(bird, -20.0f);
    HoverFlyer_fn_LeaveGroup(bird);
    AI_EvalFunc_AITrackChange_C(2, Track(kKeyFall));
    return 1;
}

// A flinch: turned round when hit from behind, else by the ground below.
void Flinch(OBJ_tdst_GameObject *bird, AI_tdst_Instance *self) {
    MATH_tdst_Vector facing = Flat(B::mv_Sight(self)), towards{};
    // Position and sight are the copies HoverFlyer_Main stored earlier in the frame. Without a
    // hero the direction stays zero.
    if (OBJ_tdst_GameObject *hero = g_birdLifeRefs.Object(kKeyHero)) towards = Flat(Sub(PositionOf(hero), B::mv_OwnPosition(self)));
    // Zero vectors are left alone because they cannot be normalised. They give a dot product of 0,
    // which leads to the branch that looks for the ground.
    if (facing.x != 0.0f || facing.y != 0.0f) facing = Unit(facing);
    if (towards.x != 0.0f || towards.y != 0.0f) towards = Unit(towards);
    int32_t action = kTurnedAction;
    // Below -0.5 the hero is more than 120 degrees off the bird's facing. Straight behind gives -1
    // and action 21; at the side, 0, the bird is put on ground found within 2 units below it and
    // plays 22, or plays 5 in the air. The turned case does not move the bird.
    if (Dot(facing, towards) >= -0.5f) action = PlaceOnGround(bird, 3.0f) ? kGroundFlinchAction : kAirFlinchAction;
    AI_EvalFunc_ACTActionSet_C(bird, action);
    AI_EvalFunc_AITrackChange_C(2, Track(kKeyRecover));
}

// The sender becomes the bird's group unless it has one; the order's object
// (a node) gives its network.
void TakeSender(AI_tdst_Instance *self, const AI_tdst_Message &message) {
    // Keeping a group that is already set means that only HoverFlyer_fn_LeaveGroup, which clears
    // the word, makes room for another sender.
    if (!B::mo_Group(self)) B::mo_Group(self) = message.st_Sender.ul_Word;
}
void TakeNetwork(AI_tdst_Instance *self, OBJ_tdst_GameObject *node) {
    // An order without a node leaves the network the bird already has.
    if (node) B::mo_Network(self) = int32_t(Ref32::Of(AI_EvalFunc_NETFirstGet_C(node)).ul_Word);
}

// Set down on the ground (order 4.0): on the node, on the ground below, the side's walking actions, idle.
void SetDown(OBJ_tdst_GameObject *bird, AI_tdst_Instance *self, const AI_tdst_Message &message) {
    TakeSender(self, message);
    B::mi_State(self) = kSetDown;
    AI_EvalFunc_COLCobFlagsSetMask_C(bird, 0, kLevelCobFlag);
    // A missing node is allowed: the bird is then set down from where it is, with its old node and
    // network.
    if (OBJ_tdst_GameObject *node = AIModel_ResolveRef(message.st_Second.ul_Word)) {
        TakeNetwork(self, node);
        B::mo_Node(self) = AIModel_Ref(node);
        const MATH_tdst_Vector at = PositionOf(node);
        AI_EvalFunc_OBJPosSet_C(bird, &at);
    }
    // The ray starts from the node's position, so this has to follow the move. It corrects a node
    // up to 4 units above the ground; on a miss the bird stays at the node.
    PlaceOnGround(bird, 5.0f);
    // Each row gives the actions for one side: side 1 walks with 32, comes back with 33 and bumps
    // with 30. For a side not in the table the three words keep their values, and
    // VellBird_IdleTrack does not walk a bird of side 0.
    static constexpr struct {
        int32_t side, bump, walk, other;
    } kSides[] = {{1, 30, 32, 33}, {2, 34, 33, 32}};
    for (const auto &s : kSides) {
        if (B::mi_Side(self) != s.side) continue;
        B::mi_BumpAction(self) = s.bump;
        B::mi_WalkAction(self) = s.walk;
        B::mi_OtherWalkAction(self) = s.other;
    }
    // VellBird_IdleTrack compares against these two words, so they must be filled before it
    // starts.
    B::mf_WaitStart(self) = Now();
    B::mf_WaitDelay(self) = AI_EvalFunc_MATHRandFloat_C(2.0f, 4.0f);
    AI_EvalFunc_ACTActionSet_C(bird, kStandAction);
    AI_EvalFunc_AITrackChange_C(2, Track(kKeyIdle));
}

// The slot asked about is that of the object whose track is running, as the call takes no bird.
bool Track2Empty() { return AI_EvalFunc_AITrackGet_C(2) == nullptr; }

} // namespace

void HoverFlyer_fn_Init(OBJ_tdst_GameObject *bird) {
    B::Procedure scope(bird);
    AI_tdst_Instance *self = Self();
    // Unhiding comes before the state test, so a repeated call shows the bird again without
    // resetting its life or speed.
    AI_EvalFunc_OBJHiddenSet_C(bird, 0);
    if (B::mi_State(self) != 0) return;
    AI_EvalFunc_AIByteSet_C(bird, kAiByte);
    AI_EvalFunc_MSGEnable_C(bird);
    AI_EvalFunc_DYNHighFlagSet_C(bird);
    AI_EvalFunc_COLZoneTagSet_C(bird, kSecondZone, 1);
    AI_EvalFunc_OBJUserBitsSetMask_C(bird, kInitUserBit, 0);
    AI_EvalFunc_ACTActionSet_C(bird, kStandAction);
    MATH_tdst_Vector hit{};
    OBJ_tdst_GameObject *ground = nullptr;
    // The bird takes the visual reference of whatever lies below it. With nothing within 49 units
    // it keeps its own and the set-up goes on.
    if (GroundBelow(bird, 50.0f, &hit, &ground)) AI_EvalFunc_OBJVisualRefSet_C(bird, AI_EvalFunc_OBJVisualRefGet_C(ground));
    else AIModel_Trace("No Ambient Found");
    B::mi_Flags(self) |= kReadyFlag;
    // VellBird_RecoverTrack draws its wait from between these two values.
    B::mf_PerchDelayMin(self) = 1.0f;
    B::mf_PerchDelayMax(self) = 2.0f;
    B::mf_MaxSpeed(self) = kTopSpeed;
    // Life and full life start equal at 70.
    B::mf_FullLife(self) = kFullLife;
    B::mf_Life(self) = kFullLife;
}

void HoverFlyer_fn_LeaveGroup(OBJ_tdst_GameObject *flyer) {
    B::Procedure scope(flyer);
    AI_tdst_Instance *self = Self();
    g_birdLifeRefs.Refresh();
    // The reference must resolve to an object of the group model before the group is asked to drop
    // its member. The word is cleared in any case, so a vanished group is forgotten too.
    if (OBJ_tdst_GameObject *group = AIModel_ResolveRef(B::mo_Group(self)); IsGroup(group)) {
        int32_t found = 0;
        BirdGroup_fn_RemoveMember(group, &found, flyer, 1);
    }
    B::mo_Group(self) = 0;
}

// Two codes count: withdraw and the spawn order, whose float selects one of three orders. Another
// code or float changes nothing, and out stays 0 throughout.
void VellBird_fn_ProcessLevelEvent(OBJ_tdst_GameObject *bird, int32_t *out, const AI_tdst_Message *message) {
    B::Procedure scope(bird);
    AI_tdst_Instance *self = Self();
    g_birdLifeRefs.Refresh();
    *out = 0;
    if (message->i_Int1 == kWithdraw) {
        // Both references are resolved before they are compared, so it is the objects that must
        // match. The bird is hidden before it dies, so a withdrawn bird is not seen dying.
        if (AIModel_ResolveRef(message->st_Sender.ul_Word) == AIModel_ResolveRef(B::mo_Group(self))) {
            AI_EvalFunc_OBJHiddenSet_C(bird, 1);
            VellBird_fn_Die(bird);
        }
        return;
    }
    if (message->i_Int1 != kSpawnOrder) return;
    OBJ_tdst_GameObject *node = AIModel_ResolveRef(message->st_Second.ul_Word);
    // The orders are whole numbers, which a float holds exactly, so comparing with == works here.
    if (message->f_Float1 == kSetDownOrder) {
        SetDown(bird, self, *message);
    } else if (message->f_Float1 == kTakeOffOrder) {
        // Cleared before the state test, so even a dying bird stops counting as engaged.
        B::mi_Engaged(self) = 0;
        if (B::mi_State(self) == kDying || B::mi_State(self) == kDeadMode) return;
        TakeSender(self, *message);
        TakeNetwork(self, node);
        // A bird busy with another track is left alone, except for one that has been set down,
        // whose idle or walking track is meant to be interrupted.
        if (Track2Empty() || B::mi_State(self) == kSetDown) VellBird_fn_TakeOff(bird);
    } else if (message->f_Float1 == kNetworkOrder) {
        TakeSender(self, *message);
        TakeNetwork(self, node);
        // For a bird on the ground slot 2 is taken, so the take-off below is skipped. This word
        // then makes its idle, walking or after-bump track send it to the flight between nodes on
        // its next run.
        B::mi_Engaged(self) = 1;
        if (OBJ_tdst_GameObject *manager = g_birdLifeRefs.Object(kKeyActorManager)) Actor_Manager_AddActor(manager, kFighters, bird);
        if (node && Track2Empty()) VellBird_fn_TakeOff(bird);
    }
}

// The order of the tests is the priority: slowing, already absorbed, absorbing, ignoring, and only
// then damage. The earlier branches return with the life untouched. Out is 1 where the hurt was
// taken by an absorbing hit, an ignoring body, a knock-down or a fall from the air, and 0
// otherwise.
void VellBird_fn_ProcessHurt(OBJ_tdst_GameObject *bird, int32_t *out, const AI_tdst_Message *message) {
    B::Procedure scope(bird);
    AI_tdst_Instance *self = Self();
    g_birdLifeRefs.Refresh();
    *out = 0;
    // The whole word is compared, so this drops a hurt that carries power class 4 and nothing else
    // in that word, before it leaves a mark.
    if (message->i_Int2 == Hurt_Word2Pack({.i_PowerClass = 4})) return;
    AI_EvalFunc_COLZoneFlagsSetMask_C(bird, 0, kAttackZoneFlag);
    const Hurt_tdst_Word hurt = Hurt_WordUnpack(message->i_Int1);
    // Wound and particles come before the type is looked at, so hurts that take no life still show
    // on the body.
    VellBird_fn_ShowWound(bird, hurt.i_Direction);
    VellBird_fn_PlayHitParticles(bird, hurt.i_Direction);
    if (hurt.i_Type == kSlowingHurt) {
        Slowed(self);
        return;
    }
    // This must come before the absorbing test, or a second absorbing hit would start the effect
    // over again instead of moving on to the absorbed-hurt track.
    if (B::mi_BodyState(self) == kAbsorbed) {
        HoverFlyer_fn_LeaveGroup(bird);
        AI_EvalFunc_AITrackChange_C(2, Track(kKeyAbsorbedHurt));
        return;
    }
    if (hurt.i_Type == kAbsorbingHurt) {
        B::mi_BodyState(self) = kAbsorbed;
        Slowed(self);
        AI_EvalFunc_MDFType28Start_C(AIModel_ResolveRef(B::mo_Body(self)), 0, 1);
        AI_EvalFunc_ACTActionSet_C(bird, kAbsorbAction);
        AI_EvalFunc_AITrackChange_C(2, Track(kKeyAbsorbEnd));
        *out = 1;
        return;
    }
    if (B::mi_BodyState(self) == kIgnoresHurts) {
        *out = 1;
        return;
    }
    // Life is held at 0: 70 less a hurt of 30 leaves 40, and less one of 100 leaves 0. The tests
    // below and KnockDown read the reduced value.
    B::mf_Life(self) = std::max(B::mf_Life(self) - message->f_Float1, 0.0f);
    // Tested ahead of the dying state, so a bird already falling or on the ground can still be
    // knocked down and killed there.
    if (hurt.i_Strength == kKnockDownKind) {
        KnockDown(bird, self);
        *out = 1;
    } else if (B::mi_State(self) == kDying) {
        return;
    } else if (B::mf_Life(self) <= 0.0f) {
        *out = DieInFlight(bird, self);
    } else {
        Flinch(bird, self);
    }
}

void BirdGroup_fn_DropBird(OBJ_tdst_GameObject *bird, int32_t drain) {
    // The layout is checked on the bird passed in before the scope opens, so a null or a different
    // object is ignored.
    if (!bird || !B::Fits(AI_InstanceOf(bird))) return;
    B::Procedure scope(bird);
    AI_tdst_Instance *self = Self();
    g_birdLifeRefs.Refresh();
    // The drain comes before the absorbable test, so a caller passing 1 pays for the kill even
    // when the bird is not dropped.
    if (drain) Drain();
    if (!B::mi_Absorbable(self)) return;
    // The drop takes several steps in one call: slowed, dying, falling, body effect, no
    // collisions, out of the group. The downed track comes last, when all of these are in place.
    Slowed(self);
    B::mi_State(self) = kDying;
    B::mi_BehaviourCode(self) = kKnockedDownCode;
    StartFalling(bird, -10.0f);
    AbsorbBody(self);
    AI_EvalFunc_COLCobFlagsSetMask_C(bird, 0, kAllFlags);
    AI_EvalFunc_COLInstanceFlags_C(bird, 0, 0xff);
    HoverFlyer_fn_LeaveGroup(bird);
    AI_EvalFunc_AITrackChange_C(2, Track(kKeyDowned));
}

// The bird stores nothing of its own for a save; out is cleared so that the caller does not read
// an old value.
void HoverFlyer_fn_ProcessSave(OBJ_tdst_GameObject *, int32_t *out, const AI_tdst_Message *) { *out = 0; }

void Copy_fn_SetFade(OBJ_tdst_GameObject *copy, float value) {
    AI_tdst_Instance *vars = copy ? AI_InstanceOf(copy) : nullptr;
    const AI_tdst_VarsDesc *desc = vars && vars->pst_Model ? vars->pst_Model->pst_VarsDesc : nullptr;
    // The copy can be of any model, so its variables must hold at least two floats, 8 bytes,
    // before the second is written. A copy that fails is reported and left as it was.
    if (!desc || !vars->pc_VarsBuffer || desc->ul_Size < 2 * sizeof(float)) {
        AIModel_Trace("Copy_fn_SetFade : the copy has no word 1");
        return;
    }
    // Index 1 is the second float, at byte offset 4 of the buffer.
    reinterpret_cast<float *>(vars->pc_VarsBuffer)[1] = value;
}

// The bird itself answers for its group's yes: the flag would read as the
// reference code of the first main actor.
void VellBird_fn_GetEngagedOpponent(OBJ_tdst_GameObject *bird, OBJ_tdst_GameObject **out) {
    // The answer starts at 0, which stands if the bird has no group to ask.
    int32_t busy = 0;
    Enemy_fn_IsZoneGuardBusy(bird, &busy);
    *out = busy ? bird : nullptr;
}

void Enemy_fn_IsZoneGuardBusy(OBJ_tdst_GameObject *actor, int32_t *out) {
    *out = 0;
    g_birdLifeRefs.Refresh();
    // Out is already 0 at this point, so an actor that is no bird gets a plain no. The model and
    // layout tests must precede the read of its coordinator word.
    if (!IsModel(actor, kKeyBird) || !B::Fits(AI_InstanceOf(actor))) return;
    B::Procedure scope(actor);
    OBJ_tdst_GameObject *zone = AIModel_ResolveRef(B::mo_Coordinator(Self()));
    if (IsGroup(zone)) BirdGroup_fn_bIsHeroInTrigger(zone, out);
}

// The body reference is stored before VellBird_fn_InitVisuals, which reads it back, and the
// material is made unique first so that the wounds are drawn on this bird's own copy.
// HoverFlyer_fn_Init comes last and does its main part only while the state is 0.
int VellBird_InitTrack() {
    OBJ_tdst_GameObject *bird = Me();
    AI_tdst_Instance *self = Self();
    if (!B::Fits(self)) return AIModel_C_TrackDone;
    g_birdLifeRefs.Refresh();
    AI_EvalFunc_COLZoneTagSet_C(bird, kSecondZone, 2);
    AI_EvalFunc_OBJUserBitsSetMask_C(bird, kTrackUserBit, 0);
    OBJ_tdst_GameObject *body = AI_EvalFunc_FindEntry_C(bird, kBodyEntry);
    B::mo_Body(self) = AIModel_Ref(body);
    B::mo_Skeleton30(self) = AIModel_Ref(AI_EvalFunc_FindEntry_C(bird, kSecondEntry));
    // A missing body is reported but does not stop the set-up: the visuals return early, and the
    // bird still gets its life and speed.
    if (!body) AIModel_Trace("VellBird : no pelvis channel (skeleton entry 3)");
    else AI_EvalFunc_MATMakeUnique_C(body);
    B::mo_ParticleSource(self) = g_birdLifeRefs.Value(kKeyRecoilBurst);
    const MATH_tdst_Vector beak{0.0f, -0.5f, 0.0f};
    AI_EvalFunc_COLZoneCenterSet_C(bird, kBeakZone, &beak);
    VellBird_fn_InitVisuals(bird);
    HoverFlyer_fn_Init(bird);
    return AIModel_C_TrackDone;
}

int VellBird_JoinTrack() {
    OBJ_tdst_GameObject *bird = Me();
    AI_tdst_Instance *self = Self();
    if (!B::Fits(self)) return AIModel_C_TrackDone;
    g_birdLifeRefs.Refresh();
    if (!B::mi_JoinsFight(self)) return AIModel_C_TrackDone;
    // This stays 0 both when the manager refuses and when there is no manager, so the trace below
    // covers the two cases.
    int32_t added = 0;
    if (OBJ_tdst_GameObject *combat = g_birdLifeRefs.Object(kKeyCombat)) CombatMgr_fn_bAddActor(combat, &added, kFighters, bird);
    if (!added) AIModel_Trace("VellBird : the combat manager refused the bird");
    return AIModel_C_TrackDone;
}

int VellBird_LeaveTrack() {
    OBJ_tdst_GameObject *bird = Me();
    AI_tdst_Instance *self = Self();
    if (!B::Fits(self)) return AIModel_C_TrackDone;
    g_birdLifeRefs.Refresh();
    // Unlike the death in flight, this does not ask whether the bird joined the fight first.
    RemoveFromFight(bird);
    B::mi_State(self) = kDying;
    HoverFlyer_fn_LeaveGroup(bird);
    return AIModel_C_TrackDone;
}

int VellBird_DeadTrack() {
    AI_tdst_Instance *self = Self();
    if (!B::Fits(self)) return AIModel_C_TrackDone;
    // The result of the destruction is passed on as the track's own result, and nothing touches
    // the bird after it.
    if (Now() - B::mf_DeathTime(self) > kDestroyAfter) return OBJ_Destroy_C(Me());
    return AIModel_C_TrackDone;
}

int HoverFlyer_Messages() {
    OBJ_tdst_GameObject *bird = Me();
    if (!B::Fits(Self())) return AIModel_C_TrackDone;
    // The loop empties the queue within one run, so several hurts in a frame are handled one after
    // another, each seeing the state the last one left.
    while (AI_EvalFunc_MSGCount_C(bird) > 0) {
        // The message is copied out, so the handlers do not depend on the queue's storage while
        // they change tracks and states.
        const AI_tdst_Message message = *AI_EvalFunc_MSGGetLast_C(bird);
        int32_t out = 0;
        // Messages with other ids are taken and dropped. The handlers' out values are not used
        // further here.
        if (message.i_Id == kSaveId) HoverFlyer_fn_ProcessSave(bird, &out, &message);
        else if (message.i_Id == kHurtId) VellBird_fn_ProcessHurt(bird, &out, &message);
        else if (message.i_Id == kEventId) VellBird_fn_ProcessLevelEvent(bird, &out, &message);
    }
    return AIModel_C_TrackDone;
}

// Position and sight are stored first and the messages run last, so a hurt handled this frame
// works with fresh values. Between them come the fade, the wound glow and the count of attackers.
int HoverFlyer_Main() {
    OBJ_tdst_GameObject *bird = Me();
    AI_tdst_Instance *self = Self();
    if (!B::Fits(self)) return AIModel_C_TrackDone;
    g_birdLifeRefs.Refresh();
    AIModel_Trace("HoverFlyer_Main");
    B::mv_OwnPosition(self) = PositionOf(bird);
    AI_EvalFunc_OBJSightGet_C(bird, &B::mv_Sight(self));
    // The value before the ramp is kept, because the test further down needs to know whether the
    // bird was still slow on the last frame.
    const float dt = AI_EvalFunc_TIMEGetDt_C(), before = B::mf_FadeFactor(self);
    if (B::mi_FlyerFlags(self) & kSlowedFlag) {
        // The flag goes after 10 s, yet the ramp below still steps down on this frame; the climb
        // starts with the next.
        if (Now() - B::mf_FadeTime(self) > kFadeFor) B::mi_FlyerFlags(self) &= ~kSlowedFlag;
        // The ramp moves by one unit a second, so going from 1.0 to the 0.05 floor takes 0.95 s,
        // and the climb back takes as long. The floor keeps the time factor above 0, so the bird
        // does not stop altogether.
        B::mf_FadeFactor(self) = std::max(before - dt, kFadeFloor);
    } else {
        B::mf_FadeFactor(self) = std::min(before + dt, 1.0f);
    }
    // Below 1.0 the fade is the time factor; the frame the ramp reaches 1.0 writes it once, else the last slow value would stay.
    if (B::mf_FadeFactor(self) < 1.0f || before < 1.0f) AI_EvalFunc_OBJTimeFactorSet_C(bird, B::mf_FadeFactor(self));
    HoverFlyer_fn_UpdateAttachments(bird);
    // This runs again on each frame, so an engaged bird is counted anew each time; one that is not
    // engaged is left out.
    if (B::mi_Engaged(self))
        if (OBJ_tdst_GameObject *combat = g_birdLifeRefs.Object(kKeyCombat))
            CombatManager_fn_CountAttacker(combat, g_birdLifeRefs.Object(kKeyHero));
    // The message track runs as a call inside this one, and its result becomes the result of the
    // main track.
    return AI_EvalFunc_AIExecute_C(Track(kKeyMessages));
}

namespace {
// The message track has its own row although HoverFlyer_Main calls it, because that call finds it
// through its key.
const AI_tdst_CompiledRow kRows[] = {
    {HoverFlyer_C_InitTrackKey, VellBird_InitTrack},     {HoverFlyer_C_JoinTrackKey, VellBird_JoinTrack},
    {HoverFlyer_C_LeaveTrackKey, VellBird_LeaveTrack},   {HoverFlyer_C_DeadTrackKey, VellBird_DeadTrack},
    {HoverFlyer_C_MainTrackKey, HoverFlyer_Main},        {HoverFlyer_C_MessageTrackKey, HoverFlyer_Messages},
};
AI_tdst_CompiledList g_list{kRows, int32_t(std::size(kRows)), nullptr, B::Info().ul_Words};
} // namespace

// One call registers both lists, so the ground tracks that the code above starts by key are
// registered with the bird's own.
void HoverFlyer_RegisterTracks() {
    AI_RegisterCompiledList(&g_list);
    HoverFlyerGround_RegisterTracks();
}
