// Object life built-ins: copies, reinitialising, destroying, the destroyed
// list and the world an object belongs to.
#include <algorithm>

#include "ai/ai_frame.h"
#include "ai/ai_objects.h"
#include "ai/ai_world.h"
#include "ai/builtins/AIevaluator.h"
#include "ai/builtins/AIobjflags.h"
#include "ai/builtins/AIobjlife.h"
#include "base/log.h"
#include "base/memory/address32.h"
#include "engine/OBJects/OBJcontrol.h"
#include "engine/OBJects/OBJcreate.h"
#include "engine/OBJects/OBJduplicate.h"
#include "engine/OBJects/OBJreset.h"
#include "engine/WORld/WORdisplay.h"
#include "engine/WORld/WORsuperworld.h"
#include "engine/WORld/WORworld.h"
#include "engine/collision/COLbroadphase.h"

// Only the first AI_gi_DestroyedCount entries count. They are bare addresses that can outlive
// their objects, so they serve for comparison and must not be read through.
OBJ_tdst_GameObject *AI_gapst_DestroyedObjects[AI_C_MaxDestroyed];
int32_t AI_gi_DestroyedCount = 0;

namespace {
// Line numbers the fatal reports name, as the error boxes have always shown them.
constexpr int kReportLine_DestroyInFunction = 344;

using Obj = AI_ArgCalledObject;
using Int = AI_ArgInt;
using Arg = AI_ArgObject;

// OBJ_Destroy_C answers with one of these two. The script evaluator turns kDestroyedSelf into an
// abort; kDestroyedOther also covers a null object.
constexpr int32_t kDestroyedSelf = 6;
constexpr int32_t kDestroyedOther = 1000;

// Once the table is full, further objects go unlisted and AI_WasDestroyed answers false for them.
// Duplicates are not filtered here.
void Record(OBJ_tdst_GameObject *object) {
    if (AI_gi_DestroyedCount < AI_C_MaxDestroyed) AI_gapst_DestroyedObjects[AI_gi_DestroyedCount++] = object;
}

// The table is keyed by the object's address as a word. Index 0 is a valid hit, hence the >= 0
// test, and a null world contains nothing.
bool InTable(WOR_tdst_World *world, OBJ_tdst_GameObject *object) {
    return world && PairTable_FindIndex(&world->st_AllWorldObjects, Mem_PtrToWord(object)) >= 0;
}

// Looked up by key on each call. The result is null while the main world is not loaded, which
// callers that need it must test.
WOR_tdst_World *MainWorld() { return WOR_FindLoadedWorld(WOR_GetMainWorldKey()); }

// The object leaves its old world's table (the main world keeps it) and
// joins the new world's, so the new world runs and frees it.
void Rehome(OBJ_tdst_GameObject *object, WOR_tdst_World *from, WOR_tdst_World *to) {
    if (from && from != MainWorld()) WOR_LeaveWorld(from, object);
    // An object coming back to the main world is still in that table, so the membership test
    // prevents a second entry.
    if (!InTable(to, object)) WOR_World_AddObject(to, object);
    object->pst_World = to;
}

// Callback 5 runs before callback 4, for a fresh copy and for a full reinit alike. Callers check
// the AI identity flag first.
void RunActivation(OBJ_tdst_GameObject *object) {
    AI_RunCallback(object, 5);
    AI_RunCallback(object, 4);
}

} // namespace

// Clearing the count is enough: the old addresses stay in the table but fall outside the searched
// range.
void AI_DestroyedList_Reset() { AI_gi_DestroyedCount = 0; }

bool AI_WasDestroyed(const OBJ_tdst_GameObject *object) {
    const auto end = AI_gapst_DestroyedObjects + AI_gi_DestroyedCount;
    return object && std::find(AI_gapst_DestroyedObjects, end, object) != end;
}

// Drops each entry equal to the object and closes the gaps in order. Forgetting A in [A, B, A, C]
// leaves [B, C] and takes the count from 4 to 2. Without this, a new object given the same address
// would pass for a destroyed one.
void AI_ForgetDestroyed(const OBJ_tdst_GameObject *object) {
    auto end = AI_gapst_DestroyedObjects + AI_gi_DestroyedCount;
    AI_gi_DestroyedCount = int32_t(std::remove(AI_gapst_DestroyedObjects, end, object) - AI_gapst_DestroyedObjects);
}

OBJ_tdst_GameObject *AI_EvalFunc_OBJMe_C() { return AI_gpst_CurrentGameObject; }

OBJ_tdst_GameObject *AI_EvalFunc_OBJDuplicate_C(OBJ_tdst_GameObject *source, const MATH_tdst_Vector *position,
                                                OBJ_tdst_GameObject *donor) {
    if (!source) return nullptr;
    WOR_tdst_World *world = WOR_gpst_CurrentWorld;
    OBJ_tdst_GameObject *copy = OBJ_GameObject_Duplicate(world, source, 1, 0, position);
    // The initial position must be set before the initial matrix is restored, or the restore would
    // work from the position the copy had until then.
    OBJ_SetInitPosition(copy, position);
    OBJ_RestoreInitMatrix(copy);
    COL_BroadPhaseAddObjectToWorld(copy, world);
    OBJ_Reinit(copy, OBJ_C_ReinitKeepPlacement);
    if (copy->ul_IdentityFlags & OBJ_C_IdentityFlag_AI) RunActivation(copy);
    // The world move comes last, so the broad phase entry, the reinit and the activation callbacks
    // are all done against the current world first.
    OBJ_MoveToWorldOf(copy, donor);
    return copy;
}

// Generated objects are detached from their worlds and removed. Other objects are kept, but made
// invisible and inactive, taken off the display and the lists, and cut from their script.
int32_t OBJ_Destroy_C(OBJ_tdst_GameObject *object) {
    if (!object) return kDestroyedOther;
    const int32_t result = object == AI_gpst_CurrentGameObject ? kDestroyedSelf : kDestroyedOther;
    // Recorded while the pointer is still valid; after the removal below it is good for comparison
    // only.
    Record(object);
    WOR_tdst_World *current = WOR_gpst_CurrentWorld;
    if (object->ul_IdentityFlags & OBJ_C_IdentityFlag_Generated) {
        if (current) {
            WOR_DetachObject(current, object);
            COL_BroadPhaseRemoveObject(object, current);
        }
        // An object may belong to another world than the one running, so both are detached. The
        // inequality avoids detaching twice from the same world.
        if (object->pst_World && object->pst_World != current) WOR_DetachObject(object->pst_World, object);
        OBJ_GameObject_Remove(object, 0);
        return result;
    }
    OBJ_SetControlFlags(object, (object->ul_ControlFlags & AI_C_ControlFlagsUpper) | OBJ_C_ControlFlag_ForceInvisible);
    OBJ_SetControlFlags(object, (object->ul_ControlFlags & AI_C_ControlFlagsUpper) | OBJ_C_ControlFlag_ForceInactive);
    if (current) {
        WOR_RemoveObjectFromDisplay(object, current);
        WOR_RemoveObjectFromLists(current, object);
    }
    AI_DropScriptLink(object);
    return result;
}

void AI_EvalFunc_OBJReinit_C(OBJ_tdst_GameObject *object, int32_t mode) {
    if (!object) return;
    OBJ_Reinit(object, mode);
    // Bits 1 to 7 of the mode must all be set for the activation callbacks to run: 0xFE and 0xFF
    // pass, 0x7E does not. Bit 0 has no say.
    if ((mode & 0xFE) == 0xFE && (object->ul_IdentityFlags & OBJ_C_IdentityFlag_AI)) RunActivation(object);
}

int32_t AI_EvalFunc_OBJInWorldTable_C(OBJ_tdst_GameObject *object) {
    return object && InTable(WOR_gpst_CurrentWorld, object) ? 1 : 0;
}

void AI_EvalFunc_OBJWorldCopy_C(OBJ_tdst_GameObject *object, OBJ_tdst_GameObject *donor) {
    if (object) OBJ_MoveToWorldOf(object, donor);
}

// Compares the world pointers alone, so two objects that both have no world count as being in the
// same one.
int32_t AI_EvalFunc_OBJSameWorld_C(OBJ_tdst_GameObject *object, OBJ_tdst_GameObject *other) {
    return object && other && object->pst_World == other->pst_World ? 1 : 0;
}

void AI_EvalFunc_OBJWorldChange_C(OBJ_tdst_GameObject *object, int32_t key) {
    // Nothing changes for an object without a world or one already in the requested world. A key
    // whose world is not loaded also leaves the object where it is.
    if (!object || !object->pst_World || object->pst_World->ul_WorldKey == uint32_t(key)) return;
    WOR_tdst_World *to = WOR_FindLoadedWorld(uint32_t(key));
    if (to) Rehome(object, object->pst_World, to);
}

void AI_EvalFunc_OBJWorldReset_C(OBJ_tdst_GameObject *object) {
    WOR_tdst_World *main = MainWorld();
    if (!object || !object->pst_World || !main || object->pst_World == main) return;
    // Generated objects change tables as well as world pointer; for the others only the pointer
    // changes and the tables stay as they are.
    if (object->ul_IdentityFlags & OBJ_C_IdentityFlag_Generated)
        Rehome(object, object->pst_World, main);
    else
        object->pst_World = main;
}

// True means the object has left the lists. The flag is set even when there is no world to remove
// it from, and an object not in the active list, or marked to be kept, is left untouched.
bool AI_LeaveWorldLists(WOR_tdst_World *world, OBJ_tdst_GameObject *object) {
    if (!(object->ul_ControlFlags & OBJ_C_ControlFlag_InActiveList) ||
        (object->ul_ControlFlags & OBJ_C_ControlFlag_KeepInLists))
        return false;
    object->ul_ControlFlags |= OBJ_C_ControlFlag_RemovedFromLists;
    if (world) WOR_RemoveObjectFromLists(world, object);
    return true;
}

void AI_ReturnToWorldLists(WOR_tdst_World *world, OBJ_tdst_GameObject *object) {
    object->ul_ControlFlags &= ~OBJ_C_ControlFlag_RemovedFromLists;
    if (world) WOR_AddObjectToLists(world, object);
}

void AI_EvalFunc_OBJWorldListsLeave_C(OBJ_tdst_GameObject *object) {
    if (object) AI_LeaveWorldLists(WOR_gpst_CurrentWorld, object);
}

void AI_EvalFunc_OBJWorldListsReturn_C(OBJ_tdst_GameObject *object) {
    if (!object) return;
    AI_ReturnToWorldLists(WOR_gpst_CurrentWorld, object);
    // The rebuild request belongs to the script call; AI_ReturnToWorldLists used directly does not
    // make it.
    if (WOR_gpst_CurrentWorld) WOR_gpst_CurrentWorld->i_BroadPhaseRebuild = 1;
}

AI_tdst_Node *AI_EvalFunc_OBJMe(AI_tdst_Node *node) { return MakePlainEvaluator<&AI_EvalFunc_OBJMe_C>(node); }
AI_tdst_Node *AI_EvalFunc_OBJDuplicate(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_OBJDuplicate_C, Obj, AI_ArgVector, Arg>(node);
}

// Written out by hand because the result steers the script: destroying the object that runs it
// aborts the script, while destroying another continues at the next node.
AI_tdst_Node *AI_EvalFunc_OBJDestroy(AI_tdst_Node *node) {
    OBJ_tdst_GameObject *object = AI_gpst_CalledGameObject;
    if (AI_gi_FunctionStackLevel != 0 && object == AI_gpst_CurrentGameObject)
        ERR_AssertFailed(0, "AIfunctions_obj", kReportLine_DestroyInFunction, "AI_gi_FunctionStackLevel == 0 || pst_GO != AI_gpst_CurrentGameObject",
                         "The function [OBJ_Destroy] cannot be use inside a function", nullptr, 1);
    const int32_t result = OBJ_Destroy_C(object);
    // The called pair may still name the object just destroyed, so it is reset before the script
    // goes on.
    AI_ResetCalledPair();
    return result == kDestroyedSelf ? AI_Code(AI_C_Code_Abort) : node + 1;
}

AI_tdst_Node *AI_EvalFunc_OBJWasDestroyed(AI_tdst_Node *node) {
    // The word may name a freed object: it is compared, never followed.
    const uint32_t word = AI_TakeEntryWord();
    AI_PushInt(AI_WasDestroyed(Mem_WordTo<OBJ_tdst_GameObject>(AI_ResolveObjectWord(word))) ? 1 : 0);
    return node + 1;
}

AI_tdst_Node *AI_EvalFunc_OBJReinit(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_OBJReinit_C, Obj, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_OBJInWorldTable(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_OBJInWorldTable_C, Obj>(node);
}
AI_tdst_Node *AI_EvalFunc_OBJWorldCopy(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_OBJWorldCopy_C, Obj, Arg>(node);
}
AI_tdst_Node *AI_EvalFunc_OBJSameWorld(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_OBJSameWorld_C, Obj, Arg>(node);
}
AI_tdst_Node *AI_EvalFunc_OBJWorldChange(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_OBJWorldChange_C, Obj, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_OBJWorldReset(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_OBJWorldReset_C, Obj>(node);
}
AI_tdst_Node *AI_EvalFunc_OBJWorldListsLeave(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_OBJWorldListsLeave_C, Obj>(node);
}
AI_tdst_Node *AI_EvalFunc_OBJWorldListsReturn(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_OBJWorldListsReturn_C, Obj>(node);
}
