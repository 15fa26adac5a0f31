// The items of an interpolation key: slots of its payload, its rotation in
// any stored form, and its time curve.
#pragma once

#include <cstdint>

#include "engine/events/EVEstruct.h"

struct MATH_tdst_Matrix;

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

// The key's rotation (its second one when asked) into destination: a matrix
// key's matrix whole, a quaternion key's as a rotation; mirrored when the
// event says so. The play context's rotation sink receives what is computed
// from a quaternion.
void EVE_SetRotationFromKey(MATH_tdst_Matrix *destination, const EVE_tdst_Event *key, int second);
// The rotation at time t of key k0 towards k1 (or towards k0's own end
// rotation) by shorter-arc interpolation; held keys and keys at their end set
// the key's rotation. Nothing for a key without rotation.
void EVE_InterpolateKeyRotation(OBJ_tdst_GameObject *target, MATH_tdst_Matrix *destination, const EVE_tdst_Event *k0,
                                const EVE_tdst_Event *k1, float t);
// Plays the play context's current event as a key of the track object or of
// the track's gizmo of its skeleton: translation along its curve towards the
// next key, rotation by shorter-arc interpolation, relative to the extra
// matrix where it applies; gizmo keys choose the gizmo's father and, with a
// translation, place the bone above it by the two-bone reach.
void EVE_PlayInterpolationKey(EVE_tdst_Event *event);
// Recorder tracks: one zeroed block of ring size records with these key flags
// (head, 12 bytes a translation vector, 68 for a matrix, 16 for a quaternion),
// slot i's event of the kind pointing at record i. Replaces an earlier block.
void EVE_PreallocKeyEvents(EVE_tdst_Track *track, const EVE_tdst_TrackRun *run, uint16_t kind, uint16_t keyFlags);
