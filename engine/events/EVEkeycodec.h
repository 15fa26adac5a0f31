// The stored forms of key quaternions: 4 x 16-bit and the three-value form
// that compressed and delta-coded rotation keys use in files.
#pragma once

#include <cstdint>

// Key flags naming the stored parts a key carries: a time curve, a quaternion.
constexpr uint16_t EVE_C_KeyFlag_Curve = 0x0008, EVE_C_KeyFlag_Quaternion = 0x0010;

// trunc(c x 32767 + 0.5) per component.
void EVE_QuatTo16(const float q[4], int16_t out[4]);
void EVE_QuatFrom16(const int16_t in[4], float q[4]);
// x, y, z of q (all four negated first when w < 0).
void EVE_QuatTo3(const float q[4], int16_t out[3]);
// w = sqrt(1 - (x^2 + y^2 + z^2)), 0 when that sum reaches 1.
void EVE_QuatFrom3(const int16_t in[3], float q[4]);
