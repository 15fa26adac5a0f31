// Sectors and the sector manager. The manager (Sector_Manager, object
// 0x080003e2) keeps the IO actors that can trigger sectors (at most 5; the
// hero and the companion register themselves), the armed sectors (zones, at
// most 75) with the inside state of each, and up to three watchers (level
// events) told of every enter and leave (id 2, first integer 350 or 351,
// second the zone's event number, none for -1). Each frame it tests every
// armed zone's volume against the IO actors (only the first while the
// companion is absent) and sends the zone 110 on the first meeting actor
// (the actor as second object) and 111 when none meets it any more. A Sector
// (model 0x080003f0) arms itself when an actor's own notification reaches
// it; on the manager's enter and leave it runs its action on track 4:
// messages to up to 25 targets (at once or after per-target delays, once or
// every frame for a duration), or a checkpoint. It saves its active, armed,
// disabled and triggered bits (masks 2, 0x1000, 0x2000, 8) by owner key.
// Lists compare objects by the object their codes designate; a watcher entry
// naming an absent main actor is free. Procedures take their object first
// and run under its context; tracks work on the current object.
#pragma once

#include <cstdint>

#include "logic/shared/WellKnown.h"

struct OBJ_tdst_GameObject;

constexpr uint32_t Sector_Manager_C_ObjectKey = AIModel_C_Key_SectorManager;
constexpr uint32_t Sector_C_ModelKey = 0x080003f0;
constexpr uint32_t Sector_Manager_C_SoldierModelKey = 0x320007af; // the model the linked-model check looks for
constexpr uint32_t Sector_Manager_C_InitKey = 0x08002827;
constexpr uint32_t Sector_Manager_C_StartKey = 0x08002828;
constexpr uint32_t Sector_Manager_C_MessageTrackKey = 0x080003cd;
constexpr uint32_t Sector_Manager_C_SwitchKey = 0x080003d0;
constexpr uint32_t Sector_Manager_C_MainCheckKey = 0x080003d1;
constexpr uint32_t Sector_Manager_C_EndKey = 0x32002f98;
constexpr uint32_t Sector_C_InitKey = 0x08002824;
constexpr uint32_t Sector_C_ReinitKey = 0x08002823;
constexpr uint32_t Sector_C_MessageTrackKey = 0x080003eb;
constexpr uint32_t Sector_C_EnterActionsKey = 0x080003f6;
constexpr uint32_t Sector_C_LeaveActionsKey = 0x080003f7;
constexpr uint32_t Sector_C_RegistrationKey = 0x6400782b;
constexpr uint32_t Sector_C_EndKey = 0x32000f9c;
constexpr uint32_t Sector_C_SaveKey = 0x32041f0f;
constexpr int32_t Sector_Manager_C_MaxIO = 5;
constexpr int32_t Sector_Manager_C_MaxZones = 75;
constexpr int32_t Sector_Manager_C_MaxWatchers = 3;
constexpr int32_t Sector_C_MaxTargets = 25;
// The sector's flag word and saved integer.
constexpr int32_t Sector_C_Disabled = 0x2000, Sector_C_Triggered = 8;
constexpr int32_t Sector_C_SavedActive = 2, Sector_C_SavedArmed = 0x1000;

// Manager tracks (each returns 1000; the message track drops every message).
int Sector_Manager_Init();
int Sector_Manager_Start();
int Sector_Manager_Switch();
int Sector_Manager_MainCheck();
int Sector_Manager_End();

// A missing manager (the actor's level has none) changes nothing.
void Sector_Manager_fn_AddIO(OBJ_tdst_GameObject *manager, OBJ_tdst_GameObject *actor);
void Sector_Manager_fn_RemoveIO(OBJ_tdst_GameObject *manager, OBJ_tdst_GameObject *actor);
void Sector_fn_AddZone(OBJ_tdst_GameObject *manager, uint32_t sector);
void Sector_fn_RemoveZone(OBJ_tdst_GameObject *manager, uint32_t sector);
void fn_AddWatcher(OBJ_tdst_GameObject *manager, uint32_t watcher);
void fn_RemoveWatcher(OBJ_tdst_GameObject *manager, uint32_t watcher);
void Sector_Manager_fn_NotifyWatchers(OBJ_tdst_GameObject *manager, int32_t zone, int32_t code);
void Sector_Manager_fni_GetCheckpointState(OBJ_tdst_GameObject *manager, int32_t *out);
void Sector_Manager_fni_GetCheckpointEcho(OBJ_tdst_GameObject *manager, int32_t *out);
// Sets the request word and its echo.
// On an object of the linked-model check: traces when its linked object (word 0) runs the soldier model.
void Sector_Manager_fn_CheckLinkedModel(OBJ_tdst_GameObject *checker);
void Sector_Manager_fn_SetCheckpointState(OBJ_tdst_GameObject *manager, int32_t state);

// Sector tracks (each returns 1000).
int Sector_Init();
int Sector_Reinit();
int Sector_MessageTrack();
int Sector_EnterActions();
int Sector_LeaveActions();
int Sector_Registration();
int Sector_End();
int Sector_Save();

void Sector_fn_SaveState(OBJ_tdst_GameObject *sector);
void Sector_fn_LoadState(OBJ_tdst_GameObject *sector);
// Puts the hero (and the companion) at the checkpoint when the global
// checkpoint words say this sector's checkpoint is the one to restore.
void Sector_fn_RestoreCheckpoint(OBJ_tdst_GameObject *sector);
// Clears disabled and triggered and runs the enter actions again.
void Sector_fn_Rearm(OBJ_tdst_GameObject *sector);
void Sector_fni_GetEventNumber(OBJ_tdst_GameObject *sector, int32_t *out);
void Sector_fni_IsActive(OBJ_tdst_GameObject *sector, int32_t *out);
// The actor filter: 1, 2 or 3 (bit 0 ignores the hero, bit 1 the companion), else 0.
void Sector_fni_GetIOFilter(OBJ_tdst_GameObject *sector, int32_t *out);
// The first of at most five objects meeting the sector whose detection
// zone 2 is tagged neither 4 nor 8, or 0.
void Sector_fno_FindObjectInZone(OBJ_tdst_GameObject *sector, uint32_t *out);

// The rows of both models in the compiled-function table.
void Sector_RegisterTracks();
