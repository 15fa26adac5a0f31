// Material and colour built-ins run as node lists on objects of the fixture's
// world whose visual holds a multi-material of three single materials of two
// layers each (sub-material i has colour i): what they did is read back from
// the materials and layers themselves.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "ai/builtins/AImaterials.h"
#include "collision_script_fixture.h"
#include "graphics/material.h"
#include "support/material_rig.h"
#include "tests/support/mesh_geometry.h"

namespace {

// The wrap rows are built from this count: kSubMaterials + 1 is 4, and 4 modulo 3 picks
// sub-material 1, while kSubMaterials + 2 picks 2.
constexpr int32_t kSubMaterials = 3;
// All eight bytes differ, so a swapped or mixed channel would show. Both colours go into the node
// lists and the expected values through int32_t casts, because integers there are signed.
constexpr uint32_t kColourA = 0x11223344, kColourB = 0xAABBCCDD;

class MaterialBuiltins : public CollisionScript {
protected:
    // The type table is set up first, then the materials are registered, and the base fixture
    // follows last, so that its world comes up with the material types in place.
    void SetUp() override {
        GFX_InitTypeTable();
        MAT_Register();
        CollisionScript::SetUp();
    }
    // Runs SetUp backwards: the base fixture goes down while the material types are still known,
    // and the table is initialised again afterwards so that this registration does not carry over
    // into later tests.
    void TearDown() override {
        CollisionScript::TearDown();
        GFX_InitTypeTable();
    }
    // Each call gives a new object its own material, so a test may write to it freely.
    // Sub-material i starts with diffuse colour i, which is how a read colour tells which
    // sub-material was reached.
    OBJ_tdst_GameObject *Layered() {
        OBJ_tdst_GameObject *o = ScriptObject(Instance());
        GiveLayeredMaterial(o, kSubMaterials, 2);
        return o;
    }
    // Goes through MAT_ResolveMaterial, the same resolver the built-ins are tested against. A
    // number resolves to one single material, so index 0 is then the right one. The result is
    // dereferenced unchecked by callers, so n must name a material that exists.
    static Material *Sub(OBJ_tdst_GameObject *o, int32_t n) {
        return Material_GetSubMaterialData(MAT_ResolveMaterial(o, n), 0);
    }
};

// One row of the table: a node list to run, the value it should leave on the stack and a check on
// the object afterwards. Readers are judged by the pushed value, writers by the check.
struct MaterialCase {
    const char *name;
    std::function<void(datakit::NodeListBuilder &)> list;
    int16_t row; // what is pushed (0: nothing)
    // A double holds every int32_t exactly, so one field serves both integer and float rows. It is
    // nullopt where the row is 0.
    std::optional<double> pushed;
    std::function<bool(OBJ_tdst_GameObject *)> after;
    // False for the colour built-ins 15100 to 15107, which work on numbers alone and have no
    // object to address.
    bool resets = true; // the built-in addresses the called object
};

// Runs the table one row at a time, each on an object of its own, so a write in one row cannot
// reach the next.
TEST_F(MaterialBuiltins, eachRowReadsAndWritesTheResolvedMaterial) {
    using B = datakit::NodeListBuilder;
    // For rows whose whole result is the pushed value.
    const auto any = [](OBJ_tdst_GameObject *) { return true; };
    const auto layer = [](OBJ_tdst_GameObject *o, int32_t sub, int32_t l) { return TestLayer(o, sub, l); };
    // Worked values: 13 becomes 8 because the alpha is cut down to a multiple of 8. With 0x81 to
    // set and 0x41 to clear, starting from 0, 15011 gives (0 | 0x81) & ~0x41 = 0x80, while 15055
    // gives (0 & ~0x41) | 0x81 = 0x81, so the shared bit 0x01 tells the two orders apart. The
    // factors -1 and 2 for 15105 lie outside 0 to 1 and give the plain end colours.
    const MaterialCase cases[] = {
        {"15100 packs the bytes lowest first", [](B &l) { l.Int(0x12).Int(0x34).Int(0x56).Int(0x78).Call(15100); },
         AI_C_Row_Int, 0x78563412, any, false},
        {"15100 takes each component's low byte",
         [](B &l) { l.Int(0x112).Int(0x234).Int(0x356).Int(0x478).Call(15100); }, AI_C_Row_Int, 0x78563412, any,
         false},
        {"15101", [](B &l) { l.Int(0x78563412).Call(15101); }, AI_C_Row_Int, 0x12, any, false},
        {"15102", [](B &l) { l.Int(0x78563412).Call(15102); }, AI_C_Row_Int, 0x34, any, false},
        {"15103", [](B &l) { l.Int(0x78563412).Call(15103); }, AI_C_Row_Int, 0x56, any, false},
        {"15105 with -1 gives a", [](B &l) { l.Int(int32_t(kColourA)).Int(int32_t(kColourB)).Float(-1.0f).Call(15105); },
         AI_C_Row_Int, int32_t(kColourA), any, false},
        {"15105 with 2 gives b", [](B &l) { l.Int(int32_t(kColourA)).Int(int32_t(kColourB)).Float(2.0f).Call(15105); },
         AI_C_Row_Int, int32_t(kColourB), any, false},
        {"15107", [](B &l) { l.Call(15107); }, AI_C_Row_Int, int32_t(0xFF000000u), any, false},
        {"15001 a sub-material number past the count wraps", [](B &l) { l.Int(kSubMaterials + 1).Call(15001); },
         AI_C_Row_Int, 1, any},
        {"15000 the colour of sub-material 2", [](B &l) { l.Int(0x55).Int(2).Call(15000); }, 0, std::nullopt,
         [](OBJ_tdst_GameObject *o) { return Sub(o, 2)->ul_Diffuse == 0x55u && Sub(o, 1)->ul_Diffuse == 1u; }},
        {"15004 as 15000", [](B &l) { l.Int(0x66).Int(1).Call(15004); }, 0, std::nullopt,
         [](OBJ_tdst_GameObject *o) { return Sub(o, 1)->ul_Diffuse == 0x66u; }},
        {"15005 as 15001", [](B &l) { l.Int(2).Call(15005); }, AI_C_Row_Int, 2, any},
        {"15006 switches a layer off", [](B &l) { l.Int(1).Int(1).Int(0).Call(15006); }, 0, std::nullopt,
         [](OBJ_tdst_GameObject *o) { return TestLayerActive(o, 1, 1) == 0 && TestLayerActive(o, 1, 0) == 1; }},
        // The explicit number picks among a key's sub-materials; a reference by number is one single material.
        {"15013 on a sub-material reference", [](B &l) { l.Int(1).Int(0).Int(2).Int(0).Call(15013); }, 0,
         std::nullopt, [](OBJ_tdst_GameObject *o) { return TestLayerActive(o, 1, 0) == 0 && TestLayerActive(o, 2, 0) == 1; }},
        {"15008 13 stores 8", [](B &l) { l.Int(0).Int(1).Int(13).Call(15008); }, 0, std::nullopt,
         [](OBJ_tdst_GameObject *o) { return TestLayerAlpha(o, 0, 1) == 8; }},
        {"15010 the alpha reference's low byte", [](B &l) { l.Int(0).Int(0).Int(0x1AB).Call(15010); }, 0,
         std::nullopt, [=](OBJ_tdst_GameObject *o) { return layer(o, 0, 0)->ul_Anim == 0xAB000000u; }},
        {"15011 sets then clears, clear wins", [](B &l) { l.Int(1).Int(0x81).Int(0x41).Call(15011); }, 0,
         std::nullopt, [](OBJ_tdst_GameObject *o) { return Sub(o, 1)->ul_Flags == 0x80u; }},
        {"15055 clears first, set wins", [](B &l) { l.Int(0).Int(1).Int(0x81).Int(0x41).Call(15055); }, 0,
         std::nullopt, [=](OBJ_tdst_GameObject *o) { return layer(o, 0, 1)->ul_Flags == 0x81u; }},
        {"15007 past the layer list reads 0", [](B &l) { l.Int(0).Int(2).Call(15007); }, AI_C_Row_Int, 0, any},
        {"15050 a plain layer", [](B &l) { l.Int(0).Int(0).Call(15050); }, AI_C_Row_Int, 0, any},
        {"15054 past the layer list reads 0", [](B &l) { l.Int(0).Int(5).Int(0).Call(15054); }, AI_C_Row_Float, 0.0,
         any},
    };
    for (const MaterialCase &c : cases) {
        SCOPED_TRACE(c.name);
        OBJ_tdst_GameObject *o = Layered();
        layer(o, 0, 1)->uw_Params = 0x07FF; // bits below the alpha, kept by 15008
        On(o, c.list, c.resets);
        // Checked before the object, so that a wrong stack is reported even where the row's check
        // accepts everything.
        ExpectPushed(c.row, c.pushed);
        EXPECT_TRUE(c.after(o));
        // The called object is put back by hand, so that no row hands its target on to the next
        // one.
        AI_gpst_CalledGameObject = AI_gpst_CurrentGameObject;
    }
}

// The alpha sits above the eleven bits of 0x07FF, which leaves five bits of a 16-bit word, or 32
// steps of 8. 13 is stored as step 1 and read as 8; 200 is exactly step 25 and comes back whole.
TEST_F(MaterialBuiltins, theAlphaGoesInStepsOfEightAndKeepsTheOtherParams) {
    OBJ_tdst_GameObject *o = Layered();
    TestLayer(o, 0, 1)->uw_Params = 0x07FF;
    // The setters are called directly and the getters through node lists, so both ways in must
    // agree on the same stored bits.
    AI_EvalFunc_MATLayerBitsSet_C(o, 0, 1, 13);
    EXPECT_EQ(IntOn(o, [](Builder &l) { l.Int(0).Int(1).Call(15007); }), 8);
    EXPECT_EQ(TestLayer(o, 0, 1)->uw_Params & 0x07FF, 0x07FF);
    // IntOn leaves the value it read on the stack, so it is dropped before the next read.
    AI_DropValues(1);
    AI_EvalFunc_MATLayerValueSet_C(o, 0, 1, 200);
    EXPECT_EQ(IntOn(o, [](Builder &l) { l.Int(0).Int(1).Call(15009); }), 200);
}

// Four ways for a reference to lead nowhere. In each the readers must still push a 0 and the
// writers must still take their arguments, or the script's stack would drift.
TEST_F(MaterialBuiltins, aReferenceThatNamesNoMaterialResolvesToNone) {
    OBJ_tdst_GameObject *plain = ScriptObject(Instance());
    OBJ_tdst_GameObject *wrongKind = Layered();
    // A visual whose material slot holds a graphic object that is no material.
    OBJ_tdst_Visual *visual = OBJ_pst_GetVisual(wrongKind);
    // The visual's slot owns one use of its material: the old one is released before the pointer
    // is overwritten, and the new one gets its own use so that a later release balances.
    GRO_Release(visual->pst_Material);
    visual->pst_Material = GraphicObject_CreateByType(GRO_C_TypeBare);
    GRO_AddRef(visual->pst_Material);
    OBJ_tdst_GameObject *empty = ScriptObject(Instance());
    // With no sub-materials there is no count to wrap by: reference 3 would mean 3 modulo 0, so
    // the resolver has to stop before that.
    GiveLayeredMaterial(empty, 0, 0);
    const struct {
        const char *name;
        OBJ_tdst_GameObject *object;
        int32_t reference;
    } cases[] = {
        {"no visual", plain, 0},
        {"a visual holding no material", wrongKind, 0},
        {"a multi-material without sub-materials", empty, 3},
        {"a key not in the archive", Layered(), 0x3D000001},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MAT_ResolveMaterial(c.object, c.reference), nullptr);
        const int32_t reference = c.reference;
        // The 0 here is the reader's answer for no material, not a colour, and it takes one stack
        // place like a real result.
        EXPECT_EQ(IntOn(c.object, [=](Builder &l) { l.Int(reference).Call(15001); }), 0);
        AI_DropValues(1);
        EXPECT_EQ(IntOn(c.object, [=](Builder &l) { l.Int(reference).Int(0).Call(15007); }), 0);
        AI_DropValues(1);
        // The writers have nothing to change here; what matters is that they return and leave no
        // argument behind.
        On(c.object, [=](Builder &l) { l.Int(0x77).Int(reference).Call(15000); });
        On(c.object, [=](Builder &l) { l.Int(reference).Int(0).Int(0).Call(15006); });
        // Both reads were dropped, so level 0 shows that the two writers consumed their arguments
        // and pushed nothing.
        EXPECT_EQ(AI_gi_StackLevel, 0);
    }
    // Number 0 has no special path: even the first sub-material is missing from an empty
    // multi-material.
    EXPECT_EQ(MAT_ResolveMaterial(empty, 0), nullptr);
}

// Kinds 0 and 1 are the U and V scales, 2 and 3 fixed offsets, 4 and 5 scrolling, 6 a fixed
// rotation and 7 a running one. The steps build on each other: the scales set first are used in
// the later offset checks, so their order matters.
TEST_F(MaterialBuiltins, uvKindsSetAndRead) {
    OBJ_tdst_GameObject *o = Layered();
    MaterialLayer *l = TestLayer(o, 0, 0);
    const auto set = [&](int32_t kind, float value) {
        On(o, [=](Builder &b) { b.Int(0).Int(0).Int(kind).Float(value).Call(15053); });
    };
    // Reads and then drops the value, so calls can follow one another without filling the stack.
    const auto get = [&](int32_t kind) {
        On(o, [=](Builder &b) { b.Int(0).Int(0).Int(kind).Call(15054); });
        const float value = StackFloat();
        AI_DropValues(1);
        return value;
    };
    set(0, 2.0f);
    set(1, 0.5f);
    EXPECT_FLOAT_EQ(get(0), 2.0f);
    EXPECT_FLOAT_EQ(get(1), 0.5f);
    // The flags are raised by hand first; otherwise the check that kinds 2 and 3 clear them would
    // pass without proving anything.
    l->ul_Flags |= MAT_C_Layer_UScroll | MAT_C_Layer_VScroll;
    set(2, 0.25f);
    set(3, 0.5f);
    EXPECT_FALSE(l->ul_Flags & (MAT_C_Layer_UScroll | MAT_C_Layer_VScroll)) << "2 and 3 stop the scrolling";
    EXPECT_FLOAT_EQ(get(4), 0.25f) << "the offset itself";
    // Kinds 2 and 4 share one stored number but read it differently: 0.25 through kind 4, and 0.25
    // * 2 = 0.5 through kind 2.
    EXPECT_FLOAT_EQ(get(2), 0.25f * 2.0f) << "the transform's U offset: offset times scale";
    EXPECT_FLOAT_EQ(get(3), 0.5f * 0.5f);
    set(4, 0.75f);
    set(5, -0.5f);
    // Setting a scroll turns its flag back on, undoing what kinds 2 and 3 did.
    EXPECT_EQ(l->ul_Flags & (MAT_C_Layer_UScroll | MAT_C_Layer_VScroll), MAT_C_Layer_UScroll | MAT_C_Layer_VScroll);
    EXPECT_FLOAT_EQ(get(4), 0.75f);
    EXPECT_FLOAT_EQ(get(5), -0.5f);
    l->ul_Anim = MAT_C_Anim_Rotating;
    set(6, 0.25f);
    EXPECT_FALSE(l->ul_Anim & MAT_C_Anim_Rotating) << "a static rotation";
    EXPECT_FLOAT_EQ(get(6), 0.25f);
    set(7, 90.7f);
    EXPECT_TRUE(l->ul_Anim & MAT_C_Anim_Rotating);
    EXPECT_FLOAT_EQ(get(7), 90.0f) << "truncated";
    // Snapshot taken so that an unknown kind can be shown to touch neither word.
    const uint32_t flags = l->ul_Flags, anim = l->ul_Anim;
    set(8, 1.0f);
    EXPECT_EQ(l->ul_Flags, flags);
    EXPECT_EQ(l->ul_Anim, anim);
    EXPECT_FLOAT_EQ(get(8), 0.0f) << "other kinds";
}

// Follows one material through sharing, splitting and copying, with use counts showing who holds
// it.
TEST_F(MaterialBuiltins, aPrivateCopyLeavesTheSharersAndACopyFromShares) {
    OBJ_tdst_GameObject *first = Layered(), *second = ScriptObject(Instance());
    GiveLayeredMaterial(second, 1, 1);
    On(second, [&](Builder &l) { l.Constant(kObject, Word(first)).Call(15056); });
    OBJ_tdst_Visual *a = OBJ_pst_GetVisual(first), *b = OBJ_pst_GetVisual(second);
    ASSERT_EQ(a->pst_Material, b->pst_Material) << "shared";
    // One use for each of the two visuals.
    EXPECT_EQ(static_cast<GraphicObject *>(a->pst_Material)->l_UseCount, 2);
    // The object that asks for a private copy moves to it; the sharer keeps the old material,
    // whose count falls to 1.
    On(first, [](Builder &l) { l.Call(8189); });
    ASSERT_NE(a->pst_Material, b->pst_Material);
    EXPECT_EQ(static_cast<GraphicObject *>(b->pst_Material)->l_UseCount, 1);
    AI_EvalFunc_MATLayerActiveSet_C(first, 1, 0, 0);
    AI_EvalFunc_MATColorSet_C(first, 0x99, 2);
    EXPECT_EQ(TestLayerActive(first, 1, 0), 0);
    EXPECT_EQ(TestLayerActive(second, 1, 0), 1) << "the sharer unchanged";
    EXPECT_EQ(Sub(second, 2)->ul_Diffuse, 2u);

    OBJ_tdst_GameObject *bare = ScriptObject(Instance());
    AI_EvalFunc_MATMakeUnique_C(bare);
    AI_EvalFunc_MATCopyFrom_C(bare, first);
    AI_EvalFunc_MATCopyFrom_C(first, bare);
    EXPECT_EQ(OBJ_pst_GetVisual(bare), nullptr) << "nothing without a visual";
    // Copying from an object without a visual neither took nor gave up a use of first's material.
    EXPECT_EQ(static_cast<GraphicObject *>(a->pst_Material)->l_UseCount, 1);
}

// The number is wrapped by the sub-material count before it is stored: 5 modulo 3 is 2. In C++ -1
// % 3 is -1, which is no index, so negatives are turned away rather than wrapped.
TEST_F(MaterialBuiltins, theGeometrysFirstElementTakesASubMaterialModuloTheCount) {
    OBJ_tdst_GameObject *o = Layered();
    MeshGeometry mesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{{0, 1, 2}}}, {0});
    mesh.DrawOn(o);
    On(o, [](Builder &l) { l.Int(kSubMaterials + 2).Call(15052); });
    EXPECT_EQ(mesh.get()->dst_Element[0].l_MaterialId, 2);
    On(o, [](Builder &l) { l.Int(-1).Call(15052); });
    EXPECT_EQ(mesh.get()->dst_Element[0].l_MaterialId, 2) << "a negative number changes nothing";
}

} // namespace
