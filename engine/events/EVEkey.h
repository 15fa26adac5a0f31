// The items of an interpolation key: slots of its payload, its rotation in
// any stored form, and its time curve.
#pragma once

#include <cstdint>

#include "engine/events/EVEstruct.h"

// Key flags of the event's key (0xFFFF when it has none).
uint16_t EVE_KeyFlags(const EVE_tdst_Event *event);
// Addresses of the key's items, null when the key lacks them. A packed key
// lies in the key buffer of the play context's current track.
float *EVE_KeyTranslationSlot(const EVE_tdst_Event *event);
void *EVE_KeyMatrixSlot(const EVE_tdst_Event *event);
void *EVE_KeyQuaternionSlot(const EVE_tdst_Event *event);
void *EVE_KeySecondRotationSlot(const EVE_tdst_Event *event);
uint32_t *EVE_KeyTimeCurveSlot(const EVE_tdst_Event *event);
// The key's quaternion (x, y, z, w) decoded from its stored form.
void EVE_GetKeyQuaternion(float out[4], const EVE_tdst_Event *event);
// Four floats into the quaternion slot of a key that stores floats.
void EVE_SetKeyQuaternion(const EVE_tdst_Event *event, const float q[4]);
// The time warped by the key's curve (a curve of no steps leaves it as it is).
float EVE_EvalTimeCurve(const EVE_tdst_Event *event, float time);

// Plays the play context's current event as a key of the track object
// (tracks of gizmos need a skeleton and play nothing yet): translation along
// its curve towards the next key, rotation by shorter-arc interpolation.
void EVE_PlayInterpolationKey(EVE_tdst_Event *event);
// Recorder tracks: one zeroed block of ring size records with these key flags
// (head, 12 bytes a translation vector, 68 for a matrix, 16 for a quaternion),
// slot i's event of the kind pointing at record i. Replaces an earlier block.
void EVE_PreallocKeyEvents(EVE_tdst_Track *track, const EVE_tdst_TrackRun *run, uint16_t kind, uint16_t keyFlags);
