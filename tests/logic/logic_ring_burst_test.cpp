// The ring burst effect object: its start (only as a run-time copy) makes
// the four ring copies, sets the layers, scales, screen effect and zone; its animation's strength follows the later line where
// windows overlap, each ring shrinks and fades from its own start, the
// template ring ending last; after 1.05 s the teardown runs, which stops at
// a slot naming the burst itself.
#include <vector>

#include "RingBurstLayout.h"
#include "ai/AIcompiled.h"
#include "ai/builtins/AIobjlife.h"
#include "engine/OBJects/OBJstruct.h"
#include "logic/hero/RingBurst.h"
#include "logic/shared/AIModel.h"
#include "support/hero_test_world.h"
#include "support/material_rig.h"
#include "support/postfx_slots.h"

namespace ring_burst_test {

using RB = SlotsRingBurst;

// The tests follow the ring burst effect from its start track through its animation to its
// teardown, and read the result from object scales, material alphas and the parameters of
// post-processing effect 17. SetUp binds the three tracks and registers a template ring and a halo
// under the keys by which the effect finds them. Burst makes an instance with known scales, and
// the identity flag passed to it decides whether the start track accepts it. Some tests put a
// track in slot 0 and let Frame run it, others call the track directly through Run.
class RingBurstEffect : public HeroTestWorld {
  protected:
    void SetUp() override {
        HeroTestWorld::SetUp();
        GameTime = 5.0f;
        start = BindFunction(RingBurst_C_StartKey, RingBurst_trk_Start);
        animate = BindFunction(RingBurst_C_AnimateKey, RingBurst_trk_Animate);
        teardown = BindFunction(RingBurst_C_TeardownKey, PostFx_bhv_Teardown);
        ring = NativeObject({});
        halo = NativeObject({});
        // Both objects need a layered material of their own before a track runs, because the burst
        // sets its alpha there and LayerOf reads it back.
        GiveLayeredMaterial(ring, 1, 1);
        GiveLayeredMaterial(halo, 1, 1);
        AIModel_BindKey(0x0e00101a, AIModel_Ref(ring));
        AIModel_BindKey(0x0e00101b, AIModel_Ref(halo));
        AIModel_ResetStubs();
    }
    OBJ_tdst_GameObject *Burst(uint32_t identity) {
        OBJ_tdst_GameObject *burst = ModelObject<RB>(0);
        burst->ul_IdentityFlags |= identity;
        RB::mf_HaloScale(AI_InstanceOf(burst)) = 2.0f;
        // The ring scales share one value that differs from the halo's 2, so a scale applied to
        // the wrong object would show.
        for (auto scale : {RB::mf_Ring1Scale, RB::mf_Ring2Scale, RB::mf_Ring3Scale, RB::mf_Ring4Scale,
                           RB::mf_Ring5Scale})
            scale(AI_InstanceOf(burst)) = 35.0f;
        return burst;
    }
    // Runs the track on the burst's instance, as the script pass would.
    int Run(OBJ_tdst_GameObject *burst, int (*track)()) {
        // The tracks take no arguments and find their instance through the current script context,
        // which this scope sets for the length of the call.
        ContextScope scope(burst);
        return track();
    }
    static float ScaleOf(OBJ_tdst_GameObject *object) { return object->pst_Matrices[0].Sx; }
    // The alpha, in steps of 8.
    static int32_t LayerOf(OBJ_tdst_GameObject *object) { return TestLayerAlpha(object, 0, 0); }
    // The distortion (post-processing effect 17) the burst drives.
    static float Distortion(uint32_t parameter) { return PostFX_GetEffectValue(17, parameter); }
    PostFXSlots postFX;
    AI_tdst_Function *start = nullptr, *animate = nullptr, *teardown = nullptr;
    OBJ_tdst_GameObject *ring = nullptr, *halo = nullptr;
};

// Without the Generated flag the start track must leave everything alone: no ring copies, no
// effect, and an empty slot 0 so it does not run again.
TEST_F(RingBurstEffect, aBurstThatIsNoRunTimeCopyClearsItsTrack) {
    OBJ_tdst_GameObject *burst = Burst(0);
    AI_InstanceOf(burst)->apst_TrackFunction[0] = start;
    AI_InstanceOf(burst)->apst_TrackNode[0] = AI_NativePosition();
    // The value -1 is a marker: a real start writes 10 to this parameter, so finding -1 afterwards
    // shows that nothing was written.
    PostFX_SetEffectParam(17, 0, -1.0f);
    Frame();
    EXPECT_EQ(AI_InstanceOf(burst)->apst_TrackFunction[0], nullptr);
    EXPECT_EQ(RB::mo_Ring1(AI_InstanceOf(burst)), 0u);
    EXPECT_EQ(PostFX_IsEffectEnabled(17), 0);
    EXPECT_EQ(Distortion(0), -1.0f) << "nothing sent";
}

TEST_F(RingBurstEffect, theStartSetsTheRingsAndTheEffect) {
    OBJ_tdst_GameObject *burst = Burst(OBJ_C_IdentityFlag_Generated);
    AI_tdst_Instance *b = AI_InstanceOf(burst);
    EXPECT_EQ(Run(burst, RingBurst_trk_Start), AIModel_C_TrackDone);
    EXPECT_EQ(AIModel_ResolveRef(RB::mo_Ring1(b)), ring) << "the first ring is the template";
    // Rings 2 to 5 are copies, while ring 1 is the template itself. Each copy needs its own
    // material: the rings fade at different times, and with a shared material one ring's alpha
    // would change the others too.
    for (auto copy : {RB::mo_Ring2, RB::mo_Ring3, RB::mo_Ring4, RB::mo_Ring5}) {
        OBJ_tdst_GameObject *made = AIModel_ResolveRef(copy(b));
        ASSERT_NE(made, nullptr);
        EXPECT_NE(made, ring);
        EXPECT_EQ(LayerOf(made), 216);
        EXPECT_NE(OBJ_pst_GetVisual(made)->pst_Material, OBJ_pst_GetVisual(ring)->pst_Material) << "its own";
        EXPECT_FLOAT_EQ(ScaleOf(made), 35.0f);
    }
    EXPECT_EQ(LayerOf(ring), 216);
    EXPECT_EQ(LayerOf(halo), 216);
    EXPECT_FLOAT_EQ(ScaleOf(halo), 2.0f);
    EXPECT_EQ(PostFX_IsEffectEnabled(17), 1);
    EXPECT_EQ(Distortion(0), 10.0f);
    EXPECT_EQ(Distortion(6), 0.3f);
    EXPECT_EQ(Distortion(9), 255.0f);
}

// Elapsed time is set directly, without running the start track. Where two time windows overlap,
// both lines are evaluated in turn and the later one overwrites the earlier, so swapping their
// order would change the strength here.
TEST_F(RingBurstEffect, theStrengthAtPointFourComesFromTheLaterLine) {
    OBJ_tdst_GameObject *burst = Burst(OBJ_C_IdentityFlag_Generated);
    RB::mf_Elapsed(AI_InstanceOf(burst)) = 0.4f;
    Run(burst, RingBurst_trk_Animate);
    EXPECT_EQ(PostFX_IsEffectEnabled(17), 1);
    EXPECT_NEAR(Distortion(5), -0.041f, 5e-4f) << "both windows hold t = 0.4: the 0.322 line is applied last";
}

TEST_F(RingBurstEffect, eachRingShrinksAndFadesFromItsOwnStartTheTemplateLast) {
    OBJ_tdst_GameObject *burst = Burst(OBJ_C_IdentityFlag_Generated);
    AI_tdst_Instance *b = AI_InstanceOf(burst);
    Run(burst, RingBurst_trk_Start);
    // Every ring shrinks over 0.595 s from its own start, so this one is down to nothing at 0.665
    // s and the template, which starts at 0.35, at 0.945 s.
    OBJ_tdst_GameObject *last = AIModel_ResolveRef(RB::mo_Ring5(b)); // starts at 0.07
    const struct {
        float t;
        float templateScale, lastScale;
        int32_t templateLayer, lastLayer;
    } cases[] = {
        {0.3f, 35.0f, (1.0f - 0.23f / 0.595f) * 35.0f, 216, 216},
        {0.6f, (1.0f - 0.25f / 0.595f) * 35.0f, (1.0f - 0.53f / 0.595f) * 35.0f, 216, 168},
        {1.0f, 0.0f, 0.0f, 16, 0},
        {1.02f, 0.0f, 0.0f, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.t);
        RB::mf_Elapsed(b) = c.t;
        Run(burst, RingBurst_trk_Animate);
        // Scales are compared only inside a ring's shrinking window. The zero scales in the rows
        // for 1.0 and 1.02 are fillers that are not checked; those rows test the alphas, where the
        // template still shows 16 at 1.0 and reaches 0 at 1.02.
        if (c.t < 0.35f + 0.595f) {
            EXPECT_NEAR(ScaleOf(ring), c.templateScale, 1e-3f);
        }
        if (c.t < 0.07f + 0.595f) {
            EXPECT_NEAR(ScaleOf(last), c.lastScale, 1e-3f);
        }
        EXPECT_EQ(LayerOf(ring), c.templateLayer);
        EXPECT_EQ(LayerOf(last), c.lastLayer);
    }
}

TEST_F(RingBurstEffect, afterOnePointOFiveSecondsTheTeardownTakesTheTrack) {
    OBJ_tdst_GameObject *burst = Burst(OBJ_C_IdentityFlag_Generated);
    AI_tdst_Instance *b = AI_InstanceOf(burst);
    // The animation is placed in slot 0 by hand, so the frames below run it without a start track
    // before it.
    b->apst_TrackFunction[0] = animate;
    b->apst_TrackNode[0] = AI_NativePosition();
    RB::mf_Elapsed(b) = 1.0f;
    // Two steps of 0.04 from 1.0 fall on either side of the 1.05 limit: 1.04 keeps the animation
    // and 1.08 hands the slot to the teardown.
    RealStep = 0.04f;
    Frame();
    EXPECT_EQ(b->apst_TrackFunction[0], animate) << "1.04 s";
    Frame();
    EXPECT_EQ(b->apst_TrackFunction[0], teardown) << "1.08 s";
}

// The burst sits in the middle slot so that there are slots on both sides of it. Ring 1 is only
// hidden, being the template, and ring 2 is destroyed. Slot 3 then destroys the burst itself and
// the walk ends, leaving slots 4 and 5 and the halo as they were.
TEST_F(RingBurstEffect, theTeardownStopsAtASlotNamingTheBurstItself) {
    OBJ_tdst_GameObject *burst = Burst(OBJ_C_IdentityFlag_Generated);
    AI_tdst_Instance *b = AI_InstanceOf(burst);
    OBJ_tdst_GameObject *first = NativeObject({}), *later = NativeObject({}), *last = NativeObject({});
    RB::mo_Ring1(b) = AIModel_Ref(ring);
    RB::mo_Ring2(b) = AIModel_Ref(first);
    RB::mo_Ring3(b) = AIModel_Ref(burst);
    RB::mo_Ring4(b) = AIModel_Ref(later);
    RB::mo_Ring5(b) = AIModel_Ref(last);
    // The teardown is called directly, so its return value can be checked along with its effects.
    EXPECT_EQ(Run(burst, PostFx_bhv_Teardown), 6);
    EXPECT_TRUE(Hidden(ring)) << "the shown ring hidden";
    EXPECT_TRUE(AI_WasDestroyed(first));
    EXPECT_TRUE(AI_WasDestroyed(burst));
    EXPECT_FALSE(AI_WasDestroyed(later)) << "the later slots skipped";
    EXPECT_FALSE(AI_WasDestroyed(last));
    EXPECT_FALSE(Hidden(halo)) << "the halo's hide skipped";
}

} // namespace ring_burst_test
