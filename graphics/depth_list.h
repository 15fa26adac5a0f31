// The depth-sorted draw list: transparent objects are queued here while the
// opaque ones draw, then drawn back to front once per view.
//
// Eight buckets, one per sort layer, each split into 8192 depth slots keyed
// by the top bits of the float 1/z (exponent and five mantissa bits), so
// queuing is a push onto a slot's chain and drawing walks the slots in
// order; within a slot the last queued draws first. Nodes and object entries
// come from one pool reset after every draw of the whole list: at most 2047
// nodes and 513 object entries a frame; beyond that, or while the list is
// locked, queuing fails silently. Queued entries hold raw object pointers,
// so an object removed meanwhile must be forgotten (its entry is then
// skipped); the engine draws each entry's object (GFX_gst_EngineLinks). Main
// thread only; the lock guards against re-entrant queuing.
#pragma once

#include <cstdint>

#include "sdk/MATHs/MATHmatrix.h"

struct DisplayData;
struct OBJ_tdst_GameObject;

constexpr int DL_C_Buckets = 8;
constexpr int DL_C_Slots = 8192;
constexpr int DL_C_Nodes = 2048;
constexpr int DL_C_ObjectEntries = 513;
constexpr int DL_C_DefaultBucket = 4;
constexpr int DL_C_KindObject = 1;

struct DL_tdst_ObjectEntry {
    OBJ_tdst_GameObject *pst_Object; // null once forgotten
    MATH_tdst_Matrix st_Matrix;
};

struct DL_tdst_Node {
    DL_tdst_Node *pst_Next; // null, or the node itself, ends a chain
    void *p_Payload;
    uint32_t ul_RenderFlags;
    int32_t l_Kind;
};

struct DL_tdst_Bucket {
    int32_t l_Lowest;  // 8192 when empty
    int32_t l_Highest; // 0 when empty
    DL_tdst_Node *apst_Slots[DL_C_Slots];
};

// The slot of a depth key (a non-negative float): its bits >> 18.
inline uint32_t DepthList_Slot(float key) {
    uint32_t bits;
    __builtin_memcpy(&bits, &key, 4);
    return bits >> 18;
}

void DepthList_Init();
void DepthList_Reset();
// Makes the bucket of a sort layer current: L + 4 below 4, else 7; layers
// below -4 use bucket 0.
void DepthList_SelectLayer(int sortLayer);
void DepthList_SelectBucket(int bucket);
DL_tdst_Node *DepthList_Alloc(float key, int count, int kind);
// Queues the object with the matrix-stack top and key 1/z (z of the top's
// translation), once per draw (draw flag 0x1000).
void DepthList_QueueObject(DisplayData *display, OBJ_tdst_GameObject *object);
// The same with key 0 for depth 0, else 1 / depth.
void DepthList_QueueObjectAt(DisplayData *display, OBJ_tdst_GameObject *object, float depth);
// Name map: DrawList_RemoveObject = DepthList_ForgetObject.
void DepthList_ForgetObject(void *unused, OBJ_tdst_GameObject *object);
void DepthList_Lock();
void DepthList_Unlock();
void DepthList_DrawBucket();
// Draws buckets 7 down to 0 and resets the list.
void DepthList_DrawAll();
