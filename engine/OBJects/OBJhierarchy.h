// Hierarchy: objects with identity 0x400000 hang from a father through a
// local matrix, global = local then father's global. The world's hierarchy
// pass updates each chain from its highest unhandled ancestor down, each
// object once per pass, whatever the order of the list. Engine thread only.
//
// Names other modules use: taking the local matrix from the matrix
// (OBJ_HierarchySetLocalFromMatrix, the scripted path's reset and the follow
// chain's) is OBJ_HierarchyComputeLocal, which keeps global = local then
// father's global.
#pragma once

#include "engine/OBJects/OBJstruct.h"

struct WOR_tdst_World;

// The hierarchy record of a child (identity 0x400000); null otherwise.
inline OBJ_tdst_Hierarchy *OBJ_HierarchyOf(const OBJ_tdst_GameObject *object) {
    return object && (object->ul_IdentityFlags & OBJ_C_IdentityFlag_Hierarchy) && object->pst_Base
               ? object->pst_Base->pst_Hierarchy
               : nullptr;
}

void OBJ_HierarchyUpdateGlobal(OBJ_tdst_GameObject *object);
void OBJ_HierarchyUpdateChain(OBJ_tdst_GameObject *object);
// Composes the local matrices up the chain, then (with root) the top object's global.
void OBJ_HierarchyComputeGlobal(OBJ_tdst_GameObject *object, MATH_tdst_Matrix *out, int withRoot);
// The update itself for a known father: global = local then the father's
// global, or, when the father is a bone, the chain of local matrices up to the
// skeleton's owner. global may be the object's own matrix.
inline void OBJ_HierarchyComposeGlobal(OBJ_tdst_GameObject *object, MATH_tdst_Matrix *global,
                                       const MATH_tdst_Matrix *local, const MATH_tdst_Matrix *fatherGlobal,
                                       bool fatherIsBone) {
    if (!fatherIsBone) return Matrix_Mul(global, local, fatherGlobal);
    MATH_tdst_Matrix composed;
    OBJ_HierarchyComputeGlobal(object, &composed, 1);
    *global = composed;
}
void OBJ_HierarchyComputeLocal(OBJ_tdst_GameObject *object);
// Writes the translation of the object's global matrix and marks it translated.
void OBJ_SetTranslation(OBJ_tdst_GameObject *object, const MATH_tdst_Vector *position);
OBJ_tdst_GameObject *OBJ_FindSkeletonOwner(OBJ_tdst_GameObject *object);
void OBJ_HierarchyUpdateWorld(WOR_tdst_World *world);
