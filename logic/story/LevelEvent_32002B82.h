// The beam and mirror puzzle (LevelEvent_32002B82: init 0x32002b82, message
// 0x32002b88, start 0x32002b83, stop 0x32002b84, puzzle 0x32002b89 on track
// 2, beam refresh 0x32016862, save 0x32040aa0). Every lit element casts a
// beam (a world effect of the release's kind) from its start point along its
// direction reflected about the beam that lit it; a beam meeting another
// element from the front on a reflecting surface (flag 0x100000) lights that
// element, a beam meeting one of the four receivers lights the receiver: on
// that transition it sends its eight messages, notifies the object
// registry's listeners and fades its layers in; a receiver that darkens
// after a hit and has not been hit for 0.25 s sends id 111 to its targets
// and fades out. The source element is lit from the init and never darkened
// by the puzzle. Message id 110 starts the puzzle, 111 while it runs marks
// the second message, id 7 with 1 saves. The save packs 24 flags into the
// record's integer; the restore refuses an integer with other bits set.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;
struct MATH_tdst_Vector;

constexpr uint32_t LevelEvent_32002B82_C_InitKey = 0x32002b82;
constexpr uint32_t LevelEvent_32002B82_C_MessageKey = 0x32002b88;
constexpr uint32_t LevelEvent_32002B82_C_StartKey = 0x32002b83;
constexpr uint32_t LevelEvent_32002B82_C_StopKey = 0x32002b84;
constexpr uint32_t LevelEvent_32002B82_C_PuzzleKey = 0x32002b89;
constexpr uint32_t LevelEvent_32002B82_C_RefreshKey = 0x32016862;
constexpr uint32_t LevelEvent_32002B82_C_SaveKey = 0x32040aa0;

int LevelEvent_32002B82_InitTrack();
int LevelEvent_32002B82_MessageTrack();
int LevelEvent_32002B82_StartTrack();
int LevelEvent_32002B82_StopTrack();
int LevelEvent_32002B82_PuzzleTrack();
int LevelEvent_32002B82_RefreshTrack();
int LevelEvent_32002B82_SaveTrack();

// Element i's beam made when it has none, from the element's start point;
// with cast a ray of 100 (the hero's zone flag 32 set for it, no ray
// without a hero) ends it 0.25 past the hit, or 100 along when nothing is
// hit, and *hit gets the object hit (0: none); without cast the beam has
// no length and *hit is 0. The element's sound zones (type-15 modifiers)
// play while it casts.
void LevelEvent_32002B82_fn_UpdateBeam(OBJ_tdst_GameObject *object, uint32_t *hit, int32_t i, int32_t cast);
// 1 when element k's direction points against element i's reflected beam.
void LevelEvent_32002B82_fni_FacesBeam(OBJ_tdst_GameObject *object, int32_t *out, int32_t i, int32_t k);
// Texture layer 0 of the sub-material of the target's material on (value not 0) or off; only a target with a visual.
void LevelEvent_32002B82_fn_SetLayerActive(OBJ_tdst_GameObject *object, OBJ_tdst_GameObject *target, int32_t sub,
                                           int32_t value);
// The index of the object word among the elements, -1 when none; written to *out and returned.
int32_t LevelEvent_32002B82_fni_FindElement(OBJ_tdst_GameObject *object, int32_t *out, uint32_t element);
// Receiver i's event number (not -1) goes to the registry's listeners as a trigger (id 2, 352).
void LevelEvent_32002B82_fn_NotifyElementEvent(OBJ_tdst_GameObject *object, int32_t i);
// Receiver i fades in (on) or out from its next fade step.
void LevelEvent_32002B82_fn_SetFadeState(OBJ_tdst_GameObject *object, int32_t i, int32_t on);
// One fade step of receiver i: its layers reach 115 in 0.25 s, or 0.
void LevelEvent_32002B82_fn_UpdateFade(OBJ_tdst_GameObject *object, int32_t i);
// Element i's direction: its sight turned about its first or third axis by its angle, of unit length.
void LevelEvent_32002B82_fn_ComputeElementDirection(OBJ_tdst_GameObject *object, int32_t i);
// Element i's direction reflected about the beam that lit it (the direction itself when none).
void LevelEvent_32002B82_fnv_ReflectDirection(OBJ_tdst_GameObject *object, MATH_tdst_Vector *out, int32_t i);
void LevelEvent_32002B82_fn_SaveState(OBJ_tdst_GameObject *object);
void LevelEvent_32002B82_fn_LoadState(OBJ_tdst_GameObject *object);
