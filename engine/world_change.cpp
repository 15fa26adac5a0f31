// World reset, world change and first-frame preparation; see world_change.h.
#include "engine/world_change.h"

#include "base/memory/address32.h"
#include "engine/WORld/WORframe.h"
#include "engine/WORld/WORworld.h"
#include "engine/DynamicLoading/cLoader.h"
#include "engine/WORld/WORportal.h"
#include "engine/script_links.h"
#include "engine/time_recorder.h"
#include "engine/world.h"
#include "menus/ingame/CGameMenuManager.h"


namespace {

constexpr int kScriptReset = 15;
constexpr int kCallbackWorldChangeFirst = 5;
constexpr int kCallbackWorldChangeSecond = 4;

// Visits every world of the world table (free slots skipped).
template <class F> void ForEachWorld(F visit) {
    for (int w = 0; w < WOR_gst_Universe.i_End; ++w) {
        const WOR_tdst_WorldTableEntry &entry = WOR_gst_Universe.ast_Entries[w];
        if ((entry.ul_Flags & WOR_C_EntryUsed) && entry.pst_World) visit(entry.pst_World);
    }
}

// Visits every live object of every world of the table. A callback may change
// an object table, so its bounds are read again after each visit.
template <class F> void ForEachObjectOfEveryWorld(F visit) {
    ForEachWorld([&](WOR_tdst_World *world) {
        PtrTable *table = &world->st_AllWorldObjects;
        for (uint32_t i = 0; PtrTable_FirstPair(table) + i < PtrTable_EndPair(table); ++i) {
            uint32_t word = PtrTable_FirstPair(table)[i].ul_Key;
            if (!PtrTable_IsFree(word)) visit(Mem_WordTo<OBJ_tdst_GameObject>(word));
        }
    });
}

} // namespace

void ENG_ResetWorlds() {
    if (g_pLoader) g_pLoader->Finish();
    if (g_pTimeRecorder) g_pTimeRecorder->ClearHistory();
    WOR_ForgetCrossedPortal();
    OVL_RemoveOwnerElements(0);
    ENG_gst_ScriptLinks.pfnv_ReinitWorldInstance();
    ENG_gst_ScriptLinks.pfnv_FactoryResetKeyMap();
    ++ENG_gul_ReferenceGeneration;
    if (ENG_gst_AppLinks.pfnv_ResetWorld)
        ForEachWorld([](WOR_tdst_World *world) { ENG_gst_AppLinks.pfnv_ResetWorld(world, kScriptReset); });
    ++ENG_gul_ReferenceGeneration;
    if (ENG_gst_AppLinks.pi_LoopRunning && *ENG_gst_AppLinks.pi_LoopRunning) ENG_ApplyWorldChange();
}

void ENG_ApplyWorldChange() {
    if (!ENG_gi_WorldListChangeRequest && !ENG_gi_ResetRequest) return;
    ENG_gst_ScriptLinks.pfnv_ResolveDynamicCalls();
    // The window refuses close requests while the loop is stopped: never during the callbacks.
    int32_t stopped = 0;
    int32_t *running = ENG_gst_AppLinks.pi_LoopRunning ? ENG_gst_AppLinks.pi_LoopRunning : &stopped;
    int32_t wasRunning = *running;
    *running = 1;
    ForEachObjectOfEveryWorld([](OBJ_tdst_GameObject *o) {
        if (o->ul_IdentityFlags & OBJ_C_IdentityFlag_AI) ENG_gst_ScriptLinks.pfni_RunCallback(o, kCallbackWorldChangeFirst);
    });
    ForEachObjectOfEveryWorld([](OBJ_tdst_GameObject *o) {
        if (o->ul_IdentityFlags & OBJ_C_IdentityFlag_AI) ENG_gst_ScriptLinks.pfni_RunCallback(o, kCallbackWorldChangeSecond);
        if (g_pTimeRecorder) g_pTimeRecorder->AddObject(o);
    });
    *running = wasRunning;
}
