// The report table's index by object: for each object the rows that name it
// as A or B, in row order, so that a query of one object reads its own rows
// instead of the whole table. Queries run once per object per frame, and the
// table grows with the objects, so a walk of the whole table per query costs
// the square of the fighters.
//
// The index is open only while the script pass runs (COL_OpenReportIndex ..
// COL_CloseReportIndex); elsewhere the queries walk the table. While it is
// open, rows appended at the end are indexed at the next query; a writer that
// moves, rewrites or drops rows already written calls COL_ReportRowsRewritten,
// and the next query indexes the table again. Main thread only.
#pragma once

#include <cstdint>

struct COL_tdst_Report;
struct COL_tdst_ReportIndex;
struct OBJ_tdst_GameObject;
struct WOR_tdst_World;

void COL_OpenReportIndex(WOR_tdst_World *world);
void COL_CloseReportIndex(WOR_tdst_World *world);
void COL_FreeReportIndex(WOR_tdst_World *world);
// Rows from firstRow on were moved, rewritten or dropped by a writer.
void COL_ReportRowsRewritten(WOR_tdst_World *world, int firstRow);

// The first row naming the object, or -1; COL_C_ReportIndexClosed when the
// index is closed (walk the whole table).
constexpr int COL_C_ReportIndexClosed = -2;
int COL_ReportIndexFirst(const WOR_tdst_World *world, const OBJ_tdst_GameObject *object);
// The row after row that names the object, or -1.
int COL_ReportIndexNext(const WOR_tdst_World *world, const OBJ_tdst_GameObject *object, int row);
