// Small helpers shared by the geometry tests.
#pragma once

#include <gtest/gtest.h>

#include "engine/collision/GEOprimitives.h"

inline GEO_Vec V(float x, float y, float z) { return {x, y, z}; }

// Component-wise closeness, reported at the caller's line.
#define EXPECT_VEC_NEAR(a, b, eps) ExpectVecNear((a), (b), (eps), __FILE__, __LINE__)
inline void ExpectVecNear(const GEO_Vec &a, const GEO_Vec &b, double eps, const char *file, int line) {
    testing::ScopedTrace trace(file, line, "vector comparison");
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}
