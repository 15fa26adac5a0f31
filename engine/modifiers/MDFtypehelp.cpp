#include "engine/modifiers/MDFtypehelp.h"

#include "engine/OBJects/OBJaccess.h"
#include "engine/OBJects/OBJhierarchy.h"
#include "engine/OBJects/OBJpositionsource.h"
#include "engine/WORld/WORshapelist.h"
#include "engine/frame_time.h"
#include "graphics/display.h"

OBJ_tdst_GameObject *MDF_CurrentOwner(const MDF_tdst_Modifier *modifier) {
    const DisplayData *display = GFX_gpst_CurrentDisplay;
    return display && display->pst_Object ? display->pst_Object : modifier->pst_GO;
}

float MDF_FrameStep() { return TIM_gf_FrameDelta == 0.0f ? 1.0f / 60.0f : TIM_gf_FrameDelta; }

OBJ_tdst_GameObject *MDF_WindObject(OBJ_tdst_GameObject *owner) {
    OBJ_tdst_GameObject *top = owner;
    while ((top->ul_IdentityFlags & (OBJ_C_IdentityFlag_Hierarchy | 0x1)) == (OBJ_C_IdentityFlag_Hierarchy | 0x1))
        if (OBJ_tdst_GameObject *father = OBJ_GetHierarchyFather(top))
            top = father;
        else
            break;
    return top;
}

bool MDF_WindOn(OBJ_tdst_GameObject *object, MATH_tdst_Vector *out) {
    OBJ_PositionSource *receiver = OBJ_GetShapeQuery(object);
    return receiver && MDF_Type27List_Test(object, receiver, out);
}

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
