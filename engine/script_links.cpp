// The script engine's links with their neutral answers, which stand until the
// script engine fills them at start; see script_links.h.
#include "engine/script_links.h"

#include "engine/OBJects/OBJstruct.h"

namespace {

// Supplies a complete table of do-nothing script links, so engine code can call through it without
// asking whether a script engine is present. The script engine replaces the answers in the same
// global table, and callers read whatever stands there at the time. The two null actors give the
// actor link a real array to point to, so both entries can be read.
OBJ_tdst_GameObject *g_noMainActors[2] = {nullptr, nullptr};

} // namespace

// Every pointer is set, so a new link needs an answer here as well, in the order of its
// declaration. The answers are chosen to let callers carry on: pfnb_RunObject returns true because
// false would end the caller's loop, and pfnul_RunNodes leaves its `left` flag untouched.
ENG_tdst_ScriptLinks ENG_gst_ScriptLinks = {
    .pfni_RunCallback = [](OBJ_tdst_GameObject *, int) { return 0; },
    .pfni_RunCallbacksOfWorld = [](WOR_tdst_World *, int) { return 0; },
    .pfnv_ForgetKeyedEntriesOn = [](const OBJ_tdst_GameObject *) {},
    .pfnul_MainCall = [](WOR_tdst_World *) { return 0u; },
    .pfni_RunWorldInstance = [] { return 0; },
    .pfnv_DestroyedListReset = [] {},
    .pfnv_ForgetDestroyed = [](const OBJ_tdst_GameObject *) {},
    .pfnb_RunObject = [](OBJ_tdst_GameObject *, bool) { return true; },
    .pfnv_FreeInstance = [](AI_tdst_Instance *, int) {},
    .pfnv_CopyInstance = [](OBJ_tdst_GameObject *, OBJ_tdst_GameObject *) {},
    .pfnv_ReinitInstance = [](AI_tdst_Instance *, int) {},
    .pfnb_BindInstance = [](OBJ_tdst_GameObject *) { return true; },
    .pfnv_FreeUnboundInstances = [] {},
    .pfnv_DetachInstance = [](void *) {},
    .pfnp_LoadInstance = [](uint32_t) -> void * { return nullptr; },
    .pfnb_LoadWorldInstance = [](uint32_t) { return false; },
    .pfnv_FreeWorldInstance = [] {},
    .pfnv_ReinitWorldInstance = [] {},
    .pfnv_ResetSectors = [] {},
    .pfnv_ObjectSectorLeave = [](OBJ_tdst_GameObject *) {},
    .pfnv_FactoryResetKeyMap = [] {},
    .pfnv_ResolveDynamicCalls = [] {},
    .pfnv_FreeLoadedFunctions = [] {},
    .pfnv_RemoveDelayedMessagesOf = [](OBJ_tdst_GameObject *) {},
    .pfnv_SendInts = [](OBJ_tdst_GameObject *, int32_t, int32_t, int32_t) {},
    .pfnf_ScriptTime = [] { return 0.0f; },
    .ul_NodeSize = 0,
    .pfnb_NodesEnd = [](const void *) { return false; },
    .pfnv_ResolveNodes = [](void *) {},
    .pfnul_RunNodes = [](void *, OBJ_tdst_GameObject *, bool *) { return 0u; },
    .pfnul_ScriptVarsSize = [](const OBJ_tdst_GameObject *) { return 0u; },
    .pfnv_StoreScript = [](EVE_tdst_ScriptSnapshot *, const OBJ_tdst_GameObject *) {},
    .pfnv_RestoreScript = [](OBJ_tdst_GameObject *, const EVE_tdst_ScriptSnapshot *) {},
    .ppst_MainActors = g_noMainActors,
};

// A null object or one without an extended record also gives null, so callers need not test first.
AI_tdst_Instance *ENG_ScriptInstance(const OBJ_tdst_GameObject *object) {
    return object && object->pst_Extended ? static_cast<AI_tdst_Instance *>(object->pst_Extended->pst_AI) : nullptr;
}
