// Engine frame and world frame; see WORframe.h.
#include "engine/WORld/WORframe.h"

#include "ai/ai_frame.h"
#include "base/memory/address32.h"
#include "engine/OBJects/OBJaccess.h"
#include "engine/OBJects/OBJhierarchy.h"
#include "engine/WORld/WORview.h"
#include "engine/WORld/WORworld.h"
#include "engine/animation/ANIpass.h"
#include "engine/collision/COLbroadphase.h"
#include "engine/collision/COLframe.h"
#include "engine/collision/DYNpass.h"
#include "engine/events/EVEpass.h"
#include "engine/modifiers/MDFframe.h"
#include "engine/recorder_playback.h"
#include "engine/world.h"
#include "engine/world_change.h"

int WOR_gi_AIPassRunning = 0;
int WOR_gi_EventPassRunning = 0;
int ENG_gi_WorldListChangeRequest = 0;
int ENG_gi_ResetRequest = 0;
int ENG_gi_ScriptDestroyCount = 0;
int ENG_gi_FullResortRequest = 0;

template <class F> static void ForEachListed(const PtrTable *list, F f) {
    for (uint32_t *slot = list->pul_Base; slot && slot < list->pul_End; ++slot)
        if (!PtrTable_IsFree(*slot)) f(Mem_WordTo<OBJ_tdst_GameObject>(*slot));
}

void WOR_RebuildFlagList(PtrTable *list, uint32_t mask, const PtrTable *source) {
    PtrTable_Clear(list);
    ForEachListed(source, [&](OBJ_tdst_GameObject *o) {
        if ((o->ul_IdentityFlags & mask) == mask) PtrTable_AddWord(list, Mem_PtrToWord(o));
    });
}

constexpr int kMaxClimb = 256;

void WOR_RebuildAttachedList(WOR_tdst_World *world) {
    PtrTable_Clear(&world->st_AttachedToBone);
    ForEachListed(&world->st_HierarchyObjects, [&](OBJ_tdst_GameObject *o) {
        if (!(o->ul_IdentityFlags & OBJ_C_IdentityFlag_Hierarchy) || (o->ul_IdentityFlags & OBJ_C_IdentityFlag_Bone))
            return;
        OBJ_tdst_GameObject *father = OBJ_GetHierarchyFather(o);
        for (int steps = 0; father && steps < kMaxClimb; ++steps) {
            if (father->ul_IdentityFlags & OBJ_C_IdentityFlag_Bone) {
                WOR_AddToList(&world->st_AttachedToBone, Mem_PtrToWord(o));
                return;
            }
            if (!OBJ_pst_GetHierarchy(father)) return;
            father = OBJ_GetHierarchyFather(father);
        }
    });
}

void OBJ_HierarchyUpdateUnderBones(WOR_tdst_World *world) {
    ForEachListed(&world->st_AttachedToBone, OBJ_HierarchyUpdateGlobal);
}

static void SimulationPasses(WOR_tdst_World *world) {
    WOR_gi_EventPassRunning = 1;
    EVE_WorldEventPass(world);
    WOR_gi_EventPassRunning = 0;
    ANI_WorldAnimationPass(world);
    WOR_gi_AIPassRunning = 1;
    AI_MainCall(world);
    WOR_gi_AIPassRunning = 0;
    OBJ_HierarchyUpdateWorld(world);
    DYN_WorldPass(world);
    COL_DetectionPasses(world);
    COL_ApplyReportResponses(world, 0);
    OBJ_HierarchyUpdateWorld(world);
    if (AI_RunKind2Callbacks(world)) OBJ_HierarchyUpdateWorld(world);
}

static void PlaybackPasses(WOR_tdst_World *world) {
    REC_PlaybackStep(world);
    WOR_RebuildFlagList(&world->st_HierarchyObjects, OBJ_C_IdentityFlag_Hierarchy, &world->st_ActivObjects);
    WOR_RebuildAttachedList(world);
    OBJ_HierarchyUpdateWorld(world);
}

void WOR_OneFrame(WOR_tdst_World *world) {
    WOR_gpst_CurrentWorld = world;
    if (ENG_gi_FullResortRequest) COL_BroadPhaseSortAxes(world->pst_BroadPhase, 0);
    MDF_WorldFrameBegin(world);
    if (world->i_BroadPhaseRebuild) {
        COL_BroadPhaseRebuild(world->pst_BroadPhase, &world->st_AllWorldObjects);
        world->i_BroadPhaseRebuild = 0;
    }
    if (REC_IsPlayingBack())
        PlaybackPasses(world);
    else
        SimulationPasses(world);
    MDF_ApplyWorld(world);
    ANI_WorldPostModifierPass(world);
    OBJ_HierarchyUpdateUnderBones(world);
    WOR_View_RunCallbacks(world);
    MDF_WorldFrameEnd(world);
}

void ENG_OneFrame(CGameMenuManager *) {
    WOR_gi_AIPassRunning = 1;
    AI_RunWorldInstance();
    WOR_gi_AIPassRunning = 0;
    if (ENG_gi_WorldListChangeRequest || ENG_gi_ResetRequest) {
        if (ENG_gi_ResetRequest)
            ENG_ResetWorlds();
        else
            ENG_ApplyWorldChange();
        ENG_gi_WorldListChangeRequest = ENG_gi_ResetRequest = 0;
    }
    int end = WOR_gst_Universe.i_End;
    for (int i = 0; i < end; ++i) {
        const WOR_tdst_WorldTableEntry &entry = WOR_gst_Universe.ast_Entries[i];
        if ((entry.ul_Flags & WOR_C_EntryUsed) && (entry.ul_Flags & WOR_C_EntryActive) && entry.pst_World)
            WOR_OneFrame(entry.pst_World);
    }
    ENG_gi_ScriptDestroyCount = 0;
    ENG_gi_FullResortRequest = 0;
}
