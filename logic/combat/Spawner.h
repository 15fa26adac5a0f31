// The spawner's model (model Spawner): a level object that creates its
// children from template objects, entry after entry, at spots away from the
// hero, the companion and the camera's view; keeps at most a given number
// alive; gives each its settings; tells the combat manager how many remain
// to be fought; counts the deaths and, when all are dead, tells its
// listeners, the object registry and the combat manager, ends the combat
// music and sends itself the end message (111). Its state word survives
// saving under its owner key. Every procedure takes the spawner first and
// runs under its context.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;
struct MATH_tdst_Vector;

constexpr uint32_t Spawner_C_InitTrackKey = 0x32000850;
constexpr uint32_t Spawner_C_StartTrackKey = 0x32000851;
constexpr uint32_t Spawner_C_MessageTrackKey = 0x32000853;
constexpr uint32_t Spawner_C_SpawnTrackKey = 0x32000859;
constexpr uint32_t Spawner_C_DeactivateTrackKey = 0x01000034;
constexpr uint32_t Spawner_C_CountTrackKey = 0x320389f5;
constexpr uint32_t NetworkUser_C_StartTrackKey = 0x0800287e;

// Counts the spots, the preferred spots and the templates and marks every entry's rules.
int Spawner_InitTrack();
// Restores the saved state, starts when the spawner starts by itself, then runs the message track.
int Spawner_StartTrack();
int Spawner_MessageTrack();
// Saves, gives the outstanding count back to the combat manager and releases the children.
int Spawner_DeactivateTrack();
// Per frame while spawning: the next entries' children, as many as may be alive.
int Spawner_SpawnTrack();
// Recounts the live children.
int Spawner_CountTrack();
// A network user's start: its network (word 0) or, in mode 2, its float word 1 at least 8.
int NetworkUser_StartTrack();

void Spawner_fn_Start(OBJ_tdst_GameObject *spawner);
// Name map: Spawner_fn_FindSpawnPoint = Spawner_fn_FindSpot.
// The spot for child k; null (traced) when there is none.
void Spawner_fn_FindSpot(OBJ_tdst_GameObject *spawner, int32_t child, OBJ_tdst_GameObject **out);
// A copy of the template at the spot, introduced to its parent; null (traced) on failure.
void Spawner_fn_CreateActor(OBJ_tdst_GameObject *spawner, OBJ_tdst_GameObject **out, OBJ_tdst_GameObject *source,
                            OBJ_tdst_GameObject *parent, OBJ_tdst_GameObject *spot, int32_t value);
void Spawner_fn_DropToGround(OBJ_tdst_GameObject *spawner, OBJ_tdst_GameObject *actor);
// Name map: Spawner_fn_ChildKilled = Spawner_fn_ChildActorKilled.
// A child that died (no life left) or was removed alive.
void Spawner_fn_ChildActorKilled(OBJ_tdst_GameObject *spawner, uint32_t child);
void Spawner_fn_SetRulesOfEngagement(OBJ_tdst_GameObject *spawner, OBJ_tdst_GameObject *child, int32_t flags);
void Spawner_fn_SetChildValues(OBJ_tdst_GameObject *spawner, OBJ_tdst_GameObject *child, int32_t a, int32_t b);
void Spawner_fn_SendChildValue(OBJ_tdst_GameObject *spawner, OBJ_tdst_GameObject *child, float value);
void Spawner_fn_SendSpawnerId(OBJ_tdst_GameObject *spawner, OBJ_tdst_GameObject *child);
// Name map: Spawner_fn_CinematicEntrance = Spawner_fn_SendToPathPoint.
// Registers the child on the path's point and sends it there (message 7, first integer 9).
void Spawner_fn_SendToPathPoint(OBJ_tdst_GameObject *spawner, OBJ_tdst_GameObject *path, OBJ_tdst_GameObject *child,
                                int32_t point, float value, int32_t val, int32_t a, float frequency);
// Message 2 with the two integers to every child entry up to the capacity.
void Spawner_fn_NotifyChildren(OBJ_tdst_GameObject *spawner, int32_t second, int32_t ignored, int32_t first);
void Spawner_fn_SendProgress(OBJ_tdst_GameObject *spawner);
void Spawner_fn_NotifyEndListeners(OBJ_tdst_GameObject *spawner);
// Every child still in the world is released; every entry is cleared.
void Spawner_fn_ReleaseAllChildren(OBJ_tdst_GameObject *spawner);
void Spawner_fn_ReleaseChild(OBJ_tdst_GameObject *spawner, OBJ_tdst_GameObject *child);
void Spawner_fn_SaveState(OBJ_tdst_GameObject *spawner);
// A saved killed count above the capacity is refused (logged); the spawner then starts afresh.
void Spawner_fn_LoadState(OBJ_tdst_GameObject *spawner);
void Spawner_fn_SetMode1(OBJ_tdst_GameObject *spawner);
void Spawner_fn_SetMode2(OBJ_tdst_GameObject *spawner);
// Capacity minus the children killed.
void fni_GetRemainingCount(OBJ_tdst_GameObject *spawner, int32_t *out);
// The object registry's listeners get level event 352 with the event; nothing for -1.
void Spawner_NotifyRegistry(OBJ_tdst_GameObject *spawner, int32_t event);
// Name map: Spawner_fn_RequestLastKillView = Spawner_fn_RequestSpecialView.
// Special view 8 of the main camera when the spawner asks for it (word 350).
void Spawner_fn_RequestSpecialView(OBJ_tdst_GameObject *spawner);
// The alive count recounted from the live child entries.
void Spawner_fn_CountChildren(OBJ_tdst_GameObject *spawner);
// The end of a batch: the recount.
void Spawner_fn_BatchEnd(OBJ_tdst_GameObject *spawner);

// The soldier's words the spawner sets on a soldier child: its height limits, and its spawner cleared.
void VellEnemy_fn_SetSpawnValues(OBJ_tdst_GameObject *soldier, float below, float above);
void VellEnemy_fn_ClearVar451(OBJ_tdst_GameObject *soldier);

void Spawner_RegisterTracks();
