// Special effects: keys and lists, the current-effect cache, parameters by
// number, the render pass (ageing, finishing, removal, draw flags, the
// depth-list lock), list destruction, the scratch geometry, and the small
// effect types (screen fade, screen tint, motion streak, object redraw,
// axial glow) drawn through the recording driver and a recording row 1.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/frame_time.h"
#include "graphics/effects.h"
#include "graphics/effects/effect.h"
#include "graphics/effects/effect_small_types.h"
#include "graphics/geometry.h"
#include "tests/graphics/kit_fixture.h"

namespace {

// A copy of what one scratch draw looked like. The points are copied because effects share one
// scratch geometry, and a later effect overwrites them.
struct ScratchDraw {
    std::vector<MATH_tdst_Vector> points;
    // Taken from slot 1, because slot 0 of the colour array holds the vertex count; 0 when the
    // geometry has no colours.
    uint32_t colour;
    uint32_t renderFlags;
    OBJ_tdst_GameObject *displayObject;
};

// Static because the render slot is a plain function pointer and cannot reach the fixture. The
// list outlives a test, so the constructor clears it.
std::vector<ScratchDraw> &ScratchDraws() {
    static std::vector<ScratchDraw> draws;
    return draws;
}

// The three lists are bare head pointers, one for each key range: below 1024 chosen by the caller,
// 1024 to 2047 from the auto counter, 2048 and up from the high counter.
struct Effects : KitFixture {
    SpecialEffect *lists[3] = {};
    SpecialEffect **autoList = &lists[0], **keyed = &lists[1], **high = &lists[2];

    static void RenderScratchOrObject(OBJ_tdst_GameObject *object) {
        // Other objects keep the kit's logging render; the scratch object alone is recorded by
        // value.
        if (object != Effect_gpst_ScratchObject) return KitFixture::Render(object);
        const Geometry *g = Effect_gpst_ScratchGeometry;
        ScratchDraws().push_back({{g->dst_Point, g->dst_Point + g->l_NbPoints},
                                  g->dul_Colors ? g->dul_Colors[1] : 0,
                                  GFX_gpst_CurrentDisplay->ul_RenderFlags,
                                  GFX_gpst_CurrentDisplay->pst_Object});
    }

    Effects() {
        // The recorder goes into the geometry row after this registration, so that it is the one
        // that stays there.
        GEO_Register(); // the scratch geometry is freed through its row
        GFX_gast_TypeTable[GRO_C_TypeGeometry].pfn_Render = RenderScratchOrObject;
        // The key counters are globals. Expected keys such as 1024 hold only if each test starts
        // them afresh.
        Effect_guw_NextAutoKey = Effect_C_FirstAutoKey;
        Effect_guw_NextHighKey = Effect_C_FirstHighKey;
        ScratchDraws().clear();
        TIM_gf_FrameDelta = 0.25f;
    }
    ~Effects() override {
        // Effects go first, then the scratch geometry they draw with, and both before the kit's
        // own teardown, since a base class's destructor runs last.
        for (SpecialEffect **list : {autoList, keyed, high}) Effect_DestroyList(list, 0);
        Effect_FreeScratchGeometry();
        TIM_gf_FrameDelta = 0.0f;
    }
    static std::vector<int> Keys(SpecialEffect *const *list) {
        std::vector<int> keys;
        for (const SpecialEffect *e = *list; e; e = e->pst_Next) keys.push_back(e->uw_Key);
        return keys;
    }
    std::vector<std::string> Rects() const { return driver.Calls("DrawRect"); }
    // An owner object on a row that logs "Render NAME" when drawn.
    OBJ_tdst_GameObject *Owner(const std::string &name) { return Make(name, GRO_C_TypeLOD); }
};

// Eight upper-case digits keep the alpha byte visible even at 0, as in 00102030; the driver's text
// has to match exactly.
std::string FullScreen(uint32_t colour, int blend) {
    char line[64];
    std::snprintf(line, sizeof line, "DrawRect(0, 0, 1, 1, %08X, %d)", colour, blend);
    return line;
}

TEST_F(Effects, shouldOrderKeyedEffectsAndRefuseTakenKeysOutOfRangeKeysAndTypes) {
    EXPECT_EQ(Effect_CreateWithKey(keyed, 25, 5, nullptr), 5);
    EXPECT_EQ(Effect_CreateWithKey(keyed, 25, 9, nullptr), 9);
    EXPECT_EQ(Keys(keyed), (std::vector<int>{9, 5}));
    // A list runs from its highest key to its lowest, so 7 goes between 9 and 5 although it was
    // made last.
    EXPECT_EQ(Effect_CreateWithKey(keyed, 25, 7, nullptr), 7);
    EXPECT_EQ(Keys(keyed), (std::vector<int>{9, 7, 5}));
    struct Case {
        const char *name;
        int result;
    };
    // The refused calls run while the table is being built, so the checks after the loop show that
    // none of them left a stray effect behind. Cut down to the 16-bit key field, 0x10005 would be
    // the taken key 5.
    const Case cases[] = {
        {"key 9 again", Effect_CreateWithKey(keyed, 25, 9, nullptr)},
        {"key 1024", Effect_CreateWithKey(keyed, 25, 1024, nullptr)},
        {"key 0x10005 (5 as 16 bits)", Effect_CreateWithKey(keyed, 25, 0x10005, nullptr)},
        {"type 3", Effect_CreateWithKey(keyed, 3, 1, nullptr)},
        {"type 0", Effect_CreateAutoKey(autoList, 0, nullptr)},
        {"type 27", Effect_CreateAutoKey(autoList, 27, nullptr)},
        {"type 23 by auto key", Effect_CreateAutoKey(autoList, 23, nullptr)},
        {"type 24 by high key", Effect_CreateAutoKeyHigh(high, 24, nullptr)},
        {"type 17 without owner", Effect_CreateAutoKey(autoList, 17, nullptr)},
        {"type 21 without owner", Effect_CreateAutoKey(autoList, 21, nullptr)},
    };
    for (const Case &c : cases) EXPECT_EQ(c.result, -1) << c.name;
    EXPECT_EQ(Keys(keyed), (std::vector<int>{9, 7, 5}));
    EXPECT_EQ(*autoList, nullptr);
    EXPECT_EQ(*high, nullptr);
    ASSERT_NE(Effect_gpst_ScratchGeometry, nullptr) << "creation makes the scratch geometry first";
}

TEST_F(Effects, shouldHandOutCounterKeysWithinTheirOwnRanges) {
    EXPECT_EQ(Effect_CreateAutoKey(autoList, 25, nullptr), 1024);
    EXPECT_EQ(Effect_CreateAutoKey(autoList, 25, nullptr), 1025);
    EXPECT_EQ(Effect_CreateAutoKeyHigh(high, 25, nullptr), 2048);
    EXPECT_EQ(Keys(autoList), (std::vector<int>{1025, 1024})) << "new auto effects go at the head";

    // 1,100 creations (explosions make four effects each): the auto range
    // holds 1,024 keys, so creations past it fail rather than spill into the
    // high range where the key could never be routed back.
    int made = 2, refused = 0;
    // The loop starts at 2 for the two keys already out, so 1,100 requests meet the 1,024 keys
    // from 1024 to 2047 and 76 are refused.
    for (int i = 2; i < 1100; ++i) {
        const int key = Effect_CreateAutoKey(autoList, 25, nullptr);
        if (key < 0) {
            ++refused;
            continue;
        }
        ++made;
        EXPECT_TRUE(key >= 1024 && key < 2048) << key;
    }
    EXPECT_EQ(made, 1024);
    EXPECT_EQ(refused, 1100 - 1024);
    // A freed key is found again by the wrapping counter, skipping those still in use.
    Effect_RemoveByKey(autoList, 1500);
    // The range is full but for 1500, so the counter has to step over the taken keys, wrapping at
    // the end of the range if need be, to reach it.
    EXPECT_EQ(Effect_CreateAutoKey(autoList, 25, nullptr), 1500);
    Effect_RemoveByKey(autoList, 1030);
    EXPECT_EQ(Effect_CreateAutoKey(autoList, 25, nullptr), 1030);

    // The high counter wraps within 2048-65535.
    Effect_guw_NextHighKey = 0xFFFF;
    // The last 16-bit key is still handed out, then the counter wraps. Keys below 2048 belong to
    // the other ranges, so the search resumes at 2048.
    EXPECT_EQ(Effect_CreateAutoKeyHigh(high, 25, nullptr), 0xFFFF);
    EXPECT_EQ(Effect_CreateAutoKeyHigh(high, 25, nullptr), 2049) << "2048 is taken";
    Effect_guw_NextAutoKey = 5;
    Effect_RemoveByKey(autoList, 1024);
    EXPECT_EQ(Effect_CreateAutoKey(autoList, 25, nullptr), 1024) << "a counter below its range starts at its first key";
}

TEST_F(Effects, shouldNeverAnswerTheCachedEffectForAnotherListOrARemovedKey) {
    ASSERT_EQ(Effect_CreateWithKey(keyed, 25, 5, nullptr), 5);
    // Creation leaves the new effect in Effect_gpst_Current, the cache that lookups try. Two lists
    // hold a key 5 from here on, so a match on the key alone could answer with the other list's
    // effect.
    SpecialEffect *five = Effect_gpst_Current;
    ASSERT_NE(five, nullptr);
    SpecialEffect *other[3] = {};
    ASSERT_EQ(Effect_CreateWithKey(&other[1], 11, 5, nullptr), 5);
    Effect_SetIntParam(keyed, 5, 25100, 0x11223344);
    EXPECT_EQ(Effect_GetIntParam(keyed, 5, 25100), 0x11223344);
    EXPECT_EQ(Effect_GetIntParam(&other[1], 5, 25100), 0) << "the other list's key 5 is a type-11 effect";
    // The lookup moved the cache even though the parameter number did not fit the effect's type.
    EXPECT_EQ(Effect_gpst_Current, other[1]);
    Effect_SelectByKey(keyed, 5);
    EXPECT_EQ(Effect_gpst_Current, five);

    Effect_RemoveByKey(keyed, 5);
    // Removal has to clear the cache as well; otherwise the calls below would follow a pointer to
    // a destroyed effect.
    EXPECT_EQ(Effect_gpst_Current, nullptr);
    EXPECT_EQ(Effect_SetActiveBit(keyed, 5, 0, 1), nullptr);
    EXPECT_EQ(Effect_GetIntParam(keyed, 5, 25100), 0);
    EXPECT_EQ(Effect_FindByKey(keyed, 5), nullptr);
    // This list is local to the test, so the fixture's destructor does not empty it.
    Effect_DestroyList(&other[1], 0);
}

// A parameter number is the type times 1000 plus an offset: floats from 0, integers from 100,
// vectors from 200. So 25002 is the third float of type 25, and 8200 the vector of type 8. A
// number that belongs to another type or lies past the fields changes nothing when set, and reads
// as 0, or null for a vector.
TEST_F(Effects, shouldRouteParameterNumbersByTypeAndKind) {
    ASSERT_EQ(Effect_CreateWithKey(keyed, 25, 1, nullptr), 1);
    ASSERT_EQ(Effect_CreateWithKey(keyed, 8, 2, nullptr), 2);
    auto *fade = static_cast<EffectScreenFade *>(Effect_FindByKey(keyed, 1)->p_Data);
    auto *streak = static_cast<EffectMotionStreak *>(Effect_FindByKey(keyed, 2)->p_Data);

    Effect_SetFloatParam(keyed, 1, 1000, 7.0f);
    EXPECT_EQ(fade->f_FadeIn, 0.0f) << "1000 is type 1's";
    Effect_SetFloatParam(keyed, 1, 25000, 1.5f);
    Effect_SetFloatParam(keyed, 1, 25002, 2.5f);
    Effect_SetFloatParam(keyed, 1, 25003, 9.0f); // beyond the three floats
    EXPECT_EQ(fade->f_FadeIn, 1.5f);
    EXPECT_EQ(fade->f_FadeOut, 2.5f);
    // The elapsed time is not a parameter: the write to 25003 must not spill over into it.
    EXPECT_EQ(fade->f_Elapsed, 0.0f);
    EXPECT_EQ(Effect_GetFloatParam(keyed, 1, 25002), 2.5f);
    EXPECT_EQ(Effect_GetFloatParam(keyed, 1, 25003), 0.0f);
    EXPECT_EQ(Effect_GetVectorParam(keyed, 1, 25200), nullptr) << "type 25 has no vector";

    EXPECT_EQ(Effect_GetFloatParam(keyed, 2, 8003), 1.0f) << "life defaults to 1";
    EXPECT_EQ(Effect_GetFloatParam(keyed, 2, 8004), 1.0f);
    EXPECT_EQ(Effect_GetIntParam(keyed, 2, 8100), -1);
    const MATH_tdst_Vector head{1.0f, 2.0f, 3.0f};
    Effect_SetVectorParam(keyed, 2, 8200, &head);
    // The vector overlays floats 8000 to 8002, so its y comes back as 8001.
    EXPECT_EQ(Effect_GetFloatParam(keyed, 2, 8001), 2.0f) << "8200 writes the head position";
    EXPECT_EQ(streak->ul_Color, 0xFFFFFFFFu);
    uint32_t mark;
    // The mark is a bit pattern kept in place of the point's first four bytes, so they are copied
    // out and compared as an integer, not as a float.
    std::memcpy(&mark, &streak->st_LastCameraPoint, 4);
    EXPECT_EQ(mark, EffectMotionStreak_C_NoPoint) << "the no-point mark survives";
    const MATH_tdst_Vector *read = Effect_GetVectorParam(keyed, 2, 8200);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->z, 3.0f);

    EXPECT_EQ(Effect_GetIntParam(keyed, 77, 25100), 0) << "absent key";
    EXPECT_EQ(Effect_QueryZero(1, 2, 3, 4), 0);
}

TEST_F(Effects, shouldSwitchStateBitsBelowSixteenOnly) {
    ASSERT_EQ(Effect_CreateWithKey(keyed, 25, 1, nullptr), 1);
    SpecialEffect *effect = Effect_FindByKey(keyed, 1);
    EXPECT_EQ(effect->uw_State, 0x09);
    // The bit number wraps at 32, so 33 means bit 1, and 0x09 | 0x02 is 0x0B. Bit 20 does not fit
    // the 16-bit state and changes nothing; clearing bit 3 then takes 0x08 away.
    Effect_SetActiveBit(keyed, 1, 33, 1); // bit 1
    EXPECT_EQ(effect->uw_State, 0x0B);
    Effect_SetActiveBit(keyed, 1, 20, 1);
    EXPECT_EQ(effect->uw_State, 0x0B);
    Effect_SetActiveBit(keyed, 1, 3, 0);
    EXPECT_EQ(effect->uw_State, 0x03);
    Effect_SetMaterial(keyed, 1, reinterpret_cast<GraphicObject *>(0x1234));
    EXPECT_EQ(effect->pst_Material, reinterpret_cast<GraphicObject *>(0x1234));
    // 0x1234 is no real object, so it is taken out again before the fixture destroys the effect.
    effect->pst_Material = nullptr;
}

TEST_F(Effects, shouldDrawFadesFromZeroToFullAlphaAndFinishAfterTheFadeOut) {
    ASSERT_EQ(Effect_CreateWithKey(keyed, 25, 1, nullptr), 1);
    Effect_SetIntParam(keyed, 1, 25100, 0x00102030);
    Effect_SetFloatParam(keyed, 1, 25000, 1.0f); // fade-in 1 s, no hold, fade-out 0.5 s
    Effect_SetFloatParam(keyed, 1, 25002, 0.5f);
    // An effect is drawn before its time advances. At 0.25 s a pass, times 0 to 1 s give alpha 0,
    // 0x3F, 0x7F, 0xBF and 0xFF, and 1.25 s, halfway through the fade-out, gives 0x7F. At 1.5 s
    // the fade is over, so nine passes draw six rectangles and leave room for the finish and the
    // removal.
    for (int frame = 0; frame < 9; ++frame) Effect_RenderList(keyed, 1);
    EXPECT_EQ(Rects(), (std::vector<std::string>{FullScreen(0x00102030, 1), FullScreen(0x3F102030, 1),
                                                  FullScreen(0x7F102030, 1), FullScreen(0xBF102030, 1),
                                                  FullScreen(0xFF102030, 1), FullScreen(0x7F102030, 1)}));
    EXPECT_EQ(*keyed, nullptr) << "finished with state 0x08: gone at the next pass";

    // All durations 0: one frame at 255, then finished.
    driver.Clear();
    ASSERT_EQ(Effect_CreateWithKey(keyed, 25, 2, nullptr), 2);
    Effect_RenderList(keyed, 1);
    Effect_RenderList(keyed, 1);
    EXPECT_EQ(Rects(), (std::vector<std::string>{FullScreen(0xFF000000, 1)}));
}

TEST_F(Effects, shouldKeepAFinishedEffectWithoutAutoDestroyUndrawn) {
    ASSERT_EQ(Effect_CreateWithKey(keyed, 25, 1, nullptr), 1);
    // Bit 3 is what gets a finished effect removed. Without it the effect stays in the list,
    // flagged and skipped, until the bit is set again and the next pass takes it out.
    Effect_SetActiveBit(keyed, 1, 3, 0);
    for (int frame = 0; frame < 4; ++frame) Effect_RenderList(keyed, 1);
    EXPECT_EQ(Rects().size(), 1u);
    ASSERT_NE(*keyed, nullptr);
    EXPECT_TRUE((*keyed)->uw_State & Effect_State_Finished);
    Effect_SetActiveBit(keyed, 1, 3, 1);
    Effect_RenderList(keyed, 1);
    EXPECT_EQ(*keyed, nullptr);
}

TEST_F(Effects, shouldEndALifetimeAtThePassThatBringsItToZero) {
    ASSERT_EQ(Effect_CreateWithKey(keyed, 25, 1, nullptr), 1);
    EXPECT_EQ((*keyed)->f_Lifetime, Effect_C_Unlimited);
    // Without the long hold the fade would end by itself after one frame, and the lifetime would
    // not be what removes the effect.
    Effect_SetFloatParam(keyed, 1, 25001, 100.0f); // a long hold
    (*keyed)->f_Lifetime = 0.05f;
    // 0.05 - 0.03 leaves 0.02, so the first pass still draws; the second goes below zero and
    // removes the effect before drawing it.
    TIM_gf_FrameDelta = 0.03f;
    Effect_RenderList(keyed, 1);
    ASSERT_NE(*keyed, nullptr);
    Effect_RenderList(keyed, 1);
    EXPECT_EQ(*keyed, nullptr);
    EXPECT_EQ(Rects().size(), 1u) << "the pass that ends it draws nothing";
}

TEST_F(Effects, shouldSetTheDrawFlagsOfEachModeAndLockTheDepthListInTheKeyedPass) {
    // Static because the lambda below has no captures and could not reach an ordinary local;
    // cleared in case the test runs more than once in a process.
    static std::vector<std::pair<uint32_t, bool>> seen;
    seen.clear();
    display->st_Driver.DrawRect = [](float, float, float, float, uint32_t, uint32_t) {
        // Trying an allocation from inside the draw call shows whether the list is locked at that
        // moment: a null node means locked.
        DL_tdst_Node *node = DepthList_Alloc(1.0f, 1, 0);
        seen.emplace_back(GFX_gpst_CurrentDisplay->ul_DrawFlags, node == nullptr);
    };
    display->ul_DrawFlags = 0x40;
    display->ul_RenderFlags = 0x77;
    ASSERT_EQ(Effect_CreateWithKey(keyed, 25, 1, nullptr), 1);
    ASSERT_EQ(Effect_CreateAutoKey(autoList, 25, nullptr), 1024);
    ASSERT_EQ(Effect_CreateAutoKeyHigh(high, 25, nullptr), 2048);
    Effect_RenderList(autoList, 0);
    Effect_RenderList(keyed, 1);
    Effect_RenderList(high, 2);
    ASSERT_EQ(seen.size(), 3u);
    // Gives back the nodes that the probes took in the unlocked passes.
    DepthList_Reset();
    // The display's own 0x40 stays, and the pass adds its bits for the time of the draw: 0x08 in
    // mode 0, 0x04 in modes 1 and 2. A mode 0 effect with state bits 1 and 2 gets both, hence 0x4C
    // further down.
    EXPECT_EQ(seen[0].first, 0x48u) << "mode 0 draws at once";
    EXPECT_FALSE(seen[0].second);
    EXPECT_EQ(seen[1].first, 0x44u) << "mode 1 draws transparently with the list locked";
    EXPECT_TRUE(seen[1].second);
    EXPECT_EQ(seen[2].first, 0x44u);
    EXPECT_FALSE(seen[2].second);
    EXPECT_EQ(display->ul_DrawFlags, 0x40u);
    EXPECT_EQ(display->ul_RenderFlags, 0x77u);
    EXPECT_NE(DepthList_Alloc(1.0f, 1, 0), nullptr) << "the lock ends with the pass";
    DepthList_Reset();

    seen.clear();
    ASSERT_EQ(Effect_CreateAutoKey(autoList, 25, nullptr), 1025);
    Effect_SetFloatParam(autoList, 1025, 25001, 10.0f);
    Effect_SetActiveBit(autoList, 1025, 1, 1);
    Effect_SetActiveBit(autoList, 1025, 2, 1);
    Effect_RenderList(autoList, 0);
    // Effect 1024 has no durations and finished in its first pass, so 1025 alone is drawn here.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].first, 0x4Cu) << "mode 0 with state 0x06 is transparent";
    DepthList_Reset();
}

TEST_F(Effects, shouldKeepOnlyEffectsOwnedByObjectsInTheWorldListsInMode20) {
    OBJ_tdst_GameObject *inWorld = Owner("in"), *removed = Owner("out");
    // This flag is what sets the two owners apart: without it mode 20 would keep key 2 as it keeps
    // key 1.
    removed->ul_ControlFlags |= 0x4000000;
    ASSERT_EQ(Effect_CreateWithKey(keyed, 25, 1, inWorld), 1);
    ASSERT_EQ(Effect_CreateWithKey(keyed, 25, 2, removed), 2);
    ASSERT_EQ(Effect_CreateWithKey(keyed, 25, 3, nullptr), 3);
    // Makes an effect that is about to be destroyed the cached one, so the null check below shows
    // the cache being dropped with it.
    Effect_SelectByKey(keyed, 3);
    Effect_DestroyList(keyed, 20);
    EXPECT_EQ(Keys(keyed), (std::vector<int>{1}));
    EXPECT_EQ(Effect_gpst_Current, nullptr);
    // Forgetting the owner clears the effect's pointer to it but leaves the effect in the list.
    Effect_ForgetOwner(keyed, inWorld);
    EXPECT_EQ((*keyed)->pst_Owner, nullptr);
    Effect_DestroyList(keyed, 0);
    EXPECT_EQ(*keyed, nullptr);
}

TEST_F(Effects, shouldGrowTheScratchGeometryAndNeverShrinkIt) {
    Effect_ReserveScratchGeometry(0, 9, 9, 9, 1);
    EXPECT_EQ(Effect_gpst_ScratchGeometry, nullptr) << "no vertices, nothing";
    // The arguments are vertices, texture coordinates, elements, triangles of element 0, and
    // whether the colour array is lent to the geometry.
    Effect_ReserveScratchGeometry(10, 12, 2, 6, 1);
    Geometry *g = Effect_gpst_ScratchGeometry;
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->dul_Colors, Effect_gpul_ScratchColors);
    EXPECT_EQ(g->dul_Colors[0], 10u);
    const MATH_tdst_Vector *points = g->dst_Point;
    const GeometryTriangle *triangles = g->dst_Element[0].dst_Triangle;
    // A smaller request lowers the counts but keeps the arrays, so capacity has to be remembered
    // apart from the counts.
    Effect_ReserveScratchGeometry(4, 4, 1, 2, 0);
    EXPECT_EQ(g->l_NbPoints, 4);
    EXPECT_EQ(g->l_NbUVs, 4);
    EXPECT_EQ(g->l_NbElements, 1);
    EXPECT_EQ(g->dst_Element[0].l_NbTriangles, 2);
    EXPECT_EQ(g->dst_Point, points);
    EXPECT_EQ(g->dst_Element[0].dst_Triangle, triangles);
    EXPECT_EQ(g->dul_Colors, nullptr) << "colours lent only on request";
    // Growing from 10 to 40 points replaces the point array, so pointers taken earlier are stale.
    // The Geometry itself stays where it is, which is why g can still be used.
    Effect_ReserveScratchGeometry(40, 4, 3, 50, 1);
    EXPECT_NE(g->dst_Point, points);
    EXPECT_EQ(g->l_NbPoints, 40);
    EXPECT_EQ(g->dul_Colors[0], 40u);
    EXPECT_EQ(g->dst_Element[0].l_NbTriangles, 50);
    Effect_ReserveElementTriangles(2, 7);
    EXPECT_EQ(g->dst_Element[2].l_NbTriangles, 7);
    ASSERT_NE(g->dst_Element[2].dst_Triangle, nullptr);
    // Three elements end at index 2, so index 3 has to be ignored instead of written past the
    // array.
    Effect_ReserveElementTriangles(3, 7); // beyond the element count
    Effect_ReserveScratchMesh(5, 5, 3, 1);
    EXPECT_EQ(g->l_NbElements, 1);
    EXPECT_EQ(g->dst_Element[2].l_NbTriangles, 7) << "element 2 keeps its array for later";
    ASSERT_NE(Effect_gpst_ScratchObject, nullptr) << "the engine holds the geometry on a game object";
}

TEST_F(Effects, shouldTintTheScreenThroughItsFivePhases) {
    ASSERT_EQ(Effect_CreateWithKey(keyed, 11, 1, nullptr), 1);
    Effect_RenderList(keyed, 1);
    // An inactive effect does not age either: the first rectangle drawn later still shows the
    // colour of time 0.
    EXPECT_TRUE(Rects().empty()) << "created inactive (state 0x08)";
    Effect_SetActiveBit(keyed, 1, 0, 1);
    // Integer parameters are signed; the cast passes the bits of a colour whose top bit is set.
    Effect_SetIntParam(keyed, 1, 11100, int32_t(0xFF000000)); // opaque black
    Effect_SetIntParam(keyed, 1, 11101, 0x00000000);          // transparent
    Effect_SetFloatParam(keyed, 1, 11001, 1.0f);              // fade-in
    Effect_SetFloatParam(keyed, 1, 11002, 1.0f);              // hold
    TIM_gf_FrameDelta = 0.5f;
    // Two seconds at 0.5 s a pass make five draws, counting both ends; the two passes left over
    // finish the effect and take it out.
    for (int frame = 0; frame < 7; ++frame) Effect_RenderList(keyed, 1);
    const std::vector<std::string> rects = Rects();
    ASSERT_EQ(rects.size(), 5u) << "t = 0, 0.5, 1, 1.5, 2; finished past the two seconds";
    EXPECT_EQ(rects[0], FullScreen(0xFF000000, 0)) << "the delay shows colour A";
    EXPECT_EQ(rects[2], FullScreen(0x00000000, 0)) << "the end of the fade-in shows colour B";
    EXPECT_EQ(rects[4], FullScreen(0x00000000, 0)) << "the hold shows colour B";
    // Halfway through, the test asks just for a difference from both ends and leaves the exact
    // rounding of the mix open.
    EXPECT_NE(rects[1], rects[0]);
    EXPECT_NE(rects[1], rects[2]);
    EXPECT_EQ(*keyed, nullptr);
}

TEST_F(Effects, shouldDrawAMotionStreakFromItsSecondFrame) {
    ASSERT_EQ(Effect_CreateWithKey(keyed, 8, 1, nullptr), 1);
    Effect_SetActiveBit(keyed, 1, 0, 1);
    Matrix_SetIdentity(&display->st_Camera.st_Matrix);
    Matrix_SetIdentity(&display->st_Camera.st_InverseMatrix);
    const MATH_tdst_Vector head{0.0f, 0.0f, 5.0f};
    Effect_SetVectorParam(keyed, 1, 8200, &head);
    Effect_SetIntParam(keyed, 1, 8100, 0x12345678);
    TIM_gf_FrameDelta = 0.1f;
    // A streak joins its previous position to the current one, so the first pass can do no more
    // than store a point.
    Effect_RenderList(keyed, 1);
    EXPECT_TRUE(ScratchDraws().empty()) << "no point yet on the first frame";
    Effect_RenderList(keyed, 1);
    ASSERT_EQ(ScratchDraws().size(), 1u);
    // This reference holds only until another draw is recorded, as a growing vector may move its
    // elements. It must not be used after the loop of further passes below.
    const ScratchDraw &draw = ScratchDraws()[0];
    ASSERT_EQ(draw.points.size(), 4u);
    for (const MATH_tdst_Vector &p : draw.points) EXPECT_EQ(p.z, 5.0f) << "nothing moved: a zero-length quad";
    EXPECT_EQ(draw.colour, 0x12345678u);
    // Of the three bits in the mask, 0x800 must be set and 0x100 and 0x20 must be clear.
    EXPECT_EQ(draw.renderFlags & 0x920u, 0x800u);
    // Life runs out (1 s at 0.1 s a frame).
    for (int frame = 0; frame < 12; ++frame) Effect_RenderList(keyed, 1);
    // With the two passes before the loop this makes 14, or 1.4 s, which is past the default life
    // of 1 s with passes to spare for the removal.
    EXPECT_EQ(*keyed, nullptr);
}

TEST_F(Effects, shouldRedrawTheOwnerAtThePlacementAndLeaveItAsItWas) {
    OBJ_tdst_GameObject *owner = Owner("statue");
    owner->pst_Matrices->T = {1.0f, 2.0f, 3.0f};
    owner->ul_ControlFlags = 0x100;
    // The owner starts hidden, so the redraw has to raise this to 1 for the time of the call and
    // put 0 back afterwards.
    owner->uc_DisplaySize = 0;
    static MATH_tdst_Vector drawnAt;
    static uint8_t drawnVisibility;
    // The values are read inside the render call, because the effect changes the owner for that
    // time alone; a later read would see them restored.
    GFX_gast_TypeTable[GRO_C_TypeLOD].pfn_Render = [](OBJ_tdst_GameObject *object) {
        drawnAt = object->pst_Matrices->T;
        drawnVisibility = object->uc_DisplaySize;
        KitFixture::Render(object);
    };
    ASSERT_EQ(Effect_CreateWithKey(keyed, 17, 1, owner), 1);
    const MATH_tdst_Vector placement{7.0f, 8.0f, 9.0f};
    Effect_SetVectorParam(keyed, 1, 17200, &placement);
    Effect_RenderList(keyed, 1);
    EXPECT_EQ(Rendered(), (std::vector<std::string>{"Render statue"}));
    EXPECT_EQ(drawnAt.x, 7.0f);
    EXPECT_EQ(drawnAt.z, 9.0f);
    EXPECT_EQ(drawnVisibility, 1);
    EXPECT_EQ(owner->pst_Matrices->T.x, 1.0f);
    EXPECT_EQ(owner->pst_Matrices->T.z, 3.0f);
    EXPECT_EQ(owner->uc_DisplaySize, 0);
    EXPECT_EQ(owner->ul_ControlFlags, 0x100u);

    // State bit 8: an offset from the object's own translation.
    Effect_SetActiveBit(keyed, 1, 8, 1);
    Effect_RenderList(keyed, 1);
    // The placement is added to the owner's own translation: 1 + 7 is 8, and 3 + 9 is 12. Had the
    // first pass left its placement behind in the owner, x would now be 14.
    EXPECT_EQ(drawnAt.x, 8.0f);
    EXPECT_EQ(drawnAt.z, 12.0f);
    // The object leaves the world: the effect no longer follows it.
    Effect_ForgetOwner(keyed, owner);
    Effect_RenderList(keyed, 1);
    EXPECT_EQ(Rendered().size(), 2u);
}

// A redraw draws its object with the object's own render flags as the
// display's object; the effects after it in the pass draw as they would
// without it: with the pass's flags, on the scratch object.
TEST_F(Effects, shouldDrawTheEffectsAfterAnObjectRedrawWithThePassesStateAgain) {
    OBJ_tdst_GameObject *owner = Owner("statue");
    OBJ_pst_GetVisual(owner)->ul_VisualFlags = 0x9;
    display->ul_RenderMask = 0x0FFFFFFF;
    Matrix_SetIdentity(&display->st_Camera.st_Matrix);
    Matrix_SetIdentity(&display->st_Camera.st_InverseMatrix);
    TIM_gf_FrameDelta = 0.1f;
    const MATH_tdst_Vector head{0.0f, 0.0f, 5.0f};
    ASSERT_EQ(Effect_CreateWithKey(keyed, 8, 1, nullptr), 1);
    Effect_SetActiveBit(keyed, 1, 0, 1);
    Effect_SetVectorParam(keyed, 1, 8200, &head);
    // Two passes are needed, because the first stores a point and draws nothing. The draw of the
    // second is the reference that the streak must match once a redraw goes before it.
    Effect_RenderList(keyed, 1);
    Effect_RenderList(keyed, 1);
    ASSERT_EQ(ScratchDraws().size(), 1u);
    // A copy and not a reference, since recording the next draw may move the vector's elements.
    const ScratchDraw alone = ScratchDraws()[0];
    EXPECT_EQ(alone.displayObject, Effect_gpst_ScratchObject);
    ASSERT_EQ(Effect_CreateWithKey(keyed, 17, 2, owner), 2); // drawn first: the list runs from the highest key
    Effect_SetActiveBit(keyed, 2, 0, 1);
    Effect_RenderList(keyed, 1);
    EXPECT_EQ(Rendered(), (std::vector<std::string>{"Render statue"}));
    ASSERT_EQ(ScratchDraws().size(), 2u);
    // Had the redraw left its own flags or object on the display, the streak, drawn after it in
    // the same pass, would have picked them up.
    EXPECT_EQ(ScratchDraws()[1].renderFlags, alone.renderFlags);
    EXPECT_EQ(ScratchDraws()[1].displayObject, Effect_gpst_ScratchObject);
}

TEST_F(Effects, shouldDrawAnAxialGlowSeenAlongItsAxisAsASquare) {
    OBJ_tdst_GameObject *owner = Owner("lamp");
    owner->pst_Matrices->T = {0.0f, 0.0f, 10.0f};
    owner->uc_DisplaySize = 1;
    // The axis is the owner's second row negated, (0, 0, -1): it points back
    // at the camera at the origin, so n . axis = -1.
    owner->pst_Matrices->Jx = 0.0f;
    owner->pst_Matrices->Jy = 0.0f;
    owner->pst_Matrices->Jz = 1.0f;
    Matrix_SetIdentity(&display->st_Camera.st_Matrix);
    ASSERT_EQ(Effect_CreateWithKey(keyed, 21, 1, owner), 1);
    Effect_SetFloatParam(keyed, 1, 21000, 2.0f); // width
    // The length must leave no trace in the distances checked below: with the glow seen end-on,
    // its width alone counts.
    Effect_SetFloatParam(keyed, 1, 21002, 5.0f); // length
    Effect_RenderList(keyed, 1);
    ASSERT_EQ(ScratchDraws().size(), 1u);
    const std::vector<MATH_tdst_Vector> &p = ScratchDraws()[0].points;
    ASSERT_EQ(p.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        MATH_tdst_Vector fromCentre = {p[i].x, p[i].y, p[i].z - 10.0f};
        // Four corners at distance 2 from the centre, with four equal sides of 2 * sqrt(2), about
        // 2.83, make a square whose half diagonal is the width.
        EXPECT_NEAR(Vec3_Length(&fromCentre), 2.0f, 1e-5f) << "corner " << i;
        MATH_tdst_Vector side = {p[(i + 1) % 4].x - p[i].x, p[(i + 1) % 4].y - p[i].y, p[(i + 1) % 4].z - p[i].z};
        EXPECT_NEAR(Vec3_Length(&side), 2.0f * std::sqrt(2.0f), 1e-5f) << "side " << i;
    }
    // Not drawn while the owner is not visible.
    owner->uc_DisplaySize = 0;
    Effect_RenderList(keyed, 1);
    // The count is still the one draw from before, so the pass with the owner hidden added none.
    EXPECT_EQ(ScratchDraws().size(), 1u);
}

} // namespace
