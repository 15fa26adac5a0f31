// The two packed integers of a hurt message (message id 1): one wire format
// for every model that deals or takes a blow (the hero, the companion and
// the enemies), so what one packs the others unpack.
#pragma once

#include <cstdint>

// The first integer: bits 0-3 the hurt type (1 kills, 2 and 6 knock back,
// 4 a weapon blow), 4-7 the sub-code (a trap's type), 8-10 the strength
// (the attack type), 12-14 the attack direction, 15-16 and 17-19 two attack
// parameters, 20-21 the block type (the break class).
struct Hurt_tdst_Word {
    int32_t i_Type = 0;
    int32_t i_SubCode = 0;
    int32_t i_Strength = 0;
    int32_t i_Direction = 0;
    int32_t i_BlockType = 0;
    int32_t i_ParamB = 0;
    int32_t i_ParamD = 0;
};
int32_t Hurt_WordPack(const Hurt_tdst_Word &word);
Hurt_tdst_Word Hurt_WordUnpack(int32_t packed);

// The second integer: bits 0-3 the event kind, 4-7 the power class, 8-9 the
// options, 10-11 the strength class.
struct Hurt_tdst_Word2 {
    int32_t i_EventKind = 0;
    int32_t i_PowerClass = 0;
    int32_t i_Options = 0;
    int32_t i_StrengthClass = 0;
};
int32_t Hurt_Word2Pack(const Hurt_tdst_Word2 &word);
Hurt_tdst_Word2 Hurt_Word2Unpack(int32_t packed);
