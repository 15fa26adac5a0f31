// The requests other models make of the camera: shakes, special views, the
// insert frequency, slow motion, the companion-on-screen query, the end of
// the recentre view (also by the companion's closing lines), the hero
// reference and the scripted path's procedures.
#include <cmath>

#include "CAM_ManagerLayout.h"
#include "CameraLayout.h"
#include "GlobalStateLayout.h"
#include "ScriptedPathLayout.h"
#include "TaliseLayout.h"
#include "VantorLayout.h"
#include "ai/AItime.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AIobjmove.h"
#include "ai/builtins/AIview.h"
#include "logic/camera/CameraMessages.h"
#include "logic/camera/Camera.h"
#include "logic/camera/CameraRequests.h"
#include "logic/camera/ScriptedPath.h"
#include "logic/companion/TaliseVoice.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/ModelStubs.h"
#include "support/camera_scene.h"

namespace {

using CS = SlotsCamera;

class CameraRequests : public CameraScene {
protected:
    // Fixes the amplitudes and fades so that the tests vary just the duration and the force flag:
    // 0.2 is the roll amplitude, 0.3 the sight amplitude, 0.1 the fade in and 0.4 the fade out.
    void Shake(float duration, int32_t force) { Camera_fn_StartShake(camera, duration, 0.2f, 0.3f, force, 0.1f, 0.4f); }
};

TEST_F(CameraRequests, aShakeStartsInManagerStateOneAndIsReplacedOnlyWhenForced) {
    AI_tdst_Instance *c = CamVars(), *m = MgrVars();
    SlotsCAM_Manager::State(m) = 4;
    // Forced, and still refused: the force flag replaces a running shake but does not override the
    // manager's state.
    Shake(2.0f, 1);
    EXPECT_EQ(CS::ShakeActive(c), 0) << "a scripted path runs: no shake";
    SlotsCAM_Manager::State(m) = 1;
    Shake(2.0f, 0);
    EXPECT_EQ(CS::ShakeActive(c), 1);
    EXPECT_EQ(CS::ShakeDuration(c), 2.0f);
    EXPECT_EQ(CS::ShakeRollAmplitude(c), 0.2f);
    EXPECT_EQ(CS::ShakeSightAmplitude(c), 0.3f);
    EXPECT_EQ(CS::ShakeFadeIn(c), 0.1f);
    EXPECT_EQ(CS::ShakeFadeOut(c), 0.4f);
    // Puts the running shake in mid-course. The ignored request must leave the elapsed time alone,
    // and the forced one must clear it together with both current offsets.
    CS::ShakeElapsed(c) = 0.5f;
    CS::ShakeSightCurrent(c) = CS::ShakeRollCurrent(c) = 0.1f;
    Shake(5.0f, 0);
    EXPECT_EQ(CS::ShakeDuration(c), 2.0f) << "an unforced second shake is ignored";
    EXPECT_EQ(CS::ShakeElapsed(c), 0.5f);
    Shake(5.0f, 1);
    EXPECT_EQ(CS::ShakeDuration(c), 5.0f) << "a forced one restarts";
    EXPECT_EQ(CS::ShakeElapsed(c), 0.0f);
    EXPECT_EQ(CS::ShakeSightCurrent(c), 0.0f);
    EXPECT_EQ(CS::ShakeRollCurrent(c), 0.0f);
}

TEST_F(CameraRequests, specialViewsNeedAFreeCameraAndKindEightTheHerosConsent) {
    AI_tdst_Instance *c = CamVars();
    Camera_fn_RequestSpecialView(camera, 8);
    EXPECT_EQ(CS::SpecialViewActive(c), 0) << "only kind 10 is taken";
    c->apst_TrackFunction[2] = Bound(Camera_C_ScriptedPathTrackKey);
    Camera_fn_RequestSpecialView10(camera);
    EXPECT_EQ(CS::SpecialViewActive(c), 0) << "the scripted-path camera holds the camera";
    // With track 2 empty the same request goes through, so it was the scripted-path function on
    // that track that refused it.
    c->apst_TrackFunction[2] = nullptr;
    Camera_fn_RequestSpecialView10(camera);
    EXPECT_EQ(CS::SpecialViewActive(c), 1);
    EXPECT_EQ(CS::SpecialViewKind(c), 10);

    // A special view that is still active blocks the next one, so it has to be ended by hand
    // before kind 8 can be tried.
    CS::SpecialViewActive(c) = 0;
    Camera_fn_RequestSpecialView8(camera);
    EXPECT_EQ(CS::SpecialViewActive(c), 0) << "the hero refuses: his sword is not ready";
    // A refusal must leave the hero as he was; taking his controls without starting the view would
    // leave him stuck.
    EXPECT_EQ(SlotsVantor::b_ControlsEnabled(Vars(hero)), 1);
    // Behaviour mode 3 together with the combat stance is enough for the hero to consent to kind
    // 8.
    SlotsVantor::i_BehaviourMode(Vars(hero)) = 3;
    SlotsVantor::b_CombatStance(Vars(hero)) = 1;
    Camera_fn_RequestSpecialView8(camera);
    EXPECT_EQ(CS::SpecialViewActive(c), 1);
    EXPECT_EQ(CS::SpecialViewKind(c), 8);
    EXPECT_EQ(SlotsVantor::b_ControlsEnabled(Vars(hero)), 0) << "the hero's controls are taken";
    // Neither 0 nor 1, so that any write to the slot by the second request would show.
    SlotsVantor::b_ControlsEnabled(Vars(hero)) = 7;
    Camera_fn_RequestSpecialView8(camera);
    EXPECT_EQ(SlotsVantor::b_ControlsEnabled(Vars(hero)), 7) << "a special view runs already";
}

TEST_F(CameraRequests, theInsertFrequencyLevelsGiveTheirFactors) {
    AI_tdst_Instance *c = CamVars(), *state = Vars(globalState);
    struct Case {
        int32_t level;
        float a, b;
    };
    // Levels 0, 1 and 2 have their own pair of factors, and only level 1 has two different ones.
    // The others tried here, -1 included, fall to 0.85 for both, while the level itself is stored
    // as given and not clamped.
    const Case cases[] = {{0, 0.0f, 0.0f}, {1, 0.175f, 0.25f}, {2, 0.5f, 0.5f}, {3, 0.85f, 0.85f}, {4, 0.85f, 0.85f},
                          {-1, 0.85f, 0.85f}};
    for (const Case &k : cases) {
        Camera_fn_SetInsertFrequency(camera, k.level);
        EXPECT_EQ(SlotsGlobalState::mi_InsertFrequency(state), k.level) << "level " << k.level << " is stored";
        EXPECT_EQ(CS::InsertFactorA(c), k.a) << "level " << k.level;
        EXPECT_EQ(CS::InsertFactorB(c), k.b) << "level " << k.level;
    }
    // A map without the camera (the title's): the level alone is stored.
    Camera_fn_SetInsertFrequency(nullptr, 1);
    EXPECT_EQ(SlotsGlobalState::mi_InsertFrequency(state), 1);
    // The 0.85 is left from the last case, level -1; level 1 with a camera would have written
    // 0.175.
    EXPECT_EQ(CS::InsertFactorA(c), 0.85f) << "the camera's factors untouched";
}

TEST_F(CameraRequests, slowMotionRequestsAndTheStop) {
    AI_tdst_Instance *c = CamVars();
    // The checks come after all three values have been sent, so no later one may clear a request
    // that an earlier one has set.
    for (int32_t which : {0, 1, 2}) Camera_fn_SetHeroRequest(camera, which);
    EXPECT_EQ(CS::SlowMotionRequestA(c), 1);
    EXPECT_EQ(CS::SlowMotionRequestB(c), 1);
    Camera_fn_RequestReevaluation(camera);
    EXPECT_EQ(CS::CombatReevaluate(c), 1);
    int32_t running = -1;
    Camera_fn_bIsSlowMotionRunning(camera, &running);
    EXPECT_EQ(running, 0) << "a new camera runs no slow motion";
    Camera_fn_StartSlowMotion(camera, 0.5f, 0);
    Camera_fn_bIsSlowMotionRunning(camera, &running);
    EXPECT_EQ(running, 1) << "started: not stopped";
    // The time factor, the hero's blend and the duration are all moved off their rest values
    // first, so that the checks after the stop see each of them written.
    AI_EvalFunc_TIMEFactorSet_C(0.25f);
    SlotsVantor::f_TimePowerValue3320(Vars(hero)) = 0.5f;
    CS::SlowMotionDuration(c) = 3.0f;
    Camera_fn_StopSlowMotion(camera);
    Camera_fn_bIsSlowMotionRunning(camera, &running);
    EXPECT_EQ(running, 0);
    EXPECT_EQ(CS::SlowMotionDuration(c), 0.0f);
    EXPECT_EQ(SlotsVantor::f_TimePowerValue3320(Vars(hero)), 1.0f) << "the hero's blend reset";
    EXPECT_EQ(AI_EvalFunc_TIMEFactorGet_C(), 1.0f) << "the hero puts the time factor back";
}

TEST_F(CameraRequests, theRecentreViewEndsOnlyInViewModeOne) {
    AI_tdst_Instance *c = CamVars();
    // Standing (mode 3) the hero's turn to the camera's sight also resumes
    // his standing movement: no move item (-2) marks it.
    SlotsVantor::i_BehaviourMode(Vars(hero)) = 3;
    // A marker: the turn replaces it with -2, and a call that does nothing leaves the 5.
    SlotsVantor::i_MoveItem(Vars(hero)) = 5;
    // The refused call comes first, while the message queue is empty and the marker untouched, so
    // any side effect of it would show.
    CS::ViewMode(c) = 2;
    Camera_fn_EndRecentreView(camera);
    EXPECT_EQ(CS::ViewMode(c), 2);
    EXPECT_EQ(AI_EvalFunc_MSGCount_C(hero), 0);
    EXPECT_EQ(SlotsVantor::i_MoveItem(Vars(hero)), 5);
    CS::ViewMode(c) = 1;
    CS::ActorHidden(c) = 1;
    Camera_fn_EndRecentreView(camera);
    EXPECT_EQ(CS::ViewMode(c), 0);
    EXPECT_EQ(CS::Mode(c), 3);
    EXPECT_EQ(CS::ModeChanged(c), 1);
    EXPECT_EQ(CS::ActorHidden(c), 0) << "the hero is shown again";
    EXPECT_EQ(TrackOf(camera, 2), Bound(Camera_C_BehaviourModeTrackKey));
    EXPECT_EQ(SlotsVantor::i_MoveItem(Vars(hero)), -2) << "the hero turns to the camera's sight";
    // Stops the test here if the count is wrong, since the lines below read the message through
    // its pointer.
    ASSERT_EQ(AI_EvalFunc_MSGCount_C(hero), 1);
    const AI_tdst_Message *message = AI_EvalFunc_MSGGet_C(hero, 0);
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->i_Id, 2);
    EXPECT_EQ(message->i_Int1, 234) << "the recentre view ended";
    EXPECT_EQ(message->i_Int2, 1);
}

TEST_F(CameraRequests, theCompanionsClosingLinesEndTheRecentreViewOnlyInViewModeOne) {
    // Her conversation came back to her (state 2) and the hero has stood near her long enough for her closing
    // lines; she stands 10 m before view 0, her head at its middle, the hero beside her.
    struct Case {
        int32_t viewMode;
        bool ends;
    } const cases[] = {{1, true}, {0, false}};
    for (const Case &k : cases) {
        SCOPED_TRACE(k.viewMode);
        // Rebuilds the scene by hand for each case, because the message, the track and the chat
        // state of the first would otherwise carry over into the second, which expects no message
        // at all. Objects and slots must therefore be fetched again after this; the framework's
        // own teardown later takes care of the last scene.
        TearDown();
        SetUp();
        const MATH_tdst_Vector north{0.0f, 1.0f, 0.0f}, up{0.0f, 0.0f, 1.0f}, origin{0.0f, 0.0f, 0.0f};
        AI_EvalFunc_OBJPosSet_C(camera, &origin);
        AI_EvalFunc_OBJRotationSet_C(camera, &north, &up);
        ShowView();
        OBJ_tdst_GameObject *her = ModelObject<SlotsTalise>(0);
        // AI global 1 is where the camera looks for the companion.
        AI_EvalFunc_AIGlobalSet_C(her, 1);
        // Her head is 1.5 above her position, so at z = -1.5 it is level with the camera at the
        // origin and falls in the middle of the view.
        PlaceAt(her, {0.0f, 10.0f, -1.5f});
        PlaceHero({1.0f, 10.0f, -1.5f});
        SlotsTalise::mi_VoiceBank(Vars(her)) = 1;
        SlotsTalise::mi_ChatState(Vars(her)) = 2;
        SlotsTalise::mf_NearTime(Vars(her)) = 2.0f;
        AI_tdst_Instance *c = CamVars();
        CS::ViewMode(c) = k.viewMode;
        // Values other than the 3 and 1 that the end of the view writes, so that both a change and
        // the lack of one can be seen.
        CS::Mode(c) = 1;
        CS::ModeChanged(c) = 0;
        AI_tdst_Function *track2 = TrackOf(camera, 2);
        Talise_fn_ChatWithHero(her);
        // In view mode 0 she stays in state 2: her closing lines do not even begin, and the camera
        // and the hero are left alone.
        EXPECT_EQ(SlotsTalise::mi_ChatState(Vars(her)), k.ends ? 3 : 2) << "her closing lines";
        EXPECT_EQ(CS::ViewMode(c), k.ends ? 0 : k.viewMode);
        EXPECT_EQ(CS::Mode(c), k.ends ? 3 : 1);
        EXPECT_EQ(CS::ModeChanged(c), k.ends ? 1 : 0);
        EXPECT_EQ(TrackOf(camera, 2), k.ends ? Bound(Camera_C_BehaviourModeTrackKey) : track2);
        // Guards the check above: if the track already held the behaviour-mode function, a switch
        // to it could not be seen.
        EXPECT_NE(Bound(Camera_C_BehaviourModeTrackKey), track2);
        ASSERT_EQ(AI_EvalFunc_MSGCount_C(hero), k.ends ? 1 : 0);
        // The other case has no message to read.
        if (!k.ends) continue;
        const AI_tdst_Message *message = AI_EvalFunc_MSGGet_C(hero, 0);
        ASSERT_NE(message, nullptr);
        EXPECT_EQ(message->i_Id, 2);
        EXPECT_EQ(message->i_Int1, 234) << "the hero hears that the recentre view ended";
        EXPECT_EQ(message->i_Int2, 1);
    }
}

TEST_F(CameraRequests, theCompanionIsOnScreenStrictlyInsideTheMiddleOfViewZero) {
    OBJ_tdst_GameObject *companion = NativeObject({});
    AI_EvalFunc_AIGlobalSet_C(companion, 1);
    const MATH_tdst_Vector north{0.0f, 1.0f, 0.0f}, up{0.0f, 0.0f, 1.0f}, origin{0.0f, 0.0f, 0.0f};
    AI_EvalFunc_OBJPosSet_C(camera, &origin);
    AI_EvalFunc_OBJRotationSet_C(camera, &north, &up);
    ShowView();
    // The query answers 1 only in this view mode, so it is set before any position is tried.
    CS::ViewMode(CamVars()) = 1;
    // The companion's head 10 m before view 0: screen x and y are linear in
    // its sideways and upward offsets at that depth.
    const MATH_tdst_Vector centre{0.0f, 10.0f, 0.0f};
    // Projects through view 0, the view ShowView() has set up, so that the expected screen
    // positions come from the engine's own projection and not from a second formula.
    auto project = [](const MATH_tdst_Vector &point) {
        MATH_tdst_Vector screen{};
        AI_EvalFunc_VIEWPosToScreen_C(0, &point, &screen);
        return screen;
    };
    const MATH_tdst_Vector base = project(centre);
    // Screen distance per world unit at a depth of 10, measured by moving the point one unit. The
    // sign is kept: the screen axis may run against the world axis.
    const float perX = project({centre.x + 1.0f, centre.y, centre.z}).x - base.x;
    const float perY = project({centre.x, centre.y, centre.z + 1.0f}).y - base.y;
    ASSERT_NEAR(base.x, 0.5f, 1e-4f);
    ASSERT_NEAR(base.y, 0.5f, 1e-4f);
    // Both slopes are divisors in headAt.
    ASSERT_NE(perX, 0.0f);
    ASSERT_NE(perY, 0.0f);
    // The inverse of project at this depth: gives the world point whose screen position is (x, y).
    // For x = 0.74 it goes 0.24 / perX units sideways from the centre.
    auto headAt = [&](float x, float y) {
        return MATH_tdst_Vector{centre.x + (x - 0.5f) / perX, centre.y, centre.z + (y - 0.5f) / perY};
    };
    // Takes the position of the head, while the object is placed by its foot, 1.5 lower. The start
    // value -1 makes an unwritten answer fail against both 0 and 1.
    auto onScreen = [&](const MATH_tdst_Vector &head) {
        PlaceAt(companion, {head.x, head.y, head.z - 1.5f});
        int32_t out = -1;
        Camera_fn_IsCompanionOnScreen(camera, &out);
        return out;
    };
    struct Case {
        float x, y;
        int32_t on;
    };
    // Points 0.01 to either side of the bounds 0.25 and 0.75: 0.26 and 0.74 are in, 0.24 and 0.76
    // out, tried on both axes.
    const Case cases[] = {{0.5f, 0.5f, 1}, {0.26f, 0.74f, 1}, {0.74f, 0.26f, 1}, {0.24f, 0.5f, 0},
                          {0.76f, 0.5f, 0}, {0.5f, 0.24f, 0}, {0.5f, 0.76f, 0}};
    for (const Case &k : cases) EXPECT_EQ(onScreen(headAt(k.x, k.y)), k.on) << k.x << ", " << k.y;

    // A head projecting exactly on a bound, found by stepping its coordinate
    // one float at a time from the estimate: the bounds themselves are out.
    struct Bound {
        int axis; // 0 screen x, 1 screen y
        float value;
    };
    // Bound is the local struct here and hides the Bound() helper that the other tests call, so
    // that helper cannot be used by its plain name further down in this test.
    const Bound bounds[] = {{0, 0.25f}, {0, 0.75f}, {1, 0.25f}, {1, 0.75f}};
    for (const Bound &b : bounds) {
        // The other coordinate stays in the middle of the screen, so only the bound under test can
        // turn the answer to 0.
        MATH_tdst_Vector head = b.axis == 0 ? headAt(b.value, 0.5f) : headAt(0.5f, b.value);
        // Refers into head, so each step of the search below moves the point that screen()
        // projects.
        float &coordinate = b.axis == 0 ? head.x : head.z;
        const float slope = b.axis == 0 ? perX : perY;
        auto screen = [&] { return b.axis == 0 ? project(head).x : project(head).y; };
        const bool below = screen() < b.value;
        // The coordinate must grow when the point is below the bound and the slope is positive, or
        // above it and the slope negative; otherwise it must shrink. The huge value only gives
        // nextafter a direction.
        const float towards = below == (slope > 0.0f) ? 1e30f : -1e30f;
        // Ends on an exact hit, on a step past the bound, or after 100000 steps. Only the first
        // satisfies the ASSERT_EQ that follows, so the strictness check does not run on a point
        // merely close to the bound.
        for (int i = 0; i < 100000 && screen() != b.value && (screen() < b.value) == below; ++i)
            coordinate = std::nextafter(coordinate, towards);
        ASSERT_EQ(screen(), b.value) << "a point on the bound exists (axis " << b.axis << ")";
        EXPECT_EQ(onScreen(head), 0) << "exactly " << b.value << " on axis " << b.axis;
    }

    PlaceAt(companion, {0.0f, -10.0f, 0.0f});
    // The object is placed at height 0 this time, so its head is at 1.5.
    const MATH_tdst_Vector behind = project({0.0f, -10.0f, 1.5f});
    ASSERT_GE(behind.x, 2147399936.0f) << "behind the camera: not projectable";
    int32_t out = -1;
    Camera_fn_IsCompanionOnScreen(camera, &out);
    EXPECT_EQ(out, 0) << "a point that cannot be projected";
    // She is back in the middle and the answer is 1, so the 0 that follows can only come from the
    // view mode.
    EXPECT_EQ(onScreen(centre), 1);
    CS::ViewMode(CamVars()) = 0;
    Camera_fn_IsCompanionOnScreen(camera, &out);
    EXPECT_EQ(out, 0) << "only in the recentre view";
    AI_EvalFunc_AIGlobalSet_C(nullptr, 1);
    Camera_fn_IsCompanionOnScreen(camera, &out);
    EXPECT_EQ(out, 0) << "no companion";
}

TEST_F(CameraRequests, theHeroReferenceStartsATransitionOnlyOnAChange) {
    AI_tdst_Instance *c = CamVars();
    // The flag is already 0 in a new camera, so this call changes nothing and must not start a
    // transition.
    Camera_fn_SetUseHeroReference(camera, 0);
    EXPECT_EQ(CS::TransitionActive(c), 0) << "no change, no transition";
    Camera_fn_SetUseHeroReference(camera, 1);
    EXPECT_EQ(CS::UseHeroReference(c), 1);
    EXPECT_EQ(CS::TransitionActive(c), 1);
    EXPECT_EQ(CS::mf_TransitionT(c), 0.1f) << "a transition from 0.1";
    Camera_fn_SetUseHeroReference(nullptr, 1); // no camera: nothing to tell
}

TEST_F(CameraRequests, theScriptedPathProcedures) {
    OBJ_tdst_GameObject *path = ModelObject<SlotsScriptedPath>(0);
    AI_tdst_Instance *p = Vars(path);
    int32_t out = -1;
    ScriptedPath_fn_IsRunning(path, &out);
    EXPECT_EQ(out, 0) << "not armed";
    // Running means armed, not finished and not disabled. The steps below break one condition at a
    // time.
    SlotsScriptedPath::mi_Armed(p) = 1;
    ScriptedPath_fn_IsRunning(path, &out);
    EXPECT_EQ(out, 1);
    SlotsScriptedPath::mi_Finished(p) = 1;
    ScriptedPath_fn_IsRunning(path, &out);
    EXPECT_EQ(out, 0) << "finished";
    // Cleared again so that the next 0 is due to Disable alone.
    SlotsScriptedPath::mi_Finished(p) = 0;
    ScriptedPath_fn_Disable(path);
    EXPECT_EQ(SlotsScriptedPath::mi_Disabled(p), 1);
    ScriptedPath_fn_IsRunning(path, &out);
    EXPECT_EQ(out, 0) << "disabled";
    // Not 0 or 1, to show that the word is passed on as it is and not reduced to a yes or no.
    SlotsScriptedPath::mi_Playing(p) = 3;
    ScriptedPath_fn_IsPlaying(path, &out);
    EXPECT_EQ(out, 3) << "the play word as it stands";

    // Code 1 names AI global value 0, the hero: with no hero it is an empty slot.
    AI_EvalFunc_AIGlobalSet_C(nullptr, 0);
    // The slot holds a code and not 0, so it counts as empty only because the code resolves to no
    // object. AddWatcher must look up the reference rather than compare the word with 0, and may
    // then overwrite it.
    SlotsScriptedPath::ao_Watchers(p, 0) = 1;
    ScriptedPath_fn_AddWatcher(path, &out, Ref(vcr));
    EXPECT_EQ(out, 1);
    EXPECT_EQ(SlotsScriptedPath::ao_Watchers(p, 0), Ref(vcr));
    ScriptedPath_fn_AddWatcher(path, &out, Ref(combat));
    // The first slot now holds a living object, so the second watcher goes to the next one.
    EXPECT_EQ(SlotsScriptedPath::ao_Watchers(p, 1), Ref(combat));
    // Taking the hero out of AI global 0 has not removed his object, so this is a real third
    // watcher; it is turned away because only the first two words are filled.
    ScriptedPath_fn_AddWatcher(path, &out, Ref(hero));
    EXPECT_EQ(out, 0) << "both watchers hold an object";
    EXPECT_EQ(SlotsScriptedPath::ao_Watchers(p, 2), 0u) << "the third word is not filled";
}

} // namespace
