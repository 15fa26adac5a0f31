// Placement and shape modifiers, applied just before their owner is drawn
// (all four carry the at-draw flag):
//   type 2  MDF_Explode          the geometry breaks into triangles that fly outwards and fall
//   type 5  MDF_AxisBillboard    the owner turns about its third axis to face the camera
//   type 7  MDF_CameraPlacement  placed relative to the camera (screen plane, halo, turned away)
//   type 26 MDF_NoiseScale       the owner's scale wobbles between two vectors by gradient noise
// The owner in every callback is the display's current object, set by the pass.
#pragma once

#include <cstdint>

#include "engine/modifiers/MDFstruct.h"
#include "sdk/MATHs/MATHmatrix.h"

struct Geometry;

struct MDF_tdst_ExplodeData {
    Geometry *pst_Exploded; // owned: triangles that share no points
    Geometry *pst_Own;      // the visual's geometry
    int32_t l_NbTriangles;
    int32_t l_NbPoints;
    int32_t l_NbElements;
    float f_Time;
    float f_Speed;
    float f_Gravity;
};

struct MDF_tdst_CameraPlacementData {
    uint8_t uc_Mode; // 0 screen plane, 1 halo, 2 turned away from the reference
    uint8_t auc_Pad[3];
    int32_t l_GroupNumber; // -1: the loaded reference
    OBJ_tdst_GameObject *pst_Reference;
    float f_Distance;
    float af_Stored[2]; // loaded and copied only
};

struct MDF_tdst_NoiseScaleData {
    MATH_tdst_Vector st_Min;
    MATH_tdst_Vector st_Max;
    MATH_tdst_Vector st_Frequency;
    MATH_tdst_Vector st_Current;
    MATH_tdst_Vector st_Saved;
};

void MDF_Explode_Create(OBJ_tdst_GameObject *owner, MDF_tdst_Modifier *modifier, void *source);
void MDF_Explode_Destroy(MDF_tdst_Modifier *modifier);
void MDF_Explode_Apply(MDF_tdst_Modifier *modifier, void *subject);
void MDF_Explode_Unapply(MDF_tdst_Modifier *modifier, void *subject);
void MDF_Explode_Reinit(MDF_tdst_Modifier *modifier);
// The shared 4-byte payload of types 2 and 5 (absent in speed mode); ORs the at-draw flag.
uint32_t MDF_AtDraw_Load(MDF_tdst_Modifier *modifier, LOA_tdst_Cursor *cursor);

void MDF_AxisBillboard_Create(OBJ_tdst_GameObject *owner, MDF_tdst_Modifier *modifier, void *source);
void MDF_AxisBillboard_Apply(MDF_tdst_Modifier *modifier, void *subject);

void MDF_CameraPlacement_Create(OBJ_tdst_GameObject *owner, MDF_tdst_Modifier *modifier, void *source);
uint32_t MDF_CameraPlacement_Load(MDF_tdst_Modifier *modifier, LOA_tdst_Cursor *cursor);
void MDF_CameraPlacement_Apply(MDF_tdst_Modifier *modifier, void *subject);

void MDF_NoiseScale_Create(OBJ_tdst_GameObject *owner, MDF_tdst_Modifier *modifier, void *source);
void MDF_NoiseScale_Destroy(MDF_tdst_Modifier *modifier);
uint32_t MDF_NoiseScale_Load(MDF_tdst_Modifier *modifier, LOA_tdst_Cursor *cursor);
void MDF_NoiseScale_Apply(MDF_tdst_Modifier *modifier, void *subject);
void MDF_NoiseScale_Unapply(MDF_tdst_Modifier *modifier, void *subject);
