/*
 * Chains registered row lists through their own pst_Next and searches them linearly by key, so a
 * list must stay alive while registered. Separately, it compares a function's stamp with the
 * world's reference generation.
 */
#include "ai/AIcompiled.h"

#include "engine/world_change.h"

namespace {

AI_tdst_CompiledList *g_lists = nullptr;

} // namespace

void AI_RegisterCompiledList(AI_tdst_CompiledList *list) {
    // Appending at the end means that the earlier list wins when two hold the same key.
    AI_tdst_CompiledList **end = &g_lists;
    while (*end) {
        if (*end == list) return;
        end = &(*end)->pst_Next;
    }
    list->pst_Next = nullptr;
    *end = list;
}

void AI_UnregisterCompiledList(AI_tdst_CompiledList *list) {
    for (AI_tdst_CompiledList **at = &g_lists; *at; at = &(*at)->pst_Next) {
        if (*at != list) continue;
        *at = list->pst_Next;
        list->pst_Next = nullptr;
        return;
    }
}

AI_tdpfn_Native AI_FindCompiledFunction(uint32_t key, uint32_t *words) {
    if (words) *words = 0;
    if (key == 0xFFFFFFFF) return nullptr; // the terminator's key
    for (const AI_tdst_CompiledList *list = g_lists; list; list = list->pst_Next)
        for (int32_t i = 0; i < list->i_Count; ++i)
            if (list->pst_Rows[i].ul_Key == key) {
                if (words) *words = list->ul_Words;
                return list->pst_Rows[i].pfn_Native;
            }
    return nullptr;
}

int AI_GetCompiledFunctionCount() {
    int rows = 1;
    for (const AI_tdst_CompiledList *list = g_lists; list; list = list->pst_Next) rows += list->i_Count;
    return rows;
}

bool AI_ReferencesStale(AI_tdst_Function *function) {
    if (function->ul_Stamp == ENG_gul_ReferenceGeneration) return false;
    // The stamp is taken before the caller has resolved anything: the next call gives false, so a
    // true answer must be acted on at once.
    function->ul_Stamp = ENG_gul_ReferenceGeneration;
    return true;
}
