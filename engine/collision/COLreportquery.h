// Queries of a world's collision reports (COLreport.h) for the script
// built-ins, the responses and the engine.
//
// Most take a filter F. A row matches for an object when the object is its A
// or its B, none of the row's flags in 0x80063800 (rejected, no penetration,
// single step, material match, duplicate, no slide) is set unless F names it,
// and every other bit of F (F & 0x3FF9C7FF) is set in the row; the any-bit
// form needs only one of those bits. Where a query takes a reference, a
// negative F names the row F & 0xFFFF directly (a row past the count names
// none). A normal taken on the object's side is negated when the object is
// the row's B. Rows are read in table order.
//
// Name map: COL_ReportOtherObject = COL_GetReportOther, COL_ReportFacingNormal =
// COL_GetReportNormal, COL_ReportContactPoint = COL_FindReportPoint,
// COL_ReportPointByMaterialFlags = COL_FindReportPointBySurface,
// COL_ReportOpposing = COL_FindOpposedReportObject, COL_ReportOpposingEx =
// COL_FindOpposedReportObjectEx, COL_ReportMaterialFlags = COL_GetReportSurfaceWord,
// COL_ReportFindByMaterialFlags = COL_FindReportBySurfaceFlags,
// COL_ReportFindByMaterialId = COL_FindReportBySurfaceId, COL_ReportFindByNormal =
// COL_FindReportByNormal, COL_ReportAverageNormal = COL_AverageReportNormal,
// COL_GetMeanReportPoint = COL_AverageReportPoint, COL_ReportDistinctNormals =
// COL_CollectReportNormals, COL_ReportCountDistinctNormals = COL_CountReportNormals,
// COL_ReportOtherObjects = COL_CollectReportPartners, COL_ReportContactPoints =
// COL_CollectReportPoints, COL_ReportHitters = COL_FindPushingObjects.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;
struct WOR_tdst_World;
struct MATH_tdst_Vector;
struct COL_tdst_Report;

constexpr uint32_t COL_C_FilterExcluded = 0x80063800;
constexpr uint32_t COL_C_FilterBits = 0x3FF9C7FF;
constexpr uint32_t COL_C_FilterPassFlags = 0x10000; // COL_ReportExists: the fall-back bit instead
constexpr int32_t COL_C_LastCastMaterial = 0xFFFF;

bool COL_ReportMatches(const COL_tdst_Report *row, const OBJ_tdst_GameObject *object, int32_t filter);

// 1 when a row matches; with bit 0x10000 in F, bit 0x2 of the object's zone set pass flags (0 or 2).
int COL_ReportExists(OBJ_tdst_GameObject *object, WOR_tdst_World *world, int32_t filter);
// The other object of the first matching row that has one (or of the referenced row); null.
OBJ_tdst_GameObject *COL_GetReportOther(OBJ_tdst_GameObject *object, WOR_tdst_World *world, int32_t filter);
// Over rows with neither 0x80040000 nor (unless flagsA has 0x2000) 0x3000: the
// other object of the first row having every bit of flagsA, else of the last
// having every bit of flagsB; null.
OBJ_tdst_GameObject *COL_FindReportPartner(OBJ_tdst_GameObject *object, WOR_tdst_World *world, uint32_t flagsA,
                                           uint32_t flagsB);
// out: the normal of the first matching row on the object's side (the
// referenced row's as stored); (0, 0, 0) when none.
void COL_GetReportNormal(OBJ_tdst_GameObject *object, WOR_tdst_World *world, MATH_tdst_Vector *out,
                            int32_t filter);
// The contact point in the table of the first matching row whose point is not null; null.
MATH_tdst_Vector *COL_FindReportPoint(OBJ_tdst_GameObject *object, WOR_tdst_World *world, int32_t filter);
// The contact point of the first row naming the object, without 0xF0000, whose
// material shares a bit with mask; *index its row, else -1 and the zero vector.
MATH_tdst_Vector COL_FindReportPointBySurface(OBJ_tdst_GameObject *object, WOR_tdst_World *world, uint32_t mask,
                                                int32_t *index);
// Over the object's wall rows (A, 0x80, none of 0x80053800, a B): the B whose
// normal goes most against direction (below 0, or below 0.001 - threshold);
// *index its row (0 when none); null.
OBJ_tdst_GameObject *COL_FindOpposedReportObject(OBJ_tdst_GameObject *object, WOR_tdst_World *world,
                                        const MATH_tdst_Vector *direction, float threshold, int32_t *index);
// The same, excluding 0x80072000.
OBJ_tdst_GameObject *COL_FindOpposedReportObjectEx(OBJ_tdst_GameObject *object, WOR_tdst_World *world,
                                          const MATH_tdst_Vector *direction, float threshold, int32_t *index);
// The material of the first matching row that has one; F 0xFFFF: the world's
// last ray cast. Without one: 0 (the id -1, as is an id of 0xFFFF).
uint32_t COL_GetReportSurfaceWord(OBJ_tdst_GameObject *object, WOR_tdst_World *world, int32_t filter);
float COL_ReportMaterialValue1(OBJ_tdst_GameObject *object, WOR_tdst_World *world, int32_t filter);
float COL_ReportMaterialValue2(OBJ_tdst_GameObject *object, WOR_tdst_World *world, int32_t filter);
int COL_GetReportMaterialType(OBJ_tdst_GameObject *object, WOR_tdst_World *world, int32_t filter);
int COL_ReportMaterialByte(OBJ_tdst_GameObject *object, WOR_tdst_World *world, int32_t filter);
int COL_ReportMaterialId(OBJ_tdst_GameObject *object, WOR_tdst_World *world, int32_t filter);
// Row index | 0x80000000 of the first matching row whose material shares a
// bit with mask (has the id); -1.
int32_t COL_FindReportBySurfaceFlags(OBJ_tdst_GameObject *object, WOR_tdst_World *world, int32_t filter,
                                      uint32_t mask);
int32_t COL_FindReportBySurfaceId(OBJ_tdst_GameObject *object, WOR_tdst_World *world, int32_t filter, int id);
// 1 and out = the normal (object's side) of the first matching row with
// |normal . direction| > bound; the referenced row's normal as stored; 0 and (0, 0, 0).
int COL_FindReportByNormal(OBJ_tdst_GameObject *object, WOR_tdst_World *world, int32_t filter,
                           const MATH_tdst_Vector *direction, float bound, MATH_tdst_Vector *out);
// out = the normalised sum of the matching rows' normals as stored; a null sum
// gives COL_GetReportNormal. Whether a row matched.
int COL_AverageReportNormal(OBJ_tdst_GameObject *object, WOR_tdst_World *world, int32_t filter,
                            MATH_tdst_Vector *out);
// out = the mean contact point of the matching rows (zero when none). Whether a row matched.
int COL_AverageReportPoint(OBJ_tdst_GameObject *object, WOR_tdst_World *world, int32_t filter, MATH_tdst_Vector *out);
// The matching rows' normals as stored, each counted once within 0.001 per
// axis; out (room for every row) receives them in row order. The count.
int COL_CollectReportNormals(OBJ_tdst_GameObject *object, WOR_tdst_World *world, MATH_tdst_Vector *out,
                              int32_t filter);
int COL_CountReportNormals(OBJ_tdst_GameObject *object, WOR_tdst_World *world, int32_t filter);
// Any-bit filter: the distinct other objects, until most are written (one when
// most is 0, so out holds at least one). The count.
int COL_CollectReportPartners(WOR_tdst_World *world, OBJ_tdst_GameObject *object, int32_t filter,
                           OBJ_tdst_GameObject **out, int most);
// Any-bit filter: the contact points, until most are written (one when most is 0).
int COL_CollectReportPoints(WOR_tdst_World *world, OBJ_tdst_GameObject *object, MATH_tdst_Vector *out, int most,
                            int32_t filter);
// For an object with identity 0x100: the A of every row whose B is the object,
// whose flags hold every bit of mask and (direction not null) whose normal
// goes along direction. The count; out has room for every row.
int COL_FindPushingObjects(OBJ_tdst_GameObject *object, WOR_tdst_World *world, OBJ_tdst_GameObject **out,
                      const MATH_tdst_Vector *direction, uint32_t mask);
// The first row whose A is the object, of a wall or ceiling (0x80 or
// 0x100000) at a triangle feature: its point, B, element and triangle. 0 when none.
int COL_FindEdgeReport(WOR_tdst_World *world, OBJ_tdst_GameObject *object, MATH_tdst_Vector *point,
                       OBJ_tdst_GameObject **other, int *element, int *triangle);
