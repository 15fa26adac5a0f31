// The table a type-4 modifier keeps (rows of entries with an x and a y),
// which scripts read and write. MDF_GetType4ModifierData is a seam
// (MDFtype4_seam.cpp) until the modifier itself is built.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

struct MDF_tdst_Type4Row {
    int32_t l_NbEntries;
    int32_t *pl_Entries;
    float f_X, f_Y;
};

struct MDF_tdst_Type4Data {
    int32_t l_EntryBound; // entries are below it
    int32_t l_NbRows;
    MDF_tdst_Type4Row *dst_Rows;
};

// The table of the object's first type-4 modifier, null without one.
MDF_tdst_Type4Data *MDF_GetType4ModifierData(OBJ_tdst_GameObject *object);
