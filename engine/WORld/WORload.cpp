// World file and object-list readers; see WORload.h.
#include "engine/WORld/WORload.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/log.h"
#include "base/memory/address32.h"
#include "base/memory/allocator.h"
#include "engine/OBJects/OBJcreate.h"
#include "engine/OBJects/OBJidentity.h"
#include "engine/OBJects/OBJload.h"
#include "engine/OBJects/OBJreset.h"
#include "engine/WORld/WORskeleton.h"
#include "engine/animation/ACTset.h"
#include "engine/animation/ANIbones.h"
#include "engine/animation/ANIobject.h"
#include "engine/animation/ANIpose.h"
#include "engine/collision/COLobject.h"
#include "engine/modifiers/MDFshadow.h"
#include "engine/modifiers/MDFstruct.h"
#include "graphics/effects/particle_state.h"
#include "graphics/geometry.h"
#include "graphics/material.h"
#include "graphics/visual.h"
#include "engine/world_change.h"
#include "engine/GRId/GRI_load.h"
#include "engine/WORld/WORkeylist.h"
#include "engine/WORld/WORnetwork.h"
#include "engine/WORld/WORview.h"
#include "engine/WORld/WORworld.h"
#include "sdk/BIGfiles/BIGcomp.h"
#include "sdk/BIGfiles/BIGopen.h"
#include "sdk/BIGfiles/BIGread.h"
#include "sdk/BIGfiles/LOAding/LOAdefs.h"
#include "sdk/BIGfiles/LOAding/LOAread.h"

namespace {

constexpr uint32_t kMaxInitialObjects = 4000;
constexpr uint8_t kRequiredUnrecorded = LOA_C_Required | LOA_C_KeepUnrecorded;
constexpr uint32_t kCollisionIdentity =
    OBJ_C_IdentityFlag_ColMap | OBJ_C_IdentityFlag_ZoneSetA | OBJ_C_IdentityFlag_ZoneSetB;

// The world whose file is being read; the object-list reader fills its table.
WOR_tdst_World *g_loadingWorld = nullptr;

void *RefuseWorld(const char *what) {
    LOG_Printf("WOR: world file refused: %s\n", what);
    return nullptr;
}

// The fields of a world file's header that loading uses.
struct WorldHeader {
    uint32_t count;
    char name[60];
    uint32_t muteListKey;
    MATH_tdst_Matrix matrix;
    float ratio;
    uint32_t settingA;
    int32_t lod;
    uint32_t gridKey, objectListKey, networksKey, textKey;
};

// Reads the header of the world file at position (or the next file of the
// open stream); answers why the file is not a world, or null.
const char *ReadWorldHeader(uint32_t position, WorldHeader *header) {
    uint32_t length = 0;
    void *data = BIG_ReadFileAtPos(position, &length, 1);
    if (!data) return "no data";
    LOA_tdst_Cursor cursor = LOA_Cursor(data, length);
    LOA_tdst_Cursor *c = &cursor;
    if (LOA_ReadULong(c, 0) != WOR_C_WowMagic) return "no \".wow\" magic";
    if (LOA_ReadULong(c, 0) != WOR_C_WowVersion) return "version is not 3";
    header->count = LOA_ReadULong(c, 0);
    LOA_ReadULong(c, LOA_C_NotInStream);
    LOA_ReadString(c, header->name, sizeof header->name, 0);
    header->muteListKey = LOA_ReadULong(c, 0);
    LOA_ReadMatrix(c, &header->matrix, 0);
    header->ratio = LOA_ReadFloat(c, 0);
    header->settingA = LOA_ReadULong(c, 0);
    LOA_ReadULong(c, LOA_C_NotInStream);
    header->lod = int32_t(LOA_ReadULong(c, 0));
    LOA_ReadData(c, nullptr, 44, LOA_C_NotInStream);
    header->gridKey = LOA_ReadULong(c, 0);
    uint32_t secondGridKey = LOA_ReadULong(c, 0);
    if (secondGridKey != 0 && secondGridKey != BIG_C_NoKey) header->gridKey = secondGridKey;
    header->objectListKey = LOA_ReadULong(c, 0);
    header->networksKey = LOA_ReadULong(c, 0);
    header->textKey = LOA_ReadULong(c, 0);
    return c->b_Failed ? "truncated" : nullptr;
}

} // namespace

void *WOR_ReadWorldFile(uint32_t position) {
    WorldHeader h;
    if (const char *why = ReadWorldHeader(position, &h)) return RefuseWorld(why);

    // The table grows as objects come: a count from the file only hints its first size.
    WOR_tdst_World *world = WOR_World_Create(h.name, h.count < kMaxInitialObjects ? h.count : kMaxInitialObjects, false);
    world->ul_NbTotalGameObjects = h.count;
    world->ul_WorldKey = LOA_GetCurrentRefKey();
    if (!Matrix_IsTypeCorrect(&h.matrix)) Matrix_SetIdentity(&h.matrix);
    world->st_WorldMatrix = h.matrix;
    world->pst_View[0].f_Ratio = h.ratio;
    world->ul_FileSettingA = h.settingA;
    world->i_LODThreshold = h.lod < 0 || h.lod > 255 ? 0 : h.lod;
    bool textPresent = h.textKey != 0 && h.textKey != BIG_C_NoKey && BIG_FindKeyIndex(h.textKey) != BIG_C_NoKey &&
                       BIG_FindKeyIndex(h.textKey) != h.textKey;
    world->ul_TextKey = textPresent ? h.textKey : BIG_C_NoKey;
    g_loadingWorld = world;
    // Each world reads its own copy: a record shared through the key loader would outlive its first owner.
    if (h.muteListKey != 0 && h.muteListKey != BIG_C_NoKey)
        LOA_AddPendingRef(h.muteListKey, &world->pst_MuteList, WOR_ReadKeyList, LOA_C_KeepUnrecorded);
    LOA_AddPendingRefNoDestination(h.objectListKey, WOR_ReadObjectList, kRequiredUnrecorded);
    if (h.gridKey != 0 && h.gridKey != BIG_C_NoKey)
        LOA_AddPendingRef(h.gridKey, &world->pst_AllGrids, GRI_LoadGridList, LOA_C_Required);
    if (h.networksKey != 0 && h.networksKey != BIG_C_NoKey)
        LOA_AddPendingRef(h.networksKey, &world->pst_Networks, NET_ReadNetworkList, 0);
    return world;
}

const char *WOR_WorldFileRefusal(uint32_t key) {
    LOA_BeginLoadKey(key, 0);
    const uint32_t position = BIG_FindKeyIndex(key);
    // Read outside the key loader: a stream is told which file to give.
    LOA_SetExpectedKey(key);
    WorldHeader header;
    const char *why = !LOA_IsStreaming() && (position == BIG_C_NoKey || position == key) ? "not in the archive"
                                                                                     : ReadWorldHeader(position, &header);
    LOA_SetExpectedKey(BIG_C_NoKey);
    LOA_EndLoadKey();
    return why;
}

void *WOR_ReadObjectList(uint32_t position) {
    WOR_tdst_World *world = g_loadingWorld;
    uint32_t length = 0;
    void *data = BIG_ReadFileAtPos(position, &length, 1);
    if (!world || !data) return nullptr;
    uint32_t entry = LOA_IsStreaming() ? 4 : 8;
    uint32_t count = length / entry;
    PtrTable *table = &world->st_AllWorldObjects;
    uint32_t used = table->ul_NbUsed + table->ul_NbFree;
    // Slots must not move once their addresses are queued: make room for all first.
    PtrTable_Resize(table, used + count + 1);
    LOA_tdst_Cursor cursor = LOA_Cursor(data, count * entry);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t key = LOA_ReadULong(&cursor, 0);
        LOA_ReadULong(&cursor, LOA_C_NotInStream);
        if (!key) continue;
        PtrTable_tdst_Pair *slot = PtrTable_EndPair(table);
        PtrTable_Add(table, 0, 0);
        LOA_AddPendingRefWord(key, &slot->ul_Key, OBJ_ul_GameObjectCallback, LOA_C_Required);
    }
    return nullptr;
}

// Two keys of an object list may reach one record: the object is listed once,
// or it would be counted and freed twice.
static void DropRepeatedObjects(WOR_tdst_World *world) {
    PtrTable *table = &world->st_AllWorldObjects;
    std::vector<uint32_t, MemAllocator<uint32_t>> seen;
    for (PtrTable_tdst_Pair *p = PtrTable_FirstPair(table); p < PtrTable_EndPair(table); ++p)
        if (!PtrTable_IsFree(p->ul_Key)) seen.push_back(p->ul_Key);
    std::sort(seen.begin(), seen.end());
    if (std::adjacent_find(seen.begin(), seen.end()) == seen.end()) return;
    seen.clear();
    for (PtrTable_tdst_Pair *p = PtrTable_FirstPair(table); p < PtrTable_EndPair(table); ++p) {
        if (PtrTable_IsFree(p->ul_Key)) continue;
        auto at = std::lower_bound(seen.begin(), seen.end(), p->ul_Key);
        if (at == seen.end() || *at != p->ul_Key) {
            seen.insert(at, p->ul_Key);
            continue;
        }
        LOG_Printf("WOR: world \"%s\" (0x%08X): object at position 0x%08X is listed twice: second entry skipped\n",
                   world->sz_Name, world->ul_WorldKey, LOA_FindKeyOfAddress(Mem_WordToPtr(p->ul_Key)));
        PtrTable_RemoveAt(table, p);
    }
}

WOR_tdst_World *WOR_ResolveWorld(uint32_t key) {
    WOR_tdst_World *world = nullptr;
    LOA_AddPendingRef(key, &world, WOR_ReadWorldFile, LOA_C_Required);
    LOA_Resolve();
    g_loadingWorld = nullptr;
    if (!world) return nullptr;
    DropRepeatedObjects(world);
    WOR_ForEachObject(world, [world](OBJ_tdst_GameObject *object) {
        if (!object->pst_World) object->pst_World = world;
        ++object->ul_WorldCount;
    });
    return world;
}

namespace {

constexpr uint32_t kVisualShadowReceiver = 0x10000;
constexpr uint32_t kVisualNoShadowReceiver = 0x200;
constexpr uint32_t kVisualShadowCaster = 0x80000000u;
constexpr uint32_t kMaterialShadowReceiver = 0x80;

bool ReceivesShadows(const Material *material) {
    return material && (material->ul_Flags & kMaterialShadowReceiver);
}

// The visual's material makes it a shadow receiver: a single material by its
// own flag, a multi-material when any sub-material the geometry's elements use has it.
bool MaterialMakesReceiver(GraphicObject *material, const Geometry *geometry) {
    if (GRO_GetType(material) != GRO_C_TypeMultiMaterial)
        return ReceivesShadows(Material_GetSubMaterialData(material, -1));
    for (int32_t e = 0; geometry && e < geometry->l_NbElements; ++e)
        if (ReceivesShadows(Material_GetSubMaterialData(material, geometry->dst_Element[e].l_MaterialId))) return true;
    return false;
}

// Readies a visual for its object's world: a particle state matches its
// generator, the colour table holds a colour for every vertex of its
// geometry, the receiver flag follows the material, and an object with a
// shadow modifier marks its visual.
void PrepareVisual(OBJ_tdst_GameObject *object) {
    if (!(object->ul_IdentityFlags & OBJ_C_IdentityFlag_Visu) || !object->pst_Base) return;
    auto *visual = static_cast<OBJ_tdst_Visual *>(object->pst_Base->pst_Visual);
    if (!visual) return;
    auto *graphic = static_cast<GraphicObject *>(visual->pst_GraphicObject);
    if (!graphic) {
        Mem_Free(visual->pul_Table);
        visual->pul_Table = nullptr;
        return;
    }
// Not built: the visual's two lighting arrays, no rule given: preparing an object for its world rebuilds them, but nothing says what they hold or what reads them. They stay as the visual has them.
    const int type = GRO_GetType(graphic);
    // Particles left from before the generator last changed (say, reset while
    // the object was out of every world) go now, not at the first draw.
    if (type == GRO_C_TypeParticleGenerator)
        ParticleState_Ready(visual, reinterpret_cast<ParticleGenerator *>(graphic));
    Geometry *geometry = GraphicObject_GetGeometry(graphic);
    if (type == GRO_C_TypeGeometry && visual->pul_Table && visual->pul_Table[0] < uint32_t(geometry->l_NbPoints)) {
        const uint32_t count = uint32_t(geometry->l_NbPoints);
        auto *table = static_cast<uint32_t *>(OBJ_AllocZeroed((count + 1) * 4));
        std::memcpy(table + 1, visual->pul_Table + 1, visual->pul_Table[0] * 4);
        table[0] = count;
        Mem_Free(visual->pul_Table);
        visual->pul_Table = table;
    }
    if (type == GRO_C_TypeGeometry || type == GRO_C_TypeLOD) {
        visual->ul_VisualFlags &= ~kVisualShadowReceiver;
        if (MaterialMakesReceiver(static_cast<GraphicObject *>(visual->pst_Material), geometry) &&
            !(visual->ul_VisualFlags & kVisualNoShadowReceiver))
            visual->ul_VisualFlags |= kVisualShadowReceiver;
    }
    if (MDF_FindModifier(object, MDF_C_TypeShadow, 1, 0)) visual->ul_VisualFlags |= kVisualShadowCaster;
}

} // namespace

void OBJ_PrepareForWorld(WOR_tdst_World *world, OBJ_tdst_GameObject *object, int registerObject) {
    if (registerObject) {
        WOR_World_AddObject(world, object);
        WOR_AddObject(world, object, 0);
    }
    // A group flag without a group record is dropped.
    if ((object->ul_IdentityFlags & OBJ_C_IdentityFlag_Group) && !(object->pst_Extended && object->pst_Extended->pst_Group))
        OBJ_ChangeIdentityFlags(object, object->ul_IdentityFlags & ~OBJ_C_IdentityFlag_Group, 0xFFFFFFFFu);
    OBJ_RetainSharedRecords(object);
    if (object->ul_IdentityFlags & OBJ_C_IdentityFlag_Hierarchy)
        if (OBJ_tdst_Hierarchy *hierarchy = OBJ_pst_GetHierarchy(object))
            if (OBJ_IsObjectAddress(hierarchy->pst_Father)) hierarchy->pst_Father->ul_ControlFlags |= OBJ_C_ControlFlag_MayBeFather;
    PrepareVisual(object);
    // An object with a kit starts action 0. One that plays its lists without a
    // kit takes its reference from where it stands against the lists' first
    // root key, or its first frame would throw it to the key itself. The
    // bones' geometry decides how its skeleton is drawn.
    if (ANI_tdst_Anim *anim = ANI_ObjectAnim(object)) {
        if (anim->pst_ActionKit) ACT_SetAction(object, 0, 0, nullptr);
        else if (anim->uc_Activity & ANI_C_Active_Action) ANI_RefreshPose(object, 3);
        ANI_UpdateSkeletonFlag(object);
    }
    world->i_BroadPhaseRebuild = 1;
    object->uc_MiscFlags |= WOR_C_MiscFlag_Prepared;
}

void OBJ_EnterWorld(WOR_tdst_World *world, OBJ_tdst_GameObject *object, int initialise, int prepare) {
    OBJ_ReinitVisuals(object);
    OBJ_LinkBorrowedMatrices(object);
    if (object->ul_IdentityFlags & kCollisionIdentity) COL_AttachObjectCollision(object);
    if (object->ul_IdentityFlags & OBJ_C_IdentityFlag_Anims) OBJ_SetupSkeletonOnce(object);
    if (prepare) OBJ_PrepareForWorld(world, object, 1);
    if (initialise) OBJ_ResolveAfterLoad(object);
}

void WOR_ClearVisualCaches(PtrTable *table) {
    constexpr uint32_t kFirstLighting = 0x10, kSecondLighting = 0x20;
    WOR_ForEachListed(table, [](OBJ_tdst_GameObject *o) {
        if (!o->pst_Base || !o->pst_Base->pst_Visual) return;
        if (o->ul_IdentityFlags & OBJ_C_IdentityFlag_Anims) {
            ANI_ClearCachedValues(static_cast<ANI_tdst_Anim *>(o->pst_Base->pst_Visual));
            return;
        }
        if (!(o->ul_IdentityFlags & OBJ_C_IdentityFlag_Visu)) return;
        auto *visual = static_cast<OBJ_tdst_Visual *>(o->pst_Base->pst_Visual);
        if (visual->ul_VisualFlags & kFirstLighting) visual->ap_Lighting[0] = nullptr;
        if (visual->ul_VisualFlags & kSecondLighting) visual->ap_Lighting[1] = nullptr;
    });
}

WOR_tdst_World *WOR_LoadWorld(uint32_t key, int initialise) {
    LOG_Printf("\nLoading world: 0x%08X\n", key);
    if (key == BIG_C_NoKey) return nullptr;
    uint32_t position = BIG_FindKeyIndex(key);
    if (position != BIG_C_NoKey && position != key)
        if (void *known = LOA_FindAddressLoadedBy(position, WOR_ReadWorldFile))
            return static_cast<WOR_tdst_World *>(known);
    WOR_tdst_World *world = WOR_ResolveWorld(key);
    if (!world) return nullptr;
    WOR_ActivateObjects(world);
    // Objects the SuperWorld holds were prepared when it took them.
    WOR_ForEachObject(world, [world, initialise](OBJ_tdst_GameObject *object) {
        if (object->uc_StatusFlags & WOR_C_StatusFlag_InSuperWorld) return;
        WOR_gpst_CurrentWorld = world;
        OBJ_EnterWorld(world, object, initialise, 1);
    });
    // A world loaded on its own keeps no grids: they never enter the engine's table.
    if (world->pst_AllGrids) GRI_ClearWorldGridList(world);
    return world;
}

WOR_tdst_World *WOR_LoadAndRegister(uint32_t key, int, int initialise) {
    WOR_tdst_World *world = WOR_LoadWorld(key, initialise);
    if (!world) return nullptr;
    ENG_PrepareWorld(world);
    if (WOR_GetWorldIndex(world) < 0) WOR_Universe_Add(world, false);
    return world;
}
