// Object life built-ins: the current object, run-time copies, reinitialising
// and destroying objects, the per-frame list of what scripts destroyed, and
// the world an object belongs to and its place in that world's lists.
//
// Destroying a run-time copy frees it; destroying an object loaded with its
// world hides and disables it (a level reset brings it back). The destroyed
// list records the objects of the current engine frame by address; an entry
// is dropped when a new object is made at its address, so a new object never
// reads as destroyed. Engine thread only.
#pragma once

#include <cstdint>

#include "ai/AIinterp.h"

struct OBJ_tdst_GameObject;
struct WOR_tdst_World;

constexpr int AI_C_MaxDestroyed = 200;
extern OBJ_tdst_GameObject *AI_gapst_DestroyedObjects[AI_C_MaxDestroyed];
extern int32_t AI_gi_DestroyedCount;

// The engine frame empties the list at its end (AI_DestroyedList_Reset, ai_frame.h).
bool AI_WasDestroyed(const OBJ_tdst_GameObject *object);

OBJ_tdst_GameObject *AI_EvalFunc_OBJMe_C();
// The copy of source at position, reinitialised (its activation callbacks
// run) and moved to the donor's world.
OBJ_tdst_GameObject *AI_EvalFunc_OBJDuplicate_C(OBJ_tdst_GameObject *source, const MATH_tdst_Vector *position,
                                                OBJ_tdst_GameObject *donor);
// 6 when the object is the current object (its script must stop), else 1000.
int32_t OBJ_Destroy_C(OBJ_tdst_GameObject *object);
// OBJ_Reinit; a mode whose low byte is 0xFE or 0xFF also runs the activation callbacks (5, then 4).
void AI_EvalFunc_OBJReinit_C(OBJ_tdst_GameObject *object, int32_t mode);
// Name map: AI_EvalFunc_OBJIsInWorld_C = AI_EvalFunc_OBJInWorldTable_C.
int32_t AI_EvalFunc_OBJInWorldTable_C(OBJ_tdst_GameObject *object);
void AI_EvalFunc_OBJWorldCopy_C(OBJ_tdst_GameObject *object, OBJ_tdst_GameObject *donor);
// The object takes the source's linked record, the world it belongs to: the
// models' name of the world copy.
inline void AI_EvalFunc_OBJLinkedRecordCopy_C(OBJ_tdst_GameObject *object, OBJ_tdst_GameObject *source) {
    AI_EvalFunc_OBJWorldCopy_C(object, source);
}
int32_t AI_EvalFunc_OBJSameWorld_C(OBJ_tdst_GameObject *object, OBJ_tdst_GameObject *other);
// The object joins the loaded world of the key (and its object table).
void AI_EvalFunc_OBJWorldChange_C(OBJ_tdst_GameObject *object, int32_t key);
// The object joins the main world (a run-time copy also its object table).
void AI_EvalFunc_OBJWorldReset_C(OBJ_tdst_GameObject *object);
void AI_EvalFunc_OBJWorldListsLeave_C(OBJ_tdst_GameObject *object);
// The object leaves the world's lists unless it is not listed or must stay;
// answers whether it left.
bool AI_LeaveWorldLists(WOR_tdst_World *world, OBJ_tdst_GameObject *object);
// The object goes back into the world's lists.
void AI_ReturnToWorldLists(WOR_tdst_World *world, OBJ_tdst_GameObject *object);
void AI_EvalFunc_OBJWorldListsReturn_C(OBJ_tdst_GameObject *object);

AI_tdst_Node *AI_EvalFunc_OBJMe(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OBJDuplicate(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OBJDestroy(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OBJWasDestroyed(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OBJReinit(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OBJInWorldTable(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OBJWorldCopy(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OBJSameWorld(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OBJWorldChange(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OBJWorldReset(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OBJWorldListsLeave(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OBJWorldListsReturn(AI_tdst_Node *node);
