// Packed colour words: four 8-bit channels (ABGR) handled as one 32-bit word.
// Every operation works on the four channels at once and never carries a bit
// from one channel into the next. Factors in [0, 1) are reduced to a fraction
// index k of 1/256 steps; scaling sums the shifted copies of the colour for
// the set bits of k. Used by the vertex lighting, materials, text, effects
// and script built-ins.
#pragma once

#include <array>
#include <cstdint>

// The attenuation tables of the lighting (256 entries each): the linear one,
// t(i) = i, and the steep one. Color_Scale maps its fraction index through
// the current table; the vertex lighting always selects the linear one.
extern const std::array<uint8_t, 256> Light_gauc_LinearAttenuation;
extern const std::array<uint8_t, 256> Light_gauc_SteepAttenuation;
extern const uint8_t *Light_gpuc_Attenuation;

// The fraction index of x in [0, 1): x * 256 rounded to the nearest integer,
// as the low byte of the float pattern of 49152 + x.
uint32_t Color_FractionIndex(float x);

// x >= 0.98: c; x <= 0.02: 0; else c scaled by the bits 7..3 of k.
uint32_t Color_ScaleFast(uint32_t c, float x);
// As Color_ScaleFast with k taken through the current attenuation table.
uint32_t Color_Scale(uint32_t c, float x);
// x >= 0.98: b; x <= 0.02: a; else per bit of k the term of b or of a.
uint32_t Color_Lerp(uint32_t a, uint32_t b, float x);
// Per channel (p >> 1) + (c >> 1) doubled, 255 on overflow.
void Color_AddSaturate(uint32_t *p, uint32_t c);
// Per channel the difference, 0 on underflow.
void Color_SubSaturate(uint32_t *p, uint32_t c);
// Name map: Color_MultiplyArray = Color_MulArray.
// destination[i] = per channel (source[i] * factor[i]) >> 8. Gives 0.
int Color_MulArray(const uint32_t *source, const uint32_t *factor, int count, uint32_t *destination);
// destination[i] = source[i] plus colour, saturating.
void Color_AddArray(uint32_t colour, const uint32_t *source, int count, uint32_t *destination);
