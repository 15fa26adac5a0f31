// The script engine's side of the engine's script links (engine/script_links.h),
// filled with the program's statics. Every program that links the script engine
// brings this file in (ai/CMakeLists.txt asks the linker for AI_gb_EngineLinked),
// so the engine below reaches the scripts without naming them.
#include "ai/AIinterp.h"
#include "ai/AIload.h"
#include "ai/AIrun.h"
#include "ai/AIstruct.h"
#include "ai/ai.h"
#include "ai/ai_frame.h"
#include "ai/ai_messages.h"
#include "ai/ai_objects.h"
#include "ai/ai_sector.h"
#include "ai/ai_world.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/events/EVEtyped.h"
#include "engine/script_links.h"

#include <algorithm>
#include <cstring>

namespace {

// An event's script call runs on its target as the current object, between
// the interpreter's current and called pairs of the code that played the track.
uint32_t RunNodes(void *nodes, OBJ_tdst_GameObject *target, bool *left) {
    // Only the current pair is saved; on the way out the called pair is set equal to it, whatever
    // it was before.
    AI_tdst_Instance *savedInstance = AI_gpst_CurrentInstance;
    OBJ_tdst_GameObject *savedObject = AI_gpst_CurrentGameObject;
    // The nodes run with an object but no instance, so code reached from here must cope with a
    // null current and called instance.
    AI_gpst_CurrentInstance = AI_gpst_CalledInstance = nullptr;
    AI_gpst_CurrentGameObject = AI_gpst_CalledGameObject = target;
    uint32_t value = AI_RunNodesNested(static_cast<AI_tdst_Node *>(nodes), left);
    AI_gpst_CurrentInstance = AI_gpst_CalledInstance = savedInstance;
    AI_gpst_CurrentGameObject = AI_gpst_CalledGameObject = savedObject;
    return value;
}

// With run false this only makes the object current and reports true. Otherwise the result is that
// of AI_RunInstance, where false tells the script pass to stop running further objects. The object
// stays current afterwards; nothing is restored.
bool RunObject(OBJ_tdst_GameObject *object, bool run) {
    AI_gpst_CurrentGameObject = AI_gpst_CalledGameObject = object;
    return !run || AI_RunInstance(AI_InstanceOf(object));
}

// Any missing link on the way to the variables, from the instance to its buffer, counts as size 0,
// which lets the store and restore below skip the copy.
uint32_t ScriptVarsSize(const OBJ_tdst_GameObject *object) {
    const AI_tdst_Instance *instance = AI_InstanceOf(object);
    if (!instance || !instance->pst_Model || !instance->pst_Model->pst_VarsDesc || !instance->pc_VarsBuffer) return 0;
    return instance->pst_Model->pst_VarsDesc->ul_Size;
}

// The caller provides the record with its variable buffer and sets ul_VarsSize to that buffer's
// capacity first. An object without an instance leaves the record untouched.
void StoreScript(EVE_tdst_ScriptSnapshot *s, const OBJ_tdst_GameObject *object) {
    const AI_tdst_Instance *instance = AI_InstanceOf(object);
    if (!instance) return;
    for (int t = 0; t < AI_C_NbTracks; ++t) {
        // Track positions are kept as plain pointers, not copies of the nodes, so a record is
        // usable only while the script lists it points into stay loaded.
        s->apst_TrackNode[t] = instance->apst_TrackNode[t];
        s->apst_TrackFunction[t] = instance->apst_TrackFunction[t];
    }
    // The smaller size wins, so neither buffer is overrun: a record of 64 bytes and variables of
    // 48 copy 48.
    uint32_t size = std::min(s->ul_VarsSize, ScriptVarsSize(object));
    if (size) std::memcpy(s->pc_Vars, instance->pc_VarsBuffer, size);
}

// Mirror of StoreScript: each track gets back both its node and its function, which belong
// together. An object that has no instance by now is left as it is.
void RestoreScript(OBJ_tdst_GameObject *object, const EVE_tdst_ScriptSnapshot *s) {
    AI_tdst_Instance *instance = AI_InstanceOf(object);
    if (!instance) return;
    for (int t = 0; t < AI_C_NbTracks; ++t) {
        instance->apst_TrackNode[t] = static_cast<AI_tdst_Node *>(s->apst_TrackNode[t]);
        instance->apst_TrackFunction[t] = static_cast<AI_tdst_Function *>(s->apst_TrackFunction[t]);
    }
    // The record was sized for the variables the model had when the entry was made.
    uint32_t size = std::min(s->ul_VarsSize, ScriptVarsSize(object));
    // Variables beyond the recorded size keep their present values: a record of 48 bytes restored
    // into 64 leaves the last 16 alone.
    if (size) std::memcpy(instance->pc_VarsBuffer, s->pc_Vars, size);
}

} // namespace

// The initializer runs during static initialization and assigns the whole structure, so links set
// earlier are replaced and members not named here get their defaults. Static initializers in other
// source files must not count on the links, since the order between files is not fixed. The extern
// is needed because a namespace-scope const would otherwise be private to this file and the linker
// could not find it.
extern const bool AI_gb_EngineLinked = [] {
    ENG_gst_ScriptLinks = {
        .pfni_RunCallback = AI_RunCallback,
        .pfni_RunCallbacksOfWorld = AI_RunCallbacksOfWorld,
        .pfnv_ForgetKeyedEntriesOn = AI_ForgetKeyedEntriesOn,
        .pfnul_MainCall = AI_MainCall,
        .pfni_RunWorldInstance = AI_RunWorldInstance,
        .pfnv_DestroyedListReset = AI_DestroyedList_Reset,
        .pfnv_ForgetDestroyed = AI_ForgetDestroyed,
        .pfnb_RunObject = RunObject,
        .pfnv_FreeInstance = AI_FreeInstance,
        .pfnv_CopyInstance = AI_CopyInstance,
        .pfnv_ReinitInstance = AI_ReinitInstance,
        .pfnb_BindInstance = AI_BindInstance,
        .pfnv_FreeUnboundInstances = AI_FreeUnboundInstances,
        .pfnv_DetachInstance = AI_DetachInstance,
        .pfnp_LoadInstance = AI_ul_CallbackLoadInstance,
        .pfnb_LoadWorldInstance = AI_LoadWorldInstance,
        .pfnv_FreeWorldInstance = AI_FreeWorldInstance,
        .pfnv_ReinitWorldInstance = AI_ResetWorldInstance,
        .pfnv_ResetSectors = AI_ResetSectors,
        .pfnv_ObjectSectorLeave = AI_ObjectSectorLeave,
        .pfnv_FactoryResetKeyMap = AI_Factory_ResetKeyMap,
        .pfnv_ResolveDynamicCalls = AI_ResolveDynamicCalls,
        .pfnv_FreeLoadedFunctions = AI_FreeLoadedFunctions,
        .pfnv_RemoveDelayedMessagesOf = AI_RemoveDelayedMessagesOf,
        .pfnv_SendInts = AI_EvalFunc_MSGSendInts_C,
        .pfnf_ScriptTime = AI_EvalFunc_TIMEGet_C,
        .ul_NodeSize = sizeof(AI_tdst_Node),
        .pfnb_NodesEnd = [](const void *last) {
            // The end of a node list is marked by its category, so the engine can find it through
            // this test without knowing the node layout.
            return static_cast<const AI_tdst_Node *>(last)->uc_Category == AI_C_Category_End;
        },
        .pfnv_ResolveNodes = [](void *nodes) { AI_ResolveNodes(static_cast<AI_tdst_Node *>(nodes), nullptr, -1); },
        .pfnul_RunNodes = RunNodes,
        .pfnul_ScriptVarsSize = ScriptVarsSize,
        .pfnv_StoreScript = StoreScript,
        .pfnv_RestoreScript = RestoreScript,
        .ppst_MainActors = AI_gpst_MainActors,
    };
    // The value carries no information; it only gives the constant an initializer that has to run.
    return true;
}();
