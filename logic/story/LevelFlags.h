// The flag words of the level scripts: 32-bit words at fixed slots of a
// model's variable block, written and read only through one setter and one
// tester per slot position (every model with a flag word at that slot uses
// the same two), and 64-bit pairs of a high and a low word. Any script sets or
// tests a bit in another object's block by running the procedure of the slot
// on that object. Bit n weighs 1 << (n & 31): negative n included, so bit 33
// is bit 1; a pair keeps bits above 31 in its high word and the rest
// (negative ones too) in its low word. A tester gives the word AND the bit's
// weight, not 1: bit 31 reads negative and still counts as set. Every
// procedure takes the object first and runs under its context.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

// The shapes every setter and tester share.
using LevelFlags_tdpfn_Set = void (*)(OBJ_tdst_GameObject *object, int32_t n, int32_t on);
using LevelFlags_tdpfn_Test = void (*)(OBJ_tdst_GameObject *object, int32_t *out, int32_t n);

// The weight of bit n within its word.
constexpr uint32_t LevelFlags_Mask(int32_t n) { return uint32_t(1) << (uint32_t(n) & 31u); }

// Words, by slot.
void LevelFlagsA_fn_SetFlag(OBJ_tdst_GameObject *object, int32_t n, int32_t on); // slot 0
void LevelFlagsE_fn_bIsFlagSet(OBJ_tdst_GameObject *object, int32_t *out, int32_t n);
void fn_SetStateBit(OBJ_tdst_GameObject *object, int32_t n, int32_t on); // slot 1
void LevelFlagsC_fn_bIsFlagSet(OBJ_tdst_GameObject *object, int32_t *out, int32_t n);
void Script177_fn_SetFlagBit(OBJ_tdst_GameObject *object, int32_t n, int32_t on); // slot 2
void fni_TestStateBitA(OBJ_tdst_GameObject *object, int32_t *out, int32_t n);
void LevelFlagsH_fn_SetFlag(OBJ_tdst_GameObject *object, int32_t n, int32_t on); // slot 3
void fno_TestStateBitB(OBJ_tdst_GameObject *object, int32_t *out, int32_t n);
void Script186_fn_SetFlagBit(OBJ_tdst_GameObject *object, int32_t n, int32_t on); // slot 4
void fni_TestStateBitD(OBJ_tdst_GameObject *object, int32_t *out, int32_t n);
void LevelFlagsG_fn_SetFlag(OBJ_tdst_GameObject *object, int32_t n, int32_t on); // slot 5
void fno_TestStateBitC(OBJ_tdst_GameObject *object, int32_t *out, int32_t n);
void LevelFlagsD_fn_SetFlag(OBJ_tdst_GameObject *object, int32_t n, int32_t on); // slot 6
void LevelFlagsB_fn_bIsFlagSet(OBJ_tdst_GameObject *object, int32_t *out, int32_t n);
void Script200_fn_SetFlagBit(OBJ_tdst_GameObject *object, int32_t n, int32_t on); // slot 7
void LevelFlagsJ_fn_bIsFlagSet(OBJ_tdst_GameObject *object, int32_t *out, int32_t n);
void Script201_fn_SetFlagBit(OBJ_tdst_GameObject *object, int32_t n, int32_t on); // slot 8
void fno_TestStateBitE(OBJ_tdst_GameObject *object, int32_t *out, int32_t n);
void LevelFlagsF_fn_SetFlag(OBJ_tdst_GameObject *object, int32_t n, int32_t on); // slot 9
void LevelFlagsF_fn_bIsFlagSet(OBJ_tdst_GameObject *object, int32_t *out, int32_t n);
void LevelFlagsI_fn_SetFlag(OBJ_tdst_GameObject *object, int32_t n, int32_t on); // slot 11
void LevelFlagsI_fn_bIsFlagSet(OBJ_tdst_GameObject *object, int32_t *out, int32_t n);
void Script200_fn_SetFlagBit2(OBJ_tdst_GameObject *object, int32_t n, int32_t on); // slot 12
void Script200_fn_GetFlagBit(OBJ_tdst_GameObject *object, int32_t *out, int32_t n);
void Script200_fn_SetFlagBit3(OBJ_tdst_GameObject *object, int32_t n, int32_t on); // slot 13
void Script200_fn_GetFlagBit2(OBJ_tdst_GameObject *object, int32_t *out, int32_t n);

// Pairs, by (high slot, low slot).
void fn_SetStateBit64A(OBJ_tdst_GameObject *object, int32_t n, int32_t on); // 11, 12
void fni_TestStateBit64B(OBJ_tdst_GameObject *object, int32_t *out, int32_t n);
void fn_SetStateBit64B(OBJ_tdst_GameObject *object, int32_t n, int32_t on); // 3, 9
void fni_TestStateBit64C(OBJ_tdst_GameObject *object, int32_t *out, int32_t n);
void fn_SetStateBit64C(OBJ_tdst_GameObject *object, int32_t n, int32_t on); // 6, 7
void fni_TestStateBit64D(OBJ_tdst_GameObject *object, int32_t *out, int32_t n);
void fn_SetStateBit64D(OBJ_tdst_GameObject *object, int32_t n, int32_t on); // 4, 5
void fno_TestStateBit64(OBJ_tdst_GameObject *object, int32_t *out, int32_t n);
void fn_SetStateBit64E(OBJ_tdst_GameObject *object, int32_t n, int32_t on); // 10, 14
void fni_TestStateBit64(OBJ_tdst_GameObject *object, int32_t *out, int32_t n);
void fni_TestStateBit64E(OBJ_tdst_GameObject *object, int32_t *out, int32_t n); // 2, 8 (no setter)

// How many of bits 13, 14 and 15 of the object's slot-6 word are set (0 to 3).
void Script212_fn_iCountFlags(OBJ_tdst_GameObject *object, int32_t *out);
