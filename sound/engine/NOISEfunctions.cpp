// The noise functions; see sound_noise.h.
#include "sound/sound_noise.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// The hash in unsigned arithmetic: the products wrap around, which signed
// integers may not do.
uint32_t Hash(int n) {
    const uint32_t u = uint32_t(n);
    const uint32_t m = u ^ (u << 13);
    return (m * (m * m * 15731u + 789221u) - 771171059u) & 0x7FFFFFFFu;
}

float Signed(int n) { return 1.0f - float(Hash(n)) / 1073741824.0f; }

// The border of the cell at index k, measured from k.
float Border(int k, float jitter) { return jitter * (NOISE_Random(17 * k) - 0.5f); }

// The largest jitter that still leaves every cell a positive width.
constexpr float kMaxJitter = 0.999f;

} // namespace

float NOISE_Smooth1D(int n) { return Signed(n + 1) / 4 + Signed(n - 1) / 4 + Signed(n) / 2; }

float NOISE_Interpolated1D(float x) {
    int i = int(x);
    if (x < 0) i -= 1;
    const float f = x - float(i);
    return (1 - f) * NOISE_Smooth1D(i) + f * NOISE_Smooth1D(i + 1);
}

float NOISE_Random(int n) { return float(Hash(n)) / 2147483648.0f; }

float NOISE_JitteredWave(float x, float bias, float jitter, float amplitude) {
    int cell = int(std::floor(x));
    float f = x - float(cell);
    float l = f;
    if (jitter != 0.0f) {
        jitter = std::clamp(jitter, -kMaxJitter, kMaxJitter);
        float left = Border(cell, jitter);
        float right = 1 + Border(cell + 1, jitter);
        if (f < left) {
            f += 1;
            right = left + 1;
            left = Border(cell - 1, jitter);
            cell -= 1;
        } else if (f > right) {
            f -= 1;
            left = right - 1;
            right = 1 + Border(cell + 2, jitter);
            cell += 1;
        }
        l = (f - left) / (right - left);
    }
    if (cell & 1) l = 1 - l;
    // A bend of exactly -1 or 1 leaves 0 / 0 at one end of the ramp; there it
    // takes the value of the rest of the ramp (0 for bias -1, 1 for bias 1).
    if (bias < 0) {
        const float d = l * bias + 1;
        l = d != 0 ? (bias + 1) * l / d : 0.0f;
    } else if (bias > 0) {
        const float d = l * bias + 1 - bias;
        l = d != 0 ? l / d : 1.0f;
    }
    const float s = (3 - l - l) * l * l;
    if (amplitude == 0.0f) return s;
    const int even = (cell & 1) ? cell + 1 : cell;
    const int odd = (cell & 1) ? cell : cell + 1;
    const float a = NOISE_Random(97 * even) * amplitude * 0.5f;
    const float b = NOISE_Random(97 * odd) * amplitude * 0.5f;
    return a + s * (1 - a - b);
}
