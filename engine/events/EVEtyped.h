// Recorder snapshot events: the typed snapshots (kind 0x1000) and own-track
// snapshots (kind 0x0100) that only the time recorder makes.
//
// Every ring slot of a recorder track gets its record when the recorder entry
// is made (one zeroed block per track, the track's key buffer), so recording
// only copies the object's state into the slot's record. While the recorder
// plays back, the track player hands the current event to EVE_PlayTypedEvent,
// which writes the state back into the track's object: some types every frame
// the event is current, others only at the event's start (run time at most
// 0.001 s), which during backward play is the moment the snapshot was taken.
// Records hold native pointers; a hierarchy snapshot marks "no father" with
// its own field. Main thread only.
#pragma once

#include <cstdint>

#include "engine/animation/ACTstruct.h"
#include "engine/events/EVEstruct.h"
#include "engine/modifiers/MDFinstances.h"
#include "sdk/MATHs/MATHmatrix.h"

struct ANI_tdst_Anim;
struct ANI_tdst_Player;

// Snapshot types.
constexpr uint16_t EVE_C_Snap_Action = 1;
constexpr uint16_t EVE_C_Snap_Script = 2;
constexpr uint16_t EVE_C_Snap_Dynamics = 3;
constexpr uint16_t EVE_C_Snap_Hierarchy = 4;
constexpr uint16_t EVE_C_Snap_Mdf20 = 5;
constexpr uint16_t EVE_C_Snap_Mdf29 = 6;
constexpr uint16_t EVE_C_Snap_Blend = 7;
constexpr uint16_t EVE_C_Snap_Partial = 8;
constexpr uint16_t EVE_C_Snap_HierarchyEveryFrame = 9;
constexpr uint16_t EVE_C_Snap_Mdf31 = 16;
constexpr uint16_t EVE_C_Snap_OwnTracks = 256;

struct EVE_tdst_ActionSnapshot {
    EVE_tdst_KeyRecord st_Head;
    uint16_t uw_Action; // 0xFFFF: nothing recorded
    uint8_t uc_Item;
    uint8_t uc_Repeat;
    uint16_t uw_Target;
    uint16_t uw_StartFrame;
    ACT_tdst_Transition st_Pending;
    float f_Frequency;
};

struct EVE_tdst_ScriptSnapshot {
    EVE_tdst_KeyRecord st_Head;
    void *apst_TrackNode[5];
    void *apst_TrackFunction[5];
    uint8_t *pc_Vars; // inside the same slot, behind this record
    uint32_t ul_VarsSize;
    EVE_tdst_ActionSnapshot st_LastAction; // animated objects: the last action key
    float f_SinceAction;                   // seconds since that key
};

struct EVE_tdst_DynamicsSnapshot {
    EVE_tdst_KeyRecord st_Head;
    uint32_t ul_Flags;
    MATH_tdst_Vector st_Momentum, st_Force; // the six state words
    float f_InvMass, f_SpeedLimit, f_GravitySpeedLimit, f_CollisionParam;
    MATH_tdst_Vector st_ForceB, st_ForceC; // with DYN_C_HasForces
    MATH_tdst_Vector st_Rotation;          // with DYN_C_HasRotation
    uint8_t uc_RotationFlags;
    uint16_t uw_ZoneActiveMask, uw_ZoneFlags;
    uint8_t uc_CobActive;
};

struct EVE_tdst_HierarchySnapshot {
    EVE_tdst_KeyRecord st_Head;
    int32_t i_HasFather; // 0: the object had no hierarchy
    void *pst_Father;
    MATH_tdst_Matrix st_LocalMatrix;
};

// A rope's swing state: its flags, the five words of its turn, the
// oscillator's ramp and started flag (the step derives the angles and phase
// from the points), and the kinds of its first points.
constexpr uint32_t EVE_C_RopeSnapshotKinds = 20;
struct EVE_tdst_RopeSnapshot {
    EVE_tdst_KeyRecord st_Head;
    uint32_t ul_Flags;
    float f_TurnSpeed, f_TurnAccel, f_TurnRampAngle, f_TurnGain, f_TurnAngle;
    float f_Ramp;
    int32_t b_Started;
    uint32_t aul_Kind[EVE_C_RopeSnapshotKinds];
};

// An instances modifier's placement count and its first placements (at most
// ten; playback copies only the ones the snapshot holds).
constexpr uint32_t EVE_C_InstancesSnapshotRecords = 10;
struct EVE_tdst_InstancesSnapshot {
    EVE_tdst_KeyRecord st_Head;
    uint32_t ul_Unwritten;
    int32_t l_Count;
    MDF_tdst_Instance ast_Records[EVE_C_InstancesSnapshotRecords];
};

// A rope bridge's current positions.
struct EVE_tdst_RopeBridgeSnapshot {
    EVE_tdst_KeyRecord st_Head;
    MATH_tdst_Vector *dst_Pos; // inside the same slot, behind this record
    uint32_t ul_Count;         // the bridge's points when the track was made
};

struct EVE_tdst_BlendSnapshot {
    EVE_tdst_KeyRecord st_Head;
    float af_Weight[8]; // channels 1 to 7
};

struct EVE_tdst_PartialSnapshot {
    EVE_tdst_KeyRecord st_Head;
    int32_t l_Action; // -1: the partial player was idle
};

struct EVE_tdst_OwnRun {
    float f_Time;
    uint16_t uw_CurrentEvent;
    uint16_t uw_Flags;
};

struct EVE_tdst_OwnTracksSnapshot {
    EVE_tdst_KeyRecord st_Head;
    uint32_t ul_Count;
    EVE_tdst_OwnRun *pst_Runs; // inside the same slot, behind this record
};

// What the last blend event left for the next action restore.
struct EVE_tdst_BlendState {
    const EVE_tdst_BlendSnapshot *pst_This;
    const EVE_tdst_BlendSnapshot *pst_Next;
    float f_Factor;
};
extern EVE_tdst_BlendState EVE_gst_Blend;

// The snapshot records of every slot of a recorder track: kind 0x0080 the
// interpolation keys of keyFlags, 0x0100 own-track records, 0x1000 typed
// records of type (1-9 and 16; other types allocate nothing).
void EVE_PreallocTrackEvent(EVE_tdst_Track *track, const EVE_tdst_TrackRun *run, uint16_t kind, uint16_t type,
                            OBJ_tdst_GameObject *object);
void EVE_PreallocTypedEvents(EVE_tdst_Track *track, const EVE_tdst_TrackRun *run, uint16_t type,
                             OBJ_tdst_GameObject *object);
// The snapshot type of an event (0 without data).
uint16_t EVE_GetTypedEventType(const EVE_tdst_Event *event);
// Writes the event's snapshot back into the run's object; see the table in
// the source. The player calls it for kinds 0x0100 and 0x1000.
void EVE_PlayTypedEvent(EVE_tdst_Event *event, EVE_tdst_TrackRun *run);

// Record operations: the object's present state into the event's record.
void EVE_RecordAction(EVE_tdst_Event *event, OBJ_tdst_GameObject *object);
void EVE_ResetActionSnapshot(EVE_tdst_Event *event);
void EVE_RecordScript(EVE_tdst_Event *event, OBJ_tdst_GameObject *object, const EVE_tdst_Event *lastAction,
                      float sinceAction);
void EVE_RecordDynamics(EVE_tdst_Event *event, OBJ_tdst_GameObject *object);
void EVE_RecordHierarchy(EVE_tdst_Event *event, OBJ_tdst_GameObject *object);
void EVE_RecordBlend(EVE_tdst_Event *event, OBJ_tdst_GameObject *object);
void EVE_RecordPartial(EVE_tdst_Event *event, OBJ_tdst_GameObject *object);
void EVE_RecordOwnTracks(EVE_tdst_Event *event, OBJ_tdst_GameObject *object);
void EVE_RecordRope(EVE_tdst_Event *event, OBJ_tdst_GameObject *object);
void EVE_RecordInstances(EVE_tdst_Event *event, OBJ_tdst_GameObject *object);
// Rope-bridge tracks: room for the object's bridge points in every slot,
// its positions into a record, and during playback the positions between
// this record and the next event's (the first's when the track loops) at the
// run's time into the event.
void EVE_RopeBridgeEvent_Prealloc(EVE_tdst_Track *track, const EVE_tdst_TrackRun *run, OBJ_tdst_GameObject *object);
void EVE_RopeBridgeEvent_Save(EVE_tdst_Event *event, OBJ_tdst_GameObject *object);
void EVE_RopeBridgeEvent_Play(EVE_tdst_Event *event, const EVE_tdst_TrackRun *run, OBJ_tdst_GameObject *object);
// The father the object has now (null without a hierarchy) and whether the
// hierarchy snapshot of event differs from it.
bool EVE_HierarchyChanged(const EVE_tdst_Event *event, const OBJ_tdst_GameObject *object);

// Restores an action from its snapshot at run time x seconds of the action.
void EVE_RestoreAction(OBJ_tdst_GameObject *object, const EVE_tdst_ActionSnapshot *snapshot, float x);
// Plays the object's action from its first item x seconds on.
void EVE_SetActionAtTime(OBJ_tdst_GameObject *object, ANI_tdst_Anim *anim, float x);
// The remembered blend weights into channels 1 to 7 of the player.
void EVE_ApplyBlendWeights(ANI_tdst_Player *player);
