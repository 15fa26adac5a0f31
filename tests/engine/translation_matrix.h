// A matrix that only moves: identity axes and the translation type bit.
#pragma once

#include "sdk/MATHs/MATHmatrix.h"
#include "sdk/MATHs/MATHtables.h"

inline MATH_tdst_Matrix Translation(float x, float y, float z) {
    MATH_tdst_Matrix m = MATH_IdentityMatrix;
    m.T = {x, y, z};
    m.lType = MATH_Ci_Translation;
    return m;
}
