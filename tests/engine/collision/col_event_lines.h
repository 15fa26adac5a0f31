// Event lines made in memory for the tests: one sphere cob per line list,
// the lines on it, freed with the object.
#pragma once

#include <cstring>
#include <vector>

#include "base/memory/allocator.h"
#include "engine/collision/COLcob.h"
#include "engine/collision/COLstruct.h"

struct Line {
    MATH_tdst_Vector a, b;
    uint32_t flags = 1;
    uint32_t kind = COL_C_EventLine;
};

// Each line's value is its index in its list; up is (0, 0, 1).
inline void AddLineCobs(OBJ_tdst_GameObject *o, const std::vector<std::vector<Line>> &cobs) {
    for (const std::vector<Line> &lines : cobs) {
        COL_tdst_Cob *cob = COL_CobAdd(o, COL_C_CobSphere, nullptr, nullptr, nullptr);
        if (lines.empty()) continue;
        auto *list = static_cast<COL_tdst_EventLineList *>(Mem_AllocateArray(1, sizeof(COL_tdst_EventLineList)));
        list->ul_Count = uint32_t(lines.size());
        list->dpst_Lines = static_cast<COL_tdst_EventLine **>(Mem_AllocateArray(lines.size(), sizeof(void *)));
        for (size_t i = 0; i < lines.size(); ++i) {
            auto *line = static_cast<COL_tdst_EventLine *>(Mem_AllocateArray(1, sizeof(COL_tdst_EventLine)));
            std::memset(static_cast<void *>(line), 0, sizeof *line);
            line->ul_Class = lines[i].kind;
            line->ul_Flags = lines[i].flags;
            line->st_A = line->st_SavedA = lines[i].a;
            line->st_B = line->st_SavedB = lines[i].b;
            line->st_Up = line->st_SavedUp = {0, 0, 1};
            line->f_Length = Vec3_Distance(&lines[i].a, &lines[i].b);
            line->l_Value = int32_t(i);
            list->dpst_Lines[i] = line;
        }
        cob->pst_EventLines = list;
    }
}
