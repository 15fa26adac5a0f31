// Broad phase: sweep and prune over the three world axes.
//
// Each full world owns one record (made and freed with the world). Every object
// in it has two entries per axis, the two ends of its bounding volume's
// interval, kept sorted by an insertion sort with a 0.001 tolerance that runs
// once a frame. Whenever one entry passes another the pair bit of that axis is
// updated; when a pair comes to overlap on all three axes each of the two
// objects that keeps an overlap list (control flag 0x20) gets the other in it,
// and loses it when they part on any axis. The collision pass reads only the
// overlap lists. Entries read the object's current volume at every refresh
// (never a pointer into it, which identity changes reallocate), so an object
// whose volume changes kind simply follows the new one. At most 512 objects
// (1024 entries) take part; more are silently refused. Engine thread only.
#pragma once

#include <cstdint>

#include "sdk/containers/ptrtable.h"

struct OBJ_tdst_GameObject;
struct WOR_tdst_World;

constexpr int COL_C_BroadPhaseIndexes = 1024;  // object slots and pair-matrix side
constexpr int COL_C_BroadPhaseEntries = 2048;  // entry array size per axis
constexpr uint16_t COL_C_BroadPhaseMaxEntries = 1024; // entries in use at most
constexpr int COL_C_PairBitWords = 16368;      // 1024 * 1023 / 2 bits
constexpr uint16_t COL_C_NoBroadPhaseIndex = 0xFFFF;
constexpr float COL_C_SortTolerance = 0.001f;

// uc_Flags of an entry.
constexpr uint8_t COL_C_EntryMin = 0x01, COL_C_EntryMax = 0x02, COL_C_EntrySphere = 0x08, COL_C_EntryBox = 0x10;

struct COL_tdst_BroadPhaseEntry {
    OBJ_tdst_GameObject *pst_Object;
    uint16_t uw_Index;
    uint8_t uc_Flags;
    float f_Value; // world coordinate of this end on the axis
};

struct COL_tdst_BroadPhaseAxis {
    COL_tdst_BroadPhaseEntry *dst_Entries; // COL_C_BroadPhaseEntries
    uint32_t *aul_PairBits;                // COL_C_PairBitWords
};

struct COL_tdst_BroadPhaseRemoval {
    uint16_t uw_WritePos;
    uint16_t uw_NbObjects;
    OBJ_tdst_GameObject *apst_Objects[COL_C_BroadPhaseIndexes];
    uint16_t uw_NbFound;
    uint16_t auw_Found[COL_C_BroadPhaseEntries];
};

struct COL_tdst_BroadPhase {
    uint16_t uw_NbEntries; // per axis: twice the number of objects
    COL_tdst_BroadPhaseRemoval *pst_Removal;
    COL_tdst_BroadPhaseAxis *apst_Axes[3];
    OBJ_tdst_GameObject **apst_Objects; // COL_C_BroadPhaseIndexes, null for a free index
};

COL_tdst_BroadPhase *COL_BroadPhaseCreate();
void COL_BroadPhaseFree(WOR_tdst_World *world);
// Empties the broad phase and asks for a rebuild at the next world frame.
void COL_BroadPhaseReset(WOR_tdst_World *world);

// Adds the object unless it has an index already or the broad phase is full.
void COL_BroadPhaseUpdateObject(OBJ_tdst_GameObject *object, COL_tdst_BroadPhase *broadPhase);
// Name map: COL_BroadPhaseInsertObject = COL_BroadPhaseAddObjectToWorld.
void COL_BroadPhaseAddObjectToWorld(OBJ_tdst_GameObject *object, WOR_tdst_World *world);
void COL_BroadPhaseAddBox(COL_tdst_BroadPhase *broadPhase, OBJ_tdst_GameObject *object);
void COL_BroadPhaseAddSphere(COL_tdst_BroadPhase *broadPhase, OBJ_tdst_GameObject *object);
void COL_BroadPhaseAddEntry(COL_tdst_BroadPhase *broadPhase, OBJ_tdst_GameObject *object, uint8_t flags);
// Adds every object of a world object table (pairs) with control flag 0x80 and no index.
void COL_BroadPhaseAddTable(COL_tdst_BroadPhase *broadPhase, const PtrTable *table);
void COL_BroadPhaseRebuild(COL_tdst_BroadPhase *broadPhase, const PtrTable *allObjects);
void COL_BroadPhaseRemoveObject(OBJ_tdst_GameObject *object, WOR_tdst_World *world);
// Out of whichever broad phase holds it (its world's, the current world's or
// another of the world table's): for an object that is being destroyed.
void COL_BroadPhaseForget(OBJ_tdst_GameObject *object);
// which: 1 sorts x and y, 2 z only, else all three. 0 without entries, else the last axis sorted.
int COL_BroadPhaseSortAxes(COL_tdst_BroadPhase *broadPhase, int which);

void COL_OverlapListsAddPair(OBJ_tdst_GameObject *a, OBJ_tdst_GameObject *b);
void COL_OverlapListsRemovePair(OBJ_tdst_GameObject *a, OBJ_tdst_GameObject *b);

// Pair bits: one bit per unordered pair of distinct indexes below n.
int COL_PairBitTest(const uint32_t *matrix, uint32_t word, uint32_t bit);
void COL_PairBitSet(uint32_t *matrix, uint32_t word, uint32_t bit, int on);
int COL_PairBitTestPair(const uint32_t *matrix, int i, int j, int n, uint32_t *word, uint32_t *bit);
// The old bit, masked (non-zero when it was set).
uint32_t COL_PairBitSetPair(uint32_t *matrix, int i, int j, int n, uint32_t *word, uint32_t *bit, int on);
