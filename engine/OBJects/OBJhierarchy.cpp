// Hierarchy matrices; see OBJhierarchy.h. The world's pass is OBJhierarchyPass.cpp.
#include "engine/OBJects/OBJhierarchy.h"

#include <cmath>

#include "base/memory/address32.h"
#include "engine/OBJects/OBJaccess.h"
#include "engine/WORld/WORstruct.h"

// The current father when the object has a hierarchy, else null.
static inline OBJ_tdst_GameObject *HierarchyFather(const OBJ_tdst_GameObject *object) {
    if (!(object->ul_IdentityFlags & OBJ_C_IdentityFlag_Hierarchy) || !object->pst_Base) return nullptr;
    const OBJ_tdst_Hierarchy *hierarchy = object->pst_Base->pst_Hierarchy;
    // A father that fails the address check counts as no father, so callers treat the object as a
    // top one.
    return hierarchy && OBJ_IsObjectAddress(hierarchy->pst_Father) ? hierarchy->pst_Father : nullptr;
}

static inline bool HasHierarchyFather(const OBJ_tdst_GameObject *object) { return HierarchyFather(object); }

// Without a father the function returns before writing, so out keeps whatever the caller had in
// it.
void OBJ_HierarchyComputeGlobal(OBJ_tdst_GameObject *object, MATH_tdst_Matrix *out, int withRoot) {
    if (!HasHierarchyFather(object)) return;
    MATH_tdst_Matrix work;
    Matrix_SetIdentity(out);
    OBJ_tdst_GameObject *current = object;
    while (HasHierarchyFather(current)) {
        // The running product is copied first so that Matrix_Mul never reads the matrix it is
        // writing.
        work = *out;
        Matrix_Mul(out, &work, &OBJ_pst_GetHierarchy(current)->st_LocalMatrix);
        current = OBJ_GetHierarchyFather(current);
    }
    // The loop ends on the topmost object. For A under B under C the result is A's local, then B's
    // local, then C's global; without the root it stops after B's local.
    if (withRoot) {
        work = *out;
        Matrix_Mul(out, &work, current->pst_Matrices);
    }
}

void OBJ_HierarchyUpdateGlobal(OBJ_tdst_GameObject *object) {
    OBJ_tdst_GameObject *father = HierarchyFather(object);
    if (!father) return;
    OBJ_HierarchyComposeGlobal(object, object->pst_Matrices, &OBJ_pst_GetHierarchy(object)->st_LocalMatrix,
                               father->pst_Matrices, father->ul_IdentityFlags & OBJ_C_IdentityFlag_Bone);
}

void OBJ_HierarchyUpdateChain(OBJ_tdst_GameObject *object) {
    if (!(object->ul_IdentityFlags & OBJ_C_IdentityFlag_Hierarchy)) return;
    OBJ_tdst_Hierarchy *hierarchy = OBJ_pst_GetHierarchy(object);
    // Ancestors go first because the update below normally reads the father's stored global
    // matrix. The climb follows initial fathers, while the update composes with the current one.
    if (hierarchy && OBJ_IsObjectAddress(hierarchy->pst_InitialFather))
        OBJ_HierarchyUpdateChain(hierarchy->pst_InitialFather);
    OBJ_HierarchyUpdateGlobal(object);
}

static bool NearScale(const MATH_tdst_Vector &s, float value) {
    return std::fabs(s.x - value) <= 0.001f && std::fabs(s.y - value) <= 0.001f && std::fabs(s.z - value) <= 0.001f;
}

void OBJ_HierarchyComputeLocal(OBJ_tdst_GameObject *object) {
    if (!HasHierarchyFather(object)) return;
    OBJ_tdst_GameObject *father = OBJ_GetHierarchyFather(object);
    MATH_tdst_Matrix fatherGlobal = *father->pst_Matrices, inverse;
    // A father that is itself a child is recomposed from its local matrices, so only the top
    // object's stored matrix has to be current.
    if (HasHierarchyFather(father)) OBJ_HierarchyComputeGlobal(father, &fatherGlobal, 1);
    Matrix_Invert(&inverse, &fatherGlobal);
    MATH_tdst_Matrix *local = &OBJ_pst_GetHierarchy(object)->st_LocalMatrix;
    // Global times the inverse of the father's global gives the local matrix that, followed by the
    // father, yields the same global again.
    Matrix_Mul(local, object->pst_Matrices, &inverse);
    if (local->lType & MATH_Ci_Scale) {
        MATH_tdst_Vector scale;
        Matrix_GetScale(&scale, local);
        // All three axes must agree: 1.0004 on each drops the scale, while (1, 1, 2) keeps it.
        if (NearScale(scale, 1.0f) || NearScale(scale, 0.0f)) {
            local->Sx = local->Sy = local->Sz = 0.0f;
            local->lType &= ~MATH_Ci_Scale;
        }
    }
    Matrix_Orthonormalize(local);
}

OBJ_tdst_GameObject *OBJ_FindSkeletonOwner(OBJ_tdst_GameObject *object) {
    // A non-bone is returned as it is, and so is a bone without a father.
    while ((object->ul_IdentityFlags & OBJ_C_IdentityFlag_Bone) && HasHierarchyFather(object))
        object = OBJ_GetHierarchyFather(object);
    return object;
}

void OBJ_SetTranslation(OBJ_tdst_GameObject *object, const MATH_tdst_Vector *position) {
    MATH_tdst_Matrix *global = OBJ_pst_GetAbsoluteMatrix(object);
    // Only the global matrix changes. For a child, the next hierarchy update overwrites this
    // position unless OBJ_HierarchyComputeLocal is run first.
    global->T = *position;
    global->lType |= MATH_Ci_Translation;
}
