// Light records and the display's light list; see light.h.
#include "graphics/light.h"

#include "base/memory/allocator.h"

void LightList_Init(LightList *list, int capacity) {
    list->l_Capacity = capacity;
    list->l_Count = 0;
    list->dpst_Lights =
        static_cast<OBJ_tdst_GameObject **>(Mem_AllocZeroed(sizeof(OBJ_tdst_GameObject *) * size_t(capacity)));
}

// Only the count goes back to 0; the array stays allocated for the next frame's lights.
void LightList_Clear(LightList *list) { list->l_Count = 0; }

void LightList_Add(LightList *list, OBJ_tdst_GameObject *light) {
    if (list->l_Count < list->l_Capacity) list->dpst_Lights[list->l_Count++] = light;
}

void LightList_Free(LightList *list) {
    // After this the zeroed capacity makes any later add drop its light until LightList_Init runs
    // again.
    Mem_Free(list->dpst_Lights);
    *list = {};
}
