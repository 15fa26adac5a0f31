// Event lines; see COLevent.h.
#include "engine/collision/COLevent.h"

void COL_EventLinesRestore(COL_tdst_EventLineList *lines) {
    if (!lines) return;
    for (uint32_t i = 0; i < lines->ul_Count; ++i) {
        COL_tdst_EventLine *line = lines->dpst_Lines[i];
        if (line->ul_Class != COL_C_MovableEventLine) continue;
        line->st_A = line->st_SavedA;
        line->st_B = line->st_SavedB;
        line->st_Up = line->st_SavedUp;
    }
}
