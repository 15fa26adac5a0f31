// What the engine and the renderer need of the script engine, which sits above
// them: object callbacks, the script passes of a frame, instance copies, resets
// and detaches, the message hooks, the sector and factory resets, the script
// parts of event tracks and recorder snapshots, and the two main actors.
//
// The script engine fills ENG_gst_ScriptLinks when the program starts (its
// statics, ai/ai_engine_links.cpp, which every program linking it brings in).
// Until then, or in a program without the script engine, every link is the
// neutral answer of engine/script_links.cpp: no callback runs, no instance
// exists, no main actor is loaded. The records name script types by
// declaration only. Main thread.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;
struct WOR_tdst_World;
struct AI_tdst_Instance;
struct EVE_tdst_ScriptSnapshot;

struct ENG_tdst_ScriptLinks {
    // Callbacks: the kind's function of the object's model; the result it returns.
    int (*pfni_RunCallback)(OBJ_tdst_GameObject *object, int kind);
    int (*pfni_RunCallbacksOfWorld)(WOR_tdst_World *world, int kind);
    // Every holder drops its keyed entries that run on the object, which is being removed.
    void (*pfnv_ForgetKeyedEntriesOn)(const OBJ_tdst_GameObject *object);
    // A frame's script passes, the world instance's run and the list of objects destroyed in it.
    uint32_t (*pfnul_MainCall)(WOR_tdst_World *world);
    int (*pfni_RunWorldInstance)();
    void (*pfnv_DestroyedListReset)();
    void (*pfnv_ForgetDestroyed)(const OBJ_tdst_GameObject *object);
    // Makes the object (which holds an instance) the current one and, with
    // run, runs its script for the frame; false when the script asks its
    // caller's loop to end.
    bool (*pfnb_RunObject)(OBJ_tdst_GameObject *object, bool run);
    // Instances.
    void (*pfnv_FreeInstance)(AI_tdst_Instance *instance, int yield);
    void (*pfnv_CopyInstance)(OBJ_tdst_GameObject *source, OBJ_tdst_GameObject *destination);
    void (*pfnv_ReinitInstance)(AI_tdst_Instance *instance, int force);
    bool (*pfnb_BindInstance)(OBJ_tdst_GameObject *object); // false: the object keeps no instance
    void (*pfnv_FreeUnboundInstances)(); // after a pass that bound objects
    void (*pfnv_DetachInstance)(void *instance);
    void *(*pfnp_LoadInstance)(uint32_t position); // the loader's callback for an instance key
    // The world-level instance, sectors, factory keys and native calls.
    bool (*pfnb_LoadWorldInstance)(uint32_t key);
    void (*pfnv_FreeWorldInstance)();
    void (*pfnv_ReinitWorldInstance)();
    void (*pfnv_ResetSectors)();
    void (*pfnv_ObjectSectorLeave)(OBJ_tdst_GameObject *object);
    void (*pfnv_FactoryResetKeyMap)();
    void (*pfnv_ResolveDynamicCalls)();
    void (*pfnv_FreeLoadedFunctions)(); // the script-defined functions' records
    // Messages.
    void (*pfnv_RemoveDelayedMessagesOf)(OBJ_tdst_GameObject *object);
    void (*pfnv_SendInts)(OBJ_tdst_GameObject *object, int32_t id, int32_t int1, int32_t int2);
    // The script clock in seconds.
    float (*pfnf_ScriptTime)();
    // Script-call events: the node list's size per node and whether it ends
    // with its end node, its resolution, and its run on a target object (the
    // value it left, *left set when it left one).
    uint32_t ul_NodeSize;
    bool (*pfnb_NodesEnd)(const void *lastNode);
    void (*pfnv_ResolveNodes)(void *nodes);
    uint32_t (*pfnul_RunNodes)(void *nodes, OBJ_tdst_GameObject *target, bool *left);
    // Recorder snapshots of an object's script: its variables' size (0 without
    // an instance), and the track words and variables stored and restored.
    uint32_t (*pfnul_ScriptVarsSize)(const OBJ_tdst_GameObject *object);
    void (*pfnv_StoreScript)(EVE_tdst_ScriptSnapshot *snapshot, const OBJ_tdst_GameObject *object);
    void (*pfnv_RestoreScript)(OBJ_tdst_GameObject *object, const EVE_tdst_ScriptSnapshot *snapshot);
    // The two main actors (object reference codes 1 and 2), null while none is loaded.
    OBJ_tdst_GameObject **ppst_MainActors;
};
extern ENG_tdst_ScriptLinks ENG_gst_ScriptLinks;

// The script instance an object holds, null without one.
AI_tdst_Instance *ENG_ScriptInstance(const OBJ_tdst_GameObject *object);
