// Binding an object's collision records when it is placed in a world; see COLobject.h.
#include <cmath>
#include <cstring>

#include "base/memory/allocator.h"
#include "engine/OBJects/OBJcreate.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/collision/COLcob.h"
#include "engine/collision/COLfree.h"
#include "engine/collision/COLobject.h"
#include "engine/collision/COLpartition.h"
#include "engine/collision/COLutil.h"
#include "engine/collision/DYNstruct.h"
#include "sdk/BIGfiles/BIGcomp.h"
#include "sdk/BIGfiles/LOAding/LOAdefs.h"
#include "sdk/MATHs/MATHvector.h"

namespace {
// Distance within which COL_ZoneSetIsAtRest takes the object's position as equal to the one kept
// in its zone set.
constexpr float kRestTolerance = 1e-4f;


// Copies raw bytes, so pointers inside T still refer to the source's data and the caller must
// replace them or count the extra use. A null source or a count of 0 gives null, so an empty array
// stays null in a duplicate.
template <class T> T *CopyOf(const T *from, size_t count = 1) {
    if (!from || !count) return nullptr;
    T *p = COL_NewZeroed<T>(count);
    std::memcpy(static_cast<void *>(p), from, count * sizeof(T));
    return p;
}

// Size of what a zone's p_Shape points at, by uc_Type 1 to 3. Type 0 and types above 3 give 0, for
// which CopyOf returns a null shape.
size_t ShapeBytes(uint8_t type) {
    static constexpr size_t kBytes[4] = {0, sizeof(COL_tdst_BoxShape), sizeof(COL_tdst_SphereShape),
                                         sizeof(COL_tdst_CylinderShape)};
    return type >= 1 && type <= 3 ? kBytes[type] : 0;
}


// Slot i takes own zone d or zone d of the list; false for a zone the set or
// list does not have.
bool BindSlots(COL_tdst_ZoneSet *set) {
    if (!set->dpst_Slot && set->uc_NbSlots) set->dpst_Slot = COL_NewZeroed<COL_tdst_Zone *>(set->uc_NbSlots);
    for (int i = 0; i < set->uc_NbSlots; ++i) {
        // The low byte of the stored index picks the zone. With uw_OwnMask 0x0002 and both indexes
        // 0, slot 0 takes zone 0 of the list and slot 1 takes own zone 0.
        const uint32_t d = set->pul_SlotIndex[i] & 0xff;
        // The mask has a bit for the first 16 slots only: later ones are shared.
        const bool own = i < 16 && (set->uw_OwnMask & (1u << i));
        if (d >= (own ? set->uc_NbOwn : set->pst_List->uc_NbZones)) return false;
        set->dpst_Slot[i] = own ? &set->dst_Own[d] : &set->pst_List->dst_Zones[d];
    }
    return true;
}

// The set follows its list: slot i on zone i of the list, no own zones.
void FollowList(COL_tdst_ZoneSet *set) {
    const uint8_t count = set->pst_List->uc_NbZones;
    COL_FreeZones(set->dst_Own, set->uc_NbOwn);
    set->dst_Own = nullptr;
    set->uc_NbOwn = 0;
    Mem_Free(set->pul_SlotIndex);
    Mem_Free(set->dpst_Slot);
    // BindSlots allocates the slot array when this is null, and the old array may be too short for
    // the new count.
    set->dpst_Slot = nullptr;
    set->pul_SlotIndex = COL_NewZeroed<uint32_t>(count);
    for (int i = 0; i < count; ++i) set->pul_SlotIndex[i] = uint32_t(i);
    set->uc_NbSlots = set->uc_NbShared = count;
    set->uw_OwnMask = 0;
}

void AttachColMap(OBJ_tdst_GameObject *object, OBJ_tdst_Collision *collision) {
    COL_tdst_ColMap *map = collision ? collision->pst_CobMap : nullptr;
    // A map with several users is copied before the work below, which may drop the map or add to
    // it. The copy reads the old map, so it has to come before the free.
    if (map && map->uw_UseCount > 1) {
        collision->pst_CobMap = COL_DuplicateCobMap(map);
        COL_FreeColMap(map);
        map = collision->pst_CobMap;
    }
    // Without any cob the object still gets a map, holding what COL_CobAdd puts in for the
    // triangle type. The collision record may not exist yet, hence OBJ_EnsureCollision instead of
    // the parameter.
    if (!map || !map->uc_NbCobs) {
        if (map) COL_FreeColMap(map);
        OBJ_EnsureCollision(object)->pst_CobMap = COL_CreateCobMap();
        COL_CobAdd(object, COL_C_CobTriangles, nullptr, nullptr, nullptr);
        return;
    }
    for (int i = 0; i < map->uc_NbCobs; ++i)
        if (!map->dpst_Cob[i]) {
            // A refused cob drops the whole map; its other cobs are let go.
            object->ul_IdentityFlags &= ~OBJ_C_IdentityFlag_ColMap;
            COL_FreeColMap(map);
            collision->pst_CobMap = nullptr;
            return;
        }
    for (int i = 0; i < map->uc_NbCobs; ++i) {
        COL_tdst_Cob *cob = map->dpst_Cob[i];
        // Duplicated maps share their cobs, so uc_Attached keeps the neighbour computation from
        // running again for a cob that another object has already attached.
        if (cob->uc_Attached || cob->uc_Type != COL_C_CobTriangles) continue;
        cob->uc_Attached = 1;
        if (!LOA_gb_SpeedMode) COL_CobComputeNeighbours(cob);
    }
    COL_PartitionBuild(object, COL_C_PartitionAttach);
}

void AttachZoneSet(OBJ_tdst_GameObject *object, OBJ_tdst_Collision *collision) {
    COL_tdst_ZoneSet *set = collision ? collision->pst_ZoneSet : nullptr;
    if (!set || !set->pst_List) {
        object->ul_IdentityFlags &= ~OBJ_C_IdentityFlag_ZoneSets;
        return;
    }
    if (set->uw_UseCount > 1) {
        collision->pst_ZoneSet = COL_DuplicateZoneSet(set);
        COL_FreeZoneSet(set);
        set = collision->pst_ZoneSet;
    }
    Matrix_Copy(set->pst_MatrixCopy, OBJ_pst_GetAbsoluteMatrix(object));
    // A set that no longer matches its list is rebuilt before binding: 3 slots against a list of 5
    // zones become 5 slots with indexes 0 to 4. The set's own zones are lost in this case.
    if (set->pst_List->uc_NbZones != set->uc_NbSlots) FollowList(set);
    if (!BindSlots(set)) object->ul_IdentityFlags &= ~OBJ_C_IdentityFlag_ZoneSets;
}

} // namespace

COL_tdst_ColMap *COL_CreateCobMap() {
    auto *map = COL_NewZeroed<COL_tdst_ColMap>();
    map->uc_Active = 0xff;
    map->uw_UseCount = 1;
    return map;
}

COL_tdst_ColMap *COL_DuplicateCobMap(const COL_tdst_ColMap *from) {
    COL_tdst_ColMap *map = COL_CreateCobMap();
    map->uc_NbCobs = from->uc_NbCobs;
    map->uc_Active = from->uc_Active;
    map->uc_Byte2 = from->uc_Byte2;
    map->uc_Byte3 = from->uc_Byte3;
    map->dpst_Cob = CopyOf(from->dpst_Cob, from->uc_NbCobs);
    // The pointer array is new but the cobs stay shared, so each non-null one gains a use for this
    // map.
    for (int i = 0; i < map->uc_NbCobs; ++i)
        if (map->dpst_Cob[i]) ++map->dpst_Cob[i]->uw_UseCount;
    return map;
}

COL_tdst_ZoneSet *COL_DuplicateZoneSet(const COL_tdst_ZoneSet *from) {
    // After this copy the set still holds the source's pointers. The arrays it owns are replaced
    // one by one below, while the zone list stays shared and gains a use at the end.
    COL_tdst_ZoneSet *set = CopyOf(from);
    set->uw_UseCount = 1;
    set->pst_MatrixCopy = CopyOf(from->pst_MatrixCopy);
    set->pul_SlotIndex = CopyOf(from->pul_SlotIndex, from->uc_NbSlots);
    set->dst_Own = CopyOf(from->dst_Own, from->uc_NbOwn);
    for (int i = 0; i < set->uc_NbOwn; ++i)
        set->dst_Own[i].p_Shape = CopyOf(static_cast<const uint8_t *>(from->dst_Own[i].p_Shape), ShapeBytes(from->dst_Own[i].uc_Type));
    // Copied slots would point into the source's own zones. Starting from null makes BindSlots
    // allocate an array and aim it at this copy's zones; a source without slots leaves the copy
    // without them too.
    set->dpst_Slot = nullptr;
    if (from->dpst_Slot) BindSlots(set);
    if (set->pst_List) ++set->pst_List->uw_UseCount;
    return set;
}

void COL_AttachObjectCollision(OBJ_tdst_GameObject *object) {
    if (object->ul_IdentityFlags & OBJ_C_IdentityFlag_ColMap) AttachColMap(object, COL_CollisionOf(object));
    if (object->ul_IdentityFlags & OBJ_C_IdentityFlag_ZoneSets) AttachZoneSet(object, COL_CollisionOf(object));
}

int COL_ZoneSetIsAtRest(OBJ_tdst_GameObject *object) {
    OBJ_tdst_Collision *collision = COL_CollisionOf(object);
    const COL_tdst_ZoneSet *set = collision ? collision->pst_ZoneSet : nullptr;
    if (!set) return 1;
    // Compares translations alone. Turning on the spot is noticed further down, through the
    // rotation vector of the dynamics, and an object without dynamics passes on its position.
    if (!AI_VecNearTest(&set->pst_MatrixCopy->T, &OBJ_pst_GetAbsoluteMatrix(object)->T, kRestTolerance)) return 0;
    if (!(object->ul_IdentityFlags & OBJ_C_IdentityFlag_Dyna) || !object->pst_Base) return 1;
    const DYN_tdst_Dynamics *dyn = object->pst_Base->pst_Dynamics;
    if (!dyn || !dyn->pst_Rotation) return 1;
    const MATH_tdst_Vector &turn = dyn->pst_Rotation->st_Rotation;
    return turn.x == 0 && turn.y == 0 && turn.z == 0;
}

void COL_ZoneSetCopyMatrix(OBJ_tdst_GameObject *object) {
    OBJ_tdst_Collision *collision = COL_CollisionOf(object);
    if (collision && collision->pst_ZoneSet)
        Matrix_Copy(collision->pst_ZoneSet->pst_MatrixCopy, OBJ_pst_GetAbsoluteMatrix(object));
}

// Fills centres and radii from slots with flag 0x01 whose shape is a sphere, stopping at max.
// Centres are handed out as the shape stores them, with no transform applied.
int COL_GatherSphereZones(OBJ_tdst_GameObject *object, MATH_tdst_Vector *centres, float *radii, int max) {
    OBJ_tdst_Collision *collision = COL_CollisionOf(object);
    const COL_tdst_ZoneSet *set = collision ? collision->pst_ZoneSet : nullptr;
    if (!set || !set->dpst_Slot) return 0;
    int count = 0;
    for (int i = 0; i < set->uc_NbSlots && count < max; ++i) {
        const COL_tdst_Zone *zone = set->dpst_Slot[i];
        if (!zone || !(zone->uc_Flags & 0x01) || zone->uc_Type != 2 || !zone->p_Shape) continue;
        const auto *sphere = static_cast<const COL_tdst_SphereShape *>(zone->p_Shape);
        centres[count] = sphere->st_Center;
        radii[count++] = sphere->f_Radius;
    }
    return count;
}

// The position is the one saved by the last attach or COL_ZoneSetCopyMatrix, so it must be read
// before the next copy overwrites it. On false, out is left untouched.
bool COL_GetPreviousPosition(OBJ_tdst_GameObject *object, MATH_tdst_Vector *out) {
    const COL_tdst_ZoneSet *set = COL_ZoneSetOf(object);
    if (!set || !set->pst_MatrixCopy) return false;
    *out = set->pst_MatrixCopy->T;
    return true;
}
