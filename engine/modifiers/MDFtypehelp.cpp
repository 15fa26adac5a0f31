#include "engine/modifiers/MDFtypehelp.h"

#include "engine/OBJects/OBJhierarchy.h"
#include "engine/frame_time.h"
#include "graphics/display.h"

OBJ_tdst_GameObject *MDF_CurrentOwner(const MDF_tdst_Modifier *modifier) {
    const DisplayData *display = GFX_gpst_CurrentDisplay;
    return display && display->pst_Object ? display->pst_Object : modifier->pst_GO;
}

float MDF_FrameStep() { return TIM_gf_FrameDelta == 0.0f ? 1.0f / 60.0f : TIM_gf_FrameDelta; }

void MDF_RecomputeGlobal(OBJ_tdst_GameObject *object) {
    MATH_tdst_Matrix global = *object->pst_Matrices;
    OBJ_HierarchyComputeGlobal(object, &global, 1);
    *object->pst_Matrices = global;
}

void MDF_SetRows(MATH_tdst_Matrix *m, const MATH_tdst_Vector *i, const MATH_tdst_Vector *j, const MATH_tdst_Vector *k) {
    Matrix_SetRow(m, 0, i);
    Matrix_SetRow(m, 1, j);
    Matrix_SetRow(m, 2, k);
}
