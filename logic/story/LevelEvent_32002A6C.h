// The four-part release with its beam cross (LevelEvent_32002A6C: message
// 0x32002a6c, init 0x32002a6d, start 0x32002a6e, run 0x32002a6f on track 2).
// Each of four entries attaches its carried object to its moving object,
// plays the opening event track, releases the carried object and plays the
// closing track (tracks 0 and 1, or 2 and 3 from variant 4); the actor plays
// action 1; two seconds after the start time a cross of nine beams lights
// up around the centre object and the entries' layers go off. The run ends
// when entry 3 has played both tracks, whatever the others do. Nothing is
// saved but the record of the owner key.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;
struct MATH_tdst_Vector;

constexpr uint32_t LevelEvent_32002A6C_C_MessageKey = 0x32002a6c;
constexpr uint32_t LevelEvent_32002A6C_C_InitKey = 0x32002a6d;
constexpr uint32_t LevelEvent_32002A6C_C_StartKey = 0x32002a6e;
constexpr uint32_t LevelEvent_32002A6C_C_RunKey = 0x32002a6f;

// The beam both models draw: a world effect of type 1 owned by the object
// (a key from 2048), shown (state bits 0 and 2), from start (vector 1200)
// to end (1201), float 1000 the width given, 1001 = 2.0, integer 1100 =
// 0x4c9b8474, the material of object 0x32002e5d. Its key in *key and returned.
int32_t LevelEvent_32002A6C_fn_CreateBeam(OBJ_tdst_GameObject *object, int32_t *key, const MATH_tdst_Vector *start,
                                          const MATH_tdst_Vector *end, float width);

int LevelEvent_32002A6C_MessageTrack();
int LevelEvent_32002A6C_InitTrack();
int LevelEvent_32002A6C_StartTrack();
int LevelEvent_32002A6C_RunTrack();

// Only the record of the owner key: created by the save (nothing written),
// selected by the restore, which traces an owner key of -1.
void LevelEvent_32002A6C_fn_SaveState(OBJ_tdst_GameObject *object);
void LevelEvent_32002A6C_fn_LoadState(OBJ_tdst_GameObject *object);
// The entry (0-3) whose sender object is the sender (both resolved), -1 when none; in *index and returned.
int32_t LevelEvent_32002A6C_fni_FindSender(OBJ_tdst_GameObject *object, int32_t *index, uint32_t sender);
// The cross, once: on the first call at or after the start time plus 2 s.
void LevelEvent_32002A6C_fn_CreateBeams(OBJ_tdst_GameObject *object);
// Starts the actor's action 1 once; *done 1 once it has finished.
void LevelEvent_32002A6C_fn_RunActorAction(OBJ_tdst_GameObject *object, int32_t *done);
// The moving object's opening (0 or 2) or closing (1 or 3) event track.
void LevelEvent_32002A6C_fn_StartEntryTrack(OBJ_tdst_GameObject *object, OBJ_tdst_GameObject *moving, int32_t closing);
void LevelEvent_32002A6C_fn_AttachEntry(OBJ_tdst_GameObject *object, OBJ_tdst_GameObject *father,
                                        OBJ_tdst_GameObject *child);
void LevelEvent_32002A6C_fn_DetachEntry(OBJ_tdst_GameObject *object, OBJ_tdst_GameObject *child);
// One step of the entry; *done 1 when it plays its closing track no more.
void LevelEvent_32002A6C_fn_UpdateEntry(OBJ_tdst_GameObject *object, int32_t *done, int32_t entry);
