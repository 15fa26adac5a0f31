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

// The casts' tree over a partition's listed triangles, made from the
// partition and the cob (whose points stay as they are while the casts use
// the partition) by the first cast and freed with the partition. Each
// triangle appears once, however many boxes list it, with its place in box
// order (its first box, entry and position there), so that of the hits at
// the nearest distance the cast keeps the one a walk in box order meets
// first. The tree is split by the surface-area heuristic; a node's bounds
// hold its triangles' widened by a thousandth of their size and a
// ten-thousandth of their distance from the origin, more than the rounding
// of a ray-triangle test, so that a ray missing them cannot hit a triangle
// in it. A triangle the cob does not hold (an index past its arrays) is left
// out; one with a corner that is not a finite number is loose: past the
// tree's, met by every cast.
// A node: two children, nodes l_Data and l_Data + 1 (l_Count 0), or a leaf
// of triangles l_Data .. l_Data + l_Count.
struct COL_tdst_CastNode {
    float af_Lo[3];
    int32_t l_Data;
    float af_Hi[3];
    int32_t l_Count;
};
// A triangle as the ray test reads it: a corner and the edges from it to
// the other two.
struct COL_tdst_CastTriangle {
    MATH_tdst_Vector st_A, st_AB, st_AC;
};
// What the later tests of a crossing and its hit read: the other two corners
// (the triangle's bounds, the hit point), the cob's face normal, its place in
// box order (box << 32 | entry << 16 | position), its element, its index
// there and its number over all elements.
struct COL_tdst_CastRecord {
    MATH_tdst_Vector st_B, st_C, st_Normal;
    uint64_t ull_Place;
    uint16_t uw_Element, uw_Triangle;
    int32_t l_Number;
};
struct COL_tdst_CastTree {
    COL_tdst_CastNode *dst_Nodes; // the root first; none without tree triangles
    int32_t l_NbNodes;
    COL_tdst_CastTriangle *dst_Triangles; // in the leaves' order, then the loose ones
    COL_tdst_CastRecord *dst_Records;     // beside them
    int32_t l_TreeTriangles, l_NbTriangles;
};
const COL_tdst_CastTree *COL_PartitionCastTree(COL_tdst_Partition *partition, const COL_tdst_IndexedTriangles *geometry);
