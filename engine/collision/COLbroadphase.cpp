// Broad phase; see COLbroadphase.h.
#include "engine/collision/COLbroadphase.h"

#include <cstring>

#include "base/memory/address32.h"
#include "base/memory/allocator.h"
#include "engine/OBJects/OBJBoundingvolume.h"
#include "engine/OBJects/OBJcreate.h"
#include "engine/WORld/WORworld.h"

namespace {

// Every volume type other than the box counts as a sphere here, cylinders included.
bool IsSphereVolume(const OBJ_tdst_GameObject *object) { return OBJ_BV_GetType(object->pst_BV) != OBJ_C_BV_AABBox; }

// The end's coordinate on the axis from the object's current volume; a
// cylinder counts as the sphere of its radius, without the object's scale.
void COL_BroadPhaseRefreshEntry(COL_tdst_BroadPhaseEntry *entry, int axis) {
    const OBJ_tdst_GameObject *object = entry->pst_Object;
    const float *bv = object->pst_BV;
    const MATH_tdst_Matrix *m = object->pst_Matrices;
    bool minimum = entry->uc_Flags & COL_C_EntryMin;
    if (IsSphereVolume(object)) {
        MATH_tdst_Vector local = {bv[0], bv[1], bv[2]}, centre;
        Matrix_TransformVertexNoScale(&centre, m, &local);
        entry->f_Value = (&centre.x)[axis] + (minimum ? -bv[3] : bv[3]);
        entry->uc_Flags = uint8_t((entry->uc_Flags & ~COL_C_EntryBox) | COL_C_EntrySphere);
    } else {
        // The box's low corner is at bv[0..2] and its high corner at bv[3..5], so the maximum on
        // axis 1 reads bv[4]. Only the translation is added: the box does not turn with the
        // object.
        entry->f_Value = (&m->T.x)[axis] + bv[(minimum ? 0 : 3) + axis];
        entry->uc_Flags = uint8_t((entry->uc_Flags & ~COL_C_EntrySphere) | COL_C_EntryBox);
    }
}

// Numbers the pairs of a triangular matrix row by row, in either argument order. For n = 1024,
// (0,1) is 0, (0,1023) is 1022, (1,2) is 1023 and (1022,1023) is 523775, the last bit of word
// 16367. The indexes must differ: (1,1) would give 1022, which belongs to another pair.
uint32_t PairBitNumber(int i, int j, int n) {
    int lo = i < j ? i : j, hi = i < j ? j : i;
    return uint32_t(lo * (n - 1) - lo * (lo + 1) / 2 + hi - 1);
}

bool PairSetOnAxis(const COL_tdst_BroadPhase *bp, int axis, int i, int j) {
    uint32_t word, bit;
    return COL_PairBitTestPair(bp->apst_Axes[axis]->aul_PairBits, i, j, COL_C_BroadPhaseIndexes, &word, &bit);
}

// Clears the bits alone; taking the pair out of the overlap lists is up to the caller.
void ClearPairOnAxes(COL_tdst_BroadPhase *bp, int i, int j) {
    uint32_t word, bit;
    for (COL_tdst_BroadPhaseAxis *axis : bp->apst_Axes)
        COL_PairBitSetPair(axis->aul_PairBits, i, j, COL_C_BroadPhaseIndexes, &word, &bit, 0);
}

// Run when an index is handed out again. Removing an object that keeps an overlap list clears just
// its listed pairs, so bits for pairs that overlapped on one or two axes may remain from the
// former holder.
void COL_BroadPhaseClearIndexPairs(COL_tdst_BroadPhase *bp, int index) {
    for (int other = 0; other < COL_C_BroadPhaseIndexes; ++other)
        if (other != index) ClearPairOnAxes(bp, index, other);
}

// Null for an object that keeps no list, which the add and remove functions take as nothing to do
// on that side.
OBJ_tdst_DetectionList *OverlapList(OBJ_tdst_GameObject *object) {
    if (!(object->ul_ControlFlags & OBJ_C_ControlFlag_HasDetection) || !object->pst_Extended ||
        !object->pst_Extended->pst_Collision)
        return nullptr;
    return object->pst_Extended->pst_Collision->pst_Detection;
}

void AppendOnce(OBJ_tdst_DetectionList *list, OBJ_tdst_GameObject *other) {
    uint32_t word = Mem_PtrToWord(other);
    for (uint32_t k = 0; k < list->ul_Count; ++k)
        if (list->pul_Entries[k] == word) return;
    // The list is made with room for 100 and grows one slot at a time past that.
    if (list->ul_Count >= uint32_t(OBJ_C_DetectionEntries)) {
        auto *grown = static_cast<uint32_t *>(Mem_AllocateArray(list->ul_Count + 1, sizeof(uint32_t)));
        std::memcpy(grown, list->pul_Entries, list->ul_Count * sizeof(uint32_t));
        Mem_Free(list->pul_Entries);
        list->pul_Entries = grown;
    }
    list->pul_Entries[list->ul_Count++] = word;
}

// Closes the gap, so the remaining entries keep their order and entry 0 is the next one. An object
// that is not listed changes nothing.
void RemoveFirst(OBJ_tdst_DetectionList *list, OBJ_tdst_GameObject *other) {
    uint32_t word = Mem_PtrToWord(other);
    for (uint32_t k = 0; k < list->ul_Count; ++k)
        if (list->pul_Entries[k] == word) {
            std::memmove(list->pul_Entries + k, list->pul_Entries + k + 1, (list->ul_Count - k - 1) * sizeof(uint32_t));
            --list->ul_Count;
            return;
        }
}

// m (moving down) passes e: they swap order on the axis.
void COL_BroadPhaseCrossing(COL_tdst_BroadPhase *bp, int axis, int e, int m, bool eIsMin, bool mIsMin) {
    // Two minimums or two maximums changing places do not alter whether the intervals overlap.
    if (eIsMin == mIsMin) return;
    uint32_t *bits = bp->apst_Axes[axis]->aul_PairBits;
    uint32_t word, bit;
    // A minimum sinking below the other's maximum starts an overlap on this axis. The pair is
    // listed when this was the last of the three bits to be set; a bit already set adds nothing.
    if (mIsMin) {
        uint32_t was = COL_PairBitSetPair(bits, e, m, COL_C_BroadPhaseIndexes, &word, &bit, 1);
        if (!was && PairSetOnAxis(bp, (axis + 1) % 3, e, m) && PairSetOnAxis(bp, (axis + 2) % 3, e, m))
            COL_OverlapListsAddPair(bp->apst_Objects[e], bp->apst_Objects[m]);
    } else if (COL_PairBitSetPair(bits, e, m, COL_C_BroadPhaseIndexes, &word, &bit, 0)) {
        // A maximum sinking below the other's minimum ends the overlap. The other axes need no
        // test, since removing a pair that was not listed does nothing.
        COL_OverlapListsRemovePair(bp->apst_Objects[e], bp->apst_Objects[m]);
    }
}

void SortAxis(COL_tdst_BroadPhase *bp, int axis) {
    COL_tdst_BroadPhaseEntry *entries = bp->apst_Axes[axis]->dst_Entries;
    int n = bp->uw_NbEntries;
    // Entry 0 is refreshed outside the loop because nothing lies below it to compare with. The
    // caller makes sure that there is at least one entry.
    COL_BroadPhaseRefreshEntry(&entries[0], axis);
    for (int k = 1; k < n; ++k) {
        COL_BroadPhaseRefreshEntry(&entries[k], axis);
        // An entry moves when it lies more than the tolerance below its neighbour, so ends that
        // nearly touch do not swap back and forth. Below a neighbour at 5.0, 4.9995 stays (5.0005
        // is not less) and 4.99 moves (4.991 is less).
        float x = entries[k].f_Value + COL_C_SortTolerance;
        if (!(x < entries[k - 1].f_Value)) continue;
        COL_tdst_BroadPhaseEntry moving = entries[k];
        bool movingMin = moving.uc_Flags & COL_C_EntryMin;
        int j = k - 1;
        do {
            COL_BroadPhaseCrossing(bp, axis, entries[j].uw_Index, moving.uw_Index,
                                   entries[j].uc_Flags & COL_C_EntryMin, movingMin);
            --j;
        } while (j >= 0 && x < entries[j].f_Value);
        // The entries passed shift up by one and the moving entry fills the gap. With k = 5 and j
        // stopped at 2, entries 3 and 4 go to 4 and 5, and the moving one lands at 3.
        std::memmove(&entries[j + 2], &entries[j + 1], size_t(k - 1 - j) * sizeof *entries);
        entries[j + 1] = moving;
    }
}

bool InRemoval(const COL_tdst_BroadPhaseRemoval *removal, const OBJ_tdst_GameObject *object) {
    for (int k = 0; k < removal->uw_NbObjects; ++k)
        if (removal->apst_Objects[k] == object) return true;
    return false;
}

// An index alone proves nothing, as it may belong to another world's broad phase; the slot must
// point back at the object. The no-index value 0xFFFF fails the range test.
bool HoldsObject(const COL_tdst_BroadPhase *bp, const OBJ_tdst_GameObject *object) {
    uint16_t index = object->uw_BroadPhaseIndex;
    return index < COL_C_BroadPhaseIndexes && bp->apst_Objects[index] == object;
}

void COL_BroadPhaseClearPairs(COL_tdst_BroadPhase *bp) {
    const COL_tdst_BroadPhaseRemoval *removal = bp->pst_Removal;
    for (int r = 0; r < removal->uw_NbObjects; ++r) {
        OBJ_tdst_GameObject *object = removal->apst_Objects[r];
        if (!HoldsObject(bp, object)) continue;
        int index = object->uw_BroadPhaseIndex;
        if (OBJ_tdst_DetectionList *list = OverlapList(object)) {
            // COL_OverlapListsRemovePair takes the partner out of this list too, so entry 0 is a
            // new partner on the next turn. The count n, fixed at the start, ends the loop even if
            // a removal takes nothing out.
            for (uint32_t n = list->ul_Count; n > 0 && list->ul_Count; --n) {
                auto *partner = Mem_WordTo<OBJ_tdst_GameObject>(list->pul_Entries[0]);
                if (HoldsObject(bp, partner)) ClearPairOnAxes(bp, index, partner->uw_BroadPhaseIndex);
                COL_OverlapListsRemovePair(object, partner);
            }
            continue;
        }
        // Without a list of its own the object has to be looked for in the lists of others, by way
        // of the pair bits. The bits are tested before they are cleared, otherwise the partner
        // would keep the object listed.
        for (int other = 0; other < COL_C_BroadPhaseIndexes; ++other) {
            if (other == index) continue;
            if (bp->apst_Objects[other] && PairSetOnAxis(bp, 0, index, other) && PairSetOnAxis(bp, 1, index, other) &&
                PairSetOnAxis(bp, 2, index, other))
                COL_OverlapListsRemovePair(object, bp->apst_Objects[other]);
            ClearPairOnAxes(bp, index, other);
        }
    }
}

// Slides the runs between removed entries down, which keeps the axis sorted. With 6 entries and
// removals at 1 and 4, entries 2 and 3 go to 1 and 2, and entry 5 goes to 3. uw_NbEntries is left
// alone because the other axes still need the old count.
void COL_BroadPhaseCompactAxis(COL_tdst_BroadPhase *bp, int axis) {
    COL_tdst_BroadPhaseRemoval *removal = bp->pst_Removal;
    COL_tdst_BroadPhaseEntry *entries = bp->apst_Axes[axis]->dst_Entries;
    int n = bp->uw_NbEntries;
    removal->uw_NbFound = 0;
    for (int k = 0; k < n; ++k)
        if (InRemoval(removal, entries[k].pst_Object)) removal->auw_Found[removal->uw_NbFound++] = uint16_t(k);
    if (!removal->uw_NbFound) return;
    removal->uw_WritePos = removal->auw_Found[0];
    for (int f = 0; f < removal->uw_NbFound; ++f) {
        int from = removal->auw_Found[f] + 1;
        int to = f + 1 < removal->uw_NbFound ? removal->auw_Found[f + 1] : n;
        std::memmove(&entries[removal->uw_WritePos], &entries[from], size_t(to - from) * sizeof *entries);
        removal->uw_WritePos = uint16_t(removal->uw_WritePos + (to - from));
    }
}

template <class T> T *NewObjectArray(size_t count) { return static_cast<T *>(OBJ_AllocZeroed(uint32_t(count * sizeof(T)))); }

} // namespace

int COL_PairBitTest(const uint32_t *matrix, uint32_t word, uint32_t bit) { return (matrix[word] >> bit) & 1u; }

void COL_PairBitSet(uint32_t *matrix, uint32_t word, uint32_t bit, int on) {
    if (on)
        matrix[word] |= 1u << bit;
    else
        matrix[word] &= ~(1u << bit);
}

int COL_PairBitTestPair(const uint32_t *matrix, int i, int j, int n, uint32_t *word, uint32_t *bit) {
    uint32_t c = PairBitNumber(i, j, n);
    *word = c / 32;
    *bit = c % 32;
    return COL_PairBitTest(matrix, *word, *bit);
}

uint32_t COL_PairBitSetPair(uint32_t *matrix, int i, int j, int n, uint32_t *word, uint32_t *bit, int on) {
    uint32_t c = PairBitNumber(i, j, n);
    *word = c / 32;
    *bit = c % 32;
    // Read before the write, so that callers can tell a change from a repeat.
    uint32_t old = matrix[*word] & (1u << *bit);
    COL_PairBitSet(matrix, *word, *bit, on);
    return old;
}

// The zeroed memory is already a valid empty state: no entries, free indexes and no pair
// overlapping.
COL_tdst_BroadPhase *COL_BroadPhaseCreate() {
    auto *bp = NewObjectArray<COL_tdst_BroadPhase>(1);
    bp->pst_Removal = NewObjectArray<COL_tdst_BroadPhaseRemoval>(1);
    for (COL_tdst_BroadPhaseAxis *&axis : bp->apst_Axes) {
        axis = NewObjectArray<COL_tdst_BroadPhaseAxis>(1);
        axis->dst_Entries = NewObjectArray<COL_tdst_BroadPhaseEntry>(COL_C_BroadPhaseEntries);
        axis->aul_PairBits = NewObjectArray<uint32_t>(COL_C_PairBitWords);
    }
    bp->apst_Objects = NewObjectArray<OBJ_tdst_GameObject *>(COL_C_BroadPhaseIndexes);
    return bp;
}

namespace {
// Objects the broad phase held lose their index: they are no longer in it.
void ForgetIndexes(COL_tdst_BroadPhase *bp) {
    // Reads the objects themselves, so they must still exist when the broad phase is freed or
    // reset.
    for (int k = 0; k < COL_C_BroadPhaseIndexes; ++k)
        if (OBJ_tdst_GameObject *object = bp->apst_Objects[k]) {
            if (object->uw_BroadPhaseIndex == k) object->uw_BroadPhaseIndex = COL_C_NoBroadPhaseIndex;
            bp->apst_Objects[k] = nullptr;
        }
}
} // namespace

void COL_BroadPhaseFree(WOR_tdst_World *world) {
    COL_tdst_BroadPhase *bp = world ? world->pst_BroadPhase : nullptr;
    if (!bp) return;
    ForgetIndexes(bp);
    for (COL_tdst_BroadPhaseAxis *axis : bp->apst_Axes) {
        Mem_Free(axis->dst_Entries);
        Mem_Free(axis->aul_PairBits);
        Mem_Free(axis);
    }
    Mem_Free(bp->pst_Removal);
    Mem_Free(bp->apst_Objects);
    Mem_Free(bp);
    world->pst_BroadPhase = nullptr;
}

void COL_BroadPhaseReset(WOR_tdst_World *world) {
    COL_tdst_BroadPhase *bp = world ? world->pst_BroadPhase : nullptr;
    if (!bp) return;
    bp->uw_NbEntries = 0;
    ForgetIndexes(bp);
    // With no entries left no pair can overlap, and a bit left set would make a later crossing
    // look like a repeat and keep the pair out of the lists.
    for (COL_tdst_BroadPhaseAxis *axis : bp->apst_Axes)
        std::memset(axis->aul_PairBits, 0, COL_C_PairBitWords * sizeof(uint32_t));
    world->i_BroadPhaseRebuild = 1;
}

// Call with the minimum first: that call assigns the index which the maximum's call then reuses.
// Both go at the end of the arrays, unsorted, and get their pair bits as the next sort moves them
// down. New ends 2 and 3 behind 5 and 6: the 2 passes the 6 and sets the bit, then the 3 passes
// the 5 and clears it again.
void COL_BroadPhaseAddEntry(COL_tdst_BroadPhase *bp, OBJ_tdst_GameObject *object, uint8_t flags) {
    if (flags & COL_C_EntryMin) {
        int index = 0;
        while (index < COL_C_BroadPhaseIndexes && bp->apst_Objects[index]) ++index;
        if (index == COL_C_BroadPhaseIndexes) return; // never with at most 512 objects
        object->uw_BroadPhaseIndex = uint16_t(index);
        COL_BroadPhaseClearIndexPairs(bp, index);
        bp->apst_Objects[index] = object;
    }
    for (int axis = 0; axis < 3; ++axis) {
        COL_tdst_BroadPhaseEntry &entry = bp->apst_Axes[axis]->dst_Entries[bp->uw_NbEntries];
        entry = {object, object->uw_BroadPhaseIndex, flags, 0.0f};
        COL_BroadPhaseRefreshEntry(&entry, axis);
    }
    ++bp->uw_NbEntries;
}

void COL_BroadPhaseAddBox(COL_tdst_BroadPhase *bp, OBJ_tdst_GameObject *object) {
    COL_BroadPhaseAddEntry(bp, object, COL_C_EntryBox | COL_C_EntryMin);
    COL_BroadPhaseAddEntry(bp, object, COL_C_EntryBox | COL_C_EntryMax);
}

void COL_BroadPhaseAddSphere(COL_tdst_BroadPhase *bp, OBJ_tdst_GameObject *object) {
    COL_BroadPhaseAddEntry(bp, object, COL_C_EntrySphere | COL_C_EntryMin);
    COL_BroadPhaseAddEntry(bp, object, COL_C_EntrySphere | COL_C_EntryMax);
}

void COL_BroadPhaseUpdateObject(OBJ_tdst_GameObject *object, COL_tdst_BroadPhase *bp) {
    // Entries come in twos, so a count below the limit of 1024 is at most 1022 and leaves room for
    // both ends.
    if (!bp || !object || object->uw_BroadPhaseIndex != COL_C_NoBroadPhaseIndex ||
        bp->uw_NbEntries >= COL_C_BroadPhaseMaxEntries)
        return;
    if (IsSphereVolume(object))
        COL_BroadPhaseAddSphere(bp, object);
    else
        COL_BroadPhaseAddBox(bp, object);
}

void COL_BroadPhaseAddObjectToWorld(OBJ_tdst_GameObject *object, WOR_tdst_World *world) {
    if (world) COL_BroadPhaseUpdateObject(object, world->pst_BroadPhase);
}

void COL_BroadPhaseAddTable(COL_tdst_BroadPhase *bp, const PtrTable *table) {
    if (!bp) return;
    for (PtrTable_tdst_Pair *p = PtrTable_FirstPair(table); p < PtrTable_EndPair(table); ++p) {
        if (bp->uw_NbEntries >= COL_C_BroadPhaseMaxEntries) return;
        if (PtrTable_IsFree(p->ul_Key)) continue;
        auto *object = Mem_WordTo<OBJ_tdst_GameObject>(p->ul_Key);
        if (object->ul_ControlFlags & OBJ_C_ControlFlag_HasCobMap) COL_BroadPhaseUpdateObject(object, bp);
    }
}

// Existing entries stay: objects that still have an index are skipped. A full rebuild therefore
// needs COL_BroadPhaseReset first.
void COL_BroadPhaseRebuild(COL_tdst_BroadPhase *bp, const PtrTable *allObjects) {
    if (!bp) return;
    bp->pst_Removal->uw_NbObjects = 0;
    COL_BroadPhaseAddTable(bp, allObjects);
}

void COL_BroadPhaseRemoveObject(OBJ_tdst_GameObject *object, WOR_tdst_World *world) {
    COL_tdst_BroadPhase *bp = world ? world->pst_BroadPhase : nullptr;
    // Without the object there is nothing to clear or compact.
    if (!bp || !object || !bp->uw_NbEntries || !HoldsObject(bp, object)) return;
    COL_tdst_BroadPhaseRemoval *removal = bp->pst_Removal;
    removal->uw_NbObjects = 1;
    removal->apst_Objects[0] = object;
    // The slot must still hold the object here, as COL_BroadPhaseClearPairs checks it. Slot, index
    // and entry count are given up after the three axes are compacted.
    COL_BroadPhaseClearPairs(bp);
    for (int axis = 0; axis < 3; ++axis) COL_BroadPhaseCompactAxis(bp, axis);
    bp->apst_Objects[object->uw_BroadPhaseIndex] = nullptr;
    object->uw_BroadPhaseIndex = COL_C_NoBroadPhaseIndex;
    bp->uw_NbEntries = uint16_t(bp->uw_NbEntries - 2);
}

void COL_BroadPhaseForget(OBJ_tdst_GameObject *object) {
    if (object->uw_BroadPhaseIndex == COL_C_NoBroadPhaseIndex) return;
    // Removal does nothing for a null world or one that does not hold the object, so the likely
    // worlds are tried first and the world table is searched only while the index remains.
    COL_BroadPhaseRemoveObject(object, object->pst_World);
    COL_BroadPhaseRemoveObject(object, WOR_gpst_CurrentWorld);
    for (int i = 0; i < WOR_gst_Universe.i_End && object->uw_BroadPhaseIndex != COL_C_NoBroadPhaseIndex; ++i)
        COL_BroadPhaseRemoveObject(object, WOR_gst_Universe.ast_Entries[i].pst_World);
}

int COL_BroadPhaseSortAxes(COL_tdst_BroadPhase *bp, int which) {
    if (!bp || !bp->uw_NbEntries) return 0;
    int first = which == 2 ? 2 : 0, last = which == 1 ? 1 : 2;
    // Crossings on one axis read the pair bits of the other two as they stand at that moment, so a
    // pair that starts to overlap on several axes is listed by the last of them to be sorted.
    for (int axis = first; axis <= last; ++axis) SortAxis(bp, axis);
    return last;
}

void COL_OverlapListsAddPair(OBJ_tdst_GameObject *a, OBJ_tdst_GameObject *b) {
    if (!a || !b) return;
    if (OBJ_tdst_DetectionList *list = OverlapList(a)) AppendOnce(list, b);
    if (OBJ_tdst_DetectionList *list = OverlapList(b)) AppendOnce(list, a);
}

void COL_OverlapListsRemovePair(OBJ_tdst_GameObject *a, OBJ_tdst_GameObject *b) {
    if (!a || !b) return;
    if (OBJ_tdst_DetectionList *list = OverlapList(a)) RemoveFirst(list, b);
    if (OBJ_tdst_DetectionList *list = OverlapList(b)) RemoveFirst(list, a);
}
