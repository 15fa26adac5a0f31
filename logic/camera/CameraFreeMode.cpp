// Camera_PadFreeModeTrack: the pad PlayerIndex flies the camera freely with
// both sticks and four buttons, detached from the zones. Rates per frame:
// R = SpeedFactor x OrbitSpeed turns, T = SpeedFactor x TranslationFactor
// moves; a stick axis counts from 0.3 and gives sign(v) x (|v| - 0.3), the
// same response on both sides of the dead zone.
#include <array>
#include <cmath>

#include "CAM_ManagerLayout.h"
#include "CameraLayout.h"
#include "ai/AIinterp.h"
#include "ai/builtins/AIinput.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AIobjmove.h"
#include "logic/camera/CAM_Manager.h"
#include "logic/camera/Camera.h"
#include "logic/camera/CameraShared.h"
#include "logic/shared/AIModel.h"

namespace {

using S = SlotsCamera;

RefCache<1> g_freeModeRefs(std::array<AIModel_tdst_Key, 1>{{{'(', CAM_Manager_C_ObjectKey}}});

float Rate(float v, float factor) {
    if (!CameraModel_Deflected(v)) return 0.0f;
    return factor * (v < 0.0f ? v + 0.3f : v - 0.3f);
}

} // namespace

int Camera_PadFreeModeTrack() {
    OBJ_tdst_GameObject *camera = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = AI_gpst_CurrentInstance;
    if (!S::Fits(self)) return AIModel_C_TrackDone;
    g_freeModeRefs.Refresh();
    AI_tdst_Instance *manager = AI_InstanceOf(g_freeModeRefs.Object(0));
    // On a scripted path the track leaves the camera alone; with no manager it flies on as normal.
    if (manager && SlotsCAM_Manager::State(manager) == 4) {
        if (S::FreeModeTrace(self)) AIModel_Trace("Camera_PadFreeModeTrack : the manager runs a scripted path");
        return AIModel_C_TrackDone;
    }
    const int32_t pad = S::PlayerIndex(self);
    // Button 1 sets the camera at (6, 3, 4.5) from the followed actor, about 8.1 away, looking at
    // him. The offset ignores his facing, and the frame ends here, so the sticks are not read.
    if (AI_EvalFunc_INOButtonPressed_C(pad, 1)) {
        OBJ_tdst_GameObject *actor = AIModel_ResolveRef(S::FollowedActor(self));
        const MATH_tdst_Vector at = CameraModel_Position(actor);
        const MATH_tdst_Vector position{at.x + 6.0f, at.y + 3.0f, at.z + 4.5f};
        AI_EvalFunc_OBJPosSet_C(camera, &position);
        const MATH_tdst_Vector sight = CameraModel_Unit({at.x - position.x, at.y - position.y, at.z - position.z});
        const MATH_tdst_Vector up{0.0f, 0.0f, 1.0f};
        AI_EvalFunc_OBJRotationSet_C(camera, &sight, &up);
        return AIModel_C_TrackDone;
    }
    const float r = S::SpeedFactor(self) * S::OrbitSpeed(self);
    const float t = S::SpeedFactor(self) * S::TranslationFactor(self);
    const MATH_tdst_Vector s1 = CameraModel_Stick(0, pad), s2 = CameraModel_Stick(1, pad);
    const float yaw = Rate(s1.x, r), pitch = -Rate(s1.y, r);
    MATH_tdst_Vector move{Rate(s2.x, t), Rate(s2.y, t), 0.0f};
    float vertical = 0.0f, roll = 0.0f;
    // Holding button 7 mutes climb and roll. Otherwise 12 wins over 14, and 5 over 4, when both
    // are down.
    if (!AI_EvalFunc_INOButtonDown_C(pad, 7)) {
        vertical = AI_EvalFunc_INOButtonDown_C(pad, 12) ? t : AI_EvalFunc_INOButtonDown_C(pad, 14) ? -t : 0.0f;
        roll = AI_EvalFunc_INOButtonDown_C(pad, 5) ? -r : AI_EvalFunc_INOButtonDown_C(pad, 4) ? r : 0.0f;
    }
    // The local move comes before the turns, so it runs along the axes the camera had at the start
    // of the frame; turned first, the same stick would push it a different way.
    if (move.x != 0.0f || move.y != 0.0f) AI_EvalFunc_OBJTranslateLocal_C(camera, &move);
    if (yaw != 0.0f) AI_EvalFunc_OBJRotateAroundZ_C(camera, yaw);
    if (pitch != 0.0f) AI_EvalFunc_OBJRotateLocalX_C(camera, pitch);
    if (roll != 0.0f) AI_EvalFunc_OBJRotateLocalY_C(camera, roll);
    if (vertical != 0.0f) {
        MATH_tdst_Vector up{0.0f, 0.0f, vertical};
        AI_EvalFunc_OBJTranslate_C(camera, &up);
    }
    // Comes last, so that it follows all of this frame's moves and turns.
    fn_UpdateCameraState(camera, 2);
    return AIModel_C_TrackDone;
}
