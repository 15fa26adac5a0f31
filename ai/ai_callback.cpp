// An object's script callbacks of one kind: the model's callback of that kind
// (an entry of its variable description), then every registered callback of
// that kind, each on its own object. Kinds 4 and 5 (activation) run once
// until the activation bit is cleared again.
#include <cstdint>

#include "ai/AIinterp.h"
#include "ai/AIrun.h"
#include "ai/ai_objects.h"
#include "ai/ai_world.h"
#include "engine/OBJects/OBJstruct.h"

namespace {

constexpr int kKindActivate = AI_C_Callback_Activate;
constexpr int kKindPreActivate = AI_C_Callback_PreActivate;
constexpr int kKindRemove = AI_C_Callback_Remove;
constexpr int kKindUnload = AI_C_Callback_Unload;

// The model's callback of the kind, or null.
AI_tdst_Function *ModelCallback(const AI_tdst_Model *model, int kind) {
    // The kind is the index into the model's table; an entry within the count can still be null,
    // so callers test the result.
    const AI_tdst_VarsDesc *desc = model->pst_VarsDesc;
    if (!desc || !desc->ppst_Callbacks || kind >= desc->i_NbCallbacks) return nullptr;
    return desc->ppst_Callbacks[kind];
}

// Kind 5 sets the activation bit unless a kind-4 callback is still to come.
bool PreActivationSetsBit(const AI_tdst_Instance *instance) {
    if (ModelCallback(instance->pst_Model, kKindActivate)) return false;
    // List order decides: the first entry that has a function and is of kind 4 or 5 settles the
    // answer. Kind 5 before kind 4 gives true, 4 before 5 gives false.
    for (int32_t i = 0; i < instance->i_NbCallbacks; ++i) {
        const AI_tdst_Callback &c = instance->pst_Callbacks[i];
        if (!c.pst_Function) continue;
        if (c.i_Kind == kKindActivate) return false;
        if (c.i_Kind == kKindPreActivate) return true;
    }
    // Entries of other kinds alone give true, an empty list false.
    return instance->i_NbCallbacks > 0;
}

void RunOn(OBJ_tdst_GameObject *object, AI_tdst_Function *function) {
    AI_gpst_CurrentGameObject = AI_gpst_CalledGameObject = object;
    AI_gul_PushOffset = 0;
    AI_gi_PushLevel = 0;
    AI_gpst_CurrentInstance = AI_gpst_CalledInstance = AI_InstanceOf(object);
    // The cursor is a local variable, so the run starts at the function's first node and leaves
    // the object's track positions alone.
    AI_tdst_Node *position = function->pst_Nodes;
    AI_RunFunction(function, &position, AI_gul_SizeLocalStack, AI_gul_StackOffset);
}

} // namespace

// Returns 1 once the checks below are passed, even when no callback of this kind is found; 0 means
// that the object was turned away.
int AI_RunCallback(OBJ_tdst_GameObject *object, int kind) {
    AI_tdst_Instance *instance = AI_InstanceOf(object);
    if (!instance || !instance->pst_Model) return 0;
    const AI_tdst_VarsDesc *desc = instance->pst_Model->pst_VarsDesc;
    bool modelHasCallbacks = desc && desc->i_NbCallbacks > 0 && desc->ppst_Callbacks;
    if (!modelHasCallbacks && instance->i_NbCallbacks <= 0) return 0;

    bool activated = object->uc_MiscFlags & OBJ_C_MiscFlag_Activated;
    // A forced-inactive object still gets its unload callback, and its remove callback only if it
    // had been activated. Activation kinds stop here without setting the bit.
    if (object->ul_ControlFlags & OBJ_C_ControlFlag_ForceInactive) {
        if (kind != kKindUnload && !(kind == kKindRemove && activated)) return 0;
    } else if (kind == kKindActivate || kind == kKindPreActivate) {
        if (activated) return 0;
        // The bit is set before any callback runs, so a callback that asks for activation of the
        // same object again gets 0 instead of recursing.
        if (kind == kKindActivate || PreActivationSetsBit(instance)) object->uc_MiscFlags |= OBJ_C_MiscFlag_Activated;
    }

    // Callbacks can start in the middle of another script, and RunOn overwrites the current object
    // and instance, so the interrupted script's state is kept here and put back at the end.
    AI_tdst_Node **track = AI_gpul_CurrentTrack;
    AI_tdst_Function *function = AI_gpst_CurrentFunction;
    OBJ_tdst_GameObject *current = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *currentInstance = AI_gpst_CurrentInstance;
    uint32_t stackOffset = AI_gul_StackOffset, frame = AI_gul_SizeLocalFrame, base = AI_gul_SizeLocalStack;
    int32_t stackLevel = AI_gi_StackLevel;

    if (AI_tdst_Function *entry = ModelCallback(instance->pst_Model, kind)) RunOn(object, entry);
    for (int32_t i = 0; i < instance->i_NbCallbacks; ++i) {
        // The entry is copied and the count read again each turn, because the callback may change
        // the list while it runs.
        const AI_tdst_Callback c = instance->pst_Callbacks[i];
        if (c.pst_Function && c.i_Kind == kind) RunOn(c.pst_Object, c.pst_Function);
    }

    AI_gpul_CurrentTrack = track;
    AI_gpst_CurrentFunction = function;
    AI_gpst_CurrentGameObject = AI_gpst_CalledGameObject = current;
    AI_gpst_CurrentInstance = AI_gpst_CalledInstance = currentInstance;
    AI_gul_StackOffset = stackOffset;
    AI_gi_StackLevel = stackLevel;
    AI_gul_SizeLocalFrame = frame;
    AI_gul_SizeLocalStack = base;
    return 1;
}
