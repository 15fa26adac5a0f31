// The hero in balance on a narrow line. He faces across the line and walks
// sideways along it (199 one way, 200 the other, turning through 194 and
// 195, standing in 197 or 198); the walk stops at a joint the next line
// makes steep or turned, or at the line's end, where he falls off when no
// ground lies beyond.
#include "logic/hero/VantorBalance.h"

#include <array>
#include <cmath>

#include "ai/AItime.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIanimation.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIdynamics.h"
#include "ai/builtins/AImaths.h"
#include "ai/builtins/AIobjmove.h"
#include "logic/hero/Vantor.h"
#include "logic/hero/VantorBeam.h"
#include "logic/hero/VantorCombat.h"
#include "logic/hero/VantorHang.h"
#include "logic/hero/VantorIdle.h"
#include "logic/hero/VantorLines.h"
#include "logic/hero/VantorOrient.h"
#include "logic/hero/VantorPad.h"
#include "logic/hero/VantorProbes.h"
#include "logic/hero/VantorRig.h"
#include "logic/hero/VantorRows.h"
#include "logic/hero/VantorShared.h"
#include "logic/hero/VantorSwitching.h"
#include "logic/shared/AIModel.h"
#include "sound/sound_interface.h"

using namespace Vantor;

namespace {

// Moves the hero along a line, or lets him strike from it, in two behaviours that hand over to
// each other by changing the track. The walk reads input into mi_MoveClass, follows the line with
// that choice, and only then sets it as the action. The strike keeps the side he stood on in
// mi_StrikeItemFlags, so that it can return him to the matching stand.
constexpr int Done = AIModel_C_TrackDone;
constexpr int32_t kTurnA = 194, kTurnB = 195, kStandA = 197, kStandB = 198, kWalkA = 199, kWalkB = 200,
                  kStepInA = 202, kStepInB = 203, kDrop = 206, kStrikeDrawA = 209, kStrikeDrawB = 210,
                  kStrikeIdle = 211, kStrike = 212, kStrikeEnd = 213, kJumpBack = 218, kLowHangJump = 121,
                  kHighHangJump = 150, kStepDown = 329, kFallMove = 3;
constexpr int32_t kBodyZones = 19, kHangZoneFlag = 32, kJumpButton = 0, kDropButton = 1, kStrikeButton = 2;
constexpr uint32_t kNoGroundProbe = 0x40000000, kBalanceLines = 0x1000a, kBeams = 0x80400, kNextLines = 0x43e00f,
                   kEndLines = 0x426000;
// Angles in radians: 2.094 is 120 degrees and 2.356 is 135. The stand band is about 6 degrees
// around straight ahead, and from 3.0, about 172 degrees, the stick counts as straight back.
constexpr float kBackJump = 2.094396f, kPulledBack = 2.356155f, kStandBand = 0.1f, kTurnBand = 3.0f;

// The order must match the keys below. The last three are marker objects moved by Mark; the others
// are rows to change to.
enum BalanceRef { R_BalAirborne, R_BalLanding, R_BalBeamWalk, R_BalMovement, R_BalAttack, R_BalWalk, R_BalJumpMarker,
                  R_BalEndA, R_BalEndB, R_BalCount };
RefCache<R_BalCount> g_balanceRefs(std::array<AIModel_tdst_Key, R_BalCount>{{{'\'', 0xbb000016},
                                                                          {'\'', Vantor_RowKey(400)},
                                                                          {'\'', Vantor_C_BeamWalkKey},
                                                                          {'\'', 0xbb000013},
                                                                          {'\'', Vantor_RowKey(407)},
                                                                          {'\'', Vantor_C_BalanceWalkKey},
                                                                          {'(', 0xbb0000dd},
                                                                          {'(', 0xbb0000d9},
                                                                          {'(', 0xbb0000da}}});

// A snapshot taken at the start of the frame. WalkAlong keeps the position current when it moves
// him, but the action is not refreshed, so the walk reads it again before comparing.
struct Balance {
    OBJ_tdst_GameObject *hero;
    AI_tdst_Instance *self;
    int32_t action;
    MATH_tdst_Vector position, sight, side;
};

void Mark(int ref, const MATH_tdst_Vector &at) {
    // A marker that does not resolve is skipped; the markers do not steer the hero in this code.
    if (OBJ_tdst_GameObject *marker = g_balanceRefs.Object(ref)) AI_EvalFunc_OBJPosSet_C(marker, &at);
}

// Button 0 with the stick pulled back beyond 120 degrees: off the line backwards into the air.
void JumpOffBackwards(const Balance &b) {
    AI_EvalFunc_DYNFlagsSetMask_C(b.hero, 0, int32_t(kNoGroundProbe));
    const MATH_tdst_Vector back = Plus(b.position, b.sight, -0.01f);
    AI_EvalFunc_OBJPosSet_C(b.hero, &back);
    // The sight may tilt with the line, so it is flattened and normalised to leave him upright in
    // the air.
    MATH_tdst_Vector facing = VectorOps::Flat(b.sight);
    AI_EvalFunc_MATHVecHorizNormalize_C(&facing);
    AI_EvalFunc_OBJRotationSet_C(b.hero, &facing, &C_Up);
    // Enters the airborne row in its wall state, 1043, with contact action 218, the one that
    // belongs to a cleared side flag. From there OnWall can kick or slide as after a real wall
    // contact.
    S::b_WallKickSide(b.self) = 0;
    Vantor_fn_SetAnimAndTrack(b.hero, g_balanceRefs.Value(R_BalAirborne), kJumpBack, 4, 1043);
    // The fall is measured from the shifted position, with its flag cleared so that it starts
    // afresh.
    S::mv_FallStartPos(b.self) = back;
    S::mf_FallStartHeight(b.self) = back.z;
    S::mb_FallStarted(b.self) = 0;
    AI_EvalFunc_COLZoneActiveMaskSetMask_C(b.hero, kBodyZones, 0);
}

// Button 0 otherwise: to a hang point ahead, or a drop onto the line's landing.
void JumpUp(const Balance &b) {
    S::mb_NoHurtReaction(b.self) = 1;
    MATH_tdst_Vector hang;
    Vantor_fn_vFindJumpHangPoint(b.hero, &hang, -1.0f, 1.0f, 2.0f, 3.2f);
    // C_NoPositionVector is the answer for no hang point. He then drops with action 206, and the
    // landing row takes over.
    if (AIModel_VecEqual(&hang, &C_NoPositionVector)) {
        S::mb_BalanceLandAlt(b.self) = 0;
        AI_EvalFunc_DYNFlagsSetMask_C(b.hero, 0, int32_t(kNoGroundProbe));
        AI_EvalFunc_ACTActionSet_C(b.hero, kDrop);
        Vantor_fn_PlayRandomReaction(b.hero, 0, 0.5f);
        AI_EvalFunc_AITrackCurChange_C(g_balanceRefs.Function(R_BalLanding));
        return;
    }
    S::mi_JumpParam(b.self) = 0;
    S::mb_JumpHangPending(b.self) = 1;
    Vantor_fn_SetHangActions(b.hero, S::mi_HangType(b.self));
    const MATH_tdst_Vector offset = S::mv_HangOffset(b.self);
    int32_t action = kHighHangJump;
    // Hang type 1 uses the low jump 121 and also queries the space at the offset hang point; the
    // other types use 150.
    if (S::mi_HangType(b.self) == 1) {
        const MATH_tdst_Vector at = Plus(hang, offset);
        Vantor_fn_QueryBetween(b.hero, &at, &b.sight, 1);
        action = kLowHangJump;
    }
    Mark(R_BalJumpMarker, hang);
    AI_EvalFunc_COLZoneActiveMaskSetMask_C(b.hero, kBodyZones, 0);
    // The landing position is where the body hangs, not the hang point itself: back by offset.y
    // along the jump's line and down by offset.z. The height is set separately so that a slope in
    // the line vector does not count. With hang height 10 and offset.z 1.8, the body is at 8.2.
    MATH_tdst_Vector body = Plus(hang, S::mv_JumpLineVector(b.self), -offset.y);
    body.z = hang.z - offset.z;
    S::mv_JumpLandPos(b.self) = body;
    Vantor_fn_SetBehaviour(b.hero, action, 1, 1, C_NoAction, 0, 0, 0);
}

// The stick pulled back over a beam within 0.3 m: the step down onto it. True when taken.
bool StepDownOntoBeam(const Balance &b) {
    const MATH_tdst_Vector centre{0.0f, 0.0f, 0.0f};
    AI_EvalFunc_COLLineEvtTestLocal_C(b.hero, 0, &centre, 0.3f);
    if (AI_EvalFunc_COLLineEvtCountGet_C(0) == 0) return false;
    const int32_t beam = AI_EvalFunc_COLLineEvtNearestGet_C(0, &b.position, 1, int32_t(kBeams));
    if (beam < 0) return false;
    // Orienting the beam by his sight settles which end is end 0. That end itself must lie within
    // 0.3, so a beam that merely passes close by is refused.
    AI_EvalFunc_COLLineEvtOrientSet_C(0, beam, &b.sight);
    const MATH_tdst_Vector first = End(0, beam, 0), to = Minus(first, b.position);
    if (!(std::sqrt(VectorOps::Dot(to, to)) < 0.3f)) return false;
    const MATH_tdst_Vector target = Plus(first, b.sight, -0.5f);
    Vantor_fn_SetNbBhv_OrientToObjectTransitions(b.hero, 1);
    // The transition lasts exactly as long as the step-down action, so the movement and the
    // animation end together.
    Vantor_fn_TransitionToBhv_OrientToObject(b.hero, 0, &target, &C_NoPositionVector, &C_Up,
                                             AI_EvalFunc_ACTActionDurationGet_C(b.hero, kStepDown), kStepDown, 0,
                                             g_balanceRefs.Value(R_BalBeamWalk), C_NoAction);
    Vantor_fn_StartOrientToTarget(b.hero, 0, 0);
    Vantor_fn_PlayRandomReactionTimed(b.hero, 3, 1, 1.0f);
    AI_EvalFunc_COLZoneFlagsSetMask_C(b.hero, kHangZoneFlag, 0);
    S::mi_BhvClass(b.self) = 15;
    S::mi_BhvId(b.self) = 1501;
    return true;
}

void StartStrike(const Balance &b) {
    // Flags 8 and 16 tell the standing side. They are saved now because the strike actions replace
    // the current one, and BalanceAttack needs the side when it goes back.
    S::mi_StrikeItemFlags(b.self) = AI_EvalFunc_ACTItemFlagsGet_C(b.hero) & 0x18;
    S::mb_StickTapped(b.self) = 0;
    S::mb_WeaponDrawn(b.self) = 1;
    // Queues the first strike, so it follows the draw without another press.
    S::mb_HangAttackQueued(b.self) = 1;
    S::mf_WalkBlend(b.self) = 0.0f;
    S::mi_ShimmyDir(b.self) = 0;
    AI_EvalFunc_ACTActionSet_C(b.hero, AI_EvalFunc_ACTActionFlagTest_C(b.hero, 8) ? kStrikeDrawA : kStrikeDrawB);
    Vantor_fn_PlayRandomReactionTimed(b.hero, 6, 1, 3.0f);
    S::mi_BhvId(b.self) = 1082;
    AI_EvalFunc_AITrackCurChange_C(g_balanceRefs.Function(R_BalAttack));
}

// Step 4's walk choice by the latched steering angle.
void ChooseWalk(const Balance &b) {
    int32_t &walk = S::mi_MoveClass(b.self);
    const float steer = S::mf_HangSteerAngle(b.self);
    // He stands when the stick is in the dead zone or points nearly straight ahead or back, since
    // only sideways input walks the line. An angle of 0.05 stands, 1.2 walks.
    if (S::mf_StickMagnitude(b.self) < C_StickDeadZone || std::fabs(steer) <= kStandBand ||
        std::fabs(steer) >= kTurnBand) {
        // If the action has neither side flag, the previous choice is kept.
        if (AI_EvalFunc_ACTActionFlagTest_C(b.hero, 8)) walk = kStandA;
        else if (AI_EvalFunc_ACTActionFlagTest_C(b.hero, 16)) walk = kStandB;
        S::mf_WalkBlend(b.self) = 0.0f;
    } else if (steer > 0.0f) {
        // A change of direction passes through a turn. At angle 1.2 while walking with 199 the
        // choice becomes 195 with no blend; once that turn has finished, 195 is not in this list
        // and the choice becomes 200.
        if (walk == kTurnA || walk == kStandA || walk == kWalkA) {
            walk = kTurnB;
            S::mf_WalkBlend(b.self) = 0.0f;
        } else {
            walk = kWalkB;
        }
    } else if (walk == kTurnB || walk == kStandB || walk == kWalkB) {
        walk = kTurnA;
        S::mf_WalkBlend(b.self) = 0.0f;
    } else {
        walk = kWalkA;
    }
}

// The player's choice of step 4; true when it ends the frame.
bool PlayerActs(const Balance &b) {
    // The tests run in order of priority, and a refused edge entry falls through to the jump and
    // the rest.
    if (ButtonHeld(b.hero, kDropButton)) {
        int32_t entered = 0;
        Vantor_fn_bTryEdgeEntry(b.hero, &entered, 0);
        if (entered) {
            const MATH_tdst_Vector from = Plus(Minus(b.position, C_Up), b.sight, 0.5f);
            Vantor_fn_QueryBetween(b.hero, &from, &b.sight, 1);
            return true;
        }
    }
    if (ButtonHeld(b.hero, kJumpButton)) {
        Vantor_fn_StartModeBlend(b.hero, 0, 10.0f, 0.0f);
        // The jump reads the current stick angle, the beam step below the latched one with a wider
        // limit. Pulled back to 130 degrees, button 0 jumps backwards, while without it no beam is
        // looked for.
        if (std::fabs(S::mf_StickAngle(b.self)) > kBackJump) JumpOffBackwards(b);
        else JumpUp(b);
        return true;
    }
    if (std::fabs(S::mf_HangSteerAngle(b.self)) > kPulledBack && StepDownOntoBeam(b)) return true;
    if (ButtonHeld(b.hero, kStrikeButton)) {
        StartStrike(b);
        return true;
    }
    // A turn under way is not chosen again, otherwise a wavering stick could reverse it halfway.
    const bool turning = (b.action == kTurnA || b.action == kTurnB) && !AI_EvalFunc_ACTActionFinished_C(b.hero);
    if (!turning) ChooseWalk(b);
    return false;
}

// Step 6's stop: the standing action of the walk's side.
void Stop(const Balance &b) {
    // The choice is changed along with the action; otherwise the next call would find a walk still
    // chosen and set it again.
    int32_t &walk = S::mi_MoveClass(b.self);
    walk = walk == kWalkA ? kStandA : walk == kWalkB ? kStandB : walk;
    AI_EvalFunc_ACTActionSet_C(b.hero, walk);
}

void FallOff(const Balance &b, const MATH_tdst_Vector &along, int32_t direction) {
    AI_EvalFunc_COLZoneActiveMaskSetMask_C(b.hero, kBodyZones, 0);
    AI_EvalFunc_DYNFlagsSetMask_C(b.hero, int32_t(kNoGroundProbe), 0);
    const MATH_tdst_Vector down{0.0f, 0.0f, -1.0f}, none{0.0f, 0.0f, 0.0f};
    AI_EvalFunc_DYNVectorSet_C(b.hero, &down);
    AI_EvalFunc_DYNForcesVec2Set_C(b.hero, &none);
    // He falls in the direction he walked, with action 204 for walk 199 and 205 for walk 200. The
    // movement fields are reset before the row changes, so that no line walk is left chosen there.
    S::mv_Sight(b.self) = along;
    S::mi_PrevMoveClass(b.self) = C_NoAction;
    S::mi_MoveClass(b.self) = 1;
    S::mf_SmoothedSpeed(b.self) = 0.0f;
    AI_EvalFunc_ACTActionSetEx_C(b.hero, kFallMove, uint16_t(direction > 0 ? 204 : 205), 80, 10);
    S::mi_BhvClass(b.self) = 3;
    S::mi_BhvId(b.self) = 1031;
    AI_EvalFunc_AITrackCurChange_C(g_balanceRefs.Function(R_BalMovement));
}

// Steps 5 and 6 while walking; true when the walk stopped or the hero fell off.
bool WalkAlong(Balance &b) {
    const int32_t walk = S::mi_MoveClass(b.self);
    // False means that nothing ended the frame, also when he is not walking or no line is near;
    // the caller then goes on to set the action.
    if (walk != kWalkA && walk != kWalkB) return false;
    const int32_t direction = walk == kWalkA ? 1 : -1;
    AI_EvalFunc_COLLineEvtTest_C(b.hero, 0, &b.position, 1.44f);
    if (AI_EvalFunc_COLLineEvtCountGet_C(0) == 0) return false;
    const int32_t line = AI_EvalFunc_COLLineEvtNearestGet_C(0, &b.position, 1, int32_t(kBalanceLines));
    if (line < 0) return false;
    SNDITF_SetSoundParamValue(b.hero, AI_EvalFunc_COLLineEvtValueGet_C(0, line));
    const MATH_tdst_Vector along = VectorOps::Scale(b.side, float(direction));
    // Turned into the walking direction, the line has end 1 ahead and end 0 behind, which the rest
    // relies on.
    AI_EvalFunc_COLLineEvtOrientSet_C(0, line, &along);
    // Selector 0: the line joined beyond end 1, the end ahead.
    const int32_t next = AI_EvalFunc_COLLineEvtNextGet_C(0, line, 1, int32_t(kNextLines), 0);
    const MATH_tdst_Vector ahead = End(0, line, 1), behind = End(0, line, 0);
    // The ends by the side axis, so that the facing across the line keeps its side whichever way he walks.
    MATH_tdst_Vector a = behind, z = ahead;
    // Walking with 200, the end ahead lies on the negative side axis, so the dot product is
    // negative and the ends swap. Both directions thus give the same a and z.
    if (VectorOps::Dot(Minus(z, a), b.side) < 0.0f) std::swap(a, z);
    Mark(R_BalEndA, a);
    Mark(R_BalEndB, z);
    MATH_tdst_Vector nearest;
    AI_EvalFunc_COLLineEvtClosestPointGet_C(0, line, &b.position, &nearest);
    MATH_tdst_Vector moved;
    // Eases him onto the line instead of snapping: with a frame time of 0.02 he covers 8 percent
    // of the remaining gap. The snapshot is updated so that the end distance uses the new place.
    AI_EvalFunc_MATHVecBlend_C(&b.position, &nearest, 4.0f * AI_EvalFunc_TIMEGetDt_C(), &moved);
    AI_EvalFunc_OBJPosSet_C(b.hero, &moved);
    b.position = moved;
    MATH_tdst_Vector facing;
    Vantor_fn_vSideFacingFromSegment(b.hero, &facing, &a, &z);
    if (!AI_EvalFunc_MATHVecIsNull_C(&facing)) AI_EvalFunc_OBJRotationSet_C(b.hero, &facing, &C_Up);

    const MATH_tdst_Vector toEnd = Minus(ahead, b.position);
    // Horizontal only, so a steep line does not make its end seem farther away.
    const float distance = std::hypot(toEnd.x, toEnd.y);
    const uint32_t nextFlags = next >= 0 ? Flags(0, next) : 0;
    // With no next line the flags are 0 and fail the balance test, so an open end counts here just
    // like a next line he cannot walk on.
    if (distance < 0.6f && ((nextFlags & kEndLines) || !(nextFlags & kBalanceLines))) {
        // The ground beyond the end, 0.2 past it and 0.5 above the line.
        const MATH_tdst_Vector from = Plus(Plus(ahead, along, 0.2f), C_Up, 0.5f), reach{0.0f, 0.0f, -1.0f};
        if (WorldRayHits(b.hero, from, reach)) Stop(b);
        else FallOff(b, along, direction);
        return true;
    }
    int32_t stops = 0;
    if (next >= 0 && distance < 1.2f) Vantor_fn_bStopAtLineJoint(b.hero, &stops, 0, line, next);
    // An open end stops him from 0.84, ahead of the ground test at 0.6. With a next line the joint
    // is judged from 1.2 instead.
    if (stops || (next < 0 && distance < 0.84f)) {
        Stop(b);
        return true;
    }
    return false;
}

} // namespace

int Vantor_bhv_BalanceWalk() {
    OBJ_tdst_GameObject *hero = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self)) return Done;
    g_balanceRefs.Refresh();
    Balance b{hero, self, AI_EvalFunc_ACTCurrentActionGet_C(hero), Position(hero), Sight(hero), {}};
    AI_EvalFunc_OBJAxisGetB_C(hero, &b.side);
    AI_EvalFunc_COLZoneActiveMaskSetMask_C(hero, 0, kBodyZones);
    const MATH_tdst_Vector below = Plus(Plus(b.position, C_Up, 0.5f), b.sight, 0.25f);
    Vantor_fn_QueryDownward(hero, &below, 0);
    const bool steppingIn = b.action == kStepInA || b.action == kStepInB;
    // While he steps onto the line the stick is not latched, so input held from before does not
    // choose a walk.
    LatchSteering(self, S::mf_StickRawMagnitude(self) > C_StickDeadZone && !steppingIn);
    const bool turning = b.action == kTurnA || b.action == kTurnB;
    // Input is taken when the action is over, may be interrupted, or is a turn, whose end
    // PlayerActs checks itself. An unfinished step-in waits; other locked actions still follow the
    // line below.
    if (AI_EvalFunc_ACTActionFinished_C(hero) || !AI_EvalFunc_ACTActionFlagTest_C(hero, 1) || turning) {
        if (PlayerActs(b)) return Done;
    } else if (steppingIn) {
        return Done;
    }
    if (WalkAlong(b)) return Done;
    const int32_t walk = S::mi_MoveClass(self);
    // Set only on a change, as setting the same walk every frame would keep restarting it.
    if (walk != AI_EvalFunc_ACTCurrentActionGet_C(hero)) AI_EvalFunc_ACTActionSet_C(hero, walk);
    if (walk == kWalkA || walk == kWalkB) {
        // Maps the stick from 0.25 to 1 onto 0 to 1: 0.25 gives 0, 0.625 gives 0.5. The blend then
        // closes on it by twice the frame time, 4 percent of the gap at 0.02, and sets the
        // animation rate.
        const float target = std::fmin(std::fmax((S::mf_StickMagnitude(self) - 0.25f) / 0.75f, 0.0f), 1.0f);
        float &blend = S::mf_WalkBlend(self);
        blend = AI_EvalFunc_MATHLerp_C(blend, target, std::fmin(2.0f * AI_EvalFunc_TIMEGetDt_C(), 1.0f));
        float rate = 5.0f;
        Vantor_fn_fGetCoefNormWithBoundary(hero, &rate, blend, 5.0f, 20.0f);
        AI_EvalFunc_ANIPlayerRateSet_C(hero, 0, rate);
    }
    return Done;
}

int Vantor_bhv_BalanceAttack() {
    OBJ_tdst_GameObject *hero = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self)) return Done;
    g_balanceRefs.Refresh();
    int32_t released = 0, tapped = 0;
    Vantor_fn_bStickDirection(hero, &released, 0);
    // Taps are looked for only when the stick is not reported released, as either one sets the
    // same flag.
    if (!released) {
        int32_t other = 0;
        Vantor_fn_bStickTappedRecently(hero, &tapped, 0.01f, 3);
        Vantor_fn_bStickTappedRecently(hero, &other, 0.01f, 4);
        tapped = tapped || other;
    }
    // Recorded before the wait for the action, so that stick input during a locked strike is not
    // lost. StartStrike clears the flag.
    if (released || tapped) S::mb_StickTapped(self) = 1;
    if (AI_EvalFunc_ACTActionFlagTest_C(hero, 1) && !AI_EvalFunc_ACTActionFinished_C(hero)) return Done;
    // The queued strike from the draw is used up here; later ones need a press within 0.2. As this
    // comes before the exit below, a strike wins when both were pressed.
    if (S::mb_HangAttackQueued(self) || ButtonPressedWithin(hero, kStrikeButton, 0.2f)) {
        S::mb_HangAttackQueued(self) = 0;
        S::mi_AttackCount(self) = 0;
        Vantor_fn_ClearHistory(hero);
        AI_EvalFunc_ACTActionSet_C(hero, kStrike | int32_t(0x80000000u));
        Vantor_fn_PlayRandomReaction(hero, 1, 0.5f);
        return Done;
    }
    if (ButtonPressedWithin(hero, kDropButton, 0.2f) || ButtonPressedWithin(hero, kJumpButton, 0.2f)) {
        Vantor_fn_SetWeaponActivation(hero, 0, 0);
        S::mb_HangAttackQueued(self) = 0;
        S::mb_WeaponDrawn(self) = 0;
        // The flags saved by StartStrike choose the stand: flag 8 gives 197, otherwise 198.
        // mi_MoveClass must be set, because the walk row compares it with the current action.
        const bool sideA = (S::mi_StrikeItemFlags(self) & 8) != 0;
        S::mi_MoveClass(self) = sideA ? kStandA : kStandB;
        AI_EvalFunc_ACTActionSetEx_C(hero, S::mi_MoveClass(self), kStrikeEnd, sideA ? 80 : 16, 4);
        Vantor_fn_PlayRandomReactionTimed(hero, 4, 1, 3.0f);
        S::mi_BhvId(self) = 1081;
        AI_EvalFunc_AITrackCurChange_C(g_balanceRefs.Function(R_BalWalk));
        return Done;
    }
    // With no input he holds the idle between strikes, and the row stays active until the drop or
    // jump button ends it.
    if (AI_EvalFunc_ACTActionFinished_C(hero)) AI_EvalFunc_ACTActionSet_C(hero, kStrikeIdle);
    return Done;
}
