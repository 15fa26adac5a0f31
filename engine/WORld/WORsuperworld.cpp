// The SuperWorld and main-thread world lists; see WORsuperworld.h.
#include "engine/WORld/WORsuperworld.h"

#include <algorithm>
#include <cstdio>

#include "base/log.h"
#include "base/memory/address32.h"
#include "engine/DynamicLoading/cLoader.h"
#include "engine/OBJects/OBJreset.h"
#include "engine/Text/TEXTload.h"
#include "engine/WORld/WORdisplay.h"
#include "engine/WORld/WORframe.h"
#include "engine/GRId/GRI_load.h"
#include "engine/WORld/WORload.h"
#include "engine/WORld/WORnetwork.h"
#include "engine/WORld/WORportal.h"
#include "engine/WORld/WORview.h"
#include "engine/WORld/WORworld.h"
#include "engine/modifiers/MDFportal.h"
#include "engine/script_links.h"
#include "engine/time_recorder.h"
#include "engine/world.h"
#include "engine/world_change.h"
#include "graphics/depth_list.h"
#include "graphics/display.h"
#include "graphics/effects.h"
#include "graphics/text/text_ops.h"
#include "graphics/textures.h"
#include "engine/sound/SNDITFstart.h"
#include "sdk/BIGfiles/BIGcomp.h"
#include "sdk/BIGfiles/BIGindex.h"
#include "sdk/BIGfiles/BIGopen.h"
#include "sdk/BIGfiles/BIGread.h"
#include "sdk/BIGfiles/LOAding/LOAdefs.h"
#include "sdk/INOut/INOjoystick.h"

bool WOR_gb_GameMode = true;

namespace {

constexpr uint32_t kResidentRoom = 30;
constexpr uint8_t kFirstWorldStart = 254;

WOR_tdst_World *g_superWorld = nullptr;
WOR_tdst_KeySet g_resident;
uint32_t g_mainWorldKey = BIG_C_NoKey;
bool g_firstLoad = true;
int g_superWorldCounter = 0;

// The archive position of a key, or BIG_C_NoKey when the archive lacks it.
uint32_t ListPositionOf(uint32_t key) {
    uint32_t position = BIG_FindKeyIndex(key);
    return position == key ? BIG_C_NoKey : position;
}

void ForgetWorld(uint32_t key) {
    if (WOR_tdst_World *world = WOR_FindLoadedWorld(key)) {
        WOR_RemoveWorld(g_superWorld, world);
        WOR_World_Destroy(world);
    }
    g_resident.erase(std::remove(g_resident.begin(), g_resident.end(), key), g_resident.end());
}

// Loads and merges one world that the archive has and that is not loaded yet.
void MakeResident(uint32_t key) {
    if (WOR_FindLoadedWorld(key)) return;
    LOA_BeginLoadKey(key, 0);
    if (ListPositionOf(key) == BIG_C_NoKey && !LOA_IsStreaming()) {
        LOA_EndLoadKey();
        LOG_Printf("WOR: world %08X is not in the archive: skipped\n", key);
        return;
    }
    WOR_tdst_World *world = WOR_LoadWorldForMerge(key);
    if (world) {
        MergeWorld(g_superWorld, world);
        Display_LoadWorldTextures(WOR_GetDisplay(g_superWorld), world);
    }
    LOA_EndLoadKey();
    if (!world) {
        LOG_Printf("WOR: world %08X refused: not merged\n", key);
        return;
    }
    g_resident.push_back(key);
    if (g_pLoader) g_pLoader->MarkMerged(key);
}

// Makes exactly the wanted worlds resident, the main world loaded last, and
// readies the SuperWorld for the next frame.
void UseWorlds(const WOR_tdst_KeySet &wanted, uint32_t mainKey) {
    g_mainWorldKey = mainKey;
    WOR_tdst_KeySet leaving;
    for (uint32_t key : g_resident)
        if (!std::binary_search(wanted.begin(), wanted.end(), key)) leaving.push_back(key);
    for (uint32_t key : leaving) ForgetWorld(key);
    for (uint32_t key : wanted)
        if (key != mainKey && !std::count(g_resident.begin(), g_resident.end(), key)) MakeResident(key);
    if (mainKey != BIG_C_NoKey && !std::count(g_resident.begin(), g_resident.end(), mainKey)) MakeResident(mainKey);
    WOR_tdst_World *main = mainKey == BIG_C_NoKey ? nullptr : WOR_FindLoadedWorld(mainKey);
    // The first main actor stands in the list's main world.
    if (OBJ_tdst_GameObject *hero = ENG_gst_ScriptLinks.ppst_MainActors[0]; hero && main) hero->pst_World = main;
    std::sort(g_resident.begin(), g_resident.end());
    if (main) TEXT_LoadWorldText(main->ul_TextKey);
    // The SuperWorld goes onto the display again, whatever the display last showed.
    if (ENG_gst_AppLinks.pb_ForceDisplayAttach) *ENG_gst_AppLinks.pb_ForceDisplayAttach = true;
    WOR_gpst_CurrentWorld = g_superWorld;
    ENG_PrepareWorld(g_superWorld);
    g_superWorld->i_BroadPhaseRebuild = 1;
// Not built: display command 35 to the first view's display and its renderer counter set to another counter plus 2000, no rule given: nothing says what either means to the graphics kit. Neither is sent.
    WOR_ResolveSubRecordKeys(g_superWorld);
    ENG_gst_ScriptLinks.pfnv_ResolveDynamicCalls();
    BIG_FreeTempBuffers();
    if (g_pTimeRecorder && !g_pTimeRecorder->IsRecording() && !g_pTimeRecorder->IsPlayingBack())
        g_pTimeRecorder->StartRecording();
    WOR_gpst_ViewWorld = g_superWorld;
    if (ENG_gst_AppLinks.pfnv_AttachDisplayWorld) ENG_gst_AppLinks.pfnv_AttachDisplayWorld();
    WOR_ActivateObjects(g_superWorld);
}

// The keys of a list's worlds, sorted, and its main world: from the archive's
// world-list index when asked and it holds the list, else from the list file
// (through a keyed load of its own unless keyLoaded).
uint32_t ExpandList(uint32_t listKey, int keyLoaded, bool index, WOR_tdst_KeySet *wanted) {
    BIG_tdst_WorldList indexed;
    if (index && BIG_FindWorldListIndex(listKey, &indexed)) {
        wanted->assign(indexed.pul_Keys, indexed.pul_Keys + indexed.ul_Count);
        std::sort(wanted->begin(), wanted->end());
        wanted->erase(std::unique(wanted->begin(), wanted->end()), wanted->end());
        return indexed.ul_Count ? indexed.pul_Keys[indexed.ul_Count - 1] : BIG_C_NoKey;
    }
    if (!keyLoaded) {
        LOA_BeginLoadKey(listKey, 0);
        LOA_SetLoadFlag(1);
    }
    const uint32_t mainKey = WOR_ExpandWorldList(listKey, wanted);
    if (!keyLoaded) LOA_EndLoadKey();
    return mainKey;
}

// False, with the list and why in the log, when none of the worlds the list
// names is loaded or loads: the switch would drop every world there is (and
// the objects that asked for it) for none.
bool Enterable(uint32_t listKey, const WOR_tdst_KeySet &wanted) {
    if (wanted.empty()) {
        LOG_Printf("WOR: world list %08X refused: it names no world; the worlds loaded stay\n", listKey);
        return false;
    }
    for (uint32_t key : wanted)
        if (WOR_FindLoadedWorld(key)) return true;
    const char *firstWhy = nullptr;
    for (uint32_t key : wanted) {
        const char *why = WOR_WorldFileRefusal(key);
        if (!why) return true;
        if (!firstWhy) firstWhy = why;
    }
    LOG_Printf("WOR: world list %08X refused: no world it names loads (%08X: %s; %u more); the worlds loaded stay\n",
               listKey, wanted.front(), firstWhy, unsigned(wanted.size() - 1));
    return false;
}

// The list's worlds, loaded into the SuperWorld; false when it is refused.
bool LoadWorldList(uint32_t listKey, int keyLoaded) {
    LOG_Printf("===========================Loading WOL: 0X%X===========================\n", listKey);
    WOR_tdst_KeySet wanted;
    const uint32_t mainKey = ExpandList(listKey, keyLoaded, LOA_IsStreaming(), &wanted);
    if (!Enterable(listKey, wanted)) return false;
    ENG_gi_WorldListChangeRequest = 1;
    // The display lets its world go and the kit's depth-sorted list starts
    // empty; the text tables and the buttons' enable mask start afresh.
    if (DisplayData *display = GFX_gpst_CurrentDisplay) Display_DetachWorld(display);
    DepthList_Reset();
// Not built: the graphics kit's camera reset at a world-list load, no rule given: the load resets the kit's camera, but nothing says which of its values. The display camera keeps its values until the view's camera sets it.
    TEXT_FreeTables(1);
    INO_ResetMasks();
    // A game's first list also starts the scripts' sectors and functions, the
    // text objects' key table and the scratch geometry afresh. Later lists,
    // by whichever route, keep them: objects of the worlds that stay still
    // name those sectors and key numbers (a sector goes with its owner).
    if (g_firstLoad) {
        ENG_gst_ScriptLinks.pfnv_ResetSectors();
        TextObj_ClearKeys();
        Effect_FreeScratchGeometry();
        ENG_gst_ScriptLinks.pfnv_FreeLoadedFunctions();
    }
    UseWorlds(wanted, mainKey);
    SNDITF_SwitchListBanks(listKey, 1);
    ++ENG_gul_ReferenceGeneration;
    return true;
}

// Switches to the list (through the world loader when there is one); false
// when it is refused.
bool SwitchList(uint32_t listKey) {
    WOR_ForgetCrossedPortal();
    // Without a world loader the list loads here, on the main thread.
    if (!g_pLoader) return LoadWorldList(listKey, 0);
    // The loader's pass may hold a keyed load open: it ends before the list is read here.
    g_pLoader->Finish();
    WOR_tdst_KeySet wanted;
    ExpandList(listKey, 0, true, &wanted);
    if (!Enterable(listKey, wanted)) return false;
    g_pLoader->SwitchWOLNow(listKey);
    if (ENG_gst_AppLinks.pfnv_UpdateButtons) ENG_gst_AppLinks.pfnv_UpdateButtons();
    return true;
}

} // namespace

void WOR_SetSuperWorld(WOR_tdst_World *world) { g_superWorld = world; }
WOR_tdst_World *WOR_GetSuperWorld() { return g_superWorld; }

WOR_tdst_World *WOR_CreateSuperWorld() {
    char name[60];
    std::snprintf(name, sizeof name, "SuperWorld %d", g_superWorldCounter++);
    WOR_tdst_World *world = WOR_World_Create(name, WOR_C_SuperWorldCapacity, true);
    WOR_Universe_Add(world, false);
    g_resident.reserve(kResidentRoom);
    if (WOR_gb_GameMode) {
        auto *loader = static_cast<cLoader *>(Allocator::Allocate(Mem_GetDefaultAllocator(), sizeof(cLoader)));
        new (loader) cLoader(world);
    }
    return world;
}

void WOR_DynamicLoadingClose() {
    if (cLoader *loader = g_pLoader) {
        // Its worlds are purged with it; the SuperWorld must still be there.
        loader->~cLoader();
        Mem_Free(loader);
    }
    if (g_superWorld) {
        // Each world removed frees the objects it alone still holds.
        while (!g_resident.empty()) ForgetWorld(g_resident.back());
        WOR_World_Destroy(g_superWorld);
    }
    WOR_tdst_KeySet().swap(g_resident);
    g_mainWorldKey = BIG_C_NoKey;
    // The next SuperWorld's first list loads on the main thread again.
    g_firstLoad = true;
    g_superWorld = nullptr;
    WOR_gpst_CurrentWorld = nullptr;
}

WOR_tdst_World *WOR_LoadWorldForMerge(uint32_t worldKey) {
    WOR_gpst_CurrentWorld = g_superWorld;
    WOR_tdst_World *world = WOR_ResolveWorld(worldKey);
    if (!world) return nullptr;
    WOR_ForEachObject(world, [world](OBJ_tdst_GameObject *o) {
        if ((o->uc_StatusFlags & WOR_C_StatusFlag_InSuperWorld) || (o->uc_MiscFlags & WOR_C_MiscFlag_Prepared)) return;
        OBJ_EnterWorld(world, o, 0, 0);
        OBJ_PrepareForWorld(world, o, 0);
    });
    ENG_PrepareWorld(world);
    return world;
}

void MergeWorld(WOR_tdst_World *superWorld, WOR_tdst_World *world) {
    WOR_ForEachObject(superWorld, [](OBJ_tdst_GameObject *o) { o->uc_StatusFlags |= WOR_C_StatusFlag_InSuperWorld; });
    ENG_LoaderCheckpoint("MergeWorld");
    WOR_ForEachObject(world, [superWorld, world](OBJ_tdst_GameObject *o) {
        if (o->uc_StatusFlags & WOR_C_StatusFlag_InSuperWorld) return;
        o->pst_World = world;
        WOR_AddObject(superWorld, o, 0);
        ENG_LoaderCheckpoint("MergeWorld", 1);
        o->uc_StatusFlags |= WOR_C_StatusFlag_InSuperWorld;
    });
    superWorld->st_WorldMatrix = world->st_WorldMatrix;
    superWorld->ul_FileSettingA = world->ul_FileSettingA;
    superWorld->i_LODThreshold = world->i_LODThreshold;
    NET_MergeNetworks(superWorld, world);
    GRI_AddWorldGrids(world->pst_AllGrids);
    ++ENG_gul_ReferenceGeneration;
}

void WOR_RemoveWorld(WOR_tdst_World *superWorld, WOR_tdst_World *world) {
    WOR_ForEachObject(world, [superWorld, world](OBJ_tdst_GameObject *o) {
        ENG_LoaderCheckpoint("WOR_RemoveWorld");
        // Held by another loaded world: it only leaves this one, which must
        // not free it, however many worlds are removed before any is destroyed.
        if (o->ul_WorldCount > 1) {
            WOR_LeaveWorld(world, o);
            if (o->pst_World == world) o->pst_World = nullptr;
            return;
        }
        if (!(o->uc_StatusFlags & WOR_C_StatusFlag_InSuperWorld)) return;
        WOR_RemoveObjectFromLists(superWorld, o);
        WOR_RemoveObjectFromDisplay(o, superWorld);
        PtrTable_RemoveKey(&superWorld->st_AllWorldObjects, Mem_PtrToWord(o));
        o->uc_StatusFlags &= uint8_t(~WOR_C_StatusFlag_InSuperWorld);
    });
    ENG_LoaderCheckpoint("WOR_RemoveWorld", 1);
    PortalMgr_FreeWorldList(world->pst_PortalObjects);
    world->pst_PortalObjects = nullptr;
    NET_RemoveNetworks(superWorld, world);
    GRI_FreeGridList(&world->pst_AllGrids);
}

void WOR_ResolveSubRecordKeys(WOR_tdst_World *world) {
    constexpr int kFirstKeyWord = 11, kLastKeyWord = 14;
    WOR_ForEachObject(world, [](OBJ_tdst_GameObject *o) {
        if ((o->uc_MiscFlags & WOR_C_MiscFlag_KeysResolved) || (o->ul_IdentityFlags & OBJ_C_IdentityFlag_Generated))
            return;
        o->uc_MiscFlags |= WOR_C_MiscFlag_KeysResolved;
        OBJ_ResolveAfterLoad(o);
        if (!(o->ul_IdentityFlags & OBJ_C_IdentityFlag_DesignStruct) || !o->pst_Extended ||
            !o->pst_Extended->pst_Design)
            return;
        uint32_t *words = o->pst_Extended->pst_Design->aul_Words;
        for (int i = kFirstKeyWord; i <= kLastKeyWord; ++i) {
            if (!words[i]) continue;
            uint32_t position = ListPositionOf(words[i]);
            void *loaded = position == BIG_C_NoKey ? nullptr : LOA_FindAddress(position);
            if (loaded) words[i] = Mem_PtrToWord(loaded);
        }
    });
    ENG_gst_ScriptLinks.pfnv_FreeUnboundInstances();
}

WOR_tdst_World *WOR_LoadWOL(uint32_t listKey, int keyLoaded) {
    if (!g_firstLoad) return SwitchList(listKey) ? g_superWorld : nullptr;
    // A refused list leaves the next one the first.
    if (!LoadWorldList(listKey, keyLoaded)) return nullptr;
    g_firstLoad = false;
    return g_superWorld;
}

WOR_tdst_World *WOR_SwitchWOL(uint32_t listKey) {
    if (!SwitchList(listKey)) return nullptr;
    const uint32_t mainKey = WOR_GetMainWorldKey();
    return mainKey == BIG_C_NoKey ? nullptr : WOR_FindLoadedWorld(mainKey);
}

WOR_tdst_World *WOR_FindLoadedWorld(uint32_t key) {
    uint32_t position = ListPositionOf(key);
    // In speed mode a file the archive lacks comes from a stream and is recorded under its key.
    if (position == BIG_C_NoKey && LOA_gb_SpeedMode) position = key;
    return position == BIG_C_NoKey ? nullptr
                             : static_cast<WOR_tdst_World *>(LOA_FindAddressLoadedBy(position, WOR_ReadWorldFile));
}

// With a loader, its resident set (which the main thread's first list joined) and, once it has
// merged a list, its main world.
const WOR_tdst_KeySet &WOR_GetResidentKeys() { return g_pLoader ? g_pLoader->ResidentSet() : g_resident; }
uint32_t WOR_GetMainWorldKey() {
    return g_pLoader && g_pLoader->MergedKey() ? g_pLoader->MainWorldKey() : g_mainWorldKey;
}

void WOR_StartFromKey(uint32_t key) {
    WOR_DynamicLoadingClose();
    ENG_gst_ScriptLinks.pfnv_FreeWorldInstance();
    WOR_gpst_ViewWorld = nullptr;
    WOR_guc_WorldState = kFirstWorldStart;
    WOR_SetSuperWorld(WOR_CreateSuperWorld());
    LOA_BeginLoadKey(key, 0);
    bool instance = key != BIG_C_NoKey && ENG_gst_ScriptLinks.pfnb_LoadWorldInstance(key);
    LOA_EndLoadKey();
    // Like the key loader, key 0 names nothing.
    if (instance || key == BIG_C_NoKey || key == 0) return;
    // No world-level instance to load the first world list: the start world
    // becomes the SuperWorld's only world, and the SuperWorld runs.
    WOR_tdst_KeySet start(1, key);
    UseWorlds(start, key);
    ENG_gi_WorldListChangeRequest = 1;
    WOR_Universe_Activate(WOR_GetWorldIndex(g_superWorld));
    WOR_tdst_World *world = WOR_FindLoadedWorld(key);
    if (!world) return;
    LOG_Printf("World \"%s\" (0x%08X) started: %u objects\n", world->sz_Name, key, world->st_AllWorldObjects.ul_NbUsed);
}
