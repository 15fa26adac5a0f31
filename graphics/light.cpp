// Light records and the display's light list; see light.h.
#include "graphics/light.h"

#include "base/memory/allocator.h"

Light *Light_Create() {
    auto *light = static_cast<Light *>(Mem_AllocZeroed(sizeof(Light)));
    GraphicObject_Init(&light->st_Header, GRO_C_TypeLight);
    light->ul_Flags = LIGHT_C_FlagsDefault;
    light->ul_Color = 0xFFFFFF;
    light->f_Near = 2.0f;
    light->f_Far = 5.0f;
    light->f_Inner = 0.1f;
    light->f_Outer = 0.2f;
    light->f_Extra = 1.0f;
    return light;
}

void LightList_Init(LightList *list, int capacity) {
    list->l_Capacity = capacity;
    list->l_Count = 0;
    list->dpst_Lights =
        static_cast<OBJ_tdst_GameObject **>(Mem_AllocZeroed(sizeof(OBJ_tdst_GameObject *) * size_t(capacity)));
}

void LightList_Clear(LightList *list) { list->l_Count = 0; }

void LightList_Add(LightList *list, OBJ_tdst_GameObject *light) {
    if (list->l_Count < list->l_Capacity) list->dpst_Lights[list->l_Count++] = light;
}

void LightList_Free(LightList *list) {
    Mem_Free(list->dpst_Lights);
    *list = {};
}
