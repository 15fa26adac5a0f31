// The hero on a rope: the swing, the strike from it and the orbit about an
// anchor that ends in the air.
#include "logic/hero/VantorRope.h"

#include <array>
#include <cmath>

#include "ai/AItime.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIanimation.h"
#include "ai/builtins/AIropes.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIdynamics.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIhierarchy.h"
#include "ai/builtins/AImaths.h"
#include "ai/builtins/AIobjflags.h"
#include "ai/builtins/AIobjmove.h"
#include "logic/camera/CameraRequests.h"
#include "logic/hero/Vantor.h"
#include "logic/hero/VantorCombat.h"
#include "logic/hero/VantorHealth.h"
#include "logic/hero/VantorIdle.h"
#include "logic/hero/VantorLines.h"
#include "logic/hero/VantorPad.h"
#include "logic/hero/VantorProbes.h"
#include "logic/hero/VantorSwitching.h"
#include "logic/hero/VantorShared.h"
#include "logic/shared/AIModel.h"

using namespace Vantor;

namespace {

constexpr int Done = AIModel_C_TrackDone;
constexpr float kOrbitRadius = 0.7f;

constexpr int32_t kRopeHold = 228, kRopeStrikeUp = 240, kRopeStrike = 241, kRopeStrikeDown = 242, kColumnStrike = 274;
// The restart bit is ored onto an action number, so it must be taken as a flag and not as part of
// the number.
constexpr int32_t kRestart = int32_t(0x80000000u), kColumnOwner = 8;

// The order has to match the key list below. The camera entry is read as an object, the other two
// as functions to change the track to.
enum RopeRef { R_RopeAirborne, R_RopeCamera, R_RopeHang, R_RopeCount };
RefCache<R_RopeCount> g_ropeRefs(std::array<AIModel_tdst_Key, R_RopeCount>{
    {{'\'', 0xbb000016}, {'(', 0xcc000403}, {'\'', 0xbb000024}}});

bool ScreenDirection(OBJ_tdst_GameObject *hero, int32_t direction) {
    int32_t out = 0;
    Vantor_fn_bStickScreenDir(hero, &out, direction);
    return out != 0;
}

} // namespace

// Swings the hero round mv_OrientStartPos while he faces it, then lets him go into the air. Each
// frame is worked out from the start values and the clock, so no error builds up; the track change
// at the end is what leaves this behaviour.
int Vantor_bhv_OrbitAndRelease() {
    OBJ_tdst_GameObject *hero = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self)) return Done;
    g_ropeRefs.Refresh();
    const float start = S::mf_HangPhaseTime(self), duration = S::mt_OrientTimes(self, 0);
    // A turn of no time is over at once.
    float t = duration > 0.0f ? (AI_EvalFunc_TIMEGet_C() - start) / duration : 1.0f;
    // The lower bound covers a start time that lies ahead of the clock.
    t = t < 0.0f ? 0.0f : t > 1.0f ? 1.0f : t;
    MATH_tdst_Vector facing;
    AI_EvalFunc_MATHVecSlerp_C(&S::mv_OrientStartSight(self), &S::mt_OrientDirs(self, 0), t, &facing);
    // Levelled and brought back to length 1, so the hero stays upright and his distance from the
    // centre is exact at each point of the turn.
    facing = VectorOps::Flat(facing);
    AI_EvalFunc_MATHVecHorizNormalize_C(&facing);
    AI_EvalFunc_OBJRotationSet_C(hero, &facing, &C_Up);
    // With the centre at (0, 0, 2) and facing (0, 1, 0) he stands at (0, -0.7, 2), at the centre's
    // height.
    const MATH_tdst_Vector at = Plus(S::mv_OrientStartPos(self), facing, -kOrbitRadius);
    AI_EvalFunc_OBJPosSet_C(hero, &at);
    // Tested after the move, so the last frame puts him exactly at the end of the turn before he
    // is detached.
    if (t < 1.0f) return Done;
    AI_EvalFunc_OBJHierarchyDetach_C(hero);
    const MATH_tdst_Vector none{0.0f, 0.0f, 0.0f};
    Vantor_fn_SetTargetOffset(hero, &none);
    Camera_fn_SetHeroRequest(g_ropeRefs.Object(R_RopeCamera), 0);
    AI_EvalFunc_AITrackCurChange_C(g_ropeRefs.Function(R_RopeAirborne));
    return Done;
}

// Runs the strikes from the rope. The tests go by priority: a column link lets go, a locked action
// is waited out, a strike comes before the return to hanging, and the idle action is set only when
// nothing else was asked for.
int Vantor_bhv_RopeAttack() {
    OBJ_tdst_GameObject *hero = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self)) return Done;
    g_ropeRefs.Refresh();
    OBJ_tdst_GameObject *rope = AIModel_ResolveRef(S::mo_LinkObject(self));
    if (rope && AI_EvalFunc_OBJFlagsTest_C(rope, kColumnOwner)) {
        Vantor_fn_ReleaseFromColumn(hero, C_NoAction);
        return Done;
    }
    int32_t tapped = 0;
    Vantor_fn_bStickTappedRecently(hero, &tapped, 0.01f, C_AnyButtonKind);
    // Remembered before the wait below, so that a tap made during a strike is not lost.
    if (tapped) S::mb_StickTapped(self) = 1;
    const bool finished = AI_EvalFunc_ACTActionFinished_C(hero) != 0;
    // Only an unfinished action with flag 1 blocks input; one without the flag can be cut short.
    if (!finished && AI_EvalFunc_ACTActionFlagTest_C(hero, 1)) return Done;
    // A press up to 0.2 s old still counts, so one made near the end of a strike starts the next.
    if (S::mb_HangAttackQueued(self) || ButtonPressedWithin(hero, 2, 0.2f)) {
        S::mb_HangAttackQueued(self) = 0;
        Vantor_fn_ClearHistory(hero);
        S::mi_AttackCount(self) = 0;
        int32_t strike = kColumnStrike;
        // The stick picks the strike only from the plain hold; from any other hang action it stays
        // 274. Up is asked first and wins over down.
        if (S::mi_RopeHangAction(self) == kRopeHold)
            strike = ScreenDirection(hero, 1) ? kRopeStrikeUp : ScreenDirection(hero, 2) ? kRopeStrikeDown : kRopeStrike;
        AI_EvalFunc_ACTActionSet_C(hero, strike | kRestart);
        Vantor_fn_PlayRandomReaction(hero, 1, 0.5f);
        return Done;
    }
    if (ButtonPressedWithin(hero, 1, 0.2f) || ButtonPressedWithin(hero, 0, 0.1f)) {
        // Back to hanging: the weapon is put away and the saved hang action and player action are
        // restored before the track changes.
        Vantor_fn_SetWeaponActivation(hero, 0, 0);
        S::mb_HangAttackQueued(self) = 0;
        S::mb_WeaponDrawn(self) = 0;
        AI_EvalFunc_ACTActionSet_C(hero, S::mi_RopeHangAction(self));
        AI_EvalFunc_ACTPlayerActionSet_C(hero, S::mi_RopeHangPlayerAction(self));
        AI_EvalFunc_AITrackCurChange_C(g_ropeRefs.Function(R_RopeHang));
        return Done;
    }
    if (finished) AI_EvalFunc_ACTActionSet_C(hero, S::mi_RopeIdleAction(self));
    return Done;
}

namespace {

constexpr int32_t kRopeDrop = 253, kSwingForward = 261, kSwingBack = 262, kRopeTurnA = 264, kRopeTurnB = 265,
                  kPumpStart = 266, kPump = 267, kRopeJumpOff = 268, kBumpForward = 269, kBumpBack = 270;
constexpr float kQuarterTurn = 0.785398f, kBackSwingWindow = 0.5f, kBumpPause = 0.4f;
// The steering ranges are quarters of pi themselves, not the pump's 0.785398.
constexpr float kQuarterPi = 0.785398163f;

// The signed angle of the hero behind (negative) or ahead of the rope's vertical, about his side axis.
float AngleFromVertical(OBJ_tdst_GameObject *hero, OBJ_tdst_GameObject *rope) {
    // Without a rope object the hero counts as hanging straight down, an angle of 0, which still
    // lets him jump.
    MATH_tdst_Vector side, to = rope ? Minus(Position(hero), Position(rope)) : MATH_tdst_Vector{0.0f, 0.0f, -1.0f};
    const MATH_tdst_Vector down{0.0f, 0.0f, -1.0f};
    AI_EvalFunc_OBJAxisGetB_C(hero, &side);
    return AI_EvalFunc_MATHVecAngle_C(&to, &down, &side);
}

MATH_tdst_Vector HorizontalUnit(const MATH_tdst_Vector &v) {
    MATH_tdst_Vector flat = VectorOps::Flat(v);
    // A null vector has no direction to normalise, so it is returned as null and callers adding it
    // move nowhere.
    if (!AI_EvalFunc_MATHVecIsNull_C(&flat)) AI_EvalFunc_MATHVecHorizNormalize_C(&flat);
    return flat;
}

// Step 5: off the rope towards a ledge within reach, else straight ahead.
void JumpOffRope(OBJ_tdst_GameObject *hero, AI_tdst_Instance *self, OBJ_tdst_GameObject *bone,
                 OBJ_tdst_GameObject *rope) {
    S::mi_RopeSoundHandle(self) = C_NoAction;
    AI_EvalFunc_OBJHierarchyDetach_C(hero);
    AI_EvalFunc_COLZoneFlagsSetMask_C(hero, 0, 2);
    AI_EvalFunc_MDFRopeDrop_C(bone);
    AI_EvalFunc_MDFRopeRelease_C(bone);
    Vantor_fn_SetBehaviour(hero, kRopeJumpOff, 0, 0, C_NoAction, 0, 0, 0);
    const float k = std::fmin(AI_EvalFunc_MDFRopeSwingRampGet_C(bone), 1.0f);
    const float length = AI_EvalFunc_MDFRopeLengthGet_C(bone);
    const float distance = rope ? VectorOps::Distance(Position(hero), Position(rope)) : 0.0f;
    // A rope of no length reaches as far as any.
    const float reach = length > 0.0f ? 6.0f * distance / (0.66f * length) : 6.0f;
    // With a length of 10 and the hero 3.3 from the rope object, reach is 19.8 / 6.6 = 3.0. The
    // limits 2.5 and 6 apply before the ramp factor, so a ramp of 0.5 brings the jump down to 1.5.
    const float range = std::fmax(2.5f, std::fmin(6.0f, reach)) * k;
    MATH_tdst_Vector target;
    Vantor_fn_vGetLedgeHangTarget(hero, &target, range);
    // A null target is the answer for "no ledge"; the jump then aims at the hero's own height.
    if (AI_EvalFunc_MATHVecIsNull_C(&target)) target = Plus(Position(hero), HorizontalUnit(Sight(hero)), range);
    AI_EvalFunc_DYNJumpTo_C(hero, &target, 1.5f);
}

// Step 6's steering: the swing's plane by the stick's quadrant on the screen.
void SteerSwing(OBJ_tdst_GameObject *hero, AI_tdst_Instance *self, OBJ_tdst_GameObject *bone) {
    const MATH_tdst_Vector stick = HorizontalUnit(LevelledStick(hero)), south{0.0f, -1.0f, 0.0f};
    MATH_tdst_Vector up = C_Up;
    const float b = AI_EvalFunc_MATHVecAngle_C(&south, &stick, &up);
    // This first value remains for a stick at three quarters of pi or more from south, on either
    // side. An angle of 2.0 lies between 0.785 and 2.356 and gives (-1, 0, 0).
    MATH_tdst_Vector axis{0.0f, 1.0f, 0.0f};
    // |b| of exactly a quarter of pi belongs to the first range, not to the opposite axis.
    if (std::fabs(b) <= kQuarterPi) axis = south;
    else if (b > kQuarterPi && b < 3.0f * kQuarterPi) axis = {-1.0f, 0.0f, 0.0f};
    else if (b < -kQuarterPi && b > -3.0f * kQuarterPi) axis = {1.0f, 0.0f, 0.0f};
    // A dot product below -0.707107 means that the new axis is more than 135 degrees from his
    // sight, so he has to turn round.
    if (VectorOps::Dot(HorizontalUnit(Sight(hero)), axis) < -0.707107f) AI_EvalFunc_ACTActionSet_C(hero, kRopeTurnB);
    S::mv_PoleFaceDir(self) = axis;
    AI_EvalFunc_MDFRopeSetDirection_C(bone, &axis, 2.0f, 0.4f);
}

} // namespace

// One frame of swinging, as a chain of cases that mostly end the frame: the pause after a bump, a
// locked action, the jump, letting go, a bump, steering, and last the swing animation. A new case
// has to be placed with that order in mind, since the later ones rely on the earlier returns.
int Vantor_bhv_RopeSwing() {
    OBJ_tdst_GameObject *hero = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self)) return Done;
    g_ropeRefs.Refresh();
    OBJ_tdst_GameObject *bone = AIModel_ResolveRef(S::mo_RopeBone(self));
    OBJ_tdst_GameObject *rope = AIModel_ResolveRef(S::mo_LinkObject(self));
    const float now = AI_EvalFunc_TIMEGet_C(), speed = AI_EvalFunc_MDFRopeSwingSpeedGet_C(bone);
    // A speed of exactly 0 counts as forward.
    const int32_t d = speed < 0.0f ? -1 : 1;
    // Holds when the present backward swing began, and -1 while swinging forward; it is set once
    // per backward swing, so the jump window below is measured from its start.
    float &backSince = S::mf_RopeBackSwingTime(self);
    if (d == 1) backSince = -1.0f;
    else if (backSince < 0.0f) backSince = now;
    AI_EvalFunc_COLZoneActiveMaskSetMask_C(hero, 0, 19);
    int32_t &swingDir = S::mi_RopeSwingDir(self);
    // After a bump the swing stands still for 0.4 s and then goes the other way. Until then no
    // input is looked at, the jump included.
    if (S::mb_RopeSwingPaused(self)) {
        if (AI_EvalFunc_TIMEElapsed_C(S::mf_RopeSwingChangeTime(self), kBumpPause)) {
            AI_EvalFunc_MDFRopeSwingPauseSet_C(bone, 0);
            swingDir = -swingDir;
            S::mf_RopeSwingChangeTime(self) = -1.0f;
            S::mb_RopeSwingPaused(self) = 0;
        }
        return Done;
    }
    const int32_t action = AI_EvalFunc_ACTCurrentActionGet_C(hero);
    const bool finished = AI_EvalFunc_ACTActionFinished_C(hero) != 0;
    if (AI_EvalFunc_ACTActionFlagTest_C(hero, 1)) {
        if (action == kPumpStart && finished) {
            AI_EvalFunc_ACTActionSet_C(hero, kPump);
            // Amplitude as a share of 0.785398; it scales both values after their limits, so a
            // small swing can go below the lower limits.
            const float a = AI_EvalFunc_MDFRopeSwingAmplitudeGet_C(bone) / kQuarterTurn;
            float r = 0.0f;
            Vantor_fn_fGetRopeHoldRatio(hero, &r, rope);
            // With r = 0.8 and a = 1 the time scale is 0.6 and the acceleration 4; with a = 0.5
            // they are 0.3 and 2.
            const float timeScale = std::fmax(0.4f, std::fmin(0.75f, 0.75f * r)) * a;
            const float acceleration = std::fmax(2.0f, std::fmin(5.0f, 5.0f * r)) * a;
            AI_EvalFunc_MDFRopeSetSwing_C(bone, -1, acceleration, 0.0f, timeScale);
            // Has to agree with the direction just given to the rope, as the bump test compares it
            // with the angle.
            swingDir = -1;
            S::mf_RopeSwingChangeTime(self) = now;
        } else if ((action == kRopeTurnA || action == kRopeTurnB) && finished) {
            const int32_t next = swingDir == 1 ? kSwingBack : kSwingForward;
            AI_EvalFunc_ACTActionSetEx_C(hero, next, uint16_t(next), 16, 20);
        }
        return Done;
    }
    const bool turning = AI_EvalFunc_MDFRopeIsTurning_C(bone) != 0;
    int32_t jump = 0;
    Vantor_fn_bJoyButton(hero, &jump, S::mi_PadIndex(self), 0);
    const float angle = AngleFromVertical(hero, rope);
    // The jump is open on the forward swing and for the first 0.5 s of the backward one. A press
    // outside that time falls through to the cases below.
    if (!turning && jump && (d == 1 || !AI_EvalFunc_TIMEElapsed_C(backSince, kBackSwingWindow))) {
        // Only ahead of the rope's vertical.
        if (angle >= 0.0f) JumpOffRope(hero, self, bone, rope);
        return Done;
    }
    // Without an active swing only the cases above apply, so the hero can still jump off.
    if (!S::mb_RopeSwingActive(self)) return Done;
    // Letting go of button 5 early does not end the swing at once: the hold time has to run out
    // and a turn has to finish first.
    if (!ButtonHeld(hero, 5) && !turning && AI_EvalFunc_TIMEElapsed_C(S::mf_RopeHoldStart(self), S::mf_RopeHoldDuration(self))) {
        AI_EvalFunc_MDFRopeDrop_C(bone);
        AI_EvalFunc_ACTActionSetEx_C(hero, kRopeDrop, kRopeDrop, 16, 15);
        AI_EvalFunc_AITrackCurChange_C(g_ropeRefs.Function(R_RopeHang));
        S::mb_RopeSwingActive(self) = 0;
        return Done;
    }
    const MATH_tdst_Vector position = Position(hero);
    // Set back to full each frame, so that a slowing near a wall does not outlast the wall.
    AI_EvalFunc_MDFRopeTurnGainSet_C(bone, 1.0f);
    if (turning && rope) {
        const float turn = AI_EvalFunc_MDFRopeTurnSpeedGet_C(bone);
        // Flipping the up axis with the sign of the turn makes the cross product point the way he
        // is moving: up (0, 0, 1) and out (1, 0, 0) give (0, 1, 0).
        const MATH_tdst_Vector up = VectorOps::Scale(C_Up, turn < 0.0f ? -1.0f : 1.0f);
        const MATH_tdst_Vector out = HorizontalUnit(Minus(position, Position(rope)));
        MATH_tdst_Vector across;
        AI_EvalFunc_MATHVecCross_C(&up, &out, &across);
        if (WorldRayHits(hero, position, VectorOps::Scale(across, 3.0f))) {
            MATH_tdst_Vector hit;
            AI_EvalFunc_COLRayHitPointGet_C(hero, &hit);
            const float e = VectorOps::Distance(hit, position);
            // Slows the turn in front of an obstacle: 3 or more away gives full gain, 2 gives 0.5,
            // and 1 or less gives 0.
            const float gain = (std::fmax(1.0f, std::fmin(3.0f, e)) - 1.0f) / 2.0f;
            if (gain < 1.0f) AI_EvalFunc_MDFRopeTurnGainSet_C(bone, gain);
        }
    }
    // Only while he moves away from the vertical; on the way back towards it an obstacle is
    // ignored.
    if ((angle > 0.0f && swingDir == 1) || (angle < 0.0f && swingDir == -1)) {
        const MATH_tdst_Vector probe =
            Plus(Plus(position, HorizontalUnit(Sight(hero)), 0.2f * float(swingDir)), C_Up, 0.2f);
        // The sphere of radius 0.5 is tested 0.2 ahead in the swing's direction and 0.2 up.
        if (!SphereFree(hero, probe, 0.5f)) {
            AI_EvalFunc_MDFRopeSwingPauseSet_C(bone, 1);
            if (angle > 0.0f) AI_EvalFunc_ACTActionSetEx_C(hero, kSwingBack | kRestart, kBumpForward, 80, 15);
            else AI_EvalFunc_ACTActionSetEx_C(hero, kSwingForward | kRestart, kBumpBack, 80, 15);
            // Starts the pause; swingDir keeps its old value until the pause is over, where it is
            // reversed.
            S::mf_RopeSwingChangeTime(self) = now;
            S::mb_RopeSwingPaused(self) = 1;
            return Done;
        }
    }
    if (S::mf_StickRawMagnitude(self) > C_StickDeadZone && !turning && std::fabs(S::mf_StickAngle(self)) > kQuarterPi) {
        SteerSwing(hero, self, bone);
        return Done;
    }
    // Near the ends of the swing the speed is close to 0, and its sign alone must not change the
    // direction or the action.
    if (std::fabs(speed) <= 0.2f) return Done;
    // Has to be worked out before swingDir takes the new direction.
    const bool changed = d != swingDir;
    swingDir = d;
    if (changed) AI_EvalFunc_ACTActionSet_C(hero, swingDir == 1 ? kSwingForward : kSwingBack);
    if (!AI_EvalFunc_ANIPlayerIsMultiChannel_C(hero)) return Done;
    const float value = AI_EvalFunc_MDFRopeSwingValueGet_C(bone);
    AI_EvalFunc_ANIPlayerReset_C(hero);
    // The sign chooses the channel and the size is its weight: 0.3 goes to channel 1 as 0.3, -0.3
    // to channel 2 as 0.3.
    if (value >= 0.0f) SetChannelWeight(hero, 1, value);
    else SetChannelWeight(hero, 2, -value);
    AI_EvalFunc_ANIPlayerFlagSet_C(hero, 1);
    if (changed) AI_EvalFunc_ANIPoseApply_C(hero);
    return Done;
}
