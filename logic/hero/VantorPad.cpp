/*
 * Answers the behaviours' questions about buttons and sticks from latches and press times kept in
 * the hero's instance, and turns the stick by the camera into world directions. Every button query
 * gives 0 while the controls are disabled; the stick functions do not look at that switch. The
 * steer angle compares the camera with the one captured on an earlier call and, when the view
 * jumps, holds the last angle until the stick moves. The reset clears the latches and takes a new
 * camera reference, and the resume function runs the steer angle for what it does to this shared
 * state.
 */
#include "logic/hero/VantorPad.h"

#include <cmath>

#include "GlobalLayout.h"
#include "ai/AItime.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIinput.h"
#include "ai/builtins/AImaths.h"
#include "ai/builtins/AIobjmove.h"
#include "ai/builtins/AIview.h"
#include "logic/hero/VantorShared.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/Global.h"
#include "logic/shared/WellKnown.h"

using namespace Vantor;

namespace {

constexpr float kHoldAfterCapture = 0.5f;
constexpr float kCutTolerance = 0.5f;
constexpr float kStickMoveTolerance = 0.1f;
constexpr float kRatioLimit = 1.0001f;

bool Enabled() { return S::b_ControlsEnabled(Self()) != 0; }

// A latch of 0 means no button, so asking for any kind still needs a latch that is set.
bool KindMatches(int32_t latch, int32_t kind) { return kind == C_AnyButtonKind ? latch != 0 : latch == kind; }

// The camera's side axis (B), up axis (A) and sight; false without a camera.
struct CameraAxes {
    OBJ_tdst_GameObject *object;
    MATH_tdst_Vector side, up, sight;
};
// On false only object has been written; the axes are left unset and must not be read.
bool ReadCamera(CameraAxes &c) {
    c.object = AI_EvalFunc_VIEWObjectGet_C(0);
    if (!c.object) return false;
    AI_EvalFunc_OBJAxisGetB_C(c.object, &c.side);
    AI_EvalFunc_OBJAxisGetA_C(c.object, &c.up);
    AI_EvalFunc_OBJSightGet_C(c.object, &c.sight);
    return true;
}

// The stick in world axes by the camera's orientation, turned about the
// camera's side by its pitch so that a tilted camera still steers on the level.
MATH_tdst_Vector Levelled(const CameraAxes &c, const MATH_tdst_Vector &stick) {
    MATH_tdst_Vector turned, level, side = c.side;
    AI_EvalFunc_MATHVecTransform_C(c.object, &stick, &turned);
    // The angle that brings the camera's up axis onto the world's; with an upright camera it is 0
    // and the stick is only transformed.
    const float pitch = AI_EvalFunc_MATHVecAngle_C(&c.up, &C_Up, &side);
    AI_EvalFunc_MATHVecRotate_C(&turned, &side, pitch, &level);
    return level;
}

void CaptureCamera(const CameraAxes &c) {
    S::v_CamRefAxisB(Self()) = c.side;
    S::v_CamRefSight(Self()) = c.sight;
}

// The hero's sight, horizontal and unit; false when it is vertical.
bool HorizontalSight(OBJ_tdst_GameObject *hero, MATH_tdst_Vector &h) {
    AI_EvalFunc_OBJSightGet_C(hero, &h);
    h.z = 0.0f;
    // Must precede the normalizing, which would have no length to divide by: a sight of (0, 0, 1)
    // leaves 0 here.
    if (std::sqrt(h.x * h.x + h.y * h.y) < 1e-6f) return false;
    AI_EvalFunc_MATHVecHorizNormalize_C(&h);
    return true;
}

void FaceDirection(OBJ_tdst_GameObject *hero, const MATH_tdst_Vector &direction) {
    S::v_BlendStartSight(Self()) = direction;
    S::v_TargetSight(Self()) = direction;
    MATH_tdst_Vector flat{direction.x, direction.y, 0.0f};
    if (flat.x == 0.0f && flat.y == 0.0f) return; // no horizontal facing to take
    AI_EvalFunc_MATHVecHorizNormalize_C(&flat);
    AI_EvalFunc_OBJRotationSet_C(hero, &flat, &C_Up);
}

} // namespace

void Vantor_fn_bJoyButton(OBJ_tdst_GameObject *hero, int32_t *out, int32_t pad, int32_t button) {
    S::Procedure scope(hero);
    *out = Enabled() && AI_EvalFunc_INOButtonPressed_C(pad, button);
}

void Vantor_fn_bJoyButtonReleased(OBJ_tdst_GameObject *hero, int32_t *out, int32_t pad, int32_t button) {
    S::Procedure scope(hero);
    *out = Enabled() && AI_EvalFunc_INOButtonReleased_C(pad, button);
}

// 5 stands for any latched mode: with mode 2 the values 2 and 5 match and 3 does not. Value 0
// matches when nothing is latched.
void Vantor_fn_bTestControlMode(OBJ_tdst_GameObject *hero, int32_t *out, int32_t value) {
    S::Procedure scope(hero);
    const int32_t mode = S::i_LatchedButton2(Self());
    *out = Enabled() && (mode == value || (value == 5 && mode != 0));
}

void Vantor_fn_iJoyButtonValue(OBJ_tdst_GameObject *hero, int32_t *out, int32_t pad, int32_t button) {
    S::Procedure scope(hero);
    *out = Enabled() && AI_EvalFunc_INOButtonDown_C(pad, button) ? 255 : 0;
}

void Vantor_fn_bButtonPressedWithin(OBJ_tdst_GameObject *hero, int32_t *out, int32_t pad, int32_t button, float delay) {
    static RefCache<1, 1> refs({{{'(', AIModel_C_Key_Global}}}, {{{0, GlobalLayout::mf_ButtonPressTime}}});
    S::Procedure scope(hero);
    refs.Refresh();
    *out = 0;
    const float *times = refs.Var<float>(0);
    if (!Enabled() || !times) return;
    // The table is flat, one run of C_Max_Buttons times per pad; unchecked, a button too high
    // would read the next pad's times.
    if (pad < 0 || pad >= Global::C_Max_Pads || button < 0 || button >= Global::C_Max_Buttons) {
        AIModel_Trace("Vantor->fn_bButtonPressedWithin : no such pad or button.");
        return;
    }
    *out = !AI_EvalFunc_TIMEElapsed_C(times[button + Global::C_Max_Buttons * pad], delay);
}

void Vantor_fn_bButtonMatches(OBJ_tdst_GameObject *hero, int32_t *out, float delay, int32_t kind) {
    S::Procedure scope(hero);
    *out = Enabled() && KindMatches(S::i_LastButton(Self()), kind) &&
           !AI_EvalFunc_TIMEElapsed_C(S::af_ButtonPressTimes(Self(), 0), delay);
}

// Presses of one button at 9.8 and 10.0 with a gap of 0.3 and an age of 0.5 count until about
// 10.5. After a reset both latches are 0 and so equal, but asking for any kind still fails because
// the latch must be set.
void Vantor_fn_bDoublePress(OBJ_tdst_GameObject *hero, int32_t *out, float gap, float age, int32_t kind) {
    S::Procedure scope(hero);
    const int32_t last = S::i_LastButton(Self());
    const float lastTime = S::af_ButtonPressTimes(Self(), 0), prevTime = S::af_ButtonPressTimes(Self(), 1);
    *out = Enabled() && last == S::i_PrevButton(Self()) && KindMatches(last, kind) && lastTime - prevTime < gap &&
           !AI_EvalFunc_TIMEElapsed_C(lastTime, age);
}

void Vantor_fn_bHeldButtonIs(OBJ_tdst_GameObject *hero, int32_t *out, int32_t kind) {
    S::Procedure scope(hero);
    *out = Enabled() && KindMatches(S::i_HeldButton(Self()), kind);
}

void Vantor_fn_bLatchedButton2Is(OBJ_tdst_GameObject *hero, int32_t *out, int32_t kind) {
    S::Procedure scope(hero);
    *out = Enabled() && KindMatches(S::i_LatchedButton2(Self()), kind);
}

void Vantor_fn_bHeldButtonWithin(OBJ_tdst_GameObject *hero, int32_t *out, float time, int32_t kind) {
    S::Procedure scope(hero);
    const float pressed = S::f_HeldButtonTime(Self());
    // A time of 0 or less asks for a press at this very clock value, hence the exact comparison of
    // floats.
    const bool recent = time > 0.0f ? !AI_EvalFunc_TIMEElapsed_C(pressed, time) : pressed == AI_EvalFunc_TIMEGet_C();
    *out = Enabled() && KindMatches(S::i_HeldButton(Self()), kind) && recent;
}

void Vantor_fn_bStickForward(OBJ_tdst_GameObject *hero, int32_t *out, float angleLimit, float amountLimit, int32_t which) {
    S::Procedure scope(hero);
    const float amount = which == 0 ? S::f_StickAmount(Self()) : S::f_Stick2Amount(Self());
    const float angle = which == 0 ? S::f_StickAngle(Self()) : S::f_Stick2Angle(Self());
    *out = amount > amountLimit && std::fabs(angle) < angleLimit;
}

void Vantor_fn_GetStickDirection(OBJ_tdst_GameObject *hero, MATH_tdst_Vector *out) {
    S::Procedure scope(hero);
    CameraAxes camera;
    *out = {0.0f, 0.0f, 0.0f};
    if (!ReadCamera(camera)) return;
    AI_EvalFunc_MATHVecTransform_C(camera.object, &S::v_Stick(Self()), out);
    AI_EvalFunc_MATHVecHorizNormalize_C(out);
}

// Both sticks share one stored angle, one hold and one camera reference, so a call for one changes
// what a later call for the other starts from.
void Vantor_fn_fGetSteerAngle(OBJ_tdst_GameObject *hero, float *out, int32_t which) {
    S::Procedure scope(hero);
    AI_tdst_Instance *self = Self();
    const float amount = which == 0 ? S::f_StickAmount(self) : S::f_Stick2Amount(self);
    const MATH_tdst_Vector stick = which == 0 ? S::v_Stick(self) : S::v_Stick2(self);
    CameraAxes camera;
    if (!ReadCamera(camera)) {
        *out = S::f_SteerAngle(self);
        return;
    }
    // A resting stick keeps the reference up to date and drops the hold, so the next push is read
    // by the current camera. The stored angle stays; only the result is 0.
    if (amount < C_StickDeadZone) {
        CaptureCamera(camera);
        S::b_SteerHold(self) = 0;
        *out = 0.0f;
        return;
    }
    // The reference is renewed on every call that works out an angle, so a camera turning slowly
    // stays within the tolerance and only a jump between two calls starts a hold. The stick of
    // that moment is kept for comparison.
    if (AI_EvalFunc_TIMEElapsed_C(S::f_CamRefTime(self), kHoldAfterCapture) && !S::b_SteerHold(self) &&
        (!AI_EvalFunc_MATHVecNear_C(&camera.side, &S::v_CamRefAxisB(self), kCutTolerance) ||
         !AI_EvalFunc_MATHVecNear_C(&camera.sight, &S::v_CamRefSight(self), kCutTolerance))) {
        S::v_SteerHoldStick(self) = stick;
        S::b_SteerHold(self) = 1;
        S::f_SteerScale(self) = 0.0f;
        *out = S::f_SteerAngle(self);
        return;
    }
    // The old angle goes on until the stick leaves the position it had at the jump; otherwise a
    // player who has not moved it would see the hero veer off with the new view.
    if (S::b_SteerHold(self) && AI_EvalFunc_MATHVecNear_C(&stick, &S::v_SteerHoldStick(self), kStickMoveTolerance)) {
        *out = S::f_SteerAngle(self);
        return;
    }
    const MATH_tdst_Vector level = Levelled(camera, stick);
    // Hold and reference change together: with the old reference kept, the same jump would start a
    // new hold on the next call.
    S::b_SteerHold(self) = 0;
    CaptureCamera(camera);
    MATH_tdst_Vector sight;
    if (!HorizontalSight(hero, sight)) {
        AIModel_Trace("Vantor->fn_fGetSteerAngle : vertical sight, the last angle kept.");
        *out = S::f_SteerAngle(self);
        return;
    }
    S::f_SteerAngle(self) = AI_EvalFunc_MATHVecAngle_C(&level, &sight, &C_Up);
    *out = S::f_SteerAngle(self);
}

bool Vantor::ButtonHeld(OBJ_tdst_GameObject *hero, int32_t button) {
    S::Procedure scope(hero);
    int32_t out = 0;
    Vantor_fn_iJoyButtonValue(hero, &out, S::mi_PadIndex(Self()), button);
    return out != 0;
}

bool Vantor::ButtonPressedWithin(OBJ_tdst_GameObject *hero, int32_t button, float seconds) {
    S::Procedure scope(hero);
    int32_t out = 0;
    Vantor_fn_bButtonPressedWithin(hero, &out, S::mi_PadIndex(Self()), button, seconds);
    return out != 0;
}

// No camera and a centred stick both give the zero vector, so a caller cannot tell them apart.
MATH_tdst_Vector Vantor::LevelledStick(OBJ_tdst_GameObject *hero) {
    S::Procedure scope(hero);
    CameraAxes camera;
    if (!ReadCamera(camera)) return {0.0f, 0.0f, 0.0f};
    return Levelled(camera, S::mv_StickRaw(Self()));
}

void Vantor_fn_iGetMovementActionBasedOnJoy(OBJ_tdst_GameObject *hero, int32_t *out, float ratio) {
    S::Procedure scope(hero);
    if (ratio > kRatioLimit) AIModel_Trace("Vantor->fn_iGetMovementActionBasedOnJoy : Ratio > 1");
    *out = 0;
    // The last threshold not above the ratio wins, so they must rise: with 0, 0.3 and 0.8 a ratio
    // of 0.5 gives 1. If none is reached the result is 0.
    for (int32_t k = 0; k < 3; ++k)
        if (S::af_MoveThresholds(Self(), k) <= ratio) *out = k;
}

void Vantor_fn_ResetPadState(OBJ_tdst_GameObject *hero) {
    S::Procedure scope(hero);
    AI_tdst_Instance *self = Self();
    const MATH_tdst_Vector zero{0.0f, 0.0f, 0.0f};
    S::v_Stick(self) = S::v_Stick2(self) = S::v_PadVector1800(self) = S::v_PadVector2472(self) =
        S::v_PadVector1284(self) = zero;
    S::f_StickAmount(self) = S::f_Stick2Amount(self) = S::f_StickAngle(self) = S::f_Stick2Angle(self) = 0.0f;
    S::f_PadValue1372(self) = S::i_PadValue3264(self) = S::i_PadValue3664(self) = S::i_PadValue448(self) = 0.0f;
    S::i_PadValue96(self) = S::i_LatchedButton2(self) = S::i_HeldButton(self) = S::i_LastButton(self) = 0;
    S::i_PadValue1472(self) = S::i_TimePowerValue1912(self) = 0;
    S::af_ButtonPressTimes(self, 0) = S::af_ButtonPressTimes(self, 1) = S::f_HeldButtonTime(self) = 0.0f;
    const float now = AI_EvalFunc_TIMEGet_C();
    S::f_PadResetTime(self) = now;
    S::f_SteerScale(self) = 1.0f;
    CameraAxes camera;
    if (ReadCamera(camera)) CaptureCamera(camera);
    // Starts the half second in which Vantor_fn_fGetSteerAngle takes no camera change for a jump.
    S::f_CamRefTime(self) = now;
}

void Vantor_fn_bHasFreeControl(OBJ_tdst_GameObject *hero, int32_t *out) {
    S::Procedure scope(hero);
    AI_tdst_Instance *self = Self();
    const int32_t action = AI_EvalFunc_ACTCurrentActionGet_C(hero);
    const int32_t mode = S::i_BehaviourMode(self), state = S::i_BehaviourState(self);
    // One hit in any of the three lists is enough to deny control; two actions are fixed, three
    // come from the instance.
    const bool blockedAction = action == 382 || action == 383 || action == S::i_BlockedAction1(self) ||
                               action == S::i_BlockedAction2(self) || action == S::i_BlockedAction3(self);
    const bool blockedMode = mode == 4 || mode == 5 || mode == 18 || mode == 19 || mode == 21;
    const bool blockedState = state == 1033 || state == 1101 || state == 1074;
    *out = Enabled() && !blockedAction && !blockedMode && !blockedState;
}

void Vantor_fn_bFaceAndResume(OBJ_tdst_GameObject *hero, int32_t *out, const MATH_tdst_Vector *direction) {
    S::Procedure scope(hero);
    AI_tdst_Instance *self = Self();
    const int32_t mode = S::i_BehaviourMode(self);
    if (mode == 3 || mode == 10) FaceDirection(hero, *direction);
    float angle = 0.0f;
    // Called after the facing, since it measures from the hero's sight. The angle itself is not
    // used; the call brings the hold, the camera reference and the stored angle up to date.
    Vantor_fn_fGetSteerAngle(hero, &angle, 0);
    if (S::f_StickAmount(self) > C_StickDeadZone) {
        S::b_SteerHold(self) = 0;
        // Set before the product below: a hold leaves the scale at 0, and the turn would come out
        // as 0.
        S::f_SteerScale(self) = 1.0f;
        MATH_tdst_Vector sight, turned, axis = C_Up;
        AI_EvalFunc_OBJSightGet_C(hero, &sight);
        AI_EvalFunc_MATHVecRotate_C(&sight, &axis, -(S::f_Stick2Angle(self) * S::f_SteerScale(self)), &turned);
        FaceDirection(hero, turned);
    }
    *out = 0;
    // Modes other than 3 stop here with 0, mode 10 included, although it was turned above.
    if (mode != 3) return;
    AI_EvalFunc_ACTActionSet_C(hero, 3);
    AI_EvalFunc_ACTActionSet_C(hero, 1);
    S::i_LandingMove(self) = 0;
    S::i_MoveItem(self) = C_NoAction;
    if (S::b_CombatStance(self)) S::f_IdleTime(self) = AI_EvalFunc_TIMEGet_C();
    S::i_IdleStep(self) = S::i_IdleRepeat(self) = S::b_IdleLowHealthChecked(self) = 0;
    *out = 1;
}
