// Accessors of the game object record; see OBJstruct.h for the model.
#include "engine/OBJects/OBJaccess.h"

// The identity bit is tested before the cast because the same base field holds an animation record
// on animated objects. Reading that as a visual would return an unrelated word as the graphic
// object.
void *OBJ_GetVisualObject(const OBJ_tdst_GameObject *object) {
    if (!object || !(object->ul_IdentityFlags & OBJ_C_IdentityFlag_Visu) || !object->pst_Base) return nullptr;
    auto *visual = static_cast<OBJ_tdst_Visual *>(object->pst_Base->pst_Visual);
    return visual ? visual->pst_GraphicObject : nullptr;
}

OBJ_tdst_GameObject *AI_GetHierarchyFirstWord(const OBJ_tdst_GameObject *object) {
    const OBJ_tdst_Hierarchy *hierarchy = object ? OBJ_pst_GetHierarchy(object) : nullptr;
    return hierarchy ? hierarchy->pst_InitialFather : nullptr;
}

OBJ_tdst_GameObject *OBJ_GetInitialFather(const OBJ_tdst_GameObject *object) {
    OBJ_tdst_GameObject *father = AI_GetHierarchyFirstWord(object);
    return OBJ_IsObjectAddress(father) ? father : nullptr;
}

int OBJ_HasFather(const OBJ_tdst_GameObject *object) {
    return object && (object->ul_IdentityFlags & OBJ_C_IdentityFlag_Hierarchy) && OBJ_GetHierarchyFather(object);
}

// Matrix 1 of the block is the initial placement only with the identity bit. Without it the result
// is the global matrix itself, so a write through the pointer moves the object.
MATH_tdst_Matrix *OBJ_GetInitMatrix(OBJ_tdst_GameObject *object) {
    if (object->ul_IdentityFlags & OBJ_C_IdentityFlag_HasInitialPos) return object->pst_Matrices + 1;
    return object->pst_Matrices;
}

void OBJ_GetSight(const OBJ_tdst_GameObject *object, MATH_tdst_Vector *out) {
    MATH_tdst_Vector j = Matrix_GetRow(object->pst_Matrices, 1);
    Vec3_Neg(out, &j);
}

void OBJ_SetSight(OBJ_tdst_GameObject *object, const MATH_tdst_Vector *sight) {
    Matrix_SetSightEx(object->pst_Matrices, sight, nullptr, false);
}

void OBJ_SetSightAndBanking(OBJ_tdst_GameObject *object, const MATH_tdst_Vector *sight,
                            const MATH_tdst_Vector *banking) {
    Matrix_SetUpEx(object->pst_Matrices, sight, banking, false);
}

// The inverted parity leaves the mark in the state OBJ_TestStatusFlags reads as not handled.
// Counter 4 clears the mask bits and counter 5 sets them.
void OBJ_MarkStatusUnhandled(OBJ_tdst_GameObject *object, uint32_t counter, uint8_t mask) {
    OBJ_ChangeStatusFlags(object, !(counter & 1), mask);
}


int OBJ_FilterTest(const OBJ_tdst_GameObject *object, uint32_t setMask, uint32_t clearMask, int kind) {
    bool all = kind >= 10;
    int word = all ? kind - 10 : kind;
    // Kind 13 becomes word 3 in all-bits mode. Kinds 6 to 9, negative kinds and kinds from 16 up
    // end outside 0 to 5 and fail.
    if (word < 0 || word > 5) return 0;
    const OBJ_tdst_Extended *ext = object->pst_Extended;
    bool hasExt = (object->ul_IdentityFlags & OBJ_C_IdentityFlag_ExtendedObject) && ext;
    bool hasDesign = hasExt && (object->ul_IdentityFlags & OBJ_C_IdentityFlag_DesignStruct) && ext->pst_Design;
    uint32_t value = 0;
    switch (word) {
    case 0: value = object->ul_IdentityFlags; break;
    case 1: value = object->uc_KindBits; break;
    case 2:
        // A missing record fails the test whatever the masks are, even an all-bits test with an
        // empty set mask.
        if (!hasDesign) return 0;
        value = ext->pst_Design->aul_Words[0];
        break;
    case 3:
        if (!hasExt) return 0;
        value = ext->uw_CustomBits;
        break;
    case 4:
        if (!hasDesign) return 0;
        value = ext->pst_Design->aul_Words[19];
        break;
    default: value = object->ul_ControlFlags; break;
    }
    // On words 1 to 4 a set mask of all ones also accepts a word that is zero, which both modes
    // would otherwise refuse. Words 0 and 5 have no such case.
    if (word >= 1 && word <= 4 && value == 0 && setMask == 0xFFFFFFFFu) return 1;
    if (value & clearMask) return 0;
    // With value 6 and set mask 3 the common bit is 2: the any-bit mode passes, the all-bits mode
    // fails. A set mask of 0 passes in all-bits mode and fails in the other.
    return all ? (value & setMask) == setMask : (value & setMask) != 0;
}
