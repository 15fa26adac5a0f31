// Small vector helpers shared by the geometry modules (not for other modules).
#pragma once

#include "engine/collision/GEOprimitives.h"

namespace geo {
inline const float *F(const GEO_Vec *v) { return &v->x; }
inline float *F(GEO_Vec *v) { return &v->x; }
inline GEO_Vec At(const float *f) { return {f[0], f[1], f[2]}; }
inline GEO_Vec Sub(const GEO_Vec &a, const GEO_Vec &b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline float Dot(const GEO_Vec &a, const GEO_Vec &b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
} // namespace geo
