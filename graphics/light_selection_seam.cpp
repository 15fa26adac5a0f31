// Until the light selection is built no object gets an ambient colour or lights.
#include "graphics/light.h"
#include "graphics/light_selection.h"

uint32_t Light_ObjectColor(OBJ_tdst_GameObject *object, void *, OBJ_tdst_GameObject *, uint32_t,
                           OBJ_tdst_GameObject **used, OBJ_tdst_GameObject **linked) {
    *used = object;
    *linked = nullptr;
    return 0;
}

void Light_SelectForObject(LightList *, OBJ_tdst_GameObject *, ObjectLights *out, const MATH_tdst_Vector *) {
    out->l_Count = out->l_Count2 = 0;
}
