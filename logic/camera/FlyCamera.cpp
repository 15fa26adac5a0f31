/*
 * Flies an object from the pad as the camera of a view. FlyCamera_Init sets the view's field of
 * view, makes the object its camera and hands the running track over to FlyCamera_Track, which
 * turns the sticks and buttons into rotations and moves scaled by the frame time. Both work on the
 * current object's instance and do nothing when its block does not fit the layout.
 * FlyCamera_RegisterTracks has to run for their keys to reach these functions.
 */
#include "logic/camera/FlyCamera.h"

#include <cmath>
#include <iterator>

#include "FlyCameraLayout.h"
#include "ai/AIcompiled.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIinput.h"
#include "ai/builtins/AIobjmove.h"
#include "ai/builtins/AIview.h"
#include "logic/shared/AIModel.h"

namespace {

using S = SlotsFlyCamera;
using V = MATH_tdst_Vector;

RefCache<1> g_flyRefs(std::array<AIModel_tdst_Key, 1>{{{'\'', FlyCamera_C_TrackKey}}});

// A negated stick axis, 0 inside the dead band.
float Axis(float v) { return std::fabs(v) < 0.3f ? 0.0f : -v; }

const AI_tdst_CompiledRow kFlyRows[] = {
    {FlyCamera_C_InitKey, FlyCamera_Init},
    {FlyCamera_C_TrackKey, FlyCamera_Track},
};
AI_tdst_CompiledList g_flyList{kFlyRows, int32_t(std::size(kFlyRows)), nullptr, SlotsFlyCamera::Info().ul_Words};

} // namespace

int FlyCamera_Init() {
    OBJ_tdst_GameObject *object = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self)) return AIModel_C_TrackDone;
    g_flyRefs.Refresh();
    AI_EvalFunc_VIEWFovSet_C(S::mi_View(self), S::mf_Fov(self));
    AI_EvalFunc_VIEWObjectSet_C(object, S::mi_View(self));
    // When the key gives no function, the current track stays as it is.
    if (AI_tdst_Function *track = g_flyRefs.Function(0)) AI_EvalFunc_AITrackChange_C(AI_gi_CurrentTrackIndex, track);
    return AIModel_C_TrackDone;
}

int FlyCamera_Track() {
    OBJ_tdst_GameObject *object = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self)) return AIModel_C_TrackDone;
    const int32_t pad = S::mi_Pad(self);
    const float dt = AI_EvalFunc_TIMEGetDt_C(), v = S::mf_MoveSpeed(self), w = S::mf_TurnSpeed(self);
    V first{}, second{};
    AI_EvalFunc_INOStick1Get_C(pad, &first);
    AI_EvalFunc_INOStick2Get_C(pad, &second);
    const float a = Axis(first.x), b = Axis(first.y), c = Axis(second.x), d = Axis(second.y);
    const bool modifier = AI_EvalFunc_INOButtonDown_C(pad, 7) != 0;
    const float m = AI_EvalFunc_INOButtonDown_C(pad, 6) && !modifier ? 4.0f : 1.0f;
    // For a stick at 0.5, a speed of 2, a frame of 0.02 and m at 4, a is -0.5 and the turn is
    // -0.08.
    if (const float turn = dt * w * a * m; turn != 0.0f) AI_EvalFunc_OBJRotateAroundZ_C(object, turn);
    if (const float pitch = -dt * w * b * m; pitch != 0.0f) AI_EvalFunc_OBJRotateLocalX_C(object, pitch);
    float roll = 0.0f;
    if (!modifier) {
        // With both buttons held, 5 wins; button 7 switches roll and lift off altogether.
        if (AI_EvalFunc_INOButtonDown_C(pad, 5)) roll = -dt * w;
        else if (AI_EvalFunc_INOButtonDown_C(pad, 4)) roll = dt * w;
    }
    if (roll != 0.0f) AI_EvalFunc_OBJRotateLocalY_C(object, roll * m);
    // The two axes are not normalised together, so a full diagonal moves faster than one axis
    // alone.
    V move{dt * v * c * m, dt * v * d * m, 0.0f};
    if (move.x != 0.0f || move.y != 0.0f) AI_EvalFunc_OBJTranslateLocal_C(object, &move);
    float lift = 0.0f;
    if (!modifier) {
        if (AI_EvalFunc_INOButtonDown_C(pad, 12)) lift = dt * v;
        else if (AI_EvalFunc_INOButtonDown_C(pad, 14)) lift = -dt * v;
    }
    if (lift != 0.0f) {
        // The lift does not use the local move, so a tilted camera still rises along z.
        V up{0.0f, 0.0f, lift * m};
        AI_EvalFunc_OBJTranslate_C(object, &up);
    }
    return AIModel_C_TrackDone;
}

void FlyCamera_RegisterTracks() { AI_RegisterCompiledList(&g_flyList); }
