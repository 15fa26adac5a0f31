/*
 * Converts key quaternions between floats and signed 16-bit values; the three-value form drops w,
 * so the encoder flips q to w >= 0 and the decoder takes the positive root.
 */
#include "engine/events/EVEkeycodec.h"

#include <cmath>

// 1.0 gives 32767.5, cut to 32767, so it still fits.
static int16_t Encode(float c) { return int16_t(std::trunc(c * 32767.0f + 0.5f)); }

void EVE_QuatTo16(const float q[4], int16_t out[4]) {
    for (int i = 0; i < 4; ++i) out[i] = Encode(q[i]);
}

void EVE_QuatFrom16(const int16_t in[4], float q[4]) {
    for (int i = 0; i < 4; ++i) q[i] = float(in[i]) * (1.0f / 32768.0f);
}

void EVE_QuatTo3(const float q[4], int16_t out[3]) {
    float sign = q[3] < 0.0f ? -1.0f : 1.0f;
    for (int i = 0; i < 3; ++i) out[i] = Encode(sign * q[i]);
}

void EVE_QuatFrom3(const int16_t in[3], float q[4]) {
    float sum = 0.0f;
    for (int i = 0; i < 3; ++i) {
        q[i] = float(in[i]) / 32767.0f;
        sum += q[i] * q[i];
    }
    q[3] = sum < 1.0f ? std::sqrt(1.0f - sum) : 0.0f;
}
