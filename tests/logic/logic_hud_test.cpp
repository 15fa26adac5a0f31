// The HUD manager on a script world with the hero's and GlobalState's
// blocks: its start, the low-life warning (over the sound library's
// recording tool), the deactivation count, the parts' values and layout,
// the opacity's fade-in, hold and fade-out, the HUD events and the camera
// watcher. Its parts are read from the real element effect the start builds;
// the flash timers read a counter of their own, so every restart leaves a new
// stamp.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

#include "GameInterfaceManagerLayout.h"
#include "GlobalStateLayout.h"
#include "TaliseLayout.h"
#include "VantorLayout.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/builtins/AIgfxeffects.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "engine/time_recorder.h"
#include "graphics/display.h"
#include "logic/interface/GameInterfaceManager.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/ModelStubs.h"
#include "logic/shared/WellKnown.h"
#include "support/script_world.h"
#include "support/sound_script_rig.h"
#include "support/world_effects.h"

namespace hud_test {

using S = SlotsGameInterfaceManager;
using HV = SlotsVantor;

// The two effect ids are the ones the start stores in mi_HudEffect and mi_CompanionEffect.
// kHudTrack is the index into the object's track functions at which the init, main, opacity and
// resume tracks replace one another.
constexpr int32_t kHudEffect = 20, kCompanionEffect = 21, kHudTrack = 2;
constexpr uint32_t kWarning = 0xf0060062, kWarningEnd = 0xf0060064;

// The count goes up before it is returned, so the first tick is 1 and 0 stays free to mean "no
// restart" in PartView. Two reads never give the same tick, which is why a changed stamp proves a
// restart even when no game time has passed.
uint64_t g_ticks = 0;
uint64_t NextTick() { return ++g_ticks; }

// What the tests read of a part: its element's fields (zero for a part not attached).
struct PartView {
    char c_Kind; // 'D' bar gauge, 'E' icon, 'F' radial gauge, 'G' image
    uint32_t ul_Flags;
    float f_Value, f_Value2;
    float f_Y;
    uint8_t uc_HighlightMaterial;
    float f_WindowLeft; // an image's texture window
    uint64_t ul_RestartStamp; // the tick of its last restart, 0 for none
};

// Holds the script objects and the bound track functions that the tests compare against. A test
// usually sets the hero's fields, then either runs Frame() to let the tracks react or calls a HUD
// function directly.
class Hud : public ScriptWorld {
protected:
    void SetUp() override {
        ScriptWorld::SetUp();
        // Set before any HUD frame runs, so the flash timers take their stamps from NextTick from
        // the first restart on.
        EffectAnimator_SetTickSource(NextTick, 1000);
        state = ModelObject<SlotsGlobalState>(AIModel_C_Key_GlobalState);
        // With this option at 0 the opacity is held at 0, as the "option is off" case of the
        // opacity test shows, so it must be on for the HUD to appear at all.
        SlotsGlobalState::mi_OptionFlag47(AI_InstanceOf(state)) = 1;
        hero = ModelObject<SlotsVantor>(AIModel_C_Key_Hero);
        // The returned pointers are kept because Track() is compared with them by address to tell
        // which track is running.
        main = BindFunction(GameInterfaceManager_C_MainTrackKey, GameInterfaceManager_MainTrack);
        opacityOnly = BindFunction(GameInterfaceManager_C_OpacityTrackKey, GameInterfaceManager_OpacityTrack);
        resume = BindFunction(GameInterfaceManager_C_ResumeTrackKey, GameInterfaceManager_ResumeTrack);
        // The list is ordered by track index: the first two are empty, index 2 (kHudTrack) begins
        // with the init track and index 3 runs the camera watcher beside it.
        hud = ModelObject<S>(GameInterfaceManager_C_ObjectKey,
                             {nullptr, nullptr, GameInterfaceManager_InitTrack, GameInterfaceManager_CameraWatcher});
    }
    void TearDown() override {
        if (m_display) {
            // The global is cleared before the display is destroyed, so it does not point at a
            // freed display while the rest of the teardown runs.
            GFX_gpst_CurrentDisplay = nullptr;
            Display_Destroy(m_display);
        }
        // The rewind test points this global at a recorder local to its body, which is gone by
        // now, so it is cleared before the base class tears the world down.
        g_pTimeRecorder = nullptr;
        EffectAnimator_SetTickSource(nullptr, 0);
        ScriptWorld::TearDown();
    }
    AI_tdst_Instance *M() const { return AI_InstanceOf(hud); }
    AI_tdst_Instance *H() const { return AI_InstanceOf(hero); }
    AI_tdst_Function *Track() const { return M()->apst_TrackFunction[kHudTrack]; }
    // Runs the start: the effects are built, and two seconds later the main track takes over.
    void Start() {
        // The limit of 100 frames keeps a start that never hands over from looping for ever; the
        // check after it then reports the failure.
        for (int frames = 0; Track() != main && frames < 100; ++frames) Frame();
        ASSERT_EQ(Track(), main);
    }
    static PartView Part(int32_t part) {
        // A slot without an element fails the cast and gives an all-zero view, so an unattached
        // part reads as hidden and never restarted.
        const auto *element = dynamic_cast<const EffectElement *>(WorldEffectSlot(kHudEffect, part));
        if (!element) return {};
        // 'G' is what remains when none of the three casts succeeds; it is not tested for by
        // itself.
        const char kind = dynamic_cast<const BarGaugeB *>(element)     ? 'D'
                          : dynamic_cast<const IconElement *>(element) ? 'E'
                          : dynamic_cast<const RadialGauge *>(element) ? 'F'
                                                                       : 'G';
        return {kind,
                element->ul_Flags,
                element->f_Value,
                element->f_Value2,
                element->f_Y,
                element->uc_HighlightMaterial,
                element->af_Class[0],
                element->st_FlashTimer.b_Running ? element->st_FlashTimer.ul_Start : 0};
    }
    // The frames of the count in which the part was restarted.
    int RestartingFrames(int32_t part, int frames) {
        // Counts frames, not restarts: two restarts within one frame add 1. The call also advances
        // the world by that many frames, so it takes the place of Frame() in a test.
        int n = 0;
        for (int i = 0; i < frames; ++i) {
            const uint64_t stamp = Part(part).ul_RestartStamp;
            Frame();
            n += Part(part).ul_RestartStamp != stamp;
        }
        return n;
    }
    static bool Visible(int32_t part) { return Part(part).ul_Flags & 1; }
    float Opacity() const { return AI_EvalFunc_GFXEffectFloatGet_C(hud, kHudEffect, 24001); }
    int32_t Active() const {
        // Starts at -1 so that a call which writes no answer cannot be mistaken for 0 or 1.
        int32_t active = -1;
        GameInterfaceManager_fn_bIsActive(hud, &active);
        return active;
    }
    void Camera(float parameter) {
        // The display is created on first use and then reused, so later calls only change the
        // parameter. TearDown destroys it.
        if (!m_display) m_display = Display_Create();
        GFX_gpst_CurrentDisplay = m_display;
        m_display->f_EffectStrength = parameter;
    }

    OBJ_tdst_GameObject *state = nullptr, *hero = nullptr, *hud = nullptr;
    AI_tdst_Function *main = nullptr, *opacityOnly = nullptr, *resume = nullptr;

private:
    DisplayData *m_display = nullptr;
};

TEST_F(Hud, theStartBuildsBothEffectsHiddenAndHandsOverTwoSecondsLater) {
    // A quarter second is exact in binary, so the summed game time carries no rounding: eight
    // frames make 2.0 s.
    RealStep = 0.25f;
    Frame();
    EXPECT_EQ(S::mi_HudEffect(M()), kHudEffect);
    EXPECT_EQ(S::mi_CompanionEffect(M()), kCompanionEffect);
    EXPECT_NE(WorldEffect(kCompanionEffect), nullptr) << "the companion's panel";
    int attached = 0;
    // The slots run from 0 to 35. Ten-part rows start at 4, 14 and 26, so row i of a column is its
    // start plus i, and 26 + 9 = 35 is the last part.
    for (int32_t part = 0; part < 36; ++part) attached += WorldEffectSlot(kHudEffect, part) ? 1 : 0;
    EXPECT_EQ(attached, 36);
    EXPECT_EQ(Part(1).c_Kind, 'D');
    EXPECT_EQ(Part(0).c_Kind, 'F');
    EXPECT_EQ(Part(26 + 9).c_Kind, 'E');
    EXPECT_FLOAT_EQ(Part(14 + 9).f_Y, 0.141667f + 9 * 0.04375f) << "row 9";
    EXPECT_EQ(Part(25).uc_HighlightMaterial, 255) << "-1 as a byte";
    EXPECT_FLOAT_EQ(Part(1).f_Value, 1.0f) << "the hero's full life, at once";
    EXPECT_EQ(S::mi_CameraState(M()), 2);
    EXPECT_FLOAT_EQ(Opacity(), 0.0f);
    // Taken after the first frame, which has already built the effects, so the difference measures
    // the wait alone.
    const float started = GameTime;
    Start();
    EXPECT_FLOAT_EQ(GameTime - started, 2.0f) << "the hand-over after the two seconds' wait";
}

TEST_F(Hud, twoDeactivationsNeedTwoActivationsAndTheRedrawFollowsHalfASecondLater) {
    RealStep = 0.25f;
    Start();
    // The count runs 1, 2, 1, 0 through the calls below. The HUD leaves the opacity-only track
    // when it reaches 0, not at the first activation.
    GameInterfaceManager_fn_Deactivate(hud);
    EXPECT_STREQ(AIModel_LastTrace(), "GameInterfaceManager - Deactivated");
    EXPECT_EQ(Track(), opacityOnly);
    GameInterfaceManager_fn_Deactivate(hud);
    GameInterfaceManager_fn_Activate(hud);
    EXPECT_STREQ(AIModel_LastTrace(), "GameInterfaceManager - Activated");
    EXPECT_EQ(S::mi_Deactivations(M()), 1);
    EXPECT_EQ(Track(), opacityOnly) << "still hidden";
    EXPECT_EQ(Active(), 0);
    // Changed while hidden so that a redraw would show: the gauge must keep its old 1.0 until the
    // resume track ends, then read 40 / 100 = 0.4.
    HV::mi_Health(H()) = 40;
    Frame();
    EXPECT_FLOAT_EQ(Part(1).f_Value, 1.0f) << "not redrawn while hidden";
    GameInterfaceManager_fn_Activate(hud);
    EXPECT_EQ(Track(), resume);
    EXPECT_EQ(Active(), 0) << "waiting to redraw";
    // With quarter-second frames the wait is still running after two frames and ends on the third.
    // The gauge then jumps from 1.0 to 0.4, where the main track's gradual approach would have
    // moved it by 0.25 in one frame.
    for (int i = 0; i < 2; ++i) Frame();
    EXPECT_EQ(Track(), resume);
    EXPECT_FLOAT_EQ(Part(1).f_Value, 1.0f);
    Frame();
    EXPECT_EQ(Track(), main);
    EXPECT_FLOAT_EQ(Part(1).f_Value, 0.4f) << "redrawn at once half a second later";
    EXPECT_EQ(Active(), 1);

    // Only the last trace can be read back, so the count is what shows that the surplus activation
    // wrote two lines. The deactivation count stays at 0 and does not go negative, or the next
    // deactivation would be lost.
    const uint32_t traces = AIModel_gul_TraceCount;
    GameInterfaceManager_fn_Activate(hud);
    EXPECT_EQ(AIModel_gul_TraceCount - traces, 2u);
    EXPECT_STREQ(AIModel_LastTrace(), "WARNING: GameInterfaceManager - Activated once too much");
    EXPECT_EQ(S::mi_Deactivations(M()), 0);
    EXPECT_EQ(Track(), main) << "nothing else happens";
}

TEST_F(Hud, lowLivesAreDrawnAsFourAndTheCompanionGaugeHidesWithoutACompanion) {
    struct Case {
        // A life of 1 to 3 is raised to 4 before the division by the maximum of 100, so 1 draws as
        // 0.04 and a living hero keeps a visible sliver. 0 is left alone and draws an empty gauge.
        int32_t life;
        float drawn;
    } cases[] = {{0, 0.0f}, {1, 0.04f}, {3, 0.04f}, {4, 0.04f}, {57, 0.57f}};
    Start();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.life);
        HV::mi_Health(H()) = c.life;
        // With 1 as the second argument the values are written at once. No frame runs in between,
        // so a gradual approach would still show the previous case.
        GameInterfaceManager_fn_RefreshHUD(hud, 1);
        EXPECT_FLOAT_EQ(Part(1).f_Value, c.drawn);
        EXPECT_FLOAT_EQ(Part(1).f_Value2, 1.0f) << "the maximum, 100 of 100";
    }
    EXPECT_EQ(S::mo_Companion(M()), 0u);
}

// The companion's gauge shows her life level plus 1 (0 while she is down), as her hits and her regeneration
// leave it; at full life, with her countdown stopped, it is not shown.
TEST_F(Hud, theCompanionGaugeFollowsHerLifeLevel) {
    OBJ_tdst_GameObject *companion = ModelObject<SlotsTalise>(0);
    AI_tdst_Instance *her = AI_InstanceOf(companion);
    // Registers the companion in global 1, where the HUD looks her up. The slot is emptied again
    // at the end of the test, so it does not keep pointing at this object.
    AI_EvalFunc_AIGlobalSet_C(companion, 1);
    // Life 4 gives level 5, drawn as 5 / 6. Mode 4 gives level 0 even with life 3 left, while life
    // 0 in mode 1 still gives 1. In the last case a negative timer at life 5 hides the gauge, so
    // its level is not checked.
    struct Case {
        int32_t life, mode;
        float timer;
        bool shown;
        int32_t level;
    } cases[] = {{4, 1, 2.0f, true, 5}, {0, 1, 2.0f, true, 1}, {3, 4, 2.0f, true, 0}, {5, 1, -1.0f, false, 0}};
    Start();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.life);
        SlotsTalise::mi_LifeLevel(her) = c.life;
        SlotsTalise::mi_Mode(her) = c.mode;
        SlotsTalise::mf_LifeTimer(her) = c.timer;
        GameInterfaceManager_fn_RefreshHUD(hud, 1);
        EXPECT_EQ(S::mo_Companion(M()), c.shown ? AIModel_Ref(companion) : 0u);
        if (!c.shown) continue;
        EXPECT_EQ(S::mi_CompanionLevel(M()), c.level);
        EXPECT_FLOAT_EQ(AI_EvalFunc_GFXEffectFloatGet_C(hud, kCompanionEffect, 23004), float(c.level) / 6.0f);
    }
    AI_EvalFunc_AIGlobalSet_C(nullptr, 1);
}

TEST_F(Hud, theLifeGaugeApproachesItsValueAtOneAPerSecondAndMarksItsDirection) {
    RealStep = 0.25f;
    Start();
    // The target is 50 / 100 = 0.5. At one unit per second a 0.25 s frame moves the gauge by 0.25,
    // so it goes from 1.0 to 0.75 and then to 0.5.
    HV::mi_Health(H()) = 50;
    Frame();
    EXPECT_FLOAT_EQ(Part(1).f_Value, 0.75f);
    EXPECT_EQ(Part(1).ul_Flags & 0x20000, 0u) << "shrinking";
    Frame();
    EXPECT_FLOAT_EQ(Part(1).f_Value, 0.5f);
    EXPECT_EQ(RestartingFrames(1, 1), 0) << "at its value: no restart";
    // The remaining distance of 0.1 is shorter than a frame's step of 0.25, so the gauge must stop
    // at 0.6 and not overshoot to 0.75.
    HV::mi_Health(H()) = 60;
    Frame();
    EXPECT_FLOAT_EQ(Part(1).f_Value, 0.6f);
    EXPECT_NE(Part(1).ul_Flags & 0x20000, 0u) << "growing";
}

TEST_F(Hud, segmentsTanksAndTheHalfTankFollowTheHerosCounts) {
    Start();
    HV::mb_SecondWeapon(H()) = 1;
    HV::mi_MaxRewindTanks(H()) = 3;
    HV::mi_RewindTanks(H()) = 1;
    // Vell counts half tanks: 8 gives 8 / 2 = 4 frames, and 5 gives 5 / 2 = 2 full tanks with a
    // remainder of 1, drawn by the single half-tank part 25 in the next free row.
    HV::mi_MaxVell(H()) = 8;
    HV::mi_Vell(H()) = 5;
    GameInterfaceManager_fn_RefreshHUD(hud, 1);
    for (int32_t i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        // Parts 4 to 13 are the segment frames and 14 to 23 their fillings. Fillings count down
        // from the top: with 1 of 3 filled, row 3 - 1 = 2 is lit and rows 0 and 1 stay empty.
        EXPECT_EQ(Visible(4 + i), i < 3);
        EXPECT_FLOAT_EQ(Part(14 + i).f_Value, i == 2 ? 1.0f : 0.0f) << "the top segment filled";
        EXPECT_FLOAT_EQ(Part(26 + i).f_Value, i < 2 ? 1.0f : 0.0f) << "5 half tanks: two full";
        EXPECT_EQ(Visible(26 + i), i < 4) << "8 / 2 tank frames";
    }
    EXPECT_FLOAT_EQ(Part(4).f_WindowLeft, 0.015625f) << "the bottom segment's cap";
    EXPECT_FLOAT_EQ(Part(5).f_WindowLeft, 0.34375f);
    EXPECT_FLOAT_EQ(Part(6).f_WindowLeft, 0.671875f) << "the top segment's cap";
    EXPECT_FLOAT_EQ(Part(16).f_WindowLeft, 0.671875f) << "a single lit segment at the top: the right cap";
    EXPECT_TRUE(Visible(25));
    EXPECT_FLOAT_EQ(Part(25).f_Y, 0.141667f + 2 * 0.04375f) << "the half tank at row 2";
    EXPECT_FLOAT_EQ(Part(25).f_Value2, 8.0f);

    // One segment is both bottom and top, which forces a choice of cap: the bottom one wins. The
    // lit single segment above went the other way because it sat in row 2.
    HV::mi_MaxRewindTanks(H()) = 1;
    HV::mi_Vell(H()) = 4;
    GameInterfaceManager_fn_RefreshHUD(hud, 1);
    EXPECT_FLOAT_EQ(Part(4).f_WindowLeft, 0.015625f) << "the only segment: the left cap";
    EXPECT_FALSE(Visible(5));
    EXPECT_FALSE(Visible(25)) << "an even count: no half tank";

    // Without the second weapon everything but the life gauge, part 1, is hidden, even though the
    // counts set above are still in the hero's block.
    HV::mb_SecondWeapon(H()) = 0;
    GameInterfaceManager_fn_RefreshHUD(hud, 1);
    for (int32_t part = 0; part < 36; ++part) EXPECT_EQ(Visible(part), part == 1) << part;
}

TEST_F(Hud, theGaugeShowsTheRewindTheSlowMotionOrAPowersFifteenSeconds) {
    Start();
    HV::mb_SecondWeapon(H()) = 1;
    HV::mf_SlowMotionElapsed(H()) = 4.0f;
    GameTime = 100.0f;
    HV::mi_PowerStartTime(H()) = 100;
    // Mode 2 reads the slow motion's 4.0 s as 0.4. Mode 3 divides the time since the power's start
    // by 15: 7.5 / 15 = 0.5, and 40 / 15 is cut to 1. Mode 0 leaves the mode bit 0x1000 clear.
    struct Case {
        int32_t mode;
        float later, value;
        bool modeBit;
    } cases[] = {{0, 0.0f, 0.0f, false}, {2, 0.0f, 0.4f, true}, {3, 0.0f, 0.0f, true},
                 {3, 7.5f, 0.5f, true},  {3, 15.0f, 1.0f, true}, {3, 40.0f, 1.0f, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.later);
        GameTime = 100.0f + c.later;
        GameInterfaceManager_fn_SetGaugeMode(hud, c.mode);
        GameInterfaceManager_fn_RefreshHUD(hud, 1);
        EXPECT_FLOAT_EQ(Part(0).f_Value, c.value);
        EXPECT_EQ((Part(0).ul_Flags & 0x1000) != 0, c.modeBit);
        EXPECT_TRUE(Visible(0));
        EXPECT_TRUE(Visible(2));
    }
}

// The opacity alone: no track runs, the HUD is active and nothing keeps it shown.
TEST_F(Hud, theOpacityFadesInHoldsAndFadesOut) {
    Start();
    // The companion's panel follows the opacity too.
    ASSERT_NE(WorldEffect(kCompanionEffect), nullptr);
    M()->apst_TrackFunction[kHudTrack] = nullptr;
    S::mi_CameraState(M()) = 0;
    struct Case {
        const char *what;
        // In the first case the fade-in ends at 1 s, the hold lasts until 3 s and the fade-out
        // ends at 4 s, so 3.25 s reads 0.75. With 0.5 s the opacity still reads 1 at 3.25 s and is
        // 0 at 3.5 s.
        float fadeOut;
        std::vector<std::pair<float, float>> at; // seconds after the fade-in's start, opacity
    } cases[] = {
        {"fade-out of 1 s", 1.0f, {{0.0f, 0.0f}, {0.25f, 0.25f}, {1.0f, 1.0f}, {2.5f, 1.0f}, {3.25f, 0.75f},
                                   {3.75f, 0.25f}, {4.0f, 0.0f}, {5.0f, 0.0f}}},
        {"fade-out of 0: the hold ends at once", 0.0f, {{0.5f, 0.5f}, {1.0f, 0.0f}, {2.5f, 0.0f}}},
        {"fade-out of 0.5 s: written clamped", 0.5f, {{1.0f, 1.0f}, {3.0f, 1.0f}, {3.25f, 1.0f}, {3.5f, 0.0f}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // -1 means that no hold is running. Without this reset a case would begin with the hold
        // the previous one left.
        S::mf_HoldStart(M()) = -1.0f;
        S::mf_HoldDuration(M()) = 0.0f;
        S::mf_FadeOutDuration(M()) = c.fadeOut;
        GameTime = 50.0f;
        GameInterfaceManager_fn_FadeIn(hud, 1.0f);
        GameInterfaceManager_fn_FadeIn(hud, 9.0f);
        EXPECT_FLOAT_EQ(S::mf_FadeInDuration(M()), 1.0f) << "a running fade-in stays";
        // The times must rise within a case, because each update carries on from the fade and hold
        // state left by the one before.
        for (auto [t, opacity] : c.at) {
            GameTime = 50.0f + t;
            GameInterfaceManager_fn_UpdateHUDAlpha(hud);
            EXPECT_NEAR(Opacity(), opacity, 1e-5f) << t;
            EXPECT_NEAR(AI_EvalFunc_GFXEffectFloatGet_C(hud, kCompanionEffect, 23005), opacity, 1e-5f) << t;
        }
    }
    // Each case interferes halfway through a one-second fade-in, where the undisturbed opacity
    // would be 0.5, so both the forced 0 and the forced 1 stand out.
    struct Hidden {
        const char *what;
        void (*hide)(AI_tdst_Instance *hud, AI_tdst_Instance *state);
        float opacity;
    } hidden[] = {
        {"the camera holds it", [](AI_tdst_Instance *m, AI_tdst_Instance *) { S::mi_CameraState(m) = 1; }, 0.0f},
        {"the option is off",
         [](AI_tdst_Instance *, AI_tdst_Instance *g) { SlotsGlobalState::mi_OptionFlag47(g) = 0; }, 0.0f},
        {"a value changed", [](AI_tdst_Instance *m, AI_tdst_Instance *) { S::mi_Changed(m) = 1; }, 1.0f},
    };
    for (const Hidden &h : hidden) {
        SCOPED_TRACE(h.what);
        S::mi_CameraState(M()) = S::mi_Changed(M()) = 0;
        SlotsGlobalState::mi_OptionFlag47(AI_InstanceOf(state)) = 1;
        GameInterfaceManager_fn_FadeIn(hud, 1.0f);
        GameTime += 0.5f;
        h.hide(M(), AI_InstanceOf(state));
        GameInterfaceManager_fn_UpdateHUDAlpha(hud);
        EXPECT_FLOAT_EQ(Opacity(), h.opacity);
        EXPECT_FLOAT_EQ(S::mf_HoldStart(M()), -1.0f) << "no hold";
        // FadeIn ignores a request while one is running, so the current fade-in must be run to its
        // end or the next case would not start afresh.
        GameTime += 5.0f;
        GameInterfaceManager_fn_UpdateHUDAlpha(hud); // the fade-in ends
    }
}

TEST_F(Hud, eachEventFlashesItsParts) {
    Start();
    HV::mb_SecondWeapon(H()) = 1;
    HV::mi_MaxRewindTanks(H()) = 0;
    GameInterfaceManager_fn_RefreshHUD(hud, 1); // the HUD's copies: all counts 0
    HV::mi_MaxRewindTanks(H()) = 3;
    HV::mi_RewindTanks(H()) = 2;
    HV::mi_MaxVell(H()) = 6;
    HV::mi_Vell(H()) = 3;
    HV::mi_MaxHealth(H()) = 120;
    auto bits = [](std::initializer_list<int> parts) {
        // The 36 parts need a 64-bit set: the shift is done on uint64_t because bit 35 lies
        // outside an int.
        uint64_t set = 0;
        for (int part : parts) set |= uint64_t(1) << part;
        return set;
    };
    struct Case {
        // The counts set above decide the parts: 3 segments give 4 to 6, 2 filled ones give 4 and
        // 5, and 6 / 2 = 3 tank frames give 26 to 28. A Vell of 3 is one full tank, part 26, plus
        // the half tank, part 25.
        int32_t event;
        uint64_t parts;
        int32_t tankPulse; // part 26's pulse bit after the event, -1 untouched
    } cases[] = {
        {0, 0, -1},                       // a sound only
        {1, bits({3}), -1},               // the marker
        {2, bits({4, 5, 6}), -1},         // the segments up to the new count
        {3, 0, -1},                       // a shrink shows nothing
        {4, bits({4, 5}), -1},            // the filled segments
        {5, bits({24}), -1},              // the tank marker
        {6, bits({26, 27, 28}), 1},       // the tank frames, pulsing
        {7, 0, -1},
        {8, bits({25, 26}), 0},           // the full tank, then the odd half
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.event);
        std::vector<uint64_t> before(36);
        for (int32_t part = 0; part < 36; ++part) before[part] = Part(part).ul_RestartStamp;
        // The pulse bit is set first and cleared again for the case that expects it set. Each
        // event thus starts from the opposite of its expected result, and a leftover bit cannot
        // pass the check.
        AI_EvalFunc_GFXAnimatorFlagsSetMask_C(hud, kHudEffect, 26, 0x10000, 0);
        if (c.tankPulse == 1) AI_EvalFunc_GFXAnimatorFlagsSetMask_C(hud, kHudEffect, 26, 0, 0x10000);
        GameInterfaceManager_fn_PlayHUDEvent(hud, c.event);
        uint64_t restarted = 0;
        for (int32_t part = 0; part < 36; ++part)
            if (Part(part).ul_RestartStamp != before[part]) restarted |= uint64_t(1) << part;
        EXPECT_EQ(restarted, c.parts);
        if (c.tankPulse >= 0) {
            EXPECT_EQ((Part(26).ul_Flags & 0x10000) != 0, c.tankPulse == 1);
        }
    }
}

TEST_F(Hud, theMainTrackRaisesTheEventsOfTheValuesThatGrewAndHoldsTheHudShown) {
    RealStep = 0.1f;
    Start();
    HV::mb_SecondWeapon(H()) = 1;
    // One frame with the second weapon lets the HUD take over the current counts, so that the
    // change below is the only growth the next frame sees.
    Frame();
    // Segment frames start at part 4, so the fourth and fifth are 4 + 3 = 7 and 4 + 4 = 8.
    const uint64_t fourth = Part(7).ul_RestartStamp, fifth = Part(8).ul_RestartStamp;
    HV::mi_MaxRewindTanks(H()) = 5;
    Frame();
    EXPECT_EQ(Part(7).ul_RestartStamp, fourth) << "segments below the old count stay";
    EXPECT_NE(Part(8).ul_RestartStamp, fifth) << "the new fifth segment flashes";
    EXPECT_EQ(S::mi_Segments(M()), 5);
    EXPECT_EQ(S::mi_Changed(M()), 1);
    EXPECT_FLOAT_EQ(Opacity(), 1.0f) << "shown while values change";
    // Nothing grows in this frame, so the changed mark falls back to 0 and the timed hold takes
    // over from the forced opacity.
    Frame();
    EXPECT_EQ(S::mi_Changed(M()), 0);
    EXPECT_FLOAT_EQ(S::mf_HoldDuration(M()), 10.0f) << "then held ten seconds";

    // The hero's request replaces the hold length even though the ten seconds already set are
    // longer.
    AIModel_FindStub("Vantor_fn_bWantsHUD")->i_Answer = 1;
    Frame();
    EXPECT_FLOAT_EQ(S::mf_HoldDuration(M()), 2.0f) << "the hero asks for two seconds";
    AIModel_FindStub("Vantor_fn_bWantsHUD")->i_Answer = 0;
}

TEST_F(Hud, aCinematicCameraHidesTheHudUntilItsParameterFallsBack) {
    RealStep = 0.1f;
    Start();
    Camera(0.5f);
    Frame();
    EXPECT_EQ(S::mi_CameraState(M()), 1);
    EXPECT_EQ(S::mi_Deactivations(M()), 1);
    EXPECT_EQ(Track(), opacityOnly);
    // The watcher sees the same camera again. If it deactivated on each frame, the count would
    // pass 1 and the single activation on release could not bring the HUD back.
    Frame();
    EXPECT_EQ(S::mi_Deactivations(M()), 1) << "once";
    // Made-up hold values, there to show that the release clears them: the start goes back to -1
    // and the duration to 0.
    S::mf_HoldStart(M()) = 3.0f;
    S::mf_HoldDuration(M()) = 2.0f;
    Camera(0.0f);
    Frame();
    EXPECT_EQ(S::mi_CameraState(M()), 2);
    EXPECT_EQ(S::mi_Deactivations(M()), 0);
    EXPECT_FLOAT_EQ(S::mf_HoldStart(M()), -1.0f);
    EXPECT_FLOAT_EQ(S::mf_HoldDuration(M()), 0.0f);
    EXPECT_EQ(Track(), resume);
}

// The warning's sounds through the sound library's recording tool: every
// HUD sound is a one-shot whose resource id is its key's low 24 bits.
class HudSound : public Hud {
protected:
    void SetUp() override {
        Hud::SetUp();
        rig.Start();
        // Each key's script word plays the id that Plays() later looks for: 0xf0060062 keeps its
        // low 24 bits, 0x060062. The rig has to be started first because it builds those words.
        for (uint32_t key : {kWarning, kWarningEnd})
            if (!AIModel_BindKey(key, SoundScriptRig::Word(rig.Play(int32_t(key & 0xffffffu)))))
                ADD_FAILURE() << "the key table is full";
    }
    void TearDown() override {
        // Torn down in the reverse of the order in SetUp, so the rig stops while the script world
        // still exists.
        rig.Stop();
        Hud::TearDown();
    }
    int Plays(uint32_t key) const {
        // Counts over everything played since the rig started, so the tests compare the number
        // before and after a frame or expect a running total.
        int n = 0;
        for (int32_t id : rig.m_Tool.Played()) n += id == int32_t(key & 0xffffffu) ? 1 : 0;
        return n;
    }

    SoundScriptRig rig;
};

TEST_F(HudSound, aLowLifeWarnsEveryThirtySecondsWithAnEndThreeSecondsLaterAndPulsesTheGauge) {
    RealStep = 0.25f;
    // 24 is just below the limit: the next test shows that 25 ends the warning. It is set before
    // the start so that the main track finds it low in its first frame, which is k = 0.
    HV::mi_Health(H()) = 24;
    Start();
    std::vector<int> warnings, ends, pulses;
    // At 0.25 s a frame, 120 frames are 30 s, 12 are 3 s and 3 are 0.75 s. Running to 136 takes in
    // the second warning at 120 and its end at 132.
    for (int k = 0; k <= 136; ++k) {
        const int w = Plays(kWarning), e = Plays(kWarningEnd);
        const uint64_t restarts = Part(1).ul_RestartStamp;
        Frame();
        if (Plays(kWarning) != w) warnings.push_back(k);
        if (Plays(kWarningEnd) != e) ends.push_back(k);
        if (Part(1).ul_RestartStamp != restarts) pulses.push_back(k);
    }
    EXPECT_EQ(warnings, (std::vector<int>{0, 120}));
    EXPECT_EQ(ends, (std::vector<int>{12, 132}));
    std::vector<int> every;
    for (int k = 0; k <= 136; k += 3) every.push_back(k);
    EXPECT_EQ(pulses, every) << "every 0.75 s, a new cycle keeping the step";
    EXPECT_NE(Part(1).ul_Flags & 0x10000, 0u);
}

TEST_F(HudSound, aWarningEndsWhenLifeRisesAndIsSilencedByARewind) {
    RealStep = 0.25f;
    HV::mi_Health(H()) = 10;
    Start();
    Frame();
    ASSERT_EQ(Plays(kWarning), 1);
    ASSERT_NE(S::mi_WarningSound(M()), -1);
    // The rise comes one frame after the warning began, long before its end is due at three
    // seconds, so an end sound in this frame can only come from the rise.
    HV::mi_Health(H()) = 25;
    int restarts = RestartingFrames(1, 1);
    EXPECT_EQ(Plays(kWarningEnd), 1) << "at once";
    EXPECT_EQ(S::mi_WarningSound(M()), -1);
    EXPECT_FLOAT_EQ(S::mf_WarningStart(M()), -1.0f);
    // Eight frames are 2 s, enough for two pulses at 0.75 s if the pulsing had gone on. The one
    // restart was counted in the frame above, when the gauge grew from 0.10 to 0.25.
    restarts += RestartingFrames(1, 8);
    EXPECT_EQ(restarts, 1) << "one restart as the value grew, no pulses";

    // The second warning comes in the next frame, not thirty seconds after the first, because
    // ending a warning also reset its start time to -1.
    HV::mi_Health(H()) = 10;
    Frame();
    ASSERT_EQ(Plays(kWarning), 2);
    CTimeRecorder recorder;
    recorder.i_State = REC_C_PlayingBack;
    g_pTimeRecorder = &recorder;
    Frame();
    EXPECT_EQ(S::mi_WarningSound(M()), -1) << "forgotten";
    EXPECT_FLOAT_EQ(S::mf_LastPulse(M()), -1.0f);
    // Twenty frames are 5 s, longer than the three seconds after which an end sound would normally
    // follow, so a count still at 1 shows that it was dropped and not just late.
    for (int i = 0; i < 20; ++i) Frame();
    EXPECT_EQ(Plays(kWarningEnd), 1) << "the rewind lowers the sound instead of ending it";
    EXPECT_EQ(Plays(kWarning), 2) << "no warning while the rewind plays";
}

} // namespace hud_test
