/*
 * Turns calls from other models into words on the camera's instance, which its tracks read later.
 * A Procedure scope has to be open before Self() is used, since it makes Self() the object named
 * by the call; the null and layout checks therefore stand before the scope. Functions that need
 * the manager, the hero, the global state or a track function refresh the shared reference table
 * first. The special views share one gate, Camera_fn_bCanStartSpecialView, so a second view is not
 * raised over a running one. The ScriptedPath functions at the end work the same way on the path's
 * own block.
 */
#include "logic/camera/CameraRequests.h"

#include <cmath>

#include "CameraLayout.h"
#include "GlobalStateLayout.h"
#include "ScriptedPathLayout.h"
#include "ai/AIinterp.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AIview.h"
#include "logic/camera/CAM_Manager.h"
#include "logic/camera/Camera.h"
#include "logic/camera/CameraShared.h"
#include "logic/camera/CameraStateTrack.h"
#include "logic/camera/ScriptedPath.h"
#include "logic/hero/Vantor.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/WellKnown.h"

namespace {

using S = SlotsCamera;

// These are row numbers into the table below, so both must keep the same order. The first three
// rows are read with Object and the last two with Function.
enum { kRequestsManager, kRequestsGlobalState, kRequestsHero, kPathTrack, kRequestsBehaviourTrack, kRequestsKeys };
RefCache<kRequestsKeys> g_requestsRefs({{{'(', CAM_Manager_C_ObjectKey},
                         {'(', AIModel_C_Key_GlobalState},
                         {'(', AIModel_C_Key_Hero},
                         {'\'', Camera_C_ScriptedPathTrackKey},
                         {'\'', Camera_C_BehaviourModeTrackKey}}});

constexpr int32_t kViewRecentre = 1;
// A projected x at or above this value is treated as having no place on the screen.
constexpr float kUnprojectable = 2147399936.0f;

struct InsertFactors {
    float a, b;
};
// Indexed by the insert level: level 1 gives 0.175 and 0.25. The bounds check in
// Camera_fn_SetInsertFrequency follows the table's size, so a new row is accepted without further
// change.
constexpr InsertFactors kInsertFactors[] = {{0.0f, 0.0f}, {0.175f, 0.25f}, {0.5f, 0.5f}, {0.85f, 0.85f}};

// Does not look at whether a view is already active, so callers ask Camera_fn_bCanStartSpecialView
// first. It also relies on the caller's open camera scope.
void RaiseSpecialView(int32_t kind) {
    S::SpecialViewActive(Self()) = 1;
    S::SpecialViewKind(Self()) = kind;
}

} // namespace

void Camera_fn_StartShake(OBJ_tdst_GameObject *camera, float duration, float rollAmplitude, float sightAmplitude,
                          int32_t bForce, float fadeIn, float fadeOut) {
    S::Procedure scope(camera);
    g_requestsRefs.Refresh();
    AI_tdst_Instance *self = Self();
    int32_t state = 0;
    if (OBJ_tdst_GameObject *manager = g_requestsRefs.Object(kRequestsManager)) CAM_Manager_fn_GetState(manager, &state);
    // Without a manager the state stays 0 and the shake is refused. bForce overrides only a
    // running shake, not the state condition.
    if (state != 1 || (S::ShakeActive(self) && !bForce)) return;
    S::ShakeActive(self) = 1;
    S::ShakeDuration(self) = duration;
    S::ShakeRollAmplitude(self) = rollAmplitude;
    S::ShakeSightAmplitude(self) = sightAmplitude;
    S::ShakeFadeIn(self) = fadeIn;
    S::ShakeFadeOut(self) = fadeOut;
    // Starting from zero makes a shake that replaces another go through its own fade-in instead of
    // carrying on at the old elapsed time.
    S::ShakeElapsed(self) = 0.0f;
    S::ShakeSightCurrent(self) = 0.0f;
    S::ShakeRollCurrent(self) = 0.0f;
}

void Camera_fn_RequestReevaluation(OBJ_tdst_GameObject *camera) {
    S::Procedure scope(camera);
    S::CombatReevaluate(Self()) = 1;
}

void Camera_fn_SetHeroRequest(OBJ_tdst_GameObject *camera, int32_t which) {
    // As every hero request: a level without the camera model has nothing to tell.
    if (!camera || !S::Fits(AI_InstanceOf(camera))) return;
    S::Procedure scope(camera);
    // The requests are only ever raised here, and neither call clears the other's word.
    if (which == 0) S::SlowMotionRequestA(Self()) = 1;
    if (which == 1) S::SlowMotionRequestB(Self()) = 1;
}

void Camera_fn_SetInsertFrequency(OBJ_tdst_GameObject *camera, int32_t level) {
    g_requestsRefs.Refresh();
    // Done before the camera is checked, and with no range test: level 7 is stored here, while the
    // camera keeps its former factors.
    if (AI_tdst_Instance *state = AI_InstanceOf(g_requestsRefs.Object(kRequestsGlobalState)))
        SlotsGlobalState::mi_InsertFrequency(state) = level;
    // A map without the camera (the title map's) keeps the level for the next one.
    if (!camera || level < 0 || level >= int32_t(std::size(kInsertFactors))) return;
    S::Procedure scope(camera);
    S::InsertFactorA(Self()) = kInsertFactors[level].a;
    S::InsertFactorB(Self()) = kInsertFactors[level].b;
}

void Camera_fn_bCanStartSpecialView(OBJ_tdst_GameObject *camera, int32_t *out) {
    S::Procedure scope(camera);
    g_requestsRefs.Refresh();
    // The null test matters: if the path function did not resolve and track 2 were empty, two null
    // pointers would compare equal and the view would be refused.
    AI_tdst_Function *path = g_requestsRefs.Function(kPathTrack);
    *out = S::SpecialViewActive(Self()) == 0 && !(path && Self()->apst_TrackFunction[2] == path);
}

void Camera_fn_RequestSpecialView(OBJ_tdst_GameObject *camera, int32_t kind) {
    S::Procedure scope(camera);
    if (kind != 10) return;
    int32_t can = 0;
    Camera_fn_bCanStartSpecialView(camera, &can);
    if (can) RaiseSpecialView(10);
}

void Camera_fn_RequestSpecialView10(OBJ_tdst_GameObject *camera) { Camera_fn_RequestSpecialView(camera, 10); }

// The checks run before anything is changed, so a refusal leaves both camera and hero as they
// were. Without a hero, accepts stays 0, which also guarantees a valid hero for the call that
// disables the controls.
void Camera_fn_RequestSpecialView8(OBJ_tdst_GameObject *camera) {
    S::Procedure scope(camera);
    g_requestsRefs.Refresh();
    OBJ_tdst_GameObject *hero = g_requestsRefs.Object(kRequestsHero);
    int32_t accepts = 0, can = 0;
    if (hero) Vantor_fn_CanTakeSpecialView(hero, &accepts);
    if (!accepts) return;
    Camera_fn_bCanStartSpecialView(camera, &can);
    if (!can) return;
    RaiseSpecialView(8);
    Vantor_fn_EnableControls(hero, 0);
}

void Camera_fn_StopSlowMotion(OBJ_tdst_GameObject *camera) {
    S::Procedure scope(camera);
    S::SlowMotionStopped(Self()) = 1;
    // Clears the remaining duration along with setting the stop word, then puts the time scale
    // back to 1.0 at once.
    S::SlowMotionDuration(Self()) = 0.0f;
    fn_SetCameraTimeScale(camera, 1.0f, 0);
}

// Reads only the stop word, so it answers 1 whenever SlowMotionStopped is 0, whatever the duration
// or scale.
void Camera_fn_bIsSlowMotionRunning(OBJ_tdst_GameObject *camera, int32_t *out) {
    S::Procedure scope(camera);
    *out = S::SlowMotionStopped(Self()) == 0;
}

void Camera_fn_IsCompanionOnScreen(OBJ_tdst_GameObject *camera, int32_t *out) {
    S::Procedure scope(camera);
    *out = 0;
    OBJ_tdst_GameObject *companion = AI_EvalFunc_AIGlobalGet_C(1);
    if (!companion || S::ViewMode(Self()) != kViewRecentre) return;
    MATH_tdst_Vector head = CameraModel_Position(companion), screen{0.0f, 0.0f, 0.0f};
    // Aims at a point 1.5 above the companion's position, since the projection should follow the
    // head and not the feet.
    head.z += 1.5f;
    AI_EvalFunc_VIEWPosToScreen_C(0, &head, &screen);
    // Has to come before the window test below, which accepts only the middle half of the screen
    // on both axes: (0.5, 0.6) passes, (0.5, 0.8) does not.
    if (screen.x >= kUnprojectable) return;
    *out = screen.x > 0.25f && screen.x < 0.75f && screen.y > 0.25f && screen.y < 0.75f;
}

void Camera_fn_EndRecentreView(OBJ_tdst_GameObject *camera) {
    S::Procedure scope(camera);
    g_requestsRefs.Refresh();
    AI_tdst_Instance *self = Self();
    // Makes a repeated call harmless: the first one sets ViewMode to 0, so a second sends no
    // message and does not restart the track.
    if (S::ViewMode(self) != kViewRecentre) return;
    CameraModel_SendRecentreEnded();
    if (OBJ_tdst_GameObject *hero = g_requestsRefs.Object(kRequestsHero)) {
        int32_t turned = 0;
        // Hands the hero the camera's present Sight, before the followed actor is updated and the
        // behaviour track takes over.
        Vantor_fn_AlignToCameraSight(hero, &turned, &S::Sight(self));
    }
    fn_UpdateFollowedActor(camera, 1);
    S::ViewMode(self) = 0;
    // Mode and its change word are written before track 2 is set, so the behaviour track finds the
    // new mode when it starts.
    S::Mode(self) = 3;
    S::ModeChanged(self) = 1;
    CameraModel_SetTrack(2, g_requestsRefs.Function(kRequestsBehaviourTrack));
}

void Camera_fn_SetUseHeroReference(OBJ_tdst_GameObject *camera, int32_t value) {
    // The hero asks whatever the camera key names: a level without the camera model has nothing to tell.
    if (!camera || !S::Fits(AI_InstanceOf(camera))) return;
    S::Procedure scope(camera);
    // Repeating the current value must not start another transition, so callers may send it each
    // frame.
    if (S::UseHeroReference(Self()) == value) return;
    S::UseHeroReference(Self()) = value;
    fn_StoreInitialPosition(camera, 0.1f);
}

void ScriptedPath_fn_Disable(OBJ_tdst_GameObject *path) {
    SlotsScriptedPath::Procedure scope(path);
    SlotsScriptedPath::mi_Disabled(Self()) = 1;
}

// Puts the watcher in the first of two slots whose reference no longer resolves, so the slot of a
// vanished object is reused. With both taken, out stays 0 and nothing is stored. Duplicates are
// not looked for: the same watcher added twice fills both slots.
void ScriptedPath_fn_AddWatcher(OBJ_tdst_GameObject *path, int32_t *out, uint32_t watcher) {
    SlotsScriptedPath::Procedure scope(path);
    *out = 0;
    for (int32_t i = 0; i < 2; ++i) {
        uint32_t &slot = SlotsScriptedPath::ao_Watchers(Self(), i);
        if (AIModel_ResolveRef(slot)) continue;
        slot = watcher;
        *out = 1;
        return;
    }
}

// Needs all three: not disabled, not finished, and armed. ScriptedPath_fn_Disable therefore turns
// the answer to 0 at once, without touching the other two words.
void ScriptedPath_fn_IsRunning(OBJ_tdst_GameObject *path, int32_t *out) {
    SlotsScriptedPath::Procedure scope(path);
    AI_tdst_Instance *self = Self();
    *out = SlotsScriptedPath::mi_Disabled(self) == 0 && SlotsScriptedPath::mi_Finished(self) != 1 &&
           SlotsScriptedPath::mi_Armed(self) != 0;
}

void ScriptedPath_fn_IsPlaying(OBJ_tdst_GameObject *path, int32_t *out) {
    SlotsScriptedPath::Procedure scope(path);
    *out = SlotsScriptedPath::mi_Playing(Self());
}
