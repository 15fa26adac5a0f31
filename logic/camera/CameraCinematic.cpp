// The camera's cinematic mode. The function it installs is the level's own
// script under a fixed key; the camera only needs something on track 2 that
// leaves it alone while the path, its father, carries it.
#include "logic/camera/CameraCinematic.h"

#include "CameraLayout.h"
#include "ai/AIinterp.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIworld_builtins.h"
#include "logic/camera/CameraShared.h"
#include "logic/camera/CameraStateTrack.h"
#include "logic/shared/AIModel.h"

namespace {

RefCache<1> g_cinematicRefs(std::array<AIModel_tdst_Key, 1>{{{'\'', Camera_C_CinematicTrackKey}}});

bool g_cinematicMissingLogged = false;

} // namespace

void Camera_fn_EnterCinematicMode(OBJ_tdst_GameObject *camera) {
    SlotsCamera::Procedure scope(camera);
    g_cinematicRefs.Refresh();
    fn_UpdateFollowedActor(camera, 1);
    SlotsCamera::ViewMode(Self()) = 0;
    AI_tdst_Function *function = g_cinematicRefs.Function(0);
    if (!function && !g_cinematicMissingLogged) {
        g_cinematicMissingLogged = true;
        AIModel_Trace("Camera : fn_EnterCinematicMode, no cinematic camera function in the data; track 2 cleared");
    }
    CameraModel_SetTrack(2, function);
}

void Camera_fn_SetEngineParam(OBJ_tdst_GameObject *camera, float value) {
    SlotsCamera::Procedure scope(camera);
    if (AI_EvalFunc_CAMCurrentParamGet_C() != value) AI_EvalFunc_CAMCurrentParamSet_C(value);
}
