// A vector's three components against the expected ones, each within a
// tolerance: the maths tests' one check of a vector result.
#pragma once

#include "sdk/MATHs/MATHvector.h"

#include <gtest/gtest.h>

namespace mathtest {

inline void ExpectVec(const MATH_tdst_Vector &v, float x, float y, float z, float tolerance = 1e-6f) {
    EXPECT_NEAR(v.x, x, tolerance);
    EXPECT_NEAR(v.y, y, tolerance);
    EXPECT_NEAR(v.z, z, tolerance);
}

} // namespace mathtest
