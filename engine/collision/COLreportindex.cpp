// The report table's index by object; see COLreportindex.h.
//
// Each object's rows form a chain in row order. A row sits in two chains, its
// A's and its B's (one when A is B), so it keeps two links: the next row of
// its A and the next row of its B. The objects are found through an open
// hash table whose slots are stamped with the index's generation, so that
// indexing the table again clears nothing.
#include "engine/collision/COLreportindex.h"

#include <algorithm>
#include <cstdint>
#include <new>

#include "base/memory/allocator.h"
#include "engine/WORld/WORstruct.h"
#include "engine/collision/COLreport.h"

namespace {

// Twice the most objects the rows can name, a power of two.
constexpr uint32_t kSlots = 4096;
static_assert(kSlots >= 4 * COL_C_MaxReports);

} // namespace

struct COL_tdst_ReportSlot {
    const OBJ_tdst_GameObject *pst_Object;
    int32_t l_First, l_Last;
    uint32_t ul_Stamp; // the slot is used when it is the index's
};

struct COL_tdst_ReportIndex {
    int32_t i_Open;
    int32_t l_Indexed; // rows 0 .. l_Indexed - 1 are in the chains
    uint32_t ul_Stamp;
    int32_t al_NextOfA[COL_C_MaxReports], al_NextOfB[COL_C_MaxReports];
    COL_tdst_ReportSlot ast_Slots[kSlots];
};

namespace {

using Slot = COL_tdst_ReportSlot;

uint32_t Home(const OBJ_tdst_GameObject *object) {
    const uint64_t h = uint64_t(reinterpret_cast<uintptr_t>(object)) * 0x9E3779B97F4A7C15ull;
    return uint32_t(h >> 52) & (kSlots - 1);
}

// The object's slot; a new one when insert is set, else null when missing.
Slot *Find(COL_tdst_ReportIndex *index, const OBJ_tdst_GameObject *object, bool insert) {
    for (uint32_t i = Home(object);; i = (i + 1) & (kSlots - 1)) {
        Slot &slot = index->ast_Slots[i];
        if (slot.ul_Stamp != index->ul_Stamp) {
            if (!insert) return nullptr;
            slot = {object, -1, -1, index->ul_Stamp};
            return &slot;
        }
        if (slot.pst_Object == object) return &slot;
    }
}

int32_t &Link(COL_tdst_ReportIndex *index, const COL_tdst_Report *rows, int row, const OBJ_tdst_GameObject *object) {
    return rows[row].pst_A == object ? index->al_NextOfA[row] : index->al_NextOfB[row];
}

void Chain(COL_tdst_ReportIndex *index, const COL_tdst_Report *rows, int row, const OBJ_tdst_GameObject *object) {
    Slot *slot = Find(index, object, true);
    if (slot->l_Last >= 0)
        Link(index, rows, slot->l_Last, object) = row;
    else
        slot->l_First = row;
    slot->l_Last = row;
}

void Restart(COL_tdst_ReportIndex *index) {
    index->l_Indexed = 0;
    // Stamp 0 is never used, so that a new index's zeroed slots are all free.
    if (++index->ul_Stamp == 0) {
        for (Slot &slot : index->ast_Slots) slot.ul_Stamp = 0;
        index->ul_Stamp = 1;
    }
}

// Brings the chains up to the table's rows.
void Update(COL_tdst_ReportIndex *index, const WOR_tdst_World *world) {
    const int count = std::clamp(world->l_NbReports, 0, COL_C_MaxReports);
    if (count < index->l_Indexed) Restart(index);
    const COL_tdst_Report *rows = world->dst_Reports;
    for (int row = index->l_Indexed; row < count; ++row) {
        index->al_NextOfA[row] = index->al_NextOfB[row] = -1;
        Chain(index, rows, row, rows[row].pst_A);
        if (rows[row].pst_B != rows[row].pst_A) Chain(index, rows, row, rows[row].pst_B);
    }
    index->l_Indexed = count;
}

} // namespace

void COL_OpenReportIndex(WOR_tdst_World *world) {
    if (!world || !world->dst_Reports) return;
    if (!world->pst_ReportIndex) {
        void *memory = Mem_AllocateArray(1, sizeof(COL_tdst_ReportIndex));
        if (!memory) return;
        world->pst_ReportIndex = new (memory) COL_tdst_ReportIndex{};
    }
    Restart(world->pst_ReportIndex);
    world->pst_ReportIndex->i_Open = 1;
}

void COL_CloseReportIndex(WOR_tdst_World *world) {
    if (world && world->pst_ReportIndex) world->pst_ReportIndex->i_Open = 0;
}

void COL_FreeReportIndex(WOR_tdst_World *world) {
    Mem_Free(world->pst_ReportIndex);
    world->pst_ReportIndex = nullptr;
}

void COL_ReportRowsRewritten(WOR_tdst_World *world, int firstRow) {
    COL_tdst_ReportIndex *index = world ? world->pst_ReportIndex : nullptr;
    if (index && firstRow < index->l_Indexed) Restart(index);
}

int COL_ReportIndexFirst(const WOR_tdst_World *world, const OBJ_tdst_GameObject *object) {
    COL_tdst_ReportIndex *index = world ? world->pst_ReportIndex : nullptr;
    if (!index || !index->i_Open || !world->dst_Reports) return COL_C_ReportIndexClosed;
    Update(index, world);
    const Slot *slot = Find(index, object, false);
    return slot ? slot->l_First : -1;
}

int COL_ReportIndexNext(const WOR_tdst_World *world, const OBJ_tdst_GameObject *object, int row) {
    const COL_tdst_ReportIndex *index = world->pst_ReportIndex;
    return world->dst_Reports[row].pst_A == object ? index->al_NextOfA[row] : index->al_NextOfB[row];
}
