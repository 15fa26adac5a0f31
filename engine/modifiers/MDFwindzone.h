// Wind zones (modifier type 27): the owner becomes a source of wind blowing
// out of a rectangle on its local XZ plane along its Y axis. Each zone is
// entered in the shared list (WORshapelist.h) at the owner's reset; position
// sources that hold a zone read its force. The strength follows a noise wave
// over game time and the direction wavers sideways, recomputed each time the
// owner's at-draw modifiers are applied.
//
// The zone record is shared: the modifier holds one reference and every
// source that holds the zone another; the last release frees it. Main thread.
#pragma once

#include <cstdint>

#include "engine/modifiers/MDFstruct.h"
#include "sdk/MATHs/MATHmatrix.h"

struct OBJ_tdst_GameObject;

struct MDF_tdst_WindZone {
    int32_t l_RefCount;
    OBJ_tdst_GameObject *pst_Owner;  // set by the reset
    MATH_tdst_Matrix st_InvMatrix;   // the owner's unscaled world matrix inverted at the reset
    MATH_tdst_Vector st_Force;       // the wind in world space
    MATH_tdst_Vector st_LocalDir;    // the wind's direction in the owner's space; y stays 1
    float f_HalfWidth;               // along the owner's X axis
    float f_HalfDepth;               // along the owner's Z axis
    float f_MinStrength;
    float f_MaxStrength;
    float f_LevelRandom;             // random pull of the wave's extremes towards the middle
    float f_Curve;                   // bend of the wave's ramps
    float f_Jitter;                  // random shift of the wave's cell borders
    float f_StrengthFrequency;       // wave cells per second
    float f_DirAmplitude;            // largest sideways component of the direction
    float f_DirFrequency;
};

struct MDF_tdst_WindZoneData {
    MDF_tdst_WindZone *pst_Zone;
};

void MDF_WindZone_Create(OBJ_tdst_GameObject *owner, MDF_tdst_Modifier *modifier, void *source);
void MDF_WindZone_Destroy(MDF_tdst_Modifier *modifier);
void MDF_WindZone_Apply(MDF_tdst_Modifier *modifier, void *subject);
// A marker word; when it is 0, a spare word and the ten settings follow.
uint32_t MDF_WindZone_Load(MDF_tdst_Modifier *modifier, LOA_tdst_Cursor *cursor);
void MDF_WindZone_Reinit(MDF_tdst_Modifier *modifier);

void MDF_WindZone_InitDefaults(MDF_tdst_WindZone *zone);
// Binds the zone to the owner's current placement.
void MDF_WindZone_Init(MDF_tdst_WindZone *zone, OBJ_tdst_GameObject *owner);
// Reads the ten settings after the marker; returns 44.
uint32_t MDF_WindZone_LoadSettings(MDF_tdst_WindZone *zone, LOA_tdst_Cursor *cursor);
// Recomputes the direction and the force from the game time.
void MDF_WindZone_Update(MDF_tdst_WindZone *zone);
void MDF_WindZone_Retain(MDF_tdst_WindZone *zone);
// Drops a reference; the last frees the zone.
// Name map: OBJ_ReleaseShape = MDF_WindZone_Release.
void MDF_WindZone_Release(MDF_tdst_WindZone *zone);

// The zone of the object's first modifier when that is a wind zone, else null.
MDF_tdst_WindZone *MDF_GetFirstShape(OBJ_tdst_GameObject *object);
// 1 when the object's bounding-volume centre lies on the blowing side of the
// zone, within its rectangle, and no collision triangle lies between it and
// the zone's plane; the ray's length goes to distance when given (3.402822e38
// when the object is outside).
int MDF_Type27Shape_TestObject(const MDF_tdst_WindZone *zone, OBJ_tdst_GameObject *object, float *distance);
