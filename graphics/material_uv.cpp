// Packed UV words and the per-frame UV transform of a material layer; see
// material.h.
#include <bit>
#include <cmath>

#include "graphics/display.h"
#include "graphics/engine_links.h"
#include "graphics/material.h"

namespace {

// Packs a layer's scale, offset and rotation into two 32-bit words and builds its UV matrix from
// them. Each word holds the top 15 bits of two floats, the scale in the upper half and the offset
// in the lower; the low bit of each half is left over, and the four such bits of both words form a
// rotation index in sixteenths of a turn. MaterialLayer_UpdateUVTransform also advances the
// layer's scroll and rotation, once per frame stamp.
constexpr uint32_t kScaleBits = 0xFFFE0000;
constexpr uint32_t kOffsetBits = 0xFFFE;
constexpr uint32_t kRotationBits = 0x10001;
constexpr float kTenthDegree = 0.0017453333f; // radians
constexpr float kTurn = 6.2831855f;

// sin(k * 22.5 degrees), k = 0..15.
constexpr float kSine16[16] = {0.0f,        0.38268343f,  0.70710678f,  0.92387953f, 1.0f,         0.92387953f,
                               0.70710678f, 0.38268343f,  0.0f,         -0.38268343f, -0.70710678f, -0.92387953f,
                               -1.0f,       -0.92387953f, -0.70710678f, -0.38268343f};

bool IsIdentityWord(uint32_t word) { return word == MAT_C_UVIdentity || word == MAT_C_UVIdentityOld; }

uint32_t RotationIndex(uint32_t u, uint32_t v) {
    return ((u >> 16) & 1) * 8 + (u & 1) * 4 + ((v >> 16) & 1) * 2 + (v & 1);
}

float Fraction(float value) { return value - std::trunc(value); }

uint32_t FrameStamp() {
    return GFX_gpst_CurrentDisplay ? GFX_gpst_CurrentDisplay->ul_FrameCounter & 0xF : 0;
}

} // namespace

void MaterialLayer_SetScale(uint32_t *word, float scale) {
    *word = (*word & ~kScaleBits) | (std::bit_cast<uint32_t>(scale) & kScaleBits);
}

void MaterialLayer_SetOffset(uint32_t *word, float offset) {
    *word = (*word & ~kOffsetBits) | ((std::bit_cast<uint32_t>(offset) >> 16) & kOffsetBits);
}

void MaterialLayer_SetPacked(uint32_t *uWord, uint32_t *vWord, float fractionOfTurn) {
    *uWord &= ~kRotationBits;
    *vWord &= ~kRotationBits;
    // At 49152 a float's last bit is worth 1/256, so bits 7 to 4 are the halves, quarters, eighths
    // and sixteenths of the turn: 0.25 sets bit 6, which RotationIndex reads back as 4 of 16.
    // Whole turns land above bit 7 and drop out.
    const uint32_t k = std::bit_cast<uint32_t>(49152.0f + fractionOfTurn);
    *uWord |= ((k >> 7) & 1) << 16 | ((k >> 6) & 1);
    *vWord |= ((k >> 5) & 1) << 16 | ((k >> 4) & 1);
}

float MaterialLayer_GetPacked(uint32_t uWord, uint32_t vWord) { return float(RotationIndex(uWord, vWord)) / 16.0f; }

float MaterialLayer_GetScale(uint32_t word) {
    // The identity words are codes and must not be unpacked as floats.
    return IsIdentityWord(word) ? 1.0f : std::bit_cast<float>(word & kScaleBits);
}

float MaterialLayer_GetOffset(uint32_t word) {
    return IsIdentityWord(word) ? 0.0f : std::bit_cast<float>(word << 16);
}

bool MaterialLayer_IsIdentity(const MaterialLayer *layer) {
    return layer->ul_UWord == MAT_C_UVIdentity || layer->ul_VWord == MAT_C_UVIdentity ||
           (layer->ul_UWord == MAT_C_UVOne && layer->ul_VWord == MAT_C_UVOne);
}

void MaterialLayer_UpdateUVTransform(MaterialLayer *layer, MaterialUVTransform *out) {
    const uint32_t u = layer->ul_UWord, v = layer->ul_VWord;
    float a = MaterialLayer_GetScale(u), d = MaterialLayer_GetScale(v), b = 0.0f, c = 0.0f;
    float e = MaterialLayer_GetOffset(u) * a, f = MaterialLayer_GetOffset(v) * d;
    const uint32_t stamp = FrameStamp();
    // A layer used several times in one frame moves only the first time; later calls find its
    // stamp current.
    const bool stale = ((layer->ul_Anim & MAT_C_Anim_FrameMask) >> MAT_C_Anim_FrameShift) != stamp;
    const float step = GFX_gst_EngineLinks.pfnf_UVTimeStep();
    if (layer->ul_Flags & MAT_C_Layer_UScroll) {
        // The scaled offset serves as the speed here. Only the fraction is kept: 0.9 moved by 0.3
        // gives 0.2.
        if (stale) layer->f_UScroll = Fraction(layer->f_UScroll + e * step);
        e = layer->f_UScroll;
    }
    if (layer->ul_Flags & MAT_C_Layer_VScroll) {
        if (stale) layer->f_VScroll = Fraction(layer->f_VScroll + f * step);
        f = layer->f_VScroll;
    }
    float s, k;
    if (layer->ul_Anim & MAT_C_Anim_Rotating) {
        if (stale) {
            float angle = layer->f_Rotation + float(layer->ul_Anim & MAT_C_Anim_SpeedMask) * step * kTenthDegree;
            if (angle > kTurn) angle -= kTurn;
            else if (angle < -kTurn) angle += kTurn;
            layer->f_Rotation = angle;
        }
        s = std::sin(layer->f_Rotation);
        k = std::cos(layer->f_Rotation);
    } else {
        const uint32_t index = RotationIndex(u, v);
        s = kSine16[index];
        // The cosine is the sine four entries, a quarter turn, further on; the mask wraps index 12
        // to entry 0.
        k = kSine16[(index + 4) & 15];
    }
    out->a = a * k - c * s;
    out->b = b * k - d * s;
    out->c = c * k + a * s;
    out->d = d * k + b * s;
    out->e = e;
    out->f = f;
    layer->ul_Anim = (layer->ul_Anim & ~MAT_C_Anim_FrameMask) | (stamp << MAT_C_Anim_FrameShift);
}
