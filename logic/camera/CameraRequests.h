// What other models ask of the main camera without knowing its tracks: a
// shake, a special view, the end of a slow motion, a combat re-evaluation,
// the combat inserts' frequency, the end of the recentre view, the hero's
// reference point. Each request only writes camera words (or calls a camera
// procedure); the camera's tracks act on them later. Also the three small
// procedures of the scripted-path model that other models call.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

// Only while the camera manager is in state 1; a running shake is replaced only when forced.
void Camera_fn_StartShake(OBJ_tdst_GameObject *camera, float duration, float rollAmplitude, float sightAmplitude,
                          int32_t bForce, float fadeIn, float fadeOut);
void Camera_fn_RequestReevaluation(OBJ_tdst_GameObject *camera);
// 0: slow-motion request A, 1: request B; other values nothing.
void Camera_fn_SetHeroRequest(OBJ_tdst_GameObject *camera, int32_t which);
// Stores the level (GlobalState) and, for levels 0..3, the two insert factors
// (a missing camera keeps only the level).
void Camera_fn_SetInsertFrequency(OBJ_tdst_GameObject *camera, int32_t level);
void Camera_fn_bCanStartSpecialView(OBJ_tdst_GameObject *camera, int32_t *out);
// Only kind 10 is taken.
void Camera_fn_RequestSpecialView(OBJ_tdst_GameObject *camera, int32_t kind);
void Camera_fn_RequestSpecialView10(OBJ_tdst_GameObject *camera);
// Kind 8, when the hero accepts it; takes the hero's controls.
void Camera_fn_RequestSpecialView8(OBJ_tdst_GameObject *camera);
void Camera_fn_StopSlowMotion(OBJ_tdst_GameObject *camera);
void Camera_fn_bIsSlowMotionRunning(OBJ_tdst_GameObject *camera, int32_t *out);
// 1 in the recentre view while the companion's head projects well inside view 0.
void Camera_fn_IsCompanionOnScreen(OBJ_tdst_GameObject *camera, int32_t *out);
// Ends the recentre view (ViewMode 1 only) through the behaviour-mode track.
void Camera_fn_EndRecentreView(OBJ_tdst_GameObject *camera);
// The companion's name for it: she ends the view when she closes a conversation with the hero.
inline constexpr auto &Camera_fn_CompanionChatDone = Camera_fn_EndRecentreView;
// A change starts a 0.1 smoothing transition; without a camera block nothing happens.
void Camera_fn_SetUseHeroReference(OBJ_tdst_GameObject *camera, int32_t value);
// The hero's name for the same request.
inline void Camera_fn_SetHintActive(OBJ_tdst_GameObject *camera, int32_t value) {
    Camera_fn_SetUseHeroReference(camera, value);
}
