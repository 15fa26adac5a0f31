// Modifier type 18, MDF_Cloth: a net of points joined by links, each point
// driving the translation of a bone of the modifier's group or of one of the
// owner's attachment matrices. Once per drawn frame, in the owner's local
// space: gravity and wind (the wind zones, or a noise-modulated wind of its
// own), Verlet integration of the free points, the pinned points carried by
// the owner's reference object, then collision passes (its planes and the
// objects touching the owner) alternating with the link lengths.
#pragma once

#include <cstdint>

#include "engine/modifiers/MDFstruct.h"
#include "sdk/MATHs/MATHmatrix.h"

struct COL_tdst_Triangle;

constexpr uint32_t MDF_C_Cloth_ResetVelocities = 0x1;
constexpr uint32_t MDF_C_Cloth_NoFollow = 0x2;
constexpr uint32_t MDF_C_Cloth_NoContacts = 0x4;
constexpr uint32_t MDF_C_ClothPoint_Pinned = 0x1;

struct MDF_tdst_ClothPoint {
    uint32_t ul_Flags;
    uint32_t ul_Index;          // in the group, or in the owner's attachment matrices
    MATH_tdst_Vector *pst_Pos;  // the translation driven; null while unbound (left out of every pass)
    MATH_tdst_Vector st_PrevPos; // pinned points: the rest position
    MATH_tdst_Vector st_Accel;
    MATH_tdst_Vector st_WindAccel;
    float f_NoiseU, f_NoiseV;
};

struct MDF_tdst_ClothLink {
    uint32_t ul_PointA, ul_PointB;
    float f_Length;
};

struct MDF_tdst_ClothPlane {
    MATH_tdst_Vector st_Normal;
    float f_Dist; // behind when normal . p - dist < 0
};

struct MDF_tdst_ClothData {
    uint32_t ul_Flags;
    OBJ_tdst_GameObject *pst_Owner;
    uint32_t ul_NbIterations;
    uint32_t ul_NbLinkIterations;
    uint32_t ul_NbPoints, ul_NbLinks, ul_NbPlanes;
    MDF_tdst_ClothPoint *dst_Points;
    MDF_tdst_ClothLink *dst_Links;
    MDF_tdst_ClothPlane *dst_Planes;
    MATH_tdst_Vector st_Gravity; // world axes
    float f_TimeSmoothing;       // weight of the new delta in the smoothed step
    MATH_tdst_Vector st_WindA;   // zone wind: per-axis scale; own wind: at noise 0
    MATH_tdst_Vector st_WindB;   // own wind at noise 1
    float f_NoiseScaleU, f_NoiseScaleV;
    float f_NoiseSpeedU, f_NoiseSpeedV;
    float f_RestFriction, f_SlideFriction;
    float f_SmoothedDt;
    float f_NoisePhaseU, f_NoisePhaseV; // below 512
    OBJ_tdst_GameObject *pst_LastCollider;
    MATH_tdst_Matrix st_InvOwnerMatrix;
};

void MDF_Cloth_Create(OBJ_tdst_GameObject *owner, MDF_tdst_Modifier *modifier, void *source);
void MDF_Cloth_Destroy(MDF_tdst_Modifier *modifier);
void MDF_Cloth_Apply(MDF_tdst_Modifier *modifier, void *subject);
uint32_t MDF_Cloth_Load(MDF_tdst_Modifier *modifier, LOA_tdst_Cursor *cursor);
void MDF_Cloth_Reinit(MDF_tdst_Modifier *modifier);

// The object's first cloth record: null without identity 0x2000, an extended record or a cloth.
MDF_tdst_ClothData *MDF_Cloth_Find(OBJ_tdst_GameObject *object);
OBJ_tdst_GameObject *MDF_Cloth_GetLastCollider(OBJ_tdst_GameObject *object);
// How much the free points move: their mean step over the frame delta squared; 0
// without a cloth, a free point or a delta.
float MDF_Type18MeanOffset(OBJ_tdst_GameObject *object);
void MDF_Cloth_SetWind(OBJ_tdst_GameObject *object, const MATH_tdst_Vector *a, const MATH_tdst_Vector *b);
// Every cloth of the object, in chain order.
void MDF_Cloth_ResetAll(OBJ_tdst_GameObject *object);

// 1 when the points were bound.
int MDF_Cloth_ResolvePoints(MDF_tdst_Modifier *modifier);
void MDF_Cloth_ApplyWind(MDF_tdst_ClothData *cloth, float h);
void MDF_Cloth_AccumulateForces(MDF_tdst_ClothData *cloth);
void MDF_Cloth_Integrate(MDF_tdst_ClothData *cloth, float h);
void MDF_Cloth_Solve(MDF_tdst_ClothData *cloth);
void MDF_Cloth_SolveLinks(MDF_tdst_ClothData *cloth);
void MDF_Cloth_CollidePlanes(MDF_tdst_ClothData *cloth);
void MDF_Cloth_CollideContacts(MDF_tdst_ClothData *cloth);
int MDF_Cloth_CollideObject(MDF_tdst_ClothData *cloth, OBJ_tdst_GameObject *object);
int MDF_Cloth_CollideBox(MDF_tdst_ClothData *cloth, const MATH_tdst_Matrix *m, const MATH_tdst_Vector *lo,
                         const MATH_tdst_Vector *hi);
int MDF_Cloth_CollideSphere(MDF_tdst_ClothData *cloth, const MATH_tdst_Vector *centre, float radius);
int MDF_Cloth_CollideCylinder(MDF_tdst_ClothData *cloth, const MATH_tdst_Vector *centre, float radius,
                              float halfHeight);
int MDF_Cloth_CollideTriangles(MDF_tdst_ClothData *cloth, const MATH_tdst_Matrix *objectMatrix, uint32_t count,
                               const uint16_t *list, const COL_tdst_Triangle *triangles,
                               const MATH_tdst_Vector *vertices, const MATH_tdst_Vector *normals);
void MDF_Cloth_Friction(MDF_tdst_ClothData *cloth, MDF_tdst_ClothPoint *point, const MATH_tdst_Vector *normal);
uint32_t MDF_Cloth_LoadPoint(MDF_tdst_ClothPoint *point, LOA_tdst_Cursor *cursor);
uint32_t MDF_Cloth_LoadLink(MDF_tdst_ClothLink *link, LOA_tdst_Cursor *cursor);
uint32_t MDF_Cloth_LoadPlane(MDF_tdst_ClothPlane *plane, LOA_tdst_Cursor *cursor);
