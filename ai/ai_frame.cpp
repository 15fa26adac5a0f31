// The per-frame script pass. It walks the world's AI list, which the world
// frame sorts by priority before the pass runs.
#include "ai/ai_frame.h"

#include "ai/AIinterp.h"
#include "ai/AIrun.h"
#include "ai/ai_messages.h"
#include "ai/ai_objects.h"
#include "ai/ai_sector.h"
#include "ai/ai_world.h"
#include "base/memory/address32.h"
#include "engine/OBJects/OBJaccess.h"
#include "engine/WORld/WORstruct.h"
#include "engine/WORld/WORworld.h"
#include "engine/world_change.h"

namespace {

// The table the script pass and the world's callbacks walk: a pair table of
// (object word, identity flags) in priority order.
PtrTable *ScriptObjects(WOR_tdst_World *world) { return &world->st_AIList; }

uint32_t EntryCount(const PtrTable *table) {
    return table->pul_Base ? uint32_t(PtrTable_EndPair(table) - PtrTable_FirstPair(table)) : 0;
}

// The object of entry i; null for a free slot.
OBJ_tdst_GameObject *EntryObject(const PtrTable *table, uint32_t i) {
    uint32_t word = PtrTable_FirstPair(table)[i].ul_Key;
    return PtrTable_IsFree(word) ? nullptr : Mem_WordTo<OBJ_tdst_GameObject>(word);
}

// Longest chain of fathers followed; a longer one is a loop from bad data.
constexpr int kMaxFathers = 256;
constexpr uint16_t kExtFlag_RunWhenDrawn = 0x0004;

} // namespace

int AI_RunWorldInstance() {
    if (!WOR_gpst_WorldAIInstance) return 0;
    AI_gpst_CurrentGameObject = AI_gpst_CalledGameObject = nullptr;
    return AI_RunInstance(WOR_gpst_WorldAIInstance);
}

uint32_t AI_MainCall(WOR_tdst_World *world) {
    AI_FreeUnboundInstances(); // objects bound outside a world's load pass
    AI_guc_FrameCounter += 1;
    AI_ProcessDelayedMessages();
    PtrTable *table = ScriptObjects(world);
    uint32_t counter = world->ul_AICounter;
    bool stopped = false;
    for (uint32_t i = 0; i < EntryCount(table); ++i) {
        OBJ_tdst_GameObject *object = EntryObject(table, i);
        if (!object || !(object->ul_ControlFlags & OBJ_C_ControlFlag_ActiveThisFrame)) continue;
        if (OBJ_TestStatusFlags(object, counter, OBJ_C_StatusFlag_AIDone)) continue;
        if (stopped) {
            // Skipped objects still take this pass's mark, or the next pass would count them as done.
            OBJ_ChangeStatusFlags(object, counter, OBJ_C_StatusFlag_AIDone);
            continue;
        }
        if (object->pst_Extended && (object->pst_Extended->uw_Flags & kExtFlag_RunWhenDrawn) && !object->uc_DisplaySize)
            continue;
        int fathers = 0;
        for (OBJ_tdst_Hierarchy *h = OBJ_pst_GetHierarchy(object);
             h && h->pst_Father && !OBJ_TestStatusFlags(h->pst_Father, counter, OBJ_C_StatusFlag_AIDone) &&
             fathers < kMaxFathers;
             h = OBJ_pst_GetHierarchy(object)) {
            object = h->pst_Father;
            ++fathers;
        }
        if (fathers) --i;
        OBJ_ChangeStatusFlags(object, counter, OBJ_C_StatusFlag_AIDone);
        AI_tdst_Instance *instance = AI_InstanceOf(object);
        if (!instance) continue;
        uint32_t control = object->ul_ControlFlags;
        if (!(control & OBJ_C_ControlFlag_ForceInvisible) &&
            (object->ul_IdentityFlags & (OBJ_C_IdentityFlag_Visu | OBJ_C_IdentityFlag_Anims)) &&
            !(control & OBJ_C_ControlFlag_NoSectorUpdate))
            AI_UpdateObjectSector(object);
        AI_gpst_CurrentGameObject = AI_gpst_CalledGameObject = object;
        if (!(control & OBJ_C_ControlFlag_ForceInactive) && !AI_RunInstance(instance)) stopped = true;
    }
    return ++world->ul_AICounter;
}

// Only while the main loop turns (the application's APP_gb_MainLoopRunning,
// reached through ENG_gst_AppLinks).
int AI_RunCallbacksOfWorld(WOR_tdst_World *world, int kind) {
    if (!ENG_gst_AppLinks.pi_LoopRunning || !*ENG_gst_AppLinks.pi_LoopRunning) return 0;
    PtrTable *table = ScriptObjects(world);
    int ran = 0;
    for (uint32_t i = 0; i < EntryCount(table); ++i) {
        OBJ_tdst_GameObject *object = EntryObject(table, i);
        if (object && (object->ul_IdentityFlags & OBJ_C_IdentityFlag_AI) && AI_RunCallback(object, kind)) ran = 1;
    }
    return ran;
}
