/*
 * Resolves for the modifier types which object a call concerns, how long the frame lasted, what
 * wind reaches an object, where an attachment matrix lies and which vertices the draw shows. The
 * owner and the vertices come from the current display, so those two answers hold only for the
 * draw in progress; the other helpers work on what they are handed. MDF_DeformationBuffer alone
 * changes the display, and its draw flag lets several deformers of one draw build on each other's
 * result.
 */
#include "engine/modifiers/MDFtypehelp.h"

#include <algorithm>
#include <cstring>

#include "base/memory/address32.h"
#include "engine/OBJects/OBJaccess.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/OBJects/OBJhierarchy.h"
#include "engine/OBJects/OBJpositionsource.h"
#include "engine/WORld/WORshapelist.h"
#include "engine/frame_time.h"
#include "graphics/display.h"
#include "graphics/geometry.h"
#include "sdk/BIGfiles/BIGopen.h"
#include "sdk/MATHs/MATHtables.h"

OBJ_tdst_GameObject *MDF_CurrentOwner(const MDF_tdst_Modifier *modifier) {
    const DisplayData *display = GFX_gpst_CurrentDisplay;
    return display && display->pst_Object ? display->pst_Object : modifier->pst_GO;
}

float MDF_FrameStep() { return TIM_gf_FrameDelta == 0.0f ? 1.0f / 60.0f : TIM_gf_FrameDelta; }

OBJ_tdst_GameObject *MDF_WindObject(OBJ_tdst_GameObject *owner) {
    OBJ_tdst_GameObject *top = owner;
    // Both bits must be set to climb further. A flagged object whose father is null ends the walk
    // itself, so a valid owner always gives a valid result.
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

bool MDF_AttachmentMatrix(OBJ_tdst_GameObject *owner, uint32_t index, MATH_tdst_Matrix *out) {
    *out = MATH_IdentityMatrix;
    const OBJ_tdst_AddMatrices *add = owner->pst_Base ? owner->pst_Base->pst_AddMatrices : nullptr;
    // The index is widened before the signed compare: 0xFFFFFFFF counts as 4294967295, not -1, and
    // is refused.
    if (!add || !add->p_Entries || int64_t(index) >= add->l_Count) return false;
    if (!(owner->ul_IdentityFlags & OBJ_C_IdentityFlag_AddMatArePointer)) {
        *out = static_cast<const MATH_tdst_Matrix *>(add->p_Entries)[index];
        return true;
    }
    const auto &link = static_cast<const OBJ_tdst_AddMatrixRef *>(add->p_Entries)[index];
    auto *linked = link.ul_Owner ? Mem_WordTo<OBJ_tdst_GameObject>(link.ul_Owner) : nullptr;
    // Such a link stands for the linked object as a whole, so its world matrix is brought into the
    // owner's frame. With no object to follow, the identity set at the top stays and the answer is
    // still true.
    if (link.ul_Index == BIG_C_NoKey || (linked && (linked->ul_IdentityFlags & OBJ_C_IdentityFlag_AddMatArePointer))) {
        if (!linked) return true;
        MATH_tdst_Matrix inverse;
        Matrix_Invert(&inverse, owner->pst_Matrices);
        Matrix_Mul(out, linked->pst_Matrices, &inverse);
        return true;
    }
    if (link.ul_Matrix) *out = *Mem_WordTo<MATH_tdst_Matrix>(link.ul_Matrix);
    return true;
}

MATH_tdst_Vector *MDF_DeformationBuffer(const Geometry *geometry, int32_t *count) {
    DisplayData *display = GFX_gpst_CurrentDisplay;
    *count = 0;
    if (!geometry || !geometry->dst_Point || !display || !display->pst_WorkBuffer) return nullptr;
    *count = std::min(geometry->l_NbPoints, GFX_C_WorkVertices);
    // Only the first deformer of a draw copies the vertices; a second copy would wipe out what
    // earlier deformers wrote.
    if (!(display->ul_DrawFlags & GFX_C_DrawFlag_VerticesMoved)) {
        display->ul_DrawFlags |= GFX_C_DrawFlag_VerticesMoved;
        display->pst_Vertices = display->pst_WorkBuffer->ast_Positions;
        if (*count > 0) std::memcpy(display->pst_Vertices, geometry->dst_Point, size_t(*count) * sizeof(MATH_tdst_Vector));
    }
    return display->pst_Vertices;
}
