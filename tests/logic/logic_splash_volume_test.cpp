// The splash volume around the hero's skeleton: it waits for him within its
// radius, splashes each body part inside its box at most every 0.2 s with
// both generators, marks his splash time, pushes feedback events by its
// draws, and goes back to waiting when he leaves.
#include <cstring>

#include "IO_SplashVolumeLayout.h"
#include "LevelEvent_320031F3Layout.h"
#include "VantorLayout.h"
#include "ai/builtins/AIanimation.h"
#include "logic/objects/SplashVolume.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/WellKnown.h"
#include "support/hero_test_world.h"
#include "support/particle_holder.h"

namespace {

using SV = SlotsIO_SplashVolume;

// Puts a hero and a splash volume with two particle generators into the test world. The fields are
// filled before the first frame runs the start track. The test then steps frames and reads the
// volume's state from its track function, its timers and the relay's queue.
class SplashVolume : public HeroTestWorld {
protected:
    void SetUp() override {
        HeroTestWorld::SetUp();
        waiting = BindFunction(IO_SplashVolume_C_WaitingRow, IO_SplashVolume_WaitingTrack);
        inside = BindFunction(IO_SplashVolume_C_InsideRow, IO_SplashVolume_InsideTrack);
        relay = ModelObject<SlotsLevelEvent_320031F3>(AIModel_C_Key_FeedbackRelay);
        PlaceHero({0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
        volume = ModelObject<SV>(0, {IO_SplashVolume_StartTrack});
        const float box[6] = {-5.0f, -5.0f, -5.0f, 5.0f, 5.0f, 5.0f};
        std::memcpy(volume->pst_BV, box, sizeof box);
        // The plain radius goes in here. The start track replaces it with its square on the first
        // frame, so 3 is read back as 9 later.
        SV::mf_Radius(AI_InstanceOf(volume)) = 3.0f;
        for (OBJ_tdst_GameObject *&g : generators) {
            g = NativeObject({});
            GiveParticleGenerator(g);
        }
        SV::mo_SplashGenerator1(AI_InstanceOf(volume)) = AIModel_Ref(generators[0]);
        SV::mo_SplashGenerator2(AI_InstanceOf(volume)) = AIModel_Ref(generators[1]);
    }
    // Slot 0 holds the volume's state: the test compares it with the two functions that SetUp got
    // from binding the waiting and inside rows.
    AI_tdst_Function *Track() const { return AI_InstanceOf(volume)->apst_TrackFunction[0]; }
    AI_tdst_Function *waiting = nullptr, *inside = nullptr;
    OBJ_tdst_GameObject *volume = nullptr, *relay = nullptr, *generators[2] = {};
};

TEST_F(SplashVolume, itSplashesThePartsInsideAtMostEveryFifthOfASecondUntilTheHeroLeaves) {
    AI_tdst_Instance *v = AI_InstanceOf(volume);
    Frame();
    EXPECT_FLOAT_EQ(SV::mf_Radius(v), 9.0f) << "squared at start";
    EXPECT_EQ(SV::mo_BodyPart(v, 1), AIModel_Ref(AI_EvalFunc_FindEntry_C(hero, 10)));
    EXPECT_EQ(Track(), waiting);
    int frames = 0;
    // The limit of 12 covers one full round of 11 frames, and makes a volume that never reacts
    // fail instead of looping forever.
    while (Track() != inside && frames < 12)
        Frame(), ++frames;
    ASSERT_EQ(Track(), inside) << "the hero is tested once every 11 frames";
    Frame();
    // Taken straight after the splashing frame, because later frames move GameTime on and the
    // checks below need this moment.
    const float splashed = GameTime;
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        EXPECT_GE(SV::mf_NextSplash(v, i), splashed);
        EXPECT_LE(SV::mf_NextSplash(v, i), splashed + 0.05f);
    }
    EXPECT_FLOAT_EQ(SlotsVantor::mf_WaterSplashTime(Vars()), splashed) << "wet parts mark the hero";
    Frame();
    EXPECT_FLOAT_EQ(SlotsVantor::mf_WaterSplashTime(Vars()), splashed) << "no part splashes again within 0.2 s";
    EXPECT_FLOAT_EQ(SV::mf_EnterTime(v), GameTime) << "a dry frame restarts the time inside";
    for (int i = 0; i < 40; ++i)
        Frame();
    // The number of events depends on the draws, so it is held between bounds instead of matched
    // exactly.
    const int32_t pushed = SlotsLevelEvent_320031F3::mi_QueueCount(AI_InstanceOf(relay));
    EXPECT_GE(pushed, 1) << "one draw in three pushes an event";
    EXPECT_LE(pushed, 14) << "at most one a splashing frame";

    // Leaving is decided on squared distance with a margin: 3.1 squared is 9.61, under 9 + 1,
    // while 3.2 squared is 10.24 and over it. Both places are still inside the box, so the box
    // does not decide this.
    PlaceHero({3.1f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
    Frame();
    EXPECT_EQ(Track(), inside) << "within the radius squared plus 1";
    PlaceHero({3.2f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
    Frame();
    EXPECT_EQ(Track(), waiting);
}

} // namespace
