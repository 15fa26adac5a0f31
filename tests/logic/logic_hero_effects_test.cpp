// The hero's visual effects: the glow's layers, the landing particle table,
// the fade level, the water emissions' growing interval, the body layers and
// the highlight and pulse states.
#include <cmath>
#include <vector>

#include "GlobalLayout.h"
#include "ai/AItime.h"
#include "logic/hero/VantorEffects.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/ModelStubs.h"
#include "logic/shared/WellKnown.h"
#include "support/hero_test_world.h"
#include "support/material_rig.h"
#include "support/particle_holder.h"

namespace {

using HV = SlotsVantor;
constexpr uint32_t kEffectsGlowKey = 0x2e010f40, kEffectsHighlightKey = 0x13006dd8, kEffectsDustKey = 0x8700536e;

class HeroEffects : public HeroTestWorld {
  protected:
    void SetUp() override {
        HeroTestWorld::SetUp();
        glow = Bound(kEffectsGlowKey);
        highlight = Bound(kEffectsHighlightKey);
        dust = Bound(kEffectsDustKey);
        body = PlacedObject(OBJ_C_IdentityFlag_BaseObject, {0.0f, 0.0f, 0.0f});
        GiveLayeredMaterial(glow, 2, 2, false);
        GiveLayeredMaterial(highlight, 1, 1, false);
        GiveLayeredMaterial(body, 18, 1, false); // the six body layers are sub-materials 12 to 17
        HV::o_Body(Vars()) = AIModel_Ref(body);
        AIModel_ResetStubs();
    }
    OBJ_tdst_GameObject *Bound(uint32_t key) {
        OBJ_tdst_GameObject *object = PlacedObject(OBJ_C_IdentityFlag_BaseObject, {0.0f, 0.0f, 0.0f});
        AIModel_BindKey(key, AIModel_Ref(object));
        return object;
    }
    struct LayerState {
        int32_t i_Level, i_Active;
    };
    static LayerState LayerOf(OBJ_tdst_GameObject *object, int32_t material, int32_t layer) {
        return {TestLayerAlpha(object, material, layer), TestLayerActive(object, material, layer)};
    }
    OBJ_tdst_GameObject *glow = nullptr, *highlight = nullptr, *dust = nullptr, *body = nullptr;
};

TEST_F(HeroEffects, aTinyGlowLevelShowsLayersAtZeroAndOnlyExactlyZeroHidesThem) {
    const struct {
        float level;
        int32_t bits, active;
        float timerAfter;
    } cases[] = {{0.001f, 0, 1, 2.0f}, {0.5f, 120, 1, 2.0f}, {1.0f, 248, 1, 2.0f}, {0.0f, 0, 0, 0.0f}}; // steps of 8
    for (const auto &c : cases) {
        SCOPED_TRACE(c.level);
        HV::f_GlowTimer(Vars()) = 2.0f;
        HV::f_GlowLevel(Vars()) = 0.3f;
        Vantor_fn_SetGlowLevel(hero, c.level);
        for (const auto &l : {std::pair{0, 0}, {0, 1}, {1, 0}, {1, 1}}) {
            EXPECT_EQ(LayerOf(glow, l.first, l.second).i_Level, c.bits);
            EXPECT_EQ(LayerOf(glow, l.first, l.second).i_Active, c.active);
        }
        EXPECT_FLOAT_EQ(HV::f_GlowTimer(Vars()), c.timerAfter);
        EXPECT_FLOAT_EQ(HV::f_GlowLevel(Vars()), c.level == 0.0f ? 0.0f : 0.3f);
    }
}

TEST_F(HeroEffects, theGlowFollowsItsTimerWhileAllowed) {
    Vantor_fn_RaiseGlowTimer(hero, 2.0f);
    EXPECT_FLOAT_EQ(HV::f_GlowTimer(Vars()), 0.0f) << "not while the glow is off";
    Vantor_fn_EnableGlow(hero, 1);
    Vantor_fn_RaiseGlowTimer(hero, 2.0f);
    Vantor_fn_RaiseGlowTimer(hero, 1.0f);
    EXPECT_FLOAT_EQ(HV::f_GlowTimer(Vars()), 2.0f) << "only raised";
    HV::f_GlowLevel(Vars()) = 0.0f;
    Frame(); // the frame step the procedures read
    Vantor_fn_UpdateGlow(hero);
    EXPECT_FLOAT_EQ(HV::f_GlowLevel(Vars()), 2.0f) << "a step of 0.1 s moves the whole way (t = 1)";
    EXPECT_NEAR(HV::f_GlowTimer(Vars()), 1.9f, 1e-5f);
    Vantor_fn_EnableGlow(hero, 0);
    EXPECT_EQ(LayerOf(glow, 1, 1).i_Active, 0);
    EXPECT_FLOAT_EQ(HV::f_GlowTimer(Vars()), 0.0f);
}

TEST_F(HeroEffects, landingsAddExtraParticlesByTheDropTable) {
    OBJ_tdst_GameObject *step = PlacedObject(OBJ_C_IdentityFlag_BaseObject, {0.0f, 0.0f, 0.0f});
    OBJ_tdst_GameObject *splash = PlacedObject(OBJ_C_IdentityFlag_BaseObject, {0.0f, 0.0f, 0.0f});
    SlotsGlobal::mo_FootStepGenerator(AI_InstanceOf(global), 1, 0) = AIModel_Ref(step);
    SlotsGlobal::mo_SplashGenerator(AI_InstanceOf(global), 1) = AIModel_Ref(splash);
    ParticleGenerator *steps = GiveParticleGenerator(step), *splashes = GiveParticleGenerator(splash);
    HV::i_GroundSurface(Vars()) = 1;
    const MATH_tdst_Vector point{3.0f, 4.0f, 1.0f};
    const struct {
        float drop;
        uint32_t extras;
        float radius;
    } cases[] = {{1.0f, 0, 0.0f}, {4.9f, 2, 0.4f}, {7.9f, 4, 0.6f}, {8.0f, 6, 0.8f}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.drop);
        AIModel_ResetStubs();
        ++steps->l_ChangeStamp; // fresh states: no instance yet
        ++splashes->l_ChangeStamp;
        Vantor_fn_LandingDust(hero, &point, c.drop);
        EXPECT_EQ(AddedInstances(splash).size(), 1u) << "a splash";
        const std::vector<MATH_tdst_Vector> added = AddedInstances(step);
        ASSERT_EQ(added.size(), 1 + c.extras) << "a footstep and the extras";
        for (uint32_t i = 1; i < 1 + c.extras; ++i) {
            EXPECT_LE(std::fabs(added[i].x - point.x), c.radius);
            EXPECT_LE(std::fabs(added[i].y - point.y), c.radius);
            EXPECT_FLOAT_EQ(added[i].z, point.z);
        }
    }
    HV::i_GroundSurface(Vars()) = -1;
    AIModel_ResetStubs();
    ++steps->l_ChangeStamp;
    ++splashes->l_ChangeStamp;
    Vantor_fn_LandingDust(hero, &point, 9.0f);
    EXPECT_TRUE(AddedInstances(step).empty() && AddedInstances(splash).empty()) << "no surface, no dust";
}

TEST_F(HeroEffects, theFadeLevelPassesATargetBetweenTheEnds) {
    RealStep = 0.03f;
    Frame();
    HV::f_FadeTarget(Vars()) = 100.0f;
    HV::f_FadeLevel(Vars()) = 0.0f;
    float highest = 0.0f;
    for (int i = 0; i < 6; ++i) {
        Vantor_fn_UpdateFadeLevel(hero);
        highest = std::fmax(highest, HV::f_FadeLevel(Vars()));
    }
    EXPECT_GT(highest, 100.0f) << "steps of 30 run past 100";
    HV::f_FadeTarget(Vars()) = 255.0f;
    for (int i = 0; i < 20; ++i) Vantor_fn_UpdateFadeLevel(hero);
    EXPECT_FLOAT_EQ(HV::f_FadeLevel(Vars()), 255.0f);
    HV::f_FadeTarget(Vars()) = 0.0f;
    for (int i = 0; i < 20; ++i) Vantor_fn_UpdateFadeLevel(hero);
    EXPECT_FLOAT_EQ(HV::f_FadeLevel(Vars()), 0.0f);
}

TEST_F(HeroEffects, waterEmissionsSpreadOutAndStopAfterTenSeconds) {
    for (uint32_t *slot : {&HV::o_BodyPoint2300(Vars()), &HV::o_BodyPoint3596(Vars()), &HV::o_BodyPart3348(Vars()),
                           &HV::o_BodyPart1908(Vars()), &HV::o_BodyPoint3228(Vars())})
        *slot = AIModel_Ref(handA);
    ParticleGenerator *drops = GiveParticleGenerator(dust);
    // The instances one emission added; the state is then rebuilt empty for the next.
    auto emitted = [&] {
        const size_t n = AddedInstances(dust).size();
        ++drops->l_ChangeStamp;
        return n;
    };
    RealStep = 0.01f;
    Frame();
    HV::b_InWater(Vars()) = 1;
    HV::i_CurrentAction(Vars()) = 42;
    HV::f_WaterEmitTime(Vars()) = -100.0f;
    Vantor_fn_EmitWaterParticles(hero);
    const float start = HV::f_WaterEffectStartTime(Vars());
    EXPECT_FLOAT_EQ(start, AI_EvalFunc_TIMEGet_C());
    HV::i_CurrentAction(Vars()) = 1;
    std::vector<float> times{AI_EvalFunc_TIMEGet_C()};
    EXPECT_EQ(emitted(), 2u) << "two sources per emission";
    for (int i = 0; i < 1200; ++i) {
        Frame();
        Vantor_fn_EmitWaterParticles(hero);
        if (const size_t n = emitted()) {
            EXPECT_EQ(n, 2u);
            times.push_back(AI_EvalFunc_TIMEGet_C());
        }
    }
    ASSERT_GT(times.size(), 5u);
    for (size_t i = 1; i < times.size(); ++i) {
        const float want = 0.2f + 0.08f * (times[i] - start);
        EXPECT_NEAR(times[i] - times[i - 1], want, 0.011f) << "emission " << i;
        EXPECT_LT(times[i] - start, 10.0f) << "none after ten seconds";
    }
    EXPECT_FLOAT_EQ(drops->af_Params[ParticleGen_ShapeSize1], 0.1f) << "the drops' size";
}

TEST_F(HeroEffects, bodyLayersRiseFallAndClear) {
    Seed(1);
    Vantor_fn_RandomizeLayerLevels(hero, 1);
    int32_t above = 0;
    for (int i = 0; i < 6; ++i) {
        const float level = HV::af_LayerLevels(Vars(), i);
        EXPECT_GE(level, 0.0f);
        EXPECT_LE(level, 70.0f);
        EXPECT_EQ(LayerOf(body, 12 + i, 0).i_Level, int32_t(level) & ~7) << "in steps of 8";
        EXPECT_EQ(LayerOf(body, 12 + i, 0).i_Active, level != 0.0f ? 1 : 0) << "shown when not 0, else left off";
    }
    for (int i = 0; i < 6; ++i) HV::af_LayerLevels(Vars(), i) = 250.0f;
    Vantor_fn_RandomizeLayerLevels(hero, 1);
    for (int i = 0; i < 6; ++i) EXPECT_LE(HV::af_LayerLevels(Vars(), i), 255.0f) << "held at 255";
    Vantor_fn_bAnyLayerAbove50(hero, &above);
    EXPECT_EQ(above, 1);
    Vantor_fn_LowerLayerLevel(hero, 2, 1000.0f);
    EXPECT_FLOAT_EQ(HV::af_LayerLevels(Vars(), 2), 0.0f) << "floored at 0";
    EXPECT_EQ(LayerOf(body, 14, 0).i_Active, 1) << "lowering keeps the switch";
    const uint32_t traces = AIModel_gul_TraceCount;
    Vantor_fn_LowerLayerLevel(hero, 6, 1.0f);
    EXPECT_EQ(AIModel_gul_TraceCount, traces + 1) << "a layer past the six is refused";
    Vantor_fn_ClearLayerLevels(hero);
    Vantor_fn_bAnyLayerAbove50(hero, &above);
    EXPECT_EQ(above, 0);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(LayerOf(body, 12 + i, 0).i_Active, 0);
}

TEST_F(HeroEffects, theHighlightAndThePulseStepThroughTheirStates) {
    Vantor_fn_SetHighlight(hero, 1, 2.0f);
    EXPECT_EQ(HV::i_HighlightState(Vars()), 1);
    EXPECT_EQ(LayerOf(highlight, 0, 0).i_Active, 1);
    EXPECT_FLOAT_EQ(HV::f_HighlightTime(Vars()), AI_EvalFunc_TIMEGet_C());
    Vantor_fn_SetHighlight(hero, 0, -1.0f);
    EXPECT_EQ(HV::i_HighlightState(Vars()), 3) << "off starts the fall";
    Vantor_fn_HighlightOff(hero);
    EXPECT_EQ(HV::i_HighlightState(Vars()), 0);
    EXPECT_EQ(LayerOf(highlight, 0, 0).i_Active, 0);
    Vantor_fn_SetHighlight(hero, 0, -1.0f);
    EXPECT_EQ(HV::i_HighlightState(Vars()), 0) << "nothing to switch off";

    OBJ_tdst_GameObject *pulsed = PlacedObject(OBJ_C_IdentityFlag_BaseObject, {0.0f, 0.0f, 0.0f});
    GiveLayeredMaterial(pulsed, 2, 1);
    AI_EvalFunc_MATLayerBitsSet_C(pulsed, 1, 0, 64);
    HV::o_PulseObject(Vars()) = AIModel_Ref(pulsed);
    HV::i_PulseState(Vars()) = 1;
    RealStep = 0.25f;
    std::vector<int32_t> states;
    for (int i = 0; i < 12; ++i) {
        Frame();
        Vantor_fn_UpdateLayerPulse(hero);
        states.push_back(HV::i_PulseState(Vars()));
    }
    EXPECT_EQ(states, (std::vector<int32_t>{1, 1, 1, 2, 2, 3, 3, 3, 3, 0, 0, 0}));
    EXPECT_EQ(LayerOf(pulsed, 1, 0).i_Active, 0);
    EXPECT_EQ(LayerOf(pulsed, 1, 0).i_Level, 0);
}

} // namespace
