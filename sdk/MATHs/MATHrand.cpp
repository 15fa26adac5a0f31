/*
 * Steps a linear congruential state, either the shared seed kept here or the caller's own.
 */
#include "sdk/MATHs/MATHrand.h"

namespace {
uint32_t g_seed = 1;
}

void MATH_srand(uint32_t seed) { g_seed = seed; }

int MATH_rand_r(uint32_t *state) {
    *state = *state * 214013u + 2531011u;
    return static_cast<int>((*state >> 16) & 0x7FFF);
}

int MATH_rand() { return MATH_rand_r(&g_seed); }
