// The instances modifier (type 31): up to five animated model objects drawn
// again at a list of placements each time the owner is drawn.
//
// The record references the models (the key loader fills them) and owns the
// placements: a matrix, the model number (0 to 4; any other is never drawn)
// and an enabled flag each. Scripts size and fill the list through the
// type-31 built-ins; the sound interface reads the share of enabled
// placements (MDF_Type31Counts). An at-draw modifier: Create and Load set its
// whole flags word, dropping a stored disabled bit. Each model is put back at
// its own matrix after its draws. A copy starts with cleared placements.
// The time recorder keeps its count and first ten placements (snapshot 16)
// and plays them back blended. Main thread.
#pragma once

#include <cstdint>

#include "engine/modifiers/MDFstruct.h"
#include "sdk/MATHs/MATHmatrix.h"

constexpr uint32_t MDF_C_TypeInstances = 31, MDF_C_Instances_Models = 5;

struct MDF_tdst_Instance {
    MATH_tdst_Matrix st_Matrix;
    uint32_t ul_Model;
    int32_t l_Enabled;
};

struct MDF_tdst_InstancesData {
    OBJ_tdst_GameObject *apst_Models[MDF_C_Instances_Models];
    int32_t l_NbInstances;
    MDF_tdst_Instance *dst_Instances;
    int32_t l_NbInitialised; // placements cleared or loaded; growing clears only those beyond
};

void MDF_Instances_Create(OBJ_tdst_GameObject *owner, MDF_tdst_Modifier *modifier, void *source);
void MDF_Instances_Destroy(MDF_tdst_Modifier *modifier);
void MDF_Instances_Apply(MDF_tdst_Modifier *modifier, void *subject);
// 24 + 76 N bytes; a count the payload cannot hold refuses it.
uint32_t MDF_Instances_Load(MDF_tdst_Modifier *modifier, LOA_tdst_Cursor *cursor);

// The first instances modifier of the object; null without one (or without an extended record).
MDF_tdst_Modifier *MDF_Instances_Find(OBJ_tdst_GameObject *object);
// N := count, then the list is resized (a count below 1 frees it).
void MDF_Type31SetParam(MDF_tdst_Modifier *modifier, int32_t count);
void MDF_Instances_Resize(MDF_tdst_Modifier *modifier);
// Placements by index 0 to N - 1; others are ignored by the setters and read 0.
void MDF_Instances_SetPlacement(MDF_tdst_Modifier *modifier, int32_t index, const MATH_tdst_Vector *position,
                                const MATH_tdst_Vector *x, const MATH_tdst_Vector *y, const MATH_tdst_Vector *z);
void MDF_Instances_SetModel(MDF_tdst_Modifier *modifier, int32_t index, int32_t model); // below 0 ignored
uint32_t MDF_Instances_GetModel(MDF_tdst_Modifier *modifier, int32_t index);
void MDF_Instances_SetEnabled(MDF_tdst_Modifier *modifier, int32_t index, int32_t value);
int32_t MDF_Instances_GetEnabled(MDF_tdst_Modifier *modifier, int32_t index);
OBJ_tdst_GameObject *MDF_Instances_GetModelObject(MDF_tdst_Modifier *modifier, int32_t model);
int32_t MDF_Instances_CountEnabled(MDF_tdst_Modifier *modifier);
// The enabled count and N of the object's first instances modifier; false without one.
bool MDF_Type31Counts(OBJ_tdst_GameObject *object, uint32_t *count, uint32_t *maximum);
