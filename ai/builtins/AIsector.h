// Sector built-ins (the sectors themselves: ai/ai_sector.h), portal culling,
// the sight cone and the shape query of type-27 modifiers. Each evaluator
// works on the called object and resets the called pair.
#pragma once

#include <cstdint>

#include "ai/AIinterp.h"

struct OBJ_tdst_GameObject;

// -1 for a flag of 0, else the new sector's index (-1 beyond 50 sectors).
int32_t AI_EvalFunc_OBJSectorCreate_C(OBJ_tdst_GameObject *owner, int32_t flag);
void AI_EvalFunc_OBJSectorRemove_C(OBJ_tdst_GameObject *owner);
// Sets or clears the occluded bit on the group's members and the sector's objects.
void AI_EvalFunc_OBJOccludedSet_C(OBJ_tdst_GameObject *object, int32_t sector, int32_t flag);
void AI_EvalFunc_OBJGroupNoSectorSet_C(OBJ_tdst_GameObject *object);
// Marks occluded the group's members and the sector's objects that no portal
// of the null-terminated array (seen from the view) shows.
void AI_EvalFunc_OBJPortalCull_C(OBJ_tdst_GameObject *object, const uint32_t *portals, int32_t view, int32_t sector);
// The distance to the point when it lies within distance and inside the cone
// of the object's sight, else 0.
float AI_EvalFunc_OBJInSightCone_C(OBJ_tdst_GameObject *object, const MATH_tdst_Vector *point, float cosine,
                                   float distance, int32_t horizontal);
// The wind of the world's zone list on the object (out untouched without an object).
void AI_EvalFunc_MDFType27Query_C(OBJ_tdst_GameObject *object, MATH_tdst_Vector *out);
// The same, the zero vector when no zone holds the object.
void AI_EvalFunc_MDFType27VectorGet_C(OBJ_tdst_GameObject *object, MATH_tdst_Vector *out);

AI_tdst_Node *AI_EvalFunc_OBJSectorCreate(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OBJSectorRemove(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OBJOccludedSet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OBJGroupNoSectorSet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OBJPortalCull(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OBJInSightCone(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MDFType27Query(AI_tdst_Node *node);
