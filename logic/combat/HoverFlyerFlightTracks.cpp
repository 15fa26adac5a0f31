// The bird's flight tracks: network flight, the wait before a leg, the
// hover round the hero, the return flight, the dive, the swoop, the close
// chase and the attack on a hanging hero, the face-the-hero pause, the
// attack countdown and readiness, the repulsion's end, the split, the
// vanish, the perch and the fall. Each runs on the bird's track 2; a track
// that hands the bird over ends its frame there, but for the swoop, whose
// closing checks run in every case.
#include "logic/combat/HoverFlyerFlight.h"

#include <algorithm>
#include <iterator>

#include "logic/combat/HoverFlyerFlightLocal.h"

#include "ai/AIcompiled.h"
#include "ai/ai_messages.h"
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
#include "engine/OBJects/OBJmessages.h"
#include "logic/combat/HoverFlyer.h"

using namespace VectorOps;
using namespace BirdFlight;

namespace {

// The reaches are distances from the bird to its flight target. kSwoopFor, kFallFor and
// kVanishAfter are compared with differences of Now(), so they are seconds; kStrikeFrame is a
// frame of animation player 0.
constexpr float kNodeReach = 2.0f, kReturnReach = 4.0f, kFaceReach = 5.0f, kSwoopFor = 10.0f, kFallFor = 3.0f,
                kVanishAfter = 10.0f, kStrikeFrame = 30.0f;
constexpr MATH_tdst_Vector kUp{0.0f, 0.0f, 1.0f};

OBJ_tdst_GameObject *Me() { return AI_gpst_CurrentGameObject; }
bool Finished(OBJ_tdst_GameObject *bird) { return AI_EvalFunc_ACTActionFinished_C(bird) != 0; }
MATH_tdst_Vector HeroAt() { return PositionOf(Refs().Object(kKeyHero)); }
MATH_tdst_Vector HeroSight() {
    // Without a hero the result is the zero vector, so an offset built from his sight shrinks to
    // nothing instead of reading a null object.
    OBJ_tdst_GameObject *hero = Refs().Object(kKeyHero);
    return hero ? SightOf(hero) : MATH_tdst_Vector{};
}

// The sight eased by t from the stored facing towards the horizontal direction to the hero.
MATH_tdst_Vector TowardsHero(AI_tdst_Instance *self, float t) {
    // The clamp stops a long frame from turning past the hero: a caller passing 5 x dt with a
    // frame of 0.25 s gives 1.25, which is cut to 1.
    return Blend(B::mv_Sight(self), FlatTowardsHero(self), std::clamp(t, 0.0f, 1.0f));
}

void Strike(OBJ_tdst_GameObject *bird) {
    // The playing frame alone decides, whatever action the bird is in: frame 30 itself is still
    // too early, anything past it tests. The tracks call this every frame, so the test goes on
    // until the animation ends or restarts.
    if (AI_EvalFunc_ANIPlayerFrameGet_C(bird, 0) <= kStrikeFrame) return;
    int32_t hits = 0;
    // The count is not needed here; the call is made for the hits it deals and records.
    VellBird_fn_CheckForWeaponCollision(bird, &hits);
}

// The bird's place on the ground under the point: a ray from 1 above it, the given length down.
void SettleOnGround(OBJ_tdst_GameObject *bird, float depth) {
    MATH_tdst_Vector origin = PositionOf(bird);
    // Starting above the bird lets the ray find ground that lies level with it or slightly higher.
    // With a depth of 5 the ray ends 4 below the bird's position.
    origin.z += 1.0f;
    const MATH_tdst_Vector down{0.0f, 0.0f, -depth};
    // With no ground in reach the bird keeps its place.
    if (!AI_EvalFunc_COLRayCast_C(bird, &origin, &down, -1, 0, 0, 1)) return;
    MATH_tdst_Vector hit{};
    AI_EvalFunc_COLRayHitPointGet_C(bird, &hit);
    AI_EvalFunc_OBJPosSet_C(bird, &hit);
}

} // namespace

// One frame of the patrol: leave for the fight if engaged, pick the next node when the present one
// is reached, then pull the kept velocity towards the target, so the bird flies curves rather than
// straight legs.
int VellBird_FlyNetworkTrack() {
    OBJ_tdst_GameObject *bird = Me();
    AI_tdst_Instance *self = Self();
    if (!B::Fits(self)) return AIModel_C_TrackDone;
    Refs().Refresh();
    // Checked before any steering, so an engaged bird neither picks a node nor moves along the
    // network in this frame.
    if (B::mi_Engaged(self)) {
        HoverFlyer_fn_JoinCombat(bird);
        return AIModel_C_TrackDone;
    }
    if (Distance(B::mv_OwnPosition(self), B::mv_FlightTarget(self)) < kNodeReach) {
        B::mi_NodeReached(self) = 1;
        B::mi_FlyMode(self) = kNetworkMode;
        B::mi_FlightCode(self) = kFlyCode;
        OBJ_tdst_GameObject *next =
            AI_EvalFunc_NETNextGet_C(bird, Network(self), AIModel_ResolveRef(B::mo_NextNode(self)), 1, -1);
        B::mo_NextNode(self) = AIModel_Ref(next);
        // The new target takes a random height between the bottom and top of the node's bounding
        // volume, measured from the node's position. With bounds of -1 and 3 and a roll of 2, the
        // bird aims 2 above the node. Without a next node the old target stays.
        if (next) {
            MATH_tdst_Vector low{}, high{};
            AI_EvalFunc_COLBVMinGet_C(next, &low);
            AI_EvalFunc_COLBVMaxGet_C(next, &high);
            B::mf_NodeHeight(self) = AI_EvalFunc_MATHRandFloat_C(low.z, high.z);
            B::mv_FlightTarget(self) = Add(PositionOf(next), {0.0f, 0.0f, B::mf_NodeHeight(self)});
        }
    }
    // A bird at rest is nudged up first: the steering needs a direction to bank from.
    if (IsZero(B::mv_Velocity(self))) {
        B::mv_Velocity(self) = {0.0f, 0.0f, 0.1f};
        // The frame ends with the nudge only stored; in the next one it counts as the previous
        // velocity, the pull is added to it and the sum goes to the dynamics.
        return AIModel_C_TrackDone;
    }
    // Saved before the pull is added, because BankAndFace reads the turn from the difference
    // between the previous and the current velocity.
    B::mv_PrevVelocity(self) = B::mv_Velocity(self);
    MATH_tdst_Vector pull{};
    HoverFlyer_fn_SteerToward(bird, &pull, &B::mv_FlightTarget(self));
    // The pull already contains the frame time: its limit of 0.25 at 60 frames a second becomes
    // 0.5 at 30, so the bird turns equally fast at either rate. The sum is then held between the
    // bird's own minimum and maximum speed.
    B::mv_Velocity(self) = Flight_LimitSpeed(Add(B::mv_Velocity(self), pull), B::mf_MinSpeed(self), B::mf_MaxSpeed(self));
    AI_EvalFunc_DYNSpeedSet_C(bird, &B::mv_Velocity(self));
    // The bank closes 10 x dt of the gap each frame, a fifth at 0.02 s and all of it from 0.1 s
    // on. The bird looks along its flight, not at the hero.
    BankAndFace(bird, self, 10.0f, std::clamp(Dt() * 10.0f, 0.0f, 1.0f), Unit(B::mv_Velocity(self)));
    VellBird_fn_UpdateWingBeat(bird);
    return AIModel_C_TrackDone;
}

// Only waits and hands over: the flight target must already be chosen when this track starts,
// since nothing here sets it.
int VellBird_TakeOffWaitTrack() {
    OBJ_tdst_GameObject *bird = Me();
    AI_tdst_Instance *self = Self();
    if (!B::Fits(self)) return AIModel_C_TrackDone;
    Refs().Refresh();
    // The wait runs from the stored flight time and ends once more than the stored delay has
    // passed; with a delay of 0.3 the bird leaves in the first frame beyond 0.3 s.
    if (Now() - B::mf_FlightTime(self) <= B::mf_PerchDelay(self)) return AIModel_C_TrackDone;
    B::mi_FlyMode(self) = kNetworkMode;
    B::mi_FlightCode(self) = kFlyCode;
    AI_EvalFunc_ACTActionSet_C(bird, kFlapAction);
    AI_EvalFunc_AITrackCurChange_C(Track(kKeyFlyNetwork));
    return AIModel_C_TrackDone;
}

int VellBird_HoverTrack() {
    OBJ_tdst_GameObject *bird = Me();
    AI_tdst_Instance *self = Self();
    if (!B::Fits(self)) return AIModel_C_TrackDone;
    Refs().Refresh();
    if (!B::mi_Engaged(self)) {
        VellBird_fn_TakeOff(bird);
        return AIModel_C_TrackDone;
    }
    // The hover point is renewed only in the frames this check picks; in between, the bird steers
    // to the last point found, even if the hero has moved.
    if (AI_EvalFunc_AIEvery11Frames_C(bird)) VellBird_fn_GetAttackPoint(bird, &B::mv_FlightTarget(self));
    const int32_t state = HeroState();
    const bool close = Hanging(state) || state == kHeroLedge;
    // The choice of attack waits for the running action to end, so a hover animation is not cut
    // short. Until then the bird only steers.
    if (Finished(bird)) {
        // The bird must come nearer for a hanging, climbing or ledge hero: at a distance of 2.5 it
        // already dives on a standing one but goes on hovering for a hanging one.
        if (Distance(B::mv_OwnPosition(self), B::mv_FlightTarget(self)) >= (close ? 2.0f : 3.0f)) {
            AI_EvalFunc_ACTActionSet_C(bird, kHoverAction);
        } else if (Hanging(state)) {
            HoverFlyer_fn_StartHangingAttack(bird);
            return AIModel_C_TrackDone;
        } else if (state == kHeroLedge) {
            HoverFlyer_fn_StartLedgeAttack(bird);
            return AIModel_C_TrackDone;
        } else if (state == kHeroUntouchable) {
            // In this state the bird starts no attack even when it is near enough; it repeats the
            // hover and asks again when that ends.
            AI_EvalFunc_ACTActionSet_C(bird, kHoverAction);
        } else {
            // Come to rest above the hero, then dive.
            B::mv_Velocity(self) = {};
            // The dive track adds to this speed each frame, so it has to start from zero or the
            // dive would begin at the pace of the last one.
            B::mf_DiveSpeed(self) = 0.0f;
            B::mv_FlightTarget(self) = B::mv_OwnPosition(self);
            AI_EvalFunc_ACTActionSet_C(bird, kRestAction);
            VellBird_fn_ResetHitList(bird);
            B::mi_FlightCode(self) = kDiveCode;
            AI_EvalFunc_AITrackCurChange_C(Track(kKeyDive));
            return AIModel_C_TrackDone;
        }
    }
    Steer(bird, self);
    // The turn to the hero uses plain dt, a slow one: at 60 frames a second, a sixtieth of the way
    // each frame. The attack tracks use 3 or 5 times that.
    BankAndFace(bird, self, 20.0f, std::clamp(Dt(), 0.0f, 1.0f), TowardsHero(self, Dt()));
    return AIModel_C_TrackDone;
}

int VellBird_FollowHangingTrack() {
    OBJ_tdst_GameObject *bird = Me();
    AI_tdst_Instance *self = Self();
    if (!B::Fits(self)) return AIModel_C_TrackDone;
    Refs().Refresh();
    // The hero's state both picks the target and decides whether the attack goes on. It is read
    // before the engaged check, so if both fail the bird goes back to the hover, whose own check
    // then makes it take off.
    const int32_t state = HeroState();
    const MATH_tdst_Vector above = Add(HeroAt(), {0.0f, 0.0f, 0.5f});
    if (state == kHeroHang || state == kHeroClimb) {
        // The target lies behind the hero's back, one sight length away, or half of one in the low
        // hanging state. For a hero at the origin looking along (0, 1, 0) it is (0, -1, 0.5) here
        // and (0, -0.5, 0.5) below.
        B::mv_FlightTarget(self) = Sub(above, HeroSight());
    } else if (state == kHeroHangLow) {
        B::mv_FlightTarget(self) = AddScaled(above, HeroSight(), -0.5f);
    } else {
        Enemy_fn_InitCombatState(bird);
        return AIModel_C_TrackDone;
    }
    if (!B::mi_Engaged(self)) {
        VellBird_fn_TakeOff(bird);
        return AIModel_C_TrackDone;
    }
    // Tested before the end of the action is looked at, so its last frame can still hit.
    Strike(bird);
    if (Finished(bird)) {
        VellBird_fn_ResetHitList(bird);
        Enemy_fn_InitCombatState(bird);
        return AIModel_C_TrackDone;
    }
    Steer(bird, self);
    BankAndFace(bird, self, 20.0f, std::clamp(Dt(), 0.0f, 1.0f), TowardsHero(self, 5.0f * Dt()));
    return AIModel_C_TrackDone;
}

int VellBird_ReturnTrack() {
    OBJ_tdst_GameObject *bird = Me();
    AI_tdst_Instance *self = Self();
    if (!B::Fits(self)) return AIModel_C_TrackDone;
    Refs().Refresh();
    // Unlike in the hover, the point is renewed every frame, so the returning bird follows a hero
    // on the move.
    VellBird_fn_GetAttackPoint(bird, &B::mv_FlightTarget(self));
    const float distance = Distance(B::mv_OwnPosition(self), B::mv_FlightTarget(self));
    // Both must hold: a bird that arrives in the middle of an action goes on steering round the
    // point until the action ends.
    if (distance < kReturnReach && Finished(bird)) {
        // These stamps start the hover with fresh times: a hover delay of 3 to 6 s and a return
        // delay of 15 to 30 s.
        B::mf_AttackStartTime(self) = Now();
        B::mf_HoverDelay(self) = AI_EvalFunc_MATHRandFloat_C(3.0f, 6.0f);
        B::mf_ReturnDelay(self) = AI_EvalFunc_MATHRandFloat_C(15.0f, 30.0f);
        VellBird_fn_GetAttackPoint(bird, &B::mv_FlightTarget(self));
        AI_EvalFunc_AITrackCurChange_C(Track(kKeyHover));
        AI_EvalFunc_ACTActionSet_C(bird, kHoverAction);
        return AIModel_C_TrackDone;
    }
    Steer(bird, self);
    const float t = std::clamp(Dt() * 10.0f, 0.0f, 1.0f);
    // Far from the point the bird looks where it flies; nearer than 5 it turns to the hero, so it
    // already faces him when the hover takes over at under 4.
    BankAndFace(bird, self, 20.0f, t, distance < kFaceReach ? TowardsHero(self, Dt() * 10.0f) : Unit(B::mv_Velocity(self)));
    VellBird_fn_UpdateWingBeat(bird);
    return AIModel_C_TrackDone;
}

int VellBird_DiveTrack() {
    OBJ_tdst_GameObject *bird = Me();
    AI_tdst_Instance *self = Self();
    if (!B::Fits(self)) return AIModel_C_TrackDone;
    Refs().Refresh();
    int32_t hits = 0;
    // The dive tests the beak from its first frame, without the frame 30 limit the other attacks
    // have.
    VellBird_fn_CheckForWeaponCollision(bird, &hits);
    // A hit report ends the dive. On the hero it leads straight into the swoop; on anything else
    // the bird climbs, turns to the hero and then hovers again.
    if (AI_EvalFunc_COLReportExists_C(bird, kHitQuery)) {
        if (AI_EvalFunc_COLReportOtherGet_C(bird, kHitQuery) == Refs().Object(kKeyHero)) {
            VellBird_fn_StartSwoop(bird);
        } else {
            AI_EvalFunc_ACTActionSet_C(bird, kClimbAction);
            AI_EvalFunc_AITrackCurChange_C(Track(kKeyFaceHero));
        }
        return AIModel_C_TrackDone;
    }
    // The dive gains 20 units of speed per second: 10 after half a second, 20 after one. The
    // direction is taken anew each frame, so the dive follows the hero.
    B::mf_DiveSpeed(self) += Dt() * 20.0f;
    const MATH_tdst_Vector towards = Unit(Sub(HeroAt(), B::mv_OwnPosition(self)));
    B::mv_Velocity(self) = Scale(towards, B::mf_DiveSpeed(self));
    // The sight is eased towards the flattened direction and the up axis is fixed, so the body
    // stays level however steep the dive is.
    const MATH_tdst_Vector sight = Blend(B::mv_Sight(self), Flat(towards), std::clamp(Dt() * 3.0f, 0.0f, 1.0f));
    AI_EvalFunc_OBJRotationSet_C(bird, &sight, &kUp);
    AI_EvalFunc_DYNSpeedSet_C(bird, &B::mv_Velocity(self));
    return AIModel_C_TrackDone;
}

namespace {

// The swoop's flight and strike; true when it ended (the bird hovers again).
bool SwoopStep(OBJ_tdst_GameObject *bird, AI_tdst_Instance *self) {
    // The current action tells the two phases apart: in the strike the bird keeps its velocity, in
    // any other action it steers to the swoop point. Strike and approach alternate until the
    // swoop's time is over.
    if (AI_EvalFunc_ACTCurrentActionGet_C(bird) == kStrikeAction) {
        B::mv_FlightTarget(self) = Add(HeroAt(), {0.0f, 0.0f, 1.5f});
        if (Finished(bird)) {
            // The time is checked only when a strike ends, so a swoop can last longer than 10 s; a
            // strike ending earlier leads to another approach.
            if (Now() - B::mf_AttackStartTime(self) > kSwoopFor) {
                Enemy_fn_InitCombatState(bird);
                return true;
            }
            AI_EvalFunc_ACTActionSet_C(bird, kHoverAction);
        }
        // Without a velocity there is no turn to bank into, so a bird that has stopped goes back
        // to the hover.
        if (IsZero(B::mv_Velocity(self))) {
            Enemy_fn_InitCombatState(bird);
            return true;
        }
        // The strike is not steered: the bird banks into the turn it already makes.
        BankAndFace(bird, self, 20.0f, Dt(), TowardsHero(self, 5.0f * Dt()));
        return false;
    }
    // The coordinator's point is taken anew each frame, and (0, 0, 0) means it has none for this
    // bird, which ends the swoop. Without a coordinator the target already stored is used.
    if (OBJ_tdst_GameObject *coordinator = AIModel_ResolveRef(B::mo_Coordinator(self))) {
        VellBird_fn_GetSwoopPoint(coordinator, &B::mv_FlightTarget(self), bird);
        if (IsZero(B::mv_FlightTarget(self))) {
            Enemy_fn_InitCombatState(bird);
            return true;
        }
    }
    Steer(bird, self);
    BankAndFace(bird, self, 20.0f, Dt(), TowardsHero(self, 5.0f * Dt()));
    // Within 1 of the point the strike begins at once, even in the middle of the hover action;
    // otherwise that action is repeated when it ends.
    if (Distance(B::mv_OwnPosition(self), B::mv_FlightTarget(self)) < 1.0f)
        AI_EvalFunc_ACTActionSet_C(bird, kStrikeAction);
    else if (Finished(bird))
        AI_EvalFunc_ACTActionSet_C(bird, kHoverAction);
    return false;
}

} // namespace

int VellBird_SwoopTrack() {
    OBJ_tdst_GameObject *bird = Me();
    AI_tdst_Instance *self = Self();
    if (!B::Fits(self)) return AIModel_C_TrackDone;
    Refs().Refresh();
    const bool ended = SwoopStep(bird, self);
    // Whatever the step did: a hanging hero ends the swoop, a bird out of the fight takes off (the last
    // hand-over wins), and past frame 30 the beak strikes.
    const int32_t state = HeroState();
    // The flag keeps the hover from being started a second time when the step has already handed
    // the bird over.
    if (!ended && (Hanging(state) || state == kHeroLedge)) Enemy_fn_InitCombatState(bird);
    if (!B::mi_Engaged(self)) VellBird_fn_TakeOff(bird);
    Strike(bird);
    return AIModel_C_TrackDone;
}

int VellBird_CloseChaseTrack() {
    OBJ_tdst_GameObject *bird = Me();
    AI_tdst_Instance *self = Self();
    if (!B::Fits(self)) return AIModel_C_TrackDone;
    Refs().Refresh();
    if (!B::mi_Engaged(self)) {
        VellBird_fn_TakeOff(bird);
        return AIModel_C_TrackDone;
    }
    // A hero who is now hanging in state 7 ends the chase, as does the end of the action; both
    // fall through to the hover start at the bottom.
    if (HeroState() != kHeroHang) {
        B::mv_FlightTarget(self) = Add(HeroAt(), {0.0f, 0.0f, 0.5f});
        float d = 0.0f;
        VellBird_fn_GetHeroDistance2(bird, &d, &B::mv_FlightTarget(self));
        // The distance is squared, so the limit of 3 is about 1.73 on the ground. Just one of the
        // two masks carries the attack zone flag, so it switches as the bird crosses that limit.
        // In a state without a distance the 999 counts as far.
        AI_EvalFunc_COLZoneFlagsSetMask_C(bird, d < 3.0f ? kAttackZoneFlag : 0, d < 3.0f ? 0 : kAttackZoneFlag);
        Strike(bird);
        if (!Finished(bird)) {
            // The shared steering step is written out here because the velocity has to be changed
            // before it goes to the dynamics.
            B::mv_PrevVelocity(self) = B::mv_Velocity(self);
            MATH_tdst_Vector v{};
            VellBird_fn_Steer(bird, &v, &B::mv_FlightTarget(self), &B::mv_Velocity(self));
            // Within about 1.22 horizontally (1.5 squared) only the vertical part is kept, so the
            // bird rises or sinks beside the hero instead of sliding past him.
            if (d < 1.5f) v.x = v.y = 0.0f;
            B::mv_Velocity(self) = v;
            AI_EvalFunc_DYNSpeedSet_C(bird, &B::mv_Velocity(self));
            BankAndFace(bird, self, 20.0f, Dt(), TowardsHero(self, 5.0f * Dt()));
            return AIModel_C_TrackDone;
        }
    }
    Enemy_fn_InitCombatState(bird);
    return AIModel_C_TrackDone;
}

int VellBird_FaceHeroTrack() {
    OBJ_tdst_GameObject *bird = Me();
    AI_tdst_Instance *self = Self();
    if (!B::Fits(self)) return AIModel_C_TrackDone;
    Refs().Refresh();
    if (Finished(bird)) {
        VellBird_fn_ResetHitList(bird);
        Enemy_fn_InitCombatState(bird);
        return AIModel_C_TrackDone;
    }
    // Only the sight is turned; this pause neither steers the bird nor changes its bank.
    const MATH_tdst_Vector sight = TowardsHero(self, 3.0f * Dt());
    AI_EvalFunc_OBJSightSet_C(bird, &sight);
    return AIModel_C_TrackDone;
}

int VellBird_ReadyTrack() {
    OBJ_tdst_GameObject *bird = Me();
    AI_tdst_Instance *self = Self();
    if (!B::Fits(self)) return AIModel_C_TrackDone;
    Refs().Refresh();
    if (!Finished(bird)) return AIModel_C_TrackDone;
    // The track passes here twice. When the first action ends, the mode is not yet ready, so it is
    // set and the ready action played; when that ends, the mode matches and the bird goes on to
    // the hover.
    if (B::mi_AttackMode(self) != kReadyMode) {
        B::mi_AttackMode(self) = kReadyMode;
        AI_EvalFunc_COLCobFlagsSetMask_C(bird, kLandedCobFlag, 0);
        B::mf_Param19(self) = B::mf_Param98(self);
        AI_EvalFunc_ACTActionSet_C(bird, kReadyAction);
        return AIModel_C_TrackDone;
    }
    B::mf_HoverStartTime(self) = Now();
    B::mf_HoverDelay(self) = AI_EvalFunc_MATHRandFloat_C(2.0f, 6.0f);
    // The hover's steering works on from the stored velocity, so it is cleared to let the bird
    // start from rest.
    B::mv_Velocity(self) = {};
    AI_EvalFunc_ACTActionSet_C(bird, kHoverAction);
    VellBird_fn_GetAttackPoint(bird, &B::mv_FlightTarget(self));
    AI_EvalFunc_AITrackCurChange_C(Track(kKeyHover));
    return AIModel_C_TrackDone;
}

int VellBird_AttackWaitTrack() {
    OBJ_tdst_GameObject *bird = Me();
    AI_tdst_Instance *self = Self();
    if (!B::Fits(self)) return AIModel_C_TrackDone;
    Refs().Refresh();
    // Both conditions must clear: the time since the stamp, which the fall track sets on landing,
    // and the perch block. A blocked bird stays down however long it has waited.
    if (Now() - B::mf_AttackStartTime(self) <= B::mf_AttackDuration(self) || B::mi_PerchBlocked(self))
        return AIModel_C_TrackDone;
    // The rise is only started here; the ready track waits for its end before it does anything.
    AI_EvalFunc_ACTActionSet_C(bird, kRiseAction);
    VellBird_fn_ResetHitList(bird);
    AI_EvalFunc_AITrackCurChange_C(Track(kKeyReady));
    return AIModel_C_TrackDone;
}

int VellBird_RepulsionEndTrack() {
    OBJ_tdst_GameObject *bird = Me();
    if (!B::Fits(Self())) return AIModel_C_TrackDone;
    Refs().Refresh();
    // A repulsed bird does not return to the hover but goes straight into a new swoop.
    if (Finished(bird)) VellBird_fn_StartSwoop(bird);
    return AIModel_C_TrackDone;
}

int VellBird_VanishTrack() {
    OBJ_tdst_GameObject *bird = Me();
    AI_tdst_Instance *self = Self();
    if (!B::Fits(self)) return AIModel_C_TrackDone;
    // Cleared every frame, so a bird engaged again from elsewhere during the wait does not stay
    // engaged.
    B::mi_Engaged(self) = 0;
    if (Now() - B::mf_FlightTime(self) <= kVanishAfter) return AIModel_C_TrackDone;
    AI_EvalFunc_OBJHiddenSet_C(bird, 1);
    HoverFlyer_fn_Deactivate(bird);
    return AIModel_C_TrackDone;
}

// Done in a single frame: a copy takes over the bird's place, pose and fade, while the bird itself
// plays the split action and is then deactivated by the after-split track.
int VellBird_SplitTrack() {
    OBJ_tdst_GameObject *bird = Me();
    AI_tdst_Instance *self = Self();
    if (!B::Fits(self)) return AIModel_C_TrackDone;
    Refs().Refresh();
    const float frame = AI_EvalFunc_ANIPlayerFrameGet_C(bird, 0);
    const MATH_tdst_Vector at = PositionOf(bird);
    OBJ_tdst_GameObject *fx = AIModel_ResolveRef(B::mo_FxObject(self));
    OBJ_tdst_GameObject *model = AIModel_ResolveRef(B::mo_CopyModel(self));
    OBJ_tdst_GameObject *copy = model ? AI_EvalFunc_OBJDuplicate_C(model, &at, bird) : nullptr;
    if (copy) {
        MATH_tdst_Vector sight{}, side{};
        AI_EvalFunc_OBJSightGet_C(bird, &sight);
        AI_EvalFunc_OBJAxisGetB_C(bird, &side);
        AI_EvalFunc_OBJPosSet_C(copy, &at);
        AI_EvalFunc_COLZoneOffsetSet_C(copy, &at);
        AI_EvalFunc_OBJSightBankingSet_C(copy, &sight, &side);
        AI_EvalFunc_OBJHiddenSet_C(copy, 0);
        // Copy and bird are set to the same frame, so the two animations run in step from the
        // moment of the split.
        AI_EvalFunc_ANIPlayerFrameSet_C(copy, 0, frame, 3);
    } else {
        // A missing copy does not stop the split: the bird still plays its action and retires, and
        // the steps for the copy are passed over.
        AIModel_Trace("HoverFlyer_Split : no copy made");
    }
    AI_EvalFunc_ANIPlayerFrameSet_C(bird, 0, frame, 3);
    if (fx) AI_EvalFunc_MDFType23KeyEnable_C(fx, AI_C_Type23EveryKey, 1);
    if (OBJ_tdst_GameObject *body = copy ? AI_EvalFunc_FindEntry_C(copy, 3) : nullptr) {
        AI_EvalFunc_MDFType23KeyEnable_C(body, AI_C_Type23EveryKey, 1);
        if (fx) AI_EvalFunc_OBJVisualRefCopy_C(body, fx);
    }
    AI_EvalFunc_ACTActionSet_C(bird, kSplitAction);
    if (copy) {
        // The copy is told of the split by message, with the bird's fade factor in it; the same
        // factor is also set on it directly below.
        AI_tdst_Message message{};
        message.st_Sender = Ref32::Of(bird);
        message.i_Id = kEventId;
        message.i_Int1 = kSplitCode;
        message.i_Int2 = 1;
        message.f_Float1 = 4.0f;
        message.f_Float2 = B::mf_FadeFactor(self);
        AI_EvalFunc_MSGSend_C(copy, &message);
        Copy_fn_SetFade(copy, B::mf_FadeFactor(self));
    }
    if (fx) {
        AI_EvalFunc_MDFType28Start_C(fx, 0, 0);
        AI_EvalFunc_MDFType28ParamSet_C(fx, 0, 0, 1.0f);
    }
    B::mi_AttackMode(self) = kSplitMode;
    // From here the after-split track waits for the end of the split action set above, so the
    // action must be set before the hand-over.
    AI_EvalFunc_AITrackChange_C(2, Track(kKeyAfterSplit));
    return AIModel_C_TrackDone;
}

int VellBird_AfterSplitTrack() {
    OBJ_tdst_GameObject *bird = Me();
    AI_tdst_Instance *self = Self();
    if (!B::Fits(self)) return AIModel_C_TrackDone;
    B::mi_Engaged(self) = 0;
    if (Finished(bird)) HoverFlyer_fn_Deactivate(bird);
    return AIModel_C_TrackDone;
}

int VellBird_PerchTrack() {
    OBJ_tdst_GameObject *bird = Me();
    AI_tdst_Instance *self = Self();
    if (!B::Fits(self)) return AIModel_C_TrackDone;
    Refs().Refresh();
    if (B::mi_Engaged(self)) {
        // An engaged bird leaves the perch by way of the network: after the short wait the network
        // flight sees it is engaged and joins the combat.
        VellBird_fn_FlyToNextNode(bird);
        return AIModel_C_TrackDone;
    }
    if (!Finished(bird)) return AIModel_C_TrackDone;
    // The count is compared before it is lowered. From 3 the idle action is played again at 3 and
    // at 2; at 1 the bird goes on to settle at its node.
    if (B::mi_IdleRepeats(self)-- != 1) {
        AI_EvalFunc_ACTActionSet_C(bird, B::mi_IdleAction(self));
        return AIModel_C_TrackDone;
    }
    if (OBJ_tdst_GameObject *node = AIModel_ResolveRef(B::mo_NextNode(self))) {
        const MATH_tdst_Vector at = PositionOf(node);
        // The bird is put on the node first, because the ground is searched for below its present
        // position.
        AI_EvalFunc_OBJPosSet_C(bird, &at);
    }
    SettleOnGround(bird, 5.0f);
    B::mf_FlightTime(self) = Now();
    B::mf_PerchDelay(self) = AI_EvalFunc_MATHRandFloat_C(2.0f, 4.0f);
    AI_EvalFunc_ACTActionSet_C(bird, kStandAction);
    AI_EvalFunc_AITrackChange_C(2, Track(kKeyIdle));
    return AIModel_C_TrackDone;
}

int VellBird_FallTrack() {
    OBJ_tdst_GameObject *bird = Me();
    AI_tdst_Instance *self = Self();
    if (!B::Fits(self)) return AIModel_C_TrackDone;
    Refs().Refresh();
    // A limit for a bird that finds no ground: 3 s after the time of death it is deactivated where
    // it is.
    if (Now() - B::mf_DeathTime(self) > kFallFor) {
        AIModel_Trace("VellBird : fell for 3 s without landing");
        HoverFlyer_fn_Deactivate(bird);
        return AIModel_C_TrackDone;
    }
    MATH_tdst_Vector banking{};
    AI_EvalFunc_OBJAxisGetA_C(bird, &banking);
    // A fixed tenth of the way to upright each frame, whatever the frame's length, and then made a
    // unit axis again.
    banking = UnitOrUnchanged(Blend(banking, kUp, 0.1f));
    AI_EvalFunc_OBJBankingSet_C(bird, &banking);
    if (!AI_EvalFunc_COLReportExists_C(bird, kGroundQuery)) return AIModel_C_TrackDone;
    B::mi_FlightCode(self) = kLandedCode;
    // The easing only comes near to upright, so the landed bird is set exactly level.
    AI_EvalFunc_OBJBankingSet_C(bird, &kUp);
    AI_EvalFunc_ACTActionSet_C(bird, kFallenAction);
    B::mi_BodyState(self) = kGroundBody;
    // This stamp starts the countdown of the attack wait track, which takes over below.
    B::mf_AttackStartTime(self) = Now();
    AI_EvalFunc_COLCobFlagsSetMask_C(bird, kLandedCobFlag, 0);
    AI_EvalFunc_DYNFlagsSetMask_C(bird, 0, kFallingDynamics);
    AI_EvalFunc_AITrackCurChange_C(Track(kKeyAttackWait));
    return AIModel_C_TrackDone;
}

namespace {

// Each row ties a track's key to its function. A new track needs its row here as well as its key,
// or the list will not carry it.
const AI_tdst_CompiledRow kRows[] = {
    {VellBird_C_FlyNetworkKey, VellBird_FlyNetworkTrack},   {VellBird_C_FallKey, VellBird_FallTrack},
    {VellBird_C_AfterSplitKey, VellBird_AfterSplitTrack},   {VellBird_C_ReturnKey, VellBird_ReturnTrack},
    {VellBird_C_DiveKey, VellBird_DiveTrack},               {VellBird_C_HoverKey, VellBird_HoverTrack},
    {VellBird_C_SwoopKey, VellBird_SwoopTrack},             {VellBird_C_FaceHeroKey, VellBird_FaceHeroTrack},
    {VellBird_C_ReadyKey, VellBird_ReadyTrack},             {VellBird_C_AttackWaitKey, VellBird_AttackWaitTrack},
    {VellBird_C_RepulsionEndKey, VellBird_RepulsionEndTrack}, {VellBird_C_VanishKey, VellBird_VanishTrack},
    {VellBird_C_TakeOffWaitKey, VellBird_TakeOffWaitTrack}, {VellBird_C_SplitKey, VellBird_SplitTrack},
    {VellBird_C_CloseChaseKey, VellBird_CloseChaseTrack},   {VellBird_C_FollowHangingKey, VellBird_FollowHangingTrack},
    {VellBird_C_PerchKey, VellBird_PerchTrack}};
// The count comes from the table itself, so an added row is included without further change.
AI_tdst_CompiledList g_list{kRows, int32_t(std::size(kRows)), nullptr, B::Info().ul_Words};

} // namespace

void HoverFlyerFlight_RegisterTracks() { AI_RegisterCompiledList(&g_list); }
