// Colour-word arithmetic on whole words; see color.h.
#include "graphics/color.h"

#include <bit>

namespace {

// Beyond these limits the end value is returned directly, since the shifted sums cannot reach it:
// 255 scaled with all five bits set gives 127 + 63 + 31 + 15 + 7 = 243.
constexpr float kFull = 0.98f;
constexpr float kNone = 0.02f;
// Entry n clears the bits that a whole-word shift by n carries into the next lower channel: 0xFF00
// >> 1 is 0x7F80, masked to 0x7F00.
constexpr uint32_t kMasks[8] = {0xFFFFFFFF, 0x7F7F7F7F, 0x3F3F3F3F, 0x1F1F1F1F,
                                0x0F0F0F0F, 0x07070707, 0x03030303, 0x01010101};

constexpr std::array<uint8_t, 256> Linear() {
    std::array<uint8_t, 256> t{};
    for (int i = 0; i < 256; ++i) t[i] = uint8_t(i);
    return t;
}

// Squares three times, roughly an eighth power: 128 goes to 64, 16, then 1, and 255 ends at 248.
constexpr std::array<uint8_t, 256> Steep() {
    std::array<uint8_t, 256> t{};
    for (int i = 0; i < 256; ++i) {
        int c = i * i / 256;
        c = c * c / 256;
        t[i] = uint8_t(c * c / 256);
    }
    return t;
}

uint32_t Shifted(uint32_t c, int shift) { return (c >> shift) & kMasks[shift]; }

// The sum of c >> (8 - bit) for the set bits 7..3 of k.
uint32_t ScaleByIndex(uint32_t c, uint32_t k) {
    uint32_t sum = 0;
    for (int bit = 7; bit >= 3; --bit)
        if (k & (1u << bit)) sum += Shifted(c, 8 - bit);
    return sum;
}

} // namespace

const std::array<uint8_t, 256> Light_gauc_LinearAttenuation = Linear();
const std::array<uint8_t, 256> Light_gauc_SteepAttenuation = Steep();
const uint8_t *Light_gpuc_Attenuation = Light_gauc_LinearAttenuation.data();

// Floats near 49152 are 1/256 apart, so the low mantissa byte holds x in 256ths: 0.5 gives 128.
// 1.0 wraps to 0, which is why callers handle the ends first.
uint32_t Color_FractionIndex(float x) { return std::bit_cast<uint32_t>(49152.0f + x) & 0xFF; }

uint32_t Color_ScaleFast(uint32_t c, float x) {
    if (x >= kFull) return c;
    if (x <= kNone) return 0;
    return ScaleByIndex(c, Color_FractionIndex(x));
}

uint32_t Color_Scale(uint32_t c, float x) {
    if (x >= kFull) return c;
    if (x <= kNone) return 0;
    return ScaleByIndex(c, Light_gpuc_Attenuation[Color_FractionIndex(x)]);
}

uint32_t Color_Lerp(uint32_t a, uint32_t b, float x) {
    if (x >= kFull) return b;
    if (x <= kNone) return a;
    const uint32_t k = Color_FractionIndex(x);
    uint32_t sum = 0;
    // Each bit of k gives its weight, from 1/2 down, to either b or a, so the weights total
    // 127/128 and no channel can overflow.
    for (int shift = 1; shift <= 6; ++shift) sum += Shifted((k & (0x100u >> shift)) ? b : a, shift);
    return sum + Shifted((k & 0x2) ? b : a, 7);
}

void Color_AddSaturate(uint32_t *p, uint32_t c) {
    // Halving first leaves each channel's top bit free for its own carry: 0xC0 + 0x80 becomes 0x60
    // + 0x40 = 0xA0. The shifts then spread that bit to 0xFF. The lowest bit of each input is
    // lost.
    const uint32_t h = ((c >> 1) & 0x7F7F7F7F) + ((*p >> 1) & 0x7F7F7F7F);
    uint32_t overflow = h & 0x80808080;
    overflow |= overflow >> 1;
    overflow |= overflow >> 2;
    overflow |= overflow >> 4;
    *p = overflow | ((h << 1) & 0xFEFEFEFE);
}

void Color_SubSaturate(uint32_t *p, uint32_t c) {
    // Adding to the complement turns the ceiling into a floor: 0x40 - 0x80 saturates the inverse
    // at 0xFF, which flips back to 0.
    uint32_t inverse = ~*p;
    Color_AddSaturate(&inverse, c);
    *p = ~inverse;
}

int Color_MulArray(const uint32_t *source, const uint32_t *factor, int count, uint32_t *destination) {
    for (int i = 0; i < count; ++i) {
        uint32_t out = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            // Dividing by 256 means full times full gives 254, not 255.
            const uint32_t channel = (((source[i] >> shift) & 0xFF) * ((factor[i] >> shift) & 0xFF)) >> 8;
            out |= channel << shift;
        }
        destination[i] = out;
    }
    return 0;
}

void Color_AddArray(uint32_t colour, const uint32_t *source, int count, uint32_t *destination) {
    for (int i = 0; i < count; ++i) {
        uint32_t value = source[i];
        Color_AddSaturate(&value, colour);
        destination[i] = value;
    }
}
