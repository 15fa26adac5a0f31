/*
 * Converts the two hurt-message integers to and from structs by masking and shifting. Each pack
 * and its unpack must use the same shifts and widths, or sender and receiver disagree.
 */
#include "logic/shared/HurtWord.h"

namespace {

int32_t Field(uint32_t packed, int shift, uint32_t mask) { return int32_t(packed >> shift & mask); }

} // namespace

int32_t Hurt_WordPack(const Hurt_tdst_Word &w) {
    // Masks drop excess bits rather than clamp: strength 9 becomes 1. Type 4, strength 2 and
    // direction 3 give 0x3204.
    return (w.i_Type & 0xF) | (w.i_SubCode & 0xF) << 4 | (w.i_Strength & 0x7) << 8 | (w.i_Direction & 0x7) << 12 |
           (w.i_ParamB & 0x3) << 15 | (w.i_ParamD & 0x7) << 17 | (w.i_BlockType & 0x3) << 20;
}

Hurt_tdst_Word Hurt_WordUnpack(int32_t packed) {
    // Unsigned, so right shifts bring in zeros even for a negative integer.
    const uint32_t p = uint32_t(packed);
    Hurt_tdst_Word w;
    w.i_Type = Field(p, 0, 0xF);
    w.i_SubCode = Field(p, 4, 0xF);
    w.i_Strength = Field(p, 8, 0x7);
    w.i_Direction = Field(p, 12, 0x7);
    w.i_ParamB = Field(p, 15, 0x3);
    w.i_ParamD = Field(p, 17, 0x7);
    w.i_BlockType = Field(p, 20, 0x3);
    return w;
}

int32_t Hurt_Word2Pack(const Hurt_tdst_Word2 &w) {
    // Kind 2, power 3, options 1 and strength 2 give 0x932.
    return (w.i_EventKind & 0xF) | (w.i_PowerClass & 0xF) << 4 | (w.i_Options & 0x3) << 8 |
           (w.i_StrengthClass & 0x3) << 10;
}

Hurt_tdst_Word2 Hurt_Word2Unpack(int32_t packed) {
    const uint32_t p = uint32_t(packed);
    Hurt_tdst_Word2 w;
    w.i_EventKind = Field(p, 0, 0xF);
    w.i_PowerClass = Field(p, 4, 0xF);
    w.i_Options = Field(p, 8, 0x3);
    w.i_StrengthClass = Field(p, 10, 0x3);
    return w;
}
