// Array and bit-array built-ins, run as node lists on arrays held in locals.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "ai/AIerror.h"
#include "ai/AIref32.h"
#include "ai/builtins/AIarrays.h"
#include "engine/OBJects/OBJcreate.h"
#include "engine/OBJects/OBJstruct.h"
#include "script_fixture.h"

namespace {

using datakit::NodeListBuilder;
constexpr int16_t kObjectWord = 38;
constexpr uint32_t kEmpty = 0xFFFFFFFFu;

// Arrays of one dimension in locals: A at byte 0 (elements from 4), B at 64
// (from 68), C at 128 (from 132), each of 12 elements.
constexpr int32_t kA = 0, kB = 64, kC = 128;
constexpr int32_t kElements = 12;

class Arrays : public ScriptFixture {
protected:
    void SetUp() override {
        ScriptFixture::SetUp();
        AI_gpul_CurrentBitArray = nullptr;
        std::memset(AI_gac_LocalStack, 0, 192);
        for (int32_t at : {kA, kB, kC}) std::memcpy(AI_gac_LocalStack + at, &kElements, 4);
    }
    void TearDown() override {
        AI_gpul_CurrentBitArray = nullptr;
        ScriptFixture::TearDown();
    }

    uint32_t *Words(int32_t array) { return reinterpret_cast<uint32_t *>(AI_gac_LocalStack + array + 4); }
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

    static void Array(NodeListBuilder &l, int32_t array) { l.Int(0).Local(kInt, array, 1); }
    static void Vector(NodeListBuilder &l, float x, float y, float z) { l.Float(x).Float(y).Float(z).Call(6000); }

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
    Fill(kA, {kEmpty, far, 0, left, right});
    EXPECT_EQ(RunInt([](NodeListBuilder &l) {
                  Array(l, kA);
                  l.Int(5);
                  Vector(l, 0, 0, 0);
                  l.Call(10500);
              }),
              3);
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
        {"only empty slots leave count - 1", {0, kEmpty, 0}, 3, 0.0f, 10505, 2},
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
    uint32_t a = At(0, 0, 0, 0x100), b = At(0, 0, 0, 0x200), c = At(0, 0, 0, 0x300);
    Fill(kA, {a, 0, b, c, 77});
    // Control flags: keep those with 0x200, none with 0x100; the word past the count stays.
    EXPECT_EQ(RunInt([](NodeListBuilder &l) {
                  l.Int(123);
                  Array(l, kA);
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
                  l.Int(3).Int(0x200).Int(0x100).Int(5).Call(10521);
              }),
              1);
    EXPECT_EQ(Words(kA)[0], b);
    std::vector<uint32_t> rest(Words(kA) + 1, Words(kA) + 3);
    EXPECT_TRUE((rest == std::vector<uint32_t>{a, c}) || (rest == std::vector<uint32_t>{c, a}));
}

TEST_F(Arrays, shouldMoveOverlappingWords) {
    Fill(kA, {1, 2, 3, 4, 5});
    RunNone([](NodeListBuilder &l) {
        l.Int(1).Local(kInt, kA, 1);
        Array(l, kA);
        l.Int(4).Call(10501);
    });
    EXPECT_EQ(std::vector<uint32_t>(Words(kA), Words(kA) + 5), (std::vector<uint32_t>{1, 1, 2, 3, 4}));
}

TEST_F(Arrays, shouldReadBitFields) {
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
        l.Int(30).Int(33).Call(10509);
    });
    EXPECT_EQ(Words(kA)[0], 0xC0000000u);
    EXPECT_EQ(Words(kA)[1], 0x3u);
    Fill(kA, {0, 0, 0, 0});
    RunNone([](NodeListBuilder &l) {
        Array(l, kA);
        l.Int(3).Int(100).Call(10509);
    });
    EXPECT_EQ(std::vector<uint32_t>(Words(kA), Words(kA) + 4),
              (std::vector<uint32_t>{0xFFFFFFF8u, ~0u, ~0u, 0x1Fu}));
    RunNone([](NodeListBuilder &l) {
        Array(l, kA);
        l.Int(4).Int(99).Call(10510);
    });
    EXPECT_EQ(std::vector<uint32_t>(Words(kA), Words(kA) + 4), (std::vector<uint32_t>{0x8u, 0, 0, 0x10u}));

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
    EXPECT_EQ(AI_BitArrayTest(Words(kA), 36), 0);
}

TEST_F(Arrays, shouldTestConditionListsAndCodes) {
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
    Fill(kB, {3, 3, 3});
    EXPECT_EQ(conditions(10513, 3, 3), 0); // every entry ignored
    EXPECT_EQ(conditions(10514, 3, 3), 0);
    EXPECT_EQ(conditions(10513, 0, -1), 0);
    Fill(kB, {3, 7, 7});
    Fill(kC, {1, 0, 0});
    EXPECT_EQ(conditions(10513, 3, -1), 0);
    EXPECT_EQ(conditions(10514, 3, -1), 1);

    auto codes = [&](int32_t a, int32_t b) {
        return RunInt([&](NodeListBuilder &l) {
            Array(l, kA);
            l.Int(a).Int(b).Int(0).Int(10000).Call(10515);
        });
    };
    EXPECT_EQ(codes(3, 10005), 1);
    EXPECT_EQ(codes(3, 10007), 0);
    EXPECT_EQ(codes(5, 10005), 0);
}

TEST_F(Arrays, shouldWorkOnTheCurrentBitArrayOnceNamed) {
    uint32_t errors = AI_gul_ScriptErrorCount;
    EXPECT_EQ(RunInt([](NodeListBuilder &l) { l.Int(2).Call(10520); }), 0);
    RunNone([](NodeListBuilder &l) { l.Int(2).Call(10518); });
    EXPECT_EQ(AI_gul_ScriptErrorCount, errors + 2);

    RunNone([](NodeListBuilder &l) {
        Array(l, kB);
        l.Call(10517);
        l.Int(40).Call(10518);
        l.Int(41).Call(10518);
        l.Int(40).Call(10519);
    });
    EXPECT_EQ(Words(kB)[1], 1u << 9);
    EXPECT_EQ(RunInt([](NodeListBuilder &l) { l.Int(41).Call(10520); }), 1);
}

TEST_F(Arrays, shouldLeaveTheCalledPairAsItIs) {
    OBJ_tdst_GameObject *target = ScriptObject(Instance());
    uint32_t word = Ref32::Of(target).ul_Word;
    NodeListBuilder list;
    list.Constant(kObjectWord, int32_t(word)).Keyword(2054);
    list.Int(240).Int(4).Int(4).Call(10522);
    Run(list);
    EXPECT_EQ(StackInt(), 15);
    EXPECT_EQ(AI_gpst_CalledGameObject, target);
}

} // namespace
