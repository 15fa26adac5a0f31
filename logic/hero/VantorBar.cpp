// The hero on a horizontal bar. The swing is a cycle of actions stepped
// whenever one ends: 152 hanging, 349 and 350 swinging up, 348 the top of
// the swing, 351 and 352 settling back, 354 turning round, 355 a swing the
// stick pushed. A jump off waits for the swing to reach the item it was asked
// at; the hands letting go keep the body's swing speed.
#include "logic/hero/VantorBar.h"

#include <array>
#include <cmath>

#include "GlobalLayout.h"
#include "ai/AItime.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIanimation.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIdynamics.h"
#include "ai/builtins/AIobjmove.h"
#include "logic/hero/VantorPad.h"
#include "logic/hero/VantorShared.h"
#include "logic/hero/VantorSwitching.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/Global.h"
#include "logic/shared/WellKnown.h"

using namespace Vantor;

namespace {

constexpr int Done = AIModel_C_TrackDone;
constexpr int32_t kBarHang = 152, kSwingTop = 348, kSwingUp = 349, kSwingHigh = 350, kSettle = 351,
                  kSettleLow = 352, kSwingLow = 353, kTurnRound = 354, kStickSwing = 355, kJumpForward = 356,
                  kJumpBack = 357, kLetGoFall = 59;
constexpr int32_t kNoRequest = -1, kForward = 1, kBackward = 2, kBodyEntry = 3;
constexpr int32_t kJumpButton = 0, kSwingButton = 3;
constexpr float kPressAge = 0.3f, kStickPushed = 0.25f;
// Bounds of the stick throw-off and of the side and back turns.
constexpr float kThrowAhead = 0.785385f, kThrowSide = 2.356155f, kSideTurn = 0.785398f, kBackTurn = 2.356194f;
// The let-go speed: the body's last displacement over the frame, scaled as
// the swing was tuned at 30 frames a second (1000 x frame time per unit of
// displacement there), so the same at any rate.
constexpr float kLetGoScale = 1000.0f / 900.0f;

enum BarRef { R_BarHangTrack, R_BarGlobal, R_BarCount };
RefCache<R_BarCount, 1> g_barRefs(std::array<AIModel_tdst_Key, R_BarCount>{{{'\'', 0xbb000019},
                                                                           {'(', AIModel_C_Key_Global}}},
                                  {{{R_BarGlobal, GlobalLayout::mf_Stick1Norm}}});

bool SwingAt(int32_t action) { return action == kSwingTop || action == kSettle; }

// The stick deflection of the hero's pad, as the global object keeps it.
float PadStick(AI_tdst_Instance *self) {
    const float *norms = g_barRefs.Var<float>(0);
    const int32_t pad = S::mi_PadIndex(self);
    return norms && pad >= 0 && pad < Global::C_Max_Pads ? norms[pad] : 0.0f;
}

void Leave(OBJ_tdst_GameObject *hero, int32_t action) { Vantor_fn_SetBehaviour(hero, action, 0, 0, C_NoAction, 0, 0, 0); }

// The next action of the cycle when the current one ends; -1 when the action stays.
int32_t NextInCycle(AI_tdst_Instance *self, int32_t action) {
    int32_t &request = S::mb_SwingButton(self);
    if (request) {
        switch (action) {
        case kBarHang: case kSettleLow: case kSwingLow: return kSwingUp;
        case kSwingUp: case kSettle: return kSwingHigh;
        case kSwingHigh: case kSwingTop: case kStickSwing: request = 0; return kSwingTop;
        default: return -1;
        }
    }
    switch (action) {
    case kSwingTop: return kSettle;
    case kSwingUp: return kSwingHigh;
    case kSettle: return kSettleLow;
    case kSettleLow: case kTurnRound: return kBarHang;
    case kSwingHigh: case kStickSwing: request = 0; return kSwingTop;
    default: return -1;
    }
}

} // namespace

int Vantor_trk_SwingBar() {
    OBJ_tdst_GameObject *hero = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self)) return Done;
    g_barRefs.Refresh();
    OBJ_tdst_GameObject *body = AI_EvalFunc_FindEntry_C(hero, kBodyEntry);
    const MATH_tdst_Vector bodyAt = Position(body ? body : hero);
    const int32_t action = AI_EvalFunc_ACTCurrentActionGet_C(hero), item = AI_EvalFunc_ACTItemGet_C(hero);
    const int32_t pad = S::mi_PadIndex(self);
    const float stick = PadStick(self);
    float steer = 0.0f;
    Vantor_fn_fGetSteerAngle(hero, &steer, 0);
    steer = std::fabs(steer);

    int32_t &request = S::mi_HangMoveRequest(self);
    if (request != kNoRequest) {
        if (SwingAt(action) && item == request) {
            const int32_t jump = request == kForward ? kJumpForward : kJumpBack;
            request = kNoRequest;
            Leave(hero, jump);
        } else if (AI_EvalFunc_ACTActionFlagTest_C(hero, 4) && AI_EvalFunc_ACTActionFinished_C(hero)) {
            AI_EvalFunc_ACTActionSet_C(hero, kSwingTop);
        }
        return Done;
    }
    int32_t jumpPressed = 0;
    Vantor_fn_bButtonPressedWithin(hero, &jumpPressed, pad, kJumpButton, kPressAge);
    if (jumpPressed) {
        if (AI_EvalFunc_ACTActionFlagTest_C(hero, 4)) {
            request = kForward;
            return Done;
        }
        if (AI_EvalFunc_ACTActionFlagTest_C(hero, 16)) {
            request = kBackward;
            return Done;
        }
        if (!(AI_EvalFunc_ACTItemFlagsGet_C(hero) & 0x60)) {
            const MATH_tdst_Vector moved = Minus(bodyAt, S::mv_BodyPos(self));
            const float dt = AI_EvalFunc_TIMEGetDt_C();
            const MATH_tdst_Vector speed = dt > 0.0f ? VectorOps::Scale(moved, kLetGoScale / dt) : moved;
            AI_EvalFunc_DYNSpeedSet_C(hero, &speed);
            Leave(hero, kLetGoFall);
            return Done;
        }
    }
    // The stick thrown off at the swing's first item jumps forward, across it at the second backward.
    if (stick > kStickPushed && item != S::mi_LastHangItem(self) && SwingAt(action)) {
        if (item == 1 && steer < kThrowAhead) {
            Leave(hero, kJumpForward);
            return Done;
        }
        if (item == 2 && steer > kThrowAhead && steer < kThrowSide) {
            Leave(hero, kJumpBack);
            return Done;
        }
    }
    S::mi_LastHangItem(self) = item;
    if (AI_EvalFunc_ACTActionFlagTest_C(hero, 32) && stick > kStickPushed) {
        AI_EvalFunc_ACTActionSet_C(hero, kStickSwing);
        return Done;
    }
    int32_t swingButton = 0;
    Vantor_fn_iJoyButtonValue(hero, &swingButton, pad, kSwingButton);
    if (swingButton) S::mb_SwingButton(self) = 1;
    if (AI_EvalFunc_ACTActionFinished_C(hero) || !AI_EvalFunc_ACTActionFlagTest_C(hero, 1)) {
        if (stick > kStickPushed && (action == kBarHang || action == kSwingLow)) {
            if (steer > kSideTurn && steer < kBackTurn) {
                Vantor_fn_SetAnimAndTrack(hero, g_barRefs.Value(R_BarHangTrack), kBarHang, 7, 1073);
                S::i_PoleValue1136(self) = 0;
                S::i_PoleValue1352(self) = 0;
                return Done;
            }
            if (steer > kBackTurn) {
                AI_EvalFunc_ACTActionSet_C(hero, kTurnRound);
                return Done;
            }
        }
        if (AI_EvalFunc_ACTActionFlagTest_C(hero, 32)) return Done;
        const int32_t next = NextInCycle(self, action);
        if (next != -1) AI_EvalFunc_ACTActionSet_C(hero, next);
    }
    S::mv_BodyPos(self) = bodyAt;
    return Done;
}
