// The collision context: the state one collision pass carries between the
// zone tests, the contact step and the report table (the tested pair, the
// zone's sphere in the cob owner's frame, where the pass's reports start and
// the objects that asked for another iteration). One global record, used by a
// single pass at a time on the main thread.
#pragma once

#include <cstdint>

#include "engine/collision/COLstruct.h"
#include "sdk/MATHs/MATHmatrix.h"

struct OBJ_tdst_GameObject;
struct WOR_tdst_World;

constexpr int COL_C_MaxIterate = 50;

struct COL_tdst_Context {
    int32_t l_NbReports; // rows written by this pass; the world's count follows it
    WOR_tdst_World *pst_World;
    OBJ_tdst_GameObject *pst_ZoneObject; // A, the object tested
    COL_tdst_Zone *pst_Zone;
    COL_tdst_ZoneSet *pst_ZoneSet;
    COL_tdst_Zone **dpst_Zones;
    MATH_tdst_Matrix *pst_OldMatrix; // A's matrix at the end of the previous pass
    MATH_tdst_Matrix *pst_Matrix;    // A's matrix now
    MATH_tdst_Vector st_LocalSpeed;  // in B's frame
    MATH_tdst_Vector st_Center;      // the zone's centre now, in B's frame
    MATH_tdst_Vector st_OldCenter;   // at the old matrix, in B's frame
    MATH_tdst_Vector st_SweepCenter;
    float f_SweepRadius;
    float f_Radius;
    MATH_tdst_Vector st_Move;
    MATH_tdst_Vector st_MoveDir;
    OBJ_tdst_GameObject *pst_CobObject; // B, whose geometry A meets
    COL_tdst_ColMap *pst_ColMap;
    COL_tdst_Cob *pst_Cob;
    COL_tdst_Element *pst_Element;   // of a triangle cob
    COL_tdst_Triangle *pst_Triangle; // of a triangle cob
    MATH_tdst_Matrix *pst_CobMatrix; // B's, local to world without scale
    MATH_tdst_Matrix st_InvCobMatrix;
    float f_GroundLimit; // a normal whose z is at least this is ground
    MATH_tdst_Vector st_UpStore;
    const MATH_tdst_Vector *pv_Up;
    int32_t l_PairFirstReport;
    OBJ_tdst_GameObject *apst_Iterate[COL_C_MaxIterate]; // objects touched in the pass
    uint8_t uc_NbIterate;
    int32_t l_IterFirstReport; // first row of the current iteration
    int32_t l_InIteration;     // 1 from the second iteration on
};

extern COL_tdst_Context COL_gst_Context;
// 1 during the last extra iteration of the pass only.
extern int COL_gi_LastIteration;
