// Whether every float of a matrix is finite (no NaN, no infinity).
#pragma once

#include <cmath>

#include "sdk/MATHs/MATHmatrix.h"

namespace testsupport {

inline bool Finite(const MATH_tdst_Matrix &m) {
    const float *f = &m.Ix;
    for (int i = 0; i < 16; ++i)
        if (!std::isfinite(f[i])) return false;
    return true;
}

} // namespace testsupport
