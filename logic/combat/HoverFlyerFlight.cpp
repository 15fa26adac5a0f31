// The bird's flight procedures: take-off and network legs, the hover start
// and the attack starts, steering and wing beat, the hover point, the
// coordinator's attack points, the beak hit test and the repulsion. The
// tracks that use them are in HoverFlyerFlightTracks.cpp.
#include "logic/combat/HoverFlyerFlight.h"

#include "logic/combat/HoverFlyerFlightLocal.h"

#include "BirdGroupLayout.h"
#include "ai/AIinterp.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIdynamics.h"
#include "ai/builtins/AIobjmove.h"
#include "ai/builtins/AImaths.h"
#include "ai/builtins/AInetwork.h"
#include "ai/builtins/AIparticles.h"
#include "ai/builtins/AIsound.h"
#include "engine/OBJects/OBJmessages.h"
#include "logic/combat/ActorModel.h"
#include "logic/combat/HoverFlyer.h"
#include "logic/combat/MatrixLayout.h"
#include "logic/combat/VellManQueries.h"
#include "logic/hero/VantorHealth.h"
#include "logic/shared/HurtWord.h"

using namespace VectorOps;
using namespace BirdFlight;
using G = SlotsBirdGroup;

namespace BirdFlight {

// Entries are found by position, so the order here must match the kKey names passed to Object and
// Function. '(' marks an object, '\'' a track function.
RefCache<kKeys> g_birdFlightRefs({{{'(', AIModel_C_Key_Hero},
                                   {'(', AIModel_C_Key_CombatManager},
                                   {'\'', VellBird_C_FlyNetworkKey},
                                   {'\'', VellBird_C_ReturnKey},
                                   {'\'', VellBird_C_DiveKey},
                                   {'\'', VellBird_C_HoverKey},
                                   {'\'', VellBird_C_SwoopKey},
                                   {'\'', VellBird_C_FaceHeroKey},
                                   {'\'', VellBird_C_ReadyKey},
                                   {'\'', VellBird_C_AttackWaitKey},
                                   {'\'', VellBird_C_RepulsionEndKey},
                                   {'\'', VellBird_C_TakeOffWaitKey},
                                   {'\'', VellBird_C_CloseChaseKey},
                                   {'\'', VellBird_C_FollowHangingKey},
                                   {'\'', VellBird_C_AfterSplitKey},
                                   {'\'', HoverFlyer_C_IdleTrackKey}}});

// Gives 0 when there is no hero, no AI instance or another layout, so callers cannot tell a
// missing hero from one whose class is 0.
int32_t HeroState() {
    OBJ_tdst_GameObject *hero = Refs().Object(kKeyHero);
    AI_tdst_Instance *vars = hero ? AI_InstanceOf(hero) : nullptr;
    return vars && SlotsVantor::Fits(vars) ? SlotsVantor::mi_BhvClass(vars) : 0;
}

// The ledge state is left out on purpose of this test; VellBird_fn_GetHeroDistance2 checks it
// separately.
bool Hanging(int32_t state) { return state == kHeroHang || state == kHeroClimb || state == kHeroHangLow; }

// Can be null; take-off and the next leg then return before changing anything.
NET_tdst_Network *Network(AI_tdst_Instance *self) { return Mem_WordTo<NET_tdst_Network>(B::mo_Network(self)); }

// Height is dropped before the vector is made unit length, so the result is level however far
// above the hero the bird flies. Without a hero it is zero.
MATH_tdst_Vector FlatTowardsHero(AI_tdst_Instance *self) {
    OBJ_tdst_GameObject *hero = Refs().Object(kKeyHero);
    return hero ? Unit(Flat(Sub(PositionOf(hero), B::mv_OwnPosition(self)))) : MATH_tdst_Vector{};
}

MATH_tdst_Vector Blend(const MATH_tdst_Vector &from, const MATH_tdst_Vector &to, float t) {
    MATH_tdst_Vector out{};
    AI_EvalFunc_MATHVecBlend_C(&from, &to, t, &out);
    return out;
}

// Run this before BankAndFace in a step: it saves the old velocity first, and the bank is worked
// out from the difference between old and new.
void Steer(OBJ_tdst_GameObject *bird, AI_tdst_Instance *self) {
    B::mv_PrevVelocity(self) = B::mv_Velocity(self);
    MATH_tdst_Vector v{};
    VellBird_fn_Steer(bird, &v, &B::mv_FlightTarget(self), &B::mv_Velocity(self));
    B::mv_Velocity(self) = v;
    AI_EvalFunc_DYNSpeedSet_C(bird, &B::mv_Velocity(self));
}

// The bank eases towards the turn by the share t instead of jumping: from 0 towards 0.4 with t
// 0.25 it becomes 0.1. The sight is the caller's and need not follow the velocity.
void BankAndFace(OBJ_tdst_GameObject *bird, AI_tdst_Instance *self, float gain, float t, const MATH_tdst_Vector &sight) {
    const float turn = Flight_Turn(B::mv_PrevVelocity(self), B::mv_Velocity(self), gain);
    B::mf_Bank(self) = AI_EvalFunc_MATHLerp_C(B::mf_Bank(self), turn, t);
    // A bird at rest has no heading to bank around, so it gets the plain vertical.
    const MATH_tdst_Vector up = IsZero(B::mv_Velocity(self)) ? MATH_tdst_Vector{0.0f, 0.0f, 1.0f}
                                                             : Flight_BankedUp(B::mv_Velocity(self), B::mf_Bank(self));
    AI_EvalFunc_OBJRotationSet_C(bird, &sight, &up);
}

// Common start of the swoop, hanging and ledge attacks. The hit list is emptied first, so targets
// hit by the last attack can be hit again; the track change comes last, once the times and codes
// the new track may read are in place.
void StartAttackStep(OBJ_tdst_GameObject *bird, AI_tdst_Instance *self, int32_t action, int key) {
    VellBird_fn_ResetHitList(bird);
    B::mf_FlightTime(self) = B::mf_AttackStartTime(self) = Now();
    B::mi_FlyMode(self) = kFightMode;
    B::mi_FlightCode(self) = kAttackCode;
    AI_EvalFunc_ACTActionSet_C(bird, action);
    AI_EvalFunc_AITrackCurChange_C(Track(key));
}

} // namespace BirdFlight

// Starts the flight along the network from its beginning: it picks a node, aims at it, and puts
// the flight on track 2. Without a network the bird keeps its state and tracks.
void VellBird_fn_TakeOff(OBJ_tdst_GameObject *bird) {
    B::Procedure scope(bird);
    AI_tdst_Instance *self = Self();
    Refs().Refresh();
    NET_tdst_Network *network = Network(self);
    if (!network) return;
    // No earlier node is given here, whereas VellBird_fn_FlyToNextNode passes the one last stored.
    OBJ_tdst_GameObject *next = AI_EvalFunc_NETNextGet_C(bird, network, nullptr, 1, -1);
    B::mo_NextNode(self) = AIModel_Ref(next);
    // When the network gives no node, the stored node is emptied but the old flight target stays.
    if (next) B::mv_FlightTarget(self) = PositionOf(next);
    B::mi_NodeReached(self) = 0;
    B::mf_NodeTime(self) = B::mf_FlightTime(self) = Now();
    B::mf_PerchDelay(self) = AI_EvalFunc_MATHRandFloat_C(B::mf_PerchDelayMin(self), B::mf_PerchDelayMax(self));
    B::mi_FlyMode(self) = kNetworkMode;
    B::mi_FlightCode(self) = kFlyCode;
    // The attack zone is switched off for travel; the same is done for the next leg and the hover
    // start.
    AI_EvalFunc_COLZoneFlagsSetMask_C(bird, 0, kAttackZoneFlag);
    AI_EvalFunc_ACTActionSet_C(bird, kFlapAction);
    AI_EvalFunc_AITrackChange_C(2, Track(kKeyFlyNetwork));
}

// Goes one node further from the stored one, then waits a short random time in the take-off wait
// track. Unlike take-off it replaces the current track and leaves the fly mode, flight code and
// action as they are.
void VellBird_fn_FlyToNextNode(OBJ_tdst_GameObject *bird) {
    B::Procedure scope(bird);
    AI_tdst_Instance *self = Self();
    Refs().Refresh();
    NET_tdst_Network *network = Network(self);
    if (!network) return;
    B::mi_NodeReached(self) = 0;
    OBJ_tdst_GameObject *next = AI_EvalFunc_NETNextGet_C(bird, network, AIModel_ResolveRef(B::mo_NextNode(self)), 1, -1);
    B::mo_NextNode(self) = AIModel_Ref(next);
    if (next) B::mv_FlightTarget(self) = PositionOf(next);
    // The arguments are the bits to set, then the bits to clear: this sets bit 1, while the zone
    // call below sets nothing and clears the attack zone.
    AI_EvalFunc_COLCobFlagsSetMask_C(bird, 1, 0);
    B::mf_NodeTime(self) = B::mf_FlightTime(self) = Now();
    B::mf_PerchDelay(self) = AI_EvalFunc_MATHRandFloat_C(0.0f, 0.5f);
    AI_EvalFunc_COLZoneFlagsSetMask_C(bird, 0, kAttackZoneFlag);
    AI_EvalFunc_AITrackCurChange_C(Track(kKeyTakeOffWait));
}

// Begins hovering at the attack point with a random delay of 1 to 3 s. The references must be
// refreshed and the target filled before the hover track takes over.
void Enemy_fn_InitCombatState(OBJ_tdst_GameObject *bird) {
    B::Procedure scope(bird);
    AI_tdst_Instance *self = Self();
    Refs().Refresh();
    B::mf_HoverStartTime(self) = Now();
    B::mf_HoverDelay(self) = AI_EvalFunc_MATHRandFloat_C(1.0f, 3.0f);
    AI_EvalFunc_COLZoneFlagsSetMask_C(bird, 0, kAttackZoneFlag);
    B::mi_AttackMode(self) = 0;
    B::mi_FlyMode(self) = kFightMode;
    B::mi_FlightCode(self) = kHoverCode;
    // Steering builds on the stored velocity, so clearing it makes the hover start from rest
    // without drift from the leg before.
    B::mv_Velocity(self) = {};
    AI_EvalFunc_ACTActionSet_C(bird, kHoverAction);
    VellBird_fn_GetAttackPoint(bird, &B::mv_FlightTarget(self));
    AI_EvalFunc_AITrackCurChange_C(Track(kKeyHover));
}

void VellBird_fn_StartSwoop(OBJ_tdst_GameObject *bird) {
    B::Procedure scope(bird);
    Refs().Refresh();
    StartAttackStep(bird, Self(), kHoverAction, kKeySwoop);
}

// The hero's state is read once, at the start: the low hang picks its own strike action, and any
// other state gets the ordinary one.
void HoverFlyer_fn_StartHangingAttack(OBJ_tdst_GameObject *bird) {
    B::Procedure scope(bird);
    Refs().Refresh();
    StartAttackStep(bird, Self(), HeroState() == kHeroHangLow ? kLowStrikeAction : kStrikeAction, kKeyFollowHanging);
}

void HoverFlyer_fn_StartLedgeAttack(OBJ_tdst_GameObject *bird) {
    B::Procedure scope(bird);
    Refs().Refresh();
    StartAttackStep(bird, Self(), kStrikeAction, kKeyCloseChase);
}

// Sends the bird back through the return track in network mode, with a fixed hover delay of 4 s
// counted from now.
void HoverFlyer_fn_JoinCombat(OBJ_tdst_GameObject *bird) {
    B::Procedure scope(bird);
    AI_tdst_Instance *self = Self();
    Refs().Refresh();
    B::mf_HoverStartTime(self) = Now();
    B::mf_HoverDelay(self) = 4.0f;
    B::mi_FlyMode(self) = kNetworkMode;
    B::mi_FlightCode(self) = kFlyCode;
    AI_EvalFunc_AITrackCurChange_C(Track(kKeyReturn));
}

void VellBird_fn_Steer(OBJ_tdst_GameObject *bird, MATH_tdst_Vector *out, const MATH_tdst_Vector *target,
                       const MATH_tdst_Vector *velocity) {
    B::Procedure scope(bird);
    AI_tdst_Instance *self = Self();
    // Scales the step to sixtieths of a second, so steering does not depend on the frame rate: at
    // full fade a 1/60 s frame gives 1 and a 1/30 s frame gives 2. A fade factor of 0 gives no
    // step at all.
    const float step = Dt() * 60.0f * B::mf_FadeFactor(self);
    *out = Flight_Arrive(Sub(*target, B::mv_OwnPosition(self)), *velocity, step, B::mf_HoverMaxSpeed(self),
                         B::mf_BrakeDistance(self), B::mf_HoverMinSpeed(self));
}

// Gives a movement towards the point, not a velocity. The offset is limited to 0.25 before the
// time scaling, so a 1/30 s frame may yield up to 0.5. The fade factor plays no part, unlike in
// VellBird_fn_Steer.
void HoverFlyer_fn_SteerToward(OBJ_tdst_GameObject *bird, MATH_tdst_Vector *out, const MATH_tdst_Vector *point) {
    B::Procedure scope(bird);
    *out = Scale(Flight_Clamp(Sub(*point, B::mv_OwnPosition(Self())), 0.25f), Dt() * 60.0f);
}

void VellBird_fn_UpdateWingBeat(OBJ_tdst_GameObject *bird) {
    B::Procedure scope(bird);
    AI_tdst_Instance *self = Self();
    static constexpr Flight_tdst_Wings kWings{{4, 3, kFlapAction}, -3.0f, -1.0f, 10.0f};
    // Only the vertical speed goes in; the flap rate is passed by address because it carries over
    // from one call to the next.
    Flight_WingBeat(bird, kWings, B::mv_Velocity(self).z, &B::mf_FlapRate(self));
}

// Gives the squared level distance from bird to point: 3 and 4 away, at any height, gives 25.
// Limits compared with it must be squared too.
void VellBird_fn_GetHeroDistance2(OBJ_tdst_GameObject *bird, float *out, const MATH_tdst_Vector *point) {
    B::Procedure scope(bird);
    Refs().Refresh();
    const int32_t state = HeroState();
    // Unless the hero hangs, climbs or stands on a ledge the answer is 999, which reads as about
    // 31.6 units away.
    if (!Hanging(state) && state != kHeroLedge) {
        *out = 999.0f;
        return;
    }
    const MATH_tdst_Vector d = Flat(Sub(*point, B::mv_OwnPosition(Self())));
    *out = Dot(d, d);
}

// Tries the sources in order: a place from the guide's ring, a fixed place for a hanging or ledge
// hero, the combat layout's place, and last a point in front of the hero.
void VellBird_fn_GetAttackPoint(OBJ_tdst_GameObject *bird, MATH_tdst_Vector *out) {
    B::Procedure scope(bird);
    AI_tdst_Instance *self = Self();
    Refs().Refresh();
    if (OBJ_tdst_GameObject *guide = AIModel_ResolveRef(B::mo_Guide(self))) {
        MATH_tdst_Vector ring{};
        VellBird_fn_GetRingPoint(guide, &ring, bird);
        // A zero vector means the ring had no place for this bird. A ring place is also stored as
        // the flight target, whatever the caller passed as out; the later branches write only out.
        if (!IsZero(ring)) {
            *out = B::mv_FlightTarget(self) = ring;
            return;
        }
    }
    OBJ_tdst_GameObject *hero = Refs().Object(kKeyHero);
    const MATH_tdst_Vector at = PositionOf(hero), sight = hero ? SightOf(hero) : MATH_tdst_Vector{};
    switch (HeroState()) {
    case kHeroHang:
    // Behind the hero's back: with him at (0, 0, 10) looking along x, the point is (-4, 0, 11).
    case kHeroClimb: *out = Add(AddScaled(at, sight, -4.0f), {0.0f, 0.0f, 1.0f}); return;
    case kHeroHangLow: *out = Add(AddScaled(at, sight, -4.0f), {0.0f, 0.0f, 1.5f}); return;
    // On a ledge the bird comes from the front, hence the positive distance.
    case kHeroLedge: *out = Add(AddScaled(at, sight, 4.0f), {0.0f, 0.0f, 1.5f}); return;
    default: break;
    }
    MATH_tdst_Vector place{};
    if (OBJ_tdst_GameObject *combat = Refs().Object(kKeyCombat)) {
        // Layout_fn_GetPoint is not told which bird it serves, so the bird has to be placed first.
        MatrixLayout_fn_PlaceActor(combat, AIModel_Ref(hero), AIModel_Ref(bird), kLayoutFlags);
        Layout_fn_GetPoint(combat, &place);
    }
    // A zero place counts as none. With the hero at the origin looking along x the fallback is (5,
    // 0, 0); the push of 4 away from him and the rise of 3.5 then give (9, 0, 3.5).
    if (IsZero(place)) place = AddScaled(at, sight, 5.0f);
    *out = Add(AddScaled(place, Unit(Sub(place, at)), 4.0f), {0.0f, 0.0f, 3.5f});
}

// Empties every entry, not just those counted, so no old reference remains behind the count.
void VellBird_fn_ResetHitList(OBJ_tdst_GameObject *bird) {
    B::Procedure scope(bird);
    AI_tdst_Instance *self = Self();
    B::mi_HitCount(self) = 0;
    for (int32_t i = 0; i < kMostHits; ++i) B::ao_HitList(self, i) = 0;
}

// Tests the beak against what its zone overlaps and sends each new victim a hurt. The count and
// list last over calls until VellBird_fn_ResetHitList, so one attack can be tested on many frames.
// Out is the total so far, which the early returns also report.
void VellBird_fn_CheckForWeaponCollision(OBJ_tdst_GameObject *bird, int32_t *out) {
    B::Procedure scope(bird);
    AI_tdst_Instance *self = Self();
    Refs().Refresh();
    *out = B::mi_HitCount(self);
    // Without this flag on the first collision object the beak is not in use, and nothing is
    // tested.
    if (!(AI_EvalFunc_COLFirstCobFlagsGet_C(bird) & kBeakCobFlag)) return;
    int32_t heroCode = 0;
    if (OBJ_tdst_GameObject *hero = Refs().Object(kKeyHero)) Vantor_fn_iGetStateCodeB(hero, &heroCode);
    // A hero hanging below the bird is met with the zone lowered.
    static constexpr MATH_tdst_Vector kLowZone{0.0f, -1.5f, 0.0f}, kZone{0.0f, -0.5f, 0.0f};
    // Moves the centre of zone 3 from -0.5 to -1.5 on its y axis, for this one query.
    if (heroCode == kHangingCode) AI_EvalFunc_COLZoneCenterSet_C(bird, 3, &kLowZone);
    constexpr int32_t kMostMet = 16;
    AIModel_LocalArray met(kMostMet);
    // A list without storage counts as nothing met; at most 16 objects are taken.
    const int32_t found = met.Elements() ? AI_EvalFunc_COLBVOverlapList_C(bird, met.Elements(), kMostMet, 3, 2, 1, 0, 1) : 0;
    // Put back before the return below, so that a lowered centre never outlasts the call, even
    // when nothing was met.
    AI_EvalFunc_COLZoneCenterSet_C(bird, 3, &kZone);
    if (found <= 0) return;
    AI_tdst_Message hurt{};
    hurt.st_Sender = Ref32::Of(bird);
    hurt.i_Id = kHurtId;
    // The strength depends on the action playing now: 5 during this one, 0 during any other. The
    // damage is the same in both cases.
    const bool strike = AI_EvalFunc_ACTCurrentActionGet_C(bird) == kRestAction;
    hurt.i_Int1 = Hurt_WordPack({.i_Type = 4, .i_SubCode = 1, .i_Strength = strike ? 5 : 0, .i_Direction = 4});
    hurt.f_Float1 = B::mf_BeakDamage(self);
    const MATH_tdst_Vector sight = SightOf(bird);
    hurt.af_Vector2[0] = sight.x, hurt.af_Vector2[1] = sight.y, hurt.af_Vector2[2] = sight.z;
    Flight_HitOnce(bird, met.Elements(), found, &B::mi_HitCount(self), &B::ao_HitList(self, 0), &hurt,
                   [](OBJ_tdst_GameObject *beak, OBJ_tdst_GameObject *victim) {
                       // A target that blocks or counters the beak throws the bird back.
                       int32_t code = 0;
                       // Without a combat manager the code stays 0.
                       if (OBJ_tdst_GameObject *combat = Refs().Object(kKeyCombat))
                           ActorModel_fn_Dispatch(combat, &code, AIModel_Ref(victim));
                       // The repulsion runs from inside the hit test, so the bird's action and
                       // track 2 may already have changed when this procedure returns.
                       if (code == kBlockCode || code == kCounterCode) HoverFlyer_fn_Repulse(beak);
                   });
    *out = B::mi_HitCount(self);
}

void HoverFlyer_fn_Repulse(OBJ_tdst_GameObject *bird) {
    B::Procedure scope(bird);
    AI_tdst_Instance *self = Self();
    Refs().Refresh();
    const MATH_tdst_Vector heroAt = PositionOf(Refs().Object(kKeyHero));
    // The burst lies 40% of the way from the hero to the bird, raised by 1.2: hero at the origin
    // and bird at (5, 0, 2) give (2, 0, 2).
    const MATH_tdst_Vector burst = Add(AddScaled(heroAt, Sub(B::mv_OwnPosition(self), heroAt), 0.4f), {0.0f, 0.0f, 1.2f});
    static constexpr MATH_tdst_Vector kNone{};
    // Without a particle source only the burst is left out; the sound, the action and the track
    // still follow.
    if (OBJ_tdst_GameObject *source = AIModel_ResolveRef(B::mo_ParticleSource(self)))
        AI_EvalFunc_GFXParticleAddInstance_C(source, &burst, &kNone, &kNone, &kNone, nullptr);
    AI_EvalFunc_SNDCall_C(bird, 2, kRepulseSound);
    // The flight code, not the action, tells a dive from the other attacks, so it must still hold
    // the attack's value when the bird is thrown back.
    if (B::mi_FlightCode(self) == kDiveCode) {
        AIModel_Trace("C_ACT_Dive_Repulsion");
        AI_EvalFunc_ACTActionSet_C(bird, kDiveRepulsionAction);
    } else {
        AIModel_Trace("C_ACT_Attack_Repulsion");
        AI_EvalFunc_ACTActionSet_C(bird, kAttackRepulsionAction);
    }
    AI_EvalFunc_AITrackChange_C(2, Track(kKeyRepulsionEnd));
}

// Only one bird at a time gets a swoop point: the first to ask claims place 0 and keeps it on
// later calls. For others, or without a direction, out stays zero. With the target at the origin
// and direction x, the point is (4, 0, 2).
void VellBird_fn_GetSwoopPoint(OBJ_tdst_GameObject *coordinator, MATH_tdst_Vector *out, OBJ_tdst_GameObject *bird) {
    *out = {};
    AI_tdst_Instance *group = coordinator ? AI_InstanceOf(coordinator) : nullptr;
    if (!group || !G::Fits(group) || IsZero(G::mv_Direction(group))) return;
    const uint32_t me = AIModel_Ref(bird);
    // Ring points use this same place 0, so a claim made in either procedure holds in both.
    // Nothing here gives it back.
    uint32_t &place = G::ao_Places(group, 0);
    if (!place) place = me;
    if (place != me) return;
    *out = Add(AddScaled(PositionOf(AIModel_ResolveRef(G::mo_Watched(group))), G::mv_Direction(group), 4.0f),
               {0.0f, 0.0f, 2.0f});
}

// Walks the places in turn, rotating the offset each time, and takes the first that is free or
// already this bird's. Out stays zero when all are held by others, which sends
// VellBird_fn_GetAttackPoint on to its other sources.
void VellBird_fn_GetRingPoint(OBJ_tdst_GameObject *coordinator, MATH_tdst_Vector *out, OBJ_tdst_GameObject *bird) {
    *out = {};
    AI_tdst_Instance *group = coordinator ? AI_InstanceOf(coordinator) : nullptr;
    if (!group || !G::Fits(group)) return;
    Refs().Refresh();
    OBJ_tdst_GameObject *target = AIModel_ResolveRef(G::mo_Watched(group));
    const MATH_tdst_Vector sight = target ? SightOf(target) : MATH_tdst_Vector{};
    // The hero's state decides the first offset, the turn between places and how many places there are.
    struct Ring {
        MATH_tdst_Vector offset;
        float step;
        int32_t places;
    } ring{};
    switch (HeroState()) {
    case kHeroHang:
    // The step is 45 degrees, so the three places span a quarter circle that starts behind the
    // hero; the first, with his sight along x, is at (-4, 0, 0.8) from him.
    case kHeroClimb: ring = {Add(Scale(sight, -4.0f), {0.0f, 0.0f, 0.8f}), 0.785398f, 3}; break;
    case kHeroHangLow: ring = {Add(Scale(sight, -4.0f), {0.0f, 0.0f, 1.5f}), 0.785398f, 3}; break;
    // Four quarter turns go right round the hero, starting in front of him.
    case kHeroLedge: ring = {Add(Scale(sight, 4.0f), {0.0f, 0.0f, 1.2f}), 1.570796f, 4}; break;
    default:
        // In any other state the ring needs the group's direction and holds a single place;
        // without a direction no place is claimed.
        if (IsZero(G::mv_Direction(group))) return;
        ring = {Add(Scale(G::mv_Direction(group), 4.0f), {0.0f, 0.0f, 1.5f}), 0.0f, 1};
    }
    const uint32_t me = AIModel_Ref(bird);
    MATH_tdst_Vector up{0.0f, 0.0f, 1.0f};
    for (int32_t i = 0; i < ring.places; ++i) {
        uint32_t &place = G::ao_Places(group, i);
        // The claim is written into the group at once, so the next bird to ask finds it taken.
        if (!place) place = me;
        if (place == me) {
            *out = Add(PositionOf(target), ring.offset);
            return;
        }
        // The rotation is about the vertical, so each place keeps the height and distance of the
        // first.
        MATH_tdst_Vector turned{};
        AI_EvalFunc_MATHVecRotate_C(&ring.offset, &up, ring.step, &turned);
        ring.offset = turned;
    }
}
