// Array and bit-array built-ins. Object elements are object words: 0 and -1
// are empty slots; a word naming no live object counts as empty too.
//
// Each evaluator checks its arguments first (the Check functions below, over
// the array's length as AI_ArrayRoom gives it) and runs the unchecked work
// only when every word it reads or writes lies inside the arrays named; the
// C twins run the same checks with the compiled caller's rule for arrays
// outside the variable blocks.
#include <algorithm>
#include <climits>
#include <cstring>
#include <utility>

#include "ai/AIerror.h"
#include "ai/AIref32.h"
#include "ai/builtins/AIarrays.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIevaluator.h"
#include "engine/OBJects/OBJaccess.h"
#include "engine/OBJects/OBJBoundingvolume.h"
#include "engine/OBJects/OBJstruct.h"

AI_tdst_CurrentBitArray AI_gst_CurrentBitArray = {};

namespace {

using Vec = MATH_tdst_Vector;
constexpr float kFar = 3.402822e38f;

// Words of the array at first that a call may touch. A script's array has its
// length; a compiled caller's array outside every variable block is its own.
using RoomOf = int32_t (*)(const uint32_t *first);
int32_t ScriptRoom(const uint32_t *first) { return AI_ArrayRoom(first); }
int32_t CallerRoom(const uint32_t *first) {
    AI_tdst_Bounds block;
    if (!first) return 0;
    return AI_ArrayBounds(first, &block) ? AI_ArrayRoom(first) : INT_MAX;
}

// A count of 0 or less touches nothing.
template <RoomOf Room> bool CountInside(const uint32_t *words, int32_t count) {
    if (count <= 0 || count <= Room(words)) return true;
    AI_ScriptError("an array count beyond its array");
    return false;
}

bool BitWithin(int32_t n, int32_t words) {
    if (n >= 0 && (n >> 5) < words) return true;
    AI_ScriptError("a bit number outside its bit array");
    return false;
}

template <RoomOf Room> bool BitInside(const uint32_t *bits, int32_t n) { return BitWithin(n, Room(bits)); }

OBJ_tdst_GameObject *Element(const uint32_t *objects, int32_t i) {
    uint32_t word = objects[i];
    return word == 0 || word == 0xFFFFFFFFu ? nullptr : AI_ObjectFromWord(word);
}

const Vec &Position(OBJ_tdst_GameObject *object) { return OBJ_pst_GetAbsoluteMatrix(object)->T; }

uint32_t &Word(uint32_t *bits, int32_t n) { return bits[n >> 5]; }
uint32_t Bit(int32_t n) { return 1u << (n & 31); }
bool IsSet(const uint32_t *bits, int32_t n) { return (bits[n >> 5] & Bit(n)) != 0; }

// The element whose direction from point best matches direction, less the
// distance over weight when weight is not 0; ties go to the higher index, and
// the last index when no element scores (-1 only for no element at all).
// ByVolume measures to bounding-volume centres and keeps objects at the point.
template <bool ByVolume>
int32_t BestDirection(uint32_t *objects, int32_t count, const Vec *point, const Vec *direction, float weight) {
    if (count <= 0) return -1;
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

void SetArrayBit(uint32_t *bits, int32_t n) { Word(bits, n) |= Bit(n); }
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
bool Ignored(int32_t code) { return code == 0 || code == 10000; }
int32_t CodeBit(int32_t code) { return code > 10000 ? code - 10000 : code; }

int32_t CodesHold(uint32_t *bits, int32_t a, int32_t b, int32_t c, int32_t d) {
    for (int32_t code : {a, b, c, d}) {
        if (Ignored(code)) continue;
        if (IsSet(bits, CodeBit(code)) == (code > 10000)) return 0;
    }
    return 1;
}

int32_t Nearest(const uint32_t *objects, int32_t count, const Vec *point) {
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

int32_t FindWord(const uint32_t *words, int32_t count, uint32_t value) {
    for (int32_t i = 0; i < count; ++i)
        if (words[i] == value) return i;
    return -1;
}

int32_t FindRounded(uint32_t *words, int32_t count, int32_t value) { return FindWord(words, count, uint32_t(value)); }

int32_t FindMasked(const uint32_t *words, int32_t count, int32_t mask, int32_t value) {
    for (int32_t i = 0; i < count; ++i)
        if ((words[i] & uint32_t(mask)) == uint32_t(value)) return i;
    return -1;
}

void Move(uint32_t *destination, const uint32_t *source, int32_t count) {
    if (count > 0) std::memmove(destination, source, size_t(count) * 4);
}

int32_t Test(const uint32_t *bits, int32_t n) { return IsSet(bits, n) ? 1 : 0; }

void SetCurrent(uint32_t *bits) { AI_gst_CurrentBitArray = {bits, AI_ArrayRoom(bits), AI_ArrayOwner(bits)}; }

void CurrentSet(int32_t n) { SetArrayBit(AI_gst_CurrentBitArray.pul_Words, n); }
void CurrentClear(int32_t n) { ClearBit(AI_gst_CurrentBitArray.pul_Words, n); }
int32_t CurrentTest(int32_t n) { return Test(AI_gst_CurrentBitArray.pul_Words, n); }

// The checks of the evaluators, each given the arguments of its built-in.
template <RoomOf Room> bool MoveInside(const uint32_t *destination, const uint32_t *source, int32_t count) {
    return CountInside<Room>(destination, count) && CountInside<Room>(source, count);
}

// Searches and the object filter: the array and its count come first.
constexpr auto kCounted = [](const uint32_t *words, int32_t count, auto...) {
    return CountInside<ScriptRoom>(words, count);
};
// The flag filters take a value they drop before the array.
constexpr auto kFilterCounted = [](int32_t, const uint32_t *objects, int32_t count, int32_t, int32_t) {
    return CountInside<ScriptRoom>(objects, count);
};
constexpr auto kBitNamed = [](const uint32_t *bits, int32_t n) { return BitInside<ScriptRoom>(bits, n); };
constexpr auto kRangeNamed = [](const uint32_t *bits, int32_t first, int32_t last) {
    return BitInside<ScriptRoom>(bits, first) && BitInside<ScriptRoom>(bits, last);
};

// Every id tested must be a bit of the array; ignored ids name nothing.
bool ConditionsNamed(const uint32_t *bits, const uint32_t *ids, const uint32_t *states, int32_t count,
                     int32_t skipped) {
    if (!CountInside<ScriptRoom>(ids, count) || !CountInside<ScriptRoom>(states, count)) return false;
    const int32_t words = ScriptRoom(bits);
    for (int32_t i = 0; i < count; ++i)
        if (int32_t(ids[i]) != skipped && !BitWithin(int32_t(ids[i]), words)) return false;
    return true;
}

bool CodesNamed(const uint32_t *bits, int32_t a, int32_t b, int32_t c, int32_t d) {
    const int32_t words = ScriptRoom(bits);
    for (int32_t code : {a, b, c, d})
        if (!Ignored(code) && !BitWithin(CodeBit(code), words)) return false;
    return true;
}

// Only an array of an instance's variables can be current: a local dies with
// its call, and a value or a refused element is no array at all.
bool CurrentNamed(const uint32_t *bits) {
    if (AI_ArrayOwner(bits) && AI_ArrayRoom(bits) > 0) return true;
    AI_ScriptError("a current bit array that is not an array of an instance's variables");
    return false;
}

bool CurrentBitNamed(int32_t n) {
    if (AI_gst_CurrentBitArray.pul_Words) return BitWithin(n, AI_gst_CurrentBitArray.i_Words);
    AI_ScriptError("current bit array used before one was named");
    return false;
}

using Arr = AI_ArgArray;
using Int = AI_ArgInt;
using Flt = AI_ArgFloat;
using V = AI_ArgVector;

} // namespace

void AI_ForgetCurrentBitArray(const AI_tdst_Instance *instance) {
    if (instance && AI_gst_CurrentBitArray.pst_Owner == instance) AI_gst_CurrentBitArray = {};
}

int32_t AI_FindNearestObjectInArray(const uint32_t *objects, int32_t count, const Vec *point) {
    return CountInside<CallerRoom>(objects, count) ? Nearest(objects, count, point) : -1;
}

int32_t AI_FindIntInArray(const uint32_t *words, int32_t count, uint32_t value) {
    return CountInside<CallerRoom>(words, count) ? FindWord(words, count, value) : -1;
}

int32_t AI_FindMaskedIntInArray(const uint32_t *words, int32_t count, int32_t mask, int32_t value) {
    return CountInside<CallerRoom>(words, count) ? FindMasked(words, count, mask, value) : -1;
}

void AI_IntArrayMove(uint32_t *destination, const uint32_t *source, int32_t count) {
    if (MoveInside<CallerRoom>(destination, source, count)) Move(destination, source, count);
}

// A field reaching bit 32 or beyond keeps every bit above the shift; a shift
// outside 0-31 gives 0.
int32_t AI_BitFieldGet(int32_t value, int32_t shift, int32_t width) {
    int64_t end = int64_t(shift) + width;
    uint64_t mask = end >= 32 ? 0xFFFFFFFFull : end <= 0 ? 0 : (1ull << end) - 1;
    if (shift < 0 || shift >= 32) return 0;
    return int32_t(uint32_t((uint64_t(uint32_t(value)) & mask) >> shift));
}

int32_t AI_BitArrayTest(const uint32_t *bits, int32_t n) { return BitInside<CallerRoom>(bits, n) ? Test(bits, n) : 0; }

AI_tdst_Node *AI_EvalFunc_ARRFindNearestObject(AI_tdst_Node *node) {
    return MakePlainCheckedEvaluator<kCounted, &Nearest, Arr, Int, V>(node);
}
AI_tdst_Node *AI_EvalFunc_ARRMove(AI_tdst_Node *node) {
    return MakePlainCheckedEvaluator<&MoveInside<ScriptRoom>, &Move, Arr, Arr, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_ARRFilterIdentity(AI_tdst_Node *node) {
    return MakePlainCheckedEvaluator<kFilterCounted, &FilterByFlags<&IdentityFlags, 0xFFFFFFFFu>, AI_ArgIgnored, Arr,
                                     Int, Int, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_ARRFilterControl(AI_tdst_Node *node) {
    return MakePlainCheckedEvaluator<kFilterCounted, &FilterByFlags<&ControlFlags, 0xFF00u>, AI_ArgIgnored, Arr, Int,
                                     Int, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_ARRBestDirection(AI_tdst_Node *node) {
    return MakePlainCheckedEvaluator<kCounted, &BestDirection<false>, Arr, Int, V, V, Flt>(node);
}
AI_tdst_Node *AI_EvalFunc_ARRBestDirectionBV(AI_tdst_Node *node) {
    return MakePlainCheckedEvaluator<kCounted, &BestDirection<true>, Arr, Int, V, V, Flt>(node);
}
AI_tdst_Node *AI_EvalFunc_ARRFindWord(AI_tdst_Node *node) {
    return MakePlainCheckedEvaluator<kCounted, &FindWord, Arr, Int, AI_ArgWord>(node);
}
AI_tdst_Node *AI_EvalFunc_ARRFindInt(AI_tdst_Node *node) {
    return MakePlainCheckedEvaluator<kCounted, &FindRounded, Arr, Int, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_ARRFindMaskedInt(AI_tdst_Node *node) {
    return MakePlainCheckedEvaluator<kCounted, &FindMasked, Arr, Int, Int, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_ARRFilterTest(AI_tdst_Node *node) {
    return MakePlainCheckedEvaluator<kCounted, &FilterByTest, Arr, Int, Int, Int, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_ARRBitFieldGet(AI_tdst_Node *node) {
    return MakePlainEvaluator<&AI_BitFieldGet, Int, Int, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_ARRBitSet(AI_tdst_Node *node) {
    return MakePlainCheckedEvaluator<kBitNamed, &SetArrayBit, Arr, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_ARRBitClear(AI_tdst_Node *node) {
    return MakePlainCheckedEvaluator<kBitNamed, &ClearBit, Arr, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_ARRBitInvert(AI_tdst_Node *node) {
    return MakePlainCheckedEvaluator<kBitNamed, &InvertBit, Arr, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_ARRBitTest(AI_tdst_Node *node) {
    return MakePlainCheckedEvaluator<kBitNamed, &Test, Arr, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_ARRBitRangeSet(AI_tdst_Node *node) {
    return MakePlainCheckedEvaluator<kRangeNamed, &ChangeRange<true>, Arr, Int, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_ARRBitRangeClear(AI_tdst_Node *node) {
    return MakePlainCheckedEvaluator<kRangeNamed, &ChangeRange<false>, Arr, Int, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_ARRBitsAll(AI_tdst_Node *node) {
    return MakePlainCheckedEvaluator<&ConditionsNamed, &AllHold, Arr, Arr, Arr, Int, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_ARRBitsAny(AI_tdst_Node *node) {
    return MakePlainCheckedEvaluator<&ConditionsNamed, &AnyHolds, Arr, Arr, Arr, Int, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_ARRBitCodes(AI_tdst_Node *node) {
    return MakePlainCheckedEvaluator<&CodesNamed, &CodesHold, Arr, Int, Int, Int, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_ARRCurrentBitsSet(AI_tdst_Node *node) {
    return MakePlainCheckedEvaluator<&CurrentNamed, &SetCurrent, Arr>(node);
}
AI_tdst_Node *AI_EvalFunc_ARRCurrentBitSet(AI_tdst_Node *node) {
    return MakePlainCheckedEvaluator<&CurrentBitNamed, &CurrentSet, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_ARRCurrentBitClear(AI_tdst_Node *node) {
    return MakePlainCheckedEvaluator<&CurrentBitNamed, &CurrentClear, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_ARRCurrentBitTest(AI_tdst_Node *node) {
    return MakePlainCheckedEvaluator<&CurrentBitNamed, &CurrentTest, Int>(node);
}
