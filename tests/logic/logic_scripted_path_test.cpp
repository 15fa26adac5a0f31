// The scripted path played in the camera scene: a path whose one event track
// lasts 2 s carries the camera, moves the hero (its actor 0) between its
// points, notifies its requester, watcher and everyone, hands the camera back
// through the real camera manager, and saves its played word by replay mode.
#include <gtest/gtest.h>

#include "GlobalLayout.h"
#include "GlobalStateLayout.h"
#include "ScriptedPathLayout.h"
#include "ai/AIfactory.h"
#include "ai/AItime.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIevents.h"
#include "ai/builtins/AIhierarchy.h"
#include "ai/builtins/AIobjflags.h"
#include "base/memory/allocator.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/WORld/WORstruct.h"
#include "engine/WORld/WORworld.h"
#include "engine/events/EVEdata.h"
#include "engine/events/EVEpass.h"
#include "engine/events/EVEstruct.h"
#include "logic/camera/CAM_Manager.h"
#include "logic/camera/ScriptedPath.h"
#include "logic/objects/SavedState.h"
#include "logic/shared/AIModel.h"
#include "support/camera_scene.h"

namespace scripted_path_test {

using P = SlotsScriptedPath;

// kEndKey goes into the requester's variables and must come back as the first integer of message 2
// when the path ends. kWatcherId is the message id that the watcher is set to receive.
constexpr int32_t kEndKey = 4242, kWatcherId = 333;

// Builds one path with an actor, a start and an end point, a requester and a watcher. The points
// lie at x = 4 and x = -4 and the path at x = 10, so a single x coordinate tells which of them
// placed the hero or the camera.
class ScriptedPaths : public CameraScene {
protected:
    void SetUp() override {
        CameraScene::SetUp();
        JoinUniverse();
        path = Path({10.0f, 0.0f, 3.0f}, 2.0f);

        start = ModelObject<SlotsGlobal>(0); // a plain point object
        end = NativeObject({});
        PlaceAt(start, {4.0f, 4.0f, 0.0f});
        PlaceAt(end, {-4.0f, 2.0f, 0.0f});
        requester = NativeObject({});
        // Word 14 of the requester's variables is where the path finds the key it sends back at
        // its end. The requester is a bare native object, so the word is written by index.
        reinterpret_cast<int32_t *>(Vars(requester)->pc_VarsBuffer)[14] = kEndKey;
        watcher = NativeObject({});
        AI_tdst_Instance *p = Vars(path);
        P::ao_PointActors(p, 0) = Ref(hero);
        P::ao_PointObjects(p, 0) = Ref(start);
        P::ao_EndPoints(p, 0) = Ref(end);
        P::ai_VisibleAfter(p, 0) = P::ai_EnabledAfter(p, 0) = 1;
        P::ao_Watchers(p, 0) = Ref(watcher);
        P::ai_WatcherMessage(p, 0) = kWatcherId;
    }
    // Looks through the message list without removing anything, so several checks can be made on
    // the same list and their order does not matter. The sender is not compared.
    bool Received(OBJ_tdst_GameObject *object, int32_t id, int32_t int1, int32_t int2) {
        for (int32_t i = 0; i < AI_EvalFunc_MSGCount_C(object); ++i) {
            const AI_tdst_Message *m = AI_EvalFunc_MSGGet_C(object, i);
            if (m->i_Id == id && m->i_Int1 == int1 && m->i_Int2 == int2) return true;
        }
        return false;
    }
    OBJ_tdst_GameObject *path = nullptr, *start = nullptr, *end = nullptr, *requester = nullptr, *watcher = nullptr;
};

TEST_F(ScriptedPaths, aStartedPathCarriesTheCameraAndHandsItBackAtTheEnd) {
    AI_tdst_Instance *p = Vars(path);
    ScriptedPath_fn_Start(path, Ref(requester));
    // Checked before a frame has run: the start call itself switches the manager, while the camera
    // and the actor are moved by the tick that follows.
    EXPECT_EQ(SlotsCAM_Manager::State(MgrVars()), 4) << "the manager enters its path state";
    Tick();
    EXPECT_EQ(P::mi_Playing(p), 1);
    EXPECT_EQ(AI_EvalFunc_OBJFatherGet_C(camera), path) << "the camera rides the path";
    EXPECT_EQ(camera->pst_Matrices[0].T.x, 10.0f);
    EXPECT_EQ(hero->pst_Matrices[0].T.x, 4.0f) << "the actor at its start point";
    EXPECT_TRUE(Received(hero, 7, 8, 0)) << "the actor is told";
    EXPECT_TRUE(Received(hero, 7, 2, 0)) << "everyone is told of the start";
    EXPECT_EQ(SlotsGlobal::mi_CinematicCount(Vars(global)), 1);
    EXPECT_EQ(P::mf_SkipLockout(p), 1.0f);

    int frames = 1;
    // Frames count from 1 because the Tick above already played one. The limit of 40 turns a path
    // that does not finish into a failed length check instead of an endless loop.
    for (; P::mi_Finished(p) == 0 && frames < 40; ++frames) {
        Frame();
        // Sound off counts as no stream: the game keeps its speed and the offset follows the tracks.
        EXPECT_EQ(TIM_gf_ScriptTimeFactor, 1.0f);
        if (P::mi_Finished(p) == 0) {
            EXPECT_EQ(P::mf_SyncOffset(p), AI_EvalFunc_EVETimeGet_C(path));
        }
        // The event tracks move on after the comparison. Played before it, they would be one step
        // ahead of the offset that the path took from them in this frame.
        EVE_PlayWorldTracks(World);
    }
    EXPECT_NEAR(frames * RealStep, 2.0f, 0.15f) << "the path ends with its event track";
    EXPECT_EQ(P::mi_Playing(p), 0);
    // The last integer tells how the path ended: 0 here for a natural end, 1 in the skip test.
    EXPECT_TRUE(Received(requester, 2, kEndKey, 0)) << "a natural end";
    EXPECT_TRUE(Received(watcher, kWatcherId, 0, 0));
    EXPECT_TRUE(Received(hero, 7, 3, 0)) << "everyone is told of the end";
    EXPECT_EQ(hero->pst_Matrices[0].T.x, -4.0f) << "the actor at its end point";
    EXPECT_EQ(SlotsGlobal::mi_CinematicCount(Vars(global)), 0);
    EXPECT_EQ(TrackOf(path, 2), nullptr) << "the play track stops";
    // The path finishes by itself first, and the manager gives the camera back on the next tick.
    // Its state is therefore read after one more tick, unlike after ScriptedPath_fn_Stop, which
    // hands back within the call.
    Tick();
    EXPECT_EQ(SlotsCAM_Manager::State(MgrVars()), 1) << "the manager hands the camera back";
    EXPECT_EQ(SlotsCAM_Manager::ScriptedPath(MgrVars()), 0u);
    EXPECT_EQ(AI_EvalFunc_OBJFatherGet_C(camera), nullptr);
    // Starts at 1 so that the 0 checked below must have been written by the call.
    int32_t running = 1;
    ScriptedPath_fn_IsRunning(path, &running);
    EXPECT_EQ(running, 0) << "a finished path does not play again";
}

// The lock-out starts at 1.0 and counts down while the path plays. A skip needs the lock-out to
// have run out and button 0 to be newly pressed, and the test fails these conditions one after the
// other before it meets both.
TEST_F(ScriptedPaths, aSkipCountsOnlyAfterTheLockOut) {
    AI_tdst_Instance *p = Vars(path);
    P::mi_Skippable(p) = 1;
    ScriptedPath_fn_Start(path, Ref(requester));
    Tick();
    Buttons(0, 1);
    Tick();
    EXPECT_EQ(P::mi_Playing(p), 1) << "a skip in the first second is ignored";
    EXPECT_LT(P::mf_SkipLockout(p), 1.0f);
    // The button is released before the wait, so the press made during the lock-out is over by the
    // time skipping is allowed.
    Buttons(0, 0);
    while (P::mf_SkipLockout(p) > 0.0f) Tick();
    // The third argument gives the buttons that were already down in the frame before. With 1 in
    // both masks button 0 is merely held; the call further down leaves the third argument out and
    // so makes a fresh press.
    Buttons(0, 1, 1);
    Tick();
    EXPECT_EQ(P::mi_Playing(p), 1) << "a button held from before is no press";
    Buttons(0, 1);
    Tick();
    EXPECT_EQ(P::mi_Finished(p), 1);
    EXPECT_EQ(P::mi_Skipped(p), 1);
    EXPECT_TRUE(Received(requester, 2, kEndKey, 1)) << "the requester learns of the skip";
    Buttons(0, 0);
    Tick();
    EXPECT_EQ(SlotsCAM_Manager::State(MgrVars()), 1) << "a skipped path hands back at once";
}

TEST_F(ScriptedPaths, theDebugSwitchSkipsWithTwoButtonsEvenWhenNotSkippable) {
    AI_tdst_Instance *p = Vars(path);
    SlotsGlobalState::mi_DebugSwitch(Vars(globalState)) = 1;
    // A starter of 0 means that no requester is named; the path plays all the same.
    ScriptedPath_fn_Start(path, 0);
    while (P::mf_SkipLockout(p) > 0.0f || P::mi_Playing(p) == 0) Tick();
    Buttons(0, 1, 1);
    Tick();
    EXPECT_EQ(P::mi_Playing(p), 1) << "button 0 alone";
    // Both masks hold 1 | 4, so neither button is newly pressed, and the skip still counts. The
    // debug skip goes by held buttons, where the normal skip wants a fresh press.
    Buttons(0, 1 | 4, 1 | 4);
    Tick();
    EXPECT_EQ(P::mi_Skipped(p), 1);
}

TEST_F(ScriptedPaths, aDisabledPathIgnoresEveryStart) {
    AI_tdst_Instance *p = Vars(path);
    ScriptedPath_fn_Disable(path);
    ScriptedPath_fn_Start(path, Ref(requester));
    // The messages are queued together and met by a single tick. The pair 2/206 is known to start
    // an enabled path, as the test below shows, so its lack of effect here comes from the disabled
    // state.
    for (auto [id, int1] : {std::pair{104, 0}, std::pair{110, 0}, std::pair{111, 0}, std::pair{2, 206}}) Inject(path, id, int1);
    Tick();
    EXPECT_EQ(P::mi_Armed(p), 0);
    // The requester was passed to the start call, yet no starter is recorded: a disabled path
    // turns the call down before it stores its argument.
    EXPECT_EQ(P::mo_Starter(p), 0u);
    EXPECT_EQ(SlotsCAM_Manager::State(MgrVars()), 1);
    EXPECT_EQ(TrackOf(path, 2), nullptr);
}

TEST_F(ScriptedPaths, messagesStartDisableAndSave) {
    AI_tdst_Instance *p = Vars(path);
    Inject(path, 2, 206);
    Tick();
    EXPECT_EQ(P::mi_Armed(p), 1) << "2/206 starts";
    EXPECT_EQ(SlotsCAM_Manager::State(MgrVars()), 4);
    P::OwnerKey(p) = 77;
    P::mi_SaveInterrupted(p) = 1;
    // Message 7 with 1 is the request to save. It reaches a path that has been armed but not
    // finished, and the SaveInterrupted slot set above makes the word count it as played and
    // interrupted.
    Inject(path, 7, 1);
    Inject(path, 2, 207);
    Tick();
    EXPECT_EQ(P::mi_Disabled(p), 1) << "2/207 disables";
    EXPECT_EQ(P::mi_SavedWord(p), 1 | ScriptedPath_C_SavedPlayed | ScriptedPath_C_SavedArmed | ScriptedPath_C_SavedInterrupted)
        << "a save request while playing saves the interrupted cinematic as played";
}

TEST_F(ScriptedPaths, aStopFromOutsideHandsTheCameraBack) {
    AI_tdst_Instance *p = Vars(path);
    ScriptedPath_fn_Start(path, 0);
    Tick();
    Tick();
    ASSERT_EQ(P::mi_Playing(p), 1);
    ScriptedPath_fn_Stop(path);
    // No tick runs between the stop and these checks, so the hand-over, the end message and the
    // rewind of the event tracks all happen inside the call.
    EXPECT_EQ(P::mi_Skipped(p), 1) << "stopped while the manager runs";
    EXPECT_EQ(SlotsCAM_Manager::State(MgrVars()), 1);
    EXPECT_EQ(SlotsCAM_Manager::ScriptedPath(MgrVars()), 0u);
    EXPECT_EQ(AI_EvalFunc_OBJFatherGet_C(camera), nullptr);
    EXPECT_TRUE(Received(hero, 7, 3, 0));
    EXPECT_EQ(TrackOf(path, 2), nullptr);
    EXPECT_EQ(AI_EvalFunc_EVETimeGet_C(path), 0.0f) << "the event tracks back at their start";
}

TEST_F(ScriptedPaths, theInitSwitchesItsObjectsAndTheLoadArmsAnUnplayedPath) {
    AI_tdst_Instance *p = Vars(path);
    OBJ_tdst_GameObject *shown = NativeObject({}), *hidden = NativeObject({});
    P::ao_Switched(p, 0) = Ref(shown);
    P::ao_Switched(p, 1) = Ref(hidden);
    P::ai_SwitchedHiddenInit(p, 1) = 1;
    // The first object is hidden beforehand and the second is left as created, so the init has to
    // change both of them, in opposite directions, to pass.
    AI_EvalFunc_OBJHiddenSet_C(shown, 1);
    P::mi_ReplayMode(p) = 4;
    // Left-over values from an earlier play; the init must clear both for the path to be able to
    // start again.
    P::mi_Playing(p) = P::mi_Finished(p) = 1;
    {
        ContextScope scope(path);
        ScriptedPath_Init();
    }
    EXPECT_EQ(P::mi_Playing(p), 0);
    EXPECT_EQ(P::mi_Finished(p), 0);
    EXPECT_EQ(P::mi_Skippable(p), 1) << "replay mode 4 is skippable";
    EXPECT_FALSE(shown->ul_ControlFlags & OBJ_C_ControlFlag_ForceInvisible);
    EXPECT_TRUE(hidden->ul_ControlFlags & OBJ_C_ControlFlag_ForceInvisible);

    P::mi_ArmOnLoad(p) = 1;
    // Nothing has been saved under this key, so the load finds no played word and the ArmOnLoad
    // slot decides.
    P::OwnerKey(p) = 93;
    {
        ContextScope scope(path);
        ScriptedPath_Load();
    }
    EXPECT_EQ(P::mi_Armed(p), 1) << "start mode 0 without a played word";
    EXPECT_EQ(SlotsCAM_Manager::State(MgrVars()), 4);
    EXPECT_EQ(SlotsCAM_Manager::ScriptedPath(MgrVars()), Ref(path));
    Tick();
    Tick();
    EXPECT_EQ(P::mi_Playing(p), 1) << "the manager's path track starts it";
}

TEST_F(ScriptedPaths, theSavedWordRestoresByReplayMode) {
    // One row gives the replay mode and the stored word, followed by the three values that the
    // load must write.
    struct Case {
        int32_t mode, word;
        int32_t finished, skippable, armed;
    };
    const int32_t played = 1 | ScriptedPath_C_SavedPlayed, armed = ScriptedPath_C_SavedArmed,
                  interrupted = ScriptedPath_C_SavedInterrupted;
    // The armed result follows the armed bit alone. For a played word, modes 0 and 1 finish the
    // path and modes 2 and 3 leave it open, with 1 and 3 making it skippable. Mode 3 without the
    // played bit is not skippable. The interrupted bit changes mode 2: played | armed gives
    // finished 0, while played | interrupted gives finished 1.
    const Case cases[] = {
        {0, played | armed, 1, 0, 1},     {1, played | armed, 1, 1, 1},           {2, played | armed, 0, 0, 1},
        {3, played | armed, 0, 1, 1},     {3, armed, 0, 0, 1},                    {4, played | interrupted, 1, 1, 0},
        {2, played | interrupted, 1, 0, 0}, {0, armed, 0, 0, 1},
    };
    AI_tdst_Instance *p = Vars(path);
    P::OwnerKey(p) = 91;
    for (const Case &c : cases) {
        {
            ContextScope scope(path);
            // The word is written straight into the record, not through ScriptedPath_fn_SaveState,
            // so a row can hold a combination of bits without the path being played into that
            // state.
            IO_SelectRecord(91);
            AI_EvalFunc_FACTIntegerSet_C(c.word);
        }
        P::mi_ReplayMode(p) = c.mode;
        // 7 and 9 are values that no row expects, so a field that the load left alone would show
        // up.
        P::mi_Finished(p) = 7;
        P::mi_Skippable(p) = 9;
        P::mi_Armed(p) = 9;
        ScriptedPath_fn_LoadState(path);
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " word " << c.word);
        EXPECT_EQ(P::mi_Finished(p), c.finished);
        EXPECT_EQ(P::mi_Skippable(p), c.skippable);
        EXPECT_EQ(P::mi_Armed(p), c.armed);
        EXPECT_EQ(P::mi_SavedWord(p), c.word);
    }
    // A key of -1 means that none is set. The load then traces and returns with the path
    // untouched, which the 5 shows.
    P::OwnerKey(p) = -1;
    P::mi_Finished(p) = 5;
    ScriptedPath_fn_LoadState(path);
    EXPECT_STREQ(AIModel_LastTrace(), "Scripted Path: The owner key is not set for this object");
    EXPECT_EQ(P::mi_Finished(p), 5) << "nothing restored";
}

TEST_F(ScriptedPaths, theSavedWordMarksPlayedArmedAndInterrupted) {
    AI_tdst_Instance *p = Vars(path);
    P::OwnerKey(p) = 92;
    P::mi_Armed(p) = 1;
    ScriptedPath_fn_SaveState(path, 0);
    EXPECT_EQ(P::mi_SavedWord(p), ScriptedPath_C_SavedArmed) << "armed, not played";
    P::mi_Finished(p) = 1;
    ScriptedPath_fn_SaveState(path, 0);
    EXPECT_EQ(P::mi_SavedWord(p), 1 | ScriptedPath_C_SavedPlayed | ScriptedPath_C_SavedArmed);
    // The played save before this one set bit 0 from 0 to 1, and this one takes it back to 0. Two
    // played saves in a row thus differ in their word even when nothing else has changed.
    ScriptedPath_fn_SaveState(path, 0);
    EXPECT_EQ(P::mi_SavedWord(p) & 1, 0) << "bit 0 turns over at every played save";
    P::mi_SaveInterrupted(p) = 1;
    ScriptedPath_fn_SaveState(path, 0);
    EXPECT_EQ(P::mi_SavedWord(p) & ScriptedPath_C_SavedInterrupted, ScriptedPath_C_SavedInterrupted)
        << "finished with slot 87 while not on the play track";
    // With neither finished nor armed set, the save drops the played and armed bits and bit 0 as
    // well. The interrupted bit is carried over from the previous word, so it is all that remains.
    P::mi_Finished(p) = 0;
    P::mi_Armed(p) = 0;
    ScriptedPath_fn_SaveState(path, 0);
    EXPECT_EQ(P::mi_SavedWord(p), ScriptedPath_C_SavedInterrupted) << "bit 9 stays once set";
    {
        ContextScope scope(path);
        // The slot on the path is a copy of the word. The record in the store is what a later load
        // reads, so it is checked on its own.
        ASSERT_TRUE(AI_EvalFunc_FACTFind_C(92));
        EXPECT_EQ(AI_EvalFunc_FACTIntegerGet_C(), ScriptedPath_C_SavedInterrupted);
    }
    P::OwnerKey(p) = -1;
    ScriptedPath_fn_SaveState(path, 0);
    EXPECT_STREQ(AIModel_LastTrace(),
                 "Scripted Path: The Owner's Key is not set. The cinematic will act as if it was the first time");
}

} // namespace scripted_path_test
