// The surface-sprites built-ins over real type-11 modifiers: the value setter
// writes the first one's fields and nothing else, the path setter reaches
// every one, and row 8482 reads its reference as the network record.
#include <gtest/gtest.h>

#include "ai/builtins/AIsurfacesprites.h"
#include "base/memory/allocator.h"
#include "collision_script_fixture.h"
#include "engine/WORld/WORnetwork.h"
#include "engine/modifiers/MDFstruct.h"
#include "engine/modifiers/MDFsurfacesprites.h"
#include "sdk/BIGfiles/LOAding/LOAread.h"
#include "tools/datakit/surface_sprites_writer.h"
#include "tools/datakit/windzone_writer.h"

namespace {

// Fixture for both tests: the base class supplies the world and the object Self, and SetUp adds a
// modifier chain to Self and a network record. The tests then read the first and second type-11
// modifiers through Data(0) and Data(1).
class SurfaceSpriteBuiltIns : public CollisionScript {
protected:
    void SetUp() override {
        CollisionScript::SetUp();
        MDF_InitTypes();
        // Zero bytes are enough here, because the tests only compare the record's address and
        // never look inside it.
        Net = static_cast<NET_tdst_Network *>(Mem_AllocZeroed(sizeof(NET_tdst_Network)));
        // Two type-11 modifiers around a type-27 one: the chain keeps the file's order.
        std::vector<uint8_t> list = datakit::ModifierListBuilder()
                                        .Add(MDF_C_TypeSurfaceSprites, 0, datakit::SurfaceSpritesPayload({}))
                                        .Add(27, 0, datakit::WindZoneDefaultsPayload())
                                        .Add(MDF_C_TypeSurfaceSprites, 0, datakit::SurfaceSpritesPayload({}))
                                        .Bytes();
        // The cursor is given a pointer into `list` and its byte count, so the vector has to stay
        // alive until MDF_LoadList returns.
        LOA_tdst_Cursor cursor = LOA_Cursor(list.data(), uint32_t(list.size()));
        MDF_LoadList(reinterpret_cast<MDF_tdst_Modifier **>(&Self->pst_Extended->pst_Modifiers), &cursor, 1, Self);
        // A fatal failure in SetUp keeps the test body from running, which matters because Data()
        // dereferences the modifier it finds without a null check.
        ASSERT_FALSE(cursor.b_Failed);
    }
    void TearDown() override {
        // Net was allocated after the base SetUp, so it is released before the base TearDown, in
        // the reverse order.
        Mem_Free(Net);
        CollisionScript::TearDown();
    }
    // Counts type-11 modifiers only, from 0: the type-27 one is passed over, so Data(1) is the
    // third entry of the chain. With this chain n may be 0 or 1. The result refers to the live
    // record, not to a copy.
    MDF_tdst_SurfaceSpritesData &Data(uint32_t n) {
        MDF_tdst_Modifier *m = MDF_FindModifier(Self, MDF_C_TypeSurfaceSprites, 1, n);
        return *static_cast<MDF_tdst_SurfaceSpritesData *>(m->p_Data);
    }
    // Type ID that the node list's constant carries for the reference to Net; the value beside it
    // is the address as a 32-bit word.
    static constexpr int16_t kNetwork = 43;
    NET_tdst_Network *Net = nullptr;
};

TEST_F(SurfaceSpriteBuiltIns, theValueSetterWritesTheFirstModifiersField) {
    using Record = MDF_tdst_SurfaceSpritesData;
    // `layer` counts only for the Layer values; the others pass 0. The amount is a float even
    // where the field is an integer: 37.9 for LayerMaterial must be stored as 37, so the fraction
    // is cut off and not rounded to 38.
    struct Case {
        AI_tdeType11Value value;
        int32_t layer;
        float amount;
        bool (*check)(const Record &);
    } const cases[] = {
        {AI_C_Type11_Height, 0, 0.5f, [](const Record &d) { return d.f_Height == 0.5f; }},
        {AI_C_Type11_LayerMaterial, 2, 37.9f,
         [](const Record &d) { return d.ast_Layers[2].ul_Material == 37u; }},
        {AI_C_Type11_LayerSize, 3, 2.0f, [](const Record &d) { return d.ast_Layers[3].f_Size == 2.0f; }},
        {AI_C_Type11_LayerSizeVariance, 0, 0.25f,
         [](const Record &d) { return d.ast_Layers[0].f_SizeVariance == 0.25f; }},
        {AI_C_Type11_LayerSecond, 1, 3.0f,
         [](const Record &d) { return d.ast_Layers[1].f_Second == 3.0f; }},
        {AI_C_Type11_Size, 0, 0.2f, [](const Record &d) { return d.f_Size == 0.2f; }},
        {AI_C_Type11_SecondScale, 0, 4.0f, [](const Record &d) { return d.f_SecondScale == 4.0f; }},
        {AI_C_Type11_Jitter, 0, 0.6f, [](const Record &d) { return d.f_Jitter == 0.6f; }},
        {AI_C_Type11_OffsetAmount, 0, -1.5f,
         [](const Record &d) { return d.f_OffsetAmount == -1.5f; }},
    };
    for (const Case &k : cases) {
        // Copied by value, since a reference would follow the live record and the comparison below
        // could then never fail.
        MDF_tdst_SurfaceSpritesData before = Data(1);
        AI_EvalFunc_MDFType11ValueSet_C(Self, k.value, k.layer, k.amount);
        EXPECT_TRUE(k.check(Data(0))) << k.value;
        EXPECT_EQ(std::memcmp(&before, &Data(1), sizeof before), 0) << "the second one is left alone";
    }
    // A layer outside 0 to 3, an unknown value, or an object without the modifier change nothing.
    MDF_tdst_SurfaceSpritesData before = Data(0);
    // 4 and -1 lie just past the two ends of the layer range. No case above uses 9.0, so a stray
    // write into the record would show up in the byte comparison.
    AI_EvalFunc_MDFType11ValueSet_C(Self, AI_C_Type11_LayerSize, 4, 9.0f);
    AI_EvalFunc_MDFType11ValueSet_C(Self, AI_C_Type11_LayerSize, -1, 9.0f);
    AI_EvalFunc_MDFType11ValueSet_C(Self, AI_tdeType11Value(9), 0, 9.0f);
    EXPECT_EQ(std::memcmp(&before, &Data(0), sizeof before), 0);
    // These two calls have no expectation of their own; they pass by returning. The new object was
    // never given a modifier list.
    AI_EvalFunc_MDFType11ValueSet_C(ScriptObject(Instance()), AI_C_Type11_Size, 0, 9.0f);
    AI_EvalFunc_MDFType11ValueSet_C(nullptr, AI_C_Type11_Size, 0, 9.0f);
}

TEST_F(SurfaceSpriteBuiltIns, row8482GivesEveryType11ModifierTheNetwork) {
    // The starting count differs from -1, so reading -1 afterwards proves that the setter wrote
    // it.
    Data(0).l_PathCount = Data(1).l_PathCount = 0; // built once already
    On(Self, [&](Builder &l) { l.Constant(kNetwork, int32_t(Ref32::Of(Net).ul_Word)).Call(8482); }, false);
    // Level 0 means that the call consumed its network argument and pushed no result.
    EXPECT_EQ(AI_gi_StackLevel, 0);
    for (uint32_t n : {0u, 1u}) {
        EXPECT_EQ(Data(n).pst_PathNetwork, Net) << n;
        EXPECT_EQ(Data(n).l_PathCount, -1) << "built again at the next draw";
    }
    // Null is a valid network and replaces the stored one, whereas a null object, in the last
    // call, must simply return.
    AI_EvalFunc_MDFType11PathSet_C(Self, nullptr);
    EXPECT_EQ(Data(1).pst_PathNetwork, nullptr);
    AI_EvalFunc_MDFType11PathSet_C(nullptr, Net);
}

} // namespace
