// The vision spot on the level-event scene: spawners' progress and the six
// stages, the blockers, the whole visit (paths of both sets, the movie, the
// save box, the listeners' events, the rewind recorder) and its saved bits.
#include <gtest/gtest.h>

#include <vector>

#include "GlobalLayout.h"
#include "MenusLayout.h"
#include "ScriptedPathLayout.h"
#include "VCR_ManagerLayout.h"
#include "VantorLayout.h"
#include "VellVisionLayout.h"
#include "ai/AIreference.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AIobjlife.h"
#include "engine/OBJects/OBJstruct.h"
#include "logic/camera/ScriptedPath.h"
#include "logic/interface/Menus.h"
#include "logic/managers/VellVision.h"
#include "logic/objects/IOListManager.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/VectorOps.h"
#include "logic/shared/WellKnown.h"
#include "support/blades_modifiers.h"
#include "support/level_event_scene.h"
#include "support/movie_links.h"

namespace vision_test {

// Calls a native track directly, with the object made current for the length of the call, and
// returns the track's own result. The scope puts the context back on return.
int RunTrack(OBJ_tdst_GameObject *object, int (*track)()) {
    ContextScope scope(object);
    return track();
}

using V = SlotsVellVision;

// One vision is driven by messages: Report sends a spawner's progress as message 2, Notice sends
// message 7 with a code, and message 110 starts it. Both helpers also run a frame, so the message
// has been handled when they return. The stages may need one more frame to follow a new progress,
// which is why tests often call Frame after a Report.
class Vision : public LevelEventScene {
protected:
    void SetUp() override {
        LevelEventScene::SetUp();
        // Bound before the vision exists, so that its tracks can be found by key when it starts.
        BindFunction(VellVision_C_MainTrackKey, VellVision_MainTrack);
        BindFunction(VellVision_C_MessageTrackKey, VellVision_MessageTrack);
        // Eight templates serve six stages, because the sixth stage has two extra objects.
        for (int i = 0; i < 8; ++i) {
            templates[i] = Box({100.0f + float(i), 100.0f, 0.0f}, {0.1f, 0.1f, 0.1f});
            if (!AIModel_BindKey(VellVision_C_StageTemplates[i], AIModel_Ref(templates[i])))
                ADD_FAILURE() << "the key table is full";
        }
        // Far from the vision at x 5, so no visit begins until a test moves the hero in.
        Place(hero, {30.0f, 0.0f, 0.0f});
        menu = MenusObject(); // bound before the first frame: keys resolve once
        vision = ModelObject<V>(0, {VellVision_Init});
        GiveBox(vision, {1.0f, 1.0f, 1.0f});
        Place(vision, {5.0f, 0.0f, 0.0f});
        // Set before the first frame. With 0 here the vision would count as complete without
        // spawners, as the reset test shows.
        V::mi_TakesProgress(S()) = 1;
        Frame();
        Frame(); // a new object's tracks first run on the pass after next
    }
    AI_tdst_Instance *S() const { return Vars(vision); }
    void Report(OBJ_tdst_GameObject *spawner, float progress) {
        const MATH_tdst_Vector zero{};
        AI_EvalFunc_MSGSendFull_C(vision, 2, spawner, nullptr, &zero, &zero, progress, 0.0f, 555, 0);
        Frame();
    }
    // The codes used by these tests are 1 to save, 2 to add a blocker and 3 to release one.
    void Notice(int32_t code) {
        AI_EvalFunc_MSGSendSimple_C(vision, 7, code);
        Frame();
    }
    OBJ_tdst_GameObject *Stage(uint32_t word) const { return AIModel_ResolveRef(word); }
    // Counts the stage references that still resolve to an object. The two extras of stage 6 are
    // not included, so the largest result is 6.
    int StagesOut() const {
        const uint32_t words[] = {V::mo_Stage1(S()), V::mo_Stage2(S()), V::mo_Stage3(S()), V::mo_Stage4(S()),
                                  V::mo_Stage5(S()), V::mo_Stage6(S())};
        int n = 0;
        for (uint32_t w : words) n += Stage(w) != nullptr;
        return n;
    }
    OBJ_tdst_GameObject *Path() {
        OBJ_tdst_GameObject *path = ModelObject<SlotsScriptedPath>(0);
        BindModel(ScriptedPath_C_ModelKey, AI_InstanceOf(path)->pst_Model);
        return path;
    }

    OBJ_tdst_GameObject *vision = nullptr, *menu = nullptr, *templates[8]{};
};

TEST_F(Vision, progressIsTheAverageOverTheExpectedSpawnersAndGrowsTheStages) {
    OBJ_tdst_GameObject *a = NativeObject({}), *b = NativeObject({});
    VellVision_fn_AddSpawner(vision);
    FlagCounter_fn_Increment(vision);
    EXPECT_EQ(V::mi_ExpectedSpawners(S()), 2) << "one body under both names";
    // One full report out of two expected spawners gives 1.0 / 2 = 0.5.
    Report(a, 1.0f);
    Frame();
    EXPECT_FLOAT_EQ(V::mf_Progress(S()), 0.5f);
    EXPECT_EQ(V::mi_Started(S()), 1);
    EXPECT_EQ(StagesOut(), 3) << "0.15, 0.2 and 0.4 passed";
    // The state names the next threshold to pass, so it rests here until the progress reaches 0.6.
    EXPECT_EQ(V::mi_StageState(S()), 7) << "waiting for 0.6";
    OBJ_tdst_GameObject *first = Stage(V::mo_Stage1(S()));
    ASSERT_NE(first, nullptr);
    EXPECT_NEAR(VectorOps::PositionOf(first).z, 0.1501f, 1e-5f) << "stage 1 just above the vision";
    // A lower report after a higher one must not undo progress.
    Report(a, 0.2f);
    EXPECT_FLOAT_EQ(V::af_SpawnerProgress(S(), 0), 1.0f) << "the larger report is kept";

    Report(b, 0.7f);
    Frame();
    // (1.0 + 0.7) / 2 = 0.85, which passes two more thresholds but not the last.
    EXPECT_FLOAT_EQ(V::mf_Progress(S()), 0.85f);
    EXPECT_EQ(StagesOut(), 5);
    EXPECT_EQ(Stage(V::mo_Stage1(S())), first) << "a stage is made once";
}

// The vision has three spawner entries, however many are expected. Progress is the sum of their
// reports over the expected number, except that three full entries complete it at once.
TEST_F(Vision, allRegisteredSpawnersDoneCompleteAtOnceAndOnlyThreeCount) {
    OBJ_tdst_GameObject *told = NativeObject({});
    V::mo_Completed(S()) = AIModel_Ref(told);
    V::mi_ExpectedSpawners(S()) = 4;
    std::vector<OBJ_tdst_GameObject *> spawners;
    for (int i = 0; i < 4; ++i) spawners.push_back(NativeObject({}));
    Report(spawners[0], 0.4f);
    Report(spawners[1], 0.4f);
    Report(spawners[2], 0.4f);
    // Three reports of 0.4 over 4 expected spawners give 1.2 / 4 = 0.3.
    EXPECT_FLOAT_EQ(V::mf_Progress(S()), 0.3f);
    Report(spawners[3], 1.0f);
    EXPECT_FLOAT_EQ(V::mf_Progress(S()), 0.3f) << "a fourth spawner finds no entry";
    EXPECT_EQ(V::ao_Spawners(S(), 2), AIModel_Ref(spawners[2]));

    const uint32_t traces = AIModel_gul_TraceCount;
    OBJ_tdst_GameObject *current = AI_gpst_CurrentGameObject;
    // With no current object either, the report really has no sender; it is traced and changes
    // nothing.
    AI_gpst_CurrentGameObject = nullptr; // a message of no sender
    Report(nullptr, 1.0f);
    // Restored before the next messages are sent.
    AI_gpst_CurrentGameObject = current;
    EXPECT_GT(AIModel_gul_TraceCount, traces);
    EXPECT_FLOAT_EQ(V::mf_Progress(S()), 0.3f);

    for (int i = 0; i < 3; ++i) Report(spawners[size_t(i)], 1.0f);
    // The plain average would be 3.0 / 4 = 0.75, so a value of 1.0 shows the shortcut for a full
    // table.
    EXPECT_FLOAT_EQ(V::mf_Progress(S()), 1.0f) << "all three registered: complete, whatever is expected";
    // The object named in mo_Completed gets exactly one message.
    ASSERT_EQ(AI_EvalFunc_MSGCount_C(told), 1);
    EXPECT_EQ(AI_EvalFunc_MSGGet_C(told, 0)->i_Id, 110);
    Frame();
    EXPECT_EQ(StagesOut(), 6);
    EXPECT_NE(Stage(V::mo_Stage6ExtraA(S())), nullptr);
    EXPECT_NE(Stage(V::mo_Stage6ExtraB(S())), nullptr);
    EXPECT_EQ(V::mi_StageState(S()), VellVision_C_StagesDone);

    VellVision_fn_DestroyStages(vision);
    // The references are cleared along with the objects. A stage is not made twice while its
    // reference stands, so this is what allows the spawn below.
    EXPECT_EQ(V::mo_Stage1(S()), 0u) << "destroyed and cleared";
    EXPECT_EQ(V::mo_Stage6ExtraB(S()), 0u);
    const MATH_tdst_Vector at = VectorOps::PositionOf(vision);
    VellVision_fn_SpawnStage1(vision, &at);
    EXPECT_NE(Stage(V::mo_Stage1(S())), nullptr) << "made again";
}

TEST_F(Vision, stageOneGrowsOverOneAndAHalfSeconds) {
    V::mf_Progress(S()) = 0.15f;
    Notice(0); // any message starts nothing: the main track runs once started
    // Started is put back to 0 so that message 110 is what starts the vision here.
    V::mi_Started(S()) = 0;
    AI_EvalFunc_MSGSendSimple_C(vision, 110, 0);
    Frame();
    Frame();
    OBJ_tdst_GameObject *first = Stage(V::mo_Stage1(S()));
    ASSERT_NE(first, nullptr);
    // The stage needs modifier parameters before its growth can be read back.
    GiveBlades(first, {0});
    const float start = V::mf_Stage1Time(S());
    for (int i = 0; i < 20; ++i) Frame();
    const float p10 = BladesValue(first, 0, 10);
    EXPECT_NEAR(p10, 5.880313f, 0.5f) << "grown near its end";
    // The last step that still sets values may fall a little short of 1.5 s, so the fraction
    // reached is taken from parameter 10. The other parameters must then stand at the same
    // fraction: at 0.95, parameter 4 would be 0.475.
    const float x = p10 / 5.880313f;
    EXPECT_LE(x, 1.0f);
    EXPECT_NEAR(BladesValue(first, 0, 4), 0.5f * x, 1e-4f);
    EXPECT_NEAR(BladesValue(first, 0, 0), 2.822687f * x, 1e-4f);
    EXPECT_NEAR(BladesValue(first, 0, 3), 0.2f * x, 1e-4f);
    EXPECT_GT(GameTime - start, 1.5f) << "past 1.5 s nothing more is set";
}

// Follows one full first visit: waiting, entered, the second set of paths, the movie, the save
// box, the first set of paths and the hand-back. No path or hero script runs here, so the test
// sets their finished marks itself, and each state holds until it does.
TEST_F(Vision, theVisitWalksItsStatesAndHandsBack) {
    MovieLinks movies;
    OBJ_tdst_GameObject *listener = NativeObject({});
    IOListManager::fn_AddListener(registry, AIModel_Ref(listener));
    OBJ_tdst_GameObject *pathA = Path(), *pathB = Path();
    // Each set gets one path, in different entries, so a mix-up of the sets or their entries would
    // show.
    V::ao_PathsA(S(), 0) = AIModel_Ref(pathA);
    V::ao_PathsB(S(), 1) = AIModel_Ref(pathB);
    V::mi_StartEvent(S()) = 4;
    V::mi_EndEvent(S()) = 5;
    // Tens 2 and units 3 form the number 23, which is expected both as the movie's number and as
    // the save point's id.
    V::mi_VisionTens(S()) = 2;
    V::mi_VisionUnits(S()) = 3;
    V::mf_Progress(S()) = 1.0f;
    SlotsGlobal::mi_FactoryCommitCountdown(AI_InstanceOf(global)) = -1;
    AI_EvalFunc_MSGSendSimple_C(vision, 110, 0);
    Frame();
    Frame();
    EXPECT_EQ(V::mi_VisionState(S()), VellVision_C_Waiting) << "the hero is not there";

    // The blocker is added before the hero arrives; otherwise the visit would begin in the frame
    // that brings him in.
    Notice(2);
    Place(hero, {5.0f, 0.5f, 0.0f});
    Frame();
    EXPECT_EQ(V::mi_VisionState(S()), VellVision_C_Waiting) << "a blocker holds it";
    // The release runs a frame itself, and the hero already stands inside, so the visit begins at
    // once.
    Notice(3);
    EXPECT_EQ(V::mi_VisionState(S()), VellVision_C_Entered);
    ASSERT_GE(AI_EvalFunc_MSGCount_C(hero), 1);
    const AI_tdst_Message *sent = AI_EvalFunc_MSGGet_C(hero, 0);
    EXPECT_EQ(sent->i_Int1, 241);
    EXPECT_EQ(sent->i_Int2, 19);
    EXPECT_EQ(sent->st_Second.ul_Word, AIModel_Ref(vision));
    ASSERT_GE(AI_EvalFunc_MSGCount_C(listener), 1);
    EXPECT_EQ(AI_EvalFunc_MSGGet_C(listener, 0)->i_Int2, 4) << "the start event";

    // The hero reports through this word that he has reached his place. At 0 the visit waits.
    SlotsVantor::mb_MoveToDone(Vars(hero)) = 0;
    Frame();
    EXPECT_EQ(V::mi_VisionState(S()), VellVision_C_Entered) << "until the hero is ready";
    SlotsVantor::mb_MoveToDone(Vars(hero)) = 1;
    Frame();
    EXPECT_EQ(V::mi_VisionState(S()), VellVision_C_PathsB);
    Frame();
    EXPECT_EQ(SlotsScriptedPath::mi_Armed(Vars(pathB)), 1) << "the second set resets its path first";
    // The first set must stay untouched until the movie and the save are over.
    EXPECT_EQ(AI_EvalFunc_MSGCount_C(pathA), 0);
    ASSERT_EQ(AI_EvalFunc_MSGCount_C(pathB), 1);
    EXPECT_EQ(AI_EvalFunc_MSGGet_C(pathB, 0)->i_Id, 110);
    // Stands in for the path's own script, which would set this at its end.
    SlotsScriptedPath::mi_Finished(Vars(pathB)) = 1;
    Frame();
    EXPECT_EQ(V::mi_VisionState(S()), VellVision_C_Movie);
    Frame();
    EXPECT_EQ(V::mi_VisionState(S()), VellVision_C_AfterMovie);
    ASSERT_EQ(MovieLinks::requests.size(), 1u);
    EXPECT_EQ(MovieLinks::requests[0].kind, 0);
    EXPECT_EQ(MovieLinks::requests[0].number, 23);
    EXPECT_EQ(V::mi_MoviePlayed(S()), 1);
    Frame();
    EXPECT_EQ(V::mi_VisionState(S()), 12);
    Frame();
    EXPECT_EQ(V::mi_VisionState(S()), VellVision_C_Save);
    Frame();
    EXPECT_EQ(V::mi_VisionState(S()), VellVision_C_PathsA);
    EXPECT_EQ(SlotsMenus::mi_SavePointId(AI_InstanceOf(menu)), 23);
    // The save box pauses the world; its flow (the menus' own) resumes it.
    Interface_fn_ResumeGame(menu);
    Frame();
    // The first set starts once the game has been resumed, not during the pause.
    ASSERT_EQ(AI_EvalFunc_MSGCount_C(pathA), 1) << "a first visit with all four paths";
    SlotsScriptedPath::mi_Finished(Vars(pathA)) = 1;
    Frame();
    EXPECT_EQ(V::mi_VisionState(S()), VellVision_C_HandBack);
    // Emptied so that entry 0 of each queue is what the hand-back sends.
    AI_EvalFunc_MSGClearAll_C(hero);
    AI_EvalFunc_MSGClearAll_C(listener);
    Frame();
    EXPECT_EQ(V::mi_VisionState(S()), VellVision_C_Waiting);
    EXPECT_EQ(V::mi_Flags(S()) & VellVision_C_FirstVisitDone, VellVision_C_FirstVisitDone);
    // Both sets' states return to 0, so a later visit can start its paths from the beginning.
    EXPECT_EQ(V::ai_PathStatesA(S(), 0), 0);
    EXPECT_EQ(V::ai_PathStatesB(S(), 1), 0);
    EXPECT_EQ(SlotsScriptedPath::mi_Finished(Vars(pathA)), 0) << "the first set's paths reset";
    ASSERT_GE(AI_EvalFunc_MSGCount_C(hero), 1);
    EXPECT_EQ(AI_EvalFunc_MSGGet_C(hero, 0)->i_Id, 7);
    EXPECT_EQ(AI_EvalFunc_MSGGet_C(hero, 0)->i_Int1, 3);
    ASSERT_GE(AI_EvalFunc_MSGCount_C(listener), 1);
    EXPECT_EQ(AI_EvalFunc_MSGGet_C(listener, 0)->i_Int2, 5) << "the end event";
    // Handing back also locks the rewind out for 2 seconds.
    EXPECT_FLOAT_EQ(SlotsVCR_Manager::mf_LockOutTime(Vars(rewind)), 2.0f);
}

// An armed vision skips the entry and the paths when its last blocker goes. Blockers are counted,
// so two notices of code 2 need two of code 3 before anything happens.
TEST_F(Vision, aReleaseWithTheHeroInsideAndArmedGoesToTheMovie) {
    Place(hero, {5.0f, 0.5f, 0.0f});
    V::mi_ArmedForRelease(S()) = 1;
    Notice(2);
    Notice(2);
    Notice(3);
    EXPECT_EQ(V::mi_VisionState(S()), 0) << "one blocker left";
    Notice(3);
    EXPECT_EQ(V::mi_VisionState(S()), VellVision_C_Movie);
    // One release too many: the count stays at 0, so a later blocker still holds the vision.
    Notice(3);
    EXPECT_EQ(V::mi_Blockers(S()), 0) << "never below 0";
}

// One vision saves its state and a second one with the same owner key reads it back when it
// initialises. Saved are whether it had started, was complete, had played its movie and had made
// its first visit.
TEST_F(Vision, itsFourBitsAreSavedAndRestoredByOwnerKey) {
    V::mi_OwnerKey(S()) = 0x5100;
    V::mi_Started(S()) = 1;
    V::mf_Progress(S()) = 1.0f;
    V::mi_MoviePlayed(S()) = 1;
    V::mi_Flags(S()) = VellVision_C_OnePathFirst;
    // The first visit's flag is not set on the saving vision, yet the restored one has it: having
    // reached the movie with OnePathFirst is enough for it to count.
    V::mi_VisionState(S()) = VellVision_C_Movie;
    Notice(1);

    OBJ_tdst_GameObject *again = ModelObject<V>(0, {VellVision_Init});
    V::mi_OwnerKey(Vars(again)) = 0x5100;
    V::mi_Flags(Vars(again)) = VellVision_C_OnePathFirst;
    // Set to 1 beforehand to show that restoring a vision disarms it.
    V::mi_ArmedForRelease(Vars(again)) = 1;
    Frame();
    Frame();
    EXPECT_EQ(V::mi_Started(Vars(again)), 1);
    EXPECT_FLOAT_EQ(V::mf_Progress(Vars(again)), 1.0f);
    // Full progress is restored in all three spawner entries as well, so a later average does not
    // fall below it.
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(V::af_SpawnerProgress(Vars(again), i), 1.0f);
    EXPECT_EQ(V::mi_MoviePlayed(Vars(again)), 1);
    EXPECT_EQ(V::mi_ArmedForRelease(Vars(again)), 0);
    EXPECT_EQ(V::mi_Flags(Vars(again)), VellVision_C_OnePathFirst | VellVision_C_FirstVisitDone);

    // An owner key of -1 names no place to save to, so the request is traced instead.
    V::mi_OwnerKey(S()) = -1;
    const uint32_t traces = AIModel_gul_TraceCount;
    Notice(1);
    EXPECT_STREQ(AIModel_LastTrace(), "SFX VellVision - Will NOT be saved");
    EXPECT_GT(AIModel_gul_TraceCount, traces);
}

// The reset clears the started mark, the spawner entries and the path states but leaves the stages
// standing. Putting the vision away destroys the stages and clears its tracks.
TEST_F(Vision, theResetClearsItsSpawnersAndThePutAwayItsStagesAndTracks) {
    OBJ_tdst_GameObject *a = NativeObject({});
    V::mi_ExpectedSpawners(S()) = 1;
    Report(a, 0.5f);
    Frame();
    ASSERT_EQ(StagesOut(), 3);
    // Non-zero states in both sets, so that clearing them can be seen.
    V::ai_PathStatesA(S(), 2) = 3;
    V::ai_PathStatesB(S(), 0) = 2;
    struct Case {
        // With spawner progress in use, the reset keeps the average reached, 0.5; without it the
        // progress becomes 1.0.
        int32_t takesProgress;
        float progress;
    } cases[] = {{1, 0.5f}, {0, 1.0f}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.takesProgress);
        V::mi_TakesProgress(S()) = c.takesProgress;
        RunTrack(vision, VellVision_Reset);
        EXPECT_EQ(V::mi_Started(S()), 0);
        EXPECT_EQ(V::ao_Spawners(S(), 0), 0u);
        EXPECT_FLOAT_EQ(V::af_SpawnerProgress(S(), 0), 0.0f);
        EXPECT_EQ(V::ai_PathStatesA(S(), 2), 0);
        EXPECT_EQ(V::ai_PathStatesB(S(), 0), 0);
        EXPECT_FLOAT_EQ(V::mf_Progress(S()), c.progress) << "without spawner progress it is complete";
    }

    V::mi_OwnerKey(S()) = 0x5200;
    // Fetched before the vision is put away, because afterwards its reference no longer leads to
    // the object.
    OBJ_tdst_GameObject *first = Stage(V::mo_Stage1(S()));
    {
        ContextScope scope(vision);
        VellVision_PutAway();
    }
    EXPECT_TRUE(AI_WasDestroyed(first));
    EXPECT_EQ(StagesOut(), 0);
    // Empty track entries keep the vision from running on and making its stages again.
    EXPECT_EQ(S()->apst_TrackFunction[0], nullptr);
    EXPECT_EQ(S()->apst_TrackFunction[2], nullptr);
}

} // namespace vision_test
