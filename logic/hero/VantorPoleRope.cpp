// The hero on a pole or a rope. Each frame the line nearest his grip point
// (his position plus his first axis) is taken afresh, turned upward, and the
// hero hangs from it: on a pole facing it at its radius plus 0.5, on a rope
// on the line itself, riding the rope's bone. Then, in order: a jump-off
// asked from outside, the ground (an actor of model 0x33000a8d is stood on
// without letting go), a release by the surface, the jump away (pole: button
// 0 within 0.15 s; rope: button 1), the attack, the pole's drop by button 1,
// turns, the rope at rest, the bottom, sliding down, the rope's jump by
// button 5, and the climb, which stops 1.1 before an end no line continues.
// No line near the grip is traced and the hold is then neither a pole nor a
// rope: the steps that need no line still run (a jump-off asked, the ground,
// a release by the surface, the attack), the hang and the moves along the
// line are skipped.
#include "logic/hero/VantorPoleRope.h"

#include <array>
#include <cmath>
#include <cstdio>

#include "ai/AItime.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIanimation.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIdynamics.h"
#include "ai/builtins/AIparticles.h"
#include "ai/builtins/AIhierarchy.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AImaths.h"
#include "ai/builtins/AIobjflags.h"
#include "ai/builtins/AIobjmove.h"
#include "ai/builtins/AIropes.h"
#include "ai/builtins/AIsound.h"
#include "logic/hero/Vantor.h"
#include "logic/hero/VantorHealth.h"
#include "logic/hero/VantorHits.h"
#include "logic/hero/VantorLines.h"
#include "logic/hero/VantorPad.h"
#include "logic/hero/VantorProbes.h"
#include "logic/hero/VantorRig.h"
#include "logic/hero/VantorShared.h"
#include "logic/hero/VantorSwitching.h"
#include "logic/hero/VantorSwords.h"
#include "logic/hero/VantorZones.h"
#include "logic/shared/AIModel.h"
#include "sound/sound_interface.h"

using namespace Vantor;

namespace {

constexpr int Done = AIModel_C_TrackDone;
// 112 is 16 + 32 + 64, so a line carrying just flag 16 counts as held in Move's search for the
// bottom, yet answers false to both Pole and Rope.
constexpr uint32_t kHeldLines = 112, kPoleLine = 32, kRopeLine = 64, kCeiling = 0x100000;
// These numbers belong to different flag words and must not be swapped: kGround and kWall pick a
// collision report, kGroundRelease and kWallRelease are tested on that report's surface flags, and
// kOwnerReleases on the flags of the linked object.
constexpr int32_t kSegment = 1, kGround = 64, kWall = 128, kGroundRelease = 32, kWallRelease = 8, kOwnerReleases = 8;
constexpr int32_t kStandOnFlag = 32, kPoleState = 1091, kColumnState = 1093, kSoundGroup = 2;
constexpr int32_t kJumpAwayPole = 249, kRopeDrop = 259, kLeaveJump = 264, kButtonJump = 266, kSlideStopA = 233,
                  kSlideStopB = 258, kIdleVariant = 248, kFall = 59, kAirborneState = 1043;
// The value does not fit a positive int32_t, so the cast yields the number whose single set bit is
// the sign bit. ORed onto an action number it leaves the low bits as they are.
constexpr int32_t kRestart = int32_t(0x80000000u);
constexpr float kGripReach = 2.0f, kPoleStandoff = 0.5f, kEndRoom = 1.1f, kLandFast = 8.0f, kPressAge = 0.15f,
                kAttackAge = 0.2f, kWobble = 20.0f, kTurnForce = 250.0f, kSlideStopForce = 300.0f,
                kQuarterTurn = 1.5708f, kPi = 3.141593f, kParticleGap = 0.1f, kSwingUnit = 0.785398f;

// Each name is an index into the key table of g_poleRefs, so an entry added or moved here needs
// the same change there. R_PoleCount stays last because it sizes the table.
enum PoleRef {
    R_RayOrigin, R_HeroObject, R_ClosestMarker, R_EndMarker, R_Particles, R_SlideSound, R_ReleaseSound,
    R_StandModel, R_JumpOff, R_JumpAway, R_LineAttack, R_Airborne, R_PoleCount
};
// The keys are matched to PoleRef by position alone. The track and Vantor_fn_ReleaseFromColumn
// each call Refresh before their first lookup.
RefCache<R_PoleCount> g_poleRefs(std::array<AIModel_tdst_Key, R_PoleCount>{{{'(', 0x330057fd},
                                                                           {'(', 0xcc000431},
                                                                           {'(', 0xbb0000dd},
                                                                           {'(', 0xbb0000da},
                                                                           {'(', 0x2e004f22},
                                                                           {'/', 0xf00300fc},
                                                                           {'/', 0xf00300d7},
                                                                           {'*', 0x33000a8d},
                                                                           {'\'', 0x33000641},
                                                                           {'\'', 0x33000bb9},
                                                                           {'\'', 0x33000926},
                                                                           {'\'', 0xbb000016}}});

// The level goes to 0 while the handle is still known; only then is the handle overwritten with
// C_NoAction. Callers do not check first whether a slide was sounding.
void SlideSoundOff(AI_tdst_Instance *self) {
    SNDITF_SetEventLevel(S::h_SlideSound(self), 0.0f);
    S::h_SlideSound(self) = C_NoAction;
}

// Leaves an action that is already current alone, so steps that ask for the same action each frame
// do not set it again. Steps that must set it regardless call AI_EvalFunc_ACTActionSet_C directly.
void SetAction(OBJ_tdst_GameObject *hero, int32_t action) {
    if (AI_EvalFunc_ACTCurrentActionGet_C(hero) != action) AI_EvalFunc_ACTActionSet_C(hero, action);
}

// The markers come from the reference cache and may be null; a missing one is skipped and the hold
// works without it.
void Place(OBJ_tdst_GameObject *marker, const MATH_tdst_Vector &at) {
    if (marker) AI_EvalFunc_OBJPosSet_C(marker, &at);
}

void NoReference(OBJ_tdst_GameObject *hero) {
    const MATH_tdst_Vector zero{0.0f, 0.0f, 0.0f};
    Vantor_fn_StoreReferenceVectors(hero, &zero, 0.2f);
}

void NoCameraHint(OBJ_tdst_GameObject *hero) {
    const MATH_tdst_Vector zero{0.0f, 0.0f, 0.0f};
    Vantor_fn_SetCameraHint(hero, &zero);
}

// A track by key; a key that names no function goes to the airborne track
// in state 1043 with a logged line, so the hero never stops on an empty track.
void ToTrack(AI_tdst_Instance *self, int ref, const char *what) {
    AI_tdst_Function *track = g_poleRefs.Function(ref);
    if (!track) {
        // The longest name passed in, attack-from-line, makes a line of 69 characters; snprintf
        // cuts a longer one off instead of overrunning the buffer.
        char line[96];
        std::snprintf(line, sizeof line, "Vantor->trk_PoleAndRope : no %s track, airborne instead", what);
        AIModel_Trace(line);
        // Mode 4 and state 1043 are the pair JumpAwayFromPole hands over when its track exists, so
        // both ways off the pole end in the same mode and state.
        S::i_BehaviourMode(self) = 4;
        S::i_BehaviourState(self) = kAirborneState;
        track = g_poleRefs.Function(R_Airborne);
    }
    AI_EvalFunc_AITrackCurChange_C(track);
}

bool Pressed(OBJ_tdst_GameObject *hero, int32_t button) {
    int32_t out = 0;
    Vantor_fn_bJoyButton(hero, &out, S::i_PadIndex(Self()), button);
    return out != 0;
}

// The jumps off a rope (steps 3 and 14): the timers of the jump and its track.
void JumpOffRope(OBJ_tdst_GameObject *hero, AI_tdst_Instance *self, float factor, int32_t action) {
    // HangFrom clears this flag again when the hero takes a rope while no line owner is stored.
    S::b_RopeImpulseDone(self) = 1;
    S::f_DashTime(self) = S::f_JumpTimerB(self) = -1.0f;
    S::b_JumpFlagA(self) = S::b_JumpFlagB(self) = 0;
    S::f_JumpStartTime(self) = AI_EvalFunc_TIMEGet_C();
    // The jump asked from outside passes 2, the jump by button 5 passes 1.
    S::f_JumpOffFactor(self) = factor;
    AI_EvalFunc_ACTActionSet_C(hero, action);
    ToTrack(self, R_JumpOff, "jump-off");
}

// What one frame knows about the held line, filled by the track and HangFrom and then passed on.
// Index -1 with flags 0 means no line, and makes both Pole and Rope false.
struct Line {
    int32_t index = -1;
    uint32_t flags = 0;
    // After HangFrom, p0 is the lower end, p1 the upper end and u the unit vector from p0 to p1. c
    // is the line's point closest to the grip, and h is where the grip is held.
    MATH_tdst_Vector p0{}, p1{}, u{}, c{}, h{};
    OBJ_tdst_GameObject *owner = nullptr;
    bool Pole() const { return flags & kPoleLine; }
    bool Rope() const { return flags & kRopeLine; }
};

// Step 2: hangs the hero from the line.
void HangFrom(OBJ_tdst_GameObject *hero, AI_tdst_Instance *self, Line &l, const MATH_tdst_Vector &grip) {
    // Must come before the ends are read: RoomToClimb takes p1 as the top and p0 as the bottom,
    // and u has to point upward for the hero's banking.
    AI_EvalFunc_COLLineEvtOrientSet_C(0, l.index, &C_Up);
    l.p0 = End(0, l.index, 0);
    l.p1 = End(0, l.index, 1);
    l.u = VectorOps::Unit(Minus(l.p1, l.p0));
    AI_EvalFunc_COLLineEvtClosestPointGet_C(0, l.index, &grip, &l.c);
    MATH_tdst_Vector up = LineVector(0, l.index), facing;
    // The line's length value serves as the pole's radius. It is stored because Move needs it
    // again to find the foot of the pole; a rope is expected to carry 0.
    const float radius = AI_EvalFunc_COLLineEvtLengthGet_C(0, l.index);
    S::f_PoleRadius(self) = radius;
    const MATH_tdst_Vector sight = Sight(hero);
    // Turning the line's own vector about u by the negated angle to the sight brings it round to
    // the side the hero looks towards. He keeps his heading around the line instead of snapping to
    // a fixed side.
    AI_EvalFunc_MATHVecRotate_C(&up, &l.u, -AI_EvalFunc_MATHVecAngle_C(&sight, &up, &l.u), &facing);
    if (l.Pole()) {
        // Only logged: a radius outside the range is still used as it is.
        if (radius < 0.1f || radius > 0.4f) AIModel_Trace("Vantor->trk_PoleAndRope : pole radius out of 0.1..0.4");
        // The hold point lies behind the line as the hero faces it. With a radius of 0.2 the grip
        // is held 0.7 from the pole's axis.
        l.h = Plus(l.c, facing, -(radius + kPoleStandoff));
        // 0 means not yet known, so the ray from the hold point to the line is cast once and the
        // answer kept. Surface ids 33 to 35 give kind 2, the one SlideParticle reacts to; any
        // other id, or no hit (-1), gives 1.
        if (S::i_PoleSurfaceKind(self) == 0) {
            OBJ_tdst_GameObject *hit = WorldRayObject(hero, l.h, Minus(l.c, l.h));
            const int32_t id = hit ? AI_EvalFunc_COLReportSurfaceIdGet_C(hero, 0xffff) : -1;
            S::i_PoleSurfaceKind(self) = id >= 33 && id <= 35 ? 2 : 1;
        }
    } else {
        l.h = l.c;
        if (radius != 0.0f) AIModel_Trace("Vantor->trk_PoleAndRope : rope line with a length value");
    }
    Place(g_poleRefs.Object(R_ClosestMarker), l.c);
    const int32_t action = S::i_CurrentAction(self);
    // Climb stores the turned swing direction at the start of a rope turn. Applying it to the
    // sight before the turn action finishes would snap the hero to the end of the turn, so the
    // sight is left alone until then.
    const bool turning = (action == S::i_ClimbAction4(self) || action == S::i_ClimbAction5(self)) &&
                         !AI_EvalFunc_ACTActionFinished_C(hero);
    if (l.Pole())
        AI_EvalFunc_OBJSightBankingSet_C(hero, &facing, &l.u);
    else if (!turning)
        AI_EvalFunc_OBJSightBankingSet_C(hero, &S::v_RopeSwingDir(self), &l.u);
    // The grip is the position plus the first axis, so subtracting that axis puts the grip exactly
    // on h. The axis is read after the sight and banking are set, since they change it.
    const MATH_tdst_Vector at = Minus(l.h, FirstAxis(hero));
    AI_EvalFunc_OBJPosSet_C(hero, &at);
    // Keeps just the part of the speed that runs along the line. Sideways speed would pull the
    // hero off the hold point.
    const MATH_tdst_Vector v = Speed(hero), along = VectorOps::Scale(l.u, VectorOps::Dot(v, l.u));
    AI_EvalFunc_DYNSpeedSet_C(hero, &along);
    if (l.Rope()) {
        // No stored owner means a fresh grab: the rope gets the swing direction and a reset, and
        // the impulse flag is cleared. A different owner means the hero moved to another bone, so
        // only the swing direction is passed on and the motion is not reset. The same owner needs
        // neither.
        OBJ_tdst_GameObject *before = AIModel_ResolveRef(S::o_LineOwner(self));
        if (!before) {
            AI_EvalFunc_MDFRopeSwingDirSet_C(l.owner, &S::v_RopeSwingDir(self));
            AI_EvalFunc_MDFRopeReset_C(l.owner);
            S::b_RopeImpulseDone(self) = 0;
        } else if (before != l.owner) {
            AI_EvalFunc_MDFRopeSwingDirSet_C(l.owner, &S::v_RopeSwingDir(self));
        }
        S::o_LineOwner(self) = AIModel_Ref(l.owner);
        // Detached and attached again each frame, so the hero follows whichever bone owns the
        // nearest line now.
        AI_EvalFunc_OBJHierarchyDetach_C(hero);
        AI_EvalFunc_OBJHierarchyAttach_C(hero, l.owner);
    } else {
        const MATH_tdst_Vector hint = Minus(l.c, C_Up);
        Vantor_fn_SetCameraHint(hero, &hint);
    }
}

// Step 4: on the ground, the hero lands, unless he stands on an actor he may stand on.
void Land(OBJ_tdst_GameObject *hero, AI_tdst_Instance *self, const Line &l) {
    SlideSoundOff(self);
    AI_EvalFunc_OBJHierarchyDetach_C(hero);
    // Read before the stored owner is cleared below; the rope calls need it.
    OBJ_tdst_GameObject *owner = AIModel_ResolveRef(S::o_LineOwner(self));
    if (l.Rope()) {
        S::o_LinkedObject(self) = AIModel_Ref(AI_EvalFunc_MDFRopeValueGet_C(owner));
        AI_EvalFunc_MDFRopeReset_C(owner);
        AI_EvalFunc_MDFRopeGet_C(owner);
    } else if (l.Pole()) {
        NoReference(hero);
    }
    S::o_LineOwner(self) = 0;
    AI_EvalFunc_COLZoneFlagsSetMask_C(hero, 0, 2);
    // The speed of the slide down decides: a landing only ever moves downward.
    const int32_t landing = std::fabs(Speed(hero).z) > kLandFast ? S::i_ClimbAction7(self) : S::i_ClimbAction8(self);
    NoCameraHint(hero);
    int32_t pushed = 0;
    Vantor_fn_bPushOffLine(hero, &pushed);
    if (pushed) {
        Vantor_fn_SetBehaviour(hero, landing, 0, 0, C_NoAction, 0, 0, 0);
    } else {
        // Cleared only when no push took place. On the push path the object stored above for a
        // rope stays linked.
        S::o_LinkedObject(self) = 0;
        Vantor_fn_TransitionToMovement(hero, 0, landing, 80, 4);
        S::v_BlendStartSight(self) = VectorOps::Scale(Sight(hero), -1.0f);
    }
    Vantor_fn_StartModeBlend(hero, 1, -1.0f, 0.0f);
}

// Step 6's jump away from a pole: the direction from the stick or the sight,
// the start of the jump's animation by how far the hero must turn.
void JumpAwayFromPole(OBJ_tdst_GameObject *hero, AI_tdst_Instance *self, const Line &l) {
    NoReference(hero);
    // Resolved now because the link is cleared at the end of this procedure.
    OBJ_tdst_GameObject *pole = AIModel_ResolveRef(S::o_LinkedObject(self));
    MATH_tdst_Vector j, from;
    // Both branches ask for an axis of the pole from a direction, but only the stick's answer is
    // reversed. Anyone merging them must keep that difference in sign.
    if (S::f_StickAmount(self) > C_StickDeadZone) {
        Vantor_fn_GetStickDirection(hero, &from);
        Vantor_fn_GetNearestAxis(hero, &j, pole, &from);
        j = VectorOps::Scale(j, -1.0f);
    } else {
        from = VectorOps::Flat(Sight(hero));
        Vantor_fn_GetNearestAxis(hero, &j, pole, &from);
    }
    S::o_LineOwner(self) = 0;
    S::b_WallKickSide(self) = 0;
    const MATH_tdst_Vector sight = Sight(hero);
    // k is 1 when the hero already faces the jump direction, 0.5 at a quarter turn and 0 when he
    // faces the opposite way. The clamp below keeps rounding from pushing it out of 0..1.
    float k = 1.0f - std::fabs(AI_EvalFunc_MATHVecAngle_C(&sight, &j, &C_Up)) / kPi;
    k = k < 0.0f ? 0.0f : k > 1.0f ? 1.0f : k;
    AI_tdst_Function *jumpAway = g_poleRefs.Function(R_JumpAway);
    if (jumpAway) {
        Vantor_fn_SetAnimAndTrack(hero, g_poleRefs.Value(R_JumpAway), kJumpAwayPole, 4, kAirborneState);
    } else {
        // ToTrack looks the same reference up again, finds it empty again and so takes its
        // airborne path, which also sets the mode and state.
        AI_EvalFunc_ACTActionSet_C(hero, kJumpAwayPole);
        ToTrack(self, R_JumpAway, "pole jump-away");
    }
    const float frames = float(AI_EvalFunc_ANIPlayerFrameCountGet_C(hero, 0));
    // Comes after the action is set, so the frame count is that of the jump. With 40 frames, a
    // half turn starts at frame 0, while a quarter turn or less starts at frame 20: the less there
    // is to turn, the more of the opening is skipped, up to half.
    AI_EvalFunc_ANIPlayerFrameSet_C(hero, 0, frames * std::fmin(k, 0.5f), 0);
    S::f_BlendStartTime(self) = AI_EvalFunc_TIMEGet_C();
    // The turn lasts as long as it is wide: no time at k = 1, half the action's duration at a
    // quarter turn, all of it at a half turn.
    S::af_OrientTime(self, 0) = (1.0f - k) * AI_EvalFunc_ACTActionDurationGet_C(hero, kJumpAwayPole);
    S::v_OrientStartSight(self) = sight;
    S::av_OrientSight(self, 0) = j;
    const MATH_tdst_Vector at = Position(hero);
    // The blend starts on the pole's axis at the hero's own height, not at his position beside the
    // pole.
    S::v_OrientStartPos(self) = {l.c.x, l.c.y, at.z};
    S::mv_FallStartPos(self) = at;
    S::f_FallStartZ(self) = at.z;
    S::b_FallStarted(self) = 0;
    S::o_LinkedObject(self) = 0;
    AI_EvalFunc_COLZoneActiveMaskSetMask_C(hero, 0, 0);
}

// The line continues past its end in the direction, or the grip is farther than 1.1 from that end and no ceiling is met.
bool RoomToClimb(OBJ_tdst_GameObject *hero, const Line &l, const MATH_tdst_Vector &grip, bool up) {
    const MATH_tdst_Vector dir = up ? C_Up : MATH_tdst_Vector{0.0f, 0.0f, -1.0f}, end = up ? l.p1 : l.p0;
    Place(g_poleRefs.Object(R_EndMarker), end);
    // A continuing line answers at once, before distance or ceiling are looked at, so those two
    // only matter on the last line in that direction.
    if (AI_EvalFunc_COLLineEvtNextInDirGet_C(0, l.index, kSegment, int32_t(kHeldLines), &dir, up ? 0 : 1) >= 0)
        return true;
    // On a pole the grip is off the axis, and that offset counts in the distance. With a radius of
    // 0.2 the offset is 0.7, so the limit of 1.1 is met about 0.85 before the end; on a rope it is
    // the full 1.1. The ceiling test applies to climbing down as well.
    return VectorOps::Distance(grip, end) > kEndRoom && !AI_EvalFunc_COLReportExists_C(hero, int32_t(kCeiling));
}

// Called on each sliding frame but lets a particle through at most once per 0.1 s, and only on a
// surface of kind 2. The time is stored even when the generator is missing.
void SlideParticle(AI_tdst_Instance *self, const MATH_tdst_Vector &at) {
    if (S::i_PoleSurfaceKind(self) != 2) return;
    const float now = AI_EvalFunc_TIMEGet_C();
    if (now - S::f_ParticleTime(self) < kParticleGap) return;
    S::f_ParticleTime(self) = now;
    const MATH_tdst_Vector zero{0.0f, 0.0f, 0.0f};
    if (OBJ_tdst_GameObject *generator = g_poleRefs.Object(R_Particles))
        AI_EvalFunc_GFXParticleAddInstance_C(generator, &at, &zero, &zero, &zero, nullptr);
}

void ChannelWeight(OBJ_tdst_GameObject *hero, float w) {
    AI_EvalFunc_ANIPlayerReset_C(hero);
    SetChannelWeight(hero, 1, w);
    AI_EvalFunc_ANIPlayerFlagSet_C(hero, 1);
}

// Steps 15 to 18: idling, turning the rope, climbing, and the slide's stop.
void Climb(OBJ_tdst_GameObject *hero, AI_tdst_Instance *self, const Line &l, const MATH_tdst_Vector &grip) {
    // Copied before any action is set below, so the slide-stop test at the end still sees the
    // action the frame began with.
    const int32_t action = S::i_CurrentAction(self);
    const MATH_tdst_Vector stick = S::v_Stick(self);
    OBJ_tdst_GameObject *owner = AIModel_ResolveRef(S::o_LineOwner(self));
    if (S::f_StickAmount(self) <= C_StickDeadZone) {
        // With the stick at rest the idle variant may play to its end; any other action gives way
        // to i_ClimbAction1.
        if (action != S::i_ClimbAction1(self) && !(action == kIdleVariant && !AI_EvalFunc_ACTActionFinished_C(hero)))
            AI_EvalFunc_ACTActionSet_C(hero, S::i_ClimbAction1(self));
    } else if (l.Rope() && !AI_EvalFunc_ACTActionFlagTest_C(hero, 4) && std::fabs(stick.x) > 0.5f) {
        // A stick to the right turns the swing direction by minus a quarter turn about the
        // vertical, to the left by plus a quarter. Between -0.5 and 0.5 the stick climbs instead.
        const float turn = stick.x > 0.5f ? -kQuarterTurn : kQuarterTurn;
        MATH_tdst_Vector dir = S::v_RopeSwingDir(self), axis = C_Up, turned, side;
        AI_EvalFunc_MATHVecRotate_C(&dir, &axis, turn, &turned);
        // Stored at once, though the turn action has only begun; HangFrom waits for that action to
        // finish before it turns the hero's sight to match.
        S::v_RopeSwingDir(self) = turned;
        AI_EvalFunc_MDFRopeGet_C(owner);
        AI_EvalFunc_MDFRopeSwingDirSet_C(owner, &turned);
        side = VectorOps::Scale(FirstAxis(hero), stick.x > 0.5f ? kTurnForce : -kTurnForce);
        AI_EvalFunc_MDFRopeForceAdd_C(owner, &side);
        AI_EvalFunc_ACTActionSet_C(hero, (stick.x > 0.5f ? S::i_ClimbAction4(self) : S::i_ClimbAction5(self)) | kRestart);
        return;
    } else {
        const bool up = stick.y < 0.0f;
        // Stick up is negative y, and exactly 0 counts as down with weight 0. With x 0.2 and y
        // -0.5 the sum 0.7 stays under 1 and the weight is 0.5; with x 0.6 and y -0.8 the sum is
        // 1.4 and the weight drops to 1 - 0.6 = 0.4.
        const float w = !up ? 0.0f : std::fabs(stick.x) - stick.y > 1.0f ? 1.0f - std::fabs(stick.x) : -stick.y;
        if (!RoomToClimb(hero, l, grip, up)) {
            SlideSoundOff(self);
            SetAction(hero, S::i_ClimbAction1(self));
            return;
        }
        SetAction(hero, S::i_ClimbAction2(self));
        if (AI_EvalFunc_ANIChannelIsUsed_C(hero, 1)) {
            ChannelWeight(hero, w);
            AI_EvalFunc_ANIPoseApply_C(hero);
        }
        if (l.Rope()) {
            // A new sideways push is drawn only now and then, but the last one drawn is applied on
            // every climbing frame, so the rope sways instead of jittering.
            if (AI_EvalFunc_AIEvery11Frames_C(hero))
                S::v_RopeWobble(self) = {AI_EvalFunc_MATHRandFloat_C(-kWobble, kWobble),
                                         AI_EvalFunc_MATHRandFloat_C(-kWobble, kWobble), 0.0f};
            AI_EvalFunc_MDFRopeForceAdd_C(owner, &S::v_RopeWobble(self));
        }
    }
    if (action == kSlideStopA || action == kSlideStopB) {
        const float frames = float(AI_EvalFunc_ANIPlayerFrameCountGet_C(hero, 0));
        // Fades from 0.7 to 0 over the slide-stop animation: at frame 10 of 40 the level is 0.75 *
        // 0.7 = 0.525, and the rope is pushed with 300 * 0.525 = 157.5. An animation without
        // frames counts as finished, which gives 0 and avoids a division by zero.
        const float level = (1.0f - (frames > 0.0f ? AI_EvalFunc_ANIPlayerFrameGet_C(hero, 0) / frames : 1.0f)) * 0.7f;
        SNDITF_SetEventLevel(S::h_SlideSound(self), level);
        S::h_SlideSound(self) = C_NoAction;
        if (l.Rope()) {
            const MATH_tdst_Vector push = VectorOps::Scale(Sight(hero), kSlideStopForce * level);
            AI_EvalFunc_MDFRopeForceAdd_C(owner, &push);
        }
    }
}

// Steps 9 to 14 and the climb: false when the frame's run ended.
void Move(OBJ_tdst_GameObject *hero, AI_tdst_Instance *self, const Line &l, const MATH_tdst_Vector &grip) {
    const int32_t action = S::i_CurrentAction(self);
    const MATH_tdst_Vector stick = S::v_Stick(self);
    OBJ_tdst_GameObject *owner = AIModel_ResolveRef(S::o_LineOwner(self));
    // A rope turn must play out, so nothing further in Move runs meanwhile. Stick up still blends
    // in the climb through channel 1, with weight 0 when there is no room above.
    if ((action == S::i_ClimbAction4(self) || action == S::i_ClimbAction5(self)) &&
        !AI_EvalFunc_ACTActionFinished_C(hero)) {
        if (stick.y < 0.0f) {
            float w = std::fmin(std::fmax(-stick.y, 0.0f), 1.0f);
            if (!RoomToClimb(hero, l, grip, true)) w = 0.0f;
            ChannelWeight(hero, w);
        }
        return;
    }
    // While the rope is not in motion the hero only idles: the slide, the jump by button 5 and the
    // climb all lie below this return.
    if (l.Rope() && !AI_EvalFunc_MDFRopeInMotion_C(owner, 0.1f)) {
        SetAction(hero, S::i_ClimbAction1(self));
        return;
    }
    // Step 11: the bottom of the line chain below the feet.
    MATH_tdst_Vector foot = Plus(Position(hero), FirstAxis(hero), 0.5f);
    // On a pole the hero stands back from the axis, so the foot point is moved forward by the same
    // radius plus 0.5 that HangFrom used. The two must stay equal, or the distance to the line's
    // lower end is wrong.
    if (l.Pole()) foot = Plus(foot, Sight(hero), S::f_PoleRadius(self) + kPoleStandoff);
    int32_t lowest = -1;
    float nearest = 100.0f;
    // Picks the held line whose upper end is nearest the foot, out to 100. It counts as the bottom
    // only if no held line continues below it.
    for (int32_t i = 0; i < AI_EvalFunc_COLLineEvtCountGet_C(0); ++i) {
        if (!(Flags(0, i) & kHeldLines)) continue;
        const float d = VectorOps::Distance(End(0, i, 1), foot);
        if (d < nearest) nearest = d, lowest = i;
    }
    bool bottom = false;
    const MATH_tdst_Vector down{0.0f, 0.0f, -1.0f};
    if (lowest >= 0 && AI_EvalFunc_COLLineEvtNextInDirGet_C(0, lowest, kSegment, int32_t(kHeldLines), &down, 1) < 0) {
        const MATH_tdst_Vector end0 = End(0, lowest, 0);
        const float d = VectorOps::Distance(end0, foot);
        if (d <= 0.5f) {
            bottom = true;
            SlideSoundOff(self);
            SetAction(hero, S::i_ClimbAction1(self));
            // Sets the hero 0.05 below the line's end. When his first axis runs along the line,
            // the foot point is then 0.45 above that end: within 0.5, so still the bottom, but not
            // under 0.4, so he is not moved again next frame.
            if (d < 0.4f) {
                const MATH_tdst_Vector along = VectorOps::Unit(Minus(End(0, lowest, 1), end0));
                MATH_tdst_Vector at = Plus(end0, along, -0.05f);
                // Undoes the shift made for the foot point, putting the hero back at his standoff
                // from the pole.
                if (l.Pole()) at = Plus(at, Sight(hero), -(S::f_PoleRadius(self) + kPoleStandoff));
                const MATH_tdst_Vector still{0.0f, 0.0f, 0.0f};
                AI_EvalFunc_OBJPosSet_C(hero, &at);
                AI_EvalFunc_DYNSpeedSet_C(hero, &still);
                AI_EvalFunc_ANIPlayerModeSet_C(hero, 0, 3);
            }
        }
    }
    // An action with flag 1 has to play out. Even once finished it still bars the slide, but lets
    // the jump and the climb below go on.
    const bool holding = AI_EvalFunc_ACTActionFlagTest_C(hero, 1) != 0;
    // Being at the bottom bars the slide but does not return, so the hero can still climb up from
    // there.
    if (!bottom && stick.y > C_StickDeadZone && !holding) {
        SlideParticle(self, l.c);
        // The action is set only on entering the slide, and the sound starts only if the
        // remembered one is not still playing, so sliding frames do not pile up sounds.
        if (action != S::i_ClimbAction3(self)) {
            AI_EvalFunc_ACTActionSet_C(hero, S::i_ClimbAction3(self));
            if (!SNDITF_IsEventPlaying(S::h_SlideSound(self)))
                S::h_SlideSound(self) = AI_EvalFunc_SNDPlayRemember_C(hero, kSoundGroup, g_poleRefs.Value(R_SlideSound));
        }
        // Rises with the stick: 15 at full deflection, 7.5 at 0.8. The floor of 5 takes over below
        // about 0.73, where the formula would fall towards 0 and, under 0.6, turn negative.
        AI_EvalFunc_ANIPlayerRateSet_C(hero, 0, std::fmax(5.0f, (S::f_StickAmount(self) - 0.6f) / 0.4f * 15.0f));
        return;
    }
    if (holding && !AI_EvalFunc_ACTActionFinished_C(hero)) return;
    if (l.Rope() && !AI_EvalFunc_ACTActionFlagTest_C(hero, 4) && ButtonHeld(hero, 5)) {
        JumpOffRope(hero, self, 1.0f, kButtonJump);
        return;
    }
    Climb(hero, self, l, grip);
}

} // namespace

int Vantor_trk_PoleAndRope() {
    OBJ_tdst_GameObject *hero = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    // Checked before any other field of the instance is touched.
    if (!S::Fits(self)) return Done;
    g_poleRefs.Refresh();
    // The grip before the hero is moved. After HangFrom it lies on l.h, which is why Move is given
    // that point instead.
    const MATH_tdst_Vector grip = Plus(Position(hero), FirstAxis(hero));
    Line l;
    if (AI_EvalFunc_COLLineEvtTest_C(hero, 0, &grip, kGripReach))
        l.index = AI_EvalFunc_COLLineEvtNearestGet_C(0, &grip, kSegment, int32_t(kHeldLines));
    if (S::b_DebugDraw(self)) AIModel_Trace("Vantor->trk_PoleAndRope : grip sphere");
    if (l.index < 0) {
        // The line's flags read -1 here, which the pole's and the rope's
        // tests (flags 32, flags 64) both refuse; flags 0 refuse them too.
        AIModel_Trace("Vantor->trk_PoleAndRope : no line near the grip point");
    } else {
        l.flags = Flags(0, l.index);
        l.owner = AI_EvalFunc_COLLineEvtOwnerGet_C(0, l.index);
        HangFrom(hero, self, l, grip);
    }

    // Read after HangFrom, which may just have stored a new owner. With no line this frame it is
    // the owner left from before.
    OBJ_tdst_GameObject *owner = AIModel_ResolveRef(S::o_LineOwner(self));
    if (S::b_LeaveLineRequest(self)) {
        float reach = 0.0f;
        Vantor_fn_fGetRopeReachCoef(hero, &reach, AIModel_ResolveRef(S::o_LinkedObject(self)));
        // The factor is held between 0.4 and 0.75: a reach of 0.8 gives 0.6, a reach of 1 or more
        // gives 0.75, and one below about 0.53 gives 0.4.
        const float s = std::fmin(std::fmax(0.75f * reach, 0.4f), 0.75f);
        // kSwingUnit is a quarter of pi, so a rope angle of 45 degrees in radians counts as 1 and
        // the impulse is then s itself.
        AI_EvalFunc_MDFRopeImpulse_C(owner, 1, 0.0f, 0.0f, s * AI_EvalFunc_MDFRopeAngleGet_C(owner) / kSwingUnit);
        S::i_JumpValue876(self) = 0;
        S::b_LeaveLineRequest(self) = 0;
        JumpOffRope(hero, self, 2.0f, kLeaveJump);
        return Done;
    }
    if (AI_EvalFunc_COLReportExists_C(hero, kGround)) {
        OBJ_tdst_GameObject *under = AI_EvalFunc_COLReportOtherGet_C(hero, kGround);
        const auto *standModel = Mem_WordTo<AI_tdst_Model>(g_poleRefs.Value(R_StandModel));
        if (under && AI_EvalFunc_OBJIdentityFlagsTest_C(under, kStandOnFlag) && standModel &&
            AI_EvalFunc_AIModelIs_C(under, standModel)) {
            // An action with flag 1 is left to play; otherwise the hero idles on the line.
            if (!AI_EvalFunc_ACTActionFlagTest_C(hero, 1)) SetAction(hero, S::i_ClimbAction1(self));
            return Done;
        }
        // A ground of surface flag 32 releases the hold before any other
        // ground lands the hero: taken after the landing, which takes every
        // ground, that release could never happen.
        if (AI_EvalFunc_COLReportSurfaceFlagsGet_C(hero, kGround) & kGroundRelease) {
            Vantor_fn_ReleaseFromColumn(hero, C_NoAction);
            return Done;
        }
        Land(hero, self, l);
        return Done;
    }
    if (AI_EvalFunc_COLReportExists_C(hero, kWall) &&
        (AI_EvalFunc_COLReportSurfaceFlagsGet_C(hero, kWall) & kWallRelease)) {
        Vantor_fn_ReleaseFromColumn(hero, C_NoAction);
        return Done;
    }
    if (l.Pole()) {
        OBJ_tdst_GameObject *pole = AIModel_ResolveRef(S::o_LinkedObject(self));
        if (pole && AI_EvalFunc_OBJFlagsTest_C(pole, kOwnerReleases)) {
            Vantor_fn_ReleaseFromColumn(hero, C_NoAction);
            return Done;
        }
        // Accepts a recent press, not just one on this frame, so a press made shortly before this
        // test still counts.
        if (ButtonPressedWithin(hero, 0, kPressAge)) {
            SlideSoundOff(self);
            AI_EvalFunc_COLZoneFlagsSetMask_C(hero, 0, 2);
            JumpAwayFromPole(hero, self, l);
            return Done;
        }
    } else if (l.Rope() && (Pressed(hero, 1) || !AI_EvalFunc_MDFRopeHoldsObject_C(owner))) {
        // Reached by button 1 or when the rope no longer holds an object; both end in the same
        // drop.
        SlideSoundOff(self);
        AI_EvalFunc_COLZoneFlagsSetMask_C(hero, 0, 2);
        AI_EvalFunc_OBJHierarchyDetach_C(hero);
        AI_EvalFunc_MDFRopeReset_C(owner);
        AI_EvalFunc_MDFRopeGet_C(owner);
        Vantor_fn_SetBehaviour(hero, kRopeDrop, 0, 0, C_NoAction, 0, 0, 0);
        return Done;
    }
    // A press during an action that must play out is remembered here and used once that action
    // finishes.
    if (Pressed(hero, 2)) S::b_JumpLatched(self) = 1;
    if ((!AI_EvalFunc_ACTActionFlagTest_C(hero, 1) || AI_EvalFunc_ACTActionFinished_C(hero)) &&
        S::b_JumpLatched(self)) {
        SlideSoundOff(self);
        // The press is used up by this attack. The latch stays set only if button 2 went down
        // within the last 0.2 s, so an older press does not start a second attack.
        S::b_JumpLatched(self) = ButtonPressedWithin(hero, 2, kAttackAge) ? 1 : 0;
        S::i_PadValue1472(self) = 0;
        S::b_CombatStance(self) = 1;
        AI_EvalFunc_ACTActionSet_C(hero, S::i_ClimbAction9(self));
        ToTrack(self, R_LineAttack, "attack-from-line");
        return Done;
    }
    // Tested after the attack, so on a pole button 2 wins over button 1. On a rope button 1 was
    // already handled above and wins.
    if (l.Pole() && Pressed(hero, 1)) {
        Vantor_fn_ReleaseFromColumn(hero, C_NoAction);
        return Done;
    }
    // The grip has landed on the hold point.
    if (l.index >= 0) Move(hero, self, l, l.h);
    return Done;
}

// Lets go of the line. With C_NoAction the fall is chosen from the behaviour state, which must
// then be the pole's or the column's; from any other state the caller has to name an action.
void Vantor_fn_ReleaseFromColumn(OBJ_tdst_GameObject *hero, int32_t action) {
    S::Procedure scope(hero);
    AI_tdst_Instance *self = Self();
    // Callable from outside the track, so it refreshes the references itself before asking for the
    // release sound.
    g_poleRefs.Refresh();
    SlideSoundOff(self);
    AI_EvalFunc_SNDPlayRemember_C(hero, kSoundGroup, g_poleRefs.Value(R_ReleaseSound));
    AI_EvalFunc_OBJHierarchyDetach_C(hero);
    AI_EvalFunc_COLZoneFlagsSetMask_C(hero, 128, 10);
    AI_EvalFunc_COLZoneActiveMaskSetMask_C(hero, 19, 0);
    S::o_LineOwner(self) = 0;
    MATH_tdst_Vector flat = VectorOps::Flat(Sight(hero));
    // A hero looking straight up or down has no horizontal sight to normalize, so he keeps his
    // orientation; otherwise he is set upright.
    if (!AI_EvalFunc_MATHVecIsNull_C(&flat)) {
        AI_EvalFunc_MATHVecHorizNormalize_C(&flat);
        AI_EvalFunc_OBJSightBankingSet_C(hero, &flat, &C_Up);
    }
    NoCameraHint(hero);
    for (int32_t weapon = 0; weapon < 3; ++weapon) {
        Vantor_fn_SetWeaponActivation(hero, weapon, 0);
        Vantor_fn_SetWeaponModifiers(hero, weapon, 0);
    }
    NoReference(hero);
    S::v_TargetSight(self) = {0.0f, 0.0f, 0.0f};
    if (action == C_NoAction) {
        const int32_t state = S::i_BehaviourState(self);
        // Both states fall with the same action and differ only in the values handed on: 237 and 4
        // from a pole, 312 and 8 from a column. Any other state is only logged, after the hero has
        // already been detached above.
        if (state == kPoleState)
            Vantor_fn_SetBehaviour(hero, kFall, 0, 0, 237, 16, 4, 0);
        else if (state == kColumnState)
            Vantor_fn_SetBehaviour(hero, kFall, 0, 0, 312, 16, 8, 0);
        else
            AIModel_Trace("Vantor->fn_ReleaseFromColumn : not on a pole or a column");
        return;
    }
    // Reached only with an action named by the caller; the falls above return before the sword is
    // touched.
    Vantor_fn_SnapSword(hero, 0, 3);
    Vantor_fn_SetBehaviour(hero, action, 0, 0, C_NoAction, 0, 0, 0);
}
