#include "sdk/MATHs/MATHrand.h"

namespace {
uint32_t g_seed = 1;
}

void MATH_srand(uint32_t seed) { g_seed = seed; }

int MATH_rand() {
    g_seed = g_seed * 214013u + 2531011u;
    return static_cast<int>((g_seed >> 16) & 0x7FFF);
}
