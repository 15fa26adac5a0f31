// Pendulum modifiers: things that swing around an anchor with gravity, wind
// from the wind zones, damping, a fixed length and optional wedges that stop
// them, turned so that a chosen axis points at the anchor. Applied when the
// owner is drawn.
//   type 22 MDF_Pendulum       the owner, hung from its initial father
//   type 33 MDF_BonePendulums  attachment matrices of the owner, hung from the owner
//   type 34 MDF_PendulumField  copies of the owner's visual, each on its own hook,
//                              pushed by the objects that move through them, with sound
#pragma once

#include <cstdint>

#include "engine/modifiers/MDFstruct.h"
#include "sdk/MATHs/MATHmatrix.h"

// Limits of the direction from the anchor: four plane normals.
struct MDF_tdst_PendulumWedge {
    MATH_tdst_Vector st_N0, st_N1, st_N2, st_N3;
};

struct MDF_tdst_PendulumData {
    uint32_t ul_Flags;           // low bits: the hang axis (0x2, 0x4, 0x8) and 0x1 pointing away
    float f_Length;              // distance kept from the anchor
    float f_AnchorDrag;          // share of the anchor's motion that becomes velocity
    float f_StepFactor;          // velocity to offset
    float f_WindFactor;
    MATH_tdst_Vector st_Gravity; // world space
    MATH_tdst_Vector st_AnchorPosition; // the anchor at the last step
    MATH_tdst_Vector st_Offset;  // from the anchor, in the anchor's frame
    MATH_tdst_Vector st_Velocity; // in the anchor's frame
    uint32_t ul_WedgeCount;
    MDF_tdst_PendulumWedge *dst_Wedges;
};

struct MDF_tdst_BonePendulum {
    uint32_t ul_Attachment;
    MATH_tdst_Matrix st_Rest;
    MDF_tdst_PendulumData st_Pendulum;
};

struct MDF_tdst_BonePendulumsData {
    uint32_t ul_Count;
    MDF_tdst_BonePendulum *dst_Entries;
};

struct MDF_tdst_PendulumHook {
    MATH_tdst_Matrix st_Rest;
    MATH_tdst_Matrix st_Current; // local to the hook
    MATH_tdst_Matrix st_Hook;
    MDF_tdst_PendulumData st_Pendulum;
};

struct MDF_tdst_PendulumFieldSound {
    OBJ_tdst_GameObject *pst_Object;
    int i_Handle; // -1: free
};

constexpr int MDF_C_PendulumFieldSounds = 3;

struct MDF_tdst_PendulumFieldData {
    float f_PushRadius2;
    float f_PushFactor;
    float f_PushLift;
    uint32_t ul_Count;
    MDF_tdst_PendulumHook *dst_Entries;
    uint32_t ul_SoundId; // editor id, 0xFFFFFFFF none
    float f_SoundThreshold; // squared push length that sounds
    MDF_tdst_PendulumFieldSound ast_Sounds[MDF_C_PendulumFieldSounds];
};

constexpr uint32_t MDF_C_PendulumAxisBits = 0xF;

// Starts from rest: the length and offset from the local translation, no
// velocity, and the world axis that points most nearly at the anchor.
void MDF_Pendulum_Start(MDF_tdst_PendulumData *pendulum, const MATH_tdst_Matrix *world, const MATH_tdst_Matrix *local,
                        const MATH_tdst_Matrix *anchor);
// One frame: world's translation and rotation become the swung ones. The wind
// comes from windObject's receiver unless noWind is set; extra, when given,
// adds to the force.
void MDF_Pendulum_Step(MDF_tdst_PendulumData *pendulum, MATH_tdst_Matrix *world, const MATH_tdst_Matrix *restLocal,
                       const MATH_tdst_Matrix *anchor, OBJ_tdst_GameObject *windObject, const MATH_tdst_Vector *extra,
                       int noWind);
void MDF_Pendulum_FreeWedges(MDF_tdst_PendulumData *pendulum);
// The record, with a wedge array of the copy's own.
void MDF_Pendulum_Copy(MDF_tdst_PendulumData *destination, const MDF_tdst_PendulumData *source);
// One stored pendulum (version, flags, drag, step factor, gravity, wedges,
// wind factor in version 1); false, the cursor failed, when the wedges do not fit.
bool MDF_Pendulum_LoadRecord(MDF_tdst_PendulumData *pendulum, LOA_tdst_Cursor *cursor);

void MDF_Pendulum_Create(OBJ_tdst_GameObject *owner, MDF_tdst_Modifier *modifier, void *source);
void MDF_Pendulum_Destroy(MDF_tdst_Modifier *modifier);
void MDF_Pendulum_Apply(MDF_tdst_Modifier *modifier, void *subject);
uint32_t MDF_Pendulum_Load(MDF_tdst_Modifier *modifier, LOA_tdst_Cursor *cursor);
void MDF_Pendulum_Reinit(MDF_tdst_Modifier *modifier);

void MDF_BonePendulums_Create(OBJ_tdst_GameObject *owner, MDF_tdst_Modifier *modifier, void *source);
void MDF_BonePendulums_Destroy(MDF_tdst_Modifier *modifier);
void MDF_BonePendulums_Apply(MDF_tdst_Modifier *modifier, void *subject);
uint32_t MDF_BonePendulums_Load(MDF_tdst_Modifier *modifier, LOA_tdst_Cursor *cursor);
void MDF_BonePendulums_Reinit(MDF_tdst_Modifier *modifier);

void MDF_PendulumField_Create(OBJ_tdst_GameObject *owner, MDF_tdst_Modifier *modifier, void *source);
void MDF_PendulumField_Destroy(MDF_tdst_Modifier *modifier);
// Steps every hook and draws the owner's visual once at each.
void MDF_PendulumField_Apply(MDF_tdst_Modifier *modifier, void *subject);
uint32_t MDF_PendulumField_Load(MDF_tdst_Modifier *modifier, LOA_tdst_Cursor *cursor);
void MDF_PendulumField_Reinit(MDF_tdst_Modifier *modifier);
