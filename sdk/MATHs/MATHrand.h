// The engine's random generator: the classic Windows C runtime linear
// congruential generator (seed = seed x 214013 + 2531011, result bits 16 to 30),
// so that every platform and every run draws the same sequence. One shared
// state for the whole program, seeded with 1 by MATH_InitModule and used from
// the main thread; it is not locked.
#pragma once

#include <cstdint>

constexpr int MATH_RAND_MAX = 32767;

void MATH_srand(uint32_t seed);
// 0 to MATH_RAND_MAX.
int MATH_rand();
// The same generator on a state of the caller's own (seed it with 1 for the
// engine's sequence), for code that must not move the shared sequence.
int MATH_rand_r(uint32_t *state);
