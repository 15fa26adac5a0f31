// Collision objects (cobs) at run time: adding one to an object's map, making
// sphere and triangle cobs, the neighbour table of a triangle cob, material
// lookup, the saved copy of moving points and the walk along a wall's edge.
#pragma once

#include <cstdint>

#include "engine/collision/COLstruct.h"

struct Geometry;
struct OBJ_tdst_GameObject;

// Appends a cob of the type to the object's collision map (at most 8; a ninth
// is fatal) with use count 1. Type 2: a sphere like the source cob (or of
// radius 1), centred on centre when given; type 5: triangles from the source
// geometry (or the object's visual geometry) with their neighbours.
COL_tdst_Cob *COL_CobAdd(OBJ_tdst_GameObject *object, uint8_t type, const COL_tdst_Cob *sourceCob,
                         const Geometry *sourceGeometry, const MATH_tdst_Vector *centre);
void COL_CobCreateSphere(COL_tdst_Cob *cob, const COL_tdst_Cob *source, const MATH_tdst_Vector *centre);
// The triangles of a geometry record (graphic-object type 1), or without one
// of the object's visual geometry: its points with the object's scale baked
// in, each element's triangles (the first three indices of each drawn
// triangle) and sub-material index, and a face normal per triangle.
// Nothing without points and elements.
void COL_CobCreateTriangles(COL_tdst_Cob *cob, const Geometry *geometry, OBJ_tdst_GameObject *object);
// The geometry record the object's visual draws (identity flag 0x4000, a
// graphic object of type 1), or null.
const Geometry *COL_VisualGeometry(const OBJ_tdst_GameObject *object);
// Each triangle's neighbour across each edge: of the later triangles sharing
// exactly two points, in triangle-number order, the last before all three
// edges have one. Found through a sorted edge table, not a scan of all pairs.
void COL_CobComputeNeighbours(COL_tdst_Cob *cob);
// The material of the element (or of the shape of a box, sphere or cylinder
// cob when element is null), its id written into the record; null when none.
COL_tdst_Material *COL_GetMaterialRecord(COL_tdst_Cob *cob, const COL_tdst_Element *element);
// Name map: COL_CobKeepRestVertices = COL_CobSavePoints.
void COL_CobSavePoints(COL_tdst_Cob *cob);
// Puts a triangle cob's saved points back.
void COL_CobRestorePoints(COL_tdst_Cob *cob);
// The first triangle of the element other than excluded whose points include
// both a and b (addresses in the geometry's point array); null when none.
COL_tdst_Triangle *COL_CobFindTriangleByEdge(const MATH_tdst_Vector *a, const MATH_tdst_Vector *b,
                                             const COL_tdst_IndexedTriangles *geometry, const COL_tdst_Element *element,
                                             const COL_tdst_Triangle *excluded);
// The ordered edge of triangle (v[0], v[1], v[2]) to follow from point along
// side, by the lowest (mode 1) or highest (mode 0) vertex: vertex numbers.
void COL_CobPickEdge(const MATH_tdst_Vector *point, const MATH_tdst_Vector v[3], const MATH_tdst_Vector *side, int mode,
                     int *first, int *second);
// Walks up to 15 triangles of a wall along its edges from the last ray hit
// (fromRay) or from the object's first wall or ceiling report, keeping
// distance from the edge's ends; the point reached goes to out.
void COL_FollowEdge(OBJ_tdst_GameObject *object, MATH_tdst_Vector *out, float distance, int mode, int fromRay);
