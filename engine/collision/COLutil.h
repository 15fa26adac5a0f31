// Small helpers the collision modules share.
#pragma once

#include <cstddef>
#include <cstring>

#include "base/memory/allocator.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/collision/DYNstruct.h"
#include "sdk/MATHs/MATHmatrix.h"

// count zeroed records from the default allocator; null for a count of 0.
template <class T> T *COL_NewZeroed(size_t count = 1) {
    if (!count) return nullptr;
    auto *p = static_cast<T *>(Mem_AllocateArray(count, sizeof(T)));
    std::memset(static_cast<void *>(p), 0, count * sizeof(T));
    return p;
}

// A copy of the matrix without its scale (scale values 0, scale bit cleared).
inline MATH_tdst_Matrix COL_MatrixWithoutScale(const MATH_tdst_Matrix *m) {
    MATH_tdst_Matrix out = *m;
    out.Sx = out.Sy = out.Sz = 0;
    out.lType &= ~MATH_Ci_Scale;
    return out;
}

// The object's collision record, or null.
inline OBJ_tdst_Collision *COL_CollisionOf(OBJ_tdst_GameObject *object) {
    return object && object->pst_Extended ? object->pst_Extended->pst_Collision : nullptr;
}

// The object's zone set whatever its identity flags, or null.
inline COL_tdst_ZoneSet *COL_ZoneSetOf(OBJ_tdst_GameObject *object) {
    OBJ_tdst_Collision *collision = COL_CollisionOf(object);
    return collision ? collision->pst_ZoneSet : nullptr;
}

// The object's collision map whatever its identity flags, or null.
inline COL_tdst_ColMap *COL_MapOf(OBJ_tdst_GameObject *object) {
    OBJ_tdst_Collision *collision = COL_CollisionOf(object);
    return collision ? collision->pst_CobMap : nullptr;
}

// Dynamics that take part in the passes (flag bit 31).
inline bool COL_DynActive(const DYN_tdst_Dynamics *dyn) { return dyn && (dyn->ul_DynFlags & DYN_C_Active); }

// A child in a hierarchy (identity flag 0x400000).
inline bool COL_IsChild(const OBJ_tdst_GameObject *object) {
    return (object->ul_IdentityFlags & OBJ_C_IdentityFlag_Hierarchy) != 0;
}
