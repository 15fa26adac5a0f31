// The hero hanging by the hands (row 365). Each frame: the hands' point from
// the hang offset; the waits of a climb or a timed drop; the steering latch;
// the safety let-go on ground contact; the line under the hands (let go when
// it is lost), the hero kept on it and the ground probes below; the buttons
// (bar swing, the moving-support let-go, drop, jump back or climb, the
// hanging attack); the shimmy along the line with its corner and junction
// search and speed; the hand lines; the body's position. A step that hands
// over ends the frame at once. Also the climb onto a ledge (row 389).
#include "logic/hero/VantorHang.h"

#include <array>
#include <cmath>

#include "ai/AItime.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIanimation.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIdynamics.h"
#include "ai/builtins/AIhierarchy.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AImaths.h"
#include "ai/builtins/AIobjflags.h"
#include "ai/builtins/AIobjmove.h"
#include "logic/companion/Talise.h"
#include "logic/hero/VantorHealth.h"
#include "logic/hero/VantorIdle.h"
#include "logic/hero/VantorLines.h"
#include "logic/hero/VantorOrient.h"
#include "logic/hero/VantorPad.h"
#include "logic/hero/VantorProbes.h"
#include "logic/hero/VantorRig.h"
#include "logic/hero/VantorRows.h"
#include "logic/hero/VantorShared.h"
#include "logic/hero/VantorSwitching.h"
#include "logic/hero/VantorZones.h"
#include "logic/objects/SwingPole.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/VectorOps.h"
#include "sound/sound_interface.h"

using namespace Vantor;

namespace {

using L = VantorLayout;
constexpr int Done = AIModel_C_TrackDone;
constexpr int32_t kHangSegment = 1;

// Line kinds by their flag words.
constexpr uint32_t kHangLines = 0x4ff40f, kHangBeamLines = 0x80400, kBar = 0x1000, kToBalanceWalk = 0x1000a,
                   kHangBalanceLines = 0x0a, kJumpUpLine = 0x40000, kNoClimbFinish = 0x426000,
                   kOpposeFacing = 0x4c1400, kProbeBetween = 0x442403, kProbeStraightDown = 0x480400,
                   kInsetLines = 0x400000, kFamilyHigh = 0xbc00c, kFamilyLow = 0x2403, kLowKindFor4 = 0x400400,
                   kBeamA = 0x400, kBeamB = 0x80000;

// Entry states and classes.
constexpr int32_t kClimbWait = 1071, kTimedDrop = 1072, kNormalHang = 1073, kBarSwingState = 1074;
constexpr int32_t kHangHangClass = 7, kBeamEntryClass = 15, kBeamEntryState = 1501;

// Actions.
constexpr int32_t kFallAction = 59, kToBeamLeft = 117, kToBeamRight = 118, kBarSwing = 349, kBarMove = 354;
constexpr int32_t kBeamPull = 345, kJumpBack = 146, kPoleSlide = 372, kRunEntryEnd = 132;
constexpr int32_t kJunctionLeft = 126, kJunctionRight = 127, kJunctionBackLeft = 155, kJunctionBackRight = 156;

// Item flags of the current action.
constexpr int32_t kHolds = 1, kNoButtons = 2, kNoTracking = 4, kHeightOnly = 8, kBarMoveFlag = 16;

// Buttons.
constexpr int32_t kJumpButton = 0, kDropButton = 1, kAttackButton = 2, kSwingButton = 5;

// Report kinds.
constexpr int32_t kHangGroundReports = 64, kHangWallReports = 128;

constexpr float kPi = 3.14159265f, kHangHalfPi = 1.5707964f, kQuarterPi = 0.785398f;
// Angles in radians. A steering angle from 0.5 to 2.6 (about 29 to 149 degrees) to either side
// means shimmy, while kBackAngle is 120 degrees. An angle of 2.3 therefore counts as sideways for
// the shimmy and as backwards for the jump button. kScreenTurn is 10 degrees.
constexpr float kDeadBand = 0.5f, kSteerLimit = 2.6f, kBackAngle = 2.094396f, kScreenTurn = 0.174533f;
// Both values lie far outside what they stand in for. LatchSteering compares the first with ==, so
// it must be stored and tested as this very constant.
constexpr float kNoScreenAngle = -1000.0f, kNoHandLine = -100000.0f;
// The corner bounds as the level data was made for them, not the exact angles.
constexpr float kRiseLimit = 0.523699f, kSquareCorner = 1.580796f, kWideCorner = 0.795398f;
// About 5 degrees. A junction between lines of the same family that bends no more than this gets
// no hand-over of its own.
constexpr float kBend = 0.087266f;
// A corner is classified within 1.2 of the hands and acted on within 0.52. The stretch between the
// two is where ShimmySpeed slows the hero down.
constexpr float kCornerReach = 1.2f, kJunctionReach = 0.52f;

// Rows handed over to.
constexpr uint32_t kHangBeamWalkTrack = Vantor_C_BeamWalkKey, kBarSwingTrack = Vantor_RowKey(370),
                   kAirborneTrack = 0xbb000016, kHangAttackTrack = Vantor_RowKey(406), kHangHangTrack = 0xbb000019;
constexpr uint32_t kHandsMarker = 0xbb0000dd, kSwingPoleModel = 0x33000f88;

// The order must match the key array of g_hangRefs entry for entry, because these values are used
// as indices into it. A new entry goes before R_HangCount and needs its key at the same place in
// the array.
enum HangRef { R_HangBeamWalk, R_BarSwing, R_Airborne, R_HangAttack, R_HangHang, R_HandsMarker, R_M0, R_M1, R_M2, R_M3,
           R_SwingPole, R_HangCount };
// Vantor_bhv_Hang and FollowSwingPole call Refresh before they look anything up here. The helpers
// in this namespace rely on that and do not refresh by themselves.
RefCache<R_HangCount> g_hangRefs(std::array<AIModel_tdst_Key, R_HangCount>{{{'\'', kHangBeamWalkTrack},
                                                                 {'\'', kBarSwingTrack},
                                                                 {'\'', kAirborneTrack},
                                                                 {'\'', kHangAttackTrack},
                                                                 {'\'', kHangHangTrack},
                                                                 {'(', kHandsMarker},
                                                                 {'(', 0xbb0000d9},
                                                                 {'(', 0xbb0000da},
                                                                 {'(', 0xbb0000db},
                                                                 {'(', 0xbb0000dc},
                                                                 {'*', kSwingPoleModel}}});

float HangFlatDistance(const MATH_tdst_Vector &a, const MATH_tdst_Vector &b) { return std::hypot(a.x - b.x, a.y - b.y); }
float HangClamp(float x, float lo, float hi) { return x < lo ? lo : x > hi ? hi : x; }
// The clamp matters because callers pass a rate times the frame time. At rate 10 a frame of 0.2 s
// would give 2 and overshoot the target, but here it stops at 1 and lands on it.
float Lerp(float a, float b, float t) { return AI_EvalFunc_MATHLerp_C(a, b, HangClamp(t, 0.0f, 1.0f)); }

void HangMark(int row, const MATH_tdst_Vector &at) {
    if (OBJ_tdst_GameObject *marker = g_hangRefs.Object(row)) AI_EvalFunc_OBJPosSet_C(marker, &at);
}

// The nearest hangable line of set 0 after a test around the point, -1 none.
int32_t NearestHangLine(OBJ_tdst_GameObject *hero, int32_t set, const MATH_tdst_Vector &at, float radius) {
    // The returned index belongs to the results of this test, so it must be used with the same set
    // number. Set 0 serves the line the hero holds and set 1 the single hands, which keeps
    // HandLines from disturbing the held line.
    AI_EvalFunc_COLLineEvtTest_C(hero, set, &at, radius);
    if (AI_EvalFunc_COLLineEvtCountGet_C(set) == 0) return -1;
    return AI_EvalFunc_COLLineEvtNearestGet_C(set, &at, kHangSegment, int32_t(kHangLines));
}

// The line the hands hold this frame.
struct Line {
    // Stays -1, with null owner and zero vectors, on frames where TrackLine does not run. Buttons
    // may still receive such an empty line.
    int32_t index = -1;
    uint32_t flags = 0;
    MATH_tdst_Vector p0{}, p1{}, vector{}, onLine{};
    OBJ_tdst_GameObject *owner = nullptr;
};

// Values sampled once at the start of the frame. TrackLine updates position and sight when it
// moves or turns the hero, but offset and hands keep their starting values until the next frame.
struct Frame {
    OBJ_tdst_GameObject *hero;
    AI_tdst_Instance *self;
    float dt, now;
    MATH_tdst_Vector position, sight, offset, hands;
    // The action at the start of the frame. It does not follow an action set later in the same
    // frame, which lets ShimmySpeed tell a shimmy that is already running from one just chosen.
    int32_t current;
    bool Flag(int32_t flag) const { return AI_EvalFunc_ACTActionFlagTest_C(hero, flag) != 0; }
    int32_t Pad() const { return S::mi_PadIndex(self); }
};

bool HangHeld(const Frame &f, int32_t button) {
    int32_t out = 0;
    Vantor_fn_iJoyButtonValue(f.hero, &out, f.Pad(), button);
    return out != 0;
}
bool PressedWithin(const Frame &f, int32_t button, float seconds) {
    int32_t out = 0;
    Vantor_fn_bButtonPressedRecently(f.hero, &out, f.Pad(), button, seconds);
    return out != 0;
}
// A press this very frame.
bool HangPressed(const Frame &f, int32_t button) {
    int32_t out = 0;
    Vantor_fn_bJoyButton(f.hero, &out, f.Pad(), button);
    return out != 0;
}

// The resting action is read from the instance because it depends on the kind of hang. Compare
// with this and not with a fixed number; Buttons checks it for 123 before it allows the jump back.
int32_t HangIdle(const Frame &f) { return S::i_HangAction1(f.self); }

void Fall(const Frame &f) {
    S::mv_WantedDir(f.self) = {0.0f, 0.0f, 0.0f};
    Vantor_fn_SetBehaviour(f.hero, kFallAction, 0, 0, kFallAction, 16, 10, 0);
}

// Step 2, entry 1071: the climb (or catch) action ended.
void ClimbEnded(const Frame &f) {
    AI_tdst_Instance *self = f.self;
    S::mv_Sight(self) = f.sight;
    S::mf_SmoothedSpeed(self) = 0.0f;
    AI_EvalFunc_DYNFlagsSetMask_C(f.hero, 0x40000000, 0);
    const MATH_tdst_Vector down{0.0f, 0.0f, -1.0f};
    AI_EvalFunc_DYNVectorSet_C(f.hero, &down);
    Vantor_fn_StartModeBlend(f.hero, 1, 0.5f, 0.0f);
    // The search goes around the hero's own position, not the hands, and selects what follows the
    // climb. Finding no line within 1.0 turns the climb into a fall.
    const int32_t i = NearestHangLine(f.hero, 0, f.position, 1.0f);
    if (i < 0) {
        Fall(f);
        return;
    }
    // The order of these tests decides for lines with several flags. A word of 0x40400 holds both
    // a beam bit and the jump-up bit and is taken as a beam. A line matching none of them ends in
    // normal movement.
    const uint32_t flags = Flags(0, i);
    if (flags & kHangBeamLines) {
        AI_EvalFunc_ACTActionSet_C(f.hero, S::mf_StickAngle(self) < 0.0f ? kToBeamLeft : kToBeamRight);
        S::mi_MoveClass(self) = 0;
        S::mf_Balance(self) = 0.0f;
        Vantor_fn_StartHandIkBlend(f.hero, 0, 3.0f);
        Vantor_fn_PlayRandomReactionTimed(f.hero, 3, 1, 3.0f);
        S::mi_BhvClass(self) = kBeamEntryClass;
        S::mi_BhvId(self) = kBeamEntryState;
        AI_EvalFunc_COLZoneFlagsSetMask_C(f.hero, 0, 32);
        AI_EvalFunc_AITrackCurChange_C(g_hangRefs.Function(R_HangBeamWalk));
    } else if (flags & kHangBalanceLines) {
        int32_t started = 0;
        Vantor_fn_bTryBalanceWalkEntry(f.hero, &started);
        if (!started) Fall(f);
    } else if (flags & kJumpUpLine) {
        // The time and the state belong together: the timed-drop branch of Vantor_bhv_Hang waits
        // one second from this moment before it changes the behaviour.
        S::mf_HangPhaseTime(self) = f.now;
        S::mi_BhvId(self) = kTimedDrop;
        AI_EvalFunc_ACTActionSetEx_C(f.hero, kFallAction, 371, 24, 4);
    } else {
        AI_EvalFunc_COLZoneActiveMaskSetMask_C(f.hero, 19, 0);
        Vantor_fn_TransitionToMovement(f.hero, -1, C_NoAction, 0, 0);
    }
}


// Step 5: true when the hero let go.
bool Safety(const Frame &f) {
    AI_tdst_Instance *self = f.self;
    // Ground contact ends the hang only 0.5 s after it started and 0.8 s after an edge drop, so
    // ground still touched while taking hold does not throw the hero off again. The pole slide is
    // exempt because it may reach the ground.
    if (AI_EvalFunc_COLReportExists_C(f.hero, kHangGroundReports) && f.current != kPoleSlide &&
        AI_EvalFunc_TIMEElapsed_C(S::mf_HangStartTime(self), 0.5f) &&
        AI_EvalFunc_TIMEElapsed_C(S::mf_EdgeDropTime(self), 0.8f)) {
        Vantor_fn_LetGo(f.hero, C_NoAction);
        return true;
    }
    // The result is ignored on purpose of the flow here: with no swing pole linked the call
    // returns false and the hang simply goes on.
    if (f.current != HangIdle(f)) FollowSwingPole(f.hero, self);
    return false;
}

// Step 6: the line under the hands; false when the hero let go.
bool TrackLine(Frame &f, Line *line, bool *reversed) {
    AI_tdst_Instance *self = f.self;
    AI_EvalFunc_COLZoneActiveMaskSetMask_C(f.hero, 1, 18);
    // The search reaches 1.3, wider than the 0.2 allowed further down, so that a moving action can
    // be pulled back onto its line. Finding nothing at all means the line is lost.
    const int32_t i = NearestHangLine(f.hero, 0, f.hands, 1.3f);
    if (i < 0) {
        Vantor_fn_LetGo(f.hero, C_NoAction);
        return false;
    }
    MATH_tdst_Vector closest;
    AI_EvalFunc_COLLineEvtClosestPointGet_C(0, i, &f.hands, &closest);
    const float gap = VectorOps::Distance(closest, f.hands);
    OBJ_tdst_GameObject *owner = AI_EvalFunc_COLLineEvtOwnerGet_C(0, i);
    // At rest, or on a line whose owner has object flag 32, the hands must be within 0.2 of the
    // line. With a gap of 0.5 the resting hero lets go, while a shimmying one on another owner is
    // drawn back onto the line.
    if ((f.current == HangIdle(f) && gap > 0.2f) || (owner && AI_EvalFunc_OBJFlagsTest_C(owner, 32) && gap > 0.2f)) {
        Vantor_fn_LetGo(f.hero, C_NoAction);
        return false;
    }
    line->index = i;
    line->owner = owner;
    line->p0 = End(0, i, 0);
    line->p1 = End(0, i, 1);
    line->flags = Flags(0, i);
    line->vector = LineVector(0, i);
    // Kept on the instance so that Buttons still knows the kind of line on a frame where tracking
    // is off and its line argument is empty.
    S::mi_HangLineFlags(self) = int32_t(line->flags);
    *reversed = (line->flags & kOpposeFacing) && VectorOps::Dot(line->vector, f.sight) > 0.0f;
    // The vector now points out of the wall towards the hero. The caller keeps the reversed mark
    // so that HandLines can flip the vectors of both hands in the same way.
    if (*reversed) line->vector = VectorOps::Scale(line->vector, -1.0f);
    // The hands brought onto the face's plane, then straight up or down onto the line.
    MATH_tdst_Vector onFace, across, along = Minus(line->p1, line->p0);
    // Example: a line from (0, 0, 2) to (1, 0, 2) with vector (0, -1, 0) and hands at (0.4, -0.1,
    // 1.9). The first step gives (0.4, 0, 1.9). The cross product is (0, 0, -1), and moving
    // vertically onto that plane gives (0.4, 0, 2).
    Talise_fn_ComputeApproachPoint(f.hero, &onFace, &f.hands, &line->p0, &line->vector, &line->vector);
    AI_EvalFunc_MATHVecCross_C(&along, &line->vector, &across);
    Talise_fn_ComputeApproachPoint(f.hero, &line->onLine, &onFace, &line->p0, &across, &C_Up);
    SNDITF_SetSoundParamValue(f.hero, AI_EvalFunc_COLLineEvtValueGet_C(0, i));
    // The reverse of how the hands were found: they are position plus offset, so a hero placed
    // here has the hands exactly on the line.
    const MATH_tdst_Vector body = Minus(line->onLine, f.offset);
    HangMark(R_HandsMarker, body);
    // Three cases: a height-only action corrects z and leaves x and y to the action, other moving
    // actions take the full position and turn to the wall, and the resting action is not moved at
    // all.
    if (f.Flag(kHeightOnly)) {
        f.position.z = body.z;
        AI_EvalFunc_OBJPosSet_C(f.hero, &f.position);
    } else if (f.current != HangIdle(f)) {
        f.position = body;
        AI_EvalFunc_OBJPosSet_C(f.hero, &f.position);
        MATH_tdst_Vector facing;
        const MATH_tdst_Vector wall = VectorOps::Scale(VectorOps::Flat(line->vector), -1.0f);
        // The turn is gradual: at a frame time of 0.02 s a fifth of the way is blended per frame,
        // and from 0.1 s on the hero faces the wall at once.
        AI_EvalFunc_MATHVecBlend_C(&f.sight, &wall, HangClamp(10.0f * f.dt, 0.0f, 1.0f), &facing);
        facing = VectorOps::Flat(facing);
        // Sight and wall direction can cancel out when they are opposed, and a vertical vector has
        // no flat part. The hero then keeps its rotation, since a null vector cannot be
        // normalized.
        if (!AI_EvalFunc_MATHVecIsNull_C(&facing)) {
            AI_EvalFunc_MATHVecHorizNormalize_C(&facing);
            AI_EvalFunc_OBJRotationSet_C(f.hero, &facing, &C_Up);
            f.sight = facing;
        }
    }
    // The probe starts half a metre above the line and, for most kinds, 0.25 further along the
    // sight, so that it looks down past the edge instead of at the hands.
    MATH_tdst_Vector below = Plus(line->onLine, C_Up, 0.5f);
    if (!(line->flags & kProbeStraightDown)) below = Plus(below, f.sight, 0.25f);
    Vantor_fn_QueryDownward(f.hero, &below, 0);
    if (line->flags & kProbeBetween) {
        const MATH_tdst_Vector back = VectorOps::Scale(line->vector, -1.0f);
        Vantor_fn_QueryBetween(f.hero, &f.position, &back, 0);
    }
    return true;
}

// The bar swing start of step 7.1 (and of the bar moves of step 8.1).
void StartBarSwing(const Frame &f, OBJ_tdst_GameObject *owner, int32_t action) {
    // The caller must end its frame after this, because the track has changed. The resets below
    // clear what a previous swing or shimmy left on the instance.
    AI_tdst_Instance *self = f.self;
    Vantor_fn_StartHandIkBlend(f.hero, 0, 10.0f);
    AI_EvalFunc_ACTActionSet_C(f.hero, action);
    S::mi_BhvClass(self) = kHangHangClass;
    S::mi_BhvId(self) = kBarSwingState;
    AI_EvalFunc_AITrackCurChange_C(g_hangRefs.Function(R_BarSwing));
    // Cleared when the owner lacks object flag 16. Otherwise FollowSwingPole would go on working
    // with the pole of an earlier hang.
    S::mo_LinkObject(self) = owner && AI_EvalFunc_OBJFlagsTest_C(owner, 16) ? AIModel_Ref(owner) : 0;
    S::mb_SwingButton(self) = 1;
    S::mb_StickTapped(self) = 1;
    S::mf_WalkBlend(self) = 0.0f;
    S::mi_LastHangItem(self) = 0;
    S::mi_SwingStep(self) = 0;
    S::mi_SwingState(self) = 0;
}

// The jump back off the wall of step 7.4.
void JumpBack(const Frame &f) {
    AI_tdst_Instance *self = f.self;
    AI_EvalFunc_DYNFlagsSetMask_C(f.hero, 0, 0x40000000);
    MATH_tdst_Vector facing = VectorOps::Flat(f.sight);
    // One centimetre back against the facing, so the jump does not start pressed to the wall. The
    // same point is stored below as the start of the behaviour and the height the fall is measured
    // from.
    const MATH_tdst_Vector position = Plus(f.position, VectorOps::UnitOrUnchanged(facing), -0.01f);
    AI_EvalFunc_OBJPosSet_C(f.hero, &position);
    if (!AI_EvalFunc_MATHVecIsNull_C(&facing)) {
        AI_EvalFunc_MATHVecHorizNormalize_C(&facing);
        AI_EvalFunc_OBJRotationSet_C(f.hero, &facing, &C_Up);
    }
    S::b_WallKickSide(self) = 0;
    AI_EvalFunc_ACTActionSet_C(f.hero, kJumpBack);
    S::mi_BhvClass(self) = 4;
    S::mi_BhvId(self) = 1043;
    AI_EvalFunc_AITrackCurChange_C(g_hangRefs.Function(R_Airborne));
    S::v_BehaviourStartPos(self) = position;
    S::f_FallStartZ(self) = position.z;
    S::b_FallStarted(self) = 0;
    AI_EvalFunc_COLZoneActiveMaskSetMask_C(f.hero, 19, 0);
    const MATH_tdst_Vector zero{0.0f, 0.0f, 0.0f};
    Vantor_fn_StoreReferenceVectors(f.hero, &zero, 0.15f);
    Vantor_fn_StartHandIkBlend(f.hero, 0, 10.0f);
}

// Step 7: true when a button ended the frame.
bool Buttons(const Frame &f, const Line &line, bool corner) {
    AI_tdst_Instance *self = f.self;
    // Taken from the instance and not from the line argument, which is empty when this frame did
    // not track.
    const uint32_t flags = uint32_t(S::mi_HangLineFlags(self));
    const bool flag8 = f.Flag(kHeightOnly);
    // The kind is compared with ==, so a line that has the bar bit together with others does not
    // start a swing here. Action 353 may start one whatever the flags say.
    if (HangHeld(f, kSwingButton) &&
        (f.current == 353 || (flags == kBar && !flag8 && !f.Flag(kBarMoveFlag)))) {
        StartBarSwing(f, line.owner, kBarSwing);
        return true;
    }
    OBJ_tdst_GameObject *wall = AI_EvalFunc_COLReportOtherGet_C(f.hero, kHangWallReports);
    int32_t moving = 0;
    Vantor_fn_bOnMovableFather(f.hero, &moving);
    // A wall contact counts only when it is not the object the hero hangs on and the support
    // really moves. A support that shifted 0.004 in 0.02 s runs at 0.2, above the 0.1 limit, and
    // shakes the hero off. The test on dt guards the division.
    if (wall && moving && wall != AI_EvalFunc_OBJFatherGet_C(f.hero) && f.dt > 0.0f &&
        HangFlatDistance(S::v_SupportPosPrev(self), S::v_SupportPos(self)) / f.dt > 0.1f) {
        Vantor_fn_LetGo(f.hero, C_NoAction);
        return true;
    }
    // Holding the button is enough on other lines, but a plain bar needs a fresh press, so a
    // button still held from before does not drop the hero from it.
    if ((HangHeld(f, kDropButton) && flags != kBar) || HangPressed(f, kDropButton)) {
        Vantor_fn_LetGo(f.hero, C_NoAction);
        return true;
    }
    if (HangHeld(f, kJumpButton) && !corner) {
        // With the stick pulled back the jump button means leaving the wall, not climbing. Either
        // the jump back starts or the function returns at once, so neither the climb nor the
        // attack below is considered in that frame.
        if (std::fabs(S::mf_StickAngleFiltered(self)) > kBackAngle) {
            if (flag8) return false;
            if (HangIdle(f) == 123 && PressedWithin(f, kJumpButton, 0.2f)) {
                JumpBack(f);
                return true;
            }
            return false;
        }
        // Starts at 1 so that a line without the balance-walk kinds passes straight to the second
        // test. That test runs only if the first one left room, so a later success cannot hide an
        // earlier failure.
        int32_t room = 1;
        if (flags & kToBalanceWalk) Vantor_fn_bRoomAboveLine(f.hero, &room, &f.hands, &line.vector);
        if (room) Vantor_fn_bRoomToClimbUp(f.hero, &room, &f.hands);
        const MATH_tdst_Vector zero{0.0f, 0.0f, 0.0f};
        if (room && (flags & kJumpUpLine)) {
            S::mf_HangPhaseTime(self) = f.now;
            S::mi_BhvId(self) = kTimedDrop;
            AI_EvalFunc_ACTActionSetEx_C(f.hero, kFallAction, 147, 16, 6);
            Vantor_fn_StoreReferenceVectors(f.hero, &zero, 0.15f);
            Vantor_fn_StartHandIkBlend(f.hero, 0, 10.0f);
            return true;
        }
        // Changing the state is what makes the next frames wait: kClimbWait does nothing but watch
        // for the end of this action, then ClimbEnded looks for a line again. Lines that forbid
        // the finish fall through to the attack test.
        if (room && !(flags & kNoClimbFinish) && flags != kBar) {
            Vantor_fn_StoreReferenceVectors(f.hero, &zero, 0.5f);
            AI_EvalFunc_ACTActionSet_C(f.hero, S::i_HangAction4(self));
            S::mi_BhvId(self) = kClimbWait;
            return true;
        }
        // No room: the hero plays a different action and stays in the normal hang state, so the
        // hang continues afterwards.
        if (!room && !flag8) {
            AI_EvalFunc_ACTActionSet_C(f.hero, S::i_HangAction5(self));
            return true;
        }
    }
    // The press is remembered for half a second, so an attack asked for during a height-only or
    // junction action still comes when that action ends in time.
    if (PressedWithin(f, kAttackButton, 0.5f) && !flag8 && !corner) {
        S::mb_StickTapped(self) = 0;
        S::mb_WeaponDrawn(self) = 1;
        S::mb_HangAttackQueued(self) = 1;
        S::mf_WalkBlend(self) = 0.0f;
        S::mi_ShimmyDir(self) = 0;
        AI_EvalFunc_ACTActionSet_C(f.hero, S::i_HangAction12(self));
        AI_EvalFunc_AITrackCurChange_C(g_hangRefs.Function(R_HangAttack));
        return true;
    }
    return false;
}

// What the corner and junction search found.
struct Corner {
    int32_t adjacent = -1;
    uint32_t flags = 0;
    // 0 means nothing usable, 1 too steep or too sharp, 2 a corner to turn around, 3 nearly
    // straight on. Within kJunctionReach, 0 and 1 stop the shimmy, 2 goes to TurnCorner and 3 to
    // Junction.
    int32_t cornerClass = 0;
    // The large default lies beyond each reach, so a frame without a corner search behaves as if
    // no corner were near.
    float distance = 1000.0f, angle = 0.0f;
    MATH_tdst_Vector point{}, q0{}, q1{};
};

bool StickPushedTowards(const Frame &f, int32_t direction) {
    const float angle = S::mf_HangSteerAngle(f.self);
    // The product is positive only when angle and direction have the same sign, so a direction of
    // 0 gives false.
    return S::mf_StickRawMagnitude(f.self) > C_StickDeadZone && angle * float(direction) > 0.0f;
}

MATH_tdst_Vector SideAxis(const Frame &f) {
    MATH_tdst_Vector side;
    AI_EvalFunc_OBJAxisGetB_C(f.hero, &side);
    return side;
}

// Step 8.2: the next line in the shimmy's direction and the kind of corner it makes.
Corner FindCorner(const Frame &f, Line &line, int32_t direction) {
    Corner k;
    const MATH_tdst_Vector towards = VectorOps::Scale(SideAxis(f), -float(direction));
    // The line is turned so that its second end lies ahead in the shimmy's direction. The ends
    // must be read again afterwards, since PlaceAtJunction and the test for a line's end both
    // count on p1 being ahead.
    AI_EvalFunc_COLLineEvtOrientSet_C(0, line.index, &towards);
    line.p0 = End(0, line.index, 0);
    line.p1 = End(0, line.index, 1);
    Vantor_fn_iGetCornerLine(f.hero, &k.adjacent, 0, line.index);
    HangMark(R_M0, line.p0);
    HangMark(R_M1, line.p1);
    if (k.adjacent < 0) {
        // With no neighbour the end of the line itself is the point to reach. The class stays 0,
        // so Shimmy stops the hero there.
        k.point = line.p1;
    } else {
        k.flags = Flags(0, k.adjacent);
        k.q0 = End(0, k.adjacent, 0);
        k.q1 = End(0, k.adjacent, 1);
        HangMark(R_M2, k.q0);
        HangMark(R_M3, k.q1);
        // A line with bit 0x400 meeting one with 0x80000, in either order. Such a pair gets no
        // inset for being beams, although the 0x400000 kind still forces 0.15.
        const bool pairs = ((line.flags & kBeamA) && (k.flags & kBeamB)) || ((line.flags & kBeamB) && (k.flags & kBeamA));
        float inset = 0.0f;
        if ((k.flags & kInsetLines) || ((k.flags & kHangBeamLines) && !pairs))
            inset = 0.15f;
        else if (k.flags == kBar)
            inset = 0.05f;
        MATH_tdst_Vector side = SideAxis(f);
        Vantor_fn_vGetCornerPoint(f.hero, &k.point, &line.p0, &line.p1, &k.q0, &k.q1, &f.hands, &side, inset);
    }
    HangMark(R_HandsMarker, k.point);
    k.distance = HangFlatDistance(f.hands, k.point);
    if (k.adjacent < 0 || k.distance >= kCornerReach) return k;
    const MATH_tdst_Vector next = Minus(k.q1, k.q0), flatNext = VectorOps::Flat(next);
    // A next line that climbs or falls by more than about 30 degrees blocks the shimmy however it
    // turns sideways. One going 1 along and 1 up is at 45 degrees and ends as class 1.
    if (AI_EvalFunc_MATHVecAngleAbs_C(&next, &flatNext) > kRiseLimit) {
        k.cornerClass = 1;
        return k;
    }
    MATH_tdst_Vector horizontal;
    Vantor_fn_vFlattenOnPlane(f.hero, &horizontal, &next, &C_Up, &C_Up);
    int32_t straight = 0;
    const MATH_tdst_Vector zero{0.0f, 0.0f, 0.0f};
    Vantor_fn_bVecNear(f.hero, &straight, &horizontal, &zero, 0.0001f);
    if (straight) {
        k.cornerClass = 3;
        return k;
    }
    const MATH_tdst_Vector current = VectorOps::Flat(Minus(line.p1, line.p0));
    MATH_tdst_Vector up = C_Up;
    k.angle = AI_EvalFunc_MATHVecAngle_C(&current, &horizontal, &up);
    const float size = std::fabs(k.angle);
    // The bounds lie slightly above 90 and 45 degrees, so exact corners fall on the lower side: 90
    // degrees (1.5708) is class 2, 45 degrees (0.7854) is class 3, and 100 degrees (1.745) is
    // class 1.
    k.cornerClass = size > kSquareCorner ? 1 : size >= kWideCorner ? 2 : 3;
    if (k.cornerClass == 2 && k.angle * float(direction) > 0.0f) {
        // A corner turning to the shimmy's side needs room behind the hero and a free column at the next line.
        const float offsetY = S::mv_HangOffset(f.self).y;
        const MATH_tdst_Vector from = Plus(f.position, f.sight, -0.5f);
        // The offset's y is negative or zero, so subtracting it lengthens the ray. For -0.65 it is
        // 1.65 long.
        const MATH_tdst_Vector reach = VectorOps::Scale(SideAxis(f), float(direction) * (1.0f - offsetY));
        // Starts as blocked: if the ray hits something, the column test is skipped and the corner
        // becomes class 0.
        int32_t free = 0;
        const MATH_tdst_Vector middle = VectorOps::Scale(Plus(k.q0, k.q1), 0.5f);
        const MATH_tdst_Vector face = LineVector(0, k.adjacent);
        if (!WorldRayHits(f.hero, from, reach)) Vantor_fn_bFrontColumnFree(f.hero, &free, &middle, &face, 1.5f);
        if (!free) k.cornerClass = 0;
    }
    return k;
}

// The hands' point offset for a hang line's flag word (x always 0, y back, z up).
MATH_tdst_Vector HangOffsetForLine(uint32_t flags) {
    // The order matters, and two tests need the exact word. 0x80400 matches here because of its
    // 0x400 bit, while 0x1002 fails the exact bar test and is caught by the 0x2 bit further down,
    // giving -0.5 and 1.4.
    if (flags & 0x400400) return {0.0f, -0.65f, 1.4f};
    if (flags == 0x80000) return {0.0f, -0.15f, 2.4f};
    if (flags == 0x1000) return {0.0f, -0.05f, 2.4f};
    if (flags & 0x42003) return {0.0f, -0.5f, 1.4f};
    return {0.0f, 0.0f, 2.4f};
}

// The body where the hands hold the junction point, half a metre back along the line.
void PlaceAtJunction(const Frame &f, const Line &line, const Corner &k) {
    // Half a metre is just inside kJunctionReach (0.52). On the next frame the corner is still in
    // reach, so a hero whose stick is not pushed waits here and does not drift out of the
    // junction. The line must already be oriented by FindCorner.
    const MATH_tdst_Vector body = Plus(Minus(k.point, f.offset), VectorOps::UnitOrUnchanged(Minus(line.p0, line.p1)), 0.5f);
    AI_EvalFunc_OBJPosSet_C(f.hero, &body);
}

// Step 8.3: true when the frame ends at a junction.
bool Junction(const Frame &f, const Line &line, const Corner &k, int32_t direction) {
    const bool push = StickPushedTowards(f, direction);
    // Lines of different families need a transition action. The frame ends even without a push,
    // which holds the hero at the junction until the player asks to go on.
    if ((line.flags & kFamilyHigh) && (k.flags & kFamilyLow)) {
        PlaceAtJunction(f, line, k);
        if (push) {
            Vantor_fn_SetHangActions(f.hero, k.flags == kBeamB ? 8 : 2);
            AI_EvalFunc_ACTActionSet_C(f.hero, direction < 0 ? kJunctionLeft : kJunctionRight);
        }
        return true;
    }
    if ((line.flags & kFamilyLow) && (k.flags & kFamilyHigh)) {
        PlaceAtJunction(f, line, k);
        if (push) {
            Vantor_fn_SetHangActions(f.hero, (k.flags & kLowKindFor4) ? 4 : 1);
            AI_EvalFunc_ACTActionSet_C(f.hero, direction < 0 ? kJunctionBackLeft : kJunctionBackRight);
        }
        return true;
    }
    const float reach = (line.flags & kHangBeamLines) ? 0.2f : 0.1f;
    // Returning false lets the normal shimmy go on. For a bend this slight no hand-over is needed,
    // as TrackLine picks whichever line is nearest to the hands.
    if (VectorOps::Distance(f.hands, k.point) > reach || std::fabs(k.angle) <= kBend) return false;
    MATH_tdst_Vector w = LineVector(0, k.adjacent);
    // The same rule as in TrackLine, applied to the next line, so that the vector points away from
    // the wall the hero will face.
    if ((k.flags & kOpposeFacing) && VectorOps::Dot(w, f.sight) > 0.0f) w = VectorOps::Scale(w, -1.0f);
    const MATH_tdst_Vector along = Minus(k.q1, k.q0);
    MATH_tdst_Vector across, target;
    const MATH_tdst_Vector start = Plus(k.q0, VectorOps::UnitOrUnchanged(along), 0.15f);
    AI_EvalFunc_MATHVecCross_C(&along, &w, &across);
    Talise_fn_ComputeApproachPoint(f.hero, &target, &start, &k.q0, &across, &C_Up);
    const MATH_tdst_Vector &offset = S::mv_HangOffset(f.self);
    // Turns a point on the line into a place for the body. With an offset of (0, -0.5, 1.4) the
    // target lies 0.5 out from the wall and 1.4 below the line.
    target = Plus(target, w, -offset.y);
    target.z -= offset.z;
    const MATH_tdst_Vector facing = VectorOps::Scale(w, -1.0f);
    Vantor_fn_SetNbBhv_OrientToObjectTransitions(f.hero, 1);
    Vantor_fn_TransitionToBhv_OrientToObject(f.hero, 0, &target, &facing, &C_Up, 0.15f, C_NoAction, 0,
                                             g_hangRefs.Value(R_HangHang), C_NoAction);
    // The transition must be set up before this call. It leads back to the hang row once the hero
    // has reached the target.
    Vantor_fn_StartOrientToTarget(f.hero, 0, 0);
    return true;
}

// Step 8.4: the corner turn.
void TurnCorner(const Frame &f, const Line &line, const Corner &k, int32_t direction) {
    AI_tdst_Instance *self = f.self;
    PlaceAtJunction(f, line, k);
    if (!StickPushedTowards(f, direction)) return;
    // Already the offset of the line around the corner. This frame's hands were computed from the
    // old one, so the change shows from the next frame on.
    S::mv_HangOffset(self) = HangOffsetForLine(k.flags);
    // Actions 8 and 10 serve angles whose sign is opposite to the direction, 9 and 11 the others,
    // which are the corners FindCorner checks for free room.
    const int32_t action = direction < 0 ? (k.angle > 0.0f ? S::i_HangAction8(self) : S::i_HangAction9(self))
                                         : (k.angle < 0.0f ? S::i_HangAction10(self) : S::i_HangAction11(self));
    AI_EvalFunc_ACTActionSet_C(f.hero, action);
    AI_EvalFunc_COLZoneActiveMaskSetMask_C(f.hero, 0, 19);
    S::mi_ShimmyDir(self) = 0;
    AI_EvalFunc_ANIPlayerReset_C(f.hero);
    // The weight blends the turn by its sharpness: 45 degrees gives 0, 67.5 degrees 0.5, and 90
    // degrees or more 1.
    SetChannelWeight(f.hero, 1, (std::fmin(std::fabs(k.angle), kHangHalfPi) - kQuarterPi) / kQuarterPi);
}

// Step 8.7: the shimmy's speed blend, or the bar move's signed one.
void ShimmySpeed(const Frame &f, const Corner &k, int32_t direction) {
    AI_tdst_Instance *self = f.self;
    // A reference into the instance, so the blend carries over from frame to frame and each call
    // moves it only part of the way.
    float &blend = S::mf_WalkBlend(self);
    const bool released = S::mf_StickRawMagnitude(self) <= C_StickDeadZone;
    // Reaches 1 when the stick is 0.75 beyond the dead zone and turns negative below it, which is
    // why the results are clamped before they become channel weights.
    const float wanted = (S::mf_StickMagnitude(self) - C_StickDeadZone) / 0.75f;
    const int32_t shimmy = direction < 0 ? S::i_HangAction2(self) : S::i_HangAction3(self);
    if (f.Flag(kBarMoveFlag)) {
        const float d = float(direction);
        if (k.cornerClass == 3 && !released)
            blend = Lerp(blend, wanted * d, 3.0f * f.dt);
        else if (k.distance <= 0.5f && std::fabs(blend) > 0.2f)
            blend = Lerp(blend, 0.2f * d, 10.0f * f.dt);
        else
            blend = Lerp(blend, 0.0f, 10.0f * f.dt);
        blend = HangClamp(blend, -1.0f, 1.0f);
        // The sign of the blend selects the channel and its size the speed. At -0.4 the rate is
        // 34, channel 1 gets 0.4 and channel 2 gets 0.
        AI_EvalFunc_ANIPlayerRateSet_C(f.hero, 0, 30.0f + 10.0f * std::fabs(blend));
        SetChannelWeight(f.hero, 1, blend < 0.0f ? -blend : 0.0f);
        SetChannelWeight(f.hero, 2, blend > 0.0f ? blend : 0.0f);
        const int32_t item = AI_EvalFunc_ACTItemGet_C(f.hero);
        // The pose is applied again when the item or the action has changed, so that the weights
        // just set belong to the new animation.
        if (item != S::mi_LastHangItem(self) || f.current != S::mi_CurrentAction(self)) AI_EvalFunc_ANIPoseApply_C(f.hero);
        S::mi_LastHangItem(self) = item;
        return;
    }
    // A shimmy chosen in this very frame is left alone until the next one, because f.current still
    // holds the earlier action.
    if (direction == 0 || f.current != shimmy || S::mf_HangSteerAngle(self) * float(direction) <= 0.0f) return;
    // Near a corner that is not straight on, a fast shimmy is braked towards 0.2. Once at 0.2 or
    // below it follows the stick again, so the hero can still creep up to the corner.
    if (k.cornerClass == 3 || k.distance >= kCornerReach || blend <= 0.2f)
        blend = Lerp(blend, wanted, (released ? 10.0f : 1.5f) * f.dt);
    else
        blend = Lerp(blend, 0.2f, 10.0f * f.dt);
    SetChannelWeight(f.hero, 1, HangClamp(blend, 0.0f, 1.0f));
}

// Step 8: true when the frame ended.
bool Shimmy(Frame &f, Line &line, bool haveLine) {
    AI_tdst_Instance *self = f.self;
    S::mb_HangReady(self) = 1;
    S::v_PadVector1800(self) = S::mv_StickFiltered(self);
    S::mb_SwingButton(self) = HangHeld(f, kSwingButton) ? 1 : 0;
    const bool finished = AI_EvalFunc_ACTActionFinished_C(f.hero) != 0;
    const bool barMove = f.Flag(kBarMoveFlag);
    // Whether a new action may replace the running one: it has ended, it does not hold, or it is
    // the resting one.
    const bool free = finished || !f.Flag(kHolds) || f.current == HangIdle(f);
    int32_t choice = C_NoAction;
    // A reference into the instance. While an action that holds is playing, the direction of
    // earlier frames stays in force for the corner search and the speed.
    int32_t &direction = S::mi_ShimmyDir(self);
    if (free || barMove) {
        direction = 0;
        const float angle = S::mf_HangSteerAngle(self);
        if (angle > kDeadBand && angle < kSteerLimit) {
            choice = S::i_HangAction3(self);
            direction = 1;
        } else if (angle < -kDeadBand && angle > -kSteerLimit) {
            choice = S::i_HangAction2(self);
            direction = -1;
        }
        if (barMove && finished) {
            const bool swing = S::mb_SwingButton(self) != 0;
            const int32_t current = f.current;
            if (swing && (current == 352 || current == 353 || current == 351 || current == 350)) {
                StartBarSwing(f, line.owner, current == 351 ? 350 : current == 350 ? 348 : kBarSwing);
                return true;
            }
            // Without the swing button the bar moves run down one after another, 351 to 352 to 353
            // to rest, each step taken when the previous action has finished.
            if (!swing) choice = current == 351 ? 352 : current == 352 ? 353 : current == 353 ? HangIdle(f) : choice;
        }
        if (!haveLine) {
            choice = HangIdle(f);
            direction = 0;
            S::mf_WalkBlend(self) = 0.0f;
        } else if (direction == 0) {
            const float a = std::fabs(angle);
            // Stick pushed, but close to straight ahead or straight back, the two ranges that the
            // shimmy leaves out.
            const bool ahead = S::mf_StickRawMagnitude(self) > C_StickDeadZone && (a < kDeadBand || a > kSteerLimit);
            if (barMove && ahead && f.current != 351 && f.current != 352) {
                AI_EvalFunc_ACTActionSet_C(f.hero, kBarMove);
                return true;
            }
            if (line.flags == kBeamB && ahead) {
                AI_EvalFunc_ACTActionSet_C(f.hero, kBeamPull);
                return true;
            }
            if (!barMove) {
                choice = HangIdle(f);
                S::mf_WalkBlend(self) = 0.0f;
            }
        }
    }
    Corner k;
    if (haveLine && direction != 0 && !f.Flag(kNoTracking) && !f.Flag(kHeightOnly)) {
        k = FindCorner(f, line, direction);
        // TurnCorner ends the frame in either case, while Junction may decline. A declined
        // junction goes on below as a normal shimmy.
        if (k.adjacent >= 0 && k.distance < kJunctionReach) {
            if (k.cornerClass == 3 && Junction(f, line, k, direction)) return true;
            if (k.cornerClass == 2) {
                TurnCorner(f, line, k, direction);
                return true;
            }
        }
        // Also covers the end of a line without a neighbour. Bar moves are left out because
        // ShimmySpeed slows them to a stop through the blend.
        if (k.cornerClass != 3 && k.cornerClass != 2 && k.distance < kJunctionReach && !barMove)
            choice = HangIdle(f);
    }
    if (direction != 0) {
        if (S::mf_StickRawMagnitude(self) <= C_StickDeadZone) {
            MATH_tdst_Vector normal;
            if (AI_EvalFunc_COLReportNormalAverage_C(f.hero, kHangWallReports, &normal)) {
                const MATH_tdst_Vector side = VectorOps::Scale(SideAxis(f), -float(direction));
                // The stick is released but the direction is still set, as happens during a
                // holding action. A wall whose average normal is more than 45 degrees off the
                // direction of travel brings the hero to rest.
                if (AI_EvalFunc_MATHVecAngleAbs_C(&normal, &side) > kQuarterPi) choice = HangIdle(f);
            }
        } else {
            int32_t grabbed = 0;
            Vantor_fn_bTryGrabColumnInFront(f.hero, &grabbed);
            if (grabbed) {
                Vantor_fn_StartHandIkBlend(f.hero, 0, 10.0f);
                const MATH_tdst_Vector zero{0.0f, 0.0f, 0.0f};
                Vantor_fn_StoreReferenceVectors(f.hero, &zero, 0.2f);
                return true;
            }
        }
    }
    // The action is set before the speed, and only if the running one may be replaced. A bar move
    // in progress can change direction without being restarted.
    if (choice != C_NoAction && free) AI_EvalFunc_ACTActionSet_C(f.hero, choice);
    ShimmySpeed(f, k, direction);
    return false;
}

// Step 9: the lines under each hand.
void HandLines(const Frame &f, bool reversed) {
    AI_tdst_Instance *self = f.self;
    // With this mode off, the stored hand values are left as they were.
    if (!S::mi_HandIkMode(self)) return;
    struct Hand {
        uint32_t object;
        MATH_tdst_Vector *vector, *point;
    } hands[] = {{S::mo_HandRight(self), &S::mv_HandLineA(self), &S::mv_HandPointA(self)},
                 {S::mo_HandLeft(self), &S::mv_HandLineB(self), &S::mv_HandPointB(self)}};
    bool both = true;
    float height = 0.0f;
    for (Hand &hand : hands) {
        OBJ_tdst_GameObject *object = AIModel_ResolveRef(hand.object);
        const int32_t i = object ? NearestHangLine(f.hero, 1, Position(object), 1.0f) : -1;
        if (i < 0) {
            // One missing hand object or line is enough to mark the height as unusable. The other
            // hand's vector and point are still written.
            both = false;
            continue;
        }
        const MATH_tdst_Vector at = Position(object);
        *hand.vector = LineVector(1, i);
        if (reversed) *hand.vector = VectorOps::Scale(*hand.vector, -1.0f);
        AI_EvalFunc_COLLineEvtClosestPointGet_C(1, i, &at, hand.point);
        height += 0.5f * (hand.point->z - f.hands.z);
    }
    S::mf_HandLineHeight(self) = both ? height : kNoHandLine;
}

} // namespace

// Returns false without changing the pole or the hero when nothing is linked or the linked object
// is not a swing pole.
bool Vantor::FollowSwingPole(OBJ_tdst_GameObject *hero, AI_tdst_Instance *self) {
    g_hangRefs.Refresh();
    OBJ_tdst_GameObject *pole = AIModel_ResolveRef(S::mo_LinkObject(self));
    const auto *model = Mem_WordTo<AI_tdst_Model>(g_hangRefs.Value(R_SwingPole));
    if (!pole || !model || !AI_EvalFunc_AIModelIs_C(pole, model)) return false;
    const MATH_tdst_Vector position = Position(hero);
    MATH_tdst_Vector axis, foot;
    AI_EvalFunc_OBJAxisGetB_C(pole, &axis);
    const MATH_tdst_Vector a = Position(pole), b = Plus(a, axis);
    AI_EvalFunc_MATHPointToLineVec_C(&position, &a, &b, &foot);
    MATH_tdst_Vector toAxis = Minus(foot, position);
    // The hero's origin lies below the hands, so the hanging height is taken off. The offset then
    // brings the hands to the axis and not the feet.
    toAxis.z -= S::mv_HangOffset(self).z;
    Vantor_fn_SetTargetOffset(hero, &toAxis);
    const MATH_tdst_Vector body = S::mo_Body(self) ? Position(AIModel_ResolveRef(S::mo_Body(self))) : position;
    SwingPole_fn_UpdateSwing(pole, &body);
    return true;
}

void Vantor::LatchSteering(AI_tdst_Instance *self, bool pushed) {
    if (pushed) {
        const float screen = S::mf_StickScreenAngle(self), latched = S::mf_HangSteerScreenAngle(self);
        // The remainder takes the short way around the circle. From -3.1 to 3.1 the plain
        // difference is 6.2, but the turn is only about -0.08 and keeps the latch.
        const float turn = std::remainder(screen - latched, 2.0f * kPi);
        // The steering angle is renewed on the first push or when the stick itself turns on the
        // screen. While the stick is held still, changes of mf_StickAngle do not reverse a shimmy.
        if (latched == kNoScreenAngle || std::fabs(turn) > kScreenTurn) {
            S::mf_HangSteerScreenAngle(self) = screen;
            S::mf_HangSteerAngle(self) = S::mf_StickAngle(self);
        }
    } else {
        S::mf_HangSteerAngle(self) = 0.0f;
        S::mf_HangSteerScreenAngle(self) = kNoScreenAngle;
    }
}

int Vantor_bhv_Hang() {
    OBJ_tdst_GameObject *hero = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self)) return Done;
    g_hangRefs.Refresh();
    // The frame time is scaled by the hero's own time factor, so the blends and the support's
    // speed follow a slowed hero. The elapsed-time tests do not use it.
    Frame f{hero, self, AI_EvalFunc_TIMEGetDt_C() * AI_EvalFunc_OBJTimeFactorGet_C(hero), AI_EvalFunc_TIMEGet_C(),
            Position(hero), {}, {}, {}, S::mi_CurrentAction(self)};
    AI_EvalFunc_OBJSightGet_C(hero, &f.sight);
    // The stored offset is relative to the hero and is turned into world axes here. It must follow
    // the current rotation, so it is computed anew each frame.
    AI_EvalFunc_MATHVecTransform_C(hero, &S::mv_HangOffset(self), &f.offset);
    f.hands = Plus(f.position, f.offset);
    HangMark(R_HandsMarker, f.hands);

    Line line;
    bool reversed = false;
    const int32_t state = S::mi_BhvId(self);
    if (state == kClimbWait) {
        if (AI_EvalFunc_ACTActionFinished_C(hero)) {
            ClimbEnded(f);
            return Done;
        }
    } else if (state == kTimedDrop) {
        if (AI_EvalFunc_TIMEElapsed_C(S::mf_HangPhaseTime(self), 1.0f)) {
            Vantor_fn_SetBehaviour(hero, C_NoAction, 0, 0, C_NoAction, 0, 0, 0);
            return Done;
        }
    } else if (state == kNormalHang) {
        // The four junction actions. While one plays, the jump and attack buttons are ignored, but
        // dropping remains possible.
        const bool corner = f.current == 155 || f.current == 156 || f.current == 126 || f.current == 127;
        if (!f.Flag(kNoButtons)) LatchSteering(f.self, S::mf_StickRawMagnitude(f.self) > C_StickDeadZone);
        if (Safety(f)) return Done;
        const float frame = AI_EvalFunc_ANIPlayerFrameGet_C(hero, 0);
        // Two actions begin without tracking and take hold partway: the pole slide after frame 12
        // and the run entry after frame 6. Before that the hero moves freely with the animation.
        const bool track = !f.Flag(kNoTracking) || (f.current == kPoleSlide && frame > 12.0f) ||
                           (f.current == kRunEntryEnd && frame > 6.0f);
        bool haveLine = false;
        if (track) {
            // Must come before Buttons, which reads the line flags stored by it, and before
            // Shimmy, which moves along the line found here.
            if (!TrackLine(f, &line, &reversed)) return Done;
            haveLine = true;
        }
        // Tracking lets the buttons through even for an action that blocks them.
        if ((!f.Flag(kNoButtons) || track) && Buttons(f, line, corner)) return Done;
        if (Shimmy(f, line, haveLine)) return Done;
    }
    HandLines(f, reversed);
    if (OBJ_tdst_GameObject *body = AIModel_ResolveRef(S::mo_Body(self))) S::mv_BodyPos(self) = Position(body);
    return Done;
}

int Vantor_bhv_ClimbUp() {
    OBJ_tdst_GameObject *hero = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self)) return Done;
    constexpr uint32_t kNoGravity = 0x40000;
    if (AI_EvalFunc_ACTActionFinished_C(hero)) {
        // The flag set during the climb has to be cleared before movement takes over, or the hero
        // would go on without gravity.
        AI_EvalFunc_DYNFlagsSetMask_C(hero, 0, kNoGravity);
        Vantor_fn_TransitionToMovement(hero, -1, C_NoAction, 0, 0);
        return Done;
    }
    const MATH_tdst_Vector still{0.0f, 0.0f, 0.0f};
    // Repeated each frame until the action ends, so no speed from before or gained meanwhile
    // disturbs the climb.
    AI_EvalFunc_DYNSpeedSet_C(hero, &still);
    AI_EvalFunc_DYNFlagsSetMask_C(hero, kNoGravity, 0);
    return Done;
}
