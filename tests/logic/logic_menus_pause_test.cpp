// The in-game interface model's pause: freezing and resuming the game, the
// pause button with its cool-down, the overlay's fade, the procedures that
// leave the pause, the state page and the interface voices.
#include "CombatMgrLayout.h"
#include "GameInterfaceManagerLayout.h"
#include "GlobalStateLayout.h"
#include "MenusLayout.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/builtins/AIgfxeffects.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/time_recorder.h"
#include "logic/interface/GameInterfaceManager.h"
#include "logic/interface/Interface.h"
#include "logic/interface/Menus.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/ModelStubs.h"
#include "logic/shared/WellKnown.h"
#include "menus/ingame/CGameMenuManager.h"
#include "sdk/INOut/INOjoystick.h"
#include "sound/sound_interface.h"
#include "sound/sound_managers.h"
#include "support/menus_world.h"
#include "support/particle_holder.h"

namespace menus_pause_test {

using S = SlotsMenus;
using GS = SlotsGlobalState;

// The pause overlay's fade reads the panel's opacity back.

class MenusPause : public MenusWorld {
protected:
    // The counter is read from the HUD's instance at the moment of the call, so a test can compare
    // it before and after a step. Pausing adds a deactivation and resuming takes it away; 0 means
    // the HUD shows.
    int32_t HudDeactivations() const { return SlotsGameInterfaceManager::mi_Deactivations(AI_InstanceOf(hud)); }
};

TEST_F(MenusPause, pauseAndResumeComeInPairsAndRestoreTheTimeFactor) {
    for (bool recording : {true, false}) {
        SCOPED_TRACE(recording ? "recording" : "not recording");
        AIModel_ResetStubs();
        recorder.i_State = recording ? REC_C_Recording : REC_C_Idle;
        // Half speed is chosen because it differs from the 1.0 that holds during a pause. The
        // resume can then be seen to bring back the stored value and not merely a default.
        AI_EvalFunc_TIMEFactorSet_C(0.5f);
        // The pause count is compared with this starting value, so the check is that one pause
        // adds exactly one and its resume takes exactly one away.
        const int pauses = AI_gi_TimePauseCount;
        Interface_fn_PauseGame(menus);
        EXPECT_FLOAT_EQ(AI_EvalFunc_TIMEFactorGet_C(), 1.0f) << "paused";
        EXPECT_EQ(AI_gi_TimePauseCount, pauses + 1);
        EXPECT_FLOAT_EQ(S::mf_PausedTimeFactor(M()), 0.5f);
        EXPECT_EQ(HudDeactivations(), 1) << "the HUD is hidden";
        EXPECT_EQ(S::mi_RecorderWasRecording(M()), recording ? 1 : 0);
        EXPECT_FALSE(recorder.IsRecording()) << "the recording waits through the pause";
        // Both rounds put the recorder in the paused state by hand, so the resume can tell them
        // apart only by the flag stored when the pause began. With the flag at 1 the recorder
        // leaves the paused state; with 0 it must stay there.
        recorder.i_State = REC_C_Paused;
        Interface_fn_ResumeGame(menus);
        EXPECT_FLOAT_EQ(AI_EvalFunc_TIMEFactorGet_C(), 0.5f);
        EXPECT_FLOAT_EQ(S::mf_PausedTimeFactor(M()), 1.0f);
        EXPECT_EQ(AI_gi_TimePauseCount, pauses);
        EXPECT_EQ(HudDeactivations(), 0) << "the HUD shows again";
        EXPECT_EQ(recorder.IsPaused(), !recording) << "only a recording that was paused restarts";
    }
}

// The pause button opens the menu, is ignored for 15 frames, then closes it;
// the fade-out resumes the game once the overlay is gone.
TEST_F(MenusPause, thePauseButtonFreezesAndResumesAfterItsCoolDown) {
    ASSERT_TRUE(MakeOverlay()) << "the overlay is a screen panel";
    OnFrameTrack();
    AI_EvalFunc_TIMEFactorSet_C(0.5f);
    Press();
    EXPECT_EQ(S::mi_PauseMenuOpen(M()), 1);
    EXPECT_EQ(AI_gi_TimePauseCount, 1);
    EXPECT_EQ(Track(3), Bound(Menus_C_PauseFadeInTrackKey));
    int frames = 0;
    // The limit of 20 frames turns a fade that never ends into a failed count below, instead of a
    // test that hangs.
    while (Track(3) && frames < 20) {
        Frame();
        ++frames;
    }
    EXPECT_EQ(frames, 5) << "the fade-in opens the pause page once the overlay is opaque, six frames from the press";
    EXPECT_EQ(Manager().Top(), Manager().Page(S::mi_PausePage(M()), "test"));
    // A press takes a frame too, so the cool-down runs on while the button is being ignored. With
    // 5 frames spent on the fade, 15 - 5 = 10 presses use up the rest, and the next press is the
    // first one accepted.
    for (int i = 0; i < 15 - frames; ++i) Press();
    EXPECT_EQ(S::mi_PauseMenuOpen(M()), 1) << "the cool-down ignores the button";
    Press();
    EXPECT_EQ(S::mi_PauseMenuOpen(M()), 0);
    // Closing starts the cool-down afresh at its full 15, so a quick press cannot reopen the menu
    // while the overlay is still fading out.
    EXPECT_EQ(S::mi_PauseCoolDown(M()), 15);
    EXPECT_EQ(AI_gi_TimePauseCount, 1) << "the fade-out resumes";
    // The open flag falls at once, but the time pause is held until the overlay is gone. Six
    // frames cover the whole fade from 1 to 0, after which track 3 resumes the game and clears
    // itself.
    for (int i = 0; i < 6; ++i) Frame();
    EXPECT_EQ(AI_gi_TimePauseCount, 0);
    EXPECT_FLOAT_EQ(AI_EvalFunc_TIMEFactorGet_C(), 0.5f);
    EXPECT_EQ(Track(3), nullptr);
}

// The hero's debug pause opens the same menu: the game freezes, the fade-in
// opens the pause page, and closing the menu fades out and resumes.
TEST_F(MenusPause, theDebugPauseFreezesOpensThePausePageAndResumesWhenClosed) {
    ASSERT_TRUE(MakeOverlay()) << "the overlay is a screen panel";
    OnFrameTrack();
    AI_EvalFunc_TIMEFactorSet_C(0.5f);
    Interface_fn_DebugPause(menus);
    EXPECT_EQ(S::mi_PauseMenuOpen(M()), 1);
    EXPECT_EQ(AI_gi_TimePauseCount, 1);
    EXPECT_FLOAT_EQ(AI_EvalFunc_TIMEFactorGet_C(), 1.0f);
    EXPECT_EQ(HudDeactivations(), 1);
    for (int frames = 0; Track(3) && frames < 20; ++frames) Frame();
    EXPECT_EQ(Manager().Top(), Manager().Page(S::mi_PausePage(M()), "test")) << "the pause page is open";
    EXPECT_EQ(AI_gi_TimePauseCount, 1) << "still paused while the page shows";
    // The close is called directly and not through the button, so this test need not wait for the
    // cool-down to run out first.
    Interface_fn_ClosePauseMenu(menus);
    EXPECT_EQ(S::mi_PauseMenuOpen(M()), 0);
    for (int i = 0; i < 6; ++i) Frame();
    EXPECT_EQ(AI_gi_TimePauseCount, 0) << "the fade-out resumes";
    EXPECT_FLOAT_EQ(AI_EvalFunc_TIMEFactorGet_C(), 0.5f);
    EXPECT_EQ(HudDeactivations(), 0);
    EXPECT_EQ(Track(3), nullptr);
}

TEST_F(MenusPause, thePauseButtonIsIgnoredWhileDisabledOrInASaveSequence) {
    OnFrameTrack();
    // Each row sets one of the three fields and leaves the other two at 0, so a refused press can
    // be put down to that field alone. The box value is negative because a message box counts as
    // busy during its opening and closing steps too, not just while it shows.
    struct Case {
        const char *name;
        int32_t disabled, saveStage, box;
    } cases[] = {{"disabled", 1, 0, 0}, {"save sequence", 0, 1, 0}, {"message box", 0, 0, -5}};
    for (const Case &c : cases) {
        S::mi_PauseDisabled(M()) = c.disabled;
        S::mi_SaveStage(M()) = c.saveStage;
        S::mi_BoxState(M()) = c.box;
        // Clearing the cool-down rules it out as the reason for the ignored press, which would
        // otherwise make the case pass for the wrong cause.
        S::mi_PauseCoolDown(M()) = 0;
        Press();
        EXPECT_EQ(S::mi_PauseMenuOpen(M()), 0) << c.name;
        EXPECT_EQ(AI_gi_TimePauseCount, 0) << c.name;
    }
}

TEST_F(MenusPause, theOverlayFadesInSixStepsAndShowsAtOnceWhenInstant) {
    ASSERT_TRUE(MakeOverlay()) << "the overlay is a screen panel";
    S::mi_OverlayEffect(M()) = 87;
    S::mi_PauseMenuOpen(M()) = 1;
    std::vector<float> steps;
    for (int i = 0; i < 6; ++i) {
        // The second argument picks the manner of the change: 0 moves the opacity one step per
        // call, 1 jumps straight to the end value. The direction comes from the open flag set
        // above.
        Menus_fn_UpdatePauseOverlay(menus, 0);
        steps.push_back(Opacity());
    }
    // The fifth and sixth samples together pin the speed: a faster fade would already be at 1 on
    // the fifth, and a slower one would miss it on the sixth.
    EXPECT_LT(steps[4], 1.0f);
    EXPECT_FLOAT_EQ(steps[5], 1.0f) << "six frames from 0 to 1";
    EXPECT_EQ(S::mi_OverlayShown(M()), 1);
    S::mi_PauseMenuOpen(M()) = 0;
    Menus_fn_UpdatePauseOverlay(menus, 1);
    EXPECT_FLOAT_EQ(Opacity(), 0.0f);
    EXPECT_EQ(S::mi_OverlayShown(M()), 0);
}

TEST_F(MenusPause, theOverlayTriggersItsParticlesOnceWhenItShows) {
    OBJ_tdst_GameObject *generator = NativeObject({});
    ParticleGenerator *particles = GiveParticleGenerator(generator);
    // Just one particle slot is filled, so the update also has to pass over slots without an
    // object. The second update runs with the overlay already shown and must not trigger the
    // generator again.
    S::ao_OverlayParticles(M(), 2) = AIModel_Ref(generator);
    S::mi_PauseMenuOpen(M()) = 1;
    Menus_fn_UpdatePauseOverlay(menus, 0);
    Menus_fn_UpdatePauseOverlay(menus, 0);
    EXPECT_EQ(particles->l_ChangeStamp, 1) << "only the slot that holds an object, once";
}

TEST_F(MenusPause, aCinematicCameraKeepsThePauseMenuShut) {
    OnFrameTrack();
    CinematicDisplay(0.5f);
    Press();
    EXPECT_EQ(S::mi_PauseMenuOpen(M()), 0);
    // The time pause is checked beside the open flag because a refused press must not leave the
    // game frozen with no menu to resume it from.
    EXPECT_EQ(AI_gi_TimePauseCount, 0);
}

TEST_F(MenusPause, abortingThePauseReleasesOnlyTheTimePause) {
    AI_EvalFunc_TIMEFactorSet_C(0.5f);
    Interface_fn_OpenPauseMenu(menus);
    AIModel_ResetStubs();
    // The count is taken after the menu opened, when the HUD is already hidden. An unchanged value
    // after the abort therefore shows that the abort does not bring the HUD back, unlike a resume.
    const int32_t hidden = HudDeactivations();
    Interface_fn_AbortPause(menus);
    EXPECT_EQ(AI_gi_TimePauseCount, 0);
    EXPECT_EQ(S::mi_PauseMenuOpen(M()), 0);
    EXPECT_EQ(S::mi_PauseCoolDown(M()), 15);
    EXPECT_FLOAT_EQ(S::mf_PauseOpenTime(M()), -1.0f);
    EXPECT_FLOAT_EQ(S::mf_PauseTimer(M()), -1.0f);
    EXPECT_FLOAT_EQ(AI_EvalFunc_TIMEFactorGet_C(), 1.0f) << "the map change that follows resets the rest";
    EXPECT_EQ(HudDeactivations(), hidden) << "the HUD stays hidden for the map change";
    // The first abort has already brought the count to 0. If a second one lowered it to -1, pauses
    // and resumes would no longer pair up.
    Interface_fn_AbortPause(menus);
    EXPECT_EQ(AI_gi_TimePauseCount, 0) << "a second abort releases nothing more";
}

TEST_F(MenusPause, theStatePageFadesInWhenClosedAndOpensAtOnceFromThePauseMenu) {
    const int page = NewPage();
    S::mi_StatePage(M()) = page;
    // With the pause menu closed, this call freezes the game, blocks the pause button and leaves a
    // watcher on track 3. The page itself opens later, when the overlay is opaque.
    Menus_fn_OpenStatePage(menus);
    EXPECT_EQ(S::mi_PauseDisabled(M()), 1);
    EXPECT_EQ(S::mi_PauseMenuOpen(M()), 1);
    EXPECT_EQ(AI_gi_TimePauseCount, 1);
    EXPECT_EQ(Track(3), Bound(Menus_C_StatePageFadeInTrackKey));
    EXPECT_FLOAT_EQ(S::mf_PauseTimer(M()), 10.0f);
    EXPECT_EQ(Manager().Top(), nullptr) << "the page waits for the fade";

    // The first call left the open flag at 1, so the same function now takes its other path: the
    // page opens without waiting for a fade, and the pause count stays at 1.
    Menus_fn_OpenStatePage(menus);
    EXPECT_EQ(AI_gi_TimePauseCount, 1) << "no second pause";
    EXPECT_EQ(Manager().Top(), Manager().Page(page, "test"));
}

// Opened over a fight, the state page ends the combat music through the
// combat manager's combat-stop, so it does not play over the page.
TEST_F(MenusPause, theStatePageEndsTheCombatMusicOfAFightItOpensOver) {
    OBJ_tdst_GameObject *combat = ModelObject<SlotsCombatMgr>(AIModel_C_Key_CombatManager);
    AI_tdst_Instance *fight = AI_InstanceOf(combat);
    SlotsCombatMgr::mi_FightState(fight) = 1;
    SlotsCombatMgr::mi_MusicOn(fight) = SlotsCombatMgr::mi_MusicHeld(fight) = 1;
    // The sound switch and the event manager are global, so both are put back at the end. The
    // checks between are EXPECTs, which let the test run on to that cleanup after a failure; an
    // ASSERT there would skip it.
    SNDITF_SoundOn = 1;
    CSoundEventManager *states = CSoundEventManager::Create();
    states->m_OneShotBlocking = 1; // requests wait in m_Pending
    S::mi_StatePage(M()) = NewPage();
    Menus_fn_OpenStatePage(menus);
    EXPECT_EQ(states->m_Pending, 5) << "the combat music's end";
    EXPECT_EQ(SlotsCombatMgr::mi_MusicOn(fight), 0) << "the combat manager knows its music ended";
    CSoundEventManager::Destroy();
    SNDITF_SoundOn = 0;
}

// The two watchers wait on the overlay's opacity: the pause's fade-out
// resumes the game at 0 or less, the state page's fade-in opens the page and
// plays the state voice at 1 or more; each then leaves its track.
TEST_F(MenusPause, theFadeWatchersActOnlyOnceTheOverlayHasFaded) {
    ASSERT_TRUE(MakeOverlay()) << "the overlay is a screen panel";
    const int32_t effect = S::mi_OverlayEffect(M());
    // Writing the opacity straight to the effect lets the test hold it just beside a threshold, at
    // 0.1 or 0.99, without depending on the speed of the fade.
    const auto setOpacity = [&](float value) { AI_EvalFunc_GFXEffectFloatSet_C(menus, effect, 23005, value); };

    Interface_fn_PauseGame(menus);
    ASSERT_EQ(AI_gi_TimePauseCount, 1);
    // The watcher is put on the track by hand, so it is tested apart from the button and the menu
    // code that normally install it.
    AI_InstanceOf(menus)->apst_TrackFunction[3] = Bound(Menus_C_PauseFadeOutTrackKey);
    setOpacity(0.1f);
    Frame();
    EXPECT_EQ(AI_gi_TimePauseCount, 1) << "still fading";
    EXPECT_EQ(Track(3), Bound(Menus_C_PauseFadeOutTrackKey));
    setOpacity(0.0f);
    Frame();
    EXPECT_EQ(AI_gi_TimePauseCount, 0) << "resumed";
    EXPECT_EQ(Track(3), nullptr);

    const int page = NewPage();
    S::mi_StatePage(M()) = page;
    // 42 is a marker: it stays as long as the voice rules have not run, and any new value shows
    // that they have.
    S::mi_StateVoice(M()) = 42;
    AI_InstanceOf(menus)->apst_TrackFunction[3] = Bound(Menus_C_StatePageFadeInTrackKey);
    setOpacity(0.99f);
    Frame();
    EXPECT_EQ(Manager().Top(), nullptr);
    EXPECT_EQ(S::mi_StateVoice(M()), 42) << "no voice yet";
    setOpacity(1.0f);
    Frame();
    EXPECT_EQ(Manager().Top(), Manager().Page(page, "test"));
    EXPECT_NE(S::mi_StateVoice(M()), 42) << "the state voice's rules ran";
    EXPECT_EQ(Track(3), nullptr);
}

TEST_F(MenusPause, aPlayingVoiceIsTheSampleElseTheStateVoice) {
    S::mi_SampleVoice(M()) = 5;
    S::mi_StateVoice(M()) = 7;
    // The result starts at 0, so the -1 expected below can only have been written by the call.
    // Neither handle belongs to a playing voice here, which makes the query try the sample first
    // and then the state voice.
    int32_t voice = 0;
    Interface_fn_GetPlayingVoice(menus, &voice);
    EXPECT_EQ(voice, -1) << "neither plays";
    EXPECT_EQ(S::mi_SampleVoice(M()), 5) << "the sample's handle stays";
    EXPECT_EQ(S::mi_StateVoice(M()), -1) << "the ended state voice is forgotten";
}

// The state voice's rules, by the counters they move and whether a voice
// started (the handle word changes from its marker).
TEST_F(MenusPause, theStateVoiceRulesMoveTheirCounters) {
    // A row gives the voice number, the map and three counters, then the expected outcome. With
    // counters A and B at -2 and -1, number 1 raises A to -1 while number 2 raises B to 0. For
    // number 3, counter C climbs from -2 to -1 or from -1 to 0 on its map, stays silent at -5, and
    // elsewhere goes from 4 to 5.
    struct Case {
        const char *name;
        int32_t w;
        uint32_t map;
        int32_t a, b, c;
        bool plays;
        int32_t wantA, wantB, wantC;
    } cases[] = {
        {"w 8 plays nothing", 8, 0, 0, 0, 0, false, 0, 0, 0},
        {"low counters, w 1", 1, 0, -2, -1, 0, true, -1, -1, 0},
        {"low counters, w 2", 2, 0, -2, -1, 0, true, -2, 0, 0},
        {"first w 1", 1, 0x10, 0, 0, 0, true, 1, 0, 0},
        {"w 1 on its own map falls through", 1, 0x2200b5af, 0, 0, 0, true, 0, 0, 0},
        {"first w 2 on its map", 2, 0x2200b675, 0, 0, 0, true, 0, 1, 0},
        {"w 3 at -2", 3, 0x4d0006e2, 0, 0, -2, true, 0, 0, -1},
        {"w 3 at -1", 3, 0x4d0006e2, 0, 0, -1, true, 0, 0, 0},
        {"w 3 at -5 plays nothing", 3, 0x4d0006e2, 0, 0, -5, false, 0, 0, -5},
        {"w 3 elsewhere counts", 3, 0x10, 0, 0, 4, true, 0, 0, 5},
        {"w 5", 5, 0x10, 0, 0, 0, true, 0, 0, 0},
    };
    for (const Case &c : cases) {
        // Seeding again for every row keeps a random choice in one case from depending on how many
        // were drawn in the rows before it.
        Seed(7);
        GS::mi_StateVoiceNumber(G()) = c.w;
        GS::mi_CurrentMap(G()) = c.map;
        GS::mi_StateVoiceCountA(G()) = c.a;
        GS::mi_StateVoiceCountB(G()) = c.b;
        GS::mi_StateVoiceCountC(G()) = c.c;
        // The marker has to be set anew each round, because a voice that started in the previous
        // row has overwritten it.
        S::mi_StateVoice(M()) = 42;
        Interface_fn_PlayStateVoice(menus);
        EXPECT_EQ(S::mi_StateVoice(M()) != 42, c.plays) << c.name;
        EXPECT_EQ(GS::mi_StateVoiceCountA(G()), c.wantA) << c.name;
        EXPECT_EQ(GS::mi_StateVoiceCountB(G()), c.wantB) << c.name;
        EXPECT_EQ(GS::mi_StateVoiceCountC(G()), c.wantC) << c.name;
    }
}

TEST_F(MenusPause, theApproachStepsTowardsItsTarget) {
    // The step is given as a positive size and the direction follows from the two ends: 1.0
    // towards 0.0 by 0.25 gives 0.75. The last step stops at the target, so 0.9 + 0.25 gives 1.0
    // and not 1.15, and equal ends stay put.
    struct Case {
        float from, to, step, want;
    } cases[] = {{0.0f, 1.0f, 0.25f, 0.25f}, {1.0f, 0.0f, 0.25f, 0.75f}, {0.9f, 1.0f, 0.25f, 1.0f}, {0.5f, 0.5f, 0.1f, 0.5f}};
    for (const Case &c : cases) {
        // -1 lies outside all the wanted results, so a call that wrote nothing would fail the
        // check.
        float out = -1.0f;
        GameInterfaceManager_fn_Approach(menus, &out, c.from, c.to, c.step);
        EXPECT_FLOAT_EQ(out, c.want) << c.from << " to " << c.to;
    }
}

} // namespace menus_pause_test
