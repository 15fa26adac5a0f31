// The soldier cut through: the slicing track splits it into itself and a
// duplicate, each keeping one half of its shapes, with a beam glowing along
// the cut; the halves fall and the bone effect (the type-28 modifier)
// dissolves them; then the soldier is reset. The bone effect also carries the
// dissolving death. Besides: the shape sets and their material, and the
// extra objects a reset removes. Every procedure takes the soldier first and
// runs under its context.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

// The track the behaviour switch puts on track 3 for the cut actions (74, 76).
constexpr uint32_t VellMan_C_SliceTrackKey = 0x320017f5;
constexpr uint32_t VellMan_C_SliceBeamKey = 0x32003524;

// Steps the cut: start (side, duplicate, dissolve, beam), split by side, falling, reset.
int VellMan_SliceTrack();

// The beam along the cut of the side (1, 2 from the side, 3 from above, 5 along the push).
void Enemy_fn_StartSliceBeam(OBJ_tdst_GameObject *soldier, int32_t side);
// Ramps the beam's glow up, holds it and fades it; switched off 0.45 s after it started.
void Enemy_fn_UpdateSliceBeam(OBJ_tdst_GameObject *soldier);
// Prepares the object's dissolve: its wound keys off, its type-28 parameters and bone range with the effect on.
void Enemy_fn_StartBoneDissolve(OBJ_tdst_GameObject *soldier, OBJ_tdst_GameObject *object);
// The object's bone range up to x (not below 0, or signed); cleared back to the base.
void Enemy_fn_SetBoneParams(OBJ_tdst_GameObject *soldier, OBJ_tdst_GameObject *object, float x);
void Enemy_fn_SetBoneParamsSigned(OBJ_tdst_GameObject *soldier, OBJ_tdst_GameObject *object, float x);
void Enemy_fn_ClearBoneParams(OBJ_tdst_GameObject *soldier, OBJ_tdst_GameObject *object);
// The dissolving death's last step on the pelvis; the weapons' glow reset and no life left.
void Enemy_fn_EndDissolve(OBJ_tdst_GameObject *soldier);
// Gives each shape of the shape table, found in the source, the material owner's material.
void Enemy_fn_ShareShapeMaterial(OBJ_tdst_GameObject *soldier, OBJ_tdst_GameObject *source,
                                 OBJ_tdst_GameObject *owner);
// Hides the shapes of the set (0..5) found in the source.
void Enemy_fn_HideShapeSet(OBJ_tdst_GameObject *soldier, int32_t set, OBJ_tdst_GameObject *source);
// Destroys the spawned object, the effect object and the slice duplicate, stopping at one that resists; no life.
void Enemy_fn_DestroyExtraObjects(OBJ_tdst_GameObject *soldier);
// Hides the effect object's shapes, switches its particles off and stops the follow object.
void Enemy_fn_HideEffectObjects(OBJ_tdst_GameObject *soldier);

inline constexpr auto &Enemy_fn_SetupCrumbleEffect = Enemy_fn_StartBoneDissolve;
inline constexpr auto &Enemy_fn_SetCrumbleRange = Enemy_fn_SetBoneParamsSigned;
inline constexpr auto &Enemy_fn_SetCrumbleRangeFrom = Enemy_fn_SetBoneParams;
inline constexpr auto &Enemy_fn_ReleaseCrumbleRange = Enemy_fn_ClearBoneParams;
inline constexpr auto &Enemy_fn_UpdateFlashEffect = Enemy_fn_UpdateSliceBeam;
// The death's clean-up is the reset's: whether the death is immediate changes nothing.
inline void Enemy_fn_DeathCleanup(OBJ_tdst_GameObject *soldier, int32_t) { Enemy_fn_DestroyExtraObjects(soldier); }

void VellManSlice_Register();
