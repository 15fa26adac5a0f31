// The camera's message track and small tracks (CameraMessages.cpp): their
// keys, the tracks and the slow-motion start the messages use.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

constexpr uint32_t Camera_C_ActivateKey = 0x3200043d;
constexpr uint32_t Camera_C_DeactivateKey = 0x5500003c;
constexpr uint32_t Camera_C_ClearTracksKey = 0xb60024df;
constexpr uint32_t Camera_C_DebugTrackKey = 0xb60024dd;
constexpr uint32_t Camera_C_DebugFrustumTrackKey = 0x33004aa4;

// Starts a slow motion of the factor only when the last one has stopped.
void Camera_fn_StartSlowMotion(OBJ_tdst_GameObject *camera, float factor, int32_t flag);

// Makes the camera view 0's camera and the sound listener; its stop function undoes the listener.
int Camera_Activate();
int Camera_Deactivate();
int Camera_ClearTracks();
int Camera_HoldTrack();
int Camera_DebugTrack();
int Camera_DebugFrustumTrack();
