// Array and bit-array built-ins, run as node lists on arrays held in locals
// and in the instance's variables; the guard table holds the calls that reach
// outside their arrays.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <vector>

#include "ai/AIerror.h"
#include "ai/AIref32.h"
#include "ai/ai_objects.h"
#include "ai/builtins/AIarrays.h"
#include "engine/OBJects/OBJcreate.h"
#include "engine/OBJects/OBJstruct.h"
#include "script_fixture.h"

namespace {

using datakit::NodeListBuilder;
// Runs the array and bit-array built-ins on small arrays whose contents are written straight into
// memory, then checks the result, the words left behind and the error count. The fixture lays out
// three local arrays and one instance variable, each with its length word in front, since the
// bounds checks depend on those lengths. RunInt and RunNone also check the stack, so a call that
// pushes too much or too little fails there. Later tests cover the life of the current bit array,
// the refused calls and the compiled functions.
constexpr int16_t kObjectWord = 38;
// A second form of empty slot: the object searches below skip this word just as they skip 0.
constexpr uint32_t kEmpty = 0xFFFFFFFFu;

// Arrays of one dimension in locals: A at byte 0 (elements from 4), B at 64
// (from 68), C at 128 (from 132), each of 12 elements.
constexpr int32_t kA = 0, kB = 64, kC = 128;
// With the length word an array takes 4 + 12 * 4 = 52 bytes, so it fits in the 64 bytes up to the
// next one.
constexpr int32_t kElements = 12;
constexpr int32_t kLocalBytes = 192;
// A variable of the instance: V, 16 elements ending the block of 256 bytes.
constexpr int32_t kV = 188;
// 188 + 4 + 16 * 4 is 256, so an element past the last would lie outside the whole variable block.
constexpr int32_t kVarElements = 16;

class Arrays : public ScriptFixture {
protected:
    void SetUp() override {
        ScriptFixture::SetUp();
        std::memset(AI_gac_LocalStack, 0, kLocalBytes);
        // The length word is what tells the built-ins how many elements an array has; each local
        // array gets 12.
        for (int32_t at : {kA, kB, kC}) std::memcpy(AI_gac_LocalStack + at, &kElements, 4);
        Variable(kV, 1, kVarElements, kInt);
        // Written into the model's initial values, so an instance made afterwards starts with the
        // length already in its variables.
        std::memcpy(Model->pst_VarsDesc->pc_InitValues + kV, &kVarElements, 4);
    }

    uint32_t *Words(int32_t array) { return reinterpret_cast<uint32_t *>(AI_gac_LocalStack + array + 4); }
    static uint32_t *VarWords(AI_tdst_Instance *instance) {
        return reinterpret_cast<uint32_t *>(instance->pc_VarsBuffer + kV + 4);
    }
    // Writes only the words given; elements behind them keep what an earlier step left there.
    void Fill(int32_t array, std::vector<uint32_t> words) {
        std::memcpy(Words(array), words.data(), words.size() * 4);
    }

    // An object at (x, y, z); its word.
    uint32_t At(float x, float y, float z, uint32_t control = 0) {
        OBJ_tdst_GameObject *object = ScriptObject(Instance());
        object->pst_Matrices->T = {x, y, z};
        object->ul_ControlFlags |= control;
        return Ref32::Of(object).ul_Word;
    }

    // Pushes index 0 and then the array with one dimension, which names the first element and so
    // the array as a whole.
    static void Array(NodeListBuilder &l, int32_t array) { l.Int(0).Local(kInt, array, 1); }
    static void VarArray(NodeListBuilder &l) { l.Int(0).Var(kInt, kV, 1); }
    // Leaves a vector on the stack by way of built-in 6000, which takes the three floats.
    static void Vector(NodeListBuilder &l, float x, float y, float z) { l.Float(x).Float(y).Float(z).Call(6000); }

    // For calls that must leave exactly one integer; the row check makes sure it is not, say, a
    // float with matching bits.
    int32_t RunInt(const std::function<void(NodeListBuilder &)> &build) {
        NodeListBuilder list;
        build(list);
        Run(list);
        EXPECT_EQ(AI_gi_StackLevel, 1);
        EXPECT_EQ(StackRow(), AI_C_Row_Int);
        return StackInt();
    }
    void RunNone(const std::function<void(NodeListBuilder &)> &build) {
        NodeListBuilder list;
        build(list);
        Run(list);
        EXPECT_EQ(AI_gi_StackLevel, 0);
    }
};

TEST_F(Arrays, shouldFindTheNearestObjectWithTiesToTheLowerIndex) {
    uint32_t far = At(10, 0, 0), left = At(-1, 0, 0), right = At(1, 0, 0);
    // left and right are both at distance 1 and far is at 10, with empty slots of both forms
    // between them. The tie goes to index 3, the lower one.
    Fill(kA, {kEmpty, far, 0, left, right});
    EXPECT_EQ(RunInt([](NodeListBuilder &l) {
                  Array(l, kA);
                  l.Int(5);
                  Vector(l, 0, 0, 0);
                  l.Call(10500);
              }),
              3);
    // Only the three empty slots are counted, so there is no candidate and the answer is -1,
    // although objects remain in the words behind them.
    Fill(kA, {kEmpty, 0, kEmpty});
    EXPECT_EQ(RunInt([](NodeListBuilder &l) {
                  Array(l, kA);
                  l.Int(3);
                  Vector(l, 0, 0, 0);
                  l.Call(10500);
              }),
              -1);
}

TEST_F(Arrays, shouldPickTheBestDirectionWithItsDistanceWeight) {
    // Seen from the origin along y, ahead has cosine 1 at distance 10 and aside about 0.71 at
    // distance 1.41. With weight 0, ahead wins. With weight 5 the distance term r / w takes 2 from
    // ahead and about 0.28 from aside, leaving -1 against 0.42, so aside wins.
    uint32_t ahead = At(0, 10, 0), aside = At(1, 1, 0), atPoint = At(0, 0, 0);
    struct Case {
        const char *name;
        std::vector<uint32_t> words;
        int32_t count;
        float weight;
        int16_t id;
        int32_t expected;
    } cases[] = {
        {"count 0", {ahead}, 0, 0.0f, 10505, -1},
        {"the lowest count", {ahead}, INT_MIN, 0.0f, 10516, -1},
        {"only empty slots give the last index", {0, kEmpty, 0}, 3, 0.0f, 10505, 2},
        {"by volume too", {0, kEmpty, 0}, 3, 0.0f, 10516, 2},
        {"only an object at the point: the last index", {atPoint, 0}, 2, 0.0f, 10505, 1},
        {"direction alone", {aside, ahead}, 2, 0.0f, 10505, 1},
        {"a farther object loses r / w", {aside, ahead}, 2, 5.0f, 10505, 0},
        {"an object at the point is skipped", {atPoint, aside}, 2, 0.0f, 10505, 1},
        {"by volume an object at the point scores 0", {atPoint, kEmpty}, 2, 0.0f, 10516, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Fill(kA, c.words);
        EXPECT_EQ(RunInt([&](NodeListBuilder &l) {
                      Array(l, kA);
                      l.Int(c.count);
                      Vector(l, 0, 0, 0);
                      // The point comes first and the direction second; the direction is the y
                      // axis in all the cases.
                      Vector(l, 0, 1, 0);
                      l.Float(c.weight).Call(c.id);
                  }),
                  c.expected);
    }
}

TEST_F(Arrays, shouldSearchWordsRawRoundedAndMasked) {
    float three = 3.0f;
    uint32_t threeBits;
    std::memcpy(&threeBits, &three, 4);
    // The same value twice: the integer 3 at index 0 and the bit pattern of 3.0 at index 1. The
    // index returned shows whether the float was compared raw or rounded first. In the masked
    // case, 0x1234 & 0xFF is 0x34, which is found at index 2.
    Fill(kA, {3, threeBits, 0x1234, 7});
    struct Case {
        const char *name;
        std::function<void(NodeListBuilder &)> value;
        int16_t id;
        int32_t expected;
    } cases[] = {
        {"10506 looks for the float's bits", [](NodeListBuilder &l) { l.Float(3.0f); }, 10506, 1},
        {"10523 rounds the float to 3", [](NodeListBuilder &l) { l.Float(3.0f); }, 10523, 0},
        {"10525 the same", [](NodeListBuilder &l) { l.Float(2.6f); }, 10525, 0},
        {"absent", [](NodeListBuilder &l) { l.Int(99); }, 10523, -1},
        {"masked", [](NodeListBuilder &l) { l.Int(0xFF).Int(0x34); }, 10524, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RunInt([&](NodeListBuilder &l) {
                      Array(l, kA);
                      l.Int(4);
                      c.value(l);
                      l.Call(c.id);
                  }),
                  c.expected);
    }
}

TEST_F(Arrays, shouldFilterInPlaceAndCountTheKeptObjects) {
    // a carries only the first flag, b only the second and c both, so asking for 0x200 without
    // 0x100 leaves b alone.
    uint32_t a = At(0, 0, 0, 0x100), b = At(0, 0, 0, 0x200), c = At(0, 0, 0, 0x300);
    Fill(kA, {a, 0, b, c, 77});
    // Control flags: keep those with 0x200, none with 0x100; the word past the count stays.
    EXPECT_EQ(RunInt([](NodeListBuilder &l) {
                  l.Int(123);
                  Array(l, kA);
                  // The flags to refuse come before the flags to require. Of the four words
                  // counted, the 0 is dropped as well.
                  l.Int(4).Int(0x100).Int(0x200).Call(10504);
              }),
              1);
    EXPECT_EQ(Words(kA)[0], b);
    EXPECT_EQ(Words(kA)[4], 77u);

    Fill(kA, {a, b, c});
    EXPECT_EQ(RunInt([](NodeListBuilder &l) {
                  l.Int(0);
                  Array(l, kA);
                  l.Int(3).Int(0).Int(0).Call(10502);
              }),
              0);

    // The object filter test on control flags (kind 5): only b has 0x200 without 0x100.
    Fill(kA, {a, b, c});
    EXPECT_EQ(RunInt([](NodeListBuilder &l) {
                  Array(l, kA);
                  // Here the required flags come first and the refused ones second, the other way
                  // round from 10504.
                  l.Int(3).Int(0x200).Int(0x100).Int(5).Call(10521);
              }),
              1);
    EXPECT_EQ(Words(kA)[0], b);
    // The words that did not pass are still in the array behind the kept one, but their order is
    // not promised, so either is accepted.
    std::vector<uint32_t> rest(Words(kA) + 1, Words(kA) + 3);
    EXPECT_TRUE((rest == std::vector<uint32_t>{a, c}) || (rest == std::vector<uint32_t>{c, a}));
}

// An element past the first passed as the array has the length its previous
// word gives when that word reads as one (AI_ArrayRoom): a 0 there reads as
// none, so the move is bounded by the locals.
TEST_F(Arrays, shouldMoveOverlappingWords) {
    Fill(kA, {0, 2, 3, 4, 5});
    RunNone([](NodeListBuilder &l) {
        // The destination is the array from its element 1, the source the same array from element
        // 0, four words. A plain copy from the front would spread the first 0 over everything; the
        // expected 0, 0, 2, 3, 4 needs a move that allows overlap.
        l.Int(1).Local(kInt, kA, 1);
        Array(l, kA);
        l.Int(4).Call(10501);
    });
    EXPECT_EQ(std::vector<uint32_t>(Words(kA), Words(kA) + 5), (std::vector<uint32_t>{0, 0, 2, 3, 4}));
    RunNone([](NodeListBuilder &l) {
        Array(l, kB);
        Array(l, kA);
        // Exactly the full length of both arrays, the largest count that is accepted.
        l.Int(kElements).Call(10501);
    });
    EXPECT_EQ(std::memcmp(Words(kB), Words(kA), kElements * 4), 0);
}

TEST_F(Arrays, shouldReadBitFields) {
    // The value is shifted right and then cut to the width: 240 >> 2 is 60, and its low 4 bits are
    // 12. With -1 the cut also removes the copies of the sign bit. A shift of 40, past the end of
    // the word, gives 0.
    const struct {
        int32_t value, shift, width, expected;
    } cases[] = {{240, 4, 4, 15}, {240, 2, 4, 12}, {-1, 0, 31, 0x7FFFFFFF}, {-1, 4, 28, 0x0FFFFFFF}, {5, 40, 2, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(RunInt([&](NodeListBuilder &l) { l.Int(c.value).Int(c.shift).Int(c.width).Call(10522); }),
                  c.expected);
        EXPECT_EQ(AI_BitFieldGet(c.value, c.shift, c.width), c.expected);
    }
}

TEST_F(Arrays, shouldChangeAndTestBitsOfANamedArray) {
    RunNone([](NodeListBuilder &l) {
        Array(l, kA);
        // Both ends belong to the range. Bits 30 and 31 are the top of word 0, bits 32 and 33 the
        // bottom of word 1.
        l.Int(30).Int(33).Call(10509);
    });
    EXPECT_EQ(Words(kA)[0], 0xC0000000u);
    EXPECT_EQ(Words(kA)[1], 0x3u);
    Fill(kA, {0, 0, 0, 0});
    RunNone([](NodeListBuilder &l) {
        Array(l, kA);
        // A range over four words: word 0 from bit 3 up, words 1 and 2 whole, and bits 96 to 100
        // as the low five bits of word 3.
        l.Int(3).Int(100).Call(10509);
    });
    EXPECT_EQ(std::vector<uint32_t>(Words(kA), Words(kA) + 4),
              (std::vector<uint32_t>{0xFFFFFFF8u, ~0u, ~0u, 0x1Fu}));
    RunNone([](NodeListBuilder &l) {
        Array(l, kA);
        // Clears all but the two ends of the range set before, so bit 3 (0x8) and bit 100 (0x10 in
        // word 3) are left.
        l.Int(4).Int(99).Call(10510);
    });
    EXPECT_EQ(std::vector<uint32_t>(Words(kA), Words(kA) + 4), (std::vector<uint32_t>{0x8u, 0, 0, 0x10u}));

    // Bit 37 is bit 5 of word 1. After the three calls in this order it must be 0; a further 10512
    // on the cleared bit then turns it on.
    for (int16_t id : {10507, 10512, 10508}) RunNone([&](NodeListBuilder &l) {
            Array(l, kA);
            l.Int(37).Call(id);
        });
    EXPECT_EQ(Words(kA)[1], 0u);
    RunNone([](NodeListBuilder &l) {
        Array(l, kA);
        l.Int(37).Call(10512);
    });
    EXPECT_EQ(RunInt([](NodeListBuilder &l) {
                  Array(l, kA);
                  l.Int(37).Call(10511);
              }),
              1);
    // The neighbour of bit 37 must not have been touched.
    EXPECT_EQ(AI_BitArrayTest(Words(kA), 36), 0);
}

TEST_F(Arrays, shouldTestConditionListsAndCodes) {
    // Bits 3 and 7 are set and bit 5 is not. The ids 3, 5, 7 with states 1, 0, 1 therefore all
    // hold.
    Fill(kA, {(1u << 3) | (1u << 7)});
    Fill(kB, {3, 5, 7});
    Fill(kC, {1, 0, 1});
    auto conditions = [&](int16_t id, int32_t count, int32_t skipped) {
        return RunInt([&](NodeListBuilder &l) {
            Array(l, kA);
            Array(l, kB);
            Array(l, kC);
            l.Int(count).Int(skipped).Call(id);
        });
    };
    EXPECT_EQ(conditions(10513, 3, -1), 1);
    EXPECT_EQ(conditions(10514, 3, -1), 1);
    // All ids equal the one to skip, so no condition is left and both calls answer 0, the one for
    // all conditions included. A count of 0 gives the same.
    Fill(kB, {3, 3, 3});
    EXPECT_EQ(conditions(10513, 3, 3), 0); // every entry ignored
    EXPECT_EQ(conditions(10514, 3, 3), 0);
    EXPECT_EQ(conditions(10513, 0, -1), 0);
    // Bit 3 is set as asked, but bit 7 is set where 0 is wanted. One of three conditions holds,
    // which separates 10513, needing all, from 10514, content with one.
    Fill(kB, {3, 7, 7});
    Fill(kC, {1, 0, 0});
    EXPECT_EQ(conditions(10513, 3, -1), 0);
    EXPECT_EQ(conditions(10514, 3, -1), 1);

    auto codes = [&](int32_t a, int32_t b) {
        return RunInt([&](NodeListBuilder &l) {
            Array(l, kA);
            // The last two arguments are the bases for set and clear codes. Code 3 asks for bit 3
            // set, 10005 for bit 5 clear and 10007 for bit 7 clear; both codes must hold for a 1.
            l.Int(a).Int(b).Int(0).Int(10000).Call(10515);
        });
    };
    EXPECT_EQ(codes(3, 10005), 1);
    EXPECT_EQ(codes(3, 10007), 0);
    EXPECT_EQ(codes(5, 10005), 0);
}

TEST_F(Arrays, shouldWorkOnTheCurrentBitArrayOfAnyInstanceOnceNamed) {
    // Names the variable as the current bit array, sets bits 40 and 41 and clears 40 again. Bit 41
    // is left, which is bit 9 of word 1.
    RunNone([](NodeListBuilder &l) {
        VarArray(l);
        l.Call(10517);
        l.Int(40).Call(10518);
        l.Int(41).Call(10518);
        l.Int(40).Call(10519);
    });
    AI_tdst_Instance *owner = Current;
    EXPECT_EQ(VarWords(owner)[1], 1u << 9);
    EXPECT_EQ(AI_gst_CurrentBitArray.pst_Owner, owner);
    EXPECT_EQ(AI_gst_CurrentBitArray.i_Words, kVarElements);
    // Another instance's script reaches the same array.
    EXPECT_EQ(RunInt([](NodeListBuilder &l) { l.Int(41).Call(10520); }), 1);
    // The bit was read by a script on a different instance, so the current bit array does not
    // belong to the instance that is running.
    EXPECT_NE(Current, owner);
    // Bit 511, the last one of 16 words: bit 31 of word 15.
    RunNone([](NodeListBuilder &l) { l.Int(kVarElements * 32 - 1).Call(10518); });
    EXPECT_EQ(VarWords(owner)[kVarElements - 1], 1u << 31);
}

// The current bit array lives as long as its instance's variables stay as
// they were: a reset or a free of that instance empties it, others do not.
TEST_F(Arrays, shouldForgetTheCurrentBitArrayWhenItsInstanceIsResetOrFreed) {
    // Runs a list that makes its own variable current and returns the instance it ran on, the
    // array's owner.
    auto name = [&] {
        RunNone([](NodeListBuilder &l) {
            VarArray(l);
            l.Call(10517);
        });
        return Current;
    };
    AI_tdst_Instance *owner = name();
    AI_tdst_Instance *other = Instance();
    AI_ReinitInstance(other, 1);
    AI_FreeInstance(other, 0);
    // Freed by hand just above, so it is taken off the fixture's list of instances, which would
    // otherwise still hold a dead pointer.
    std::erase(LooseInstances, other);
    EXPECT_EQ(AI_gst_CurrentBitArray.pst_Owner, owner);
    AI_ReinitInstance(owner, 0);
    EXPECT_EQ(AI_gst_CurrentBitArray.pul_Words, nullptr);

    owner = name();
    AI_FreeInstance(owner, 0);
    std::erase(LooseInstances, owner);
    EXPECT_EQ(AI_gst_CurrentBitArray.pul_Words, nullptr);
    // With no current bit array, setting a bit raises one error and leaves the track.
    uint32_t errors = AI_gul_ScriptErrorCount;
    NodeListBuilder list;
    list.Int(3).Call(10518);
    EXPECT_EQ(Run(list), AI_Code(AI_C_Code_LeaveTrack));
    EXPECT_EQ(AI_gul_ScriptErrorCount, errors + 1);
}

// Every call below names a word outside the arrays it is given, or a current
// bit array that cannot be one: a script error that leaves the track, with
// nothing pushed and not a byte of the locals or variables changed.
TEST_F(Arrays, shouldRefuseEveryCallReachingOutsideItsArrays) {
    using Push = std::function<void(NodeListBuilder &)>;
    // Named pushes for building each call: the arrays A, B, C and V, the origin O, the direction Y
    // and a weight W of 0.
    const Push A = [](NodeListBuilder &l) { Array(l, kA); }, B = [](NodeListBuilder &l) { Array(l, kB); },
               C = [](NodeListBuilder &l) { Array(l, kC); }, V = [](NodeListBuilder &l) { VarArray(l); },
               O = [](NodeListBuilder &l) { Vector(l, 0, 0, 0); }, Y = [](NodeListBuilder &l) { Vector(l, 0, 1, 0); },
               W = [](NodeListBuilder &l) { l.Float(0); };
    auto I = [](int32_t value) -> Push { return [value](NodeListBuilder &l) { l.Int(value); }; };
    auto Made = [](int16_t id) -> Push { return [id](NodeListBuilder &l) { l.Call(id); }; };
    // The smallest values that fail for 12 elements: a count of 13 and bit number 384, one past
    // the last bit, 383.
    const Push beyond = I(kElements + 1), outside = I(kElements * 32), zero = I(0), one = I(1);
    // Each entry lists the pushes in order, then the built-in. A range is refused for an end
    // outside the array even when it is empty, as with 384 to 3. V has 16 elements and B 12, so a
    // count of 13 from B into V fails because of the source alone.
    const struct {
        const char *name;
        std::vector<Push> pushes;
        int16_t id;
    } cases[] = {
        {"10500 count beyond", {A, beyond, O}, 10500},
        {"10501 count beyond both", {A, B, beyond}, 10501},
        {"10501 a value as the destination", {I(7), B, one}, 10501},
        {"10501 count beyond the source only", {V, B, beyond}, 10501},
        {"10502 count beyond", {zero, A, beyond, zero, one}, 10502},
        {"10504 count beyond", {zero, A, beyond, zero, one}, 10504},
        {"10505 count beyond", {A, beyond, O, Y, W}, 10505},
        {"10516 count beyond", {A, beyond, O, Y, W}, 10516},
        {"10506 the largest count", {A, I(INT_MAX), I(5)}, 10506},
        {"10523 count beyond", {A, beyond, I(5)}, 10523},
        {"10525 count beyond", {A, beyond, I(5)}, 10525},
        {"10524 count beyond", {A, beyond, one, one}, 10524},
        {"10521 count beyond", {A, beyond, zero, zero, zero}, 10521},
        {"10521 count beyond a variable", {V, I(kVarElements + 1), zero, zero, zero}, 10521},
        {"10507 bit -1", {A, I(-1)}, 10507},
        {"10508 the first bit outside", {A, outside}, 10508},
        {"10512 the largest bit number", {A, I(INT_MAX)}, 10512},
        {"10512 a bit past the variable", {V, I(kVarElements * 32)}, 10512},
        {"10511 the lowest bit number", {A, I(INT_MIN)}, 10511},
        {"10509 a negative first bit", {A, I(-33), I(3)}, 10509},
        {"10510 a last bit outside", {A, I(3), outside}, 10510},
        {"10509 an empty range from outside", {A, outside, I(3)}, 10509},
        {"10513 count beyond the ids", {A, B, C, beyond, I(-1)}, 10513},
        {"10514 a value as the states", {A, B, one, one, I(-1)}, 10514},
        {"10514 an id outside after one that holds", {A, C, C, I(kElements), I(-1)}, 10514},
        {"10515 a negative code", {A, zero, I(-3), zero, zero}, 10515},
        {"10515 a clear code outside", {A, I(10000 + kElements * 32), zero, zero, zero}, 10515},
        {"10520 none named", {I(2)}, 10520},
        {"10517 a local made current", {B}, 10517},
        {"10517 a value made current", {I(5)}, 10517},
        {"10518 bit -1", {V, Made(10517), I(-1)}, 10518},
        {"10519 the first bit outside", {V, Made(10517), I(kVarElements * 32)}, 10519},
    };
    // B: ids 3 and 5; C: states of 1 that as ids name bit 1 and, last, a bit far outside.
    Fill(kB, {3, 5, 3, 5, 3, 5, 3, 5, 3, 5, 3, 5});
    Fill(kC, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 5000});
    // Sets bit 1 of A, so the first condition read from C, id 1 with state 1, holds. The call must
    // still be refused for id 5000 in the last place, so finding a match early does not excuse the
    // ids behind it.
    Words(kA)[0] = 2;
    std::vector<uint8_t> locals(AI_gac_LocalStack, AI_gac_LocalStack + kLocalBytes);
    const uint8_t *init = Model->pst_VarsDesc->pc_InitValues;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case: some cases make V current, and the one for 10520 needs none
        // named.
        AI_gst_CurrentBitArray = {};
        uint32_t errors = AI_gul_ScriptErrorCount;
        NodeListBuilder list;
        for (const Push &push : c.pushes) push(list);
        // If the refused call did not leave the track, this 99 would show up in the stack check
        // below.
        list.Call(c.id).Int(99); // the push is never reached
        EXPECT_EQ(Run(list), AI_Code(AI_C_Code_LeaveTrack));
        EXPECT_EQ(AI_gul_ScriptErrorCount, errors + 1);
        EXPECT_EQ(AI_gi_StackLevel, 0);
        EXPECT_EQ(std::memcmp(AI_gac_LocalStack, locals.data(), kLocalBytes), 0);
        // A fresh instance's variables equal the model's initial values, so a difference means
        // that the refused call wrote to them.
        EXPECT_EQ(std::memcmp(Current->pc_VarsBuffer, init, VarsSize), 0);
        EXPECT_NE(AI_gst_CurrentBitArray.pul_Words, Words(kB));
    }
}

// Compiled callers have no track to leave: a script array is checked as the
// evaluators check it (a script error and the neutral answer), an array of
// the caller's own is the caller's to size.
TEST_F(Arrays, shouldCheckTheCompiledTwinsOnScriptArraysOnly) {
    Fill(kA, {1, 2, 3});
    // An array unknown to the script memory, so its size is taken on trust from the count passed
    // in.
    uint32_t own[20] = {};
    own[17] = 9;
    uint32_t errors = AI_gul_ScriptErrorCount;
    EXPECT_EQ(AI_FindIntInArray(own, 20, 9), 17);
    EXPECT_EQ(AI_FindMaskedIntInArray(own, 20, 0xF, 9), 17);
    // Copies words 17 to 19 to the front, so own[0] becomes 9 while word 17 keeps its own 9 for
    // the bit test after it.
    AI_IntArrayMove(own, own + 17, 3);
    EXPECT_EQ(own[0], 9u);
    // Bit 544 is bit 0 of word 17, and it is set because 9 is odd.
    EXPECT_EQ(AI_BitArrayTest(own, 32 * 17), 1);
    EXPECT_EQ(AI_FindIntInArray(Words(kA), kElements, 3), 2);
    // Nothing so far may have raised an error, neither the calls on own nor the full-length search
    // in A.
    EXPECT_EQ(AI_gul_ScriptErrorCount, errors);

    // The expected value is what a refused call gives back: -1 from the searches and 0 from the
    // bit tests. For the moves it is the first destination word, which must keep its value: 0 in
    // B, and in own the 9 moved there earlier.
    const struct {
        const char *name;
        std::function<int32_t()> call;
        int32_t expected;
    } refused[] = {
        {"search beyond a local", [&] { return AI_FindIntInArray(Words(kA), kElements + 1, 3); }, -1},
        {"masked search beyond a local", [&] { return AI_FindMaskedIntInArray(Words(kA), kElements + 1, 1, 1); }, -1},
        {"nearest beyond a local",
         [&] {
             const MATH_tdst_Vector origin{0, 0, 0};
             return AI_FindNearestObjectInArray(Words(kA), kElements + 1, &origin);
         },
         -1},
        {"a move beyond a local",
         [&] {
             AI_IntArrayMove(Words(kB), Words(kA), kElements + 1);
             return int32_t(Words(kB)[0]);
         },
         0},
        {"a move from a null source", [&] { AI_IntArrayMove(own, nullptr, 1); return int32_t(own[0]); }, 9},
        {"a bit past a local", [&] { return AI_BitArrayTest(Words(kA), kElements * 32); }, 0},
        {"a negative bit of the caller's own", [&] { return AI_BitArrayTest(own, -1); }, 0},
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(c.name);
        errors = AI_gul_ScriptErrorCount;
        EXPECT_EQ(c.call(), c.expected);
        EXPECT_EQ(AI_gul_ScriptErrorCount, errors + 1);
    }
}

TEST_F(Arrays, shouldLeaveTheCalledPairAsItIs) {
    OBJ_tdst_GameObject *target = ScriptObject(Instance());
    uint32_t word = Ref32::Of(target).ul_Word;
    NodeListBuilder list;
    // Keyword 2054 makes the object whose word is pushed before it the called one. The bit-field
    // call that follows must leave that choice alone.
    list.Constant(kObjectWord, int32_t(word)).Keyword(2054);
    list.Int(240).Int(4).Int(4).Call(10522);
    Run(list);
    // The call itself must still work with a called object in place: 240 >> 4, cut to 4 bits, is
    // 15.
    EXPECT_EQ(StackInt(), 15);
    EXPECT_EQ(AI_gpst_CalledGameObject, target);
}

} // namespace
