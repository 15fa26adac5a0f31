// The element effect (type 24): slot access and its refusals, the flash
// timer on a test clock, the animators' placement and fading, and the
// geometry of bars, icons, radial gauges and images as the recording driver
// receives it.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "base/memory/allocator.h"
#include "base/memory/packedallocator.h"
#include "base/memory/poolallocator.h"
#include "graphics/effects/effect.h"
#include "graphics/effects/effect_element.h"
#include "graphics/geometry.h"
#include "graphics/material.h"
#include "tests/graphics/effects/effect_fixture.h"

namespace {

// The tick source is a plain function pointer without a context argument, so the clock has to live
// outside the fixture. It moves only when Tick adds to it or a test sets it.
uint64_t g_ticks = 0;
uint64_t TestTicks() { return g_ticks; }

// Fixture with one element effect under key 5, whose slots the tests fill through the
// Effect_Attach functions. Two times are in play: the frame delta, which sets the size of a flash
// step, and the tick clock, which decides whether the flash rises or falls. Tick moves both, Frame
// only the delta.
struct Elements : EffectTypes {
    ElementEffect *data = nullptr;

    Elements() {
        // Screen units map to pixels at 100 a unit about the centre (50, 40).
        DisplayCamera &camera = display->st_Camera;
        camera.f_ProjX = camera.f_ProjY = 100.0f;
        camera.f_CenterX = 50.0f;
        camera.f_CenterY = 40.0f;
        g_ticks = 0;
        EffectAnimator_SetTickSource(TestTicks, 1000);
        data = Create<ElementEffect>(24, 5);
        // Parameter 24001 is the alpha of the whole effect; it multiplies what the slots draw, so
        // 1.0 leaves their colours unchanged.
        Effect_SetFloatParam(keyed, 5, 24001, 1.0f);
    }
    // The tick source is global and would outlast the fixture, so it is taken back here.
    ~Elements() override { EffectAnimator_SetTickSource(nullptr, 0); }

    // The slot owns its object and attaching to it again deletes that object, so tests fetch the
    // pointer anew instead of keeping it across an attach.
    EffectAnimator *SlotObject(int slot) { return data->apst_Slots[slot]; }
    // One frame of `seconds` on both the frame delta and the test clock.
    std::vector<ScratchTable> Tick(float seconds) {
        // The clock runs at 1000 ticks a second, as registered in the constructor. Adding 0.5
        // rounds to the nearest tick; plain truncation would lose one whenever the float product
        // falls just under a whole number.
        g_ticks += uint64_t(seconds * 1000.0f + 0.5f);
        return Frame(seconds);
    }
    // Sums the counts of both allocators, so a block is seen whichever of the two served it. Tests
    // compare the sum before and after a call: equal sums mean that what was allocated was also
    // freed.
    static uint32_t LiveBlocks() {
        auto *pool = static_cast<PoolAllocator *>(Mem_GetAllocator(0));
        auto *packed = static_cast<PackedAllocator *>(Mem_GetAllocator(1));
        return pool->GetTotals().allocs + packed->GetStatistics().allocs;
    }
};

TEST_F(Elements, shouldReachSlotsOnlyOfElementEffectsWithinTheirRange) {
    Effect_AttachElementD(keyed, 5, 3, 1, 0, 0, 1, 0.1f, 0, 1);
    ASSERT_NE(SlotObject(3), nullptr);
    Effect_SetAnimatorValue(keyed, 5, 3, 0.5f);
    Effect_SetAnimatorValue2(keyed, 5, 3, 0.25f);
    // The slot was attached with flags 1; clearing 0x1 and setting 0x30 leaves exactly 0x30.
    Effect_SetAnimatorFlags(keyed, 5, 3, 0x30, 0x1);
    EXPECT_EQ(Effect_GetAnimatorFlags(keyed, 5, 3), 0x30u) << "set OR (flags AND NOT clear)";
    EXPECT_EQ(Effect_GetAnimatorValue(keyed, 5, 3), 0.5f);
    EXPECT_EQ(Effect_GetAnimatorValue2(keyed, 5, 3), 0.25f);
    EXPECT_EQ(Effect_AnimatorCall0(keyed, 5, 3), 1.0f) << "a bar's level starts at 1";
    Effect_AnimatorCall1(keyed, 5, 3, 0.7f);
    EXPECT_FLOAT_EQ(static_cast<EffectElement *>(SlotObject(3))->f_Level, 0.7f);

    // A type-25 effect's data read as slots would be garbage: refused.
    ASSERT_EQ(Effect_CreateWithKey(keyed, 25, 6, nullptr), 6);
    const uint32_t before = LiveBlocks();
    // The attach call builds its object before it learns that effect 6 has the wrong type, so the
    // refusal has to free that object again.
    Effect_AttachElementD(keyed, 6, 0, 1, 0, 0, 1, 1, 0, 0);
    EXPECT_EQ(LiveBlocks(), before) << "the new object was freed";
    struct Case {
        const char *name;
        uint32_t key;
        int slot;
    };
    // Valid slots run from 0 to 63. For each of these targets the setters must do nothing and the
    // getters return 0, even where the effect exists but the slot is empty.
    for (const Case &c : {Case{"another type", 6, 0}, Case{"slot 64", 5, 64}, Case{"slot -1", 5, -1},
                          Case{"absent key", 9, 3}, Case{"empty slot", 5, 4}}) {
        Effect_SetAnimatorValue(keyed, c.key, c.slot, 2.0f);
        Effect_SetAnimatorParams(keyed, c.key, c.slot, 1, 2, 3);
        Effect_AnimatorCall6(keyed, c.key, c.slot, 1, 1, 1, 1, 1, 1);
        EXPECT_EQ(Effect_GetAnimatorFlags(keyed, c.key, c.slot), 0u) << c.name;
        EXPECT_EQ(Effect_GetAnimatorValue(keyed, c.key, c.slot), 0.0f) << c.name;
        EXPECT_EQ(Effect_AnimatorCall0(keyed, c.key, c.slot), 0.0f) << c.name;
    }
    // Slot 3 still holds 0.5, so none of the refused writes of 2.0 landed in a neighbouring slot
    // or in the wrong effect.
    EXPECT_EQ(SlotObject(3)->f_Value, 0.5f);
    const uint32_t live = LiveBlocks();
    Effect_AttachElementG(keyed, 5, 64, 1, 0, 0, 1, 1, 0, 0);
    Effect_AttachAnimatorA(keyed, 9, 0, nullptr, 1);
    EXPECT_EQ(LiveBlocks(), live);
    // Replacing frees one object and allocates one, so the live count stays the same although the
    // slot changes from a bar to an icon.
    Effect_AttachElementE(keyed, 5, 3, 1, 0, 0, 1, 1, 0, 0);
    EXPECT_NE(dynamic_cast<IconElement *>(SlotObject(3)), nullptr) << "the slot's bar was deleted and replaced";
    EXPECT_EQ(LiveBlocks(), live);
}

// The colour is clamped to 0-255, while material numbers are cut to their low byte: 0x107 becomes
// 7 and 0x2FF becomes 255. In the other tests 255 stands for having no material, so such a number
// switches that overlay off.
TEST_F(Elements, shouldClampTheFlashColourAndKeepTheLowBitsOfTheMaterials) {
    Effect_AttachElementG(keyed, 5, 0, 1, 0, 0, 1, 1, 0, 0);
    struct Case {
        int colour;
        uint8_t stored;
    };
    for (const Case &c : {Case{300, 255}, Case{-5, 0}, Case{128, 128}}) {
        Effect_SetAnimatorParams(keyed, 5, 0, 0x107, c.colour, 0x2FF);
        EXPECT_EQ(SlotObject(0)->uc_FlashColor, c.stored) << c.colour;
        EXPECT_EQ(SlotObject(0)->uc_HighlightMaterial, 7);
        EXPECT_EQ(SlotObject(0)->uc_FlashMaterial, 255);
    }
}

TEST_F(Elements, shouldRiseForHalfASecondOfClockTimeThenFallAtTheSameRate) {
    Effect_AttachElementG(keyed, 5, 0, 0, 0, 0, 1, 1, 0, 0); // not drawn: the flash runs anyway
    Effect_SetAnimatorFlags(keyed, 5, 0, EffectAnimator_C_Highlight, 0);
    Tick(0.1f);
    EXPECT_EQ(Effect_GetAnimatorFlags(keyed, 5, 0) & EffectAnimator_C_Highlight, 0u)
        << "set without a restart: gone after the next render";
    // Without the restart the flash counts as over, and the next render drops the highlight flag.
    // Restarting first gives the flags set below a running flash to belong to.
    Effect_RestartAnimator(keyed, 5, 0);
    Effect_SetAnimatorFlags(keyed, 5, 0, EffectAnimator_C_Highlight | EffectAnimator_C_Glint, 0);
    std::vector<int> levels;
    for (int i = 0; i < 12; ++i) {
        Tick(0.1f);
        levels.push_back(SlotObject(0)->uc_FlashLevel);
    }
    // inc = 0.1 x 510 + 0.5 = 51: up while under 0.5 s of clock, then down
    // from the frame that reaches it.
    EXPECT_EQ(levels, (std::vector<int>{51, 102, 153, 204, 153, 102, 51, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Effect_GetAnimatorFlags(keyed, 5, 0) & (EffectAnimator_C_Highlight | EffectAnimator_C_Glint), 0u)
        << "cleared once the flash is over";
}

// The fill edge follows the value in two stretches. Up to CapValue the inner edge goes in
// proportion from 0 to 0.8125, so half of it gives 0.40625; beyond it each 0.1 of value adds 0.3.
// The outer edge stays 0.03 further on, with alpha 0, which softens the border.
TEST_F(Elements, shouldPutABarsFillEdgeAtTheLeftCapAndMoveItAtScaleTimesWidth) {
    Effect_AttachElementD(keyed, 5, 0, 1, 0, 0, 1, 0.1f, 2, 3);
    auto *bar = static_cast<BarGaugeA *>(SlotObject(0));
    const float a = bar->CapValue();
    EXPECT_NEAR(a, 0.37875f, 1e-6f);
    struct Case {
        float value, inner, edge;
    };
    const Case cases[] = {
        {a, 0.8125f, 0.8425f},                  // the end of the left cap
        {a + 0.1f, 0.8125f + 0.3f, 0.8425f + 0.3f}, // 3 x 1 per unit beyond it
        {a / 2, 0.40625f, 0.43625f},           // within the cap, in proportion
    };
    for (const Case &c : cases) {
        Effect_SetAnimatorValue(keyed, 5, 0, c.value);
        const std::vector<ScratchTable> drawn = Frame(0.01f);
        ASSERT_EQ(drawn.size(), 2u) << "body and fill";
        const ScratchTable &body = drawn[0];
        ASSERT_EQ(body.points.size(), 12u);
        EXPECT_NEAR(body.points[6].x, c.inner, 1e-4f) << c.value;
        EXPECT_NEAR(body.points[7].x, c.inner, 1e-4f) << c.value;
        EXPECT_NEAR(body.points[4].x, c.edge, 1e-4f) << c.value;
        EXPECT_NEAR(body.points[7].y, 0.1f, 1e-6f);
        EXPECT_EQ(body.points[0].z, 1.0f);
        EXPECT_EQ(body.materialIndex, 2);
        EXPECT_EQ(body.triangles.size(), 6u);
        EXPECT_EQ(body.colours[0], 0xFF808080u);
        EXPECT_EQ(body.colours[4], 0x00808080u);
        const ScratchTable &fill = drawn[1];
        EXPECT_EQ(fill.materialIndex, 3);
        // The fill needs its extra two triangles only when the value is strictly beyond the cap;
        // exactly at the cap there is no stretch to cover.
        EXPECT_EQ(fill.triangles.size(), c.value > a ? 6u : 4u);
    }
}

// The glint's share grows linearly between the two limits: (0.375 - 0.35) / 0.05 = 0.5. The share
// scales both the size of the glint and its colour.
TEST_F(Elements, shouldHideTheGlintUpToPointThreeFiveAndShowItFullFromPointFour) {
    Effect_AttachElementD(keyed, 5, 0, 1, 0, 0, 1, 0.1f, 2, 3);
    Effect_SetAnimatorParams(keyed, 5, 0, 255, 255, 4);
    struct Case {
        float value;
        float share;
    };
    for (const Case &c : {Case{0.35f, 0.0f}, Case{0.375f, 0.5f}, Case{0.4f, 1.0f}, Case{0.9f, 1.0f}}) {
        // Each case needs a flash of its own at the same level, so the flash is restarted and the
        // level left by the previous case is cleared. Frame is used instead of Tick to keep the
        // clock at 0, in the rising half; 0.25 x 510 + 0.5 then gives level 128.
        Effect_RestartAnimator(keyed, 5, 0);
        Effect_SetAnimatorFlags(keyed, 5, 0, EffectAnimator_C_Glint, 0);
        SlotObject(0)->uc_FlashLevel = 0;
        Effect_SetAnimatorValue(keyed, 5, 0, c.value);
        g_ticks = 0;
        const std::vector<ScratchTable> drawn = Frame(0.25f); // level 128: overlay alpha 255 x 128 / 256 = 127
        ASSERT_EQ(drawn.size(), 3u) << "body, fill (one element) and flash (two)";
        const ScratchTable &body = drawn[0];
        ASSERT_EQ(body.points.size(), 16u);
        // The glint is centred and reaches k x 0.1 x 0.4 to each side, 0.1 being the bar's height.
        // At full share k is about 0.502, so it is about 0.040 wide.
        const float k = 128.0f / 255.0f * c.share;
        EXPECT_NEAR(body.points[14].x - body.points[12].x, 2 * k * 0.1f * 0.4f, 1e-4f) << c.value;
        EXPECT_NEAR(body.points[13].y - body.points[12].y, 2 * k * 0.1f * 0.453125f, 1e-4f) << c.value;
        const ScratchTable &flash = drawn[2];
        EXPECT_EQ(flash.materialIndex, 4);
        EXPECT_EQ(flash.colours[0], 0x7F3F3F3Fu) << "grey of the overlay";
        EXPECT_EQ(flash.colours[4], 0u);
        if (c.value > 0.35f) {
            // The multiplication copies one byte into all four channels. For a share of 0.5, t is
            // 63, giving 0x3F3F3F3F, so alpha and colour fade together.
            const uint32_t t = uint32_t(127 * c.share);
            EXPECT_EQ(flash.colours[12], t * 0x01010101u) << c.value;
        }
    }
}

// The level is rounded to the nearest state, 2.8 to 3, and the state is added to the body material
// 10. States outside the range fall back to 0 instead of being clamped, so 20 does not become 15.
TEST_F(Elements, shouldShowAnIconsStateOnItsUpperHalf) {
    Effect_AttachElementE(keyed, 5, 0, 1, 0, 0, 0.5f, 0.5f, 10, 255);
    Effect_AnimatorCall1(keyed, 5, 0, 2.8f);
    EXPECT_EQ(static_cast<IconElement *>(SlotObject(0))->State(), 3);
    std::vector<ScratchTable> drawn = Frame(0.01f);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].materialIndex, 13) << "body + 3";
    EXPECT_EQ(drawn[0].triangles, (std::vector<ScratchTriangle>{{{2, 1, 3}, {2, 1, 3}}, {{1, 3, 0}, {1, 3, 0}}}));
    EXPECT_TRUE(Near(drawn[0].points[4], {0.5f, 0.5f, 1}));

    Effect_AnimatorCall1(keyed, 5, 0, 0.0f);
    drawn = Frame(0.01f);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].materialIndex, 10);
    EXPECT_EQ(drawn[0].triangles.size(), 4u) << "state 0: the lower half mirrored";
    // The lower half has its own vertex 4 but takes texture index 2, which belongs to the upper
    // half; this is what mirrors the picture.
    EXPECT_EQ(drawn[0].triangles[2], (ScratchTriangle{{3, 0, 4}, {3, 0, 2}}));
    EXPECT_EQ(static_cast<IconElement *>(SlotObject(0))->State(), 0);
    Effect_AnimatorCall1(keyed, 5, 0, 20.0f);
    EXPECT_EQ(static_cast<IconElement *>(SlotObject(0))->State(), 0) << "outside 0-15";
}

// B(f) is the point on the gauge's border after the fraction f of a full turn from the top middle.
// The filled part is a fan around vertex 0, widened by 0.025 of a turn at both ends, where alpha
// drops to 0.
TEST_F(Elements, shouldFillARadialGaugeClockwiseFromTheTopMiddle) {
    Effect_AttachElementF(keyed, 5, 0, 1, 0, 0, 1, 1, 6, 255);
    Effect_SetAnimatorValue(keyed, 5, 0, 0.5f);
    std::vector<ScratchTable> drawn = Frame(0.01f);
    ASSERT_EQ(drawn.size(), 1u);
    const ScratchTable &half = drawn[0];
    // The centre, B(-0.025), the top middle, the corner, the right middle, the
    // corner, then B(0.5) (the bottom middle) and B(0.525).
    ASSERT_EQ(half.points.size(), 8u);
    const MATH_tdst_Vector fixed[6] = {{0, 0, 1}, {0, -0.5f, 1}, {0.5f, -0.5f, 1}, {0.5f, 0, 1}, {0.5f, 0.5f, 1},
                                       {0, 0.5f, 1}};
    const int at[6] = {0, 2, 3, 4, 5, 6};
    for (int i = 0; i < 6; ++i) EXPECT_TRUE(Near(half.points[at[i]], fixed[i])) << at[i];
    // 0.025 of a turn is 9 degrees, and tan 9 degrees is about 0.158, so on the bottom edge the
    // point lies about 0.079 to the left of the middle.
    EXPECT_NEAR(half.points[7].x, -0.5f * std::tan(0.025f * 6.2831853f), 1e-4f) << "just past the bottom middle";
    EXPECT_EQ(half.triangles.size(), 6u);
    EXPECT_EQ(half.triangles[0], (ScratchTriangle{{1, 0, 2}, {1, 0, 1}}));
    EXPECT_EQ(half.triangles[2], (ScratchTriangle{{3, 0, 4}, {2, 0, 3}}));
    EXPECT_EQ(half.triangles[5], (ScratchTriangle{{6, 0, 7}, {4, 0, 5}}));
    EXPECT_EQ(half.colours[1] >> 24, 0u) << "soft edges";
    EXPECT_EQ(half.colours[7] >> 24, 0u);
    EXPECT_EQ(half.colours[2], 0xFF808080u);

    // 0.975 plus the margin of 0.025 makes a full turn, so both soft ends would meet. The fan is
    // closed instead: its first triangle starts at the last vertex, 9, and not at vertex 1, and
    // eight border points give eight triangles.
    Effect_SetAnimatorValue(keyed, 5, 0, 0.975f);
    drawn = Frame(0.01f);
    ASSERT_EQ(drawn.size(), 1u);
    ASSERT_EQ(drawn[0].points.size(), 10u) << "vertices 0 to 9";
    ASSERT_EQ(drawn[0].triangles.size(), 8u);
    EXPECT_EQ(drawn[0].triangles[0].v[0], 9);
    EXPECT_EQ(drawn[0].triangles[0].v[2], 2);
    EXPECT_EQ(drawn[0].triangles[7], (ScratchTriangle{{8, 0, 9}, {3, 0, 2}})) << "the left middle to the top-left corner";
    EXPECT_EQ(drawn[0].colours[1], 0xFF808080u) << "closed: no soft edge";

    Effect_SetAnimatorValue(keyed, 5, 0, 0.0f);
    EXPECT_TRUE(Frame(0.01f).empty()) << "nothing at 0";
}

TEST_F(Elements, shouldDrawAnImageOfItsWindowWithItsValueOverlay) {
    // The effect's offset of (0.25, 0.5) is added to the element's own (0.25, 0), which puts the
    // first corner at (0.5, 0.5). The opposite corner adds the size, 0.5 by 0.25.
    Effect_AttachElementG(keyed, 5, 0, 1, 0.25f, 0, 0.5f, 0.25f, 1, 2);
    Effect_AnimatorCall4(keyed, 5, 0, 0.1f, 0.2f, 0.3f, 0.4f);
    Effect_SetAnimatorValue(keyed, 5, 0, 0.5f);
    const MATH_tdst_Vector offset{0.25f, 0.5f, 0};
    Effect_SetVectorParam(keyed, 5, 24200, &offset);
    Effect_SetFloatParam(keyed, 5, 24001, 0.5f);
    std::vector<ScratchTable> drawn = Frame(0.01f);
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_TRUE(Near(drawn[0].points[0], {0.5f, 0.5f, 1}));
    EXPECT_TRUE(Near(drawn[0].points[2], {1.0f, 0.75f, 1}));
    EXPECT_EQ(drawn[0].uvs[0].fU, 0.1f);
    EXPECT_EQ(drawn[0].uvs[0].fV, 0.4f);
    EXPECT_EQ(drawn[0].colours[0], 0x7F808080u) << "alpha 0.5";
    EXPECT_EQ(drawn[1].materialIndex, 2);
    // Overlay (127, 255): 127 x 127 / 256 = 63.
    EXPECT_EQ(drawn[1].colours[0], 0x3F808080u);
    EXPECT_EQ(drawn[0].renderFlags & 0x1004920u, 0x800u);

    // Turning leaves the vertices in place and shifts their texture indices by one, so vertex 0
    // shows what corner 1 showed before.
    Effect_SetAnimatorFlags(keyed, 5, 0, EffectAnimator_C_Rotate, 0);
    drawn = Frame(0.01f);
    EXPECT_EQ(drawn[0].triangles[0], (ScratchTriangle{{0, 1, 2}, {1, 2, 3}}));
}

// Adds a real object with a two-layer material, as animators move and fade an existing object
// instead of building scratch geometry. The effect is placed at (1, 2, 0.5) with alpha 0.5, which
// enters the expected numbers of the tests below.
struct Animators : Elements {
    Material *material = nullptr;
    MaterialLayer layers[2]{};
    OBJ_tdst_GameObject *object = nullptr;
    static MATH_tdst_Vector drawnAt;

    // Replaces the base fixture's render callback but passes scratch draws on to it. The position
    // has to be taken during the draw, because the animator restores the object's matrix
    // afterwards. The member is static since a plain function pointer carries no fixture.
    static void RecordPlace(OBJ_tdst_GameObject *drawn) {
        if (drawn == Effect_gpst_ScratchObject) return RecordScratch(drawn);
        drawnAt = drawn->pst_Matrices->T;
    }

    Animators() {
        object = KitFixture::Make("statue", GRO_C_TypeGeometry, 3.0f);
        material = Material_Create(GRO_C_TypeMaterial);
        material->pst_FirstLayer = &layers[0];
        layers[0].pst_Next = &layers[1];
        // The last layer starts out scrolling by itself, so the scroll test can check that the
        // animator turns this off.
        layers[1].ul_Flags = MAT_C_Layer_UScroll;
        KitObjects()[object]->visual.pst_Material = material;
        GFX_gast_TypeTable[GRO_C_TypeGeometry].pfn_Render = RecordPlace;
        // A position no test expects from a draw; finding it unchanged means the object was not
        // drawn.
        drawnAt = {-1, -1, -1};
        const MATH_tdst_Vector at{1, 2, 0.5f};
        Effect_SetVectorParam(keyed, 5, 24200, &at);
        Effect_SetFloatParam(keyed, 5, 24001, 0.5f);
    }
    ~Animators() override {
        // The layers are members of the fixture and not heap blocks, so they are unlinked and only
        // the material itself is freed.
        material->pst_FirstLayer = nullptr;
        Mem_Free(material);
    }
    // Layer alpha sits in the bits from 11 upwards and runs from 0 to 31, so the expected values
    // are factors times 31, rounded down.
    static int Alpha(const MaterialLayer &layer) { return layer.uw_Params >> 11; }
};
MATH_tdst_Vector Animators::drawnAt;

TEST_F(Animators, shouldFadeTheLastLayerByTheAnimatorsFactor) {
    Effect_AttachAnimatorB(keyed, 5, 0, object, 1);
    Effect_SetAnimatorValue(keyed, 5, 0, 0.5f);
    Frame(0.01f);
    EXPECT_EQ(Alpha(layers[0]), 15) << "0.5 x 31";
    EXPECT_EQ(Alpha(layers[1]), 7) << "0.5 x 0.5 x 31";
    EXPECT_TRUE(Near(drawnAt, {1, 2, 3.5f})) << "x and z added, y set";
    EXPECT_TRUE(Near(object->pst_Matrices->T, {0, 0, 3})) << "the matrix is given back";
    Effect_SetAnimatorFlags(keyed, 5, 0, EffectAnimator_C_AllLayers, 0);
    Frame(0.01f);
    EXPECT_EQ(Alpha(layers[0]), 7) << "every layer with flag 0x100";
}

TEST_F(Animators, shouldScrollTheLastLayerToTheValuesShareOfItsRange) {
    Effect_AttachAnimatorC(keyed, 5, 0, object, 1, 0.0f, 0.5f);
    Effect_SetAnimatorValue(keyed, 5, 0, 0.5f);
    Frame(0.01f);
    uint32_t expected = 0;
    // Half of the range 0 to 0.5 is 0.25. The expected word comes from the same helper that
    // encodes offsets, so the test does not depend on the encoding.
    MaterialLayer_SetOffset(&expected, 0.25f);
    EXPECT_EQ(layers[1].ul_UWord, expected);
    EXPECT_EQ(layers[1].ul_Flags & MAT_C_Layer_UScroll, 0u);
    // Here the value only moves the texture; the alpha comes from the effect alone, 0.5 x 31 cut
    // to 15.
    EXPECT_EQ(Alpha(layers[1]), 15);
}

TEST_F(Animators, shouldPlaceOnTheScreenAddingXAndZAndSettingY) {
    Effect_AttachAnimatorA(keyed, 5, 0, object, 1 | 0x2000);
    Effect_SetActiveBit(keyed, 5, 8, 1);
    Effect_SetAnimatorValue2(keyed, 5, 0, 0.5f);
    Frame(0.01f);
    // Screen point (1 x 100 + 50 + 0.5 x 100, 2 x 100 + 40, 0.5 x 2) back at depth 1
    // (perspective camera: x = (200 - 50) x 1 / 100).
    const MATH_tdst_Vector world{1.5f, 2.0f, 1.0f};
    EXPECT_TRUE(Near(drawnAt, {world.x, world.y, 3.0f + world.z}));
    // With this flag the second value turns the object and no longer moves it 50 pixels, so x
    // returns from 1.5 to 1.0 while y and depth stay the same.
    Effect_SetAnimatorFlags(keyed, 5, 0, EffectAnimator_C_Rotate, 0);
    Frame(0.01f);
    EXPECT_TRUE(Near(drawnAt, {1.0f, 2.0f, 4.0f})) << "a turn instead of the shift";
    KitObjects()[object]->visual.pst_Material = nullptr;
    drawnAt = {-1, -1, -1};
    Frame(0.01f);
    EXPECT_TRUE(Near(drawnAt, {-1, -1, -1})) << "no material: not drawn";
}

// Fading has to go through the geometry's elements to find which sub-materials are in use.
// Sub-material 1 belongs to no element and must stay untouched, as its still zeroed parameters
// show.
TEST_F(Animators, shouldFadeTheSingleSubMaterialsTheGeometrysElementsUse) {
    // Elements of sub-materials 0 and 5 (5 modulo 3 = 2) of a three-entry multi-material.
    Geometry *geometry = Geometry_Create(3, 1, 2, 0);
    geometry->dst_Element[0].l_MaterialId = 0;
    geometry->dst_Element[1].l_MaterialId = 5;
    Material *first = Material_Create(GRO_C_TypeMaterial), *unused = Material_Create(GRO_C_TypeMaterial);
    MaterialLayer firstLayer{}, unusedLayer{};
    first->pst_FirstLayer = &firstLayer;
    unused->pst_FirstLayer = &unusedLayer;
    MultiMaterial *multi = MultiMaterial_Create(GRO_C_TypeMultiMaterial);
    MultiMaterial_SetCount(multi, 3);
    multi->dpst_SubMaterials[0] = &first->st_Header;
    multi->dpst_SubMaterials[1] = &unused->st_Header;
    multi->dpst_SubMaterials[2] = &material->st_Header;
    KitObject &kit = *KitObjects()[object];
    kit.visual.pst_GraphicObject = geometry;
    kit.visual.pst_Material = multi;
    Effect_AttachAnimatorB(keyed, 5, 0, object, 1);
    Effect_SetAnimatorValue(keyed, 5, 0, 1.0f);
    Frame(0.01f);
    EXPECT_EQ(Alpha(firstLayer), 15) << "sub-material 0";
    EXPECT_EQ(Alpha(layers[1]), 15) << "sub-material 2 through index 5";
    EXPECT_EQ(unusedLayer.uw_Params, 0) << "no element uses sub-material 1";
    EXPECT_TRUE(Near(drawnAt, {1, 2, 3.5f}));
    // The fixture's own visual is put back before the local geometry and materials are freed, so
    // the object does not keep pointers to them.
    kit.visual.pst_GraphicObject = &kit.graphic;
    kit.visual.pst_Material = material;
    // The links are cut before anything is freed: sub-material 2 belongs to the fixture, whose
    // destructor frees it, and the two local layers live on the stack.
    for (int i = 0; i < 3; ++i) multi->dpst_SubMaterials[i] = nullptr;
    first->pst_FirstLayer = unused->pst_FirstLayer = nullptr;
    Mem_Free(first);
    Mem_Free(unused);
    MultiMaterial_SetCount(multi, 0);
    Mem_Free(multi);
    Geometry_Free(geometry);
    Mem_Free(geometry);
}

TEST_F(Elements, shouldDrawAnIconsOverlaysInTheirOwnSubMaterials) {
    Effect_AttachElementE(keyed, 5, 0, 1, 0, 0, 0.5f, 0.5f, 10, 12);
    Effect_SetAnimatorParams(keyed, 5, 0, 20, 255, 30);
    Effect_SetAnimatorValue(keyed, 5, 0, 0.5f);
    Effect_RestartAnimator(keyed, 5, 0);
    // With the highlight flag off, the running flash is drawn at the icon's side, which adds three
    // vertices to the usual six. The fill's alpha of 126 comes from the value 0.5, stored as 127.
    std::vector<ScratchTable> drawn = Tick(0.25f); // flash level 128, no highlight: the side flash
    ASSERT_EQ(drawn.size(), 3u) << "body, fill (state 0) and flash";
    EXPECT_EQ(drawn[0].points.size(), 9u) << "extended to the side";
    EXPECT_TRUE(Near(drawn[0].points[7], {1.0f, 0.25f, 1}));
    EXPECT_EQ(drawn[1].materialIndex, 12);
    EXPECT_EQ(drawn[1].colours[0], 0x7E808080u) << "grey with the value's alpha: 255 x 127 / 256";
    EXPECT_EQ(drawn[2].materialIndex, 30);
    EXPECT_EQ(drawn[2].triangles.size(), 4u);
    EXPECT_EQ(drawn[2].triangles[0], (ScratchTriangle{{6, 1, 7}, {2, 1, 3}}));
    EXPECT_EQ(drawn[2].colours[0], 0x7F3F3F3Fu);

    // With the highlight on: six vertices, the highlight instead of the side flash.
    Effect_SetAnimatorFlags(keyed, 5, 0, EffectAnimator_C_Highlight, 0);
    // The clock is now at 0.3 s, still within the rising half, so the highlight flag survives the
    // render. The highlight is drawn between body and fill, and the side vertices are gone.
    drawn = Tick(0.05f);
    ASSERT_EQ(drawn.size(), 3u) << "body, highlight and fill";
    EXPECT_EQ(drawn[0].points.size(), 6u);
    EXPECT_EQ(drawn[1].materialIndex, 20);

    // A state above 8 without a fill material: the lower half in body + state.
    Effect_AnimatorCall6(keyed, 5, 0, 0, 0, 0.5f, 0.5f, 10, 255);
    Effect_AnimatorCall1(keyed, 5, 0, 9.0f);
    // Three times 255 takes away the highlight and flash materials, leaving the body as the only
    // draw.
    Effect_SetAnimatorParams(keyed, 5, 0, 255, 255, 255);
    drawn = Frame(0.01f);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].materialIndex, 10) << "the upper half keeps the body";
    // The recorder keeps element 0 only, so this table shows just the two upper triangles; the
    // lower half, in material 10 + 9 = 19, is not part of it.
    EXPECT_EQ(drawn[0].triangles.size(), 2u);
}

} // namespace
