// Engine frame and world frame; see WORframe.h.
#include "engine/WORld/WORframe.h"

#include <algorithm>
#include <utility>

#include "base/memory/address32.h"
#include "engine/OBJects/OBJaccess.h"
#include "engine/OBJects/OBJhierarchy.h"
#include "engine/WORld/WORview.h"
#include "engine/WORld/WORworld.h"
#include "engine/animation/ANIpose.h"
#include "engine/animation/ANIstep.h"
#include "engine/collision/COLbroadphase.h"
#include "engine/collision/COLframe.h"
#include "engine/collision/COLreportindex.h"
#include "engine/collision/DYNpass.h"
#include "engine/events/EVEpass.h"
#include "engine/modifiers/MDFframe.h"
#include "engine/recorder_playback.h"
#include "engine/script_links.h"
#include "engine/world.h"
#include "engine/world_change.h"

// Drives one engine frame: the world-level script instance runs, a requested reset or world change
// is applied, then the used and active worlds get their passes in a fixed order. The passes work
// on per-world pointer tables whose pairs hold an object's address word as key and a snapshot of
// its identity flags as value. The list functions rebuild, refresh, prune and sort such tables, so
// what one of them leaves in the value words decides what the next one sees as changed.
int WOR_gi_AIPassRunning = 0;
int WOR_gi_EventPassRunning = 0;
int ENG_gi_WorldListChangeRequest = 0;
int ENG_gi_ResetRequest = 0;
int ENG_gi_FullResortRequest = 0;

// The source's value words are refreshed on the way, so a later WOR_DropChangedFromList on source
// compares against the flags of this moment. The list must not be the source itself, since it is
// emptied before the walk.
void WOR_RebuildFlagList(PtrTable *list, uint32_t mask, const PtrTable *source) {
    PtrTable_Clear(list);
    for (PtrTable_tdst_Pair *p = PtrTable_FirstPair(source); p && p < PtrTable_EndPair(source); ++p) {
        if (PtrTable_IsFree(p->ul_Key)) continue;
        auto *o = Mem_WordTo<OBJ_tdst_GameObject>(p->ul_Key);
        p->ul_Value = o->ul_IdentityFlags;
        if ((o->ul_IdentityFlags & mask) == mask) WOR_AddToList(list, o);
    }
}

void WOR_RefreshListFlags(PtrTable *list) {
    for (PtrTable_tdst_Pair *p = PtrTable_FirstPair(list); p && p < PtrTable_EndPair(list); ++p)
        if (!PtrTable_IsFree(p->ul_Key)) p->ul_Value = Mem_WordTo<OBJ_tdst_GameObject>(p->ul_Key)->ul_IdentityFlags;
}

void WOR_DropChangedFromList(PtrTable *list, uint32_t mask) {
    for (PtrTable_tdst_Pair *p = PtrTable_FirstPair(list); p && p < PtrTable_EndPair(list); ++p) {
        if (PtrTable_IsFree(p->ul_Key)) continue;
        // The exclusive-or leaves the bits that changed since the snapshot: with 0x5 stored and
        // 0x4 now, mask 0x1 drops the entry and mask 0x4 keeps it.
        if ((p->ul_Value ^ Mem_WordTo<OBJ_tdst_GameObject>(p->ul_Key)->ul_IdentityFlags) & mask)
            PtrTable_RemoveAt(list, p);
    }
}

namespace {

// Priority bytes run from 0 to 254; a stored 255 sorts as 254.
constexpr uint32_t kPriorities = 255;
// Marks an entry already moved to its sorted place.
constexpr uint32_t kPlaced = 0x40000000;

uint32_t PriorityOf(const PtrTable_tdst_Pair &p) {
    const OBJ_tdst_Extended *ext = Mem_WordTo<OBJ_tdst_GameObject>(p.ul_Key)->pst_Extended;
    // An object without an extended record sorts last, as 254. The clamp also keeps the result a
    // valid index into the 255 counters.
    uint32_t priority = ext ? ext->uc_AIPriority : kPriorities - 1;
    return priority < kPriorities ? priority : kPriorities - 1;
}

// Counts the entries per priority; false when a free slot was met first.
bool CountPriorities(const PtrTable *list, uint32_t *counts) {
    std::fill(counts, counts + kPriorities, 0u);
    for (PtrTable_tdst_Pair *p = PtrTable_FirstPair(list); p < PtrTable_EndPair(list); ++p) {
        // A free slot has no object to read, and the sort needs entries without gaps; the caller
        // compacts and counts again from zero.
        if (PtrTable_IsFree(p->ul_Key)) return false;
        ++counts[PriorityOf(*p)];
    }
    return true;
}

} // namespace

void WOR_SortAIList(PtrTable *list) {
    if (!list->pul_Base) return;
    uint32_t next[kPriorities];
    while (!CountPriorities(list, next)) PtrTable_Compact(list);
    // Turns the counts into the first index of each priority: counts 2, 0, 3 become 0, 2, 2.
    uint32_t first = 0;
    for (uint32_t &slot : next) {
        uint32_t count = slot;
        slot = first;
        first += count;
    }
    PtrTable_tdst_Pair *pairs = PtrTable_FirstPair(list);
    uint32_t count = uint32_t(PtrTable_EndPair(list) - pairs);
    // The mark shares its bit with identity flag 0x40000000, so the value
    // words lose that bit during the sort and take it back from the objects.
    for (uint32_t i = 0; i < count; ++i) pairs[i].ul_Value &= ~kPlaced;
    for (uint32_t i = 0; i < count; ++i)
        while (!(pairs[i].ul_Value & kPlaced)) {
            // Each swap puts one entry in its final place and brings back the one that stood
            // there, until slot i holds a placed entry. Equal priorities may change order: 1, 0a,
            // 0b ends as 0b, 0a, 1.
            uint32_t to = next[PriorityOf(pairs[i])]++;
            std::swap(pairs[i], pairs[to]);
            pairs[to].ul_Value |= kPlaced;
        }
    // Bit 0x40000000 alone is taken afresh; the other bits stay the old snapshot, so changes in
    // them can still be detected.
    for (uint32_t i = 0; i < count; ++i)
        pairs[i].ul_Value = (pairs[i].ul_Value & ~kPlaced) |
                            (Mem_WordTo<OBJ_tdst_GameObject>(pairs[i].ul_Key)->ul_IdentityFlags & kPlaced);
}

void WOR_RebuildAttachedList(WOR_tdst_World *world) {
    PtrTable_Clear(&world->st_AttachedToBone);
    WOR_ForEachListed(&world->st_HierarchyObjects, [&](OBJ_tdst_GameObject *o) {
        if ((o->ul_IdentityFlags & OBJ_C_IdentityFlag_Hierarchy) && !(o->ul_IdentityFlags & OBJ_C_IdentityFlag_Bone) &&
            WOR_FindBoneAbove(o))
            WOR_AddToListOnce(&world->st_AttachedToBone, o);
    });
}

void OBJ_HierarchyUpdateUnderBones(WOR_tdst_World *world) {
    WOR_ForEachListed(&world->st_AttachedToBone, OBJ_HierarchyUpdateGlobal);
}

// The hierarchy is updated again after the script call and after the collision responses, so that
// the passes behind each update start from current placements. The third update is needed just
// when the callbacks answer nonzero.
static void SimulationPasses(WOR_tdst_World *world) {
    WOR_gi_EventPassRunning = 1;
    EVE_PlayWorldTracks(world);
    WOR_gi_EventPassRunning = 0;
    ANI_WorldAnimationPass(world);
    WOR_gi_AIPassRunning = 1;
    COL_OpenReportIndex(world);
    ENG_gst_ScriptLinks.pfnul_MainCall(world);
    COL_CloseReportIndex(world);
    WOR_gi_AIPassRunning = 0;
    OBJ_HierarchyUpdateWorld(world);
    DYN_WorldPass(world);
    COL_WorldCollision(world);
    COL_ProbePass(world);
    COL_ApplyReportResponses(world, 0);
    OBJ_HierarchyUpdateWorld(world);
    if (ENG_gst_ScriptLinks.pfni_RunCallbacksOfWorld(world, 2)) OBJ_HierarchyUpdateWorld(world);
}

static void PlaybackPasses(WOR_tdst_World *world) {
    REC_PlaybackStep(world);
    // The attached list is derived from the hierarchy list, so this order matters.
    WOR_RebuildFlagList(&world->st_HierarchyObjects, OBJ_C_IdentityFlag_Hierarchy, &world->st_ActivObjects);
    WOR_RebuildAttachedList(world);
    OBJ_HierarchyUpdateWorld(world);
}

void WOR_OneFrame(WOR_tdst_World *world) {
    WOR_gpst_CurrentWorld = world;
    if (world->i_AISortRequest) {
        WOR_SortAIList(&world->st_AIList);
        world->i_AISortRequest = 0;
    }
    // The request stays set here because the other worlds of the frame must see it too;
    // ENG_OneFrame clears it after its loop.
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
    ANI_WorldPosePass(world);
    // The earlier hierarchy updates ran before the pose pass, so objects hanging below a bone are
    // updated once more here.
    OBJ_HierarchyUpdateUnderBones(world);
    WOR_View_RunCallbacks(world);
    MDF_WorldFrameEnd(world);
}

void ENG_OneFrame(CGameMenuManager *) {
    WOR_gi_AIPassRunning = 1;
    ENG_gst_ScriptLinks.pfni_RunWorldInstance();
    WOR_gi_AIPassRunning = 0;
    // Done before the loop, while no world is in its passes. A reset wins over a world change, and
    // both requests are cleared either way.
    if (ENG_gi_WorldListChangeRequest || ENG_gi_ResetRequest) {
        if (ENG_gi_ResetRequest)
            ENG_ResetWorlds();
        else
            ENG_ApplyWorldChange();
        ENG_gi_WorldListChangeRequest = ENG_gi_ResetRequest = 0;
    }
    // The end is read once, so an entry added past it during the loop waits for the next frame.
    int end = WOR_gst_Universe.i_End;
    for (int i = 0; i < end; ++i) {
        const WOR_tdst_WorldTableEntry &entry = WOR_gst_Universe.ast_Entries[i];
        if ((entry.ul_Flags & WOR_C_EntryUsed) && (entry.ul_Flags & WOR_C_EntryActive) && entry.pst_World)
            WOR_OneFrame(entry.pst_World);
    }
    ENG_gst_ScriptLinks.pfnv_DestroyedListReset();
    ENG_gi_FullResortRequest = 0;
}
