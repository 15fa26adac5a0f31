// The screen effect (type 26): what each variant sends to the post-processing
// effects frame by frame, its commands, its end and the restore at destroy,
// watched through a recorder in place of the renderer's entry points, and
// once through the real post-processing manager.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "graphics/effects/effect.h"
#include "graphics/effects/effect_screen.h"
#include "graphics/pc/postfx_mgr.h"
#include "tests/graphics/effects/effect_fixture.h"

namespace {

// The last value sent to each (effect, parameter), the enabled effects, and
// the glow's spread: set through 8 and read through 7, as the renderer does.
struct PostFXRecord {
    // Keeps only the latest value, so a test that must see a fresh send erases or clears it first.
    std::map<std::pair<uint32_t, uint32_t>, float> sent;
    std::set<uint32_t> enabled;
    // The spreads in the order they were set, because the map above would show only the last step.
    std::vector<float> spreadsSet;
    float spread = 4.0f;
};
// Global because the entry points are plain functions with no argument that could carry a
// recorder.
PostFXRecord g_record;

void RecordEnabled(uint32_t number, int32_t on) {
    if (on) g_record.enabled.insert(number);
    else g_record.enabled.erase(number);
}
void RecordParam(uint32_t number, uint32_t parameter, float value) {
    g_record.sent[{number, parameter}] = value;
    // Closes the loop the effect depends on: it steps the spread by reading value 7 and writing
    // value 8, so a write has to show up in the next read.
    if (number == 21 && parameter == 8) {
        g_record.spread = value;
        g_record.spreadsSet.push_back(value);
    }
}
float RecordValue(uint32_t number, uint32_t parameter) {
    return number == 21 && parameter == 7 ? g_record.spread : 0.0f;
}

// Fixture that swaps the table of entry points for the recorder and puts it back afterwards. Tests
// create the effect with Make, steer it with Send, run frames and look at what reached g_record.
struct ScreenEffects : EffectTypes {
    // Copied by the member initialiser, which runs before the constructor body overwrites the
    // table.
    ScreenEffect_tdst_PostFX saved = ScreenEffect_gst_PostFX;

    ScreenEffects() {
        g_record = {};
        ScreenEffect_gst_PostFX = {RecordEnabled, RecordParam, RecordValue};
    }
    ~ScreenEffects() override {
        // Destroying a screen effect sends its restore values, so the lists are emptied while the
        // recorder still stands in; only then does the real table return.
        for (SpecialEffect **list : {autoList, keyed, high}) Effect_DestroyList(list, 0);
        ScreenEffect_gst_PostFX = saved;
    }
    ScreenEffect *Make(int variant, int key = 1) {
        auto *s = Create<ScreenEffect>(26, key);
        if (s) Effect_SetIntParam(keyed, key, 26101, variant);
        return s;
    }
    void Send(int command, int key = 1) { Effect_SetIntParam(keyed, key, 26100, command); }
    float Sent(uint32_t number, uint32_t parameter) {
        auto found = g_record.sent.find({number, parameter});
        // -1 marks a parameter that was not sent, so a missing send cannot pass for a level of 0.
        return found == g_record.sent.end() ? -1.0f : found->second;
    }
    bool Alive(int key = 1) { return Effect_FindByKey(keyed, key) != nullptr; }
};

TEST_F(ScreenEffects, shouldRiseHoldAndFallTheTrailInVariantOne) {
    ScreenEffect *s = Make(1);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(Effect_FindByKey(keyed, 1)->uw_State & 0x09, 0x09);
    Send(1);
    struct Step {
        float at, alpha;
        int stage;
    };
    // A frame sends the level for the time reached so far and adds its own length afterwards: the
    // first sends 0, the second 0.2 x 1.75 = 0.35, the third 0.7 at 0.4 s, which also ends the
    // rise.
    for (Step step : {Step{0.0f, 0.0f, 0}, {0.2f, 0.35f, 0}, {0.4f, 0.7f, 1}}) {
        // Without this, the value of the frame before could stand in for one that was not sent.
        g_record.sent.erase({1, 0});
        Frame(0.2f);
        EXPECT_EQ(g_record.enabled.count(1), 1u);
        EXPECT_NEAR(Sent(1, 0), step.alpha, 1e-5f) << "at " << step.at << " s";
        EXPECT_EQ(s->l_Stage, step.stage) << "at " << step.at << " s";
    }
    g_record.sent.clear();
    Frame(0.2f);
    EXPECT_TRUE(g_record.sent.empty()) << "holding sends nothing";
    Send(2);
    // The fall starts from time 0 too, so its first frame repeats the full 0.7 and the third, at
    // 0.4 s, switches the trail off.
    Frame(0.2f);
    EXPECT_NEAR(Sent(1, 0), 0.7f, 1e-5f);
    Frame(0.2f);
    EXPECT_NEAR(Sent(1, 0), 0.35f, 1e-5f);
    Frame(0.2f);
    EXPECT_EQ(g_record.enabled.count(1), 0u) << "the fall's end switches the trail off";
    Frame(0.2f);
    EXPECT_FALSE(Alive()) << "finished, then freed";
}

TEST_F(ScreenEffects, shouldAddThePulseToSlotFiveAndFlashTheGlowForOneFrame) {
    ScreenEffect *s = Make(2);
    ASSERT_NE(s, nullptr);
    Send(1);
    for (int i = 0; i < 3; ++i) Frame(0.2f);
    ASSERT_EQ(s->l_Stage, ScreenEffect_Holding);
    EXPECT_NEAR(Sent(5, 0), 0.1f, 1e-5f);
    Send(3);
    struct Step {
        float pulseTime, value;
    };
    // The pulse is a triangle laid over the held 0.1: it climbs to 0.6 at 0.15 s and returns to
    // nothing at 0.3 s. At 0.075 s it adds 0.3, giving 0.4. The last step shows the level staying
    // at 0.1 afterwards.
    for (Step step : {Step{0.0f, 0.1f}, {0.075f, 0.4f}, {0.15f, 0.7f}, {0.225f, 0.4f}, {0.3f, 0.1f}, {0.375f, 0.1f}}) {
        Frame(0.075f);
        EXPECT_NEAR(Sent(5, 0), step.value, 1e-4f) << "pulse at " << step.pulseTime << " s";
    }
    EXPECT_EQ(s->ul_PulseFlags & ScreenEffect_C_Pulse, 0u) << "the pulse ends after 0.3 s";
    Send(4);
    Frame(0.02f);
    // The flash writes values 0 and 7 of the glow for one frame and the next frame writes them
    // back. The recorder's spread does not follow, since only value 8 changes it.
    EXPECT_EQ(Sent(21, 0), 0.0f);
    EXPECT_EQ(Sent(21, 7), 2.0f);
    Frame(0.02f);
    EXPECT_EQ(Sent(21, 0), 1.0f) << "a flash lasts one frame";
    EXPECT_EQ(Sent(21, 7), 4.0f);
    Send(2);
    // Three frames at 0, 0.2 and 0.4 s of the fall. The last switches slot 5 off and marks the
    // effect finished, but it stays in the list until the next frame, so it can still be looked up
    // here.
    Frame(0.2f);
    Frame(0.2f);
    Frame(0.2f);
    EXPECT_EQ(g_record.enabled.count(5), 0u);
    EXPECT_EQ(Effect_FindByKey(keyed, 1)->uw_State & Effect_State_Finished, Effect_State_Finished);
}

TEST_F(ScreenEffects, shouldBurstVariantOneAsVariantZero) {
    ScreenEffect *s = Make(1);
    ASSERT_NE(s, nullptr);
    Send(5);
    Frame(0.15f);
    // The burst changes the variant itself, so from here on the effect drives slot 17 and no
    // longer the trail.
    EXPECT_EQ(s->l_Variant, 0);
    EXPECT_EQ(s->l_Stage, ScreenEffect_Burst);
    EXPECT_EQ(g_record.enabled.count(17), 1u);
    EXPECT_EQ(Sent(17, 5), 0.0f) << "the bell starts at 0";
    Frame(0.15f);
    EXPECT_NEAR(Sent(17, 5), 0.3f, 1e-5f) << "its top at 0.15 s";
    EXPECT_NEAR(Sent(17, 9), 200.0f, 1e-3f);
    // These two frames run at 0.3 s and 0.35 s of the burst, so the check holds whether or not 0.3
    // s itself still belongs to the bell.
    Frame(0.05f);
    Frame(0.05f);
    EXPECT_EQ(g_record.enabled.count(17), 0u) << "switched off after 0.3 s";
    Frame(0.05f);
    EXPECT_FALSE(Alive());
}

TEST_F(ScreenEffects, shouldOnlyClearAPulseCommandOnVariantsZeroAndOne) {
    for (int variant : {0, 1}) {
        SCOPED_TRACE(variant);
        // Twins that differ only in the command one of them receives: equal stages and times after
        // the same frame show that the pulse command had no other effect.
        ScreenEffect *with = Make(variant, 1), *without = Make(variant, 2);
        ASSERT_TRUE(with && without);
        Send(3, 1);
        g_record = {};
        TIM_gf_FrameDelta = 0.1f;
        Effect_RenderList(keyed, 1);
        EXPECT_EQ(with->l_Command, 0);
        EXPECT_EQ(with->ul_PulseFlags, 0u);
        EXPECT_EQ(with->l_Stage, without->l_Stage);
        EXPECT_EQ(with->f_StageTime, without->f_StageTime);
        EXPECT_EQ(with->f_PulseTime, 0.0f);
        // Frees keys 1 and 2 for the next variant; the two pointers are dead from here on.
        Effect_DestroyList(keyed, 0);
    }
}

TEST_F(ScreenEffects, shouldStepTheGlowSpreadDownThenRiseAndStepItBackUpToFourAtTheEnd) {
    ScreenEffect *s = Make(0);
    ASSERT_NE(s, nullptr);
    Effect_SetFloatParam(keyed, 1, 26000, 1.0f);
    Send(1);
    // One step down per frame, each read back through value 7, from the recorder's 4 to 0. The
    // rise cannot begin before the spread is 0.
    for (int i = 0; i < 4; ++i) Frame(0.1f);
    EXPECT_EQ(g_record.spreadsSet, (std::vector<float>{3, 2, 1, 0}));
    EXPECT_EQ(Sent(21, 5), 0.0f) << "the glow's level cleared at the last step";
    EXPECT_EQ(s->f_StageTime, 0.1f) << "the rise starts after the last step";
    Frame(0.1f);
    // With intensity 1 and 0.1 s of rise, level A is 0.015 + 0.075 = 0.09 and level B is 7.5 +
    // 11.25 = 18.75.
    EXPECT_NEAR(s->f_LevelA, 0.5f * 0.03f + 0.1f * 0.75f, 1e-5f) << "shifted by the intensity";
    EXPECT_NEAR(s->f_LevelB, 0.5f * 15.0f + 0.1f * 112.5f, 1e-4f);
    EXPECT_EQ(Sent(17, 5), s->f_LevelA);
    EXPECT_EQ(Sent(21, 0), 0.0f);
    EXPECT_NEAR(Sent(24, 5), 45.0f, 1e-4f);
    // The rise runs on through 0.2, 0.3 and 0.4 s, and 0.4 x 450 gives the 180 on which the hold
    // begins.
    for (int i = 0; i < 3; ++i) Frame(0.1f);
    ASSERT_EQ(s->l_Stage, ScreenEffect_Holding);
    EXPECT_EQ(Sent(24, 5), 180.0f);
    Frame(0.1f);
    // The hold swings around the level where the rise ended: 7.5 + 0.4 x 112.5 = 52.5, plus the
    // sine term of about 2.96.
    EXPECT_NEAR(Sent(21, 5), 0.5f * 15.0f + std::sin(0.3f) * 10.0f + 45.0f, 1e-4f) << "the hold's first 0.1 s";
    EXPECT_NEAR(Sent(24, 7), std::sin(0.025f) * 6.2832f, 1e-5f);
    Send(2);
    g_record.spreadsSet.clear();
    for (int i = 0; i < 4; ++i) Frame(0.1f);
    EXPECT_TRUE(g_record.spreadsSet.empty()) << "the levels fall first";
    // The way back takes one frame per step, 1 to 4. Alive ends the loop should the effect be
    // freed sooner.
    for (int i = 0; i < 4 && Alive(); ++i) Frame(0.1f);
    EXPECT_EQ(g_record.spreadsSet, (std::vector<float>{1, 2, 3, 4}));
    EXPECT_EQ(g_record.enabled.count(17), 0u);
    EXPECT_EQ(Sent(21, 5), 128.0f);
    // One frame for the effect to read 4 and finish, one more for the list to free it.
    Frame(0.1f);
    Frame(0.1f);
    EXPECT_FALSE(Alive()) << "finished once value 7 reads 4";
}

TEST_F(ScreenEffects, shouldGiveBackTheEffectsOfItsVariantWhenDestroyedEarly) {
    struct Case {
        int variant;
        std::set<uint32_t> enabledAfter; // of 1, 5, 17 and 24 on before
    };
    // Each variant owns different slots: 0 has 17 and 24, 1 has 1, 2 has 5. They are switched off
    // even though no command was sent and no frame ran.
    for (const Case &c : {Case{0, {1, 5}}, Case{1, {5, 17, 24}}, Case{2, {1, 17, 24}}}) {
        SCOPED_TRACE(c.variant);
        g_record = {};
        // The four slots start switched on so that a slot wrongly left on or wrongly switched off
        // shows in the comparison.
        g_record.enabled = {1, 5, 17, 24};
        ASSERT_NE(Make(c.variant), nullptr);
        Effect_RemoveByKey(keyed, 1);
        EXPECT_FALSE(Alive());
        EXPECT_EQ(g_record.enabled, c.enabledAfter);
        // Only variant 0 touches the glow while it runs without a flash, so only it has glow
        // values to give back; the other two send nothing.
        if (c.variant == 0) {
            EXPECT_EQ(Sent(21, 0), 1.0f);
            EXPECT_EQ(Sent(21, 5), 128.0f);
            EXPECT_EQ(Sent(21, 8), 4.0f);
        } else {
            EXPECT_TRUE(g_record.sent.empty());
        }
    }
}

TEST_F(ScreenEffects, shouldKeepObjectParametersInTheirOwnWords) {
    ScreenEffect *s = Make(2);
    ASSERT_NE(s, nullptr);
    OBJ_tdst_GameObject *a = VisibleOwner(), *b = VisibleOwner();
    Effect_SetObjectParam(keyed, 1, 26300, a);
    Effect_SetObjectParam(keyed, 1, 26301, b);
    EXPECT_EQ(s->apst_Objects[0], a);
    EXPECT_EQ(s->apst_Objects[1], b);
    // The pulse state must still be zero after both pointers are stored, and the frame below then
    // runs with the objects set.
    EXPECT_EQ(s->ul_PulseFlags, 0u);
    EXPECT_EQ(s->f_PulseTime, 0.0f);
    Frame(0.1f);
    EXPECT_TRUE(Alive());
}

// Through the renderer's own entry points: the trail's alpha and the glow's spread read back.
TEST_F(EffectTypes, shouldDriveTheRenderersTrailThroughItsEntryPoints) {
    // This test uses the plain fixture, so the calls go to the real manager, which has to be
    // initialised before the effect sends anything.
    g_PostFXMgr.Init(nullptr, nullptr);
    ASSERT_EQ(Effect_CreateWithKey(keyed, 26, 1, nullptr), 1);
    Effect_SetActiveBit(keyed, 1, 0, 1);
    Effect_SetIntParam(keyed, 1, 26101, 1);
    Effect_SetIntParam(keyed, 1, 26100, 1);
    Frame(0.2f);
    // As with the recorder, the second frame sends the level for 0.2 s, hence 0.35.
    Frame(0.2f);
    EXPECT_EQ(PostFX_IsEffectEnabled(1), 1);
    EXPECT_NEAR(PostFX_GetEffectValue(1, 0), 0.35f, 1e-5f);
    Effect_RemoveByKey(keyed, 1);
    EXPECT_EQ(PostFX_IsEffectEnabled(1), 0);

    // Variant 0 from the glow's spread at start (3.8) through a rise, a hold
    // and a fall: it ends with the spread read back as 4.
    ASSERT_EQ(Effect_CreateWithKey(keyed, 26, 1, nullptr), 1);
    Effect_SetActiveBit(keyed, 1, 0, 1);
    Effect_SetIntParam(keyed, 1, 26100, 1);
    // From 3.8 the spread needs four steps, the last one stopping at 0 instead of -0.2. The rise
    // takes four more frames and the remaining ones hold.
    for (int i = 0; i < 12; ++i) Frame(0.1f);
    EXPECT_EQ(PostFX_IsEffectEnabled(17), 1);
    EXPECT_EQ(PostFX_GetEffectValue(21, 7), 0.0f);
    Effect_SetIntParam(keyed, 1, 26100, 2);
    // About four frames of falling, four of stepping up and two to finish and be freed, so twelve
    // leave some room; the loop stops once the key is gone.
    for (int i = 0; i < 12 && Effect_FindByKey(keyed, 1); ++i) Frame(0.1f);
    EXPECT_EQ(Effect_FindByKey(keyed, 1), nullptr);
    EXPECT_EQ(PostFX_GetEffectValue(21, 7), 4.0f);
    EXPECT_EQ(PostFX_IsEffectEnabled(17), 0);
    // Comes after the effects are gone, because removing one still calls into the manager.
    g_PostFXMgr.Destroy();
}

} // namespace
