// Small accessors of game objects: matrices of the block, fathers, the
// visual's graphic object, status marks and the script filter test.
#pragma once

#include <cstdint>

#include "engine/OBJects/OBJstruct.h"

void *OBJ_GetVisualObject(const OBJ_tdst_GameObject *object);
int OBJ_HasFather(const OBJ_tdst_GameObject *object);
// Inline, as OBJ_GetExtraMatrix: the pose asks for both for every bone and key.
inline OBJ_tdst_GameObject *OBJ_GetHierarchyFather(const OBJ_tdst_GameObject *object) {
    if (!object) return nullptr;
    OBJ_tdst_Hierarchy *hierarchy = OBJ_pst_GetHierarchy(object);
    return hierarchy && OBJ_IsObjectAddress(hierarchy->pst_Father) ? hierarchy->pst_Father : nullptr;
}
// The first word of the object's hierarchy record as it stands: the object
// above it in its matrix chain (the initial father); null without base or
// hierarchy record.
OBJ_tdst_GameObject *AI_GetHierarchyFirstWord(const OBJ_tdst_GameObject *object);
// The father the object was made with; null without a base or hierarchy
// record, or when the field holds an object reference code (1 or 2).
OBJ_tdst_GameObject *OBJ_GetInitialFather(const OBJ_tdst_GameObject *object);
MATH_tdst_Matrix *OBJ_GetInitMatrix(OBJ_tdst_GameObject *object);
// Null without identity 0x4000000.
inline MATH_tdst_Matrix *OBJ_GetExtraMatrix(OBJ_tdst_GameObject *object) {
    if (!(object->ul_IdentityFlags & OBJ_C_IdentityFlag_ExtraMatrix)) return nullptr;
    return object->pst_Matrices + OBJ_MatrixCount(object->ul_IdentityFlags) - 1;
}

// The sight is minus the global matrix's second axis (sign bits flipped).
void OBJ_GetSight(const OBJ_tdst_GameObject *object, MATH_tdst_Vector *out);
// Turns the global matrix to the sight, keeping its third axis as up.
void OBJ_SetSight(OBJ_tdst_GameObject *object, const MATH_tdst_Vector *sight);
// Turns the global matrix to the banking axis as up first, then the sight.
void OBJ_SetSightAndBanking(OBJ_tdst_GameObject *object, const MATH_tdst_Vector *sight,
                            const MATH_tdst_Vector *banking);

// Bit 0 of invert set: true when none of the mask bits is set; else the masked
// bits. Bit 0 of clear set clears the mask bits, else sets them. The passes
// keep frame-parity marks with them (frame counter n as invert and clear): the
// object is handled in frame n when its mark is clear and n odd, or set and n
// even. Inline: the script, hierarchy and dynamics passes test and set them
// for every object and father.
inline uint32_t OBJ_TestStatusFlags(const OBJ_tdst_GameObject *object, int invert, uint8_t mask) {
    if (invert & 1) return (object->uc_StatusFlags & mask) == 0;
    return object->uc_StatusFlags & mask;
}
inline void OBJ_ChangeStatusFlags(OBJ_tdst_GameObject *object, int clear, uint8_t mask) {
    if (clear & 1)
        object->uc_StatusFlags &= uint8_t(~mask);
    else
        object->uc_StatusFlags |= mask;
}
// Marks the object as not yet handled by the pass whose frame counter is given.
void OBJ_MarkStatusUnhandled(OBJ_tdst_GameObject *object, uint32_t counter, uint8_t mask);
// Whether the object is in its world's active list (null is not).
inline bool OBJ_IsPlaced(const OBJ_tdst_GameObject *object) {
    return object && (object->ul_ControlFlags & OBJ_C_ControlFlag_InActiveList);
}

// kind 0-5: any set bit and no clear bit; 10-15: all set bits and no clear bit.
int OBJ_FilterTest(const OBJ_tdst_GameObject *object, uint32_t setMask, uint32_t clearMask, int kind);
