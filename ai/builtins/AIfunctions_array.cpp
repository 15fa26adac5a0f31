// Array and bit-array built-ins. Object elements are object words: 0 and -1
// are empty slots; a word naming no live object counts as empty too.
#include <algorithm>
#include <cstring>
#include <utility>

#include "ai/AIerror.h"
#include "ai/AIref32.h"
#include "ai/builtins/AIarrays.h"
#include "ai/builtins/AIevaluator.h"
#include "engine/OBJects/OBJaccess.h"
#include "engine/OBJects/OBJBoundingvolume.h"
#include "engine/OBJects/OBJstruct.h"

uint32_t *AI_gpul_CurrentBitArray = nullptr;

namespace {

using Vec = MATH_tdst_Vector;
constexpr float kFar = 3.402822e38f;

OBJ_tdst_GameObject *Element(const uint32_t *objects, int32_t i) {
    uint32_t word = objects[i];
    return word == 0 || word == 0xFFFFFFFFu ? nullptr : AI_ObjectFromWord(word);
}

const Vec &Position(OBJ_tdst_GameObject *object) { return OBJ_pst_GetAbsoluteMatrix(object)->T; }

uint32_t &Word(uint32_t *bits, int32_t n) { return bits[n >> 5]; }
uint32_t Bit(int32_t n) { return 1u << (n & 31); }
bool IsSet(const uint32_t *bits, int32_t n) { return (bits[n >> 5] & Bit(n)) != 0; }

// The element whose direction from point best matches direction, less the
// distance over weight when weight is not 0; ties go to the higher index.
// ByVolume measures to bounding-volume centres and keeps objects at the point.
template <bool ByVolume>
int32_t BestDirection(uint32_t *objects, int32_t count, const Vec *point, const Vec *direction, float weight) {
    if (count == 0) return -1;
    Vec d;
    Vec3_Normalize(&d, direction);
    int32_t result = count - 1;
    float best = -kFar;
    for (int32_t i = count - 1; i >= 0; --i) {
        OBJ_tdst_GameObject *object = Element(objects, i);
        if (!object) continue;
        Vec p;
        if constexpr (ByVolume)
            OBJ_GetBVCenterGlobal(object, &p);
        else
            p = Position(object);
        Vec v;
        Vec3_Sub(&v, &p, point);
        if (!ByVolume && Vec3_IsNull(&v)) continue;
        float r = Vec3_Length(&v);
        Vec unit = v;
        if (r != 0.0f) Vec3_Scale(&unit, 1.0f / r);
        float score = Vec3_Dot(&unit, &d);
        if (weight != 0.0f) score -= r / weight;
        if (score > best) {
            best = score;
            result = i;
        }
    }
    return result;
}

// Keeps at the front, in order, the objects whose flags (read by Flags)
// share a bit with required and none with excluded; their number.
template <uint32_t (*Flags)(const OBJ_tdst_GameObject *), uint32_t Mask>
int32_t FilterByFlags(int32_t, uint32_t *objects, int32_t count, int32_t excluded, int32_t required) {
    int32_t kept = 0;
    for (int32_t i = 0; i < count; ++i) {
        OBJ_tdst_GameObject *object = Element(objects, i);
        if (!object) continue;
        uint32_t flags = Flags(object);
        if ((flags & uint32_t(required) & Mask) && !(flags & uint32_t(excluded) & Mask)) objects[kept++] = objects[i];
    }
    return kept;
}

uint32_t IdentityFlags(const OBJ_tdst_GameObject *object) { return object->ul_IdentityFlags; }
uint32_t ControlFlags(const OBJ_tdst_GameObject *object) { return object->ul_ControlFlags; }

// Objects passing the object filter test stay at the front; a failing one
// (or an empty slot) swaps with the last element still to examine.
int32_t FilterByTest(uint32_t *objects, int32_t count, int32_t setMask, int32_t clearMask, int32_t kind) {
    int32_t i = 0, end = count;
    while (i < end) {
        OBJ_tdst_GameObject *object = Element(objects, i);
        if (object && OBJ_FilterTest(object, uint32_t(setMask), uint32_t(clearMask), kind)) {
            ++i;
        } else {
            --end;
            std::swap(objects[i], objects[end]);
        }
    }
    return i;
}

void SetBit(uint32_t *bits, int32_t n) { Word(bits, n) |= Bit(n); }
void ClearBit(uint32_t *bits, int32_t n) { Word(bits, n) &= ~Bit(n); }
void InvertBit(uint32_t *bits, int32_t n) { Word(bits, n) ^= Bit(n); }

// Bits first to last inclusive, word by word.
template <bool Set> void ChangeRange(uint32_t *bits, int32_t first, int32_t last) {
    for (int32_t w = first >> 5; w <= last >> 5 && first <= last; ++w) {
        uint32_t low = w == first >> 5 ? uint32_t(first & 31) : 0;
        uint32_t high = w == last >> 5 ? uint32_t(last & 31) : 31;
        uint32_t mask = (high == 31 ? ~0u : (1u << (high + 1)) - 1) & ~((1u << low) - 1);
        if constexpr (Set)
            bits[w] |= mask;
        else
            bits[w] &= ~mask;
    }
}

// Entry i holds when bit ids[i] is set exactly when states[i] is not 0;
// entries with the skipped id are ignored.
bool Holds(const uint32_t *bits, const uint32_t *ids, const uint32_t *states, int32_t i) {
    return IsSet(bits, int32_t(ids[i])) == (states[i] != 0);
}

int32_t AllHold(uint32_t *bits, uint32_t *ids, uint32_t *states, int32_t count, int32_t skipped) {
    bool tested = false;
    for (int32_t i = 0; i < count; ++i) {
        if (int32_t(ids[i]) == skipped) continue;
        if (!Holds(bits, ids, states, i)) return 0;
        tested = true;
    }
    return tested ? 1 : 0;
}

int32_t AnyHolds(uint32_t *bits, uint32_t *ids, uint32_t *states, int32_t count, int32_t skipped) {
    for (int32_t i = 0; i < count; ++i)
        if (int32_t(ids[i]) != skipped && Holds(bits, ids, states, i)) return 1;
    return 0;
}

// 0 is ignored, 10000 always holds, 1-9999 needs the bit set, above 10000
// needs bit (code - 10000) clear.
int32_t CodesHold(uint32_t *bits, int32_t a, int32_t b, int32_t c, int32_t d) {
    for (int32_t code : {a, b, c, d}) {
        if (code == 0 || code == 10000) continue;
        bool holds = code > 10000 ? !IsSet(bits, code - 10000) : IsSet(bits, code);
        if (!holds) return 0;
    }
    return 1;
}

int32_t FindRounded(uint32_t *words, int32_t count, int32_t value) {
    return AI_FindIntInArray(words, count, uint32_t(value));
}

void SetCurrent(uint32_t *bits) { AI_gpul_CurrentBitArray = bits; }

// The current bit array, or null with a script error when no script named one.
uint32_t *Current() {
    if (!AI_gpul_CurrentBitArray) AI_ScriptError("current bit array used before one was named");
    return AI_gpul_CurrentBitArray;
}

void CurrentSet(int32_t n) {
    if (uint32_t *bits = Current()) SetBit(bits, n);
}
void CurrentClear(int32_t n) {
    if (uint32_t *bits = Current()) ClearBit(bits, n);
}
int32_t CurrentTest(int32_t n) {
    uint32_t *bits = Current();
    return bits ? AI_BitArrayTest(bits, n) : 0;
}

using Arr = AI_ArgArray;
using Int = AI_ArgInt;
using Flt = AI_ArgFloat;
using V = AI_ArgVector;

} // namespace

int32_t AI_FindNearestObjectInArray(const uint32_t *objects, int32_t count, const Vec *point) {
    int32_t result = -1;
    float best = kFar;
    for (int32_t i = 0; i < count; ++i) {
        OBJ_tdst_GameObject *object = Element(objects, i);
        if (!object) continue;
        float d = Vec3_Distance(point, &Position(object));
        if (d < best) {
            best = d;
            result = i;
        }
    }
    return result;
}

int32_t AI_FindIntInArray(const uint32_t *words, int32_t count, uint32_t value) {
    for (int32_t i = 0; i < count; ++i)
        if (words[i] == value) return i;
    return -1;
}

int32_t AI_FindMaskedIntInArray(const uint32_t *words, int32_t count, int32_t mask, int32_t value) {
    for (int32_t i = 0; i < count; ++i)
        if ((words[i] & uint32_t(mask)) == uint32_t(value)) return i;
    return -1;
}

void AI_IntArrayMove(uint32_t *destination, const uint32_t *source, int32_t count) {
    if (count > 0) std::memmove(destination, source, size_t(count) * 4);
}

// A field reaching bit 32 or beyond keeps every bit above the shift; a shift
// outside 0-31 gives 0.
int32_t AI_BitFieldGet(int32_t value, int32_t shift, int32_t width) {
    int64_t end = int64_t(shift) + width;
    uint64_t mask = end >= 32 ? 0xFFFFFFFFull : end <= 0 ? 0 : (1ull << end) - 1;
    if (shift < 0 || shift >= 32) return 0;
    return int32_t(uint32_t((uint64_t(uint32_t(value)) & mask) >> shift));
}

int32_t AI_BitArrayTest(const uint32_t *bits, int32_t n) { return IsSet(bits, n) ? 1 : 0; }

AI_tdst_Node *AI_EvalFunc_ARRFindNearestObject(AI_tdst_Node *node) {
    return MakePlainEvaluator<&AI_FindNearestObjectInArray, Arr, Int, V>(node);
}
AI_tdst_Node *AI_EvalFunc_ARRMove(AI_tdst_Node *node) {
    return MakePlainEvaluator<&AI_IntArrayMove, Arr, Arr, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_ARRFilterIdentity(AI_tdst_Node *node) {
    return MakePlainEvaluator<&FilterByFlags<&IdentityFlags, 0xFFFFFFFFu>, AI_ArgIgnored, Arr, Int, Int, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_ARRFilterControl(AI_tdst_Node *node) {
    return MakePlainEvaluator<&FilterByFlags<&ControlFlags, 0xFF00u>, AI_ArgIgnored, Arr, Int, Int, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_ARRBestDirection(AI_tdst_Node *node) {
    return MakePlainEvaluator<&BestDirection<false>, Arr, Int, V, V, Flt>(node);
}
AI_tdst_Node *AI_EvalFunc_ARRBestDirectionBV(AI_tdst_Node *node) {
    return MakePlainEvaluator<&BestDirection<true>, Arr, Int, V, V, Flt>(node);
}
AI_tdst_Node *AI_EvalFunc_ARRFindWord(AI_tdst_Node *node) {
    return MakePlainEvaluator<&AI_FindIntInArray, Arr, Int, AI_ArgWord>(node);
}
AI_tdst_Node *AI_EvalFunc_ARRFindInt(AI_tdst_Node *node) { return MakePlainEvaluator<&FindRounded, Arr, Int, Int>(node); }
AI_tdst_Node *AI_EvalFunc_ARRFindMaskedInt(AI_tdst_Node *node) {
    return MakePlainEvaluator<&AI_FindMaskedIntInArray, Arr, Int, Int, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_ARRFilterTest(AI_tdst_Node *node) {
    return MakePlainEvaluator<&FilterByTest, Arr, Int, Int, Int, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_ARRBitFieldGet(AI_tdst_Node *node) {
    return MakePlainEvaluator<&AI_BitFieldGet, Int, Int, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_ARRBitSet(AI_tdst_Node *node) { return MakePlainEvaluator<&SetBit, Arr, Int>(node); }
AI_tdst_Node *AI_EvalFunc_ARRBitClear(AI_tdst_Node *node) { return MakePlainEvaluator<&ClearBit, Arr, Int>(node); }
AI_tdst_Node *AI_EvalFunc_ARRBitInvert(AI_tdst_Node *node) { return MakePlainEvaluator<&InvertBit, Arr, Int>(node); }
AI_tdst_Node *AI_EvalFunc_ARRBitTest(AI_tdst_Node *node) {
    return MakePlainEvaluator<&AI_BitArrayTest, Arr, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_ARRBitRangeSet(AI_tdst_Node *node) {
    return MakePlainEvaluator<&ChangeRange<true>, Arr, Int, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_ARRBitRangeClear(AI_tdst_Node *node) {
    return MakePlainEvaluator<&ChangeRange<false>, Arr, Int, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_ARRBitsAll(AI_tdst_Node *node) {
    return MakePlainEvaluator<&AllHold, Arr, Arr, Arr, Int, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_ARRBitsAny(AI_tdst_Node *node) {
    return MakePlainEvaluator<&AnyHolds, Arr, Arr, Arr, Int, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_ARRBitCodes(AI_tdst_Node *node) {
    return MakePlainEvaluator<&CodesHold, Arr, Int, Int, Int, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_ARRCurrentBitsSet(AI_tdst_Node *node) { return MakePlainEvaluator<&SetCurrent, Arr>(node); }
AI_tdst_Node *AI_EvalFunc_ARRCurrentBitSet(AI_tdst_Node *node) { return MakePlainEvaluator<&CurrentSet, Int>(node); }
AI_tdst_Node *AI_EvalFunc_ARRCurrentBitClear(AI_tdst_Node *node) {
    return MakePlainEvaluator<&CurrentClear, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_ARRCurrentBitTest(AI_tdst_Node *node) { return MakePlainEvaluator<&CurrentTest, Int>(node); }
