// Event lines: segments stored with a cob that mark an edge, beam, pole or
// place to act. Scripts query the lines near an actor into one of the current
// world's two queries (number 0 or 1; any other number names no query) and
// then read and turn the hits. World space means carried by the hit owner's
// matrix, scale included; a hit without an owner is in world space already.
#pragma once

#include <cstdint>

#include "engine/collision/COLstruct.h"

struct OBJ_tdst_GameObject;
struct WOR_tdst_World;

// The event-line section of a cob file into a new list (null for a count of
// 0): the bytes consumed, or -1 for a refused section (what names why).
int32_t COL_LoadEventLines(COL_tdst_EventLineList **destination, LOA_tdst_Cursor *cursor, const char **what);
// Frees every line and the pointer array; the list record stays, empty.
void COL_EventLineListFree(COL_tdst_EventLineList *list);
COL_tdst_EventLineList *COL_GetFirstCobEventLines(OBJ_tdst_GameObject *object);
// Movable lines take their saved ends and up back; nothing for a null list.
void COL_EventLinesRestore(COL_tdst_EventLineList *lines);
// Movable lines of the first cob placed from their saved copy by the matrix.
void COL_EventLinesPlace(OBJ_tdst_GameObject *object, const MATH_tdst_Matrix *matrix);
// Movable lines turned by a quarter or half turn about the pivot, chosen from
// the matrix's most vertical axis; restored when the object stands upright.
void COL_EventLinesReorient(OBJ_tdst_GameObject *object, const MATH_tdst_Matrix *matrix, const MATH_tdst_Vector *pivot);
// The event-line hits and the last cast of every world let go of a removed
// object, the lines of a freed cob and the records of a freed material list
// (each may be null): hits keep their place with no line.
void COL_ForgetInQueries(const OBJ_tdst_GameObject *object, const COL_tdst_EventLineList *lines,
                         const COL_tdst_MaterialList *materials);

// Queries: 1 when a line met the shape (at most 10 are recorded).
int COL_EventLineQuerySphere(int n, OBJ_tdst_GameObject *object, const MATH_tdst_Vector *centre, float radius);
int COL_EventLineQuerySphereLocal(int n, OBJ_tdst_GameObject *object, const MATH_tdst_Vector *centre, float radius);
int COL_EventLineQueryOBB(int n, OBJ_tdst_GameObject *object, const float *obb);
int COL_EventLineQueryBoxLocal(int n, OBJ_tdst_GameObject *object, const MATH_tdst_Vector *p, const MATH_tdst_Vector *q);
int COL_EventLineQueryParallelogram(int n, OBJ_tdst_GameObject *object, const float *parallelogram);
int COL_EventLineQueryAxesLocal(int n, OBJ_tdst_GameObject *object, const MATH_tdst_Vector *point, float b, float c);

// Hits of query n; an index out of range (or a line of another type) gives 0,
// null or -1 and writes nothing.
int COL_EventLineQueryHitCount(int n);
int COL_EventLineHitType(int n, int m);
uint32_t COL_EventLineHitFlags(int n, int m);
OBJ_tdst_GameObject *COL_EventLineHitOwner(int n, int m);
int32_t COL_EventLineHitValue(int n, int m);
float COL_EventLineHitLength(int n, int m);
int COL_EventLineHitEndPoint(int n, int m, int end, MATH_tdst_Vector *out);
int COL_EventLineHitEnds(int n, int m, MATH_tdst_Vector *start, MATH_tdst_Vector *end);
int COL_EventLineHitDirection(int n, int m, MATH_tdst_Vector *out);
int COL_EventLineHitUpVector(int n, int m, MATH_tdst_Vector *out);
int COL_EventLineHitClosestPoint(int n, int m, const MATH_tdst_Vector *point, MATH_tdst_Vector *out);
int COL_EventLineHitSnapQueryPoint(int n, int m, MATH_tdst_Vector *out);
int COL_EventLineQueryNearestHit(int n, const MATH_tdst_Vector *point, int type, uint32_t mask);
void COL_EventLineHitOrientAlong(int n, int m, const MATH_tdst_Vector *direction);
void COL_EventLineHitOrientLike(int n, int m, int k);
int COL_EventLineQueryNextHit(int n, int m, int type, uint32_t mask, int selector);
int COL_EventLineQueryNextHitInDir(int n, int m, int type, uint32_t mask, const MATH_tdst_Vector *direction,
                                   int selector);
// The hits of the type and mask (0 any) whose closest point lies within the
// distance of the point, in set order: how many, their indices written while
// there is room.
int COL_EventLineQueryClosestFind(int n, const MATH_tdst_Vector *point, float distance, int type, uint32_t mask,
                                  int *indices, int capacity);
int COL_EventLineQuerySphereCrossings(int n, const MATH_tdst_Vector *centre, float radius, int type, uint32_t mask,
                                      int *indices, MATH_tdst_Vector *points, int capacity);
int COL_EventLineQuerySphereCrossingsLocal(int n, const MATH_tdst_Vector *centre, float radius, int type,
                                           uint32_t mask, int *indices, MATH_tdst_Vector *points, int capacity);
