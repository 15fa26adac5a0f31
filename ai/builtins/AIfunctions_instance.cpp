// Instance, model and global-table built-ins. The global object table is the
// pair of main actors: cleared at script-engine start and when its object
// leaves the world, otherwise changed only by scripts. Callback entries live
// in the holder's instance, which frees them at its reinitialisation.
#include "ai/builtins/AIinstance_builtins.h"

#include "ai/AIerror.h"
#include "ai/AIinterp.h"
#include "ai/ai.h"
#include "ai/ai_world.h"
#include "ai/builtins/AIevaluator.h"
#include "base/memory/allocator.h"
#include "engine/OBJects/OBJstruct.h"

OBJ_tdst_GameObject *AI_gpst_MainActors[2] = {nullptr, nullptr};

namespace {

int Every(const OBJ_tdst_GameObject *object, uint32_t period) {
    if (!object) return 0;
    return (uint32_t(AI_guc_FrameCounter) + object->ul_Serial) % period == 0;
}

OBJ_tdst_GameObject **Slot(int32_t slot) {
    if (slot == 0 || slot == 1) return &AI_gpst_MainActors[slot];
    AI_ScriptError("a global object slot outside 0-1");
    return nullptr;
}

// The extended record of the object whose AI byte is used; a script error without one.
OBJ_tdst_Extended *ByteHolder(OBJ_tdst_GameObject *object) {
    if (object && object->pst_Extended) return object->pst_Extended;
    AI_ScriptError("the AI byte of an object without extended record");
    return nullptr;
}

AI_tdst_Instance *HolderInstance(OBJ_tdst_GameObject *holder) {
    AI_tdst_Instance *instance = AI_InstanceOf(holder);
    if (!instance) AI_ScriptError("a callback of an object without script instance");
    return instance;
}

int32_t ByteGet(OBJ_tdst_GameObject *object) {
    OBJ_tdst_Extended *ext = ByteHolder(object);
    return ext ? ext->uc_AIPriority : 0;
}

// A model value: its word names the model record (only compared, never read).
struct ArgModel {
    using Type = const AI_tdst_Model *;
    static Type Take() { return Mem_WordTo<const AI_tdst_Model>(AI_TakeEntryWord()); }
};

} // namespace

int AI_EvalFunc_AIEveryOtherFrame_C(OBJ_tdst_GameObject *object) { return Every(object, 2); }
int AI_EvalFunc_AIEvery5Frames_C(OBJ_tdst_GameObject *object) { return Every(object, 5); }
int AI_EvalFunc_AIEvery11Frames_C(OBJ_tdst_GameObject *object) { return Every(object, 11); }

int AI_EvalFunc_AIModelIs_C(OBJ_tdst_GameObject *object, const AI_tdst_Model *model) {
    const AI_tdst_Instance *instance = AI_InstanceOf(object);
    return instance && instance->pst_Model == model;
}

void AI_EvalFunc_AIByteSet_C(OBJ_tdst_GameObject *object, int32_t value) {
    if (OBJ_tdst_Extended *ext = ByteHolder(object)) ext->uc_AIPriority = uint8_t(value);
}

void AI_EvalFunc_AIGlobalSet_C(OBJ_tdst_GameObject *object, int32_t slot) {
    if (OBJ_tdst_GameObject **s = Slot(slot)) *s = object;
}

OBJ_tdst_GameObject *AI_EvalFunc_AIGlobalGet_C(int32_t slot) {
    OBJ_tdst_GameObject **s = Slot(slot);
    return s ? *s : nullptr;
}

void AI_EvalFunc_AIGlobalClear_C(int32_t slot) {
    if (OBJ_tdst_GameObject **s = Slot(slot)) *s = nullptr;
}

void AI_EvalFunc_AIKeyedEntryAdd_C(OBJ_tdst_GameObject *object, OBJ_tdst_GameObject *holder, int32_t kind,
                                   AI_tdst_Function *function) {
    AI_tdst_Instance *instance = HolderInstance(holder);
    if (!instance) return;
    AI_tdst_Callback *entry = nullptr;
    // A script that registers on each run (a track run every frame) would grow
    // the array by one equal entry a run, and the callback would run as often.
    for (int32_t i = 0; i < instance->i_NbCallbacks; ++i) {
        const AI_tdst_Callback &existing = instance->pst_Callbacks[i];
        if (existing.pst_Function == function && existing.i_Kind == kind && existing.pst_Object == object) return;
        if (!existing.pst_Function && !entry) entry = &instance->pst_Callbacks[i];
    }
    if (!entry) {
        // Reallocate throws "There is not enough memory!" and leaves the array as it was.
        uint32_t size = uint32_t(instance->i_NbCallbacks + 1) * sizeof(AI_tdst_Callback);
        instance->pst_Callbacks = static_cast<AI_tdst_Callback *>(
            Allocator::Reallocate(Mem_GetDefaultAllocator(), instance->pst_Callbacks, size));
        AI_HoldKeyedEntries(instance);
        entry = &instance->pst_Callbacks[instance->i_NbCallbacks++];
    }
    *entry = {function, kind, object};
}

void AI_EvalFunc_AIKeyedEntryRemove_C(OBJ_tdst_GameObject *object, OBJ_tdst_GameObject *holder, int32_t kind,
                                      AI_tdst_Function *function) {
    AI_tdst_Instance *instance = HolderInstance(holder);
    if (!instance) return;
    for (int32_t i = 0; i < instance->i_NbCallbacks; ++i) {
        AI_tdst_Callback &entry = instance->pst_Callbacks[i];
        if (entry.pst_Function == function && entry.i_Kind == kind && entry.pst_Object == object) {
            entry.pst_Function = nullptr;
            return;
        }
    }
}

AI_tdst_Node *AI_EvalFunc_AIEveryOtherFrame(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_AIEveryOtherFrame_C, AI_ArgCalledObject>(node);
}
AI_tdst_Node *AI_EvalFunc_AIEvery5Frames(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_AIEvery5Frames_C, AI_ArgCalledObject>(node);
}
AI_tdst_Node *AI_EvalFunc_AIEvery11Frames(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_AIEvery11Frames_C, AI_ArgCalledObject>(node);
}
AI_tdst_Node *AI_EvalFunc_AIModelIs(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_AIModelIs_C, AI_ArgCalledObject, ArgModel>(node);
}
AI_tdst_Node *AI_EvalFunc_AIByteGet(AI_tdst_Node *node) { return MakeEvaluator<&ByteGet, AI_ArgCalledObject>(node); }
AI_tdst_Node *AI_EvalFunc_AIByteSet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_AIByteSet_C, AI_ArgCalledObject, AI_ArgInt>(node);
}
AI_tdst_Node *AI_EvalFunc_AIGlobalSet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_AIGlobalSet_C, AI_ArgCalledObject, AI_ArgInt>(node);
}
AI_tdst_Node *AI_EvalFunc_AIGlobalGet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_AIGlobalGet_C, AI_ArgInt>(node);
}
AI_tdst_Node *AI_EvalFunc_AIGlobalClear(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_AIGlobalClear_C, AI_ArgInt>(node);
}
AI_tdst_Node *AI_EvalFunc_AIKeyedEntryAdd(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_AIKeyedEntryAdd_C, AI_ArgCalledObject, AI_ArgObject, AI_ArgInt,
                         AI_ArgFunction>(node);
}
AI_tdst_Node *AI_EvalFunc_AIKeyedEntryRemove(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_AIKeyedEntryRemove_C, AI_ArgCalledObject, AI_ArgObject, AI_ArgInt,
                         AI_ArgFunction>(node);
}
