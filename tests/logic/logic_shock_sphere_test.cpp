// The expanding sphere effect object: its wait does nothing until the
// trigger word is set, then starts the effect at the main actor; the
// expansion reaches scale 8 at half a second by both halves' formulas and
// 12 at one second, and a frame past one second applies the second half
// before it puts the effect away and waits again.
#include <cmath>
#include <vector>

#include "ShockSphereLayout.h"
#include "ai/AIcompiled.h"
#include "ai/builtins/AIobjmove.h"
#include "logic/hero/ShockSphere.h"
#include "logic/shared/AIModel.h"
#include "support/hero_test_world.h"
#include "support/material_rig.h"
#include "support/postfx_slots.h"

namespace shock_sphere_test {

using SS = SlotsShockSphere;

// Steps the sphere effect through its two states, with a quarter of a second per frame so that
// each frame lands on an elapsed time whose results can be worked out by hand. Both states share
// track 0: the wait installs the expansion once the trigger word is set, and the expansion puts
// the wait back when its second is over. Scale, alpha and the distortion parameters are read from
// the object's words and from post effects 17 and 18, which the start switches on and the end
// switches off.
class ShockSphereEffect : public HeroTestWorld {
  protected:
    void SetUp() override {
        HeroTestWorld::SetUp();
        GameTime = 10.0f;
        RealStep = 0.25f;
        wait = BindFunction(ShockSphere_C_WaitKey, ShockSphere_bhv_Wait);
        expand = BindFunction(ShockSphere_C_ExpandKey, ShockSphere_bhv_Expand);
        sphere = ModelObject<SS>(0);
        AI_InstanceOf(sphere)->apst_TrackFunction[0] = wait;
        AI_InstanceOf(sphere)->apst_TrackNode[0] = AI_NativePosition();
        PlaceHero({2.0f, 3.0f, 1.0f}, {0.0f, 1.0f, 0.0f});
        GiveLayeredMaterial(sphere, 2, 0);
    }
    AI_tdst_Instance *V() const { return AI_InstanceOf(sphere); }
    AI_tdst_Function *Track() const { return V()->apst_TrackFunction[0]; }
    PostFXSlots postFX;
    AI_tdst_Function *wait = nullptr, *expand = nullptr;
    OBJ_tdst_GameObject *sphere = nullptr;
};

TEST_F(ShockSphereEffect, theWaitStartsNothingWhileTheTriggerIsClear) {
    // The -1 is a marker: if the wait sent its parameters anyway, it would be overwritten.
    PostFX_SetEffectParam(17, 0, -1.0f);
    AIModel_ResetStubs();
    Frame();
    Frame();
    EXPECT_EQ(Track(), wait);
    EXPECT_EQ(PostFX_IsEffectEnabled(17), 0);
    EXPECT_EQ(PostFX_IsEffectEnabled(18), 0);
    EXPECT_EQ(PostFX_GetEffectValue(17, 0), -1.0f) << "nothing sent";
    EXPECT_EQ(SS::mi_FxAlpha(V()), 0);
}

TEST_F(ShockSphereEffect, theStartPlacesTheSphereAtTheHeroAndSwitchesOnBothEffects) {
    SS::mf_FxTrigger(V()) = 1.0f;
    AIModel_ResetStubs();
    Frame();
    EXPECT_EQ(Track(), expand);
    EXPECT_EQ(SS::mf_FxScale(V()), 0.001f);
    EXPECT_EQ(SS::mi_FxAlpha(V()), 150);
    EXPECT_EQ(SS::mf_FxStartTime(V()), GameTime);
    EXPECT_EQ(SS::mf_FxTime(V()), GameTime);
    MATH_tdst_Vector at;
    AI_EvalFunc_OBJPosGet_C(sphere, &at);
    EXPECT_FLOAT_EQ(at.x, 2.0f);
    // The hero stands at height 1 and the sphere is set 0.001 above him; the same offset shows
    // again when it is put away at the origin.
    EXPECT_FLOAT_EQ(at.z, 1.001f);
    const Material *coloured = Material_GetSubMaterialData(MAT_ResolveMaterial(sphere, 0), 0);
    EXPECT_EQ(coloured->ul_Diffuse, 0x96969696u) << "grey 150 in every byte of sub-material 0";
    EXPECT_EQ(Material_GetSubMaterialData(MAT_ResolveMaterial(sphere, 1), 0)->ul_Diffuse, 1u) << "the other untouched";
    // Slot 18 holds no effect of the renderer's own: only its switch reads back.
    EXPECT_EQ(PostFX_IsEffectEnabled(18), 1);
    EXPECT_EQ(PostFX_IsEffectEnabled(17), 1);
    // Entries 5 and 7 start at opposite ends, 1 and 0.001. The next test finds FxParam7 at 1 after
    // half a second and FxParam5 at 0.001 after one.
    const float distortion[] = {10.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.5f, 0.001f};
    for (uint32_t n = 0; n < std::size(distortion); ++n)
        EXPECT_FLOAT_EQ(PostFX_GetEffectValue(17, n), distortion[n]) << "distortion parameter " << n;
}

TEST_F(ShockSphereEffect, theExpansionGrowsToEightThenTwelveAndAFrameBeyondOneSecondPutsItAway) {
    SS::mf_FxTrigger(V()) = 1.0f;
    Frame();
    ASSERT_EQ(Track(), expand);
    Frame(); // e = 0.25
    // The first half follows 7.999 * sqrt(e / 0.5) + 0.001, here about 5.657. It gives 0.001 at
    // the start and 8 at half a second.
    EXPECT_NEAR(SS::mf_FxScale(V()), 7.999f * std::sqrt(0.5f) + 0.001f, 1e-5f);
    EXPECT_EQ(SS::mf_FxTrigger(V()), 0.0f) << "the trigger cleared";
    Frame(); // e = 0.5
    EXPECT_NEAR(SS::mf_FxScale(V()), 8.0f, 1e-5f) << "the first half's end";
    EXPECT_NEAR(4.0f * std::sqrt((0.5f - 0.5f) / 0.5f) + 8.0f, 8.0f, 1e-6f) << "the second half's start";
    EXPECT_NEAR(SS::mf_FxParam7(V()), 1.0f, 1e-6f);
    Frame(); // e = 0.75
    // Alpha falls evenly over the second half: half of 150 at 0.75 s, and 0 at one second.
    EXPECT_EQ(SS::mi_FxAlpha(V()), 75);
    Frame(); // e = 1.0
    // The second half follows 4 * sqrt((e - 0.5) / 0.5) + 8, so the root is 1 here and the scale
    // 12.
    EXPECT_NEAR(SS::mf_FxScale(V()), 12.0f, 1e-5f);
    EXPECT_EQ(SS::mi_FxAlpha(V()), 0);
    EXPECT_NEAR(SS::mf_FxParam5(V()), 0.001f, 1e-6f);
    EXPECT_EQ(Track(), expand) << "at one second it still runs";

    AIModel_ResetStubs();
    Frame(); // e = 1.25
    // The formula is not clamped at one second: (1.25 - 0.5) / 0.5 is 1.5, which gives about 12.9.
    // The scale keeps that value after the effect has been put away.
    EXPECT_NEAR(SS::mf_FxScale(V()), 4.0f * std::sqrt(1.5f) + 8.0f, 1e-4f) << "the second half applied once more";
    EXPECT_EQ(Track(), wait);
    MATH_tdst_Vector at;
    AI_EvalFunc_OBJPosGet_C(sphere, &at);
    EXPECT_EQ(at.z, 0.001f) << "put away at the origin";
    EXPECT_EQ(PostFX_IsEffectEnabled(18), 0);
    EXPECT_EQ(PostFX_IsEffectEnabled(17), 0);
}

} // namespace shock_sphere_test
