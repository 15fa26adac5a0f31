// The proximity glow beside the hero: it waits for the hero with its key
// (his word 463) within 10 m, then fades its layer linearly in the squared
// distance, full from 2 m in, none at 10 m, and goes back to waiting beyond.
#include <cmath>

#include "IO_ProximityGlowLayout.h"
#include "VantorLayout.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "logic/hero/Vantor.h"
#include "logic/objects/ProximityGlow.h"
#include "logic/shared/AIModel.h"
#include "support/hero_test_world.h"
#include "support/material_rig.h"

namespace {

// Runs the glow frame by frame against a hero moved along the X axis and reads the result from its
// material layer. SetUp binds the shown and the waiting function and keeps both rows, so a test
// tells the two states apart by the row on track 0. The glow's key is 3, which the hero's word
// must equal.
class ProximityGlow : public HeroTestWorld {
protected:
    void SetUp() override {
        HeroTestWorld::SetUp();
        AI_EvalFunc_AIGlobalSet_C(hero, 0);
        glowRow = BindFunction(IO_ProximityGlow_C_GlowRow, IO_ProximityGlow_GlowTrack);
        hiddenRow = BindFunction(IO_ProximityGlow_C_HiddenRow, IO_ProximityGlow_HiddenTrack);
        glow = ModelObject<SlotsIO_ProximityGlow>(0, {IO_ProximityGlow_InitTrack});
        GiveLayeredMaterial(glow, 2, 1, false);
        SlotsIO_ProximityGlow::mi_GlowKey(AI_InstanceOf(glow)) = 3;
    }
    void HeroAt(float distance) { PlaceHero({distance, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}); }
    int32_t Active() const { return TestLayerActive(glow, 1, 0); }
    int32_t Alpha() const { return TestLayerAlpha(glow, 1, 0); }
    AI_tdst_Function *Track() const { return AI_InstanceOf(glow)->apst_TrackFunction[0]; }
    AI_tdst_Function *glowRow = nullptr, *hiddenRow = nullptr;
    OBJ_tdst_GameObject *glow = nullptr;
};

TEST_F(ProximityGlow, itWaitsForTheHeroWithItsKeyThenFadesWithTheSquaredDistance) {
    HeroAt(5.0f);
    SlotsVantor::mi_SwordKind(Vars()) = 2;
    int32_t value = -1;
    Vantor_fn_GetWord463(hero, &value);
    EXPECT_EQ(value, 2);
    // Thirty frames span at least two of the 11-frame tests, so staying hidden at 5 m comes from
    // key 2 against 3, not from a test that has yet to come round.
    for (int i = 0; i < 30; ++i)
        Frame();
    EXPECT_EQ(Track(), hiddenRow);
    EXPECT_EQ(Active(), 0) << "another key: nothing shown";

    SlotsVantor::mi_SwordKind(Vars()) = 3;
    int frames = 0;
    while (Track() != glowRow && frames < 12)
        Frame(), ++frames;
    ASSERT_EQ(Track(), glowRow) << "tested once every 11 frames";
    EXPECT_EQ(Active(), 1);

    // The level is 255 * (100 - d * d) / 96, cut down to a step of 8: 6 m gives 170, so 168; 8 m
    // gives 95.6, so 88. At 1 m it is held at full, 255, so 248.
    const struct {
        float distance;
        int32_t level; // in steps of 8
    } cases[] = {{1.0f, 248}, {2.0f, 248}, {6.0f, 168}, {8.0f, 88}, {10.0f, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.distance);
        HeroAt(c.distance);
        Frame();
        EXPECT_EQ(Alpha(), c.level);
        EXPECT_EQ(Track(), glowRow);
    }
    HeroAt(10.5f);
    Frame();
    EXPECT_EQ(Active(), 0) << "beyond 10 m the layer goes off";
    EXPECT_EQ(Track(), hiddenRow);
    int32_t none = -1;
    Vantor_fn_GetWord463(nullptr, &none);
    EXPECT_EQ(none, 0);
}

} // namespace
