// Box partition of triangle cobs: a flat list of axis-aligned boxes, each
// listing element by element the triangles that meet it, so that casts and
// contact tests look at a few dozen triangles instead of the whole mesh.
#pragma once

#include <cstdint>

#include "engine/collision/COLstruct.h"

struct OBJ_tdst_GameObject;

constexpr int COL_C_PartitionAttach = 1; // the only kind that builds
constexpr int COL_C_PartitionMaxReferences = 75;

// Builds the partition of the first cob of the object's collision map when it
// is a triangle cob of at least 75 triangles spanning 2 or more on some axis.
// Without rebuild a partition read from the file is kept.
void COL_PartitionBuild(OBJ_tdst_GameObject *object, int kind, int rebuild = 0);
// Splits box index by the pattern (bit 0 z, bit 1 y, bit 2 x; null: chosen by
// the box's extents); 1 when it split.
int COL_PartitionSplitBox(COL_tdst_IndexedTriangles *geometry, int index, const int *pattern, int kind);
// Drops empty entries and boxes, then shrinks every box onto its triangles.
void COL_PartitionShrinkBoxes(COL_tdst_Partition *partition, const COL_tdst_IndexedTriangles *geometry, int kind);
void COL_PartitionShrinkBox(COL_tdst_PartitionBox *box, const COL_tdst_IndexedTriangles *geometry, int kind);
void COL_GetTriangleVertices(const COL_tdst_IndexedTriangles *geometry, int element, int triangle,
                             const MATH_tdst_Vector **a, const MATH_tdst_Vector **b, const MATH_tdst_Vector **c);

// Triangle against the closed box [min, max] by outcodes (faces, edge bevels,
// corner bevels), then the triangle's edges against the faces and the box's
// diagonals against the triangle.
int COL_TriangleIntersectsBox(const MATH_tdst_Vector *a, const MATH_tdst_Vector *b, const MATH_tdst_Vector *c,
                              const MATH_tdst_Vector *min, const MATH_tdst_Vector *max);
uint32_t COL_BoxOutcode(const MATH_tdst_Vector *p, const MATH_tdst_Vector *min, const MATH_tdst_Vector *max);
uint32_t COL_BevelOutcode2D(const MATH_tdst_Vector *d, const MATH_tdst_Vector *h);
uint32_t COL_BevelOutcode3D(const MATH_tdst_Vector *d, const MATH_tdst_Vector *h);
// The face outcode of the point at t on p -> q, without the face bit.
uint32_t COL_SegmentPointOutcode(const MATH_tdst_Vector *p, const MATH_tdst_Vector *q, float t, uint32_t faceMask,
                                 const MATH_tdst_Vector *min, const MATH_tdst_Vector *max);
// 1 when the segment p -> q crosses a face of the box named by the joined face bits.
int COL_SegmentCrossesBoxFace(const MATH_tdst_Vector *p, const MATH_tdst_Vector *q, uint32_t faces,
                              const MATH_tdst_Vector *min, const MATH_tdst_Vector *max);

// Uniform grid over a partition's boxes, each cell listing the boxes that
// reach into it, so that a cast looks only at boxes near its ray. It is made
// by the first query and freed with the partition.
struct COL_tdst_PartitionGrid {
    int32_t al_Cells[3];
    MATH_tdst_Vector st_Min;
    MATH_tdst_Vector st_InvCell; // cells per unit on each axis
    uint32_t *pul_Start;         // cell c lists pul_Boxes[pul_Start[c] .. pul_Start[c + 1])
    uint32_t *pul_Boxes;
};

// The indexes, ascending, of the boxes that may meet [min, max] (every box
// that meets it is among them); out has room for twice the box count. The count.
int COL_PartitionBoxesNear(COL_tdst_Partition *partition, const MATH_tdst_Vector *min, const MATH_tdst_Vector *max,
                           int *out);


// An axis-aligned box as two corners.
struct COL_tdst_Bounds {
    float af_Lo[3], af_Hi[3];
};

// True when the bounds are numbers and not empty.
inline bool COL_BoundsHold(const COL_tdst_Bounds &b) {
    return b.af_Lo[0] <= b.af_Hi[0] && b.af_Lo[1] <= b.af_Hi[1] && b.af_Lo[2] <= b.af_Hi[2];
}

// A listed triangle as the casts read it: its bounds, its corners and its
// face normal, copied from the cob.
struct COL_tdst_PackedTriangle {
    COL_tdst_Bounds st_Bounds;
    MATH_tdst_Vector st_A, st_B, st_C, st_Normal;
};

// The bounds and copies of a partition's listed triangles, and a tree of
// bounds over its boxes (split at the median of their centres), made from the
// partition and the cob (whose points stay as they are while the casts use
// the partition) by the first cast and freed with the partition. Each
// entry's triangles take a row of slots, in the entry's order, from a
// multiple of COL_C_BoundsGroup on; a slot holds its triangle's bounds and
// copy, and each group of COL_C_BoundsGroup slots the bounds round theirs, so
// a ray that misses a group misses every triangle in it. Bounds are widened
// by a thousandth of their size and a ten-thousandth of their distance from
// the origin, more than the rounding of a ray-triangle test, so that a ray
// missing them cannot hit their triangles. A triangle the cob does not hold
// (an index past its arrays) or whose corners are not numbers has bounds that
// are not numbers: no ray can hit it, and its group's bounds leave it out.
constexpr uint32_t COL_C_BoundsGroup = 8;
// A node of the tree over the boxes: a leaf (count above 0) holds boxes
// pul_TreeBoxes[first, first + count); an inner node's children are the
// next node and node first. Its bounds hold its boxes', widened.
struct COL_tdst_BoxTreeNode {
    COL_tdst_Bounds st_Bounds;
    int32_t l_First, l_Count;
};
struct COL_tdst_PartitionBounds {
    uint32_t *pul_BoxEntries; // the number of box b's first entry among all boxes' entries
    uint32_t *pul_EntrySlot;  // each entry's first slot, by that number
    COL_tdst_PackedTriangle *dst_Slots;
    COL_tdst_Bounds *dst_Groups; // group g holds slots g * COL_C_BoundsGroup on
    // The boxes: the tree's first, those whose bounds are not finite numbers after them.
    uint32_t *pul_TreeBoxes;
    int32_t l_TreeBoxes;
    COL_tdst_BoxTreeNode *dst_Nodes; // the root first
    int32_t l_NbNodes;
};
const COL_tdst_PartitionBounds *COL_PartitionBounds(COL_tdst_Partition *partition,
                                                    const COL_tdst_IndexedTriangles *geometry);
