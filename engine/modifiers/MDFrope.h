// Modifier type 20, MDF_Rope: a chain of points hanging from the owner (the
// rope's top), each a bone of the modifier's group or a bare stored
// position. Once a world frame: forces, one integration step, three length
// passes down from the owner, optional contacts, then the bones are laid out
// along the rope. While a point is held the rope swings in a vertical plane of
// the owner by the oscillator's angle and can make a quarter turn; dropped, it
// falls back to hanging straight down. The swing and the operations scripts
// call live in MDFropeswing.cpp.
#pragma once

#include <cstdint>

#include "engine/modifiers/MDFrope2D.h"
#include "engine/modifiers/MDFstruct.h"
#include "sdk/MATHs/MATHmatrix.h"

struct COL_tdst_IndexedTriangles;
struct COL_tdst_Triangle;

constexpr uint32_t MDF_C_Rope_ResetVelocities = 0x001;
constexpr uint32_t MDF_C_Rope_AxisX = 0x002;
constexpr uint32_t MDF_C_Rope_AxisY = 0x004;
constexpr uint32_t MDF_C_Rope_Mirrored = 0x008;
constexpr uint32_t MDF_C_Rope_Turning = 0x010;
constexpr uint32_t MDF_C_Rope_Released = 0x020;
constexpr uint32_t MDF_C_Rope_Paused = 0x040;
constexpr uint32_t MDF_C_Rope_FirstStep = 0x080;
constexpr uint32_t MDF_C_Rope_Collide = 0x100;

constexpr uint32_t MDF_C_RopeKind_Free = 0;
constexpr uint32_t MDF_C_RopeKind_Fixed = 1;
constexpr uint32_t MDF_C_RopeKind_Held = 2;
constexpr uint32_t MDF_C_RopeKind_OldStored = 4;
constexpr uint32_t MDF_C_RopeKind_Stored = 8;
constexpr uint32_t MDF_C_RopeKind_Follower = 18;

// The sounds the rope plays on its owner (effects group).
constexpr uint32_t MDF_C_RopeSound_SetSwing = 0x60074;
constexpr uint32_t MDF_C_RopeSound_Swing = 0x60076;
constexpr uint32_t MDF_C_RopeSound_Drop = 0x60078;

struct MDF_tdst_RopePoint {
    uint32_t ul_Kind;
    // Object kinds: the index in the modifier's group and the object found there (null when none).
    uint32_t ul_GroupIndex;
    OBJ_tdst_GameObject *pst_Object;
    MATH_tdst_Vector st_Stored; // kinds 4 and 8: the position
    MATH_tdst_Vector st_Target; // followers: where the held point's line wants them
    MATH_tdst_Vector st_PrevPos;
    MATH_tdst_Vector st_Force;
    OBJ_tdst_GameObject *pst_Pivot; // the owner, none for fixed points
};

struct MDF_tdst_RopeData {
    OBJ_tdst_GameObject *pst_Owner;
    uint32_t ul_Flags;
    float f_SegmentLength;
    MATH_tdst_Vector st_Gravity;
    float f_StoredA, f_StoredB; // kept, copied, never read
    float f_Damping;            // released rope: previous position drawn to the current
    float f_Stiffness;          // released rope: pull toward hanging straight down
    float f_StoredC, f_StoredD; // kept, copied, never read
    uint32_t ul_NbPoints;
    MDF_tdst_RopePoint *dst_Points;
    MATH_tdst_Vector st_LastOwnerPos;
    int32_t b_Playback; // set while the recorder plays back and on the first step after
    float f_TurnSpeed, f_TurnAccel, f_TurnRampAngle, f_TurnGain, f_TurnAngle;
    int32_t l_SoundHandle; // -1 none
    Rope2D st_Swing;
};

void MDF_Rope_Create(OBJ_tdst_GameObject *owner, MDF_tdst_Modifier *modifier, void *source);
void MDF_Rope_Destroy(MDF_tdst_Modifier *modifier);
void MDF_Rope_Apply(MDF_tdst_Modifier *modifier, void *subject);
uint32_t MDF_Rope_Load(MDF_tdst_Modifier *modifier, LOA_tdst_Cursor *cursor);
void MDF_Rope_Reinit(MDF_tdst_Modifier *modifier);

// The owner's first rope record, null without one.
MDF_tdst_RopeData *MDF_Rope_Find(OBJ_tdst_GameObject *object);

// Steps of the frame, each over the whole rope.
void MDF_Rope_ResolvePoints(MDF_tdst_Modifier *modifier);
// The point's position, null for an object kind whose object is missing:
// such a point is left out of every pass.
MATH_tdst_Vector *MDF_Rope_PointPosition(MDF_tdst_RopePoint *point);
uint32_t MDF_Rope_LoadPoint(MDF_tdst_RopePoint *point, LOA_tdst_Cursor *cursor);
float MDF_Rope_GetPivotDistance(MDF_tdst_RopeData *rope, uint32_t index);
void MDF_Rope_FreezeVelocities(MDF_tdst_RopeData *rope);
void MDF_Rope_ResumeAfterPlayback(MDF_tdst_RopeData *rope);
void MDF_Rope_CancelOwnerMotion(MDF_tdst_RopeData *rope);
void MDF_Rope_AccumulateForces(MDF_tdst_RopeData *rope, uint32_t first, uint32_t end, int step);
void MDF_Rope_Integrate(MDF_tdst_RopeData *rope, float dt);
void MDF_Rope_SolveLengths(MDF_tdst_RopeData *rope);
void MDF_Rope_CollideContacts(MDF_tdst_RopeData *rope);
void MDF_Rope_CollideObject(MDF_tdst_RopePoint *point, OBJ_tdst_GameObject *other);
void MDF_Rope_CollideSphere(MDF_tdst_RopePoint *point, const MATH_tdst_Vector *centre, float radius);
// The triangles of one element; normals is the element's first face normal. 1 when the point was stopped.
int MDF_Rope_CollideTriangles(MDF_tdst_RopePoint *point, const MATH_tdst_Matrix *matrix,
                              const COL_tdst_Triangle *triangles, const uint16_t *indices, uint32_t count,
                              const MATH_tdst_Vector *vertices, const MATH_tdst_Vector *normals);
void MDF_Rope_FollowTargets(MDF_tdst_RopeData *rope);
void MDF_Rope_OrientObjects(MDF_tdst_RopeData *rope);
int MDF_Rope_IsHeldPointSettled(MDF_tdst_RopeData *rope, float tolerance);

// The swing and the operations scripts call (MDFropeswing.cpp).
int MDF_Rope_Sign(const MDF_tdst_RopeData *rope);
void MDF_Rope_Grab(MDF_tdst_RopeData *rope, OBJ_tdst_GameObject *object, const MATH_tdst_Vector *direction);
void MDF_Rope_Release(MDF_tdst_RopeData *rope);
void MDF_Rope_Drop(MDF_tdst_RopeData *rope);
void MDF_Rope_SetSwingPaused(MDF_tdst_RopeData *rope, int paused);
void MDF_Rope_StartSwing(MDF_tdst_RopeData *rope, float direction);
void MDF_Rope_SetSwing(MDF_tdst_RopeData *rope, int32_t direction, float accelerationTime, float ramp,
                       float timeScale);
void MDF_Rope_SetDirection(MDF_tdst_RopeData *rope, const MATH_tdst_Vector *direction, float totalTime,
                           float rampTime);
void MDF_Rope_SetTurnGain(MDF_tdst_RopeData *rope, float gain);
float MDF_Rope_GetTurnSpeed(const MDF_tdst_RopeData *rope);
float MDF_Rope_GetSwingSpeed(const MDF_tdst_RopeData *rope);
float MDF_Rope_GetSwingValue(const MDF_tdst_RopeData *rope);
float MDF_Rope_GetSwingAmplitude(const MDF_tdst_RopeData *rope);
float MDF_Rope_GetSwingRamp(const MDF_tdst_RopeData *rope);
int MDF_Rope_HasSwingTurned(const MDF_tdst_RopeData *rope);
// 3 when the object's point or a later one is fixed, else 1.
int MDF_Rope_TestFixedAfterObject(const MDF_tdst_RopeData *rope, const OBJ_tdst_GameObject *object);
OBJ_tdst_GameObject *MDF_Rope_GetPointPivot(const MDF_tdst_RopeData *rope, const OBJ_tdst_GameObject *object);
void MDF_Rope_AddForce(MDF_tdst_RopeData *rope, const OBJ_tdst_GameObject *object, const MATH_tdst_Vector *force);
void MDF_Rope_SyncSwingFromPoints(MDF_tdst_RopeData *rope);
void MDF_Rope_PlaceHeldPoint(MDF_tdst_RopeData *rope, float dt);
void MDF_Rope_StepTurn(MDF_tdst_RopeData *rope, float dt);
