// One-dimensional noise for values that drift and flicker over game time:
// pure, stateless functions over one 32-bit integer hash. Any thread.
//
// The modifiers' names for them: Noise_SmoothedValue1D is NOISE_Smooth1D,
// Noise_Value1D is NOISE_Interpolated1D, Noise_Hash01 is NOISE_Random and
// Noise_Wave (x, bend, jitter, level randomness) is NOISE_JitteredWave.
#pragma once

// The hash noise of n and its neighbours, weighted 1/4, 1/2, 1/4; in (-1, 1].
float NOISE_Smooth1D(int n);
// Linear blend of NOISE_Smooth1D at the integers around x.
float NOISE_Interpolated1D(float x);
// The hash of n as a value in [0, 1).
float NOISE_Random(int n);
// A wave in [0, 1] that rises through even unit cells and falls through odd
// ones along a smooth step. jitter moves each cell border at random by up to
// half its value (its magnitude is kept below 1 so no cell collapses), bias
// bends the ramps (-1..1) and amplitude raises each trough and lowers each
// crest at random by up to half its value.
float NOISE_JitteredWave(float x, float bias, float jitter, float amplitude);
