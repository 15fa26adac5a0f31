// The collision report table of a full world: one row per contact the
// collision passes found this frame (object A tested, object B touched, the
// contact point, the correction that pushes A out, the normal from B towards
// A, B's surface, the flags and three words of the pass). The passes append
// rows through COL_AddReport; after each iteration the rows are reduced to one
// deciding contact per object and applied; the responses and the script
// queries (COLreportquery.h) read them all frame long. Rows are never moved
// during a pass: duplicates are marked (0x1000). 1000 rows at most; later
// contacts of the frame are dropped. Main thread only.
#pragma once

#include <cstdint>

#include "engine/collision/COLcontext.h"
#include "engine/collision/COLtrianglecontact.h"

struct OBJ_tdst_GameObject;
struct WOR_tdst_World;

constexpr int COL_C_MaxReports = 1000;

struct COL_tdst_Report {
    OBJ_tdst_GameObject *pst_A;
    OBJ_tdst_GameObject *pst_B; // null for a surface without an owner
    MATH_tdst_Vector st_Point;
    MATH_tdst_Vector st_Correction;
    MATH_tdst_Vector st_Normal; // unit, from B towards A
    COL_tdst_Material *pst_Material;
    uint32_t ul_Flags;
    int32_t l_Triangle; // -1 for box, sphere and cylinder cobs
    int32_t l_Element;
    float f_Fraction; // of the ground probe
};

// The table of a full world, and its release.
COL_tdst_Report *COL_CreateReportTable();
void COL_FreeReportTable(WOR_tdst_World *world);

// Appends a row for the context's pair (A and B, B's material); nothing when
// the table is full. A sphere wall contact that repeats an earlier one of the
// pass on the same surface marks the one with the shorter correction duplicate.
void COL_AddReport(const MATH_tdst_Vector *point, const MATH_tdst_Vector *normal, const MATH_tdst_Vector *correction,
                   float fraction, uint32_t flags, int32_t triangle, int32_t element, COL_tdst_Context *context);
// 1 when the contact of row index goes to its B instead (a mirrored row is
// appended and the row marked duplicate).
int COL_TransferReport(int index, COL_tdst_Context *context);
// ORs bits into the object's zone set pass flags and lists the object as
// touched in this pass (50 at most, each once).
void COL_MarkTouchedObject(COL_tdst_Context *context, OBJ_tdst_GameObject *object, uint16_t bits);
// One deciding contact per object among the rows of the current pass.
void COL_ReduceReports(COL_tdst_Context *context);
// Name map: COL_ApplyCorrections = COL_ApplyReports.
// Reduces, then moves every object by its deciding corrections; after the
// last iteration (or when nothing was touched) slides objects along walls and
// puts blocked objects back.
void COL_ApplyReports(COL_tdst_Context *context);
// Drops every row naming the object (identity 0x100 or 0x200) as A or B.
void COL_RemoveObjectReports(OBJ_tdst_GameObject *object, WOR_tdst_World *world);

// The first row of the current pass: of the iteration during extra iterations, else 0.
inline int COL_PassFirstReport(const COL_tdst_Context *context) {
    return context->l_InIteration ? context->l_IterFirstReport : 0;
}
