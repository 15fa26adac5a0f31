// The light kind (row 2): registration, the file loader of versions 0 to 9
// with the fog-zone tables, and the last release; see light.h.
#include "base/log.h"
#include "base/memory/allocator.h"
#include "graphics/color.h"
#include "graphics/light.h"
#include "sdk/BIGfiles/LOAding/LOAdefs.h"
#include "sdk/BIGfiles/LOAding/LOAread.h"
#include "sdk/MATHs/MATHscalar.h"

namespace {

// Flags of files before version 3 that later versions give other meanings.
constexpr uint32_t kOldUseInWorld = 0x8;
// The 0xFF00 part takes in LIGHT_C_ListedForDisplay, LIGHT_C_DescriptorKind5 and
// LIGHT_C_InShadowToo, so a light from such a file comes out with none of them. It also takes in
// 0x100, which kSetBeforeVersion3 puts back.
constexpr uint32_t kClearedBeforeVersion3 = 0x60 | 0xFF00 | 0x80000;
constexpr uint32_t kSetBeforeVersion3 = 0x100;

uint32_t Kind(const Light *light) { return light->ul_Flags & LIGHT_C_KindMask; }

GraphicObject *CreateLightObject(int) { return &Light_Create()->st_Header; }

// Releases as many handles as l_Count says, so it also works on a table that was only partly read.
// Both pointers are nulled afterwards, so a second call finds no handles to release.
void FreeZoneTables(Light *light) {
    if (LIGHT_tdst_ZonePortals *portals = light->pst_Portals) {
        for (int i = 0; i < portals->l_Count; ++i) Handle_Release(portals->apst_Handles[i]);
        Mem_Free(portals);
    }
    Mem_Free(light->pst_Boxes);
    light->pst_Portals = nullptr;
    light->pst_Boxes = nullptr;
}

// A table count the file gives; false when the tables cannot hold it.
bool ReadCount(LOA_tdst_Cursor *cursor, uint32_t *count) {
    *count = LOA_ReadULong(cursor, 0);
    // The compare is unsigned, so a count such as 0xFFFFFFFF is refused as well; 8 passes and 9
    // does not.
    return !cursor->b_Failed && *count <= uint32_t(LIGHT_C_ZoneTableEntries);
}

// Both tables of a fog zone; false when a count does not fit or the file ends.
bool ReadZoneTables(Light *light, LOA_tdst_Cursor *cursor, uint32_t version) {
    uint32_t count = 0;
    if (version >= 8) {
        if (!ReadCount(cursor, &count)) return false;
        if (count) {
            auto *portals = static_cast<LIGHT_tdst_ZonePortals *>(Mem_AllocZeroed(sizeof(LIGHT_tdst_ZonePortals)));
            light->pst_Portals = portals;
            for (uint32_t i = 0; i < count; ++i) {
                const uint32_t key = LOA_ReadULong(cursor, 0);
                LOA_ReadVector(cursor, &portals->ast_Positions[i], 0);
                LOA_ReadULong(cursor, LOA_C_NotInStream);
                // Tested before the handle is taken, so a key from a failed read never acquires
                // one.
                if (cursor->b_Failed) return false;
                portals->apst_Handles[i] = Handle_AcquireByKey(key);
                // Raised one entry at a time, after the handle is stored: if entry 2 fails, the
                // count is 2 and FreeZoneTables releases exactly entries 0 and 1.
                portals->l_Count = int32_t(i + 1);
            }
        }
    }
    if (version >= 9) {
        if (!ReadCount(cursor, &count)) return false;
        if (count) {
            auto *boxes = static_cast<LIGHT_tdst_ZoneBoxes *>(Mem_AllocZeroed(sizeof(LIGHT_tdst_ZoneBoxes)));
            light->pst_Boxes = boxes;
            // Boxes hold no handles, so the count can be set before they are read; a short file is
            // caught by the final return.
            boxes->l_Count = int32_t(count);
            for (uint32_t i = 0; i < count; ++i) {
                LOA_ReadVector(cursor, &boxes->ast_Boxes[i].st_Min, 0);
                LOA_ReadVector(cursor, &boxes->ast_Boxes[i].st_Max, 0);
                LOA_ReadMatrix(cursor, &boxes->ast_Matrices[i], 0);
            }
        }
    }
    return !cursor->b_Failed;
}

// For a light that has not been handed out yet: it frees the memory directly instead of going
// through Light_Release and its use count.
void RefuseLight(Light *light, const char *why) {
    LOG_Printf("Light %08X refused: %s\n", LOA_GetCurrentRefKey(), why);
    FreeZoneTables(light);
    Mem_Free(light);
}

} // namespace

void Light_Register() {
    GraphicObjectType &row = GFX_gast_TypeTable[GRO_C_TypeLight];
    row.pfn_Create = CreateLightObject;
    row.pfn_Load = Light_Load;
    row.pfn_Release = Light_Release;
    row.pfn_Query = Light_Query;
}

Light *Light_Create() {
    auto *light = static_cast<Light *>(Mem_AllocZeroed(sizeof(Light)));
    GraphicObject_Init(&light->st_Header, GRO_C_TypeLight);
    // The default flags have kind 0 and the used bit but not 0x200, so a new light is not listed
    // for lighting until that bit is set.
    light->ul_Flags = LIGHT_C_FlagsDefault;
    light->ul_Color = 0xFFFFFF;
    light->f_Near = 2.0f;
    light->f_Far = 5.0f;
    light->f_Inner = 0.1f;
    light->f_Outer = 0.2f;
    light->f_Extra = 1.0f;
    return light;
}

GraphicObject *Light_Load(const GraphicObject *, LOA_tdst_Cursor *cursor, OBJ_tdst_GameObject *, uint32_t version) {
    Light *light = Light_Create();
    uint32_t flags = LOA_ReadULong(cursor, 0);
    // Bit 0x8 lies inside LIGHT_C_KindMask, so leaving it would change the kind. For example 0x9
    // becomes 0x200001 here and 0x200101 after the next step: a used directional light.
    if (version < 2 && (flags & kOldUseInWorld)) flags = (flags & ~kOldUseInWorld) | LIGHT_C_Used;
    if (version < 3) flags = (flags & ~kClearedBeforeVersion3) | kSetBeforeVersion3;
    light->ul_Flags = flags;
    light->ul_Color = LOA_ReadULong(cursor, 0);
    if (version < 4) light->ul_Color = Color_Lerp(0, light->ul_Color, 0.5f);
    if (version > 4) LOA_ReadULong(cursor, LOA_C_NotInStream);
    light->f_Near = LOA_ReadFloat(cursor, 0);
    light->f_Far = LOA_ReadFloat(cursor, 0);
    light->f_Inner = LOA_ReadFloat(cursor, 0);
    light->f_Outer = LOA_ReadFloat(cursor, 0);
    if (version > 0) light->f_Extra = LOA_ReadFloat(cursor, 0);
    if (version < 6) LOA_ReadULong(cursor, LOA_C_NotInStream);
    // One test covers all the fixed fields, and it comes before the kind decides whether zone
    // tables follow.
    if (cursor->b_Failed) {
        RefuseLight(light, "the file ends inside the light");
        return nullptr;
    }
    if (Kind(light) == LIGHT_C_Kind_FogZone) {
        // Replaces the value just read from the file, for fog zones only.
        if (version < 7) light->f_Inner = 1.0f;
        if (!ReadZoneTables(light, cursor, version)) {
            RefuseLight(light, cursor->b_Failed ? "the file ends inside a zone table" : "a zone table holds more than 8 entries");
            return nullptr;
        }
    }
    // Keeps a fall-off range on narrow omni lights: near 4.5 and far 5 differ by 0.5, so near
    // drops to 3.75. Near 0.2 with far 0.5 stays, being already below 0.375.
    if (Kind(light) == LIGHT_C_Kind_Omni && light->f_Far - light->f_Near < 1.0f)
        light->f_Near = Math_FMin(light->f_Near, 0.75f * light->f_Far);
    return &light->st_Header;
}

int Light_Release(GraphicObject *object) {
    if (object->pst_Type->l_Type != GRO_C_TypeLight) return object->l_UseCount;
    auto *light = reinterpret_cast<Light *>(object);
    const int count = --object->l_UseCount;
    // The count is kept in a local because the object is gone by the return. Releasing a light
    // whose count is already 0 frees it too.
    if (count <= 0) {
        FreeZoneTables(light);
        LOA_DeleteAddress(object);
        Mem_Free(object);
    }
    return count;
}

int Light_Query(OBJ_tdst_Visual *, GraphicObject **out) {
    *out = nullptr;
    return 0;
}
