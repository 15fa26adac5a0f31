// A row written straight into a world's collision report table, for tests
// that set up the reports a response or a script then reads.
#pragma once

#include "engine/WORld/WORstruct.h"
#include "engine/collision/COLreport.h"

// Appends the row for the pair a and b (no triangle, no element, fraction 0);
// returns its index.
inline int PutReportRow(WOR_tdst_World *world, OBJ_tdst_GameObject *a, OBJ_tdst_GameObject *b,
                        MATH_tdst_Vector normal, uint32_t flags, MATH_tdst_Vector point,
                        MATH_tdst_Vector correction = {0, 0, 0}, COL_tdst_Material *material = nullptr) {
    world->dst_Reports[world->l_NbReports] = {a, b, point, correction, normal, material, flags, -1, -1, 0.0f};
    return world->l_NbReports++;
}
