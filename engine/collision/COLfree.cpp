// Freeing of collision records; see COLfree.h.
#include "engine/collision/COLfree.h"

#include "base/memory/allocator.h"
#include "engine/OBJects/OBJcreate.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/collision/COLevent.h"
#include "engine/collision/COLpartition.h"
#include "sdk/BIGfiles/LOAding/LOAdefs.h"

// Frees from the inside out, since the pointers to the triangle arrays live in the entries and
// those to the entries live in the boxes. A partition refused halfway through loading also comes
// here: its unread boxes are zeroed, so their entry count of 0 skips the inner loop.
void COL_FreePartition(COL_tdst_Partition *partition) {
    if (!partition) return;
    for (int b = 0; b < partition->l_NbBoxes; ++b) {
        COL_tdst_PartitionBox &box = partition->dst_Boxes[b];
        for (int e = 0; e < box.l_NbEntries; ++e) Mem_Free(box.dst_Entries[e].puw_Triangles);
        Mem_Free(box.dst_Entries);
    }
    Mem_Free(partition->dst_Boxes);
    // The grid and the cast tree are optional; the cob loader leaves both null.
    if (COL_tdst_PartitionGrid *grid = partition->pst_Grid) {
        Mem_Free(grid->pul_Start);
        Mem_Free(grid->pul_Boxes);
        Mem_Free(grid);
    }
    if (COL_tdst_CastTree *tree = partition->pst_CastTree) {
        Mem_Free(tree->dst_Nodes);
        Mem_Free(tree->dst_Triangles);
        Mem_Free(tree->dst_Records);
        Mem_Free(tree);
    }
    Mem_Free(partition);
}

void COL_FreeEventLines(COL_tdst_EventLineList *lines) {
    if (!lines) return;
    // This call leaves the list record behind, so the record is freed separately afterwards.
    COL_EventLineListFree(lines);
    Mem_Free(lines);
}

void COL_FreeCobShape(COL_tdst_Cob *cob) {
    if (auto *shape = static_cast<COL_tdst_Shape *>(cob->p_Geometry)) {
        Mem_Free(shape->p_Data);
        Mem_Free(shape);
    }
    // Cleared so that a second call finds no geometry to free.
    cob->p_Geometry = nullptr;
}

void COL_FreeCobTriangles(COL_tdst_Cob *cob) {
    if (auto *tri = static_cast<COL_tdst_IndexedTriangles *>(cob->p_Geometry)) {
        // Each element owns its triangle array, so these go before the element array that holds
        // their pointers.
        for (uint32_t e = 0; e < tri->ul_NbElements; ++e) Mem_Free(tri->dst_Element[e].dst_Triangle);
        Mem_Free(tri->dst_Element);
        Mem_Free(tri->dst_Point);
        Mem_Free(tri->dst_FaceNormal);
        Mem_Free(tri->dst_PointCopy);
        COL_FreePartition(tri->pst_Partition);
        Mem_Free(tri);
    }
    cob->p_Geometry = nullptr;
}

void COL_FreeCobRecord(COL_tdst_Cob *cob) {
    if (!cob) return;
    // The type decides how the geometry is cast, so it must be set before a half-loaded cob is
    // passed in. Both branches accept a null geometry.
    if (cob->uc_Type == COL_C_CobTriangles)
        COL_FreeCobTriangles(cob);
    else
        COL_FreeCobShape(cob);
    COL_FreeEventLines(cob->pst_EventLines);
    Mem_Free(cob);
}

void COL_FreeMaterialListRecord(COL_tdst_MaterialList *list) {
    if (!list) return;
    Mem_Free(list->pul_Ids);
    Mem_Free(list->dst_Materials);
    Mem_Free(list);
}

void COL_FreeZones(COL_tdst_Zone *zones, int count) {
    if (!zones) return;
    for (int i = 0; i < count; ++i) Mem_Free(zones[i].p_Shape);
    Mem_Free(zones);
}

void COL_FreeZoneListRecord(COL_tdst_ZoneList *list) {
    if (!list) return;
    COL_FreeZones(list->dst_Zones, list->uc_NbZones);
    Mem_Free(list->puc_IndexMap);
    Mem_Free(list);
}

void COL_FreeZoneSetRecord(COL_tdst_ZoneSet *set) {
    if (!set) return;
    COL_FreeZones(set->dst_Own, set->uc_NbOwn);
    Mem_Free(set->pul_SlotIndex);
    // Only the array of pointers goes; the zones it points at are not freed through it.
    Mem_Free(set->dpst_Slot);
    Mem_Free(set->pst_MatrixCopy);
    Mem_Free(set);
}

void COL_FreeColMapRecord(COL_tdst_ColMap *map) {
    if (!map) return;
    Mem_Free(map->dpst_Cob);
    Mem_Free(map);
}

namespace {

// True when the caller held the last use: the record's address is then forgotten.
template <class Count> bool LetGo(void *record, Count &useCount) {
    // A count of 3 drops to 2 and the record stays. A count of 1, or of 0 for a record no holder
    // was counted for, falls through, so the count cannot wrap below 0.
    if (useCount > 1) {
        --useCount;
        return false;
    }
    useCount = 0;
    // Callers free the record right after this, so its address must not stay registered.
    LOA_DeleteAddress(record);
    return true;
}

} // namespace

void COL_FreeMaterialList(COL_tdst_MaterialList *list) {
    if (!list || !LetGo(list, list->ul_UseCount)) return;
    COL_ForgetInQueries(nullptr, nullptr, list);
    COL_FreeMaterialListRecord(list);
}

void COL_FreeCob(COL_tdst_Cob *cob) {
    if (!cob || !LetGo(cob, cob->uw_UseCount)) return;
    // The list is let go first, then the pointer and the flag are cleared together so that the
    // flag does not outlive the list.
    COL_FreeMaterialList(cob->pst_MaterialList);
    cob->pst_MaterialList = nullptr;
    cob->uc_Flags &= ~COL_C_CobFlag_Materials;
    // Must come before the record free, which releases these lines while query hits may still
    // point at them.
    COL_ForgetInQueries(nullptr, cob->pst_EventLines, nullptr);
    COL_FreeCobRecord(cob);
}

void COL_FreeColMap(COL_tdst_ColMap *map) {
    if (!map || !LetGo(map, map->uw_UseCount)) return;
    // Each stored slot took its own count, so a cob listed twice is let go twice. Slots left null
    // for want of a key are skipped by COL_FreeCob.
    for (int i = 0; i < map->uc_NbCobs; ++i) COL_FreeCob(map->dpst_Cob[i]);
    COL_FreeColMapRecord(map);
}

void COL_FreeZoneList(COL_tdst_ZoneList *list) {
    if (list && LetGo(list, list->uw_UseCount)) COL_FreeZoneListRecord(list);
}

void COL_FreeZoneSet(COL_tdst_ZoneSet *set) {
    if (!set || !LetGo(set, set->uw_UseCount)) return;
    // Done first because the list pointer is read from the set, which the next call frees.
    COL_FreeZoneList(set->pst_List);
    COL_FreeZoneSetRecord(set);
}

void COL_FreeObjectCollision(OBJ_tdst_GameObject *object) {
    // The object itself must not be null, but it may lack an extended part or a collision record.
    OBJ_tdst_Extended *ext = object->pst_Extended;
    OBJ_tdst_Collision *collision = ext ? ext->pst_Collision : nullptr;
    if (!collision) return;
    COL_FreeZoneSet(collision->pst_ZoneSet);
    OBJ_FreeDetectionList(object);
    COL_FreeColMap(collision->pst_CobMap);
    Mem_Free(collision);
    // Cleared so that a second call returns early instead of freeing the same record again.
    ext->pst_Collision = nullptr;
}
