// Array and bit-array built-ins: searches, filters and copies of arrays of
// 32-bit words (integers, object words or bit-array words), bit fields of
// integers, and the bits of bit arrays, named in the call or the current one.
// Every count and bit number is checked against the array it names (its
// length, AI_ArrayRoom): a call that reaches outside is a script error that
// leaves the track having changed nothing. None addresses an object, so none
// touches the called pair.
#pragma once

#include <cstdint>

#include "ai/AIinterp.h"
#include "sdk/MATHs/MATHvector.h"

// The C twins compiled scripts call, with the evaluators' arguments and results.
// A compiled caller has no track to leave: an array of a script's variables
// is checked as the evaluators check it, and a refused call is a script error
// answering -1 (searches), 0 (the bit test) or copying nothing. An array
// outside every variable block is the caller's own, sized by the caller; only
// a null array with a count and a negative bit number are refused there.
int32_t AI_FindNearestObjectInArray(const uint32_t *objects, int32_t count, const MATH_tdst_Vector *point);
int32_t AI_FindIntInArray(const uint32_t *words, int32_t count, uint32_t value);
int32_t AI_FindMaskedIntInArray(const uint32_t *words, int32_t count, int32_t mask, int32_t value);
void AI_IntArrayMove(uint32_t *destination, const uint32_t *source, int32_t count);
int32_t AI_BitFieldGet(int32_t value, int32_t shift, int32_t width);
int32_t AI_BitArrayTest(const uint32_t *bits, int32_t n);

// The current bit array of 10517 to 10520: an array of an instance's
// variables (never a local, which dies with its call), its length in words
// and that instance. Empty until a script names one, and again once the
// instance is reset or freed.
struct AI_tdst_CurrentBitArray {
    uint32_t *pul_Words;
    int32_t i_Words;
    const AI_tdst_Instance *pst_Owner;
};
extern AI_tdst_CurrentBitArray AI_gst_CurrentBitArray;
// Empties the current bit array when instance holds it.
void AI_ForgetCurrentBitArray(const AI_tdst_Instance *instance);

AI_tdst_Node *AI_EvalFunc_ARRFindNearestObject(AI_tdst_Node *node);  // 10500
AI_tdst_Node *AI_EvalFunc_ARRMove(AI_tdst_Node *node);               // 10501
AI_tdst_Node *AI_EvalFunc_ARRFilterIdentity(AI_tdst_Node *node);     // 10502
AI_tdst_Node *AI_EvalFunc_ARRFilterControl(AI_tdst_Node *node);      // 10504
AI_tdst_Node *AI_EvalFunc_ARRBestDirection(AI_tdst_Node *node);      // 10505
AI_tdst_Node *AI_EvalFunc_ARRFindWord(AI_tdst_Node *node);           // 10506
AI_tdst_Node *AI_EvalFunc_ARRBitSet(AI_tdst_Node *node);             // 10507
AI_tdst_Node *AI_EvalFunc_ARRBitClear(AI_tdst_Node *node);           // 10508
AI_tdst_Node *AI_EvalFunc_ARRBitRangeSet(AI_tdst_Node *node);        // 10509
AI_tdst_Node *AI_EvalFunc_ARRBitRangeClear(AI_tdst_Node *node);      // 10510
AI_tdst_Node *AI_EvalFunc_ARRBitTest(AI_tdst_Node *node);            // 10511
AI_tdst_Node *AI_EvalFunc_ARRBitInvert(AI_tdst_Node *node);          // 10512
AI_tdst_Node *AI_EvalFunc_ARRBitsAll(AI_tdst_Node *node);            // 10513
AI_tdst_Node *AI_EvalFunc_ARRBitsAny(AI_tdst_Node *node);            // 10514
AI_tdst_Node *AI_EvalFunc_ARRBitCodes(AI_tdst_Node *node);           // 10515
AI_tdst_Node *AI_EvalFunc_ARRBestDirectionBV(AI_tdst_Node *node);    // 10516
AI_tdst_Node *AI_EvalFunc_ARRCurrentBitsSet(AI_tdst_Node *node);     // 10517
AI_tdst_Node *AI_EvalFunc_ARRCurrentBitSet(AI_tdst_Node *node);      // 10518
AI_tdst_Node *AI_EvalFunc_ARRCurrentBitClear(AI_tdst_Node *node);    // 10519
AI_tdst_Node *AI_EvalFunc_ARRCurrentBitTest(AI_tdst_Node *node);     // 10520
AI_tdst_Node *AI_EvalFunc_ARRFilterTest(AI_tdst_Node *node);         // 10521
AI_tdst_Node *AI_EvalFunc_ARRBitFieldGet(AI_tdst_Node *node);        // 10522
AI_tdst_Node *AI_EvalFunc_ARRFindInt(AI_tdst_Node *node);            // 10523, 10525
AI_tdst_Node *AI_EvalFunc_ARRFindMaskedInt(AI_tdst_Node *node);      // 10524
